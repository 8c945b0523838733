#pragma once

// Values of the rows a network description holds (host::ClassRow), by field name, as the scenario
// tests read the imported streets:
//
//   for (const host::ClassRow& row : streets.rows)
//       if (RowText(row, u"FullName") == u"Main Street" && RowInteger(row, u"NoCarsFT") == 0) ...

#include "host/network/NetworkDescription.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

namespace rovadel::test
{
// The value of field in row; null where the row leaves it out (NULL).
inline const host::FieldValue* RowValue(const host::ClassRow& row, std::u16string_view field)
{
    for (const auto& value : row.values)
        if (value.first == field)
            return &value.second;
    return nullptr;
}

// field's integer; 0 where it is NULL or not an integer.
inline std::int32_t RowInteger(const host::ClassRow& row, std::u16string_view field)
{
    const host::FieldValue* v = RowValue(row, field);
    const auto* i = v ? std::get_if<std::int32_t>(v) : nullptr;
    return i ? *i : 0;
}

// field's number (an integer or a double); 0 where it is NULL or a text.
inline double RowNumber(const host::ClassRow& row, std::u16string_view field)
{
    const host::FieldValue* v = RowValue(row, field);
    if (v == nullptr)
        return 0.0;
    if (const auto* i = std::get_if<std::int32_t>(v))
        return *i;
    if (const auto* d = std::get_if<double>(v))
        return *d;
    return 0.0;
}

// field's text; empty where it is NULL or not a text.
inline std::u16string RowText(const host::ClassRow& row, std::u16string_view field)
{
    const host::FieldValue* v = RowValue(row, field);
    const auto* t = v ? std::get_if<std::u16string>(v) : nullptr;
    return t ? *t : std::u16string();
}
} // namespace rovadel::test
