// Reading the record, a field value and the shape of every edge of a 500-edge route from the
// street source of the 100 x 100 junction city grid: through the ring table (batches of 100 ids),
// through the random-access table (one fetch of all ids) and, as the floor to beat, through the
// plain feature table with one host request per edge. The route runs in stretches of five edges
// along each of 100 streets, as routes follow a street for a few blocks.

#include "../host/GridNetwork.h"
#include "core/CMyUnkWrap.h"
#include "host/geodatabase/Tables.h"
#include "host/geodatabase/Workspace.h"
#include "network/CRVDirTableI.h"
#include "network/FeatureTables.h"
#include "platform/com/AutomationOwners.h"
#include "route/CPathElementIm.h"
#include "route/CPathIm.h"
#include "route/CRouteIm.h"

#include <benchmark/benchmark.h>
#include <cstdint>
#include <string>
#include <vector>

namespace rovadel::bench
{
namespace
{
using namespace rovadel::host;

constexpr std::uint32_t kStreetSource = 1;
constexpr std::uint32_t kEdges = 500;
constexpr std::uint32_t kStretch = 5;

// The street feature of each edge of the route.
std::vector<std::uint32_t> RouteFeatures()
{
    std::vector<std::uint32_t> oids;
    for (std::uint32_t e = 0; e < kEdges; ++e)
        oids.push_back(1 + 2 * (e / kStretch));
    return oids;
}

CMyUnkPtr<CRouteI> RouteOver(const std::vector<std::uint32_t>& oids)
{
    CMyUnkPtr<CPathIm> path = MakeMyUnk<CPathIm>();
    for (std::size_t i = 0; i < oids.size(); ++i)
    {
        CMyUnkPtr<CPathElementIm> edge = MakeMyUnk<CPathElementIm>();
        edge->SetElementType(kElementKindEdge);
        edge->SetElementID(static_cast<std::uint32_t>(i + 1));
        edge->SetSourceID(kStreetSource);
        edge->SetSourceOID(oids[i]);
        path->AddElement(edge);
    }
    CMyUnkPtr<CRouteIm> route = MakeMyUnk<CRouteIm>();
    route->AddPath(path);
    return route;
}

// The grid's street feature class, or null and a skip message.
ComPtr<IFeatureClass> Streets(benchmark::State& state)
{
    std::string error;
    INetworkDataset* grid = SharedGrid(&error);
    ComPtr<IFeatureClassContainer> classes;
    ComPtr<IFeatureClass> streets;
    if (grid == nullptr ||
        FAILED(grid->QueryInterface(IidOf<IFeatureClassContainer>(), classes.PutVoid())) ||
        FAILED(classes->get_ClassByName(com::BstrOwner(u"Streets"), streets.Put())) || !streets)
        state.SkipWithError(error.empty() ? "the grid has no \"Streets\"" : error.c_str());
    return streets;
}

// Reads every edge's record, its first field and its shape; false at the first failure.
bool ReadRoute(CTableI& table, const std::vector<std::uint32_t>& oids)
{
    CMyUnkPtr<CRecordI> record;
    CMyUnkPtr<CRDataType> value;
    CMyUnkPtr<CDirShapeI> shape;
    for (const std::uint32_t oid : oids)
    {
        if (!table.GetRecord(oid, record) || !record->GetValue(0, value) ||
            !record->GetShape(shape))
            return false;
        benchmark::DoNotOptimize(shape.Get());
    }
    return true;
}

enum class ETable
{
    Ring,
    RandomAccess,
    OneRequestPerEdge
};

void BM_ReadRouteEdges(benchmark::State& state, ETable kind)
{
    ComPtr<IFeatureClass> streets = Streets(state);
    if (!streets)
        return;
    const std::vector<std::uint32_t> oids = RouteFeatures();
    const CMyUnkPtr<CRouteI> route = RouteOver(oids);
    CMyUnkPtr<CTableI> plain;
    CMyUnkPtr<CRVDirTableI> source;
    if (kind == ETable::OneRequestPerEdge)
        plain = CreateFeatureTable(streets.As<ITable>().Get(), kStreetSource);
    else
        source = kind == ETable::Ring
                     ? CreateDirTable(streets.Get(), kStreetSource, kStreetSource)
                     : CreateRandomAccessDirTable(streets.Get(), kStreetSource, kStreetSource);
    for (auto _ : state)
    {
        // A new route as the adapter binds it each solve: everything is fetched again.
        if (source)
        {
            source->Reset();
            source->SetRoute(route);
        }
        else
            plain->Reset();
        if (!ReadRoute(source ? *source : *plain, oids))
        {
            state.SkipWithError("an edge's record could not be read");
            return;
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(kEdges));
}

BENCHMARK_CAPTURE(BM_ReadRouteEdges, RingTable, ETable::Ring)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ReadRouteEdges, RandomAccessTable, ETable::RandomAccess)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ReadRouteEdges, OneHostRequestPerEdge, ETable::OneRequestPerEdge)
    ->Unit(benchmark::kMillisecond);
} // namespace
} // namespace rovadel::bench
