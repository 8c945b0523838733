/*
 * Checks how styles are read from a directions configuration in XML: which ones survive, which
 * messages are recorded and when the whole parse fails. Each test builds a document, parses it and
 * compares the failure, the styles and the error pairs, whose second half is the context of the
 * element at fault. Damage spreads upwards: a bad fact or recognizer leaves its siblings alone, a
 * section without a readable one costs the style, and a file left without a default style fails.
 */
#include "ParsedConfig.h"
#include "config/CDirConfigFactsI.h"
#include "config/CDirConfigLandmarksRecognitionI.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace
{

using rovadel::test::DirectionsFileBuilder;
using rovadel::test::ParsedStyles;
using rovadel::test::ParseStyle;
using rovadel::test::ParseStyles;
using rovadel::test::StyleBuilder;
using rovadel::test::ToUtf8;
using testing::ElementsAre;

const std::string kStyle = "/Settings/Styles/Style";

TEST(StylesLevel, OnlyDefaultStyleDroppedFailsTheFileAlthoughOthersWereRead)
{
    // The builder marks a style as default unless WithoutDefault is called. Car loses a required
    // section and is dropped, and Walk is readable but not default, so the file is left without
    // one.
    const ParsedStyles parsed = ParseStyles(DirectionsFileBuilder()
                                                .Style(StyleBuilder("Car").Without("Network"))
                                                .AddStyle(StyleBuilder("Walk").WithoutDefault()));
    ASSERT_TRUE(parsed.failure);
    EXPECT_EQ(*parsed.failure, "Default style is absent or not parsed.");
    EXPECT_FALSE(parsed.styles);
    EXPECT_THAT(parsed.Messages(), ElementsAre("Required style section is absent.",
                                               "Default style is absent or not parsed."));
    // The missing section is recorded at the style, the missing default at the parent, since it
    // shows only once all styles have been read.
    EXPECT_EQ(parsed.errors[0].second, parsed.ContextAt(kStyle));
    EXPECT_EQ(parsed.errors[1].second, parsed.ContextAt("/Settings/Styles"));
}

TEST(StylesLevel, TwoDefaultStylesEndTheParse)
{
    const ParsedStyles parsed = ParseStyles(
        DirectionsFileBuilder().Style(StyleBuilder("Car")).AddStyle(StyleBuilder("Walk")));
    ASSERT_TRUE(parsed.failure);
    EXPECT_EQ(*parsed.failure, "Default style must be only one.");
}

TEST(StylesLevel, SecondDefaultDroppedForAnotherErrorLetsTheFileLoad)
{
    // Walk is also marked as default, but its one fact has no id. The style is dropped with its
    // empty facts section and so does not count as a second default.
    const ParsedStyles parsed =
        ParseStyles(DirectionsFileBuilder()
                        .Style(StyleBuilder("Car"))
                        .AddStyle(StyleBuilder("Walk").Facts(R"(<Fact>x</Fact>)")));
    // The streamed failure is dereferenced only when the assertion fails, which is when it holds a
    // value.
    ASSERT_FALSE(parsed.failure) << *parsed.failure;
    ASSERT_EQ(parsed.styles->GetCount(), 1u);
    CMyUnkPtr<CDirConfigStyleI> style;
    parsed.styles->GetDefaultStyle(style);
    EXPECT_EQ(ToUtf8(style->GetId()), "Car");
    EXPECT_THAT(parsed.Messages(),
                ElementsAre("Attribute \"id\" is absent.", "No facts were found."));
}

TEST(StylesLevel, NoStyleAtAllAndNestedStylesAreNotRead)
{
    // The nested style sits in a Group directly under Settings, so a search through all
    // descendants would find it and the expected failure would not occur.
    const ParsedStyles parsed = ParseStyles(DirectionsFileBuilder().NoStyles().AppendToSettings(
        "<Group>" + StyleBuilder("Nested").Build() + "</Group>"));
    ASSERT_TRUE(parsed.failure);
    EXPECT_EQ(*parsed.failure, "No styles were found.");
}

TEST(StylesLevel, DefaultFlagIgnoresCaseButIsNoFreeBoolean)
{
    // YES and No pass in any letter case, while "true" is a conversion error that costs the whole
    // Bike style instead of reading as not default. Of three styles, two remain.
    const ParsedStyles parsed = ParseStyles(DirectionsFileBuilder()
                                                .Style(StyleBuilder("Car").Default("YES"))
                                                .AddStyle(StyleBuilder("Bike").Default("true"))
                                                .AddStyle(StyleBuilder("Walk").Default("No")));
    ASSERT_FALSE(parsed.failure) << *parsed.failure;
    ASSERT_EQ(parsed.styles->GetCount(), 2u);
    EXPECT_EQ(parsed.Style("Car")->IsDefault(), 1u);
    EXPECT_EQ(parsed.Style("Walk")->IsDefault(), 0u);
    EXPECT_FALSE(parsed.Style("Bike"));
    EXPECT_THAT(parsed.Messages(), ElementsAre("Cannot convert value: \"true\"."));
}

TEST(StylesLevel, SectionsInAnotherOrderAreReadAndLandmarksAreOptional)
{
    StyleBuilder reversed("Car");
    std::string sections;
    const auto& names = StyleBuilder::SectionNames();
    // Each section is taken out of the builder before its text is added back in reverse order;
    // leaving it in would give a repeated section, which drops the style.
    for (auto name = names.rbegin(); name != names.rend(); ++name)
    {
        sections += StyleBuilder::DefaultSection(*name);
        reversed.Without(*name);
    }
    const ParsedStyles parsed = ParseStyle(reversed.Append(sections));
    ASSERT_FALSE(parsed.failure) << *parsed.failure;
    const CMyUnkPtr<CDirConfigStyleI> style = parsed.Style("Car");
    ASSERT_TRUE(style);
    CMyUnkPtr<CDirConfigFactsI> facts;
    style->GetFacts(facts);
    EXPECT_EQ(facts->GetCount(), 1u);
    CMyUnkPtr<CDirConfigFormattingI> formatting;
    style->GetFormatting(formatting);
    EXPECT_TRUE(formatting);
    CMyUnkPtr<CDirConfigNetworkI> network;
    style->GetNetwork(network);
    EXPECT_TRUE(network);
    CMyUnkPtr<CDirConfigLandmarksRecognitionI> landmarks;
    style->GetLandmarks(landmarks);
    // An absent landmarks section leaves the pointer empty and records nothing, unlike a missing
    // required section.
    EXPECT_FALSE(landmarks);
    EXPECT_TRUE(parsed.errors.empty());
}

TEST(StylesLevel, SeveralMissingSectionsGiveOneMessage)
{
    // Walk lacks two required sections but gives one record, so the number of messages does not
    // tell how many sections are missing.
    const ParsedStyles parsed =
        ParseStyles(DirectionsFileBuilder()
                        .Style(StyleBuilder("Car"))
                        .AddStyle(StyleBuilder("Walk").WithoutDefault().Without("Tokens").Without(
                            "Recognition")));
    ASSERT_FALSE(parsed.failure);
    EXPECT_THAT(parsed.Messages(), ElementsAre("Required style section is absent."));
}

TEST(StylesLevel, RepeatedSectionDropsTheStyle)
{
    // Append adds a second Facts section to the builder's own. The reader neither merges the two
    // nor keeps the first.
    const ParsedStyles parsed =
        ParseStyles(DirectionsFileBuilder()
                        .Style(StyleBuilder("Car"))
                        .AddStyle(StyleBuilder("Walk").WithoutDefault().Append(
                            StyleBuilder::DefaultSection("Facts"))));
    ASSERT_FALSE(parsed.failure);
    EXPECT_FALSE(parsed.Style("Walk"));
    EXPECT_THAT(parsed.Messages(), ElementsAre("Section \"Facts\" must be only one."));
}

TEST(FactsSection, FactsWithoutIdDropTheStyleWithOneRecordEach)
{
    const ParsedStyles parsed = ParseStyles(
        DirectionsFileBuilder()
            .Style(StyleBuilder("Car"))
            .AddStyle(StyleBuilder("Walk").WithoutDefault().Facts("<Fact>a</Fact><Fact/>")));
    ASSERT_FALSE(parsed.failure);
    ASSERT_THAT(parsed.Messages(),
                ElementsAre("Attribute \"id\" is absent.", "Attribute \"id\" is absent.",
                            "No facts were found."));
    // Paths carry no position among siblings, so both facts give the same context.
    EXPECT_EQ(parsed.errors[0].second, parsed.ContextAt(kStyle + "/Facts/Fact"));
    EXPECT_EQ(parsed.errors[1].second, parsed.ContextAt(kStyle + "/Facts/Fact"));
    EXPECT_EQ(parsed.errors[2].second, parsed.ContextAt(kStyle + "/Facts"));
}

TEST(FactsSection, FactTextIsOptionalAndElementNamesAreExact)
{
    // The lowercase fact is skipped because element names must match exactly, so index 0 is Empty.
    // A fact without text is kept with an empty rule.
    const ParsedStyles parsed = ParseStyle(StyleBuilder("Car").Facts(
        R"(<fact id="lower">x</fact><Fact id="Empty"/><Fact id="Rule">a &amp;&amp; b</Fact>)"));
    ASSERT_FALSE(parsed.failure) << *parsed.failure;
    CMyUnkPtr<CDirConfigFactsI> facts;
    parsed.Style("Car")->GetFacts(facts);
    ASSERT_EQ(facts->GetCount(), 2u);
    CMyUnkPtr<CDirConfigFactI> fact;
    facts->GetItem(0, fact);
    EXPECT_EQ(ToUtf8(fact->GetId()), "Empty");
    EXPECT_EQ(ToUtf8(fact->GetRule()), "");
    facts->GetItem(1, fact);
    EXPECT_EQ(ToUtf8(fact->GetRule()), "a && b");
}

// The recognizers of the style read from the given Recognition children, plus the messages.
struct ReadRecognizers
{
    std::vector<CMyUnkPtr<CDirConfigRecognizerI>> recognizers;
    std::vector<std::string> messages;
};

// Puts a good recognizer Keep behind the given children, so that a test whose own recognizers all
// fail still gets a style instead of losing it to an empty section.
ReadRecognizers Recognizers(const std::string& children)
{
    const ParsedStyles parsed = ParseStyle(
        StyleBuilder("Car").Recognition(children + R"(<Recognizer id="Keep" type="eRTSimple"/>)"));
    ReadRecognizers read;
    read.messages = parsed.Messages();
    if (!parsed.styles)
        return read;
    CMyUnkPtr<CDirConfigRecognitionI> recognition;
    parsed.Style("Car")->GetRecognition(recognition);
    // Stops one short to leave out Keep: with two recognizers only index 0 is copied. Writing i +
    // 1 avoids the wrap that an unsigned count minus 1 would have at zero.
    for (std::uint32_t i = 0; i + 1 < recognition->GetCount(); ++i)
    {
        CMyUnkPtr<CDirConfigRecognizerI> recognizer;
        recognition->GetItem(static_cast<std::int32_t>(i), recognizer);
        // The pointers are used after parsed is destroyed at return, so they must keep the
        // recognizers alive themselves.
        read.recognizers.push_back(recognizer);
    }
    return read;
}

TEST(RecognitionSection, TypeNamesIgnoreCaseAndParamsKeepTheLastValue)
{
    // Both spellings of DistanceThreshold name the same parameter, number 5, so the later 20
    // replaces 10.
    const ReadRecognizers read = Recognizers(R"(<Recognizer id="Fork" type="ertfork">)"
                                             R"(<Param name="DistanceThreshold" value="10"/>)"
                                             R"(<Param name="distancethreshold" value="20"/>)"
                                             R"(<Param name="Origin" value=""/>)"
                                             R"(<Rule>Fork</Rule></Recognizer>)");
    ASSERT_EQ(read.recognizers.size(), 1u);
    CDirConfigRecognizerI& fork = *read.recognizers[0];
    EXPECT_EQ(fork.GetType(), 3u);
    const char16_t* value = nullptr;
    ASSERT_EQ(fork.GetParam(5, value), 1u);
    EXPECT_EQ(ToUtf8(value), "20");
    // An empty value counts as present and returns 1; a parameter that was not given returns 0.
    EXPECT_EQ(fork.GetParam(9, value), 1u);
    EXPECT_EQ(ToUtf8(value), "");
    EXPECT_EQ(fork.GetParam(1, value), 0u);
    ASSERT_EQ(fork.GetRule(value), 1u);
    EXPECT_EQ(ToUtf8(value), "Fork");
    EXPECT_TRUE(read.messages.empty());
}

TEST(RecognitionSection, BadRecognizersAreDroppedOneByOne)
{
    struct Case
    {
        const char* xml;
        const char* message;
    };
    // Each row has one fault and must give exactly one message. Origin without a value attribute
    // fails here, whereas value="" is accepted in the test above.
    const Case cases[] = {
        {R"(<Recognizer type="eRTSimple"/>)", "Attribute \"id\" is absent."},
        {R"(<Recognizer id="R"/>)", "Attribute \"type\" is absent."},
        {R"(<Recognizer id="R" type="eRTRoundabout"/>)",
         "Cannot convert value: \"eRTRoundabout\"."},
        {R"(<Recognizer id="R" type="eRTSimple"><Param name="Speed" value="1"/></Recognizer>)",
         "Cannot convert value: \"Speed\"."},
        {R"(<Recognizer id="R" type="eRTSimple"><Param name="Origin"/></Recognizer>)",
         "Attribute \"value\" is absent."},
        {R"(<Recognizer id="R" type="eRTSimple"><Rule/></Recognizer>)",
         "Cannot find text of \"Rule\" element child."},
        {R"(<Recognizer id="R" type="eRTSimple"><Rule>a</Rule><Rule>b</Rule></Recognizer>)",
         "Rule must be only one."},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.xml);
        const ReadRecognizers read = Recognizers(c.xml);
        EXPECT_TRUE(read.recognizers.empty());
        EXPECT_THAT(read.messages, ElementsAre(c.message));
    }
}

TEST(RecognitionSection, NoReadableRecognizerDropsTheStyle)
{
    // The section is built without the Recognizers helper, so no Keep entry saves it: its one
    // recognizer fails and the style goes with it.
    const ParsedStyles parsed =
        ParseStyles(DirectionsFileBuilder()
                        .Style(StyleBuilder("Car"))
                        .AddStyle(StyleBuilder("Walk").WithoutDefault().Recognition(
                            R"(<Recognizer id="R" type="nothing"/>)")));
    ASSERT_FALSE(parsed.failure);
    EXPECT_FALSE(parsed.Style("Walk"));
    EXPECT_THAT(parsed.Messages(),
                ElementsAre("Cannot convert value: \"nothing\".", "No recognizers were found."));
    EXPECT_EQ(parsed.errors[0].second, parsed.ContextAt(kStyle + "/Recognition/Recognizer"));
}

} // namespace
