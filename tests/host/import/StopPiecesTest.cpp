// Routes over small drawn extracts: stops located without a solve, on the main piece of the
// network or on a cut-off one, legs between stops at one place, and walkers crossing a square.

#include "host/import/NetworkRoute.h"

#include "host/import/OsmImport.h"
#include "platform/win/Crt.h"
#include "support/platform/TempFolder.h"

#include <cmath>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace rovadel::host::osm
{
namespace
{
// An extract drawn in metres east and north of 10 E, 50 N.
class Extract
{
  public:
    Extract& Node(char name, double east, double north)
    {
        m_nodes[name] = {east, north};
        return *this;
    }
    Extract& Way(const std::string& nodes, std::vector<std::pair<std::string, std::string>> tags)
    {
        m_ways.push_back({nodes, std::move(tags)});
        return *this;
    }

    // The point of a node, or a fraction of the way from one node to another, in longitude and
    // latitude.
    StopPoint At(char a, char b = 0, double fraction = 0.0, double east = 0.0,
                 double north = 0.0) const
    {
        const auto& p = m_nodes.at(a);
        const auto& q = m_nodes.at(b ? b : a);
        return LonLat(p.first + fraction * (q.first - p.first) + east,
                      p.second + fraction * (q.second - p.second) + north);
    }

    // Imports the extract into a new network; answers its path.
    std::string Import(ImportSummary* summary = nullptr) const
    {
        static int counter = 0;
        const std::string path =
            "/vsimem/stop-pieces-test/network" + std::to_string(++counter) + ".gpkg";
        const ImportSummary s = ImportOsmNetwork(WriteOsm(), path, {});
        if (summary)
            *summary = s;
        return path;
    }

    // Writes the extract as OSM XML into the extract's folder; answers the file's path.
    std::string WriteOsm() const
    {
        const std::string osm = (m_folder->Path() / "extract.osm").string();
        std::ofstream out(osm);
        out << "<?xml version='1.0' encoding='UTF-8'?>\n<osm version='0.6'>\n";
        std::map<char, int> ids;
        for (const auto& [name, at] : m_nodes)
        {
            ids[name] = static_cast<int>(ids.size()) + 1;
            const StopPoint p = LonLat(at.first, at.second);
            out << Printf("  <node id='%d' version='1' lat='%.8f' lon='%.8f'/>\n", ids[name], p.y,
                          p.x);
        }
        int way = 100;
        for (const auto& [nodes, tags] : m_ways)
        {
            out << "  <way id='" << ++way << "' version='1'>\n";
            for (char n : nodes)
                out << "    <nd ref='" << ids.at(n) << "'/>\n";
            for (const auto& [k, v] : tags)
                out << "    <tag k='" << k << "' v='" << v << "'/>\n";
            out << "  </way>\n";
        }
        out << "</osm>\n";
        return osm;
    }

  private:
    static StopPoint LonLat(double east, double north)
    {
        constexpr double kMetersPerDegree = 6371008.8 * 3.14159265358979323846 / 180.0;
        return {10.0 + east / (kMetersPerDegree * std::cos(50.0 * 3.14159265358979323846 / 180.0)),
                50.0 + north / kMetersPerDegree};
    }
    static std::string Printf(const char* format, int id, double lat, double lon)
    {
        char text[128];
        std::snprintf(text, sizeof text, format, id, lat, lon);
        return text;
    }

    std::map<char, std::pair<double, double>> m_nodes;
    std::vector<std::pair<std::string, std::vector<std::pair<std::string, std::string>>>> m_ways;
    std::shared_ptr<test::TempFolder> m_folder = std::make_shared<test::TempFolder>();
};

// A block of two-way streets a-b-c-d, the one-way lane x-e leaving the dead end x into d-a, and
// the street p-q that no street joins, 200 m east of b-c.
//
//   d-----------c
//   |           |
//   e           |      q
//   |           |      |
//   a-----------b      p
//   (x 150 m west of e)
Extract Town()
{
    Extract town;
    town.Node('a', 0, 0)
        .Node('b', 200, 0)
        .Node('c', 200, 200)
        .Node('d', 0, 200)
        .Node('e', 0, 100)
        .Node('x', -150, 100)
        .Node('p', 400, 0)
        .Node('q', 400, 150);
    town.Way("ab", {{"highway", "residential"}, {"name", "South Street"}})
        .Way("bc", {{"highway", "residential"}, {"name", "East Street"}})
        .Way("cd", {{"highway", "residential"}, {"name", "North Street"}})
        .Way("dea", {{"highway", "residential"}, {"name", "West Street"}})
        .Way("xe", {{"highway", "residential"}, {"name", "Lane"}, {"oneway", "yes"}})
        .Way("pq", {{"highway", "residential"}, {"name", "Far Street"}});
    return town;
}

RouteOptions LonLat(bool walking = false)
{
    RouteOptions options;
    options.lonLat = true;
    options.walking = walking;
    return options;
}

std::string Refusal(const std::string& network, const std::vector<StopPoint>& stops,
                    const RouteOptions& options)
{
    try
    {
        SolveRoute(network, stops, options);
    }
    catch (const RouteError& e)
    {
        return e.what();
    }
    return "no error";
}

TEST(StopPieces, StopAtTheDeadEndOfAOneWayLaneIsLocatedAndRoutedAsItsConnectivityAllows)
{
    const Extract town = Town();
    const std::string network = town.Import();
    // From the dead end: along the lane and on (once refused as "locating the stops failed").
    const RouteReport out = SolveRoute(network, {town.At('x'), town.At('a', 'b', 0.5)}, LonLat());
    EXPECT_NEAR(150.0 + 100.0 + 100.0, out.meters, 1.0);
    EXPECT_LT(out.stops[0].movedMeters, 0.5);
    // To it no car can come: the refusal names the cause.
    const std::string back = Refusal(network, {town.At('a', 'b', 0.5), town.At('x')}, LonLat());
    EXPECT_NE(back.find("no route connects the stops"), std::string::npos) << back;
    EXPECT_NE(back.find("stop 2 lies on a one-way stretch between parts of the network that "
                        "cars cannot travel both ways between"),
              std::string::npos)
        << back;
    // On foot the lane is walked both ways.
    EXPECT_NEAR(350.0,
                SolveRoute(network, {town.At('a', 'b', 0.5), town.At('x')}, LonLat(true)).meters,
                1.0);
}

TEST(StopPieces, StopBesideACutOffStreetIsRoutedFromTheMainPiece)
{
    const Extract town = Town();
    const std::string network = town.Import();
    // 20 m east of Far Street, 220 m from East Street.
    const StopPoint beside = town.At('p', 'q', 0.5, 20.0);
    const RouteReport route = SolveRoute(network, {town.At('a', 'b', 0.5), beside}, LonLat());
    ASSERT_EQ(route.stops.size(), 2u);
    EXPECT_TRUE(route.stops[1].mainPiece);
    EXPECT_TRUE(route.stops[1].movedOffSmallPiece);
    EXPECT_NEAR(20.0, route.stops[1].smallPieceMeters, 0.5);
    // On the ground, as the projection measures it (within its scale error).
    EXPECT_NEAR(220.0, route.stops[1].movedMeters, 2.0);
    EXPECT_EQ(route.stops[1].street, "East Street");
    EXPECT_NE(FormatRoute(route).find(
                  ", on the main piece of the network rather than a small piece 20 m away)"),
              std::string::npos)
        << FormatRoute(route);
    // With a tolerance short of the main piece the stop is refused for its distance.
    RouteOptions narrow = LonLat();
    narrow.toleranceMeters = 100.0;
    const std::string far = Refusal(network, {town.At('a', 'b', 0.5), beside}, narrow);
    EXPECT_NE(far.find("no route connects the stops"), std::string::npos) << far;
    EXPECT_NE(far.find("stop 2 lies on a piece of 1 edge cut off from the rest of the network "
                       "for cars"),
              std::string::npos)
        << far;
}

TEST(StopPieces, StopOnACutOffStreetStaysThereAndTheRefusalNamesThePiece)
{
    const Extract town = Town();
    const std::string network = town.Import();
    for (const bool walking : {false, true})
    {
        SCOPED_TRACE(walking ? "on foot" : "by car");
        const std::string refusal =
            Refusal(network, {town.At('a', 'b', 0.5), town.At('p', 'q', 0.5, 2.0)},
                    LonLat(walking));
        EXPECT_NE(refusal.find("stop 2 lies on a piece of 1 edge cut off from the rest of the "
                               "network for " +
                               std::string(walking ? "walking" : "cars")),
                  std::string::npos)
            << refusal;
    }
    // Both stops on the piece: routed along it.
    const RouteReport along =
        SolveRoute(network, {town.At('p', 'q', 0.2, 1.0), town.At('p', 'q', 0.8, 1.0)}, LonLat());
    EXPECT_NEAR(90.0, along.meters, 0.5);
    EXPECT_FALSE(along.stops[0].mainPiece);
    EXPECT_NE(FormatRoute(along).find(", on a small piece of the network (1 edge)"),
              std::string::npos)
        << FormatRoute(along);
}

TEST(StopPieces, ImportStoresEachStreetsPieceForCarsAndForWalkers)
{
    ImportSummary summary;
    const NetworkDescription network = BuildOsmNetwork(Town().WriteOsm(), {}, summary);
    std::map<std::string, std::pair<std::int32_t, std::int32_t>> pieces; // by name: car, walk
    for (const ClassDescription& c : network.classes)
    {
        if (c.name != kStreetsClass)
            continue;
        for (const ClassRow& row : c.rows)
        {
            std::string name;
            std::int32_t car = -1;
            std::int32_t walk = -1;
            for (const auto& field : row.values)
            {
                if (field.first == kNameField)
                    name = crt::Utf16ToUtf8(std::get<std::u16string>(field.second));
                else if (field.first == kCarPieceField)
                    car = std::get<std::int32_t>(field.second);
                else if (field.first == kWalkPieceField)
                    walk = std::get<std::int32_t>(field.second);
            }
            pieces[name] = {car, walk};
        }
    }
    // The block is the largest piece both ways; the lane lies on no loop for cars but on the
    // block's piece for walkers; Far Street is a piece of its own.
    using Pieces = std::pair<std::int32_t, std::int32_t>;
    EXPECT_EQ(pieces["South Street"], Pieces(1, 1));
    EXPECT_EQ(pieces["West Street"], Pieces(1, 1));
    EXPECT_EQ(pieces["Lane"], Pieces(0, 1));
    EXPECT_EQ(pieces["Far Street"], Pieces(2, 2));
}

TEST(StopPieces, RepeatedStopsGiveLegsOfLengthZero)
{
    const Extract town = Town();
    const std::string network = town.Import();
    const StopPoint corner = town.At('a');
    const StopPoint middle = town.At('c', 'd', 0.5);
    const StopPoint lane = town.At('x', 'e', 0.5, 0.0, -1.0);
    const RouteReport plain = SolveRoute(network, {corner, middle}, LonLat());
    struct Case
    {
        const char* what;
        std::vector<StopPoint> stops;
        double meters;
    };
    const RouteReport fromLane = SolveRoute(network, {lane, middle}, LonLat());
    const RouteReport toMiddle = SolveRoute(network, {middle, corner}, LonLat());
    const Case cases[] = {
        {"a;a;b at a corner", {corner, corner, middle}, plain.meters},
        {"a;b;b at a corner", {middle, corner, corner}, toMiddle.meters},
        {"a;a;b mid-way along a one-way lane", {lane, lane, middle}, fromLane.meters},
        {"a;a alone", {corner, corner}, 0.0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const RouteReport route = SolveRoute(network, c.stops, LonLat());
        EXPECT_NEAR(c.meters, route.meters, 0.01);
        ASSERT_EQ(route.stops.size(), c.stops.size());
        for (std::size_t i = 0; i < route.stops.size(); ++i)
            EXPECT_EQ(route.stops[i].name, "Stop " + std::to_string(i + 1));
    }
}

TEST(StopPieces, WalkersCrossAPedestrianSquareAlongItsOutline)
{
    // The square s-t-u-v (100 m a side, drawn as an area) between Wood Lane in the west and Elm
    // Lane in the east; a road round the south is the only other way.
    Extract square;
    square.Node('w', -100, 0)
        .Node('s', 0, 0)
        .Node('t', 100, 0)
        .Node('u', 100, 100)
        .Node('v', 0, 100)
        .Node('e', 200, 100)
        .Node('f', 200, -300)
        .Node('g', -100, -300);
    square.Way("stuvs", {{"highway", "pedestrian"}, {"area", "yes"}, {"name", "Market Square"}})
        .Way("ws", {{"highway", "residential"}, {"name", "Wood Lane"}})
        .Way("ue", {{"highway", "residential"}, {"name", "Elm Lane"}})
        .Way("wgfe", {{"highway", "residential"}, {"name", "Ring Road"}});
    ImportSummary summary;
    const std::string network = square.Import(&summary);
    EXPECT_EQ(summary.pedestrianAreas, 1);
    EXPECT_NE(FormatSummary(summary).find("(1 pedestrian areas, walked along their outline)"),
              std::string::npos);
    const RouteReport walk =
        SolveRoute(network, {square.At('w', 's', 0.5), square.At('u', 'e', 0.5)}, LonLat(true));
    // 50 m, half the outline (200 m), 50 m; round by Ring Road it is 1,100 m.
    EXPECT_NEAR(300.0, walk.meters, 1.0);
    bool crossed = false;
    for (const RouteStreetReport& s : walk.streets)
        crossed = crossed || s.name == "Market Square";
    EXPECT_TRUE(crossed);
    // Cars go round.
    const RouteReport drive =
        SolveRoute(network, {square.At('w', 's', 0.5), square.At('u', 'e', 0.5)}, LonLat());
    EXPECT_NEAR(50.0 + 300.0 + 300.0 + 400.0 + 50.0, drive.meters, 1.0);
}
} // namespace
} // namespace rovadel::host::osm
