// A network whose evaluators cannot give its costs is refused when it is opened, and a cost that
// an edge holds no number for is an error of that edge, not a free edge.

#include "NetworkTestSupport.h"
#include "host/geodatabase/GeoPackage.h"
#include "host/network/NetworkQuery.h"
#include "host/network/NetworkStore.h"
#include "platform/com/ErrorInfo.h"
#include "support/network/NetworkBuilder.h"

#include <functional>
#include <gtest/gtest.h>
#include <string>

namespace rovadel::host::test
{
namespace
{
using rovadel::test::NetworkBuilder;
using rovadel::test::Tags;

NetworkDescription Town()
{
    NetworkBuilder net;
    net.Map("a---b---c", 25.0);
    net.Way("ab", Tags().Name(u"Quay").Speed(30).Ref(u"12"));
    net.Way("bc", Tags().Name(u"Mole").Speed(30).Ref(u"twelve"));
    return net.Description();
}

AttributeDescription& Named(NetworkDescription& d, std::u16string_view name)
{
    for (AttributeDescription& a : d.attributes)
        if (a.name == name)
            return a;
    throw std::runtime_error("no attribute");
}

// Writes the network into a fresh in-memory file and opens it: the open's result and message.
std::pair<HRESULT, std::string> WriteAndOpen(const NetworkDescription& d, const std::string& name,
                                             ComPtr<INetworkDataset>* opened = nullptr)
{
    ComPtr<IWorkspace> workspace;
    EXPECT_EQ(S_OK, CreateGeoPackageWorkspace("/vsimem/evaluator-check/" + name + ".gpkg",
                                              workspace.Put()));
    EXPECT_EQ(S_OK, WriteNetworkDataset(workspace.Get(), d)) << LastNetworkError();
    ComPtr<INetworkDataset> dataset;
    const HRESULT hr = OpenNetworkDataset(workspace.Get(), dataset.Put());
    if (opened != nullptr)
        *opened = dataset;
    return {hr, LastNetworkError()};
}

// Such networks used to open and solve as "total: 0 m, 0.0 min".
TEST(NetworkEvaluatorCheck, NetworkThatCannotEvaluateItsCostsIsRefusedAtOpen)
{
    struct Case
    {
        const char* name;
        std::function<void(NetworkDescription&)> spoil;
        std::vector<std::string> mentioned;
    };
    const Case cases[] = {
        {"field evaluator names a missing field",
         [](NetworkDescription& d)
         { Named(d, u"Minutes").evaluators = {{0, 0, u"time", u"Velocity", 50.0}}; },
         {"Minutes", "\"Velocity\"", "Streets"}},
        {"oneway evaluator names a missing field",
         [](NetworkDescription& d)
         { Named(d, u"Oneway").evaluators = {{0, 0, u"oneway", u"OneWayCode", 0.0}}; },
         {"Oneway", "\"OneWayCode\""}},
        {"evaluator names a missing source",
         [](NetworkDescription& d)
         { Named(d, u"Length").evaluators.push_back({9, 0, u"constant", u"", 1.0}); },
         {"Length", "source 9"}},
        {"length attribute without evaluators",
         [](NetworkDescription& d) { Named(d, u"Length").evaluators.clear(); },
         {"Length", "no evaluator", "Streets"}},
        {"time attribute without evaluators",
         [](NetworkDescription& d) { Named(d, u"Minutes").evaluators.clear(); },
         {"Minutes", "no evaluator"}},
        {"directions name a length attribute the network lacks",
         [](NetworkDescription& d) { d.directions->lengthAttribute = u"Metres"; },
         {"length attribute", "Metres"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        NetworkDescription d = Town();
        c.spoil(d);
        const auto [hr, message] = WriteAndOpen(d, c.name);
        EXPECT_TRUE(FAILED(hr));
        for (const std::string& part : c.mentioned)
            EXPECT_NE(message.find(part), std::string::npos) << message;
    }
    // Field names compare without regard to letter case, as everywhere in the network.
    NetworkDescription d = Town();
    Named(d, u"Minutes").evaluators = {{0, 0, u"time", u"kph", 50.0}};
    EXPECT_EQ(WriteAndOpen(d, "letter case").first, S_OK);
}

// A cost read from a field that is null used to count as 0. (A text that is no number refuses the
// whole network when it is opened: tests/host/network/HostileNetworkTest.cpp.)
TEST(NetworkEvaluatorCheck, CostFieldWithoutANumberIsAnErrorOfThatEdge)
{
    NetworkDescription d = Town();
    d.attributes.push_back(
        {20, u"Toll", kUsageCost, kDataDouble, kUnitsUnknown, {}, {{0, 0, u"field", u"Ref", 0.0}}});
    d.attributes.push_back(
        {21, u"Speed", kUsageCost, kDataDouble, kUnitsUnknown, {}, {{0, 0, u"field", u"KPH", 0.0}}});
    for (ClassDescription& c : d.classes)
        if (c.name == u"Streets")
        {
            for (auto& [field, value] : c.rows[0].values)
                if (field == u"KPH")
                    value = std::monostate{}; // null
            for (auto& [field, value] : c.rows[1].values)
                if (field == u"Ref")
                    value = std::monostate{};
        }
    ComPtr<INetworkDataset> dataset;
    ASSERT_EQ(WriteAndOpen(d, "values", &dataset).first, S_OK);
    auto query = dataset.As<INetworkQuery>();
    auto edge = NewElement<INetworkEdge>(query.Get(), kElementEdge);
    struct Case
    {
        std::int32_t eid;
        std::int32_t attribute;
        bool number;
    };
    // Edge 1 has Ref "12" and a null KPH, edge 2 a null Ref and KPH 30.
    const Case cases[] = {{1, 20, true}, {2, 20, false}, {1, 21, false}, {2, 21, true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "edge " << c.eid << " attribute " << c.attribute);
        ASSERT_EQ(S_OK, query->QueryEdge(c.eid, kEdgeAlong, edge.Get()));
        VARIANT v;
        VariantInit(&v);
        SetErrorInfo(0, nullptr);
        const HRESULT hr = edge->get_AttributeValue(c.attribute, &v);
        if (c.number)
        {
            EXPECT_EQ(hr, S_OK);
            EXPECT_EQ(v.vt, VT_R8);
            continue;
        }
        EXPECT_EQ(hr, DISP_E_TYPEMISMATCH);
        ComPtr<IErrorInfo> info;
        ASSERT_EQ(GetErrorInfo(0, info.Put()), S_OK);
        BSTR text = nullptr;
        ASSERT_EQ(info->GetDescription(&text), S_OK);
        const std::u16string description(text, SysStringLen(text));
        SysFreeString(text);
        EXPECT_NE(description.find(u"edge " + std::u16string(1, u'0' + c.eid) + u" of Streets"),
                  std::u16string::npos);
        EXPECT_NE(description.find(c.attribute == 20 ? u"\"Toll\"" : u"\"Speed\""),
                  std::u16string::npos);
    }
}
} // namespace
} // namespace rovadel::host::test
