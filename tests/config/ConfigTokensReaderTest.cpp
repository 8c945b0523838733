/*
 * Checks the reading of a Tokens section by calling CDirTokensReader directly. ReadTokensResult
 * loads a document around the given token XML, runs the reader into a fresh style and keeps both,
 * so that errors come from the loaded document and tokens from the style. A table of single faults
 * drives one parameterized test; the other tests cover drops that leave no record and the contents
 * of tokens that were read. A fault inside one sector or case costs that item, while a fault in
 * the token's own attributes, parameters or keyed resources, or a clash between its items, costs
 * the token.
 */
#include "LoadedStyle.h"
#include "core/CMyUnkWrap.h"
#include "model/CDirConfigStyleIm.h"
#include "tokens/CDirTokensReader.h"

#include <gtest/gtest.h>
#include <optional>

namespace
{

using rovadel::test::LoadedStyle;
using rovadel::test::StyleBuilder;
using rovadel::test::ToUtf8;

const std::string kTokenPath = "/Settings/Styles/Style/Tokens/Token";

// The style's tokens section read into a fresh style.
struct ReadTokensResult
{
    // The reader lives only during construction. What it leaves behind is split: errors stay with
    // loaded and tokens go into style, and the tests query both afterwards.
    explicit ReadTokensResult(const std::string& tokens)
        : loaded(StyleBuilder().Tokens(tokens)), style(MakeMyUnk<CDirConfigStyleIm>())
    {
        CDirTokensReader reader(loaded.Parser());
        reader.ReadTokens(loaded.Section(u"Tokens"), *style);
    }

    // FindToken's result is ignored because the pointer starts empty and stays empty when no token
    // has the id; callers test the pointer.
    CMyUnkPtr<CDirConfigTokenI> Find(const char16_t* id)
    {
        CMyUnkPtr<CDirConfigTokenI> token;
        style->FindToken(id, token);
        return token;
    }

    LoadedStyle loaded;
    CMyUnkPtr<CDirConfigStyleIm> style;
};

// Null and empty text both give "", so a test that must tell them apart has to check the getter's
// return value first.
std::string Text(const char16_t* text) { return ToUtf8(text != nullptr ? text : u""); }

// ---- Failures: message, element path and what is dropped ----

enum class Outcome
{
    TokenDropped,
    // The token T is there although a sector or case in it was faulty.
    TokenKept
};

struct TokenFailure
{
    // Becomes the suffix of the test's name, so it must be unique and made of letters, digits or
    // underscores.
    const char* name;
    // Needs a good token Next at the end, because the test checks that reading went on after the
    // fault.
    std::string tokens;
    std::string message;
    // Element the record points at, which can be the parent of the faulty one.
    std::string path;
    Outcome outcome;
};

// Names the case in gtest's output instead of dumping the struct's bytes.
void PrintTo(const TokenFailure& c, std::ostream* out) { *out << c.name; }

class TokenFailureTest : public testing::TestWithParam<TokenFailure>
{
};

TEST_P(TokenFailureTest, RecordsMessageAtElementPathAndDropsTheItem)
{
    const TokenFailure& c = GetParam();
    ReadTokensResult result(c.tokens);

    const auto errors = result.loaded.Errors();
    // Exactly one record is required, so a fault must not be reported again by an outer reader;
    // the assertion also guards the index below.
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].message, c.message);
    EXPECT_EQ(errors[0].context, result.loaded.ContextAt(c.path));
    EXPECT_EQ(static_cast<bool>(result.Find(u"T")), c.outcome == Outcome::TokenKept);
    // The section went on with the next token.
    EXPECT_TRUE(result.Find(u"Next"));
    // Every reader popped what it pushed.
    EXPECT_EQ(result.loaded.Parser().GetPathDepth(), 3);
}

const std::string kNext = R"(<Token id="Next" type="eTTSystem"/>)";

std::string SectorToken(const std::string& sectors)
{
    return R"(<Token id="T" type="eTTSector" feedType="eTFTTurnAngle">)" + sectors + "</Token>" +
           kNext;
}

// The feed type is a parameter because it decides which case values are accepted.
std::string SelectToken(const std::string& feedType, const std::string& cases)
{
    return R"(<Token id="T" type="eTTSelect" feedType=")" + feedType + "\">" + cases + "</Token>" +
           kNext;
}

const std::string kGoodRange =
    R"(<Sector spanType="eSSTRange" from="0" to="10"><Resource stringId="Ahead"/></Sector>)";
// A token may have one None sector and one Any sector; the XML name for the latter is eSSTOther.
const std::string kNone = R"(<Sector spanType="eSSTNone"><Resource stringId="None"/></Sector>)";
const std::string kAny = R"(<Sector spanType="eSSTOther"><Resource stringId="Any"/></Sector>)";

// Rows run from faults that cost the token to faults that cost one sector or case. The path shows
// how deep the reader was when it recorded the fault: an unknown parameter name or resource key is
// recorded at the Token, a missing value at its Param and a missing stringId at its Resource.
// Position tokens take parameters by name alone, so "105" fails there, though a system token
// accepts it. A range from 5 to 5 fails because from must be strictly below to. TwoAnySectors puts
// a range between the two, so they clash without being neighbours.
INSTANTIATE_TEST_SUITE_P(
    Tokens,
    TokenFailureTest,
    testing::Values(
        TokenFailure{"UnknownType", R"(<Token id="T" type="eTTBogus"/>)" + kNext,
                     "Cannot convert value: \"eTTBogus\".", kTokenPath, Outcome::TokenDropped},
        TokenFailure{"MissingId", R"(<Token type="eTTSystem"/>)" + kNext,
                     "Attribute \"id\" is absent.", kTokenPath, Outcome::TokenDropped},
        TokenFailure{"MissingType", R"(<Token id="T"/>)" + kNext, "Attribute \"type\" is absent.",
                     kTokenPath, Outcome::TokenDropped},
        TokenFailure{"SectorWithoutFeedType", R"(<Token id="T" type="eTTSector"/>)" + kNext,
                     "Attribute \"feedType\" is absent.", kTokenPath, Outcome::TokenDropped},
        TokenFailure{"UnknownFeedType", SelectToken("eTFTBogus", ""),
                     "Cannot convert value: \"eTFTBogus\".", kTokenPath, Outcome::TokenDropped},
        TokenFailure{"PositionWithResource",
                     R"(<Token id="T" type="eTTPosition"><Resource stringId="X"/></Token>)" + kNext,
                     "Token element is not supported. \n", kTokenPath, Outcome::TokenDropped},
        TokenFailure{"PositionParamByNumber",
                     R"(<Token id="T" type="eTTPosition"><Param name="105" value="1"/></Token>)" +
                         kNext,
                     "Cannot convert value: \"105\".", kTokenPath, Outcome::TokenDropped},
        TokenFailure{
            "PositionParamWithoutValue",
            R"(<Token id="T" type="eTTPosition"><Param name="Threshold"/></Token>)" + kNext,
            "Attribute \"value\" is absent.", kTokenPath + "/Param", Outcome::TokenDropped},
        TokenFailure{"SystemParamWithEmptyName",
                     R"(<Token id="T" type="eTTSystem"><Param name="" value="1"/></Token>)" + kNext,
                     "Cannot convert value: \"\".", kTokenPath, Outcome::TokenDropped},
        TokenFailure{"SystemResourceKeyZero",
                     R"(<Token id="T" type="eTTSystem"><Resource key="0" stringId="X"/></Token>)" +
                         kNext,
                     "Cannot convert value: \"0\".", kTokenPath, Outcome::TokenDropped},
        TokenFailure{"SystemResourceUnknownKey",
                     R"(<Token id="T" type="eTTSystem"><Resource key="Up" stringId="X"/></Token>)" +
                         kNext,
                     "Cannot convert value: \"Up\".", kTokenPath, Outcome::TokenDropped},
        TokenFailure{"SystemResourceWithoutStringId",
                     R"(<Token id="T" type="eTTSystem"><Resource key="L"/></Token>)" + kNext,
                     "Parameter \"stringId\" is absent.", kTokenPath + "/Resource",
                     Outcome::TokenDropped},
        TokenFailure{"TwoNoneSectors", SectorToken(kNone + kNone),
                     "\"None\" sector must be only one.", kTokenPath, Outcome::TokenDropped},
        TokenFailure{"TwoAnySectors", SectorToken(kAny + kGoodRange + kAny),
                     "\"Any\" sector must be only one.", kTokenPath, Outcome::TokenDropped},
        TokenFailure{"RangeFromEqualsTo",
                     SectorToken(kGoodRange + R"(<Sector spanType="eSSTRange" from="5" to="5">)"
                                              R"(<Resource stringId="X"/></Sector>)"),
                     "\"from\" value must be less than \"to\".", kTokenPath + "/Sector",
                     Outcome::TokenKept},
        TokenFailure{"RangeEmptyFrom",
                     SectorToken(R"(<Sector spanType="eSSTRange" from="" to="5">)"
                                 R"(<Resource stringId="X"/></Sector>)"),
                     "\"from\" value must be specified.", kTokenPath + "/Sector",
                     Outcome::TokenKept},
        TokenFailure{"RangeEmptyTo",
                     SectorToken(R"(<Sector spanType="eSSTRange" from="1" to="">)"
                                 R"(<Resource stringId="X"/></Sector>)"),
                     "\"to\" value must be specified.", kTokenPath + "/Sector", Outcome::TokenKept},
        TokenFailure{"RangeWithoutTo",
                     SectorToken(R"(<Sector spanType="eSSTRange" from="1">)"
                                 R"(<Resource stringId="X"/></Sector>)"),
                     "Attribute \"to\" is absent.", kTokenPath + "/Sector", Outcome::TokenKept},
        TokenFailure{"UnknownSpanType",
                     SectorToken(R"(<Sector spanType="eSSTAll"><Resource stringId="X"/></Sector>)"),
                     "Cannot convert value: \"eSSTAll\".", kTokenPath + "/Sector",
                     Outcome::TokenKept},
        TokenFailure{"SectorUnknownManeuverType",
                     SectorToken(R"(<Sector spanType="eSSTNone" maneuverType="tovuDMTFly">)"
                                 R"(<Resource stringId="X"/></Sector>)"),
                     "Cannot convert value: \"tovuDMTFly\".", kTokenPath + "/Sector",
                     Outcome::TokenKept},
        TokenFailure{"SectorWithTwoResources",
                     SectorToken(R"(<Sector spanType="eSSTNone"><Resource stringId="A"/>)"
                                 R"(<Resource stringId="B"/></Sector>)"),
                     "", kTokenPath + "/Sector", Outcome::TokenKept},
        TokenFailure{"SectorWithoutResource", SectorToken(R"(<Sector spanType="eSSTNone"/>)"), "",
                     kTokenPath + "/Sector", Outcome::TokenKept},
        TokenFailure{
            "CaseOfAzimuthToken",
            SelectToken("eTFTAzimuth", R"(<Case value="eECUp"><Resource stringId="X"/></Case>)"),
            "Unsupported case value.", kTokenPath + "/Case", Outcome::TokenKept},
        TokenFailure{
            "CaseValueOfAnotherFeedType",
            SelectToken("eTFTForkSide", R"(<Case value="eECUp"><Resource stringId="X"/></Case>)"),
            "Cannot convert value: \"eECUp\".", kTokenPath + "/Case", Outcome::TokenKept},
        TokenFailure{"CaseWithoutValue",
                     SelectToken("eTFTForkSide", R"(<Case><Resource stringId="X"/></Case>)"),
                     "Attribute \"value\" is absent.", kTokenPath + "/Case", Outcome::TokenKept},
        TokenFailure{
            "CaseResourceWithoutStringId",
            SelectToken("eTFTElevationCourse", R"(<Case value="eECDown"><Resource/></Case>)"),
            "Parameter \"stringId\" is absent.", kTokenPath + "/Case/Resource",
            Outcome::TokenKept}),
    [](const testing::TestParamInfo<TokenFailure>& param)
    { return std::string(param.param.name); });

// ---- Failures that drop without a record ----

TEST(TokensReader, RepeatedCaseValueDropsTheTokenWithoutRecord)
{
    // The two values differ only in letter case and stand for the same case. The clash drops the
    // token instead of letting the later one win, and no error tells of it.
    ReadTokensResult result(SelectToken(
        "eTFTForkSide", R"(<Case value="eCVTForkSideLeft"><Resource stringId="A"/></Case>)"
                        R"(<Case value="ECVTFORKSIDELEFT"><Resource stringId="B"/></Case>)"));
    EXPECT_FALSE(result.Find(u"T"));
    EXPECT_TRUE(result.Find(u"Next"));
    EXPECT_TRUE(result.loaded.Errors().empty());
}

TEST(TokensReader, KeyedSingleResourceDropsTheItemWithoutRecord)
{
    // A resource inside a sector or case must not have a key. Here that costs only the None sector
    // of S and the case of C: S keeps its range, and C keeps a switch with no cases.
    ReadTokensResult result(
        R"(<Token id="S" type="eTTSector" feedType="eTFTAzimuth">)" + kGoodRange +
        R"(<Sector spanType="eSSTNone"><Resource key="L" stringId="A"/></Sector></Token>)"
        R"(<Token id="C" type="eTTSelect" feedType="eTFTForkSide">)"
        R"(<Case value="eCVTForkSideLeft"><Resource key="L" stringId="A"/></Case></Token>)");
    EXPECT_TRUE(result.loaded.Errors().empty());
    CMyUnkPtr<CDirConfigSectorsI> sectors;
    ASSERT_TRUE(result.Find(u"S")->GetSectors(sectors));
    CMyUnkPtr<CDirConfigSectorI> none;
    EXPECT_FALSE(sectors->GetNoneSector(none));
    EXPECT_EQ(sectors->GetCount(), 1u);
    CMyUnkPtr<CDirConfigSwitchI> cases;
    ASSERT_TRUE(result.Find(u"C")->GetSwitch(cases));
    EXPECT_EQ(cases->GetCount(), 0u);
}

TEST(TokensReader, EachDroppedTokenNamesTheSamePath)
{
    // Paths carry no index, so two dropped tokens give equal contexts and only the message tells
    // them apart.
    ReadTokensResult result(R"(<Token id="A" type="x"/><Token id="B" type="y"/>)");
    const auto errors = result.loaded.Errors();
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_EQ(errors[0].context, result.loaded.ContextAt(kTokenPath));
    EXPECT_EQ(errors[1].context, errors[0].context);
    EXPECT_EQ(errors[1].message, "Cannot convert value: \"y\".");
}

// ---- Tokens read ----

TEST(TokensReader, EmptySectionGivesNoTokensAndNoErrors)
{
    // The section is not empty in the XML: an element with another name is passed over in silence.
    ReadTokensResult result("<Other/>");
    EXPECT_EQ(result.style->GetTokenCount(), 0u);
    EXPECT_TRUE(result.loaded.Errors().empty());
}

TEST(TokensReader, LaterTokenWithSameIdReplacesEarlier)
{
    // Repeated ids are no clash as repeated case values are: the second token takes the place of
    // the first and the count stays 1.
    ReadTokensResult result(
        R"(<Token id="T" type="eTTSystem"><Resource stringId="First"/></Token>)"
        R"(<Token id="T" type="eTTSystem"><Resource stringId="Second"/></Token>)");
    EXPECT_EQ(result.style->GetTokenCount(), 1u);
    const char16_t* stringId = nullptr;
    ASSERT_TRUE(result.Find(u"T")->GetResource(0, stringId));
    EXPECT_EQ(Text(stringId), "Second");
}

TEST(TokensReader, SectorTokenWithTypeNamesInAnyCase)
{
    // The names are written in mixed letter case, the None sector stands between the two ranges,
    // and the token has a resource of its own, which a sector token ignores.
    ReadTokensResult result(
        R"(<Token id="Turn" type="ettsector" feedType="ETFTTURNANGLE" origin="network.Angle">)"
        R"(<Sector spanType="eSSTRange" from="10" to="20" maneuverType="tovudmtturnright">)"
        R"(<Resource stringId="Right"/></Sector>)"
        R"(<Sector spanType="eSSTNone"><Resource stringId="Nothing"/></Sector>)"
        R"(<Sector spanType="eSSTRange" from="-5.5" to="10"><Resource stringId="Ahead"/></Sector>)"
        R"(<Sector spanType="eSSTOther"><Resource stringId="Other"/></Sector>)"
        R"(<Resource stringId="Ignored"/></Token>)");
    EXPECT_TRUE(result.loaded.Errors().empty());
    CMyUnkPtr<CDirConfigTokenI> token = result.Find(u"Turn");
    ASSERT_TRUE(token);
    EXPECT_EQ(token->GetType(), eTTSector);
    EXPECT_EQ(token->GetFeedType(), eTFTTurnAngle);
    const char16_t* text = nullptr;
    ASSERT_TRUE(token->GetOrigin(text));
    EXPECT_EQ(Text(text), "network.Angle");
    EXPECT_FALSE(token->GetResource(0, text));
    CMyUnkPtr<CDirConfigSwitchI> cases;
    EXPECT_FALSE(token->GetSwitch(cases));

    CMyUnkPtr<CDirConfigSectorsI> sectors;
    ASSERT_TRUE(token->GetSectors(sectors));
    // Four sectors are given but two are counted, since None and Any are held apart from the
    // ranges. The ranges stay in document order, so 10 to 20 comes before -5.5 to 10.
    ASSERT_EQ(sectors->GetCount(), 2u);
    CMyUnkPtr<CDirConfigSectorI> sector;
    sectors->GetItem(0, sector);
    EXPECT_EQ(sector->GetSpanType(), eSSTRange);
    EXPECT_EQ(sector->GetFrom(), 10.0);
    EXPECT_EQ(sector->GetTo(), 20.0);
    std::uint32_t maneuver = 0;
    ASSERT_TRUE(sector->GetManeuverType(maneuver));
    EXPECT_EQ(maneuver, 7u);
    EXPECT_EQ(Text(sector->GetResource()), "Right");
    sectors->GetItem(1, sector);
    EXPECT_EQ(sector->GetFrom(), -5.5);
    // A sector without a maneuver type returns false but still writes the variable: it held 7 from
    // the first sector and is now 1. Callers have to go by the return value.
    EXPECT_FALSE(sector->GetManeuverType(maneuver));
    EXPECT_EQ(maneuver, 1u);

    ASSERT_TRUE(sectors->GetNoneSector(sector));
    EXPECT_EQ(Text(sector->GetResource()), "Nothing");
    // A None sector has no from attribute and reports 0, which looks the same as a real bound of
    // 0, so the span type has to be checked first.
    EXPECT_EQ(sector->GetFrom(), 0.0);
    ASSERT_TRUE(sectors->GetAnySector(sector));
    EXPECT_EQ(Text(sector->GetResource()), "Other");
}

TEST(TokensReader, FindSectorUsesInclusiveBoundsInDocumentOrder)
{
    // The ranges share the bound 20, and both ends belong to a range. The search returns the first
    // match in document order, so 20 gives index 0 and 25 gives index 1.
    ReadTokensResult result(SectorToken(
        R"(<Sector spanType="eSSTRange" from="10" to="20"><Resource stringId="A"/></Sector>)"
        R"(<Sector spanType="eSSTRange" from="20" to="30"><Resource stringId="B"/></Sector>)"));
    CMyUnkPtr<CDirConfigSectorsI> sectors;
    ASSERT_TRUE(result.Find(u"T")->GetSectors(sectors));
    struct
    {
        double value;
        bool found;
        std::uint32_t index;
    } const cases[] = {{10.0, true, 0}, {15.0, true, 0},   {20.0, true, 0},   {25.0, true, 1},
                       {30.0, true, 1}, {9.999, false, 0}, {30.001, false, 0}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.value);
        // 99 is no index here, so a hit that fails to write the index is noticed.
        std::uint32_t index = 99;
        EXPECT_EQ(sectors->FindSector(c.value, index) != 0, c.found);
        if (c.found)
        {
            EXPECT_EQ(index, c.index);
        }
    }
}

TEST(TokensReader, SelectTokenCasesByFeedType)
{
    ReadTokensResult result(
        R"(<Token id="Class" type="eTTSelect" feedType="eTFTClassValue" origin="">)"
        R"(<Case value="tovuRCUnknown"><Resource stringId="Unknown"/></Case>)"
        R"(<Case value="TOVURCHIGHWAY" maneuverType="tovuDMTHighwayMerge">)"
        R"(<Resource stringId="Highway"/></Case>)"
        R"(<Case value="tovuRCPedestrianRamp"><Resource stringId=""/><Resource stringId="Ramp"/>)"
        R"(</Case></Token>)");
    EXPECT_TRUE(result.loaded.Errors().empty());
    CMyUnkPtr<CDirConfigTokenI> token = result.Find(u"Class");
    ASSERT_TRUE(token);
    const char16_t* origin = nullptr;
    // An empty origin counts as absent, while a parameter with an empty value counts as present.
    EXPECT_FALSE(token->GetOrigin(origin));
    CMyUnkPtr<CDirConfigSectorsI> sectors;
    EXPECT_FALSE(token->GetSectors(sectors));
    CMyUnkPtr<CDirConfigSwitchI> cases;
    ASSERT_TRUE(token->GetSwitch(cases));
    ASSERT_EQ(cases->GetCount(), 3u);

    CMyUnkPtr<CDirConfigCaseI> item;
    cases->GetItem(0, item);
    // tovuRCUnknown has the value -1 held in an unsigned 32-bit number, so this value must not be
    // taken as a sign that a case is missing.
    EXPECT_EQ(item->GetValue(), 0xFFFFFFFFu);
    // FindCase takes the case value, not a position: TOVURCHIGHWAY has value 2 but is the second
    // case, at index 1.
    ASSERT_TRUE(cases->FindCase(2, item));
    EXPECT_EQ(Text(item->GetResource()), "Highway");
    std::uint32_t maneuver = 0;
    ASSERT_TRUE(item->GetManeuverType(maneuver));
    EXPECT_EQ(maneuver, 13u);
    ASSERT_TRUE(cases->FindCase(15, item));
    // An empty first resource leaves room for a second one.
    EXPECT_EQ(Text(item->GetResource()), "Ramp");
    // A failed search also clears the pointer, which held the Ramp case until then.
    EXPECT_FALSE(cases->FindCase(3, item));
    EXPECT_FALSE(item);
}

TEST(TokensReader, SelectTokenOfAzimuthKeepsAnEmptyCaseList)
{
    // The azimuth feed type accepts neither case value, so each of the two cases gives a record.
    // The token stays, and its switch exists with no entries.
    ReadTokensResult result(
        SelectToken("eTFTAzimuth", R"(<Case value="eECUp"><Resource stringId="X"/></Case>)"
                                   R"(<Case value="eECDown"><Resource stringId="Y"/></Case>)"));
    EXPECT_EQ(result.loaded.Errors().size(), 2u);
    CMyUnkPtr<CDirConfigSwitchI> cases;
    ASSERT_TRUE(result.Find(u"T")->GetSwitch(cases));
    EXPECT_EQ(cases->GetCount(), 0u);
}

TEST(TokensReader, SystemTokenKeysByNumberOrName)
{
    // Keys may be numbers or names. "3" and "n" are the same key, so ByName replaces ByNumber; a
    // missing key and an empty one both mean 0, so EmptyKey replaces NoKey. A written "0" is
    // refused, as the table above shows. Elements that a system token does not use are skipped
    // without a check of their attributes, so the nonsense span type gives no error.
    ReadTokensResult result(
        R"(<Token id="Sys" type="eTTSystem" feedType="eTFTForkSide" origin="x">)"
        R"(<Resource key="3" stringId="ByNumber"/><Resource key="n" stringId="ByName"/>)"
        R"(<Resource stringId="NoKey"/><Resource key="" stringId="EmptyKey"/>)"
        R"(<Resource key="SideRight" stringId="Right"/>)"
        R"(<Param name="105" value="50"/><Param name="SignIDAttribute" value="SIGN"/>)"
        R"(<Unknown/><Sector spanType="nonsense"/></Token>)");
    EXPECT_TRUE(result.loaded.Errors().empty());
    CMyUnkPtr<CDirConfigTokenI> token = result.Find(u"Sys");
    ASSERT_TRUE(token);
    EXPECT_EQ(token->GetType(), eTTSystem);
    // The feedType and origin in the XML have no effect on a system token.
    EXPECT_EQ(token->GetFeedType(), eTFTAzimuth);
    const char16_t* text = nullptr;
    EXPECT_FALSE(token->GetOrigin(text));
    ASSERT_TRUE(token->GetResource(3, text));
    EXPECT_EQ(Text(text), "ByName");
    ASSERT_TRUE(token->GetResource(0, text));
    EXPECT_EQ(Text(text), "EmptyKey");
    ASSERT_TRUE(token->GetResource(7, text));
    EXPECT_EQ(Text(text), "Right");
    ASSERT_TRUE(token->GetParam(105, text));
    EXPECT_EQ(Text(text), "50");
    ASSERT_TRUE(token->GetParam(101, text));
    EXPECT_EQ(Text(text), "SIGN");
    EXPECT_FALSE(token->GetParam(102, text));
}

TEST(TokensReader, PositionTokenParamsByName)
{
    // Both spellings of Threshold are parameter 105, so 2 replaces 1. The number itself is no
    // valid name here, unlike in a system token.
    ReadTokensResult result(
        R"(<Token id="Pos" type="eTTPosition" feedType="eTFTForkSide">)"
        R"(<Param name="threshold" value="1"/><Param name="Threshold" value="2"/>)"
        R"(<Param name="Position" value=""/></Token>)");
    EXPECT_TRUE(result.loaded.Errors().empty());
    CMyUnkPtr<CDirConfigTokenI> token = result.Find(u"Pos");
    ASSERT_TRUE(token);
    EXPECT_EQ(token->GetFeedType(), 0u);
    const char16_t* text = nullptr;
    ASSERT_TRUE(token->GetParam(105, text));
    EXPECT_EQ(Text(text), "2");
    // Present with an empty value is found.
    ASSERT_TRUE(token->GetParam(108, text));
    EXPECT_EQ(Text(text), "");
}

TEST(TokensReader, FindTokenComparesIdsExactly)
{
    // Ids are matched letter for letter, although type, case and parameter names ignore letter
    // case.
    ReadTokensResult result(R"(<Token id="Turn" type="eTTSystem"/>)");
    EXPECT_TRUE(result.Find(u"Turn"));
    EXPECT_FALSE(result.Find(u"turn"));
    EXPECT_FALSE(result.Find(u"TURN"));
}

} // namespace
