#include "core/XmlTree.h"

#include "XercesFileRead.h"
#include "XmlTreeStore.h"
#include "core/CMyString.h"
#include "core/XmlDom.h"
#include "core/dirgen_xml_error.h"
#include "platform/win/Crt.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <new>
#include <string>
#include <system_error>
#include <xercesc/dom/DOMException.hpp>
#include <xercesc/framework/XMLAttr.hpp>
#include <xercesc/framework/XMLElementDecl.hpp>
#include <xercesc/parsers/SAXParser.hpp>
#include <xercesc/util/OutOfMemoryException.hpp>
#include <xercesc/util/RefVectorOf.hpp>
#include <xercesc/util/XMLString.hpp>
#include <xercesc/util/XMLUni.hpp>

namespace QXML
{

namespace
{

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

void CXmlTreeStore::Clear() noexcept
{
    m_documentMade = false;
    m_document = CXmlElement();
    m_document.m_name = u"#document";
    m_open.clear();
    m_textOwner = nullptr;
    m_text.clear();
    m_elements.Clear();
    m_attributes.Clear();
    m_texts.Clear();
}

void CXmlTreeStore::StartDocument()
{
    Clear();
    m_documentMade = true;
    m_open.push_back({&m_document, nullptr});
}

const char16_t* CXmlTreeStore::Copy(const char16_t* text, std::uint32_t length)
{
    char16_t* const copy = m_texts.Allocate(length + std::size_t{1});
    std::copy(text, text + length, copy);
    copy[length] = 0;
    return copy;
}

const char16_t* CXmlTreeStore::StartElement(const char16_t* name,
                                            std::uint32_t nameLength,
                                            const SXmlAttribute* attributes,
                                            std::size_t attributeCount,
                                            bool empty)
{
    EndText();
    CXmlElement* const element = m_elements.Allocate(1);
    *element = CXmlElement();
    element->m_name = Copy(name, nameLength);
    element->m_attributes = attributes;
    element->m_attributeCount = static_cast<std::uint32_t>(attributeCount);
    SOpen& parent = m_open.back();
    if (parent.lastChild != nullptr)
        parent.lastChild->m_nextSibling = element;
    else
        parent.element->m_firstChild = element;
    parent.lastChild = element;
    if (!empty)
        m_open.push_back({element, nullptr});
    return element->m_name;
}

void CXmlTreeStore::EndElement()
{
    EndText();
    if (m_open.size() > 1)
        m_open.pop_back();
}

void CXmlTreeStore::Characters(const char16_t* text, std::size_t length)
{
    if (m_open.size() < 2)
        return;
    CXmlElement* const element = m_open.back().element;
    if (m_textOwner == element)
        m_text.append(text, length);
    else if (element->m_text == nullptr)
    {
        m_textOwner = element;
        m_text.assign(text, length);
    }
}

void CXmlTreeStore::EndText()
{
    if (m_textOwner == nullptr)
        return;
    CXmlElement* const owner = m_textOwner;
    m_textOwner = nullptr;
    owner->m_textLength = static_cast<std::uint32_t>(m_text.size());
    owner->m_text = Copy(m_text.data(), owner->m_textLength);
}

// The SAX parser whose scanner events build the tree.
class CXmlTreeBuilder final : public detail::CEntityRefusingParser<xercesc::SAXParser>
{
  public:
    explicit CXmlTreeBuilder(CXmlTreeStore& store)
        : CEntityRefusingParser(nullptr, xercesc::XMLPlatformUtils::fgMemoryManager, nullptr),
          m_store(store)
    {
        // The SAX parser hands the scanner's events on only to handlers installed on it; this
        // parser takes them itself, the document's and the DTD's (where entity declarations are
        // refused), as the DOM parser does.
        xercesc::XMLScanner& scanner = detail::ScannerOf(getScanner());
        scanner.setDocHandler(this);
        scanner.setDocTypeHandler(this);
    }

    void startDocument() override
    {
        Build([&] { m_store.StartDocument(); });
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
                SXmlAttribute* list = nullptr;
                if (attributeCount != 0)
                {
                    list = m_store.NewAttributes(attributeCount);
                    for (XMLSize_t i = 0; i < attributeCount; ++i)
                    {
                        const xercesc::XMLAttr* const attribute = attributes.elementAt(i);
                        const XMLCh* const name = attribute->getQName();
                        list[i].name = m_store.Copy(name, LengthOf(name));
                        const XMLCh* const value = attribute->getValue();
                        list[i].valueLength = LengthOf(value);
                        list[i].value = m_store.Copy(value, list[i].valueLength);
                    }
                }
                const XMLCh* const name = decl.getFullName();
                m_store.StartElement(name, LengthOf(name), list, attributeCount, isEmpty);
            });
    }

    void endElement(const xercesc::XMLElementDecl& /*decl*/,
                    unsigned int /*uriId*/,
                    bool /*isRoot*/,
                    const XMLCh* /*prefixName*/) override
    {
        Build([&] { m_store.EndElement(); });
    }

    void docCharacters(const XMLCh* chars, XMLSize_t length, bool cdataSection) override
    {
        Build(
            [&]
            {
                if (cdataSection)
                    m_store.EndText();
                else
                    m_store.Characters(chars, length);
            });
    }

    void docPI(const XMLCh* /*target*/, const XMLCh* /*data*/) override
    {
        Build([&] { m_store.EndText(); });
    }

    void docComment(const XMLCh* /*comment*/) override {}
    void ignorableWhitespace(const XMLCh* /*chars*/,
                             XMLSize_t /*length*/,
                             bool /*cdataSection*/) override
    {
    }
    void startEntityReference(const xercesc::XMLEntityDecl& /*decl*/) override {}
    void endEntityReference(const xercesc::XMLEntityDecl& /*decl*/) override {}
    // The DOM builder refuses a version other than 1.0 and 1.1, which the scanner lets through
    // ("1.5"), with the DOM's exception; so does this builder, so that such a file fails the same.
    void XMLDecl(const XMLCh* version,
                 const XMLCh* /*encoding*/,
                 const XMLCh* /*standalone*/,
                 const XMLCh* /*autoEncoding*/) override
    {
        if (version != nullptr && *version != 0 &&
            !xercesc::XMLString::equals(version, xercesc::XMLUni::fgVersion1_0) &&
            !xercesc::XMLString::equals(version, xercesc::XMLUni::fgVersion1_1))
            throw xercesc::DOMException(xercesc::DOMException::NOT_SUPPORTED_ERR, 0,
                                        xercesc::XMLPlatformUtils::fgMemoryManager);
    }

  private:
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

    CXmlTreeStore& m_store;
};

// Xerces-C's part of the reader, made on the first file the plain scanner leaves to it.
class CXercesTreeRead final : public detail::CLocalFileRead
{
  public:
    explicit CXercesTreeRead(CXmlTreeStore& store) : m_builder(store), m_store(store)
    {
        detail::SetUpParser(m_builder, m_reporter, m_security);
    }

    void Read(const std::u16string& path) { detail::ReadLocalFile(path, m_reporter, *this); }

    void Parse(const xercesc::InputSource& source) override
    {
        m_builder.ResetEntityDeclared();
        m_store.Clear();
        m_builder.parse(source);
    }
    bool MadeDocument() const override { return m_store.Document() != nullptr; }
    bool EntityDeclared() const override { return m_builder.EntityDeclared(); }

  private:
    // The parser refers to both; it is declared last so that it goes first.
    CDOMErrorReporter m_reporter;
    xercesc::SecurityManager m_security;
    CXmlTreeBuilder m_builder;
    CXmlTreeStore& m_store;
};

class CXmlTreeReader::CImpl
{
  public:
    CXmlElement* Read(const char16_t* path)
    {
        const std::u16string pathText = path != nullptr ? path : u"";
        m_readItself = ReadPlain(pathText);
        if (m_readItself)
            return m_store.Document();
        if (!m_xerces)
        {
            m_xerces =
                detail::CreateReader([&] { return std::make_unique<CXercesTreeRead>(m_store); });
        }
        m_xerces->Read(pathText);
        return m_store.Document();
    }

    bool ReadItself() const noexcept { return m_readItself; }

  private:
    // Whether the file is a regular file of the plain form, now read into the store.
    bool ReadPlain(const std::u16string& path)
    {
        m_store.Clear();
        std::error_code ignored;
        const std::filesystem::path file = rovadel::crt::NativePath(path);
        // Anything but a regular file is left to the Xerces-C read, which refuses it.
        if (!std::filesystem::is_regular_file(file, ignored))
            return false;
        std::ifstream stream(file, std::ios::binary | std::ios::ate);
        if (!stream)
            return false;
        // A file too large to hold at once is left to Xerces-C, which streams it.
        constexpr std::streamoff kLargestHeld = std::streamoff{64} << 20;
        const std::streamoff size = stream.tellg();
        if (size < 0 || size > kLargestHeld)
            return false;
        std::string bytes(static_cast<std::size_t>(size), '\0');
        stream.seekg(0);
        // A file that changes size while it is read is left to Xerces-C.
        if (!stream.read(bytes.data(), size) || stream.peek() != std::ifstream::traits_type::eof())
            return false;
        const bool read = ScanPlainXml(bytes.data(), bytes.size(), m_store);
        if (!read)
            m_store.Clear();
        return read;
    }

    CXmlTreeStore m_store;
    std::unique_ptr<CXercesTreeRead> m_xerces;
    bool m_readItself = false;
};

CXmlTreeReader::CXmlTreeReader() : m_impl(std::make_unique<CImpl>()) {}

CXmlTreeReader::~CXmlTreeReader() = default;

CXmlElement* CXmlTreeReader::Parse(const char16_t* path) { return m_impl->Read(path); }

bool CXmlTreeReader::ReadItself() const noexcept { return m_impl->ReadItself(); }

} // namespace QXML

std::unique_ptr<QXML::CXmlTreeReader> CreateXmlTreeReader()
{
    return std::make_unique<QXML::CXmlTreeReader>();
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
