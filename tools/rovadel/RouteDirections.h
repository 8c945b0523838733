#pragma once

// Directions for a route solved by the route command: the solve read into the route model, the
// directions network and the generator set up from the installed configuration, and every path
// generated; the result as text lines for people.

#include "host/import/NetworkRoute.h"

#include <stdexcept>
#include <string>
#include <vector>

namespace rovadel::tools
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

DirectionsReport RouteDirections(const host::osm::SolvedRoute& solved,
                                 const DirectionsOptions& options);
} // namespace rovadel::tools
