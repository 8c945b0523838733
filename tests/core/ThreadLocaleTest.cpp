/*
 * Exercises the locale record that a thread owns and the functions that read it: number parsing,
 * number symbols, code page conversion and token splitting. A typical test sets the calling
 * thread's locale by name or LCID, then fetches the record or calls a function whose answer
 * depends on it. The record stays with the thread from one test to the next, so tests that set
 * this thread's locale outside a ScopedThreadLocale end by setting null names. Expected numbers
 * come from fixed rows, strtod or from_chars, and expected symbols partly from the platform's own
 * answers.
 */
#include "core/ThreadLocale.h"

#include "LocaleTestSupport.h"
#include "core/CMyString.h"
#include "platform/win/Nls.h"
#include "platform/win/System.h"

#include <atomic>
#include <bit>
#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <unicode/unum.h>
#include <utility>
#include <vector>

namespace
{

using locale_test::ScopedThreadLocale;
using locale_test::Utf8;

// A refused text expects 0.0, the same result as a text that reads as zero, because TextToDouble
// returns nothing but the number.
struct TextToDoubleCase
{
    const char* language;
    const char* country;
    const char16_t* text;
    double expected;
};

class TextToDoubleTest : public testing::TestWithParam<TextToDoubleCase>
{
};

// Blanks before the number are skipped, but anything left after it refuses the whole text: " 1.5"
// gives 1.5 while "1.5 " and "1.5x" give 0.0. Grouping is refused too, so the German "1.234,5"
// gives 0.0 and not 1234.5.
TEST_P(TextToDoubleTest, ReadsWholeTextOrZero)
{
    const TextToDoubleCase& c = GetParam();
    ScopedThreadLocale locale(c.language, c.country);
    ASSERT_TRUE(locale.Ok());
    EXPECT_DOUBLE_EQ(TextToDouble(c.text), c.expected) << Utf8(c.text);
}

// '.' reads as the decimal point in every locale, the locale's own separator too.
INSTANTIATE_TEST_SUITE_P(Locales,
                         TextToDoubleTest,
                         testing::Values(TextToDoubleCase{"en", "US", u"1.5", 1.5},
                                         TextToDoubleCase{"en", "US", u"-2.25", -2.25},
                                         TextToDoubleCase{"en", "US", u"+3", 3.0},
                                         TextToDoubleCase{"en", "US", u" 1.5", 1.5},
                                         TextToDoubleCase{"en", "US", u"1.5 ", 0.0},
                                         TextToDoubleCase{"en", "US", u"1.5x", 0.0},
                                         TextToDoubleCase{"en", "US", u"1,5", 0.0},
                                         TextToDoubleCase{"en", "US", u"", 0.0},
                                         TextToDoubleCase{"en", "US", u"1e3", 1000.0},
                                         TextToDoubleCase{"en", "US", u"abc", 0.0},
                                         TextToDoubleCase{"de", "DE", u"1.5", 1.5},
                                         TextToDoubleCase{"de", "DE", u"1,5", 1.5},
                                         TextToDoubleCase{"de", "DE", u"-0,25", -0.25},
                                         TextToDoubleCase{"de", "DE", u"1.234,5", 0.0},
                                         TextToDoubleCase{"de", "DE", u"1,5x", 0.0},
                                         TextToDoubleCase{"fr", "FR", u"1.5", 1.5},
                                         TextToDoubleCase{"fr", "FR", u"1,5", 1.5},
                                         TextToDoubleCase{"fr", "FR", u"10", 10.0},
                                         TextToDoubleCase{"ar", "EG", u"1.5", 1.5},
                                         TextToDoubleCase{"ar", "EG", u"1\u066B5", 1.5},
                                         TextToDoubleCase{"ar", "EG", u"-1.5", -1.5},
                                         TextToDoubleCase{"ar", "EG", u"0.0001", 0.0001}));

// A plain number (digits, a leading minus, one point) is read without the locale's symbols: it must
// read as the C reader reads it whatever the locale's decimal separator and minus sign (a minus
// sign of U+2212 in Swedish, with marks of direction in Persian and Hebrew, '٫' in Arabic).
TEST(TextToDoublePlainNumbers, ReadAsTheCReaderInEveryLocale)
{
    const std::pair<const char*, const char*> locales[] = {
        {"en", "US"}, {"de", "DE"}, {"fr", "FR"}, {"sv", "SE"}, {"fa", "IR"},
        {"he", "IL"}, {"ar", "EG"}, {"hi", "IN"}, {"ja", "JP"}, {"ru", "RU"}};
    // The texts cover both signs of zero, needless leading zeros, many fraction digits, and an
    // integer beyond the range of a signed 64-bit type.
    const char* const texts[] = {"0",
                                 "-0",
                                 "7",
                                 "12",
                                 "-2.5",
                                 "0.0001",
                                 "123456789.125",
                                 "1.7976931348623157",
                                 "00012.50",
                                 "-999999999999999999999"};
    for (const auto& [language, country] : locales)
    {
        ScopedThreadLocale locale(language, country);
        ASSERT_TRUE(locale.Ok()) << language;
        for (const char* text : texts)
        {
            SCOPED_TRACE(std::string(language) + "-" + country + " " + text);
            const std::u16string wide(text, text + std::strlen(text));
            // strtod follows the C library's locale and not the thread's record, so its point
            // stays '.' as long as the process keeps the "C" locale it starts with.
            const double expected = std::strtod(text, nullptr);
            const double read = TextToDouble(wide.c_str());
            // The bytes are compared because == holds 0.0 and -0.0 equal, which would hide a lost
            // sign in "-0".
            EXPECT_EQ(std::memcmp(&read, &expected, sizeof read), 0) << read << " " << expected;
        }
    }
}

TEST(TextToDoubleLongText, LongerThanInlineBufferIsStillRead)
{
    ScopedThreadLocale locale("de", "DE");
    // 400 zeros and "1.5" make 403 units. The zeros lead, so the value is still 1.5, and a reader
    // that cut the text short would give 0.
    std::u16string text(400, u'0');
    text += u"1.5";
    EXPECT_DOUBLE_EQ(TextToDouble(text.c_str()), 1.5);
}

TEST(ParseDoubleWithIcuSymbols, ReportsUnitsConsumed)
{
    // Starts at a value that neither call below should report, so an output left unwritten is
    // noticed.
    std::size_t consumed = 99;
    // The count includes the skipped blanks: two blanks and the three units of "2.5" make 5, and
    // reading stops at 'k' without refusing the number.
    EXPECT_DOUBLE_EQ(ParseDoubleWithIcuSymbols(u"  2.5kg", 7, &consumed, nullptr), 2.5);
    EXPECT_EQ(consumed, 5u);
    // A count of 0 is what tells a text without a number from one that reads as 0.0.
    EXPECT_DOUBLE_EQ(ParseDoubleWithIcuSymbols(u"kg", 2, &consumed, nullptr), 0.0);
    EXPECT_EQ(consumed, 0u);
}

TEST(ThreadLocaleRecord, ThreadWithoutLanguageGetsDefaultLocale)
{
    ThreadLocaleRecord defaults{};
    ASSERT_TRUE(FillLocaleRecordFromDefault(&defaults));
    std::string name;
    // A new thread is needed here: this one may already have been given a locale, while the worker
    // has set none when it asks for its record.
    std::thread worker(
        [&]
        {
            ThreadLocaleRecord* record = nullptr;
            if (GetThreadLocaleRecord(&record))
                name = record->localeName;
        });
    worker.join();
    EXPECT_EQ(name, defaults.localeName);
}

TEST(ThreadLocaleRecord, RecordPointerStaysForTheThread)
{
    ThreadLocaleRecord* first = nullptr;
    ThreadLocaleRecord* second = nullptr;
    ASSERT_TRUE(GetThreadLocaleRecord(&first));
    ScopedThreadLocale locale("de", "DE");
    ASSERT_TRUE(GetThreadLocaleRecord(&second));
    // The record is updated in place when the locale changes, so a pointer fetched earlier shows
    // the new locale and does not keep the old one.
    EXPECT_EQ(first, second);
    EXPECT_STREQ(second->localeName, "de_DE");
}

TEST(ThreadLocaleRecord, TwoThreadsKeepTheirOwnRecords)
{
    struct Result
    {
        ThreadLocaleRecord* record = nullptr;
        std::string name;
        std::u16string text;
    };
    Result german;
    Result english;
    std::atomic<int> ready{0};
    auto run = [&ready](const char* language, const char* country, Result& out)
    {
        SetThreadLocaleFromNames(language, country);
        // Both threads have set their locale before either formats.
        ready.fetch_add(1);
        // If the threads shared one record, it would hold only the language set last. Waiting
        // until both are set makes that show as a wrong name or separator in one of the results.
        while (ready.load() < 2)
            std::this_thread::yield();
        GetThreadLocaleRecord(&out.record);
        // The name is copied while the thread still runs. After the joins only the record
        // addresses are compared, and neither is followed.
        out.name = out.record != nullptr ? out.record->localeName : "";
        CMyString text;
        text.Format(u"%.2f", 2.5);
        out.text = text.GetText();
    };
    // std::thread passes copies of its arguments, so std::ref is needed for the lambda to fill the
    // local Result.
    std::thread a(run, "de", "DE", std::ref(german));
    std::thread b(run, "en", "US", std::ref(english));
    a.join();
    b.join();
    EXPECT_NE(german.record, english.record);
    EXPECT_EQ(german.name, "de_DE");
    EXPECT_EQ(english.name, "en_US");
    EXPECT_EQ(Utf8(german.text), "2,50");
    EXPECT_EQ(Utf8(english.text), "2.50");
}

TEST(ThreadLocaleRecord, ManyThreadsCreateRecordsAtOnce)
{
    const char* const locales[][2] = {{"de", "DE"}, {"fr", "FR"}, {"en", "GB"}, {"it", "IT"},
                                      {"es", "ES"}, {"pl", "PL"}, {"ru", "RU"}, {"ja", "JP"}};
    // Must not exceed the number of rows in locales, since each thread uses its index to pick a
    // row.
    constexpr int kThreads = 8;
    std::string names[kThreads];
    std::atomic<int> started{0};
    std::vector<std::thread> threads;
    // The index is captured by value because the loop goes on changing it while the threads run.
    for (int i = 0; i < kThreads; ++i)
        threads.emplace_back(
            [&, i]
            {
                started.fetch_add(1);
                // Here the wait comes before the locale is set, unlike in the test above, so that
                // the threads reach the creation of their records at nearly the same time.
                while (started.load() < kThreads)
                    std::this_thread::yield();
                SetThreadLocaleFromNames(locales[i][0], locales[i][1]);
                ThreadLocaleRecord* record = nullptr;
                // Each thread writes only its own element, so no lock is needed, and the joins
                // make the writes visible below. A failed lookup leaves the name empty and fails
                // the comparison.
                if (GetThreadLocaleRecord(&record))
                    names[i] = record->localeName;
            });
    for (std::thread& t : threads)
        t.join();
    for (int i = 0; i < kThreads; ++i)
        EXPECT_EQ(names[i], std::string(locales[i][0]) + "_" + locales[i][1]);
}

// The script appears only in localeName: "zh_Hant_TW" goes with the language "zh" and the country
// "TW".
struct LcidCase
{
    std::uint32_t lcid;
    const char* localeName;
    const char* language;
    const char* country;
    const char* converter;
};

class SetThreadLocaleFromLcidTest : public testing::TestWithParam<LcidCase>
{
};

// Language and country come from ICU's parse of the name: three-letter languages stay whole and
// a script between language and country is neither taken as the country nor lost.
TEST_P(SetThreadLocaleFromLcidTest, LanguageScriptAndCountryFromIcu)
{
    const LcidCase& c = GetParam();
    // SetThreadLocaleFromLCID changes the Windows thread locale as well as the record, so the test
    // ends with two resets: null names for the record and this value for Windows.
    const LCID before = GetThreadLocale();
    ASSERT_TRUE(SetThreadLocaleFromLCID(c.lcid));
    EXPECT_EQ(GetThreadLocale(), c.lcid); // the Windows thread locale follows
    ThreadLocaleRecord* record = nullptr;
    ASSERT_TRUE(GetThreadLocaleRecord(&record));
    EXPECT_STREQ(record->localeName, c.localeName);
    EXPECT_STREQ(record->language, c.language);
    EXPECT_STREQ(record->country, c.country);
    EXPECT_STREQ(record->codePageConverterName, c.converter);
    SetThreadLocaleFromNames(nullptr, nullptr);
    SetThreadLocale(before);
}

// The language alone does not settle the code page. Chinese expects windows-950 for Taiwan and
// windows-936 for China, and Serbian in Latin script expects windows-1250, not the windows-1251 of
// Russian.
INSTANTIATE_TEST_SUITE_P(Lcids,
                         SetThreadLocaleFromLcidTest,
                         testing::Values(LcidCase{0x0409, "en_US", "en", "US", "windows-1252"},
                                         LcidCase{0x0407, "de_DE", "de", "DE", "windows-1252"},
                                         LcidCase{0x0464, "fil_PH", "fil", "PH", "windows-1252"},
                                         LcidCase{0x0404, "zh_Hant_TW", "zh", "TW", "windows-950"},
                                         LcidCase{0x0804, "zh_CN", "zh", "CN", "windows-936"},
                                         LcidCase{0x0419, "ru_RU", "ru", "RU", "windows-1251"},
                                         LcidCase{0x081A, "sr_Latn_CS", "sr", "CS", "windows-1250"},
                                         LcidCase{0x0C01, "ar_EG", "ar", "EG", "windows-1256"},
                                         LcidCase{0x0411, "ja_JP", "ja", "JP", "windows-932"},
                                         // A Unicode-only locale has no code page: the fallback.
                                         LcidCase{0x0439, "hi_IN", "hi", "IN", "windows-1252"}));

TEST(SetThreadLocaleFromLcid, UnknownLcidFailsAndKeepsTheRecord)
{
    ScopedThreadLocale locale("de", "DE");
    EXPECT_FALSE(SetThreadLocaleFromLCID(0x9999));
    ThreadLocaleRecord* record = nullptr;
    ASSERT_TRUE(GetThreadLocaleRecord(&record));
    EXPECT_STREQ(record->localeName, "de_DE");
}

TEST(UpdateThreadLocaleRecord, ConverterIcuCannotOpenIsDerivedFromTheLocale)
{
    ThreadLocaleRecord* record = nullptr;
    ASSERT_TRUE(GetThreadLocaleRecord(&record));
    // A converter name that cannot be opened does not fail the update. The name is replaced by the
    // one that belongs to el_GR, windows-1253, and a converter is opened for it.
    ASSERT_TRUE(UpdateThreadLocaleRecord(GetThreadLocaleList(), record->threadId, "el", "GR", "",
                                         "no-such-converter"));
    EXPECT_STREQ(record->localeName, "el_GR");
    EXPECT_STREQ(record->codePageConverterName, "windows-1253");
    EXPECT_NE(record->codePageConverter, nullptr);
    // A name that does open is kept even though it is not the locale's own: Greek with
    // windows-1252 stays so.
    ASSERT_TRUE(UpdateThreadLocaleRecord(GetThreadLocaleList(), record->threadId, "el", "GR", "",
                                         "windows-1252"));
    EXPECT_STREQ(record->codePageConverterName, "windows-1252");
    SetThreadLocaleFromNames(nullptr, nullptr);
}

TEST(CopyThreadLocaleRecord, SharesHandlesButNotTheUtf8Converter)
{
    ThreadLocaleRecord* record = nullptr;
    ASSERT_TRUE(GetThreadLocaleRecord(&record));
    ThreadLocaleRecord copy{};
    ASSERT_TRUE(CopyThreadLocaleRecord(GetThreadLocaleList(), record->threadId, &copy));
    EXPECT_STREQ(copy.localeName, record->localeName);
    // Equal pointers mean that the copy has no format of its own: a symbol changed through one
    // would show in the other.
    EXPECT_EQ(copy.numberFormat, record->numberFormat);
    EXPECT_EQ(copy.utf8Converter, nullptr);
    EXPECT_FALSE(CopyThreadLocaleRecord(GetThreadLocaleList(), 0, &copy));
}

// The symbol of the thread's number format; empty when it cannot be read.
std::string ThreadFormatSymbol(UNumberFormatSymbol symbol)
{
    ThreadLocaleRecord* record = nullptr;
    // GetThreadLocaleRecord also opens a number format that is still pending, so calling this
    // helper changes the record. A test that wants to see the pending state has to look before it
    // calls here.
    if (!GetThreadLocaleRecord(&record) || record->numberFormat == nullptr)
        return {};
    UChar text[64] = {};
    UErrorCode status = U_ZERO_ERROR;
    const int32_t n = unum_getSymbol(static_cast<const UNumberFormat*>(record->numberFormat),
                                     symbol, text, 64, &status);
    // Text longer than the buffer makes ICU report a failure status, so a symbol is returned whole
    // or as an empty string, not cut.
    return U_SUCCESS(status) ? Utf8(std::u16string(text, static_cast<std::size_t>(n))) : "";
}

// What the platform answers for a locale's symbol (each made from a format of its own).
std::string LocaleInfo(LCID lcid, LCTYPE type)
{
    char16_t text[128] = {};
    // GetLocaleInfoW answers the number of units written, terminator included, and 0 when it
    // fails.
    return GetLocaleInfoW(lcid, type, text, 128) > 0 ? Utf8(text) : "";
}

// A record's own symbols are those the platform gives its locale, so that a locale's symbols set
// back from them are the symbols it would be given one by one.
TEST(RestoreOwnNumberSymbols, GivesTheLocaleSymbolsThePlatformAnswers)
{
    const struct Case
    {
        LCID lcid;
        const char* name;
    } cases[] = {{0x0409, "en_US"}, {0x0407, "de_DE"}, {0x100C, "fr_CH"}, {0x0411, "ja_JP"},
                 {0x0C01, "ar_EG"}, {0x0439, "hi_IN"}, {0x0419, "ru_RU"}, {0x0816, "pt_PT"}};
    const std::pair<LCTYPE, UNumberFormatSymbol> symbols[] = {
        {LOCALE_SDECIMAL, UNUM_DECIMAL_SEPARATOR_SYMBOL},
        {LOCALE_SMONDECIMALSEP, UNUM_MONETARY_SEPARATOR_SYMBOL},
        {LOCALE_SCURRENCY, UNUM_CURRENCY_SYMBOL},
    };
    const LCID before = GetThreadLocale();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(SetThreadLocaleFromLCID(c.lcid));
        ThreadLocaleRecord* record = nullptr;
        ASSERT_TRUE(GetThreadLocaleRecord(&record));
        ASSERT_STREQ(record->localeName, c.name);
        // Each symbol is first overwritten with "#", so the match checked below can only come from
        // the restore and not from the symbols the format opened with.
        for (const auto& [type, symbol] : symbols)
        {
            UErrorCode status = U_ZERO_ERROR;
            unum_setSymbol(static_cast<UNumberFormat*>(record->numberFormat), symbol, u"#", 1,
                           &status);
        }
        ASSERT_TRUE(RestoreOwnNumberSymbols(c.name));
        for (const auto& [type, symbol] : symbols)
        {
            // Both helpers answer an empty string on failure, so without this check two failures
            // would pass as a match.
            EXPECT_FALSE(LocaleInfo(c.lcid, type).empty());
            EXPECT_EQ(ThreadFormatSymbol(symbol), LocaleInfo(c.lcid, type)) << type;
        }
    }
    SetThreadLocaleFromNames(nullptr, nullptr);
    SetThreadLocale(before);
}

// Only the record's own locale: any other name, or a longer one it begins, changes nothing.
TEST(RestoreOwnNumberSymbols, AnotherLocaleChangesNothing)
{
    ScopedThreadLocale locale("de", "DE");
    ThreadLocaleRecord* record = nullptr;
    ASSERT_TRUE(GetThreadLocaleRecord(&record));
    UErrorCode status = U_ZERO_ERROR;
    unum_setSymbol(static_cast<UNumberFormat*>(record->numberFormat),
                   UNUM_DECIMAL_SEPARATOR_SYMBOL, u"#", 1, &status);
    // The comparison takes the whole name and minds case: "de" is only the start of the record's
    // "de_DE", "de_DE_X" runs past it, and "de_de" differs in case alone.
    for (const char* name : {"fr_FR", "de", "de_DE_X", "", "de_de"})
    {
        SCOPED_TRACE(name);
        EXPECT_FALSE(RestoreOwnNumberSymbols(name));
        EXPECT_EQ(ThreadFormatSymbol(UNUM_DECIMAL_SEPARATOR_SYMBOL), "#");
    }
    EXPECT_FALSE(RestoreOwnNumberSymbols(nullptr));
    // The record's own name does restore the comma, which shows that the refusals above came from
    // the names and not from a format that could not be changed.
    EXPECT_TRUE(RestoreOwnNumberSymbols("de_DE"));
    EXPECT_EQ(ThreadFormatSymbol(UNUM_DECIMAL_SEPARATOR_SYMBOL), ",");
    EXPECT_EQ(ThreadFormatSymbol(UNUM_CURRENCY_SYMBOL), "€");
}

// A locale set and not yet printed with has no format yet: it is left to open with its own
// symbols, and opens with them when asked for.
TEST(RestoreOwnNumberSymbols, AFormatNotOpenedYetIsLeftToOpen)
{
    ScopedThreadLocale german("de", "DE");
    ASSERT_TRUE(SetThreadLocaleFromNames("fr", "FR"));
    ThreadLocaleRecord* record = nullptr;
    // FindThreadLocaleRecord looks the record up without opening its format. GetThreadLocaleRecord
    // would open it, and the two checks that follow would fail.
    ASSERT_TRUE(FindThreadLocaleRecord(GetThreadLocaleList(), GetCurrentThreadId(), &record));
    EXPECT_TRUE(record->numberFormatPending);
    EXPECT_EQ(record->numberFormat, nullptr);
    // Succeeds with nothing to do, and must not open the format itself: the flag is still set
    // afterwards.
    EXPECT_TRUE(RestoreOwnNumberSymbols("fr_FR"));
    EXPECT_TRUE(record->numberFormatPending);
    EXPECT_EQ(ThreadFormatSymbol(UNUM_DECIMAL_SEPARATOR_SYMBOL), ",");
    EXPECT_EQ(ThreadFormatSymbol(UNUM_CURRENCY_SYMBOL), "€");
    EXPECT_FALSE(record->numberFormatPending);
    EXPECT_NE(record->numberFormat, nullptr);
}

// The double nearest a plain decimal text, as the C library reads it.
double NearestDouble(const std::string& text)
{
    double value = 0.0;
    // from_chars takes '.' as the point in any locale and rounds to the nearest double, so the
    // result does not depend on the locale under test.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    EXPECT_EQ(error, std::errc()) << text;
    EXPECT_EQ(end, text.data() + text.size()) << text;
    return value;
}

// Plain numbers read to the very double the C reader gives, sign of zero included, in a locale
// with another separator too: short ones are worked out without it, the rest go to it.
TEST(TextToDouble, PlainNumbersReadToTheNearestDouble)
{
    // Several values sit where a shortcut in integers goes wrong. 9007199254740993 is 2^53 + 1,
    // halfway between two doubles, and rounds to the even one, 9007199254740992; 9007199254740995
    // rounds up to 9007199254740996. 18446744073709551616 is 2^64, one more than an unsigned
    // 64-bit integer holds.
    std::vector<std::string> texts = {
        "0", "-0", "0.0", "-0.0", "1", "0.1", "0.2", "0.3", "2.675", "-2.675", "1.005",
        "123456789012345.6", "9007199254740992", "9007199254740993", "9007199254740995",
        "18446744073709551616", "99999999999999999999999999999999999999", "0.0000000000000000000001",
        "0.00000000000000000000001", "1.7976931348623157", "4.9406564584124654", "0.30000000000000004",
        "000000000000000000000000000000000000123"};
    // Numbers of every length and point position, from a fixed sequence.
    std::uint64_t state = 0x9E3779B97F4A7C15u;
    const auto next = [&]
    {
        state = state * 6364136223846793005u + 1442695040888963407u;
        // Only the upper 31 bits are used, because the low bits of such a generator repeat after
        // short periods and the callers take small remainders.
        return state >> 33;
    };
    for (int i = 0; i < 20000; ++i)
    {
        const std::size_t count = 1 + next() % 24;
        std::string text = next() % 2 == 0 ? "-" : "";
        for (std::size_t d = 0; d < count; ++d)
            text.push_back(static_cast<char>('0' + next() % 10));
        // The point is counted from the end, so a minus sign does not shift it: "-1234" with point
        // 1 becomes "-123.4". The values 0 and count add no point, which keeps a digit on both
        // sides of it.
        if (const std::size_t point = next() % (count + 1); point > 0 && point < count)
            text.insert(text.size() - point, ".");
        texts.push_back(text);
    }
    for (const auto& [language, country] : {std::pair{"en", "US"}, std::pair{"de", "DE"}})
    {
        ScopedThreadLocale locale(language, country);
        ASSERT_TRUE(locale.Ok());
        for (const std::string& text : texts)
        {
            const std::u16string wide(text.begin(), text.end());
            const double read = TextToDouble(wide.c_str());
            // Bits are compared so that -0.0 and 0.0 differ. ASSERT stops at the first wrong text
            // and spares thousands of further messages.
            ASSERT_EQ(std::bit_cast<std::uint64_t>(read),
                      std::bit_cast<std::uint64_t>(NearestDouble(text)))
                << text << " in " << language;
        }
    }
}

TEST(GetCodePageConverterName, FallsBackToWindows1252)
{
    // An empty name, an unknown locale and a locale without a code page succeed alike with
    // windows-1252, so the return value does not reveal that the fallback was used.
    struct Case
    {
        const char* locale;
        const char* expected;
    } cases[] = {{"el_GR", "windows-1253"}, {"tr_TR", "windows-1254"}, {"hi_IN", "windows-1252"},
                 {"", "windows-1252"},      {"qq_ZZ", "windows-1252"}, {"lt_LT", "windows-1257"}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.locale);
        char name[kLocaleConverterNameChars] = {};
        ASSERT_TRUE(GetCodePageConverterName(c.locale, name));
        EXPECT_STREQ(name, c.expected);
    }
}

TEST(ThreadLocaleNames, WidenedCopiesOfTheRecord)
{
    ScopedThreadLocale locale("de", "DE");
    char16_t name[kThreadLocaleNameUnits];
    char16_t language[kThreadLocalePartUnits];
    char16_t country[kThreadLocalePartUnits];
    char16_t variant[kThreadLocalePartUnits];
    char16_t converter[kThreadLocalePartUnits];
    ASSERT_TRUE(GetThreadLocaleNames(name, language, country, variant, converter));
    EXPECT_EQ(Utf8(name), "de_DE");
    EXPECT_EQ(Utf8(language), "de");
    EXPECT_EQ(Utf8(country), "DE");
    // The arrays start uninitialised, so this also shows that an empty part is written with its
    // terminator and not skipped.
    EXPECT_EQ(Utf8(variant), "");
    EXPECT_EQ(Utf8(converter), "windows-1252");

    char16_t decimal[3];
    char16_t grouping[3];
    ASSERT_TRUE(GetNumberSeparators(decimal, grouping));
    EXPECT_EQ(Utf8(decimal), ",");
    EXPECT_EQ(Utf8(grouping), ".");
}

TEST(CodePageCharToUnicode, ConvertsBytesOfTheThreadCodePage)
{
    {
        ScopedThreadLocale locale("ru", "RU");
        EXPECT_EQ(CodePageCharToUnicode(0xE0), 0x0430); // windows-1251 'а'
        EXPECT_EQ(CodePageCharToUnicode(u'A'), u'A');
    }
    ScopedThreadLocale locale("en", "US");
    EXPECT_EQ(CodePageCharToUnicode(0x80), 0x20AC); // windows-1252 euro sign
}

TEST(CodePageCharToUnicode, UnitsAboveOneByteAreNotCutToTheirLowByte)
{
    ScopedThreadLocale locale("ru", "RU");
    // U+0430 would become byte 0x30, the digit '0'.
    EXPECT_EQ(CodePageCharToUnicode(u'\u0430'), 0x0430);
    // Cut to its low byte, U+4E2D would become 0x2D, the hyphen. Units above 0xFF come back as
    // they are.
    EXPECT_EQ(CodePageCharToUnicode(u'\u4E2D'), 0x4E2D);
}

TEST(IsSpaceCodePageChar, SpaceClassesWithoutSeparatorControls)
{
    ScopedThreadLocale locale("en", "US");
    // 0xA0 is the no-break space of windows-1252 and counts as a space. ICU's u_isWhitespace takes
    // 0x1C to 0x1F as white space too, but here they are refused.
    struct Case
    {
        char16_t c;
        bool space;
    } cases[] = {{u' ', true},  {u'\t', true}, {u'\n', true}, {0xA0, true},
                 {u'a', false}, {0x1C, false}, {0x1F, false}, {u'0', false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(static_cast<int>(c.c));
        EXPECT_EQ(IsSpaceCodePageChar(c.c), c.space);
    }
}

std::vector<std::string> SplitAll(const char16_t* text)
{
    // The splitter ends tokens inside the text it is given, so it needs a writable copy. The
    // tokens point into that copy and are converted before it goes away.
    std::u16string copy(text);
    std::vector<std::string> tokens;
    char16_t* next = copy.data();
    while (char16_t* token = SplitNextToken(next, &next))
        tokens.push_back(Utf8(token));
    return tokens;
}

// A run of commas and blanks is one separator, so ",," gives no empty token, and a text made of
// separators alone gives none at all.
TEST(SplitNextToken, SplitsAtCommasAndBlanks)
{
    struct Case
    {
        const char16_t* text;
        std::vector<std::string> tokens;
    } cases[] = {
        {u"a,b c", {"a", "b", "c"}},
        {u"  LENGTH, TIME ,,SHAPE  ", {"LENGTH", "TIME", "SHAPE"}},
        {u"", {}},
        {u" , ,", {}},
        {u"single", {"single"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(Utf8(c.text));
        EXPECT_EQ(SplitAll(c.text), c.tokens);
    }
}

TEST(SplitNextToken, NullTextAnswersNull)
{
    // Any non-null address will do, as it is only compared: it shows that the call itself writes
    // null.
    char16_t* next = reinterpret_cast<char16_t*>(&next);
    EXPECT_EQ(SplitNextToken(static_cast<char16_t*>(nullptr), &next), nullptr);
    EXPECT_EQ(next, nullptr);
}

TEST(SplitNextToken, RecordKeepsTheTokenizerState)
{
    ThreadLocaleRecord* record = nullptr;
    ASSERT_TRUE(GetThreadLocaleRecord(&record));
    std::u16string text = u"A, B C";
    std::vector<std::string> tokens;
    // Only the first call passes the text. Later calls pass null and go on from the place kept in
    // the record, so the text must stay alive until the loop ends.
    for (char16_t* token = SplitNextToken(text.data(), record); token != nullptr;
         token = SplitNextToken(nullptr, record))
        tokens.push_back(Utf8(token));
    EXPECT_EQ(tokens, (std::vector<std::string>{"A", "B", "C"}));
}

} // namespace
