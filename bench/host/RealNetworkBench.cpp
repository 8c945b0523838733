// The host on real road data: importing the Monaco and Andorra extracts beside a plain libosmium
// pass over the same files (reported as their ratio), opening the imported networks from their
// files as a route does beside the open through GDAL and the open that builds the topology anew,
// repeated two- and three-stop solves on both
// imported networks and on the 100 x 100 grid (beside the least-cost search alone, reported as
// their ratio), building the solver graph (beside reading it through the network query), and
// locating stops alone.
//
// The search and the stop location are the solver's own (solver/SolverGraph.h): these figures
// take them apart from the reading and writing of the solver context's classes.

#include "GridNetwork.h"
#include "SolverBenchSupport.h"
#include "host/geodatabase/GeoPackage.h"
#include "host/geometry/Envelope.h"
#include "host/geometry/SpatialReference.h"
#include "host/import/OsmImport.h"
#include "host/network/NetworkDataset.h"
#include "host/network/NetworkStore.h"
#include "host/solver/RouteSolver.h"
#include "host/solver/SolverContext.h"
#include "host/solver/SolverFactory.h"
#include "network/NetworkData.h"
#include "platform/com/ComPtr.h"
#include "solver/SolverObjects.h"
#include "support/platform/TempFolder.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cmath>
#include <cpl_vsi.h>
#include <cstdint>
#include <exception>
#include <memory>
#include <osmium/handler.hpp>
#include <osmium/io/any_input.hpp>
#include <osmium/osm/node.hpp>
#include <osmium/osm/relation.hpp>
#include <osmium/osm/way.hpp>
#include <osmium/visitor.hpp>
#include <string>
#include <utility>
#include <vector>

namespace rovadel::bench
{
namespace
{
using namespace rovadel::host;
using Clock = std::chrono::steady_clock;

const char* const kExtracts[] = {ROVADEL_BENCH_DATA "/monaco.osm.gz",
                                 ROVADEL_BENCH_DATA "/andorra.osm.pbf"};
const char* const kExtractNames[] = {"monaco", "andorra"};

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// What a plain pass sees: every node's location, every way's node list and every tag.
class CountingHandler : public osmium::handler::Handler
{
  public:
    void node(const osmium::Node& node)
    {
        ++objects;
        if (node.location().valid())
            checksum += static_cast<std::uint64_t>(node.location().x());
        Tags(node.tags());
    }
    void way(const osmium::Way& way)
    {
        ++objects;
        checksum += way.nodes().size();
        Tags(way.tags());
    }
    void relation(const osmium::Relation& relation)
    {
        ++objects;
        checksum += relation.members().size();
        Tags(relation.tags());
    }

    std::uint64_t objects = 0;
    std::uint64_t checksum = 0;

  private:
    void Tags(const osmium::TagList& tags)
    {
        for (const osmium::Tag& tag : tags)
            checksum += static_cast<unsigned char>(tag.key()[0]) +
                        static_cast<unsigned char>(tag.value()[0]);
    }
};

// One plain libosmium read of the extract with the same entity kinds the importer reads.
std::uint64_t PlainPass(const char* path)
{
    osmium::io::Reader reader(path, osmium::osm_entity_bits::node | osmium::osm_entity_bits::way |
                                        osmium::osm_entity_bits::relation);
    CountingHandler handler;
    osmium::apply(reader, handler);
    reader.close();
    return handler.checksum + handler.objects;
}

// Times body(path) in each iteration, a fresh in-memory GeoPackage path for it to write, and
// beside it the plain pass over the same extract; counters: the plain pass's time ("plain_ms")
// and body's time over it ("ratio"). body answers what went wrong, empty when nothing did.
template <class Body>
void TimeBesidePlainPass(benchmark::State& state, std::size_t which, const char* what, Body&& body)
{
    int counter = 0;
    double seconds = 0.0;
    double plainSeconds = 0.0;
    for (auto _ : state)
    {
        const std::string path = std::string("/vsimem/rovadel-bench/") + what + "-" +
                                 kExtractNames[which] + std::to_string(++counter) + ".gpkg";
        const auto start = Clock::now();
        const std::string error = body(path);
        if (!error.empty())
        {
            state.SkipWithError(error.c_str());
            break;
        }
        seconds += Seconds(Clock::now() - start);
        state.PauseTiming();
        VSIUnlink(path.c_str());
        const auto plainStart = Clock::now();
        benchmark::DoNotOptimize(PlainPass(kExtracts[which]));
        plainSeconds += Seconds(Clock::now() - plainStart);
        state.ResumeTiming();
    }
    const double n = static_cast<double>(state.iterations());
    if (n > 0 && plainSeconds > 0.0)
    {
        state.counters["plain_ms"] = 1e3 * plainSeconds / n;
        state.counters["ratio"] = seconds / plainSeconds;
    }
}

// The import of an extract beside the plain pass over the same file.
void BM_OsmImportVsPlainPass(benchmark::State& state)
{
    const auto which = static_cast<std::size_t>(state.range(0));
    state.SetLabel(kExtractNames[which]);
    osm::ImportSummary summary;
    TimeBesidePlainPass(state, which, "import",
                        [&](const std::string& path) -> std::string
                        {
                            try
                            {
                                summary = osm::ImportOsmNetwork(kExtracts[which], path, {});
                            }
                            catch (const std::exception& e)
                            {
                                return e.what();
                            }
                            return {};
                        });
    state.counters["edges"] = static_cast<double>(summary.edges);
}
BENCHMARK(BM_OsmImportVsPlainPass)
    ->ArgName("extract")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond);

// Reading the extract and describing its network alone (the import without its writing).
void BM_OsmDescribe(benchmark::State& state)
{
    const auto which = static_cast<std::size_t>(state.range(0));
    state.SetLabel(kExtractNames[which]);
    for (auto _ : state)
    {
        osm::ImportSummary summary;
        try
        {
            benchmark::DoNotOptimize(osm::BuildOsmNetwork(kExtracts[which], {}, summary));
        }
        catch (const std::exception& e)
        {
            state.SkipWithError(e.what());
            break;
        }
    }
}
BENCHMARK(BM_OsmDescribe)->ArgName("extract")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Writing the described network of an extract into a fresh in-memory GeoPackage alone (the
// import without its reading and describing), beside the plain pass over the same file; with
// rows:0 the classes are created without their rows (the network's own tables keep theirs), the
// least a write of this network costs. And the creation of an empty GeoPackage.
void BM_NetworkWriteVsPlainPass(benchmark::State& state)
{
    const auto which = static_cast<std::size_t>(state.range(0));
    state.SetLabel(kExtractNames[which]);
    osm::ImportSummary summary;
    NetworkDescription description;
    try
    {
        description = osm::BuildOsmNetwork(kExtracts[which], {}, summary);
        if (state.range(1) == 0)
            for (ClassDescription& c : description.classes)
                c.rows.clear();
    }
    catch (const std::exception& e)
    {
        state.SkipWithError(e.what());
        return;
    }
    TimeBesidePlainPass(state, which, "write",
                        [&](const std::string& path) -> std::string
                        {
                            ComPtr<IWorkspace> workspace;
                            if (FAILED(CreateGeoPackageWorkspace(path, workspace.Put())) ||
                                FAILED(WriteNetworkDataset(workspace.Get(), description)))
                                return "cannot write the network";
                            return {};
                        });
}
BENCHMARK(BM_NetworkWriteVsPlainPass)
    ->ArgNames({"extract", "rows"})
    ->Args({0, 1})
    ->Args({1, 1})
    ->Args({0, 0})
    ->Args({1, 0})
    ->Unit(benchmark::kMillisecond);

void BM_EmptyGeoPackage(benchmark::State& state)
{
    int counter = 0;
    for (auto _ : state)
    {
        const std::string path =
            "/vsimem/rovadel-bench/empty-" + std::to_string(++counter) + ".gpkg";
        {
            ComPtr<IWorkspace> workspace;
            if (FAILED(CreateGeoPackageWorkspace(path, workspace.Put())))
            {
                state.SkipWithError("cannot create a GeoPackage");
                break;
            }
        }
        state.PauseTiming();
        VSIUnlink(path.c_str());
        state.ResumeTiming();
    }
}
BENCHMARK(BM_EmptyGeoPackage)->Unit(benchmark::kMillisecond);

// The open of an imported network from its file as a route opens it (OpenNetworkDatasetFile: the
// tables read into memory through SQLite, the stored topology read in one pass) from the file
// `rovadel import` writes on disk, beside the open of the same file through GDAL's GeoPackage
// driver and the route's open of the same network written without its topology (built anew, as
// from files written before it was stored), in the same run; counters: the GDAL open's time
// ("gdal_ms") and the route's open over it ("ratio"), the open that builds the topology
// ("rebuilt_ms") and the route's open over it ("rebuilt_ratio").
void BM_NetworkOpenFile(benchmark::State& state)
{
    const auto which = static_cast<std::size_t>(state.range(0));
    state.SetLabel(kExtractNames[which]);
    const test::TempFolder folder;
    const std::string path =
        (folder.Path() / (std::string("open-") + kExtractNames[which] + ".gpkg")).string();
    // The same network written as files were before the topology was stored.
    const std::string rebuiltPath =
        (folder.Path() / (std::string("open-rebuilt-") + kExtractNames[which] + ".gpkg"))
            .string();
    try
    {
        for (const bool stored : {true, false})
        {
            network::StoreTopologyOnWrite(stored);
            osm::ImportOsmNetwork(kExtracts[which], stored ? path : rebuiltPath, {});
            network::StoreTopologyOnWrite(true);
        }
    }
    catch (const std::exception& e)
    {
        network::StoreTopologyOnWrite(true);
        state.SkipWithError(e.what());
        return;
    }
    double seconds = 0.0;
    double gdalSeconds = 0.0;
    double rebuiltSeconds = 0.0;
    for (auto _ : state)
    {
        const auto start = Clock::now();
        {
            ComPtr<INetworkDataset> dataset;
            if (FAILED(OpenNetworkDatasetFile(path, dataset.Put())))
            {
                state.SkipWithError("cannot open the network");
                break;
            }
        }
        seconds += Seconds(Clock::now() - start);
        state.PauseTiming();
        const auto rebuiltStart = Clock::now();
        {
            ComPtr<INetworkDataset> dataset;
            if (FAILED(OpenNetworkDatasetFile(rebuiltPath, dataset.Put())))
            {
                state.SkipWithError("cannot open the network written without its topology");
                break;
            }
        }
        rebuiltSeconds += Seconds(Clock::now() - rebuiltStart);
        const auto gdalStart = Clock::now();
        {
            ComPtr<IWorkspace> workspace;
            ComPtr<INetworkDataset> dataset;
            if (FAILED(OpenGeoPackageWorkspace(path, workspace.Put())) ||
                FAILED(OpenNetworkDataset(workspace.Get(), dataset.Put())))
            {
                state.SkipWithError("cannot open the network through GDAL");
                break;
            }
        }
        gdalSeconds += Seconds(Clock::now() - gdalStart);
        state.ResumeTiming();
    }
    const double n = static_cast<double>(state.iterations());
    if (n > 0 && gdalSeconds > 0.0)
    {
        state.counters["gdal_ms"] = 1e3 * gdalSeconds / n;
        state.counters["ratio"] = seconds / gdalSeconds;
        state.counters["rebuilt_ms"] = 1e3 * rebuiltSeconds / n;
        state.counters["rebuilt_ratio"] = seconds / rebuiltSeconds;
    }
}
BENCHMARK(BM_NetworkOpenFile)->ArgName("extract")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// ---- the networks the solves run on ------------------------------------------------------------

struct BenchNetwork
{
    std::string name;
    ComPtr<INetworkDataset> dataset;
    std::vector<std::pair<double, double>> stops2;
    std::vector<std::pair<double, double>> stops3;
    double xmin = 0.0, ymin = 0.0, xmax = 0.0, ymax = 0.0;
    std::string error;
};

// A context over the network with the stops in place; its solver, or null and a message.
ComPtr<ISolver> ContextWithStops(INetworkDataset* dataset,
                                 const std::vector<std::pair<double, double>>& points,
                                 ComPtr<ISolverContext>* context,
                                 std::string* error,
                                 SolverStorage storage = SolverStorage::Memory)
{
    if (FAILED(CreateRouteSolverContext(dataset, storage, context->Put())))
    {
        *error = "cannot create a route context";
        return {};
    }
    std::vector<std::int32_t> oids;
    if (!AddStops(context->Get(), points, &oids, error))
        return {};
    ComPtr<IUnknown> solver;
    (*context)->get_Solver(solver.Put());
    return solver ? solver.As<ISolver>() : ComPtr<ISolver>();
}

// Stops across an imported network: of places on a grid over the network's extent, the pair
// farthest apart that a route joins, and a third place between them that keeps the route solvable.
// One context tries them all, so that its graph is built once.
void ChooseStops(BenchNetwork& network)
{
    std::vector<std::pair<double, double>> places;
    for (int i = 2; i <= 8; ++i)
        for (int j = 2; j <= 8; ++j)
            places.emplace_back(network.xmin + i / 10.0 * (network.xmax - network.xmin),
                                network.ymin + j / 10.0 * (network.ymax - network.ymin));
    struct Pair
    {
        double distance;
        std::size_t from;
        std::size_t to;
    };
    std::vector<Pair> pairs;
    for (std::size_t i = 0; i < places.size(); ++i)
        for (std::size_t j = i + 1; j < places.size(); ++j)
            pairs.push_back(Pair{
                std::hypot(places[i].first - places[j].first, places[i].second - places[j].second),
                i, j});
    std::sort(pairs.begin(), pairs.end(),
              [](const Pair& a, const Pair& b) { return a.distance > b.distance; });
    ComPtr<ISolverContext> context;
    std::string error;
    ComPtr<ISolver> solver = ContextWithStops(network.dataset.Get(), {}, &context, &error);
    if (!solver)
    {
        network.error = error;
        return;
    }
    std::vector<std::int32_t> oids;
    auto solves = [&](const std::vector<std::pair<double, double>>& points)
    {
        return DeleteStops(context.Get(), &oids, &error) &&
               AddStops(context.Get(), points, &oids, &error) && solver->Solve(nullptr) == S_OK;
    };
    for (std::size_t n = 0; n < pairs.size() && n < 400 && network.stops2.empty(); ++n)
        if (solves({places[pairs[n].from], places[pairs[n].to]}))
            network.stops2 = {places[pairs[n].from], places[pairs[n].to]};
    if (network.stops2.empty())
    {
        network.error = "no two places of " + network.name + " that a route joins";
        return;
    }
    const auto& [x0, y0] = network.stops2[0];
    const auto& [x1, y1] = network.stops2[1];
    for (double f : {0.5, 0.4, 0.6, 0.3, 0.7})
    {
        const std::vector<std::pair<double, double>> three{
            network.stops2[0], {x0 + f * (x1 - x0), y0 + f * (y1 - y0)}, network.stops2[1]};
        if (solves(three))
        {
            network.stops3 = three;
            return;
        }
    }
    network.error = "no third stop on " + network.name + " that a route reaches";
}

void ReadExtent(BenchNetwork& network)
{
    ComPtr<IGeoDataset> geo;
    ComPtr<IEnvelope> extent;
    if (FAILED(network.dataset->QueryInterface(IidOf<IGeoDataset>(), geo.PutVoid())) ||
        FAILED(geo->get_Extent(extent.Put())) || !extent)
    {
        network.error = "the network " + network.name + " has no extent";
        return;
    }
    extent->QueryCoords(&network.xmin, &network.ymin, &network.xmax, &network.ymax);
}

BenchNetwork LoadExtract(std::size_t which)
{
    BenchNetwork network;
    network.name = kExtractNames[which];
    const std::string path = "/vsimem/rovadel-bench/solve-" + network.name + ".gpkg";
    try
    {
        osm::ImportOsmNetwork(kExtracts[which], path, {});
    }
    catch (const std::exception& e)
    {
        network.error = e.what();
        return network;
    }
    if (OpenNetworkDatasetFile(path, network.dataset.Put()) != S_OK)
    {
        network.error = "cannot open " + path + ": " + LastNetworkError();
        return network;
    }
    ReadExtent(network);
    if (network.error.empty())
        ChooseStops(network);
    return network;
}

BenchNetwork LoadGrid()
{
    BenchNetwork network;
    network.name = "grid";
    network.dataset = SharedGrid(&network.error);
    if (!network.dataset)
        return network;
    network.stops2 = GridStopPoints(2);
    network.stops3 = GridStopPoints(3);
    ReadExtent(network);
    return network;
}

// Network 0 Monaco, 1 Andorra, 2 the grid; each made once.
const BenchNetwork& Network(std::int64_t which)
{
    static const BenchNetwork networks[] = {LoadExtract(0), LoadExtract(1), LoadGrid()};
    return networks[which];
}

// The stops of the network snapped as the solve snaps a stop without curb approach.
std::vector<solver::EdgePlace> PlacesOf(const solver::SolverGraph& graph,
                                        const std::vector<std::pair<double, double>>& points)
{
    std::vector<solver::EdgePlace> places;
    for (const auto& [x, y] : points)
    {
        solver::EdgePlace place;
        std::int32_t side = 0;
        WKSPoint at{0.0, 0.0};
        graph.Snap(x, y, &place, &side, &at);
        place.along = true;
        place.against = true;
        places.push_back(place);
    }
    return places;
}

// Every leg's search between the places, as one solve runs them (outward: without the lower
// bound, as every search ran before it).
std::size_t SearchLegs(const solver::SolverGraph& graph,
                       const std::vector<solver::EdgePlace>& places,
                       bool outward = false)
{
    std::size_t pieces = 0;
    for (std::size_t i = 0; i + 1 < places.size(); ++i)
        pieces += (outward ? graph.SearchOutward(places[i], {places[i + 1]}, 0)
                           : graph.Search(places[i], {places[i + 1]}, 0))
                      .front()
                      .pieces.size();
    return pieces;
}

// The graph a solve of the context used.
std::shared_ptr<const solver::SolverGraph> GraphOf(ISolver* solver)
{
    return static_cast<solver::SolverObject*>(solver)->CurrentGraph();
}

// The graph a solve between the points built on the network; null, with the benchmark skipped,
// when the network or the solve fails.
std::shared_ptr<const solver::SolverGraph>
SolvedGraph(const BenchNetwork& network,
            const std::vector<std::pair<double, double>>& points,
            benchmark::State& state)
{
    if (!network.error.empty())
    {
        state.SkipWithError(network.error.c_str());
        return {};
    }
    ComPtr<ISolverContext> context;
    std::string error;
    ComPtr<ISolver> solver = ContextWithStops(network.dataset.Get(), points, &context, &error);
    if (!solver || solver->Solve(nullptr) != S_OK)
    {
        state.SkipWithError(solver ? LastErrorText().c_str() : error.c_str());
        return {};
    }
    return GraphOf(solver.Get());
}

// One context solved again and again (the graph is kept); counters: the searches alone
// ("search_ms", measured in the same run) and the solve's time over them ("ratio").
void BM_SolveRepeated(benchmark::State& state)
{
    const BenchNetwork& network = Network(state.range(0));
    const int stopCount = static_cast<int>(state.range(1));
    const SolverStorage storage =
        state.range(2) == 0 ? SolverStorage::Memory : SolverStorage::GeoPackage;
    state.SetLabel(network.name + (storage == SolverStorage::Memory ? " memory" : " geopackage"));
    if (!network.error.empty())
    {
        state.SkipWithError(network.error.c_str());
        return;
    }
    const auto& points = stopCount == 3 ? network.stops3 : network.stops2;
    ComPtr<ISolverContext> context;
    std::string error;
    ComPtr<ISolver> solver =
        ContextWithStops(network.dataset.Get(), points, &context, &error, storage);
    if (!solver || solver->Solve(nullptr) != S_OK)
    {
        state.SkipWithError(solver ? LastErrorText().c_str() : error.c_str());
        return;
    }
    double solveSeconds = 0.0;
    for (auto _ : state)
    {
        const auto start = Clock::now();
        if (solver->Solve(nullptr) != S_OK)
        {
            state.SkipWithError(LastErrorText().c_str());
            break;
        }
        solveSeconds += Seconds(Clock::now() - start);
    }
    const auto graph = GraphOf(solver.Get());
    const auto places = PlacesOf(*graph, points);
    constexpr int kSearches = 200;
    const auto start = Clock::now();
    for (int i = 0; i < kSearches; ++i)
        benchmark::DoNotOptimize(SearchLegs(*graph, places));
    const double searchSeconds = Seconds(Clock::now() - start) / kSearches;
    const double n = static_cast<double>(state.iterations());
    state.counters["search_ms"] = 1e3 * searchSeconds;
    if (n > 0 && searchSeconds > 0.0)
        state.counters["ratio"] = solveSeconds / n / searchSeconds;
    state.counters["route_m"] = RouteLength(context.Get());
}
// storage 0: memory tables (the default), 1: GeoPackages in GDAL's memory files (what every solve
// wrote before the memory tables).
BENCHMARK(BM_SolveRepeated)
    ->ArgNames({"network", "stops", "storage"})
    ->ArgsProduct({{0, 1, 2}, {2, 3}, {0, 1}})
    ->Unit(benchmark::kMillisecond);

// The least-cost searches of a solve alone, on the graph the solve built, with its landmarks;
// counters: the same searches without the bound, interleaved with them ("outward_ms"), and the
// searches' time over theirs ("ratio").
void BM_SearchAlone(benchmark::State& state)
{
    const BenchNetwork& network = Network(state.range(0));
    const int stopCount = static_cast<int>(state.range(1));
    state.SetLabel(network.name);
    const auto& points = stopCount == 3 ? network.stops3 : network.stops2;
    const auto graph = SolvedGraph(network, points, state);
    if (!graph)
        return;
    const auto places = PlacesOf(*graph, points);
    // The landmarks are made at once ("landmarks_ms"), not after the searches that would pay
    // for them.
    const auto made = Clock::now();
    graph->PrepareLandmarks();
    state.counters["landmarks_ms"] = 1e3 * Seconds(Clock::now() - made);
    double searchSeconds = 0.0;
    double outwardSeconds = 0.0;
    for (auto _ : state)
    {
        auto start = Clock::now();
        benchmark::DoNotOptimize(SearchLegs(*graph, places));
        const double seconds = Seconds(Clock::now() - start);
        searchSeconds += seconds;
        state.SetIterationTime(seconds);
        start = Clock::now();
        benchmark::DoNotOptimize(SearchLegs(*graph, places, true));
        outwardSeconds += Seconds(Clock::now() - start);
    }
    const double n = static_cast<double>(state.iterations());
    if (n > 0 && outwardSeconds > 0.0)
    {
        state.counters["outward_ms"] = 1e3 * outwardSeconds / n;
        state.counters["ratio"] = searchSeconds / outwardSeconds;
    }
}
BENCHMARK(BM_SearchAlone)
    ->ArgNames({"network", "stops"})
    ->ArgsProduct({{0, 1, 2}, {2, 3}})
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

// The solver graph of an opened network built as the first solve of a process builds it (its
// values read from the network's arrays; the segment index left until lookups need it), beside
// the same graph read through the network query, in the same run; counters: the query's time
// ("query_ms"), the build's over it ("ratio"), and the segment index built afterwards
// ("index_ms", what a graph pays once it has answered kScannedLookups lookups).
void BM_SolverGraphBuild(benchmark::State& state)
{
    const BenchNetwork& network = Network(state.range(0));
    state.SetLabel(network.name);
    const auto solved = SolvedGraph(network, network.stops2, state);
    if (!solved)
        return;
    const solver::GraphSettings settings = solved->Settings();
    double seconds = 0.0;
    double querySeconds = 0.0;
    double indexSeconds = 0.0;
    for (auto _ : state)
    {
        auto start = Clock::now();
        {
            const solver::SolverGraph graph(network.dataset.Get(), settings);
            seconds += Seconds(Clock::now() - start);
            state.PauseTiming();
            start = Clock::now();
            graph.PrepareSegmentIndex();
            indexSeconds += Seconds(Clock::now() - start);
        }
        start = Clock::now();
        {
            const solver::SolverGraph graph(network.dataset.Get(), settings,
                                            solver::SolverGraph::Reading::ThroughQuery);
            benchmark::DoNotOptimize(graph.EdgeCount());
        }
        querySeconds += Seconds(Clock::now() - start);
        state.ResumeTiming();
    }
    const double n = static_cast<double>(state.iterations());
    if (n > 0 && querySeconds > 0.0)
    {
        state.counters["query_ms"] = 1e3 * querySeconds / n;
        state.counters["ratio"] = seconds / querySeconds;
        state.counters["index_ms"] = 1e3 * indexSeconds / n;
    }
}
BENCHMARK(BM_SolverGraphBuild)->ArgName("network")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Locating one stop on the network (the nearest place on an open edge), cycling through 256
// points spread over the network's extent; scan 1 tries every segment instead of the index (what
// every stop cost before the index).
void BM_StopLocation(benchmark::State& state)
{
    const BenchNetwork& network = Network(state.range(0));
    const bool scan = state.range(1) != 0;
    state.SetLabel(network.name + (scan ? " scan" : " index"));
    const auto graph = SolvedGraph(network, network.stops2, state);
    if (!graph)
        return;
    if (!scan)
        graph->PrepareSegmentIndex();
    std::vector<std::pair<double, double>> points;
    std::uint32_t seed = 12345;
    auto next = [&seed]()
    {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<double>(seed >> 8) / static_cast<double>(1u << 24);
    };
    for (int i = 0; i < 256; ++i)
        points.emplace_back(network.xmin + next() * (network.xmax - network.xmin),
                            network.ymin + next() * (network.ymax - network.ymin));
    std::size_t i = 0;
    for (auto _ : state)
    {
        solver::EdgePlace place;
        std::int32_t side = 0;
        WKSPoint at{0.0, 0.0};
        const auto& [x, y] = points[i++ % points.size()];
        benchmark::DoNotOptimize(scan ? graph->SnapByScan(x, y, &place, &side, &at)
                                      : graph->Snap(x, y, &place, &side, &at));
    }
    state.counters["edges"] = graph->EdgeCount();
}
BENCHMARK(BM_StopLocation)
    ->ArgNames({"network", "scan"})
    ->ArgsProduct({{0, 1, 2}, {0, 1}})
    ->Unit(benchmark::kMicrosecond);
} // namespace
} // namespace rovadel::bench
