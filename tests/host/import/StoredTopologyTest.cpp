// The topology an import stores with the network, against the topology an open builds from the
// source features of a network written without it (as older files are): the same edges, junctions,
// connectivity, turns, feature elements and solver graph, on extracts in metres and in longitude
// and latitude and with turn restrictions. A stored topology that no longer fits its file (a
// source feature edited after the import, rows that name what is not there, another format) is
// left aside and the topology is built anew.

#include "host/geodatabase/GeoPackage.h"
#include "host/import/OsmImport.h"
#include "host/network/NetworkDataset.h"
#include "host/network/NetworkStore.h"
#include "network/NetworkData.h"
#include "network/NetworkDatasetObject.h"
#include "platform/com/AutomationOwners.h"
#include "platform/com/ComPtr.h"
#include "solver/GraphComparison.h"
#include "support/network/GeoPackageSql.h"
#include "support/network/NetworkBuilder.h"
#include "support/platform/TempFolder.h"

#include <algorithm>
#include <cpl_vsi.h>
#include <gdal.h>
#include <gtest/gtest.h>
#include <ogr_api.h>
#include <optional>
#include <set>
#include <string>

namespace rovadel::host::network
{
namespace
{
const NetworkData& DataOf(INetworkDataset* dataset)
{
    const auto* own = dynamic_cast<const NetworkDatasetObject*>(dataset);
    EXPECT_NE(own, nullptr);
    return *own->Data();
}

void ExpectSameTopology(const Topology& stored, const Topology& built)
{
    ASSERT_EQ(stored.edges.size(), built.edges.size());
    for (std::size_t i = 0; i < stored.edges.size(); ++i)
    {
        SCOPED_TRACE(testing::Message() << "edge " << i + 1);
        const ModelEdge& a = stored.edges[i];
        const ModelEdge& b = built.edges[i];
        ASSERT_EQ(a.sourceId, b.sourceId);
        ASSERT_EQ(a.oid, b.oid);
        ASSERT_EQ(a.fromPosition, b.fromPosition);
        ASSERT_EQ(a.toPosition, b.toPosition);
        ASSERT_EQ(a.fromJunction, b.fromJunction);
        ASSERT_EQ(a.toJunction, b.toJunction);
        ASSERT_EQ(a.part, b.part);
        ASSERT_EQ(a.firstVertex, b.firstVertex);
        ASSERT_EQ(a.lastVertex, b.lastVertex);
        ASSERT_EQ(a.points.size(), b.points.size());
        for (std::size_t k = 0; k < a.points.size(); ++k)
        {
            ASSERT_EQ(a.points[k].x, b.points[k].x);
            ASSERT_EQ(a.points[k].y, b.points[k].y);
        }
        ASSERT_EQ(a.turnsAlong, b.turnsAlong);
        ASSERT_EQ(a.turnsAgainst, b.turnsAgainst);
    }
    ASSERT_EQ(stored.junctions.size(), built.junctions.size());
    for (std::size_t j = 0; j < stored.junctions.size(); ++j)
    {
        SCOPED_TRACE(testing::Message() << "junction " << j + 1);
        const ModelJunction& a = stored.junctions[j];
        const ModelJunction& b = built.junctions[j];
        ASSERT_EQ(a.sourceId, b.sourceId);
        ASSERT_EQ(a.oid, b.oid);
        ASSERT_EQ(a.point.x, b.point.x);
        ASSERT_EQ(a.point.y, b.point.y);
        ASSERT_EQ(a.edges.size(), b.edges.size());
        for (std::size_t k = 0; k < a.edges.size(); ++k)
        {
            ASSERT_EQ(a.edges[k].edge, b.edges[k].edge);
            ASSERT_EQ(a.edges[k].atFrom, b.edges[k].atFrom);
        }
    }
    ASSERT_EQ(stored.turns.size(), built.turns.size());
    for (std::size_t t = 0; t < stored.turns.size(); ++t)
    {
        EXPECT_EQ(stored.turns[t].sourceId, built.turns[t].sourceId);
        EXPECT_EQ(stored.turns[t].oid, built.turns[t].oid);
        EXPECT_EQ(stored.turns[t].edges, built.turns[t].edges);
    }
    EXPECT_EQ(stored.featureElements, built.featureElements);
    EXPECT_EQ(stored.rejectedTurns, built.rejectedTurns);
}

// Runs statements on a GeoPackage as a program editing the file would.
void RunSql(const std::string& path, const std::string& statements)
{
    GDALDatasetH file = GDALOpenEx(path.c_str(), GDAL_OF_VECTOR | GDAL_OF_UPDATE, nullptr,
                                   nullptr, nullptr);
    ASSERT_NE(file, nullptr) << path;
    std::size_t start = 0;
    while (start < statements.size())
    {
        std::size_t end = statements.find(';', start);
        if (end == std::string::npos)
            end = statements.size();
        const std::string statement = statements.substr(start, end - start);
        if (statement.find_first_not_of(' ') != std::string::npos)
        {
            OGRLayerH result = GDALDatasetExecuteSQL(file, statement.c_str(), nullptr, "SQLITE");
            if (result != nullptr)
                GDALDatasetReleaseResultSet(file, result);
        }
        start = end + 1;
    }
    GDALClose(file);
}

std::string Import(const std::string& extract,
                   const char* spatialReference,
                   const std::string& name,
                   bool storeTopology,
                   const std::string& folder = "/vsimem/")
{
    const std::string path = folder + "stored-topology-" + name + ".gpkg";
    VSIUnlink(path.c_str());
    osm::ImportOptions options;
    options.spatialReference = spatialReference;
    StoreTopologyOnWrite(storeTopology);
    osm::ImportOsmNetwork(std::string(ROVADEL_HOST_TEST_DATA) + "/" + extract, path, options);
    StoreTopologyOnWrite(true);
    return path;
}

// Opens both files and checks that the first reads its stored topology (or builds it, with
// expectStored false), that the second builds it, and that both give the same network.
void ExpectSameNetwork(const std::string& stored, const std::string& built, bool expectStored)
{
    ComPtr<INetworkDataset> a;
    ComPtr<INetworkDataset> b;
    ASSERT_EQ(OpenNetworkDatasetFile(stored, a.Put()), S_OK) << LastNetworkError();
    ASSERT_EQ(OpenNetworkDatasetFile(built, b.Put()), S_OK) << LastNetworkError();
    EXPECT_EQ(DataOf(a.Get()).topologyStored, expectStored);
    EXPECT_FALSE(DataOf(b.Get()).topologyStored);
    ASSERT_GT(DataOf(a.Get()).topology.edges.size(), 1u);
    ExpectSameTopology(DataOf(a.Get()).topology, DataOf(b.Get()).topology);
    for (const bool restricted : {false, true})
    {
        SCOPED_TRACE(restricted ? "restricted" : "unrestricted");
        const solver::GraphSettings settings =
            solver::test::AllCostsSettings(a.Get(), restricted);
        const solver::SolverGraph graphA(a.Get(), settings);
        const solver::SolverGraph graphB(b.Get(), settings);
        solver::test::ExpectSameGraph(graphA, graphB);
    }
}

struct ExtractCase
{
    const char* name;
    const char* extract;
    const char* spatialReference; // empty: the extract's UTM zone
    bool onDisk;                  // a file on disk, else one of GDAL's memory
};

class StoredTopologyTest : public testing::TestWithParam<ExtractCase>
{
};

TEST_P(StoredTopologyTest, AnImportsStoredTopologyIsTheOneAnOlderFileIsRebuiltInto)
{
    const ExtractCase& c = GetParam();
    // A disk file goes to a folder of this run's own, so that suites run side by side do not
    // replace each other's files.
    const test::TempFolder disk;
    const std::string folder = c.onDisk ? disk.Path().string() + "/" : "/vsimem/";
    const std::string stored =
        Import(c.extract, c.spatialReference, std::string(c.name) + "-stored", true, folder);
    const std::string built =
        Import(c.extract, c.spatialReference, std::string(c.name) + "-built", false, folder);
    ExpectSameNetwork(stored, built, true);
    VSIUnlink(stored.c_str());
    VSIUnlink(built.c_str());
}

INSTANTIATE_TEST_SUITE_P(
    RealExtracts,
    StoredTopologyTest,
    testing::Values(ExtractCase{"Monaco", "monaco.osm.gz", "", false},
                    ExtractCase{"MonacoOnDisk", "monaco.osm.gz", "", true},
                    ExtractCase{"MonacoLongitudeLatitude", "monaco.osm.gz", "EPSG:4326", false},
                    ExtractCase{"TurnRestrictions", "uturn.osm", "", false},
                    ExtractCase{"Bautzen", "bautzen.osm.gz", "", false}),
    [](const testing::TestParamInfo<ExtractCase>& param) { return std::string(param.param.name); });

// The route's open reads the file into memory and its stored topology through that read's own
// connection; an open through GDAL's tables reads the rows through cursors and the topology through
// a connection of its own. Both give the network an older file is rebuilt into.
TEST(StoredTopologyTest, ReadInMemoryOrThroughGdalTheStoredNetworkIsTheOneBuilt)
{
    const test::TempFolder disk;
    for (const std::string& folder : {std::string("/vsimem/"), disk.Path().string() + "/"})
    {
        SCOPED_TRACE(folder);
        const std::string stored = Import("monaco.osm.gz", "", "opens-stored", true, folder);
        const std::string built = Import("monaco.osm.gz", "", "opens-built", false, folder);
        ComPtr<IWorkspace> workspace;
        ASSERT_EQ(OpenGeoPackageWorkspace(stored, workspace.Put()), S_OK);
        ComPtr<INetworkDataset> throughGdal;
        ASSERT_EQ(OpenNetworkDataset(workspace.Get(), throughGdal.Put()), S_OK)
            << LastNetworkError();
        ComPtr<INetworkDataset> inMemory;
        ASSERT_EQ(OpenNetworkDatasetFile(stored, inMemory.Put()), S_OK) << LastNetworkError();
        ComPtr<INetworkDataset> rebuilt;
        ASSERT_EQ(OpenNetworkDatasetFile(built, rebuilt.Put()), S_OK) << LastNetworkError();
        EXPECT_TRUE(DataOf(throughGdal.Get()).topologyStored);
        EXPECT_TRUE(DataOf(inMemory.Get()).topologyStored);
        ASSERT_GT(DataOf(rebuilt.Get()).topology.edges.size(), 1u);
        for (INetworkDataset* read : {throughGdal.Get(), inMemory.Get()})
        {
            ExpectSameTopology(DataOf(read).topology, DataOf(rebuilt.Get()).topology);
            const solver::GraphSettings settings = solver::test::AllCostsSettings(read, true);
            solver::test::ExpectSameGraph(solver::SolverGraph(read, settings),
                                          solver::SolverGraph(rebuilt.Get(), settings));
        }
        throughGdal = nullptr;
        workspace = nullptr;
        inMemory = nullptr;
        rebuilt = nullptr;
        VSIUnlink(stored.c_str());
        VSIUnlink(built.c_str());
    }
}

// A drawn network with what the extracts lack: junction features (one of them on no edge, one
// where two features lie), a way that loops back through a junction, a way split at a shape
// point another way shares, and turns, a U-turn among them.
TEST(StoredTopologyTest, ADrawnNetworkWithJunctionFeaturesLoopsAndTurnsReopensAsBuilt)
{
    test::NetworkBuilder net;
    net.Map(R"(
        a--b--c
        |  1  |
        d--e--f
    )",
            100.0);
    net.Way("ab");
    net.Way("bc");
    net.Way("ad");
    net.Way("de1b");
    net.Way("a1f");
    net.Way("efcb");
    net.Turn("abc");
    net.Turn("aba");
    net.Turn("bad");
    NetworkDescription description = net.Description();
    for (ClassDescription& c : description.classes)
        if (c.name == u"Junctions")
        {
            const auto far = net.Point('f');
            c.rows.push_back({{{{far.first + 500.0, far.second}}}, {}});
            c.rows.push_back({{{net.Point('b')}}, {{u"Label", std::u16string(u"again")}}});
        }
    std::string paths[2];
    for (const bool stored : {true, false})
    {
        std::string& path = paths[stored ? 0 : 1];
        path = std::string("/vsimem/stored-topology-drawn-") + (stored ? "stored" : "built") +
               ".gpkg";
        ComPtr<IWorkspace> workspace;
        ASSERT_EQ(CreateGeoPackageWorkspace(path, workspace.Put()), S_OK);
        StoreTopologyOnWrite(stored);
        const HRESULT written = WriteNetworkDataset(workspace.Get(), description);
        StoreTopologyOnWrite(true);
        ASSERT_EQ(written, S_OK) << LastNetworkError();
    }
    ExpectSameNetwork(paths[0], paths[1], true);
    for (const std::string& path : paths)
        VSIUnlink(path.c_str());
}

// The stored form of a topology whose features come out of object id order, with a feature that
// makes no edge between them and two sources, assembles into the topology built; a source that
// lists one object id twice is left to the builder.
TEST(StoredTopologyTest, FeaturesOutOfOrderAssembleAsBuiltAndARepeatedObjectIdIsLeftToTheBuilder)
{
    TopologyInput input;
    EdgeSourceInput roads{1, 10, {}};
    roads.features.push_back({7, {{{0, 0}, {100, 0}, {200, 0}}}});
    roads.features.push_back({2, {{{100, 0}, {100, 100}}}});
    roads.features.push_back({5, {{{50, 50}, {50, 50}}}}); // one place: no edge
    roads.features.push_back({3, {{{200, 0}, {200, 100}, {100, 100}}}});
    EdgeSourceInput paths{2, 11, {}};
    paths.features.push_back({9, {{{0, 0}, {0, 100}, {100, 100}}}});
    paths.features.push_back({4, {{{200, 100}, {300, 100}}}});
    input.edgeSources = {roads, paths};

    const Topology built = BuildTopology(input);
    ASSERT_GT(built.edges.size(), 5u);
    const std::optional<Topology> assembled = AssembleTopology(input, StoreTopology(built));
    ASSERT_TRUE(assembled.has_value());
    ExpectSameTopology(*assembled, built);

    TopologyInput repeated = input;
    repeated.edgeSources[1].features.push_back({9, {{{300, 100}, {300, 200}}}});
    EXPECT_FALSE(AssembleTopology(repeated, StoreTopology(BuildTopology(repeated))).has_value());
}

// The open's assembly takes the points of the parts its edges cover whole from the input: it gives
// what the assembly of a copy gives (with a part cleaned first, and with rows that name parts
// again), and when the rows do not fit it gives the input back as it was.
TEST(StoredTopologyTest, AssemblyTakingTheInputsPartsIsTheCopyingOneAndGivesTheInputBack)
{
    TopologyInput input;
    EdgeSourceInput roads{1, 10, {}};
    roads.features.push_back({2, {{{100, 0}, {100, 100}}}});
    roads.features.push_back({3, {{{200, 0}, {200, 100}, {100, 100}}}});
    roads.features.push_back({6, {{{0, 0}, {0, 0}, {100, 0}}}}); // cleaned before it is cut
    roads.features.push_back({7, {{{100, 0}, {200, 0}}, {{300, 0}, {300, 50}}}});
    input.edgeSources = {roads};
    const Topology built = BuildTopology(input);
    const StoredTopology stored = StoreTopology(built);
    ASSERT_GT(stored.edges.size(), 4u);
    auto partsOf = [](const TopologyInput& in)
    {
        std::vector<std::pair<double, double>> points;
        for (const EdgeSourceInput& source : in.edgeSources)
            for (const EdgeFeature& f : source.features)
                for (const std::vector<XY>& part : f.parts)
                {
                    points.emplace_back(-1.0 * f.oid, static_cast<double>(part.size()));
                    for (const XY& p : part)
                        points.emplace_back(p.x, p.y);
                }
        return points;
    };
    const auto original = partsOf(input);

    TopologyInput taken = input;
    const std::optional<Topology> assembled = AssembleTopologyTaking(taken, stored);
    ASSERT_TRUE(assembled.has_value());
    ExpectSameTopology(*assembled, built);
    EXPECT_NE(original, partsOf(taken)); // some parts were taken

    StoredTopology twice = stored; // every edge named again
    twice.edges.insert(twice.edges.end(), stored.edges.begin(), stored.edges.end());
    StoredTopology misfit = stored; // the last edge ends at a junction not yet reached
    misfit.edges.back().toJunction = 99;
    StoredTopology badTurn = stored; // a turn over an edge there is not
    badTurn.turnEdges.push_back({1, 5, 1, 999, 1});
    badTurn.turnEdges.push_back({1, 5, 1, 1, 1});
    for (const StoredTopology* rows : {&twice, &misfit, &badTurn})
    {
        SCOPED_TRACE(rows == &twice ? "twice" : rows == &misfit ? "misfit" : "bad turn");
        TopologyInput own = input;
        const std::optional<Topology> copying = AssembleTopology(input, *rows);
        const std::optional<Topology> taking = AssembleTopologyTaking(own, *rows);
        ASSERT_EQ(copying.has_value(), taking.has_value());
        if (copying)
            ExpectSameTopology(*taking, *copying);
        else
            EXPECT_EQ(original, partsOf(own));
    }
}

// Edits made after the import, to a source class (in both files) or to the stored topology; the
// stored topology no longer fits and is built anew.
struct EditCase
{
    const char* name;
    const char* sql;
    bool sourceEdit; // made to both files, else to the stored topology only
};

class StaleTopologyTest : public testing::TestWithParam<EditCase>
{
};

TEST_P(StaleTopologyTest, ATopologyThatNoLongerFitsItsFileIsBuiltAnew)
{
    const EditCase& c = GetParam();
    const std::string stored =
        Import("uturn.osm", "", std::string("stale-") + c.name + "-stored", true);
    const std::string built =
        Import("uturn.osm", "", std::string("stale-") + c.name + "-built", false);
    RunSql(stored, c.sql);
    if (c.sourceEdit)
        RunSql(built, c.sql);
    ExpectSameNetwork(stored, built, false);
    VSIUnlink(stored.c_str());
    VSIUnlink(built.c_str());
}

INSTANTIATE_TEST_SUITE_P(
    Edits,
    StaleTopologyTest,
    testing::Values(
        EditCase{"SourceFeatureReshaped",
                 "UPDATE Streets SET Shape = (SELECT Shape FROM Streets WHERE OBJECTID = 2) "
                 "WHERE OBJECTID = 1",
                 true},
        EditCase{"EdgeBeyondItsPart", "UPDATE network_edges SET ToVertex = 999 WHERE EdgeID = 1",
                 false},
        EditCase{"EdgeEndsAtAnotherPlacesJunction",
                 "UPDATE network_edges SET ToJunction = FromJunction WHERE EdgeID = 1", false},
        EditCase{"JunctionNumberedOutOfTurn",
                 "UPDATE network_edges SET FromJunction = 7 WHERE EdgeID = 1", false},
        EditCase{"EdgesMissing", "DELETE FROM network_edges WHERE EdgeID = 2", false},
        EditCase{"TurnOfAnUnknownEdge", "UPDATE network_turn_edges SET EdgeID = 99999", false},
        EditCase{"AnotherFormat",
                 "UPDATE network_settings SET Value = '2' WHERE Key = 'TopologyFormat'", false}),
    [](const testing::TestParamInfo<EditCase>& param) { return std::string(param.param.name); });
// The import packs the rows of the stored topology into one row that its triggers delete on any
// change to the two tables, by whatever program: an open reads the packed row while it and every
// trigger stand, and the tables' rows otherwise (an older file without the packed table among
// them), with the same network either way.
struct PackedCase
{
    const char* name;
    const char* sql; // run on the imported file
    bool packed;     // the open reads the packed row
};

class PackedTopologyTest : public testing::TestWithParam<PackedCase>
{
};

TEST_P(PackedTopologyTest, ThePackedRowServesWhileItsTriggersStandAndTheRowsServeOtherwise)
{
    const PackedCase& c = GetParam();
    const std::string stored =
        Import("uturn.osm", "", std::string("packed-") + c.name + "-stored", true);
    const std::string built =
        Import("uturn.osm", "", std::string("packed-") + c.name + "-built", false);
    RunSql(stored, c.sql);
    ExpectSameNetwork(stored, built, true);
    ComPtr<INetworkDataset> opened;
    ASSERT_EQ(OpenNetworkDatasetFile(stored, opened.Put()), S_OK) << LastNetworkError();
    EXPECT_EQ(DataOf(opened.Get()).topologyPacked, c.packed);
    opened = nullptr;
    VSIUnlink(stored.c_str());
    VSIUnlink(built.c_str());
}

INSTANTIATE_TEST_SUITE_P(
    Files,
    PackedTopologyTest,
    testing::Values(
        PackedCase{"AsImported", "", true},
        PackedCase{"AnotherTableEdited",
                   "UPDATE network_settings SET Value = Value WHERE Key = 'Name'", true},
        PackedCase{"EdgeRowRewritten", "UPDATE network_edges SET EdgeID = EdgeID WHERE EdgeID = 1",
                   false},
        PackedCase{"EdgeRowsAddedAndRemoved",
                   "INSERT INTO network_edges (EdgeID) VALUES (999999);"
                   "DELETE FROM network_edges WHERE EdgeID = 999999",
                   false},
        PackedCase{"TurnEdgeRowRewritten",
                   "UPDATE network_turn_edges SET Direction = Direction WHERE TurnID = 1", false},
        PackedCase{"WrittenBeforeThePackedRow",
                   "DROP TRIGGER network_topology_packed_network_edges_insert;"
                   "DROP TRIGGER network_topology_packed_network_edges_update;"
                   "DROP TRIGGER network_topology_packed_network_edges_delete;"
                   "DROP TRIGGER network_topology_packed_network_turn_edges_insert;"
                   "DROP TRIGGER network_topology_packed_network_turn_edges_update;"
                   "DROP TRIGGER network_topology_packed_network_turn_edges_delete;"
                   "DROP TABLE network_topology_packed;"
                   "DELETE FROM gpkg_contents WHERE table_name = 'network_topology_packed'",
                   false},
        PackedCase{"ATriggerDropped", "DROP TRIGGER network_topology_packed_network_edges_update",
                   false},
        PackedCase{"ATriggerReplaced",
                   "DROP TRIGGER network_topology_packed_network_edges_delete;"
                   "CREATE TRIGGER network_topology_packed_network_edges_delete AFTER DELETE ON "
                   "network_edges BEGIN SELECT 1; END",
                   false},
        PackedCase{"BlobCut", "UPDATE network_topology_packed SET Edges = substr(Edges, 1, 50)",
                   false},
        PackedCase{"AnotherPackedFormat", "UPDATE network_topology_packed SET Format = 2", false},
        PackedCase{"RowTwice",
                   "INSERT INTO network_topology_packed (Format, Edges, TurnEdges) "
                   "SELECT Format, Edges, TurnEdges FROM network_topology_packed",
                   false},
        PackedCase{"SourceRowRewritten", "UPDATE Streets SET Name = Name WHERE OBJECTID = 1",
                   false},
        PackedCase{"SourceRowRemoved", "DELETE FROM Streets WHERE OBJECTID = 999999", true},
        PackedCase{"SourceTriggerDropped", "DROP TRIGGER network_topology_packed_streets_insert",
                   false},
        PackedCase{"EdgesOfAnotherNetwork",
                   "UPDATE network_topology_packed SET Edges = substr(Edges, 45) || substr(Edges, "
                   "1, 44)",
                   false}),
    [](const testing::TestParamInfo<PackedCase>& param) { return std::string(param.param.name); });
// The first value of the first row a query on a GeoPackage answers; empty when none.
std::string QueryText(const std::string& path, const std::string& query)
{
    GDALDatasetH file = GDALOpenEx(path.c_str(), GDAL_OF_VECTOR, nullptr, nullptr, nullptr);
    EXPECT_NE(file, nullptr) << path;
    if (file == nullptr)
        return {};
    std::string text;
    if (OGRLayerH result = GDALDatasetExecuteSQL(file, query.c_str(), nullptr, "SQLITE"))
    {
        if (OGRFeatureH row = OGR_L_GetNextFeature(result))
        {
            text = OGR_F_GetFieldAsString(row, 0);
            OGR_F_Destroy(row);
        }
        GDALDatasetReleaseResultSet(file, result);
    }
    GDALClose(file);
    return text;
}

// While the packed row stands, the texts of the edge sources are taken to fit their fields, as the
// import wrote them, and the texts the open leaves for later are not looked at: a name longer than
// its field written past the triggers (one dropped, the row written, the trigger made again as it
// was) is refused when its row is read, not at the open. Written with the triggers standing, the
// same name deletes the packed row, and the open refuses it as a read in full does.
TEST(PackedTopologyTest, ATextLongerThanItsFieldWrittenPastTheTriggersIsRefusedWhenItsRowIsRead)
{
    const std::string longName =
        "UPDATE Streets SET Name = '" + std::string(201, 'a') + "' WHERE OBJECTID = 1";
    const std::string past = Import("uturn.osm", "", "packed-text-past", true);
    const std::string trigger =
        QueryText(past, "SELECT sql FROM sqlite_master WHERE type = 'trigger' AND "
                        "name = 'network_topology_packed_streets_update'");
    ASSERT_FALSE(trigger.empty());
    RunSql(past, "DROP TRIGGER network_topology_packed_streets_update;" + longName);
    ASSERT_EQ(test::ExecuteGeoPackageSql(past, trigger), "");
    {
        ComPtr<INetworkDataset> opened;
        ASSERT_EQ(OpenNetworkDatasetFile(past, opened.Put()), S_OK) << LastNetworkError();
        EXPECT_TRUE(DataOf(opened.Get()).topologyPacked);
        const auto container = opened.As<IFeatureClassContainer>();
        ASSERT_TRUE(container);
        const com::BstrOwner streets(u"Streets");
        ComPtr<IFeatureClass> featureClass;
        ASSERT_EQ(container->get_ClassByName(streets, featureClass.Put()), S_OK);
        ComPtr<IFeature> feature;
        EXPECT_EQ(featureClass->GetFeature(2, feature.Put()), S_OK);
        EXPECT_TRUE(FAILED(featureClass->GetFeature(1, feature.Put())));
    }
    VSIUnlink(past.c_str());

    const std::string standing = Import("uturn.osm", "", "packed-text-standing", true);
    RunSql(standing, longName);
    ComPtr<INetworkDataset> refused;
    EXPECT_TRUE(FAILED(OpenNetworkDatasetFile(standing, refused.Put())));
    EXPECT_NE(LastNetworkError().find("longer than"), std::string::npos) << LastNetworkError();
    VSIUnlink(standing.c_str());
}

// The objects of a GeoPackage's schema, each as its type and name ("table Streets").
std::set<std::string> SchemaOf(const std::string& path)
{
    const std::string listed =
        QueryText(path, "SELECT group_concat(type || ' ' || name, '|') FROM sqlite_master");
    std::set<std::string> objects;
    for (std::size_t start = 0; start < listed.size();)
    {
        const std::size_t end = std::min(listed.find('|', start), listed.size());
        objects.insert(listed.substr(start, end - start));
        start = end + 1;
    }
    return objects;
}

// An import into a file leaves out what GDAL puts into every GeoPackage and no reader of the
// network needs (its feature counts and the tables of tiles, whose schema every open would parse)
// and keeps all else; GDAL counts the features by their rows and edits the file, and the network
// opens from it, in memory and through GDAL, as from the same import into GDAL's memory, which
// keeps them.
TEST(StoredTopologyTest, AnImportIntoAFileLeavesOutGdalsFeatureCountsAndTileTables)
{
    const test::TempFolder disk;
    const std::string lean = Import("monaco.osm.gz", "", "lean", true, disk.Path().string() + "/");
    const std::string full = Import("monaco.osm.gz", "", "full", true);
    const std::set<std::string> leanSchema = SchemaOf(lean);
    const std::set<std::string> fullSchema = SchemaOf(full);
    std::set<std::string> left;
    for (const std::string& object : fullSchema)
        if (leanSchema.count(object) == 0)
            left.insert(object);
    for (const char* object :
         {"table gpkg_ogr_contents", "trigger trigger_insert_feature_count_Streets",
          "trigger trigger_delete_feature_count_network_edges", "table gpkg_tile_matrix",
          "table gpkg_tile_matrix_set", "trigger gpkg_tile_matrix_zoom_level_insert"})
        EXPECT_EQ(left.count(object), 1u) << object;
    for (const std::string& object : left)
        EXPECT_TRUE(object.find("feature_count") != std::string::npos ||
                    object.find("gpkg_ogr_contents") != std::string::npos ||
                    object.find("gpkg_tile_matrix") != std::string::npos)
            << object;
    for (const std::string& object : leanSchema)
        EXPECT_EQ(fullSchema.count(object), 1u) << object;
    EXPECT_EQ(leanSchema.count("table rtree_Streets_Shape"), 1u);

    {
        ComPtr<INetworkDataset> fromLean;
        ComPtr<INetworkDataset> fromFull;
        ASSERT_EQ(OpenNetworkDatasetFile(lean, fromLean.Put()), S_OK) << LastNetworkError();
        ASSERT_EQ(OpenNetworkDatasetFile(full, fromFull.Put()), S_OK) << LastNetworkError();
        ComPtr<IWorkspace> workspace;
        ASSERT_EQ(OpenGeoPackageWorkspace(lean, workspace.Put()), S_OK);
        ComPtr<INetworkDataset> throughGdal;
        ASSERT_EQ(OpenNetworkDataset(workspace.Get(), throughGdal.Put()), S_OK)
            << LastNetworkError();
        EXPECT_TRUE(DataOf(fromLean.Get()).topologyPacked);
        EXPECT_TRUE(DataOf(throughGdal.Get()).topologyStored);
        ASSERT_GT(DataOf(fromFull.Get()).topology.edges.size(), 1u);
        for (INetworkDataset* read : {fromLean.Get(), throughGdal.Get()})
            ExpectSameTopology(DataOf(read).topology, DataOf(fromFull.Get()).topology);
    }

    const std::string rows = QueryText(lean, "SELECT count(*) FROM Streets");
    GDALDatasetH file =
        GDALOpenEx(lean.c_str(), GDAL_OF_VECTOR | GDAL_OF_UPDATE, nullptr, nullptr, nullptr);
    ASSERT_NE(file, nullptr);
    OGRLayerH streets = GDALDatasetGetLayerByName(file, "Streets");
    ASSERT_NE(streets, nullptr);
    EXPECT_EQ(std::to_string(OGR_L_GetFeatureCount(streets, TRUE)), rows);
    EXPECT_EQ(OGR_L_DeleteFeature(streets, 1), OGRERR_NONE);
    GDALClose(file);
    file = GDALOpenEx(lean.c_str(), GDAL_OF_VECTOR, nullptr, nullptr, nullptr);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(OGR_L_GetFeatureCount(GDALDatasetGetLayerByName(file, "Streets"), TRUE),
              std::stoll(rows) - 1);
    GDALClose(file);
    VSIUnlink(full.c_str());
}

// The packed row holds the edges' points as well: while their triggers stand too, an open takes
// the edges' points from the row and leaves the edge features' shapes unread, so that a shape
// written past every trigger (one dropped, the row written, the trigger made again) is not seen in
// the topology; without them (a file written before the points, a trigger of theirs dropped,
// points of another format or kind of reference, points that do not fit the edges) the shapes
// are read and the packed row serves as it did before the points, with the same network.
struct PointsCase
{
    const char* name;
    const char* sql;  // run on the imported file
    bool pointsServe; // the open takes the edges' points from the packed row
};

class PackedPointsTest : public testing::TestWithParam<PointsCase>
{
};

TEST_P(PackedPointsTest, TheEdgesPointsServeWhileTheirTriggersStandAndTheShapesServeOtherwise)
{
    const PointsCase& c = GetParam();
    const std::string prefix = std::string("points-") + c.name;
    const std::string stored = Import("uturn.osm", "", prefix + "-stored", true);
    const std::string built = Import("uturn.osm", "", prefix + "-built", false);
    const std::string reshaped = Import("uturn.osm", "", prefix + "-reshaped", false);
    RunSql(stored, c.sql);
    // The edit alone leaves a packed row that serves, whichever form it takes.
    ExpectSameNetwork(stored, built, true);
    {
        ComPtr<INetworkDataset> opened;
        ASSERT_EQ(OpenNetworkDatasetFile(stored, opened.Put()), S_OK) << LastNetworkError();
        EXPECT_TRUE(DataOf(opened.Get()).topologyPacked);
    }

    const std::string reshape = "UPDATE Streets SET Shape = (SELECT Shape FROM Streets WHERE "
                                "OBJECTID = 2) WHERE OBJECTID = 1";
    const std::string trigger =
        QueryText(stored, "SELECT sql FROM sqlite_master WHERE type = 'trigger' AND "
                          "name = 'network_topology_packed_streets_update'");
    ASSERT_FALSE(trigger.empty());
    RunSql(stored, "DROP TRIGGER network_topology_packed_streets_update;" + reshape);
    ASSERT_EQ(test::ExecuteGeoPackageSql(stored, trigger), "");
    RunSql(reshaped, reshape);
    ComPtr<INetworkDataset> opened;
    ComPtr<INetworkDataset> unedited;
    ComPtr<INetworkDataset> edited;
    ASSERT_EQ(OpenNetworkDatasetFile(stored, opened.Put()), S_OK) << LastNetworkError();
    ASSERT_EQ(OpenNetworkDatasetFile(built, unedited.Put()), S_OK) << LastNetworkError();
    ASSERT_EQ(OpenNetworkDatasetFile(reshaped, edited.Put()), S_OK) << LastNetworkError();
    EXPECT_EQ(DataOf(opened.Get()).topologyStored, c.pointsServe);
    ExpectSameTopology(DataOf(opened.Get()).topology,
                       DataOf((c.pointsServe ? unedited : edited).Get()).topology);
    opened = nullptr;
    unedited = nullptr;
    edited = nullptr;
    for (const std::string& path : {stored, built, reshaped})
        VSIUnlink(path.c_str());
}

INSTANTIATE_TEST_SUITE_P(
    Files,
    PackedPointsTest,
    testing::Values(
        PointsCase{"AsImported", "", true},
        PointsCase{"WrittenBeforeThePoints",
                   "DROP TRIGGER network_topology_packed_network_sources_insert;"
                   "DROP TRIGGER network_topology_packed_network_sources_update;"
                   "DROP TRIGGER network_topology_packed_network_sources_delete;"
                   "DROP TRIGGER network_topology_packed_streets_delete;"
                   "DROP TRIGGER network_topology_packed_restrictedturns_insert;"
                   "DROP TRIGGER network_topology_packed_restrictedturns_update;"
                   "DROP TRIGGER network_topology_packed_restrictedturns_delete;"
                   "ALTER TABLE network_topology_packed DROP COLUMN PointsFormat;"
                   "ALTER TABLE network_topology_packed DROP COLUMN Points;"
                   "ALTER TABLE network_topology_packed DROP COLUMN Geographic",
                   false},
        PointsCase{"ASourcesTriggerDropped",
                   "DROP TRIGGER network_topology_packed_network_sources_update", false},
        PointsCase{"AnEdgeSourceDeleteTriggerDropped",
                   "DROP TRIGGER network_topology_packed_streets_delete", false},
        PointsCase{"ATurnSourceTriggerDropped",
                   "DROP TRIGGER network_topology_packed_restrictedturns_insert", false},
        PointsCase{"PointsOfAnotherFormat", "UPDATE network_topology_packed SET PointsFormat = 2",
                   false},
        PointsCase{"PointsOfAnotherKindOfReference",
                   "UPDATE network_topology_packed SET Geographic = 1", false},
        PointsCase{"PointsCut", "UPDATE network_topology_packed SET Points = substr(Points, 1, 40)",
                   false},
        PointsCase{"PointsOneShort",
                   "UPDATE network_topology_packed SET Points = substr(Points, 17)", false},
        PointsCase{"PointsShifted",
                   "UPDATE network_topology_packed SET Points = substr(Points, 17) || "
                   "substr(Points, 1, 16)",
                   false},
        PointsCase{"APointBeyondTheLimit",
                   "UPDATE network_topology_packed SET Points = x'000000e876483742' || "
                   "substr(Points, 9)",
                   false}),
    [](const testing::TestParamInfo<PointsCase>& param) { return std::string(param.param.name); });
// The import also packs the values the open keeps of the Streets features (the fields evaluators
// read) into the packed row, with the points: while the points serve, the open takes the values
// from there without reading a Streets row, and reads the rows otherwise (an older file without
// the values among them); the values, topology and solver graph are the same either way.
struct ValuesCase
{
    const char* name;
    const char* sql;  // run on both files (on the stored one alone where it edits the packed row)
    bool valuesServe; // the open takes the kept values from the packed row
};

class PackedValuesTest : public testing::TestWithParam<ValuesCase>
{
};

void ExpectSameValues(const NetworkData& a, const NetworkData& b)
{
    ASSERT_EQ(a.rows.size(), b.rows.size());
    for (const auto& [sourceId, bValues] : b.rows)
    {
        SCOPED_TRACE(testing::Message() << "source " << sourceId);
        ASSERT_EQ(a.rows.count(sourceId), 1u);
        const SourceValues& aValues = a.rows.at(sourceId);
        ASSERT_EQ(aValues.fields, bValues.fields);
        ASSERT_EQ(aValues.values.size(), bValues.values.size());
        ASSERT_EQ(aValues.rowOf.Size(), bValues.rowOf.Size());
        const std::size_t width = bValues.fields.size();
        for (std::int32_t oid = 1; oid <= static_cast<std::int32_t>(bValues.rowOf.Size()); ++oid)
        {
            const std::size_t* atA = aValues.rowOf.Find(oid);
            const std::size_t* atB = bValues.rowOf.Find(oid);
            ASSERT_NE(atB, nullptr) << oid;
            ASSERT_NE(atA, nullptr) << oid;
            for (std::size_t k = 0; k < width; ++k)
                ASSERT_EQ(aValues.values[*atA * width + k], bValues.values[*atB * width + k])
                    << "row " << oid << ", field " << k;
        }
    }
}

TEST_P(PackedValuesTest, TheKeptValuesServeWhileThePointsServeAndTheRowsServeOtherwise)
{
    const ValuesCase& c = GetParam();
    const std::string prefix = std::string("values-") + c.name;
    for (const char* extract : {"uturn.osm", "monaco.osm.gz"})
    {
        SCOPED_TRACE(extract);
        const std::string stored = Import(extract, "", prefix + "-stored", true);
        const std::string built = Import(extract, "", prefix + "-built", false);
        RunSql(stored, c.sql);
        if (std::string(c.sql).find("network_topology_packed") == std::string::npos)
            RunSql(built, c.sql);
        ExpectSameNetwork(stored, built, true);
        ComPtr<INetworkDataset> a;
        ComPtr<INetworkDataset> b;
        ASSERT_EQ(OpenNetworkDatasetFile(stored, a.Put()), S_OK) << LastNetworkError();
        ASSERT_EQ(OpenNetworkDatasetFile(built, b.Put()), S_OK) << LastNetworkError();
        EXPECT_TRUE(DataOf(a.Get()).topologyPacked);
        EXPECT_EQ(DataOf(a.Get()).valuesPacked, c.valuesServe);
        EXPECT_FALSE(DataOf(b.Get()).valuesPacked);
        ExpectSameValues(DataOf(a.Get()), DataOf(b.Get()));
        a = nullptr;
        b = nullptr;
        VSIUnlink(stored.c_str());
        VSIUnlink(built.c_str());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Files,
    PackedValuesTest,
    testing::Values(
        ValuesCase{"AsImported", "", true},
        ValuesCase{"WrittenBeforeTheValues",
                   "ALTER TABLE network_topology_packed DROP COLUMN ValuesFormat;"
                   "ALTER TABLE network_topology_packed DROP COLUMN FeatureValues",
                   false},
        ValuesCase{"ValuesOfAnotherFormat", "UPDATE network_topology_packed SET ValuesFormat = 2",
                   false},
        ValuesCase{"ValuesCut",
                   "UPDATE network_topology_packed SET FeatureValues = substr(FeatureValues, 1, 40)",
                   false},
        ValuesCase{"ValuesOfAnotherSource",
                   "UPDATE network_topology_packed SET FeatureValues = x'01000000' || "
                   "x'07000000' || substr(FeatureValues, 9)",
                   false},
        ValuesCase{"AnEvaluatorReadingAnotherField",
                   "UPDATE network_evaluators SET Expression = 'KPH' WHERE Expression = 'Minutes'",
                   false},
        ValuesCase{"AFieldNoLongerRead",
                   "UPDATE network_evaluators SET Kind = 'constant', Expression = '' "
                   "WHERE Expression = 'NoWalking'",
                   false}),
    [](const testing::TestParamInfo<ValuesCase>& param) { return std::string(param.param.name); });
} // namespace
} // namespace rovadel::host::network
