// The compact directions of the West Oakland demo route (the route of scenario):
// BuildCompactRouteDirections of the generated route (every maneuver's geometry cut from the
// route, reduced, projected and encoded, its texts, values and events, and the summary), beside
// BuildRouteDirections of the same route into street directions, timed in the same iterations:
// the "x_street" counter is compact time / street time (target: at most 2).

#include "WestOaklandDemo.h"
#include "agents/CDirAgentCore.h"
#include "agents/CompactResultBuilding.h"
#include "agents/RouteDirections.h"
#include "agents/StreetDirectionsBuilding.h"
#include "com/IRVCompactStreetDirections.h"
#include "com/IRVStreetDirections.h"
#include "host/import/NetworkRoute.h"
#include "host/import/OsmImport.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdlib>
#include <optional>
#include <string>

namespace
{
namespace osm = rovadel::host::osm;
namespace directions = rovadel::directions;

struct SCompactDemo : rovadel::bench::SWestOaklandDemo
{
    SCompactOutputSettings settings;
    CMyUnkPtr<CPathI> path;
    CMyUnkPtr<CDirectionsI> directions;
};

SCompactDemo& Demo()
{
    static SCompactDemo demo = []
    {
        SCompactDemo d;
        static_cast<rovadel::bench::SWestOaklandDemo&>(d) =
            rovadel::bench::OpenWestOaklandDemo("compact-bench");
        CDirAgentCore& core = *d.session->core;
        ReadElementGeometryMode(core, d.settings);
        PrepareCompactOutputSettings(core, d.settings);
        core.SetOutputType(1); // complete output, with typed texts and events
        core.ConfigureGenerator();
        directions::GeneratePaths(*d.session,
                                  [&d](CPathI& path, CDirectionsI& generated)
                                  {
                                      d.path = CMyUnkPtr<CPathI>(&path);
                                      d.directions = CMyUnkPtr<CDirectionsI>(&generated);
                                  });
        return d;
    }();
    return demo;
}

double CompactSeconds(SCompactDemo& demo)
{
    const auto start = std::chrono::steady_clock::now();
    ComPtr<IRVCompactStreetDirectionsImpl> route;
    BuildCompactRouteDirections(demo.settings, *demo.session->core, *demo.path, *demo.directions,
                                route.Put());
    benchmark::DoNotOptimize(route);
    return rovadel::bench::SecondsSince(start);
}

double StreetSeconds(SCompactDemo& demo)
{
    const auto start = std::chrono::steady_clock::now();
    SStreetDirectionsBuild build;
    build.outputType = demo.session->core->OutputType;
    ReadBuildSpatialReferences(*demo.session->core, build);
    ComPtr<IRVStreetDirectionsImpl> route;
    BuildRouteDirections(build, *demo.path, *demo.directions, route.Put());
    benchmark::DoNotOptimize(route);
    return rovadel::bench::SecondsSince(start);
}

void BM_CompactRouteDirections(benchmark::State& state)
{
    SCompactDemo& demo = Demo();
    if (!demo.directions)
    {
        state.SkipWithError("the demo route was not generated");
        return;
    }
    double compact = 0.0;
    double street = 0.0;
    for (auto _ : state)
    {
        compact += CompactSeconds(demo);
        state.PauseTiming();
        street += StreetSeconds(demo);
        state.ResumeTiming();
    }
    state.counters["x_street"] = street > 0.0 ? compact / street : 0.0;
}
BENCHMARK(BM_CompactRouteDirections)->Unit(benchmark::kMicrosecond);

void BM_StreetRouteDirections(benchmark::State& state)
{
    SCompactDemo& demo = Demo();
    for (auto _ : state)
        benchmark::DoNotOptimize(StreetSeconds(demo));
}
BENCHMARK(BM_StreetRouteDirections)->Unit(benchmark::kMicrosecond);
} // namespace
