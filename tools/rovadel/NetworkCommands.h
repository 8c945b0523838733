#pragma once

// The network commands of rovadel: importing an OpenStreetMap extract and solving a route.

#include <string_view>
#include <vector>

namespace rovadel::tool
{
using Arguments = std::vector<std::string_view>;

// rovadel import OSM-FILE NETWORK-FILE [--srs DEFINITION]
int RunImport(const Arguments& arguments);
// rovadel route --network FILE --stops "x,y;x,y[;...]" [--tolerance METRES] [--mode drive|walk]
int RunRoute(const Arguments& arguments);
} // namespace rovadel::tool
