#pragma once

// One event along a direction item or a compact maneuver (RVStreetDirectionEvent, class
// CLSID_RVStreetDirectionEvent): its estimated arrival, its point, its typed texts and, when
// given, the UTC offset at that time. Builders fill it through IRVStreetDirectionEventImpl; the
// host reads it through IRVStreetDirectionEvent.
//
// Persisted from document version 4 (the 10.0 namespace) on: a stream of an older version gets
// nothing of it. Streams of versions 4 to 8 hold its arrival, point and texts; from version 9 also
// the UTC offset, which XML of namespace version 9 or later carries as "ArriveTimeUTC".

#include "platform/com/Automation.h"
#include "platform/com/IUnknown.h"

#include <cstdint>

namespace rovadel::host
{
struct IPoint;
}

struct IRVStreetDirectionEvent : IUnknown
{
    ROVADEL_INTERFACE(IRVStreetDirectionEvent, "F3F22972-0D49-4316-B89C-8C3CE6FBEA4E");

    // Every operation answers E_POINTER for a null out pointer, and E_UNEXPECTED when the event
    // lost its text arrays (their creation or a read failed).

    // The number of texts.
    virtual HRESULT get_StringCount(std::int32_t* count) = 0;
    // A copy of text index; E_INVALIDARG unless 0 <= index < the number of texts.
    virtual HRESULT get_String(std::int32_t index, BSTR* text) = 0;
    // The string type (tovuDirectionsStringType) of text index; E_INVALIDARG unless 0 <= index <
    // the number of types.
    virtual HRESULT get_StringType(std::int32_t index, std::int32_t* type) = 0;
    // The point with a new reference, S_OK; null and S_FALSE when the event has none.
    virtual HRESULT get_Point(rovadel::host::IPoint** point) = 0;
    // The estimated arrival at the event, an OLE date (local time); 0 until set.
    virtual HRESULT get_ETA(double* eta) = 0;
};

struct IRVStreetDirectionEventImpl : IUnknown
{
    ROVADEL_INTERFACE(IRVStreetDirectionEventImpl, "711B9037-9DF4-4909-A8D3-EA5BC7B22882");

    // Appends a copy of text and its string type; S_OK (E_FAIL when the arrays failed to take
    // them, E_UNEXPECTED when the event lost its text arrays).
    virtual HRESULT AddString(BSTR text, std::int32_t type) = 0;
    // Holds point (null: none) with a reference, releasing the previous one; S_OK.
    virtual HRESULT putref_Point(rovadel::host::IPoint* point) = 0;
    virtual HRESULT put_ETA(double eta) = 0;
    // Local time minus UTC at the event, in days; marks the offset as given.
    virtual HRESULT put_UTCOffset(double offset) = 0;
    // The offset; E_FAIL while it was never given, E_POINTER for a null out pointer.
    virtual HRESULT get_UTCOffset(double* offset) = 0;
};
