/*
 * Checks the directions network on a small map of three edges and one turn: setting it up, loading
 * restrictions and attributes, and answering questions about a route. The fixture builds the
 * dataset and initialises a network before each test. Tests then set a route and pass element
 * indices to the network; it answers with further indices into the same list, which Record turns
 * back into element records. Setting a route or resetting the caches starts that list afresh, so
 * indices belong to the route they were obtained under. Where attributes and plug-ins matter,
 * small doubles record the calls they get.
 */
#include "config/CDirConfigNetworkI.h"
#include "config/CDirLocaleI.h"
#include "core/CMyUnkWrap.h"
#include "host/ComObject.h"
#include "host/network/NetworkQuery.h"
#include "network/CNetworkAttributeIm.h"
#include "network/CRVDirNetwork.h"
#include "route/CAttributeEvalBase.h"
#include "route/RouteTablesSupport.h"
#include "support/config/ListedNamesSetup.h"
#include "support/network/NetworkBuilder.h"
#include "support/route/FakeDirectionsNetwork.h"
#include "support/route/PathBuilder.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace
{
using rovadel::test::EdgeRecord;
using rovadel::test::PathOfRecords;

// The directions network with collections and plug-ins of a test put in place of those that
// loading and configuring build.
class TestDirNetwork : public CRVDirNetwork
{
  public:
    using CRVDirNetwork::CRVDirNetwork;
    // Skips what LoadAttributes and Configure do and only swaps the three members. It has to come
    // before SetRoute, because that call is what tells the attributes and the plug-ins about a
    // route.
    void SetCollections(const CMyUnkPtr<CNetworkAttributeColl>& provided,
                        const CMyUnkPtr<CNetworkAttributeColl>& directions,
                        const CMyUnkPtr<CPluginCollection>& plugins)
    {
        m_networkAttributes = provided;
        m_directionsAttributes = directions;
        m_plugins = plugins;
    }
};

// Gives the same text for any element and counts the calls it receives. One object may be entered
// under several attributes, and then one event counts once for each entry.
class ElementText : public CAttributeEvalBase
{
  public:
    const char16_t* GetString(std::uint32_t) override { return u"text"; }
    std::uint32_t paths = 0;
    std::uint32_t clears = 0;
    void SetPath(const CMyUnkPtr<CPathI>&) override { ++paths; }
    void Clear() override { ++clears; }
};

class CountingPlugin : public CRoutingPluginI
{
  public:
    std::vector<std::string> calls;
    void Init(std::uint32_t n) override { calls.push_back("init " + std::to_string(n)); }
    void ProcessElement(std::uint32_t i) override
    {
        calls.push_back("process " + std::to_string(i));
    }
    void Finish() override { calls.push_back("finish"); }
    CMyUnknownI* GetUnknown() override = 0;
};

// Takes any callable. Both the type and the text are checked, since std::runtime_error alone
// covers many other errors. An exception of another type is not caught here and fails the test
// through the framework.
void ExpectNotImplemented(const auto& call)
{
    try
    {
        call();
        ADD_FAILURE() << "no exception";
    }
    catch (const std::runtime_error& error)
    {
        EXPECT_STREQ(error.what(), "Not implemented");
    }
}

// Reads through the setup interface of the searcher. The count starts at -1, which no test
// expects, so a getter that fails without writing shows up as a mismatch.
std::int32_t RestrictionCount(rovadel::host::INetworkForwardStar* searcher)
{
    ComPtr<rovadel::host::INetworkForwardStarSetup> setup;
    EXPECT_TRUE(SUCCEEDED(ComPtr<rovadel::host::INetworkForwardStar>(searcher).As(setup)));
    std::int32_t count = -1;
    setup->get_RestrictionCount(&count);
    return count;
}

// Builds a list from names and prohibit flags. Avoid is the opposite of prohibit: {Oneway, 0}
// becomes an entry that is avoided only, {Oneway, 1} one that is prohibited only. The list is
// marked as loaded even when it is empty.
SRestrictionAttributeList Restrictions(std::vector<std::pair<const char16_t*, std::uint32_t>> list)
{
    SRestrictionAttributeList result;
    result.loaded = 1;
    for (const auto& [name, prohibit] : list)
    {
        SRestrictionAttribute entry;
        entry.name = name;
        entry.prohibit = prohibit;
        entry.avoid = prohibit == 0 ? 1u : 0u;
        result.entries.Add(std::move(entry));
    }
    return result;
}

class NoAttributes : public CDirConfigAttributesI
{
  public:
    std::uint32_t GetCount() override { return 0; }
    const char16_t* GetName(std::int32_t) override { return u""; }
    std::uint32_t GetDefault(std::int32_t, const char16_t*&) override { return 0; }
    std::uint32_t GetValueMap(std::int32_t, CMyUnkPtr<CDirValueMapI>&) override { return 0; }
    std::uint32_t GetOrigin(std::int32_t, const char16_t*&, std::uint32_t&) override { return 0; }
    virtual CMyUnknownI* GetUnknown() = 0;
};

class NoPlugins : public CDirConfigPluginsI
{
  public:
    std::uint32_t GetCount() override { return 0; }
    const char16_t* GetId(std::int32_t) override { return u""; }
    double GetSensitivity(std::int32_t) override { return 0.5; }
    virtual CMyUnknownI* GetUnknown() = 0;
};

class Locale : public CDirLocaleI
{
  public:
    const char16_t* GetLanguage() override { return u"en"; }
    const char16_t* GetCountry() override { return u""; }
    const char16_t* GetVariant() override { return u""; }
    const char16_t* GetCodePage() override { return u""; }
    void GetFullName(CMyString& name) override { name = u"en"; }
    virtual CMyUnknownI* GetUnknown() = 0;
};

// A style section with no configured attributes, one name family and a locale.
class Section : public CDirConfigNetworkI
{
  public:
    // Public so that a test can release it. GetPlugins then answers 0 with an empty pointer, which
    // makes Configure throw.
    CMyUnkPtr<NoPlugins> plugins = MakeMyUnk<NoPlugins>();
    std::uint32_t GetLocale(CMyUnkPtr<CDirLocaleI>& out) override
    {
        out = MakeMyUnk<Locale>();
        return 1;
    }
    void SetLocale(const CMyUnkPtr<CDirLocaleI>&) override {}
    std::uint32_t GetNamesSetup(CMyUnkPtr<CNamesSetupI>& out) override
    {
        out = MakeMyUnk<rovadel::test::ListedNamesSetup>(std::vector<std::u16string>{u"NAME"});
        return 1;
    }
    std::uint32_t GetAttributes(CMyUnkPtr<CDirConfigAttributesI>& out) override
    {
        out = MakeMyUnk<NoAttributes>();
        return 1;
    }
    std::uint32_t GetPlugins(CMyUnkPtr<CDirConfigPluginsI>& out) override
    {
        out = plugins;
        return plugins ? 1u : 0u;
    }
    virtual CMyUnknownI* GetUnknown() = 0;
};

// a-b-c runs east, d lies south of b; every way is one edge digitized in its letter order.
class DirNetworkTest : public ::testing::Test
{
  protected:
    // The lookup needs the finished dataset, so it is filled after Build, and the network is made
    // last.
    void SetUp() override
    {
        m_net.Map(R"(
            a-----b-----c
                  |
                  d
        )",
                  10.0);
        m_net.Way("ab");
        m_net.Way("bc");
        m_net.Way("bd");
        m_net.Turn("abc");
        m_dataset = m_net.Build();
        ASSERT_TRUE(m_dataset);
        m_lookup.emplace(m_dataset.Get(), m_net);
        m_network = MakeMyUnk<TestDirNetwork>(m_dataset.Get(), nullptr);
        ASSERT_TRUE(m_network->Init());
    }

    std::uint32_t Edge(char a, char b) const
    {
        return static_cast<std::uint32_t>(m_lookup->Edge(a, b));
    }
    std::uint32_t Junction(char a) const
    {
        return static_cast<std::uint32_t>(m_lookup->Junction(a));
    }
    SNetworkElement Record(std::uint32_t i)
    {
        SNetworkElement record;
        m_network->GetRouteElement(i, record);
        return record;
    }

    rovadel::test::NetworkBuilder m_net;
    ComPtr<rovadel::host::INetworkDataset> m_dataset;
    std::optional<rovadel::test::NetworkLookup> m_lookup;
    CMyUnkPtr<TestDirNetwork> m_network;
};

TEST_F(DirNetworkTest, InitBuildsTheTablesAndBothSearchers)
{
    EXPECT_TRUE(m_network->IsInitialised());
    EXPECT_NE(nullptr, m_network->GetRestrictedSearcher());
    EXPECT_NE(nullptr, m_network->GetUnrestrictedSearcher());
    CMyUnkPtr<CTablesCollI> tables;
    m_network->GetTablesColl(tables);
    ASSERT_TRUE(tables);
    EXPECT_GT(tables->GetCount(), 0u);
    CMyUnkPtr<CDistanceCalculatorI> calculator;
    ASSERT_TRUE(m_network->GetTables(calculator));
    EXPECT_EQ(static_cast<CDistanceCalculatorI*>(m_network->GetSourceTables().Get()),
              calculator.Get());
}

// The fixture's network has already been initialised, so the refusal is set on the shared dataset
// and a second network is made to meet it. Failure is reported by the return value and
// IsInitialised, without an exception.
TEST_F(DirNetworkTest, DatasetRefusingTheNetworkQueryFailsInit)
{
    ASSERT_EQ(S_OK, rovadel::host::RefuseInterface<rovadel::host::INetworkQuery>(m_dataset.Get()));
    CMyUnkPtr<CRVDirNetwork> network = MakeMyUnk<CRVDirNetwork>(m_dataset.Get(), nullptr);
    EXPECT_FALSE(network->Init());
    EXPECT_FALSE(network->IsInitialised());
}

TEST_F(DirNetworkTest, OnlyProhibitedRestrictionsReachTheRestrictedSearcher)
{
    struct Case
    {
        const char* what;
        std::uint32_t prohibit;
        std::int32_t restricted;
    };
    for (const Case& c : {Case{"avoided only", 0, 0}, Case{"prohibited", 1, 1}})
    {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(m_network->LoadAttributes(Restrictions({{u"Oneway", c.prohibit}})));
        EXPECT_EQ(RestrictionCount(m_network->GetRestrictedSearcher()), c.restricted);
        EXPECT_EQ(RestrictionCount(m_network->GetUnrestrictedSearcher()), 0);
    }
    EXPECT_EQ(E_POINTER, m_network->ApplyRestrictions(nullptr, 1, Restrictions({})));
    // Taking no prohibited restriction still empties the searcher.
    EXPECT_EQ(S_OK, m_network->ApplyRestrictions(m_network->GetRestrictedSearcher(), 0,
                                                 Restrictions({{u"Oneway", 1}})));
    // The loop's last pass left one restriction on this searcher, so a count of 0 shows that it
    // was emptied and not merely left alone.
    EXPECT_EQ(RestrictionCount(m_network->GetRestrictedSearcher()), 0);
}

TEST_F(DirNetworkTest, LoadingTwiceReplacesBothCollectionsAndLeavesTheDirectionsOnesEmpty)
{
    ASSERT_TRUE(m_network->LoadAttributes(Restrictions({})));
    // The two pointers keep the old collections alive across the second load. Were they freed, a
    // new collection could land at the same address and the comparison would say nothing.
    const CMyUnkPtr<CNetworkAttributeColl> provided = m_network->GetNetworkAttributes();
    const CMyUnkPtr<CNetworkAttributeColl> directions = m_network->GetDirectionsAttributes();
    ASSERT_TRUE(provided && directions);
    ASSERT_TRUE(m_network->LoadAttributes(Restrictions({})));
    EXPECT_NE(provided.Get(), m_network->GetNetworkAttributes().Get());
    EXPECT_NE(directions.Get(), m_network->GetDirectionsAttributes().Get());
    EXPECT_EQ(0u, m_network->GetAttributeCount());
}

// Configure must change nothing when it fails halfway. The first call succeeds and gives the state
// to keep; in the second the attributes are already built when the plug-ins fail, so they must not
// have been put in place yet.
TEST_F(DirNetworkTest, ConfigureFailingInThePluginsKeepsBothTheOldAttributesAndTheOldPlugins)
{
    ASSERT_TRUE(m_network->LoadAttributes(Restrictions({})));
    m_network->SetDirectionsSetup(rovadel::test::SetupOf(m_dataset.Get()));
    CMyUnkPtr<Section> section = MakeMyUnk<Section>();
    m_network->Configure(section);
    const CMyUnkPtr<CNetworkAttributeColl> attributes = m_network->GetDirectionsAttributes();
    const CMyUnkPtr<CPluginCollection> plugins = m_network->GetPlugins();
    ASSERT_TRUE(attributes && plugins);
    std::uint32_t a = 0;
    EXPECT_TRUE(m_network->FindAttribute(u"utc_shift", a));

    section->plugins.Release(); // the plug-in build fails after the attributes were built
    ExpectNotImplemented([&] { m_network->Configure(section); });
    EXPECT_EQ(m_network->GetDirectionsAttributes().Get(), attributes.Get());
    EXPECT_EQ(m_network->GetPlugins().Get(), plugins.Get());
}

TEST_F(DirNetworkTest, ValueRequestsGoToTheDirectionsAttributes)
{
    CMyUnkPtr<CNetworkAttributeColl> directions = MakeMyUnk<CNetworkAttributeColl>();
    CMyUnkPtr<ElementText> text = MakeMyUnk<ElementText>();
    directions->Add(MakeMyUnk<CNetworkAttributeIm>(u"LENGTH", 1u, 1u), text);
    directions->Add(MakeMyUnk<CNetworkAttributeIm>(u"NAME", 1u, 3u), text);
    CMyUnkPtr<CountingPlugin> plugin = MakeMyUnk<CountingPlugin>();
    CMyUnkPtr<CPluginCollection> plugins = MakeMyUnk<CPluginCollection>();
    plugins->Add(plugin);
    m_network->SetCollections(MakeMyUnk<CNetworkAttributeColl>(), directions, plugins);

    std::uint32_t a = 99;
    // The stored name is LENGTH: the search ignores case. The 99 shows that index 0 was written
    // and not just left over.
    EXPECT_TRUE(m_network->FindAttribute(u"length", a));
    EXPECT_EQ(a, 0u);
    CMyUnkPtr<CNetworkAttributeI> attribute;
    EXPECT_TRUE(m_network->GetAttribute(1, attribute));
    EXPECT_FALSE(m_network->GetAttribute(2, attribute));

    std::vector<SNetworkElement> edges;
    for (std::uint32_t k = 0; k < 7; ++k)
        edges.push_back(EdgeRecord(100 + k));
    m_network->SetRoute(PathOfRecords(edges));
    EXPECT_EQ(plugin->calls, (std::vector<std::string>{"init 7"}));
    EXPECT_EQ(text->paths, 2u); // once per entry
    // The first value asked of element 5 has the plug-in process it; the next request, for another
    // attribute of the same element, must not do so again.
    EXPECT_EQ(std::u16string(m_network->GetStringValue(5, 1)), u"text");
    m_network->GetStringValue(5, 0);
    EXPECT_EQ(plugin->calls, (std::vector<std::string>{"init 7", "process 5"}));
    // A new route, even an equal one, finishes the old run before starting the next, and element 5
    // is processed anew on its first request.
    m_network->SetRoute(PathOfRecords(edges));
    m_network->GetStringValue(5, 1);
    EXPECT_EQ(plugin->calls,
              (std::vector<std::string>{"init 7", "process 5", "finish", "init 7", "process 5"}));

    ExpectNotImplemented([&] { m_network->GetReservedValue(0, 0); });
    ExpectNotImplemented([&] { m_network->GetStringValue(0, 2); });

    m_network->ResetCaches();
    EXPECT_EQ(text->clears, 2u); // once per entry
    EXPECT_EQ(plugin->calls.back(), "finish");
    std::uint32_t index = 99;
    // Edge 103 stood at index 3 of the route. Not being found and getting index 0 shows that the
    // reset dropped the route and that the element was entered as the first of an empty list.
    EXPECT_EQ(0u, m_network->FindElement(EdgeRecord(103), index));
    EXPECT_EQ(index, 0u);
}

// The route crosses the same edge twice, first along it and then against it. The junctions swap
// with the direction: from a to b, then from b to a. GetEdgeJunctions returns indices, which
// Record turns into ids.
TEST_F(DirNetworkTest, EdgeJunctionsFollowTheRoutesDirection)
{
    m_network->SetRoute(
        PathOfRecords({EdgeRecord(Edge('a', 'b'), 1), EdgeRecord(Edge('a', 'b'), 0)}));
    for (const auto& [i, from, to] : {std::tuple{0u, 'a', 'b'}, std::tuple{1u, 'b', 'a'}})
    {
        SCOPED_TRACE(i);
        std::uint32_t f = 0;
        std::uint32_t t = 0;
        m_network->GetEdgeJunctions(i, f, t);
        EXPECT_EQ(Record(f).kind, kElementKindJunction);
        EXPECT_EQ(Record(f).elementId, Junction(from));
        EXPECT_EQ(Record(t).elementId, Junction(to));
    }
}

// The element runs from 0.25 to 1.0, so its start lies in mid-edge and touches no junction, while
// its end is at b. The second argument of GetAdjacencies picks the end: 0 the start, 1 the finish.
// Without a junction the answer is false, but the browser is set and empty.
TEST_F(DirNetworkTest, AdjacenciesOnlyWhereTheElementReachesItsJunction)
{
    m_network->SetRoute(PathOfRecords({EdgeRecord(Edge('a', 'b'), 1, 0.25, 1.0)}));
    CMyUnkPtr<CAdjBrowserI> browser;
    EXPECT_FALSE(m_network->GetAdjacencies(0, 0, 0, browser));
    ASSERT_TRUE(browser);
    std::uint32_t edge = 0;
    std::uint32_t junction = 0;
    EXPECT_FALSE(browser->Next(edge, junction));

    ASSERT_TRUE(m_network->GetAdjacencies(0, 1, 0, browser));
    std::vector<std::uint32_t> found;
    while (browser->Next(edge, junction))
    {
        EXPECT_EQ(Record(edge).kind, kElementKindEdge);
        EXPECT_EQ(Record(junction).kind, kElementKindJunction);
        found.push_back(Record(edge).elementId);
    }
    EXPECT_EQ(found, (std::vector<std::uint32_t>{Edge('b', 'c'), Edge('b', 'd')}));
}

// The edges here belong to source 1, so asking for 77 matches none. The caller still gets a
// browser it can call Next on.
TEST_F(DirNetworkTest, AdjacenciesOfAnotherSourceOnlyAnswerFalse)
{
    m_network->SetRoute(PathOfRecords({EdgeRecord(Edge('a', 'b'))}));
    CMyUnkPtr<CAdjBrowserI> browser;
    EXPECT_FALSE(m_network->GetAdjacenciesEx(0, 77, 1, 0, browser));
    ASSERT_TRUE(browser);
    std::uint32_t edge = 0;
    std::uint32_t junction = 0;
    EXPECT_FALSE(browser->Next(edge, junction));
}

// Elements 1 and 2 split edge ab at 0.5. Asked from the start of element 3, which is b, the edge
// must be given as index 2, the piece that touches b, and not as index 1. The junction is the far
// end, a.
TEST_F(DirNetworkTest, AdjacencyIntoARunOverOneEdgeIsReportedAtItsLastElement)
{
    const std::uint32_t streets = 1;
    m_network->SetRoute(
        PathOfRecords({EdgeRecord(Edge('b', 'd'), 0), EdgeRecord(Edge('a', 'b'), 1, 0.0, 0.5),
                       EdgeRecord(Edge('a', 'b'), 1, 0.5, 1.0), EdgeRecord(Edge('b', 'c'))}));
    CMyUnkPtr<CAdjBrowserI> browser;
    ASSERT_TRUE(m_network->GetAdjacenciesEx(3, streets, 0, 0, browser));
    std::uint32_t edge = 0;
    std::uint32_t junction = 0;
    bool seen = false;
    while (browser->Next(edge, junction))
        if (Record(edge).elementId == Edge('a', 'b'))
        {
            seen = true;
            EXPECT_EQ(edge, 2u);
            EXPECT_EQ(Record(junction).elementId, Junction('a'));
        }
    EXPECT_TRUE(seen);
}

// Answers are kept for the run: every request gets a cursor of its own over them, and a new
// route (or the reset after a run) asks the host again, while a browser handed out before keeps
// what it was given.
TEST_F(DirNetworkTest, KeptAdjacencyAnswersGiveEachRequestItsOwnCursorAndFollowTheRoute)
{
    const std::uint32_t streets = 1;
    auto pairsOf = [](CAdjBrowserI& browser)
    {
        std::vector<std::pair<std::uint32_t, std::uint32_t>> pairs;
        std::uint32_t edge = 0;
        std::uint32_t junction = 0;
        while (browser.Next(edge, junction))
            pairs.emplace_back(edge, junction);
        return pairs;
    };
    m_network->SetRoute(
        PathOfRecords({EdgeRecord(Edge('b', 'd'), 0), EdgeRecord(Edge('a', 'b'), 1, 0.0, 0.5),
                       EdgeRecord(Edge('a', 'b'), 1, 0.5, 1.0), EdgeRecord(Edge('b', 'c'))}));
    CMyUnkPtr<CAdjBrowserI> first;
    CMyUnkPtr<CAdjBrowserI> second;
    ASSERT_TRUE(m_network->GetAdjacenciesEx(3, streets, 0, 0, first));
    std::uint32_t edge = 0;
    std::uint32_t junction = 0;
    ASSERT_TRUE(first->Next(edge, junction));
    // Asked for while the first browser is one pair ahead. A shared cursor would make the second
    // list start late or the first end early.
    ASSERT_TRUE(m_network->GetAdjacenciesEx(3, streets, 0, 0, second));
    const auto all = pairsOf(*second);
    ASSERT_FALSE(all.empty());
    EXPECT_EQ(all.front(), std::make_pair(edge, junction));
    auto rest = pairsOf(*first);
    rest.insert(rest.begin(), {edge, junction});
    EXPECT_EQ(rest, all);
    // The index the run into c is reported at.
    auto runIndex = [&](std::uint32_t wanted)
    {
        CMyUnkPtr<CAdjBrowserI> browser;
        if (!m_network->GetAdjacenciesEx(wanted, streets, 0, 0, browser))
            return ~0u;
        for (const auto& [e, j] : pairsOf(*browser))
            if (Record(e).elementId == Edge('a', 'b'))
                return e;
        return ~0u;
    };
    EXPECT_EQ(runIndex(3), 2u);
    // A browser keeps its answer when the network forgets the answers for a new route.
    CMyUnkPtr<CAdjBrowserI> held;
    ASSERT_TRUE(m_network->GetAdjacenciesEx(3, streets, 0, 0, held));
    // The same route behind one more element: element 3 now ends mid-edge.
    m_network->SetRoute(
        PathOfRecords({EdgeRecord(Edge('b', 'c')), EdgeRecord(Edge('b', 'd'), 0),
                       EdgeRecord(Edge('a', 'b'), 1, 0.0, 0.5),
                       EdgeRecord(Edge('a', 'b'), 1, 0.5, 1.0), EdgeRecord(Edge('b', 'c'))}));
    // Element 3 now starts at 0.5, where no junction is. An answer kept from the old route would
    // still give 2.
    EXPECT_EQ(runIndex(3), ~0u);
    EXPECT_EQ(runIndex(4), 3u);
    EXPECT_EQ(pairsOf(*held), all);
}

// The answers stamp stays while a route's requests are answered (elements appended to the index
// included) and moves with every step that may change the answers.
TEST_F(DirNetworkTest, AnswersStampStaysWithinARouteAndMovesWithEachNewRouteOrReset)
{
    std::vector<std::uint64_t> seen;
    // Compares with all stamps seen so far, not just the last one, so a value that comes back is
    // caught as well. 0 does not count as a stamp.
    const auto stampIsNew = [&]()
    {
        const std::uint64_t stamp = m_network->GetAnswersStamp();
        const bool fresh =
            stamp != 0 && std::find(seen.begin(), seen.end(), stamp) == seen.end();
        seen.push_back(stamp);
        return fresh;
    };
    EXPECT_TRUE(stampIsNew());
    m_network->SetRoute(PathOfRecords({EdgeRecord(Edge('a', 'b')), EdgeRecord(Edge('b', 'c'))}));
    EXPECT_TRUE(stampIsNew()) << "a new route";
    const std::uint64_t routeStamp = m_network->GetAnswersStamp();
    CMyUnkPtr<CAdjBrowserI> browser;
    // These requests can add elements to the index, such as edge bd, which is not on the route;
    // the stamp has to hold still all the same.
    m_network->GetAdjacenciesEx(1, 1, 1, 0, browser);
    std::uint32_t index = 0;
    m_network->FindElement(EdgeRecord(Edge('b', 'd'), 0), index);
    EXPECT_EQ(m_network->GetAnswersStamp(), routeStamp) << "requests of the route";
    m_network->ResetCaches();
    EXPECT_TRUE(stampIsNew()) << "the caches reset";
    m_network->SetRoute(PathOfRecords({EdgeRecord(Edge('a', 'b'))}));
    EXPECT_TRUE(stampIsNew()) << "the next route";
}

// With no path or an empty one the element count is 0, and an unsigned 0 - 1 gives 4294967295, so
// a run walk bounded by the last index would go past the list. The element asked about is entered
// by FindElement, not by the route, and its adjacencies at b must still be found.
TEST_F(DirNetworkTest, RouteRunWalkWithoutAPathOrOverAnEmptyOneDoesNotUnderflowTheLastIndex)
{
    m_network->SetRoute(PathOfRecords({EdgeRecord(Edge('a', 'b'))}));
    m_network->ResetCaches();
    std::uint32_t index = 0;
    m_network->FindElement(EdgeRecord(Edge('a', 'b')), index);
    CMyUnkPtr<CAdjBrowserI> browser;
    EXPECT_TRUE(m_network->GetAdjacencies(index, 1, 0, browser));
    m_network->SetRoute(PathOfRecords({}));
    m_network->FindElement(EdgeRecord(Edge('a', 'b')), index);
    EXPECT_TRUE(m_network->GetAdjacencies(index, 1, 0, browser));
}

// Both questions are answered false for an edge without containment. The caller's record keeps its
// id 5, and the browser pointer stays null, unlike the empty browser that adjacency requests give.
TEST_F(DirNetworkTest, PlainEdgesAreNoPartsAndHaveNone)
{
    m_network->SetRoute(PathOfRecords({EdgeRecord(Edge('a', 'b'))}));
    SNetworkElement record = EdgeRecord(5);
    EXPECT_FALSE(m_network->ResolveElement(0, record));
    EXPECT_EQ(record.elementId, 5u);
    CMyUnkPtr<CNetElementsBrowserI> covered;
    EXPECT_FALSE(m_network->GetCoveredElements(0, covered));
    EXPECT_FALSE(covered);
}

// FindElement supplies a usable index although no route was set. The map does have a turn from ab
// to bc, but without a route the answer is false and the pointer stays null.
TEST_F(DirNetworkTest, EdgeTurnsBeforeAnyRouteAnswerFalse)
{
    std::uint32_t index = 0;
    m_network->FindElement(EdgeRecord(Edge('a', 'b')), index);
    CMyUnkPtr<CNetElementsBrowserI> turns;
    EXPECT_FALSE(m_network->GetEdgeTurns(index, turns));
    EXPECT_FALSE(turns);
}

} // namespace
