#pragma once

// Small owners and helpers for calls into the host: an owned BSTR, an owned VARIANT, and the
// creation of host objects through the class registry.

#include "platform/com/Automation.h"
#include "platform/com/ClassFactory.h"
#include "platform/com/ComPtr.h"

#include <utility>

namespace rovadel::network::detail
{
// Owns one BSTR.
class HostBstr
{
  public:
    HostBstr() noexcept = default;
    // A copy of text; Get() is null when the copy fails or text is null.
    explicit HostBstr(const char16_t* text)
        : m_text(text != nullptr ? SysAllocString(text) : nullptr)
    {
    }
    ~HostBstr() { SysFreeString(m_text); }
    HostBstr(const HostBstr&) = delete;
    HostBstr& operator=(const HostBstr&) = delete;

    BSTR Get() const noexcept { return m_text; }
    // The text; "" for none.
    const char16_t* Text() const noexcept { return m_text != nullptr ? m_text : u""; }
    BSTR* Put() noexcept
    {
        SysFreeString(std::exchange(m_text, nullptr));
        return &m_text;
    }

  private:
    BSTR m_text = nullptr;
};

// Owns one VARIANT.
struct HostVariant
{
    VARIANT value;
    HostVariant() noexcept { VariantInit(&value); }
    ~HostVariant() { VariantClear(&value); }
    HostVariant(const HostVariant&) = delete;
    HostVariant& operator=(const HostVariant&) = delete;
};

// All server contexts, as host objects are created.
inline constexpr CLSCTX kHostContext = CLSCTX_ALL;

// Creates a host object of clsid (no outer object), starts it and asks it for I. A failure of any
// of the three steps leaves out empty and answers its HRESULT.
template <class I> HRESULT CreateHostObject(REFCLSID clsid, ComPtr<I>& out)
{
    out.Reset();
    ComPtr<IUnknown> object;
    HRESULT hr =
        QmCreateInstance(clsid, nullptr, kHostContext, IidOf<IUnknown>(), object.PutVoid());
    if (FAILED(hr) || !object)
        return FAILED(hr) ? hr : E_FAIL;
    hr = OleRun(object.Get());
    if (FAILED(hr))
        return hr;
    hr = object.As(out);
    if (SUCCEEDED(hr) && !out)
        hr = E_NOINTERFACE;
    return hr;
}
} // namespace rovadel::network::detail
