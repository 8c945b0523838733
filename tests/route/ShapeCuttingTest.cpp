/*
 * Checks cutting a polyline between two percentages of its length, and the helpers that find a
 * segment or a point along it. The fixture holds one SPolylineBuffer whose calculator measures on
 * a plane, so expected points follow from simple arithmetic on the coordinates. Cut sends a shape
 * through ExtractShapePart with that buffer, and PointsOf reads the result back as values that can
 * be compared and printed. Several tests call the lower-level functions directly to reach inputs
 * that a shape would not bring there.
 */
#include "route/ShapeCutting.h"

#include "route/CDirShapeIm.h"
#include "support/route/PlanarCalculator.h"

#include <functional>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

namespace
{
// Gives the test framework equality and printing for a point. Equality has no tolerance, so an
// expected coordinate must be exactly what the arithmetic yields.
struct XY
{
    double x;
    double y;
    friend bool operator==(const XY& a, const XY& b) { return a.x == b.x && a.y == b.y; }
    friend std::ostream& operator<<(std::ostream& os, const XY& p)
    {
        return os << "(" << p.x << ", " << p.y << ")";
    }
};

std::vector<XY> PointsOf(const CShapeF64I& shape)
{
    std::uint32_t count = shape.GetPointCount();
    std::vector<SPointF64> points(count);
    std::uint32_t copied = 0;
    // An empty shape has no vertex 0 to query, and data() of an empty vector may be null.
    if (count != 0)
    {
        EXPECT_TRUE(shape.QueryPoints(0, points.data(), count, copied));
    }
    std::vector<XY> out;
    out.reserve(points.size());
    for (const SPointF64& p : points)
        out.push_back({p.x, p.y});
    return out;
}

class ShapeCutting : public testing::Test
{
  protected:
    // The fixture keeps its own pointer to the calculator that the buffer uses, so a test can
    // switch on its failure or read its call count between cuts.
    ShapeCutting() : calculator(MakePlanarCalculator()) { buffer.calculator = calculator; }
    // Each test gets a fresh fixture, so reuse of the buffer can be seen only between cuts of the
    // same test.
    ~ShapeCutting() override { FreePolylineBuffer(buffer); }

    // Returns copies of the points, so the part may go away on return. Exceptions pass through,
    // which ErrorOf relies on.
    std::vector<XY> Cut(const CMyUnkPtr<CDirShapeI>& shape, double from, double to)
    {
        CMyUnkPtr<CDirShapeI> part;
        ExtractShapePart(buffer, shape, from, to, part);
        return PointsOf(*part);
    }

    CMyUnkPtr<PlanarCalculator> calculator;
    SPolylineBuffer buffer;
};

// Turns a missing exception into a text of its own, so that it shows up as an ordinary string
// mismatch.
std::string ErrorOf(const std::function<void()>& action)
{
    try
    {
        action();
    }
    catch (const std::exception& e)
    {
        return e.what();
    }
    return "no exception";
}

// from and to are percentages of the line's length, 0 to 100.
struct CutCase
{
    const char* name;
    std::vector<SPointF64> line;
    double from;
    double to;
    std::vector<XY> expected;
};
} // namespace

// A cut from 0 to 100 hands back the input object itself instead of a copy, and does so without
// measuring any length.
TEST_F(ShapeCutting, WholeLineIsTheSameShapeObject)
{
    CMyUnkPtr<CDirShapeI> line = Polyline({{0, 0}, {4, 0}});
    CMyUnkPtr<CDirShapeI> part;
    ExtractShapePart(buffer, line, 0, 100, part);
    EXPECT_EQ(part.Get(), line.Get());
    EXPECT_EQ(calculator->calls, 0);
}

TEST_F(ShapeCutting, CutsBetweenPercentages)
{
    // Two segments of length 2, 4 in all: 25% is (1,0), 50% is exactly the inner vertex and 75% is
    // (2,1). A cut of zero length still yields two equal points, so the result remains a line.
    const std::vector<SPointF64> bent = {{0, 0}, {2, 0}, {2, 2}};
    const CutCase cases[] = {
        {"quarter to three quarters of a segment", {{0, 0}, {4, 0}}, 25, 75, {{1, 0}, {3, 0}}},
        {"up to an inner vertex, not doubled", bent, 0, 50, {{0, 0}, {2, 0}}},
        {"from an inner vertex, not doubled", bent, 50, 100, {{2, 0}, {2, 2}}},
        {"across an inner vertex", bent, 25, 75, {{1, 0}, {2, 0}, {2, 1}}},
        {"equal percentages give the point twice", {{0, 0}, {4, 0}}, 50, 50, {{2, 0}, {2, 0}}},
        {"start to start of a three-vertex line (no underflow)", bent, 0, 0, {{0, 0}, {0, 0}}},
        {"end to end", bent, 100, 100, {{2, 2}, {2, 2}}},
        {"start to an inner point", bent, 0, 75, {{0, 0}, {2, 0}, {2, 1}}},
        {"one-vertex line to its end (no underflow)", {{3, 3}}, 0, 100, {{3, 3}}},
        {"one-vertex line inside (no underflow)", {{3, 3}}, 20, 100, {{3, 3}, {3, 3}}},
        {"one-vertex line at its end (no underflow)", {{3, 3}}, 100, 100, {{3, 3}, {3, 3}}},
    };
    for (const CutCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Cut(Polyline(c.line), c.from, c.to), c.expected);
    }
}

TEST_F(ShapeCutting, MultipartLineIsCutOverAllItsVerticesIntoOnePart)
{
    // Two parts, (0,0)-(2,0) and (2,1)-(4,1): the cut runs over every vertex in order, so the
    // one-mile step between the parts counts towards the length (5 miles in all).
    CMyUnkPtr<CDirShapeIm> line = MakeMyUnk<CDirShapeIm>();
    line->EnsureShape();
    // The counts must be set first, because the part and point setters throw for an index beyond
    // them.
    line->SetPointCount(4);
    line->SetPartCount(2);
    line->SetPartPointCount(0, 2);
    line->SetPartPointCount(1, 2);
    const SPointF64 points[4] = {{0, 0}, {2, 0}, {2, 1}, {4, 1}};
    line->SetPoints(0, points, 4);

    CMyUnkPtr<CDirShapeI> part;
    // Of 5 miles, 20% is 1 mile, the middle of the first part, and 80% is 4 miles: 2 on the first
    // part, 1 on the step and 1 on the second part, giving (3,1).
    ExtractShapePart(buffer, line, 20, 80, part);
    EXPECT_EQ(PointsOf(*part), (std::vector<XY>{{1, 0}, {2, 0}, {2, 1}, {3, 1}}));
    EXPECT_EQ(part->GetPartCount(), 1u);
    // 40% is 2 miles, the last vertex of the first part, and 60% is 3 miles, the first vertex of
    // the second, so neither cut includes any of the step.
    EXPECT_EQ(Cut(line, 0, 40), (std::vector<XY>{{0, 0}, {2, 0}}));
    EXPECT_EQ(Cut(line, 60, 100), (std::vector<XY>{{2, 1}, {4, 1}}));
}

TEST_F(ShapeCutting, CutOfOneVertexLineGuardsAgainstIndexUnderflow)
{
    CMyUnkPtr<CDirShapeI> part;
    const SPointF64 only{1, 2};
    const double value = 9;
    // One vertex makes no segment, so there is no previous vertex to interpolate from; the vertex
    // is given twice instead.
    CutPolyline(buffer, &only, &value, 1, 100, 100, part);
    EXPECT_EQ(PointsOf(*part), (std::vector<XY>{{1, 2}, {1, 2}}));
    double values[2] = {};
    ASSERT_TRUE(part->QueryValues(0, 2, values));
    // The array starts as zeros, so 9 proves that the repeated point received its value too.
    EXPECT_EQ(values[1], 9);
}

TEST_F(ShapeCutting, ValuesAreInterpolatedAlongTheCut)
{
    CMyUnkPtr<CDirShapeI> line = Polyline({{0, 0}, {2, 0}, {2, 2}}, {10, 20, 40});
    CMyUnkPtr<CDirShapeI> part;
    // The cut starts halfway between values 10 and 20, giving 15, keeps 20 at the inner vertex,
    // and ends halfway between 20 and 40, giving 30.
    ExtractShapePart(buffer, line, 25, 75, part);
    ASSERT_TRUE(part->HasValues());
    double values[3] = {};
    ASSERT_TRUE(part->QueryValues(0, 3, values));
    EXPECT_EQ(values[0], 15);
    EXPECT_EQ(values[1], 20);
    EXPECT_EQ(values[2], 30);
}

TEST_F(ShapeCutting, BuffersAreReusedBetweenCuts)
{
    CMyUnkPtr<CDirShapeI> line = Polyline({{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}});
    Cut(line, 10, 90);
    const SPointF64* before = buffer.outputPoints.GetData();
    // Both cuts produce five points, two ends and three inner vertices, so the second one needs no
    // more room and the array must stay where it is.
    Cut(line, 20, 80);
    EXPECT_EQ(buffer.outputPoints.GetData(), before);
}

TEST_F(ShapeCutting, FailuresNameTheirCause)
{
    CMyUnkPtr<CDirShapeI> line = Polyline({{0, 0}, {4, 0}});
    calculator->fail = true;
    EXPECT_EQ(ErrorOf([&] { Cut(line, 10, 20); }), "User erro.");
    // Reset so that the errors below come from the missing vertices and not from the calculator.
    calculator->fail = false;

    CMyUnkPtr<CDirShapeIm> empty = MakeMyUnk<CDirShapeIm>();
    EXPECT_EQ(ErrorOf([&] { Cut(empty, 10, 20); }), "User erro.");
    CMyUnkPtr<CDirShapeI> part;
    // Called directly, the cut reports zero vertices with a different text than the shape-level
    // entry does, which tells the two checks apart.
    EXPECT_EQ(ErrorOf([&] { CutPolyline(buffer, nullptr, nullptr, 0, 10, 20, part); }),
              "Not implemented");
    SPointF64 p;
    EXPECT_EQ(ErrorOf([&] { GetShapePointAtFraction(buffer, *empty, 0.5, p); }), "User erro.");
}

// A distance on a boundary belongs to the end of the earlier segment: 2 gives segment 0 at
// fraction 1, so the zero-length segment 1 is never chosen. 3.5 lies 1.5 into the last segment of
// length 3, fraction 0.5, and 9 is clamped to the end of the line.
TEST(FindSegmentAtDistance, WalksTheSegments)
{
    const double lengths[] = {2, 0, 3};
    struct Case
    {
        double distance;
        std::uint32_t segment;
        double fraction;
    } cases[] = {{0, 0, 0}, {1, 0, 0.5}, {2, 0, 1.0}, {3.5, 2, 0.5}, {5, 2, 1.0}, {9, 2, 1.0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.distance);
        // Starting values that no case expects, so an output left unwritten fails the comparison.
        std::uint32_t segment = 99;
        double fraction = -1;
        FindSegmentAtDistance(lengths, 3, c.distance, segment, fraction);
        EXPECT_EQ(segment, c.segment);
        EXPECT_EQ(fraction, c.fraction);
    }
    std::uint32_t segment = 99;
    double fraction = -1;
    // Without segments the index still becomes 0; the fraction is not checked here.
    FindSegmentAtDistance(lengths, 0, 1, segment, fraction);
    EXPECT_EQ(segment, 0u);
}

// The position is a fraction from 0 to 1 here, not a percentage: 0.75 of length 4 is 3, one unit
// into the second segment. A line of one vertex answers that vertex.
TEST_F(ShapeCutting, PointAtFraction)
{
    CMyUnkPtr<CDirShapeI> line = Polyline({{0, 0}, {2, 0}, {2, 2}});
    const struct
    {
        double fraction;
        XY expected;
    } cases[] = {{0, {0, 0}}, {0.25, {1, 0}}, {0.75, {2, 1}}, {1, {2, 2}}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.fraction);
        SPointF64 p;
        GetShapePointAtFraction(buffer, *line, c.fraction, p);
        EXPECT_EQ((XY{p.x, p.y}), c.expected);
    }
    CMyUnkPtr<CDirShapeI> single = Polyline({{5, 6}});
    SPointF64 p;
    GetShapePointAtFraction(buffer, *single, 0.5, p);
    EXPECT_EQ((XY{p.x, p.y}), (XY{5, 6}));
}

TEST(ComputeEnvelope, NoPointsGiveTheEmptyEnvelope)
{
    // Filled with 3s so that fields left untouched would show. The empty envelope has 1 in left
    // and bottom, which keeps it distinct from the all-zero box of a point at the origin.
    SEnvelopeF64 envelope{3, 3, 3, 3};
    ComputeEnvelope(nullptr, 0, envelope);
    EXPECT_TRUE(envelope.IsEmpty());
    EXPECT_EQ(envelope.left, 1);
    EXPECT_EQ(envelope.bottom, 1);
}
