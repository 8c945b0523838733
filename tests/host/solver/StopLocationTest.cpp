// Stops located without a solve (ISolverLocator) and as a solve locates them: one-way edges in
// either direction, the small-piece rule, and legs between stops at one place.

#include "solver/SolverTestSupport.h"

namespace rovadel::host::solvertest
{
namespace
{
class StopLocationTest : public SolverFixture
{
  protected:
    // A one-way loop a-b-d-c (a to b to d to c to a) and a two-way street d-e; x-a a one-way
    // street leaving the dead end x.
    //
    //   x-------a-------b
    //           |       |
    //           c-------d-------e
    void OneWayLoop()
    {
        m_net.Map(R"(
            x-------a-------b
                    |       |
                    |       |
                    c-------d-------e
        )",
                  10.0);
        m_net.Way("xa", test::Tags().Name(u"Out Lane").OneWay("FT"));
        m_net.Way("ab", test::Tags().Name(u"North").OneWay("FT"));
        m_net.Way("bd", test::Tags().Name(u"East").OneWay("FT"));
        m_net.Way("dc", test::Tags().Name(u"South").OneWay("FT"));
        m_net.Way("ca", test::Tags().Name(u"West").OneWay("FT"));
        m_net.Way("de", test::Tags().Name(u"Tail"));
    }

    SolverLocation Locate(std::pair<double, double> at, double tolerance = 250.0)
    {
        auto locator = ComPtr<ISolver>(m_solver).As<ISolverLocator>();
        EXPECT_TRUE(locator);
        SolverLocation location;
        EXPECT_EQ(S_OK, locator->put_SearchTolerance(tolerance));
        EXPECT_EQ(S_OK, locator->LocatePoint(at.first, at.second, &location));
        return location;
    }

    // Solves a route between the two points anew; answers the solve's result and sets the
    // total length.
    HRESULT Route2(std::pair<double, double> from, std::pair<double, double> to, double* length)
    {
        ClearStops();
        Add(u"Stops", from, {{u"Name", u"From"}});
        Add(u"Stops", to, {{u"Name", u"To"}});
        const HRESULT hr = Solve();
        *length = hr == S_OK ? Number(u"Routes", 1, u"Total_Length") : -1.0;
        return hr;
    }

    void ClearStops()
    {
        auto table = Class(u"Stops").As<ITable>();
        ComPtr<ICursor> cursor;
        ASSERT_EQ(S_OK, table->Search(nullptr, VARIANT_FALSE, cursor.Put()));
        std::vector<ComPtr<IRow>> rows;
        for (;;)
        {
            ComPtr<IRow> row;
            if (cursor->NextRow(row.Put()) != S_OK || !row)
                break;
            rows.push_back(row);
        }
        for (const ComPtr<IRow>& row : rows)
            ASSERT_EQ(S_OK, row->Delete());
    }
};

TEST_F(StopLocationTest, StopsOnOneWayEdgesAreLocatedAndRoutedBothWays)
{
    OneWayLoop();
    Open();
    const auto tail = Between('d', 'e', 0.5);
    struct Case
    {
        const char* what;
        std::pair<double, double> at;
        char from, to; // the edge located on
        double posAlong;
        double toTail; // lengths of the routes to and from the tail's middle
        double fromTail;
    };
    // The loop: a-b 80 m, b-d 30 m, d-c 80 m, c-a 30 m; d-e 80 m.
    const Case cases[] = {
        {"mid-edge", Between('a', 'b', 0.5), 'a', 'b', 0.5, 40 + 30 + 40, 40 + 80 + 30 + 40},
        // On the first edge in edge order of those meeting at a, the lane's end; the route
        // leaves along a-b.
        {"at its start", m_net.Point('a'), 'x', 'a', 1.0, 80 + 30 + 40, 40 + 80 + 30},
        {"at its end", Between('a', 'b', 1.0, 0.0), 'a', 'b', 1.0, 30 + 40, 40 + 80 + 30 + 80},
        {"on a one-way street leaving a dead end, at the dead end", m_net.Point('x'), 'x', 'a',
         0.0, 80 + 80 + 30 + 40, -1.0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const SolverLocation location = Locate(c.at);
        EXPECT_EQ(m_net.WayOid(c.from, c.to), location.sourceOid);
        EXPECT_NEAR(c.posAlong, location.posAlong, 1e-9);
        EXPECT_LE(location.meters, 1.0 + 1e-9);
        double length = 0.0;
        ASSERT_EQ(S_OK, Route2(c.at, tail, &length));
        EXPECT_NEAR(c.toTail, length, 1e-6);
        const HRESULT back = Route2(tail, c.at, &length);
        if (c.fromTail < 0.0)
        {
            // Nothing leads to x: the stop lies on the lane itself and stays there.
            EXPECT_EQ(SOLVER_E_NO_ROUTE, back);
            EXPECT_FALSE(location.mainPiece);
            EXPECT_EQ(0, location.pieceEdges);
            continue;
        }
        ASSERT_EQ(S_OK, back);
        EXPECT_NEAR(c.fromTail, length, 1e-6);
        EXPECT_TRUE(location.mainPiece);
        EXPECT_EQ(5, location.pieceEdges);
    }
}

TEST_F(StopLocationTest, StopBesideAOneWayLaneIsLocatedOnTheMainPieceAndRoutedBothWays)
{
    OneWayLoop();
    Open();
    // 12 m below x-a, 20 m from c-a.
    const std::pair<double, double> beside{m_net.Point('x').first + 60.0,
                                           m_net.Point('x').second - 12.0};
    const SolverLocation location = Locate(beside);
    EXPECT_TRUE(location.movedOffSmallPiece);
    EXPECT_NEAR(12.0, location.smallPieceMeters, 1e-9);
    EXPECT_TRUE(location.mainPiece);
    EXPECT_EQ(m_net.WayOid('c', 'a'), location.sourceOid);
    EXPECT_NEAR(20.0, location.meters, 1e-9);
    double length = 0.0;
    EXPECT_EQ(S_OK, Route2(beside, Between('d', 'e', 0.5), &length));
    EXPECT_EQ(S_OK, Route2(Between('d', 'e', 0.5), beside, &length));
    // A tolerance short of the main piece keeps the stop on the lane.
    const SolverLocation near = Locate(beside, 15.0);
    EXPECT_FALSE(near.movedOffSmallPiece);
    EXPECT_EQ(m_net.WayOid('x', 'a'), near.sourceOid);
    auto locator = ComPtr<ISolver>(m_solver).As<ISolverLocator>();
    EXPECT_EQ(E_INVALIDARG, locator->put_SearchTolerance(0.0));
}

// A block a-b-d-c and, 40 m east of it, a street e-f that no street joins.
class SmallPieceTest : public StopLocationTest
{
  protected:
    void SetUp() override
    {
        m_net.Map(R"(
            a-------b
            |       |
            |       |
            c-------d   e-------f
        )",
                  10.0);
        for (const char* way : {"ab", "bd", "dc", "ca"})
            m_net.Way(way);
        m_net.Way("ef", test::Tags().Name(u"Cut Off"));
        Open();
    }
};

TEST_F(SmallPieceTest, StopBesideACutOffPieceIsLocatedOnTheMainPiece)
{
    // 8 m above e-f near e, 44 m from b-d: on b-d, where a route can reach it and leave it.
    const std::pair<double, double> beside{m_net.Point('e').first + 4.0,
                                           m_net.Point('e').second + 8.0};
    const SolverLocation location = Locate(beside);
    EXPECT_TRUE(location.movedOffSmallPiece);
    EXPECT_EQ(1, location.smallPieceEdges);
    EXPECT_EQ(m_net.WayOid('b', 'd'), location.sourceOid);
    EXPECT_TRUE(location.mainPiece);
    EXPECT_EQ(4, location.pieceEdges);
    double length = 0.0;
    EXPECT_EQ(S_OK, Route2(beside, Between('a', 'b', 0.5), &length));
    EXPECT_EQ(S_OK, Route2(Between('a', 'b', 0.5), beside, &length));
}

TEST_F(SmallPieceTest, StopOnACutOffPieceStaysThereAndHasNoRoute)
{
    // 3 m from e-f: on the piece itself.
    const std::pair<double, double> on = Between('e', 'f', 0.5, 3.0);
    const SolverLocation location = Locate(on);
    EXPECT_FALSE(location.movedOffSmallPiece);
    EXPECT_FALSE(location.mainPiece);
    EXPECT_EQ(1, location.pieceEdges);
    EXPECT_EQ(m_net.WayOid('e', 'f'), location.sourceOid);
    double length = 0.0;
    EXPECT_EQ(SOLVER_E_NO_ROUTE, Route2(on, Between('a', 'b', 0.5), &length));
    // Both stops on the piece: routed on it.
    EXPECT_EQ(S_OK, Route2(on, Between('e', 'f', 0.25, 2.0), &length));
    EXPECT_NEAR(20.0, length, 1e-9);
}

// Legs between stops at one place: length 0, never a loop, with the stops numbered in order. A
// block a-b-f-e whose side b-f is one-way from b to f, and the two-way dead end b-c.
//
//   a-------b-------c
//   |       |
//   e-------f
class ZeroLegTest : public StopLocationTest
{
  protected:
    void SetUp() override
    {
        m_net.Map(R"(
            a-------b-------c
            |       |
            |       |
            e-------f
        )",
                  10.0);
        m_net.Way("ab");
        m_net.Way("bc", test::Tags().Name(u"Dead End"));
        m_net.Way("bf", test::Tags().Name(u"One Way").OneWay("FT"));
        m_net.Way("fe");
        m_net.Way("ea");
        Open();
    }

    // Solves a route through the points (a stop each, in order); answers the total length and
    // each stop's cumulative length, or nothing when the solve fails.
    std::optional<std::vector<double>> Through(const std::vector<std::pair<double, double>>& at)
    {
        ClearStops();
        std::vector<std::int32_t> oids;
        for (std::size_t i = 0; i < at.size(); ++i)
        {
            const std::u16string name = u"Stop " + std::u16string(1, static_cast<char16_t>(u'1' + i));
            oids.push_back(Add(u"Stops", at[i], {{u"Name", name.c_str()}}));
        }
        if (Solve() != S_OK)
            return std::nullopt;
        std::vector<double> lengths{Number(u"Routes", 1, u"Total_Length")};
        for (std::size_t i = 0; i < oids.size(); ++i)
        {
            EXPECT_EQ(static_cast<double>(i + 1), Number(u"Stops", oids[i], u"Sequence"));
            lengths.push_back(Number(u"Stops", oids[i], u"Cumul_Length"));
        }
        return lengths;
    }
};

TEST_F(ZeroLegTest, RepeatedStopsGiveLegsOfLengthZero)
{
    struct Case
    {
        const char* what;
        std::pair<double, double> place; // where the repeated stop is
    };
    const Case cases[] = {
        {"mid-edge of a two-way street", Between('a', 'b', 0.5)},
        {"mid-edge of a one-way street", Between('b', 'f', 0.5)},
        {"at a junction", m_net.Point('b')},
        {"at the dead end of a two-way street", m_net.Point('c')},
    };
    const std::pair<double, double> other = Between('e', 'f', 0.5);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const auto plain = Through({c.place, other});
        ASSERT_TRUE(plain);
        const auto back = Through({other, c.place});
        ASSERT_TRUE(back);
        // a;a;b: the first leg drives nothing, the route is that of a;b.
        const auto first = Through({c.place, c.place, other});
        ASSERT_TRUE(first);
        EXPECT_NEAR((*plain)[0], (*first)[0], 1e-9);
        EXPECT_NEAR(0.0, (*first)[2], 1e-9);
        EXPECT_NEAR((*plain)[0], (*first)[3], 1e-9);
        // b;a;a: the last leg drives nothing.
        const auto last = Through({other, c.place, c.place});
        ASSERT_TRUE(last);
        EXPECT_NEAR((*back)[0], (*last)[0], 1e-9);
        EXPECT_NEAR((*last)[2], (*last)[3], 1e-9);
        // a;a alone.
        const auto alone = Through({c.place, c.place});
        ASSERT_TRUE(alone);
        EXPECT_NEAR(0.0, (*alone)[0], 1e-9);
    }
}

TEST_F(ZeroLegTest, RepeatedStopOnAJunctionWithoutUTurnsLeavesByAnyEdge)
{
    // The second stop, at b like the first, may not be left by a U-turn: with nothing arrived
    // by, any edge at b will do.
    ClearStops();
    Add(u"Stops", m_net.Point('b'), {{u"Name", u"One"}});
    Add(u"Stops", m_net.Point('b'), {{u"Name", u"Two"}, {u"CurbApproach", kCurbNoUTurn}});
    Add(u"Stops", Between('e', 'f', 0.5), {{u"Name", u"Three"}});
    ASSERT_EQ(S_OK, Solve());
    // Down the one-way b-f and along f-e: 30 + 40.
    EXPECT_NEAR(70.0, Number(u"Routes", 1, u"Total_Length"), 1e-9);
}

TEST_F(ZeroLegTest, RepeatedStopAtTheEndOfAOneWayStreetDrivesNothing)
{
    // f, where the one-way b-f ends, twice: a leg of length 0, and from f the route goes on
    // along f-e.
    const auto route = Through({Between('a', 'b', 0.5), m_net.Point('f'), m_net.Point('f'),
                                Between('e', 'f', 0.5)});
    ASSERT_TRUE(route);
    // 40 to b, 30 down b-f, 40 along f-e.
    EXPECT_NEAR(110.0, (*route)[0], 1e-9);
    EXPECT_NEAR(70.0, (*route)[2], 1e-9);
    EXPECT_NEAR(70.0, (*route)[3], 1e-9);
}
} // namespace
} // namespace rovadel::host::solvertest
