// The route clock and the path cache's running values: the weekday rule, minute rounding, the
// start taken from the solver settings, element start times along a solved route.

#include "agents/RouteInput.h"
#include "agents/RouteTiming.h"
#include "agents/SAgentCoreValues.h"
#include "core/CMyUnkWrap.h"
#include "generator/CDirStopIm.h"
#include "host/solver/SolverTestSupport.h"
#include "network/SRestrictionAttributeList.h"
#include "route/CPathElementI.h"

#include <cmath>

namespace rovadel::host::solvertest
{
namespace
{
// Checks the time arithmetic of a route first on bare numbers and then on solved streets. Times
// are dates counted in days, so the fraction is the time of day and a minute is 1/1440. The first
// tests need no solver; the later ones set a start time on the solver, solve, and follow that time
// into a route time record, the path elements and the stops. The start must be set before the
// solve for the results to carry it.
TEST(RouteClock, WeekdayDatesMoveIntoTheCurrentWeek)
{
    // Thursday 2027-01-07 is day 46394 of the epoch, weekday 5.
    const double thursday = 46394.0;
    // The whole part of a small t is a weekday in the same numbering as weekday, so 3.25 is
    // Tuesday 06:00. Read on a Thursday (5), Tuesday has passed and a week is added: 46394 + 3.25
    // + 7 - 5 = 46399.25. Friday (6) still lies ahead, so 6.5 gives 46395.5 without the added
    // week.
    struct Case
    {
        double t;
        std::int32_t weekday;
        double expected;
    } cases[] = {
        {3.25, 5, thursday + 3.25 + 7.0 - 5.0}, // Tuesday 06:00 next week
        {3.25, 3, thursday + 0.25},              // read on a Tuesday: today
        {6.5, 5, thursday + 6.5 - 5.0},          // Friday later this week
        {0.75, 5, thursday + 0.75},              // a time of day only
        {3.25, -1, thursday + 3.25 + 1.0},       // weekday unknown: counts as -1
        {45000.5, 5, 45000.5},                   // a full date stays
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.t);
        EXPECT_DOUBLE_EQ(c.expected, MoveWeekdayDate(c.t, thursday, c.weekday));
    }
}

TEST(RouteClock, OffsetsRoundToWholeMinutes)
{
    // 4 h 59.6 min are 299.6 minutes and round up to 300; 299.4 minutes round down to 299. The
    // result is again a fraction of a day.
    EXPECT_DOUBLE_EQ(300.0 / 1440.0, RoundToMinutes((4.0 * 60.0 + 59.6) / 1440.0));
    EXPECT_DOUBLE_EQ(299.0 / 1440.0, RoundToMinutes((4.0 * 60.0 + 59.4) / 1440.0));
}

TEST(RouteClock, AddingZeroChangesNoRunningValueAndNamesMatchIgnoringCase)
{
    CMyUnkPtr<CRVPathCache> cache = MakeMyUnk<CRVPathCache>();
    cache->AddAttribute(0, 1.0, u"Minutes", true);
    AddCumulativeAttributeValue(*cache, u"minutes", 0.0);
    AddCumulativeAttributeValue(*cache, u"minutes", -0.0);
    EXPECT_EQ(0.0, cache->GetAttributes()[0].running);
    // The upper-case name reaches the attribute stored as "Minutes", so the running value goes
    // from 0 to 2.5.
    AddCumulativeAttributeValue(*cache, u"MINUTES", 2.5);
    EXPECT_EQ(2.5, cache->GetAttributes()[0].running);
    std::int32_t index = -1;
    // The lookup by name, unlike the adding above, does respect case: "minutes" is not found and
    // "Minutes" is.
    EXPECT_FALSE(FindCumulativeAttributeByName(*cache, u"minutes", &index));
    EXPECT_TRUE(FindCumulativeAttributeByName(*cache, u"Minutes", &index));
}

class RouteTimingTest : public SolverFixture
{
  protected:
    // Tests call this before Open. At 20 m per map column, a to b is five columns or 100 m, so a
    // stop at 0.5 lies 50 m from either junction.
    void Street()
    {
        m_net.Map("a----b----c", 20.0);
        m_net.Way("abc", rovadel::test::Tags().Name(u"Main").Speed(60));
    }
};

TEST_F(RouteTimingTest, LocalSolverStartWithoutTimeZonesIsItsOwnUtcStart)
{
    Street();
    Open();
    // The ID is kept because the row of this first stop is read back after the solve.
    const std::int32_t stop = Add(u"Stops", Between('a', 'b', 0.5));
    Add(u"Stops", Between('b', 'c', 0.5));
    ASSERT_EQ(S_OK, m_solver.As<ISolverStartTime>()->SetStartTime(kStartTimeStart, 45000.25,
                                                                   VARIANT_FALSE));
    ASSERT_EQ(S_OK, Solve());
    // A row without "StartTime" and "StartTimeUTC" (a stop's) takes the start from the solver.
    ComPtr<IFeature> row;
    ASSERT_EQ(S_OK, Class(u"Stops")->GetFeature(stop, row.Put()));
    SRouteTimeData record;
    // The record is initialised before its network is set, and both come before the start time is
    // read into it. ReadStopArriveTimes then works from the same record.
    InitRouteTimeData(record);
    ComPtr<INetworkQuery2> query;
    ASSERT_EQ(S_OK, m_dataset.As(query));
    record.network = query;
    ASSERT_EQ(S_OK,
              ReadRouteStartTime(record, row.Get(), 1, m_context.Get(), u"Cumul_Minutes",
                                 Result().Get()));
    EXPECT_TRUE(record.startTimesRead);
    EXPECT_DOUBLE_EQ(45000.25, record.StartTime);
    EXPECT_DOUBLE_EQ(45000.25, record.StartTimeUTC);

    CMyUnkPtr<CDirStopIm> first = MakeMyUnk<CDirStopIm>();
    // The row is that of the first stop, where no travel time has accumulated, so its arrival is
    // the start itself: 45000.25, or 06:00.
    ReadStopArriveTimes(record, *first, row.Get());
    CMyDateTime arrival;
    ASSERT_TRUE(first->GetArriveTime(arrival));
    EXPECT_DOUBLE_EQ(45000.25, arrival.date);
    EXPECT_DOUBLE_EQ(45000.25, record.startUtc);
}

TEST_F(RouteTimingTest, ElementsOfASolvedRouteStartWhereTheClockStands)
{
    Street();
    Open();
    Add(u"Stops", Between('a', 'b', 0.5));
    Add(u"Stops", Between('b', 'c', 0.5));
    ASSERT_EQ(S_OK, m_solver.As<ISolverStartTime>()->SetStartTime(kStartTimeStart, 45000.5,
                                                                   VARIANT_FALSE));
    ASSERT_EQ(S_OK, Solve());
    SAgentCoreValues core;
    core.TimeAttributeName = u"Minutes";
    core.LengthAttributeName = u"Length";
    SRouteInput input;
    ComPtr<IUnknown> routes;
    ASSERT_EQ(S_OK, m_context->get_ClassByName(Text(u"Routes"), routes.Put()));
    ASSERT_EQ(S_OK, BuildRouteInput(core, m_context.Get(), m_dataset.Get(), Result().Get(),
                                    routes.As<ITable>().Get(), SRestrictionAttributeList(), input));
    CMyUnkPtr<CPathI> path;
    ASSERT_TRUE(input.route->GetPath(0, path));
    // The route runs from the middle of a-b to the middle of b-c and is divided at junction b,
    // which gives two elements of 50 m.
    ASSERT_EQ(2u, path->GetElementCount());
    // 50 m at 60 km/h: 3 seconds per piece.
    const double expected[] = {45000.5, 45000.5 + 3.0 / 86400.0};
    for (std::uint32_t i = 0; i < 2; ++i)
    {
        CMyUnkPtr<CPathElementI> element;
        ASSERT_TRUE(path->GetElement(i, element));
        SNullableDouble start;
        ASSERT_TRUE(element->GetStartTime(start)) << i;
        // The tolerance of 1e-9 days is about 0.09 milliseconds, far below the 3 seconds between
        // the two elements, so a start shifted by one element cannot pass.
        EXPECT_NEAR(expected[i], start.value, 1e-9) << i;
    }
    CMyUnkPtr<CDirStopsCollI> stops;
    ASSERT_TRUE(path->GetStops(stops));
    CMyUnkPtr<CDirStopI> last;
    // Element times give only where each piece begins. The arrival at the second stop covers the
    // end of the route: two pieces of 3 seconds make 6.
    ASSERT_TRUE(stops->GetItem(1, last));
    CMyDateTime arrival;
    ASSERT_TRUE(last->GetArriveTime(arrival));
    EXPECT_NEAR(45000.5 + 6.0 / 86400.0, arrival.date, 1e-9);
}
} // namespace
} // namespace rovadel::host::solvertest
