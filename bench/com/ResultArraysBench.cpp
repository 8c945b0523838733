// The result arrays' stream forms: Save and Load of 10,000 and 100,000 events (each with its
// arrival, a point and two texts) and of as many string-type names, beside the host string
// array's Save and Load of the same texts, the plain peer the string types should stay within 2x
// of. Items per second tell whether the cost is linear in the count.

#include "com/ClassIds.h"
#include "com/IRVStreetDirectionEvent.h"
#include "com/Module.h"
#include "com/NameTables.h"
#include "com/ResultArrays.h"
#include "host/ArrayIds.h"
#include "host/ValueArrays.h"
#include "host/geometry/GeometryFactory.h"
#include "host/geometry/Point.h"
#include "platform/com/AutomationOwners.h"
#include "platform/com/ClassFactory.h"
#include "platform/com/ComPtr.h"
#include "platform/com/Stream.h"
#include "platform/qm/Stream.h"

#include <benchmark/benchmark.h>
#include <cstdint>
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

// Builds the whole array up front and returns it as IPersistStream, the one interface that saving
// and loading use.
ComPtr<IPersistStream> Events(std::int64_t count)
{
    auto array =
        Create<IRVStreetDirectionEventArray>(rovadel::com::CLSID_RVStreetDirectionEventArray);
    for (std::int64_t i = 0; i < count; ++i)
    {
        auto event =
            Create<IRVStreetDirectionEventImpl>(rovadel::com::CLSID_RVStreetDirectionEvent);
        // Arrivals are counted in days, so 1/1440 is one minute: event 0 arrives at 45000.0 and
        // event 1440 at 45001.0.
        event->put_ETA(45000.0 + static_cast<double>(i) / 1440);
        // The x coordinate grows by one per event, so no two events share a point.
        event->putref_Point(rovadel::host::NewPoint(563000.0 + i, 4184000.0).Get());
        event->AddString(BstrOwner(u"Cross the time zone border"), tovuDSTGeneral);
        event->AddString(BstrOwner(u"8:15 PM"), tovuDSTTime);
        // Seven hours behind UTC as a fraction of a day, about -0.2917.
        event->put_UTCOffset(-7.0 / 24);
        array->Add(event.As<IRVStreetDirectionEvent>().Get());
    }
    return array.As<IPersistStream>();
}

// The names of string types, count of them, into a string array of class clsid.
ComPtr<IPersistStream> Names(REFCLSID clsid, std::int64_t count)
{
    auto array = Create<rovadel::host::IStringArray>(clsid);
    // The type index wraps at 18: names 0 to 17 come from indices 0 to 17, and name 18 takes index
    // 0 again. Both array classes thus receive the same texts in the same order.
    for (std::int64_t i = 0; i < count; ++i)
        array->Add(
            BstrOwner(rovadel::com::DirectionStringTypeName(static_cast<std::int32_t>(i % 18))));
    return array.As<IPersistStream>();
}

// Every call writes to a new stream and leaves its position after the written data, so a reader
// has to rewind first. The 0 passed to Save asks the array not to clear its dirty flag.
ComPtr<IStream> Saved(IPersistStream* array)
{
    ComPtr<IStream> stream;
    QmCreateDocumentStream(tovuKovalaVersionCurrent, stream.Put());
    array->Save(stream.Get(), 0);
    return stream;
}

// The array arrives already built, so its construction is not timed; creating the stream is,
// together with the writing.
void SaveBench(benchmark::State& state, ComPtr<IPersistStream> array)
{
    for (auto _ : state)
    {
        ComPtr<IStream> stream = Saved(array.Get());
        benchmark::DoNotOptimize(stream.Get());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// IPersistStream::Save does not put the class id in the stream, so clsid must name the class the
// array was saved from. One target object takes every Load, which keeps object creation out of the
// loop.
void LoadBench(benchmark::State& state, ComPtr<IPersistStream> array, REFCLSID clsid)
{
    ComPtr<IStream> stream = Saved(array.Get());
    ComPtr<IPersistStream> target = Create<IPersistStream>(clsid);
    for (auto _ : state)
    {
        // Without this rewind the first Load would start where Save stopped, and later ones where
        // the previous Load stopped.
        stream->Seek(LARGE_INTEGER{0}, STREAM_SEEK_SET, nullptr);
        if (FAILED(target->Load(stream.Get())))
            state.SkipWithError("load failed");
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_EventArraySave(benchmark::State& state) { SaveBench(state, Events(state.range(0))); }
void BM_EventArrayLoad(benchmark::State& state)
{
    LoadBench(state, Events(state.range(0)), rovadel::com::CLSID_RVStreetDirectionEventArray);
}
void BM_StringTypeArraySave(benchmark::State& state)
{
    SaveBench(state, Names(rovadel::com::CLSID_RVDirectionsStringTypeArray, state.range(0)));
}
void BM_StringTypeArrayLoad(benchmark::State& state)
{
    LoadBench(state, Names(rovadel::com::CLSID_RVDirectionsStringTypeArray, state.range(0)),
              rovadel::com::CLSID_RVDirectionsStringTypeArray);
}
void BM_HostStringArraySave(benchmark::State& state)
{
    SaveBench(state, Names(rovadel::host::ids::CLSID_StringArray, state.range(0)));
}
void BM_HostStringArrayLoad(benchmark::State& state)
{
    LoadBench(state, Names(rovadel::host::ids::CLSID_StringArray, state.range(0)),
              rovadel::host::ids::CLSID_StringArray);
}

BENCHMARK(BM_EventArraySave)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EventArrayLoad)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
// Each string-type benchmark is registered next to its host peer, so their results appear on
// adjacent rows.
BENCHMARK(BM_StringTypeArraySave)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HostStringArraySave)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StringTypeArrayLoad)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HostStringArrayLoad)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
} // namespace
