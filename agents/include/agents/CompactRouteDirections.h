#pragma once

// Compact directions for a route solved by the route command: the session of
// agents/RouteDirections.h, the compact output settings prepared for its solve, every path
// generated and built into compact objects, and those read back as a client reads them, as text
// lines.
//
//   DirectionsReport report = CompactRouteDirections(solved, options);

#include "agents/RouteDirections.h"

namespace rovadel::directions
{
// Per route a line of the summary's totals ("Total: 0.42 mi, 1.3 min, driving 1.3 min"), then
// per maneuver its text, length, time and maneuver type ("2. Turn right on Side Street (0.10 mi,
// 0.2 min, tovuDMTRight)") and its compressed geometry on an indented line. Lengths in the
// options' units, times in minutes. Throws DirectionsError, saying what failed.
DirectionsReport CompactRouteDirections(const host::osm::SolvedRoute& solved,
                                        const DirectionsOptions& options);
} // namespace rovadel::directions
