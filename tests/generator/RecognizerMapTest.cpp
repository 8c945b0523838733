// The recognizers of a style over routes on drawn maps: stops, rule matches and events, runs of
// one road class, restriction violations and turning arcs.

#include "core/CMyUnkWrap.h"
#include "generator/CRecognitionResultI.h"
#include "host/NetworkIds.h"
#include "route/CNetworkAttributeI.h"
#include "route/CPathElementIm.h"
#include "support/config/StyleBuilder.h"
#include "support/generator/MapRoute.h"
#include "support/generator/RecognitionHarness.h"
#include "support/network/NetworkBuilder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

namespace
{
using rovadel::test::MapRoute;
using rovadel::test::NetworkBuilder;
using rovadel::test::RecognitionHarness;
using rovadel::test::StyleBuilder;
using rovadel::test::Tags;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using Lines = std::vector<std::string>;

// The lines of the results whose recognizer id text is id.
Lines Of(const Lines& lines, const std::string& id)
{
    Lines found;
    for (const std::string& line : lines)
        if (line.rfind(id + " ", 0) == 0)
            found.push_back(line);
    return found;
}

// The build lines about recognizers left out (the facts write their own).
Lines RecognizersLeftOut(const RecognitionHarness& harness)
{
    Lines found;
    for (const std::string& line : harness.BuildLines())
        if (line.find("recognizer \"") != std::string::npos)
            found.push_back(line);
    return found;
}

// A street a to f, a roundabout f to i, a street i to k, on a line (elements a-b 0 ... j-k 9).
class RecognizerMap : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        m_net.Map("a--b--c--d--e--f--g--h--i--j--k", 10.0);
        m_net.Way("abcdef", Tags().Name(u"Main"));
        m_net.Way("fghi", Tags().Name(u"Ring").Roundabout());
        m_net.Way("ijk", Tags().Name(u"Oak"));
    }
    // Walks letters and builds the style's facts and recognizers over the route.
    RecognitionHarness& Build(const std::string& letters, const StyleBuilder& style)
    {
        m_route.emplace(m_net);
        EXPECT_TRUE(m_route->IsReady());
        m_route->Walk(letters);
        m_harness.emplace(*m_route, style);
        return *m_harness;
    }

    NetworkBuilder m_net;
    std::optional<MapRoute> m_route;
    std::optional<RecognitionHarness> m_harness;
};

TEST_F(RecognizerMap, StopsOfAThreeStopWalk)
{
    auto& harness = Build(
        "abc|de", StyleBuilder().Recognition(R"(<Recognizer id="Stop" type="eRTStop"/>)"
                                             R"(<Recognizer id="Depart" type="eRTDepart"/>)"));
    ASSERT_TRUE(harness.IsReady()) << harness.BuildError();
    EXPECT_THAT(harness.Run(),
                ElementsAre("Stop (0, 0)-(0, 0) stop 0 {5=9}",
                            "Depart (0, 0)-(0, 0) stop 0 {25=1, 33=0.00621504}",
                            "Stop (2, 0)-(2, 0) stop 0 {5=2}", "Stop (2, 0)-(2, 0) stop 1 {5=1}",
                            "Depart (2, 0)-(2, 0) stop 1 {25=2, 33=0.00621504}",
                            "Stop (3, 1)-(3, 1) stop 1 {5=18}"));
}

// ---- simple and event ----

StyleBuilder NameStyle(const std::string& recognizers)
{
    return StyleBuilder().Facts(R"(<Fact id="NameChanged"/>)").Recognition(recognizers);
}

TEST_F(RecognizerMap, SimpleRuleHoldsWhereTheNameChanges)
{
    auto& harness = Build("abcdefghijk", NameStyle(R"(<Recognizer id="Name" type="eRTSimple">)"
                                                   R"(<Rule>@NameChanged</Rule></Recognizer>)"));
    ASSERT_TRUE(harness.IsReady()) << harness.BuildError();
    EXPECT_THAT(harness.Run(), ElementsAre("Name (5, 0)-(5, 0) stop 0 {6=5, 13=1, 33=0.00621504}",
                                           "Name (8, 0)-(8, 0) stop 0 {6=8, 13=1, 33=0.00621504}"));
}

TEST_F(RecognizerMap, EventWithTheSameRuleComesAfterTheMainResultsAndOnlyWhenAskedFor)
{
    auto& harness = Build(
        "abcdefghijk",
        NameStyle(R"(<Recognizer id="Event" type="eRTEvent"><Rule>@NameChanged</Rule></Recognizer>)"
                  R"(<Recognizer id="Name" type="eRTSimple"><Rule>@NameChanged</Rule>)"
                  R"(<Param name="ClosePointsThreshold" value="0.01"/></Recognizer>)"
                  R"(<Recognizer id="Stop" type="eRTStop"/>)"));
    ASSERT_TRUE(harness.IsReady()) << harness.BuildError();
    EXPECT_THAT(harness.Run(1), ElementsAre("Stop (0, 0)-(0, 0) stop 0 {5=9}",
                                            "Name (5, 0)-(5, 0) stop 0 {6=5, 13=1, 33=0.01}",
                                            "Event (5, 0)-(5, 0) stop 0 {6=5, 13=1, 33=0.00621504}",
                                            "Name (8, 0)-(8, 0) stop 0 {6=8, 13=1, 33=0.01}",
                                            "Event (8, 0)-(8, 0) stop 0 {6=8, 13=1, 33=0.00621504}",
                                            "Stop (9, 1)-(9, 1) stop 0 {5=18}"));
    EXPECT_TRUE(Of(harness.Run(0), "Event").empty());
}

TEST_F(RecognizerMap, RuleWithASyntaxErrorIsLeftOutWithOneLineGivingItsColumn)
{
    auto& harness = Build(
        "abcdefghijk",
        NameStyle(R"(<Recognizer id="Broken" type="eRTSimple"><Rule>@NameChanged And And</Rule>)"
                  R"(</Recognizer><Recognizer id="Name" type="eRTSimple">)"
                  R"(<Rule>@NameChanged</Rule></Recognizer>)"));
    ASSERT_TRUE(harness.IsReady()) << harness.BuildError();
    ASSERT_EQ(harness.BuildLines().size(), 1u);
    EXPECT_THAT(harness.BuildLines()[0], HasSubstr("recognizer \"Broken\" left out"));
    EXPECT_THAT(harness.BuildLines()[0], HasSubstr("rule error at column 21"));
    const Lines lines = harness.Run();
    EXPECT_EQ(lines.size(), 2u);
    EXPECT_TRUE(Of(lines, "Broken").empty());
}

TEST_F(RecognizerMap, SimpleRecognizerWithoutARuleEndsTheBuild)
{
    auto& harness = Build("abc", NameStyle(R"(<Recognizer id="Name" type="eRTSimple"/>)"));
    EXPECT_FALSE(harness.IsReady());
    EXPECT_EQ(harness.BuildError(), "Not implemented");
}

// ---- sequence ----

// A roundabout run bounded by a fact that holds where ROADGROUP changes (not across a stop) or
// one that holds where the route enters or leaves the roundabout (also across a stop).
StyleBuilder RingStyle(const std::string& fact)
{
    return StyleBuilder()
        .Facts(R"(<Fact id="Changed">changed(ROADGROUP)</Fact>)"
               R"(<Fact id="Ring">changedTo(ROADGROUP, tovuRCRoundabout) Or )"
               R"(changedFrom(ROADGROUP, tovuRCRoundabout)</Fact>)")
        .Recognition(R"(<Recognizer id="Ring" type="eRTSequence">)"
                     R"(<Param name="FactClassChange" value=")" +
                     fact +
                     R"("/><Param name="ClassValue" value="tovuRCRoundabout"/></Recognizer>)");
}

struct SequenceCase
{
    const char* what;
    const char* walk;
    const char* fact;
    Lines expected;
};

class SequenceOnTheRing : public RecognizerMap, public ::testing::WithParamInterface<SequenceCase>
{
};

TEST_P(SequenceOnTheRing, Runs)
{
    const SequenceCase& c = GetParam();
    auto& harness = Build(c.walk, RingStyle(c.fact));
    ASSERT_TRUE(harness.IsReady()) << harness.BuildError();
    EXPECT_EQ(harness.Run(), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Sequence,
    SequenceOnTheRing,
    ::testing::Values(
        // Entered at 5, left at 8: one result at index 5, nothing at 6 to 8. A roundabout's run
        // that is entered and left carries the turn from the way in to the way out (16), 0 on
        // this straight line.
        SequenceCase{"through",
                     "abcdefghijk",
                     "Changed",
                     {"Ring (5, 0)-(8, 0) stop 0 {7=8, 13=2, 16=0}"}},
        SequenceCase{
            "starting on it", "ghijk", "Changed", {"Ring (0, 0)-(2, 0) stop 0 {7=2, 13=2}"}},
        SequenceCase{"whole route", "fghi", "Changed", {"Ring (0, 0)-(2, 1) stop 0 {7=2, 13=2}"}},
        // A stop at h inside the roundabout: split there, the rest reported from h-i.
        SequenceCase{
            "split at a stop",
            "abcdefgh|ijk",
            "Ring",
            {"Ring (5, 0)-(6, 1) stop 0 {7=6, 13=2}",
             "Ring (7, 0)-(8, 0) stop 1 {7=8, 13=2, 16=0}"}}),
    [](const ::testing::TestParamInfo<SequenceCase>& param)
    {
        std::string name = param.param.what;
        for (char& ch : name)
            if (ch == ' ')
                ch = '_';
        return name;
    });

TEST_F(RecognizerMap, RunEndingExactlyAtAStopIsReportedOnceWithoutAnEmptyRemainder)
{
    auto& harness = Build("abcdefghi|jk", RingStyle("Ring"));
    ASSERT_TRUE(harness.IsReady()) << harness.BuildError();
    EXPECT_THAT(harness.Run(), ElementsAre("Ring (5, 0)-(7, 1) stop 0 {7=7, 13=2}"));
}

TEST_F(RecognizerMap, RunEnteredRightAfterAStopBeginsAtItsFirstElementNotAtTheRouteStart)
{
    // changed() does not hold across the stop at f, so nothing marks the entry.
    auto& harness = Build("abcdef|ghijk", RingStyle("Changed"));
    ASSERT_TRUE(harness.IsReady()) << harness.BuildError();
    EXPECT_THAT(harness.Run(), ElementsAre("Ring (5, 0)-(8, 0) stop 1 {7=8, 13=2, 16=0}"));
}

TEST_F(RecognizerMap, SequenceBuildFailuresAndDrops)
{
    {
        SCOPED_TRACE("no FactClassChange");
        auto& harness = Build("abc", StyleBuilder().Recognition(
                                         R"(<Recognizer id="Ring" type="eRTSequence">)"
                                         R"(<Param name="ClassValue" value="tovuRCRoundabout"/>)"
                                         R"(</Recognizer>)"));
        EXPECT_EQ(harness.BuildError(), "Not implemented");
    }
    {
        SCOPED_TRACE("a ClassValue that is no road class");
        auto& harness =
            Build("abc", StyleBuilder()
                             .Facts(R"(<Fact id="Changed">changed(ROADGROUP)</Fact>)")
                             .Recognition(R"(<Recognizer id="Ring" type="eRTSequence">)"
                                          R"(<Param name="FactClassChange" value="Changed"/>)"
                                          R"(<Param name="ClassValue" value="tovuRCCircle"/>)"
                                          R"(</Recognizer>)"));
        EXPECT_EQ(harness.BuildError(), "Not implemented");
    }
    {
        SCOPED_TRACE("an unknown fact: left out with one line");
        auto& harness = Build("abc", StyleBuilder().Recognition(
                                         R"(<Recognizer id="Ring" type="eRTSequence">)"
                                         R"(<Param name="FactClassChange" value="Nowhere"/>)"
                                         R"(<Param name="ClassValue" value="tovuRCRoundabout"/>)"
                                         R"(</Recognizer>)"));
        ASSERT_TRUE(harness.IsReady()) << harness.BuildError();
        const Lines leftOut = RecognizersLeftOut(harness);
        ASSERT_EQ(leftOut.size(), 1u);
        EXPECT_THAT(leftOut[0], HasSubstr("\"Ring\" left out"));
        EXPECT_THAT(leftOut[0], HasSubstr("Nowhere"));
        EXPECT_TRUE(harness.Run().empty());
    }
}

// ---- restriction ----

// ---- complex over a span ----

// From p south, left at a onto a-b-c past the side street b-e, right at c onto c-d: two turns
// 10 m apart with a junction between them where nothing is said. With slant, a way b-g leaves b
// about 11 degrees right of straight on: the route's way on there is no obvious one, yet it goes
// straight.
void DrawTwoTurnsOverAJunction(NetworkBuilder& net, bool slant)
{
    net.Map(R"(
        p
        |
        a--b--c
           |  | g
           e  d
    )",
            5.0);
    net.Way("pa", Tags().Name(u"North"));
    net.Way("abc", Tags().Name(u"Main"));
    net.Way("be", Tags().Name(u"Side"));
    net.Way("cd", Tags().Name(u"South"));
    if (slant)
        net.Way("bg", Tags().Name(u"Slant"));
}

// A complex recognizer of turns of 45 to 135 degrees either way, with params beside its distance
// and origin.
std::string ComplexTurns(const std::string& params)
{
    return R"(<Recognizer id="Turns" type="eRTComplex">)"
           R"(<Param name="DistanceThreshold" value="0.02"/>)" +
           params + R"(<Param name="Origin" value="Second"/>)" +
           "<Rule>checkRange(TURNANGLE, 45, 135) Or checkRange(TURNANGLE, 225, 315)</Rule>"
           "</Recognizer>";
}

// The turn into a-b, and in the part the turn at c and the element after it.
const Lines kTwoTurnsOverB = {"Turns (1, 0)-(3, 0) stop 0 {6=1, 13=4, 16=270} part 0 {4=3, 16=90}"};

TEST(ComplexSpanMap, TwoTurnsOverAJunctionWithAnObviousWayOnAreOneManeuverOnlyWithASpan)
{
    NetworkBuilder net;
    DrawTwoTurnsOverAJunction(net, false);
    MapRoute route(net, MapRoute::NetworkWithAzimuths());
    ASSERT_TRUE(route.IsReady());
    route.Walk("pabcd");
    for (const bool span : {true, false})
    {
        SCOPED_TRACE(span);
        RecognitionHarness harness(
            route, StyleBuilder().Recognition(ComplexTurns(
                       span ? R"(<Param name="SpanThreshold" value="0.02"/>)" : "")));
        ASSERT_TRUE(harness.IsReady()) << harness.BuildError();
        EXPECT_EQ(harness.Run(), span ? kTwoTurnsOverB : Lines{});
    }
}

// Over the junction with the slant way the span runs only where its "SpanRule" holds there (a
// walker is told nothing where the way goes on straight).
TEST(ComplexSpanMap, ASpanRunsOverAJunctionWhereItsSpanRuleHolds)
{
    NetworkBuilder net;
    DrawTwoTurnsOverAJunction(net, true);
    MapRoute route(net, MapRoute::NetworkWithAzimuths());
    ASSERT_TRUE(route.IsReady());
    route.Walk("pabcd");
    for (const bool straight : {true, false})
    {
        SCOPED_TRACE(straight);
        const std::string span = R"(<Param name="SpanThreshold" value="0.02"/>)";
        RecognitionHarness harness(
            route, StyleBuilder().Recognition(ComplexTurns(
                       span + (straight ? R"x(<Param name="SpanRule" value="checkObvious() Or )x"
                                          R"x(Not checkRange(TURNANGLE, 30, 330)"/>)x"
                                        : ""))));
        ASSERT_TRUE(harness.IsReady()) << harness.BuildError();
        EXPECT_EQ(harness.Run(), straight ? kTwoTurnsOverB : Lines{});
    }
}

TEST(RestrictionMap, PathWalkedAgainstAOneWayIsReportedAtItsEntryOnly)
{
    NetworkBuilder net;
    net.Map("a--b--c--d--e", 10.0);
    net.Way("ab", Tags().Name(u"West"));
    net.Way("bcd", Tags().Name(u"One").OneWay("FT"));
    net.Way("de", Tags().Name(u"East"));
    MapRoute route(net, MapRoute::kDefaultNetwork, {u"Oneway"});
    ASSERT_TRUE(route.IsReady());
    route.Walk("edcba");
    std::uint32_t oneway = 0;
    ASSERT_TRUE(route.Network().FindAttribute(u"Oneway", oneway));
    RecognitionHarness harness(
        route,
        StyleBuilder().Recognition(R"(<Recognizer id="Wrong" type="eRTRestrictionViolation"/>)"));
    ASSERT_TRUE(harness.IsReady()) << harness.BuildError();
    EXPECT_THAT(harness.Run(),
                ElementsAre("Wrong (1, 0)-(1, 0) stop 0 {11=" + std::to_string(oneway) + "}"));

    route.Walk("abcde"); // along the one-way: nothing
    EXPECT_TRUE(harness.Run().empty());
}

TEST(RestrictionMap, NetworkWithoutRestrictionAttributesLeavesTheRecognizerOut)
{
    NetworkBuilder net;
    net.Map("a--b--c", 10.0);
    net.Way("abc", Tags().Name(u"Main").OneWay("FT"));
    MapRoute route(net); // the solve prohibited Oneway: not a directions attribute
    ASSERT_TRUE(route.IsReady());
    route.Walk("cba");
    RecognitionHarness harness(
        route,
        StyleBuilder().Recognition(R"(<Recognizer id="Wrong" type="eRTRestrictionViolation"/>)"));
    ASSERT_TRUE(harness.IsReady()) << harness.BuildError();
    const Lines leftOut = RecognizersLeftOut(harness);
    ASSERT_EQ(leftOut.size(), 1u);
    EXPECT_THAT(leftOut[0], HasSubstr("\"Wrong\" left out"));
    EXPECT_TRUE(harness.Run().empty());
}

// ---- turning arc ----

class TurningArcMap : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        m_net.Map(R"(
            a-----b
                  |
                  c-----d
        )",
                  10.0);
        m_net.Way("ab", Tags().Name(u"North"));
        m_net.Way("bc", Tags().Name(u"Arc").RoadClass(rovadel::host::kRoadClassTurningArc));
        m_net.Way("cd", Tags().Name(u"South"));
        m_route.emplace(m_net);
        ASSERT_TRUE(m_route->IsReady());
    }
    RecognitionHarness Harness()
    {
        return RecognitionHarness(
            *m_route, StyleBuilder().Recognition(R"(<Recognizer id="Arc" type="eRTTurningArc"/>)"));
    }

    NetworkBuilder m_net;
    std::optional<MapRoute> m_route;
};

TEST_F(TurningArcMap, ArcIsAManeuverWithItsCurveAngleAzimuthAndDestination)
{
    m_route->Walk("abcd");
    std::uint32_t curveAttribute = 0;
    ASSERT_TRUE(m_route->Network().FindAttribute(u"CURVE_ANGLE", curveAttribute));
    const std::int32_t curve = m_route->Network().GetIntValue(1, curveAttribute);
    RecognitionHarness harness = Harness();
    ASSERT_TRUE(harness.IsReady()) << harness.BuildError();
    // b-c runs south: azimuth 180.
    EXPECT_THAT(harness.Run(), ElementsAre("Arc (1, 0)-(2, 0) stop 0 {13=5, 16=" +
                                           std::to_string(curve) + ", 19=1, 21=2, 24=180}"));
}

TEST_F(TurningArcMap, ArcBeforeAStopHasNoDestinationAndOneThatBeginsMidEdgeIsNotReported)
{
    m_route->Walk("abc|d");
    RecognitionHarness harness = Harness();
    ASSERT_TRUE(harness.IsReady()) << harness.BuildError();
    const Lines lines = harness.Run();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_THAT(lines[0], ::testing::StartsWith("Arc (1, 0)-(2, 0) stop 0 {13=5,"));
    EXPECT_THAT(lines[0], ::testing::Not(HasSubstr("21=")));

    m_route->Walk("abcd");
    CMyUnkPtr<CPathElementI> arc;
    ASSERT_TRUE(m_route->Path()->GetElement(1, arc));
    auto* editable = dynamic_cast<CPathElementIm*>(arc.Get());
    ASSERT_NE(editable, nullptr);
    editable->SetFractions(0.5, 1.0);
    EXPECT_TRUE(harness.Run().empty());
}
} // namespace
