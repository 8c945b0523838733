#include "network/CreateObjectArray.h"

#include "HostCalls.h"
#include "host/ArrayIds.h"

HRESULT CreateObjectArray(ComPtr<rovadel::host::IObjectArray>& holder)
{
    return rovadel::network::detail::CreateHostObject(rovadel::host::ids::CLSID_ObjectArray,
                                                      holder);
}
