// Landmark search along a 50-item route against a landmark table of 10,000 points: the route runs
// east along y = 0 over 50 elements of 0.1 mile, one maneuver item at the start of each; the
// landmarks stand on a 100 by 100 grid 0.05 mile apart around it, two of them within the search
// distance (0.025 mile) of each element and one of each item's junction. The guidance and the
// passage search each run as one landmark stage over the listed directions network; the plain
// pass selects the records around each element once without matching them, for the ratio.

#include "config/CDirConfigI.h"
#include "core/CMyUnkWrap.h"
#include "core/CStringCache.h"
#include "generator/CLandmarksRouteRecognizerI.h"
#include "generator/LandmarkStage.h"
#include "generator/RecognitionAttributes.h"
#include "generator/RecognitionData.h"
#include "generator/RouteItems.h"
#include "route/CPathElementIm.h"
#include "route/CPathIm.h"
#include "support/generator/LandmarkFakes.h"
#include "support/route/FakeDirectionsNetwork.h"
#include "support/route/PlanarCalculator.h"

#include <benchmark/benchmark.h>
#include <string>

namespace
{
using rovadel::test::FakeDirectionsNetwork;
using rovadel::test::FakeLandmarksSection;
using rovadel::test::FakeLandmarksSetup;
using rovadel::test::FakeLandmarksStyle;
using rovadel::test::FakeLandmarkTable;
using rovadel::test::FakeTextGenFactory;

constexpr std::uint32_t kItems = 50;
constexpr double kElementMiles = 0.1;
constexpr double kSearchMiles = 0.025;

struct SLandmarkBenchRoute
{
    SLandmarkBenchRoute()
    {
        shape = network->AddAttribute(u"SHAPE", kAttributeValueShape);
        for (std::uint32_t i = 0; i < kItems; ++i)
        {
            CMyUnkPtr<CPathElementIm> element = MakeMyUnk<CPathElementIm>();
            element->SetElementType(kElementKindEdge);
            element->SetElementID(100 + i);
            element->SetSourceID(1);
            path->AddElement(element);
        }
        network->SetRoute(CMyUnkPtr<CPathI>(path));
        for (std::uint32_t i = 0; i < kItems; ++i)
            network->SetShape(i, shape,
                              rovadel::test::LandmarkShape(
                                  {{i * kElementMiles, 0.0}, {(i + 1) * kElementMiles, 0.0}}));
        network->SetTables(CMyUnkPtr<CDistanceCalculatorI>(MakePlanarCalculator()));

        for (int row = 0; row < 100; ++row)
            for (int column = 0; column < 100; ++column)
                table->Add(static_cast<std::uint32_t>(row * 100 + column + 1),
                           {{column * 0.05 + 0.01, (row - 50) * 0.05 + 0.015}},
                           rovadel::test::TextValue(u"Landmark"));
        for (std::uint32_t kind : {0u, 1u})
        {
            auto& source = setup->Add(kind, CMyUnkPtr<CTableI>(table), 1);
            source.searchDistance = kSearchMiles;
            source.mapUnitsPerMile = 1.0;
        }
        network->SetLandmarksSetup(CMyUnkPtr<CLandmarksSetupI>(setup));

        for (std::uint32_t i = 0; i < kItems; ++i)
        {
            CMyUnkPtr<CRouteItemImpl> item =
                MakeMyUnk<CRouteItemImpl>(kRouteItemOrdinary, SPathPosition(i, 0.0), 3, 0);
            CMyUnkPtr<CRecognitionData> data = MakeMyUnk<CRecognitionData>();
            data->SetDouble(kRecAttrCategory, kRecCategorySimple);
            item->SetResultData(CMyUnkPtr<CRecognitionDataI>(data));
            items->Items().Add(CMyUnkPtr<CRouteItemI>(item));
        }
    }

    // The stage of one LandmarkRecognizer entry of type (0 guidance, 1 passage).
    CMyUnkPtr<CLandmarksRouteRecognizerI> Stage(std::uint32_t type)
    {
        CMyUnkPtr<FakeLandmarksStyle> style = MakeMyUnk<FakeLandmarksStyle>();
        style->section->Add(type, u"Landmark");
        CMyUnkPtr<FakeTextGenFactory> factory = MakeMyUnk<FakeTextGenFactory>();
        factory->Has(u"Landmark");
        CMyUnkPtr<CLandmarksRouteRecognizerI> stage;
        CreateLandmarksRouteRecognizer(CMyUnkPtr<CDirectionsNetworkI>(network),
                                       CMyUnkPtr<CDirConfigStyleI>(style), strings,
                                       CMyUnkPtr<CLngTextGenFactoryI>(factory), stage);
        return stage;
    }

    CMyUnkPtr<FakeDirectionsNetwork> network = MakeMyUnk<FakeDirectionsNetwork>();
    CMyUnkPtr<CPathIm> path = MakeMyUnk<CPathIm>();
    CMyUnkPtr<FakeLandmarkTable> table = MakeMyUnk<FakeLandmarkTable>();
    CMyUnkPtr<FakeLandmarksSetup> setup = MakeMyUnk<FakeLandmarksSetup>();
    CMyUnkPtr<CItemsCollectionImpl> items = MakeMyUnk<CItemsCollectionImpl>();
    CMyUnkPtr<CStringCache> strings = MakeMyUnk<CStringCache>();
    std::uint32_t shape = 0;
};

void RunStage(benchmark::State& state, std::uint32_t type)
{
    SLandmarkBenchRoute route;
    CMyUnkPtr<CLandmarksRouteRecognizerI> stage = route.Stage(type);
    if (!stage)
    {
        state.SkipWithError("no landmark stage");
        return;
    }
    std::uint32_t found = 0;
    for (auto _ : state)
    {
        CMyUnkPtr<CItemsCollectionI> landmarks;
        stage->Recognize(CMyUnkPtr<CPathI>(route.path), CMyUnkPtr<CItemsCollectionI>(route.items),
                         landmarks);
        found = landmarks->GetCount();
        route.strings->Empty();
        benchmark::DoNotOptimize(found);
    }
    state.counters["landmarks"] = found;
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * kItems);
}

void BM_GuidanceLandmarksAlong50Items(benchmark::State& state) { RunStage(state, 0); }
void BM_PassageLandmarksAlong50Items(benchmark::State& state) { RunStage(state, 1); }

// The plain pass: one selection around each element, its records read without matching.
void BM_LandmarkSelectionsAlong50Items(benchmark::State& state)
{
    SLandmarkBenchRoute route;
    std::uint32_t records = 0;
    for (auto _ : state)
    {
        records = 0;
        for (std::uint32_t i = 0; i < kItems; ++i)
        {
            const CMyUnkPtr<CDirShapeI> shape = route.network->GetShapeValue(i, route.shape);
            SEnvelopeF64 envelope;
            CMyUnkPtr<CRecBrowserI> browser;
            if (!shape->QueryEnvelope(envelope) ||
                !route.table->SelectInExtent(0, envelope, kSearchMiles, browser) ||
                !browser->Reset())
                continue;
            CMyUnkPtr<CRecordI> record;
            while (browser->Next(record))
                ++records;
        }
        benchmark::DoNotOptimize(records);
    }
    state.counters["records"] = records;
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * kItems);
}

BENCHMARK(BM_LandmarkSelectionsAlong50Items)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GuidanceLandmarksAlong50Items)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PassageLandmarksAlong50Items)->Unit(benchmark::kMillisecond);
} // namespace
