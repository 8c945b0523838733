/*
 * Plans trips put together with TripBuilder and checks the resulting CTripPlan. Its time entries
 * hold arrival, dwell and UTC offset at positions along the path, and its stop records hold the
 * same for each stop. With daily windows given, waits between elements become rest breaks or day
 * changes. GetArrivalTime and GetDepartureTime then answer for positions at and between the
 * entries, which two tests check on plans filled by hand. Times are dates counted in days, so
 * minutes and hours are written as fractions of a day.
 */
#include "core/CMyUnkWrap.h"
#include "generator/CTripPlan.h"
#include "support/generator/TripBuilder.h"

#include <gtest/gtest.h>
#include <stdexcept>
#include <vector>

namespace
{

using rovadel::test::OleDate;
using rovadel::test::TripBuilder;

constexpr double kMinute = 1.0 / 1440.0;
// Times compare to a millisecond.
constexpr double kTolerance = 1.0 / 86400000.0;

// Copies into a standard vector, which gtest can compare as a whole and print when it differs.
std::vector<SPathPosition> Positions(const CMyArray<SPathPosition>& positions)
{
    return {positions.begin(), positions.end()};
}

TEST(TripPlan, AFirstStopWithoutArrivalStartsTodayAtNine)
{
    // Both a first stop without arrival time and a route without stops.
    for (const bool withStop : {true, false})
    {
        SCOPED_TRACE(withStop ? "first stop without arrival" : "no stops");
        TripBuilder trip;
        if (withStop)
            trip.Stop(120);
        trip.Element(0, 600);
        const CMyUnkPtr<CTripPlan> plan = trip.Plan();
        EXPECT_EQ(plan->startTimeKnown, 0u);
        // One entry for the start of the only element and one for the end of the route, with or
        // without a stop.
        ASSERT_EQ(plan->timeEntries.GetCount(), 2);
        EXPECT_EQ(plan->timeEntries[0].arrival.status, CMyDateTime::valid);
        EXPECT_NEAR(plan->timeEntries[0].arrival.date, OleDate(2024, 5, 10, 9, 0), kTolerance);
        EXPECT_EQ(plan->stopRecords.GetCount(), withStop ? 1 : 0);
    }
}

TEST(TripPlan, AClockThatCannotBeReadGivesAnInvalidStart)
{
    TripBuilder trip;
    trip.Stop().Element(0, 60);
    // The second argument replaces the clock, and the stop has no arrival, so the start has to
    // come from this invalid reading.
    const CMyUnkPtr<CTripPlan> plan =
        trip.Plan(SGeneratorParameters(), [] { return CMyDateTime(0.0, CMyDateTime::invalid); });
    EXPECT_EQ(plan->startTimeKnown, 0u);
    // The entries still answer set times, counted from the invalid start's 0.0.
    EXPECT_NEAR(plan->timeEntries[1].arrival.date, 60.0 / 86400.0, kTolerance);
}

TEST(TripPlan, WithoutTimeArrivalsAdvanceOnlyByService)
{
    // The argument false gives a trip without travel times, so moving from element to element adds
    // nothing to the clock.
    TripBuilder trip(false);
    const double start = OleDate(2021, 3, 5, 10, 0);
    trip.Stop(300, 60).Arrival(start);
    trip.Element(0).Element(0).Element(1);
    trip.Stop(600).Stop();
    const CMyUnkPtr<CTripPlan> plan = trip.Plan();
    EXPECT_EQ(plan->startTimeKnown, 1u);

    struct Entry
    {
        SPathPosition position;
        double arrival;
        double dwell;
    };
    // The first stop keeps the traveller for 300 + 60 seconds, so element 1 is reached 6 minutes
    // after the start. Element 2 begins the next part at that same time, and the second stop's 600
    // seconds stand there as dwell. The end is reached at 6 + 10 = 16 minutes.
    const Entry expected[] = {
        {{0, 0.0}, start, 6 * kMinute},
        {{1, 0.0}, start + 6 * kMinute, 0.0},
        {{2, 0.0}, start + 6 * kMinute, 10 * kMinute},
        {{2, 1.0}, start + 16 * kMinute, 0.0},
    };
    ASSERT_EQ(plan->timeEntries.GetCount(), 4);
    for (int i = 0; i < 4; ++i)
    {
        SCOPED_TRACE(i);
        const STripTimeEntry& entry = plan->timeEntries[i];
        EXPECT_EQ(entry.position.element, expected[i].position.element);
        EXPECT_EQ(entry.position.fraction, expected[i].position.fraction);
        EXPECT_NEAR(entry.arrival.date, expected[i].arrival, kTolerance);
        EXPECT_NEAR(entry.dwell.date, expected[i].dwell, kTolerance);
        EXPECT_EQ(entry.utcOffset.status, CMyDateTime::null);
    }
    ASSERT_EQ(plan->stopRecords.GetCount(), 3);
    EXPECT_NEAR(plan->stopRecords[0].arrival.date, start, kTolerance);
    // The service in a stop record includes the wait: 5 + 1 minutes.
    EXPECT_NEAR(plan->stopRecords[0].service.date, 6 * kMinute, kTolerance);
    EXPECT_NEAR(plan->stopRecords[1].arrival.date, start + 6 * kMinute, kTolerance);
    EXPECT_NEAR(plan->stopRecords[2].arrival.date, start + 16 * kMinute, kTolerance);
}

TEST(TripPlan, AStopInAnotherZoneShiftsOnlyItsOwnRecordByWholeMinutes)
{
    TripBuilder trip(false);
    const double start = OleDate(2021, 3, 5, 10, 0);
    trip.Stop().Arrival(start).Offset(0.0);
    trip.Element(0).Element(1);
    // 59.7 minutes from the start's offset of 0 is rounded to 60 for the arrival shown at this
    // stop, while the record keeps the unrounded 59.7 as its offset.
    trip.Stop(600).Offset(59.7 * kMinute);
    trip.Stop();
    const CMyUnkPtr<CTripPlan> plan = trip.Plan();

    ASSERT_EQ(plan->stopRecords.GetCount(), 3);
    EXPECT_NEAR(plan->stopRecords[1].arrival.date, start + 60 * kMinute, kTolerance);
    EXPECT_NEAR(plan->stopRecords[1].utcOffset.date, 59.7 * kMinute, kTolerance);
    EXPECT_EQ(plan->stopRecords[2].utcOffset.status, CMyDateTime::null);
    // What follows the stop is not shifted.
    EXPECT_NEAR(plan->stopRecords[2].arrival.date, start + 10 * kMinute, kTolerance);
    EXPECT_NEAR(plan->timeEntries[1].arrival.date, start, kTolerance);
    EXPECT_NEAR(plan->timeEntries[2].arrival.date, start + 10 * kMinute, kTolerance);
}

TEST(TripPlan, TimesBetweenEntriesAreSharedOutByElements)
{
    const CMyUnkPtr<CTripPlan> plan = MakeMyUnk<CTripPlan>();
    const double ten = OleDate(2021, 3, 5, 10, 0);
    // The entries are filled in by hand, so the lookups are tested without the planning. They are
    // sorted by position, and the middle one has a dwell of 2 minutes.
    plan->timeEntries.Add({{3, 0.0}, CMyDateTime(ten), CMyDateTime(0.0), CMyDateTime(0.5 / 24)});
    plan->timeEntries.Add(
        {{4, 0.0}, CMyDateTime(ten + 10 * kMinute), CMyDateTime(2 * kMinute), CMyDateTime(0.0)});
    plan->timeEntries.Add(
        {{4, 1.0}, CMyDateTime(ten + 20 * kMinute), CMyDateTime(0.0), CMyDateTime(0.0)});

    struct Case
    {
        SPathPosition position;
        bool departure;
        double time;
        double offset;
    };
    // The offset comes from the entry before the position and is not interpolated. {3, 1.0} is the
    // same place as {4, 0.0} and takes the time and offset of that entry. For {4, 0.5} the span
    // runs from the departure at 12 minutes to the arrival at 20, so half of it gives 12 + 4 = 16.
    const Case cases[] = {
        {{3, 0.5}, false, ten + 5 * kMinute, 0.5 / 24},
        {{3, 1.0}, false, ten + 10 * kMinute, 0.0},
        {{3, 0.25}, true, ten + 2.5 * kMinute, 0.5 / 24},
        // A departure at an entry adds its dwell; between entries it starts from that departure.
        {{4, 0.0}, true, ten + 12 * kMinute, 0.0},
        {{4, 0.5}, false, ten + 16 * kMinute, 0.0},
        {{4, 1.0}, true, ten + 20 * kMinute, 0.0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.position.element << ", " << c.position.fraction
                                        << (c.departure ? " departure" : " arrival"));
        // Preset to null, so the valid status checked below proves that the lookup wrote the time.
        CMyDateTime time(0.0, CMyDateTime::null);
        CMyDateTime offset(0.0, CMyDateTime::null);
        const bool found = c.departure ? plan->GetDepartureTime(c.position, time, offset)
                                       : plan->GetArrivalTime(c.position, time, offset);
        ASSERT_TRUE(found);
        EXPECT_EQ(time.status, CMyDateTime::valid);
        EXPECT_NEAR(time.date, c.time, kTolerance);
        EXPECT_NEAR(offset.date, c.offset, kTolerance);
    }
}

TEST(TripPlan, NoTimeBeforeTheFirstEntryOrPastTheRouteEnd)
{
    const CMyUnkPtr<CTripPlan> plan = MakeMyUnk<CTripPlan>();
    plan->timeEntries.Add({{1, 0.0}, CMyDateTime(5.0), CMyDateTime(0.0), CMyDateTime(0.0)});
    plan->timeEntries.Add({{1, 1.0}, CMyDateTime(6.0), CMyDateTime(0.0), CMyDateTime(0.0)});
    // One position lies before the first entry and one beyond the last. In both cases the lookup
    // refuses and leaves time and offset as they were.
    for (const SPathPosition& p : {SPathPosition(0, 0.5), SPathPosition(2, 0.5)})
    {
        SCOPED_TRACE(p.element);
        CMyDateTime time(7.0);
        CMyDateTime offset(8.0);
        EXPECT_FALSE(plan->GetArrivalTime(p, time, offset));
        EXPECT_FALSE(plan->GetDepartureTime(p, time, offset));
        EXPECT_EQ(time.date, 7.0);
        EXPECT_EQ(offset.date, 8.0);
    }
}

TEST(TripPlan, DepartureAtAStopsElementStartAddsItsService)
{
    TripBuilder trip;
    const double start = OleDate(2021, 3, 5, 10, 0);
    trip.Stop().Arrival(start);
    trip.Element(0, 600).StartTime(start);
    trip.Stop(300, 120);
    // Driving ends at 10 minutes and the stop takes 300 + 120 seconds, so the next element starts
    // at 17. Arrival and departure at {1, 0.0} are therefore 7 minutes apart though the position
    // is the same.
    trip.Element(1, 600).StartTime(start + 17 * kMinute);
    trip.Stop();
    const CMyUnkPtr<CTripPlan> plan = trip.Plan();
    CMyDateTime arrival;
    CMyDateTime departure;
    CMyDateTime offset;
    ASSERT_TRUE(plan->GetArrivalTime({1, 0.0}, arrival, offset));
    ASSERT_TRUE(plan->GetDepartureTime({1, 0.0}, departure, offset));
    EXPECT_NEAR(arrival.date, start + 10 * kMinute, kTolerance);
    EXPECT_NEAR(departure.date, start + 17 * kMinute, kTolerance);
    EXPECT_NEAR(plan->stopRecords[1].arrival.date, start + 10 * kMinute, kTolerance);
    EXPECT_NEAR(plan->stopRecords[1].service.date, 7 * kMinute, kTolerance);
    // No daily window: no rest break, however the element times lie.
    EXPECT_EQ(plan->restBreaks.GetCount(), 0);
}

// Takes the window in hours and the threshold in days. The default threshold of 0 lets any
// remaining travel time count as enough for a day change.
SGeneratorParameters WindowParameters(double fromHour, double toHour, double threshold = 0.0)
{
    SGeneratorParameters parameters;
    parameters.dailyWindows.Add({CMyDateTime(fromHour / 24.0), CMyDateTime(toHour / 24.0)});
    parameters.dayChangeThreshold = CMyDateTime(threshold);
    return parameters;
}

// The first element takes 60 seconds, and the second starts that much later plus the delay. A gap
// of 0.09 seconds is ignored, 0.2 seconds is already a rest. The window from 6 to 22 is far from
// 10 o'clock, so no wait here can become a day change.
TEST(TripPlan, OnlyDelaysAboveATenthOfASecondAreRestBreaks)
{
    const struct
    {
        double delaySeconds;
        int restBreaks;
    } cases[] = {{0.09, 0}, {0.2, 1}, {600.0, 1}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.delaySeconds);
        TripBuilder trip;
        const double start = OleDate(2021, 3, 5, 10, 0);
        trip.Stop().Arrival(start);
        trip.Element(0, 60).StartTime(start);
        trip.Element(0, 60).StartTime(start + kMinute + c.delaySeconds / 86400.0);
        trip.Stop();
        const CMyUnkPtr<CTripPlan> plan = trip.Plan(WindowParameters(6, 22));
        ASSERT_EQ(plan->restBreaks.GetCount(), c.restBreaks);
        EXPECT_EQ(plan->dayChanges.GetCount(), 0);
        // Without a rest there is no break position to look at.
        if (c.restBreaks == 0)
            continue;
        EXPECT_EQ(plan->restBreaks[0], SPathPosition(1, 0.0));
        // The rest is spent at the element start before moving on.
        EXPECT_NEAR(plan->timeEntries[1].arrival.date, start + kMinute, kTolerance);
        EXPECT_NEAR(plan->timeEntries[1].dwell.date, c.delaySeconds / 86400.0, kTolerance);
    }
}

TEST(TripPlan, AWaitPastTheWindowEndIsADayChangeAndTheWindowMovesOn)
{
    const double day = OleDate(2021, 3, 5);
    // Both plans are built from the same trip, so only the threshold can explain their different
    // results.
    auto build = [&](TripBuilder& trip)
    {
        trip.Stop().Arrival(day + 8.5 / 24);
        trip.Element(0, 1800).StartTime(day + 8.5 / 24);
        trip.Element(0, 9 * 3600).StartTime(day + 9.0 / 24);
        // Reached at 18:00, left at 19:00, after the window's end.
        trip.Element(0, 1800).StartTime(day + 19.0 / 24);
        // Reached at 19:30, left at 08:00 the next day: before the moved window end.
        trip.Element(0, 600).StartTime(day + 1 + 8.0 / 24);
        trip.Stop();
    };

    TripBuilder trip;
    build(trip);
    // The wait at element 2 ends at 19:00, past 18:00, and is a day change that moves the window
    // to the next day. The wait at element 3 lasts from 19:30 to 08:00, 12.5 hours, but ends
    // before the moved end at 18:00 and so is a rest. Without the move it would count as a second
    // day change.
    const CMyUnkPtr<CTripPlan> plan = trip.Plan(WindowParameters(8, 18));
    EXPECT_EQ(Positions(plan->dayChanges), std::vector<SPathPosition>{SPathPosition(2, 0.0)});
    EXPECT_EQ(Positions(plan->restBreaks), std::vector<SPathPosition>{SPathPosition(3, 0.0)});
    ASSERT_EQ(plan->timeEntries.GetCount(), 5);
    EXPECT_NEAR(plan->timeEntries[2].arrival.date, day + 18.0 / 24, kTolerance);
    EXPECT_NEAR(plan->timeEntries[2].dwell.date, 1.0 / 24, kTolerance);
    EXPECT_NEAR(plan->timeEntries[3].dwell.date, 12.5 / 24, kTolerance);
    EXPECT_NEAR(plan->stopRecords[1].arrival.date, day + 1 + 8 / 24.0 + 10 * kMinute, kTolerance);

    // When the leg's remaining time does not exceed the threshold, the wait is only a rest.
    TripBuilder shortLeg;
    build(shortLeg);
    // A threshold of 1.0 is a whole day. The trip ends at 08:10 the next day, so less than that
    // remains at either wait, and both are rests.
    const CMyUnkPtr<CTripPlan> rest = shortLeg.Plan(WindowParameters(8, 18, 1.0));
    EXPECT_EQ(rest->dayChanges.GetCount(), 0);
    EXPECT_EQ(Positions(rest->restBreaks),
              (std::vector<SPathPosition>{SPathPosition(2, 0.0), SPathPosition(3, 0.0)}));
}

TEST(TripPlan, AnElementWithoutStartTimeFallsBackToThePlanWithoutTimes)
{
    TripBuilder trip;
    const double start = OleDate(2021, 3, 5, 10, 0);
    trip.Stop().Arrival(start);
    trip.Element(0, 600).StartTime(start).UtcShift(1.0 / 24);
    // Element times say an hour passed, and the element has no start time.
    trip.Element(0, 600).UtcShift(2.0 / 24);
    trip.Stop();
    const CMyUnkPtr<CTripPlan> plan = trip.Plan(WindowParameters(6, 22));
    ASSERT_EQ(plan->timeEntries.GetCount(), 3);
    // Only the 600 seconds of travel are added. The hour between the two offsets does not move the
    // clock here, unlike in a plan that uses start times.
    EXPECT_NEAR(plan->timeEntries[1].arrival.date, start + 10 * kMinute, kTolerance);
    // Offsets still come from the elements.
    EXPECT_NEAR(plan->timeEntries[1].utcOffset.date, 2.0 / 24, kTolerance);
    EXPECT_NEAR(plan->timeEntries[2].utcOffset.date, 2.0 / 24, kTolerance);
}

TEST(TripPlan, ACrossingIntoAnotherZoneMovesTheClock)
{
    TripBuilder trip;
    const double start = OleDate(2021, 3, 5, 10, 0);
    trip.Stop().Arrival(start).Offset(-5.0 / 24);
    trip.Element(0, 600).StartTime(start).UtcShift(-5.0 / 24);
    // Ten minutes of travel and the hour from -5 to -4 make 70 minutes on the local clock. Later
    // entries stay on the new clock, so the end comes at 70 + 10 = 80.
    trip.Element(0, 600).StartTime(start + 70 * kMinute).UtcShift(-4.0 / 24);
    trip.Stop();
    const CMyUnkPtr<CTripPlan> plan = trip.Plan();
    EXPECT_NEAR(plan->timeEntries[1].arrival.date, start + 70 * kMinute, kTolerance);
    EXPECT_NEAR(plan->timeEntries[2].arrival.date, start + 80 * kMinute, kTolerance);
    EXPECT_NEAR(plan->timeEntries[0].utcOffset.date, -5.0 / 24, kTolerance);
    EXPECT_NEAR(plan->timeEntries[2].utcOffset.date, -4.0 / 24, kTolerance);
    EXPECT_NEAR(plan->stopRecords[0].utcOffset.date, -5.0 / 24, kTolerance);
}

TEST(TripPlan, APathWithoutElementsEndsWhereItStarts)
{
    TripBuilder trip;
    trip.Stop(60).Arrival(OleDate(2021, 3, 5, 10, 0));
    const CMyUnkPtr<CTripPlan> plan = trip.Plan();
    // Start and end fall together, so a single entry at {0, 0.0} remains, with the stop's 60
    // seconds as its dwell.
    ASSERT_EQ(plan->timeEntries.GetCount(), 1);
    EXPECT_EQ(plan->timeEntries[0].position.element, 0u);
    EXPECT_EQ(plan->timeEntries[0].position.fraction, 0.0);
    EXPECT_NEAR(plan->timeEntries[0].dwell.date, kMinute, kTolerance);
    EXPECT_EQ(plan->stopRecords.GetCount(), 1);
}

TEST(TripPlan, AStopTheCollectionCannotGiveIsNotImplemented)
{
    TripBuilder trip(false);
    // The second element belongs to part 3, but the collection has just one stop, at index 0.
    // Planning has to throw rather than go on with a stop it does not have.
    trip.Stop().Element(0).Element(3);
    try
    {
        trip.Plan();
        // Reached only when Plan returns. FAIL records the failure and returns from the test, so
        // the handler below does not see it.
        FAIL() << "no exception";
    }
    catch (const std::runtime_error& e)
    {
        EXPECT_STREQ(e.what(), "Not implemented");
    }
}

} // namespace
