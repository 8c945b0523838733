// A route's street directions of 1,000 direction items (four texts, an envelope, a maneuver point
// and two events each): the stream form saved and loaded, and the XML form written and read by the
// host's writer and reader, beside a plain copy of the stream form's bytes into a new stream, the
// peer the stream round trip is measured against. The geometry carries no spatial reference (each
// one would be its WKT text, parsed again on every load); the second argument 1 gives every
// geometry the West Oakland network's EPSG:32610, to show what the references cost.

#include "com/ClassIds.h"
#include "com/IRVStreetDirection.h"
#include "com/IRVStreetDirectionEvent.h"
#include "com/IRVStreetDirections.h"
#include "com/Module.h"
#include "com/NameTables.h"
#include "host/ObjectArray.h"
#include "host/XmlSerialization.h"
#include "host/geometry/Envelope.h"
#include "host/geometry/GeometryFactory.h"
#include "host/geometry/Point.h"
#include "host/geometry/SpatialReference.h"
#include "host/geometry/SpatialReferenceFactory.h"
#include "platform/com/AutomationOwners.h"
#include "platform/com/ClassFactory.h"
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
using rovadel::com::BstrOwner;

template <class I> ComPtr<I> Create(REFCLSID clsid)
{
    rovadel::com::AttachModule();
    ComPtr<I> object;
    QmCreateInstance(clsid, nullptr, CLSCTX_ALL, IidOf<I>(), object.PutVoid());
    return object;
}

// A route of count directions along a street grid in West Oakland; with references, every
// geometry in EPSG:32610.
ComPtr<IRVStreetDirections> Route(std::int64_t count, bool references)
{
    ComPtr<rovadel::host::ISpatialReference> reference;
    if (references)
        rovadel::host::CreateSpatialReferenceFromEpsg(32610, reference.Put());
    auto place = [&](auto geometry)
    {
        if (reference)
            geometry->putref_SpatialReference(reference.Get());
        return geometry;
    };
    auto route = Create<IRVStreetDirectionsImpl>(rovadel::com::CLSID_RVStreetDirections);
    route->put_RouteID(1);
    route->put_RouteName(BstrOwner(u"West Oakland Station - Adeline St & 3rd St"));
    route->AddStopName(BstrOwner(u"West Oakland Station"));
    route->AddStopName(BstrOwner(u"Adeline St & 3rd St"));
    for (std::int64_t i = 0; i < count; ++i)
    {
        const double x = 562000.0 + static_cast<double>(i % 40) * 80.0;
        const double y = 4183000.0 + static_cast<double>(i / 40) * 60.0;
        auto direction = Create<IRVStreetDirectionImpl3>(rovadel::com::CLSID_RVStreetDirection);
        direction->put_PathID(1);
        direction->put_Length(0.05);
        direction->put_CumulativeLength(0.05 * static_cast<double>(i + 1));
        direction->put_Time(0.25);
        direction->put_DriveTime(0.25);
        direction->put_EstimatedArrivalTime(45366.375 + static_cast<double>(i) / 5760);
        direction->put_TurnAngle(90.0);
        direction->put_DepartBearing(180.0);
        direction->put_GeneralBearing(175.0);
        direction->put_ManeuverType(i % 2 == 0 ? tovuDMTTurnLeft : tovuDMTTurnRight);
        direction->AddString(
            BstrOwner(i % 2 == 0 ? u"Turn left on Adeline St" : u"Turn right on 7th St"),
            tovuDSTGeneral);
        direction->AddString(BstrOwner(u"0.1 mi"), tovuDSTLength);
        direction->AddString(BstrOwner(u"1 min"), tovuDSTTime);
        direction->AddString(BstrOwner(i % 2 == 0 ? u"Adeline St" : u"7th St"), tovuDSTStreetName);
        ComPtr<rovadel::host::IEnvelope> envelope = place(rovadel::host::NewEnvelope());
        envelope->PutCoords(x, y, x + 80.0, y + 60.0);
        direction->putref_Envelope(envelope.Get());
        direction->putref_ManeuverPoint(place(rovadel::host::NewPoint(x, y)).Get());
        ComPtr<rovadel::host::IObjectArray> events;
        rovadel::host::CreatePlatformArray(events);
        for (int e = 0; e < 2; ++e)
        {
            auto event =
                Create<IRVStreetDirectionEventImpl>(rovadel::com::CLSID_RVStreetDirectionEvent);
            event->put_ETA(45366.375 + static_cast<double>(i) / 5760 + e / 86400.0);
            event->putref_Point(place(rovadel::host::NewPoint(x + 20.0 * e, y + 10.0)).Get());
            event->AddString(
                BstrOwner(e == 0 ? u"Cross the railroad tracks" : u"Pass the post office"),
                tovuDSTGeneral);
            event->put_UTCOffset(-7.0 / 24);
            events->Add(event.Get());
        }
        direction->putref_Events(events.Get());
        route->AddDirection(direction.Get());
    }
    return route.As<IRVStreetDirections>();
}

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
