// The route report of "rovadel route": each stop's street, and lines that are never cut.

#include "host/import/NetworkRoute.h"

#include "host/import/OsmImport.h"

#include <gtest/gtest.h>
#include <sstream>
#include <string>

namespace rovadel::host::osm
{
namespace
{
const std::string& WestOakland()
{
    static const std::string path = []
    {
        const std::string p = "/vsimem/route-report-test/west-oakland.gpkg";
        ImportOsmNetwork(ROVADEL_WEST_OAKLAND, p, {});
        return p;
    }();
    return path;
}

// Wood Street at 7th Street, a point on 9th Street, and 8th Street east of Campbell Street.
const StopPoint kWoodStreet{561442.8, 4184686.5};
const StopPoint kNinthStreet{561617.6, 4184854.3};

// Every stop's street used to be left empty but the first one's (the index of the next stop
// never moved on).
TEST(RouteReport, EveryStopNamesTheStreetItIsOn)
{
    const RouteReport there = SolveRoute(WestOakland(), {kWoodStreet, kNinthStreet});
    ASSERT_EQ(there.stops.size(), 2u);
    EXPECT_EQ(there.stops[0].street, "Wood Street");
    EXPECT_EQ(there.stops[1].street, "9th Street");
    const RouteReport back = SolveRoute(WestOakland(), {kNinthStreet, kWoodStreet, kNinthStreet});
    ASSERT_EQ(back.stops.size(), 3u);
    EXPECT_EQ(back.stops[0].street, "9th Street");
    EXPECT_EQ(back.stops[1].street, "Wood Street");
    EXPECT_EQ(back.stops[2].street, "9th Street");
}

// Lines were formatted into fixed buffers: a stop line was cut at 400 characters and lost its
// line break.
TEST(RouteReport, NoLineIsCutWhateverItsLength)
{
    RouteReport report;
    const std::string longName(1000, 'N');
    report.stops.push_back({longName, {1e300, -1e300}, {1e300, -1e300}, {2.5, 3.5}, 12.0, longName});
    report.stops.push_back({"Stop 2", {1, 2}, {1, 2}, {1, 2}, 0.0, ""});
    report.streets.push_back({std::string(700, 'S'), 12.0, 0.5});
    report.meters = 1e200;
    const std::string text = FormatRoute(report);
    std::istringstream lines(text);
    std::string line;
    std::getline(lines, line);
    EXPECT_EQ(line, "stops:");
    std::getline(lines, line);
    EXPECT_EQ(line.rfind("  " + longName + ": ", 0), 0u);
    EXPECT_NE(line.find(" (moved 12 m onto the network at 2.500000,3.500000)"), std::string::npos);
    EXPECT_GT(line.size(), 1600u);
    std::getline(lines, line);
    EXPECT_EQ(line, "  Stop 2: 1.000000,2.000000 (moved 0 m onto the network at 1.000000,2.000000)");
    std::getline(lines, line);
    EXPECT_EQ(line.rfind("total: ", 0), 0u);
    EXPECT_GT(line.size(), 200u);
    EXPECT_EQ(line.substr(line.size() - 11), " m, 0.0 min");
    std::getline(lines, line);
    EXPECT_EQ(line, "streets:");
    std::getline(lines, line);
    EXPECT_EQ(line, "  1. " + std::string(700, 'S') + ": 12 m, 0.5 min");
    EXPECT_EQ(text.back(), '\n');
}
} // namespace
} // namespace rovadel::host::osm
