#include "core/XmlTree.h"

#include "XercesFileRead.h"
#include "core/CMyString.h"
#include "core/XmlDom.h"
#include "core/dirgen_xml_error.h"
#include "platform/win/Crt.h"

#include <algorithm>
#include <new>
#include <string>
#include <vector>
#include <xercesc/framework/XMLAttr.hpp>
#include <xercesc/framework/XMLElementDecl.hpp>
#include <xercesc/parsers/SAXParser.hpp>
#include <xercesc/util/OutOfMemoryException.hpp>
#include <xercesc/util/RefVectorOf.hpp>

namespace QXML
{

namespace
{

// Storage handed out in order and freed together: the tree of one file.
template <class T> class CBlockArena
{
  public:
    T* Allocate(std::size_t n)
    {
        if (n > m_left)
        {
            const std::size_t size = std::max(n, kBlock);
            m_blocks.push_back(std::unique_ptr<T[]>(new T[size]));
            m_next = m_blocks.back().get();
            m_left = size;
        }
        T* const out = m_next;
        m_next += n;
        m_left -= n;
        return out;
    }

    void Clear() noexcept
    {
        m_blocks.clear();
        m_next = nullptr;
        m_left = 0;
    }

  private:
    static constexpr std::size_t kBlock = 4096;
    std::vector<std::unique_ptr<T[]>> m_blocks;
    T* m_next = nullptr;
    std::size_t m_left = 0;
};

std::uint32_t LengthOf(const char16_t* text) noexcept
{
    const char16_t* end = text;
    while (*end != 0)
        ++end;
    return static_cast<std::uint32_t>(end - text);
}

} // namespace

const SXmlAttribute* CXmlElement::FindAttribute(const char16_t* name) const noexcept
{
    for (std::uint32_t i = 0; i < m_attributeCount; ++i)
    {
        const char16_t* a = m_attributes[i].name;
        const char16_t* b = name;
        while (*a != 0 && *a == *b)
        {
            ++a;
            ++b;
        }
        if (*a == *b)
            return &m_attributes[i];
    }
    return nullptr;
}

// The SAX parser whose scanner events build the tree as the DOM builder of XercesDOMParser would
// build the document, keeping of it only elements, attributes and each element's first text.
// Comments, entity references and ignorable white space make no node there and none here, so text
// around them stays one text; a CDATA section or a processing instruction is a node there, which
// ends the text before it; text outside the root element is dropped there too.
class CXmlTreeBuilder final : public detail::CEntityRefusingParser<xercesc::SAXParser>
{
  public:
    CXmlTreeBuilder()
        : CEntityRefusingParser(nullptr, xercesc::XMLPlatformUtils::fgMemoryManager, nullptr)
    {
        // The SAX parser hands the scanner's events on only to handlers installed on it; this
        // parser takes them itself, the document's and the DTD's (where entity declarations are
        // refused), as the DOM parser does.
        xercesc::XMLScanner& scanner = detail::ScannerOf(getScanner());
        scanner.setDocHandler(this);
        scanner.setDocTypeHandler(this);
    }

    // The document of the last parse; null when the parse made none.
    CXmlElement* Document() noexcept { return m_documentMade ? &m_document : nullptr; }

    void Begin()
    {
        ResetEntityDeclared();
        Clear();
        m_documentMade = false;
    }

    void startDocument() override
    {
        Clear();
        m_documentMade = true;
        m_open.push_back({&m_document, nullptr});
    }

    void endDocument() override {}

    // The scanner may call this after the scan as well: the tree stays.
    void resetDocument() override {}

    void startElement(const xercesc::XMLElementDecl& decl,
                      unsigned int /*uriId*/,
                      const XMLCh* /*prefixName*/,
                      const xercesc::RefVectorOf<xercesc::XMLAttr>& attributes,
                      XMLSize_t attributeCount,
                      bool isEmpty,
                      bool /*isRoot*/) override
    {
        Build(
            [&]
            {
                EndText();
                CXmlElement* const element = m_elements.Allocate(1);
                *element = CXmlElement();
                element->m_name = Copy(decl.getFullName());
                if (attributeCount != 0)
                {
                    SXmlAttribute* const list = m_attributes.Allocate(attributeCount);
                    for (XMLSize_t i = 0; i < attributeCount; ++i)
                    {
                        const xercesc::XMLAttr* const attribute = attributes.elementAt(i);
                        list[i].name = Copy(attribute->getQName());
                        const XMLCh* const value = attribute->getValue();
                        list[i].valueLength = LengthOf(value);
                        list[i].value = Copy(value, list[i].valueLength);
                    }
                    element->m_attributes = list;
                    element->m_attributeCount = static_cast<std::uint32_t>(attributeCount);
                }
                SOpen& parent = m_open.back();
                if (parent.lastChild != nullptr)
                    parent.lastChild->m_nextSibling = element;
                else
                    parent.element->m_firstChild = element;
                parent.lastChild = element;
                if (!isEmpty)
                    m_open.push_back({element, nullptr});
            });
    }

    void endElement(const xercesc::XMLElementDecl& /*decl*/,
                    unsigned int /*uriId*/,
                    bool /*isRoot*/,
                    const XMLCh* /*prefixName*/) override
    {
        Build(
            [&]
            {
                EndText();
                if (m_open.size() > 1)
                    m_open.pop_back();
            });
    }

    void docCharacters(const XMLCh* chars, XMLSize_t length, bool cdataSection) override
    {
        // Text outside the root element makes no node.
        if (m_open.size() < 2)
            return;
        Build(
            [&]
            {
                if (cdataSection)
                {
                    EndText();
                    return;
                }
                CXmlElement* const element = m_open.back().element;
                if (m_textOwner == element)
                    m_text.append(chars, length);
                else if (element->m_text == nullptr)
                {
                    m_textOwner = element;
                    m_text.assign(chars, length);
                }
            });
    }

    void docPI(const XMLCh* /*target*/, const XMLCh* /*data*/) override
    {
        Build([&] { EndText(); });
    }

    void docComment(const XMLCh* /*comment*/) override {}
    void ignorableWhitespace(const XMLCh* /*chars*/,
                             XMLSize_t /*length*/,
                             bool /*cdataSection*/) override
    {
    }
    void startEntityReference(const xercesc::XMLEntityDecl& /*decl*/) override {}
    void endEntityReference(const xercesc::XMLEntityDecl& /*decl*/) override {}
    void XMLDecl(const XMLCh* /*version*/,
                 const XMLCh* /*encoding*/,
                 const XMLCh* /*standalone*/,
                 const XMLCh* /*autoEncoding*/) override
    {
    }

  private:
    struct SOpen
    {
        CXmlElement* element;
        CXmlElement* lastChild;
    };

    // Runs a step of the build inside the scanner; memory failing is reported as Xerces-C reports
    // its own, so that the scanner unwinds as it does for it.
    template <class Step> static void Build(Step&& step)
    {
        try
        {
            step();
        }
        catch (const std::bad_alloc&)
        {
            throw xercesc::OutOfMemoryException();
        }
    }

    const char16_t* Copy(const char16_t* text, std::uint32_t length)
    {
        char16_t* const copy = m_texts.Allocate(length + std::size_t{1});
        std::copy(text, text + length, copy);
        copy[length] = 0;
        return copy;
    }
    const char16_t* Copy(const char16_t* text) { return Copy(text, LengthOf(text)); }

    // The text being read ends: it becomes its element's first text.
    void EndText()
    {
        if (m_textOwner == nullptr)
            return;
        CXmlElement* const owner = m_textOwner;
        m_textOwner = nullptr;
        owner->m_textLength = static_cast<std::uint32_t>(m_text.size());
        owner->m_text = Copy(m_text.data(), owner->m_textLength);
    }

    void Clear() noexcept
    {
        m_document = CXmlElement();
        m_document.m_name = u"#document";
        m_open.clear();
        m_textOwner = nullptr;
        m_text.clear();
        m_elements.Clear();
        m_attributes.Clear();
        m_texts.Clear();
    }

    bool m_documentMade = false;
    CXmlElement m_document;
    std::vector<SOpen> m_open;
    CXmlElement* m_textOwner = nullptr;
    std::u16string m_text;
    CBlockArena<CXmlElement> m_elements;
    CBlockArena<SXmlAttribute> m_attributes;
    CBlockArena<char16_t> m_texts;
};

class CXmlTreeReader::CImpl final : public detail::CLocalFileRead
{
  public:
    CImpl() { detail::SetUpParser(m_builder, m_reporter, m_security); }

    CXmlElement* Read(const char16_t* path)
    {
        const std::u16string pathText = path != nullptr ? path : u"";
        detail::ReadLocalFile(pathText, m_reporter, *this);
        return m_builder.Document();
    }

    void Parse(const xercesc::InputSource& source) override
    {
        m_builder.Begin();
        m_builder.parse(source);
    }
    bool MadeDocument() const override
    {
        return const_cast<CXmlTreeBuilder&>(m_builder).Document() != nullptr;
    }
    bool EntityDeclared() const override { return m_builder.EntityDeclared(); }

  private:
    // The parser refers to both; it is declared last so that it goes first.
    CDOMErrorReporter m_reporter;
    xercesc::SecurityManager m_security;
    CXmlTreeBuilder m_builder;
};

CXmlTreeReader::CXmlTreeReader() : m_impl(std::make_unique<CImpl>()) {}

CXmlTreeReader::~CXmlTreeReader() = default;

CXmlElement* CXmlTreeReader::Parse(const char16_t* path) { return m_impl->Read(path); }

} // namespace QXML

std::unique_ptr<QXML::CXmlTreeReader> CreateXmlTreeReader()
{
    return QXML::detail::CreateReader([] { return std::make_unique<QXML::CXmlTreeReader>(); });
}

bool GetDomNodeText(const QXML::CXmlElement* node, CMyString& text)
{
    if (node == nullptr || node->GetText() == nullptr)
        return false;
    text.Empty();
    text.Assign(node->GetText(), node->GetTextLength());
    return true;
}

bool GetDomAttributeText(const QXML::CXmlElement* node, const char16_t* name, CMyString& text)
{
    if (node == nullptr || name == nullptr)
        return false;
    const QXML::SXmlAttribute* const attribute = node->FindAttribute(name);
    if (attribute == nullptr)
        return false;
    text.Empty();
    text.Assign(attribute->value, attribute->valueLength);
    return true;
}
