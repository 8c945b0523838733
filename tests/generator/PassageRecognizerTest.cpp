// The door-transition and elevation recognizers over listed junction names, building names, road
// groups and shapes.

#include "ListedRoute.h"
#include "core/CMyUnkWrap.h"
#include "generator/PassageRecognizers.h"
#include "generator/RecognitionAttributes.h"
#include "platform/win/System.h"

#include <gtest/gtest.h>
#include <stdexcept>
#include <string>
#include <vector>

namespace
{
using rovadel::test::FakeRecognition;
using rovadel::test::ListedRoute;
using rovadel::test::SListedElement;
using Lines = std::vector<std::string>;

// ---- doors ----

// A route whose junction k (the start of element k; k = n the route's end) is the record n + k,
// named where a door is; BUILDING names the building an element lies in.
struct DoorRoute
{
    // The route has to be declared first: the two attribute numbers below are obtained from it by
    // their initializers, which run in declaration order.
    ListedRoute route;
    std::uint32_t name = route.TextAttribute(u"NAME");
    std::uint32_t building = route.TextAttribute(u"BUILDING");

    explicit DoorRoute(const std::vector<SListedElement>& elements) : route(elements)
    {
        // A route of n elements has n + 1 junctions, so the loop includes n. Each record is added
        // before its name is set, and the blank name makes a junction no door until Door() names
        // it. With 8 elements the junctions are records 8 to 16.
        for (std::uint32_t k = 0; k <= route.n; ++k)
        {
            route.net->AddRecord(rovadel::test::JunctionRecord(500 + k));
            route.net->SetString(Junction(k), name, u"");
        }
        // Neighbouring elements share a junction: element e ends at the record where element e + 1
        // starts. A door is therefore one record seen from both sides.
        for (std::uint32_t e = 0; e < route.n; ++e)
            route.net->SetEdgeJunctions(e, Junction(e), Junction(e + 1));
    }
    // Takes only the part number of each element; a step from one number to the next is a stop on
    // the route.
    explicit DoorRoute(const std::vector<std::uint32_t>& parts) : DoorRoute(Elements(parts)) {}

    std::uint32_t Junction(std::uint32_t k) const { return route.n + k; }
    void Door(std::uint32_t k) { route.net->SetString(Junction(k), name, u"Door"); }
    // Both bounds are included: Inside(5, 7) puts elements 5, 6 and 7 in the building. Elements
    // outside the range get no building value at all.
    void Inside(std::uint32_t first, std::uint32_t last)
    {
        for (std::uint32_t e = first; e <= last; ++e)
            route.net->SetString(e, building, u"Hall");
    }
    // The attribute name can be replaced so that a test can ask for one the network does not have.
    Lines Run(const char16_t* buildingAttribute = u"BUILDING")
    {
        CMyUnkPtr<FakeRecognition> recognition = MakeMyUnk<FakeRecognition>();
        recognition->Add(u"Doors", eRTAreaPassage)
            .Param(eRPBuildingNameAttribute, buildingAttribute);
        return route.Run(recognition);
    }

    static std::vector<SListedElement> Elements(const std::vector<std::uint32_t>& parts)
    {
        std::vector<SListedElement> elements;
        // Fractions 0.0 to 1.0 make every element cover its whole edge, which a door at either end
        // needs in order to be reported.
        for (const std::uint32_t part : parts)
            elements.push_back({part, 0.0, 1.0});
        return elements;
    }
};

const std::vector<std::uint32_t> kEightInOnePart(8, 0);

// Element 4 has no building and element 5 has one, so the door between them is entered (14=1).
// Value 23 is the door's junction record, 8 + 5 = 13.
TEST(DoorTransitionRecognizer, EnteringAtTheStartOfAnElement)
{
    DoorRoute doors(kEightInOnePart);
    doors.Door(5);
    doors.Inside(5, 7);
    EXPECT_EQ(doors.Run(), Lines{"0 (5, 0)-(5, 0) stop 0 {14=1, 23=13}"});
}

TEST(DoorTransitionRecognizer, LeavingAndPassing)
{
    DoorRoute leaving(kEightInOnePart);
    leaving.Door(5);
    leaving.Inside(0, 4);
    EXPECT_EQ(leaving.Run(), Lines{"0 (5, 0)-(5, 0) stop 0 {14=2, 23=13}"});

    // With the same building on both sides, a named door is neither entered nor left but passed
    // (14=4). Both doors are reported, in route order, with the records 8 + 2 = 10 and 8 + 5 = 13.
    DoorRoute passing(kEightInOnePart);
    passing.Door(2);
    passing.Door(5);
    passing.Inside(0, 7);
    EXPECT_EQ(passing.Run(), (Lines{"0 (2, 0)-(2, 0) stop 0 {14=4, 23=10}",
                                    "0 (5, 0)-(5, 0) stop 0 {14=4, 23=13}"}));
}

TEST(DoorTransitionRecognizer, DoorsAtTheRouteStartAndEndArePassed)
{
    // At either end of the route one side of the door has no element, so the kind is 4 even though
    // element 0 lies inside. No element 8 exists to carry the last door; it is placed at the far
    // end of element 7 as (7, 1), with the record 8 + 8 = 16.
    DoorRoute doors(kEightInOnePart);
    doors.Door(0);
    doors.Door(8);
    doors.Inside(0, 3);
    EXPECT_EQ(doors.Run(), (Lines{"0 (0, 0)-(0, 0) stop 0 {14=4, 23=8}",
                                  "0 (7, 1)-(7, 1) stop 0 {14=4, 23=16, 34=1}"}));
}

TEST(DoorTransitionRecognizer, DoorAtAStopGivesTheKindThenAPassInTheNextPart)
{
    // Part 1 begins at element 5, so door 5 lies on the stop between the parts. It is reported
    // once for each: stop 0 gets the real kind, entering, and stop 1 gets a pass at the same
    // position. Both carry 34=1.
    DoorRoute doors(std::vector<std::uint32_t>{0, 0, 0, 0, 0, 1, 1, 1});
    doors.Door(5);
    doors.Inside(5, 7);
    EXPECT_EQ(doors.Run(), (Lines{"0 (5, 0)-(5, 0) stop 0 {14=1, 23=13, 34=1}",
                                  "0 (5, 0)-(5, 0) stop 1 {14=4, 23=13, 34=1}"}));
}

TEST(DoorTransitionRecognizer, DoorAtTheEndOfAOneElementLastLegIsOneResultInThatLeg)
{
    // Element 3 is the whole last leg and the door stands at its far end, junction 4, record 4 + 4
    // = 8. It must give a single result, counted to stop 1.
    DoorRoute doors(std::vector<std::uint32_t>{0, 0, 0, 1});
    doors.Door(4);
    EXPECT_EQ(doors.Run(), Lines{"0 (3, 1)-(3, 1) stop 1 {14=4, 23=8, 34=1}"});
}

TEST(DoorTransitionRecognizer, ElementsThatDoNotReachTheirEdgesEndHaveNoDoor)
{
    std::vector<SListedElement> elements(6, SListedElement{});
    elements[3].fromFraction = 0.5; // begins mid-edge
    elements[5].toFraction = 0.5;   // the route ends mid-edge
    // Door 3 would be an entry if element 3 started at its junction, and door 6 would be a pass at
    // the route's end. Cutting one side is enough: element 2 is left as it was, yet door 3 is not
    // reported.
    DoorRoute doors(elements);
    doors.Door(3);
    doors.Door(6);
    doors.Inside(3, 5);
    EXPECT_EQ(doors.Run(), Lines{});
}

TEST(DoorTransitionRecognizer, WithoutTheBuildingAttributeEveryDoorIsPassed)
{
    // The same doors and buildings gave 14=1 above. An attribute name the network lacks is no
    // error; the two sides just cannot differ, so the kind falls back to 4.
    DoorRoute doors(kEightInOnePart);
    doors.Door(5);
    doors.Inside(5, 7);
    EXPECT_EQ(doors.Run(u"NO_SUCH_FIELD"), Lines{"0 (5, 0)-(5, 0) stop 0 {14=4, 23=13}"});
}

TEST(DoorTransitionRecognizer, NeedsTheBuildingParameterAndTheNameField)
{
    // The two omissions end differently. A recognizer without its building parameter makes the run
    // throw, while a network without the name field only drops the recognizer, with a debug
    // message and an empty result.
    DoorRoute doors(kEightInOnePart);
    CMyUnkPtr<FakeRecognition> recognition = MakeMyUnk<FakeRecognition>();
    recognition->Add(u"Doors", eRTAreaPassage);
    EXPECT_THROW(doors.route.Run(recognition), std::runtime_error);

    ListedRoute unnamed(std::vector<std::uint32_t>(3, 0));
    CMyUnkPtr<FakeRecognition> named = MakeMyUnk<FakeRecognition>();
    named->Add(u"Doors", eRTAreaPassage).Param(eRPBuildingNameAttribute, u"BUILDING");
    // The capture has to exist before the run, since the message is written during it.
    rovadel::win::DebugOutputCapture capture;
    EXPECT_EQ(unnamed.Run(named), Lines{});
    EXPECT_NE(capture.Text().find(u"\"Doors\" left out: the network has no road-name field"),
              std::u16string::npos);
}

// ---- elevation ----

// n elements in a straight line eastwards, 0.01 mile each, with the road groups listed.
struct LevelRoute
{
    // The route comes before the group number, which is obtained from it in the constructor's
    // initializer list.
    ListedRoute route;
    std::uint32_t group;

    explicit LevelRoute(const std::vector<std::int32_t>& groups)
        : route(std::vector<std::uint32_t>(groups.size(), 0)),
          group(route.IntAttribute(u"ROADGROUP"))
    {
        // Each shape starts where the one before it ended, so the line has no gaps and heads east
        // throughout, which is the 90 seen in value 24.
        for (std::uint32_t e = 0; e < route.n; ++e)
        {
            route.net->SetInt(e, group, groups[e]);
            route.Shape(e, {{e * 0.01, 0.0}, {(e + 1) * 0.01, 0.0}});
        }
    }
    // origin: the "Origin" parameter (none when empty).
    Lines Run(std::u16string origin = u"")
    {
        CMyUnkPtr<FakeRecognition> recognition = MakeMyUnk<FakeRecognition>();
        rovadel::test::FakeRecognizerConfig& levels = recognition->Add(u"Levels", eRTElevation);
        // When no origin is asked for, the parameter is left out altogether and not set to a blank
        // text; the results then have no part 0.
        if (!origin.empty())
            levels.Param(eRPOrigin, std::move(origin));
        return route.Run(recognition);
    }
};

TEST(ElevationRecognizer, StairsAfterATurningArcAreReportedAtTheArc)
{
    // Group 11 is the arc at element 2, and group 12 fills elements 3 to 6. The result is placed
    // at the arc, but its class (17=12) and last element (21=6) come from the stairs, and the turn
    // is the one set at element 3, just after the arc.
    LevelRoute levels({1, 1, 11, 12, 12, 12, 12, 1, 1});
    levels.route.Turn(3, 90.0);
    EXPECT_EQ(levels.Run(), Lines{"0 (2, 0)-(2, 0) stop 0 {16=90, 17=12, 21=6, 22=1, 24=90}"});
}

TEST(ElevationRecognizer, ElevatorsHaveNoTurnOrAzimuthUnlessEnteredThroughAnArc)
{
    // The elevator (group 14) is entered by a 90 degree turn, yet 16 and 24 are both 0. The
    // escalator (group 13) below has the same layout and keeps both values, which ties the
    // difference to the group.
    LevelRoute elevator({1, 1, 1, 14, 14, 1});
    elevator.route.Turn(3, 90.0);
    EXPECT_EQ(elevator.Run(), Lines{"0 (3, 0)-(3, 0) stop 0 {16=0, 17=14, 21=4, 22=1, 24=0}"});

    LevelRoute escalator({1, 1, 1, 13, 13, 1});
    escalator.route.Turn(3, 90.0);
    EXPECT_EQ(escalator.Run(), Lines{"0 (3, 0)-(3, 0) stop 0 {16=90, 17=13, 21=4, 22=1, 24=90}"});

    // An arc ahead of the elevator brings both values back: 16=270 from the turn after the arc,
    // and 24=90. The result moves to the arc's element, 2.
    LevelRoute arc({1, 1, 11, 14, 1});
    arc.route.Turn(3, 270.0);
    EXPECT_EQ(arc.Run(), Lines{"0 (2, 0)-(2, 0) stop 0 {16=270, 17=14, 21=3, 22=1, 24=90}"});
}

TEST(ElevationRecognizer, CourseFromTheHeightsOfTheFirstAndLastShapes)
{
    struct SCase
    {
        std::vector<double> first;
        std::vector<double> last;
        const char* expected;
    };
    // The course compares the first height of the run with the last: 0.0 to 3.5 goes up (32=1),
    // 3.5 to 0.0 goes down (32=2). Equal ends, 1.0 and 1.0, leave 32 out, and so do missing
    // heights.
    const SCase cases[] = {
        {{0.0, 2.0}, {2.0, 3.5}, "0 (1, 0)-(1, 0) stop 0 {16=0, 17=15, 21=2, 22=1, 24=90, 32=1}"},
        {{3.5, 2.0}, {2.0, 0.0}, "0 (1, 0)-(1, 0) stop 0 {16=0, 17=15, 21=2, 22=1, 24=90, 32=2}"},
        {{1.0, 2.0}, {2.0, 1.0}, "0 (1, 0)-(1, 0) stop 0 {16=0, 17=15, 21=2, 22=1, 24=90}"},
        {{}, {}, "0 (1, 0)-(1, 0) stop 0 {16=0, 17=15, 21=2, 22=1, 24=90}"},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.expected);
        LevelRoute levels({1, 15, 15, 1});
        levels.route.Shape(1, {{0.01, 0.0}, {0.02, 0.0}}, c.first);
        // The 9.0 is a decoy at the start of the last shape. Were it taken as the end, the second
        // case would climb from 3.5 to 9.0 instead of going down. The case without heights stays
        // empty, as a lone 9.0 would give it one.
        levels.route.Shape(2, {{0.02, 0.0}, {0.025, 0.0}, {0.03, 0.0}},
                           c.last.empty() ? c.last
                                          : std::vector<double>{9.0, c.last[0], c.last[1]});
        EXPECT_EQ(levels.Run(), Lines{c.expected});
    }
}

TEST(ElevationRecognizer, RunStraightAfterAnotherIsReportedFromItsFirstElement)
{
    // Elements 4 and 5 touch but differ in group, so the first run ends at 4 and the second starts
    // at 5, not at the element before it.
    LevelRoute stairs({1, 1, 1, 12, 12, 13, 13, 1});
    EXPECT_EQ(stairs.Run(), (Lines{"0 (3, 0)-(3, 0) stop 0 {16=0, 17=12, 21=4, 22=1, 24=90}",
                                   "0 (5, 0)-(5, 0) stop 0 {16=0, 17=13, 21=6, 22=1, 24=90}"}));
}

TEST(ElevationRecognizer, TurningArcStraightAfterARunKeepsItsArc)
{
    // The arc at element 3 belongs to the run after it: the stairs end at 2, and the escalator's
    // result starts at 3 with the turn set at element 4.
    LevelRoute stairs({1, 12, 12, 11, 13, 1});
    stairs.route.Turn(4, 90.0);
    EXPECT_EQ(stairs.Run(), (Lines{"0 (1, 0)-(1, 0) stop 0 {16=0, 17=12, 21=2, 22=1, 24=90}",
                                   "0 (3, 0)-(3, 0) stop 0 {16=90, 17=13, 21=4, 22=1, 24=90}"}));
}

TEST(ElevationRecognizer, RunsAtTheRouteStartAndToItsEnd)
{
    // The first run has no element before it, and its 24 is 0 although the line heads east. The
    // last run ends with the route, at element 4.
    LevelRoute levels({12, 12, 1, 15, 15});
    EXPECT_EQ(levels.Run(), (Lines{"0 (0, 0)-(0, 0) stop 0 {16=0, 17=12, 21=1, 22=1, 24=0}",
                                   "0 (3, 0)-(3, 0) stop 0 {16=0, 17=15, 21=4, 22=1, 24=90}"}));
}

// With an origin, its part holds the run's first element, the element after the run and the turn
// onto it, also where the run is entered over an arc; a run to the route's end has no turn there.
TEST(ElevationRecognizer, TheOriginPartHoldsTheTurnWhereTheRunEnds)
{
    LevelRoute stairs({1, 1, 12, 12, 1, 11, 13, 1});
    // This is the turn from the first run (elements 2 and 3) onto element 4, and it appears only
    // in part 0 as 4=4, 16=270. In the second run 18 is 6, the first escalator element, although
    // the result itself sits at the arc, 5.
    stairs.route.Turn(4, 270.0);
    stairs.route.Turn(7, 90.0);
    EXPECT_EQ(
        stairs.Run(u"Turn"),
        (Lines{"0 (2, 0)-(2, 0) stop 0 {16=0, 17=12, 21=3, 22=1, 24=90} part 0 {4=4, 16=270, 18=2}",
               "0 (5, 0)-(5, 0) stop 0 {16=0, 17=13, 21=6, 22=1, 24=90} part 0 {4=7, 16=90, 18=6}"}));

    // Here value 4 is 3, the number of elements and so one past the last, and 16 is missing from
    // the part.
    LevelRoute toTheEnd({1, 12, 12});
    EXPECT_EQ(toTheEnd.Run(u"Turn"),
              Lines{"0 (1, 0)-(1, 0) stop 0 {16=0, 17=12, 21=2, 22=1, 24=90} part 0 {4=3, 18=1}"});
}

TEST(ElevationRecognizer, LeftOutWithoutRoadGroups)
{
    // The route never gets a ROADGROUP attribute. That is not an error: the recognizer is dropped
    // with a message and the run goes on to an empty result.
    ListedRoute route(std::vector<std::uint32_t>(3, 0));
    CMyUnkPtr<FakeRecognition> recognition = MakeMyUnk<FakeRecognition>();
    recognition->Add(u"Levels", eRTElevation);
    rovadel::win::DebugOutputCapture capture;
    EXPECT_EQ(route.Run(recognition), Lines{});
    EXPECT_NE(capture.Text().find(u"\"Levels\" left out: the network has no ROADGROUP"),
              std::u16string::npos);
}
} // namespace
