// The directions engine's outputs of one route: Generate with "Direction Points", "Direction
// Lines" and both JSON feature sets, beside Generate of the same solve with no output in the same
// run, on the West Oakland sample (imported once) with routes through 7 and 13 stops (about 25 and
// 50 maneuvers; Wood Street, 9th Street and 8th Street in turn). The solve is made once per route,
// the output classes once in a GeoPackage in /vsimem/; the engine keeps its network entry and
// generator between runs, as a caller's engine does. Reported: what the outputs add per route
// ("outputs_ms") and per item ("outputs_us_per_item"), so that 13 stops against 7 shows whether
// they grow with the items, and the JSON sets' share of it ("json_ms", from a third run that
// writes only them).

#include "com/ClassFactory.h"
#include "com/ClassIds.h"
#include "com/Module.h"
#include "config/RVDirectionsEngineInitializedData.h"
#include "engine/EngineClasses.h"
#include "engine/IRVDirectionsEngine.h"
#include "host/Json.h"
#include "host/SerializationIds.h"
#include "host/geodatabase/GeoPackage.h"
#include "host/geodatabase/Workspace.h"
#include "host/geometry/SpatialReference.h"
#include "host/import/NetworkRoute.h"
#include "host/import/OsmImport.h"
#include "platform/com/AutomationOwners.h"
#include "platform/com/ClassFactory.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <cpl_vsi.h>
#include <map>
#include <string>
#include <vector>

namespace rovadel::bench
{
namespace
{
namespace osm = rovadel::host::osm;
using Clock = std::chrono::steady_clock;
using rovadel::com::BstrOwner;

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

const std::string& SampleNetwork()
{
    static const std::string network = []
    {
        const std::string path = "/vsimem/engine-bench/west-oakland.gpkg";
        osm::ImportOsmNetwork(ROVADEL_WEST_OAKLAND, path, {});
        return path;
    }();
    return network;
}

// The engine's run on one solve: the engine, parameters with every output and parameters with
// none, and the writers.
struct EngineRoute
{
    std::string error;
    osm::SolvedRoute solved;
    ComPtr<IRVDirectionsEngine> engine;
    ComPtr<IRVDirectionsEngineParams> outputs;
    ComPtr<IRVDirectionsEngineParams> plain;
    ComPtr<IRVDirectionsEngineParams> jsonOnly;
    ComPtr<host::IJSONWriter> pointsWriter;
    ComPtr<host::IJSONWriter> linesWriter;
    ComPtr<host::IFeatureClass> points;
};

EngineRoute MakeEngineRoute(int stopCount)
{
    EngineRoute r;
    rovadel::com::PlugClass<RVDirectionsEngineInitializedData>(
        rovadel::com::CLSID_RVDirectionsEngineInitializedData);
    PlugEngineClasses();
    rovadel::com::AttachModule();
    const osm::StopPoint cycle[] = {
        {561442.8, 4184686.5}, {561617.6, 4184854.3}, {561751.3, 4184633.4}};
    std::vector<osm::StopPoint> stops;
    for (int i = 0; i < stopCount; ++i)
        stops.push_back(cycle[i % 3]);
    r.solved = osm::SolveRouteWithContext(SampleNetwork(), stops);
    if (FAILED(CreateDirectionsEngine(r.engine.Put())) ||
        FAILED(r.engine->CreateDefaultParams(r.solved.context.Get(), r.outputs.Put())) ||
        FAILED(r.engine->CreateDefaultParams(r.solved.context.Get(), r.plain.Put())) ||
        FAILED(r.engine->CreateDefaultParams(r.solved.context.Get(), r.jsonOnly.Put())))
    {
        r.error = "the engine's parameters cannot be made";
        return r;
    }
    const std::string path = "/vsimem/engine-bench/outputs-" + std::to_string(stopCount) + ".gpkg";
    VSIUnlink(path.c_str());
    ComPtr<host::IWorkspace> workspace;
    ComPtr<host::ISpatialReference> reference;
    ComPtr<host::IFeatureDataset> dataset;
    r.solved.context->get_SpatialReference(reference.Put());
    if (FAILED(host::CreateGeoPackageWorkspace(path, workspace.Put())) ||
        FAILED(workspace.As<host::IFeatureWorkspace>()->CreateFeatureDataset(
            BstrOwner(u"Rovadel"), reference.Get(), dataset.Put())) ||
        FAILED(r.engine->CreateOutputClasses(dataset.Get(), BstrOwner(u"Direction Points"),
                                             BstrOwner(u"Direction Lines"), r.outputs.Get())) ||
        FAILED(rovadel::com::CreateRunningObject(host::ids::CLSID_JsonWriter, r.pointsWriter)) ||
        FAILED(rovadel::com::CreateRunningObject(host::ids::CLSID_JsonWriter, r.linesWriter)) ||
        FAILED(r.outputs->putref_DirectionPointsJsonWriter(r.pointsWriter.Get())) ||
        FAILED(r.outputs->putref_DirectionLinesJsonWriter(r.linesWriter.Get())) ||
        FAILED(r.jsonOnly->putref_DirectionPointsJsonWriter(r.pointsWriter.Get())) ||
        FAILED(r.jsonOnly->putref_DirectionLinesJsonWriter(r.linesWriter.Get())))
    {
        r.error = "the outputs cannot be made: " + host::LastGeodatabaseError();
        return r;
    }
    r.outputs->get_DirectionPointsClass(r.points.Put());
    // The first run builds the network's entry and generator, which both timed runs reuse.
    if (FAILED(r.engine->Generate(r.plain.Get(), nullptr, nullptr)))
        r.error = "the route cannot be generated";
    return r;
}

const EngineRoute& RouteOf(int stopCount)
{
    static std::map<int, EngineRoute> routes;
    auto found = routes.find(stopCount);
    if (found == routes.end())
        found = routes.emplace(stopCount, MakeEngineRoute(stopCount)).first;
    return found->second;
}

void BM_EngineOutputsVsNoOutput(benchmark::State& state)
{
    const EngineRoute& route = RouteOf(static_cast<int>(state.range(0)));
    if (!route.error.empty())
    {
        state.SkipWithError(route.error.c_str());
        return;
    }
    double withOutputs = 0.0;
    double without = 0.0;
    double jsonOnly = 0.0;
    std::int32_t rowsBefore = 0;
    route.points->FeatureCount(nullptr, &rowsBefore);
    for (auto _ : state)
    {
        route.pointsWriter->WriteToText();
        route.linesWriter->WriteToText();
        const auto start = Clock::now();
        const HRESULT written = route.engine->Generate(route.outputs.Get(), nullptr, nullptr);
        const auto middle = Clock::now();
        const HRESULT plain = route.engine->Generate(route.plain.Get(), nullptr, nullptr);
        const auto end = Clock::now();
        route.pointsWriter->WriteToText();
        route.linesWriter->WriteToText();
        const HRESULT json = route.engine->Generate(route.jsonOnly.Get(), nullptr, nullptr);
        jsonOnly += Seconds(Clock::now() - end);
        if (FAILED(written) || FAILED(plain) || FAILED(json))
        {
            state.SkipWithError("Generate failed");
            return;
        }
        withOutputs += Seconds(middle - start);
        without += Seconds(end - middle);
    }
    std::int32_t rowsAfter = 0;
    route.points->FeatureCount(nullptr, &rowsAfter);
    const double runs = static_cast<double>(state.iterations());
    const double items = runs > 0 ? (rowsAfter - rowsBefore) / runs : 0.0;
    const double outputs = (withOutputs - without) / runs;
    state.counters["items"] = items;
    state.counters["with_outputs_ms"] = withOutputs / runs * 1e3;
    state.counters["no_output_ms"] = without / runs * 1e3;
    state.counters["outputs_ms"] = outputs * 1e3;
    // The JSON sets' share of what the outputs add; the rest is the rows of the two classes.
    state.counters["json_ms"] = (jsonOnly - without) / runs * 1e3;
    state.counters["outputs_us_per_item"] = items > 0 ? outputs * 1e6 / items : 0.0;
    state.SetLabel("engine, scenario: West Oakland, " + std::to_string(state.range(0)) +
                   " stops");
}
BENCHMARK(BM_EngineOutputsVsNoOutput)->Arg(7)->Arg(13)->Unit(benchmark::kMillisecond);
} // namespace
} // namespace rovadel::bench
