#pragma once

// Conversions over host rows and units shared by the route input, the agents and the engine.

#include "platform/com/Automation.h"
#include "platform/com/HResult.h"

#include <cstdint>

namespace rovadel::host
{
struct IClass;
struct IRowBuffer;
} // namespace rovadel::host

// A field the reader looks for is missing.
inline constexpr HRESULT DIRECTIONS_E_FIELD_MISSING = MakeHResult(0x80045003u);

// The factor that turns a value in unit code (a length-unit or time-unit code) into miles or
// seconds: true with the factor, false (factor untouched) for a unit without one (miles, seconds,
// speeds, unknown codes). Unit 0 answers true with 0.0.
bool GetUnitConversionFactor(std::int32_t unit, double* factor);

// The value of field index as a double: VT_I2, VT_I4, VT_R4, VT_R8, VT_BOOL (1.0 for true);
// E_POINTER for a null row, a failed read's HRESULT, DIRECTIONS_E_BAD_VALUE_TYPE for other types
// (value untouched).
HRESULT ReadDoubleFieldValue(rovadel::host::IRowBuffer* row, std::int32_t field, double* value);

// The named field's value, which must be a date (VT_DATE): S_OK; E_POINTER for a null row,
// DIRECTIONS_E_FIELD_MISSING when the row's fields lack the name, DIRECTIONS_E_BAD_VALUE_TYPE for
// another type.
HRESULT ReadDateFieldValue(const char16_t* name, rovadel::host::IRowBuffer* row, double* date);

// The named field's value in the unit: 0.0 when the table lacks the field or the value cannot be
// read; a value not above 0 as read; a positive value times the unit's factor when it has one.
void ReadMeasureFieldValue(rovadel::host::IClass* table,
                           const char16_t* name,
                           std::int32_t unit,
                           rovadel::host::IRowBuffer* row,
                           double* value);
