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

GraphSettings SettingsOf(INetworkDataset* dataset, bool restricted)
{
    GraphSettings settings;
    std::int32_t count = 0;
    Check(dataset->get_AttributeCount(&count));
    for (std::int32_t i = 0; i < count; ++i)
    {
        ComPtr<INetworkAttribute> attribute;
        Check(dataset->get_Attribute(i, attribute.Put()));
        std::int32_t usage = 0;
        std::int32_t id = 0;
        std::int32_t units = 0;
        BSTR name = nullptr;
        Check(attribute->get_UsageType(&usage));
        Check(attribute->get_ID(&id));
        Check(attribute->get_Units(&units));
        Check(attribute->get_Name(&name));
        const std::u16string text = TextOf(name);
        SysFreeString(name);
        if (usage == kUsageCost)
        {
            settings.costs.push_back(CostRule{text, id, units});
            if (text == osm::kTimeAttribute)
                settings.impedanceId = id;
        }
        else if (usage == kUsageRestriction && restricted)
            // One restriction avoided rather than prohibited, so that scaled impedances show.
            settings.restrictions.push_back(
                RestrictionRule{text, id, text != u"Walking", text == u"Walking" ? 2.5 : 1.0});
        else if (usage == kUsageDescriptor && text == u"RoadClass")
            settings.roadClassId = id;
    }
    return settings;
}

void ExpectSameGraph(const SolverGraph& direct, const SolverGraph& query)
{
    ASSERT_EQ(direct.EdgeCount(), query.EdgeCount());
    const std::size_t costs = direct.Settings().costs.size();
    const std::size_t restrictions = direct.Settings().restrictions.size();
    for (std::int32_t eid = 1; eid <= direct.EdgeCount(); ++eid)
    {
        SCOPED_TRACE(testing::Message() << "edge " << eid);
        const GraphEdge& a = direct.Edge(eid);
        const GraphEdge& b = query.Edge(eid);
        ASSERT_EQ(a.sourceId, b.sourceId);
        ASSERT_EQ(a.oid, b.oid);
        ASSERT_EQ(a.fromPosition, b.fromPosition);
        ASSERT_EQ(a.toPosition, b.toPosition);
        ASSERT_EQ(a.fromJunction, b.fromJunction);
        ASSERT_EQ(a.toJunction, b.toJunction);
        ASSERT_EQ(a.points.size(), b.points.size());
        for (std::size_t i = 0; i < a.points.size(); ++i)
        {
            ASSERT_EQ(a.points[i].X, b.points[i].X);
            ASSERT_EQ(a.points[i].Y, b.points[i].Y);
        }
        ASSERT_EQ(a.cumulated, b.cumulated);
        for (const bool along : {true, false})
        {
            const std::int32_t d = SolverGraph::Directed(eid, along);
            ASSERT_EQ(direct.Impedance(d), query.Impedance(d));
            ASSERT_EQ(direct.Head(d), query.Head(d));
            ASSERT_EQ(direct.Tail(d), query.Tail(d));
            for (std::size_t k = 0; k < costs; ++k)
                ASSERT_EQ(direct.Cost(d, k), query.Cost(d, k));
            for (std::size_t r = 0; r < restrictions; ++r)
                ASSERT_EQ(direct.Restricted(d, r), query.Restricted(d, r));
        }
        ASSERT_EQ(direct.PieceOf(eid), query.PieceOf(eid));
        ASSERT_EQ(direct.PieceEdges(direct.PieceOf(eid)), query.PieceEdges(query.PieceOf(eid)));
        ASSERT_EQ(direct.MainPiece(direct.PieceOf(eid)), query.MainPiece(query.PieceOf(eid)));
    }
    ASSERT_EQ(direct.TurnCount(), query.TurnCount());
    for (std::int32_t t = 0; t < direct.TurnCount(); ++t)
    {
        SCOPED_TRACE(testing::Message() << "turn " << t);
        const GraphTurn& a = direct.Turn(t);
        const GraphTurn& b = query.Turn(t);
        EXPECT_EQ(a.eid, b.eid);
        EXPECT_EQ(a.sourceId, b.sourceId);
        EXPECT_EQ(a.oid, b.oid);
        EXPECT_EQ(a.prohibited, b.prohibited);
        EXPECT_EQ(a.impedance, b.impedance);
        EXPECT_EQ(a.costs, b.costs);
        EXPECT_EQ(a.flags, b.flags);
    }
}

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
        const GraphSettings settings = SettingsOf(dataset.Get(), c.restricted);
        const SolverGraph direct(dataset.Get(), settings);
        const SolverGraph query(dataset.Get(), settings, SolverGraph::Reading::ThroughQuery);
        ASSERT_GT(direct.EdgeCount(), 1);
        if (std::string(c.extract) == "uturn.osm")
        {
            EXPECT_GT(direct.TurnCount(), 0);
        }
        ExpectSameGraph(direct, query);
        // Junctions as both readings place them.
        for (std::int32_t eid = 1; eid <= direct.EdgeCount(); ++eid)
            for (const std::int32_t j : {direct.Edge(eid).fromJunction, direct.Edge(eid).toJunction})
            {
                const GraphJunction& a = direct.Junction(j);
                const GraphJunction& b = query.Junction(j);
                ASSERT_EQ(a.sourceId, b.sourceId);
                ASSERT_EQ(a.oid, b.oid);
                ASSERT_EQ(a.degree, b.degree);
                ASSERT_EQ(a.point.X, b.point.X);
                ASSERT_EQ(a.point.Y, b.point.Y);
            }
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
