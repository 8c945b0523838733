// A route's street directions of 1,000 direction items (four texts, an envelope, a maneuver point
// and two events each): the stream form saved and loaded, and the XML form written and read by the
// host's writer and reader, beside a plain copy of the stream form's bytes into a new stream, the
// peer the stream round trip is measured against. The geometry carries no spatial reference (each
// one would be its WKT text, parsed again on every load); the second argument 1 gives every
// geometry the West Oakland network's EPSG:32610, to show what the references cost.

#include "StreetDirectionsRoute.h"
#include "com/IRVStreetDirections.h"
#include "host/XmlSerialization.h"
#include "platform/com/ComPtr.h"
#include "platform/com/Stream.h"
#include "platform/qm/Stream.h"
#include "platform/qm/XmlSerialize.h"

#include <benchmark/benchmark.h>
#include <cstdint>
#include <string>
#include <vector>

namespace
{
using benchcom::Create;
using benchcom::Route;

ComPtr<IStream> Saved(IUnknown* route)
{
    ComPtr<IStream> stream;
    QmCreateDocumentStream(tovuKovalaVersionCurrent, stream.Put());
    ComPtr<IPersistStream> persist;
    QueryInterfaceAs(route, persist.Put());
    persist->Save(stream.Get(), 0);
    return stream;
}

void Counters(benchmark::State& state, std::size_t bytes)
{
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.counters["bytes"] = static_cast<double>(bytes);
}

void BM_StreetDirectionsSave(benchmark::State& state)
{
    ComPtr<IRVStreetDirections> route = Route(state.range(0), state.range(1) != 0);
    for (auto _ : state)
    {
        ComPtr<IStream> stream = Saved(route.Get());
        benchmark::DoNotOptimize(stream.Get());
    }
    Counters(state, rovadel::com::StreamBytes(Saved(route.Get()).Get()).size());
}

void BM_StreetDirectionsLoad(benchmark::State& state)
{
    ComPtr<IStream> stream = Saved(Route(state.range(0), state.range(1) != 0).Get());
    auto target = Create<IPersistStream>(rovadel::com::CLSID_RVStreetDirections);
    for (auto _ : state)
    {
        stream->Seek(LARGE_INTEGER{0}, STREAM_SEEK_SET, nullptr);
        if (FAILED(target->Load(stream.Get())))
            state.SkipWithError("load failed");
    }
    Counters(state, rovadel::com::StreamBytes(stream.Get()).size());
}

// The peer: the stream form's bytes written into a new stream, as a plain copy would.
void BM_StreetDirectionsCopyBytes(benchmark::State& state)
{
    const std::vector<std::uint8_t> bytes =
        rovadel::com::StreamBytes(Saved(Route(state.range(0), state.range(1) != 0).Get()).Get());
    for (auto _ : state)
    {
        ComPtr<IStream> copy;
        QmCreateDocumentStream(tovuKovalaVersionCurrent, copy.Put());
        QmStreamWrite(copy.Get(), bytes.data(), static_cast<ULONG>(bytes.size()));
        benchmark::DoNotOptimize(copy.Get());
    }
    Counters(state, bytes.size());
}

void BM_StreetDirectionsWriteXml(benchmark::State& state)
{
    ComPtr<IRVStreetDirections> route = Route(state.range(0), state.range(1) != 0);
    std::u16string xml;
    for (auto _ : state)
    {
        xml.clear();
        if (FAILED(rovadel::host::WriteXmlDocument(route.Get(), u"Document", c_xml_ns_tovu, &xml)))
            state.SkipWithError("write failed");
        benchmark::DoNotOptimize(xml.data());
    }
    Counters(state, xml.size() * 2);
}

void BM_StreetDirectionsReadXml(benchmark::State& state)
{
    std::u16string xml;
    rovadel::host::WriteXmlDocument(Route(state.range(0), state.range(1) != 0).Get(), u"Document",
                                    c_xml_ns_tovu, &xml);
    for (auto _ : state)
    {
        ComPtr<IUnknown> route;
        if (FAILED(rovadel::host::ReadXmlDocument(xml, c_xml_ns_tovu, u"RVStreetDirections",
                                                  IidOf<IUnknown>(), route.PutVoid())))
            state.SkipWithError("read failed");
        benchmark::DoNotOptimize(route.Get());
    }
    Counters(state, xml.size() * 2);
}

// 1,000 directions without and with spatial references.
void RouteArgs(benchmark::internal::Benchmark* benchmark)
{
    benchmark->Args({1000, 0})->Args({1000, 1})->Unit(benchmark::kMillisecond);
}
BENCHMARK(BM_StreetDirectionsCopyBytes)->Apply(RouteArgs);
BENCHMARK(BM_StreetDirectionsSave)->Apply(RouteArgs);
BENCHMARK(BM_StreetDirectionsLoad)->Apply(RouteArgs);
BENCHMARK(BM_StreetDirectionsWriteXml)->Apply(RouteArgs);
BENCHMARK(BM_StreetDirectionsReadXml)->Apply(RouteArgs);
} // namespace
