#pragma once

// Activation: IClassFactory, the process-wide class registry, and creation by class id.
//
// The registry maps a CLSID to a class factory and a ProgID. The library's own classes and the
// host layer's classes register there; QmCreateInstance / CoCreateInstance look the class up, ask
// its factory for the object and answer CLASS_E_CLASSNOTAVAILABLE for a class nobody registered.
// The registry is shared by all threads and locked inside.

#include "platform/com/Automation.h"
#include "platform/com/ComPtr.h"
#include "platform/com/IUnknown.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

struct IClassFactory : IUnknown
{
    ROVADEL_INTERFACE(IClassFactory, "00000001-0000-0000-C000-000000000046");

    // Creates an object and answers interface riid of it in *ppv (null on failure). With an outer
    // unknown the object is aggregated; riid must then be IUnknown (else CLASS_E_NOAGGREGATION).
    virtual HRESULT CreateInstance(IUnknown* outer, REFIID riid, void** ppv) = 0;
    // Keeps the server loaded (lock nonzero) or lets it go; S_OK.
    virtual HRESULT LockServer(std::int32_t lock) = 0;
};

// Class contexts (accepted and not otherwise used: every class lives in the process).
using CLSCTX = std::uint32_t;
inline constexpr CLSCTX CLSCTX_INPROC_SERVER = 0x1;
inline constexpr CLSCTX CLSCTX_INPROC_HANDLER = 0x2;
inline constexpr CLSCTX CLSCTX_LOCAL_SERVER = 0x4;
inline constexpr CLSCTX CLSCTX_REMOTE_SERVER = 0x10;
inline constexpr CLSCTX CLSCTX_SERVER = 0x15;
inline constexpr CLSCTX CLSCTX_ALL = 0x17; // 23: "all server contexts"

namespace rovadel::com
{
// Registers factory (counted while registered) for clsid with its ProgID (may be empty); a class
// registered again gets the new factory and ProgID. E_POINTER for a null factory.
HRESULT RegisterClassFactory(REFCLSID clsid, std::u16string_view progId, IClassFactory* factory);

// The creation routine of a class registered without a factory object of its own.
using ClassCreator = std::function<HRESULT(IUnknown* outer, REFIID riid, void** ppv)>;
// Registers a class created by creator (wrapped in a factory of the registry's own).
HRESULT RegisterClassCreator(REFCLSID clsid, std::u16string_view progId, ClassCreator creator);

// Removes the class; S_FALSE when it was not registered.
HRESULT UnregisterClass(REFCLSID clsid);

// Whether clsid is registered.
bool IsClassRegistered(REFCLSID clsid);

// Registers a class for the lifetime of the object (tests, scoped plug-ins). At its end the class
// it replaced (factory and ProgID) is registered again, or the class is removed when there was
// none; a class registered anew or removed by someone else meanwhile is left as it is then.
class ScopedClassRegistration
{
  public:
    ScopedClassRegistration(REFCLSID clsid, std::u16string_view progId, ClassCreator creator);
    ~ScopedClassRegistration();
    ScopedClassRegistration(const ScopedClassRegistration&) = delete;
    ScopedClassRegistration& operator=(const ScopedClassRegistration&) = delete;

  private:
    CLSID m_clsid;
    // The factory registered here, and the registration it replaced (a null factory for none).
    ComPtr<IClassFactory> m_factory;
    ComPtr<IClassFactory> m_replaced;
    std::u16string m_replacedProgId;
};

// QueryInterface of a class factory object: IUnknown and IClassFactory answer the factory itself
// with a new reference; any other IID gives E_NOINTERFACE and a null *ppv; a null ppv gives
// E_POINTER.
inline HRESULT QueryClassFactory(IClassFactory& factory, REFIID riid, void** ppv)
{
    if (ppv == nullptr)
        return E_POINTER;
    if (riid == IidOf<IUnknown>() || riid == IidOf<IClassFactory>())
    {
        factory.AddRef();
        *ppv = &factory;
        return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
}
} // namespace rovadel::com

// The factory of clsid, asked for riid. CLASS_E_CLASSNOTAVAILABLE for an unknown class.
HRESULT CoGetClassObject(REFCLSID clsid, CLSCTX context, void* reserved, REFIID riid, void** ppv);
// Creates an object of clsid through its registered factory. E_POINTER for a null ppv,
// CLASS_E_CLASSNOTAVAILABLE for an unknown class, otherwise the factory's answer.
HRESULT CoCreateInstance(REFCLSID clsid, IUnknown* outer, CLSCTX context, REFIID riid, void** ppv);
// The host core library's creation call: the same as CoCreateInstance.
HRESULT QmCreateInstance(REFCLSID clsid, IUnknown* outer, CLSCTX context, REFIID riid, void** ppv);
// Puts a created object into its running state: every object here runs once created; S_OK
// (E_INVALIDARG for null).
HRESULT OleRun(IUnknown* object);
// The registered ProgID of clsid in new COM task memory (free with CoTaskMemFree).
// REGDB_E_CLASSNOTREG when the class is not registered or has no ProgID; E_POINTER for null.
HRESULT ProgIDFromCLSID(REFCLSID clsid, LPOLESTR* progId);
// The class registered under progId (compared case-insensitively); CO_E_CLASSSTRING when none.
HRESULT CLSIDFromProgID(LPCOLESTR progId, CLSID* clsid);

namespace rovadel::com
{
// Creates an object of clsid (no outer object, all server contexts), runs it and asks it for I, as
// the system creates every host object and array it holds. holder is emptied first; a failure of
// any of the three steps leaves it empty and is answered (E_NOINTERFACE when the object lacks I).
template <class I> HRESULT CreateRunningObject(REFCLSID clsid, ComPtr<I>& holder)
{
    holder.Reset();
    ComPtr<IUnknown> object;
    HRESULT hr = QmCreateInstance(clsid, nullptr, CLSCTX_ALL, IidOf<IUnknown>(), object.PutVoid());
    if (FAILED(hr) || !object)
        return FAILED(hr) ? hr : E_FAIL;
    hr = OleRun(object.Get());
    if (FAILED(hr))
        return hr;
    hr = object.As(holder);
    if (SUCCEEDED(hr) && !holder)
        hr = E_NOINTERFACE;
    if (FAILED(hr))
        holder.Reset();
    return hr;
}
} // namespace rovadel::com
