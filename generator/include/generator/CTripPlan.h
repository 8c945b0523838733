#pragma once

// The trip plan of one route path: when the traveller reaches the start of every path element and
// the route end, how long they stay there before moving on, the UTC offset in force there, when
// the service at every stop begins, and where the trip changes day or rests.
//
// Clock times are local OLE dates; stays, services and offsets are days. The trip planner makes a
// plan once per run, before recognition (CTripPlanner::Plan); the schedule merge, the output
// builder and the time tokens read it. Made as CMyUnkWrap<CTripPlan> (MakeMyUnk<CTripPlan>()).

#include "core/CMyArray.h"
#include "core/CMyDateTime.h"
#include "core/CMyUnkPtr.h"
#include "route/SPathPosition.h"

#include <cstdint>

class CMyUnknownI;
class CDirStopsCollI;
class CPathI;
class CDirectionsNetworkI;
struct SGeneratorParameters;

// One planned point: the start of a path element, or the route end.
struct STripTimeEntry
{
    SPathPosition position;
    // The clock time on reaching the position.
    CMyDateTime arrival{0.0, CMyDateTime::null};
    // The time spent there before moving on (stop services, waits, rests).
    CMyDateTime dwell{0.0, CMyDateTime::null};
    // The element's UTC offset; unset when the element has none.
    CMyDateTime utcOffset{0.0, CMyDateTime::null};
};

// One stop, in stop order.
struct STripStopRecord
{
    // When the stop's service begins, in the stop's own offset.
    CMyDateTime arrival{0.0, CMyDateTime::null};
    // The service's duration.
    CMyDateTime service{0.0, CMyDateTime::null};
    // The stop's UTC offset; unset when the stop has none.
    CMyDateTime utcOffset{0.0, CMyDateTime::null};
};

class CTripPlan
{
  public:
    CTripPlan();
    virtual ~CTripPlan();
    CTripPlan(const CTripPlan&) = delete;
    CTripPlan& operator=(const CTripPlan&) = delete;

    // The clock time (and the UTC offset) at a position: an entry at the position gives its
    // arrival; a position between two entries the interpolation from the earlier one's departure
    // (arrival + dwell) to the later one's arrival by the share of elements covered, with the
    // earlier one's offset. False, outputs untouched, before the first entry and past the last.
    bool
    GetArrivalTime(const SPathPosition& position, CMyDateTime& time, CMyDateTime& offset) const;
    // The same, except that an entry at the position gives its arrival plus its dwell.
    bool
    GetDepartureTime(const SPathPosition& position, CMyDateTime& time, CMyDateTime& offset) const;

    virtual CMyUnknownI* GetUnknown() = 0;

    // Positions of day changes, in route order.
    CMyArray<SPathPosition> dayChanges;
    // Positions of rest breaks, in route order.
    CMyArray<SPathPosition> restBreaks;
    // One entry per path element start and one for the route end, in route order.
    CMyArray<STripTimeEntry> timeEntries{100};
    // One record per stop, in stop order (none for a route without stops).
    CMyArray<STripStopRecord> stopRecords;
    // 1 when the start time came from the first stop's arrival time; clock times and UTC offsets
    // are reported only then.
    std::uint32_t startTimeKnown = 0;

  private:
    bool GetTime(const SPathPosition& position,
                 bool departure,
                 CMyDateTime& time,
                 CMyDateTime& offset) const;
};

// The clock the planner reads "today" from: the current local time.
using TripPlannerClock = CMyDateTime (*)();

// Plans the clock times of one route path. Made on the stack for one Plan call.
class CTripPlanner
{
  public:
    // Without a start time from the first stop the trip starts today (by clock) at 09:00.
    explicit CTripPlanner(TripPlannerClock clock = &CMyDateTime::GetCurrentTime) noexcept;
    virtual ~CTripPlanner();
    CTripPlanner(const CTripPlanner&) = delete;
    CTripPlanner& operator=(const CTripPlanner&) = delete;

    // A new plan of the path in plan (what it held released). With the network's "TIME" and a
    // start time on every element the plan follows the element times, with rest breaks and day
    // changes of the daily window; otherwise arrivals advance by "TIME" (0 without it) and stop
    // services. Throws "Not implemented" for a stop the collection cannot give, "Generic
    // exception" (element times) or "User erro." (otherwise) for a path element it cannot give,
    // std::bad_alloc.
    virtual void Plan(CDirStopsCollI& stops,
                      CPathI& path,
                      CDirectionsNetworkI& network,
                      const SGeneratorParameters& parameters,
                      CMyUnkPtr<CTripPlan>& plan);

    // One planned step, times in seconds.
    struct SEvent
    {
        SPathPosition position;
        std::uint32_t kind;
        double value;
    };
    // Event kinds.
    static constexpr std::uint32_t kTravel = 0;
    static constexpr std::uint32_t kService = 1;
    static constexpr std::uint32_t kRestBreak = 3;
    static constexpr std::uint32_t kDayChange = 4;
    static constexpr std::uint32_t kClockShift = 5;

  private:
    struct SRun;
    void StartTime(CDirStopsCollI& stops);
    double StopEvents(SRun& run,
                      std::uint32_t first,
                      std::uint32_t last,
                      const SPathPosition& position,
                      const CMyDateTime& runningOffset);
    static double LegEnd(SRun& run, std::uint32_t from, std::uint32_t leg);
    bool PlanTimed(SRun& run);
    void PlanUntimed(SRun& run);
    void Convert(CTripPlan& plan, std::uint32_t elementCount) const;
    static void FillOffsets(CTripPlan& plan, CPathI& path);

    CMyArray<SEvent> m_events{100};
    std::uint32_t m_startTimeKnown = 0;
    CMyDateTime m_startTime;
    SPathPosition m_currentPosition{0, 0.0};
    TripPlannerClock m_clock;
};
