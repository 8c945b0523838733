// Compact directions of the West Oakland demo route, by car and on foot, as `rovadel route
// --compact` prints them: every compressed geometry decodes onto the route's streets, the
// maneuvers' lines join end to start and span the route, and each text is one the route's
// directions give.

#include "support/com/CompressedGeometryReader.h"
#include "support/platform/RunCommand.h"
#include "support/platform/TempFolder.h"

#include <gdal.h>
#include <ogr_api.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <gtest/gtest.h>
#include <limits>
#include <optional>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace
{
using rovadel::test::DecodeCompressedGeometry;
using rovadel::test::DecodedGeometry;
using rovadel::test::RunCommand;

// Wood Street at 7th Street and 8th Street east of Campbell Street, in the sample's UTM metres.
constexpr double kWood[] = {561442.8, 4184686.5};
constexpr double kEighth[] = {561751.3, 4184633.4};
// The vertex-reduction tolerance of a network in metres: 2/1609 mile.
constexpr double kReductionTolerance = 2.0;

// One straight piece of a street from (ax, ay) to (bx, by), in the layer's own coordinates. A line
// of n points yields n - 1 of these.
struct Segment
{
    double ax, ay, bx, by;
};

// The point of the segment nearest to (x, y).
std::pair<double, double> ClosestOnSegment(const Segment& s, double x, double y)
{
    const double dx = s.bx - s.ax;
    const double dy = s.by - s.ay;
    const double length2 = dx * dx + dy * dy;
    // t is the projection of the point along the segment, 0 at a and 1 at b. Clamping keeps the
    // result on the segment: for (0,0)-(10,0) and the point (12,3), t = 120/100 = 1.2 becomes 1,
    // giving (10,0). A segment of zero length would divide by zero, so it yields its start point.
    const double t =
        length2 == 0.0 ? 0.0 : std::clamp(((x - s.ax) * dx + (y - s.ay) * dy) / length2, 0.0, 1.0);
    return {s.ax + t * dx, s.ay + t * dy};
}

// The segments of the network's streets of those names, read through GDAL.
std::vector<Segment> StreetSegments(const std::string& network, const std::set<std::string>& names)
{
    std::vector<Segment> segments;
    // The drivers must be registered before GDALOpenEx can recognise the file.
    GDALAllRegister();
    GDALDatasetH dataset = GDALOpenEx(network.c_str(), GDAL_OF_VECTOR, nullptr, nullptr, nullptr);
    // A network that can't be opened gives an empty list, which the caller has to check.
    if (dataset == nullptr)
        return segments;
    OGRLayerH layer = GDALDatasetGetLayerByName(dataset, "Streets");
    OGRFeatureH feature = nullptr;
    // The null test on the layer comes first, so a missing layer skips the loop and still reaches
    // GDALClose. Each feature returned here is owned by this loop and destroyed at its end.
    while (layer != nullptr && (feature = OGR_L_GetNextFeature(layer)) != nullptr)
    {
        const int field = OGR_F_GetFieldIndex(feature, "Name");
        if (field >= 0 && names.count(OGR_F_GetFieldAsString(feature, field)) != 0)
        {
            // The shape still belongs to the feature, so its coordinates are copied into segments
            // before the feature is destroyed.
            OGRGeometryH shape = OGR_F_GetGeometryRef(feature);
            const int parts = OGR_G_GetGeometryCount(shape);
            // A multi-part line is walked part by part. A plain line string reports 0
            // sub-geometries, so the loop runs once on the shape itself.
            for (int k = 0; k < std::max(parts, 1); ++k)
            {
                OGRGeometryH line = parts > 0 ? OGR_G_GetGeometryRef(shape, k) : shape;
                for (int i = 1; i < OGR_G_GetPointCount(line); ++i)
                    segments.push_back({OGR_G_GetX(line, i - 1), OGR_G_GetY(line, i - 1),
                                        OGR_G_GetX(line, i), OGR_G_GetY(line, i)});
            }
        }
        OGR_F_Destroy(feature);
    }
    GDALClose(dataset);
    return segments;
}

// The point of the streets nearest to (x, y): where a stop is located on them.
std::pair<double, double> NearestOnStreets(const std::vector<Segment>& streets, double x, double y)
{
    // With no streets the point itself comes back, and DistanceToStreets is then 0.
    std::pair<double, double> nearest{x, y};
    double best = std::numeric_limits<double>::infinity();
    for (const Segment& s : streets)
    {
        const auto [px, py] = ClosestOnSegment(s, x, y);
        if (const double d = std::hypot(px - x, py - y); d < best)
        {
            best = d;
            nearest = {px, py};
        }
    }
    return nearest;
}

double DistanceToStreets(const std::vector<Segment>& streets, double x, double y)
{
    const auto [px, py] = NearestOnStreets(streets, x, y);
    return std::hypot(px - x, py - y);
}

// Widens char by char without decoding UTF-8, so it suits ASCII text only. It feeds the geometry
// lines to the decoder.
std::u16string Wide(const std::string& text) { return std::u16string(text.begin(), text.end()); }

class CompactDirections : public ::testing::Test
{
  protected:
    // The import runs once per process, on the first call, and later calls reuse its result. The
    // folder is declared before the path because the path's initializer needs it.
    static const std::string& SampleNetwork()
    {
        static rovadel::test::TempFolder folder;
        static const std::string path = [&]
        {
            const std::string p = (folder.Path() / "west-oakland.gpkg").string();
            const std::string command = std::string("'") + ROVADEL_CLI + "' import '" +
                                        ROVADEL_WEST_OAKLAND + "' '" + p + "' >/dev/null 2>&1";
            // The lambda returns a value, so a fatal ASSERT can't be used here. A failed import is
            // recorded in the test that called first, and the path is returned all the same.
            EXPECT_EQ(std::system(command.c_str()), 0);
            return p;
        }();
        return path;
    }

    static rovadel::test::CommandOutcome Route(const double (&from)[2],
                                               const double (&to)[2],
                                               const std::string& options)
    {
        // Gives "x,y;x,y" with six decimals, such as "561442.800000,4184686.500000;...". The
        // single quotes in the command below keep the shell from ending the command at the
        // semicolon, while the options stay unquoted so that they split into separate arguments.
        const std::string stops = std::to_string(from[0]) + "," + std::to_string(from[1]) + ";" +
                                  std::to_string(to[0]) + "," + std::to_string(to[1]);
        return RunCommand(std::string("'") + ROVADEL_CLI + "' route --network '" +
                          SampleNetwork() + "' --stops '" + stops + "' " + options);
    }

    // Set before each test body, hence also before the first import, so that the commands started
    // from here inherit it.
    void SetUp() override { setenv("ROVADEL_HOME", ROVADEL_INSTALLED_DATA, 1); }
};

TEST_F(CompactDirections, DemoRouteByCarAndOnFootDecodesOntoItsStreetsFromStopToStop)
{
    struct Case
    {
        const char* what;
        const double (&from)[2];
        const double (&to)[2];
        std::string options;
    };
    const Case cases[] = {
        {"by car along 8th Street eastward", kWood, kEighth, ""},
        {"on foot along 8th Street westward", kEighth, kWood, "--mode walk"},
    };
    const std::vector<Segment> streets =
        StreetSegments(SampleNetwork(), {"Wood Street", "8th Street"});
    // Without segments every distance below would be 0 and the street checks would pass on
    // nothing.
    ASSERT_FALSE(streets.empty());
    // Groups: 1 the number, 2 the text, 3 the miles, 4 the minutes, 5 the compressed geometry's
    // leading token. The greedy text group may itself contain parentheses, since the last one on
    // the line is what must match.
    static const std::regex maneuver(R"(^(\d+)\. (.*) \(([0-9.]+) mi, ([0-9.]+) min, (tovuDMT\w+)\)$)");
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const auto compact = Route(c.from, c.to, c.options + " --compact");
        ASSERT_EQ(compact.code, 0) << compact.err;
        const auto route = Route(c.from, c.to, c.options);
        ASSERT_EQ(route.code, 0) << route.err;
        const std::vector<std::string> lines = rovadel::test::OutputLines(compact.out);
        // The total line plus at least two maneuvers of two lines each. This also guarantees that
        // geometries isn't empty after the loop.
        ASSERT_GE(lines.size(), 5u) << compact.out;
        EXPECT_EQ(lines.front().rfind("Total: ", 0), 0u) << lines.front();
        // One total line and a pair per maneuver make the count odd, 1 + 2n.
        ASSERT_EQ(lines.size() % 2, 1u) << compact.out;

        std::vector<DecodedGeometry> geometries;
        for (std::size_t i = 1; i + 1 < lines.size(); i += 2)
        {
            SCOPED_TRACE(lines[i]);
            std::smatch m;
            ASSERT_TRUE(std::regex_match(lines[i], m, maneuver));
            // Maneuvers sit at the odd indexes, so i = 1 gives number 1 and i = 3 gives number 2.
            EXPECT_EQ(std::to_string(i / 2 + 1), m[1].str());
            // The text is one of the route's direction lines.
            EXPECT_NE(route.out.find(m[2].str()), std::string::npos) << route.out;
            // The geometry line is indented by three spaces, which substr(3) strips before
            // decoding.
            ASSERT_EQ(lines[i + 1].rfind("   ", 0), 0u);
            std::string why;
            std::optional<DecodedGeometry> decoded =
                DecodeCompressedGeometry(Wide(lines[i + 1].substr(3)), &why);
            ASSERT_TRUE(decoded) << why;
            ASSERT_GE(decoded->vertices.size(), 2u);
            // Coordinates are rounded to a grid of 1/xyFactor, so each axis may be off by half a
            // step and the diagonal by that times the square root of 2. A factor of 10 would give
            // 0.05 and a limit of about 2.07.
            const double halfStep = 0.5 / static_cast<double>(decoded->xyFactor);
            for (const auto& v : decoded->vertices)
                EXPECT_LE(DistanceToStreets(streets, v.x, v.y),
                          kReductionTolerance + halfStep * std::sqrt(2.0))
                    << v.x << " " << v.y;
            geometries.push_back(*decoded);
        }
        // Each line starts where the one before ends; the first at the first stop's place on its
        // street, the last at the last one's.
        for (std::size_t k = 1; k < geometries.size(); ++k)
        {
            const auto& end = geometries[k - 1].vertices.back();
            const auto& start = geometries[k].vertices.front();
            EXPECT_LE(std::hypot(end.x - start.x, end.y - start.y), 1.5) << k;
        }
        const auto& first = geometries.front().vertices.front();
        const auto& last = geometries.back().vertices.back();
        // The stops need not lie exactly on a street, so the ends are compared with their nearest
        // points on the two streets.
        const auto [fromX, fromY] = NearestOnStreets(streets, c.from[0], c.from[1]);
        const auto [toX, toY] = NearestOnStreets(streets, c.to[0], c.to[1]);
        EXPECT_LE(std::hypot(first.x - fromX, first.y - fromY), 1.5);
        EXPECT_LE(std::hypot(last.x - toX, last.y - toY), 1.5);
    }
}

// Compares the two runs line by line at the same indexes: the first maneuver's line must differ,
// while the geometry lines, at even indexes from 2 on, must be identical.
TEST_F(CompactDirections, UnitsAndLanguageApply)
{
    const auto english = Route(kWood, kEighth, "--compact");
    const auto german = Route(kWood, kEighth, "--compact --language de --units km");
    ASSERT_EQ(english.code, 0) << english.err;
    ASSERT_EQ(german.code, 0) << german.err;
    const std::vector<std::string> en = rovadel::test::OutputLines(english.out);
    const std::vector<std::string> de = rovadel::test::OutputLines(german.out);
    // Equal counts keep the indexes below valid for both lists.
    ASSERT_EQ(en.size(), de.size());
    EXPECT_NE(en[1], de[1]);
    EXPECT_NE(de[1].find(" km, "), std::string::npos) << de[1];
    // The same geometry whatever the words.
    for (std::size_t i = 2; i < en.size(); i += 2)
        EXPECT_EQ(en[i], de[i]);
}
} // namespace
