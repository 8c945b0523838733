#pragma once

// The directions exporter (RVDirectionsExporter, ProgID "tovuRovadel.RVDirectionsExporter") and
// its parameters: the "Direction Points" and "Direction Lines" rows of a solve condensed into the
// "Directions" class, one multipoint row per route with its totals, start and end times and its
// direction items as a JSON list in the blob field "Directions".
//
//   ComPtr<IRVDirectionsExporter> exporter;                 // through the class factory
//   ComPtr<IRVDirectionsExporterParams> params;
//   exporter->CreateDefaultParams(context, params.Put());   // Stops, Routes ... from the context
//   exporter->CreateDirectionsClass(dataset, nullptr, shapeTemplate, directions.Put());
//   params->putref_DirectionPointsClass(points);            // as the engine wrote them
//   params->putref_DirectionLinesClass(lines);
//   params->putref_DirectionsClass(directions);
//   exporter->Export(params.Get(), tracker);                // tracker may be null
//
// The exporter answers HRESULTs only and never sets error information. Getters of the parameters
// answer E_POINTER for a null out pointer; texts come as new copies, objects with one more
// reference (null when none is held); putters store what they are given unchecked.

#include "platform/com/Automation.h"
#include "platform/com/IUnknown.h"

#include <cstdint>

namespace rovadel::host
{
struct ICancelTracker;
struct IFeatureClass;
struct IField;
struct ISolverContext;
} // namespace rovadel::host

struct IRVDirectionsExporterParams : IUnknown
{
    ROVADEL_INTERFACE(IRVDirectionsExporterParams, "400BBDB4-4EFD-4918-8DD9-33A262D3E8C2");

    virtual HRESULT get_Stops(rovadel::host::IFeatureClass** stops) = 0;
    virtual HRESULT putref_Stops(rovadel::host::IFeatureClass* stops) = 0;
    virtual HRESULT get_Incidents(rovadel::host::IFeatureClass** incidents) = 0;
    virtual HRESULT putref_Incidents(rovadel::host::IFeatureClass* incidents) = 0;
    virtual HRESULT get_Facilities(rovadel::host::IFeatureClass** facilities) = 0;
    virtual HRESULT putref_Facilities(rovadel::host::IFeatureClass* facilities) = 0;
    // The route class whose rows are exported ("Routes", or "CFRoutes" of a closest-facility
    // solve).
    virtual HRESULT get_Routes(rovadel::host::IFeatureClass** routes) = 0;
    virtual HRESULT putref_Routes(rovadel::host::IFeatureClass* routes) = 0;
    virtual HRESULT get_DirectionPointsClass(rovadel::host::IFeatureClass** points) = 0;
    virtual HRESULT putref_DirectionPointsClass(rovadel::host::IFeatureClass* points) = 0;
    virtual HRESULT putref_DirectionLinesClass(rovadel::host::IFeatureClass* lines) = 0;
    virtual HRESULT get_DirectionLinesClass(rovadel::host::IFeatureClass** lines) = 0;
    // The cost attribute whose "Total_", "Attr_", "Wait_" and "Violation_" fields hold times
    // ("Minutes" in a new object), and its tovuRVU units (21, minutes).
    virtual HRESULT get_TimeAttributeName(BSTR* name) = 0;
    virtual HRESULT put_TimeAttributeName(BSTR name) = 0;
    virtual HRESULT get_TimeAttributeUnits(std::int32_t* units) = 0;
    virtual HRESULT put_TimeAttributeUnits(std::int32_t units) = 0;
    // The same for lengths ("Meters", units 9, metres).
    virtual HRESULT get_LengthAttributeName(BSTR* name) = 0;
    virtual HRESULT put_LengthAttributeName(BSTR name) = 0;
    virtual HRESULT get_LengthAttributeUnits(std::int32_t* units) = 0;
    virtual HRESULT put_LengthAttributeUnits(std::int32_t units) = 0;
    // VARIANT_TRUE when the stops' time windows are UTC already (else they are local times and
    // are shifted by the point's offset from UTC).
    virtual HRESULT get_UTCTimeWindows(VARIANT_BOOL* utc) = 0;
    virtual HRESULT put_UTCTimeWindows(VARIANT_BOOL utc) = 0;
    virtual HRESULT get_DirectionsClass(rovadel::host::IFeatureClass** directions) = 0;
    virtual HRESULT putref_DirectionsClass(rovadel::host::IFeatureClass* directions) = 0;
};

struct IRVDirectionsExporter : IUnknown
{
    ROVADEL_INTERFACE(IRVDirectionsExporter, "AD179ED0-DC6A-4477-A545-183B1E13E4DC");

    // Creates an empty "Directions" class (name null: "Directions") in a feature dataset, its
    // shape field made from a copy of shapeTemplate. E_POINTER for a null out pointer,
    // E_INVALIDARG without a template or for one that cannot be copied, E_NOTIMPL for a
    // workspace, E_UNEXPECTED for anything else; a failing host call's HRESULT.
    virtual HRESULT CreateDirectionsClass(IUnknown* container,
                                          BSTR name,
                                          rovadel::host::IField* shapeTemplate,
                                          rovadel::host::IFeatureClass** directions) = 0;
    // New parameters filled from the context's classes and solver. No object on failure.
    virtual HRESULT CreateDefaultParams(rovadel::host::ISolverContext* context,
                                        IRVDirectionsExporterParams** params) = 0;
    // One "Directions" row per row of the parameters' route class, in its order. A failure, or
    // E_ABORT when the tracker says stop before a route, ends the export; the rows written before
    // stay.
    virtual HRESULT Export(IRVDirectionsExporterParams* params,
                           rovadel::host::ICancelTracker* tracker) = 0;
};
