#pragma once

// The directions engine and the directions exporter as classes of the COM module: plugged into
// its object map (com/ObjectMap.h), so that its class factories and the process's class registry
// create them. librovadel.so plugs them in when it loads; a program or test that links the
// libraries statically calls PlugEngineClasses itself, or creates the objects directly.

#include "engine/IRVDirectionsEngine.h"
#include "engine/IRVDirectionsExporter.h"
#include "platform/com/HResult.h"

// Plugs in RVDirectionsEngine and RVDirectionsExporter. S_OK; CLASS_E_CLASSNOTAVAILABLE when the
// object map lacks one.
HRESULT PlugEngineClasses() noexcept;

// A new engine, as its class factory makes it. E_POINTER for a null out pointer, E_OUTOFMEMORY.
HRESULT CreateDirectionsEngine(IRVDirectionsEngine** engine) noexcept;

// A new exporter, as its class factory makes it. E_POINTER for a null out pointer, E_OUTOFMEMORY.
HRESULT CreateDirectionsExporter(IRVDirectionsExporter** exporter) noexcept;
