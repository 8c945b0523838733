#include "core/CMyUnkWrap.h"
#include "core/Ensure.h"
#include "generator/CDirGeneratorI.h"
#include "generator/CDirStopI.h"
#include "generator/CTripPlan.h"
#include "route/CDirectionsNetworkI.h"
#include "route/CPathI.h"

#include <cmath>
#include <stdexcept>

namespace
{

// Seconds to days: the seconds unit's size over the days unit's size.
constexpr double kSecondsToDays = 1.0 / 86400.0;
// A delay of at most 0.1 second is no rest break.
constexpr double kRestBreakLeast = 1.1574074074074074e-6;
// The time of day a trip without a known start time starts at.
constexpr double kDefaultStartTimeOfDay = 0.375;
constexpr std::uint16_t kUnreadableCalendarPart = 0xFFFF;

[[noreturn]] void ThrowUserError() { throw std::runtime_error("User erro."); }

// The end of the route; a path without elements ends where it starts.
SPathPosition RouteEnd(std::uint32_t elementCount) noexcept
{
    return elementCount == 0 ? SPathPosition(0, 0.0) : SPathPosition(elementCount - 1, 1.0);
}

bool IsSetOffset(const CMyDateTime& offset) noexcept
{
    return offset.status != CMyDateTime::invalid && offset.status != CMyDateTime::null;
}

bool Differs(const CMyDateTime& a, const CMyDateTime& b) noexcept
{
    return a.status != b.status || a.date != b.date;
}

CMyDateTime OffsetOfElement(const CPathElementI& element)
{
    SNullableDouble shift;
    if (element.GetUTCShift(shift) && shift.isNull == 0)
        return CMyDateTime(shift.value, CMyDateTime::valid);
    return CMyDateTime(0.0, CMyDateTime::null);
}

bool StartTimeOfElement(const CPathElementI& element, double& time)
{
    SNullableDouble start;
    if (!element.GetStartTime(start) || start.isNull != 0)
        return false;
    time = start.value;
    return true;
}

// Share of the way from a to p within the way from a to b (a <= p <= b), counted in elements.
double ElementDistance(const SPathPosition& a, const SPathPosition& b) noexcept
{
    if (a.element == b.element)
        return b.fraction - a.fraction;
    return (1.0 - a.fraction) + static_cast<double>(b.element - a.element - 1) + b.fraction;
}

} // namespace

// ---- CTripPlan ----

CTripPlan::CTripPlan() = default;
CTripPlan::~CTripPlan() = default;

bool CTripPlan::GetTime(const SPathPosition& position,
                        bool departure,
                        CMyDateTime& time,
                        CMyDateTime& offset) const
{
    // The entries are in route order: the first one not before position is the one asked for,
    // or the end of the stretch that holds it. A binary search keeps a fill of every item of a
    // long route linear.
    std::int32_t low = 0;
    std::int32_t high = timeEntries.GetCount();
    while (low < high)
    {
        const std::int32_t middle = low + (high - low) / 2;
        if (timeEntries[middle].position < position)
            low = middle + 1;
        else
            high = middle;
    }
    for (std::int32_t i = low; i < timeEntries.GetCount(); ++i)
    {
        const STripTimeEntry& entry = timeEntries[i];
        if (entry.position == position)
        {
            if (departure)
                time = CMyDateTime(entry.arrival.date + entry.dwell.date, CMyDateTime::valid);
            else
                time = entry.arrival;
            offset = entry.utcOffset;
            return true;
        }
        if (entry.position > position)
        {
            if (i == 0)
                return false;
            const STripTimeEntry& before = timeEntries[i - 1];
            const double from = before.arrival.date + before.dwell.date;
            const double to = entry.arrival.date;
            const double whole = ElementDistance(before.position, entry.position);
            const double share =
                whole == 0.0 ? 0.0 : ElementDistance(before.position, position) / whole;
            time = CMyDateTime(from + share * (to - from), CMyDateTime::valid);
            offset = before.utcOffset;
            return true;
        }
    }
    // Past the route end there is nothing to tell.
    return false;
}

bool CTripPlan::GetArrivalTime(const SPathPosition& position,
                               CMyDateTime& time,
                               CMyDateTime& offset) const
{
    return GetTime(position, false, time, offset);
}

bool CTripPlan::GetDepartureTime(const SPathPosition& position,
                                 CMyDateTime& time,
                                 CMyDateTime& offset) const
{
    return GetTime(position, true, time, offset);
}

// ---- CTripPlanner ----

struct CTripPlanner::SRun
{
    CDirStopsCollI& stops;
    CPathI& path;
    CDirectionsNetworkI& network;
    const SGeneratorParameters& parameters;
    std::uint32_t stopCount;
    std::uint32_t elementCount;
    bool timeFound;
    std::uint32_t timeAttribute;
};

CTripPlanner::CTripPlanner(TripPlannerClock clock) noexcept : m_clock(clock) {}

CTripPlanner::~CTripPlanner() = default;

void CTripPlanner::Plan(CDirStopsCollI& stops,
                        CPathI& path,
                        CDirectionsNetworkI& network,
                        const SGeneratorParameters& parameters,
                        CMyUnkPtr<CTripPlan>& plan)
{
    StartTime(stops);

    SRun run{stops, path, network, parameters, stops.GetCount(), path.GetElementCount(), false, 0};
    run.timeFound = network.FindAttribute(u"TIME", run.timeAttribute);

    if (!PlanTimed(run))
        PlanUntimed(run);

    CMyUnkPtr<CTripPlan> made = MakeMyUnk<CTripPlan>();
    Convert(*made, run.elementCount);
    made->startTimeKnown = m_startTimeKnown;
    FillOffsets(*made, path);
    plan = std::move(made);
}

void CTripPlanner::StartTime(CDirStopsCollI& stops)
{
    m_startTimeKnown = 0;
    if (stops.GetCount() > 0)
    {
        CMyUnkPtr<CDirStopI> first;
        CMyDateTime arrival;
        if (stops.GetItem(0, first) && first->GetArriveTime(arrival))
        {
            m_startTime = arrival;
            m_startTimeKnown = 1;
            return;
        }
    }

    std::uint16_t year = kUnreadableCalendarPart;
    std::uint16_t month = kUnreadableCalendarPart;
    std::uint16_t day = kUnreadableCalendarPart;
    const CMyDateTime now = m_clock != nullptr ? m_clock() : CMyDateTime(0.0, CMyDateTime::invalid);
    SCalendarFields today{};
    if (now.IsValid() && CalendarFromDate(now.date, &today))
    {
        year = static_cast<std::uint16_t>(today.year);
        month = static_cast<std::uint16_t>(today.month);
        day = static_cast<std::uint16_t>(today.day);
    }
    const auto hour =
        static_cast<std::uint16_t>(static_cast<std::int64_t>(kDefaultStartTimeOfDay * 24.0) % 24);
    const auto minute =
        static_cast<std::uint16_t>(static_cast<std::int64_t>(kDefaultStartTimeOfDay * 1440.0) % 60);
    const auto second = static_cast<std::uint16_t>(
        static_cast<std::int64_t>(kDefaultStartTimeOfDay * 86400.0) % 60);
    double date = 0.0;
    if (DateFromCalendar(year, month, day, hour, minute, second, &date))
        m_startTime = CMyDateTime(date, CMyDateTime::valid);
    else
        m_startTime = CMyDateTime(0.0, CMyDateTime::invalid);
}

double CTripPlanner::StopEvents(SRun& run,
                                std::uint32_t first,
                                std::uint32_t last,
                                const SPathPosition& position,
                                const CMyDateTime& runningOffset)
{
    double sum = 0.0;
    // A route without stops makes no stop events at all.
    if (first > last || run.stopCount == 0)
        return sum;
    for (std::uint32_t j = first;; ++j)
    {
        CMyUnkPtr<CDirStopI> stop;
        if (!run.stops.GetItem(j, stop))
            ThrowNotImplemented();

        double shift = 0.0;
        CMyDateTime offset;
        if (stop->GetUTCOffset(offset) && Differs(offset, runningOffset) && IsSetOffset(offset) &&
            IsSetOffset(runningOffset))
        {
            // The stop's clock differs by whole minutes from the running clock.
            shift = std::floor((offset.date - runningOffset.date) * 1440.0 + 0.5) / 1440.0 /
                    kSecondsToDays;
        }
        const double service = stop->GetValue(kStopValueStay);
        if (shift != 0.0)
            m_events.Add({position, kClockShift, shift});
        m_events.Add({position, kService, service});
        if (shift != 0.0)
            m_events.Add({position, kClockShift, -shift});
        sum += service;
        if (j == last)
            break;
    }
    return sum;
}

bool CTripPlanner::PlanTimed(SRun& run)
{
    if (!run.timeFound)
        return false;

    const CMyArray<SDailyWindow>& windows = run.parameters.dailyWindows;
    const bool hasWindow = !windows.IsEmpty();
    double windowStart = 0.0;
    double windowEnd = 1.0;
    if (windows.GetCount() == 1)
    {
        windowStart = windows[0].start.date - std::trunc(windows[0].start.date);
        windowEnd = windows[0].end.date - std::trunc(windows[0].end.date);
        if (windowStart >= windowEnd)
            windowEnd += 1.0;
    }
    const double threshold = run.parameters.dayChangeThreshold.date;
    bool inWindow = false;
    bool anchored = false;
    std::uint32_t legStop = 0xFFFFFFFFu;
    double legEnd = 0.0;

    CMyDateTime runningOffset(0.0, CMyDateTime::valid);
    if (run.stopCount > 0)
    {
        CMyUnkPtr<CDirStopI> first;
        CMyDateTime offset;
        if (run.stops.GetItem(0, first) && first->GetUTCOffset(offset))
            runningOffset = offset;
    }

    std::uint32_t previousStop = 0xFFFFFFFFu;
    double accumulated = 0.0;
    double previousTime = 0.0;
    for (std::uint32_t i = 0; i < run.elementCount; ++i)
    {
        CMyUnkPtr<CPathElementI> element;
        Ensure(run.path.GetElement(i, element));
        const SPathPosition p(i, 0.0);
        double t = 0.0;
        if (!StartTimeOfElement(*element, t))
            return false;

        const std::uint32_t s = element->GetStopIndex();
        if (i == 0 || s != previousStop)
        {
            accumulated += StopEvents(run, previousStop + 1, s, p, runningOffset);
            previousStop = s;
        }

        const CMyDateTime offset = OffsetOfElement(*element);
        if (offset.status != CMyDateTime::null && Differs(offset, runningOffset))
        {
            double d = 0.0;
            if (IsSetOffset(offset) && IsSetOffset(runningOffset))
                d = (offset.date - runningOffset.date) / kSecondsToDays;
            m_events.Add({p, kClockShift, d});
            accumulated += d;
            runningOffset = offset;
        }

        if (i > 0 && hasWindow)
        {
            const double estimated = accumulated * kSecondsToDays + previousTime;
            if (!anchored)
            {
                const double day = std::trunc(estimated);
                windowStart += day;
                windowEnd += day;
                if (estimated > windowStart && estimated > windowEnd)
                {
                    windowStart += 1.0;
                    windowEnd += 1.0;
                }
                anchored = true;
            }
            if (s != legStop)
            {
                legStop = s;
                legEnd = LegEnd(run, i, s);
            }
            bool dayChange = false;
            if (!inWindow)
                inWindow = t >= windowStart;
            else if (t >= windowEnd && legEnd - t > threshold)
            {
                dayChange = true;
                windowEnd += 1.0;
            }
            const double delay = t - estimated;
            if (dayChange)
                m_events.Add({p, kDayChange, delay / kSecondsToDays});
            else if (delay > kRestBreakLeast)
                m_events.Add({p, kRestBreak, delay / kSecondsToDays});
        }

        const double travel = run.network.GetDoubleValue(i, run.timeAttribute);
        m_events.Add({p, kTravel, travel});
        accumulated = travel;
        previousTime = t;
    }
    if (run.stopCount > 0)
        StopEvents(run, previousStop + 1, run.stopCount - 1, RouteEnd(run.elementCount),
                   runningOffset);
    return true;
}

double CTripPlanner::LegEnd(SRun& run, std::uint32_t from, std::uint32_t leg)
{
    // The last element of the run of leg elements from `from` on that have a start time.
    double lastStart = 0.0;
    std::uint32_t last = from;
    for (std::uint32_t j = from; j < run.elementCount; ++j)
    {
        CMyUnkPtr<CPathElementI> element;
        Ensure(run.path.GetElement(j, element));
        double start = 0.0;
        if (element->GetStopIndex() != leg || !StartTimeOfElement(*element, start))
            break;
        lastStart = start;
        last = j;
    }
    return lastStart + run.network.GetDoubleValue(last, run.timeAttribute) * kSecondsToDays;
}

void CTripPlanner::PlanUntimed(SRun& run)
{
    m_events.RemoveAll();
    m_events.SetGrowBy(100);
    m_currentPosition = SPathPosition(0, 0.0);
    std::uint32_t previousStop = 0xFFFFFFFFu;
    const CMyDateTime runningOffset(0.0, CMyDateTime::valid);

    for (std::uint32_t i = 0; i < run.elementCount; ++i)
    {
        CMyUnkPtr<CPathElementI> held;
        const CPathElementI* element = ElementAt(run.path, i, held);
        if (element == nullptr)
            ThrowUserError();
        const std::uint32_t s = element->GetStopIndex();
        const double travel =
            run.timeFound ? run.network.GetDoubleValue(i, run.timeAttribute) : 0.0;
        if (i == 0 || s != previousStop)
        {
            StopEvents(run, previousStop + 1, s, m_currentPosition, runningOffset);
            previousStop = s;
        }
        const SPathPosition next =
            i + 1 < run.elementCount ? SPathPosition(i + 1, 0.0) : RouteEnd(run.elementCount);
        m_events.Add({m_currentPosition, kTravel, travel});
        m_currentPosition = next;
    }
    if (run.stopCount > 0)
        StopEvents(run, previousStop + 1, run.stopCount - 1, m_currentPosition, runningOffset);
}

void CTripPlanner::Convert(CTripPlan& plan, std::uint32_t elementCount) const
{
    const double start = m_startTime.date;
    double elapsed = 0.0;
    double pending = 0.0;
    for (const SEvent& event : m_events)
    {
        switch (event.kind)
        {
        case kTravel:
            plan.timeEntries.Add({event.position, CMyDateTime(start + elapsed * kSecondsToDays),
                                  CMyDateTime(pending * kSecondsToDays),
                                  CMyDateTime(0.0, CMyDateTime::null)});
            elapsed += pending + event.value;
            pending = 0.0;
            break;
        case kClockShift:
            elapsed += event.value;
            break;
        case kDayChange:
            plan.dayChanges.Add(event.position);
            pending += event.value;
            break;
        case kRestBreak:
            plan.restBreaks.Add(event.position);
            pending += event.value;
            break;
        case kService:
            plan.stopRecords.Add({CMyDateTime(start + (elapsed + pending) * kSecondsToDays),
                                  CMyDateTime(event.value * kSecondsToDays),
                                  CMyDateTime(0.0, CMyDateTime::null)});
            pending += event.value;
            break;
        default:
            pending += event.value;
            break;
        }
    }
    plan.timeEntries.Add({RouteEnd(elementCount), CMyDateTime(start + elapsed * kSecondsToDays),
                          CMyDateTime(pending * kSecondsToDays),
                          CMyDateTime(0.0, CMyDateTime::null)});
}

void CTripPlanner::FillOffsets(CTripPlan& plan, CPathI& path)
{
    for (STripTimeEntry& entry : plan.timeEntries)
    {
        CMyUnkPtr<CPathElementI> held;
        const CPathElementI* element = ElementAt(path, entry.position.element, held);
        entry.utcOffset =
            element != nullptr ? OffsetOfElement(*element) : CMyDateTime(0.0, CMyDateTime::null);
    }
    CMyUnkPtr<CDirStopsCollI> stops;
    if (!path.GetStops(stops))
        return;
    const std::uint32_t count = stops->GetCount();
    for (std::uint32_t j = 0;
         j < count && j < static_cast<std::uint32_t>(plan.stopRecords.GetCount()); ++j)
    {
        CMyUnkPtr<CDirStopI> stop;
        CMyDateTime offset;
        plan.stopRecords[static_cast<std::int32_t>(j)].utcOffset =
            stops->GetItem(j, stop) && stop->GetUTCOffset(offset)
                ? offset
                : CMyDateTime(0.0, CMyDateTime::null);
    }
}
