// The pushes of one route's cache values into the evaluators of a network-provided attribute
// collection, over a traversal result built by hand and the fake directions network.

#include "HandBuiltTraversal.h"
#include "core/CMyUnkWrap.h"
#include "network/CNetworkAttributeColl.h"
#include "network/CNetworkAttributeIm.h"
#include "network/CRVJunctionsCache.h"
#include "network/CRVPathCache.h"
#include "network/CRVTurnsCache.h"
#include "network/CacheValuePushes.h"
#include "route/CAttributeEvalBase.h"
#include "support/route/FakeDirectionsNetwork.h"

#include <map>

namespace rovadel::host::tables_test
{
namespace
{
// An evaluator that keeps what is pushed into it.
class RecordingEval : public CAttributeEvalBase
{
  public:
    void SetDouble(std::uint32_t i, double value) override { values[i] = value; }
    std::map<std::uint32_t, double> values;
};

// The one-route traversal with an avoided "Toll" (HandBuiltTraversalFixture::BuildTollTraversal); a
// collection with "Length", "Toll" and "Minutes", each with a recording evaluator.
class CachePushesTest : public HandBuiltTraversalFixture
{
  protected:
    void SetUp() override
    {
        HandBuiltTraversalFixture::SetUp();
        BuildTollTraversal();
        m_attributes = MakeMyUnk<CNetworkAttributeColl>();
        for (const char16_t* name : {u"LENGTH", u"Toll", u"Minutes"})
        {
            CMyUnkPtr<RecordingEval> evaluator = MakeMyUnk<RecordingEval>();
            m_evaluators[name] = evaluator;
            m_attributes->Add(MakeMyUnk<CNetworkAttributeIm>(name, 1u, 1u),
                              CMyUnkPtr<CAttributeEvalI>(evaluator));
        }
        m_network = MakeMyUnk<test::FakeDirectionsNetwork>();
    }

    const std::map<std::uint32_t, double>& Pushed(const char16_t* name)
    {
        return m_evaluators.at(name)->values;
    }

    CMyUnkPtr<CNetworkAttributeColl> m_attributes;
    std::map<std::u16string, CMyUnkPtr<RecordingEval>> m_evaluators;
    CMyUnkPtr<test::FakeDirectionsNetwork> m_network;
};

// An entry whose name the collection lacks is skipped, and the entries after it are still
// pushed; names compare ignoring case; a route the cache never saw pushes nothing.
TEST_F(CachePushesTest, PathPushSkipsOnlyTheEntryWithAMissingName)
{
    CMyUnkPtr<CRVPathCache> cache = MakeMyUnk<CRVPathCache>(m_wrap);
    for (const char16_t* name : {u"Length", u"Unknown", u"Minutes"})
    {
        const std::int32_t a = cache->AddAttribute(0, 1.0, name, false);
        SRVPathRouteItem& item = CRVPathCache::AppendRouteItem(cache->GetAttributes()[a], 4);
        item.values.SetSize(3);
        for (std::int32_t p = 0; p < 3; ++p)
            item.values[p] = 10.0 * (a + 1) + p;
    }
    PushPathCacheValues(*cache, 4, *m_attributes);
    EXPECT_EQ((std::map<std::uint32_t, double>{{0, 10.0}, {1, 11.0}, {2, 12.0}}),
              Pushed(u"LENGTH"));
    EXPECT_EQ((std::map<std::uint32_t, double>{{0, 30.0}, {1, 31.0}, {2, 32.0}}),
              Pushed(u"Minutes"));
    EXPECT_TRUE(Pushed(u"Toll").empty());

    m_evaluators.at(u"LENGTH")->values.clear();
    PushPathCacheValues(*cache, 5, *m_attributes);
    EXPECT_TRUE(Pushed(u"LENGTH").empty());
}

// Junction values go to each route element's from junction; a junction the traversal result
// lacks is recorded and pushed as 0.0.
TEST_F(CachePushesTest, JunctionPushGoesToTheFromJunctions)
{
    CMyUnkPtr<CRVJunctionsCache> cache = MakeMyUnk<CRVJunctionsCache>(m_wrap);
    std::uint32_t column = 0;
    ASSERT_TRUE(CRVResultWrap::FindAttributeColumn(m_wrap->GetColumns(ERVColumnSet::Junction),
                                                   u"Toll", &column));
    cache->AddAttribute(column, u"Toll");
    cache->AddAttribute(column, u"Nowhere");
    cache->AddJunction(Key(1, -1), 4, 0);
    cache->AddJunction(Key(2, 8), 4, 1);
    cache->AddJunction(Key(9, 9), 4, 2); // not in the traversal result
    for (std::uint32_t p = 0; p < 3; ++p)
        m_network->SetEdgeJunctions(p, 100 + p, 101 + p);
    PushJunctionCacheValues(*cache, 4, *m_attributes, *m_network);
    EXPECT_EQ((std::map<std::uint32_t, double>{{100, 0.0}, {101, 1.0}, {102, 0.0}}),
              Pushed(u"Toll"));
    m_evaluators.at(u"Toll")->values.clear();
    PushJunctionCacheValues(*cache, 3, *m_attributes, *m_network);
    EXPECT_TRUE(Pushed(u"Toll").empty());
}

// Only turns the traversal result had are pushed, at the element index FindElement gives their
// turn record; the turn id map is emptied first and then maps each pushed turn's element id.
TEST_F(CachePushesTest, TurnPushFillsTheTurnIdMap)
{
    CMyUnkPtr<CRVTurnsCache> cache = MakeMyUnk<CRVTurnsCache>();
    std::uint32_t column = 0;
    ASSERT_TRUE(CRVResultWrap::FindAttributeColumn(m_wrap->GetColumns(ERVColumnSet::Turn), u"Toll",
                                                   &column));
    cache->AddAttribute(column, u"Toll");
    cache->SetResultWrap(m_wrap);
    cache->AddTurn(Key(1, 70), 4, 1);
    cache->AddTurn(Key(6, 71), 4, 2); // not in the traversal result
    const std::uint32_t before = m_network->GetRecordCount();

    CMyIntMap<std::uint32_t> turnIds;
    turnIds[999] = 5;
    PushTurnCacheValues(*cache, 4, *m_attributes, *m_network, turnIds);
    EXPECT_EQ(nullptr, turnIds.FindValue(999));
    EXPECT_EQ(nullptr, turnIds.FindValue(71));
    const std::uint32_t* index = turnIds.FindValue(70);
    ASSERT_NE(nullptr, index);
    EXPECT_EQ(before, *index); // appended behind the records the network had
    SNetworkElement record;
    m_network->GetRouteElement(*index, record);
    EXPECT_EQ(kElementKindTurn, record.kind);
    EXPECT_EQ(70u, record.elementId);
    EXPECT_EQ((std::map<std::uint32_t, double>{{*index, 1.0}}), Pushed(u"Toll"));
    EXPECT_EQ(before + 1, m_network->GetRecordCount());

    // A route the cache never saw: the map is emptied all the same, nothing pushed.
    m_evaluators.at(u"Toll")->values.clear();
    PushTurnCacheValues(*cache, 8, *m_attributes, *m_network, turnIds);
    EXPECT_EQ(nullptr, turnIds.FindValue(70));
    EXPECT_TRUE(Pushed(u"Toll").empty());
}
} // namespace
} // namespace rovadel::host::tables_test
