// The direction features of one route: the "Direction Points" and "Direction Lines" rows of a
// staircase route across the city grid (bench/host/GridNetwork.h), solved once, with 50 or 100
// direction items of two elements each (a maneuver segment and a segment per item), written into
// a new GeoPackage in /vsimem/ with both classes in load mode; beside a plain OGR insert of the
// very rows written (read back from the first file) into layers of the same fields in one
// transaction, in the same run, reported as their ratio. Classes, layers and the result tree are
// made outside the timed part.

#include "GridNetwork.h"
#include "OutputClassesBench.h"
#include "SolverBenchSupport.h"
#include "agents/RouteInput.h"
#include "agents/SAgentCoreValues.h"
#include "core/CMyUnkWrap.h"
#include "engine/DirectionFeatures.h"
#include "generator/CDirectionsImpl.h"
#include "generator/CRouteItemI.h"
#include "generator/DirStringTags.h"
#include "host/geometry/SpatialReferenceFactory.h"
#include "host/solver/RouteSolver.h"
#include "host/solver/SolverFactory.h"
#include "language/CLngStringIm.h"
#include "language/CLngTextIm.h"
#include "network/SRestrictionAttributeList.h"
#include "platform/com/AutomationOwners.h"
#include "platform/win/Crt.h"
#include "route/CRouteIm.h"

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

constexpr int kLargestItemCount = 100;

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// The staircase route, solved once: one block east and one block north from stop to stop, so
// that every leg turns twice; enough elements for two per item of the largest result tree.
struct StaircaseRoute
{
    std::string error;
    ComPtr<host::ISolverContext> context;
    SRouteInput input;
    ComPtr<host::ISpatialReference> reference;
};

const StaircaseRoute& Staircase()
{
    static const StaircaseRoute route = []
    {
        StaircaseRoute r;
        host::INetworkDataset* grid = SharedGrid(&r.error);
        if (grid == nullptr)
            return r;
        if (FAILED(host::CreateRouteSolverContext(grid, r.context.Put())))
        {
            r.error = "cannot create a route context";
            return r;
        }
        std::vector<std::pair<double, double>> stops;
        for (int k = 0; k <= 2 * kLargestItemCount / 3 + 2; ++k)
            stops.push_back(MidBlock(10 + k, 10 + k));
        std::vector<std::int32_t> oids;
        ComPtr<IUnknown> solver;
        r.context->get_Solver(solver.Put());
        if (!AddStops(r.context.Get(), stops, &oids, &r.error))
            return r;
        if (!solver || solver.As<host::ISolver>()->Solve(nullptr) != S_OK)
        {
            r.error = "the staircase route cannot be solved: " + LastErrorText();
            return r;
        }
        SAgentCoreValues core;
        core.TimeAttributeName = u"Minutes";
        core.LengthAttributeName = u"Length";
        SRestrictionAttributeList restrictions;
        LoadRestrictionAttributeList(restrictions, r.context.Get());
        ComPtr<IUnknown> result;
        ComPtr<IUnknown> routes;
        r.context->get_Result(result.Put());
        r.context->get_ClassByName(rovadel::com::BstrOwner(u"Routes"), routes.Put());
        if (FAILED(BuildRouteInput(core, r.context.Get(), grid, result.Get(),
                                   routes.As<host::ITable>().Get(), restrictions, r.input)) ||
            !r.input.route || r.input.route->GetPathCount() != 1)
        {
            r.error = "the staircase route cannot be read";
            return r;
        }
        CMyUnkPtr<CPathI> path;
        r.input.route->GetPath(0, path);
        if (path->GetElementCount() < 2 * kLargestItemCount)
            r.error = "the staircase route is too short";
        host::CreateSpatialReferenceFromEpsg(3857, r.reference.Put());
        return r;
    }();
    return route;
}

CMyUnkPtr<CLngTextI> Texts(std::initializer_list<std::pair<std::uint32_t, std::u16string>> entries)
{
    CMyUnkPtr<CLngTextIm> texts = MakeMyUnk<CLngTextIm>();
    for (const auto& [tag, text] : entries)
        texts->Add(tag, MakeMyUnk<CLngStringIm>(text.c_str()));
    return texts;
}

// n items: item i over elements 2i (its maneuver segment) and 2i + 1 (its segment), timed, with
// an instruction and a street name; a departure first and an arrival last.
CMyUnkPtr<CDirectionsImpl> StaircaseDirections(int n)
{
    CMyUnkPtr<CDirectionsImpl> directions = MakeMyUnk<CDirectionsImpl>();
    for (int i = 0; i < n; ++i)
    {
        const auto e = static_cast<std::uint32_t>(2 * i);
        SDirItemValues values;
        values.kind = i == 0 ? kRouteItemDeparture : (i == n - 1 ? kRouteItemArrival : 0);
        values.times.startTime = CMyDateTime(45000.5 + i / 1440.0);
        values.times.startUTCOffset = CMyDateTime(-7.0 / 24.0);
        SDirManeuverValues maneuver;
        maneuver.maneuverType = i % 2 == 0 ? 6 : 7; // left, right
        maneuver.azimuth = i % 2 == 0 ? 0.0 : 90.0;
        const std::u16string street = u"Street " + rovadel::crt::Utf8ToUtf16(std::to_string(i));
        SDirNetworkValues place;
        place.fromElement = e;
        place.toElement = e + 1;
        place.toPercent = 100.0;
        place.middleElement = e + 1;
        place.segmentMeters = 50.0;
        place.maneuverSegmentMeters = 50.0;
        place.segmentMinutes = 0.06;
        place.maneuverSegmentMinutes = 0.06;
        directions->AddItem(MakeMyUnk<CDirItemImpl>(
            values,
            MakeMyUnk<CDirManeuverInfoImpl>(
                maneuver,
                Texts({{kStringTagGeneral,
                        (i % 2 == 0 ? u"Turn left onto " : u"Turn right onto ") + street},
                       {kStringTagStreetName, street}}),
                nullptr),
            nullptr, MakeMyUnk<CDirNetworkInfoImpl>(place)));
    }
    return directions;
}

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
