#pragma once

// The host's generic object array: an ordered list of counted object references, created through
// the class registry (CreatePlatformArray, or QmCreateInstance with ids::CLSID_ObjectArray,
// registered while the host library is loaded) or with NewObjectArray.

#include "host/ArrayIds.h"
#include "platform/com/ClassFactory.h"
#include "platform/com/ComPtr.h"
#include "platform/com/IUnknown.h"

#include <cstdint>

namespace rovadel::host
{
// The operations stand in this order: count, element, add, insert, remove, remove all. Indices
// count from 0. Elements are held as given (one reference each) and are never null.
struct IObjectArray : IUnknown
{
    ROVADEL_INTERFACE(IObjectArray, ids::kIidObjectArray);

    // The number of elements. E_POINTER for a null out pointer.
    virtual HRESULT get_Count(std::int32_t* count) = 0;
    // Element index with a new reference. E_POINTER for a null out pointer; E_INVALIDARG (out
    // null) unless 0 <= index < count.
    virtual HRESULT get_Element(std::int32_t index, IUnknown** element) = 0;
    // Appends element. E_POINTER for null.
    virtual HRESULT Add(IUnknown* element) = 0;
    // Puts element at index, moving the elements from index on back by one; index == count
    // appends. E_POINTER for null; E_INVALIDARG unless 0 <= index <= count.
    virtual HRESULT Insert(std::int32_t index, IUnknown* element) = 0;
    // Removes element index and releases it. E_INVALIDARG unless 0 <= index < count.
    virtual HRESULT Remove(std::int32_t index) = 0;
    // Removes and releases every element; S_OK also when empty.
    virtual HRESULT RemoveAll() = 0;
};

// Registers the array class with the process-wide class registry. The library's load hook does
// it; an explicit call registers it again when something took it out and leaves it alone
// otherwise. S_OK, or the registry's failure.
HRESULT RegisterArrayClasses();
// Takes the array class out of the class registry (the library's unload hook does it).
void UnregisterArrayClasses();

// A new empty array, without the class registry. Throws std::bad_alloc only.
ComPtr<IObjectArray> NewObjectArray();

// A new empty array through the class registry, started and held by its array interface in
// holder, as the result objects make the lists they hold. S_OK, or the failing step's HRESULT with
// holder empty.
inline HRESULT CreatePlatformArray(ComPtr<IObjectArray>& holder)
{
    return com::CreateRunningObject(ids::CLSID_ObjectArray, holder);
}
} // namespace rovadel::host
