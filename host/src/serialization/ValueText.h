#pragma once

// Machine text of values in the XML and JSON forms: locale-independent, and read back strictly.

#include "platform/com/Automation.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace rovadel::host::detail
{
// The shortest text that reads back as the same double ("1.5", "1e+300"); infinities and NaN as
// XML Schema writes them ("INF", "-INF", "NaN").
std::u16string FormatDouble(double value);
// At most `decimals` digits after the point, trailing zeros dropped ("12.35", "90").
std::u16string FormatDoubleDecimals(double value, int decimals);
std::u16string FormatInteger(std::int64_t value);
// The same texts added to the end of out, with no string of their own.
void AppendDouble(std::u16string& out, double value);
void AppendDoubleDecimals(std::u16string& out, double value, int decimals);
void AppendInteger(std::u16string& out, std::int64_t value);
// An OLE automation date as "YYYY-MM-DDTHH:MM:SS" (to the nearest second).
std::u16string FormatDate(DATE value);

// The readers accept surrounding XML whitespace and nothing else around the value.
std::optional<double> ParseDouble(std::u16string_view text);
std::optional<std::int32_t> ParseInt32(std::u16string_view text);
// "true", "false", "1", "0".
std::optional<bool> ParseBoolean(std::u16string_view text);
// "YYYY-MM-DDTHH:MM:SS" with an optional fraction of a second and an optional "Z"; also a date
// alone ("YYYY-MM-DD").
std::optional<DATE> ParseDate(std::u16string_view text);

// Days since 1970-01-01 of a civil date, and the civil date of such a day (proleptic Gregorian).
std::int64_t DaysFromCivil(std::int64_t y, unsigned m, unsigned d);
void CivilFromDays(std::int64_t z, std::int64_t& y, unsigned& m, unsigned& d);

// Days since 1970-01-01 of an OLE date's calendar day plus its time, as milliseconds (for JSON).
std::int64_t DateToUnixMilliseconds(DATE value);
DATE UnixMillisecondsToDate(std::int64_t milliseconds);
} // namespace rovadel::host::detail
