// The directions engine's reading of host solves on ASCII maps: the solver's settings, the
// traversal result (wrapped and unpopulated too), the stop classes, the route class and one path
// per route row with its elements and stops, read by the agents' routines with the engine's
// options, and the failures of each step.

#include "EngineDoubles.h"
#include "EngineSolveFixture.h"
#include "com/Unknown.h"
#include "core/CMyUnkWrap.h"
#include "engine/EngineSolveReading.h"
#include "generator/CDirStopIm.h"
#include "host/geodatabase/GeoPackage.h"
#include "host/geodatabase/MemoryWorkspace.h"
#include "host/geodatabase/Set.h"
#include "host/solver/SolverTestSupport.h"
#include "network/CRVResultWrap.h"
#include "platform/com/ErrorInfo.h"
#include "route/CPathElementI.h"
#include "route/CRouteIm.h"
#include "support/route/PathContents.h"

#include <string>
#include <vector>

namespace rovadel::host::solvertest
{
namespace
{
using engine_test::ContextInFront;
using engine_test::ResultInFront;
using engine_test::RowWithValue;
using engine_test::TableSource;
using test::Legs;
using test::StopsOf;

class EngineReadingTest : public EngineSolveFixture
{
};

TEST_F(EngineReadingTest, EveryStopsObjectIdIsItsInputRowsOneFirstStopIncluded)
{
    DrawMainStreetWithSideStreet();
    Open();
    const std::int32_t last = Add(u"Stops", Between('c', 'd', 0.5), {{u"Sequence", 3}});
    const std::int32_t middle = Add(u"Stops", Between('b', 'c', 0.5), {{u"Sequence", 2}});
    const std::int32_t first = Add(u"Stops", Between('a', 'b', 0.5), {{u"Sequence", 1}});
    ASSERT_EQ(S_OK, Solve());
    Prepare();
    ASSERT_EQ(S_OK, ReadAll());
    ASSERT_EQ(1u, m_route->GetPathCount());
    const auto stops = StopsOf(*PathOf(0));
    ASSERT_EQ(3u, stops.size());
    const std::int32_t rows[] = {first, middle, last};
    for (std::size_t i = 0; i < 3; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(static_cast<std::uint32_t>(rows[i]), stops[i]->GetObjectId());
        EXPECT_EQ(m_run.firstClassId, stops[i]->GetInputClassId());
        // Unnamed rows: no "<Null>" text.
        EXPECT_EQ(u"", std::u16string(stops[i]->GetName()));
    }
}

TEST_F(EngineReadingTest, RouteRevisitingAJunctionIsOnePathWithAStopIndexPerLeg)
{
    DrawMainStreetWithSideStreet();
    Open();
    // Out to e and back past b to a-b: b is passed twice, b-e travelled both ways.
    Add(u"Stops", Between('b', 'c', 0.5));
    Add(u"Stops", Between('b', 'e', 0.8));
    Add(u"Stops", Between('a', 'b', 0.5));
    ASSERT_EQ(S_OK, Solve());
    Prepare();
    ASSERT_EQ(S_OK, ReadAll());
    ASSERT_EQ(1u, m_route->GetPathCount());
    const CMyUnkPtr<CPathI> path = PathOf(0);
    EXPECT_EQ(3u, StopsOf(*path).size());
    EXPECT_EQ((std::vector<std::uint32_t>{0, 0, 1, 1}), Legs(*path));
    // The route's first edge piece is what the path cache keeps for it.
    const CMyUnkPtr<CPathElementI> stored = StoredElement(path->GetID());
    ASSERT_TRUE(stored);
    EXPECT_EQ(kElementKindEdge, stored->GetElementType());
}

TEST_F(EngineReadingTest, TwoRoutesOfOneSolveAreTwoPathsWithTheirIdsAndNames)
{
    SolveTwoRoutes();
    Prepare();
    ASSERT_EQ(S_OK, ReadAll());
    ASSERT_EQ(2u, m_route->GetPathCount());
    for (std::uint32_t i = 0; i < 2; ++i)
    {
        SCOPED_TRACE(i);
        const CMyUnkPtr<CPathI> path = PathOf(i);
        EXPECT_EQ(String(u"Routes", static_cast<std::int32_t>(path->GetID()), u"Name"),
                  std::u16string(path->GetName()));
        EXPECT_EQ(2u, StopsOf(*path).size());
        EXPECT_GT(path->GetElementCount(), 0u);
    }
    EXPECT_NE(PathOf(0)->GetID(), PathOf(1)->GetID());
}

TEST_F(EngineReadingTest, RouteIdAndNameValuesAsTheEngineReadsThem)
{
    DrawMainStreetWithSideStreet();
    Open();
    // Twelve routes, so that there is a route 12.
    for (int r = 1; r <= 12; ++r)
    {
        const std::u16string name = u"R" + std::u16string(1, static_cast<char16_t>(u'a' + r));
        Add(u"Stops", Between('a', 'b', 0.5), {{u"RouteName", name.c_str()}});
        Add(u"Stops", Between('c', 'd', 0.5), {{u"RouteName", name.c_str()}});
    }
    ASSERT_EQ(S_OK, Solve());
    Prepare();
    const FieldSet twelve(u"ObjectID", 12.9);
    const FieldSet empty(u"Name", u"");
    FieldSet null(u"Name", 0);
    null.value.vt = VT_NULL;
    struct Case
    {
        const char* what;
        const FieldSet& value;
        std::uint32_t id;
    };
    const Case cases[] = {
        {"a double id is truncated", twelve, 12},
        {"a null name leaves none", null, 1},
        {"an empty text is the name", empty, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        m_route = MakeMyUnk<CRouteIm>();
        auto row = MakeObject<RowWithValue>(RouteRow(1).Get(),
                                            c.value.name == u"ObjectID" ? m_idField : m_nameField,
                                            c.value.value);
        ASSERT_EQ(S_OK, BuildEngineRouteInput(row.Get(), m_idField, m_nameField, m_run, *m_wrap,
                                              *m_route));
        ASSERT_EQ(1u, m_route->GetPathCount());
        EXPECT_EQ(c.id, PathOf(0)->GetID());
        EXPECT_EQ(2u, StopsOf(*PathOf(0)).size());
        if (c.value.name == u"Name")
        {
            EXPECT_EQ(u"", std::u16string(PathOf(0)->GetName()));
        }
    }
}

TEST_F(EngineReadingTest, SelectedRoutesMemberThatIsNoRowIsSkipped)
{
    SolveTwoRoutes();
    Prepare();
    ComPtr<ISet> selected;
    ASSERT_EQ(S_OK, CreateSetObject(selected.Put()));
    ASSERT_EQ(S_OK, selected->Add(NewPoint(0.0, 0.0).Get()));
    ASSERT_EQ(S_OK, selected->Add(RouteRow(2).Get()));
    ASSERT_EQ(S_OK, ReadSelectedEngineRoutes(selected.Get(), m_idField, m_nameField, m_run, *m_wrap,
                                             *m_route));
    ASSERT_EQ(1u, m_route->GetPathCount());
    EXPECT_EQ(2u, PathOf(0)->GetID());
}

TEST_F(EngineReadingTest, ClosestFacilityStopsKeepTheClassIdsOfIncidentsAndFacilities)
{
    DrawMainStreetWithSideStreet();
    Open(true);
    const std::int32_t incident = Add(u"Incidents", Between('a', 'b', 0.5));
    const std::int32_t facility = Add(u"Facilities", Between('c', 'd', 0.5));
    ASSERT_EQ(S_OK, Solve());
    Prepare();
    EXPECT_NE(m_run.firstClassId, m_run.secondClassId);
    ASSERT_EQ(S_OK, ReadAll());
    ASSERT_EQ(1u, m_route->GetPathCount());
    const auto stops = StopsOf(*PathOf(0));
    ASSERT_EQ(2u, stops.size());
    EXPECT_EQ(m_run.firstClassId, stops[0]->GetInputClassId());
    EXPECT_EQ(static_cast<std::uint32_t>(incident), stops[0]->GetObjectId());
    EXPECT_EQ(m_run.secondClassId, stops[1]->GetInputClassId());
    EXPECT_EQ(static_cast<std::uint32_t>(facility), stops[1]->GetObjectId());
}

TEST_F(EngineReadingTest, RouteWhoseStopsCoincideKeepsItsZeroLengthFirstEdgeAsTheStoredElement)
{
    DrawMainStreetWithSideStreet();
    Open();
    Add(u"Stops", Between('b', 'c', 0.5));
    Add(u"Stops", Between('b', 'c', 0.5));
    ASSERT_EQ(S_OK, Solve());
    Prepare();
    ASSERT_EQ(S_OK, ReadAll());
    ASSERT_EQ(1u, m_route->GetPathCount());
    const CMyUnkPtr<CPathI> path = PathOf(0);
    EXPECT_EQ(2u, StopsOf(*path).size());
    // The leg of no length is the path's one element and the object stored for the route; a
    // junction element offered afterwards does not replace it.
    ASSERT_EQ(1u, path->GetElementCount());
    CMyUnkPtr<CPathElementI> leg;
    ASSERT_TRUE(path->GetElement(0, leg));
    EXPECT_EQ(leg->GetFromPosition(), leg->GetToPosition());
    const CMyUnkPtr<CPathElementI> stored = StoredElement(path->GetID());
    ASSERT_TRUE(stored);
    EXPECT_EQ(leg.Get(), stored.Get());
    EXPECT_EQ(1, m_run.pathCache->GetObjects().GetSize());
}

TEST_F(EngineReadingTest, StopWithoutTraversedEdgeIsReadWithoutTimeZoneAndItsJunctionIsStored)
{
    DrawMainStreetWithSideStreet();
    Open();
    const std::int32_t first = Add(u"Stops", Between('a', 'b', 0.5));
    Add(u"Stops", Between('c', 'd', 0.5));
    ASSERT_EQ(S_OK, Solve());
    // The traversal result without edge records.
    ComPtr<ITable> edges;
    ASSERT_EQ(S_OK,
              Result().As<ITraversalResultQuery>()->get_ElementTable(kTraversalEdges, edges.Put()));
    std::int32_t count = 0;
    ASSERT_EQ(S_OK, edges->RowCount(nullptr, &count));
    ASSERT_GT(count, 0);
    for (std::int32_t oid = 1; oid <= count; ++oid)
    {
        ComPtr<IRow> row;
        ASSERT_EQ(S_OK, edges->GetRow(oid, row.Put()));
        ASSERT_EQ(S_OK, row->Delete());
    }
    Prepare();
    ASSERT_EQ(S_OK, ReadAll());
    ASSERT_EQ(1u, m_route->GetPathCount());
    const CMyUnkPtr<CPathI> path = PathOf(0);
    EXPECT_EQ(0u, path->GetElementCount());
    const auto stops = StopsOf(*path);
    ASSERT_EQ(1u, stops.size());
    EXPECT_EQ(static_cast<std::uint32_t>(first), stops[0]->GetObjectId());
    std::uint32_t zone = 0;
    EXPECT_FALSE(stops[0]->GetTimeZoneIndex(zone));
    const CMyUnkPtr<CPathElementI> stored = StoredElement(path->GetID());
    ASSERT_TRUE(stored);
    EXPECT_EQ(kElementKindJunction, stored->GetElementType());
    std::uint32_t source = 0;
    stored->GetSourceID(source);
    EXPECT_EQ(m_run.firstClassId, source);
}

TEST_F(EngineReadingTest, WrappedResultIsReadAsTheSolveOfTheContextItNames)
{
    SolveOneRoute();
    auto wrapper = MakeObject<ContextInFront>(m_context.Get(),
                                              engine_test::WrappedResultOf(m_context.Get()).Get());
    Prepare(wrapper.Get());
    EXPECT_EQ(m_context.Get(), m_run.context.Get());
    ASSERT_EQ(S_OK, ReadAll());
    EXPECT_EQ(1u, m_route->GetPathCount());
}

TEST_F(EngineReadingTest, UnpopulatedTraversalIsUpdatedWithTheCallersTrackerBeforeItIsRead)
{
    SolveOneRoute();
    auto result = MakeObject<ResultInFront>(Result().Get());
    result->populated = false;
    auto context =
        MakeObject<ContextInFront>(m_context.Get(), static_cast<ITraversalResult*>(result.Get()));
    ComPtr<ICancelTracker> tracker;
    ASSERT_EQ(S_OK, CreateCancelTracker(tracker.Put()));
    StartEngineRunState(m_run, &m_engine, kEngineIid);
    m_run.context = context.Get();
    ASSERT_EQ(S_OK, GetEngineSolveResult(m_run, tracker.Get()));
    EXPECT_EQ(1, result->updates);
    EXPECT_EQ(tracker.Get(), result->updateTracker);
    EXPECT_EQ(static_cast<ITraversalResult*>(result.Get()), m_run.traversal.Get());

    // A populated one is read as it is.
    result->updates = 0;
    ASSERT_EQ(S_OK, GetEngineSolveResult(m_run, tracker.Get()));
    EXPECT_EQ(0, result->updates);
}

// Failures of the solve's steps, by the step that answers them.

TEST_F(EngineReadingTest, SolverSettingsFailWithoutSettingsFaceOrOutputShape)
{
    DrawMainStreetWithSideStreet();
    Open();
    StartEngineRunState(m_run, &m_engine, kEngineIid);
    m_run.context = m_context;
    ASSERT_EQ(S_OK, RefuseInterface<ISolverSettings>(m_solver.Get()));
    EXPECT_EQ(E_UNEXPECTED, ReadEngineSolverSettings(m_run));
    ASSERT_EQ(S_OK, m_solver.As<IInterfaceRefusal>()->AcceptInterface(IidOf<ISolverSettings>()));
    ASSERT_EQ(S_OK, RefuseInterface<IRouteSolver>(m_solver.Get()));
    EXPECT_EQ(E_FAIL, ReadEngineSolverSettings(m_run));
    ASSERT_EQ(S_OK, m_solver.As<IInterfaceRefusal>()->AcceptInterface(IidOf<IRouteSolver>()));
    ASSERT_EQ(S_OK, ReadEngineSolverSettings(m_run));
    EXPECT_EQ(kOutputShapeTrue, m_run.outputShapeKind);
    EXPECT_EQ(u"Minutes", std::u16string(m_run.impedanceAttributeName.GetText()));
}

TEST_F(EngineReadingTest, SolveResultFailsWithoutValidSolveOrTraversalResult)
{
    DrawMainStreetWithSideStreet();
    Open();
    Add(u"Stops", Between('a', 'b', 0.5));
    Add(u"Stops", Between('c', 'd', 0.5));
    StartEngineRunState(m_run, &m_engine, kEngineIid);
    m_run.context = m_context;
    EXPECT_EQ(E_UNEXPECTED, GetEngineSolveResult(m_run, nullptr)) << "not solved";
    ASSERT_EQ(S_OK, Solve());
    ASSERT_EQ(S_OK, RefuseInterface<ITraversalResult>(Result().Get()));
    EXPECT_EQ(E_UNEXPECTED, GetEngineSolveResult(m_run, nullptr)) << "no traversal result";
    auto noResult =
        MakeObject<ContextInFront>(m_context.Get(), engine_test::WrappedResultOf(nullptr).Get());
    m_run.context = noResult.Get();
    EXPECT_EQ(E_UNEXPECTED, GetEngineSolveResult(m_run, nullptr)) << "wrapper without context";
    EXPECT_FALSE(m_run.traversal);
}

TEST_F(EngineReadingTest, StopClassIdsFailForAnotherSolverOrAMissingSource)
{
    SolveOneRoute();
    StartEngineRunState(m_run, &m_engine, kEngineIid);
    m_run.context = m_context;
    ASSERT_EQ(S_OK, GetEngineSolveResult(m_run, nullptr));
    ASSERT_EQ(S_OK, FindEngineStopClassIds(m_run));
    EXPECT_EQ(m_run.firstClassId, m_run.secondClassId);

    ASSERT_EQ(S_OK, RefuseInterface<IRouteSolver>(m_solver.Get()));
    EXPECT_EQ(E_UNEXPECTED, FindEngineStopClassIds(m_run)) << "neither route nor closest facility";
    ASSERT_EQ(S_OK, m_solver.As<IInterfaceRefusal>()->AcceptInterface(IidOf<IRouteSolver>()));

    auto result = MakeObject<ResultInFront>(Result().Get());
    result->hidden = u"Stops";
    m_run.traversal = result.Get();
    EXPECT_EQ(E_UNEXPECTED, FindEngineStopClassIds(m_run)) << "no source \"Stops\"";
}

TEST_F(EngineReadingTest, RouteClassIsOnlyAClassNamedRoutesOrCFRoutes)
{
    DrawMainStreetWithSideStreet();
    Open();
    ComPtr<IFeatureClass> routes;
    ASSERT_EQ(S_OK, FindEngineRouteClass(m_context.Get(), routes.Put()));
    EXPECT_EQ(Class(u"Routes").Get(), routes.Get());
    ASSERT_EQ(S_OK, RefuseInterface<ISolverClass>(Class(u"Routes").Get()));
    EXPECT_EQ(E_UNEXPECTED, FindEngineRouteClass(m_context.Get(), routes.Put()));
    EXPECT_FALSE(routes);
}

TEST_F(EngineReadingTest, TextRouteIdFailsWithoutMessage)
{
    SolveOneRoute();
    Prepare();
    SetErrorInfo(0, nullptr);
    const FieldSet text(u"ObjectID", u"1");
    auto row = MakeObject<RowWithValue>(RouteRow(1).Get(), m_idField, text.value);
    EXPECT_EQ(MakeHResult(0x80045022u),
              BuildEngineRouteInput(row.Get(), m_idField, m_nameField, m_run, *m_wrap, *m_route));
    EXPECT_EQ(0u, m_route->GetPathCount());
    EXPECT_EQ(0, m_run.reading.PendingError);
    EXPECT_FALSE(TakeErrorInfo().present);
    EXPECT_EQ(E_POINTER,
              BuildEngineRouteInput(nullptr, m_idField, m_nameField, m_run, *m_wrap, *m_route));
}

TEST_F(EngineReadingTest, RouteWithoutStopRecordsIsSkipped)
{
    SolveTwoRoutes();
    Prepare();
    const FieldSet other(u"ObjectID", 99);
    auto row = MakeObject<RowWithValue>(RouteRow(1).Get(), m_idField, other.value);
    EXPECT_EQ(S_OK,
              BuildEngineRouteInput(row.Get(), m_idField, m_nameField, m_run, *m_wrap, *m_route));
    EXPECT_EQ(0u, m_route->GetPathCount());
}

TEST_F(EngineReadingTest, StopNameOfANumberTypeIsReportedWithMessage113)
{
    SolveOneRoute();
    Prepare();
    // The stop rows of a class whose "Name" holds numbers.
    ComPtr<IWorkspace> workspace;
    ASSERT_EQ(S_OK, CreateMemoryWorkspace(workspace.Put()));
    ComPtr<IFieldsEdit> fields;
    ASSERT_EQ(S_OK, CreateFieldsObject(fields.Put()));
    for (const auto& [name, type] :
         {std::pair{u"ObjectID", kFieldObjectId}, std::pair{u"Name", kFieldInteger}})
    {
        ComPtr<IFieldEdit> field;
        ASSERT_EQ(S_OK, CreateFieldObject(field.Put()));
        field->put_Name(Text(name));
        field->put_Type(type);
        fields->AddField(field.As<IField>().Get());
    }
    ComPtr<ITable> table;
    ASSERT_EQ(S_OK, workspace.As<IFeatureWorkspace>()->CreateTable(
                        Text(u"NumberNames"), fields.As<IFields>().Get(), nullptr, nullptr, nullptr,
                        table.Put()));
    ComPtr<IRow> row;
    ASSERT_EQ(S_OK, table->CreateRow(row.Put()));
    const FieldSet seven(u"Name", 7);
    ASSERT_EQ(S_OK, row->put_Value(1, seven.value));
    ASSERT_EQ(S_OK, row->Store());
    auto result = MakeObject<ResultInFront>(m_run.traversal.Get());
    result->sources[99] = MakeObject<TableSource>(99, table.Get()).As<ITraversalResultSource>();
    m_run.traversal = result.Get();

    SRVJunctionRecord junction;
    junction.key.sourceId = 99;
    junction.key.sourceOid = 1;
    SRouteTimeData timing;
    InitRouteTimeData(timing);
    CMyUnkPtr<CDirStopIm> stop = MakeMyUnk<CDirStopIm>();
    bool waypoint = false;
    EXPECT_EQ(MakeHResult(0x80045022u),
              ReadEngineStopFields(m_run, *m_wrap, timing, junction, *stop, &waypoint));
    const ErrorReport report = TakeErrorInfo();
    ASSERT_TRUE(report.present);
    EXPECT_EQ(u"Invalid field value.", report.description);
    EXPECT_EQ(u"\"tovuRovadel.RVDirectionsEngine\"", report.source);
    EXPECT_EQ(kEngineIid, report.guid);
    EXPECT_EQ(0, m_run.reading.PendingError);
    ReleaseRouteTimeData(timing);
}
} // namespace
} // namespace rovadel::host::solvertest
