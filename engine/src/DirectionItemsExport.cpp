// The direction items of one route as the JSON objects of its "Directions" blob: one per
// "Direction Points" row in "Sequence" order, with the stop it names and the lines that belong to
// it.

#include "ExportValues.h"
#include "engine/DirectionsExport.h"
#include "host/geodatabase/GeoPackage.h"
#include "host/geometry/Point.h"
#include "network/WhereClause.h"

#include <algorithm>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

using namespace rovadel::host;
using rovadel::com::BstrOwner;
using rovadel::engine::detail::FieldIndexOf;
using rovadel::engine::detail::PrefixedName;
using rovadel::engine::detail::ReadDate;
using rovadel::engine::detail::ReadDouble;
using rovadel::engine::detail::ReadInteger;
using rovadel::engine::detail::ReadText;

namespace
{
// The first type of the events (points below it are items and become the parents).
constexpr std::int32_t kFirstEventType = 1000;

// A query filter of the where clause and postfix clause (none when null).
HRESULT MakeFilter(const CMyString& where, const char16_t* postfix, ComPtr<IQueryFilter>& filter)
{
    // A filter is complete only on success; after a failed put the caller may hold a filter
    // without its clauses, so it must check the result before searching.
    HRESULT hr = CreateQueryFilter(filter.Put());
    if (FAILED(hr))
        return hr;
    if (FAILED(hr = filter->put_WhereClause(BstrOwner(where.GetText()))))
        return hr;
    if (postfix != nullptr)
        hr = filter->put_PostfixClause(BstrOwner(postfix));
    return hr;
}

// The members of one item, written into the route's writer.
class ItemMembers
{
  public:
    // The writer is borrowed without a reference of its own, so it must outlive this object;
    // WriteDirectionItems keeps it in a ComPtr declared earlier.
    explicit ItemMembers(IJSONWriter2* writer) noexcept : m_writer(writer) {}

    HRESULT Integer(const char16_t* name, std::int32_t value)
    {
        return m_writer->WriteInteger(BstrOwner(name), value);
    }
    HRESULT Double(const char16_t* name, double value)
    {
        return m_writer->WriteDouble(BstrOwner(name), value);
    }
    HRESULT Date(const char16_t* name, DATE value)
    {
        return m_writer->WriteDate(BstrOwner(name), value, 0);
    }
    HRESULT Text(const char16_t* name, BSTR value)
    {
        // A null text becomes an empty string, so the member is present in the item even when the
        // row has no value.
        if (value != nullptr)
            return m_writer->WriteString(BstrOwner(name), value);
        return m_writer->WriteString(BstrOwner(name), BstrOwner(u""));
    }

  private:
    IJSONWriter2* m_writer;
};

// A stop class with the fields an item reads.
struct StopSource
{
    // Null when the settings have no such class; WriteDirectionItems checks this before it fetches
    // a row.
    IFeatureClass* features = nullptr;
    StopFields fields{};
};

// The stop members of the chosen stop row, and the metres of its length value into meters.
HRESULT WriteStopMembers(const ExportSettings& settings,
                         const StopFields& fields,
                         IRowBuffer* stop,
                         IRowBuffer* point,
                         std::int32_t arrivalOffsetField,
                         ItemMembers& members,
                         double& meters)
{
    // Pairs each time field of the stop with its JSON member, so that all three go through the
    // same read, skip and convert steps. Another time value needs only a new row here and an index
    // in StopFields.
    static constexpr struct
    {
        StopFieldNumber field;
        const char16_t* member;
    } kTimes[] = {
        {kStopService, u"ServiceMinutes"},
        {kStopWait, u"WaitMinutes"},
        {kStopViolation, u"ViolationMinutes"},
    };
    HRESULT hr = S_OK;
    for (const auto& time : kTimes)
    {
        std::optional<double> value;
        if (FAILED(hr = ReadDouble(stop, fields[time.field], value)))
            return hr;
        // A null or zero time is left out of the item altogether, so a reader of the JSON must
        // take a missing member as no time.
        if (!value || *value == 0.0)
            continue;
        double minutes = *value;
        if (!ConvertTimeToMinutes(settings.timeUnits, *value, &minutes))
            return E_UNEXPECTED;
        if (FAILED(hr = members.Double(time.member, minutes)))
            return hr;
    }

    std::optional<DATE> start;
    std::optional<DATE> end;
    if (FAILED(hr = ReadDate(stop, fields[kStopTimeWindowStart], start)) ||
        FAILED(hr = ReadDate(stop, fields[kStopTimeWindowEnd], end)))
        return hr;
    // The window is written only as a pair: if either end is null or zero, both members are left
    // out.
    if (start && end && *start != 0.0 && *end != 0.0)
    {
        // A DATE counts days and the offset is in minutes, hence the division by 1440. With an
        // offset of -480, a window starting at 08:00 local time has 480/1440 of a day added and is
        // written as 16:00. Without an offset the values go out unshifted.
        if (!settings.utcTimeWindows)
        {
            // Local windows are made UTC by the point's offset from UTC.
            std::optional<double> offset;
            if (FAILED(hr = ReadDouble(point, arrivalOffsetField, offset)))
                return hr;
            if (offset)
            {
                *start -= *offset / 1440.0;
                *end -= *offset / 1440.0;
            }
        }
        if (FAILED(hr = members.Date(u"TimeWindowStart", *start)) ||
            FAILED(hr = members.Date(u"TimeWindowEnd", *end)))
            return hr;
    }

    std::optional<double> length;
    if (FAILED(hr = ReadDouble(stop, fields[kStopLength], length)))
        return hr;
    // With no length value, meters keeps what the caller put there, which is 0.
    if (length)
    {
        // A result of 0 or less (S_FALSE) still counts.
        if (FAILED(hr = ConvertLengthToMeters(settings.lengthUnits, *length, &meters)))
            return hr;
    }
    return S_OK;
}

// The route's points in "Sequence" order, each row an object of its own.
HRESULT
ReadRoutePoints(const ExportSettings& settings,
                std::int32_t routeId,
                std::vector<ComPtr<IFeature>>& points)
{
    ComPtr<IQueryFilter> filter;
    ComPtr<IFeatureCursor> cursor;
    // The order clause matters beyond appearance: item IDs, parents and the check for a repeated
    // stop all depend on the order of this list.
    HRESULT hr = MakeFilter(MakeEqualsClause(u"RouteID", routeId), u"ORDER BY Sequence", filter);
    // The rows are kept in points after the cursor has moved on, so the search passes
    // VARIANT_FALSE to get a separate object for each row.
    if (FAILED(hr) ||
        FAILED(hr = settings.points->Search(filter.Get(), VARIANT_FALSE, cursor.Put())))
        return hr;
    for (;;)
    {
        ComPtr<IFeature> point;
        if (FAILED(hr = cursor->NextFeature(point.Put())))
            return hr;
        // The end of the rows is a success code, so it has to be tested apart from FAILED; a null
        // row ends the loop in the same way.
        if (hr == S_FALSE || !point)
            return S_OK;
        points.push_back(std::move(point));
    }
}

// The metres and minutes of one point's lines, or the first failure reading them (a point's
// lines are summed in the order the class keeps them).
struct LineTotals
{
    double meters = 0.0;
    double minutes = 0.0;
    // Kept with the point instead of being returned at once, so that it is raised only when
    // WriteDirectionItems reaches that point.
    HRESULT failure = S_OK;
};

// The lines of the points, keyed by their "DirectionPointID": read by a search of many points at a
// time rather than one per point.
HRESULT ReadLineTotals(const ExportSettings& settings,
                       const std::vector<ComPtr<IFeature>>& points,
                       std::unordered_map<std::int32_t, LineTotals>& totals)
{
    // Bounds the length of the id list in one where clause. For 1300 points there are three
    // searches, of 512, 512 and 276 ids.
    constexpr std::size_t kPointsPerSearch = 512;
    IFeatureClass* lines = settings.lines.Get();
    const std::int32_t pointIdField = FieldIndexOf(lines, u"DirectionPointID");
    const std::int32_t metersField = FieldIndexOf(lines, u"Meters");
    const std::int32_t minutesField = FieldIndexOf(lines, u"Minutes");
    std::vector<std::uint32_t> ids;
    ids.reserve(points.size());
    HRESULT hr = S_OK;
    for (const ComPtr<IFeature>& point : points)
    {
        std::int32_t id = 0;
        if (FAILED(hr = point->get_OID(&id)))
            return hr;
        // Only positive ids go into the list, which also makes the cast to unsigned lossless.
        if (id > 0)
            ids.push_back(static_cast<std::uint32_t>(id));
    }
    // With no ids the loop does not run and totals stays empty, so no search is made with an empty
    // list.
    for (std::size_t at = 0; at < ids.size(); at += kPointsPerSearch)
    {
        const auto count = static_cast<std::uint32_t>(std::min(kPointsPerSearch, ids.size() - at));
        CMyString where;
        MakeIdListClause(u"DirectionPointID", ids.data() + at, count, where);
        ComPtr<IQueryFilter> filter;
        ComPtr<IFeatureCursor> cursor;
        // Each line is used up within its own turn of the loop below, so this search can pass
        // VARIANT_TRUE where ReadRoutePoints, which keeps its rows, cannot.
        if (FAILED(hr = MakeFilter(where, nullptr, filter)) ||
            FAILED(hr = lines->Search(filter.Get(), VARIANT_TRUE, cursor.Put())))
            return hr;
        for (;;)
        {
            ComPtr<IFeature> line;
            if (FAILED(hr = cursor->NextFeature(line.Put())))
                return hr;
            if (hr == S_FALSE || !line)
                break;
            std::optional<std::int32_t> pointId;
            if (FAILED(hr = ReadInteger(line.Get(), pointIdField, pointId)))
                return hr;
            // A line without a point id belongs to no item and is left out of the sums.
            if (!pointId)
                continue;
            // The first line of a point creates its entry with zero sums and S_OK. A point without
            // lines gets no entry, which the caller has to allow for.
            LineTotals& sum = totals[*pointId];
            // Once a point has failed, its later lines are ignored, so the first failure is the
            // one that is kept.
            if (FAILED(sum.failure))
                continue;
            std::optional<double> lineLength;
            std::optional<double> lineTime;
            if (FAILED(hr = ReadDouble(line.Get(), metersField, lineLength)) ||
                FAILED(hr = ReadDouble(line.Get(), minutesField, lineTime)))
            {
                // A value that cannot be read spoils only this point; the walk goes on so that the
                // other points still get their totals. Failures of the search, the cursor or the
                // point id end the whole read instead.
                sum.failure = hr;
                continue;
            }
            // A null length or time counts as 0, so a line with only one of the two still adds
            // that one.
            sum.meters += lineLength.value_or(0.0);
            sum.minutes += lineTime.value_or(0.0);
        }
    }
    return S_OK;
}
} // namespace

PointFields FindPointFields(IFeatureClass* points)
{
    // The loop index serves both arrays, so these names must stand in the order of the
    // PointFieldNumber values. A name moved here without its enumerator would make the reads take
    // the wrong column without any error.
    static constexpr const char16_t* kNames[kPointFieldCount] = {
        u"StopID",      u"IncidentID",       u"FacilityID", u"DisplayText", u"DirectionPointType",
        u"ArrivalTime", u"ArrivalUTCOffset",
    };
    PointFields fields{};
    for (std::size_t i = 0; i < kPointFieldCount; ++i)
        fields[i] = FieldIndexOf(points, kNames[i]);
    return fields;
}

StopFields
FindStopFields(IFeatureClass* stops, const char16_t* timeAttribute, const char16_t* lengthAttribute)
{
    // Service, violation and wait are looked up from the one time attribute under different
    // prefixes, while the length shares the "Attr_" prefix but comes from the length attribute.
    // The fields are found per class because the same name can have another index in each.
    StopFields fields{};
    fields[kStopLength] = FieldIndexOf(stops, PrefixedName(u"Attr_", lengthAttribute));
    fields[kStopService] = FieldIndexOf(stops, PrefixedName(u"Attr_", timeAttribute));
    fields[kStopViolation] = FieldIndexOf(stops, PrefixedName(u"Violation_", timeAttribute));
    fields[kStopWait] = FieldIndexOf(stops, PrefixedName(u"Wait_", timeAttribute));
    fields[kStopTimeWindowStart] = FieldIndexOf(stops, u"TimeWindowStart");
    fields[kStopTimeWindowEnd] = FieldIndexOf(stops, u"TimeWindowEnd");
    return fields;
}

// Reads all points and line totals first and then writes one JSON object per point, adding the
// point's location to multipoint on the way. Stop rows are fetched one by one as they are named.
// The caller must have the writer at a place where unnamed objects may follow, since only the
// objects are written and no array around them.
HRESULT WriteDirectionItems(const ExportSettings& settings,
                            std::int32_t routeId,
                            IJSONWriter* writer,
                            IPointCollection* multipoint)
{
    // The points and lines classes are required. The three stop classes are not checked here, as a
    // route need not refer to each of them.
    if (writer == nullptr || multipoint == nullptr || !settings.points || !settings.lines)
        return E_UNEXPECTED;
    ComPtr<IJSONWriter2> extended;
    HRESULT hr = writer->QueryInterface(IidOf<IJSONWriter2>(), extended.PutVoid());
    if (FAILED(hr))
        return hr;
    ItemMembers members(extended.Get());

    const PointFields pointFields = FindPointFields(settings.points.Get());
    const BSTR time = settings.timeAttributeName.Get();
    const BSTR length = settings.lengthAttributeName.Get();
    const StopSource sources[] = {
        {settings.stops.Get(), FindStopFields(settings.stops.Get(), time, length)},
        {settings.incidents.Get(), FindStopFields(settings.incidents.Get(), time, length)},
        {settings.facilities.Get(), FindStopFields(settings.facilities.Get(), time, length)},
    };
    // Runs parallel to sources: entry k is the point field that holds an id from class k, so both
    // lists must keep the same order.
    constexpr PointFieldNumber kStopIdFields[] = {kPointStopID, kPointIncidentID, kPointFacilityID};

    std::vector<ComPtr<IFeature>> points;
    if (FAILED(hr = ReadRoutePoints(settings, routeId, points)))
        return hr;
    std::unordered_map<std::int32_t, LineTotals> lineTotals;
    // Both reads finish before the first object is started, so a failure up to here leaves the
    // writer and multipoint untouched.
    if (FAILED(hr = ReadLineTotals(settings, points, lineTotals)))
        return hr;

    std::int32_t lastId = 0;
    std::int32_t parentId = 0;
    std::int32_t lastStopId = 0;
    for (const ComPtr<IFeature>& point : points)
    {
        if (FAILED(hr = extended->StartObject(nullptr)))
            return hr;

        std::optional<std::int32_t> typeValue;
        if (FAILED(hr = ReadInteger(point.Get(), pointFields[kPointDirectionPointType], typeValue)))
            return hr;
        // A missing type counts as 0 and so makes the row an item, not an event.
        const std::int32_t type = typeValue.value_or(0);
        // The parent is fixed at the first event after an item and holds until the next item.
        // Types 1, 1000, 1001, 2 get the IDs 1, 2, 3, 4: both events have ParentID 1, and the last
        // row resets it to 0. This must run before lastId is raised, or the first event would name
        // itself as its parent.
        if (type >= kFirstEventType && parentId == 0)
            parentId = lastId;
        else if (type < kFirstEventType)
            parentId = 0;
        // IDs number the rows from 1 within this call and are not the object ids of the rows.
        ++lastId;
        if (FAILED(hr = members.Integer(u"ID", lastId)) ||
            (type >= kFirstEventType && FAILED(hr = members.Integer(u"ParentID", parentId))) ||
            FAILED(hr = members.Integer(u"DirectionType", type)))
            return hr;

        BstrOwner text;
        if (FAILED(hr = ReadText(point.Get(), pointFields[kPointDisplayText], text)) ||
            FAILED(hr = members.Text(u"DisplayText", text.Get())))
            return hr;
        std::optional<DATE> arrival;
        std::optional<double> offset;
        // A missing arrival leaves out its member, and an offset that is missing or 0 is left out
        // too. The chain also fixes the order in which the members appear.
        if (FAILED(hr = ReadDate(point.Get(), pointFields[kPointArrivalTime], arrival)) ||
            FAILED(hr = ReadDouble(point.Get(), pointFields[kPointArrivalUTCOffset], offset)) ||
            (arrival && FAILED(hr = members.Date(u"ArrivalTime", *arrival))) ||
            (offset && *offset != 0.0 && FAILED(hr = members.Double(u"ArrivalUTCOffset", *offset))))
            return hr;

        ComPtr<IGeometry> shape;
        ComPtr<IPoint> location;
        if (FAILED(hr = point->get_Shape(shape.Put())))
            return hr;
        // When there is no shape, hr still holds a success code from get_Shape, so E_UNEXPECTED is
        // put in its place; otherwise the export would end early and look complete.
        if (!shape || FAILED(hr = shape.As(location)) || !location)
            return FAILED(hr) ? hr : E_UNEXPECTED;
        // One location is added per item and in the same order, so the points and the items can be
        // matched by position. Skipping a row without a shape would shift all that follow, which
        // is why that case fails.
        if (FAILED(hr = multipoint->AddPoint(location.Get())))
            return hr;
        std::int32_t pointId = 0;
        if (FAILED(hr = point->get_OID(&pointId)))
            return hr;

        // The stop the row names, unless the row before named it already.
        const StopSource* chosen = nullptr;
        std::int32_t chosenId = 0;
        // The loop does not stop at the first id it accepts, so a later class wins. If the last
        // stop was neither, a row with StopID 4 and FacilityID 9 ends with facility 9 chosen.
        for (std::size_t k = 0; k < std::size(sources); ++k)
        {
            std::optional<std::int32_t> stopId;
            if (FAILED(hr = ReadInteger(point.Get(), pointFields[kStopIdFields[k]], stopId)))
                return hr;
            if (!stopId || *stopId == 0 || *stopId == lastStopId)
                continue;
            // A row that names a stop of a class the settings do not have is an error and not an
            // item without stop members.
            if (sources[k].features == nullptr)
                return E_UNEXPECTED;
            chosen = &sources[k];
            chosenId = *stopId;
            lastStopId = *stopId;
        }
        if (chosen == nullptr)
            lastStopId = 0;

        // Both start at 0 for every item, since the stop and the lines may each have nothing to
        // add. Minutes come from the lines alone: the stop's service, wait and violation times are
        // written as members of their own.
        double meters = 0.0;
        double minutes = 0.0;
        if (chosen != nullptr)
        {
            ComPtr<IFeature> stop;
            if (FAILED(hr = chosen->features->GetFeature(chosenId, stop.Put())))
                return hr;
            // The stop's length is put into meters before the line totals are added. A stop of 200
            // metres with lines of 1500 metres gives an item of 1700.
            if (FAILED(hr = WriteStopMembers(settings, chosen->fields, stop.Get(), point.Get(),
                                             pointFields[kPointArrivalUTCOffset], members, meters)))
                return hr;
        }

        const auto lines = lineTotals.find(pointId);
        if (lines != lineTotals.end())
        {
            // The failure kept by ReadLineTotals surfaces here, after the items before this one
            // have been written.
            if (FAILED(lines->second.failure))
                return lines->second.failure;
            meters += lines->second.meters;
            minutes += lines->second.minutes;
        }
        // Totals of 0 or less are left out of the item. EndObject is last in the chain, so the
        // object is closed only when its members were written without a failure.
        if ((meters > 0.0 && FAILED(hr = members.Double(u"Meters", meters))) ||
            (minutes > 0.0 && FAILED(hr = members.Double(u"Minutes", minutes))) ||
            FAILED(hr = extended->EndObject()))
            return hr;
    }
    return S_OK;
}
