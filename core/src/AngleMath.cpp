#include "core/AngleMath.h"

#include <cmath>
#include <cstdint>

std::int32_t NormalizeAngleFrom(std::int32_t angle, double lower)
{
    // The bound is truncated once, so the range is always exactly 360 wide; it is kept where
    // L + 360 still fits in an i32.
    double bound = std::isnan(lower) ? 0.0 : std::trunc(lower);
    if (bound < static_cast<double>(INT32_MIN))
        bound = static_cast<double>(INT32_MIN);
    if (bound > static_cast<double>(INT32_MAX - 360))
        bound = static_cast<double>(INT32_MAX - 360);
    const auto low = static_cast<std::int64_t>(bound);
    const std::int64_t high = low + 360;
    std::int64_t x = angle;
    if (x < low)
        x += 360 * ((low - x - 1) / 360 + 1);
    else if (x >= high)
        x -= 360 * ((x - high) / 360 + 1);
    return static_cast<std::int32_t>(x);
}
