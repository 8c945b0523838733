/*
 * Checks the helpers that find the road group attribute and work out turn angles and azimuths of a
 * route. A fake network supplies the attributes, each test setting only the values it needs. The
 * turn helpers share one state: it is initialised from a network first, and the later calls read
 * the network through it by element index. Tests therefore cover which missing attributes stop
 * that initialisation, then the angle between two elements, the running sum of turns and the
 * azimuth at a distance from an element's start.
 */
#include "route/TurnGeometry.h"

#include "ListedEvaluator.h"
#include "core/CMyUnkWrap.h"
#include "support/route/FakeDirectionsNetwork.h"
#include "support/route/PathBuilder.h"
#include "support/route/PlanarCalculator.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{
using rovadel::test::EdgeRecord;
using rovadel::test::FakeDirectionsNetwork;
using rovadel::test::PathOfRecords;

// A fake network of n edges with the turn attributes that the test asks for.
struct TurnNetwork
{
    CMyUnkPtr<FakeDirectionsNetwork> net = MakeMyUnk<FakeDirectionsNetwork>();
    // Indexes under which the network registered the attributes. Those for shape and curve mean
    // something only when the constructor was asked for them; otherwise they stay 0.
    std::uint32_t shape = 0, turn = 0, from = 0, to = 0, curve = 0;

    TurnNetwork(std::uint32_t n, bool withShape, bool withCurve, bool withTables = true)
    {
        for (std::uint32_t i = 0; i < n; ++i)
            net->AddRecord(EdgeRecord(100 + i));
        turn = net->AddAttribute(u"TURNANGLE", kAttributeValueInteger);
        if (withShape)
            shape = net->AddAttribute(u"SHAPE", kAttributeValueShape);
        from = net->AddAttribute(u"FROMAZIMUTH", kAttributeValueDouble);
        to = net->AddAttribute(u"TOAZIMUTH", kAttributeValueDouble);
        if (withCurve)
            curve = net->AddAttribute(u"CURVE_ANGLE", kAttributeValueDouble);
        // The planar calculator takes the place of the network's tables; leaving it out gives the
        // case where the helper has nothing to measure with.
        if (withTables)
            net->SetTables(MakePlanarCalculator());
    }
};

TEST(RoadGroupHelpers, FindRoadGroupOnce)
{
    CMyUnkPtr<FakeDirectionsNetwork> net = MakeMyUnk<FakeDirectionsNetwork>();
    // Another attribute comes first, so the network is not empty when the search fails, and the
    // group's index has to be the one really found.
    net->AddAttribute(u"LENGTH", kAttributeValueDouble);
    SRoadGroupRef ref;
    EXPECT_FALSE(InitRoadGroupHelper(ref, net));
    EXPECT_FALSE(ref.network) << "not found: the reference is not taken";
    const std::uint32_t group = net->AddAttribute(u"RoadGroup", kAttributeValueInteger);
    EXPECT_TRUE(InitRoadGroupHelper(ref, net));
    EXPECT_EQ(ref.index, group);
    EXPECT_EQ(ref.network.Get(), net.Get());
    // The helper object does the same search in its constructor, so it is ready without a separate
    // call.
    CMyUnkPtr<CRoadGroupHlp> helper = MakeMyUnk<CRoadGroupHlp>(net);
    EXPECT_EQ(helper->found, 1u);
    EXPECT_EQ(helper->index, group);
}

TEST(TurnAngleHelper, InitialisesWithoutCurveAngleButNotWithoutShapeOrCalculator)
{
    // One state serves all three networks, so the failing calls start from the remains of a
    // successful one and still have to report 0 as initialised.
    STurnAngleState state;
    TurnNetwork noCurve(2, true, false);
    EXPECT_TRUE(InitTurnAngleHelper(state, noCurve.net));
    EXPECT_EQ(state.curveAngleFound, 0u);
    TurnNetwork noShape(2, false, true);
    EXPECT_FALSE(InitTurnAngleHelper(state, noShape.net));
    EXPECT_EQ(state.initialised, 0u);
    TurnNetwork noTables(2, true, true, false);
    EXPECT_FALSE(InitTurnAngleHelper(state, noTables.net));
}

TEST(TurnAngleHelper, TurnBetweenTwoElements)
{
    // The expected angles equal from - to + 180, brought into 0 to 360: leaving at 0 and entering
    // at 90 gives 270, leaving at 350 and entering at 170 gives 0. A negative azimuth on either
    // side is refused.
    const struct
    {
        double to, from;
        bool ok;
        double angle;
    } cases[] = {{350.0, 170.0, true, 0.0},
                 {180.0, 90.0, true, 90.0},
                 {90.0, 0.0, true, 90.0},
                 {0.0, 90.0, true, 270.0},
                 {-1.0, 90.0, false, 0.0},
                 {90.0, -1.0, false, 0.0}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.to << " into " << c.from);
        TurnNetwork t(2, true, true);
        t.net->SetDouble(0, t.to, c.to);
        t.net->SetDouble(1, t.from, c.from);
        STurnAngleState state;
        ASSERT_TRUE(InitTurnAngleHelper(state, t.net));
        // A value no turn can give, so the failing cases can show that the output was left alone.
        double angle = -99.0;
        EXPECT_EQ(GetTurnAngleBetween(state, 0, 1, angle), c.ok);
        if (c.ok)
            EXPECT_DOUBLE_EQ(angle, c.angle);
        else
            EXPECT_DOUBLE_EQ(angle, -99.0);
    }
}

TEST(TurnAngleHelper, AccumulatesTurnsAndCurvesInWholeDegrees)
{
    TurnNetwork t(3, true, true);
    // The sum wraps at 360: 350 and then 20 gives 370, kept as 10. The third element adds no turn
    // but a curve of 45.9, counted as 45, which makes 55; rounding would give 56.
    t.net->SetInt(0, t.turn, 350);
    t.net->SetDouble(0, t.curve, 0.0);
    t.net->SetInt(1, t.turn, 20);
    t.net->SetDouble(1, t.curve, 0.0);
    t.net->SetInt(2, t.turn, 0);
    t.net->SetDouble(2, t.curve, 45.9);
    STurnAngleState state;
    ASSERT_TRUE(InitTurnAngleHelper(state, t.net));
    AccumulateTurnAngle(state, 0);
    EXPECT_EQ(state.running, 350);
    AccumulateTurnAngle(state, 1);
    EXPECT_EQ(state.running, 10);
    AccumulateTurnAngle(state, 2);
    EXPECT_EQ(state.running, 55) << "the curve angle truncated";

    TurnNetwork noCurve(1, true, false);
    noCurve.net->SetInt(0, noCurve.turn, 30);
    STurnAngleState only;
    ASSERT_TRUE(InitTurnAngleHelper(only, noCurve.net));
    AccumulateTurnAngle(only, 0);
    EXPECT_EQ(only.running, 30) << "without CURVE_ANGLE only the turn adds";
}

TEST(TurnAngleHelper, AzimuthAtDistance)
{
    TurnNetwork t(2, true, true);
    // Element 0 runs north and element 1 east from where it ends. Azimuths count clockwise from
    // north, so looking 1 ahead from the start of element 1 gives 90.
    t.net->SetShape(0, t.shape, LineOf({{0, 0}, {0, 10}}));
    t.net->SetShape(1, t.shape, LineOf({{0, 10}, {10, 10}}));
    STurnAngleState state;
    ASSERT_TRUE(InitTurnAngleHelper(state, t.net));
    CMyUnkPtr<CPathI> path = PathOfRecords({EdgeRecord(100), EdgeRecord(101)});
    double azimuth = -7.0;
    EXPECT_FALSE(GetAzimuthAtDistance(state, 0, 1.0, path, azimuth)) << "nothing behind the start";
    EXPECT_DOUBLE_EQ(azimuth, -7.0);
    EXPECT_TRUE(GetAzimuthAtDistance(state, 1, 1.0, path, azimuth));
    EXPECT_NEAR(azimuth, 90.0, 1e-9) << "looking forward from the start of element 1";
}
} // namespace
