#pragma once

// Reading the values of user-editable tables for the exporter: a field that is absent (index -1)
// or a null value reads as absent; any other value is converted to the type asked for, and a
// value that does not convert is answered with the conversion's HRESULT (DISP_E_TYPEMISMATCH,
// DISP_E_OVERFLOW) instead of being guessed.

#include "host/geodatabase/Tables.h"
#include "platform/com/Automation.h"
#include "platform/com/AutomationOwners.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace rovadel::engine::detail
{
// The index of the field of that name in features; -1 when it has none (or for a null class).
std::int32_t FieldIndexOf(rovadel::host::IFeatureClass* features, std::u16string_view name);
// prefix followed by name, as the fields named after an attribute are ("Attr_" + "Minutes");
// prefix alone for a null name.
std::u16string PrefixedName(std::u16string_view prefix, const char16_t* name);

// The value of field index of row into value (VT_EMPTY for index -1). A failing read is answered.
HRESULT ReadRowValue(rovadel::host::IRowBuffer* row, std::int32_t index, VARIANT* value);

// value converted to type into converted: S_OK; S_FALSE (converted empty) for an empty or null
// value; the conversion's failure.
HRESULT
ConvertExportValue(const VARIANT& value, VARTYPE type, rovadel::com::VariantOwner& converted);

// value as a double or an OLE date (an empty or null value leaves the result empty). The
// conversion's failure is answered.
HRESULT ConvertDouble(const VARIANT& value, std::optional<double>& out);
HRESULT ConvertDate(const VARIANT& value, std::optional<DATE>& out);

// The value of field index of row as a double, a 32-bit integer, an OLE date or a text (an
// absent value leaves the result empty). The read's or conversion's failure is answered.
HRESULT ReadDouble(rovadel::host::IRowBuffer* row, std::int32_t index, std::optional<double>& out);
HRESULT
ReadInteger(rovadel::host::IRowBuffer* row, std::int32_t index, std::optional<std::int32_t>& out);
HRESULT ReadDate(rovadel::host::IRowBuffer* row, std::int32_t index, std::optional<DATE>& out);
HRESULT ReadText(rovadel::host::IRowBuffer* row, std::int32_t index, rovadel::com::BstrOwner& out);
} // namespace rovadel::engine::detail
