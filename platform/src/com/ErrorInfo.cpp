// Error objects and the per-thread error slot.

#include "platform/com/ErrorInfo.h"

#include "platform/com/ComPtr.h"

#include <atomic>
#include <new>

namespace
{
// A BSTR owned by the error object; null stays null (a text never set).
class OwnedText
{
  public:
    OwnedText() = default;
    ~OwnedText() { SysFreeString(m_text); }
    OwnedText(const OwnedText&) = delete;
    OwnedText& operator=(const OwnedText&) = delete;

    // Copies before freeing, so that the old text survives a failed allocation and text may point
    // into the string it replaces. A null text clears the field.
    HRESULT Set(const OLECHAR* text)
    {
        BSTR copy = nullptr;
        if (text != nullptr)
        {
            copy = SysAllocString(text);
            if (copy == nullptr)
                return E_OUTOFMEMORY;
        }
        SysFreeString(m_text);
        m_text = copy;
        return S_OK;
    }
    // The caller owns the copy and frees it with SysFreeString. A text never set gives null with
    // S_OK, so success does not promise a string.
    HRESULT CopyTo(BSTR* out) const
    {
        if (out == nullptr)
            return E_POINTER;
        *out = nullptr;
        if (m_text == nullptr)
            return S_OK;
        *out = SysAllocStringLen(m_text, SysStringLen(m_text));
        return *out == nullptr ? E_OUTOFMEMORY : S_OK;
    }

  private:
    BSTR m_text = nullptr;
};

// One object with two faces: the ICreateErrorInfo side fills the fields and the IErrorInfo side
// hands out copies. The setters take no lock, so fill the object before sharing it.
class ErrorObject final : public ICreateErrorInfo, public IErrorInfo
{
  public:
    HRESULT QueryInterface(REFIID riid, void** ppv) override
    {
        if (ppv == nullptr)
            return E_POINTER;
        // IUnknown is reached through both bases, so the cast names one. Answering with the same
        // one each time keeps pointer comparison valid as a test of identity.
        if (riid == IidOf<IUnknown>() || riid == IidOf<ICreateErrorInfo>())
            *ppv = static_cast<ICreateErrorInfo*>(this);
        else if (riid == IidOf<IErrorInfo>())
            *ppv = static_cast<IErrorInfo*>(this);
        else
        {
            *ppv = nullptr;
            return E_NOINTERFACE;
        }
        AddRef();
        return S_OK;
    }
    ULONG AddRef() override { return ++m_count; }
    ULONG Release() override
    {
        const ULONG count = --m_count;
        if (count == 0)
            delete this;
        return count;
    }

    HRESULT SetGUID(REFGUID guid) override
    {
        m_guid = guid;
        return S_OK;
    }
    HRESULT SetSource(LPOLESTR source) override { return m_source.Set(source); }
    HRESULT SetDescription(LPOLESTR description) override { return m_description.Set(description); }
    HRESULT SetHelpFile(LPOLESTR helpFile) override { return m_helpFile.Set(helpFile); }
    HRESULT SetHelpContext(std::uint32_t helpContext) override
    {
        m_helpContext = helpContext;
        return S_OK;
    }

    HRESULT GetGUID(GUID* guid) override
    {
        if (guid == nullptr)
            return E_POINTER;
        *guid = m_guid;
        return S_OK;
    }
    HRESULT GetSource(BSTR* source) override { return m_source.CopyTo(source); }
    HRESULT GetDescription(BSTR* description) override { return m_description.CopyTo(description); }
    HRESULT GetHelpFile(BSTR* helpFile) override { return m_helpFile.CopyTo(helpFile); }
    HRESULT GetHelpContext(std::uint32_t* helpContext) override
    {
        if (helpContext == nullptr)
            return E_POINTER;
        *helpContext = m_helpContext;
        return S_OK;
    }

  private:
    ~ErrorObject() override = default;

    // Starts at 1, the reference that CreateErrorInfo hands to its caller.
    std::atomic<ULONG> m_count{1};
    GUID m_guid{};
    OwnedText m_source;
    OwnedText m_description;
    OwnedText m_helpFile;
    std::uint32_t m_helpContext = 0;
};

// Each thread has its own slot, so no lock is needed; an error still waiting there is released
// when the thread ends.
ComPtr<IErrorInfo>& Slot()
{
    thread_local ComPtr<IErrorInfo> slot;
    return slot;
}
} // namespace

HRESULT CreateErrorInfo(ICreateErrorInfo** creator)
{
    if (creator == nullptr)
        return E_POINTER;
    *creator = new (std::nothrow) ErrorObject();
    return *creator == nullptr ? E_OUTOFMEMORY : S_OK;
}

// A null info clears the slot. The error held before is released, not chained.
HRESULT SetErrorInfo(std::uint32_t reserved, IErrorInfo* info)
{
    if (reserved != 0)
        return E_INVALIDARG;
    Slot() = info;
    return S_OK;
}

HRESULT GetErrorInfo(std::uint32_t reserved, IErrorInfo** info)
{
    if (info == nullptr)
        return E_POINTER;
    *info = nullptr;
    if (reserved != 0)
        return E_INVALIDARG;
    *info = Slot().Detach();
    return *info == nullptr ? S_FALSE : S_OK;
}

// Reports no failure to its caller. If no object can be made, the slot keeps what it held before.
void rovadel::com::SetThreadErrorInfo(const GUID* iid,
                                      const char16_t* source,
                                      const char16_t* description) noexcept
{
    ComPtr<ICreateErrorInfo> creator;
    if (FAILED(CreateErrorInfo(creator.Put())))
        return;
    if (iid != nullptr)
        creator->SetGUID(*iid);
    // The cast only satisfies the setter's signature; the text is copied and not written to. If a
    // copy fails, that field stays null and the error is still set.
    creator->SetSource(const_cast<LPOLESTR>(source));
    creator->SetDescription(const_cast<LPOLESTR>(description));
    ComPtr<IErrorInfo> info;
    // The slot takes its own reference, so the object outlives the two local pointers.
    if (SUCCEEDED(creator->QueryInterface(IidOf<IErrorInfo>(), info.PutVoid())))
        SetErrorInfo(0, info.Get());
}
