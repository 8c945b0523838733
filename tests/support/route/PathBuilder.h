#pragma once

// Route models for tests.
//
// BuildPathFromSolve makes the path of one route of a host solve the way the route builders of
// the agents do: per traversed edge, in travel order, an edge element (element and traversal id,
// along flag, the covered span of the edge as fractions with percents below 1e-6 stored as 0 and
// above 99.999999 as 100, source id and object id, positions on the source feature in percent,
// the stop leg); the n + 1 junctions at the edges' starts and after the last edge; each turn
// under the index of the edge it leaves. Timing and the stops collection are left out. The
// solve is read through ReadTraversedRoute; failures are reported with ADD_FAILURE.
//
//   CMyUnkPtr<CRouteIm> route = BuildRouteFromSolve(result.Get(), {1});
//
// SolveCaches holds the per-solve caches a solve's route builders fill while they build the paths:
// MakeSolveCaches wraps the traversal result with the restriction list and registers, for each
// named attribute found among the wrap's accumulated and then its other edge columns, a path-cache
// entry with the given unit factor (the time and the length attribute first, then each avoided
// restriction, which also gets a junctions-cache and a turns-cache entry when the wrap has its
// junction and turn columns). RecordPath then records a path built from the same solve, position
// by position: the edge's own value (an accumulated column as the edge's share of its running
// total) times the factor, the value of the junction the edge starts at, and the first turn
// record that leaves the edge. ReleaseWrap ends the solve as the builders do.
//
//   SolveCaches caches = MakeSolveCaches(result, list, {{u"Minutes", 60.0}, {u"Meters", 1.0}});
//   RecordPath(caches, *path);
//
// PathOfRecords makes a path of edge elements with the given records (and junction elements
// 1000 + i around them), for tests that need a path but no solve.

#include "core/CMyUnkPtr.h"
#include "network/CRVJunctionsCache.h"
#include "network/CRVPathCache.h"
#include "network/CRVResultWrap.h"
#include "network/CRVTurnsCache.h"
#include "network/SRestrictionAttributeList.h"
#include "platform/com/IUnknown.h"
#include "route/CPathIm.h"
#include "route/CRouteIm.h"
#include "route/SNetworkElement.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace rovadel::test
{
CMyUnkPtr<CPathIm> BuildPathFromSolve(IUnknown* result, std::int32_t routeId);
CMyUnkPtr<CRouteIm> BuildRouteFromSolve(IUnknown* result, const std::vector<std::int32_t>& routes);

CMyUnkPtr<CPathIm> PathOfRecords(const std::vector<SNetworkElement>& edges);

struct SolveCaches
{
    CMyUnkPtr<CRVResultWrap> wrap;
    CMyUnkPtr<CRVPathCache> path;
    CMyUnkPtr<CRVJunctionsCache> junctions;
    CMyUnkPtr<CRVTurnsCache> turns;

    void ReleaseWrap();
};
SolveCaches MakeSolveCaches(IUnknown* result,
                            const SRestrictionAttributeList& restrictions,
                            const std::vector<std::pair<std::u16string, double>>& attributes);
void RecordPath(SolveCaches& caches, const CPathIm& path);

} // namespace rovadel::test
