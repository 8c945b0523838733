#pragma once

// The street directions of one route for the result-object benchmarks: count direction items
// along a street grid in West Oakland, each with four texts, an envelope, a maneuver point and two
// events with their UTC offsets. The geometry carries no spatial reference unless references is
// set (then every geometry has the West Oakland network's EPSG:32610).

#include "com/ClassIds.h"
#include "com/IRVStreetDirection.h"
#include "com/IRVStreetDirectionEvent.h"
#include "com/IRVStreetDirections.h"
#include "com/Module.h"
#include "com/NameTables.h"
#include "host/ObjectArray.h"
#include "host/geometry/Envelope.h"
#include "host/geometry/GeometryFactory.h"
#include "host/geometry/Point.h"
#include "host/geometry/SpatialReference.h"
#include "host/geometry/SpatialReferenceFactory.h"
#include "platform/com/AutomationOwners.h"
#include "platform/com/ClassFactory.h"
#include "platform/com/ComPtr.h"

#include <cstdint>

namespace benchcom
{
// A new object of clsid through the class registry (the module attached), asked for I.
template <class I> inline ComPtr<I> Create(REFCLSID clsid)
{
    rovadel::com::AttachModule();
    ComPtr<I> object;
    QmCreateInstance(clsid, nullptr, CLSCTX_ALL, IidOf<I>(), object.PutVoid());
    return object;
}

// A route of count directions along a street grid in West Oakland.
inline ComPtr<IRVStreetDirections> Route(std::int64_t count, bool references)
{
    ComPtr<rovadel::host::ISpatialReference> reference;
    if (references)
        rovadel::host::CreateSpatialReferenceFromEpsg(32610, reference.Put());
    auto place = [&](auto geometry)
    {
        if (reference)
            geometry->putref_SpatialReference(reference.Get());
        return geometry;
    };
    auto route = Create<IRVStreetDirectionsImpl>(rovadel::com::CLSID_RVStreetDirections);
    route->put_RouteID(1);
    route->put_RouteName(rovadel::com::BstrOwner(u"West Oakland Station - Adeline St & 3rd St"));
    route->AddStopName(rovadel::com::BstrOwner(u"West Oakland Station"));
    route->AddStopName(rovadel::com::BstrOwner(u"Adeline St & 3rd St"));
    for (std::int64_t i = 0; i < count; ++i)
    {
        const double x = 562000.0 + static_cast<double>(i % 40) * 80.0;
        const double y = 4183000.0 + static_cast<double>(i / 40) * 60.0;
        auto direction = Create<IRVStreetDirectionImpl3>(rovadel::com::CLSID_RVStreetDirection);
        direction->put_PathID(1);
        direction->put_Length(0.05);
        direction->put_CumulativeLength(0.05 * static_cast<double>(i + 1));
        direction->put_Time(0.25);
        direction->put_DriveTime(0.25);
        direction->put_EstimatedArrivalTime(45366.375 + static_cast<double>(i) / 5760);
        direction->put_TurnAngle(90.0);
        direction->put_DepartBearing(180.0);
        direction->put_GeneralBearing(175.0);
        direction->put_ManeuverType(i % 2 == 0 ? tovuDMTTurnLeft : tovuDMTTurnRight);
        direction->AddString(rovadel::com::BstrOwner(i % 2 == 0 ? u"Turn left on Adeline St"
                                                                : u"Turn right on 7th St"),
                             tovuDSTGeneral);
        direction->AddString(rovadel::com::BstrOwner(u"0.1 mi"), tovuDSTLength);
        direction->AddString(rovadel::com::BstrOwner(u"1 min"), tovuDSTTime);
        direction->AddString(rovadel::com::BstrOwner(i % 2 == 0 ? u"Adeline St" : u"7th St"),
                             tovuDSTStreetName);
        ComPtr<rovadel::host::IEnvelope> envelope = place(rovadel::host::NewEnvelope());
        envelope->PutCoords(x, y, x + 80.0, y + 60.0);
        direction->putref_Envelope(envelope.Get());
        direction->putref_ManeuverPoint(place(rovadel::host::NewPoint(x, y)).Get());
        ComPtr<rovadel::host::IObjectArray> events;
        rovadel::host::CreatePlatformArray(events);
        for (int e = 0; e < 2; ++e)
        {
            auto event =
                Create<IRVStreetDirectionEventImpl>(rovadel::com::CLSID_RVStreetDirectionEvent);
            event->put_ETA(45366.375 + static_cast<double>(i) / 5760 + e / 86400.0);
            event->putref_Point(place(rovadel::host::NewPoint(x + 20.0 * e, y + 10.0)).Get());
            event->AddString(rovadel::com::BstrOwner(e == 0 ? u"Cross the railroad tracks"
                                                            : u"Pass the post office"),
                             tovuDSTGeneral);
            event->put_UTCOffset(-7.0 / 24);
            events->Add(event.Get());
        }
        direction->putref_Events(events.Get());
        route->AddDirection(direction.Get());
    }
    return route.As<IRVStreetDirections>();
}
} // namespace benchcom
