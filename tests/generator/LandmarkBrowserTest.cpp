/*
 * Tests how landmarks from a table are matched to the shapes of a stretch of route.
 * BuildStretchPieces cuts the stretch between two positions into pieces of element shapes;
 * CLandmarkBrowser takes these pieces in Start, which selects records from the table, and hands
 * out one match per call of Next until it returns false. Start therefore has to come before Next,
 * and it answers false when no piece lies on the network source of the landmarks. The fake table
 * and the calculator count what they are asked.
 */
#include "LandmarkRoute.h"
#include "landmarks/CLandmarkBrowser.h"

#include <gtest/gtest.h>
#include <stdexcept>
#include <string>
#include <vector>

namespace
{
using rovadel::test::DoubleValue;
using rovadel::test::FakeLandmarkTable;
using rovadel::test::IntValue;
using rovadel::test::LandmarkRoute;
using rovadel::test::TextValue;

// Three edges along the x axis: 0 from x 0 to 10, 1 from 10 over 15 to 20, 2 from 20 to 30.
LandmarkRoute StraightRoute()
{
    // Edge 1 has a middle point at x 15 and thus two segments, which gives four in all; the
    // expected counts of measured distances rest on that.
    return LandmarkRoute({{{0, 0}, {10, 0}}, {{10, 0}, {15, 0}, {20, 0}}, {{20, 0}, {30, 0}}});
}

struct Row
{
    std::uint32_t oid;
    std::vector<SPointF64> shape;
    CMyUnkPtr<CRDataType> level;
};

// segment counts from 0 within the shape of the piece, so (17, 1) is found on segment 1 of element
// 1, the part from x 15 to 20.
struct Found
{
    std::uint32_t oid;
    std::uint32_t element;
    std::uint32_t segment;
    double distance;
};

struct BrowserCase
{
    const char* name;
    std::vector<Row> rows;
    std::vector<std::int32_t> levels; // piece levels: level matching on; empty: off
    double prefilter = 0.0;
    std::vector<Found> found;
    int measured = -1; // distances measured while browsing; -1: not checked
};

TEST(LandmarkBrowser, MatchesLandmarksToTheNearestPieceWithinTheSearchDistance)
{
    // The search distance is 2.0 and includes its limit. For the prefilter, (17, 1) is sqrt(5) =
    // 2.24 from the segment from 10 to 15 and 1 from the next, both within 3.0, while the last is
    // sqrt(10) = 3.16 away: two are measured instead of four. For the levels, (9, 1) is 1 from
    // piece 0, but its level 1 sends it to piece 1, whose start at (10, 0) is sqrt(2) away.
    const BrowserCase cases[] = {
        {"a landmark exactly at the search distance is found",
         {{1, {{5, 2}}, {}}},
         {},
         0.0,
         {{1, 0, 0, 2.0}}},
        {"a hair further is not", {{1, {{5, 2.000000001}}, {}}}, {}, 0.0, {}},
        {"prefilter radius 0 measures every segment",
         {{1, {{17, 1}}, {}}},
         {},
         0.0,
         {{1, 1, 1, 1.0}},
         4},
        {"a positive prefilter radius measures only the segments near the landmark",
         {{1, {{17, 1}}, {}}},
         {},
         3.0,
         {{1, 1, 1, 1.0}},
         2},
        {"a tie between two pieces goes to the earlier piece",
         {{1, {{10, 1}}, {}}},
         {},
         0.0,
         {{1, 0, 0, 1.0}}},
        {"a tie between two segments of one piece goes to the earlier segment",
         {{1, {{15, 1}}, {}}},
         {},
         0.0,
         {{1, 1, 0, 1.0}}},
        {"a landmark matches only pieces of its own level",
         {{1, {{9, 1}}, IntValue(1)}},
         {0, 1, 0},
         0.0,
         {{1, 1, 0, 1.4142135623730951}}},
        {"a level that no piece has is never found, however close",
         {{1, {{5, 0.5}}, IntValue(2)}},
         {0, 1, 0},
         0.0,
         {}},
        {"pieces of level -1 match only landmarks of level -1",
         {{1, {{5, 1}}, IntValue(0)}, {2, {{6, 1}}, IntValue(-1)}},
         {-1, -1, -1},
         0.0,
         {{2, 0, 0, 1.0}}},
        {"a record with an empty shape is skipped",
         {{1, {}, {}}, {2, {{25, -1}}, {}}},
         {},
         0.0,
         {{2, 2, 0, 1.0}}},
        {"a level that is no integer makes only its record unmatchable",
         {{1, {{5, 1}}, DoubleValue(1.5)},
          {2, {{6, 1}}, TextValue(u"1")},
          {3, {{7, 1}}, {}},
          {4, {{8, 1}}, DoubleValue(1.0)}},
         {1, 1, 1},
         0.0,
         {{4, 0, 0, 1.0}}},
    };
    for (const BrowserCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        LandmarkRoute route = StraightRoute();
        CMyUnkPtr<FakeLandmarkTable> table = MakeMyUnk<FakeLandmarkTable>();
        table->selectAll = true;
        for (const Row& row : c.rows)
            table->Add(row.oid, row.shape, TextValue(u"Landmark"), row.level);
        SLandmarkSourceData source = route.Source(table, 2.0);
        source.prefilterRadius = c.prefilter;
        CMyArray<SLandmarkPiece> pieces;
        BuildStretchPieces(route.Stretch(), {0, 0.0}, {2, 1.0}, pieces);
        ASSERT_EQ(pieces.GetSize(), 3);
        // BuildStretchPieces leaves the level at -1, so the cases with levels write them into the
        // pieces by hand, before Start gets them. The other cases leave attribute and field unset,
        // and levels are not compared.
        if (!c.levels.empty())
        {
            source.levelAttribute = route.level;
            source.levelField = 2;
            for (std::int32_t k = 0; k < pieces.GetSize(); ++k)
                pieces[k].level = c.levels[static_cast<std::size_t>(k)];
        }
        CLandmarkBrowser browser(source);
        ASSERT_TRUE(browser.Start(pieces));
        // Reset after Start, so that the count covers the calls of Next alone.
        route.calculator->calls = 0;
        std::vector<Found> found;
        SLandmarkMatch match;
        while (browser.Next(match))
        {
            EXPECT_EQ(std::u16string(match.name.GetText()), u"Landmark");
            found.push_back({match.objectId, match.piece.element, match.segment, match.distance});
        }
        ASSERT_EQ(found.size(), c.found.size());
        for (std::size_t k = 0; k < found.size(); ++k)
        {
            EXPECT_EQ(found[k].oid, c.found[k].oid);
            EXPECT_EQ(found[k].element, c.found[k].element);
            EXPECT_EQ(found[k].segment, c.found[k].segment);
            EXPECT_DOUBLE_EQ(found[k].distance, c.found[k].distance);
        }
        if (c.measured >= 0)
        {
            EXPECT_EQ(route.calculator->calls, c.measured);
        }
    }
}

// The stretch runs from x 5 to x 25, and this extent is passed without widening, with the distance
// of 2.0 given separately. For source 2 no piece is left, so the count of selections stays at 1.
TEST(LandmarkBrowser, SelectsAroundThePiecesOfItsNetworkSourceWithTheSearchDistance)
{
    LandmarkRoute route = StraightRoute();
    CMyUnkPtr<FakeLandmarkTable> table = MakeMyUnk<FakeLandmarkTable>();
    table->Add(1, {{25, 1}}, TextValue(u"Tower"));
    CMyArray<SLandmarkPiece> pieces;
    BuildStretchPieces(route.Stretch(), {0, 0.5}, {2, 0.5}, pieces);

    SLandmarkSourceData source = route.Source(table, 2.0);
    CLandmarkBrowser browser(source);
    ASSERT_TRUE(browser.Start(pieces));
    EXPECT_EQ(table->selections, 1);
    EXPECT_DOUBLE_EQ(table->lastDistance, 2.0);
    EXPECT_DOUBLE_EQ(table->lastExtent.left, 5.0);
    EXPECT_DOUBLE_EQ(table->lastExtent.right, 25.0);

    // A stretch wholly on another network source selects nothing.
    source.networkSourceId = 2;
    CLandmarkBrowser other(source);
    EXPECT_FALSE(other.Start(pieces));
    EXPECT_EQ(table->selections, 1);
}

// Start still succeeds, as the name is read in Next. A bad level costs just its own record, but a
// bad name ends the search with an exception.
TEST(LandmarkBrowser, ANameThatGivesNoTextStopsTheSearch)
{
    LandmarkRoute route = StraightRoute();
    CMyUnkPtr<FakeLandmarkTable> table = MakeMyUnk<FakeLandmarkTable>();
    table->Add(1, {{5, 1}}, DoubleValue(3.5));
    CMyArray<SLandmarkPiece> pieces;
    BuildStretchPieces(route.Stretch(), {0, 0.0}, {0, 1.0}, pieces);
    CLandmarkBrowser browser(route.Source(table, 2.0));
    ASSERT_TRUE(browser.Start(pieces));
    SLandmarkMatch match;
    EXPECT_THROW(browser.Next(match), std::runtime_error);
}

// from and to are fractions of the element; firstX and lastX are the x of the ends of the cut
// shape, such as 12.5 and 17.5 for 0.25 to 0.75 of element 1.
struct Piece
{
    std::uint32_t element;
    double from;
    double to;
    double firstX;
    double lastX;
};

TEST(StretchPieces, CutTheElementShapesBetweenTwoPositions)
{
    // A stretch that ends at (1, 0.0) gets no piece of zero length for element 1. A stretch from
    // (0, 0.0) to itself does keep one, so a point at the route start still yields a piece.
    const struct
    {
        const char* name;
        SPathPosition from;
        SPathPosition to;
        std::vector<Piece> pieces;
    } cases[] = {
        {"(e, 0.4) to (e + 1, 0.0) is one piece of e from 40 to 100 percent",
         {0, 0.4},
         {1, 0.0},
         {{0, 0.4, 1.0, 4.0, 10.0}}},
        {"within one element", {1, 0.25}, {1, 0.75}, {{1, 0.25, 0.75, 12.5, 17.5}}},
        {"over three elements",
         {0, 0.5},
         {2, 0.5},
         {{0, 0.5, 1.0, 5.0, 10.0}, {1, 0.0, 1.0, 10.0, 20.0}, {2, 0.0, 0.5, 20.0, 25.0}}},
        {"a stretch at the route start keeps (0, 0.0)", {0, 0.0}, {0, 0.0}, {{0, 0.0, 0.0, 0, 0}}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        LandmarkRoute route = StraightRoute();
        CMyArray<SLandmarkPiece> pieces;
        BuildStretchPieces(route.Stretch(), c.from, c.to, pieces);
        ASSERT_EQ(static_cast<std::size_t>(pieces.GetSize()), c.pieces.size());
        for (std::int32_t k = 0; k < pieces.GetSize(); ++k)
        {
            const Piece& want = c.pieces[static_cast<std::size_t>(k)];
            const SLandmarkPiece& piece = pieces[k];
            EXPECT_EQ(piece.element, want.element);
            EXPECT_EQ(piece.level, -1);
            EXPECT_DOUBLE_EQ(piece.from, want.from);
            EXPECT_DOUBLE_EQ(piece.to, want.to);
            std::uint32_t n = 0;
            ASSERT_TRUE(piece.shape->QueryPointCount(n));
            std::vector<SPointF64> points(n);
            std::uint32_t copied = 0;
            ASSERT_TRUE(piece.shape->QueryPoints(0, points.data(), n, copied));
            // The ends are compared with a tolerance because they come from cutting the shape.
            EXPECT_NEAR(points.front().x, want.firstX, 1e-9);
            EXPECT_NEAR(points.back().x, want.lastX, 1e-9);
        }
    }
}

// Pieces keep the number of their element, so an index into pieces is not an element index:
// pieces[1] belongs to element 3. The second call reuses the array and leaves it empty, which
// shows that BuildStretchPieces replaces the contents and does not append.
TEST(StretchPieces, AnElementWithoutShapeGivesNoPieceInsteadOfReachingTheCutter)
{
    // The first, a middle and the last element without shape; and a one-element stretch on one.
    LandmarkRoute route({{}, {{10, 0}, {20, 0}}, {}, {{30, 0}, {40, 0}}, {}});
    CMyArray<SLandmarkPiece> pieces;
    BuildStretchPieces(route.Stretch(), {0, 0.5}, {4, 0.5}, pieces);
    ASSERT_EQ(pieces.GetSize(), 2);
    EXPECT_EQ(pieces[0].element, 1u);
    EXPECT_EQ(pieces[1].element, 3u);
    BuildStretchPieces(route.Stretch(), {2, 0.2}, {2, 0.6}, pieces);
    EXPECT_EQ(pieces.GetSize(), 0);
}
} // namespace
