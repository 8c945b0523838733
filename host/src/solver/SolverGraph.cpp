#include "solver/SolverGraph.h"

#include "geometry/GroundDistance.h"
#include "host/NetworkIds.h"
#include "host/SolverIds.h"
#include "host/geometry/Geometry.h"
#include "host/geometry/PointCollection.h"
#include "host/geometry/SpatialReference.h"
#include "host/network/NetworkDataset.h"
#include "host/network/NetworkQuery.h"
#include "network/NetworkData.h"
#include "network/NetworkDatasetObject.h"
#include "platform/com/ComPtr.h"
#include "solver/LabelHeap.h"
#include "solver/SolveInputs.h"
#include "solver/StrongPieces.h"

#include <algorithm>
#include <bit>
#include <cassert>
#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <queue>
#include <tuple>
#include <type_traits>
#include <unordered_map>
#include <utility>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace rovadel::host::solver
{
namespace
{
double ValueOf(INetworkElement* element, std::int32_t attributeId)
{
    VARIANT v;
    VariantInit(&v);
    Check(element->get_AttributeValue(attributeId, &v));
    // A value of no number type (null included) counts as 0.
    const double number = NumberOf(v).value_or(0.0);
    VariantClear(&v);
    return number;
}

std::vector<network::XY> PointsOf(IGeometry* shape)
{
    std::vector<network::XY> points;
    ComPtr<IVertexAccess> vertices;
    if (shape == nullptr ||
        FAILED(shape->QueryInterface(IidOf<IVertexAccess>(), vertices.PutVoid())))
        return points;
    std::int32_t count = 0;
    Check(vertices->get_PointCount(&count));
    std::vector<WKSPoint> read(static_cast<std::size_t>(count));
    if (count > 0)
        Check(vertices->QueryWKSPoints(0, count, read.data()));
    points.reserve(read.size());
    for (const WKSPoint& p : read)
        points.push_back(network::XY{p.X, p.Y});
    return points;
}

constexpr std::int32_t kStartMark = -2;

// What one search keeps per slot, side by side: the best cost found at the head of the slot's
// edge, its label's key (the cost plus the bound still to come), the slot it was reached from, and
// whether a target lies on the edge.
template <bool Bounded> struct SlotState
{
    double cost = kInfinity;
    double key = kInfinity;
    std::int32_t pred = kStartMark;
    std::uint8_t target = 0;
    double Key() const { return key; }
    void SetKey(double k) { key = k; }
};
// The outward search orders its labels by their costs: no key of their own, and less to read.
template <> struct SlotState<false>
{
    double cost = kInfinity;
    std::int32_t pred = kStartMark;
    std::uint8_t target = 0;
    double Key() const { return cost; }
    void SetKey(double) {}
};

// The nearest point of segment a-b to (x, y): its fraction along the segment, its coordinates and
// its distance, east offsets scaled by eastScale.
struct SegmentHit
{
    double distance;
    double s;
    double px;
    double py;
};

SegmentHit Measure(const WKSPoint& a, const WKSPoint& b, double x, double y, double eastScale)
{
    const double dx = b.X - a.X;
    const double dy = b.Y - a.Y;
    const double length2 = eastScale * eastScale * dx * dx + dy * dy;
    double s =
        length2 > 0.0 ? (eastScale * eastScale * (x - a.X) * dx + (y - a.Y) * dy) / length2 : 0.0;
    s = std::clamp(s, 0.0, 1.0);
    const double px = a.X + s * dx;
    const double py = a.Y + s * dy;
    return SegmentHit{std::hypot(eastScale * (x - px), y - py), s, px, py};
}

// In longitude and latitude a degree east is shorter than a degree north: east offsets are scaled
// by the cosine of the latitude so that the nearest edge is the nearest on the ground.
double EastScale(bool geographic, double y)
{
    constexpr double kDegree = 3.14159265358979323846 / 180.0;
    return geographic ? std::cos(y * kDegree) : 1.0;
}

// The Hilbert curve a level at a time: the transform of the quarters met so far (bit 0: x and y
// swapped, bit 1: both reversed; the two commute) turns a level's bits into the quarter's digit
// and the transform of the next level. For each transform and the level's bits (x bit, y bit):
// the digit, and the next transform shifted by 2.
struct HilbertSteps
{
    std::uint8_t step[4][4];
};

constexpr HilbertSteps MakeHilbertSteps()
{
    HilbertSteps steps{};
    for (std::uint32_t transform = 0; transform < 4; ++transform)
        for (std::uint32_t bits = 0; bits < 4; ++bits)
        {
            std::uint32_t rx = bits >> 1;
            std::uint32_t ry = bits & 1u;
            if ((transform & 1u) != 0)
                std::swap(rx, ry);
            if ((transform & 2u) != 0)
            {
                rx ^= 1u;
                ry ^= 1u;
            }
            // A lower quarter turns the rest: swapped, and reversed too on the right.
            const std::uint32_t next = ry == 0 ? transform ^ (rx == 1 ? 3u : 1u) : transform;
            steps.step[transform][bits] = static_cast<std::uint8_t>(((3 * rx) ^ ry) | next << 2);
        }
    return steps;
}

constexpr HilbertSteps kHilbertSteps = MakeHilbertSteps();

// Four levels of the curve at once: for each transform and the levels' bits (four x bits, then
// four y bits), the four digits in the low 8 bits and the transform of the next level above them.
struct HilbertNibbles
{
    std::uint16_t step[4][256];
};

constexpr HilbertNibbles MakeHilbertNibbles()
{
    HilbertNibbles nibbles{};
    for (std::uint32_t transform = 0; transform < 4; ++transform)
        for (std::uint32_t bits = 0; bits < 256; ++bits)
        {
            std::uint32_t digits = 0;
            std::uint32_t t = transform;
            for (int level = 3; level >= 0; --level)
            {
                const std::uint32_t levelBits =
                    ((bits >> (4 + level)) & 1u) << 1 | ((bits >> level) & 1u);
                const std::uint32_t step = kHilbertSteps.step[t][levelBits];
                digits = digits << 2 | (step & 3u);
                t = step >> 2;
            }
            nibbles.step[transform][bits] = static_cast<std::uint16_t>(digits | t << 8);
        }
    return nibbles;
}

constexpr HilbertNibbles kHilbertNibbles = MakeHilbertNibbles();

// The position of cell (x, y) of a 65536 x 65536 grid along the Hilbert curve through it.
std::uint64_t HilbertIndex(std::uint32_t x, std::uint32_t y)
{
    std::uint64_t d = 0;
    std::uint32_t transform = 0;
    for (int shift = 12; shift >= 0; shift -= 4)
    {
        const std::uint32_t bits = ((x >> shift) & 15u) << 4 | ((y >> shift) & 15u);
        const std::uint32_t step = kHilbertNibbles.step[transform][bits];
        d = d << 8 | (step & 0xFFu);
        transform = step >> 8;
    }
    return d;
}

// Sorts keys by their high 32 bits, keys of equal high bits kept in their order (a radix sort of
// four passes over bytes, stable). On keys whose low 32 bits ascend, that is their ascending order.
void SortByHigh32(std::vector<std::uint64_t>& keys)
{
    std::vector<std::uint64_t> other(keys.size());
    for (int shift = 32; shift < 64; shift += 8)
    {
        std::size_t starts[257] = {};
        for (const std::uint64_t key : keys)
            ++starts[((key >> shift) & 0xFFu) + 1];
        for (std::size_t b = 1; b < 257; ++b)
            starts[b] += starts[b - 1];
        for (const std::uint64_t key : keys)
            other[starts[(key >> shift) & 0xFFu]++] = key;
        keys.swap(other);
    }
}
} // namespace

SolverGraph::SolverGraph(INetworkDataset* dataset, const GraphSettings& settings, Reading reading)
    : m_settings(settings)
{
    std::vector<TurnCandidate> turns;
    const auto* own = reading == Reading::Direct
                          ? dynamic_cast<const network::NetworkDatasetObject*>(dataset)
                          : nullptr;
    if (own != nullptr)
        ReadNetwork(own->Data(), &turns);
    else
        ReadQuery(dataset, &turns);
    const auto edgeCount = static_cast<std::int32_t>(m_edges.size());
    const auto junctionCount = static_cast<std::int32_t>(m_junctions.size());

    // Junction 0 stands for a head outside the graph. A dead end is one for the travel the
    // restrictions in use allow: where a car's road ends and only a footway goes on, a car turns.
    // Adjacency: the directed edges leaving each junction, in directed-edge order (the along edge
    // of an edge leaves its start, the against edge its end), counted here.
    std::vector<std::int32_t> openDegree(static_cast<std::size_t>(junctionCount) + 1, 0);
    m_outStart.assign(static_cast<std::size_t>(junctionCount) + 2, 0);
    for (std::int32_t eid = 1; eid <= edgeCount; ++eid)
    {
        const GraphEdge& e = m_edges[static_cast<std::size_t>(eid - 1)];
        ++m_outStart[static_cast<std::size_t>(e.fromJunction) + 1];
        ++m_outStart[static_cast<std::size_t>(e.toJunction) + 1];
        if (!Traversable(eid))
            continue;
        for (std::int32_t j : {e.fromJunction, e.toJunction})
            if (j >= 1 && j <= junctionCount)
                ++openDegree[static_cast<std::size_t>(j)];
    }
    for (std::size_t j = 1; j < m_outStart.size(); ++j)
        m_outStart[j] += m_outStart[j - 1];
    std::vector<std::uint8_t> junctionFlags(static_cast<std::size_t>(junctionCount) + 1, 0);
    for (std::int32_t j = 1; j <= junctionCount; ++j)
        junctionFlags[static_cast<std::size_t>(j)] =
            kJunctionKnown | (openDegree[static_cast<std::size_t>(j)] <= 1 ? kJunctionDeadEnd : 0);

    // Junctions of roundabouts whose direction the restrictions in use enforce.
    for (std::int32_t eid = 1; eid <= edgeCount; ++eid)
    {
        if (m_roundabout[static_cast<std::size_t>(eid - 1)] == 0)
            continue;
        const bool along = m_impedance[static_cast<std::size_t>(Directed(eid, true))] < kInfinity;
        const bool against =
            m_impedance[static_cast<std::size_t>(Directed(eid, false))] < kInfinity;
        if (along == against)
            continue;
        const GraphEdge& e = m_edges[static_cast<std::size_t>(eid - 1)];
        for (std::int32_t j : {e.fromJunction, e.toJunction})
            if (j >= 1 && j <= junctionCount)
                junctionFlags[static_cast<std::size_t>(j)] |= kJunctionOneWayRing;
    }

    // Turns of two edges.
    std::vector<std::uint8_t> turnsFrom; // per directed edge: some turn starts with it
    for (TurnCandidate& candidate : turns)
    {
        const std::uint64_t key = (static_cast<std::uint64_t>(candidate.directed[0]) << 32) |
                                  static_cast<std::uint32_t>(candidate.directed[1]);
        // Several turn features over the same two edges: the first stands for them, and the
        // turn is refused when any of them is prohibited.
        const auto [at, added] =
            m_turnIndex.emplace(key, static_cast<std::int32_t>(m_turns.size()));
        if (added)
        {
            m_turns.push_back(std::move(candidate.info));
            if (turnsFrom.empty())
                turnsFrom.assign(2 * m_edges.size(), 0);
            turnsFrom[static_cast<std::size_t>(candidate.directed[0])] = 1;
        }
        else if (candidate.info.prohibited)
            m_turns[static_cast<std::size_t>(at->second)].prohibited = true;
    }
    BuildSearchSlots(turnsFrom, junctionFlags);
    // The bound needs costs that never fall along a path, and a piece of some edge to place
    // landmarks on: the piece of an edge open both ways between two junctions of the graph is
    // one, and only without such an edge are the pieces worked out to tell.
    const auto onPiece = [this, junctionCount](const GraphEdge& e)
    {
        const std::size_t i = static_cast<std::size_t>(&e - m_edges.data());
        return m_impedance[2 * i] < kInfinity && m_impedance[2 * i + 1] < kInfinity &&
               e.fromJunction >= 1 && e.fromJunction <= junctionCount && e.toJunction >= 1 &&
               e.toJunction <= junctionCount;
    };
    m_boundable =
        std::all_of(m_turns.begin(), m_turns.end(),
                    [](const GraphTurn& t) { return t.prohibited || t.impedance >= 0.0; }) &&
        (std::any_of(m_edges.begin(), m_edges.end(), onPiece) ||
         (PreparePieces(), std::any_of(m_pieceEdges.begin(), m_pieceEdges.end(),
                                       [](std::int32_t edges) { return edges > 0; })));
    double least = kInfinity;
    double most = 0.0;
    double total = 0.0;
    for (const double impedance : m_impedance)
        if (impedance < kInfinity)
        {
            least = std::min(least, impedance);
            most = std::max(most, impedance);
            total += impedance;
        }
    bool turnsRaise = true;
    double dearestTurn = 0.0;
    for (const GraphTurn& t : m_turns)
        if (!t.prohibited)
        {
            turnsRaise = turnsRaise && t.impedance >= 0.0;
            dearestTurn = std::max(dearestTurn, t.impedance);
            total += t.impedance;
        }
    // A margin of a few bits over the rounding of the sum itself.
    m_stepFloor = std::ldexp(total, -40);
    m_steadySteps = turnsRaise && least < kInfinity && least > m_stepFloor;
    m_leastStep = least;
    m_mostStep = most + dearestTurn;
    // (Not where Dial's buckets serve: see Straight.)
    if (m_boundable && m_steadySteps && !WindowLabelQueue::Fits(m_leastStep, m_mostStep))
        PrepareStraightBound();
}

void SolverGraph::PrepareStraightBound()
{
    // East offsets scaled once for the whole network, by the cosine at the middle of its
    // latitudes: any one scale gives a distance that keeps the triangle's rule, which is all the
    // bound needs.
    if (m_geographic)
    {
        double south = kInfinity;
        double north = -kInfinity;
        for (const GraphJunction& j : m_junctions)
        {
            south = std::min(south, j.point.Y);
            north = std::max(north, j.point.Y);
        }
        m_straightEast = south <= north ? EastScale(true, south / 2 + north / 2) : 1.0;
    }
    const auto junctionCount = static_cast<std::int32_t>(m_junctions.size());
    double ratio = kInfinity;
    for (std::size_t i = 0; i < m_edges.size(); ++i)
    {
        const double along = m_impedance[2 * i];
        const double against = m_impedance[2 * i + 1];
        const GraphEdge& e = m_edges[i];
        // An edge from or to a junction outside the graph is on no path that is searched on.
        if ((along == kInfinity && against == kInfinity) || e.fromJunction < 1 ||
            e.fromJunction > junctionCount || e.toJunction < 1 || e.toJunction > junctionCount)
            continue;
        const WKSPoint& a = m_junctions[static_cast<std::size_t>(e.fromJunction - 1)].point;
        const WKSPoint& b = m_junctions[static_cast<std::size_t>(e.toJunction - 1)].point;
        const double dx = m_straightEast * (b.X - a.X);
        const double dy = b.Y - a.Y;
        const double straight = std::sqrt(dx * dx + dy * dy);
        // A junction whose place is no number (or infinite) leaves no bound.
        if (!std::isfinite(straight))
            return;
        if (straight > 0.0)
            ratio = std::min(ratio, std::min(along, against) / straight);
    }
    if (ratio > 0.0 && ratio < kInfinity)
        m_straightRatio = ratio * (1.0 - kLandmarkSlack);
}

std::int32_t SolverGraph::SlotOf(std::int32_t directed) const
{
    // A junction's slots are in directed-edge order.
    const auto j = static_cast<std::size_t>(Tail(directed));
    const auto first = m_slots.begin() + m_outStart[j];
    const auto last = m_slots.begin() + m_outStart[j + 1];
    const auto at =
        std::lower_bound(first, last, directed,
                         [](const SearchSlot& slot, std::int32_t d) { return slot.directed < d; });
    return static_cast<std::int32_t>(at - m_slots.begin());
}

bool SolverGraph::Steady(const std::vector<EdgePlace>& targets) const
{
    if (!m_steadySteps)
        return false;
    for (const EdgePlace& t : targets)
    {
        if (t.eid < 1 || t.eid > EdgeCount())
            continue;
        const double along = m_impedance[static_cast<std::size_t>(Directed(t.eid, true))];
        const double against = m_impedance[static_cast<std::size_t>(Directed(t.eid, false))];
        if ((t.along && along < kInfinity && along * t.t <= m_stepFloor) ||
            (t.against && against < kInfinity && against * (1.0 - t.t) <= m_stepFloor))
            return false;
    }
    return true;
}

std::vector<std::int32_t> SolverGraph::SlotAttributes() const
{
    std::vector<std::int32_t> ids{m_settings.impedanceId};
    for (const RestrictionRule& rule : m_settings.restrictions)
        ids.push_back(rule.id);
    for (const CostRule& cost : m_settings.costs)
        ids.push_back(cost.id);
    if (m_settings.roadClassId >= 0)
        ids.push_back(m_settings.roadClassId);
    return ids;
}

void SolverGraph::ReadDirectedColumns(const std::vector<double*>& columns,
                                      std::size_t edgeCount,
                                      bool along)
{
    // A slot at a time: each edge's impedance scaled by its restrictions in their order, so that
    // it rounds as it would scaled edge by edge.
    const std::size_t restrictionCount = m_settings.restrictions.size();
    const std::size_t costCount = m_settings.costs.size();
    const std::size_t side = along ? 0 : 1;
    // A prohibited edge's impedance is made no number at once: scaled on, it stays none, and at
    // the end every impedance that is not at least 0 (a prohibited one too) is infinite.
    double* const impedance = m_impedance.data() + side;
    for (std::size_t i = 0; i < edgeCount; ++i)
        impedance[2 * i] = columns[0][i];
    for (std::size_t r = 0; r < restrictionCount; ++r)
    {
        const RestrictionRule& rule = m_settings.restrictions[r];
        const double* column = columns[RestrictionSlot(r)];
        m_restrictionColumns[2 * r + side] = column;
        for (std::size_t i = 0; i < edgeCount; ++i)
        {
            if (column[i] == 0.0)
                continue;
            if (rule.prohibit)
                impedance[2 * i] = std::numeric_limits<double>::quiet_NaN();
            else
                impedance[2 * i] *= rule.scale;
        }
    }
    for (std::size_t i = 0; i < edgeCount; ++i)
        if (!(impedance[2 * i] >= 0.0))
            impedance[2 * i] = kInfinity;
    for (std::size_t k = 0; k < costCount; ++k)
        m_costColumns[2 * k + side] = columns[CostSlot(k)];
}

void SolverGraph::CumulatedOf(const GraphEdge& e, std::vector<double>* out) const
{
    // Positions along an edge are fractions of its length on the ground, as its costs are: in
    // degrees a stretch east would count for less than the same stretch north.
    std::vector<double>& cumulated = *out;
    cumulated.assign(e.points.size(), 0.0);
    for (std::size_t i = 1; i < e.points.size(); ++i)
        cumulated[i] =
            cumulated[i - 1] +
            (m_geographic ? geometry::GreatCircleMeters(e.points[i - 1].X, e.points[i - 1].Y,
                                                        e.points[i].X, e.points[i].Y)
                          : std::hypot(e.points[i].X - e.points[i - 1].X,
                                       e.points[i].Y - e.points[i - 1].Y));
}

std::vector<double> SolverGraph::Cumulated(std::int32_t eid) const
{
    std::vector<double> cumulated;
    CumulatedOf(Edge(eid), &cumulated);
    return cumulated;
}

void SolverGraph::FinishEdge(GraphEdge& e)
{
    // The box of the points (a coordinate that is no number is passed over): it holds every
    // segment of the edge that a lookup can meet.
    Box box{kInfinity, kInfinity, -kInfinity, -kInfinity};
#if defined(__SSE2__)
    // x and y in one step: each lane keeps the box's bound where the point's is no number, as
    // the comparisons below do.
    __m128d least = _mm_set_pd(kInfinity, kInfinity);
    __m128d most = _mm_set_pd(-kInfinity, -kInfinity);
    for (const WKSPoint p : e.points)
    {
        const __m128d at = _mm_set_pd(p.Y, p.X);
        least = _mm_min_pd(at, least);
        most = _mm_max_pd(at, most);
    }
    double low[2];
    double high[2];
    _mm_storeu_pd(low, least);
    _mm_storeu_pd(high, most);
    box = Box{low[0], low[1], high[0], high[1]};
#else
    for (const WKSPoint p : e.points)
    {
        box.xmin = p.X < box.xmin ? p.X : box.xmin;
        box.ymin = p.Y < box.ymin ? p.Y : box.ymin;
        box.xmax = p.X > box.xmax ? p.X : box.xmax;
        box.ymax = p.Y > box.ymax ? p.Y : box.ymax;
    }
#endif
    m_edgeBoxes[static_cast<std::size_t>(&e - m_edges.data())] = box;
    // The junctions' degrees, and their points from the ends of the edge (the end point last,
    // for a loop).
    const auto junctionCount = static_cast<std::int32_t>(m_junctions.size());
    GraphJunction* const junctions = m_junctions.data();
    const bool some = !e.points.empty();
    if (e.fromJunction >= 1 && e.fromJunction <= junctionCount)
    {
        GraphJunction& from = junctions[e.fromJunction - 1];
        ++from.degree;
        if (some)
            from.point = e.points.front();
    }
    if (e.toJunction >= 1 && e.toJunction <= junctionCount)
    {
        GraphJunction& to = junctions[e.toJunction - 1];
        ++to.degree;
        if (some)
            to.point = e.points.back();
    }
}

template <class Value>
SolverGraph::TurnCandidate SolverGraph::TurnOf(std::int32_t eid,
                                               std::int32_t sourceId,
                                               std::int32_t oid,
                                               const Value& value) const
{
    TurnCandidate candidate;
    GraphTurn& info = candidate.info;
    info.eid = eid;
    info.sourceId = sourceId;
    info.oid = oid;
    info.impedance = value(0);
    for (std::size_t k = 0; k < m_settings.costs.size(); ++k)
        info.costs.push_back(value(CostSlot(k)));
    for (std::size_t r = 0; r < m_settings.restrictions.size(); ++r)
    {
        const RestrictionRule& rule = m_settings.restrictions[r];
        const bool restricted = value(RestrictionSlot(r)) != 0.0;
        info.flags.push_back(restricted ? 1 : 0);
        if (restricted && rule.prohibit)
            info.prohibited = true;
        else if (restricted)
            info.impedance *= rule.scale;
    }
    return candidate;
}

void SolverGraph::ReadNetwork(network::NetworkDataPtr network, std::vector<TurnCandidate>* turns)
{
    m_network = std::move(network);
    const network::NetworkData& data = *m_network;
    m_geographic = data.reference && data.reference.As<IGeographicCoordinateSystem>();
    const network::Topology& topology = data.topology;
    const std::size_t edgeCount = topology.edges.size();
    m_junctions.resize(topology.junctions.size());
    m_impedance.resize(2 * edgeCount);
    m_costColumns.resize(2 * m_settings.costs.size());
    m_restrictionColumns.resize(2 * m_settings.restrictions.size());
    m_roundabout.assign(edgeCount, 0);

    // The values the element faces answer, as the query path reads them, each attribute found
    // once (null: unknown, which fails as the face fails).
    const std::vector<std::int32_t> ids = SlotAttributes();
    std::vector<const AttributeDescription*> attributes;
    for (const std::int32_t id : ids)
        attributes.push_back(data.AttributeById(id));
    auto read = [&data, &attributes](bool known, const network::NetworkData::Element& element,
                                     std::size_t slot)
    {
        double number = 0.0;
        const AttributeDescription* attribute = attributes[slot];
        Check(known && attribute != nullptr ? data.Number(*attribute, element, &number)
                                            : E_INVALIDARG);
        return number;
    };
    auto reader = [&read](bool known, const network::NetworkData::Element& element)
    { return [&read, known, &element](std::size_t slot) { return read(known, element, slot); }; };
    // An attribute read in two slots (the impedance is one of the costs) is read once: the first
    // slot of each slot's attribute.
    const std::size_t slotCount = ids.size();
    std::vector<std::size_t> firstSlot(slotCount);
    for (std::size_t slot = 0; slot < slotCount; ++slot)
        firstSlot[slot] =
            static_cast<std::size_t>(std::find(ids.begin(), ids.end(), ids[slot]) - ids.begin());
    // The road class is read along only.
    const std::size_t directedSlots = m_settings.roadClassId >= 0 ? slotCount - 1 : slotCount;

    // Each edge made at once, rather than made empty and then filled.
    m_edges.reserve(edgeCount);
    m_edgeBoxes = std::make_unique_for_overwrite<Box[]>(edgeCount);
    for (std::size_t i = 0; i < edgeCount; ++i)
    {
        const network::ModelEdge& model = topology.edges[i];
        m_edges.push_back(GraphEdge{model.sourceId, model.oid, model.fromPosition, model.toPosition,
                                    model.fromJunction, model.toJunction,
                                    EdgePoints(model.points)});
        FinishEdge(m_edges.back());
    }

    // Every slot's value along and against every edge, a column per slot: a run of edges of one
    // source read a column at a time, by the rule of the source, slot and direction found once;
    // and per slot, whether the value against an edge is the one along it (one evaluator serves
    // both ways and reads no one-way code).
    const std::vector<network::NetworkData::Element> elements = data.EdgeElements();
    // Each value is written before it is read (or the read fails): the columns start unset. A
    // slot of an attribute read in an earlier slot reads that slot's columns.
    m_columns = std::make_unique_for_overwrite<double[]>((slotCount + directedSlots) * edgeCount);
    double* const storage = m_columns.get();
    std::vector<double*> along(slotCount);
    std::vector<double*> against(directedSlots);
    // The edges' lengths, for the length and time evaluators that read them (negative: not yet).
    std::vector<double> meters(edgeCount, -1.0);
    for (std::size_t slot = 0; slot < slotCount; ++slot)
    {
        along[slot] = storage + firstSlot[slot] * edgeCount;
        if (slot < directedSlots)
            against[slot] = storage + (slotCount + firstSlot[slot]) * edgeCount;
    }
    // The first read that fails in the order the query path reads (edge by edge, along before
    // against, slot by slot), which is the one to report.
    struct Failure
    {
        std::size_t edge;
        std::int32_t direction;
        std::size_t slot;
    };
    std::optional<Failure> failure;
    auto failed = [&failure](std::size_t edge, std::int32_t direction, std::size_t slot)
    {
        const auto order = [](const Failure& f)
        { return std::make_tuple(f.edge, f.direction == kEdgeAlong ? 0 : 1, f.slot); };
        const Failure f{edge, direction, slot};
        if (!failure || order(f) < order(*failure))
            failure = f;
    };
    for (std::size_t begin = 0; begin < edgeCount;)
    {
        const network::NetworkData::Element& first = elements[begin];
        std::size_t end = begin + 1;
        while (end < edgeCount && elements[end].sourceId == first.sourceId)
            ++end;
        const std::size_t count = end - begin;
        auto column = [begin](const std::vector<double*>& columns, std::size_t slot)
        { return columns[slot] + begin; };
        for (std::size_t slot = 0; slot < slotCount; ++slot)
        {
            const AttributeDescription* attribute = attributes[slot];
            const bool directed = slot < directedSlots;
            if (firstSlot[slot] < slot)
                continue;
            if (attribute == nullptr)
            {
                failed(begin, kEdgeAlong, slot);
                continue;
            }
            const auto rule = data.RuleFor(*attribute, first.slot, first.sourceId, kEdgeAlong);
            // A source without prepared rules is read against as well, as Number reads it.
            if (directed && !(first.slot >= 0 && data.SameBothWays(*attribute, first)))
            {
                const auto back =
                    data.RuleFor(*attribute, first.slot, first.sourceId, kEdgeAgainst);
                const auto [k, kBack] =
                    data.NumbersBothWays(rule, back, &elements[begin], count, column(along, slot),
                                         column(against, slot), &meters[begin]);
                if (k < count)
                    failed(begin + k, kEdgeAlong, slot);
                if (kBack < count)
                    failed(begin + kBack, kEdgeAgainst, slot);
                continue;
            }
            if (const std::size_t k = data.Numbers(rule, &elements[begin], count, kEdgeAlong,
                                                   column(along, slot), &meters[begin]);
                k < count)
                failed(begin + k, kEdgeAlong, slot);
            if (!directed)
                continue;
            // Of a network of one source, the column along serves.
            if (count == edgeCount)
                for (std::size_t s = slot; s < directedSlots; ++s)
                    if (firstSlot[s] == slot)
                        against[s] = along[slot];
            if (against[slot] != along[slot])
                std::copy_n(column(along, slot), count, column(against, slot));
        }
        begin = end;
    }
    if (failure)
    {
        // Read again, so that its error is the one left to report.
        const AttributeDescription* attribute = attributes[failure->slot];
        if (attribute == nullptr)
            Check(E_INVALIDARG);
        network::NetworkData::Element element = elements[failure->edge];
        element.direction = failure->direction;
        const auto rule =
            data.RuleFor(*attribute, element.slot, element.sourceId, failure->direction);
        double number = 0.0;
        const HRESULT hr = data.Number(rule, element, &number);
        assert(FAILED(hr));
        Check(hr);
    }
    ReadDirectedColumns(along, edgeCount, true);
    ReadDirectedColumns(against, edgeCount, false);
    if (m_settings.roadClassId >= 0)
    {
        const double* roadClass = along[RoadClassSlot()];
        for (std::size_t i = 0; i < edgeCount; ++i)
            m_roundabout[i] = roadClass[i] == double{kRoadClassRoundabout} ? 1 : 0;
    }
    for (std::size_t j = 0; j < m_junctions.size(); ++j)
    {
        m_junctions[j].sourceId = topology.junctions[j].sourceId;
        m_junctions[j].oid = topology.junctions[j].oid;
    }
    for (std::size_t t = 0; t < topology.turns.size(); ++t)
    {
        const network::ModelTurn& model = topology.turns[t];
        if (model.edges.size() != 2)
            continue;
        const auto eid = static_cast<std::int32_t>(t + 1);
        network::NetworkData::Element element;
        const bool known = data.ElementOf(kElementTurn, eid, 0, &element);
        TurnCandidate candidate = TurnOf(eid, model.sourceId, model.oid, reader(known, element));
        for (std::size_t i = 0; i < 2; ++i)
            candidate.directed[i] =
                Directed(model.edges[i].first, model.edges[i].second == kEdgeAlong);
        turns->push_back(std::move(candidate));
    }
}

void SolverGraph::ReadQuery(INetworkDataset* dataset, std::vector<TurnCandidate>* turns)
{
    ComPtr<INetworkQuery> query;
    Check(dataset->QueryInterface(IidOf<INetworkQuery>(), query.PutVoid()));
    ComPtr<INetworkElementGeometry> geometry;
    if (FAILED(dataset->QueryInterface(IidOf<INetworkElementGeometry>(), geometry.PutVoid())))
        Check(query->QueryInterface(IidOf<INetworkElementGeometry>(), geometry.PutVoid()));
    {
        ComPtr<INetworkSpatialReference> faces;
        ComPtr<ISpatialReference> reference;
        m_geographic = SUCCEEDED(dataset->QueryInterface(IidOf<INetworkSpatialReference>(),
                                                         faces.PutVoid())) &&
                       SUCCEEDED(faces->get_SpatialReference(reference.Put())) && reference &&
                       reference.As<IGeographicCoordinateSystem>();
    }

    std::int32_t edgeCount = 0;
    std::int32_t junctionCount = 0;
    std::int32_t turnCount = 0;
    Check(query->get_ElementCount(kElementEdge, &edgeCount));
    Check(query->get_ElementCount(kElementJunction, &junctionCount));
    if (FAILED(query->get_ElementCount(kElementTurn, &turnCount)))
        turnCount = 0;

    m_edges.resize(static_cast<std::size_t>(edgeCount));
    m_queryPoints.resize(m_edges.size());
    m_junctions.resize(static_cast<std::size_t>(junctionCount));
    m_impedance.assign(2 * m_edges.size(), 0.0);
    m_costColumns.resize(2 * m_settings.costs.size());
    m_restrictionColumns.resize(2 * m_settings.restrictions.size());
    m_roundabout.assign(m_edges.size(), 0);
    m_edgeBoxes = std::make_unique_for_overwrite<Box[]>(m_edges.size());

    ComPtr<INetworkElement> edgeElement;
    ComPtr<INetworkElement> fromElement;
    ComPtr<INetworkElement> toElement;
    Check(query->CreateNetworkElement(kElementEdge, edgeElement.Put()));
    Check(query->CreateNetworkElement(kElementJunction, fromElement.Put()));
    Check(query->CreateNetworkElement(kElementJunction, toElement.Put()));
    const auto edge = edgeElement.As<INetworkEdge>();
    const auto from = fromElement.As<INetworkJunction>();
    const auto to = toElement.As<INetworkJunction>();
    if (!edge || !from || !to)
        throw E_NOINTERFACE;
    const std::vector<std::int32_t> attributes = SlotAttributes();
    const auto edgeValue = [&](std::size_t slot) { return ValueOf(edge.Get(), attributes[slot]); };
    // A column of values per slot along and per slot but the road class against, read in the
    // order the slots come, along before against.
    const std::size_t count = m_edges.size();
    const std::size_t slotCount = attributes.size();
    const std::size_t directedSlots = m_settings.roadClassId >= 0 ? slotCount - 1 : slotCount;
    m_columns = std::make_unique_for_overwrite<double[]>((slotCount + directedSlots) * count);
    std::vector<double*> along(slotCount);
    std::vector<double*> against(directedSlots);
    for (std::size_t slot = 0; slot < slotCount; ++slot)
    {
        along[slot] = m_columns.get() + slot * count;
        if (slot < directedSlots)
            against[slot] = m_columns.get() + (slotCount + slot) * count;
    }

    for (std::int32_t eid = 1; eid <= edgeCount; ++eid)
    {
        GraphEdge& e = m_edges[static_cast<std::size_t>(eid - 1)];
        Check(query->QueryEdge(eid, kEdgeAlong, edge.Get()));
        Check(edge->get_SourceID(&e.sourceId));
        Check(edge->get_OID(&e.oid));
        Check(edge->QueryPositions(&e.fromPosition, &e.toPosition));
        Check(edge->QueryJunctions(from.Get(), to.Get()));
        Check(from->get_EID(&e.fromJunction));
        Check(to->get_EID(&e.toJunction));
        const auto i = static_cast<std::size_t>(eid - 1);
        for (std::size_t slot = 0; slot < slotCount; ++slot)
            along[slot][i] = edgeValue(slot);
        if (m_settings.roadClassId >= 0)
            m_roundabout[i] = along[RoadClassSlot()][i] == double{kRoadClassRoundabout} ? 1 : 0;
        Check(query->QueryEdge(eid, kEdgeAgainst, edge.Get()));
        for (std::size_t slot = 0; slot < directedSlots; ++slot)
            against[slot][i] = edgeValue(slot);

        ComPtr<IGeometry> shape;
        std::vector<network::XY>& points = m_queryPoints[static_cast<std::size_t>(eid - 1)];
        if (geometry && SUCCEEDED(geometry->get_ElementGeometry(kElementEdge, eid, shape.Put())))
            points = PointsOf(shape.Get());
        e.points = EdgePoints(points);
        FinishEdge(e);
    }
    ReadDirectedColumns(along, count, true);
    ReadDirectedColumns(against, count, false);
    for (std::int32_t j = 1; j <= junctionCount; ++j)
    {
        GraphJunction& junction = m_junctions[static_cast<std::size_t>(j - 1)];
        Check(query->QueryJunction(j, from.Get()));
        Check(from->get_SourceID(&junction.sourceId));
        Check(from->get_OID(&junction.oid));
    }

    if (turnCount <= 0)
        return;
    ComPtr<INetworkElement> turnElement;
    Check(query->CreateNetworkElement(kElementTurn, turnElement.Put()));
    const auto turn = turnElement.As<INetworkTurn>();
    if (!turn)
        throw E_NOINTERFACE;
    for (std::int32_t t = 1; t <= turnCount; ++t)
    {
        Check(query->QueryTurn(t, turn.Get()));
        std::int32_t edges = 0;
        Check(turn->get_EdgeCount(&edges));
        if (edges != 2)
            continue;
        std::int32_t directed[2] = {0, 0};
        for (std::int32_t i = 0; i < 2; ++i)
        {
            Check(turn->QueryEdge(i, edge.Get()));
            std::int32_t eid = 0;
            std::int32_t direction = 0;
            Check(edge->get_EID(&eid));
            Check(edge->get_Direction(&direction));
            directed[i] = Directed(eid, direction == kEdgeAlong);
        }
        std::int32_t sourceId = 0;
        std::int32_t oid = -1;
        Check(turn->get_SourceID(&sourceId));
        Check(turn->get_OID(&oid));
        TurnCandidate candidate =
            TurnOf(t, sourceId, oid,
                   [&](std::size_t slot) { return ValueOf(turn.Get(), attributes[slot]); });
        candidate.directed[0] = directed[0];
        candidate.directed[1] = directed[1];
        turns->push_back(std::move(candidate));
    }
}

void SolverGraph::PreparePieces() const
{
    if (HasPieces())
        return;
    const std::lock_guard<std::mutex> lock(m_pieceMutex);
    if (!HasPieces())
    {
        BuildPieces();
        m_piecesReady.store(true, std::memory_order_release);
    }
}

void SolverGraph::BuildPieces() const
{
    // The junctions (0 stands for none) joined by the open directed edges.
    const auto junctionCount = static_cast<std::int32_t>(m_junctions.size());
    const SearchSlot* const slots = m_slots.data();
    const std::vector<std::int32_t> piece =
        StrongPieces(static_cast<std::size_t>(junctionCount) + 1, m_outStart,
                     [slots](std::size_t k)
                     { return slots[k].impedance < kInfinity ? slots[k].head : -1; });
    const std::int32_t pieces =
        piece.empty() ? 0 : *std::max_element(piece.begin(), piece.end()) + 1;
    m_junctionPiece = piece;
    // An open edge whose ends share a piece lies on it; a one-way edge between two pieces lies on
    // no cycle and so on none.
    m_edgePiece.assign(m_edges.size(), -1);
    m_pieceEdges.assign(static_cast<std::size_t>(pieces), 0);
    for (std::size_t i = 0; i < m_edges.size(); ++i)
    {
        const GraphEdge& e = m_edges[i];
        if (!Traversable(static_cast<std::int32_t>(i) + 1) || e.fromJunction < 1 ||
            e.fromJunction > junctionCount || e.toJunction < 1 || e.toJunction > junctionCount)
            continue;
        const std::int32_t p = piece[static_cast<std::size_t>(e.fromJunction)];
        if (p != piece[static_cast<std::size_t>(e.toJunction)])
            continue;
        m_edgePiece[i] = p;
        ++m_pieceEdges[static_cast<std::size_t>(p)];
    }
    m_pieceMain.assign(m_pieceEdges.size(), 0);
    const auto largest = std::max_element(m_pieceEdges.begin(), m_pieceEdges.end());
    for (std::size_t p = 0; p < m_pieceEdges.size(); ++p)
        m_pieceMain[p] = m_pieceEdges[p] > 0 && (m_pieceEdges[p] >= kSmallPieceEdges ||
                                                 m_pieceEdges[p] == *largest)
                             ? 1
                             : 0;
}

void SolverGraph::BuildSearchSlots(const std::vector<std::uint8_t>& turnsFrom,
                                   const std::vector<std::uint8_t>& junctionFlags)
{
    // Each directed edge goes to the next free slot of its tail, so that a junction's slots stay
    // in directed-edge order.
    const auto junctionCount = static_cast<std::int32_t>(m_junctions.size());
    const std::size_t slotCount = 2 * m_edges.size();
    m_slots.resize(slotCount);
    m_slotFlags.resize(slotCount);
    std::vector<std::int32_t> fill(m_outStart.begin(), m_outStart.end() - 1);
    // Everything read taken into locals: a store of a flag byte could change anything the
    // compiler would otherwise read again.
    SearchSlot* const slots = m_slots.data();
    std::uint8_t* const slotFlags = m_slotFlags.data();
    std::int32_t* const next = fill.data();
    const GraphEdge* const edges = m_edges.data();
    const std::uint8_t* const roundabouts = m_roundabout.data();
    const double* const impedances = m_impedance.data();
    const std::uint8_t* const turns = turnsFrom.empty() ? nullptr : turnsFrom.data();
    const std::uint8_t* const flagsOf = junctionFlags.data();
    const std::size_t edgeCount = m_edges.size();
    for (std::size_t i = 0; i < edgeCount; ++i)
    {
        const GraphEdge& e = edges[i];
        const std::uint8_t roundabout = roundabouts[i] != 0 ? kSlotRoundabout : 0;
        for (std::size_t side = 0; side < 2; ++side)
        {
            const std::size_t d = 2 * i + side;
            const std::int32_t tail = side == 0 ? e.fromJunction : e.toJunction;
            const std::int32_t head = side == 0 ? e.toJunction : e.fromJunction;
            const auto k = static_cast<std::size_t>(next[static_cast<std::size_t>(tail)]++);
            const double impedance = impedances[d];
            const std::int32_t known = head >= 1 && head <= junctionCount ? head : 0;
            slots[k] = SearchSlot{impedance, static_cast<std::int32_t>(d), known};
            slotFlags[k] = static_cast<std::uint8_t>(
                roundabout | (turns != nullptr && turns[d] != 0 ? kSlotTurns : 0) |
                flagsOf[static_cast<std::size_t>(known)] << kSlotHeadShift);
        }
    }
}

std::vector<double> SolverGraph::JunctionCosts(std::int32_t junction, bool reverse) const
{
    const std::size_t junctionCount = m_junctions.size();
    // Reversed, the edges arriving at each junction: the slots by their heads.
    std::vector<std::int32_t> inStart;
    std::vector<std::int32_t> in;
    std::vector<std::int32_t> tailOf;
    if (reverse)
    {
        tailOf.assign(m_slots.size(), 0);
        for (std::size_t j = 1; j <= junctionCount; ++j)
            for (std::int32_t k = m_outStart[j]; k < m_outStart[j + 1]; ++k)
                tailOf[static_cast<std::size_t>(k)] = static_cast<std::int32_t>(j);
        inStart.assign(junctionCount + 2, 0);
        for (const SearchSlot& slot : m_slots)
            ++inStart[static_cast<std::size_t>(slot.head) + 1];
        for (std::size_t j = 1; j < inStart.size(); ++j)
            inStart[j] += inStart[j - 1];
        in.assign(m_slots.size(), 0);
        std::vector<std::int32_t> fill(inStart.begin(), inStart.end() - 1);
        for (std::size_t k = 0; k < m_slots.size(); ++k)
            in[static_cast<std::size_t>(fill[static_cast<std::size_t>(m_slots[k].head)]++)] =
                static_cast<std::int32_t>(k);
    }
    std::vector<double> cost(junctionCount + 1, kInfinity);
    // Only the costs are kept, so the order of labels of one cost decides nothing.
    SteadyLabelQueue heap;
    cost[static_cast<std::size_t>(junction)] = 0.0;
    heap.Push(Label{0.0, junction});
    while (!heap.Empty())
    {
        const Label top = heap.Top();
        heap.Pop();
        const auto j = static_cast<std::size_t>(top.slot);
        if (top.cost > cost[j])
            continue;
        auto relax = [&](std::int32_t k, std::int32_t next)
        {
            const double c = m_slots[static_cast<std::size_t>(k)].impedance;
            if (next < 1 || c == kInfinity)
                return;
            const double reached = top.cost + c;
            if (reached < cost[static_cast<std::size_t>(next)])
            {
                cost[static_cast<std::size_t>(next)] = reached;
                heap.Push(Label{reached, next});
            }
        };
        if (reverse)
            for (std::int32_t i = inStart[j]; i < inStart[j + 1]; ++i)
                relax(in[static_cast<std::size_t>(i)],
                      tailOf[static_cast<std::size_t>(in[static_cast<std::size_t>(i)])]);
        else
            for (std::int32_t k = m_outStart[j]; k < m_outStart[j + 1]; ++k)
                relax(k, m_slots[static_cast<std::size_t>(k)].head);
    }
    return cost;
}

bool SolverGraph::PrepareLandmarks() const
{
    if (!m_boundable)
        return false;
    if (!HasLandmarks())
    {
        const std::lock_guard<std::mutex> lock(m_landmarkMutex);
        if (!HasLandmarks())
            BuildLandmarks();
    }
    return true;
}

void SolverGraph::BuildLandmarks() const
{
    PreparePieces();
    const std::size_t junctionCount = m_junctions.size();
    // Landmarks far apart on the largest piece: the first the junction farthest from one of the
    // piece's, each next the junction farthest from the nearest landmark chosen, by the costs
    // from the landmarks (ties: the lowest junction id).
    const auto largest = static_cast<std::int32_t>(
        std::max_element(m_pieceEdges.begin(), m_pieceEdges.end()) - m_pieceEdges.begin());
    std::int32_t seed = 0;
    for (std::size_t j = 1; j <= junctionCount && seed == 0; ++j)
        if (m_junctionPiece[j] == largest)
            seed = static_cast<std::int32_t>(j);
    auto farthest = [junctionCount](const std::vector<double>& costs)
    {
        std::int32_t best = 0;
        for (std::size_t j = 1; j <= junctionCount; ++j)
            if (costs[j] < kInfinity &&
                (best == 0 || costs[j] > costs[static_cast<std::size_t>(best)]))
                best = static_cast<std::int32_t>(j);
        return best;
    };
    std::vector<double> nearest = JunctionCosts(seed, false);
    std::vector<double> table(2 * (junctionCount + 1) * kLandmarks, kInfinity);
    for (std::size_t l = 0; l < kLandmarks; ++l)
    {
        const std::int32_t landmark = farthest(nearest);
        const std::vector<double> from = JunctionCosts(landmark, false);
        const std::vector<double> to = JunctionCosts(landmark, true);
        for (std::size_t j = 0; j <= junctionCount; ++j)
        {
            table[2 * (j * kLandmarks + l)] = to[j] * (1.0 - kLandmarkSlack);
            table[2 * (j * kLandmarks + l) + 1] = from[j] * (1.0 + kLandmarkSlack);
            // A junction the landmark does not reach stays out of the next choice.
            nearest[j] = l == 0 ? from[j] : std::min(nearest[j], from[j]);
        }
    }
    m_landmarkCosts = std::move(table);
    m_landmarksReady.store(true, std::memory_order_release);
}

void SolverGraph::SetPlace(std::size_t i,
                           std::size_t k,
                           double x,
                           double y,
                           double eastScale,
                           EdgePlace* place,
                           std::int32_t* side,
                           WKSPoint* at) const
{
    const GraphEdge& e = m_edges[i];
    std::vector<double> cumulated;
    CumulatedOf(e, &cumulated);
    const double total = cumulated.empty() ? 0.0 : cumulated.back();
    const WKSPoint& a = e.points[k - 1];
    const WKSPoint& b = e.points[k];
    const SegmentHit hit = Measure(a, b, x, y, eastScale);
    place->eid = static_cast<std::int32_t>(i) + 1;
    const double along = cumulated[k - 1] + hit.s * (cumulated[k] - cumulated[k - 1]);
    place->t = total > 0.0 ? std::clamp(along / total, 0.0, 1.0) : 0.0;
    const double cross = (b.X - a.X) * (y - a.Y) - (b.Y - a.Y) * (x - a.X);
    *side = cross > 0.0 ? kSideLeft : kSideRight;
    *at = WKSPoint{hit.px, hit.py};
}

bool SolverGraph::SnapByScan(
    double x, double y, EdgePlace* place, std::int32_t* side, WKSPoint* at) const
{
    const double eastScale = EastScale(m_geographic, y);
    double best = kInfinity;
    std::size_t bestEdge = 0;
    std::size_t bestSegment = 0;
    for (std::size_t i = 0; i < m_edges.size(); ++i)
    {
        // A stop on an edge that the restrictions in use close both ways could never be left or
        // reached; the nearest open edge is meant instead.
        if (!Traversable(static_cast<std::int32_t>(i) + 1))
            continue;
        const GraphEdge& e = m_edges[i];
        for (std::size_t k = 1; k < e.points.size(); ++k)
        {
            const double distance = Measure(e.points[k - 1], e.points[k], x, y, eastScale).distance;
            if (distance < best)
            {
                best = distance;
                bestEdge = i;
                bestSegment = k;
            }
        }
    }
    if (best == kInfinity)
        return false;
    SetPlace(bestEdge, bestSegment, x, y, eastScale, place, side, at);
    return true;
}

void SolverGraph::PrepareSegmentIndex() const
{
    const std::lock_guard<std::mutex> lock(m_indexMutex);
    if (m_indexReady.load(std::memory_order_relaxed))
        return;
    BuildSegmentIndex();
    m_indexReady.store(true, std::memory_order_release);
}

bool SolverGraph::SegmentBox(const WKSPoint& a, const WKSPoint& b, Box* box)
{
    *box = Box{std::min(a.X, b.X), std::min(a.Y, b.Y), std::max(a.X, b.X), std::max(a.Y, b.Y)};
    return box->xmin <= box->xmax && box->ymin <= box->ymax;
}

void SolverGraph::BuildSegmentIndex() const
{
    std::size_t most = 0;
    for (const GraphEdge& e : m_edges)
        most += e.points.empty() ? 0 : e.points.size() - 1;
    std::vector<Box> boxes;
    boxes.reserve(most);
    m_segments.reserve(most);
    Box extent{kInfinity, kInfinity, -kInfinity, -kInfinity};
    for (std::size_t i = 0; i < m_edges.size(); ++i)
    {
        if (!Traversable(static_cast<std::int32_t>(i) + 1))
            continue;
        const GraphEdge& e = m_edges[i];
        for (std::size_t k = 1; k < e.points.size(); ++k)
        {
            Box box;
            if (!SegmentBox(e.points[k - 1], e.points[k], &box))
                continue;
            m_segments.push_back(
                Segment{static_cast<std::int32_t>(i), static_cast<std::int32_t>(k)});
            boxes.push_back(box);
            extent = Box{std::min(extent.xmin, box.xmin), std::min(extent.ymin, box.ymin),
                         std::max(extent.xmax, box.xmax), std::max(extent.ymax, box.ymax)};
        }
    }
    if (m_segments.empty())
        return;

    // Neighbours along a Hilbert curve through the segments' centres share nodes.
    std::vector<std::uint64_t> keys(m_segments.size());
    // Halves, so that neither the extent's size nor a centre overflows; a cell of the curve for a
    // fraction that is no number (an extent of no size) is the first.
    const double width = std::max(extent.xmax / 2 - extent.xmin / 2, 1e-300);
    const double height = std::max(extent.ymax / 2 - extent.ymin / 2, 1e-300);
    auto cell = [](double fraction)
    { return fraction > 0.0 ? static_cast<std::uint32_t>(std::min(fraction, 1.0) * 65535.0) : 0u; };
    for (std::size_t n = 0; n < m_segments.size(); ++n)
    {
        const Box& box = boxes[n];
        const double cx = ((box.xmin / 2 + box.xmax / 2) / 2 - extent.xmin / 2) / width;
        const double cy = ((box.ymin / 2 + box.ymax / 2) / 2 - extent.ymin / 2) / height;
        keys[n] = (HilbertIndex(cell(cx), cell(cy)) << 32) | n;
    }
    SortByHigh32(keys);
    std::vector<Segment> segments;
    std::vector<Box> level;
    segments.reserve(m_segments.size());
    level.reserve(m_segments.size());
    for (std::uint64_t key : keys)
    {
        const std::size_t n = static_cast<std::size_t>(key & 0xFFFFFFFFu);
        segments.push_back(m_segments[n]);
        level.push_back(boxes[n]);
    }
    m_segments = std::move(segments);
    m_levels.push_back(std::move(level));
    while (m_levels.back().size() > 1)
    {
        const std::vector<Box>& children = m_levels.back();
        std::vector<Box> parents;
        for (std::size_t first = 0; first < children.size(); first += kFanout)
        {
            Box box = children[first];
            for (std::size_t c = first + 1; c < std::min(first + kFanout, children.size()); ++c)
                box =
                    Box{std::min(box.xmin, children[c].xmin), std::min(box.ymin, children[c].ymin),
                        std::max(box.xmax, children[c].xmax), std::max(box.ymax, children[c].ymax)};
            parents.push_back(box);
        }
        m_levels.push_back(std::move(parents));
    }
}

bool SolverGraph::NearestByScan(
    double x, double y, bool mainOnly, double limit, Segment* winner) const
{
    const double eastScale = EastScale(m_geographic, y);
    // The index's margin, twice: a segment whose box lies farther than the nearest found by more
    // than it (compared squared, without a root per segment) cannot be nearer, nor as near.
    const double margin = 2e-9 * (1.0 + std::fabs(x) + std::fabs(y));
    auto beyond = [&](const Box& box, double best)
    {
        const double dx = eastScale * std::max(std::max(box.xmin - x, x - box.xmax), 0.0);
        const double dy = std::max(std::max(box.ymin - y, y - box.ymax), 0.0);
        const double reach = best + margin;
        return dx * dx + dy * dy > reach * reach;
    };
    double best = limit;
    *winner = Segment{-1, -1};
    // A box farther than the reach east or west alone, or north or south alone, is beyond it: the
    // reach east in degrees a little more than its scaled share, so that rounding never passes
    // over a box that is not beyond.
    double reachNorth = kInfinity;
    double reachEast = kInfinity;
    auto widen = [&](double reach)
    {
        reachNorth = reach + margin;
        reachEast = reachNorth / eastScale * (1.0 + 1e-12);
    };
    widen(best);
    // The box first: most edges lie far.
    for (std::size_t i = 0; i < m_edges.size(); ++i)
    {
        const Box& edgeBox = m_edgeBoxes[i];
        if (edgeBox.xmin - x > reachEast || x - edgeBox.xmax > reachEast ||
            edgeBox.ymin - y > reachNorth || y - edgeBox.ymax > reachNorth)
            continue;
        if (beyond(edgeBox, best) || !Traversable(static_cast<std::int32_t>(i) + 1) ||
            (mainOnly && !MainPiece(m_edgePiece[i])))
            continue;
        const GraphEdge& e = m_edges[i];
        for (std::size_t k = 1; k < e.points.size(); ++k)
        {
            const WKSPoint& a = e.points[k - 1];
            const WKSPoint& b = e.points[k];
            Box box;
            if (!SegmentBox(a, b, &box) || beyond(box, best))
                continue;
            const double distance = Measure(a, b, x, y, eastScale).distance;
            // In edge and segment order, the first of equal distances stays.
            if (distance < best || (distance == best && winner->edge < 0))
            {
                best = distance;
                *winner = Segment{static_cast<std::int32_t>(i), static_cast<std::int32_t>(k)};
                widen(best);
            }
        }
    }
    return winner->edge >= 0;
}

bool SolverGraph::Nearest(double x, double y, bool mainOnly, double limit, Segment* winner) const
{
    if (!m_indexReady.load(std::memory_order_acquire))
    {
        if (m_lookups.fetch_add(1, std::memory_order_relaxed) < kScannedLookups)
            return NearestByScan(x, y, mainOnly, limit, winner);
        PrepareSegmentIndex();
    }
    if (m_levels.empty())
        return false;
    const double eastScale = EastScale(m_geographic, y);
    // A node's bound is lowered by a margin above the rounding of a projected point, so that no
    // segment can be nearer than the bound of the node that holds it.
    const double margin = 1e-9 * (1.0 + std::fabs(x) + std::fabs(y));
    auto bound = [&](const Box& box)
    {
        const double dx = std::max({box.xmin - x, 0.0, x - box.xmax});
        const double dy = std::max({box.ymin - y, 0.0, y - box.ymax});
        return std::hypot(eastScale * dx, dy) - margin;
    };
    struct Entry
    {
        double bound;
        std::uint32_t level;
        std::uint32_t index;
        bool operator>(const Entry& other) const { return bound > other.bound; }
    };
    std::priority_queue<Entry, std::vector<Entry>, std::greater<Entry>> queue;
    const auto top = static_cast<std::uint32_t>(m_levels.size() - 1);
    for (std::size_t n = 0; n < m_levels.back().size(); ++n)
    {
        const double b = bound(m_levels.back()[n]);
        if (b <= limit)
            queue.push(Entry{b, top, static_cast<std::uint32_t>(n)});
    }
    double best = limit;
    *winner = Segment{-1, -1};
    while (!queue.empty())
    {
        const Entry entry = queue.top();
        queue.pop();
        if (entry.bound > best)
            break;
        if (entry.level == 0)
        {
            // Of segments at the same distance the scan keeps the first in edge and segment
            // order; so does the index.
            const Segment& segment = m_segments[entry.index];
            if (mainOnly && !MainPiece(m_edgePiece[static_cast<std::size_t>(segment.edge)]))
                continue;
            const GraphEdge& e = m_edges[static_cast<std::size_t>(segment.edge)];
            const auto k = static_cast<std::size_t>(segment.segment);
            const double distance = Measure(e.points[k - 1], e.points[k], x, y, eastScale).distance;
            if (distance < best ||
                (distance == best &&
                 (winner->edge < 0 || segment.edge < winner->edge ||
                  (segment.edge == winner->edge && segment.segment < winner->segment))))
            {
                best = distance;
                *winner = segment;
            }
            continue;
        }
        const std::vector<Box>& children = m_levels[entry.level - 1];
        const std::size_t first = static_cast<std::size_t>(entry.index) * kFanout;
        for (std::size_t c = first; c < std::min(first + kFanout, children.size()); ++c)
        {
            const double b = bound(children[c]);
            if (b <= best)
                queue.push(Entry{b, entry.level - 1, static_cast<std::uint32_t>(c)});
        }
    }
    return winner->edge >= 0;
}

bool SolverGraph::Snap(double x, double y, EdgePlace* place, std::int32_t* side, WKSPoint* at) const
{
    Segment winner{-1, -1};
    if (!Nearest(x, y, false, kInfinity, &winner))
        return false;
    SetPlace(static_cast<std::size_t>(winner.edge), static_cast<std::size_t>(winner.segment), x, y,
             EastScale(m_geographic, y), place, side, at);
    return true;
}

double SolverGraph::MetersBetween(const WKSPoint& a, const WKSPoint& b) const
{
    return m_geographic ? geometry::GreatCircleMeters(a.X, a.Y, b.X, b.Y)
                        : std::hypot(b.X - a.X, b.Y - a.Y);
}

bool SolverGraph::Locate(double x,
                         double y,
                         double toleranceMeters,
                         GraphLocation* location,
                         bool describePiece) const
{
    const auto bitsX = std::bit_cast<std::uint64_t>(x);
    const auto bitsY = std::bit_cast<std::uint64_t>(y);
    const auto bitsTolerance = std::bit_cast<std::uint64_t>(toleranceMeters);
    {
        const std::lock_guard<std::mutex> lock(m_answerMutex);
        for (const LocateAnswer& answer : m_answers)
            if (answer.x == bitsX && answer.y == bitsY && answer.tolerance == bitsTolerance)
            {
                if (answer.found)
                {
                    *location = answer.location;
                    if (describePiece && !answer.described)
                        DescribePiece(location);
                    else if (!describePiece)
                    {
                        location->pieceEdges = 0;
                        location->mainPiece = false;
                    }
                }
                return answer.found;
            }
    }
    LocateAnswer answer{bitsX, bitsY, bitsTolerance, false, describePiece, {}};
    answer.found = LocateAnew(x, y, toleranceMeters, &answer.location, describePiece);
    if (answer.found)
        *location = answer.location;
    const std::lock_guard<std::mutex> lock(m_answerMutex);
    if (m_answers.size() == kLocateAnswers)
        m_answers.erase(m_answers.begin());
    m_answers.push_back(answer);
    return answer.found;
}

void SolverGraph::DescribePiece(GraphLocation* location) const
{
    // At an end of its edge the place is the junction there, on the junction's piece.
    PreparePieces();
    const EdgePlace& place = location->place;
    const GraphEdge& e = m_edges[static_cast<std::size_t>(place.eid - 1)];
    std::int32_t piece = m_edgePiece[static_cast<std::size_t>(place.eid - 1)];
    constexpr double kAtEnd = 1e-9;
    if (place.t < kAtEnd || place.t > 1.0 - kAtEnd)
    {
        const std::int32_t j = place.t < kAtEnd ? e.fromJunction : e.toJunction;
        if (j >= 1 && j < static_cast<std::int32_t>(m_junctionPiece.size()))
            piece = m_junctionPiece[static_cast<std::size_t>(j)];
    }
    location->pieceEdges = PieceEdges(piece);
    location->mainPiece = MainPiece(piece);
}

bool SolverGraph::LocateAnew(double x,
                             double y,
                             double toleranceMeters,
                             GraphLocation* location,
                             bool describePiece) const
{
    const double eastScale = EastScale(m_geographic, y);
    auto fill = [&](const Segment& segment, GraphLocation* out)
    {
        SetPlace(static_cast<std::size_t>(segment.edge), static_cast<std::size_t>(segment.segment),
                 x, y, eastScale, &out->place, &out->side, &out->at);
        out->meters = MetersBetween(WKSPoint{x, y}, out->at);
    };
    Segment nearest{-1, -1};
    if (!Nearest(x, y, false, kInfinity, &nearest))
        return false;
    *location = GraphLocation{};
    fill(nearest, location);
    // So near, the point means the nearest edge whatever piece it lies on.
    if (location->meters <= kOnPieceMeters)
    {
        if (describePiece)
            DescribePiece(location);
        return true;
    }
    DescribePiece(location);
    // In degrees of latitude on a geographic network (east offsets are scaled to match).
    constexpr double kMetersPerDegree = 6371008.8 * 3.14159265358979323846 / 180.0;
    const double limit = m_geographic ? toleranceMeters / kMetersPerDegree : toleranceMeters;
    Segment main{-1, -1};
    GraphLocation moved;
    if (!location->mainPiece && toleranceMeters > 0.0 &&
        Nearest(x, y, true, limit * (1.0 + 1e-9), &main))
    {
        fill(main, &moved);
        DescribePiece(&moved);
        if (!(moved.meters > toleranceMeters))
        {
            moved.movedOffSmallPiece = true;
            moved.smallPieceMeters = location->meters;
            moved.smallPieceEdges = location->pieceEdges;
            *location = moved;
        }
    }
    if (!describePiece)
    {
        location->pieceEdges = 0;
        location->mainPiece = false;
    }
    return true;
}

WKSPoint SolverGraph::PointAt(const GraphEdge& e, const std::vector<double>& cumulated, double t)
{
    if (e.points.empty())
        return WKSPoint{0.0, 0.0};
    const double target = t * cumulated.back();
    for (std::size_t k = 1; k < e.points.size(); ++k)
    {
        if (target <= cumulated[k] || k + 1 == e.points.size())
        {
            const double span = cumulated[k] - cumulated[k - 1];
            const double s =
                span > 0.0 ? std::clamp((target - cumulated[k - 1]) / span, 0.0, 1.0) : 0.0;
            return WKSPoint{e.points[k - 1].X + s * (e.points[k].X - e.points[k - 1].X),
                            e.points[k - 1].Y + s * (e.points[k].Y - e.points[k - 1].Y)};
        }
    }
    return e.points.back();
}

WKSPoint SolverGraph::PointAt(std::int32_t eid, double t) const
{
    const GraphEdge& e = Edge(eid);
    std::vector<double> cumulated;
    CumulatedOf(e, &cumulated);
    return PointAt(e, cumulated, t);
}

void SolverGraph::AppendShape(std::int32_t eid,
                              double t0,
                              double t1,
                              std::vector<WKSPoint>* out) const
{
    const GraphEdge& e = Edge(eid);
    std::vector<double> cumulated;
    CumulatedOf(e, &cumulated);
    auto add = [out](const WKSPoint& p)
    {
        if (out->empty() || out->back().X != p.X || out->back().Y != p.Y)
            out->push_back(p);
    };
    out->reserve(out->size() + e.points.size() + 2);
    add(PointAt(e, cumulated, t0));
    if (!e.points.empty())
    {
        // The inner points in the direction of travel.
        const double total = cumulated.back();
        const double lo = std::min(t0, t1) * total;
        const double hi = std::max(t0, t1) * total;
        const std::size_t n = e.points.size();
        for (std::size_t i = 0; i < n; ++i)
        {
            const std::size_t k = t1 < t0 ? n - 1 - i : i;
            if (cumulated[k] > lo && cumulated[k] < hi)
                add(e.points[k]);
        }
    }
    add(PointAt(e, cumulated, t1));
}

std::vector<EdgePlace> SolverGraph::PlacesAt(std::int32_t junction, bool departing) const
{
    std::vector<EdgePlace> places;
    if (junction < 1 || junction > static_cast<std::int32_t>(m_junctions.size()))
        return places;
    for (std::int32_t k = m_outStart[static_cast<std::size_t>(junction)];
         k < m_outStart[static_cast<std::size_t>(junction) + 1]; ++k)
    {
        // A directed edge leaving the junction; its reverse arrives there.
        const std::int32_t leaving = m_slots[static_cast<std::size_t>(k)].directed;
        const std::int32_t directed = departing ? leaving : leaving ^ 1;
        if (m_impedance[static_cast<std::size_t>(directed)] == kInfinity)
            continue;
        const bool along = IsAlong(directed);
        const bool atStart = IsAlong(leaving);
        places.push_back(EdgePlace{EidOf(directed), atStart ? 0.0 : 1.0, along, !along});
    }
    return places;
}

bool SolverGraph::CanEnterRoundabout(std::int32_t arrival, std::int32_t junction) const
{
    for (std::int32_t k = m_outStart[static_cast<std::size_t>(junction)];
         k < m_outStart[static_cast<std::size_t>(junction) + 1]; ++k)
    {
        const std::int32_t next = m_slots[static_cast<std::size_t>(k)].directed;
        if (m_roundabout[static_cast<std::size_t>(EidOf(next) - 1)] == 0 ||
            m_impedance[static_cast<std::size_t>(next)] == kInfinity)
            continue;
        const auto turn = m_turnIndex.find((static_cast<std::uint64_t>(arrival) << 32) |
                                           static_cast<std::uint32_t>(next));
        if (turn == m_turnIndex.end() ||
            !m_turns[static_cast<std::size_t>(turn->second)].prohibited)
            return true;
    }
    return false;
}

double SolverGraph::LeavingBearing(std::int32_t directed) const
{
    const GraphEdge& e = Edge(EidOf(directed));
    const std::size_t n = e.points.size();
    if (n < 2)
        return 0.0;
    const bool along = IsAlong(directed);
    const WKSPoint& a = along ? e.points[0] : e.points[n - 1];
    // The first point apart from the tail gives the bearing.
    for (std::size_t i = 1; i < n; ++i)
    {
        const WKSPoint& b = along ? e.points[i] : e.points[n - 1 - i];
        if (b.X != a.X || b.Y != a.Y)
            return std::atan2(EastScale(m_geographic, a.Y) * (b.X - a.X), b.Y - a.Y);
    }
    return 0.0;
}

bool SolverGraph::FollowsRoundabout(std::int32_t arrival,
                                    std::int32_t next,
                                    std::int32_t junction) const
{
    // The roundabout edges leaving the junction and arriving at it.
    std::int32_t leaving = -1;
    std::int32_t arriving = -1;
    for (std::int32_t k = m_outStart[static_cast<std::size_t>(junction)];
         k < m_outStart[static_cast<std::size_t>(junction) + 1]; ++k)
    {
        const std::int32_t d = m_slots[static_cast<std::size_t>(k)].directed;
        if (m_roundabout[static_cast<std::size_t>(EidOf(d) - 1)] == 0)
            continue;
        if (leaving < 0 && m_impedance[static_cast<std::size_t>(d)] < kInfinity)
            leaving = d;
        if (arriving < 0 && m_impedance[static_cast<std::size_t>(d ^ 1)] < kInfinity)
            arriving = d; // leaves the junction toward where the roundabout's traffic comes from
    }
    if (leaving < 0 || arriving < 0)
        return true;
    // Angles from the way the arrival came, all in one sense of rotation.
    constexpr double kTurn = 2.0 * 3.14159265358979323846;
    const double back = LeavingBearing(arrival ^ 1);
    auto from = [&](std::int32_t d)
    { return std::fmod(LeavingBearing(d) - back + 2.0 * kTurn, kTurn); };
    const double ring = from(leaving);
    const double against = from(arriving);
    const double onto = from(next);
    // The side of the arrival the roundabout is entered to holds no edge of its arriving
    // traffic; an edge there between the arrival and the roundabout is the exit before it.
    return ring < against ? onto > 0.0 && onto < ring : onto > ring && onto < kTurn;
}

std::vector<FoundPath> SolverGraph::Search(const EdgePlace& origin,
                                           const std::vector<EdgePlace>& targets,
                                           std::size_t wanted) const
{
    const bool boundable =
        m_boundable && !targets.empty() && targets.size() <= kBoundedTargets &&
        std::all_of(targets.begin(), targets.end(),
                    [this](const EdgePlace& t) { return t.eid >= 1 && t.eid <= EdgeCount(); });
    if (boundable && HasLandmarks())
        return Run<Lead::Landmarks, LabelHeap>(origin, targets, wanted, nullptr);
    std::uint64_t taken = 0;
    std::vector<FoundPath> found =
        Straight(targets, wanted) ? Run<Lead::Straight, LabelHeap>(origin, targets, wanted, &taken)
        : Windowed(targets, wanted) && Reverse(targets, wanted)
            ? Run<Lead::Reverse, LabelHeap>(origin, targets, wanted, &taken)
            : RunOutward(origin, targets, wanted, &taken);
    // The landmarks cost about 2 kLandmarks + 1 searches that take every slot.
    const std::uint64_t worth = (2 * kLandmarks + 1) * static_cast<std::uint64_t>(m_slots.size());
    if (boundable && m_outwardLabels.fetch_add(taken, std::memory_order_relaxed) + taken >= worth)
        PrepareLandmarks();
    return found;
}

std::vector<FoundPath> SolverGraph::SearchOutward(const EdgePlace& origin,
                                                  const std::vector<EdgePlace>& targets,
                                                  std::size_t wanted) const
{
    return RunOutward(origin, targets, wanted, nullptr);
}

std::vector<FoundPath> SolverGraph::RunOutward(const EdgePlace& origin,
                                               const std::vector<EdgePlace>& targets,
                                               std::size_t wanted,
                                               std::uint64_t* taken) const
{
    if (!Steady(targets))
        return Run<Lead::None, LabelHeap>(origin, targets, wanted, taken);
    if (Windowed(targets, wanted))
        return Run<Lead::None, WindowLabelQueue>(origin, targets, wanted, taken);
    return Run<Lead::None, SteadyLabelQueue>(origin, targets, wanted, taken);
}

bool SolverGraph::Straight(const std::vector<EdgePlace>& targets, std::size_t wanted) const
{
    // (A graph where Dial's buckets serve has no ratio: they take the labels the bound would
    // leave for less than the heap the bound needs costs, and on a grid of like blocks the
    // straight line leaves few untaken between two far corners.)
    return m_straightRatio > 0.0 && !targets.empty() && targets.size() <= kBoundedTargets &&
           (wanted == 0 || wanted >= targets.size()) &&
           std::all_of(targets.begin(), targets.end(),
                       [this](const EdgePlace& t) { return t.eid >= 1 && t.eid <= EdgeCount(); }) &&
           Steady(targets);
}

bool SolverGraph::Reverse(const std::vector<EdgePlace>& targets, std::size_t wanted) const
{
    return !targets.empty() && targets.size() <= kBoundedTargets &&
           (wanted == 0 || wanted >= targets.size()) &&
           std::all_of(targets.begin(), targets.end(),
                       [this](const EdgePlace& t) { return t.eid >= 1 && t.eid <= EdgeCount(); }) &&
           Steady(targets);
}

std::vector<FoundPath> SolverGraph::SearchReverse(const EdgePlace& origin,
                                                  const std::vector<EdgePlace>& targets,
                                                  std::size_t wanted) const
{
    return Reverse(targets, wanted) ? Run<Lead::Reverse, LabelHeap>(origin, targets, wanted, nullptr)
                                    : RunOutward(origin, targets, wanted, nullptr);
}

bool SolverGraph::Windowed(const std::vector<EdgePlace>& targets, std::size_t wanted) const
{
    // Labels out of cost order would reach targets beyond the wanted ones otherwise than labels
    // in order do (the search stops at the wanted ones' cost, which it may learn late).
    return (wanted == 0 || wanted >= targets.size()) &&
           WindowLabelQueue::Fits(m_leastStep, m_mostStep) && Steady(targets);
}

std::vector<FoundPath> SolverGraph::SearchStraight(const EdgePlace& origin,
                                                   const std::vector<EdgePlace>& targets,
                                                   std::size_t wanted) const
{
    return Straight(targets, wanted) ? Run<Lead::Straight, LabelHeap>(origin, targets, wanted, nullptr)
                                     : RunOutward(origin, targets, wanted, nullptr);
}

std::vector<FoundPath> SolverGraph::SearchInHeapOrder(const EdgePlace& origin,
                                                      const std::vector<EdgePlace>& targets,
                                                      std::size_t wanted) const
{
    return Run<Lead::None, LabelHeap>(origin, targets, wanted, nullptr);
}

template <SolverGraph::Lead lead, class Queue>
std::vector<FoundPath> SolverGraph::Run(const EdgePlace& origin,
                                        const std::vector<EdgePlace>& targets,
                                        std::size_t wanted,
                                        std::uint64_t* taken) const
{
    std::vector<FoundPath> found(targets.size());
    if (targets.empty())
        return found;
    if (wanted == 0 || wanted > targets.size())
        wanted = targets.size();

    // The search runs over slots (see SearchSlot); labels, predecessors and arrivals name slots
    // and are turned back into directed edges for the pieces of the paths.
    auto slotOf = [this](std::int32_t directed) { return SlotOf(directed); };

    // Best arrival per target: the slot arrived by and its predecessor.
    struct Arrival
    {
        std::int32_t last = -1;
        std::int32_t before = kStartMark;
        bool direct = false;
    };
    std::vector<Arrival> arrival(targets.size());
    std::unordered_map<std::int32_t, std::vector<std::size_t>> targetsOnEdge;
    constexpr bool Bounded = lead != Lead::None;
    std::vector<SlotState<Bounded>> state(m_slots.size());
    for (std::size_t i = 0; i < targets.size(); ++i)
    {
        targetsOnEdge[targets[i].eid].push_back(i);
        if (targets[i].eid >= 1 && targets[i].eid <= EdgeCount())
            for (bool along : {true, false})
                state[static_cast<std::size_t>(slotOf(Directed(targets[i].eid, along)))].target = 1;
    }

    // A target on the origin's edge ahead of it is best reached directly.
    for (std::size_t i = 0; i < targets.size(); ++i)
    {
        const EdgePlace& target = targets[i];
        if (target.eid != origin.eid)
            continue;
        for (bool along : {true, false})
        {
            const bool allowed =
                along ? origin.along && target.along : origin.against && target.against;
            const bool ahead = along ? target.t >= origin.t : target.t <= origin.t;
            const double c = m_impedance[static_cast<std::size_t>(Directed(origin.eid, along))];
            if (!allowed || !ahead || c == kInfinity)
                continue;
            const double cost = c * std::fabs(target.t - origin.t);
            if (cost < found[i].cost)
            {
                found[i].cost = cost;
                arrival[i] = Arrival{slotOf(Directed(origin.eid, along)), kStartMark, true};
            }
        }
    }

    // The bounded search orders its labels by the cost so far plus the bound of the cost still
    // to come from the label's junction: the least, over the targets' edge ends that travel to a
    // target enters by, of the landmarks' bound to the end plus the cost from there on the edge.
    struct End
    {
        double offset;
        double to[kLandmarks];   // the end's cost to each landmark, scaled up
        double from[kLandmarks]; // each landmark's cost to the end, scaled down
    };
    // The ends of the targets' edges that travel to a target enters by, each with the cost from
    // there on the edge, scaled down.
    [[maybe_unused]] auto eachEnd = [&](auto&& use)
    {
        for (const EdgePlace& target : targets)
            for (bool along : {true, false})
            {
                const GraphEdge& e = Edge(target.eid);
                const std::int32_t j = along ? e.fromJunction : e.toJunction;
                const double c = m_impedance[static_cast<std::size_t>(Directed(target.eid, along))];
                if ((along ? !target.along : !target.against) || c == kInfinity || j < 1 ||
                    j > static_cast<std::int32_t>(m_junctions.size()))
                    continue;
                use(j, c * (along ? target.t : 1.0 - target.t) * (1.0 - kLandmarkSlack));
            }
    };
    std::vector<End> ends;
    const double* const table = lead == Lead::Landmarks ? m_landmarkCosts.data() : nullptr;
    if constexpr (lead == Lead::Landmarks)
        eachEnd(
            [&](std::int32_t j, double offset)
            {
                constexpr double kUp = (1.0 + kLandmarkSlack) / (1.0 - kLandmarkSlack);
                End end{offset, {}, {}};
                const double* const at = table + 2 * static_cast<std::size_t>(j) * kLandmarks;
                for (std::size_t l = 0; l < kLandmarks; ++l)
                {
                    end.to[l] = at[2 * l] * kUp;
                    end.from[l] = at[2 * l + 1] / kUp;
                }
                ends.push_back(end);
            });
    // The straight-line bound: the least, over the same ends, of the straight distance to the
    // end times the least impedance per unit, plus the cost from there on the edge.
    struct Aim
    {
        double x;
        double y;
        double offset;
    };
    std::vector<Aim> aims;
    if constexpr (lead == Lead::Straight)
        eachEnd(
            [&](std::int32_t j, double offset)
            {
                const WKSPoint& p = m_junctions[static_cast<std::size_t>(j - 1)].point;
                aims.push_back(Aim{p.X, p.Y, offset});
            });
    // The reverse bound: per junction (0: none) the least cost from it to those ends over the open
    // directed edges alone, by a search backward from the ends (each starting at its cost on the
    // edge) until it has settled the junctions the origin's labels start from; an unsettled
    // junction's cost is at least the least the search still held queued (reach).
    std::vector<double> toEnds;
    double reach = kInfinity;
    std::uint64_t backward = 0;
    if constexpr (lead == Lead::Reverse)
    {
        toEnds.assign(m_junctions.size() + 1, kInfinity);
        // The junctions the origin's edge leads to, each once.
        std::int32_t starts[2] = {0, 0};
        for (bool along : {true, false})
        {
            const std::int32_t d = Directed(origin.eid, along);
            const std::int32_t j = Head(d);
            if ((along ? origin.along : origin.against) &&
                m_impedance[static_cast<std::size_t>(d)] < kInfinity && j >= 1 &&
                j <= static_cast<std::int32_t>(m_junctions.size()) && j != starts[0])
                starts[starts[0] == 0 ? 0 : 1] = j;
        }
        const SearchSlot* const slots = m_slots.data();
        const double* const impedance = m_impedance.data();
        double* const to = toEnds.data();
        // Every step adds an edge's impedance, so Dial's buckets serve where they fit the edges
        // (a junction is taken only once nothing queued can reach it as cheaply, so that its cost
        // is final); the least still queued is then at least the buckets' floor.
        auto walk = [&](auto& queue)
        {
            eachEnd(
                [&](std::int32_t j, double offset)
                {
                    if (offset < to[static_cast<std::size_t>(j)])
                    {
                        to[static_cast<std::size_t>(j)] = offset;
                        queue.Push(Label{offset, j});
                    }
                });
            while (!queue.Empty() && (starts[0] != 0 || starts[1] != 0))
            {
                const Label top = queue.Top();
                queue.Pop();
                const auto v = static_cast<std::size_t>(top.slot);
                if (top.cost > to[v])
                    continue;
                ++backward;
                for (std::int32_t& start : starts)
                    if (start == top.slot)
                        start = 0;
                // The edges arriving at v are those leaving it, reversed.
                const std::int32_t end = m_outStart[v + 1];
                for (std::int32_t k = m_outStart[v]; k < end; ++k)
                {
                    const SearchSlot& slot = slots[k];
                    const double c = impedance[static_cast<std::size_t>(slot.directed ^ 1)];
                    if (slot.head == 0 || c == kInfinity)
                        continue;
                    const double cost = top.cost + c;
                    if (cost < to[static_cast<std::size_t>(slot.head)])
                    {
                        to[static_cast<std::size_t>(slot.head)] = cost;
                        queue.Push(Label{cost, slot.head});
                    }
                }
            }
            if constexpr (std::is_same_v<std::decay_t<decltype(queue)>, WindowLabelQueue>)
                reach = queue.Empty() ? kInfinity : queue.Floor();
            else
                reach = queue.Empty() ? kInfinity : queue.Top().cost;
        };
        if (WindowLabelQueue::Fits(m_leastStep, m_mostStep))
        {
            WindowLabelQueue queue(m_leastStep, m_mostStep);
            walk(queue);
        }
        else
        {
            SteadyLabelQueue queue;
            walk(queue);
        }
    }
    // (A difference of two infinite costs is no number and so never raises the bound; an
    // infinite bound says the junction reaches no target.)
    auto still = [&](std::int32_t junction)
    {
        if constexpr (lead == Lead::None)
            return 0.0;
        if constexpr (lead == Lead::Reverse)
        {
            if (junction < 1)
                return 0.0;
            const double least = std::min(toEnds[static_cast<std::size_t>(junction)], reach);
            // Scaled and lowered as the straight-line bound is, and as the ends' costs were, so
            // that neither the rounding of the backward sums nor of the search's own lifts it.
            return std::max(least * (1.0 - kLandmarkSlack) - 2 * m_stepFloor, 0.0);
        }
        if constexpr (lead == Lead::Straight)
        {
            // A head outside the graph is never left: any bound serves.
            if (junction < 1)
                return 0.0;
            const WKSPoint& p = m_junctions[static_cast<std::size_t>(junction - 1)].point;
            double least = kInfinity;
            for (const Aim& aim : aims)
            {
                const double dx = m_straightEast * (p.X - aim.x);
                const double dy = p.Y - aim.y;
                least = std::min(least, m_straightRatio * std::sqrt(dx * dx + dy * dy) + aim.offset);
            }
            // Lowered by more than the rounding of any cost the search sums, so that every label
            // on a least-cost path keys below that path's cost and is taken.
            return std::max(least - 2 * m_stepFloor, 0.0);
        }
        const double* const at = table + 2 * static_cast<std::size_t>(junction) * kLandmarks;
        double least = kInfinity;
        for (const End& end : ends)
        {
            double bound = 0.0;
            for (std::size_t l = 0; l < kLandmarks; ++l)
            {
                const double ahead = at[2 * l] - end.to[l];
                const double behind = end.from[l] - at[2 * l + 1];
                if (ahead > bound)
                    bound = ahead;
                if (behind > bound)
                    bound = behind;
            }
            least = std::min(least, bound + end.offset);
        }
        return least;
    };

    Queue heap = MakeQueue<Queue>();
    for (bool along : {true, false})
    {
        if (along ? !origin.along : !origin.against)
            continue;
        const std::int32_t d = Directed(origin.eid, along);
        const double c = m_impedance[static_cast<std::size_t>(d)];
        if (c == kInfinity)
            continue;
        const double cost = c * (along ? 1.0 - origin.t : origin.t);
        const std::int32_t s = slotOf(d);
        state[static_cast<std::size_t>(s)].cost = cost;
        const double key = cost + still(m_slots[static_cast<std::size_t>(s)].head);
        state[static_cast<std::size_t>(s)].SetKey(key);
        if (key < kInfinity)
            heap.Push(Label{key, s});
    }

    auto bound = [&]()
    {
        std::vector<double> costs;
        for (const FoundPath& f : found)
            costs.push_back(f.cost);
        std::nth_element(costs.begin(), costs.begin() + static_cast<std::ptrdiff_t>(wanted - 1),
                         costs.end());
        return costs[wanted - 1];
    };
    double limit = bound();

    const SearchSlot* const slots = m_slots.data();
    const std::uint8_t* const slotFlags = m_slotFlags.data();
    SlotState<Bounded>* const at = state.data();
    std::uint64_t labels = 0;
    while (!heap.Empty())
    {
        const Label top = heap.Top();
        heap.Pop();
        // The label's cost is its key: the cost so far, plus the bound still to come when bounded.
        if (top.cost > at[top.slot].Key())
            continue;
        if (top.cost >= limit)
        {
            // A queue that takes labels out of cost order may still hold cheaper ones.
            if constexpr (std::is_same_v<Queue, WindowLabelQueue>)
                if (heap.Floor() < limit)
                    continue;
            break;
        }
        ++labels;
        const double so = at[top.slot].cost;
        const SearchSlot& from = slots[top.slot];
        const std::int32_t j = from.head;
        const std::uint8_t flags = slotFlags[top.slot];
        const auto junction = static_cast<std::uint8_t>(flags >> kSlotHeadShift);
        if ((junction & kJunctionKnown) == 0)
            continue;
        const bool deadEnd = (junction & kJunctionDeadEnd) != 0;
        const bool turnsHere = (flags & kSlotTurns) != 0;
        const std::int32_t reverse = from.directed ^ 1;
        const bool ontoRoundaboutOnly = (junction & kJunctionOneWayRing) != 0 &&
                                        (flags & kSlotRoundabout) == 0 &&
                                        CanEnterRoundabout(from.directed, j);
        bool improved = false;
        const std::int32_t end = m_outStart[static_cast<std::size_t>(j) + 1];
        for (std::int32_t k = m_outStart[static_cast<std::size_t>(j)]; k < end; ++k)
        {
            const SearchSlot& onto = slots[k];
            const std::int32_t next = onto.directed;
            if (next == reverse && !deadEnd)
                continue;
            if (ontoRoundaboutOnly && (slotFlags[k] & kSlotRoundabout) == 0 &&
                !FollowsRoundabout(from.directed, next, j))
                continue;
            const double c = onto.impedance;
            if (c == kInfinity)
                continue;
            double turnCost = 0.0;
            if (turnsHere)
            {
                const auto turn =
                    m_turnIndex.find((static_cast<std::uint64_t>(from.directed) << 32) |
                                     static_cast<std::uint32_t>(next));
                if (turn != m_turnIndex.end())
                {
                    const GraphTurn& t = m_turns[static_cast<std::size_t>(turn->second)];
                    if (t.prohibited)
                        continue;
                    turnCost = t.impedance;
                }
            }
            SlotState<Bounded>& reached = at[k];
            if (reached.target != 0)
            {
                for (std::size_t i : targetsOnEdge.find(EidOf(next))->second)
                {
                    const EdgePlace& target = targets[i];
                    const bool along = IsAlong(next);
                    if (along ? !target.along : !target.against)
                        continue;
                    const double cost = so + turnCost + c * (along ? target.t : 1.0 - target.t);
                    if (cost < found[i].cost)
                    {
                        found[i].cost = cost;
                        arrival[i] = Arrival{k, top.slot, false};
                        improved = true;
                    }
                    else if (cost == found[i].cost && !arrival[i].direct &&
                             std::pair(next, from.directed) <
                                 std::pair(slots[arrival[i].last].directed,
                                           slots[arrival[i].before].directed))
                        arrival[i] = Arrival{k, top.slot, false};
                }
            }
            const double cost = so + turnCost + c;
            // Of two paths of one cost the one from the lower directed edge is kept, whatever
            // the order the search met them in (see Search). A step that costs nothing keeps the
            // path met first, so that predecessors never go round in a circle.
            if (cost == reached.cost && cost > so && reached.pred != kStartMark &&
                from.directed < slots[reached.pred].directed)
                reached.pred = top.slot;
            if (cost < reached.cost)
            {
                reached.cost = cost;
                reached.pred = top.slot;
                const double key = cost + still(onto.head);
                reached.SetKey(key);
                if (key < kInfinity)
                    heap.Push(Label{key, k});
            }
        }
        if (improved)
            limit = bound();
    }
    if (taken != nullptr)
        *taken = labels + backward;

    auto directedOf = [this](std::int32_t slot)
    { return m_slots[static_cast<std::size_t>(slot)].directed; };
    auto turnBetween = [this](std::int32_t a, std::int32_t b)
    {
        const auto turn =
            m_turnIndex.find((static_cast<std::uint64_t>(a) << 32) | static_cast<std::uint32_t>(b));
        return turn == m_turnIndex.end() ? -1 : turn->second;
    };
    for (std::size_t i = 0; i < targets.size(); ++i)
    {
        if (found[i].cost == kInfinity)
            continue;
        const Arrival& a = arrival[i];
        std::vector<PathPiece>& pieces = found[i].pieces;
        const double end = targets[i].t;
        const std::int32_t last = directedOf(a.last);
        if (a.direct)
        {
            pieces.push_back(PathPiece{last, origin.t, end, -1});
            continue;
        }
        std::vector<std::int32_t> chain;
        for (std::int32_t s = a.before; s != kStartMark; s = at[s].pred)
            chain.push_back(directedOf(s));
        std::reverse(chain.begin(), chain.end());
        for (std::size_t k = 0; k < chain.size(); ++k)
        {
            const std::int32_t d = chain[k];
            const bool along = IsAlong(d);
            PathPiece piece{d, along ? 0.0 : 1.0, along ? 1.0 : 0.0, -1};
            if (k == 0)
                piece.t0 = origin.t;
            else
                piece.turn = turnBetween(chain[k - 1], d);
            pieces.push_back(piece);
        }
        const bool along = IsAlong(last);
        pieces.push_back(
            PathPiece{last, along ? 0.0 : 1.0, end, turnBetween(directedOf(a.before), last)});
    }
    return found;
}
} // namespace rovadel::host::solver
