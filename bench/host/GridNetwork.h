#pragma once

// A city grid network for the benchmarks: n by n junctions 100 m apart in EPSG:3857 metres, the
// south-west one at (0, 0). Every row and column is one street feature through all its junctions
// (the network splits it at each crossing), two-way at 50 km/h, except that every tenth street
// each way is an arterial at 70 km/h and every fifth row between them is one way (alternately
// eastward and westward). Attributes "Length" (metres), "Minutes" (from "KPH") and "Oneway".

#include "host/network/NetworkDataset.h"
#include "host/network/NetworkDescription.h"
#include "platform/com/ComPtr.h"

#include <string>
#include <utility>

namespace rovadel::bench
{
inline constexpr double kGridSpacing = 100.0;

host::NetworkDescription GridNetworkDescription(int n);

// Writes the grid into a new GeoPackage at path (under /vsimem/) and opens it; null and a message
// in *error on failure.
ComPtr<host::INetworkDataset> BuildGridNetwork(int n, const std::string& path, std::string* error);

// The point of junction (column, row).
inline std::pair<double, double> GridPoint(int column, int row)
{
    return {column * kGridSpacing, row * kGridSpacing};
}
} // namespace rovadel::bench
