#pragma once

// Reads an OpenStreetMap extract with libosmium into plain values: the location of every node,
// the ways that are roads or walkways with their profiles, and the turn restriction relations.

#include "host/import/OsmImport.h"
#include "host/import/OsmMapping.h"

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace rovadel::host::osm
{
struct RawNode
{
    // The location in OSM's fixed-point units (1e-7 degrees); equal locations are one junction.
    std::int32_t x = 0;
    std::int32_t y = 0;
    double Lon() const { return x / 1e7; }
    double Lat() const { return y / 1e7; }
    std::int64_t Key() const
    {
        return (static_cast<std::int64_t>(x) << 32) ^ static_cast<std::uint32_t>(y);
    }
};

struct NodeLocation
{
    std::int64_t id = 0;
    RawNode location;
};

struct RawWay
{
    std::int64_t id = 0;
    WayProfile profile;
    Tags signTags; // the destination and junction:ref tags
    std::vector<std::int64_t> nodes;
};

struct RawMember
{
    char type = 'n'; // 'n' node, 'w' way, 'r' relation
    std::int64_t ref = 0;
    std::string role;
};

struct RawRestriction
{
    std::int64_t id = 0;
    RestrictionKind kind = RestrictionKind::None;
    std::vector<RawMember> members;
};

struct OsmExtract
{
    // The nodes with a valid location, by ascending id; of an id read twice, the last location.
    std::vector<NodeLocation> nodes;
    // Reads of a node id after its first (with a valid location each).
    std::int64_t duplicateNodes = 0;
    // The ids read at two different locations, ascending: a way through one cannot be placed.
    std::vector<std::int64_t> movedNodes;
    // The "ref" of highway=motorway_junction nodes.
    std::unordered_map<std::int64_t, std::string> junctionRefs;
    std::vector<RawWay> ways;
    std::vector<RawRestriction> restrictions;
    std::int64_t nodeCount = 0;
    std::int64_t wayCount = 0;
    std::int64_t relationCount = 0;
    std::int64_t badNodes = 0; // nodes without a valid location
    // Coordinate attributes of an XML extract refused for not being plain decimal numbers in
    // range (their nodes are among the bad nodes).
    std::int64_t badCoordinates = 0;
    // Ways read but not kept (so that a restriction naming one can say why it is unusable).
    std::unordered_set<std::int64_t> otherWays;
    std::int64_t pedestrianAreas = 0; // kept ways that are pedestrian squares
    // Ways skipped for their highway value (see MapWay).
    std::map<std::string, std::int64_t> skippedHighways;

    // Whether the node was read at two different locations.
    bool IsMoved(std::int64_t id) const;
    // The location of a node, or null when the extract holds none for it.
    const RawNode* FindNode(std::int64_t id) const;
    // The same, trying first the neighbours of the node found last (at index last, which it then
    // updates): a way often lists nodes of consecutive ids.
    const RawNode* FindNode(std::int64_t id, std::size_t& last) const;
};

// Throws ImportError for a missing file and for one libosmium cannot read. progress (when set)
// is told of the "reading" phase.
OsmExtract ReadOsmExtract(const std::string& path,
                          const std::function<void(const ImportProgress&)>& progress = {});
} // namespace rovadel::host::osm
