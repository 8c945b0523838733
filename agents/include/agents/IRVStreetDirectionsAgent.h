#pragma once

// The street-directions agent as the host drives it (RVStreetDirectionsAgent,
// CLSID_RVStreetDirectionsAgent): its settings, its Execute over the last solve of its solver
// context, and the container of its last successful Execute. The three interfaces are one face:
// each derives from the one before and all three IIDs hand out the same table.

#include "platform/com/Automation.h"
#include "platform/com/IUnknown.h"

#include <cstdint>

struct IRVStreetDirectionsContainer;

namespace rovadel::host
{
struct ICancelTracker;
struct ISet;
struct ISpatialReference;
struct IStringArray;
} // namespace rovadel::host

struct IRVStreetDirectionsAgent : IUnknown
{
    ROVADEL_INTERFACE(IRVStreetDirectionsAgent, "67B62ED9-2EBB-488B-AE93-13C137BA4A84");

    // tovuRVU code (5, miles, by default).
    virtual HRESULT get_LengthUnits(std::int32_t* units) = 0;
    virtual HRESULT put_LengthUnits(std::int32_t units) = 0;
    virtual HRESULT get_DisplayTime(VARIANT_BOOL* display) = 0;
    virtual HRESULT put_DisplayTime(VARIANT_BOOL display) = 0;
    virtual HRESULT get_TimeAttributeName(BSTR* name) = 0;
    virtual HRESULT put_TimeAttributeName(BSTR name) = 0;
    virtual HRESULT get_AutoShowDirections(VARIANT_BOOL* show) = 0;
    virtual HRESULT put_AutoShowDirections(VARIANT_BOOL show) = 0;
    // The container of the last successful Execute; S_OK and null while there is none.
    virtual HRESULT get_DirectionsContainer(IRVStreetDirectionsContainer** container) = 0;
    // Directions for the routes of the set of route rows (null: every route); tracker may be null.
    virtual HRESULT Execute(rovadel::host::ISet* routes,
                            rovadel::host::ICancelTracker* tracker) = 0;
    virtual HRESULT get_Language(BSTR* language) = 0;
    virtual HRESULT put_Language(BSTR language) = 0;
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

struct IRVStreetDirectionsAgent2 : IRVStreetDirectionsAgent
{
    ROVADEL_INTERFACE(IRVStreetDirectionsAgent2, "165A238E-761E-440C-B8D9-F028ECD40B97");
};

struct IRVStreetDirectionsAgent3 : IRVStreetDirectionsAgent2
{
    ROVADEL_INTERFACE(IRVStreetDirectionsAgent3, "2497A983-B5E8-4F0C-A4E9-C70DC4AE62BC");
};
