#include "platform/win/LocaleNumberSymbols.h"

#include <gtest/gtest.h>
#include <string>
#include <string_view>
#include <unicode/uloc.h>
#include <unicode/unum.h>
#include <vector>

namespace
{
using rovadel::win::LocaleNumberSymbols;
using rovadel::win::ReadLocaleNumberSymbols;

constexpr std::u16string_view kFailed = u"<failed>";

std::u16string IcuSymbol(const UNumberFormat* format, UNumberFormatSymbol symbol)
{
    UChar text[64];
    UErrorCode status = U_ZERO_ERROR;
    const int32_t n = unum_getSymbol(format, symbol, text, 64, &status);
    return U_SUCCESS(status) && n < 64 ? std::u16string(text, static_cast<std::size_t>(n))
                                       : std::u16string(kFailed);
}

// Every locale ICU has, a few with a numbering-system keyword (decimal ones and an algorithmic
// one), the root and one ICU has no data of: the symbols read from the data are those ICU's
// decimal format has for it, or none when that format writes no decimal digits.
TEST(LocaleNumberSymbols, AreThoseOfIcusDecimalFormatInEveryLocale)
{
    std::vector<std::string> locales = {"",
                                        "zz_ZZ",
                                        "en_US_POSIX",
                                        "de_DE@numbers=arab",
                                        "th_TH@numbers=thai",
                                        "ta_IN@numbers=native",
                                        "ar_EG@numbers=latn",
                                        "ja_JP@numbers=traditional"};
    for (int32_t i = 0; i < uloc_countAvailable(); ++i)
        locales.emplace_back(uloc_getAvailable(i));
    constexpr UNumberFormatSymbol kDigits[10] = {UNUM_ZERO_DIGIT_SYMBOL,  UNUM_ONE_DIGIT_SYMBOL,
                                                 UNUM_TWO_DIGIT_SYMBOL,   UNUM_THREE_DIGIT_SYMBOL,
                                                 UNUM_FOUR_DIGIT_SYMBOL,  UNUM_FIVE_DIGIT_SYMBOL,
                                                 UNUM_SIX_DIGIT_SYMBOL,   UNUM_SEVEN_DIGIT_SYMBOL,
                                                 UNUM_EIGHT_DIGIT_SYMBOL, UNUM_NINE_DIGIT_SYMBOL};
    std::size_t plain = 0;
    for (const std::string& locale : locales)
    {
        SCOPED_TRACE(locale);
        UErrorCode status = U_ZERO_ERROR;
        UNumberFormat* format =
            unum_open(UNUM_DECIMAL, nullptr, 0, locale.c_str(), nullptr, &status);
        ASSERT_TRUE(U_SUCCESS(status));
        UChar pattern[128];
        const int32_t n = unum_toPattern(format, false, pattern, 128, &status);
        const std::u16string icuPattern(pattern,
                                        static_cast<std::size_t>(U_SUCCESS(status) ? n : 0));
        LocaleNumberSymbols symbols;
        const bool read = ReadLocaleNumberSymbols(locale.c_str(), symbols);
        // A format writing no decimal digits (spelt-out numbers) has no symbols.
        EXPECT_EQ(read, IcuSymbol(format, UNUM_ZERO_DIGIT_SYMBOL) != kFailed);
        if (read)
        {
            EXPECT_EQ(symbols.decimal, IcuSymbol(format, UNUM_DECIMAL_SEPARATOR_SYMBOL));
            EXPECT_EQ(symbols.grouping, IcuSymbol(format, UNUM_GROUPING_SEPARATOR_SYMBOL));
            EXPECT_EQ(symbols.plus, IcuSymbol(format, UNUM_PLUS_SIGN_SYMBOL));
            EXPECT_EQ(symbols.minus, IcuSymbol(format, UNUM_MINUS_SIGN_SYMBOL));
            EXPECT_EQ(symbols.exponent, IcuSymbol(format, UNUM_EXPONENTIAL_SYMBOL));
            for (int d = 0; d < 10; ++d)
                EXPECT_EQ(symbols.digits[d], IcuSymbol(format, kDigits[d])) << d;
            // ICU writes back the pattern it read; a plain one has nothing but digits, grouping
            // and a point.
            EXPECT_EQ(symbols.plain,
                      icuPattern.find_first_not_of(u"#,.0") == std::u16string::npos &&
                          symbols.digits[0].size() == 1)
                << std::string(icuPattern.begin(), icuPattern.end());
            plain += symbols.plain ? 1 : 0;
        }
        unum_close(format);
    }
    // Nearly all are plain, and so is every language a route speaks.
    EXPECT_GT(plain, locales.size() * 9 / 10);
    for (const char* locale : {"en_US", "de_DE", "fr_FR", "it_IT", "es_ES", "ar_EG", "hi_IN"})
    {
        LocaleNumberSymbols symbols;
        EXPECT_TRUE(ReadLocaleNumberSymbols(locale, symbols) && symbols.plain) << locale;
    }
}
} // namespace
