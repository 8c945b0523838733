// The XML writer: builds the element tree an object's Serialize describes, then its text.

#include "AutomationOwners.h"
#include "host/ComObject.h"
#include "host/XmlSerialization.h"
#include "platform/com/Boundary.h"
#include "platform/com/ComPtr.h"
#include "platform/com/OutParams.h"
#include "platform/qm/XmlSerialize.h"
#include "platform/qm/XmlText.h"
#include "serialization/ValueText.h"

#include <cstdint>
#include <cstring>
#include <new>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace rovadel::host
{
namespace
{
constexpr std::uint32_t kNone = 0xFFFFFFFF;

// Whether two texts are equal, compared as bytes (char16_t's own comparison goes unit by unit).
bool Same(std::u16string_view a, std::u16string_view b)
{
    return a.size() == b.size() &&
           (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(char16_t)) == 0);
}

// A span of the document's texts.
struct Span
{
    std::uint32_t at = 0;
    std::uint32_t length = 0;
};

struct Element
{
    Span name;
    Span text;
    Span typeName;
    // Index of the type namespace among the document's namespaces; kNone for the document's own.
    std::uint32_t typeNamespace = kNone;
    std::uint32_t firstChild = kNone;
    std::uint32_t lastChild = kNone;
    std::uint32_t nextSibling = kNone;
    std::int32_t childCount = 0;
    bool isObject = false;
    bool nil = false;
};

// The element tree an object's Serialize describes: the elements in one array, linked by index,
// and their names and texts in one text, so that an element costs no allocation of its own. An
// element is linked into its parent once it is complete (an object once its Serialize succeeded).
struct Document
{
    explicit Document(std::u16string_view ns) : documentNamespace(ns) {}

    std::u16string documentNamespace;
    std::vector<Element> elements;
    std::u16string texts;
    // The distinct type namespaces, in the order first given.
    std::vector<std::u16string> namespaces;

    Span Keep(std::u16string_view text)
    {
        if (texts.size() + text.size() >= kNone)
            throw std::bad_alloc();
        const Span span{static_cast<std::uint32_t>(texts.size()),
                        static_cast<std::uint32_t>(text.size())};
        texts.append(text);
        return span;
    }
    std::u16string_view View(Span span) const
    {
        return std::u16string_view(texts).substr(span.at, span.length);
    }

    std::uint32_t NewElement(std::u16string_view name)
    {
        if (elements.size() >= kNone - 1)
            throw std::bad_alloc();
        Element element;
        element.name = Keep(name);
        elements.push_back(element);
        return static_cast<std::uint32_t>(elements.size() - 1);
    }

    void Link(std::uint32_t parent, std::uint32_t child)
    {
        Element& p = elements[parent];
        if (p.lastChild == kNone)
            p.firstChild = child;
        else
            elements[p.lastChild].nextSibling = child;
        p.lastChild = child;
        ++p.childCount;
    }

    std::uint32_t NamespaceIndex(std::u16string_view uri)
    {
        for (std::size_t i = 0; i < namespaces.size(); ++i)
            if (Same(namespaces[i], uri))
                return static_cast<std::uint32_t>(i);
        namespaces.emplace_back(uri);
        return static_cast<std::uint32_t>(namespaces.size() - 1);
    }

    // The namespace the type of an object element is in: its own, else the document's.
    std::u16string_view TypeNamespace(const Element& element) const
    {
        return element.typeNamespace == kNone || namespaces[element.typeNamespace].empty()
                   ? std::u16string_view(documentNamespace)
                   : std::u16string_view(namespaces[element.typeNamespace]);
    }
};

std::u16string_view BstrView(BSTR text)
{
    return text == nullptr ? std::u16string_view() : std::u16string_view(text, SysStringLen(text));
}

// Element names are local names in the document's namespace.
bool IsElementName(std::u16string_view name)
{
    return qm::IsXmlName(name) && name.find(u':') == std::u16string_view::npos;
}

class WriterData final : public ComObject<IXMLSerializeData>
{
  public:
    WriterData(Document& document, std::uint32_t element) : m_document(document), m_element(element)
    {
    }

    HRESULT put_TypeName(BSTR name) override
    {
        return com::RunAtBoundary(
            [&] { m_document.elements[m_element].typeName = m_document.Keep(BstrView(name)); });
    }
    HRESULT put_TypeNamespaceURI(BSTR uri) override
    {
        return com::RunAtBoundary(
            [&]
            {
                m_document.elements[m_element].typeNamespace =
                    m_document.NamespaceIndex(BstrView(uri));
            });
    }
    HRESULT get_DocumentNamespace(BSTR* uri) override
    {
        return com::PutText(uri, m_document.documentNamespace);
    }

    HRESULT AddString(BSTR name, BSTR value) override { return AddText(name, BstrView(value)); }
    HRESULT AddBoolean(BSTR name, VARIANT_BOOL value) override
    {
        return AddText(name, value != VARIANT_FALSE ? u"true" : u"false");
    }
    HRESULT AddInteger(BSTR name, std::int32_t value) override
    {
        return com::RunAtBoundary([&] { return AddText(name, detail::FormatInteger(value)); });
    }
    HRESULT AddDouble(BSTR name, double value) override
    {
        return com::RunAtBoundary([&] { return AddText(name, detail::FormatDouble(value)); });
    }
    HRESULT AddDate(BSTR name, DATE value) override
    {
        return com::RunAtBoundary([&] { return AddText(name, detail::FormatDate(value)); });
    }

    HRESULT AddObject(BSTR name, IUnknown* value) override
    {
        return com::RunAtBoundary(
            [&]
            {
                const std::u16string_view elementName = BstrView(name);
                if (!IsElementName(elementName))
                    return E_INVALIDARG;
                ComPtr<IXMLSerialize> serialize;
                if (value != nullptr)
                {
                    const HRESULT hr =
                        value->QueryInterface(IidOf<IXMLSerialize>(), serialize.PutVoid());
                    if (FAILED(hr) || !serialize)
                        return E_NOINTERFACE;
                }
                const std::uint32_t child = m_document.NewElement(elementName);
                m_document.elements[child].isObject = true;
                m_document.elements[child].nil = value == nullptr;
                if (serialize)
                {
                    ComPtr<WriterData> data = MakeObject<WriterData>(m_document, child);
                    const HRESULT hr = serialize->Serialize(data.Get());
                    if (FAILED(hr))
                        return hr;
                }
                m_document.Link(m_element, child);
                return S_OK;
            });
    }

    // Reading faces: this data is only written.
    HRESULT Find(BSTR, std::int32_t* index) override
    {
        if (index != nullptr)
            *index = -1;
        return E_UNEXPECTED;
    }
    HRESULT get_Count(std::int32_t* count) override
    {
        return com::PutOut(count, m_document.elements[m_element].childCount);
    }
    HRESULT GetString(std::int32_t, BSTR*) override { return E_UNEXPECTED; }
    HRESULT GetBoolean(std::int32_t, VARIANT_BOOL*) override { return E_UNEXPECTED; }
    HRESULT GetInteger(std::int32_t, std::int32_t*) override { return E_UNEXPECTED; }
    HRESULT GetDouble(std::int32_t, double*) override { return E_UNEXPECTED; }
    HRESULT GetDate(std::int32_t, DATE*) override { return E_UNEXPECTED; }
    HRESULT GetObject(std::int32_t, BSTR, BSTR, IUnknown**) override { return E_UNEXPECTED; }

  private:
    HRESULT AddText(BSTR name, std::u16string_view text)
    {
        return com::RunAtBoundary(
            [&]
            {
                const std::u16string_view elementName = BstrView(name);
                if (!IsElementName(elementName))
                    return E_INVALIDARG;
                const std::uint32_t child = m_document.NewElement(elementName);
                m_document.elements[child].text = m_document.Keep(text);
                m_document.Link(m_element, child);
                return S_OK;
            });
    }

    Document& m_document;
    std::uint32_t m_element;
};

// The prefixes of the type namespaces, declared on the root.
class Prefixes
{
  public:
    const std::u16string& Of(std::u16string_view uri)
    {
        for (const auto& [known, prefix] : m_prefixes)
            if (Same(known, uri))
                return prefix;
        std::u16string prefix = uri == c_xml_ns_xsd ? u"xs"
                                : m_count == 0      ? u"typens"
                                                    : u"typens" + detail::FormatInteger(m_count);
        if (uri != c_xml_ns_xsd)
            ++m_count;
        m_prefixes.emplace_back(uri, std::move(prefix));
        return m_prefixes.back().second;
    }
    const std::vector<std::pair<std::u16string, std::u16string>>& All() const { return m_prefixes; }

  private:
    std::vector<std::pair<std::u16string, std::u16string>> m_prefixes;
    int m_count = 0;
};

void CollectPrefixes(const Document& document, const Element& element, Prefixes& prefixes)
{
    if (element.isObject && element.typeName.length != 0)
        prefixes.Of(document.TypeNamespace(element));
    for (std::uint32_t child = element.firstChild; child != kNone;
         child = document.elements[child].nextSibling)
        CollectPrefixes(document, document.elements[child], prefixes);
}

void AppendAttribute(std::u16string& out, std::u16string_view name, std::u16string_view value)
{
    out += u' ';
    out += name;
    out += u"=\"";
    qm::AppendXmlEscaped(out, value, true);
    out += u'"';
}

void AppendElement(const Document& document,
                   const Element& element,
                   Prefixes& prefixes,
                   int depth,
                   bool root,
                   std::u16string& out)
{
    const std::u16string_view name = document.View(element.name);
    out.append(static_cast<std::size_t>(2 * depth), u' ');
    out += u'<';
    out += name;
    if (root)
    {
        AppendAttribute(out, u"xmlns", document.documentNamespace);
        AppendAttribute(out, u"xmlns:xsi", c_xml_ns_xsi);
        for (const auto& [uri, prefix] : prefixes.All())
            AppendAttribute(out, u"xmlns:" + prefix, uri);
    }
    if (element.nil)
        AppendAttribute(out, u"xsi:nil", u"true");
    else if (element.isObject && element.typeName.length != 0)
    {
        out += u" xsi:type=\"";
        qm::AppendXmlEscaped(out, prefixes.Of(document.TypeNamespace(element)), true);
        out += u':';
        qm::AppendXmlEscaped(out, document.View(element.typeName), true);
        out += u'"';
    }
    if (element.isObject)
    {
        if (element.firstChild == kNone)
        {
            out += u"/>\n";
            return;
        }
        out += u">\n";
        for (std::uint32_t child = element.firstChild; child != kNone;
             child = document.elements[child].nextSibling)
            AppendElement(document, document.elements[child], prefixes, depth + 1, false, out);
        out.append(static_cast<std::size_t>(2 * depth), u' ');
    }
    else
    {
        out += u'>';
        // A reader turns a carriage return into a line feed unless it is a character reference.
        std::u16string_view text = document.View(element.text);
        for (std::size_t cr; (cr = text.find(u'\r')) != std::u16string_view::npos;)
        {
            qm::AppendXmlEscaped(out, text.substr(0, cr), false);
            out += u"&#13;";
            text.remove_prefix(cr + 1);
        }
        qm::AppendXmlEscaped(out, text, false);
    }
    out += u"</";
    out += name;
    out += u">\n";
}
} // namespace

HRESULT WriteXmlDocument(IUnknown* object,
                         std::u16string_view rootName,
                         std::u16string_view documentNamespace,
                         std::u16string* xml)
{
    if (xml == nullptr || object == nullptr)
        return E_POINTER;
    if (!IsElementName(rootName))
        return E_INVALIDARG;
    return com::RunAtBoundary(
        [&]
        {
            ComPtr<IXMLSerialize> serialize;
            HRESULT hr = object->QueryInterface(IidOf<IXMLSerialize>(), serialize.PutVoid());
            if (FAILED(hr) || !serialize)
                return E_NOINTERFACE;
            Document document(documentNamespace);
            const std::uint32_t root = document.NewElement(rootName);
            document.elements[root].isObject = true;
            ComPtr<WriterData> data = MakeObject<WriterData>(document, root);
            hr = serialize->Serialize(data.Get());
            if (FAILED(hr))
                return hr;
            Prefixes prefixes;
            CollectPrefixes(document, document.elements[root], prefixes);
            std::u16string text = u"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
            text.reserve(text.size() + 2 * document.texts.size());
            AppendElement(document, document.elements[root], prefixes, 0, true, text);
            *xml = std::move(text);
            return S_OK;
        });
}
} // namespace rovadel::host
