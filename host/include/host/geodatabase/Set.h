#pragma once

// The host's set of objects: an ordered list of counted references with one enumeration position,
// such as the route rows a caller hands a directions agent as its selection. Created through the
// class registry (QmCreateInstance with ids::CLSID_Set, registered with the geodatabase classes)
// or with CreateSetObject. The conventions of host/geodatabase/Fields.h hold.
//
//   ComPtr<ISet> routes;
//   CreateSetObject(routes.Put());
//   routes->Add(row.Get());                      // the route row of each route wanted
//   routes->Reset();
//   for (ComPtr<IUnknown> e; routes->Next(e.Put()) == S_OK;)
//       ...

#include "host/GeodatabaseIds.h"
#include "platform/com/IUnknown.h"

#include <cstdint>

namespace rovadel::host
{
struct ISet : IUnknown
{
    ROVADEL_INTERFACE(ISet, ids::kIidSet);

    // Appends object (one reference held); the same object may be added more than once. E_POINTER
    // for null.
    virtual HRESULT Add(IUnknown* object) = 0;
    // S_OK and the element at the enumeration position with a new reference, moving the position
    // on; S_FALSE and null after the last. E_POINTER for a null out pointer.
    virtual HRESULT Next(IUnknown** object) = 0;
    // Moves the enumeration position back to the first element.
    virtual HRESULT Reset() = 0;
    // The number of elements. E_POINTER for a null out pointer.
    virtual HRESULT get_Count(std::int32_t* count) = 0;
};

// A new, empty set. E_POINTER for a null out pointer.
HRESULT CreateSetObject(ISet** set);
} // namespace rovadel::host
