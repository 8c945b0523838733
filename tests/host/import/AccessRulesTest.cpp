// The access and walking rules of the import, end to end: a hand-made extract imported and routed
// by car and on foot.

#include "host/import/NetworkRoute.h"
#include "host/import/OsmImport.h"
#include "host/network/NetworkDataset.h"
#include "host/network/NetworkStore.h"
#include "host/solver/RouteSolver.h"
#include "host/solver/SolverContext.h"
#include "host/solver/SolverFactory.h"
#include "platform/com/ComPtr.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace rovadel::host::osm
{
namespace
{
const std::string kAccess = std::string(ROVADEL_HOST_TEST_DATA) + "/access.osm";

// The extract imported once, in longitude and latitude so that stops read as the file's nodes.
const std::string& Network()
{
    static const std::string path = []
    {
        const std::string p = "/vsimem/access-rules-test/access.gpkg";
        ImportOsmNetwork(kAccess, p, {"EPSG:4326"});
        return p;
    }();
    return path;
}

std::vector<std::string> Names(const RouteReport& report)
{
    std::vector<std::string> names;
    for (const RouteStreetReport& s : report.streets)
        names.push_back(s.name);
    return names;
}

bool Takes(const RouteReport& report, const std::string& street)
{
    const auto names = Names(report);
    return std::find(names.begin(), names.end(), street) != names.end();
}

RouteReport Drive(const StopPoint& from, const StopPoint& to)
{
    return SolveRoute(Network(), {from, to});
}

RouteReport Walk(const StopPoint& from, const StopPoint& to)
{
    RouteOptions walking;
    walking.walking = true;
    return SolveRoute(Network(), {from, to}, walking);
}

// Stops beside the streets of the extract (longitude, latitude).
const StopPoint kWestRoadNorth{9.9999, 49.9995};
const StopPoint kEastRoadNorth{10.0041, 49.9995};
const StopPoint kWestRoadSouth{9.9999, 49.9975};
const StopPoint kEastRoadSouth{10.0041, 49.9975};
const StopPoint kBeyondStreet{10.009, 50.0001};

TEST(AccessRules, PrivateLaneIsAvoidedByCarAndUsedOnFoot)
{
    const RouteReport car = Drive(kWestRoadNorth, kEastRoadNorth);
    EXPECT_FALSE(Takes(car, "Private Lane"));
    EXPECT_EQ(Names(car), (std::vector<std::string>{"West Road", "South Road", "East Road"}));
    const RouteReport walk = Walk(kWestRoadNorth, kEastRoadNorth);
    EXPECT_EQ(Names(walk), (std::vector<std::string>{"West Road", "Private Lane", "East Road"}));
    EXPECT_LT(walk.meters, car.meters / 2);
}

TEST(AccessRules, NewSolverObeysTheRulesOfCarsNotThoseOfWalkers)
{
    ComPtr<INetworkDataset> dataset;
    ASSERT_EQ(OpenNetworkDatasetFile(Network(), dataset.Put()), S_OK) << LastNetworkError();
    ComPtr<ISolverContext> context;
    ASSERT_EQ(CreateRouteSolverContext(dataset.Get(), context.Put()), S_OK);
    ComPtr<IUnknown> solver;
    ASSERT_EQ(context->get_Solver(solver.Put()), S_OK);
    auto restrictions = solver.As<ISolverRestrictions>();
    ASSERT_TRUE(restrictions);
    std::int32_t count = 0;
    ASSERT_EQ(restrictions->get_RestrictionAttributeCount(&count), S_OK);
    std::vector<std::u16string> names;
    for (std::int32_t i = 0; i < count; ++i)
    {
        BSTR name = nullptr;
        ASSERT_EQ(restrictions->get_RestrictionAttributeName(i, &name), S_OK);
        names.emplace_back(name, SysStringLen(name));
        SysFreeString(name);
    }
    EXPECT_EQ(names, (std::vector<std::u16string>{kOneWayAttribute, kDrivingAttribute,
                                                  kTurnRestrictionAttribute}));
}

TEST(AccessRules, MotorwayIsDrivenButNeverWalked)
{
    EXPECT_TRUE(Takes(Drive(kEastRoadNorth, kBeyondStreet), "Autobahn"));
    const RouteReport walk = Walk(kEastRoadNorth, kBeyondStreet);
    EXPECT_FALSE(Takes(walk, "Autobahn"));
    EXPECT_TRUE(Takes(walk, "Long Path"));
    // A stop beside the motorway is located on a way open to walking.
    const RouteReport fromMotorway = Walk({10.006, 50.0001}, kBeyondStreet);
    EXPECT_FALSE(Takes(fromMotorway, "Autobahn"));
}

TEST(AccessRules, OneWayStreetIsWalkedAgainstItsDirection)
{
    // South Road is one-way from west to east: cars going west take Far Road round.
    const RouteReport car = Drive(kEastRoadSouth, kWestRoadSouth);
    EXPECT_FALSE(Takes(car, "South Road"));
    EXPECT_TRUE(Takes(car, "Far Road"));
    const RouteReport walk = Walk(kEastRoadSouth, kWestRoadSouth);
    EXPECT_EQ(Names(walk), (std::vector<std::string>{"East Road", "South Road", "West Road"}));
    // With its direction a car takes it too.
    EXPECT_TRUE(Takes(Drive(kWestRoadSouth, kEastRoadSouth), "South Road"));
}

TEST(AccessRules, TrackIsKeptForWalkersAndClosedToCars)
{
    ImportSummary summary;
    BuildOsmNetwork(kAccess, {"EPSG:4326"}, summary);
    // Eight roads and walkways and the track; Far Road is split where the track leaves it.
    EXPECT_EQ(summary.roadWays, 9);
    EXPECT_EQ(summary.edges, 10);
    EXPECT_EQ(summary.walkwayEdges, 3);   // the footpath, the track and Private Lane
    EXPECT_EQ(summary.noWalkingEdges, 1); // the motorway
    // The end of the track is reached on foot; by car it is farther than the tolerance from any
    // street a car may use.
    EXPECT_TRUE(Takes(Walk(kEastRoadSouth, {10.0041, 49.9905}), "Farm Track"));
    try
    {
        Drive(kEastRoadSouth, {10.0041, 49.9905});
        ADD_FAILURE() << "a stop 389 m from every street open to cars was located";
    }
    catch (const RouteError& e)
    {
        EXPECT_EQ(std::string(e.what()), "stop 2 is 389 m from the nearest street open to cars "
                                         "(the tolerance is 250 m)");
    }
}

TEST(AccessRules, SummaryCountsSkippedHighwayValuesAndWhyRestrictionsAreUnusable)
{
    ImportSummary summary;
    BuildOsmNetwork(kAccess, {}, summary);
    EXPECT_EQ(summary.skippedHighways,
              (std::map<std::string, std::int64_t>{{"construction", 2}, {"proposed", 1}}));
    EXPECT_EQ(summary.unusableRestrictions, 3);
    EXPECT_EQ(summary.unusableRestrictionReasons,
              (std::map<std::string, std::int64_t>{{"via way", 1},
                                                   {"member way outside the extract", 1},
                                                   {"member way not a road", 1}}));
    const std::string text = FormatSummary(summary);
    EXPECT_NE(text.find("skipped highway values: construction 2, proposed 1\n"), std::string::npos)
        << text;
    EXPECT_NE(text.find("unusable restrictions: member way not a road 1, member way outside the "
                        "extract 1, via way 1\n"),
              std::string::npos)
        << text;
}
} // namespace
} // namespace rovadel::host::osm
