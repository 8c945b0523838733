#pragma once

// Helpers for calls into the host: a BSTR made without throwing, and the creation of host objects
// through the class registry. Owned VARIANTs are com::VariantOwner.

#include "platform/com/Automation.h"
#include "platform/com/AutomationOwners.h"
#include "platform/com/ClassFactory.h"
#include "platform/com/ComPtr.h"

#include <utility>

namespace rovadel::network::detail
{
// A BSTR for a call into the host, made without throwing: Get() is null when the copy fails or
// text is null.
class HostBstr : public com::BstrOwner
{
  public:
    HostBstr() noexcept = default;
    explicit HostBstr(const char16_t* text) noexcept
    {
        if (text != nullptr)
            *Put() = SysAllocString(text);
    }
};

// All server contexts, as host objects are created.
inline constexpr CLSCTX kHostContext = CLSCTX_ALL;

// Creates a host object of clsid (no outer object), starts it and asks it for I. A failure of any
// of the three steps leaves out empty and answers its HRESULT.
template <class I> HRESULT CreateHostObject(REFCLSID clsid, ComPtr<I>& out)
{
    return com::CreateRunningObject(clsid, out);
}
} // namespace rovadel::network::detail
