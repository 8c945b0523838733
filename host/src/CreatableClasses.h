#pragma once

// The tables of creatable host classes and their registration with the process-wide class
// registry (the library's load hook registers them; explicit calls add what is missing).

#include "host/ComObject.h"
#include "platform/com/Boundary.h"
#include "platform/com/ClassFactory.h"

#include <span>

namespace rovadel::host::detail
{
// One creatable class: its id, ProgID and creation routine.
struct CreatableClass
{
    const CLSID* clsid;
    const char16_t* progId;
    HRESULT (*creator)(IUnknown* outer, REFIID riid, void** ppv);
};

// Registers the classes not registered yet; a class already there (ours, or a test's stand-in)
// stays as it is. S_OK, or the registry's first failure.
inline HRESULT RegisterMissingClasses(std::span<const CreatableClass> classes)
{
    for (const CreatableClass& c : classes)
    {
        if (rovadel::com::IsClassRegistered(*c.clsid))
            continue;
        const HRESULT hr = rovadel::com::RegisterClassCreator(*c.clsid, c.progId, c.creator);
        if (FAILED(hr))
            return hr;
    }
    return S_OK;
}

// The creation routine of a class whose objects are a new T made from args (no aggregation), asked
// for riid.
template <class T, auto... args> HRESULT CreateNew(IUnknown* outer, REFIID riid, void** ppv)
{
    if (ppv == nullptr)
        return E_POINTER;
    *ppv = nullptr;
    if (outer != nullptr)
        return CLASS_E_NOAGGREGATION;
    return com::RunAtBoundary([&] { return MakeObject<T>(args...)->QueryInterface(riid, ppv); });
}

inline void UnregisterClasses(std::span<const CreatableClass> classes)
{
    for (const CreatableClass& c : classes)
        rovadel::com::UnregisterClass(*c.clsid);
}
} // namespace rovadel::host::detail
