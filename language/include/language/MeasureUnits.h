#pragma once

// The units lengths and durations are measured in: the host platform's network attribute unit
// codes with their kind and size. Lengths are sized in miles per unit, times in seconds per unit.

#include <cstdint>

enum EMeasureUnitKind : std::uint32_t
{
    eMUKLength = 0,
    eMUKTime = 1
};

struct SMeasureUnitRow
{
    std::uint32_t code;
    const char16_t* name;
    std::uint32_t kind;
    double factor;
};

// The 14 units in their fixed order.
const SMeasureUnitRow* GetMeasureUnits(std::uint32_t& count) noexcept;
// The row of a unit code; null when there is none.
const SMeasureUnitRow* FindMeasureUnit(std::uint32_t code) noexcept;
// value in unit from as a value in unit to; false (converted untouched) when either code is
// unknown or the two are of different kinds.
bool ConvertMeasure(double value, std::uint32_t from, std::uint32_t to, double& converted) noexcept;
