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
    std::vector<std::string> lines; // FormatDirectionLines of agents/DirectionLines.h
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
    // The word the route command's stops are named by in the directions' language ("Stop 2").
    std::u16string stopLabel;
};
DirectionsSession OpenDirectionsSession(const host::osm::SolvedRoute& solved,
                                        const DirectionsOptions& options);

// The solve read into the route model and its paths generated, with the calling thread in the
// locale of the directions' language meanwhile; the stops named in that language. Throws
// DirectionsError, saying what failed when a generation answers a code other than 0.
DirectionsReport GenerateDirections(DirectionsSession& session,
                                    const host::osm::SolvedRoute& solved,
                                    const DirectionsOptions& options);

// OpenDirectionsSession, then GenerateDirections.
DirectionsReport RouteDirections(const host::osm::SolvedRoute& solved,
                                 const DirectionsOptions& options);
} // namespace rovadel::directions
