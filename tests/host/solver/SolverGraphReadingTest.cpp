// The solver's graph of the host's own network, read from the network's loaded arrays, against
// the same graph read through the network query as any other network is read: every edge, junction,
// value, flag, turn and piece the same, on imported extracts in metres and in longitude and
// latitude, with and without restrictions, and with turn restrictions.

#include "host/NetworkIds.h"
#include "host/import/OsmImport.h"
#include "host/network/NetworkDataset.h"
#include "host/network/NetworkStore.h"
#include "platform/com/ComPtr.h"
#include "solver/SolveInputs.h"
#include "solver/SolverGraph.h"
#include "solver/GraphComparison.h"

#include <cpl_vsi.h>
#include <gtest/gtest.h>
#include <string>

namespace rovadel::host::solver
{
namespace
{
struct ReadingCase
{
    const char* name;
    const char* extract;
    const char* spatialReference; // empty: the extract's UTM zone
    bool restricted;              // every restriction prohibits (turns included)
};

class SolverGraphReadingTest : public testing::TestWithParam<ReadingCase>
{
};

TEST_P(SolverGraphReadingTest, TheNetworksArraysGiveTheGraphItsQueryGives)
{
    const ReadingCase& c = GetParam();
    const std::string path = std::string("/vsimem/solver-graph-reading-") + c.name + ".gpkg";
    osm::ImportOptions options;
    options.spatialReference = c.spatialReference;
    osm::ImportOsmNetwork(std::string(ROVADEL_HOST_TEST_DATA) + "/" + c.extract, path, options);
    {
        ComPtr<INetworkDataset> dataset;
        ASSERT_EQ(OpenNetworkDatasetFile(path, dataset.Put()), S_OK) << LastNetworkError();
        const GraphSettings settings = test::AllCostsSettings(dataset.Get(), c.restricted);
        const SolverGraph direct(dataset.Get(), settings);
        const SolverGraph query(dataset.Get(), settings, SolverGraph::Reading::ThroughQuery);
        ASSERT_GT(direct.EdgeCount(), 1);
        if (std::string(c.extract) == "uturn.osm")
        {
            EXPECT_GT(direct.TurnCount(), 0);
        }
        test::ExpectSameGraph(direct, query);
    }
    VSIUnlink(path.c_str());
}

INSTANTIATE_TEST_SUITE_P(
    RealExtracts,
    SolverGraphReadingTest,
    testing::Values(ReadingCase{"Monaco", "monaco.osm.gz", "", false},
                    ReadingCase{"MonacoLongitudeLatitudeRestricted", "monaco.osm.gz", "EPSG:4326",
                                true},
                    ReadingCase{"TurnRestrictions", "uturn.osm", "", true}),
    [](const testing::TestParamInfo<ReadingCase>& param) { return std::string(param.param.name); });
} // namespace
} // namespace rovadel::host::solver
