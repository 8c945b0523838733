// The route solver on a 100 x 100 junction city grid: two- and three-stop routes corner to
// corner. A first solve builds the solver's graph of the network; repeated solves on the same
// context reuse it, so the two figures separate graph building from the search and the writing of
// the results.

#include "GridNetwork.h"
#include "SolverBenchSupport.h"
#include "host/solver/RouteSolver.h"
#include "host/solver/SolverContext.h"
#include "host/solver/SolverFactory.h"
#include "platform/com/Automation.h"
#include "platform/com/ComPtr.h"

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

// A route context over the grid with the stops in place (their object ids into *oids when
// given); null and a message on failure.
ComPtr<ISolver> NewContext(int stops,
                           ComPtr<ISolverContext>* context,
                           std::string* error,
                           std::vector<std::int32_t>* stopOids = nullptr)
{
    INetworkDataset* grid = SharedGrid(error);
    if (grid == nullptr)
        return {};
    if (FAILED(CreateRouteSolverContext(grid, context->Put())))
    {
        *error = "cannot create a route context";
        return {};
    }
    std::vector<std::int32_t> oids;
    if (!AddStops(context->Get(), GridStopPoints(stops), &oids, error))
        return {};
    if (stopOids != nullptr)
        *stopOids = oids;
    ComPtr<IUnknown> solver;
    (*context)->get_Solver(solver.Put());
    return solver ? solver.As<ISolver>() : ComPtr<ISolver>();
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
