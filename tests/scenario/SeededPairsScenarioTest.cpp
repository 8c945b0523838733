// Seeded random routes on real extracts (Monaco and Andorra): points within 250 m of a road,
// located by the solver without a solve and routed by car and on foot, each checked against a
// shortest-path search of the test's own over the imported streets, which follows the rules of
// docs/network-format.md section 8 (one-way and access, turn restrictions, U-turns only at dead
// ends, the roundabout rule). The figures are printed.

#include "host/geodatabase/GeoPackage.h"
#include "host/geodatabase/Tables.h"
#include "host/geometry/GeometryFactory.h"
#include "host/geometry/Point.h"
#include "host/import/OsmImport.h"
#include "host/network/NetworkDataset.h"
#include "host/network/NetworkStore.h"
#include "host/solver/RouteSolver.h"
#include "host/solver/SolverContext.h"
#include "host/solver/SolverFactory.h"
#include "platform/com/AutomationOwners.h"
#include "platform/com/ComPtr.h"
#include "support/network/ClassRows.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <gtest/gtest.h>
#include <limits>
#include <map>
#include <queue>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace host = rovadel::host;
namespace osm = rovadel::host::osm;

namespace
{
using rovadel::test::RowNumber;
using rovadel::test::RowText;
using Bstr = rovadel::com::BstrOwner;
// Marks a closed direction of a street, a label not yet reached and a pair with no route.
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr std::int32_t kRoundaboutClass = 5;
// Metres. It bounds both how far a point is moved off its street and how far away the solver may
// locate it.
constexpr double kTolerance = 250.0;

// The imported streets as a directed graph of their own: one edge per street feature (the
// import splits ways at every shared node, so a feature is one network edge).
class Reference
{
  public:
    // Streets are numbered from 0 in row order, which lets the turn rows and the solver's source
    // ids, both counted from 1, be turned into indexes by subtracting 1. Streets meet where their
    // end coordinates are exactly equal.
    Reference(const host::NetworkDescription& network, bool walking) : m_walking(walking)
    {
        std::map<std::pair<double, double>, std::int32_t> nodeAt;
        auto node = [&](const std::pair<double, double>& p)
        {
            // The size is taken before the insertion, so new nodes get 0, 1, 2 and so on. For a
            // known point emplace changes nothing and the old number is returned.
            const auto [it, added] =
                nodeAt.emplace(p, static_cast<std::int32_t>(nodeAt.size()));
            return it->second;
        };
        for (const host::ClassDescription& c : network.classes)
        {
            if (c.name == osm::kStreetsClass)
                for (const host::ClassRow& row : c.rows)
                {
                    Street s;
                    s.shape = row.parts.front();
                    s.from = node(s.shape.front());
                    s.to = node(s.shape.back());
                    // The same measure as the solver's impedance in this mode, so that the two
                    // totals can be compared.
                    const double cost = RowNumber(row, walking ? u"Meters" : u"Minutes");
                    const std::u16string oneway = RowText(row, u"Oneway");
                    if (walking)
                    {
                        const bool open = RowNumber(row, u"NoWalking") == 0.0;
                        // Oneway is not looked at on foot: a street open to walkers costs the same
                        // both ways.
                        s.cost[0] = s.cost[1] = open ? cost : kInf;
                    }
                    else
                    {
                        // FT closes the direction against the shape and TF the one along it. A
                        // street of 0.5 minutes with Oneway FT and no car bans gets the costs
                        // {0.5, infinite}.
                        s.cost[0] =
                            oneway != u"TF" && RowNumber(row, u"NoCarsFT") == 0.0 ? cost : kInf;
                        s.cost[1] =
                            oneway != u"FT" && RowNumber(row, u"NoCarsTF") == 0.0 ? cost : kInf;
                    }
                    s.roundabout = RowNumber(row, u"RoadClass") == kRoundaboutClass;
                    m_streets.push_back(std::move(s));
                }
            // Turn restrictions bind cars, so on foot m_banned stays empty.
            if (c.name == osm::kTurnsClass && !walking)
                for (const host::ClassRow& row : c.rows)
                {
                    // Feature ids count from 1 and m_streets from 0, so Edge1FID 1 is street 0.
                    const auto from = static_cast<std::int32_t>(RowNumber(row, u"Edge1FID")) - 1;
                    const auto to = static_cast<std::int32_t>(RowNumber(row, u"Edge2FID")) - 1;
                    // 2 means the first street is travelled against its shape, stored as way 1.
                    // The second street is stored without a direction, so a ban covers entering it
                    // either way.
                    const double direction = RowNumber(row, u"Edge1Direction");
                    m_banned.insert({from, direction == 2.0 ? 1 : 0, to});
                }
        }
        // Sized after all the streets are read, when the number of nodes is known.
        m_out.resize(nodeAt.size());
        m_open.assign(nodeAt.size(), 0);
        for (std::size_t i = 0; i < m_streets.size(); ++i)
        {
            const Street& s = m_streets[i];
            // Both directions are listed even where one is closed. The searches check the cost
            // themselves, and Ring needs the closed outward side of a one-way ring street to know
            // where that street meets the junction.
            m_out[static_cast<std::size_t>(s.from)].push_back(Directed(i, 0));
            m_out[static_cast<std::size_t>(s.to)].push_back(Directed(i, 1));
            // A street open in one direction or both counts once at each end. One that begins and
            // ends at the same node counts twice there, so that node is no dead end.
            if (s.cost[0] < kInf || s.cost[1] < kInf)
            {
                ++m_open[static_cast<std::size_t>(s.from)];
                ++m_open[static_cast<std::size_t>(s.to)];
            }
        }
    }

    std::size_t StreetCount() const { return m_streets.size(); }
    bool Open(std::size_t street) const
    {
        return m_streets[street].cost[0] < kInf || m_streets[street].cost[1] < kInf;
    }
    const std::vector<std::pair<double, double>>& Shape(std::size_t street) const
    {
        return m_streets[street].shape;
    }

    // The least cost from a place to another (street index, fraction along it); infinite when
    // none is found.
    double Cost(std::size_t fromStreet, double fromT, std::size_t toStreet, double toT) const
    {
        // A place within this fraction of an end counts as the node itself, from which every open
        // street there may be taken. For other places atNode gives -1.
        constexpr double kEnd = 1e-9;
        const auto atNode = [&](std::size_t street, double t) -> std::int32_t
        {
            if (t < kEnd)
                return m_streets[street].from;
            if (t > 1.0 - kEnd)
                return m_streets[street].to;
            return -1;
        };
        const std::int32_t originNode = atNode(fromStreet, fromT);
        const std::int32_t targetNode = atNode(toStreet, toT);
        double best = kInf;
        // The cost of reaching the target on directed edge d from its tail, else infinite.
        auto onto = [&](std::int32_t d) -> double
        {
            // Covers a target inside a street. A target at a node is settled in the main loop when
            // an edge arrives there.
            const std::size_t i = StreetOf(d);
            if (targetNode >= 0 || i != toStreet)
                return kInf;
            const double c = m_streets[i].cost[Way(d)];
            // With a cost of 4 and toT 0.25, coming along the street costs 1 and coming against it
            // costs 3.
            return c * (Way(d) == 0 ? toT : 1.0 - toT);
        };
        // Labels belong to directed edges, not nodes, because the U-turn, ban and roundabout rules
        // depend on the edge by which a junction is reached. A label is the cost of arriving at
        // the head of its edge.
        std::vector<double> label(2 * m_streets.size(), kInf);
        using Entry = std::pair<double, std::int32_t>;
        std::priority_queue<Entry, std::vector<Entry>, std::greater<Entry>> heap;
        auto reach = [&](std::int32_t d, double cost)
        {
            if (cost < label[static_cast<std::size_t>(d)])
            {
                label[static_cast<std::size_t>(d)] = cost;
                // The older, dearer entry for d stays in the heap and is skipped when it comes up.
                heap.push({cost, d});
            }
        };
        if (originNode >= 0)
        {
            if (originNode == targetNode)
                return 0.0;
            // No edge has been travelled yet, so no turn rule applies to the first street.
            for (std::int32_t d : m_out[static_cast<std::size_t>(originNode)])
            {
                const double c = CostOf(d);
                if (c == kInf)
                    continue;
                best = std::min(best, onto(d));
                reach(d, c);
            }
        }
        else
        {
            // From inside a street the trip may start either way, so both directions are tried.
            for (int way : {0, 1})
            {
                const double c = m_streets[fromStreet].cost[way];
                if (c == kInf)
                    continue;
                // The target lies ahead on the same street, so just the piece between is paid:
                // cost 10 from 0.2 to 0.7 along gives 5. For a target behind, this direction has
                // to come round through other streets.
                if (targetNode < 0 && toStreet == fromStreet &&
                    (way == 0 ? toT >= fromT : toT <= fromT))
                    best = std::min(best, c * std::fabs(toT - fromT));
                // The rest of the street up to its end: with cost 10 and fromT 0.2, 8 along or 2
                // against.
                reach(Directed(fromStreet, way), c * (way == 0 ? 1.0 - fromT : fromT));
            }
        }
        while (!heap.empty())
        {
            const auto [cost, d] = heap.top();
            heap.pop();
            // Skips entries replaced by a cheaper label, and those that can no longer improve on
            // the best cost, since going on only adds to them.
            if (cost > label[static_cast<std::size_t>(d)] || cost >= best)
                continue;
            const std::int32_t j = Head(d);
            // Arriving is enough, and no turn rule is applied at the target. Going on from here
            // could not make the trip cheaper.
            if (j == targetNode)
            {
                best = std::min(best, cost);
                continue;
            }
            // With at most one open street at the node, turning back is the one way on, so the
            // U-turn is allowed.
            const bool deadEnd = m_open[static_cast<std::size_t>(j)] <= 1;
            const bool ringOnly = !m_walking && RingOnly(d, j);
            for (std::int32_t e : m_out[static_cast<std::size_t>(j)])
            {
                const double c = CostOf(e);
                // d ^ 1 is the same street the other way, so this test refuses a U-turn except at
                // a dead end.
                if (c == kInf || (e == (d ^ 1) && !deadEnd) || Banned(d, e))
                    continue;
                // Under the roundabout rule a street outside the ring may be taken here just as
                // the first exit.
                if (ringOnly && !m_streets[StreetOf(e)].roundabout && !FirstExit(d, e, j))
                    continue;
                // The target may lie on e: then part of e is paid. The whole of e is queued as
                // well, for routes that pass beyond it.
                best = std::min(best, cost + onto(e));
                reach(e, cost + c);
            }
        }
        return best;
    }

  private:
    struct Street
    {
        std::vector<std::pair<double, double>> shape;
        std::int32_t from = 0;
        std::int32_t to = 0;
        double cost[2] = {kInf, kInf}; // along, against
        bool roundabout = false;
    };
    // Directed edge: 2 street + way (0 along, 1 against); it leaves its tail.
    static std::int32_t Directed(std::size_t street, int way)
    {
        // Street 7 gives 14 along and 15 against. StreetOf and Way undo this by division and
        // remainder, and flipping the lowest bit reverses the direction.
        return static_cast<std::int32_t>(2 * street) + way;
    }
    static std::size_t StreetOf(std::int32_t d) { return static_cast<std::size_t>(d / 2); }
    static int Way(std::int32_t d) { return d % 2; }
    double CostOf(std::int32_t d) const { return m_streets[StreetOf(d)].cost[Way(d)]; }
    std::int32_t Head(std::int32_t d) const
    {
        // The end reached by d: to when travelled along the shape, from when against it.
        const Street& s = m_streets[StreetOf(d)];
        return Way(d) == 0 ? s.to : s.from;
    }
    bool Banned(std::int32_t d, std::int32_t e) const
    {
        return !m_banned.empty() &&
               m_banned.contains({static_cast<std::int32_t>(StreetOf(d)), Way(d),
                                  static_cast<std::int32_t>(StreetOf(e))});
    }
    // Bearing of travel leaving the tail of d.
    double Bearing(std::int32_t d) const
    {
        const auto& shape = m_streets[StreetOf(d)].shape;
        const std::size_t n = shape.size();
        const auto& a = Way(d) == 0 ? shape.front() : shape.back();
        for (std::size_t i = 1; i < n; ++i)
        {
            // Counts vertices inward from the tail. Points equal to the first are passed over,
            // since they give no direction.
            const auto& b = Way(d) == 0 ? shape[i] : shape[n - 1 - i];
            // atan2 gets x before y, so the angle is clockwise from the y axis: a step of (1, 0)
            // gives a quarter turn, about 1.571.
            if (b != a)
                return std::atan2(b.first - a.first, b.second - a.second);
        }
        return 0.0;
    }
    // The roundabout edges leaving j open, and those whose reverse arrives open.
    std::pair<std::int32_t, std::int32_t> Ring(std::int32_t j) const
    {
        // Both results are edges with their tail at j, so Bearing tells where each ring street
        // leaves the junction. The first match is taken, and -1 means there is none.
        std::int32_t leaving = -1;
        std::int32_t arriving = -1;
        for (std::int32_t e : m_out[static_cast<std::size_t>(j)])
        {
            if (!m_streets[StreetOf(e)].roundabout)
                continue;
            if (leaving < 0 && CostOf(e) < kInf)
                leaving = e;
            if (arriving < 0 && CostOf(e ^ 1) < kInf)
                arriving = e;
        }
        return {leaving, arriving};
    }
    // Arriving by d (no roundabout edge) at a junction of a one-way roundabout that can be
    // entered there: only the roundabout or its first exit may follow.
    bool RingOnly(std::int32_t d, std::int32_t j) const
    {
        // A car already on the ring may take any exit.
        if (m_streets[StreetOf(d)].roundabout)
            return false;
        bool oneWayRing = false;
        bool enter = false;
        for (std::int32_t e : m_out[static_cast<std::size_t>(j)])
        {
            const Street& s = m_streets[StreetOf(e)];
            if (!s.roundabout)
                continue;
            // One-way means that exactly one of the two directions is open.
            oneWayRing = oneWayRing || ((s.cost[0] < kInf) != (s.cost[1] < kInf));
            // If turn bans or closures keep d from entering the ring at all, the rule is dropped,
            // so that the junction does not become a trap.
            enter = enter || (CostOf(e) < kInf && !Banned(d, e));
        }
        return oneWayRing && enter;
    }
    bool FirstExit(std::int32_t d, std::int32_t e, std::int32_t j) const
    {
        const auto [leaving, arriving] = Ring(j);
        // Without both ring streets there is no sector to measure, so the exit is not limited.
        if (leaving < 0 || arriving < 0)
            return true;
        constexpr double kTurn = 2.0 * 3.14159265358979323846;
        // The reverse of d points back up the road of arrival. The other angles are measured
        // clockwise from it.
        const double back = Bearing(d ^ 1);
        // A difference of two bearings lies between minus one and plus one full turn. The two
        // turns added keep fmod's argument positive, so the result is from 0 up to a full turn.
        auto angle = [&](std::int32_t x)
        { return std::fmod(Bearing(x) - back + 2.0 * kTurn, kTurn); };
        const double ring = angle(leaving);
        const double against = angle(arriving);
        const double onto = angle(e);
        // The permitted exits lie between the road of arrival and the ring street that leaves.
        // With the ring leaving at 90 degrees and arriving at 270, an exit at 40 passes and one at
        // 180 does not. With those two swapped, exits between 270 and 360 pass.
        return ring < against ? onto > 0.0 && onto < ring : onto > ring && onto < kTurn;
    }

    // Switches off the roundabout rule, which binds cars.
    bool m_walking;
    std::vector<Street> m_streets;
    std::vector<std::vector<std::int32_t>> m_out; // per node: the directed edges leaving it
    std::vector<std::int32_t> m_open;             // per node: the open streets meeting there
    std::set<std::tuple<std::int32_t, int, std::int32_t>> m_banned; // from street, way, to
};

// Counts for one extract and one mode. They are kept in pairs, except movedOffSmallPieces, which
// counts stops and can grow by two per pair. Every located pair should end up either connected or
// refused as unconnected, which is checked after the loop.
struct Figures
{
    int pairs = 0;
    int located = 0;
    int movedOffSmallPieces = 0;
    int connected = 0;
    int routedAtReferenceCost = 0;
    int refusedAsUnconnected = 0;
    // The sum of the solver's route costs, in metres on foot and minutes by car, from which the
    // mean is printed.
    double cost = 0.0;
};

class SeededPairs : public ::testing::TestWithParam<const char*>
{
};

// The solver works on the stored network and the reference on the description it was written from,
// so an error in storing, opening or searching shows up as a different cost. The network is
// written once and serves both modes.
TEST_P(SeededPairs, EveryPairLocatedAndEveryConnectedPairRoutedAtTheReferenceCost)
{
    const std::string extract = std::string(ROVADEL_SCENARIO_DATA) + "/" + GetParam();
    osm::ImportSummary summary;
    const host::NetworkDescription network = osm::BuildOsmNetwork(extract, {}, summary);
    const std::string path = std::string("/vsimem/seeded-pairs/") + GetParam() + ".gpkg";
    ComPtr<host::IWorkspace> workspace;
    ASSERT_EQ(S_OK, host::CreateGeoPackageWorkspace(path, workspace.Put()));
    ASSERT_EQ(S_OK, host::WriteNetworkDataset(workspace.Get(), network));
    ComPtr<host::INetworkDataset> dataset;
    ASSERT_EQ(S_OK, host::OpenNetworkDataset(workspace.Get(), dataset.Put()));

    for (const bool walking : {false, true})
    {
        SCOPED_TRACE(walking ? "on foot" : "by car");
        const Reference reference(network, walking);
        ComPtr<host::ISolverContext> context;
        // Each mode has a context of its own, so no setting, stop or route carries over from
        // driving to walking.
        ASSERT_EQ(S_OK, host::CreateRouteSolverContext(dataset.Get(), context.Put()));
        ComPtr<IUnknown> solverObject;
        ASSERT_EQ(S_OK, context->get_Solver(solverObject.Put()));
        auto solver = solverObject.As<host::ISolver>();
        auto settings = solverObject.As<host::ISolverSettings>();
        auto restrictions = solverObject.As<host::ISolverRestrictions>();
        auto locator = solverObject.As<host::ISolverLocator>();
        ASSERT_TRUE(solver && settings && restrictions && locator);
        ASSERT_EQ(S_OK, settings->put_ImpedanceAttributeName(
                            Bstr(walking ? osm::kLengthAttribute : osm::kTimeAttribute)));
        // Clears what the solver starts with, so that exactly the restrictions named below apply.
        // They have to match the rules the Reference was built with.
        ASSERT_EQ(S_OK, restrictions->RemoveAllRestrictionAttributeNames());
        for (const char16_t* name :
             walking ? std::vector<const char16_t*>{osm::kWalkingAttribute}
                     : std::vector<const char16_t*>{osm::kOneWayAttribute, osm::kDrivingAttribute,
                                                    osm::kTurnRestrictionAttribute})
            ASSERT_EQ(S_OK, restrictions->AddRestrictionAttributeName(Bstr(name)));
        ComPtr<IUnknown> stopsObject;
        ASSERT_EQ(S_OK, context->get_ClassByName(Bstr(u"Stops"), stopsObject.Put()));
        auto stops = stopsObject.As<host::IFeatureClass>();
        ComPtr<IUnknown> routesObject;
        ASSERT_EQ(S_OK, context->get_ClassByName(Bstr(u"Routes"), routesObject.Put()));
        auto routes = routesObject.As<host::IFeatureClass>();
        ASSERT_TRUE(stops && routes);

        // Points within 250 m of a street open to the mode: a place along one, moved off it.
        std::vector<std::size_t> open;
        for (std::size_t i = 0; i < reference.StreetCount(); ++i)
            if (reference.Open(i))
                open.push_back(i);
        // Also guards the remainder by open.size() below, which an empty list would make a
        // division by zero.
        ASSERT_FALSE(open.empty());
        // Fixed seeds repeat the same pairs on each run. The generator's numbers are set by the
        // C++ standard, but those of uniform_real_distribution are not, so another standard
        // library may give other points.
        std::mt19937 random(walking ? 2027u : 50u);
        auto point = [&]
        {
            const auto& shape = reference.Shape(open[random() % open.size()]);
            // Picks a segment by its first vertex, so a shape needs at least two vertices.
            const std::size_t k = random() % (shape.size() - 1);
            const double s = std::uniform_real_distribution<double>(0.0, 1.0)(random);
            const double angle = std::uniform_real_distribution<double>(0.0, 6.283185307)(random);
            const double off = std::uniform_real_distribution<double>(0.0, kTolerance)(random);
            // For a segment from (0, 0) to (100, 0) with s 0.5, off 200 and an angle of a quarter
            // turn, the point is (50, 200).
            return std::pair<double, double>{
                shape[k].first + s * (shape[k + 1].first - shape[k].first) + off * std::cos(angle),
                shape[k].second + s * (shape[k + 1].second - shape[k].second) +
                    off * std::sin(angle)};
        };
        auto clear = [&]
        {
            for (host::IFeatureClass* c : {stops.Get(), routes.Get()})
            {
                auto table = ComPtr<host::IFeatureClass>(c).As<host::ITable>();
                ComPtr<host::ICursor> cursor;
                ASSERT_EQ(S_OK, table->Search(nullptr, VARIANT_FALSE, cursor.Put()));
                // The rows are collected before the first one is deleted, so the cursor does not
                // walk over a table that is changing.
                std::vector<ComPtr<host::IRow>> rows;
                for (ComPtr<host::IRow> row; cursor->NextRow(row.Put()) == S_OK && row;)
                    rows.push_back(row);
                for (const auto& row : rows)
                    ASSERT_EQ(S_OK, row->Delete());
            }
        };
        // Looked up after the first route is solved and then kept for the other pairs of this
        // mode.
        std::int32_t totalField = -1;
        const std::u16string total =
            std::u16string(u"Total_") + (walking ? osm::kLengthAttribute : osm::kTimeAttribute);

        Figures figures;
        for (int pair = 0; pair < 300; ++pair)
        {
            // A braced list is evaluated from left to right, so the origin is drawn before the
            // destination on every compiler.
            const std::pair<double, double> at[2] = {point(), point()};
            SCOPED_TRACE("pair " + std::to_string(pair) + ": " + std::to_string(at[0].first) +
                         "," + std::to_string(at[0].second) + " to " +
                         std::to_string(at[1].first) + "," + std::to_string(at[1].second));
            ++figures.pairs;
            host::SolverLocation places[2];
            bool located = true;
            for (int k = 0; k < 2; ++k)
            {
                ASSERT_EQ(S_OK, locator->LocatePoint(at[k].first, at[k].second, &places[k]));
                located = located && places[k].meters <= kTolerance;
                figures.movedOffSmallPieces += places[k].movedOffSmallPiece ? 1 : 0;
            }
            EXPECT_TRUE(located) << places[0].meters << " " << places[1].meters;
            if (!located)
                continue;
            ++figures.located;
            // The reference starts from the places the solver located, not from the raw points, so
            // the comparison is about the route and not about snapping. Source ids count from 1,
            // hence the subtraction.
            const double expected =
                reference.Cost(static_cast<std::size_t>(places[0].sourceOid - 1),
                               places[0].posAlong,
                               static_cast<std::size_t>(places[1].sourceOid - 1),
                               places[1].posAlong);
            // Removes the previous pair's stops and route, so the solve sees just the two stops
            // added below.
            clear();
            for (int k = 0; k < 2; ++k)
            {
                ComPtr<host::IFeature> stop;
                ASSERT_EQ(S_OK, stops->CreateFeature(stop.Put()));
                // The solver gets the raw point and locates it again during the solve. The
                // comparison relies on its choosing the same place as LocatePoint did.
                ASSERT_EQ(S_OK, stop->putref_Shape(host::NewPoint(at[k].first, at[k].second).Get()));
                ASSERT_EQ(S_OK, stop->Store());
            }
            const HRESULT hr = solver->Solve(nullptr);
            // When the reference finds no way, the solver must refuse with this very code; another
            // failure does not count.
            if (expected == kInf)
            {
                EXPECT_EQ(host::SOLVER_E_NO_ROUTE, hr);
                figures.refusedAsUnconnected += hr == host::SOLVER_E_NO_ROUTE ? 1 : 0;
                continue;
            }
            ++figures.connected;
            ASSERT_EQ(S_OK, hr);
            if (totalField < 0)
            {
                ASSERT_EQ(S_OK, routes->FindField(Bstr(total), &totalField));
            }
            ComPtr<host::IFeature> row;
            // The route is read by id 1 after every solve, so the test relies on numbering
            // starting again once the old route is deleted.
            ASSERT_EQ(S_OK, routes->GetFeature(1, row.Put()));
            rovadel::com::VariantOwner value;
            ASSERT_EQ(S_OK, row->get_Value(totalField, value.Get()));
            const double cost = value->dblVal;
            // The margin is near 1e-6 for small costs and grows with large ones: an expected cost
            // of 1000 allows 0.001001.
            EXPECT_NEAR(expected, cost, 1e-6 * (1.0 + expected));
            figures.routedAtReferenceCost += std::fabs(expected - cost) <= 1e-6 * (1.0 + expected);
            figures.cost += cost;
        }
        std::printf("%s %s: %d pairs, %d located, %d stops moved off small pieces, %d connected, "
                    "%d routed at the reference's cost, %d refused as unconnected, mean %.2f %s\n",
                    GetParam(), walking ? "walking" : "driving", figures.pairs, figures.located,
                    figures.movedOffSmallPieces, figures.connected, figures.routedAtReferenceCost,
                    figures.refusedAsUnconnected,
                    figures.connected > 0 ? figures.cost / figures.connected : 0.0,
                    walking ? "m" : "min");
        // A pair that is not located is skipped in the loop, so these totals confirm that none was
        // left out.
        EXPECT_EQ(figures.located, figures.pairs);
        EXPECT_EQ(figures.routedAtReferenceCost, figures.connected);
        EXPECT_EQ(figures.refusedAsUnconnected + figures.connected, figures.located);
        // Most random pairs are connected. On foot Andorra's trunk roads, closed to walkers
        // without a sidewalk of their own, part its valleys: about a quarter of its walks find
        // no way, as the reference agrees.
        EXPECT_GT(figures.connected, figures.pairs / 2);
    }
}

INSTANTIATE_TEST_SUITE_P(Extracts,
                         SeededPairs,
                         ::testing::Values("monaco.osm.gz", "andorra.osm.pbf"),
                         [](const ::testing::TestParamInfo<const char*>& param)
                         {
                             // gtest allows letters, digits and underscores in such a name, so the
                             // text is cut at the first dot: monaco.osm.gz becomes monaco.
                             const std::string file = param.param;
                             return file.substr(0, file.find('.'));
                         });
} // namespace
