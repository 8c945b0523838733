// Real routes kept as they are: seeded routes on the Monaco and Andorra extracts, by car and on
// foot, solved as `rovadel route` solves them (the network opened from its file for each route)
// and written down with their traversal tables and their directions. The expected texts are the
// files tests/scenario/golden/real-routes-<extract>.txt; ROVADEL_UPDATE_GOLDEN=1 writes them anew
// (review the diff). Any change to how a network is stored, opened or searched, or to how
// directions are made, must leave every route as it was: the same elements, positions and costs,
// the same tables row by row, the same texts.

#include "agents/RouteDirections.h"
#include "host/geodatabase/GeoPackage.h"
#include "host/import/NetworkRoute.h"
#include "host/import/OsmImport.h"
#include "host/network/NetworkStore.h"
#include "host/solver/TraversalResult.h"
#include "platform/com/ComPtr.h"
#include "support/geodatabase/TableDump.h"
#include "support/network/ClassRows.h"
#include "support/solver/TraversalDump.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace host = rovadel::host;
namespace osm = rovadel::host::osm;

namespace
{
using rovadel::test::RowNumber;

constexpr int kRoutesPerMode = 10;

// A 64-bit FNV-1a digest of a text.
std::string Digest(const std::string& text)
{
    std::uint64_t h = 14695981039346656037ull;
    for (const unsigned char c : text)
        h = (h ^ c) * 1099511628211ull;
    char out[20];
    std::snprintf(out, sizeof out, "%016llx", static_cast<unsigned long long>(h));
    return out;
}

std::size_t Lines(const std::string& text)
{
    std::size_t n = 0;
    for (const char c : text)
        n += c == '\n' ? 1 : 0;
    return n;
}

// One solved route as text: its traversal (elements in travel order with positions and costs),
// each traversal table's rows (count and digest of every field of every row) and the directions
// with their details; a refused route as the refusal.
std::string DescribeRoute(const std::string& network,
                          const std::vector<osm::StopPoint>& stops,
                          bool walking)
{
    std::ostringstream out;
    osm::RouteOptions options;
    options.walking = walking;
    try
    {
        const osm::SolvedRoute solved = osm::SolveRouteWithContext(network, stops, options);
        ComPtr<IUnknown> result;
        if (FAILED(solved.context->get_Result(result.Put())) || !result)
            return "no traversal result\n";
        out << "traversal: "
            << rovadel::test::FormatTraversedRoute(
                   rovadel::test::ReadTraversedRoute(result.Get(), 1),
                   {walking ? osm::kLengthAttribute : osm::kTimeAttribute})
            << "\n";
        auto tables = result.As<host::ITraversalResultQuery>();
        for (const auto& [kind, name] : {std::pair{host::kTraversalJunctions, "junctions"},
                                         std::pair{host::kTraversalEdges, "edges"},
                                         std::pair{host::kTraversalTurns, "turns"}})
        {
            ComPtr<host::ITable> table;
            if (!tables || FAILED(tables->get_ElementTable(kind, table.Put())) || !table)
            {
                out << name << ": missing\n";
                continue;
            }
            const std::string dump = rovadel::test::DumpTable(table.Get());
            out << name << ": " << Lines(dump) - 1 << " rows, " << Digest(dump) << "\n";
        }
        rovadel::directions::DirectionsOptions directions;
        directions.walking = walking;
        directions.details = true;
        const rovadel::directions::DirectionsReport report =
            rovadel::directions::RouteDirections(solved, directions);
        for (const std::string& line : report.lines)
            out << "  " << line << "\n";
    }
    catch (const std::exception& e)
    {
        out << "refused: " << e.what() << "\n";
    }
    return out.str();
}

class RealRoutes : public ::testing::TestWithParam<const char*>
{
  protected:
    void SetUp() override { setenv("ROVADEL_HOME", ROVADEL_INSTALLED_DATA, 1); }
};

TEST_P(RealRoutes, SeededRoutesKeepTheirTraversalTablesAndDirections)
{
    const std::string file = GetParam();
    const std::string extract = file.substr(0, file.find('.'));
    osm::ImportSummary summary;
    const host::NetworkDescription network =
        osm::BuildOsmNetwork(std::string(ROVADEL_SCENARIO_DATA) + "/" + file, {}, summary);
    const std::string path = "/vsimem/real-routes/" + extract + ".gpkg";
    {
        ComPtr<host::IWorkspace> workspace;
        ASSERT_EQ(S_OK, host::CreateGeoPackageWorkspace(path, workspace.Put()));
        ASSERT_EQ(S_OK, host::WriteNetworkDataset(workspace.Get(), network));
    }
    const host::ClassDescription* streets = nullptr;
    for (const host::ClassDescription& c : network.classes)
        if (c.name == osm::kStreetsClass)
            streets = &c;
    ASSERT_NE(nullptr, streets);

    std::ostringstream actual;
    for (const bool walking : {false, true})
    {
        // Points near streets open to the mode: a vertex of one, moved up to 60 m off it.
        std::vector<const host::ClassRow*> open;
        for (const host::ClassRow& row : streets->rows)
            if (walking ? RowNumber(row, u"NoWalking") == 0.0
                        : RowNumber(row, u"NoCarsFT") == 0.0 || RowNumber(row, u"NoCarsTF") == 0.0)
                open.push_back(&row);
        ASSERT_FALSE(open.empty());
        std::mt19937 random(walking ? 54u : 45u);
        auto point = [&]
        {
            const auto& shape = open[random() % open.size()]->parts.front();
            const auto& at = shape[random() % shape.size()];
            const double angle = std::uniform_real_distribution<double>(0.0, 6.283185307)(random);
            const double off = std::uniform_real_distribution<double>(0.0, 60.0)(random);
            // Centimetres, so that the stops read back as written.
            return osm::StopPoint{std::round((at.first + off * std::cos(angle)) * 100.0) / 100.0,
                                  std::round((at.second + off * std::sin(angle)) * 100.0) / 100.0};
        };
        for (int i = 0; i < kRoutesPerMode; ++i)
        {
            const std::vector<osm::StopPoint> stops{point(), point()};
            char title[160];
            std::snprintf(title, sizeof title, "# %s %s %d: %.2f,%.2f;%.2f,%.2f\n",
                          extract.c_str(), walking ? "walk" : "drive", i + 1, stops[0].x,
                          stops[0].y, stops[1].x, stops[1].y);
            actual << title << DescribeRoute(path, stops, walking);
        }
    }

    const std::filesystem::path golden =
        std::filesystem::path(ROVADEL_SCENARIO_GOLDEN) / ("real-routes-" + extract + ".txt");
    if (std::getenv("ROVADEL_UPDATE_GOLDEN") != nullptr)
        std::ofstream(golden) << actual.str();
    std::ifstream stream(golden);
    std::ostringstream expected;
    expected << stream.rdbuf();
    EXPECT_EQ(expected.str(), actual.str()) << golden;
}

INSTANTIATE_TEST_SUITE_P(Extracts,
                         RealRoutes,
                         ::testing::Values("monaco.osm.gz", "andorra.osm.pbf"),
                         [](const ::testing::TestParamInfo<const char*>& param)
                         {
                             const std::string file = param.param;
                             return file.substr(0, file.find('.'));
                         });
} // namespace
