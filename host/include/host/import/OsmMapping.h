#pragma once

// How OpenStreetMap tags become network values: which ways are roads or walkways, their road
// class, one-way, speed and names, and the texts of a ramp's signpost. Plain values, no file
// access; the importer (host/import/OsmImport.h) applies them to every way of an extract.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace rovadel::host::osm
{
// The tags of one OSM object, keys and values as the file holds them (UTF-8).
using Tags = std::vector<std::pair<std::string, std::string>>;

// The value of a tag; nullopt when the object lacks the key.
std::optional<std::string_view> FindTag(const Tags& tags, std::string_view key);

// Travel allowed on a way, relative to the order of its nodes.
enum class OneWay
{
    Both,
    Along,   // only in node order
    Against, // only against node order (oneway=-1)
};

// What a way of the network becomes.
struct WayProfile
{
    std::string highway;        // the highway value ("ferry" for a ferry route)
    std::int32_t roadClass = 1; // a RoadClass value of host/NetworkIds.h
    OneWay oneWay = OneWay::Both;
    double speedKmh = 0.0;
    bool speedFromTag = false; // maxspeed was given and understood
    // Who may use the way by its access tags. Cars per direction relative to the node order (the
    // one-way rule above is separate and binds cars only); walkers use a way both ways or not at
    // all.
    bool carsAlong = true;
    bool carsAgainst = true;
    bool walkable = true;
    // A pedestrian square (highway=pedestrian or footway drawn as an area): walked along its
    // outline, never open to cars.
    bool pedestrianArea = false;
    // Closed to cars both ways (walkways, stairs, tracks, private roads).
    bool WalkOnly() const { return !carsAlong && !carsAgainst; }
    std::string name;          // "name"; empty when none
    std::string ref;           // "ref"; empty when none
};

// The profile of a way, or nullopt when it is neither a road nor a walkway (buildings, railways,
// areas other than pedestrian squares, proposed or abandoned roads, ...). For a skipped way with
// a highway tag, skipped (when given) receives what the summary counts it as: the highway value
// ("construction"), or the value and " area" for a kept value drawn as an area ("service area");
// otherwise it is emptied.
//
// Access: access, vehicle, motor_vehicle and motorcar (the most specific key that says yes or no
// decides; a ":forward" or ":backward" form binds that direction and comes before the plain key)
// close a way to cars with "no", "private", "agricultural" or "forestry"; "destination" and the
// like keep it open. Stairs and pedestrian squares are never open to cars; walkways, cycleways
// and bridleways only with motorcar or motor_vehicle saying yes; tracks only with motor_vehicle
// (or a wider key) saying yes. Walkers may use every way unless foot says "no" or "private", or
// access closes it without foot saying "yes", "designated" or "permissive"; motorways, trunk
// roads and their links only with foot "yes" or "designated".
std::optional<WayProfile> MapWay(const Tags& tags, std::string* skipped = nullptr);

// A maxspeed value in km/h: "50", "30 mph", "50 km/h", "25mph", "5 knots"; nullopt for anything
// else ("none", "signals", "RU:urban", ...).
std::optional<double> ParseMaxSpeed(std::string_view text);

// The speed assumed on a highway value without a usable maxspeed, in km/h.
double DefaultSpeedKmh(std::string_view highway);

// A route number split into its shield type and number: "I 880" -> ("I", "880"), "US-101" ->
// ("US", "101"), "A1" -> ("A", "1"). A ref of several numbers ("I 80;I 580") gives its first. A
// ref without a letter prefix or without a digit gives an empty type and the ref as number.
struct Shield
{
    std::string type;
    std::string number;
};
Shield SplitRef(std::string_view ref);
// The first ref of a list as written ("CG-1" of "CG-1", "B 2" of "B 2;B 5"), a "FIXME" left out;
// empty for none.
std::string FirstRef(std::string_view ref);

// The signpost texts of a ramp: "destination" and "destination:ref" give the destinations and
// branches (split at ';'), "junction:ref" the exit name (also taken from the ref of a
// highway=motorway_junction node at the ramp's start, passed in as junctionRef).
struct SignTexts
{
    std::string exitName;
    std::vector<std::string> toward;
    std::vector<std::string> branches;
    bool Empty() const { return exitName.empty() && toward.empty() && branches.empty(); }
};
SignTexts ReadSignTexts(const Tags& wayTags, std::string_view junctionRef);

// A turn restriction relation's kind: "no_left_turn" and the like prohibit the turn they name,
// "only_straight_on" and the like prohibit every other turn from the same way at the same node.
enum class RestrictionKind
{
    None, // not a restriction the network keeps (a conditional one, or for other vehicles)
    No,
    Only,
};
RestrictionKind ReadRestriction(const Tags& relationTags);
} // namespace rovadel::host::osm
