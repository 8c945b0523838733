/*
 * Parses small XML fragments, placed in a style by StyleBuilder, and checks both the nodes that
 * come out and the messages recorded on the way. The helpers Network and Landmarks wrap a
 * fragment, run the parser and return the nodes with the messages; their pointers stay empty when
 * the style was dropped, so tests assert them before use. A recurring distinction is whether an
 * error skips a single item or drops the whole style. The names setup is tested on top of the
 * parsed network attributes, while the locale tests call CreateDirLocale directly and need no XML.
 */
#include "ParsedConfig.h"
#include "config/CDirConfigLandmarksRecognitionI.h"
#include "config/CDirConfigNetworkI.h"
#include "config/CDirLocaleI.h"
#include "config/CNamesSetupI.h"
#include "core/CMyString.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace
{

using rovadel::test::DirectionsFileBuilder;
using rovadel::test::ParsedStyles;
using rovadel::test::ParseStyle;
using rovadel::test::ParseStyles;
using rovadel::test::StyleBuilder;
using rovadel::test::ToUtf16;
using rovadel::test::ToUtf8;
using testing::ElementsAre;
using testing::ElementsAreArray;
using testing::IsEmpty;

// Holds what one parsed network section yields. The pointers are filled only if the style was
// read; the messages are filled in both cases.
struct ReadNetwork
{
    CMyUnkPtr<CDirConfigNetworkI> network;
    CMyUnkPtr<CDirConfigAttributesI> attributes;
    CMyUnkPtr<CDirConfigPluginsI> plugins;
    std::vector<std::string> messages;
};

// Places the fragment inside the network section of a single style. The parse result is local and
// goes away on return, so the returned pointers are what keeps the nodes alive.
ReadNetwork Network(const std::string& children)
{
    ReadNetwork read;
    const ParsedStyles parsed = ParseStyle(StyleBuilder("Car").Network(children));
    read.messages = parsed.Messages();
    if (CMyUnkPtr<CDirConfigStyleI> style = parsed.Style("Car"))
    {
        style->GetNetwork(read.network);
        EXPECT_EQ(read.network->GetAttributes(read.attributes), 1u);
        // Must succeed even when the fragment has no Plugins element; the list is then present
        // with a count of 0.
        EXPECT_EQ(read.network->GetPlugins(read.plugins), 1u);
    }
    return read;
}

TEST(NetworkSection, AttributesWithDefaultsValueMapsAndOrigins)
{
    // The origins cover four forms. "source." gives kind 1 with an empty name, and "network.Kph"
    // gives kind 0 with "Kph". "Source.X" has the wrong case and "my network.Y" does not start
    // with the prefix, so both count as having no origin, without any message.
    const ReadNetwork read = Network(
        R"(<Attributes><Attribute name="Speed" default="" origin="source.">)"
        R"(<ValueMap><Pair key="a" value="1"/><Pair key="a" value="2"/><Pair key="B" value="3"/>)"
        R"(</ValueMap><ValueMap><Pair key="c" value="9"/></ValueMap></Attribute>)"
        R"(<Attribute name="Speed" origin="network.Kph"/>)"
        R"(<Attribute name="Class" origin="Source.X"/>)"
        R"(<Attribute name="Level" origin="my network.Y"/></Attributes>)");
    ASSERT_TRUE(read.attributes);
    // Two attributes are called "Speed" and both are kept, since names need not be unique here.
    ASSERT_EQ(read.attributes->GetCount(), 4u);
    const char16_t* text = nullptr;
    std::uint32_t kind = 9;

    EXPECT_EQ(ToUtf8(read.attributes->GetName(0)), "Speed");
    // default="" is present but empty, so the getter reports success with empty text.
    ASSERT_EQ(read.attributes->GetDefault(0, text), 1u);
    EXPECT_EQ(ToUtf8(text), "");
    ASSERT_EQ(read.attributes->GetOrigin(0, text, kind), 1u);
    EXPECT_EQ(ToUtf8(text), "");
    EXPECT_EQ(kind, 1u);
    CMyUnkPtr<CDirValueMapI> map;
    ASSERT_EQ(read.attributes->GetValueMap(0, map), 1u);
    // Key "a" occurs twice and the later value "2" replaces "1". Below, "b" misses because only
    // "B" exists, and "c" misses because it stands in a second ValueMap, which is ignored.
    ASSERT_EQ(map->Lookup(u"a", text), 1u);
    EXPECT_EQ(ToUtf8(text), "2");
    EXPECT_EQ(map->Lookup(u"b", text), 0u);
    EXPECT_EQ(map->Lookup(u"c", text), 0u);

    EXPECT_EQ(ToUtf8(read.attributes->GetName(1)), "Speed");
    // The second "Speed" takes nothing from the first: it has neither a default nor a value map of
    // its own.
    EXPECT_EQ(read.attributes->GetDefault(1, text), 0u);
    EXPECT_EQ(read.attributes->GetValueMap(1, map), 0u);
    ASSERT_EQ(read.attributes->GetOrigin(1, text, kind), 1u);
    EXPECT_EQ(ToUtf8(text), "Kph");
    EXPECT_EQ(kind, 0u);
    EXPECT_EQ(read.attributes->GetOrigin(2, text, kind), 0u);
    EXPECT_EQ(read.attributes->GetOrigin(3, text, kind), 0u);
    EXPECT_EQ(read.plugins->GetCount(), 0u);
    EXPECT_THAT(read.messages, IsEmpty());
}

TEST(NetworkSection, PluginsWithSensitivityAndSkippedItems)
{
    // Four plugins go in and three come out, because the one without an id is skipped with a
    // message. Later entries move up, so "B" is at index 1.
    const ReadNetwork read = Network(
        R"(<Attributes/><Plugins><Plugin id="FixUnnamed"/><Plugin sensitivity="1"/>)"
        R"(<Plugin id="B" sensitivity="0.75"/><Plugin id="C" sensitivity="high"/></Plugins>)");
    ASSERT_TRUE(read.plugins);
    ASSERT_EQ(read.plugins->GetCount(), 3u);
    EXPECT_EQ(ToUtf8(read.plugins->GetId(0)), "FixUnnamed");
    // A missing sensitivity becomes 0.5, whereas the unreadable "high" on plugin "C" becomes 0.0
    // and leaves no message.
    EXPECT_DOUBLE_EQ(read.plugins->GetSensitivity(0), 0.5);
    EXPECT_DOUBLE_EQ(read.plugins->GetSensitivity(1), 0.75);
    EXPECT_EQ(read.plugins->GetSensitivity(2), 0.0);
    EXPECT_THAT(read.messages, ElementsAre("Attribute \"id\" is absent."));
}

// In contrast to a plugin without an id, these errors cost the whole style.
TEST(NetworkSection, ListErrorsDropTheStyle)
{
    struct Case
    {
        const char* children;
        const char* message;
        const char* path;
    };
    // The path is relative to the style element. A missing or repeated section is reported at
    // Network, which contains it, while a missing attribute is reported at the very element that
    // lacks it, as deep as a Pair.
    const Case cases[] = {
        {"<Plugins/>", "Section \"Attributes\" is absent.", "/Network"},
        {"<Attributes/><Attributes/>", "Section \"Attributes\" must be only one.", "/Network"},
        {"<Attributes/><Plugins/><Plugins/>", "Section \"Plugins\" must be only one.", "/Network"},
        {R"(<Attributes><Attribute default="1"/></Attributes>)", "Attribute \"name\" is absent.",
         "/Network/Attributes/Attribute"},
        {R"(<Attributes><Attribute name="A"><ValueMap><Pair key="k"/></ValueMap></Attribute>)"
         R"(</Attributes>)",
         "Attribute \"value\" is absent.", "/Network/Attributes/Attribute/ValueMap/Pair"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.children);
        // The faulty fragment goes into a second style beside a good one, so the only message
        // expected is the one from the fragment.
        const ParsedStyles parsed =
            ParseStyles(DirectionsFileBuilder()
                            .Style(StyleBuilder("Car"))
                            .AddStyle(StyleBuilder("Walk").WithoutDefault().Network(c.children)));
        EXPECT_FALSE(parsed.Style("Walk"));
        ASSERT_THAT(parsed.Messages(), ElementsAre(c.message));
        EXPECT_EQ(parsed.errors[0].second,
                  parsed.ContextAt("/Settings/Styles/Style" + std::string(c.path)));
    }
}

TEST(NetworkSection, LocaleIsReplaceable)
{
    const ReadNetwork read = Network("<Attributes/>");
    ASSERT_TRUE(read.network);
    CMyUnkPtr<CDirLocaleI> locale;
    // A network that was just read has no locale until SetLocale is called.
    EXPECT_EQ(read.network->GetLocale(locale), 0u);
    CMyUnkPtr<CDirLocaleI> german;
    ASSERT_TRUE(CreateDirLocale(u"de-AT", german));
    read.network->SetLocale(german);
    ASSERT_EQ(read.network->GetLocale(locale), 1u);
    // Compares addresses: the network must hand back the very object it was given, not an equal
    // one.
    EXPECT_EQ(locale.Get(), german.Get());
}

// The families of the names setup built from attributes of these names.
std::vector<std::vector<std::string>> Families(const std::vector<std::string>& names)
{
    // Names are pasted into the XML as they are, so they must not contain quotes or markup
    // characters.
    std::string attributes;
    for (const std::string& name : names)
        attributes += R"(<Attribute name=")" + name + R"("/>)";
    const ReadNetwork read = Network("<Attributes>" + attributes + "</Attributes>");
    EXPECT_TRUE(read.network);
    CMyUnkPtr<CNamesSetupI> setup;
    // Succeeds even when no family can be built; the setup then has a count of 0.
    EXPECT_EQ(read.network->GetNamesSetup(setup), 1u);
    // Built once: a second request answers the same setup.
    CMyUnkPtr<CNamesSetupI> again;
    read.network->GetNamesSetup(again);
    EXPECT_EQ(setup.Get(), again.Get());
    std::vector<std::vector<std::string>> families;
    for (std::uint32_t f = 0; f < setup->GetCount(); ++f)
    {
        families.emplace_back();
        for (std::uint32_t field = 0; field < 4; ++field)
            families.back().push_back(ToUtf8(setup->GetFieldName(f, field).GetText()));
    }
    // The family index equal to the count is the first invalid one, and 4 is the first invalid
    // field. Both must answer an empty string.
    EXPECT_TRUE(setup->GetFieldName(setup->GetCount(), 0).IsEmpty());
    EXPECT_TRUE(setup->GetFieldName(0, 4).IsEmpty());
    return families;
}

// Spells out the four field names in the order of field indexes 0 to 3. "ALT_NAME2" gives
// "ALT_NAME2", "BASE_ALT_NAME2", "ALT_NAME2_TYPE" and "ALT_NAME2_DIRECTION".
std::vector<std::string> Family(const std::string& name)
{
    return {name, "BASE_" + name, name + "_TYPE", name + "_DIRECTION"};
}

// Only the plain name of a family has to be among the attributes. The other three field names are
// derived from it and expected even though no such attribute was supplied.
TEST(NamesSetup, FamiliesFollowNameThenAlternatesUpwardWhilePresent)
{
    struct Case
    {
        std::vector<std::string> attributes;
        std::vector<std::string> families;
    };
    // The chain stops at the first gap: without ALT_NAME3, ALT_NAME4 is not reached, and without
    // NAME there are no families at all. Attribute order and case do not matter, and the resulting
    // names are in capitals.
    const Case cases[] = {
        {{"NAME", "ALT_NAME", "ALT_NAME2", "ALT_NAME4"}, {"NAME", "ALT_NAME", "ALT_NAME2"}},
        {{"ALT_NAME2", "alt_name3", "Alt_Name", "Name"},
         {"NAME", "ALT_NAME", "ALT_NAME2", "ALT_NAME3"}},
        {{"ALT_NAME", "ALT_NAME2"}, {}},
        {{"name"}, {"NAME"}},
        {{"NAME", "ALT_NAME2"}, {"NAME"}},
        {{}, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::PrintToString(c.attributes));
        std::vector<std::vector<std::string>> expected;
        for (const std::string& family : c.families)
            expected.push_back(Family(family));
        EXPECT_THAT(Families(c.attributes), ElementsAreArray(expected));
    }
}

TEST(DirLocale, CreateSplitsAtTheFirstDash)
{
    struct Case
    {
        std::u16string name;
        std::string language;
        std::string country;
        std::string fullName;
    };
    // What follows the first dash is the country, further dashes included, so "zh-Hant-TW" gives
    // "Hant-TW". The 26-letter language is cut to 19 units, and the full name is composed from the
    // cut form.
    const Case cases[] = {
        {u"en-US", "en", "US", "en-US"},
        {u"de", "de", "", "de"},
        {u"zh-Hant-TW", "zh", "Hant-TW", "zh-Hant-TW"},
        {u"-XX", "", "XX", "-XX"},
        {u"abcdefghijklmnopqrstuvwxyz-CH", "abcdefghijklmnopqrs", "CH", "abcdefghijklmnopqrs-CH"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(ToUtf8(c.name));
        CMyUnkPtr<CDirLocaleI> locale;
        ASSERT_TRUE(CreateDirLocale(c.name.c_str(), locale));
        EXPECT_EQ(ToUtf8(locale->GetLanguage()), c.language);
        EXPECT_EQ(ToUtf8(locale->GetCountry()), c.country);
        EXPECT_EQ(ToUtf8(locale->GetVariant()), "");
        EXPECT_EQ(ToUtf8(locale->GetCodePage()), "");
        // Starts with text already in it to show that GetFullName appends to the string instead of
        // replacing it.
        CMyString full(u"<");
        locale->GetFullName(full);
        EXPECT_EQ(ToUtf8(full.GetText()), "<" + c.fullName);
    }
}

TEST(DirLocale, LimitsNeverSplitACharacter)
{
    // 18 units then a surrogate pair: the pair does not fit the 19 units and is left out whole.
    const std::u16string language = std::u16string(18, u'a') + u"\U0001F600";
    CMyUnkPtr<CDirLocaleI> locale;
    // The country is empty, and the full name expected below has no doubled dash in its place:
    // empty parts are left out together with their separator.
    ASSERT_TRUE(CreateDirLocale(language.c_str(), u"", u"v", u"windows-1252", locale));
    EXPECT_EQ(std::u16string(locale->GetLanguage()), std::u16string(18, u'a'));
    CMyString full;
    locale->GetFullName(full);
    EXPECT_EQ(ToUtf8(full.GetText()), std::string(18, 'a') + "-v-windows-1252");

    // A name of 260 units is the longest accepted, and 261 is refused outright. This differs from
    // an overlong language part, which is shortened and still succeeds.
    EXPECT_FALSE(CreateDirLocale(std::u16string(261, u'a').c_str(), locale));
    EXPECT_TRUE(CreateDirLocale(std::u16string(260, u'a').c_str(), locale));
    EXPECT_FALSE(CreateDirLocale(nullptr, locale));
}

struct ReadLandmarks
{
    CMyUnkPtr<CDirConfigLandmarksRecognitionI> landmarks;
    std::vector<std::string> messages;
    // Tells a dropped style from one that was read, which an empty landmarks pointer alone could
    // not do.
    bool styleRead = false;
    // Kept whole because the error tests also need the recorded contexts and ContextAt.
    ParsedStyles parsed;
};

ReadLandmarks Landmarks(const std::string& children)
{
    ReadLandmarks read;
    // A reference into the returned struct, so the parse result outlives this function.
    ParsedStyles& parsed = read.parsed;
    parsed = ParseStyles(DirectionsFileBuilder()
                             .Style(StyleBuilder("Car"))
                             .AddStyle(StyleBuilder("Walk").WithoutDefault().Landmarks(children)));
    read.messages = parsed.Messages();
    if (CMyUnkPtr<CDirConfigStyleI> style = parsed.Style("Walk"))
    {
        read.styleRead = true;
        style->GetLandmarks(read.landmarks);
    }
    return read;
}

TEST(LandmarksSection, RecognizersWithTypeThresholdAndResource)
{
    // Type and parameter names are written in lower case on purpose: they are matched without
    // regard to case and give type 0 and parameter 1. The empty stringId does not count as a
    // resource, so "Near" after it is accepted without a complaint about duplicates.
    const ReadLandmarks read = Landmarks(
        R"(<LandmarkRecognizer type="elrtguidance"><Param name="distancethreshold" value="50"/>)"
        R"(<Resource stringId=""/><Resource stringId="Near"/></LandmarkRecognizer>)"
        R"(<LandmarkRecognizer type="eLRTPassage"/>)");
    ASSERT_TRUE(read.landmarks);
    ASSERT_EQ(read.landmarks->GetCount(), 2u);
    CMyUnkPtr<CDirConfigLandmarkRecognizerI> recognizer;
    read.landmarks->GetItem(0, recognizer);
    EXPECT_EQ(recognizer->GetType(), 0u);
    const char16_t* text = nullptr;
    ASSERT_EQ(recognizer->GetParam(1, text), 1u);
    EXPECT_EQ(ToUtf8(text), "50");
    EXPECT_EQ(ToUtf8(recognizer->GetResource()), "Near");
    read.landmarks->GetItem(1, recognizer);
    EXPECT_EQ(recognizer->GetType(), 1u);
    // This recognizer has no Resource element, which is no error and reads as empty text.
    EXPECT_EQ(ToUtf8(recognizer->GetResource()), "");
    EXPECT_THAT(read.messages, IsEmpty());
}

TEST(LandmarksSection, BadRecognizerIsSkippedAndAnEmptySectionDropsTheStyle)
{
    struct Case
    {
        const char* xml;
        const char* message;
    };
    // Each fragment holds one faulty recognizer. Two resources with non-empty ids are an error,
    // unlike the empty one followed by "Near" in the previous test.
    const Case cases[] = {
        {R"(<LandmarkRecognizer/>)", "Attribute \"type\" is absent."},
        {R"(<LandmarkRecognizer type="eLRTNear"/>)", "Cannot convert value: \"eLRTNear\"."},
        {R"(<LandmarkRecognizer type="eLRTPassage"><Param name="Radius" value="1"/>)"
         R"(</LandmarkRecognizer>)",
         "Cannot convert value: \"Radius\"."},
        {R"(<LandmarkRecognizer type="eLRTPassage"><Resource stringId="A"/>)"
         R"(<Resource stringId="B"/></LandmarkRecognizer>)",
         "Landmarks stringId must be only one."},
        {R"(<LandmarkRecognizer type="eLRTPassage"><Resource/></LandmarkRecognizer>)",
         "Attribute \"stringId\" is absent."},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.xml);
        const ReadLandmarks alone = Landmarks(c.xml);
        EXPECT_FALSE(alone.styleRead);
        // The first message explains the skipped recognizer. The second follows because nothing is
        // left in the section, and that is what drops the style.
        EXPECT_THAT(alone.messages, ElementsAre(c.message, "No landmarks were found."));
        // The recognizer's children push nothing: their errors name the recognizer.
        const std::string section = "/Settings/Styles/Style/Landmarks";
        // Must be an assertion that stops the test, since the next lines index both entries.
        ASSERT_EQ(alone.parsed.errors.size(), 2u);
        EXPECT_EQ(alone.parsed.errors[0].second,
                  alone.parsed.ContextAt(section + "/LandmarkRecognizer"));
        EXPECT_EQ(alone.parsed.errors[1].second, alone.parsed.ContextAt(section));

        // The same fault beside a valid recognizer: the section is no longer empty, so the style
        // survives with one landmark and only the first message remains.
        const ReadLandmarks withGood =
            Landmarks(std::string(c.xml) + R"(<LandmarkRecognizer type="eLRTPassage"/>)");
        ASSERT_TRUE(withGood.landmarks);
        EXPECT_EQ(withGood.landmarks->GetCount(), 1u);
        EXPECT_THAT(withGood.messages, ElementsAre(c.message));
    }
}

} // namespace
