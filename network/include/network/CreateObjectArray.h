#pragma once

// Creating the host's generic object array, for the result objects' lists.

#include "host/ObjectArray.h"
#include "platform/com/ComPtr.h"

// Releases what holder held, then creates the host's generic object array (through the class
// registry, all server contexts), starts it and holds its array interface in holder. S_OK; a
// failure of any of the three steps is answered with holder left empty.
HRESULT CreateObjectArray(ComPtr<rovadel::host::IObjectArray>& holder);
