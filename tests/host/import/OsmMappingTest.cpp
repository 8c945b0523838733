/*
 * Runs tables of OpenStreetMap tags through the mapping functions and compares what comes back:
 * road class, direction, speed, access, names, shields, sign texts and turn restrictions. Most
 * checks go through MapWay, which answers an optional profile that is empty when a way is no road;
 * the rest call the smaller text readers directly. The table tests loop over their rows under a
 * trace, so a failure shows which row it came from. The tests share no state, need no network file
 * and can run in any order.
 */
#include "host/import/OsmMapping.h"

#include "host/NetworkIds.h"

#include <gtest/gtest.h>

namespace rovadel::host::osm
{
namespace
{
// One row of the way table: the tags handed to MapWay and the profile they must give. In rows with
// kept false the fields after it are fillers that are not compared, because there is no profile to
// compare them with.
struct WayCase
{
    const char* what;
    Tags tags;
    // Whether MapWay must answer a profile at all.
    bool kept;
    std::int32_t roadClass;
    OneWay oneWay;
    // In km/h, whatever unit the tag uses: "25 mph" is expected as 25 * 1.609344 = 40.2336.
    double speedKmh;
    bool walkOnly;
};

// The rows also fix which tag wins when several speak. An explicit oneway=no beats the direction a
// motorway implies, and junction=roundabout replaces the class of a residential street and makes
// it one-way while its 30 km/h stays. area=yes drops a service way but keeps a pedestrian one, so
// the area tag cannot be judged without the highway value.
TEST(OsmMapping, WaysBecomeRoadClassesOneWaysAndSpeeds)
{
    const WayCase cases[] = {
        {"motorway is a highway, one-way by implication",
         {{"highway", "motorway"}},
         true,
         kRoadClassHighway,
         OneWay::Along,
         100.0,
         false},
        {"motorway tagged two-way",
         {{"highway", "motorway"}, {"oneway", "no"}},
         true,
         kRoadClassHighway,
         OneWay::Both,
         100.0,
         false},
        {"trunk is a highway, two-way",
         {{"highway", "trunk"}},
         true,
         kRoadClassHighway,
         OneWay::Both,
         80.0,
         false},
        {"link is a ramp",
         {{"highway", "primary_link"}},
         true,
         kRoadClassRamp,
         OneWay::Both,
         40.0,
         false},
        {"motorway link is a one-way ramp",
         {{"highway", "motorway_link"}},
         true,
         kRoadClassRamp,
         OneWay::Along,
         60.0,
         false},
        {"roundabout is one-way",
         {{"highway", "residential"}, {"junction", "roundabout"}},
         true,
         kRoadClassRoundabout,
         OneWay::Along,
         30.0,
         false},
        {"ferry route", {{"route", "ferry"}}, true, kRoadClassFerry, OneWay::Both, 15.0, false},
        {"footway is a walkway",
         {{"highway", "footway"}},
         true,
         kRoadClassWalkway,
         OneWay::Both,
         5.0,
         true},
        {"path is a walkway",
         {{"highway", "path"}},
         true,
         kRoadClassWalkway,
         OneWay::Both,
         5.0,
         true},
        {"pedestrian street is a walkway",
         {{"highway", "pedestrian"}},
         true,
         kRoadClassWalkway,
         OneWay::Both,
         5.0,
         true},
        {"steps are stairs",
         {{"highway", "steps"}},
         true,
         kRoadClassStairs,
         OneWay::Both,
         2.0,
         true},
        {"primary is a major road",
         {{"highway", "primary"}},
         true,
         kRoadClassMajorRoad,
         OneWay::Both,
         60.0,
         false},
        {"oneway=-1 runs against the nodes",
         {{"highway", "residential"}, {"oneway", "-1"}},
         true,
         kRoadClassLocal,
         OneWay::Against,
         30.0,
         false},
        {"oneway=yes",
         {{"highway", "service"}, {"oneway", "yes"}},
         true,
         kRoadClassLocal,
         OneWay::Along,
         15.0,
         false},
        {"maxspeed in mph",
         {{"highway", "residential"}, {"maxspeed", "25 mph"}},
         true,
         kRoadClassLocal,
         OneWay::Both,
         25 * 1.609344,
         false},
        {"maxspeed it cannot read keeps the default",
         {{"highway", "residential"}, {"maxspeed", "DE:urban"}},
         true,
         kRoadClassLocal,
         OneWay::Both,
         30.0,
         false},
        {"building is no road", {{"building", "yes"}}, false, 0, OneWay::Both, 0, false},
        {"proposed road is no road", {{"highway", "proposed"}}, false, 0, OneWay::Both, 0, false},
        {"pedestrian area is a walkway along its outline",
         {{"highway", "pedestrian"}, {"area", "yes"}},
         true,
         kRoadClassWalkway,
         OneWay::Both,
         5.0,
         true},
        {"service area is no road",
         {{"highway", "service"}, {"area", "yes"}},
         false,
         0,
         OneWay::Both,
         0,
         false},
        {"bus stop is no road", {{"highway", "bus_stop"}}, false, 0, OneWay::Both, 0, false},
    };
    for (const WayCase& c : cases)
    {
        // The trace lasts until the end of this pass of the loop, so it is attached to each check
        // below, including the fatal one.
        SCOPED_TRACE(c.what);
        const auto profile = MapWay(c.tags);
        // An assertion rather than an expectation: the lines below dereference the profile, and a
        // mismatch ends the test here, leaving the later rows unchecked. Once it holds, an empty
        // profile can only belong to a row that expects none.
        ASSERT_EQ(profile.has_value(), c.kept);
        if (!profile)
            continue;
        EXPECT_EQ(profile->roadClass, c.roadClass);
        EXPECT_EQ(profile->oneWay, c.oneWay);
        // Converted speeds are floating-point products, so they are compared within a tiny
        // tolerance instead of bit for bit.
        EXPECT_NEAR(profile->speedKmh, c.speedKmh, 1e-9);
        EXPECT_EQ(profile->WalkOnly(), c.walkOnly);
    }
}

// Blanks around a name are trimmed while the one inside it stays. The ref is kept whole here, not
// split into shield type and number as SplitRef does.
TEST(OsmMapping, NamesAndRefAreKept)
{
    const auto profile =
        MapWay({{"highway", "primary"}, {"name", " Market Street "}, {"ref", "CA 1"}});
    ASSERT_TRUE(profile);
    EXPECT_EQ(profile->name, "Market Street");
    EXPECT_EQ(profile->ref, "CA 1");
}

// A number without a unit counts as km/h, and the blank before a unit is optional. Whatever cannot
// be read gives no value instead of 0, so a caller can tell "no usable limit" from a speed. An
// unknown unit spoils the whole text: "50 furlongs" is not read as 50. Knots convert too: 5 *
// 1.852 = 9.26 km/h.
TEST(OsmMapping, MaxSpeedTexts)
{
    const std::pair<const char*, std::optional<double>> cases[] = {
        {"50", 50.0},
        {"50 km/h", 50.0},
        {"30 mph", 30 * 1.609344},
        {"25mph", 25 * 1.609344},
        {"5 knots", 5 * 1.852},
        {"none", std::nullopt},
        {"signals", std::nullopt},
        {"RU:urban", std::nullopt},
        {"-10", std::nullopt},
        {"", std::nullopt},
        {"50 furlongs", std::nullopt},
    };
    for (const auto& [text, expected] : cases)
    {
        SCOPED_TRACE(text);
        const auto kmh = ParseMaxSpeed(text);
        // Both sides must agree on having a value before either is dereferenced; after this,
        // testing kmh alone also covers expected.
        ASSERT_EQ(kmh.has_value(), expected.has_value());
        if (kmh)
        {
            EXPECT_NEAR(*kmh, *expected, 1e-9);
        }
    }
}

// The leading letters become the type and the rest the number, whether a blank, a dash or nothing
// stands between them. Of a list only the first entry counts, so "I 80;I 580" gives "I" and "80".
// A ref without digits, such as "Ring", goes into the number and leaves the type empty.
TEST(OsmMapping, RefsSplitIntoShieldTypeAndNumber)
{
    const std::tuple<const char*, const char*, const char*> cases[] = {
        {"I 880", "I", "880"}, {"US-101", "US", "101"}, {"A1", "A", "1"}, {"I 80;I 580", "I", "80"},
        {"880", "", "880"},    {"Ring", "", "Ring"},    {"", "", ""},
    };
    for (const auto& [ref, type, number] : cases)
    {
        SCOPED_TRACE(ref);
        const Shield shield = SplitRef(ref);
        EXPECT_EQ(shield.type, type);
        EXPECT_EQ(shield.number, number);
    }
}

TEST(OsmMapping, FirstRefIsTheFirstOfTheListAsWrittenWithoutAFixme)
{
    const std::pair<const char*, const char*> cases[] = {
        {"CG-1", "CG-1"}, {"B 2;B 5", "B 2"}, {" A 4 ; E 40", "A 4"},
        {"FIXME", ""},    {"fixme;D 6007", "D 6007"}, {"", ""},
    };
    for (const auto& [ref, first] : cases)
    {
        SCOPED_TRACE(ref);
        EXPECT_EQ(FirstRef(ref), first);
    }
}

// Semicolon lists become vectors in the order they were tagged, with the blank after a separator
// removed. The second argument is an exit name from outside the way's tags.
TEST(OsmMapping, SignTextsFromDestinationTags)
{
    const SignTexts texts = ReadSignTexts(
        {{"destination", "Oakland; Berkeley"}, {"destination:ref", "I 880;I 80"}}, "12A");
    EXPECT_EQ(texts.toward, (std::vector<std::string>{"Oakland", "Berkeley"}));
    EXPECT_EQ(texts.branches, (std::vector<std::string>{"I 880", "I 80"}));
    EXPECT_EQ(texts.exitName, "12A");
    // The way's own junction:ref wins over the exit name passed in, which serves as the fallback
    // in the check above.
    EXPECT_EQ(ReadSignTexts({{"junction:ref", "7"}}, "12A").exitName, "7");
    EXPECT_TRUE(ReadSignTexts({{"highway", "motorway_link"}}, "").Empty());
}

// The kind follows from the start of the value, no_ or only_, and the rest of the value does not
// change it in these cases. A key for motorcar counts like the general one.
TEST(OsmMapping, RestrictionKinds)
{
    EXPECT_EQ(ReadRestriction({{"type", "restriction"}, {"restriction", "no_left_turn"}}),
              RestrictionKind::No);
    EXPECT_EQ(ReadRestriction({{"type", "restriction"}, {"restriction", "only_straight_on"}}),
              RestrictionKind::Only);
    EXPECT_EQ(ReadRestriction({{"type", "restriction"}, {"restriction:motorcar", "no_u_turn"}}),
              RestrictionKind::No);
    // A rule for hgv alone must not bind cars, so it reads as no restriction although its value
    // starts with no_.
    EXPECT_EQ(ReadRestriction({{"type", "restriction"}, {"restriction:hgv", "no_left_turn"}}),
              RestrictionKind::None);
    // The restriction tag means nothing unless the type tag says the relation is a restriction.
    EXPECT_EQ(ReadRestriction({{"type", "route"}, {"restriction", "no_left_turn"}}),
              RestrictionKind::None);
}
} // namespace
} // namespace rovadel::host::osm

namespace rovadel::host::osm
{
namespace
{
// One row of the access table. There is no kept flag as in WayCase, because each of these ways
// must give a profile, even one closed to everybody.
struct AccessCase
{
    const char* what;
    Tags tags;
    // Along means in the order of the way's nodes; a :forward tag acts on this flag and a
    // :backward tag on the next.
    bool carsAlong;
    // This is access alone, not one-way direction: a plain motorway expects true here although the
    // way table expects OneWay::Along for it. Code that decides whether cars may go against the
    // nodes has to look at both.
    bool carsAgainst;
    bool walkable;
};

// The more specific tag beats the general one in both directions: motor_vehicle=yes opens what
// access=no closes, and motor_vehicle=agricultural stays closed under access=yes. Walkers are
// judged apart, so access=no with motor_vehicle=yes admits cars and still shuts walkers out. The
// highway value sets the default and how far tags can shift it: foot=designated opens a trunk road
// but foot=permissive does not open a motorway; access=yes opens a track to cars but not a
// footway, which needs motor_vehicle=yes; steps and pedestrian areas stay shut to cars even then.
TEST(OsmMapping, AccessTagsCloseWaysToCarsPerDirectionAndToWalkers)
{
    const AccessCase cases[] = {
        {"plain street", {{"highway", "residential"}}, true, true, true},
        {"access=private closes to cars and walkers",
         {{"highway", "residential"}, {"access", "private"}},
         false,
         false,
         false},
        {"access=no with foot=yes is a walkway",
         {{"highway", "service"}, {"access", "no"}, {"foot", "yes"}},
         false,
         false,
         true},
        {"access=no with foot=permissive",
         {{"highway", "service"}, {"access", "no"}, {"foot", "permissive"}},
         false,
         false,
         true},
        {"access=destination stays open",
         {{"highway", "residential"}, {"access", "destination"}},
         true,
         true,
         true},
        {"motor_vehicle=private", {{"highway", "service"}, {"motor_vehicle", "private"}}, false,
         false, true},
        {"motorcar=no", {{"highway", "service"}, {"motorcar", "no"}}, false, false, true},
        {"vehicle=no", {{"highway", "service"}, {"vehicle", "no"}}, false, false, true},
        {"motor_vehicle=yes opens what access closes",
         {{"highway", "service"}, {"access", "no"}, {"motor_vehicle", "yes"}},
         true,
         true,
         false},
        {"vehicle:forward=no closes one direction",
         {{"highway", "residential"}, {"vehicle:forward", "no"}},
         false,
         true,
         true},
        {"motor_vehicle:backward=no closes the other",
         {{"highway", "residential"}, {"motor_vehicle:backward", "no"}},
         true,
         false,
         true},
        {"foot=no", {{"highway", "residential"}, {"foot", "no"}}, true, true, false},
        {"motorway is not walked", {{"highway", "motorway"}}, true, true, false},
        {"motorway link is not walked", {{"highway", "motorway_link"}}, true, true, false},
        {"trunk is not walked", {{"highway", "trunk"}}, true, true, false},
        {"trunk with foot=designated is walked",
         {{"highway", "trunk"}, {"foot", "designated"}},
         true,
         true,
         true},
        {"motorway with foot=permissive is still not walked",
         {{"highway", "motorway"}, {"foot", "permissive"}},
         true,
         true,
         false},
        {"footway", {{"highway", "footway"}}, false, false, true},
        {"footway with access=yes is no road for cars",
         {{"highway", "footway"}, {"access", "yes"}},
         false,
         false,
         true},
        {"cycleway is walked", {{"highway", "cycleway"}}, false, false, true},
        {"cycleway with foot=no", {{"highway", "cycleway"}, {"foot", "no"}}, false, false, false},
        {"bridleway is walked", {{"highway", "bridleway"}}, false, false, true},
        {"track is walked but not driven", {{"highway", "track"}}, false, false, true},
        {"track with motor_vehicle=yes is driven",
         {{"highway", "track"}, {"motor_vehicle", "yes"}},
         true,
         true,
         true},
        {"track with access=yes is driven",
         {{"highway", "track"}, {"access", "yes"}},
         true,
         true,
         true},
        {"track with motor_vehicle=agricultural is not driven",
         {{"highway", "track"}, {"motor_vehicle", "agricultural"}},
         false,
         false,
         true},
        {"trunk link is not walked, like its road", {{"highway", "trunk_link"}}, true, true, false},
        {"trunk link with foot=yes is walked",
         {{"highway", "trunk_link"}, {"foot", "yes"}},
         true,
         true,
         true},
        {"access=agricultural closes to cars and walkers",
         {{"highway", "residential"}, {"access", "agricultural"}},
         false,
         false,
         false},
        {"access=forestry closes to cars and walkers",
         {{"highway", "unclassified"}, {"access", "forestry"}},
         false,
         false,
         false},
        {"access=agricultural with foot=yes and motor_vehicle=destination opens both",
         {{"highway", "track"},
          {"access", "agricultural"},
          {"foot", "yes"},
          {"motor_vehicle", "destination"}},
         true,
         true,
         true},
        {"motor_vehicle=agricultural is not opened by a wider access=yes",
         {{"highway", "service"}, {"access", "yes"}, {"motor_vehicle", "agricultural"}},
         false,
         false,
         true},
        {"footway with motor_vehicle=yes is driven, as tagged",
         {{"highway", "footway"}, {"motor_vehicle", "yes"}},
         true,
         true,
         true},
        {"path with motorcar:forward=yes is driven that way only",
         {{"highway", "path"}, {"motorcar:forward", "yes"}},
         true,
         false,
         true},
        {"cycleway with vehicle=yes is still no road for cars",
         {{"highway", "cycleway"}, {"vehicle", "yes"}},
         false,
         false,
         true},
        {"steps with motor_vehicle=yes stay closed to cars",
         {{"highway", "steps"}, {"motor_vehicle", "yes"}},
         false,
         false,
         true},
        {"pedestrian area is walked, never driven",
         {{"highway", "pedestrian"}, {"area", "yes"}, {"motor_vehicle", "yes"}},
         false,
         false,
         true},
    };
    for (const AccessCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        const auto profile = MapWay(c.tags);
        // A way closed to cars and walkers alike, such as access=private, still has a profile with
        // its flags false; it is not dropped like a building.
        ASSERT_TRUE(profile);
        EXPECT_EQ(profile->carsAlong, c.carsAlong);
        EXPECT_EQ(profile->carsAgainst, c.carsAgainst);
        EXPECT_EQ(profile->walkable, c.walkable);
    }
}

// The optional second argument of MapWay receives a label for a dropped highway way. The label is
// the highway value, so a street under construction counts as "construction" and not as the
// "residential" it will become, and an area adds the word "area". A way with no highway tag, like
// the building, gets an empty label.
TEST(OsmMapping, SkippedHighwayWaysSayWhatTheyAreCountedAs)
{
    const std::pair<Tags, const char*> cases[] = {
        {{{"highway", "construction"}, {"construction", "residential"}}, "construction"},
        {{{"highway", "proposed"}}, "proposed"},
        {{{"highway", "service"}, {"area", "yes"}}, "service area"},
        {{{"building", "yes"}}, ""},
    };
    for (const auto& [tags, expected] : cases)
    {
        SCOPED_TRACE(expected);
        // Starting with text in the string proves that MapWay overwrites it, even when the answer
        // is empty; a caller can therefore reuse one string for many ways.
        std::string skipped = "left over";
        EXPECT_FALSE(MapWay(tags, &skipped));
        EXPECT_EQ(skipped, expected);
    }
    // A way that is kept must clear the label too, or a caller would count it under the label of
    // an earlier dropped way.
    std::string skipped = "left over";
    EXPECT_TRUE(MapWay({{"highway", "track"}}, &skipped));
    EXPECT_EQ(skipped, "");
}
} // namespace
} // namespace rovadel::host::osm
