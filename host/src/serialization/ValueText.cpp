// Machine text of values in the XML and JSON forms.

#include "serialization/ValueText.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <string>

namespace rovadel::host::detail
{
namespace
{
// The OLE date epoch 1899-12-30 as days since 1970-01-01.
constexpr std::int64_t kOleEpochUnixDays = -25569;

// Turns each char into one UTF-16 unit, which is right for ASCII only, such as the snprintf text
// of FormatDate.
std::u16string Widen(std::string_view text) { return std::u16string(text.begin(), text.end()); }

// Adds the ASCII text (a number's, at most 400 characters) to out in one piece: widened on the
// stack and appended, without filling out's new room first.
void AppendWide(std::u16string& out, std::string_view text)
{
    char16_t wide[400];
    // Text past 400 characters would be cut here; the number buffers in this file hold 400 or 24,
    // so none reaches the limit.
    const std::size_t n = std::min(text.size(), std::size(wide));
    std::copy_n(text.begin(), n, wide);
    out.append(wide, n);
}

// Narrow ASCII of text with XML whitespace trimmed; nullopt for any other non-ASCII unit.
std::optional<std::string> Narrow(std::u16string_view text)
{
    const auto isSpace = [](char16_t c)
    { return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r'; };
    // Only the ends are trimmed: a blank inside the value stays and makes the number parse fail
    // later.
    while (!text.empty() && isSpace(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isSpace(text.back()))
        text.remove_suffix(1);
    std::string narrow;
    narrow.reserve(text.size());
    for (const char16_t c : text)
    {
        // Tested before the cast, which keeps only the low byte: U+0131 would otherwise turn into
        // 0x31, the digit 1.
        if (c >= 0x80)
            return std::nullopt;
        narrow += static_cast<char>(c);
    }
    return narrow;
}

// An OLE date as a day (days since 1899-12-30, the calendar day) and a second of that day.
void SplitDate(DATE value, std::int64_t& day, std::int64_t& second)
{
    // An OLE date counts its time away from zero on both sides of the epoch, so the fraction is
    // taken without its sign: -1.25 is day -1 at 06:00 (21600 seconds), not 18:00 of day -2.
    const double whole = std::trunc(value);
    day = static_cast<std::int64_t>(whole);
    second = static_cast<std::int64_t>(std::llround(std::fabs(value - whole) * 86400.0));
    // Rounding can reach a full 86400 seconds, as for 23:59:59.7; that becomes midnight of the
    // next day, so second stays within 0 to 86399.
    if (second >= 86400)
    {
        second -= 86400;
        day += 1;
    }
}

// The inverse of SplitDate: before the epoch the time is subtracted, so day -1 with 21600 seconds
// gives -1.25, while day 1 gives 1.25.
DATE JoinDate(std::int64_t day, double seconds)
{
    const double time = seconds / 86400.0;
    return day >= 0 ? static_cast<double>(day) + time : static_cast<double>(day) - time;
}

// Succeeds only when from_chars consumes the whole text. Empty text, trailing characters ("1.5"
// read as an integer) and values out of T's range ("3000000000" as a 32-bit integer) all give
// nullopt.
template <class T> std::optional<T> ParseNumber(std::string_view text)
{
    T value{};
    const char* end = text.data() + text.size();
    const auto [at, error] = std::from_chars(text.data(), end, value);
    if (error != std::errc() || at != end || text.empty())
        return std::nullopt;
    return value;
}
} // namespace

// Counts in years that start on 1 March, so the leap day comes last, and in eras of 400 years,
// each 146097 days long. 1970-01-01 becomes year 1969, era 4, year 369 of the era, day 306 of that
// year: 584388 + 135080 - 719468 = 0. Month and day are not checked; ParseDate relies on 31 April
// coming out as 1 May.
std::int64_t DaysFromCivil(std::int64_t y, unsigned m, unsigned d)
{
    y -= m <= 2;
    // Division truncates toward zero, so negative years are shifted first to round down; yoe then
    // stays within 0 to 399.
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const auto yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

// Undoes DaysFromCivil with the same March-based years and eras. Day 0 becomes 719468: era 4, day
// 135080 of the era, year 369, day 306 of the year, month index 10, hence 1 January, and the year
// moves from 1969 to 1970.
void CivilFromDays(std::int64_t z, std::int64_t& y, unsigned& m, unsigned& d)
{
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const auto doe = static_cast<unsigned>(z - era * 146097);
    // Takes the leap days out before dividing by 365; without these corrections the last days of a
    // long era would land in a later year.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    y = static_cast<std::int64_t>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    m = mp < 10 ? mp + 3 : mp - 9;
    // January and February belong to the March-based year before, so the civil year is one higher
    // for them.
    y += m <= 2;
}

void AppendDouble(std::u16string& out, double value)
{
    if (std::isnan(value))
    {
        out += u"NaN";
        return;
    }
    if (std::isinf(value))
    {
        out += value > 0 ? u"INF" : u"-INF";
        return;
    }
    // Plain notation where people expect it, the exponent form for very large and small values;
    // either way the shortest digits that read back as the same double.
    const double magnitude = std::fabs(value);
    // This bound also protects the integer cast below: a double outside the 64-bit range must not
    // reach it. 1e15 itself is written in exponent form, as "1e+15".
    const bool plain = magnitude == 0 || (magnitude >= 1e-5 && magnitude < 1e15);
    // A whole number (not 0, whose sign the shortest form keeps) below 1e15 is exact as an
    // integer and its shortest form is its integer digits: formatted as an integer, at a fraction
    // of the cost.
    if (plain && magnitude != 0 && static_cast<double>(static_cast<std::int64_t>(value)) == value)
    {
        AppendInteger(out, static_cast<std::int64_t>(value));
        return;
    }
    char buffer[400];
    const auto [end, error] =
        plain ? std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed)
              : std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
    AppendWide(out, std::string_view(buffer, static_cast<std::size_t>(end - buffer)));
}

void AppendDoubleDecimals(std::u16string& out, double value, int decimals)
{
    // Values that are not finite need the XML words, and a digit count outside 0 to 17 falls back
    // to the shortest form instead of failing. The upper bound also keeps the text inside the
    // buffer: the largest double takes 309 digits, plus a sign, a point and 17 decimals.
    if (!std::isfinite(value) || decimals < 0 || decimals > 17)
    {
        AppendDouble(out, value);
        return;
    }
    char buffer[400];
    const auto [end, error] =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    std::string_view text(buffer, static_cast<std::size_t>(end - buffer));
    // Zeros are dropped only after a point: "90.00" becomes "90", but "100" written with no
    // decimals must not shrink to "1".
    if (text.find('.') != std::string_view::npos)
    {
        while (text.back() == '0')
            text.remove_suffix(1);
        if (text.back() == '.')
            text.remove_suffix(1);
    }
    // A small negative value can round to zero: -0.001 with two decimals gives "-0.00", trimmed to
    // "-0", and is written as "0".
    AppendWide(out, text == "-0" ? std::string_view("0") : text);
}

void AppendInteger(std::u16string& out, std::int64_t value)
{
    // The longest 64-bit value, the minimum, takes 20 characters with its sign, so 24 are enough.
    char buffer[24];
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
    AppendWide(out, std::string_view(buffer, static_cast<std::size_t>(end - buffer)));
}

std::u16string FormatDouble(double value)
{
    std::u16string text;
    AppendDouble(text, value);
    return text;
}

std::u16string FormatDoubleDecimals(double value, int decimals)
{
    std::u16string text;
    AppendDoubleDecimals(text, value, decimals);
    return text;
}

std::u16string FormatInteger(std::int64_t value)
{
    std::u16string text;
    AppendInteger(text, value);
    return text;
}

// Splits the date into a day and a second, then moves the day to the 1970 count for CivilFromDays.
// 2.25 is day 2 and second 21600, unix day -25567, and comes out as "1900-01-01T06:00:00".
std::u16string FormatDate(DATE value)
{
    std::int64_t day = 0;
    std::int64_t second = 0;
    SplitDate(value, day, second);
    std::int64_t y = 0;
    unsigned m = 0;
    unsigned d = 0;
    CivilFromDays(day + kOleEpochUnixDays, y, m, d);
    const long long hour = second / 3600;
    // The layout below has room for exactly four year digits; the width in "%04lld" is a minimum,
    // so year 10000 keeps all five.
    if (y < 0 || y > 9999 || hour > 99)
    {
        char buffer[64];
        std::snprintf(buffer, sizeof buffer, "%04lld-%02u-%02uT%02lld:%02lld:%02lld",
                      static_cast<long long>(y), m, d, hour, static_cast<long long>(second / 60 % 60),
                      static_cast<long long>(second % 60));
        return Widen(buffer);
    }
    // The same text digit by digit, as snprintf writes it for a year of four digits.
    std::u16string text(19, u'0');
    // Fills a field from its last digit to its first, so a short number gets leading zeros: 7 in
    // two digits becomes "07".
    const auto put = [&](std::size_t at, unsigned number, std::size_t digits)
    {
        for (std::size_t i = digits; i-- > 0; number /= 10)
            text[at + i] = static_cast<char16_t>(u'0' + number % 10);
    };
    put(0, static_cast<unsigned>(y), 4);
    text[4] = u'-';
    put(5, m, 2);
    text[7] = u'-';
    put(8, d, 2);
    text[10] = u'T';
    put(11, static_cast<unsigned>(hour), 2);
    text[13] = u':';
    put(14, static_cast<unsigned>(second / 60 % 60), 2);
    text[16] = u':';
    put(17, static_cast<unsigned>(second % 60), 2);
    return text;
}

std::optional<double> ParseDouble(std::u16string_view text)
{
    const std::optional<std::string> narrow = Narrow(text);
    if (!narrow)
        return std::nullopt;
    // These words are matched exactly and in this case only; "inf" falls through to the character
    // check and is refused.
    if (*narrow == "INF" || *narrow == "+INF")
        return HUGE_VAL;
    if (*narrow == "-INF")
        return -HUGE_VAL;
    if (*narrow == "NaN")
        return std::nan("");
    // from_chars reads "inf" and "nan" in any case, which are no XML numbers.
    for (const char c : *narrow)
        if (!((c >= '0' && c <= '9') || c == '.' || c == '-' || c == '+' || c == 'e' || c == 'E'))
            return std::nullopt;
    std::string_view digits(*narrow);
    // from_chars takes a leading minus but no plus, so a plus is removed first.
    if (!digits.empty() && digits.front() == '+')
        digits.remove_prefix(1);
    return ParseNumber<double>(digits);
}

std::optional<std::int32_t> ParseInt32(std::u16string_view text)
{
    const std::optional<std::string> narrow = Narrow(text);
    if (!narrow)
        return std::nullopt;
    std::string_view digits(*narrow);
    if (!digits.empty() && digits.front() == '+')
        digits.remove_prefix(1);
    return ParseNumber<std::int32_t>(digits);
}

std::optional<bool> ParseBoolean(std::u16string_view text)
{
    const std::optional<std::string> narrow = Narrow(text);
    if (!narrow)
        return std::nullopt;
    if (*narrow == "true" || *narrow == "1")
        return true;
    if (*narrow == "false" || *narrow == "0")
        return false;
    return std::nullopt;
}

// Builds the day from the first ten characters and adds the optional time. A final "Z" is dropped
// without shifting the time, and an offset such as "+02:00" is refused.
std::optional<DATE> ParseDate(std::u16string_view text)
{
    std::optional<std::string> narrow = Narrow(text);
    if (!narrow)
        return std::nullopt;
    std::string& s = *narrow;
    if (!s.empty() && s.back() == 'Z')
        s.pop_back();
    // Reads one field at a fixed position; a field past the end, or one holding a letter or blank,
    // gives nullopt.
    const auto digits = [&](std::size_t at, std::size_t count) -> std::optional<int>
    {
        if (at + count > s.size())
            return std::nullopt;
        return ParseNumber<int>(std::string_view(s).substr(at, count));
    };
    // The length test must come first, since it makes the two index reads valid.
    if (s.size() < 10 || s[4] != '-' || s[7] != '-')
        return std::nullopt;
    const std::optional<int> year = digits(0, 4);
    const std::optional<int> month = digits(5, 2);
    const std::optional<int> dayOfMonth = digits(8, 2);
    if (!year || !month || !dayOfMonth || *month < 1 || *month > 12 || *dayOfMonth < 1 ||
        *dayOfMonth > 31)
        return std::nullopt;
    // Converting to a day number and back exposes days the month lacks: 2023-02-29 returns as 1
    // March and no longer matches.
    const std::int64_t unixDay =
        DaysFromCivil(*year, static_cast<unsigned>(*month), static_cast<unsigned>(*dayOfMonth));
    std::int64_t yy = 0;
    unsigned mm = 0;
    unsigned dd = 0;
    CivilFromDays(unixDay, yy, mm, dd);
    if (mm != static_cast<unsigned>(*month) || dd != static_cast<unsigned>(*dayOfMonth))
        return std::nullopt; // 31 April and the like
    double seconds = 0;
    if (s.size() > 10)
    {
        if (s.size() < 19 || s[10] != 'T' || s[13] != ':' || s[16] != ':')
            return std::nullopt;
        const std::optional<int> hour = digits(11, 2);
        const std::optional<int> minute = digits(14, 2);
        const std::optional<int> second = digits(17, 2);
        if (!hour || !minute || !second || *hour > 23 || *minute > 59 || *second > 59)
            return std::nullopt;
        seconds = *hour * 3600.0 + *minute * 60.0 + *second;
        if (s.size() > 19)
        {
            if (s[19] != '.' || s.size() == 20)
                return std::nullopt;
            // The text passed on includes the point, so ".25" is read as 0.25 and added to the
            // whole seconds.
            const std::optional<double> fraction =
                ParseNumber<double>(std::string_view(s).substr(19));
            if (!fraction)
                return std::nullopt;
            seconds += *fraction;
        }
    }
    return JoinDate(unixDay - kOleEpochUnixDays, seconds);
}

// Unlike SplitDate, this needs no carry: a fraction rounded up to 86400000 simply adds one full
// day to the sum. 25569.5 is unix day 0 plus 43200000 milliseconds.
std::int64_t DateToUnixMilliseconds(DATE value)
{
    const double whole = std::trunc(value);
    const double fraction = std::fabs(value - whole);
    const auto day = static_cast<std::int64_t>(whole) + kOleEpochUnixDays;
    return day * 86400000 + static_cast<std::int64_t>(std::llround(fraction * 86400000.0));
}

DATE UnixMillisecondsToDate(std::int64_t milliseconds)
{
    std::int64_t day = milliseconds / 86400000;
    std::int64_t rest = milliseconds % 86400000;
    // Division truncates toward zero, so times before 1970 leave a negative rest. For -1 the day
    // goes from 0 to -1 and the rest becomes 86399999, the last millisecond of 1969-12-31;
    // JoinDate needs such a rest counted from midnight.
    if (rest < 0)
    {
        rest += 86400000;
        day -= 1;
    }
    return JoinDate(day - kOleEpochUnixDays, static_cast<double>(rest) / 1000.0);
}
} // namespace rovadel::host::detail
