#pragma once

// The steps of the directions exporter (engine/IRVDirectionsExporter.h): its parameters made and
// filled from a solver context, read into the export settings, the route fields and unit
// conversions of a "Directions" row, and the route's direction items written as JSON objects.
//
//   ExportSettings settings;
//   ReadExporterParams(params, settings);
//   ComPtr<IPointCollection> multipoint;
//   CreateRouteMultipoint(settings, multipoint);
//   writer->StartArray(nullptr);
//   WriteDirectionItems(settings, routeId, writer, multipoint.Get());
//   writer->EndArray();
//
// Values are read from tables that users may edit: a null value counts as absent, and a value
// that does not convert to the type its member needs (a text "DirectionPointType", a text
// "Meters") ends the step with the conversion's HRESULT (DISP_E_TYPEMISMATCH) instead of a
// guessed value.

#include "engine/IRVDirectionsExporter.h"
#include "host/Json.h"
#include "host/geodatabase/Tables.h"
#include "host/geometry/PointCollection.h"
#include "host/geometry/SpatialReference.h"
#include "platform/com/AutomationOwners.h"
#include "platform/com/ComPtr.h"
#include "platform/com/HResult.h"

#include <array>
#include <cstddef>
#include <cstdint>

// What one export reads: the classes, the time and length attributes with their units, the
// spatial reference of the points class's shapes and whether stop time windows are UTC.
struct ExportSettings
{
    ComPtr<rovadel::host::IFeatureClass> stops;
    ComPtr<rovadel::host::IFeatureClass> incidents;
    ComPtr<rovadel::host::IFeatureClass> facilities;
    ComPtr<rovadel::host::IFeatureClass> routes;
    ComPtr<rovadel::host::IFeatureClass> points;
    ComPtr<rovadel::host::IFeatureClass> lines;
    ComPtr<rovadel::host::IFeatureClass> directions;
    rovadel::com::BstrOwner timeAttributeName;
    rovadel::com::BstrOwner lengthAttributeName;
    std::int32_t timeUnits = 0;
    std::int32_t lengthUnits = 0;
    ComPtr<rovadel::host::ISpatialReference> pointsReference;
    bool utcTimeWindows = false;
};

// A new parameter object with its defaults, filled from context. E_OUTOFMEMORY; a failure of the
// filling is answered and no object handed out. E_POINTER for a null out pointer.
HRESULT CreateExporterParams(rovadel::host::ISolverContext* context,
                             IRVDirectionsExporterParams** params);
// The context's "Stops", "Incidents", "Facilities" and "Routes" (else "CFRoutes") classes into
// params, and its solver's UTC time-window setting when the solver has one. E_UNEXPECTED for a
// null context; a failing read is answered.
HRESULT FillExporterParamsFromContext(IRVDirectionsExporterParams* params,
                                      rovadel::host::ISolverContext* context);
// The export settings of params. E_INVALIDARG for null params, without Stops and without both
// Incidents and Facilities, or without the points or lines class; E_UNEXPECTED without
// Directions or Routes class, or when the points class's shape field is not found by its name;
// a failing read is answered.
HRESULT ReadExporterParams(IRVDirectionsExporterParams* params, ExportSettings& settings);

// The route class's fields a "Directions" row reads, in this order ("Total_" and the others
// followed by the attribute names); -1 for each one absent.
enum RouteFieldNumber : std::size_t
{
    kRouteName,
    kRouteStartTime,
    kRouteEndTime,
    kRouteStartTimeUTC,
    kRouteEndTimeUTC,
    kRouteTotalTime,
    kRouteTotalWait,
    kRouteTotalViolation,
    kRouteTotalLength,
    kRouteFieldCount,
};
using RouteFields = std::array<std::int32_t, kRouteFieldCount>;
RouteFields FindRouteFields(rovadel::host::IFeatureClass* routes,
                            const char16_t* timeAttribute,
                            const char16_t* lengthAttribute);

// A time in tovuRVU units 20 to 23 (seconds to days) in minutes; false, and minutes untouched, for
// any other units.
bool ConvertTimeToMinutes(std::int32_t units, double value, double* minutes) noexcept;
// A length in tovuRVU units in metres: S_OK when the result is above 0, S_FALSE when it is 0,
// negative or not a number; units 0 give 0 and E_UNEXPECTED, units 2, 11 and above 12
// E_UNEXPECTED with meters untouched.
HRESULT ConvertLengthToMeters(std::int32_t units, double value, double* meters) noexcept;

// The empty multipoint the route's direction points are gathered in: in the points class's
// spatial reference (its points are copied as they are, and the insert into the Directions class
// projects it), Z and M aware as the Directions class's shape field.
HRESULT CreateRouteMultipoint(const ExportSettings& settings,
                              ComPtr<rovadel::host::IPointCollection>& multipoint);

// The fields of the points class an item reads, by name: "StopID", "IncidentID", "FacilityID",
// "DisplayText", "DirectionPointType", "ArrivalTime", "ArrivalUTCOffset".
enum PointFieldNumber : std::size_t
{
    kPointStopID,
    kPointIncidentID,
    kPointFacilityID,
    kPointDisplayText,
    kPointDirectionPointType,
    kPointArrivalTime,
    kPointArrivalUTCOffset,
    kPointFieldCount,
};
using PointFields = std::array<std::int32_t, kPointFieldCount>;
PointFields FindPointFields(rovadel::host::IFeatureClass* points);

// The fields of a stops, incidents or facilities class: "Attr_" + length attribute, "Attr_",
// "Violation_" and "Wait_" + time attribute, "TimeWindowStart", "TimeWindowEnd". All -1 for a null
// class.
enum StopFieldNumber : std::size_t
{
    kStopLength,
    kStopService,
    kStopViolation,
    kStopWait,
    kStopTimeWindowStart,
    kStopTimeWindowEnd,
    kStopFieldCount,
};
using StopFields = std::array<std::int32_t, kStopFieldCount>;
StopFields FindStopFields(rovadel::host::IFeatureClass* stops,
                          const char16_t* timeAttribute,
                          const char16_t* lengthAttribute);

// One JSON object per "Direction Points" row of the route (in "Sequence" order) into the array
// writer has open, each point appended to multipoint: "ID", "ParentID" (types 1000 and above),
// "DirectionType", "DisplayText", the arrival, the stop's service, wait, violation and time
// window, and the metres and minutes of the point's stop length and lines. The route's points are
// read by one search and their lines by one search per 512 points. S_OK when every row is
// written; otherwise the first failure (E_UNEXPECTED for a stop of a class the settings lack, or
// a stop time in units that do not convert): a failing search before any object is written, a
// failure of one item with the objects before it staying in the writer.
HRESULT WriteDirectionItems(const ExportSettings& settings,
                            std::int32_t routeId,
                            rovadel::host::IJSONWriter* writer,
                            rovadel::host::IPointCollection* multipoint);
