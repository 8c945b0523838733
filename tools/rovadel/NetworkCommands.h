#pragma once

// The network commands of rovadel: importing an OpenStreetMap extract and solving a route.

#include <string_view>
#include <vector>

namespace rovadel::tool
{
using Arguments = std::vector<std::string_view>;

// rovadel import OSM-FILE NETWORK-FILE [--srs DEFINITION]; --help prints its usage
int RunImport(const Arguments& arguments);
// rovadel route --network FILE --stops "x,y;x,y[;...]" [--lonlat] [--tolerance METRES]
//               [--mode drive|walk]; --help prints its usage
int RunRoute(const Arguments& arguments);
} // namespace rovadel::tool
