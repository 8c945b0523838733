/*
 * Checks what is measured along a route's line: sums of an attribute, the points a given distance
 * behind and ahead of a position, and lengths and angles between points. The RouteLine fixture
 * puts polylines on a fake network and fills an SRouteLineContext, which the search functions take
 * together with a position made of element number and fraction. The sums use fake networks of
 * their own, and the plain measures take points directly. Most distances come from a planar
 * calculator that can be told to fail, so expected values can be worked out by hand.
 */
#include "route/RouteMeasures.h"

#include "core/CMyUnkWrap.h"
#include "route/CDirShapeIm.h"
#include "support/route/FakeDirectionsNetwork.h"
#include "support/route/PlanarCalculator.h"

#include <cmath>
#include <gtest/gtest.h>
#include <stdexcept>
#include <string>
#include <vector>

namespace
{
using rovadel::test::EdgeRecord;
using rovadel::test::FakeDirectionsNetwork;

constexpr double kPi = 3.141592653589793;

// A route of edges 0..n-1 on the fake network, each with the polyline the test gives (an empty
// list: the element has no shape), measured by a planar calculator.
class RouteLine : public testing::Test
{
  protected:
    // Starts from a new network each time, so a test may call it twice; the calculator and its
    // fail flag carry over. It has to run before a search, since it alone fills the context with
    // the network and the calculator.
    void Build(const std::vector<std::vector<SPointF64>>& shapes)
    {
        m_net = MakeMyUnk<FakeDirectionsNetwork>();
        m_shape = m_net->AddAttribute(u"SHAPE", kAttributeValueShape);
        for (std::uint32_t i = 0; i < shapes.size(); ++i)
        {
            const std::uint32_t e = m_net->AddRecord(EdgeRecord(100 + i));
            m_net->SetShape(e, m_shape,
                            shapes[i].empty() ? CMyUnkPtr<CDirShapeI>() : Polyline(shapes[i]));
        }
        m_context.network = m_net.Get();
        m_context.shapeAttribute = m_shape;
        m_context.distanceCalculator = m_calculator.Get();
        m_context.elementCount = static_cast<std::uint32_t>(shapes.size());
        m_context.rangeStart = SPathPosition(0, 0.0);
        // The end lies past the last element, so by default the range cuts nothing off the walk; a
        // test may narrow it after Build.
        m_context.rangeEnd = SPathPosition(m_context.elementCount, 1.0);
    }

    CMyUnkPtr<FakeDirectionsNetwork> m_net = MakeMyUnk<FakeDirectionsNetwork>();
    CMyUnkPtr<PlanarCalculator> m_calculator = MakePlanarCalculator();
    std::uint32_t m_shape = 0;
    SRouteLineContext m_context;
};

void ExpectPoint(const SPointF64& actual, double x, double y)
{
    EXPECT_NEAR(actual.x, x, 1e-12);
    EXPECT_NEAR(actual.y, y, 1e-12);
}

// A partly covered element counts by its share: from 0.25 to 0.75 of the 8.0 in element 2 is 4.0,
// and ending at 0.5 of element 3 adds half of 3.0. An end at fraction 0 of element 4 covers none
// of it, so its missing value is not read; an end at 0.5 reads it and throws.
TEST(RouteSums, BetweenPositionsTakesTheCoveredPartsAndReadsNoElementPastTheEnd)
{
    auto net = MakeMyUnk<FakeDirectionsNetwork>();
    const std::uint32_t length = net->AddAttribute(u"LENGTH", kAttributeValueDouble);
    const double values[] = {1.0, 2.0, 8.0, 3.0};
    for (std::uint32_t i = 0; i < 5; ++i)
        net->AddRecord(EdgeRecord(10 + i));
    for (std::uint32_t i = 0; i < 4; ++i)
        net->SetDouble(i, length, values[i]);
    // Element 4 has no value: reading it would throw.

    struct Case
    {
        SPathPosition from;
        SPathPosition to;
        double sum;
    };
    const Case cases[] = {
        {{2, 0.25}, {2, 0.75}, 4.0},
        {{2, 0.5}, {4, 0.0}, 4.0 + 3.0},
        {{2, 0.5}, {2, 0.5}, 0.0},
        {{0, 0.0}, {3, 0.5}, 1.0 + 2.0 + 8.0 + 1.5},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.from.element) + "," + std::to_string(c.from.fraction) +
                     " to " + std::to_string(c.to.element) + "," + std::to_string(c.to.fraction));
        EXPECT_DOUBLE_EQ(SumAttributeBetweenPositions(*net, length, c.from, c.to), c.sum);
    }
    EXPECT_THROW(SumAttributeBetweenPositions(*net, length, {3, 0.5}, {4, 0.5}),
                 std::runtime_error);
}

// The values are 1, 2 and 3, so 0 to 2 gives 6 and 1 to 1 gives 2. With first past last the sum is
// 0, and the unchanged request count shows that no value was read.
TEST(RouteSums, OverElementsIsInclusiveAndZeroWhenFirstIsPastLast)
{
    auto net = MakeMyUnk<FakeDirectionsNetwork>();
    const std::uint32_t time = net->AddAttribute(u"TIME", kAttributeValueDouble);
    for (std::uint32_t i = 0; i < 3; ++i)
    {
        net->AddRecord(EdgeRecord(10 + i));
        net->SetDouble(i, time, 1.0 + i);
    }
    EXPECT_DOUBLE_EQ(SumAttributeOverElements(*net, time, 0, 2), 6.0);
    EXPECT_DOUBLE_EQ(SumAttributeOverElements(*net, time, 1, 1), 2.0);
    const std::uint32_t before = net->ValueRequests();
    EXPECT_DOUBLE_EQ(SumAttributeOverElements(*net, time, 2, 1), 0.0);
    EXPECT_EQ(net->ValueRequests(), before);
}

TEST_F(RouteLine, PointsAtDistanceOnBothSidesWithinTheElement)
{
    Build({{{0, 0}, {10, 0}}, {{10, 0}, {10, 10}}});
    SPointF64 back, point, ahead;
    ASSERT_TRUE(FindRoutePointAtDistance(m_context, {1, 0.5}, 2.0, back, point, ahead));
    ExpectPoint(point, 10, 5);
    ExpectPoint(back, 10, 3);
    ExpectPoint(ahead, 10, 7);
}

TEST_F(RouteLine, BackPointInterpolatesBetweenVerticesOfThePreviousElement)
{
    Build({{{0, 0}, {4, 0}, {10, 0}}, {{10, 0}, {20, 0}}, {{20, 0}, {20, 30}}});
    SPointF64 back, point, ahead;
    // The position is (11, 0). Going back, (10, 0) is 1 away and (4, 0) is 7 away, so the point at
    // 3 lies between them at x = 8, beyond the seam of the two elements.
    ASSERT_TRUE(FindRoutePointAtDistance(m_context, {1, 0.1}, 3.0, back, point, ahead));
    ExpectPoint(point, 11, 0);
    ExpectPoint(back, 8, 0);
    // Ahead: (20, 0) is 9 away, past 3: cut on the own segment.
    ExpectPoint(ahead, 14, 0);

    ASSERT_TRUE(FindRoutePointAtDistance(m_context, {1, 0.9}, 15.0, back, point, ahead));
    ExpectPoint(point, 19, 0);
    ExpectPoint(back, 4, 0);
    // (20, 0) is 1 away, (20, 30) about 30: the point lies between, along that segment.
    EXPECT_DOUBLE_EQ(ahead.x, 20.0);
    EXPECT_GT(ahead.y, 0.0);
    EXPECT_LT(ahead.y, 30.0);
}

TEST_F(RouteLine, FarthestVertexStandsInWhenTheLineEndsShortOfTheDistance)
{
    Build({{{0, 0}, {3, 0}}, {{3, 0}, {3, 4}}});
    SPointF64 back, point, ahead;
    // From (3, 2) the line has 5 units behind and 2 ahead, both short of 100; its ends are
    // returned and the answer is still true.
    ASSERT_TRUE(FindRoutePointAtDistance(m_context, {1, 0.5}, 100.0, back, point, ahead));
    ExpectPoint(point, 3, 2);
    ExpectPoint(back, 0, 0);
    ExpectPoint(ahead, 3, 4);
}

// Nothing lies behind the start of the route, so there is no separate back point to give. The
// answer is false, and the three outputs keep their -1, even though a point ahead exists.
TEST_F(RouteLine, BackPointAtTheStartOfALongFirstSegmentIsThePointItselfSoFalse)
{
    Build({{{0, 0}, {10, 0}}, {{10, 0}, {10, 10}}});
    SPointF64 back{-1, -1}, point{-1, -1}, ahead{-1, -1};
    EXPECT_FALSE(FindRoutePointAtDistance(m_context, {0, 0.0}, 1.0, back, point, ahead));
    ExpectPoint(back, -1, -1);
    ExpectPoint(point, -1, -1);
    ExpectPoint(ahead, -1, -1);
}

TEST_F(RouteLine, ElementsWithoutShapeAreSkipped)
{
    Build({{{0, 0}, {5, 0}}, {}, {{5, 0}, {15, 0}}});
    SPointF64 back, point, ahead;
    // The 7 units back from (10, 0) are 5 on element 2 and 2 on element 0, straight across the
    // empty element between them, which gives x = 3.
    ASSERT_TRUE(FindRoutePointAtDistance(m_context, {2, 0.5}, 7.0, back, point, ahead));
    ExpectPoint(point, 10, 0);
    ExpectPoint(back, 3, 0);
}

// Half of element 4 is (0, 0). The walk back passes (0, 10), (10, 10) and (10, 0) and meets (0, 0)
// again, at distance 0 from where it began, so the search answers false instead of returning a
// farther vertex.
TEST_F(RouteLine, RouteLoopingBackThroughThePositionStopsTheWalk)
{
    // Element 4 crosses the start of element 1, three elements before it.
    Build({{{-5, 0}, {0, 0}},
           {{0, 0}, {10, 0}},
           {{10, 0}, {10, 10}},
           {{10, 10}, {0, 10}},
           {{0, 10}, {0, -10}},
           {{0, -10}, {0, -20}}});
    SPointF64 back, point, ahead;
    EXPECT_FALSE(FindRoutePointAtDistance(m_context, {4, 0.5}, 100.0, back, point, ahead));

    // Forward: element 2 ends where element 0's position lies, two elements after it.
    Build({{{0, 0}, {0, 10}}, {{0, 10}, {10, 10}}, {{10, 10}, {0, 5}}, {{0, 5}, {-5, 5}}});
    EXPECT_FALSE(FindRoutePointAtDistance(m_context, {0, 0.5}, 100.0, back, point, ahead));
}

TEST_F(RouteLine, RangeLimitsTheWalkOnBothSides)
{
    Build({{{0, 0}, {10, 0}}, {{10, 0}, {20, 0}}, {{20, 0}, {30, 0}}});
    // The line runs from x = 0 to 30, but the range leaves 10 to 20, and the walk stops at those
    // borders as it does at the ends of a line.
    m_context.rangeStart = SPathPosition(1, 0.0);
    m_context.rangeEnd = SPathPosition(2, 0.0);
    SPointF64 back, point, ahead;
    ASSERT_TRUE(FindRoutePointAtDistance(m_context, {1, 0.5}, 100.0, back, point, ahead));
    ExpectPoint(back, 10, 0);
    ExpectPoint(ahead, 20, 0);
}

// The position's own element must have a shape, unlike its neighbours, which are passed over when
// they have none.
TEST_F(RouteLine, PositionWithoutShapeOrDistanceThrows)
{
    Build({{}, {{0, 0}, {1, 0}}});
    SPointF64 back, point, ahead;
    EXPECT_THROW(
        {
            try
            {
                FindRoutePointAtDistance(m_context, {0, 0.5}, 1.0, back, point, ahead);
            }
            catch (const std::runtime_error& e)
            {
                EXPECT_STREQ(e.what(), "Not implemented");
                // Rethrown so that the outer EXPECT_THROW still sees the exception after its text
                // was checked.
                throw;
            }
        },
        std::runtime_error);
    m_calculator->fail = true;
    EXPECT_THROW(FindPointAfterPosition(m_context, {1, 0.5}, point, ahead), std::runtime_error);
}

TEST_F(RouteLine, PointAfterPositionIsFiveMetresAheadOrTheLastVertex)
{
    // Element 0 has 0.5 left after its middle, room for the whole distance; element 1 is 0.002
    // long, so from its middle the distance reaches into element 2.
    Build({{{0, 0}, {1, 0}}, {{1, 0}, {1.002, 0}}, {{1.002, 0}, {1.002, 1}}});
    SPointF64 point, ahead;
    ASSERT_TRUE(FindPointAfterPosition(m_context, {0, 0.5}, point, ahead));
    ExpectPoint(point, 0.5, 0);
    ExpectPoint(ahead, 0.5 + kPointAfterDistance, 0);

    // From (1.001, 0) the next vertex is 0.001 away: the walk goes on into the third element.
    ASSERT_TRUE(FindPointAfterPosition(m_context, {1, 0.5}, point, ahead));
    EXPECT_NEAR(point.x, 1.001, 1e-12);
    EXPECT_DOUBLE_EQ(ahead.x, 1.002);
    EXPECT_GT(ahead.y, 0.0);
    EXPECT_LT(ahead.y, kPointAfterDistance);

    // At the very end of the route there is nothing ahead.
    EXPECT_FALSE(FindPointAfterPosition(m_context, {2, 1.0}, point, ahead));
}

// True means strictly below the limit: the distance 5 fails at limit 5.0, with d still set, and
// passes at 5.5. Points 1e-9 apart count as one, so d is 0 and the calculator is not asked, even
// at a limit of 1e-12. A failed measurement throws.
TEST(RouteMeasures, MeasureFromPointCountsCoincidentPointsAsZero)
{
    auto calculator = MakePlanarCalculator();
    double d = -1.0;
    EXPECT_TRUE(MeasureFromPoint({1, 1}, {1 + 1e-9, 1}, *calculator, 1e-12, d));
    EXPECT_EQ(d, 0.0);
    EXPECT_EQ(calculator->calls, 0);
    EXPECT_FALSE(MeasureFromPoint({0, 0}, {3, 4}, *calculator, 5.0, d));
    EXPECT_DOUBLE_EQ(d, 5.0);
    EXPECT_TRUE(MeasureFromPoint({0, 0}, {3, 4}, *calculator, 5.5, d));
    calculator->fail = true;
    EXPECT_THROW(MeasureFromPoint({0, 0}, {3, 4}, *calculator, 5.0, d), std::runtime_error);
}

TEST(RouteMeasures, PlanarLength)
{
    // The two legs are 5 and 6 long; fewer than two points have no leg and give 0.
    const SPointF64 points[] = {{0, 0}, {3, 4}, {3, 10}};
    EXPECT_DOUBLE_EQ(GetPlanarLength(points, 3), 11.0);
    EXPECT_DOUBLE_EQ(GetPlanarLength(points, 1), 0.0);
    EXPECT_DOUBLE_EQ(GetPlanarLength(points, 0), 0.0);
}

// The angle is the clockwise turn from the incoming direction to the outgoing one, so a left turn
// is 270 and not -90. In the slight right the line heads north, then north-east, which gives 45.
TEST(RouteMeasures, VertexAngles)
{
    struct Case
    {
        const char* name;
        SPointF64 a, b, c;
        double angle;
    };
    const Case cases[] = {
        {"straight", {0, 0}, {1, 0}, {2, 0}, 0.0},      {"right", {0, 0}, {1, 0}, {1, -1}, 90.0},
        {"u-turn", {0, 0}, {1, 0}, {0, 0}, 180.0},      {"left", {0, 0}, {1, 0}, {1, 1}, 270.0},
        {"slight right", {0, 0}, {0, 1}, {1, 2}, 45.0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        double angle = -1.0;
        ASSERT_TRUE(GetVertexAngle(c.a, c.b, c.c, angle));
        EXPECT_NEAR(angle, c.angle, 1e-9);
    }
    double angle = -1.0;
    // A side whose ends coincide, here to within 1e-9, has no direction: the answer is false and
    // angle keeps its -1.
    EXPECT_FALSE(GetVertexAngle({1, 1}, {1, 1 + 1e-9}, {2, 2}, angle));
    EXPECT_FALSE(GetVertexAngle({0, 0}, {1, 1}, {1, 1}, angle));
    EXPECT_EQ(angle, -1.0);
}

// Azimuths run clockwise from north, so east (1, 0) is 90 and west is 270; two equal points have
// none.
TEST(RouteMeasures, Azimuths)
{
    struct Case
    {
        SPointF64 b;
        double azimuth;
    };
    const Case cases[] = {
        {{0, 1}, 0.0}, {{1, 0}, 90.0}, {{0, -1}, 180.0}, {{-1, 0}, 270.0}, {{1, 1}, 45.0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.azimuth));
        double azimuth = -1.0;
        ASSERT_TRUE(GetAzimuth({0, 0}, c.b, azimuth));
        EXPECT_NEAR(azimuth, c.azimuth, 1e-9);
    }
    double azimuth = -1.0;
    EXPECT_FALSE(GetAzimuth({2, 3}, {2, 3}, azimuth));
    EXPECT_EQ(azimuth, -1.0);
}

// On a network in degrees, one degree of longitude at 38 degrees north is only cos(38) of a degree
// of latitude on the ground; bearings and turn angles must see the ground.
TEST(RouteMeasures, BearingsOnAGeographicNetworkFollowTheGroundNotTheDegrees)
{
    auto ground = MakeMyUnk<GroundDegreesCalculator>();
    const double lat = 38.0;
    // About 0.788, so 0.01 degrees of latitude match about 0.0127 degrees of longitude on the
    // ground.
    const double cosLat = std::cos(lat * kPi / 180.0);

    // North-east on the ground: east offset 0.01 / cos(lat) degrees, north 0.01.
    const SPointF64 a{-122.3, lat};
    const SPointF64 b{a.x + 0.01 / cosLat, lat + 0.01};
    double azimuth = -1.0;
    ASSERT_TRUE(GetAzimuth(a, b, azimuth, ground.Get()));
    // The points' mean latitude is 38.005: a hair off 45.
    EXPECT_NEAR(azimuth, 45.0, 0.01);
    // Without a calculator the bare degrees count: 0.0127 east and 0.01 north give a bearing of
    // about 52 degrees.
    ASSERT_TRUE(GetAzimuth(a, b, azimuth));
    EXPECT_GT(azimuth, 50.0);

    // North-east, then south-east on the ground: a right angle.
    const SPointF64 c{b.x + 0.01 / cosLat, b.y - 0.01};
    double angle = -1.0;
    ASSERT_TRUE(GetVertexAngle(a, b, c, angle, ground.Get()));
    EXPECT_NEAR(angle, 90.0, 0.02);
    // In bare degrees the bearings are about 52 and 128, a turn of some 76 degrees where the
    // ground has 90.
    ASSERT_TRUE(GetVertexAngle(a, b, c, angle));
    EXPECT_LT(angle, 80.0);

    // A planar calculator changes nothing; one that cannot measure leaves the degrees as they are.
    auto planar = MakePlanarCalculator();
    ASSERT_TRUE(GetAzimuth({0, 0}, {1, 1}, azimuth, planar.Get()));
    EXPECT_NEAR(azimuth, 45.0, 1e-9);
    // Unlike in MeasureFromPoint, a failing calculator does not throw here; the angle is taken
    // from the coordinates as they stand.
    planar->fail = true;
    ASSERT_TRUE(GetVertexAngle({0, 0}, {1, 1}, {2, 0}, angle, planar.Get()));
    EXPECT_NEAR(angle, 90.0, 1e-9);
}
} // namespace
