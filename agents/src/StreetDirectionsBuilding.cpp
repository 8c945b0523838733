/*
 * Turns the generated directions of one route into the COM objects that clients read.
 * BuildRouteDirections makes a direction for each item in order, then the summary, the route's
 * identity and the stop names. The build structure carries the state between these calls: the two
 * spatial references, which are read beforehand, and the previous item, which decides whether a
 * junction is listed again or was already given. Each direction also receives the junctions, turns
 * and edges of the traversal that it covers.
 */
#include "agents/StreetDirectionsBuilding.h"

#include "agents/CDirAgentCore.h"
#include "agents/DirectionEvents.h"
#include "agents/RowValues.h"
#include "agents/SolveDataPreparation.h"
#include "com/ClassIds.h"
#include "com/IRVStreetDirection.h"
#include "com/IRVStreetDirections.h"
#include "com/ResultElement.h"
#include "generator/CDirStopI.h"
#include "generator/CRouteItemI.h"
#include "host/ObjectArray.h"
#include "host/geometry/Envelope.h"
#include "host/geometry/Geometry.h"
#include "host/geometry/Point.h"
#include "host/geometry/SpatialReference.h"
#include "language/CLngTextI.h"
#include "platform/com/AutomationOwners.h"
#include "platform/com/ClassFactory.h"
#include "route/CPathElementI.h"
#include "route/CPathI.h"
#include "route/SNetworkElement.h"

#include <algorithm>

using rovadel::host::IEnvelope;
using rovadel::host::IObjectArray;
using rovadel::host::IPoint;
using rovadel::host::ISpatialReference;

namespace
{
// Both references come from the build and either may be empty: the network's if it could not be
// cloned, the output's if none was chosen.
HRESULT PlaceGeometry(rovadel::host::IGeometry& geometry, const SStreetDirectionsBuild& build)
{
    return PlaceNetworkGeometry(geometry, build.networkReference.Get(),
                                build.outputReference.Get());
}

// The extent may be null, which is how callers say that an item or a route has no geometry.
HRESULT MakeEnvelope(const SEnvelopeF64* extent,
                     const SStreetDirectionsBuild& build,
                     ComPtr<IEnvelope>& envelope)
{
    return MakeExtentEnvelope(extent, build.networkReference.Get(), build.outputReference.Get(),
                              envelope);
}

HRESULT AddTexts(CLngTextI* texts, IRVStreetDirectionImpl3& direction)
{
    return AddDirectionTexts(texts, [&direction](BSTR text, std::int32_t type)
                             { return direction.AddString(text, type); });
}

HRESULT CreateDirection(ComPtr<IRVStreetDirectionImpl3>& direction)
{
    return rovadel::com::CreateRunningObject(rovadel::com::CLSID_RVStreetDirection, direction);
}

// The row of the element in the traversal result.
std::int32_t TraversalRow(const CPathElementI& element)
{
    // An element without a record gives -1, which is then also the row number its result element
    // carries.
    const SNetworkElement* record = element.GetElementRecord();
    return record != nullptr ? static_cast<std::int32_t>(record->traversalId) : -1;
}

HRESULT
AppendElement(const CPathElementI* element, std::int32_t kind, IRVStreetDirectionImpl3& direction)
{
    // This test also serves AppendJunction, which passes on whatever pointer the path gave it.
    if (element == nullptr)
        return E_UNEXPECTED;
    ComPtr<IRVTraversalResultElement> made;
    const HRESULT hr = MakeResultElement(*element, kind, made.Put());
    return FAILED(hr) ? hr : direction.AddResultElement(made.Get());
}

// The junction at the start or at the end of edge element index of the path.
HRESULT
AppendJunction(CPathI& path, std::uint32_t index, bool atEnd, IRVStreetDirectionImpl3& direction)
{
    CMyUnkPtr<CPathElementI> start;
    CMyUnkPtr<CPathElementI> end;
    // The outcome is not tested here: if no junction is filled in, the pointer stays null and
    // AppendElement returns E_UNEXPECTED.
    path.GetJunctions(index, start, end);
    return AppendElement((atEnd ? end : start).Get(), kResultElementJunction, direction);
}

// Lets a missing name become an empty string, so that a string can always be built from it.
const char16_t* TextOf(const char16_t* text) { return text != nullptr ? text : u""; }

std::uint32_t ItemKind(CDirItemI& item)
{
    std::uint32_t kind = 0;
    item.GetType(kind);
    return kind;
}

// Whether the junction at the start of the item's first element is left out: the route's first
// item, an item after a departure, or one that goes on from the element the previous item ended
// on (an arrival's junction is always given again).
HRESULT SkipsFirstJunction(const SStreetDirectionsBuild& build,
                           CPathI& path,
                           const CPathElementI& first,
                           bool& skip)
{
    skip = true;
    if (!build.previousItem)
        return S_OK;
    const std::uint32_t previousKind = ItemKind(*build.previousItem);
    if (previousKind == kRouteItemDeparture)
        return S_OK;
    skip = false;
    if (previousKind == kRouteItemArrival)
        return S_OK;
    CMyUnkPtr<CDirNetworkInfoI> previous;
    if (!build.previousItem->GetNetworkInfo(previous) || !previous)
        return E_UNEXPECTED;
    std::uint32_t last = 0;
    previous->GetToElement(last);
    CMyUnkPtr<CPathElementI> lastElement;
    if (!path.GetElement(last, lastElement) || !lastElement)
        return E_INVALIDARG;
    // Equal rows mean that both items lie on the same edge. If the previous item ended partway
    // along row 17 and this one goes on from there, the start junction of row 17 is already behind
    // and must not appear twice.
    skip = TraversalRow(*lastElement) == TraversalRow(first);
    return S_OK;
}
} // namespace

HRESULT ReadBuildSpatialReferences(CDirAgentCore& core, SStreetDirectionsBuild& build)
{
    // Both are emptied first, so a failure below cannot leave the references of an earlier solve
    // in the build.
    build.networkReference.Reset();
    build.outputReference.Reset();
    ComPtr<rovadel::host::ISolverContext> context;
    HRESULT hr = GetSolverContext(core, context);
    if (FAILED(hr))
        return hr;
    if (!context)
        return E_UNEXPECTED;
    ComPtr<ISpatialReference> reference;
    if (FAILED(hr = context->get_SpatialReference(reference.Put())))
        return hr;
    // The network's reference is copied, so later changes to the context's own object do not reach
    // the build. If no copy can be made it stays empty and the call still succeeds. The output
    // reference below is shared, not copied.
    if (const auto clone = reference.As<rovadel::host::IClone>())
    {
        ComPtr<rovadel::host::IClone> copy;
        if (SUCCEEDED(clone->Clone(copy.Put())) && copy)
            build.networkReference = copy.As<ISpatialReference>();
    }
    if (core.OutputSpatialReference)
    {
        ComPtr<ISpatialReference> output;
        if (FAILED(hr = core.OutputSpatialReference.As(output)))
            return hr;
        build.outputReference = output;
    }
    return S_OK;
}

HRESULT CreateStreetDirectionsObject(IRVStreetDirectionsImpl** route)
{
    if (route == nullptr)
        return E_POINTER;
    *route = nullptr;
    ComPtr<IRVStreetDirectionsImpl> made;
    // Every failure to create the object is reported as E_OUTOFMEMORY, whatever the underlying
    // code was.
    if (FAILED(rovadel::com::CreateRunningObject(rovadel::com::CLSID_RVStreetDirections, made)) ||
        !made)
        return E_OUTOFMEMORY;
    *route = made.Detach();
    return S_OK;
}

HRESULT BuildRouteDirections(SStreetDirectionsBuild& build,
                             CPathI& path,
                             CDirectionsI& directions,
                             IRVStreetDirectionsImpl** route)
{
    if (route == nullptr)
        return E_POINTER;
    *route = nullptr;
    // Held here until everything has been added. On an early return the half-built route is
    // released and the caller's pointer stays null.
    ComPtr<IRVStreetDirectionsImpl> made;
    HRESULT hr = CreateStreetDirectionsObject(made.Put());
    if (FAILED(hr))
        return hr;
    // The build may be used for several routes; without this reset, the first item would be
    // compared with the last item of another path.
    build.previousItem = nullptr;
    std::uint32_t count = 0;
    directions.GetItemCount(count);
    for (std::uint32_t i = 0; i < count; ++i)
    {
        CMyUnkPtr<CDirItemI> item;
        directions.GetItem(static_cast<std::int32_t>(i), item);
        if (!item)
            return E_INVALIDARG;
        ComPtr<IRVStreetDirectionImpl> direction;
        // Items must be built in order, as each one looks at the previous item and then takes its
        // place.
        if (FAILED(hr = BuildStreetDirection(build, path, *item, direction.Put())) ||
            FAILED(hr = made->AddDirection(direction.Get())))
            return hr;
        // AddResultElements already makes an item the previous one if it has network information.
        // This flag extends that to items without any, and it must run after the build, which
        // still needs the old value.
        if (build.everyItemBecomesPrevious)
            build.previousItem = item;
    }
    ComPtr<IRVStreetDirectionImpl> summary;
    if (FAILED(hr = BuildSummaryDirection(build, directions, summary.Put())) ||
        FAILED(hr = made->putref_Summary(summary.Get())))
        return hr;
    made->put_RouteID(static_cast<std::int32_t>(path.GetID()));
    made->put_RouteName(rovadel::com::BstrOwner(TextOf(path.GetName())).Get());
    CMyUnkPtr<CDirStopsCollI> stops;
    // A path without a stop collection is accepted, but a gap inside the collection ends the
    // build.
    if (path.GetStops(stops) && stops)
        for (std::uint32_t k = 0; k < stops->GetCount(); ++k)
        {
            CMyUnkPtr<CDirStopI> stop;
            if (!stops->GetItem(k, stop) || !stop)
                return E_INVALIDARG;
            // A stop without a name is added as an empty string, so the names keep the positions
            // of the stops.
            const rovadel::com::BstrOwner name(TextOf(stop->GetName()));
            if (FAILED(hr = made->AddStopName(name.Get())))
                return hr;
        }
    *route = made.Detach();
    return S_OK;
}

HRESULT BuildStreetDirection(SStreetDirectionsBuild& build,
                             CPathI& path,
                             CDirItemI& item,
                             IRVStreetDirectionImpl** direction)
{
    if (direction == nullptr)
        return E_POINTER;
    *direction = nullptr;
    ComPtr<IRVStreetDirectionImpl3> made;
    if (FAILED(CreateDirection(made)) || !made)
        return E_OUTOFMEMORY;
    HRESULT hr = S_OK;
    double value = 0.0;
    CMyUnkPtr<CDirManeuverInfoI> maneuver;
    // Maneuver information is optional; without it the direction gets no texts, type, point or
    // angles, but still the values further down.
    if (item.GetManeuverInfo(maneuver) && maneuver)
    {
        CMyUnkPtr<CLngTextI> texts;
        maneuver->GetTexts(texts);
        if (FAILED(hr = AddTexts(texts.Get(), *made)))
            return hr;
        std::uint32_t type = 0;
        maneuver->GetManeuverType(type);
        made->put_ManeuverType(MapManeuverType(type));
        SPointF64 at;
        if (maneuver->GetManeuverPoint(at))
        {
            const ComPtr<IPoint> point = CreatePointObject();
            if (!point)
                return E_OUTOFMEMORY;
            // The coordinates go in before PlaceGeometry receives the point, and the direction
            // gets it only when both steps have succeeded.
            if (FAILED(hr = point->PutCoords(at.x, at.y)) ||
                FAILED(hr = PlaceGeometry(*point, build)) ||
                FAILED(hr = made->putref_ManeuverPoint(point.Get())))
                return hr;
        }
        maneuver->GetTurnAngle(value);
        made->put_TurnAngle(value);
        maneuver->GetAzimuth(value);
        made->put_DepartBearing(value);
        maneuver->GetGeneralBearing(value);
        made->put_GeneralBearing(value);
    }

    // The values of every item; the agent does not check their setters, the engine does.
    const auto set = [&build](HRESULT result) { return build.checkSetters ? result : S_OK; };
    std::uint32_t stopIndex = 0;
    item.GetStopIndex(stopIndex);
    // The path number is the stop index plus one: items of the first leg, with index 0, get 1. The
    // setter runs in either case; checkSetters decides only whether its failure ends the build.
    if (FAILED(hr = set(made->put_PathID(static_cast<std::int32_t>(stopIndex) + 1))))
        return hr;
    // These start at 0, so a value the item does not supply is written as 0.
    double length = 0.0;
    double cumulative = 0.0;
    double minutes = 0.0;
    double driveMinutes = 0.0;
    item.GetLength(length);
    item.GetCumulativeLength(cumulative);
    item.GetTime(minutes);
    item.GetDriveTime(driveMinutes);
    if (FAILED(hr = set(made->put_Length(length))) ||
        FAILED(hr = set(made->put_CumulativeLength(cumulative))) ||
        FAILED(hr = set(made->put_Time(minutes))) ||
        FAILED(hr = set(made->put_DriveTime(driveMinutes))))
        return hr;
    CMyDateTime time;
    // Start time and UTC offset are separate: either is written only if the item has it, and both
    // pass through the same variable in turn.
    if (item.GetStartTime(time) && FAILED(hr = set(made->put_EstimatedArrivalTime(time.date))))
        return hr;
    if (item.GetStartUTCOffset(time) && FAILED(hr = set(made->put_UTCOffset(time.date))))
        return hr;

    CMyUnkPtr<CDirGeometryInfoI> geometry;
    SEnvelopeF64 extent;
    const bool hasGeometry = item.GetGeometryInfo(geometry) && geometry;
    if (hasGeometry)
        geometry->GetExtent(extent);
    ComPtr<IEnvelope> envelope;
    // Making the envelope is always checked, even when the setters are not. The same holds for the
    // events below.
    if (FAILED(hr = MakeEnvelope(hasGeometry ? &extent : nullptr, build, envelope)) ||
        FAILED(hr = set(made->putref_Envelope(envelope.Get()))))
        return hr;
    ComPtr<IObjectArray> events;
    if (FAILED(hr =
                   BuildDirectionEvents(item, &path, build.outputType, build.networkReference.Get(),
                                        build.outputReference.Get(), events.Put())) ||
        FAILED(hr = set(made->putref_Events(events.Get()))))
        return hr;
    // Kept near the end because it reads the previous item and then replaces it with this one.
    if (FAILED(hr = AddResultElements(build, path, item, *made)))
        return hr;
    // The query adds a reference for the caller, while made gives up its own at the end of the
    // function.
    return made->QueryInterface(IidOf<IRVStreetDirectionImpl>(),
                                reinterpret_cast<void**>(direction));
}

// Describes the whole route, so the length and the cumulative length are the same number. The
// results of its value setters are ignored whatever checkSetters says; failures to add the texts
// or make the envelope still end it.
HRESULT BuildSummaryDirection(const SStreetDirectionsBuild& build,
                              CDirectionsI& directions,
                              IRVStreetDirectionImpl** summary)
{
    if (summary == nullptr)
        return E_POINTER;
    *summary = nullptr;
    ComPtr<IRVStreetDirectionImpl3> made;
    if (FAILED(CreateDirection(made)) || !made)
        return E_POINTER;
    CMyUnkPtr<CLngTextI> texts;
    directions.GetTexts(texts);
    HRESULT hr = AddTexts(texts.Get(), *made);
    if (FAILED(hr))
        return hr;
    double value = 0.0;
    directions.GetTotalLength(value);
    made->put_Length(value);
    made->put_CumulativeLength(value);
    directions.GetTotalTime(value);
    made->put_Time(value);
    directions.GetTotalDriveTime(value);
    made->put_DriveTime(value);
    CMyDateTime time;
    if (directions.GetEndTime(time))
    {
        made->put_EstimatedArrivalTime(time.date);
        // Asked only when there is an end time, as an offset alone would belong to no time.
        if (directions.GetEndUTCOffset(time))
            made->put_UTCOffset(time.date);
    }
    SEnvelopeF64 extent;
    const bool hasExtent = directions.GetExtent(extent);
    ComPtr<IEnvelope> envelope;
    if (FAILED(hr = MakeEnvelope(hasExtent ? &extent : nullptr, build, envelope)))
        return hr;
    made->putref_Envelope(envelope.Get());
    return made->QueryInterface(IidOf<IRVStreetDirectionImpl>(), reinterpret_cast<void**>(summary));
}

HRESULT
MakeResultElement(const CPathElementI& element, std::int32_t kind, IRVTraversalResultElement** made)
{
    if (made == nullptr)
        return E_POINTER;
    *made = nullptr;
    std::uint32_t source = 0;
    std::uint32_t object = kNoElementId;
    // Both the source and the object in it are required, as a result element refers to its feature
    // by the pair.
    if (!element.GetSourceID(source) || !element.GetSourceOID(object))
        return E_UNEXPECTED;
    return rovadel::com::CreateResultElement(TraversalRow(element), kind,
                                             static_cast<std::int32_t>(source),
                                             static_cast<std::int32_t>(object), made);
}

// Chooses the traversal elements by the kind of item. Items without network information add
// nothing and also leave the previous item as it was, so the next item is compared with the one
// before them.
HRESULT AddResultElements(SStreetDirectionsBuild& build,
                          CPathI& path,
                          CDirItemI& item,
                          IRVStreetDirectionImpl3& direction)
{
    CMyUnkPtr<CDirNetworkInfoI> network;
    if (!item.GetNetworkInfo(network) || !network)
        return S_OK;
    HRESULT hr = S_OK;
    std::uint32_t element = 0;
    switch (ItemKind(item))
    {
    case kRouteItemArrival:
        // An arrival gives one junction, the one at the end of its last element.
        network->GetToElement(element);
        hr = AppendJunction(path, element, true, direction);
        break;
    case kRouteItemDeparture:
        network->GetFromElement(element);
        // A departure adds its junction only as the first item of the route; later on the stop's
        // junction has already been given by an earlier item.
        if (!build.previousItem)
            hr = AppendJunction(path, element, false, direction);
        break;
    case kRouteItemEvent:
        break;
    default:
        hr = AddEdgeResultElements(build, path, *network, direction);
        break;
    }
    if (FAILED(hr))
        return hr;
    // Reached by events too, although they add no elements. After a failure the old previous item
    // stays in place.
    build.previousItem = CMyUnkPtr<CDirItemI>(&item);
    return S_OK;
}

// Adds, for each path element of the item, the junction at its start, the turn into it and the
// edge. Elements 3 to 4 give junction 3, turn 2, edge 3, junction 4, turn 3, edge 4. The junction
// at the far end is left to the following item.
HRESULT AddEdgeResultElements(SStreetDirectionsBuild& build,
                              CPathI& path,
                              CDirNetworkInfoI& network,
                              IRVStreetDirectionImpl3& direction)
{
    std::uint32_t from = 0;
    std::uint32_t to = 0;
    double fromPercent = 0.0;
    double toPercent = 100.0;
    network.GetFromElement(from);
    network.GetToElement(to);
    network.GetFromPercent(fromPercent);
    network.GetToPercent(toPercent);
    HRESULT hr = S_OK;
    // Both ends are included, so an item with equal from and to covers one element; if from is
    // larger, nothing is added.
    for (std::uint32_t e = from; e <= to; ++e)
    {
        CMyUnkPtr<CPathElementI> element;
        if (!path.GetElement(e, element) || !element)
            return E_UNEXPECTED;
        bool skipJunction = false;
        // Only the first element can share its junction with the previous item; inside the item
        // each start junction is new.
        if (e == from && FAILED(hr = SkipsFirstJunction(build, path, *element, skipJunction)))
            return hr;
        if (!skipJunction && FAILED(hr = AppendJunction(path, e, false, direction)))
            return hr;
        CMyUnkPtr<CPathElementI> turn;
        // Turn e - 1 joins elements e - 1 and e. The test for e > 0 comes first, because the
        // unsigned index would otherwise wrap around at the first element. A missing turn is
        // normal and skipped.
        if (e > 0 && path.GetTurn(e - 1, turn) && turn &&
            FAILED(hr = AppendElement(turn.Get(), kResultElementTurn, direction)))
            return hr;
        std::uint32_t source = 0;
        std::uint32_t object = 0;
        // An element without a source gives no edge, but the junction and turn added above stay in
        // the list.
        if (!element->GetSourceID(source) || !element->GetSourceOID(object))
            continue;
        ComPtr<IRVTraversalResultElement> edge;
        if (FAILED(hr = MakeResultElement(*element, kResultElementEdge, edge.Put())))
            return hr;
        const double f = element->GetSourceFromPosition();
        const double t = element->GetSourceToPosition();
        double start = f;
        double end = t;
        // Travel along the feature: with positions 0 to 100 and percents 25 to 60 on a single
        // element, the edge runs from 25 to 60. The bounds keep the item within the traversed
        // part, so positions from 30 with a percent of 10 start at 30.
        if (t >= f)
        {
            if (e == from)
                start = std::max(f, fromPercent);
            if (e == to)
                end = std::min(t, toPercent);
        }
        else
        {
            // Travel against the feature: the percents are counted from the other end and so are
            // mirrored. With positions 100 to 0 and percents 25 to 60, start is min(100, 75) = 75
            // and end is max(0, 40) = 40.
            if (e == from)
                start = std::min(f, 100.0 - fromPercent);
            if (e == to)
                end = std::max(t, 100.0 - toPercent);
        }
        // Positions are percentages and the element takes fractions, so 75 and 40 become 0.75 and
        // 0.4. A first fraction larger than the second thus shows travel against the feature.
        edge->put_Fraction1(start / 100.0);
        edge->put_Fraction2(end / 100.0);
        if (FAILED(hr = direction.AddResultElement(edge.Get())))
            return hr;
    }
    return S_OK;
}
