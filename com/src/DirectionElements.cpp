/*
 * Builds the XML DOM elements of a route and of the directions, shapes, texts and events under it,
 * with layout text between them. Control runs from WriteRouteElement to WritePathElements, which
 * groups directions into paths and hands them, and then the summary, to WriteDirectionElement,
 * which calls the envelope, point, string and event writers. WritePathElements must set the shared
 * time state before a direction is written, because ArrivalAttribute formats with it. Required
 * reads that fail are thrown as HRESULTs, while a failed optional read leaves its attribute out.
 */
#include "DirectionElements.h"

#include "core/CMyDateTime.h"
#include "host/ObjectArray.h"
#include "host/geometry/Envelope.h"
#include "host/geometry/Point.h"
#include "platform/com/AutomationOwners.h"
#include "platform/qm/String.h"

#include <algorithm>
#include <cassert>
#include <charconv>
#include <cmath>
#include <string>

namespace rovadel::com
{
namespace
{
// The object's face I; E_FAIL when it has none.
template <class I> ComPtr<I> Require(IUnknown* object)
{
    ComPtr<I> face;
    // A success code with a null face is refused too, so callers use the result without testing
    // it.
    if (FAILED(QueryInterfaceAs(object, face.Put())) || !face)
        throw E_FAIL;
    return face;
}

// The "%ld" text of value.
std::u16string IntegerText(std::int32_t value)
{
    char digits[16];
    // The longest value, -2147483648, takes 11 characters and fits. to_chars writes no terminating
    // zero, so end marks where the text stops.
    const char* end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    return std::u16string(static_cast<const char*>(digits), end);
}

// The rows of a document table by value: the table holds the values 0 to N - 1 in order.
template <std::size_t N>
void NamesByValue(const EnumNameRow (&table)[N + 1], std::array<BstrOwner, N>& names)
{
    for (std::size_t value = 0; value < N; ++value)
    {
        // DocumentName uses the value as an index, so a row out of order would put a wrong name
        // into the document.
        assert(table[value].value == static_cast<std::int32_t>(value));
        *names[value].Put() = NewBstr(table[value].name);
    }
}

// The name of value in a document table; E_FAIL for a value the table does not hold.
template <std::size_t N>
BSTR DocumentName(const std::array<BstrOwner, N>& names, std::int32_t value)
{
    if (value < 0 || static_cast<std::size_t>(value) >= N)
        throw E_FAIL;
    // The BSTR stays owned by names: the caller must not free it or keep it longer than the table.
    return names[static_cast<std::size_t>(value)];
}

// Stop name index of the route, or the empty text for an index outside its stop names.
std::u16string StopName(IRVStreetDirectionsImpl* route, std::int64_t index, std::int32_t count)
{
    BstrOwner name;
    // The index is 64 bits wide so that PathID - 1 cannot overflow. With 3 stop names, 0 to 2 are
    // asked of the route, while -1 and 3 give the empty text.
    if (index >= 0 && index < count)
        DirectionElements::Check(route->get_StopName(static_cast<std::int32_t>(index), name.Put()));
    return std::u16string(name.View());
}
} // namespace

DocumentTexts::DocumentTexts()
{
    NamesByValue(DocumentManeuverNames, maneuverNames);
    NamesByValue(DocumentStyleNames, styleNames);
}

void DirectionElements::Check(HRESULT hr)
{
    // Success codes other than S_OK, such as S_FALSE, pass.
    if (FAILED(hr))
        throw hr;
}

// --- Node operations ---

ComPtr<IXMLDOMElement> DirectionElements::Element(BSTR name)
{
    ComPtr<IXMLDOMElement> element;
    Check(CreateDirectionsElement(name, m_document, element.Put()));
    return element;
}

void DirectionElements::Attribute(IXMLDOMElement* element, BSTR name, BSTR text)
{
    Check(SetDirectionsAttribute(name, text, element, m_document));
}

void DirectionElements::Attribute(IXMLDOMElement* element, BSTR name, std::u16string_view text)
{
    // The DOM copies the value: a BSTR of each short length is made once and written over.
    if (text.size() >= m_values.size())
    {
        // Lengths 0 to 39 have a slot in m_values; a longer text gets a BSTR of its own, freed
        // after the call.
        Attribute(element, name, BstrOwner(text));
        return;
    }
    // The slot goes by length because a BSTR carries its length: writing "37.0" over "12.5" leaves
    // the prefix and the terminator right. A slot's text lasts only until the next value of that
    // length.
    BstrOwner& value = m_values[text.size()];
    if (value.Get() == nullptr)
        *value.Put() = NewBstr(text);
    else
        std::copy(text.begin(), text.end(), value.Get());
    Attribute(element, name, value.Get());
}

void DirectionElements::Number(IXMLDOMElement* element, BSTR name, double value)
{
    // The text of DirectionsNumberText, made in one buffer for every number of the document.
    m_number.clear();
    // This appends, so without the clear before it the previous number would run into this one.
    qm::AppendFixed(m_number, value);
    Attribute(element, name, std::u16string_view(m_number));
}

void DirectionElements::Child(IXMLDOMNode* child, IXMLDOMNode* parent)
{
    Check(AppendDirectionsChild(child, parent));
}

// The list is already in its parent when returned but still open: the caller adds the children and
// then the closing layout text at level - 1.
ComPtr<IXMLDOMElement> DirectionElements::OpenList(BSTR name, IXMLDOMNode* parent, int level)
{
    ComPtr<IXMLDOMElement> element = Element(name);
    Indent(element.Get(), level);
    Child(element.Get(), parent);
    return element;
}

void DirectionElements::Indent(IXMLDOMNode* parent, int k)
{
    // Layout texts come in runs into one element: its text face is asked for once a run (held,
    // the element cannot go and leave its address to another).
    if (parent != m_indented)
    {
        // Dropped before the query, so that a parent without this face leaves it null instead of
        // directing text into the previous element.
        m_indentFace = nullptr;
        QueryInterfaceAs(parent, m_indentFace.Put());
        m_indented = parent;
    }
    // The fallback is given the parent itself, so it stays right even when m_indented is the
    // address of an element since released.
    if (m_indentFace)
        Check(m_indentFace->appendText(IndentText(k)));
    else
        Check(AppendDirectionsText(IndentText(k), parent, m_document));
}

// Makes the layout text a node of its own, outside the held face, because WritePathElements may
// have to take exactly this text out again.
ComPtr<IXMLDOMNode> DirectionElements::IndentNode(IXMLDOMNode* parent, int k)
{
    ComPtr<IXMLDOMNode> node;
    Check(AppendDirectionsTextNode(IndentText(k), parent, m_document, node.Put()));
    return node;
}

void DirectionElements::ArrivalAttribute(IXMLDOMElement* element,
                                         double arrival,
                                         bool hasOffset,
                                         double offset)
{
    // Formats with m_state, which must already hold the settings of the current route.
    const std::u16string text = FormatDirectionsTime(m_state, arrival, hasOffset, offset);
    if (!text.empty())
        Attribute(element, m_texts.eta, text);
}

// --- Routes and paths ---

void DirectionElements::WriteRouteElement(IUnknown* entry, IXMLDOMElement* root)
{
    const ComPtr<IRVStreetDirections> route = Require<IRVStreetDirections>(entry);
    Indent(root, 1);
    const ComPtr<IXMLDOMElement> element = Element(m_texts.route);
    std::int32_t id = 0;
    Check(route->get_RouteID(&id));
    Attribute(element.Get(), m_texts.id, IntegerText(id));
    BstrOwner name;
    Check(route->get_RouteName(name.Put()));
    Attribute(element.Get(), m_texts.name, name);
    Indent(element.Get(), 2);
    // ROUTE joins root before its paths exist, so the blank line lands after it in root while the
    // paths are still filled into element.
    Child(element.Get(), root);
    // A blank line after every route.
    Indent(root, 0);
    WritePathElements(route.Get(), element.Get());
    Indent(element.Get(), 1);
}

// Reads the summary first, although its DIRECTION is written last, since the directions in the
// paths are formatted with the state taken from it. Only neighbouring directions are grouped:
// PathIDs 1, 2, 1 give three PATH elements.
void DirectionElements::WritePathElements(IRVStreetDirections* route, IXMLDOMElement* routeElement)
{
    // The summary's arrival tells whether the route has arrival times, and whether they are
    // times of day, to be written on the current local date.
    ComPtr<IRVStreetDirection> summary;
    Check(route->get_Summary(summary.Put()));
    ComPtr<IRVStreetDirection2> summaryItem;
    if (summary)
        QueryInterfaceAs(summary.Get(), summaryItem.Put());
    // The state outlives a single route, so it is switched off first; otherwise a route whose
    // summary has no readable arrival would keep the setting of the one before.
    m_state.etaOn = false;
    double summaryArrival = 0.0;
    if (summaryItem && SUCCEEDED(summaryItem->get_EstimatedArrivalTime(&summaryArrival)))
    {
        // An arrival counts days, with the time as the fraction: 0.75 is 18:00 without a day and
        // needs today's date, while 45000.75 already has its day.
        m_state.addToday = summaryArrival < 1.0;
        bool placed = true;
        if (m_state.addToday)
        {
            // Times of day without a date cannot be written when the date cannot be had.
            const CMyDateTime now = CMyDateTime::GetCurrentTime();
            placed = now.IsValid();
            // Only the whole day is kept, so 45000.6 becomes 45000 and a time of day can be added
            // to it.
            m_state.today = placed ? std::trunc(now.date) : 0.0;
        }
        // An arrival of exactly 0 means no arrival times, although it also passes the test for a
        // time of day.
        m_state.etaOn = placed && summaryArrival != 0.0;
    }

    const ComPtr<IRVStreetDirectionsImpl> stops = Require<IRVStreetDirectionsImpl>(route);
    std::int32_t count = 0;
    Check(route->get_DirectionCount(&count));
    std::int32_t stopCount = 0;
    if (count > 0)
        Check(stops->get_StopNameCount(&stopCount));

    // One PATH per run of directions with the same PathID.
    std::int32_t i = 0;
    // With PathIDs 1, 1, 2 the first turn writes directions 0 and 1 and stops at j = 2; the second
    // writes direction 2 and stops at j = 3, the count.
    while (i < count)
    {
        ComPtr<IRVStreetDirection> first;
        Check(route->get_Direction(i, first.Put()));
        std::int32_t pathId = 0;
        Check(Require<IRVStreetDirectionImpl>(first.Get())->get_PathID(&pathId));
        const ComPtr<IXMLDOMElement> path = Element(m_texts.path);
        Attribute(path.Get(), m_texts.id, IntegerText(pathId));
        // Path 1 leads from stop name 0 to stop name 1. An id without such a stop still gets the
        // attribute, with the empty text.
        Attribute(path.Get(), m_texts.fromStop,
                  StopName(stops.Get(), std::int64_t{pathId} - 1, stopCount));
        Attribute(path.Get(), m_texts.toStop, StopName(stops.Get(), pathId, stopCount));
        Indent(path.Get(), 3);
        Child(path.Get(), routeElement);

        ComPtr<IXMLDOMNode> afterPrevious;
        std::int32_t j = i;
        for (; j < count; ++j)
        {
            ComPtr<IRVStreetDirection> direction;
            Check(route->get_Direction(j, direction.Put()));
            const auto item = Require<IRVStreetDirectionImpl2>(direction.Get());
            const auto read = Require<IRVStreetDirection2>(direction.Get());
            std::int32_t id = 0;
            Check(item->get_PathID(&id));
            if (id != pathId)
            {
                // The path ends with its closing layout, not a separator.
                if (afterPrevious)
                    Check(path->removeChild(afterPrevious.Get(), nullptr));
                break;
            }
            // Ids count from 1 through the whole route and do not restart with a new path.
            WriteDirectionElement(read.Get(), BstrOwner(IntegerText(j + 1)), path.Get(), 4);
            // Whether the next direction belongs to this path shows only on the next turn, so the
            // separator is added now and its node kept for removal. None follows the last
            // direction of the route.
            if (j < count - 1)
                afterPrevious = IndentNode(path.Get(), 3);
        }
        // Layout before the next PATH; after the last one it is left out, because the summary
        // brings its own.
        if (j < count)
            Indent(routeElement, 2);
        Indent(path.Get(), 2);
        i = j;
    }

    // Without a summary to read, the route is written without it (and without arrival times).
    if (summaryItem)
    {
        Indent(routeElement, 2);
        WriteDirectionElement(summaryItem.Get(), m_texts.summary, routeElement, 3);
    }
}

// --- A direction and its children ---

void DirectionElements::WriteDirectionElement(IRVStreetDirection2* direction,
                                              BSTR id,
                                              IXMLDOMNode* parent,
                                              int level)
{
    const ComPtr<IXMLDOMElement> element = Element(m_texts.direction);
    IXMLDOMElement* e = element.Get();
    Attribute(e, m_texts.id, id);
    // Lengths and times are required, and a failed read of one is thrown. The angle, the bearings
    // and the maneuver type are optional.
    double value = 0.0;
    Check(direction->get_Length(&value));
    Number(e, m_texts.distance, value);
    Check(direction->get_CumulativeLength(&value));
    Number(e, m_texts.cumulLength, value);
    double arrival = 0.0;
    ComPtr<IRVStreetDirectionImpl3> item;
    // The attribute needs a readable arrival and the face that offers the offset. When only the
    // offset cannot be read, the arrival is still passed on, with hasOffset false.
    if (SUCCEEDED(direction->get_EstimatedArrivalTime(&arrival)) &&
        SUCCEEDED(QueryInterfaceAs(direction, item.Put())) && item)
    {
        double offset = 0.0;
        const bool hasOffset = SUCCEEDED(item->get_UTCOffset(&offset));
        ArrivalAttribute(e, arrival, hasOffset, offset);
    }
    Check(direction->get_Time(&value));
    Number(e, m_texts.time, value);
    Check(direction->get_DriveTime(&value));
    Number(e, m_texts.driveTime, value);
    ComPtr<IRVStreetDirection3> read;
    Check(QueryInterfaceAs(direction, read.Put()));
    if (SUCCEEDED(read->get_TurnAngle(&value)))
        Number(e, m_texts.turnAngle, value);
    if (SUCCEEDED(read->get_DepartBearing(&value)))
        Number(e, m_texts.departBearing, value);
    if (SUCCEEDED(read->get_GeneralBearing(&value)))
        Number(e, m_texts.generalBearing, value);
    std::int32_t maneuverType = 0;
    // A type that can be read but has no name is not skipped: DocumentName throws E_FAIL.
    if (SUCCEEDED(read->get_ManeuverType(&maneuverType)))
        Attribute(e, m_texts.maneuverType, DocumentName(m_texts.maneuverNames, maneuverType));

    // Layout before the first child. The envelope and the maneuver point are each followed by the
    // same text, and EVENTS brings its own in front, so an absent child leaves no stray line.
    Indent(e, level);
    Child(e, parent);
    ComPtr<host::IEnvelope> envelope;
    Check(read->get_Envelope(envelope.Put()));
    // A null envelope gives no element, while an empty one is written with zeros.
    if (envelope)
    {
        WriteEnvelopeElement(envelope.Get(), e);
        Indent(e, level);
    }
    ComPtr<host::IPoint> point;
    Check(read->get_ManeuverPoint(point.Put()));
    if (point)
    {
        WritePointElement(m_texts.maneuver, point.Get(), e);
        Indent(e, level);
    }
    WriteStringsElement(read.Get(), e, level + 1);
    ComPtr<host::IObjectArray> events;
    Check(read->get_Events(events.Put()));
    if (events)
    {
        Indent(e, level);
        WriteEventsElement(events.Get(), e, level + 1);
    }
    // The closing text is one level lower: a direction in a path has level 4 and closes at 3.
    Indent(e, level - 1);
}

void DirectionElements::WriteEnvelopeElement(host::IEnvelope* envelope, IXMLDOMNode* parent)
{
    double xmin = 0.0, ymin = 0.0, xmax = 0.0, ymax = 0.0;
    VARIANT_BOOL empty = VARIANT_FALSE;
    Check(envelope->get_IsEmpty(&empty));
    // An empty envelope is not asked for coordinates, and the zeros set above are written.
    if (empty == VARIANT_FALSE)
        Check(envelope->QueryCoords(&xmin, &ymin, &xmax, &ymax));
    const ComPtr<IXMLDOMElement> element = Element(m_texts.envelope);
    Number(element.Get(), m_texts.minx, xmin);
    Number(element.Get(), m_texts.miny, ymin);
    Number(element.Get(), m_texts.maxx, xmax);
    Number(element.Get(), m_texts.maxy, ymax);
    Child(element.Get(), parent);
}

void DirectionElements::WritePointElement(BSTR name, host::IPoint* point, IXMLDOMNode* parent)
{
    double x = 0.0, y = 0.0;
    VARIANT_BOOL empty = VARIANT_FALSE;
    Check(point->get_IsEmpty(&empty));
    if (empty == VARIANT_FALSE)
        Check(point->QueryCoords(&x, &y));
    const ComPtr<IXMLDOMElement> element = Element(m_texts.point);
    // SysStringLen answers 0 for a null BSTR as well, so null and empty names are treated alike.
    if (SysStringLen(name) != 0)
        Attribute(element.Get(), m_texts.name, name);
    Number(element.Get(), m_texts.x, x);
    Number(element.Get(), m_texts.y, y);
    Child(element.Get(), parent);
}

// A direction and an event offer their texts through the same three operations.
template <class Source>
void DirectionElements::WriteStringsElement(Source* source, IXMLDOMNode* parent, int level)
{
    // Two texts at level 5 give layout 5, STRING, layout 5, STRING, layout 4. Without texts the
    // element holds just layouts 5 and 4.
    const ComPtr<IXMLDOMElement> element = OpenList(m_texts.strings, parent, level);
    std::int32_t count = 0;
    Check(source->get_StringCount(&count));
    for (std::int32_t i = 0; i < count; ++i)
    {
        BstrOwner text;
        Check(source->get_String(i, text.Put()));
        std::int32_t type = 0;
        Check(source->get_StringType(i, &type));
        Child(MakeStringElement(text, type).Get(), element.Get());
        if (i < count - 1)
            Indent(element.Get(), level);
    }
    Indent(element.Get(), level - 1);
}

ComPtr<IXMLDOMElement> DirectionElements::MakeStringElement(BSTR text, std::int32_t type)
{
    // Looked up first, so that a type without a name throws before an element is made. The element
    // returned has no parent yet.
    BSTR style = DocumentName(m_texts.styleNames, type);
    const ComPtr<IXMLDOMElement> element = Element(m_texts.string);
    Attribute(element.Get(), m_texts.style, style);
    Attribute(element.Get(), m_texts.text, text);
    return element;
}

void DirectionElements::WriteEventsElement(host::IObjectArray* events,
                                           IXMLDOMNode* parent,
                                           int level)
{
    // For a direction in a path the level is 5: the EVENT elements stand at 5, their children at 6
    // and the STRING elements at 7, and the closing texts step back through 6, 5 and 4.
    const ComPtr<IXMLDOMElement> element = OpenList(m_texts.events, parent, level);
    std::int32_t count = 0;
    Check(events->get_Count(&count));
    for (std::int32_t i = 0; i < count; ++i)
    {
        ComPtr<IUnknown> entry;
        Check(events->get_Element(i, entry.Put()));
        const auto event = Require<IRVStreetDirectionEvent>(entry.Get());
        const ComPtr<IXMLDOMElement> eventElement = Element(m_texts.event);
        IXMLDOMElement* e = eventElement.Get();
        // Counts from 0, unlike the ids of the directions in a path.
        Attribute(e, m_texts.index, IntegerText(i));
        double arrival = 0.0;
        ComPtr<IRVStreetDirectionEventImpl> item;
        if (SUCCEEDED(event->get_ETA(&arrival)) &&
            SUCCEEDED(QueryInterfaceAs(event.Get(), item.Put())) && item)
        {
            double offset = 0.0;
            const bool hasOffset = SUCCEEDED(item->get_UTCOffset(&offset));
            ArrivalAttribute(e, arrival, hasOffset, offset);
        }
        Indent(e, level + 1);
        // An event without a point has no place to write: it gets no POINT element.
        ComPtr<host::IPoint> point;
        Check(event->get_Point(point.Put()));
        if (point)
        {
            WritePointElement(m_texts.pointName, point.Get(), e);
            Indent(e, level + 1);
        }
        WriteStringsElement(event.Get(), e, level + 2);
        Indent(e, level);
        // EVENT joins the list only when complete, whereas DIRECTION is attached before its
        // children are written.
        Child(e, element.Get());
        if (i < count - 1)
            Indent(element.Get(), level);
    }
    Indent(element.Get(), level - 1);
}
} // namespace rovadel::com
