/*
 * Turns the directions of one path into rows of the point and line tables.
 * WriteRouteDirectionFeatures opens a cursor and buffer on both bound classes and walks the items;
 * an item gives a point row, its line rows, then a point row per event. One RouteWriter carries
 * row buffers, inserters and geometries through the path, so what one row leaves behind could
 * reach the next. Line rows need the object id of the item's point row, which the next point
 * insert replaces, so order matters within an item. Constant tables map maneuver codes and text
 * tags to row values.
 */
#include "engine/DirectionFeatures.h"

#include "agents/RowValues.h"
#include "com/NameTables.h"
#include "generator/CDirStopI.h"
#include "generator/CDirectionsI.h"
#include "generator/CRouteItemI.h"
#include "generator/DirStringTags.h"
#include "host/GeometryIds.h"
#include "host/geometry/Point.h"
#include "language/CLngStringI.h"
#include "language/CLngTextI.h"
#include "platform/com/ClassFactory.h"
#include "route/CPathI.h"

#include <array>
#include <cmath>

using rovadel::host::IFeature;
using rovadel::host::IFeatureClass;
using rovadel::host::IGeometry;
using rovadel::host::IGeometryCollection;
using rovadel::host::IPoint;
namespace ids = rovadel::host::ids;

namespace
{
using P = RVDirectionPointsFeatureBuffer;

// DirectionPointType by public maneuver type (tovuDMT); the generator's code is the public type
// plus one.
constexpr std::array<std::int32_t, 32> kPointTypeOfManeuver = []
{
    // Slots start at 0, which is tovuDPTUnknown, so a maneuver type without an entry below comes
    // out as unknown. The table is filled during compilation, where an index of 32 or more is an
    // error.
    std::array<std::int32_t, 32> table{};
    table[tovuDMTStop] = tovuDPTArrive;
    table[tovuDMTStraight] = tovuDPTStraight;
    table[tovuDMTBearLeft] = tovuDPTBearLeft;
    table[tovuDMTBearRight] = tovuDPTBearRight;
    table[tovuDMTTurnLeft] = tovuDPTLeftTurn;
    table[tovuDMTTurnRight] = tovuDPTRightTurn;
    table[tovuDMTSharpLeft] = tovuDPTSharpLeft;
    table[tovuDMTSharpRight] = tovuDPTSharpRight;
    table[tovuDMTUTurn] = tovuDPTUTurn;
    table[tovuDMTFerry] = tovuDPTOnFerry;
    table[tovuDMTRoundabout] = tovuDPTRoundabout;
    table[tovuDMTForkCenter] = tovuDPTCentralFork;
    table[tovuDMTForkLeft] = tovuDPTLeftFork;
    table[tovuDMTForkRight] = tovuDPTRightFork;
    table[tovuDMTDepart] = tovuDPTDepart;
    table[tovuDMTEndOfFerry] = tovuDPTOffFerry;
    table[tovuDMTRampRight] = tovuDPTRightRamp;
    table[tovuDMTRampLeft] = tovuDPTLeftRamp;
    table[tovuDMTTurnLeftRight] = tovuDPTLeftTurnAndImmediateRightTurn;
    table[tovuDMTTurnRightLeft] = tovuDPTRightTurnAndImmediateLeftTurn;
    table[tovuDMTTurnRightRight] = tovuDPTRightTurnAndImmediateRightTurn;
    table[tovuDMTTurnLeftLeft] = tovuDPTLeftTurnAndImmediateLeftTurn;
    table[tovuDMTPedestrianRamp] = tovuDPTPedestrianRamp;
    table[tovuDMTElevator] = tovuDPTElevator;
    table[tovuDMTEscalator] = tovuDPTEscalator;
    table[tovuDMTStairs] = tovuDPTStairs;
    table[tovuDMTPassage] = tovuDPTDoor;
    return table;
}();

// The points value and field of each text tag from 0 to 20; value -1 and no field for none.
struct TextField
{
    std::int32_t value = -1;
    const char16_t* name = nullptr;
};

constexpr std::array<TextField, 21> kTextFieldOfTag = []
{
    std::array<TextField, 21> table{};
    // Five tags share one value, so when a text collection holds several of them, the last one
    // read is what the row keeps.
    for (const std::uint32_t tag : {kStringTagGeneral, kStringTagDepart, kStringTagArrive,
                                    kStringTagUnused, kStringTagLandmark})
        table[tag] = {P::kDisplayText, u"DisplayText"};
    table[kStringTagStreetName] = {P::kName, u"Name"};
    table[kStringTagAltNames] = {P::kAlternateName, u"AlternateName"};
    table[kStringTagCrossStreet] = {P::kIntersectingName, u"IntersectingName"};
    table[kStringTagExit] = {P::kExitName, u"ExitName"};
    table[kStringTagBranch] = {P::kBranchName, u"BranchName"};
    table[kStringTagToward] = {P::kTowardName, u"TowardName"};
    return table;
}();

// "ArrivalTime" (t - o, the UTC time) and "ArrivalUTCOffset" (o in whole minutes, truncated toward
// zero) of a time with its UTC offset; both stay null without a time.
void SetArrival(bool timed,
                const CMyDateTime& time,
                bool hasOffset,
                const CMyDateTime& offset,
                RVDirectionPointsFeatureBuffer& row)
{
    if (!timed || !time.IsValid())
        return;
    // A missing or invalid offset counts as 0, so the time is then written unchanged with an
    // offset of 0 rather than null. Both numbers are in days: a time of 45000.5 with an offset of
    // 0.25 gives 45000.25 and 0.25 * 1440 = 360 minutes.
    const double o = hasOffset && offset.IsValid() ? offset.date : 0.0;
    row.SetDouble(P::kArrivalTime, time.date - o);
    row.SetDouble(P::kArrivalUTCOffset, std::trunc(o * 1440.0));
}

// The value of field index of the row whose object id is id, as a 32-bit integer.
HRESULT
ReadIdFieldValue(IFeatureClass* source, std::uint32_t id, std::int32_t field, std::int32_t* value)
{
    ComPtr<IFeature> row;
    HRESULT hr = source->GetFeature(static_cast<std::int32_t>(id), row.Put());
    if (FAILED(hr))
        return hr;
    if (!row)
        return E_UNEXPECTED;
    return ReadIntegerFieldValue(row.Get(), field, value);
}

// The id field's value of the stop's input row into value number target, when the class and its
// id field are known.
HRESULT SetIdFieldValue(IFeatureClass* source,
                        std::int32_t field,
                        std::uint32_t id,
                        std::size_t target,
                        RVDirectionPointsFeatureBuffer& row)
{
    // An unknown class or field is not a failure: the target value is left as it was and the row
    // can still be written.
    if (source == nullptr || field < 0)
        return S_OK;
    std::int32_t value = 0;
    const HRESULT hr = ReadIdFieldValue(source, id, field, &value);
    if (FAILED(hr))
        return hr;
    row.SetInteger(target, value);
    return S_OK;
}

// The stop fields of an item at a stop (an arrival at stop index + 1, a departure at stop index).
HRESULT SetStopFields(const DirectionStopSources& sources,
                      const CPathI& path,
                      CDirItemI& item,
                      std::uint32_t kind,
                      RVDirectionPointsFeatureBuffer& row)
{
    std::uint32_t s = 0;
    item.GetStopIndex(s);
    // With stop index 0, a departure reads stop 0 and an arrival stop 1.
    if (kind == kRouteItemArrival)
        ++s;
    CMyUnkPtr<CDirStopsCollI> stops;
    CMyUnkPtr<CDirStopI> stop;
    if (!path.GetStops(stops) || !stops || !stops->GetItem(s, stop) || !stop)
        return S_OK;
    const std::uint32_t id = stop->GetObjectId();
    row.SetInteger(P::kStopID, static_cast<std::int32_t>(id));
    // The stop's name goes in first; a street-name text of the maneuver, set later by
    // SetDirectionPointTexts, takes its place.
    const char16_t* name = stop->GetName();
    if (name != nullptr && name[0] != u'\0')
        row.SetText(P::kName, name);
    const std::uint32_t c = stop->GetInputClassId();
    const DirectionLookupEntry& lookup = sources.lookup;
    // A class id equal to both roles singles out neither, so the stop is handled as a plain one,
    // with its id field read from the stops class. This test has to come before the two single
    // ones, which would otherwise take the stop for an incident.
    if (c == sources.facilitiesClassId && c == sources.incidentsClassId)
        return SetIdFieldValue(sources.stops.Get(), sources.stopsIdField, id, P::kStopOID, row);
    if (c == sources.incidentsClassId)
    {
        // With a lookup entry, its second number replaces the object id already put into StopID;
        // otherwise the object id goes to IncidentID as well. A closest-facility schema has StopID
        // when the lookup is used and IncidentID when it is not, and a value without a field is
        // not written.
        if (lookup.used && lookup.hasSecond)
            row.SetInteger(P::kStopID, static_cast<std::int32_t>(lookup.second));
        else
            row.SetInteger(P::kIncidentID, static_cast<std::int32_t>(id));
        return SetIdFieldValue(sources.incidents.Get(), sources.incidentsIdField, id,
                               P::kIncidentOID, row);
    }
    if (c == sources.facilitiesClassId)
    {
        if (lookup.used && lookup.hasFirst)
            row.SetInteger(P::kStopID, static_cast<std::int32_t>(lookup.first));
        else
            row.SetInteger(P::kFacilityID, static_cast<std::int32_t>(id));
        return SetIdFieldValue(sources.facilities.Get(), sources.facilitiesIdField, id,
                               P::kFacilityOID, row);
    }
    return S_OK;
}

// Gives a new geometry the output's spatial reference; E_OUTOFMEMORY when it could not be made.
HRESULT PrepareGeometry(IGeometry* geometry, rovadel::host::ISpatialReference* reference)
{
    if (geometry == nullptr)
        return E_OUTOFMEMORY;
    return geometry->putref_SpatialReference(reference);
}

// A new polyline as a geometry; null on failure.
ComPtr<IGeometry> PolylineGeometry()
{
    const ComPtr<IGeometryCollection> polyline = CreatePolylineObject();
    ComPtr<IGeometry> geometry;
    if (!polyline || FAILED(polyline.As(geometry)))
        geometry.Reset();
    return geometry;
}

// What one path writes with: the buffers and inserters of both classes and the geometries that
// every item and event reuses.
struct RouteWriter
{
    // The row buffers refer to the two schemas, which therefore have to outlive the writer. The
    // geometries stay null until WriteRouteDirectionFeatures makes them.
    RouteWriter(const RVDirectionPointsClass& pointsSchema,
                const RVDirectionLinesClass& linesSchema)
        : pointRow(pointsSchema), lineRow(linesSchema)
    {
    }

    RVDirectionPointsFeatureBuffer pointRow;
    RVDirectionLineFeatureBuffer lineRow;
    FeatureInserter points;
    FeatureInserter lines;
    ComPtr<IGeometry> segment;
    ComPtr<IGeometry> maneuverSegment;
    ComPtr<IPoint> point;
};

// Writes the point rows of an item's events. They take the sequence numbers after the item's own,
// and sequence returns holding the last number used, so the caller adds one for the next item.
HRESULT WriteEventRows(DirectionFeaturesOutput& output,
                       const CPathI& path,
                       CDirectionsI& directions,
                       CDirItemI& item,
                       CDirNetworkInfoI* networkInfo,
                       std::int32_t& sequence,
                       RouteWriter& writer)
{
    std::uint32_t count = 0;
    item.GetSubItemCount(count);
    // An event takes the start level of its item's network information. Unlike the item's own row,
    // this also requires that the directions have levels.
    const bool levels =
        directions.HasLevels() != 0 && networkInfo != nullptr && networkInfo->HasStartLevel() != 0;
    HRESULT hr = S_OK;
    for (std::uint32_t j = 0; j < count; ++j)
    {
        CMyUnkPtr<CDirSubItemI> event;
        item.GetSubItem(static_cast<std::int32_t>(j), event);
        // Counted before the null check, so a missing event leaves a gap and the later ones keep
        // their numbers.
        ++sequence;
        if (!event)
            continue;
        P& row = writer.pointRow;
        row.SetInteger(P::kRouteID, static_cast<std::int32_t>(path.GetID()));
        row.SetInteger(P::kDirectionPointType, tovuDPTGeneralEvent);
        row.SetInteger(P::kSequence, sequence);
        // The row drops its shape when written, so the point is handed over again for each event.
        // Placing it afterwards still reaches the row, which holds the same object by reference.
        row.SetShape(writer.point.Get());
        CMyUnkPtr<CLngTextI> texts;
        event->GetTexts(texts);
        SetDirectionPointTexts(texts.Get(), row);
        // This point object served the row before, so its old content is removed first.
        // KeepItemGeometry takes a copy, which later reuse of the point does not change.
        if (FAILED(hr = writer.point->SetEmpty()) ||
            FAILED(hr = PlaceEventPoint(*output.geometry, path, networkInfo, *event,
                                        writer.point.Get())) ||
            FAILED(hr = KeepItemGeometry(*output.geometry, event.Get(), ItemPart::Point,
                                         writer.point.Get())))
            return hr;
        CMyDateTime time;
        CMyDateTime offset;
        const bool timed = event->GetArrivalTime(time);
        const bool hasOffset = event->GetArrivalUTCOffset(offset);
        SetArrival(timed, time, hasOffset, offset, row);
        // Only a known level: the generator leaves it unset where the network has none.
        if (levels)
            row.SetInteger(P::kLevel, networkInfo->GetStartLevel());
        if (FAILED(hr = InsertFeatureRow(row, writer.points)))
            return hr;
    }
    return S_OK;
}

// Writes what one item yields: its point row, its line rows and the rows of its events. On entry
// sequence is the item's own number, on return the last number used.
HRESULT WriteItemRows(DirectionFeaturesOutput& output,
                      const DirectionStopSources& sources,
                      const CPathI& path,
                      CDirectionsI& directions,
                      CDirItemI& item,
                      std::int32_t& sequence,
                      RouteWriter& writer)
{
    // An item without maneuver information is skipped together with its events. The return comes
    // before any value is set, since a value set but not written would stay in the shared row and
    // turn up in the next item's.
    CMyUnkPtr<CDirManeuverInfoI> maneuver;
    if (!item.GetManeuverInfo(maneuver) || !maneuver)
        return S_OK;
    P& row = writer.pointRow;
    CMyDateTime time;
    CMyDateTime offset;
    const bool timed = item.GetStartTime(time);
    const bool hasOffset = item.GetStartUTCOffset(offset);
    SetArrival(timed, time, hasOffset, offset, row);
    CMyUnkPtr<CDirNetworkInfoI> networkInfo;
    // Without network information the item still gets a point, placed from the element the path
    // cache keeps under the route id, but no line rows and no level.
    if (!item.GetNetworkInfo(networkInfo))
        networkInfo = nullptr;
    HRESULT hr = S_OK;
    // The path's items share both polylines; without this, pieces of the previous item could stay
    // in this one's lines.
    if (FAILED(hr = writer.segment->SetEmpty()) || FAILED(hr = writer.maneuverSegment->SetEmpty()))
        return hr;
    if (networkInfo &&
        (FAILED(hr = BuildDirectionLineGeometry(*output.geometry, path, *networkInfo,
                                                writer.maneuverSegment.Get(),
                                                writer.segment.Get())) ||
         FAILED(hr = KeepItemGeometry(*output.geometry, &item, ItemPart::ManeuverSegment,
                                      writer.maneuverSegment.Get())) ||
         FAILED(hr = KeepItemGeometry(*output.geometry, &item, ItemPart::Segment,
                                      writer.segment.Get()))))
        return hr;
    if (FAILED(hr = writer.point->SetEmpty()) ||
        FAILED(hr =
                   PlaceItemPoint(*output.geometry, path, networkInfo.Get(), writer.point.Get())) ||
        FAILED(hr = KeepItemGeometry(*output.geometry, &item, ItemPart::Point, writer.point.Get())))
        return hr;
    row.SetShape(writer.point.Get());
    row.SetInteger(P::kSequence, sequence);
    const auto routeId = static_cast<std::int32_t>(path.GetID());
    row.SetInteger(P::kRouteID, routeId);
    std::uint32_t kind = 0;
    item.GetType(kind);
    if ((kind == kRouteItemArrival || kind == kRouteItemDeparture) &&
        FAILED(hr = SetStopFields(sources, path, item, kind, row)))
        return hr;
    SetDirectionPointType(*maneuver, row);
    double azimuth = 0.0;
    maneuver->GetAzimuth(azimuth);
    row.SetDouble(P::kAzimuth, azimuth);
    CMyUnkPtr<CLngTextI> texts;
    maneuver->GetTexts(texts);
    SetDirectionPointTexts(texts.Get(), row);
    if (networkInfo && networkInfo->HasStartLevel() != 0)
        row.SetInteger(P::kLevel, networkInfo->GetStartLevel());
    if (FAILED(hr = InsertFeatureRow(row, writer.points)))
        return hr;
    // The line rows name this item's point row through writer.points.objectId. They must be
    // written before the events, whose inserts go through the same inserter and replace that id.
    if (networkInfo &&
        FAILED(hr = WriteDirectionLineRows(*networkInfo, path.GetID(), writer.points.objectId,
                                           writer.maneuverSegment.Get(), writer.segment.Get(),
                                           writer.lineRow, writer.lines)))
        return hr;
    return WriteEventRows(output, path, directions, item, networkInfo.Get(), sequence, writer);
}
} // namespace

// VariantClear needs an initialised VARIANT, and both OpenFeatureInserter and the destructor call
// it on the id.
FeatureInserter::FeatureInserter() { VariantInit(&objectId); }

FeatureInserter::~FeatureInserter() { VariantClear(&objectId); }

// The schema must already be bound to a class. What the inserter held is dropped first, so after a
// failure it is empty and InsertFeatureRow refuses it instead of writing to the earlier class.
HRESULT OpenFeatureInserter(const RVDirectionClass& schema, FeatureInserter& inserter)
{
    VariantClear(&inserter.objectId);
    inserter.cursor.Reset();
    inserter.buffer.Reset();
    IFeatureClass* target = schema.BoundClass();
    if (target == nullptr)
        return E_UNEXPECTED;
    ComPtr<rovadel::host::IFeatureCursor> cursor;
    ComPtr<rovadel::host::IFeatureBuffer> buffer;
    HRESULT hr = target->Insert(VARIANT_FALSE, cursor.Put());
    if (FAILED(hr) || FAILED(hr = target->CreateFeatureBuffer(buffer.Put())))
        return hr;
    if (!cursor || !buffer)
        return E_UNEXPECTED;
    inserter.cursor = cursor;
    inserter.buffer = buffer;
    return S_OK;
}

HRESULT InsertFeatureRow(RVDirectionFeatureBuffer& row, FeatureInserter& inserter)
{
    if (!inserter.cursor || !inserter.buffer)
        return E_UNEXPECTED;
    HRESULT hr = row.Write(inserter.buffer.Get());
    if (FAILED(hr))
        return hr;
    // The insert stores a new id in this VARIANT, so whatever the old one owns is freed first.
    // When Write fails, the previous id remains.
    VariantClear(&inserter.objectId);
    return inserter.cursor->InsertFeature(inserter.buffer.Get(), &inserter.objectId);
}

ComPtr<IGeometryCollection> CreatePolylineObject()
{
    ComPtr<IGeometryCollection> polyline;
    if (FAILED(rovadel::com::CreateRunningObject(ids::CLSID_Polyline, polyline)))
        polyline.Reset();
    return polyline;
}

// Codes count from 1 and the table from 0: code 1 reads slot 0 and code 32 slot 31, while 0 and 33
// give tovuDPTUnknown. Testing for 1 first keeps code - 1 from wrapping round to a huge index.
std::int32_t DirectionPointTypeOfManeuver(std::uint32_t code) noexcept
{
    return code >= 1 && code <= kPointTypeOfManeuver.size() ? kPointTypeOfManeuver[code - 1]
                                                            : tovuDPTUnknown;
}

std::int32_t DirectionPointTextValue(std::uint32_t tag) noexcept
{
    return tag < kTextFieldOfTag.size() ? kTextFieldOfTag[tag].value : -1;
}

// Reads the same table entry as DirectionPointTextValue, so the name belongs to that value's
// number; it is null where the other answers -1.
const char16_t* DirectionPointTextField(std::uint32_t tag) noexcept
{
    return tag < kTextFieldOfTag.size() ? kTextFieldOfTag[tag].name : nullptr;
}

HRESULT SetDirectionPointType(CDirManeuverInfoI& maneuver, RVDirectionPointsFeatureBuffer& row)
{
    std::uint32_t code = 1;
    maneuver.GetManeuverType(code);
    row.SetInteger(P::kDirectionPointType, DirectionPointTypeOfManeuver(code));
    return S_OK;
}

HRESULT SetDirectionPointTexts(CLngTextI* texts, RVDirectionPointsFeatureBuffer& row)
{
    if (texts == nullptr)
        return S_OK;
    const std::uint32_t count = texts->GetCount();
    for (std::uint32_t k = 0; k < count; ++k)
    {
        std::uint32_t tag = 0;
        CMyUnkPtr<CLngStringI> string;
        if (!texts->GetTag(k, tag) || !texts->GetString(k, string) || !string)
            continue;
        const std::int32_t value = DirectionPointTextValue(tag);
        // Tags without a value give -1, which cast to std::size_t would be an index far outside
        // the row.
        if (value >= 0)
            row.SetText(static_cast<std::size_t>(value), string->GetText());
    }
    return S_OK;
}

// Both schemas must be bound and output.geometry set beforehand. The first failure ends the path
// and is answered; rows inserted before it are not taken back here.
HRESULT WriteRouteDirectionFeatures(DirectionFeaturesOutput& output,
                                    const DirectionStopSources& sources,
                                    const CPathI& path,
                                    const RVDirectionPointsClass& pointsSchema,
                                    const RVDirectionLinesClass& linesSchema)
{
    if (output.geometry == nullptr)
        return E_UNEXPECTED;
    const CMyUnkPtr<CDirectionsI>* held = path.GetDirections();
    if (held == nullptr || !*held)
        return S_OK;
    CDirectionsI& directions = **held;
    std::uint32_t count = 0;
    directions.GetItemCount(count);
    RouteWriter writer(pointsSchema, linesSchema);
    HRESULT hr = OpenFeatureInserter(pointsSchema, writer.points);
    if (FAILED(hr) || FAILED(hr = OpenFeatureInserter(linesSchema, writer.lines)))
        return hr;
    writer.segment = PolylineGeometry();
    writer.maneuverSegment = PolylineGeometry();
    writer.point = CreatePointObject(&hr);
    rovadel::host::ISpatialReference* reference = output.spatialReference.Get();
    if (FAILED(hr = PrepareGeometry(writer.segment.Get(), reference)) ||
        FAILED(hr = PrepareGeometry(writer.maneuverSegment.Get(), reference)) ||
        FAILED(hr = PrepareGeometry(writer.point.Get(), reference)))
        return hr;
    // Items and events share one numbering. If the first item has two events, its rows are 1, 2
    // and 3, and the second item is 4.
    std::int32_t sequence = 1;
    for (std::uint32_t i = 0; i < count; ++i)
    {
        CMyUnkPtr<CDirItemI> item;
        directions.GetItem(static_cast<std::int32_t>(i), item);
        if (item &&
            FAILED(hr = WriteItemRows(output, sources, path, directions, *item, sequence, writer)))
            return hr;
        // Also runs for a missing item or one without maneuver information, so its number is used
        // up without a row.
        ++sequence;
    }
    return S_OK;
}
