// The text formatter. The input is the format (as UTF-16, see FuzzText.h); the harness reads the
// format the way the formatter does to learn which argument each directive takes, and passes
// arguments of exactly those types, so that every format is safe to run: at most four arguments
// (the format is cut before the directive that would need a fifth). The first byte of the input
// picks the buffer size and the argument values.

#include "FuzzText.h"
#include "core/CMyString.h"
#include "core/TextFormat.h"

#include <array>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

namespace
{

enum class Kind
{
    Int,
    Int64,
    Double,
    WideText,
    NarrowText,
    Pointer
};

constexpr std::size_t kMaxArguments = 4;

// The kinds of the arguments the format takes, in order; cuts format before the directive that
// would take one more than kMaxArguments.
std::vector<Kind> ArgumentKinds(std::u16string& format)
{
    std::vector<Kind> kinds;
    const char16_t* const start = format.c_str();
    const char16_t* p = start;
    auto take = [&](Kind kind, const char16_t* directive)
    {
        if (kinds.size() == kMaxArguments)
        {
            format.resize(static_cast<std::size_t>(directive - start));
            return false;
        }
        kinds.push_back(kind);
        return true;
    };
    while (*p != 0)
    {
        if (*p != u'%')
        {
            ++p;
            continue;
        }
        const char16_t* directive = p++;
        if (*p == u'%')
        {
            ++p;
            continue;
        }
        // A directive that would run out of arguments is cut whole: the counts below are the
        // kinds it takes.
        const std::size_t before = kinds.size();
        while (*p == u'-' || *p == u'+' || *p == u' ' || *p == u'0' || *p == u'#')
            ++p;
        if (*p == u'*')
        {
            ++p;
            if (!take(Kind::Int, directive))
                return kinds;
        }
        else
            while (*p >= u'0' && *p <= u'9')
                ++p;
        if (*p == u'.')
        {
            ++p;
            if (*p == u'*')
            {
                ++p;
                if (!take(Kind::Int, directive))
                {
                    kinds.resize(before);
                    return kinds;
                }
            }
            else
                while (*p >= u'0' && *p <= u'9')
                    ++p;
        }
        enum class Size
        {
            Default,
            Short,
            Long,
            Wide64
        } size = Size::Default;
        for (bool more = true; more;)
            switch (*p)
            {
            case u'I':
                if (p[1] == u'6' && p[2] == u'4')
                    p += 3, size = Size::Wide64;
                else if (p[1] == u'3' && p[2] == u'2')
                    p += 3, size = Size::Default;
                else
                    p += 1, size = Size::Wide64;
                break;
            case u'l':
                if (p[1] == u'l')
                    p += 2, size = Size::Wide64;
                else
                    p += 1, size = Size::Long;
                break;
            case u'h':
                p += 1, size = Size::Short;
                break;
            case u'z':
            case u'j':
            case u't':
                p += 1, size = Size::Wide64;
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
        const char16_t conversion = *p;
        if (conversion == 0)
            break;
        ++p;
        bool ok = true;
        switch (conversion)
        {
        case u'c':
        case u'C':
            ok = take(Kind::Int, directive);
            break;
        case u's':
        case u'S':
            ok = take(size == Size::Short || (conversion == u'S' && size != Size::Long)
                          ? Kind::NarrowText
                          : Kind::WideText,
                      directive);
            break;
        case u'd':
        case u'i':
        case u'u':
        case u'x':
        case u'X':
        case u'o':
            ok = take(size == Size::Wide64 ? Kind::Int64 : Kind::Int, directive);
            break;
        case u'p':
        case u'n':
            ok = take(Kind::Pointer, directive);
            break;
        case u'e':
        case u'E':
        case u'f':
        case u'g':
        case u'G':
            ok = take(Kind::Double, directive);
            break;
        default:
            break;
        }
        if (!ok)
        {
            kinds.resize(before);
            return kinds;
        }
    }
    return kinds;
}

// Argument values, picked by the input's first byte.
const char16_t kWide[][6] = {u"abc", {0xD800, 0}, {0xDE00, u'x', 0}, {0xD83D, 0xDE00, 0}, u""};
const char kNarrow[][6] = {"abc", "\xFF\xFE", "\xE2\x82", "", "\xC3\xA9"};
const int kInts[] = {0, -1, INT_MIN, INT_MAX, 1 << 20, 0xD800};
const long long kInt64s[] = {0, -1, LLONG_MIN, LLONG_MAX};
const double kDoubles[] = {0.0, -0.0, 1.5, 1e308, -1e-320, std::numeric_limits<double>::infinity(),
                           std::numeric_limits<double>::quiet_NaN(), 123456789.125};
int g_sink = 0;

struct Values
{
    unsigned pick;
    template <class T, std::size_t N> const T& From(const T (&table)[N], std::size_t i) const
    {
        return table[(pick + 3 * i) % N];
    }
};

void Run(const std::u16string& format, std::uint32_t size, auto... args)
{
    std::vector<char16_t> buffer(size == 0 ? 1 : size, u'#');
    const std::uint32_t n = FormatInvariantText(buffer.data(), size, format.c_str(), args...);
    if (size > 0 && (n >= size || buffer[n] != 0))
        std::abort();
    const std::uint32_t m = FormatWideText(buffer.data(), size, format.c_str(), args...);
    if (size > 0 && m != kFormatNoLocale && (m >= size || buffer[m] != 0))
        std::abort();
    CMyString text;
    text.Format(format.c_str(), args...);
    const CMyString machine = FormatInvariantString(format.c_str(), args...);
    if (machine.GetLength() > (1u << 22))
        std::abort();
}

template <class... A>
void Call(const std::vector<Kind>& kinds,
          const Values& values,
          const std::u16string& format,
          std::uint32_t size,
          A... args)
{
    if constexpr (sizeof...(A) < kMaxArguments)
    {
        const std::size_t i = sizeof...(A);
        if (i < kinds.size())
        {
            switch (kinds[i])
            {
            case Kind::Int:
                return Call(kinds, values, format, size, args..., values.From(kInts, i));
            case Kind::Int64:
                return Call(kinds, values, format, size, args..., values.From(kInt64s, i));
            case Kind::Double:
                return Call(kinds, values, format, size, args..., values.From(kDoubles, i));
            case Kind::WideText:
                return Call(kinds, values, format, size, args...,
                            static_cast<const char16_t*>(values.From(kWide, i)));
            case Kind::NarrowText:
                return Call(kinds, values, format, size, args...,
                            static_cast<const char*>(values.From(kNarrow, i)));
            case Kind::Pointer:
                return Call(kinds, values, format, size, args..., static_cast<void*>(&g_sink));
            }
        }
    }
    Run(format, size, args...);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const Values values{data[0]};
    // Buffers of 0 to 7 units and a few larger ones.
    constexpr std::array<std::uint32_t, 12> kSizes{0, 1, 2, 3, 4, 5, 6, 7, 16, 64, 300, 4096};
    const std::uint32_t bufferSize = kSizes[data[0] % kSizes.size()];
    std::u16string format = rovadel::fuzz::WideText(data + 1, size - 1);
    const std::vector<Kind> kinds = ArgumentKinds(format);
    Call(kinds, values, format, bufferSize);
    return 0;
}
