#pragma once

// The route input of a solve: the route model the generator reads (one path per route row, with
// its edge, junction and turn elements in travel order and its stops) and the per-solve caches
// filled while the paths are built.
//
//   SAgentCoreValues core;                 // time and length attributes, display of times
//   SRouteInput input;
//   HRESULT hr = BuildRouteInput(core, context, dataset, result, routes, restrictions, input);

#include "agents/AgentFailures.h"
#include "agents/RouteTiming.h"
#include "core/CMyString.h"
#include "core/CMyUnkPtr.h"
#include "network/CRVJunctionsCache.h"
#include "network/CRVPathCache.h"
#include "network/CRVResultWrap.h"
#include "network/CRVTurnsCache.h"
#include "platform/com/HResult.h"
#include "platform/com/IUnknown.h"
#include "route/CPathIm.h"
#include "route/CRouteIm.h"

#include <cstdint>

class CDirStopsCollIm;
struct SAgentCoreValues;
struct SRestrictionAttributeList;

namespace rovadel::host
{
struct INetworkAttribute;
struct INetworkDataset;
struct IRowBuffer;
struct ISolverContext;
struct ITable;
struct ITraversalResult;
} // namespace rovadel::host

struct SRouteInput
{
    CMyUnkPtr<CRouteIm> route;
    CMyUnkPtr<CRVPathCache> pathCache;
    CMyUnkPtr<CRVJunctionsCache> junctionsCache;
    CMyUnkPtr<CRVTurnsCache> turnsCache;
};

// Where the readers of a solve differ: the agents read with the defaults, the directions engine
// turns every option the other way.
struct SRouteReadOptions
{
    // Empty and null route and stop names become "<Null>"; otherwise such a name stays unset.
    bool nullNames = true;
    // A route id, or a stop's "SourceID" or "SourceOID" read for its curb approach, of a type that
    // is no number records message 113; otherwise that failure is answered without a message. A
    // stop name of a wrong type records it either way.
    bool valueMessages = true;
    // After each junction record, a path that still holds no element (its stops lie on one
    // junction) keeps that junction's element under its route id in the path cache, where the
    // route's first edge piece is kept otherwise.
    bool storeJunctionElement = false;
};

// What BuildRoutePath reads besides the route row.
struct SRoutePathContext
{
    rovadel::host::ISolverContext* solverContext = nullptr;
    IUnknown* networkDataset = nullptr;
    IUnknown* result = nullptr; // the solve's result object (traversal result and its query)
    rovadel::host::ITraversalResult* traversal = nullptr;
    CRVResultWrap* wrap = nullptr;
    CRVPathCache* pathCache = nullptr;
    CRVJunctionsCache* junctionsCache = nullptr;
    CRVTurnsCache* turnsCache = nullptr;
    std::uint32_t firstStopClass = 0;
    std::uint32_t secondStopClass = 0;
    std::int32_t timeUnits = 0;
    std::int32_t lengthUnits = 0;
    SRouteReadOptions options;
};

// Builds the route model of every row of routeTable over the solve's result object. E_POINTER for
// a null table; DIRECTIONS_E_NO_SOLVE with message 108 without stop classes; 0x80045003 with
// message 112 when the table lacks "ObjectID" or "Name"; 0x80045022 with message 113 for a route
// id that is no number; a route that fails or has no stops is left out.
HRESULT BuildRouteInput(SAgentCoreValues& core,
                        rovadel::host::ISolverContext* solverContext,
                        IUnknown* networkDataset,
                        IUnknown* result,
                        rovadel::host::ITable* routeTable,
                        const SRestrictionAttributeList& restrictions,
                        SRouteInput& input);

// Registers attribute name of the network dataset, when the wrap holds it as a column, in the
// path cache (with its unit factor; accumulated when it is a cumulative column) and, for a
// restriction, in the junctions and turns caches. Answers the attribute's units, -1 when the
// dataset has no attribute of that name (ignoring case).
std::int32_t RegisterCacheAttribute(rovadel::host::INetworkDataset* dataset,
                                    const CRVResultWrap& wrap,
                                    const CMyString& name,
                                    bool restriction,
                                    CRVPathCache& pathCache,
                                    CRVJunctionsCache& junctionsCache,
                                    CRVTurnsCache& turnsCache);

// A new path for route row `row` with its empty stops, its id read from idField and its name from
// nameField; the path cache's running values start again at 0 and the turns cache is told that a
// route starts. The id is a number (truncated toward zero); any other value answers
// DIRECTIONS_E_BAD_VALUE_TYPE (message 113 with options.valueMessages). A text is the name; null
// and empty values give "<Null>" with options.nullNames, any other value leaves no name.
HRESULT StartRoutePath(SAgentCoreValues& core,
                       rovadel::host::IRowBuffer* row,
                       std::int32_t idField,
                       std::int32_t nameField,
                       const SRoutePathContext& context,
                       CMyUnkPtr<CPathIm>& path,
                       CMyUnkPtr<CDirStopsCollIm>& stops);

// The path of one route: S_OK when it got stops, S_FALSE when it has no traversal or no stop.
HRESULT BuildRoutePath(SAgentCoreValues& core,
                       rovadel::host::IRowBuffer* routeRow,
                       std::int32_t routeId,
                       const SRoutePathContext& context,
                       CPathIm& path,
                       CDirStopsCollIm& stops);

// The elements from one junction record to the next: the first traversed edge piece starting at
// the junction (none of zero length), its junction entry and its turn; at the route's last
// junction the closing junction entry.
HRESULT BuildPathElements(SAgentCoreValues& core,
                          const SRVJunctionRecord& junction,
                          const SRoutePathContext& context,
                          std::int32_t stopIndex,
                          std::uint32_t routeId,
                          SRouteTimeData& timing,
                          CPathIm& path);

CMyUnkPtr<CPathElementIm> CreateJunctionElement(const SRVElementKey& record);

// The network source a traversal-result source stands for (found false for a stop class);
// E_INVALIDARG when its name matches no network source.
HRESULT MapTraversalSource(SAgentCoreValues& core,
                           rovadel::host::ITraversalResult* traversal,
                           IUnknown* networkDataset,
                           std::int32_t sourceId,
                           bool* found,
                           std::int32_t* networkSourceId);

// The dataset's first attribute whose name equals name ignoring case: S_OK; S_FALSE and null
// when there is none (or no dataset or name); a failing host call answered.
HRESULT FindDatasetAttribute(rovadel::host::INetworkDataset* dataset,
                             const char16_t* name,
                             rovadel::host::INetworkAttribute** attribute);

// Whether the context's solver is a route solver that uses time windows.
bool UsesTimeWindows(rovadel::host::ISolverContext* context);

// The stop class ids among the traversal result's input sources: "Stops" (both), "Incidents"
// (first), "Facilities" (second). S_FALSE when either is missing.
HRESULT FindStopClassIds(rovadel::host::ITraversalResult* traversal,
                         std::uint32_t* first,
                         std::uint32_t* second);
