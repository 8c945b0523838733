// Attribute references, lookup tables and origin settings: the tokens that read the
// language's mappings and the network at the element an item (or an origin) names.

#include "FactoryTestSupport.h"
#include "config/CDirConfigTokenI.h"
#include "core/CMyURLStrExImpl.h"
#include "core/CRDataTypeImpl.h"
#include "generator/RecognitionData.h"
#include "tokens/CImpactParamsProvider.h"
#include "tokens/CImpactPosCalc.h"
#include "tokens/CLngTokenAttribute.h"

#include <gtest/gtest.h>
#include <stdexcept>
#include <string>

namespace
{

using namespace factory_test;
using rovadel::test::EdgeRecord;

// Item values whose "MANEUVER_END_ROAD" is a signed integer.
class CSignedEndRoadValues : public CMyStrURLIEx
{
  public:
    // Answers 0 for other names, the sign that no such value exists, and hands out a signed
    // integer of 1 for the end road. Element 1 is "Oak Ave" in the fixture below, so a reader that
    // ignored the value's type would give itself away by that name.
    int Get(const char16_t* name, CMyUnkPtr<CRDataType>& value) override
    {
        if (std::u16string(name) != u"MANEUVER_END_ROAD")
            return 0;
        CMyUnkPtr<CINT32TypeImpl> number = MakeMyUnk<CINT32TypeImpl>();
        number->SetValue(1);
        value = number;
        return 1;
    }
};

// Three edges: the first starts inside its edge, the others cover theirs whole.
class RouteTokens : public ::testing::Test
{
  protected:
    RouteTokens()
        : route({EdgeRecord(10, 1, 0.5, 1.0), EdgeRecord(11, 1, 0.0, 1.0),
                 EdgeRecord(12, 1, 0.0, 1.0)})
    {
        world.network->SetRoute(route.path);
        name = world.network->AddAttribute(u"NAME", kAttributeValueText);
        level = world.network->AddAttribute(u"LEVEL", kAttributeValueInteger);
        // Registered without a value on any element: the tests need an attribute that exists but
        // is not of a kind that yields text, as opposed to a name the network does not know.
        world.network->AddAttribute(u"SHAPE", kAttributeValueShape);
        const char16_t* names[] = {u"Elm St", u"Oak Ave", u"Pine Rd"};
        // The junction numbers chain: element 0 runs from 100 to 101, element 1 from 101 to 102,
        // element 2 from 102 to 103. The to-junction of one element is therefore the from-junction
        // of the next, and the origin tests below count on that. LEVEL equals the element's index.
        for (std::uint32_t e = 0; e < 3; ++e)
        {
            world.network->SetString(e, name, names[e]);
            world.network->SetInt(e, level, static_cast<std::int32_t>(e));
            world.network->SetEdgeJunctions(e, 100 + e, 101 + e);
        }
        // Made after the attributes are registered. Mappings that tests add to the language later
        // still take effect, since they are looked up when an expression is compiled or run and
        // not here.
        factory = world.MakeFactory();
    }

    // Two kinds of "nothing" must be kept apart: no value means the expression could not be
    // compiled, an empty string means it compiled and had nothing to say. The expression is run
    // for the current item of the route record.
    std::optional<std::string> Text(const char16_t* expression)
    {
        return Compile(*factory, expression, &route.record);
    }

    FactoryWorld world;
    ItemsWorld route;
    std::uint32_t name = 0;
    std::uint32_t level = 0;
    CMyUnkPtr<CLngTokenFactoryIm> factory;
};

TEST_F(RouteTokens, AttributeReadsTheItemsElement)
{
    route.AddItem(SPathPosition(0, 0.25));
    EXPECT_EQ(Text(u"NAME"), "Elm St");
    EXPECT_EQ(Text(u"name"), "Elm St") << "attribute names ignore case";
    EXPECT_EQ(Text(u"LEVEL"), "0");
    // The literals x and y vanish as well: a reference without text empties the whole sequence it
    // stands in, so the result is not "xy".
    EXPECT_EQ(Text(u"{x} SHAPE {y}"), "") << "a shape has no text";
    EXPECT_EQ(Text(u"{on } NOSUCH"), "");
    // The item added last becomes the current one, so the same expressions now read element 2.
    route.AddItem(SPathPosition(2, 0.0));
    EXPECT_EQ(Text(u"NAME {, } LEVEL"), "Pine Rd, 2");
    EXPECT_EQ(Text(u"{on } NOSUCH"), "") << "an unknown name is empty at every item";
    // Without a current item the text cannot be generated.
    CMyUnkPtr<CLngStringGeneratorI> generator;
    // Creating the generator needs no item, so it must succeed here; the failure belongs to the
    // Generate call, which gets a null context.
    ASSERT_TRUE(factory->CreateExpressionStringGenerator(u"NAME", generator));
    CMyUnkPtr<CLngStringI> string;
    EXPECT_THROW(generator->Generate(nullptr, string), std::runtime_error);
}

// What "IsEmpty" tested is read once for its branch: every reference to one attribute is one
// token, and the branch says the tested one again with the result it gave.
TEST_F(RouteTokens, IsEmptyReadsATestedAttributeOnceForItsBranch)
{
    route.AddItem(SPathPosition(0, 0.25));
    struct Case
    {
        const char16_t* text;
        const char* said;
        // How many values the network is asked for while the expression is compiled and run.
        std::uint32_t reads;
    };
    // In the third case LEVEL is read for the test and NAME for the branch, which makes 2, and
    // LEVEL is then said again without a read. NOSUCH costs nothing because the network has no
    // such attribute, leaving the one read of NAME. References are matched by their exact
    // spelling, so "name" and "NAME" are two tokens with a read apiece. Outside "IsEmpty" nothing
    // is reused, hence 2 for the plain pair.
    const Case cases[] = {
        {u"#IsEmpty(NAME, {none}, ({on } NAME))", "on Elm St", 1},
        {u"#IsEmpty(NAME, {none}, ({on } NAME {, } #Select(NAME)))", "on Elm St, Elm St", 1},
        {u"#IsEmpty(LEVEL, {none}, (NAME {/} LEVEL))", "Elm St/0", 2},
        {u"#IsEmpty(NOSUCH, ({none, } NAME), NOSUCH)", "none, Elm St", 1},
        {u"#IsEmpty(name, {none}, NAME)", "Elm St", 2},
        {u"NAME {, } NAME", "Elm St, Elm St", 2},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(rovadel::crt::Utf16ToUtf8(c.text));
        // The network's counter runs on over all cases, so a case is judged by the difference.
        const std::uint32_t before = world.network->ValueRequests();
        EXPECT_EQ(Text(c.text), c.said);
        EXPECT_EQ(world.network->ValueRequests() - before, c.reads);
    }
    // A later item reads its own element.
    route.AddItem(SPathPosition(1, 0.0));
    // Guards against a remembered result outliving its item: "Elm St" from the cases above must
    // not come back for element 1.
    EXPECT_EQ(Text(u"#IsEmpty(NAME, {none}, ({on } NAME))"), "on Oak Ave");
}

TEST_F(RouteTokens, AttributeReadsTheRoadAnItemEndsOnWhenItIsAnUnsignedValue)
{
    CRouteItemImpl& item = route.AddItem(SPathPosition(0, 0.5));
    CMyUnkPtr<CMyURLStrExImpl> values = MakeMyUnk<CMyURLStrExImpl>();
    // The end road takes precedence over the item's own element: the item stands on element 0, yet
    // element 2 is read.
    values->SetUInt32(u"MANEUVER_END_ROAD", 2);
    item.SetValues(values);
    EXPECT_EQ(Text(u"NAME"), "Pine Rd");
    // The signed value is 1, so "Oak Ave" would mean it had been used. It is passed over and the
    // item's own element 0 is read instead.
    item.SetValues(MakeMyUnk<CSignedEndRoadValues>());
    EXPECT_EQ(Text(u"NAME"), "Elm St") << "a value of another type is not an element";
}

TEST_F(RouteTokens, AttributeNameIsCopiedByWholeCharacters)
{
    // Five characters' worth of storage but four characters: U+20000 takes two UTF-16 units. The
    // count of 3 passed below means whole characters, so the name is A, U+20000 and B, four units
    // long; counting units would have dropped the B.
    const char16_t text[] = u"A\U00020000BC";
    CMyUnkPtr<CLngTokenAttribute> token = MakeMyUnk<CLngTokenAttribute>(
        text, 3u, CMyUnkPtr<CDirectionsNetworkI>(world.network), MakeMyUnk<CLngTokenResultCache>());
    EXPECT_EQ(std::u16string(token->GetName().GetText()), u"A\U00020000B");
    // The network has no attribute of that name. The token can still be made and keeps the name it
    // was given.
    EXPECT_FALSE(token->IsFound());

    char16_t buffer[4] = {u'x', u'x', u'x', u'x'};
    EXPECT_EQ(WideStrCopyChars(buffer, 4, u"ab", 0), 0u);
    EXPECT_EQ(buffer[0], u'x') << "n = 0 leaves the destination alone";
    // The count includes the terminator: with n = 1 there is room for the terminator alone, so no
    // character is copied and the result is 0, but unlike n = 0 the buffer is written.
    EXPECT_EQ(WideStrCopyChars(buffer, 4, u"ab", 1), 0u);
    EXPECT_EQ(buffer[0], 0);
    // A pair that would not fit the buffer is not split.
    EXPECT_EQ(WideStrCopyChars(buffer, 3, u"a\U00020000", 10), 1u);
    EXPECT_EQ(std::u16string(buffer), u"a");
    // The return value counts UTF-16 units without the terminator: one for the letter and two for
    // the pair. With the terminator that fills the four units exactly, whereas a size of 3 left
    // the pair out.
    EXPECT_EQ(WideStrCopyChars(buffer, 4, u"a\U00020000", 10), 3u);
    EXPECT_EQ(std::u16string(buffer), u"a\U00020000");
}

TEST_F(RouteTokens, LookupTablesMapTheKeysText)
{
    world.language->AddMapping(u"Abbr").Add(u"street", u"{St}").Add(u"RueRoyale", u"{R. Royale}");
    world.language->AddMapping(u"WithDefault").Add(u"a", u"{A}").SetDefault(u"{other}");
    // Table values are expressions themselves, so an unclosed literal makes the lookup that meets
    // it fail as a whole instead of saying the raw text.
    world.language->AddMapping(u"Broken").Add(u"a", u"{unterminated");
    world.language->SetString(u"empty", u"NOSUCH");
    route.AddItem(SPathPosition(0, 0.0));
    // Keys match without regard to case, so STREET finds "street". The key may be a sequence: Rue
    // and Royale join without the space between the tokens and find "RueRoyale". "Elm St" is in
    // neither table, so Abbr gives the key's text back while WithDefault says its default.
    const struct
    {
        const char16_t* text;
        std::optional<std::string> expected;
    } cases[] = {
        {u"@Abbr({STREET})", "St"},
        {u"@Abbr(({Rue} {Royale}))", "R. Royale"},
        {u"@Abbr((NAME))", "Elm St"},
        {u"@WithDefault(NAME)", "other"},
        {u"@WithDefault({A})", "A"},
        {u"@Broken({a})", std::nullopt},
        // A key without text: the key's own result, or nothing at all with @@.
        {u"{Turn } @Abbr(NOSUCH)", "Turn "},
        {u"{Turn } @@Abbr(NOSUCH)", ""},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(rovadel::crt::Utf16ToUtf8(c.text));
        EXPECT_EQ(Text(c.text), c.expected);
    }
}

TEST_F(RouteTokens, ALookupOutputIsLiteralText)
{
    world.language->AddMapping(u"Abbr").Add(u"x", u"NAME");
    route.AddItem(SPathPosition(0, 0.0));
    CMyUnkPtr<CLngTokenI> token;
    // Parsed as a token rather than through Text, because the test looks at the result object and
    // not just at the joined text.
    ASSERT_TRUE(factory->ParseToken(u"@Abbr(NAME)", token));
    CMyUnkPtr<CLngTokenResultI> result = GenerateFor(token, &route.record);
    // NAME gives "Elm St", for which the table has no entry. The lookup therefore returns the
    // key's text, and the result is not marked variable although the key is an attribute.
    EXPECT_EQ(result->IsVariable(), 0u) << "the key's own text, returned as literal text";
    ASSERT_EQ(result->GetCount(), 1u);
}

struct SOriginCase
{
    const char* label;
    // Pairs of parameter id and text. In the cases below 107 names the origin, 108 the position,
    // 109 the element type and 110 the system key.
    std::vector<std::pair<std::uint32_t, std::u16string>> params;
    SOriginSetting expected;
    bool throws;
};

TEST_F(RouteTokens, ReadsTheOriginParametersOfADefinition)
{
    // Ids are given out from 0 in the order of the calls: "first" gets 0 and "turnPart" gets 1,
    // the customPart expected below. Registering "first" beforehand keeps the expected id from
    // being 0.
    world.identifiers->GetId(u"first");
    world.identifiers->GetId(u"turnPart");
    // A system key wins over an origin given beside it: "eOTEnd" in the second case leaves
    // originSet at 0. Names match in any case. Where parameter 108 is absent the position is 1,
    // and where 109 is absent the element type is 0. The expected setting of a throwing case is
    // not compared.
    const SOriginCase cases[] = {
        {"none", {}, kNoOriginSetting, false},
        {"system key in any case",
         {{110, u"esktdestination"}, {107, u"eOTEnd"}},
         {0, 0, 0xFFFFFFFFu, 1, 21, 1, 0},
         false},
        {"begin, previous junction",
         {{107, u"EOTBEGIN"}, {108, u"ePTPrevious"}, {109, u"tovuNETJunction"}},
         {1, 0, 0xFFFFFFFFu, 0, 0xFFFFFFFFu, 0, 1},
         false},
        {"custom part", {{107, u"turnPart"}}, {1, 2, 1, 0, 0xFFFFFFFFu, 1, 0}, false},
        {"unknown part", {{107, u"Nowhere"}}, {}, true},
        {"unknown system key", {{110, u"eSKTNowhere"}}, {}, true},
        {"unknown position", {{108, u"Later"}}, {}, true},
        {"unknown element type", {{109, u"tovuNETTurn"}}, {}, true},
    };
    for (const SOriginCase& c : cases)
    {
        SCOPED_TRACE(c.label);
        // A new definition for every case, so that no parameter of an earlier case is still set.
        CMyUnkPtr<rovadel::test::FakeTokenDefinition> definition =
            MakeMyUnk<rovadel::test::FakeTokenDefinition>(u"P", eTTPosition, 0);
        for (const auto& [id, text] : c.params)
            definition->SetParam(id, text);
        SOriginSetting setting;
        if (c.throws)
        {
            // Written out instead of EXPECT_THROW because the message is checked too.
            try
            {
                CImpactParamsProvider::ReadOrigin(definition, world.identifiers, setting);
                ADD_FAILURE() << "no failure";
            }
            catch (const std::runtime_error& error)
            {
                EXPECT_STREQ(error.what(), "Not implemented");
            }
            continue;
        }
        CImpactParamsProvider::ReadOrigin(definition, world.identifiers, setting);
        EXPECT_EQ(setting.originSet, c.expected.originSet);
        EXPECT_EQ(setting.originKind, c.expected.originKind);
        EXPECT_EQ(setting.customPart, c.expected.customPart);
        EXPECT_EQ(setting.systemKeySet, c.expected.systemKeySet);
        EXPECT_EQ(setting.systemKey, c.expected.systemKey);
        EXPECT_EQ(setting.position, c.expected.position);
        EXPECT_EQ(setting.elementType, c.expected.elementType);
    }
    // Without an identifiers cache any name is a custom origin of no part.
    CMyUnkPtr<rovadel::test::FakeTokenDefinition> definition =
        MakeMyUnk<rovadel::test::FakeTokenDefinition>(u"P", eTTPosition, 0);
    definition->SetParam(107, u"Nowhere");
    SOriginSetting setting;
    // The same name made ReadOrigin throw in the cases above, where a cache was there to be asked
    // for its id.
    CImpactParamsProvider::ReadOrigin(definition, CMyUnkPtr<CIdentifiersCache>(), setting);
    EXPECT_EQ(setting.originKind, static_cast<std::uint32_t>(eCustom));
    EXPECT_EQ(setting.customPart, 0xFFFFFFFFu);
}

// The element an origin names, through the attribute token and directly.
class Origins : public RouteTokens
{
  protected:
    // Puts the setting both into the context and into the calculator, and turns a zero return of
    // Calc into no value. An exception passes through, which the test of an unknown origin kind
    // relies on.
    std::optional<std::uint32_t> Element(const SOriginSetting& setting)
    {
        CLngGenerationContext context = MakeStartingGenerationContext(&route.record);
        context.originSetting = setting;
        CImpactPosCalc calc(setting, world.network);
        std::uint32_t element = 0;
        if (!calc.Calc(&context, element))
            return std::nullopt;
        return element;
    }
    // An origin by kind with the system key switched off. The part has a meaning for eCustom
    // alone, so the other kinds leave it at 0xFFFFFFFF.
    static SOriginSetting Origin(std::uint32_t kind,
                                 std::uint32_t position,
                                 std::uint32_t elementType,
                                 std::uint32_t part = 0xFFFFFFFFu)
    {
        return {1, kind, part, 0, 0xFFFFFFFFu, position, elementType};
    }
};

TEST_F(Origins, SystemKeyReadsTheRecognitionData)
{
    CRouteItemImpl& item = route.AddItem(SPathPosition(1, 0.5));
    const SOriginSetting destination{0, 0, 0xFFFFFFFFu, 1, eSKTDestination, 1, 0};
    EXPECT_EQ(Element(destination), std::nullopt) << "no recognition data";
    CMyUnkPtr<CRecognitionData> data = MakeMyUnk<CRecognitionData>();
    // The stored number is read as a place on the route: 2.0 is element 2, which differs from the
    // item's own element 1 and so shows where the answer came from.
    data->SetDouble(eSKTDestination, 2.0);
    item.SetResultData(data);
    EXPECT_EQ(Element(destination), 2u);
    // A key the data does not hold gives no element; there is no falling back to the item's own.
    const SOriginSetting door{0, 0, 0xFFFFFFFFu, 1, eSKTDoorPosition, 1, 0};
    EXPECT_EQ(Element(door), std::nullopt);
}

TEST_F(Origins, BeginEndAndCustomOriginsOnEdgesAndJunctions)
{
    CRouteItemImpl& item = route.AddItem(SPathPosition(1, 0.0));
    route.AddItem(SPathPosition(2, 0.5));
    // Adding the second item made it current. Going back to the first gives it a successor, whose
    // place (2, 0.5) is the first item's end.
    route.current->SetCurrentIndex(0);
    EXPECT_EQ(Element(Origin(eOTBegin, ePTCurrent, eOETEdge)), 1u);
    EXPECT_EQ(Element(Origin(eOTEnd, ePTCurrent, eOETEdge)), 2u);
    EXPECT_EQ(Element(Origin(eOTEnd, ePTPrevious, eOETEdge)), 1u);
    EXPECT_EQ(Element(Origin(eOTBegin, ePTCurrent, eOETJunction)), 101u) << "from-junction";
    EXPECT_EQ(Element(Origin(eOTEnd, ePTCurrent, eOETJunction)), std::nullopt)
        << "the end lies inside edge 2";
    EXPECT_EQ(Element(Origin(eCustom, ePTCurrent, eOETEdge, 5)), std::nullopt) << "no data";
    CMyUnkPtr<CRecognitionDataEx> data = MakeMyUnk<CRecognitionDataEx>();
    // Parts 5 and 6 store their places under id 4. The path's last element is 2, so part 5 at 2.0
    // is still on it and part 6 at 3.0 is past it.
    data->SetDoubleOf(5, 4, 2.0);
    data->SetDoubleOf(6, 4, 3.0);
    item.SetResultData(data);
    EXPECT_EQ(Element(Origin(eCustom, ePTCurrent, eOETEdge, 5)), 2u);
    EXPECT_EQ(Element(Origin(eCustom, ePTCurrent, eOETEdge, 7)), std::nullopt);
    // An origin element past the path has no element.
    EXPECT_EQ(Element(Origin(eCustom, ePTCurrent, eOETEdge, 6)), std::nullopt);
    // An origin kind that is not known is an error, unlike an origin that merely has no element.
    EXPECT_THROW(Element(Origin(9, ePTCurrent, eOETEdge)), std::runtime_error);
}

TEST_F(Origins, PreviousElementAtTheRouteStartIsNothing)
{
    route.AddItem(SPathPosition(0, 0.25));
    EXPECT_EQ(Element(Origin(eOTBegin, ePTPrevious, eOETEdge)), std::nullopt);
    EXPECT_EQ(Element(Origin(eOTBegin, ePTPrevious, eOETJunction)), std::nullopt);
    // Through the attribute token: the empty result.
    CMyUnkPtr<CLngTokenI> token;
    // One token is run with two origins below. The second run must read anew: the empty result of
    // the first may not stick to the token.
    ASSERT_TRUE(factory->ParseToken(u"NAME", token));
    CLngGenerationContext context = MakeStartingGenerationContext(&route.record);
    context.originSetting = Origin(eOTBegin, ePTPrevious, eOETEdge);
    CMyUnkPtr<CLngTokenResultI> result;
    token->Generate(&context, result);
    EXPECT_EQ(result->GetCount(), 0u);
    context.originSetting = Origin(eOTBegin, ePTCurrent, eOETEdge);
    token->Generate(&context, result);
    EXPECT_EQ(result->GetCount(), 1u);
}

TEST_F(Origins, AJunctionOriginInsideAnEdgeMovesToTheNeighbouringElement)
{
    // Element 0 starts inside its edge: no junction at (0, 0.0).
    route.AddItem(SPathPosition(0, 0.0));
    EXPECT_EQ(Element(Origin(eOTBegin, ePTCurrent, eOETJunction)), std::nullopt);
    // Element 1 at fraction 0: its edge starts there, so its own from-junction.
    route.AddItem(SPathPosition(1, 0.0));
    EXPECT_EQ(Element(Origin(eOTBegin, ePTCurrent, eOETJunction)), 101u);
    // The same point seen as the end of element 0, which ends at its edge's end.
    route.AddItem(SPathPosition(0, 1.0));
    EXPECT_EQ(Element(Origin(eOTBegin, ePTCurrent, eOETJunction)), 101u);
    route.AddItem(SPathPosition(1, 0.5));
    // Halfway along edge 1 there is no junction, and neither neighbour touches that point.
    EXPECT_EQ(Element(Origin(eOTBegin, ePTCurrent, eOETJunction)), std::nullopt);
}

TEST_F(Origins, AJunctionAtTheStartOfAnElementStartingInsideItsEdgeMovesBack)
{
    // Element 1 starts inside its edge; element 0 ends at its edge's end.
    ItemsWorld inner({EdgeRecord(10, 1, 0.0, 1.0), EdgeRecord(11, 1, 0.4, 1.0)});
    // The positions are now judged by the inner path, while the network keeps the fixture's
    // junction numbers, in which element 0 runs from 100 to 101.
    route.record.path = inner.path.Get();
    route.AddItem(SPathPosition(1, 0.0));
    EXPECT_EQ(Element(Origin(eOTBegin, ePTCurrent, eOETJunction)), 101u)
        << "the to-junction of element 0";
}

} // namespace
