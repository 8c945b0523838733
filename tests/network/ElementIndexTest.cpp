/*
 * Checks the index that gives network elements small numbers, and the storage that turns such a
 * number back into a loaded network element. A route's records take the numbers of their path
 * positions, and FindOrAdd returns the number of an equal record or appends a new one behind them.
 * Equality and hash are tested first because the lookup rests on both. The storage tests share one
 * CNetworkIDConvertor with the storage, so a record has to be registered there before QueryElement
 * can be asked for its number.
 */
#include "core/CMyUnkWrap.h"
#include "host/network/NetworkQuery.h"
#include "network/CNetworkElementsStorage.h"
#include "network/CNetworkIDConvertor.h"
#include "support/network/NetworkBuilder.h"
#include "support/route/FakeDirectionsNetwork.h"
#include "support/route/PathBuilder.h"

#include <gtest/gtest.h>
#include <optional>
#include <stdexcept>
#include <vector>

namespace
{
using rovadel::test::EdgeRecord;
using rovadel::test::JunctionRecord;
using rovadel::test::PathOfRecords;
using rovadel::test::TurnRecord;

// Works on a copy, so the record passed in keeps its span and flag. The fractions are left as
// given; the flag alone makes them irrelevant when comparing.
SNetworkElement AnyPosition(SNetworkElement record, std::uint32_t enclosing)
{
    record.anyPosition = 1;
    record.enclosingEdgeId = enclosing;
    return record;
}

TEST(NetworkElementIdentity, RuleAndHash)
{
    struct Case
    {
        const char* name;
        SNetworkElement a;
        SNetworkElement b;
        bool same;
    };
    // Equal in id, direction and span to the record it is compared with, and different in the
    // three fields set below, which must not count.
    SNetworkElement otherTail = EdgeRecord(5, 1, 0.2, 0.4);
    otherTail.traversalId = 99;
    otherTail.sourceId = 3;
    otherTail.enclosingEdgeId = 12;
    const Case cases[] = {
        {"junction and edge with one id", JunctionRecord(5), EdgeRecord(5), false},
        {"junction and turn with one id", JunctionRecord(5), TurnRecord(5), false},
        {"along 1 and 0", EdgeRecord(5, 1), EdgeRecord(5, 0), false},
        {"two spans of one edge", EdgeRecord(5, 1, 0.0, 0.5), EdgeRecord(5, 1, 0.5, 1.0), false},
        {"same span", EdgeRecord(5, 1, 0.2, 0.4), EdgeRecord(5, 1, 0.2, 0.4), true},
        {"ids and source take no part", EdgeRecord(5, 1, 0.2, 0.4), otherTail, true},
        {"any position on either", EdgeRecord(5, 1, 0.0, 0.5),
         AnyPosition(EdgeRecord(5, 1, 0.7, 0.9), 1), true},
        {"any position keeps the direction", EdgeRecord(5, 1), AnyPosition(EdgeRecord(5, 0), 1),
         false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(IsSameNetworkElement(c.a, c.b), c.same);
        // The rule has to hold both ways round, as either the stored or the requested record may
        // carry the any-position flag.
        EXPECT_EQ(IsSameNetworkElement(c.b, c.a), c.same);
        // Equal records must share a hash, or the lookup would search the wrong chain. As an
        // any-position record equals every span of its edge and direction, the fractions cannot
        // enter the hash.
        if (c.same)
        {
            EXPECT_EQ(HashNetworkElement(c.a), HashNetworkElement(c.b));
        }
    }
    // Worked out, 1 + 40 + 4 = 45: direction 1, id 5 times 8, and a part that is the same for both
    // edges here. In the next line the id times 8 keeps only its low 32 bits, 0xFFFFFFF8, and
    // direction 0 adds nothing, giving 0xFFFFFFFC.
    EXPECT_EQ(HashNetworkElement(EdgeRecord(5, 1)), 1u + 5u * 8u + 2u * 2u);
    EXPECT_EQ(HashNetworkElement(EdgeRecord(0xFFFFFFFFu, 0)), 0xFFFFFFF8u + 4u); // wraps
}

class ElementIndexTest : public ::testing::Test
{
  protected:
    CMyUnkPtr<CNetworkIDConvertor> m_index = MakeMyUnk<CNetworkIDConvertor>();
};

TEST_F(ElementIndexTest, RouteElementsTakeTheirPathIndices)
{
    // The size before a route is set; SetRoute then picks a new one from the number of path
    // elements, here 4 * 3 + 1 = 13.
    EXPECT_EQ(m_index->GetBucketCount(), 17u);
    m_index->SetRoute(
        PathOfRecords({EdgeRecord(5, 1, 0.0, 0.5), EdgeRecord(5, 1, 0.5, 1.0), EdgeRecord(6, 0)}));
    EXPECT_EQ(m_index->GetRecordCount(), 3u);
    EXPECT_EQ(m_index->GetBucketCount(), 13u); // 4n + 1
    // Both spans of edge 5 hash alike, so only the comparison of fractions leads to 1 rather than
    // 0.
    EXPECT_EQ(m_index->FindOrAdd(EdgeRecord(5, 1, 0.5, 1.0)), 1u);
    EXPECT_EQ(m_index->FindOrAdd(EdgeRecord(6, 0)), 2u);
    // Met later: appended behind the route, and the same record asked twice stays one element.
    EXPECT_EQ(m_index->FindOrAdd(JunctionRecord(5)), 3u);
    // Edge 6 is on the route with direction 0; the opposite direction is another element and gets
    // the next free number.
    EXPECT_EQ(m_index->FindOrAdd(EdgeRecord(6, 1)), 4u);
    EXPECT_EQ(m_index->FindOrAdd(JunctionRecord(5)), 3u);
    EXPECT_EQ(m_index->GetRecordCount(), 5u);
    EXPECT_EQ(m_index->GetRecord(3).kind, kElementKindJunction);
}

TEST_F(ElementIndexTest, EmptyRouteHasOneBucketAndStillAppends)
{
    m_index->SetRoute(PathOfRecords({}));
    EXPECT_EQ(m_index->GetRecordCount(), 0u);
    // 4 * 0 + 1 = 1. The one bucket keeps the lookup possible, and with every record in one chain,
    // edge 9 and junction 9 are told apart by comparison alone.
    EXPECT_EQ(m_index->GetBucketCount(), 1u);
    EXPECT_EQ(m_index->FindOrAdd(EdgeRecord(9)), 0u);
    EXPECT_EQ(m_index->FindOrAdd(JunctionRecord(9)), 1u);
    EXPECT_EQ(m_index->FindOrAdd(EdgeRecord(9)), 0u);
}

TEST_F(ElementIndexTest, TwoEqualRouteRecordsKeepTheirSlotsAndTheLaterIndexWins)
{
    SNetworkElement first = EdgeRecord(5);
    first.traversalId = 1;
    SNetworkElement second = EdgeRecord(5);
    second.traversalId = 2;
    // Numbers equal path positions, so a repeated element may not be merged with the earlier one:
    // that would shift everything behind it.
    m_index->SetRoute(PathOfRecords({first, EdgeRecord(6), second}));
    EXPECT_EQ(m_index->GetRecord(0).traversalId, 1u);
    EXPECT_EQ(m_index->GetRecord(2).traversalId, 2u);
    // The lookup can return just one of the two equal records, and it is the later one, 2,
    // although slot 0 still holds the first.
    EXPECT_EQ(m_index->FindOrAdd(EdgeRecord(5)), 2u);
}

TEST_F(ElementIndexTest, AnyPositionRecordTakesOverAnAppendedRecord)
{
    m_index->SetRoute(PathOfRecords({EdgeRecord(5)}));
    // The route fills number 0, so this edge is appended as 1. Being appended is what allows its
    // record to be changed below.
    const std::uint32_t part = m_index->FindOrAdd(EdgeRecord(8, 1, 0.2, 0.3));
    ASSERT_EQ(part, 1u);
    // The number stays the same; the stored record takes over only the flag and the enclosing edge
    // id.
    EXPECT_EQ(m_index->FindOrAdd(AnyPosition(EdgeRecord(8, 1, 0.0, 1.0), 77)), part);
    const SNetworkElement& stored = m_index->GetRecord(part);
    EXPECT_EQ(stored.anyPosition, 1u);
    EXPECT_EQ(stored.enclosingEdgeId, 77u);
    EXPECT_EQ(stored.fromFraction, 0.2); // the fractions stay
    EXPECT_EQ(stored.toFraction, 0.3);
    // From now on the stored record matches any span of its edge.
    EXPECT_EQ(m_index->FindOrAdd(EdgeRecord(8, 1, 0.6, 0.9)), part);
}

TEST_F(ElementIndexTest, AnyPositionRecordLeavesARouteElementsRecordAlone)
{
    // Two spans of one edge on the route: the any-position record matches the first met in the
    // chain, but a route element must not take over the flag: it would pass the end test at a
    // junction it does not reach and match later records of other spans of its edge.
    m_index->SetRoute(PathOfRecords({EdgeRecord(5, 1, 0.0, 0.5), EdgeRecord(5, 1, 0.5, 1.0)}));
    const std::uint32_t matched = m_index->FindOrAdd(AnyPosition(EdgeRecord(5, 1), 40));
    // Either span may be met first in the chain, so the test accepts 0 or 1 and only rules out a
    // newly appended record.
    ASSERT_LT(matched, 2u);
    for (std::uint32_t i = 0; i < 2; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(m_index->GetRecord(i).anyPosition, 0u);
        EXPECT_EQ(m_index->GetRecord(i).enclosingEdgeId, kNoElementId);
    }
    EXPECT_EQ(m_index->GetRecord(0).toFraction, 0.5); // still ends mid-edge
    // Another span of the edge is a new element, not one of the route's.
    EXPECT_EQ(m_index->FindOrAdd(EdgeRecord(5, 1, 0.2, 0.7)), 2u);
}

TEST_F(ElementIndexTest, ClearEmptiesTheIndexAndReleasesThePath)
{
    m_index->SetRoute(PathOfRecords({EdgeRecord(5), EdgeRecord(6)}));
    // The index holds on to the path it was given until Clear.
    EXPECT_TRUE(m_index->GetPath());
    m_index->Clear();
    EXPECT_FALSE(m_index->GetPath());
    EXPECT_EQ(m_index->GetRecordCount(), 0u);
    EXPECT_EQ(m_index->FindOrAdd(EdgeRecord(6)), 0u); // a route record is now appended first
}

TEST_F(ElementIndexTest, IndexNeverGivenOutThrowsInsteadOfReadingPastTheRecords)
{
    m_index->SetRoute(PathOfRecords({EdgeRecord(5)}));
    // 1 is just past the only record, 4 is a valid bucket number (there are 4 * 1 + 1 = 5) but no
    // record, and the last is the largest possible value.
    for (const std::uint32_t i : {1u, 4u, 0xFFFFFFFFu})
    {
        SCOPED_TRACE(i);
        try
        {
            m_index->GetRecord(i);
            ADD_FAILURE() << "no exception";
        }
        catch (const std::runtime_error& error)
        {
            EXPECT_STREQ(error.what(), "Not implemented");
        }
    }
}

// A path that refuses its elements.
class RefusingPath : public CPathI
{
  public:
    std::uint32_t GetID() const override { return 0; }
    const char16_t* GetName() const override { return u""; }
    // A count above zero makes SetRoute ask for an element, which GetElement then refuses.
    std::uint32_t GetElementCount() const override { return 2; }
    bool GetElement(std::uint32_t, CMyUnkPtr<CPathElementI>&) const override { return false; }
    void
    GetJunctions(std::uint32_t, CMyUnkPtr<CPathElementI>&, CMyUnkPtr<CPathElementI>&) const override
    {
    }
    bool GetTurn(std::uint32_t, CMyUnkPtr<CPathElementI>&) const override { return false; }
    bool GetStops(CMyUnkPtr<CDirStopsCollI>&) const override { return false; }
    bool GetOptionalValue(SNullableDouble&) const override { return false; }
    // Returns the address of a member, so the pointer is not null and lives as long as the path,
    // though the CMyUnkPtr behind it is empty.
    const CMyUnkPtr<CDirectionsI>* GetDirections() const override { return &m_directions; }
    void SetDirections(CMyUnkPtr<CDirectionsI>) override {}

  private:
    CMyUnkPtr<CDirectionsI> m_directions;
};

TEST_F(ElementIndexTest, PathThatRefusesAnElementThrowsNotImplemented)
{
    const CMyUnkPtr<CPathI> path = MakeMyUnk<RefusingPath>();
    try
    {
        m_index->SetRoute(path);
        ADD_FAILURE() << "no exception";
    }
    catch (const std::runtime_error& error)
    {
        EXPECT_STREQ(error.what(), "Not implemented");
    }
}

// The storage over an ASCII-map network: a-b is digitized from a.
class ElementsStorageTest : public ::testing::Test
{
  protected:
    // The order matters: the lookup and the query need the built dataset, and Init needs the
    // query. A failed ASSERT here keeps gtest from running the test body.
    void SetUp() override
    {
        m_net.Map(R"(
            a-------b
                    |
                    c
        )",
                  10.0);
        m_net.Way("ab");
        m_net.Way("bc");
        m_net.Turn("abc");
        m_dataset = m_net.Build();
        ASSERT_TRUE(m_dataset);
        m_lookup.emplace(m_dataset.Get(), m_net);
        ASSERT_TRUE(SUCCEEDED(m_dataset.As(m_query)));
        ASSERT_TRUE(m_storage->Init(m_query.Get(), m_index));
    }

    // Returns the number in m_index, not the network's edge id, and registers the record on first
    // use. No route is set in this fixture, so numbers start at 0.
    std::uint32_t Edge(char a, char b, std::uint32_t along)
    {
        return m_index->FindOrAdd(
            EdgeRecord(static_cast<std::uint32_t>(m_lookup->Edge(a, b)), along));
    }

    // Members are destroyed in reverse order, so the storage goes before the index, query and
    // dataset it was set up with.
    rovadel::test::NetworkBuilder m_net;
    ComPtr<rovadel::host::INetworkDataset> m_dataset;
    ComPtr<rovadel::host::INetworkQuery> m_query;
    std::optional<rovadel::test::NetworkLookup> m_lookup;
    CMyUnkPtr<CNetworkIDConvertor> m_index = MakeMyUnk<CNetworkIDConvertor>();
    CMyUnkPtr<CNetworkElementsStorage> m_storage = MakeMyUnk<CNetworkElementsStorage>();
};

TEST_F(ElementsStorageTest, EdgeIsLoadedInTheRecordsDirection)
{
    using namespace rovadel::host;
    for (const std::uint32_t along : {1u, 0u})
    {
        SCOPED_TRACE(along);
        ComPtr<INetworkElement> element;
        ASSERT_TRUE(m_storage->QueryElement(Edge('a', 'b', along), element));
        ComPtr<INetworkEdge> edge = element.As<INetworkEdge>();
        ASSERT_TRUE(edge);
        // Both directions are loaded into the same object, so an element from an earlier query
        // changes with the next query of its kind.
        EXPECT_EQ(edge.Get(), m_storage->GetEdge()); // the reusable element
        std::int32_t direction = 0;
        ASSERT_EQ(S_OK, edge->get_Direction(&direction));
        EXPECT_EQ(direction, along != 0 ? kEdgeAlong : kEdgeAgainst);
        std::int32_t eid = 0;
        edge->get_EID(&eid);
        // The id is the same for both passes; the direction is reported separately.
        EXPECT_EQ(eid, m_lookup->Edge('a', 'b'));
    }
}

TEST_F(ElementsStorageTest, JunctionAndTurnLoadIntoTheirReusableElements)
{
    using namespace rovadel::host;
    ComPtr<INetworkElement> element;
    const std::uint32_t b =
        m_index->FindOrAdd(JunctionRecord(static_cast<std::uint32_t>(m_lookup->Junction('b'))));
    ASSERT_TRUE(m_storage->QueryElement(b, element));
    // The cast brings both sides to the same interface, since pointers to different interfaces of
    // one object need not be equal.
    EXPECT_EQ(element.Get(), static_cast<INetworkElement*>(m_storage->GetJunction(0)));
    std::int32_t eid = 0;
    element->get_EID(&eid);
    EXPECT_EQ(eid, m_lookup->Junction('b'));

    std::int32_t turns = 0;
    ASSERT_EQ(S_OK, m_query->get_ElementCount(kElementTurn, &turns));
    // With exactly one turn in the network, the literal id 1 below can stand for it.
    ASSERT_EQ(turns, 1);
    ASSERT_TRUE(m_storage->QueryElement(m_index->FindOrAdd(TurnRecord(1)), element));
    EXPECT_EQ(element.Get(), static_cast<INetworkElement*>(m_storage->GetTurn()));
}

TEST_F(ElementsStorageTest, KindNoneAndUnknownIdsAnswerFalse)
{
    ComPtr<rovadel::host::INetworkElement> element;
    // FindOrAdd gives a number to any record, even one of no kind or, below, one whose edge is not
    // in the network. Only the storage finds out, and it leaves the pointer empty.
    EXPECT_FALSE(m_storage->QueryElement(m_index->FindOrAdd(SNetworkElement()), element));
    EXPECT_FALSE(m_storage->QueryElement(m_index->FindOrAdd(EdgeRecord(999)), element));
    EXPECT_FALSE(element);
}

} // namespace
