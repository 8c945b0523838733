/*
 * Keeps a route's clock while its path is built, and the attribute values per route in the path
 * cache. Times are dates counted in days, and the current moment is startUtc plus elapsed.
 * SetupRouteTimeData prepares the record from the solver settings and the route row,
 * ReadStopArriveTimes starts the clock at the first stop and adds each stay, and
 * AccumulateElementTime stamps an edge with the current time and then adds its duration. Stops and
 * edges must therefore come in travel order. StoreCumulativeValuesAtStop turns the result's
 * running totals into values per edge.
 */
#include "agents/RouteTiming.h"

#include "agents/RowValues.h"
#include "core/CMyDateTime.h"
#include "generator/CDirStopI.h"
#include "host/geodatabase/GeoPackage.h"
#include "host/geodatabase/Tables.h"
#include "host/network/NetworkDataset.h"
#include "host/network/NetworkQuery.h"
#include "host/solver/RouteSolver.h"
#include "host/solver/SolverContext.h"
#include "host/solver/TraversalResult.h"
#include "network/ReadIntegerFieldValue.h"
#include "platform/com/AutomationOwners.h"
#include "route/CPathElementIm.h"

#include <cmath>
#include <string>
#include <unicode/uchar.h>
#include <unicode/ustring.h>

using namespace rovadel::host;
using rovadel::com::BstrOwner;
using rovadel::com::VariantOwner;

namespace
{
// Dates count in days, so seconds are divided by this: 5400 seconds are 0.0625 day.
constexpr double kSecondsPerDay = 86400.0;

void SetArrival(CDirStopI& stop, double arrival)
{
    const CMyDateTime value(arrival);
    stop.SetArriveTime(&value);
}

void SetOffset(CDirStopI& stop, double offset)
{
    const CMyDateTime value(offset);
    stop.SetUTCOffset(&value);
}

// The stop's time-zone index, -1 when it has none.
std::int32_t StopZone(CDirStopI& stop)
{
    std::uint32_t zone = 0;
    return stop.GetTimeZoneIndex(zone) != 0 ? static_cast<std::int32_t>(zone) : -1;
}

// Both arrival fields of a stop row.
bool ReadArriveTimes(IRowBuffer* row, double* local, double* utc)
{
    // Both fields must be readable for the pair to count, because the difference between them
    // gives the UTC offset.
    return SUCCEEDED(ReadDateFieldValue(u"ArriveTime", row, local)) &&
           SUCCEEDED(ReadDateFieldValue(u"ArriveTimeUTC", row, utc));
}
} // namespace

// Takes floating-point noise out of an offset: 0.041667 day is 60.00048 minutes, which becomes 60
// and is returned as 60 / 1440. Halves go up, below zero too, so -1.5 minutes becomes -1.
double RoundToMinutes(double days) noexcept { return std::floor(days * 1440.0 + 0.5) / 1440.0; }

void InitRouteTimeData(SRouteTimeData& record) { record = SRouteTimeData(); }

// Returns each field to its starting value after letting go of the interfaces, so nothing of the
// previous route carries over.
void ResetRouteTimeData(SRouteTimeData& record)
{
    ReleaseRouteTimeData(record);
    record = SRouteTimeData();
}

// Only the references go; times and flags stay as they are. If such a record is still ready,
// AccumulateElementTime answers E_NOINTERFACE.
void ReleaseRouteTimeData(SRouteTimeData& record)
{
    record.queryElement.Reset();
    record.network.Reset();
    record.traversal.Release();
}

// Must run before the stops and edges of a route are read. A failure can leave the record partly
// filled and holding interfaces, so the caller has to release it then too, as BuildRoutePath does.
HRESULT SetupRouteTimeData(SRouteTimeData& record,
                           IRowBuffer* routeRow,
                           std::int32_t routeId,
                           ISolverContext* solverContext,
                           IUnknown* network,
                           const char16_t* timeAttributeName,
                           const CMyUnkPtr<CRVResultWrap>& wrap,
                           IUnknown* traversal)
{
    ResetRouteTimeData(record);
    if (network == nullptr)
        return E_POINTER;
    HRESULT hr = network->QueryInterface(IidOf<INetworkQuery2>(), record.network.PutVoid());
    if (FAILED(hr))
        return hr;
    ComPtr<INetworkElement> element;
    hr = record.network->CreateNetworkElement(kElementEdge, element.Put());
    if (FAILED(hr))
        return hr;
    // This one edge element is loaded again for each edge by AccumulateElementTime, which saves
    // creating one every time.
    if (element)
        element.As(record.queryElement);

    ComPtr<INetworkAttribute> attribute;
    // Having no time attribute is not an error. Setup ends here with S_OK, before the units, time
    // zones and start time are looked at and before ready is set.
    if (timeAttributeName == nullptr || timeAttributeName[0] == u'\0' ||
        record.network->get_AttributeByName(BstrOwner(timeAttributeName), attribute.Put()) != S_OK ||
        !attribute)
    {
        record.traversal = wrap;
        return S_OK;
    }
    std::int32_t units = 0;
    if (FAILED(hr = attribute->get_ID(&record.timeAttributeId)) ||
        FAILED(hr = attribute->get_Units(&units)))
        return hr;
    // dayFactor turns attribute values into days. If the units are minutes with a factor of 60, it
    // is 60 / 86400, and 30 minutes become 0.0208 day. Units without a factor are taken as
    // seconds.
    double factor = 0.0;
    record.dayFactor = GetUnitConversionFactor(units, &factor) ? factor / kSecondsPerDay
                                                                 : 1.0 / kSecondsPerDay;
    std::uint32_t column = 0;
    // When the result has this column, the clock follows its running totals instead of evaluating
    // the time attribute edge by edge.
    if (wrap && CRVResultWrap::FindAttributeColumn(wrap->GetColumns(ERVColumnSet::EdgeCumulative),
                                                   timeAttributeName, &column))
    {
        record.cumulativeSource = true;
        record.cumulativeColumn = static_cast<std::int32_t>(column);
    }

    // The solver context is needed only from here on, so a null one is an error only for a route
    // that has a time attribute.
    ComPtr<INetworkContext> context;
    if (solverContext == nullptr ||
        FAILED(hr = solverContext->QueryInterface(IidOf<INetworkContext>(), context.PutVoid())))
        return solverContext == nullptr ? E_POINTER : hr;
    ComPtr<INetworkDataset> dataset;
    if (FAILED(hr = context->get_NetworkDataset(dataset.Put())))
        return hr;
    if (!dataset)
        return E_NOINTERFACE;
    BstrOwner zoneName;
    if (FAILED(hr = dataset->get_TimeZoneAttributeName(zoneName.Put())))
        return hr;
    // A dataset that names no time-zone attribute runs on a single clock, without UTC offsets.
    record.timeZones = !zoneName.IsEmpty();

    // For an attribute named Minutes this gives Cumul_Minutes, the field read when the start is
    // worked back from an end time.
    const std::u16string cumulative = std::u16string(u"Cumul_") + timeAttributeName;
    if (FAILED(hr = ReadRouteStartTime(record, routeRow, routeId, solverContext,
                                       cumulative.c_str(), traversal)))
        return hr;
    // AccumulateElementTime does nothing while this is false. StartFirstStop decides it again at
    // the first stop.
    record.ready = true;
    record.traversal = wrap;
    return S_OK;
}

// Finds the start in local time and in UTC. The route row's own times come first; without them the
// solver's setting is used. If the solver uses no start time, the start fields stay untouched and
// the first stop's row has to supply the start. solverContext must not be null.
HRESULT ReadRouteStartTime(SRouteTimeData& record,
                           IRowBuffer* routeRow,
                           std::int32_t routeId,
                           ISolverContext* solverContext,
                           const char16_t* cumulativeName,
                           IUnknown* traversal)
{
    ComPtr<IUnknown> solver;
    HRESULT hr = solverContext->get_Solver(solver.Put());
    if (FAILED(hr))
        return hr;
    ComPtr<ISolverStartTime> settings;
    if (solver)
        solver.As(settings);
    VARIANT_BOOL use = VARIANT_FALSE;
    if (settings && FAILED(hr = settings->get_UseStartTime(&use)))
        return hr;
    if (settings && use == VARIANT_TRUE)
    {
        double utc = 0.0;
        double local = 0.0;
        // Both fields are needed, and they go into locals first, so that one readable field alone
        // does not change the record.
        if (SUCCEEDED(ReadDateFieldValue(u"StartTimeUTC", routeRow, &utc)) &&
            SUCCEEDED(ReadDateFieldValue(u"StartTime", routeRow, &local)))
        {
            record.startTimesRead = true;
            record.StartTimeUTC = utc;
            record.StartTime = local;
        }
        else
        {
            ComPtr<ITraversalResultQuery> query;
            if (traversal == nullptr ||
                FAILED(traversal->QueryInterface(IidOf<ITraversalResultQuery>(), query.PutVoid())))
                return E_NOINTERFACE;
            ComPtr<ITable> table;
            ComPtr<ICursor> cursor;
            // These junction rows are read only if the setting turns out to be an end time; the
            // cursor is opened before that is known.
            if (FAILED(hr = query->get_ElementTable(kTraversalJunctions, table.Put())) ||
                FAILED(hr = MakeRouteQueryFilter(routeId, table.Get(), cursor.Put())))
                return hr;
            bool isUtc = false;
            if (FAILED(hr = MoveWeekdayDateToCurrentWeek(record, settings.Get(), cursor.Get(),
                                                         cumulativeName, &record.StartTime,
                                                         &isUtc)))
                return hr;
            if (!record.timeZones || isUtc)
            {
                // One clock without time zones: the start is its own UTC start.
                record.StartTimeUTC = record.StartTime;
            }
            else
            {
                // The setting is a local time, so it needs a zone, which is taken from the route's
                // first edge.
                ComPtr<INetworkEdge> start;
                if (FAILED(hr = FindRouteStartElement(record, routeId, traversal, start)))
                    return hr;
                std::int32_t zone = -1;
                if (FAILED(hr = record.network->get_TimeZoneIndex(start.Get(), &zone)) ||
                    FAILED(hr = record.network->LocalToUtc(zone, record.StartTime,
                                                           &record.StartTimeUTC)))
                    return hr;
            }
            record.startTimesRead = true;
        }
    }
    record.startTimeZones = record.timeZones;
    ComPtr<ISolverTimeWindowsUtc> windows;
    // A solver without this interface, or a failed read, leaves solverFlag as it was and is not an
    // error.
    if (solver && SUCCEEDED(solver.As(windows)) && windows)
    {
        VARIANT_BOOL flag = VARIANT_FALSE;
        if (SUCCEEDED(windows->get_TimeWindowsInUTC(&flag)))
            record.solverFlag = flag == VARIANT_TRUE;
    }
    return S_OK;
}

// Values from 0 up to 8 are codes, not full dates: below 1 a time of day for today, from 1 on a
// weekday number plus a time. Others are returned unchanged. A weekday code gives the next such
// day, today included. If today's weekday is 3, then 5.5 gives today + 2.5, 2.25 gives today +
// 6.25, and 3.25 gives today + 0.25 even if that hour has gone by.
double MoveWeekdayDate(double t, double today, std::int32_t weekday) noexcept
{
    if (t >= 8.0 || t < 0.0)
        return t;
    if (t < 1.0)
        return today + t;
    const double r = std::floor(t);
    const double w = weekday;
    // A weekday numbered below today's has passed this week, so it moves on by seven days.
    if (r < w)
        return today + t + 7.0 - w;
    if (r > w)
        return today + t - w;
    return today + t - r;
}

// Works out the start date from the solver's setting, with *utc telling which clock it belongs to.
// A start time is used after the weekday shift, and an end time is also moved back by the route's
// accumulated time. With no setting, *start is 0; a kind not handled here leaves it as the caller
// had it.
HRESULT MoveWeekdayDateToCurrentWeek(SRouteTimeData& record,
                                     ISolverStartTime* settings,
                                     ICursor* routeCursor,
                                     const char16_t* cumulativeName,
                                     double* start,
                                     bool* utc)
{
    std::int32_t kind = 0;
    HRESULT hr = settings->get_StartTimeUsage(&kind);
    if (FAILED(hr))
        return hr;
    if (kind == kStartTimeNone)
    {
        *start = 0.0;
        *utc = false;
        return S_OK;
    }
    record.startTimesRead = true;
    double t = 0.0;
    VARIANT_BOOL isUtc = VARIANT_FALSE;
    if (FAILED(hr = settings->get_StartTime(&t)) || FAILED(hr = settings->get_StartTimeIsUTC(&isUtc)))
        return hr;
    *utc = isUtc == VARIANT_TRUE;
    // Only values below 8 can be weekday codes, so the system clock is not asked for full dates.
    if (t < 8.0)
    {
        const CMyDateTime now = CMyDateTime::GetCurrentTime();
        // Without a readable clock the week starts at the epoch.
        const double today = now.IsValid() ? std::trunc(now.date) : 0.0;
        SCalendarFields fields{};
        // An unknown weekday becomes -1, which is below each weekday number that a code can hold,
        // so MoveWeekdayDate then takes its branch for a later day.
        const std::int32_t weekday =
            now.IsValid() && CalendarFromDate(today, &fields)
                ? static_cast<std::int32_t>(fields.dayOfWeek)
                : -1;
        t = MoveWeekdayDate(t, today, weekday);
    }
    if (kind == kStartTimeStart)
    {
        *start = t;
        return S_OK;
    }
    if (kind != kStartTimeEnd)
        return S_OK;
    ComPtr<IRow> row;
    // Only the first row of the cursor is used, and reading it moves the cursor on.
    if (routeCursor == nullptr || routeCursor->NextRow(row.Put()) != S_OK || !row)
        return E_FAIL;
    std::int32_t index = -1;
    if (FAILED(routeCursor->FindField(BstrOwner(cumulativeName), &index)) || index < 0)
        return E_FAIL;
    VariantOwner value;
    VariantOwner number;
    // The field's type is not known here, so the value is converted to a double first. With an end
    // at 45000.5, 120 minutes and a dayFactor of 1 / 1440, the start is 45000.5 - 0.0833 =
    // 45000.4167.
    if (FAILED(hr = row->get_Value(index, value.Get())) ||
        FAILED(hr = VariantChangeType(number.Get(), value.Get(), 0, VT_R8)))
        return hr;
    *start = t - number->dblVal * record.dayFactor;
    return S_OK;
}

// Gives a network edge for the first edge row of the route, in the order in which the table
// returns its rows. The names of the id and position fields are asked of the query instead of
// being fixed here.
HRESULT FindRouteStartElement(SRouteTimeData& record,
                              std::int32_t routeId,
                              IUnknown* traversal,
                              ComPtr<INetworkEdge>& element)
{
    ComPtr<ITraversalResultQuery> query;
    if (traversal == nullptr ||
        FAILED(traversal->QueryInterface(IidOf<ITraversalResultQuery>(), query.PutVoid())))
        return E_NOINTERFACE;
    ComPtr<ITable> table;
    ComPtr<ICursor> cursor;
    HRESULT hr = query->get_ElementTable(kTraversalEdges, table.Put());
    if (FAILED(hr) || FAILED(hr = MakeRouteQueryFilter(routeId, table.Get(), cursor.Put())))
        return hr;
    ComPtr<IRow> row;
    // An empty result counts as an error, since there is then no edge to take a time zone from.
    if (cursor->NextRow(row.Put()) != S_OK || !row)
        return E_FAIL;
    BstrOwner names[3];
    if (FAILED(query->get_ElementIDFieldName(names[0].Put())) ||
        FAILED(query->get_FromPositionFieldName(names[1].Put())) ||
        FAILED(query->get_ToPositionFieldName(names[2].Put())))
        return E_FAIL;
    std::int32_t columns[3] = {-1, -1, -1};
    // A lookup can succeed and still give a negative index, so both are tested.
    for (int i = 0; i < 3; ++i)
        if (FAILED(table->FindField(names[i], &columns[i])) || columns[i] < 0)
            return E_FAIL;
    std::uint32_t eid = 0;
    if (FAILED(hr = ReadIntegerFieldValue(row.Get(), static_cast<std::uint32_t>(columns[0]), &eid)))
        return hr;
    // A row whose positions cannot be read as numbers is refused before an edge is made.
    for (int i = 1; i < 3; ++i)
    {
        double position = 0.0;
        if (FAILED(hr = ReadDoubleFieldValue(row.Get(), columns[i], &position)))
            return hr;
    }
    // A separate edge is made instead of loading record.queryElement, so the caller's edge stays
    // as it is when the clock moves on to other edges.
    ComPtr<INetworkElement> made;
    if (FAILED(record.network->CreateNetworkElement(kElementEdge, made.Put())) || !made ||
        FAILED(made.As(element)) || !element)
        return E_NOINTERFACE;
    return record.network->QueryEdge(static_cast<std::int32_t>(eid), kEdgeAlong, element.Get());
}

// For route 7 the clause is RouteID=7. The caller owns the cursor that comes back.
HRESULT MakeRouteQueryFilter(std::int32_t routeId, ITable* table, ICursor** cursor)
{
    if (table == nullptr)
        return E_POINTER;
    ComPtr<IQueryFilter> filter;
    if (FAILED(CreateQueryFilter(filter.Put())) || !filter)
        return E_FAIL;
    const std::string clause = "RouteID=" + std::to_string(routeId);
    // Copying char by char is enough, since the clause holds nothing but ASCII.
    const std::u16string wide(clause.begin(), clause.end());
    HRESULT hr = filter->put_WhereClause(BstrOwner(wide));
    if (FAILED(hr))
        return hr;
    return table->Search(filter.Get(), VARIANT_FALSE, cursor);
}

// Starts the clock from one of three sources: the start time as it stands when there are no time
// zones, the UTC start converted to the stop's zone when there are, or else the arrival in the
// stop's own row. It also decides through ready whether later stops and edges get times at all.
void StartFirstStop(SRouteTimeData& record, CDirStopI& stop, IRowBuffer* stopRow)
{
    if (record.startTimesRead && !record.timeZones)
    {
        SetArrival(stop, record.StartTime);
        record.startUtc = record.StartTimeUTC;
        record.ready = true;
        return;
    }
    if (record.startTimesRead)
    {
        // Cleared first, because without a zone index or a working conversion the stop has no
        // local time. Later stops and edges are then left without times.
        record.ready = false;
        const std::int32_t zone = StopZone(stop);
        if (zone >= 0)
        {
            record.startTimeZone = zone;
            double local = 0.0;
            record.ready = record.network &&
                           SUCCEEDED(record.network->UtcToLocal(zone, record.StartTimeUTC, &local));
            if (record.ready)
            {
                // With a UTC start of 45000.5 and a local time of 45000.25 the offset is -0.25
                // day, six hours behind UTC.
                SetOffset(stop, RoundToMinutes(local - record.StartTimeUTC));
                SetArrival(stop, local);
            }
        }
        record.startUtc = record.StartTimeUTC;
        return;
    }
    double local = 0.0;
    double utc = 0.0;
    // No start time was read for the route, so the stop's own arrival is the last source left. If
    // it cannot be read, the clock stays off for the whole route.
    if (!ReadArriveTimes(stopRow, &local, &utc))
    {
        record.ready = false;
        return;
    }
    record.ready = true;
    const std::int32_t zone = StopZone(stop);
    if (zone >= 0)
    {
        record.startTimeZone = zone;
        SetOffset(stop, RoundToMinutes(local - utc));
        record.startUtc = utc;
    }
    SetArrival(stop, local);
}

// Must be called once for each stop in travel order. An arrival in the stop's row is preferred
// over the one computed from the clock. The stay is added after the arrival is set, so it delays
// only what follows.
void ReadStopArriveTimes(SRouteTimeData& record, CDirStopI& stop, IRowBuffer* stopRow)
{
    if (!record.firstStopDone)
    {
        StartFirstStop(record, stop, stopRow);
        // Set even if the clock could not be started, so a later stop is never mistaken for the
        // first.
        record.firstStopDone = true;
    }
    else if (record.ready)
    {
        double local = 0.0;
        double utc = 0.0;
        const double now = record.startUtc + record.elapsed;
        if (ReadArriveTimes(stopRow, &local, &utc))
        {
            SetOffset(stop, RoundToMinutes(local - utc));
            SetArrival(stop, local);
        }
        else if (!record.timeZones)
        {
            SetArrival(stop, now);
        }
        else
        {
            // The clock runs in UTC. A stop without a zone is given that time as it is and gets no
            // offset.
            double arrival = now;
            const std::int32_t zone = StopZone(stop);
            if (zone >= 0 && record.network &&
                SUCCEEDED(record.network->UtcToLocal(zone, now, &arrival)))
                SetOffset(stop, RoundToMinutes(arrival - now));
            SetArrival(stop, arrival);
        }
    }
    // The stay is in seconds: 300 add 0.00347 day.
    const double stay = stop.GetValue(kStopValueStay);
    if (stay != 0.0)
        record.elapsed += stay / kSecondsPerDay;
}

// Does nothing while the clock is off. Otherwise the element gets the time at which its edge
// begins, and elapsed moves on to the edge's end. The edge has to be loaded first, because both
// its time zone and its attribute value are read from the loaded element.
HRESULT
AccumulateElementTime(SRouteTimeData& record, CPathElementIm& element, const SRVEdgeRecord& edge)
{
    if (!record.ready)
        return S_OK;
    if (!record.network || !record.queryElement)
        return E_NOINTERFACE;
    std::uint32_t eid = 0;
    element.GetElementID(eid);
    HRESULT hr = record.network->QueryEdge(static_cast<std::int32_t>(eid),
                                           element.GetDirection() == 1 ? kEdgeAlong : kEdgeAgainst,
                                           record.queryElement.Get());
    if (FAILED(hr))
        return hr;
    double start = record.startUtc + record.elapsed;
    if (record.timeZones)
    {
        std::int32_t zone = -1;
        double local = 0.0;
        // If the edge has no zone or the conversion fails, the start time stays in UTC and no
        // shift is set.
        if (record.network->get_TimeZoneIndex(record.queryElement.Get(), &zone) == S_OK &&
            SUCCEEDED(record.network->UtcToLocal(zone, start, &local)))
        {
            const double offset = RoundToMinutes(local - start);
            element.SetUTCShift(offset);
            start += offset;
        }
    }
    element.SetStartTime(start);
    if (!record.cumulativeSource)
    {
        VariantOwner value;
        VariantOwner number;
        if (FAILED(hr = record.queryElement->get_AttributeValue(record.timeAttributeId,
                                                                value.Get())) ||
            FAILED(hr = VariantChangeType(number.Get(), value.Get(), 0, VT_R8)))
            return hr;
        // Positions are percentages, so their difference is the share of the edge that is
        // travelled. From 25 to 75 on an edge of 4 minutes adds 0.5 * 4 / 1440 = 0.00139 day.
        record.elapsed += (element.GetToPosition() / 100.0 - element.GetFromPosition() / 100.0) *
                          number->dblVal * record.dayFactor;
    }
    else
    {
        // The accumulated column holds the route's running time at the edge's end.
        if (!record.traversal || edge.cumulativeRow < 0)
            return E_FAIL;
        // Assigned, not added: 12 minutes in the column at this edge's end make elapsed 12 / 1440
        // = 0.00833 day, whatever it was before.
        record.elapsed = record.traversal->GetColumnValue(
                             ERVColumnSet::EdgeCumulative,
                             static_cast<std::uint32_t>(record.cumulativeColumn), edge.cumulativeRow) *
                         record.dayFactor;
    }
    return S_OK;
}

// Raises an attribute's running total, so that the next edge's difference leaves the amount out:
// with running at 10 and 5 added, an edge total of 18 gives 3 instead of 8. Names match ignoring
// case and the first match is taken. A zero value, a null name or an unknown name changes nothing.
void AddCumulativeAttributeValue(CRVPathCache& cache, const char16_t* name, double value)
{
    if (value == 0.0 || name == nullptr)
        return;
    CMyArray<SRVPathCacheAttribute>& attributes = cache.GetAttributes();
    for (std::int32_t i = 0; i < attributes.GetSize(); ++i)
    {
        if (u_strcasecmp(attributes[i].name.GetText(), name, U_FOLD_CASE_DEFAULT) == 0)
        {
            attributes[i].running += value;
            return;
        }
    }
}

// Stores the values of one edge at position n of the route's item in each attribute. Totals become
// differences: 2, 5 and 9 give 2, 3 and 4. For each route n must start at 0, and StartRoutePath
// must have set the running totals to 0 before.
void StoreCumulativeValuesAtStop(CRVPathCache& cache,
                                 const SRVEdgeRecord& edge,
                                 std::uint32_t routeId,
                                 std::int32_t n)
{
    const CMyUnkPtr<CRVResultWrap>& wrap = cache.GetResultWrap();
    CMyArray<SRVPathCacheAttribute>& attributes = cache.GetAttributes();
    for (std::int32_t a = 0; a < attributes.GetSize(); ++a)
    {
        SRVPathCacheAttribute& attribute = attributes[a];
        SRVPathRouteItem* item = nullptr;
        if (n == 0)
        {
            // Each call with n at 0 appends an item, so it has to happen once per route.
            item = &CRVPathCache::AppendRouteItem(attribute, routeId);
            attribute.lastPosition = -1;
        }
        else
        {
            item = CRVPathCache::FindRouteItem(attribute, routeId);
        }
        // An attribute without an item for this route is passed over; the others are still stored.
        if (item == nullptr || !wrap)
            continue;
        const auto column = static_cast<std::uint32_t>(attribute.columnIndex);
        double value = 0.0;
        if (attribute.accumulated != 0)
        {
            const double total =
                wrap->GetColumnValue(ERVColumnSet::EdgeCumulative, column, edge.cumulativeRow) *
                attribute.factor;
            // running is kept in converted units, so the factor is applied to the total before the
            // subtraction.
            value = total - attribute.running;
            attribute.running = total;
        }
        else
        {
            // A soft restriction value already belongs to this edge alone. It is stored without a
            // factor, and its total stays 0.
            value = wrap->GetColumnValue(ERVColumnSet::EdgeSoftRestriction, column,
                                         edge.softRestrictionRow);
        }
        // The arrays are extended to n + 1 entries only when they are too short, so writing a
        // position again does not cut off later ones.
        if (item->values.GetSize() <= n)
            item->values.SetSize(n + 1);
        if (item->totals.GetSize() <= n)
            item->totals.SetSize(n + 1);
        item->values[n] = value;
        item->totals[n] = attribute.accumulated != 0 ? attribute.running : 0.0;
        attribute.lastPosition = n;
    }
}

// The match is exact, unlike in AddCumulativeAttributeValue, so "minutes" does not find "Minutes".
// *index is left alone when nothing matches or name is null.
bool FindCumulativeAttributeByName(const CRVPathCache& cache, const char16_t* name, std::int32_t* index)
{
    const CMyArray<SRVPathCacheAttribute>& attributes = cache.GetAttributes();
    for (std::int32_t i = 0; i < attributes.GetSize(); ++i)
    {
        if (name != nullptr && std::u16string_view(attributes[i].name.GetText()) == name)
        {
            *index = i;
            return true;
        }
    }
    return false;
}

// The first object stored for an id is kept and later ones are ignored, so callers may offer one
// repeatedly without checking. AddPathElements and BuildRoutePath both rely on this while a path
// is still empty.
void StoreObjectForId(CRVPathCache& cache, std::uint32_t id, const CMyUnkPtr<CPathElementI>& object)
{
    CMyArray<SRVPathObject>& objects = cache.GetObjects();
    for (std::int32_t i = 0; i < objects.GetSize(); ++i)
        if (objects[i].id == id)
            return;
    SRVPathObject entry;
    entry.id = id;
    entry.object = object;
    objects.Add(std::move(entry));
}
