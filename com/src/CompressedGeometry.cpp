/*
 * Writes the vertices of a point collection as a text of signed base-32 numbers, and cuts such a
 * text down to its XY part. Encode scales coordinates to whole steps and writes each as the
 * difference from the last kept vertex, so a reader must add the deltas up in order. X and Y
 * alternate in the main part, while Z and M gather in sections of their own that are appended at
 * the end. A header comes first only when Z or M is present, and FindXYForm recognises it by its
 * leading zero.
 */
#include "com/CompressedGeometry.h"

#include "host/GeometryIds.h"
#include "host/geometry/Awareness.h"
#include "host/geometry/Point.h"
#include "host/geometry/PointCollection.h"
#include "platform/com/Boundary.h"
#include "platform/com/ClassFactory.h"
#include "platform/com/ComPtr.h"

#include <cmath>
#include <cstddef>
#include <string_view>

namespace rovadel::com
{
namespace
{
using host::IPoint;
using host::IPointCollection;

constexpr std::int32_t kMaxFactor = 2147483647;
constexpr double kMaxScaled = 2147483647.0;
constexpr double kMinScaled = -2147483648.0;
constexpr std::int64_t kMaxDelta = 2147483647;
constexpr std::int64_t kMinDelta = -2147483648LL;
constexpr char16_t kDigits[] = u"0123456789abcdefghijklmnopqrstuv";
constexpr char16_t kSectionMark = u'|';

// A sign and up to seven base-32 digits: 2^31 is "2000000".
constexpr std::size_t kTokenCapacity = 8;

// Fills the buffer from its end and puts the sign in front. 1500 is 1 x 1024 + 14 x 32 + 28 and
// becomes +1es; -33 becomes -11 and zero +0. The at > 1 test keeps a place for the sign.
void AppendToken(std::u16string& text, std::int64_t value)
{
    char16_t buffer[kTokenCapacity];
    std::size_t at = kTokenCapacity;
    auto magnitude = static_cast<std::uint64_t>(value < 0 ? -value : value);
    do
    {
        buffer[--at] = kDigits[magnitude & 31u];
        magnitude >>= 5;
    } while (magnitude != 0 && at > 1);
    buffer[--at] = value < 0 ? u'-' : u'+';
    text.append(buffer + at, kTokenCapacity - at);
}

// The whole number of steps per unit for a resolution that is a number.
std::int32_t FactorOf(double resolution) noexcept
{
    // Resolution 0.001 gives 1000, 0.3 gives 3 and 2.0 gives 1. Zero has an infinite inverse and
    // gets kMaxFactor. The result is at least 1 for every input.
    const double inverse = 1.0 / resolution;
    if (inverse > kMaxScaled)
        return kMaxFactor;
    if (!(inverse >= 1.0)) // below 1, and the inverse of a negative resolution
        return 1;
    return static_cast<std::int32_t>(inverse);
}

// v x factor rounded half up and truncated toward zero, when v x factor fits in 32 bits.
bool Scale(double v, std::int32_t factor, std::int32_t& scaled) noexcept
{
    const double product = v * factor;
    // The negated form also turns away a NaN product. The test must come before the cast, which is
    // undefined for a value outside 32 bits.
    if (!(product >= kMinScaled && product <= kMaxScaled))
        return false;
    scaled = static_cast<std::int32_t>(std::trunc(product + 0.5));
    return true;
}

// The difference of two scaled values, when it fits in 32 bits.
bool Delta(std::int32_t value, std::int32_t previous, std::int64_t& delta) noexcept
{
    // Widened before the subtraction, so 2000000000 minus -2000000000 gives 4000000000 and is
    // refused instead of overflowing.
    delta = static_cast<std::int64_t>(value) - previous;
    return delta >= kMinDelta && delta <= kMaxDelta;
}

using CoordinateRead = HRESULT (IPoint::*)(double*);

// Walks the points once and adjusts the resolution where a value, or its step from the value
// before, would not fit in 32 bits once scaled. The read argument picks the coordinate. Without
// points the requested resolution comes back unchanged; on failure *resolution is not written.
HRESULT FitResolution(double requested,
                      IPointCollection* points,
                      CoordinateRead read,
                      double* resolution) noexcept
{
    if (points == nullptr || resolution == nullptr)
        return E_POINTER;
    std::int32_t count = 0;
    HRESULT hr = points->get_PointCount(&count);
    if (FAILED(hr))
        return hr;
    ComPtr<IPoint> point;
    if (count > 0 && FAILED(hr = CreateRunningObject(host::ids::CLSID_Point, point)))
        return hr;
    double r = requested;
    double previous = 0.0;
    for (std::int32_t i = 0; i < count; ++i)
    {
        double value = 0.0;
        if (FAILED(hr = points->QueryPoint(i, point.Get())) ||
            FAILED(hr = (point.Get()->*read)(&value)))
            return hr;
        // The 0.5 leaves room for the rounding step.
        const double magnitude = std::fabs(value);
        // Requested 0.001 and a value of 1e7 would take 1e10 steps. 2147483647 / 1e7 - 0.5 is
        // about 214.25, which FactorOf later cuts to 214.
        if (magnitude / r > kMaxScaled)
            r = 1.0 / (kMaxScaled / magnitude - 0.5);
        // Values that fit one by one can still lie too far apart: from -1e7 to 1e7 at 214 steps
        // per unit is 4.28e9. The step of 2e7 lowers the factor to 106. The first step is measured
        // from 0, like the first delta in Encode.
        const double step = std::fabs(value - previous);
        if (step / r > kMaxScaled)
            r = 1.0 / (kMaxScaled / step - 0.5);
        previous = value;
    }
    *resolution = r;
    return S_OK;
}

// Used only to reserve memory; a longer section simply makes the string grow.
std::size_t SectionCapacity(std::size_t count) { return 3 * count + 6; }

struct SSection
{
    std::int32_t factor = 1;
    std::u16string text;
};

// The factor of an aware section's fitted resolution; E_INVALIDARG for one that is no number.
HRESULT StartSection(double requested,
                     IPointCollection* points,
                     CoordinateRead read,
                     std::int32_t count,
                     SSection& section) noexcept
{
    double fitted = 0.0;
    const HRESULT hr = FitResolution(requested, points, read, &fitted);
    if (FAILED(hr))
        return hr;
    // FactorOf would quietly turn NaN into a factor of 1, so it has to be caught before.
    if (std::isnan(fitted))
        return E_INVALIDARG;
    section.factor = FactorOf(fitted);
    return StartCompressedSection(section.factor, count, section.text);
}

HRESULT
Encode(double xyResolution, double zResolution, double mResolution, IUnknown* geometry, BSTR* text)
{
    ComPtr<IPointCollection> points;
    std::int32_t count = 0;
    // A null geometry, one without IPointCollection and one without vertices all end in an empty
    // string and S_OK.
    if (geometry != nullptr &&
        SUCCEEDED(geometry->QueryInterface(IidOf<IPointCollection>(), points.PutVoid())) && points)
    {
        const HRESULT hr = points->get_PointCount(&count);
        if (FAILED(hr))
            return hr;
    }
    if (count <= 0)
    {
        BSTR empty = SysAllocStringLen(u"", 0);
        if (empty == nullptr)
            return E_OUTOFMEMORY;
        *text = empty;
        return S_OK;
    }

    bool zAware = false;
    bool mAware = false;
    HRESULT hr = host::ReadZAware(geometry, zAware);
    if (FAILED(hr) || FAILED(hr = host::ReadMAware(geometry, mAware)))
        return hr;

    // The sections are started before the vertex loop because the loop scales Z and M by the
    // factors fitted here.
    SSection z;
    SSection m;
    if (zAware && FAILED(hr = StartSection(zResolution, points.Get(), &IPoint::get_Z, count, z)))
        return hr;
    if (mAware && FAILED(hr = StartSection(mResolution, points.Get(), &IPoint::get_M, count, m)))
        return hr;

    const auto n = static_cast<std::size_t>(count);
    const bool header = zAware || mAware;
    std::u16string main;
    main.reserve((header ? 23 : 17) + 6 * n + (zAware ? SectionCapacity(n) : 0) +
                 (mAware ? SectionCapacity(n) : 0));
    if (header)
    {
        // The flags are 1 for Z and 2 for M, so a geometry with both starts with +0+1+3. Without a
        // header the text starts with the XY factor, which is never 0, so the two forms cannot be
        // confused.
        AppendToken(main, 0);
        AppendToken(main, 1);
        AppendToken(main, (zAware ? 1 : 0) | (mAware ? 2 : 0));
    }
    const std::int32_t xyFactor = FactorOf(xyResolution);
    AppendToken(main, xyFactor);

    // One point object is refilled for every vertex.
    ComPtr<IPoint> point;
    if (FAILED(hr = CreateRunningObject(host::ids::CLSID_Point, point)))
        return hr;
    std::int32_t keptX = 0;
    std::int32_t keptY = 0;
    std::int32_t keptZ = 0;
    std::int32_t keptM = 0;
    for (std::int32_t i = 0; i < count; ++i)
    {
        double x = 0.0;
        double y = 0.0;
        double zValue = 0.0;
        double mValue = 0.0;
        if (FAILED(hr = points->QueryPoint(i, point.Get())) ||
            FAILED(hr = point->QueryCoords(&x, &y)) ||
            (zAware && FAILED(hr = point->get_Z(&zValue))) ||
            (mAware && FAILED(hr = point->get_M(&mValue))))
            return hr;
        std::int32_t sx = 0;
        std::int32_t sy = 0;
        std::int32_t sz = 0;
        std::int32_t sm = 0;
        // A coordinate out of range fails the whole call rather than being clamped. For a geometry
        // without Z or M, sz or sm stays 0 and so do its deltas.
        if (!Scale(x, xyFactor, sx) || !Scale(y, xyFactor, sy) ||
            (zAware && !Scale(zValue, z.factor, sz)) || (mAware && !Scale(mValue, m.factor, sm)))
            return E_INVALIDARG;
        // Drops a vertex that falls on the last kept one after scaling. The first and last are
        // kept regardless; the first may equal the starting zeros.
        if (sx == keptX && sy == keptY && sz == keptZ && i != 0 && i != count - 1)
            continue; // its m, if it differs, is spanned by the next kept vertex's delta
        // Deltas of values in range can still leave it: from -2e9 to 2e9, for one.
        std::int64_t dx = 0;
        std::int64_t dy = 0;
        std::int64_t dz = 0;
        std::int64_t dm = 0;
        if (!Delta(sx, keptX, dx) || !Delta(sy, keptY, dy) || !Delta(sz, keptZ, dz) ||
            !Delta(sm, keptM, dm))
            return E_INVALIDARG;
        // At resolution 0.001 the factor is +v8, a first vertex (1.5, 2) adds +1es+1ug, and a next
        // one at (1.5, 1.967) adds +0-11.
        AppendToken(main, dx);
        AppendToken(main, dy);
        if (zAware)
            AppendToken(z.text, dz);
        if (mAware)
            AppendToken(m.text, dm);
        // Updated only for a written vertex, so that the deltas add up to the true scaled position
        // even after skipped ones.
        keptX = sx;
        keptY = sy;
        keptZ = sz;
        keptM = sm;
    }
    // Z goes before M. Both sections begin with the same mark, so only the flags and this order
    // tell them apart.
    main += z.text;
    main += m.text;
    BSTR made = SysAllocStringLen(main.data(), static_cast<std::uint32_t>(main.size()));
    if (made == nullptr)
        return E_OUTOFMEMORY;
    *text = made;
    return S_OK;
}

bool IsSign(char16_t c) noexcept { return c == u'+' || c == u'-'; }
bool IsDigit(char16_t c) noexcept { return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'v'); }

// The end of the token whose sign is at start: the next sign or the end of text.
std::size_t TokenEnd(std::u16string_view text, std::size_t start) noexcept
{
    // The character at start is taken as the sign without a test, so callers pass the position of
    // one.
    std::size_t at = start + 1;
    while (at < text.size() && !IsSign(text[at]))
        ++at;
    return at;
}

// True for an empty run as well, so FindXYForm accepts a version or flags token that is a bare
// sign.
bool AllDigits(std::u16string_view digits) noexcept
{
    for (const char16_t c : digits)
        if (!IsDigit(c))
            return false;
    return true;
}

// The XY form as a part of text: S_OK with the part, S_FALSE for a text that is its own XY form.
HRESULT FindXYForm(std::u16string_view text, std::u16string_view& xy) noexcept
{
    if (text.empty() || !IsSign(text[0]))
        return S_FALSE;
    // Traced on +0+1+1+v8+1es+1ug|+v8+a: the first token is zero, the version and flags tokens are
    // passed over, and +v8+1es+1ug up to the mark is the part returned.
    const std::size_t first = TokenEnd(text, 0);
    const std::u16string_view digits = text.substr(1, first - 1);
    if (!AllDigits(digits))
        return S_FALSE;
    // The token is read by its digits, however many there are: zero when they all are.
    if (digits.empty())
        return E_INVALIDARG;
    if (digits.find_first_not_of(u'0') != std::u16string_view::npos)
        return S_FALSE;
    // A header follows: the version token, which a sign must end, then the flags.
    if (first == text.size())
        return E_INVALIDARG;
    const std::size_t second = TokenEnd(text, first);
    if (!AllDigits(text.substr(first + 1, second - first - 1)) || second == text.size())
        return E_INVALIDARG;
    const std::size_t third = TokenEnd(text, second);
    if (!AllDigits(text.substr(second + 1, third - second - 1)))
        return E_INVALIDARG;
    // The flags token may end the text; the XY part is then empty and the answer still S_OK.
    const std::u16string_view rest = text.substr(third);
    xy = rest.substr(0, rest.find(kSectionMark));
    return S_OK;
}
} // namespace

HRESULT EncodeCompressedGeometry(double xyResolution,
                                 double zResolution,
                                 double mResolution,
                                 IUnknown* geometry,
                                 BSTR* text) noexcept
{
    if (text == nullptr)
        return E_POINTER;
    // Written this way to refuse NaN along with zero and negative values. The Z and M resolutions
    // are checked only when the geometry has those values.
    if (!(xyResolution > 0.0))
        return E_INVALIDARG;
    return RunAtBoundary(
        [&] { return Encode(xyResolution, zResolution, mResolution, geometry, text); });
}

HRESULT FitZResolution(double zResolution, IPointCollection* points, double* resolution) noexcept
{
    return FitResolution(zResolution, points, &IPoint::get_Z, resolution);
}

HRESULT FitMResolution(double mResolution, IPointCollection* points, double* resolution) noexcept
{
    return FitResolution(mResolution, points, &IPoint::get_M, resolution);
}

HRESULT StartCompressedSection(std::int32_t factor,
                               std::int32_t vertexCount,
                               std::u16string& section) noexcept
{
    // Growing the string can throw, and an exception leaving this noexcept function would end the
    // process, so the work runs inside RunAtBoundary.
    return RunAtBoundary(
        [&]
        {
            section.clear();
            // A negative count is taken as 0, as its conversion to size_t would ask for a huge
            // reservation.
            section.reserve(
                SectionCapacity(vertexCount > 0 ? static_cast<std::size_t>(vertexCount) : 0));
            section.push_back(kSectionMark);
            AppendToken(section, factor);
        });
}

HRESULT MakeXYCompressedGeometry(BSTR text, BSTR* xyText) noexcept
{
    if (xyText == nullptr)
        return E_POINTER;
    if (text == nullptr)
    {
        *xyText = nullptr;
        return S_OK;
    }
    const std::u16string_view whole(text, SysStringLen(text));
    std::u16string_view xy = whole;
    // S_FALSE is not a failure: xy then still covers the whole text, which is copied unchanged.
    const HRESULT hr = FindXYForm(whole, xy);
    if (FAILED(hr))
        return hr;
    BSTR made = SysAllocStringLen(xy.data(), static_cast<std::uint32_t>(xy.size()));
    if (made == nullptr)
        return E_OUTOFMEMORY;
    *xyText = made;
    return S_OK;
}
} // namespace rovadel::com
