// The valencies at both ends and the network's azimuths of every element of a 500-edge route over
// the 100 x 100 junction city grid (bench/host/GridNetwork.h): the route runs along the grid's
// first streets, 99 edges each. Each iteration binds the route and asks every value once, the
// valencies in the generator's order (to end of one element, from end of the next), which the
// calculator's memo answers with one adjacency search per junction.

#include "../host/GridNetwork.h"
#include "core/CMyUnkWrap.h"
#include "network/CNetworkIDConvertor.h"
#include "network/CRVValencyAttrEvaluator.h"
#include "network/NetworkEvaluators.h"
#include "route/CConcreetValencyAttrEvaluator.h"
#include "route/CPathElementIm.h"
#include "route/CPathIm.h"

#include <benchmark/benchmark.h>
#include <cstdint>
#include <string>
#include <vector>

namespace rovadel::bench
{
namespace
{
using namespace rovadel::host;

constexpr std::uint32_t kEdges = 500;

struct SNetworkAttributesFixture
{
    ComPtr<INetworkQuery> query;
    CMyUnkPtr<CNetworkIDConvertor> index = MakeMyUnk<CNetworkIDConvertor>();
    CMyUnkPtr<CNetworkElementsStorage> storage = MakeMyUnk<CNetworkElementsStorage>();
    CMyUnkPtr<CValencyState> valencies;
    CMyUnkPtr<CAttributeEvalI> fromValency;
    CMyUnkPtr<CAttributeEvalI> toValency;
    CMyUnkPtr<CAttributeEvalI> fromAzimuth;
    CMyUnkPtr<CAttributeEvalI> toAzimuth;
    CMyUnkPtr<CPathI> path;
    std::string error;

    bool Init()
    {
        INetworkDataset* grid = SharedGrid(&error);
        if (grid == nullptr || FAILED(grid->QueryInterface(IidOf<INetworkQuery>(), query.PutVoid())) ||
            !storage->Init(query.Get(), index))
            return false;
        // The evaluators that the network provides for FROMVALENCY, TOVALENCY, FROMAZIMUTH and
        // TOAZIMUTH (the grid has no directions settings, so not through the whole collection).
        valencies = MakeMyUnk<CValencyState>(MakeMyUnk<CRVValencyAttrEvaluator>(storage));
        fromValency = MakeMyUnk<CConcreetValencyAttrEvaluator>(valencies, 1);
        toValency = MakeMyUnk<CConcreetValencyAttrEvaluator>(valencies, 0);
        fromAzimuth = MakeMyUnk<CRVAzimuthEvaluator>(storage, 1);
        toAzimuth = MakeMyUnk<CRVAzimuthEvaluator>(storage, 0);
        // The edges of the first street features in their digitized order.
        CMyUnkPtr<CPathIm> built = MakeMyUnk<CPathIm>();
        for (std::int32_t oid = 1; built->GetElementCount() < kEdges && oid < 1000; ++oid)
        {
            ComPtr<IEnumNetworkElement> elements;
            if (FAILED(query->ElementsOfFeature(1, oid, elements.Put())) || !elements)
                return false;
            std::int32_t eid = 0;
            std::int32_t type = 0;
            while (built->GetElementCount() < kEdges && elements->Next(&eid, &type) == S_OK)
            {
                CMyUnkPtr<CPathElementIm> edge = MakeMyUnk<CPathElementIm>();
                edge->SetElementType(kElementKindEdge);
                edge->SetElementID(static_cast<std::uint32_t>(eid));
                edge->SetDirection(1);
                edge->SetFractions(0.0, 1.0);
                built->AddElement(edge);
            }
        }
        path = built;
        return built->GetElementCount() == kEdges;
    }
};

void BM_ValenciesAndAzimuthsOfARoute(benchmark::State& state)
{
    SNetworkAttributesFixture f;
    if (!f.Init())
    {
        state.SkipWithError(f.error.empty() ? "the grid route could not be built" : f.error.c_str());
        return;
    }
    CAttributeEvalI& fromValency = *f.fromValency;
    CAttributeEvalI& toValency = *f.toValency;
    CAttributeEvalI& fromAzimuth = *f.fromAzimuth;
    CAttributeEvalI& toAzimuth = *f.toAzimuth;
    std::int64_t sum = 0;
    for (auto _ : state)
    {
        f.index->SetRoute(f.path);
        fromValency.SetPath(f.path);
        toValency.SetPath(f.path);
        for (std::uint32_t i = 0; i < kEdges; ++i)
        {
            sum += toValency.GetInt(i) + fromValency.GetInt(i + 1 < kEdges ? i + 1 : i);
            sum += static_cast<std::int64_t>(fromAzimuth.GetDouble(i) + toAzimuth.GetDouble(i));
        }
        fromValency.Clear();
        toValency.Clear();
    }
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(state.iterations() * kEdges);
}
BENCHMARK(BM_ValenciesAndAzimuthsOfARoute)->Unit(benchmark::kMillisecond);
} // namespace
} // namespace rovadel::bench
