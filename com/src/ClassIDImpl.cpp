/*
 * Answers IClassID from the owner object: the class id is the owner's own, and the ProgID is
 * looked up from it.
 */
#include "ClassIDImpl.h"

#include "platform/com/ClassFactory.h"

namespace rovadel::com
{
HRESULT ClassIDImpl::get_CLSID(CLSID* classId) { return Owner().GetClassID(classId); }

HRESULT ClassIDImpl::get_ProgID(BSTR* progId)
{
    if (progId == nullptr)
        return E_POINTER;
    *progId = nullptr;
    CLSID classId{};
    if (FAILED(get_CLSID(&classId)))
        return E_FAIL;
    LPOLESTR text = nullptr;
    const HRESULT hr = ProgIDFromCLSID(classId, &text);
    if (FAILED(hr))
        return hr;
    *progId = SysAllocString(text);
    // ProgIDFromCLSID allocates the text, so it is freed here once copied.
    CoTaskMemFree(text);
    return *progId != nullptr ? S_OK : E_OUTOFMEMORY;
}
} // namespace rovadel::com
