// Generate of whole routes over the drawn street of NameChangeStreet.h (50 name-change maneuvers
// along it; the 500-maneuver route walks it there and back five times). The configuration is
// loaded once; each iteration generates the route's directions either with nothing changed (no
// rebuild) or after SetNetwork (every configuration-dependent object rebuilt and the network
// configured again).

#include "NameChangeStreet.h"

#include <benchmark/benchmark.h>
#include <cstdint>

namespace
{
using rovadel::bench::NameChangeStreet;

void RunGenerate(benchmark::State& state, bool rebuild)
{
    NameChangeStreet f;
    if (!f.Init(static_cast<std::uint32_t>(state.range(0))))
    {
        state.SkipWithError(f.error.c_str());
        return;
    }
    const CMyUnkPtr<CPathI> path(f.route->Path());
    const CMyUnkPtr<CDirectionsNetworkI> network(f.route->NetworkPtr());
    std::uint32_t failures = 0;
    for (auto _ : state)
    {
        if (rebuild)
            f.generator->SetNetwork(network);
        failures += f.generator->Generate(path, nullptr, nullptr) != 0 ? 1 : 0;
    }
    if (failures != 0)
        state.SkipWithError("a run failed");
    state.counters["elements"] = path->GetElementCount();
    state.counters["items"] = f.ItemCount();
    state.SetItemsProcessed(state.iterations() * path->GetElementCount());
}

void BM_GenerateWithoutRebuild(benchmark::State& state) { RunGenerate(state, false); }
void BM_GenerateWithRebuild(benchmark::State& state) { RunGenerate(state, true); }

BENCHMARK(BM_GenerateWithoutRebuild)->Arg(50)->Arg(500)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GenerateWithRebuild)->Arg(50)->Arg(500)->Unit(benchmark::kMicrosecond);
} // namespace
