#pragma once

// Conversions over host rows and units shared by the route input, the agents and the engine: unit
// factors, the public codes of the generator's string types and maneuver types, typed reads of
// row values, and the host's point and envelope objects.

#include "host/geometry/Envelope.h"
#include "host/geometry/Point.h"
#include "network/ReadIntegerFieldValue.h"
#include "platform/com/Automation.h"
#include "platform/com/ComPtr.h"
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

// The public string type (tovuDST) of a generator string type (a string tag,
// generator/DirStringTags.h): 0, 6, 19 and 20 are general texts; S_OK, or E_UNEXPECTED (type
// untouched) for a code outside 0 to 20.
HRESULT MapStringType(std::uint32_t code, std::int32_t* type);

// The public maneuver type (tovuDMT) of a generator maneuver code (the public value plus one): a
// code from 2 to 32 gives code - 1, every other code tovuDMTUnknown (0).
std::int32_t MapManeuverType(std::uint32_t code) noexcept;

// The value of field index as a double: VT_I2, VT_I4, VT_R4, VT_R8, VT_BOOL (1.0 for true);
// E_POINTER for a null row, a failed read's HRESULT, DIRECTIONS_E_BAD_VALUE_TYPE for other types
// (value untouched).
HRESULT ReadDoubleFieldValue(rovadel::host::IRowBuffer* row, std::int32_t field, double* value);

// The value of field index as a 32-bit integer: VT_I2 and VT_I4 as they are, VT_R4 and VT_R8
// truncated toward zero, VT_BOOL 1 for VARIANT_TRUE and 0 otherwise. The rules and failures of
// network/ReadIntegerFieldValue.h, whose reader it is: E_POINTER for a null row, a failed read's
// HRESULT, DIRECTIONS_E_BAD_VALUE_TYPE for other types (value untouched).
HRESULT
ReadIntegerFieldValue(rovadel::host::IRowBuffer* row, std::int32_t field, std::int32_t* value);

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

// A new host point (ids::CLSID_Point, created and run as host objects are), empty and without
// spatial reference; null when any step fails, with that step's HRESULT in *failure when given.
ComPtr<rovadel::host::IPoint> CreatePointObject(HRESULT* failure = nullptr);
// A new, empty host envelope (ids::CLSID_Envelope), as CreatePointObject.
ComPtr<rovadel::host::IEnvelope> CreateEnvelopeObject(HRESULT* failure = nullptr);
