#pragma once

// SPathPosition: a position along a path: an element index and the fraction (0 to 1) of that
// element. (i, 1.0) and (i + 1, 0.0) denote the same point and compare equal; otherwise positions
// order by element index, then by fraction. Fractions compare exactly.

#include <cstdint>
#include <limits>

struct SPathPosition
{
    std::uint32_t element = 0xFFFFFFFFu;
    double fraction = std::numeric_limits<double>::max();

    // The value that means "no position".
    constexpr SPathPosition() noexcept = default;
    constexpr SPathPosition(std::uint32_t elementIndex, double elementFraction) noexcept
        : element(elementIndex), fraction(elementFraction)
    {
    }

    static constexpr SPathPosition None() noexcept { return SPathPosition(); }
    constexpr bool IsNone() const noexcept
    {
        return element == 0xFFFFFFFFu && fraction == std::numeric_limits<double>::max();
    }

    friend constexpr bool operator==(const SPathPosition& a, const SPathPosition& b) noexcept
    {
        if (a.element == b.element)
            return a.fraction == b.fraction;
        return IsSeam(a, b) || IsSeam(b, a);
    }
    friend constexpr bool operator<(const SPathPosition& a, const SPathPosition& b) noexcept
    {
        if (a == b)
            return false;
        if (a.element != b.element)
            return a.element < b.element;
        return a.fraction < b.fraction;
    }
    friend constexpr bool operator>(const SPathPosition& a, const SPathPosition& b) noexcept
    {
        return b < a;
    }
    friend constexpr bool operator<=(const SPathPosition& a, const SPathPosition& b) noexcept
    {
        return !(b < a);
    }
    friend constexpr bool operator>=(const SPathPosition& a, const SPathPosition& b) noexcept
    {
        return !(a < b);
    }

  private:
    // The end of element i is the start of element i + 1.
    static constexpr bool IsSeam(const SPathPosition& end, const SPathPosition& start) noexcept
    {
        return end.element != 0xFFFFFFFFu && start.element == end.element + 1 &&
               end.fraction == 1.0 && start.fraction == 0.0;
    }
};
