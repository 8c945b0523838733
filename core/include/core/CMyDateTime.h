#pragma once

// OLE automation dates: a double counting days since midnight of 30 December 1899, the time of
// day as the fraction (for negative dates the whole part gives the day and the absolute fraction
// the time of day), with a validity status. The same value carries day counts (durations, UTC
// offsets) for the date arithmetic.

#include "core/CMyString.h"

#include <cstdint>

// Dates this type can convert and format: 1 January 100 to 31 December 9999.
inline constexpr double kMinOleDate = -657434.0;
inline constexpr double kMaxOleDate = 2958465.0;
// Day spans: at most this many days either way.
inline constexpr double kMaxDaySpan = 3615897.0;

// The calendar fields of a date, in this order.
struct SCalendarFields
{
    std::uint32_t second;
    std::uint32_t minute;
    std::uint32_t hour;
    std::uint32_t day;   // 1..31
    std::uint32_t month; // 1..12
    std::uint32_t year;
    std::uint32_t dayOfWeek; // 1 = Sunday .. 7 = Saturday
    std::uint32_t dayOfYear; // 1..366
    std::uint32_t reserved;  // always 0
};

// The OLE date of a proleptic Gregorian calendar date and time (year 0..9999); false when a field
// is out of range (29 February of a year that is not a leap year included).
bool DateFromCalendar(std::uint16_t year,
                      std::uint16_t month,
                      std::uint16_t day,
                      std::uint16_t hour,
                      std::uint16_t minute,
                      std::uint16_t second,
                      double* date);

// The calendar fields of an OLE date, rounded to the nearest second; false (fields untouched)
// outside kMinOleDate..kMaxOleDate.
bool CalendarFromDate(double date, SCalendarFields* fields);

class CMyDateTime
{
  public:
    enum Status : std::int32_t
    {
        valid = 0,
        invalid = 1,
        null = 2
    };

    CMyDateTime() = default;
    CMyDateTime(double value, std::int32_t state = valid) : date(value), status(state) {}

    // The current local time; invalid when it cannot be had or converted.
    static CMyDateTime GetCurrentTime();

    // Adds a span of days in place: null when either side is null (date 0.0), invalid when either
    // side is invalid (date 0.0); a valid sum outside kMinOleDate..kMaxOleDate is invalid (the sum
    // kept), so that every valid result can be converted and formatted.
    CMyDateTime& AddDays(const CMyDateTime& span);
    CMyDateTime& AddDays(double days) { return AddDays(CMyDateTime(days)); }

    // The C library's wcsftime of the date (the process's LC_TIME locale), at most 128
    // characters; empty for a null or invalid date, a failed conversion or an empty result.
    CMyString Format(const char16_t* format) const;

    bool IsValid() const { return status == valid; }

    double date = 0.0;
    std::int32_t status = valid;
};
