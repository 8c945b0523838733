// The preparation of a solve's data across the West Oakland sample (the demo route of
// scenario): PrepareSolveData and ConfigureGenerator of an agent core bound to the solve, once
// with the network adapter built anew (the first preparation of an agent), once with the adapter
// kept (every later one). The plain pass beside them is the route input alone over the same solve
// (BuildRouteInput, which the preparation runs among its steps), timed in the same iterations:
// the "x_route_input" counter is preparation time / route input time (target for the kept
// adapter: at most 1.5).

#include "WestOaklandDemo.h"
#include "agents/CDirAgentCore.h"
#include "agents/RouteDirections.h"
#include "agents/RouteInput.h"
#include "agents/SolveDataPreparation.h"
#include "host/geodatabase/Tables.h"
#include "host/import/NetworkRoute.h"
#include "host/import/OsmImport.h"
#include "platform/com/AutomationOwners.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdlib>
#include <optional>
#include <string>

namespace
{
namespace osm = rovadel::host::osm;
namespace directions = rovadel::directions;

rovadel::bench::SWestOaklandDemo& Demo()
{
    static rovadel::bench::SWestOaklandDemo demo =
        rovadel::bench::OpenWestOaklandDemo("preparation-bench");
    return demo;
}

// The route input alone, with the core's attributes and restrictions.
double RouteInputSeconds(const osm::SolvedRoute& solved, const CDirAgentCore& core)
{
    const auto start = std::chrono::steady_clock::now();
    SAgentCoreValues values = core;
    ComPtr<IUnknown> result;
    ComPtr<IUnknown> routes;
    solved.context->get_Result(result.Put());
    solved.context->get_ClassByName(rovadel::com::BstrOwner(u"Routes"), routes.Put());
    SRouteInput input;
    BuildRouteInput(values, solved.context.Get(), solved.dataset.Get(), result.Get(),
                    routes.As<rovadel::host::ITable>().Get(), core.Restrictions, input);
    benchmark::DoNotOptimize(input.route);
    return rovadel::bench::SecondsSince(start);
}

void Preparation(benchmark::State& state, bool keepAdapter)
{
    rovadel::bench::SWestOaklandDemo& demo = Demo();
    CDirAgentCore& core = *demo.session->core;
    double prepared = 0.0;
    double input = 0.0;
    for (auto _ : state)
    {
        if (!keepAdapter)
            core.Network = nullptr;
        const auto start = std::chrono::steady_clock::now();
        if (FAILED(PrepareSolveData(core)) || FAILED(core.ConfigureGenerator()))
        {
            state.SkipWithError("the preparation failed");
            break;
        }
        prepared += rovadel::bench::SecondsSince(start);
        state.PauseTiming();
        input += RouteInputSeconds(demo.solved, core);
        state.ResumeTiming();
    }
    state.counters["x_route_input"] = input > 0.0 ? prepared / input : 0.0;
}

void BM_PreparationAdapterBuilt(benchmark::State& state) { Preparation(state, false); }
BENCHMARK(BM_PreparationAdapterBuilt)->Unit(benchmark::kMicrosecond);

void BM_PreparationAdapterKept(benchmark::State& state) { Preparation(state, true); }
BENCHMARK(BM_PreparationAdapterKept)->Unit(benchmark::kMicrosecond);

void BM_PreparationRouteInputAlone(benchmark::State& state)
{
    rovadel::bench::SWestOaklandDemo& demo = Demo();
    for (auto _ : state)
        benchmark::DoNotOptimize(RouteInputSeconds(demo.solved, *demo.session->core));
}
BENCHMARK(BM_PreparationRouteInputAlone)->Unit(benchmark::kMicrosecond);
} // namespace
