/*
 * Provides C runtime style functions for zero-terminated char16_t text on a POSIX system: number
 * parsing and printing, comparison, date formatting, UTF-8 conversion, path handling and file
 * access checks. Integer parsing runs through ParseInteger, with range limits applied by its
 * callers, and integer printing through UnsignedToText. The conversions share DecodeUtf8,
 * AppendUtf8 and NextUtf16 but treat bad input differently: mbstowcs and wcstombs fail, while
 * Utf8ToUtf16 and Utf16ToUtf8 put U+FFFD in its place. No state is kept between calls; numbers out
 * of range are reported through errno.
 */
#include "platform/win/Crt.h"

#include <algorithm>
#include <cerrno>
#include <cfenv>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstring>
#include <cwchar>
#include <string>
#include <unicode/uchar.h>
#include <unistd.h>

namespace rovadel::crt
{
namespace
{
bool IsSpace(char16_t c) { return c == u' ' || (c >= u'\t' && c <= u'\r'); }

int DigitValue(char16_t c)
{
    if (c >= u'0' && c <= u'9')
        return c - u'0';
    if (c >= u'a' && c <= u'z')
        return c - u'a' + 10;
    if (c >= u'A' && c <= u'Z')
        return c - u'A' + 10;
    // Larger than the highest base, 36, so digit loops stop at any other character, the terminator
    // included.
    return 99;
}

// Works on single units, so surrogate halves stay unchanged and letters outside the basic plane
// compare case-sensitively.
char16_t Lower(char16_t c)
{
    if (c >= 0xD800 && c <= 0xDFFF)
        return c;
    return static_cast<char16_t>(u_tolower(c));
}

// Parses an integer as strtoul does, into magnitude (saturating at limit) and sign.
const char16_t* ParseInteger(const char16_t* text,
                             int base,
                             std::uint64_t limit,
                             bool& negative,
                             std::uint64_t& magnitude,
                             bool& overflow)
{
    // Set before the argument check, so the callers read defined values after an early return too.
    negative = false;
    magnitude = 0;
    overflow = false;
    if (text == nullptr || base < 0 || base == 1 || base > 36)
        return text;
    const char16_t* p = text;
    while (IsSpace(*p))
        ++p;
    if (*p == u'+' || *p == u'-')
        negative = *p++ == u'-';
    // The prefix is taken only when a hex digit follows. In base 0, 0x1F gives 31, while 0xg is
    // read as the number 0 and stops at the x.
    if ((base == 0 || base == 16) && p[0] == u'0' && (p[1] == u'x' || p[1] == u'X') &&
        DigitValue(p[2]) < 16)
    {
        p += 2;
        base = 16;
    }
    else if (base == 0)
    {
        // The leading 0 is not skipped but read as an octal digit, so a lone 0 still counts as a
        // number; 010 gives 8.
        base = p[0] == u'0' ? 8 : 10;
    }
    const char16_t* digits = p;
    while (DigitValue(*p) < base)
    {
        const std::uint64_t d = static_cast<std::uint64_t>(DigitValue(*p));
        // Tests magnitude * base + d > limit without computing a product that could wrap. With
        // limit 4294967295, base 10 and magnitude 429496729, digit 5 passes and digit 6 overflows.
        // Later digits are still consumed, so the end pointer lies behind the whole number, and
        // the flag stays set.
        if (magnitude > (limit - d) / static_cast<std::uint64_t>(base))
            overflow = true;
        else
            magnitude = magnitude * static_cast<std::uint64_t>(base) + d;
        ++p;
    }
    // Without digits nothing counts as read, not even skipped spaces or a sign, so the start is
    // returned.
    return p == digits ? text : p;
}

std::int32_t SignedValue(const char16_t* text, char16_t** end, int base)
{
    bool negative = false, overflow = false;
    std::uint64_t magnitude = 0;
    // The limit lies above both signed bounds; the exact range check follows below, once the sign
    // is known.
    const char16_t* stop =
        ParseInteger(text, base, std::uint64_t{1} << 32, negative, magnitude, overflow);
    if (end != nullptr)
        *end = const_cast<char16_t*>(stop);
    // The negative side reaches one further: -2147483648 is accepted, while 2147483648 sets ERANGE
    // and gives INT32_MAX.
    const std::uint64_t bound = negative ? std::uint64_t{1} << 31 : (std::uint64_t{1} << 31) - 1;
    if (overflow || magnitude > bound)
    {
        errno = ERANGE;
        return negative ? INT32_MIN : INT32_MAX;
    }
    // Negated in 64 bits because the magnitude 2147483648 does not fit a positive int32.
    return negative ? static_cast<std::int32_t>(-static_cast<std::int64_t>(magnitude))
                    : static_cast<std::int32_t>(magnitude);
}

// The buffer's size is not known here, so the caller must provide room for the worst case: 64
// digits in radix 2 plus the terminator. A radix outside 2 to 36 gives an empty string.
char16_t* UnsignedToText(std::uint64_t value, bool negative, char16_t* buffer, int radix)
{
    if (buffer == nullptr)
        return buffer;
    if (radix < 2 || radix > 36)
    {
        buffer[0] = 0;
        return buffer;
    }
    char16_t digits[72];
    int n = 0;
    // Runs at least once, so 0 prints as one digit. Digits come out lowest first: 26 in radix 16
    // yields a, then 1, and the copy below reverses them to 1a.
    do
    {
        const int d = static_cast<int>(value % static_cast<unsigned>(radix));
        digits[n++] = static_cast<char16_t>(d < 10 ? u'0' + d : u'a' + d - 10);
        value /= static_cast<unsigned>(radix);
    } while (value != 0);
    int at = 0;
    if (negative)
        buffer[at++] = u'-';
    while (n > 0)
        buffer[at++] = digits[--n];
    buffer[at] = 0;
    return buffer;
}

// Cuts longer text silently at MAX_PATH - 1 units and always terminates it, so a non-null out must
// have room for as much of the text as that, plus the terminator.
void CopyCut(char16_t* out, std::u16string_view text)
{
    if (out == nullptr)
        return;
    const std::size_t n = std::min<std::size_t>(text.size(), MAX_PATH - 1);
    // copy_n, not memcpy: an empty view may carry a null data().
    std::copy_n(text.data(), n, out);
    out[n] = 0;
}

bool IsSeparator(char16_t c) { return c == u'/' || c == u'\\'; }

// Decodes one code point of UTF-8 at p (n bytes left); 0 length on invalid input.
std::size_t DecodeUtf8(const unsigned char* p, std::size_t n, char32_t& cp)
{
    if (n == 0)
        return 0;
    const unsigned char b = p[0];
    std::size_t len = 0;
    char32_t min = 0;
    if (b < 0x80)
    {
        cp = b;
        return 1;
    }
    // Each lead byte form gives the length, its payload bits and the smallest code point that
    // needs that length. Continuation bytes and leads from 0xF8 up match none and are refused.
    if ((b & 0xE0) == 0xC0)
        len = 2, cp = b & 0x1F, min = 0x80;
    else if ((b & 0xF0) == 0xE0)
        len = 3, cp = b & 0x0F, min = 0x800;
    else if ((b & 0xF8) == 0xF0)
        len = 4, cp = b & 0x07, min = 0x10000;
    else
        return 0;
    // A sequence cut off by the end of the input is invalid; the check also keeps the loop from
    // reading past it.
    if (n < len)
        return 0;
    for (std::size_t i = 1; i < len; ++i)
    {
        if ((p[i] & 0xC0) != 0x80)
            return 0;
        cp = (cp << 6) | (p[i] & 0x3F);
    }
    // Refuses overlong forms, such as C0 80 for 0, along with surrogates and values beyond
    // Unicode.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return 0;
    return len;
}

// Does not check cp, so callers must pass a real code point. U+20AC takes the third branch and
// becomes E2 82 AC.
void AppendUtf8(std::string& out, char32_t cp)
{
    if (cp < 0x80)
        out.push_back(static_cast<char>(cp));
    else if (cp < 0x800)
    {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
    else if (cp < 0x10000)
    {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
    else
    {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

// Reads one code point of UTF-16 at text[i]; false for an unpaired surrogate.
bool NextUtf16(std::u16string_view text, std::size_t& i, char32_t& cp)
{
    // i moves on before any test, so a caller's loop advances past an unpaired surrogate too.
    const char16_t c = text[i++];
    if (c < 0xD800 || c > 0xDFFF)
    {
        cp = c;
        return true;
    }
    if (c <= 0xDBFF && i < text.size() && text[i] >= 0xDC00 && text[i] <= 0xDFFF)
    {
        // For D83D DE00 this is 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
        cp = 0x10000 + ((char32_t{c} - 0xD800) << 10) + (char32_t{text[i]} - 0xDC00);
        ++i;
        return true;
    }
    // The replacement lets callers ignore the result and carry on; wcstombs uses the false to fail
    // instead.
    cp = 0xFFFD;
    return false;
}
} // namespace

std::size_t wcslen(const char16_t* text)
{
    std::size_t n = 0;
    while (text[n] != 0)
        ++n;
    return n;
}

int wcscmp(const char16_t* a, const char16_t* b)
{
    while (*a != 0 && *a == *b)
        ++a, ++b;
    // The result is the difference of the first unequal units, not just -1 or 1, and orders text
    // by UTF-16 unit rather than by code point.
    return static_cast<int>(*a) - static_cast<int>(*b);
}

int wcsncmp(const char16_t* a, const char16_t* b, std::size_t count)
{
    for (; count > 0; --count, ++a, ++b)
    {
        // A zero in both strings ends the comparison early with 0, so nothing is read past the
        // terminators.
        if (*a != *b || *a == 0)
            return static_cast<int>(*a) - static_cast<int>(*b);
    }
    return 0;
}

const char16_t* wcschr(const char16_t* text, char16_t c)
{
    for (;; ++text)
    {
        // Tested before the terminator check, so searching for 0 returns the terminator's
        // position, not null.
        if (*text == c)
            return text;
        if (*text == 0)
            return nullptr;
    }
}

const char16_t* wcsstr(const char16_t* text, const char16_t* part)
{
    const std::u16string_view haystack(text);
    // An empty part is found at 0, so text itself is returned.
    const std::size_t at = haystack.find(part);
    return at == std::u16string_view::npos ? nullptr : text + at;
}

int wtoi(const char16_t* text) { return SignedValue(text, nullptr, 10); }

// Goes through the 32-bit parser, so the value is clamped to the int32 range even where long is
// wider.
long wtol(const char16_t* text) { return SignedValue(text, nullptr, 10); }

std::int32_t wcstol(const char16_t* text, char16_t** end, int base)
{
    return SignedValue(text, end, base);
}

std::uint32_t wcstoul(const char16_t* text, char16_t** end, int base)
{
    bool negative = false, overflow = false;
    std::uint64_t magnitude = 0;
    const char16_t* stop =
        ParseInteger(text, base, std::uint64_t{UINT32_MAX}, negative, magnitude, overflow);
    if (end != nullptr)
        *end = const_cast<char16_t*>(stop);
    // Comes before the sign is applied, so a negative number that is too large gives UINT32_MAX as
    // well.
    if (overflow)
    {
        errno = ERANGE;
        return UINT32_MAX;
    }
    const auto value = static_cast<std::uint32_t>(magnitude);
    // As with strtoul, a minus wraps round in 32 bits: -1 gives 4294967295.
    return negative ? static_cast<std::uint32_t>(0u - value) : value;
}

double wcstod(const char16_t* text, char16_t** end)
{
    // Set to the start first, so the returns for null text and for text without a number need not
    // touch it again.
    if (end != nullptr)
        *end = const_cast<char16_t*>(text);
    if (text == nullptr)
        return 0;
    const char16_t* p = text;
    while (IsSpace(*p))
        ++p;
    bool negative = false;
    if (*p == u'+' || *p == u'-')
        negative = *p++ == u'-';
    // Returns the word's length, or 0 on a mismatch. The terminator never matches a letter, so the
    // comparison does not run past the end of the text.
    auto matchWord = [](const char16_t* at, const char* word)
    {
        std::size_t i = 0;
        for (; word[i] != 0; ++i)
            if (Lower(at[i]) != static_cast<char16_t>(word[i]))
                return std::size_t{0};
        return i;
    };
    // The long word has to be tried first: with inf first, the end pointer would stop in the
    // middle of infinity.
    if (std::size_t n = matchWord(p, "infinity"); n != 0 || (n = matchWord(p, "inf")) != 0)
    {
        if (end != nullptr)
            *end = const_cast<char16_t*>(p + n);
        return negative ? -HUGE_VAL : HUGE_VAL;
    }
    if (std::size_t n = matchWord(p, "nan"); n != 0)
    {
        if (end != nullptr)
            *end = const_cast<char16_t*>(p + n);
        return std::nan("");
    }
    // from_chars reads char, ignores the locale and takes neither leading spaces nor a plus sign.
    // So spaces and sign are handled above, and only digits, point and exponent are copied.
    std::string ascii;
    const char16_t* q = p;
    std::size_t mantissaDigits = 0;
    while (*q >= u'0' && *q <= u'9')
        ascii.push_back(static_cast<char>(*q++)), ++mantissaDigits;
    if (*q == u'.')
    {
        ascii.push_back('.');
        ++q;
        while (*q >= u'0' && *q <= u'9')
            ascii.push_back(static_cast<char>(*q++)), ++mantissaDigits;
    }
    // Digits on either side of the point are enough, so 5. and .5 both pass, but a lone point or
    // sign is no number.
    if (mantissaDigits == 0)
        return 0;
    if (*q == u'e' || *q == u'E')
    {
        const char16_t* e = q + 1;
        // Collected apart and added only when a digit follows. In 2e+ the value is 2 and the end
        // pointer stays at the e.
        std::string exponent = "e";
        if (*e == u'+' || *e == u'-')
            exponent.push_back(static_cast<char>(*e++));
        if (*e >= u'0' && *e <= u'9')
        {
            while (*e >= u'0' && *e <= u'9')
                exponent.push_back(static_cast<char>(*e++));
            ascii += exponent;
            q = e;
        }
    }
    if (end != nullptr)
        *end = const_cast<char16_t*>(q);
    double value = 0;
    const auto result = std::from_chars(ascii.data(), ascii.data() + ascii.size(), value);
    // from_chars leaves value untouched when the result is out of range, so it has to be set here.
    if (result.ec == std::errc::result_out_of_range)
    {
        errno = ERANGE;
        // Too large or too small: tell them apart by the exponent's sign, roughly.
        const bool tiny = ascii.find("e-") != std::string::npos;
        value = tiny ? 0.0 : HUGE_VAL;
    }
    // The sign is applied last, so -0 gives a negative zero and an overflow gives an infinity of
    // the right sign.
    return negative ? -value : value;
}

// Both sides are lowered before they are compared, so the order follows the small letters: an
// underscore sorts before every ASCII letter, capitals included.
int wcsicmp(const char16_t* a, const char16_t* b)
{
    for (;; ++a, ++b)
    {
        const char16_t x = Lower(*a), y = Lower(*b);
        if (x != y || x == 0)
            return static_cast<int>(x) - static_cast<int>(y);
    }
}

int wcsnicmp(const char16_t* a, const char16_t* b, std::size_t count)
{
    for (; count > 0; --count, ++a, ++b)
    {
        const char16_t x = Lower(*a), y = Lower(*b);
        if (x != y || x == 0)
            return static_cast<int>(x) - static_cast<int>(y);
    }
    return 0;
}

char16_t* itow(int value, char16_t* buffer, int radix)
{
    // Only radix 10 prints a sign. Widening to 64 bits before negating gives the smallest int its
    // correct magnitude.
    if (radix == 10 && value < 0)
        return UnsignedToText(0u - static_cast<std::uint64_t>(static_cast<std::int64_t>(value)),
                              true, buffer, radix);
    // The cast to 32 bits keeps a negative value at its own width: -1 in radix 16 prints ffffffff,
    // eight digits rather than sixteen.
    return UnsignedToText(static_cast<std::uint32_t>(value), false, buffer, radix);
}

char16_t* ultow(unsigned long value, char16_t* buffer, int radix)
{
    return UnsignedToText(value, false, buffer, radix);
}

char16_t* i64tow(long long value, char16_t* buffer, int radix)
{
    // Negated as unsigned, because the smallest long long has no positive counterpart and signed
    // negation would overflow.
    if (radix == 10 && value < 0)
        return UnsignedToText(0u - static_cast<std::uint64_t>(value), true, buffer, radix);
    return UnsignedToText(static_cast<std::uint64_t>(value), false, buffer, radix);
}

// The _r form fills the caller's struct, so threads do not share a result buffer.
bool localtime(std::time_t time, std::tm& out) { return ::localtime_r(&time, &out) != nullptr; }

bool gmtime(std::time_t time, std::tm& out) { return ::gmtime_r(&time, &out) != nullptr; }

std::size_t
wcsftime(char16_t* buffer, std::size_t size, const char16_t* format, const std::tm* time)
{
    if (buffer == nullptr || size == 0 || format == nullptr || time == nullptr)
        return 0;
    // The C library formats in wchar_t (UTF-32 here); only the bridge sees it.
    std::wstring wideFormat;
    const std::u16string_view f(format);
    for (std::size_t i = 0; i < f.size();)
    {
        char32_t cp = 0;
        // The result is ignored on purpose: an unpaired surrogate goes into the format as U+FFFD.
        NextUtf16(f, i, cp);
        wideFormat.push_back(static_cast<wchar_t>(cp));
    }
    // Larger than the caller's buffer, as the real limit is checked later in UTF-16 units, where
    // one wide character may take two.
    std::wstring out(size * 2 + 256, wchar_t{});
    const std::size_t n = std::wcsftime(out.data(), out.size(), wideFormat.c_str(), time);
    out.resize(n);
    std::u16string result;
    for (wchar_t w : out)
    {
        const auto cp = static_cast<char32_t>(w);
        if (cp >= 0x10000)
        {
            result.push_back(static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10)));
            result.push_back(static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF)));
        }
        else
            result.push_back(static_cast<char16_t>(cp));
    }
    // The buffer receives the whole text or an empty string, never a cut one. Zero covers both a
    // failed conversion and a format that produces no text.
    if (n == 0 || result.size() + 1 > size)
    {
        buffer[0] = 0;
        return 0;
    }
    std::memcpy(buffer, result.c_str(), (result.size() + 1) * sizeof(char16_t));
    return result.size();
}

// With a null destination it only measures: count is ignored and the units needed, without the
// terminator, are returned. Invalid UTF-8 gives -1, and units written before that point stay in
// the destination.
std::size_t mbstowcs(char16_t* destination, const char* source, std::size_t count)
{
    if (source == nullptr)
        return static_cast<std::size_t>(-1);
    const auto* p = reinterpret_cast<const unsigned char*>(source);
    const std::size_t n = std::strlen(source);
    std::size_t written = 0;
    for (std::size_t i = 0; i < n;)
    {
        char32_t cp = 0;
        const std::size_t len = DecodeUtf8(p + i, n - i, cp);
        if (len == 0)
            return static_cast<std::size_t>(-1);
        const std::size_t units = cp >= 0x10000 ? 2 : 1;
        if (destination != nullptr)
        {
            // Stops before a surrogate pair that would only half fit.
            if (written + units > count)
                break;
            if (units == 2)
            {
                destination[written] = static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10));
                destination[written + 1] = static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF));
            }
            else
                destination[written] = static_cast<char16_t>(cp);
        }
        written += units;
        i += len;
    }
    // The terminator is written only when room is left; a return value equal to count means the
    // text is not terminated.
    if (destination != nullptr && written < count)
        destination[written] = 0;
    return written;
}

std::size_t wcstombs(char* destination, const char16_t* source, std::size_t count)
{
    if (source == nullptr)
        return static_cast<std::size_t>(-1);
    const std::u16string_view text(source);
    std::size_t written = 0;
    std::string encoded;
    for (std::size_t i = 0; i < text.size();)
    {
        char32_t cp = 0;
        // Unlike Utf16ToUtf8, an unpaired surrogate ends the conversion with an error.
        if (!NextUtf16(text, i, cp))
            return static_cast<std::size_t>(-1);
        encoded.clear();
        AppendUtf8(encoded, cp);
        if (destination != nullptr)
        {
            // Characters are written whole or not at all: U+20AC needs three bytes, so with two
            // left the output ends before it.
            if (written + encoded.size() > count)
                break;
            std::memcpy(destination + written, encoded.data(), encoded.size());
        }
        written += encoded.size();
    }
    if (destination != nullptr && written < count)
        destination[written] = 0;
    return written;
}

namespace
{
// Appends the run of ASCII units that starts at text[i] to out unit by unit, without decoding or
// encoding each, and moves i past it; false when text[i] is no ASCII. From is unsigned.
template <class From, class To>
bool AppendAsciiRun(const From* text, std::size_t size, std::size_t& i, std::basic_string<To>& out)
{
    std::size_t end = i;
    while (end < size && text[end] < 0x80)
        ++end;
    if (end == i)
        return false;
    const std::size_t at = out.size();
    // Growing the string once for the whole run avoids a capacity check for every character.
    out.resize(at + (end - i));
    To* to = out.data() + at;
    for (; i < end; ++i)
        *to++ = static_cast<To>(text[i]);
    return true;
}
} // namespace

std::u16string Utf8ToUtf16(std::string_view text)
{
    std::u16string out;
    // Enough for any input, as no sequence yields more units than it has bytes: four bytes become
    // two units and one bad byte becomes one.
    out.reserve(text.size());
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    for (std::size_t i = 0; i < text.size();)
    {
        if (AppendAsciiRun(p, text.size(), i, out))
            continue;
        char32_t cp = 0;
        std::size_t len = DecodeUtf8(p + i, text.size() - i, cp);
        // Only one byte is skipped, so decoding picks up again at the next valid character. A
        // cut-off E2 82 therefore gives two U+FFFD.
        if (len == 0)
        {
            cp = 0xFFFD;
            len = 1;
        }
        if (cp >= 0x10000)
        {
            out.push_back(static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF)));
        }
        else
            out.push_back(static_cast<char16_t>(cp));
        i += len;
    }
    return out;
}

std::string Utf16ToUtf8(std::u16string_view text)
{
    std::string out;
    // Only a lower bound: a single unit can need up to three bytes, so the string may still grow.
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();)
    {
        if (AppendAsciiRun(text.data(), text.size(), i, out))
            continue;
        char32_t cp = 0;
        NextUtf16(text, i, cp);
        AppendUtf8(out, cp);
    }
    return out;
}

// Cuts the path into parts that, joined again, give the same text: C:\dir\a.tar.gz becomes C:,
// \dir\, a.tar and .gz. Null outputs are skipped, and a null path gives empty parts.
void wsplitpath(
    const char16_t* path, char16_t* drive, char16_t* folder, char16_t* name, char16_t* extension)
{
    std::u16string_view p(path == nullptr ? u"" : path);
    std::u16string_view d;
    if (p.size() >= 2 && p[1] == u':' &&
        ((p[0] >= u'a' && p[0] <= u'z') || (p[0] >= u'A' && p[0] <= u'Z')))
    {
        d = p.substr(0, 2);
        p.remove_prefix(2);
    }
    std::size_t lastSeparator = std::u16string_view::npos;
    for (std::size_t i = 0; i < p.size(); ++i)
        if (IsSeparator(p[i]))
            lastSeparator = i;
    const std::u16string_view dir = lastSeparator == std::u16string_view::npos
                                        ? std::u16string_view()
                                        : p.substr(0, lastSeparator + 1);
    const std::u16string_view file =
        lastSeparator == std::u16string_view::npos ? p : p.substr(lastSeparator + 1);
    // Searched only behind the last separator, so a dot in a folder name starts no extension. A
    // name such as .profile is all extension and leaves the name empty.
    const std::size_t dot = file.rfind(u'.');
    CopyCut(drive, d);
    CopyCut(folder, dir);
    CopyCut(name, dot == std::u16string_view::npos ? file : file.substr(0, dot));
    CopyCut(extension, dot == std::u16string_view::npos ? std::u16string_view() : file.substr(dot));
}

void wmakepath(char16_t* path,
               const char16_t* drive,
               const char16_t* folder,
               const char16_t* name,
               const char16_t* extension)
{
    if (path == nullptr)
        return;
    // Built apart and copied at the end, so path may be the same buffer as one of the inputs.
    std::u16string result;
    if (drive != nullptr && *drive != 0)
    {
        result += drive;
        // Adds the colon, separator or dot only where it is missing: C, dir, a and txt give
        // C:dir/a.txt.
        if (result.back() != u':')
            result.push_back(u':');
    }
    if (folder != nullptr && *folder != 0)
    {
        result += folder;
        if (!IsSeparator(result.back()))
            result.push_back(u'/');
    }
    if (name != nullptr)
        result += name;
    if (extension != nullptr && *extension != 0)
    {
        if (*extension != u'.')
            result.push_back(u'.');
        result += extension;
    }
    CopyCut(path, result);
}

int waccess(const char16_t* path, int mode)
{
    if (path == nullptr)
    {
        errno = EINVAL;
        return -1;
    }
    // Mode bit 2 asks for writing and bit 4 for reading; other bits are ignored, so 0 and 1 only
    // test that the file exists.
    int how = F_OK;
    if (mode & 2)
        how |= W_OK;
    if (mode & 4)
        how |= R_OK;
    return ::access(NativePath(path).c_str(), how) == 0 ? 0 : -1;
}

std::string NativePath(std::u16string_view path)
{
    std::string narrow = Utf16ToUtf8(path);
    // Replacing byte by byte cannot hit the middle of a character, as bytes of multi-byte UTF-8
    // sequences are all 0x80 or higher. A drive prefix stays as it is.
    for (char& c : narrow)
        if (c == '\\')
            c = '/';
    return narrow;
}

// Restores the default floating-point environment, which covers the rounding mode and the
// exception flags.
void fpreset() noexcept { std::fesetenv(FE_DFL_ENV); }
} // namespace rovadel::crt
