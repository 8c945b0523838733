#pragma once

// The directions agents as classes of the COM module: plugged into its object map
// (com/ObjectMap.h), so that their class factories and the process's class registry create them.
// librovadel.so plugs them in when it loads; a program or test that links the libraries
// statically calls PlugAgentClasses itself.

#include "platform/com/HResult.h"

// Plugs in RVStreetDirectionsAgent and RVCompactStreetDirectionsAgent. S_OK; CLASS_E_CLASSNOTAVAILABLE when the object map lacks it.
HRESULT PlugAgentClasses() noexcept;
