#pragma once

// Test access to one style of a built "directions.xml": the file is written and loaded, the
// element path stands where the style reader puts it (Settings/Styles/Style), and a test hands a
// section element to the section reader it is about.

#include "parser/CDirConfigDOMParserIm.h"
#include "support/config/StyleBuilder.h"
#include "support/platform/TempFolder.h"

#include <memory>
#include <string>
#include <vector>

namespace rovadel::test
{

struct ParseError
{
    std::string message;
    std::string context;
};

class LoadedStyle
{
  public:
    explicit LoadedStyle(const StyleBuilder& style);
    explicit LoadedStyle(const DirectionsFileBuilder& file);
    ~LoadedStyle();

    CDirConfigDOMParserIm& Parser() noexcept { return m_parser; }
    QXML::CXmlElement* StyleElement() const noexcept { return m_style; }
    // The first child of the style with that name (null when absent).
    QXML::CXmlElement* Section(const char16_t* name) const;

    // The error list of the file, in the order raised.
    std::vector<ParseError> Errors() const;
    // The context an error at the element path (such as "/Settings/Styles/Style/Tokens") has.
    std::string ContextAt(const std::string& elementPath) const;

  private:
    TempFolder m_folder;
    CDirConfigDOMParserIm m_parser;
    DirConfigDocumentHolder m_document;
    QXML::CXmlElement* m_style = nullptr;
    std::vector<std::unique_ptr<CDirConfigDOMParserIm::CPathScope>> m_scopes;
};

} // namespace rovadel::test
