#pragma once

// XML as a tool reading it sees it: a document parsed by Xerces-C with namespaces, its tree as
// comparable text, the values of one attribute in document order; and the comparison of a text
// with a golden file.

#include "platform/win/Crt.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <sstream>
#include <string>
#include <vector>
#include <xercesc/dom/DOM.hpp>
#include <xercesc/framework/MemBufInputSource.hpp>
#include <xercesc/parsers/XercesDOMParser.hpp>
#include <xercesc/sax/HandlerBase.hpp>
#include <xercesc/util/PlatformUtils.hpp>

namespace rovadel::test
{
// A document parsed by Xerces-C with namespaces, errors counted.
class ParsedXml
{
  public:
    // UTF-8 bytes, as a file holds them.
    explicit ParsedXml(const std::string& bytes)
    {
        xercesc::XMLPlatformUtils::Initialize();
        m_parser = std::make_unique<xercesc::XercesDOMParser>();
        m_parser->setDoNamespaces(true);
        m_parser->setValidationScheme(xercesc::XercesDOMParser::Val_Never);
        m_parser->setErrorHandler(&m_errors);
        xercesc::MemBufInputSource source(reinterpret_cast<const XMLByte*>(bytes.data()),
                                          bytes.size(), "document");
        m_parser->parse(source);
    }
    explicit ParsedXml(const std::u16string& text) : ParsedXml(rovadel::crt::Utf16ToUtf8(text)) {}
    ~ParsedXml()
    {
        m_parser.reset();
        xercesc::XMLPlatformUtils::Terminate();
    }
    ParsedXml(const ParsedXml&) = delete;
    ParsedXml& operator=(const ParsedXml&) = delete;

    bool WellFormed() const { return m_errors.count == 0 && Document() != nullptr; }
    xercesc::DOMDocument* Document() const { return m_parser->getDocument(); }
    xercesc::DOMElement* Root() const
    {
        return Document() != nullptr ? Document()->getDocumentElement() : nullptr;
    }

  private:
    struct Errors : xercesc::HandlerBase
    {
        void error(const xercesc::SAXParseException&) override { ++count; }
        void fatalError(const xercesc::SAXParseException&) override { ++count; }
        int count = 0;
    };
    std::unique_ptr<xercesc::XercesDOMParser> m_parser;
    Errors m_errors;
};

inline std::u16string XmlText(const XMLCh* text)
{
    return text == nullptr ? std::u16string() : std::u16string(text);
}

// The parsed tree as text: every node with its namespace, name, attributes and data, in order.
inline std::u16string TreeText(const xercesc::DOMNode* node)
{
    std::u16string out;
    switch (node->getNodeType())
    {
    case xercesc::DOMNode::ELEMENT_NODE:
    {
        out += u"<{" + XmlText(node->getNamespaceURI()) + u"}" + XmlText(node->getNodeName());
        const xercesc::DOMNamedNodeMap* attributes = node->getAttributes();
        for (XMLSize_t i = 0; i < attributes->getLength(); ++i)
        {
            const xercesc::DOMNode* a = attributes->item(i);
            out += u" " + XmlText(a->getNodeName()) + u"=\"" + XmlText(a->getNodeValue()) + u"\"";
        }
        out += u">";
        break;
    }
    case xercesc::DOMNode::TEXT_NODE:
        return u"[" + XmlText(node->getNodeValue()) + u"]";
    default:
        out += u"<#" + XmlText(node->getNodeName()) + u" " + XmlText(node->getNodeValue()) + u">";
        break;
    }
    for (const xercesc::DOMNode* child = node->getFirstChild(); child != nullptr;
         child = child->getNextSibling())
        out += TreeText(child);
    return out + u"</>";
}

// The values of attribute name of every element called element, in document order.
inline std::vector<std::u16string>
AttributeValues(const ParsedXml& parsed, const char16_t* element, const char16_t* name)
{
    std::vector<std::u16string> values;
    const xercesc::DOMNodeList* list = parsed.Document()->getElementsByTagNameNS(u"*", element);
    for (XMLSize_t i = 0; i < list->getLength(); ++i)
    {
        const auto* e = static_cast<const xercesc::DOMElement*>(list->item(i));
        if (e->hasAttribute(name))
            values.push_back(XmlText(e->getAttribute(name)));
    }
    return values;
}

// Compares the text (UTF-8) with the golden file exactly; ROVADEL_UPDATE_GOLDEN=1 writes the file
// anew (review the diff).
inline void ExpectGoldenFile(const std::filesystem::path& golden, const std::string& actual)
{
    if (std::getenv("ROVADEL_UPDATE_GOLDEN") != nullptr)
    {
        std::filesystem::create_directories(golden.parent_path());
        std::ofstream(golden, std::ios::binary) << actual;
    }
    std::ifstream stream(golden, std::ios::binary);
    ASSERT_TRUE(stream) << golden << " is missing (ROVADEL_UPDATE_GOLDEN=1 writes it)";
    std::ostringstream expected;
    expected << stream.rdbuf();
    EXPECT_EQ(actual, expected.str()) << golden;
}
} // namespace rovadel::test
