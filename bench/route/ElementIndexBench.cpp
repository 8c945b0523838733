// The element index of the directions network: SetRoute on a 2,000-element path, then 3n
// FindOrAdd of records appended behind the route (junctions, adjacent edges and turns met by the
// topology queries), and the same records found again. A plain copy of the path's records into
// a vector is the floor the figures compare against.

#include "core/CMyUnkWrap.h"
#include "network/CNetworkIDConvertor.h"
#include "route/CPathElementIm.h"
#include "route/CPathIm.h"

#include <benchmark/benchmark.h>
#include <cstdint>
#include <vector>

namespace rovadel::bench
{
namespace
{

constexpr std::uint32_t kElements = 2000;

// Builds edges with ids 1 to 2000, each used once, with the direction alternating between 0 and 1.
CMyUnkPtr<CPathI> MakePath()
{
    CMyUnkPtr<CPathIm> path = MakeMyUnk<CPathIm>();
    for (std::uint32_t i = 0; i < kElements; ++i)
    {
        CMyUnkPtr<CPathElementIm> element = MakeMyUnk<CPathElementIm>();
        element->SetElementType(kElementKindEdge);
        element->SetElementID(1 + i);
        element->SetDirection(i % 2);
        path->AddElement(element);
    }
    return path;
}

// 3n records met later: the two junctions of each element and one adjacent edge.
std::vector<SNetworkElement> AppendedRecords()
{
    std::vector<SNetworkElement> records;
    records.reserve(3 * kElements);
    for (std::uint32_t i = 0; i < kElements; ++i)
    {
        SNetworkElement junction;
        junction.kind = kElementKindJunction;
        // Element 0 gets junctions 1 and 2, element 1 gets 3 and 4, and so on up to 4000, so no
        // junction is repeated. The ids overlap those of the route's edges, but the kind differs.
        junction.elementId = 1 + 2 * i;
        records.push_back(junction);
        junction.elementId = 2 + 2 * i;
        records.push_back(junction);
        SNetworkElement adjacent;
        adjacent.kind = kElementKindEdge;
        // Starting at 100000 keeps these ids clear of the route's edges, 1 to 2000, so they cannot
        // match a record that SetRoute put there.
        adjacent.elementId = 100000 + i;
        adjacent.along = 1;
        records.push_back(adjacent);
    }
    return records;
}

void BM_CopyRecordsFloor(benchmark::State& state)
{
    const CMyUnkPtr<CPathI> path = MakePath();
    std::vector<SNetworkElement> copy;
    for (auto _ : state)
    {
        // Clearing a vector keeps its capacity, so passes after the first measure the element
        // access and the copying without allocations.
        copy.clear();
        for (std::uint32_t i = 0; i < kElements; ++i)
        {
            CMyUnkPtr<CPathElementI> element;
            path->GetElement(i, element);
            copy.push_back(*element->GetElementRecord());
        }
        benchmark::DoNotOptimize(copy.data());
    }
    state.SetItemsProcessed(state.iterations() * kElements);
}
BENCHMARK(BM_CopyRecordsFloor);

void BM_ElementIndexSetRoute(benchmark::State& state)
{
    const CMyUnkPtr<CPathI> path = MakePath();
    // One index serves all passes, so SetRoute is measured mostly on an index that already holds
    // the previous route.
    CMyUnkPtr<CNetworkIDConvertor> index = MakeMyUnk<CNetworkIDConvertor>();
    for (auto _ : state)
    {
        index->SetRoute(path);
        benchmark::DoNotOptimize(index->GetRecordCount());
    }
    state.SetItemsProcessed(state.iterations() * kElements);
}
BENCHMARK(BM_ElementIndexSetRoute);

void BM_ElementIndexSetRouteAndAppend(benchmark::State& state)
{
    const CMyUnkPtr<CPathI> path = MakePath();
    const std::vector<SNetworkElement> records = AppendedRecords();
    CMyUnkPtr<CNetworkIDConvertor> index = MakeMyUnk<CNetworkIDConvertor>();
    for (auto _ : state)
    {
        // Binding the route again starts each pass; the loop below measures additions only as long
        // as SetRoute drops the records appended by the pass before.
        index->SetRoute(path);
        for (const SNetworkElement& record : records)
            benchmark::DoNotOptimize(index->FindOrAdd(record));
    }
    // Items are the 6,000 appended records. The time of SetRoute is included, although its 2,000
    // elements are not counted.
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(records.size()));
    state.counters["records"] = static_cast<double>(index->GetRecordCount());
}
BENCHMARK(BM_ElementIndexSetRouteAndAppend);

void BM_ElementIndexFindAppended(benchmark::State& state)
{
    const CMyUnkPtr<CPathI> path = MakePath();
    const std::vector<SNetworkElement> records = AppendedRecords();
    CMyUnkPtr<CNetworkIDConvertor> index = MakeMyUnk<CNetworkIDConvertor>();
    // The route and all records go in before the timing starts, so each timed FindOrAdd meets a
    // record that is already present. SetRoute must not move into the loop, or the calls would no
    // longer be plain finds.
    index->SetRoute(path);
    for (const SNetworkElement& record : records)
        index->FindOrAdd(record);
    for (auto _ : state)
        for (const SNetworkElement& record : records)
            benchmark::DoNotOptimize(index->FindOrAdd(record));
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(records.size()));
}
BENCHMARK(BM_ElementIndexFindAppended);

} // namespace
} // namespace rovadel::bench
