// The wrapped traversal result of a 20-route solve on the 100 x 100 junction city grid: reading
// the three element tables (Init), and then every lookup the solve-result reader makes to walk
// the routes (each route's first stop, the edges leaving each junction, the edge and junction
// records by id).

#include "../host/GridNetwork.h"
#include "core/CMyUnkWrap.h"
#include "host/geodatabase/Tables.h"
#include "host/geometry/GeometryFactory.h"
#include "host/geometry/Point.h"
#include "host/solver/RouteSolver.h"
#include "host/solver/SolverContext.h"
#include "host/solver/SolverFactory.h"
#include "network/CRVResultWrap.h"
#include "network/SRestrictionAttributeList.h"
#include "platform/com/AutomationOwners.h"
#include "platform/com/ComPtr.h"

#include <benchmark/benchmark.h>
#include <cstdint>
#include <string>

namespace rovadel::bench
{
namespace
{
using namespace rovadel::host;

// Both numbers bound the stop layout in SolvedResult: a start column is 1 + 4 * r, so 20 routes
// end at column 77, while r = 25 would give 101, beyond the grid.
constexpr int kGridSize = 100;
constexpr int kRoutes = 20;

// A route context over the grid, solved with 20 two-stop routes across it; its result object, or
// null and a message.
ComPtr<IUnknown> SolvedResult(std::string* error)
{
    // These statics make the build and the solve a one-time cost shared by both benchmarks. The
    // lambda runs on the first call only; a failed attempt is kept too, so later calls return the
    // same null and message without trying again. The context stays alive with its result, and
    // being declared before it, is destroyed after it.
    static std::string failure;
    static ComPtr<ISolverContext> context;
    static ComPtr<IUnknown> result = [&]() -> ComPtr<IUnknown>
    {
        ComPtr<INetworkDataset> grid =
            BuildGridNetwork(kGridSize, "/vsimem/rovadel-bench/wrap-grid.gpkg", &failure);
        if (!grid)
            return {};
        if (FAILED(CreateRouteSolverContext(grid.Get(), context.Put())))
        {
            failure = "cannot create a route context";
            return {};
        }
        ComPtr<IUnknown> cls;
        context->get_ClassByName(com::BstrOwner(u"Stops"), cls.Put());
        auto stops = cls.As<IFeatureClass>();
        // Starting at -1 lets the test for a negative index also catch a FindField that succeeds
        // without finding the field.
        std::int32_t routeName = -1;
        if (!stops || FAILED(stops->FindField(com::BstrOwner(u"RouteName"), &routeName)) ||
            routeName < 0)
        {
            failure = "the context has no \"Stops\" with \"RouteName\"";
            return {};
        }
        for (int r = 0; r < kRoutes; ++r)
        {
            // The names run from "RA" for r = 0 to "RT" for r = 19. Both stops of a pair carry the
            // same name, which is what joins them into one route.
            const std::u16string name = u"R" + std::u16string(1, static_cast<char16_t>(u'A' + r));
            // Route 0 goes from (1, 1) to (97, 98) and route 19 from (77, 20) to (40, 60), so the
            // routes differ in length, and from r = 14 on the end column lies left of the start
            // column.
            const std::pair<int, int> ends[] = {{1 + 4 * r, 1 + r},
                                                {kGridSize - 3 - 3 * r, kGridSize - 2 - 2 * r}};
            for (const auto& [column, row] : ends)
            {
                const auto [x, y] = GridPoint(column, row);
                ComPtr<IFeature> feature;
                com::VariantOwner value;
                value.Get()->vt = VT_BSTR;
                value.Get()->bstrVal = SysAllocString(name.c_str());
                // The stop is moved half a spacing in x and 2.0 in y, so it does not coincide with
                // a junction. Store comes last because it saves the shape and route name set
                // before it.
                if (FAILED(stops->CreateFeature(feature.Put())) ||
                    FAILED(
                        feature->putref_Shape(NewPoint(x + kGridSpacing / 2.0, y + 2.0).Get())) ||
                    FAILED(feature->put_Value(routeName, *value)) || FAILED(feature->Store()))
                {
                    failure = "cannot add a stop";
                    return {};
                }
            }
        }
        ComPtr<IUnknown> solver;
        context->get_Solver(solver.Put());
        // Comparing with S_OK rather than using FAILED also rejects a solve that returns another
        // success code.
        if (!solver || solver.As<ISolver>()->Solve(nullptr) != S_OK)
        {
            failure = "the solve failed";
            return {};
        }
        ComPtr<IUnknown> solved;
        context->get_Result(solved.Put());
        return solved;
    }();
    *error = failure;
    return result;
}

void BM_ResultWrapInit(benchmark::State& state)
{
    std::string error;
    ComPtr<IUnknown> result = SolvedResult(&error);
    if (!result)
    {
        state.SkipWithError(error.c_str());
        return;
    }
    const SRestrictionAttributeList restrictions;
    std::int64_t records = 0;
    for (auto _ : state)
    {
        // A new wrapper in each pass makes Init read the tables from the start; creating and
        // releasing the wrapper is part of the measured time.
        CMyUnkPtr<CRVResultWrap> wrap = MakeMyUnk<CRVResultWrap>();
        if (wrap->Init(result.Get(), restrictions) != S_OK)
        {
            state.SkipWithError("Init failed");
            // SkipWithError does not leave the loop by itself, so the break is needed.
            break;
        }
        records = wrap->GetJunctions().GetSize() + wrap->GetEdges().GetSize() +
                  wrap->GetTurns().GetSize();
        benchmark::DoNotOptimize(wrap.Get());
    }
    state.counters["records"] = static_cast<double>(records);
    // The count comes from the last pass and stands for each of them, as all passes read the same
    // result.
    state.SetItemsProcessed(state.iterations() * records);
}
BENCHMARK(BM_ResultWrapInit)->Unit(benchmark::kMillisecond);

// Walks every route from its first stop: the edges leaving each junction (map A), the next
// junction by id, and the edge record by id.
void BM_ResultWrapRouteLookups(benchmark::State& state)
{
    std::string error;
    ComPtr<IUnknown> result = SolvedResult(&error);
    CMyUnkPtr<CRVResultWrap> wrap = MakeMyUnk<CRVResultWrap>();
    // Init runs only when there is a result, and the message below is chosen by the same test.
    if (!result || wrap->Init(result.Get(), SRestrictionAttributeList()) != S_OK)
    {
        state.SkipWithError(result ? "Init failed" : error.c_str());
        return;
    }
    std::int64_t lookups = 0;
    CRVEdgeList edges;
    for (auto _ : state)
    {
        // Resetting here leaves the count of a single pass after the loop, which is then
        // multiplied by the iterations.
        lookups = 0;
        for (std::uint32_t route = 1; route <= kRoutes; ++route)
        {
            SRVJunctionRecord junction;
            if (!wrap->FindJunctionByKey(route, 1, 1, &junction))
            {
                state.SkipWithError("a route has no first stop");
                return;
            }
            ++lookups;
            SRVElementKey at = junction.key;
            // The walk ends when no edge leaves the junction or an id is not found. Only edge 0 of
            // the list is followed.
            while (wrap->CollectEdges(at, wrap->GetFromJunctionMap(), &edges))
            {
                std::uint32_t edge = 0;
                std::uint32_t next = 0;
                if (!wrap->FindEdge(edges.GetEdge(0).key.traversalId, &edge) ||
                    !wrap->FindJunction(edges.GetEdge(0).toJunctionId, &next))
                    break;
                // Counts CollectEdges, FindEdge and FindJunction. The final CollectEdges that
                // returns false is not counted, so a route of 4 edges gives 1 + 3 * 4 = 13.
                lookups += 3;
                // FindJunction yields an index into the junction list, not an id, so the key for
                // the next step is read from there.
                at = wrap->GetJunctions()[static_cast<std::int32_t>(next)].key;
            }
        }
        benchmark::DoNotOptimize(lookups);
    }
    state.counters["lookups"] = static_cast<double>(lookups);
    state.SetItemsProcessed(state.iterations() * lookups);
}
BENCHMARK(BM_ResultWrapRouteLookups)->Unit(benchmark::kMicrosecond);
} // namespace
} // namespace rovadel::bench
