// The search led by the landmarks' bound, and the one led by the straight-line bound, against the
// search outward from the origin: the same least costs and, on real extracts and tied grids, the
// same paths, for the impedances, restrictions and turn rules a solve uses; landmarks worked out
// only once searches have paid for them; a network with a turn that costs less than nothing keeps
// every search outward. The outward search's quicker queue against the binary heap's order: the
// same costs and paths.

#include "host/GeodatabaseIds.h"
#include "host/NetworkIds.h"
#include "host/geodatabase/GeoPackage.h"
#include "host/geodatabase/Workspace.h"
#include "host/import/OsmImport.h"
#include "host/network/NetworkDataset.h"
#include "host/network/NetworkStore.h"
#include "platform/com/ComPtr.h"
#include "solver/GraphComparison.h"
#include "solver/SolverGraph.h"
#include "support/network/NetworkBuilder.h"

#include <cpl_vsi.h>
#include <cstdint>
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <vector>

namespace rovadel::host::solver
{
namespace
{
// The network imported from an extract, once per extract and reference for the whole run.
INetworkDataset* Imported(const std::string& extract, const std::string& spatialReference)
{
    static std::map<std::string, ComPtr<INetworkDataset>> networks;
    const std::string key = extract + "|" + spatialReference;
    ComPtr<INetworkDataset>& dataset = networks[key];
    if (!dataset)
    {
        const std::string path =
            "/vsimem/bounded-search-" + std::to_string(networks.size()) + ".gpkg";
        osm::ImportOptions options;
        options.spatialReference = spatialReference;
        osm::ImportOsmNetwork(std::string(ROVADEL_HOST_TEST_DATA) + "/" + extract, path, options);
        EXPECT_EQ(OpenNetworkDatasetFile(path, dataset.Put()), S_OK) << LastNetworkError();
    }
    return dataset.Get();
}

// A seeded stream of numbers in [0, 1).
class Seeded
{
  public:
    explicit Seeded(std::uint32_t seed) : m_seed(seed) {}
    double Next()
    {
        m_seed = m_seed * 1664525u + 1013904223u;
        return static_cast<double>(m_seed >> 8) / static_cast<double>(1u << 24);
    }
    std::int32_t Below(std::int32_t n) { return static_cast<std::int32_t>(Next() * n); }

  private:
    std::uint32_t m_seed;
};

// A place somewhere on an open edge, either direction allowed.
EdgePlace RandomPlace(const SolverGraph& graph, Seeded& random)
{
    std::int32_t eid = 0;
    do
        eid = 1 + random.Below(graph.EdgeCount());
    while (!graph.Traversable(eid));
    return EdgePlace{eid, random.Next(), true, true};
}

// Two searches' answers agree: the same costs (with settledOnly, where both settled the target)
// and, with samePaths, the same pieces.
void ExpectSameFound(const std::vector<FoundPath>& first,
                     const std::vector<FoundPath>& second,
                     const EdgePlace& origin,
                     const std::vector<EdgePlace>& targets,
                     bool settledOnly,
                     bool samePaths)
{
    ASSERT_EQ(first.size(), second.size());
    for (std::size_t i = 0; i < first.size(); ++i)
    {
        SCOPED_TRACE(testing::Message() << "from edge " << origin.eid << " at " << origin.t
                                        << " to edge " << targets[i].eid << " at " << targets[i].t);
        if (settledOnly && (first[i].cost == kInfinity || second[i].cost == kInfinity))
            continue;
        ASSERT_EQ(first[i].cost, second[i].cost);
        if (!samePaths)
            continue;
        ASSERT_EQ(first[i].pieces.size(), second[i].pieces.size());
        for (std::size_t k = 0; k < first[i].pieces.size(); ++k)
        {
            const PathPiece& a = first[i].pieces[k];
            const PathPiece& b = second[i].pieces[k];
            ASSERT_EQ(a.directed, b.directed) << "piece " << k;
            ASSERT_EQ(a.t0, b.t0) << "piece " << k;
            ASSERT_EQ(a.t1, b.t1) << "piece " << k;
            ASSERT_EQ(a.turn, b.turn) << "piece " << k;
        }
    }
}

// Both searches find the same costs; with samePaths, the same pieces too.
void ExpectSameAnswers(const SolverGraph& graph,
                       const EdgePlace& origin,
                       const std::vector<EdgePlace>& targets,
                       std::size_t wanted,
                       bool samePaths)
{
    // With wanted targets, only the settled ones are sure to be least.
    ExpectSameFound(graph.Search(origin, targets, wanted),
                    graph.SearchOutward(origin, targets, wanted), origin, targets, wanted != 0,
                    samePaths);
}

struct ExtractCase
{
    const char* name;
    const char* extract;
    const char* spatialReference; // empty: the extract's UTM zone
    bool restricted;              // every restriction, "Walking" scaled (test::AllCostsSettings)
    bool byLength;                // the impedance is the length, not the time
};

class BoundedSearchOnExtracts : public testing::TestWithParam<ExtractCase>
{
};

TEST_P(BoundedSearchOnExtracts, FindsTheLeastCostsAndPathsTheOutwardSearchFinds)
{
    const ExtractCase& c = GetParam();
    INetworkDataset* dataset = Imported(c.extract, c.spatialReference);
    ASSERT_NE(dataset, nullptr);
    GraphSettings settings = test::AllCostsSettings(dataset, c.restricted);
    if (c.byLength)
        for (const CostRule& cost : settings.costs)
            if (cost.name == osm::kLengthAttribute)
                settings.impedanceId = cost.id;
    const SolverGraph graph(dataset, settings);
    ASSERT_FALSE(graph.HasLandmarks());
    ASSERT_TRUE(graph.PrepareLandmarks());
    ASSERT_TRUE(graph.HasLandmarks());

    Seeded random(54);
    // One target, as a leg between two stops.
    for (int i = 0; i < 150; ++i)
        ExpectSameAnswers(graph, RandomPlace(graph, random), {RandomPlace(graph, random)}, 0, true);
    // A stop on a junction: every edge arriving there is a target, the nearest one wanted.
    for (int i = 0; i < 30; ++i)
    {
        const EdgePlace to = RandomPlace(graph, random);
        const std::vector<EdgePlace> targets = graph.PlacesAt(graph.Edge(to.eid).toJunction, false);
        if (!targets.empty())
            ExpectSameAnswers(graph, RandomPlace(graph, random), targets, 1, true);
    }
    // Several targets, all of them and the nearest two.
    for (int i = 0; i < 20; ++i)
    {
        const EdgePlace origin = RandomPlace(graph, random);
        const std::vector<EdgePlace> targets{RandomPlace(graph, random), RandomPlace(graph, random),
                                             RandomPlace(graph, random)};
        ExpectSameAnswers(graph, origin, targets, 0, true);
        ExpectSameAnswers(graph, origin, targets, 2, true);
    }
}

INSTANTIATE_TEST_SUITE_P(
    RealExtracts,
    BoundedSearchOnExtracts,
    testing::Values(ExtractCase{"MonacoByTime", "monaco.osm.gz", "", false, false},
                    ExtractCase{"MonacoByTimeRestricted", "monaco.osm.gz", "", true, false},
                    ExtractCase{"MonacoByLengthRestricted", "monaco.osm.gz", "", true, true},
                    ExtractCase{"MonacoInLongitudeLatitude", "monaco.osm.gz", "EPSG:4326", true,
                                false},
                    ExtractCase{"TurnRestrictions", "uturn.osm", "", true, false},
                    ExtractCase{"Bautzen", "bautzen.osm.gz", "", true, false}),
    [](const testing::TestParamInfo<ExtractCase>& param) { return std::string(param.param.name); });

// The search led by the straight-line bound (no landmarks) against the outward search in the
// binary heap's order: the same costs and paths, to places inside edges and at junctions, one or
// several targets; a search the bound led counted in *led.
void ExpectSameStraightInHeapOrder(const SolverGraph& graph,
                                   const EdgePlace& origin,
                                   const std::vector<EdgePlace>& targets,
                                   std::size_t wanted,
                                   int* led)
{
    if (graph.Straight(targets, wanted))
        ++*led;
    ExpectSameFound(graph.SearchStraight(origin, targets, wanted),
                    graph.SearchInHeapOrder(origin, targets, wanted), origin, targets, false, true);
}

// The search led by the reverse bound against the outward search in the binary heap's order: the
// same costs and paths; a search the bound led counted in *led.
void ExpectSameReverseInHeapOrder(const SolverGraph& graph,
                                  const EdgePlace& origin,
                                  const std::vector<EdgePlace>& targets,
                                  std::size_t wanted,
                                  int* led)
{
    if (graph.Reverse(targets, wanted))
        ++*led;
    ExpectSameFound(graph.SearchReverse(origin, targets, wanted),
                    graph.SearchInHeapOrder(origin, targets, wanted), origin, targets, false, true);
}

// The outward search of a steady network (see SolverGraph::Steady), whose labels come from the
// quicker queue, against the same search with its labels taken in the binary heap's order: the
// same costs and the same paths, to places inside edges and at junctions, one or several targets;
// a steady search counted in *steady.
void ExpectSameOutwardInHeapOrder(const SolverGraph& graph,
                                  const EdgePlace& origin,
                                  const std::vector<EdgePlace>& targets,
                                  std::size_t wanted,
                                  int* steady)
{
    if (graph.Steady(targets))
        ++*steady;
    ExpectSameFound(graph.SearchOutward(origin, targets, wanted),
                    graph.SearchInHeapOrder(origin, targets, wanted), origin, targets, false, true);
}

// Every cost, every restriction when restricted, and the impedance named (null: the network's).
GraphSettings SettingsBy(INetworkDataset* dataset, bool restricted, const char16_t* impedance)
{
    GraphSettings settings = test::AllCostsSettings(dataset, restricted);
    for (const CostRule& cost : settings.costs)
        if (impedance != nullptr && cost.name == impedance)
            settings.impedanceId = cost.id;
    return settings;
}

// The settings of an extract case.
GraphSettings CaseSettings(INetworkDataset* dataset, const ExtractCase& c)
{
    return SettingsBy(dataset, c.restricted, c.byLength ? osm::kLengthAttribute : nullptr);
}

TEST_P(BoundedSearchOnExtracts, TheQuickerQueueFindsWhatTheHeapOrderFinds)
{
    const ExtractCase& c = GetParam();
    INetworkDataset* dataset = Imported(c.extract, c.spatialReference);
    ASSERT_NE(dataset, nullptr);
    const SolverGraph graph(dataset, CaseSettings(dataset, c));
    Seeded random(541);
    int steady = 0;
    int searches = 0;
    for (int i = 0; i < 60; ++i, ++searches)
        ExpectSameOutwardInHeapOrder(graph, RandomPlace(graph, random),
                                     {RandomPlace(graph, random)}, 0, &steady);
    for (int i = 0; i < 20; ++i)
    {
        const EdgePlace from = RandomPlace(graph, random);
        const EdgePlace to = RandomPlace(graph, random);
        const std::vector<EdgePlace> targets = graph.PlacesAt(graph.Edge(to.eid).toJunction, false);
        ExpectSameOutwardInHeapOrder(graph, from, targets, 1, &steady);
        ExpectSameOutwardInHeapOrder(graph, EdgePlace{from.eid, 0.0, true, true}, targets, 0,
                                     &steady);
        searches += 2;
    }
    for (int i = 0; i < 10; ++i, searches += 2)
    {
        const EdgePlace origin = RandomPlace(graph, random);
        const std::vector<EdgePlace> targets{RandomPlace(graph, random), RandomPlace(graph, random),
                                             RandomPlace(graph, random)};
        ExpectSameOutwardInHeapOrder(graph, origin, targets, 0, &steady);
        ExpectSameOutwardInHeapOrder(graph, origin, targets, 2, &steady);
    }
    // Steady networks are the rule; a place at the very start of its edge is not steady.
    EXPECT_GT(steady, searches / 2);
}

TEST_P(BoundedSearchOnExtracts, TheStraightLineBoundFindsWhatTheHeapOrderFinds)
{
    const ExtractCase& c = GetParam();
    INetworkDataset* dataset = Imported(c.extract, c.spatialReference);
    ASSERT_NE(dataset, nullptr);
    const SolverGraph graph(dataset, CaseSettings(dataset, c));
    Seeded random(542);
    int led = 0;
    for (int i = 0; i < 100; ++i)
        ExpectSameStraightInHeapOrder(graph, RandomPlace(graph, random),
                                      {RandomPlace(graph, random)}, 0, &led);
    for (int i = 0; i < 20; ++i)
    {
        // Every edge arriving at a junction, all wanted (led) and the nearest one (outward).
        const EdgePlace from = RandomPlace(graph, random);
        const EdgePlace to = RandomPlace(graph, random);
        const std::vector<EdgePlace> targets = graph.PlacesAt(graph.Edge(to.eid).toJunction, false);
        ExpectSameStraightInHeapOrder(graph, from, targets, 0, &led);
        EXPECT_FALSE(graph.Straight(targets, 1) && targets.size() > 1);
        const std::vector<EdgePlace> several{RandomPlace(graph, random), RandomPlace(graph, random),
                                             RandomPlace(graph, random)};
        ExpectSameStraightInHeapOrder(graph, from, several, 0, &led);
    }
    // Steady networks are the rule, and so is the bound on them, but where Dial's buckets serve.
    if (graph.Windowed({RandomPlace(graph, random)}, 0))
        EXPECT_EQ(led, 0);
    else
        EXPECT_GT(led, 70);
    EXPECT_FALSE(graph.HasLandmarks());
}

TEST_P(BoundedSearchOnExtracts, TheReverseBoundFindsWhatTheHeapOrderFinds)
{
    const ExtractCase& c = GetParam();
    INetworkDataset* dataset = Imported(c.extract, c.spatialReference);
    ASSERT_NE(dataset, nullptr);
    const SolverGraph graph(dataset, CaseSettings(dataset, c));
    Seeded random(543);
    int led = 0;
    for (int i = 0; i < 100; ++i)
        ExpectSameReverseInHeapOrder(graph, RandomPlace(graph, random),
                                     {RandomPlace(graph, random)}, 0, &led);
    for (int i = 0; i < 20; ++i)
    {
        // Every edge arriving at a junction, all wanted (led) and the nearest one (outward), from
        // inside an edge and from a junction.
        const EdgePlace from = RandomPlace(graph, random);
        const EdgePlace to = RandomPlace(graph, random);
        const std::vector<EdgePlace> targets = graph.PlacesAt(graph.Edge(to.eid).toJunction, false);
        ExpectSameReverseInHeapOrder(graph, from, targets, 0, &led);
        ExpectSameReverseInHeapOrder(graph, EdgePlace{from.eid, 1.0, true, true}, targets, 0,
                                     &led);
        ExpectSameReverseInHeapOrder(graph, from, targets, 1, &led);
        EXPECT_FALSE(graph.Reverse(targets, 1) && targets.size() > 1);
        const std::vector<EdgePlace> several{RandomPlace(graph, random), RandomPlace(graph, random),
                                             RandomPlace(graph, random)};
        ExpectSameReverseInHeapOrder(graph, from, several, 0, &led);
    }
    // Steady networks are the rule, and so is the bound on them.
    EXPECT_GT(led, 130);
    EXPECT_FALSE(graph.HasLandmarks());
}

// A grid of 5 x 4 junctions 50 m apart, its streets (named by their first junction) at the
// speed given.
template <class Speed> void DrawTiedGrid(rovadel::test::NetworkBuilder& net, const Speed& speed)
{
    net.Map(R"(
        a-b-c-d-e
        | | | | |
        f-g-h-i-j
        | | | | |
        k-l-m-n-o
        | | | | |
        p-q-r-s-t
    )",
            50.0);
    for (const char* way :
         {"abcde", "fghij", "klmno", "pqrst", "afkp", "bglq", "chmr", "dins", "ejot"})
        net.Way(way, rovadel::test::Tags().Speed(speed(way[0])));
}

// A drawn grid of equal blocks, where many paths tie: the same least costs and, by the rule for
// ties, the same one of the tied paths, though the two searches meet them in other orders.
TEST(BoundedSearch, OnAGridOfTiedPathsKeepsTheSameOneOfThem)
{
    rovadel::test::NetworkBuilder net;
    DrawTiedGrid(net, [](char first) { return first == 'k' || first == 'c' ? 70.0 : 50.0; });
    net.Way("gm", rovadel::test::Tags().OneWay("FT"));
    ComPtr<INetworkDataset> dataset = net.Build();
    ASSERT_TRUE(dataset);
    for (const bool byLength : {false, true})
    {
        SCOPED_TRACE(byLength ? "by length" : "by time");
        GraphSettings settings = test::AllCostsSettings(dataset.Get(), true);
        for (const CostRule& cost : settings.costs)
            if (cost.name == (byLength ? u"Length" : u"Minutes"))
                settings.impedanceId = cost.id;
        const SolverGraph graph(dataset.Get(), settings);
        ASSERT_TRUE(graph.PrepareLandmarks());
        Seeded random(7);
        for (int i = 0; i < 200; ++i)
            ExpectSameAnswers(graph, RandomPlace(graph, random), {RandomPlace(graph, random)}, 0,
                              true);
        // Between junctions, where the tied paths end on different edges.
        for (int i = 0; i < 100; ++i)
        {
            const EdgePlace a = RandomPlace(graph, random);
            const EdgePlace b = RandomPlace(graph, random);
            ExpectSameAnswers(graph, EdgePlace{a.eid, 0.0, true, true},
                              graph.PlacesAt(graph.Edge(b.eid).toJunction, false), 1, true);
        }
    }
}

// A drawn grid of equal blocks by length (every path between two corners of a block ties), and by
// time with one faster street: the quicker queues of the outward search (here Dial's buckets,
// where every target is wanted) keep the same one of the tied paths as the heap's order, to places
// inside edges and at junctions; a place at the very start of its edge, whose arrival costs
// nothing, is searched in the heap's order.
TEST(BoundedSearch, TheQuickerQueueKeepsTheSameOneOfTiedPaths)
{
    rovadel::test::NetworkBuilder net;
    net.Map(R"(
        a-b-c-d
        | | | |
        e-f-g-h
        | | | |
        i-j-k-l
        | | | |
        m-n-o-p
    )",
            40.0);
    for (const char* way : {"abcd", "efgh", "ijkl", "mnop", "aeim", "bfjn", "cgko", "dhlp"})
        net.Way(way, rovadel::test::Tags().Speed(way[0] == 'c' ? 60 : 50));
    ComPtr<INetworkDataset> dataset = net.Build();
    ASSERT_TRUE(dataset);
    for (const char16_t* impedance : {u"Minutes", u"Length"})
    {
        SCOPED_TRACE(testing::Message() << "by " << (impedance[0] == u'L' ? "length" : "time"));
        const SolverGraph graph(dataset.Get(), SettingsBy(dataset.Get(), true, impedance));
        Seeded random(13);
        int steady = 0;
        for (int i = 0; i < 200; ++i)
            ExpectSameOutwardInHeapOrder(graph, RandomPlace(graph, random),
                                         {RandomPlace(graph, random)}, 0, &steady);
        for (int i = 0; i < 100; ++i)
        {
            const EdgePlace a = RandomPlace(graph, random);
            const EdgePlace b = RandomPlace(graph, random);
            ExpectSameOutwardInHeapOrder(graph, EdgePlace{a.eid, 1.0, true, true},
                                         graph.PlacesAt(graph.Edge(b.eid).toJunction, false), 0,
                                         &steady);
        }
        EXPECT_GE(steady, 290);
        const EdgePlace inside = RandomPlace(graph, random);
        EXPECT_TRUE(graph.Steady({inside}));
        // Blocks of like steps: Dial's buckets, unless a target is not wanted.
        EXPECT_TRUE(graph.Windowed({inside}, 0));
        EXPECT_FALSE(graph.Windowed({inside, RandomPlace(graph, random)}, 1));
        EXPECT_FALSE(graph.Steady({EdgePlace{inside.eid, 0.0, true, false}}));
        EXPECT_TRUE(graph.Steady({EdgePlace{inside.eid, 0.0, false, true}}));
    }
}

// A drawn grid of equal blocks by time, with one slow street so that the steps vary too much for
// Dial's buckets: the search led by the straight-line bound keeps the same one of the tied paths
// as the outward search in the heap's order, to places inside edges and at junctions (every one
// wanted), though it takes far fewer labels and in another order.
TEST(BoundedSearch, TheStraightLineBoundKeepsTheSameOneOfTiedPaths)
{
    rovadel::test::NetworkBuilder net;
    DrawTiedGrid(net, [](char first) { return first == 'd' ? 1.0 : 50.0; });
    ComPtr<INetworkDataset> dataset = net.Build();
    ASSERT_TRUE(dataset);
    const SolverGraph graph(dataset.Get(), SettingsBy(dataset.Get(), true, u"Minutes"));
    Seeded random(8);
    int led = 0;
    for (int i = 0; i < 200; ++i)
        ExpectSameStraightInHeapOrder(graph, RandomPlace(graph, random),
                                      {RandomPlace(graph, random)}, 0, &led);
    for (int i = 0; i < 100; ++i)
    {
        const EdgePlace a = RandomPlace(graph, random);
        const EdgePlace b = RandomPlace(graph, random);
        ExpectSameStraightInHeapOrder(graph, EdgePlace{a.eid, 1.0, true, true},
                                      graph.PlacesAt(graph.Edge(b.eid).toJunction, false), 0,
                                      &led);
    }
    EXPECT_GT(led, 250);
    const EdgePlace inside = RandomPlace(graph, random);
    EXPECT_FALSE(graph.Windowed({inside}, 0));
    EXPECT_TRUE(graph.Straight({inside}, 0));
    EXPECT_FALSE(graph.Straight({inside, RandomPlace(graph, random)}, 1));
    EXPECT_FALSE(graph.HasLandmarks());
}

// A drawn grid of equal blocks by length (every path between two corners of a block ties), and by
// time with one faster street and a one-way link: where the outward search would take Dial's
// buckets, Search is led by the reverse bound, and it keeps the same one of the tied paths as the
// outward search in the heap's order, to places inside edges and at junctions, one or several
// targets (every one wanted).
TEST(BoundedSearch, TheReverseBoundKeepsTheSameOneOfTiedPaths)
{
    rovadel::test::NetworkBuilder net;
    DrawTiedGrid(net, [](char first) { return first == 'k' ? 60.0 : 50.0; });
    net.Way("gm", rovadel::test::Tags().OneWay("FT"));
    ComPtr<INetworkDataset> dataset = net.Build();
    ASSERT_TRUE(dataset);
    for (const char16_t* impedance : {u"Minutes", u"Length"})
    {
        SCOPED_TRACE(testing::Message() << "by " << (impedance[0] == u'L' ? "length" : "time"));
        const SolverGraph graph(dataset.Get(), SettingsBy(dataset.Get(), true, impedance));
        Seeded random(17);
        int led = 0;
        for (int i = 0; i < 200; ++i)
        {
            const EdgePlace origin = RandomPlace(graph, random);
            const std::vector<EdgePlace> targets{RandomPlace(graph, random)};
            ExpectSameReverseInHeapOrder(graph, origin, targets, 0, &led);
            ExpectSameFound(graph.Search(origin, targets, 0),
                            graph.SearchInHeapOrder(origin, targets, 0), origin, targets, false,
                            true);
        }
        for (int i = 0; i < 100; ++i)
        {
            const EdgePlace a = RandomPlace(graph, random);
            const EdgePlace b = RandomPlace(graph, random);
            ExpectSameReverseInHeapOrder(graph, EdgePlace{a.eid, 1.0, true, true},
                                         graph.PlacesAt(graph.Edge(b.eid).toJunction, false), 0,
                                         &led);
            ExpectSameReverseInHeapOrder(
                graph, a, {RandomPlace(graph, random), RandomPlace(graph, random), b}, 0, &led);
        }
        EXPECT_GE(led, 390);
        const EdgePlace inside = RandomPlace(graph, random);
        EXPECT_TRUE(graph.Windowed({inside}, 0));
        EXPECT_TRUE(graph.Reverse({inside}, 0));
        EXPECT_FALSE(graph.Reverse({inside, RandomPlace(graph, random)}, 1));
        EXPECT_FALSE(graph.Straight({inside}, 0));
    }
}

// The graph works its landmarks out by itself once its outward searches have taken about as many
// labels as that costs, and not for a single search.
TEST(BoundedSearch, LandmarksComeOnceTheSearchesHavePaidForThem)
{
    INetworkDataset* dataset = Imported("monaco.osm.gz", "");
    ASSERT_NE(dataset, nullptr);
    const SolverGraph graph(dataset, test::AllCostsSettings(dataset, true));
    Seeded random(11);
    const EdgePlace first = RandomPlace(graph, random);
    graph.Search(first, {RandomPlace(graph, random)}, 0);
    EXPECT_FALSE(graph.HasLandmarks());
    // A search for more targets than a bound leads is no part of the account.
    std::vector<EdgePlace> many;
    for (std::size_t i = 0; i <= SolverGraph::kBoundedTargets; ++i)
        many.push_back(RandomPlace(graph, random));
    for (int i = 0; i < 50; ++i)
        graph.Search(RandomPlace(graph, random), many, 0);
    EXPECT_FALSE(graph.HasLandmarks());
    int searches = 1;
    while (!graph.HasLandmarks() && searches < 2000)
    {
        graph.Search(RandomPlace(graph, random), {RandomPlace(graph, random)}, 0);
        ++searches;
    }
    EXPECT_TRUE(graph.HasLandmarks());
    EXPECT_GT(searches, 2);
}

// A turn that costs less than nothing would let a path's cost fall below the landmarks' bound:
// such a network gets no landmarks and every search stays outward, with the answers it always
// gave.
TEST(BoundedSearch, ANetworkWithATurnCostingLessThanNothingIsSearchedOutward)
{
    rovadel::test::NetworkBuilder net;
    net.Map(R"(
        a-b-c
          | |
          d-e
    )",
            100.0);
    net.Way("abc");
    net.Way("bde");
    net.Way("ce");
    net.Turn("abd");
    NetworkDescription description = net.Description();
    std::int32_t turns = 0;
    for (const SourceDescription& source : description.sources)
        if (source.elementType == kElementTurn)
            turns = source.id;
    ASSERT_NE(turns, 0);
    for (AttributeDescription& attribute : description.attributes)
        if (attribute.name == u"Minutes")
            attribute.evaluators.push_back({turns, 0, u"constant", u"", -0.5});
    const std::string path = "/vsimem/bounded-search-negative-turn.gpkg";
    ComPtr<IWorkspace> workspace;
    ASSERT_EQ(CreateGeoPackageWorkspace(path, workspace.Put()), S_OK);
    ASSERT_EQ(WriteNetworkDataset(workspace.Get(), description), S_OK) << LastNetworkError();
    ComPtr<INetworkDataset> dataset;
    ASSERT_EQ(OpenNetworkDataset(workspace.Get(), dataset.Put()), S_OK) << LastNetworkError();
    {
        const SolverGraph graph(dataset.Get(), test::AllCostsSettings(dataset.Get(), false));
        ASSERT_EQ(graph.TurnCount(), 1);
        ASSERT_LT(graph.Turn(0).impedance, 0.0);
        EXPECT_FALSE(graph.PrepareLandmarks());
        Seeded random(3);
        for (int i = 0; i < 100; ++i)
            ExpectSameAnswers(graph, RandomPlace(graph, random), {RandomPlace(graph, random)}, 0,
                              true);
        EXPECT_FALSE(graph.HasLandmarks());
    }
    dataset.Reset();
    workspace.Reset();
    VSIUnlink(path.c_str());
}
} // namespace
} // namespace rovadel::host::solver
