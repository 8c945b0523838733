// The directions document of a street-directions container of 20 routes of 200 direction items
// (four texts, an envelope, a maneuver point and two events each, arrival times with offsets):
// get_XML, which builds the document and takes its text, beside the DOM's own text output of an
// already built document of the same routes, the peer it is measured against (target: within 4x
// of it, and under 100 ms).

#include "DirectionsDocument.h"
#include "StreetDirectionsRoute.h"
#include "com/IRVStreetDirectionsContainer.h"
#include "host/ObjectArray.h"
#include "platform/com/AutomationOwners.h"

#include <benchmark/benchmark.h>
#include <cstdint>

namespace
{
using benchcom::Create;

// routes routes of directions items, each with a summary whose arrival makes every arrival
// written.
ComPtr<IRVStreetDirectionsContainerImpl> Container(std::int64_t routes, std::int64_t directions)
{
    auto container =
        Create<IRVStreetDirectionsContainerImpl>(rovadel::com::CLSID_RVStreetDirectionsContainer);
    for (std::int64_t r = 0; r < routes; ++r)
    {
        auto route = benchcom::Route(directions, false).As<IRVStreetDirectionsImpl>();
        route->put_RouteID(static_cast<std::int32_t>(r + 1));
        auto summary = Create<IRVStreetDirectionImpl3>(rovadel::com::CLSID_RVStreetDirection);
        summary->put_Length(0.05 * static_cast<double>(directions));
        summary->put_EstimatedArrivalTime(45366.375 + static_cast<double>(directions) / 5760);
        summary->AddString(rovadel::com::BstrOwner(u"Total: 10 mi, 50 min"), tovuDSTSummary);
        route->putref_Summary(summary.Get());
        container->Add(route.Get());
    }
    return container;
}

void Counters(benchmark::State& state, std::size_t characters)
{
    state.SetItemsProcessed(state.iterations() * state.range(0) * state.range(1));
    state.counters["bytes"] = static_cast<double>(characters * 2);
}

void BM_DirectionsDocumentXml(benchmark::State& state)
{
    const auto container = Container(state.range(0), state.range(1));
    std::size_t characters = 0;
    for (auto _ : state)
    {
        rovadel::com::BstrOwner xml;
        if (FAILED(container->get_XML(xml.Put())))
            state.SkipWithError("get_XML failed");
        characters = xml.View().size();
        benchmark::DoNotOptimize(xml.Get());
    }
    Counters(state, characters);
}

// The peer: the text of a document built once, as the DOM writes it.
void BM_DirectionsDocumentTextOfBuiltDocument(benchmark::State& state)
{
    const auto container = Container(state.range(0), state.range(1));
    ComPtr<rovadel::host::IObjectArray> routes;
    rovadel::host::CreatePlatformArray(routes);
    auto read = container.As<IRVStreetDirectionsContainer>();
    std::int32_t count = 0;
    read->get_Count(&count);
    for (std::int32_t i = 0; i < count; ++i)
    {
        ComPtr<IRVStreetDirections> route;
        read->get_Item(i, route.Put());
        routes->Add(route.Get());
    }
    rovadel::com::DirectionsTimeState time;
    ComPtr<IXMLDOMDocument> document;
    if (FAILED(rovadel::com::BuildDirectionsDocument(routes.Get(), time, document.Put())))
        state.SkipWithError("the document could not be built");
    std::size_t characters = 0;
    for (auto _ : state)
    {
        rovadel::com::BstrOwner xml;
        document->get_xml(xml.Put());
        characters = xml.View().size();
        benchmark::DoNotOptimize(xml.Get());
    }
    Counters(state, characters);
}

void DocumentArgs(benchmark::internal::Benchmark* benchmark)
{
    benchmark->Args({20, 200})->Unit(benchmark::kMillisecond);
}
BENCHMARK(BM_DirectionsDocumentTextOfBuiltDocument)->Apply(DocumentArgs);
BENCHMARK(BM_DirectionsDocumentXml)->Apply(DocumentArgs);
} // namespace
