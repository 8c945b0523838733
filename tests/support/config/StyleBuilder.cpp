#include "support/config/StyleBuilder.h"

#include <algorithm>
#include <atomic>
#include <fstream>
#include <stdexcept>
#include <unistd.h>

namespace rovadel::test
{

namespace
{

std::string Element(const std::string& name, const std::string& children)
{
    if (children.empty())
        return "<" + name + "/>";
    return "<" + name + ">" + children + "</" + name + ">";
}

} // namespace

StyleBuilder::StyleBuilder(std::string id) : m_id(std::move(id)), m_default("yes")
{
    for (const std::string& name : SectionNames())
    {
        const std::string xml = DefaultSection(name);
        m_sections.emplace_back(name, xml.empty() ? std::nullopt : std::optional<std::string>(xml));
    }
}

const std::vector<std::string>& StyleBuilder::SectionNames()
{
    static const std::vector<std::string> names{"Facts",        "Recognition", "ConflictResolver",
                                                "Instructions", "Tokens",      "Formatting",
                                                "Network",      "Landmarks"};
    return names;
}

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
    return {};
}

StyleBuilder& StyleBuilder::Id(std::string id)
{
    m_id = std::move(id);
    return *this;
}

StyleBuilder& StyleBuilder::WithoutId()
{
    m_id.reset();
    return *this;
}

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

StyleBuilder& StyleBuilder::Without(const std::string& name)
{
    for (auto& section : m_sections)
        if (section.first == name)
            section.second.reset();
    return *this;
}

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

DirectionsFileBuilder::DirectionsFileBuilder() { m_styles.push_back(StyleBuilder().Build()); }

DirectionsFileBuilder& DirectionsFileBuilder::Style(const StyleBuilder& style)
{
    m_styles.assign(1, style.Build());
    return *this;
}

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

std::string DirectionsFileBuilder::Build() const
{
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<" + m_root + "><Settings>";
    for (const std::string& style : m_styles)
        xml += style;
    xml += m_settingsExtra;
    xml += "</Settings></" + m_root + ">\n";
    return xml;
}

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

std::string ToUtf8(std::u16string_view text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i)
    {
        char32_t c = text[i];
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] < 0xE000)
        {
            c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        }
        if (c < 0x80)
            out += static_cast<char>(c);
        else if (c < 0x800)
        {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
        else if (c < 0x10000)
        {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
        else
        {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

std::u16string ToUtf16(std::string_view text)
{
    std::u16string out;
    for (std::size_t i = 0; i < text.size();)
    {
        const auto lead = static_cast<unsigned char>(text[i]);
        char32_t c = lead;
        std::size_t extra = 0;
        if (lead >= 0xF0)
        {
            c = lead & 0x07;
            extra = 3;
        }
        else if (lead >= 0xE0)
        {
            c = lead & 0x0F;
            extra = 2;
        }
        else if (lead >= 0xC0)
        {
            c = lead & 0x1F;
            extra = 1;
        }
        ++i;
        for (; extra > 0 && i < text.size(); --extra, ++i)
            c = (c << 6) | (static_cast<unsigned char>(text[i]) & 0x3F);
        if (c >= 0x10000)
        {
            c -= 0x10000;
            out += static_cast<char16_t>(0xD800 + (c >> 10));
            out += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
        }
        else
            out += static_cast<char16_t>(c);
    }
    return out;
}

ConfigTempFolder::ConfigTempFolder()
{
    static std::atomic<unsigned> counter{0};
    const std::filesystem::path base = std::filesystem::temp_directory_path();
    for (;;)
    {
        std::filesystem::path candidate = base / ("rovadel-test-" + std::to_string(::getpid()) +
                                                  "-" + std::to_string(counter.fetch_add(1)));
        if (std::filesystem::create_directory(candidate))
        {
            m_path = std::move(candidate);
            return;
        }
    }
}

ConfigTempFolder::~ConfigTempFolder()
{
    std::error_code ignored;
    std::filesystem::remove_all(m_path, ignored);
}

std::filesystem::path ConfigTempFolder::Write(const std::string& name,
                                              const std::string& text) const
{
    std::filesystem::path file = m_path / name;
    std::filesystem::create_directories(file.parent_path());
    std::ofstream stream(file, std::ios::binary | std::ios::trunc);
    stream << text;
    if (!stream)
        throw std::runtime_error("cannot write " + file.string());
    return file;
}

} // namespace rovadel::test
