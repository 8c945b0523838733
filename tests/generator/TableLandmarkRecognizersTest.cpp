/*
 * Runs the two table landmark recognizers over short routes on the x axis, with fake tables as
 * landmark sources. A recognizer gets its sources when it is made, then Init hands it the path and
 * the route items, and Recognize answers for one item index. The guidance recognizer picks a
 * single landmark near a maneuver; the passage recognizer lists those beside the stretch from an
 * item to the next one that is no event. Results are route items whose attributes hold the source,
 * object, name and side, and the helpers below unpack them.
 */
#include "landmarks/TableLandmarkRecognizers.h"

#include "LandmarkRoute.h"
#include "landmarks/LandmarkItems.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{
using rovadel::test::FakeLandmarkTable;
using rovadel::test::LandmarkRoute;
using rovadel::test::NullStringGenerator;
using rovadel::test::TextValue;

// Three edges eastwards along the x axis: 0 from x 0 to 10, 1 from 10 over 15 to 20, 2 from 20
// to 30.
LandmarkRoute StraightRoute()
{
    // Neighbouring elements share their end points, so {1, 0.0} is the point x = 10 and {2, 0.0}
    // is x = 20. Element 1 has a middle vertex, which makes fractions run over two segments.
    return LandmarkRoute({{{0, 0}, {10, 0}}, {{10, 0}, {15, 0}, {20, 0}}, {{20, 0}, {30, 0}}});
}

// The list is taken by value, so its records can be moved into the vector without touching the
// caller's own.
CMyVector<SLandmarkSourceData> Sources(std::vector<SLandmarkSourceData> list)
{
    CMyVector<SLandmarkSourceData> sources;
    for (SLandmarkSourceData& s : list)
        sources.Add(std::move(s));
    return sources;
}

// Checks the data pointer before using it, and returns the preset 0xFFFFFFFF when the attribute is
// absent, so a later comparison fails too instead of meeting a plausible zero.
std::uint32_t Attribute(CRouteItemI& item, std::uint32_t id)
{
    CMyUnkPtr<CRecognitionDataI> data;
    std::uint32_t value = 0xFFFFFFFFu;
    EXPECT_TRUE(item.GetResultData(data) && data && data->GetInt(id, value)) << "attribute " << id;
    return value;
}

CMyUnkPtr<CRouteItemI> OnlyItem(const CMyUnkPtr<CItemsCollectionI>& items)
{
    CMyUnkPtr<CRouteItemI> item;
    // EXPECT is used because the fatal ASSERT macros need a function that returns void.
    EXPECT_EQ(items->GetCount(), 1u);
    items->GetItem(0, item);
    return item;
}

TEST(GuidanceLandmarks, OnlyManeuversOfCategoryOneToSixGetOne)
{
    // Categories 1 to 6 pass, with 0 and 7 as the nearest values outside. The last row has a good
    // category but kind 10, which is an event and gets no landmark.
    const struct
    {
        std::int32_t category; // negative: no result data
        std::uint32_t kind;
        bool found;
    } cases[] = {{-1, 1, false}, {0, 1, false}, {1, 1, true}, {2, 1, true},  {3, 1, true},
                 {4, 1, true},   {5, 1, true},  {6, 1, true}, {7, 1, false}, {1, 10, false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE("category " + std::to_string(c.category) + " kind " + std::to_string(c.kind));
        LandmarkRoute route = StraightRoute();
        route.AddItem(c.kind, {1, 0.0}, c.category);
        CMyUnkPtr<FakeLandmarkTable> table = MakeMyUnk<FakeLandmarkTable>();
        // The landmark lies about 1.41 from the maneuver at (10, 0), inside the distance of 2, so
        // only category and kind decide each row.
        table->Add(1, {{11, 1}}, TextValue(u"Bank"));
        auto recognizer =
            MakeMyUnk<CGuidanceLandmarksRecognizer>(Sources({route.Source(table, 2.0)}));
        recognizer->Init(CMyUnkPtr<CPathI>(route.path), CMyUnkPtr<CItemsCollectionI>(route.items));
        CMyUnkPtr<CItemsCollectionI> found;
        EXPECT_EQ(recognizer->Recognize(0, found), c.found);
    }
}

TEST(GuidanceLandmarks, AnItemAtTheManeuverNamesTheLandmarkAndWhereItStands)
{
    LandmarkRoute route = StraightRoute();
    route.AddItem(1, {1, 0.0});
    CMyUnkPtr<FakeLandmarkTable> table = MakeMyUnk<FakeLandmarkTable>(/*sourceId*/ 9);
    table->Add(41, {{11, 1}}, TextValue(u"Bank"));
    SLandmarkSourceData source = route.Source(table, 2.0);
    source.stringGenerator = CMyUnkPtr<CLngStringGeneratorI>(MakeMyUnk<NullStringGenerator>());
    // Takes index 0 in the string cache, so the landmark's name lands at index 1. A name attribute
    // left at zero would then not pass for the right one.
    route.strings->Append(u"earlier text");
    auto recognizer = MakeMyUnk<CGuidanceLandmarksRecognizer>(Sources({source}));
    recognizer->Init(CMyUnkPtr<CPathI>(route.path), CMyUnkPtr<CItemsCollectionI>(route.items));
    CMyUnkPtr<CItemsCollectionI> found;
    ASSERT_TRUE(recognizer->Recognize(0, found));
    const CMyUnkPtr<CRouteItemI> item = OnlyItem(found);
    EXPECT_EQ(item->GetKind(), kRouteItemEvent);
    EXPECT_EQ(item->GetCode(), kLandmarkCodeTableGuidance);
    SPathPosition position;
    item->GetPosition(position);
    EXPECT_EQ(position, SPathPosition(1, 0.0));
    CMyUnkPtr<CLngStringGeneratorI> text;
    std::uint32_t tag = 0;
    ASSERT_TRUE(item->GetTextGenerator(text, tag));
    // The generator of the winning source is handed through as the same object, not as a copy.
    EXPECT_EQ(text.Get(), source.stringGenerator.Get());
    EXPECT_EQ(tag, kItemTagLandmark);
    EXPECT_EQ(Attribute(*item, kRecAttrLandmarkSource), 9u);
    EXPECT_EQ(Attribute(*item, kRecAttrLandmarkObject), 41u);
    EXPECT_EQ(Attribute(*item, kRecAttrLandmarkPosition), eCVTLandmarkNearCornerLeft);
    const std::uint32_t name = Attribute(*item, kRecAttrLandmarkName);
    EXPECT_EQ(name, 1u);
    EXPECT_EQ(std::u16string(route.strings->GetAt(name)), u"Bank");
}

// The bearing runs counterclockwise from the direction of travel, so on this eastward route (11,
// 1) seen from (10, 0) is at 45 degrees and (10, -1) at 270. Exactly 90 already belongs to the far
// left class and exactly 270 to the near right one. When no bearing can be found the landmark is
// still reported, only with kLandmarkPositionNone.
TEST(GuidanceLandmarks, PositionClassFollowsTheBearingFromTheWayOn)
{
    // The maneuver at x 10 on the eastward route; the landmark around it.
    const struct
    {
        const char* name;
        SPathPosition maneuver;
        SPointF64 landmark;
        std::uint32_t positionClass;
    } cases[] = {
        {"ahead on the left: bearing 45", {1, 0.0}, {11, 1}, eCVTLandmarkNearCornerLeft},
        {"abeam on the left: bearing exactly 90", {1, 0.0}, {10, 1}, eCVTLandmarkFarCornerLeft},
        {"behind on the left: bearing 135", {1, 0.0}, {9, 1}, eCVTLandmarkFarCornerLeft},
        {"behind on the right: bearing 225", {1, 0.0}, {9, -1}, eCVTLandmarkFarCornerRight},
        {"abeam on the right: bearing exactly 270",
         {1, 0.0},
         {10, -1},
         eCVTLandmarkNearCornerRight},
        {"at the route start the walk fails", {0, 0.0}, {1, 1}, kLandmarkPositionNone},
        {"on the maneuver point the angle fails", {1, 0.0}, {10, 0}, kLandmarkPositionNone},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        LandmarkRoute route = StraightRoute();
        route.AddItem(1, c.maneuver);
        CMyUnkPtr<FakeLandmarkTable> table = MakeMyUnk<FakeLandmarkTable>();
        table->Add(1, {c.landmark}, TextValue(u"Mark"));
        auto recognizer =
            MakeMyUnk<CGuidanceLandmarksRecognizer>(Sources({route.Source(table, 2.0)}));
        recognizer->Init(CMyUnkPtr<CPathI>(route.path), CMyUnkPtr<CItemsCollectionI>(route.items));
        CMyUnkPtr<CItemsCollectionI> found;
        ASSERT_TRUE(recognizer->Recognize(0, found));
        EXPECT_EQ(Attribute(*OnlyItem(found), kRecAttrLandmarkPosition), c.positionClass);
    }
    // The range is half open: 0 belongs to the first class, while 360 is outside and is not
    // wrapped round to 0.
    EXPECT_EQ(GetLandmarkPositionClass(360.0), kLandmarkPositionNone);
    EXPECT_EQ(GetLandmarkPositionClass(0.0), eCVTLandmarkNearCornerLeft);
}

// Record 1 is 3 away and drops out at a limit of 2. Records 2 and 3 and the one in the second
// source are all the square root of 2 away from (10, 0), so an equal distance must not replace a
// landmark already chosen. Source 5 with object 2 therefore wins.
TEST(GuidanceLandmarks, ATieGoesToTheEarlierSourceThenTheEarlierRecord)
{
    LandmarkRoute route = StraightRoute();
    route.AddItem(1, {1, 0.0});
    CMyUnkPtr<FakeLandmarkTable> first = MakeMyUnk<FakeLandmarkTable>(5);
    first->Add(1, {{10, 3}}, TextValue(u"Too far"));
    first->Add(2, {{11, 1}}, TextValue(u"First"));
    first->Add(3, {{9, 1}}, TextValue(u"Same distance, later record"));
    CMyUnkPtr<FakeLandmarkTable> second = MakeMyUnk<FakeLandmarkTable>(6);
    // The square root of 2 as a double, which puts this point as far from the maneuver as (11, 1)
    // is.
    second->Add(4, {{10, -1.4142135623730951}}, TextValue(u"Same distance, later source"));
    auto recognizer = MakeMyUnk<CGuidanceLandmarksRecognizer>(
        Sources({route.Source(first, 2.0), route.Source(second, 2.0)}));
    recognizer->Init(CMyUnkPtr<CPathI>(route.path), CMyUnkPtr<CItemsCollectionI>(route.items));
    CMyUnkPtr<CItemsCollectionI> found;
    ASSERT_TRUE(recognizer->Recognize(0, found));
    const CMyUnkPtr<CRouteItemI> item = OnlyItem(found);
    EXPECT_EQ(Attribute(*item, kRecAttrLandmarkSource), 5u);
    EXPECT_EQ(Attribute(*item, kRecAttrLandmarkObject), 2u);
}

TEST(GuidanceLandmarks, AManeuverOnAnElementWithoutShapeGetsNoneInsteadOfFailingTheRoute)
{
    LandmarkRoute route({{{0, 0}, {10, 0}}, {}, {{20, 0}, {30, 0}}});
    route.AddItem(1, {1, 0.5});
    CMyUnkPtr<FakeLandmarkTable> table = MakeMyUnk<FakeLandmarkTable>();
    // The fake now offers its record whatever area is asked for, and the distance of 20 would
    // admit it. Only the empty shape of element 1 can lead to no landmark, and the zero selections
    // show that the table was not even asked.
    table->selectAll = true;
    table->Add(1, {{15, 1}}, TextValue(u"Mark"));
    auto recognizer = MakeMyUnk<CGuidanceLandmarksRecognizer>(Sources({route.Source(table, 20.0)}));
    recognizer->Init(CMyUnkPtr<CPathI>(route.path), CMyUnkPtr<CItemsCollectionI>(route.items));
    CMyUnkPtr<CItemsCollectionI> found;
    EXPECT_FALSE(recognizer->Recognize(0, found));
    EXPECT_EQ(table->selections, 0);
}

struct Passed
{
    std::uint32_t oid;
    SPathPosition position;
    std::uint32_t side;
};

// Collects what Recognize tells for one item in the order given. A refusal gives an empty list, so
// callers can compare it with {}. The loop needs no count, since GetItem returns false past the
// last landmark.
std::vector<Passed> PassedOf(CPassageLandmarksRecognizer& recognizer, std::uint32_t item)
{
    std::vector<Passed> passed;
    CMyUnkPtr<CItemsCollectionI> found;
    if (!recognizer.Recognize(item, found))
        return passed;
    CMyUnkPtr<CRouteItemI> landmark;
    for (std::uint32_t k = 0; found->GetItem(k, landmark); ++k)
    {
        EXPECT_EQ(landmark->GetKind(), kRouteItemEvent);
        EXPECT_EQ(landmark->GetCode(), kLandmarkCodeTablePassage);
        SPathPosition position;
        landmark->GetPosition(position);
        passed.push_back({Attribute(*landmark, kRecAttrLandmarkObject), position,
                          Attribute(*landmark, kRecAttrLandmarkPosition)});
    }
    return passed;
}

void ExpectPassed(const std::vector<Passed>& actual, const std::vector<Passed>& expected)
{
    // Must be fatal, because the loop indexes both lists by the actual size. It leaves only this
    // helper, and the calling test goes on.
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t k = 0; k < actual.size(); ++k)
    {
        SCOPED_TRACE("landmark " + std::to_string(k));
        EXPECT_EQ(actual[k].oid, expected[k].oid);
        EXPECT_EQ(actual[k].position.element, expected[k].position.element);
        // Fractions such as 0.7 come out of divisions, so they are compared with a few units of
        // rounding allowed.
        EXPECT_DOUBLE_EQ(actual[k].position.fraction, expected[k].position.fraction);
        EXPECT_EQ(actual[k].side, expected[k].side);
    }
}

TEST(PassageLandmarks, LandmarksAlongEachStretchWithTheirSideAndPosition)
{
    // Item 0 covers x 0 to 20, passing over the event, and item 2 covers x 20 to 30. Landmark 2 at
    // x 17 lies 7 into the 10 long element 1, hence {1, 0.7}. Landmark 3 lies on the line and has
    // no side. Landmarks 4 and 6 are nearest to an end of the route and are not told. Landmark 5
    // is nearest to the end of the first stretch, so only the second one tells it, by its point at
    // x 21.
    LandmarkRoute route = StraightRoute();
    route.AddItem(1, {0, 0.0});
    route.AddItem(10, {0, 0.5}); // an event has no stretch of its own
    route.AddItem(1, {2, 0.0});
    CMyUnkPtr<FakeLandmarkTable> table = MakeMyUnk<FakeLandmarkTable>();
    table->Add(1, {{5, 1}}, TextValue(u"Left"));
    table->Add(2, {{17, -1}}, TextValue(u"Right"));
    table->Add(3, {{7, 0}}, TextValue(u"On the line"));
    table->Add(4, {{-1, 1}}, TextValue(u"At the stretch start"));
    table->Add(5, {{21, 1}, {40, 40}}, TextValue(u"Next stretch"));
    table->Add(6, {{31, -1}}, TextValue(u"At the route end"));
    auto recognizer = MakeMyUnk<CPassageLandmarksRecognizer>(Sources({route.Source(table, 2.0)}));
    recognizer->Init(CMyUnkPtr<CPathI>(route.path), CMyUnkPtr<CItemsCollectionI>(route.items));
    // One selection per item that is no event; Recognize selects nothing more.
    EXPECT_EQ(table->selections, 2);

    ExpectPassed(PassedOf(*recognizer, 0),
                 {{1, {0, 0.5}, eCVTLandmarkSideLeft}, {2, {1, 0.7}, eCVTLandmarkSideRight}});
    ExpectPassed(PassedOf(*recognizer, 1), {});
    ExpectPassed(PassedOf(*recognizer, 2), {{5, {2, 0.1}, eCVTLandmarkSideLeft}});
    // Each name went into the cache once per landmark told.
    EXPECT_EQ(route.strings->GetCount(), 3u);
    EXPECT_EQ(table->selections, 2);
}

// Both points coincide, so the piece has no length and a share of it would be 0 / 0. The answer is
// fraction 0.0, not the 0.2 at which the piece starts.
TEST(PassageLandmarks, AOnePointPieceGivesFractionZero)
{
    SLandmarkPiece piece;
    piece.element = 4;
    piece.shape = rovadel::test::LandmarkShape({{3, 3}, {3, 3}});
    piece.from = 0.2;
    piece.to = 0.2;
    CMyUnkPtr<PlanarCalculator> calculator = MakePlanarCalculator();
    const SPathPosition position = GetPositionOnPiece(piece, 0, {3, 3}, *calculator);
    EXPECT_EQ(position.element, 4u);
    EXPECT_EQ(position.fraction, 0.0);
}

TEST(PassageLandmarks, TwoRoutesInARowGetOnlyTheirOwnLandmarks)
{
    LandmarkRoute route = StraightRoute();
    CMyUnkPtr<FakeLandmarkTable> table = MakeMyUnk<FakeLandmarkTable>();
    table->Add(1, {{5, 1}}, TextValue(u"Early"));
    table->Add(2, {{25, 1}}, TextValue(u"Late"));
    auto recognizer = MakeMyUnk<CPassageLandmarksRecognizer>(Sources({route.Source(table, 2.0)}));

    route.AddItem(1, {0, 0.0});
    recognizer->Init(CMyUnkPtr<CPathI>(route.path), CMyUnkPtr<CItemsCollectionI>(route.items));
    // With a single item the stretch runs to the end of the route and takes in both landmarks.
    EXPECT_EQ(PassedOf(*recognizer, 0).size(), 2u);
    // Ends the first route before Init starts the next. Landmarks kept from it would show up as
    // object 2 under item 0 below.
    recognizer->Release();

    CMyUnkPtr<CItemsCollectionImpl> second = MakeMyUnk<CItemsCollectionImpl>();
    // The first item is carried over into a new collection, and the added item at x = 20 now ends
    // its stretch. Landmark 2 at x 25 therefore moves to item 1.
    second->Items().Add(route.items->Items()[0]);
    route.items = second;
    route.AddItem(1, {2, 0.0});
    recognizer->Init(CMyUnkPtr<CPathI>(route.path), CMyUnkPtr<CItemsCollectionI>(route.items));
    ExpectPassed(PassedOf(*recognizer, 0), {{1, {0, 0.5}, eCVTLandmarkSideLeft}});
    ExpectPassed(PassedOf(*recognizer, 1), {{2, {2, 0.5}, eCVTLandmarkSideLeft}});
}

TEST(PassageLandmarks, PiecesTakeTheLevelsOfTheirElements)
{
    LandmarkRoute route = StraightRoute();
    // Only element 1 is raised to level 1. Both landmarks are on level 1 and within the distance
    // of the route, but the first one is beside element 0 and so drops out.
    route.net->SetInt(1, route.level, 1);
    route.AddItem(1, {0, 0.0});
    CMyUnkPtr<FakeLandmarkTable> table = MakeMyUnk<FakeLandmarkTable>();
    table->Add(1, {{5, 1}}, TextValue(u"Upstairs near element 0"), rovadel::test::IntValue(1));
    table->Add(2, {{12, 1}}, TextValue(u"Upstairs on element 1"), rovadel::test::IntValue(1));
    SLandmarkSourceData source = route.Source(table, 2.0);
    // levelAttribute gives the level of a network element and levelField that of a table record;
    // the match needs both.
    source.levelAttribute = route.level;
    source.levelField = 2;
    auto recognizer = MakeMyUnk<CPassageLandmarksRecognizer>(Sources({source}));
    recognizer->Init(CMyUnkPtr<CPathI>(route.path), CMyUnkPtr<CItemsCollectionI>(route.items));
    ExpectPassed(PassedOf(*recognizer, 0), {{2, {1, 0.2}, eCVTLandmarkSideLeft}});
}
} // namespace
