#pragma once

// The geometry of a stretch of route: one host polyline cut from the curves of a run of path
// elements, from a first element at a fraction to a last element at a fraction (interior elements
// whole), optionally with measures from one of the path cache's attributes, with the Z and M
// awareness of its pieces and without repeated vertices at its end. The compact result builder
// makes one per direction item.
//
//   RouteCurveContext context;
//   context.Tables = tables;      // the network's source tables (CRVDirNetwork::GetTablesColl)
//   context.Path = path;
//   context.PathCache = pathCache;
//   ComPtr<IGeometry> line;
//   HRESULT hr = BuildDirectionGeometryFromElement(context, 2, 4, 0.25, 0.5, line.Put());
//   ReleaseRouteCurveContext(context);
//
// Every operation answers an HRESULT: a failing host call its own, E_INVALIDARG for a path
// element that is missing or lacks its source ids or element record, E_FAIL for a source table or
// feature shape that cannot be found, E_NOINTERFACE for a curve or polyline without a face it
// needs. A polyline made is handed out with one reference; on failure nothing is handed out.
// Measures of an element that the measure attribute holds no value for raise the runtime error
// "Not implemented" (std::bad_alloc may be raised as well).

#include "core/CMyUnkPtr.h"
#include "network/CRVPathCache.h"
#include "network/CTablesCollI.h"
#include "platform/com/HResult.h"
#include "platform/com/IUnknown.h"
#include "route/CPathElementI.h"
#include "route/CPathI.h"

#include <cstdint>

namespace rovadel::host
{
struct IGeometry;
}

struct RouteCurveContext
{
    CMyUnkPtr<CTablesCollI> Tables;
    CMyUnkPtr<CPathI> Path;
    CMyUnkPtr<CRVPathCache> PathCache;
    // Measures are written on the vertices, from the attribute below times MeasureScale.
    bool MeasuresOn = false;
    // The measure attribute's index among the path cache's attributes; -1 for none.
    std::int32_t MeasureAttribute = -1;
    double MeasureScale = 1.0;
};

// Releases the context's tables, path and path cache.
void ReleaseRouteCurveContext(RouteCurveContext& context) noexcept;

// The stretch from (first, fromFraction) to (last, toFraction), first <= last, cut from the
// source features of the path's elements.
HRESULT BuildDirectionGeometryFromElement(RouteCurveContext& context,
                                          std::uint32_t first,
                                          std::uint32_t last,
                                          double fromFraction,
                                          double toFraction,
                                          rovadel::host::IGeometry** polyline);

// The same stretch cut from the geometry the network query holds for each element: the shape of
// the row, in the query's table of edges, that the element record's traversal id names (the
// traversed piece in travel order). networkQuery is the solve's traversal result
// (its element tables, reached through ITraversalResultQuery); E_NOINTERFACE for any other
// object, the network dataset included. E_INVALIDARG for an element without traversal id.
HRESULT BuildDirectionGeometry(RouteCurveContext& context,
                               std::uint32_t first,
                               std::uint32_t last,
                               double fromFraction,
                               double toFraction,
                               IUnknown* networkQuery,
                               rovadel::host::IGeometry** polyline);

// A zero-length polyline (two equal vertices) at the start of the route: the source from-position
// of the first edge element the path cache keeps for the path's route. E_FAIL when it keeps none.
HRESULT BuildPointDirectionGeometry(RouteCurveContext& context,
                                    rovadel::host::IGeometry** polyline);

// The piece of element's source feature from fromFraction to toFraction of the element, mapped
// into the feature's positions (in travel order: an element against the digitized direction gives
// the piece reversed).
HRESULT GetElementSubCurve(RouteCurveContext& context,
                           const CPathElementI& element,
                           double fromFraction,
                           double toFraction,
                           rovadel::host::IGeometry** curve);

// The piece of curve between the two ratios of its length (measured in 3D for a Z-aware curve
// that offers it); 0 to 1 is the curve itself. A piece of fewer than 2 vertices becomes the point
// at fromFraction twice.
HRESULT GetSubCurve(rovadel::host::IGeometry* curve,
                    double fromFraction,
                    double toFraction,
                    rovadel::host::IGeometry** piece);

// Measures on the vertices from firstVertex to the end of polyline, the ones element index added,
// from the measure attribute's value at the element's start plus fromFraction of the element's
// own value to the same with toFraction. Raises "Not implemented" when the attribute holds no
// entry for the route or no value for the element.
HRESULT SetElementMeasures(RouteCurveContext& context,
                           std::uint32_t index,
                           rovadel::host::IGeometry* polyline,
                           double fromFraction,
                           double toFraction,
                           std::int32_t firstVertex);

// Makes polyline M aware and gives its vertices from firstVertex on measures from fromMeasure to
// toMeasure in proportion to the 3D distance along them (equal vertices only: spread as over a
// distance of 1, so all get fromMeasure). E_INVALIDARG for a null polyline or one without point
// collection, M or Z awareness; no vertex from firstVertex on changes nothing.
HRESULT InterpolateMeasures(rovadel::host::IGeometry* polyline,
                            double fromMeasure,
                            double toMeasure,
                            std::int32_t firstVertex);

// Switches on the target's Z awareness when the source is Z aware, and its M awareness when
// measures are on and the source is M aware; never switches either off.
HRESULT CopyZMAwareness(const RouteCurveContext& context,
                        rovadel::host::IGeometry* target,
                        rovadel::host::IGeometry* source);

// While the polyline has more than 2 vertices and its last two are equal (x, y, and z when Z
// aware), removes the second-to-last. E_NOINTERFACE without bulk vertex access.
HRESULT RemoveTrailingDuplicateVertices(rovadel::host::IGeometry* polyline);
