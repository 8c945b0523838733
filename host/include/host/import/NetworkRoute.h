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
// RouteError for anything else or for fewer than two stops.
std::vector<StopPoint> ParseStops(std::string_view text);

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
// on the nearest street open to the mode; one farther than the tolerance is refused before the
// route is solved, with its distance ("stop 2 is 2,013 m from the nearest street open to
// walking"), and a hint to give --lonlat when every stop is that far from a projected network
// and all read as longitude and latitude. Throws RouteError for a missing or unreadable network,
// such a stop, and a route that cannot be found.
RouteReport SolveRoute(const std::string& networkPath,
                       const std::vector<StopPoint>& stops,
                       const RouteOptions& options = {});

// A route solved as SolveRoute solves it, handed over with its solver context: the context holds
// the solve's result (ISolverContext::get_Result), its "Routes" row and its "Stops" rows. The
// report has the stops as given and located, without streets or totals; stopRows maps the object
// id of each stop's row to its index in the report. Throws RouteError as SolveRoute does.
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

// The report as text lines.
std::string FormatRoute(const RouteReport& report);
} // namespace rovadel::host::osm
