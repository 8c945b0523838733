#pragma once

// The compact street-directions agent as the host drives it (RVCompactStreetDirectionsAgent,
// CLSID_RVCompactStreetDirectionsAgent): its settings, its Execute over the last solve of its
// solver context, and the container of its last successful Execute. The two interfaces are one
// face: the second derives from the first and both IIDs hand out the same table.

#include "platform/com/Automation.h"
#include "platform/com/IUnknown.h"

#include <cstdint>

struct IRVCompactStreetDirectionsContainer;

namespace rovadel::host
{
struct ICancelTracker;
struct ISet;
struct ISpatialReference;
struct IStringArray;
} // namespace rovadel::host

struct IRVCompactStreetDirectionsAgent : IUnknown
{
    ROVADEL_INTERFACE(IRVCompactStreetDirectionsAgent, "FD2ADB84-43C1-48E6-910E-8E2C7EBE63A9");

    // tovuRVU code (5, miles, by default).
    virtual HRESULT get_LengthUnits(std::int32_t* units) = 0;
    virtual HRESULT put_LengthUnits(std::int32_t units) = 0;
    virtual HRESULT get_TimeAttributeName(BSTR* name) = 0;
    virtual HRESULT put_TimeAttributeName(BSTR name) = 0;
    virtual HRESULT get_Language(BSTR* language) = 0;
    virtual HRESULT put_Language(BSTR language) = 0;
    // The container of the last successful Execute; S_OK and null while there is none.
    virtual HRESULT get_DirectionsContainer(IRVCompactStreetDirectionsContainer** container) = 0;
    // Directions for the routes of the set of route rows (null: every route); tracker may be null.
    virtual HRESULT Execute(rovadel::host::ISet* routes,
                            rovadel::host::ICancelTracker* tracker) = 0;
    // S_OK and null when none is held.
    virtual HRESULT get_OutputSpatialReference(rovadel::host::ISpatialReference** reference) = 0;
    virtual HRESULT putref_OutputSpatialReference(rovadel::host::ISpatialReference* reference) = 0;
    virtual HRESULT get_AvailableLanguages(rovadel::host::IStringArray** languages) = 0;
    virtual HRESULT get_AvailableStyleNames(rovadel::host::IStringArray** styles) = 0;
    virtual HRESULT get_StyleName(BSTR* style) = 0;
    virtual HRESULT put_StyleName(BSTR style) = 0;
    // tovuDOT code.
    virtual HRESULT get_OutputType(std::int32_t* type) = 0;
    virtual HRESULT put_OutputType(std::int32_t type) = 0;
};

struct IRVCompactStreetDirectionsAgent2 : IRVCompactStreetDirectionsAgent
{
    ROVADEL_INTERFACE(IRVCompactStreetDirectionsAgent2, "583BF59E-75C6-4EF8-9DFE-46B700623618");
};
