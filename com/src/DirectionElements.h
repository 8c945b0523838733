#pragma once

// The element writers of the directions document (DirectionsDocument.h): a route, its paths,
// directions, envelopes, points, texts and events, with the layout text around them. Every
// failure is thrown as its HRESULT (std::bad_alloc for memory); BuildDirectionsDocument answers
// it and drops the partly built document.

#include "DirectionsDocument.h"
#include "com/IRVStreetDirection.h"
#include "com/IRVStreetDirectionEvent.h"
#include "com/IRVStreetDirections.h"
#include "platform/com/AutomationOwners.h"
#include "platform/com/ComPtr.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace rovadel::host
{
struct IEnvelope;
struct IObjectArray;
struct IPoint;
} // namespace rovadel::host

namespace rovadel::com
{
// The names and fixed values of the document, as the DOM takes them: made once per document.
struct DocumentTexts
{
    DocumentTexts();
    DocumentTexts(const DocumentTexts&) = delete;
    DocumentTexts& operator=(const DocumentTexts&) = delete;

    BstrOwner route{u"ROUTE"}, path{u"PATH"}, direction{u"DIRECTION"}, envelope{u"ENVELOPE"},
        point{u"POINT"}, strings{u"STRINGS"}, string{u"STRING"}, events{u"EVENTS"}, event{u"EVENT"};
    BstrOwner id{u"id"}, name{u"name"}, fromStop{u"fromStop"}, toStop{u"toStop"},
        distance{u"distance"}, cumulLength{u"cumul_length"}, eta{u"eta"}, time{u"time"},
        driveTime{u"drivetime"}, turnAngle{u"turn_angle"}, departBearing{u"depart_bearing"},
        generalBearing{u"general_bearing"}, maneuverType{u"maneuvertype"}, minx{u"minx"},
        miny{u"miny"}, maxx{u"maxx"}, maxy{u"maxy"}, x{u"x"}, y{u"y"}, style{u"style"},
        text{u"text"}, index{u"index"};
    BstrOwner summary{u"summary"}, maneuver{u"maneuver"}, pointName{u"point"};
    // By value: the rows of DocumentManeuverNames and DocumentStyleNames.
    std::array<BstrOwner, std::size(DocumentManeuverNames) - 1> maneuverNames;
    std::array<BstrOwner, std::size(DocumentStyleNames) - 1> styleNames;
};

class DirectionElements
{
  public:
    // Throws std::bad_alloc when the document's texts cannot be made.
    DirectionElements(IXMLDOMDocument* document, DirectionsTimeState& state)
        : m_document(document), m_state(state)
    {
    }

    // Throws hr when it is a failure.
    static void Check(HRESULT hr);

    // The node operations over this document.
    ComPtr<IXMLDOMElement> Element(BSTR name);
    void Attribute(IXMLDOMElement* element, BSTR name, BSTR text);
    void Attribute(IXMLDOMElement* element, BSTR name, std::u16string_view text);
    void Number(IXMLDOMElement* element, BSTR name, double value);
    void Child(IXMLDOMNode* child, IXMLDOMNode* parent);
    // Appends IndentText(k) to parent; IndentNode also answers the node appended.
    void Indent(IXMLDOMNode* parent, int k);
    ComPtr<IXMLDOMNode> IndentNode(IXMLDOMNode* parent, int k);
    // A new element of a list (STRINGS, EVENTS) at layout level `level`, appended to parent with
    // the layout text before its first child.
    ComPtr<IXMLDOMElement> OpenList(BSTR name, IXMLDOMNode* parent, int level);

    // One ROUTE element of the root, for the entry of the routes array.
    void WriteRouteElement(IUnknown* entry, IXMLDOMElement* root);
    // The PATH elements of the route's directions and the summary DIRECTION, into ROUTE; sets
    // the time state from the summary.
    void WritePathElements(IRVStreetDirections* route, IXMLDOMElement* routeElement);
    // One DIRECTION element with its children, at layout level `level`.
    void
    WriteDirectionElement(IRVStreetDirection2* direction, BSTR id, IXMLDOMNode* parent, int level);
    void WriteEnvelopeElement(host::IEnvelope* envelope, IXMLDOMNode* parent);
    // A POINT element, its "name" attribute only when name is not empty.
    void WritePointElement(BSTR name, host::IPoint* point, IXMLDOMNode* parent);
    // The STRINGS element of a direction's or an event's texts, at layout level `level`.
    template <class Source>
    void WriteStringsElement(Source* source, IXMLDOMNode* parent, int level);
    ComPtr<IXMLDOMElement> MakeStringElement(BSTR text, std::int32_t type);
    // The EVENTS element of a direction's events (a host object array), at layout level `level`.
    void WriteEventsElement(host::IObjectArray* events, IXMLDOMNode* parent, int level);

  private:
    // The "eta" attribute of an arrival, written only when it has a text.
    void ArrivalAttribute(IXMLDOMElement* element, double arrival, bool hasOffset, double offset);

    IXMLDOMDocument* m_document;
    DirectionsTimeState& m_state;
    const DocumentTexts m_texts;
    std::u16string m_number;            // the text of the number being written
    std::array<BstrOwner, 40> m_values; // by length: the value texts handed to the DOM
    // The element layout texts went into last, and its face for them (null when it has none).
    IXMLDOMNode* m_indented = nullptr;
    ComPtr<IXMLDOMAppendText> m_indentFace;
};
} // namespace rovadel::com
