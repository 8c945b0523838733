/*
 * Declares two final COM objects that together set up a directions export: one makes the
 * parameters and runs the export, the other is a plain property bag passed between those two
 * steps. A caller either starts from parameters filled from a solver context or sets the
 * properties itself, then hands the bag to the export. Setters do not judge whether the properties
 * fit together; that happens when the bag is read into the export settings. Each object answers
 * for its own interface alone when asked about error information.
 */
#pragma once

// RVDirectionsExporter, the public class behind IRVDirectionsExporter, and
// RVDirectionsExporterParams, its parameters (no class factory: CreateExporterParams makes them).
// Neither sets error information.

#include "com/Unknown.h"
#include "engine/IRVDirectionsExporter.h"
#include "host/geodatabase/Tables.h"
#include "platform/com/AutomationOwners.h"
#include "platform/com/ComPtr.h"
#include "platform/com/ErrorInfo.h"

#include <cstdint>

// Holds what the caller has set so far and may be incomplete at any time. Class references start
// out null, while the names, units and time flag start with usable values, so a new object needs
// only its feature classes.
class RVDirectionsExporterParams final
    : public rovadel::com::UnknownObject<IRVDirectionsExporterParams, ISupportErrorInfo>
{
  public:
    const char16_t* GetClassName() override { return u"RVDirectionsExporterParams"; }
    // GUID_NULL: the class has no class id of its own.
    HRESULT GetClassID(CLSID* classId) override;
    const char16_t* GetErrorSource() override
    {
        return u"\"tovuRovadel.RVDirectionsExporterParams\"";
    }

    // The properties, in their order, with their defaults.
    ComPtr<rovadel::host::IFeatureClass> Stops;
    // Counts only together with Facilities: the export settings need either Stops or both of
    // these.
    ComPtr<rovadel::host::IFeatureClass> Incidents;
    ComPtr<rovadel::host::IFeatureClass> Facilities;
    // Required by the export. Filling from a context takes "Routes" first and falls back to
    // "CFRoutes".
    ComPtr<rovadel::host::IFeatureClass> Routes;
    // Required together with DirectionLinesClass. Its shape field also supplies the spatial
    // reference kept in the settings.
    ComPtr<rovadel::host::IFeatureClass> DirectionPointsClass;
    ComPtr<rovadel::host::IFeatureClass> DirectionLinesClass;
    ComPtr<rovadel::host::IFeatureClass> DirectionsClass;
    rovadel::com::BstrOwner TimeAttributeName{u"Minutes"};
    rovadel::com::BstrOwner LengthAttributeName{u"Meters"};
    std::int32_t TimeAttributeUnits = 21;
    std::int32_t LengthAttributeUnits = 9;
    // Changed from its default by a context only when the solver offers the UTC time window
    // interface.
    VARIANT_BOOL UTCTimeWindows = VARIANT_FALSE;

    // IRVDirectionsExporterParams
    HRESULT get_Stops(rovadel::host::IFeatureClass** stops) override;
    HRESULT putref_Stops(rovadel::host::IFeatureClass* stops) override;
    HRESULT get_Incidents(rovadel::host::IFeatureClass** incidents) override;
    HRESULT putref_Incidents(rovadel::host::IFeatureClass* incidents) override;
    HRESULT get_Facilities(rovadel::host::IFeatureClass** facilities) override;
    HRESULT putref_Facilities(rovadel::host::IFeatureClass* facilities) override;
    HRESULT get_Routes(rovadel::host::IFeatureClass** routes) override;
    HRESULT putref_Routes(rovadel::host::IFeatureClass* routes) override;
    HRESULT get_DirectionPointsClass(rovadel::host::IFeatureClass** points) override;
    HRESULT putref_DirectionPointsClass(rovadel::host::IFeatureClass* points) override;
    HRESULT putref_DirectionLinesClass(rovadel::host::IFeatureClass* lines) override;
    HRESULT get_DirectionLinesClass(rovadel::host::IFeatureClass** lines) override;
    HRESULT get_TimeAttributeName(BSTR* name) override;
    HRESULT put_TimeAttributeName(BSTR name) override;
    HRESULT get_TimeAttributeUnits(std::int32_t* units) override;
    HRESULT put_TimeAttributeUnits(std::int32_t units) override;
    HRESULT get_LengthAttributeName(BSTR* name) override;
    HRESULT put_LengthAttributeName(BSTR name) override;
    HRESULT get_LengthAttributeUnits(std::int32_t* units) override;
    HRESULT put_LengthAttributeUnits(std::int32_t units) override;
    HRESULT get_UTCTimeWindows(VARIANT_BOOL* utc) override;
    HRESULT put_UTCTimeWindows(VARIANT_BOOL utc) override;
    HRESULT get_DirectionsClass(rovadel::host::IFeatureClass** directions) override;
    HRESULT putref_DirectionsClass(rovadel::host::IFeatureClass* directions) override;

    // ISupportErrorInfo: S_OK for IRVDirectionsExporterParams only.
    HRESULT InterfaceSupportsErrorInfo(REFIID riid) override;
};

// Keeps no fields of its own, so whatever an export needs from earlier calls has to travel in the
// parameters object.
class RVDirectionsExporter final
    : public rovadel::com::UnknownObject<IRVDirectionsExporter, ISupportErrorInfo>
{
  public:
    const char16_t* GetClassName() override { return u"RVDirectionsExporter"; }
    HRESULT GetClassID(CLSID* classId) override;
    const char16_t* GetErrorSource() override { return u"\"tovuRovadel.RVDirectionsExporter\""; }

    // IRVDirectionsExporter
    HRESULT CreateDirectionsClass(IUnknown* container,
                                  BSTR name,
                                  rovadel::host::IField* shapeTemplate,
                                  rovadel::host::IFeatureClass** directions) override;
    // The context supplies the input classes and the time flag but not the direction output
    // classes; the caller must still set those three before exporting.
    HRESULT CreateDefaultParams(rovadel::host::ISolverContext* context,
                                IRVDirectionsExporterParams** params) override;
    HRESULT Export(IRVDirectionsExporterParams* params,
                   rovadel::host::ICancelTracker* tracker) override;

    // ISupportErrorInfo: S_OK for IRVDirectionsExporter only.
    HRESULT InterfaceSupportsErrorInfo(REFIID riid) override;
};
