// The entry of the host's Xerces-C library (serialization/XercesDocument.h): the parse of an XML
// document into the reader's elements.

#include "serialization/XercesDocument.h"

#include "platform/qm/XmlSerialize.h"
#include "platform/win/Crt.h"
#include "platform/win/Module.h"

#include <memory>
#include <new>
#include <type_traits>
#include <utility>
#include <xercesc/framework/MemBufInputSource.hpp>
#include <xercesc/parsers/SAX2XMLReaderImpl.hpp>
#include <xercesc/sax/ErrorHandler.hpp>
#include <xercesc/sax/SAXParseException.hpp>
#include <xercesc/sax2/Attributes.hpp>
#include <xercesc/sax2/DefaultHandler.hpp>
#include <xercesc/util/OutOfMemoryException.hpp>
#include <xercesc/util/PlatformUtils.hpp>
#include <xercesc/util/SecurityManager.hpp>
#include <xercesc/util/XMLEntityResolver.hpp>
#include <xercesc/util/XMLException.hpp>
#include <xercesc/util/XMLUni.hpp>

static_assert(std::is_same_v<XMLCh, char16_t>, "XMLCh must be char16_t");

namespace rovadel::host::detail
{
namespace
{
// Entities declared in a document may expand to at most this many (a document type declaration
// is refused anyway; this bounds what the parser does before it sees the refusal).
constexpr XMLSize_t kEntityExpansionLimit = 1000;

bool StartXerces()
{
    static const bool started = []
    {
        try
        {
            xercesc::XMLPlatformUtils::Initialize();
            return true;
        }
        catch (...)
        {
            crt::fpreset();
            return false;
        }
    }();
    return started;
}

std::u16string_view ViewOf(const XMLCh* text)
{
    return text == nullptr ? std::u16string_view() : std::u16string_view(text);
}

class ErrorCounter final : public xercesc::ErrorHandler
{
  public:
    void warning(const xercesc::SAXParseException&) override {}
    void error(const xercesc::SAXParseException&) override { ++errors; }
    void fatalError(const xercesc::SAXParseException&) override { ++errors; }
    void resetErrors() override { errors = 0; }
    int errors = 0;
};

// Resolves every entity to nothing: no file or URL is ever opened for a document.
class NoEntities final : public xercesc::XMLEntityResolver
{
  public:
    xercesc::InputSource* resolveEntity(xercesc::XMLResourceIdentifier*) override
    {
        static const XMLByte nothing[1] = {0};
        return new xercesc::MemBufInputSource(nothing, 0, u"none", false);
    }
};

// Builds the Parsed elements from the parser's events, the namespace declarations in scope kept
// to resolve the prefix of an xsi:type.
class TreeBuilder final : public xercesc::DefaultHandler
{
  public:
    explicit TreeBuilder(Parsed& parsed) : m_parsed(parsed) {}

    void startPrefixMapping(const XMLCh* const prefix, const XMLCh* const uri) override
    {
        m_bindings.emplace_back(ViewOf(prefix), ViewOf(uri));
    }
    void endPrefixMapping(const XMLCh* const) override
    {
        if (!m_bindings.empty())
            m_bindings.pop_back();
    }

    void startElement(const XMLCh* const uri,
                      const XMLCh* const localname,
                      const XMLCh* const,
                      const xercesc::Attributes& attributes) override
    {
        std::vector<ParsedElement>& elements = m_parsed.elements;
        if (elements.size() >= ParsedElement::kNone - 1 ||
            m_parsed.characters.size() >= ParsedElement::kNone)
            throw std::bad_alloc();
        ParsedElement element;
        Append(ViewOf(localname), element.nameAt, element.nameLength);
        element.textBegin = static_cast<std::uint32_t>(m_parsed.characters.size());
        std::u16string_view nil;
        std::u16string_view recorded;
        XsiAttributes(attributes, nil, recorded);
        element.nil = nil == u"true" || nil == u"1";
        if (!recorded.empty())
        {
            const std::size_t colon = recorded.find(u':');
            const std::u16string_view prefix = colon == std::u16string_view::npos
                                                   ? std::u16string_view()
                                                   : recorded.substr(0, colon);
            const std::u16string_view local =
                colon == std::u16string_view::npos ? recorded : recorded.substr(colon + 1);
            element.typed = true;
            Append(Bound(prefix), element.typeUriAt, element.typeUriLength);
            Append(local, element.typeNameAt, element.typeNameLength);
        }
        const auto at = static_cast<std::uint32_t>(elements.size());
        if (m_open.empty())
            m_parsed.documentNamespace = ViewOf(uri);
        else
        {
            ParsedElement& parent = elements[m_open.back()];
            if (parent.lastChild == ParsedElement::kNone)
                parent.firstChild = at;
            else
                elements[parent.lastChild].nextSibling = at;
            parent.lastChild = at;
        }
        elements.push_back(element);
        m_open.push_back(at);
    }

    void endElement(const XMLCh* const, const XMLCh* const, const XMLCh* const) override
    {
        if (m_open.empty())
            return;
        m_parsed.elements[m_open.back()].textEnd =
            static_cast<std::uint32_t>(m_parsed.characters.size());
        m_open.pop_back();
    }

    void characters(const XMLCh* const text, const XMLSize_t length) override
    {
        if (m_open.empty())
            return;
        if (length >= ParsedElement::kNone - m_parsed.characters.size())
            throw std::bad_alloc();
        m_parsed.characters.append(text, length);
    }
    void ignorableWhitespace(const XMLCh* const text, const XMLSize_t length) override
    {
        characters(text, length);
    }

    // A document type declaration, which our documents never have.
    void startDTD(const XMLCh* const, const XMLCh* const, const XMLCh* const) override
    {
        sawDoctype = true;
    }

    bool sawDoctype = false;

  private:
    // The values of xsi:nil and xsi:type among attributes (empty when absent). One pass by index:
    // Xerces' look-up by namespace and name copies the namespace of every attribute it passes.
    // The parser hands out each namespace as one text for the whole parse, so once the xsi
    // namespace was recognised its text is known by its address.
    void XsiAttributes(const xercesc::Attributes& attributes,
                       std::u16string_view& nil,
                       std::u16string_view& type)
    {
        const XMLSize_t count = attributes.getLength();
        for (XMLSize_t i = 0; i < count; ++i)
        {
            const std::u16string_view local = ViewOf(attributes.getLocalName(i));
            if (local != u"nil" && local != u"type")
                continue;
            const XMLCh* uri = attributes.getURI(i);
            if (uri != m_xsi)
            {
                if (ViewOf(uri) != c_xml_ns_xsi)
                    continue;
                m_xsi = uri;
            }
            (local == u"nil" ? nil : type) = ViewOf(attributes.getValue(i));
        }
    }

    // The namespace prefix is bound to where the parser stands (the empty prefix: the default
    // namespace); empty when it is bound to none.
    std::u16string_view Bound(std::u16string_view prefix) const
    {
        for (auto it = m_bindings.rbegin(); it != m_bindings.rend(); ++it)
            if (it->first == prefix)
                return it->second;
        return {};
    }

    void Append(std::u16string_view text, std::uint32_t& at, std::uint32_t& length)
    {
        if (m_parsed.names.size() + text.size() >= ParsedElement::kNone)
            throw std::bad_alloc();
        at = static_cast<std::uint32_t>(m_parsed.names.size());
        length = static_cast<std::uint32_t>(text.size());
        m_parsed.names.append(text);
    }

    Parsed& m_parsed;
    const XMLCh* m_xsi = nullptr;
    std::vector<std::pair<std::u16string, std::u16string>> m_bindings;
    std::vector<std::uint32_t> m_open;
};

// A namespace-aware reader without validation, DTD loading or entity resolution, over Xerces'
// well-formedness scanner; the builder takes its events and counts its errors.
class GuardedReader final : public xercesc::SAX2XMLReaderImpl
{
  public:
    explicit GuardedReader(TreeBuilder& builder)
        : SAX2XMLReaderImpl(xercesc::XMLPlatformUtils::fgMemoryManager, nullptr)
    {
        // The scanner that checks well-formedness (and namespaces) only, set first: the settings
        // below go to it. It refuses a document type declaration as a fatal error.
        setProperty(xercesc::XMLUni::fgXercesScannerName,
                    const_cast<XMLCh*>(xercesc::XMLUni::fgWFXMLScanner));
        setFeature(xercesc::XMLUni::fgSAX2CoreNameSpaces, true);
        setFeature(xercesc::XMLUni::fgSAX2CoreNameSpacePrefixes, false);
        setFeature(xercesc::XMLUni::fgSAX2CoreValidation, false);
        setFeature(xercesc::XMLUni::fgXercesDynamic, false);
        setFeature(xercesc::XMLUni::fgXercesSchema, false);
        setFeature(xercesc::XMLUni::fgXercesLoadExternalDTD, false);
        setFeature(xercesc::XMLUni::fgXercesDisableDefaultEntityResolution, true);
        setFeature(xercesc::XMLUni::fgXercesContinueAfterFatalError, false);
        m_security.setEntityExpansionLimit(kEntityExpansionLimit);
        setProperty(xercesc::XMLUni::fgXercesSecurityManager, &m_security);
        setXMLEntityResolver(&m_entities);
        setErrorHandler(&m_errors);
        setContentHandler(&builder);
        setLexicalHandler(&builder);
    }

    int Errors() const { return m_errors.errors; }

  private:
    xercesc::SecurityManager m_security;
    NoEntities m_entities;
    ErrorCounter m_errors;
};

DocumentParse Parse(const void* bytes, std::size_t size, bool utf16, Parsed& parsed, int& errors)
{
    errors = 0;
    if (!StartXerces())
        return DocumentParse::NotStarted;
    TreeBuilder builder(parsed);
    try
    {
        GuardedReader reader(builder);
        xercesc::MemBufInputSource source(static_cast<const XMLByte*>(bytes), size, u"document",
                                          false);
        // The text outlives the parse: the parser reads it where it is.
        source.setCopyBufToStream(false);
        if (utf16)
            source.setEncoding(xercesc::XMLUni::fgUTF16LEncodingString);
        reader.parse(source);
        errors = reader.Errors() + (builder.sawDoctype ? 1 : 0);
        return DocumentParse::Done;
    }
    catch (const xercesc::OutOfMemoryException&)
    {
        crt::fpreset();
        throw std::bad_alloc();
    }
    catch (const std::bad_alloc&)
    {
        crt::fpreset();
        throw;
    }
    catch (...)
    {
        crt::fpreset();
        return DocumentParse::Failed;
    }
}

constexpr XercesDocuments kDocuments = {
    sizeof(XercesDocuments),
    &Parse,
};

// Registers the table as the library is loaded.
struct Registration
{
    Registration()
    {
        win::OnDemandLibrary::Of(ROVADEL_HOST_XERCES, sizeof(XercesDocuments))
            .Register(&kDocuments, kDocuments.size);
    }
} const g_registration;
} // namespace
} // namespace rovadel::host::detail
