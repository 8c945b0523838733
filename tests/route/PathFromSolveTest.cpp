// The test path builder on a host solve: what the route model holds after a route builder ran.

#include "solver/SolverTestSupport.h"
#include "support/route/PathBuilder.h"

#include <gtest/gtest.h>
#include <vector>

namespace rovadel::host::solvertest
{
namespace
{

// a-b-c is one feature, b-d another; e-d is digitized from e, so the route runs against it.
class PathFromSolveTest : public SolverFixture
{
  protected:
    void SetUp() override
    {
        m_net.Map(R"(
            a-------b-------c
                    |
                    |
                    d-------e
        )",
                  10.0);
        m_net.Way("abc");
        m_net.Way("bd");
        m_net.Way("ed");
        m_net.Turn("abd");
        Open();
        Add(u"Stops", Between('a', 'b', 0.5), {{u"Name", u"One"}});
        Add(u"Stops", Between('b', 'd', 0.5), {{u"Name", u"Via"}, {u"LocationType", 1}});
        Add(u"Stops", Between('d', 'e', 0.5), {{u"Name", u"Two"}});
        ASSERT_EQ(S_OK, Solve());
    }
};

struct ExpectedEdge
{
    char a;
    char b;
    std::uint32_t along;
    double fromPercent;
    double toPercent;
    double sourceFrom;
    double sourceTo;
    std::uint32_t stop;
};

TEST_F(PathFromSolveTest, EdgesJunctionsAndTheTurnOfAThreeStopRoute)
{
    const CMyUnkPtr<CRouteIm> route = test::BuildRouteFromSolve(Result().Get(), {1});
    ASSERT_EQ(route->GetPathCount(), 1u);
    CMyUnkPtr<CPathI> path;
    ASSERT_TRUE(route->GetPath(0, path));
    EXPECT_EQ(path->GetID(), 1u);

    // a-b is half of "abc"; the stops lie halfway along a-b, b-d and d-e.
    const ExpectedEdge expected[] = {
        {'a', 'b', 1, 50.0, 100.0, 25.0, 50.0, 0},
        {'b', 'd', 1, 0.0, 50.0, 0.0, 50.0, 0},
        {'b', 'd', 1, 50.0, 100.0, 50.0, 100.0, 1},
        {'d', 'e', 0, 0.0, 50.0, 100.0, 50.0, 1},
    };
    ASSERT_EQ(path->GetElementCount(), 4u);
    for (std::uint32_t i = 0; i < 4; ++i)
    {
        const ExpectedEdge& x = expected[i];
        SCOPED_TRACE(i);
        CMyUnkPtr<CPathElementI> element;
        ASSERT_TRUE(path->GetElement(i, element));
        EXPECT_EQ(element->GetElementType(), kElementKindEdge);
        std::uint32_t id = 0;
        ASSERT_TRUE(element->GetElementID(id));
        EXPECT_EQ(static_cast<std::int32_t>(id), EdgeOf(x.a, x.b));
        EXPECT_EQ(element->GetDirection(), x.along);
        EXPECT_NEAR(element->GetFromPosition(), x.fromPercent, 1e-9);
        EXPECT_NEAR(element->GetToPosition(), x.toPercent, 1e-9);
        EXPECT_NEAR(element->GetSourceFromPosition(), x.sourceFrom, 1e-9);
        EXPECT_NEAR(element->GetSourceToPosition(), x.sourceTo, 1e-9);
        EXPECT_EQ(element->GetStopIndex(), x.stop);
        std::uint32_t oid = 0;
        ASSERT_TRUE(element->GetSourceOID(oid));
        EXPECT_EQ(static_cast<std::int32_t>(oid), m_net.WayOid(x.a, x.b));
        std::uint32_t source = 0;
        ASSERT_TRUE(element->GetSourceID(source));
        EXPECT_EQ(element->GetElementRecord()->sourceId, source);
        EXPECT_NE(element->GetElementRecord()->traversalId, kNoElementId);
    }

    // n + 1 junctions: the stops and the network junctions between the edges.
    const std::int32_t junctions[] = {-1, m_lookup->Junction('b'), -1, m_lookup->Junction('d'), -1};
    for (std::uint32_t i = 0; i < 4; ++i)
    {
        SCOPED_TRACE(i);
        CMyUnkPtr<CPathElementI> start;
        CMyUnkPtr<CPathElementI> end;
        path->GetJunctions(i, start, end);
        ASSERT_TRUE(start);
        ASSERT_TRUE(end);
        std::uint32_t id = 0;
        ASSERT_TRUE(start->GetElementID(id));
        EXPECT_EQ(static_cast<std::int32_t>(id), junctions[i]);
        ASSERT_TRUE(end->GetElementID(id));
        EXPECT_EQ(static_cast<std::int32_t>(id), junctions[i + 1]);
        EXPECT_EQ(start->GetElementType(), kElementKindJunction);
        EXPECT_EQ(start->GetFromPosition(), 0.0);
        EXPECT_EQ(start->GetToPosition(), 100.0);
    }

    // The turn from a-b into b-d is recorded under the edge it leaves.
    CMyUnkPtr<CPathElementI> turn;
    ASSERT_TRUE(path->GetTurn(0, turn));
    EXPECT_EQ(turn->GetElementType(), kElementKindTurn);
    for (std::uint32_t i = 1; i < 4; ++i)
        EXPECT_FALSE(path->GetTurn(i, turn)) << i;
}

} // namespace
} // namespace rovadel::host::solvertest
