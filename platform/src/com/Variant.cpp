// VARIANT handling and VariantChangeType with the Windows conversion rules: integers widen with
// their sign, reals become integers by rounding half to even, out-of-range values give
// DISP_E_OVERFLOW, conversions that make no sense give DISP_E_TYPEMISMATCH. Text is parsed and
// written locale-independently.

#include "platform/com/Automation.h"
#include "platform/win/Crt.h"

#include <cctype>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <type_traits>

namespace
{
// A source value reduced to one of a few kinds.
struct Scalar
{
    // Says which of the fields below is valid. Other, the starting value, marks a source without a
    // usable value, such as a VT_ERROR or a null VT_BYREF pointer.
    enum Kind
    {
        Empty,
        Null,
        Int,
        UInt,
        Real,
        Bool,
        Text,
        Unknown,
        Other
    } kind = Other;
    // For Int, and for Bool as -1 or 0.
    std::int64_t i = 0;
    // For UInt, kept apart from i because large VT_UI8 values do not fit a signed integer.
    std::uint64_t u = 0;
    // For Real, which also covers VT_CY and VT_DATE.
    double r = 0;
    // This flag and isFloat matter only when the value is written as text.
    bool isDate = false;
    bool isFloat = false;
    // Borrowed, like unknown: a Scalar frees nothing and must not outlive the variant it was read
    // from.
    BSTR text = nullptr;
    IUnknown* unknown = nullptr;
};

bool IsKnownType(VARTYPE vt)
{
    // Only the base type is checked, so VT_ARRAY and VT_BYREF may be set as well.
    const VARTYPE base = vt & VT_TYPEMASK;
    switch (base)
    {
    case VT_EMPTY:
    case VT_NULL:
    case VT_I1:
    case VT_UI1:
    case VT_I2:
    case VT_UI2:
    case VT_I4:
    case VT_UI4:
    case VT_I8:
    case VT_UI8:
    case VT_INT:
    case VT_UINT:
    case VT_R4:
    case VT_R8:
    case VT_CY:
    case VT_DATE:
    case VT_BSTR:
    case VT_DISPATCH:
    case VT_ERROR:
    case VT_BOOL:
    case VT_VARIANT:
    case VT_UNKNOWN:
        return true;
    default:
        return false;
    }
}

// Reads the value of a non-array variant, following one VT_BYREF level.
Scalar Read(const VARIANT& v)
{
    Scalar s;
    const bool byRef = (v.vt & VT_BYREF) != 0;
    const VARTYPE type = v.vt & VT_TYPEMASK;
    // The members of the union share one address, so that of llVal serves for each type. With
    // VT_BYREF the union holds a pointer to the value instead.
    const void* p = byRef ? v.byref : static_cast<const void*>(&v.llVal);
    // Leaves the kind at Other, which Convert turns into DISP_E_TYPEMISMATCH.
    if (byRef && p == nullptr)
        return s;
    // Only the type of sample matters: it sets how many bytes are copied. memcpy keeps this valid
    // for a referenced value of any alignment.
    auto get = [p](auto sample)
    {
        decltype(sample) value;
        std::memcpy(&value, p, sizeof value);
        return value;
    };
    switch (type)
    {
    case VT_EMPTY:
        s.kind = Scalar::Empty;
        break;
    case VT_NULL:
        s.kind = Scalar::Null;
        break;
    case VT_I1:
        s.kind = Scalar::Int, s.i = get(std::int8_t{});
        break;
    case VT_I2:
        s.kind = Scalar::Int, s.i = get(std::int16_t{});
        break;
    case VT_I4:
    case VT_INT:
        s.kind = Scalar::Int, s.i = get(std::int32_t{});
        break;
    case VT_I8:
        s.kind = Scalar::Int, s.i = get(std::int64_t{});
        break;
    case VT_UI1:
        s.kind = Scalar::UInt, s.u = get(std::uint8_t{});
        break;
    case VT_UI2:
        s.kind = Scalar::UInt, s.u = get(std::uint16_t{});
        break;
    case VT_UI4:
    case VT_UINT:
        s.kind = Scalar::UInt, s.u = get(std::uint32_t{});
        break;
    case VT_UI8:
        s.kind = Scalar::UInt, s.u = get(std::uint64_t{});
        break;
    case VT_R4:
        s.kind = Scalar::Real, s.r = get(float{}), s.isFloat = true;
        break;
    case VT_R8:
        s.kind = Scalar::Real, s.r = get(double{});
        break;
    case VT_CY:
        // Currency is an integer count of ten-thousandths: 12345 stands for 1.2345.
        s.kind = Scalar::Real, s.r = static_cast<double>(get(std::int64_t{})) / 10000.0;
        break;
    case VT_DATE:
        s.kind = Scalar::Real, s.r = get(double{}), s.isDate = true;
        break;
    case VT_BOOL:
        // VARIANT_TRUE is -1; other nonzero values are brought to it as well.
        s.kind = Scalar::Bool, s.i = get(VARIANT_BOOL{}) != 0 ? -1 : 0;
        break;
    case VT_BSTR:
        s.kind = Scalar::Text, s.text = get(BSTR{});
        break;
    case VT_UNKNOWN:
    case VT_DISPATCH:
        s.kind = Scalar::Unknown, s.unknown = get(static_cast<IUnknown*>(nullptr));
        break;
    default:
        break;
    }
    return s;
}

// Round half to even, as Windows converts reals to integers.
double RoundHalfEven(double x)
{
    const double down = std::floor(x);
    // Measured from the floor, so it lies between 0 and 1 for negative numbers too.
    const double fraction = x - down;
    if (fraction > 0.5)
        return down + 1;
    if (fraction < 0.5)
        return down;
    // Exactly halfway, so the even neighbour wins: 2.5 gives 2, 3.5 gives 4, and -2.5, whose floor
    // is the odd -3, gives -2.
    return std::fmod(down, 2.0) == 0 ? down : down + 1;
}

bool IsSpace(char16_t c)
{
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n' || c == u'\f' || c == u'\v';
}

// Parses the whole text as a number (surrounding white space allowed).
HRESULT ParseNumber(BSTR text, double& out)
{
    const std::uint32_t n = SysStringLen(text);
    std::u16string buffer(text == nullptr ? u"" : std::u16string_view(text, n));
    char16_t* end = nullptr;
    std::size_t at = 0;
    while (at < buffer.size() && IsSpace(buffer[at]))
        ++at;
    // Empty, blank and null text is a type mismatch, not zero.
    if (at == buffer.size())
        return DISP_E_TYPEMISMATCH;
    // wcstod sets errno on a range error but does not clear it on success, so an old ERANGE could
    // be mistaken for a new one.
    errno = 0;
    const double value = rovadel::crt::wcstod(buffer.c_str() + at, &end);
    if (end == buffer.c_str() + at)
        return DISP_E_TYPEMISMATCH;
    for (const char16_t* rest = end; *rest != 0; ++rest)
        if (!IsSpace(*rest))
            return DISP_E_TYPEMISMATCH;
    // Text such as 1e999 overflows. ERANGE without an infinity means a value too close to zero,
    // and that is accepted.
    if (errno == ERANGE && std::isinf(value))
        return DISP_E_OVERFLOW;
    // The C library also reads words such as inf and nan, which do not count as numbers here.
    if (std::isnan(value) || std::isinf(value))
        return DISP_E_TYPEMISMATCH;
    out = value;
    return S_OK;
}

// White space at either end is ignored, and null text compares as empty.
bool EqualsIgnoringCase(BSTR text, std::u16string_view word)
{
    std::u16string trimmed(text == nullptr ? u"" : std::u16string_view(text, SysStringLen(text)));
    while (!trimmed.empty() && IsSpace(trimmed.back()))
        trimmed.pop_back();
    std::size_t start = 0;
    while (start < trimmed.size() && IsSpace(trimmed[start]))
        ++start;
    const std::u16string w(word);
    return rovadel::crt::wcsicmp(trimmed.c_str() + start, w.c_str()) == 0;
}

// Days since 1899-12-30 of a civil date (proleptic Gregorian).
long long DaysFromCivil(long long y, unsigned m, unsigned d)
{
    // Years are counted from March, which puts the leap day at the end of the year, where it
    // shifts no month. 1970-01-01 thus becomes day 306 of the year 1969, and the result is 25569.
    y -= m <= 2;
    // Integer division truncates toward zero; subtracting 399 makes it round down for negative
    // years, so that yoe stays within 0 to 399.
    const long long era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    // With n months since March, (153 * n + 2) / 5 gives the days before that month: 0, 31, 61, 92
    // and so on.
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // 400 Gregorian years have 146097 days. The two constants at the end move day 0 from
    // 0000-03-01 to 1899-12-30.
    return era * 146097 + static_cast<long long>(doe) - 719468 + 25569;
}

void CivilFromDays(long long z, long long& y, unsigned& m, unsigned& d)
{
    // Undoes DaysFromCivil: 25569 becomes 719468 days since 0000-03-01, which is day 306 of year
    // 369 in era 4, and so 1970-01-01.
    z += 719468 - 25569;
    const long long era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    // Takes out the leap days passed so far before dividing by 365. The last day of an era,
    // 146096, gives 145999 / 365 = 399; without the correction it would give 400, a year too many.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    y = static_cast<long long>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    m = mp < 10 ? mp + 3 : mp - 9;
    // January and February were counted with the year before.
    y += m <= 2;
}

constexpr double kMinDate = -657434.0;      // 100-01-01
constexpr double kMaxDate = 2958465.999999; // 9999-12-31 23:59:59

// "YYYY-MM-DD", "YYYY-MM-DD HH:MM[:SS]", "YYYY-MM-DDTHH:MM[:SS]" or "HH:MM[:SS]".
bool ParseDate(BSTR text, double& out)
{
    std::string s;
    for (std::uint32_t i = 0; i < SysStringLen(text); ++i)
    {
        // Narrowing to char could turn a foreign character into a digit: U+0131 would become 1.
        if (text[i] > 0x7F)
            return false;
        s.push_back(static_cast<char>(text[i]));
    }
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back())))
        s.pop_back();
    std::size_t start = s.find_first_not_of(" \t");
    // Null, empty and blank text ends here.
    if (start == std::string::npos)
        return false;
    s = s.substr(start);
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, sec = 0;
    int consumed = 0;
    double days = 0;
    const char* rest = s.c_str();
    // %n stores the number of characters read and is not counted as a match, so 3 means a full
    // date. A bare time such as 12:30 stops after the first number and goes on to the time scan
    // with rest unmoved.
    if (std::sscanf(rest, "%d-%d-%d%n", &y, &mo, &d, &consumed) == 3)
    {
        if (mo < 1 || mo > 12 || d < 1 || d > 31)
            return false;
        days = static_cast<double>(
            DaysFromCivil(y, static_cast<unsigned>(mo), static_cast<unsigned>(d)));
        rest += consumed;
        if (*rest == 'T' || *rest == ' ')
            ++rest;
        else if (*rest != 0)
            return false;
    }
    if (*rest != 0)
    {
        consumed = 0;
        // Both %n write to consumed: 5 after 12:30, 8 after 12:30:15. Testing rest[consumed] thus
        // rejects trailing characters and also an unfinished 12:30: with no seconds.
        const int got = std::sscanf(rest, "%d:%d%n:%d%n", &h, &mi, &consumed, &sec, &consumed);
        if (got < 2 || rest[consumed] != 0 || h < 0 || h > 23 || mi < 0 || mi > 59 || sec < 0 ||
            sec > 59)
            return false;
        // A fraction of a day: 06:00 gives 0.25, so that time on day 1 is 1.25 and on day -1,
        // 1899-12-29, it is -1.25.
        const double time = (h * 3600.0 + mi * 60.0 + sec) / 86400.0;
        // OLE dates before 1899-12-30 carry the time as a positive fraction below the day.
        days = days < 0 ? days - time : days + time;
    }
    out = days;
    return true;
}

std::u16string Ascii(const std::string& s) { return std::u16string(s.begin(), s.end()); }

std::u16string DateText(double date)
{
    // Split into whole days and the time of day (the fraction counts from midnight on either side
    // of day 0), rounded to the nearest second.
    double whole = std::trunc(date);
    // Taken from trunc and not from floor: -1.25 must split into day -1 and 0.25, that is 06:00 on
    // 1899-12-29, where floor would give day -2.
    double fraction = std::fabs(date - whole);
    long long seconds = std::llround(fraction * 86400.0);
    if (seconds >= 86400)
    {
        seconds -= 86400;
        whole += date < 0 ? -1 : 1;
    }
    long long y = 0;
    unsigned m = 0, d = 0;
    CivilFromDays(static_cast<long long>(whole), y, m, d);
    char buffer[64];
    // Midnight is left out of the text, and so is day 0 when there is a time: 2.0 gives
    // 1900-01-01, 0.25 gives 06:00:00, and 0 gives 1899-12-30.
    if (seconds == 0)
        std::snprintf(buffer, sizeof buffer, "%04lld-%02u-%02u", y, m, d);
    else if (whole == 0)
        std::snprintf(buffer, sizeof buffer, "%02lld:%02lld:%02lld", seconds / 3600,
                      seconds / 60 % 60, seconds % 60);
    else
        std::snprintf(buffer, sizeof buffer, "%04lld-%02u-%02u %02lld:%02lld:%02lld", y, m, d,
                      seconds / 3600, seconds / 60 % 60, seconds % 60);
    return Ascii(buffer);
}

std::u16string RealText(double value, int digits)
{
    char buffer[64];
    // Writes like %g in the C locale: at most digits significant digits, no trailing zeros, and a
    // point as the decimal sign.
    std::to_chars_result r =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, digits);
    std::string s(buffer, r.ptr);
    // The exponent gets a capital letter: 1e+20 becomes 1E+20.
    for (char& c : s)
        if (c == 'e')
            c = 'E';
    return Ascii(s);
}

HRESULT ToText(const Scalar& s, std::uint16_t flags, std::u16string& out)
{
    switch (s.kind)
    {
    case Scalar::Empty:
        out.clear();
        return S_OK;
    case Scalar::Int:
        out = Ascii(std::to_string(s.i));
        return S_OK;
    case Scalar::UInt:
        out = Ascii(std::to_string(s.u));
        return S_OK;
    case Scalar::Real:
        // A date outside the representable years (or NaN) has no calendar text.
        if (s.isDate && !(s.r >= kMinDate && s.r < kMaxDate + 1e-6))
            return DISP_E_OVERFLOW;
        // A VT_R4 has been widened to double. With 15 digits its 0.1 would read 0.100000001490116;
        // 7 digits give 0.1 again.
        out = s.isDate ? DateText(s.r) : RealText(s.r, s.isFloat ? 7 : 15);
        return S_OK;
    case Scalar::Bool:
        if (flags & VARIANT_ALPHABOOL)
            out = s.i != 0 ? u"True" : u"False";
        else
            out = s.i != 0 ? u"-1" : u"0";
        return S_OK;
    case Scalar::Text:
        out.assign(s.text == nullptr ? u"" : std::u16string_view(s.text, SysStringLen(s.text)));
        return S_OK;
    default:
        return DISP_E_TYPEMISMATCH;
    }
}

// The source as a double (for real, date and bool targets and for range checks).
HRESULT ToReal(const Scalar& s, double& out)
{
    switch (s.kind)
    {
    case Scalar::Empty:
        out = 0;
        return S_OK;
    case Scalar::Int:
    case Scalar::Bool:
        // A true Bool comes out as -1, and so does the word True below.
        out = static_cast<double>(s.i);
        return S_OK;
    case Scalar::UInt:
        out = static_cast<double>(s.u);
        return S_OK;
    case Scalar::Real:
        out = s.r;
        return S_OK;
    case Scalar::Text:
        // The two words are tried before the number parser, which would reject them as a type
        // mismatch.
        if (EqualsIgnoringCase(s.text, u"True"))
        {
            out = -1;
            return S_OK;
        }
        if (EqualsIgnoringCase(s.text, u"False"))
        {
            out = 0;
            return S_OK;
        }
        return ParseNumber(s.text, out);
    default:
        return DISP_E_TYPEMISMATCH;
    }
}

// The source as an integer within [low, high].
template <class T> HRESULT ToInteger(const Scalar& s, T& out)
{
    constexpr auto low = std::numeric_limits<T>::min();
    constexpr auto high = std::numeric_limits<T>::max();
    // These kinds are compared as integers, since a trip through double would lose low digits
    // beyond 2^53.
    if (s.kind == Scalar::Int || s.kind == Scalar::Bool || s.kind == Scalar::Empty)
    {
        const std::int64_t v = s.kind == Scalar::Empty ? 0 : s.i;
        if constexpr (std::is_signed_v<T>)
        {
            if (v < static_cast<std::int64_t>(low) || v > static_cast<std::int64_t>(high))
                return DISP_E_OVERFLOW;
        }
        else
        {
            // The sign has to be tested first: cast to unsigned, -1 would become the largest
            // 64-bit value and pass as a std::uint64_t.
            if (v < 0 || static_cast<std::uint64_t>(v) > static_cast<std::uint64_t>(high))
                return DISP_E_OVERFLOW;
        }
        out = static_cast<T>(v);
        return S_OK;
    }
    if (s.kind == Scalar::UInt)
    {
        if (s.u > static_cast<std::uint64_t>(high))
            return DISP_E_OVERFLOW;
        out = static_cast<T>(s.u);
        return S_OK;
    }
    // What remains is a real or text; for the other kinds ToReal returns the error.
    double real = 0;
    const HRESULT hr = ToReal(s, real);
    if (FAILED(hr))
        return hr;
    // NaN compares false with both bounds below, so it would get through to a cast that has no
    // defined result.
    if (std::isnan(real))
        return DISP_E_OVERFLOW;
    // Rounding comes before the range check. For std::int8_t, 127.4 becomes 127 and fits, 127.5
    // becomes 128 and overflows, and -128.5 becomes -128 and fits.
    const double rounded = RoundHalfEven(real);
    // 2^63 and 2^64 are exact doubles: compare against them instead of the (inexact) maxima.
    const double upper = std::is_signed_v<T> && sizeof(T) == 8    ? 9223372036854775808.0
                         : !std::is_signed_v<T> && sizeof(T) == 8 ? 18446744073709551616.0
                                                                  : static_cast<double>(high) + 1.0;
    // Infinities are caught here too. The check has to precede the cast, which is undefined for a
    // value T cannot hold.
    if (rounded < static_cast<double>(low) || rounded >= upper)
        return DISP_E_OVERFLOW;
    out = static_cast<T>(rounded);
    return S_OK;
}

// T sets the width and vt the tag. They are separate because VT_I4 and VT_INT share one width, as
// do VT_UI4 and VT_UINT.
template <class T> HRESULT StoreInteger(const Scalar& s, VARIANT& result, VARTYPE vt)
{
    T value{};
    const HRESULT hr = ToInteger(s, value);
    if (FAILED(hr))
        return hr;
    result.vt = vt;
    // Each union member starts at the address of llVal, so the bytes of value land in the member
    // that vt names.
    std::memcpy(&result.llVal, &value, sizeof value);
    return S_OK;
}

// result must come in empty, as it is overwritten without being released; on failure it is left as
// it came. Other, Null and Unknown are settled first, so the switch deals only with Empty,
// numbers, Bool and Text.
HRESULT Convert(const Scalar& s, VARTYPE vt, std::uint16_t flags, VARIANT& result)
{
    if (s.kind == Scalar::Other)
        return DISP_E_TYPEMISMATCH;
    if (s.kind == Scalar::Null)
    {
        if (vt == VT_NULL)
        {
            result.vt = VT_NULL;
            return S_OK;
        }
        return DISP_E_TYPEMISMATCH;
    }
    if (s.kind == Scalar::Unknown)
    {
        // An IDispatch is an IUnknown; the other way round needs an interface this runtime
        // does not have.
        if (vt != VT_UNKNOWN)
            return DISP_E_TYPEMISMATCH;
        // The result holds a reference of its own beside the one of the source.
        if (s.unknown != nullptr)
            s.unknown->AddRef();
        result.vt = vt;
        result.punkVal = s.unknown;
        return S_OK;
    }
    switch (vt)
    {
    case VT_EMPTY:
        if (s.kind != Scalar::Empty)
            return DISP_E_TYPEMISMATCH;
        result.vt = VT_EMPTY;
        return S_OK;
    case VT_NULL:
        if (s.kind != Scalar::Empty)
            return DISP_E_TYPEMISMATCH;
        result.vt = VT_NULL;
        return S_OK;
    case VT_I1:
        return StoreInteger<std::int8_t>(s, result, vt);
    case VT_UI1:
        return StoreInteger<std::uint8_t>(s, result, vt);
    case VT_I2:
        return StoreInteger<std::int16_t>(s, result, vt);
    case VT_UI2:
        return StoreInteger<std::uint16_t>(s, result, vt);
    case VT_I4:
    case VT_INT:
        return StoreInteger<std::int32_t>(s, result, vt);
    case VT_UI4:
    case VT_UINT:
        return StoreInteger<std::uint32_t>(s, result, vt);
    case VT_I8:
        return StoreInteger<std::int64_t>(s, result, vt);
    case VT_UI8:
        return StoreInteger<std::uint64_t>(s, result, vt);
    case VT_R4:
    {
        double real = 0;
        const HRESULT hr = ToReal(s, real);
        if (FAILED(hr))
            return hr;
        // A finite value beyond the range of float, such as 1e39, is an overflow; infinities and
        // NaN are passed on.
        if (std::isfinite(real) && std::fabs(real) > std::numeric_limits<float>::max())
            return DISP_E_OVERFLOW;
        result.vt = VT_R4;
        result.fltVal = static_cast<float>(real);
        return S_OK;
    }
    case VT_R8:
    {
        double real = 0;
        const HRESULT hr = ToReal(s, real);
        if (FAILED(hr))
            return hr;
        result.vt = VT_R8;
        result.dblVal = real;
        return S_OK;
    }
    case VT_DATE:
    {
        double date = 0;
        if (s.kind == Scalar::Text)
        {
            // Text is tried as a date first and then as a day number: 2.5 is no date, so it is
            // read as noon on day 2. The number parser is called directly, so the words True and
            // False are not accepted here.
            if (!ParseDate(s.text, date))
            {
                const HRESULT hr = ParseNumber(s.text, date);
                if (FAILED(hr))
                    return DISP_E_TYPEMISMATCH;
            }
        }
        else
        {
            const HRESULT hr = ToReal(s, date);
            if (FAILED(hr))
                return hr;
        }
        // Written as a negated range test so that NaN, which fails both comparisons, is rejected
        // too.
        if (!(date >= kMinDate && date < kMaxDate + 1e-6))
            return DISP_E_OVERFLOW;
        result.vt = VT_DATE;
        result.date = date;
        return S_OK;
    }
    case VT_BOOL:
    {
        double real = 0;
        const HRESULT hr = ToReal(s, real);
        if (FAILED(hr))
            return hr;
        result.vt = VT_BOOL;
        // Nothing is rounded first: 0.5 is true here, although it would convert to the integer 0.
        result.boolVal = real != 0 ? VARIANT_TRUE : VARIANT_FALSE;
        return S_OK;
    }
    case VT_BSTR:
    {
        std::u16string text;
        const HRESULT hr = ToText(s, flags, text);
        if (FAILED(hr))
            return hr;
        // Empty text, as from a VT_EMPTY source, still yields an allocated string of length 0 and
        // not a null one.
        BSTR b = SysAllocStringLen(text.data(), static_cast<std::uint32_t>(text.size()));
        if (b == nullptr)
            return E_OUTOFMEMORY;
        result.vt = VT_BSTR;
        result.bstrVal = b;
        return S_OK;
    }
    case VT_UNKNOWN:
    case VT_DISPATCH:
        // An empty variant converts to a null interface pointer.
        if (s.kind == Scalar::Empty)
        {
            result.vt = vt;
            result.punkVal = nullptr;
            return S_OK;
        }
        return DISP_E_TYPEMISMATCH;
    default:
        return DISP_E_TYPEMISMATCH;
    }
}

// Converts an array of one element type into a new array of another.
HRESULT ConvertArray(SAFEARRAY* source, VARTYPE elementType, std::uint16_t flags, SAFEARRAY** out)
{
    *out = nullptr;
    if (source == nullptr)
        return S_OK;
    // The bounds are the same, so each element keeps its index.
    SAFEARRAY* result = SafeArrayCreate(elementType, 1, source->rgsabound);
    if (result == nullptr)
        return E_OUTOFMEMORY;
    const std::int32_t lower = source->rgsabound[0].lLbound;
    for (std::uint32_t i = 0; i < source->rgsabound[0].cElements; ++i)
    {
        const std::int32_t index = lower + static_cast<std::int32_t>(i);
        VARIANT element;
        VariantInit(&element);
        HRESULT hr = S_OK;
        // An element that is a VARIANT is fetched whole. For other types the tag is set by hand
        // and the value goes into the union behind it.
        if (source->vt == VT_VARIANT)
        {
            hr = SafeArrayGetElement(source, &index, &element);
        }
        else
        {
            element.vt = source->vt;
            hr = SafeArrayGetElement(source, &index, &element.llVal);
        }
        VARIANT converted;
        VariantInit(&converted);
        if (SUCCEEDED(hr))
            hr = elementType == VT_VARIANT
                     ? VariantCopy(&converted, &element)
                     : VariantChangeType(&converted, &element, flags, elementType);
        // SafeArrayGetElement returned a deep copy, so it has to be cleared whether or not the
        // conversion succeeded.
        VariantClear(&element);
        if (SUCCEEDED(hr))
        {
            // Follows the convention of SafeArrayPutElement: strings and interfaces go in as the
            // pointer itself, read from the union through byref, a VARIANT goes in by its address
            // and a plain value by the address of the union.
            if (elementType == VT_VARIANT)
                hr = SafeArrayPutElement(result, &index, &converted);
            else if (elementType == VT_BSTR || elementType == VT_UNKNOWN ||
                     elementType == VT_DISPATCH)
                hr = SafeArrayPutElement(result, &index, converted.byref);
            else
                hr = SafeArrayPutElement(result, &index, &converted.llVal);
        }
        // The put stored a copy of its own, so this one is released on success as well.
        VariantClear(&converted);
        if (FAILED(hr))
        {
            SafeArrayDestroy(result);
            return hr;
        }
    }
    *out = result;
    return S_OK;
}
} // namespace

void VariantInit(VARIANT* v)
{
    if (v == nullptr)
        return;
    // The old contents are neither read nor released. That suits raw memory; a variant that owns
    // something needs VariantClear instead.
    std::memset(v, 0, sizeof *v);
    v->vt = VT_EMPTY;
}

HRESULT VariantClear(VARIANT* v)
{
    if (v == nullptr)
        return E_INVALIDARG;
    if (!IsKnownType(v->vt))
        return DISP_E_BADVARTYPE;
    // A VT_BYREF variant does not own what it points at, so it is merely reset.
    if ((v->vt & VT_BYREF) == 0)
    {
        // Arrays are told apart first; VT_ARRAY | VT_BSTR is not equal to VT_BSTR and would
        // otherwise not be released.
        if (v->vt & VT_ARRAY)
        {
            const HRESULT hr = SafeArrayDestroy(v->parray);
            // A locked array cannot be destroyed; the variant then keeps it and stays unchanged.
            if (FAILED(hr))
                return hr;
        }
        else if (v->vt == VT_BSTR)
        {
            SysFreeString(v->bstrVal);
        }
        else if ((v->vt == VT_UNKNOWN || v->vt == VT_DISPATCH) && v->punkVal != nullptr)
        {
            v->punkVal->Release();
        }
    }
    VariantInit(v);
    return S_OK;
}

HRESULT VariantCopy(VARIANT* destination, const VARIANT* source)
{
    if (destination == nullptr || source == nullptr)
        return E_INVALIDARG;
    if (destination == source)
        return S_OK;
    if (!IsKnownType(source->vt))
        return DISP_E_BADVARTYPE;
    // The plain copy is enough for numbers and for VT_BYREF, where both variants then point at the
    // same value. What the source owns is duplicated or given a further reference below.
    VARIANT copy = *source;
    if ((source->vt & VT_BYREF) == 0)
    {
        if (source->vt & VT_ARRAY)
        {
            const HRESULT hr = SafeArrayCopy(source->parray, &copy.parray);
            if (FAILED(hr))
                return hr;
        }
        else if (source->vt == VT_BSTR && source->bstrVal != nullptr)
        {
            copy.bstrVal = SysAllocStringLen(source->bstrVal, SysStringLen(source->bstrVal));
            if (copy.bstrVal == nullptr)
                return E_OUTOFMEMORY;
        }
        else if ((source->vt == VT_UNKNOWN || source->vt == VT_DISPATCH) &&
                 source->punkVal != nullptr)
        {
            source->punkVal->AddRef();
        }
    }
    // Cleared only now that the copy is complete: a failure above leaves destination as it was,
    // and source may lie inside something destination owns.
    const HRESULT hr = VariantClear(destination);
    if (FAILED(hr))
    {
        // destination could not be cleared, for instance because its array is locked, so the
        // finished copy is given up.
        VariantClear(&copy);
        return hr;
    }
    *destination = copy;
    return S_OK;
}

// Equal types are copied, arrays are converted element by element, a referenced variant is
// followed by recursion, and the rest goes through Read and Convert. The outcome is built in a
// local variant, so a failed conversion leaves destination untouched.
HRESULT
VariantChangeType(VARIANT* destination, const VARIANT* source, std::uint16_t flags, VARTYPE type)
{
    if (destination == nullptr || source == nullptr)
        return E_INVALIDARG;
    if (!IsKnownType(source->vt) || !IsKnownType(type) || (type & VT_BYREF))
        return DISP_E_BADVARTYPE;
    VARIANT result;
    VariantInit(&result);
    HRESULT hr = S_OK;
    if (source->vt == type)
    {
        hr = VariantCopy(&result, source);
    }
    else if ((type & VT_ARRAY) || (source->vt & VT_ARRAY))
    {
        // Both sides must be arrays, and the source must hold its array directly; an array and a
        // single value do not convert into each other.
        if ((type & VT_ARRAY) && (source->vt & VT_ARRAY) && (source->vt & VT_BYREF) == 0)
        {
            SAFEARRAY* converted = nullptr;
            // ConvertArray wants the bare element type, so the VT_ARRAY flag is masked off here
            // and restored through result.vt.
            hr = ConvertArray(source->parray, type & VT_TYPEMASK, flags, &converted);
            if (SUCCEEDED(hr))
            {
                result.vt = type;
                result.parray = converted;
            }
        }
        else
        {
            hr = DISP_E_TYPEMISMATCH;
        }
    }
    else if ((source->vt & VT_TYPEMASK) == VT_VARIANT && (source->vt & VT_BYREF))
    {
        // The variant pointed at is converted in place of the reference, and it may be an array or
        // another reference itself.
        hr = source->pvarVal == nullptr ? DISP_E_TYPEMISMATCH
                                        : VariantChangeType(&result, source->pvarVal, flags, type);
    }
    else
    {
        hr = Convert(Read(*source), type, flags, result);
    }
    if (FAILED(hr))
        return hr;
    // Clear after converting: destination may be the source.
    if (destination == source)
    {
        VARIANT old = *destination;
        *destination = result;
        VariantClear(&old);
        return S_OK;
    }
    hr = VariantClear(destination);
    if (FAILED(hr))
    {
        // The converted value was not handed over, so it is released here.
        VariantClear(&result);
        return hr;
    }
    *destination = result;
    return S_OK;
}

HRESULT VariantChangeTypeEx(
    VARIANT* destination, const VARIANT* source, LCID, std::uint16_t flags, VARTYPE type)
{
    // The locale has no effect, as text is read and written the same way for each one.
    return VariantChangeType(destination, source, flags, type);
}
