#pragma once

// The generated directions of a route written as "Direction Points" and "Direction Lines" rows:
// one point row for each direction item that has maneuver information and one for each of its
// events, and for each such item with network place up to two line rows (its maneuver segment
// and its segment) that name the item's point row. The geometry comes from the solve's traversal
// result (engine/RouteGeometry.h), not from the generator's shapes.
//
//   DirectionFeaturesOutput output{&geometry, spatialReference};
//   DirectionStopSources sources;          // the stop classes, their id fields and class ids
//   sources.lookup = ...;                  // the lookup's values for the path's route id
//   WriteRouteDirectionFeatures(output, sources, *path, pointsSchema, linesSchema);
//   // or every path of a route, through the engine parameters' inputs and lookup:
//   WriteDirectionFeatures(output, inputs, lookup, facilitiesId, incidentsId, points, lines,
//   route);
//
// Within a path the sequence numbers run 1, 2, 3 ... over items and their events in order; an
// item without maneuver information writes nothing and leaves its number out.

#include "engine/RVDirectionLinesClass.h"
#include "engine/RVDirectionPointsClass.h"
#include "engine/RouteGeometry.h"
#include "host/geodatabase/Tables.h"
#include "host/geometry/PointCollection.h"
#include "host/geometry/SpatialReference.h"
#include "platform/com/Automation.h"
#include "platform/com/ComPtr.h"
#include "platform/com/HResult.h"

#include <cstdint>

class CDirManeuverInfoI;
class CRouteI;
struct IRVDirectionsInputs;
struct IRVDirectionsLookup;
class CDirNetworkInfoI;
class CLngTextI;
class CPathI;

// Where the rows' geometry comes from, and the spatial reference every written geometry gets.
struct DirectionFeaturesOutput
{
    RouteGeometryContext* geometry = nullptr;
    ComPtr<rovadel::host::ISpatialReference> spatialReference;
};

// The directions lookup's values for one route id: first for facility stops, second for incident
// stops of a closest-facility solve.
struct DirectionLookupEntry
{
    bool used = false; // the lookup is not empty
    bool hasFirst = false;
    std::uint32_t first = 0;
    bool hasSecond = false;
    std::uint32_t second = 0;
};

// The classes the stops of a path come from, the position of each class's id field ("StopOID",
// "IncidentOID", "FacilityOID"; -1 for none) and the input-class ids that tell a stop's kind (both
// the stops class's for a route solve).
struct DirectionStopSources
{
    ComPtr<rovadel::host::IFeatureClass> stops;
    ComPtr<rovadel::host::IFeatureClass> incidents;
    ComPtr<rovadel::host::IFeatureClass> facilities;
    std::int32_t stopsIdField = -1;
    std::int32_t incidentsIdField = -1;
    std::int32_t facilitiesIdField = -1;
    std::uint32_t facilitiesClassId = 0;
    std::uint32_t incidentsClassId = 0;
    DirectionLookupEntry lookup;
};

// The insert cursor and feature buffer of one output class for one path, and the object id of
// the row inserted last.
struct FeatureInserter
{
    FeatureInserter();
    ~FeatureInserter();
    FeatureInserter(const FeatureInserter&) = delete;
    FeatureInserter& operator=(const FeatureInserter&) = delete;

    VARIANT objectId;
    ComPtr<rovadel::host::IFeatureCursor> cursor;
    ComPtr<rovadel::host::IFeatureBuffer> buffer;
};

// An insert cursor and a new feature buffer of the schema's bound class into inserter, whose
// object id is cleared. The failure of either request is answered (E_UNEXPECTED for an unbound
// schema).
HRESULT OpenFeatureInserter(const RVDirectionClass& schema, FeatureInserter& inserter);

// Writes row into the inserter's feature buffer and inserts it; the new row's object id goes into
// the inserter. The first failure is answered.
HRESULT InsertFeatureRow(RVDirectionFeatureBuffer& row, FeatureInserter& inserter);

// A new, empty host polyline as its geometry collection; null on failure.
ComPtr<rovadel::host::IGeometryCollection> CreatePolylineObject();

// The "DirectionPointType" of a generator maneuver code (the public maneuver type plus one; 1 is
// unknown): a table over the codes 1 to 32, 0 "Unknown" outside.
std::int32_t DirectionPointTypeOfManeuver(std::uint32_t code) noexcept;

// The points buffer value a text of that tag goes to (DisplayText, Name, AlternateName,
// IntersectingName, ExitName, BranchName, TowardName); -1 for a tag written nowhere.
std::int32_t DirectionPointTextValue(std::uint32_t tag) noexcept;
// The name of that field ("DisplayText", "Name" ...), as the JSON points carry it; null for a tag
// written nowhere.
const char16_t* DirectionPointTextField(std::uint32_t tag) noexcept;

// "DirectionPointType" of the maneuver information (a missing type reads as 1). S_OK.
HRESULT SetDirectionPointType(CDirManeuverInfoI& maneuver, RVDirectionPointsFeatureBuffer& row);

// Each text of texts into the value of its tag, in order: a later text of one value replaces an
// earlier one. S_OK; nothing for null texts. Throws std::bad_alloc.
HRESULT SetDirectionPointTexts(CLngTextI* texts, RVDirectionPointsFeatureBuffer& row);

// The stretch of route a direction item covers, cut from the traversal result's edge shapes of
// its elements f to t (from its from position on f to its to position on t): the pieces of the
// elements before its middle element onto maneuverSegment, the rest onto segment; with measures
// over the stretch (or over its two parts). E_INVALIDARG for a missing element or one without
// edge row; a failure of the geometry is answered.
HRESULT BuildDirectionLineGeometry(RouteGeometryContext& geometry,
                                   const CPathI& path,
                                   CDirNetworkInfoI& networkInfo,
                                   rovadel::host::IGeometry* maneuverSegment,
                                   rovadel::host::IGeometry* segment);

// The values of one line of a direction item: its maneuver segment (type 2: the maneuver segment's
// metres and minutes, levels from the start to the middle level) or its segment (type 1: levels
// from the middle to the end level); each level with whether the item has it.
struct DirectionLineValues
{
    tovuDirectionLineType type;
    double meters;
    double minutes;
    bool hasFromLevel;
    std::int32_t fromLevel;
    bool hasToLevel;
    std::int32_t toLevel;
};

DirectionLineValues DirectionLineValuesOf(CDirNetworkInfoI& networkInfo,
                                          tovuDirectionLineType type);

// The line rows of a direction item, right after its point row (whose object id the inserter
// holds): the maneuver segment (type 2) and then the segment (type 1), each only when its
// polyline has a part, with the item's metres, minutes and levels (each level only when present).
HRESULT WriteDirectionLineRows(CDirNetworkInfoI& networkInfo,
                               std::uint32_t routeId,
                               const VARIANT& pointObjectId,
                               rovadel::host::IGeometry* maneuverSegment,
                               rovadel::host::IGeometry* segment,
                               RVDirectionLineFeatureBuffer& row,
                               FeatureInserter& lines);

// The rows of one path, through the two bound schemas. An event without a position on its element
// is placed at its item's point. A failure is answered at once; the rows written before stay.
HRESULT WriteRouteDirectionFeatures(DirectionFeaturesOutput& output,
                                    const DirectionStopSources& sources,
                                    const CPathI& path,
                                    const RVDirectionPointsClass& pointsSchema,
                                    const RVDirectionLinesClass& linesSchema);

// Every path of route written through the two output classes, bound by schemas of the inputs'
// flags (closest facility, id fields) and the lookup's use, with both classes in load mode: the
// lines class switched on first and off last. The first failure ends the walk and is answered
// (with the load mode switched off again); E_UNEXPECTED for a null input, lookup, class or route;
// a binding's failure; a failure to store what was loaded.
HRESULT WriteDirectionFeatures(DirectionFeaturesOutput& output,
                               IRVDirectionsInputs* inputs,
                               IRVDirectionsLookup* lookup,
                               std::uint32_t facilitiesClassId,
                               std::uint32_t incidentsClassId,
                               rovadel::host::IFeatureClass* points,
                               rovadel::host::IFeatureClass* lines,
                               const CRouteI* route);
