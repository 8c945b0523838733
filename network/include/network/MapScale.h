#pragma once

// How the network's map units measure on the ground: miles per unit, and, on a geographic
// reference, how far a unit of longitude shrinks with latitude.

#include "route/CShapeF64I.h"

#include <cstdint>

struct IUnknown;

// The distance factor of a network's spatial reference.
struct SMapScale
{
    // Miles per map unit (1.0 without a usable reference).
    double milesPerUnit = 1.0;
    // Radians per unit of a geographic reference's angular unit; 0 for a projected reference or
    // none. On a geographic reference an east-west offset counts the cosine of the latitude.
    double radiansPerUnit = 0.0;

    bool IsGeographic() const noexcept { return radiansPerUnit > 0.0; }

    // The distance from a to b in miles: hypot of the offsets times milesPerUnit, the east-west
    // offset scaled on a geographic reference by the cosine of the points' mean latitude.
    double Miles(const SPointF64& a, const SPointF64& b) const noexcept;
};

// Miles per metre, as the system converts them.
inline constexpr double kMetersPerMile = 1609.33;
// Miles per degree of a geographic reference.
inline constexpr double kMilesPerDegree = 68.35142574860346;

// The scale of the spatial reference that dataset (asked for its geo-dataset face) gives: a
// projected reference gives metres per unit / 1609.33 (1.0 without a linear unit), a geographic
// one radians per unit x 57.29577951308232 x 68.35142574860346 miles per degree; without a
// reference, or of neither kind, 1.0. A geographic reference without its angular unit, datum or
// prime meridian throws "Not implemented".
SMapScale ReadMapScale(IUnknown* dataset);
