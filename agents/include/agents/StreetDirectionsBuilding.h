#pragma once

// The street directions of one generated route: an RVStreetDirections with one RVStreetDirection
// per item of the generator's result tree (its texts, maneuver point, measures, arrival, envelope,
// angles, maneuver type, events and the traversal result elements it covers), the summary
// direction and the stop names. The street-directions agent builds each route it generates here;
// the engine's street-direction objects call the same builders with a record of their own.
//
//   SStreetDirectionsBuild build;
//   build.outputType = core.OutputType;
//   HRESULT hr = ReadBuildSpatialReferences(core, build);
//   ComPtr<IRVStreetDirectionsImpl> route;
//   if (SUCCEEDED(hr))
//       hr = BuildRouteDirections(build, *path, *directions, route.Put());

#include "core/CMyUnkPtr.h"
#include "generator/CDirectionsI.h"
#include "host/geometry/SpatialReference.h"
#include "platform/com/ComPtr.h"
#include "platform/com/HResult.h"

#include <cstdint>

class CDirAgentCore;
class CPathElementI;
class CPathI;
struct IRVStreetDirectionImpl;
struct IRVStreetDirectionImpl3;
struct IRVStreetDirectionsImpl;
struct IRVTraversalResultElement;

// What the builders read besides the route: the output type (tovuDOT code), the network's and the
// output's spatial references (either may be null: geometry then keeps its reference, or is not
// projected) and the item handled last while a route's traversal result elements are collected.
// The agent's and the engine's builds differ in two rules, set here for the engine's.
struct SStreetDirectionsBuild
{
    std::int32_t outputType = 1;
    ComPtr<rovadel::host::ISpatialReference> networkReference;
    ComPtr<rovadel::host::ISpatialReference> outputReference;
    CMyUnkPtr<CDirItemI> previousItem;
    // Every setter of an item from its PathID on is checked, the first failure ending the item
    // (the agent leaves the plain value setters unchecked).
    bool checkSetters = false;
    // Every item built becomes the previous item, also one without network information (in the
    // agent such an item leaves the previous one).
    bool everyItemBecomesPrevious = false;
};

// The traversal result element kinds.
inline constexpr std::int32_t kResultElementJunction = 1;
inline constexpr std::int32_t kResultElementEdge = 2;
inline constexpr std::int32_t kResultElementTurn = 3;

// The spatial references of the core's solve and settings into build: a copy of the solver
// context's (null when it has none or it cannot be copied) and the core's output reference. The
// solver context's failure (E_UNEXPECTED without one); a failing look-up of the output reference's
// face.
HRESULT ReadBuildSpatialReferences(CDirAgentCore& core, SStreetDirectionsBuild& build);

// A new RVStreetDirections of the path's generated directions: every item built in order, the
// summary, the route's id and name and its stops' names. The first failure is answered;
// E_POINTER for a null out pointer, E_INVALIDARG for a stop the path cannot give.
HRESULT BuildRouteDirections(SStreetDirectionsBuild& build,
                             CPathI& path,
                             CDirectionsI& directions,
                             IRVStreetDirectionsImpl** route);

// One item as a new RVStreetDirection: E_OUTOFMEMORY when an object cannot be made,
// E_INVALIDARG for a text or type the item cannot give, E_UNEXPECTED for an unmapped type, the
// events' and traversal result elements' failures.
HRESULT BuildStreetDirection(SStreetDirectionsBuild& build,
                             CPathI& path,
                             CDirItemI& item,
                             IRVStreetDirectionImpl** direction);

// The route's summary as a new RVStreetDirection: its texts, total length, times, end time and
// offset and extent; no point, maneuver, angles, events or elements, PathID 0. E_POINTER when the
// direction cannot be made.
HRESULT BuildSummaryDirection(const SStreetDirectionsBuild& build,
                              CDirectionsI& directions,
                              IRVStreetDirectionImpl** summary);

// A new RVStreetDirections, asked for IRVStreetDirectionsImpl: E_OUTOFMEMORY when it cannot be
// made.
HRESULT CreateStreetDirectionsObject(IRVStreetDirectionsImpl** route);

// A traversal result element of the path element with kind, positions 0.0 and 1.0: its row in
// the traversal result, its source and source object ids. E_UNEXPECTED when the element has no
// source or source object id.
HRESULT MakeResultElement(const CPathElementI& element,
                          std::int32_t kind,
                          IRVTraversalResultElement** made);

// The traversal result elements item covers, appended to direction by the item's kind (arrival:
// the junction it ends at; the route's departure: the junction it starts at; an event: none;
// others: AddEdgeResultElements). The item then becomes build's previous item; one without
// network information adds nothing and leaves the previous item.
HRESULT AddResultElements(SStreetDirectionsBuild& build,
                          CPathI& path,
                          CDirItemI& item,
                          IRVStreetDirectionImpl3& direction);

// The junctions, turns and edges from the item's first to its last element, each edge with the
// span of its source feature the item covers. E_UNEXPECTED for an element the path cannot give
// or a previous item without network information, E_INVALIDARG when the previous item's last
// element cannot be had.
HRESULT AddEdgeResultElements(SStreetDirectionsBuild& build,
                              CPathI& path,
                              CDirNetworkInfoI& network,
                              IRVStreetDirectionImpl3& direction);
