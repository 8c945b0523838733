// The U-turn recognizer over listed routes: the point-between test, the direct, connection
// (ordinary and roundabout) and parallel forms, and what a found U-turn skips.

#include "generator/UTurnRecognizer.h"

#include "ListedRoute.h"
#include "core/CMyUnkWrap.h"
#include "generator/RecognitionAttributes.h"
#include "platform/win/System.h"
#include "support/generator/FakeFactsAccess.h"

#include <cmath>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{
using rovadel::test::FakeRecognition;
using rovadel::test::ListedRoute;
using Lines = std::vector<std::string>;

// ---- point between ----

struct SBetweenCase
{
    const char* name;
    SPointF64 a;
    SPointF64 b;
    SPointF64 c;
    bool between;
};

const SBetweenCase kBetweenCases[] = {
    {"InsideOnAVerticalLine", {0, 5}, {0, 0}, {0, 10}, true},
    {"InsideOnAVerticalLineReversed", {0, 5}, {0, 10}, {0, 0}, true},
    {"BeyondTheTopOfAVerticalLine", {0, 12}, {0, 0}, {0, 10}, false},
    {"BelowTheBottomOfAVerticalLine", {0, -2}, {0, 10}, {0, 0}, false},
    {"InsideOnAHorizontalLine", {5, 3}, {0, 3}, {10, 3}, true},
    {"BeyondTheEastEndOfAHorizontalLine", {12, 3}, {0, 3}, {10, 3}, false},
    {"BeyondTheWestEndOfAHorizontalLine", {-1, 3}, {10, 3}, {0, 3}, false},
    {"AtAnEnd", {10, 10}, {0, 0}, {10, 10}, true},
    {"AllThreeCoincide", {1, 1}, {1, 1}, {1, 1}, true},
    {"EndsCoincideAwayFromThePoint", {0, 0}, {0, 4}, {0, 4}, false},
    {"InsideOnADiagonal", {2, 2}, {0, 0}, {4, 4}, true},
    {"OutsideOnADiagonal", {5, 5}, {0, 0}, {4, 4}, false},
    {"OffTheDiagonal", {2, 3}, {0, 0}, {4, 4}, false},
    // Within 1e-8 of the line but not on it: the two directions from the ends are opposite, far
    // outside the pi/10 band.
    {"NearlyOnTheDiagonal", {2, 2 + 2e-9}, {0, 0}, {4, 4}, false},
    {"OnTheDiagonalWithinTheSnap", {2, 2}, {2 - 5e-9, 0}, {2 + 5e-9, 4}, true},
};

class PointBetween : public testing::TestWithParam<SBetweenCase>
{
};

TEST_P(PointBetween, AlongBothAxesOfTheSegment)
{
    const SBetweenCase& c = GetParam();
    EXPECT_EQ(IsPointBetween(c.a, c.b, c.c), c.between);
}

INSTANTIATE_TEST_SUITE_P(Points,
                         PointBetween,
                         testing::ValuesIn(kBetweenCases),
                         [](const testing::TestParamInfo<SBetweenCase>& test)
                         { return std::string(test.param.name); });

// ---- routes ----

// A route of elements on Main, each 0.1 mile long running east, with the attributes the U-turn
// recognizer reads: one-way (ONE_WAY 1), FROMVALENCY 2, ROADGROUP 1 (a street), no turn and no
// curve.
struct UTurnRoute
{
    ListedRoute route;
    std::uint32_t baseName = route.TextAttribute(u"BASE_NAME", u"Main");
    std::uint32_t fromValency = route.IntAttribute(u"FROMVALENCY", 2);
    std::uint32_t oneWay = route.IntAttribute(u"ONE_WAY", 1);
    std::uint32_t roadGroup = route.IntAttribute(u"ROADGROUP", 1);
    std::uint32_t curve = route.DoubleAttribute(u"CURVE_ANGLE", 0.0);
    CMyUnkPtr<FakeFactsAccess> facts = MakeMyUnk<FakeFactsAccess>();
    std::uint32_t classChange = facts->AddFact(u"ClassChange");

    explicit UTurnRoute(const std::vector<std::uint32_t>& parts) : route(parts)
    {
        for (std::uint32_t e = 0; e < route.n; ++e)
            route.Shape(e, {{e * 0.1, 0.0}, {(e + 1) * 0.1, 0.0}});
    }
    void Name(std::uint32_t e, const char16_t* name) { route.net->SetString(e, baseName, name); }
    void TurnAngle(std::uint32_t e, std::int32_t angle)
    {
        route.net->SetInt(e, route.turnAngle, angle);
    }
    void Length(std::uint32_t e, double miles) { route.net->SetDouble(e, route.length, miles); }
    Lines Run(const std::u16string& connection = u"0.05", const std::u16string& roundabout = u"0.1")
    {
        CMyUnkPtr<FakeRecognition> recognition = MakeMyUnk<FakeRecognition>();
        recognition->Add(u"UTurns", eRTUTurn)
            .Param(eRPConnectionThreshold, connection)
            .Param(eRPRoundaboutThreshold, roundabout)
            .Param(eRPFactClassChange, u"ClassChange");
        return route.Run(recognition, facts);
    }
};

TEST(UTurnRecognizer, DirectWhereTheRouteDoublesBackOnOneStreet)
{
    UTurnRoute uturn(std::vector<std::uint32_t>(3, 0));
    // a -> b, back b -> a, then on westwards.
    uturn.route.Shape(1, {{0.1, 0.0}, {0.0, 0.0}});
    uturn.route.Shape(2, {{0.0, 0.0}, {-0.1, 0.0}});
    uturn.route.Turn(1, 180.0);
    EXPECT_EQ(uturn.Run(), Lines{"0 (1, 0)-(1, 0) stop 0 {6=1, 13=3}"});
}

TEST(UTurnRecognizer, DirectNeedsAReversalOfTheBearingsToo)
{
    for (const double turn : {176.0, 184.0, 170.0, 190.0})
    {
        SCOPED_TRACE(turn);
        UTurnRoute uturn(std::vector<std::uint32_t>(2, 0));
        uturn.route.Shape(1, {{0.1, 0.0}, {0.0, 0.0}});
        uturn.route.Turn(1, turn);
        EXPECT_EQ(uturn.Run(), std::fabs(turn - 180.0) > 5.0
                                   ? Lines{}
                                   : Lines{"0 (1, 0)-(1, 0) stop 0 {6=1, 13=3}"});
    }
}

TEST(UTurnRecognizer, DirectNeedsOneName)
{
    UTurnRoute uturn(std::vector<std::uint32_t>(2, 0));
    uturn.route.Shape(1, {{0.1, 0.0}, {0.0, 0.0}});
    uturn.route.Turn(1, 180.0);
    uturn.Name(1, u"Oak");
    EXPECT_EQ(uturn.Run(), Lines{});
}

// Element 1 one-way on Main, elements 2 and 3 the crossover, element 4 back on Main.
UTurnRoute MedianCrossover(const std::vector<std::uint32_t>& parts)
{
    UTurnRoute uturn(parts);
    uturn.Name(2, u"");
    uturn.Name(3, u"");
    uturn.route.Turn(2, 90.0);
    uturn.route.Turn(3, 90.0);
    uturn.TurnAngle(2, 90);
    uturn.TurnAngle(4, 90);
    uturn.Length(2, 0.02);
    uturn.Length(3, 0.02);
    return uturn;
}

TEST(UTurnRecognizer, ConnectionOverAMedianCrossover)
{
    UTurnRoute uturn = MedianCrossover(std::vector<std::uint32_t>(6, 0));
    EXPECT_EQ(uturn.Run(), Lines{"0 (2, 0)-(4, 0) stop 0 {6=2, 13=3}"});
}

TEST(UTurnRecognizer, ConnectionNeverCrossesAStop)
{
    UTurnRoute uturn = MedianCrossover({0, 0, 0, 0, 1, 1});
    EXPECT_EQ(uturn.Run(), Lines{});
}

TEST(UTurnRecognizer, ConnectionLongerThanTheThresholdIsNone)
{
    UTurnRoute uturn = MedianCrossover(std::vector<std::uint32_t>(6, 0));
    EXPECT_EQ(uturn.Run(u"0.03"), Lines{});
    // Without thresholds any connection element with a length ends the search.
    EXPECT_EQ(uturn.Run(u"", u""), Lines{});
}

TEST(UTurnRecognizer, ConnectionLengthsCountOnlyManeuverClassZero)
{
    UTurnRoute uturn = MedianCrossover(std::vector<std::uint32_t>(6, 0));
    const std::uint32_t mc = uturn.route.IntAttribute(u"MANEUVERCLASS");
    uturn.route.net->SetInt(3, mc, 1);
    uturn.Length(3, 5.0);
    EXPECT_EQ(uturn.Run(), Lines{"0 (2, 0)-(4, 0) stop 0 {6=2, 13=3}"});
}

TEST(UTurnRecognizer, ConnectionWithAReversalInsideIsNone)
{
    UTurnRoute uturn = MedianCrossover(std::vector<std::uint32_t>(6, 0));
    uturn.route.Turn(3, 200.0);
    EXPECT_EQ(uturn.Run(), Lines{});
}

TEST(UTurnRecognizer, ConnectionFromATwoWayRoadIsNone)
{
    UTurnRoute uturn = MedianCrossover(std::vector<std::uint32_t>(6, 0));
    uturn.route.net->SetInt(1, uturn.oneWay, 0);
    EXPECT_EQ(uturn.Run(), Lines{});
}

TEST(UTurnRecognizer, IndicesInsideAFoundUTurnReadNothing)
{
    UTurnRoute uturn = MedianCrossover(std::vector<std::uint32_t>(6, 0));
    CMyUnkPtr<FakeRecognition> recognition = MakeMyUnk<FakeRecognition>();
    CMyString why;
    CMyUnkPtr<CRecognizerI> recognizer = MakeUTurnRecognizer(
        0, recognition->Add(u"UTurns", eRTUTurn).Param(eRPConnectionThreshold, u"0.05"),
        uturn.route.net,
        MakeMyUnk<rovadel::test::ListedNamesSetup>(std::vector<std::u16string>{u"NAME"}), nullptr,
        why);
    ASSERT_TRUE(recognizer);
    recognizer->Init(CMyUnkPtr<CPathI>(uturn.route.path));
    CMyUnkPtr<CRecognitionResultCollI> results;
    EXPECT_FALSE(recognizer->Recognize(0, results));
    EXPECT_FALSE(recognizer->Recognize(1, results));
    EXPECT_TRUE(recognizer->Recognize(2, results));
    const std::uint32_t requests = uturn.route.net->ValueRequests();
    results = nullptr;
    EXPECT_FALSE(recognizer->Recognize(3, results));
    EXPECT_FALSE(recognizer->Recognize(4, results));
    EXPECT_EQ(uturn.route.net->ValueRequests(), requests);
    EXPECT_FALSE(recognizer->Recognize(5, results));
    EXPECT_GT(uturn.route.net->ValueRequests(), requests);
    EXPECT_FALSE(recognizer->Recognize(6, results)) << "the route's end is no U-turn";
    recognizer->Reset();
}

// Element 1 on Main, a roundabout 2 to 4 entered and left at the class-change occurrences (2, 0)
// and (5, 0), element 5 back on Main and element 6 after it.
UTurnRoute Roundabout(std::int32_t turnAfter)
{
    UTurnRoute uturn(std::vector<std::uint32_t>(8, 0));
    for (std::uint32_t e = 2; e <= 4; ++e)
    {
        uturn.Name(e, u"Circle");
        uturn.route.net->SetInt(e, uturn.roadGroup, 4);
        uturn.Length(e, 0.02);
    }
    for (std::uint32_t e = 2; e <= 5; ++e)
        uturn.TurnAngle(e, 45);
    uturn.TurnAngle(6, turnAfter);
    uturn.route.Turn(2, 45.0);
    uturn.facts->AddOccurrence(uturn.classChange, SPathPosition(2, 0.0));
    uturn.facts->AddOccurrence(uturn.classChange, SPathPosition(5, 0.0));
    return uturn;
}

TEST(UTurnRecognizer, RoundaboutThatTurnsRoundAndStaysRoundBeyondIt)
{
    UTurnRoute uturn = Roundabout(0);
    EXPECT_EQ(uturn.Run(), Lines{"0 (2, 0)-(5, 0) stop 0 {6=2, 13=3}"});
}

TEST(UTurnRecognizer, RoundaboutMustAlsoPassTheTotalTurnBeyondTheWindow)
{
    UTurnRoute uturn = Roundabout(90);
    EXPECT_EQ(uturn.Run(), Lines{});
}

TEST(UTurnRecognizer, RoundaboutKeepsToItsOwnThreshold)
{
    UTurnRoute uturn = Roundabout(0);
    EXPECT_EQ(uturn.Run(u"0.01", u"0.05"), Lines{});
    EXPECT_EQ(uturn.Run(u"0.01", u"0.07"), Lines{"0 (2, 0)-(5, 0) stop 0 {6=2, 13=3}"});
}

// Element 1 on Main northwards, element 2 the parallel carriageway of Main southwards after a
// right turn: start bearing of 1 against the end bearing of 2 (looking back along it).
UTurnRoute ParallelPair(double startOfFirst, double endOfSecond)
{
    UTurnRoute uturn(std::vector<std::uint32_t>(4, 0));
    uturn.route.net->SetDouble(1, uturn.route.fromAzimuth, startOfFirst);
    uturn.route.net->SetDouble(2, uturn.route.toAzimuth, endOfSecond);
    uturn.route.Turn(2, 90.0);
    uturn.route.net->SetInt(3, uturn.fromValency, 1);
    return uturn;
}

TEST(UTurnRecognizer, ParallelCarriagewayComparesBearingsAroundTheCircle)
{
    struct SCase
    {
        double start;
        double end;
        bool found;
    };
    const SCase cases[] = {{358.0, 2.0, true},
                           {2.0, 358.0, true},
                           {10.0, 6.0, true},
                           {10.0, 4.0, false},
                           {350.0, 8.0, false}};
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.start << " against " << c.end);
        UTurnRoute uturn = ParallelPair(c.start, c.end);
        EXPECT_EQ(uturn.Run(), c.found ? Lines{"0 (2, 0)-(2, 0) stop 0 {6=2, 13=3}"} : Lines{});
    }
}

TEST(UTurnRecognizer, ParallelCarriagewayMustBeOneWay)
{
    UTurnRoute uturn = ParallelPair(0.0, 0.0);
    uturn.route.net->SetInt(2, uturn.oneWay, 0);
    EXPECT_EQ(uturn.Run(), Lines{});
}

TEST(UTurnRecognizer, ParallelCarriagewayContinuesOnItsNameAtTheNextJunction)
{
    // Element 3 is no continuation of one street: its junction has other roads, the adjacency
    // list names what leaves it.
    UTurnRoute uturn = ParallelPair(0.0, 0.0);
    uturn.route.net->SetInt(3, uturn.fromValency, 3);
    EXPECT_EQ(uturn.Run(), Lines{});
    uturn.route.net->SetAdjacencies(2, 1, {{3, 0}});
    uturn.Name(3, u"Oak");
    EXPECT_EQ(uturn.Run(), Lines{});
    uturn.Name(3, u"Main");
    EXPECT_EQ(uturn.Run(), Lines{"0 (2, 0)-(2, 0) stop 0 {6=2, 13=3}"});
}

TEST(UTurnRecognizer, LeftOutWithoutTheBaseName)
{
    ListedRoute route(std::vector<std::uint32_t>(3, 0));
    route.IntAttribute(u"FROMVALENCY", 2);
    CMyUnkPtr<FakeRecognition> recognition = MakeMyUnk<FakeRecognition>();
    recognition->Add(u"UTurns", eRTUTurn);
    rovadel::win::DebugOutputCapture capture;
    EXPECT_EQ(route.Run(recognition), Lines{});
    EXPECT_NE(capture.Text().find(u"\"UTurns\" left out"), std::u16string::npos);
}
} // namespace
