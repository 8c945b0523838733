/*
 * Covers the geometry objects as containers of coordinates: points, envelopes, multi-part lines
 * and multipoints, plus the plain envelope struct and the conversion to and from WKB. Objects are
 * mostly built in one call, edited or queried through one of their interfaces, and then read back
 * as a vertex list or compared through IClone. Vertex positions are numbered across the whole
 * geometry, while parts have an index of their own. Ranges that do not fit are refused with
 * E_INVALIDARG. Much of the checking concerns independence, meaning that copies and parts handed
 * out do not share later edits with their source.
 */
#include "host/geometry/Geometry.h"

#include "GeometryTestSupport.h"
#include "host/geometry/Envelope.h"
#include "host/geometry/Wks.h"

#include <cstring>
#include <gtest/gtest.h>
#include <limits>

namespace rovadel::host::test
{
namespace
{
bool IsEmpty(IGeometry* g)
{
    VARIANT_BOOL empty = VARIANT_FALSE;
    EXPECT_EQ(g->get_IsEmpty(&empty), S_OK);
    // Compared with VARIANT_FALSE because VARIANT_TRUE is -1, not 1, and any other nonzero value
    // should count as true too.
    return empty != VARIANT_FALSE;
}

// Takes IUnknown so that pointers to different interfaces can be compared. Both objects must offer
// IClone, and the answer is the one given by the first object's IsEqual.
bool Equal(IUnknown* a, IUnknown* b)
{
    ComPtr<IClone> ca, cb;
    EXPECT_EQ(QueryInterfaceAs(a, ca.Put()), S_OK);
    EXPECT_EQ(QueryInterfaceAs(b, cb.Put()), S_OK);
    VARIANT_BOOL equal = VARIANT_FALSE;
    EXPECT_EQ(ca->IsEqual(cb.Get(), &equal), S_OK);
    return equal != VARIANT_FALSE;
}

TEST(Point, StartsEmptyWithZeroZAndNoMeasure)
{
    ComPtr<IPoint> p = NewPoint();
    EXPECT_TRUE(IsEmpty(p.Get()));
    // The starting values differ from the expected 0 and NaN, so a getter that leaves them alone
    // is caught.
    double z = 1, m = 0;
    p->get_Z(&z);
    p->get_M(&m);
    EXPECT_EQ(z, 0.0);
    EXPECT_TRUE(std::isnan(m));
    // M is set while the point is still empty and has to survive the later PutCoords.
    p->put_M(7);
    p->PutCoords(1, 2);
    EXPECT_FALSE(IsEmpty(p.Get()));
    p->get_M(&m);
    EXPECT_EQ(m, 7.0);
    p->SetEmpty();
    EXPECT_TRUE(IsEmpty(p.Get()));
}

TEST(Point, CloneAssignAndEquality)
{
    ComPtr<IPoint> p = NewPoint(1, 2);
    p->put_Z(3);
    ComPtr<IClone> copy;
    ASSERT_EQ(p.As<IClone>()->Clone(copy.Put()), S_OK);
    EXPECT_TRUE(Equal(p.Get(), copy.Get()));
    // Editing the clone must make the two unequal and leave the source's x at 1, which shows that
    // the clone holds its own coordinates.
    copy.As<IPoint>()->put_X(5);
    EXPECT_FALSE(Equal(p.Get(), copy.Get()));
    double x = 0;
    p->get_X(&x);
    EXPECT_EQ(x, 1.0);

    ComPtr<IPoint> target = NewPoint();
    ASSERT_EQ(target.As<IClone>()->Assign(p.As<IClone>().Get()), S_OK);
    EXPECT_TRUE(Equal(p.Get(), target.Get()));
    // Assign works only between matching kinds, so a point refuses the content of a polyline.
    EXPECT_EQ(target.As<IClone>()->Assign(NewPolyline().As<IClone>().Get()), E_INVALIDARG);
    VARIANT_BOOL same = VARIANT_FALSE;
    p.As<IClone>()->IsIdentical(p.As<IClone>().Get(), &same);
    EXPECT_EQ(same, VARIANT_TRUE);
}

TEST(Envelope, TheUnsetExtentIsEmpty)
{
    ComPtr<IEnvelope> e = NewEnvelope();
    EXPECT_TRUE(IsEmpty(e.Get()));
    // The bounds are given as xmin, ymin, xmax, ymax. Here xmin = 1 exceeds xmax = 0, so the
    // envelope stays empty, and its bounds read as NaN rather than as the numbers passed in.
    e->PutCoords(1, 0, 0, 1);
    EXPECT_TRUE(IsEmpty(e.Get()));
    double xmin = 0;
    e->get_XMin(&xmin);
    EXPECT_TRUE(std::isnan(xmin));
    e->PutCoords(-10, 5, 20, 8);
    EXPECT_FALSE(IsEmpty(e.Get()));
    double w = 0, h = 0;
    e->get_Width(&w);
    e->get_Height(&h);
    EXPECT_EQ(w, 30.0);
    EXPECT_EQ(h, 3.0);
}

TEST(Envelope, BoundsSetOneByOne)
{
    ComPtr<IEnvelope> e = NewEnvelope();
    e->put_XMin(1);
    e->put_YMin(2);
    // Three bounds do not make an extent. The envelope remains empty until the fourth is set.
    e->put_XMax(3);
    EXPECT_TRUE(IsEmpty(e.Get()));
    e->put_YMax(4);
    EXPECT_FALSE(IsEmpty(e.Get()));
}

TEST(Envelope, OfAGeometryCarriesZAndMRanges)
{
    // The second vertex has the lower y but the higher x, z and m, so the range of each ordinate
    // has to be found independently of the others.
    ComPtr<IGeometry> line = MakeLine({{{0, 5, 10, 1}, {4, -2, 30, 9}}}, true, true);
    ComPtr<IEnvelope> e;
    ASSERT_EQ(line->get_Envelope(e.Put()), S_OK);
    double xmin, ymin, xmax, ymax;
    e->QueryCoords(&xmin, &ymin, &xmax, &ymax);
    EXPECT_EQ(xmin, 0.0);
    EXPECT_EQ(ymin, -2.0);
    EXPECT_EQ(xmax, 4.0);
    EXPECT_EQ(ymax, 5.0);
    double zmin, zmax, mmin, mmax;
    ComPtr<IEnvelopeZM> zm = e.As<IEnvelopeZM>();
    zm->QueryZRange(&zmin, &zmax);
    zm->QueryMRange(&mmin, &mmax);
    EXPECT_EQ(zmin, 10.0);
    EXPECT_EQ(zmax, 30.0);
    EXPECT_EQ(mmin, 1.0);
    EXPECT_EQ(mmax, 9.0);
    VARIANT_BOOL aware = VARIANT_FALSE;
    e.As<IZAware>()->get_ZAware(&aware);
    EXPECT_EQ(aware, VARIANT_TRUE);
}

TEST(Envelope, UnionWidensAndIgnoresEmpty)
{
    ComPtr<IEnvelope> a = NewEnvelope();
    ComPtr<IEnvelope> b = NewEnvelope();
    b->PutCoords(0, 0, 1, 1);
    // The union with an empty envelope takes over the other extent as it is. If the unset bounds
    // took part in the minimum and maximum, the result could not equal b.
    ASSERT_EQ(a->Union(b.Get()), S_OK);
    EXPECT_TRUE(Equal(a.Get(), b.Get()));
    ComPtr<IEnvelope> c = NewEnvelope();
    c->PutCoords(-1, 0.5, 0.5, 3);
    // Bounds widen one by one: xmin = min(0, -1) = -1 and ymax = max(1, 3) = 3, while ymin = 0 and
    // xmax = 1 already reach further than the new envelope. The empty one added next changes
    // nothing.
    a->Union(c.Get());
    a->Union(NewEnvelope().Get());
    double xmin, ymin, xmax, ymax;
    a->QueryCoords(&xmin, &ymin, &xmax, &ymax);
    EXPECT_EQ(xmin, -1.0);
    EXPECT_EQ(ymin, 0.0);
    EXPECT_EQ(xmax, 1.0);
    EXPECT_EQ(ymax, 3.0);
}

TEST(PointCollection, TwoPartsOfThreeAndTwoVertices)
{
    ComPtr<IGeometry> line = MakeLine({{{0, 0}, {1, 0}, {2, 0}}, {{5, 5}, {6, 6}}});
    ComPtr<IPointCollection> points = line.As<IPointCollection>();
    std::int32_t n = 0;
    points->get_PointCount(&n);
    EXPECT_EQ(n, 5);
    ComPtr<IPartCollection> parts = line.As<IPartCollection>();
    ASSERT_EQ(PartCountOf(line.Get()), 2);
    const std::int32_t expected[] = {3, 2};
    for (std::int32_t k = 0; k < 2; ++k)
    {
        ComPtr<IGeometry> part;
        ASSERT_EQ(parts->get_Part(k, part.Put()), S_OK);
        std::int32_t type = 0, count = 0;
        part->get_GeometryType(&type);
        EXPECT_EQ(type, kGeometryPath);
        part.As<IPointCollection>()->get_PointCount(&count);
        EXPECT_EQ(count, expected[k]);
    }
    ComPtr<IGeometry> part;
    // With two parts the valid indexes are 0 and 1, so the count itself is already out of range.
    EXPECT_EQ(parts->get_Part(2, part.Put()), E_INVALIDARG);
}

TEST(PointCollection, APartHandedOutIsACopy)
{
    ComPtr<IGeometry> line = MakeLine({{{0, 0}, {1, 0}}});
    ComPtr<IGeometry> part;
    ASSERT_EQ(line.As<IPartCollection>()->get_Part(0, part.Put()), S_OK);
    // The new vertex goes to the copy only, and the line keeps its two vertices.
    part.As<IPointCollection>()->AddPoint(NewPoint(9, 9).Get());
    EXPECT_EQ(VerticesOf(line.Get()).size(), 2u);
}

TEST(PointCollection, EditingVertices)
{
    ComPtr<IGeometry> line = NewPolyline();
    ComPtr<IGeometryCollection> collection = line.As<IGeometryCollection>();
    ASSERT_TRUE(collection);
    // A new polyline reached only through its geometry collection takes points too.
    collection->AddPoint(NewPoint(0, 0).Get());
    collection->AddPoint(NewPoint(1, 0).Get());
    EXPECT_EQ(PartCountOf(line.Get()), 1);
    // An empty point has no position to store, so it is refused and the line keeps its two
    // vertices.
    EXPECT_EQ(collection->AddPoint(NewPoint().Get()), E_INVALIDARG);
    ComPtr<IPoint> p = NewPoint(1, 1);
    p->put_M(4);
    // The replacement brings an M of 4 to a line that had no measures, so the untouched vertex
    // must read NaN rather than 0.
    ASSERT_EQ(collection->UpdatePoint(1, p.Get()), S_OK);
    ExpectVertices(VerticesOf(line.Get()), {{0, 0, 0, kNaN}, {1, 1, 0, 4}}, false, true);
    EXPECT_EQ(collection->UpdatePoint(2, p.Get()), E_INVALIDARG);

    // Appending a whole collection continues the last part.
    ASSERT_EQ(
        collection->AddPointCollection(MakeLine({{{2, 2}, {3, 3}}}).As<IPointCollection>().Get()),
        S_OK);
    EXPECT_EQ(PartCountOf(line.Get()), 1);
    EXPECT_EQ(VerticesOf(line.Get()).size(), 4u);
    // The arguments are a first index and a count. From (0,0), (1,1), (2,2), (3,3) this removes
    // the middle two. The later call for five vertices from index 1 runs past the end and is
    // refused as a whole, not shortened.
    ASSERT_EQ(collection->RemovePoints(1, 2), S_OK);
    ExpectVertices(VerticesOf(line.Get()), {{0, 0}, {3, 3}});
    EXPECT_EQ(collection->RemovePoints(1, 5), E_INVALIDARG);
}

TEST(PointCollection, RemovingAWholePartDropsIt)
{
    ComPtr<IGeometry> line = MakeLine({{{0, 0}, {1, 0}}, {{5, 5}, {6, 6}}, {{8, 8}, {9, 9}}});
    // Indexes run on across parts, so this removes (1,0), (5,5) and (6,6). The second part loses
    // all its vertices and disappears, while the first keeps the single vertex (0,0) and still
    // counts as a part.
    ASSERT_EQ(line.As<IPointCollection>()->RemovePoints(1, 3), S_OK);
    EXPECT_EQ(PartCountOf(line.Get()), 2);
    ExpectVertices(VerticesOf(line.Get()), {{0, 0}, {8, 8}, {9, 9}});
}

TEST(GeometryCollection, AppendsPartsOfTheSameFamilyOnly)
{
    ComPtr<IGeometry> target = MakeLine({{{0, 0}, {1, 0}}});
    ComPtr<IGeometryCollection> collection = target.As<IGeometryCollection>();
    // The two parts of the added line are appended separately, which gives 1 + 2 = 3 geometries.
    ASSERT_EQ(collection->AddGeometry(MakeLine({{{2, 2}, {3, 3}}, {{4, 4}, {5, 5}}}).Get()), S_OK);
    std::int32_t count = 0;
    collection->get_GeometryCount(&count);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(collection->AddGeometry(NewPoint(1, 1).Get()), E_INVALIDARG);
    EXPECT_EQ(collection->AddGeometry(NewPolygon().Get()), E_INVALIDARG);
    // Removes two geometries starting at index 0, which leaves only the last appended part.
    ASSERT_EQ(collection->RemoveGeometries(0, 2), S_OK);
    ExpectVertices(VerticesOf(target.Get()), {{4, 4}, {5, 5}});

    ComPtr<IGeometryCollection> multipoint = NewMultipoint().As<IGeometryCollection>();
    ASSERT_EQ(multipoint->AddGeometry(NewPoint(1, 2).Get()), S_OK);
    multipoint->get_GeometryCount(&count);
    EXPECT_EQ(count, 1);
}

TEST(VertexAccess, ConsecutiveVerticesInBulk)
{
    ComPtr<IGeometry> line = MakeLine({{{0, 0, 1}, {1, 2, 3}, {4, 5, 6}}}, true);
    ComPtr<IVertexAccess> access = line.As<IVertexAccess>();
    ASSERT_TRUE(access);
    WKSPointZ pair[2];
    // Reads two vertices starting at index 1. The caller's array must have room for the requested
    // count.
    ASSERT_EQ(access->QueryWKSPointZs(1, 2, pair), S_OK);
    EXPECT_EQ(pair[0].X, 1.0);
    EXPECT_EQ(pair[1].Z, 6.0);
    WKSPoint xy[2];
    ASSERT_EQ(access->QueryWKSPoints(0, 2, xy), S_OK);
    EXPECT_EQ(xy[1].Y, 2.0);
    // Vertices 2 and 3 are asked for, but the last index is 2, so the call fails instead of
    // returning a shorter run.
    EXPECT_EQ(access->QueryWKSPoints(2, 2, xy), E_INVALIDARG);
    std::int32_t n = 0;
    access->get_PointCount(&n);
    EXPECT_EQ(n, 3);
}

TEST(Geometry, EqualityComparesAwarenessAndCoordinates)
{
    const std::vector<std::vector<Vertex>> parts = {{{0, 0, 1}, {1, 1, 2}}};
    ComPtr<IGeometry> a = MakeLine(parts, true);
    ComPtr<IGeometry> b = MakeLine(parts, true);
    // Built from the same vertices and differing only in the Z flag, which is enough to make the
    // lines unequal.
    ComPtr<IGeometry> flat = MakeLine(parts, false);
    EXPECT_TRUE(Equal(a.Get(), b.Get()));
    EXPECT_FALSE(Equal(a.Get(), flat.Get()));
    ComPtr<IClone> copy;
    ASSERT_EQ(a.As<IClone>()->Clone(copy.Put()), S_OK);
    EXPECT_TRUE(Equal(a.Get(), copy.Get()));
    // Changes the source after cloning, so the comparison also shows that the clone did not
    // follow.
    a.As<IZAware>()->DropZs();
    EXPECT_FALSE(Equal(a.Get(), copy.Get()));
}

TEST(Wks, EnvelopeMembers)
{
    // The expected partner of a corner is its index with the bits of value 2 and 4 flipped: 0
    // becomes 6 and 5 becomes 3. Applying the mapping twice leads back to the start.
    const std::int32_t opposite[] = {6, 7, 4, 5, 2, 3, 0, 1};
    for (std::int32_t c = 0; c < 8; ++c)
        EXPECT_EQ(WKSEnvelopeZ::OppositeCorner(c), opposite[c]);
    WKSEnvelopeZ e{};
    // The corners are passed in the wrong order on purpose. PutCoords has to sort each axis,
    // giving XMin = min(3, 1) = 1 and ZMax = max(5, 0) = 5.
    e.PutCoords(WKSPointZ{3, 4, 5}, WKSPointZ{1, 2, 0});
    EXPECT_EQ(e.XMin, 1.0);
    EXPECT_EQ(e.ZMax, 5.0);
    EXPECT_TRUE(e.ValidZ());
    e.SetInvalidZ();
    EXPECT_FALSE(e.ValidZ());
    std::uint64_t bits = 0;
    // NaN never compares equal, not even to itself, so the exact bit pattern is checked through an
    // integer copy.
    std::memcpy(&bits, &e.ZMin, sizeof bits);
    EXPECT_EQ(bits, 0x7FF8000000000001ull);
    EXPECT_EQ(e.ZMax, 5.0);
    // An invalid Z range does not make the envelope empty. A NaN in XMin does, as the copy shows
    // further down.
    EXPECT_FALSE(e.IsEmpty());
    WKSEnvelopeZ copy{};
    copy = e;
    EXPECT_EQ(copy.XMin, 1.0);
    EXPECT_EQ(copy.YMax, 4.0);
    EXPECT_FALSE(copy.ValidZ());
    copy.XMin = std::numeric_limits<double>::quiet_NaN();
    EXPECT_TRUE(copy.IsEmpty());
    EXPECT_FALSE(e.IsEmpty());
}

TEST(Wkb, RoundTripsEveryKindWithZAndM)
{
    // The set mixes lines with several parts, a polygon with two rings, a multipoint, and points
    // with and without coordinates, in different combinations of Z and M. Equality also compares
    // awareness, so the flags must survive the bytes too.
    std::vector<ComPtr<IGeometry>> shapes;
    shapes.push_back(
        MakeLine({{{0, 0, 1, 2}, {1, 1, 3, 4}}, {{5, 5, 0, 0}, {6, 7, 8, 9}}}, true, true));
    shapes.push_back(MakeLine({{{0, 0}, {1, 1}}}, false, true));
    ComPtr<IGeometry> g;
    BuildGeometry(kGeometryPolygon, {{{0, 0}, {4, 0}, {4, 4}, {0, 0}}, {{1, 1}, {2, 1}, {1, 1}}},
                  false, false, nullptr, g.Put());
    shapes.push_back(g);
    BuildGeometry(kGeometryMultipoint, {{{0, 0, 5}, {1, 1, 6}}}, true, false, nullptr, g.Put());
    shapes.push_back(g);
    shapes.push_back(ComPtr<IGeometry>(NewPoint(3, 4).Get()));
    shapes.push_back(ComPtr<IGeometry>(NewPoint().Get()));
    for (const auto& shape : shapes)
    {
        std::vector<std::uint8_t> wkb;
        ASSERT_EQ(GeometryToWkb(shape.Get(), &wkb), S_OK);
        ComPtr<IGeometry> back;
        ASSERT_EQ(GeometryFromWkb(wkb.data(), wkb.size(), nullptr, back.Put()), S_OK);
        EXPECT_TRUE(Equal(shape.Get(), back.Get()));
    }
}

TEST(Wkb, RejectsMalformedData)
{
    std::vector<std::uint8_t> wkb;
    ASSERT_EQ(GeometryToWkb(MakeLine({{{0, 0}, {1, 1}}}).Get(), &wkb), S_OK);
    ComPtr<IGeometry> back;
    // The length has to match exactly: one byte missing and one byte too many are both refused.
    EXPECT_EQ(GeometryFromWkb(wkb.data(), wkb.size() - 1, nullptr, back.Put()), E_INVALIDARG);
    std::vector<std::uint8_t> longer = wkb;
    longer.push_back(0);
    EXPECT_EQ(GeometryFromWkb(longer.data(), longer.size(), nullptr, back.Put()), E_INVALIDARG);
    // A point count far beyond the data.
    std::vector<std::uint8_t> huge = {1, 2, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0x7F};
    // The data ends right after the count, so the reader has to check the claimed number against
    // the bytes that remain.
    EXPECT_EQ(GeometryFromWkb(huge.data(), huge.size(), nullptr, back.Put()), E_INVALIDARG);
    std::vector<std::uint8_t> unknown = {1, 7, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(GeometryFromWkb(unknown.data(), unknown.size(), nullptr, back.Put()), E_INVALIDARG);
    // Envelopes can be compared and cloned like other geometries, but the writer refuses them.
    EXPECT_EQ(GeometryToWkb(NewEnvelope().Get(), &wkb), E_INVALIDARG);
}
} // namespace
} // namespace rovadel::host::test
