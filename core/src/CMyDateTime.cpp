/*
 * Converts between calendar fields and a date number whose whole part counts days from 30 December
 * 1899 and whose fraction is the time of day, then builds the current time, addition and
 * formatting on those two conversions. DateFromCalendar and CalendarFromDate reject unusable input
 * by returning false without writing their output. CMyDateTime carries a status beside the number,
 * and Format produces text only when that status is valid.
 */
#include "core/CMyDateTime.h"

#include "platform/win/Crt.h"

#include <cmath>
#include <ctime>

namespace
{

// Days before each month (1-based, with a leading 0 and the closing 365).
constexpr std::uint32_t kDaysBeforeMonth[14] = {0,   0,   31,  59,  90,  120, 151,
                                                181, 212, 243, 273, 304, 334, 365};

// Day number of 30 December 1899 in the count that DateFromCalendar uses.
constexpr long kDayNumberOfZeroDate = 693959;
// 30 December 1899 in days from 1 January 1970.
constexpr long kUnixDaysOfZeroDate = -25569;

bool IsLeapYear(std::uint32_t year)
{
    return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}

struct CivilDate
{
    long year;
    unsigned month;
    unsigned day;
};

// Proleptic Gregorian date of a day count from 1 January 1970.
CivilDate CivilFromUnixDays(long days)
{
    // Counts in 400-year eras of 146097 days, with years starting on 1 March so that a leap day
    // comes last. Day 0 becomes 719468, which is era 4, day 135080, year 369 of the era and day
    // 306 of that year; month index 10 then means January, giving 1 January 1970. January and
    // February belong to the next calendar year, hence the final 1.
    days += 719468;
    const long era = (days >= 0 ? days : days - 146096) / 146097;
    const unsigned dayOfEra = static_cast<unsigned>(days - era * 146097);
    const unsigned yearOfEra =
        (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const unsigned dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const unsigned monthIndex = (5 * dayOfYear + 2) / 153;
    const unsigned day = dayOfYear - (153 * monthIndex + 2) / 5 + 1;
    const unsigned month = monthIndex < 10 ? monthIndex + 3 : monthIndex - 9;
    const long year = static_cast<long>(yearOfEra) + era * 400 + (month <= 2 ? 1 : 0);
    return {year, month, day};
}

} // namespace

bool DateFromCalendar(std::uint16_t year,
                      std::uint16_t month,
                      std::uint16_t day,
                      std::uint16_t hour,
                      std::uint16_t minute,
                      std::uint16_t second,
                      double* date)
{
    if (date == nullptr || year > 9999 || month < 1 || month > 12)
        return false;
    const bool leap = IsLeapYear(year);
    std::uint32_t monthLength = kDaysBeforeMonth[month + 1] - kDaysBeforeMonth[month];
    if (leap && month == 2)
        ++monthLength;
    if (day == 0 || day > monthLength || hour > 23 || minute > 59 || second > 59)
        return false;

    // The year terms already include this year's leap day, so it is taken off again for January
    // and February. For 1 January 1900 the sum is 693961, which is day 2 after the zero date is
    // subtracted.
    long n = static_cast<long>(year) * 365 + year / 4 - year / 100 + year / 400 +
             static_cast<long>(kDaysBeforeMonth[month]) + day;
    if (leap && month <= 2)
        --n;
    const long days = n - kDayNumberOfZeroDate;
    // The time of day is measured away from zero on both sides: 06:00 on 29 December 1899 is day
    // -1 with fraction 0.25, stored as -1.25.
    const double fraction = (hour * 3600.0 + minute * 60.0 + second) / 86400.0;
    *date = days >= 0 ? static_cast<double>(days) + fraction : static_cast<double>(days) - fraction;
    return true;
}

bool CalendarFromDate(double date, SCalendarFields* fields)
{
    // Written as a negated range test so that NaN, which fails both comparisons, is rejected too.
    if (fields == nullptr || !(date >= kMinOleDate && date <= kMaxOleDate))
        return false;

    // The whole part gives the day, the absolute fraction the time of day. Rounding to the
    // nearest second carries into the next calendar day, for negative dates too (adding half a
    // second away from zero would move 23:59:59.9 of a negative date back a day instead).
    double whole = std::trunc(date);
    auto seconds = static_cast<long>(std::floor(std::fabs(date - whole) * 86400.0 + 0.5));
    long day = static_cast<long>(whole);
    // A fraction of 0.999999 rounds to 86400 seconds, which must become midnight of the next day
    // rather than hour 24.
    if (seconds >= 86400)
    {
        seconds -= 86400;
        ++day;
    }

    const CivilDate civil = CivilFromUnixDays(day + kUnixDaysOfZeroDate);
    const auto year = static_cast<std::uint32_t>(civil.year);
    SCalendarFields out{};
    out.second = static_cast<std::uint32_t>(seconds % 60);
    out.minute = static_cast<std::uint32_t>(seconds / 60 % 60);
    out.hour = static_cast<std::uint32_t>(seconds / 3600);
    out.day = civil.day;
    out.month = civil.month;
    out.year = year;
    // Sunday is 1 and Saturday 7. The zero date gives 693958 % 7 = 6, so 7, a Saturday.
    out.dayOfWeek = static_cast<std::uint32_t>((day + kDayNumberOfZeroDate - 1) % 7) + 1;
    out.dayOfYear =
        kDaysBeforeMonth[civil.month] + civil.day + (IsLeapYear(year) && civil.month > 2 ? 1 : 0);
    out.reserved = 0;
    *fields = out;
    return true;
}

CMyDateTime CMyDateTime::GetCurrentTime()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    if (now == static_cast<std::time_t>(-1) || !rovadel::crt::localtime(now, local))
        return CMyDateTime(0.0, invalid);
    // A leap second is shown as the last second of its minute.
    const int second = local.tm_sec > 59 ? 59 : local.tm_sec;
    double date = 0.0;
    // The year is checked before it is narrowed to 16 bits, where a value out of range could wrap
    // into an accepted one.
    if (local.tm_year + 1900 < 0 || local.tm_year + 1900 > 9999 ||
        !DateFromCalendar(
            static_cast<std::uint16_t>(local.tm_year + 1900),
            static_cast<std::uint16_t>(local.tm_mon + 1), static_cast<std::uint16_t>(local.tm_mday),
            static_cast<std::uint16_t>(local.tm_hour), static_cast<std::uint16_t>(local.tm_min),
            static_cast<std::uint16_t>(second), &date))
        return CMyDateTime(0.0, invalid);
    return CMyDateTime(date, valid);
}

CMyDateTime& CMyDateTime::AddDays(const CMyDateTime& span)
{
    // Null wins over invalid when the operands differ, so this test has to come first.
    if (status == null || span.status == null)
    {
        status = null;
        date = 0.0;
        return *this;
    }
    if (status != valid || span.status != valid)
    {
        status = invalid;
        date = 0.0;
        return *this;
    }
    const double sum = date + span.date;
    date = sum;
    // A sum outside the range stays in date, but the invalid status keeps Format from using it.
    status = (sum >= kMinOleDate && sum <= kMaxOleDate) ? valid : invalid;
    return *this;
}

CMyString CMyDateTime::Format(const char16_t* format) const
{
    SCalendarFields fields{};
    if (format == nullptr || status != valid || !CalendarFromDate(date, &fields))
        return CMyString();
    std::tm time{};
    time.tm_sec = static_cast<int>(fields.second);
    time.tm_min = static_cast<int>(fields.minute);
    time.tm_hour = static_cast<int>(fields.hour);
    time.tm_mday = static_cast<int>(fields.day);
    // std::tm counts months, weekdays and days of the year from 0 and years from 1900, while the
    // calendar fields start at 1 and hold the full year.
    time.tm_mon = static_cast<int>(fields.month) - 1;
    time.tm_year = static_cast<int>(fields.year) - 1900;
    time.tm_wday = static_cast<int>(fields.dayOfWeek) - 1;
    time.tm_yday = static_cast<int>(fields.dayOfYear) - 1;
    // A negative value says that it is not known whether daylight saving time applies.
    time.tm_isdst = -1;
    // At most 128 characters; a text that does not fit gives the empty string.
    char16_t text[129];
    if (rovadel::crt::wcsftime(text, 129, format, &time) == 0)
        return CMyString();
    return CMyString(text);
}
