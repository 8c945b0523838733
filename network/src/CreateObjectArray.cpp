/*
 * Asks the platform layer for a new host array and returns its HRESULT unchanged.
 */
#include "network/CreateObjectArray.h"

HRESULT CreateObjectArray(ComPtr<rovadel::host::IObjectArray>& holder)
{
    return rovadel::host::CreatePlatformArray(holder);
}
