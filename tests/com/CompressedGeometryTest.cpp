// The compressed geometry text: the encoder over host polylines (tokens, factors, rounding, kept
// vertices, Z and M sections and the widening of their resolutions, failures), the XY form of
// stored texts, and round trips through the client's reading on random polylines and on every
// street of the West Oakland sample.

#include "com/CompressedGeometry.h"

#include "host/ComObject.h"
#include "host/geometry/GeometryFactory.h"
#include "host/geometry/Point.h"
#include "host/geometry/PointCollection.h"
#include "platform/com/AutomationOwners.h"
#include "support/com/CompressedGeometryReader.h"
#include "support/network/SampleStreets.h"
#include "support/platform/BstrText.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace
{
using rovadel::com::EncodeCompressedGeometry;
using rovadel::com::FitMResolution;
using rovadel::com::FitZResolution;
using rovadel::com::MakeXYCompressedGeometry;
using rovadel::host::IGeometry;
using rovadel::host::IPointCollection;
using rovadel::host::Vertex;
using rovadel::test::DecodeCompressedGeometry;
using rovadel::test::TakeText;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

std::string Narrow(const std::u16string& text) { return std::string(text.begin(), text.end()); }

ComPtr<IGeometry> Polyline(const std::vector<Vertex>& vertices, bool zAware, bool mAware)
{
    ComPtr<IGeometry> line;
    EXPECT_EQ(S_OK, rovadel::host::BuildGeometry(rovadel::host::kGeometryPolyline, {vertices},
                                                 zAware, mAware, nullptr, line.Put()));
    return line;
}

// The text of an encoding that must succeed.
std::string Encoded(IUnknown* geometry, double xy, double z = 1.0, double m = 1.0)
{
    BSTR text = nullptr;
    EXPECT_EQ(S_OK, EncodeCompressedGeometry(xy, z, m, geometry, &text));
    EXPECT_NE(nullptr, text);
    return Narrow(TakeText(text));
}

// The answer of an encoding that must fail, which writes nothing.
HRESULT Refused(IUnknown* geometry, double xy, double z = 1.0, double m = 1.0)
{
    BSTR text = nullptr;
    const HRESULT hr = EncodeCompressedGeometry(xy, z, m, geometry, &text);
    EXPECT_EQ(nullptr, text);
    return hr;
}

// The vertices of the documented example: the second repeats the first, the last x scales to
// -13.0 and is written -12.
std::vector<Vertex> Example()
{
    return {{1.5, 2.0, 10.0, 0.0},
            {1.5, 2.0, 10.0, 5.0},
            {1.25, 2.5, 12.5, 7.5},
            {-0.13, 2.5, 12.5, 9.0}};
}

TEST(CompressedGeometry, EncodesTheExampleWithAndWithoutZAndMSections)
{
    struct Case
    {
        const char* name;
        bool z;
        bool m;
        const char* text;
    } const cases[] = {
        {"xy", false, false, "+34+4m+68-p+1i-49+0"},
        {"z and m", true, true, "+0+1+3+34+4m+68-p+1i-49+0|+a+34+p+0|+2+0+f+3"},
        {"m only", false, true, "+0+1+2+34+4m+68-p+1i-49+0|+2+0+f+3"},
        {"z only", true, false, "+0+1+1+34+4m+68-p+1i-49+0|+a+34+p+0"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::string text = Encoded(Polyline(Example(), c.z, c.m).Get(), 0.01, 0.1, 0.5);
        EXPECT_EQ(c.text, text);
        // Its XY form is the text of the same vertices without Z and M.
        BSTR xy = nullptr;
        EXPECT_EQ(S_OK, MakeXYCompressedGeometry(
                            rovadel::com::BstrOwner(std::u16string(text.begin(), text.end())).Get(),
                            &xy));
        EXPECT_EQ("+34+4m+68-p+1i-49+0", Narrow(TakeText(xy)));
    }
}

TEST(CompressedGeometry, FactorsTokensAndKeptVertices)
{
    const auto one = Polyline({{1.0, 2.0}}, false, false);
    const auto same = Polyline({{1.0, 2.0}, {1.0, 2.0}}, false, false);
    const auto three = Polyline({{1.0, 2.0}, {1.0, 2.0}, {1.0, 2.0}}, false, false);
    const auto unit = Polyline({{1.0, 0.0}}, false, false);
    struct Case
    {
        const char* name;
        IGeometry* line;
        double resolution;
        const char* text;
    } const cases[] = {
        {"one vertex is kept", one.Get(), 1.0, "+1+1+2"},
        {"two equal vertices are both kept", same.Get(), 1.0, "+1+1+2+0+0"},
        {"an equal interior vertex goes", three.Get(), 1.0, "+1+1+2+0+0"},
        {"the largest factor", unit.Get(), 1e-10, "+1vvvvvv+1vvvvvv+0"},
        {"a resolution above 1 gives factor 1", one.Get(), 5.0, "+1+1+2"},
        {"factor 3 truncated from 1/0.3", one.Get(), 0.3, "+3+3+6"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.text, Encoded(c.line, c.resolution));
    }
}

TEST(CompressedGeometry, RoundsHalfUpAndTruncatesTowardZero)
{
    // Scaled: 12.5 -> 13, -12.7 -> -12, -13.0 -> -12, 0.49 -> 0, -0.5 -> 0.
    const auto line = Polyline({{0.125, -0.127}, {-0.13, 0.0049}, {-0.005, 0.0}}, false, false);
    EXPECT_EQ("+34+d-c-p+c+c+0", Encoded(line.Get(), 0.01));
}

TEST(CompressedGeometry, ScaledValuesAtTheEdgesOfTheRange)
{
    // Scaled 2147483647 and -2147483648 fit (the latter rounds to -2147483647); a little more
    // does not.
    EXPECT_EQ("+1+1vvvvvv-1vvvvvv",
              Encoded(Polyline({{2147483647.0, -2147483648.0}}, false, false).Get(), 1.0));
    EXPECT_EQ(E_INVALIDARG, Refused(Polyline({{2147483647.5, 0.0}}, false, false).Get(), 1.0));
    EXPECT_EQ(E_INVALIDARG, Refused(Polyline({{0.0, -2147483648.5}}, false, false).Get(), 1.0));
    // A vertex of 8-character tokens is written whole, beyond the room reserved per vertex.
    EXPECT_EQ("+1+1+0-2000000+0",
              Encoded(Polyline({{1.0, 0.0}, {-2147483648.0, 0.0}}, false, false).Get(), 1.0));
}

TEST(CompressedGeometry, DeltaOutsideThirtyTwoBitsIsRefusedNotWrapped)
{
    // Both vertices scale within range (-1999999999 and 2000000000), their x delta does not.
    EXPECT_EQ(E_INVALIDARG,
              Refused(Polyline({{-20000000.0, 0.0}, {20000000.0, 0.0}}, false, false).Get(), 0.01));
    // The measure of a dropped vertex is spanned by the next kept one: -2e9 to 2e9 in one delta.
    EXPECT_EQ(E_INVALIDARG,
              Refused(Polyline({{0.0, 0.0, 0.0, -2e9}, {0.0, 0.0, 0.0, 0.0}, {0.0, 0.0, 0.0, 2e9}},
                               false, true)
                          .Get(),
                      1.0, 1.0, 1.0));
    // Kept apart by their position, the same measures go step by step.
    EXPECT_EQ("+0+1+2+1+0+0+1+0+1+0|+1-1rjb4vv+1rjb4vv+1rjb500",
              Encoded(Polyline({{0.0, 0.0, 0.0, -2e9}, {1.0, 0.0, 0.0, 0.0}, {2.0, 0.0, 0.0, 2e9}},
                               false, true)
                          .Get(),
                      1.0, 1.0, 1.0));
}

TEST(CompressedGeometry, ZResolutionWidensToFitAndNeverNarrows)
{
    // 0.001 with z at three million: 1 / (2147483647 / 3e6 - 0.5), factor 715.
    const auto line = Polyline({{0.0, 0.0, 3e6}}, true, false);
    double fitted = 0.0;
    ASSERT_EQ(S_OK, FitZResolution(0.001, line.As<IPointCollection>().Get(), &fitted));
    EXPECT_DOUBLE_EQ(1.0 / (2147483647.0 / 3e6 - 0.5), fitted);
    EXPECT_EQ("+0+1+1+1+0+0|+mb+1vtk6i0", Encoded(line.Get(), 1.0, 0.001));
    // A step between vertices widens it as well: 0 to 3e6 and back.
    const auto steps = Polyline({{0.0, 0.0, 1.5e6, 1.0}, {1.0, 0.0, -1.5e6, 2.0}}, true, true);
    ASSERT_EQ(S_OK, FitZResolution(0.001, steps.As<IPointCollection>().Get(), &fitted));
    EXPECT_DOUBLE_EQ(1.0 / (2147483647.0 / 3e6 - 0.5), fitted);
    // A coarse resolution stays as it is; so does M's when measures are small.
    ASSERT_EQ(S_OK, FitZResolution(10.0, line.As<IPointCollection>().Get(), &fitted));
    EXPECT_EQ(10.0, fitted);
    ASSERT_EQ(S_OK, FitMResolution(0.5, steps.As<IPointCollection>().Get(), &fitted));
    EXPECT_EQ(0.5, fitted);
    // Large z never fails while a factor of 1 can hold it: 1e-6 widens past 1.
    EXPECT_EQ("+0+1+1+1+0+0+1+0|+1+tplig0-1rjb4vv",
              Encoded(Polyline({{0.0, 0.0, 1e9}, {1.0, 0.0, -1e9}}, true, false).Get(), 1.0, 1e-6));
    // No factor is below 1: z = 3e9 cannot be held, nor a z step of 4e9 between kept vertices.
    EXPECT_EQ(E_INVALIDARG, Refused(Polyline({{0.0, 0.0, 3e9}}, true, false).Get(), 1.0, 0.001));
    EXPECT_EQ(E_INVALIDARG,
              Refused(Polyline({{0.0, 0.0, 2e9}, {1.0, 0.0, -2e9}}, true, false).Get(), 1.0, 1e-6));
}

// A point collection whose every call fails.
class FailingPoints final : public rovadel::host::ComObject<IPointCollection>
{
  public:
    explicit FailingPoints(HRESULT failure) : m_failure(failure) {}
    HRESULT get_PointCount(std::int32_t*) override { return m_failure; }
    HRESULT get_Point(std::int32_t, rovadel::host::IPoint**) override { return m_failure; }
    HRESULT QueryPoint(std::int32_t, rovadel::host::IPoint*) override { return m_failure; }
    HRESULT UpdatePoint(std::int32_t, rovadel::host::IPoint*) override { return m_failure; }
    HRESULT AddPoint(rovadel::host::IPoint*) override { return m_failure; }
    HRESULT AddPointCollection(IPointCollection*) override { return m_failure; }
    HRESULT RemovePoints(std::int32_t, std::int32_t) override { return m_failure; }

  private:
    HRESULT m_failure;
};

TEST(CompressedGeometry, BadInputAndHostFailuresWriteNothing)
{
    const auto line = Polyline(Example(), true, true);
    EXPECT_EQ(E_POINTER, EncodeCompressedGeometry(0.01, 1.0, 1.0, line.Get(), nullptr));
    for (const double xy : {0.0, -0.01, kNaN})
    {
        SCOPED_TRACE(xy);
        EXPECT_EQ(E_INVALIDARG, Refused(line.Get(), xy));
    }
    // A NaN resolution of an aware section is no resolution; an unaware one is not read.
    EXPECT_EQ(E_INVALIDARG, Refused(line.Get(), 0.01, kNaN, 1.0));
    EXPECT_EQ(E_INVALIDARG, Refused(line.Get(), 0.01, 1.0, kNaN));
    EXPECT_EQ("+34+4m+68-p+1i-49+0",
              Encoded(Polyline(Example(), false, false).Get(), 0.01, kNaN, kNaN));
    // Coordinates that are no numbers (a vertex without measure included) do not fit.
    EXPECT_EQ(E_INVALIDARG, Refused(Polyline({{kNaN, 0.0}}, false, false).Get(), 0.01));
    EXPECT_EQ(
        E_INVALIDARG,
        Refused(Polyline({{0.0, std::numeric_limits<double>::infinity()}}, false, false).Get(),
                0.01));
    EXPECT_EQ(E_INVALIDARG, Refused(Polyline({{0.0, 0.0}}, false, true).Get(), 0.01));
    // A failing host call answers its own failure.
    const auto made = rovadel::host::MakeObject<FailingPoints>(E_UNEXPECTED);
    const ComPtr<IPointCollection> failing(made.Get());
    EXPECT_EQ(E_UNEXPECTED, Refused(failing.Get(), 0.01));
    double fitted = 7.0;
    EXPECT_EQ(E_UNEXPECTED, FitZResolution(0.1, failing.Get(), &fitted));
    EXPECT_EQ(7.0, fitted);
    EXPECT_EQ(E_POINTER, FitMResolution(0.1, nullptr, &fitted));
}

TEST(CompressedGeometry, NothingToEncodeGivesAnEmptyText)
{
    const auto empty = Polyline({}, true, true);
    const auto point = rovadel::host::NewPoint(1.0, 2.0);
    auto noCollection = Polyline(Example(), false, false);
    ASSERT_EQ(S_OK, rovadel::host::RefuseInterface<IPointCollection>(noCollection.Get()));
    for (IUnknown* geometry :
         {static_cast<IUnknown*>(nullptr), static_cast<IUnknown*>(empty.Get()),
          static_cast<IUnknown*>(point.Get()), static_cast<IUnknown*>(noCollection.Get())})
    {
        BSTR text = nullptr;
        EXPECT_EQ(S_OK, EncodeCompressedGeometry(0.01, 1.0, 1.0, geometry, &text));
        EXPECT_NE(nullptr, text);
        EXPECT_EQ(0u, SysStringLen(text));
        SysFreeString(text);
    }
    // Without awareness faces the geometry counts as neither Z nor M aware.
    auto plain = Polyline(Example(), true, true);
    ASSERT_EQ(S_OK, rovadel::host::RefuseInterface<rovadel::host::IZAware>(plain.Get()));
    ASSERT_EQ(S_OK, rovadel::host::RefuseInterface<rovadel::host::IMAware>(plain.Get()));
    EXPECT_EQ("+34+4m+68-p+1i-49+0", Encoded(plain.Get(), 0.01));
}

TEST(CompressedGeometry, XYFormOfStoredTexts)
{
    struct Case
    {
        const char16_t* text;
        HRESULT hr;
        const char16_t* xy;
    } const cases[] = {
        {u"", S_OK, u""},
        {u"abc", S_OK, u"abc"},
        {u"+34+4m+68", S_OK, u"+34+4m+68"},
        {u"+0+1+1+34+4m+68|+a+34", S_OK, u"+34+4m+68"},
        {u"+0+1+3+34+4m+68-p+1i-49+0|+a+34+p+0|+2+0+f+3", S_OK, u"+34+4m+68-p+1i-49+0"},
        {u"+0", E_INVALIDARG, nullptr},
        {u"+0+1", E_INVALIDARG, nullptr},
        {u"+0+1+3", S_OK, u""},
        {u"+0+x+1+34", E_INVALIDARG, nullptr},
        {u"+0+1+3|+a", E_INVALIDARG, nullptr},
        {u"+34|x", S_OK, u"+34|x"},
        // A first token of other characters is no compressed text; of many digits it is still
        // read by value, without a 32-bit limit.
        {u"+3x+1", S_OK, u"+3x+1"},
        {u"+ffffffffffffffff+1+3+34", S_OK, u"+ffffffffffffffff+1+3+34"},
        {u"-000000000000000000000+1+3+34+0+0", S_OK, u"+34+0+0"},
        // A first token without digits has no value to read.
        {u"+", E_INVALIDARG, nullptr},
        {u"++1+3+34", E_INVALIDARG, nullptr},
    };
    for (const Case& c : cases)
    {
        const std::u16string text = c.text;
        SCOPED_TRACE(Narrow(text));
        rovadel::com::BstrOwner stored(text);
        BSTR xy = nullptr;
        EXPECT_EQ(c.hr, MakeXYCompressedGeometry(stored.Get(), &xy));
        if (c.xy == nullptr)
            EXPECT_EQ(nullptr, xy);
        else
            EXPECT_EQ(Narrow(c.xy), Narrow(TakeText(xy)));
    }
    BSTR xy = reinterpret_cast<BSTR>(1);
    EXPECT_EQ(S_OK, MakeXYCompressedGeometry(nullptr, &xy));
    EXPECT_EQ(nullptr, xy);
    EXPECT_EQ(E_POINTER, MakeXYCompressedGeometry(nullptr, nullptr));
}

// How far a decoded value may lie from v at factor f: half a step, and what the doubles' own
// rounding adds; below -0.5 steps a step and a half, as rounding half up and then truncating toward
// zero moves a value up by 0.5 to 1.5 steps there (-12.7 steps is written -12, -12.3 steps -11).
double Tolerance(double v, std::int64_t f)
{
    const double step = 1.0 / static_cast<double>(f);
    return (v * static_cast<double>(f) < -0.5 ? 1.5 * step : 0.5 * step) +
           1e-12 * std::max(1.0, std::fabs(v));
}

// Decodes the encoding of line and checks every vertex within the tolerance of what it was.
void ExpectRoundTrip(IGeometry* line, double xy, double z, double m, bool zAware, bool mAware)
{
    BSTR encoded = nullptr;
    ASSERT_EQ(S_OK, EncodeCompressedGeometry(xy, z, m, line, &encoded));
    std::string why;
    const auto decoded = DecodeCompressedGeometry(TakeText(encoded), &why);
    ASSERT_TRUE(decoded) << why;
    ASSERT_EQ(zAware, decoded->zAware);
    ASSERT_EQ(mAware, decoded->mAware);
    auto points = ComPtr<IGeometry>(line).As<IPointCollection>();
    std::int32_t count = 0;
    points->get_PointCount(&count);
    ASSERT_LE(decoded->vertices.size(), static_cast<std::size_t>(count));
    // The test lines repeat a vertex only in full (x, y and z), which the encoder leaves out
    // unless it is the last: such a vertex lies on the one kept before it.
    std::size_t kept = 0;
    double previous[3] = {};
    for (std::int32_t i = 0; i < count; ++i)
    {
        SCOPED_TRACE(i);
        ComPtr<rovadel::host::IPoint> point;
        ASSERT_EQ(S_OK, points->get_Point(i, point.Put()));
        double x = 0.0;
        double y = 0.0;
        double zValue = 0.0;
        double mValue = 0.0;
        point->QueryCoords(&x, &y);
        point->get_Z(&zValue);
        point->get_M(&mValue);
        const bool repeat = i > 0 && i + 1 < count && x == previous[0] && y == previous[1] &&
                            (!zAware || zValue == previous[2]);
        previous[0] = x;
        previous[1] = y;
        previous[2] = zValue;
        if (!repeat)
            ++kept;
        ASSERT_GT(kept, 0u);
        ASSERT_LE(kept, decoded->vertices.size());
        const auto& v = decoded->vertices[kept - 1];
        EXPECT_LE(std::fabs(v.x - x), Tolerance(x, decoded->xyFactor));
        EXPECT_LE(std::fabs(v.y - y), Tolerance(y, decoded->xyFactor));
        if (zAware)
        {
            EXPECT_LE(std::fabs(v.z - zValue), Tolerance(zValue, decoded->zFactor));
        }
        if (mAware && !repeat)
        {
            EXPECT_LE(std::fabs(v.m - mValue), Tolerance(mValue, decoded->mFactor));
        }
    }
    EXPECT_EQ(decoded->vertices.size(), kept);
}

TEST(CompressedGeometry, RandomZAndMAwarePolylinesDecodeWithinTheirRounding)
{
    std::mt19937 random(62);
    std::uniform_real_distribution<double> coordinate(-5e5, 5e5);
    std::uniform_real_distribution<double> height(-1e4, 1e7);
    std::uniform_int_distribution<int> length(1, 40);
    std::uniform_int_distribution<int> repeat(0, 4);
    for (int run = 0; run < 200; ++run)
    {
        SCOPED_TRACE(run);
        const bool zAware = run % 2 == 0;
        const bool mAware = run % 3 != 0;
        std::vector<Vertex> vertices;
        double measure = 0.0;
        for (int i = length(random); i > 0; --i)
        {
            measure += coordinate(random) + 5e5;
            // Now and then a vertex repeats the last one, with a measure of its own.
            if (!vertices.empty() && repeat(random) == 0)
                vertices.push_back(
                    {vertices.back().x, vertices.back().y, vertices.back().z, measure});
            else
                vertices.push_back(
                    {coordinate(random), coordinate(random), height(random), measure});
        }
        const auto line = Polyline(vertices, zAware, mAware);
        ExpectRoundTrip(line.Get(), 0.001, 0.0001, 0.01, zAware, mAware);
    }
}

TEST(CompressedGeometry, EveryWestOaklandStreetDecodesWithinHalfAStep)
{
    const rovadel::test::SampleStreets sample = rovadel::test::ReadSampleStreets(
        ROVADEL_WEST_OAKLAND, "/vsimem/compressed-geometry/west-oakland.gpkg");
    ASSERT_EQ(66u, sample.shapes.size());
    // The finest step that holds the whole extent in 32 bits, and centimetres.
    for (const double resolution : {sample.maxAbsCoordinate / 2147483647.0, 0.01})
    {
        SCOPED_TRACE(resolution);
        for (const ComPtr<IGeometry>& shape : sample.shapes)
        {
            ExpectRoundTrip(shape.Get(), resolution, 1.0, 1.0, false, false);
            if (HasFatalFailure())
                return;
        }
    }
}
} // namespace
