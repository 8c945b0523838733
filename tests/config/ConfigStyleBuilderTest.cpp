#include "LoadedStyle.h"

#include <array>
#include <gtest/gtest.h>

namespace
{

using rovadel::test::DirectionsFileBuilder;
using rovadel::test::LoadedStyle;
using rovadel::test::StyleBuilder;
using rovadel::test::ToUtf16;
using rovadel::test::ToUtf8;

// The sections of the loaded style, found as the style reader finds them.
std::array<SDirConfigSection, 8> FindStyleSections(LoadedStyle& loaded)
{
    std::array<SDirConfigSection, 8> sections{{{u"Facts"},
                                               {u"Recognition"},
                                               {u"ConflictResolver"},
                                               {u"Instructions"},
                                               {u"Tokens"},
                                               {u"Formatting"},
                                               {u"Network"},
                                               {u"Landmarks"}}};
    loaded.Parser().FindSections(loaded.StyleElement(), sections.data(), sections.size());
    return sections;
}

std::string Attribute(const QXML::CXmlElement* element, const char16_t* name)
{
    CMyString text;
    return GetDomAttributeText(element, name, text) ? ToUtf8(text.GetText()) : "<absent>";
}

TEST(StyleBuilder, DefaultStyleHasEveryRequiredSectionOnce)
{
    LoadedStyle loaded((StyleBuilder()));
    const auto sections = FindStyleSections(loaded);
    for (std::size_t i = 0; i + 1 < sections.size(); ++i)
        EXPECT_NE(sections[i].element, nullptr) << ToUtf8(sections[i].name);
    EXPECT_EQ(sections.back().element, nullptr);
    EXPECT_EQ(Attribute(loaded.StyleElement(), u"default"), "yes");
    EXPECT_EQ(Attribute(loaded.StyleElement(), u"id"), "Default");
    EXPECT_TRUE(loaded.Errors().empty());
}

TEST(StyleBuilder, SwapsDropsAndAddsSections)
{
    LoadedStyle loaded(StyleBuilder("Walking")
                           .Default("NO")
                           .Tokens(R"(<Token id="T"/>)")
                           .Without("Network")
                           .Landmarks("<LandmarkRecognizer/>")
                           .Section("Extra", "<Extra/>")
                           .Append("<Facts/>"));
    EXPECT_EQ(Attribute(loaded.StyleElement(), u"default"), "NO");
    EXPECT_EQ(Attribute(loaded.StyleElement(), u"id"), "Walking");

    QXML::CXmlElement* token = nullptr;
    ASSERT_TRUE(GetFirstChildElement(loaded.Section(u"Tokens"), token));
    EXPECT_EQ(Attribute(token, u"id"), "T");
    EXPECT_EQ(loaded.Section(u"Network"), nullptr);
    EXPECT_NE(loaded.Section(u"Landmarks"), nullptr);
    EXPECT_NE(loaded.Section(u"Extra"), nullptr);
    // The appended second Facts makes the section repeat.
    EXPECT_ANY_THROW(FindStyleSections(loaded));
}

TEST(StyleBuilder, FileWithSeveralStylesAndEscapedText)
{
    LoadedStyle loaded(DirectionsFileBuilder()
                           .Style(StyleBuilder("a\"<&>b").WithoutDefault())
                           .AddStyle(StyleBuilder("Second")));
    EXPECT_EQ(Attribute(loaded.StyleElement(), u"id"), "a\"<&>b");
    EXPECT_EQ(Attribute(loaded.StyleElement(), u"default"), "<absent>");
    QXML::CXmlElement* second = nullptr;
    ASSERT_TRUE(GetNextSiblingElement(loaded.StyleElement(), second));
    EXPECT_EQ(Attribute(second, u"id"), "Second");
    EXPECT_EQ(ToUtf16("Stra\xc3\x9f"
                      "e"),
              u"Straße");
}

} // namespace
