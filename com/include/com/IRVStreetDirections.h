#pragma once

// The street directions of one route (RVStreetDirections, class CLSID_RVStreetDirections): the
// route's id and name, its direction items in route order, its summary (an RVStreetDirection) and
// the names of its stops in visiting order. Direction items with PathID p run from stop name p - 1
// to stop name p (counted from 0). Builders fill it through IRVStreetDirectionsImpl; the host
// reads it through IRVStreetDirections.
//
// Persisted from document version 2 (the 9.2 namespace) on, in one stream form (version 0) and one
// set of XML elements at every version. Every write through IRVStreetDirectionsImpl marks the
// object dirty; a complete Load, and a Save that clears the flag, make it clean.
//
// The directions and the stop names are arrays the object makes; when one is missing (its creation
// failed, or a read replaced it with none) the operations on it answer E_UNEXPECTED.

#include "com/IRVStreetDirection.h"
#include "platform/com/Automation.h"
#include "platform/com/IUnknown.h"

#include <cstdint>

struct IRVStreetDirections : IUnknown
{
    ROVADEL_INTERFACE(IRVStreetDirections, "3D852F49-6240-4B15-B3AF-E0BA9FBEDBDD");

    // Every operation answers E_POINTER for a null out pointer.

    // The route's object id in the solve.
    virtual HRESULT get_RouteID(std::int32_t* routeId) = 0;
    // A new copy of the route's name; null when it is empty.
    virtual HRESULT get_RouteName(BSTR* name) = 0;
    // The number of direction items.
    virtual HRESULT get_DirectionCount(std::int32_t* count) = 0;
    // Direction item index with a new reference; E_INVALIDARG unless 0 <= index < count.
    virtual HRESULT get_Direction(std::int32_t index, IRVStreetDirection** direction) = 0;
    // The summary asked for IRVStreetDirection; S_OK and null when none is held.
    virtual HRESULT get_Summary(IRVStreetDirection** summary) = 0;
};

struct IRVStreetDirectionsImpl : IUnknown
{
    ROVADEL_INTERFACE(IRVStreetDirectionsImpl, "E3C80C77-7FEF-459E-9636-CE07704D6490");

    virtual HRESULT put_RouteID(std::int32_t routeId) = 0;
    // Sets the route's name to a copy of name.
    virtual HRESULT put_RouteName(BSTR name) = 0;
    // The number of stop names. E_POINTER for a null out pointer.
    virtual HRESULT get_StopNameCount(std::int32_t* count) = 0;
    // A copy of stop name index. E_POINTER for a null out pointer; E_FAIL unless 0 <= index <
    // count.
    virtual HRESULT get_StopName(std::int32_t index, BSTR* name) = 0;
    // Appends a copy of name to the stop names; the string array's answer.
    virtual HRESULT AddStopName(BSTR name) = 0;
    // Holds the direction as the summary, through the face it is given as, releasing the previous
    // summary. E_POINTER for null.
    virtual HRESULT putref_Summary(IUnknown* summary) = 0;
    // Appends the direction's IRVStreetDirection to the direction items; the array's answer.
    // E_POINTER for null and for an object that is no IRVStreetDirection (the array takes no
    // null element): nothing is appended.
    virtual HRESULT AddDirection(IUnknown* direction) = 0;
};
