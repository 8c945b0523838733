/*
 * Converts lengths by way of metres: each known unit has its size in metres, and 0.0 marks an
 * unknown one, which makes a conversion fail.
 */
#include "platform/qm/Units.h"

namespace qm
{
double MetersPerUnit(std::int32_t units)
{
    switch (units)
    {
    case kInches:
        return 0.0254;
    case kPoints:
        return 0.0254 / 72.0;
    case kFeet:
        return 0.3048;
    case kYards:
        return 0.9144;
    case kMiles:
        return 1609.344;
    case kNauticalMiles:
        return 1852.0;
    case kMillimeters:
        return 0.001;
    case kCentimeters:
        return 0.01;
    case kMeters:
        return 1.0;
    case kKilometers:
        return 1000.0;
    case kDecimeters:
        return 0.1;
    default:
        return 0.0;
    }
}

bool ConvertUnits(double value, std::int32_t from, std::int32_t to, double* result)
{
    const double fromMeters = MetersPerUnit(from);
    const double toMeters = MetersPerUnit(to);
    // On failure *result stays untouched. 3 feet to yards is 3 * 0.3048 / 0.9144, about 1; equal
    // units skip the arithmetic and so its rounding.
    if (fromMeters == 0.0 || toMeters == 0.0 || result == nullptr)
        return false;
    *result = from == to ? value : value * fromMeters / toMeters;
    return true;
}
} // namespace qm
