/*
 * Exercises lines as curves: cutting out a stretch, finding a point along the way, setting and
 * dropping measures, thinning out vertices and reversing. Two small fixture lines supply most of
 * the input, one with three vertices in a single part and one with two separate parts. Positions
 * are either map distances or ratios of the total length, chosen by a flag, and distance runs on
 * from one part to the next without counting the gap between them. Results are read back as flat
 * vertex lists together with the part count, because the list alone does not show where a part
 * ends.
 */
#include "host/geometry/Curve.h"

#include "GeometryTestSupport.h"
#include "host/geometry/Geometry.h"

#include <gtest/gtest.h>

namespace rovadel::host::test
{
namespace
{
// (0,0) (4,0) (10,0) with m = x and z = 10 x.
ComPtr<IGeometry> ThreeVertexLine()
{
    // A vertex is written as x, y, z, m, and the two flags turn on Z and M in that order. Z and M
    // grow in step with x, so an interpolated vertex is easy to predict: x = 7 must carry z = 70
    // and m = 7.
    return MakeLine({{{0, 0, 0, 0}, {4, 0, 40, 4}, {10, 0, 100, 10}}}, true, true);
}

// Two parts of length 10 each: (0,0)-(10,0) and (20,0)-(20,10).
ComPtr<IGeometry> TwoPartLine()
{
    // M reads 10 on both sides of the gap, just as the distance along the line does, so the
    // expected M of a cut equals its distance from the start.
    return MakeLine({{{0, 0, 0, 0}, {10, 0, 0, 10}}, {{20, 0, 0, 10}, {20, 10, 0, 20}}}, false,
                    true);
}

// Uses EXPECT rather than ASSERT because GoogleTest's fatal assertions only work in functions
// returning void. After a failure the caller still gets a pointer, which may be null.
ComPtr<ICurve> Subcurve(IGeometry* line, double from, double to, bool asRatio)
{
    ComPtr<ICurve> curve;
    EXPECT_EQ(QueryInterfaceAs(line, curve.Put()), S_OK);
    ComPtr<ICurve> piece;
    EXPECT_EQ(curve->GetSubcurve(from, to, asRatio ? VARIANT_TRUE : VARIANT_FALSE, piece.Put()),
              S_OK);
    return piece;
}

struct SubcurveCase
{
    // Becomes the suffix of the generated test name, so it must be unique among the cases and hold
    // no spaces or punctuation.
    const char* name;
    double from;
    double to;
    // Decides how from and to are read. On the line of length 10, 0.3 as a ratio means distance 3,
    // while 3 with the flag off is that distance directly.
    bool asRatio;
    std::vector<Vertex> expected;
};

class SubcurveOfOnePart : public ::testing::TestWithParam<SubcurveCase>
{
};

// Cut ends are interpolated within their segment. Ratio 0.3 gives distance 3, three quarters of
// the way from x = 0 to x = 4, so z = 0.75 * 40 = 30. Ratio 0.7 gives distance 7, halfway from x =
// 4 to x = 10, so z = 40 + 0.5 * 60 = 70. The vertex at x = 4 lies between them and is carried
// over unchanged.
TEST_P(SubcurveOfOnePart, GivesTheStretchWithZAndMInterpolated)
{
    const SubcurveCase& c = GetParam();
    ComPtr<ICurve> piece = Subcurve(ThreeVertexLine().Get(), c.from, c.to, c.asRatio);
    EXPECT_EQ(PartCountOf(piece.Get()), 1);
    ExpectVertices(VerticesOf(piece.Get()), c.expected, true, true);
}

// Positions outside the line are clamped to its ends, so -5 becomes 0 and 50 becomes 10. When both
// ends fall on the same place the piece still has two vertices, which are equal. A cut that lands
// on an existing vertex yields that vertex once.
INSTANTIATE_TEST_SUITE_P(
    Cases,
    SubcurveOfOnePart,
    ::testing::Values(
        SubcurveCase{"Ratios03To07", 0.3, 0.7, true, {{3, 0, 30, 3}, {4, 0, 40, 4}, {7, 0, 70, 7}}},
        // Against the digitised direction: the piece runs from the larger ratio to the smaller.
        SubcurveCase{
            "Ratios07To03Reversed", 0.7, 0.3, true, {{7, 0, 70, 7}, {4, 0, 40, 4}, {3, 0, 30, 3}}},
        SubcurveCase{"DistanceBeforeStartClamped", -5, 3, false, {{0, 0, 0, 0}, {3, 0, 30, 3}}},
        SubcurveCase{"DistancePastEndClamped", 8, 50, false, {{8, 0, 80, 8}, {10, 0, 100, 10}}},
        SubcurveCase{
            "BothPastEndGiveEndPointTwice", 20, 30, false, {{10, 0, 100, 10}, {10, 0, 100, 10}}},
        SubcurveCase{
            "EqualRatiosGiveTwoEqualVertices", 0.5, 0.5, true, {{5, 0, 50, 5}, {5, 0, 50, 5}}},
        SubcurveCase{
            "StartOnInnerVertexNotDuplicated", 4, 10, false, {{4, 0, 40, 4}, {10, 0, 100, 10}}},
        SubcurveCase{"WholeLine", 0, 1, true, {{0, 0, 0, 0}, {4, 0, 40, 4}, {10, 0, 100, 10}}}),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });

TEST(Subcurve, OverTheJointOfTwoPartsKeepsThePartsApart)
{
    // The total length is 20, so the cut runs from 5 to 15. The first 10 units use up the first
    // part, and the remaining 5 end at (20,5) in the second. No segment may be drawn across the
    // gap from (10,0) to (20,0).
    ComPtr<ICurve> piece = Subcurve(TwoPartLine().Get(), 0.25, 0.75, true);
    EXPECT_EQ(PartCountOf(piece.Get()), 2);
    ExpectVertices(VerticesOf(piece.Get()),
                   {{5, 0, 0, 5}, {10, 0, 0, 10}, {20, 0, 0, 10}, {20, 5, 0, 15}}, false, true);
}

TEST(Subcurve, ReversedOverTheJointReversesPartsAndVertices)
{
    ComPtr<ICurve> piece = Subcurve(TwoPartLine().Get(), 15, 5, false);
    EXPECT_EQ(PartCountOf(piece.Get()), 2);
    ExpectVertices(VerticesOf(piece.Get()),
                   {{20, 5, 0, 15}, {20, 0, 0, 10}, {10, 0, 0, 10}, {5, 0, 0, 5}}, false, true);
}

TEST(Subcurve, EndingOnTheJointTakesNothingOfTheNextPart)
{
    // Distance 10 is both the end of the first part and the start of the second. Taking the second
    // as well would add a part with no length.
    ComPtr<ICurve> piece = Subcurve(TwoPartLine().Get(), 5, 10, false);
    EXPECT_EQ(PartCountOf(piece.Get()), 1);
    ExpectVertices(VerticesOf(piece.Get()), {{5, 0}, {10, 0}});
}

TEST(Subcurve, KeepsAwarenessAndGivesAPolyline)
{
    ComPtr<ICurve> piece = Subcurve(ThreeVertexLine().Get(), 0.1, 0.2, true);
    std::int32_t type = 0;
    piece->get_GeometryType(&type);
    EXPECT_EQ(type, kGeometryPolyline);
    VARIANT_BOOL z = VARIANT_FALSE, m = VARIANT_FALSE;
    piece.As<IZAware>()->get_ZAware(&z);
    piece.As<IMAware>()->get_MAware(&m);
    EXPECT_EQ(z, VARIANT_TRUE);
    EXPECT_EQ(m, VARIANT_TRUE);
}

TEST(Subcurve, ThreeDMeasuresAlongZ)
{
    // 2D length 3, 3D length 5.
    ComPtr<IGeometry> line = MakeLine({{{0, 0, 0}, {3, 0, 4}}}, true);
    ComPtr<ICurve3D> curve3d = line.As<ICurve3D>();
    ASSERT_TRUE(curve3d);
    double length3d = 0;
    curve3d->get_Length3D(&length3d);
    EXPECT_DOUBLE_EQ(length3d, 5.0);
    ComPtr<ICurve> piece;
    // Half of the 3D length 5 is the middle of the segment, x = 1.5 and z = 2. Measured in plan,
    // 2.5 would have landed at x = 2.5 instead.
    ASSERT_EQ(curve3d->GetSubcurve3D(0, 2.5, VARIANT_FALSE, piece.Put()), S_OK);
    ExpectVertices(VerticesOf(piece.Get()), {{0, 0, 0}, {1.5, 0, 2}}, true);
    ASSERT_EQ(curve3d->GetSubcurve3D(0.5, 1.0, VARIANT_TRUE, piece.Put()), S_OK);
    ExpectVertices(VerticesOf(piece.Get()), {{1.5, 0, 2}, {3, 0, 4}}, true);
}

TEST(Subcurve, OfAnEmptyLineIsEmpty)
{
    // The helper also expects S_OK here, so an empty line is valid input and not an error.
    ComPtr<ICurve> piece = Subcurve(NewPolyline().Get(), 0, 1, true);
    VARIANT_BOOL empty = VARIANT_FALSE;
    piece->get_IsEmpty(&empty);
    EXPECT_EQ(empty, VARIANT_TRUE);
}

TEST(PointAlong, HalfwayInterpolatesM)
{
    ComPtr<IGeometry> line = MakeLine({{{0, 0, 0, 10}, {10, 0, 0, 20}}}, false, true);
    ComPtr<ICurve> curve = line.As<ICurve>();
    ComPtr<IPoint> p = NewPoint();
    // The caller supplies the point and the query fills it in. Halfway along, M is 10 + 0.5 * (20
    // - 10) = 15, and the point must report itself as M aware.
    ASSERT_EQ(curve->QueryPointAlong(kExtendNone, 0.5, VARIANT_TRUE, p.Get()), S_OK);
    double x = 0, y = 0, m = 0;
    p->QueryCoords(&x, &y);
    p->get_M(&m);
    EXPECT_DOUBLE_EQ(x, 5.0);
    EXPECT_DOUBLE_EQ(y, 0.0);
    EXPECT_DOUBLE_EQ(m, 15.0);
    VARIANT_BOOL aware = VARIANT_FALSE;
    p.As<IMAware>()->get_MAware(&aware);
    EXPECT_EQ(aware, VARIANT_TRUE);
}

TEST(PointAlong, DistanceIsAMapDistanceWithoutTheRatioFlag)
{
    ComPtr<ICurve> curve = ThreeVertexLine().As<ICurve>();
    ComPtr<IPoint> p = NewPoint();
    // Read as a ratio, 0.5 would give x = 5. A distance beyond the end, such as 99 below, stops at
    // the last vertex.
    ASSERT_EQ(curve->QueryPointAlong(kExtendNone, 0.5, VARIANT_FALSE, p.Get()), S_OK);
    double x = 0;
    p->get_X(&x);
    EXPECT_DOUBLE_EQ(x, 0.5);
    ASSERT_EQ(curve->QueryPointAlong(kExtendNone, 99, VARIANT_FALSE, p.Get()), S_OK);
    p->get_X(&x);
    EXPECT_DOUBLE_EQ(x, 10.0);
}

TEST(PointAlong, OnTheJointAnswersTheEndOfTheEarlierPart)
{
    ComPtr<ICurve> curve = TwoPartLine().As<ICurve>();
    ComPtr<IPoint> p = NewPoint();
    // Both (10,0) and (20,0) lie at distance 10, and the tie goes to the part that ends there.
    ASSERT_EQ(curve->QueryPointAlong(kExtendNone, 10, VARIANT_FALSE, p.Get()), S_OK);
    double x = 0, y = 0;
    p->QueryCoords(&x, &y);
    EXPECT_DOUBLE_EQ(x, 10.0);
    EXPECT_DOUBLE_EQ(y, 0.0);
}

TEST(PointAlong, EmptyLineEmptiesThePointAndExtensionIsRefused)
{
    ComPtr<ICurve> curve = NewPolyline().As<ICurve>();
    // The point starts with coordinates, so finding it empty afterwards proves that the query
    // cleared it.
    ComPtr<IPoint> p = NewPoint(1, 2);
    ASSERT_EQ(curve->QueryPointAlong(kExtendNone, 0.5, VARIANT_TRUE, p.Get()), S_OK);
    VARIANT_BOOL empty = VARIANT_FALSE;
    p->get_IsEmpty(&empty);
    EXPECT_EQ(empty, VARIANT_TRUE);
    EXPECT_EQ(ThreeVertexLine().As<ICurve>()->QueryPointAlong(1, 0.5, VARIANT_TRUE, p.Get()),
              E_INVALIDARG);
}

TEST(Measures, BetweenTwoValuesFollowTheDistanceAlongAThreeVertexLine)
{
    // Lengths 3 and 4.
    ComPtr<IGeometry> line = MakeLine({{{0, 0}, {3, 0}, {3, 4}}});
    ComPtr<IMeasures> measures = line.As<IMeasures>();
    ASSERT_TRUE(measures);
    // The span of 70 is spread over length 7, which is 10 per unit. The middle vertex at distance
    // 3 therefore gets 100 + 30 = 130.
    ASSERT_EQ(measures->SetMsBetween(100, 170), S_OK);
    ExpectVertices(VerticesOf(line.Get()), {{0, 0, 0, 100}, {3, 0, 0, 130}, {3, 4, 0, 170}}, false,
                   true);
    VARIANT_BOOL aware = VARIANT_FALSE;
    line.As<IMAware>()->get_MAware(&aware);
    EXPECT_EQ(aware, VARIANT_TRUE);
    EXPECT_EQ(measures->SetMsBetween(0, kNaN), E_INVALIDARG);
}

TEST(Measures, DropMsLeavesAwarenessAndNoMeasures)
{
    ComPtr<IGeometry> line = ThreeVertexLine();
    // Dropping measures sets them to NaN but does not turn off M awareness, so the two have to be
    // checked separately.
    ASSERT_EQ(line.As<IMAware>()->DropMs(), S_OK);
    for (const Vertex& v : VerticesOf(line.Get()))
        EXPECT_TRUE(std::isnan(v.m));
    VARIANT_BOOL aware = VARIANT_FALSE;
    line.As<IMAware>()->get_MAware(&aware);
    EXPECT_EQ(aware, VARIANT_TRUE);
}

TEST(VertexReduction, KeepsZAndMOfTheKeptVertices)
{
    ComPtr<IGeometry> line =
        MakeLine({{{0, 0, 1, 10}, {5, 0.01, 2, 20}, {10, 0, 3, 30}, {10, 10, 4, 40}}}, true, true);
    // The second vertex is only 0.01 away from the straight line between its neighbours, below the
    // tolerance of 0.1, so it goes. The corner at (10,0) stays with its own z = 3 and m = 30.
    ASSERT_EQ(line.As<IVertexReduction>()->Generalize(0.1), S_OK);
    ExpectVertices(VerticesOf(line.Get()), {{0, 0, 1, 10}, {10, 0, 3, 30}, {10, 10, 4, 40}}, true,
                   true);
}

TEST(VertexReduction, ThreeDKeepsAVertexThatOnlyStandsOutInZ)
{
    // In plan the middle vertex lies exactly on the line between the ends, but it stands 50 above
    // it. Generalizing changes the line in place, so each variant is built afresh from these
    // parts.
    const std::vector<std::vector<Vertex>> parts = {{{0, 0, 0, 1}, {5, 0, 50, 2}, {10, 0, 0, 3}}};
    ComPtr<IGeometry> flat = MakeLine(parts, true, true);
    ASSERT_EQ(flat.As<IVertexReduction>()->Generalize(1.0), S_OK);
    EXPECT_EQ(VerticesOf(flat.Get()).size(), 2u);
    ComPtr<IGeometry> raised = MakeLine(parts, true, true);
    ASSERT_EQ(raised.As<IVertexReduction3D>()->Generalize3D(1.0), S_OK);
    ExpectVertices(VerticesOf(raised.Get()), parts[0], true, true);
}

TEST(VertexReduction, WorksPartByPartAndRejectsNegativeOffsets)
{
    ComPtr<IGeometry> line = MakeLine({{{0, 0}, {1, 0}, {2, 0}}, {{5, 5}, {6, 5.001}, {7, 5}}});
    // End points of both parts survive because parts are thinned separately. The vertex (6,5.001)
    // is 0.001 off its line, within the tolerance of 0.01.
    ASSERT_EQ(line.As<IVertexReduction>()->Generalize(0.01), S_OK);
    EXPECT_EQ(PartCountOf(line.Get()), 2);
    ExpectVertices(VerticesOf(line.Get()), {{0, 0}, {2, 0}, {5, 5}, {7, 5}});
    EXPECT_EQ(line.As<IVertexReduction>()->Generalize(-1), E_INVALIDARG);
}

TEST(Curve, LengthAndReverse)
{
    ComPtr<ICurve> curve = TwoPartLine().As<ICurve>();
    double length = 0;
    curve->get_Length(&length);
    EXPECT_DOUBLE_EQ(length, 20.0);
    ASSERT_EQ(curve->ReverseOrientation(), S_OK);
    // Reversing turns round the order of the parts as well as the vertices inside them, so the old
    // end (20,10) comes first.
    ExpectVertices(VerticesOf(curve.Get()), {{20, 10}, {20, 0}, {10, 0}, {0, 0}});
    EXPECT_EQ(PartCountOf(curve.Get()), 2);
}
} // namespace
} // namespace rovadel::host::test
