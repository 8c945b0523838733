// The XML reader over Xerces-C (loaded on first use, serialization/XercesDocument.h): parses
// outside text without DTDs or external entities into a compact element tree (names, xsi:nil and
// xsi:type, text content, child elements: what reading objects asks of a document) and hands the
// elements to the objects' Deserialize.

#include "AutomationOwners.h"
#include "host/ComObject.h"
#include "host/XmlSerialization.h"
#include "platform/com/Boundary.h"
#include "platform/com/ClassFactory.h"
#include "platform/com/ComPtr.h"
#include "platform/com/ErrorInfo.h"
#include "platform/com/OutParams.h"
#include "platform/qm/XmlSerialize.h"
#include "platform/win/Crt.h"
#include "platform/win/Module.h"
#include "serialization/ValueText.h"
#include "serialization/XercesDocument.h"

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

namespace rovadel::host
{
namespace
{
// Objects nest at most this deep; a deeper document is refused rather than recursed into.
constexpr int kMaxDepth = 256;

using detail::Parsed;
using detail::ParsedElement;

// The host's Xerces-C library, loaded on the first call; throws E_FAIL, with the reason as the
// thread's error description, when it cannot be loaded.
const detail::XercesDocuments& Documents()
{
    static win::OnDemandLibrary& library =
        win::OnDemandLibrary::Of(ROVADEL_HOST_XERCES, sizeof(detail::XercesDocuments));
    std::string why;
    // It lies beside this library.
    if (const void* documents = library.Load(reinterpret_cast<const void*>(&Documents), why))
        return *static_cast<const detail::XercesDocuments*>(documents);
    com::SetThreadErrorInfo(nullptr, nullptr,
                            crt::Utf8ToUtf16("Xerces-C cannot be loaded: " + why).c_str());
    throw E_FAIL;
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
    int errors = 0;
    const detail::DocumentParse result = Documents().parse(
        direct ? static_cast<const void*>(xml.data()) : bytes.data(),
        direct ? xml.size() * sizeof(char16_t) : bytes.size(), direct, *parsed, errors);
    if (result == detail::DocumentParse::NotStarted)
        throw E_FAIL;
    if (result != detail::DocumentParse::Done || errors != 0 || parsed->elements.empty())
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
