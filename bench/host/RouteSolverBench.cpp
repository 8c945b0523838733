// The route solver on a 100 x 100 junction city grid: two- and three-stop routes corner to
// corner. A first solve builds the solver's graph of the network; repeated solves on the same
// context reuse it, so the two figures separate graph building from the search and the writing of
// the results.

#include "GridNetwork.h"
#include "host/geodatabase/Tables.h"
#include "host/geometry/GeometryFactory.h"
#include "host/geometry/Point.h"
#include "host/solver/RouteSolver.h"
#include "host/solver/SolverContext.h"
#include "host/solver/SolverFactory.h"
#include "platform/com/Automation.h"
#include "platform/com/ComPtr.h"
#include "platform/com/ErrorInfo.h"

#include <atomic>
#include <benchmark/benchmark.h>
#include <cpl_vsi.h>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace rovadel::bench
{
namespace
{
using namespace rovadel::host;

constexpr int kGridSize = 100;

// An owned BSTR.
class Text
{
  public:
    explicit Text(const char16_t* s) : m_b(SysAllocString(s)) {}
    ~Text() { SysFreeString(m_b); }
    Text(const Text&) = delete;
    Text& operator=(const Text&) = delete;
    operator BSTR() const { return m_b; }

  private:
    BSTR m_b;
};

std::string LastErrorText()
{
    ComPtr<IErrorInfo> info;
    if (GetErrorInfo(0, info.Put()) != S_OK || !info)
        return "no error description";
    BSTR text = nullptr;
    info->GetDescription(&text);
    std::string narrow;
    for (std::uint32_t i = 0; text != nullptr && i < SysStringLen(text); ++i)
        narrow += text[i] < 0x80 ? static_cast<char>(text[i]) : '?';
    SysFreeString(text);
    return narrow;
}

// The grid, written and opened once for all the solver benchmarks.
INetworkDataset* Grid(std::string* error)
{
    static std::string buildError;
    static ComPtr<INetworkDataset> grid =
        BuildGridNetwork(kGridSize, "/vsimem/rovadel-bench/grid.gpkg", &buildError);
    *error = buildError;
    return grid.Get();
}

// The stop at mid-block east of junction (column, row), 2 m off the street.
std::pair<double, double> MidBlock(int column, int row)
{
    const auto [x, y] = GridPoint(column, row);
    return {x + kGridSpacing / 2.0, y + 2.0};
}

// Stops near the south-west corner, near the south-east corner (three stops only) and near the
// north-east corner.
std::vector<std::pair<double, double>> StopPoints(int stops)
{
    std::vector<std::pair<double, double>> points{MidBlock(1, 1)};
    if (stops == 3)
        points.push_back(MidBlock(kGridSize - 3, 2));
    points.push_back(MidBlock(kGridSize - 3, kGridSize - 2));
    return points;
}

ComPtr<IFeatureClass> ClassOf(ISolverContext* context, const char16_t* name)
{
    ComPtr<IUnknown> cls;
    context->get_ClassByName(Text(name), cls.Put());
    return cls ? cls.As<IFeatureClass>() : ComPtr<IFeatureClass>();
}

// Adds stops at the points; their object ids go into *oids. False and a message on failure.
bool AddStops(ISolverContext* context,
              const std::vector<std::pair<double, double>>& points,
              std::vector<std::int32_t>* oids,
              std::string* error)
{
    ComPtr<IFeatureClass> stops = ClassOf(context, u"Stops");
    if (!stops)
    {
        *error = "the context has no \"Stops\"";
        return false;
    }
    for (const auto& [x, y] : points)
    {
        ComPtr<IFeature> feature;
        std::int32_t oid = 0;
        if (FAILED(stops->CreateFeature(feature.Put())) ||
            FAILED(feature->putref_Shape(NewPoint(x, y).Get())) || FAILED(feature->Store()) ||
            FAILED(feature->get_OID(&oid)))
        {
            *error = "cannot add a stop";
            return false;
        }
        oids->push_back(oid);
    }
    return true;
}

// Deletes the stops of those object ids.
bool DeleteStops(ISolverContext* context, std::vector<std::int32_t>* oids, std::string* error)
{
    ComPtr<IFeatureClass> stops = ClassOf(context, u"Stops");
    for (std::int32_t oid : *oids)
    {
        ComPtr<IFeature> feature;
        if (!stops || stops->GetFeature(oid, feature.Put()) != S_OK || !feature ||
            FAILED(feature->Delete()))
        {
            *error = "cannot delete a stop";
            return false;
        }
    }
    oids->clear();
    return true;
}

// A route context over the grid with the stops in place (their object ids into *oids when
// given); null and a message on failure.
ComPtr<ISolver> NewContext(int stops,
                           ComPtr<ISolverContext>* context,
                           std::string* error,
                           std::vector<std::int32_t>* stopOids = nullptr)
{
    INetworkDataset* grid = Grid(error);
    if (grid == nullptr)
        return {};
    if (FAILED(CreateRouteSolverContext(grid, context->Put())))
    {
        *error = "cannot create a route context";
        return {};
    }
    std::vector<std::int32_t> oids;
    if (!AddStops(context->Get(), StopPoints(stops), &oids, error))
        return {};
    if (stopOids != nullptr)
        *stopOids = oids;
    ComPtr<IUnknown> solver;
    (*context)->get_Solver(solver.Put());
    return solver ? solver.As<ISolver>() : ComPtr<ISolver>();
}

// The route's "Total_Length" in metres (0 when it cannot be read), to show that the solve did
// cross the grid.
double RouteLength(ISolverContext* context)
{
    ComPtr<IFeatureClass> routes = ClassOf(context, u"Routes");
    std::int32_t index = -1;
    ComPtr<IFeature> route;
    if (!routes || routes->FindField(Text(u"Total_Length"), &index) != S_OK || index < 0 ||
        routes->GetFeature(1, route.Put()) != S_OK || !route)
        return 0.0;
    VARIANT value;
    VariantInit(&value);
    route->get_Value(index, &value);
    const double length = value.vt == VT_R8 ? value.dblVal : 0.0;
    VariantClear(&value);
    return length;
}

// Each iteration solves a new context: the graph is built, then searched.
void BM_RouteSolveFirst(benchmark::State& state)
{
    const int stops = static_cast<int>(state.range(0));
    for (auto _ : state)
    {
        state.PauseTiming();
        ComPtr<ISolverContext> context;
        std::string error;
        ComPtr<ISolver> solver = NewContext(stops, &context, &error);
        state.ResumeTiming();
        if (!solver)
        {
            state.SkipWithError(error.c_str());
            break;
        }
        if (solver->Solve(nullptr) != S_OK)
        {
            state.SkipWithError(LastErrorText().c_str());
            break;
        }
        state.PauseTiming();
        state.counters["route_m"] = RouteLength(context.Get());
        solver.Reset();
        context.Reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_RouteSolveFirst)->ArgName("stops")->Arg(2)->Arg(3)->Unit(benchmark::kMillisecond);

// One context solved again and again: the graph is kept, only the search and the outputs remain.
void BM_RouteSolveRepeated(benchmark::State& state)
{
    ComPtr<ISolverContext> context;
    std::string error;
    ComPtr<ISolver> solver = NewContext(static_cast<int>(state.range(0)), &context, &error);
    if (!solver)
    {
        state.SkipWithError(error.c_str());
        return;
    }
    if (solver->Solve(nullptr) != S_OK)
    {
        state.SkipWithError(LastErrorText().c_str());
        return;
    }
    for (auto _ : state)
    {
        if (solver->Solve(nullptr) != S_OK)
        {
            state.SkipWithError(LastErrorText().c_str());
            break;
        }
    }
    state.counters["route_m"] = RouteLength(context.Get());
}
BENCHMARK(BM_RouteSolveRepeated)->ArgName("stops")->Arg(2)->Arg(3)->Unit(benchmark::kMillisecond);

// One context, kept graph, but new stops before every solve (as a user moving them does): the
// stops are located on the network again each time.
void BM_RouteSolveMovedStops(benchmark::State& state)
{
    ComPtr<ISolverContext> context;
    std::string error;
    std::vector<std::int32_t> oids;
    ComPtr<ISolver> solver = NewContext(2, &context, &error, &oids);
    if (!solver || solver->Solve(nullptr) != S_OK)
    {
        state.SkipWithError(solver ? LastErrorText().c_str() : error.c_str());
        return;
    }
    int move = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        ++move;
        const std::vector<std::pair<double, double>> points{
            MidBlock(1 + move % 7, 1 + move % 5),
            MidBlock(kGridSize - 3 - move % 5, kGridSize - 2 - move % 7)};
        const bool moved = DeleteStops(context.Get(), &oids, &error) &&
                           AddStops(context.Get(), points, &oids, &error);
        state.ResumeTiming();
        if (!moved)
        {
            state.SkipWithError(error.c_str());
            break;
        }
        if (solver->Solve(nullptr) != S_OK)
        {
            state.SkipWithError(LastErrorText().c_str());
            break;
        }
    }
    state.counters["route_m"] = RouteLength(context.Get());
}
BENCHMARK(BM_RouteSolveMovedStops)->Unit(benchmark::kMillisecond);

// Writing the grid into a GeoPackage and opening it as a network (topology included): what a
// solve waits for before its first graph.
void BM_GridNetworkWriteAndOpen(benchmark::State& state)
{
    static std::atomic<int> counter{0};
    for (auto _ : state)
    {
        const std::string path =
            "/vsimem/rovadel-bench/grid-open-" + std::to_string(++counter) + ".gpkg";
        std::string error;
        ComPtr<INetworkDataset> dataset = BuildGridNetwork(kGridSize, path, &error);
        if (!dataset)
        {
            state.SkipWithError(error.c_str());
            break;
        }
        state.PauseTiming();
        dataset.Reset();
        VSIUnlink(path.c_str());
        state.ResumeTiming();
    }
}
BENCHMARK(BM_GridNetworkWriteAndOpen)->Unit(benchmark::kMillisecond);
} // namespace
} // namespace rovadel::bench
