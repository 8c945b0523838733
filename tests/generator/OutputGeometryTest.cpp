// The geometry and maneuver information of direction items: maneuver types, angles, bearings,
// item shapes, end-road names and network information.

#include "OutputTestSupport.h"
#include "com/NameTables.h"
#include "config/CDirConfigTokenI.h"
#include "generator/CDirectionsImpl.h"
#include "language/CLngStringI.h"
#include "route/CGetDirectionShapeI.h"
#include "route/ShapeCutting.h"
#include "route/TurnGeometry.h"

#include <functional>
#include <gtest/gtest.h>
#include <stdexcept>
#include <string>
#include <vector>

namespace
{

using output_test::Item;
using output_test::Line;
using output_test::LineNetwork;

// Recognition attribute ids the output reads (the fork-side names of the recognition attributes
// header clash with the configuration's token enumerations, which the test style includes).
constexpr std::uint32_t kRecAttrRunEnd = 7;
// When an item carries this angle or the azimuth below, in degrees, the output takes them as they
// are instead of measuring the route line.
constexpr std::uint32_t kRecAttrTurnAngle = 16;
constexpr std::uint32_t kRecAttrLevelRoadClass = 17;
constexpr std::uint32_t kRecAttrAzimuth = 24;

// The configuration's number of a public maneuver type.
constexpr std::uint32_t Type(tovuDirectionsManeuverType type)
{
    // The configuration counts maneuver types from one step above the public enumeration, so each
    // enumerator is shifted here. Expectations written as bare numbers, such as the 27 and 5 of
    // the generation data cases, are already configuration numbers and must not be shifted.
    return static_cast<std::uint32_t>(type) + 1;
}

// East, then south (a right turn), then west (right), then south (left); each one mile.
std::vector<Line> Zigzag()
{
    // Each line starts where the one before it ends, so the corners are real turns. The headings,
    // clockwise from north, are 90, 180, 270 and 180 degrees; the turns between them are therefore
    // 90, 90 and 270. The expected angles, extents and bearings below are worked out from these
    // coordinates, so moving a point changes many of them.
    return {
        Line{{{0, 0}, {1, 0}}, 0, u"First Street"},
        Line{{{1, 0}, {1, -1}}, 0, u"Second Street"},
        Line{{{1, -1}, {0, -1}}, 0, u"Third Street"},
        Line{{{0, -1}, {0, -2}}, 0, u"Fourth Street"},
    };
}

// Binds an output to a line network and keeps the style and polyline buffer that go with it.
// Attributes such as ROADGROUP and LEVEL are looked up while this is built, so a test adds them
// and their values to the network first.
struct OutputOver
{
    explicit OutputOver(LineNetwork& lines)
    {
        // Configuring finds the attributes on the network and throws when a required one is
        // absent, so a network without LENGTH or NAME never gets past this statement.
        output->ConfigureAttributes(CMyUnkPtr<CDirectionsNetworkI>(lines.network),
                                    CMyUnkPtr<CDirConfigStyleI>(style));
        output->SetNetwork(CMyUnkPtr<CDirectionsNetworkI>(lines.network));
        output->SetRoadGroup(
            MakeMyUnk<CRoadGroupHlp>(CMyUnkPtr<CDirectionsNetworkI>(lines.network)));
        // The buffer needs its own calculator to cut polylines at a fraction of their length. The
        // planar one matches coordinates given in miles, so half of a one-mile line is exactly 0.5
        // along it.
        buffer.calculator = CMyUnkPtr<CDistanceCalculatorI>(MakePlanarCalculator());
    }
    // The buffer's storage is released by this call and not by the buffer itself. Doing it here
    // also covers tests that leave early through a failed ASSERT.
    ~OutputOver() { FreePolylineBuffer(buffer); }

    CMyUnkPtr<rovadel::test::FakeStyle> style = MakeMyUnk<rovadel::test::FakeStyle>();
    CMyUnkPtr<CDirOutput> output = MakeMyUnk<CDirOutput>();
    SPolylineBuffer buffer;
};

// Angles turn clockwise and are first brought into one full circle: -90 becomes 270, a left turn,
// and 450 becomes 90, a right turn. The limits belong to the milder type on both sides: 15 and 345
// are still straight, 45 and 315 still bear, 110 and 250 are still plain turns. Only 180 itself is
// tried as a U-turn, with 179.9 already a sharp right.
TEST(ManeuverTypes, FromTheTurnAngle)
{
    const struct
    {
        double angle;
        std::uint32_t type;
    } cases[] = {
        {0.0, Type(tovuDMTStraight)},        {15.0, Type(tovuDMTStraight)},
        {15.000001, Type(tovuDMTBearRight)}, {45.0, Type(tovuDMTBearRight)},
        {45.5, Type(tovuDMTTurnRight)},      {110.0, Type(tovuDMTTurnRight)},
        {179.9, Type(tovuDMTSharpRight)},    {180.0, Type(tovuDMTUTurn)},
        {200.0, Type(tovuDMTSharpLeft)},     {250.0, Type(tovuDMTTurnLeft)},
        {315.0, Type(tovuDMTBearLeft)},      {345.0, Type(tovuDMTStraight)},
        {-90.0, Type(tovuDMTTurnLeft)},      {450.0, Type(tovuDMTTurnRight)},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.angle);
        EXPECT_EQ(ManeuverTypeFromTurnAngle(c.angle), c.type);
    }
}

// GetManeuverType is handed both turn angles here rather than measuring them, so each row isolates
// the choice made from the item's code, its values and its recognition data.
TEST(ManeuverTypes, ByTheItemsCodeAndValues)
{
    LineNetwork lines(Zigzag());
    OutputOver over(lines);
    const SPathPosition at{1, 0.0};
    // The two numbers are the first and second turn angle in degrees. The second one matters to
    // the complex maneuvers of code 6.
    struct Case
    {
        const char* what;
        Item item;
        double first;
        double second;
        std::uint32_t type;
    };
    // Codes 7 and 28 are given 90 degrees to show that an unknown code yields the unknown type and
    // does not fall back to the angle. Code 6 needs a real turn on both sides: 90 then 270 gives
    // right-left, while 10 is straight and 180 a U-turn, so neither pair has a type. A fork or an
    // elevation change without a usable side or class is unknown too. Generated data is checked
    // before all of this and is returned without any shift.
    Case cases[] = {
        {"ferry", Item(1, at, 1), 0, 0, Type(tovuDMTFerry)},
        {"straight", Item(1, at, 2), 0, 0, Type(tovuDMTStraight)},
        {"turn by its angle", Item(1, at, 3), 90, 0, Type(tovuDMTTurnRight)},
        {"roundabout", Item(1, at, 4), 0, 0, Type(tovuDMTRoundabout)},
        {"end of ferry", Item(1, at, 5), 0, 0, Type(tovuDMTEndOfFerry)},
        {"event", Item(10, at, 20), 0, 0, Type(tovuDMTUnknown)},
        {"departure", Item(9, at, 21), 0, 0, Type(tovuDMTDepart)},
        {"arrival", Item(8, at, 22), 0, 0, Type(tovuDMTStop)},
        {"fork without side", Item(1, at, 23), 0, 0, Type(tovuDMTUnknown)},
        {"fork center", Item(1, at, 23).UInt(u"FORK_SIDE", eCVTForkSideCenter), 0, 0,
         Type(tovuDMTForkCenter)},
        {"fork left", Item(1, at, 23).UInt(u"FORK_SIDE", eCVTForkSideLeft), 0, 0,
         Type(tovuDMTForkLeft)},
        {"fork right", Item(1, at, 23).UInt(u"FORK_SIDE", eCVTForkSideRight), 0, 0,
         Type(tovuDMTForkRight)},
        {"fork side 3", Item(1, at, 23).UInt(u"FORK_SIDE", 3), 0, 0, Type(tovuDMTUnknown)},
        {"U-turn", Item(1, at, 24), 0, 0, Type(tovuDMTUTurn)},
        {"schedule", Item(6, at, 25), 0, 0, Type(tovuDMTTripItem)},
        {"stairs", Item(1, at, 26).Data(kRecAttrLevelRoadClass, 12), 0, 0, Type(tovuDMTStairs)},
        {"escalator", Item(1, at, 26).Data(kRecAttrLevelRoadClass, 13), 0, 0,
         Type(tovuDMTEscalator)},
        {"elevator", Item(1, at, 26).Data(kRecAttrLevelRoadClass, 14), 0, 0, Type(tovuDMTElevator)},
        {"pedestrian ramp", Item(1, at, 26).Data(kRecAttrLevelRoadClass, 15), 0, 0,
         Type(tovuDMTPedestrianRamp)},
        {"elevation of class 16", Item(1, at, 26).Data(kRecAttrLevelRoadClass, 16), 0, 0,
         Type(tovuDMTUnknown)},
        {"elevation without class", Item(1, at, 26), 0, 0, Type(tovuDMTUnknown)},
        {"passage", Item(12, at, 27), 0, 0, Type(tovuDMTPassage)},
        {"code 7", Item(1, at, 7), 90, 0, Type(tovuDMTUnknown)},
        {"code 28", Item(1, at, 28), 90, 0, Type(tovuDMTUnknown)},
        {"complex right then left", Item(1, at, 6), 90, 270, Type(tovuDMTTurnRightLeft)},
        {"complex left then right", Item(1, at, 6), 270, 90, Type(tovuDMTTurnLeftRight)},
        {"complex right then right", Item(1, at, 6), 90, 90, Type(tovuDMTTurnRightRight)},
        {"complex left then left", Item(1, at, 6), 270, 270, Type(tovuDMTTurnLeftLeft)},
        {"complex with a straight first turn", Item(1, at, 6), 10, 90, Type(tovuDMTUnknown)},
        {"complex with a U-turn", Item(1, at, 6), 180, 90, Type(tovuDMTUnknown)},
        {"generation data wins over the code", Item(1, at, 3).Generated(27), 90, 0, 27},
        {"generation data on a fork",
         Item(1, at, 23).UInt(u"FORK_SIDE", eCVTForkSideLeft).Generated(5), 0, 0, 5},
    };
    for (Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(over.output->GetManeuverType(*c.item.item, *lines.path, c.first, c.second),
                  c.type);
    }
}

// For an item of code 0 the output walks from the ramp in both directions, passes over elements of
// group 0 and stops at the first other group. With {2, 0, 0, 1, 2} it meets 2 behind and 1 ahead,
// so the highway further on at element 4 no longer counts and the result is an exit.
TEST(ManeuverTypes, RampsByTheRoadGroupsBehindAndAhead)
{
    // The last two rows fall back to the turn angle, 90 degrees, and so to a right turn: one has
    // no highway on either side, the other has a ramp element whose own group is not 0, which
    // rules out the ramp types before the neighbours matter.
    const struct
    {
        const char* what;
        std::vector<std::int32_t> groups; // one per element; the ramp is on element 2
        std::uint32_t type;
    } cases[] = {
        {"highway behind and ahead", {2, 0, 0, 0, 2}, Type(tovuDMTHighwayChange)},
        {"highway behind, street ahead", {2, 0, 0, 1, 2}, Type(tovuDMTHighwayExit)},
        {"highway ahead only", {0, 0, 0, 0, 2}, Type(tovuDMTHighwayMerge)},
        {"streets around", {1, 0, 0, 1, 0}, Type(tovuDMTTurnRight)},
        {"the ramp's own group is not 0", {2, 0, 1, 0, 2}, Type(tovuDMTTurnRight)},
    };
    // The fifth line gives element 2 two neighbours on each side, so a group 0 element can stand
    // between the ramp and the road that decides.
    std::vector<Line> five = Zigzag();
    five.push_back(Line{{{0, -2}, {0, -3}}});
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        LineNetwork lines(five);
        const std::uint32_t group = lines.AddIntAttribute(u"ROADGROUP");
        // The groups are written before OutputOver is built, because it creates the road group
        // helper from this network.
        for (std::uint32_t i = 0; i < c.groups.size(); ++i)
            lines.network->SetInt(i, group, c.groups[i]);
        OutputOver over(lines);
        Item ramp(1, SPathPosition{2, 0.0}, 0);
        EXPECT_EQ(over.output->GetManeuverType(*ramp.item, *lines.path, 90.0, 0.0), c.type);
    }
    // Without the attribute there are no groups to compare, and the same item is typed by its 90
    // degrees alone.
    SCOPED_TRACE("no ROADGROUP attribute");
    LineNetwork lines(five);
    OutputOver over(lines);
    Item ramp(1, SPathPosition{2, 0.0}, 0);
    EXPECT_EQ(over.output->GetManeuverType(*ramp.item, *lines.path, 90.0, 0.0),
              Type(tovuDMTTurnRight));
}

TEST(ManeuverAngles, RecognisedAngleAndAzimuthAreTakenWithoutReadingTheRouteLine)
{
    // A network that lists no shape at all: any look at the route line would throw.
    CMyUnkPtr<rovadel::test::FakeDirectionsNetwork> network =
        MakeMyUnk<rovadel::test::FakeDirectionsNetwork>();
    network->SetRoute(CMyUnkPtr<CPathI>(rovadel::test::PathOfRecords(
        {rovadel::test::EdgeRecord(1), rovadel::test::EdgeRecord(2)})));
    // LENGTH and NAME are there because configuring throws without them. SHAPE is declared but no
    // element gets a value for it.
    network->AddAttribute(u"LENGTH", kAttributeValueDouble);
    network->AddAttribute(u"NAME", kAttributeValueText);
    network->AddAttribute(u"SHAPE", kAttributeValueShape);
    CMyUnkPtr<rovadel::test::FakeStyle> style = MakeMyUnk<rovadel::test::FakeStyle>();
    CMyUnkPtr<CDirOutput> output = MakeMyUnk<CDirOutput>();
    output->ConfigureAttributes(CMyUnkPtr<CDirectionsNetworkI>(network),
                                CMyUnkPtr<CDirConfigStyleI>(style));
    output->SetNetwork(CMyUnkPtr<CDirectionsNetworkI>(network));

    Item turn(1, SPathPosition{1, 0.0}, 3);
    // Neither number can come from a real line here, so finding both in the result shows that they
    // were copied from the recognition data.
    turn.Data(kRecAttrTurnAngle, 123.0).Data(kRecAttrAzimuth, 45.0);
    SManeuverAngles angles;
    // The count is taken after configuring, which may read the network itself, so the comparison
    // at the end covers only the two angle calls.
    const std::uint32_t requests = network->ValueRequests();
    output->GetManeuverAngles(*turn.item, SPathPosition{1, 0.0}, SPathPosition{1, 1.0},
                              SPathPosition{0, 0.0}, nullptr, 2, angles);
    EXPECT_EQ(angles.turnAngle, 123.0);
    EXPECT_EQ(angles.azimuth, 45.0);
    EXPECT_EQ(angles.secondTurnAngle, 0.0);

    // A U-turn needs no recorded angle: its code alone fixes the turn at 180. The item carries no
    // azimuth, and none is checked; what matters is that the network was still not asked for a
    // value.
    Item uTurn(1, SPathPosition{1, 0.0}, 24);
    SManeuverAngles back;
    output->GetManeuverAngles(*uTurn.item, SPathPosition{1, 0.0}, SPathPosition{1, 1.0},
                              SPathPosition{0, 0.0}, nullptr, 2, back);
    EXPECT_EQ(back.turnAngle, 180.0);
    EXPECT_EQ(network->ValueRequests(), requests);
}

// A turn angle is the heading after the corner minus the heading before it, brought into 0 to 360.
// From First to Second Street that is 180 - 90 = 90, a right turn; from Third to Fourth Street it
// is 180 - 270 = -90, which becomes 270, a left turn.
TEST(ManeuverAngles, FromTheRouteLine)
{
    LineNetwork lines(Zigzag());
    OutputOver over(lines);
    CMyUnkPtr<CDistanceCalculatorI> distances;
    lines.network->GetTables(distances);
    // The azimuth is the heading on leaving the item's start, 180 on both Second and Fourth
    // Street. Code 6 also fills the second angle, from the corner into Third Street: 270 - 180 =
    // 90. An empty stretch has no corner to measure yet still has a heading, while a departure
    // leaves all three numbers at zero.
    const struct
    {
        const char* what;
        std::uint32_t code;
        SPathPosition begin;
        SPathPosition end;
        double turn;
        double second;
        double azimuth;
    } cases[] = {
        {"right turn", 3, {1, 0.0}, {2, 0.0}, 90.0, 0.0, 180.0},
        {"left turn", 3, {3, 0.0}, {3, 1.0}, 270.0, 0.0, 180.0},
        {"double turn right then right", 6, {1, 0.0}, {3, 0.0}, 90.0, 90.0, 180.0},
        {"departure: nothing", 21, {0, 0.0}, {1, 0.0}, 0.0, 0.0, 0.0},
        {"an empty stretch turns nothing", 3, {1, 0.0}, {1, 0.0}, 0.0, 0.0, 180.0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        Item item(1, c.begin, c.code);
        SManeuverAngles angles;
        over.output->GetManeuverAngles(*item.item, c.begin, c.end, SPathPosition{0, 0.0},
                                       distances.Get(), 4, angles);
        EXPECT_NEAR(angles.turnAngle, c.turn, 1e-6);
        EXPECT_NEAR(angles.secondTurnAngle, c.second, 1e-6);
        EXPECT_NEAR(angles.azimuth, c.azimuth, 1e-6);
    }
    // The measured angles are passed on to the type choice, as a caller would do it: 90 and 90
    // must come out as right-right. This ties the two methods together, which the tables above
    // check separately.
    Item complex(1, SPathPosition{1, 0.0}, 6);
    SManeuverAngles angles;
    over.output->GetManeuverAngles(*complex.item, SPathPosition{1, 0.0}, SPathPosition{3, 0.0},
                                   SPathPosition{0, 0.0}, distances.Get(), 4, angles);
    EXPECT_EQ(over.output->GetManeuverType(*complex.item, *lines.path, angles.turnAngle,
                                           angles.secondTurnAngle),
              Type(tovuDMTTurnRightRight));
}

// The bearing is that of the straight line between two points, not of the road. From (0.5, 0) to
// the end at (1, -0.5) it is 135. Starting at element 1, the point (1, 0), it is 180. A start road
// at or after the end cannot give a usable direction, so the item's own start is used: 135 again,
// or 90 when the end is (1, 0).
TEST(Bearings, TheGeneralBearingStartsAtItsStartRoadOnlyBeforeTheEnd)
{
    LineNetwork lines(Zigzag());
    OutputOver over(lines);
    const SPathPosition begin{0, 0.5};
    const struct
    {
        const char* what;
        bool hasRoad;
        std::uint32_t road;
        SPathPosition end;
        double bearing;
    } cases[] = {
        {"start road at the end itself: from the item's start", true, 1, {1, 0.0}, 90.0},
        {"start road before the end", true, 1, {1, 0.5}, 180.0},
        {"no start road", false, 0, {1, 0.5}, 135.0},
        {"start road after the end", true, 3, {1, 0.5}, 135.0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        Item item(1, begin, 3);
        // The value is left out altogether for the row without a road, because 0 would be a valid
        // element number.
        if (c.hasRoad)
            item.UInt(u"GENERAL_BEARING_START_ROAD", c.road);
        // No bearing is negative, so a call that reports success without writing a result would be
        // noticed.
        double bearing = -1.0;
        ASSERT_TRUE(over.output->GetGeneralBearing(*item.item, begin, c.end, over.buffer, bearing));
        EXPECT_NEAR(bearing, c.bearing, 1e-9);
    }
    // Two equal positions have no direction between them, and the call says so by returning false.
    double bearing = -1.0;
    EXPECT_FALSE(over.output->GetBearing(begin, begin, over.buffer, bearing));
}

// What BuildItemShape hands back for one stretch. The vertices stay empty when there is no shape
// to read.
struct ShapeOf
{
    bool made = false;
    SEnvelopeF64 extent;
    SPointF64 point;
    std::vector<SPointF64> vertices;
};

// Cuts the stretch and reads the shape back through the getter, so the tests compare plain
// numbers. The buffer in OutputOver is used again by each call, which is why a test can cut
// several stretches with one output.
ShapeOf CutShape(OutputOver& over, const SPathPosition& begin, const SPathPosition& end)
{
    ShapeOf result;
    CMyUnkPtr<CGetDirectionShapeI> getter;
    result.made =
        over.output->BuildItemShape(over.buffer, begin, end, result.extent, result.point, getter);
    // The return value and the getter must agree: a getter comes back exactly when a shape was
    // made.
    EXPECT_EQ(result.made, static_cast<bool>(getter));
    CMyUnkPtr<CDirShapeI> shape;
    if (getter && getter->GetShape(shape) && shape)
    {
        std::uint32_t count = 0;
        // The count is asked for first because QueryPoints writes into memory that the caller has
        // already sized.
        shape->QueryPointCount(count);
        result.vertices.resize(count);
        std::uint32_t copied = 0;
        shape->QueryPoints(0, result.vertices.data(), count, copied);
    }
    return result;
}

// First Street runs from (0, 0) to (1, 0), so the fractions 0.25 and 0.75 are also the x values.
// Both cut ends are interpolated; no vertex of the line lies between them, which leaves exactly
// two points. The maneuver point is the first of them.
TEST(ItemShapes, OnePartWithinOneElement)
{
    LineNetwork lines(Zigzag());
    OutputOver over(lines);
    const ShapeOf shape = CutShape(over, SPathPosition{0, 0.25}, SPathPosition{0, 0.75});
    ASSERT_TRUE(shape.made);
    EXPECT_DOUBLE_EQ(shape.point.x, 0.25);
    EXPECT_DOUBLE_EQ(shape.point.y, 0.0);
    EXPECT_DOUBLE_EQ(shape.extent.left, 0.25);
    EXPECT_DOUBLE_EQ(shape.extent.right, 0.75);
    ASSERT_EQ(shape.vertices.size(), 2u);
    EXPECT_DOUBLE_EQ(shape.vertices[1].x, 0.75);
}

TEST(ItemShapes, AnEndAtTheStartOfAnElementBelongsToTheElementBefore)
{
    LineNetwork lines(Zigzag());
    OutputOver over(lines);
    // Position {2, 0.0} is the same place as {1, 1.0}, the corner at (1, -1). The cut has to
    // finish there without taking anything from Third Street.
    const ShapeOf shape = CutShape(over, SPathPosition{0, 0.5}, SPathPosition{2, 0.0});
    ASSERT_TRUE(shape.made);
    EXPECT_DOUBLE_EQ(shape.point.x, 0.5);
    // Half of the first element and the whole second: x 0.5..1, y -1..0.
    EXPECT_DOUBLE_EQ(shape.extent.left, 0.5);
    EXPECT_DOUBLE_EQ(shape.extent.right, 1.0);
    EXPECT_DOUBLE_EQ(shape.extent.top, 0.0);
    EXPECT_DOUBLE_EQ(shape.extent.bottom, -1.0);
    ASSERT_FALSE(shape.vertices.empty());
    EXPECT_DOUBLE_EQ(shape.vertices.back().x, 1.0);
    EXPECT_DOUBLE_EQ(shape.vertices.back().y, -1.0);

    // The network information follows the same rule for the same stretch: the end is reported as
    // element 1 at 100 percent, not element 2 at 0.
    Item item(1, SPathPosition{0, 0.5}, 3);
    CMyUnkPtr<CDirNetworkInfoI> info;
    over.output->BuildNetworkInfo(SPathPosition{0, 0.5}, SPathPosition{2, 0.0}, *item.item, info);
    std::uint32_t to = 0;
    double percent = 0.0;
    info->GetToElement(to);
    info->GetToPercent(percent);
    EXPECT_EQ(to, 1u);
    EXPECT_EQ(percent, 100.0);
}

TEST(ItemShapes, AStartElementWithoutShapeIsSkippedLikeTheOthersInsteadOfFailingTheRoute)
{
    std::vector<Line> zigzag = Zigzag();
    // The element keeps its length, time and name; only its shape is null. It can still be walked
    // over, but it gives no points.
    zigzag[0].hasShape = false;
    LineNetwork lines(zigzag);
    OutputOver over(lines);
    // What remains is all of Second Street and half of Third Street, from (1, 0) through (1, -1)
    // to (0.5, -1), which gives the extent expected below.
    const ShapeOf shape = CutShape(over, SPathPosition{0, 0.5}, SPathPosition{2, 0.5});
    ASSERT_TRUE(shape.made);
    // The first part found is the second element's: its first vertex is the maneuver point.
    EXPECT_DOUBLE_EQ(shape.point.x, 1.0);
    EXPECT_DOUBLE_EQ(shape.point.y, 0.0);
    EXPECT_DOUBLE_EQ(shape.extent.left, 0.5);
    EXPECT_DOUBLE_EQ(shape.extent.bottom, -1.0);

    // Here the whole stretch lies on the element without a shape, so no part is found at all and
    // the result is false with no getter.
    const ShapeOf none = CutShape(over, SPathPosition{0, 0.25}, SPathPosition{0, 0.75});
    EXPECT_FALSE(none.made);
}

// The stretch from {0, 0.5} to {3, 0.5} is 0.5 + 1 + 1 + 0.5 = 3 miles. A run end of 2 splits it
// at the start of element 2: 1.5 miles belong to the maneuver and 1.5 to the rest.
TEST(NetworkInfo, SegmentsSplitAtTheManeuverEndWithLevels)
{
    LineNetwork lines(Zigzag());
    const std::uint32_t level = lines.AddIntAttribute(u"LEVEL");
    // The last argument marks the value as null. Element 2 is null so that a middle without a
    // level can be told from a level of 0.
    lines.network->SetNullableInt(0, level, 3, 0);
    lines.network->SetNullableInt(2, level, 0, 1);
    lines.network->SetNullableInt(3, level, -1, 0);
    OutputOver over(lines);
    const struct
    {
        const char* what;
        bool guarded;
        std::uint32_t middle;
        double maneuverMiles;
    } cases[] = {
        {"maneuver part up to the run end", false, 2, 1.5},
        {"run end kept off by the guard", true, 0, 0.0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        Item item(1, SPathPosition{0, 0.5}, 3);
        item.Data(kRecAttrRunEnd, 2);
        // With this value on the item the run end is ignored: the split stays at the start
        // element, the maneuver part is empty and all 3 miles go to the other segment.
        if (c.guarded)
            item.Data(38, 1);
        CMyUnkPtr<CDirNetworkInfoI> info;
        over.output->BuildNetworkInfo(SPathPosition{0, 0.5}, SPathPosition{3, 0.5}, *item.item,
                                      info);
        EXPECT_EQ(info->GetMiddleElement(), c.middle);
        EXPECT_NEAR(info->GetManeuverSegmentMeters(), c.maneuverMiles * 1609.33, 1e-6);
        EXPECT_NEAR(info->GetSegmentMeters(), (3.0 - c.maneuverMiles) * 1609.33, 1e-6);
        // 60 s per element.
        EXPECT_NEAR(info->GetManeuverSegmentMinutes(), c.maneuverMiles, 1e-9);
        EXPECT_NEAR(info->GetSegmentMinutes(), 3.0 - c.maneuverMiles, 1e-9);
        EXPECT_EQ(info->HasStartLevel(), 1u);
        EXPECT_EQ(info->GetStartLevel(), 3);
        // The middle level is read at the middle element, so it follows the split: element 2 has a
        // null level, while element 0, used in the guarded case, has one.
        EXPECT_EQ(info->HasMiddleLevel(), c.guarded ? 1u : 0u);
        EXPECT_EQ(info->HasEndLevel(), 1u);
        EXPECT_EQ(info->GetEndLevel(), -1);
    }
}

// The first item names element 2 as its end road and gets Third Street, although it starts on
// First Street. The second has no such value and stands on the unnamed element 1, so the next
// item's road at element 3 is used. The last one has no next item but stands on a named road
// itself.
TEST(EndRoadName, TheItemsEndRoadElseTheNextItemsRoadWhenItsOwnIsUnnamed)
{
    std::vector<Line> zigzag = Zigzag();
    zigzag[1].name = u"";
    LineNetwork lines(zigzag);
    OutputOver over(lines);
    CMyUnkPtr<CItemsCollectionImpl> items = MakeMyUnk<CItemsCollectionImpl>();
    Item named(1, SPathPosition{0, 0.0}, 3);
    named.UInt(u"MANEUVER_END_ROAD", 2);
    Item unnamed(1, SPathPosition{1, 0.0}, 3);
    Item next(1, SPathPosition{3, 0.0}, 3);
    items->Items().Add(CMyUnkPtr<CRouteItemI>(named.item));
    items->Items().Add(CMyUnkPtr<CRouteItemI>(unnamed.item));
    items->Items().Add(CMyUnkPtr<CRouteItemI>(next.item));
    // The view adds a current index to the collection; from it the output finds both the item
    // asked about and the one after it.
    CMyUnkPtr<CCurItemsCollectionImpl> view =
        MakeMyUnk<CCurItemsCollectionImpl>(CMyUnkPtr<CItemsCollectionI>(items));
    const char* expected[] = {"Third Street", "Fourth Street", "Fourth Street"};
    for (std::uint32_t i = 0; i < 3; ++i)
    {
        SCOPED_TRACE(i);
        view->SetCurrentIndex(i);
        CMyUnkPtr<CLngStringI> name;
        over.output->GetManeuverEndRoadName(*view, 4, name);
        ASSERT_TRUE(name);
        EXPECT_EQ(rovadel::crt::Utf16ToUtf8(name->GetText()), expected[i]);
    }
}

} // namespace

namespace
{

// Returns the message of the failure, or an empty string when configuring succeeds. Other
// exception types are not caught and fail the test directly.
std::string ConfigureFailure(
    const std::function<void(rovadel::test::FakeStyle&, rovadel::test::FakeDirectionsNetwork&)>&
        spoil,
    bool withLength = true,
    bool withName = true)
{
    CMyUnkPtr<rovadel::test::FakeDirectionsNetwork> network =
        MakeMyUnk<rovadel::test::FakeDirectionsNetwork>();
    if (withLength)
        network->AddAttribute(u"LENGTH", kAttributeValueDouble);
    if (withName)
        network->AddAttribute(u"NAME", kAttributeValueText);
    CMyUnkPtr<rovadel::test::FakeStyle> style = MakeMyUnk<rovadel::test::FakeStyle>();
    // The caller's change comes after the attributes are added and before configuring, so it can
    // alter a setup that is otherwise complete.
    spoil(*style, *network);
    CMyUnkPtr<CDirOutput> output = MakeMyUnk<CDirOutput>();
    try
    {
        output->ConfigureAttributes(CMyUnkPtr<CDirectionsNetworkI>(network),
                                    CMyUnkPtr<CDirConfigStyleI>(style));
    }
    catch (const std::runtime_error& error)
    {
        return error.what();
    }
    return "";
}

// The two messages separate the causes: a missing section of the style gives "Not implemented", an
// attribute absent from the network gives "Generic exception". The first check shows that the
// untouched setup passes, so each later failure comes from the one thing taken away.
TEST(OutputAttributes, LengthAndThePrimaryRoadNameAreRequired)
{
    auto none = [](rovadel::test::FakeStyle&, rovadel::test::FakeDirectionsNetwork&) {};
    EXPECT_EQ(ConfigureFailure(none), "");
    EXPECT_EQ(
        ConfigureFailure([](rovadel::test::FakeStyle& style, rovadel::test::FakeDirectionsNetwork&)
                         { style.Network().DropNamesSetup(); }),
        "Not implemented");
    EXPECT_EQ(ConfigureFailure([](rovadel::test::FakeStyle& style,
                                  rovadel::test::FakeDirectionsNetwork&) { style.DropNetwork(); }),
              "Not implemented");
    EXPECT_EQ(ConfigureFailure(none, false, true), "Generic exception");
    EXPECT_EQ(ConfigureFailure(none, true, false), "Generic exception");
}

// A LEVEL attribute of another type is treated as if it were absent: no start level is reported
// and its number stays 0.
TEST(OutputAttributes, LevelsOnlyFromAnIntegerLevelAttribute)
{
    for (const std::uint32_t type : {kAttributeValueInteger, kAttributeValueDouble})
    {
        SCOPED_TRACE(type);
        LineNetwork lines(Zigzag());
        const std::uint32_t level = lines.network->AddAttribute(u"LEVEL", type);
        // Both rounds store the same integer 2 in the same way, so the declared type is the only
        // difference between them.
        for (std::uint32_t i = 0; i < 4; ++i)
            lines.network->SetNullableInt(i, level, 2, 0);
        OutputOver over(lines);
        Item item(1, SPathPosition{0, 0.0}, 3);
        CMyUnkPtr<CDirNetworkInfoI> info;
        over.output->BuildNetworkInfo(SPathPosition{0, 0.0}, SPathPosition{1, 0.0}, *item.item,
                                      info);
        EXPECT_EQ(info->HasStartLevel(), type == kAttributeValueInteger ? 1u : 0u);
        EXPECT_EQ(info->GetStartLevel(), type == kAttributeValueInteger ? 2 : 0);
    }
}

} // namespace
