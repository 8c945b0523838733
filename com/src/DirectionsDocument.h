#pragma once

// The directions XML document: every route of a street directions container written as one
// document whose root is "RV:DIRECTIONS", built in the write-only DOM of QmCreateXML
// (platform/qm/XmlDom.h). The layout is text nodes of line feeds and blanks; numbers are written
// with "%f" and a '.' whatever the locale, arrival times as local ISO 8601 times with their UTC
// offset. docs/directions-xml.md describes the document for the tools that read it.

#include "com/NameTables.h"
#include "platform/com/Automation.h"
#include "platform/qm/XmlDom.h"

#include <cstdint>
#include <string>

namespace rovadel::host
{
struct IObjectArray;
}

namespace rovadel::com
{
// The namespace of every element of the document.
inline constexpr char16_t DirectionsNamespaceURI[] = u"http://www.rovadel.org/kovala/directions";

// The layout texts: IndentText(k) is a line feed followed by 2k blanks, k = 0 to 8. Made once, on
// first use, and kept until the library goes away. Throws std::bad_alloc when they cannot be made.
BSTR IndentText(int k);

// The "maneuvertype" text of each maneuver type (tovuDirectionsManeuverType), and the "style" text
// of each string type (tovuDirectionsStringType); each ends with the row {kNameNotFound, u""}.
inline constexpr EnumNameRow DocumentManeuverNames[] = {
    {tovuDMTUnknown, u"unknown"},
    {tovuDMTStop, u"stop"},
    {tovuDMTStraight, u"straight"},
    {tovuDMTBearLeft, u"bear_left"},
    {tovuDMTBearRight, u"bear_right"},
    {tovuDMTTurnLeft, u"turn_left"},
    {tovuDMTTurnRight, u"turn_right"},
    {tovuDMTSharpLeft, u"sharp_left"},
    {tovuDMTSharpRight, u"sharp_right"},
    {tovuDMTUTurn, u"u_turn"},
    {tovuDMTFerry, u"ferry"},
    {tovuDMTRoundabout, u"roundabout"},
    {tovuDMTHighwayMerge, u"highway_merge"},
    {tovuDMTHighwayExit, u"highway_exit"},
    {tovuDMTHighwayChange, u"highway_change"},
    {tovuDMTForkCenter, u"fork_center"},
    {tovuDMTForkLeft, u"fork_left"},
    {tovuDMTForkRight, u"fork_right"},
    {tovuDMTDepart, u"depart"},
    {tovuDMTTripItem, u"trip_item"},
    {tovuDMTEndOfFerry, u"end_of_ferry"},
    {tovuDMTRampRight, u"ramp_right"},
    {tovuDMTRampLeft, u"ramp_left"},
    {tovuDMTTurnLeftRight, u"turn_left_right"},
    {tovuDMTTurnRightLeft, u"turn_right_left"},
    {tovuDMTTurnRightRight, u"turn_right_right"},
    {tovuDMTTurnLeftLeft, u"turn_left_left"},
    {tovuDMTPedestrianRamp, u"pedestrian_ramp"},
    {tovuDMTElevator, u"elevator"},
    {tovuDMTEscalator, u"escalator"},
    {tovuDMTStairs, u"stairs"},
    {tovuDMTPassage, u"door_passage"},
    {kNameNotFound, u""},
};

inline constexpr EnumNameRow DocumentStyleNames[] = {
    {tovuDSTGeneral, u"normal"},
    {tovuDSTDepart, u"depart"},
    {tovuDSTArrive, u"arrive"},
    {tovuDSTLength, u"length"},
    {tovuDSTTime, u"time"},
    {tovuDSTSummary, u"summary"},
    {tovuDSTTimeWindow, u"time_window"},
    {tovuDSTViolationTime, u"violation_time"},
    {tovuDSTWaitTime, u"wait_time"},
    {tovuDSTServiceTime, u"service_time"},
    {tovuDSTEstimatedArrivalTime, u"eta"},
    {tovuDSTCumulativeLength, u"Cumul_length"},
    {tovuDSTStreetName, u"street_name"},
    {tovuDSTAltName, u"alt_street_name"},
    {tovuDSTBranch, u"branch_name"},
    {tovuDSTToward, u"toward_name"},
    {tovuDSTCrossStreet, u"intersected_road_name"},
    {tovuDSTExit, u"exit_name"},
    {kNameNotFound, u""},
};

// How the arrival times of the route being written are written, set per route from its summary.
// The container keeps it; it means nothing between two documents.
struct DirectionsTimeState
{
    // The summary's arrival is a time of day (below one day): add Today to every arrival.
    bool addToday = false;
    // The whole days of the current local date.
    double today = 0.0;
    // Arrival times are written (the summary has a non-zero arrival).
    bool etaOn = false;
};

// Builds the document of the routes (a host object array of IRVStreetDirections) and gives it in
// *document. S_OK, or the first failure with *document null:
//   - E_FAIL for null routes, an entry that is no IRVStreetDirections, a route without
//     IRVStreetDirectionsImpl, a direction without IRVStreetDirectionImpl, IRVStreetDirectionImpl2
//     or IRVStreetDirection2, an event that is no IRVStreetDirectionEvent, a maneuver type outside
//     DocumentManeuverNames or a string type outside DocumentStyleNames;
//   - a direction's E_NOINTERFACE for IRVStreetDirection3; every getter's and the DOM's failure.
// A route whose summary is missing or is no IRVStreetDirection2 is written without the summary and
// without arrival times; an event without a point gets no POINT element.
HRESULT BuildDirectionsDocument(host::IObjectArray* routes,
                                DirectionsTimeState& state,
                                IXMLDOMDocument** document) noexcept;

// The node operations, each answering the DOM's failure unchanged.

// A new element name in DirectionsNamespaceURI. E_POINTER for a null out pointer.
HRESULT CreateDirectionsElement(BSTR name, IXMLDOMDocument* document, IXMLDOMElement** element);
// Adds the attribute name = text (null text: the empty value) after the element's others, or
// gives the one of that name the value, through the element's setAttribute (document is not
// needed for it).
HRESULT
SetDirectionsAttribute(BSTR name, BSTR text, IXMLDOMElement* element, IXMLDOMDocument* document);
// Appends a new text node holding text to parent.
HRESULT AppendDirectionsText(BSTR text, IXMLDOMNode* parent, IXMLDOMDocument* document);
// The same, giving the appended node in *node.
HRESULT AppendDirectionsTextNode(BSTR text,
                                 IXMLDOMNode* parent,
                                 IXMLDOMDocument* document,
                                 IXMLDOMNode** node);
// Appends child to parent.
HRESULT AppendDirectionsChild(IXMLDOMNode* child, IXMLDOMNode* parent);

// The "eta" text of an arrival (an OLE date in local time) with its UTC offset in days (when
// hasOffset), "2024-03-05T12:30:00-05:00": empty while state.etaOn is false, and for an arrival
// that is no date from 1 January 100 to 31 December 9999 once state.today is added (NaN
// included). An offset that is no such span of days is left out; it is written as hours and
// minutes, the hours counting whole days ("+36:00" for 1.5 days). Throws std::bad_alloc only.
std::u16string FormatDirectionsTime(const DirectionsTimeState& state,
                                    double arrival,
                                    bool hasOffset,
                                    double offset);

// A number attribute's text: "%f", six decimals with '.' whatever the locale ("1.500000").
std::u16string DirectionsNumberText(double value);
} // namespace rovadel::com
