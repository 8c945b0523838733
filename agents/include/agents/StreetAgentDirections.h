#pragma once

// The route command's directions through the street-directions agent, the road rovadel route
// takes: the agent put into the solve's agent set, initialised with the solve's context, set up
// with the command's options as the session of agents/RouteDirections.h is, executed, and its
// container read as the same lines; the directions XML document of the run on request.
//
//   SolvedRoute solved = SolveRouteWithContext(network, stops, routeOptions);
//   DirectionsReport report = StreetAgentRouteDirections(solved, options, {"route.xml"});

#include "agents/RouteDirections.h"

#include <string>

namespace rovadel::directions
{
struct StreetAgentOutput
{
    // The file the container saves its directions XML document to (SaveAsXML); empty: none;
    // "-": the document's text into xml instead.
    std::string xmlFile;
};

struct StreetAgentReport : DirectionsReport
{
    std::string xml; // UTF-8; the document when xmlFile is "-"
};

// Throws DirectionsError (UnknownStyleError for a style the configuration lacks), saying what
// failed with the agent's error description when Execute or the document fails.
StreetAgentReport StreetAgentRouteDirections(const host::osm::SolvedRoute& solved,
                                             const DirectionsOptions& options,
                                             const StreetAgentOutput& output = {});
} // namespace rovadel::directions
