#pragma once

// Lengths on the ground between longitude and latitude positions, as the network measures them on
// a geographic reference: the great circle on a sphere of the mean earth radius.

#include <algorithm>
#include <cmath>
#include <numbers>

namespace rovadel::host::geometry
{
inline constexpr double kEarthRadiusMeters = 6371008.8;

// Degrees in, metres out.
inline double GreatCircleMeters(double lon0, double lat0, double lon1, double lat1)
{
    const double toRad = std::numbers::pi / 180.0;
    const double dLat = (lat1 - lat0) * toRad;
    const double dLon = (lon1 - lon0) * toRad;
    const double h = std::sin(dLat / 2) * std::sin(dLat / 2) + std::cos(lat0 * toRad) *
                                                                   std::cos(lat1 * toRad) *
                                                                   std::sin(dLon / 2) *
                                                                   std::sin(dLon / 2);
    return 2.0 * kEarthRadiusMeters * std::asin(std::min(1.0, std::sqrt(h)));
}
} // namespace rovadel::host::geometry
