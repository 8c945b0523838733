// Host geometries into direction shapes.

#include "BuildDirShape.h"
#include "host/ComObject.h"
#include "host/Ids.h"
#include "host/geometry/Envelope.h"
#include "host/geometry/GeometryFactory.h"
#include "host/geometry/Point.h"
#include "host/geometry/PointCollection.h"

#include <gtest/gtest.h>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace
{
using namespace rovadel::host;

// Checks how host geometries become direction shapes. Tests build a geometry with Build, hand it
// to BuildDirShape or ReadLineVertices, and compare what the resulting shape or arrays hold;
// ErrorOf serves the cases where the conversion must throw. The fixture holds no state, so tests
// may run in any order.
class RecordShape : public testing::Test
{
  protected:
    // Runs before each test, so registration has to answer S_OK again when the classes are already
    // registered. A failed ASSERT here makes gtest skip the test body.
    void SetUp() override { ASSERT_EQ(S_OK, RegisterGeometryClasses()); }

    // Each inner vector is one part, and a vertex is written x, y, z, m: {0, 0, 0, 100} has height
    // 0 and measure 100. The two flags decide whether z and m count. A failure is only recorded,
    // since ASSERT cannot be used in a function that returns a value.
    static ComPtr<IGeometry> Build(std::int32_t type,
                                   const std::vector<std::vector<Vertex>>& parts,
                                   bool zAware = false,
                                   bool mAware = false)
    {
        ComPtr<IGeometry> geometry;
        EXPECT_EQ(S_OK, BuildGeometry(type, parts, zAware, mAware, nullptr, geometry.Put()));
        return geometry;
    }
};

// Reduces a shape to the x values of its points in order, so a test can compare the whole vertex
// sequence in one line. A shape without points skips the query and gives an empty vector.
std::vector<double> Xs(const CDirShapeI& shape)
{
    std::vector<SPointF64> points(shape.GetPointCount());
    std::uint32_t copied = 0;
    if (!points.empty())
    {
        EXPECT_TRUE(
            shape.QueryPoints(0, points.data(), static_cast<std::uint32_t>(points.size()), copied));
    }
    std::vector<double> xs;
    xs.reserve(points.size());
    for (const SPointF64& p : points)
        xs.push_back(p.x);
    return xs;
}

// Turns the outcome of a conversion into text that can be compared. A conversion that unexpectedly
// succeeds gives "no exception", which then shows up in the failure message.
std::string ErrorOf(IGeometry* geometry)
{
    CMyUnkPtr<CDirShapeI> shape;
    try
    {
        BuildDirShape(geometry, shape);
    }
    catch (const std::exception& e)
    {
        return e.what();
    }
    return "no exception";
}
} // namespace

TEST_F(RecordShape, PolylineOfTwoPartsKeepsItsPartCounts)
{
    // The parts are stored end to end: 3 + 2 vertices give the x values 0, 1, 2, 5, 6. Only the
    // part counts tell where the second part begins.
    auto line = Build(kGeometryPolyline, {{{0, 0}, {1, 0}, {2, 0}}, {{5, 5}, {6, 5}}});
    CMyUnkPtr<CDirShapeI> shape;
    // The conversion answers 1 on success. ASSERT is needed because the next lines dereference the
    // shape.
    ASSERT_EQ(BuildDirShape(line.Get(), shape), 1);
    EXPECT_EQ(shape->GetShapeType(), kShapeTypePolyline);
    EXPECT_EQ(Xs(*shape), (std::vector<double>{0, 1, 2, 5, 6}));
    ASSERT_EQ(shape->GetPartCount(), 2u);
    std::uint32_t count = 0;
    ASSERT_TRUE(shape->GetPartPointCount(0, count));
    EXPECT_EQ(count, 3u);
    ASSERT_TRUE(shape->GetPartPointCount(1, count));
    EXPECT_EQ(count, 2u);
    EXPECT_FALSE(shape->HasValues());
}

TEST_F(RecordShape, ZAwareGeometryGivesHeightsAndMAwareAloneGivesNone)
{
    auto heights = Build(kGeometryPolyline, {{{0, 0, 10}, {1, 0, 12.5}, {2, 0, 9}}}, true, false);
    CMyUnkPtr<CDirShapeI> shape;
    ASSERT_EQ(BuildDirShape(heights.Get(), shape), 1);
    ASSERT_TRUE(shape->HasValues());
    double values[3] = {};
    ASSERT_TRUE(shape->QueryValues(0, 3, values));
    EXPECT_EQ(values[0], 10);
    EXPECT_EQ(values[1], 12.5);
    EXPECT_EQ(values[2], 9);

    // The second conversion gets the pointer that still holds the shape with heights, so this also
    // checks that no heights carry over. The measures 100 and 200 must not be taken for heights.
    auto measured = Build(kGeometryPolyline, {{{0, 0, 0, 100}, {1, 0, 0, 200}}}, false, true);
    ASSERT_EQ(BuildDirShape(measured.Get(), shape), 1);
    EXPECT_FALSE(shape->HasValues());
    EXPECT_EQ(shape->GetPointCount(), 2u);
}

TEST_F(RecordShape, PointsMultipointsAndPolygons)
{
    // One pointer serves all five conversions below, so each result must replace the type and
    // points of the one before.
    CMyUnkPtr<CDirShapeI> shape;
    auto point = Build(kGeometryPoint, {{{3, 4, 7}}}, true);
    ASSERT_EQ(BuildDirShape(point.Get(), shape), 1);
    EXPECT_EQ(shape->GetShapeType(), kShapeTypePoint);
    SPointF64 p;
    ASSERT_TRUE(shape->QueryPoint(p));
    EXPECT_EQ(p.x, 3);
    EXPECT_EQ(p.y, 4);
    double z = 0;
    ASSERT_TRUE(shape->QueryValues(0, 1, &z));
    EXPECT_EQ(z, 7);

    // A point without coordinates still converts and keeps its type; its emptiness shows in
    // IsEmpty and in QueryPoint answering false.
    auto empty = Build(kGeometryPoint, {});
    ASSERT_EQ(BuildDirShape(empty.Get(), shape), 1);
    EXPECT_EQ(shape->GetShapeType(), kShapeTypePoint);
    EXPECT_TRUE(shape->IsEmpty());
    EXPECT_FALSE(shape->QueryPoint(p));

    auto several = Build(kGeometryMultipoint, {{{1, 1}, {2, 2}, {3, 3}}});
    ASSERT_EQ(BuildDirShape(several.Get(), shape), 1);
    EXPECT_EQ(shape->GetShapeType(), kShapeTypeMultipoint);
    EXPECT_EQ(Xs(*shape), (std::vector<double>{1, 2, 3}));

    // The ring repeats its first vertex to close, and the closing vertex counts: three corners
    // give 4 points.
    auto area = Build(kGeometryPolygon, {{{0, 0}, {4, 0}, {4, 4}, {0, 0}}});
    ASSERT_EQ(BuildDirShape(area.Get(), shape), 1);
    EXPECT_EQ(shape->GetShapeType(), kShapeTypePolygon);
    EXPECT_EQ(shape->GetPointCount(), 4u);

    auto none = Build(kGeometryPolyline, {});
    ASSERT_EQ(BuildDirShape(none.Get(), shape), 1);
    EXPECT_TRUE(shape->IsEmpty());
}

TEST_F(RecordShape, UnsupportedGeometryAndMissingInterfacesAreNotImplemented)
{
    // An envelope is an IGeometry too, so it gets as far as the conversion and must be refused
    // there by its kind.
    ComPtr<IEnvelope> envelope = NewEnvelope();
    envelope->PutCoords(0, 0, 1, 1);
    EXPECT_EQ(ErrorOf(envelope.As<IGeometry>().Get()), "Not implemented");

    auto line = Build(kGeometryPolyline, {{{0, 0}, {1, 0}}});
    // IZAware is required even of a line without heights: an otherwise ordinary line fails once it
    // declines that interface.
    ASSERT_EQ(S_OK, RefuseInterface<IZAware>(line.Get()));
    EXPECT_EQ(ErrorOf(line.Get()), "Not implemented");

    auto point = Build(kGeometryPoint, {{{1, 2}}});
    ASSERT_EQ(S_OK, RefuseInterface<IPoint>(point.Get()));
    EXPECT_EQ(ErrorOf(point.Get()), "Not implemented");

    auto noPoints = Build(kGeometryPolyline, {{{0, 0}, {1, 0}}});
    ASSERT_EQ(S_OK, RefuseInterface<IPointCollection>(noPoints.Get()));
    EXPECT_EQ(ErrorOf(noPoints.Get()), "Not implemented");
}

namespace
{
// A polyline that forwards to a real one but can claim another vertex count or hand out an empty
// part, as a damaged geometry might.
class DamagedPolyline final
    : public ComObject<IGeometry, IZAware, IPointCollection, IPartCollection>
{
  public:
    // claimedCount is the vertex count to report, and emptyPart the index of the part to replace
    // by an empty one, with -1 for none. The parameter real is moved from, so the other two
    // interfaces are queried from m_real, which must be initialised first.
    DamagedPolyline(ComPtr<IGeometry> real, std::int32_t claimedCount, std::int32_t emptyPart)
        : m_real(std::move(real)), m_points(m_real.As<IPointCollection>()),
          m_parts(m_real.As<IPartCollection>()), m_claimedCount(claimedCount),
          m_emptyPart(emptyPart)
    {
    }

    HRESULT get_GeometryType(std::int32_t* type) override { return m_real->get_GeometryType(type); }
    HRESULT get_IsEmpty(VARIANT_BOOL* empty) override { return m_real->get_IsEmpty(empty); }
    // The editing methods answer E_NOTIMPL, so the real line cannot be changed through this
    // object.
    HRESULT SetEmpty() override { return E_NOTIMPL; }
    HRESULT get_SpatialReference(ISpatialReference** reference) override
    {
        return m_real->get_SpatialReference(reference);
    }
    HRESULT putref_SpatialReference(ISpatialReference*) override { return E_NOTIMPL; }
    HRESULT Project(ISpatialReference*) override { return E_NOTIMPL; }
    HRESULT QueryEnvelope(IEnvelope* envelope) override { return m_real->QueryEnvelope(envelope); }
    HRESULT get_Envelope(IEnvelope** envelope) override { return m_real->get_Envelope(envelope); }

    // Answers not z-aware whatever the real line is, which keeps heights out of these cases.
    HRESULT get_ZAware(VARIANT_BOOL* aware) override
    {
        *aware = VARIANT_FALSE;
        return S_OK;
    }
    HRESULT put_ZAware(VARIANT_BOOL) override { return E_NOTIMPL; }
    HRESULT DropZs() override { return E_NOTIMPL; }

    // Reports the claimed count, while get_Point, QueryPoint and the parts still come from the
    // real line. That is how the two can disagree.
    HRESULT get_PointCount(std::int32_t* count) override
    {
        *count = m_claimedCount;
        return S_OK;
    }
    HRESULT get_Point(std::int32_t i, IPoint** point) override
    {
        return m_points->get_Point(i, point);
    }
    HRESULT QueryPoint(std::int32_t i, IPoint* point) override
    {
        return m_points->QueryPoint(i, point);
    }
    HRESULT UpdatePoint(std::int32_t, IPoint*) override { return E_NOTIMPL; }
    HRESULT AddPoint(IPoint*) override { return E_NOTIMPL; }
    HRESULT AddPointCollection(IPointCollection*) override { return E_NOTIMPL; }
    HRESULT RemovePoints(std::int32_t, std::int32_t) override { return E_NOTIMPL; }

    HRESULT get_PartCount(std::int32_t* count) override { return m_parts->get_PartCount(count); }
    HRESULT get_Part(std::int32_t k, IGeometry** part) override
    {
        // The replacement is a valid polyline without vertices and the call succeeds, so the
        // caller can notice the damage only by counting. Part indexes start at 0, so -1 matches
        // none.
        if (k == m_emptyPart)
            return BuildGeometry(kGeometryPolyline, {}, false, false, nullptr, part);
        return m_parts->get_Part(k, part);
    }

  private:
    // Must stay declared before m_points and m_parts: members are initialised in declaration
    // order, and both are obtained from this one.
    ComPtr<IGeometry> m_real;
    ComPtr<IPointCollection> m_points;
    ComPtr<IPartCollection> m_parts;
    std::int32_t m_claimedCount;
    std::int32_t m_emptyPart;
};
} // namespace

TEST_F(RecordShape, InconsistentPartsAreNotImplemented)
{
    auto real = Build(kGeometryPolyline, {{{0, 0}, {1, 0}, {2, 0}}, {{5, 5}, {6, 5}}});
    // The real line has 3 + 2 = 5 vertices. Emptying part 1 leaves the parts with 3 against a
    // count of 5; a claim of 4 is one too few for the parts, and a claim of 6 one too many.
    const struct
    {
        const char* name;
        std::int32_t claimedCount;
        std::int32_t emptyPart;
    } cases[] = {
        {"a part without vertices", 5, 1},
        {"parts holding more vertices than the geometry", 4, -1},
        {"parts holding fewer vertices than the geometry", 6, -1},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto damaged = MakeObject<DamagedPolyline>(real, c.claimedCount, c.emptyPart);
        EXPECT_EQ(ErrorOf(damaged.Get()), "Not implemented");
    }
    // The same wrapper with the true count and no empty part converts, which shows that the
    // refusals above come from the inconsistency and not from the wrapper.
    auto intact = MakeObject<DamagedPolyline>(real, 5, -1);
    CMyUnkPtr<CDirShapeI> shape;
    ASSERT_EQ(BuildDirShape(intact.Get(), shape), 1);
    EXPECT_EQ(shape->GetPointCount(), 5u);
}

// The straight read of a line's vertices gives what the built shape holds, and declines every
// geometry it does not take (the built shape then answers as before).
TEST_F(RecordShape, LineVerticesReadStraightAreTheBuiltShapes)
{
    // Steps of 0.5 and 0.25 are exact in binary, so the coordinates can be compared with plain
    // equality. The third value is a height, from 100 to 249, and matters only in the z-aware
    // case.
    std::vector<Vertex> many;
    for (int k = 0; k < 150; ++k)
        many.push_back({k * 0.5, k * 0.25, 100.0 + k});
    const struct
    {
        const char* name;
        ComPtr<IGeometry> geometry;
        // The answer expected from ReadLineVertices: true only for lines of one part with at least
        // one vertex.
        bool read;
    } cases[] = {
        {"a line", Build(kGeometryPolyline, {{{0, 0}, {1, 0}, {2, 3}}}), true},
        {"a line of one vertex", Build(kGeometryPolyline, {{{4, 4}}}), true},
        {"a z-aware line longer than a read", Build(kGeometryPolyline, {many}, true), true},
        {"a line longer than a read", Build(kGeometryPolyline, {many}), true},
        {"an m-aware line", Build(kGeometryPolyline, {{{0, 0, 0, 1}, {1, 0, 0, 2}}}, false, true),
         true},
        {"a line of two parts", Build(kGeometryPolyline, {{{0, 0}, {1, 0}}, {{5, 5}, {6, 5}}}),
         false},
        {"an empty line", Build(kGeometryPolyline, {}), false},
        {"a polygon", Build(kGeometryPolygon, {{{0, 0}, {4, 0}, {4, 4}, {0, 0}}}), false},
        {"a multipoint", Build(kGeometryMultipoint, {{{1, 1}, {2, 2}}}), false},
        {"a point", Build(kGeometryPoint, {{{3, 4}}}), false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        CMyVector<SPointF64> points;
        CMyVector<double> values;
        // Starts with three leftover values. A line without heights must come back with none, or
        // the comparison with HasValues below fails.
        values.Resize(3);
        ASSERT_EQ(ReadLineVertices(c.geometry.Get(), points, values), c.read);
        // After a refusal the contents of the two arrays are not examined.
        if (!c.read)
            continue;
        CMyUnkPtr<CDirShapeI> shape;
        ASSERT_EQ(BuildDirShape(c.geometry.Get(), shape), 1);
        ASSERT_EQ(static_cast<std::uint32_t>(points.GetSize()), shape->GetPointCount());
        std::vector<SPointF64> built(shape->GetPointCount());
        std::uint32_t copied = 0;
        ASSERT_TRUE(shape->QueryPoints(0, built.data(), shape->GetPointCount(), copied));
        for (std::uint32_t k = 0; k < copied; ++k)
        {
            EXPECT_EQ(points[static_cast<std::int32_t>(k)].x, built[k].x);
            EXPECT_EQ(points[static_cast<std::int32_t>(k)].y, built[k].y);
        }
        ASSERT_EQ(values.GetSize() > 0, shape->HasValues());
        if (values.GetSize() > 0)
        {
            std::vector<double> heights(copied);
            ASSERT_TRUE(shape->QueryValues(0, copied, heights.data()));
            for (std::uint32_t k = 0; k < copied; ++k)
                EXPECT_EQ(values[static_cast<std::int32_t>(k)], heights[k]);
        }
    }

    auto refused = Build(kGeometryPolyline, {{{0, 0}, {1, 0}}});
    // Here the missing interface gives a plain false, where BuildDirShape throws for the same kind
    // of line.
    ASSERT_EQ(S_OK, RefuseInterface<IZAware>(refused.Get()));
    CMyVector<SPointF64> points;
    CMyVector<double> values;
    EXPECT_FALSE(ReadLineVertices(refused.Get(), points, values));
    EXPECT_FALSE(ReadLineVertices(nullptr, points, values));
}
