// Filling the directions of one route: the direction items with their events, their times
// from the trip plan, and the route totals and summary.

#include "config/CDirConfigI.h"
#include "config/CDirConfigNetworkI.h"
#include "config/CNamesSetupI.h"
#include "core/CMyUnkWrap.h"
#include "generator/CDirGeneratorI.h"
#include "generator/CDirStopI.h"
#include "generator/CDirectionsImpl.h"
#include "generator/CGenericBrkI.h"
#include "generator/CRecognitionDataI.h"
#include "generator/CRouteItemI.h"
#include "generator/CTripPlan.h"
#include "generator/PathPositionOrder.h"
#include "generator/RecognitionAttributes.h"
#include "generator/RouteItems.h"
#include "generator/SDirOutputRecord.h"
#include "language/CDirTextGeneratorI.h"
#include "language/CLngStringI.h"
#include "language/CLngTextI.h"
#include "language/MeasureUnits.h"
#include "output/CDirOutput.h"
#include "route/CDirectionsNetworkI.h"
#include "route/CDistanceCalculatorI.h"
#include "route/CGetDirectionShapeI.h"
#include "route/CNetworkAttributeI.h"
#include "route/CPathElementI.h"
#include "route/CPathI.h"
#include "route/RouteMeasures.h"
#include "route/ShapeCutting.h"
#include "route/TurnGeometry.h"

#include <algorithm>
#include <stdexcept>

namespace
{

// The units table's codes of seconds and days.
constexpr std::uint32_t kUnitSeconds = 20;
constexpr std::uint32_t kUnitDays = 23;
// Marks an item whose leg is still to be read from its path element. An arrival before any
// departure reaches the same value, because 0 - 1 wraps around, and is then resolved the same way.
constexpr std::uint32_t kUndecidedStop = 0xFFFFFFFFu;

const CMyDateTime kUnsetTime{0.0, kDirTimeUnset};

// Days as seconds through the units table.
double DaysToSeconds(double days) noexcept
{
    double seconds = 0.0;
    ConvertMeasure(days, kUnitDays, kUnitSeconds, seconds);
    return seconds;
}

} // namespace

// The caller record points into this state (the view, the buffer, both caches), so the state has
// to stay in place for as long as texts are generated from the record. The path, plan and breaker
// are borrowed from the caller of Fill.
struct CDirOutput::SFillState
{
    SDirOutputRecord record;
    CMyUnkPtr<CItemsCollectionI> items;
    CMyUnkPtr<CCurItemsCollectionImpl> view;
    CMyUnkPtr<CDirStopsCollI> stops;
    CPathI* path = nullptr;
    CTripPlan* plan = nullptr;
    CGenericBrkI* breaker = nullptr;
    CMyUnkPtr<CDistanceCalculatorI> tables;
    SPolylineBuffer buffer;
    SItemValueCache lengthCache;
    SItemValueCache timeCache;
    CMyUnkPtr<CDirectionsImpl> directions;
    SEnvelopeF64 routeExtent;
    std::uint32_t elementCount = 0;

    bool IsCancelled() const { return breaker != nullptr && breaker->IsCancelled(); }

    // Frees the buffer also when an exception leaves Fill. The body runs before the members are
    // destroyed, so the tables the buffer refers to are still held here.
    ~SFillState() { FreePolylineBuffer(buffer); }
};

// Sets up one state for the run, then builds the items and after them the summary. The order
// matters because the summary hands on the route extent that the items widen and reuses the caches
// they share.
void CDirOutput::Fill(const CMyUnkPtr<CPathI>& path,
                      const CMyUnkPtr<CItemsCollectionI>& items,
                      const CMyUnkPtr<CTripPlan>& tripPlan,
                      const CMyUnkPtr<CStringCache>& stringCache,
                      std::uint32_t mode,
                      CGenericBrkI* breaker,
                      CMyUnkPtr<CDirectionsI>& directions)
{
    m_mode = mode;
    SFillState state;
    state.items = items;
    state.view = MakeMyUnk<CCurItemsCollectionImpl>(items);
    state.path = path.Get();
    state.plan = tripPlan.Get();
    state.breaker = breaker;
    if (!path->GetStops(state.stops) || !state.stops)
        throw std::runtime_error("Not implemented");
    if (!m_network->GetTables(state.tables) || !state.tables)
        throw std::runtime_error("Not implemented");
    state.buffer.calculator = state.tables;
    state.elementCount = path->GetElementCount();

    // One cache entry for each route item, events included, so the loop index in BuildItems is
    // also the cache index.
    const std::int32_t itemCount = static_cast<std::int32_t>(state.view->GetCount());
    state.lengthCache.items.SetSize(itemCount);
    state.timeCache.items.SetSize(itemCount);
    SDirOutputRecord& record = state.record;
    record.items = state.view.Get();
    record.shapeBuffer = &state.buffer;
    record.stops = state.stops.Get();
    record.path = state.path;
    record.tripPlan = state.plan;
    record.parameters = m_parameters;
    record.lengthCache = &state.lengthCache;
    record.timeCache = &state.timeCache;
    record.stringCache = stringCache.Get();

    state.directions = MakeMyUnk<CDirectionsImpl>();
    // The route extent starts from the stops' locations.
    CDirStopsCollI& stops = *state.stops;
    const std::uint32_t stopCount = stops.GetCount();
    for (std::uint32_t i = 0; i < stopCount; ++i)
    {
        CMyUnkPtr<CDirStopI> stop;
        SPointF64 point;
        // A stop without a location is passed over, so that a point nobody filled in cannot
        // stretch the extent.
        if (!stops.GetItem(i, stop) || !stop || !stop->GetLocation(point))
            continue;
        WidenExtent(state.routeExtent, SEnvelopeF64{point.x, point.y, point.x, point.y});
    }

    if (mode != kGenModeSummaryOnly)
        BuildItems(state);
    // BuildItems breaks off on a cancel, and this test keeps the half-built tree from the caller,
    // whose directions pointer is then left as it was.
    if (!state.IsCancelled())
    {
        BuildSummary(state);
        directions = CMyUnkPtr<CDirectionsI>(state.directions);
    }
    // The caller's pointer refers to this same object, so the flag reaches the caller although it
    // is set last.
    state.directions->SetHasLevels(m_levelUsable);
}

// Walks the items in route order and carries four things from one to the next: the stop counter,
// the length so far, the start of the last real stretch and the item that following events attach
// to. Each item's stretch runs from its own position to the one FindNextItemPosition gives.
void CDirOutput::BuildItems(SFillState& state)
{
    SDirOutputRecord& record = state.record;
    CDirStopsCollI& stops = *state.stops;
    CPathI& path = *state.path;
    const std::uint32_t elementCount = state.elementCount;
    std::uint32_t stopCounter = 0;
    CMyUnkPtr<CDirItemImpl> previousItem;
    double cumulative = 0.0;
    SPathPosition lastStart{0, 0.0};

    const std::uint32_t itemCount = state.view->GetCount();
    for (std::uint32_t i = 0; i < itemCount; ++i)
    {
        if (state.IsCancelled())
            break;
        // GetManeuverEndRoadName is passed the view and no item, so it depends on the index set
        // here. The caller record hands the same view to the texts.
        state.view->SetCurrentIndex(i);
        CMyUnkPtr<CRouteItemI> item;
        if (!state.view->GetItem(i, item) || !item)
            throw std::runtime_error("Generic exception");
        const std::uint32_t kind = item->GetKind();
        // Events attach to the item before them and skip the rest of the loop, so they add no
        // length and do not become previousItem. An event at the head of the list has nothing to
        // attach to and goes on as a direction item of its own.
        if (kind == kRouteItemEvent && previousItem)
        {
            BuildSubItem(state, *previousItem, *item);
            continue;
        }

        // stopIndex is the leg, while stopCounter is the stop itself, and only departures advance
        // the counter. For departure, arrival, departure, arrival the counter reads 0, 1, 1, 2 and
        // the legs are 0, 0, 1, 1.
        std::uint32_t stopIndex = kUndecidedStop;
        if (kind == kRouteItemDeparture)
            stopIndex = stopCounter;
        else if (kind == kRouteItemArrival)
            stopIndex = stopCounter - 1;
        SPathPosition begin;
        item->GetPosition(begin);
        SPathPosition end = begin;

        // Both kinds find their stop under stopCounter: the arrival at stop 1 and the departure
        // from it read the same entry, since the counter moves on only after the departure.
        CMyUnkPtr<CDirStopI> stop;
        bool atStop = false;
        if ((kind == kRouteItemArrival || kind == kRouteItemDeparture) &&
            stops.GetItem(stopCounter, stop) && stop)
        {
            record.currentStop = stop.Get();
            atStop = true;
        }

        double length = 0.0;
        double driveTime = 0.0;
        SManeuverAngles angles;
        double bearing = 0.0;
        double generalBearing = 0.0;
        SEnvelopeF64 itemExtent;
        SPointF64 maneuverPoint;
        bool pointFound = false;
        CMyUnkPtr<CGetDirectionShapeI> shapeGetter;
        CMyUnkPtr<CLngStringI> endRoadName;
        CMyUnkPtr<CDirNetworkInfoI> networkInfo;
        // On a path without elements nothing can be measured: lengths, drive time and angles stay
        // 0, and the item is left with what its stop and the plan provide.
        if (elementCount != 0)
        {
            if (!FindNextItemPosition(elementCount, *state.view, i, end))
                throw std::runtime_error("Generic exception");
            // Measured once per fill: the tokens read and fill the same entries.
            SItemValue& lengthEntry = state.lengthCache.items[static_cast<std::int32_t>(i)];
            if (lengthEntry.computed == 0)
            {
                lengthEntry.value = SumBetween(m_lengthAttribute, begin, end);
                lengthEntry.computed = 1;
            }
            length = lengthEntry.value;
            if (m_timeFound != 0)
            {
                SItemValue& timeEntry = state.timeCache.items[static_cast<std::int32_t>(i)];
                if (timeEntry.computed == 0)
                {
                    timeEntry.value = SumBetween(m_timeAttribute, begin, end);
                    timeEntry.computed = 1;
                }
                driveTime = timeEntry.value;
            }
            // Items that are neither departure nor arrival take the leg of the element their
            // stretch begins on.
            if (stopIndex == kUndecidedStop)
            {
                CMyUnkPtr<CPathElementI> element;
                if (!path.GetElement(begin.element, element) || !element)
                    throw std::runtime_error("Not implemented");
                stopIndex = element->GetStopIndex();
            }
            if (m_shapeFound != 0)
            {
                // The angles are worked out even in instructions-only mode, because
                // GetManeuverType needs them further down; only the geometry is left out there.
                GetManeuverAngles(*item, begin, end, lastStart, state.tables.Get(), elementCount,
                                  angles);
                GetGeneralBearing(*item, begin, end, state.buffer, generalBearing);
                GetBearing(begin, end, state.buffer, bearing);
                if (m_mode != kGenModeInstructionsOnly)
                    pointFound = BuildItemShape(state.buffer, begin, end, itemExtent, maneuverPoint,
                                                shapeGetter);
            }
            GetManeuverEndRoadName(*state.view, elementCount, endRoadName);
            BuildNetworkInfo(begin, end, *item, networkInfo);
        }

        // A stop's own time and length count once: on the departure from the first stop and on
        // the arrival at every other.
        double itemTime = driveTime;
        // Counting the later departures too would add the same stop twice, once when arriving and
        // once when leaving. Only the local sums grow, so the cache entry still holds the length
        // of the path alone.
        if (atStop && (stopIndex == 0 || kind == kRouteItemArrival))
        {
            itemTime += stop->GetValue(kStopValueStay);
            length += stop->GetExtraLength();
        }

        CMyUnkPtr<CDirGeometryInfoI> geometryInfo;
        if (m_mode != kGenModeInstructionsOnly)
        {
            SPointF64 location;
            // A stop item that got no shape, for instance because the network has no SHAPE, is
            // given a point at the stop's own location. That point then also serves as the
            // maneuver point.
            if (atStop && !shapeGetter && stop->GetLocation(location))
            {
                itemExtent = SEnvelopeF64{location.x, location.y, location.x, location.y};
                shapeGetter = CreateGetPointShapeDelayed(location);
                maneuverPoint = location;
                pointFound = true;
            }
            if (shapeGetter)
            {
                geometryInfo = CMyUnkPtr<CDirGeometryInfoI>(
                    MakeMyUnk<CDirGeometryInfoImpl>(itemExtent, shapeGetter));
                if (!atStop && !itemExtent.IsEmpty())
                    WidenExtent(state.routeExtent, itemExtent);
            }
        }
        else
            pointFound = false;

        CMyDateTime start = kUnsetTime;
        CMyDateTime finish = kUnsetTime;
        CMyDateTime startOffset = kUnsetTime;
        CMyDateTime finishOffset = kUnsetTime;
        GetItemTimes(state, kind, stopIndex, stopCounter, begin, end, start, finish, startOffset,
                     finishOffset);
        record.itemStartTime = &start;
        record.itemEndTime = &finish;
        // A break covers no road, so its time comes from the plan's clock and not from the TIME
        // attribute. A break from 12:00 to 12:45 is 0.03125 days, which makes 2700 seconds here
        // and 45 minutes in the tree. Without a plan both dates are 0.0 and so is the difference.
        if (kind == kRouteItemRestBreak)
            itemTime = DaysToSeconds(finish.date - start.date);
        record.cumulativeLength = &cumulative;

        CMyUnkPtr<CLngTextI> texts;
        BuildItemTexts(*item, itemTime, length, kind, stopIndex, record, texts);
        // The type has to be asked for after BuildItemTexts, because generating the texts can
        // leave a value on the item that GetManeuverType prefers to the item's code.
        SDirManeuverValues maneuver;
        maneuver.maneuverType =
            GetManeuverType(*item, path, angles.turnAngle, angles.secondTurnAngle);
        // Only a point that a shape or the stop gave counts as set.
        if (pointFound)
        {
            maneuver.flags = kManeuverPointSet;
            maneuver.maneuverPoint = maneuverPoint;
        }
        maneuver.turnAngle = angles.turnAngle;
        maneuver.bearing = bearing;
        maneuver.azimuth = angles.azimuth;
        maneuver.generalBearing = generalBearing;
        const CMyUnkPtr<CDirManeuverInfoI> maneuverInfo(
            MakeMyUnk<CDirManeuverInfoImpl>(maneuver, texts, endRoadName));

        SDirItemValues values;
        values.stopIndex = stopIndex;
        values.kind = kind;
        values.length = ConvertLength(length);
        values.cumulativeLength = ConvertLength(cumulative);
        values.time = itemTime / 60.0;
        values.driveTime = driveTime / 60.0;
        // The tree gets clock times only when the plan knows its start time; the texts were given
        // start and finish through the record in either case.
        if (state.plan != nullptr && state.plan->startTimeKnown == 1)
        {
            values.times.startTime = start;
            values.times.endTime = finish;
            // The offsets are stored as a pair or not at all, so a reader never finds just one of
            // them set.
            if (startOffset.status == CMyDateTime::valid &&
                finishOffset.status == CMyDateTime::valid)
            {
                values.times.startUTCOffset = startOffset;
                values.times.endUTCOffset = finishOffset;
            }
        }
        CMyUnkPtr<CDirItemImpl> directionItem =
            MakeMyUnk<CDirItemImpl>(values, maneuverInfo, geometryInfo, networkInfo);
        state.directions->AddItem(CMyUnkPtr<CDirItemI>(directionItem));

        // Items that cover no stretch are passed over. With three items covering A to B, B to B
        // and B to C, the third is handed A as the last start, not B.
        if (!IsSamePosition(begin, end))
            lastStart = begin;
        // The times and the stop pointer belong to this pass of the loop, so the record must not
        // keep their addresses. An event or the summary that uses the record next finds these
        // fields null.
        record.currentStop = nullptr;
        record.cumulativeLength = nullptr;
        record.itemStartTime = nullptr;
        record.itemEndTime = nullptr;
        // Added only now, so that an item reports the length travelled before it. Items of 2, 3
        // and 5 miles report 0, 2 and 5.
        cumulative += length;
        if (kind == kRouteItemDeparture)
            ++stopCounter;
        previousItem = directionItem;
    }
}

// Arrivals and departures read the plan's stop record under stopCounter, and the other kinds ask
// the plan by position. Without a plan all four values stay as the caller set them, which is
// unset.
void CDirOutput::GetItemTimes(SFillState& state,
                              std::uint32_t kind,
                              std::uint32_t stopIndex,
                              std::uint32_t stopCounter,
                              const SPathPosition& begin,
                              const SPathPosition& end,
                              CMyDateTime& start,
                              CMyDateTime& finish,
                              CMyDateTime& startOffset,
                              CMyDateTime& finishOffset)
{
    if (state.plan == nullptr)
        return;
    CTripPlan& plan = *state.plan;
    CMyDateTime ignored = kUnsetTime;
    // The service time belongs to the arrival, except at the first stop, which has none. With an
    // arrival at 9:00 and 30 minutes of service, the arrival item runs from 9:00 to 9:30 and the
    // departure starts and ends at 9:30; at the first stop the departure itself runs from 9:00 to
    // 9:30.
    const bool leavingLater = kind == kRouteItemDeparture && stopIndex != 0;
    if (kind == kRouteItemArrival || kind == kRouteItemDeparture)
    {
        // Only the offset is wanted from the plan here; the clock times come from the stop record
        // below.
        plan.GetArrivalTime(begin, ignored, startOffset);
        finishOffset = startOffset;
        // A stop without a record has no times.
        if (stopCounter >= static_cast<std::uint32_t>(plan.stopRecords.GetSize()))
            return;
        const STripStopRecord& stopRecord =
            plan.stopRecords[static_cast<std::int32_t>(stopCounter)];
        const CMyDateTime left{stopRecord.arrival.date + stopRecord.service.date,
                               CMyDateTime::valid};
        start = leavingLater ? left : stopRecord.arrival;
        finish = left;
        return;
    }
    switch (kind)
    {
    // These items are the pause itself: they start when the route reaches the position and finish
    // when it leaves again.
    case kRouteItemDayEnd:
    case kRouteItemRestBreak:
        plan.GetArrivalTime(begin, start, startOffset);
        plan.GetDepartureTime(begin, finish, finishOffset);
        break;
    // A day header marks one moment, the departure into the new day, so its start and finish are
    // equal.
    case kRouteItemDayHeader:
        plan.GetDepartureTime(begin, start, startOffset);
        finish = start;
        finishOffset = startOffset;
        break;
    // A travelling item leaves its begin and arrives at its end, so a pause at either position is
    // not counted in it.
    default:
        plan.GetDepartureTime(begin, start, startOffset);
        plan.GetArrivalTime(end, finish, finishOffset);
        break;
    }
}

// Turns an event into a sub-item. An event has one time and one point where a direction item has a
// span and a stretch, so the texts receive only itemStartTime.
void CDirOutput::BuildSubItem(SFillState& state, CDirItemImpl& previousItem, CRouteItemI& item)
{
    SPathPosition position;
    item.GetPosition(position);
    std::uint32_t atStopFlag = 0;
    CMyUnkPtr<CRecognitionDataI> data;
    // The flag stays 0 when the item has no result data or the data lacks the attribute, and the
    // time then comes from the plan by position.
    if (item.GetResultData(data) && data && !data->GetInt(kRecAttrTimeZoneAtStop, atStopFlag))
        atStopFlag = 0;

    CMyDateTime time = kUnsetTime;
    CMyDateTime offset = kUnsetTime;
    bool found = false;
    if (state.plan != nullptr)
    {
        CTripPlan& plan = *state.plan;
        if (atStopFlag == 0)
            found = plan.GetDepartureTime(position, time, offset);
        else
        {
            // The stop meant is the one that ends the item's leg: leg 0 ends at stop 1, so k is 1
            // and the time is the arrival there.
            const std::uint32_t k = item.GetStopIndex() + 1;
            // The record is read only when the stop has one.
            found = k < static_cast<std::uint32_t>(plan.stopRecords.GetSize());
            if (found)
                time = plan.stopRecords[static_cast<std::int32_t>(k)].arrival;
            double change = 0.0;
            // The offset is the change stored with the item, or 0 when there is none, and it is
            // marked valid either way. It reaches the tree only together with a found time.
            if (!data || !data->GetDouble(kRecAttrTimeZoneChange, change))
                change = 0.0;
            offset = CMyDateTime{change, CMyDateTime::valid};
        }
    }

    state.record.itemStartTime = &time;
    CMyUnkPtr<CLngTextI> texts;
    BuildEventTexts(item, state.record, texts);
    state.record.itemStartTime = nullptr;

    SDirSubItemValues values;
    if (m_mode != kGenModeInstructionsOnly && m_shapeFound != 0)
    {
        SEnvelopeF64 extent;
        CMyUnkPtr<CGetDirectionShapeI> getter;
        // Begin and end are the same position, so this serves to get the point; the extent and the
        // getter are dropped.
        BuildItemShape(state.buffer, position, position, extent, values.point, getter);
    }
    values.elementIndex = position.element;
    values.fraction = position.fraction;
    // found can be true only where a plan was present, which is why the plan is read here without
    // a test for null.
    if (found && state.plan->startTimeKnown == 1)
    {
        values.arrivalTime = time;
        if (offset.status == CMyDateTime::valid)
            values.arrivalUTCOffset = offset;
    }
    previousItem.AddSubItem(CMyUnkPtr<CDirSubItemI>(MakeMyUnk<CDirSubItemImpl>(values, texts)));
}

// Generates the summary texts, then the totals. The texts come first and share the caches through
// the record, so a total already worked out there is taken over and not summed again.
void CDirOutput::BuildSummary(SFillState& state)
{
    CDirectionsImpl& directions = *state.directions;
    CMyUnkPtr<CLngTextI> texts;
    GenerateSummaryTexts(state.record, texts);

    double totalLength = 0.0;
    double totalDriveTime = 0.0;
    const std::uint32_t n = state.elementCount;
    // Guards n - 1 below, which would wrap around to the largest index on an empty path.
    if (n != 0)
    {
        SItemValueCache& lengths = state.lengthCache;
        if (lengths.totalComputed == 0)
        {
            // The sum over all elements covers the road only. The extra length of each stop is
            // added once, as the items do it.
            double total = SumAttributeOverElements(*m_network, m_lengthAttribute, 0, n - 1);
            const std::uint32_t stopCount = state.stops->GetCount();
            for (std::uint32_t i = 0; i < stopCount; ++i)
            {
                CMyUnkPtr<CDirStopI> stop;
                if (state.stops->GetItem(i, stop) && stop)
                    total += stop->GetExtraLength();
            }
            lengths.total = total;
            lengths.totalComputed = 1;
        }
        totalLength = lengths.total;
        if (m_timeFound != 0)
        {
            SItemValueCache& times = state.timeCache;
            if (times.totalComputed == 0)
            {
                // Drive time leaves the stays at stops out; they are part of the total time, which
                // comes from the stop records below.
                times.total = SumAttributeOverElements(*m_network, m_timeAttribute, 0, n - 1);
                times.totalComputed = 1;
            }
            totalDriveTime = times.total;
        }
    }

    // A route without stop records has no start or end and no total time.
    SDirTimes times;
    double totalMinutes = 0.0;
    const std::int32_t records = state.plan != nullptr ? state.plan->stopRecords.GetSize() : 0;
    if (records > 0)
    {
        const STripStopRecord& first = state.plan->stopRecords[0];
        const STripStopRecord& last = state.plan->stopRecords[records - 1];
        const CMyDateTime start = first.arrival;
        // The route ends when the service at the last stop is over, not on arrival there.
        const CMyDateTime end{last.arrival.date + last.service.date, CMyDateTime::valid};
        // Both offsets are needed to correct the duration. If either is missing, the plain
        // difference of the two clock times stands.
        const bool offsets = first.utcOffset.status == CMyDateTime::valid &&
                             last.utcOffset.status == CMyDateTime::valid;
        CMyDateTime elapsed{end.date - start.date, CMyDateTime::valid};
        // Crossing time zones counts real time.
        if (offsets)
            elapsed.AddDays(first.utcOffset.date - last.utcOffset.date);
        // Start at 8:00 with offset -5 hours and end at 12:00 with offset -6 hours: the clocks
        // differ by 4 hours, the correction adds -5 - (-6) = 1, and 5/24 of a day gives 300
        // minutes.
        totalMinutes = elapsed.date * 86400.0 / 60.0;
        // The duration is valid without a known start time, so only the clock times depend on this
        // flag.
        if (state.plan->startTimeKnown == 1)
        {
            times.startTime = start;
            times.endTime = end;
            if (offsets)
            {
                times.startUTCOffset = first.utcOffset;
                times.endUTCOffset = last.utcOffset;
            }
        }
    }

    // Neither of these modes builds item geometry, so the extent gathered would cover the stops
    // alone and is not handed over.
    if (m_mode != kGenModeInstructionsOnly && m_mode != kGenModeSummaryOnly)
        directions.SetExtent(state.routeExtent);
    directions.SetMode(m_mode);
    directions.SetName(u"");
    // totalMinutes is in minutes already, while the drive time is still in seconds and is divided
    // here.
    directions.SetTotals(ConvertLength(totalLength), totalMinutes, totalDriveTime / 60.0);
    directions.SetTimes(times);
    directions.SetTexts(texts);
}
