// Coordinates of OpenStreetMap extracts that the importer must not take on trust: numbers its XML
// reader would overflow on, extracts across the antimeridian, the two names of 180 degrees, and
// nodes listed out of order or twice, at one place or at two.

#include "host/import/OsmImport.h"

#include "platform/win/Crt.h"
#include "support/platform/TempFolder.h"

#include <cmath>
#include <fstream>
#include <gtest/gtest.h>
#include <string>

namespace rovadel::host::osm
{
namespace
{
const ClassDescription& Streets(const NetworkDescription& network)
{
    for (const ClassDescription& c : network.classes)
        if (c.name == kStreetsClass)
            return c;
    throw std::runtime_error("no streets");
}

double Meters(const ClassRow& row)
{
    for (const auto& [name, value] : row.values)
        if (name == kLengthAttribute)
            return std::get<double>(value);
    return -1;
}

// An extract of the given nodes and ways ("<node .../>" and "<way ...>" elements).
std::string Extract(const std::string& body)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<osm version=\"0.6\" generator=\"test\">\n" +
           body + "</osm>\n";
}

std::string Way(int id, std::initializer_list<int> nodes)
{
    std::string xml = "  <way id=\"" + std::to_string(id) + "\">";
    for (const int node : nodes)
        xml += "<nd ref=\"" + std::to_string(node) + "\"/>";
    return xml + "<tag k=\"highway\" v=\"residential\"/></way>\n";
}

NetworkDescription Import(const std::string& xml, ImportSummary& summary,
                          const std::string& reference = {})
{
    test::TempFolder folder;
    const std::string path = (folder.Path() / "extract.osm").string();
    std::ofstream(path) << xml;
    return BuildOsmNetwork(path, {reference}, summary);
}

// "1e70" used to overflow a 64-bit multiplication inside libosmium's coordinate reader (undefined
// behaviour; the node landed at longitude 0). A coordinate that is not a plain decimal number in
// range is refused before the reader sees it: its node has no location and is counted.
TEST(OsmCoordinates, CoordinateThatIsNotAPlainDecimalInRangeIsRefusedAndCounted)
{
    const char* refused[] = {"1e70", "-1E5", "9e99", "200", "-180.5", "0x10", "1&#101;70",
                             "10.0.1", "", "+10", " 10", "12345678901234567890"};
    for (const char* lon : refused)
    {
        SCOPED_TRACE(lon);
        const std::string xml = Extract(
            "  <node id=\"1\" lat=\"50.0\" lon=\"10.000\"/>\n"
            "  <node id=\"2\" lat=\"50.0\" lon=\"10.001\"/>\n"
            "  <node id=\"3\" lat=\"50.0\" lon=\"" + std::string(lon) + "\"/>\n"
            "  <node id=\"4\" lat='1e70' lon=\"10.003\"/>\n" +
            Way(10, {1, 2, 3, 4}));
        ImportSummary summary;
        const NetworkDescription network = Import(xml, summary, "EPSG:4326");
        EXPECT_EQ(summary.badNodes, 2);
        EXPECT_EQ(summary.missingNodeRefs, 2);
        const ClassDescription& streets = Streets(network);
        ASSERT_EQ(streets.rows.size(), 1u);
        ASSERT_EQ(streets.rows[0].parts.size(), 1u);
        // Only the two good nodes: nothing at longitude 0.
        ASSERT_EQ(streets.rows[0].parts[0].size(), 2u);
        EXPECT_EQ(streets.rows[0].parts[0][1], (std::pair<double, double>{10.001, 50.0}));
    }
    // Plain decimals in range still read, to the last digit the format keeps.
    ImportSummary summary;
    const NetworkDescription network =
        Import(Extract("  <node id=\"1\" lat=\"-90\" lon=\"-180.0000000\"/>\n"
                       "  <node id=\"2\" lat=\"-89.9999999\" lon = '-179.9999999'/>\n" +
                       Way(10, {1, 2})),
               summary, "EPSG:4326");
    EXPECT_EQ(summary.badNodes, 0);
    EXPECT_EQ(Streets(network).rows.size(), 1u);
}

// The UTM zone used to come from the midpoint of the smallest and largest longitude, so a road
// across 180 degrees landed in zone 31 with a northing of thousands of kilometres below zero. The
// zone comes from the extract's actual extent, taken across the antimeridian when that is shorter.
TEST(OsmCoordinates, ExtractAcrossTheAntimeridianIsProjectedInAZoneBesideIt)
{
    ImportSummary summary;
    const NetworkDescription network =
        Import(Extract("  <node id=\"1\" lat=\"-16.5\" lon=\"179.999\"/>\n"
                       "  <node id=\"2\" lat=\"-16.5\" lon=\"-179.999\"/>\n" +
                       Way(10, {1, 2})),
               summary);
    EXPECT_TRUE(summary.spatialReference == "EPSG:32701" ||
                summary.spatialReference == "EPSG:32760")
        << summary.spatialReference;
    const ClassDescription& streets = Streets(network);
    ASSERT_EQ(streets.rows.size(), 1u);
    const auto& points = streets.rows[0].parts[0];
    ASSERT_EQ(points.size(), 2u);
    // 0.002 degrees of longitude at 16.5 degrees south are about 213 m.
    EXPECT_NEAR(Meters(streets.rows[0]), 213.3, 1.0);
    EXPECT_NEAR(std::hypot(points[1].first - points[0].first, points[1].second - points[0].second),
                213.3, 2.0);
    for (const auto& [x, y] : points)
    {
        EXPECT_GT(y, 8.0e6); // the southern false northing less about 1,825 km
        EXPECT_LT(y, 8.3e6);
        EXPECT_GT(x, 100e3);
        EXPECT_LT(x, 900e3);
    }
    // An extract that does not cross keeps the zone of its middle.
    ImportSummary west;
    Import(Extract("  <node id=\"1\" lat=\"50\" lon=\"-122.3\"/>\n"
                   "  <node id=\"2\" lat=\"50\" lon=\"-121.9\"/>\n" +
                   Way(10, {1, 2})),
           west);
    EXPECT_EQ(west.spatialReference, "EPSG:32610");
}

// +180 and -180 at one latitude are one place: ways that end there meet at one junction, and a way
// between the two is no zero-length edge.
TEST(OsmCoordinates, PlusAndMinus180DegreesAreOneJunction)
{
    ImportSummary summary;
    const NetworkDescription network =
        Import(Extract("  <node id=\"1\" lat=\"-16.5\" lon=\"179.999\"/>\n"
                       "  <node id=\"2\" lat=\"-16.5\" lon=\"180\"/>\n"
                       "  <node id=\"3\" lat=\"-16.5\" lon=\"-180\"/>\n"
                       "  <node id=\"4\" lat=\"-16.5\" lon=\"-179.999\"/>\n" +
                       Way(10, {1, 2}) + Way(11, {3, 4}) + Way(12, {2, 3})),
               summary);
    const ClassDescription& streets = Streets(network);
    ASSERT_EQ(streets.rows.size(), 2u);
    EXPECT_EQ(summary.unusableWays, 1); // the way from +180 to -180
    for (const ClassRow& row : streets.rows)
        EXPECT_NEAR(Meters(row), 106.6, 1.0);
    // One junction: the end of the first edge is the start of the second.
    EXPECT_EQ(streets.rows[0].parts[0].back(), streets.rows[1].parts[0].front());
}

// An extract need not list its nodes by id, and may list one twice at one place: a way finds each
// of its nodes wherever it is listed, and the summary counts the nodes listed again.
TEST(OsmCoordinates, NodesOutOfOrderOrListedTwiceAtOnePlaceAreFoundAndCounted)
{
    ImportSummary summary;
    const NetworkDescription network =
        Import(Extract("  <node id=\"30\" lat=\"0\" lon=\"0.002\"/>\n"
                       "  <node id=\"20\" lat=\"0\" lon=\"0.001\"/>\n"
                       "  <node id=\"10\" lat=\"0\" lon=\"0\"/>\n"
                       "  <node id=\"20\" lat=\"0\" lon=\"0.001\"/>\n"
                       "  <node id=\"40\" lat=\"1\" lon=\"5\"/>\n"
                       "  <node id=\"40\" lat=\"2\" lon=\"5\"/>\n" +
                       Way(100, {10, 20, 30})),
               summary, "EPSG:4326");
    const ClassDescription& streets = Streets(network);
    ASSERT_EQ(streets.rows.size(), 1u);
    EXPECT_EQ(summary.missingNodeRefs, 0);
    EXPECT_EQ(summary.duplicateNodes, 2);
    EXPECT_NE(FormatSummary(summary).find("duplicate nodes: 2 "), std::string::npos);
    const std::vector<std::pair<double, double>> expected{{0.0, 0.0}, {0.001, 0.0}, {0.002, 0.0}};
    EXPECT_EQ(streets.rows[0].parts[0], expected);
    EXPECT_NEAR(Meters(streets.rows[0]), 222.6, 0.5);
}

// A node listed at two places (two extracts merged without sorting) used to be taken at the
// last one read, giving streets thousands of kilometres long and a wrong UTM zone: a way through
// it refuses the extract, naming the node and the way.
TEST(OsmCoordinates, WayThroughANodeListedAtTwoPlacesRefusesTheExtract)
{
    ImportSummary summary;
    try
    {
        Import(Extract("  <node id=\"10\" lat=\"0\" lon=\"0\"/>\n"
                       "  <node id=\"20\" lat=\"0\" lon=\"0.001\"/>\n"
                       "  <node id=\"20\" lat=\"45\" lon=\"100\"/>\n" +
                       Way(100, {10, 20})),
               summary);
        ADD_FAILURE() << "no error";
    }
    catch (const ImportError& e)
    {
        EXPECT_EQ(std::string(e.what()),
                  "the node 20 of the way 100 is listed twice at different locations: the "
                  "extract may be two extracts joined without sorting (osmium merge joins them)");
    }
}
} // namespace
} // namespace rovadel::host::osm
