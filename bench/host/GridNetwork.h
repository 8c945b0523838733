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
#include <vector>

namespace rovadel::bench
{
inline constexpr double kGridSpacing = 100.0;
// The size of the grid the solver benchmarks share.
inline constexpr int kGridSize = 100;

host::NetworkDescription GridNetworkDescription(int n);

// Writes the grid into a new GeoPackage at path (under /vsimem/) and opens it; null and a message
// in *error on failure.
ComPtr<host::INetworkDataset> BuildGridNetwork(int n, const std::string& path, std::string* error);

// The kGridSize grid, written into /vsimem/ and opened once for all the benchmarks; null and a
// message in *error when that failed.
host::INetworkDataset* SharedGrid(std::string* error);

// The point of junction (column, row).
inline std::pair<double, double> GridPoint(int column, int row)
{
    return {column * kGridSpacing, row * kGridSpacing};
}

// The stop at mid-block east of junction (column, row), 2 m off the street.
inline std::pair<double, double> MidBlock(int column, int row)
{
    const auto [x, y] = GridPoint(column, row);
    return {x + kGridSpacing / 2.0, y + 2.0};
}

// Stops of the shared grid: near the south-west corner, near the south-east corner (three stops
// only) and near the north-east corner.
std::vector<std::pair<double, double>> GridStopPoints(int stops);
} // namespace rovadel::bench
