#pragma once

// Solving a route on a network GeoPackage and reporting it as a person reads it: the stops, the
// total length and time, and the streets passed in order. `rovadel route` prints it; it drives the
// host's route solver over the network (host/solver/) with the attributes an OSM import names
// (host/import/OsmImport.h): for driving, time as impedance with the one-way, driving and turn
// restrictions obeyed where the network has them; for walking, length and the walking restriction
// only (one-way streets bind cars, not walkers).

#include "host/network/NetworkDataset.h"
#include "host/solver/SolverContext.h"
#include "platform/com/ComPtr.h"

#include <cstdint>
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace rovadel::host::osm
{
struct StopPoint
{
    double x = 0.0;
    double y = 0.0;
};

// "x,y;x,y[;...]" (numbers with a decimal point, whitespace allowed around them). Throws
// RouteError for anything else, for fewer than two stops, for a coordinate beyond 1e10 (where no
// network lies) and, when lonLat is set, for a longitude beyond ±180 or a latitude beyond ±90.
std::vector<StopPoint> ParseStops(std::string_view text, bool lonLat = false);

struct RouteOptions
{
    // How far from the nearest street a stop may lie, in metres.
    double toleranceMeters = 250.0;
    // Walking: the shortest way by length on ways open to walking, one-way, driving and turn
    // restrictions ignored; otherwise the quickest way by car.
    bool walking = false;
    // The stops are longitude and latitude (WGS 84), projected into the network's reference;
    // otherwise they are in that reference.
    bool lonLat = false;
};

struct RouteStopReport
{
    std::string name;
    StopPoint point;          // as given
    StopPoint projected;      // in the network's reference (the point, unless it was lon,lat)
    StopPoint located;        // on the network
    double movedMeters = 0.0; // from projected to located, on the ground
    std::string street;       // the name of the street it was located on (empty when unnamed)
    // The piece of the network it was located on for the mode (host/solver/RouteSolver.h,
    // SolverLocation): on a main piece, else the edges of its small piece (0: a one-way street
    // between pieces); and whether it was moved onto a main piece off a small one that lay
    // nearer, at that distance.
    bool mainPiece = true;
    std::int32_t pieceEdges = 0;
    bool movedOffSmallPiece = false;
    double smallPieceMeters = 0.0;
};

struct RouteStreetReport
{
    std::string name; // empty for an unnamed street
    double meters = 0.0;
    double minutes = 0.0;
};

struct RouteReport
{
    std::vector<RouteStopReport> stops;
    double meters = 0.0;
    double minutes = 0.0;
    // Consecutive edges of the same name are one entry.
    std::vector<RouteStreetReport> streets;
};

class RouteError : public std::runtime_error
{
  public:
    using std::runtime_error::runtime_error;
};

// Opens the network and solves one route through the stops in order. Every stop is first located
// as the solver locates it (ISolverLocator: the nearest street open to the mode, or the nearest of
// the main piece of the network within the tolerance when the nearest lies on a small cut-off
// piece); one farther than the tolerance is refused before the route is solved, with its distance
// ("stop 2 is 2,013 m from the nearest street open to walking"), and a hint to give --lonlat when
// every stop is that far from a projected network and all read as longitude and latitude. Stops
// may repeat: a leg between two stops at one place has length 0. Throws RouteError for a missing
// or unreadable network, such a stop, and a route that cannot be found (naming a stop that lies
// on a small piece of the network as the cause).
RouteReport SolveRoute(const std::string& networkPath,
                       const std::vector<StopPoint>& stops,
                       const RouteOptions& options = {});

// A route solved as SolveRoute solves it, handed over with its solver context: the context holds
// the solve's result (ISolverContext::get_Result), its "Routes" row and its "Stops" rows. The
// report has the stops as given and located, without streets or totals; stopRows maps the object
// id of each stop's row to its index in the report. Throws RouteError as SolveRoute does. The
// solver gives back its search graph once the route is solved (the graph of the network is the
// largest of what a solve holds, and directions read the network, not the graph): solving again
// on the context makes the graph again.
struct SolvedRoute
{
    RouteReport report;
    ComPtr<ISolverContext> context;
    ComPtr<INetworkDataset> dataset;
    std::map<std::int32_t, std::size_t> stopRows;
};
SolvedRoute SolveRouteWithContext(const std::string& networkPath,
                                  const std::vector<StopPoint>& stops,
                                  const RouteOptions& options = {});

// The network opened as SolveRouteWithContext opens it (RouteError when it is missing or
// unreadable), and a route solved on a network already open, so that a program solving many
// routes opens it once.
ComPtr<INetworkDataset> OpenRouteNetwork(const std::string& networkPath);
SolvedRoute SolveRouteWithContext(const ComPtr<INetworkDataset>& dataset,
                                  const std::vector<StopPoint>& stops,
                                  const RouteOptions& options = {});

// The report as text lines.
std::string FormatRoute(const RouteReport& report);
} // namespace rovadel::host::osm
