#pragma once

// Compact directions of one generated route: an RVCompactStreetDirections with one
// RVCompactStreetDirection per item of the generator's result tree (its instruction text, typed
// texts, length, time, arrival, maneuver type, angles, events and the stretch of route it covers
// as compressed geometry) and the route's summary. The geometry is cut from the route
// (agents/RouteCurves.h), reduced, projected and encoded at the resolutions of the output settings,
// which are prepared once per preparation of the solve data from the solver, the network dataset
// and the spatial references.
//
//   SCompactOutputSettings settings;                   // the compact agent's fields
//   HRESULT hr = ReadElementGeometryMode(core, settings);
//   if (SUCCEEDED(hr))
//       hr = PrepareCompactOutputSettings(core, settings);
//   ComPtr<IRVCompactStreetDirectionsImpl> route;
//   if (SUCCEEDED(hr))
//       hr = BuildCompactRouteDirections(settings, core, *path, *directions, route.Put());
//
// The compact agent builds each route it generates here; the engine's compact results
// (engine/EngineDirectionResults.h) build theirs with FillCompactRouteDirections too, with the
// geometry they cut themselves. Every operation answers an HRESULT and throws nothing
// except the route sub-curves' runtime error ("Not implemented", for measures the path cache
// holds no value for) and std::bad_alloc.

#include "agents/RouteCurves.h"
#include "host/geometry/SpatialReference.h"
#include "host/solver/SolverContext.h"
#include "platform/com/Automation.h"
#include "platform/com/ComPtr.h"
#include "platform/com/HResult.h"

#include <cstdint>
#include <functional>
#include <string>

class CDirAgentCore;
class CDirectionsI;
class CDirItemI;
class CLngTextI;
class CPathI;
struct IRVCompactStreetDirectionImpl;
struct IRVCompactStreetDirectionImpl3;
struct IRVCompactStreetDirectionSummaryImpl;
struct IRVCompactStreetDirectionsImpl;

namespace rovadel::host
{
struct IGeometry;
struct INetworkDataset;
struct ISolverContext;
struct ISpatialReference;
} // namespace rovadel::host

// What decides the geometry of compact directions.
struct SCompactOutputSettings
{
    // Resolutions the compressed geometry is encoded with.
    double XYResolution = 1.0;
    double ZResolution = 1.0;
    double MResolution = 1.0;
    // The vertex-reduction tolerance in the network's units; 0: no reduction.
    double ReductionTolerance = 0.0;
    // Whether the geometry carries measures, and the route's accumulated attribute they come from.
    bool MeasuresOn = false;
    std::u16string MeasureAttributeName;
    // The network asks for element geometry (from the traversal result) over source features.
    VARIANT_BOOL ElementGeometryMode = VARIANT_FALSE;
};

// The largest measure of a route is this divided by the M-domain precision.
inline constexpr double kRouteMeasureSteps = 2147483648.0;

// The network's element-geometry flag into settings.ElementGeometryMode: E_UNEXPECTED when the
// core has no solver context, E_NOINTERFACE when its network query has no element-geometry mode,
// else the host's failure.
HRESULT ReadElementGeometryMode(CDirAgentCore& core, SCompactOutputSettings& settings);

// The measures, the Z resolution and the XY resolution (or, in element-geometry mode, the XY
// resolution that spreads the network's extent over 32 bits) for the core's solve and output
// spatial reference. The settings change only when every step succeeds: E_UNEXPECTED without
// solver context, E_FAIL without solver, else the first failing step's answer.
HRESULT PrepareCompactOutputSettings(CDirAgentCore& core, SCompactOutputSettings& settings);

// Measures from the impedance attribute when the solver's output shape is true shape with
// measures (MResolution 0.1 mile or 0.01 second in the attribute's units); else none and
// MResolution 1.0. E_FAIL when the impedance is not an attribute of the dataset.
HRESULT SetupRouteMeasures(IUnknown* solver,
                           rovadel::host::INetworkDataset* dataset,
                           SCompactOutputSettings& settings);

// The Z resolution of the output spatial reference (or the context's): its own, at least 0.1
// metre in its z unit outside element-geometry mode.
HRESULT ComputeZResolution(rovadel::host::ISolverContext* context,
                           rovadel::host::ISpatialReference* output,
                           SCompactOutputSettings& settings);

// The XY resolution from the solver's output precision, or 2/1609 mile in the output's units when
// no precision is set or it is finer, bounded so that the extent fits 32 bits; the reduction
// tolerance the same way in the network's units. Nothing changes for a solver without distance
// conversion.
HRESULT ComputeXYResolution(IUnknown* solver,
                            rovadel::host::INetworkDataset* dataset,
                            rovadel::host::ISpatialReference* output,
                            SCompactOutputSettings& settings);

// The largest absolute coordinate of the dataset's extent, projected to reference when given; the
// largest double when the dataset has no extent (or an empty one). E_NOINTERFACE when the dataset
// has no extent face.
HRESULT MaxAbsExtentCoordinate(rovadel::host::INetworkDataset* dataset,
                               rovadel::host::ISpatialReference* reference,
                               double* coordinate);

// The registry's "RouteMDomainPrecision" under Software\TOVU\Rovadel (HKEY_CURRENT_USER) as a
// number; 10000 when it is missing, not a whole number text, not finite or not above 0.
double ReadRouteMDomainPrecision();

// The geometry of one item, with the XY, Z and M resolutions it is encoded at.
using CompactGeometrySource = std::function<HRESULT(CDirItemI& item,
                                                    ComPtr<rovadel::host::IGeometry>& geometry,
                                                    double& xyResolution,
                                                    double& zResolution,
                                                    double& mResolution)>;

// What the item builders read besides the item: the output type (tovuDOT code), the solver
// context (for its traversal result in element-geometry mode), the route's spatial references
// (either may be null) and the route curve context of the path. The engine's build sets its own
// geometry source and asks for empty event arrays.
struct SCompactDirectionsBuild
{
    std::int32_t outputType = 1;
    ComPtr<rovadel::host::ISolverContext> context;
    ComPtr<rovadel::host::ISpatialReference> networkReference;
    ComPtr<rovadel::host::ISpatialReference> outputReference;
    RouteCurveContext curves;
    // Where each item's geometry comes from; empty: BuildCompactDirectionGeometry, encoded at the
    // output settings' resolutions.
    CompactGeometrySource geometrySource;
    // An item without events gets an empty event array (else none).
    bool emptyEventArrays = false;

    SCompactDirectionsBuild() = default;
    SCompactDirectionsBuild(const SCompactDirectionsBuild&) = delete;
    SCompactDirectionsBuild& operator=(const SCompactDirectionsBuild&) = delete;
    ~SCompactDirectionsBuild() { ReleaseRouteCurveContext(curves); }
};

// A new RVCompactStreetDirections of the path's generated directions, from the core's solve and
// settings: every item built in order, the summary, the route's id and name. With measures the
// route's spatial references are copies whose M domain runs from 0 to the largest route measure.
// E_POINTER for a null out pointer; E_UNEXPECTED without solver context; E_FAIL without the
// core's network adapter or path cache; E_OUTOFMEMORY when an object cannot be made; else the
// first failure.
HRESULT BuildCompactRouteDirections(const SCompactOutputSettings& settings,
                                    CDirAgentCore& core,
                                    CPathI& path,
                                    CDirectionsI& directions,
                                    IRVCompactStreetDirectionsImpl** route);

// Fills route, a new RVCompactStreetDirections, with the path's directions: every item built in
// order (BuildCompactDirection) and added, the summary (BuildCompactSummary in build's spatial
// references), the route's id and name. E_INVALIDARG for an item the directions cannot give, else
// the first failure.
HRESULT FillCompactRouteDirections(const SCompactOutputSettings& settings,
                                   SCompactDirectionsBuild& build,
                                   CPathI& path,
                                   CDirectionsI& directions,
                                   IRVCompactStreetDirectionsImpl& route);

// One item as a new RVCompactStreetDirection: texts and maneuver type, length, time, arrival and
// UTC offset, geometry (unless the output type is instructions only), angles and events.
// E_OUTOFMEMORY when it cannot be made, E_INVALIDARG for a text the item cannot give, else the
// first failure.
HRESULT BuildCompactDirection(const SCompactOutputSettings& settings,
                              SCompactDirectionsBuild& build,
                              CPathI& path,
                              CDirItemI& item,
                              IRVCompactStreetDirectionImpl** direction);

// The item's texts into direction: the last text of string type 0 to 2 becomes the instruction
// text (an empty one too); unless outputType is tovuDOTStandard the non-empty texts of types 7 to
// 11 and 13 to 18 are added as typed texts; other types are left out. E_INVALIDARG for a text or
// type that cannot be had, else the first failing setter's answer.
HRESULT AddCompactDirectionTexts(std::int32_t outputType,
                                 IRVCompactStreetDirectionImpl3& direction,
                                 CLngTextI* texts);

// The item's stretch of route as a polyline in the output spatial reference (or the network's): a
// two-vertex line at the route's start for an item without network information; cut from the
// traversal result's edges in element-geometry mode (from the source features when that does not
// answer S_OK), else from the source features and reduced by the tolerance (in 3D when Z aware).
// A zero-length line is projected as its point, twice.
HRESULT BuildCompactDirectionGeometry(const SCompactOutputSettings& settings,
                                      SCompactDirectionsBuild& build,
                                      CDirItemI& item,
                                      rovadel::host::IGeometry** polyline);

// True for a polyline of exactly two vertices that the host compares equal.
bool IsZeroLengthLine(rovadel::host::IGeometry* polyline);

// The route's totals and extent (in the network's spatial reference, projected to the output's;
// empty without an extent) as a new RVCompactStreetDirectionSummary. E_POINTER for a null out
// pointer, E_OUTOFMEMORY when an object cannot be made, else the projection's failure.
HRESULT BuildCompactSummary(CDirectionsI& directions,
                            rovadel::host::ISpatialReference* networkReference,
                            rovadel::host::ISpatialReference* outputReference,
                            IRVCompactStreetDirectionSummaryImpl** summary);

// A new RVCompactStreetDirections, asked for IRVCompactStreetDirectionsImpl; null on failure.
ComPtr<IRVCompactStreetDirectionsImpl> CreateCompactDirectionsObject();
