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
// PathOfRecords makes a path of edge elements with the given records (and junction elements
// 1000 + i around them), for tests that need a path but no solve.

#include "core/CMyUnkPtr.h"
#include "platform/com/IUnknown.h"
#include "route/CPathIm.h"
#include "route/CRouteIm.h"
#include "route/SNetworkElement.h"

#include <cstdint>
#include <vector>

namespace rovadel::test
{
CMyUnkPtr<CPathIm> BuildPathFromSolve(IUnknown* result, std::int32_t routeId);
CMyUnkPtr<CRouteIm> BuildRouteFromSolve(IUnknown* result, const std::vector<std::int32_t>& routes);

CMyUnkPtr<CPathIm> PathOfRecords(const std::vector<SNetworkElement>& edges);
} // namespace rovadel::test
