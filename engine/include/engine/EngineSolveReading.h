#pragma once

// How the directions engine reads the solve its parameters name: the solver's settings, the
// traversal result (through a wrapped result too), the stop classes, the route class and one path
// of the call's route per route row, with its elements and stops. Paths, elements and stops are
// read by the agents' routines (agents/RouteInput.h, agents/StopReading.h) with the engine's
// options: names stay unset rather than "<Null>", only a stop name of a wrong type carries
// message 113, and a route whose stops lie on one junction keeps that junction's element under
// its route id. Unlike the agents, the engine stops at the first failure.
//
//   ReadEngineSolverSettings(run);                    // the run's context is set
//   GetEngineSolveResult(run, tracker);
//   wrap->Init(run.traversal.Get(), run.restrictions); // and the run's caches over the wrap
//   FindEngineStopClassIds(run);
//   FindEngineRouteClass(run.context.Get(), routes.Put());
//   ReadAllEngineRoutes(routes.Get(), idField, nameField, run, *wrap, *route);

#include "agents/RouteInput.h"
#include "engine/EngineRunState.h"
#include "platform/com/HResult.h"
#include "platform/com/IUnknown.h"

#include <cstdint>

class CDirStopI;
class CDirStopsCollIm;
class CPathIm;
class CRouteIm;
class CRVResultWrap;
struct SRVJunctionRecord;
struct SRouteTimeData;

namespace rovadel::host
{
struct ICancelTracker;
struct IFeatureClass;
struct IRowBuffer;
struct ISet;
struct ISolverContext;
} // namespace rovadel::host

// The options of the agents' routines as the engine reads.
inline constexpr SRouteReadOptions kEngineReadOptions{false, false, true};

// The run's solver, the impedance attribute name of its settings and the output shape kind of the
// first solver face (route, closest facility, third kind) that answers one. E_UNEXPECTED without
// settings, E_FAIL when no face answers an output shape kind, a failing host call's HRESULT.
HRESULT ReadEngineSolverSettings(EngineRunState& run);

// The traversal result of the run's context's result object into the run. A result that stands
// for another context's (IResultContextWrapper) makes that context the run's and is read in its
// place. A traversal result whose element tables are not populated is updated with tracker first.
// E_UNEXPECTED without result object, traversal result or valid solve; a failing host call's
// HRESULT.
HRESULT GetEngineSolveResult(EngineRunState& run, rovadel::host::ICancelTracker* tracker);

// The stop classes' source ids among the run's traversal result: "Incidents" first and
// "Facilities" second for a closest-facility solver, "Stops" twice for a route solver.
// E_UNEXPECTED for another solver or a missing source.
HRESULT FindEngineStopClassIds(EngineRunState& run);

// The context's first class named "Routes" or "CFRoutes" (exact names, class order) as a feature
// class. E_UNEXPECTED when there is none.
HRESULT FindEngineRouteClass(rovadel::host::ISolverContext* context,
                             rovadel::host::IFeatureClass** routeClass);

// A path of route for every row of routeClass, in cursor order (BuildEngineRouteInput).
HRESULT ReadAllEngineRoutes(rovadel::host::IFeatureClass* routeClass,
                            std::int32_t idField,
                            std::int32_t nameField,
                            EngineRunState& run,
                            CRVResultWrap& wrap,
                            CRouteIm& route);

// A path of route for every member of selected that is a row, in the set's order; other members
// are skipped.
HRESULT ReadSelectedEngineRoutes(rovadel::host::ISet* selected,
                                 std::int32_t idField,
                                 std::int32_t nameField,
                                 EngineRunState& run,
                                 CRVResultWrap& wrap,
                                 CRouteIm& route);

// The path of one route row, added to route when it holds stops. E_POINTER for a null row;
// DIRECTIONS_E_BAD_VALUE_TYPE (no message) for a route id that is no number; a path's failure.
HRESULT BuildEngineRouteInput(rovadel::host::IRowBuffer* row,
                              std::int32_t idField,
                              std::int32_t nameField,
                              EngineRunState& run,
                              CRVResultWrap& wrap,
                              CRouteIm& route);

// The elements and stops of route routeId into path: S_OK when the path holds stops, S_FALSE when
// the route has none. A stop name of a wrong type answers DIRECTIONS_E_BAD_VALUE_TYPE with
// message 113 reported through the run's engine.
HRESULT BuildEngineRoutePath(EngineRunState& run,
                             rovadel::host::IRowBuffer* row,
                             std::int32_t routeId,
                             CRVResultWrap& wrap,
                             CPathIm& path,
                             CDirStopsCollIm& stops);

// The agents' ReadStopFields with the engine's options, for the stop of junction on the route
// that timing follows; a stop name of a wrong type is reported through the run's engine.
HRESULT ReadEngineStopFields(EngineRunState& run,
                             CRVResultWrap& wrap,
                             SRouteTimeData& timing,
                             const SRVJunctionRecord& junction,
                             CDirStopI& stop,
                             bool* waypoint);

// The network source of a traversal-result source, through the run's own source map.
HRESULT MapEngineTraversalSource(EngineRunState& run,
                                 std::int32_t sourceId,
                                 bool* found,
                                 std::int32_t* networkSourceId);
