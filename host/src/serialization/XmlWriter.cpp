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

#include <memory>
#include <string>
#include <vector>

namespace rovadel::host
{
namespace
{
struct Element
{
    std::u16string name;
    bool isObject = false;
    bool nil = false;
    std::u16string text;
    std::u16string typeName;
    std::u16string typeNamespace;
    std::vector<std::unique_ptr<Element>> children;
};

std::u16string TextOf(BSTR text)
{
    return text == nullptr ? std::u16string() : std::u16string(text, SysStringLen(text));
}

// Element names are local names in the document's namespace.
bool IsElementName(std::u16string_view name)
{
    return qm::IsXmlName(name) && name.find(u':') == std::u16string_view::npos;
}

class WriterData final : public ComObject<IXMLSerializeData>
{
  public:
    WriterData(Element& element, std::u16string documentNamespace)
        : m_element(element), m_documentNamespace(std::move(documentNamespace))
    {
    }

    HRESULT put_TypeName(BSTR name) override
    {
        return com::RunAtBoundary([&] { m_element.typeName = TextOf(name); });
    }
    HRESULT put_TypeNamespaceURI(BSTR uri) override
    {
        return com::RunAtBoundary([&] { m_element.typeNamespace = TextOf(uri); });
    }
    HRESULT get_DocumentNamespace(BSTR* uri) override
    {
        return com::PutText(uri, m_documentNamespace);
    }

    HRESULT AddString(BSTR name, BSTR value) override { return AddText(name, TextOf(value)); }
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
                auto child = NewChild(name);
                if (!child)
                    return E_INVALIDARG;
                child->isObject = true;
                child->nil = value == nullptr;
                if (value != nullptr)
                {
                    ComPtr<IXMLSerialize> serialize;
                    HRESULT hr = value->QueryInterface(IidOf<IXMLSerialize>(), serialize.PutVoid());
                    if (FAILED(hr) || !serialize)
                        return E_NOINTERFACE;
                    ComPtr<WriterData> data = MakeObject<WriterData>(*child, m_documentNamespace);
                    hr = serialize->Serialize(data.Get());
                    if (FAILED(hr))
                        return hr;
                }
                m_element.children.push_back(std::move(child));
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
        return com::PutOut(count, static_cast<std::int32_t>(m_element.children.size()));
    }
    HRESULT GetString(std::int32_t, BSTR*) override { return E_UNEXPECTED; }
    HRESULT GetBoolean(std::int32_t, VARIANT_BOOL*) override { return E_UNEXPECTED; }
    HRESULT GetInteger(std::int32_t, std::int32_t*) override { return E_UNEXPECTED; }
    HRESULT GetDouble(std::int32_t, double*) override { return E_UNEXPECTED; }
    HRESULT GetDate(std::int32_t, DATE*) override { return E_UNEXPECTED; }
    HRESULT GetObject(std::int32_t, BSTR, BSTR, IUnknown**) override { return E_UNEXPECTED; }

  private:
    HRESULT AddText(BSTR name, std::u16string text)
    {
        return com::RunAtBoundary(
            [&]
            {
                auto child = NewChild(name);
                if (!child)
                    return E_INVALIDARG;
                child->text = std::move(text);
                m_element.children.push_back(std::move(child));
                return S_OK;
            });
    }

    // A new element called name, or null when name is no element name.
    static std::unique_ptr<Element> NewChild(BSTR name)
    {
        std::u16string elementName = TextOf(name);
        if (!IsElementName(elementName))
            return nullptr;
        auto child = std::make_unique<Element>();
        child->name = std::move(elementName);
        return child;
    }

    Element& m_element;
    std::u16string m_documentNamespace;
};

// The prefixes of the type namespaces, declared on the root.
class Prefixes
{
  public:
    const std::u16string& Of(const std::u16string& uri)
    {
        for (const auto& [known, prefix] : m_prefixes)
            if (known == uri)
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

void CollectPrefixes(const Element& element,
                     const std::u16string& documentNamespace,
                     Prefixes& prefixes)
{
    if (element.isObject && !element.typeName.empty())
        prefixes.Of(element.typeNamespace.empty() ? documentNamespace : element.typeNamespace);
    for (const auto& child : element.children)
        CollectPrefixes(*child, documentNamespace, prefixes);
}

void AppendAttribute(std::u16string& out, std::u16string_view name, std::u16string_view value)
{
    out += u' ';
    out += name;
    out += u"=\"";
    qm::AppendXmlEscaped(out, value, true);
    out += u'"';
}

void AppendElement(const Element& element,
                   const std::u16string& documentNamespace,
                   Prefixes& prefixes,
                   int depth,
                   bool root,
                   std::u16string& out)
{
    out.append(static_cast<std::size_t>(2 * depth), u' ');
    out += u'<';
    out += element.name;
    if (root)
    {
        AppendAttribute(out, u"xmlns", documentNamespace);
        AppendAttribute(out, u"xmlns:xsi", c_xml_ns_xsi);
        for (const auto& [uri, prefix] : prefixes.All())
            AppendAttribute(out, u"xmlns:" + prefix, uri);
    }
    if (element.nil)
        AppendAttribute(out, u"xsi:nil", u"true");
    else if (element.isObject && !element.typeName.empty())
        AppendAttribute(
            out, u"xsi:type",
            prefixes.Of(element.typeNamespace.empty() ? documentNamespace : element.typeNamespace) +
                u":" + element.typeName);
    if (element.isObject)
    {
        if (element.children.empty())
        {
            out += u"/>\n";
            return;
        }
        out += u">\n";
        for (const auto& child : element.children)
            AppendElement(*child, documentNamespace, prefixes, depth + 1, false, out);
        out.append(static_cast<std::size_t>(2 * depth), u' ');
    }
    else
    {
        out += u'>';
        // A reader turns a carriage return into a line feed unless it is a character reference.
        std::u16string_view text(element.text);
        for (std::size_t cr; (cr = text.find(u'\r')) != std::u16string_view::npos;)
        {
            qm::AppendXmlEscaped(out, text.substr(0, cr), false);
            out += u"&#13;";
            text.remove_prefix(cr + 1);
        }
        qm::AppendXmlEscaped(out, text, false);
    }
    out += u"</";
    out += element.name;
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
            const std::u16string ns(documentNamespace);
            Element root;
            root.name = rootName;
            root.isObject = true;
            ComPtr<WriterData> data = MakeObject<WriterData>(root, ns);
            hr = serialize->Serialize(data.Get());
            if (FAILED(hr))
                return hr;
            Prefixes prefixes;
            CollectPrefixes(root, ns, prefixes);
            std::u16string text = u"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
            AppendElement(root, ns, prefixes, 0, true, text);
            *xml = std::move(text);
            return S_OK;
        });
}
} // namespace rovadel::host
