// Recognition per element: the facts and the recognizer collection of the installed
// configuration's default style, and listed rule, event, stop, depart and time-zone recognizers
// over the same facts, run over the 500-element grid route of the directions network benchmark
// (bench/network/DirNetworkFixture.h). Each iteration resets the facts to the route and runs the
// collection with events, as the generator does once per path.

#include "../network/DirNetworkFixture.h"
#include "config/CDirConfigFactsI.h"
#include "config/CNamesSetupI.h"
#include "core/CIdentifiersCache.h"
#include "generator/CDirStopIm.h"
#include "generator/CFactsAccessIm.h"
#include "generator/CRecognitionResultI.h"
#include "generator/CRuleEvaluatorFactory.h"
#include "generator/Recognizers.h"
#include "platform/win/System.h"
#include "support/generator/RecognitionFakes.h"

#include <benchmark/benchmark.h>
#include <cstdint>
#include <exception>
#include <string>

namespace rovadel::bench
{
namespace
{
constexpr std::uint32_t kRouteEdges = 500;

// The style's facts over the route's network, and what the collection is built with.
struct SRecognitionFixture
{
    SDirNetworkFixture route;
    CMyUnkPtr<CDirConfigStyleI> style;
    CMyUnkPtr<CNamesSetupI> names;
    CMyUnkPtr<CRuleEvaluatorFactory> rules;
    CMyUnkPtr<CFactsAccessIm> facts;

    bool Init()
    {
        if (!SolveGridRoute(route, kRouteEdges))
            return false;
        // Two stops: the route is one route part.
        CMyUnkPtr<CDirStopsCollIm> stops = MakeMyUnk<CDirStopsCollIm>();
        stops->Add(MakeMyUnk<CDirStopIm>());
        stops->Add(MakeMyUnk<CDirStopIm>());
        route.path->SetStops(stops);
        CMyUnkPtr<CDirConfigI> config;
        CMyUnkPtr<CDirConfigStylesI> styles;
        if (route.data->GetDirectionsConfig(config) != S_OK || !config)
            return route.Fail("no directions configuration");
        config->GetStyles(styles);
        if (styles)
            styles->GetDefaultStyle(style);
        if (!style)
            return route.Fail("no default style");
        route.section->GetNamesSetup(names);
        const CMyUnkPtr<CDirectionsNetworkI> network = route.network;
        rules = CreateRuleEvaluatorFactory(network, names);
        CMyUnkPtr<CDirConfigFactsI> section;
        style->GetFacts(section);
        facts = MakeMyUnk<CFactsAccessIm>();
        facts->Init(network, section.Get(), names.Get(), rules);
        route.network->SetRoute(route.path);
        return true;
    }

    bool Build(const CMyUnkPtr<CDirConfigRecognitionI>& recognition,
               CMyUnkPtr<CPathRecognizerI>& collection)
    {
        try
        {
            BuildRecognizerColl(route.network, names, CMyUnkPtr<CFactsAccessI>(facts), recognition,
                                MakeMyUnk<CIdentifiersCache>(), MakeMyUnk<CIdentifiersCache>(),
                                rules, collection);
        }
        catch (const std::exception& error)
        {
            return route.Fail(std::string("the recognizers were not built: ") + error.what());
        }
        return static_cast<bool>(collection);
    }
};

void RunRecognition(benchmark::State& state,
                    SRecognitionFixture& f,
                    const CMyUnkPtr<CPathRecognizerI>& collection)
{
    const CMyUnkPtr<CPathI> path = f.route.path;
    const std::uint32_t elements = path->GetElementCount();
    std::uint32_t results = 0;
    for (auto _ : state)
    {
        f.facts->Reset(path);
        CMyUnkPtr<CRecognitionResultCollI> found;
        collection->Recognize(path, nullptr, found, 1);
        results = found ? found->GetCount() : 0;
        benchmark::DoNotOptimize(results);
    }
    state.SetItemsProcessed(state.iterations() * elements);
    state.counters["elements"] = elements;
    state.counters["results"] = results;
}

void BM_RecognitionInstalledStyle(benchmark::State& state)
{
    SRecognitionFixture f;
    CMyUnkPtr<CDirConfigRecognitionI> recognition;
    CMyUnkPtr<CPathRecognizerI> collection;
    if (f.Init())
        f.style->GetRecognition(recognition);
    if (!recognition || !f.Build(recognition, collection))
    {
        state.SkipWithError(f.route.error.empty() ? "no recognition" : f.route.error.c_str());
        return;
    }
    RunRecognition(state, f, collection);
}
BENCHMARK(BM_RecognitionInstalledStyle)->Unit(benchmark::kMillisecond);

// Rules read on every element: a simple and an event recognizer where the street name changes
// and one over the style's fact, with the stop, depart and time-zone recognizers. (The grid's
// network has no road classes, turn angles or shapes under the installed style, and its solve
// prohibits the one-way restriction: the sequence, turning-arc and restriction recognizers would
// be left out.)
void BM_RecognitionRules(benchmark::State& state)
{
    using rovadel::test::FakeRecognition;
    SRecognitionFixture f;
    CMyUnkPtr<FakeRecognition> listed = MakeMyUnk<FakeRecognition>();
    listed->Add(u"Depart", eRTDepart);
    listed->Add(u"Stop", eRTStop);
    listed->Add(u"Name", eRTSimple).Rule(u"changed(BASE_NAME)");
    listed->Add(u"OneWay", eRTSimple).Rule(u"@OneWay");
    listed->Add(u"NameEvent", eRTEvent).Rule(u"changed(BASE_NAME)");
    listed->Add(u"TimeZone", eRTTimeZone);
    CMyUnkPtr<CPathRecognizerI> collection;
    if (!f.Init() || !f.Build(rovadel::test::AsRecognition(listed), collection))
    {
        state.SkipWithError(f.route.error.empty() ? "no recognition" : f.route.error.c_str());
        return;
    }
    RunRecognition(state, f, collection);
}
BENCHMARK(BM_RecognitionRules)->Unit(benchmark::kMillisecond);
} // namespace
} // namespace rovadel::bench
