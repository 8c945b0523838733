#pragma once

// IClassID: the class id and ProgID of an object, answered by every object of the module.

#include "platform/com/Automation.h"
#include "platform/com/IUnknown.h"

struct IClassID : IUnknown
{
    ROVADEL_INTERFACE(IClassID, "9F9650F1-5F49-4041-BA0F-D10BAFF1D7BC");

    // The object's CLSID; the failure of the object's class id when it has none.
    virtual HRESULT get_CLSID(CLSID* classId) = 0;
    // The registered ProgID of the object's class in a new BSTR. E_POINTER for a null out,
    // E_FAIL when the object has no class id, the registry's failure when the class has no ProgID.
    virtual HRESULT get_ProgID(BSTR* progId) = 0;
};
