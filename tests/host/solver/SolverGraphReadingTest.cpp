// The solver's graph of the host's own network, read from the network's loaded arrays, against
// the same graph read through the network query as any other network is read: every edge, junction,
// value, flag, turn and piece the same, on imported extracts in metres and in longitude and
// latitude, with and without restrictions, and with turn restrictions; and on a drawn network whose
// attributes read every kind of value into every data type.

#include "host/NetworkIds.h"
#include "host/geodatabase/GeoPackage.h"
#include "host/import/OsmImport.h"
#include "host/network/NetworkDataset.h"
#include "host/network/NetworkStore.h"
#include "platform/com/ComPtr.h"
#include "platform/com/ErrorInfo.h"
#include "solver/SolveInputs.h"
#include "solver/SolverGraph.h"
#include "solver/GraphComparison.h"
#include "support/network/NetworkBuilder.h"

#include <cpl_vsi.h>
#include <gtest/gtest.h>
#include <string>
#include <tuple>
#include <utility>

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

// The loaded arrays answer a value by a rule found once per source and direction; the query
// faces answer each value on its own. Integers, doubles (with halves to round), numbers written as
// text (some of which are no boolean's text), nulls and one-way codes, read as costs and
// restrictions of every data type, and constants, must give the same graph.
TEST(SolverGraphReading, EveryKindOfValueInEveryDataTypeReadsAsTheQueryReadsIt)
{
    using rovadel::test::NetworkBuilder;
    using rovadel::test::Tags;
    NetworkBuilder net;
    net.Map(R"(
        a---b---c---d
        |   |   |   |
        e---f---g---h
    )",
            20.0);
    struct WayValues
    {
        const char* points;
        const char* oneway;
        FieldValue width;
        FieldValue lanes;
        FieldValue flag;
    };
    const WayValues ways[] = {
        {"ab", "", 2.5, 2, std::u16string(u"1")},
        {"bc", "FT", -1.5, 0, std::u16string(u" 12")},
        {"cd", "tf", 0.0, -3, std::u16string(u"0")},
        {"ae", "N", 3.49999, 1, std::u16string(u"-2.5")},
        {"bf", " f ", std::monostate{}, 7, std::u16string(u" 0.5")},
        {"cg", "T", 1e9, 9, std::u16string(u"7e1")},
        {"dh", "x", -0.25, 4, std::monostate{}},
        {"ef", "ＦＴ", 0.5, 5, std::u16string(u"1")},
        {"fg", "Ft", 1.5, 6, std::u16string(u"  3")},
        {"gh", "", 2.0, 8, std::u16string(u"0.0")},
    };
    for (const WayValues& w : ways)
        net.Way(w.points, Tags()
                              .OneWay(w.oneway)
                              .Field(u"Width", w.width)
                              .Field(u"Lanes", w.lanes)
                              .Field(u"Flag", w.flag));
    NetworkDescription d = net.Description();
    std::int32_t id = 40;
    auto add = [&](std::int32_t usage, std::int32_t dataType, std::vector<EvaluatorDescription> e)
    {
        d.attributes.push_back({id,
                                u"Value" + std::u16string(1, static_cast<char16_t>(u'A' + id - 40)),
                                usage,
                                dataType,
                                kUnitsUnknown,
                                {},
                                std::move(e)});
        ++id;
    };
    for (const std::int32_t type : {kDataDouble, kDataSingle, kDataInteger, kDataBoolean})
    {
        add(kUsageCost, type, {{0, 0, u"field", u"Lanes", 0.0}});
        add(kUsageRestriction, type, {{0, 0, u"field", u"Width", 0.0}});
        add(kUsageRestriction, type, {{0, 0, u"field", u"Lanes", 0.0}});
        add(kUsageRestriction, type, {{0, 0, u"field", u"Flag", 0.0}});
        add(kUsageRestriction, type, {{0, 0, u"oneway", u"Oneway", 0.0}});
        add(kUsageCost, type, {{0, 0, u"constant", u"", 2.5}});
        add(kUsageRestriction, type, {{0, 0, u"constant", u"", 0.5}});
        // Along and against read two fields, or a field one way and a constant the other.
        add(kUsageRestriction, type,
            {{1, kEdgeAlong, u"field", u"Width", 0.0}, {1, kEdgeAgainst, u"field", u"Lanes", 0.0}});
        add(kUsageCost, type,
            {{1, kEdgeAlong, u"field", u"Lanes", 0.0}, {0, 0, u"constant", u"", -1.5}});
    }
    const std::string path = "/vsimem/solver-graph-reading-values.gpkg";
    {
        ComPtr<IWorkspace> workspace;
        ASSERT_EQ(S_OK, CreateGeoPackageWorkspace(path, workspace.Put()));
        ASSERT_EQ(S_OK, WriteNetworkDataset(workspace.Get(), d)) << LastNetworkError();
        ComPtr<INetworkDataset> dataset;
        ASSERT_EQ(OpenNetworkDataset(workspace.Get(), dataset.Put()), S_OK) << LastNetworkError();
        for (const bool restricted : {false, true})
        {
            SCOPED_TRACE(restricted ? "restricted" : "unrestricted");
            const GraphSettings settings = test::AllCostsSettings(dataset.Get(), restricted);
            ASSERT_GE(settings.costs.size(), 12u);
            const SolverGraph direct(dataset.Get(), settings);
            const SolverGraph query(dataset.Get(), settings, SolverGraph::Reading::ThroughQuery);
            test::ExpectSameGraph(direct, query);
        }
    }
    VSIUnlink(path.c_str());
}

// Lengths and times are worked out from the edges' shapes, each edge's length once for all the
// attributes that read it: in every data type and in units of length and time, with speeds read
// from a field (one that is no positive number gives way to the evaluator's own), they must read
// as the query faces read them.
TEST(SolverGraphReading, LengthsAndTimesReadAsTheQueryReadsThem)
{
    using rovadel::test::NetworkBuilder;
    using rovadel::test::Tags;
    NetworkBuilder net;
    net.Map(R"(
        a---b---c
        |   |
        d---e
    )",
            35.0);
    const std::pair<const char*, FieldValue> ways[] = {
        {"ab", 30.0}, {"bc", 0.0}, {"ad", -20.0}, {"be", 12.5}, {"de", std::monostate{}}};
    for (const auto& [points, speed] : ways)
        net.Way(points, Tags().Field(u"Pace", speed));
    NetworkDescription d = net.Description();
    struct Evaluator
    {
        const char16_t* kind;
        std::int32_t units;
        double number; // a time's speed where the field gives none
    };
    const Evaluator evaluators[] = {{u"length", kUnitsFeet, 0.0},
                                    {u"length", kUnitsUnknown, 0.0},
                                    {u"time", kUnitsMinutes, 45.0},
                                    {u"time", kUnitsSeconds, 0.0}};
    std::int32_t id = 40;
    for (const std::int32_t type : {kDataDouble, kDataSingle, kDataInteger, kDataBoolean})
        for (const Evaluator& e : evaluators)
        {
            const auto letter = static_cast<char16_t>(u'a' + id - 40);
            const std::u16string name = u"Value" + std::u16string(1, letter);
            d.attributes.push_back(
                {id, name, kUsageCost, type, e.units, {}, {{0, 0, e.kind, u"Pace", e.number}}});
            ++id;
        }
    const std::string path = "/vsimem/solver-graph-reading-lengths.gpkg";
    {
        ComPtr<IWorkspace> workspace;
        ASSERT_EQ(S_OK, CreateGeoPackageWorkspace(path, workspace.Put()));
        ASSERT_EQ(S_OK, WriteNetworkDataset(workspace.Get(), d)) << LastNetworkError();
        ComPtr<INetworkDataset> dataset;
        ASSERT_EQ(OpenNetworkDataset(workspace.Get(), dataset.Put()), S_OK) << LastNetworkError();
        const GraphSettings settings = test::AllCostsSettings(dataset.Get(), false);
        ASSERT_GE(settings.costs.size(), 16u);
        const SolverGraph direct(dataset.Get(), settings);
        const SolverGraph query(dataset.Get(), settings, SolverGraph::Reading::ThroughQuery);
        test::ExpectSameGraph(direct, query);
    }
    VSIUnlink(path.c_str());
}

// The loaded arrays are read a column at a time, the query faces edge by edge: of several values
// that hold no number, both must report the first the query path meets (edge 1's Speed, the
// impedance), not the last the columns meet (edge 2's Toll, a later column).
TEST(SolverGraphReading, TheFirstCostWithoutANumberIsReportedAsTheQueryReportsIt)
{
    using rovadel::test::NetworkBuilder;
    using rovadel::test::Tags;
    NetworkBuilder net;
    net.Map("a---b---c", 25.0);
    net.Way("ab", Tags().Name(u"Quay").Speed(30).Ref(u"12"));
    net.Way("bc", Tags().Name(u"Mole").Speed(30).Ref(u"twelve"));
    NetworkDescription d = net.Description();
    for (const auto& [id, name, field] : {std::tuple{20, u"Toll", u"Ref"}, {21, u"Speed", u"KPH"}})
        d.attributes.push_back(
            {id, name, kUsageCost, kDataDouble, kUnitsUnknown, {}, {{0, 0, u"field", field, 0.0}}});
    for (ClassDescription& c : d.classes)
        if (c.name == u"Streets")
        {
            for (auto& [field, value] : c.rows[0].values)
                if (field == u"KPH")
                    value = std::monostate{};
            for (auto& [field, value] : c.rows[1].values)
                if (field == u"Ref")
                    value = std::monostate{};
        }
    const std::string path = "/vsimem/solver-graph-reading-errors.gpkg";
    {
        ComPtr<IWorkspace> workspace;
        ASSERT_EQ(S_OK, CreateGeoPackageWorkspace(path, workspace.Put()));
        ASSERT_EQ(S_OK, WriteNetworkDataset(workspace.Get(), d)) << LastNetworkError();
        ComPtr<INetworkDataset> dataset;
        ASSERT_EQ(OpenNetworkDataset(workspace.Get(), dataset.Put()), S_OK) << LastNetworkError();
        GraphSettings settings;
        settings.impedanceId = 21;
        settings.costs = {CostRule{u"Toll", 20, kUnitsUnknown},
                          CostRule{u"Speed", 21, kUnitsUnknown}};
        // The failure and the error description a reading leaves.
        auto failure = [&](SolverGraph::Reading reading)
        {
            SetErrorInfo(0, nullptr);
            HRESULT hr = S_OK;
            try
            {
                const SolverGraph graph(dataset.Get(), settings, reading);
            }
            catch (HRESULT thrown)
            {
                hr = thrown;
            }
            std::u16string description;
            ComPtr<IErrorInfo> info;
            if (GetErrorInfo(0, info.Put()) == S_OK && info)
            {
                BSTR text = nullptr;
                info->GetDescription(&text);
                description.assign(text, SysStringLen(text));
                SysFreeString(text);
            }
            return std::make_pair(hr, description);
        };
        const auto direct = failure(SolverGraph::Reading::Direct);
        const auto query = failure(SolverGraph::Reading::ThroughQuery);
        EXPECT_EQ(direct.first, DISP_E_TYPEMISMATCH);
        EXPECT_EQ(direct, query);
        EXPECT_NE(direct.second.find(u"edge 1 of Streets"), std::u16string::npos);
        EXPECT_NE(direct.second.find(u"\"Speed\""), std::u16string::npos);
    }
    VSIUnlink(path.c_str());
}
} // namespace
} // namespace rovadel::host::solver
