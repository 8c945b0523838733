#pragma once

// The geometry the engine's writers give direction points, direction lines and events, built from
// the features of the solve's traversal result (its junction and edge rows), not from the
// generator's shapes: a point at a position along a path element, the point of a direction item,
// the piece of an edge's shape a line covers, route measures of points and polylines, the copy of
// Z awareness and the coordinate resolutions of a geometry.
//
// A position on a path element is a percentage of the element's length from its start (0 to
// 100), a ratio the same divided by 100.
//
//   RouteGeometryContext geometry;
//   geometry.elementClasses = traversal;   // the traversal result's element tables
//   geometry.pathCache = run.pathCache;
//   PlacePointAtElementPosition(geometry, *path, 3, 50.0, point);
//   ReleaseRouteGeometryContext(geometry);
//
// Every operation answers an HRESULT; host failures are answered unchanged.

#include "core/CMyUnkPtr.h"
#include "host/geometry/Envelope.h"
#include "host/solver/TraversalResult.h"
#include "network/CRVPathCache.h"
#include "platform/com/ComPtr.h"
#include "platform/com/HResult.h"
#include "platform/com/IUnknown.h"

#include <array>
#include <cstdint>
#include <unordered_map>

class CDirNetworkInfoI;
class CDirSubItemI;
class CPathI;

namespace rovadel::host
{
struct IGeometry;
struct IPoint;
} // namespace rovadel::host

struct RouteGeometryContext
{
    // Answers the traversal result's feature class of an element kind (1 junctions, 2 edges).
    ComPtr<rovadel::host::ITraversalResultElementTables> elementClasses;
    // The output geometry carries route measures (M values).
    bool measures = false;
    // The largest measure a polyline may carry.
    double largestMeasure = 0.0;
    // The path-cache attribute whose values are the measures.
    std::int32_t measureAttribute = -1;
    CMyUnkPtr<CRVPathCache> pathCache;
    // The shapes read from the traversal result's classes, by element kind and row id: a run reads
    // the same edges for an item's point, its lines and each output again. Read-only for callers.
    std::unordered_map<std::uint64_t, ComPtr<rovadel::host::IGeometry>> shapes;
    // Whether a writer after the first takes what the first made of each direction item
    // (KeepItemGeometry, TakeItemGeometry): an item's point and lines are the same for every
    // output of a run.
    bool keepItems = false;
    std::unordered_map<const void*, std::array<ComPtr<rovadel::host::IGeometry>, 3>> kept;
};

// What of a direction item KeepItemGeometry keeps: its point (an event's too), its maneuver
// segment, its segment.
enum class ItemPart
{
    Point,
    ManeuverSegment,
    Segment
};

// Keeps a copy of an item's (or an event's) part as built, where the context keeps items (S_OK
// and nothing kept where it does not); item: the generator's item or event object.
HRESULT KeepItemGeometry(RouteGeometryContext& context,
                         const void* item,
                         ItemPart part,
                         rovadel::host::IGeometry* geometry);
// The copy kept of the part, handed over (the taker may change it); null when none is kept.
ComPtr<rovadel::host::IGeometry>
TakeItemGeometry(RouteGeometryContext& context, const void* item, ItemPart part);

// Releases the path cache, the traversal-result classes and the shapes read from them.
void ReleaseRouteGeometryContext(RouteGeometryContext& context) noexcept;

// The shape of row rowId of the traversal result's class of an element kind (1 junctions, 2
// edges), read once per context and shared by every caller after (not to be changed).
// E_UNEXPECTED for a missing row or one without shape, or a context without classes.
HRESULT ReadTraversalShape(RouteGeometryContext& context,
                           std::int32_t kind,
                           std::uint32_t rowId,
                           ComPtr<rovadel::host::IGeometry>& shape);

// The point of a direction item. With network information, the point at its from element and
// from position. Without, the point of the element the path cache keeps under the route id: the
// first vertex of an edge's shape, a junction's point (M aware with measure 0 when the context
// carries measures); E_UNEXPECTED when the cache keeps none or its row is missing, E_INVALIDARG
// for an element without traversal-result row.
HRESULT PlaceItemPoint(RouteGeometryContext& context,
                       const CPathI& path,
                       CDirNetworkInfoI* networkInfo,
                       rovadel::host::IPoint* point);

// The point at position (percent) along path element index, with its route measure:
// - 0 and 100 give the element's start or end junction when that has a network element id, else
//   the first or the last vertex of the edge's shape (the junction's point for a shape without
//   vertices);
// - other positions the point at that ratio along the edge's curve (3D for a Z-aware shape that
//   offers it); E_NOINTERFACE for a shape that is no curve.
// E_INVALIDARG for a missing element or one without traversal-result row.
HRESULT PlacePointAtElementPosition(RouteGeometryContext& context,
                                    const CPathI& path,
                                    std::uint32_t index,
                                    double position,
                                    rovadel::host::IPoint* point);

// The point of an event of a direction item: at its fraction along its element, as
// PlacePointAtElementPosition places it. An event without a position (its fraction is the
// largest double) stands at its item's point (PlaceItemPoint with the item's network
// information), in the tables and in the JSON sets alike.
HRESULT PlaceEventPoint(RouteGeometryContext& context,
                        const CPathI& path,
                        CDirNetworkInfoI* itemNetworkInfo,
                        CDirSubItemI& event,
                        rovadel::host::IPoint* point);

// Gives point the route measure at ratio along element index of route routeId: the measure
// attribute's value at the element's start plus ratio of its value over the element, divided by
// the attribute's factor (unscaled for a factor of 0). S_FALSE, and nothing changes, when the
// context carries no measures; E_UNEXPECTED when the attribute holds no entry for the route or
// none for the element.
HRESULT SetPointMeasure(RouteGeometryContext& context,
                        rovadel::host::IPoint* point,
                        std::uint32_t routeId,
                        std::uint32_t index,
                        double ratio);

// Makes polyline M aware and spreads the measures of (fromIndex, fromRatio) and (toIndex, toRatio),
// computed as SetPointMeasure does, over it; when either lies outside 0 to the largest measure the
// polyline's measures are dropped instead. E_UNEXPECTED for a polyline without measures face and
// for a missing entry (as SetPointMeasure).
HRESULT SetPolylineMeasures(RouteGeometryContext& context,
                            rovadel::host::IGeometry* polyline,
                            std::uint32_t routeId,
                            std::uint32_t fromIndex,
                            double fromRatio,
                            std::uint32_t toIndex,
                            double toRatio);

// Appends the piece of edgeShape between two ratios of its length to the parts of target, which
// takes the shape's Z awareness: nothing for equal ratios or a shape that is no geometry
// collection, the whole shape for 0 to 1, else the sub-curve (3D for a Z-aware shape that offers
// it). E_NOINTERFACE for a shape that is no curve.
HRESULT AppendElementSubCurve(rovadel::host::IGeometry* edgeShape,
                              double startRatio,
                              double endRatio,
                              rovadel::host::IGeometry* target);

// Appends the stretch of path from element from at fromPercent to element to at toPercent, cut
// from the traversal result's edge shapes (AppendElementSubCurve), to target: the pieces of the
// elements before element split to beforeSplit, the others to target (split at from or before it:
// all to target). E_INVALIDARG for a missing element or one without edge row; a failure of the
// geometry is answered.
HRESULT AppendRouteStretch(RouteGeometryContext& context,
                           const CPathI& path,
                           std::uint32_t from,
                           double fromPercent,
                           std::uint32_t to,
                           double toPercent,
                           rovadel::host::IGeometry* target,
                           std::uint32_t split = 0,
                           rovadel::host::IGeometry* beforeSplit = nullptr);

// Gives target (when it has the face) the Z awareness of source (not aware when null or without
// the face). S_OK when source is Z aware, S_FALSE when not; a failing read or write is answered.
HRESULT CopyZAwareness(IUnknown* source, IUnknown* target);

// The resolutions with which geometry is handed on as whole numbers: the largest absolute
// coordinate of its envelope in x and y, in z and in m, each divided by 2147483647. holder keeps
// the envelope made on first use (cleared again when making it fails).
HRESULT ComputeGeometryResolutions(ComPtr<rovadel::host::IEnvelope>& holder,
                                   rovadel::host::IGeometry* geometry,
                                   double* xyResolution,
                                   double* zResolution,
                                   double* mResolution);
