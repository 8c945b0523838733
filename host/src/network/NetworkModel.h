#pragma once

// The topology of a network dataset, built from its source features: edges split at shared
// vertices, junctions at their ends, turns over edge sequences. Plain values, no GDAL.

#include "InlineVector.h"

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace rovadel::host::network
{
struct XY
{
    double x = 0.0;
    double y = 0.0;
};

// The parts of a shape: the one part of most shapes is kept in the value, not in a block of its
// own.
using Parts = detail::InlineVector<std::vector<XY>, 1>;

struct EdgeFeature
{
    std::int32_t oid = 0;
    Parts parts;
};

struct PointFeature
{
    std::int32_t oid = 0;
    XY point;
};

// One edge of a turn row as stored: the class id and object id of an edge feature and a position
// on it (a fraction strictly inside the edge piece meant).
struct TurnStep
{
    std::int32_t classId = 0;
    std::int32_t oid = 0;
    double position = 0.5;
};

struct TurnFeature
{
    std::int32_t oid = 0;
    std::vector<TurnStep> steps;
    // How the first edge is travelled: 1 along its feature (the turn is made at its digitized
    // end), 2 against (at its start); 0 found from how the edges connect.
    std::int32_t firstDirection = 0;
};

struct EdgeSourceInput
{
    std::int32_t sourceId = 0;
    std::int32_t classId = 0;
    std::vector<EdgeFeature> features;
};

struct PointSourceInput
{
    std::int32_t sourceId = 0;
    std::vector<PointFeature> features;
};

struct TurnSourceInput
{
    std::int32_t sourceId = 0;
    std::vector<TurnFeature> features;
};

struct TopologyInput
{
    std::vector<EdgeSourceInput> edgeSources;
    std::vector<PointSourceInput> junctionSources;
    std::vector<TurnSourceInput> turnSources;
    // Coordinates are longitude and latitude: positions along features are fractions of their
    // length on the ground (great circle), not in degrees.
    bool geographic = false;
};

struct ModelEdge
{
    std::int32_t sourceId = 0;
    std::int32_t oid = 0;
    double fromPosition = 0.0; // along the feature, digitized direction
    double toPosition = 1.0;
    std::int32_t fromJunction = 0; // at the digitized start
    std::int32_t toJunction = 0;
    // Digitized direction: a stretch of the topology's points (Topology::points).
    std::span<const XY> points;
    // Where the points lie in the feature's shape: the part (its index in the shape) and the
    // first and last vertex, counted once consecutive duplicate vertices are dropped.
    std::int32_t part = 0;
    std::int32_t firstVertex = 0;
    std::int32_t lastVertex = 0;
    std::vector<std::int32_t> turnsAlong;   // turns starting on the edge travelled along
    std::vector<std::int32_t> turnsAgainst; // ... travelled against
};

struct Incidence
{
    std::int32_t edge = 0;
    bool atFrom = true; // the junction is the edge's digitized start
};

struct ModelJunction
{
    std::int32_t sourceId = 0; // 0 when no junction feature lies here
    std::int32_t oid = -1;
    XY point;
    // Ascending edge id, start end before end end; up to four (nearly every junction) kept in the
    // junction, not in a block of their own.
    detail::InlineVector<Incidence, 4> edges;
};

struct ModelTurn
{
    std::int32_t sourceId = 0;
    std::int32_t oid = 0;
    std::vector<std::pair<std::int32_t, std::int32_t>> edges; // edge id, direction
};

// The elements of each source feature, (type, eid) in the order added, by (source id, object id):
// one list of every feature's elements sorted by feature (stably, once Sort has run), not a node
// and a list for each feature. A feature without elements is not listed.
class FeatureElements
{
  public:
    using Element = std::pair<std::int32_t, std::int32_t>;

    void Reserve(std::size_t count) { m_entries.reserve(count); }
    // Adds an element after the others of its feature.
    void Add(std::int32_t sourceId, std::int32_t oid, std::int32_t type, std::int32_t eid)
    {
        const Entry entry{sourceId, oid, {type, eid}};
        if (!m_entries.empty() && Before(entry, m_entries.back()))
            m_sorted = false;
        m_entries.push_back(entry);
    }
    // Sorts the list by feature, keeping each feature's elements in the order added: lookups
    // then search it rather than scan it.
    void Sort();
    // The elements of a feature, in the order added; empty for an unknown feature.
    std::vector<Element> Of(std::int32_t sourceId, std::int32_t oid) const;
    // The same elements for the same features.
    bool operator==(const FeatureElements& other) const;

  private:
    struct Entry
    {
        std::int32_t sourceId;
        std::int32_t oid;
        Element element;
    };
    static bool Before(const Entry& a, const Entry& b) noexcept
    {
        return a.sourceId != b.sourceId ? a.sourceId < b.sourceId : a.oid < b.oid;
    }
    std::vector<Entry> m_entries;
    bool m_sorted = true;
};

// Element ids are 1-based: element k is at index k - 1.
struct Topology
{
    Topology() = default;
    Topology(Topology&&) noexcept = default;
    Topology& operator=(Topology&&) noexcept = default;
    // A copy's edges view the copy's points.
    Topology(const Topology& other);
    Topology& operator=(const Topology& other);

    std::vector<ModelEdge> edges;
    // The points of every edge, edge after edge in edge id order, each edge's from its first
    // vertex to its last: one block for the network rather than one for each edge.
    std::vector<XY> points;
    std::vector<ModelJunction> junctions;
    std::vector<ModelTurn> turns;
    // Elements of each source feature: (source id, oid) to (type, eid) in order.
    FeatureElements featureElements;
    // Turn rows that name no connected edge sequence (left out), by (source id, oid).
    std::vector<std::pair<std::int32_t, std::int32_t>> rejectedTurns;

    const ModelEdge* Edge(std::int32_t eid) const;
    const ModelJunction* Junction(std::int32_t eid) const;
    const ModelTurn* Turn(std::int32_t eid) const;

    // Gives each edge its stretch of points, edge after edge, as many as its vertices number;
    // false, with no edge given any, when the points do not number so.
    bool ViewPoints();
};

// Builds the topology. Edge sources are taken in the order given, features in ascending object
// id, edges of a feature in digitized order.
Topology BuildTopology(const TopologyInput& input);

// A digest of everything the topology is built from: a stored topology serves only the input of
// the same digest.
std::uint64_t TopologyDigest(const TopologyInput& input);

// The topology as the network stores it, so that an open need not build it again: each edge with
// the place of its points in its feature's shape and its junctions, and the edges of each turn.
// Junctions lie at the ends of the edges (junction features are placed again, as the builder
// places them).
struct StoredEdge
{
    std::int32_t sourceId = 0;
    std::int32_t oid = 0;
    std::int32_t part = 0;
    std::int32_t firstVertex = 0;
    std::int32_t lastVertex = 0;
    double fromPosition = 0.0;
    double toPosition = 1.0;
    std::int32_t fromJunction = 0;
    std::int32_t toJunction = 0;
};

struct StoredTurnEdge
{
    std::int32_t turn = 0; // turn id, ascending from 1
    std::int32_t sourceId = 0;
    std::int32_t oid = 0;
    std::int32_t edge = 0;
    std::int32_t direction = 1;
};

struct StoredTopology
{
    std::vector<StoredEdge> edges;         // in edge id order
    std::vector<StoredTurnEdge> turnEdges; // turn by turn, each in travel order
    // The points of the edges, edge after edge (each from its first vertex to its last), where
    // they are stored; AssembleTopology reads them from the features instead.
    std::vector<XY> points;
};

StoredTopology StoreTopology(const Topology& topology);
// The stored rows of a topology's edges, as StoreTopology gives them.
std::vector<StoredEdge> StoredEdgesOf(const Topology& topology);

// Coordinates beyond this magnitude are no place on the earth in any unit a network uses; they
// would overflow the solver's extents and distances.
constexpr double kCoordinateLimit = 1e10;

// The packed form of the stored rows (docs/network-format.md, 1.7): little-endian records of
// fixed size, an edge of kPackedEdgeBytes, a turn edge of kPackedTurnEdgeBytes, a point of
// kPackedPointBytes. Unpacking refuses (false) bytes that are not whole records, and points of a
// coordinate that is not a finite number of at most kCoordinateLimit in magnitude.
constexpr std::size_t kPackedEdgeBytes = 7 * 4 + 2 * 8;
constexpr std::size_t kPackedTurnEdgeBytes = 5 * 4;
constexpr std::size_t kPackedPointBytes = 2 * 8;
std::vector<std::uint8_t> PackEdges(const std::vector<StoredEdge>& edges);
std::vector<std::uint8_t> PackTurnEdges(const std::vector<StoredTurnEdge>& turnEdges);
std::vector<std::uint8_t> PackPoints(const std::vector<XY>& points);
bool UnpackEdges(const std::uint8_t* bytes, std::size_t size, std::vector<StoredEdge>* edges);
bool UnpackTurnEdges(const std::uint8_t* bytes,
                     std::size_t size,
                     std::vector<StoredTurnEdge>* turnEdges);
bool UnpackPoints(const std::uint8_t* bytes, std::size_t size, std::vector<XY>* points);
// The packed edges (as UnpackEdges reads them) as the topology's edges, each viewing its stretch
// of the topology's points (topology.points, as UnpackPoints gives them), with no junction or turn
// yet: what FinishTopologyFromPoints assembles. False, with no edge made, for bytes that are not
// whole records or points that do not number as the edges' vertices do.
bool UnpackEdgesOnPoints(const std::uint8_t* bytes, std::size_t size, Topology& topology);

// The topology of the input from its stored form, in one pass over the stored rows and the
// features they name: what BuildTopology gives for that input. Empty when the rows do not fit the
// input (a feature, part, vertex or edge they name is missing, or the junctions of the edges'
// ends are not numbered as the edges reach them); the topology is then built anew.
std::optional<Topology> AssembleTopology(const TopologyInput& input, const StoredTopology& stored);
// The same, the parts of the input's edge features released once the edges have their points (the
// open's input, read for this alone). When the rows do not fit, the input is left as it was.
std::optional<Topology> AssembleTopologyTaking(TopologyInput& input, const StoredTopology& stored);
// The topology from its stored form with the edges' stored points, not the features' shapes:
// topology holds the edges and points UnpackEdgesOnPoints made, and is finished in place with the
// turn edges given. The input's edge features are looked at for their object ids alone (their
// parts may be left empty), its junction and turn features as AssembleTopology reads them. What
// AssembleTopology gives when the points are those of the features; false when the rows do not
// fit as there (the edges' rows and the points are then left as they were, for StoredEdgesOf).
bool FinishTopologyFromPoints(const TopologyInput& input,
                              const std::vector<StoredTurnEdge>& turnEdges,
                              Topology& topology);

// Planar length of a polyline.
double PlanarLength(std::span<const XY> points);
} // namespace rovadel::host::network
