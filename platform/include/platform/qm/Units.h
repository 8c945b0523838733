#pragma once

// ConvertUnits of the host core library: lengths between the host's units codes.

#include <cstdint>

namespace qm
{
// The host's length units codes.
enum LengthUnits : std::int32_t
{
    kUnknownUnits = 0,
    kInches = 1,
    kPoints = 2,
    kFeet = 3,
    kYards = 4,
    kMiles = 5,
    kNauticalMiles = 6,
    kMillimeters = 7,
    kCentimeters = 8,
    kMeters = 9,
    kKilometers = 10,
    kDecimeters = 12,
};

// Meters in one unit of the code; 0 for a code that is no length unit.
double MetersPerUnit(std::int32_t units);

// Converts a length from one units code to another; false (and *result untouched) when either
// code is no length unit.
bool ConvertUnits(double value, std::int32_t from, std::int32_t to, double* result);
} // namespace qm
