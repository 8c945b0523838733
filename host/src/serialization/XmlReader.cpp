// The XML reader over Xerces-C: parses outside text without DTDs or external entities and hands
// the elements to the objects' Deserialize.

#include "AutomationOwners.h"
#include "host/ComObject.h"
#include "host/XmlSerialization.h"
#include "platform/com/Boundary.h"
#include "platform/com/ClassFactory.h"
#include "platform/com/ComPtr.h"
#include "platform/com/OutParams.h"
#include "platform/qm/XmlSerialize.h"
#include "platform/win/Crt.h"
#include "serialization/ValueText.h"

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>
#include <xercesc/dom/DOM.hpp>
#include <xercesc/framework/MemBufInputSource.hpp>
#include <xercesc/framework/XMLGrammarPool.hpp>
#include <xercesc/parsers/XercesDOMParser.hpp>
#include <xercesc/sax/ErrorHandler.hpp>
#include <xercesc/sax/SAXParseException.hpp>
#include <xercesc/util/OutOfMemoryException.hpp>
#include <xercesc/util/PlatformUtils.hpp>
#include <xercesc/util/SecurityManager.hpp>
#include <xercesc/util/XMLEntityResolver.hpp>
#include <xercesc/util/XMLException.hpp>

static_assert(std::is_same_v<XMLCh, char16_t>, "XMLCh must be char16_t");

namespace rovadel::host
{
namespace
{
// Objects nest at most this deep; a deeper document is refused rather than recursed into.
constexpr int kMaxDepth = 256;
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

std::u16string TextOf(BSTR text)
{
    return text == nullptr ? std::u16string() : std::u16string(text, SysStringLen(text));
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

// A DOM parser that notes a document type declaration, which our documents never have.
class GuardedParser final : public xercesc::XercesDOMParser
{
  public:
    GuardedParser() : XercesDOMParser(nullptr, xercesc::XMLPlatformUtils::fgMemoryManager, nullptr)
    {
        setValidationScheme(Val_Never);
        setDoNamespaces(true);
        setDoSchema(false);
        setLoadExternalDTD(false);
        setDisableDefaultEntityResolution(true);
        setCreateEntityReferenceNodes(false);
        setCreateCommentNodes(false);
        setExitOnFirstFatalError(true);
        m_security.setEntityExpansionLimit(kEntityExpansionLimit);
        setSecurityManager(&m_security);
        setXMLEntityResolver(&m_entities);
        setErrorHandler(&m_errors);
    }

    void doctypeDecl(const xercesc::DTDElementDecl& element,
                     const XMLCh* const publicId,
                     const XMLCh* const systemId,
                     const bool hasIntSubset,
                     const bool hasExtSubset) override
    {
        sawDoctype = true;
        XercesDOMParser::doctypeDecl(element, publicId, systemId, hasIntSubset, hasExtSubset);
    }

    int Errors() const { return m_errors.errors; }
    bool sawDoctype = false;

  private:
    xercesc::SecurityManager m_security;
    NoEntities m_entities;
    ErrorCounter m_errors;
};

// The parsed document, shared by every data object over its elements.
struct Parsed
{
    std::unique_ptr<GuardedParser> parser;
    xercesc::DOMElement* root = nullptr;
    std::u16string documentNamespace;
};

bool IsNil(const xercesc::DOMElement* element)
{
    const std::u16string_view nil = ViewOf(element->getAttributeNS(c_xml_ns_xsi, u"nil"));
    return nil == u"true" || nil == u"1";
}

std::u16string_view LocalName(const xercesc::DOMNode* node)
{
    const XMLCh* local = node->getLocalName();
    return ViewOf(local != nullptr ? local : node->getNodeName());
}

HRESULT ReadObjectElement(const std::shared_ptr<Parsed>& parsed,
                          xercesc::DOMElement* element,
                          std::u16string_view ns,
                          std::u16string_view typeName,
                          int depth,
                          IUnknown** object);

class ReaderData final : public ComObject<IXMLSerializeData>
{
  public:
    ReaderData(std::shared_ptr<Parsed> parsed, xercesc::DOMElement* element, int depth)
        : m_parsed(std::move(parsed)), m_depth(depth)
    {
        for (xercesc::DOMNode* child = element->getFirstChild(); child != nullptr;
             child = child->getNextSibling())
            if (child->getNodeType() == xercesc::DOMNode::ELEMENT_NODE)
                m_children.push_back(static_cast<xercesc::DOMElement*>(child));
    }

    HRESULT put_TypeName(BSTR) override { return E_UNEXPECTED; }
    HRESULT put_TypeNamespaceURI(BSTR) override { return E_UNEXPECTED; }
    HRESULT get_DocumentNamespace(BSTR* uri) override
    {
        return com::PutText(uri, m_parsed->documentNamespace);
    }

    HRESULT AddString(BSTR, BSTR) override { return E_UNEXPECTED; }
    HRESULT AddBoolean(BSTR, VARIANT_BOOL) override { return E_UNEXPECTED; }
    HRESULT AddInteger(BSTR, std::int32_t) override { return E_UNEXPECTED; }
    HRESULT AddDouble(BSTR, double) override { return E_UNEXPECTED; }
    HRESULT AddDate(BSTR, DATE) override { return E_UNEXPECTED; }
    HRESULT AddObject(BSTR, IUnknown*) override { return E_UNEXPECTED; }

    HRESULT Find(BSTR name, std::int32_t* index) override
    {
        if (index == nullptr)
            return E_POINTER;
        *index = -1;
        const std::u16string wanted = TextOf(name);
        for (std::size_t i = 0; i < m_children.size(); ++i)
            if (LocalName(m_children[i]) == wanted)
            {
                *index = static_cast<std::int32_t>(i);
                return S_OK;
            }
        return S_FALSE;
    }

    HRESULT get_Count(std::int32_t* count) override
    {
        return com::PutOut(count, static_cast<std::int32_t>(m_children.size()));
    }

    HRESULT GetString(std::int32_t index, BSTR* value) override
    {
        if (value == nullptr)
            return E_POINTER;
        *value = nullptr;
        return com::RunAtBoundary(
            [&]
            {
                std::u16string text;
                const HRESULT hr = Text(index, text);
                if (SUCCEEDED(hr))
                    *value = com::NewBstr(text);
                return hr;
            });
    }
    HRESULT GetBoolean(std::int32_t index, VARIANT_BOOL* value) override
    {
        return Value(index, value, detail::ParseBoolean,
                     [](bool b) { return b ? VARIANT_TRUE : VARIANT_FALSE; });
    }
    HRESULT GetInteger(std::int32_t index, std::int32_t* value) override
    {
        return Value(index, value, detail::ParseInt32, [](std::int32_t v) { return v; });
    }
    HRESULT GetDouble(std::int32_t index, double* value) override
    {
        return Value(index, value, detail::ParseDouble, [](double v) { return v; });
    }
    HRESULT GetDate(std::int32_t index, DATE* value) override
    {
        return Value(index, value, detail::ParseDate, [](DATE v) { return v; });
    }

    HRESULT GetObject(std::int32_t index, BSTR ns, BSTR typeName, IUnknown** value) override
    {
        if (value == nullptr)
            return E_POINTER;
        *value = nullptr;
        if (!IsChild(index))
            return E_INVALIDARG;
        return com::RunAtBoundary(
            [&]
            {
                return ReadObjectElement(m_parsed, m_children[static_cast<std::size_t>(index)],
                                         TextOf(ns), TextOf(typeName), m_depth + 1, value);
            });
    }

  private:
    bool IsChild(std::int32_t index) const
    {
        return index >= 0 && static_cast<std::size_t>(index) < m_children.size();
    }

    HRESULT Text(std::int32_t index, std::u16string& text) const
    {
        if (!IsChild(index))
            return E_INVALIDARG;
        const xercesc::DOMElement* child = m_children[static_cast<std::size_t>(index)];
        if (!IsNil(child))
            text = ViewOf(child->getTextContent());
        return S_OK;
    }

    template <class T, class Parse, class Convert>
    HRESULT Value(std::int32_t index, T* value, Parse parse, Convert convert)
    {
        if (value == nullptr)
            return E_POINTER;
        return com::RunAtBoundary(
            [&]
            {
                std::u16string text;
                const HRESULT hr = Text(index, text);
                if (FAILED(hr))
                    return hr;
                const auto parsed = parse(text);
                if (!parsed)
                    return DISP_E_TYPEMISMATCH;
                *value = convert(*parsed);
                return S_OK;
            });
    }

    std::shared_ptr<Parsed> m_parsed;
    std::vector<xercesc::DOMElement*> m_children;
    int m_depth;
};

// The class the element is read as: its recorded xsi:type when registered, else the asked type.
HRESULT ClassOfElement(const xercesc::DOMElement* element,
                       std::u16string_view ns,
                       std::u16string_view typeName,
                       CLSID& clsid)
{
    const std::u16string_view recorded = ViewOf(element->getAttributeNS(c_xml_ns_xsi, u"type"));
    if (!recorded.empty())
    {
        const std::size_t colon = recorded.find(u':');
        const std::u16string prefix(colon == std::u16string_view::npos ? u""
                                                                       : recorded.substr(0, colon));
        const std::u16string_view local =
            colon == std::u16string_view::npos ? recorded : recorded.substr(colon + 1);
        const std::u16string_view uri =
            ViewOf(element->lookupNamespaceURI(prefix.empty() ? nullptr : prefix.c_str()));
        if (qm::FindXmlType(uri, local, &clsid) == S_OK)
            return S_OK;
    }
    if (!typeName.empty() && qm::FindXmlType(ns, typeName, &clsid) == S_OK)
        return S_OK;
    return CLASS_E_CLASSNOTAVAILABLE;
}

HRESULT ReadObjectElement(const std::shared_ptr<Parsed>& parsed,
                          xercesc::DOMElement* element,
                          std::u16string_view ns,
                          std::u16string_view typeName,
                          int depth,
                          IUnknown** object)
{
    if (depth > kMaxDepth)
        return E_FAIL;
    if (IsNil(element))
        return S_OK;
    CLSID clsid{};
    HRESULT hr = ClassOfElement(element, ns, typeName, clsid);
    if (FAILED(hr))
        return hr;
    ComPtr<IUnknown> created;
    hr = CoCreateInstance(clsid, nullptr, CLSCTX_ALL, IidOf<IUnknown>(), created.PutVoid());
    if (FAILED(hr))
        return hr;
    static_cast<void>(OleRun(created.Get()));
    ComPtr<IXMLSerialize> serialize;
    hr = created.As(serialize);
    if (FAILED(hr))
        return E_NOINTERFACE;
    ComPtr<ReaderData> data = MakeObject<ReaderData>(parsed, element, depth);
    hr = serialize->Deserialize(data.Get());
    if (FAILED(hr))
        return hr;
    *object = created.Detach();
    return S_OK;
}

// Parses the text; throws E_INVALIDARG for text that is no acceptable document.
std::shared_ptr<Parsed> Parse(std::u16string_view xml)
{
    if (!StartXerces())
        throw E_FAIL;
    const std::string bytes = crt::Utf16ToUtf8(xml);
    auto parsed = std::make_shared<Parsed>();
    parsed->parser = std::make_unique<GuardedParser>();
    try
    {
        const xercesc::MemBufInputSource source(reinterpret_cast<const XMLByte*>(bytes.data()),
                                                bytes.size(), u"document", false);
        parsed->parser->parse(source);
    }
    catch (const xercesc::OutOfMemoryException&)
    {
        crt::fpreset();
        throw std::bad_alloc();
    }
    catch (...)
    {
        crt::fpreset();
        throw E_INVALIDARG;
    }
    xercesc::DOMDocument* document = parsed->parser->getDocument();
    if (parsed->parser->Errors() != 0 || parsed->parser->sawDoctype || document == nullptr ||
        document->getDocumentElement() == nullptr)
        throw E_INVALIDARG;
    parsed->root = document->getDocumentElement();
    parsed->documentNamespace = ViewOf(parsed->root->getNamespaceURI());
    return parsed;
}
} // namespace

HRESULT ReadXmlDocument(std::u16string_view xml,
                        std::u16string_view ns,
                        std::u16string_view typeName,
                        REFIID iid,
                        void** object)
{
    if (object == nullptr)
        return E_POINTER;
    *object = nullptr;
    return com::RunAtBoundary(
        [&]
        {
            const std::shared_ptr<Parsed> parsed = Parse(xml);
            ComPtr<IUnknown> read;
            const HRESULT hr = ReadObjectElement(parsed, parsed->root, ns, typeName, 0, read.Put());
            if (FAILED(hr) || !read)
                return hr;
            return read->QueryInterface(iid, object);
        });
}
} // namespace rovadel::host
