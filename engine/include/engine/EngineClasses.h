#pragma once

// The directions engine as a class of the COM module: plugged into its object map
// (com/ObjectMap.h), so that its class factory and the process's class registry create it.
// librovadel.so plugs it in when it loads; a program or test that links the libraries statically
// calls PlugEngineClasses itself, or creates an engine directly.

#include "engine/IRVDirectionsEngine.h"
#include "platform/com/HResult.h"

// Plugs in RVDirectionsEngine. S_OK; CLASS_E_CLASSNOTAVAILABLE when the object map lacks it.
HRESULT PlugEngineClasses() noexcept;

// A new engine, as its class factory makes it. E_POINTER for a null out pointer, E_OUTOFMEMORY.
HRESULT CreateDirectionsEngine(IRVDirectionsEngine** engine) noexcept;
