// The solver's graph of the host's own network, read from the network's loaded arrays, against
// the same graph read through the network query as any other network is read: every edge, junction,
// value, flag, turn and piece the same, on imported extracts in metres and in longitude and
// latitude, with and without restrictions, and with turn restrictions; and on a drawn network whose
// attributes read every kind of value into every data type.

#include "host/NetworkIds.h"
#include "host/geodatabase/GeoPackage.h"
#include "host/import/OsmImport.h"
#include "host/network/NetworkDataset.h"
#include "host/network/NetworkStore.h"
#include "platform/com/ComPtr.h"
#include "platform/com/ErrorInfo.h"
#include "solver/SolveInputs.h"
#include "solver/SolverGraph.h"
#include "solver/GraphComparison.h"
#include "support/network/NetworkBuilder.h"

#include <algorithm>
#include <cpl_vsi.h>
#include <gtest/gtest.h>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace rovadel::host::solver
{
namespace
{
struct ReadingCase
{
    const char* name;
    const char* extract;
    const char* spatialReference; // empty: the extract's UTM zone
    bool restricted;              // every restriction prohibits (turns included)
};

class SolverGraphReadingTest : public testing::TestWithParam<ReadingCase>
{
};

TEST_P(SolverGraphReadingTest, TheNetworksArraysGiveTheGraphItsQueryGives)
{
    const ReadingCase& c = GetParam();
    const std::string path = std::string("/vsimem/solver-graph-reading-") + c.name + ".gpkg";
    osm::ImportOptions options;
    options.spatialReference = c.spatialReference;
    osm::ImportOsmNetwork(std::string(ROVADEL_HOST_TEST_DATA) + "/" + c.extract, path, options);
    {
        ComPtr<INetworkDataset> dataset;
        ASSERT_EQ(OpenNetworkDatasetFile(path, dataset.Put()), S_OK) << LastNetworkError();
        const GraphSettings settings = test::AllCostsSettings(dataset.Get(), c.restricted);
        const SolverGraph direct(dataset.Get(), settings);
        const SolverGraph query(dataset.Get(), settings, SolverGraph::Reading::ThroughQuery);
        ASSERT_GT(direct.EdgeCount(), 1);
        if (std::string(c.extract) == "uturn.osm")
        {
            EXPECT_GT(direct.TurnCount(), 0);
        }
        test::ExpectSameGraph(direct, query);
        test::ExpectPiecesOfEveryOpenEdge(direct);
    }
    VSIUnlink(path.c_str());
}

INSTANTIATE_TEST_SUITE_P(
    RealExtracts,
    SolverGraphReadingTest,
    testing::Values(ReadingCase{"Monaco", "monaco.osm.gz", "", false},
                    ReadingCase{"MonacoLongitudeLatitudeRestricted", "monaco.osm.gz", "EPSG:4326",
                                true},
                    ReadingCase{"TurnRestrictions", "uturn.osm", "", true}),
    [](const testing::TestParamInfo<ReadingCase>& param) { return std::string(param.param.name); });

// The loaded arrays answer a value by a rule found once per source and direction; the query
// faces answer each value on its own. Integers, doubles (with halves to round), numbers written as
// text (some of which are no boolean's text), nulls and one-way codes, read as costs and
// restrictions of every data type, and constants, must give the same graph.
TEST(SolverGraphReading, EveryKindOfValueInEveryDataTypeReadsAsTheQueryReadsIt)
{
    using rovadel::test::NetworkBuilder;
    using rovadel::test::Tags;
    NetworkBuilder net;
    net.Map(R"(
        a---b---c---d
        |   |   |   |
        e---f---g---h
    )",
            20.0);
    struct WayValues
    {
        const char* points;
        const char* oneway;
        FieldValue width;
        FieldValue lanes;
        FieldValue flag;
    };
    const WayValues ways[] = {
        {"ab", "", 2.5, 2, std::u16string(u"1")},
        {"bc", "FT", -1.5, 0, std::u16string(u" 12")},
        {"cd", "tf", 0.0, -3, std::u16string(u"0")},
        {"ae", "N", 3.49999, 1, std::u16string(u"-2.5")},
        {"bf", " f ", std::monostate{}, 7, std::u16string(u" 0.5")},
        {"cg", "T", 1e9, 9, std::u16string(u"7e1")},
        {"dh", "x", -0.25, 4, std::monostate{}},
        {"ef", "ＦＴ", 0.5, 5, std::u16string(u"1")},
        {"fg", "Ft", 1.5, 6, std::u16string(u"  3")},
        {"gh", "", 2.0, 8, std::u16string(u"0.0")},
    };
    for (const WayValues& w : ways)
        net.Way(w.points, Tags()
                              .OneWay(w.oneway)
                              .Field(u"Width", w.width)
                              .Field(u"Lanes", w.lanes)
                              .Field(u"Flag", w.flag));
    NetworkDescription d = net.Description();
    std::int32_t id = 40;
    auto add = [&](std::int32_t usage, std::int32_t dataType, std::vector<EvaluatorDescription> e)
    {
        d.attributes.push_back({id,
                                u"Value" + std::u16string(1, static_cast<char16_t>(u'A' + id - 40)),
                                usage,
                                dataType,
                                kUnitsUnknown,
                                {},
                                std::move(e)});
        ++id;
    };
    for (const std::int32_t type : {kDataDouble, kDataSingle, kDataInteger, kDataBoolean})
    {
        add(kUsageCost, type, {{0, 0, u"field", u"Lanes", 0.0}});
        add(kUsageRestriction, type, {{0, 0, u"field", u"Width", 0.0}});
        add(kUsageRestriction, type, {{0, 0, u"field", u"Lanes", 0.0}});
        add(kUsageRestriction, type, {{0, 0, u"field", u"Flag", 0.0}});
        add(kUsageRestriction, type, {{0, 0, u"oneway", u"Oneway", 0.0}});
        add(kUsageCost, type, {{0, 0, u"constant", u"", 2.5}});
        add(kUsageRestriction, type, {{0, 0, u"constant", u"", 0.5}});
        // Along and against read two fields, or a field one way and a constant the other.
        add(kUsageRestriction, type,
            {{1, kEdgeAlong, u"field", u"Width", 0.0}, {1, kEdgeAgainst, u"field", u"Lanes", 0.0}});
        add(kUsageCost, type,
            {{1, kEdgeAlong, u"field", u"Lanes", 0.0}, {0, 0, u"constant", u"", -1.5}});
    }
    const std::string path = "/vsimem/solver-graph-reading-values.gpkg";
    {
        ComPtr<IWorkspace> workspace;
        ASSERT_EQ(S_OK, CreateGeoPackageWorkspace(path, workspace.Put()));
        ASSERT_EQ(S_OK, WriteNetworkDataset(workspace.Get(), d)) << LastNetworkError();
        ComPtr<INetworkDataset> dataset;
        ASSERT_EQ(OpenNetworkDataset(workspace.Get(), dataset.Put()), S_OK) << LastNetworkError();
        for (const bool restricted : {false, true})
        {
            SCOPED_TRACE(restricted ? "restricted" : "unrestricted");
            const GraphSettings settings = test::AllCostsSettings(dataset.Get(), restricted);
            ASSERT_GE(settings.costs.size(), 12u);
            const SolverGraph direct(dataset.Get(), settings);
            const SolverGraph query(dataset.Get(), settings, SolverGraph::Reading::ThroughQuery);
            test::ExpectSameGraph(direct, query);
        }
    }
    VSIUnlink(path.c_str());
}

// Lengths and times are worked out from the edges' shapes, each edge's length once for all the
// attributes that read it: in every data type and in units of length and time, with speeds read
// from a field (one that is no positive number gives way to the evaluator's own), they must read
// as the query faces read them.
TEST(SolverGraphReading, LengthsAndTimesReadAsTheQueryReadsThem)
{
    using rovadel::test::NetworkBuilder;
    using rovadel::test::Tags;
    NetworkBuilder net;
    net.Map(R"(
        a---b---c
        |   |
        d---e
    )",
            35.0);
    const std::pair<const char*, FieldValue> ways[] = {
        {"ab", 30.0}, {"bc", 0.0}, {"ad", -20.0}, {"be", 12.5}, {"de", std::monostate{}}};
    for (const auto& [points, speed] : ways)
        net.Way(points, Tags().Field(u"Pace", speed));
    NetworkDescription d = net.Description();
    struct Evaluator
    {
        const char16_t* kind;
        std::int32_t units;
        double number; // a time's speed where the field gives none
    };
    const Evaluator evaluators[] = {{u"length", kUnitsFeet, 0.0},
                                    {u"length", kUnitsUnknown, 0.0},
                                    {u"time", kUnitsMinutes, 45.0},
                                    {u"time", kUnitsSeconds, 0.0}};
    std::int32_t id = 40;
    for (const std::int32_t type : {kDataDouble, kDataSingle, kDataInteger, kDataBoolean})
        for (const Evaluator& e : evaluators)
        {
            const auto letter = static_cast<char16_t>(u'a' + id - 40);
            const std::u16string name = u"Value" + std::u16string(1, letter);
            d.attributes.push_back(
                {id, name, kUsageCost, type, e.units, {}, {{0, 0, e.kind, u"Pace", e.number}}});
            ++id;
        }
    const std::string path = "/vsimem/solver-graph-reading-lengths.gpkg";
    {
        ComPtr<IWorkspace> workspace;
        ASSERT_EQ(S_OK, CreateGeoPackageWorkspace(path, workspace.Put()));
        ASSERT_EQ(S_OK, WriteNetworkDataset(workspace.Get(), d)) << LastNetworkError();
        ComPtr<INetworkDataset> dataset;
        ASSERT_EQ(OpenNetworkDataset(workspace.Get(), dataset.Put()), S_OK) << LastNetworkError();
        const GraphSettings settings = test::AllCostsSettings(dataset.Get(), false);
        ASSERT_GE(settings.costs.size(), 16u);
        const SolverGraph direct(dataset.Get(), settings);
        const SolverGraph query(dataset.Get(), settings, SolverGraph::Reading::ThroughQuery);
        test::ExpectSameGraph(direct, query);
    }
    VSIUnlink(path.c_str());
}

// The loaded arrays are read a column at a time, the query faces edge by edge: of several values
// that hold no number, both must report the first the query path meets (edge 1's Speed, the
// impedance), not the last the columns meet (edge 2's Toll, a later column).
TEST(SolverGraphReading, TheFirstCostWithoutANumberIsReportedAsTheQueryReportsIt)
{
    using rovadel::test::NetworkBuilder;
    using rovadel::test::Tags;
    NetworkBuilder net;
    net.Map("a---b---c", 25.0);
    net.Way("ab", Tags().Name(u"Quay").Speed(30).Ref(u"12"));
    net.Way("bc", Tags().Name(u"Mole").Speed(30).Ref(u"twelve"));
    NetworkDescription d = net.Description();
    for (const auto& [id, name, field] : {std::tuple{20, u"Toll", u"Ref"}, {21, u"Speed", u"KPH"}})
        d.attributes.push_back(
            {id, name, kUsageCost, kDataDouble, kUnitsUnknown, {}, {{0, 0, u"field", field, 0.0}}});
    for (ClassDescription& c : d.classes)
        if (c.name == u"Streets")
        {
            for (auto& [field, value] : c.rows[0].values)
                if (field == u"KPH")
                    value = std::monostate{};
            for (auto& [field, value] : c.rows[1].values)
                if (field == u"Ref")
                    value = std::monostate{};
        }
    const std::string path = "/vsimem/solver-graph-reading-errors.gpkg";
    {
        ComPtr<IWorkspace> workspace;
        ASSERT_EQ(S_OK, CreateGeoPackageWorkspace(path, workspace.Put()));
        ASSERT_EQ(S_OK, WriteNetworkDataset(workspace.Get(), d)) << LastNetworkError();
        ComPtr<INetworkDataset> dataset;
        ASSERT_EQ(OpenNetworkDataset(workspace.Get(), dataset.Put()), S_OK) << LastNetworkError();
        GraphSettings settings;
        settings.impedanceId = 21;
        settings.costs = {CostRule{u"Toll", 20, kUnitsUnknown},
                          CostRule{u"Speed", 21, kUnitsUnknown}};
        // The failure and the error description a reading leaves.
        auto failure = [&](SolverGraph::Reading reading)
        {
            SetErrorInfo(0, nullptr);
            HRESULT hr = S_OK;
            try
            {
                const SolverGraph graph(dataset.Get(), settings, reading);
            }
            catch (HRESULT thrown)
            {
                hr = thrown;
            }
            std::u16string description;
            ComPtr<IErrorInfo> info;
            if (GetErrorInfo(0, info.Put()) == S_OK && info)
            {
                BSTR text = nullptr;
                info->GetDescription(&text);
                description.assign(text, SysStringLen(text));
                SysFreeString(text);
            }
            return std::make_pair(hr, description);
        };
        const auto direct = failure(SolverGraph::Reading::Direct);
        const auto query = failure(SolverGraph::Reading::ThroughQuery);
        EXPECT_EQ(direct.first, DISP_E_TYPEMISMATCH);
        EXPECT_EQ(direct, query);
        EXPECT_NE(direct.second.find(u"edge 1 of Streets"), std::u16string::npos);
        EXPECT_NE(direct.second.find(u"\"Speed\""), std::u16string::npos);
    }
    VSIUnlink(path.c_str());
}
// The pieces of a network of a one-way ring through a two-way group (c, f, e join a, b, d), a
// one-way edge out of it (f-i, on no piece) to a two-way pair, one into that pair from a
// junction nothing reaches (k-i), and a pair apart (g-h), as Tarjan's walk over every open edge
// finds them: prohibited one-way travel left out, and, unrestricted, in.
class SolverGraphPieces : public testing::Test
{
  protected:
    void SetUp() override
    {
        m_net.Map(R"(
            a---b---c
            |       |
            d---e---f---i---j
                        |
            g---h       k
        )",
                  20.0);
        m_net.Way("ab").Way("ad").Way("ij").Way("gh");
        for (const char* way : {"bc", "cf", "fe", "ed", "fi"})
            m_net.Way(way, rovadel::test::Tags().OneWay("FT"));
        m_net.Way("ik", rovadel::test::Tags().OneWay("TF"));
        m_dataset = m_net.Build();
        ASSERT_TRUE(m_dataset) << LastNetworkError();
    }
    void TearDown() override
    {
        m_dataset.Reset();
        VSIUnlink(m_net.Path().c_str());
    }
    GraphSettings Settings(bool restricted) const
    {
        return test::AllCostsSettings(m_dataset.Get(), restricted);
    }
    // The point offset metres north of the middle of a-b.
    std::pair<double, double> Beside(char a, char b, double offset) const
    {
        const auto [ax, ay] = m_net.Point(a);
        const auto [bx, by] = m_net.Point(b);
        return {(ax + bx) / 2, (ay + by) / 2 + offset};
    }

    rovadel::test::NetworkBuilder m_net;
    ComPtr<INetworkDataset> m_dataset;
};

TEST_F(SolverGraphPieces, AreThoseOfEveryOpenEdge)
{
    for (const bool restricted : {true, false})
    {
        SCOPED_TRACE(restricted ? "restricted" : "unrestricted");
        const SolverGraph graph(m_dataset.Get(), Settings(restricted));
        test::ExpectPiecesOfEveryOpenEdge(graph);
        // Edges on each piece, from the largest: the ring and its group, then the pairs
        // (unrestricted, all but g-h on one); and those on none.
        std::set<std::int32_t> pieces;
        std::int32_t none = 0;
        for (std::int32_t eid = 1; eid <= graph.EdgeCount(); ++eid)
            if (graph.PieceOf(eid) < 0)
                ++none;
            else
                pieces.insert(graph.PieceOf(eid));
        std::vector<std::int32_t> sizes;
        for (const std::int32_t p : pieces)
            sizes.push_back(graph.PieceEdges(p));
        std::sort(sizes.rbegin(), sizes.rend());
        const std::vector<std::int32_t> expected =
            restricted ? std::vector<std::int32_t>{6, 1, 1} : std::vector<std::int32_t>{9, 1};
        EXPECT_EQ(expected, sizes);
        EXPECT_EQ(restricted ? 2 : 0, none);
    }
}

// A solve locates its stops without the pieces while each lies within kOnPieceMeters of its
// nearest edge; a point farther off needs them (whether it moves onto a main piece), and a kept
// answer asked again with its piece described answers as a new lookup does.
TEST_F(SolverGraphPieces, AreWorkedOutOnlyWhenALocationNeedsThem)
{
    const GraphSettings settings = Settings(true);
    const SolverGraph graph(m_dataset.Get(), settings);
    EXPECT_FALSE(graph.HasPieces());
    const auto [x, y] = Beside('a', 'b', 2.0);
    GraphLocation bare;
    ASSERT_TRUE(graph.Locate(x, y, 250.0, &bare, false));
    EXPECT_FALSE(graph.HasPieces());
    EXPECT_EQ(0, bare.pieceEdges);
    EXPECT_FALSE(bare.mainPiece);
    GraphLocation kept;
    ASSERT_TRUE(graph.Locate(x, y, 250.0, &kept));
    EXPECT_TRUE(graph.HasPieces());
    const SolverGraph other(m_dataset.Get(), settings);
    GraphLocation anew;
    ASSERT_TRUE(other.Locate(x, y, 250.0, &anew));
    for (const GraphLocation* location : {&bare, &kept})
    {
        EXPECT_EQ(anew.place.eid, location->place.eid);
        EXPECT_EQ(anew.place.t, location->place.t);
        EXPECT_EQ(anew.side, location->side);
        EXPECT_EQ(anew.meters, location->meters);
        EXPECT_FALSE(location->movedOffSmallPiece);
    }
    EXPECT_EQ(6, kept.pieceEdges);
    EXPECT_TRUE(kept.mainPiece);
    EXPECT_EQ(anew.pieceEdges, kept.pieceEdges);
    EXPECT_EQ(anew.mainPiece, kept.mainPiece);

    // 12 m south of g-h, a piece of one edge: moved onto d-e, 52 m away.
    const SolverGraph third(m_dataset.Get(), settings);
    const auto [fx, fy] = Beside('g', 'h', -12.0);
    GraphLocation moved;
    ASSERT_TRUE(third.Locate(fx, fy, 250.0, &moved, false));
    EXPECT_TRUE(third.HasPieces());
    EXPECT_TRUE(moved.movedOffSmallPiece);
    EXPECT_EQ(1, moved.smallPieceEdges);
    EXPECT_NEAR(12.0, moved.smallPieceMeters, 1e-6);
    EXPECT_NEAR(52.0, moved.meters, 1e-6);
    EXPECT_EQ(0, moved.pieceEdges);
}

// Landmarks need a piece of some edge: a network without an edge open both ways is told by its
// pieces (a one-way ring has one, a one-way street alone none).
TEST(SolverGraphPiecesOfOneWayEdges, TellWhetherLandmarksCanBePlaced)
{
    struct Case
    {
        const char* what;
        std::vector<const char*> ways;
        bool landmarks;
    };
    const Case cases[] = {{"a one-way ring", {"ab", "bc", "ca"}, true},
                          {"a one-way street", {"ab"}, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        rovadel::test::NetworkBuilder net;
        net.Map(R"(
            a---b

              c
        )",
                20.0);
        for (const char* way : c.ways)
            net.Way(way, rovadel::test::Tags().OneWay("FT"));
        {
            ComPtr<INetworkDataset> dataset = net.Build();
            ASSERT_TRUE(dataset) << LastNetworkError();
            const SolverGraph graph(dataset.Get(), test::AllCostsSettings(dataset.Get(), true));
            EXPECT_TRUE(graph.HasPieces());
            EXPECT_EQ(c.landmarks, graph.PrepareLandmarks());
        }
        VSIUnlink(net.Path().c_str());
    }
}
} // namespace
} // namespace rovadel::host::solver
