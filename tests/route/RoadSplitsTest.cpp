// Road splits: which road-split row each element of a route takes, read from the road-splits
// table of an ASCII-map network with two edge sources whose object ids overlap.

#include "RouteTablesSupport.h"
#include "attributes/CRoadSplitsCache.h"
#include "host/geodatabase/GeoPackage.h"
#include "host/network/NetworkStore.h"
#include "network/CCustomDataSourceI.h"
#include "network/CNetworkSourceConvertorI.h"
#include "route/CAttributeEvalTemplates.h"
#include "route/CRoadSplitAttrEvaluator.h"

#include <gtest/gtest.h>
#include <map>
#include <string>
#include <tuple>
#include <vector>

namespace rovadel::test
{
namespace
{
// Rows are numbered from 1 in these tests, so -1 cannot be mistaken for a row.
constexpr std::int32_t kDefault = -1;

// Elements behind the path: source positions listed by the test.
class ListedConvertor : public CNetworkSourceConvertorI
{
  public:
    // An element that is not listed gets false and leaves the outputs untouched; the evaluator
    // turns that into an exception, as the request for element 10 shows further down. The
    // direction follows from the positions: 0.0 to 1.0 sets along to 1, 1.0 to 0.0 sets it to 0.
    bool GetSourcePositions(std::uint32_t element,
                            std::uint32_t& sourceId,
                            std::uint32_t& sourceObjectId,
                            double& fromPosition,
                            double& toPosition,
                            std::uint32_t& along) override
    {
        auto it = spans.find(element);
        if (it == spans.end())
            return false;
        std::tie(sourceId, sourceObjectId, fromPosition, toPosition) = it->second;
        along = fromPosition <= toPosition ? 1u : 0u;
        return true;
    }
    bool GetSource(std::uint32_t element,
                   std::uint32_t& sourceId,
                   std::uint32_t& sourceObjectId,
                   std::uint32_t& along) override
    {
        double from = 0.0;
        double to = 0.0;
        return GetSourcePositions(element, sourceId, sourceObjectId, from, to, along);
    }

    // Keyed by element number; the tuple holds source id, object id, from and to, in the order in
    // which std::tie unpacks it above.
    std::map<std::uint32_t, std::tuple<std::uint32_t, std::uint32_t, double, double>> spans;
};

// a-b and b-c are features 1 and 2 of "Streets" (source 1); d-b is feature 1 of "Ramps"
// (source 2), so the ramp and a-b share object id 1 and both run from 0 to 1 towards b.
class RoadSplitsTest : public testing::Test
{
  protected:
    RoadSplitsTest()
    {
        net.Map(R"(
            a-------b-------c
                    |
                    d
        )");
        // The spans written by hand in the tests rely on the ids these three calls give: a-b is
        // source 1, object 1, b-c is source 1, object 2, and d-b is source 2, object 1.
        net.Way("ab");
        net.Way("bc");
        net.Way("db", Tags().Source(u"Ramps"));
    }

    // The road-splits table of the built network, counting its selections.
    CMyUnkPtr<CountingTable> Table(host::INetworkDataset* dataset)
    {
        CMyUnkPtr<CDirSetupI> setup = SetupOf(dataset);
        CMyUnkPtr<CRoadSplitsI> roadSplits;
        CMyUnkPtr<CTableI> table;
        EXPECT_TRUE(setup && setup->GetRoadSplits(roadSplits) && roadSplits->GetTable(table));
        return MakeMyUnk<CountingTable>(table);
    }
    // Builds the network, so road-split rows have to be added to net before this call. m_dataset
    // keeps the dataset alive while the returned table is in use.
    CMyUnkPtr<CountingTable> Table()
    {
        m_dataset = net.Build();
        return Table(m_dataset.Get());
    }

    // An empty table means no data source at all, which leaves the evaluator unbound. The returned
    // wrapper answers GetInt, while m_source stays at hand for IsBound and is set only by this
    // call.
    CMyUnkPtr<CAttributeEvalI> Evaluator(const CMyUnkPtr<CTableI>& table)
    {
        CMyUnkPtr<CCustomDataSourceI> source;
        if (table)
            source = CreateCustomDataSource(u"ROAD_SPLITS", table);
        m_source =
            MakeMyUnk<CRoadSplitAttrEvaluator>(convertor, source, kDefault, ClassesOfSources(3));
        return MakeMyUnk<CAttributeEvalInt<CRoadSplitAttrEvaluator>>(m_source);
    }

    // Each route entry is one stretch and one path element; "cb" is the way "bc" driven backwards.
    std::vector<std::int32_t> Ids(CAttributeEvalI& eval, const std::vector<std::string>& route)
    {
        CMyUnkPtr<CPathIm> path = PathOfStretches(net, route);
        eval.SetPath(path);
        std::vector<std::int32_t> ids;
        for (std::uint32_t i = 0; i < route.size(); ++i)
            ids.push_back(eval.GetInt(i));
        return ids;
    }

    NetworkBuilder net;
    CMyUnkPtr<ListedConvertor> convertor = MakeMyUnk<ListedConvertor>();
    CMyUnkPtr<CRoadSplitAttrEvaluator> m_source;
    ComPtr<host::INetworkDataset> m_dataset;
};

// The rows are numbered from 1 in the order listed, each an approach with its branches. ids has
// one entry per route entry: the row assigned to that element, or kDefault.
struct RouteCase
{
    const char* name;
    std::vector<std::pair<std::string, std::vector<std::string>>> rows;
    std::vector<std::string> route;
    std::vector<std::int32_t> ids;
};

// The id goes to the branch, not to the approach: with the row a-b to b-c, the route a-b, b-c
// gives the default, then 1. When the fork is passed again, row 1 is already used, so the second
// b-c stays at the default, unless a second equal row is there to give it 2.
const RouteCase kRouteCases[] = {
    {"TheFirstElementHasTheDefault", {{"ab", {"bc", "bd"}}}, {"ab", "bd"}, {kDefault, 1}},
    {"EveryBranchIsTried", {{"ab", {"bd", "bc"}}}, {"ab", "bc"}, {kDefault, 1}},
    {"ABranchWhoseApproachIsNotThePreviousElementIsUnused",
     {{"ab", {"bc"}}},
     {"cb", "bc"},
     {kDefault, kDefault}},
    {"AForkPassedTwiceUsesItsRowOnce",
     {{"ab", {"bc"}}},
     {"ab", "bc", "cb", "ba", "ab", "bc"},
     {kDefault, 1, kDefault, kDefault, kDefault, kDefault}},
    {"AForkPassedTwiceTakesTheNextMatchingRow",
     {{"ab", {"bc"}}, {"ab", {"bc"}}},
     {"ab", "bc", "cb", "ba", "ab", "bc"},
     {kDefault, 1, kDefault, kDefault, kDefault, 2}},
    // The ramp d-b and the street a-b are both object 1 and run from 0 to 1: only the class ids
    // tell the approach d-b from a-b.
    {"ClassIdsKeepARowOfOneSourceOffTheSameObjectIdOfAnother",
     {{"db", {"bc"}}},
     {"ab", "bc"},
     {kDefault, kDefault}},
    {"ARowOfTheOtherSourceStillMatchesItsOwnElements",
     {{"db", {"bc"}}},
     {"db", "bc"},
     {kDefault, 1}},
    {"ARouteWithoutRowsHasTheDefaultEverywhere",
     {{"cb", {"ba"}}},
     {"ab", "bd", "db", "bc"},
     {kDefault, kDefault, kDefault, kDefault}},
};

class RoadSplitRoutes : public RoadSplitsTest, public testing::WithParamInterface<RouteCase>
{
};

TEST_P(RoadSplitRoutes, AssignTheirRows)
{
    for (const auto& [approach, branches] : GetParam().rows)
        net.RoadSplit(approach, branches);
    CMyUnkPtr<CAttributeEvalI> eval = Evaluator(Table());
    EXPECT_TRUE(m_source->IsBound());
    EXPECT_EQ(Ids(*eval, GetParam().route), GetParam().ids);
}

// GoogleTest wants parameter names that are unique and made of letters, digits and underscores, so
// each case name is written as one word.
INSTANTIATE_TEST_SUITE_P(Routes,
                         RoadSplitRoutes,
                         testing::ValuesIn(kRouteCases),
                         [](const testing::TestParamInfo<RouteCase>& param)
                         { return std::string(param.param.name); });

// 125 rounds of a-b and b-a make 250 elements, all on object 1. Repeated ids are not merged: they
// are asked for in blocks of 100, which leaves 50 for the third selection.
TEST_F(RoadSplitsTest, TwoHundredFiftyElementsMakeThreeSelectionsOfOneHundredOneHundredAndFifty)
{
    net.RoadSplit("ab", {"bc"});
    CMyUnkPtr<CountingTable> table = Table();
    CMyUnkPtr<CAttributeEvalI> eval = Evaluator(table);
    std::vector<std::string> route;
    for (int k = 0; k < 125; ++k)
    {
        route.push_back("ab");
        route.push_back("ba");
    }
    CMyUnkPtr<CPathIm> path = PathOfStretches(net, route);
    eval->SetPath(path);
    // One request, here for the last element, loads the rows for the whole path.
    EXPECT_EQ(eval->GetInt(249), kDefault);
    EXPECT_EQ(table->IdCounts(), (std::vector<std::size_t>{100, 100, 50}));
    EXPECT_EQ(table->clauses[0].substr(0, 17), u"\"EdgeFID\" IN (1, ");
    // The rows stay with the access: the same path again asks nothing.
    eval->Clear();
    eval->SetPath(path);
    EXPECT_EQ(eval->GetInt(1), kDefault);
    EXPECT_EQ(table->clauses.size(), 3u);
}

// The field has to be gone before the dataset is written, so the test edits the description and
// writes a GeoPackage of its own instead of calling net.Build.
TEST_F(RoadSplitsTest, ATableWithoutBranch2ToPosLeavesTheEvaluatorUnbound)
{
    net.RoadSplit("ab", {"bc"});
    host::NetworkDescription d = net.Description();
    // pop_back drops whichever field is last, so this relies on Branch2ToPos being the last one in
    // the RoadSplits class.
    for (host::ClassDescription& c : d.classes)
        if (c.name == u"RoadSplits")
            c.fields.pop_back();
    const std::string path = "/vsimem/rovadel_roadsplits_without_field.gpkg";
    ComPtr<host::IWorkspace> workspace;
    ASSERT_EQ(S_OK, host::CreateGeoPackageWorkspace(path, workspace.Put()));
    ASSERT_EQ(S_OK, host::WriteNetworkDataset(workspace.Get(), d));
    ComPtr<host::INetworkDataset> dataset;
    ASSERT_EQ(S_OK, host::OpenNetworkDatasetFile(path, dataset.Put()));
    CMyUnkPtr<CountingTable> table = Table(dataset.Get());
    CMyUnkPtr<CAttributeEvalI> eval = Evaluator(table);
    EXPECT_FALSE(m_source->IsBound());
    EXPECT_EQ(Ids(*eval, {"ab", "bc"}), (std::vector<std::int32_t>{kDefault, kDefault}));
    // An unbound evaluator gives the default without asking the table anything.
    EXPECT_TRUE(table->clauses.empty());
}

TEST_F(RoadSplitsTest, WithoutADataSourceEveryElementHasTheDefault)
{
    CMyUnkPtr<CAttributeEvalI> eval = Evaluator(nullptr);
    EXPECT_FALSE(m_source->IsBound());
    EXPECT_EQ(Ids(*eval, {"ab", "bc"}), (std::vector<std::int32_t>{kDefault, kDefault}));
}

// Elements 7 to 9 lie past the two of the route and are resolved through the convertor. Row 1 was
// assigned at b-c, and b-d is its other branch: element 7 is source 2, object 1, from 1 to 0, and
// takes the row. Element 8 differs from it in the source and element 9 in the direction, so both
// get the default. Element 10 is not listed and throws.
TEST_F(RoadSplitsTest, AnElementBehindTheRouteTakesTheAssignedRowWhoseBranchItIs)
{
    net.RoadSplit("ab", {"bc", "bd"});
    CMyUnkPtr<CAttributeEvalI> eval = Evaluator(Table());
    ASSERT_EQ(Ids(*eval, {"ab", "bc"}), (std::vector<std::int32_t>{kDefault, 1}));
    // The ramp from b to d, met by a later request; b to a, object 1 of the other source; the
    // ramp from d to b.
    convertor->spans[7] = {2, 1, 1.0, 0.0};
    convertor->spans[8] = {1, 1, 1.0, 0.0};
    convertor->spans[9] = {2, 1, 0.0, 1.0};
    EXPECT_EQ(eval->GetInt(7), 1);
    EXPECT_EQ(eval->GetInt(8), kDefault);
    EXPECT_EQ(eval->GetInt(9), kDefault);
    ExpectRuntimeError([&] { eval->GetInt(10); }, "Not implemented");
}

// Without any row on the route the per-element arrays used to stay empty while requests stored
// into them; under the address sanitizer this test catches such a write.
TEST_F(RoadSplitsTest, ARouteWithoutRowsStoresIntoArraysOfItsOwnSize)
{
    net.RoadSplit("cb", {"ba"});
    CMyUnkPtr<CAttributeEvalI> eval = Evaluator(Table());
    EXPECT_EQ(Ids(*eval, {"ab", "bc", "cb"}),
              (std::vector<std::int32_t>{kDefault, kDefault, kDefault}));
    // This is b-c under an element number far past the three of the route; the request after it
    // checks that an element of the route still answers as before.
    convertor->spans[40] = {1, 2, 0.0, 1.0};
    EXPECT_EQ(eval->GetInt(40), kDefault);
    EXPECT_EQ(eval->GetInt(2), kDefault);
}

TEST_F(RoadSplitsTest, ARefusedSelectionThrowsAndTheNextRequestTriesAgain)
{
    net.RoadSplit("ab", {"bc"});
    CMyUnkPtr<CountingTable> table = Table();
    CMyUnkPtr<CAttributeEvalI> eval = Evaluator(table);
    eval->SetPath(PathOfStretches(net, {"ab", "bc"}));
    table->refuseSelect = true;
    ExpectRuntimeError([&] { eval->GetInt(1); }, "Generic exception");
    table->refuseSelect = false;
    // The failure is not remembered: the same evaluator loads the row on this request, without a
    // new SetPath.
    EXPECT_EQ(eval->GetInt(1), 1);
}
} // namespace
} // namespace rovadel::test
