/*
 * Writes a built configuration to a temporary folder, parses it and holds the parser at the style
 * element's path until destruction. Section readers given elements from here can therefore raise
 * errors under that path, which Errors and ContextAt let a test compare.
 */
#include "LoadedStyle.h"

#include "parser/CXmlParsingErrors.h"

namespace rovadel::test
{

LoadedStyle::LoadedStyle(const StyleBuilder& style)
    : LoadedStyle(DirectionsFileBuilder().Style(style))
{
}

LoadedStyle::LoadedStyle(const DirectionsFileBuilder& file)
{
    const std::u16string path = ToUtf16(m_folder.Write("directions.xml", file.Build()).string());
    m_parser.ResetErrors();
    QXML::CXmlElement* root = m_parser.LoadDocument(path.c_str(), m_document);
    QXML::CXmlElement* settings = nullptr;
    m_parser.FindChildElement(root, u"Settings", settings);
    for (const char16_t* name : {u"Settings", u"Styles", u"Style"})
        m_scopes.push_back(std::make_unique<CDirConfigDOMParserIm::CPathScope>(m_parser, name));
    GetFirstChildElement(settings, m_style);
}

LoadedStyle::~LoadedStyle()
{
    // The scopes close innermost first, Style before Styles before Settings. Destroying the vector
    // directly would leave that order to the library.
    while (!m_scopes.empty())
        m_scopes.pop_back();
}

QXML::CXmlElement* LoadedStyle::Section(const char16_t* name) const
{
    QXML::CXmlElement* child = nullptr;
    for (bool more = GetFirstChildElement(m_style, child); more;
         more = GetNextSiblingElement(child, child))
        if (IsDomNodeName(child, name))
            return child;
    return nullptr;
}

std::vector<ParseError> LoadedStyle::Errors() const
{
    std::vector<ParseError> errors;
    const CXmlParsingErrors* list = m_parser.GetErrors();
    // Without a list from the parser the result is empty.
    for (std::uint32_t i = 0; list != nullptr && i < list->GetCount(); ++i)
    {
        const auto index = static_cast<std::int32_t>(i);
        errors.push_back({ToUtf8(list->GetMessage(index)), ToUtf8(list->GetContext(index))});
    }
    return errors;
}

std::string LoadedStyle::ContextAt(const std::string& elementPath) const
{
    return ToUtf8(m_parser.GetFilePath().GetText()) + " :" + elementPath;
}

} // namespace rovadel::test
