#pragma once

// The accessors the engine's parameter objects share: texts handed out as new copies and stored
// as copies, objects handed out with one more reference and held in place of the old one.

#include "platform/com/Automation.h"
#include "platform/com/AutomationOwners.h"
#include "platform/com/ComPtr.h"
#include "platform/com/HResult.h"

namespace rovadel::engine::detail
{
// A new copy of text into out (null stays null). E_POINTER, E_OUTOFMEMORY.
inline HRESULT CopyText(const rovadel::com::BstrOwner& text, BSTR* out)
{
    if (out == nullptr)
        return E_POINTER;
    *out = nullptr;
    if (text.Get() == nullptr)
        return S_OK;
    *out = SysAllocStringLen(text.Get(), SysStringLen(text.Get()));
    return *out != nullptr ? S_OK : E_OUTOFMEMORY;
}

// A copy of text into field (null clears it). E_OUTOFMEMORY.
inline HRESULT StoreText(BSTR text, rovadel::com::BstrOwner& field)
{
    if (text == nullptr)
    {
        field.Put();
        return S_OK;
    }
    BSTR copy = SysAllocStringLen(text, SysStringLen(text));
    if (copy == nullptr)
        return E_OUTOFMEMORY;
    *field.Put() = copy;
    return S_OK;
}

// The held object with one more reference (null when none). E_POINTER.
template <class I> HRESULT CopyObject(const ComPtr<I>& object, I** out)
{
    if (out == nullptr)
        return E_POINTER;
    *out = nullptr;
    return object.CopyTo(out);
}

// Holds object in place of the held one (the same pointer changes nothing).
template <class I> HRESULT StoreObject(I* object, ComPtr<I>& field)
{
    if (field.Get() != object)
        field = object;
    return S_OK;
}

template <class T> HRESULT CopyValue(const T& value, T* out, HRESULT nullAnswer)
{
    if (out == nullptr)
        return nullAnswer;
    *out = value;
    return S_OK;
}
} // namespace rovadel::engine::detail
