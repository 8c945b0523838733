#include "import/OsmNetworkBuilder.h"

#include "gdal/GdalPart.h"
#include "geometry/GroundDistance.h"
#include "host/GeodatabaseIds.h"
#include "host/geometry/Geometry.h"
#include "platform/win/Crt.h"
#include "solver/StrongPieces.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <tuple>
#include <unordered_map>

namespace rovadel::host::osm
{
namespace
{
using Point = std::pair<double, double>;

// Fields of the streets: closed to cars along and against the digitized direction, closed to
// walkers.
constexpr char16_t kNoCarsAlongField[] = u"NoCarsFT";
constexpr char16_t kNoCarsAgainstField[] = u"NoCarsTF";
constexpr char16_t kNoWalkingField[] = u"NoWalking";

std::u16string U16(std::string_view text) { return rovadel::crt::Utf8ToUtf16(text); }

double HaversineMeters(const RawNode& a, const RawNode& b)
{
    return geometry::GreatCircleMeters(a.Lon(), a.Lat(), b.Lon(), b.Lat());
}

// A ring of one-way roads at most this long without a junction tag is a roundabout the mapper left
// untagged (a small ring round an island, a turning loop): driven round and left by an exit, it
// is said as a roundabout rather than as a turn, a fork or a U-turn at each of its nodes.
constexpr double kUntaggedRingMeters = 150.0;

// Longitude and latitude to the network's coordinates.
class Projector
{
  public:
    Projector(const std::string& definition, double centreLon, double centreLat)
    {
        std::string target = definition;
        if (target.empty())
        {
            const int zone =
                std::clamp(static_cast<int>(std::floor((centreLon + 180.0) / 6.0)) + 1, 1, 60);
            target = "EPSG:" + std::to_string((centreLat >= 0 ? 32600 : 32700) + zone);
        }
        m_definition = target;
        m_transformation = MakeTransformation(target);
    }

    const std::string& Definition() const { return m_definition; }

    // The nodes' locations, projected in one call; failed[i] is set for those that cannot be.
    std::vector<Point> operator()(const std::vector<const RawNode*>& nodes,
                                  std::vector<bool>& failed) const
    {
        const std::size_t n = nodes.size();
        std::vector<double> x(n);
        std::vector<double> y(n);
        for (std::size_t i = 0; i < n; ++i)
        {
            x[i] = nodes[i]->Lon();
            y[i] = nodes[i]->Lat();
        }
        failed.assign(n, false);
        if (m_transformation->Moves() && n > 0)
        {
            std::vector<int> ok(n, 0);
            m_transformation->Transform(n, x.data(), y.data(), ok.data());
            for (std::size_t i = 0; i < n; ++i)
                failed[i] = ok[i] == 0;
        }
        std::vector<Point> points(n);
        for (std::size_t i = 0; i < n; ++i)
            points[i] = {x[i], y[i]};
        return points;
    }

    [[noreturn]] void Refuse(const RawNode& node) const
    {
        throw ImportError("cannot project the location " + std::to_string(node.Lon()) + ", " +
                          std::to_string(node.Lat()) + " into '" + m_definition + "'");
    }

  private:
    // From longitude and latitude into the target, as GDAL reads it (GDAL is loaded for it).
    static std::unique_ptr<detail::LonLatProjection> MakeTransformation(const std::string& target)
    {
        std::string error;
        std::unique_ptr<detail::LonLatProjection> made;
        try
        {
            made = detail::Gdal().lonLatProjection(target, error);
        }
        catch (const detail::GdalUnavailable& e)
        {
            throw ImportError(e.what());
        }
        if (!made)
            throw ImportError(error);
        return made;
    }

    std::string m_definition;
    std::unique_ptr<detail::LonLatProjection> m_transformation;
};

// One edge feature: a stretch of a way between two junctions.
struct Edge
{
    std::size_t way = 0; // index into the extract's ways
    std::vector<const RawNode*> nodes;
    std::vector<std::uint32_t> locations; // of the nodes, numbered by the builder
    std::int64_t firstNodeId = 0;
    std::int64_t lastNodeId = 0;
    std::uint32_t firstLocation = 0; // of the builder's numbered locations
    std::uint32_t lastLocation = 0;
};

struct EdgeEnd
{
    std::int32_t oid = 0;
    bool atStart = true;
};

bool TravelsTowardEnd(OneWay oneWay, bool endIsLast)
{
    // Can a traveller reach the given end of the edge along the edge?
    if (oneWay == OneWay::Both)
        return true;
    return (oneWay == OneWay::Along) == endIsLast;
}

// Numbers distinct locations in the order they are first met: open addressing with linear
// probing over a power-of-two table, sized once for the most locations there can be.
class LocationNumbers
{
  public:
    explicit LocationNumbers(std::size_t most)
    {
        std::size_t capacity = 16;
        while (capacity < 2 * most)
            capacity *= 2;
        m_slots.assign(capacity, Slot{});
        m_mask = capacity - 1;
    }

    // The location's number, a new one (the count so far) when it is met for the first time.
    std::uint32_t Add(std::int64_t key)
    {
        for (std::size_t i = Hash(key);; i = (i + 1) & m_mask)
        {
            Slot& slot = m_slots[i];
            if (slot.number == kEmpty)
            {
                slot = Slot{key, m_count++};
                return slot.number;
            }
            if (slot.key == key)
                return slot.number;
        }
    }

    std::optional<std::uint32_t> Find(std::int64_t key) const
    {
        for (std::size_t i = Hash(key);; i = (i + 1) & m_mask)
        {
            const Slot& slot = m_slots[i];
            if (slot.number == kEmpty)
                return std::nullopt;
            if (slot.key == key)
                return slot.number;
        }
    }

    std::uint32_t Count() const { return m_count; }

  private:
    static constexpr std::uint32_t kEmpty = 0xFFFFFFFFu;
    struct Slot
    {
        std::int64_t key = 0;
        std::uint32_t number = kEmpty;
    };
    std::size_t Hash(std::int64_t key) const
    {
        // Fibonacci hashing: the high bits of the product mix every bit of the key.
        const std::uint64_t h = static_cast<std::uint64_t>(key) * 0x9E3779B97F4A7C15ull;
        return static_cast<std::size_t>(h >> 32) & m_mask;
    }
    std::vector<Slot> m_slots;
    std::size_t m_mask = 0;
    std::uint32_t m_count = 0;
};

class Builder
{
  public:
    Builder(const OsmExtract& extract, const ImportOptions& options, ImportSummary& summary)
        : m_extract(extract), m_options(options), m_summary(summary)
    {
    }

    NetworkDescription Build()
    {
        m_summary.nodes = m_extract.nodeCount;
        m_summary.ways = m_extract.wayCount;
        m_summary.relations = m_extract.relationCount;
        m_summary.badNodes = m_extract.badNodes;
        m_summary.duplicateNodes = m_extract.duplicateNodes;
        m_summary.roadWays = static_cast<std::int64_t>(m_extract.ways.size());
        m_summary.skippedHighways = m_extract.skippedHighways;
        m_summary.pedestrianAreas = m_extract.pedestrianAreas;
        if (m_options.progress)
            m_options.progress({"splitting", 0, false});
        FindUntaggedRings();
        SplitWays();
        if (m_options.progress)
            m_options.progress({"splitting", static_cast<std::int64_t>(m_edges.size()), true});
        if (m_edges.empty())
            throw ImportError("the OSM extract holds no road or walkway with two usable nodes");
        MakeProjector();
        ProjectShapes();
        NetworkDescription network;
        network.name = u"Network";
        network.spatialReference = m_projector->Definition();
        m_summary.spatialReference = network.spatialReference;
        network.classes.push_back(StreetsClass());
        network.classes.push_back(TurnsClass());
        auto [signposts, streets] = SignpostClasses();
        network.classes.push_back(std::move(signposts));
        network.classes.push_back(std::move(streets));
        AddSources(network);
        AddAttributes(network);
        AddDirections(network);
        return network;
    }

  private:
    // A node of a run: its id, its location and the index of that location among the runs'.
    struct RunNode
    {
        std::int64_t id = 0;
        const RawNode* node = nullptr;
        std::uint32_t location = 0;
    };
    struct Run
    {
        std::size_t way = 0;
        std::size_t begin = 0; // into m_runNodes
        std::size_t end = 0;
    };

    // Marks the ways of the small one-way rings without a junction tag: one closed one-way road,
    // or a few that follow each other end to start, kUntaggedRingMeters round at most.
    void FindUntaggedRings()
    {
        const std::size_t count = m_extract.ways.size();
        m_untaggedRing.assign(count, false);
        // The length of each way that may be part of a ring, -1 for the others; the ways by the
        // node they start from in the one-way direction.
        std::vector<double> meters(count, -1.0);
        std::unordered_map<std::int64_t, std::vector<std::size_t>> starting;
        for (std::size_t w = 0; w < count; ++w)
        {
            const RawWay& way = m_extract.ways[w];
            const WayProfile& p = way.profile;
            const bool street = p.roadClass == kRoadClassLocal ||
                                p.roadClass == kRoadClassMajorRoad;
            if (!street || p.oneWay == OneWay::Both || p.WalkOnly() || way.nodes.size() < 2)
                continue;
            double length = 0.0;
            const RawNode* before = nullptr;
            for (const std::int64_t id : way.nodes)
            {
                const RawNode* node = m_extract.FindNode(id);
                if (node == nullptr)
                {
                    length = kUntaggedRingMeters + 1.0;
                    break;
                }
                if (before != nullptr)
                    length += HaversineMeters(*before, *node);
                before = node;
            }
            if (length <= 0.0 || length > kUntaggedRingMeters)
                continue;
            meters[w] = length;
            starting[RingStart(w)].push_back(w);
        }
        std::vector<std::size_t> ring;
        for (std::size_t w = 0; w < count; ++w)
        {
            if (meters[w] < 0.0 || m_untaggedRing[w])
                continue;
            ring.assign(1, w);
            if (ClosesRing(RingStart(w), RingEnd(w), meters[w], ring, starting, meters) &&
                IsRound(ring))
                for (const std::size_t member : ring)
                    m_untaggedRing[member] = true;
        }
    }

    // Whether the ring of ways encloses about as much as a circle of its length would: a one-way
    // pair round a long island, or one-way links between carriageways, are no roundabout.
    bool IsRound(const std::vector<std::size_t>& ring) const
    {
        // 4 pi area / length squared: 1 for a circle, 0.79 for a square, 0.5 for a rectangle
        // four times as long as wide.
        constexpr double kLeastRoundness = 0.6;
        constexpr double kMetersPerDegree = 111195.0;
        const RawNode* first = m_extract.FindNode(m_extract.ways[ring.front()].nodes.front());
        if (first == nullptr)
            return false;
        const double east = kMetersPerDegree * std::cos(first->Lat() * std::acos(-1.0) / 180.0);
        double area = 0.0;
        double length = 0.0;
        std::optional<std::pair<double, double>> before;
        for (const std::size_t w : ring)
        {
            const RawWay& way = m_extract.ways[w];
            std::vector<std::int64_t> nodes = way.nodes;
            if (way.profile.oneWay == OneWay::Against)
                std::reverse(nodes.begin(), nodes.end());
            for (const std::int64_t id : nodes)
            {
                const RawNode* node = m_extract.FindNode(id);
                if (node == nullptr)
                    return false;
                const std::pair<double, double> at{(node->Lon() - first->Lon()) * east,
                                                   (node->Lat() - first->Lat()) * kMetersPerDegree};
                if (before)
                {
                    area += before->first * at.second - at.first * before->second;
                    length += std::hypot(at.first - before->first, at.second - before->second);
                }
                before = at;
            }
        }
        area = std::fabs(area) / 2.0;
        return length > 0.0 && 4.0 * std::acos(-1.0) * area / (length * length) >= kLeastRoundness;
    }

    // The node a one-way way starts from and the one it leads to.
    std::int64_t RingStart(std::size_t w) const
    {
        const RawWay& way = m_extract.ways[w];
        return way.profile.oneWay == OneWay::Against ? way.nodes.back() : way.nodes.front();
    }
    std::int64_t RingEnd(std::size_t w) const
    {
        const RawWay& way = m_extract.ways[w];
        return way.profile.oneWay == OneWay::Against ? way.nodes.front() : way.nodes.back();
    }

    // Whether the ways from node at, added to ring (walked so far), lead back to start within
    // the ring's length; ring then holds them.
    bool ClosesRing(std::int64_t start,
                    std::int64_t at,
                    double walked,
                    std::vector<std::size_t>& ring,
                    const std::unordered_map<std::int64_t, std::vector<std::size_t>>& starting,
                    const std::vector<double>& meters) const
    {
        // A ring of more ways than this is no small ring drawn by one mapper.
        constexpr std::size_t kMostWays = 8;
        if (at == start)
            return true;
        const auto next = starting.find(at);
        if (next == starting.end() || ring.size() >= kMostWays)
            return false;
        for (const std::size_t w : next->second)
        {
            if (walked + meters[w] > kUntaggedRingMeters ||
                std::find(ring.begin(), ring.end(), w) != ring.end())
                continue;
            ring.push_back(w);
            if (ClosesRing(start, RingEnd(w), walked + meters[w], ring, starting, meters))
                return true;
            ring.pop_back();
        }
        return false;
    }

    // The runs of consecutive nodes the extract holds, without repeated locations, of every way
    // (runs of fewer than two nodes dropped), their nodes appended to m_runNodes.
    std::vector<Run> Runs()
    {
        std::vector<Run> runs;
        std::size_t wayNodes = 0;
        for (const RawWay& way : m_extract.ways)
            wayNodes += way.nodes.size();
        m_runNodes.reserve(wayNodes);
        std::size_t lastFound = m_extract.nodes.size();
        for (std::size_t w = 0; w < m_extract.ways.size(); ++w)
        {
            const std::size_t before = runs.size();
            Run run{w, m_runNodes.size(), m_runNodes.size()};
            auto close = [&]
            {
                if (run.end - run.begin >= 2)
                    runs.push_back(run);
                else
                    m_runNodes.resize(run.begin);
                run.begin = run.end = m_runNodes.size();
            };
            for (const std::int64_t id : m_extract.ways[w].nodes)
            {
                const RawNode* node = m_extract.FindNode(id, lastFound);
                if (node == nullptr)
                {
                    ++m_summary.missingNodeRefs;
                    close();
                    continue;
                }
                // Either location would give a wrong street, hundreds of kilometres long when two
                // extracts were merged without sorting.
                if (m_extract.IsMoved(id))
                    throw ImportError("the node " + std::to_string(id) + " of the way " +
                                      std::to_string(m_extract.ways[w].id) +
                                      " is listed twice at different locations: the extract may "
                                      "be two extracts joined without sorting (osmium merge "
                                      "joins them)");
                if (run.end > run.begin && m_runNodes.back().node->Key() == node->Key())
                    continue;
                m_runNodes.push_back(RunNode{id, node, 0});
                ++run.end;
            }
            close();
            if (runs.size() == before)
                ++m_summary.unusableWays;
        }
        return runs;
    }

    // Numbers the distinct locations of the runs' nodes and counts how each is used: ends always
    // split; a location used twice anywhere splits as well.
    void IndexLocations(const std::vector<Run>& runs)
    {
        m_locations = std::make_unique<LocationNumbers>(m_runNodes.size());
        for (RunNode& n : m_runNodes)
        {
            n.location = m_locations->Add(n.node->Key());
            if (n.location == m_locationNodes.size())
                m_locationNodes.push_back(n.node);
        }
        m_uses.assign(m_locationNodes.size(), 0);
        for (const Run& run : runs)
            for (std::size_t i = run.begin; i < run.end; ++i)
                m_uses[m_runNodes[i].location] += (i == run.begin || i + 1 == run.end) ? 2 : 1;
    }

    void SplitWays()
    {
        const std::vector<Run> runs = Runs();
        IndexLocations(runs);
        m_edgesOfWay.assign(m_extract.ways.size(), {0, 0});
        for (const Run& run : runs)
        {
            Edge edge;
            edge.way = run.way;
            for (std::size_t i = run.begin; i < run.end; ++i)
            {
                const RunNode& n = m_runNodes[i];
                if (edge.nodes.empty())
                {
                    edge.firstNodeId = n.id;
                    edge.firstLocation = n.location;
                }
                edge.nodes.push_back(n.node);
                edge.locations.push_back(n.location);
                if (i > run.begin && m_uses[n.location] >= 2)
                {
                    edge.lastNodeId = n.id;
                    edge.lastLocation = n.location;
                    AddEdge(std::move(edge));
                    edge = Edge{};
                    edge.way = run.way;
                    edge.firstNodeId = n.id;
                    edge.firstLocation = n.location;
                    edge.nodes.push_back(n.node);
                    edge.locations.push_back(n.location);
                }
            }
        }
        IndexEnds();
        IndexWays();
    }

    void AddEdge(Edge edge)
    {
        m_edges.push_back(std::move(edge));
        const auto oid = static_cast<std::int32_t>(m_edges.size());
        // A way's edges are made one after another.
        auto& [first, count] = m_edgesOfWay[m_edges.back().way];
        if (count == 0)
            first = oid;
        ++count;
    }

    // The edge ends at each location, in the order of the edges, the start of an edge before its
    // end.
    void IndexEnds()
    {
        m_endsBegin.assign(m_locationNodes.size() + 1, 0);
        for (const Edge& e : m_edges)
        {
            ++m_endsBegin[e.firstLocation + 1];
            ++m_endsBegin[e.lastLocation + 1];
        }
        for (std::size_t i = 1; i < m_endsBegin.size(); ++i)
            m_endsBegin[i] += m_endsBegin[i - 1];
        m_ends.resize(2 * m_edges.size());
        std::vector<std::uint32_t> next(m_endsBegin.begin(), m_endsBegin.end() - 1);
        for (std::size_t k = 0; k < m_edges.size(); ++k)
        {
            const auto oid = static_cast<std::int32_t>(k + 1);
            m_ends[next[m_edges[k].firstLocation]++] = {oid, true};
            m_ends[next[m_edges[k].lastLocation]++] = {oid, false};
        }
    }

    // The edge ends at a location.
    std::span<const EdgeEnd> EndsAt(std::int64_t key) const
    {
        const std::optional<std::uint32_t> location = m_locations->Find(key);
        if (!location)
            return {};
        return std::span<const EdgeEnd>(m_ends).subspan(
            m_endsBegin[*location], m_endsBegin[*location + 1] - m_endsBegin[*location]);
    }

    // The ways by id, for the restrictions that name them.
    void IndexWays()
    {
        m_waysById.reserve(m_extract.ways.size());
        for (std::size_t w = 0; w < m_extract.ways.size(); ++w)
            m_waysById.emplace_back(m_extract.ways[w].id, w);
        std::sort(m_waysById.begin(), m_waysById.end());
    }

    // The edges made of the ways with the id, in the order they were made; empty when the id
    // names no way that gave edges.
    std::vector<std::int32_t> EdgesOfWay(std::int64_t wayId) const
    {
        std::vector<std::int32_t> out;
        auto it = std::lower_bound(m_waysById.begin(), m_waysById.end(),
                                   std::pair<std::int64_t, std::size_t>{wayId, 0});
        for (; it != m_waysById.end() && it->first == wayId; ++it)
        {
            const auto& [first, count] = m_edgesOfWay[it->second];
            for (std::int32_t i = 0; i < count; ++i)
                out.push_back(first + i);
        }
        return out;
    }

    void MakeProjector()
    {
        // Every node of an edge is at one of the runs' locations, and every location is an edge's.
        double minLat = 90, maxLat = -90;
        std::vector<double> lons;
        lons.reserve(m_locationNodes.size());
        for (const RawNode* n : m_locationNodes)
        {
            lons.push_back(n->Lon());
            minLat = std::min(minLat, n->Lat());
            maxLat = std::max(maxLat, n->Lat());
        }
        m_projector = std::make_unique<Projector>(m_options.spatialReference,
                                                  CentreLongitude(std::move(lons)),
                                                  (minLat + maxLat) / 2);
    }

    // The middle of the shortest stretch of longitude that holds every node: the extent is the
    // circle less its widest gap between neighbouring longitudes, so an extract across the
    // antimeridian has its middle there, not on the other side of the earth.
    static double CentreLongitude(std::vector<double> lons)
    {
        std::sort(lons.begin(), lons.end());
        lons.erase(std::unique(lons.begin(), lons.end()), lons.end());
        if (lons.empty())
            return 0;
        // The gap from the largest longitude round to the smallest, across 180 degrees.
        double widestGap = lons.front() + 360.0 - lons.back();
        double west = lons.front();
        double east = lons.back();
        for (std::size_t i = 1; i < lons.size(); ++i)
            if (lons[i] - lons[i - 1] > widestGap)
            {
                widestGap = lons[i] - lons[i - 1];
                west = lons[i];
                east = lons[i - 1] + 360.0;
            }
        double centre = (west + east) / 2;
        if (centre >= 180.0)
            centre -= 360.0;
        return centre;
    }

    const Edge& EdgeOf(std::int32_t oid) const
    {
        return m_edges[static_cast<std::size_t>(oid) - 1];
    }
    const WayProfile& ProfileOf(std::int32_t oid) const
    {
        return m_extract.ways[EdgeOf(oid).way].profile;
    }

    // Every edge's points in the network's coordinates: each location projected once, all in
    // one call.
    void ProjectShapes()
    {
        std::vector<bool> failed;
        const std::vector<Point> projected = (*m_projector)(m_locationNodes, failed);
        m_shapes.reserve(m_edges.size());
        for (const Edge& e : m_edges)
        {
            std::vector<Point>& shape = m_shapes.emplace_back();
            shape.reserve(e.locations.size());
            for (const std::uint32_t location : e.locations)
            {
                // The first point in edge order that cannot be projected is named.
                if (failed[location])
                    m_projector->Refuse(*m_locationNodes[location]);
                shape.push_back(projected[location]);
            }
        }
    }

    const std::vector<Point>& Shape(const Edge& e) const
    {
        return m_shapes[static_cast<std::size_t>(&e - m_edges.data())];
    }

    // Each edge's strongly connected piece for cars or for walkers: 1 for the piece of most
    // edges, 2 for the next, and so on (ties by first edge); 0 for an edge closed to them or on
    // no cycle (a one-way street leaving a dead end).
    std::vector<std::int32_t> PiecesOf(bool cars) const
    {
        auto open = [&](const Edge& e, bool along)
        {
            const WayProfile& p = m_extract.ways[e.way].profile;
            if (!cars)
                return p.walkable;
            return (along ? p.carsAlong : p.carsAgainst) &&
                   TravelsTowardEnd(p.oneWay, along);
        };
        const std::size_t nodes = m_locationNodes.size();
        std::vector<std::int32_t> starts(nodes + 1, 0);
        for (const Edge& e : m_edges)
        {
            ++starts[e.firstLocation + 1];
            ++starts[e.lastLocation + 1];
        }
        for (std::size_t i = 1; i < starts.size(); ++i)
            starts[i] += starts[i - 1];
        std::vector<std::int32_t> heads(2 * m_edges.size(), -1);
        std::vector<std::int32_t> next(starts.begin(), starts.end() - 1);
        for (const Edge& e : m_edges)
        {
            heads[static_cast<std::size_t>(next[e.firstLocation]++)] =
                open(e, true) ? static_cast<std::int32_t>(e.lastLocation) : -1;
            heads[static_cast<std::size_t>(next[e.lastLocation]++)] =
                open(e, false) ? static_cast<std::int32_t>(e.firstLocation) : -1;
        }
        const std::vector<std::int32_t> piece = solver::StrongPieces(nodes, starts, heads);
        std::vector<std::int32_t> ofEdge(m_edges.size(), -1);
        std::vector<std::int64_t> edges;
        for (std::size_t k = 0; k < m_edges.size(); ++k)
        {
            const Edge& e = m_edges[k];
            const std::int32_t p = piece[e.firstLocation];
            if (p != piece[e.lastLocation] || !(open(e, true) || open(e, false)))
                continue;
            ofEdge[k] = p;
            if (static_cast<std::size_t>(p) >= edges.size())
                edges.resize(static_cast<std::size_t>(p) + 1, 0);
            ++edges[static_cast<std::size_t>(p)];
        }
        // Ranks by size, larger first; equal sizes in the order their first edges come.
        std::vector<std::int64_t> firstEdge(edges.size(), -1);
        for (std::size_t k = 0; k < m_edges.size(); ++k)
            if (ofEdge[k] >= 0 && firstEdge[static_cast<std::size_t>(ofEdge[k])] < 0)
                firstEdge[static_cast<std::size_t>(ofEdge[k])] = static_cast<std::int64_t>(k);
        std::vector<std::size_t> order;
        for (std::size_t p = 0; p < edges.size(); ++p)
            if (edges[p] > 0)
                order.push_back(p);
        std::sort(order.begin(), order.end(),
                  [&](std::size_t a, std::size_t b)
                  {
                      return edges[a] != edges[b] ? edges[a] > edges[b]
                                                  : firstEdge[a] < firstEdge[b];
                  });
        std::vector<std::int32_t> rank(edges.size(), 0);
        for (std::size_t r = 0; r < order.size(); ++r)
            rank[order[r]] = static_cast<std::int32_t>(r) + 1;
        std::vector<std::int32_t> numbers(m_edges.size(), 0);
        for (std::size_t k = 0; k < m_edges.size(); ++k)
            if (ofEdge[k] >= 0)
                numbers[k] = rank[static_cast<std::size_t>(ofEdge[k])];
        return numbers;
    }

    ClassDescription StreetsClass()
    {
        ClassDescription c;
        c.name = kStreetsClass;
        c.shapeType = kGeometryPolyline;
        c.fields = {
            {u"OSM_ID", kFieldDouble, 0},          {kNameField, kFieldString, 200},
            {kRefField, kFieldString, 100},        {kFirstRefField, kFieldString, 100},
            {u"ShieldType", kFieldString, 20},     {u"ShieldNumber", kFieldString, 30},
            {kHighwayField, kFieldString, 30},
            {kRoadClassField, kFieldInteger, 0},   {kOneWayField, kFieldString, 2},
            {kNoCarsAlongField, kFieldInteger, 0}, {kNoCarsAgainstField, kFieldInteger, 0},
            {kNoWalkingField, kFieldInteger, 0},   {u"KPH", kFieldDouble, 0},
            {u"Meters", kFieldDouble, 0},          {u"Minutes", kFieldDouble, 0},
            {kCarPieceField, kFieldInteger, 0},    {kWalkPieceField, kFieldInteger, 0},
        };
        const std::vector<std::int32_t> carPieces = PiecesOf(true);
        const std::vector<std::int32_t> walkPieces = PiecesOf(false);
        std::set<std::string> names;
        for (const Edge& e : m_edges)
        {
            const RawWay& way = m_extract.ways[e.way];
            const WayProfile& p = way.profile;
            double meters = 0.0;
            for (std::size_t i = 1; i < e.nodes.size(); ++i)
                meters += HaversineMeters(*e.nodes[i - 1], *e.nodes[i]);
            const double minutes = p.speedKmh > 0.0 ? meters / (p.speedKmh * 1000.0 / 60.0) : 0.0;
            ClassRow row;
            row.parts.push_back(Shape(e));
            auto text = [](const std::string& s) -> FieldValue
            {
                if (s.empty())
                    return std::monostate{};
                return U16(s);
            };
            const Shield shield = SplitRef(p.ref);
            // Each value is made in place: a list of pairs would copy every name and text.
            row.values.reserve(c.fields.size());
            auto put = [&row](const char16_t* name, FieldValue value)
            { row.values.emplace_back(name, std::move(value)); };
            put(u"OSM_ID", static_cast<double>(way.id));
            put(kNameField, text(p.name));
            put(kRefField, text(p.ref));
            put(kFirstRefField, text(FirstRef(p.ref)));
            put(u"ShieldType", text(shield.type));
            put(u"ShieldNumber", text(shield.number));
            put(kHighwayField, text(p.highway));
            put(kRoadClassField, m_untaggedRing[e.way] ? std::int32_t{kRoadClassRoundabout}
                                                       : p.roadClass);
            put(kOneWayField, std::u16string(p.oneWay == OneWay::Along     ? u"FT"
                                             : p.oneWay == OneWay::Against ? u"TF"
                                                                           : u"B"));
            put(kNoCarsAlongField, std::int32_t{p.carsAlong ? 0 : 1});
            put(kNoCarsAgainstField, std::int32_t{p.carsAgainst ? 0 : 1});
            put(kNoWalkingField, std::int32_t{p.walkable ? 0 : 1});
            put(u"KPH", p.speedKmh);
            put(u"Meters", meters);
            put(u"Minutes", minutes);
            const auto k = static_cast<std::size_t>(&e - m_edges.data());
            put(kCarPieceField, carPieces[k]);
            put(kWalkPieceField, walkPieces[k]);
            c.rows.push_back(std::move(row));
            if (!p.name.empty())
                ++m_summary.namedEdges;
            if (p.oneWay != OneWay::Both)
                ++m_summary.oneWayEdges;
            if (p.WalkOnly())
                ++m_summary.walkwayEdges;
            if (!p.walkable)
                ++m_summary.noWalkingEdges;
        }
        m_summary.edges = static_cast<std::int64_t>(m_edges.size());
        return c;
    }

    // The edges of a way that end at a location.
    std::vector<std::int32_t> EdgesOfWayAt(std::int64_t wayId, std::int64_t key) const
    {
        std::vector<std::int32_t> out;
        for (const std::int32_t oid : EdgesOfWay(wayId))
        {
            const Edge& e = EdgeOf(oid);
            if (e.nodes.front()->Key() == key || e.nodes.back()->Key() == key)
                out.push_back(oid);
        }
        return out;
    }

    // How the from edge is travelled to reach the via location: along it when it ends there,
    // against it when it starts there; 0 for a loop, which reaches it both ways.
    std::int32_t DirectionTo(std::int32_t from, std::int64_t key) const
    {
        const Edge& e = EdgeOf(from);
        const bool atEnd = e.nodes.back()->Key() == key;
        const bool atStart = e.nodes.front()->Key() == key;
        if (atEnd == atStart)
            return 0;
        return atEnd ? kEdgeAlong : kEdgeAgainst;
    }

    // Each turn once: a loop edge meets the via node twice, and two relations may say the same.
    // The turn is made where the from edge reaches the via node, so that a U-turn ban (from and
    // to the same edge) holds at its own end of the edge.
    void AddTurn(ClassDescription& c, std::int32_t from, std::int32_t to, std::int64_t key)
    {
        const std::int32_t direction = DirectionTo(from, key);
        if (!m_turnsMade.insert({from, to, direction}).second)
            return;
        ClassRow row;
        row.values = {
            {u"Edge1FCID", kStreetsSourceId}, {u"Edge1FID", from}, {u"Edge1Pos", 0.5},
            {u"Edge2FCID", kStreetsSourceId}, {u"Edge2FID", to},   {u"Edge2Pos", 0.5},
        };
        if (direction != 0)
            row.values.emplace_back(u"Edge1Direction", direction);
        c.rows.push_back(std::move(row));
    }

    ClassDescription TurnsClass()
    {
        ClassDescription c;
        c.name = kTurnsClass;
        c.shapeType = 0;
        c.fields = {
            {u"Edge1FCID", kFieldInteger, 0},      {u"Edge1FID", kFieldInteger, 0},
            {u"Edge1Pos", kFieldDouble, 0},        {u"Edge2FCID", kFieldInteger, 0},
            {u"Edge2FID", kFieldInteger, 0},       {u"Edge2Pos", kFieldDouble, 0},
            {u"Edge1Direction", kFieldInteger, 0},
        };
        for (const RawRestriction& r : m_extract.restrictions)
        {
            std::vector<std::int64_t> from, to, via;
            bool viaWay = false;
            for (const RawMember& m : r.members)
            {
                if (m.role == "from" && m.type == 'w')
                    from.push_back(m.ref);
                else if (m.role == "to" && m.type == 'w')
                    to.push_back(m.ref);
                else if (m.role == "via" && m.type == 'n')
                    via.push_back(m.ref);
                else if (m.role == "via")
                    viaWay = true;
            }
            auto unusable = [this](const char* why)
            {
                ++m_summary.unusableRestrictions;
                ++m_summary.unusableRestrictionReasons[why];
            };
            if (viaWay)
            {
                unusable("via way");
                continue;
            }
            if (from.size() != 1 || to.size() != 1 || via.size() != 1)
            {
                unusable("not one from way, via node and to way");
                continue;
            }
            const RawNode* viaNode = m_extract.FindNode(via.front());
            if (viaNode == nullptr)
            {
                unusable("via node outside the extract");
                continue;
            }
            const bool fromKept = !EdgesOfWay(from.front()).empty();
            const bool toKept = !EdgesOfWay(to.front()).empty();
            if (!fromKept || !toKept)
            {
                const bool known = (fromKept || m_extract.otherWays.contains(from.front())) &&
                                   (toKept || m_extract.otherWays.contains(to.front()));
                unusable(known ? "member way not a road" : "member way outside the extract");
                continue;
            }
            const std::int64_t key = viaNode->Key();
            const std::vector<std::int32_t> fromEdges = EdgesOfWayAt(from.front(), key);
            const std::vector<std::int32_t> toEdges = EdgesOfWayAt(to.front(), key);
            if (fromEdges.empty() || toEdges.empty())
            {
                unusable("member ways do not meet at the via node");
                continue;
            }
            // A from or to way that passes through the via node leaves the turn ambiguous.
            if (fromEdges.size() != 1 || toEdges.size() != 1)
            {
                unusable("member way passes through the via node");
                continue;
            }
            ++m_summary.restrictions;
            if (r.kind == RestrictionKind::No)
            {
                AddTurn(c, fromEdges.front(), toEdges.front(), key);
                continue;
            }
            for (const EdgeEnd& end : EndsAt(key))
                if (end.oid != fromEdges.front() && end.oid != toEdges.front())
                    AddTurn(c, fromEdges.front(), end.oid, key);
        }
        m_summary.turns = static_cast<std::int64_t>(c.rows.size());
        return c;
    }

    std::pair<ClassDescription, ClassDescription> SignpostClasses()
    {
        struct Sign
        {
            SignTexts texts;
            std::int32_t approach = 0;
            bool approachAlong = true;
            std::int32_t ramp = 0;
            bool rampAlong = true;
        };
        std::vector<Sign> signs;
        std::size_t towardCount = 1;
        std::size_t branchCount = 1;
        for (std::size_t w = 0; w < m_extract.ways.size(); ++w)
        {
            const RawWay& way = m_extract.ways[w];
            if (way.profile.roadClass != kRoadClassRamp && way.signTags.empty())
                continue;
            const std::vector<std::int32_t> edges = EdgesOfWay(way.id);
            if (edges.empty())
                continue;
            // The ramp's first edge in its direction of travel, and the node it starts at.
            const bool rampAlong = way.profile.oneWay != OneWay::Against;
            const std::int32_t ramp = rampAlong ? edges.front() : edges.back();
            const Edge& rampEdge = EdgeOf(ramp);
            const std::int64_t startId = rampAlong ? rampEdge.firstNodeId : rampEdge.lastNodeId;
            const std::int64_t startKey =
                rampAlong ? rampEdge.nodes.front()->Key() : rampEdge.nodes.back()->Key();
            const auto junctionRef = m_extract.junctionRefs.find(startId);
            const SignTexts texts = ReadSignTexts(
                way.signTags, junctionRef == m_extract.junctionRefs.end() ? std::string_view()
                                                                          : junctionRef->second);
            if (texts.Empty())
                continue;
            for (const EdgeEnd& end : EndsAt(startKey))
            {
                const WayProfile& p = ProfileOf(end.oid);
                if (EdgeOf(end.oid).way == w || !(end.atStart ? p.carsAgainst : p.carsAlong) ||
                    !TravelsTowardEnd(p.oneWay, !end.atStart))
                    continue;
                signs.push_back({texts, end.oid, !end.atStart, ramp, rampAlong});
                towardCount = std::max(towardCount, texts.toward.size());
                branchCount = std::max(branchCount, texts.branches.size());
            }
        }

        ClassDescription posts;
        posts.name = kSignpostsClass;
        posts.shapeType = kGeometryPolyline;
        posts.fields.push_back({u"ExitName", kFieldString, 24});
        for (std::size_t i = 0; i < branchCount; ++i)
        {
            const std::u16string n = u"Branch" + U16(std::to_string(i));
            posts.fields.push_back({n, kFieldString, 180});
            posts.fields.push_back({n + u"Dir", kFieldString, 5});
        }
        for (std::size_t i = 0; i < towardCount; ++i)
            posts.fields.push_back({u"Toward" + U16(std::to_string(i)), kFieldString, 180});

        ClassDescription streets;
        streets.name = kSignpostStreetsTable;
        streets.shapeType = 0;
        streets.fields = {
            {u"SignpostID", kFieldInteger, 0}, {u"Sequence", kFieldInteger, 0},
            {u"EdgeFCID", kFieldInteger, 0},   {u"EdgeFID", kFieldInteger, 0},
            {u"EdgeFrmPos", kFieldDouble, 0},  {u"EdgeToPos", kFieldDouble, 0},
        };
        for (std::size_t s = 0; s < signs.size(); ++s)
        {
            const Sign& sign = signs[s];
            ClassRow post;
            auto approachShape = Shape(EdgeOf(sign.approach));
            auto rampShape = Shape(EdgeOf(sign.ramp));
            if (!sign.approachAlong)
                std::reverse(approachShape.begin(), approachShape.end());
            if (!sign.rampAlong)
                std::reverse(rampShape.begin(), rampShape.end());
            approachShape.insert(approachShape.end(), rampShape.begin() + 1, rampShape.end());
            post.parts.push_back(std::move(approachShape));
            if (!sign.texts.exitName.empty())
                post.values.emplace_back(u"ExitName", U16(sign.texts.exitName));
            for (std::size_t i = 0; i < sign.texts.branches.size(); ++i)
                post.values.emplace_back(u"Branch" + U16(std::to_string(i)),
                                         U16(sign.texts.branches[i]));
            for (std::size_t i = 0; i < sign.texts.toward.size(); ++i)
                post.values.emplace_back(u"Toward" + U16(std::to_string(i)),
                                         U16(sign.texts.toward[i]));
            posts.rows.push_back(std::move(post));

            const auto id = static_cast<std::int32_t>(s + 1);
            auto street = [&](std::int32_t sequence, std::int32_t oid, bool along)
            {
                ClassRow row;
                row.values = {{u"SignpostID", id},
                              {u"Sequence", sequence},
                              {u"EdgeFCID", kStreetsSourceId},
                              {u"EdgeFID", oid},
                              {u"EdgeFrmPos", along ? 0.0 : 1.0},
                              {u"EdgeToPos", along ? 1.0 : 0.0}};
                streets.rows.push_back(std::move(row));
            };
            street(1, sign.approach, sign.approachAlong);
            street(2, sign.ramp, sign.rampAlong);
        }
        m_summary.signposts = static_cast<std::int64_t>(signs.size());
        return {std::move(posts), std::move(streets)};
    }

    void AddSources(NetworkDescription& network) const
    {
        SourceDescription streets;
        streets.id = kStreetsSourceId;
        streets.name = kStreetsClass;
        streets.elementType = kElementEdge;
        // The directions say a street by its name, with its first ref after it (the
        // alternate name); an unnamed road by that ref. No shields: a shield would take the
        // place of the name (the ShieldType and ShieldNumber fields are for maps).
        SourceDirectionsDescription directions;
        NameFieldSet primary;
        primary.fields[2] = kNameField;
        NameFieldSet alternate;
        alternate.fields[2] = kFirstRefField;
        directions.nameSets = {primary, alternate};
        // The name and ref of each street as they stand, whichever of the two the names of the
        // route give first along it, and the kind of way, for the ways without name or ref
        // ("the footpath", "the steps"): the source attributes Name, Ref and Highway.
        directions.attributeFields = {{kNameField, {kNameField, u"", u""}},
                                      {kRefField, {kFirstRefField, u"", u""}},
                                      {kHighwayField, {kHighwayField, u"", u""}}};
        streets.directions = std::move(directions);
        network.sources.push_back(std::move(streets));

        SourceDescription turns;
        turns.id = kTurnsSourceId;
        turns.name = kTurnsClass;
        turns.elementType = kElementTurn;
        network.sources.push_back(std::move(turns));
    }

    static EvaluatorDescription Evaluator(std::int32_t source,
                                          std::u16string kind,
                                          std::u16string expression,
                                          double number = 0.0)
    {
        EvaluatorDescription e;
        e.sourceId = source;
        e.kind = std::move(kind);
        e.expression = std::move(expression);
        e.number = number;
        return e;
    }

    static void AddAttributes(NetworkDescription& network)
    {
        auto attribute = [&](std::u16string name, std::int32_t usage, std::int32_t type,
                             std::int32_t units, std::vector<EvaluatorDescription> evaluators)
        {
            AttributeDescription a;
            a.id = static_cast<std::int32_t>(network.attributes.size() + 1);
            a.name = std::move(name);
            a.usage = usage;
            a.dataType = type;
            a.units = units;
            a.evaluators = std::move(evaluators);
            if (usage == kUsageRestriction)
                a.parameters.push_back({u"Restriction Usage", kParameterRestrictionUsage, -1.0});
            network.attributes.push_back(std::move(a));
        };
        attribute(kLengthAttribute, kUsageCost, kDataDouble, kUnitsMeters,
                  {Evaluator(kStreetsSourceId, u"field", u"Meters"),
                   Evaluator(0, u"constant", u"", 0.0)});
        attribute(kTimeAttribute, kUsageCost, kDataDouble, kUnitsMinutes,
                  {Evaluator(kStreetsSourceId, u"field", u"Minutes"),
                   Evaluator(0, u"constant", u"", 0.0)});
        attribute(kOneWayAttribute, kUsageRestriction, kDataBoolean, kUnitsUnknown,
                  {Evaluator(kStreetsSourceId, u"oneway", kOneWayField),
                   Evaluator(0, u"constant", u"", 0.0)});
        EvaluatorDescription carsAlong = Evaluator(kStreetsSourceId, u"field", kNoCarsAlongField);
        carsAlong.direction = kEdgeAlong;
        EvaluatorDescription carsAgainst =
            Evaluator(kStreetsSourceId, u"field", kNoCarsAgainstField);
        carsAgainst.direction = kEdgeAgainst;
        attribute(kDrivingAttribute, kUsageRestriction, kDataBoolean, kUnitsUnknown,
                  {carsAlong, carsAgainst, Evaluator(0, u"constant", u"", 0.0)});
        attribute(kWalkingAttribute, kUsageRestriction, kDataBoolean, kUnitsUnknown,
                  {Evaluator(kStreetsSourceId, u"field", kNoWalkingField),
                   Evaluator(0, u"constant", u"", 0.0)});
        // A solver left with its defaults routes cars: the walkers' rule is chosen by name.
        network.attributes.back().useByDefault = false;
        attribute(kTurnRestrictionAttribute, kUsageRestriction, kDataBoolean, kUnitsUnknown,
                  {Evaluator(kTurnsSourceId, u"constant", u"", 1.0),
                   Evaluator(0, u"constant", u"", 0.0)});
        attribute(kRoadClassAttribute, kUsageDescriptor, kDataInteger, kUnitsUnknown,
                  {Evaluator(kStreetsSourceId, u"field", kRoadClassField),
                   Evaluator(0, u"constant", u"", 1.0)});
    }

    static void AddDirections(NetworkDescription& network)
    {
        DirectionsDescription d;
        d.lengthAttribute = kLengthAttribute;
        d.timeAttribute = kTimeAttribute;
        d.roadClassAttribute = kRoadClassAttribute;
        d.defaultLengthUnits = kUnitsKilometers;
        d.signpostFeatureClass = kSignpostsClass;
        d.signpostStreetsTable = kSignpostStreetsTable;
        network.directions = std::move(d);
    }

    const OsmExtract& m_extract;
    const ImportOptions& m_options;
    ImportSummary& m_summary;
    std::vector<RunNode> m_runNodes;
    std::vector<bool> m_untaggedRing; // by way
    std::unique_ptr<LocationNumbers> m_locations; // of the runs' nodes
    std::vector<const RawNode*> m_locationNodes;  // a node at each location, by number
    std::vector<int> m_uses;          // by location
    std::vector<Edge> m_edges;
    std::vector<EdgeEnd> m_ends;             // by location, from m_endsBegin[location]
    std::vector<std::uint32_t> m_endsBegin;  // by location, and one past the last
    std::vector<std::pair<std::int32_t, std::int32_t>> m_edgesOfWay; // by way: first oid, count
    std::vector<std::pair<std::int64_t, std::size_t>> m_waysById;   // (id, way index), ascending
    std::set<std::tuple<std::int32_t, std::int32_t, std::int32_t>> m_turnsMade;
    std::unique_ptr<Projector> m_projector;
    std::vector<std::vector<Point>> m_shapes; // by edge, as m_edges
};
} // namespace

NetworkDescription BuildNetworkDescription(const OsmExtract& extract,
                                           const ImportOptions& options,
                                           ImportSummary& summary)
{
    return Builder(extract, options, summary).Build();
}
} // namespace rovadel::host::osm
