#pragma once

// One item of street directions (RVStreetDirection, class CLSID_RVStreetDirection): one maneuver of
// a route with its instruction texts and their string types, its length, times and estimated
// arrival, its envelope and maneuver point, the traversal result elements it covers, its angles,
// maneuver type, events and the UTC offset of its arrival. The same class carries a route's
// summary. Builders fill it through IRVStreetDirectionImpl3; the host reads it through
// IRVStreetDirection3.
//
// The three read IIDs share one table (IRVStreetDirection3 adds nothing to IRVStreetDirection2,
// which adds nothing to IRVStreetDirection), and so do the three write IIDs.
//
// Persisted from document version 2 (the 9.2 namespace) on. Streams of versions 2 and 3 hold the
// path number, texts, lengths, times, envelope, point, types and arrival; from version 4 also the
// angles, the maneuver type (the newer types written as older ones for version 4) and the events.
// XML of the 9.2 and 9.3 namespaces holds the texts, lengths, times, geometry and arrival; from the
// 10.0 namespace also the maneuver type by name, the angles and "Events". Neither form holds the
// result elements or the UTC offset; XML does not hold the path number either.

#include "com/IRVTraversalResultElement.h"
#include "platform/com/Automation.h"
#include "platform/com/IUnknown.h"

#include <cstdint>

namespace rovadel::host
{
struct IEnvelope;
struct IObjectArray;
struct IPoint;
} // namespace rovadel::host

struct IRVStreetDirection : IUnknown
{
    ROVADEL_INTERFACE(IRVStreetDirection, "52464C51-DB57-4F83-932C-69A0FC6888DB");

    // Every operation answers E_POINTER for a null out pointer. The text operations answer
    // E_UNEXPECTED when the direction lost its text or type array (their creation failed, or a
    // read replaced them with none), and the result-element operations when it has no list of
    // result elements.

    // The number of texts.
    virtual HRESULT get_StringCount(std::int32_t* count) = 0;
    // A copy of text index; E_INVALIDARG unless 0 <= index < the number of texts.
    virtual HRESULT get_String(std::int32_t index, BSTR* text) = 0;
    // The string type (tovuDirectionsStringType) of text index; E_INVALIDARG unless 0 <= index <
    // the number of types.
    virtual HRESULT get_StringType(std::int32_t index, std::int32_t* type) = 0;
    // Length of the maneuver, in the builder's length units.
    virtual HRESULT get_Length(double* length) = 0;
    // Travel time of the maneuver, in the builder's time units.
    virtual HRESULT get_Time(double* time) = 0;
    virtual HRESULT get_DriveTime(double* time) = 0;
    // The extent of the maneuver's geometry with a new reference; S_OK and null when none is held.
    virtual HRESULT get_Envelope(rovadel::host::IEnvelope** envelope) = 0;
    // The point where the maneuver happens with a new reference; S_OK and null when none is held.
    virtual HRESULT get_ManeuverPoint(rovadel::host::IPoint** point) = 0;
    // The number of traversal result elements the direction covers.
    virtual HRESULT get_ResultElementCount(std::int32_t* count) = 0;
    // Result element index with a new reference; the list's E_INVALIDARG for an index outside it,
    // E_NOINTERFACE for an element that is no IRVTraversalResultElement.
    virtual HRESULT get_ResultElement(std::int32_t index, IRVTraversalResultElement** element) = 0;
    // Length from the route's start to the maneuver.
    virtual HRESULT get_CumulativeLength(double* length) = 0;
    // Estimated arrival at the maneuver, an OLE date in local time; 0 when unknown.
    virtual HRESULT get_EstimatedArrivalTime(double* arrival) = 0;
    // Angles in degrees.
    virtual HRESULT get_TurnAngle(double* angle) = 0;
    virtual HRESULT get_DepartBearing(double* bearing) = 0;
    virtual HRESULT get_GeneralBearing(double* bearing) = 0;
    // The maneuver type (tovuDirectionsManeuverType) as it was set or read.
    virtual HRESULT get_ManeuverType(std::int32_t* type) = 0;
    // The host object array of events (RVStreetDirectionEvent) with a new reference; S_OK and
    // null when none is held.
    virtual HRESULT get_Events(rovadel::host::IObjectArray** events) = 0;
};

struct IRVStreetDirection2 : IRVStreetDirection
{
    ROVADEL_INTERFACE(IRVStreetDirection2, "5EFC99FD-8F0E-42B4-B395-392BF5CCE24F");
};

struct IRVStreetDirection3 : IRVStreetDirection2
{
    ROVADEL_INTERFACE(IRVStreetDirection3, "B10AB69A-362B-4776-B997-D36C3A67E64F");
};

struct IRVStreetDirectionImpl : IUnknown
{
    ROVADEL_INTERFACE(IRVStreetDirectionImpl, "3029D13E-1512-4DDB-BB8E-E2617C3D40E5");

    // The number, counted from 1, of the stop-to-stop path of the route the direction belongs
    // to. E_POINTER for a null out pointer.
    virtual HRESULT get_PathID(std::int32_t* pathId) = 0;
    // The setters answer S_OK unless said otherwise.
    virtual HRESULT put_PathID(std::int32_t pathId) = 0;
    virtual HRESULT put_Length(double length) = 0;
    virtual HRESULT put_Time(double time) = 0;
    virtual HRESULT put_DriveTime(double time) = 0;
    // Holds the object's envelope face, releasing the previous envelope. E_UNEXPECTED for null or
    // an object that is no envelope; the held envelope then stays.
    virtual HRESULT putref_Envelope(rovadel::host::IEnvelope* envelope) = 0;
    // The same with the point face and the maneuver point.
    virtual HRESULT putref_ManeuverPoint(rovadel::host::IPoint* point) = 0;
    // Appends a copy of text and its string type, index for index; E_UNEXPECTED when the direction
    // lost its text arrays, the arrays' refusal when they do not take them (nothing is added).
    virtual HRESULT AddString(BSTR text, std::int32_t type) = 0;
    // Appends the object (IRVTraversalResultElement, RVStreetDirectionsResultElement) to the
    // result elements; the list's answer. E_POINTER for null, E_UNEXPECTED without a list.
    virtual HRESULT AddResultElement(IUnknown* element) = 0;
    virtual HRESULT put_CumulativeLength(double length) = 0;
    virtual HRESULT put_EstimatedArrivalTime(double arrival) = 0;
    virtual HRESULT put_TurnAngle(double angle) = 0;
    virtual HRESULT put_DepartBearing(double bearing) = 0;
    virtual HRESULT put_GeneralBearing(double bearing) = 0;
    // Sets the maneuver type as given (persisting remaps it for older document versions).
    virtual HRESULT put_ManeuverType(std::int32_t type) = 0;
    // Holds the host object array of events as it is (null: none), releasing the previous one.
    virtual HRESULT putref_Events(rovadel::host::IObjectArray* events) = 0;
    // Local arrival time minus UTC arrival time, in days; marks the offset as given.
    virtual HRESULT put_UTCOffset(double offset) = 0;
    // The offset; E_FAIL while it was never given, E_POINTER for a null out pointer.
    virtual HRESULT get_UTCOffset(double* offset) = 0;
};

struct IRVStreetDirectionImpl2 : IRVStreetDirectionImpl
{
    ROVADEL_INTERFACE(IRVStreetDirectionImpl2, "4279A032-126C-41FE-BAA7-C5678EFA6C1B");
};

struct IRVStreetDirectionImpl3 : IRVStreetDirectionImpl2
{
    ROVADEL_INTERFACE(IRVStreetDirectionImpl3, "7F8B2B89-768D-452B-992D-8AD8021E03E2");
};
