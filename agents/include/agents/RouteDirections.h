#pragma once

// Directions for a route solved by the route command: the directions network and the generator set
// up from the installed configuration over the solve's network (a session), then the solve read
// into the route model and every path generated; the result as text lines for people.
//
//   SolvedRoute solved = SolveRouteWithContext(network, stops, routeOptions);
//   DirectionsReport report = RouteDirections(solved, options);   // or, run after run:
//   DirectionsSession session = OpenDirectionsSession(solved, options);
//   report = GenerateDirections(session, solved, options);

#include "config/CDirSetupI.h"
#include "core/CMyUnkPtr.h"
#include "generator/CDirGeneratorI.h"
#include "host/import/NetworkRoute.h"
#include "network/CRVDirNetwork.h"
#include "network/SRestrictionAttributeList.h"

#include <stdexcept>
#include <string>
#include <vector>

namespace rovadel::directions
{
struct DirectionsOptions
{
    std::string style;    // empty: the configuration's default (on foot its pedestrian style)
    std::string language; // a language tag; empty: en-US
    bool kilometres = false;
    bool walking = false;
    bool details = false; // maneuver type, turn angle and cumulative length per item
};

struct DirectionsReport
{
    std::vector<std::string> notices; // for standard error
    std::vector<std::string> lines;
};

class DirectionsError : public std::runtime_error
{
  public:
    using std::runtime_error::runtime_error;
};

// A style the configuration does not have; what() lists the styles it has.
class UnknownStyleError : public DirectionsError
{
  public:
    using DirectionsError::DirectionsError;
};

// The network and the generator configured for the solve's network and the options; the notices
// of the language fallback. Throws DirectionsError (UnknownStyleError for a style the
// configuration lacks).
struct DirectionsSession
{
    SRestrictionAttributeList restrictions;
    CMyUnkPtr<CRVDirNetwork> network;
    CMyUnkPtr<CDirSetupI> setup;
    CMyUnkPtr<CDirGeneratorI> generator;
    std::vector<std::string> notices;
};
DirectionsSession OpenDirectionsSession(const host::osm::SolvedRoute& solved,
                                        const DirectionsOptions& options);

// The solve read into the route model and its paths generated. Throws DirectionsError, saying
// what failed when a generation answers a code other than 0.
DirectionsReport GenerateDirections(DirectionsSession& session,
                                    const host::osm::SolvedRoute& solved,
                                    const DirectionsOptions& options);

// OpenDirectionsSession, then GenerateDirections.
DirectionsReport RouteDirections(const host::osm::SolvedRoute& solved,
                                 const DirectionsOptions& options);
} // namespace rovadel::directions
