#pragma once

// Builders of "directions.xml" texts for configuration tests.
//
// A StyleBuilder starts with a minimal valid form of every required style section; a test swaps
// the one section it is about (Section, or a shorthand such as Tokens), drops one (Without) or
// adds further children (Append). A DirectionsFileBuilder puts styles into a whole file; a
// TempFolder (support/platform/TempFolder.h) writes it where a parser can read it.

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace rovadel::test
{

class StyleBuilder
{
  public:
    // A default style ("default" is "yes") with the given id.
    explicit StyleBuilder(std::string id = "Default");

    StyleBuilder& Id(std::string id);
    StyleBuilder& WithoutId();
    // The raw text of the "default" attribute ("yes", "no", "YES", ...).
    StyleBuilder& Default(std::string text);
    StyleBuilder& WithoutDefault();

    // Replaces the whole element of a section (xml is "<Name ...>...</Name>"); a name that is not
    // one of the standard sections is added after them.
    StyleBuilder& Section(const std::string& name, std::string xml);
    // Drops a section.
    StyleBuilder& Without(const std::string& name);
    // Raw children written after the sections.
    StyleBuilder& Append(const std::string& xml);

    // Shorthands: the section element with the given children.
    StyleBuilder& Facts(const std::string& children);
    StyleBuilder& Recognition(const std::string& children);
    StyleBuilder& ConflictResolver(const std::string& children);
    StyleBuilder& Instructions(const std::string& children);
    StyleBuilder& Tokens(const std::string& children);
    StyleBuilder& Formatting(const std::string& children);
    StyleBuilder& Network(const std::string& children);
    StyleBuilder& Landmarks(const std::string& children);

    // The Style element.
    std::string Build() const;

    // The standard section names in document order (the last, Landmarks, is optional).
    static const std::vector<std::string>& SectionNames();
    // The minimal valid element of a standard section; empty for Landmarks and unknown names.
    static std::string DefaultSection(const std::string& name);

  private:
    std::optional<std::string> m_id;
    std::optional<std::string> m_default;
    std::vector<std::pair<std::string, std::optional<std::string>>> m_sections;
    std::string m_extra;
};

class DirectionsFileBuilder
{
  public:
    // A file with one default style.
    DirectionsFileBuilder();

    // Replaces every style by this one.
    DirectionsFileBuilder& Style(const StyleBuilder& style);
    DirectionsFileBuilder& AddStyle(const StyleBuilder& style);
    DirectionsFileBuilder& NoStyles();
    // Raw children of Settings written after the styles.
    DirectionsFileBuilder& AppendToSettings(const std::string& xml);
    // The root element's name (normally "Directions").
    DirectionsFileBuilder& RootName(std::string name);

    std::string Build() const;

  private:
    std::vector<std::string> m_styles;
    std::string m_settingsExtra;
    std::string m_root = "Directions";
};

// The text escaped for an XML attribute value or element text.
std::string XmlEscape(std::string_view text);

// UTF-16 to UTF-8, for readable assertions and file paths.
std::string ToUtf8(std::u16string_view text);
std::u16string ToUtf16(std::string_view text);

} // namespace rovadel::test
