/*
 * Gives COM objects their shared base behaviour: lifetime, interface lookup and error reporting.
 * QueryInterface clears the out pointer, asks the virtual InternalQueryInterface and turns
 * exceptions into results, while the Delegate calls go through m_controlling, which starts as the
 * object itself. The last Release runs FinalRelease and then destroys the object. Reported errors
 * end up in the COM error slot, and the caller's HRESULT comes back unchanged.
 */
#include "com/Unknown.h"

#include "ClassIDImpl.h"
#include "ErrorInfoImpl.h"
#include "com/Module.h"
#include "platform/com/ComPtr.h"
#include "platform/com/ErrorInfo.h"
#include "platform/qm/String.h"

#include <cstdlib>

namespace rovadel::com
{
void* AllocOrThrow(std::size_t bytes)
{
    // malloc(0) may answer null, which would look like exhausted memory, so a request for 0 bytes
    // asks for 1.
    void* block = std::malloc(bytes == 0 ? 1 : bytes);
    if (block == nullptr)
        throw std::bad_alloc();
    return block;
}

HRESULT CopyClassId(const CLSID& classId, CLSID* out) noexcept
{
    if (out == nullptr)
        return E_POINTER;
    *out = classId;
    return S_OK;
}

// --- UnknownErrorBase ---

const char16_t* UnknownErrorBase::GetErrorSource() { return nullptr; }

const char16_t* UnknownErrorBase::GetHelpFile() { return u"\"\""; }

// A non-null text wins over id; otherwise the description is loaded from the module's resources. A
// null source clears the slot even when there is a description, so a class that keeps the default
// GetErrorSource publishes no error.
HRESULT
UnknownErrorBase::ReportError(HRESULT hr, std::uint32_t id, const char16_t* text, REFIID iid)
{
    try
    {
        const char16_t* source = GetErrorSource();
        qm::String description;
        if (text != nullptr)
            description = std::u16string_view(text);
        else
            description.LoadStringW(ResourceModule(), id);
        // Nothing to report: clear the slot rather than leave an older error for the caller.
        if (source == nullptr || (text == nullptr && description.IsEmpty()))
        {
            SetErrorInfo(0, nullptr);
            return hr;
        }

        ComPtr<ICreateErrorInfo> creator;
        if (FAILED(CreateErrorInfo(creator.Put())) || !creator)
            return hr;
        creator->SetGUID(iid);
        // The setters take a non-const LPOLESTR but copy the text, hence the casts; the local
        // strings need only outlive the calls.
        qm::String helpFile(GetHelpFile());
        creator->SetHelpFile(const_cast<LPOLESTR>(helpFile.c_str()));
        creator->SetHelpContext(0);
        qm::String sourceText(source);
        creator->SetDescription(const_cast<LPOLESTR>(description.c_str()));
        creator->SetSource(const_cast<LPOLESTR>(sourceText.c_str()));
        ComPtr<IErrorInfo> info;
        if (SUCCEEDED(creator.As(info)) && info)
            SetErrorInfo(0, info.Get());
    }
    catch (...)
    {
        // Reporting never changes the answer, also when it runs out of memory.
    }
    return hr;
}

HRESULT UnknownErrorBase::ReportErrorById(HRESULT hr, std::uint32_t id, REFIID iid)
{
    return ReportError(hr, id, nullptr, iid);
}

HRESULT UnknownErrorBase::ReportErrorText(HRESULT hr, const char16_t* text, REFIID iid)
{
    return ReportError(hr, 0, text, iid);
}

// --- Unknown ---

Unknown::Unknown() noexcept : m_controlling(static_cast<ITOVUInternalUnknown*>(this))
{
    ModuleAddRef();
}

Unknown::~Unknown() { ModuleRelease(); }

HRESULT Unknown::QueryInterface(REFIID riid, void** ppv)
{
    if (ppv == nullptr)
        return E_POINTER;
    *ppv = nullptr;
    try
    {
        const HRESULT hr = InternalQueryInterface(riid, ppv);
        // An override may have written the pointer before failing; COM callers expect null on
        // failure.
        if (FAILED(hr))
            *ppv = nullptr;
        return hr;
    }
    catch (const std::bad_alloc&)
    {
        *ppv = nullptr;
        return E_OUTOFMEMORY;
    }
    catch (...)
    {
        *ppv = nullptr;
        return E_FAIL;
    }
}

ULONG Unknown::AddRef() { return ++m_count; }

ULONG Unknown::Release()
{
    const std::uint32_t count = --m_count;
    if (count == 0)
    {
        // A final-release hook that takes and drops a reference must not destroy twice.
        m_count.store(1);
        // Called before delete, while overrides in derived classes can still be reached. A hook's
        // AddRef and Release move the count from 1 to 2 and back, so 0 is not reached again.
        FinalRelease();
        delete this;
    }
    // The local copy is answered because the object may already be gone.
    return count;
}

const char16_t* Unknown::GetClassName() { return u"Unknown"; }

HRESULT Unknown::GetClassID(CLSID* classId)
{
    if (classId == nullptr)
        return E_POINTER;
    // No class id: say so instead of answering success with nothing written.
    *classId = GUID_NULL;
    return E_NOTIMPL;
}

void Unknown::FinalRelease() {}

HRESULT Unknown::DelegateQueryInterface(REFIID riid, void** ppv)
{
    return m_controlling->QueryInterface(riid, ppv);
}

ULONG Unknown::DelegateAddRef() { return m_controlling->AddRef(); }

ULONG Unknown::DelegateRelease() { return m_controlling->Release(); }

HRESULT Unknown::InternalQueryInterface(REFIID riid, void** ppv)
{
    if (riid == IidOf<IUnknown>())
    {
        // This reference counts on the object itself, not on m_controlling.
        AddRef();
        *ppv = static_cast<ITOVUInternalUnknown*>(this);
        return S_OK;
    }
    if (riid == IidOf<ISupportErrorInfo>())
    {
        // The tear-off starts with a count of 1, which becomes the caller's reference, so no
        // AddRef follows.
        if (GetErrorSource() == nullptr)
            return E_NOINTERFACE;
        *ppv = static_cast<ISupportErrorInfo*>(AllocOrThrow<ErrorInfoImpl>(*this));
        return S_OK;
    }
    if (riid == IidOf<IClassID>())
    {
        *ppv = static_cast<IClassID*>(AllocOrThrow<ClassIDImpl>(*this));
        return S_OK;
    }
    return E_NOINTERFACE;
}
} // namespace rovadel::com
