// The preparation of a solve's data on ASCII-map solves, by the route solver and the
// closest-facility solver: the route model and the generator it leaves, what it keeps on failure,
// the network adapter it builds once, and the check of prepared data before a run.

#include "agents/SolveDataPreparation.h"

#include "AgentCoreFixture.h"
#include "agents/AgentFailures.h"
#include "agents/PreparedDataCheck.h"
#include "com/NameTables.h"
#include "generator/CDirGeneratorI.h"
#include "host/ComObject.h"
#include "host/NetworkIds.h"
#include "route/CPathI.h"
#include "support/geodatabase/CountingFeatureClass.h"

#include <string>

namespace rovadel::host::solvertest
{
namespace
{
// Runs the preparation of an agent core against solved streets and checks what it leaves in the
// core. A test solves, binds a core to the solve, calls PrepareSolveData and, where the generator
// matters, ConfigureGenerator after it. The first suite runs each test once per solver kind; the
// second uses the route solver alone and changes the stops between preparation and check. Failures
// are read from the returned result and from the pending error and message kept in the core. The
// narrowing helper copies character by character, which suits only ASCII text such as the where
// clauses compared here.
std::string Narrow(std::u16string_view text) { return std::string(text.begin(), text.end()); }

// The parameter is true for the closest-facility solver and false for the route solver. Tests
// branch on ClosestFacility() only where the two differ.
class SolveDataPreparationTest : public AgentCoreFixture, public ::testing::WithParamInterface<bool>
{
  protected:
    bool ClosestFacility() const { return GetParam(); }

    // The street map solved: a route from near a to near d, or the way from an incident near a
    // to the facility near d.
    void Solved()
    {
        Street();
        // The same parameter picks the solver to open and, below, the classes that receive the two
        // locations, so both kinds yield a single route over the same stretch of street.
        Open(ClosestFacility());
        if (ClosestFacility())
        {
            Add(u"Incidents", Between('a', 'b', 0.5), {{u"Name", u"Incident"}});
            Add(u"Facilities", Between('c', 'd', 0.5), {{u"Name", u"Facility"}});
        }
        else
        {
            Add(u"Stops", Between('a', 'b', 0.5), {{u"Name", u"One"}});
            Add(u"Stops", Between('c', 'd', 0.5), {{u"Name", u"Two"}});
        }
        ASSERT_EQ(S_OK, Solve());
    }

    // Invalidates the context's result by a cancelled solve.
    void CancelledSolve()
    {
        ComPtr<ICancelTracker> tracker;
        ASSERT_EQ(S_OK, CreateCancelTracker(tracker.Put()));
        // The tracker is cancelled before the solve begins, so the failure does not depend on how
        // fast the solve runs.
        tracker->Cancel();
        ASSERT_TRUE(FAILED(Solve(tracker.Get())));
    }

    // PrepareSolveData, then ConfigureGenerator, as an agent runs them.
    static HRESULT Prepare(CDirAgentCore& core)
    {
        // The generator is configured only after the data are prepared, and a failure skips the
        // remaining steps. Prepared is set only when both succeeded; after a failure it keeps its
        // former value.
        HRESULT hr = PrepareSolveData(core);
        if (SUCCEEDED(hr))
            hr = core.ConfigureGenerator();
        if (SUCCEEDED(hr))
            core.Prepared = kCorePrepared;
        return hr;
    }
};

TEST_P(SolveDataPreparationTest, PreparedSolveGeneratesAndGivesTheGeneratorModeAndUnits)
{
    Solved();
    CDirAgentCore core;
    ASSERT_EQ(S_OK, Bind(core));
    ASSERT_EQ(S_OK, Prepare(core));
    ASSERT_TRUE(core.Route);
    ASSERT_EQ(1u, core.Route->GetPathCount());
    EXPECT_TRUE(core.PathCache && core.JunctionsCache && core.TurnsCache);
    CMyUnkPtr<CPathI> path;
    ASSERT_TRUE(core.Route->GetPath(0, path));
    // Generating is the real proof that the preparation is complete: the path must end up with
    // directions, not merely exist.
    EXPECT_EQ(kGenerateSucceeded, core.Generator->Generate(path, nullptr, nullptr));
    EXPECT_TRUE(*path->GetDirections());
    // The routes class must still be found, with its one route, after the tables have been reset.
    ResetNetworkTables(core);
    std::int32_t routes = 0;
    EXPECT_EQ(S_OK, FindRoutesClass(core, &routes));
    EXPECT_EQ(1, routes);

    const std::pair<std::int32_t, std::uint32_t> modes[] = {
        {tovuDOTStandard, kGenModeStandard},
        {tovuDOTComplete, kGenModeComplete},
        {tovuDOTCompleteNoEvents, kGenModeCompleteNoEvents},
        {tovuDOTInstructionsOnly, kGenModeInstructionsOnly},
        {tovuDOTSummaryOnly, kGenModeSummaryOnly},
    };
    // The type is set on the core, but the mode is read from the generator, so ConfigureGenerator
    // has to run between the two in each round. One core serves all rounds, which shows that it
    // can be configured again without a new preparation.
    for (const auto& [type, mode] : modes)
    {
        SCOPED_TRACE(type);
        ASSERT_EQ(S_OK, core.SetOutputType(type));
        ASSERT_EQ(S_OK, core.ConfigureGenerator());
        EXPECT_EQ(mode, core.Generator->GetMode());
    }
    const std::pair<std::int32_t, std::uint32_t> units[] = {
        {tovuRVUKilometers, kLengthUnitKilometer},
        {tovuRVUMeters, kLengthUnitMeter},
        {tovuRVUFeet, kLengthUnitFoot},
        {tovuRVUYards, kLengthUnitYard},
        {tovuRVUMiles, kLengthUnitMile},
    };
    // Length units follow the same path as the output type: set on the core, carried over by
    // ConfigureGenerator, read from the generator.
    for (const auto& [code, index] : units)
    {
        SCOPED_TRACE(code);
        ASSERT_EQ(S_OK, core.SetLengthUnits(code));
        ASSERT_EQ(S_OK, core.ConfigureGenerator());
        EXPECT_EQ(index, core.Generator->GetLengthUnits());
    }
}

TEST_P(SolveDataPreparationTest, NoValidSolveGives108AndKeepsTheDataOfThePreviousPreparation)
{
    Solved();
    CDirAgentCore core;
    ASSERT_EQ(S_OK, Bind(core));
    ASSERT_EQ(S_OK, Prepare(core));
    // These raw pointers serve only to compare identity later and are not dereferenced. Equal
    // pointers after the failure mean the old route and cache were neither released nor replaced.
    const CRouteIm* route = core.Route.Get();
    const CRVPathCache* cache = core.PathCache.Get();
    CancelledSolve();
    // Cleared so that the 1 expected below can come only from the failing preparation.
    core.PendingError = 0;
    EXPECT_EQ(DIRECTIONS_E_NO_SOLVE, PrepareSolveData(core));
    // Pins the numeric value of the error code, so that a changed constant is noticed even if
    // every use of it changes along.
    EXPECT_EQ(MakeHResult(0x80045026u), DIRECTIONS_E_NO_SOLVE);
    EXPECT_EQ(1, core.PendingError);
    EXPECT_EQ(108, core.PendingMessage);
    EXPECT_EQ(route, core.Route.Get());
    EXPECT_EQ(cache, core.PathCache.Get());
    // The check before a run refuses for the same reason as the preparation, although the core
    // still holds its earlier route.
    EXPECT_EQ(DIRECTIONS_E_NO_SOLVE, ReloadRouteStops(core));
}

TEST_P(SolveDataPreparationTest, AdapterThatCannotInitialiseIsBuiltAgainOnceTheNetworkCan)
{
    Solved();
    CDirAgentCore core;
    ASSERT_EQ(S_OK, Bind(core));
    {
        // The network's edges lack what the adapter needs of them, as in a network that is not
        // built: every preparation asks the user to rebuild it.
        ScopedClassRefusal refusal(ids::CLSID_NetworkEdge, IidOf<INetworkEdgeContainment>());
        // The second attempt shows that a failed build leaves nothing behind: with Network still
        // empty, the adapter is tried again and the same message is recorded.
        for (int attempt = 0; attempt < 2; ++attempt)
        {
            SCOPED_TRACE(attempt);
            core.PendingError = 0;
            EXPECT_EQ(DIRECTIONS_E_REBUILD_REQUIRED, PrepareSolveData(core));
            EXPECT_EQ(109, core.PendingMessage);
            EXPECT_FALSE(core.Network);
        }
    }
    // The refusal ended with the block, and the same core now succeeds without being bound again.
    ASSERT_EQ(S_OK, Prepare(core));
    ASSERT_TRUE(core.Network);
    // A second preparation keeps the adapter.
    const CRVDirNetwork* network = core.Network.Get();
    // The pointer comparison that follows shows that the adapter is reused and not rebuilt on each
    // preparation.
    ASSERT_EQ(S_OK, Prepare(core));
    EXPECT_EQ(network, core.Network.Get());
}

TEST_P(SolveDataPreparationTest, StyleStoredBeforeConfigurationIsCheckedWhenItCompletes)
{
    Solved();
    CDirAgentCore core;
    // The name is stored before the core is bound and is checked only by Bind, which also replaces
    // the spelling given with that of the known style: "walking" becomes "Walking".
    ASSERT_EQ(S_OK, core.SetStyleName(u"walking"));
    ASSERT_EQ(S_OK, Bind(core));
    EXPECT_EQ(u"Walking", std::u16string(core.StyleName.GetText()));
    EXPECT_EQ(0, core.PendingError);
    ASSERT_EQ(S_OK, Prepare(core));
    EXPECT_EQ(u"Walking", std::u16string(core.Generator->GetCurrentStyleName()));

    CDirAgentCore unknown;
    // An unknown name is accepted here with S_OK as well. Bind succeeds too, but records message
    // 120 and falls back to "Driving", so a caller who looks only at the results would miss the
    // change.
    ASSERT_EQ(S_OK, unknown.SetStyleName(u"Scenic"));
    ASSERT_EQ(S_OK, Bind(unknown));
    EXPECT_EQ(1, unknown.PendingError);
    EXPECT_EQ(120, unknown.PendingMessage);
    EXPECT_EQ(u"Driving", std::u16string(unknown.StyleName.GetText()));
    ASSERT_EQ(S_OK, Prepare(unknown));
    EXPECT_EQ(u"Driving", std::u16string(unknown.Generator->GetCurrentStyleName()));
}

TEST_P(SolveDataPreparationTest, TimeWindowsNeedTheImpedanceAsTheDirectionsTimeAttribute)
{
    Solved();
    ComPtr<IRouteSolver> route;
    if (!ClosestFacility())
    {
        ASSERT_TRUE(SUCCEEDED(m_solver.As(route)) && route);
        // The option is set after the solve, so the solve itself ran without time windows. The
        // preparation must nevertheless see it.
        ASSERT_EQ(S_OK, route->put_UseTimeWindows(VARIANT_TRUE));
    }
    CDirAgentCore core;
    ASSERT_EQ(S_OK, Bind(core));
    // "Length" is an attribute the core accepts as time attribute but is not the impedance of the
    // solve. The conflict therefore surfaces only in PrepareSolveData.
    ASSERT_EQ(S_OK, core.SetTimeAttributeName(u"Length"));
    const HRESULT hr = PrepareSolveData(core);
    if (ClosestFacility())
        EXPECT_EQ(S_OK, hr) << "a closest-facility solve has no time windows";
    else
    {
        EXPECT_EQ(DIRECTIONS_E_TIME_WINDOWS_ATTRIBUTE, hr);
        EXPECT_EQ(124, core.PendingMessage);
        // The lower-case name is enough, so the match with the impedance ignores case. The same
        // core then prepares successfully, which shows that the earlier failure does not stick.
        ASSERT_EQ(S_OK, core.SetTimeAttributeName(u"minutes"));
        EXPECT_EQ(S_OK, PrepareSolveData(core));
        EXPECT_TRUE(core.UseTimeWindows);
    }
}

TEST_P(SolveDataPreparationTest, RouteWhereClauseNamesOnlyTheRouteAndStopClassIds)
{
    Solved();
    CDirAgentCore core;
    ASSERT_EQ(S_OK, Bind(core));
    ComPtr<ITraversalResultElementTables> tables = Result().As<ITraversalResultElementTables>();
    ASSERT_TRUE(tables);
    ComPtr<ITable> junctions;
    ASSERT_EQ(S_OK, tables->get_ElementTable(kTraversalJunctions, junctions.Put()));
    // The wrapper stands in front of the real junctions table and records each where clause, so
    // the text can be compared while the query still has a table to run on.
    const ComPtr<test::CountingFeatureClass> counting =
        MakeObject<test::CountingFeatureClass>(junctions.As<IFeatureClass>().Get());
    // Two equal class IDs shrink to one comparison: 3 and 3 give "SourceID = 3". Different IDs are
    // joined by OR and put in parentheses when the route is named too. AND binds tighter than OR,
    // so without them "RouteID = 7 AND SourceID = 4 OR SourceID = 5" would also return class 5
    // rows of other routes.
    const struct
    {
        bool routeId;
        std::uint32_t first;
        std::uint32_t second;
        const char* clause;
    } cases[] = {
        {true, 3, 3, "RouteID = 7 AND SourceID = 3"},
        {true, 4, 5, "RouteID = 7 AND (SourceID = 4 OR SourceID = 5)"},
        {false, 3, 3, "SourceID = 3"},
        {false, 4, 5, "SourceID = 4 OR SourceID = 5"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.clause);
        // Emptied for each case, so the size of 1 checked below means that one call makes exactly
        // one query.
        counting->whereClauses.clear();
        ComPtr<ICursor> cursor;
        ASSERT_EQ(S_OK, BuildRouteWhereClause(core, counting.As<ITable>().Get(), c.routeId, 7,
                                              c.first, c.second, cursor.Put()));
        EXPECT_TRUE(cursor);
        ASSERT_EQ(1u, counting->whereClauses.size());
        EXPECT_EQ(c.clause, Narrow(counting->whereClauses[0]));
    }
    ComPtr<ICursor> cursor;
    // A missing output pointer and a missing table are each refused with E_POINTER.
    EXPECT_EQ(E_POINTER, BuildRouteWhereClause(core, junctions.Get(), true, 1, 1, 1, nullptr));
    EXPECT_EQ(E_POINTER, BuildRouteWhereClause(core, nullptr, true, 1, 1, 1, cursor.Put()));
}

// The generated suffix names the solver in the test output in place of the index of the parameter.
INSTANTIATE_TEST_SUITE_P(Solvers,
                         SolveDataPreparationTest,
                         ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& solver)
                         { return solver.param ? "ClosestFacility" : "Route"; });

// Keeps the IDs of the stops of each route, so that a test can remove chosen stops after the
// preparation and see how ReloadRouteStops judges data that no longer match.
class PreparedDataCheckTest : public AgentCoreFixture
{
  protected:
    // Two routes along Main Street, "East" from near a to near c and "West" from near d to near b.
    void TwoRoutes()
    {
        Street();
        Open();
        m_east = {Add(u"Stops", Between('a', 'b', 0.5), {{u"RouteName", u"East"}}),
                  Add(u"Stops", Between('b', 'c', 0.5), {{u"RouteName", u"East"}})};
        // The IDs stand in the order of adding: m_west[0] is the start near d and m_west[1] the
        // end near b.
        m_west = {Add(u"Stops", Between('c', 'd', 0.5), {{u"RouteName", u"West"}}),
                  Add(u"Stops", Between('a', 'b', 0.8), {{u"RouteName", u"West"}})};
        ASSERT_EQ(S_OK, Solve());
    }

    // Removes the stop from the input class; the test must solve again for the result to reflect
    // it. A failed ASSERT here leaves only this helper, so the calling test would go on.
    void Delete(std::int32_t oid)
    {
        ComPtr<IFeature> feature;
        ASSERT_EQ(S_OK, Class(u"Stops")->GetFeature(oid, feature.Put()));
        ASSERT_EQ(S_OK, feature->Delete());
    }

    std::vector<std::int32_t> m_east;
    std::vector<std::int32_t> m_west;
};

TEST_F(PreparedDataCheckTest, EveryRouteWithItsStopJunctionsPassesTheCheck)
{
    TwoRoutes();
    CDirAgentCore core;
    ASSERT_EQ(S_OK, Bind(core));
    ASSERT_EQ(S_OK, PrepareSolveData(core));
    ASSERT_EQ(2u, core.Route->GetPathCount());
    // Run straight after the preparation, with the solve unchanged, the check has nothing to
    // report. This is the baseline for the next test.
    EXPECT_EQ(S_OK, ReloadRouteStops(core));
    EXPECT_EQ(0, core.PendingError);
}

TEST_F(PreparedDataCheckTest, SecondSolveWithoutOneRoutesStopsAnswers108)
{
    TwoRoutes();
    CDirAgentCore core;
    ASSERT_EQ(S_OK, Bind(core));
    ASSERT_EQ(S_OK, PrepareSolveData(core));
    // "West" keeps one stop: that solve fails, and no solve is left to generate from.
    Delete(m_west[1]);
    // The solve has to fail here: it takes away the valid result, which is what the check reports
    // as 108.
    EXPECT_TRUE(FAILED(Solve()));
    EXPECT_EQ(DIRECTIONS_E_NO_SOLVE, ReloadRouteStops(core));
    EXPECT_EQ(108, core.PendingMessage);
    // Without any stop of "West" the solve has one route, whose stops are there: the check alone
    // cannot tell that the prepared data are of another solve, which is why a solve tells the
    // context's agents.
    Delete(m_west[0]);
    ASSERT_EQ(S_OK, Solve());
    // Clears what the failed check above recorded, before the check that is expected to succeed.
    core.PendingError = 0;
    EXPECT_EQ(S_OK, ReloadRouteStops(core));
    // The core still holds the two paths of the first solve although the current one has a single
    // route: the check does not rebuild the route model.
    EXPECT_EQ(2u, core.Route->GetPathCount());
}
} // namespace
} // namespace rovadel::host::solvertest
