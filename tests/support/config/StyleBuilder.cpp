/*
 * Builds the XML text of directions settings files for tests, starting from small defaults that a
 * test then changes. StyleBuilder keeps an ordered list of named sections, each with its XML or
 * nothing, and Build joins those present into one Style element. DirectionsFileBuilder collects
 * finished style texts and wraps them in a Settings element under a root. Section XML is pasted in
 * as given and only the default and id attributes are escaped, so a test can also produce
 * malformed files.
 */
#include "support/config/StyleBuilder.h"

#include "platform/win/Crt.h"

#include <algorithm>

namespace rovadel::test
{

namespace
{

// Children are inserted as raw XML. Empty children give a self-closing element, so Facts("")
// writes <Facts/>, whereas Without("Facts") writes nothing.
std::string Element(const std::string& name, const std::string& children)
{
    if (children.empty())
        return "<" + name + "/>";
    return "<" + name + ">" + children + "</" + name + ">";
}

} // namespace

StyleBuilder::StyleBuilder(std::string id) : m_id(std::move(id)), m_default("yes")
{
    // Every known name gets an entry, even without default XML, so that a section set later lands
    // in its fixed place.
    for (const std::string& name : SectionNames())
    {
        const std::string xml = DefaultSection(name);
        m_sections.emplace_back(name, xml.empty() ? std::nullopt : std::optional<std::string>(xml));
    }
}

// This order is the order in which Build writes the sections. The list is made once and returned
// by reference.
const std::vector<std::string>& StyleBuilder::SectionNames()
{
    static const std::vector<std::string> names{"Facts",        "Recognition", "ConflictResolver",
                                                "Instructions", "Tokens",      "Formatting",
                                                "Network",      "Landmarks"};
    return names;
}

// The defaults refer to each other: the conflict and the evaluator both name the recognizer id
// "Turn". A test that replaces Recognition with other ids may need to replace ConflictResolver and
// Instructions too.
std::string StyleBuilder::DefaultSection(const std::string& name)
{
    if (name == "Facts")
        return R"(<Facts><Fact id="Always">true</Fact></Facts>)";
    if (name == "Recognition")
        return R"(<Recognition><Recognizer id="Turn" type="eRTSimple"/></Recognition>)";
    if (name == "ConflictResolver")
        return R"(<ConflictResolver>)"
               R"(<Conflict primary="Turn" secondary="Turn" action="eCATAbsorb" priority="1"/>)"
               R"(</ConflictResolver>)";
    if (name == "Instructions")
        return R"(<Instructions><Evaluator recognizerId="Turn" type="eETSingle">)"
               R"(<Instruction type="eITTurn"><Resource stringId="Turn"/></Instruction>)"
               R"(</Evaluator></Instructions>)";
    if (name == "Tokens")
        return "<Tokens/>";
    if (name == "Formatting")
        return R"(<Formatting><Units>)"
               R"(<Unit id="Mile" baseUnit="Mile" ratio="1">)"
               R"(<Resource key="Singular" stringId="Mile"/></Unit>)"
               R"(</Units><Groups><Group id="Summary"/></Groups></Formatting>)";
    if (name == "Network")
        return "<Network><Attributes/></Network>";
    // Landmarks and unknown names end here. The constructor turns the empty text into an absent
    // section, so a default style has no Landmarks.
    return {};
}

StyleBuilder& StyleBuilder::Id(std::string id)
{
    m_id = std::move(id);
    return *this;
}

// Omits the attribute altogether, while Id("") still writes id="".
StyleBuilder& StyleBuilder::WithoutId()
{
    m_id.reset();
    return *this;
}

// Takes free text, not a bool, so that values other than yes and no can be written too.
StyleBuilder& StyleBuilder::Default(std::string text)
{
    m_default = std::move(text);
    return *this;
}

StyleBuilder& StyleBuilder::WithoutDefault()
{
    m_default.reset();
    return *this;
}

// Replaces a section in place, which keeps the order whatever the order of calls. An unknown name
// is added after the known ones. The XML must bring its own element; the name is a lookup key and
// is not checked against it.
StyleBuilder& StyleBuilder::Section(const std::string& name, std::string xml)
{
    auto found = std::find_if(m_sections.begin(), m_sections.end(),
                              [&](const auto& section) { return section.first == name; });
    if (found != m_sections.end())
        found->second = std::move(xml);
    else
        m_sections.emplace_back(name, std::move(xml));
    return *this;
}

// Clears the XML but keeps the entry, so a later Section call restores it at the same place. An
// unknown name changes nothing.
StyleBuilder& StyleBuilder::Without(const std::string& name)
{
    for (auto& section : m_sections)
        if (section.first == name)
            section.second.reset();
    return *this;
}

// Adds raw XML after all sections, in call order. It suits a duplicate section, which Section
// cannot make because it replaces.
StyleBuilder& StyleBuilder::Append(const std::string& xml)
{
    m_extra += xml;
    return *this;
}

StyleBuilder& StyleBuilder::Facts(const std::string& children)
{
    return Section("Facts", Element("Facts", children));
}

StyleBuilder& StyleBuilder::Recognition(const std::string& children)
{
    return Section("Recognition", Element("Recognition", children));
}

StyleBuilder& StyleBuilder::ConflictResolver(const std::string& children)
{
    return Section("ConflictResolver", Element("ConflictResolver", children));
}

StyleBuilder& StyleBuilder::Instructions(const std::string& children)
{
    return Section("Instructions", Element("Instructions", children));
}

StyleBuilder& StyleBuilder::Tokens(const std::string& children)
{
    return Section("Tokens", Element("Tokens", children));
}

StyleBuilder& StyleBuilder::Formatting(const std::string& children)
{
    return Section("Formatting", Element("Formatting", children));
}

StyleBuilder& StyleBuilder::Network(const std::string& children)
{
    return Section("Network", Element("Network", children));
}

StyleBuilder& StyleBuilder::Landmarks(const std::string& children)
{
    return Section("Landmarks", Element("Landmarks", children));
}

// Changes nothing in the builder, so it can be called again after further edits. StyleBuilder("A")
// begins with <Style default="yes" id="A">.
std::string StyleBuilder::Build() const
{
    std::string xml = "<Style";
    if (m_default)
        xml += " default=\"" + XmlEscape(*m_default) + "\"";
    if (m_id)
        xml += " id=\"" + XmlEscape(*m_id) + "\"";
    xml += ">";
    for (const auto& section : m_sections)
        if (section.second)
            xml += *section.second;
    xml += m_extra;
    xml += "</Style>";
    return xml;
}

// Starts with one default style, so a test that names no style still gets one.
DirectionsFileBuilder::DirectionsFileBuilder() { m_styles.push_back(StyleBuilder().Build()); }

// Drops all styles collected so far, including the default one. The text is built now, so later
// changes to the given builder have no effect here.
DirectionsFileBuilder& DirectionsFileBuilder::Style(const StyleBuilder& style)
{
    m_styles.assign(1, style.Build());
    return *this;
}

// Keeps what is there: on a new builder the result has two styles, the default one first. Call
// NoStyles or Style first to avoid that.
DirectionsFileBuilder& DirectionsFileBuilder::AddStyle(const StyleBuilder& style)
{
    m_styles.push_back(style.Build());
    return *this;
}

DirectionsFileBuilder& DirectionsFileBuilder::NoStyles()
{
    m_styles.clear();
    return *this;
}

DirectionsFileBuilder& DirectionsFileBuilder::AppendToSettings(const std::string& xml)
{
    m_settingsExtra += xml;
    return *this;
}

DirectionsFileBuilder& DirectionsFileBuilder::RootName(std::string name)
{
    m_root = std::move(name);
    return *this;
}

// The declaration promises UTF-8, so strings given to the builders must already be UTF-8 bytes.
// The root name is written unescaped in both tags.
std::string DirectionsFileBuilder::Build() const
{
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<" + m_root + "><Settings>";
    for (const std::string& style : m_styles)
        xml += style;
    xml += m_settingsExtra;
    xml += "</Settings></" + m_root + ">\n";
    return xml;
}

// Works on each input character once, so the ampersands it adds are not escaped again, but text
// that is already escaped is: "&lt;" becomes "&amp;lt;". Apostrophes stay as they are, which is
// fine inside the double-quoted attributes written here. Bytes of multi-byte UTF-8 characters pass
// through unchanged.
std::string XmlEscape(std::string_view text)
{
    std::string escaped;
    for (const char c : text)
    {
        switch (c)
        {
        case '&':
            escaped += "&amp;";
            break;
        case '<':
            escaped += "&lt;";
            break;
        case '>':
            escaped += "&gt;";
            break;
        case '"':
            escaped += "&quot;";
            break;
        default:
            escaped += c;
        }
    }
    return escaped;
}

std::string ToUtf8(std::u16string_view text) { return rovadel::crt::Utf16ToUtf8(text); }

std::u16string ToUtf16(std::string_view text) { return rovadel::crt::Utf8ToUtf16(text); }

} // namespace rovadel::test
