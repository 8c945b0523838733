#pragma once

// Whole-degree angle arithmetic.

#include <cstdint>

// Brings angle (whole degrees) into [L, L + 360) by whole multiples of 360, L being lower
// truncated toward zero (lower is clamped to the i32 range; NaN counts as 0).
std::int32_t NormalizeAngleFrom(std::int32_t angle, double lower);
