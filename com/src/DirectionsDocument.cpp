#include "DirectionsDocument.h"

#include "DirectionElements.h"
#include "core/CMyDateTime.h"
#include "host/ObjectArray.h"
#include "platform/com/AutomationOwners.h"
#include "platform/com/Boundary.h"
#include "platform/com/ComPtr.h"
#include "platform/qm/String.h"

#include <array>
#include <charconv>
#include <cmath>
#include <string>

namespace rovadel::com
{
namespace
{
// The texts the document takes as they are, made once.
struct ConstantTexts
{
    ConstantTexts() : ns(DirectionsNamespaceURI)
    {
        std::u16string text = u"\n";
        for (BstrOwner& indent : indents)
        {
            *indent.Put() = NewBstr(text);
            text += u"  ";
        }
    }
    std::array<BstrOwner, 9> indents;
    BstrOwner ns;
};

// Made on first use; a failure to make them is thrown, and they are tried again on the next call.
const ConstantTexts& Constants()
{
    static const ConstantTexts texts;
    return texts;
}

// Appends value with at least width digits, zeros in front ("%0*d" of a value not negative).
void AppendDigits(std::u16string& text, std::uint64_t value, int width)
{
    char digits[24];
    const char* end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    for (auto n = end - digits; n < width; ++n)
        text += u'0';
    // Widened digit by digit: appending the range would first make a string of it.
    for (const char* digit = digits; digit != end; ++digit)
        text += static_cast<char16_t>(*digit);
}

// A copy of a constant text, as the DOM takes its names and texts.
BstrOwner Text(std::u16string_view text) { return BstrOwner(text); }
} // namespace

BSTR IndentText(int k) { return Constants().indents.at(static_cast<std::size_t>(k)).Get(); }

// --- Node operations ---

HRESULT CreateDirectionsElement(BSTR name, IXMLDOMDocument* document, IXMLDOMElement** element)
{
    if (element == nullptr)
        return E_POINTER;
    *element = nullptr;
    return RunAtBoundary(
        [&]
        {
            VARIANT type{};
            type.vt = VT_I4;
            type.lVal = NODE_ELEMENT;
            ComPtr<IXMLDOMNode> node;
            HRESULT hr = document->createNode(type, name, Constants().ns, node.Put());
            if (FAILED(hr))
                return hr;
            return QueryInterfaceAs(node.Get(), element);
        });
}

HRESULT
SetDirectionsAttribute(BSTR name, BSTR text, IXMLDOMElement* element, IXMLDOMDocument* /*document*/)
{
    // The element keeps the attribute itself: no attribute node is made for it. The DOM copies
    // the value; a null text is the empty value.
    VARIANT value{};
    value.vt = VT_BSTR;
    value.bstrVal = text;
    return element->setAttribute(name, value);
}

HRESULT AppendDirectionsText(BSTR text, IXMLDOMNode* parent, IXMLDOMDocument* document)
{
    // A parent of this platform's DOM keeps the text without making a node for it.
    ComPtr<IXMLDOMAppendText> appender;
    if (SUCCEEDED(QueryInterfaceAs(parent, appender.Put())) && appender)
        return appender->appendText(text);
    ComPtr<IXMLDOMText> created;
    const HRESULT hr = document->createTextNode(text, created.Put());
    if (FAILED(hr))
        return hr;
    return parent->appendChild(created.Get(), nullptr);
}

HRESULT AppendDirectionsTextNode(BSTR text,
                                 IXMLDOMNode* parent,
                                 IXMLDOMDocument* document,
                                 IXMLDOMNode** node)
{
    if (node == nullptr)
        return E_POINTER;
    *node = nullptr;
    ComPtr<IXMLDOMText> created;
    const HRESULT hr = document->createTextNode(text, created.Put());
    if (FAILED(hr))
        return hr;
    return parent->appendChild(created.Get(), node);
}

HRESULT AppendDirectionsChild(IXMLDOMNode* child, IXMLDOMNode* parent)
{
    return parent->appendChild(child, nullptr);
}

// --- Numbers and times ---

std::u16string DirectionsNumberText(double value)
{
    // The formatter writes '.' in every locale and never reads or sets the C library's.
    std::u16string text;
    qm::AppendFixed(text, value);
    return text;
}

std::u16string FormatDirectionsTime(const DirectionsTimeState& state,
                                    double arrival,
                                    bool hasOffset,
                                    double offset)
{
    if (!state.etaOn)
        return {};
    if (state.addToday)
        arrival += state.today;
    SCalendarFields date{};
    if (!CalendarFromDate(arrival, &date))
        return {};
    // "%04d-%02d-%02dT%02d:%02d:%02d", then the offset "%s%02d:%02d".
    std::u16string text;
    text.reserve(32);
    AppendDigits(text, date.year, 4);
    text += u'-';
    AppendDigits(text, date.month, 2);
    text += u'-';
    AppendDigits(text, date.day, 2);
    text += u'T';
    AppendDigits(text, date.hour, 2);
    text += u':';
    AppendDigits(text, date.minute, 2);
    text += u':';
    AppendDigits(text, date.second, 2);
    if (!hasOffset)
        return text;
    const bool negative = offset < 0.0;
    const double span = negative ? -offset : offset;
    SCalendarFields fields{};
    // An offset the calendar cannot split (not finite, or beyond its range) is left out.
    if (!CalendarFromDate(span, &fields))
        return text;
    // The hours count the whole days of the span rounded to the second, as the calendar rounds.
    const auto days = static_cast<std::uint64_t>(std::trunc(span + 0.5 / 86400.0));
    text += negative ? u'-' : u'+';
    AppendDigits(text, fields.hour + 24 * days, 2);
    text += u':';
    AppendDigits(text, fields.minute, 2);
    return text;
}

// --- The document ---

HRESULT BuildDirectionsDocument(host::IObjectArray* routes,
                                DirectionsTimeState& state,
                                IXMLDOMDocument** document) noexcept
{
    if (document == nullptr)
        return E_POINTER;
    *document = nullptr;
    if (routes == nullptr)
        return E_FAIL;
    return RunAtBoundary(
        [&]
        {
            ComPtr<IXMLDOMDocument> built;
            HRESULT hr =
                QmCreateXML(CLSID_DOMDocument60, IidOf<IXMLDOMDocument>(), built.PutVoid());
            if (FAILED(hr))
                return hr;
            if (!built)
                return E_FAIL;
            DirectionElements writer{built.Get(), state};
            writer.Check(built->put_async(VARIANT_FALSE));
            writer.Check(built->put_resolveExternals(VARIANT_FALSE));
            writer.Check(built->put_preserveWhiteSpace(VARIANT_TRUE));
            writer.Check(built->put_validateOnParse(VARIANT_FALSE));

            ComPtr<IXMLDOMProcessingInstruction> declaration;
            writer.Check(built->createProcessingInstruction(Text(u"xml"), Text(u"version='1.0'"),
                                                            declaration.Put()));
            writer.Child(declaration.Get(), built.Get());

            const ComPtr<IXMLDOMElement> root = writer.Element(Text(u"RV:DIRECTIONS"));
            writer.Attribute(root.Get(), Text(u"version"), std::u16string_view(u"1.0"));
            writer.Attribute(root.Get(), Text(u"xmlns:RV"), DirectionsNamespaceURI);
            writer.Attribute(root.Get(), Text(u"xmlns"), DirectionsNamespaceURI);
            writer.Child(root.Get(), built.Get());

            std::int32_t count = 0;
            writer.Check(routes->get_Count(&count));
            for (std::int32_t i = 0; i < count; ++i)
            {
                ComPtr<IUnknown> entry;
                writer.Check(routes->get_Element(i, entry.Put()));
                writer.WriteRouteElement(entry.Get(), root.Get());
            }
            *document = built.Detach();
            return S_OK;
        });
}
} // namespace rovadel::com
