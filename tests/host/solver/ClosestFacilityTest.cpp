// Closest-facility solves: incidents to their nearest facilities.

#include "solver/SolverTestSupport.h"

namespace rovadel::host::solvertest
{
namespace
{
// The tests share one network of two blocks, each 80 m across and 20 m down, with an incident
// halfway along a-d and two facilities. A test adjusts the solver where it needs to, solves, and
// reads the outcome back from the CFRoutes rows and the route text.
class ClosestFacilityTest : public SolverFixture
{
  protected:
    void SetUp() override
    {
        m_net.Map(R"(
            a-------b-------c
            |       |       |
            d-------e-------f
        )",
                  10.0);
        m_net.Way("abc");
        m_net.Way("def");
        m_net.Way("ad");
        m_net.Way("be");
        m_net.Way("cf", test::Tags().OneWay("TF"));
        Open(true);
        Add(u"Incidents", Between('a', 'd', 0.5), {{u"Name", u"Fire"}});
        // The farther facility goes in first, so ranking by order of insertion instead of cost
        // would put Far ahead of Near and fail the tests.
        m_far = Add(u"Facilities", Between('c', 'f', 0.5), {{u"Name", u"Far"}});
        m_near = Add(u"Facilities", Between('b', 'c', 0.25), {{u"Name", u"Near"}});
    }

    std::int32_t m_far = 0;
    std::int32_t m_near = 0;
};

TEST_F(ClosestFacilityTest, IncidentGoesToTheNearestFacility)
{
    ASSERT_EQ(S_OK, Solve());
    std::int32_t rows = 0;
    Class(u"CFRoutes")->FeatureCount(nullptr, &rows);
    EXPECT_EQ(1, rows);
    EXPECT_EQ(u"Fire - Near", String(u"CFRoutes", 1, u"Name"));
    EXPECT_EQ(1.0, Number(u"CFRoutes", 1, u"IncidentID"));
    EXPECT_EQ(m_near, Number(u"CFRoutes", 1, u"FacilityID"));
    EXPECT_EQ(1.0, Number(u"CFRoutes", 1, u"FacilityRank"));
    // Up a-d (10 m), along a-b (80 m), 20 m into b-c.
    EXPECT_DOUBLE_EQ(110.0, Number(u"CFRoutes", 1, u"Total_Length"));
    const std::string route = Route(1, {u"Length"});
    // Position 0 makes this a check of the beginning of the text. The range 0.500-0.000 falls
    // because a-d is driven from its middle back towards a.
    EXPECT_EQ(0u, route.find("Incidents:1 (0.00) | E" + std::to_string(EdgeOf('a', 'd')) +
                             " 0.500-0.000"));
    // The last match must start exactly one suffix length before the end, so the route ends at the
    // facility with 110 m accumulated.
    EXPECT_EQ(route.size() - std::string("Facilities:2 (110.00)").size(),
              route.rfind("Facilities:2 (110.00)"));
    EXPECT_EQ(1.0, Number(u"Incidents", 1, u"IncidentOID"));
    EXPECT_EQ(m_near, Number(u"Facilities", m_near, u"FacilityOID"));
}

TEST_F(ClosestFacilityTest, SeveralFacilitiesAreRankedByCost)
{
    auto cf = ComPtr<IUnknown>(m_solver.Get()).As<IClosestFacilitySolver>();
    ASSERT_TRUE(cf);
    // Without this call the solve gives the incident one route, as the test above expects; with
    // two targets the second facility gets a row of its own.
    ASSERT_EQ(S_OK, cf->put_DefaultTargetFacilityCount(2));
    ASSERT_EQ(S_OK, Solve());
    EXPECT_EQ(u"Fire - Near", String(u"CFRoutes", 1, u"Name"));
    EXPECT_EQ(u"Fire - Far", String(u"CFRoutes", 2, u"Name"));
    EXPECT_EQ(2.0, Number(u"CFRoutes", 2, u"FacilityRank"));
    // c-f runs only from f to c: the far facility is reached from below, by d-e-f.
    EXPECT_DOUBLE_EQ(10.0 + 160.0 + 10.0, Number(u"CFRoutes", 2, u"Total_Length"));
}

TEST_F(ClosestFacilityTest, TravelFromFacilitiesFollowsTheOneWay)
{
    auto cf = ComPtr<IUnknown>(m_solver.Get()).As<IClosestFacilitySolver>();
    ASSERT_EQ(S_OK, cf->put_TravelDirection(kTravelFromFacility));
    ASSERT_EQ(S_OK, cf->put_DefaultTargetFacilityCount(2));
    ASSERT_EQ(S_OK, Solve());
    // From the far facility northward along c-f, then west: 10 + 160 + 10.
    EXPECT_EQ(u"Fire - Far", String(u"CFRoutes", 2, u"Name"));
    EXPECT_DOUBLE_EQ(180.0, Number(u"CFRoutes", 2, u"Total_Length"));
    // Travel to the facility also costs 180 m, so the length cannot tell the directions apart; the
    // facility standing first in the text does.
    EXPECT_EQ(0u, Route(2).find("Facilities:" + std::to_string(m_far)));
}

TEST_F(ClosestFacilityTest, RouteSolverInterfaceIsNotAnswered)
{
    EXPECT_FALSE(ComPtr<IUnknown>(m_solver.Get()).As<IRouteSolver>());
    ComPtr<IUnknown> route;
    EXPECT_EQ(S_FALSE, m_context->get_ClassByName(Text(u"Routes"), route.Put()));
    BSTR name = nullptr;
    ASSERT_EQ(S_OK, m_solver->get_Name(&name));
    EXPECT_EQ(u"Closest Facility", TakeText(name));
}
} // namespace
} // namespace rovadel::host::solvertest
