#pragma once

// The solver's picture of a network: directed edges with their impedance, accumulated attribute
// values and avoided-restriction flags, junction adjacency, two-edge turns, and edge shapes; and
// the least-cost search over it. Built once through the public network query and kept while the
// network and the settings stay the same.

#include "host/geometry/Wks.h"
#include "network/NetworkData.h"

#include <atomic>
#include <cstdint>
#include <limits>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <vector>

namespace rovadel::host
{
struct INetworkDataset;
}

namespace rovadel::host::network
{
struct NetworkData;
}

namespace rovadel::host::solver
{
inline constexpr double kInfinity = std::numeric_limits<double>::infinity();

// A restriction attribute as the solve obeys it.
struct RestrictionRule
{
    std::u16string name;
    std::int32_t id = -1;
    bool prohibit = true;
    double scale = 1.0; // for a restriction that does not prohibit
};

// A cost attribute whose running totals are reported.
struct CostRule
{
    std::u16string name;
    std::int32_t id = -1;
    std::int32_t units = 0;
};

struct GraphSettings
{
    std::int32_t impedanceId = -1;
    // The road-class descriptor of the network's directions settings (-1: none); its roundabout
    // class gives the roundabout rule of the search.
    std::int32_t roadClassId = -1;
    std::vector<CostRule> costs;               // every cost attribute, in network order
    std::vector<RestrictionRule> restrictions; // in settings order
};

// An edge's points in their digitized direction, read as WKSPoint values: a view of the points
// the network's topology holds (or the graph's own, for a network read through its query faces),
// which the graph keeps alive.
class EdgePoints
{
  public:
    class Iterator
    {
      public:
        explicit Iterator(const network::XY* at) noexcept : m_at(at) {}
        WKSPoint operator*() const noexcept { return WKSPoint{m_at->x, m_at->y}; }
        Iterator& operator++() noexcept
        {
            ++m_at;
            return *this;
        }
        bool operator!=(const Iterator& other) const noexcept { return m_at != other.m_at; }

      private:
        const network::XY* m_at;
    };

    EdgePoints() = default;
    explicit EdgePoints(std::span<const network::XY> points) noexcept
        : m_points(points.data()), m_count(points.size())
    {
    }
    std::size_t size() const noexcept { return m_count; }
    bool empty() const noexcept { return m_count == 0; }
    WKSPoint operator[](std::size_t k) const noexcept
    {
        return WKSPoint{m_points[k].x, m_points[k].y};
    }
    WKSPoint front() const noexcept { return (*this)[0]; }
    WKSPoint back() const noexcept { return (*this)[m_count - 1]; }
    Iterator begin() const noexcept { return Iterator(m_points); }
    Iterator end() const noexcept { return Iterator(m_points + m_count); }

  private:
    const network::XY* m_points = nullptr;
    std::size_t m_count = 0;
};

struct GraphEdge
{
    std::int32_t sourceId = 0;
    std::int32_t oid = -1;
    double fromPosition = 0.0; // along the source feature, digitized start of the edge
    double toPosition = 1.0;
    std::int32_t fromJunction = 0; // junction eids at the digitized start and end
    std::int32_t toJunction = 0;
    EdgePoints points; // digitized direction
};

struct GraphJunction
{
    std::int32_t sourceId = 0;
    std::int32_t oid = -1;
    WKSPoint point{0.0, 0.0};
    std::int32_t degree = 0; // incident edges (a loop counts twice)
};

struct GraphTurn
{
    std::int32_t eid = 0;
    std::int32_t sourceId = 0;
    std::int32_t oid = -1;
    bool prohibited = false;
    double impedance = 0.0;
    std::vector<double> costs;       // per CostRule
    std::vector<std::uint8_t> flags; // per RestrictionRule: restricted
};

// A place on an edge: the edge id and the fraction of the edge's length from its digitized start,
// with the directions of travel allowed there (departing from or arriving at it).
struct EdgePlace
{
    std::int32_t eid = 0;
    double t = 0.0;
    bool along = true;
    bool against = true;
};

// One piece of a found path: a directed edge and the fractions (of the edge, digitized terms)
// where travel enters and leaves it; the turn taken onto it (-1 for none).
struct PathPiece
{
    std::int32_t directed = 0;
    double t0 = 0.0;
    double t1 = 1.0;
    std::int32_t turn = -1; // index into the graph's turns
};

struct FoundPath
{
    double cost = kInfinity;
    std::vector<PathPiece> pieces;
};

// Where a point is located on the network (SolverGraph::Locate).
struct GraphLocation
{
    EdgePlace place;
    std::int32_t side = 0; // kSideRight or kSideLeft seen along the digitized direction
    WKSPoint at{0.0, 0.0}; // the located point
    double meters = 0.0;   // from the point to the located point, on the ground
    // The strongly connected piece of the network the edge lies on, for the restrictions in use:
    // its edge count (0 for an edge that lies on no cycle, such as a one-way street leaving a
    // dead end), and whether it is a main piece (the largest, or one of at least
    // kSmallPieceEdges edges). Left 0 and false by a Locate not asked to describe the piece.
    std::int32_t pieceEdges = 0;
    bool mainPiece = false;
    // The nearest open edge lay on a small piece and the stop was located on the nearest edge of
    // a main piece instead; the distance and piece of that nearest edge.
    bool movedOffSmallPiece = false;
    double smallPieceMeters = 0.0;
    std::int32_t smallPieceEdges = 0;
};

class SolverGraph
{
  public:
    // How the network is read: the host's own network from its loaded arrays, any other through
    // its network query (ThroughQuery reads the host's own that way too, as tests compare).
    enum class Reading
    {
        Direct,
        ThroughQuery
    };
    // Reads the network. Throws HRESULT failures of the network calls.
    SolverGraph(INetworkDataset* dataset,
                const GraphSettings& settings,
                Reading reading = Reading::Direct);

    const GraphSettings& Settings() const noexcept { return m_settings; }
    std::int32_t EdgeCount() const noexcept { return static_cast<std::int32_t>(m_edges.size()); }
    const GraphEdge& Edge(std::int32_t eid) const { return m_edges[eid - 1]; }
    const GraphJunction& Junction(std::int32_t eid) const { return m_junctions[eid - 1]; }
    std::int32_t JunctionCount() const noexcept
    {
        return static_cast<std::int32_t>(m_junctions.size());
    }
    std::int32_t TurnCount() const noexcept { return static_cast<std::int32_t>(m_turns.size()); }
    const GraphTurn& Turn(std::int32_t index) const { return m_turns[index]; }

    // Directed edges: 2 (eid - 1) along, + 1 against.
    static std::int32_t Directed(std::int32_t eid, bool along)
    {
        return 2 * (eid - 1) + (along ? 0 : 1);
    }
    static std::int32_t EidOf(std::int32_t directed) { return directed / 2 + 1; }
    static bool IsAlong(std::int32_t directed) { return directed % 2 == 0; }
    double Impedance(std::int32_t directed) const { return m_impedance[directed]; }
    double Cost(std::int32_t directed, std::size_t k) const
    {
        return m_costColumns[2 * k + static_cast<std::size_t>(directed % 2)]
                            [static_cast<std::size_t>(directed / 2)];
    }
    bool Restricted(std::int32_t directed, std::size_t r) const
    {
        return m_restrictionColumns[2 * r + static_cast<std::size_t>(directed % 2)]
                                   [static_cast<std::size_t>(directed / 2)] != 0.0;
    }
    // The places at a junction where travel may leave it (departing) or reach it (arriving): one
    // per directed edge open to travel away from or toward the junction, at that end of the edge
    // and allowing that direction only.
    std::vector<EdgePlace> PlacesAt(std::int32_t junction, bool departing) const;
    // The junction where travel on the directed edge starts and ends.
    std::int32_t Tail(std::int32_t directed) const
    {
        const GraphEdge& e = m_edges[static_cast<std::size_t>(directed / 2)];
        return IsAlong(directed) ? e.fromJunction : e.toJunction;
    }
    std::int32_t Head(std::int32_t directed) const
    {
        const GraphEdge& e = m_edges[static_cast<std::size_t>(directed / 2)];
        return IsAlong(directed) ? e.toJunction : e.fromJunction;
    }

    // True when the edge may be travelled in at least one direction: its impedance is finite
    // along or against it under the restrictions in use.
    bool Traversable(std::int32_t eid) const
    {
        return m_impedance[static_cast<std::size_t>(Directed(eid, true))] < kInfinity ||
               m_impedance[static_cast<std::size_t>(Directed(eid, false))] < kInfinity;
    }

    // The nearest place on any open edge to (x, y), with the side of the edge the point lies on
    // (kSideRight or kSideLeft seen along the digitized direction) and the place's coordinates.
    // False for a network without open edges. On a geographic network distances are compared on
    // the ground (east offsets scaled by the cosine of the latitude).
    // The first kScannedLookups lookups (Snap and Locate) try every segment; later ones are
    // answered through a segment index the graph then builds and keeps, in logarithmic time. Both
    // give the same answers. A process that locates a few stops never pays for the index.
    bool Snap(double x, double y, EdgePlace* place, std::int32_t* side, WKSPoint* at) const;
    // The same answer found by trying every segment of every open edge (what the index must
    // agree with).
    bool SnapByScan(double x, double y, EdgePlace* place, std::int32_t* side, WKSPoint* at) const;

    // Lookups answered by trying every segment before the segment index is built (about what
    // building it costs on a real network).
    static constexpr std::uint32_t kScannedLookups = 8;
    // Builds the segment index now, if it is not built yet. Safe to call from any thread.
    void PrepareSegmentIndex() const;
    bool HasSegmentIndex() const noexcept { return m_indexReady.load(std::memory_order_acquire); }

    // A piece under this many edges that is not the largest is a small piece.
    static constexpr std::int32_t kSmallPieceEdges = 1000;
    // A point this close to an edge of a small piece is taken to mean that piece.
    static constexpr double kOnPieceMeters = 5.0;
    // Locates a point as a solve locates an input without a network location: on the nearest
    // open edge (Snap), unless that edge lies on a small piece of the network (one that the rest
    // cannot reach or be reached from, or an edge on no cycle) farther than kOnPieceMeters and an
    // edge of a main piece lies within toleranceMeters: the point is then located on the nearest
    // such edge, as a route from or to it can be found. Independent of the direction of travel;
    // an index lookup. False for a network without open edges. Projected coordinates are taken
    // as metres. The last kLocateAnswers answers are kept and given again for the same point and
    // tolerance (a process locates its stops before the solve, which locates them again). Without
    // describePiece the location's pieceEdges and mainPiece are left unset, and a point within
    // kOnPieceMeters of its nearest edge is located without the pieces (see PreparePieces).
    bool Locate(double x,
                double y,
                double toleranceMeters,
                GraphLocation* location,
                bool describePiece = true) const;
    static constexpr std::size_t kLocateAnswers = 16;
    // The strongly connected pieces are worked out when first asked for (a solve whose stops lie
    // on the edges they are located on, or have network locations, needs none). Safe to call
    // from any thread.
    void PreparePieces() const;
    bool HasPieces() const noexcept { return m_piecesReady.load(std::memory_order_acquire); }
    // The piece an edge lies on (-1: none), its edge count and whether it is a main piece.
    std::int32_t PieceOf(std::int32_t eid) const
    {
        PreparePieces();
        return m_edgePiece[static_cast<std::size_t>(eid - 1)];
    }
    std::int32_t PieceEdges(std::int32_t piece) const
    {
        PreparePieces();
        return piece < 0 ? 0 : m_pieceEdges[static_cast<std::size_t>(piece)];
    }
    // The piece a junction lies on (every junction lies on one, of no edges where no cycle
    // passes it).
    std::int32_t JunctionPiece(std::int32_t junction) const
    {
        PreparePieces();
        return m_junctionPiece[static_cast<std::size_t>(junction)];
    }
    bool MainPiece(std::int32_t piece) const
    {
        PreparePieces();
        return piece >= 0 && m_pieceMain[static_cast<std::size_t>(piece)] != 0;
    }
    // The length from an edge's first point to each of its points (in metres on the ground on a
    // geographic network): fractions of an edge are fractions of this length. Worked out when
    // asked, as only the edges a solve locates stops on or travels need it.
    std::vector<double> Cumulated(std::int32_t eid) const;
    // The point at fraction t of an edge, and the part of its shape between two fractions (in the
    // order given, so t0 > t1 runs against the digitized direction).
    WKSPoint PointAt(std::int32_t eid, double t) const;
    // The distance between two points on the ground (projected coordinates taken as metres).
    double MetersBetween(const WKSPoint& a, const WKSPoint& b) const;
    void AppendShape(std::int32_t eid, double t0, double t1, std::vector<WKSPoint>* out) const;

    // Least-cost paths from one place to each target place; costs of unreachable targets stay
    // infinite. Stops once the `wanted` cheapest targets are settled (0: all). Once the graph has
    // landmarks (see PrepareLandmarks), a search for up to kBoundedTargets targets is led toward
    // them by a lower bound of the cost still to come (A*); until then a steady search for up to
    // that many targets, every one wanted, is led by the straight-line bound (see Straight), or
    // where the outward search would take Dial's buckets, by the reverse bound (see Reverse); any
    // other searches outward from the origin alone (SearchOutward). All find the same least costs and,
    // of several least-cost paths, the same one, whatever order they meet them in: the path that
    // ends on the lowest directed edge (Directed: the lowest edge id, along before against), among
    // those the one that arrives there from the lowest directed edge, and so on back to the
    // origin; a path straight ahead on the origin's own edge comes before any other, and where a
    // step costs nothing (an edge and turn of no impedance) the path met first is kept. Where no
    // step nor arrival at a target can cost nothing (see Steady), the order labels of one cost are
    // taken in decides nothing, and the outward search takes them from a quicker queue
    // (SteadyLabelQueue). Where, moreover, the steps vary little (the dearest at most some 28
    // times the cheapest) and every target is wanted, neither does the order of labels less than
    // the cheapest step apart, as none of them can reach another's slot as cheaply: the search
    // takes them from Dial's buckets (WindowLabelQueue).
    // No U-turn at a junction with more than one open edge. At a junction of a roundabout that the
    // restrictions in use keep one-way, travel arriving on an edge that is no part of the
    // roundabout continues onto the roundabout (where it can be entered there) or onto an edge
    // before it in the roundabout's direction (its first exit), so that a road touching the
    // roundabout with both carriageways at one junction is never left across it.
    std::vector<FoundPath> Search(const EdgePlace& origin,
                                  const std::vector<EdgePlace>& targets,
                                  std::size_t wanted) const;
    // The same search without the bound, whether or not the graph has landmarks.
    std::vector<FoundPath> SearchOutward(const EdgePlace& origin,
                                         const std::vector<EdgePlace>& targets,
                                         std::size_t wanted) const;
    // Whether an outward search to these targets meets no tie that the order of its labels
    // decides, so that it takes them from SteadyLabelQueue: every step raises the cost (no turn
    // costs less than nothing, no open edge's impedance is so small that adding it to a cost the
    // search can reach rounds it away), and so does every arrival at a target (the part of its
    // edge up to the target, in each direction it allows).
    bool Steady(const std::vector<EdgePlace>& targets) const;
    // Whether that search takes its labels from Dial's buckets (see Search).
    bool Windowed(const std::vector<EdgePlace>& targets, std::size_t wanted) const;
    // Whether a search without landmarks is led by the straight-line bound: the straight distance
    // from a junction to a target's edge end, times the least impedance an open edge costs per
    // unit of the straight distance between its junctions, is at most what any path from there
    // costs (turns cost nothing or more). Only for a steady search (see Steady) that wants every
    // target, where which labels the bound leaves untaken decides nothing: each label on a
    // least-cost path to a target, tied ones too, lies under the bound's key and is taken, so the
    // tie rule picks what the outward search picks. Not where the outward search would take its
    // labels from Dial's buckets (see Windowed).
    bool Straight(const std::vector<EdgePlace>& targets, std::size_t wanted) const;
    // Whether a search without landmarks may be led by the reverse bound: the least cost from a
    // junction to a target's edge end over the open directed edges alone, turn costs and every
    // rule of turning left out (each only adds to a path's cost or takes paths away), found by a
    // search from the targets' edge ends backward over the junctions that stops once it has
    // settled the junctions the origin's edge leads to; of a junction it left unsettled, the least
    // cost it still held queued. On the same terms as the straight-line bound (see Straight),
    // and so picking the same of tied paths. Search takes it where the outward search would take
    // Dial's buckets (see Windowed): on a grid of like blocks the straight line bounds little, but
    // the reverse bound is nearly the cost still to come, and its search settles each junction
    // once where the outward search settles each of its directed edges.
    bool Reverse(const std::vector<EdgePlace>& targets, std::size_t wanted) const;
    // The search led by the reverse bound where Reverse allows it, else outward, whether or not
    // the graph has landmarks.
    std::vector<FoundPath> SearchReverse(const EdgePlace& origin,
                                         const std::vector<EdgePlace>& targets,
                                         std::size_t wanted) const;
    // The search led by the straight-line bound where Straight allows it, else outward, whether
    // or not the graph has landmarks.
    std::vector<FoundPath> SearchStraight(const EdgePlace& origin,
                                          const std::vector<EdgePlace>& targets,
                                          std::size_t wanted) const;
    // The outward search with its labels taken in LabelHeap's order, whether or not the network
    // is steady (what the quicker queue must agree with).
    std::vector<FoundPath> SearchInHeapOrder(const EdgePlace& origin,
                                             const std::vector<EdgePlace>& targets,
                                             std::size_t wanted) const;

    // A search for at most this many targets is bounded.
    static constexpr std::size_t kBoundedTargets = 8;
    // Landmarks: a few junctions far apart, with the least cost from every junction to each and
    // from each to every junction over the open directed edges, turn costs and every rule of
    // turning left out. Each of those only adds to a path's cost or takes paths away, so the
    // least cost from a junction to a target is at least its cost to a landmark less the
    // target's, and the landmark's cost to the target less its cost to the junction: the bound
    // of the search (the ALT bound), for any impedance, restriction or scaled restriction. Working
    // them out costs about 2 kLandmarks + 1 outward searches of the whole network, so the graph
    // does it by itself only once its outward searches that a bound could have led have taken as
    // many labels as that (a process that solves once never pays for it); PrepareLandmarks does
    // it at once. A network with a turn that costs less than nothing has no bound: every search
    // stays outward. Safe to call from any thread; true when the graph has landmarks.
    static constexpr std::size_t kLandmarks = 4;
    bool PrepareLandmarks() const;
    bool HasLandmarks() const noexcept { return m_landmarksReady.load(std::memory_order_acquire); }

  private:
    // A turn of two edges as read, before turns over the same two edges are merged.
    struct TurnCandidate
    {
        std::int32_t directed[2] = {0, 0};
        GraphTurn info;
    };
    // The attributes read of every directed edge and turn, by slot: the impedance, each
    // restriction, each cost, then the road class when the settings name one.
    std::vector<std::int32_t> SlotAttributes() const;
    std::size_t RestrictionSlot(std::size_t r) const { return 1 + r; }
    std::size_t CostSlot(std::size_t k) const { return 1 + m_settings.restrictions.size() + k; }
    std::size_t RoadClassSlot() const { return CostSlot(m_settings.costs.size()); }
    // Fill the edges, junctions, their values and the turn candidates: from the host's own loaded
    // network, or through the network query of any other.
    void ReadNetwork(network::NetworkDataPtr network, std::vector<TurnCandidate>* turns);
    void ReadQuery(INetworkDataset* dataset, std::vector<TurnCandidate>* turns);
    // The impedance of every edge in one direction, from a column of edgeCount values per slot;
    // and the columns of its costs and restrictions kept (Cost, Restricted).
    void
    ReadDirectedColumns(const std::vector<double*>& columns, std::size_t edgeCount, bool along);
    // The box of an edge read, and what it tells of its junctions.
    void FinishEdge(GraphEdge& e);
    // Cumulated of an edge, into *out; and the point at fraction t of an edge of those lengths.
    void CumulatedOf(const GraphEdge& e, std::vector<double>* out) const;
    static WKSPoint PointAt(const GraphEdge& e, const std::vector<double>& cumulated, double t);
    template <class Value>
    TurnCandidate
    TurnOf(std::int32_t eid, std::int32_t sourceId, std::int32_t oid, const Value& value) const;

    // True when travel arriving by the directed edge at the junction may continue onto an edge of
    // the roundabout there.
    bool CanEnterRoundabout(std::int32_t arrival, std::int32_t junction) const;

    // The segments of the open edges in a packed R-tree: items sorted along a Hilbert curve,
    // grouped by kFanout into nodes, the nodes again into their parents up to one root.
    struct Box
    {
        double xmin, ymin, xmax, ymax;
    };
    // The box of the segment a-b into *box; false when a coordinate is no number (such a segment
    // meets no query).
    static bool SegmentBox(const WKSPoint& a, const WKSPoint& b, Box* box);
    struct Segment
    {
        std::int32_t edge;    // index into m_edges
        std::int32_t segment; // the segment from point segment - 1 to point segment
    };
    static constexpr std::size_t kFanout = 16;
    void BuildSegmentIndex() const; // under m_indexMutex
    // The nearest segment to (x, y) no farther than limit (in the network's units, east offsets
    // scaled), of any open edge or of the edges of main pieces only; false when there is none. Of
    // segments at the same distance, the first in edge and segment order. Through the index once
    // it is built, else by trying every segment (NearestByScan).
    bool Nearest(double x, double y, bool mainOnly, double limit, Segment* winner) const;
    bool NearestByScan(double x, double y, bool mainOnly, double limit, Segment* winner) const;
    // The strongly connected pieces of the junctions over the open directed edges (StrongPieces
    // over the search slots) and each edge's piece; under m_pieceMutex.
    void BuildPieces() const;
    // The piece fields of a location from its place (see GraphLocation).
    void DescribePiece(GraphLocation* location) const;
    // Locate worked out, without the kept answers.
    bool LocateAnew(double x,
                    double y,
                    double toleranceMeters,
                    GraphLocation* location,
                    bool describePiece) const;
    // The bearing of travel on the directed edge as it leaves its tail (radians, east of north,
    // east offsets scaled on a geographic network).
    double LeavingBearing(std::int32_t directed) const;
    // True when, at a junction of a one-way roundabout, travel arriving by a directed edge that
    // is no part of it may leave straight onto another such edge there: the edge lies on the
    // side the roundabout turns to, between the arrival and the roundabout edge leaving the
    // junction, so that the move follows the roundabout's direction and crosses none of it.
    bool FollowsRoundabout(std::int32_t arrival, std::int32_t next, std::int32_t junction) const;

    // What the search reads of a directed edge, one slot per directed edge, grouped by the
    // junction they leave (m_outStart) and in directed-edge order there, so that the edges leaving
    // a junction, and what a search keeps of them, lie side by side in memory.
    struct SearchSlot
    {
        double impedance = kInfinity;
        std::int32_t directed = 0;
        std::int32_t head = 0; // the junction it arrives at; 0 for one outside the graph
    };
    static constexpr std::uint8_t kSlotRoundabout = 1;     // the edge is of the roundabout class
    static constexpr std::uint8_t kSlotTurns = 2;          // some turn starts with the edge
    static constexpr std::uint8_t kJunctionKnown = 1;      // a junction of the graph
    static constexpr std::uint8_t kJunctionDeadEnd = 2;    // at most one edge meets there
    static constexpr std::uint8_t kJunctionOneWayRing = 4; // on a one-way roundabout
    // A slot's flags hold its head junction's kJunction* flags shifted by this.
    static constexpr int kSlotHeadShift = 2;
    // turnsFrom: per directed edge, some turn starts with it (empty: no turns); junctionFlags:
    // per junction (0: outside), its kJunction* flags. m_outStart already holds each junction's
    // first slot.
    void BuildSearchSlots(const std::vector<std::uint8_t>& turnsFrom,
                          const std::vector<std::uint8_t>& junctionFlags);
    // The slot of a directed edge.
    std::int32_t SlotOf(std::int32_t directed) const;
    // The least costs over the open directed edges from one junction to every junction (or to
    // it from every junction, reverse), infinite where there is no path; index 0 stands for none.
    std::vector<double> JunctionCosts(std::int32_t junction, bool reverse) const;
    void BuildLandmarks() const; // under m_landmarkMutex
    // Works out the straight-line bound's ratio and scale (see Straight).
    void PrepareStraightBound();
    // The search, bounded or outward, its labels kept in a Queue (LabelHeap or
    // SteadyLabelQueue); the labels it took into *taken when given.
    // The outward search with the quickest queue that finds what LabelHeap's order finds: Dial's
    // buckets (WindowLabelQueue) where the steps vary little and all the targets are wanted, else
    // SteadyLabelQueue where the search is steady, else LabelHeap.
    std::vector<FoundPath> RunOutward(const EdgePlace& origin,
                                      const std::vector<EdgePlace>& targets,
                                      std::size_t wanted,
                                      std::uint64_t* taken) const;
    template <class Queue> Queue MakeQueue() const
    {
        if constexpr (std::is_constructible_v<Queue, double, double>)
            return Queue(m_leastStep, m_mostStep);
        else
            return Queue();
    }
    // What leads a search: nothing (outward), the landmarks' bound, the straight-line bound or
    // the reverse bound.
    enum class Lead
    {
        None,
        Landmarks,
        Straight,
        Reverse
    };
    template <Lead lead, class Queue>
    std::vector<FoundPath> Run(const EdgePlace& origin,
                               const std::vector<EdgePlace>& targets,
                               std::size_t wanted,
                               std::uint64_t* taken) const;
    // Fills the snap answer for (x, y) from its nearest point on segment k of edge i.
    void SetPlace(std::size_t i,
                  std::size_t k,
                  double x,
                  double y,
                  double eastScale,
                  EdgePlace* place,
                  std::int32_t* side,
                  WKSPoint* at) const;

    GraphSettings m_settings;
    bool m_geographic = false; // the network is in longitude and latitude
    // What the edges' points are views of: the network's data read directly, or the points read
    // through the query faces (one vector per edge, never resized once read).
    network::NetworkDataPtr m_network;
    std::vector<std::vector<network::XY>> m_queryPoints;
    std::vector<GraphEdge> m_edges;
    std::vector<GraphJunction> m_junctions;
    std::vector<double> m_impedance;      // per directed edge; infinite when prohibited
    // The values read of the edges, a column of one per edge for each slot and direction (see
    // SlotAttributes); of them, by 2 k + 0 along and + 1 against, cost k's and restriction k's
    // (not 0: restricted).
    std::unique_ptr<double[]> m_columns;
    std::vector<const double*> m_costColumns;
    std::vector<const double*> m_restrictionColumns;
    std::vector<std::int32_t> m_outStart; // CSR over junctions: the slots of the edges leaving each
    std::vector<GraphTurn> m_turns;
    std::vector<std::uint8_t> m_roundabout; // per edge: of the roundabout road class
    std::unordered_map<std::uint64_t, std::int32_t> m_turnIndex; // (from, to) directed -> turn
    std::vector<SearchSlot> m_slots;
    std::vector<std::uint8_t> m_slotFlags;     // per slot: kSlot*, its head's kJunction*
    // The pieces: written once under the mutex, read once m_piecesReady is set.
    mutable std::mutex m_pieceMutex;
    mutable std::atomic<bool> m_piecesReady{false};
    mutable std::vector<std::int32_t> m_edgePiece;     // per edge: its piece, -1 for none
    mutable std::vector<std::int32_t> m_junctionPiece; // per junction (0: none): its piece
    mutable std::vector<std::int32_t> m_pieceEdges;    // per piece: its edge count
    mutable std::vector<std::uint8_t> m_pieceMain;     // per piece: a main piece
    bool m_boundable = false; // no turn costs less than nothing; some junction lies on a piece
    // Every step of a search raises its cost (see Steady); a cost a search reaches is at most the
    // sum of all impedances, and m_stepFloor is that sum scaled down by 2^40.
    bool m_steadySteps = false;
    double m_stepFloor = 0.0; // what every step adds more than, when steady
    // The least and the most a step can add: the open impedances, the most with the dearest turn.
    double m_leastStep = kInfinity;
    double m_mostStep = 0.0;
    // The straight-line bound (see Straight): the least impedance per unit of straight distance
    // between an open edge's junctions, scaled by 1 - kLandmarkSlack (0: no bound), and the
    // scale of east offsets in that distance on a geographic network (one for all of it).
    double m_straightRatio = 0.0;
    double m_straightEast = 1.0;
    // Per junction j (0: none) and landmark l: [2 (j kLandmarks + l)] the cost from j to the
    // landmark, scaled by 1 - kLandmarkSlack, and [+ 1] the cost from the landmark to j, scaled
    // by 1 + kLandmarkSlack, so that the rounding of long sums never lifts the bound over a path's
    // cost. Written once under the mutex, read once m_landmarksReady is set.
    static constexpr double kLandmarkSlack = 1e-9;
    mutable std::mutex m_landmarkMutex;
    mutable std::atomic<bool> m_landmarksReady{false};
    mutable std::atomic<std::uint64_t> m_outwardLabels{0};
    mutable std::vector<double> m_landmarkCosts;
    // Locate's last answers, oldest first, by the bits of the point and the tolerance.
    struct LocateAnswer
    {
        std::uint64_t x;
        std::uint64_t y;
        std::uint64_t tolerance;
        bool found;
        bool described; // the location's piece fields are set
        GraphLocation location;
    };
    mutable std::mutex m_answerMutex;
    mutable std::vector<LocateAnswer> m_answers;
    // The segment index: written once under the mutex, read once m_indexReady is set.
    mutable std::mutex m_indexMutex;
    mutable std::atomic<bool> m_indexReady{false};
    mutable std::atomic<std::uint32_t> m_lookups{0};
    // Per edge: the box of its points that are numbers (each written as the edge is read).
    std::unique_ptr<Box[]> m_edgeBoxes;
    mutable std::vector<Segment> m_segments; // in index order
    mutable std::vector<std::vector<Box>> m_levels; // [0] the segments' boxes, last: the root
};
} // namespace rovadel::host::solver
