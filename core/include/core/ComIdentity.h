#pragma once

// Helpers for real COM pointers at the host boundary.

#include "platform/com/ComPtr.h"
#include "platform/com/IUnknown.h"

#include <utility>

// COM identity: whether two interface pointers belong to one object. Equal pointers (two nulls
// included) answer true; otherwise each is asked for IUnknown (a failed query counts as null).
bool IsSameComObject(IUnknown* a, IUnknown* b);

// Assigns target by asking source for I. With a source the target receives the queried pointer,
// or null when the query fails; without one the target is emptied and the answer is E_NOINTERFACE.
// The source holder is emptied in every case. Answers the HRESULT of the query.
template <class I, class S> HRESULT QueryInterfaceAssign(ComPtr<I>& target, ComPtr<S>& source)
{
    HRESULT hr = E_NOINTERFACE;
    ComPtr<I> queried;
    if (source)
        hr = source->QueryInterface(IidOf<I>(), queried.PutVoid());
    if (FAILED(hr))
        queried.Reset();
    target = std::move(queried);
    source.Reset();
    return hr;
}
