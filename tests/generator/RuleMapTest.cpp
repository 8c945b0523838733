// The rule functions over routes on drawn maps, read through the configured directions network.

#include "config/CDirConfigTokenI.h"
#include "core/CMyUnkWrap.h"
#include "generator/CForkRecognize.h"
#include "generator/CRuleEvaluatorFactory.h"
#include "generator/CTokenEvaluatorI.h"
#include "host/NetworkIds.h"
#include "route/CNetworkAttributeI.h"
#include "route/CPathElementI.h"
#include "support/generator/FakeFactsAccess.h"
#include "support/generator/MapRoute.h"
#include "support/network/NetworkBuilder.h"

#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <utility>

namespace
{
using rovadel::test::MapRoute;
using rovadel::test::NetworkBuilder;
using rovadel::test::Tags;

class RuleMap : public ::testing::Test
{
  protected:
    // Builds the route over m_net along letters.
    void Walk(const std::string& letters)
    {
        m_route.emplace(m_net);
        ASSERT_TRUE(m_route->IsReady());
        m_route->Walk(letters);
        m_factory = CreateRuleEvaluatorFactory(m_route->NetworkPtr(), m_route->Names());
    }
    // Evaluates rule with the previous position at the start of element previous and the
    // current one at fraction of element current.
    bool At(const std::u16string& rule,
            std::uint32_t previous,
            std::uint32_t current,
            double fraction = 0.0)
    {
        CMyUnkPtr<CTokenEvaluatorI> root;
        m_factory->ParseRuleExpression(CMyString(rule.c_str()), m_facts, root);
        const SPathPosition before(previous, 0.0);
        const SPathPosition at(current, fraction);
        SRuleContext context;
        context.previous = &before;
        context.current = &at;
        context.path = m_route->Path().Get();
        return root->Evaluate(context);
    }
    std::uint32_t E(char a, char b) const { return m_route->Element(a, b); }

    NetworkBuilder m_net;
    std::optional<MapRoute> m_route;
    CMyUnkPtr<CRuleEvaluatorFactory> m_factory;
    CMyUnkPtr<FakeFactsAccess> m_facts = MakeMyUnk<FakeFactsAccess>();
};

// Main runs a-b-c-f-g; Cross crosses it at b (e-b-d); c-f has no side road; f-g is a
// roundabout; the walkway h-f leaves at f.
class RuleMapTown : public RuleMap
{
  protected:
    void SetUp() override
    {
        m_net.Map(R"(
                  e
                  |
            a-----b-----c-----f-----g
                  |           |
                  d           h
        )",
                  10.0);
        m_net.Way("abc", Tags().Name(u"Main"));
        m_net.Way("cf", Tags().Name(u"Main"));
        m_net.Way("fg", Tags().Name(u"Ring").Roundabout());
        m_net.Way("ebd", Tags().Name(u"Cross"));
        m_net.Way("fh", Tags().Name(u"Path").RoadClass(rovadel::host::kRoadClassWalkway));
    }
};

TEST_F(RuleMapTown, RoadGroupOfTheRoundaboutReadsAsTheRoundaboutClass)
{
    Walk("abcfg");
    EXPECT_TRUE(At(u"checkValue(ROADGROUP, tovuRCRoundabout)", E('c', 'f'), E('f', 'g')));
    EXPECT_FALSE(At(u"checkValue(ROADGROUP, tovuRCRoundabout)", E('b', 'c'), E('c', 'f')));
    EXPECT_TRUE(At(u"checkValue(BASE_NAME, ring)", E('c', 'f'), E('f', 'g')));
}

TEST_F(RuleMapTown, RangeBoundsAreInclusive)
{
    Walk("abcfg");
    // The valency b-c leaves the crossing b with, as the network reads it.
    std::uint32_t valency = 0;
    ASSERT_TRUE(m_route->Network().FindAttribute(u"FROMVALENCY", valency));
    const std::uint32_t i = E('b', 'c');
    const std::int32_t v = m_route->Network().GetIntValue(i, valency);
    const auto range = [&](std::int32_t lower, std::int32_t upper)
    {
        const std::string text =
            "checkRange(FROMVALENCY, " + std::to_string(lower) + ", " + std::to_string(upper) + ")";
        SCOPED_TRACE(text);
        return At(std::u16string(text.begin(), text.end()), i - 1, i);
    };
    EXPECT_TRUE(range(v, v + 2));
    EXPECT_TRUE(range(v - 2, v));
    EXPECT_TRUE(range(v, v));
    EXPECT_FALSE(range(v + 1, v + 2));
    EXPECT_FALSE(range(v - 2, v - 1));
}

TEST_F(RuleMapTown, ChangedIsFalseAcrossAStopButChangedToAndFromAreNot)
{
    Walk("abcf|g"); // the stop at f: f-g begins the second leg
    const std::uint32_t ring = E('f', 'g');
    EXPECT_FALSE(At(u"changed(BASE_NAME)", ring - 1, ring));
    EXPECT_FALSE(At(u"changed(ROADGROUP)", ring - 1, ring));
    EXPECT_TRUE(At(u"changedTo(BASE_NAME, Ring)", ring - 1, ring));
    EXPECT_TRUE(At(u"changedFrom(BASE_NAME, Main)", ring - 1, ring));

    Walk("abcfg");
    EXPECT_TRUE(At(u"changed(BASE_NAME)", ring - 1, ring));
    EXPECT_TRUE(At(u"changed(ROADGROUP)", ring - 1, ring));
    EXPECT_FALSE(At(u"changed(BASE_NAME)", E('b', 'c'), E('c', 'f'))); // Main on both
}

TEST_F(RuleMapTown, SolvedRouteReadsLikeTheWalkedOne)
{
    m_route.emplace(m_net);
    ASSERT_TRUE(m_route->IsReady());
    m_route->Solve("afg"); // stops at a, f and g
    m_factory = CreateRuleEvaluatorFactory(m_route->NetworkPtr(), m_route->Names());
    ASSERT_GE(m_route->Path()->GetElementCount(), 4u);
    EXPECT_TRUE(At(u"checkValue(ROADGROUP, tovuRCRoundabout)", E('c', 'f'), E('f', 'g')));
    EXPECT_TRUE(At(u"checkIntersection(tovuRCStreet)", E('a', 'b'), E('b', 'c')));
    CMyUnkPtr<CPathElementI> element;
    ASSERT_TRUE(m_route->Path()->GetElement(E('f', 'g'), element));
    EXPECT_EQ(element->GetStopIndex(), 1u);
    // Main becomes Ring at the stop f.
    EXPECT_FALSE(At(u"changed(BASE_NAME)", E('c', 'f'), E('f', 'g')));
    EXPECT_TRUE(At(u"changedTo(BASE_NAME, Ring)", E('c', 'f'), E('f', 'g')));
}

TEST_F(RuleMapTown, TurnAngleWindowAtARightTurn)
{
    Walk("abd"); // east, then south at b
    EXPECT_TRUE(At(u"checkTurnAngle(60, 120)", E('a', 'b'), E('b', 'd')));
    EXPECT_FALSE(At(u"checkTurnAngle(240, 300)", E('a', 'b'), E('b', 'd')));
    Walk("abc"); // straight on
    EXPECT_FALSE(At(u"checkTurnAngle(60, 120)", E('a', 'b'), E('b', 'c')));
}

TEST_F(RuleMapTown, IntersectionAtAFourWayCrossingAndNotWhereOneStreetContinues)
{
    Walk("abcfg");
    // b is the first junction after the start: element 1 is an intersection too.
    ASSERT_EQ(E('b', 'c'), 1u);
    EXPECT_TRUE(At(u"checkIntersection(tovuRCStreet)", 0, 1));
    EXPECT_FALSE(At(u"checkIntersection(tovuRCHighway)", 0, 1));
    // At c only Main goes on.
    EXPECT_FALSE(At(u"checkIntersection(tovuRCStreet)", E('b', 'c'), E('c', 'f')));
}

TEST_F(RuleMapTown, FactHoldsAtItsOccurrence)
{
    const std::uint32_t fact = m_facts->AddFact(u"bridge");
    Walk("abcfg");
    m_facts->AddOccurrence(fact, SPathPosition(E('c', 'f'), 0.0));
    EXPECT_TRUE(At(u"checkFact(bridge)", E('b', 'c'), E('c', 'f')));
    EXPECT_FALSE(At(u"checkFact(bridge)", E('a', 'b'), E('b', 'c')));
}

TEST_F(RuleMapTown, SourceOfAWalkwayAndOfAStreet)
{
    Walk("abcfh");
    EXPECT_TRUE(At(u"checkSource(eSTWalkways)", E('c', 'f'), E('f', 'h')));
    EXPECT_FALSE(At(u"checkSource(eSTWalkways)", E('b', 'c'), E('c', 'f')));
}
} // namespace

// Main runs west to east a-b-e and on bending 27 degrees at e to f; Side leaves b north (c) and
// Lane leaves e straight on (g); the one-way Feeder leads into e from the south (d).
class RuleMapWays : public RuleMap
{
  protected:
    void SetUp() override
    {
        m_net.Map(R"(
                  c
                  |
            a-----b-----e-----g
                        | \
                        d   f
        )",
                  10.0);
        m_net.Way("abe", Tags().Name(u"Main"));
        m_net.Way("ef", Tags().Name(u"Main"));
        m_net.Way("bc", Tags().Name(u"Side"));
        m_net.Way("eg", Tags().Name(u"Lane"));
        m_net.Way("de", Tags().Name(u"Feeder").OneWay("FT"));
    }
    void Walk(const std::string& letters)
    {
        m_route.emplace(m_net, MapRoute::NetworkWithAzimuths(), std::vector<std::u16string>{},
                        std::vector<std::u16string>{u"Oneway"});
        ASSERT_TRUE(m_route->IsReady());
        m_route->Walk(letters);
        m_factory = CreateRuleEvaluatorFactory(m_route->NetworkPtr(), m_route->Names());
    }
};

TEST_F(RuleMapWays, ObviousWayOnAndMergesAtTheJunctions)
{
    const struct
    {
        const char* walk;
        char from;
        char at;
        char to;
        const char16_t* rule;
        bool holds;
    } cases[] = {
        {"abef", 'a', 'b', 'e', u"checkObvious()", true},  // past a side street at 90 degrees
        {"abc", 'a', 'b', 'c', u"checkObvious()", false},  // the turn into it
        {"abef", 'b', 'e', 'f', u"checkObvious()", false}, // a bend beside a like road ahead
        {"abeg", 'b', 'e', 'g', u"checkObvious()", false}, // off the named road, 27 degrees apart
        {"abeg", 'b', 'e', 'g', u"checkObvious(60, 20)", true}, // far off from 20 degrees on
        {"abef", 'a', 'b', 'e', u"checkObvious(0)", true},      // straight on bends nothing
        {"abef", 'a', 'b', 'e', u"checkObvious(0, 45, 180, 45)", true}, // Side 90 degrees off
        {"abef", 'a', 'b', 'e', u"checkObvious(0, 95, 180, 95)", false}, // not 95 off
        {"abef", 'b', 'e', 'f', u"checkMerge()", true},         // Feeder leads in, one-way
        {"abef", 'a', 'b', 'e', u"checkMerge()", false},        // Side is two-way: a way on
        {"abef", 'a', 'b', 'e', u"checkFork()", false},         // past a side street
        {"abc", 'a', 'b', 'c', u"checkFork()", false},          // a turn is no fork
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.walk) + " at " + c.at + ": " +
                     std::string(c.rule, c.rule + std::char_traits<char16_t>::length(c.rule)));
        Walk(c.walk);
        EXPECT_EQ(At(c.rule, E(c.from, c.at), E(c.at, c.to)), c.holds);
    }
    Walk("abef");
    EXPECT_FALSE(At(u"checkObvious()", 0, 0)) << "the route's start is no junction";
    EXPECT_FALSE(At(u"checkObvious()", 0, 1, 0.5)) << "inside an element";
}

// Main splits at b into North (c) and South (d), each 27 degrees off straight ahead.
class RuleMapFork : public RuleMapWays
{
  protected:
    void SetUp() override
    {
        m_net.Map(R"(
                        c
            a-----b
                        d
        )",
                  10.0);
        m_net.Way("ab", Tags().Name(u"Main"));
        m_net.Way("bc", Tags().Name(u"North"));
        m_net.Way("bd", Tags().Name(u"South"));
    }
};

TEST_F(RuleMapFork, ForkHoldsWhereTheRouteTakesEitherBranch)
{
    for (const char* walk : {"abc", "abd"})
    {
        SCOPED_TRACE(walk);
        Walk(walk);
        EXPECT_TRUE(At(u"checkFork()", E('a', 'b'), E('b', walk[2])));
        EXPECT_FALSE(At(u"checkFork()", 0, 0)) << "the route's start is no fork";
        EXPECT_FALSE(At(u"checkFork()", 0, 1, 0.5)) << "inside an element";
    }
}

// The fork recognizer and the checkFork() tests of a factory share one decision, which keeps its
// answers for the route: asked again it answers as before, and a new route on the same factory is
// decided again (elements 0 and 1 are now the way into South, on the other side).
TEST_F(RuleMapFork, ASharedForkDecisionAnswersAsAloneAndFollowsTheRoute)
{
    Walk("abc");
    const CMyUnkPtr<CForkRecognize> shared =
        m_factory->SharedForkDecision(m_route->NetworkPtr(), m_route->Names());
    ASSERT_TRUE(shared);
    EXPECT_EQ(m_factory->SharedForkDecision(m_route->NetworkPtr(), m_route->Names()).Get(),
              shared.Get());
    EXPECT_FALSE(m_factory->SharedForkDecision(m_route->NetworkPtr(), {}))
        << "another names set-up gets none";
    for (int round = 0; round < 2; ++round)
    {
        SCOPED_TRACE(round);
        std::uint32_t side = 99;
        EXPECT_TRUE(shared->GetForkSide(E('a', 'b'), E('b', 'c'), side));
        EXPECT_EQ(side, static_cast<std::uint32_t>(eCVTForkSideLeft));
        EXPECT_TRUE(At(u"checkFork()", E('a', 'b'), E('b', 'c')));
    }
    m_route->Walk("abd");
    ASSERT_EQ(E('b', 'd'), 1u);
    std::uint32_t side = 99;
    EXPECT_TRUE(shared->GetForkSide(0, 1, side));
    EXPECT_EQ(side, static_cast<std::uint32_t>(eCVTForkSideRight));
}

// Main is mapped as Mane over the 20 m from b to c, and as Lane over the 60 m from e to f.
class RuleMapNameFlip : public RuleMapWays
{
  protected:
    void SetUp() override
    {
        m_net.Map(R"(
            a-----b-c-----e-----f-----g
        )",
                  10.0);
        m_net.Way("ab", Tags().Name(u"Main"));
        m_net.Way("bc", Tags().Name(u"Mane"));
        m_net.Way("ce", Tags().Name(u"Main"));
        m_net.Way("ef", Tags().Name(u"Lane"));
        m_net.Way("fg", Tags().Name(u"Main"));
    }
};

TEST_F(RuleMapNameFlip, NameFlipHoldsWhereTheNameComesBackWithinTheDistance)
{
    Walk("abcefg");
    const struct
    {
        char from;
        char at;
        char to;
        const char16_t* rule;
        bool holds;
    } cases[] = {
        {'a', 'b', 'c', u"checkNameFlip(BASE_NAME, 50)", true},  // Main comes back after 20 m
        {'b', 'c', 'e', u"checkNameFlip(BASE_NAME, 50)", true},  // back to Main 20 m on
        {'c', 'e', 'f', u"checkNameFlip(BASE_NAME, 50)", false}, // Lane goes on for 60 m
        {'e', 'f', 'g', u"checkNameFlip(BASE_NAME, 50)", false},
        {'c', 'e', 'f', u"checkNameFlip(BASE_NAME, 70)", true},
        {'a', 'b', 'c', u"checkNameFlip(BASE_NAME, 10)", false},
        {'c', 'e', 'f', u"checkNameFlip(BASE_NAME, 0)", false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(1, c.at) + ": " +
                     std::string(c.rule, c.rule + std::char_traits<char16_t>::length(c.rule)));
        EXPECT_EQ(At(c.rule, E(c.from, c.at), E(c.at, c.to)), c.holds);
    }
    EXPECT_FALSE(At(u"checkNameFlip(BASE_NAME, 50)", 0, 0)) << "the route's start";
    for (const char16_t* rule : {u"checkNameFlip(BASE_NAME)", u"checkNameFlip(BASE_NAME, -5)",
                                 u"checkNameFlip(LENGTH, 50)", u"checkNameFlip(NOSUCH, 50)"})
    {
        CMyUnkPtr<CTokenEvaluatorI> root;
        EXPECT_THROW(m_factory->ParseRuleExpression(CMyString(rule), m_facts, root),
                     std::runtime_error);
    }
}

// Main runs east from a and is mapped without its name over the 60 m from b to c; Other leads
// from d south to b; Main also goes on south from e, after a piece without a name from c that the
// route turns into by 90 degrees.
class RuleMapNameBack : public RuleMapWays
{
  protected:
    void SetUp() override
    {
        m_net.Map(R"(
                  d
                  |
            a-----b-----c-----f
                        |
                        e
                        |
                        g
        )",
                  10.0);
        m_net.Way("ab", Tags().Name(u"Main"));
        m_net.Way("bc", Tags());
        m_net.Way("cf", Tags().Name(u"Main"));
        m_net.Way("db", Tags().Name(u"Other"));
        m_net.Way("ce", Tags());
        m_net.Way("eg", Tags().Name(u"Main"));
    }
};

TEST_F(RuleMapNameBack, NameBackHoldsWhereTheNameComesBackAfterAStretchWalkedStraightOn)
{
    // At the junction from the element before to the element after.
    const struct
    {
        const char* walk;
        const char* before;
        const char* after;
        const char16_t* rule;
        bool holds;
    } cases[] = {
        {"abcf", "bc", "cf", u"checkNameBack(BASE_NAME, 100, 30)", true},
        {"abcf", "bc", "cf", u"checkNameBack(BASE_NAME, 50, 30)", false}, // 60 m without it
        {"abcf", "ab", "bc", u"checkNameBack(BASE_NAME, 100, 30)", false}, // where it goes
        {"dbcf", "bc", "cf", u"checkNameBack(BASE_NAME, 100, 100)", false}, // Other before
        {"abceg", "ce", "eg", u"checkNameBack(BASE_NAME, 100, 30)", false}, // the turn at c
        {"abceg", "ce", "eg", u"checkNameBack(BASE_NAME, 100, 100)", true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.walk) + " from " + c.before + " to " + c.after + ": " +
                     std::string(c.rule, c.rule + std::char_traits<char16_t>::length(c.rule)));
        Walk(c.walk);
        EXPECT_EQ(At(c.rule, E(c.before[0], c.before[1]), E(c.after[0], c.after[1])), c.holds);
    }
    Walk("abcf");
    EXPECT_FALSE(At(u"checkNameBack(BASE_NAME, 100, 30)", 0, 0)) << "the route's start";
    for (const char16_t* rule :
         {u"checkNameBack(BASE_NAME, 100)", u"checkNameBack(BASE_NAME, -5, 30)",
          u"checkNameBack(BASE_NAME, 100, 181)", u"checkNameBack(LENGTH, 100, 30)",
          u"checkNameBack(NOSUCH, 100, 30)"})
    {
        CMyUnkPtr<CTokenEvaluatorI> root;
        EXPECT_THROW(m_factory->ParseRuleExpression(CMyString(rule), m_facts, root),
                     std::runtime_error);
    }
}

// West splits at b, 28 m before a roundabout (p q r t s), into a leg to p and a leg to s; East
// leaves the ring at r.
class RuleMapSplitArm : public RuleMapWays
{
  protected:
    void SetUp() override
    {
        m_net.Map(R"(
                 p-----q
                /       \
          a----b         r----e
                \       /
                 s-----t
        )",
                  10.0);
        m_net.Way("ab", Tags().Name(u"West"));
        m_net.Way("bp", Tags().Name(u"West"));
        m_net.Way("bs", Tags().Name(u"West"));
        m_net.Way("pqrtsp", Tags().Roundabout());
        m_net.Way("re", Tags().Name(u"East"));
    }
};

TEST_F(RuleMapSplitArm, SplitArmHoldsWhereTheOtherLegReachesTheRingWithinTheDistance)
{
    for (const char* walk : {"abpq", "abst"})
    {
        SCOPED_TRACE(walk);
        Walk(walk);
        EXPECT_TRUE(At(u"checkSplitArm(30)", E('a', 'b'), E('b', walk[2])));
        EXPECT_FALSE(At(u"checkSplitArm(20)", E('a', 'b'), E('b', walk[2])))
            << "the other leg is 28 m long";
        EXPECT_FALSE(At(u"checkSplitArm(30)", E('b', walk[2]), E(walk[2], walk[3])))
            << "on the ring, the ring itself is no other leg";
        EXPECT_FALSE(At(u"checkSplitArm(20)", 0, 0)) << "the route's start";
        EXPECT_FALSE(At(u"checkSplitArm(20)", 0, 1, 0.5)) << "inside an element";
    }
    for (const char16_t* rule : {u"checkSplitArm()", u"checkSplitArm(-5)", u"checkSplitArm(x)"})
    {
        CMyUnkPtr<CTokenEvaluatorI> root;
        EXPECT_THROW(m_factory->ParseRuleExpression(CMyString(rule), m_facts, root),
                     std::runtime_error);
    }
}

TEST_F(RuleMapWays, SplitArmDoesNotHoldAwayFromARoundabout)
{
    Walk("abef");
    EXPECT_FALSE(At(u"checkSplitArm(100)", E('a', 'b'), E('b', 'e')));
    EXPECT_FALSE(At(u"checkSplitArm(100)", E('b', 'e'), E('e', 'f')));
}

// Footways: f-x-g over the street w-x-e, h-y-k past the street y-j to one side, l-z-o over the
// footway p-z-q.
class RuleMapCrossing : public RuleMapWays
{
  protected:
    void SetUp() override
    {
        m_net.Map(R"(
              f       h       l
              |       |       |
          w---x---e   y---j p-z-q
              |       |       |
              g       k       o
        )",
                  10.0);
        const Tags footway = Tags().RoadClass(rovadel::host::kRoadClassWalkway);
        for (const char* way : {"fxg", "hyk", "lzo", "pzq"})
            m_net.Way(way, footway);
        m_net.Way("wxe", Tags().Name(u"Street"));
        m_net.Way("yj", Tags().Name(u"Side"));
    }
};

TEST_F(RuleMapCrossing, CrossingHoldsWhereAFootwayGoesOnBetweenTheArmsOfARoad)
{
    const struct
    {
        const char* walk;
        bool holds;
        const char* why;
    } cases[] = {
        {"fxg", true, "the street's arms to both sides"},
        {"fxe", false, "onto the street"},
        {"wxe", false, "along the street, the footways across are lower"},
        {"hyk", false, "a street to one side only"},
        {"lzo", false, "over a footway"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.walk);
        Walk(c.walk);
        EXPECT_EQ(At(u"checkCrossing()", E(c.walk[0], c.walk[1]), E(c.walk[1], c.walk[2])),
                  c.holds)
            << c.why;
    }
    Walk("fxg");
    EXPECT_FALSE(At(u"checkCrossing()", 0, 0)) << "the route's start";
    EXPECT_FALSE(At(u"checkCrossing()", 0, 1, 0.5)) << "inside an element";
}

// The junction tests of one factory share a judge that reads each junction once per route: tests
// asked in turn at two junctions answer as each does alone, and a new route on the same factory
// is read again (the same elements 0 and 1 are now the turn into Side).
TEST_F(RuleMapWays, JunctionTestsSharingAJudgeAnswerAsAloneAndFollowTheRoute)
{
    Walk("abef");
    for (int round = 0; round < 2; ++round)
    {
        SCOPED_TRACE(round);
        EXPECT_TRUE(At(u"checkObvious()", E('a', 'b'), E('b', 'e')));
        EXPECT_FALSE(At(u"checkMerge()", E('a', 'b'), E('b', 'e')));
        EXPECT_TRUE(At(u"checkMerge()", E('b', 'e'), E('e', 'f')));
        EXPECT_FALSE(At(u"checkObvious()", E('b', 'e'), E('e', 'f')));
    }
    ASSERT_TRUE(At(u"checkObvious()", E('a', 'b'), E('b', 'e')));
    m_route->Walk("abc");
    ASSERT_EQ(E('b', 'c'), 1u);
    EXPECT_FALSE(At(u"checkObvious()", E('a', 'b'), E('b', 'c')));
}

// The obvious-way tests of several thresholds share the judge's read of a junction: asked in
// turn, more of them than it keeps answers for, over and over and between two junctions, each
// answers as it does alone.
TEST_F(RuleMapWays, ObviousTestsOfManyThresholdsAtOneJunctionAnswerAsEachAlone)
{
    const struct
    {
        char from;
        char at;
        char to;
        const char16_t* rule;
        bool holds;
    } cases[] = {
        {'a', 'b', 'e', u"checkObvious()", true},
        {'a', 'b', 'e', u"checkObvious(0, 95, 180, 95)", false},
        {'a', 'b', 'e', u"checkObvious(0)", true},
        {'a', 'b', 'e', u"checkObvious(0, 45, 180, 45)", true},
        {'a', 'b', 'e', u"checkObvious(0, 95, 180, 95)", false},
        {'a', 'b', 'e', u"checkObvious(60, 45, 20, 5)", true},
        {'a', 'b', 'e', u"checkObvious()", true},
        {'b', 'e', 'f', u"checkObvious()", false},
        {'b', 'e', 'f', u"checkObvious(0, 95, 180, 95)", false},
        {'a', 'b', 'e', u"checkObvious(0, 95, 180, 95)", false},
        {'a', 'b', 'e', u"checkObvious(0, 45, 180, 45)", true},
    };
    Walk("abef");
    for (int round = 0; round < 2; ++round)
        for (const auto& c : cases)
        {
            SCOPED_TRACE(std::string(1, c.at) + ": " +
                         std::string(c.rule, c.rule + std::char_traits<char16_t>::length(c.rule)));
            EXPECT_EQ(At(c.rule, E(c.from, c.at), E(c.at, c.to)), c.holds);
        }
}

TEST_F(RuleMapWays, ObviousThresholdsAreWholeDegreesUpTo180)
{
    Walk("abef");
    for (const char16_t* rule : {u"checkObvious(181)", u"checkObvious(-1)", u"checkObvious(x)",
                                 u"checkObvious(60, 45, 20, 5)x"})
    {
        CMyUnkPtr<CTokenEvaluatorI> root;
        EXPECT_THROW(m_factory->ParseRuleExpression(CMyString(rule), m_facts, root),
                     std::runtime_error);
    }
    EXPECT_TRUE(At(u"checkObvious(60, 45, 20, 5)", E('a', 'b'), E('b', 'e')))
        << "a surplus parameter is never read";
}
