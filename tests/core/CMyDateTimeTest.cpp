#include "core/CMyDateTime.h"

#include "LocaleTestSupport.h"

#include <cmath>
#include <ctime>
#include <gtest/gtest.h>
#include <string>

namespace
{

using locale_test::Utf8;

struct CalendarCase
{
    std::uint16_t year, month, day, hour, minute, second;
    bool ok;
    double date;
};

TEST(DateFromCalendar, CalendarToOleDate)
{
    const CalendarCase cases[] = {
        {1899, 12, 30, 0, 0, 0, true, 0.0},
        {1899, 12, 31, 12, 0, 0, true, 1.5},
        {1899, 12, 30, 6, 0, 0, true, 0.25},
        {1899, 12, 29, 6, 0, 0, true, -1.25},
        {1900, 1, 1, 0, 0, 0, true, 2.0},
        {1900, 2, 29, 0, 0, 0, false, 0.0}, // 1900 is no leap year
        {2000, 2, 29, 0, 0, 0, true, 36585.0},
        {2000, 3, 1, 18, 0, 0, true, 36586.75},
        {9999, 12, 31, 0, 0, 0, true, 2958465.0},
        {100, 1, 1, 0, 0, 0, true, -657434.0},
        {10000, 1, 1, 0, 0, 0, false, 0.0},
        {2024, 13, 1, 0, 0, 0, false, 0.0},
        {2024, 0, 1, 0, 0, 0, false, 0.0},
        {2024, 4, 31, 0, 0, 0, false, 0.0},
        {2024, 4, 0, 0, 0, 0, false, 0.0},
        {2024, 4, 1, 24, 0, 0, false, 0.0},
        {2024, 4, 1, 0, 60, 0, false, 0.0},
        {2024, 4, 1, 0, 0, 60, false, 0.0},
    };
    for (const CalendarCase& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.year << "-" << c.month << "-" << c.day << " " << c.hour
                                        << ":" << c.minute << ":" << c.second);
        double date = -99.0;
        ASSERT_EQ(DateFromCalendar(c.year, c.month, c.day, c.hour, c.minute, c.second, &date),
                  c.ok);
        if (c.ok)
        {
            EXPECT_DOUBLE_EQ(date, c.date);
        }
    }
}

struct DateCase
{
    double date;
    bool ok;
    std::uint32_t year, month, day, hour, minute, second, dayOfWeek, dayOfYear;
};

TEST(CalendarFromDate, OleDateToCalendar)
{
    const DateCase cases[] = {
        {0.0, true, 1899, 12, 30, 0, 0, 0, 7, 364},
        {1.5, true, 1899, 12, 31, 12, 0, 0, 1, 365},
        {-0.25, true, 1899, 12, 30, 6, 0, 0, 7, 364},
        {-1.25, true, 1899, 12, 29, 6, 0, 0, 6, 363},
        {36585.0, true, 2000, 2, 29, 0, 0, 0, 3, 60},
        {36586.5, true, 2000, 3, 1, 12, 0, 0, 4, 61},
        {2958465.0, true, 9999, 12, 31, 0, 0, 0, 6, 365},
        {-657434.0, true, 100, 1, 1, 0, 0, 0, 6, 1},
        {2958465.00001, false, 0, 0, 0, 0, 0, 0, 0, 0},
        {-657434.00001, false, 0, 0, 0, 0, 0, 0, 0, 0},
        {std::nan(""), false, 0, 0, 0, 0, 0, 0, 0, 0},
        // 1.2 seconds past midnight, and 0.4 seconds before it: the nearest second.
        {2.0 + 1.2 / 86400, true, 1900, 1, 1, 0, 0, 1, 2, 1},
        {2.0 - 0.4 / 86400, true, 1900, 1, 1, 0, 0, 0, 2, 1},
    };
    for (const DateCase& c : cases)
    {
        SCOPED_TRACE(testing::Message() << std::hexfloat << c.date);
        SCalendarFields fields{};
        ASSERT_EQ(CalendarFromDate(c.date, &fields), c.ok);
        if (!c.ok)
            continue;
        EXPECT_EQ(fields.year, c.year);
        EXPECT_EQ(fields.month, c.month);
        EXPECT_EQ(fields.day, c.day);
        EXPECT_EQ(fields.hour, c.hour);
        EXPECT_EQ(fields.minute, c.minute);
        EXPECT_EQ(fields.second, c.second);
        EXPECT_EQ(fields.dayOfWeek, c.dayOfWeek);
        EXPECT_EQ(fields.dayOfYear, c.dayOfYear);
        EXPECT_EQ(fields.reserved, 0u);
    }
}

TEST(CalendarFromDate, NegativeDateRoundsIntoTheNextDayNotThePreviousOne)
{
    // 30 December 1899 23:59:59.9 is nearest to midnight starting 31 December.
    SCalendarFields fields{};
    ASSERT_TRUE(CalendarFromDate(-(86399.9 / 86400), &fields));
    EXPECT_EQ(fields.day, 31u);
    EXPECT_EQ(fields.month, 12u);
    EXPECT_EQ(fields.hour, 0u);
    EXPECT_EQ(fields.second, 0u);
}

TEST(CalendarFromDate, RoundTripsEveryMonthAcrossCenturies)
{
    for (std::uint16_t year : {100, 1600, 1899, 1900, 1999, 2000, 2024, 2100, 9999})
        for (std::uint16_t month = 1; month <= 12; ++month)
        {
            SCOPED_TRACE(testing::Message() << year << "-" << month);
            double date = 0.0;
            ASSERT_TRUE(DateFromCalendar(year, month, 28, 13, 45, 30, &date));
            SCalendarFields fields{};
            ASSERT_TRUE(CalendarFromDate(date, &fields));
            EXPECT_EQ(fields.year, year);
            EXPECT_EQ(fields.month, month);
            EXPECT_EQ(fields.day, 28u);
            EXPECT_EQ(fields.hour, 13u);
            EXPECT_EQ(fields.minute, 45u);
            EXPECT_EQ(fields.second, 30u);
        }
}

struct AddDaysCase
{
    const char* name;
    CMyDateTime date;
    CMyDateTime span;
    double expectedDate;
    std::int32_t expectedStatus;
};

TEST(CMyDateTimeAddDays, StatusAndRange)
{
    const AddDaysCase cases[] = {
        {"valid sum", {1.5}, {2.25}, 3.75, CMyDateTime::valid},
        {"negative span", {1.5}, {-3.0}, -1.5, CMyDateTime::valid},
        {"null span", {1.5}, {7.0, CMyDateTime::null}, 0.0, CMyDateTime::null},
        {"null date", {1.5, CMyDateTime::null}, {1.0}, 0.0, CMyDateTime::null},
        {"invalid span", {1.5}, {1.0, CMyDateTime::invalid}, 0.0, CMyDateTime::invalid},
        {"null beats invalid",
         {1.5, CMyDateTime::invalid},
         {1.0, CMyDateTime::null},
         0.0,
         CMyDateTime::null},
        {"far beyond every range", {0.0}, {4000000.0}, 4000000.0, CMyDateTime::invalid},
        {"last date", {2958464.0}, {1.0}, 2958465.0, CMyDateTime::valid},
        {"first date", {-657433.0}, {-1.0}, -657434.0, CMyDateTime::valid},
    };
    for (const AddDaysCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        CMyDateTime date = c.date;
        date.AddDays(c.span);
        EXPECT_EQ(date.status, c.expectedStatus);
        EXPECT_DOUBLE_EQ(date.date, c.expectedDate);
    }
}

TEST(CMyDateTimeAddDays, SumBeyondTheDateRangeIsInvalid)
{
    // Within the span range but past 31 December 9999: such a date cannot be formatted.
    CMyDateTime late(2958465.0);
    late.AddDays(1.0);
    EXPECT_EQ(late.status, CMyDateTime::invalid);
    EXPECT_DOUBLE_EQ(late.date, 2958466.0);
    CMyDateTime early(-657434.0);
    early.AddDays(-0.5);
    EXPECT_EQ(early.status, CMyDateTime::invalid);
}

TEST(CMyDateTimeFormat, WcsftimeOfTheCalendarFields)
{
    struct Case
    {
        CMyDateTime date;
        const char16_t* format;
        const char* expected;
    } cases[] = {
        {{0.0}, u"%Y-%m-%d %H:%M:%S", "1899-12-30 00:00:00"},
        {{1.5}, u"%d.%m.%Y %H:%M", "31.12.1899 12:00"},
        {{36585.75}, u"%j %H", "060 18"},
        {{-1.25}, u"%Y-%m-%d %H:%M", "1899-12-29 06:00"},
        {{2958465.0}, u"%Y", "9999"},
        {{1.0, CMyDateTime::null}, u"%Y", ""},
        {{1.0, CMyDateTime::invalid}, u"%Y", ""},
        {{2958466.0}, u"%Y", ""},
        {{0.0}, u"", ""},
        {{0.0}, u"\u00e9 %Y \U0001F600", "\u00e9 1899 \U0001F600"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(Utf8(c.format));
        EXPECT_EQ(Utf8(c.date.Format(c.format).GetText()), c.expected);
    }
}

TEST(CMyDateTimeFormat, CutToOneHundredTwentyEightCharacters)
{
    std::u16string format(200, u'x');
    CMyString text = CMyDateTime(0.0).Format(format.c_str());
    EXPECT_LE(text.GetLength(), 128u);
}

TEST(CMyDateTimeGetCurrentTime, IsTheLocalCalendarDay)
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    ASSERT_NE(localtime_r(&now, &local), nullptr);
    CMyDateTime current = CMyDateTime::GetCurrentTime();
    ASSERT_EQ(current.status, CMyDateTime::valid);
    SCalendarFields fields{};
    ASSERT_TRUE(CalendarFromDate(current.date, &fields));
    EXPECT_EQ(static_cast<int>(fields.year), local.tm_year + 1900);
    EXPECT_GE(current.date, 45000.0);
}

} // namespace
