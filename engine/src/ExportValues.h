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

namespace rovadel::engine::detail
{
// The value of field index of row into value (VT_EMPTY for index -1). A failing read is answered.
HRESULT ReadRowValue(rovadel::host::IRowBuffer* row, std::int32_t index, VARIANT* value);

// value converted to type into converted: S_OK; S_FALSE (converted empty) for an empty or null
// value; the conversion's failure.
HRESULT
ConvertExportValue(const VARIANT& value, VARTYPE type, rovadel::com::VariantOwner& converted);

// The value of field index of row as a double, a 32-bit integer, an OLE date or a text (an
// absent value leaves the result empty). The read's or conversion's failure is answered.
HRESULT ReadDouble(rovadel::host::IRowBuffer* row, std::int32_t index, std::optional<double>& out);
HRESULT
ReadInteger(rovadel::host::IRowBuffer* row, std::int32_t index, std::optional<std::int32_t>& out);
HRESULT ReadDate(rovadel::host::IRowBuffer* row, std::int32_t index, std::optional<DATE>& out);
HRESULT ReadText(rovadel::host::IRowBuffer* row, std::int32_t index, rovadel::com::BstrOwner& out);
} // namespace rovadel::engine::detail
