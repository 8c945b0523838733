#pragma once

// The route command's files written by the directions engine, on the solve whose directions it
// prints (its street-directions agent already in the solve's agent set, whose settings the
// engine's parameters start from): "Direction Points" and "Direction Lines" into the feature
// dataset "Rovadel" of a GeoPackage, and both JSON feature sets in one document, all in one
// Generate.
//
//   SolvedRoute solved = SolveRouteWithContext(network, stops, routeOptions);
//   StreetAgentRouteDirections(solved, options);            // the printed directions
//   RouteOutputsReport written = WriteRouteOutputs(solved, options, {"out.gpkg", "out.json"});

#include "agents/RouteDirections.h"
#include "host/import/NetworkRoute.h"

#include <string>
#include <vector>

namespace rovadel::directions
{
struct RouteOutputs
{
    // A GeoPackage (missing: created) that receives "Direction Points" and "Direction Lines" in
    // its feature dataset "Rovadel", in the network's spatial reference; empty: none.
    std::string geoPackage;
    // A file that receives {"directionPoints": ..., "directionLines": ...}, each member a feature
    // set as the engine writes it; empty: none.
    std::string json;

    bool Any() const { return !geoPackage.empty() || !json.empty(); }
};

struct RouteOutputsReport
{
    std::vector<std::string> notices; // the engine's warnings, for standard error
    std::vector<std::string> written; // one line per file written, with its row counts
};

// Generates the solve's directions once through the engine into the files of outputs. On failure
// a GeoPackage it created is removed again (one that existed keeps what was made in it) and no
// JSON document is written: throws DirectionsError saying why (a class name in use names the
// class and the file, before anything is changed; a failing engine call gives the engine's
// message).
RouteOutputsReport WriteRouteOutputs(const host::osm::SolvedRoute& solved,
                                     const DirectionsOptions& options,
                                     const RouteOutputs& outputs);
} // namespace rovadel::directions
