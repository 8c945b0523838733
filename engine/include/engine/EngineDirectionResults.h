#pragma once

// The engine's result objects of its generated routes: when the caller puts a street-directions or
// a compact-directions container into the parameters, each generated path of a run becomes one
// RVStreetDirections or one RVCompactStreetDirections in it, built as the directions agents build
// theirs (agents/StreetDirectionsBuilding.h, agents/CompactResultBuilding.h), with the run's
// spatial references and output type and, for compact geometry, the run's route geometry
// (engine/RouteGeometry.h) in place of the agents' route sub-curves.
//
//   EngineConversionSettings settings;
//   settings.networkReference = run.contextSpatialReference;
//   settings.outputReference = run.outputSpatialReference;
//   settings.outputType = outputType;
//   settings.geometry = &geometry;                 // the run's route-geometry context
//   for each generated path:
//       hr = BuildStreetDirectionsResult(settings, streetContainer, *path);
//       hr = BuildCompactDirectionsResult(settings, compactContainer, *path);
//   ReleaseConversionSettings(settings);
//
// A route whose conversion fails adds nothing to its container; the first failing step's HRESULT
// is answered.
//
// The engine's steps are the agents' builders with the engine's record: an item is built by
// BuildStreetDirection (every setter from its PathID on checked), its events by
// BuildDirectionEvents, its traversal result elements by AddResultElements and
// AddEdgeResultElements with the previous item kept per route (every converted item becomes it,
// also one without network information); the summary by BuildSummaryDirection. A compact item is
// built by BuildCompactDirection with the engine's geometry source (the stretch cut from the
// route geometry, measured and projected; two vertices at the item's point where nothing was
// cut; resolutions of the geometry's own envelope, no vertex reduction) and an event array for
// every item, an empty one for an item without events; the route by FillCompactRouteDirections.

#include "host/geometry/SpatialReference.h"
#include "platform/com/ComPtr.h"
#include "platform/com/HResult.h"

#include <cstdint>

class CPathI;
struct IRVCompactStreetDirectionsContainer;
struct IRVStreetDirectionsContainer;
struct RouteGeometryContext;

// What a run hands the conversions.
struct EngineConversionSettings
{
    // The network's (the solver context's) spatial reference, given to geometry read from the
    // network, and the output's, to which that geometry is projected (the network's when the
    // parameters name none).
    ComPtr<rovadel::host::ISpatialReference> networkReference;
    ComPtr<rovadel::host::ISpatialReference> outputReference;
    // tovuDOT code of the parameters' output type.
    std::int32_t outputType = 1;
    // The run's route geometry, which the compact conversion cuts its geometry from; not owned,
    // it lives as long as the run. The street conversion does not read it.
    RouteGeometryContext* geometry = nullptr;
};

// Releases both spatial references and forgets the route geometry (which the run releases).
void ReleaseConversionSettings(EngineConversionSettings& settings) noexcept;

// Adds the generated directions of path to container as a new RVStreetDirections: one
// RVStreetDirection per item, the summary, the route's id and name and its stops' names.
// E_POINTER for a null container, E_UNEXPECTED for a path that holds no generated directions,
// E_OUTOFMEMORY when an object cannot be made, else the first failing step's answer (a failing
// look-up of the container's IRVStreetDirectionsContainerImpl or Add among them).
HRESULT BuildStreetDirectionsResult(EngineConversionSettings& settings,
                                    IRVStreetDirectionsContainer* container,
                                    CPathI& path);

// Adds the generated directions of path to container as a new RVCompactStreetDirections: one
// RVCompactStreetDirection per item (its geometry cut from the route geometry of settings unless
// the output type is instructions only, its events in an array, empty for an item without events),
// the summary, the route's id and name. E_POINTER for a null container, E_UNEXPECTED for a path
// without generated directions or settings without route geometry, E_OUTOFMEMORY when an object
// cannot be made, else the first failing step's answer.
HRESULT BuildCompactDirectionsResult(EngineConversionSettings& settings,
                                     IRVCompactStreetDirectionsContainer* container,
                                     CPathI& path);
