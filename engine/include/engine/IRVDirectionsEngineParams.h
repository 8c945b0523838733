#pragma once

// The parameters of one run of the directions engine (RVDirectionsEngineParams, made only by the
// engine, engine/EngineParams.h): what the run reads (the solver context, the routes to generate,
// the units, attributes, language, style and output type), what it fills (two feature classes,
// two JSON writers with their options, a street-directions and a compact-directions container),
// the solver's input classes with their id fields, and a small lookup the feature writer reads.
//
// Getters answer E_POINTER for a null out pointer; texts come as new copies (null stays null),
// objects with one more reference (null when none is held). Putters keep a copy of the text or
// hold the new object and release the old one; no putter checks its value (Generate does).

#include "platform/com/Automation.h"
#include "platform/com/IUnknown.h"

#include <cstdint>

struct IRVCompactStreetDirectionsContainer;
struct IRVStreetDirectionsContainer;

namespace rovadel::host
{
struct IFeatureClass;
struct IJSONWriter;
struct IPropertySet;
struct ISet;
struct ISolverContext;
struct ISpatialReference;
} // namespace rovadel::host

struct IRVDirectionsEngineParams : IUnknown
{
    ROVADEL_INTERFACE(IRVDirectionsEngineParams, "35A546E1-B7C4-4BB0-84E6-5A77F55CB565");

    // tovuRVU code (5, miles, in a new object).
    virtual HRESULT get_LengthUnits(std::int32_t* units) = 0;
    virtual HRESULT put_LengthUnits(std::int32_t units) = 0;
    virtual HRESULT get_TimeAttributeName(BSTR* name) = 0;
    virtual HRESULT put_TimeAttributeName(BSTR name) = 0;
    virtual HRESULT get_LengthAttributeName(BSTR* name) = 0;
    virtual HRESULT put_LengthAttributeName(BSTR name) = 0;
    virtual HRESULT get_Language(BSTR* language) = 0;
    virtual HRESULT put_Language(BSTR language) = 0;
    virtual HRESULT get_StyleName(BSTR* style) = 0;
    virtual HRESULT put_StyleName(BSTR style) = 0;
    // The solver context whose last solve the run reads.
    virtual HRESULT get_Context(rovadel::host::ISolverContext** context) = 0;
    // Holds context; when its result object stands for another context's result
    // (IResultContextWrapper), that context instead. A failure to reach either is answered and
    // nothing changes. Null holds none.
    virtual HRESULT putref_Context(rovadel::host::ISolverContext* context) = 0;
    // The route rows to generate (a set of rows of the route class); none: every route.
    virtual HRESULT get_SelectedRoutes(rovadel::host::ISet** routes) = 0;
    virtual HRESULT putref_SelectedRoutes(rovadel::host::ISet* routes) = 0;
    // tovuDOT code (0 in a new object).
    virtual HRESULT get_OutputType(std::int32_t* type) = 0;
    virtual HRESULT put_OutputType(std::int32_t type) = 0;
    virtual HRESULT get_OutputSpatialReference(rovadel::host::ISpatialReference** reference) = 0;
    virtual HRESULT putref_OutputSpatialReference(rovadel::host::ISpatialReference* reference) = 0;
    // The "Direction Points" and "Direction Lines" classes; both set: features are written.
    virtual HRESULT get_DirectionPointsClass(rovadel::host::IFeatureClass** points) = 0;
    virtual HRESULT putref_DirectionPointsClass(rovadel::host::IFeatureClass* points) = 0;
    virtual HRESULT get_DirectionLinesClass(rovadel::host::IFeatureClass** lines) = 0;
    virtual HRESULT putref_DirectionLinesClass(rovadel::host::IFeatureClass* lines) = 0;
    // The writers of the two JSON feature sets (both set: they are written) and their options.
    // The table order is the host's: the options' putter before their getter, and the points
    // writer's putter after both.
    virtual HRESULT get_DirectionLinesJsonWriter(rovadel::host::IJSONWriter** writer) = 0;
    virtual HRESULT putref_DirectionLinesJsonWriter(rovadel::host::IJSONWriter* writer) = 0;
    virtual HRESULT get_DirectionPointsJsonWriter(rovadel::host::IJSONWriter** writer) = 0;
    virtual HRESULT putref_JsonOptions(rovadel::host::IPropertySet* options) = 0;
    virtual HRESULT get_JsonOptions(rovadel::host::IPropertySet** options) = 0;
    virtual HRESULT putref_DirectionPointsJsonWriter(rovadel::host::IJSONWriter* writer) = 0;
    // Containers that receive one result object per generated route.
    virtual HRESULT get_StreetDirectionsContainer(IRVStreetDirectionsContainer** container) = 0;
    virtual HRESULT putref_StreetDirectionsContainer(IRVStreetDirectionsContainer* container) = 0;
    virtual HRESULT
    get_CompactDirectionsContainer(IRVCompactStreetDirectionsContainer** container) = 0;
    virtual HRESULT
    putref_CompactDirectionsContainer(IRVCompactStreetDirectionsContainer* container) = 0;
};

// The solver's input classes and the index of their id field ("StopOID", "IncidentOID",
// "FacilityOID"; -1 when the class lacks it or is not used), as the parameters were filled from
// the context. A null out pointer answers E_INVALIDARG.
struct IRVDirectionsInputs : IUnknown
{
    ROVADEL_INTERFACE(IRVDirectionsInputs, "3A63FF27-01E1-4E55-8D3A-26ED8F06DE93");

    virtual HRESULT get_StopsIdField(std::int32_t* index) = 0;
    virtual HRESULT get_Stops(rovadel::host::IFeatureClass** stops) = 0;
    virtual HRESULT get_IncidentsIdField(std::int32_t* index) = 0;
    virtual HRESULT get_Incidents(rovadel::host::IFeatureClass** incidents) = 0;
    virtual HRESULT get_FacilitiesIdField(std::int32_t* index) = 0;
    virtual HRESULT get_Facilities(rovadel::host::IFeatureClass** facilities) = 0;
    // VARIANT_TRUE when both the Incidents and the Facilities class are set.
    virtual HRESULT get_HasIncidentsAndFacilities(VARIANT_BOOL* has) = 0;
    // VARIANT_TRUE when the Stops id field is known, or both the Incidents and the Facilities
    // id fields are.
    virtual HRESULT get_HasIdFields(VARIANT_BOOL* has) = 0;
};

// Pairs of numbers by a signed key, for the feature writer. A null out pointer answers
// E_INVALIDARG.
struct IRVDirectionsLookup : IUnknown
{
    ROVADEL_INTERFACE(IRVDirectionsLookup, "BA356AF7-90F2-48CB-81E8-EAA24D65AB98");

    virtual HRESULT get_IsEmpty(VARIANT_BOOL* empty) = 0;
    // Adds the pair under key when the key is absent; a present key keeps its pair (S_OK either
    // way). 0x80040365 when the lookup cannot grow.
    virtual HRESULT Add(std::int32_t key, std::uint32_t first, std::uint32_t second) = 0;
    // The first or second value of key; S_FALSE, leaving *value as it was, when the key is absent.
    virtual HRESULT GetFirst(std::int32_t key, std::uint32_t* value) = 0;
    virtual HRESULT GetSecond(std::int32_t key, std::uint32_t* value) = 0;
};
