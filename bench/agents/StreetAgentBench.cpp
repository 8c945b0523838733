// The building of a generated route's street directions across the West Oakland sample (the demo
// route of scenario): the solve prepared once by an agent core, then in each iteration the route
// generated again and its RVStreetDirections built from the result tree. The plain pass beside
// it is the route's Generate itself, timed in the same iterations: the "x_generate" counter is
// building time / Generate time (target: under 0.2, building adds under 20 %).

#include "WestOaklandDemo.h"
#include "agents/RouteDirections.h"
#include "agents/StreetDirectionsBuilding.h"
#include "com/IRVStreetDirections.h"
#include "generator/CDirGeneratorI.h"
#include "host/import/NetworkRoute.h"
#include "host/import/OsmImport.h"
#include "route/CPathI.h"
#include "route/CRouteIm.h"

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
        rovadel::bench::OpenWestOaklandDemo("street-agent-bench");
    return demo;
}

void BM_StreetDirectionsBuilding(benchmark::State& state)
{
    CDirAgentCore& core = *Demo().session->core;
    CMyUnkPtr<CPathI> path;
    if (!core.Route || !core.Route->GetPath(0, path) || !path)
    {
        state.SkipWithError("the demo route was not prepared");
        return;
    }
    SStreetDirectionsBuild build;
    build.outputType = core.OutputType;
    if (FAILED(ReadBuildSpatialReferences(core, build)))
    {
        state.SkipWithError("the spatial references cannot be read");
        return;
    }
    double generate = 0.0;
    double building = 0.0;
    for (auto _ : state)
    {
        auto start = std::chrono::steady_clock::now();
        if (core.Generator->Generate(path, nullptr, nullptr) != kGenerateSucceeded)
        {
            state.SkipWithError("Generate failed");
            break;
        }
        generate += rovadel::bench::SecondsSince(start);
        start = std::chrono::steady_clock::now();
        ComPtr<IRVStreetDirectionsImpl> route;
        if (FAILED(BuildRouteDirections(build, *path, **path->GetDirections(), route.Put())))
        {
            state.SkipWithError("building failed");
            break;
        }
        building += rovadel::bench::SecondsSince(start);
        benchmark::DoNotOptimize(route);
    }
    state.counters["x_generate"] = generate > 0.0 ? building / generate : 0.0;
}
BENCHMARK(BM_StreetDirectionsBuilding)->Unit(benchmark::kMicrosecond);
} // namespace
