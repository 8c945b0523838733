#pragma once

// Compact street directions above the single maneuver (com/IRVCompactStreetDirection.h):
//   - RVCompactStreetDirections (CLSID_RVCompactStreetDirections): the compact directions of one
//     route, its id and name, its summary and its maneuvers in order;
//   - RVCompactStreetDirectionSummary (CLSID_RVCompactStreetDirectionSummary): the route's totals
//     and extent;
//   - RVCompactStreetDirectionsContainer (CLSID_RVCompactStreetDirectionsContainer): the result of
//     one run of the compact agent or the engine, one RVCompactStreetDirections per route.
// Builders fill them through the Impl faces; the host reads them through the others.
//
// The first two persist from document version 3 (the 9.3 namespace) on, as a stream of version 0
// and the same XML elements at every namespace version; every write sets their dirty flag, Load
// and a clearing Save clear it. The container does not persist.

#include "com/IRVCompactStreetDirection.h"
#include "com/ResultArrays.h"
#include "platform/com/Automation.h"
#include "platform/com/IUnknown.h"

#include <cstdint>

namespace rovadel::host
{
struct IEnvelope;
}

struct IRVCompactStreetDirectionSummary : IUnknown
{
    ROVADEL_INTERFACE(IRVCompactStreetDirectionSummary, "DC8F49E9-7106-4496-8CE7-7CC7A45C6849");

    // Every operation answers E_POINTER for a null out pointer.

    // The route's length in the builder's length units, its time and its driving time.
    virtual HRESULT get_TotalLength(double* length) = 0;
    virtual HRESULT get_TotalTime(double* time) = 0;
    virtual HRESULT get_TotalDriveTime(double* time) = 0;
    // The extent of the route's geometry with a new reference; S_OK and null when none is held.
    virtual HRESULT get_Envelope(rovadel::host::IEnvelope** envelope) = 0;
};

struct IRVCompactStreetDirectionSummaryImpl : IUnknown
{
    ROVADEL_INTERFACE(IRVCompactStreetDirectionSummaryImpl, "21822E87-90F2-4F67-8072-FA05313D116B");

    virtual HRESULT put_TotalLength(double length) = 0;
    virtual HRESULT put_TotalTime(double time) = 0;
    virtual HRESULT put_TotalDriveTime(double time) = 0;
    // Holds the envelope, releasing the previous one. E_POINTER for null.
    virtual HRESULT putref_Envelope(rovadel::host::IEnvelope* envelope) = 0;
};

struct IRVCompactStreetDirections : IUnknown
{
    ROVADEL_INTERFACE(IRVCompactStreetDirections, "6C3130B6-7383-4A40-9683-2FFC3DB9785D");

    // Every operation answers E_POINTER for a null out pointer. The maneuvers' array is made on
    // first use; a failure to make it is answered by the operation that needed it.

    // The route's object id.
    virtual HRESULT get_RouteID(std::int32_t* routeId) = 0;
    // A copy of the route's name; null (and S_OK) while the name is empty.
    virtual HRESULT get_RouteName(BSTR* name) = 0;
    // The number of maneuvers.
    virtual HRESULT get_DirectionCount(std::int32_t* count) = 0;
    // Maneuver index with a new reference (null first); the array's E_INVALIDARG for an index
    // outside it.
    virtual HRESULT get_Direction(std::int32_t index, IRVCompactStreetDirection** direction) = 0;
    // The summary with a new reference (null first); S_FALSE and null when none is held, the
    // summary's E_NOINTERFACE when it lacks the read face.
    virtual HRESULT get_Summary(IRVCompactStreetDirectionSummary** summary) = 0;
};

struct IRVCompactStreetDirectionsImpl : IUnknown
{
    ROVADEL_INTERFACE(IRVCompactStreetDirectionsImpl, "04C2178D-0F04-4BA3-8673-6503CDED1CB3");

    virtual HRESULT put_RouteID(std::int32_t routeId) = 0;
    // Sets the name to a copy (null: empty).
    virtual HRESULT put_RouteName(BSTR name) = 0;
    // Holds the summary as it was given, releasing a different previous one. E_POINTER for null.
    virtual HRESULT putref_Summary(IUnknown* summary) = 0;
    // Appends the object's IRVCompactStreetDirection to the maneuvers. E_POINTER for null and for
    // an object that is no compact direction: nothing is stored then and the dirty flag stays as
    // it was; otherwise the array's answer.
    virtual HRESULT AddDirection(IUnknown* direction) = 0;
};

struct IRVCompactStreetDirectionsContainer : IUnknown
{
    ROVADEL_INTERFACE(IRVCompactStreetDirectionsContainer, "2C151265-5B78-4C27-BA3F-3071669538C2");

    // Both answer E_POINTER for a null out pointer and E_FAIL when the container has no list (its
    // creation failed).

    // The number of routes.
    virtual HRESULT get_Count(std::int32_t* count) = 0;
    // Route index with a new reference (null first); the list's failure for an index outside it,
    // E_FAIL for an entry that is no RVCompactStreetDirections.
    virtual HRESULT get_Item(std::int32_t index, IRVCompactStreetDirections** directions) = 0;
};

struct IRVCompactStreetDirectionsContainerImpl : IUnknown
{
    ROVADEL_INTERFACE(IRVCompactStreetDirectionsContainerImpl,
                      "95AA2F83-4810-408F-9F82-D40F3278608F");

    // Both answer E_FAIL when the container has no list.

    // Appends the object (its IUnknown) to the routes; the list's answer. E_POINTER for null.
    virtual HRESULT Add(IUnknown* directions) = 0;
    // Runs the route list's sixth operation, RemoveAll, as the street directions container does:
    // the container is emptied and releases every route. The list's answer (S_OK).
    virtual HRESULT ForwardToInnerArray() = 0;
};
