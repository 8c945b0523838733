// The solver's segment index against the plain scan of every segment: the same nearest open edge,
// fraction, side and point for a few hundred random points and for every edge end (where several
// edges meet at distance 0 and the first in edge order must win), on the networks of real
// extracts in metres and in longitude and latitude; and the lookups a graph answers before it
// builds its index located as through the index.

#include "host/NetworkIds.h"
#include "host/import/OsmImport.h"
#include "host/network/NetworkDataset.h"
#include "host/network/NetworkStore.h"
#include "platform/com/ComPtr.h"
#include "solver/SolveInputs.h"
#include "solver/GraphComparison.h"
#include "solver/SolverGraph.h"

#include <algorithm>
#include <atomic>
#include <cpl_vsi.h>
#include <gtest/gtest.h>
#include <iomanip>
#include <optional>
#include <string>
#include <vector>

namespace rovadel::host::solver
{
namespace
{
struct IndexCase
{
    const char* name;
    std::string extract;
    const char* spatialReference; // empty: the extract's UTM zone
    bool closeOneWays;            // restrict by "Oneway" (prohibiting) and "Driving"
};

// The graph of the imported network: impedance "Minutes", every cost, and with closeOneWays the
// prohibiting restrictions, so that edges closed both ways drop out of the index.
GraphSettings SettingsOf(INetworkDataset* dataset, bool restricted)
{
    return test::NetworkGraphSettings(
        dataset,
        [restricted](const std::u16string& name, std::int32_t id) -> std::optional<RestrictionRule>
        {
            if (!restricted)
                return std::nullopt;
            return RestrictionRule{name, id, true, 1.0};
        },
        false);
}

void ExpectSameSnap(const SolverGraph& graph, double x, double y)
{
    EdgePlace indexed;
    EdgePlace scanned;
    std::int32_t indexedSide = -1;
    std::int32_t scannedSide = -1;
    WKSPoint indexedAt{0.0, 0.0};
    WKSPoint scannedAt{0.0, 0.0};
    const bool byIndex = graph.Snap(x, y, &indexed, &indexedSide, &indexedAt);
    const bool byScan = graph.SnapByScan(x, y, &scanned, &scannedSide, &scannedAt);
    SCOPED_TRACE(testing::Message() << std::setprecision(17) << "at " << x << ", " << y);
    ASSERT_EQ(byIndex, byScan);
    EXPECT_EQ(indexed.eid, scanned.eid);
    EXPECT_EQ(indexed.t, scanned.t);
    EXPECT_EQ(indexedSide, scannedSide);
    EXPECT_EQ(indexedAt.X, scannedAt.X);
    EXPECT_EQ(indexedAt.Y, scannedAt.Y);
}

class StopIndexTest : public testing::TestWithParam<IndexCase>
{
};

TEST_P(StopIndexTest, IndexFindsWhatTheScanFinds)
{
    const IndexCase& c = GetParam();
    static std::atomic<int> counter{0};
    const std::string path =
        "/vsimem/stop-index-" + std::to_string(++counter) + "-" + c.name + ".gpkg";
    osm::ImportOptions options;
    options.spatialReference = c.spatialReference;
    osm::ImportOsmNetwork(c.extract, path, options);
    ComPtr<INetworkDataset> dataset;
    ASSERT_EQ(OpenNetworkDatasetFile(path, dataset.Put()), S_OK) << LastNetworkError();
    {
        const SolverGraph graph(dataset.Get(), SettingsOf(dataset.Get(), c.closeOneWays));
        ASSERT_GT(graph.EdgeCount(), 10);
        double xmin = 1e300, ymin = 1e300, xmax = -1e300, ymax = -1e300;
        std::vector<WKSPoint> ends;
        for (std::int32_t eid = 1; eid <= graph.EdgeCount(); ++eid)
        {
            const GraphEdge& e = graph.Edge(eid);
            for (const WKSPoint& p : e.points)
            {
                xmin = std::min(xmin, p.X);
                ymin = std::min(ymin, p.Y);
                xmax = std::max(xmax, p.X);
                ymax = std::max(ymax, p.Y);
            }
            if (!e.points.empty())
            {
                ends.push_back(e.points.front());
                ends.push_back(e.points.back());
            }
        }
        // Points over the extent and a margin around it, from a fixed seed.
        std::uint32_t seed = 2024;
        auto next = [&seed]()
        {
            seed = seed * 1664525u + 1013904223u;
            return static_cast<double>(seed >> 8) / static_cast<double>(1u << 24) * 1.2 - 0.1;
        };
        for (int i = 0; i < 400; ++i)
            ExpectSameSnap(graph, xmin + next() * (xmax - xmin), ymin + next() * (ymax - ymin));
        for (const WKSPoint& p : ends)
            ExpectSameSnap(graph, p.X, p.Y);
        EXPECT_TRUE(graph.HasSegmentIndex());

        // The first lookups of a graph try every segment, later ones go through the index it
        // then builds: a graph indexed from the start locates every point as they do, on small
        // pieces too.
        const SolverGraph lazy(dataset.Get(), SettingsOf(dataset.Get(), c.closeOneWays));
        const SolverGraph indexed(dataset.Get(), SettingsOf(dataset.Get(), c.closeOneWays));
        indexed.PrepareSegmentIndex();
        const double tolerance = c.spatialReference[0] == 0 ? 500.0 : 0.005;
        EXPECT_FALSE(lazy.HasSegmentIndex());
        for (std::uint32_t i = 0; i < 3 * SolverGraph::kScannedLookups; ++i)
        {
            const double x = xmin + next() * (xmax - xmin);
            const double y = ymin + next() * (ymax - ymin);
            SCOPED_TRACE(testing::Message()
                         << std::setprecision(17) << "lookup " << i << " at " << x << ", " << y);
            GraphLocation a;
            GraphLocation b;
            ASSERT_EQ(lazy.Locate(x, y, tolerance, &a), indexed.Locate(x, y, tolerance, &b));
            EXPECT_EQ(a.place.eid, b.place.eid);
            EXPECT_EQ(a.place.t, b.place.t);
            EXPECT_EQ(a.side, b.side);
            EXPECT_EQ(a.at.X, b.at.X);
            EXPECT_EQ(a.at.Y, b.at.Y);
            EXPECT_EQ(a.meters, b.meters);
            EXPECT_EQ(a.pieceEdges, b.pieceEdges);
            EXPECT_EQ(a.movedOffSmallPiece, b.movedOffSmallPiece);
            EXPECT_EQ(a.smallPieceMeters, b.smallPieceMeters);
        }
        EXPECT_TRUE(lazy.HasSegmentIndex());
    }
    dataset = nullptr;
    VSIUnlink(path.c_str());
}

const std::string kData = ROVADEL_HOST_TEST_DATA;

INSTANTIATE_TEST_SUITE_P(
    RealExtracts,
    StopIndexTest,
    testing::Values(IndexCase{"WestOakland", ROVADEL_WEST_OAKLAND, "", false},
                    IndexCase{"WestOaklandRestricted", ROVADEL_WEST_OAKLAND, "", true},
                    IndexCase{"Monaco", kData + "/monaco.osm.gz", "", false},
                    IndexCase{"MonacoRestricted", kData + "/monaco.osm.gz", "", true},
                    IndexCase{"MonacoLongitudeLatitude", kData + "/monaco.osm.gz", "EPSG:4326",
                              false}),
    [](const testing::TestParamInfo<IndexCase>& param) { return std::string(param.param.name); });
} // namespace
} // namespace rovadel::host::solver
