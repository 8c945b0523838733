/*
 * Tests two recognizers that turn landmark attributes stored on network elements into route items:
 * one finds the guidance landmark for a maneuver, the other lists the landmarks passed on the
 * stretch up to the next item. AttributeRoute supplies a straight route whose elements start
 * without landmark values, and a test fills in the elements it is about. GuidanceElement and
 * PassageOf build a recognizer, call Init with path and items before Recognize, and reduce the
 * answer to plain values. The recognizers need their attributes on the network when they are
 * built.
 */
#include "landmarks/IndexLandmarkRecognizers.h"

#include "LandmarkRoute.h"
#include "landmarks/LandmarkItems.h"

#include <gtest/gtest.h>
#include <stdexcept>
#include <string>
#include <vector>

namespace
{
using rovadel::test::LandmarkRoute;
using rovadel::test::NullStringGenerator;

// Six straight elements of 10 miles with the four landmark attributes, every value empty unless a
// test sets it; maneuver items at (0, 0.0), (2, 0.0) and (4, 0.0), so that item 0 covers
// elements 0 and 1, item 1 elements 2 and 3 and item 2 elements 4 and 5.
struct AttributeRoute
{
    // toFractions goes to the route unchanged and gives the fractions at which elements end: {1.0,
    // 0.6} lets element 1 stop at 0.6 of its edge.
    explicit AttributeRoute(const std::vector<double>& toFractions = {})
        : route(Shapes(), {}, toFractions)
    {
        name = route.net->AddAttribute(u"LANDMARK_GUIDANCE_NAME", kAttributeValueText);
        preposition =
            route.net->AddAttribute(u"LANDMARK_GUIDANCE_PREPOSITION_INDEX", kAttributeValueInteger);
        passageName = route.net->AddAttribute(u"LANDMARK_PASSAGE_NAME", kAttributeValueText);
        passagePosition =
            route.net->AddAttribute(u"LANDMARK_PASSAGE_POSITION", kAttributeValueDouble);
        for (std::uint32_t e = 0; e < 6; ++e)
        {
            route.net->SetString(e, name, u"");
            route.net->SetInt(e, preposition, -1);
            route.net->SetStringList(e, passageName, {});
            route.net->SetDoubleList(e, passagePosition, {});
        }
        for (std::uint32_t i = 0; i < 3; ++i)
            route.AddItem(1, {2 * i, 0.0});
    }
    // Static because the constructor calls it in the initializer list, before route exists.
    // Element e starts where e - 1 ends, so element 3 spans x 30 to 40.
    static std::vector<std::vector<SPointF64>> Shapes()
    {
        std::vector<std::vector<SPointF64>> shapes;
        for (int e = 0; e < 6; ++e)
            shapes.push_back({{10.0 * e, 0}, {10.0 * (e + 1), 0}});
        return shapes;
    }
    void Guidance(std::uint32_t element, std::int32_t prepositionIndex)
    {
        route.net->SetString(element, name, u"Museum");
        route.net->SetInt(element, preposition, prepositionIndex);
    }
    CMyUnkPtr<CLngStringGeneratorI> text =
        CMyUnkPtr<CLngStringGeneratorI>(MakeMyUnk<NullStringGenerator>());
    LandmarkRoute route;
    std::uint32_t name = 0;
    std::uint32_t preposition = 0;
    std::uint32_t passageName = 0;
    std::uint32_t passagePosition = 0;
};

// The && chain keeps GetInt from being called on a null pointer. A failure is recorded but the
// caller goes on, with 0xFFFFFFFF if there is no data.
std::uint32_t Attribute(CRouteItemI& item, std::uint32_t id)
{
    CMyUnkPtr<CRecognitionDataI> data;
    std::uint32_t value = 0xFFFFFFFFu;
    EXPECT_TRUE(item.GetResultData(data) && data && data->GetInt(id, value)) << "attribute " << id;
    return value;
}

// The element of item's guidance landmark; -1 when it has none.
std::int64_t GuidanceElement(AttributeRoute& r, std::uint32_t item)
{
    auto recognizer = MakeMyUnk<CIndexGuidanceLandmarksRecognizer>(
        CMyUnkPtr<CDirectionsNetworkI>(r.route.net), r.text);
    recognizer->Init(CMyUnkPtr<CPathI>(r.route.path), CMyUnkPtr<CItemsCollectionI>(r.route.items));
    CMyUnkPtr<CItemsCollectionI> found;
    // The 64-bit result keeps -1 apart from the 0xFFFFFFFF that Attribute gives for missing data,
    // which widens to 4294967295.
    if (!recognizer->Recognize(item, found))
        return -1;
    EXPECT_EQ(found->GetCount(), 1u);
    CMyUnkPtr<CRouteItemI> landmark;
    found->GetItem(0, landmark);
    EXPECT_EQ(landmark->GetKind(), kRouteItemEvent);
    EXPECT_EQ(landmark->GetCode(), kLandmarkCodeAttributeGuidance);
    SPathPosition position;
    landmark->GetPosition(position);
    // The landmark sits at its maneuver, not at the element that carries the name. 2 * item fits
    // the layout of the fixture, so a test that moves the items cannot use this helper.
    EXPECT_EQ(position, SPathPosition(2 * item, 0.0));
    CMyUnkPtr<CLngStringGeneratorI> text;
    std::uint32_t tag = 0;
    EXPECT_TRUE(landmark->GetTextGenerator(text, tag));
    EXPECT_EQ(text.Get(), r.text.Get());
    EXPECT_EQ(tag, kItemTagLandmark);
    return Attribute(*landmark, kRecAttrLandmarkElement);
}

// For item 1 at element 2 the search runs backwards over elements 1 and 0. A preposition index is
// accepted from the item's first element to the end of the next item's stretch, here 2 to 5, so 3
// and 5 pass while 0 and 6 fail. Item 2 has no next item, so its range is 4 to 5. Without a
// preposition the name has to be on the last element before the item, and that element has to
// reach the end of its edge.
TEST(IndexGuidanceLandmarks, TheNameOnThePreviousStretchCountsByItsPreposition)
{
    const struct
    {
        const char* name;
        std::vector<std::pair<std::uint32_t, std::int32_t>> names; // element, preposition index
        std::uint32_t item;
        std::int64_t element;
        std::vector<double> toFractions;
    } cases[] = {
        {"the first item never gets one", {{0, 2}, {1, 2}}, 0, -1, {}},
        {"no preposition on the last element, which reaches its edge's end", {{1, -1}}, 1, 1, {}},
        {"no preposition on the last element, which stops short of its edge's end",
         {{1, -1}},
         1,
         -1,
         {1.0, 0.6}},
        {"a preposition into the previous stretch gives none, and earlier names are not read",
         {{0, 2}, {1, 0}},
         1,
         -1,
         {}},
        {"a preposition into the current item's stretch", {{1, 3}}, 1, 1, {}},
        {"a preposition into the next item's stretch", {{1, 5}}, 1, 1, {}},
        {"a preposition past the next item's stretch", {{1, 6}}, 1, -1, {}},
        {"the walk goes back to the first element with a name", {{0, 2}}, 1, 0, {}},
        {"no preposition on an earlier element", {{0, -1}}, 1, -1, {}},
        {"for the last item the range is its own stretch", {{3, 5}}, 2, 3, {}},
        {"for the last item a preposition before its stretch", {{3, 1}}, 2, -1, {}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        AttributeRoute r(c.toFractions);
        for (const auto& [element, index] : c.names)
            r.Guidance(element, index);
        EXPECT_EQ(GuidanceElement(r, c.item), c.element);
    }
}

// 0 and 7 lie just outside the accepted range. Element 1 carries a name without preposition, which
// gives item 1 a landmark in the test above, so that the category is what decides here.
TEST(IndexGuidanceLandmarks, OnlyManeuversOfCategoryOneToSixGetOne)
{
    for (std::int32_t category : {-1, 0, 7})
    {
        SCOPED_TRACE(category);
        AttributeRoute r;
        r.Guidance(1, -1);
        r.route.items->Items().RemoveAll();
        r.route.AddItem(1, {0, 0.0});
        r.route.AddItem(1, {2, 0.0}, category);
        EXPECT_EQ(GuidanceElement(r, 1), -1);
    }
}

// Uses a LandmarkRoute without the AddAttribute calls of AttributeRoute. The exception has to come
// out of MakeMyUnk, before Init or Recognize can be called.
TEST(IndexLandmarks, ANetworkWithoutTheAttributesCannotBuildThem)
{
    LandmarkRoute route({{{0, 0}, {1, 0}}});
    CMyUnkPtr<CLngStringGeneratorI> text;
    EXPECT_THROW(MakeMyUnk<CIndexGuidanceLandmarksRecognizer>(
                     CMyUnkPtr<CDirectionsNetworkI>(route.net), text),
                 std::runtime_error);
    EXPECT_THROW(MakeMyUnk<CIndexPassageLandmarksRecognizer>(
                     CMyUnkPtr<CDirectionsNetworkI>(route.net), text),
                 std::runtime_error);
}

struct Listed
{
    std::uint32_t element;
    double fraction;
    std::uint32_t index;
};

// Unlike a guidance landmark, a passage landmark is positioned on its own element, so the element
// attribute has to equal the element of the position. An empty result stands for a Recognize that
// found nothing.
std::vector<Listed> PassageOf(AttributeRoute& r, std::uint32_t item)
{
    auto recognizer = MakeMyUnk<CIndexPassageLandmarksRecognizer>(
        CMyUnkPtr<CDirectionsNetworkI>(r.route.net), r.text);
    recognizer->Init(CMyUnkPtr<CPathI>(r.route.path), CMyUnkPtr<CItemsCollectionI>(r.route.items));
    std::vector<Listed> listed;
    CMyUnkPtr<CItemsCollectionI> found;
    if (!recognizer->Recognize(item, found))
        return listed;
    CMyUnkPtr<CRouteItemI> landmark;
    for (std::uint32_t k = 0; found->GetItem(k, landmark); ++k)
    {
        EXPECT_EQ(landmark->GetKind(), kRouteItemEvent);
        EXPECT_EQ(landmark->GetCode(), kLandmarkCodeAttributePassage);
        SPathPosition position;
        landmark->GetPosition(position);
        EXPECT_EQ(Attribute(*landmark, kRecAttrLandmarkElement), position.element);
        listed.push_back(
            {position.element, position.fraction, Attribute(*landmark, kRecAttrLandmarkPassage)});
    }
    return listed;
}

TEST(IndexPassageLandmarks, ListedLandmarksOnTheItemsStretchBothEndsIncluded)
{
    AttributeRoute r;
    // Item 1 moves to (2, 0.5): its stretch runs from there to (4, 0.0).
    r.route.items->Items().RemoveAll();
    r.route.AddItem(1, {0, 0.0});
    r.route.AddItem(1, {2, 0.5});
    r.route.AddItem(1, {4, 0.0});
    // Three names but two positions: the third has no place on the element and is not listed. The
    // positions descend, 0.5 then 0.2, and the results keep the order of the list, so index 0 at
    // 0.5 comes first.
    r.route.net->SetStringList(1, r.passageName, {u"A", u"B", u"No position"});
    r.route.net->SetDoubleList(1, r.passagePosition, {0.5, 0.2});
    r.route.net->SetStringList(2, r.passageName, {u"Before the item", u"At the item", u"After"});
    r.route.net->SetDoubleList(2, r.passagePosition, {0.25, 0.5, 0.75});
    r.route.net->SetStringList(3, r.passageName, {u"At the end of the element"});
    r.route.net->SetDoubleList(3, r.passagePosition, {1.0});
    r.route.net->SetStringList(4, r.passageName, {u"At the next item", u"Beyond"});
    r.route.net->SetDoubleList(4, r.passagePosition, {0.0, 0.5});

    // Item 0's stretch ends at (2, 0.5), the next item's position, which it includes.
    const std::vector<Listed> first = PassageOf(r, 0);
    // Two from element 1, then 0.25 and 0.5 from element 2; 0.75 is past the end.
    ASSERT_EQ(first.size(), 4u);
    EXPECT_EQ(first[0].element, 1u);
    EXPECT_EQ(first[0].index, 0u);
    EXPECT_EQ(first[1].index, 1u);
    EXPECT_DOUBLE_EQ(first[1].fraction, 0.2);
    EXPECT_EQ(first[2].element, 2u);
    EXPECT_EQ(first[2].index, 0u);
    EXPECT_EQ(first[3].index, 1u);

    // A landmark before the item's own position on its element is not on its stretch.
    const std::vector<Listed> second = PassageOf(r, 1);
    // 0.5 and 0.75 from element 2, then one from element 3 and one from element 4. The landmark at
    // (2, 0.5) is thus listed for both items, as the shared end belongs to both stretches.
    ASSERT_EQ(second.size(), 4u);
    EXPECT_EQ(second[0].element, 2u);
    EXPECT_DOUBLE_EQ(second[0].fraction, 0.5);
    EXPECT_EQ(second[1].index, 2u);
    // (3, 1.0) is the next item's position (4, 0.0), which still belongs to the stretch.
    EXPECT_EQ(second[2].element, 3u);
    EXPECT_DOUBLE_EQ(second[2].fraction, 1.0);
    EXPECT_EQ(second[3].element, 4u);
    EXPECT_DOUBLE_EQ(second[3].fraction, 0.0);
}
} // namespace
