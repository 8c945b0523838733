// The complex, joined-turn, maneuver and intersection recognizers over listed maneuver classes,
// turns, lengths and rules.

#include "ListedRoute.h"
#include "core/CMyUnkWrap.h"
#include "generator/ManeuverRecognizers.h"
#include "generator/RecognitionAttributes.h"
#include "platform/win/System.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace
{
using rovadel::test::FakeRecognition;
using rovadel::test::ListedRoute;
using Lines = std::vector<std::string>;

// A configuration with one recognizer and no parameters. Result lines begin with the recognizer's
// number, counted from 0 in the order of Add, so its results start with "0 ".
CMyUnkPtr<FakeRecognition> OneRecognizer(std::uint32_t type)
{
    CMyUnkPtr<FakeRecognition> recognition = MakeMyUnk<FakeRecognition>();
    recognition->Add(u"R", type);
    return recognition;
}

// ---- maneuver ----

struct SClassRunCase
{
    // Becomes the last part of the test's name, so GoogleTest requires it to be unique within its
    // table and made of letters, digits and underscores.
    const char* name;
    // The number of elements of the route, all of them in route part 0.
    std::uint32_t elements;
    std::vector<std::uint32_t> run;                      // elements of the run's class
    std::vector<std::pair<std::uint32_t, double>> turns; // turn into element
    Lines expected;
};

// Elements outside the run keep class 0, and junctions without a listed turn go straight on (0
// degrees). Because every TOAZIMUTH is 180, the turn from the element before the run to the one
// after it equals the turn listed for the element after it. A single number thus sets both the
// last turn and the turn of the whole run.
Lines RunClassRecognizer(std::uint32_t type, std::int32_t cls, const SClassRunCase& c)
{
    ListedRoute route(std::vector<std::uint32_t>(c.elements, 0));
    const std::uint32_t mc = route.IntAttribute(u"MANEUVERCLASS");
    for (const std::uint32_t e : c.run)
        route.net->SetInt(e, mc, cls);
    for (const auto& [e, angle] : c.turns)
        route.Turn(e, angle);
    return route.Run(OneRecognizer(type));
}

// Attribute 4 is the element where the result ends, and 16 is the sharper of the turn into the run
// and the turn over the whole run. In the first row these are 30 and 20, so 16 is 30; in the
// second 10 and 40 give 40. Angles above 180 are left turns: 330 is 30 to the left and beats 340,
// which is 20. A run needs an element before it, so one that starts at element 0 is examined from
// element 1.
const SClassRunCase kManeuverCases[] = {
    {"RightInAndOut",
     8,
     {3, 4, 5},
     {{3, 30.0}, {6, 20.0}},
     {"0 (3, 0)-(6, 0) stop 0 {4=6, 16=30}"}},
    {"WholeTurnSharperThanTheTurnIn",
     8,
     {3, 4, 5},
     {{3, 10.0}, {6, 40.0}},
     {"0 (3, 0)-(6, 0) stop 0 {4=6, 16=40}"}},
    {"LeftInAndOut",
     8,
     {3, 4, 5},
     {{3, 330.0}, {6, 340.0}},
     {"0 (3, 0)-(6, 0) stop 0 {4=6, 16=330}"}},
    {"StraightCountsForEitherSide",
     8,
     {3, 4, 5},
     {{6, 340.0}},
     {"0 (3, 0)-(6, 0) stop 0 {4=6, 16=340}"}},
    {"OppositeBendsGiveNothing", 8, {3, 4, 5}, {{3, 330.0}, {6, 20.0}}, {}},
    {"ATurnOver90GivesNothing", 8, {3, 4, 5}, {{3, 100.0}, {6, 20.0}}, {}},
    // Element 4 alone would be a maneuver; it lies inside the run examined at 3.
    {"InsideOfTheRunIsNotExaminedAgain", 8, {3, 4, 5}, {{3, 330.0}, {4, 20.0}, {6, 20.0}}, {}},
    {"RunReachingTheLastElementEndsThere",
     6,
     {3, 4, 5},
     {{3, 30.0}, {5, 10.0}},
     {"0 (3, 0)-(5, 0) stop 0 {4=5, 16=30}"}},
    {"RunAtTheFirstElementIsExaminedFromItsSecond",
     5,
     {0, 1},
     {{1, 20.0}, {2, 20.0}},
     {"0 (1, 0)-(2, 0) stop 0 {4=2, 16=20}"}},
    {"TwoRuns",
     10,
     {2, 3, 6, 7},
     {{2, 10.0}, {4, 10.0}, {6, 300.0}, {8, 350.0}},
     {"0 (2, 0)-(4, 0) stop 0 {4=4, 16=10}", "0 (6, 0)-(8, 0) stop 0 {4=8, 16=300}"}},
};

class ManeuverRuns : public testing::TestWithParam<SClassRunCase>
{
};

// Class 2 marks the elements of a maneuver. No result is expected where the two turns go to
// opposite sides, such as 330 and 20, or where one exceeds 90, such as 100.
TEST_P(ManeuverRuns, OneResultPerRunThatBendsOneWayWithin90Degrees)
{
    EXPECT_EQ(RunClassRecognizer(eRTManeuver, 2, GetParam()), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Runs,
                         ManeuverRuns,
                         testing::ValuesIn(kManeuverCases),
                         [](const testing::TestParamInfo<SClassRunCase>& test)
                         { return std::string(test.param.name); });

// ---- intersection ----

const SClassRunCase kIntersectionCases[] = {
    {"SharpestTurnInside",
     11,
     {7, 8},
     {{7, 10.0}, {8, 80.0}, {9, 30.0}},
     {"0 (7, 0)-(9, 0) stop 0 {4=9, 6=8, 16=30, 37=8}"}},
    {"SharpestTurnOutOfTheRun",
     11,
     {7, 8},
     {{7, 10.0}, {8, 20.0}, {9, 280.0}},
     {"0 (7, 0)-(9, 0) stop 0 {4=9, 6=9, 16=280, 37=9}"}},
    {"FirstOfEqualTurnsWins",
     11,
     {7, 8},
     {{7, 80.0}, {8, 280.0}, {9, 0.0}},
     {"0 (7, 0)-(9, 0) stop 0 {4=9, 6=7, 16=0, 37=7}"}},
    {"NoTurnsNamesTheFirstElement", 6, {2}, {}, {"0 (2, 0)-(3, 0) stop 0 {4=3, 6=2, 16=0, 37=2}"}},
    {"RunToTheLastElement",
     5,
     {3, 4},
     {{4, 90.0}},
     {"0 (3, 0)-(4, 0) stop 0 {4=4, 6=4, 16=90, 37=4}"}},
    {"OtherClassesGiveNothing", 5, {}, {{2, 90.0}}, {}},
};

class IntersectionRuns : public testing::TestWithParam<SClassRunCase>
{
};

// Class 1 marks the elements of an intersection. Attributes 6 and 37 name the element with the
// sharpest turn into it, while 16 stays the turn over the whole run. With turns of 10, 80 and 30
// into elements 7, 8 and 9, the sharpest is at 8 but 16 is 30. A turn of 280 counts as 80 to the
// left, so it ties with 80 and the earlier element wins. Opposite sides and sharpness do not
// suppress a result here.
TEST_P(IntersectionRuns, OneResultPerRunWithItsSharpestTurn)
{
    EXPECT_EQ(RunClassRecognizer(eRTIntersection, 1, GetParam()), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Runs,
                         IntersectionRuns,
                         testing::ValuesIn(kIntersectionCases),
                         [](const testing::TestParamInfo<SClassRunCase>& test)
                         { return std::string(test.param.name); });

// Runs one collection over the same path twice. A recognizer that kept its place in the path from
// the first run would pass over the runs of elements in the second.
TEST(ManeuverClassRecognizers, EveryPathStartsAfresh)
{
    ListedRoute route(std::vector<std::uint32_t>(6, 0));
    const std::uint32_t mc = route.IntAttribute(u"MANEUVERCLASS");
    route.net->SetInt(2, mc, 1);
    route.net->SetInt(3, mc, 2);
    CMyUnkPtr<FakeRecognition> recognition = MakeMyUnk<FakeRecognition>();
    recognition->Add(u"Maneuvers", eRTManeuver);
    recognition->Add(u"Intersections", eRTIntersection);
    CMyUnkPtr<CPathRecognizerI> collection;
    // Built by hand because ListedRoute::Run makes a new collection on every call, which would
    // hide state left from an earlier path. Names, facts and the rule evaluator factory may be
    // null here, as neither recognizer has a Rule.
    BuildRecognizerColl(route.net, nullptr, nullptr, rovadel::test::AsRecognition(recognition),
                        route.recognizerIds, route.originIds, nullptr, collection);
    // Results are ordered by their place on the path, not by the configuration: recognizer 1 at
    // element 2 precedes recognizer 0 at element 3. The maneuver also shows that a run without any
    // bend gives a result, with turn 0.
    const Lines expected = {"1 (2, 0)-(3, 0) stop 0 {4=3, 6=2, 16=0, 37=2}",
                            "0 (3, 0)-(4, 0) stop 0 {4=4, 16=0}"};
    for (int run = 0; run < 2; ++run)
    {
        SCOPED_TRACE(run);
        CMyUnkPtr<CRecognitionResultCollI> results;
        collection->Recognize(route.path, nullptr, results, 0);
        ASSERT_TRUE(results);
        EXPECT_EQ(rovadel::test::DescribeResults(*results), expected);
    }
}

// ListedRoute adds turn angles, shapes and a calculator but no maneuver classes, which covers the
// first reason. The second needs a bare network that has the classes and nothing else.
TEST(ManeuverClassRecognizers, LeftOutWithoutManeuverClassesOrTurnAngles)
{
    ListedRoute route(std::vector<std::uint32_t>(3, 0));
    rovadel::win::DebugOutputCapture capture;
    EXPECT_EQ(route.Run(OneRecognizer(eRTManeuver)), Lines{});
    EXPECT_NE(capture.Text().find(u"recognizer \"R\" left out: the network has no MANEUVERCLASS"),
              std::u16string::npos);
    // What the network lacks is no warning: the configuration serves networks that have it.
    EXPECT_EQ(capture.Text().find(u"warning"), std::u16string::npos);

    CMyUnkPtr<rovadel::test::FakeDirectionsNetwork> net =
        MakeMyUnk<rovadel::test::FakeDirectionsNetwork>();
    net->AddAttribute(u"MANEUVERCLASS", kAttributeValueInteger);
    CMyString why;
    // Called without the collection so that the reason can be read from the out string; the result
    // is an empty pointer, not an exception.
    EXPECT_FALSE(MakeManeuverClassRecognizer(0, eRTIntersection, net, why));
    EXPECT_EQ(why, u"the network has no TURNANGLE, SHAPE or distance measure");
}

// ---- complex ----

// A route of seven elements whose rule attribute JOG is 1 on jogElements.
struct JogRoute
{
    // Elements 0 to 3 are in route part 0 and 4 to 6 in part 1, so the junction out of element 3
    // is also the border between the parts.
    ListedRoute route{std::vector<std::uint32_t>{0, 0, 0, 0, 1, 1, 1}};
    // Has to be declared after route, because its initializer calls route and members are
    // initialized in order of declaration.
    std::uint32_t jog = route.IntAttribute(u"JOG");

    explicit JogRoute(const std::vector<std::uint32_t>& jogElements)
    {
        for (const std::uint32_t e : jogElements)
            route.net->SetInt(e, jog, 1);
        // Right into element 3 and left out of it: together the two turns make the jog around
        // element 3.
        route.Turn(3, 90.0);
        route.Turn(4, 270.0);
    }
};

// Adds a complex recognizer whose rule holds at the junction into an element with JOG 1. The
// reference returned lets the caller chain more parameters onto the entry.
rovadel::test::FakeRecognizerConfig&
AddComplex(FakeRecognition& recognition, std::u16string id, std::u16string origin)
{
    rovadel::test::FakeRecognizerConfig& r = recognition.Add(std::move(id), eRTComplex);
    r.Rule(u"checkValue(JOG, 1)");
    // An empty origin leaves the parameter out altogether instead of setting it to an empty text.
    if (!origin.empty())
        r.Param(eRPOrigin, std::move(origin));
    return r;
}

TEST(ComplexRecognizer, JogAroundAShortElementWithTheOriginPart)
{
    // The rule is tested at both ends of element 3: JOG on 3 covers the junction into it, JOG on 4
    // the junction out of it.
    JogRoute jog({3, 4});
    // The length equals the threshold exactly, so this also pins down that the limit itself still
    // counts as short.
    jog.route.net->SetDouble(3, jog.route.length, 0.05);
    CMyUnkPtr<FakeRecognition> recognition = MakeMyUnk<FakeRecognition>();
    AddComplex(*recognition, u"Jogs", u"Turns").Param(eRPDistanceThreshold, u"0.05");
    // Own bag: the element, the turn into it and the category; the origin part: the turn out of
    // it and the element after it.
    EXPECT_EQ(jog.route.Run(recognition),
              Lines{"0 (3, 0)-(4, 0) stop 0 {6=3, 13=4, 16=90} part 0 {4=4, 16=270}"});
}

// Element 3 keeps the default length of 0.1, twice the threshold. All else is as in the test
// before, so the length alone decides.
TEST(ComplexRecognizer, ElementLongerThanTheThresholdGivesNothing)
{
    JogRoute jog({3, 4});
    CMyUnkPtr<FakeRecognition> recognition = MakeMyUnk<FakeRecognition>();
    AddComplex(*recognition, u"Jogs", u"Turns").Param(eRPDistanceThreshold, u"0.05");
    EXPECT_EQ(jog.route.Run(recognition), Lines{});
}

// An absent threshold works like 0. The recognizer has no Origin either, and its result still
// carries an origin part with number 0.
TEST(ComplexRecognizer, WithoutAThresholdOnlyAnElementOfLengthZero)
{
    for (const double length : {0.1, 0.0})
    {
        SCOPED_TRACE(length);
        JogRoute jog({3, 4});
        jog.route.net->SetDouble(3, jog.route.length, length);
        CMyUnkPtr<FakeRecognition> recognition = MakeMyUnk<FakeRecognition>();
        AddComplex(*recognition, u"Jogs", u"");
        const Lines expected =
            length == 0.0 ? Lines{"0 (3, 0)-(4, 0) stop 0 {6=3, 13=4, 16=90} part 0 {4=4, 16=270}"}
                          : Lines{};
        EXPECT_EQ(jog.route.Run(recognition), expected);
    }
}

TEST(ComplexRecognizer, RuleMustHoldAtBothJunctions)
{
    for (const std::vector<std::uint32_t>& elements :
         {std::vector<std::uint32_t>{3}, std::vector<std::uint32_t>{4}})
    {
        JogRoute jog(elements);
        // Length 0 satisfies any threshold, which leaves the rule as the one condition that can
        // fail.
        jog.route.net->SetDouble(3, jog.route.length, 0.0);
        CMyUnkPtr<FakeRecognition> recognition = MakeMyUnk<FakeRecognition>();
        AddComplex(*recognition, u"Jogs", u"Turns");
        EXPECT_EQ(jog.route.Run(recognition), Lines{});
    }
}

TEST(ComplexRecognizer, NeverAtTheFirstOrTheLastElement)
{
    // The rule holds everywhere and every element has length 0.
    JogRoute jog({0, 1, 2, 3, 4, 5, 6});
    for (std::uint32_t i = 0; i < jog.route.n; ++i)
        jog.route.net->SetDouble(i, jog.route.length, 0.0);
    CMyUnkPtr<FakeRecognition> recognition = MakeMyUnk<FakeRecognition>();
    AddComplex(*recognition, u"Jogs", u"Turns");
    const Lines lines = jog.route.Run(recognition);
    // Of seven elements, 1 to 5 have a junction on both sides, hence five results. Element 3 is
    // among them although the route part changes at its end, so a jog may span two parts.
    ASSERT_EQ(lines.size(), 5u);
    // The first 15 characters are the recognizer number and the two positions, which is enough to
    // identify the element.
    EXPECT_EQ(lines.front().substr(0, 15), "0 (1, 0)-(2, 0)");
    // The stop index is that of the element itself.
    EXPECT_EQ(lines[3], "0 (4, 0)-(5, 0) stop 1 {6=4, 13=4, 16=270} part 0 {4=5, 16=0}");
    EXPECT_EQ(lines.back().substr(0, 15), "0 (5, 0)-(6, 0)");
}

// Origin texts are numbered as they first appear: "Other" gets 0, "Turns" 1, and recognizer C
// finds "Other" again and shares part 0. At the same place on the path, results follow the order
// of the configuration.
TEST(ComplexRecognizer, OneOriginTextSharesItsPart)
{
    JogRoute jog({3, 4});
    jog.route.net->SetDouble(3, jog.route.length, 0.0);
    CMyUnkPtr<FakeRecognition> recognition = MakeMyUnk<FakeRecognition>();
    AddComplex(*recognition, u"A", u"Other");
    AddComplex(*recognition, u"B", u"Turns");
    AddComplex(*recognition, u"C", u"Other");
    EXPECT_EQ(jog.route.Run(recognition),
              (Lines{"0 (3, 0)-(4, 0) stop 0 {6=3, 13=4, 16=90} part 0 {4=4, 16=270}",
                     "1 (3, 0)-(4, 0) stop 0 {6=3, 13=4, 16=90} part 1 {4=4, 16=270}",
                     "2 (3, 0)-(4, 0) stop 0 {6=3, 13=4, 16=90} part 0 {4=4, 16=270}"}));
    EXPECT_EQ(jog.route.originIds->GetId(u"Turns"), 1u);
}

TEST(ComplexRecognizer, RuleThatDoesNotParseIsLeftOutWithOneLine)
{
    JogRoute jog({3, 4});
    jog.route.net->SetDouble(3, jog.route.length, 0.0);
    CMyUnkPtr<FakeRecognition> recognition = MakeMyUnk<FakeRecognition>();
    // Added first, so it would be recognizer 0. The remaining one still reports as 1 below:
    // leaving out an entry does not renumber those after it.
    recognition->Add(u"Broken", eRTComplex).Rule(u"checkValue(JOG, 1) And Or");
    AddComplex(*recognition, u"Jogs", u"Turns");
    rovadel::win::DebugOutputCapture capture;
    const Lines lines = jog.route.Run(recognition);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].substr(0, 2), "1 ");
    const std::u16string text = capture.Text();
    // A fault of the configuration is a warning, for the program to pass on to the user.
    EXPECT_EQ(text.find(u"Directions: warning: recognizer \"Broken\" left out: rule error at column"),
              0u);
    // The route and the other recognizer must not write anything, and the message must fit on one
    // line.
    EXPECT_EQ(std::count(text.begin(), text.end(), u'\n'), 1);
}

// An absent rule is treated more strictly than one that does not parse: the exception ends the
// whole build, for both types that examine junctions.
TEST(ComplexRecognizer, WithoutARuleTheBuildStops)
{
    for (const std::uint32_t type : {eRTComplex, eRTJoinedTurn})
    {
        SCOPED_TRACE(type);
        JogRoute jog({3, 4});
        CMyUnkPtr<FakeRecognition> recognition = MakeMyUnk<FakeRecognition>();
        recognition->Add(u"NoRule", type);
        try
        {
            jog.route.Run(recognition);
            // Without this line the test would pass when nothing is thrown. A try block is used
            // instead of EXPECT_THROW so that the message can be compared too.
            FAIL() << "a recognizer of junctions without a Rule was built";
        }
        catch (const std::runtime_error& error)
        {
            EXPECT_STREQ(error.what(), "Not implemented");
        }
    }
}

// ---- joined turn ----

// A route of elements in the given route parts, each 0.1 long but for the listed short ones,
// whose rule attribute JOIN is 1 on the listed elements (the rule holds at the junction into
// them), with the listed turns into elements.
struct SJoinedCase
{
    // Used as the test's name, under the same limits as in SClassRunCase.
    const char* name;
    std::vector<std::uint32_t> parts;
    std::vector<std::pair<std::uint32_t, double>> lengths;
    std::vector<std::uint32_t> joins;
    std::vector<std::pair<std::uint32_t, double>> turns;
    Lines expected;
    // "TurnAngleThreshold", when given.
    const char16_t* angleThreshold = nullptr;
};

// A result runs from the first short element to the element after the last short one; that final
// element's own length is not counted. The test sets a threshold of 0.0125, so links of 0.004 and
// 0.004 join (0.008), two of 0.008 do not (0.016), and 0.013 fails alone. Sharpness is measured
// from straight on: against a threshold of 150, 200 is a turn of 160 and too much, 210 is exactly
// 150 and still joined. With two route parts, the junction from element 3 into 4 belongs to
// neither run.
const SJoinedCase kJoinedCases[] = {
    // A turn onto a link of 8 m and the bend onto the street beyond it: with every TOAZIMUTH
    // 180, the turn over the whole run is the turn into its last element.
    {"TurnOntoAShortLinkAndTheStreetBeyond",
     {0, 0, 0, 0, 0, 0},
     {{2, 0.005}},
     {2, 3},
     {{2, 90.0}, {3, 40.0}},
     {"0 (2, 0)-(3, 0) stop 0 {4=3, 6=2, 13=1, 16=40}"}},
    {"RunOverTwoShortLinks",
     {0, 0, 0, 0, 0, 0},
     {{2, 0.004}, {3, 0.004}},
     {2, 3, 4},
     {{4, 130.0}},
     {"0 (2, 0)-(4, 0) stop 0 {4=4, 6=2, 13=1, 16=130}"}},
    // The second link would take the run past the threshold: the run ends before it, and its
    // last junction starts no second run.
    {"RunStaysWithinTheThreshold",
     {0, 0, 0, 0, 0, 0},
     {{2, 0.008}, {3, 0.008}},
     {2, 3, 4},
     {},
     {"0 (2, 0)-(3, 0) stop 0 {4=3, 6=2, 13=1, 16=0}"}},
    {"LinkLongerThanTheThresholdGivesNothing", {0, 0, 0, 0, 0}, {{2, 0.013}}, {2, 3}, {}, {}},
    {"RuleMustHoldAtBothEnds", {0, 0, 0, 0, 0}, {{2, 0.005}}, {2}, {}, {}},
    {"RuleMustHoldAtTheFirstEnd", {0, 0, 0, 0, 0}, {{2, 0.005}}, {3}, {}, {}},
    {"NeverAtTheFirstOrTheLastElement",
     {0, 0, 0},
     {{0, 0.0}, {1, 0.05}, {2, 0.0}},
     {0, 1, 2},
     {},
     {}},
    // Elements 1 to 3 of part 0 and 4 to 6 of part 1, all of length 0.
    {"RunsStayWithinOneRoutePart",
     {0, 0, 0, 0, 1, 1, 1},
     {{0, 0.0}, {1, 0.0}, {2, 0.0}, {3, 0.0}, {4, 0.0}, {5, 0.0}, {6, 0.0}},
     {0, 1, 2, 3, 4, 5, 6},
     {},
     {"0 (1, 0)-(3, 0) stop 0 {4=3, 6=1, 13=1, 16=0}",
      "0 (5, 0)-(6, 0) stop 1 {4=6, 6=5, 13=1, 16=0}"}},
    // Over the second link the run would turn 160 degrees (a left turn and a second left a few
    // metres on): it ends before it.
    {"RunEndsBeforeItTurnsMoreThanTheAngleThreshold",
     {0, 0, 0, 0, 0, 0},
     {{2, 0.004}, {3, 0.004}},
     {2, 3, 4},
     {{3, 270.0}, {4, 200.0}},
     {"0 (2, 0)-(3, 0) stop 0 {4=3, 6=2, 13=1, 16=270}"},
     u"150"},
    {"TurnOverTheAngleThresholdAtOnceGivesNothing",
     {0, 0, 0, 0, 0},
     {{2, 0.005}},
     {2, 3},
     {{3, 190.0}},
     {},
     u"150"},
    {"TurnAtTheAngleThresholdIsJoined",
     {0, 0, 0, 0, 0},
     {{2, 0.005}},
     {2, 3},
     {{3, 210.0}},
     {"0 (2, 0)-(3, 0) stop 0 {4=3, 6=2, 13=1, 16=210}"},
     u"150"},
};

class JoinedTurns : public testing::TestWithParam<SJoinedCase>
{
};

// Attribute 6 is the element where the run starts, and 16 the turn over all of it. For turns of 90
// into element 2 and 40 into element 3 the expected 16 is 40, neither their sum nor the sharper
// one.
TEST_P(JoinedTurns, OneResultPerRunOfShortElementsWithTheTurnOfTheWholeRun)
{
    const SJoinedCase& c = GetParam();
    ListedRoute route(c.parts);
    const std::uint32_t join = route.IntAttribute(u"JOIN");
    for (const auto& [e, length] : c.lengths)
        route.net->SetDouble(e, route.length, length);
    for (const std::uint32_t e : c.joins)
        route.net->SetInt(e, join, 1);
    for (const auto& [e, angle] : c.turns)
        route.Turn(e, angle);
    CMyUnkPtr<FakeRecognition> recognition = MakeMyUnk<FakeRecognition>();
    auto& joined = recognition->Add(u"Joined", eRTJoinedTurn)
                       .Rule(u"checkValue(JOIN, 1)")
                       .Param(eRPDistanceThreshold, u"0.0125");
    // The parameter is left out, not set to a default, for rows without an angle threshold.
    if (c.angleThreshold != nullptr)
        joined.Param(eRPTurnAngleThreshold, c.angleThreshold);
    EXPECT_EQ(route.Run(recognition), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Runs,
                         JoinedTurns,
                         testing::ValuesIn(kJoinedCases),
                         [](const testing::TestParamInfo<SJoinedCase>& test)
                         { return std::string(test.param.name); });

TEST(JoinedTurnRecognizer, RuleThatDoesNotParseIsLeftOut)
{
    ListedRoute route({0, 0, 0, 0, 0});
    // The rule holds at every junction, so the length set next is what picks element 2 as the only
    // link.
    route.IntAttribute(u"JOIN", 1);
    // Without a threshold only an element of length 0 is short.
    route.net->SetDouble(2, route.length, 0.0);
    route.Turn(3, 270.0);
    CMyUnkPtr<FakeRecognition> recognition = MakeMyUnk<FakeRecognition>();
    recognition->Add(u"Broken", eRTJoinedTurn).Rule(u"checkValue(JOIN, 1) And Or");
    recognition->Add(u"Joined", eRTJoinedTurn).Rule(u"checkValue(JOIN, 1)");
    rovadel::win::DebugOutputCapture capture;
    // The turn of 270 is joined without an angle threshold being set, and the number 1 shows that
    // the broken entry keeps its place in the numbering.
    EXPECT_EQ(route.Run(recognition), Lines{"1 (2, 0)-(3, 0) stop 0 {4=3, 6=2, 13=1, 16=270}"});
    // Position 0 means that the warning is the first thing written.
    EXPECT_EQ(capture.Text().find(u"Directions: warning: recognizer \"Broken\" left out"), 0u);
}
} // namespace
