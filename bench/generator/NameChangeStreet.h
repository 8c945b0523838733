// The drawn street that GenerateBench walks: 52 junctions a..z, A..Z, 30 m apart, each of its 51
// stretches a street of its own name, so that a walk along it makes 50 name-change maneuvers
// between its departure and its arrival; longer walks go there and back (the turns at its ends
// are name changes too). The configuration (the style of support/generator/RouteDirectionsStyle.h)
// is loaded once and the route generated once by Init.
#pragma once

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

#include <cstdint>
#include <memory>
#include <string>
#include <utility>

namespace rovadel::bench
{
struct NameChangeStreet
{
    static constexpr const char* kJunctions =
        "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";

    // The walk of about maneuvers name changes: along the street, then back and forth.
    static std::string Walk(std::uint32_t maneuvers)
    {
        const std::string junctions = kJunctions;
        const std::string back(junctions.rbegin(), junctions.rend());
        std::string walk = junctions;
        bool forth = false;
        while (walk.size() < maneuvers + 2)
        {
            walk += (forth ? junctions : back).substr(1);
            forth = !forth;
        }
        return walk.substr(0, maneuvers + 2);
    }

    rovadel::test::TempFolder folder;
    rovadel::test::NetworkBuilder net;
    std::unique_ptr<rovadel::test::MapRoute> route;
    CMyUnkPtr<CDirGeneratorI> generator;
    std::string error;

    bool Init(std::uint32_t maneuvers)
    {
        const std::string junctions = kJunctions;
        std::string map;
        for (std::size_t i = 0; i < junctions.size(); ++i)
            map += (i == 0 ? "" : "--") + junctions.substr(i, 1);
        net.Map(map, 10.0);
        for (std::size_t i = 0; i + 1 < junctions.size(); ++i)
        {
            const std::string name = "Street " + std::to_string(i);
            net.Way(junctions.substr(i, 2),
                    rovadel::test::Tags().Name(std::u16string(name.begin(), name.end())));
        }
        route = std::make_unique<rovadel::test::MapRoute>(net);
        if (!route->IsReady())
            return Fail("the map route was not built");
        route->Walk(Walk(maneuvers));

        const auto directions =
            folder.Write("directions.xml",
                         rovadel::test::DirectionsFileBuilder()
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
        if (!Generate())
            return Fail("the first run failed");
        return true;
    }

    // One run of Generate over the walk; false when it fails.
    bool Generate()
    {
        return generator->Generate(CMyUnkPtr<CPathI>(route->Path()), nullptr, nullptr) == 0;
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
} // namespace rovadel::bench
