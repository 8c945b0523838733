// The route model of host solves on ASCII maps: one path per route with its edge, junction and
// turn elements in travel order, its stops read from their rows, and the path cache's values.

#include "agents/RouteInput.h"

#include "agents/SAgentCoreValues.h"
#include "agents/StopReading.h"
#include "core/CMyUnkWrap.h"
#include "generator/CDirStopIm.h"
#include "host/import/NetworkRoute.h"
#include "host/solver/SolverTestSupport.h"
#include "network/SRestrictionAttributeList.h"
#include "route/CPathElementI.h"
#include "support/route/PathContents.h"

#include <cmath>
#include <string>

namespace rovadel::host::solvertest
{
namespace
{
using rovadel::test::ElementOf;
using rovadel::test::Legs;
using rovadel::test::StopsOf;

// Copies each UTF-16 unit into one char, which keeps the text intact for ASCII only. The route
// names compared here are ASCII, and a std::string can be printed in a failure message.
std::string Narrow(std::u16string_view text) { return std::string(text.begin(), text.end()); }

// The path cache holds lengths in miles.
constexpr double kMetresPerMile = 1609.33;

// Each test draws a map, opens it, adds stops and solves before it calls Build, because Build
// reads the result of that last solve. Build may run again on the same solve, so a test can change
// stored rows in between and see what the reader makes of them.
class RouteInputTest : public SolverFixture
{
  protected:
    // The route input of the last solve, with minutes as the time and metres as the length.
    SRouteInput Build(HRESULT expected = S_OK)
    {
        m_core.TimeAttributeName = u"Minutes";
        m_core.LengthAttributeName = u"Length";
        SRouteInput input;
        ComPtr<IUnknown> routes;
        // EXPECT instead of ASSERT, since googletest's ASSERT macros return without a value and so
        // do not compile in a function that returns one.
        EXPECT_EQ(S_OK, m_context->get_ClassByName(Text(u"Routes"), routes.Put()));
        EXPECT_EQ(expected, BuildRouteInput(m_core, m_context.Get(), m_dataset.Get(),
                                            Result().Get(), routes.As<ITable>().Get(),
                                            SRestrictionAttributeList(), input));
        return input;
    }

    // Tests pass the temporary from Build() and go on using the path once that temporary is gone,
    // so the returned pointer has to hold the path by itself.
    static CMyUnkPtr<CPathI> PathOf(const SRouteInput& input, std::uint32_t i)
    {
        CMyUnkPtr<CPathI> path;
        EXPECT_TRUE(input.route->GetPath(i, path));
        return path;
    }

    // The path cache's per-edge values of an attribute for route id.
    static std::vector<double> CachedValues(const SRouteInput& input,
                                            const char16_t* name,
                                            std::uint32_t routeId)
    {
        // Stays negative when the attribute is not found. The list then comes back empty, instead
        // of the attributes being indexed with -1.
        std::int32_t index = -1;
        EXPECT_TRUE(FindCumulativeAttributeByName(*input.pathCache, name, &index));
        std::vector<double> values;
        if (index < 0)
            return values;
        SRVPathCacheAttribute& attribute = input.pathCache->GetAttributes()[index];
        // Null when the attribute has no entry for this route. The caller then gets an empty list,
        // which its check of the size reports.
        const SRVPathRouteItem* item = CRVPathCache::FindRouteItem(attribute, routeId);
        if (item != nullptr)
            for (std::int32_t i = 0; i < item->values.GetSize(); ++i)
                values.push_back(item->values[i]);
        return values;
    }

    // Kept in the fixture and not local to Build, so that a test can hand it to BuildRouteInput
    // itself and read the pending error and message afterwards.
    SAgentCoreValues m_core;
};

// Four rows go in and three stops come out. The waypoint still cuts b-c in two, which makes five
// elements: the rest of a-b, two pieces of b-c, c-d up to 0.2 and c-d from 0.2 to 0.8. Only the
// last of them lies behind stop B and so in leg 1.
TEST_F(RouteInputTest, WaypointBetweenStopsStartsNoLegAndIsNoStopOfThePath)
{
    DrawMainStreetWithSideStreet();
    Open();
    const std::int32_t a = Add(u"Stops", Between('a', 'b', 0.5), {{u"Name", u"A"}});
    Add(u"Stops", Between('b', 'c', 0.5), {{u"Name", u"W"}, {u"LocationType", kLocationWaypoint}});
    const std::int32_t b = Add(u"Stops", Between('c', 'd', 0.2), {{u"Name", u"B"}});
    const std::int32_t c = Add(u"Stops", Between('c', 'd', 0.8), {{u"Name", u"C"}});
    ASSERT_EQ(S_OK, Solve());
    const SRouteInput input = Build();
    ASSERT_EQ(1u, input.route->GetPathCount());
    const CMyUnkPtr<CPathI> path = PathOf(input, 0);

    const auto stops = StopsOf(*path);
    ASSERT_EQ(3u, stops.size());
    // Pairs each name with the object id its Add returned. The waypoint's row lies between A and
    // B, so ids counted along the path would be wrong from B on.
    const std::pair<const char16_t*, std::int32_t> expected[] = {{u"A", a}, {u"B", b}, {u"C", c}};
    for (std::size_t i = 0; i < stops.size(); ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(expected[i].first, std::u16string(stops[i]->GetName()));
        EXPECT_EQ(static_cast<std::uint32_t>(expected[i].second), stops[i]->GetObjectId());
    }
    // a-b from A, b-c over the waypoint, c-d to B in leg 0; c-d from B to C in leg 1.
    EXPECT_EQ((std::vector<std::uint32_t>{0, 0, 0, 0, 1}), Legs(*path));
    CMyUnkPtr<CPathElementI> start;
    CMyUnkPtr<CPathElementI> end;
    // The last element is the one to ask: no edge follows it, so its end junction cannot come from
    // a next edge's start.
    path->GetJunctions(path->GetElementCount() - 1, start, end);
    ASSERT_TRUE(start && end);
    EXPECT_EQ(kElementKindJunction, end->GetElementType());
}

TEST_F(RouteInputTest, StopObjectIdIsItsInputRowsObjectIdNotItsPosition)
{
    DrawMainStreetWithSideStreet();
    Open();
    // Added first but visited second, so the order of the rows is the reverse of the order of
    // travel. An id taken from the position on the path would swap the two stops and fail the
    // checks below.
    const std::int32_t last = Add(u"Stops", Between('c', 'd', 0.5), {{u"Sequence", 2}});
    const std::int32_t first = Add(u"Stops", Between('a', 'b', 0.5), {{u"Sequence", 1}});
    ASSERT_EQ(S_OK, Solve());
    const auto stops = StopsOf(*PathOf(Build(), 0));
    ASSERT_EQ(2u, stops.size());
    EXPECT_EQ(static_cast<std::uint32_t>(first), stops[0]->GetObjectId());
    EXPECT_EQ(static_cast<std::uint32_t>(last), stops[1]->GetObjectId());
    // Both rows have no name.
    EXPECT_EQ(u"<Null>", std::u16string(stops[0]->GetName()));
}

// The first stop lies 80 from a, so the route runs from b towards a. Counted in travel order the
// piece starts at 100 - 80 = 20 and ends at 100 - 20 = 80, while the source positions stay counted
// from a and run down from 80 to 20. Direction 0 goes with this travel against the digitized line.
TEST_F(RouteInputTest, EdgeAgainstItsDigitizedDirectionGetsFractionsAndSourcePositionsInTravelOrder)
{
    m_net.Map("a----b", 20.0);
    m_net.Way("ab", rovadel::test::Tags().Name(u"Main"));
    Open();
    Add(u"Stops", Between('a', 'b', 0.8));
    Add(u"Stops", Between('a', 'b', 0.2));
    ASSERT_EQ(S_OK, Solve());
    const CMyUnkPtr<CPathI> path = PathOf(Build(), 0);
    ASSERT_EQ(1u, path->GetElementCount());
    const CMyUnkPtr<CPathElementI> edge = ElementOf(*path, 0);
    EXPECT_EQ(0u, edge->GetDirection());
    EXPECT_NEAR(20.0, edge->GetFromPosition(), 1e-6);
    EXPECT_NEAR(80.0, edge->GetToPosition(), 1e-6);
    EXPECT_NEAR(80.0, edge->GetSourceFromPosition(), 1e-6);
    EXPECT_NEAR(20.0, edge->GetSourceToPosition(), 1e-6);
}

TEST_F(RouteInputTest, EdgePieceOfZeroLengthAddsNoElementJunctionOrTurn)
{
    DrawMainStreetWithSideStreet();
    Open();
    Add(u"Stops", Between('a', 'b', 0.5));
    Add(u"Stops", Between('c', 'd', 0.5));
    ASSERT_EQ(S_OK, Solve());
    // The count before the change. Without it, the two elements found later would not show that a
    // piece was dropped.
    ASSERT_EQ(3u, PathOf(Build(), 0)->GetElementCount());
    // The traversal's middle edge row (b-c) made a piece of zero length.
    ComPtr<ITable> edges;
    ASSERT_EQ(S_OK, Result().As<ITraversalResultQuery>()->get_ElementTable(kTraversalEdges,
                                                                          edges.Put()));
    std::int32_t from = -1;
    std::int32_t to = -1;
    edges->FindField(Text(u"FromPosition"), &from);
    edges->FindField(Text(u"ToPosition"), &to);
    ComPtr<IRow> row;
    ASSERT_EQ(S_OK, edges->GetRow(2, row.Put()));
    Variant position;
    // Writing the row's own FromPosition into ToPosition gives the piece zero length wherever it
    // starts, so the test needs no knowledge of the stored numbers.
    ASSERT_EQ(S_OK, row->get_Value(from, position.Get()));
    ASSERT_EQ(S_OK, row->put_Value(to, *position));
    // The second Build reads the table again, so the change has to be stored in the row first.
    ASSERT_EQ(S_OK, row->Store());

    const SRouteInput input = Build();
    const CMyUnkPtr<CPathI> path = PathOf(input, 0);
    ASSERT_EQ(2u, path->GetElementCount());
    CMyUnkPtr<CPathElementI> turn;
    // Two edges remain, but no turn is given for index 1. The junctions of that element must still
    // both be there.
    EXPECT_FALSE(path->GetTurn(1, turn));
    CMyUnkPtr<CPathElementI> start;
    CMyUnkPtr<CPathElementI> end;
    path->GetJunctions(1, start, end);
    EXPECT_TRUE(start && end);
    // The cached values shrink together with the elements. A value kept for the dropped piece
    // would shift those after it against their elements.
    EXPECT_EQ(2u, CachedValues(input, u"Length", path->GetID()).size());
}

// The RouteName of the stops splits one solve into two routes. Each path has to carry its own
// stops and values, with nothing of the other route mixed in.
TEST_F(RouteInputTest, TwoRoutesOfOneSolveGiveTwoPathsWithTheirIdsNamesAndValues)
{
    DrawMainStreetWithSideStreet();
    Open();
    Add(u"Stops", Between('a', 'b', 0.5), {{u"RouteName", u"One"}});
    Add(u"Stops", Between('c', 'd', 0.5), {{u"RouteName", u"One"}});
    Add(u"Stops", Between('b', 'e', 0.5), {{u"RouteName", u"Two"}});
    Add(u"Stops", Between('a', 'b', 0.2), {{u"RouteName", u"Two"}});
    ASSERT_EQ(S_OK, Solve());
    const SRouteInput input = Build();
    ASSERT_EQ(2u, input.route->GetPathCount());
    for (std::uint32_t i = 0; i < 2; ++i)
    {
        SCOPED_TRACE(i);
        const CMyUnkPtr<CPathI> path = PathOf(input, i);
        const std::string name = Narrow(path->GetName());
        // The order of the two paths is not assumed, so either name is accepted at either index.
        EXPECT_TRUE(name == "One" || name == "Two") << name;
        EXPECT_EQ(2u, StopsOf(*path).size());
        // Each edge piece's own length, adding up to the route's total.
        const std::vector<double> metres = CachedValues(input, u"Length", path->GetID());
        // One value per element is what lets an element's index be used to find its value.
        ASSERT_EQ(path->GetElementCount(), metres.size());
        double sum = 0.0;
        for (const double m : metres)
        {
            EXPECT_GT(m, 0.0);
            sum += m;
        }
        // The path's id serves as the object id of its row in Routes, so a wrong id fails here
        // too. Route Two runs 20 m to b and 80 m along a-b: about 0.0124 and 0.0497 miles in the
        // cache, which scale back to 100 m.
        EXPECT_NEAR(Number(u"Routes", static_cast<std::int32_t>(path->GetID()), u"Total_Length"),
                    sum * kMetresPerMile, 1e-6);
    }
}

// The edge b-e appears twice in one path, so neither its id nor the junction b identifies a single
// pass. The values have to be kept by position along the path.
TEST_F(RouteInputTest, RouteRevisitingAJunctionKeepsEveryEdgesOwnCachedValue)
{
    DrawMainStreetWithSideStreet();
    Open();
    // Out to e and back past b to a-b: b is passed twice, b-e travelled both ways.
    Add(u"Stops", Between('b', 'c', 0.5));
    Add(u"Stops", Between('b', 'e', 0.8));
    Add(u"Stops", Between('a', 'b', 0.5));
    ASSERT_EQ(S_OK, Solve());
    const SRouteInput input = Build();
    ASSERT_EQ(1u, input.route->GetPathCount());
    const CMyUnkPtr<CPathI> path = PathOf(input, 0);
    EXPECT_EQ(3u, StopsOf(*path).size());
    ASSERT_EQ(4u, path->GetElementCount());
    // The stop on b-e ends leg 0, so the way out belongs to leg 0 and the way back over the same
    // edge to leg 1.
    EXPECT_EQ((std::vector<std::uint32_t>{0, 0, 1, 1}), Legs(*path));
    const std::vector<double> metres = CachedValues(input, u"Length", path->GetID());
    ASSERT_EQ(4u, metres.size());
    // 50 m to b, 32 m to the stop on b-e and back, 50 m to the stop on a-b.
    const double expected[] = {50.0, 32.0, 32.0, 50.0};
    for (std::size_t i = 0; i < 4; ++i)
        EXPECT_NEAR(expected[i], metres[i] * kMetresPerMile, 1e-6) << i;
    std::uint32_t first = 0;
    std::uint32_t again = 0;
    ElementOf(*path, 1)->GetElementID(first);
    ElementOf(*path, 2)->GetElementID(again);
    EXPECT_EQ(first, again);
    // Holds only when one pass has direction 1 and the other 0: with 0 for both, 0 would be
    // compared with 1.
    EXPECT_EQ(ElementOf(*path, 1)->GetDirection(), 1u - ElementOf(*path, 2)->GetDirection());
}

// The rows are added in visiting order, so the stop at index i has object id i + 1. The first stop
// is compared with its departing side, the later ones with their arriving side.
TEST_F(RouteInputTest, CurbSidesAreKeptWhereTheStopLiesOnTheEdgeItIsReachedBy)
{
    DrawMainStreetWithSideStreet();
    Open();
    Add(u"Stops", Between('a', 'b', 0.5));
    Add(u"Stops", Between('b', 'c', 0.5, 1.0));
    Add(u"Stops", Between('c', 'd', 0.5));
    ASSERT_EQ(S_OK, Solve());
    const auto stops = StopsOf(*PathOf(Build(), 0));
    ASSERT_EQ(3u, stops.size());
    // The first stop has no arriving edge and keeps its departing side.
    EXPECT_EQ(static_cast<std::uint32_t>(Number(u"Stops", 1, u"DepartCurbApproach")),
              stops[0]->GetCurbApproach());
    // Equality alone would also hold if both sides were 0, the value a cleared side has.
    EXPECT_NE(0u, stops[0]->GetCurbApproach());
    for (std::uint32_t i = 1; i < 3; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(static_cast<std::uint32_t>(
                      Number(u"Stops", static_cast<std::int32_t>(i + 1), u"ArriveCurbApproach")),
                  stops[i]->GetCurbApproach());
        EXPECT_NE(0u, stops[i]->GetCurbApproach());
    }
}

TEST_F(RouteInputTest, StopRowNamingAnotherFeatureThanTheArrivingEdgeClearsItsCurbSide)
{
    DrawMainStreetWithSideStreet();
    Open();
    Add(u"Stops", Between('a', 'b', 0.5));
    const std::int32_t middle = Add(u"Stops", Between('b', 'c', 0.5, 1.0));
    Add(u"Stops", Between('c', 'd', 0.5));
    ASSERT_EQ(S_OK, Solve());
    // Makes sure there is a side to lose, so that the 0 found later comes from the changed row and
    // not from the solve.
    ASSERT_NE(0.0, Number(u"Stops", middle, u"ArriveCurbApproach"));
    // The row now names the side street, which the route does not arrive by.
    ComPtr<IFeature> row;
    ASSERT_EQ(S_OK, Class(u"Stops")->GetFeature(middle, row.Put()));
    std::int32_t field = -1;
    Class(u"Stops")->FindField(Text(u"SourceOID"), &field);
    const double main = Number(u"Stops", middle, u"SourceOID");
    VARIANT other;
    VariantInit(&other);
    other.vt = VT_I4;
    // Picks whichever of the ids 1 and 2 the stop does not have, so the test does not depend on
    // which street was stored first.
    other.lVal = main == 1.0 ? 2 : 1;
    ASSERT_EQ(S_OK, row->put_Value(field, other));
    ASSERT_EQ(S_OK, row->Store());
    const auto stops = StopsOf(*PathOf(Build(), 0));
    ASSERT_EQ(3u, stops.size());
    EXPECT_EQ(0u, stops[1]->GetCurbApproach());
    // The next stop keeps its side: a mismatch clears the stop concerned and not the whole path.
    EXPECT_NE(0u, stops[2]->GetCurbApproach());
}

TEST_F(RouteInputTest, RouteTableWithoutNameFieldRecordsItsMessage)
{
    DrawMainStreetWithSideStreet();
    Open();
    Add(u"Stops", Between('a', 'b', 0.5));
    Add(u"Stops", Between('c', 'd', 0.5));
    ASSERT_EQ(S_OK, Solve());
    // The stops class has "Name" but no "ObjectID" of that spelling? It has both; the traversal
    // table of edges has neither "Name".
    ComPtr<ITable> edges;
    ASSERT_EQ(S_OK, Result().As<ITraversalResultQuery>()->get_ElementTable(kTraversalEdges,
                                                                          edges.Put()));
    // Calls BuildRouteInput directly, because the fixture's Build passes the Routes class and this
    // case needs a table without the name field.
    SRouteInput input;
    EXPECT_EQ(MakeHResult(0x80045003u),
              BuildRouteInput(m_core, m_context.Get(), m_dataset.Get(), Result().Get(),
                              edges.Get(), SRestrictionAttributeList(), input));
    // The failure is reported twice: as the returned code, and in the core values as an error with
    // its message number.
    EXPECT_EQ(1, m_core.PendingError);
    EXPECT_EQ(112, m_core.PendingMessage);
}

TEST_F(RouteInputTest, StopJunctionWithoutTraversedEdgeGetsNoTimeZoneAndIsNoFailure)
{
    DrawMainStreetWithSideStreet();
    Open();
    Add(u"Stops", Between('a', 'b', 0.5));
    Add(u"Stops", Between('c', 'd', 0.5));
    ASSERT_EQ(S_OK, Solve());
    CMyUnkPtr<CRVResultWrap> wrap = MakeMyUnk<CRVResultWrap>();
    ASSERT_EQ(S_OK, wrap->Init(Result().Get(), SRestrictionAttributeList()));
    SRVJunctionRecord alone;
    // An id that no edge of this short route refers to, so the search for a traversed edge at the
    // stop finds nothing.
    alone.key.traversalId = 9999;
    CMyUnkPtr<CDirStopIm> stop = MakeMyUnk<CDirStopIm>();
    EXPECT_EQ(S_OK,
              ReadStopTimeZone(m_core, m_dataset.Get(), nullptr, nullptr, *wrap, alone, *stop));
    std::uint32_t zone = 0;
    // The function's answer is checked and not zone, which is 0 before the call already.
    EXPECT_EQ(0u, stop->GetTimeZoneIndex(zone));
}
TEST(RouteInputOfTheRouteCommand, SolvedRouteWithItsContextIsReadAsThePathOfItsStops)
{
    rovadel::test::NetworkBuilder net;
    net.Map(R"(
        a----b----c
             |
             d
    )",
            20.0);
    net.Way("abc", rovadel::test::Tags().Name(u"Main"));
    net.Way("bd", rovadel::test::Tags().Name(u"Side"));
    ASSERT_TRUE(net.Build());
    const auto [ax, ay] = net.Point('a');
    const auto [dx, dy] = net.Point('d');
    // Both points lie slightly beside their streets, 2 m off a-b and 1 m off b-d, so they have to
    // be located on the network first. The route then runs along a-b to b and down b-d, which
    // gives the two elements expected below.
    osm::SolvedRoute solved = osm::SolveRouteWithContext(
        net.Path(), {{ax + 50.0, ay + 2.0}, {dx + 1.0, dy + 20.0}});
    ASSERT_TRUE(solved.context);
    ComPtr<IUnknown> result;
    ComPtr<IUnknown> routes;
    ASSERT_EQ(S_OK, solved.context->get_Result(result.Put()));
    ASSERT_EQ(S_OK, solved.context->get_ClassByName(Text(u"Routes"), routes.Put()));
    SAgentCoreValues core;
    // Only the time attribute is named here. Reading the route has to succeed without a length
    // attribute.
    core.TimeAttributeName = u"Minutes";
    SRouteInput input;
    ASSERT_EQ(S_OK, BuildRouteInput(core, solved.context.Get(), solved.dataset.Get(), result.Get(),
                                    routes.As<ITable>().Get(), SRestrictionAttributeList(), input));
    ASSERT_EQ(1u, input.route->GetPathCount());
    CMyUnkPtr<CPathI> path;
    ASSERT_TRUE(input.route->GetPath(0, path));
    EXPECT_EQ(2u, path->GetElementCount());
    CMyUnkPtr<CDirStopsCollI> stops;
    ASSERT_TRUE(path->GetStops(stops));
    ASSERT_EQ(2u, stops->GetCount());
    for (std::uint32_t i = 0; i < 2; ++i)
    {
        CMyUnkPtr<CDirStopI> stop;
        ASSERT_TRUE(stops->GetItem(i, stop));
        EXPECT_EQ(u"Stop " + std::u16string(1, static_cast<char16_t>(u'1' + i)),
                  std::u16string(stop->GetName()));
        // The stop's object id must be among the stop rows reported by the route command, which
        // ties the path's stops back to that solve's input.
        EXPECT_EQ(1u, solved.stopRows.count(static_cast<std::int32_t>(stop->GetObjectId())));
    }
}
} // namespace
} // namespace rovadel::host::solvertest
