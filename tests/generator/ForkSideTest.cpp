// The fork-side decision at one junction of a listed network: the route comes in on element 0
// heading north and leaves on one of the branches listed at its end.

#include "core/CMyUnkWrap.h"
#include "generator/CForkRecognize.h"
#include "generator/RecognitionAttributes.h"
#include "route/CDirShapeIm.h"
#include "route/CNetworkAttributeI.h"
#include "route/TurnGeometry.h"
#include "support/config/ListedNamesSetup.h"
#include "support/generator/ForkJunction.h"
#include "support/route/FakeDirectionsNetwork.h"

#include <cmath>
#include <gtest/gtest.h>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace
{
using rovadel::test::Branch;
using rovadel::test::EdgeRecord;
using rovadel::test::FakeDirectionsNetwork;
using rovadel::test::ForkJunction;
using rovadel::test::ListedNamesSetup;

// Lies outside the sides 0 (middle), 1 (left) and 2 (right), so a side that still holds it was
// never written.
constexpr std::uint32_t kUnwritten = 77;

// One junction with the answer expected for it. The side is checked for refusals too, because a
// refusal may leave it alone or, for two equal turns, write 0.
struct SideCase
{
    // Becomes the last part of the test's name, so it must be unique and hold only letters, digits
    // and underscores.
    const char* name;
    std::vector<Branch> branches;
    std::size_t route; // index into branches
    bool fork;
    std::uint32_t side; // kUnwritten: not written
};

// Carries no state: each case builds its own junction.
class ForkSide : public ::testing::TestWithParam<SideCase>
{
};

// Two limits decide most cases. For -10 and 45 both branches are within 45 degrees, and their
// distances from straight ahead differ by 35, so it is a fork. For -10 and 46 the second branch
// drops out and the route's branch is left alone, so there is none. For 0 and 45 both count, but
// the difference of 45 makes the straight way the obvious one.
TEST_P(ForkSide, DecidesTheSideOfTheRoutesBranch)
{
    const SideCase& c = GetParam();
    ForkJunction junction;
    // Add answers the element number of a branch, and c.route picks from these in the order the
    // case lists them.
    std::vector<std::uint32_t> elements;
    for (const Branch& branch : c.branches)
        elements.push_back(junction.Add(branch));
    std::uint32_t side = kUnwritten;
    EXPECT_EQ(junction.Side(junction.incoming, elements[c.route], side), c.fork);
    EXPECT_EQ(side, c.side);
}

// Bearings are degrees from the northward heading of the incoming element, negative to the left.
Branch At(double bearing) { return Branch(bearing); }
Branch WithSplit(double bearing, std::int32_t roadSplit)
{
    Branch b(bearing);
    b.roadSplit = roadSplit;
    return b;
}
Branch WithClass(double bearing, std::int32_t maneuverClass)
{
    Branch b(bearing);
    b.maneuverClass = maneuverClass;
    return b;
}
// The azimuth and the drawn shape can disagree. With equal azimuths the turn measured along the
// shapes then decides: 0 against 15 puts the route's branch on the left.
Branch ShapedAt(double bearing, double shapeBearing)
{
    Branch b(bearing);
    b.shapeBearing = shapeBearing;
    return b;
}

// Branches count within 45 degrees of straight ahead (a Y of 60 degrees is a fork); a road split
// lets a branch farther off count. A branch 45 degrees or more farther off than another leaves
// that other the obvious way on, and no fork.
INSTANTIATE_TEST_SUITE_P(
    Junctions,
    ForkSide,
    ::testing::Values(
        SideCase{"YOnTheLeftBranch", {WithSplit(-30, 5), WithSplit(20, 5)}, 0, true, 1},
        SideCase{"YOnTheRightBranch", {WithSplit(-30, 5), WithSplit(20, 5)}, 1, true, 2},
        SideCase{"NarrowYOnTheLeftBranch", {At(-10), At(20)}, 0, true, 1},
        SideCase{"ThreeWaysOnTheMiddleOne", {At(-40), At(0), At(40)}, 1, true, 0},
        SideCase{"ThreeWaysOnTheLeftOne", {At(-40), At(0), At(40)}, 0, true, 1},
        SideCase{"BranchAt45DegreesCounts", {At(-10), At(45)}, 0, true, 1},
        SideCase{"BranchAt46DegreesDoesNot", {At(-10), At(46)}, 0, false, kUnwritten},
        SideCase{"BranchAt46DegreesOnTheRoutesRoadSplitCounts",
                 {WithSplit(-10, 3), WithSplit(46, 3)},
                 0,
                 true,
                 1},
        SideCase{"BranchAt46DegreesOnAnotherRoadSplitDoesNot",
                 {WithSplit(-10, 3), WithSplit(46, 4)},
                 0,
                 false,
                 kUnwritten},
        SideCase{"WideYIsAForkItsBranchesMeasuredFromStraightAhead",
                 {At(-30), At(30)},
                 1,
                 true,
                 2},
        SideCase{"StraightWayWithTheOtherFarOffIsTheObviousOneAndNoFork",
                 {At(0), At(45)},
                 1,
                 false,
                 kUnwritten},
        SideCase{"OnlyTheRoutesBranch", {At(0), At(90)}, 0, false, kUnwritten},
        SideCase{"ManeuverClass2BranchIgnored", {At(0), WithClass(20, 2)}, 0, false, kUnwritten},
        SideCase{"ManeuverClass2OnTheRoutesOwnBranchCounts", {WithClass(0, 2), At(20)}, 0, true, 1},
        SideCase{"AzimuthTieDecidedByShapes", {At(0), ShapedAt(0, 15)}, 0, true, 1},
        SideCase{"AzimuthTieWithEqualTurnsIsNoFork", {At(0), At(0)}, 0, false, 0}),
    [](const ::testing::TestParamInfo<SideCase>& param) { return std::string(param.param.name); });

// The incoming highway and both branches carry one name, so the road merely divides and no side is
// given. A signpost on the route's branch makes the choice worth telling even so.
TEST(ForkSideOf, HighwayBranchesOfOneNameAreOneRoadUnlessTheNextElementHasASignpost)
{
    for (const bool signpost : {false, true})
    {
        SCOPED_TRACE(signpost ? "signpost" : "no signpost");
        ForkJunction junction(2);
        Branch left(-15, 2);
        left.baseName = u"Bayshore";
        Branch right(15, 2);
        // The different case is on purpose: the names must still compare as equal, or the run
        // without a signpost would find a fork.
        right.baseName = u"BAYSHORE";
        const std::uint32_t route = junction.Add(left);
        junction.Add(right);
        junction.net->SetString(junction.incoming, junction.baseName, u"Bayshore");
        if (signpost)
            junction.net->SetInt(route, junction.sign, 12);
        std::uint32_t side = kUnwritten;
        EXPECT_EQ(junction.Side(junction.incoming, route, side), signpost);
        EXPECT_EQ(side, signpost ? 1u : kUnwritten);
    }
}

// The counterpart of the case above: no signpost is set, so the different name of the right branch
// is what makes this a fork.
TEST(ForkSideOf, HighwayBranchOfAnotherNameMakesAFork)
{
    ForkJunction junction(2);
    Branch left(-15, 2);
    left.baseName = u"Bayshore";
    Branch right(15, 2);
    right.baseName = u"Skyway";
    const std::uint32_t route = junction.Add(left);
    junction.Add(right);
    std::uint32_t side = kUnwritten;
    EXPECT_TRUE(junction.Side(junction.incoming, route, side));
    EXPECT_EQ(side, 1u);
}

// The other branch lies at 20 degrees, well inside the limit. With group 1 it is ignored and the
// route's branch stands alone; with group 0 it counts and the two make a fork.
TEST(ForkSideOf, ManeuverClass2CountsOnARoadOfGroup0)
{
    // With the token's options (no group filter) a class-2 branch is ignored unless its road
    // group is 0.
    for (const std::int32_t group : {1, 0})
    {
        SCOPED_TRACE(group);
        ForkJunction junction;
        const std::uint32_t route = junction.Add(At(0));
        Branch other(20, group);
        other.maneuverClass = 2;
        junction.Add(other);
        std::uint32_t side = kUnwritten;
        EXPECT_EQ(junction.Side(junction.incoming, route, side, 0, 0, 0), group == 0);
    }
}

TEST(ForkSideOf, RampBetweenTwoHighwayBranchesIsNoForkSideOfARoadTheRouteDoesNotTake)
{
    // The route leaves the highway (group 2) onto a ramp (group 1) between the two highway
    // branches; the group filter keeps only the highway branches.
    ForkJunction junction(2);
    // Ways lie at -20, 0 and 20 degrees. The filter leaves -20 and 20, and the route's own way is
    // not among them, so no side can be named.
    junction.Add(Branch(-20, 2));
    const std::uint32_t ramp = junction.Add(Branch(0, 1));
    junction.Add(Branch(20, 2));
    std::uint32_t side = kUnwritten;
    EXPECT_FALSE(junction.Side(junction.incoming, ramp, side));
    // Still unwritten after the refusal, so the 0 checked below can only come from the second
    // call.
    EXPECT_EQ(side, kUnwritten);
    // Without the group filter the ramp is among the branches and lies in the middle.
    EXPECT_TRUE(junction.Side(junction.incoming, ramp, side, 0, 0, 0));
    EXPECT_EQ(side, 0u);
}

TEST(ForkSideOf, UnknownAzimuthsAreNeverReadAsStraightOn)
{
    {
        SCOPED_TRACE("unknown bearing into the junction");
        ForkJunction junction;
        const std::uint32_t route = junction.Add(At(0));
        junction.Add(At(20));
        junction.net->SetDouble(junction.incoming, junction.to, -1.0);
        std::uint32_t side = kUnwritten;
        EXPECT_FALSE(junction.Side(junction.incoming, route, side));
    }
    {
        SCOPED_TRACE("unknown bearing of the route's branch");
        ForkJunction junction;
        const std::uint32_t route = junction.Add(At(-20));
        junction.Add(At(20));
        // Read as a number, -1 would put the route's branch one degree left of straight on, with
        // the other at 20: a fork with side 1. The refusal shows that it is not read so.
        junction.net->SetDouble(route, junction.from, -1.0);
        std::uint32_t side = kUnwritten;
        EXPECT_FALSE(junction.Side(junction.incoming, route, side));
    }
    {
        // -1 - 180 + 180 would be 359: a branch just left of the route.
        SCOPED_TRACE("unknown bearing of another branch");
        ForkJunction junction;
        const std::uint32_t route = junction.Add(At(0));
        const std::uint32_t other = junction.Add(At(20));
        junction.net->SetDouble(other, junction.from, -1.0);
        std::uint32_t side = kUnwritten;
        EXPECT_FALSE(junction.Side(junction.incoming, route, side));
        // An unknown branch is left out without spoiling the decision for the rest. The route at 0
        // and the new branch at 30 make a fork with the route on the left; had the unknown one
        // counted as -1, the route would be the middle way and the side 0.
        junction.Add(At(30));
        EXPECT_TRUE(junction.Side(junction.incoming, route, side));
        EXPECT_EQ(side, 1u);
    }
}

TEST(ForkSideOf, MergeJunctionIsNoFork)
{
    ForkJunction junction;
    const std::uint32_t route = junction.Add(At(-10));
    junction.Add(At(20));
    // Lists the elements at the start of the route's branch. A second one beside the incoming
    // element means that two ways lead in, which is what makes this junction a merge.
    junction.net->SetAdjacencies(route, 0, {{junction.incoming, ForkJunction::kSouth}, {300, 998}});
    std::uint32_t side = kUnwritten;
    EXPECT_FALSE(junction.Side(junction.incoming, route, side));
    // The token's options make no merge test.
    EXPECT_TRUE(junction.Side(junction.incoming, route, side, 0, 0, 0));
    EXPECT_EQ(side, 1u);
}

TEST(ForkSideOf, PreviousElementEndingInsideItsEdgeUsesTheContinuationPiece)
{
    // The route's previous element covers half of edge 150; the junction's pieces of that edge
    // are tried, the one that ends nearest ahead of it continuing it up to the junction. (Two
    // pieces leading into the next element would make a merge: no merge test here.)
    ForkJunction junction;
    FakeDirectionsNetwork& net = *junction.net;
    const std::uint32_t previous = net.AddRecord(EdgeRecord(150, 1, 0.0, 0.5));
    const std::uint32_t route = junction.Add(At(-10));
    junction.Add(At(20));
    std::uint32_t side = kUnwritten;
    // Nothing listed at the junction belongs to edge 150 yet, so the previous element cannot be
    // carried on to the junction.
    EXPECT_FALSE(junction.Side(previous, route, side, 1, 1, 0));

    // The first piece runs against the previous element's direction. The second runs with it and
    // starts at 0.5, where the previous element stops. The wrong piece is listed first, so taking
    // the first match would not pass.
    const std::uint32_t against = net.AddRecord(EdgeRecord(150, 0, 0.0, 0.5));
    const std::uint32_t along = net.AddRecord(EdgeRecord(150, 1, 0.5, 0.75));
    net.SetAdjacencies(route, 0, {{against, 3000}, {along, 3001}});
    // Only the right piece leads to the branches; choosing the other one would find no fork.
    net.SetAdjacencies(along, 1, junction.branches);
    // The previous element itself gets no azimuths, so the heading into the junction has to come
    // from the piece.
    for (const std::uint32_t piece : {against, along})
        junction.Describe(piece, 0.0, 180.0, Branch());
    EXPECT_TRUE(junction.Side(previous, route, side, 1, 1, 0));
    EXPECT_EQ(side, 1u);
}

// The same branches as in the tie that shapes decide, where the side is 1. Here the incoming shape
// is too short to measure a turn from, so the tie stands and, unlike the tie of equal turns,
// nothing is written.
TEST(ForkSideOf, PreviousShapeShorterThanFiveMetresLeavesATieUndecided)
{
    ForkJunction junction;
    junction.net->SetShape(junction.incoming, junction.shape,
                           Polyline({{0.0, -0.001}, {0.0, -0.0005}, {0.0, 0.0}}));
    const std::uint32_t route = junction.Add(At(0));
    junction.Add(ShapedAt(0, 15));
    std::uint32_t side = kUnwritten;
    EXPECT_FALSE(junction.Side(junction.incoming, route, side));
    EXPECT_EQ(side, kUnwritten);
}

TEST(ForkSideOf, WithoutAzimuthsOrDistancesThereIsNoDecision)
{
    ForkJunction junction;
    const std::uint32_t route = junction.Add(At(0));
    junction.Add(At(20));
    // Branches at 0 and 20 degrees would make a fork; taking the tables away is what prevents the
    // answer.
    junction.net->SetTables(nullptr);
    std::uint32_t side = kUnwritten;
    EXPECT_FALSE(junction.Side(junction.incoming, route, side));
}

TEST(ForkSideOf, UnreadableShapeIsAUserError)
{
    class Unreadable : public CDirShapeIm
    {
      public:
        // Refusing the point count is enough to make the shape unreadable.
        bool QueryPointCount(std::uint32_t&) const override { return false; }
    };
    ForkJunction junction;
    const std::uint32_t route = junction.Add(At(0));
    // Both branches lie at 0 degrees so that the azimuths tie and the decision has to turn to the
    // shapes.
    junction.Add(At(0));
    junction.net->SetShape(junction.incoming, junction.shape,
                           CMyUnkPtr<CDirShapeI>(MakeMyUnk<Unreadable>()));
    std::uint32_t side = kUnwritten;
    try
    {
        junction.Side(junction.incoming, route, side);
        ADD_FAILURE() << "no exception";
    }
    catch (const std::runtime_error& e)
    {
        EXPECT_STREQ(e.what(), "User erro.");
    }
}
} // namespace
