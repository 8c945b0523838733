// The scenario's demo route across the West Oakland sample (Wood Street at 7th Street to 8th Street
// east of Campbell Street), imported into memory, solved, and its directions session opened: what
// the agents' benchmarks time their work on.
#pragma once

#include "agents/RouteDirections.h"
#include "host/import/NetworkRoute.h"
#include "host/import/OsmImport.h"

#include <chrono>
#include <cstdlib>
#include <optional>
#include <string>

namespace rovadel::bench
{

struct SWestOaklandDemo
{
    host::osm::SolvedRoute solved;
    std::optional<directions::DirectionsSession> session;
};

// `name` makes the /vsimem/ folder of the caller's own network, so benchmarks never share one.
inline SWestOaklandDemo OpenWestOaklandDemo(const std::string& name)
{
    setenv("ROVADEL_HOME", ROVADEL_INSTALLED_DATA, 0);
    const std::string network = "/vsimem/west-oakland-" + name + "/west-oakland.gpkg";
    host::osm::ImportOsmNetwork(ROVADEL_WEST_OAKLAND, network, {});
    SWestOaklandDemo demo;
    demo.solved =
        host::osm::SolveRouteWithContext(network, {{561442.8, 4184686.5}, {561751.3, 4184633.4}});
    demo.session.emplace(directions::OpenDirectionsSession(demo.solved, {}));
    return demo;
}

inline double SecondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

} // namespace rovadel::bench
