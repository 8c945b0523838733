/*
 * Carries failures and converts values between GDAL, UTF-8 text and the automation types. Helpers
 * report a failure by throwing GdbError through Fail; the Guard templates catch it at a public
 * method and pass its message to RecordFailure, which keeps it per thread for LastErrorText. The
 * conversions build on one another: VariantToText uses VariantToNumber and NumberText, and
 * ObjectIdsOf uses VariantToNumber for variant elements. Functions that throw therefore belong
 * inside a guarded body.
 */
#include "GdbSupport.h"

#include "host/geodatabase/GeoPackage.h"
#include "platform/com/ErrorInfo.h"
#include "platform/win/Crt.h"
#include "serialization/ValueText.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <locale.h>
#include <strings.h>
#include <unicode/uchar.h>
#include <unicode/ustring.h>

namespace rovadel::host::gdb
{
namespace
{
// One text per thread, so a failure on one thread does not replace the message another is about to
// read.
thread_local std::string t_lastError;

// strtod in the C locale, as GDAL's CPLStrtod reads numbers: also the infinities and NaNs other
// programs write ("1.#INF", "-1.#IND").
double StrtodAsGdal(const char* text, char** end)
{
    // Moves end to the terminator, so that VariantToNumber sees the whole text as used. The
    // strncmp and strncasecmp tests match a prefix only, so "1.#INF00" is also taken as infinity.
    const auto whole = [&](double value)
    {
        *end = const_cast<char*>(text) + std::strlen(text);
        return value;
    };
    const double infinity = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    if (std::strncmp(text, "-1.#QNAN", 8) == 0 || std::strncmp(text, "-1.#IND", 7) == 0)
        return whole(nan);
    if (std::strcmp(text, "-inf") == 0 || strncasecmp(text, "-1.#INF", 7) == 0)
        return whole(-infinity);
    if (std::strncmp(text, "1.#QNAN", 7) == 0 || std::strncmp(text, "1.#SNAN", 7) == 0)
        return whole(nan);
    if (strncasecmp(text, "1.#INF", 6) == 0 || std::strcmp(text, "inf") == 0)
        return whole(infinity);
    if (std::strcmp(text, "nan") == 0)
        return whole(nan);
    // Created once and reused. Parsing with an explicit locale keeps "1.5" readable when the
    // process locale writes a decimal comma.
    static const locale_t c = newlocale(LC_NUMERIC_MASK, "C", static_cast<locale_t>(nullptr));
    return strtod_l(text, end, c);
}

// Subtracted when making an OLE date and added back when reading one, so the day that
// DaysFromCivil itself counts from cancels out.
const std::int64_t kOleEpochDays = detail::DaysFromCivil(1899, 12, 30);
} // namespace

void Fail(HRESULT hr, const std::string& message) { throw GdbError(hr, message); }

void FailGdal(HRESULT hr, const std::string& what)
{
    // Asks only for a GDAL that is already loaded; without one, or with an empty message, the
    // error carries just what.
    const detail::GdalPart* part = detail::GdalIfLoaded();
    const char* gdal = part != nullptr ? part->lastMessage() : nullptr;
    if (gdal != nullptr && *gdal != '\0')
        throw GdbError(hr, what + ": " + gdal);
    throw GdbError(hr, what);
}

void CheckOgr(OGRErr err, const std::string& what)
{
    if (err != OGRERR_NONE)
        FailGdal(GDB_E_FAILED, what);
}

std::int32_t HostFieldType(OGRFieldType type, OGRFieldSubType subtype, bool booleanIsSmall)
{
    switch (type)
    {
    case OFTInteger:
        return subtype == OFSTInt16 || (booleanIsSmall && subtype == OFSTBoolean)
                   ? kFieldSmallInteger
                   : kFieldInteger;
    // Shares the host type of 32-bit integers, which PutNumber writes as VT_I4.
    case OFTInteger64:
        return kFieldInteger;
    case OFTReal:
        return subtype == OFSTFloat32 ? kFieldSingle : kFieldDouble;
    case OFTString:
        return kFieldString;
    case OFTDate:
    case OFTDateTime:
    case OFTTime:
        return kFieldDate;
    case OFTBinary:
        return kFieldBlob;
    default:
        return -1;
    }
}

// Runs inside the catch handlers of noexcept functions, where an escaping exception would end the
// process; hence the catch-all. The text is stored first, so it survives a failure to set the
// thread's error information.
void RecordFailure(const std::string& message, const IID& iid)
{
    try
    {
        t_lastError = message;
        com::SetThreadErrorInfo(&iid, u"Rovadel.Geodatabase", ToUtf16(message).c_str());
    }
    catch (...)
    {
        // The failure itself is answered by its HRESULT; losing its message is acceptable.
    }
}

void RecordSuccess() { t_lastError.clear(); }

std::string LastErrorText() { return t_lastError; }

// A null BSTR reads as empty text. The length comes from SysStringLen, not from a terminator, so
// embedded null characters are kept.
std::string BstrToUtf8(BSTR text)
{
    if (text == nullptr)
        return {};
    return crt::Utf16ToUtf8(std::u16string_view(text, SysStringLen(text)));
}

BSTR NewBstr(std::u16string_view text) { return detail::NewBstr(text); }

BSTR NewBstr(std::string_view utf8)
{
    // Most stored texts are ASCII: widened straight into the BSTR, without a converted copy.
    if (std::all_of(utf8.begin(), utf8.end(),
                    [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
    {
        // With a null source this only reserves the characters and writes the terminator. One
        // ASCII byte becomes one UTF-16 unit, so the byte count is the right length.
        BSTR b = SysAllocStringLen(nullptr, static_cast<std::uint32_t>(utf8.size()));
        if (b == nullptr)
            throw std::bad_alloc();
        std::copy(utf8.begin(), utf8.end(), b);
        return b;
    }
    return NewBstr(std::u16string_view(crt::Utf8ToUtf16(utf8)));
}

// Throws std::bad_alloc when the allocation fails, so *out is assigned only on success.
HRESULT PutBstr(BSTR* out, std::string_view utf8)
{
    if (out == nullptr)
        return E_POINTER;
    *out = NewBstr(utf8);
    return S_OK;
}

// For example, a"b becomes "a""b".
std::string QuotedName(std::string_view name)
{
    std::string out = "\"";
    for (char c : name)
    {
        if (c == '"')
            out += '"';
        out += c;
    }
    return out + "\"";
}

// Bytes outside A to Z stay as they are, so multibyte UTF-8 is never damaged but É and é remain
// different here, unlike in EqualNoCase.
std::string FoldName(std::string_view name)
{
    std::string out(name);
    for (char& ch : out)
        if (ch >= 'A' && ch <= 'Z')
            ch = static_cast<char>(ch - 'A' + 'a');
    return out;
}

bool EqualNoCase(std::string_view a, std::string_view b)
{
    if (a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size()) == 0)
        return true;
    // Two ASCII names fold alike exactly when they agree letter by letter ignoring case.
    const auto ascii = [](std::string_view s)
    { return std::all_of(s.begin(), s.end(), [](char c) { return (c & 0x80) == 0; }); };
    // Unequal sizes settle the matter only when both names are ASCII. Full folding can change the
    // length: "straße" equals "STRASSE" because ß folds to ss, so such pairs must go on to ICU.
    if (ascii(a) && ascii(b))
    {
        if (a.size() != b.size())
            return false;
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
        for (std::size_t i = 0; i < a.size(); ++i)
            if (lower(a[i]) != lower(b[i]))
                return false;
        return true;
    }
    const std::u16string ua = ToUtf16(a);
    const std::u16string ub = ToUtf16(b);
    UErrorCode status = U_ZERO_ERROR;
    const int r = u_strCaseCompare(ua.data(), static_cast<int32_t>(ua.size()), ub.data(),
                                   static_cast<int32_t>(ub.size()), U_FOLD_CASE_DEFAULT, &status);
    // A comparison that ICU reports as failed counts as unequal.
    return U_SUCCESS(status) && r == 0;
}

bool IsUsableName(std::string_view name)
{
    // An ASCII name is its own UTF-16 units.
    if (std::all_of(name.begin(), name.end(), [](char c) { return (c & 0x80) == 0; }))
        return !name.empty() && name.size() <= kMaxNameLength &&
               std::none_of(name.begin(), name.end(),
                            [](char c) { return c < 0x20 || c == 0x7F || c == '"'; });
    // The limit counts UTF-16 units, not bytes or code points: a character beyond U+FFFF uses two
    // of the 128. This path also has to refuse U+0080 to U+009F, which an ASCII name cannot
    // contain.
    const std::u16string text = crt::Utf8ToUtf16(name);
    if (text.empty() || text.size() > kMaxNameLength)
        return false;
    return std::none_of(text.begin(), text.end(),
                        [](char16_t c)
                        { return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == u'"'; });
}

void CheckUsableName(std::string_view name, const char* what)
{
    if (!IsUsableName(name))
        Fail(GDB_E_INVALID_NAME,
             std::string(what) + " \"" + std::string(name) + "\" is no usable name (1 to " +
                 std::to_string(kMaxNameLength) + " characters, no control characters, no '\"')");
}

// The fraction is added away from zero: 1900-01-01 12:00 is day 2 and gives 2.5, while 1899-12-29
// 06:00 is day -1 and gives -1.25, not -0.75.
double OleDateFromCivil(const CivilTime& time)
{
    const std::int64_t days = detail::DaysFromCivil(time.year, static_cast<unsigned>(time.month),
                                                    static_cast<unsigned>(time.day)) -
                              kOleEpochDays;
    const double fraction = (time.hour * 3600.0 + time.minute * 60.0 + time.second) / 86400.0;
    if (days >= 0)
        return static_cast<double>(days) + fraction;
    return static_cast<double>(days) - fraction;
}

CivilTime OleDateToCivil(double date)
{
    // Truncating rather than flooring matches that encoding: -1.25 splits into day -1 and fraction
    // 0.25, which is 06:00 on 1899-12-29.
    std::int64_t days = static_cast<std::int64_t>(std::trunc(date));
    const double fraction = std::fabs(date - static_cast<double>(days));
    // Rounding to whole milliseconds absorbs the binary error of the fraction before it is cut
    // into hours, minutes and seconds.
    std::int64_t ms = std::llround(fraction * 86400000.0);
    if (ms >= 86400000)
    {
        ms -= 86400000;
        days += date >= 0 ? 1 : -1;
    }
    CivilTime t;
    std::int64_t year = 0;
    unsigned month = 0, day = 0;
    detail::CivilFromDays(days + kOleEpochDays, year, month, day);
    t.year = static_cast<int>(year);
    t.month = static_cast<int>(month);
    t.day = static_cast<int>(day);
    t.hour = static_cast<int>(ms / 3600000);
    t.minute = static_cast<int>((ms / 60000) % 60);
    t.second = static_cast<double>(ms % 60000) / 1000.0;
    return t;
}
} // namespace rovadel::host::gdb

namespace rovadel::host::gdb
{
bool VariantIsNull(const VARIANT& v) { return v.vt == VT_EMPTY || v.vt == VT_NULL; }

// The casts check no range and drop a fraction, so the number must already suit the field type. On
// false the value is left untouched.
bool PutNumber(std::int32_t fieldType, double number, VARIANT* value)
{
    switch (fieldType)
    {
    case kFieldSmallInteger:
        value->vt = VT_I2;
        value->iVal = static_cast<std::int16_t>(number);
        return true;
    case kFieldInteger:
        value->vt = VT_I4;
        value->lVal = static_cast<std::int32_t>(number);
        return true;
    case kFieldSingle:
        value->vt = VT_R4;
        value->fltVal = static_cast<float>(number);
        return true;
    case kFieldDouble:
        value->vt = VT_R8;
        value->dblVal = number;
        return true;
    default:
        return false;
    }
}

// On false, out keeps what it held. 64-bit integers beyond 2^53 may be rounded, since a double
// cannot hold them all.
bool VariantToNumber(const VARIANT& v, double& out)
{
    switch (v.vt)
    {
    case VT_I1:
        out = v.cVal;
        return true;
    case VT_UI1:
        out = v.bVal;
        return true;
    case VT_I2:
        out = v.iVal;
        return true;
    case VT_UI2:
        out = v.uiVal;
        return true;
    case VT_I4:
    case VT_INT:
        out = v.lVal;
        return true;
    case VT_UI4:
    case VT_UINT:
        out = v.ulVal;
        return true;
    case VT_I8:
        out = static_cast<double>(v.llVal);
        return true;
    case VT_UI8:
        out = static_cast<double>(v.ullVal);
        return true;
    case VT_R4:
        out = v.fltVal;
        return true;
    case VT_R8:
        out = v.dblVal;
        return true;
    case VT_DATE:
        out = v.date;
        return true;
    case VT_BOOL:
        // True reads as -1, the numeric value of VARIANT_TRUE, not as 1.
        out = v.boolVal == VARIANT_FALSE ? 0.0 : -1.0;
        return true;
    case VT_BSTR:
    {
        const std::string text = BstrToUtf8(v.bstrVal);
        const char* begin = text.c_str();
        char* end = nullptr;
        const double d = StrtodAsGdal(begin, &end);
        // The whole text has to be a number: "12" passes, while "12a", "12 " and empty text are
        // refused.
        if (text.empty() || end == begin || *end != '\0')
            return false;
        out = d;
        return true;
    }
    default:
        return false;
    }
}

bool VariantToText(const VARIANT& v, std::string& out)
{
    if (v.vt == VT_BSTR)
    {
        out = BstrToUtf8(v.bstrVal);
        return true;
    }
    double d = 0.0;
    // Booleans are refused although VariantToNumber would give 0 or -1 for them. A date passes and
    // comes out as its day number, such as "2.5".
    if (v.vt == VT_BOOL || !VariantToNumber(v, d))
        return false;
    out = NumberText(d);
    return true;
}

std::string NumberText(double number)
{
    if (number == static_cast<double>(static_cast<std::int64_t>(number)) &&
        std::fabs(number) < 9.0e15)
        return std::to_string(static_cast<std::int64_t>(number));
    char buffer[40];
    // The shortest form of a double needs at most 24 characters, so the buffer suffices. to_chars
    // writes no terminator, hence the text is bounded by r.ptr.
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, number);
    return std::string(buffer, r.ptr);
}

// A single id gives a list of one, and an array without elements gives an empty list rather than a
// failure.
std::vector<std::int64_t> ObjectIdsOf(const VARIANT& oids)
{
    std::vector<std::int64_t> ids;
    if (oids.vt == VT_I4 || oids.vt == VT_I2)
    {
        ids.push_back(oids.vt == VT_I4 ? oids.lVal : oids.iVal);
        return ids;
    }
    if ((oids.vt & VT_ARRAY) == 0 || oids.parray == nullptr || SafeArrayGetDim(oids.parray) != 1)
        Fail(E_INVALIDARG, "object ids come as an array of 32-bit integers");
    const VARTYPE element = oids.vt & VT_TYPEMASK;
    SAFEARRAY* a = oids.parray;
    void* data = nullptr;
    if (FAILED(SafeArrayAccessData(a, &data)))
        Fail(E_INVALIDARG, "the id array cannot be read");
    // The data pointer starts at the first element whatever the array's lower bound, so indexes
    // run from 0 to the count.
    const std::uint32_t n = a->rgsabound[0].cElements;
    // Bad elements are only noted here, because calling Fail within the loop would throw past
    // SafeArrayUnaccessData and leave the array locked. The 0 pushed for an unreadable variant
    // never gets out, as the list is then discarded.
    bool ok = true;
    for (std::uint32_t i = 0; i < n; ++i)
    {
        if (element == VT_I4)
            ids.push_back(static_cast<const std::int32_t*>(data)[i]);
        else if (element == VT_VARIANT)
        {
            double d = 0.0;
            if (!VariantToNumber(static_cast<const VARIANT*>(data)[i], d))
                ok = false;
            ids.push_back(static_cast<std::int64_t>(d));
        }
        else
            ok = false;
    }
    SafeArrayUnaccessData(a);
    if (!ok)
        Fail(E_INVALIDARG, "object ids come as an array of 32-bit integers");
    return ids;
}
} // namespace rovadel::host::gdb

namespace rovadel::host
{
// Answers for the calling thread only, so it has to be asked on the thread of the failed call,
// before a later guarded call succeeds there and clears the text.
std::string LastGeodatabaseError() { return gdb::LastErrorText(); }
} // namespace rovadel::host
