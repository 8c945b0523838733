// Sector and select tokens: "Azimuth", the turn action and the select tokens of a style's Token
// definitions, and the maneuver type the chosen sector or case hands back to the item.

#include "FactoryTestSupport.h"
#include "TokenTestSupport.h"
#include "config/CDirConfigTokenI.h"
#include "core/CMyURLStrExImpl.h"
#include "core/CVoidHndlVImp.h"
#include "generator/RecognitionData.h"
#include "language/CStringGenerationDataI.h"
#include "route/CDirShapeIm.h"
#include "route/ShapeCutting.h"
#include "strings/CStringGenerationDataIm.h"
#include "support/generator/ForkJunction.h"
#include "support/route/PlanarCalculator.h"

#include <gtest/gtest.h>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace
{

using namespace factory_test;
using rovadel::test::EdgeRecord;

constexpr std::uint32_t kBearLeft = 4;
constexpr std::uint32_t kBearRight = 5;
constexpr std::uint32_t kStraight = 3;
constexpr std::uint32_t kTurnLeft = 6;
constexpr std::uint32_t kTurnRight = 7;
// The joined type that comes out when a right-hand type is handed back to an item already holding
// a left-hand one.
constexpr std::uint32_t kTurnLeftRight = 24;

// Four edges drawn east along y = 0 (element i from x = 10 i to 10 i + 10), measured by a planar
// calculator, items placed by the tests with their values and generation data.
class PlaceTokens : public ::testing::Test
{
  protected:
    PlaceTokens() : route({EdgeRecord(10), EdgeRecord(11), EdgeRecord(12), EdgeRecord(13)})
    {
        world.network->SetRoute(route.path);
        shape = world.network->AddAttribute(u"SHAPE", kAttributeValueShape);
        for (std::uint32_t e = 0; e < 4; ++e)
            SetShape(e, {{10.0 * e, 0.0}, {10.0 * e + 10.0, 0.0}});
        world.network->SetTables(calculator);
        buffer.calculator = calculator;
        // The record keeps a pointer to the fixture's own buffer, so the buffer has to live as
        // long as the record is used; as members of one fixture they do.
        route.record.shapeBuffer = &buffer;
    }

    // May be called again for an element between two calls of Text: the new line counts at once,
    // without a new factory.
    void SetShape(std::uint32_t e, std::vector<SPointF64> points)
    {
        world.network->SetShape(e, shape, Polyline(std::move(points)));
    }

    // A new item with a value map holding fresh generation data; the last added is current.
    CRouteItemImpl& AddItem(const SPathPosition& position)
    {
        CRouteItemImpl& item = route.AddItem(position);
        CMyUnkPtr<CMyURLStrExImpl> map = MakeMyUnk<CMyURLStrExImpl>();
        CMyUnkPtr<CStringGenerationDataI> data = MakeMyUnk<CStringGenerationDataIm>();
        CVoidHndlVImp handle(data, false);
        map->SetObject(u"GenerateData", &handle);
        item.SetValues(map);
        // The two lists grow together with the route's items, so index i means the same item in
        // Values, in HandedBack and in SetCurrentIndex. Adding an item to the route directly would
        // break that match.
        values.push_back(map);
        generation.push_back(data);
        return item;
    }
    CMyURLStrExImpl& Values(std::uint32_t i) { return *values.at(i); }
    // The maneuver type handed back to item i; none while nothing was handed back.
    std::optional<std::uint32_t> HandedBack(std::uint32_t i)
    {
        std::uint32_t type = 0;
        if (!generation.at(i)->GetValue(type))
            return std::nullopt;
        return type;
    }
    // Replaces the item's recognition data as a whole: after a second call the value of the first
    // is gone.
    void SetResult(CRouteItemImpl& item, std::uint32_t id, double value)
    {
        CMyUnkPtr<CRecognitionData> data = MakeMyUnk<CRecognitionData>();
        data->SetDouble(id, value);
        item.SetResultData(data);
    }

    std::optional<std::string> Text(const char16_t* expression)
    {
        // Made at the first use so that a test can first add its attributes and definitions. The
        // factory is then kept; tests that change these afterwards call factory.Release() so that
        // the next call builds a new one.
        if (!factory)
            factory = world.MakeFactory();
        return Compile(*factory, expression, &route.record);
    }

    FactoryWorld world;
    ItemsWorld route;
    CMyUnkPtr<PlanarCalculator> calculator = MakePlanarCalculator();
    SPolylineBuffer buffer;
    std::uint32_t shape = 0;
    std::vector<CMyUnkPtr<CMyURLStrExImpl>> values;
    std::vector<CMyUnkPtr<CStringGenerationDataI>> generation;
    CMyUnkPtr<CLngTokenFactoryIm> factory;
};

class Azimuth : public PlaceTokens
{
  protected:
    Azimuth()
    {
        world.language->SetString(u"az.n", u"{N}").SetString(u"az.e", u"{E}");
        // Bearings run clockwise from north, with east at 90 degrees. Both sectors hold 45, and
        // everything beyond 135 is left without a sector on purpose.
        world.style->AddToken(u"Azimuth", eTTSector, eTFTAzimuth)
            .AddSector(0.0, 45.0, u"az.n")
            .AddSector(45.0, 135.0, u"az.e");
    }
};

TEST_F(Azimuth, AClosedSectorBoundHoldsTheBearingAndTheFirstSectorWins)
{
    // The line goes 10 east and 10 north, a bearing of 45 degrees that lies in both sectors; the
    // one added first is taken.
    SetShape(1, {{10.0, 0.0}, {20.0, 10.0}});
    AddItem(SPathPosition(1, 0.0));
    AddItem(SPathPosition(1, 1.0));
    // The bearing runs from the current item to a later one, so the first item has to be current
    // again after the second was added.
    route.current->SetCurrentIndex(0);
    EXPECT_EQ(Text(u"#Azimuth"), "N") << "a bearing of exactly 45 degrees";
    // 10 east and 5 north is about 63 degrees, inside the second sector alone.
    SetShape(1, {{10.0, 0.0}, {20.0, 5.0}});
    EXPECT_EQ(Text(u"#Azimuth"), "E");
    SetShape(1, {{10.0, 0.0}, {10.0, -10.0}});
    // The literal goes too: a sector token without a sector empties the sequence it stands in.
    EXPECT_EQ(Text(u"{Head } #Azimuth"), "") << "south lies in no sector";
}

TEST_F(Azimuth, ARoadWhoseDirectionFieldHasTextSaysNothing)
{
    world.style->Network().Names().SetFieldName(eNamesFieldDirection, u"NAME_DIRECTION");
    const std::uint32_t direction =
        world.network->AddAttribute(u"NAME_DIRECTION", kAttributeValueText);
    // An empty text on the other elements shows that it is the text that counts, not the mere
    // presence of a value.
    for (std::uint32_t e = 0; e < 4; ++e)
        world.network->SetString(e, direction, u"");
    world.network->SetString(2, direction, u"N");
    AddItem(SPathPosition(0, 0.0));
    AddItem(SPathPosition(3, 0.0));
    route.current->SetCurrentIndex(0);
    // The item stands on element 0, whose direction is empty, so the bearing is said: from (0, 0)
    // to (30, 0), 90 degrees.
    EXPECT_EQ(Text(u"#Azimuth"), "E");
    // The end road replaces the item's own road in the check: element 2 has the direction "N", and
    // the token falls silent although the bearing is unchanged.
    Values(0).SetUInt32(u"MANEUVER_END_ROAD", 2);
    EXPECT_EQ(Text(u"#Azimuth"), "") << "the end road has a direction";
}

TEST_F(Azimuth, NextItemAtTheItemsOwnPlaceLeavesNoHeadingEmptyTheBearingComesFromFurtherOn)
{
    // The route's last element turns north to end at (10, 30).
    SetShape(3, {{30.0, 0.0}, {10.0, 30.0}});
    AddItem(SPathPosition(1, 0.0));
    // The end of element 0 is the point (10, 0), just where element 1 starts. The two items share
    // a place, and no bearing can be taken between them.
    AddItem(SPathPosition(0, 1.0));
    route.current->SetCurrentIndex(0);
    // From (10, 0) to the route's end at (10, 30) is due north.
    EXPECT_EQ(Text(u"#Azimuth"), "N") << "toward the route's end";
    // The end of element 2 is (30, 0), due east of the item. A later item at another place is
    // preferred to the route's end, which still lies north.
    AddItem(SPathPosition(2, 1.0));
    route.current->SetCurrentIndex(0);
    EXPECT_EQ(Text(u"#Azimuth"), "E") << "toward the first later item elsewhere";
}

TEST_F(Azimuth, StartEndAndEveryLaterPlaceAtOnePointSayNothing)
{
    // Element 3 now ends at (10, 0), the point both items stand on, so not even the route's end
    // gives a bearing.
    SetShape(3, {{30.0, 0.0}, {10.0, 0.0}});
    AddItem(SPathPosition(1, 0.0));
    AddItem(SPathPosition(0, 1.0));
    route.current->SetCurrentIndex(0);
    EXPECT_EQ(Text(u"#Azimuth"), "");
}

TEST_F(Azimuth, ABearingStartRoadCountsOnlyBeforeTheNextItem)
{
    // From the item at (0, 0) the next item at (30, 0) lies east; from the starts of elements 1
    // and 2, drawn from below, it lies north-east; from the start of element 3 due south.
    SetShape(1, {{10.0, -30.0}, {20.0, 0.0}});
    SetShape(2, {{20.0, -30.0}, {30.0, 0.0}});
    SetShape(3, {{30.0, 50.0}, {40.0, 50.0}});
    AddItem(SPathPosition(0, 0.0));
    AddItem(SPathPosition(2, 1.0));
    route.current->SetCurrentIndex(0);
    EXPECT_EQ(Text(u"#Azimuth"), "E");
    const struct
    {
        std::uint32_t start;
        const char* expected;
    } cases[] = {
        {1, "N"}, // before the next item: the bearing starts there
        {2, "N"}, // (2, 0.0) lies before (2, 1.0)
        {3, "E"}, // (3, 0.0) is (2, 1.0) itself: ignored
        {4, "E"}, // after the next item: ignored
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.start);
        // Overwrites the value of the case before; the item and the factory stay the same.
        Values(0).SetUInt32(u"GENERAL_BEARING_START_ROAD", c.start);
        EXPECT_EQ(Text(u"#Azimuth"), c.expected);
    }
}

TEST_F(Azimuth, NeedsItsDefinitionAndHandsBackNoManeuverType)
{
    SetShape(1, {{10.0, 0.0}, {20.0, 10.0}});
    AddItem(SPathPosition(1, 0.0));
    AddItem(SPathPosition(1, 1.0));
    route.current->SetCurrentIndex(0);
    EXPECT_EQ(Text(u"#Azimuth"), "N");
    // The sectors of this definition were added without a maneuver type, so the item's generation
    // data stays empty.
    EXPECT_EQ(HandedBack(0), std::nullopt);

    // A world without the fixture's definition. Both failures come at compile time, so no route
    // record is needed.
    FactoryWorld bare;
    EXPECT_EQ(Compile(*bare.MakeFactory(), u"#Azimuth"), std::nullopt) << "no definition";
    // Same name and same feed as before, but a select definition: that does not do for a token
    // that has to choose among sectors.
    bare.style->AddToken(u"Azimuth", eTTSelect, eTFTAzimuth).AddCase(0, u"x");
    bare.language->SetString(u"x", u"{x}");
    EXPECT_EQ(Compile(*bare.MakeFactory(), u"#Azimuth"), std::nullopt) << "no sector token";
}

class TurnAction : public PlaceTokens
{
  protected:
    TurnAction()
    {
        world.language->SetString(u"t.ahead", u"{ahead}")
            .SetString(u"t.right", u"{right}")
            .SetString(u"t.none", u"{none}")
            .SetString(u"t.any", u"{any}");
        // The gap between 10 and 45 degrees is there for angles that no range sector holds. The
        // pointer lets a test add the None and Any sectors later, and just the "right" sector
        // carries a type to hand back.
        definition = &world.style->AddToken(u"Turn", eTTSector, eTFTTurnAngle)
                          .AddSector(0.0, 10.0, u"t.ahead")
                          .AddSector(45.0, 135.0, u"t.right", kTurnRight);
        // The departure: the route line behind a later item reaches back to it.
        AddItem(SPathPosition(0, 0.0));
    }
    rovadel::test::FakeTokenDefinition* definition = nullptr;
};

TEST_F(TurnAction, ARecognizedAngleChoosesItsSectorAndHandsBackItsType)
{
    definition->SetNoneSector(u"t.none").SetAnySector(u"t.any");
    CRouteItemImpl& item = AddItem(SPathPosition(1, 0.0));
    // Id 16 holds the recognized turn angle. 92 lies between 45 and 135, so the road's shape,
    // which runs straight on here, is not consulted. The item has index 1, as the departure is
    // item 0.
    SetResult(item, 16, 92.0);
    EXPECT_EQ(Text(u"#Turn"), "right");
    EXPECT_EQ(HandedBack(1), kTurnRight);
    SetResult(item, 16, 30.0);
    // 30 falls into the gap between the two ranges, where the Any sector steps in.
    EXPECT_EQ(Text(u"#Turn"), "any") << "no range sector holds 30 degrees";
}

TEST_F(TurnAction, ACustomPartWithoutAngleFallsBackToTheGeometry)
{
    // An elbow to the right at the start of element 1: (0, 0) -> (10, 0) -> (10, -10).
    SetShape(1, {{10.0, 0.0}, {10.0, -10.0}});
    CRouteItemImpl& item = AddItem(SPathPosition(1, 0.0));
    CMyUnkPtr<CRecognitionDataEx> data = MakeMyUnk<CRecognitionDataEx>();
    // Part 5 has an angle of 0 under id 16. Part 6 exists but holds another value, so it can show
    // the case of a part without an angle.
    data->SetDoubleOf(5, 16, 0.0);
    data->SetDoubleOf(6, 7, 1.0);
    item.SetResultData(data);
    CMyUnkPtr<CLngTokenI> token;
    // The factory is made here by hand because the test parses the token itself and sets the
    // origin in the context, which Text does not offer.
    factory = world.MakeFactory();
    ASSERT_TRUE(factory->ParseToken(u"#Turn", token));
    CLngGenerationContext context = MakeStartingGenerationContext(&route.record);
    context.originSetting = {1, eCustom, 5, 0, 0xFFFFFFFFu, ePTCurrent, eOETEdge};
    CMyUnkPtr<CLngTokenResultI> result;
    token->Generate(&context, result);
    EXPECT_EQ(token_test::Joined(result), "ahead") << "the custom part's angle";
    // The origin still names a part, but one without id 16. The angle is then measured on the
    // route line, whose elbow is 90 degrees and lies in the "right" sector.
    context.originSetting.customPart = 6;
    token->Generate(&context, result);
    EXPECT_EQ(token_test::Joined(result), "right") << "no angle in the part: the route line";
}

TEST_F(TurnAction, AfterAnElevatorWithoutRecognizedAngleGoesStraightOn)
{
    const std::uint32_t group = world.network->AddAttribute(u"ROADGROUP", kAttributeValueInteger);
    // The value goes on element 0, the one before the item. With 14 there the token says "ahead"
    // despite the elbow that follows; with 3 the same elbow gives "right".
    world.network->SetInt(0, group, 14);
    SetShape(1, {{10.0, 0.0}, {10.0, -10.0}});
    AddItem(SPathPosition(1, 0.0));
    EXPECT_EQ(Text(u"#Turn"), "ahead");
    world.network->SetInt(0, group, 3);
    factory.Release();
    EXPECT_EQ(Text(u"#Turn"), "right") << "the route line's right angle";
}

TEST_F(TurnAction, WithoutAngleAnItemOfNoLengthIsTheNoneSector)
{
    // Nothing lies behind the route's start, so items there have no angle.
    AddItem(SPathPosition(0, 0.0));
    AddItem(SPathPosition(1, 0.0));
    route.current->SetCurrentIndex(0);
    // The sequence is emptied along with "Go ": an item without an angle needs a None or an Any
    // sector to say something.
    EXPECT_EQ(Text(u"{Go } #Turn"), "") << "no None sector: nothing";
    definition->SetNoneSector(u"t.none").SetAnySector(u"t.any");
    // The sectors were added after the factory had been used, so a new one is needed to see them.
    factory.Release();
    EXPECT_EQ(Text(u"#Turn"), "none") << "the next item is said at the same point";
    route.current->SetCurrentIndex(1);
    EXPECT_EQ(Text(u"#Turn"), "any") << "an item that goes somewhere";
    // Neither the None nor the Any sector was given a type, so nothing is handed back to either
    // item.
    EXPECT_EQ(HandedBack(0), std::nullopt);
    EXPECT_EQ(HandedBack(1), std::nullopt);
}

TEST_F(TurnAction, NeedsTheSourceTablesAndATurnAngleDefinition)
{
    AddItem(SPathPosition(1, 0.0));
    // Without a distance calculator in the network the token cannot be made, which shows as no
    // value and not as an empty text.
    world.network->SetTables(CMyUnkPtr<CDistanceCalculatorI>());
    EXPECT_EQ(Text(u"#Turn"), std::nullopt);
    world.network->SetTables(calculator);
    world.style->AddToken(u"Broken", eTTSector, eTFTTurnAngle).AddSector(0.0, 1.0, u"no.such");
    factory.Release();
    EXPECT_EQ(Text(u"#Broken"), std::nullopt) << "a sector string the language lacks";
    // The faulty definition fails by itself; other tokens of the same factory still work. The road
    // is straight here, so the angle is 0.
    EXPECT_EQ(Text(u"#Turn"), "ahead");
}

class SelectTokens : public PlaceTokens
{
  protected:
    SelectTokens()
    {
        world.language->SetString(u"c.left", u"{left}")
            .SetString(u"c.right", u"{right}")
            .SetString(u"c.plain", u"{plain}")
            .SetString(u"c.unknown", u"{unknown}");
    }
};

TEST_F(SelectTokens, TheHandedBackTypeJoinsAStoredTurn)
{
    world.style->AddToken(u"Door", eTTSelect, eTFTDoorTransition)
        .AddCase(1, u"c.right", kBearRight)
        .AddCase(2, u"c.plain");
    CRouteItemImpl& item = AddItem(SPathPosition(1, 0.0));
    // Id 14 holds the value by which this token chooses its case.
    SetResult(item, 14, 1.0);
    const struct
    {
        std::optional<std::uint32_t> stored;
        std::optional<std::uint32_t> expected;
    } cases[] = {
        {kTurnLeft, kTurnLeftRight},
        {kStraight, kBearRight},
        {std::nullopt, kBearRight},
        {kBearLeft, kTurnLeftRight},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.stored.value_or(0));
        // New generation data for each case, since the type handed back in one case would
        // otherwise be the stored turn of the next. It also has to be put into the item's value
        // map again, or the token would go on writing to the old object.
        generation[0] = MakeMyUnk<CStringGenerationDataIm>();
        if (c.stored)
            generation[0]->SetValue(*c.stored);
        CVoidHndlVImp handle(generation[0], false);
        Values(0).SetObject(u"GenerateData", &handle);
        EXPECT_EQ(Text(u"#Door"), "right");
        EXPECT_EQ(HandedBack(0), c.expected);
    }
    // A case without type leaves the data alone; a value without case says nothing.
    generation[0]->SetValue(kTurnLeft);
    SetResult(item, 14, 2.0);
    EXPECT_EQ(Text(u"#Door"), "plain");
    EXPECT_EQ(HandedBack(0), kTurnLeft);
    // Value 4 has no case: the text is empty, and the stored turn stays as it was.
    SetResult(item, 14, 4.0);
    EXPECT_EQ(Text(u"{Pass } #Door"), "");
    EXPECT_EQ(HandedBack(0), kTurnLeft);
}

TEST_F(SelectTokens, RoadClassWithoutRoadGroupIsTheCaseOfMinusOne)
{
    world.style->AddToken(u"Class", eTTSelect, eTFTClassValue)
        .AddCase(0xFFFFFFFFu, u"c.unknown")
        .AddCase(4, u"c.plain");
    CRouteItemImpl& item = AddItem(SPathPosition(1, 0.0));
    // A class of 4 is recorded and has its case, yet it is passed over as long as the network has
    // no ROADGROUP attribute. 0xFFFFFFFF in the definition is -1 as an unsigned number.
    SetResult(item, 17, 4.0);
    EXPECT_EQ(Text(u"#Class"), "unknown") << "no ROADGROUP: no value";
    world.network->AddAttribute(u"ROADGROUP", kAttributeValueInteger);
    // The attribute was added after the first use of the factory. With a new one the recorded 4
    // counts.
    factory.Release();
    EXPECT_EQ(Text(u"#Class"), "plain");
}

TEST_F(SelectTokens, RoadClassWithoutRecordedClassIsTheClassOfTheRoadTheItemSpeaksOf)
{
    // Only a level change records a class: a turn onto a walkway says "walkway", not the
    // unknown class it said before for every item.
    world.style->AddToken(u"Class", eTTSelect, eTFTClassValue)
        .AddCase(0xFFFFFFFFu, u"c.unknown")
        .AddCase(3, u"c.plain")
        .AddCase(10, u"c.left")
        .AddCase(12, u"c.right");
    const std::uint32_t group = world.network->AddAttribute(u"ROADGROUP", kAttributeValueInteger);
    // The groups differ per element so that the answer tells its source: 10 is the road at the
    // item, 12 the end road, and the 3 recorded later stands for the recognition. The recorded
    // class goes first, then the end road, then the item's own road.
    world.network->SetInt(0, group, 3);
    world.network->SetInt(1, group, 10);
    world.network->SetInt(2, group, 12);
    CRouteItemImpl& item = AddItem(SPathPosition(1, 0.0));
    EXPECT_EQ(Text(u"#Class"), "left") << "the road at the item's position";
    Values(0).SetUInt32(u"MANEUVER_END_ROAD", 2);
    EXPECT_EQ(Text(u"#Class"), "right") << "the road the maneuver ends on";
    SetResult(item, 17, 3.0);
    EXPECT_EQ(Text(u"#Class"), "plain") << "a recorded class comes first";
}

TEST_F(SelectTokens, ValuesOfTheRecognitionChooseTheirCases)
{
    // Two cases share the value 1 on purpose. Here the later one takes the place of the earlier,
    // the reverse of sectors, where the first match wins.
    world.style->AddToken(u"Course", eTTSelect, eTFTElevationCourse)
        .AddCase(1, u"c.left")
        .AddCase(1, u"c.right");
    world.style->AddToken(u"Where", eTTSelect, eTFTLandmarkPosition).AddCase(2, u"c.right");
    CRouteItemImpl& item = AddItem(SPathPosition(1, 0.0));
    EXPECT_EQ(Text(u"{x} #Course"), "") << "no recognition data: no value";
    // The two feeds differ when the item has no recognition data: the course is merely empty, the
    // landmark position throws.
    EXPECT_THROW(Text(u"#Where"), std::runtime_error) << "a landmark needs its recognition data";
    CMyUnkPtr<CRecognitionData> data = MakeMyUnk<CRecognitionData>();
    data->SetDouble(32, 1.0);
    data->SetDouble(26, 2.0);
    item.SetResultData(data);
    EXPECT_EQ(Text(u"#Course"), "right") << "a later case of the same value takes the entry";
    EXPECT_EQ(Text(u"#Where"), "right");
}

// Two flights said as one item keep the second's class and course in the origin's part: read
// there in that origin's context, the item's own elsewhere and where the part holds none.
TEST_F(SelectTokens, ALevelChangesClassAndCourseAtACustomOriginAreThePartsWhereItHoldsThem)
{
    world.style->AddToken(u"Class", eTTSelect, eTFTClassValue)
        .AddCase(3, u"c.plain")
        .AddCase(10, u"c.left");
    world.style->AddToken(u"Course", eTTSelect, eTFTElevationCourse)
        .AddCase(1, u"c.unknown")
        .AddCase(2, u"c.right");
    world.network->AddAttribute(u"ROADGROUP", kAttributeValueInteger);
    CRouteItemImpl& item = AddItem(SPathPosition(1, 0.0));
    CMyUnkPtr<CRecognitionDataEx> data = MakeMyUnk<CRecognitionDataEx>();
    data->SetDouble(17, 3.0);
    data->SetDouble(32, 1.0);
    // The item's own class and course are 3 and 1, those of part 5 are 10 and 2. All four have
    // different strings, so each answer shows which set was read.
    data->SetDoubleOf(5, 17, 10.0);
    data->SetDoubleOf(5, 32, 2.0);
    item.SetResultData(data);
    factory = world.MakeFactory();
    CMyUnkPtr<CLngTokenI> type;
    CMyUnkPtr<CLngTokenI> course;
    ASSERT_TRUE(factory->ParseToken(u"#Class", type));
    ASSERT_TRUE(factory->ParseToken(u"#Course", course));
    CLngGenerationContext context = MakeStartingGenerationContext(&route.record);
    // Runs both tokens in the shared context, which is captured by reference: a change of its
    // origin setting counts from the next call on.
    auto said = [&]
    {
        CMyUnkPtr<CLngTokenResultI> result;
        type->Generate(&context, result);
        std::string text = token_test::Joined(result);
        course->Generate(&context, result);
        return text + " " + token_test::Joined(result);
    };
    EXPECT_EQ(said(), "plain unknown") << "no origin: the item's own";
    context.originSetting = {1, eCustom, 5, 0, 0xFFFFFFFFu, ePTCurrent, eOETEdge};
    EXPECT_EQ(said(), "left right") << "the part's";
    // Part 6 holds neither value, and the tokens return to the item's own values instead of saying
    // nothing.
    context.originSetting.customPart = 6;
    EXPECT_EQ(said(), "plain unknown") << "a part without them: the own";
}

TEST_F(SelectTokens, AForkSideIsTheItemsOwnOrNoneWithoutTurnAngles)
{
    world.style->AddToken(u"Fork", eTTSelect, eTFTForkSide)
        .AddCase(eCVTForkSideLeft, u"c.left", kBearLeft)
        .AddCase(0xFFFFFFFFu, u"c.unknown");
    AddItem(SPathPosition(2, 0.0));
    // A side stored with the item is used as it is, without a decision at a junction, and its case
    // hands back its type as usual.
    Values(0).SetUInt32(u"FORK_SIDE", eCVTForkSideLeft);
    EXPECT_EQ(Text(u"#Fork"), "left");
    EXPECT_EQ(HandedBack(0), kBearLeft);
    // A second item without a stored side. The fixture registers no turn attributes, so no
    // decision can be made and the case of -1 is said.
    AddItem(SPathPosition(2, 0.0));
    EXPECT_EQ(Text(u"#Fork"), "unknown") << "no stored side and no decision";
    // The built-in name needs its definition.
    EXPECT_EQ(Text(u"#ForkAction"), std::nullopt);
}

TEST_F(SelectTokens, AForkSideAtTheRouteStartAsksNoDecisionBeforeTheFirstElement)
{
    // With the turn attributes the token decides at the junction before the item's element; the
    // route's first element has none (a decision there would read the element before it).
    world.network->AddAttribute(u"TURNANGLE", kAttributeValueDouble);
    world.network->AddAttribute(u"FROMAZIMUTH", kAttributeValueDouble);
    world.network->AddAttribute(u"TOAZIMUTH", kAttributeValueDouble);
    world.style->AddToken(u"ForkAction", eTTSelect, eTFTForkSide)
        .AddCase(0xFFFFFFFFu, u"c.unknown");
    // Element 0 has no element before it, so the token must skip the decision and end at the case
    // of -1, even though the turn attributes are there.
    AddItem(SPathPosition(0, 0.5));
    EXPECT_EQ(Text(u"#ForkAction"), "unknown");
}

TEST(ForkActionToken, AnItemWithoutStoredSideTakesTheDecisionAtTheJunctionBeforeIt)
{
    // The route comes north into a Y and leaves on element 1, its left or its right branch.
    for (const double taken : {-20.0, 20.0})
    {
        SCOPED_TRACE(taken);
        rovadel::test::ForkJunction junction;
        // Add returns the index of the branch the route takes, which places the item below. The
        // mirrored branch makes the fork: with -20 taken the other one lies at +20.
        const std::uint32_t route = junction.Add(rovadel::test::Branch(taken));
        junction.Add(rovadel::test::Branch(-taken));
        junction.net->AddAttribute(u"TURNANGLE", kAttributeValueDouble);
        FactoryWorld world;
        // The junction's network has to be in the world before MakeFactory is called, so that the
        // token decides on this fork.
        world.network = junction.net;
        world.language->SetString(u"l", u"{keep left}").SetString(u"r", u"{keep right}");
        world.style->AddToken(u"ForkAction", eTTSelect, eTFTForkSide)
            .AddCase(eCVTForkSideLeft, u"l")
            .AddCase(eCVTForkSideRight, u"r");
        ItemsWorld items({EdgeRecord(100), EdgeRecord(201)});
        items.AddItem(SPathPosition(route, 0.0));
        // A negative angle lies to the left. The item has no value map, so the side can come from
        // the decision alone.
        EXPECT_EQ(Compile(*world.MakeFactory(), u"#ForkAction", &items.record),
                  taken < 0.0 ? "keep left" : "keep right");
    }
}

TEST_F(SelectTokens, ADefinitionOfAnotherFeedOrWithoutCasesFails)
{
    // A select definition needs at least one case, and every case string must exist in the
    // language. Either lack fails the compilation, before any value of the item matters.
    world.style->AddToken(u"NoCases", eTTSelect, eTFTDoorTransition);
    world.style->AddToken(u"Missing", eTTSelect, eTFTDoorTransition).AddCase(1, u"no.such");
    AddItem(SPathPosition(1, 0.0));
    EXPECT_EQ(Text(u"#NoCases"), std::nullopt);
    EXPECT_EQ(Text(u"#Missing"), std::nullopt);
}

} // namespace
