#pragma once

// One maneuver of compact street directions (RVCompactStreetDirection, class
// CLSID_RVCompactStreetDirection): its instruction text, length, time, estimated arrival, maneuver
// type, angles, events, typed texts, the UTC offset of its arrival, and its geometry as the
// compressed-geometry text (com/CompressedGeometry.h). Builders fill it through
// IRVCompactStreetDirectionImpl3; light clients read it through IRVCompactStreetDirection2.
//
// The two read IIDs share one table (IRVCompactStreetDirection2 adds nothing), and so do the three
// write IIDs.
//
// Persisted from document version 3 (the 9.3 namespace) on. Streams of version 3 hold the length,
// time, text, the XY form of the compressed text, the arrival and the maneuver type; from version 4
// also the angles, events and typed texts; from version 9 the UTC offset. XML of the 9.3 namespace
// holds the same first six values (the compressed text in its XY form); from the 10.0 namespace
// also the angles, "Events", "Strings" and "StringTypes"; from version 9 "ArriveTimeUTC" (the
// arrival minus the UTC offset) when the offset was given.

#include "platform/com/Automation.h"
#include "platform/com/IUnknown.h"

#include <cstdint>

namespace rovadel::host
{
struct IGeometry;
struct IObjectArray;
} // namespace rovadel::host

struct IRVCompactStreetDirection : IUnknown
{
    ROVADEL_INTERFACE(IRVCompactStreetDirection, "BA19E651-A488-44C1-9756-AE7205A5BF4E");

    // Every operation answers E_POINTER for a null out pointer.

    // Length of the maneuver, in the builder's length units.
    virtual HRESULT get_Length(double* length) = 0;
    // Travel time of the maneuver, in the builder's time units.
    virtual HRESULT get_Time(double* time) = 0;
    // A copy of the instruction text (empty when none was set).
    virtual HRESULT get_Text(BSTR* text) = 0;
    // A copy of the compressed-geometry text. When no text is stored and a geometry is held, the
    // geometry is encoded first with the resolutions it was given and the text kept; an encoding
    // failure is answered, nothing is stored and the next call tries again.
    virtual HRESULT get_CompressedGeometry(BSTR* text) = 0;
    // Estimated arrival at the maneuver, an OLE date in local time.
    virtual HRESULT get_ETA(double* eta) = 0;
    // The maneuver type (tovuDirectionsManeuverType) as it was set or read.
    virtual HRESULT get_ManeuverType(std::int32_t* type) = 0;
    // Angles in degrees.
    virtual HRESULT get_TurnAngle(double* angle) = 0;
    virtual HRESULT get_DepartBearing(double* bearing) = 0;
    virtual HRESULT get_GeneralBearing(double* bearing) = 0;
    // The host object array of events (RVStreetDirectionEvent) with a new reference; S_OK and null
    // when none is held.
    virtual HRESULT get_Events(rovadel::host::IObjectArray** events) = 0;
    // The number of typed texts. The three text operations answer E_UNEXPECTED when the direction
    // lost its text or type array (their creation failed, or a read replaced them with none).
    virtual HRESULT get_StringCount(std::int32_t* count) = 0;
    // A copy of text index; E_INVALIDARG unless 0 <= index < the number of texts.
    virtual HRESULT get_String(std::int32_t index, BSTR* text) = 0;
    // The string type (tovuDirectionsStringType) of text index; E_INVALIDARG unless 0 <= index <
    // the number of types.
    virtual HRESULT get_StringType(std::int32_t index, std::int32_t* type) = 0;
};

struct IRVCompactStreetDirection2 : IRVCompactStreetDirection
{
    ROVADEL_INTERFACE(IRVCompactStreetDirection2, "DA05A217-AEDE-4F37-9E16-03DFFE44D7D1");
};

struct IRVCompactStreetDirectionImpl : IUnknown
{
    ROVADEL_INTERFACE(IRVCompactStreetDirectionImpl, "0026FCAB-B224-470F-A4FE-5BFE0ACCB5FE");

    // The setters answer S_OK unless said otherwise.
    virtual HRESULT put_Length(double length) = 0;
    virtual HRESULT put_Time(double time) = 0;
    // Sets the instruction text to a copy (null: empty).
    virtual HRESULT put_Text(BSTR text) = 0;
    // Sets the compressed-geometry text to a copy and releases the held geometry, so that this
    // text is never derived again.
    virtual HRESULT put_CompressedGeometry(BSTR text) = 0;
    virtual HRESULT put_ETA(double eta) = 0;
    // Sets the maneuver type as given (persisting remaps it for older document versions).
    virtual HRESULT put_ManeuverType(std::int32_t type) = 0;
    virtual HRESULT put_TurnAngle(double angle) = 0;
    virtual HRESULT put_DepartBearing(double bearing) = 0;
    virtual HRESULT put_GeneralBearing(double bearing) = 0;
    // Holds the host object array of events as it is (null: none), releasing the previous one.
    virtual HRESULT putref_Events(rovadel::host::IObjectArray* events) = 0;
    // Appends a copy of text and its string type, index for index; E_UNEXPECTED when the direction
    // lost its text arrays, the arrays' refusal when they do not take them (nothing is added),
    // E_FAIL when anything throws.
    virtual HRESULT AddString(BSTR text, std::int32_t type) = 0;
    // Local arrival time minus UTC arrival time, in days; marks the offset as given.
    virtual HRESULT put_UTCOffset(double offset) = 0;
    // The offset; E_FAIL while it was never given, E_POINTER for a null out pointer.
    virtual HRESULT get_UTCOffset(double* offset) = 0;
    // Holds geometry (the maneuver's polyline, or null) and the resolutions to encode it with.
    // A compressed text already stored is kept: the geometry is encoded only while there is none.
    virtual HRESULT SetGeometry(rovadel::host::IGeometry* geometry,
                                double xyResolution,
                                double zResolution,
                                double mResolution) = 0;
    // The held geometry asked for its IGeometry. The out pointer is nulled first; without a held
    // geometry it stays null and the answer is S_FALSE.
    virtual HRESULT get_Geometry(rovadel::host::IGeometry** geometry) = 0;
};

struct IRVCompactStreetDirectionImpl2 : IRVCompactStreetDirectionImpl
{
    ROVADEL_INTERFACE(IRVCompactStreetDirectionImpl2, "54D778AA-304B-4390-A0C5-E1CF093C6B20");
};

struct IRVCompactStreetDirectionImpl3 : IRVCompactStreetDirectionImpl2
{
    ROVADEL_INTERFACE(IRVCompactStreetDirectionImpl3, "47300CCB-9A04-49C3-89F3-E97F938563AB");
};
