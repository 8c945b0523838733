#pragma once

// Directions for a route solved by the route command: an agent core bound to the solve's context
// with the command's options and the solve prepared as the agents prepare it (a session), then
// every path generated; the result as text lines for people.
//
//   SolvedRoute solved = SolveRouteWithContext(network, stops, routeOptions);
//   DirectionsReport report = RouteDirections(solved, options);   // or, run after run:
//   DirectionsSession session = OpenDirectionsSession(solved, options);
//   report = GenerateDirections(session, solved, options);

#include "agents/CDirAgentCore.h"
#include "agents/DirectionLines.h"
#include "generator/CDirectionsI.h"
#include "host/import/NetworkRoute.h"
#include "route/CPathI.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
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

// One direction item as the result tree holds it, for programs that judge directions rather than
// print them.
struct DirectionsItem
{
    std::uint32_t kind = 0;      // the item kind (1 maneuver, 8 arrival, 9 departure, ...)
    std::string type;            // the public maneuver type name ("tovuDMTTurnLeft")
    double turnAngle = 0.0;      // degrees, 0 straight on
    std::string text;            // the instruction
    std::string street;          // the street name string, empty when the item has none
    std::string exit;            // the signpost's exit number string
    std::string branch;          // the signpost's branch string
    std::string toward;          // the signpost's toward string
    double length = 0.0;         // in the directions' units (miles or kilometres)
    double cumulative = 0.0;     // the length before the item, in the same units
    bool hasPoint = false;       // the maneuver point, in the network's reference
    double x = 0.0;
    double y = 0.0;
    std::uint32_t stopIndex = 0; // the route part (stop leg) the item belongs to, from 0
    // The item's stretch of the route, in the network's reference (empty when it has none).
    std::vector<std::pair<double, double>> shape;
};

struct DirectionsReport
{
    std::vector<std::string> notices; // for standard error
    std::vector<std::string> lines;   // FormatDirectionLines of agents/DirectionLines.h
    // Every item that has an instruction, in the order of the result tree (events are not
    // items); the street and signpost strings only in the generation modes that write them.
    std::vector<DirectionsItem> items;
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

// The agent core bound to the solve's context, with the options applied through its setters and
// the solve prepared; the notices of the language fallback. Throws DirectionsError
// (UnknownStyleError for a style the configuration lacks).
struct DirectionsSession
{
    std::unique_ptr<CDirAgentCore> core;
    std::vector<std::string> notices;
    // The word the route command's stops are named by in the directions' language ("Stop 2").
    std::u16string stopLabel;
};
DirectionsSession OpenDirectionsSession(const host::osm::SolvedRoute& solved,
                                        const DirectionsOptions& options);

// Every path of the prepared solve generated (the solve prepared again first when the core was
// unprepared since, its stops checked otherwise), with the calling thread in the locale of the
// directions' language meanwhile; the stops named in that language. Throws
// DirectionsError, saying what failed when a generation answers a code other than 0. Every item
// that has an instruction is also added to items, when given.
DirectionLineTexts GenerateDirectionTexts(DirectionsSession& session,
                                          const host::osm::SolvedRoute& solved,
                                          const DirectionsOptions& options,
                                          std::vector<DirectionsItem>* items = nullptr);

// The paths of the prepared solve generated in order, as GenerateDirectionTexts generates them,
// each handed to visit with its directions (the locale of the directions' language still set).
// Throws DirectionsError as GenerateDirectionTexts does.
void GeneratePaths(DirectionsSession& session,
                   const std::function<void(CPathI& path, CDirectionsI& directions)>& visit);

// GenerateDirectionTexts laid out as lines (FormatDirectionLines), with the session's notices.
DirectionsReport GenerateDirections(DirectionsSession& session,
                                    const host::osm::SolvedRoute& solved,
                                    const DirectionsOptions& options);

// OpenDirectionsSession, then GenerateDirections.
DirectionsReport RouteDirections(const host::osm::SolvedRoute& solved,
                                 const DirectionsOptions& options);
} // namespace rovadel::directions
