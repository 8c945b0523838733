/*
 * Builds UTF-16 text from printf-style and numbered-insert formats, and fills String from them or
 * from a message catalogue. FormatPrintf has ParseDirective turn each conversion into a Directive
 * and hands it with the next argument to FormatOne, which chooses integer, real or text output by
 * the conversion letter and the type the argument carries. FormatPositional shares FormatOne but
 * picks arguments by number. Because an argument knows its own type, a conversion that does not
 * fit it converts the value and does not misread it. AppendFixed is a shortcut for plain
 * fixed-point numbers.
 */
#include "platform/qm/String.h"

#include "platform/win/Crt.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>

namespace qm
{
namespace
{
// One parsed conversion. A precision of -1 means none was given, which differs from 0: a real then
// gets 6 places, and a text is not cut.
struct Directive
{
    bool left = false, plus = false, space = false, zero = false, alternate = false;
    int width = 0;
    int precision = -1;
    bool narrowText = false; // %hs / %S
    char conversion = 0;
};

// Doubles lose their fraction toward zero; non-finite ones and texts give 0. Unsigned values keep
// their bits, so the largest one becomes -1.
std::int64_t AsSigned(const FormatArg::Value& v)
{
    if (const auto* i = std::get_if<std::int64_t>(&v))
        return *i;
    if (const auto* u = std::get_if<std::uint64_t>(&v))
        return static_cast<std::int64_t>(*u);
    if (const auto* d = std::get_if<double>(&v))
        return std::isfinite(*d) ? static_cast<std::int64_t>(*d) : 0;
    return 0;
}

// Negative values keep their bits as well: a 64-bit -1 under %x prints sixteen f digits.
std::uint64_t AsUnsigned(const FormatArg::Value& v)
{
    if (const auto* u = std::get_if<std::uint64_t>(&v))
        return *u;
    return static_cast<std::uint64_t>(AsSigned(v));
}

double AsDouble(const FormatArg::Value& v)
{
    if (const auto* d = std::get_if<double>(&v))
        return *d;
    if (const auto* u = std::get_if<std::uint64_t>(&v))
        return static_cast<double>(*u);
    if (const auto* i = std::get_if<std::int64_t>(&v))
        return static_cast<double>(*i);
    return 0;
}

bool IsText(const FormatArg::Value& v)
{
    return std::holds_alternative<std::u16string_view>(v) ||
           std::holds_alternative<std::string_view>(v);
}

std::u16string AsText(const FormatArg::Value& v)
{
    if (const auto* t = std::get_if<std::u16string_view>(&v))
        return std::u16string(*t);
    // Narrow text is taken to be UTF-8.
    if (const auto* t = std::get_if<std::string_view>(&v))
        return rovadel::crt::Utf8ToUtf16(*t);
    return {};
}

// prefix followed by body, widened: numbers are ASCII.
std::u16string Ascii(std::string_view prefix, std::string_view body)
{
    // Widened unit by unit into place: appending a range of char to a u16string would first
    // make a string of it.
    std::u16string text(prefix.size() + body.size(), u'\0');
    char16_t* to = text.data();
    for (const char c : prefix)
        *to++ = static_cast<char16_t>(c);
    for (const char c : body)
        *to++ = static_cast<char16_t>(c);
    return text;
}

// Pads body (with its sign/prefix already in front) to the width.
std::u16string
Pad(const Directive& directive, std::u16string body, std::size_t prefixLength, bool numeric)
{
    // Width is a minimum counted in UTF-16 units; a longer body is never cut.
    if (directive.width <= 0 || body.size() >= static_cast<std::size_t>(directive.width))
        return body;
    const std::size_t fill = static_cast<std::size_t>(directive.width) - body.size();
    // Tested before the zero flag, so left alignment wins when both are given.
    if (directive.left)
        return body + std::u16string(fill, u' ');
    // Zeros go between the sign or prefix and the digits: "-42" with a prefix length of 1 and
    // width 6 becomes "-00042", not "000-42".
    if (directive.zero && numeric)
        return body.insert(prefixLength, fill, u'0');
    return std::u16string(fill, u' ') + body;
}

std::u16string FormatInteger(const Directive& directive, const FormatArg::Value& v)
{
    const char c = directive.conversion;
    std::string digits;
    std::string_view prefix;
    if (c == 'd' || c == 'i')
    {
        const std::int64_t value = AsSigned(v);
        // Negated in unsigned arithmetic, because the lowest int64 has no positive counterpart; it
        // gives 9223372036854775808 here.
        const std::uint64_t magnitude =
            value < 0 ? 0u - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
        // The longest result in either branch is 22 digits, for a 64-bit value in octal, so
        // to_chars cannot run out of room.
        char buffer[32];
        digits.assign(buffer, std::to_chars(buffer, buffer + sizeof buffer, magnitude).ptr);
        // A minus sign comes first, then the plus flag, which beats the space flag. The unsigned
        // conversions below ignore both flags.
        prefix = value < 0 ? "-" : directive.plus ? "+" : directive.space ? " " : "";
    }
    else
    {
        const std::uint64_t value = AsUnsigned(v);
        char buffer[32];
        const int base = c == 'x' || c == 'X' ? 16 : c == 'o' ? 8 : 10;
        const auto r = std::to_chars(buffer, buffer + sizeof buffer, value, base);
        digits.assign(buffer, r.ptr);
        if (c == 'X')
            for (char& ch : digits)
                ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
        // Zero gets no prefix, so %#x of 0 prints "0" and not "0x0".
        if (directive.alternate && value != 0)
            prefix = c == 'x' ? "0x" : c == 'X' ? "0X" : c == 'o' ? "0" : "";
    }
    if (directive.precision >= 0)
    {
        // Precision is the least number of digits: %.5d of -42 gives "-00042". A precision of 0
        // prints the value 0 as no digits at all.
        if (directive.precision == 0 && digits == "0")
            digits.clear();
        else if (digits.size() < static_cast<std::size_t>(directive.precision))
            digits.insert(0, static_cast<std::size_t>(directive.precision) - digits.size(), '0');
    }
    Directive padding = directive;
    // A precision turns the zero flag off, as in printf: %08.3d of 5 is five spaces and "005".
    if (directive.precision >= 0)
        padding.zero = false;
    return Pad(padding, Ascii(prefix, digits), prefix.size(), true);
}

// Writes the "%.*f" digits of a magnitude below 1e9 at a precision of 0 to 9 into digits (room
// for kSmallFixedSize), computed exactly from its binary value (rounded half to even, as printf
// and std::to_chars round), and answers their end; null for anything else, which takes the
// general way.
constexpr std::size_t kSmallFixedSize = 32;
char* FormatSmallFixed(double magnitude, int precision, char* digits)
{
    // Written as a negated comparison so that NaN is turned away too. With these limits n stays
    // within about 1e18, which fits 64 bits.
    if (!(magnitude < 1e9) || precision < 0 || precision > 9)
        return nullptr;
    static constexpr std::uint64_t kPowers[] = {1,      10,      100,      1000,      10000,
                                                100000, 1000000, 10000000, 100000000, 1000000000};
    // magnitude = m * 2^e.
    const auto bits = std::bit_cast<std::uint64_t>(magnitude);
    const int biased = static_cast<int>((bits >> 52) & 0x7FF);
    const std::uint64_t fraction = bits & ((std::uint64_t{1} << 52) - 1);
    // Normal numbers have an implied leading bit that the stored fraction leaves out; subnormal
    // ones have none and share the exponent -1074. For 2.5, m is 5 * 2^50 and e is -51.
    const std::uint64_t m = biased == 0 ? fraction : fraction | (std::uint64_t{1} << 52);
    const int e = biased == 0 ? -1074 : biased - 1075;
    const std::uint64_t scale = kPowers[precision];
    // n = magnitude * 10^precision, rounded.
    std::uint64_t n = 0;
    if (e >= 0)
        n = (m << e) * scale;
    else if (-e < 128)
    {
        // m * 10^precision takes up to 83 bits.
        __extension__ using Wide = unsigned __int128;
        // k is below 128 here, so the shifts are defined for the 128-bit type. For a larger k the
        // magnitude is under 2^-75, which even times 1e9 rounds to 0, the value n already has.
        const int k = -e;
        const Wide x = static_cast<Wide>(m) * scale;
        const Wide q = x >> k;
        const Wide rest = x - (q << k);
        const Wide half = static_cast<Wide>(1) << (k - 1);
        n = static_cast<std::uint64_t>(q);
        // Rounds up past the half, and on an exact half only when n is odd. At precision 0, 2.5
        // gives n = 2 with rest equal to half and stays 2, while 3.5 goes from 3 to 4.
        if (rest > half || (rest == half && (n & 1) != 0))
            ++n;
    }
    // n holds all the digits as one integer: 1.05 at precision 2 is n = 105, scale = 100, which
    // gives "1" here and 5 for the fraction.
    char* end = std::to_chars(digits, digits + kSmallFixedSize, n / scale).ptr;
    if (precision > 0)
    {
        *end++ = '.';
        std::uint64_t part = n % scale;
        // Filled from the last place backwards, a fixed number of places, so leading zeros
        // survive: the 5 above comes out as "05".
        for (int i = precision - 1; i >= 0; --i)
        {
            end[i] = static_cast<char>('0' + part % 10);
            part /= 10;
        }
        end += precision;
    }
    return end;
}

std::u16string FormatReal(const Directive& directive, double value)
{
    const char c = directive.conversion;
    const bool upper = c == 'E' || c == 'G' || c == 'F';
    // signbit also sees the sign of negative zero, which a comparison with 0 would miss, so -0.0
    // prints as "-0.000000" under %f.
    const std::string_view prefix = std::signbit(value) ? "-"
                                    : directive.plus    ? "+"
                                    : directive.space   ? " "
                                                        : "";
    const double magnitude = std::fabs(value);
    std::string body;
    if (std::isnan(value))
        body = upper ? "NAN" : "nan";
    else if (std::isinf(value))
        body = upper ? "INF" : "inf";
    else
    {
        // For %g this counts significant digits, not decimals, and a 0 is raised to 1 in the call
        // further down.
        const int precision = directive.precision < 0 ? 6 : directive.precision;
        const bool fixed = c == 'f' || c == 'F';
        char small[kSmallFixedSize];
        // Ordinary %f values take the exact integer route; larger magnitudes, higher precisions
        // and the other conversions go through to_chars, which rounds the same way.
        const char* smallEnd = fixed ? FormatSmallFixed(magnitude, precision, small) : nullptr;
        if (smallEnd != nullptr)
            body.assign(small, static_cast<std::size_t>(smallEnd - small));
        else
        {
            // Enough for the largest double under %f at the default precision: 309 digits, a point
            // and 6 decimals.
            char buffer[512];
            std::to_chars_result r{};
            if (fixed)
                r = std::to_chars(buffer, buffer + sizeof buffer, magnitude,
                                  std::chars_format::fixed, precision);
            else if (c == 'e' || c == 'E')
                r = std::to_chars(buffer, buffer + sizeof buffer, magnitude,
                                  std::chars_format::scientific, precision);
            else
                r = std::to_chars(buffer, buffer + sizeof buffer, magnitude,
                                  std::chars_format::general, precision == 0 ? 1 : precision);
            if (r.ec != std::errc())
            {
                // Beyond the buffer only for absurd precisions: fall back to the shortest form.
                r = std::to_chars(buffer, buffer + sizeof buffer, magnitude);
            }
            body.assign(buffer, r.ptr);
        }
        // The alternate flag forces a decimal point, placed before any exponent: "5e+00" becomes
        // "5.e+00" and "3" becomes "3.".
        if (directive.alternate && body.find('.') == std::string::npos)
        {
            const std::size_t e = body.find_first_of("eE");
            body.insert(e == std::string::npos ? body.size() : e, ".");
        }
        if (upper)
            for (char& ch : body)
                ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    }
    Directive padding = directive;
    // Zero padding would make "00inf"; infinities and NaN are padded with spaces.
    if (!std::isfinite(value))
        padding.zero = false;
    return Pad(padding, Ascii(prefix, body), prefix.size(), true);
}

std::u16string FormatOne(const Directive& directive, const FormatArg::Value* v)
{
    // The arguments ran out: the conversion yields nothing, not even its width in spaces.
    if (v == nullptr)
        return {};
    switch (directive.conversion)
    {
    case 'd':
    case 'i':
    case 'u':
    case 'x':
    case 'X':
    case 'o':
        // A text argument is printed as text even under a numeric conversion; only width and left
        // alignment apply, because it is padded as non-numeric.
        if (IsText(*v))
            return Pad(directive, AsText(*v), 0, false);
        // Doubles are truncated to a whole number before an unsigned conversion: 255.9 under %x
        // gives "ff".
        if (std::holds_alternative<double>(*v) && directive.conversion != 'd' &&
            directive.conversion != 'i')
            return FormatInteger(directive, FormatArg::Value(AsSigned(*v)));
        return FormatInteger(directive, *v);
    case 'f':
    case 'F':
    case 'e':
    case 'E':
    case 'g':
    case 'G':
        if (IsText(*v))
            return Pad(directive, AsText(*v), 0, false);
        return FormatReal(directive, AsDouble(*v));
    case 'c':
    {
        if (IsText(*v))
        {
            // Only the first UTF-16 unit is used; an empty text leaves just the padding.
            const std::u16string text = AsText(*v);
            return Pad(directive, text.substr(0, 1), 0, false);
        }
        // A number is taken as one UTF-16 code unit, of which the low 16 bits count.
        return Pad(directive, std::u16string(1, static_cast<char16_t>(AsUnsigned(*v))), 0, false);
    }
    case 's':
    case 'S':
    {
        std::u16string text;
        // %s accepts numbers too, formatted with a fresh Directive so that the caller's width and
        // precision act on the finished text, not on the number: 2.5 gives "2.5".
        if (IsText(*v))
            text = AsText(*v);
        else if (std::holds_alternative<double>(*v))
        {
            Directive general;
            general.conversion = 'g';
            text = FormatReal(general, AsDouble(*v));
        }
        else
        {
            Directive integer;
            integer.conversion = std::holds_alternative<std::uint64_t>(*v) ? 'u' : 'd';
            text = FormatInteger(integer, *v);
        }
        // For texts precision is a maximum length: %.3s of 12345 gives "123".
        if (directive.precision >= 0 && text.size() > static_cast<std::size_t>(directive.precision))
            text.resize(static_cast<std::size_t>(directive.precision));
        return Pad(directive, text, 0, false);
    }
    default:
        return {};
    }
}

// Parses a conversion at format[at] (just after '%'); takes '*' values from next(). Answers false
// when the text there is not a conversion.
template <class Next>
bool ParseDirective(std::u16string_view format, std::size_t& at, Directive& directive, Next&& next)
{
    // Flags may come in any order and repeat. A 0 met here is the zero flag, so the width can only
    // start with 1 to 9 or '*'.
    for (; at < format.size(); ++at)
    {
        const char16_t c = format[at];
        if (c == u'-')
            directive.left = true;
        else if (c == u'+')
            directive.plus = true;
        else if (c == u' ')
            directive.space = true;
        else if (c == u'0')
            directive.zero = true;
        else if (c == u'#')
            directive.alternate = true;
        else
            break;
    }
    if (at < format.size() && format[at] == u'*')
    {
        const FormatArg::Value* v = next();
        // A missing '*' argument counts as 0, that is, no width.
        const std::int64_t w = v == nullptr ? 0 : AsSigned(*v);
        // A negative '*' width means left alignment at its magnitude: -8 acts like "-8" written in
        // the format.
        if (w < 0)
            directive.left = true;
        // Capped at 4096, here and after each digit below, so that a format cannot ask for
        // enormous padding and the digit loop cannot overflow an int.
        directive.width = static_cast<int>(std::min<std::int64_t>(w < 0 ? -w : w, 4096));
        ++at;
    }
    else
        while (at < format.size() && format[at] >= u'0' && format[at] <= u'9')
            directive.width = std::min(directive.width * 10 + (format[at++] - u'0'), 4096);
    if (at < format.size() && format[at] == u'.')
    {
        ++at;
        // A point with no digits after it means precision 0.
        directive.precision = 0;
        if (at < format.size() && format[at] == u'*')
        {
            const FormatArg::Value* v = next();
            const std::int64_t p = v == nullptr ? 0 : AsSigned(*v);
            // A negative '*' precision counts as none given.
            directive.precision = p < 0 ? -1 : static_cast<int>(std::min<std::int64_t>(p, 4096));
            ++at;
        }
        else
            while (at < format.size() && format[at] >= u'0' && format[at] <= u'9')
                directive.precision =
                    std::min(directive.precision * 10 + (format[at++] - u'0'), 4096);
    }
    // Size prefixes: the argument already carries its size.
    while (at < format.size())
    {
        const std::u16string_view rest = format.substr(at);
        // Must be tested before the single letter I, which would otherwise be skipped alone and
        // leave "64" to be refused as a conversion.
        if (rest.substr(0, 3) == u"I64" || rest.substr(0, 3) == u"I32")
            at += 3;
        else if (rest[0] == u'h')
            directive.narrowText = true, ++at;
        else if (rest[0] == u'l' || rest[0] == u'L' || rest[0] == u'q' || rest[0] == u'j' ||
                 rest[0] == u'z' || rest[0] == u't' || rest[0] == u'w' || rest[0] == u'I')
            ++at;
        else
            break;
    }
    // The format ended before a conversion letter. On a false answer at may already have moved, so
    // callers use it only after success.
    if (at >= format.size())
        return false;
    const char16_t c = format[at];
    if (std::u16string_view(u"diuxXocsSfFeEgG").find(c) == std::u16string_view::npos)
        return false;
    directive.conversion = static_cast<char>(c);
    ++at;
    return true;
}
} // namespace

// Arguments are taken strictly left to right, a '*' width or precision before the value it belongs
// to. Surplus arguments are ignored.
std::u16string FormatPrintf(std::u16string_view format, std::initializer_list<FormatArg> args)
{
    std::u16string out;
    const FormatArg* arg = args.begin();
    auto next = [&]() -> const FormatArg::Value*
    {
        if (arg == args.end())
            return nullptr;
        return &(arg++)->Get();
    };
    for (std::size_t i = 0; i < format.size();)
    {
        if (format[i] != u'%')
        {
            out.push_back(format[i++]);
            continue;
        }
        if (i + 1 < format.size() && format[i + 1] == u'%')
        {
            out.push_back(u'%');
            i += 2;
            continue;
        }
        // A separate position, because after a failed parse the scan must resume right behind the
        // '%' and not where the parser stopped.
        std::size_t at = i + 1;
        Directive directive;
        if (!ParseDirective(format, at, directive, next))
        {
            // Not a conversion: kept as it stands.
            out.push_back(format[i++]);
            continue;
        }
        // With nothing written yet the piece's own buffer is taken over by a move, which saves a
        // copy when the format starts with a conversion.
        if (out.empty())
            out = FormatOne(directive, next());
        else
            out += FormatOne(directive, next());
        i = at;
    }
    return out;
}

// Appends what "%.*f" would print, without a temporary string in the usual case. Non-finite
// values, magnitudes of 1e9 and above and precisions outside 0 to 9 go through FormatReal, where a
// negative precision means 6.
void AppendFixed(std::u16string& out, double value, int precision)
{
    char digits[kSmallFixedSize];
    const char* end =
        std::isfinite(value) ? FormatSmallFixed(std::fabs(value), precision, digits) : nullptr;
    if (end == nullptr)
    {
        Directive directive;
        directive.conversion = 'f';
        directive.precision = precision;
        out += FormatReal(directive, value);
        return;
    }
    // Widened into place, after the sign.
    const bool minus = std::signbit(value);
    const std::size_t at = out.size();
    // Grown once to the exact final length; to must be taken after this, since the resize may move
    // the buffer.
    out.resize(at + (minus ? 1 : 0) + static_cast<std::size_t>(end - digits));
    char16_t* to = out.data() + at;
    if (minus)
        *to++ = u'-';
    for (const char* c = digits; c != end; ++c)
        *to++ = static_cast<char16_t>(*c);
}

// Expands inserts numbered from %1, each with an optional printf conversion between exclamation
// marks, plus escapes such as %n and %t. Arguments are chosen by number, so a format may reorder
// or repeat them.
std::u16string FormatPositional(std::u16string_view format, std::initializer_list<FormatArg> args)
{
    std::u16string out;
    for (std::size_t i = 0; i < format.size();)
    {
        const char16_t c = format[i];
        // A '%' as the last character has nothing to introduce and is kept.
        if (c != u'%' || i + 1 >= format.size())
        {
            out.push_back(c);
            ++i;
            continue;
        }
        const char16_t d = format[i + 1];
        if (d >= u'1' && d <= u'9')
        {
            std::size_t at = i + 1;
            std::size_t index = 0;
            // Stops after two digits: %123 is insert 12 followed by the character 3.
            while (at < format.size() && format[at] >= u'0' && format[at] <= u'9' && index < 10)
                index = index * 10 + static_cast<std::size_t>(format[at++] - u'0');
            Directive directive;
            // Without a conversion of its own an insert prints as %s, which suits each argument
            // type.
            directive.conversion = 's';
            if (at < format.size() && format[at] == u'!')
            {
                // Without a closing mark the '!' is ordinary text and is copied on the next round.
                const std::size_t close = format.find(u'!', at + 1);
                if (close != std::u16string_view::npos)
                {
                    std::size_t directiveAt = 0;
                    const std::u16string_view inner = format.substr(at + 1, close - at - 1);
                    Directive parsed;
                    // There is no argument list to draw from inside the marks, so a '*' there
                    // counts as 0.
                    auto none = []() -> const FormatArg::Value* { return nullptr; };
                    // The conversion must fill the whole space between the marks, as in %1!05d!,
                    // which prints 7 as "00007". Otherwise the insert falls back to %s and the
                    // marked text is dropped.
                    if (ParseDirective(inner, directiveAt, parsed, none) &&
                        directiveAt == inner.size())
                        directive = parsed;
                    at = close + 1;
                }
            }
            // Numbers count from 1; one beyond the arguments prints nothing.
            if (index >= 1 && index <= args.size())
                out += FormatOne(directive, &(args.begin() + (index - 1))->Get());
            i = at;
            continue;
        }
        i += 2;
        switch (d)
        {
        // %0 ends the result at once, and whatever follows it in the format is discarded.
        case u'0':
            return out;
        case u'n':
            out.push_back(u'\n');
            break;
        case u't':
            out.push_back(u'\t');
            break;
        case u'r':
            out.push_back(u'\r');
            break;
        default: // %% %. %! %space and anything else: the character itself
            out.push_back(d);
            break;
        }
    }
    return out;
}

// A null module selects the built-in catalogue. The answer only says whether the text is
// non-empty, so an entry with an empty text counts as not loaded.
bool String::LoadStringW(HRESMODULE module, std::uint32_t id)
{
    const MessageCatalogue& catalogue = module != nullptr ? *module : MessageCatalogue::BuiltIn();
    m_text.assign(catalogue.Find(id));
    return !m_text.empty();
}

std::size_t String::Format(std::u16string_view format, std::initializer_list<FormatArg> args)
{
    // The result is complete before m_text is replaced, so format and args may refer to this
    // String's own text.
    m_text = FormatPrintf(format, args);
    return m_text.size();
}

bool String::Format(std::uint32_t id, HRESMODULE module, std::initializer_list<FormatArg> args)
{
    // Loaded into a separate String, so m_text stays intact while args that view it are being
    // formatted. If no pattern is found, the old text is cleared.
    String pattern;
    if (!pattern.LoadStringW(module, id))
    {
        m_text.clear();
        return false;
    }
    m_text = FormatPrintf(pattern.View(), args);
    return true;
}

// Same as Format, including the use of its own text as an argument, but with numbered inserts.
std::size_t String::FormatMessageW(std::u16string_view format,
                                   std::initializer_list<FormatArg> args)
{
    m_text = FormatPositional(format, args);
    return m_text.size();
}

bool String::FormatMessageW(std::uint32_t id,
                            HRESMODULE module,
                            std::initializer_list<FormatArg> args)
{
    // Follows the same steps as Format by id: a separate pattern, and a cleared text with false
    // when it cannot be loaded. True says that a pattern was found, even if the expanded text is
    // empty.
    String pattern;
    if (!pattern.LoadStringW(module, id))
    {
        m_text.clear();
        return false;
    }
    m_text = FormatPositional(pattern.View(), args);
    return true;
}

std::string String::ToUtf8() const { return rovadel::crt::Utf16ToUtf8(m_text); }
} // namespace qm
