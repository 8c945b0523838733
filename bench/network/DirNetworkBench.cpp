// The directions network as the generator reads it: SetRoute and then every attribute of every
// element, each by its value type (the passage landmarks as lists), of a route through three
// stops on the imported West Oakland sample (the installed configuration's default style and the
// setup its initialized data builds) and of a 500-element route along the first streets of the
// city grid (bench/host/GridNetwork.h with directions settings). The fixture is
// DirNetworkFixture.h.

#include "DirNetworkFixture.h"
#include "host/import/OsmImport.h"
#include "route/CNetworkAttributeI.h"

#include <benchmark/benchmark.h>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace rovadel::bench
{
namespace
{
using namespace rovadel::host;

constexpr std::uint32_t kGridEdges = 500;

void ReadRoute(benchmark::State& state, SDirNetworkFixture& f)
{
    CRVDirNetwork& network = *f.network;
    const std::uint32_t elements = f.path->GetElementCount();
    const std::uint32_t count = network.GetAttributeCount();
    std::vector<std::uint32_t> types(count);
    std::vector<bool> lists(count);
    for (std::uint32_t a = 0; a < count; ++a)
    {
        CMyUnkPtr<CNetworkAttributeI> attribute;
        if (!network.GetAttribute(a, attribute) || !attribute)
        {
            state.SkipWithError("an attribute is missing");
            return;
        }
        types[a] = attribute->GetValueType();
        const std::u16string_view name = attribute->GetName();
        lists[a] = name == u"LANDMARK_PASSAGE_NAME" || name == u"LANDMARK_PASSAGE_POSITION" ||
                   name == u"LANDMARK_PASSAGE_PREPOSITION";
    }
    double sum = 0.0;
    for (auto _ : state)
    {
        network.SetRoute(f.path);
        for (std::uint32_t i = 0; i < elements; ++i)
        {
            for (std::uint32_t a = 0; a < count; ++a)
            {
                switch (types[a])
                {
                case kAttributeValueShape:
                    benchmark::DoNotOptimize(network.GetShapeValue(i, a));
                    break;
                case kAttributeValueDouble:
                    if (lists[a])
                        benchmark::DoNotOptimize(network.GetDoubleListValue(i, a));
                    else
                        sum += network.GetDoubleValue(i, a);
                    break;
                case kAttributeValueInteger:
                    sum += network.GetIntValue(i, a);
                    break;
                default:
                    if (lists[a])
                        benchmark::DoNotOptimize(network.GetStringListValue(i, a));
                    else
                        benchmark::DoNotOptimize(network.GetStringValue(i, a));
                    break;
                }
            }
        }
        network.ResetCaches();
    }
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(state.iterations() * elements);
    state.counters["elements"] = elements;
    state.counters["attributes"] = count;
}

void BM_DirNetworkWestOaklandRoute(benchmark::State& state)
{
    // Imported once for every run of the benchmark.
    static const std::string file = []
    {
        const std::string path = "/vsimem/dir-network-bench/west-oakland.gpkg";
        osm::ImportOsmNetwork(ROVADEL_WEST_OAKLAND, path, {});
        return path;
    }();
    ComPtr<INetworkDataset> opened;
    SDirNetworkFixture f;
    if (OpenNetworkDatasetFile(file, opened.Put()) != S_OK || !f.Init(opened.Get()) ||
        !f.Solve({{561442.8, 4184686.5}, {561617.6, 4184854.3}, {561751.3, 4184633.4}}, 100000))
    {
        state.SkipWithError(f.error.empty() ? "West Oakland was not imported" : f.error.c_str());
        return;
    }
    ReadRoute(state, f);
}
BENCHMARK(BM_DirNetworkWestOaklandRoute)->Unit(benchmark::kMillisecond);

void BM_DirNetworkGridRoute(benchmark::State& state)
{
    SDirNetworkFixture f;
    if (!SolveGridRoute(f, kGridEdges))
    {
        state.SkipWithError(f.error.empty() ? "the grid route was not built" : f.error.c_str());
        return;
    }
    ReadRoute(state, f);
}
BENCHMARK(BM_DirNetworkGridRoute)->Unit(benchmark::kMillisecond);
} // namespace
} // namespace rovadel::bench
