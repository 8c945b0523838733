#include "core/TextFormat.h"

#include "FormatEngine.h"
#include "core/CMyString.h"
#include "core/ThreadLocale.h"
#include "core/ThreadNumberSymbols.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstring>
#include <iterator>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <system_error>
#include <unicode/numfmt.h>
#include <unicode/unum.h>
#include <unicode/ustring.h>
#include <unicode/utf16.h>
#include <utility>
#include <vector>

namespace detail
{
namespace
{

// Widths and precisions beyond these are clamped: a format cannot ask for unbounded memory.
constexpr int kMaxWidth = 1 << 20;
constexpr int kMaxPrecision = 999;

// Collects output. With a buffer it stores what fits and stops once the buffer is full; without
// one it measures. Either way the text ends at kMaxFormatLength units, so that a format of many
// wide conversions costs neither unbounded time nor memory.
class Sink
{
  public:
    Sink(char16_t* buffer, std::size_t size)
        : m_buffer(buffer), m_room(buffer != nullptr && size > 0 ? size - 1 : 0)
    {
        if (m_buffer != nullptr)
            m_room = std::min(m_room, detail::kMaxFormatLength);
    }

    void Put(const char16_t* text, std::size_t n)
    {
        if (m_done)
            return;
        if (m_buffer == nullptr)
        {
            Measure(n);
            return;
        }
        const std::size_t room = m_room - m_written;
        std::size_t take = std::min(n, room);
        if (take < n)
        {
            // Never end the stored text with half a surrogate pair: neither one cut inside this
            // piece nor one whose lead came with the piece before.
            if (take > 0 && U16_IS_LEAD(text[take - 1]))
                --take;
            else if (take == 0 && m_written > 0 && U16_IS_LEAD(m_buffer[m_written - 1]) &&
                     U16_IS_TRAIL(text[0]))
                --m_written;
            m_done = true;
        }
        std::memcpy(m_buffer + m_written, text, take * sizeof(char16_t));
        m_written += take;
        m_needed = m_written;
    }
    void Put(const std::u16string& text) { Put(text.data(), text.size()); }
    void PutRepeat(char16_t unit, std::size_t n)
    {
        if (m_done)
            return;
        if (m_buffer == nullptr)
        {
            Measure(n);
            return;
        }
        const std::size_t take = std::min(n, m_room - m_written);
        std::fill_n(m_buffer + m_written, take, unit);
        m_written += take;
        m_needed = m_written;
        if (take < n)
            m_done = true;
    }
    // Whether nothing more will be stored or counted: the rest of the format can be skipped.
    bool Done() const { return m_done; }
    void Terminate()
    {
        if (m_buffer != nullptr)
            m_buffer[m_written] = 0;
    }
    std::size_t Written() const { return m_written; }
    std::size_t Needed() const { return m_needed; }

  private:
    void Measure(std::size_t n)
    {
        m_needed += std::min(n, detail::kMaxFormatLength - m_needed);
        if (m_needed >= detail::kMaxFormatLength)
            m_done = true;
    }

    char16_t* m_buffer;
    std::size_t m_room;
    std::size_t m_written = 0;
    std::size_t m_needed = 0;
    bool m_done = false;
};

std::u16string Widen(const char* ascii, std::size_t n)
{
    std::u16string out(n, u'\0');
    for (std::size_t i = 0; i < n; ++i)
        out[i] = static_cast<unsigned char>(ascii[i]);
    return out;
}

bool StartsWith(const std::u16string& text, const std::u16string& prefix)
{
    return !prefix.empty() && text.compare(0, prefix.size(), prefix) == 0;
}

// Prints numbers in one set of conventions.
class NumberPrinter
{
  public:
    virtual ~NumberPrinter() = default;
    // An integer given as ASCII decimal digits with an optional leading '-', at least minDigits
    // digits long.
    virtual std::u16string Integer(const char* digits, int minDigits) = 0;
    virtual std::u16string Fixed(double value, int minFraction, int maxFraction) = 0;
    virtual std::u16string
    Scientific(double value, int minFraction, int maxFraction, char16_t letter) = 0;
    virtual const std::u16string& Plus() = 0;
    virtual const std::u16string& Minus() = 0;
    virtual char16_t Zero() = 0;
};

// Strips trailing '0's of the fraction of ASCII number text down to minFraction digits, and the
// '.' when no digit is left. The fraction ends at the exponent letter when there is one.
void TrimFraction(std::string& text, int minFraction)
{
    std::size_t dot = text.find('.');
    if (dot == std::string::npos)
        return;
    std::size_t end = text.find_first_of("eE", dot);
    if (end == std::string::npos)
        end = text.size();
    std::size_t cut = end;
    while (cut > dot + 1 + static_cast<std::size_t>(minFraction) && text[cut - 1] == '0')
        --cut;
    if (cut == dot + 1)
        cut = dot;
    text.erase(cut, end - cut);
}

std::string ToChars(double value, std::chars_format style, int precision)
{
    char buffer[1400];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value, style, precision);
    if (result.ec != std::errc())
        throw std::bad_alloc();
    return std::string(buffer, result.ptr);
}

// ASCII digits, '.' and '-', exactly as the C library's printf in the "C" locale.
class InvariantPrinter final : public NumberPrinter
{
  public:
    std::u16string Integer(const char* digits, int minDigits) override
    {
        std::string text(digits);
        std::size_t signLength = text[0] == '-' ? 1 : 0;
        std::size_t count = text.size() - signLength;
        if (static_cast<int>(count) < minDigits)
            text.insert(signLength, static_cast<std::size_t>(minDigits) - count, '0');
        return Widen(text.data(), text.size());
    }
    std::u16string Fixed(double value, int minFraction, int maxFraction) override
    {
        std::string text = ToChars(value, std::chars_format::fixed, maxFraction);
        if (minFraction < maxFraction)
            TrimFraction(text, minFraction);
        return Widen(text.data(), text.size());
    }
    std::u16string
    Scientific(double value, int minFraction, int maxFraction, char16_t letter) override
    {
        std::string text = ToChars(value, std::chars_format::scientific, maxFraction);
        if (minFraction < maxFraction)
            TrimFraction(text, minFraction);
        if (letter == u'E')
            for (char& c : text)
                c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        return Widen(text.data(), text.size());
    }
    const std::u16string& Plus() override { return m_plus; }
    const std::u16string& Minus() override { return m_minus; }
    char16_t Zero() override { return u'0'; }

  private:
    std::u16string m_plus = u"+";
    std::u16string m_minus = u"-";
};

struct FormatCloser
{
    void operator()(UNumberFormat* format) const { unum_close(format); }
};
using FormatHandle = std::unique_ptr<UNumberFormat, FormatCloser>;

// An ICU failure while printing a number.
struct IcuPrintFailure
{
};

void CheckIcu(UErrorCode status)
{
    if (U_FAILURE(status))
        throw IcuPrintFailure{};
}

std::u16string SymbolOf(const UNumberFormat* format, UNumberFormatSymbol symbol)
{
    UChar buffer[32];
    UErrorCode status = U_ZERO_ERROR;
    int32_t n = unum_getSymbol(format, symbol, buffer, 32, &status);
    if (U_FAILURE(status) || n > 32)
        return std::u16string();
    return std::u16string(buffer, buffer + n);
}

// Reads a formatter's output into a string, growing the buffer when needed.
template <typename Call> std::u16string FormatWith(Call call)
{
    UChar buffer[128];
    UErrorCode status = U_ZERO_ERROR;
    int32_t n = call(buffer, 128, &status);
    if (status == U_BUFFER_OVERFLOW_ERROR)
    {
        std::u16string text(static_cast<std::size_t>(n) + 1, u'\0');
        status = U_ZERO_ERROR;
        n = call(text.data(), static_cast<int32_t>(text.size()), &status);
        CheckIcu(status);
        text.resize(static_cast<std::size_t>(n));
        return text;
    }
    CheckIcu(status);
    return std::u16string(buffer, buffer + n);
}

FormatHandle CloneFormat(const UNumberFormat* base)
{
    UErrorCode status = U_ZERO_ERROR;
    FormatHandle format(unum_clone(base, &status));
    CheckIcu(status);
    return format;
}

// A decimal copy of the record's format set up for one kind of number: the record's settings
// without grouping, then the digit counts, applied in this order.
FormatHandle
MakeDecimal(const UNumberFormat* base, int minInteger, int minFraction, int maxFraction)
{
    FormatHandle format = CloneFormat(base);
    unum_setAttribute(format.get(), UNUM_GROUPING_USED, 0);
    unum_setAttribute(format.get(), UNUM_PARSE_INT_ONLY, 0);
    unum_setAttribute(format.get(), UNUM_MIN_INTEGER_DIGITS, minInteger);
    unum_setAttribute(format.get(), UNUM_MAX_FRACTION_DIGITS, maxFraction);
    unum_setAttribute(format.get(), UNUM_MIN_FRACTION_DIGITS, minFraction);
    return format;
}

// Fixed-point printing of a decimal format's numbers without ICU, for a format that prints a
// non-negative number as its shortest round-trip digits rounded half-even, without grouping,
// prefix or suffix (the record's usual formats): its settings and pattern are read once, and its
// first numbers are printed by ICU as well and compared, a format that prints any of them
// otherwise being left to ICU from then on. Set up from a locale's data instead (a record whose
// ICU format is not opened yet), it prints as that locale's fresh format does, negative numbers
// and leading zeros too, and is not compared.
class PlainDecimal
{
  public:
    // Set up for base, as MakeDecimal copies it; Usable() tells whether it prints.
    explicit PlainDecimal(const UNumberFormat* base);
    // Set up for the format ICU would open for the locale whose data symbols are.
    explicit PlainDecimal(const rovadel::win::LocaleNumberSymbols& symbols);
    bool Usable() const noexcept { return m_usable; }
    // Whether the next print is still to be compared with ICU's; Compared takes the outcome.
    bool Checking() const noexcept { return m_checks != 0; }
    void Compared(bool same) noexcept
    {
        if (!same)
            m_usable = false;
        else if (m_checks != 0)
            --m_checks;
    }

    // The text ICU prints for value with at least one integer digit and minFraction to
    // maxFraction decimals; false for a number left to ICU (not finite; negative, unless set up
    // from data).
    bool Print(double value, int minFraction, int maxFraction, std::u16string& text) const;
    // The text ICU prints for a whole number given by its decimal digits (no leading zero; a
    // leading '-' only when set up from data) with at least minDigits integer digits (at most
    // one unless set up from data); false for other digits.
    bool PrintWhole(const char* digits, int minDigits, std::u16string& text) const;

  private:
    bool ReadSettings(const UNumberFormat* base);

    // The prints compared with ICU's before the printer is trusted.
    static constexpr unsigned kChecks = 6;

    bool m_usable = false;
    unsigned m_checks = kChecks;
    char16_t m_digits[10] = {};
    std::u16string m_separator;
    // The sign of negative numbers; empty when they are left to ICU.
    std::u16string m_minus;
};

// Settings of the record's formats that print as PlainDecimal does.
bool PlainDecimal::ReadSettings(const UNumberFormat* base)
{
    constexpr int32_t kLongestInteger = 400;
    if (unum_getAttribute(base, UNUM_ROUNDING_MODE) != UNUM_ROUND_HALFEVEN ||
        unum_getAttribute(base, UNUM_SIGNIFICANT_DIGITS_USED) != 0 ||
        unum_getAttribute(base, UNUM_MULTIPLIER) != 1 || unum_getAttribute(base, UNUM_SCALE) != 0 ||
        unum_getAttribute(base, UNUM_FORMAT_WIDTH) > 0 ||
        unum_getAttribute(base, UNUM_DECIMAL_ALWAYS_SHOWN) != 0 ||
        unum_getAttribute(base, UNUM_MAX_INTEGER_DIGITS) < kLongestInteger ||
        unum_getDoubleAttribute(base, UNUM_ROUNDING_INCREMENT) != 0.0)
        return false;
    for (const UNumberFormatTextAttribute affix : {UNUM_POSITIVE_PREFIX, UNUM_POSITIVE_SUFFIX})
    {
        UChar buffer[8];
        UErrorCode status = U_ZERO_ERROR;
        if (unum_getTextAttribute(base, affix, buffer, 8, &status) != 0 || U_FAILURE(status))
            return false;
    }
    constexpr UNumberFormatSymbol kDigitSymbols[10] = {
        UNUM_ZERO_DIGIT_SYMBOL,  UNUM_ONE_DIGIT_SYMBOL,   UNUM_TWO_DIGIT_SYMBOL,
        UNUM_THREE_DIGIT_SYMBOL, UNUM_FOUR_DIGIT_SYMBOL,  UNUM_FIVE_DIGIT_SYMBOL,
        UNUM_SIX_DIGIT_SYMBOL,   UNUM_SEVEN_DIGIT_SYMBOL, UNUM_EIGHT_DIGIT_SYMBOL,
        UNUM_NINE_DIGIT_SYMBOL};
    for (int d = 0; d < 10; ++d)
    {
        const std::u16string digit = SymbolOf(base, kDigitSymbols[d]);
        if (digit.size() != 1)
            return false;
        m_digits[d] = digit[0];
    }
    m_separator = SymbolOf(base, UNUM_DECIMAL_SEPARATOR_SYMBOL);
    return !m_separator.empty();
}

PlainDecimal::PlainDecimal(const UNumberFormat* base)
{
    if (base == nullptr || !ReadSettings(base))
        return;
    // A pattern that quotes, pads, scales or writes an exponent, a currency or significant digits
    // prints otherwise.
    UChar pattern[128];
    UErrorCode status = U_ZERO_ERROR;
    const int32_t n = unum_toPattern(base, false, pattern, 128, &status);
    if (U_FAILURE(status) || n >= 128)
        return;
    const std::u16string_view kept(pattern, static_cast<std::size_t>(n));
    m_usable = kept.find_first_of(u"'*E@%\u2030\u00A4") == std::u16string_view::npos;
}

PlainDecimal::PlainDecimal(const rovadel::win::LocaleNumberSymbols& symbols)
    : m_usable(symbols.plain), m_checks(0), m_separator(symbols.decimal), m_minus(symbols.minus)
{
    for (int d = 0; d < 10 && m_usable; ++d)
        m_digits[d] = symbols.digits[d][0];
}

bool PlainDecimal::PrintWhole(const char* digits, int minDigits, std::u16string& text) const
{
    const bool negative = digits[0] == '-' && !m_minus.empty();
    if (negative)
        ++digits;
    const std::size_t n = std::strlen(digits);
    if (n == 0 || (digits[0] == '0' && n > 1) ||
        std::find_if(digits, digits + n, [](char c) { return c < '0' || c > '9'; }) != digits + n)
        return false;
    // ICU pads to at most kMaxPrecision digits and takes a larger count for none.
    if ((minDigits > 1 && m_minus.empty()) || minDigits > kMaxPrecision)
        return false;
    const std::size_t least = minDigits > 0 ? static_cast<std::size_t>(minDigits) : 0;
    const std::size_t zeros = least > n ? least - n : 0;
    text.clear();
    text.reserve((negative ? m_minus.size() : 0) + zeros + n);
    if (negative)
        text = m_minus;
    text.append(zeros, m_digits[0]);
    for (std::size_t i = 0; i < n; ++i)
        text.push_back(m_digits[digits[i] - '0']);
    return true;
}

bool PlainDecimal::Print(double value, int minFraction, int maxFraction, std::u16string& text) const
{
    if (!std::isfinite(value) || (std::signbit(value) && m_minus.empty()) || minFraction < 0 ||
        minFraction > maxFraction || maxFraction > kMaxPrecision)
        return false;
    // A negative number, even one that rounds to zero, is its minus sign and its magnitude.
    const bool negative = std::signbit(value);
    value = std::fabs(value);
    // The shortest digits that read back as value, and the place of the point among them.
    char shortest[32];
    const std::to_chars_result written =
        std::to_chars(shortest, shortest + sizeof shortest, value, std::chars_format::scientific);
    if (written.ec != std::errc())
        return false;
    // The digits start one place in, so that a carry out of the first can take that place.
    char digits[25];
    char* lead = digits + 1;
    int count = 0;
    const char* c = shortest;
    for (; c != written.ptr && *c != 'e'; ++c)
        if (*c != '.')
            lead[count++] = *c;
    if (c == written.ptr || ++c == written.ptr)
        return false;
    const bool below = *c == '-';
    if (*c == '-' || *c == '+')
        ++c;
    int exponent = 0;
    const char* const exponentStart = c;
    for (; c != written.ptr && *c >= '0' && *c <= '9'; ++c)
        exponent = exponent * 10 + (*c - '0');
    if (c == exponentStart)
        return false;
    const int point = (below ? -exponent : exponent) + 1;
    // value times 10^maxFraction, rounded half-even to a whole number: its first `leading`
    // digits are lead's, then come `zeros` zeros up to the place of the last decimal.
    const int kept = point + maxFraction;
    int leading = count;
    int zeros = 0;
    if (kept >= count)
        zeros = kept - count;
    else
    {
        bool up = false;
        if (kept >= 0)
        {
            const char next = lead[kept];
            bool beyond = false;
            for (int i = kept + 1; i < count; ++i)
                beyond = beyond || lead[i] != '0';
            const bool odd = kept > 0 && (lead[kept - 1] - '0') % 2 == 1;
            up = next > '5' || (next == '5' && (beyond || odd));
        }
        leading = std::max(kept, 0);
        if (up)
        {
            int i = leading;
            while (i > 0 && lead[i - 1] == '9')
                lead[--i] = '0';
            if (i == 0)
            {
                *--lead = '1';
                ++leading;
            }
            else
                ++lead[i - 1];
        }
        if (leading == 0)
        {
            lead[0] = '0';
            leading = 1;
        }
    }
    // At least one integer digit: zeros before the whole number when it is no longer than the
    // decimals.
    const int length = leading + zeros;
    const int pad = length <= maxFraction ? maxFraction + 1 - length : 0;
    const int integer = length + pad - maxFraction;
    const auto digitAt = [lead, leading, pad](int i) noexcept
    {
        i -= pad;
        return i >= 0 && i < leading ? lead[i] - '0' : 0;
    };
    int shown = maxFraction;
    while (shown > minFraction && digitAt(integer + shown - 1) == 0)
        --shown;
    const std::size_t minus = negative ? m_minus.size() : 0;
    const std::size_t separator = shown != 0 ? m_separator.size() : 0;
    text.resize(minus + static_cast<std::size_t>(integer) + separator +
                static_cast<std::size_t>(shown));
    char16_t* out = text.data();
    out = std::copy_n(m_minus.data(), minus, out);
    for (int i = 0; i < integer; ++i)
        *out++ = m_digits[digitAt(i)];
    out = std::copy_n(m_separator.data(), separator, out);
    for (int i = 0; i < shown; ++i)
        *out++ = m_digits[digitAt(integer + i)];
    return true;
}

// Symbols a scientific format takes over from the record's format.
constexpr UNumberFormatSymbol kScientificSymbols[] = {
    UNUM_DECIMAL_SEPARATOR_SYMBOL, UNUM_PLUS_SIGN_SYMBOL, UNUM_MINUS_SIGN_SYMBOL};
constexpr std::size_t kScientificSymbolCount = std::size(kScientificSymbols);

// A scientific format for printf's e/E: the locale's own format for the pattern, with the
// exponent letter and the record's decimal separator and signs. The exponent has a sign and at
// least two digits, as printf writes it.
FormatHandle MakeScientific(const char* localeName,
                            const std::u16string (&symbols)[kScientificSymbolCount],
                            int minFraction,
                            int maxFraction,
                            char16_t letter)
{
    std::u16string pattern = u"0";
    if (maxFraction > 0)
    {
        pattern += u'.';
        pattern.append(static_cast<std::size_t>(minFraction), u'0');
        pattern.append(static_cast<std::size_t>(maxFraction - minFraction), u'#');
    }
    pattern += u"E+00";
    UErrorCode status = U_ZERO_ERROR;
    FormatHandle format(unum_open(UNUM_PATTERN_DECIMAL, pattern.data(),
                                  static_cast<int32_t>(pattern.size()), localeName, nullptr,
                                  &status));
    CheckIcu(status);
    const UChar exponent[2] = {letter, 0};
    unum_setSymbol(format.get(), UNUM_EXPONENTIAL_SYMBOL, exponent, 1, &status);
    for (std::size_t i = 0; i < kScientificSymbolCount; ++i)
        unum_setSymbol(format.get(), kScientificSymbols[i], symbols[i].data(),
                       static_cast<int32_t>(symbols[i].size()), &status);
    CheckIcu(status);
    unum_setAttribute(format.get(), UNUM_GROUPING_USED, 0);
    return format;
}

// Not checked by the sanitizer of dynamic types: its check would name the type information of
// ICU's NumberFormat, which lies in ICU's i18n library, and no library of ours links that
// (the platform loads it on first use).
__attribute__((no_sanitize("vptr"))) bool SameFormat(const UNumberFormat* a, const UNumberFormat* b)
{
    // The C handle is the C++ object (as unum.h defines it). The member is called by name: ICU
    // declares it for a Format on the right, so C++20 would also try it with the operands
    // swapped.
    return reinterpret_cast<const icu::NumberFormat*>(a)->operator==(
        *reinterpret_cast<const icu::NumberFormat*>(b));
}

// The calling thread's configured ICU formats, kept between formatting calls. Setting up an ICU
// format (opening, cloning, changing a digit count) rebuilds its internal formatter and costs far
// more than printing a number, so each set-up is made once and reused.
//
// Decimal formats are copies of the record's format; they are valid while that format is equal
// to the copy the cache was taken from (same locale, symbols and settings) and are dropped as soon
// as it is not. Scientific formats depend only on their key.
// The calling thread's holds (NumberFormatHold): how many are open, and which outermost one.
thread_local unsigned t_holds = 0;
thread_local std::uint64_t t_holdSerial = 0;

class IcuFormatCache
{
  public:
    // Follows the record's format; answers whether decimal formats can be served from the cache.
    bool Follow(const UNumberFormat* base)
    {
        // Inside a hold a format compared once stays equal to its copy unless it is replaced.
        if (Trusts(base))
            return m_decimalCacheable;
        m_trusted = {};
        m_signsKept = false;
        const bool cacheable = FollowCompared(base);
        if (t_holds > 0 && m_snapshot)
            m_trusted = {base, t_holdSerial, ThreadNumberFormatGeneration()};
        return cacheable;
    }

    // The signs and zero digit of a format the hold trusts, read once in the hold.
    struct SSigns
    {
        std::u16string plus;
        std::u16string minus;
        char16_t zero = u'0';
    };
    const SSigns* HeldSigns(const UNumberFormat* base) const
    {
        return m_signsKept && Trusts(base) ? &m_signs : nullptr;
    }
    void KeepSigns(const UNumberFormat* base, const SSigns& signs)
    {
        if (!Trusts(base))
            return;
        m_signs = signs;
        m_signsKept = true;
    }

    bool FollowCompared(const UNumberFormat* base)
    {
        if (m_snapshot && SameFormat(m_snapshot.get(), base))
            return m_decimalCacheable;
        m_decimals.clear();
        m_snapshot.reset();
        m_plain.reset();
        m_decimalCacheable = false;
        try
        {
            FormatHandle snapshot = CloneFormat(base);
            m_decimalCacheable = SameFormat(snapshot.get(), base) && DigitCountsStateless(base);
            if (m_decimalCacheable)
                m_plain.emplace(snapshot.get());
            m_snapshot = std::move(snapshot);
        }
        catch (const IcuPrintFailure&)
        {
            // Not cached this time; the caller sets up its own copy.
        }
        return m_decimalCacheable;
    }

    // The printer of the decimal formats' fixed-point numbers without ICU, when there is one.
    PlainDecimal* Plain() { return m_plain && m_plain->Usable() ? &*m_plain : nullptr; }

    UNumberFormat*
    Decimal(const UNumberFormat* base, int minInteger, int minFraction, int maxFraction)
    {
        for (std::size_t i = 0; i < m_decimals.size(); ++i)
        {
            DecimalEntry& entry = m_decimals[i];
            if (entry.minInteger == minInteger && entry.minFraction == minFraction &&
                entry.maxFraction == maxFraction)
                return Promote(m_decimals, i).format.get();
        }
        DecimalEntry entry{minInteger, minFraction, maxFraction,
                           MakeDecimal(base, minInteger, minFraction, maxFraction)};
        return Insert(m_decimals, std::move(entry)).format.get();
    }

    UNumberFormat* Scientific(const char* localeName,
                              const std::u16string (&symbols)[kScientificSymbolCount],
                              int minFraction,
                              int maxFraction,
                              char16_t letter)
    {
        for (std::size_t i = 0; i < m_scientifics.size(); ++i)
        {
            ScientificEntry& entry = m_scientifics[i];
            if (entry.minFraction == minFraction && entry.maxFraction == maxFraction &&
                entry.letter == letter && entry.localeName == localeName &&
                std::equal(std::begin(symbols), std::end(symbols), std::begin(entry.symbols)))
                return Promote(m_scientifics, i).format.get();
        }
        ScientificEntry entry;
        entry.format = MakeScientific(localeName, symbols, minFraction, maxFraction, letter);
        entry.localeName = localeName;
        std::copy(std::begin(symbols), std::end(symbols), std::begin(entry.symbols));
        entry.minFraction = minFraction;
        entry.maxFraction = maxFraction;
        entry.letter = letter;
        return Insert(m_scientifics, std::move(entry)).format.get();
    }

  private:
    struct DecimalEntry
    {
        int minInteger;
        int minFraction;
        int maxFraction;
        FormatHandle format;
    };
    struct ScientificEntry
    {
        std::string localeName;
        std::u16string symbols[kScientificSymbolCount];
        int minFraction = 0;
        int maxFraction = 0;
        char16_t letter = 0;
        FormatHandle format;
    };

    // Formats kept per kind; the least recently used one goes first.
    static constexpr std::size_t kCapacity = 8;

    template <typename Entry> static Entry& Promote(std::vector<Entry>& entries, std::size_t i)
    {
        if (i != 0)
            std::rotate(entries.begin(), entries.begin() + static_cast<std::ptrdiff_t>(i),
                        entries.begin() + static_cast<std::ptrdiff_t>(i) + 1);
        return entries.front();
    }
    template <typename Entry> static Entry& Insert(std::vector<Entry>& entries, Entry entry)
    {
        if (entries.size() >= kCapacity)
            entries.pop_back();
        entries.insert(entries.begin(), std::move(entry));
        return entries.front();
    }

    // A minimum integer digit count larger than the maximum raises the maximum for good, so a
    // format that had a large minimum once would print differently from a fresh copy. With the
    // record's usual formats the maximum is unbounded and nothing carries over; when it does,
    // the cache is not used.
    static bool DigitCountsStateless(const UNumberFormat* base)
    {
        FormatHandle raised = CloneFormat(base);
        FormatHandle fresh = CloneFormat(base);
        unum_setAttribute(raised.get(), UNUM_MIN_INTEGER_DIGITS, kMaxWidth);
        unum_setAttribute(raised.get(), UNUM_MIN_INTEGER_DIGITS, 1);
        unum_setAttribute(fresh.get(), UNUM_MIN_INTEGER_DIGITS, 1);
        return SameFormat(raised.get(), fresh.get());
    }

    bool Trusts(const UNumberFormat* base) const
    {
        return t_holds > 0 && m_snapshot && base == m_trusted.base &&
               t_holdSerial == m_trusted.hold &&
               ThreadNumberFormatGeneration() == m_trusted.generation;
    }

    FormatHandle m_snapshot;
    bool m_decimalCacheable = false;
    std::optional<PlainDecimal> m_plain;
    SSigns m_signs;
    bool m_signsKept = false;
    // The format found equal to the snapshot in the hold, and the formats' generation then.
    struct STrusted
    {
        const UNumberFormat* base = nullptr;
        std::uint64_t hold = 0;
        std::uint64_t generation = 0;
    } m_trusted;
    std::vector<DecimalEntry> m_decimals;
    std::vector<ScientificEntry> m_scientifics;
};

// The thread's cache, or null once the thread's storage is being torn down.
thread_local bool t_cacheGone = false;
struct ThreadCache
{
    IcuFormatCache cache;
    ~ThreadCache() { t_cacheGone = true; }
};

IcuFormatCache* ThreadFormatCache()
{
    if (t_cacheGone)
        return nullptr;
    thread_local ThreadCache holder;
    return &holder.cache;
}

// The locale of the calling thread's record: its decimal number format, without grouping.
class IcuPrinter final : public NumberPrinter
{
  public:
    IcuPrinter(const ThreadLocaleRecord& record, IcuFormatCache* cache)
        : m_record(record), m_base(static_cast<const UNumberFormat*>(record.numberFormat)),
          m_cache(cache)
    {
        if (const IcuFormatCache::SSigns* held = m_cache ? m_cache->HeldSigns(m_base) : nullptr)
        {
            m_plus = held->plus;
            m_minus = held->minus;
            m_zero = held->zero;
            return;
        }
        m_plus = SymbolOf(m_base, UNUM_PLUS_SIGN_SYMBOL);
        m_minus = SymbolOf(m_base, UNUM_MINUS_SIGN_SYMBOL);
        std::u16string zero = SymbolOf(m_base, UNUM_ZERO_DIGIT_SYMBOL);
        m_zero = zero.size() == 1 ? zero[0] : u'0';
        if (m_cache != nullptr)
            m_cache->KeepSigns(m_base, {m_plus, m_minus, m_zero});
    }

    std::u16string Integer(const char* digits, int minDigits) override
    {
        std::u16string plainText;
        PlainDecimal* plain = minDigits <= 1 && FollowsCache() ? m_cache->Plain() : nullptr;
        if (plain != nullptr && !plain->PrintWhole(digits, minDigits, plainText))
            plain = nullptr;
        if (plain != nullptr && !plain->Checking())
            return plainText;
        UNumberFormat* format = Decimal(std::max(minDigits, 1), 0, 0);
        std::u16string text = FormatWith(
            [&](UChar* out, int32_t capacity, UErrorCode* status)
            { return unum_formatDecimal(format, digits, -1, out, capacity, nullptr, status); });
        if (plain != nullptr)
            plain->Compared(plainText == text);
        return text;
    }
    std::u16string Fixed(double value, int minFraction, int maxFraction) override
    {
        std::u16string plainText;
        PlainDecimal* plain = FollowsCache() ? m_cache->Plain() : nullptr;
        if (plain != nullptr && !plain->Print(value, minFraction, maxFraction, plainText))
            plain = nullptr;
        if (plain != nullptr && !plain->Checking())
            return plainText;
        UNumberFormat* format = Decimal(1, minFraction, maxFraction);
        std::u16string text = FormatWith(
            [&](UChar* out, int32_t capacity, UErrorCode* status)
            { return unum_formatDouble(format, value, out, capacity, nullptr, status); });
        if (plain != nullptr)
            plain->Compared(plainText == text);
        return text;
    }
    std::u16string
    Scientific(double value, int minFraction, int maxFraction, char16_t letter) override
    {
        std::u16string symbols[kScientificSymbolCount];
        for (std::size_t i = 0; i < kScientificSymbolCount; ++i)
            symbols[i] = SymbolOf(m_base, kScientificSymbols[i]);
        FormatHandle own;
        UNumberFormat* format = nullptr;
        if (m_cache != nullptr)
        {
            format =
                m_cache->Scientific(m_record.localeName, symbols, minFraction, maxFraction, letter);
        }
        else
        {
            own = MakeScientific(m_record.localeName, symbols, minFraction, maxFraction, letter);
            format = own.get();
        }
        return FormatWith([&](UChar* out, int32_t capacity, UErrorCode* st)
                          { return unum_formatDouble(format, value, out, capacity, nullptr, st); });
    }
    const std::u16string& Plus() override { return m_plus; }
    const std::u16string& Minus() override { return m_minus; }
    char16_t Zero() override { return m_zero; }

  private:
    // Whether the decimal formats come from the cache (which then follows the record's format).
    bool FollowsCache()
    {
        if (!m_followed)
        {
            m_followed = true;
            m_decimalCached = m_cache != nullptr && m_cache->Follow(m_base);
        }
        return m_decimalCached;
    }

    UNumberFormat* Decimal(int minInteger, int minFraction, int maxFraction)
    {
        if (FollowsCache())
            return m_cache->Decimal(m_base, minInteger, minFraction, maxFraction);

        // Without the cache: one copy of the record's format per formatting call, set up for
        // each number.
        if (!m_decimal)
            m_decimal = MakeDecimal(m_base, minInteger, minFraction, maxFraction);
        UNumberFormat* format = m_decimal.get();
        unum_setAttribute(format, UNUM_MIN_INTEGER_DIGITS, minInteger);
        unum_setAttribute(format, UNUM_MAX_FRACTION_DIGITS, maxFraction);
        unum_setAttribute(format, UNUM_MIN_FRACTION_DIGITS, minFraction);
        return format;
    }

    const ThreadLocaleRecord& m_record;
    const UNumberFormat* m_base;
    IcuFormatCache* m_cache;
    bool m_followed = false;
    bool m_decimalCached = false;
    FormatHandle m_decimal;
    std::u16string m_plus;
    std::u16string m_minus;
    char16_t m_zero = u'0';
};

// The locale of a record whose ICU format is not opened yet, printed from its locale's data as
// that format would print it (for a locale whose format is plain). What that printer does not
// print (numbers that are not finite, exponents) opens the record's format and goes to ICU.
class LocaleDataPrinter final : public NumberPrinter
{
  public:
    LocaleDataPrinter(const rovadel::win::LocaleNumberSymbols& symbols, IcuFormatCache* cache)
        : m_plain(symbols), m_plus(symbols.plus), m_minus(symbols.minus),
          m_zero(symbols.digits[0][0]), m_cache(cache)
    {
    }

    std::u16string Integer(const char* digits, int minDigits) override
    {
        std::u16string text;
        return m_plain.PrintWhole(digits, minDigits, text) ? text
                                                           : Icu().Integer(digits, minDigits);
    }
    std::u16string Fixed(double value, int minFraction, int maxFraction) override
    {
        std::u16string text;
        return m_plain.Print(value, minFraction, maxFraction, text)
                   ? text
                   : Icu().Fixed(value, minFraction, maxFraction);
    }
    std::u16string
    Scientific(double value, int minFraction, int maxFraction, char16_t letter) override
    {
        return Icu().Scientific(value, minFraction, maxFraction, letter);
    }
    const std::u16string& Plus() override { return m_plus; }
    const std::u16string& Minus() override { return m_minus; }
    char16_t Zero() override { return m_zero; }

  private:
    NumberPrinter& Icu()
    {
        if (!m_icu)
        {
            ThreadLocaleRecord* record = nullptr;
            if (!GetThreadLocaleRecord(&record) || record->numberFormat == nullptr)
                throw IcuPrintFailure{};
            m_icu.emplace(*record, m_cache);
        }
        return *m_icu;
    }

    PlainDecimal m_plain;
    std::u16string m_plus;
    std::u16string m_minus;
    char16_t m_zero;
    IcuFormatCache* m_cache;
    std::optional<IcuPrinter> m_icu;
};

struct Directive
{
    bool left = false;
    bool plus = false;
    bool space = false;
    bool zero = false;
    bool alternate = false;
    int width = -1;
    int precision = -1;
    enum class Size
    {
        Default,
        Short, // 'h'
        Long,  // 'l'
        Wide64 // "ll", "I64", "I", 'z', 'j', 't'
    } size = Size::Default;
};

int ReadNumber(const char16_t*& p, int limit)
{
    long long value = 0;
    while (*p >= u'0' && *p <= u'9')
    {
        value = value * 10 + (*p - u'0');
        if (value > limit)
            value = limit;
        ++p;
    }
    return static_cast<int>(value);
}

void PadAndPut(Sink& sink, const Directive& directive, const std::u16string& text)
{
    const std::size_t width = directive.width > 0 ? static_cast<std::size_t>(directive.width) : 0;
    const std::size_t pad = width > text.size() ? width - text.size() : 0;
    if (!directive.left)
        sink.PutRepeat(u' ', pad);
    sink.Put(text);
    if (directive.left)
        sink.PutRepeat(u' ', pad);
}

// Sign flags, zero padding after the sign (or "0x"), then the width.
void PutNumber(Sink& sink,
               NumberPrinter& printer,
               const Directive& directive,
               std::u16string text,
               bool isSigned,
               bool padZeros,
               std::size_t prefixLength = 0)
{
    if (isSigned && !StartsWith(text, printer.Minus()))
    {
        if (directive.plus)
            text.insert(0, printer.Plus());
        else if (directive.space)
            text.insert(text.begin(), u' ');
    }
    if (padZeros && directive.zero && !directive.left && directive.width > 0 &&
        text.size() < static_cast<std::size_t>(directive.width))
    {
        std::size_t at = prefixLength;
        if (isSigned)
        {
            if (StartsWith(text, printer.Minus()))
                at = printer.Minus().size();
            else if (directive.plus && StartsWith(text, printer.Plus()))
                at = printer.Plus().size();
            else if (directive.space && text[0] == u' ')
                at = 1;
        }
        text.insert(at, static_cast<std::size_t>(directive.width) - text.size(), printer.Zero());
    }
    PadAndPut(sink, directive, text);
}

void PutText(Sink& sink, const Directive& directive, const char16_t* text, std::size_t length)
{
    std::size_t n = length;
    if (directive.precision >= 0 && static_cast<std::size_t>(directive.precision) < n)
    {
        n = static_cast<std::size_t>(directive.precision);
        if (n > 0 && U16_IS_LEAD(text[n - 1]))
            --n;
    }
    const std::size_t width = directive.width > 0 ? static_cast<std::size_t>(directive.width) : 0;
    const std::size_t pad = width > n ? width - n : 0;
    if (!directive.left)
        sink.PutRepeat(u' ', pad);
    sink.Put(text, n);
    if (directive.left)
        sink.PutRepeat(u' ', pad);
}

void PutNarrowText(Sink& sink, const Directive& directive, const char* text)
{
    // 8-bit text at this system's boundary is UTF-8; bad bytes become U+FFFD.
    const auto length =
        static_cast<int32_t>(std::min<std::size_t>(std::strlen(text), INT32_MAX / 2));
    std::u16string wide(static_cast<std::size_t>(length), u'\0');
    int32_t n = 0;
    UErrorCode status = U_ZERO_ERROR;
    u_strFromUTF8WithSub(wide.data(), length, &n, text, length, 0xFFFD, nullptr, &status);
    if (U_FAILURE(status))
        n = 0;
    PutText(sink, directive, wide.data(), static_cast<std::size_t>(n));
}

std::u16string Digits(unsigned long long value, unsigned base, bool upper, int minDigits)
{
    const char16_t* set = upper ? u"0123456789ABCDEF" : u"0123456789abcdef";
    std::u16string out;
    while (value != 0)
    {
        out.insert(out.begin(), set[value % base]);
        value /= base;
    }
    if (minDigits < 0)
        minDigits = 1;
    if (out.size() < static_cast<std::size_t>(minDigits))
        out.insert(0, static_cast<std::size_t>(minDigits) - out.size(), u'0');
    return out;
}

void PutDouble(Sink& sink,
               NumberPrinter& printer,
               const Directive& directive,
               char16_t conversion,
               double value)
{
    const int precision = std::min(directive.precision, kMaxPrecision);
    const char16_t letter = (conversion == u'E' || conversion == u'G') ? u'E' : u'e';
    std::u16string text;
    if (conversion == u'f')
    {
        const int digits = precision < 0 ? 6 : precision;
        text = printer.Fixed(value, digits, digits);
    }
    else if (conversion == u'e' || conversion == u'E')
    {
        const int digits = precision < 0 ? 6 : precision;
        text = printer.Scientific(value, digits, digits, letter);
    }
    else
    {
        // %g as printf: P significant digits; fixed when the exponent X of the value rounded
        // to P digits satisfies -4 <= X < P; trailing zeros go unless '#' is given.
        const int significant = precision < 0 ? 6 : std::max(precision, 1);
        int exponent = 0;
        if (value != 0.0 && std::isfinite(value))
        {
            std::string probe = ToChars(value, std::chars_format::scientific, significant - 1);
            exponent = std::atoi(probe.c_str() + probe.find('e') + 1);
        }
        if (exponent >= -4 && exponent < significant)
        {
            const int digits = significant - 1 - exponent;
            text = printer.Fixed(value, directive.alternate ? digits : 0, digits);
        }
        else
        {
            const int digits = significant - 1;
            text = printer.Scientific(value, directive.alternate ? digits : 0, digits, letter);
        }
    }
    PutNumber(sink, printer, directive, std::move(text), true, std::isfinite(value));
}

// Reads an integer argument of the size the prefix names.
long long SignedArg(FormatArgs& args, Directive::Size size)
{
    switch (size)
    {
    case Directive::Size::Wide64:
        return va_arg(args.ap, long long);
    case Directive::Size::Short:
        return static_cast<short>(va_arg(args.ap, int));
    default:
        return va_arg(args.ap, std::int32_t);
    }
}

unsigned long long UnsignedArg(FormatArgs& args, Directive::Size size)
{
    switch (size)
    {
    case Directive::Size::Wide64:
        return va_arg(args.ap, unsigned long long);
    case Directive::Size::Short:
        return static_cast<unsigned short>(va_arg(args.ap, unsigned));
    default:
        return va_arg(args.ap, std::uint32_t);
    }
}

template <typename T> std::string DecimalDigits(T value)
{
    char buffer[32];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

void RunFormat(Sink& sink, const char16_t* format, FormatArgs& args, NumberPrinter& printer)
{
    const char16_t* p = format;
    while (*p != 0 && !sink.Done())
    {
        const char16_t* plain = p;
        while (*p != 0 && *p != u'%')
            ++p;
        if (p != plain)
            sink.Put(plain, static_cast<std::size_t>(p - plain));
        if (*p == 0)
            break;
        ++p; // '%'
        if (*p == u'%')
        {
            sink.Put(u"%", 1);
            ++p;
            continue;
        }

        Directive directive;
        for (;; ++p)
        {
            if (*p == u'-')
                directive.left = true;
            else if (*p == u'+')
                directive.plus = true;
            else if (*p == u' ')
                directive.space = true;
            else if (*p == u'0')
                directive.zero = true;
            else if (*p == u'#')
                directive.alternate = true;
            else
                break;
        }
        if (*p == u'*')
        {
            ++p;
            int width = va_arg(args.ap, int);
            if (width < 0)
            {
                directive.left = true;
                width = width == INT_MIN ? INT_MAX : -width;
            }
            directive.width = std::min(width, kMaxWidth);
        }
        else if (*p >= u'0' && *p <= u'9')
        {
            directive.width = ReadNumber(p, kMaxWidth);
        }
        if (*p == u'.')
        {
            ++p;
            if (*p == u'*')
            {
                ++p;
                int precision = va_arg(args.ap, int);
                directive.precision = precision < 0 ? -1 : std::min(precision, kMaxWidth);
            }
            else
            {
                directive.precision = ReadNumber(p, kMaxWidth);
            }
        }
        for (bool more = true; more;)
        {
            switch (*p)
            {
            case u'I':
                if (p[1] == u'6' && p[2] == u'4')
                    p += 3, directive.size = Directive::Size::Wide64;
                else if (p[1] == u'3' && p[2] == u'2')
                    p += 3, directive.size = Directive::Size::Default;
                else
                    p += 1, directive.size = Directive::Size::Wide64;
                break;
            case u'l':
                if (p[1] == u'l')
                    p += 2, directive.size = Directive::Size::Wide64;
                else
                    p += 1, directive.size = Directive::Size::Long;
                break;
            case u'h':
                p += 1, directive.size = Directive::Size::Short;
                break;
            case u'z':
            case u'j':
            case u't':
                p += 1, directive.size = Directive::Size::Wide64;
                break;
            case u'F':
            case u'L':
            case u'N':
                p += 1;
                break;
            default:
                more = false;
                break;
            }
        }

        const char16_t conversion = *p;
        if (conversion == 0)
            break;
        ++p;
        switch (conversion)
        {
        case u'c':
        case u'C':
        {
            const bool wide = directive.size == Directive::Size::Long ||
                              (conversion == u'C' && directive.size != Directive::Size::Short);
            const int value = va_arg(args.ap, int);
            const char16_t unit = wide ? static_cast<char16_t>(value)
                                       : static_cast<char16_t>(static_cast<unsigned char>(value));
            Directive textDirective = directive;
            textDirective.precision = -1;
            PutText(sink, textDirective, &unit, 1);
            break;
        }
        case u's':
        case u'S':
        {
            const bool narrow = directive.size == Directive::Size::Short ||
                                (conversion == u'S' && directive.size != Directive::Size::Long);
            if (narrow)
            {
                const char* text = va_arg(args.ap, const char*);
                PutNarrowText(sink, directive, text != nullptr ? text : "(null)");
            }
            else
            {
                const char16_t* text = va_arg(args.ap, const char16_t*);
                if (text == nullptr)
                    text = u"(null)";
                PutText(sink, directive, text, std::char_traits<char16_t>::length(text));
            }
            break;
        }
        case u'd':
        case u'i':
        {
            const std::string digits = DecimalDigits(SignedArg(args, directive.size));
            std::u16string text = printer.Integer(digits.c_str(), directive.precision);
            PutNumber(sink, printer, directive, std::move(text), true, directive.precision < 0);
            break;
        }
        case u'u':
        {
            const std::string digits = DecimalDigits(UnsignedArg(args, directive.size));
            std::u16string text = printer.Integer(digits.c_str(), directive.precision);
            PutNumber(sink, printer, directive, std::move(text), false, directive.precision < 0);
            break;
        }
        case u'x':
        case u'X':
        case u'o':
        {
            const unsigned long long value = UnsignedArg(args, directive.size);
            const unsigned base = conversion == u'o' ? 8 : 16;
            std::u16string text = Digits(value, base, conversion == u'X', directive.precision);
            std::size_t prefix = 0;
            if (directive.alternate && value != 0)
            {
                if (base == 16)
                    text.insert(0, conversion == u'X' ? u"0X" : u"0x"), prefix = 2;
                else if (text[0] != u'0')
                    text.insert(text.begin(), u'0');
            }
            PutNumber(sink, printer, directive, std::move(text), false, directive.precision < 0,
                      prefix);
            break;
        }
        case u'p':
        {
            const auto value = reinterpret_cast<std::uintptr_t>(va_arg(args.ap, void*));
            Directive pointerDirective = directive;
            pointerDirective.zero = false;
            PutNumber(sink, printer, pointerDirective,
                      Digits(value, 16, true, static_cast<int>(2 * sizeof(void*))), false, false);
            break;
        }
        case u'e':
        case u'E':
        case u'f':
        case u'g':
        case u'G':
            PutDouble(sink, printer, directive, conversion, va_arg(args.ap, double));
            break;
        case u'n':
            // Consumed, never written through: a format must not store into memory.
            (void)va_arg(args.ap, void*);
            break;
        default:
            // Unknown conversion: writes and consumes nothing.
            break;
        }
    }
}

// Calls run with the printer of numbers' conventions; false, without calling it, when the
// thread's locale record cannot be had. A number ICU could not print ends run early.
template <typename Run> bool WithNumberPrinter(FormatNumbers numbers, Run&& run)
{
    if (numbers == FormatNumbers::Invariant)
    {
        InvariantPrinter printer;
        run(printer);
        return true;
    }

    ThreadLocaleRecord* record = nullptr;
    if (!GetThreadLocaleRecordOnly(&record))
        return false;
    // A format not opened yet prints as its locale's data says, when that is plain.
    const rovadel::win::LocaleNumberSymbols* symbols =
        record->numberFormatPending ? LocaleDataNumberSymbols(*record) : nullptr;
    const bool fromData = symbols != nullptr && symbols->plain;
    if (!fromData && (!GetThreadLocaleRecord(&record) || record->numberFormat == nullptr))
        return false;
    try
    {
        if (fromData)
        {
            LocaleDataPrinter printer(*symbols, ThreadFormatCache());
            run(printer);
        }
        else
        {
            IcuPrinter printer(*record, ThreadFormatCache());
            run(printer);
        }
    }
    catch (const IcuPrintFailure&)
    {
        // A number ICU could not print is left out; the rest of the text stands.
    }
    return true;
}

} // namespace

FormatOutcome FormatText(char16_t* buffer,
                         std::size_t size,
                         const char16_t* format,
                         FormatArgs& args,
                         FormatNumbers numbers)
{
    Sink sink(buffer, size);
    const bool ok = WithNumberPrinter(numbers,
                                      [&](NumberPrinter& printer)
                                      {
                                          if (format != nullptr)
                                              RunFormat(sink, format, args, printer);
                                      });
    if (!ok)
        return {false, 0, 0, false};
    sink.Terminate();
    return {true, sink.Written(), sink.Needed(), sink.Done()};
}

void FormatFixedIntoString(CMyString& target, double value, int decimals, FormatNumbers numbers)
{
    // The count as RunFormat and PutDouble take it: negative means none (6), large is clamped.
    // Without flags or width PutNumber leaves the printed text as it is, and no number text
    // comes near kMaxFormatLength.
    const int digits = decimals < 0 ? 6 : std::min(decimals, kMaxPrecision);
    std::u16string text;
    if (!WithNumberPrinter(numbers, [&](NumberPrinter& printer)
                           { text = printer.Fixed(value, digits, digits); }))
        return;
    target.Assign(text.data(), static_cast<std::uint32_t>(text.size()));
}

void FormatIntoString(CMyString& target,
                      const char16_t* format,
                      va_list args,
                      FormatNumbers numbers)
{
    constexpr std::size_t kInline = 256;
    char16_t inlineBuffer[kInline];
    FormatArgs first;
    va_copy(first.ap, args);
    FormatOutcome outcome = FormatText(inlineBuffer, kInline, format, first, numbers);
    va_end(first.ap);
    if (!outcome.ok)
        return;
    if (!outcome.cut)
    {
        target.Assign(inlineBuffer, static_cast<std::uint32_t>(outcome.written));
        return;
    }
    // Longer: measured, then written into a string of that length.
    FormatArgs measure;
    va_copy(measure.ap, args);
    outcome = FormatText(nullptr, 0, format, measure, numbers);
    va_end(measure.ap);
    if (!outcome.ok)
        return;
    CMyString result;
    char16_t* data = result.GetBuffer(static_cast<int>(outcome.needed));
    FormatArgs second;
    va_copy(second.ap, args);
    outcome = FormatText(data, outcome.needed + 1, format, second, numbers);
    va_end(second.ap);
    result.ReleaseBuffer(static_cast<int>(outcome.written));
    if (!outcome.ok)
        return;
    target = std::move(result);
}

} // namespace detail

namespace
{

std::uint32_t ClampUnits(std::size_t n)
{
    return static_cast<std::uint32_t>(std::min<std::size_t>(n, UINT32_MAX));
}

std::uint32_t FormatBufferV(char16_t* buffer,
                            std::uint32_t size,
                            const char16_t* format,
                            va_list args,
                            detail::FormatNumbers numbers)
{
    if (buffer == nullptr || size == 0)
        return 0;
    detail::FormatArgs copy;
    va_copy(copy.ap, args);
    detail::FormatOutcome outcome = detail::FormatText(buffer, size, format, copy, numbers);
    va_end(copy.ap);
    if (!outcome.ok)
        return kFormatNoLocale;
    return ClampUnits(outcome.written);
}

} // namespace

NumberFormatHold::NumberFormatHold() noexcept
{
    if (detail::t_holds++ == 0)
        ++detail::t_holdSerial;
}

NumberFormatHold::~NumberFormatHold() { --detail::t_holds; }

HeldNumberFormatKey CurrentHeldNumberFormat()
{
    ThreadLocaleRecord* record = nullptr;
    if (detail::t_holds == 0 || !GetThreadLocaleRecordOnly(&record) || record == nullptr)
        return {};
    // A record whose format is not opened yet prints as its locale's data says, which changes
    // only with its locale, and so with the generation.
    if (record->numberFormatPending)
        return {detail::t_holdSerial, ThreadNumberFormatGeneration(), record};
    if (record->numberFormat == nullptr)
        return {};
    return {detail::t_holdSerial, ThreadNumberFormatGeneration(), record->numberFormat};
}

std::uint32_t
FormatWideTextV(char16_t* buffer, std::uint32_t size, const char16_t* format, va_list args)
{
    return FormatBufferV(buffer, size, format, args, detail::FormatNumbers::ThreadLocale);
}

std::uint32_t FormatWideText(char16_t* buffer, std::uint32_t size, const char16_t* format, ...)
{
    va_list args;
    va_start(args, format);
    std::uint32_t n = FormatWideTextV(buffer, size, format, args);
    va_end(args);
    return n;
}

std::uint32_t
FormatInvariantTextV(char16_t* buffer, std::uint32_t size, const char16_t* format, va_list args)
{
    return FormatBufferV(buffer, size, format, args, detail::FormatNumbers::Invariant);
}

std::uint32_t FormatInvariantText(char16_t* buffer, std::uint32_t size, const char16_t* format, ...)
{
    va_list args;
    va_start(args, format);
    std::uint32_t n = FormatInvariantTextV(buffer, size, format, args);
    va_end(args);
    return n;
}
