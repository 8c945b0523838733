// Generate of whole routes over a drawn map: a street of 52 junctions a..z, A..Z, 30 m apart,
// each of its 51 stretches a street of its own name, so that a walk along it makes 50 name-change
// maneuvers between its departure and its arrival. The 500-maneuver route walks the street there
// and back five times (the turns at its ends are name changes too). The configuration (the
// style of support/generator/RouteDirectionsStyle.h) is loaded once; each iteration generates
// the route's directions either with nothing changed (no rebuild) or after SetNetwork (every
// configuration-dependent object rebuilt and the network configured again).

#include "config/CDirConfigI.h"
#include "config/DirectionsConfigFiles.h"
#include "core/CMyUnkWrap.h"
#include "generator/CDirGeneratorI.h"
#include "generator/CDirectionsI.h"
#include "support/config/StyleBuilder.h"
#include "support/generator/MapRoute.h"
#include "support/generator/RouteDirectionsStyle.h"
#include "support/network/NetworkBuilder.h"
#include "support/platform/TempFolder.h"

#include <benchmark/benchmark.h>
#include <cstdint>
#include <memory>
#include <string>

namespace
{
using rovadel::test::DirectionsFileBuilder;
using rovadel::test::MapRoute;
using rovadel::test::NetworkBuilder;
using rovadel::test::Tags;

const std::string kJunctions = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";

// The walk of about maneuvers name changes: along the street, then back and forth.
std::string Walk(std::uint32_t maneuvers)
{
    const std::string back(kJunctions.rbegin(), kJunctions.rend());
    std::string walk = kJunctions;
    bool forth = false;
    while (walk.size() < maneuvers + 2)
    {
        walk += (forth ? kJunctions : back).substr(1);
        forth = !forth;
    }
    return walk.substr(0, maneuvers + 2);
}

struct SGenerateFixture
{
    rovadel::test::TempFolder folder;
    NetworkBuilder net;
    std::unique_ptr<MapRoute> route;
    CMyUnkPtr<CDirGeneratorI> generator;
    std::string error;

    bool Init(std::uint32_t maneuvers)
    {
        std::string map;
        for (std::size_t i = 0; i < kJunctions.size(); ++i)
            map += (i == 0 ? "" : "--") + kJunctions.substr(i, 1);
        net.Map(map, 10.0);
        for (std::size_t i = 0; i + 1 < kJunctions.size(); ++i)
        {
            const std::string name = "Street " + std::to_string(i);
            net.Way(kJunctions.substr(i, 2), Tags().Name(std::u16string(name.begin(), name.end())));
        }
        route = std::make_unique<MapRoute>(net);
        if (!route->IsReady())
            return Fail("the map route was not built");
        route->Walk(Walk(maneuvers));

        const auto directions =
            folder.Write("directions.xml",
                         DirectionsFileBuilder()
                             .Style(rovadel::test::RouteDirectionsStyle("Driving", "DriveOnto"))
                             .Build());
        const auto resources =
            folder.Write("resources.xml", rovadel::test::RouteDirectionsLanguage());
        CMyUnkPtr<CDirConfigI> config;
        LoadDirectionsConfig(rovadel::test::ToUtf16(directions.string()).c_str(),
                             rovadel::test::ToUtf16(resources.string()).c_str(), config);
        if (!config)
            return Fail("the configuration did not load");
        if (!CreateDirGenerator(generator) || !generator->Initialize(config))
            return Fail("no generator");
        generator->SetNetwork(CMyUnkPtr<CDirectionsNetworkI>(route->NetworkPtr()));
        if (generator->Generate(CMyUnkPtr<CPathI>(route->Path()), nullptr, nullptr) != 0)
            return Fail("the first run failed");
        return true;
    }

    bool Fail(std::string text)
    {
        error = std::move(text);
        return false;
    }

    std::uint32_t ItemCount() const
    {
        const CMyUnkPtr<CDirectionsI>* held = route->Path()->GetDirections();
        std::uint32_t count = 0;
        if (held != nullptr && *held)
            (*held)->GetItemCount(count);
        return count;
    }
};

void RunGenerate(benchmark::State& state, bool rebuild)
{
    SGenerateFixture f;
    if (!f.Init(static_cast<std::uint32_t>(state.range(0))))
    {
        state.SkipWithError(f.error.c_str());
        return;
    }
    const CMyUnkPtr<CPathI> path(f.route->Path());
    const CMyUnkPtr<CDirectionsNetworkI> network(f.route->NetworkPtr());
    std::uint32_t failures = 0;
    for (auto _ : state)
    {
        if (rebuild)
            f.generator->SetNetwork(network);
        failures += f.generator->Generate(path, nullptr, nullptr) != 0 ? 1 : 0;
    }
    if (failures != 0)
        state.SkipWithError("a run failed");
    state.counters["elements"] = path->GetElementCount();
    state.counters["items"] = f.ItemCount();
    state.SetItemsProcessed(state.iterations() * path->GetElementCount());
}

void BM_GenerateWithoutRebuild(benchmark::State& state) { RunGenerate(state, false); }
void BM_GenerateWithRebuild(benchmark::State& state) { RunGenerate(state, true); }

BENCHMARK(BM_GenerateWithoutRebuild)->Arg(50)->Arg(500)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GenerateWithRebuild)->Arg(50)->Arg(500)->Unit(benchmark::kMicrosecond);
} // namespace
