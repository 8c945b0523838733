// Importing the West Oakland OpenStreetMap extract: reading and describing the network alone, the
// whole import into a /vsimem/ GeoPackage, and opening the imported network.

#include "host/import/OsmImport.h"
#include "host/network/NetworkDataset.h"
#include "host/network/NetworkStore.h"
#include "platform/com/ComPtr.h"

#include <atomic>
#include <benchmark/benchmark.h>
#include <cpl_vsi.h>
#include <exception>
#include <string>

namespace rovadel::bench
{
namespace
{
using namespace rovadel::host;

constexpr char kWestOakland[] = ROVADEL_WEST_OAKLAND;

void SetImportCounters(benchmark::State& state, const osm::ImportSummary& summary)
{
    state.counters["ways"] = static_cast<double>(summary.ways);
    state.counters["edges"] = static_cast<double>(summary.edges);
}

// Reading the extract and building the network description, without writing anything.
void BM_OsmBuildWestOakland(benchmark::State& state)
{
    osm::ImportSummary summary;
    for (auto _ : state)
    {
        summary = {};
        try
        {
            benchmark::DoNotOptimize(osm::BuildOsmNetwork(kWestOakland, {}, summary));
        }
        catch (const std::exception& e)
        {
            state.SkipWithError(e.what());
            break;
        }
    }
    SetImportCounters(state, summary);
}
BENCHMARK(BM_OsmBuildWestOakland)->Unit(benchmark::kMillisecond);

// The whole import into a new /vsimem/ GeoPackage (removed again outside the timing).
void BM_OsmImportWestOakland(benchmark::State& state)
{
    static std::atomic<int> counter{0};
    osm::ImportSummary summary;
    for (auto _ : state)
    {
        const std::string path =
            "/vsimem/rovadel-bench/west-oakland-" + std::to_string(++counter) + ".gpkg";
        try
        {
            summary = osm::ImportOsmNetwork(kWestOakland, path, {});
        }
        catch (const std::exception& e)
        {
            state.SkipWithError(e.what());
            break;
        }
        state.PauseTiming();
        VSIUnlink(path.c_str());
        state.ResumeTiming();
    }
    SetImportCounters(state, summary);
}
BENCHMARK(BM_OsmImportWestOakland)->Unit(benchmark::kMillisecond);

// Opening the imported network: reading its tables and features and building the topology.
void BM_OsmOpenWestOakland(benchmark::State& state)
{
    const std::string path = "/vsimem/rovadel-bench/west-oakland-open.gpkg";
    try
    {
        osm::ImportOsmNetwork(kWestOakland, path, {});
    }
    catch (const std::exception& e)
    {
        state.SkipWithError(e.what());
        return;
    }
    for (auto _ : state)
    {
        ComPtr<INetworkDataset> dataset;
        if (OpenNetworkDatasetFile(path, dataset.Put()) != S_OK)
        {
            state.SkipWithError(LastNetworkError().c_str());
            break;
        }
    }
    VSIUnlink(path.c_str());
}
BENCHMARK(BM_OsmOpenWestOakland)->Unit(benchmark::kMillisecond);
} // namespace
} // namespace rovadel::bench
