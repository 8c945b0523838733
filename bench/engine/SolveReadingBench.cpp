// The engine's reading of the West Oakland demo solve (the route from Wood Street at 7th Street to
// 8th Street east of Campbell Street, imported and solved once): the solver's settings, the solve
// result, the caches over the result wrap, the stop classes, the route class and every route's
// path, beside the agents' route input (BuildRouteInput) of the same solve in the same run,
// reported as their ratio ("ratio": engine / agents).

#include "agents/RouteInput.h"
#include "agents/SAgentCoreValues.h"
#include "core/CMyUnkWrap.h"
#include "engine/EngineSolveReading.h"
#include "host/geodatabase/Tables.h"
#include "host/import/NetworkRoute.h"
#include "host/import/OsmImport.h"
#include "network/CRVResultWrap.h"
#include "platform/com/AutomationOwners.h"
#include "route/CRouteIm.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <string>

namespace rovadel::bench
{
namespace
{
namespace osm = rovadel::host::osm;
using Clock = std::chrono::steady_clock;
using rovadel::com::BstrOwner;

struct SDemoSolve
{
    osm::SolvedRoute solved;
    SRestrictionAttributeList restrictions;
};

const SDemoSolve& DemoSolve()
{
    static const SDemoSolve demo = []
    {
        const std::string network = "/vsimem/solve-reading-bench/west-oakland.gpkg";
        osm::ImportOsmNetwork(ROVADEL_WEST_OAKLAND, network, {});
        SDemoSolve d;
        d.solved =
            osm::SolveRouteWithContext(network, {{561442.8, 4184686.5}, {561751.3, 4184633.4}});
        if (d.solved.context)
            LoadRestrictionAttributeList(d.restrictions, d.solved.context.Get());
        return d;
    }();
    return demo;
}

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// The agents' route input of the solve; its path count.
std::uint32_t AgentsRead(const SDemoSolve& demo)
{
    SAgentCoreValues core;
    core.TimeAttributeName = osm::kTimeAttribute;
    core.LengthAttributeName = osm::kLengthAttribute;
    ComPtr<IUnknown> result;
    ComPtr<IUnknown> routes;
    demo.solved.context->get_Result(result.Put());
    demo.solved.context->get_ClassByName(BstrOwner(u"Routes"), routes.Put());
    SRouteInput input;
    BuildRouteInput(core, demo.solved.context.Get(), demo.solved.dataset.Get(), result.Get(),
                    routes.As<rovadel::host::ITable>().Get(), demo.restrictions, input);
    return input.route ? input.route->GetPathCount() : 0;
}

// The engine's reading of the solve, with the same attributes cached; its path count.
std::uint32_t EngineRead(const SDemoSolve& demo)
{
    EngineRunState run;
    StartEngineRunState(run, nullptr, GUID_NULL);
    run.context = demo.solved.context;
    run.reading.TimeAttributeName = osm::kTimeAttribute;
    run.reading.LengthAttributeName = osm::kLengthAttribute;
    run.network = demo.solved.dataset;
    run.restrictions = demo.restrictions;
    CMyUnkPtr<CRouteIm> route = MakeMyUnk<CRouteIm>();
    if (FAILED(ReadEngineSolverSettings(run)) || FAILED(GetEngineSolveResult(run, nullptr)))
        return 0;
    CMyUnkPtr<CRVResultWrap> wrap = MakeMyUnk<CRVResultWrap>();
    if (FAILED(wrap->Init(run.traversal.Get(), run.restrictions)))
        return 0;
    run.pathCache = MakeMyUnk<CRVPathCache>(wrap);
    run.junctionsCache = MakeMyUnk<CRVJunctionsCache>(wrap);
    run.turnsCache = MakeMyUnk<CRVTurnsCache>();
    run.turnsCache->SetResultWrap(wrap);
    run.timeAttributeUnits =
        RegisterCacheAttribute(run.network.Get(), *wrap, run.reading.TimeAttributeName, false,
                               *run.pathCache, *run.junctionsCache, *run.turnsCache);
    run.lengthAttributeUnits =
        RegisterCacheAttribute(run.network.Get(), *wrap, run.reading.LengthAttributeName, false,
                               *run.pathCache, *run.junctionsCache, *run.turnsCache);
    ComPtr<rovadel::host::IFeatureClass> routes;
    std::int32_t idField = -1;
    std::int32_t nameField = -1;
    if (FAILED(FindEngineStopClassIds(run)) ||
        FAILED(FindEngineRouteClass(run.context.Get(), routes.Put())) ||
        FAILED(routes->FindField(BstrOwner(u"ObjectID"), &idField)) ||
        FAILED(routes->FindField(BstrOwner(u"Name"), &nameField)) ||
        FAILED(ReadAllEngineRoutes(routes.Get(), idField, nameField, run, *wrap, *route)))
        return 0;
    ReleaseEngineRunState(run);
    return route->GetPathCount();
}

// Counters: the agents' time ("agents_us") and the engine's over it ("ratio").
void BM_EngineSolveReadingVsRouteInput(benchmark::State& state)
{
    const SDemoSolve& demo = DemoSolve();
    if (!demo.solved.context)
    {
        state.SkipWithError("the demo route could not be solved");
        return;
    }
    double engine = 0.0;
    double agents = 0.0;
    for (auto _ : state)
    {
        auto start = Clock::now();
        const std::uint32_t read = EngineRead(demo);
        const double e = Seconds(Clock::now() - start);
        start = Clock::now();
        const std::uint32_t input = AgentsRead(demo);
        agents += Seconds(Clock::now() - start);
        if (read != 1 || input != 1)
        {
            state.SkipWithError("the demo solve was not read as one route");
            break;
        }
        state.SetIterationTime(e);
        engine += e;
    }
    const double n = static_cast<double>(state.iterations());
    if (n > 0 && agents > 0.0)
    {
        state.counters["agents_us"] = 1e6 * agents / n;
        state.counters["ratio"] = engine / agents;
    }
}
BENCHMARK(BM_EngineSolveReadingVsRouteInput)->UseManualTime()->Unit(benchmark::kMicrosecond);
} // namespace
} // namespace rovadel::bench
