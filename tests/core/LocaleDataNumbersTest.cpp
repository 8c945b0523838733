#include "LocaleTestSupport.h"
#include "core/CMyString.h"
#include "core/TextFormat.h"
#include "core/ThreadLocale.h"
#include "platform/win/LocaleNumberSymbols.h"

#include <climits>
#include <cstdint>
#include <gtest/gtest.h>
#include <string>
#include <unicode/uloc.h>
#include <utility>

namespace
{

using locale_test::ScopedThreadLocale;
using locale_test::Utf8;

// Whether the thread's number format is still to be opened.
bool FormatPending()
{
    ThreadLocaleRecord* record = nullptr;
    return GetThreadLocaleRecordOnly(&record) && record->numberFormatPending;
}

// Every kind of number a text prints without an exponent: fixed points of each precision with
// their halves, carries and tiny and huge magnitudes, negative ones (and negative zero), %g of
// numbers it writes without one, signs, widths and zero padding, whole numbers with at least some
// digits.
std::u16string PrintAll()
{
    const double fixed[] = {
        0.0,   -0.0,  0.5,   2.5,  -2.5,     0.125, 2.675,   1.005,
        9.995, 99.95, -0.01, 3e-7, 123456.7, 1e21,  -1e-300, 1.7976931348623157e308};
    const double general[] = {0.0, 0.5, 2.5, 0.125, 2.675, 99.95, -0.01, -0.0001};
    const std::int32_t wholes[] = {0, 7, -7, 42, -1234567, INT32_MIN};
    CMyString all;
    CMyString text;
    for (const double value : fixed)
    {
        text.Format(u"%.0f|%.1f|%.2f|%.3f|%f|%+.1f|% .2f|%08.2f|%-9.1f|", value, value, value,
                    value, value, value, value, value, value);
        all += text;
    }
    for (const double value : general)
    {
        text.Format(u"%g|%#g|%.3g|", value, value, value);
        all += text;
    }
    for (const std::int32_t whole : wholes)
    {
        text.Format(u"%d|%5d|%-+4d|%03d|%.4d|%u|", whole, whole, whole, whole, whole,
                    static_cast<std::uint32_t>(whole));
        all += text;
    }
    return all.GetText();
}

// A record whose number format is not opened yet prints from its locale's data: the same texts as
// once the format is opened and printed through, in every locale ICU has, and still without the
// format opened. Locales whose data is not plain are printed through the format from the start.
TEST(LocaleDataNumbers, PrintAsTheLocalesFormatInEveryLocale)
{
    std::size_t compared = 0;
    for (int32_t i = 0; i < uloc_countAvailable(); ++i)
    {
        const char* name = uloc_getAvailable(i);
        SCOPED_TRACE(name);
        char language[32] = {};
        char script[16] = {};
        char country[16] = {};
        UErrorCode status = U_ZERO_ERROR;
        uloc_getLanguage(name, language, sizeof language, &status);
        uloc_getScript(name, script, sizeof script, &status);
        uloc_getCountry(name, country, sizeof country, &status);
        ASSERT_TRUE(U_SUCCESS(status));
        std::string withScript = language;
        if (script[0] != '\0')
            withScript += std::string("_") + script;
        ScopedThreadLocale locale(withScript.c_str(), country);
        ASSERT_TRUE(locale.Ok());
        ThreadLocaleRecord* record = nullptr;
        ASSERT_TRUE(GetThreadLocaleRecordOnly(&record));
        rovadel::win::LocaleNumberSymbols symbols;
        if (!rovadel::win::ReadLocaleNumberSymbols(record->localeName, symbols) || !symbols.plain)
            continue;
        ASSERT_TRUE(FormatPending());
        const std::u16string fromData = PrintAll();
        ASSERT_TRUE(FormatPending()) << "printed without the format";
        ASSERT_TRUE(GetThreadLocaleRecord(&record));
        ASSERT_NE(record->numberFormat, nullptr);
        EXPECT_EQ(Utf8(fromData), Utf8(PrintAll()));
        ++compared;
    }
    EXPECT_GT(compared, 700u);
}

// ICU pads a whole number to at most 999 digits and takes a larger count for none: a count beyond
// it is left to the format.
TEST(LocaleDataNumbers, DigitCountsBeyondIcusLimitPrintAsTheFormatDoes)
{
    ScopedThreadLocale locale("de", "DE");
    ASSERT_TRUE(locale.Ok());
    CMyString fromData;
    fromData.Format(u"%.999d|%.1000d|%.2000d", -5, 5, 5);
    ThreadLocaleRecord* record = nullptr;
    ASSERT_TRUE(GetThreadLocaleRecord(&record));
    CMyString fromFormat;
    fromFormat.Format(u"%.999d|%.1000d|%.2000d", -5, 5, 5);
    EXPECT_EQ(Utf8(fromData.GetText()), Utf8(fromFormat.GetText()));
    EXPECT_EQ(fromData.GetLength(), 1 + 999 + 1 + 1 + 1 + 1u);
}

// Text read as a number in a locale whose format is not opened yet takes the locale's own
// separator, as it does once the format is opened.
TEST(LocaleDataNumbers, TextIsReadWithTheLocalesSeparator)
{
    for (const auto& [language, country] : {std::pair{"de", "DE"}, std::pair{"en", "US"},
                                            std::pair{"ar", "EG"}, std::pair{"fr", "FR"}})
    {
        SCOPED_TRACE(language);
        ScopedThreadLocale locale(language, country);
        ASSERT_TRUE(locale.Ok());
        char16_t decimal[3] = {};
        char16_t grouping[3] = {};
        ASSERT_TRUE(GetNumberSeparators(decimal, grouping));
        const std::u16string text = std::u16string(u"12") + decimal + u"5";
        std::size_t consumed = 0;
        ThreadLocaleRecord* record = nullptr;
        ASSERT_TRUE(GetThreadLocaleRecordOnly(&record));
        const double plain = TextToDouble(u"2.25");
        const double own = ParseDoubleWithIcuSymbols(text.c_str(), text.size(), &consumed, record);
        EXPECT_TRUE(FormatPending());
        const std::u16string before = std::u16string(decimal) + u"|" + grouping;
        ASSERT_TRUE(GetThreadLocaleRecord(&record));
        ASSERT_TRUE(GetNumberSeparators(decimal, grouping));
        EXPECT_EQ(Utf8(before), Utf8(std::u16string(decimal) + u"|" + grouping));
        EXPECT_EQ(plain, 2.25);
        EXPECT_EQ(own, 12.5);
        EXPECT_EQ(consumed, text.size());
        EXPECT_EQ(TextToDouble(u"2.25"), 2.25);
    }
}

} // namespace
