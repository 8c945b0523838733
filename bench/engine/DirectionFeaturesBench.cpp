// The direction features of one route: the "Direction Points" and "Direction Lines" rows of a
// staircase route across the city grid (bench/host/GridNetwork.h), solved once, with 50 or 100
// direction items of two elements each (a maneuver segment and a segment per item;
// StaircaseRoute.h), written into a new GeoPackage in /vsimem/ with both classes in load mode;
// beside a plain OGR insert of the very rows written (read back from the first file) into layers
// of the same fields in one transaction, in the same run, reported as their ratio. Classes, layers
// and the result tree are made outside the timed part.

#include "OutputClassesBench.h"
#include "StaircaseRoute.h"
#include "engine/DirectionFeatures.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <cpl_vsi.h>
#include <memory>
#include <ogrsf_frmts.h>
#include <string>
#include <vector>

namespace rovadel::bench
{
namespace
{
using Clock = std::chrono::steady_clock;

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// The rows as written, read back: geometry and fields of every feature of both layers.
struct WrittenRows
{
    std::vector<std::unique_ptr<OGRFeature>> points;
    std::vector<std::unique_ptr<OGRFeature>> lines;
};

WrittenRows ReadBack(const std::string& path)
{
    WrittenRows rows;
    GdalDataset ds(GDALDataset::Open(path.c_str(), GDAL_OF_VECTOR | GDAL_OF_READONLY));
    if (!ds)
        return rows;
    for (auto& f : *ds->GetLayerByName("Direction Points"))
        rows.points.emplace_back(f->Clone());
    for (auto& f : *ds->GetLayerByName("Direction Lines"))
        rows.lines.emplace_back(f->Clone());
    return rows;
}

// The route's rows through the engine's writer, both classes in load mode as the engine holds
// them; what went wrong, empty when nothing did.
std::string WriteFeatures(const StaircaseRoute& route, const std::string& path, double* seconds)
{
    ComPtr<host::IWorkspace> workspace;
    RVDirectionPointsClass points(u"Direction Points", false, false, false);
    RVDirectionLinesClass lines(u"Direction Lines");
    std::string failure =
        CreateOutputClasses(path, route.reference.Get(), points, lines, workspace);
    if (!failure.empty())
        return failure;
    CMyUnkPtr<CPathI> path0;
    route.input.route->GetPath(0, path0);
    ComPtr<IUnknown> result;
    route.context->get_Result(result.Put());
    RouteGeometryContext geometry;
    geometry.elementClasses = result.As<host::ITraversalResultElementTables>();
    geometry.pathCache = route.input.pathCache;
    DirectionFeaturesOutput output{&geometry, route.reference};
    DirectionStopSources sources;

    const auto start = Clock::now();
    ComPtr<host::IClassLoad> linesLoad;
    ComPtr<host::IClassLoad> pointsLoad;
    BeginClassLoad(linesLoad, lines.BoundClass());
    BeginClassLoad(pointsLoad, points.BoundClass());
    const HRESULT hr = WriteRouteDirectionFeatures(output, sources, *path0, points, lines);
    const HRESULT endPoints = EndClassLoad(pointsLoad);
    const HRESULT endLines = EndClassLoad(linesLoad);
    *seconds = Seconds(Clock::now() - start);
    ReleaseRouteGeometryContext(geometry);
    if (FAILED(hr) || FAILED(endPoints) || FAILED(endLines))
        return "the features cannot be written: " + LastErrorText();
    return {};
}

// The same rows with OGR alone, into layers of the same fields.
std::string WritePlain(const WrittenRows& rows, const std::string& path, double* seconds)
{
    GdalDataset ds;
    const std::string failure = CreatePlainLayers(path, 3857, ds);
    if (!failure.empty())
        return failure;
    OGRLayer* points = ds->GetLayerByName("Direction Points");
    OGRLayer* lines = ds->GetLayerByName("Direction Lines");
    OGRFeature point(points->GetLayerDefn());
    OGRFeature line(lines->GetLayerDefn());
    const auto start = Clock::now();
    ds->StartTransaction();
    for (const auto& written : rows.points)
    {
        point.SetFrom(written.get());
        point.SetFID(OGRNullFID);
        if (points->CreateFeature(&point) != OGRERR_NONE)
            return "a plain point cannot be written";
    }
    for (const auto& written : rows.lines)
    {
        line.SetFrom(written.get());
        line.SetFID(OGRNullFID);
        if (lines->CreateFeature(&line) != OGRERR_NONE)
            return "a plain line cannot be written";
    }
    if (ds->CommitTransaction() != OGRERR_NONE)
        return "the plain rows cannot be committed";
    *seconds = Seconds(Clock::now() - start);
    return {};
}

// Counters: the plain insert's time ("plain_ms"), the writer's time over it ("ratio") and the
// rows written.
void BM_DirectionFeaturesVsPlainOgr(benchmark::State& state)
{
    GDALAllRegister();
    const StaircaseRoute& route = Staircase();
    if (!route.error.empty())
    {
        state.SkipWithError(route.error.c_str());
        return;
    }
    const int items = static_cast<int>(state.range(0));
    CMyUnkPtr<CPathI> path;
    route.input.route->GetPath(0, path);
    path->SetDirections(StaircaseDirections(items));
    WrittenRows rows;
    int counter = 0;
    double seconds = 0.0;
    double plainSeconds = 0.0;
    for (auto _ : state)
    {
        const std::string suffix = std::to_string(items) + "-" + std::to_string(++counter);
        const std::string file = "/vsimem/rovadel-bench/features-" + suffix + ".gpkg";
        const std::string plainFile = "/vsimem/rovadel-bench/features-plain-" + suffix + ".gpkg";
        double s = 0.0;
        double p = 0.0;
        std::string error = WriteFeatures(route, file, &s);
        if (error.empty() && rows.points.empty())
        {
            rows = ReadBack(file);
            if (rows.points.size() != static_cast<std::size_t>(items) ||
                rows.lines.size() != 2 * static_cast<std::size_t>(items))
                error = "the rows written are not one point and two lines per item";
        }
        if (error.empty())
            error = WritePlain(rows, plainFile, &p);
        VSIUnlink(file.c_str());
        VSIUnlink(plainFile.c_str());
        if (!error.empty())
        {
            state.SkipWithError(error.c_str());
            break;
        }
        state.SetIterationTime(s);
        seconds += s;
        plainSeconds += p;
    }
    path->SetDirections({});
    const double n = static_cast<double>(state.iterations());
    if (n > 0 && plainSeconds > 0.0)
    {
        state.counters["plain_ms"] = 1e3 * plainSeconds / n;
        state.counters["ratio"] = seconds / plainSeconds;
    }
    state.counters["rows"] = 3.0 * items;
}
BENCHMARK(BM_DirectionFeaturesVsPlainOgr)
    ->Arg(50)
    ->Arg(kLargestItemCount)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
} // namespace
} // namespace rovadel::bench
