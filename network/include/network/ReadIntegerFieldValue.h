#pragma once

// Reading one field of a host row as a 32-bit integer, as the readers of a solve's traversal
// result do.

#include "platform/com/Automation.h"
#include "platform/com/HResult.h"

#include <cstdint>

namespace rovadel::host
{
struct IRowBuffer;
}

// A host value of a type the reader cannot take as the number it needs.
inline constexpr HRESULT DIRECTIONS_E_BAD_VALUE_TYPE = MakeHResult(0x80045022u);

// The value of field index of row: VT_I2 sign-extended, VT_I4 as it is, VT_R4 and VT_R8 truncated
// toward zero, VT_BOOL 1 for VARIANT_TRUE and 0 otherwise; S_OK with the value written. A null
// row gives E_POINTER, a failed value request its HRESULT; any other type (VT_NULL included), and
// a float that is no number or lies outside the 32-bit range, gives DIRECTIONS_E_BAD_VALUE_TYPE.
// value is left unchanged on failure.
HRESULT
ReadIntegerFieldValue(rovadel::host::IRowBuffer* row, std::uint32_t field, std::uint32_t* value);
