// Route solves on ASCII-map networks, read back through the host interfaces.

#include "host/ComObject.h"
#include "host/geometry/PointCollection.h"
#include "host/solver/Agents.h"
#include "platform/com/ErrorInfo.h"
#include "platform/com/OutParams.h"
#include "solver/SolverTestSupport.h"

namespace rovadel::host::solvertest
{
namespace
{
class RouteSolverTest : public SolverFixture
{
  protected:
    // Two squares, 80 m by 30 m each; "abc" and "def" are one feature each.
    void Block()
    {
        m_net.Map(R"(
            a-------b-------c
            |       |       |
            |       |       |
            d-------e-------f
        )",
                  10.0);
        m_net.Way("abc", test::Tags().Name(u"North Street"));
        m_net.Way("def", test::Tags().Name(u"South Street"));
        m_net.Way("ad");
        m_net.Way("be");
        m_net.Way("cf");
    }

    // A street a-b-c (120 m) with a loop b-d-e-c below it that runs one way from d to e.
    void Loop()
    {
        m_net.Map(R"(
            a-------b---c
                    |   |
                    |   |
                    d---e
        )",
                  10.0);
        m_net.Way("abc", test::Tags().Name(u"Main Street"));
        m_net.Way("bd");
        m_net.Way("de", test::Tags().OneWay("FT"));
        m_net.Way("ec");
    }
};

TEST_F(RouteSolverTest, ThreeStopRouteThroughAWaypoint)
{
    Block();
    Open();
    const auto one = Add(u"Stops", Between('a', 'b', 0.5), {{u"Name", u"One"}});
    const auto via =
        Add(u"Stops", Between('b', 'e', 0.5), {{u"Name", u"Via"}, {u"LocationType", 1}});
    const auto two = Add(u"Stops", Between('e', 'f', 0.5), {{u"Name", u"Two"}});
    ASSERT_EQ(S_OK, Solve());

    // North Street is 160 m long (b at 0.5), South Street too; b-e is 30 m.
    EXPECT_EQ(Route(1, {u"Length"}),
              "Stops:1 (0.00) | E" + std::to_string(EdgeOf('a', 'b')) +
                  " 0.250-0.500 (40.00) | b (40.00) | E" + std::to_string(EdgeOf('b', 'e')) +
                  " 0.000-0.500 (55.00) | Stops:2 (55.00) | E" + std::to_string(EdgeOf('b', 'e')) +
                  " 0.500-1.000 (70.00) | e (70.00) | E" + std::to_string(EdgeOf('e', 'f')) +
                  " 0.500-0.750 (110.00) | Stops:3 (110.00)");

    EXPECT_EQ(u"One - Two", String(u"Routes", 1, u"Name"));
    EXPECT_DOUBLE_EQ(110.0, Number(u"Routes", 1, u"Total_Length"));
    EXPECT_NEAR(110.0 / (50000.0 / 60.0), Number(u"Routes", 1, u"Total_Minutes"), 1e-12);
    EXPECT_EQ(3.0, Number(u"Routes", 1, u"StopCount"));
    EXPECT_EQ(1.0, Number(u"Stops", one, u"Sequence"));
    EXPECT_EQ(2.0, Number(u"Stops", via, u"Sequence"));
    EXPECT_EQ(3.0, Number(u"Stops", two, u"Sequence"));
    EXPECT_DOUBLE_EQ(55.0, Number(u"Stops", via, u"Cumul_Length"));
    // Located on the right side of the digitized direction; travelled along, so on the right.
    EXPECT_EQ(kSideRight, Number(u"Stops", one, u"SideOfEdge"));
    EXPECT_DOUBLE_EQ(0.25, Number(u"Stops", one, u"PosAlong"));
    EXPECT_EQ(m_net.WayOid('a', 'b'), Number(u"Stops", one, u"SourceOID"));
    EXPECT_TRUE(std::isnan(Number(u"Stops", one, u"ArriveCurbApproach")));
    EXPECT_EQ(kCurbRightSide, Number(u"Stops", one, u"DepartCurbApproach"));
    EXPECT_TRUE(std::isnan(Number(u"Stops", two, u"DepartCurbApproach")));
}

TEST_F(RouteSolverTest, StopsOnTheCentreLineAreReachedOnEitherSideAlsoWhenSolvedAgain)
{
    Block();
    Open();
    // On North Street's line, 5 cm off the line of b-e (within the 10 cm of a point on it), and
    // 2 m right of South Street.
    const auto one = Add(u"Stops", Between('a', 'b', 0.5, 0.0), {{u"Name", u"One"}});
    const auto via = Add(u"Stops", Between('b', 'e', 0.5, 0.05), {{u"Name", u"Via"}});
    const auto two = Add(u"Stops", Between('e', 'f', 0.5, 2.0), {{u"Name", u"Two"}});
    for (int solve = 0; solve < 2; ++solve)
    {
        // The second solve reads the network locations the first wrote.
        SCOPED_TRACE(solve);
        ASSERT_EQ(S_OK, Solve());
        EXPECT_EQ(kCurbEitherSide, Number(u"Stops", via, u"ArriveCurbApproach"));
        EXPECT_EQ(kCurbRightSide, Number(u"Stops", two, u"ArriveCurbApproach"));
        // Left on the side they were located on (the right of the digitized direction).
        EXPECT_EQ(kCurbRightSide, Number(u"Stops", one, u"DepartCurbApproach"));
        EXPECT_NE(kCurbEitherSide, Number(u"Stops", via, u"DepartCurbApproach"));
    }
}

TEST_F(RouteSolverTest, OneWayAgainstTravelIsRefusedAndDetoured)
{
    m_net.Map(R"(
        a-------b
        |       |
        c-------d
    )",
              10.0);
    m_net.Way("ab", test::Tags().OneWay("FT"));
    m_net.Way("ac");
    m_net.Way("cd");
    m_net.Way("bd");
    Open();
    Add(u"Stops", Between('a', 'b', 0.75), {{u"Name", u"East"}});
    Add(u"Stops", Between('a', 'b', 0.25), {{u"Name", u"West"}});
    ASSERT_EQ(S_OK, Solve());
    // Westward on a-b is refused: on to b, round by d and c, and back along a-b.
    const std::string ab = "E" + std::to_string(EdgeOf('a', 'b'));
    EXPECT_EQ(Route(1, {u"Length"}),
              "Stops:1 (0.00) | " + ab + " 0.750-1.000 (20.00) | b (20.00) | E" +
                  std::to_string(EdgeOf('b', 'd')) + " 0.000-1.000 (40.00) | d (40.00) | E" +
                  std::to_string(EdgeOf('c', 'd')) + " 1.000-0.000 (120.00) | c (120.00) | E" +
                  std::to_string(EdgeOf('a', 'c')) + " 1.000-0.000 (140.00) | a (140.00) | " + ab +
                  " 0.000-0.250 (160.00) | Stops:2 (160.00)");
}

TEST_F(RouteSolverTest, StopBehindAOneWayDeadEndHasNoRoute)
{
    m_net.Map(R"(
        a-------b-------x
    )",
              10.0);
    m_net.Way("ab");
    m_net.Way("bx", test::Tags().OneWay("FT"));
    Open();
    Add(u"Stops", Between('b', 'x', 0.5), {{u"Name", u"Trapped"}});
    Add(u"Stops", Between('a', 'b', 0.5), {{u"Name", u"Out"}});
    EXPECT_EQ(SOLVER_E_NO_ROUTE, Solve());
    ComPtr<IErrorInfo> info;
    ASSERT_EQ(S_OK, GetErrorInfo(0, info.Put()));
    BSTR text = nullptr;
    info->GetDescription(&text);
    EXPECT_EQ(u"No route was found from \"Trapped\" to \"Out\".", TakeText(text));
    auto result = Result().As<ISolveResultObject>();
    VARIANT_BOOL valid = VARIANT_TRUE;
    ASSERT_EQ(S_OK, result->get_HasValidResult(&valid));
    EXPECT_EQ(VARIANT_FALSE, valid);
}

TEST_F(RouteSolverTest, NoUTurnAtAJunctionMakesADetourThatRevisitsIt)
{
    Loop();
    Open();
    // On the south side of Main Street, to be kept on the right: departing east only.
    Add(u"Stops", Between('a', 'b', 0.75),
        {{u"Name", u"Start"}, {u"CurbApproach", kCurbRightSide}});
    Add(u"Stops", Between('a', 'b', 0.25), {{u"Name", u"End"}});
    ASSERT_EQ(S_OK, Solve());
    // No U-turn at b: round the loop (only d to e is allowed) and back through b.
    const std::string ab = "E" + std::to_string(EdgeOf('a', 'b'));
    EXPECT_EQ(Route(1, {u"Length"}),
              "Stops:1 (0.00) | " + ab + " 0.500-0.667 (20.00) | b (20.00) | E" +
                  std::to_string(EdgeOf('b', 'd')) + " 0.000-1.000 (50.00) | d (50.00) | E" +
                  std::to_string(EdgeOf('d', 'e')) + " 0.000-1.000 (90.00) | e (90.00) | E" +
                  std::to_string(EdgeOf('e', 'c')) + " 0.000-1.000 (120.00) | c (120.00) | E" +
                  std::to_string(EdgeOf('b', 'c')) + " 1.000-0.667 (160.00) | b (160.00) | " + ab +
                  " 0.667-0.167 (220.00) | Stops:2 (220.00)");
    EXPECT_EQ(kCurbRightSide, Number(u"Stops", 1, u"DepartCurbApproach"));
    EXPECT_EQ(kCurbLeftSide, Number(u"Stops", 2, u"ArriveCurbApproach"));
}

TEST_F(RouteSolverTest, UTurnIsAllowedAtADeadEnd)
{
    m_net.Map(R"(
        a-------b---x
    )",
              10.0);
    m_net.Way("ab");
    m_net.Way("bx");
    Open();
    // Kept on the right while on the south side: eastward first, to the dead end x and back.
    Add(u"Stops", Between('a', 'b', 0.5), {{u"Name", u"Start"}, {u"CurbApproach", kCurbRightSide}});
    Add(u"Stops", Between('a', 'b', 0.25), {{u"Name", u"End"}});
    ASSERT_EQ(S_OK, Solve());
    const std::string ab = "E" + std::to_string(EdgeOf('a', 'b'));
    const std::string bx = "E" + std::to_string(EdgeOf('b', 'x'));
    EXPECT_EQ(Route(1, {u"Length"}), "Stops:1 (0.00) | " + ab +
                                         " 0.500-1.000 (40.00) | b (40.00) | " + bx +
                                         " 0.000-1.000 (80.00) | x (80.00) | " + bx +
                                         " 1.000-0.000 (120.00) | b (120.00) | " + ab +
                                         " 1.000-0.250 (180.00) | Stops:2 (180.00)");
}

TEST_F(RouteSolverTest, EitherSideTurnsAtTheStopInstead)
{
    Loop();
    Open();
    Add(u"Stops", Between('a', 'b', 0.75), {{u"Name", u"Start"}});
    Add(u"Stops", Between('a', 'b', 0.25), {{u"Name", u"End"}});
    ASSERT_EQ(S_OK, Solve());
    EXPECT_EQ(Route(1, {u"Length"}), "Stops:1 (0.00) | E" + std::to_string(EdgeOf('a', 'b')) +
                                         " 0.500-0.167 (40.00) | Stops:2 (40.00)");
}

TEST_F(RouteSolverTest, TwoRoutesOfOneSolveShareAnEdge)
{
    Block();
    Open();
    Add(u"Stops", Between('a', 'b', 0.5), {{u"Name", u"A1"}, {u"RouteName", u"R1"}});
    Add(u"Stops", Between('c', 'f', 0.5), {{u"Name", u"A2"}, {u"RouteName", u"R1"}});
    Add(u"Stops", Between('b', 'e', 0.5), {{u"Name", u"B1"}, {u"RouteName", u"R2"}});
    Add(u"Stops", Between('c', 'f', 0.2), {{u"Name", u"B2"}, {u"RouteName", u"R2"}});
    ASSERT_EQ(S_OK, Solve());
    EXPECT_EQ(u"R1", String(u"Routes", 1, u"Name"));
    EXPECT_EQ(u"R2", String(u"Routes", 2, u"Name"));
    const std::string bc = "E" + std::to_string(EdgeOf('b', 'c')) + " 0.500-1.000";
    EXPECT_NE(std::string::npos, Route(1).find(bc));
    EXPECT_NE(std::string::npos, Route(2).find(bc));
    EXPECT_DOUBLE_EQ(40.0 + 80.0 + 15.0, Number(u"Routes", 1, u"Total_Length"));
    EXPECT_DOUBLE_EQ(15.0 + 80.0 + 6.0, Number(u"Routes", 2, u"Total_Length"));

    // Each route's elements carry its route id; the shared edge is listed once per route.
    auto query = Result().As<ITraversalResultQuery>();
    ComPtr<ITable> edges;
    ASSERT_EQ(S_OK, query->get_ElementTable(kTraversalEdges, edges.Put()));
    ComPtr<IQueryFilter> filter;
    ASSERT_EQ(S_OK, CreateQueryFilter(filter.Put()));
    const std::string eid = std::to_string(EdgeOf('b', 'c'));
    const std::u16string where = u"EID = " + std::u16string(eid.begin(), eid.end());
    filter->put_WhereClause(Text(where));
    std::int32_t count = 0;
    ASSERT_EQ(S_OK, edges->RowCount(filter.Get(), &count));
    EXPECT_EQ(2, count);
}

// Output shape kind 3: the route's shape field carries measures, and each vertex the route's
// cumulative impedance, up to its total at the last vertex.
TEST_F(RouteSolverTest, MeasuredRouteLinesCarryTheCumulativeImpedance)
{
    Block();
    Open();
    ASSERT_EQ(S_OK,
              m_solver.As<IRouteSolver>()->put_OutputLines(kOutputShapeTrueWithMeasures));
    Add(u"Stops", Between('a', 'b', 0.5));
    Add(u"Stops", Between('e', 'f', 0.5));
    ASSERT_EQ(S_OK, Solve());
    const auto routes = Class(u"Routes");
    std::int32_t shapeIndex = -1;
    routes->FindField(Text(u"Shape"), &shapeIndex);
    ComPtr<IFields> fields;
    ASSERT_EQ(S_OK, routes->get_Fields(fields.Put()));
    ComPtr<IField> shapeField;
    ASSERT_EQ(S_OK, fields->get_Field(shapeIndex, shapeField.Put()));
    ComPtr<IGeometryDef> definition;
    ASSERT_EQ(S_OK, shapeField->get_GeometryDef(definition.Put()));
    VARIANT_BOOL hasM = VARIANT_FALSE;
    definition->get_HasM(&hasM);
    EXPECT_EQ(VARIANT_TRUE, hasM);

    ComPtr<IFeature> route;
    ASSERT_EQ(S_OK, routes->GetFeature(1, route.Put()));
    ComPtr<IGeometry> shape;
    ASSERT_EQ(S_OK, route->get_Shape(shape.Put()));
    const auto points = shape.As<IPointCollection>();
    ASSERT_TRUE(points);
    std::int32_t count = 0;
    points->get_PointCount(&count);
    ASSERT_GE(count, 3);
    double previous = -1.0;
    double measure = 0.0;
    for (std::int32_t i = 0; i < count; ++i)
    {
        ComPtr<IPoint> point;
        ASSERT_EQ(S_OK, points->get_Point(i, point.Put()));
        ASSERT_EQ(S_OK, point->get_M(&measure));
        EXPECT_GT(measure, previous) << i;
        previous = measure;
    }
    EXPECT_NEAR(Number(u"Routes", 1, u"Total_Minutes"), measure, 1e-9);

    // Other kinds keep shapes without measures.
    ASSERT_EQ(S_OK, m_solver.As<IRouteSolver>()->put_OutputLines(kOutputShapeTrue));
    ASSERT_EQ(S_OK, Solve());
    ASSERT_EQ(S_OK, Class(u"Routes")->get_Fields(fields.Put()));
    ASSERT_EQ(S_OK, fields->get_Field(shapeIndex, shapeField.Put()));
    ASSERT_EQ(S_OK, shapeField->get_GeometryDef(definition.Put()));
    definition->get_HasM(&hasM);
    EXPECT_EQ(VARIANT_FALSE, hasM);
}

TEST_F(RouteSolverTest, StopsOrderBySequenceThenObjectId)
{
    Block();
    Open();
    Add(u"Stops", Between('e', 'f', 0.5), {{u"Name", u"Last"}, {u"Sequence", 3}});
    Add(u"Stops", Between('a', 'b', 0.5), {{u"Name", u"First"}, {u"Sequence", 1}});
    Add(u"Stops", Between('b', 'c', 0.5), {{u"Name", u"Middle"}, {u"Sequence", 2}});
    ASSERT_EQ(S_OK, Solve());
    EXPECT_EQ(u"First - Last", String(u"Routes", 1, u"Name"));
    const std::string route = Route(1);
    EXPECT_EQ(0u, route.find("Stops:2 |"));
    EXPECT_NE(std::string::npos, route.find("Stops:3 |"));
    EXPECT_EQ(route.size() - std::string("Stops:1").size(), route.rfind("Stops:1"));
}

TEST_F(RouteSolverTest, LocationFromSourceFieldsIsKept)
{
    Block();
    Open();
    // North Street at 0.75 (c-side half), South Street at 0.125.
    Add(u"Stops", {0.0, 0.0},
        {{u"SourceID", 1},
         {u"SourceOID", m_net.WayOid('a', 'b')},
         {u"PosAlong", 0.75},
         {u"SideOfEdge", kSideLeft}});
    Add(u"Stops", {0.0, 0.0},
        {{u"SourceID", 1}, {u"SourceOID", m_net.WayOid('d', 'e')}, {u"PosAlong", 0.125}});
    ASSERT_EQ(S_OK, Solve());
    // West to b, down to e, west to the stop: 40 + 30 + 60.
    EXPECT_DOUBLE_EQ(130.0, Number(u"Routes", 1, u"Total_Length"));
    EXPECT_EQ(kSideLeft, Number(u"Stops", 1, u"SideOfEdge"));
    EXPECT_EQ(Route(1).substr(0, 28),
              "Stops:1 | E" + std::to_string(EdgeOf('b', 'c')) + " 0.750-0.500 | b");
}

// A square a-b-c-d with a turn feature from a-b into b-c, and two restriction attributes on the
// turn source: "NoTurn" (every turn restricted) and "NoTruckTurn" (no turn restricted).
class TurnRestrictionTest : public RouteSolverTest
{
  protected:
    void SetUp() override
    {
        m_net.Map(R"(
            a-------b
            |       |
            |       |
            d-------c
        )",
                  10.0);
        m_net.Way("ab");
        m_net.Way("bc");
        m_net.Way("cd");
        m_net.Way("da");
        m_net.Turn("abc");
    }

    static std::int32_t TurnSource(const host::NetworkDescription& description)
    {
        for (const host::SourceDescription& source : description.sources)
            if (source.elementType == kElementTurn)
                return source.id;
        return 0;
    }

    static void AddRestriction(host::NetworkDescription& description,
                               std::int32_t id,
                               const char16_t* name,
                               host::EvaluatorDescription onTurns)
    {
        description.attributes.push_back(
            {id,
             name,
             kUsageRestriction,
             kDataBoolean,
             kUnitsUnknown,
             {{u"Restriction Usage", kParameterRestrictionUsage, -1.0}},
             {std::move(onTurns), {0, 0, u"constant", u"", 0.0}}});
    }

    // Adds "NoTurn" and "NoTruckTurn", opens the network and places the stops halfway along a-b
    // and halfway down b-c: 40 + 15 m through the turn at b, or back west round by a, d and c:
    // 40 + 30 + 80 + 15 m.
    void Finish(host::NetworkDescription description)
    {
        const std::int32_t turns = TurnSource(description);
        ASSERT_NE(0, turns);
        AddRestriction(description, 6, u"NoTurn", {turns, 0, u"constant", u"", 1.0});
        AddRestriction(description, 7, u"NoTruckTurn", {turns, 0, u"constant", u"", 0.0});
        OpenDescription(description);
        Add(u"Stops", Between('a', 'b', 0.5), {{u"Name", u"North"}});
        Add(u"Stops", Between('b', 'c', 0.5), {{u"Name", u"East"}});
        auto settings = m_solver.As<ISolverSettings>();
        ASSERT_EQ(S_OK, settings->put_ImpedanceAttributeName(Text(u"Length")));
    }

    std::string ThroughTheTurn() const
    {
        return "Stops:1 | E" + std::to_string(EdgeOf('a', 'b')) + " 0.500-1.000 | b | T1 | E" +
               std::to_string(EdgeOf('b', 'c')) + " 0.000-0.500 | Stops:2";
    }

    void ExpectDetour()
    {
        EXPECT_EQ(std::string::npos, Route(1).find(" | T"));
        EXPECT_NE(std::string::npos, Route(1).find("E" + std::to_string(EdgeOf('c', 'd'))));
        EXPECT_DOUBLE_EQ(165.0, Number(u"Routes", 1, u"Total_Length"));
    }
};

TEST_F(TurnRestrictionTest, TurnNoRestrictionInUseProhibitsIsPassed)
{
    struct Case
    {
        const char* what;
        std::vector<std::u16string> restrictions;
    };
    const Case cases[] = {
        {"no restriction in use", {}},
        {"restrictions in use that leave the turn open", {u"Oneway", u"NoTruckTurn"}},
    };
    ASSERT_NO_FATAL_FAILURE(Finish(m_net.Description()));
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        UseRestrictions(c.restrictions);
        ASSERT_EQ(S_OK, Solve());
        EXPECT_EQ(ThroughTheTurn(), Route(1));
        EXPECT_DOUBLE_EQ(55.0, Number(u"Routes", 1, u"Total_Length"));
    }
}

TEST_F(TurnRestrictionTest, TurnAProhibitingRestrictionInUseFlagsIsRefused)
{
    struct Case
    {
        const char* what;
        std::optional<std::vector<std::u16string>> restrictions; // none: the solver's default
    };
    const Case cases[] = {
        {"every restriction of the network, by default", std::nullopt},
        {"the turn restriction alone", std::vector<std::u16string>{u"NoTurn"}},
        {"the turn restriction among others",
         std::vector<std::u16string>{u"NoTruckTurn", u"NoTurn", u"Oneway"}},
    };
    ASSERT_NO_FATAL_FAILURE(Finish(m_net.Description()));
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        if (c.restrictions)
            UseRestrictions(*c.restrictions);
        ASSERT_EQ(S_OK, Solve());
        ExpectDetour();
    }
}

TEST_F(TurnRestrictionTest, TurnProhibitedByOneOfTwoFeaturesOnTheSameEdgesIsRefused)
{
    // A second turn feature over the same edges; only it has "Banned" set.
    m_net.Turn("abc");
    host::NetworkDescription description = m_net.Description();
    for (host::ClassDescription& cls : description.classes)
        if (cls.name == u"Turns")
        {
            ASSERT_EQ(2u, cls.rows.size());
            cls.fields.push_back({u"Banned", kFieldInteger, 0});
            cls.rows[1].values.push_back({u"Banned", std::int32_t{1}});
        }
    AddRestriction(description, 8, u"Banned",
                   {TurnSource(description), 0, u"field", u"Banned", 0.0});
    ASSERT_NO_FATAL_FAILURE(Finish(description));
    UseRestrictions({u"Banned"});
    ASSERT_EQ(S_OK, Solve());
    ExpectDetour();
    UseRestrictions({});
    ASSERT_EQ(S_OK, Solve());
    EXPECT_DOUBLE_EQ(55.0, Number(u"Routes", 1, u"Total_Length"));
}

// A street a-b whose both ends are dead ends, with one U-turn feature that "NoTurn" prohibits.
class UTurnBanTest : public TurnRestrictionTest
{
  protected:
    void SetUp() override
    {
        m_net.Map(R"(
            a-------b
        )",
                  10.0);
        m_net.Way("ab");
    }

    // Departs east only from the middle and ends a quarter along: a U-turn at b is needed.
    HRESULT SolveWithBan(const char* uTurn)
    {
        m_net.Turn(uTurn);
        host::NetworkDescription description = m_net.Description();
        AddRestriction(description, 6, u"NoTurn",
                       {TurnSource(description), 0, u"constant", u"", 1.0});
        OpenDescription(description);
        Add(u"Stops", Between('a', 'b', 0.5),
            {{u"Name", u"Start"}, {u"CurbApproach", kCurbRightSide}});
        Add(u"Stops", Between('a', 'b', 0.25), {{u"Name", u"End"}});
        auto settings = m_solver.As<ISolverSettings>();
        EXPECT_EQ(S_OK, settings->put_ImpedanceAttributeName(Text(u"Length")));
        return Solve();
    }
};

TEST_F(UTurnBanTest, BanAtTheFarEndRefusesTheUTurnThere)
{
    EXPECT_EQ(SOLVER_E_NO_ROUTE, SolveWithBan("aba"));
}

TEST_F(UTurnBanTest, BanAtTheNearEndLeavesTheUTurnAtTheFarEndOpen)
{
    ASSERT_EQ(S_OK, SolveWithBan("bab"));
    EXPECT_DOUBLE_EQ(100.0, Number(u"Routes", 1, u"Total_Length"));
}

TEST_F(RouteSolverTest, StopOnAJunctionStartsOnTheEdgeTheRouteDrives)
{
    // b is where North Street's two edges and b-e meet: the route leaves it down b-e, with no
    // piece of North Street before.
    Block();
    Open();
    const auto start = Add(u"Stops", m_net.Point('b'), {{u"Name", u"Corner"}});
    Add(u"Stops", Between('b', 'e', 0.5), {{u"Name", u"Down"}});
    ASSERT_EQ(S_OK, Solve());
    const std::string be = "E" + std::to_string(EdgeOf('b', 'e'));
    EXPECT_EQ(Route(1), "Stops:1 | " + be + " 0.000-0.500 | Stops:2");
    EXPECT_EQ(m_net.WayOid('b', 'e'), Number(u"Stops", start, u"SourceOID"));
    EXPECT_DOUBLE_EQ(0.0, Number(u"Stops", start, u"PosAlong"));
    EXPECT_DOUBLE_EQ(15.0, Number(u"Routes", 1, u"Total_Length"));
}

TEST_F(RouteSolverTest, StopOnAJunctionEndsOnTheEdgeTheRouteArrivesBy)
{
    // e is where South Street's two edges and b-e meet: the route arrives down b-e and ends
    // there, with no piece of South Street after.
    Block();
    Open();
    Add(u"Stops", Between('a', 'b', 0.5), {{u"Name", u"North"}});
    const auto end = Add(u"Stops", m_net.Point('e'), {{u"Name", u"Corner"}});
    ASSERT_EQ(S_OK, Solve());
    EXPECT_EQ(Route(1), "Stops:1 | E" + std::to_string(EdgeOf('a', 'b')) + " 0.250-0.500 | b | E" +
                            std::to_string(EdgeOf('b', 'e')) + " 0.000-1.000 | Stops:2");
    EXPECT_EQ(m_net.WayOid('b', 'e'), Number(u"Stops", end, u"SourceOID"));
    EXPECT_DOUBLE_EQ(1.0, Number(u"Stops", end, u"PosAlong"));
    EXPECT_DOUBLE_EQ(70.0, Number(u"Routes", 1, u"Total_Length"));
}

TEST_F(RouteSolverTest, RestrictionNotUsedByDefaultIsLeftOutOfANewSolver)
{
    // "Oneway" kept for callers that ask for it: a new solver drives a-b against its direction.
    m_net.Map(R"(
        a-------b
    )",
              10.0);
    m_net.Way("ab", test::Tags().OneWay("FT"));
    host::NetworkDescription description = m_net.Description();
    for (host::AttributeDescription& a : description.attributes)
        if (a.name == u"Oneway")
            a.useByDefault = false;
    OpenDescription(description);
    ComPtr<INetworkAttribute> oneway;
    ASSERT_EQ(S_OK, m_dataset->get_AttributeByName(Text(u"Oneway"), oneway.Put()));
    auto defaults = oneway.As<INetworkAttribute2>();
    ASSERT_TRUE(defaults);
    VARIANT_BOOL use = VARIANT_TRUE;
    ASSERT_EQ(S_OK, defaults->get_UseByDefault(&use));
    EXPECT_EQ(VARIANT_FALSE, use);
    auto restrictions = m_solver.As<ISolverRestrictions>();
    std::int32_t count = -1;
    ASSERT_EQ(S_OK, restrictions->get_RestrictionAttributeCount(&count));
    EXPECT_EQ(0, count);
    Add(u"Stops", Between('a', 'b', 0.75), {{u"Name", u"East"}});
    Add(u"Stops", Between('a', 'b', 0.25), {{u"Name", u"West"}});
    ASSERT_EQ(S_OK, Solve());
    EXPECT_DOUBLE_EQ(40.0, Number(u"Routes", 1, u"Total_Length"));
    // Asked for by name, it binds.
    UseRestrictions({u"Oneway"});
    EXPECT_EQ(SOLVER_E_NO_ROUTE, Solve());
}

// A road in from a touches the clockwise one-way roundabout n-p-r-q at the one junction n, and a
// road out leaves there too: to e beside the road in, on the side the roundabout's traffic comes
// from (the road's other carriageway, across the roundabout), or to d on the other side (the
// first exit in the roundabout's direction).
class RoundaboutTest : public RouteSolverTest
{
  protected:
    void Build(const char* out)
    {
        m_net.Map(R"(
            d
            |
            |
    a-------n---p
            |   |
    e       q---r
        )",
                  10.0);
        m_net.Way("an", test::Tags().Name(u"Road In").OneWay("FT"));
        m_net.Way(out, test::Tags().Name(u"Road Out").OneWay("FT"));
        for (const char* ring : {"np", "pr", "rq", "qn"})
            m_net.Way(ring, test::Tags().Name(u"Circle").Roundabout().OneWay("FT"));
        Open();
        Add(u"Stops", Between('a', 'n', 0.5), {{u"Name", u"In"}});
        Add(u"Stops", Between(out[0], out[1], 0.5), {{u"Name", u"Out"}});
    }
};

TEST_F(RoundaboutTest, CarArrivingOnTheRoadGoesRoundRatherThanAcross)
{
    Build("ne");
    ASSERT_EQ(S_OK, Solve());
    // 40 m in, 120 m round, half of n-e out.
    const std::string route = Route(1);
    EXPECT_NE(std::string::npos, route.find("E" + std::to_string(EdgeOf('n', 'p'))));
    EXPECT_NE(std::string::npos, route.find("E" + std::to_string(EdgeOf('q', 'n'))));
    EXPECT_NEAR(160.0 + std::hypot(80.0, 20.0) / 2, Number(u"Routes", 1, u"Total_Length"), 1e-9);
}

TEST_F(RoundaboutTest, FirstExitAtTheNodeOfEntryIsTakenWithoutALap)
{
    Build("nd");
    ASSERT_EQ(S_OK, Solve());
    // 40 m in, 15 m out: the exit comes before the roundabout in its direction.
    EXPECT_EQ(std::string::npos, Route(1).find("E" + std::to_string(EdgeOf('n', 'p'))));
    EXPECT_DOUBLE_EQ(55.0, Number(u"Routes", 1, u"Total_Length"));
}

TEST_F(RoundaboutTest, WithoutTheOneWayTheRoundaboutBindsNothing)
{
    // Walking, say: the roundabout is open both ways, and the road is left at once.
    Build("ne");
    UseRestrictions({});
    ASSERT_EQ(S_OK, Solve());
    EXPECT_NEAR(40.0 + std::hypot(80.0, 20.0) / 2, Number(u"Routes", 1, u"Total_Length"), 1e-9);
}

TEST_F(RouteSolverTest, CarDeadEndWhereAFootwayGoesOnAllowsAUTurn)
{
    // x ends the street for cars; the footway x-y goes on, closed to cars by "Oneway".
    m_net.Map(R"(
        a-------b---x---y
    )",
              10.0);
    m_net.Way("ab");
    m_net.Way("bx");
    m_net.Way("xy", test::Tags().Name(u"Footway").OneWay("N"));
    Open();
    Add(u"Stops", Between('a', 'b', 0.5), {{u"Name", u"Start"}, {u"CurbApproach", kCurbRightSide}});
    Add(u"Stops", Between('a', 'b', 0.25), {{u"Name", u"End"}});
    ASSERT_EQ(S_OK, Solve());
    // East to x, the U-turn there, and back: 40 + 40 + 40 + 60.
    EXPECT_DOUBLE_EQ(180.0, Number(u"Routes", 1, u"Total_Length"));
}

// A street a-b and, nearer to the stops, a way b-c that the "Oneway" restriction closes both ways
// (a footway closed to cars, say).
class ClosedEdgeLocationTest : public RouteSolverTest
{
  protected:
    void SetUp() override
    {
        m_net.Map(R"(
            a-------b
                    |
                    |
                    c
        )",
                  10.0);
        m_net.Way("ab", test::Tags().Name(u"Street"));
        m_net.Way("bc", test::Tags().Name(u"Footway").OneWay("N"));
    }
};

TEST_F(ClosedEdgeLocationTest, StopIsNotLocatedOnAnEdgeClosedBothWays)
{
    struct Case
    {
        const char* what;
        bool restricted; // the solver's default, "Oneway" in use; else none
        char from, to;   // where the stop is located
        double posAlong;
        double length;
    };
    const Case cases[] = {
        {"closed: on the street's end instead", true, 'a', 'b', 1.0, 60.0},
        {"open without the restriction: on the way", false, 'b', 'c', 0.5, 75.0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Open();
        if (!c.restricted)
            UseRestrictions({});
        // 1 m east of the closed way, 15 m from the street's end at b.
        const auto near = Add(u"Stops", Between('b', 'c', 0.5, -1.0), {{u"Name", u"Near"}});
        const auto street = Add(u"Stops", Between('a', 'b', 0.25), {{u"Name", u"Street"}});
        ASSERT_EQ(S_OK, Solve());
        EXPECT_EQ(m_net.WayOid(c.from, c.to), Number(u"Stops", near, u"SourceOID"));
        EXPECT_DOUBLE_EQ(c.posAlong, Number(u"Stops", near, u"PosAlong"));
        EXPECT_EQ(m_net.WayOid('a', 'b'), Number(u"Stops", street, u"SourceOID"));
        EXPECT_DOUBLE_EQ(c.length, Number(u"Routes", 1, u"Total_Length"));
    }
}

TEST_F(ClosedEdgeLocationTest, GivenLocationOnAnEdgeClosedBothWaysIsUnlocated)
{
    Open();
    Add(u"Stops", Between('a', 'b', 0.25), {{u"Name", u"Street"}});
    Add(u"Stops", {0.0, 0.0},
        {{u"Name", u"Given"},
         {u"SourceID", 1},
         {u"SourceOID", m_net.WayOid('b', 'c')},
         {u"PosAlong", 0.5}});
    EXPECT_EQ(SOLVER_E_UNLOCATED, Solve());
    EXPECT_EQ(u"The location of \"Given\" is on an edge that the restrictions in use close both "
              u"ways.",
              LastError());
    // Open without the restriction: the location holds, 60 + 15 m away.
    UseRestrictions({});
    ASSERT_EQ(S_OK, Solve());
    EXPECT_DOUBLE_EQ(75.0, Number(u"Routes", 1, u"Total_Length"));
}

TEST_F(RouteSolverTest, NetworkWithoutAnOpenEdgeLocatesNoStop)
{
    m_net.Map(R"(
        a-------b
    )",
              10.0);
    m_net.Way("ab", test::Tags().OneWay("N"));
    Open();
    Add(u"Stops", Between('a', 'b', 0.25), {{u"Name", u"West"}});
    Add(u"Stops", Between('a', 'b', 0.75), {{u"Name", u"East"}});
    EXPECT_EQ(SOLVER_E_UNLOCATED, Solve());
    EXPECT_EQ(u"The network has no edge open to travel under the restrictions in use to locate "
              u"\"West\" on.",
              LastError());
    UseRestrictions({});
    EXPECT_EQ(S_OK, Solve());
}

TEST_F(RouteSolverTest, FailuresOfTheInputs)
{
    Block();
    Open();
    Add(u"Stops", Between('a', 'b', 0.5));
    EXPECT_EQ(SOLVER_E_NO_STOPS, Solve());

    auto settings = m_solver.As<ISolverSettings>();
    ASSERT_EQ(S_OK, settings->put_ImpedanceAttributeName(Text(u"Oneway")));
    Add(u"Stops", Between('b', 'c', 0.5));
    EXPECT_EQ(SOLVER_E_BAD_SETTINGS, Solve());
    ASSERT_EQ(S_OK, settings->put_ImpedanceAttributeName(Text(u"Length")));
    auto restrictions = m_solver.As<ISolverRestrictions>();
    ASSERT_EQ(S_OK, restrictions->AddRestrictionAttributeName(Text(u"Length")));
    EXPECT_EQ(SOLVER_E_BAD_SETTINGS, Solve());
    ASSERT_EQ(S_OK, restrictions->RemoveAllRestrictionAttributeNames());
    EXPECT_EQ(S_OK, Solve());

    // A row with neither a location nor a point cannot be located.
    ComPtr<IFeature> bare;
    ASSERT_EQ(S_OK, Class(u"Stops")->CreateFeature(bare.Put()));
    ASSERT_EQ(S_OK, bare->Store());
    EXPECT_EQ(SOLVER_E_UNLOCATED, Solve());
}

TEST_F(RouteSolverTest, CancelledSolveLeavesNoResult)
{
    Block();
    Open();
    Add(u"Stops", Between('a', 'b', 0.5));
    Add(u"Stops", Between('e', 'f', 0.5));
    ASSERT_EQ(S_OK, Solve());
    ComPtr<ICancelTracker> tracker;
    ASSERT_EQ(S_OK, CreateCancelTracker(tracker.Put()));
    tracker->Cancel();
    EXPECT_EQ(SOLVER_E_CANCELLED, Solve(tracker.Get()));
    VARIANT_BOOL valid = VARIANT_TRUE;
    Result().As<ISolveResultObject>()->get_HasValidResult(&valid);
    EXPECT_EQ(VARIANT_FALSE, valid);
    std::int32_t rows = -1;
    Class(u"Routes")->FeatureCount(nullptr, &rows);
    EXPECT_EQ(0, rows);
    tracker->Reset();
    EXPECT_EQ(S_OK, Solve(tracker.Get()));
    Class(u"Routes")->FeatureCount(nullptr, &rows);
    EXPECT_EQ(1, rows);
}
// An agent that counts how often the solver tells it its solve data are gone.
class CountingAgent final : public ComObject<IRVAgent>
{
  public:
    HRESULT get_Name(BSTR* name) override { return com::PutText(name, u"CountingAgent"); }
    HRESULT IsValidFor(INetworkDataset*, ISolverContextReference*, VARIANT_BOOL* valid) override
    {
        *valid = VARIANT_TRUE;
        return S_OK;
    }
    HRESULT Initialize(INetworkDataset*, ISolverContextReference*) override { return S_OK; }
    HRESULT InvalidateSolveData() override
    {
        ++invalidations;
        SetErrorInfo(0, nullptr); // as an agent reporting a failure of its own would
        return E_FAIL;            // ignored by the solver
    }
    HRESULT ApplyNetworkDefaults() override { return S_OK; }

    int invalidations = 0;
};

TEST_F(RouteSolverTest, EverySolveTellsTheAgentsOfTheSetOnceFailedOrNot)
{
    Block();
    Open();
    ComPtr<IAgentSet> agents;
    ASSERT_EQ(S_OK, m_context->get_Agents(agents.Put()));
    const ComPtr<CountingAgent> agent = MakeObject<CountingAgent>();
    ComPtr<ICancelTracker> notAnAgent;
    ASSERT_EQ(S_OK, CreateCancelTracker(notAnAgent.Put()));
    ASSERT_EQ(S_OK, agents->Add(Text(u"Directions"), static_cast<IRVAgent*>(agent.Get())));
    ASSERT_EQ(S_OK, agents->Add(Text(u"Other"), notAnAgent.Get()));

    Add(u"Stops", Between('a', 'b', 0.5));
    Add(u"Stops", Between('e', 'f', 0.5));
    ASSERT_EQ(S_OK, Solve());
    EXPECT_EQ(1, agent->invalidations);
    ComPtr<ICancelTracker> tracker;
    ASSERT_EQ(S_OK, CreateCancelTracker(tracker.Put()));
    tracker->Cancel();
    EXPECT_EQ(SOLVER_E_CANCELLED, Solve(tracker.Get()));
    EXPECT_EQ(2, agent->invalidations);
    // The failure's own message survives the agents being told.
    EXPECT_FALSE(LastError().empty());
    ASSERT_EQ(S_OK, Solve());
    EXPECT_EQ(3, agent->invalidations);
}
} // namespace
} // namespace rovadel::host::solvertest
