// The JSON feature sets of one route: both sets (points and lines) of the staircase route across
// the city grid (StaircaseRoute.h), solved once, with result trees of 50 and of 100 direction
// items of two elements each (a point and two lines per item), written through the host's JSON
// writers as text. Each iteration writes both sizes; the iteration's time is the 50-item write,
// and the counters give both times and the 100-item write over the 50-item one. The writers and
// the result trees are made outside the timed part; each write reads the traversal shapes anew.

#include "StaircaseRoute.h"
#include "engine/DirectionsJson.h"
#include "host/SerializationIds.h"
#include "platform/com/ClassFactory.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <string>

namespace rovadel::bench
{
namespace
{
using Clock = std::chrono::steady_clock;

// Both sets of the route as its path's directions stand; what went wrong, empty when nothing did.
std::string WriteSets(const StaircaseRoute& route, RouteGeometryContext& geometry, double* seconds)
{
    ComPtr<host::IJSONWriter> points;
    ComPtr<host::IJSONWriter> lines;
    if (FAILED(com::CreateRunningObject(host::ids::CLSID_JsonWriter, points)) ||
        FAILED(com::CreateRunningObject(host::ids::CLSID_JsonWriter, lines)))
        return "no JSON writer";
    DirectionsJsonContext json;
    json.routeSpatialReference = route.reference;
    json.outputSpatialReference = route.reference;
    json.geometry = &geometry;
    // Each write starts without the shapes an earlier one read, as the JSON of a run of its own.
    geometry.shapes.clear();
    const auto start = Clock::now();
    const HRESULT hr =
        WriteDirectionsJson(json, 0, 0, points.Get(), lines.Get(), route.input.route.Get());
    *seconds = std::chrono::duration<double>(Clock::now() - start).count();
    if (FAILED(hr))
        return "the sets cannot be written: " + LastErrorText();
    BSTR text = nullptr;
    lines->get_Text(&text);
    const bool written = SysStringLen(text) > 0;
    SysFreeString(text);
    return written ? std::string() : "no lines written";
}

// Counters: the 50-item and 100-item writes ("ms_50", "ms_100") and their ratio ("ratio").
void BM_DirectionsJsonSets(benchmark::State& state)
{
    const StaircaseRoute& route = Staircase();
    if (!route.error.empty())
    {
        state.SkipWithError(route.error.c_str());
        return;
    }
    CMyUnkPtr<CPathI> path;
    route.input.route->GetPath(0, path);
    const CMyUnkPtr<CDirectionsImpl> half = StaircaseDirections(kLargestItemCount / 2);
    const CMyUnkPtr<CDirectionsImpl> full = StaircaseDirections(kLargestItemCount);
    ComPtr<IUnknown> result;
    route.context->get_Result(result.Put());
    RouteGeometryContext geometry;
    geometry.elementClasses = result.As<host::ITraversalResultElementTables>();
    geometry.pathCache = route.input.pathCache;
    double halfSeconds = 0.0;
    double fullSeconds = 0.0;
    for (auto _ : state)
    {
        double h = 0.0;
        double f = 0.0;
        path->SetDirections(half);
        std::string error = WriteSets(route, geometry, &h);
        path->SetDirections(full);
        if (error.empty())
            error = WriteSets(route, geometry, &f);
        if (!error.empty())
        {
            state.SkipWithError(error.c_str());
            break;
        }
        state.SetIterationTime(h);
        halfSeconds += h;
        fullSeconds += f;
    }
    path->SetDirections({});
    ReleaseRouteGeometryContext(geometry);
    const double n = static_cast<double>(state.iterations());
    if (n > 0 && halfSeconds > 0.0)
    {
        state.counters["ms_50"] = 1e3 * halfSeconds / n;
        state.counters["ms_100"] = 1e3 * fullSeconds / n;
        state.counters["ratio"] = fullSeconds / halfSeconds;
    }
}
BENCHMARK(BM_DirectionsJsonSets)->UseManualTime()->Unit(benchmark::kMillisecond);
} // namespace
} // namespace rovadel::bench
