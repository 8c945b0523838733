/*
 * Turns source features into a numbered network and restores such a network from stored rows.
 * Builder cuts edge features wherever places are shared, numbers edges, junctions and turns from
 * 1, and resolves turn features into edge sequences. StoreTopology and the Pack functions reduce
 * the result to rows and bytes. The Unpack functions, AssembleTopology and
 * FinishTopologyFromPoints bring it back and return failure when rows and input disagree. Both
 * ways must number and order alike, since stored rows refer to edges and junctions by number.
 * Edges view stretches of one shared point list, so ViewPoints must run again whenever that list
 * moves.
 */
#include "network/NetworkModel.h"

#include "geometry/GroundDistance.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <tuple>
#include <type_traits>
#include <unordered_map>

namespace rovadel::host::network
{
namespace
{
using Key = std::pair<double, double>;

// A place by its exact coordinates; -0 is the place of 0, as the coordinates compare.
Key KeyOf(const XY& p) { return {p.x + 0.0, p.y + 0.0}; }

// Hashes the bits of both coordinates. Keys that compare equal must hash equal, which holds
// because KeyOf turns -0, whose bits differ from those of 0, into 0. Keys made another way would
// miss their entry.
struct KeyHash
{
    std::size_t operator()(const Key& k) const noexcept
    {
        const std::uint64_t x = std::bit_cast<std::uint64_t>(k.first);
        const std::uint64_t y = std::bit_cast<std::uint64_t>(k.second);
        // The two coordinates are mixed in differently, so that swapping them normally changes the
        // hash.
        std::uint64_t h = x * 0x9E3779B97F4A7C15ull ^ (y + 0x632BE59BD9B4E019ull + (x << 6));
        // Round coordinates such as 2.5 have zeros in their low bits. The shifts fold high bits
        // down, so that such places still spread over the table.
        h ^= h >> 29;
        h *= 0xBF58476D1CE4E5B9ull;
        return static_cast<std::size_t>(h ^ (h >> 32));
    }
};

// A part without consecutive duplicate vertices.
std::vector<XY> Cleaned(const std::vector<XY>& part)
{
    // Each vertex is compared with the last one kept, so A A A B A becomes A B A: a later return
    // to a place is no duplicate. Vertex numbers of edges count in this cleaned list.
    std::vector<XY> out;
    for (const XY& p : part)
        if (out.empty() || out.back().x != p.x || out.back().y != p.y)
            out.push_back(p);
    return out;
}

// Whether a part has a vertex twice in a row (Cleaned changes it).
bool RepeatsAVertex(const std::vector<XY>& part)
{
    // Starts at the second vertex, so empty and single-vertex parts give false. Assemble uses the
    // answer to avoid copying parts that need no cleaning.
    for (std::size_t i = 1; i < part.size(); ++i)
        if (part[i - 1].x == part[i].x && part[i - 1].y == part[i].y)
            return true;
    return false;
}

// Ids are positions counted from 1: id 1 is items[0]. Zero, negative ids and ids past the end give
// null. The pointer lasts only until the vector grows.
template <class T> const T* ById(const std::vector<T>& items, std::int32_t eid)
{
    if (eid < 1 || static_cast<std::size_t>(eid) > items.size())
        return nullptr;
    return &items[static_cast<std::size_t>(eid) - 1];
}

// Builds one topology from one input and is then spent, because Build moves the result out. The
// steps share m_counts, m_junctionIds and the growing topology, so their order in Build matters.
class Builder
{
  public:
    explicit Builder(const TopologyInput& input) : m_input(input) {}

    Topology Build()
    {
        // Has to see every source before the first split: whether a vertex of one feature cuts it
        // may depend on a feature that comes much later.
        CountVertices();
        for (const EdgeSourceInput& source : m_input.edgeSources)
        {
            std::vector<const EdgeFeature*> features;
            for (const EdgeFeature& f : source.features)
                features.push_back(&f);
            // Pointers are sorted, so the input stays as it is. Edge ids then follow object ids
            // rather than the order of the list, and the stable sort keeps features with equal ids
            // in input order.
            std::stable_sort(features.begin(), features.end(),
                             [](const EdgeFeature* a, const EdgeFeature* b)
                             { return a->oid < b->oid; });
            for (const EdgeFeature* f : features)
                SplitFeature(source.sourceId, *f);
        }
        // Runs after the split, so junctions where edges end are numbered first, in the order
        // edges reach them. Reach relies on that numbering when stored rows are read back.
        AssignJunctionFeatures();
        // Every junction exists by now. Going through the edges by id lists them in ascending
        // order at each junction, and an edge that closes on itself is entered twice there, once
        // per end.
        for (std::size_t i = 0; i < m_topology.edges.size(); ++i)
        {
            const auto eid = static_cast<std::int32_t>(i + 1);
            const ModelEdge& e = m_topology.edges[i];
            m_topology.junctions[static_cast<std::size_t>(e.fromJunction) - 1].edges.push_back(
                {eid, true});
            m_topology.junctions[static_cast<std::size_t>(e.toJunction) - 1].edges.push_back(
                {eid, false});
        }
        // Turn building looks up the edges of a feature through Of, which can search by halves
        // only when the entries are sorted.
        m_topology.featureElements.Sort();
        BuildTurns();
        // BuildTurns has added entries for the turns, so the order is restored.
        m_topology.featureElements.Sort();
        // Left until all points are in, since each insertion may move the list and leave earlier
        // views pointing at freed memory.
        m_topology.ViewPoints();
        // A member is not moved out by a plain return. The move hands over the point buffer
        // itself, so the views of the edges stay valid.
        return std::move(m_topology);
    }

  private:
    void CountVertices()
    {
        std::size_t vertices = 0;
        for (const EdgeSourceInput& source : m_input.edgeSources)
            for (const EdgeFeature& f : source.features)
                for (const auto& raw : f.parts)
                    vertices += raw.size();
        // Room for the case that every vertex is a place of its own, so counting rarely has to
        // rehash.
        m_counts.reserve(vertices);
        m_junctionIds.reserve(vertices / 2);
        for (const EdgeSourceInput& source : m_input.edgeSources)
            for (const EdgeFeature& f : source.features)
                for (const auto& raw : f.parts)
                {
                    // Counted without repeated vertices. In A B B C the raw list would count B
                    // twice and cut the part at a place nothing else touches.
                    const std::vector<XY> part = Cleaned(raw);
                    for (std::size_t i = 0; i < part.size(); ++i)
                    {
                        // A count of 2 or more means a cut. An inner vertex adds 1, so it cuts
                        // nothing by itself, but a second part through it, or the same part
                        // passing again, brings it to 2.
                        int& n = m_counts[KeyOf(part[i])];
                        // Part ends always split; a vertex shared by two places splits as well.
                        n += (i == 0 || i + 1 == part.size()) ? 2 : 1;
                    }
                }
        // A junction feature adds 2 and so cuts every part that has a vertex exactly there, even
        // if no other part does. Where a part merely passes between two vertices, nothing is cut.
        for (const PointSourceInput& source : m_input.junctionSources)
            for (const PointFeature& f : source.features)
                m_counts[KeyOf(f.point)] += 2;
    }

    // Gives the junction of a place and makes one on first sight. The id is the list's size after
    // the push, so ids follow the order of first requests; the coordinates of that first request
    // are the ones kept.
    std::int32_t JunctionAt(const XY& p)
    {
        auto it = m_junctionIds.find(KeyOf(p));
        if (it != m_junctionIds.end())
            return it->second;
        ModelJunction j;
        j.point = p;
        m_topology.junctions.push_back(j);
        const auto eid = static_cast<std::int32_t>(m_topology.junctions.size());
        m_junctionIds.emplace(KeyOf(p), eid);
        return eid;
    }

    // A segment's length: planar, or on the ground for longitude and latitude.
    double SegmentLength(const XY& a, const XY& b) const
    {
        return m_input.geographic ? geometry::GreatCircleMeters(a.x, a.y, b.x, b.y)
                                  : std::hypot(b.x - a.x, b.y - a.y);
    }
    double SegmentsLength(const std::vector<XY>& points) const
    {
        // Adds up the segments; a part with fewer than two points has length 0.
        double length = 0.0;
        for (std::size_t i = 1; i < points.size(); ++i)
            length += SegmentLength(points[i - 1], points[i]);
        return length;
    }

    // Cuts the parts of a feature into edges. Positions are fractions of the feature's whole
    // length, over all parts: with parts of length 30 and 10, uncut, the first edge spans 0 to
    // 0.75 and the second 0.75 to 1.
    void SplitFeature(std::int32_t sourceId, const EdgeFeature& feature)
    {
        std::vector<std::vector<XY>> parts;
        // Dropping a part shifts those after it, and stored rows must name the part by its index
        // in the original shape.
        std::vector<std::int32_t> partIndex; // of each part kept, in the shape
        double total = 0.0;
        for (std::size_t k = 0; k < feature.parts.size(); ++k)
        {
            std::vector<XY> part = Cleaned(feature.parts[k]);
            // A part that shrinks to one place, or is empty, has no segment and yields no edge.
            // The total must be complete before any position can be computed, hence this separate
            // pass.
            if (part.size() < 2)
                continue;
            total += SegmentsLength(part);
            parts.push_back(std::move(part));
            partIndex.push_back(static_cast<std::int32_t>(k));
        }
        double walked = 0.0;
        for (std::size_t k = 0; k < parts.size(); ++k)
        {
            const std::vector<XY>& part = parts[k];
            // The distance from the start of the part to each vertex.
            std::vector<double> at(part.size(), 0.0);
            for (std::size_t i = 1; i < part.size(); ++i)
                at[i] = at[i - 1] + SegmentLength(part[i - 1], part[i]);
            std::size_t start = 0;
            for (std::size_t i = 1; i < part.size(); ++i)
            {
                // The last vertex always closes an edge; an inner one does so only where its place
                // was counted at least twice.
                if (i + 1 < part.size() && m_counts[KeyOf(part[i])] < 2)
                    continue;
                ModelEdge e;
                e.sourceId = sourceId;
                e.oid = feature.oid;
                // A total of zero would divide by zero, so such an edge gets the whole span from 0
                // to 1.
                e.fromPosition = total > 0.0 ? (walked + at[start]) / total : 0.0;
                e.toPosition = total > 0.0 ? (walked + at[i]) / total : 1.0;
                // Summing may round to slightly less than 1. The feature's last edge is set to
                // exactly 1, so that a step at position 1 finds it.
                if (i + 1 == part.size() && &part == &parts.back())
                    e.toPosition = 1.0;
                // Appends vertices start to i, both included. The vertex at a cut is therefore
                // stored twice, once for each edge, which gives every edge an unbroken stretch of
                // its own.
                m_topology.points.insert(m_topology.points.end(),
                                         part.begin() + static_cast<std::ptrdiff_t>(start),
                                         part.begin() + static_cast<std::ptrdiff_t>(i) + 1);
                e.part = partIndex[k];
                // Vertex numbers refer to the cleaned part, as Assemble reads them.
                e.firstVertex = static_cast<std::int32_t>(start);
                e.lastVertex = static_cast<std::int32_t>(i);
                // The start is asked for before the end. Swapping the two calls would change the
                // junction numbers and break the match with Reach.
                e.fromJunction = JunctionAt(part[start]);
                e.toJunction = JunctionAt(part[i]);
                m_topology.edges.push_back(std::move(e));
                // Type 2 marks an edge; junctions are entered as 1 and turns as 3. The size after
                // the push is the new edge's id.
                m_topology.featureElements.Add(sourceId, feature.oid, 2,
                                               static_cast<std::int32_t>(m_topology.edges.size()));
                // The next edge begins at the vertex where this one ended.
                start = i;
            }
            walked += at.back();
        }
    }

    void AssignJunctionFeatures()
    {
        for (const PointSourceInput& source : m_input.junctionSources)
        {
            std::vector<const PointFeature*> features;
            for (const PointFeature& f : source.features)
                features.push_back(&f);
            std::stable_sort(features.begin(), features.end(),
                             [](const PointFeature* a, const PointFeature* b)
                             { return a->oid < b->oid; });
            for (const PointFeature* f : features)
            {
                // Finds the junction where an edge ends, or makes a new one without edges when
                // none does.
                const std::int32_t eid = JunctionAt(f->point);
                ModelJunction& j = m_topology.junctions[static_cast<std::size_t>(eid) - 1];
                // A source id of 0 means that no feature has named the junction yet. The first one
                // to arrive does, and later features at the same place still get their own element
                // entry below.
                if (j.sourceId == 0)
                {
                    j.sourceId = source.sourceId;
                    j.oid = f->oid;
                }
                m_topology.featureElements.Add(source.sourceId, f->oid, 1, eid);
            }
        }
    }

    // The edge of a feature whose span holds the position.
    std::int32_t EdgeOfStep(const TurnStep& step) const
    {
        // Stays 0 when no edge source matches the step. The caller reads 0 as no edge, which no
        // real id can be.
        std::int32_t sourceId = 0;
        // A step names its source by class id; a source without one is matched by its source id.
        // The first match is taken.
        for (const EdgeSourceInput& s : m_input.edgeSources)
            if ((s.classId != 0 ? s.classId : s.sourceId) == step.classId)
            {
                sourceId = s.sourceId;
                break;
            }
        if (sourceId == 0)
            return 0;
        for (const auto& [type, eid] : m_topology.featureElements.Of(sourceId, step.oid))
        {
            if (type != 2)
                continue;
            const ModelEdge& e = m_topology.edges[static_cast<std::size_t>(eid) - 1];
            // Both ends count as inside. At a cut, say position 0.5 between edges spanning 0 to
            // 0.5 and 0.5 to 1, the edge listed first is taken.
            if (step.position >= e.fromPosition && step.position <= e.toPosition)
                return eid;
        }
        return 0;
    }

    // Turns need the finished edges and their feature entries. A feature that cannot be connected
    // goes to rejectedTurns and uses up no id, so turn ids have no gaps.
    void BuildTurns()
    {
        for (const TurnSourceInput& source : m_input.turnSources)
        {
            std::vector<const TurnFeature*> features;
            for (const TurnFeature& f : source.features)
                features.push_back(&f);
            std::stable_sort(features.begin(), features.end(),
                             [](const TurnFeature* a, const TurnFeature* b)
                             { return a->oid < b->oid; });
            for (const TurnFeature* f : features)
            {
                ModelTurn turn;
                turn.sourceId = source.sourceId;
                turn.oid = f->oid;
                // A failed Connect may leave some edges in turn; it is local to this pass and
                // dropped here.
                if (!Connect(*f, turn))
                {
                    m_topology.rejectedTurns.emplace_back(source.sourceId, f->oid);
                    continue;
                }
                m_topology.turns.push_back(turn);
                const auto eid = static_cast<std::int32_t>(m_topology.turns.size());
                // A turn is listed at its first edge only, under the direction in which it leaves
                // that edge. EdgeElement reads these lists to offer the turns.
                ModelEdge& first =
                    m_topology.edges[static_cast<std::size_t>(turn.edges[0].first) - 1];
                (turn.edges[0].second == 1 ? first.turnsAlong : first.turnsAgainst).push_back(eid);
                m_topology.featureElements.Add(source.sourceId, f->oid, 3, eid);
            }
        }
    }

    // Resolves the steps into a connected edge sequence with directions.
    bool Connect(const TurnFeature& feature, ModelTurn& turn) const
    {
        // A turn needs an edge to come from and one to go to.
        if (feature.steps.size() < 2)
            return false;
        std::vector<std::int32_t> edges;
        // A single step without an edge rejects the whole turn.
        for (const TurnStep& step : feature.steps)
        {
            const std::int32_t eid = EdgeOfStep(step);
            if (eid == 0)
                return false;
            edges.push_back(eid);
        }
        const ModelEdge& e0 = m_topology.edges[static_cast<std::size_t>(edges[0]) - 1];
        const ModelEdge& e1 = m_topology.edges[static_cast<std::size_t>(edges[1]) - 1];
        // The junction where the travel stands after the edges taken so far.
        std::int32_t at = 0;
        auto meets = [&](std::int32_t j) { return e1.fromJunction == j || e1.toJunction == j; };
        // Any other value means that no direction is stored, and it is then worked out from the
        // junction the first two edges share.
        if (feature.firstDirection == 1 || feature.firstDirection == 2)
        {
            // The stored direction decides where the turn is made: a U-turn, or a turn between
            // two edges that share both junctions, is otherwise ambiguous.
            at = feature.firstDirection == 1 ? e0.toJunction : e0.fromJunction;
            // The stored direction is kept to: if it leads to a junction the second edge does not
            // touch, the turn is rejected, even if the other end would fit.
            if (!meets(at))
                return false;
            turn.edges.emplace_back(edges[0], feature.firstDirection);
        }
        else if (meets(e0.toJunction))
        {
            // Tried first, so when both ends of the first edge touch the second, the digitized
            // direction is taken.
            turn.edges.emplace_back(edges[0], 1);
            at = e0.toJunction;
        }
        else if (meets(e0.fromJunction))
        {
            turn.edges.emplace_back(edges[0], 2);
            at = e0.fromJunction;
        }
        else
            return false;
        // Follows the remaining edges from junction to junction. With edge 1 from 4 to 5 and edge
        // 2 from 6 to 5, the travel stands at 5 after edge 1, so edge 2 is taken against its
        // direction, entered as 2, and leads to 6.
        for (std::size_t k = 1; k < edges.size(); ++k)
        {
            const ModelEdge& e = m_topology.edges[static_cast<std::size_t>(edges[k]) - 1];
            // Tested before the other end, so an edge that starts and ends at this junction is
            // taken along its direction.
            if (e.fromJunction == at)
            {
                turn.edges.emplace_back(edges[k], 1);
                at = e.toJunction;
            }
            else if (e.toJunction == at)
            {
                turn.edges.emplace_back(edges[k], 2);
                at = e.fromJunction;
            }
            else
                return false;
        }
        return true;
    }

    // Held by reference: the input has to outlive the builder.
    const TopologyInput& m_input;
    Topology m_topology;
    // By place: lookups only, so that the order of the edges and junctions is that of the input.
    std::unordered_map<Key, int, KeyHash> m_counts;
    // Kept in step with m_topology.junctions: each place maps to its position there plus one.
    std::unordered_map<Key, std::int32_t, KeyHash> m_junctionIds;
};
} // namespace

// Copied edges would still view the points of the other topology, so the views are set anew on
// this one's own list.
Topology::Topology(const Topology& other)
    : edges(other.edges),
      points(other.points),
      junctions(other.junctions),
      turns(other.turns),
      featureElements(other.featureElements),
      rejectedTurns(other.rejectedTurns)
{
    ViewPoints();
}

// Copies into a temporary, whose constructor sets the views, and then moves it in. The move keeps
// the point buffer, so the views remain right.
Topology& Topology::operator=(const Topology& other)
{
    if (this != &other)
        *this = Topology(other);
    return *this;
}

// Deals out the point list to the edges in order, each taking as many points as its vertex range
// holds. Returns false when the counts do not fit; edges before the misfit have their new views by
// then.
bool Topology::ViewPoints()
{
    std::size_t at = 0;
    for (ModelEdge& e : edges)
    {
        if (e.firstVertex < 0 || e.lastVertex < e.firstVertex)
            return false;
        // Both end vertices belong to the edge, so vertices 2 to 5 make 4 points. The test above
        // keeps the difference from being negative, which would become a huge count.
        const auto count = static_cast<std::size_t>(e.lastVertex - e.firstVertex) + 1;
        // Since at never passes the size, this subtraction cannot wrap, while adding count to at
        // could.
        if (points.size() - at < count)
            return false;
        e.points = std::span<const XY>(points.data() + at, count);
        at += count;
    }
    // Points left over are a mismatch as well.
    return at == points.size();
}

const ModelEdge* Topology::Edge(std::int32_t eid) const { return ById(edges, eid); }

const ModelJunction* Topology::Junction(std::int32_t eid) const { return ById(junctions, eid); }

const ModelTurn* Topology::Turn(std::int32_t eid) const { return ById(turns, eid); }

Topology BuildTopology(const TopologyInput& input) { return Builder(input).Build(); }

// Repeated calls cost nothing while the list is sorted. Entries that compare equal keep the order
// in which they were added.
void FeatureElements::Sort()
{
    if (!m_sorted)
        std::stable_sort(m_entries.begin(), m_entries.end(), Before);
    m_sorted = true;
}

std::vector<FeatureElements::Element> FeatureElements::Of(std::int32_t sourceId,
                                                          std::int32_t oid) const
{
    std::vector<Element> elements;
    const Entry key{sourceId, oid, {}};
    auto from = m_entries.begin();
    auto to = m_entries.end();
    // Narrows the range by binary search when sorted. Otherwise the whole list is walked, and the
    // test in the loop picks out the feature's entries either way.
    if (m_sorted)
        std::tie(from, to) = std::equal_range(from, to, key, Before);
    for (auto at = from; at != to; ++at)
        if (at->sourceId == sourceId && at->oid == oid)
            elements.push_back(at->element);
    return elements;
}

bool FeatureElements::operator==(const FeatureElements& other) const
{
    auto same = [](const std::vector<Entry>& a, const std::vector<Entry>& b)
    {
        return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                          [](const Entry& x, const Entry& y) {
                              return x.sourceId == y.sourceId && x.oid == y.oid &&
                                     x.element == y.element;
                          });
    };
    if (m_sorted && other.m_sorted)
        return same(m_entries, other.m_entries);
    // Sorting would change the operands, so copies are sorted. Two lists that differ only in
    // whether they were sorted yet thus compare equal.
    FeatureElements a = *this;
    FeatureElements b = other;
    a.Sort();
    b.Sort();
    return same(a.m_entries, b.m_entries);
}

namespace
{
// A 64-bit digest fed word by word (the mixing of a common fast hash).
class Digest
{
  public:
    // The state is rotated and multiplied after each word, so the digest depends on the order of
    // the words as well as on their values.
    void Add(std::uint64_t word) // also counts (std::size_t)
    {
        m_state ^= word * 0x87C37B91114253D5ull;
        m_state = std::rotl(m_state, 31) * 0x4CF5AD432745937Full + 0x52DCE729ull;
    }
    // Goes through the unsigned 32-bit type, so a negative number enters as its 32 bits and not
    // sign-extended to 64.
    void Add(std::int32_t n) { Add(static_cast<std::uint64_t>(static_cast<std::uint32_t>(n))); }
    // Takes the exact bits, so 0 and -0 give different digests although they are the same place
    // for KeyOf.
    void Add(double x) { Add(std::bit_cast<std::uint64_t>(x)); }
    void Add(const XY& p)
    {
        Add(p.x);
        Add(p.y);
    }
    std::uint64_t Value() const
    {
        // Works on a copy of the state, so reading the value does not disturb a digest that is
        // still being fed.
        std::uint64_t h = m_state;
        h ^= h >> 33;
        h *= 0xFF51AFD7ED558CCDull;
        h ^= h >> 33;
        h *= 0xC4CEB9FE1A85EC53ull;
        return h ^ (h >> 33);
    }

  private:
    std::uint64_t m_state = 0x9E3779B97F4A7C15ull;
};

// The order in which Builder takes the features of a source; assembly must use the same one to
// number and name junctions alike. The pointers refer to the caller's vector.
template <class Feature> std::vector<const Feature*> ByOid(const std::vector<Feature>& features)
{
    std::vector<const Feature*> sorted;
    sorted.reserve(features.size());
    for (const Feature& f : features)
        sorted.push_back(&f);
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const Feature* a, const Feature* b) { return a->oid < b->oid; });
    return sorted;
}

// The key of a feature of a source.
std::uint64_t FeatureKey(std::int32_t sourceId, std::int32_t oid)
{
    // Source id in the upper half, object id in the lower: source 2 with object 5 gives
    // 8589934597. Without the unsigned casts a negative object id would spill ones into the source
    // half.
    return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(sourceId)) << 32) |
           static_cast<std::uint32_t>(oid);
}

bool SamePlace(const XY& a, const XY& b) { return a.x == b.x && a.y == b.y; }
} // namespace

// Covers the inputs the builder reads: ids, shapes, points and turn steps. Features are taken as
// listed, so the same features in another order give another digest, even though the builder would
// sort them.
std::uint64_t TopologyDigest(const TopologyInput& input)
{
    Digest d;
    // The typed braces select the 32-bit overload instead of leaving the choice to a conversion
    // from bool.
    d.Add(std::int32_t{input.geographic ? 1 : 0});
    d.Add(input.edgeSources.size());
    for (const EdgeSourceInput& source : input.edgeSources)
    {
        d.Add(source.sourceId);
        d.Add(source.classId);
        d.Add(source.features.size());
        for (const EdgeFeature& f : source.features)
        {
            d.Add(f.oid);
            d.Add(f.parts.size());
            for (const auto& part : f.parts)
            {
                // Each list's length precedes its items. Otherwise parts of two and one points
                // would feed the same words as parts of one and two.
                d.Add(part.size());
                for (const XY& p : part)
                    d.Add(p);
            }
        }
    }
    d.Add(input.junctionSources.size());
    for (const PointSourceInput& source : input.junctionSources)
    {
        d.Add(source.sourceId);
        d.Add(source.features.size());
        for (const PointFeature& f : source.features)
        {
            d.Add(f.oid);
            d.Add(f.point);
        }
    }
    d.Add(input.turnSources.size());
    for (const TurnSourceInput& source : input.turnSources)
    {
        d.Add(source.sourceId);
        d.Add(source.features.size());
        for (const TurnFeature& f : source.features)
        {
            d.Add(f.oid);
            // The stored direction can change how a turn is connected, so it counts too.
            d.Add(f.firstDirection);
            d.Add(f.steps.size());
            for (const TurnStep& step : f.steps)
            {
                d.Add(step.classId);
                d.Add(step.oid);
                d.Add(step.position);
            }
        }
    }
    return d.Value();
}

// A row's position stands for the edge id, so rows must keep the order of the edges. The braces
// fill StoredEdge by position and depend on the order of its fields.
std::vector<StoredEdge> StoredEdgesOf(const Topology& topology)
{
    std::vector<StoredEdge> edges;
    edges.reserve(topology.edges.size());
    for (const ModelEdge& e : topology.edges)
        edges.push_back({e.sourceId, e.oid, e.part, e.firstVertex, e.lastVertex, e.fromPosition,
                         e.toPosition, e.fromJunction, e.toJunction});
    return edges;
}

// Stores edges, turn edges and points. Junctions get no rows of their own: the assembly makes them
// again from the numbers in the edge rows and the input's junction features.
StoredTopology StoreTopology(const Topology& topology)
{
    StoredTopology stored;
    stored.edges = StoredEdgesOf(topology);
    // One row per edge of a turn, rows of a turn together and turns in id order, with the turn's
    // source and object id repeated on each. FinishAssembly depends on this grouping.
    for (std::size_t t = 0; t < topology.turns.size(); ++t)
        for (const auto& [edge, direction] : topology.turns[t].edges)
            stored.turnEdges.push_back({static_cast<std::int32_t>(t + 1), topology.turns[t].sourceId,
                                        topology.turns[t].oid, edge, direction});
    std::size_t points = 0;
    for (const ModelEdge& e : topology.edges)
        points += e.points.size();
    stored.points.reserve(points);
    // Appended edge by edge, the order in which ViewPoints and UnpackEdgesOnPoints deal the points
    // out again.
    for (const ModelEdge& e : topology.edges)
        stored.points.insert(stored.points.end(), e.points.begin(), e.points.end());
    return stored;
}

namespace
{
// Writes the value's bytes in the machine's own order, without padding between values.
template <class T> void PutPacked(std::vector<std::uint8_t>& bytes, T v)
{
    const auto* p = reinterpret_cast<const std::uint8_t*>(&v);
    bytes.insert(bytes.end(), p, p + sizeof v);
}

// Copies byte by byte because a number in a blob need not be aligned, and moves p past it. It
// checks no bounds, so the caller must have tested the size first.
template <class T> T GetPacked(const std::uint8_t*& p)
{
    T v;
    std::memcpy(&v, p, sizeof v);
    p += sizeof v;
    return v;
}

// Whether the records of a blob are whole and stored as this machine stores numbers.
bool WholeRecords(const std::uint8_t* bytes, std::size_t size, std::size_t record)
{
    // A null pointer is accepted with size 0, which is a blob of no records.
    return std::endian::native == std::endian::little && size % record == 0 &&
           (bytes != nullptr || size == 0);
}
} // namespace

std::vector<std::uint8_t> PackEdges(const std::vector<StoredEdge>& edges)
{
    std::vector<std::uint8_t> bytes;
    bytes.reserve(edges.size() * kPackedEdgeBytes);
    for (const StoredEdge& e : edges)
    {
        // Seven 32-bit numbers and then two doubles, 44 bytes in all. The positions come last
        // here, unlike in StoredEdgesOf; both functions that unpack edges read this same order, so
        // a change has to be made in all three.
        for (const std::int32_t v :
             {e.sourceId, e.oid, e.part, e.firstVertex, e.lastVertex, e.fromJunction, e.toJunction})
            PutPacked(bytes, v);
        PutPacked(bytes, e.fromPosition);
        PutPacked(bytes, e.toPosition);
    }
    return bytes;
}

std::vector<std::uint8_t> PackTurnEdges(const std::vector<StoredTurnEdge>& turnEdges)
{
    std::vector<std::uint8_t> bytes;
    bytes.reserve(turnEdges.size() * kPackedTurnEdgeBytes);
    for (const StoredTurnEdge& t : turnEdges)
        for (const std::int32_t v : {t.turn, t.sourceId, t.oid, t.edge, t.direction})
            PutPacked(bytes, v);
    return bytes;
}

std::vector<std::uint8_t> PackPoints(const std::vector<XY>& points)
{
    // The points are copied as one block, which is right only if a point is two bare coordinates
    // without padding.
    static_assert(sizeof(XY) == kPackedPointBytes && std::is_trivially_copyable_v<XY>);
    std::vector<std::uint8_t> bytes(points.size() * kPackedPointBytes);
    // An empty vector may have a null data pointer, which memcpy must not be given even for zero
    // bytes.
    if (!points.empty())
        std::memcpy(bytes.data(), points.data(), bytes.size());
    return bytes;
}

bool UnpackEdges(const std::uint8_t* bytes, std::size_t size, std::vector<StoredEdge>* edges)
{
    // A refused blob leaves the caller's list as it was.
    if (!WholeRecords(bytes, size, kPackedEdgeBytes))
        return false;
    edges->resize(size / kPackedEdgeBytes);
    // Fields are taken as they come; whether they fit a topology is decided when it is assembled.
    for (StoredEdge& e : *edges)
    {
        for (std::int32_t* v : {&e.sourceId, &e.oid, &e.part, &e.firstVertex, &e.lastVertex,
                                &e.fromJunction, &e.toJunction})
            *v = GetPacked<std::int32_t>(bytes);
        e.fromPosition = GetPacked<double>(bytes);
        e.toPosition = GetPacked<double>(bytes);
    }
    return true;
}

bool UnpackTurnEdges(const std::uint8_t* bytes,
                     std::size_t size,
                     std::vector<StoredTurnEdge>* turnEdges)
{
    if (!WholeRecords(bytes, size, kPackedTurnEdgeBytes))
        return false;
    turnEdges->resize(size / kPackedTurnEdgeBytes);
    for (StoredTurnEdge& t : *turnEdges)
        for (std::int32_t* v : {&t.turn, &t.sourceId, &t.oid, &t.edge, &t.direction})
            *v = GetPacked<std::int32_t>(bytes);
    return true;
}

bool UnpackPoints(const std::uint8_t* bytes, std::size_t size, std::vector<XY>* points)
{
    if (!WholeRecords(bytes, size, kPackedPointBytes))
        return false;
    points->resize(size / kPackedPointBytes);
    // Copied and checked in one pass. A coordinate's magnitude exceeds the limit's exactly when
    // its bits, sign cleared, exceed the limit's as whole numbers (those of an infinity or a NaN
    // do too): then the headroom above the limit added to them carries into the top bit (63 bits
    // and the headroom never carry out of 64).
    constexpr std::uint64_t kMagnitude = ~(std::uint64_t{1} << 63);
    // With the limit's bits as L, this is 2^63 - 1 - L. A coordinate at the limit sums to 2^63 - 1
    // and leaves the top bit clear, while the next larger one reaches 2^63 and sets it.
    constexpr std::uint64_t kHeadroom =
        kMagnitude - std::bit_cast<std::uint64_t>(kCoordinateLimit);
    auto* out = reinterpret_cast<std::uint8_t*>(points->data());
    // Gathers the top bits of all sums, so the loop needs no branch per coordinate and one test
    // afterwards decides.
    std::uint64_t beyond = 0;
    for (std::size_t at = 0; at < size; at += sizeof(std::uint64_t))
    {
        std::uint64_t bits;
        std::memcpy(&bits, bytes + at, sizeof bits);
        std::memcpy(out + at, &bits, sizeof bits);
        beyond |= (bits & kMagnitude) + kHeadroom;
    }
    // One coordinate beyond the limit refuses the whole blob, and the points copied so far are
    // dropped.
    if ((beyond >> 63) != 0)
    {
        points->clear();
        return false;
    }
    return true;
}

// Reads edges straight into a topology whose points are already in place and gives each its view
// in the same pass. The point list must not grow afterwards, or the views break.
bool UnpackEdgesOnPoints(const std::uint8_t* bytes, std::size_t size, Topology& topology)
{
    if (!WholeRecords(bytes, size, kPackedEdgeBytes))
        return false;
    topology.edges.resize(size / kPackedEdgeBytes);
    const XY* points = topology.points.data();
    // Points not yet given to an edge. Vertices 0 to 3 need four points, so with 3 left the
    // difference of 3 is not below it and the blob is refused.
    std::size_t left = topology.points.size();
    for (ModelEdge& e : topology.edges)
    {
        for (std::int32_t* v : {&e.sourceId, &e.oid, &e.part, &e.firstVertex, &e.lastVertex,
                                &e.fromJunction, &e.toJunction})
            *v = GetPacked<std::int32_t>(bytes);
        e.fromPosition = GetPacked<double>(bytes);
        e.toPosition = GetPacked<double>(bytes);
        // Its stretch of the points, as Topology::ViewPoints gives it.
        if (e.firstVertex < 0 || e.lastVertex < e.firstVertex ||
            static_cast<std::size_t>(e.lastVertex - e.firstVertex) >= left)
        {
            // Leaves no half-read edges behind; the points stay.
            topology.edges.clear();
            return false;
        }
        const auto count = static_cast<std::size_t>(e.lastVertex - e.firstVertex) + 1;
        e.points = std::span<const XY>(points, count);
        points += count;
        left -= count;
    }
    // Edges that do not use up all points belong to another point list.
    if (left != 0)
    {
        topology.edges.clear();
        return false;
    }
    return true;
}

namespace
{
// The edge features of an input by source and object id, found fastest feature after feature as
// the stored edges name them. An input whose sources and features come in ascending key order (as
// an open reads them) is searched where it stands; another is listed and sorted by key first.
class EdgeFeatureIndex
{
  public:
    struct Feature
    {
        std::uint64_t key;
        const EdgeFeature* feature;
        std::int32_t sourceId;
    };

    explicit EdgeFeatureIndex(const TopologyInput& input) : m_input(input)
    {
        // When the keys ascend, the index needs no memory of its own and searches the input in
        // place.
        m_direct = InKeyOrder(input);
        if (m_direct)
            return;
        std::size_t featureCount = 0;
        for (const EdgeSourceInput& source : input.edgeSources)
            featureCount += source.features.size();
        m_features.reserve(featureCount);
        for (const EdgeSourceInput& source : input.edgeSources)
            for (const EdgeFeature& f : source.features)
                m_features.push_back(
                    Feature{FeatureKey(source.sourceId, f.oid), &f, source.sourceId});
        // Features of equal key may land in any order, which does no harm because callers give up
        // on them after asking Unique.
        std::sort(m_features.begin(), m_features.end(), ByKey);
    }

    // Whether no source lists an object id twice (such a source is left to the builder).
    bool Unique() const
    {
        // The direct case needs no search, since InKeyOrder accepts strictly rising keys alone. In
        // the sorted list equal keys would stand side by side.
        return m_direct || std::adjacent_find(m_features.begin(), m_features.end(),
                                              [](const Feature& a, const Feature& b)
                                              { return a.key == b.key; }) == m_features.end();
    }

    // The feature of a key: the last one's or the next (edges come feature by feature), or else
    // found by its key; null when there is none.
    const Feature* Find(std::uint64_t key) { return m_direct ? FindInInput(key) : FindListed(key); }

  private:
    static bool ByKey(const Feature& a, const Feature& b) { return a.key < b.key; }

    static bool InKeyOrder(const TopologyInput& input)
    {
        std::uint64_t last = 0;
        // Tells the first key from the rest: it may be 0, which the comparison with the initial
        // last would refuse.
        bool any = false;
        for (const EdgeSourceInput& source : input.edgeSources)
            for (const EdgeFeature& f : source.features)
            {
                const std::uint64_t key = FeatureKey(source.sourceId, f.oid);
                // Equal keys fail too, so a repeated object id sends the input to the listed form,
                // where Unique finds it.
                if (any && key <= last)
                    return false;
                last = key;
                any = true;
            }
        return true;
    }

    const Feature* FindListed(std::uint64_t key)
    {
        // Rows of one feature follow each other, so the last hit is tried first, then its
        // neighbour, and the binary search serves for jumps.
        if (m_last < m_features.size() && m_features[m_last].key == key)
            return &m_features[m_last];
        if (m_last + 1 < m_features.size() && m_features[m_last + 1].key == key)
            return &m_features[++m_last];
        const auto at = std::lower_bound(m_features.begin(), m_features.end(),
                                         Feature{key, nullptr, 0}, ByKey);
        if (at == m_features.end() || at->key != key)
            return nullptr;
        m_last = static_cast<std::size_t>(at - m_features.begin());
        return &*at;
    }

    // The same over the input itself: m_source and m_last name the feature found last (m_found).
    const Feature* FindInInput(std::uint64_t key)
    {
        // The upper halves are the source ids. The neighbour below may be tried only within the
        // same source, since object ids repeat across sources.
        if (m_found.feature != nullptr && key >> 32 == m_found.key >> 32)
        {
            if (key == m_found.key)
                return &m_found;
            const std::vector<EdgeFeature>& features = m_input.edgeSources[m_source].features;
            if (m_last + 1 < features.size() &&
                static_cast<std::uint32_t>(features[m_last + 1].oid) ==
                    static_cast<std::uint32_t>(key))
                return Found(m_source, m_last + 1);
        }
        // Reached for the first key, for a new source and for a jump within one.
        return SearchInput(key);
    }

    const Feature* SearchInput(std::uint64_t key)
    {
        const std::vector<EdgeSourceInput>& sources = m_input.edgeSources;
        // Ids are compared as unsigned numbers, the order the keys have. A signed comparison would
        // place negative ids before the others instead of after them.
        const auto sourceId = static_cast<std::uint32_t>(key >> 32);
        const auto oid = static_cast<std::uint32_t>(key);
        const auto source = std::lower_bound(
            sources.begin(), sources.end(), sourceId, [](const EdgeSourceInput& s, std::uint32_t id)
            { return static_cast<std::uint32_t>(s.sourceId) < id; });
        // Sources of one id are one run of ascending keys: the feature is in the first that
        // reaches it.
        for (auto s = source;
             s != sources.end() && static_cast<std::uint32_t>(s->sourceId) == sourceId; ++s)
        {
            const auto f = std::lower_bound(s->features.begin(), s->features.end(), oid,
                                            [](const EdgeFeature& e, std::uint32_t id)
                                            { return static_cast<std::uint32_t>(e.oid) < id; });
            if (f != s->features.end() && static_cast<std::uint32_t>(f->oid) == oid)
                return Found(static_cast<std::size_t>(s - sources.begin()),
                             static_cast<std::size_t>(f - s->features.begin()));
        }
        return nullptr;
    }

    // Notes the position for the quick tests of the next call. The result is m_found itself, which
    // the next hit overwrites, so a caller must copy what it wants to keep.
    const Feature* Found(std::size_t source, std::size_t at)
    {
        m_source = source;
        m_last = at;
        const EdgeSourceInput& s = m_input.edgeSources[source];
        m_found = Feature{FeatureKey(s.sourceId, s.features[at].oid), &s.features[at], s.sourceId};
        return &m_found;
    }

    // Searched in place and pointed into, so the input must stay unchanged while the index is in
    // use.
    const TopologyInput& m_input;
    bool m_direct = false;
    std::vector<Feature> m_features; // listed, when the input is not in key order
    std::size_t m_source = 0;
    // A position in m_features, or in the features of source m_source when the input is searched
    // directly.
    std::size_t m_last = 0;
    Feature m_found{};
};

// Junctions are numbered in the order the edges reach them, the start of each edge before its
// end, and lie where they are first reached; every later end of an edge there must match.
inline bool Reach(Topology& topology, std::int32_t junction, const XY& point)
{
    const auto count = static_cast<std::int32_t>(topology.junctions.size());
    // With 3 junctions so far, number 4 makes a new one, 1 to 3 must lie at this very point, and 0
    // or 5 is refused.
    if (junction == count + 1)
    {
        topology.junctions.emplace_back().point = point;
        return true;
    }
    return junction >= 1 && junction <= count &&
           SamePlace(topology.junctions[static_cast<std::size_t>(junction) - 1].point, point);
}

// Room for the edges, their feature elements and the junctions the edges number, as far as edges
// can number them (two each).
void ReserveFor(const StoredTopology& stored, Topology& topology)
{
    topology.edges.reserve(stored.edges.size());
    // Starting from 0 keeps negative numbers out of the conversion below; Reach refuses them
    // later.
    std::int32_t numbered = 0;
    for (const StoredEdge& s : stored.edges)
        numbered = std::max({numbered, s.fromJunction, s.toJunction});
    // The cap keeps one absurd junction number in a row from reserving a huge amount of memory.
    topology.junctions.reserve(
        std::min(static_cast<std::size_t>(numbered), 2 * stored.edges.size()));
    topology.featureElements.Reserve(stored.edges.size());
}

// An edge of its stored row, without its points, after the topology's others.
void AddEdge(Topology& topology, const StoredEdge& s)
{
    // The new edge has no points yet; its view is set once the point list is complete.
    ModelEdge& e = topology.edges.emplace_back();
    e.sourceId = s.sourceId;
    e.oid = s.oid;
    e.fromPosition = s.fromPosition;
    e.toPosition = s.toPosition;
    e.fromJunction = s.fromJunction;
    e.toJunction = s.toJunction;
    e.part = s.part;
    e.firstVertex = s.firstVertex;
    e.lastVertex = s.lastVertex;
}

// What the assembly makes once the edges stand: the junctions' edges (unless listed already),
// the junction features, the turns and the turn features left out; false when the rows do not
// fit.
bool FinishAssembly(const TopologyInput& input,
                    const std::vector<StoredTurnEdge>& turnEdges,
                    Topology& topology,
                    bool junctionEdges = true)
{
    // Each junction's edges (nearly every junction's fit in its own room).
    for (std::size_t i = 0; junctionEdges && i < topology.edges.size(); ++i)
    {
        // Both junction numbers have passed Reach before this runs, so they can index the list
        // without a test.
        const auto eid = static_cast<std::int32_t>(i + 1);
        const ModelEdge& e = topology.edges[i];
        topology.junctions[static_cast<std::size_t>(e.fromJunction) - 1].edges.push_back(
            {eid, true});
        topology.junctions[static_cast<std::size_t>(e.toJunction) - 1].edges.push_back(
            {eid, false});
    }

    // Junction features, as the builder places them: each at the junction of its place (a new
    // one where no edge ends), the first feature there naming the junction.
    bool anyJunctionFeature = false;
    // Mapping all junctions by place is worth its cost only if there is a feature to place.
    for (const PointSourceInput& source : input.junctionSources)
        anyJunctionFeature = anyJunctionFeature || !source.features.empty();
    if (anyJunctionFeature)
    {
        std::unordered_map<Key, std::int32_t, KeyHash> places;
        places.reserve(topology.junctions.size());
        // Since emplace keeps an existing entry, the lowest id wins if two junctions were to share
        // a place.
        for (std::size_t j = 0; j < topology.junctions.size(); ++j)
            places.emplace(KeyOf(topology.junctions[j].point), static_cast<std::int32_t>(j + 1));
        for (const PointSourceInput& source : input.junctionSources)
            for (const PointFeature* f : ByOid(source.features))
            {
                // Offers the id a new junction would get. If the place is known, the offer is
                // ignored and at holds the existing id.
                auto [at, added] = places.emplace(
                    KeyOf(f->point), static_cast<std::int32_t>(topology.junctions.size()) + 1);
                if (added)
                {
                    ModelJunction j;
                    j.point = f->point;
                    topology.junctions.push_back(std::move(j));
                }
                // Taken after the push above, which may have moved the list.
                ModelJunction& j = topology.junctions[static_cast<std::size_t>(at->second) - 1];
                if (j.sourceId == 0)
                {
                    j.sourceId = source.sourceId;
                    j.oid = f->oid;
                }
                topology.featureElements.Add(source.sourceId, f->oid, 1, at->second);
            }
    }

    // Turns, and the turn features left out.
    std::unordered_map<std::uint64_t, std::int32_t> turnOf; // feature key to turn id
    // The loop has no step of its own: the inner loop moves k over all rows of a turn and stops at
    // the first row of the next.
    for (std::size_t k = 0; k < turnEdges.size();)
    {
        const StoredTurnEdge& first = turnEdges[k];
        // Turn numbers must run without gaps: after two turns the next row has to say 3. Turns out
        // of order or split into separate groups fail here.
        if (first.turn != static_cast<std::int32_t>(topology.turns.size()) + 1)
            return false;
        ModelTurn turn;
        turn.sourceId = first.sourceId;
        turn.oid = first.oid;
        for (; k < turnEdges.size() && turnEdges[k].turn == first.turn; ++k)
        {
            const StoredTurnEdge& step = turnEdges[k];
            // The edge number is used as an index later, and a direction other than 1 or 2 has no
            // meaning.
            if (step.edge < 1 || static_cast<std::size_t>(step.edge) > topology.edges.size() ||
                (step.direction != 1 && step.direction != 2))
                return false;
            turn.edges.emplace_back(step.edge, step.direction);
        }
        // A turn has at least two edges, and a feature makes at most one turn; emplace reports a
        // second one by not inserting.
        if (turn.edges.size() < 2 ||
            !turnOf.emplace(FeatureKey(turn.sourceId, turn.oid), first.turn).second)
            return false;
        // Listed at the first edge, as in Builder. Turns come in ascending id, so the lists have
        // the same order.
        ModelEdge& edge = topology.edges[static_cast<std::size_t>(turn.edges[0].first) - 1];
        (turn.edges[0].second == 1 ? edge.turnsAlong : edge.turnsAgainst).push_back(first.turn);
        topology.turns.push_back(std::move(turn));
    }
    // Counts the input features that have a stored turn. If the rows hold a turn no feature
    // accounts for, the count falls short of the turns and the assembly fails.
    std::size_t namedTurns = 0;
    for (const TurnSourceInput& source : input.turnSources)
        for (const TurnFeature* f : ByOid(source.features))
        {
            const auto at = turnOf.find(FeatureKey(source.sourceId, f->oid));
            // A feature without a stored turn is taken as rejected when the rows were made; it is
            // listed again and is no error.
            if (at == turnOf.end())
            {
                topology.rejectedTurns.emplace_back(source.sourceId, f->oid);
                continue;
            }
            ++namedTurns;
            topology.featureElements.Add(source.sourceId, f->oid, 3, at->second);
        }
    topology.featureElements.Sort();
    // Every turn is one of the input's features, named once.
    return namedTurns == topology.turns.size();
}

// AssembleTopology into topology; false when the rows do not fit.
bool Assemble(const TopologyInput& input, const StoredTopology& stored, Topology& topology)
{
    EdgeFeatureIndex features(input);
    // Rows name features by source and object id, so an id listed twice would leave open which
    // feature is meant.
    if (!features.Unique())
        return false;
    ReserveFor(stored, topology);
    const EdgeFeature* feature = nullptr;
    // Rows of one part follow each other, so the part is looked up and cleaned just once for them;
    // -1 marks that none is chosen.
    std::int32_t partIndex = -1;
    // The cleaned part the last edge lies on: the feature's own where it repeats no vertex.
    const std::vector<XY>* part = nullptr;
    // Declared outside the loop because part may point to it over several rows.
    std::vector<XY> cleaned;
    // Room for the points: the parts' own, and again each vertex two edges of a part share.
    std::size_t points = stored.edges.size();
    for (const EdgeSourceInput& source : input.edgeSources)
        for (const EdgeFeature& f : source.features)
            for (const std::vector<XY>& p : f.parts)
                points += p.size();
    // Each edge adds at most one vertex shared with its neighbour. A part of 5 vertices cut once
    // needs 6 points, and 5 plus 2 edges are reserved.
    topology.points.reserve(points);
    for (const StoredEdge& s : stored.edges)
    {
        // Coordinates come from the input's shapes here, not from stored.points, so each row needs
        // its feature.
        const EdgeFeatureIndex::Feature* found = features.Find(FeatureKey(s.sourceId, s.oid));
        if (found == nullptr)
            return false;
        if (found->feature != feature)
        {
            feature = found->feature;
            partIndex = -1;
        }
        // The index is checked against the feature's parts before use, as it comes from stored
        // data.
        if (s.part != partIndex)
        {
            if (s.part < 0 || static_cast<std::size_t>(s.part) >= feature->parts.size())
                return false;
            part = &feature->parts[static_cast<std::size_t>(s.part)];
            if (RepeatsAVertex(*part))
            {
                cleaned = Cleaned(*part);
                part = &cleaned;
            }
            partIndex = s.part;
        }
        // An edge has at least one segment, and its last vertex must exist in the cleaned part,
        // which can be shorter than the raw one.
        if (s.firstVertex < 0 || s.firstVertex >= s.lastVertex ||
            static_cast<std::size_t>(s.lastVertex) >= part->size())
            return false;
        // The start goes first, as when the numbers were given. A failure shows that the shapes no
        // longer fit the rows.
        if (!Reach(topology, s.fromJunction, (*part)[static_cast<std::size_t>(s.firstVertex)]) ||
            !Reach(topology, s.toJunction, (*part)[static_cast<std::size_t>(s.lastVertex)]))
            return false;
        AddEdge(topology, s);
        // The end of the range is exclusive, so one is added to take in the last vertex.
        topology.points.insert(topology.points.end(), part->begin() + s.firstVertex,
                               part->begin() + s.lastVertex + 1);
        topology.featureElements.Add(found->sourceId, feature->oid, 2,
                                     static_cast<std::int32_t>(topology.edges.size()));
    }
    // The views are set once no more points can be added.
    return topology.ViewPoints() && FinishAssembly(input, stored.turnEdges, topology);
}

} // namespace

// A refused assembly may have filled part of the topology; that stays local, and the caller sees
// an empty optional.
std::optional<Topology> AssembleTopology(const TopologyInput& input, const StoredTopology& stored)
{
    Topology topology;
    if (!Assemble(input, stored, topology))
        return std::nullopt;
    return topology;
}

// Completes a topology whose edges already have their points, as UnpackEdgesOnPoints leaves it,
// and whose junctions are still empty. Shapes in the input are not read; features need only be
// present. On false the topology is partly filled.
bool FinishTopologyFromPoints(const TopologyInput& input,
                              const std::vector<StoredTurnEdge>& turnEdges,
                              Topology& topology)
{
    EdgeFeatureIndex features(input);
    if (!features.Unique())
        return false;
    std::int32_t numbered = 0;
    for (const ModelEdge& e : topology.edges)
        numbered = std::max({numbered, e.fromJunction, e.toJunction});
    // Bounded by two per edge, for the same reason as in ReserveFor.
    topology.junctions.reserve(
        std::min(static_cast<std::size_t>(numbered), 2 * topology.edges.size()));
    topology.featureElements.Reserve(topology.edges.size());
    std::int32_t eid = 0;
    for (const ModelEdge& e : topology.edges)
    {
        ++eid;
        const EdgeFeatureIndex::Feature* found = features.Find(FeatureKey(e.sourceId, e.oid));
        // The vertex test comes before the points are touched: a viewed edge with first below last
        // has at least two of them, so front and back exist.
        if (found == nullptr || e.part < 0 || e.firstVertex >= e.lastVertex ||
            !Reach(topology, e.fromJunction, e.points.front()) ||
            !Reach(topology, e.toJunction, e.points.back()))
            return false;
        // Each junction's edges as the edges come: in ascending edge id, the start end first.
        topology.junctions[static_cast<std::size_t>(e.fromJunction) - 1].edges.push_back(
            {eid, true});
        // Listed after the start end, so an edge closing on itself appears in the order Builder
        // gives.
        topology.junctions[static_cast<std::size_t>(e.toJunction) - 1].edges.push_back(
            {eid, false});
        topology.featureElements.Add(found->sourceId, e.oid, 2, eid);
    }
    // The false keeps FinishAssembly from entering the junctions' edges a second time.
    return FinishAssembly(input, turnEdges, topology, false);
}

// Frees the shapes of the input after a successful assembly, when the topology holds its own
// copies of the points. On failure the input remains whole, so a caller can still build from it.
// Object ids stay in either case.
std::optional<Topology> AssembleTopologyTaking(TopologyInput& input, const StoredTopology& stored)
{
    std::optional<Topology> topology = AssembleTopology(input, stored);
    if (topology)
        for (EdgeSourceInput& source : input.edgeSources)
            for (EdgeFeature& f : source.features)
                f.parts = Parts();
    return topology;
}

// Plain planar length of a path; no points or a single one gives 0.
double PlanarLength(std::span<const XY> points)
{
    // A segment along an axis is as long as its one offset: what hypot gives then, exactly, for
    // a fraction of its work (every segment of a drawn grid lies so).
    double length = 0.0;
    for (std::size_t i = 1; i < points.size(); ++i)
    {
        const double dx = points[i].x - points[i - 1].x;
        const double dy = points[i].y - points[i - 1].y;
        // An offset of -3 and 0 gives 3 through fabs, one of 3 and 4 gives 5 through hypot. A
        // repeated point falls in the first case and adds 0.
        length += dy == 0.0 ? std::fabs(dx) : dx == 0.0 ? std::fabs(dy) : std::hypot(dx, dy);
    }
    return length;
}
} // namespace rovadel::host::network
