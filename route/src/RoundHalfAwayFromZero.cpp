#include "route/CAttributeEvalTemplates.h"

#include <cmath>
#include <limits>

std::int32_t RoundHalfAwayFromZero(double x) noexcept
{
    // A conversion of a value outside the i32 range would be undefined.
    if (std::isnan(x))
        return 0;
    const double rounded = x >= 0.0 ? std::trunc(x + 0.5) : std::trunc(x - 0.5);
    if (rounded >= 2147483647.0)
        return std::numeric_limits<std::int32_t>::max();
    if (rounded <= -2147483648.0)
        return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(rounded);
}
