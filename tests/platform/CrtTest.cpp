/*
 * Tests UTF-16 counterparts of C runtime functions: number parsing and printing, comparison, UTF-8
 * conversion, paths, file access, time formatting and the floating-point reset. Most tests call a
 * function and compare its result, its end pointer or its buffer with fixed values. Two of them
 * change shared state first: the locale test restores the old locale itself, while the
 * floating-point test leaves that to the function it checks.
 */
#include "platform/win/Crt.h"

#include "support/platform/TempFolder.h"

#include <cerrno>
#include <cfenv>
#include <climits>
#include <clocale>
#include <cmath>
#include <gtest/gtest.h>
#include <string>

namespace crt = rovadel::crt;

namespace
{
TEST(Crt, WtoiStopsAtTheFirstNonDigitAndSaturates)
{
    struct Case
    {
        const char16_t* text;
        int expected;
    } cases[] = {{u"42", 42},
                 {u"  -17abc", -17},
                 {u"+8", 8},
                 {u"abc", 0},
                 {u"", 0},
                 {u"2147483647", INT_MAX},
                 {u"99999999999", INT_MAX},
                 {u"-99999999999", INT_MIN},
                 {u"-2147483648", INT_MIN}};
    // Both functions must clamp to the same 32-bit limits, even where long is wider. A text
    // without leading digits gives 0, which the caller cannot tell from a real zero.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(crt::Utf16ToUtf8(c.text));
        EXPECT_EQ(crt::wtoi(c.text), c.expected);
        EXPECT_EQ(crt::wtol(c.text), c.expected);
    }
}

TEST(Crt, WcstolHonoursBaseAndEnd)
{
    char16_t* end = nullptr;
    const char16_t* text = u"0x1F rest";
    // Base 16 accepts the 0x prefix: 1 * 16 + 15 = 31, and parsing stops at the blank after four
    // characters.
    EXPECT_EQ(crt::wcstol(text, &end, 16), 31);
    EXPECT_EQ(end, text + 4);
    // Base 0 takes the base from the prefix; a leading 0 means octal, so 017 is 8 + 7 = 15.
    EXPECT_EQ(crt::wcstol(u"017", nullptr, 0), 15);
    EXPECT_EQ(crt::wcstol(u"zz", nullptr, 36), 35 * 36 + 35);
    const char16_t* none = u"  x";
    EXPECT_EQ(crt::wcstol(none, &end, 10), 0);
    // When no digit is found, the end pointer goes back to the very start, before the blanks that
    // were skipped.
    EXPECT_EQ(end, none);
    // Cleared first because a successful call leaves errno as it was, and an old ERANGE would pass
    // the check below.
    errno = 0;
    // The value is 2 to the power of 32, which a 64-bit long could hold; the result must still
    // clamp at 32 bits.
    EXPECT_EQ(crt::wcstol(u"4294967296", nullptr, 10), INT32_MAX);
    EXPECT_EQ(errno, ERANGE);
    EXPECT_EQ(crt::wcstoul(u"4294967295", nullptr, 10), 4294967295u);
}

TEST(Crt, WcstodReadsDotInEveryLocale)
{
    // Copied into a string because the returned pointer may be overwritten by the next setlocale
    // call.
    const std::string previous = std::setlocale(LC_NUMERIC, nullptr);
    std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
    char16_t* end = nullptr;
    const char16_t* text = u" -12.5e2xyz";
    EXPECT_EQ(crt::wcstod(text, &end), -1250.0);
    EXPECT_EQ(std::u16string(end), u"xyz");
    const char16_t* comma = u"1,5";
    // German writes a decimal comma, yet the comma must end the number here: 1 is read and the end
    // stays on the comma.
    EXPECT_EQ(crt::wcstod(comma, &end), 1.0);
    EXPECT_EQ(end, comma + 1);
    EXPECT_EQ(crt::wcstod(u".5", nullptr), 0.5);
    EXPECT_TRUE(std::isinf(crt::wcstod(u"INF", nullptr)));
    EXPECT_TRUE(std::isnan(crt::wcstod(u"nan", nullptr)));
    const char16_t* exponentOnly = u"3e";
    // An exponent mark without digits is not part of the number, so only the 3 is consumed.
    EXPECT_EQ(crt::wcstod(exponentOnly, &end), 3.0);
    EXPECT_EQ(end, exponentOnly + 1);
    std::setlocale(LC_NUMERIC, previous.c_str());
}

TEST(Crt, CaseInsensitiveCompare)
{
    EXPECT_EQ(crt::wcsicmp(u"Directions", u"DIRECTIONS"), 0);
    // A plain comparison would put lower-case a after upper-case A; with case folded, c against D
    // decides.
    EXPECT_LT(crt::wcsicmp(u"abc", u"ABD"), 0);
    EXPECT_GT(crt::wcsicmp(u"abcd", u"ABC"), 0);
    EXPECT_EQ(crt::wcsicmp(u"Ärger", u"äRGER"), 0);
    // The first three characters match as en-, while the fourth, u against g, makes the next check
    // differ.
    EXPECT_EQ(crt::wcsnicmp(u"en-US", u"EN-gb", 3), 0);
    EXPECT_NE(crt::wcsnicmp(u"en-US", u"EN-gb", 4), 0);
    EXPECT_EQ(crt::wcsnicmp(u"a", u"b", 0), 0);
}

TEST(Crt, IntegerToText)
{
    char16_t buffer[72];
    EXPECT_EQ(std::u16string(crt::itow(-123, buffer, 10)), u"-123");
    // Only base 10 writes a minus sign; in other bases the 32-bit pattern is printed as unsigned.
    EXPECT_EQ(std::u16string(crt::itow(-1, buffer, 16)), u"ffffffff");
    // The magnitude of INT_MIN does not fit in an int, so negating it as an int first would
    // overflow.
    EXPECT_EQ(std::u16string(crt::itow(INT_MIN, buffer, 10)), u"-2147483648");
    EXPECT_EQ(std::u16string(crt::ultow(255, buffer, 2)), u"11111111");
    EXPECT_EQ(std::u16string(crt::i64tow(-5000000000LL, buffer, 10)), u"-5000000000");
}

TEST(Crt, Utf8ConversionWithCounts)
{
    // The literal is split because a hex escape takes in every hex digit that follows, and the e
    // would become part of it.
    const char* narrow = "Stra\xC3\x9F"
                         "e \xF0\x9F\x9A\x97";        // "Straße 🚗"
    EXPECT_EQ(crt::mbstowcs(nullptr, narrow, 0), 9u); // the car takes two units
    char16_t wide[16];
    ASSERT_EQ(crt::mbstowcs(wide, narrow, 16), 9u);
    EXPECT_EQ(std::u16string(wide), u"Straße 🚗");
    // Four ASCII bytes, two for ß, two for the e and the blank and four for the car make 12.
    EXPECT_EQ(crt::wcstombs(nullptr, wide, 0), 12u);
    char back[16];
    ASSERT_EQ(crt::wcstombs(back, wide, 16), 12u);
    EXPECT_STREQ(back, narrow);
    // A destination too small takes whole characters only.
    char tiny[6];
    // Stra fills four bytes and ß needs two more, which passes the limit of five, so the
    // conversion stops at four.
    EXPECT_EQ(crt::wcstombs(tiny, wide, 5), 4u);
    // A lead byte without its continuation is an error here, unlike in Utf8ToUtf16 below, which
    // replaces it.
    EXPECT_EQ(crt::mbstowcs(wide, "\xC3", 16), static_cast<std::size_t>(-1));
    const char16_t lone[] = {0xD800, 0};
    EXPECT_EQ(crt::wcstombs(nullptr, lone, 0), static_cast<std::size_t>(-1));
}

// Runs of ASCII between other characters, at either end, and bytes that are no UTF-8 (each read as
// U+FFFD) convert as character by character.
TEST(Crt, Utf8AndUtf16TextsConvertAroundRunsOfAscii)
{
    struct Case
    {
        std::string utf8;
        std::u16string utf16;
        // Differs from utf8 where the input was malformed: the byte \377 becomes U+FFFD, which is
        // written back as three bytes.
        std::string back; // the UTF-8 of utf16
    };
    const Case cases[] = {
        {"", u"", ""},
        {"Carrer", u"Carrer", "Carrer"},
        {"Pla\303\247a de la Cre\303\251u", u"Plaça de la Creéu",
         "Pla\303\247a de la Cre\303\251u"},
        {"\303\211s", u"És", "\303\211s"},
        {"\360\237\232\227 A-1 \360\237\232\227", u"🚗 A-1 🚗",
         "\360\237\232\227 A-1 \360\237\232\227"},
        {"a\377b", u"a\uFFFDb", "a\357\277\275b"},
        {"ab\303", u"ab\uFFFD", "ab\357\277\275"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.back);
        EXPECT_EQ(crt::Utf8ToUtf16(c.utf8), c.utf16);
        EXPECT_EQ(crt::Utf16ToUtf8(c.utf16), c.back);
    }
}

TEST(Crt, SplitAndMakePath)
{
    char16_t drive[MAX_PATH], folder[MAX_PATH], name[MAX_PATH], ext[MAX_PATH];
    // The folder keeps its trailing separator and the extension its dot, so the parts can be
    // joined again without loss.
    crt::wsplitpath(u"/opt/rovadel/Rovadel/Directions/resources.xml", drive, folder, name, ext);
    EXPECT_EQ(std::u16string(drive), u"");
    EXPECT_EQ(std::u16string(folder), u"/opt/rovadel/Rovadel/Directions/");
    EXPECT_EQ(std::u16string(name), u"resources");
    EXPECT_EQ(std::u16string(ext), u".xml");
    // Only the last dot starts the extension, so archive.tar stays together as the name.
    crt::wsplitpath(u"C:\\data\\archive.tar.gz", drive, folder, name, ext);
    EXPECT_EQ(std::u16string(drive), u"C:");
    EXPECT_EQ(std::u16string(folder), u"\\data\\");
    EXPECT_EQ(std::u16string(name), u"archive.tar");
    EXPECT_EQ(std::u16string(ext), u".gz");

    char16_t path[MAX_PATH];
    // The folder has no trailing separator, so one is added; a null extension adds no dot.
    crt::wmakepath(path, u"", u"/opt/Directions", u"de-DE", nullptr);
    EXPECT_EQ(std::u16string(path), u"/opt/Directions/de-DE");
    char16_t full[MAX_PATH];
    crt::wmakepath(full, nullptr, path, u"resources", u"xml");
    EXPECT_EQ(std::u16string(full), u"/opt/Directions/de-DE/resources.xml");
}

TEST(Crt, AccessChecksExistenceWithEitherSeparator)
{
    rovadel::test::TempFolder folder;
    folder.Write("sub/file.txt", "x");
    const std::u16string base = crt::Utf8ToUtf16(folder.Path().string());
    EXPECT_EQ(crt::waccess((base + u"/sub/file.txt").c_str(), 0), 0);
    // Mode 4 asks for read permission, mode 0 only for existence. Backslashes must reach the same
    // file as slashes.
    EXPECT_EQ(crt::waccess((base + u"\\sub\\file.txt").c_str(), 4), 0);
    EXPECT_EQ(crt::waccess((base + u"/sub/missing.txt").c_str(), 0), -1);
}

TEST(Crt, FormatsTimeInUtf16)
{
    std::tm time{};
    // A tm counts years from 1900 and months from 0, so month 11 is December.
    time.tm_year = 2026 - 1900;
    time.tm_mon = 11;
    time.tm_mday = 26;
    time.tm_hour = 7;
    time.tm_min = 5;
    char16_t buffer[128];
    EXPECT_EQ(crt::wcsftime(buffer, 128, u"%Y-%m-%d %H:%M", &time), 16u);
    EXPECT_EQ(std::u16string(buffer), u"2026-12-26 07:05");
    // The date needs ten characters and a terminator; with room for five the result is 0.
    EXPECT_EQ(crt::wcsftime(buffer, 5, u"%Y-%m-%d", &time), 0u);
    std::tm local{};
    EXPECT_TRUE(crt::localtime(0, local));
}

TEST(Crt, FpresetRestoresRoundingAndClearsRaisedFlags)
{
    // Rounding and flags are moved away from their defaults first, so a reset that did nothing
    // would fail the checks below.
    ASSERT_EQ(std::fesetround(FE_UPWARD), 0);
    ASSERT_EQ(std::feraiseexcept(FE_INEXACT | FE_DIVBYZERO), 0);
    crt::fpreset();
    EXPECT_EQ(std::fegetround(), FE_TONEAREST);
    EXPECT_EQ(std::fetestexcept(FE_ALL_EXCEPT), 0);
}
} // namespace
