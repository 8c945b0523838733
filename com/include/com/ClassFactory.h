#pragma once

// ClassFactory<T>: how an object of a creatable class T (built on UnknownObject) is created, by its
// class factory or by PlugClass<T>.

#include "com/ObjectMap.h"
#include "com/Unknown.h"

#include <new>

namespace rovadel::com
{
template <class T> struct ClassFactory
{
    // IClassFactory::CreateInstance for T. With an outer unknown riid must be IUnknown (else
    // CLASS_E_NOAGGREGATION) and *ppv receives the object's own face (count 1). Without one the
    // object is asked for riid through its first public interface; when that fails the object is
    // destroyed and the failure answered. E_OUTOFMEMORY when the object cannot be allocated or
    // its constructor throws std::bad_alloc, E_FAIL for any other exception.
    static HRESULT CreateInstance(IUnknown* outer, REFIID riid, void** ppv) noexcept
    {
        if (ppv == nullptr)
            return E_POINTER;
        *ppv = nullptr;
        if (outer != nullptr && !(riid == IidOf<IUnknown>()))
            return CLASS_E_NOAGGREGATION;
        T* object = nullptr;
        try
        {
            object = AllocOrThrow<T>();
        }
        catch (const std::bad_alloc&)
        {
            return E_OUTOFMEMORY;
        }
        catch (...)
        {
            return E_FAIL;
        }
        if (object == nullptr)
            return E_OUTOFMEMORY;
        Unknown& base = *object;
        if (outer != nullptr)
        {
            base.SetControllingUnknown(outer);
            *ppv = base.InternalUnknown();
            return S_OK;
        }
        const HRESULT hr = object->FirstFace()->QueryInterface(riid, ppv);
        if (FAILED(hr))
        {
            *ppv = nullptr;
            base.InternalUnknown()->Release();
            return hr;
        }
        object->FirstFace()->Release();
        return S_OK;
    }
};

// Plugs T in as the creator of its row of the object map (see ObjectMap.h).
template <class T> HRESULT PlugClass(REFCLSID clsid) noexcept
{
    return PlugClassCreator(clsid, &ClassFactory<T>::CreateInstance);
}
} // namespace rovadel::com
