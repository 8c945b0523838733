#pragma once

// The generated directions of a route written as two JSON feature sets, for web clients: the
// direction points (one point feature for each direction item that has maneuver information and
// one for each event of an item with network place) and the direction lines (for each such item
// with network place up to two polyline features, its maneuver segment and its segment, that name
// the item's point). Their attributes carry the field names and values of the "Direction Points"
// and "Direction Lines" tables (engine/DirectionFeatures.h), the geometry comes from the solve's
// traversal result (engine/RouteGeometry.h), written through the host's JSON converter.
//
//   DirectionsJsonContext json;
//   json.routeSpatialReference = run.contextSpatialReference;
//   json.outputSpatialReference = run.outputSpatialReference;
//   json.geometry = &geometry;                 // the run's route-geometry context
//   json.options = jsonOptions;                // the parameters' JsonOptions, may be null
//   json.closestFacility = run.firstClassId != run.secondClassId;
//   WriteDirectionsJson(json, run.secondClassId, run.firstClassId, points, lines, route);
//
// Options (each through the variant's boolean conversion; absent, empty or null: false):
// "returnZ" gives the lines set "hasZ": true and the converters Z values of Z-aware geometries;
// "SkipFieldAliases" leaves out both sets' "fieldAliases".
//
// Numbering: point object ids and line object ids run 1, 2, 3 ... across all routes of a call;
// "Sequence" runs 1, 2, 3 ... over the points of one route (items and their events); a line's
// "DirectionPointID" is the "ObjectID" of its item's point.
//
// Every operation answers an HRESULT: the first failing call ends the writing and is answered,
// the writers keep what was written up to it.

#include "engine/RouteGeometry.h"
#include "host/Json.h"
#include "host/geometry/SpatialReference.h"
#include "host/solver/TraversalResult.h"
#include "platform/com/ComPtr.h"
#include "platform/com/HResult.h"

#include <cstdint>

class CDirItemI;
class CDirNetworkInfoI;
class CLngTextI;
class CPathI;
class CRouteI;

namespace rovadel::host
{
struct IGeometry;
struct IPoint;
} // namespace rovadel::host

// What one call writes with.
struct DirectionsJsonContext
{
    // The spatial reference of the traversal result's geometry, which points and polylines are
    // built in.
    ComPtr<rovadel::host::ISpatialReference> routeSpatialReference;
    // Each set's "spatialReference", into which every geometry is projected (null: geometries stay
    // in the route's, which the sets then name).
    ComPtr<rovadel::host::ISpatialReference> outputSpatialReference;
    // The traversal result's classes, the measures and the path cache.
    RouteGeometryContext* geometry = nullptr;
    // The engine parameters' JsonOptions; null for none.
    ComPtr<rovadel::host::IPropertySet> options;
    // The facilities class id differs from the incidents class id: the points' aliases name
    // "FacilityID" and "IncidentID" in place of "StopID".
    bool closestFacility = false;

    // Filled while writing: the last spatial reference of a geometry found to be (or not to be)
    // of the output's system, held so that its address stays its own. The item points hold the
    // traversal result's reference, another object than the output's of the same system in most
    // runs; a geometry of the output's system needs no projection.
    struct OutputSystemMemo
    {
        ComPtr<rovadel::host::ISpatialReference> reference;
        ComPtr<rovadel::host::ISpatialReference> output;
        bool sameSystem = false;
    };
    mutable OutputSystemMemo outputSystem;
};

// Both feature sets of every path of route: the points set on pointsWriter, then the lines set on
// linesWriter. One converter (ids::CLSID_JsonConverter) per set, created before anything is
// written: a failed creation, a converter without its geometry face, or (with options) without its
// options face or refusing them, and an option without boolean value are answered with nothing
// written. E_UNEXPECTED for a null writer, route or geometry context.
HRESULT WriteDirectionsJson(const DirectionsJsonContext& context,
                            std::uint32_t facilitiesClassId,
                            std::uint32_t incidentsClassId,
                            rovadel::host::IJSONWriter* pointsWriter,
                            rovadel::host::IJSONWriter* linesWriter,
                            const CRouteI* route);

// The steps of WriteDirectionsJson.

// The point features of one path into the open "features" array; pointObjectId counts across
// calls. E_UNEXPECTED for a null writer or converter. A path without directions writes nothing.
HRESULT WriteRoutePointFeatures(const DirectionsJsonContext& context,
                                rovadel::host::IJSONConverterGeometry* converter,
                                std::uint32_t facilitiesClassId,
                                std::uint32_t incidentsClassId,
                                rovadel::host::IJSONWriter2* writer,
                                const CPathI& path,
                                std::uint32_t& pointObjectId);

// The event point features of one item (none when the item has no network information), placed
// with point; "Level" the item's start level when levels is set and the item has one.
HRESULT WriteEventPointFeatures(const DirectionsJsonContext& context,
                                rovadel::host::IJSONConverterGeometry* converter,
                                rovadel::host::IJSONWriter2* writer,
                                const CPathI& path,
                                rovadel::host::IPoint* point,
                                CDirItemI& item,
                                std::int32_t routeId,
                                bool levels,
                                std::uint32_t& sequence,
                                std::uint32_t& pointObjectId);

// The stop members of an item at a stop (an arrival, kind 8, at stop index + 1; a departure, kind
// 9, at its stop index): "Name", then "StopID", "IncidentID" or "FacilityID" by the stop's input
// class (none for another class). Nothing for other kinds, or when the path has no such stop.
HRESULT WriteStopAttributes(rovadel::host::IJSONWriter2* writer,
                            std::uint32_t facilitiesClassId,
                            std::uint32_t incidentsClassId,
                            const CPathI& path,
                            CDirItemI& item);

// One string member per text whose tag has a points field (DirectionPointTextField), in text
// order: several texts of one field each write a member. Nothing for null texts.
HRESULT WriteTextAttributes(rovadel::host::IJSONWriter2* writer, CLngTextI* texts);

// The points' "fieldAliases" object (the stop entries by the closest-facility flag).
HRESULT WritePointFieldAliases(const DirectionsJsonContext& context,
                               rovadel::host::IJSONWriter* writer);

// The line features of one path into the open "features" array; lineObjectId counts across calls,
// directionPointId follows the points the points set gave the path's items (start it at the
// object id before the path's first point). E_UNEXPECTED for a null writer or converter.
HRESULT WriteRouteLineFeatures(const DirectionsJsonContext& context,
                               rovadel::host::IJSONConverterGeometry* converter,
                               rovadel::host::IJSONWriter2* writer,
                               const CPathI& path,
                               std::uint32_t& lineObjectId,
                               std::uint32_t& directionPointId);

// One line feature: the maneuver segment ("DirectionLineType" 2, levels start to middle) or the
// segment (1, middle to end), with the item's metres and minutes; each level only when levels is
// set and the network information has it.
HRESULT WriteManeuverSegmentLine(rovadel::host::IJSONWriter2* writer,
                                 rovadel::host::IJSONConverterGeometry* converter,
                                 std::int32_t routeId,
                                 std::uint32_t lineObjectId,
                                 std::uint32_t directionPointId,
                                 rovadel::host::IGeometry* polyline,
                                 bool levels,
                                 CDirNetworkInfoI& networkInfo);
HRESULT WriteSegmentLine(rovadel::host::IJSONWriter2* writer,
                         rovadel::host::IJSONConverterGeometry* converter,
                         std::int32_t routeId,
                         std::uint32_t lineObjectId,
                         std::uint32_t directionPointId,
                         rovadel::host::IGeometry* polyline,
                         bool levels,
                         CDirNetworkInfoI& networkInfo);
