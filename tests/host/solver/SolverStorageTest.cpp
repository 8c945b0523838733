// Where a context keeps its classes: a context of memory tables and one of GeoPackages solve the
// same inputs into the same input rows, route rows and traversal tables, row by row; and a context
// saved into a GeoPackage reopens with every row and object id it held.

#include "host/geodatabase/GeoPackage.h"
#include "host/geometry/Envelope.h"
#include "host/geometry/GeometryFactory.h"
#include "host/geometry/SpatialReference.h"
#include "host/import/OsmImport.h"
#include "platform/win/Crt.h"
#include "solver/SolverTestSupport.h"
#include "support/geodatabase/TableDump.h"

#include <algorithm>
#include <cpl_vsi.h>
#include <functional>

namespace rovadel::host::solvertest
{
namespace
{
// One solve: the network, the context kind, the inputs and the settings.
struct StorageCase
{
    // Becomes the suffix of the gtest name and part of a /vsimem path, so it has to be unique
    // among the cases and keep to letters, digits and underscores.
    const char* name;
    // Picks the solver kind, and with it the number of tables a solved context must show: six for
    // closest facilities, five for routes.
    bool closestFacility;
    // False only lowers what is asked of TR_Turns, from at least two lines in its dump to at least
    // one; a turn row that does turn up is no failure.
    bool turns; // a turn lies on the route
    std::function<void(test::NetworkBuilder&)> draw;
    // Adds the inputs and sets the solver up; answers false when the case cannot run.
    std::function<bool(class Context&, const test::NetworkBuilder&)> prepare;
};

// One solver context with its solver. The tests build one per storage kind and put both through
// the same calls, so that a difference between their dumps points at the storage.
class Context
{
  public:
    Context(INetworkDataset* dataset, bool closestFacility, SolverStorage storage)
    {
        // The checks here are EXPECT because a failing ASSERT returns from its function, which
        // gtest does not allow in a constructor.
        const HRESULT hr =
            closestFacility ? CreateClosestFacilitySolverContext(dataset, storage, m_context.Put())
                            : CreateRouteSolverContext(dataset, storage, m_context.Put());
        EXPECT_EQ(S_OK, hr);
        ComPtr<IUnknown> solver;
        EXPECT_EQ(S_OK, m_context->get_Solver(solver.Put()));
        m_solver = solver.As<ISolver>();
    }

    // Both getters lend a pointer without adding a reference, so the pointer must not outlast this
    // object.
    ISolverContext* Get() const { return m_context.Get(); }
    ISolver* Solver() const { return m_solver.Get(); }

    // Creates a feature in the named class, sets its Name and point, and stores it. The object id
    // it answers is read after Store(), and a case needs it only to delete the row again. Two
    // contexts given the same calls in the same order are expected to hand out the same ids, since
    // the ids are part of what the tests compare.
    std::int32_t Add(const char16_t* cls, std::pair<double, double> at, const char16_t* name = u"")
    {
        const auto [x, y] = at;
        ComPtr<IUnknown> c;
        m_context->get_ClassByName(Text(cls), c.Put());
        auto features = c.As<IFeatureClass>();
        ComPtr<IFeature> feature;
        EXPECT_EQ(S_OK, features->CreateFeature(feature.Put()));
        std::int32_t index = -1;
        features->FindField(Text(u"Name"), &index);
        Variant text;
        text.Get()->vt = VT_BSTR;
        // The string is allocated straight into the variant and nothing in this method frees it,
        // so its release is left to the Variant owner.
        text.Get()->bstrVal = SysAllocString(name);
        EXPECT_EQ(S_OK, feature->put_Value(index, *text));
        EXPECT_EQ(S_OK, feature->putref_Shape(NewPoint(x, y).Get()));
        EXPECT_EQ(S_OK, feature->Store());
        std::int32_t oid = 0;
        feature->get_OID(&oid);
        return oid;
    }

    // Fetches the row by object id and deletes it through the feature. A failed ASSERT ends only
    // this method; the caller runs on, with the failure recorded.
    void Delete(const char16_t* cls, std::int32_t oid)
    {
        ComPtr<IUnknown> c;
        m_context->get_ClassByName(Text(cls), c.Put());
        ComPtr<IFeature> feature;
        ASSERT_EQ(S_OK, c.As<IFeatureClass>()->GetFeature(oid, feature.Put()));
        ASSERT_EQ(S_OK, feature->Delete());
    }

    // Every class of the context and, after a solve, the three element tables, as text by name.
    std::vector<std::pair<std::string, std::string>> Tables() const
    {
        // The order is part of the result: the classes as the context numbers them, then
        // junctions, edges and turns. Callers compare two such lists by position, so both storage
        // kinds have to number their classes alike.
        std::vector<std::pair<std::string, std::string>> tables;
        std::int32_t count = 0;
        m_context->get_ClassCount(&count);
        for (std::int32_t i = 0; i < count; ++i)
        {
            ComPtr<IUnknown> c;
            m_context->get_Class(i, c.Put());
            ComPtr<IDataset> dataset = c.As<IDataset>();
            BSTR name = nullptr;
            dataset->get_Name(&name);
            tables.emplace_back(crt::Utf16ToUtf8(TakeText(name)),
                                test::DumpTable(c.As<ITable>().Get()));
        }
        ComPtr<IUnknown> result;
        m_context->get_Result(result.Put());
        auto query = result.As<ITraversalResultQuery>();
        const char* names[] = {"TR_Junctions", "TR_Edges", "TR_Turns"};
        // The kinds must be 1, 2 and 3 in this order, because names[] is indexed by kind - 1.
        for (std::int32_t kind = kTraversalJunctions; kind <= kTraversalTurns; ++kind)
        {
            ComPtr<ITable> table;
            // A kind without a table is left out instead of failing here, so the list gets shorter
            // and the callers' size checks notice it.
            if (query->get_ElementTable(kind, table.Put()) == S_OK && table)
                tables.emplace_back(names[kind - 1], test::DumpTable(table.Get()));
        }
        return tables;
    }

  private:
    ComPtr<ISolverContext> m_context;
    ComPtr<ISolver> m_solver;
};

// The point at a fraction from junction a to junction b of the map, a metre to the right.
std::pair<double, double> Near(const test::NetworkBuilder& net, char a, char b, double fraction)
{
    // The offset is the unit normal to the right of a->b, with y growing upwards. With a at (0, 0)
    // and b at (80, 0), fraction 0.6 gives (48, -1). The two junctions must not coincide, as the
    // length divides.
    const auto [ax, ay] = net.Point(a);
    const auto [bx, by] = net.Point(b);
    const double length = std::hypot(bx - ax, by - ay);
    return {ax + fraction * (bx - ax) + (by - ay) / length,
            ay + fraction * (by - ay) - (bx - ax) / length};
}

void Squares(test::NetworkBuilder& net)
{
    // Neighbouring letters in a row are eight columns apart, which at a scale of 10.0 makes 80 m.
    net.Map(R"(
        a-------b-------c
        |       |       |
        d-------e-------f
    )",
            10.0);
    net.Way("abc", test::Tags().Name(u"North Street"));
    net.Way("def", test::Tags().Name(u"South Street").OneWay("FT"));
    net.Way("ad");
    net.Way("be");
    net.Way("cf");
    // The turn is met only by a route that comes along a-b and leaves along b-e, so the stops of a
    // case decide whether TR_Turns gets a row.
    net.Turn("abe");
}

// Each prepare runs once per context, so it must do the same work every time: same rows, same
// order, same settings. It answers false when a solver setting is refused, and the test then stops
// at its ASSERT.
const StorageCase kCases[] = {
    {"StopsWithAGapAndATurn", false, true, Squares,
     [](Context& c, const test::NetworkBuilder& net)
     {
         c.Add(u"Stops", Near(net, 'a', 'b', 0.6), u"From");
         // Deleted below, after two later stops are in, so the gap in the object ids lies between
         // the remaining rows and not at their end. A storage that numbered rows afresh, or a save
         // that closed the gap, would show up in the dumps.
         const std::int32_t dropped = c.Add(u"Stops", Near(net, 'e', 'f', 0.5), u"Dropped");
         // Lies on b-e, which draws the route from a-b through the turn at b.
         c.Add(u"Stops", Near(net, 'b', 'e', 0.5), u"Middle");
         c.Add(u"Stops", Near(net, 'c', 'f', 0.5), u"To");
         c.Delete(u"Stops", dropped);
         return true;
     }},
    {"EndTimePopulatesBackward", false, false, Squares,
     [](Context& c, const test::NetworkBuilder& net)
     {
         c.Add(u"Stops", Near(net, 'a', 'b', 0.2));
         c.Add(u"Stops", Near(net, 'e', 'f', 0.7));
         // The temporary ComPtr is there only to ask the lent pointer for another interface.
         return ComPtr<ISolver>(c.Solver())
                    .As<ISolverStartTime>()
                    ->SetStartTime(kStartTimeEnd, 45000.5, VARIANT_FALSE) == S_OK;
     }},
    {"StraightRouteLines", false, true, Squares,
     [](Context& c, const test::NetworkBuilder& net)
     {
         c.Add(u"Stops", Near(net, 'a', 'b', 0.6));
         // As in the first case, a stop on b-e puts the turn on the route.
         c.Add(u"Stops", Near(net, 'b', 'e', 0.5));
         c.Add(u"Stops", Near(net, 'c', 'f', 0.5));
         return ComPtr<ISolver>(c.Solver())
                    .As<IRouteSolver>()
                    ->put_OutputLines(kOutputShapeStraight) == S_OK;
     }},
    {"MeasuredRouteLines", false, false, Squares,
     [](Context& c, const test::NetworkBuilder& net)
     {
         // No turn is needed between these two stops: from a-b the way through c takes 32 m, 80 m
         // and half of c-f, while the way through e adds the length of b-e to that.
         c.Add(u"Stops", Near(net, 'a', 'b', 0.6));
         c.Add(u"Stops", Near(net, 'c', 'f', 0.5));
         return ComPtr<ISolver>(c.Solver())
                    .As<IRouteSolver>()
                    ->put_OutputLines(kOutputShapeTrueWithMeasures) == S_OK;
     }},
    {"NoRouteLines", false, false, Squares,
     [](Context& c, const test::NetworkBuilder& net)
     {
         // Without route lines the Routes class still has to hold its row, as every table but a
         // turnless TR_Turns is required to have more than one line.
         c.Add(u"Stops", Near(net, 'a', 'b', 0.6));
         c.Add(u"Stops", Near(net, 'c', 'f', 0.5));
         return ComPtr<ISolver>(c.Solver()).As<IRouteSolver>()->put_OutputLines(kOutputShapeNone) ==
                S_OK;
     }},
    {"ClosestFacilities", true, false, Squares,
     [](Context& c, const test::NetworkBuilder& net)
     {
         // Three facilities for a target count of two, so one has to stay out. From the incident,
         // 8 m past a, North station is 72 + 8 = 80 m away and West station 8 m plus 0.8 of a-d,
         // while East station takes 72 + 72 = 144 m and b-e besides.
         c.Add(u"Incidents", Near(net, 'a', 'b', 0.1), u"Fire");
         c.Add(u"Facilities", Near(net, 'e', 'f', 0.9), u"East station");
         c.Add(u"Facilities", Near(net, 'a', 'd', 0.8), u"West station");
         c.Add(u"Facilities", Near(net, 'b', 'c', 0.1), u"North station");
         return ComPtr<ISolver>(c.Solver())
                    .As<IClosestFacilitySolver>()
                    ->put_DefaultTargetFacilityCount(2) == S_OK;
     }},
};

class SolverStorageTest : public testing::TestWithParam<StorageCase>
{
};

TEST_P(SolverStorageTest, MemoryAndGeoPackageContextsHoldTheSameRows)
{
    const StorageCase& c = GetParam();
    test::NetworkBuilder net;
    c.draw(net);
    ComPtr<INetworkDataset> dataset = net.Build();
    ASSERT_TRUE(dataset);
    // Both contexts share one dataset and differ only in their storage.
    Context memory(dataset.Get(), c.closestFacility, SolverStorage::Memory);
    Context files(dataset.Get(), c.closestFacility, SolverStorage::GeoPackage);
    ASSERT_TRUE(c.prepare(memory, net));
    ASSERT_TRUE(c.prepare(files, net));
    ASSERT_EQ(S_OK, files.Solver()->Solve(nullptr));
    ASSERT_EQ(S_OK, memory.Solver()->Solve(nullptr));
    const auto expected = files.Tables();
    // Three element tables plus the classes: Routes and Stops for a route context, three classes
    // for closest facilities. Fixing the count first keeps two equally incomplete lists from
    // passing as equal.
    ASSERT_EQ(expected.size(), c.closestFacility ? 6u : 5u);
    const auto actual = memory.Tables();
    // The loop below indexes both lists with the same i, so a difference in size has to stop the
    // test here.
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i)
    {
        SCOPED_TRACE(expected[i].first);
        EXPECT_EQ(actual[i].first, expected[i].first);
        EXPECT_EQ(actual[i].second, expected[i].second);
        // Counts the lines of the dump, so that two equally empty tables do not pass. Two lines
        // are the least for a table that must have rows; one is enough for TR_Turns when the case
        // promises no turn.
        const auto rows = std::count(expected[i].second.begin(), expected[i].second.end(), '\n');
        EXPECT_GT(rows, expected[i].first == "TR_Turns" && !c.turns ? 0 : 1);
    }
    // A second solve of each context (now from the locations the first one wrote) agrees too.
    ASSERT_EQ(S_OK, files.Solver()->Solve(nullptr));
    ASSERT_EQ(S_OK, memory.Solver()->Solve(nullptr));
    EXPECT_EQ(memory.Tables(), files.Tables());
}

TEST_P(SolverStorageTest, SavedContextReopensWithEveryRow)
{
    const StorageCase& c = GetParam();
    test::NetworkBuilder net;
    c.draw(net);
    ComPtr<INetworkDataset> dataset = net.Build();
    ASSERT_TRUE(dataset);
    Context memory(dataset.Get(), c.closestFacility, SolverStorage::Memory);
    ASSERT_TRUE(c.prepare(memory, net));
    ASSERT_EQ(S_OK, memory.Solver()->Solve(nullptr));
    // /vsimem is GDAL's in-memory file system, shared by the whole process, so the case name keeps
    // the files of the cases apart.
    const std::string path = std::string("/vsimem/saved-context-") + c.name + ".gpkg";
    ASSERT_EQ(S_OK, SaveSolverContext(memory.Get(), path)) << LastGeodatabaseError();
    // A second save to the same path is refused. As the file is read only after this, the checks
    // below also show that the refused call left the first save as it was.
    EXPECT_EQ(GDB_E_EXISTS, SaveSolverContext(memory.Get(), path));
    {
        // The inner scope releases the workspace and its tables before the file is unlinked.
        ComPtr<IWorkspace> saved;
        ASSERT_EQ(S_OK, OpenGeoPackageWorkspace(path, saved.Put()));
        auto features = saved.As<IFeatureWorkspace>();
        const auto tables = memory.Tables();
        // The loop finds every table that should be there; the equal count rules out others beside
        // them.
        EXPECT_EQ(test::TableNames(saved.Get()).size(), tables.size());
        for (const auto& [name, text] : tables)
        {
            SCOPED_TRACE(name);
            ComPtr<ITable> table;
            ASSERT_EQ(S_OK, features->OpenTable(Text(crt::Utf8ToUtf16(name)), table.Put()));
            ASSERT_TRUE(table);
            EXPECT_EQ(test::DumpTable(table.Get()), text);
        }
    }
    VSIUnlink(path.c_str());
}

// Windows over the traversal tables of a repeated solve (whose classes are made like the first
// solve's) select the same rows in both kinds of context, junction points included.
TEST_P(SolverStorageTest, WindowsOverRepeatedSolveTablesSelectTheSameRowsAndJunctionPoints)
{
    const StorageCase& c = GetParam();
    test::NetworkBuilder net;
    c.draw(net);
    ComPtr<INetworkDataset> dataset = net.Build();
    ASSERT_TRUE(dataset);
    Context memory(dataset.Get(), c.closestFacility, SolverStorage::Memory);
    Context files(dataset.Get(), c.closestFacility, SolverStorage::GeoPackage);
    ASSERT_TRUE(c.prepare(memory, net));
    ASSERT_TRUE(c.prepare(files, net));
    // Solves twice per context, so the windows below meet the tables of the second solve.
    for (Context* context : {&memory, &files})
        for (int solve = 0; solve < 2; ++solve)
            ASSERT_EQ(S_OK, context->Solver()->Solve(nullptr));
    ComPtr<IEnvelope> extent;
    ASSERT_EQ(S_OK, dataset.As<IGeoDataset>()->get_Extent(extent.Put()));
    double xmin = 0, ymin = 0, xmax = 0, ymax = 0;
    extent->QueryCoords(&xmin, &ymin, &xmax, &ymax);
    ComPtr<ISpatialReference> reference;
    dataset.As<IGeoDataset>()->get_SpatialReference(reference.Put());
    // Counts the rows of one element table that a window selects. The window is given as fractions
    // of the network's extent in the order xmin, ymin, xmax, ymax: over an extent 160 wide, 0.5 to
    // 1.1 covers x from xmin + 80 to xmin + 176. The checks are EXPECT, as ASSERT cannot leave a
    // lambda that returns a value.
    auto selected = [&](Context& context, std::int32_t kind, const double(&w)[4])
    {
        ComPtr<IUnknown> result;
        context.Get()->get_Result(result.Put());
        ComPtr<ITable> table;
        EXPECT_EQ(S_OK, result.As<ITraversalResultQuery>()->get_ElementTable(kind, table.Put()));
        ComPtr<ISpatialFilter> spatial;
        EXPECT_EQ(S_OK, CreateSpatialFilter(spatial.Put()));
        ComPtr<IEnvelope> box = NewEnvelope();
        box->PutCoords(xmin + w[0] * (xmax - xmin), ymin + w[1] * (ymax - ymin),
                       xmin + w[2] * (xmax - xmin), ymin + w[3] * (ymax - ymin));
        box->putref_SpatialReference(reference.Get());
        spatial->putref_Geometry(box.Get());
        std::int32_t count = -1;
        EXPECT_EQ(S_OK, table->RowCount(spatial.As<IQueryFilter>().Get(), &count));
        return count;
    };
    // The whole extent with a margin of a tenth on each side, then its four quarters. The quarters
    // share their middle lines, so a row may count in several of them and their counts need not
    // add up to the first.
    const double windows[][4] = {{-0.1, -0.1, 1.1, 1.1},
                                 {-0.1, -0.1, 0.5, 0.5},
                                 {0.5, -0.1, 1.1, 0.5},
                                 {-0.1, 0.5, 0.5, 1.1},
                                 {0.5, 0.5, 1.1, 1.1}};
    for (std::int32_t kind = kTraversalJunctions; kind <= kTraversalTurns; ++kind)
        for (const auto& w : windows)
        {
            SCOPED_TRACE(testing::Message()
                         << "kind " << kind << ", window from " << w[0] << " " << w[1]);
            EXPECT_EQ(selected(memory, kind, w), selected(files, kind, w));
        }
    // Equal counts could both be zero; this makes sure the windows select something.
    EXPECT_GT(selected(memory, kTraversalJunctions, windows[0]), 1);
}

// gtest accepts only letters, digits and underscores in the suffix the lambda answers, and no
// duplicates.
INSTANTIATE_TEST_SUITE_P(Solves,
                         SolverStorageTest,
                         testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<StorageCase>& param)
                         { return std::string(param.param.name); });

TEST(SolverStorage, SavingWithoutAContextOrBeforeASolve)
{
    EXPECT_EQ(E_POINTER, SaveSolverContext(nullptr, "/vsimem/no-context.gpkg"));
    test::NetworkBuilder net;
    Squares(net);
    ComPtr<INetworkDataset> dataset = net.Build();
    Context memory(dataset.Get(), false, SolverStorage::Memory);
    // A single stop that is never solved: the save has to work with input rows alone.
    memory.Add(u"Stops", Near(net, 'a', 'b', 0.5));
    const std::string path = "/vsimem/unsolved-context.gpkg";
    ASSERT_EQ(S_OK, SaveSolverContext(memory.Get(), path));
    ComPtr<IWorkspace> saved;
    ASSERT_EQ(S_OK, OpenGeoPackageWorkspace(path, saved.Put()));
    // Only the classes are saved before a solve, with no TR_ table among them. The extra
    // parentheses keep the macro from splitting its arguments at the comma inside the braces.
    EXPECT_EQ((std::vector<std::string>{"Routes", "Stops"}), test::TableNames(saved.Get()));
    // Lets go of the file before it is unlinked.
    saved = nullptr;
    VSIUnlink(path.c_str());
}

// A later solve reuses the storage of the last solve's traversal tables only once nobody holds
// them: tables a caller keeps read the rows of their own solve, shapes included.
TEST(SolverStorage, TraversalTablesHeldAcrossSolvesKeepTheirRows)
{
    test::NetworkBuilder net;
    Squares(net);
    ComPtr<INetworkDataset> dataset = net.Build();
    ASSERT_TRUE(dataset);
    Context memory(dataset.Get(), false, SolverStorage::Memory);
    memory.Add(u"Stops", Near(net, 'a', 'b', 0.6));
    const std::int32_t last = memory.Add(u"Stops", Near(net, 'c', 'f', 0.5));
    ASSERT_EQ(S_OK, memory.Solver()->Solve(nullptr));
    ComPtr<IUnknown> result;
    memory.Get()->get_Result(result.Put());
    // Fetched once and used again after the later solves, where it has to answer the tables of the
    // newest one.
    auto query = result.As<ITraversalResultQuery>();
    std::vector<ComPtr<ITable>> held;
    std::vector<std::string> dumps;
    for (std::int32_t kind = kTraversalJunctions; kind <= kTraversalTurns; ++kind)
    {
        held.emplace_back();
        ASSERT_EQ(S_OK, query->get_ElementTable(kind, held.back().Put()));
        dumps.push_back(test::DumpTable(held.back().Get()));
    }
    // Replaces the last stop so that the later solves take another route; with the same stops,
    // overwritten tables would look just like kept ones.
    memory.Delete(u"Stops", last);
    memory.Add(u"Stops", Near(net, 'd', 'e', 0.3));
    // The first of these solves finds the earlier tables still held here; the second follows a
    // solve whose tables this test never took.
    for (int solve = 0; solve < 2; ++solve)
        ASSERT_EQ(S_OK, memory.Solver()->Solve(nullptr));
    for (std::size_t k = 0; k < held.size(); ++k)
    {
        SCOPED_TRACE(k);
        EXPECT_EQ(test::DumpTable(held[k].Get()), dumps[k]);
        ComPtr<ITable> now;
        ASSERT_EQ(S_OK, query->get_ElementTable(static_cast<std::int32_t>(k) + 1, now.Put()));
        // Only junctions and edges must differ from the kept dumps. Two routes that both miss the
        // turn may well have equal turn tables.
        if (k < 2)
        {
            EXPECT_NE(test::DumpTable(now.Get()), dumps[k]);
        }
    }
}

// The Monaco network, solved through three stops in both kinds of context.
TEST(SolverStorage, MonacoTraversalTablesAreEqualRowByRow)
{
    const std::string path = "/vsimem/solver-storage-monaco.gpkg";
    osm::ImportOsmNetwork(std::string(ROVADEL_HOST_TEST_DATA) + "/monaco.osm.gz", path, {});
    ComPtr<INetworkDataset> dataset;
    ASSERT_EQ(S_OK, OpenNetworkDatasetFile(path, dataset.Put())) << LastNetworkError();
    ComPtr<IEnvelope> extent;
    ASSERT_EQ(S_OK, dataset.As<IGeoDataset>()->get_Extent(extent.Put()));
    double xmin = 0, ymin = 0, xmax = 0, ymax = 0;
    extent->QueryCoords(&xmin, &ymin, &xmax, &ymax);
    auto at = [&](double fx, double fy) {
        return std::pair<double, double>{xmin + fx * (xmax - xmin), ymin + fy * (ymax - ymin)};
    };
    // The first three places along the extent's diagonal that a route joins.
    std::vector<std::pair<double, double>> stops;
    // Six candidates for three stops, so up to three may turn out unconnected. Each is tried in a
    // fresh context together with the stops accepted so far, and is dropped if that solve fails.
    for (const auto& [fx, fy] : std::vector<std::pair<double, double>>{
             {0.3, 0.3}, {0.35, 0.4}, {0.5, 0.5}, {0.55, 0.45}, {0.7, 0.7}, {0.65, 0.6}})
    {
        Context probe(dataset.Get(), false, SolverStorage::Memory);
        for (const auto& [x, y] : stops)
            probe.Add(u"Stops", {x, y});
        const auto [x, y] = at(fx, fy);
        probe.Add(u"Stops", {x, y});
        // The first candidate is taken without a solve, as one stop makes no route. If it lies
        // apart from the rest of the network, the others fail against it and the size check below
        // stops the test.
        if (stops.empty() || probe.Solver()->Solve(nullptr) == S_OK)
            stops.emplace_back(x, y);
        if (stops.size() == 3)
            break;
    }
    ASSERT_EQ(stops.size(), 3u);
    Context memory(dataset.Get(), false, SolverStorage::Memory);
    Context files(dataset.Get(), false, SolverStorage::GeoPackage);
    for (Context* c : {&memory, &files})
    {
        for (const auto& [x, y] : stops)
            c->Add(u"Stops", {x, y});
        ASSERT_EQ(S_OK, c->Solver()->Solve(nullptr));
    }
    const auto expected = files.Tables();
    const auto actual = memory.Tables();
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i)
    {
        SCOPED_TRACE(expected[i].first);
        // Compares name and text in one go, as each entry is a pair of both.
        EXPECT_EQ(actual[i], expected[i]);
    }
    dataset = nullptr;
    VSIUnlink(path.c_str());
}
} // namespace
} // namespace rovadel::host::solvertest
