// Tokens of the maneuver's place: the cross names and the roundabout exit number at its
// junction, the landmark name and preposition, and the tokens that change the origin the tokens
// inside them speak of.

#include "FactoryTestSupport.h"
#include "TokenTestSupport.h"
#include "config/CDirConfigTokenI.h"
#include "core/CMyURLStrExImpl.h"
#include "core/CStringCache.h"
#include "generator/RecognitionData.h"
#include "route/CPathElementIm.h"
#include "support/generator/FakeFactsAccess.h"
#include "tokens/CLngTokenColl.h"
#include "tokens/COriginPositionToken.h"

#include <gtest/gtest.h>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace
{

using namespace factory_test;
using rovadel::test::EdgeRecord;

// One edge of a test route. from and to are the covered part of the edge as fractions, so 0.0 to
// 0.5 means the route uses only its first half.
struct SRoad
{
    std::uint32_t source;
    double from;
    double to;
    const char16_t* name;
};

// A path of edges with the given sources, covered spans and names, its network and items.
class Junctions : public ::testing::Test
{
  protected:
    // The resource "cross" has two slots, so a CrossNames text in these tests lists two names
    // joined by " and ". name keeps the id of the NAME attribute, which Route and Road need for
    // their texts.
    Junctions()
    {
        name = world.network->AddAttribute(u"NAME", kAttributeValueText);
        world.language->SetString(u"cross", u"#String(0) { and } #String(1)");
        world.style->AddToken(u"CrossNames", eTTSystem, 0).SetResource(0, u"cross");
    }

    // Makes the route the record and the network speak of.
    void Route(const std::vector<SRoad>& roads)
    {
        // A second call replaces the path, the items and the current collection, so items added
        // before it are gone and must be added again. A factory that Text has already built stays
        // in use.
        path = MakeMyUnk<CPathIm>();
        for (std::size_t i = 0; i < roads.size(); ++i)
        {
            CMyUnkPtr<CPathElementIm> element = MakeMyUnk<CPathElementIm>();
            element->Record() =
                EdgeRecord(10 + static_cast<std::uint32_t>(i), 1, roads[i].from, roads[i].to);
            element->SetSourceID(roads[i].source);
            path->AddElement(element);
        }
        world.network->SetRoute(path);
        // Names are stored under the element's index in the route, not under the record ids 10, 11
        // and so on. Meet and the item positions count elements in the same way.
        for (std::size_t i = 0; i < roads.size(); ++i)
            world.network->SetString(static_cast<std::uint32_t>(i), name, roads[i].name);
        items = MakeMyUnk<CItemsCollectionImpl>();
        current = MakeMyUnk<CCurItemsCollectionImpl>(CMyUnkPtr<CItemsCollectionI>(items));
        // The record gets plain pointers, so the members current and path must keep the objects
        // alive while an expression runs.
        record.items = current.Get();
        record.path = path.Get();
    }
    // An edge that meets the route, named name.
    std::uint32_t Road(const char16_t* text)
    {
        // next gives a fresh record id (500, 501, ...) on every call, so two calls with the same
        // text make two separate edges. The returned index is what Meet expects.
        const std::uint32_t e = world.network->AddRecord(EdgeRecord(500 + next++));
        world.network->SetString(e, name, text);
        return e;
    }
    // Sets which edges touch one end of a route element: atToEnd 1 is the junction at its end, 0
    // the one at its start. The junction between elements 0 and 1 is therefore given here as (0,
    // 1).
    void Meet(std::uint32_t element, std::uint32_t atToEnd, std::vector<std::uint32_t> roads)
    {
        std::vector<std::pair<std::uint32_t, std::uint32_t>> pairs;
        for (std::uint32_t road : roads)
            pairs.emplace_back(road, 900);
        world.network->SetAdjacencies(element, atToEnd, pairs);
    }
    // A new current item with a value map.
    CMyURLStrExImpl& AddItem(const SPathPosition& position, std::uint32_t code = 1)
    {
        // The local pointer ends with this call, so the returned reference relies on the item
        // keeping the value map. Callers use it at once to set keys such as CONNECTION_ROAD.
        CMyUnkPtr<CRouteItemImpl> item = MakeMyUnk<CRouteItemImpl>(1u, position, code, 0u);
        CMyUnkPtr<CMyURLStrExImpl> values = MakeMyUnk<CMyURLStrExImpl>();
        item->SetValues(values);
        items->Items().Add(CMyUnkPtr<CRouteItemI>(item));
        // The new item becomes the current one. A test that adds several items and wants an
        // earlier one must set the index back itself.
        current->SetCurrentIndex(static_cast<std::uint32_t>(items->Items().GetSize() - 1));
        last = item;
        return *values;
    }

    // Compiles and runs the expression against the record. A missing value means the expression
    // did not compile, while an empty string means it compiled and said nothing; the tests keep
    // the two apart.
    std::optional<std::string> Text(const char16_t* expression)
    {
        // The factory is built on the first call and then kept. Replacing facts or factoryPath has
        // an effect only before that call, though changes inside the same facts object are still
        // seen.
        if (!factory)
        {
            CLngTokenFactoryContext context = world.Context();
            context.facts = facts;
            context.path = factoryPath;
            factory = MakeMyUnk<CLngTokenFactoryIm>(context, GetLngTokenTables());
        }
        return Compile(*factory, expression, &record);
    }

    FactoryWorld world;
    CMyUnkPtr<FakeFactsAccess> facts = MakeMyUnk<FakeFactsAccess>();
    CMyUnkPtr<CPathI> factoryPath;
    std::uint32_t name = 0;
    std::uint32_t next = 0;
    CMyUnkPtr<CPathIm> path;
    CMyUnkPtr<CItemsCollectionImpl> items;
    CMyUnkPtr<CCurItemsCollectionImpl> current;
    CMyUnkPtr<CRouteItemImpl> last;
    SDirOutputRecord record;
    CMyUnkPtr<CLngTokenFactoryIm> factory;
};

//            Oak St   OAK ST
//                 \   /
//   Main St  ------ J ------  Main St
//                   |
//                Pine St
TEST_F(Junctions, CrossNamesAreTheOtherRoadsOnceEachWhateverTheirCase)
{
    Route({{1, 0.0, 1.0, u"Main St"}, {1, 0.0, 1.0, u"Main St"}});
    // The list at the end of element 0 holds the route's own next element, Oak St in two
    // spellings, an unnamed edge and Pine St. Only two names may remain, and the first spelling
    // met is the one said.
    Meet(0, 1, {1, Road(u"Oak St"), Road(u"OAK ST"), Road(u""), Road(u"Pine St")});
    AddItem(SPathPosition(1, 0.0)).SetUInt32(u"CONNECTION_ROAD", 1);
    EXPECT_EQ(Text(u"{Cross } #CrossNames"), "Cross Oak St and Pine St");
    // Without a connection road the item names no junction.
    AddItem(SPathPosition(1, 0.0));
    EXPECT_EQ(Text(u"{Cross } #CrossNames"), "");
}

TEST_F(Junctions, AManeuverInsideOneEdgeHasNoCrossNames)
{
    // Element 0 stops at 0.5 and element 1 goes on from 0.5, so the change of element lies in the
    // middle of an edge. Cross roads are listed on both sides, so an empty text shows that the
    // covered spans were checked.
    Route({{1, 0.0, 0.5, u"Main St"}, {2, 0.5, 1.0, u"Elm St"}});
    Meet(0, 1, {Road(u"Oak St"), Road(u"Pine St")});
    Meet(1, 0, {Road(u"Oak St"), Road(u"Pine St")});
    AddItem(SPathPosition(1, 0.0)).SetUInt32(u"CONNECTION_ROAD", 1);
    EXPECT_EQ(Text(u"{Cross } #CrossNames"), "");
}

TEST_F(Junctions, ARouteStartWithoutPreviousRoadDoesNotFail)
{
    // The junction at the start of the first road is used when the road starts there.
    Route({{1, 0.0, 1.0, u"Main St"}, {1, 0.0, 1.0, u"Main St"}});
    // Element 0 has no element before it whose end could be read, so the cross roads are put at
    // its own start.
    Meet(0, 0, {Road(u"Oak St"), Road(u"Pine St")});
    AddItem(SPathPosition(0, 0.0)).SetUInt32(u"CONNECTION_ROAD", 0);
    EXPECT_EQ(Text(u"#CrossNames"), "Oak St and Pine St");
    // A covered road without a previous road: the same rule.
    CMyURLStrExImpl& covered = AddItem(SPathPosition(0, 0.0));
    // COVERED_ROAD wins over CONNECTION_ROAD here. Road 1 would lead to the end of element 0,
    // where no neighbours were set, while covered road 0 leads to the start of element 0 and its
    // two names.
    covered.SetUInt32(u"CONNECTION_ROAD", 1);
    covered.SetUInt32(u"COVERED_ROAD", 0);
    EXPECT_EQ(Text(u"#CrossNames"), "Oak St and Pine St");
    // A road beyond the path names no junction.
    AddItem(SPathPosition(1, 0.0)).SetUInt32(u"CONNECTION_ROAD", 7);
    EXPECT_EQ(Text(u"{x} #CrossNames"), "");

    // The edge is entered at 0.3, so its start junction is not on the route. The neighbours set
    // there must stay unsaid.
    Route({{1, 0.3, 1.0, u"Main St"}});
    Meet(0, 0, {Road(u"Oak St"), Road(u"Pine St")});
    AddItem(SPathPosition(0, 0.0)).SetUInt32(u"CONNECTION_ROAD", 0);
    EXPECT_EQ(Text(u"{x} #CrossNames"), "") << "a route starting inside its edge";
}

TEST_F(Junctions, ASecondRouteReadsItsOwnElementsNotTheFactorysPath)
{
    Route({{1, 0.0, 1.0, u"Main St"}});
    // The factory gets a path of one element, and factoryPath keeps it alive when Route makes the
    // next one. Connection road 2 exists only in the record's three-element path, so reading the
    // factory's path would find no junction.
    factoryPath = path;
    Route({{1, 0.0, 1.0, u"Main St"}, {1, 0.0, 1.0, u"Main St"}, {1, 0.0, 1.0, u"High St"}});
    Meet(1, 1, {2, Road(u"Oak St"), Road(u"Pine St")});
    AddItem(SPathPosition(2, 0.0)).SetUInt32(u"CONNECTION_ROAD", 2);
    EXPECT_EQ(Text(u"#CrossNames"), "Oak St and Pine St");
}

TEST_F(Junctions, TheEndOriginTakesTheNextItemOnALaterRoad)
{
    Route({{1, 0.0, 1.0, u"Main St"}, {1, 0.0, 1.0, u"Main St"}, {1, 0.0, 1.0, u"High St"}});
    Meet(0, 1, {Road(u"Oak St"), Road(u"Pine St")});
    Meet(1, 1, {Road(u"Elm St"), Road(u"Ash St")});
    world.style->AddToken(u"AtEnd", eTTPosition, 0).SetParam(107, u"eOTEnd");
    // None of these items has a CONNECTION_ROAD, so the place comes from their positions. Item 1
    // is still on road 1 like item 0, so the end origin passes over it and takes item 2, whose
    // junction is the end of element 1.
    AddItem(SPathPosition(1, 0.0));
    AddItem(SPathPosition(1, 0.5));
    AddItem(SPathPosition(2, 0.0));
    // AddItem left item 2 current, and both origins are to be taken from item 0.
    current->SetCurrentIndex(0);
    world.style->AddToken(u"AtBegin", eTTPosition, 0).SetParam(107, u"eOTBegin");
    EXPECT_EQ(Text(u"#AtBegin(#CrossNames)"), "Oak St and Pine St");
    EXPECT_EQ(Text(u"#AtEnd(#CrossNames)"), "Elm St and Ash St");
    current->SetCurrentIndex(2);
    EXPECT_EQ(Text(u"{x} #AtEnd(#CrossNames)"), "") << "no later item";
}

TEST_F(Junctions, CrossNamesNeedTheirResourceAndTheNameAttribute)
{
    Route({{1, 0.0, 1.0, u"Main St"}});
    // Adding the token again without resource 0 replaces the definition from the fixture. The
    // expression then fails to compile, which is a different result from an empty text.
    world.style->AddToken(u"CrossNames", eTTSystem, 0);
    EXPECT_EQ(Text(u"#CrossNames"), std::nullopt);
}

// Items that are counted but cannot be read.
class CUnreadableItems : public CCurItemsCollectionI
{
  public:
    std::uint32_t GetCount() override { return 1; }
    bool GetItem(std::uint32_t, CMyUnkPtr<CRouteItemI>&) override { return false; }
    std::uint32_t GetCurrentIndex() override { return 0; }
};

TEST_F(Junctions, AnUnreadableItemIsAGenericFailureNotOutOfMemory)
{
    Route({{1, 0.0, 1.0, u"Main St"}, {1, 0.0, 1.0, u"Main St"}});
    // These attributes, the fact and the three definitions let the tokens below compile. The
    // failure then comes from reading the item and not from the expression.
    world.network->AddAttribute(u"SHAPE", kAttributeValueShape);
    world.network->AddAttribute(u"ROADGROUP", kAttributeValueInteger);
    world.network->AddAttribute(u"TURNANGLE", kAttributeValueDouble);
    facts->AddFact(u"Intersection");
    world.language->SetString(u"x", u"{x}");
    world.style->AddToken(u"Azimuth", eTTSector, eTFTAzimuth).AddSector(0.0, 360.0, u"x");
    world.style->AddToken(u"ForkAction", eTTSelect, eTFTForkSide).AddCase(1, u"x");
    world.style->AddToken(u"Class", eTTSelect, eTFTClassValue).AddCase(1, u"x");
    CMyUnkPtr<CUnreadableItems> unreadable = MakeMyUnk<CUnreadableItems>();
    // The record again holds only a plain pointer, so unreadable has to live until the loop ends.
    record.items = unreadable.Get();
    for (const char16_t* text :
         {u"#Azimuth", u"#ForkAction", u"#Class", u"#CrossNames", u"#ExitNumber"})
    {
        SCOPED_TRACE(rovadel::crt::Utf16ToUtf8(text));
        try
        {
            Text(text);
            ADD_FAILURE() << "no failure";
        }
        catch (const std::bad_alloc&)
        {
            // std::bad_alloc is not a std::runtime_error, so without a handler of its own it would
            // leave the test and the remaining expressions would not run.
            ADD_FAILURE() << "reported as out of memory";
        }
        catch (const std::runtime_error& error)
        {
            EXPECT_STREQ(error.what(), "Generic exception");
        }
    }
}

// A roundabout entered at the start of element 1 and left on element 4; "Intersection" holds at
// the junctions between its roads.
class ExitNumber : public Junctions
{
  protected:
    ExitNumber()
    {
        Route({{1, 0.0, 1.0, u"In"},
               {1, 0.0, 1.0, u"Ring"},
               {1, 0.0, 1.0, u"Ring"},
               {1, 0.0, 1.0, u"Ring"},
               {1, 0.0, 1.0, u"Out"}});
        group = world.network->AddAttribute(u"ROADGROUP", kAttributeValueInteger);
        fact = facts->AddFact(u"Intersection");
        // Elements 1 to 3 form the ring with road group 4; elements 0 and 4, the way in and the
        // way out, have group 3.
        for (std::uint32_t e = 0; e < 5; ++e)
            world.network->SetInt(e, group, e == 0 || e == 4 ? 3 : 4);
    }
    // An unnamed edge with the given road group, to be joined to the ring with Meet. Group 3 makes
    // it a road that leaves the ring.
    std::uint32_t Side(std::int32_t roadGroup)
    {
        const std::uint32_t e = Road(u"");
        world.network->SetInt(e, group, roadGroup);
        return e;
    }
    std::uint32_t group = 0;
    std::uint32_t fact = 0;
};

TEST_F(ExitNumber, PassedExitsPlusTheOneOnTheEndRoad)
{
    Meet(0, 1, {1, Side(3)}); // where the route enters: not counted
    Meet(1, 1, {2, Side(3)});
    Meet(2, 1, {3, Side(3)});
    // The occurrence at element 1 is the entry and does not count. Those at elements 2 and 3 have
    // a side road and give 2, and the one on end road 4 adds the last exit, so the number is 3.
    for (std::uint32_t e = 1; e <= 4; ++e)
        facts->AddOccurrence(fact, SPathPosition(e, 0.0));
    AddItem(SPathPosition(1, 0.0)).SetUInt32(u"ROUNDABOUT_END_ROAD", 4);
    EXPECT_EQ(Text(u"{exit } #ExitNumber"), "exit 3");
    AddItem(SPathPosition(1, 0.0));
    EXPECT_EQ(Text(u"{exit } #ExitNumber"), "") << "no end road";
}

TEST_F(ExitNumber, AJunctionWithOneAdjacentRoundaboutRoadIsNoExit)
{
    // At the start of element 2 only the ring itself goes on, so that occurrence is passed over.
    // The one at element 3 has a side road and gives 1, and nothing has been recorded on the end
    // road yet.
    Meet(1, 1, {2});
    Meet(2, 1, {3, Side(3)});
    for (std::uint32_t e = 2; e <= 3; ++e)
        facts->AddOccurrence(fact, SPathPosition(e, 0.0));
    AddItem(SPathPosition(1, 0.0)).SetUInt32(u"ROUNDABOUT_END_ROAD", 4);
    EXPECT_EQ(Text(u"#ExitNumber"), "1");
    // The factory already exists, but it shares this facts object, so the new occurrence is seen.
    // It need not lie at the start of the end road: 0.5 counts too.
    facts->AddOccurrence(fact, SPathPosition(4, 0.5));
    EXPECT_EQ(Text(u"#ExitNumber"), "2") << "an occurrence on the end road counts";
}

TEST_F(ExitNumber, WithoutTheIntersectionFactSaysNothing)
{
    // The swap must come before the first Text call, because the factory takes its facts then. The
    // token still compiles without the fact and gives an empty text.
    facts = MakeMyUnk<FakeFactsAccess>();
    AddItem(SPathPosition(1, 0.0)).SetUInt32(u"ROUNDABOUT_END_ROAD", 4);
    EXPECT_EQ(Text(u"{x} #ExitNumber"), "");
}

class Landmarks : public Junctions
{
  protected:
    Landmarks()
    {
        Route({{1, 0.0, 1.0, u"Main St"}, {1, 0.0, 1.0, u"Main St"}});
        const std::uint32_t guidance =
            world.network->AddAttribute(u"LANDMARK_GUIDANCE_NAME", kAttributeValueText);
        const std::uint32_t passage =
            world.network->AddAttribute(u"LANDMARK_PASSAGE_NAME", kAttributeValueText);
        const std::uint32_t guidanceAt =
            world.network->AddAttribute(u"LANDMARK_GUIDANCE_PREPOSITION", kAttributeValueText);
        const std::uint32_t passageAt =
            world.network->AddAttribute(u"LANDMARK_PASSAGE_PREPOSITION", kAttributeValueText);
        // The landmark texts belong to element 1, while Landmark puts its items on element 0. The
        // texts are thus found only through the element index in the recognition data.
        world.network->SetString(1, guidance, u"City Hall");
        world.network->SetString(1, guidanceAt, u"");
        world.network->SetStringList(1, passage, {u"Park", u"Bridge"});
        // The two lists run in parallel: index 1 gives "Bridge" in one and "UNDER" in the other.
        world.network->SetStringList(1, passageAt, {u"", u"UNDER"});
        cache->Append(u"Tower");
        record.stringCache = cache.Get();
    }
    // Adds a current item with the given code and hangs the recognition values on it. In the cases
    // below, attribute 30 is the element index, 31 the place in its passage list and 27 the place
    // in the string cache.
    void Landmark(std::uint32_t code, std::vector<std::pair<std::uint32_t, double>> attributes)
    {
        AddItem(SPathPosition(0, 0.5), code);
        CMyUnkPtr<CRecognitionData> data = MakeMyUnk<CRecognitionData>();
        for (const auto& [id, value] : attributes)
            data->SetDouble(id, value);
        last->SetResultData(data);
    }
    CMyUnkPtr<CStringCache> cache = MakeMyUnk<CStringCache>();
};

TEST_F(Landmarks, NamesAndPrepositionsByTheItemsCode)
{
    const struct
    {
        std::uint32_t code;
        std::vector<std::pair<std::uint32_t, double>> data;
        const char* name;
        const char* preposition;
    } cases[] = {
        {33, {{30, 1.0}}, "City Hall", "NEAR"},
        {32, {{30, 1.0}, {31, 0.0}}, "Park", "BY"},
        {32, {{30, 1.0}, {31, 1.0}}, "Bridge", "UNDER"},
        {32, {{30, 1.0}, {31, 2.0}}, "", ""}, // past the element's list
        {31, {{27, 0.0}}, "Tower", "NEAR"},
        {30, {{27, 0.0}}, "Tower", "BY"},
        {12, {{27, 0.0}}, "Tower", ""},
        {12, {{27, 1.0}}, "", ""}, // past the route's texts
    };
    // Items of earlier cases stay in the collection, but the newest is current, so each case reads
    // its own data.
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.code);
        Landmark(c.code, c.data);
        EXPECT_EQ(Text(u"#LandmarkName"), c.name);
        EXPECT_EQ(Text(u"#LandmarkPreposition"), c.preposition);
    }
}

TEST_F(Landmarks, MissingRecognitionAttributesFailTheText)
{
    // An index that is absent throws, unlike an index past the end of a list, which gives an empty
    // text in the cases above.
    Landmark(32, {{30, 1.0}});
    EXPECT_THROW(Text(u"#LandmarkName"), std::runtime_error) << "no passage index";
    Landmark(12, {});
    EXPECT_THROW(Text(u"#LandmarkName"), std::runtime_error) << "no text index";
    FactoryWorld bare;
    EXPECT_EQ(Compile(*bare.MakeFactory(), u"#LandmarkName"), std::nullopt)
        << "a network without the landmark attributes";
}

// A token that says which origin it was generated with.
class COriginProbe : public CLngTextTokenBase
{
  public:
    explicit COriginProbe(CMyUnkPtr<CLngTokenResultCache> cache)
        : CLngTextTokenBase(std::move(cache))
    {
    }
    bool GetText(const CLngGenerationContext* context, const char16_t*& text) override
    {
        // Only the latest generation is kept, so a test must read seen before it generates the
        // probe again.
        seen = context->originSetting;
        text = u"x";
        return true;
    }
    SOriginSetting seen;
};

TEST(OriginTokens, AnIntersectionAroundAPositionSeesItsOriginAtTheJunction)
{
    CMyUnkPtr<CLngTokenResultCache> cache = MakeMyUnk<CLngTokenResultCache>();
    CMyUnkPtr<COriginProbe> probe = MakeMyUnk<COriginProbe>(cache);
    const SOriginSetting end{1, eOTEnd, 0xFFFFFFFFu, 0, 0xFFFFFFFFu, ePTPrevious, eOETEdge};
    CMyUnkPtr<CLngTokenI> position = MakeMyUnk<COriginPositionToken>(
        end, token_test::Coll({token_test::TokenPtr(probe), token_test::Literal(u"y")}));
    // The position token supplies the end origin and the intersection around it changes just one
    // field: the element type becomes junction instead of edge. Origin kind and position come
    // through as they were given.
    CMyUnkPtr<CLngTokenI> intersection =
        MakeMyUnk<CIntersectionToken>(token_test::Coll({position}));
    const token_test::ResultPtr result = token_test::Generate(intersection);
    EXPECT_EQ(token_test::Joined(result), "xy");
    EXPECT_EQ(result->IsVariable(), 1u);
    EXPECT_EQ(probe->seen.originSet, 1u);
    EXPECT_EQ(probe->seen.originKind, static_cast<std::uint32_t>(eOTEnd));
    EXPECT_EQ(probe->seen.position, static_cast<std::uint32_t>(ePTPrevious));
    EXPECT_EQ(probe->seen.elementType, static_cast<std::uint32_t>(eOETJunction));

    // A position token that gives no origin keeps the context's.
    CMyUnkPtr<CLngTokenI> plain = MakeMyUnk<COriginPositionToken>(
        kNoOriginSetting, token_test::Coll({token_test::TokenPtr(probe)}));
    token_test::Generate(plain);
    // The same probe ran a second time, so these values replace those of the first run and show
    // the default context.
    EXPECT_EQ(probe->seen.originSet, 0u);
    EXPECT_EQ(probe->seen.position, static_cast<std::uint32_t>(ePTCurrent));
}

TEST_F(Junctions, DoorReadsTheElementOfTheDoorPosition)
{
    Route({{1, 0.0, 1.0, u"Hall"}, {1, 0.0, 1.0, u"Lobby"}, {1, 0.0, 1.0, u"Court"}});
    AddItem(SPathPosition(0, 0.5));
    CMyUnkPtr<CRecognitionData> data = MakeMyUnk<CRecognitionData>();
    // Door position 2.0 selects element 2, so NAME inside Door reads "Court", while NAME outside
    // it reads "Hall" from the item's own element 0.
    data->SetDouble(eSKTDoorPosition, 2.0);
    last->SetResultData(data);
    EXPECT_EQ(Text(u"NAME {, } #Door(NAME)"), "Hall, Court");
    EXPECT_EQ(Text(u"#Intersection(#Door(NAME))"), "Court") << "a system key is no junction";
}

TEST(OriginTokens, DoorReferencesEachGenerateTheirOwnArgument)
{
    FactoryWorld world;
    // Both references use the same token name with different arguments. If they shared one
    // generated token, the text would repeat one letter instead of giving "a/b".
    EXPECT_EQ(Compile(*world.MakeFactory(), u"#Door({a}) {/} #Door({b})"), "a/b");
    EXPECT_EQ(Compile(*world.MakeFactory(), u"#Intersection"), std::nullopt);
    EXPECT_EQ(Compile(*world.MakeFactory(), u"#Intersection({a})"), "a");
}

} // namespace
