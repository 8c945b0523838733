// Directions of the demo route across the West Oakland sample (scenario): the sample imported
// and the route solved once, the agent core bound to it once; each iteration prepares the solve
// again (the route input among it) and generates its directions.
// BM_WestOaklandRouteInput is the route input alone, the plain pass over the same solve that
// the directions' time is read against (the "input_share" counter: route input / whole run).

#include "agents/RouteDirections.h"
#include "agents/RouteInput.h"
#include "agents/SAgentCoreValues.h"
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

struct SDemo
{
    osm::SolvedRoute solved;
    directions::DirectionsOptions options;
    std::optional<directions::DirectionsSession> session;
};

SDemo& Demo()
{
    static SDemo demo = []
    {
        setenv("ROVADEL_HOME", ROVADEL_INSTALLED_DATA, 0);
        const std::string network = "/vsimem/west-oakland-bench/west-oakland.gpkg";
        osm::ImportOsmNetwork(ROVADEL_WEST_OAKLAND, network, {});
        SDemo d;
        // Wood Street at 7th Street to 8th Street east of Campbell Street.
        d.solved = osm::SolveRouteWithContext(
            network, {{561442.8, 4184686.5}, {561751.3, 4184633.4}});
        d.session.emplace(directions::OpenDirectionsSession(d.solved, d.options));
        return d;
    }();
    return demo;
}

double RouteInputSeconds(const osm::SolvedRoute& solved,
                         const SRestrictionAttributeList& restrictions)
{
    const auto start = std::chrono::steady_clock::now();
    SAgentCoreValues core;
    core.TimeAttributeName = osm::kTimeAttribute;
    core.LengthAttributeName = osm::kLengthAttribute;
    ComPtr<IUnknown> result;
    ComPtr<IUnknown> routes;
    solved.context->get_Result(result.Put());
    solved.context->get_ClassByName(rovadel::com::BstrOwner(u"Routes"), routes.Put());
    SRouteInput input;
    BuildRouteInput(core, solved.context.Get(), solved.dataset.Get(), result.Get(),
                    routes.As<rovadel::host::ITable>().Get(), restrictions, input);
    benchmark::DoNotOptimize(input.route);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_WestOaklandRouteInput(benchmark::State& state)
{
    SDemo& demo = Demo();
    for (auto _ : state)
        benchmark::DoNotOptimize(RouteInputSeconds(demo.solved, demo.session->core->Restrictions));
}
BENCHMARK(BM_WestOaklandRouteInput)->Unit(benchmark::kMicrosecond);

void BM_WestOaklandDirections(benchmark::State& state)
{
    SDemo& demo = Demo();
    double whole = 0.0;
    double input = 0.0;
    for (auto _ : state)
    {
        // Unprepared, so that the run reads the solve again as the first run after a solve does.
        demo.session->core->Prepared = 0;
        const auto start = std::chrono::steady_clock::now();
        directions::DirectionsReport report =
            directions::GenerateDirections(*demo.session, demo.solved, demo.options);
        whole += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        benchmark::DoNotOptimize(report.lines);
        state.PauseTiming();
        input += RouteInputSeconds(demo.solved, demo.session->core->Restrictions);
        state.ResumeTiming();
    }
    state.counters["input_share"] = whole > 0.0 ? input / whole : 0.0;
}
BENCHMARK(BM_WestOaklandDirections)->Unit(benchmark::kMicrosecond);
} // namespace
