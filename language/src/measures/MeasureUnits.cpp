/*
 * Holds the table of length and time units and converts between units of one kind. Length factors
 * are in miles and time factors in seconds, so a conversion goes through that common unit.
 */
#include "language/MeasureUnits.h"

#include <iterator>

namespace
{

constexpr SMeasureUnitRow kUnits[] = {
    {1, u"inches", eMUKLength, 1.5782828282828283e-05},
    {3, u"feet", eMUKLength, 0.0001893939393939394},
    {4, u"yards", eMUKLength, 0.0005681818181818182},
    {5, u"miles", eMUKLength, 1.0},
    {6, u"nauticalmiles", eMUKLength, 1.1513985164141396},
    {7, u"millimeters", eMUKLength, 6.213699494949485e-07},
    {8, u"centimeters", eMUKLength, 6.2136994949494845e-06},
    {9, u"meters", eMUKLength, 0.0006213699494949485},
    {10, u"kilometers", eMUKLength, 0.6213699494949485},
    {12, u"decimeters", eMUKLength, 6.213699494949485e-05},
    {20, u"seconds", eMUKTime, 1.0},
    {21, u"minutes", eMUKTime, 60.0},
    {22, u"hours", eMUKTime, 3600.0},
    {23, u"days", eMUKTime, 86400.0},
};
static_assert(std::size(kUnits) == 14);

} // namespace

const SMeasureUnitRow* GetMeasureUnits(std::uint32_t& count) noexcept
{
    count = static_cast<std::uint32_t>(std::size(kUnits));
    return kUnits;
}

// Returns a pointer into the static table, which the caller must not free, or null for a code that
// has no row.
const SMeasureUnitRow* FindMeasureUnit(std::uint32_t code) noexcept
{
    for (const SMeasureUnitRow& row : kUnits)
        if (row.code == code)
            return &row;
    return nullptr;
}

// Multiplies up to the common unit and divides down: 2 hours to minutes is 2 * 3600 / 60 = 120.
// Unknown codes or a length paired with a time give false and leave converted untouched.
bool ConvertMeasure(double value, std::uint32_t from, std::uint32_t to, double& converted) noexcept
{
    const SMeasureUnitRow* a = FindMeasureUnit(from);
    const SMeasureUnitRow* b = FindMeasureUnit(to);
    if (a == nullptr || b == nullptr || a->kind != b->kind)
        return false;
    converted = value * a->factor / b->factor;
    return true;
}
