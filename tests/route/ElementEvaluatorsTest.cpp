/*
 * Tests the route element evaluators one at a time: what each answers for an element index once it
 * has its inputs, and what it answers when data is missing. Inputs come from fakes that return
 * listed values per index and count their requests, so the tests can also tell cached answers from
 * fresh ones. Paths are built from spans, the fractions of an edge that an element covers, because
 * azimuths and valencies change when an element starts or ends in the middle of its edge. The turn
 * and curve tests take listed bearings, so they do not depend on the shape calculations.
 */
#include "route/ElementEvaluators.h"

#include "ListedEvaluator.h"
#include "core/CMyUnkWrap.h"
#include "route/CAttributeEvalTemplates.h"
#include "route/CConcreetValencyAttrEvaluator.h"
#include "route/CPathElementIm.h"
#include "route/CPathIm.h"
#include "support/route/FakeDirectionsNetwork.h"
#include "support/route/PathBuilder.h"
#include "support/route/PlanarCalculator.h"

#include <cmath>
#include <gtest/gtest.h>
#include <map>
#include <stdexcept>
#include <utility>
#include <vector>

namespace
{
using rovadel::test::EdgeRecord;
using rovadel::test::PathOfRecords;

// A path of n edges, element i covering fractions spans[i] of its edge.
CMyUnkPtr<CPathI> PathOfSpans(const std::vector<std::pair<double, double>>& spans)
{
    std::vector<SNetworkElement> records;
    for (std::uint32_t i = 0; i < spans.size(); ++i)
        records.push_back(EdgeRecord(10 + i, 1, spans[i].first, spans[i].second));
    return PathOfRecords(records);
}

CMyUnkPtr<CPathI> WholeEdges(std::uint32_t n)
{
    return PathOfSpans(std::vector<std::pair<double, double>>(n, {0.0, 1.0}));
}

TEST(NormalizeAngle, BringsAnglesIntoTheRangeAboveTheBase)
{
    // The range includes the base and excludes base + 360, so 360 becomes 0. More than one turn
    // may be needed: -720.5 goes up by 3 * 360 to 359.5. With base -180, 190 becomes -170.
    const struct
    {
        double angle, base, expected;
    } cases[] = {{370.0, 0.0, 10.0}, {-10.0, 0.0, 350.0}, {360.0, 0.0, 0.0},  {0.0, 0.0, 0.0},
                 {-720.5, 0.0, 359.5}, {190.0, -180.0, -170.0}, {1080.0, 0.0, 0.0}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.angle << " from " << c.base);
        EXPECT_DOUBLE_EQ(NormalizeAngle(c.angle, c.base), c.expected);
    }
}

TEST(StringListsEqualNoCase, ComparesEveryIndexOfTheSecondListIgnoringCase)
{
    CMyVector<CMyString> a;
    a.Add(CMyString(u"Main"));
    a.Add(CMyString(u"STRASSE"));
    CMyVector<CMyString> b;
    b.Add(CMyString(u"main"));
    // The comparison runs over the second list, so it is not symmetric: STRASSE has no partner in
    // b here and the lists still count as equal. Argument order therefore matters to callers.
    EXPECT_TRUE(StringListsEqualNoCase(a, b));
    b.Add(CMyString(u"strasse"));
    EXPECT_TRUE(StringListsEqualNoCase(a, b));
    b.Add(CMyString(u"x"));
    EXPECT_FALSE(StringListsEqualNoCase(a, b)) << "an index the first list lacks counts as empty";
    CMyVector<CMyString> c;
    c.Add(CMyString(u"Maine"));
    EXPECT_FALSE(StringListsEqualNoCase(a, c));
}

TEST(SourceTypeEvaluator, ClassesOfTheRoadGroup)
{
    CMyUnkPtr<ListedEvaluator> group = MakeMyUnk<ListedEvaluator>();
    // The keys sit at the edges of the classes: 6 and 7, 9 and 10, 11 and 12, and 15 and 16 are
    // neighbours with different results.
    const std::map<std::int32_t, std::int32_t> expected = {
        {0, 0},  {3, 0},  {6, 0},  {7, -1}, {8, -1}, {9, -1}, {10, 1}, {11, 1},
        {12, 2}, {15, 2}, {16, -1}, {-1, -1}};
    std::uint32_t i = 0;
    // std::map iterates by ascending key, so road group -1 gets index 0 although it is written
    // last. The second loop walks the same map, which keeps index and expected type paired.
    for (const auto& [roadGroup, type] : expected)
        group->ints[i++] = roadGroup;
    CMyUnkPtr<CAttributeEvalI> eval = MakeMyUnk<CSourceTypeAttrEvaluator>(group);
    i = 0;
    for (const auto& [roadGroup, type] : expected)
    {
        SCOPED_TRACE(roadGroup);
        EXPECT_EQ(eval->GetInt(i++), type);
    }
    const std::uint32_t before = group->requests;
    eval->GetInt(0);
    EXPECT_EQ(group->requests, before + 1) << "not cached";
}

TEST(UTCShiftEvaluator, ShiftOfTheElementElseZero)
{
    CMyUnkPtr<CPathIm> path = MakeMyUnk<CPathIm>();
    for (int k = 0; k < 2; ++k)
    {
        CMyUnkPtr<CPathElementIm> element = MakeMyUnk<CPathElementIm>();
        element->Record() = EdgeRecord(1 + k);
        // Element 1 keeps an unset shift, which must read as 0, the same answer as for an index
        // past the path or after Clear.
        if (k == 0)
            element->SetUTCShift(-0.25);
        path->AddElement(element);
    }
    CMyUnkPtr<CAttributeEvalI> eval = MakeMyUnk<CUTCShiftAttrEvaluator>();
    eval->SetPath(path);
    EXPECT_DOUBLE_EQ(eval->GetDouble(0), -0.25);
    EXPECT_DOUBLE_EQ(eval->GetDouble(1), 0.0) << "no time-zone data";
    EXPECT_DOUBLE_EQ(eval->GetDouble(7), 0.0) << "past the path";
    eval->Clear();
    EXPECT_DOUBLE_EQ(eval->GetDouble(0), 0.0);
}

// FROMAZIMUTH and TOAZIMUTH over a network value of 11 and 22 and listed shapes.
class AzimuthEvaluator : public testing::Test
{
  protected:
    // A nonzero start asks for the bearing at the element's start, 0 for the one at its end, and
    // picks the matching network fake. A null evaluator stands for a source that is not available.
    CMyUnkPtr<CAttributeEvalI> Make(std::uint32_t start, bool network, bool shape)
    {
        return MakeMyUnk<CAzimuthAttrEvaluator>(
            start, shape ? CMyUnkPtr<CAttributeEvalI>(m_shape) : CMyUnkPtr<CAttributeEvalI>(),
            network ? CMyUnkPtr<CAttributeEvalI>(start != 0 ? m_netFrom : m_netTo)
                    : CMyUnkPtr<CAttributeEvalI>(),
            m_calculator);
    }

    CMyUnkPtr<ListedEvaluator> m_shape = MakeMyUnk<ListedEvaluator>();
    CMyUnkPtr<ListedEvaluator> m_netFrom = MakeMyUnk<ListedEvaluator>();
    CMyUnkPtr<ListedEvaluator> m_netTo = MakeMyUnk<ListedEvaluator>();
    CMyUnkPtr<PlanarCalculator> m_calculator = MakePlanarCalculator();
};

TEST_F(AzimuthEvaluator, NetworkValueAtEdgeEndsShapeInTheMiddleOfAnEdge)
{
    m_netFrom->fallbackDouble = 11.0;
    m_netTo->fallbackDouble = 22.0;
    // Element 0 covers the whole edge; element 1 starts at 40 percent of its edge and ends at its
    // end; its shape runs north-east then east.
    m_shape->shapes[1] = LineOf({{0, 0}, {1, 1}, {2, 1}});
    CMyUnkPtr<CPathI> path = PathOfSpans({{0.0, 1.0}, {0.4, 1.0}});
    CMyUnkPtr<CAttributeEvalI> from = Make(1, true, true);
    CMyUnkPtr<CAttributeEvalI> to = Make(0, true, true);
    from->SetPath(path);
    to->SetPath(path);
    EXPECT_DOUBLE_EQ(from->GetDouble(0), 11.0);
    EXPECT_DOUBLE_EQ(to->GetDouble(0), 22.0);
    EXPECT_NEAR(from->GetDouble(1), 45.0, 1e-9) << "from its own shape";
    EXPECT_DOUBLE_EQ(to->GetDouble(1), 22.0) << "ends at the edge's end";
    EXPECT_DOUBLE_EQ(from->GetDouble(5), 11.0) << "past the path the network answers";
    EXPECT_EQ(from->GetInt(1), 45) << "truncated";
}

TEST_F(AzimuthEvaluator, BearingsFromShapes)
{
    // Bearings run clockwise from north, and the end bearing looks back along the line: a line
    // running east has 90 at its start and 270 at its end. -1 means no bearing.
    const struct
    {
        const char* what;
        std::vector<SPointF64> points;
        double from, to;
    } cases[] = {
        {"east", {{0, 0}, {3, 0}}, 90.0, 270.0},
        {"north then west", {{0, 0}, {0, 2}, {-2, 2}}, 0.0, 90.0},
        {"south", {{0, 5}, {0, 1}}, 180.0, 0.0},
        // A 5 cm first segment with a third vertex: the bearing goes to the third vertex.
        {"short first segment, three points", {{0, 0}, {0.00003, 0}, {0.00003, 1}}, 0.0, 180.0},
        // With two points the short segment is all there is.
        {"short first segment, two points", {{0, 0}, {0.00003, 0}}, 90.0, 270.0},
        {"repeated vertex skipped", {{0, 0}, {0, 0}, {1, 0}}, 90.0, 270.0},
        {"one vertex repeated", {{1, 1}, {1, 1}}, -1.0, -1.0},
    };
    CMyUnkPtr<CAttributeEvalI> from = Make(1, false, true);
    CMyUnkPtr<CAttributeEvalI> to = Make(0, false, true);
    std::uint32_t i = 0;
    for (const auto& c : cases)
        m_shape->shapes[i++] = LineOf(c.points);
    CMyUnkPtr<CPathI> path = WholeEdges(i);
    from->SetPath(path);
    to->SetPath(path);
    i = 0;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The tolerance covers the three-point short segment, where the line to (0.00003, 1) is
        // about 0.0017 degrees off north; the short segment itself would give 90.
        EXPECT_NEAR(from->GetDouble(i), c.from, 0.01);
        EXPECT_NEAR(to->GetDouble(i), c.to, 0.01);
        ++i;
    }
}

TEST_F(AzimuthEvaluator, NoShapeOrNoSourceGivesNoBearing)
{
    CMyUnkPtr<CPathI> path = PathOfSpans({{0.4, 0.6}});
    CMyUnkPtr<CAttributeEvalI> shapeOnly = Make(1, false, true);
    shapeOnly->SetPath(path);
    EXPECT_DOUBLE_EQ(shapeOnly->GetDouble(0), -1.0);
    CMyUnkPtr<CAttributeEvalI> neither = Make(1, false, false);
    neither->SetPath(path);
    EXPECT_DOUBLE_EQ(neither->GetDouble(0), -1.0);
    CMyUnkPtr<CAttributeEvalI> networkOnly = Make(1, true, false);
    networkOnly->SetPath(path);
    EXPECT_DOUBLE_EQ(networkOnly->GetDouble(0), -1.0) << "mid-edge start, no shape";
}

TEST_F(AzimuthEvaluator, ShapeBearingOnDegreesFollowsTheGround)
{
    // At 60 degrees north a degree of longitude is half a degree of latitude on the ground: one
    // degree east and one north is about 26.6 degrees, not 45.
    m_shape->shapes[0] = LineOf({{10.0, 60.0}, {11.0, 61.0}});
    // Built directly and not with Make, because the fixture's calculator is planar and would give
    // 45 for this line.
    CMyUnkPtr<CAttributeEvalI> from = MakeMyUnk<CAzimuthAttrEvaluator>(
        1, m_shape, CMyUnkPtr<CAttributeEvalI>(), MakeMyUnk<GroundDegreesCalculator>());
    from->SetPath(WholeEdges(1));
    // The longitude step is scaled by the cosine of the middle latitude, 60.5, which is about
    // 0.492, so the expected bearing is about 26.2. Using 60 would give 26.57, outside the
    // tolerance.
    EXPECT_NEAR(from->GetDouble(0), std::atan2(std::cos(60.5 * 3.141592653589793 / 180.0), 1.0) *
                                        180.0 / 3.141592653589793,
                0.05);
}

// TURNANGLE and CURVE_ANGLE over listed azimuths.
class AngleEvaluators : public testing::Test
{
  protected:
    CMyUnkPtr<ListedEvaluator> m_from = MakeMyUnk<ListedEvaluator>();
    CMyUnkPtr<ListedEvaluator> m_to = MakeMyUnk<ListedEvaluator>();
};

TEST_F(AngleEvaluators, TurnAngleTable)
{
    // Element 0 runs north (to 180); 1 north (from 0, to 270: curves right onto east); 2 starts
    // east... right turn south; 3 has no bearing at its start.
    m_from->doubles = {{0, 0.0}, {1, 0.0}, {2, 180.0}, {3, -1.0}, {4, 90.0}};
    m_to->doubles = {{0, 180.0}, {1, 270.0}, {2, 0.0}, {3, -1.0}, {4, 270.0}};
    CMyUnkPtr<CAttributeEvalI> turn = MakeMyUnk<CAttributeEvalInt<CTurnAttrEvaluator>>(
        MakeMyUnk<CTurnAttrEvaluator>(-5, m_from, m_to));
    turn->SetPath(WholeEdges(5));
    EXPECT_EQ(turn->GetInt(0), -5) << "element 0 gets the default";
    EXPECT_EQ(turn->GetInt(1), 0) << "straight on";
    EXPECT_EQ(turn->GetInt(2), 90) << "right";
    EXPECT_EQ(turn->GetInt(3), -5) << "missing bearing gives the default, not a turn";
    EXPECT_EQ(turn->GetInt(4), -5) << "missing bearing of the previous element";
    EXPECT_EQ(turn->GetInt(5), -5) << "past the path";
}

TEST_F(AngleEvaluators, CurveAngleTable)
{
    // A curve compares the two ends of one element: end bearing plus 180, minus start bearing.
    // Element 2 ends on heading 100 + 180 = 280 and starts on 10, giving 270, so a left curve is
    // not reported as -90. Two bearings of -1 would come out as 180.
    m_from->doubles = {{0, 0.0}, {1, 0.0}, {2, 10.0}, {3, -1.0}};
    m_to->doubles = {{0, 180.0}, {1, 270.0}, {2, 100.0}, {3, -1.0}};
    CMyUnkPtr<CAttributeEvalI> curve = MakeMyUnk<CAttributeEvalFloat<CCurveAngleAttrEvaluator>>(
        MakeMyUnk<CCurveAngleAttrEvaluator>(7, m_from, m_to));
    curve->SetPath(WholeEdges(4));
    EXPECT_DOUBLE_EQ(curve->GetDouble(0), 0.0) << "straight";
    EXPECT_DOUBLE_EQ(curve->GetDouble(1), 90.0) << "curves right";
    EXPECT_DOUBLE_EQ(curve->GetDouble(2), 270.0) << "curves left";
    EXPECT_DOUBLE_EQ(curve->GetDouble(3), 7.0) << "both bearings missing: default, not a U-turn";
}

TEST_F(AngleEvaluators, UnboundAnswersTheDefault)
{
    CMyUnkPtr<CAttributeEvalI> turn = MakeMyUnk<CAttributeEvalInt<CTurnAttrEvaluator>>(
        MakeMyUnk<CTurnAttrEvaluator>(3, m_from, CMyUnkPtr<CAttributeEvalI>()));
    CMyUnkPtr<CAttributeEvalI> curve = MakeMyUnk<CAttributeEvalFloat<CCurveAngleAttrEvaluator>>(
        MakeMyUnk<CCurveAngleAttrEvaluator>(4, CMyUnkPtr<CAttributeEvalI>(), m_to));
    turn->SetPath(WholeEdges(3));
    curve->SetPath(WholeEdges(3));
    EXPECT_EQ(turn->GetInt(1), 3);
    EXPECT_DOUBLE_EQ(curve->GetDouble(1), 4.0);
    // One missing source is enough for the default, and the evaluator that is present is not
    // queried at all.
    EXPECT_EQ(m_from->requests + m_to->requests, 0u);
}

// A valency calculator that answers listed valencies and counts its requests.
class ListedValencies : public CLLValencyAttrEvaluatorI
{
  public:
    std::map<std::uint32_t, std::uint32_t> from;
    std::map<std::uint32_t, std::uint32_t> to;
    std::uint32_t requests = 0;
    std::uint32_t resets = 0;

    std::uint32_t GetFromValency(std::uint32_t i) override
    {
        ++requests;
        return from.count(i) != 0 ? from[i] : 0u;
    }
    std::uint32_t GetToValency(std::uint32_t i) override
    {
        ++requests;
        return to.count(i) != 0 ? to[i] : 0u;
    }
    void ResetMemo() override { ++resets; }
};

// Both evaluators share one state, so a path set through from is also seen by to, and so are
// cached junctions. Members are initialized in declaration order, so calculator must stay ahead of
// state, and state ahead of the evaluators.
struct Valencies
{
    CMyUnkPtr<ListedValencies> calculator = MakeMyUnk<ListedValencies>();
    CMyUnkPtr<CValencyState> state = MakeMyUnk<CValencyState>(calculator);
    CMyUnkPtr<CAttributeEvalI> from = MakeMyUnk<CConcreetValencyAttrEvaluator>(state, 1);
    CMyUnkPtr<CAttributeEvalI> to = MakeMyUnk<CConcreetValencyAttrEvaluator>(state, 0);
};

TEST(ValencyEvaluators, JunctionSharedByTheEndOfOneElementAndTheStartOfTheNext)
{
    Valencies v;
    v.calculator->to[0] = 3;
    v.calculator->from[1] = 3;
    v.from->SetPath(WholeEdges(2));
    EXPECT_EQ(v.to->GetInt(0), 3);
    EXPECT_EQ(v.from->GetInt(1), 3);
    EXPECT_EQ(v.calculator->requests, 1u) << "one cache entry per junction";
    EXPECT_DOUBLE_EQ(v.to->GetDouble(0), 3.0);
    EXPECT_EQ(v.to->GetInt(1), 1) << "the end of the route";
    EXPECT_EQ(v.from->GetInt(0), 1) << "a zero answer counts as 1";
}

TEST(ValencyEvaluators, MidEdgeJunctionIsOneUnlessTheNeighbourEndsThereAtItsEdgesEnd)
{
    Valencies v;
    // Element 0 ends at 50 percent of its edge, element 1 continues from there; element 1 ends at
    // its edge's end, element 2 begins in the middle of the next edge.
    v.calculator->to = {{0, 4}, {1, 2}};
    v.calculator->from = {{1, 4}, {2, 5}};
    v.from->SetPath(PathOfSpans({{0.0, 0.5}, {0.5, 1.0}, {0.3, 1.0}}));
    EXPECT_EQ(v.to->GetInt(0), 1) << "both sides of junction 1 lie mid-edge";
    EXPECT_EQ(v.from->GetInt(2), 2) << "element 1 ends there at its edge's end";
    EXPECT_EQ(v.calculator->requests, 1u);
}

TEST(ValencyEvaluators, NewRouteEmptiesTheCacheAndTheCalculatorsMemo)
{
    Valencies v;
    v.calculator->to[0] = 3;
    v.from->SetPath(WholeEdges(2));
    EXPECT_EQ(v.to->GetInt(0), 3);
    v.from->Clear();
    v.to->Clear();
    // The calculator's answer changes from 3 to 2 between the routes, so an entry left over from
    // the first route would show up as 3.
    v.calculator->to[0] = 2;
    v.from->SetPath(WholeEdges(2));
    v.to->SetPath(WholeEdges(2));
    EXPECT_EQ(v.to->GetInt(0), 2);
    EXPECT_GE(v.calculator->resets, 3u);
}

TEST(ValencyEvaluators, UnreadableElementIsNotImplemented)
{
    Valencies v;
    v.from->SetPath(WholeEdges(1));
    try
    {
        // Index 4 lies past this one-element path. Valency evaluators throw there, unlike the UTC
        // shift, which answers 0, and the turn angle, which answers its default.
        v.from->GetInt(4);
        ADD_FAILURE() << "no throw";
    }
    catch (const std::runtime_error& error)
    {
        EXPECT_STREQ(error.what(), "Not implemented");
    }
}
} // namespace
