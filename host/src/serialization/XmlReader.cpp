// The XML reader over Xerces-C: parses outside text without DTDs or external entities into a
// compact element tree (names, xsi:nil and xsi:type, text content, child elements: what reading
// objects asks of a document) and hands the elements to the objects' Deserialize.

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

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>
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

std::u16string_view BstrView(BSTR text)
{
    return text == nullptr ? std::u16string_view() : std::u16string_view(text, SysStringLen(text));
}

// Whether two texts are equal, compared as bytes (char16_t's own comparison goes unit by unit).
bool SameText(std::u16string_view a, std::u16string_view b)
{
    return a.size() == b.size() &&
           (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(char16_t)) == 0);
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

// What the reader keeps of an element: its local name, whether it is xsi:nil, the type its
// xsi:type records (the prefix resolved where the element stands), its text content (every
// character of the element and its descendants, in document order) and its child elements.
struct ParsedElement
{
    static constexpr std::uint32_t kNone = 0xFFFFFFFF;

    std::uint32_t nameAt = 0;
    std::uint32_t nameLength = 0;
    // Characters [textBegin, textEnd) of the document's character data.
    std::uint32_t textBegin = 0;
    std::uint32_t textEnd = 0;
    std::uint32_t typeUriAt = 0;
    std::uint32_t typeUriLength = 0;
    std::uint32_t typeNameAt = 0;
    std::uint32_t typeNameLength = 0;
    std::uint32_t firstChild = kNone;
    std::uint32_t lastChild = kNone;
    std::uint32_t nextSibling = kNone;
    bool nil = false;
    bool typed = false;
};

// The parsed document, shared by every data object over its elements: the elements in document
// order (the root first), their names and recorded types in one text, and all character data in
// another.
struct Parsed
{
    std::vector<ParsedElement> elements;
    std::u16string names;
    std::u16string characters;
    std::u16string documentNamespace;

    std::u16string_view Name(const ParsedElement& e) const
    {
        return std::u16string_view(names).substr(e.nameAt, e.nameLength);
    }
    std::u16string_view TypeUri(const ParsedElement& e) const
    {
        return std::u16string_view(names).substr(e.typeUriAt, e.typeUriLength);
    }
    std::u16string_view TypeName(const ParsedElement& e) const
    {
        return std::u16string_view(names).substr(e.typeNameAt, e.typeNameLength);
    }
    std::u16string_view Text(const ParsedElement& e) const
    {
        return std::u16string_view(characters).substr(e.textBegin, e.textEnd - e.textBegin);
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
            const std::u16string_view prefix =
                colon == std::u16string_view::npos ? std::u16string_view() : recorded.substr(0, colon);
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

HRESULT ReadObjectElement(const std::shared_ptr<const Parsed>& parsed,
                          const ParsedElement& element,
                          std::u16string_view ns,
                          std::u16string_view typeName,
                          int depth,
                          IUnknown** object);

class ReaderData final : public ComObject<IXMLSerializeData>
{
  public:
    ReaderData(std::shared_ptr<const Parsed> parsed, const ParsedElement& element, int depth)
        : m_parsed(std::move(parsed)), m_depth(depth)
    {
        std::size_t count = 0;
        for (std::uint32_t child = element.firstChild; child != ParsedElement::kNone;
             child = m_parsed->elements[child].nextSibling)
            ++count;
        m_children.reserve(count);
        for (std::uint32_t child = element.firstChild; child != ParsedElement::kNone;
             child = m_parsed->elements[child].nextSibling)
            m_children.push_back(&m_parsed->elements[child]);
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
        const std::u16string_view wanted = BstrView(name);
        for (std::size_t i = 0; i < m_children.size(); ++i)
            if (SameText(m_parsed->Name(*m_children[i]), wanted))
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
                std::u16string_view text;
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
                return ReadObjectElement(m_parsed, *m_children[static_cast<std::size_t>(index)],
                                         BstrView(ns), BstrView(typeName), m_depth + 1, value);
            });
    }

  private:
    bool IsChild(std::int32_t index) const
    {
        return index >= 0 && static_cast<std::size_t>(index) < m_children.size();
    }

    // The text of child index (empty for a nil element), where the parsed document keeps it.
    HRESULT Text(std::int32_t index, std::u16string_view& text) const
    {
        if (!IsChild(index))
            return E_INVALIDARG;
        const ParsedElement& child = *m_children[static_cast<std::size_t>(index)];
        text = child.nil ? std::u16string_view() : m_parsed->Text(child);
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
                std::u16string_view text;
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

    std::shared_ptr<const Parsed> m_parsed;
    std::vector<const ParsedElement*> m_children;
    int m_depth;
};

// The class the element is read as: its recorded xsi:type when registered, else the asked type.
HRESULT ClassOfElement(const Parsed& parsed,
                       const ParsedElement& element,
                       std::u16string_view ns,
                       std::u16string_view typeName,
                       CLSID& clsid)
{
    if (element.typed &&
        qm::FindXmlType(parsed.TypeUri(element), parsed.TypeName(element), &clsid) == S_OK)
        return S_OK;
    if (!typeName.empty() && qm::FindXmlType(ns, typeName, &clsid) == S_OK)
        return S_OK;
    return CLASS_E_CLASSNOTAVAILABLE;
}

HRESULT ReadObjectElement(const std::shared_ptr<const Parsed>& parsed,
                          const ParsedElement& element,
                          std::u16string_view ns,
                          std::u16string_view typeName,
                          int depth,
                          IUnknown** object)
{
    if (depth > kMaxDepth)
        return E_FAIL;
    if (element.nil)
        return S_OK;
    CLSID clsid{};
    HRESULT hr = ClassOfElement(*parsed, element, ns, typeName, clsid);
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

// Whether text reads the same handed to the parser as UTF-16 (which ignores the encoding a
// declaration names) as converted to UTF-8: its declaration, if any, names no encoding or UTF-8,
// and every surrogate is paired.
bool ReadableAsUtf16(std::u16string_view text)
{
    static_assert(std::endian::native == std::endian::little, "UTF-16LE is the native order");
    // Surrogates are rare: a pass over four units at a time finds whether there are any at all
    // (a unit is one when its top five bits are 11011).
    constexpr std::uint64_t kLanes = 0x0001000100010001ULL;
    bool surrogates = false;
    const std::size_t whole = text.size() / 4 * 4;
    for (std::size_t i = 0; i < whole && !surrogates; i += 256)
    {
        std::uint64_t found = 0;
        for (std::size_t j = i; j < std::min(whole, i + 256); j += 4)
        {
            std::uint64_t units = 0;
            std::memcpy(&units, text.data() + j, sizeof units);
            const std::uint64_t marks = (units & (0xF800 * kLanes)) ^ (0xD800 * kLanes);
            found |= (marks - kLanes) & ~marks & (0x8000 * kLanes);
        }
        surrogates = found != 0;
    }
    for (std::size_t i = whole; i < text.size(); ++i)
        surrogates |= (text[i] & 0xF800) == 0xD800;
    for (std::size_t i = 0; surrogates && i < text.size(); ++i)
    {
        const char16_t c = text[i];
        if (c < 0xD800 || c > 0xDFFF)
            continue;
        if (c > 0xDBFF || i + 1 == text.size() || text[i + 1] < 0xDC00 || text[i + 1] > 0xDFFF)
            return false;
        ++i;
    }
    constexpr std::u16string_view kOpen = u"<?xml";
    if (!text.starts_with(kOpen) || text.size() == kOpen.size() ||
        (text[kOpen.size()] != u' ' && text[kOpen.size()] != u'\t' &&
         text[kOpen.size()] != u'\r' && text[kOpen.size()] != u'\n'))
        return true;
    const std::u16string_view declaration = text.substr(0, text.find(u"?>"));
    const std::size_t named = declaration.find(u"encoding");
    if (named == std::u16string_view::npos)
        return true;
    std::size_t at = named + 8;
    auto skipSpaces = [&]
    {
        while (at < declaration.size() &&
               (declaration[at] == u' ' || declaration[at] == u'\t' ||
                declaration[at] == u'\r' || declaration[at] == u'\n'))
            ++at;
    };
    skipSpaces();
    if (at == declaration.size() || declaration[at] != u'=')
        return false;
    ++at;
    skipSpaces();
    if (at == declaration.size() || (declaration[at] != u'"' && declaration[at] != u'\''))
        return false;
    const char16_t quote = declaration[at++];
    const std::size_t end = declaration.find(quote, at);
    if (end == std::u16string_view::npos)
        return false;
    const std::u16string_view name = declaration.substr(at, end - at);
    constexpr std::u16string_view kUtf8 = u"utf-8";
    if (name.size() != kUtf8.size())
        return false;
    for (std::size_t i = 0; i < name.size(); ++i)
    {
        const char16_t c = name[i] >= u'A' && name[i] <= u'Z'
                               ? static_cast<char16_t>(name[i] + (u'a' - u'A'))
                               : name[i];
        if (c != kUtf8[i])
            return false;
    }
    return true;
}

// Whether the prolog of text (what comes before its first element) holds a document type
// declaration. The well-formedness scanner refuses one with an internal subset, but passes over
// one that only names an external DTD, so the reader looks for it itself.
bool HasDocumentType(std::u16string_view text)
{
    std::size_t at = text.starts_with(u'\uFEFF') ? 1 : 0;
    for (;;)
    {
        while (at < text.size() && (text[at] == u' ' || text[at] == u'\t' ||
                                    text[at] == u'\r' || text[at] == u'\n'))
            ++at;
        const std::u16string_view rest = text.substr(at);
        std::u16string_view close;
        if (rest.starts_with(u"<?"))
            close = u"?>";
        else if (rest.starts_with(u"<!--"))
            close = u"-->";
        else
            return rest.starts_with(u"<!DOCTYPE");
        const std::size_t end = rest.find(close, 2);
        if (end == std::u16string_view::npos)
            return false;
        at += end + close.size();
    }
}

// Parses the text; throws E_INVALIDARG for text that is no acceptable document.
std::shared_ptr<const Parsed> Parse(std::u16string_view xml)
{
    if (!StartXerces())
        throw E_FAIL;
    if (HasDocumentType(xml))
        throw E_INVALIDARG;
    // The text goes to the parser as it is, in UTF-16, unless its declaration names another
    // encoding than UTF-8 or it holds an unpaired surrogate: then as UTF-8, as before, so that
    // the parser decodes it by its declaration and the surrogate reads as U+FFFD.
    std::string bytes;
    const bool direct = ReadableAsUtf16(xml);
    if (!direct)
        bytes = crt::Utf16ToUtf8(xml);
    auto parsed = std::make_shared<Parsed>();
    // Names and character data are a part of the text: room for a quarter of it each, so that
    // they seldom grow.
    parsed->names.reserve(xml.size() / 4);
    parsed->characters.reserve(xml.size() / 4);
    TreeBuilder builder(*parsed);
    int errors = 0;
    try
    {
        GuardedReader reader(builder);
        xercesc::MemBufInputSource source(
            direct ? reinterpret_cast<const XMLByte*>(xml.data())
                   : reinterpret_cast<const XMLByte*>(bytes.data()),
            direct ? xml.size() * sizeof(char16_t) : bytes.size(), u"document", false);
        // The text outlives the parse: the parser reads it where it is.
        source.setCopyBufToStream(false);
        if (direct)
            source.setEncoding(xercesc::XMLUni::fgUTF16LEncodingString);
        reader.parse(source);
        errors = reader.Errors();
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
        throw E_INVALIDARG;
    }
    if (errors != 0 || builder.sawDoctype || parsed->elements.empty())
        throw E_INVALIDARG;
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
            const std::shared_ptr<const Parsed> parsed = Parse(xml);
            ComPtr<IUnknown> read;
            const HRESULT hr =
                ReadObjectElement(parsed, parsed->elements.front(), ns, typeName, 0, read.Put());
            if (FAILED(hr) || !read)
                return hr;
            return read->QueryInterface(iid, object);
        });
}
} // namespace rovadel::host
