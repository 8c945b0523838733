/*
 * Runs printf-style formats through the locale-bound and the invariant formatters and compares the
 * texts with literals, with ICU's own output or with a second formatter. The table cases share one
 * test body, which sets the thread's locale first and only then calls the case's formatting
 * function. The separate tests cover fixed buffers, CMyString targets, changes of locale and
 * number format between calls, and number format holds. The state they share is the thread's
 * locale record, so a locale must be set before printing, and GetThreadLocaleRecord must succeed
 * before a test touches the record's ICU format.
 */
#include "core/TextFormat.h"

#include "LocaleTestSupport.h"
#include "core/CMyString.h"

#include <cstdint>
#include <functional>
#include <gtest/gtest.h>
#include <iterator>
#include <limits>
#include <optional>
#include <string>
#include <unicode/unum.h>
#include <utility>
#include <vector>

namespace
{

using locale_test::ScopedThreadLocale;
using locale_test::Utf8;

// One row of the tables. The formatting is stored as a callable rather than as a finished text,
// because rows are built when the suite is instantiated, before the test body has set the row's
// locale.
struct FormatCase
{
    // Becomes part of the test's name, so it has to be unique within its suite and made of
    // letters, digits or underscores, as GoogleTest demands.
    const char* name;
    const char* language; // thread locale while formatting
    const char* country;
    std::function<std::u16string()> format;
    const char* expected; // UTF-8
};

// Without this generator GoogleTest would number the cases, and a failure would not tell which row
// it came from.
std::string PrintName(const testing::TestParamInfo<FormatCase>& info) { return info.param.name; }

// Formats with the thread's current locale. The text is copied into the returned string, because
// the CMyString that holds it ends with this function.
template <typename... Args> std::u16string Locale(const char16_t* format, Args... args)
{
    CMyString text;
    text.Format(format, args...);
    return text.GetText();
}

// Counterpart of Locale for text that must not depend on the thread's locale. The copy is made
// before the temporary returned by FormatInvariantString goes away.
template <typename... Args> std::u16string Machine(const char16_t* format, Args... args)
{
    return FormatInvariantString(format, args...).GetText();
}

class FormatTest : public testing::TestWithParam<FormatCase>
{
};

// The locale object has to be alive while c.format() runs. If the locale could not be set, the
// test stops there, since a comparison would then say nothing about the requested locale.
TEST_P(FormatTest, Formats)
{
    const FormatCase& c = GetParam();
    ScopedThreadLocale locale(c.language, c.country);
    ASSERT_TRUE(locale.Ok());
    EXPECT_EQ(Utf8(c.format()), c.expected);
}

// Typed constants, because a bare nullptr passed to the variadic helpers would be deduced as
// std::nullptr_t and not as a pointer to text.
const char16_t* const kNullText = nullptr;
const char* const kNullNarrow = nullptr;

INSTANTIATE_TEST_SUITE_P(
    People,
    FormatTest,
    testing::Values(
        FormatCase{"ZeroPadded", "en", "US", [] { return Locale(u"%02d", 5); }, "05"},
        FormatCase{"SpacePadded", "en", "US", [] { return Locale(u"%2d", 5); }, " 5"},
        FormatCase{"NoGrouping", "en", "US", [] { return Locale(u"%d", 1234567); }, "1234567"},
        FormatCase{"Negative", "en", "US", [] { return Locale(u"%i", -42); }, "-42"},
        FormatCase{"NegativeZeroPadded", "en", "US", [] { return Locale(u"%03d", -5); }, "-05"},
        FormatCase{"Plus", "en", "US", [] { return Locale(u"%+d", 3); }, "+3"},
        FormatCase{"LeftJustified", "en", "US", [] { return Locale(u"%-4d|", 3); }, "3   |"},
        FormatCase{"StarWidth", "en", "US", [] { return Locale(u"%*d", 5, 3); }, "    3"},
        FormatCase{"UnsignedLong", "en", "US", [] { return Locale(u"%lu", 4000000000u); },
                   "4000000000"},
        FormatCase{"IdList", "en", "US",
                   [] { return Locale(u"%lu, %lu", std::uint32_t{7}, std::uint32_t{12}); },
                   "7, 12"},
        FormatCase{"FixedTwoDecimals", "en", "US", [] { return Locale(u"%.2f", 2.5); }, "2.50"},
        FormatCase{"FixedGerman", "de", "DE", [] { return Locale(u"%.2f", 2.5); }, "2,50"},
        FormatCase{"FixedFrench", "fr", "FR", [] { return Locale(u"%.1f", -0.5); }, "-0,5"},
        FormatCase{"FixedDefaultPrecision", "en", "US", [] { return Locale(u"%f", 1.5); },
                   "1.500000"},
        FormatCase{"FixedWidthZero", "en", "US", [] { return Locale(u"%05.1f", -2.5); }, "-02.5"},
        FormatCase{"FixedWidth", "en", "US", [] { return Locale(u"%6.2f", 3.14159); }, "  3.14"},
        FormatCase{"Scientific", "en", "US", [] { return Locale(u"%e", 1500.0); }, "1.500000e+03"},
        FormatCase{"ScientificUpper", "en", "US", [] { return Locale(u"%.2E", 0.00125); },
                   "1.25E-03"},
        FormatCase{"GeneralFixed", "en", "US", [] { return Locale(u"%g", 1.5); }, "1.5"},
        FormatCase{"GeneralSmall", "en", "US", [] { return Locale(u"%g", 0.0001); }, "0.0001"},
        FormatCase{"GeneralLarge", "en", "US", [] { return Locale(u"%g", 100000.0); }, "100000"},
        FormatCase{"GeneralScientific", "en", "US", [] { return Locale(u"%g", 1e6); }, "1e+06"},
        FormatCase{"GeneralPrecision", "en", "US", [] { return Locale(u"%.3g", 1.23456); }, "1.23"},
        FormatCase{"GeneralZero", "en", "US", [] { return Locale(u"%g", 0.0); }, "0"},
        FormatCase{"GeneralGerman", "de", "DE", [] { return Locale(u"%g", 0.25); }, "0,25"},
        FormatCase{"WideText", "en", "US", [] { return Locale(u"[%s]", u"Main St"); }, "[Main St]"},
        FormatCase{"WideTextLong", "en", "US", [] { return Locale(u"%ls", u"\u00e9t\u00e9"); },
                   "\u00e9t\u00e9"},
        FormatCase{"NarrowText", "en", "US", [] { return Locale(u"%S|%hs", "a\xc3\xa9", "b"); },
                   "a\u00e9|b"},
        FormatCase{"NullText", "en", "US", [] { return Locale(u"%s", kNullText); }, "(null)"},
        FormatCase{"NullNarrowText", "en", "US", [] { return Locale(u"%S", kNullNarrow); },
                   "(null)"},
        FormatCase{"TextWidth", "en", "US", [] { return Locale(u"%5s|%-5s|", u"ab", u"ab"); },
                   "   ab|ab   |"},
        FormatCase{"TextPrecision", "en", "US", [] { return Locale(u"%.2s", u"abcd"); }, "ab"},
        FormatCase{"Characters", "en", "US", [] { return Locale(u"%c%C", 'A', u'\u00e9'); },
                   "A\u00e9"},
        FormatCase{"Percent", "en", "US", [] { return Locale(u"100%%"); }, "100%"},
        FormatCase{"Hex", "en", "US", [] { return Locale(u"%x %X %04X", 255, 255, 0x1F); },
                   "ff FF 001F"},
        FormatCase{"GuidPart", "en", "US", [] { return Locale(u"{%08lX}", 0xDEADBEEFu); },
                   "{DEADBEEF}"},
        FormatCase{"Octal", "en", "US", [] { return Locale(u"%o", 8); }, "10"},
        FormatCase{"CountConsumesItsArgument", "en", "US",
                   []
                   {
                       // Gives %n a pointer to take. %n prints nothing, but it must use up its
                       // argument, or %d would read the pointer instead of the 5.
                       int ignored = 0;
                       return Locale(u"%n%d", &ignored, 5);
                   },
                   "5"},
        FormatCase{"EmptyFormat", "en", "US", [] { return Locale(u""); }, ""},
        FormatCase{"ArabicDigits", "ar", "EG", [] { return Locale(u"%d", 12); }, "\u0661\u0662"}),
    PrintName);

// Sizes and flags the engine once read wrongly.
INSTANTIATE_TEST_SUITE_P(
    MendedFaults,
    FormatTest,
    testing::Values(FormatCase{"SixtyFourBitPrefixReadsSixtyFourBits", "en", "US",
                               [] { return Locale(u"%lld %I64u", -9000000000LL, 1ULL << 40); },
                               "-9000000000 1099511627776"},
                    FormatCase{"SixtyFourBitValueDoesNotShiftLaterArguments", "en", "US",
                               [] { return Locale(u"%I64d|%d", 5000000000LL, 7); }, "5000000000|7"},
                    FormatCase{"AlternateFlagConsumesItsArgument", "en", "US",
                               [] { return Locale(u"%#x and %d", 255, 7); }, "0xff and 7"},
                    FormatCase{"AlternateFlagKeepsGeneralZeros", "en", "US",
                               [] { return Locale(u"%#g", 1.5); }, "1.50000"},
                    FormatCase{"GeneralWithoutPrecisionAsPrintf", "en", "US",
                               [] { return Locale(u"%g|%g", 123456789.0, 0.5); },
                               "1.23457e+08|0.5"}),
    PrintName);

// Machine text stays ASCII with '.' whatever the thread's locale.
INSTANTIATE_TEST_SUITE_P(
    Machine,
    FormatTest,
    testing::Values(
        FormatCase{"WhereClauseInArabicLocale", "ar", "EG",
                   [] { return Machine(u"\"Sequence\" = %i", 12); }, "\"Sequence\" = 12"},
        FormatCase{"IdListInPersianLocale", "fa", "IR",
                   [] { return Machine(u"%lu, %lu", std::uint32_t{3}, std::uint32_t{40}); },
                   "3, 40"},
        FormatCase{"FieldNameInMarathiLocale", "mr", "IN", [] { return Machine(u"ALT_NAME%i", 2); },
                   "ALT_NAME2"},
        FormatCase{"DecimalInGermanLocale", "de", "DE", [] { return Machine(u"%.2f", 2.5); },
                   "2.50"},
        FormatCase{"NegativeZeroPadded", "ar", "EG", [] { return Machine(u"%05.1f", -2.5); },
                   "-02.5"},
        FormatCase{"Scientific", "de", "DE", [] { return Machine(u"%e|%E", 1500.0, 0.5); },
                   "1.500000e+03|5.000000E-01"},
        FormatCase{"General", "de", "DE", [] { return Machine(u"%g|%g", 0.25, 1e-5); },
                   "0.25|1e-05"},
        FormatCase{"DateParts", "ar", "EG", [] { return Machine(u"%04d-%02d-%02dT", 2024, 3, 7); },
                   "2024-03-07T"}),
    PrintName);

// The size passed in counts the terminator, while the returned length does not: with 4 units the
// text is cut to 3 and the function returns 3, not the length the full text would have had.
TEST(FormatWideText, CutsToTheBufferAndTerminates)
{
    // Filled with x and without a terminator, so a terminator the formatter leaves out shows up as
    // a wrong text.
    char16_t buffer[4] = {u'x', u'x', u'x', u'x'};
    EXPECT_EQ(FormatWideText(buffer, 4, u"abcdef"), 3u);
    EXPECT_EQ(Utf8(buffer), "abc");
    // A size of 1 has room for the terminator alone, so nothing of the number is written and the
    // earlier text is replaced by an empty one.
    EXPECT_EQ(FormatWideText(buffer, 1, u"%d", 5), 0u);
    EXPECT_EQ(buffer[0], 0);
    // The invariant function follows the same rule for the cut: 123456 leaves 123.
    EXPECT_EQ(FormatInvariantText(buffer, 4, u"%d", 123456), 3u);
    EXPECT_EQ(Utf8(buffer), "123");
}

TEST(FormatWideText, NeverEndsInHalfASurrogatePair)
{
    // Two units fit beside the terminator, the letter and the lead surrogate. The trail does not,
    // so the lead is dropped as well and the length is 1 instead of 2.
    char16_t buffer[3];
    EXPECT_EQ(FormatWideText(buffer, 3, u"a%s", u"\U0001F600"), 1u);
    EXPECT_EQ(Utf8(buffer), "a");
}

// The rule holds across conversions too: a lead surrogate as the whole argument of one
// conversion and its trail in the text after it are a pair, and the cut drops both.
TEST(FormatWideText, NeverEndsInHalfASurrogatePairAcrossConversions)
{
    for (const bool invariant : {false, true})
    {
        SCOPED_TRACE(invariant ? "invariant" : "locale");
        // Only one unit fits beside the terminator. The lead would fill it, but its trail comes
        // from the format's own text and no longer fits, so the result is empty.
        char16_t buffer[2] = {u'x', u'x'};
        const std::uint32_t n = invariant ? FormatInvariantText(buffer, 2, u"%s\xDE00", u"\xD800")
                                          : FormatWideText(buffer, 2, u"%s\xDE00", u"\xD800");
        EXPECT_EQ(n, 0u);
        EXPECT_EQ(buffer[0], 0);
        char16_t three[3];
        // The same cut with a letter in front: the letter and the lead would fill both places, and
        // only the letter may remain.
        EXPECT_EQ(FormatInvariantText(three, 3, u"a%s\xDE00", u"\xD800"), 1u);
        EXPECT_EQ(std::u16string(three), u"a");
        // A lone lead that is not followed by a trail is no pair and stays.
        EXPECT_EQ(FormatInvariantText(three, 3, u"%sb", u"\xD800"), 2u);
        // The literal is split in two because b is a hex digit and would otherwise be read as part
        // of the escape before it.
        EXPECT_EQ(std::u16string(three), u"\xD800" u"b");
    }
}

// Passes as many sevens as the index sequence has entries: the comma expression drops the index
// and yields 7. This makes calls with hundreds of arguments possible without writing them out. The
// format must hold exactly that many conversions, each taking an int.
template <std::size_t... I>
std::uint32_t WideConversions(char16_t* buffer,
                              std::uint32_t size,
                              const char16_t* format,
                              std::index_sequence<I...>)
{
    return FormatInvariantText(buffer, size, format, ((void)I, 7)...);
}

// The same expansion for a growing string, where no buffer size ends the output and the cap on the
// total has to.
template <std::size_t... I>
void WideConversions(CMyString& text, const char16_t* format, std::index_sequence<I...>)
{
    text.Format(format, ((void)I, 7)...);
}

// Builds the format at run time. The number of repeats must match the length of the index sequence
// given to WideConversions.
std::u16string Repeated(const char16_t* piece, std::size_t times)
{
    std::u16string text;
    for (std::size_t i = 0; i < times; ++i)
        text += piece;
    return text;
}

// Widths were clamped per conversion only, and padding went on one unit at a time after the
// buffer was full, so 400 conversions of width 1,048,576 took minutes into any buffer and a string
// of 400 million units. Output stops once the destination is full, and the whole text is capped.
TEST(FormatWideText, ManyWideConversionsStopAtTheDestinationAndTheTotalCap)
{
    // Seven units fit beside the terminator. Right-justified, the first conversion starts with
    // 1048575 spaces, so only spaces arrive.
    char16_t buffer[8];
    const std::u16string many = Repeated(u"%1048576d", 400);
    EXPECT_EQ(WideConversions(buffer, 8, many.c_str(), std::make_index_sequence<400>()), 7u);
    EXPECT_EQ(std::u16string(buffer), u"       ");
    // Left-justified, the digit comes first, so the buffer shows 7 and six spaces of its padding.
    const std::u16string left = Repeated(u"%-1048576d", 400);
    EXPECT_EQ(WideConversions(buffer, 8, left.c_str(), std::make_index_sequence<400>()), 7u);
    EXPECT_EQ(std::u16string(buffer), u"7      ");

    CMyString text;
    // Eight conversions of 1048576 units ask for 8388608 in all. The cap of 4194304 is exactly
    // four of them, so half of the text is left out.
    const std::u16string eight = Repeated(u"%01048576d", 8);
    WideConversions(text, eight.c_str(), std::make_index_sequence<8>());
    ASSERT_EQ(text.GetLength(), 4194304u);
    // Each conversion is zeros ending in one 7. The 7 at the last index of the first piece and the
    // 0 right after it show that the pieces are whole and follow one another without a gap.
    EXPECT_EQ(text.GetText()[1048575], u'7');
    EXPECT_EQ(text.GetText()[1048576], u'0');
}

// 300 units for the padded number, one for the bar and three for the word make 304. The digit is
// the last unit of its field, at index 299.
TEST(CMyStringFormat, LongTextGetsItsWholeLength)
{
    CMyString text;
    text.Format(u"%300d|%s", 1, u"end");
    EXPECT_EQ(text.GetLength(), 304u);
    EXPECT_EQ(text.GetText()[299], u'1');
}

// The arguments are read from the string that is being replaced, so the new text has to be
// complete before the old one is overwritten or released.
TEST(CMyStringFormat, ArgumentsMayPointIntoTheTarget)
{
    CMyString text(u"abc");
    text.Format(u"%s-%s", text.GetText(), text.GetText());
    EXPECT_EQ(Utf8(text.GetText()), "abc-abc");
    // Repeats the check with a text of 300 units, where the result needs 301.
    std::u16string longPart(300, u'z');
    text = longPart.c_str();
    text.Format(u"%s!", text.GetText());
    EXPECT_EQ(text.GetLength(), 301u);
}

TEST(CMyStringFormat, InvariantReplacesTheText)
{
    ScopedThreadLocale locale("de", "DE");
    // The old text is there so that appending instead of replacing would show.
    CMyString text(u"old");
    FormatInvariant(text, u"%s = %li", u"\"ID\"", 42);
    EXPECT_EQ(Utf8(text.GetText()), "\"ID\" = 42");
}

// Formats set up for one call must not outlive a change of the thread's locale or of the symbols
// of its number format: each call prints with the record as it is then.
TEST(FormatWideText, FollowsLocaleAndSymbolChangesBetweenCalls)
{
    // One call prints a fixed, a whole, a scientific and a general number, so a setup kept too
    // long for one of these kinds would show in the text.
    const auto mixed = [] { return Locale(u"%.2f|%d|%.1e|%g", 2.5, 7, 1500.0, 0.25); };
    {
        ScopedThreadLocale locale("en", "US");
        ASSERT_TRUE(locale.Ok());
        EXPECT_EQ(Utf8(mixed()), "2.50|7|1.5e+03|0.25");
    }
    ScopedThreadLocale locale("de", "DE");
    ASSERT_TRUE(locale.Ok());
    EXPECT_EQ(Utf8(mixed()), "2,50|7|1,5e+03|0,25");

    ThreadLocaleRecord* record = nullptr;
    ASSERT_TRUE(GetThreadLocaleRecord(&record));
    // This is the record's own format, not a copy: changes made through the pointer affect what
    // the thread prints next, and the test must not close it.
    auto* format = static_cast<UNumberFormat*>(record->numberFormat);
    UErrorCode status = U_ZERO_ERROR;
    unum_setSymbol(format, UNUM_DECIMAL_SEPARATOR_SYMBOL, u"/", 1, &status);
    ASSERT_TRUE(U_SUCCESS(status));
    EXPECT_EQ(Utf8(mixed()), "2/50|7|1/5e+03|0/25");
    // At one decimal the rounding mode decides both results. Half-even takes 0.01 to 0.0, while
    // ceiling takes it up to 0.1. -0.01 becomes zero in both modes and keeps its minus sign.
    const auto rounded = [] { return Locale(u"%.1f|%.1f", 0.01, -0.01); };
    EXPECT_EQ(Utf8(rounded()), "0/0|-0/0");
    unum_setAttribute(format, UNUM_ROUNDING_MODE, UNUM_ROUND_CEILING);
    EXPECT_EQ(Utf8(rounded()), "0/1|-0/0");
    unum_setAttribute(format, UNUM_ROUNDING_MODE, UNUM_ROUND_HALFEVEN);
    EXPECT_EQ(Utf8(rounded()), "0/0|-0/0");
    // Sets the comma again, and with half-even rounding back as well the text has to equal the
    // first German one.
    unum_setSymbol(format, UNUM_DECIMAL_SEPARATOR_SYMBOL, u",", 1, &status);
    ASSERT_TRUE(U_SUCCESS(status));
    EXPECT_EQ(Utf8(mixed()), "2,50|7|1,5e+03|0,25");
}

// Inside a hold the format is not changed in place, but the locale may still be set anew (the
// new format may even take the old one's address): each print inside the hold reads as the same
// print outside any hold with that locale (digits, signs and separator), and after the hold an
// in-place change is followed again.
TEST(FormatWideText, HeldFormatsFollowLocaleChangesAndInPlaceChangesAfterTheHold)
{
    const auto print = [] { return Utf8(Locale(u"%.2f|%+.1f|%d", 2.5, -0.25, 42)); };
    const std::pair<const char*, const char*> locales[] = {
        {"de", "DE"}, {"ar", "EG"}, {"en", "US"}, {"fa", "IR"}};
    // Reference texts, printed before a hold exists. The checks inside the hold compare with
    // these, index by index.
    std::vector<std::string> unheld;
    for (const auto& [language, country] : locales)
    {
        ScopedThreadLocale locale(language, country);
        ASSERT_TRUE(locale.Ok());
        unheld.push_back(print());
    }
    // Guards the test itself: if the locales printed alike, following a change could not be told
    // from ignoring it.
    EXPECT_NE(unheld[0], unheld[1]);
    ScopedThreadLocale german("de", "DE");
    ASSERT_TRUE(german.Ok());
    {
        // Lives until the end of this block, so the locale changes in the loop all happen while it
        // is held.
        const NumberFormatHold hold;
        // The second round comes back to each locale after the others were set, which would show
        // anything left over from its first visit.
        for (int round = 0; round < 2; ++round)
            for (std::size_t k = 0; k < std::size(locales); ++k)
            {
                SCOPED_TRACE(std::string(locales[k].first) + " round " + std::to_string(round));
                ASSERT_TRUE(SetThreadLocaleFromNames(locales[k].first, locales[k].second));
                // Taken and released within one pass while the outer hold goes on, so the end of a
                // nested hold must not disturb the outer one.
                const NumberFormatHold nested;
                EXPECT_EQ(print(), unheld[k]);
                // The second print runs with nothing changed since the first, so whatever the
                // first one set up and kept must give the same text.
                EXPECT_EQ(print(), unheld[k]);
            }
    }
    // The loop ends with the Persian locale, so German is set again before the comparison with the
    // first reference text.
    ASSERT_TRUE(SetThreadLocaleFromNames("de", "DE"));
    EXPECT_EQ(print(), unheld[0]);
    ThreadLocaleRecord* record = nullptr;
    ASSERT_TRUE(GetThreadLocaleRecord(&record));
    UErrorCode status = U_ZERO_ERROR;
    // No hold is alive at this point, so changing the format in place is allowed and the next
    // print has to show the slash.
    unum_setSymbol(static_cast<UNumberFormat*>(record->numberFormat),
                   UNUM_DECIMAL_SEPARATOR_SYMBOL, u"/", 1, &status);
    ASSERT_TRUE(U_SUCCESS(status));
    EXPECT_EQ(Utf8(Locale(u"%.2f", 2.5)), "2/50");
}

// Fixed-point numbers and whole numbers print as the thread's ICU format prints them (without
// grouping, at least one integer digit), held or not: halves rounded to even after the shortest
// digits that read back as the value, carries, values below the last decimal, large and tiny
// magnitudes, signs, and the locales' own digits and separators.
TEST(FormatWideText, FixedNumbersPrintAsTheLocalesFormat)
{
    // Halves, halves not exact in binary, carries, values below the last decimal.
    const double small[] = {0.0,   -0.0,  0.5,   1.5,   2.5, -2.5,   0.125, 0.375,
                            2.675, 1.005, 0.045, 9.995, 7.0, 0.0049, 0.006, 0.3 + 0.6};
    // Large and tiny magnitudes.
    const double extreme[] = {99.95,
                              3e-7,
                              2.5e-6,
                              5e-324,
                              1e21,
                              123456.789,
                              1.2345678901234568e17,
                              1.7976931348623157e308};
    const std::pair<const char*, const char*> locales[] = {
        {"en", "US"}, {"de", "DE"}, {"ar", "EG"}, {"hi", "IN"}};
    for (const auto& [language, country] : locales)
    {
        ScopedThreadLocale locale(language, country);
        ASSERT_TRUE(locale.Ok());
        ThreadLocaleRecord* record = nullptr;
        ASSERT_TRUE(GetThreadLocaleRecord(&record));
        UErrorCode status = U_ZERO_ERROR;
        // Works on a clone, because the settings below would otherwise change the format the
        // thread prints with, and the comparison would no longer be independent.
        UNumberFormat* icu =
            unum_clone(static_cast<const UNumberFormat*>(record->numberFormat), &status);
        ASSERT_TRUE(U_SUCCESS(status));
        unum_setAttribute(icu, UNUM_GROUPING_USED, 0);
        unum_setAttribute(icu, UNUM_MIN_INTEGER_DIGITS, 1);
        // Gives ICU's text with exactly the asked number of decimals, since the largest and
        // smallest counts are set alike: 2.5 with 2 decimals keeps its trailing zero. A failure
        // gives an empty string, which then fails the comparison.
        const auto expected = [&](double value, int decimals)
        {
            unum_setAttribute(icu, UNUM_MAX_FRACTION_DIGITS, decimals);
            unum_setAttribute(icu, UNUM_MIN_FRACTION_DIGITS, decimals);
            // The largest double has 309 integer digits. With a separator and 3 decimals that
            // makes 313 units, which fits.
            UChar buffer[400];
            UErrorCode failure = U_ZERO_ERROR;
            const int32_t n = unum_formatDouble(icu, value, buffer, 400, nullptr, &failure);
            return U_SUCCESS(failure) ? std::u16string(buffer, buffer + n) : std::u16string();
        };
        for (int held = 0; held < 2; ++held)
        {
            // An optional lets the second pass take a hold while the first runs without one, with
            // the same checks in both.
            std::optional<NumberFormatHold> hold;
            if (held != 0)
                hold.emplace();
            std::vector<double> values(std::begin(small), std::end(small));
            values.insert(values.end(), std::begin(extreme), std::end(extreme));
            for (const double value : values)
                for (int decimals = 0; decimals <= 3; ++decimals)
                {
                    SCOPED_TRACE(std::string(language) + " " + std::to_string(value) + " " +
                                 std::to_string(decimals) + (held != 0 ? " held" : ""));
                    // The star takes its precision from the argument before the value, so decimals
                    // has to come first.
                    EXPECT_EQ(Utf8(Locale(u"%.*f", decimals, value)),
                              Utf8(expected(value, decimals)));
                }
            // The loops above leave the clone at 3 decimals, so the count is lowered to 0 for the
            // whole numbers.
            unum_setAttribute(icu, UNUM_MAX_FRACTION_DIGITS, 0);
            for (const std::int64_t whole :
                 {std::int64_t{0}, std::int64_t{7}, std::int64_t{-42}, std::int64_t{1234567890123}})
            {
                UChar buffer[64];
                UErrorCode failure = U_ZERO_ERROR;
                const int32_t n = unum_formatInt64(icu, whole, buffer, 64, nullptr, &failure);
                ASSERT_TRUE(U_SUCCESS(failure));
                EXPECT_EQ(Utf8(Locale(u"%lld", static_cast<long long>(whole))),
                          Utf8(std::u16string(buffer, buffer + n)));
            }
        }
        // The clone belongs to this test and not to the record, so it is closed here, once for
        // each locale.
        unum_close(icu);
    }
}


// FormatFixedNumber writes what Format(u"%.*f") writes, byte for byte, wherever the thread's number
// texts come from: the locale's data before its format is opened, the opened ICU format (held or
// not), in locales with other separators and digits; at every count of decimals, negative (none)
// and beyond the printer's limit included; for halves, carries, negative zero, tiny and huge
// values, and values that are not finite. The target's old text is replaced.
TEST(FormatFixedNumber, WritesWhatTheFixedFormatWrites)
{
    const double values[] = {0.0,
                             -0.0,
                             0.5,
                             2.5,
                             -2.5,
                             0.125,
                             2.675,
                             1.005,
                             9.995,
                             99.95,
                             0.3 + 0.6,
                             -0.004,
                             3e-7,
                             5e-324,
                             123456.789,
                             1e21,
                             1.2345678901234568e17,
                             1.7976931348623157e308,
                             std::numeric_limits<double>::infinity(),
                             -std::numeric_limits<double>::infinity(),
                             std::numeric_limits<double>::quiet_NaN()};
    // The large counts ask for far more decimals than a double has meaningful digits, and
    // INT32_MIN is a value whose sign cannot be turned in 32 bits.
    const std::int32_t counts[] = {0, 1, 2, 3, 6, 17, 400, 1000, -1, INT32_MIN};
    const std::pair<const char*, const char*> locales[] = {
        {"en", "US"}, {"de", "DE"}, {"fr", "FR"}, {"ar", "EG"}, {"hi", "IN"}, {"fa", "IR"}};
    for (const auto& [language, country] : locales)
        for (int state = 0; state < 3; ++state)
        {
            // 0: the format not opened yet; 1: opened; 2: opened and held.
            ScopedThreadLocale locale(language, country);
            ASSERT_TRUE(locale.Ok());
            if (state != 0)
            {
                // The call is made for its effect, which is to open the number format. The record
                // itself is not used afterwards.
                ThreadLocaleRecord* record = nullptr;
                ASSERT_TRUE(GetThreadLocaleRecord(&record));
            }
            // Declared after the locale object, so the hold ends first when the pass is over.
            std::optional<NumberFormatHold> hold;
            if (state == 2)
                hold.emplace();
            for (const double value : values)
                for (const std::int32_t decimals : counts)
                {
                    SCOPED_TRACE(std::string(language) + " state " + std::to_string(state) + " " +
                                 std::to_string(value) + " " + std::to_string(decimals));
                    // Starts with a text of its own, so a call that appended to the target or left
                    // it as it was would fail the comparison.
                    CMyString fast(u"old text");
                    FormatFixedNumber(fast, value, decimals);
                    // Both texts are made in the same state of the record, so this compares the
                    // two ways of printing with each other and not with fixed texts.
                    EXPECT_EQ(Utf8(fast.GetText()), Utf8(Locale(u"%.*f", decimals, value)));
                }
        }
}

} // namespace
