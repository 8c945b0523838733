/*
 * Checks the polyline and point shapes and the getters that hand shapes out. Shapes are built by
 * hand or with Polyline, sometimes edited through CDirShapeIm, and then read back through the
 * query methods. The tests pin down a convention: a query outside the data answers false, while a
 * write outside it throws. The getter tests also fix who shares an object, since one getter
 * returns the shape it holds and the others build a new one on each call.
 */
#include "core/CMyUnkWrap.h"
#include "route/CDirShapeIm.h"
#include "route/CGetDirectionShapeI.h"
#include "support/route/PlanarCalculator.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <stdexcept>
#include <vector>

namespace
{
// Reads the count first and then all points in one call; comparing copied with the count makes a
// short read fail here rather than in the calling test.
std::vector<SPointF64> PointsOf(CShapeF64I& shape)
{
    std::uint32_t count = 0;
    EXPECT_TRUE(shape.QueryPointCount(count));
    std::vector<SPointF64> points(count);
    std::uint32_t copied = 0;
    if (count != 0)
    {
        EXPECT_TRUE(shape.QueryPoints(0, points.data(), count, copied));
        EXPECT_EQ(copied, count);
    }
    return points;
}

// Expects one value per vertex, so the point count gives the size. The shape must have values, or
// the query's expectation fails.
std::vector<double> ValuesOf(const CDirShapeI& shape)
{
    std::vector<double> values(shape.GetPointCount());
    EXPECT_TRUE(shape.QueryValues(0, static_cast<std::uint32_t>(values.size()), values.data()));
    return values;
}

// Compares coordinates exactly. With an empty description the framework builds the failure text
// from the matcher's name and arguments.
MATCHER_P2(IsPoint, x, y, "") { return arg.x == x && arg.y == y; }

// The order is left, top, right, bottom, and top is the larger y.
void ExpectEnvelope(const SEnvelopeF64& e, double left, double top, double right, double bottom)
{
    EXPECT_EQ(e.left, left);
    EXPECT_EQ(e.top, top);
    EXPECT_EQ(e.right, right);
    EXPECT_EQ(e.bottom, bottom);
}
} // namespace

TEST(DirShape, EmptyPolylineHasTheEmptyEnvelopeAndNoVertices)
{
    CMyUnkPtr<CDirShapeIm> shape = MakeMyUnk<CDirShapeIm>();
    // Filled with 5s to show that the query overwrites every field. Empty is expressed by crossed
    // edges, with left 1 beyond right 0 and bottom 1 above top 0.
    SEnvelopeF64 envelope{5, 5, 5, 5};
    EXPECT_TRUE(shape->QueryEnvelope(envelope));
    ExpectEnvelope(envelope, 1, 0, 0, 1);
    EXPECT_TRUE(shape->IsEmpty());
    EXPECT_EQ(shape->GetPartCount(), 0u);
    SPointF64 p;
    std::uint32_t copied = 0;
    EXPECT_FALSE(shape->QueryPoints(0, &p, 1, copied));

    // Even once the underlying shape exists, having no vertices must still give the empty
    // envelope.
    shape->EnsureShape();
    EXPECT_TRUE(shape->QueryEnvelope(envelope));
    ExpectEnvelope(envelope, 1, 0, 0, 1);
}

TEST(DirShape, EnvelopeIsLeftTopRightBottomAndFollowsChanges)
{
    CMyUnkPtr<CDirShapeI> shape = Polyline({{2, 7}, {-1, 3}, {4, 5}});
    SEnvelopeF64 envelope;
    // This query comes before the edit, so an envelope remembered from it would be stale
    // afterwards.
    ASSERT_TRUE(shape->QueryEnvelope(envelope));
    ExpectEnvelope(envelope, -1, 7, 4, 3);

    // Polyline returns the read-only interface; the cast relies on the object behind it being a
    // CDirShapeIm.
    auto* editable = static_cast<CDirShapeIm*>(shape.Get());
    const SPointF64 far{10, -10};
    editable->SetPoints(1, &far, 1);
    ASSERT_TRUE(shape->QueryEnvelope(envelope));
    // Replacing (-1,3) by (10,-10) moves left from -1 back to 2, so the envelope has to be worked
    // out anew and not merely widened.
    ExpectEnvelope(envelope, 2, 7, 10, -10);
}

// Until a point is set, the shape counts as empty and its queries answer false. Afterwards it acts
// as a shape of one vertex whose envelope has no width or height.
TEST(DirShape, PointShapeAnswersItsPointOrIsEmpty)
{
    CMyUnkPtr<CDirPointShapeIm> point = MakeMyUnk<CDirPointShapeIm>(true);
    EXPECT_TRUE(point->IsEmpty());
    EXPECT_EQ(point->GetPointCount(), 0u);
    SPointF64 p;
    EXPECT_FALSE(point->QueryPoint(p));
    double value = 0;
    EXPECT_FALSE(point->QueryValues(0, 1, &value));

    point->SetPoint({3, 4});
    point->SetValue(12.5);
    EXPECT_FALSE(point->IsEmpty());
    EXPECT_EQ(point->GetShapeType(), kShapeTypePoint);
    SEnvelopeF64 envelope;
    ASSERT_TRUE(point->QueryEnvelope(envelope));
    ExpectEnvelope(envelope, 3, 4, 3, 4);
    EXPECT_THAT(PointsOf(*point), testing::ElementsAre(IsPoint(3, 4)));
    ASSERT_TRUE(point->QueryValues(0, 1, &value));
    EXPECT_EQ(value, 12.5);
    std::uint32_t copied = 0;
    // Index 1 is already past the only point.
    EXPECT_FALSE(point->QueryPoints(1, &p, 1, copied));
}

TEST(DirShape, PartTableAndSinglePartCounts)
{
    CMyUnkPtr<CDirShapeIm> shape = MakeMyUnk<CDirShapeIm>();
    shape->EnsureShape();
    shape->SetPointCount(5);
    shape->SetPartCount(2);
    shape->SetPartPointCount(0, 3);
    shape->SetPartPointCount(1, 2);
    EXPECT_EQ(shape->GetPartCount(), 2u);
    std::uint32_t count = 0;
    ASSERT_TRUE(shape->GetPartPointCount(1, count));
    EXPECT_EQ(count, 2u);
    // Reading a part past the end answers false, whereas writing one throws.
    EXPECT_FALSE(shape->GetPartPointCount(2, count));
    EXPECT_THROW(shape->SetPartPointCount(2, 1), std::runtime_error);

    // Going back to one part leaves the vertices alone, so part 0 is given all five. Index 1,
    // valid a moment ago, must now be refused.
    shape->SetPartCount(1);
    shape->SetPartPointCount(0, 5);
    EXPECT_EQ(shape->GetPartCount(), 1u);
    ASSERT_TRUE(shape->GetPartPointCount(0, count));
    EXPECT_EQ(count, 5u);
    EXPECT_FALSE(shape->GetPartPointCount(1, count));
}

TEST(DirShape, WritesOutsideTheVerticesAreRefused)
{
    CMyUnkPtr<CDirShapeI> shape = Polyline({{0, 0}, {1, 1}}, {5, 6});
    auto* editable = static_cast<CDirShapeIm*>(shape.Get());
    const SPointF64 points[2] = {{9, 9}, {9, 9}};
    // The first write starts inside but would end at 3 of 2 vertices; the second starts right at
    // the end.
    EXPECT_THROW(editable->SetPoints(1, points, 2), std::runtime_error);
    EXPECT_THROW(editable->SetPoints(2, points, 1), std::runtime_error);
    // A refused write changes nothing, not even vertex 1, which the first range did cover.
    EXPECT_THAT(PointsOf(*shape), testing::ElementsAre(IsPoint(0, 0), IsPoint(1, 1)));
    double values[3] = {};
    EXPECT_FALSE(shape->QueryValues(1, 2, values));
    // At 16 bytes a point, 2^31 points need 2^35 bytes, which would wrap to 0 in 32-bit
    // arithmetic. The request must fail instead of yielding a tiny array.
    EXPECT_THROW(editable->SetPointCount(0x80000000u), std::bad_alloc);
    CMyUnkPtr<CDirShapeI> none;
    // Creating a shape from zero vertices throws; an empty shape has to be made directly.
    EXPECT_THROW(CreateDirShape(points, nullptr, 0, none), std::runtime_error);
}

// The getter hands out the very object it holds, so an edit to that object is seen by everyone who
// has it. Holding null is allowed and answers false.
TEST(ShapeGetters, HeldShapeIsHandedOutOrFalseWithoutOne)
{
    CMyUnkPtr<CDirShapeI> line = Polyline({{0, 0}, {1, 0}});
    CMyUnkPtr<CDirShapeI> out;
    EXPECT_TRUE(CreateGetDirectionShape(line)->GetShape(out));
    EXPECT_EQ(out.Get(), line.Get());
    EXPECT_FALSE(CreateGetDirectionShape(nullptr)->GetShape(out));
}

// Joining appends the vertices in the order added, without merging equal ends: 2 and 3 vertices
// give 5, with (1,0) twice, all in one part.
TEST(ShapeGetters, UnionKeepsSharedVerticesTwiceAndValuesOnlyWhenAllHaveThem)
{
    auto both = CreateGetDirectionShapeUnion();
    both->AddShape(Polyline({{0, 0}, {1, 0}}, {10, 11}));
    both->AddShape(Polyline({{1, 0}, {1, 1}, {2, 1}}, {11, 12, 13}));
    CMyUnkPtr<CDirShapeI> joined;
    ASSERT_TRUE(both->GetShape(joined));
    EXPECT_THAT(PointsOf(*joined), testing::ElementsAre(IsPoint(0, 0), IsPoint(1, 0), IsPoint(1, 0),
                                                        IsPoint(1, 1), IsPoint(2, 1)));
    ASSERT_TRUE(joined->HasValues());
    EXPECT_THAT(ValuesOf(*joined), testing::ElementsAre(10, 11, 11, 12, 13));
    EXPECT_EQ(joined->GetPartCount(), 1u);

    CMyUnkPtr<CDirShapeI> again;
    ASSERT_TRUE(both->GetShape(again));
    // Each call builds a new shape, so a result already handed out is not changed by later
    // additions.
    EXPECT_NE(again.Get(), joined.Get());

    // A union can grow after it was read. This line has no values, so the 7-vertex result drops
    // the values of the others as well.
    both->AddShape(Polyline({{2, 1}, {3, 1}}));
    ASSERT_TRUE(both->GetShape(joined));
    EXPECT_FALSE(joined->HasValues());
    EXPECT_EQ(joined->GetPointCount(), 7u);
}

TEST(ShapeGetters, UnionCopiesMoreThanOneChunk)
{
    std::vector<SPointF64> points;
    std::vector<double> values;
    // Each vertex carries its own index as x and twice that as value, so a gap or repeat where one
    // copied chunk meets the next would show.
    for (int i = 0; i < 2500; ++i)
    {
        points.push_back({static_cast<double>(i), 0});
        values.push_back(i * 2.0);
    }
    auto joined = CreateGetDirectionShapeUnion();
    joined->AddShape(Polyline(points, values));
    joined->AddShape(Polyline({{-1, -1}, {-2, -2}}, {7, 8}));
    CMyUnkPtr<CDirShapeI> shape;
    ASSERT_TRUE(joined->GetShape(shape));
    const std::vector<SPointF64> got = PointsOf(*shape);
    ASSERT_EQ(got.size(), 2502u);
    for (int i = 0; i < 2500; ++i)
        ASSERT_EQ(got[static_cast<std::size_t>(i)].x, i);
    EXPECT_THAT(got.back(), IsPoint(-2, -2));
    const std::vector<double> v = ValuesOf(*shape);
    // Index 2499 is the last vertex of the long line, 2 * 2499 = 4998; the short line fills 2500
    // and 2501.
    EXPECT_EQ(v[2499], 4998);
    EXPECT_EQ(v[2501], 8);
}

TEST(ShapeGetters, EmptyUnionAnswersFalseAndUnionOfEmptyPartsThrows)
{
    auto empty = CreateGetDirectionShapeUnion();
    CMyUnkPtr<CDirShapeI> shape;
    EXPECT_FALSE(empty->GetShape(shape));

    // A shape without vertices still counts as added, so the union no longer answers false but
    // throws when it has nothing to build from.
    CMyUnkPtr<CDirShapeIm> hollow = MakeMyUnk<CDirShapeIm>();
    empty->AddShape(hollow);
    // Caught by hand because the text matters as well as the type.
    try
    {
        empty->GetShape(shape);
        ADD_FAILURE() << "no exception";
    }
    catch (const std::runtime_error& e)
    {
        EXPECT_STREQ(e.what(), "Not implemented");
    }
}

// The point is delivered as a polyline with both vertices in the same place, so callers receive a
// line here too. Unlike the getter that holds a shape, this one shares nothing between calls.
TEST(ShapeGetters, DelayedPointGivesANewZeroLengthLineOnEveryCall)
{
    auto getter = CreateGetPointShapeDelayed({4, 5});
    CMyUnkPtr<CDirShapeI> first;
    CMyUnkPtr<CDirShapeI> second;
    ASSERT_TRUE(getter->GetShape(first));
    ASSERT_TRUE(getter->GetShape(second));
    EXPECT_NE(first.Get(), second.Get());
    EXPECT_EQ(first->GetShapeType(), kShapeTypePolyline);
    EXPECT_THAT(PointsOf(*first), testing::ElementsAre(IsPoint(4, 5), IsPoint(4, 5)));
}
