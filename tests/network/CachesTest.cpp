// The per-solve junction, turn and path caches over a traversal result built by hand.

#include "HandBuiltTraversal.h"
#include "core/CMyUnkWrap.h"
#include "network/CRVJunctionsCache.h"
#include "network/CRVPathCache.h"
#include "network/CRVTurnsCache.h"

namespace rovadel::host::tables_test
{
namespace
{
// The one-route traversal with an avoided "Toll" (HandBuiltTraversalFixture::BuildTollTraversal).
class CachesTest : public HandBuiltTraversalFixture
{
  protected:
    void SetUp() override
    {
        // The columns are looked up through m_wrap, so the traversal must be built first. A failed
        // ASSERT here keeps the test body from running with a column that was not found.
        HandBuiltTraversalFixture::SetUp();
        BuildTollTraversal();
        ASSERT_TRUE(CRVResultWrap::FindAttributeColumn(m_wrap->GetColumns(ERVColumnSet::Junction),
                                                       u"Toll", &m_junctionColumn));
        ASSERT_TRUE(CRVResultWrap::FindAttributeColumn(m_wrap->GetColumns(ERVColumnSet::Turn),
                                                       u"Toll", &m_turnColumn));
    }

    // Junctions and turns have separate column sets, so "Toll" needs a column index for each.
    std::uint32_t m_junctionColumn = 0;
    std::uint32_t m_turnColumn = 0;
};

TEST_F(CachesTest, JunctionValuesByRoutePosition)
{
    CMyUnkPtr<CRVJunctionsCache> cache = MakeMyUnk<CRVJunctionsCache>(m_wrap);
    cache->AddAttribute(m_junctionColumn, u"Toll");
    cache->AddJunction(Key(1, -1), 5, 0);
    cache->AddJunction(Key(2, 8), 5, 1);
    // A junction the traversal result lacks is recorded as 0.0.
    cache->AddJunction(Key(9, 9), 5, 3);
    // Position 0 starts the next route.
    cache->AddJunction(Key(2, 8), 6, 0);

    // The lookups below pass the entry's own memo fields, so the entry is held by reference and
    // the memo can be checked afterwards.
    SRVJunctionCacheEntry& entry = cache->GetEntries()[0];
    EXPECT_TRUE(entry.name == u"Toll");
    ASSERT_EQ(2, entry.routes.GetSize());
    auto* five = FindRVCacheRouteItem(entry.routes, entry.memoRouteId, entry.memoItem, 5u);
    ASSERT_NE(nullptr, five);
    // The highest position written is 3, which makes four values, although only positions 0, 1 and
    // 3 were added.
    ASSERT_EQ(4, five->values.GetSize());
    EXPECT_EQ(0.0, five->values[0]);
    EXPECT_EQ(1.0, five->values[1]);
    EXPECT_EQ(0.0, five->values[2]); // never written
    EXPECT_EQ(0.0, five->values[3]);
    // Room is reserved far beyond the four values in use.
    EXPECT_GE(five->values.GetCapacity(), 512);
    // The memo names the route looked up last, although route 6 was the last one added.
    EXPECT_EQ(5, entry.memoRouteId);
    auto* six = FindRVCacheRouteItem(entry.routes, entry.memoRouteId, entry.memoItem, 6u);
    ASSERT_NE(nullptr, six);
    EXPECT_EQ(1.0, six->values[0]);
    // Route 6 is the second item in routes, so its remembered index is 1.
    EXPECT_EQ(1u, entry.memoItem);
    // This follows the last junction added, which was at position 0 of route 6.
    EXPECT_EQ(0, entry.lastPosition);
    // A route the cache never saw has no item.
    EXPECT_EQ(nullptr, FindRVCacheRouteItem(entry.routes, entry.memoRouteId, entry.memoItem, 7u));

    // The values outlive the wrap.
    cache->ReleaseResultWrap();
    EXPECT_FALSE(cache->GetResultWrap());
    EXPECT_EQ(1.0, cache->GetEntries()[0].routes[0].values[1]);
}

TEST_F(CachesTest, TurnValuesWithFoundFlagsAndNewRoutes)
{
    CMyUnkPtr<CRVTurnsCache> cache = MakeMyUnk<CRVTurnsCache>();
    cache->AddAttribute(m_turnColumn, u"Toll");
    // Both entries read the same column, so the loop below can expect one AddTurn call to fill
    // them alike.
    cache->AddAttribute(m_turnColumn, u"Toll again");
    // This cache is made without a traversal result and must get it before the first AddTurn,
    // which takes the turn's value from there.
    cache->SetResultWrap(m_wrap);
    EXPECT_TRUE(cache->IsNewRoute());
    cache->AddTurn(Key(1, 70), 5, 1);
    EXPECT_FALSE(cache->IsNewRoute());
    // A turn the traversal result lacks: found 0, value 0, its element id kept.
    cache->AddTurn(Key(4, 71), 5, 2);
    // Route 5 had its first turn at position 1, so position 0 cannot be relied on to mark the
    // start of a route. The flag is set before the first turn of route 6 instead.
    cache->SetNewRoute(true);
    cache->AddTurn(Key(1, 70), 6, 0);

    for (SRVTurnCacheEntry& entry : cache->GetEntries())
    {
        ASSERT_EQ(2, entry.routes.GetSize());
        const auto& five = entry.routes[0];
        EXPECT_EQ(5u, five.routeId);
        ASSERT_EQ(3, five.values.GetSize());
        // No turn was added at position 0. The found flag tells such a gap, or a missing turn,
        // from a turn whose value really is 0.
        EXPECT_EQ(0, five.values[0].found);
        EXPECT_EQ(1, five.values[1].found);
        EXPECT_EQ(1.0, five.values[1].value);
        EXPECT_EQ(70u, five.values[1].turnElementId);
        EXPECT_EQ(0, five.values[2].found);
        EXPECT_EQ(0.0, five.values[2].value);
        EXPECT_EQ(71u, five.values[2].turnElementId);
        EXPECT_EQ(6u, entry.routes[1].routeId);
        EXPECT_EQ(1, entry.routes[1].values[0].found);
        EXPECT_EQ(0, entry.lastPosition);
    }
}

TEST_F(CachesTest, PathCacheRouteItems)
{
    CMyUnkPtr<CRVPathCache> cache = MakeMyUnk<CRVPathCache>(m_wrap);
    // AddAttribute returns the index of the new entry, 0 and then 1.
    EXPECT_EQ(0, cache->AddAttribute(2, 0.5, u"Minutes", true));
    EXPECT_EQ(1, cache->AddAttribute(-1, 1.0, u"Toll", false));
    // Taken after both attributes are in, so the reference does not depend on whether adding one
    // moves the others.
    SRVPathCacheAttribute& minutes = cache->GetAttributes()[0];
    EXPECT_EQ(1u, minutes.accumulated);
    // No position has been written yet, so the last position is one before the first.
    EXPECT_EQ(-1, minutes.lastPosition);
    SRVPathRouteItem& item = CRVPathCache::AppendRouteItem(minutes, 9);
    // A new route item already has one value and one total, and its values grow in steps of 512.
    EXPECT_EQ(1, item.values.GetSize());
    EXPECT_EQ(1, item.totals.GetSize());
    EXPECT_EQ(512, item.values.GetGrowBy());
    // The lookup answers the stored item itself, not a copy.
    EXPECT_EQ(&minutes.routes[0], CRVPathCache::FindRouteItem(minutes, 9));
    EXPECT_EQ(nullptr, CRVPathCache::FindRouteItem(minutes, 10));
    // Route items belong to one attribute: route 9 was appended to "Minutes" only, so "Toll" does
    // not know it.
    EXPECT_EQ(nullptr, CRVPathCache::FindRouteItem(cache->GetAttributes()[1], 9));
}
} // namespace
} // namespace rovadel::host::tables_test
