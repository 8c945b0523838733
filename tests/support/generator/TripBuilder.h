#pragma once

// A route path as the trip planner and the time tokens read it: path elements with their stop
// legs, "TIME" values (seconds), start times and UTC shifts, stops with their services, waits,
// violations, arrival times, windows and UTC offsets, and the directions network that answers
// "TIME" (and "UTC_SHIFT" when asked for).
//
//   TripBuilder trip;
//   trip.Stop().Arrival(OleDate(2021, 3, 5, 10, 0));
//   trip.Element(0, 600).StartTime(OleDate(2021, 3, 5, 10, 0));
//   trip.Stop(300);
//   CMyUnkPtr<CTripPlan> plan = trip.Plan();
//
// Without a start time from the first stop the plan starts at 09:00 of TripToday().

#include "core/CMyDateTime.h"
#include "core/CMyUnkPtr.h"
#include "generator/CDirGeneratorI.h"
#include "generator/CDirStopIm.h"
#include "generator/CTripPlan.h"
#include "route/CPathElementIm.h"
#include "route/CPathIm.h"
#include "support/route/FakeDirectionsNetwork.h"

#include <cstdint>

namespace rovadel::test
{
// The OLE date of a calendar time (seconds may have a fraction).
double OleDate(int year, int month, int day, int hour = 0, int minute = 0, double second = 0.0);

// The fixed "now" of TripBuilder::Plan: 2024-05-10 14:37:12.
CMyDateTime TripToday();

class TripBuilder
{
  public:
    // withTime: the network has "TIME"; withUtcShift: it has "UTC_SHIFT" (days per element).
    explicit TripBuilder(bool withTime = true, bool withUtcShift = false);

    // Appends an element of a stop leg taking seconds of "TIME".
    TripBuilder& Element(std::uint32_t leg, double seconds = 0.0);
    // Settings of the last element.
    TripBuilder& StartTime(double date);
    TripBuilder& UtcShift(double days);
    // The "UTC_SHIFT" value of the last element.
    TripBuilder& ZoneShift(double days);

    // Appends a stop with its service (Attr_) and wait seconds.
    TripBuilder& Stop(double service = 0.0, double wait = 0.0);
    // Settings of the last stop.
    TripBuilder& Arrival(double date);
    TripBuilder& Offset(double days);
    TripBuilder& Violation(double seconds);
    TripBuilder& Window(const CMyDateTime& start, const CMyDateTime& end);

    // The plan of the path with the given parameters and "now".
    CMyUnkPtr<CTripPlan> Plan(const SGeneratorParameters& parameters = SGeneratorParameters(),
                              TripPlannerClock clock = &TripToday);

    CMyUnkPtr<CDirStopI> StopAt(std::uint32_t index) const;
    std::uint32_t TimeAttribute() const { return m_time; }
    std::uint32_t UtcShiftAttribute() const { return m_utcShift; }

    CMyUnkPtr<FakeDirectionsNetwork> network;
    CMyUnkPtr<CPathIm> path;
    CMyUnkPtr<CDirStopsCollIm> stops;

  private:
    CMyUnkPtr<CPathElementIm> m_lastElement;
    CMyUnkPtr<CDirStopIm> m_lastStop;
    std::uint32_t m_lastIndex = 0;
    std::uint32_t m_time = 0xFFFFFFFFu;
    std::uint32_t m_utcShift = 0xFFFFFFFFu;
};

} // namespace rovadel::test
