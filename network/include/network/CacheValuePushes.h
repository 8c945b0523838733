#pragma once

// The per-solve cache values of one route pushed into the evaluators of the network-provided
// attribute collection, where they take the place of computed values. The directions network
// runs the three pushes, in this order, when it is given a route; they never fail.

#include "core/CMyIntMap.h"

#include <cstdint>

class CDirectionsNetworkI;
class CNetworkAttributeColl;
class CRVJunctionsCache;
class CRVPathCache;
class CRVTurnsCache;

// For each path-cache attribute that the collection names (ignoring case, first match) and that
// has an item for routeId: value p at element index p (route element p is edge p). An attribute
// whose name the collection lacks is skipped; the later ones are still pushed.
void PushPathCacheValues(CRVPathCache& cache,
                         std::uint32_t routeId,
                         const CNetworkAttributeColl& attributes);

// The same for the junctions cache: value p goes to the from junction of route element p
// (network.GetEdgeJunctions(p), which indexes that junction when needed).
void PushJunctionCacheValues(CRVJunctionsCache& cache,
                             std::uint32_t routeId,
                             const CNetworkAttributeColl& attributes,
                             CDirectionsNetworkI& network);

// Empties turnIds, then the same for the turns cache: each position whose turn the traversal
// result had goes to the element index of its turn (network.FindElement of a turn record with
// the turn's element id), and turnIds maps the turn's element id to that index.
void PushTurnCacheValues(CRVTurnsCache& cache,
                         std::uint32_t routeId,
                         const CNetworkAttributeColl& attributes,
                         CDirectionsNetworkI& network,
                         CMyIntMap<std::uint32_t>& turnIds);
