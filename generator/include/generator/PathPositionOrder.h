#pragma once

// The three position tests of recognition, conflict resolution, route items and the output: the
// end of element i and the start of element i + 1 are the same position; fractions compare
// exactly.

#include "route/SPathPosition.h"

// Equal element and fraction, or (i, 1.0) against (i + 1, 0.0) either way.
inline bool IsSamePosition(const SPathPosition& a, const SPathPosition& b) noexcept
{
    return a == b;
}

// False when the two are the same position; else a's element is greater, or the elements are
// equal and a's fraction is greater.
inline bool IsPositionAfter(const SPathPosition& a, const SPathPosition& b) noexcept
{
    return b < a;
}

// The mirror of IsPositionAfter.
inline bool IsPositionBefore(const SPathPosition& a, const SPathPosition& b) noexcept
{
    return a < b;
}
