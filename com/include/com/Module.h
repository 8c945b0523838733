#pragma once

// The module's process-wide state: the live-object count behind DllCanUnloadNow, the localised
// message catalogue every message is loaded from, and the empty VARIANT passed for omitted
// optional arguments.
//
// AttachModule and DetachModule do what the library does when it is loaded and unloaded; the
// shared object calls them from its load and unload hooks, a program linking the library
// statically calls them itself (both are safe to call more than once).

#include "platform/com/Automation.h"
#include "platform/qm/MessageCatalogue.h"

#include <cstdint>

namespace rovadel::com
{
// Loads the catalogue of the user's language (keeping the built-in one when there is none) and
// registers the object map's classes with the process-wide class registry. Answers S_OK, or
// E_OUTOFMEMORY when the registration could not be completed (it is retried on the next call).
HRESULT AttachModule();
// Unregisters the classes and frees the loaded catalogue.
void DetachModule();

// The catalogue messages are loaded from: the user's language when one was loaded, else the
// built-in English one (null).
qm::HRESMODULE ResourceModule() noexcept;
// Replaces the catalogue (null: the built-in one); the caller keeps ownership and keeps it alive
// until it is replaced again. Answers the previous one.
qm::HRESMODULE SetResourceModule(qm::HRESMODULE module) noexcept;

// The live-object count: every object built on Unknown and every LockServer(TRUE) counts 1.
void ModuleAddRef() noexcept;
void ModuleRelease() noexcept;
std::int32_t ModuleObjectCount() noexcept;

// A VT_EMPTY VARIANT shared by the whole module, for optional VARIANT arguments left out.
// Callees must not change it.
VARIANT* EmptyVariant() noexcept;
} // namespace rovadel::com
