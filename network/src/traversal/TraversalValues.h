#pragma once

// The value conversion of the traversal-result readers: host VARIANTs of the numeric types taken
// as 32-bit integers or doubles.

#include "platform/com/Automation.h"

#include <cmath>
#include <cstdint>

namespace rovadel::network::detail
{
// VT_I2 (sign-extended), VT_I4, VT_R4 and VT_R8 (truncated toward zero), VT_BOOL (1 for
// VARIANT_TRUE, else 0) as the 32 bits of an integer; false for any other type and for a float
// that is no number or lies outside both the signed and the unsigned 32-bit range.
inline bool VariantToInteger32(const VARIANT& v, std::uint32_t* out) noexcept
{
    double d = 0.0;
    switch (v.vt)
    {
    case VT_I2:
        *out = static_cast<std::uint32_t>(static_cast<std::int32_t>(v.iVal));
        return true;
    case VT_I4:
        *out = static_cast<std::uint32_t>(v.lVal);
        return true;
    case VT_BOOL:
        *out = v.boolVal == VARIANT_TRUE ? 1u : 0u;
        return true;
    case VT_R4:
        d = static_cast<double>(v.fltVal);
        break;
    case VT_R8:
        d = v.dblVal;
        break;
    default:
        return false;
    }
    d = std::trunc(d);
    if (!(d >= -2147483648.0 && d <= 4294967295.0))
        return false;
    *out = static_cast<std::uint32_t>(static_cast<std::int64_t>(d));
    return true;
}

inline bool VariantToInt32(const VARIANT& v, std::int32_t* out) noexcept
{
    std::uint32_t bits = 0;
    if (!VariantToInteger32(v, &bits))
        return false;
    *out = static_cast<std::int32_t>(bits);
    return true;
}

// The same types widened to a double; false for any other type.
inline bool VariantToDouble(const VARIANT& v, double* out) noexcept
{
    switch (v.vt)
    {
    case VT_I2:
        *out = v.iVal;
        return true;
    case VT_I4:
        *out = v.lVal;
        return true;
    case VT_R4:
        *out = v.fltVal;
        return true;
    case VT_R8:
        *out = v.dblVal;
        return true;
    case VT_BOOL:
        *out = v.boolVal == VARIANT_TRUE ? 1.0 : 0.0;
        return true;
    default:
        return false;
    }
}
} // namespace rovadel::network::detail
