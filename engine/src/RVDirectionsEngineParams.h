#pragma once

// RVDirectionsEngineParams: the parameters of one run of the directions engine, with the solver's
// input classes and the feature writer's lookup. It persists nothing and has no class factory:
// CreateEngineParams (engine/EngineParams.h) makes and fills it.

#include "com/IRVCompactStreetDirections.h"
#include "com/IRVStreetDirectionsContainer.h"
#include "com/Unknown.h"
#include "engine/IRVDirectionsEngineParams.h"
#include "host/Json.h"
#include "host/geodatabase/Set.h"
#include "host/geodatabase/Tables.h"
#include "host/geometry/SpatialReference.h"
#include "host/solver/SolverContext.h"
#include "host/solver/TraversalResult.h"
#include "platform/com/AutomationOwners.h"
#include "platform/com/ComPtr.h"
#include "platform/com/ErrorInfo.h"

#include <cstdint>
#include <map>
#include <utility>

// One input class of the solver with the index of its id field (-1 when unknown).
struct SEngineInputClass
{
    std::int32_t idField = -1;
    ComPtr<rovadel::host::IFeatureClass> featureClass;
};

class RVDirectionsEngineParams final : public rovadel::com::UnknownObject<IRVDirectionsEngineParams,
                                                                          IRVDirectionsInputs,
                                                                          IRVDirectionsLookup,
                                                                          ISupportErrorInfo>
{
  public:
    const char16_t* GetClassName() override { return u"RVDirectionsEngineParams"; }
    HRESULT GetClassID(CLSID* classId) override;
    const char16_t* GetErrorSource() override
    {
        return u"\"tovuRovadel.RVDirectionsEngineParams\"";
    }

    // The fields, in their order; the filling from a context writes them directly.
    std::int32_t LengthUnits = 5;
    std::int32_t OutputType = 0;
    rovadel::com::BstrOwner TimeAttributeName;
    rovadel::com::BstrOwner LengthAttributeName;
    rovadel::com::BstrOwner Language;
    rovadel::com::BstrOwner StyleName;
    ComPtr<rovadel::host::ISolverContext> Context;
    ComPtr<rovadel::host::ISet> SelectedRoutes;
    ComPtr<rovadel::host::ISpatialReference> OutputSpatialReference;
    ComPtr<rovadel::host::IFeatureClass> DirectionPointsClass;
    ComPtr<rovadel::host::IFeatureClass> DirectionLinesClass;
    ComPtr<rovadel::host::IJSONWriter> DirectionPointsJsonWriter;
    ComPtr<rovadel::host::IJSONWriter> DirectionLinesJsonWriter;
    ComPtr<rovadel::host::IPropertySet> JsonOptions;
    ComPtr<IRVStreetDirectionsContainer> StreetDirectionsContainer;
    ComPtr<IRVCompactStreetDirectionsContainer> CompactDirectionsContainer;
    SEngineInputClass Stops;
    SEngineInputClass Incidents;
    SEngineInputClass Facilities;
    std::map<std::int32_t, std::pair<std::uint32_t, std::uint32_t>> Lookup;

    // IRVDirectionsEngineParams
    HRESULT get_LengthUnits(std::int32_t* units) override;
    HRESULT put_LengthUnits(std::int32_t units) override;
    HRESULT get_TimeAttributeName(BSTR* name) override;
    HRESULT put_TimeAttributeName(BSTR name) override;
    HRESULT get_LengthAttributeName(BSTR* name) override;
    HRESULT put_LengthAttributeName(BSTR name) override;
    HRESULT get_Language(BSTR* language) override;
    HRESULT put_Language(BSTR language) override;
    HRESULT get_StyleName(BSTR* style) override;
    HRESULT put_StyleName(BSTR style) override;
    HRESULT get_Context(rovadel::host::ISolverContext** context) override;
    HRESULT putref_Context(rovadel::host::ISolverContext* context) override;
    HRESULT get_SelectedRoutes(rovadel::host::ISet** routes) override;
    HRESULT putref_SelectedRoutes(rovadel::host::ISet* routes) override;
    HRESULT get_OutputType(std::int32_t* type) override;
    HRESULT put_OutputType(std::int32_t type) override;
    HRESULT get_OutputSpatialReference(rovadel::host::ISpatialReference** reference) override;
    HRESULT putref_OutputSpatialReference(rovadel::host::ISpatialReference* reference) override;
    HRESULT get_DirectionPointsClass(rovadel::host::IFeatureClass** points) override;
    HRESULT putref_DirectionPointsClass(rovadel::host::IFeatureClass* points) override;
    HRESULT get_DirectionLinesClass(rovadel::host::IFeatureClass** lines) override;
    HRESULT putref_DirectionLinesClass(rovadel::host::IFeatureClass* lines) override;
    HRESULT get_DirectionLinesJsonWriter(rovadel::host::IJSONWriter** writer) override;
    HRESULT putref_DirectionLinesJsonWriter(rovadel::host::IJSONWriter* writer) override;
    HRESULT get_DirectionPointsJsonWriter(rovadel::host::IJSONWriter** writer) override;
    HRESULT putref_JsonOptions(rovadel::host::IPropertySet* options) override;
    HRESULT get_JsonOptions(rovadel::host::IPropertySet** options) override;
    HRESULT putref_DirectionPointsJsonWriter(rovadel::host::IJSONWriter* writer) override;
    HRESULT get_StreetDirectionsContainer(IRVStreetDirectionsContainer** container) override;
    HRESULT putref_StreetDirectionsContainer(IRVStreetDirectionsContainer* container) override;
    HRESULT
    get_CompactDirectionsContainer(IRVCompactStreetDirectionsContainer** container) override;
    HRESULT
    putref_CompactDirectionsContainer(IRVCompactStreetDirectionsContainer* container) override;

    // IRVDirectionsInputs
    HRESULT get_StopsIdField(std::int32_t* index) override;
    HRESULT get_Stops(rovadel::host::IFeatureClass** stops) override;
    HRESULT get_IncidentsIdField(std::int32_t* index) override;
    HRESULT get_Incidents(rovadel::host::IFeatureClass** incidents) override;
    HRESULT get_FacilitiesIdField(std::int32_t* index) override;
    HRESULT get_Facilities(rovadel::host::IFeatureClass** facilities) override;
    HRESULT get_HasIncidentsAndFacilities(VARIANT_BOOL* has) override;
    HRESULT get_HasIdFields(VARIANT_BOOL* has) override;

    // IRVDirectionsLookup
    HRESULT get_IsEmpty(VARIANT_BOOL* empty) override;
    HRESULT Add(std::int32_t key, std::uint32_t first, std::uint32_t second) override;
    HRESULT GetFirst(std::int32_t key, std::uint32_t* value) override;
    HRESULT GetSecond(std::int32_t key, std::uint32_t* value) override;

    // ISupportErrorInfo (answered before the base's, which would answer S_OK for every IID): S_OK
    // for IRVDirectionsEngineParams only.
    HRESULT InterfaceSupportsErrorInfo(REFIID riid) override;
};

// The context to hold for context: the context that its result object names when that result
// stands for another context's (IResultContextWrapper), else context itself. A failing call is
// answered.
HRESULT ResolveEngineContext(rovadel::host::ISolverContext* context,
                             ComPtr<rovadel::host::ISolverContext>& resolved);

// Fills params from context (see CreateEngineParams); values set before the call are kept, but
// for the length units and output type that the agents give.
HRESULT FillEngineParamsFromContext(RVDirectionsEngineParams& params,
                                    rovadel::host::ISolverContext* context,
                                    const char16_t* defaultStyle);
