/*
 * Checks the functions that a rule can call, such as checkValue, changed, checkTurnAngle and
 * checkIntersection, by parsing rule texts and evaluating them on one small route. The fixture
 * fills a fake network with attributes, values and adjacencies and lays a path of four elements
 * over it. Parse turns a text into an evaluator through m_factory, At evaluates it between a
 * previous and a current position, and Refusal gives the reason why a text does not parse. Tests
 * change the network, the path or the factory before calling these helpers, which read the members
 * at the time of the call. Two forwarding networks add a reused text buffer and a count of reads.
 */
#include "core/CMyUnkWrap.h"
#include "generator/CRuleEvaluatorFactory.h"
#include "generator/CTokenEvaluatorI.h"
#include "generator/RuleParseError.h"
#include "route/CNetworkAttributeI.h"
#include "route/CPathElementIm.h"
#include "route/CPathIm.h"
#include "support/config/ListedNamesSetup.h"
#include "support/generator/FakeFactsAccess.h"
#include "support/route/FakeDirectionsNetwork.h"
#include "support/route/ForwardingDirectionsNetwork.h"
#include "support/route/PlanarCalculator.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{

using rovadel::test::EdgeRecord;
using rovadel::test::FakeDirectionsNetwork;
using rovadel::test::ForwardingDirectionsNetwork;

// A network that answers every text in one buffer of its own, written over by the next text it
// answers: a text is valid only until the next request.
class OneTextBufferNetwork : public ForwardingDirectionsNetwork
{
  public:
    using ForwardingDirectionsNetwork::ForwardingDirectionsNetwork;
    const char16_t* GetStringValue(std::uint32_t i, std::uint32_t a) override
    {
        const char16_t* text = ForwardingDirectionsNetwork::GetStringValue(i, a);
        // A null text is stored as an empty one, so this network never answers null. The
        // assignment writes over the characters that the last returned pointer showed, or moves
        // them elsewhere.
        m_buffer.assign(text != nullptr ? text : u"");
        return m_buffer.c_str();
    }

  private:
    std::u16string m_buffer;
};

// A network that tells a stamp of its answers, set by the test, and counts the numbers it reads.
class StampedNetwork : public ForwardingDirectionsNetwork
{
  public:
    using ForwardingDirectionsNetwork::ForwardingDirectionsNetwork;
    // Evaluators may keep a number as long as this answer stays the same, so a test that changes a
    // value must change stamp too.
    std::uint64_t GetAnswersStamp() override { return stamp; }
    std::int32_t GetIntValue(std::uint32_t i, std::uint32_t a) override
    {
        // Integer and double reads share one counter; texts are not counted.
        ++reads;
        return ForwardingDirectionsNetwork::GetIntValue(i, a);
    }
    double GetDoubleValue(std::uint32_t i, std::uint32_t a) override
    {
        ++reads;
        return ForwardingDirectionsNetwork::GetDoubleValue(i, a);
    }
    std::uint64_t stamp = 1;
    int reads = 0;
};

// Takes each unit as one char, which is enough for the ASCII rules used here.
std::string Narrow(const std::u16string& text) { return std::string(text.begin(), text.end()); }

// A four-element route (elements 0 to 3) along Main, Main, Oak and Pine, the last two in the
// second stop leg, and side roads 4 to 7 met at its junctions:
//   end of 0: 4 "Cross" (street), 5 "Main" (the route's own road), 6 "Bypass" (highway)
//   end of 1: 7 "Elm" (street)
//   end of 2: only 3, the route's next element
class RuleFunctions : public ::testing::Test
{
  protected:
    RuleFunctions()
    {
        // Record i gets the identifier 100 + i, and the path elements below use the same
        // identifiers. Element i of the route is therefore record i, and the tests can use one
        // number for both.
        for (std::uint32_t i = 0; i < 8; ++i)
            m_network->AddRecord(EdgeRecord(100 + i));
        m_roadGroup = m_network->AddAttribute(u"ROADGROUP", kAttributeValueInteger);
        m_name = m_network->AddAttribute(u"BASE_NAME", kAttributeValueText);
        m_altName = m_network->AddAttribute(u"BASE_ALT_NAME", kAttributeValueText);
        m_length = m_network->AddAttribute(u"LENGTH", kAttributeValueDouble);
        m_lanes = m_network->AddAttribute(u"LANES", kAttributeValueInteger);
        m_valency = m_network->AddAttribute(u"FROMVALENCY", kAttributeValueInteger);
        m_turn = m_network->AddAttribute(u"TURNANGLE", kAttributeValueInteger);
        m_curve = m_network->AddAttribute(u"CURVE_ANGLE", kAttributeValueDouble);
        m_source = m_network->AddAttribute(u"SOURCE_TYPE", kAttributeValueInteger);
        m_network->AddAttribute(u"SHAPE", kAttributeValueShape);
        m_network->SetTables(MakePlanarCalculator());
        // Elements 0 and 1 differ in letter case alone, for the tests that expect names to be
        // compared without regard to case.
        const char16_t* names[] = {u"Main",  u"MAIN", u"Oak",    u"Pine",
                                   u"Cross", u"Main", u"Bypass", u"Elm"};
        // The rules name these numbers: 3 is matched by tovuRCStreet, 4 by tovuRCRoundabout and 2
        // by tovuRCHighway. Element 2 is the one roundabout and record 6 the one highway.
        const std::int32_t groups[] = {3, 3, 4, 3, 3, 3, 2, 3};
        // On the route the lengths equal the lane counts below, 2, 3, 5 and 6, so the range test
        // can expect the same answers from a double and an integer attribute.
        const double lengths[] = {2.0, 3.0, 5.0, 6.0, 1, 1, 1, 1};
        const std::int32_t lanes[] = {2, 3, 5, 6, 1, 1, 1, 1};
        const std::int32_t turns[] = {0, 90, 0, 0, 0, 0, 0, 0};
        for (std::uint32_t i = 0; i < 8; ++i)
        {
            m_network->SetString(i, m_name, names[i]);
            m_network->SetString(i, m_altName, u"");
            m_network->SetInt(i, m_roadGroup, groups[i]);
            m_network->SetDouble(i, m_length, lengths[i]);
            m_network->SetInt(i, m_lanes, lanes[i]);
            // A valency of 4 lets every junction pass as a crossing until a test lowers it.
            m_network->SetInt(i, m_valency, 4);
            m_network->SetInt(i, m_turn, turns[i]);
            m_network->SetDouble(i, m_curve, 0.0);
            // Element 2 alone has source type 1, the value that eSTWalkways matches.
            m_network->SetInt(i, m_source, i == 2 ? 1 : 0);
        }
        // Replaces the name set in the loop. Element 3 then has an empty base name, which eNull
        // matches, and carries Pine as its alternative name.
        m_network->SetString(3, m_name, u"");
        m_network->SetString(3, m_altName, u"Pine");
        m_network->SetAdjacencies(0, 1, {{4, 200}, {5, 201}, {6, 202}});
        m_network->SetAdjacencies(1, 1, {{7, 203}});
        m_network->SetAdjacencies(2, 1, {{3, 204}});
        for (std::uint32_t i = 0; i < 4; ++i)
        {
            CMyUnkPtr<CPathElementIm> element = MakeMyUnk<CPathElementIm>();
            element->SetElementType(kElementKindEdge);
            element->SetElementID(100 + i);
            element->SetSourceID(1);
            element->SetFractions(0.0, 1.0);
            // The stop index changes between elements 1 and 2, which is where changed must stay
            // false although the values differ.
            element->SetStopIndex(i < 2 ? 0 : 1);
            m_path->AddElement(element);
        }
        // Takes fact index 0, so the Intersection fact that one test adds gets index 1.
        m_facts->AddFact(u"a");
    }

    CMyUnkPtr<CTokenEvaluatorI> Parse(const std::u16string& rule)
    {
        CMyUnkPtr<CTokenEvaluatorI> root;
        // A rule that does not parse leaves through an exception, so a caller that gets a result
        // has an evaluator to use.
        m_factory->ParseRuleExpression(CMyString(rule.c_str()), m_facts, root);
        return root;
    }
    // Evaluates rule with previous (element previous, 0.0) and current (current, fraction).
    bool At(const std::u16string& rule,
            std::uint32_t previous,
            std::uint32_t current,
            double fraction = 0.0)
    {
        // The context holds pointers to these two positions, so both must live until Evaluate
        // returns. Tests pass 0xFFFFFFFF as previous for the start of the route, where no element
        // comes before.
        const SPathPosition before(previous, 0.0);
        const SPathPosition at(current, fraction);
        SRuleContext context;
        context.previous = &before;
        context.current = &at;
        context.path = m_path.Get();
        return Parse(rule)->Evaluate(context);
    }
    ERuleErrorReason Refusal(const std::u16string& rule)
    {
        try
        {
            Parse(rule);
        }
        catch (const CRuleParseError& error)
        {
            // The reason is taken from the parser's own error. The two other ways out record a
            // test failure first, and the eEmptyRule they return is just a filler.
            return error.GetReason();
        }
        catch (const std::exception& error)
        {
            ADD_FAILURE() << Narrow(rule) << ": " << error.what();
            return ERuleErrorReason::eEmptyRule;
        }
        ADD_FAILURE() << Narrow(rule) << " parsed";
        return ERuleErrorReason::eEmptyRule;
    }

    // The order of these members matters: they are initialised from top to bottom, and m_factory
    // is made from m_network and m_names. The constructor body adds the attributes after that, so
    // the factory cannot depend on finding them at its creation.
    CMyUnkPtr<FakeDirectionsNetwork> m_network = MakeMyUnk<FakeDirectionsNetwork>();
    // These names lack the BASE_ with which the network's attributes begin: NAME stands beside
    // BASE_NAME, ALT_NAME beside BASE_ALT_NAME.
    CMyUnkPtr<rovadel::test::ListedNamesSetup> m_names = MakeMyUnk<rovadel::test::ListedNamesSetup>(
        std::vector<std::u16string>{u"NAME", u"ALT_NAME"});
    CMyUnkPtr<CRuleEvaluatorFactory> m_factory = CreateRuleEvaluatorFactory(m_network, m_names);
    CMyUnkPtr<FakeFactsAccess> m_facts = MakeMyUnk<FakeFactsAccess>();
    CMyUnkPtr<CPathIm> m_path = MakeMyUnk<CPathIm>();
    std::uint32_t m_roadGroup = 0, m_name = 0, m_altName = 0, m_length = 0, m_lanes = 0,
                  m_valency = 0, m_turn = 0, m_curve = 0, m_source = 0;
};

struct SValueCase
{
    const char16_t* rule;
    std::uint32_t element;
    bool expected;
};

TEST_F(RuleFunctions, ValuesAreReadAndLiteralsParsedByTheAttributesType)
{
    // The attribute's type decides how the literal is read. MAIN is a text and matches Main or
    // MAIN, 3 is an integer for ROADGROUP but equals the double 3.0 for LENGTH, and False is 0 for
    // SOURCE_TYPE. Named values ignore letter case after their beginning, as tovurcstreet shows.
    // eNull holds for the empty name of element 3.
    const SValueCase cases[] = {
        {u"checkValue(ROADGROUP, tovuRCRoundabout)", 2, true},
        {u"checkValue(ROADGROUP, tovuRCRoundabout)", 1, false},
        {u"checkValue(roadgroup, tovurcstreet)", 1, true},
        {u"checkValue(ROADGROUP, 3)", 1, true},
        {u"checkValue(ROADGROUP, -3)", 1, false},
        {u"checkValue(BASE_NAME, MAIN)", 1, true},
        {u"checkValue(BASE_NAME, Oak)", 1, false},
        {u"checkValue(BASE_NAME, eNull)", 3, true},
        {u"checkValue(BASE_NAME, ENULL)", 2, false},
        {u"checkValue(LENGTH, 3)", 1, true},
        {u"checkValue(LENGTH, 3)", 4, false}, // outside the path
        {u"checkSource(eSTWalkways)", 2, true},
        {u"checkSource(eSTWalkways)", 1, false},
        {u"checkValue(SOURCE_TYPE, False)", 1, true},
    };
    for (const SValueCase& test : cases)
    {
        SCOPED_TRACE(Narrow(test.rule) + " at " + std::to_string(test.element));
        EXPECT_EQ(At(test.rule, test.element - 1, test.element), test.expected);
    }
    // The name is that of element 2, the previous one; the current element 3 has no base name at
    // all.
    EXPECT_TRUE(At(u"checkPreValue(BASE_NAME, Oak)", 2, 3));
    // Without a previous element the test is false, not an error.
    EXPECT_FALSE(At(u"checkPreValue(BASE_NAME, Main)", 0xFFFFFFFFu, 0));
}

TEST_F(RuleFunctions, RangeBoundsAreInclusive)
{
    // The values along the route are 2, 3, 5 and 6, so 3 and 5 lie on the bounds and the outer two
    // just beyond them.
    const bool expected[] = {false, true, true, false};
    for (std::uint32_t i = 0; i < 4; ++i)
    {
        SCOPED_TRACE(i);
        // At i = 0 the subtraction wraps to 0xFFFFFFFF, the previous element at the route start.
        EXPECT_EQ(At(u"checkRange(LANES, 3, 5)", i - 1, i), expected[i]);
        EXPECT_EQ(At(u"checkRange(LENGTH, 3, 5)", i - 1, i), expected[i]);
    }
}

TEST_F(RuleFunctions, ChangedIsFalseAcrossAStopButChangedToAndFromAreNot)
{
    EXPECT_TRUE(At(u"changed(LANES)", 0, 1));
    EXPECT_FALSE(At(u"changed(LANES)", 1, 2)); // 3 to 5, but into the second stop leg
    EXPECT_TRUE(At(u"changed(LANES)", 2, 3));
    EXPECT_FALSE(At(u"changed(BASE_NAME)", 0, 1)); // Main to MAIN ignores case
    // This pair crosses the stop as well, from Main to Oak, but changedTo and changedFrom look at
    // the values alone.
    EXPECT_TRUE(At(u"changedTo(BASE_NAME, oak)", 1, 2));
    EXPECT_TRUE(At(u"changedFrom(BASE_NAME, Main)", 1, 2));
    EXPECT_FALSE(At(u"changedFrom(BASE_NAME, Oak)", 1, 2));
    // All four need a move from one element to another. They are false when both positions lie on
    // element 0 and when there is no previous element, even though changedTo asks for the name
    // that element 0 has.
    for (const char16_t* rule :
         {u"changed(BASE_NAME)", u"changedTo(BASE_NAME, Main)", u"changedFrom(BASE_NAME, Main)",
          u"checkIntersection(tovuRCStreet)"})
    {
        SCOPED_TRACE(Narrow(rule));
        EXPECT_FALSE(At(rule, 0, 0));
        EXPECT_FALSE(At(rule, 0xFFFFFFFFu, 0));
    }
}

// The tests that compare the texts of two elements read both before comparing: where the network
// answers each text in the buffer of the last, the earlier text is kept, not compared with itself.
TEST_F(RuleFunctions, TextsOfTwoElementsAreComparedWhereTheNetworkReusesOneBuffer)
{
    const auto network = MakeMyUnk<OneTextBufferNetwork>(CMyUnkPtr<CDirectionsNetworkI>(m_network));
    // At would use m_factory and so the network with lasting texts; these cases need a factory of
    // their own over the wrapper.
    const CMyUnkPtr<CRuleEvaluatorFactory> factory =
        CreateRuleEvaluatorFactory(CMyUnkPtr<CDirectionsNetworkI>(network), m_names);
    // From element 2 to 3 the texts are Oak and an empty one. If a pointer to the first were kept,
    // both would read as the same buffer, and changed would answer false instead of true.
    const struct
    {
        const char16_t* rule;
        std::uint32_t previous;
        std::uint32_t current;
        bool expected;
    } cases[] = {
        {u"changed(BASE_NAME)", 1, 2, false}, // Main to Oak, into the second stop leg
        {u"changed(BASE_NAME)", 2, 3, true},  // Oak to no name
        {u"changed(BASE_NAME)", 0, 1, false}, // Main to MAIN
        {u"changedTo(BASE_NAME, oak)", 1, 2, true},
        {u"changedTo(BASE_NAME, Main)", 0, 1, false},
        {u"changedFrom(BASE_NAME, Main)", 1, 2, true},
        {u"changedFrom(BASE_NAME, Oak)", 1, 2, false},
        {u"changedFrom(BASE_NAME, Oak)", 2, 3, true},
        {u"changedTo(BASE_NAME, eNull)", 2, 3, true},
        {u"checkValue(BASE_NAME, oak)", 0, 2, true},
        {u"checkPreValue(BASE_NAME, main)", 1, 2, true},
        {u"checkValue(BASE_NAME, eNull)", 2, 3, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(Narrow(c.rule));
        SCOPED_TRACE(c.current);
        CMyUnkPtr<CTokenEvaluatorI> root;
        factory->ParseRuleExpression(CMyString(c.rule), m_facts, root);
        ASSERT_TRUE(root);
        const SPathPosition before(c.previous, 0.0);
        const SPathPosition at(c.current, 0.0);
        SRuleContext context;
        context.previous = &before;
        context.current = &at;
        context.path = m_path.Get();
        EXPECT_EQ(root->Evaluate(context), c.expected);
    }
}

// A change test asked element after element reads each number once while the network's answers
// keep their stamp (the current element's value serves as the next one's previous), answers as a
// test asked once at each element in any order, and reads again under a new stamp.
TEST_F(RuleFunctions, ChangeTestsAlongTheRouteReadEachNumberOnceUnderOneStamp)
{
    const auto network = MakeMyUnk<StampedNetwork>(CMyUnkPtr<CDirectionsNetworkI>(m_network));
    const CMyUnkPtr<CRuleEvaluatorFactory> factory =
        CreateRuleEvaluatorFactory(CMyUnkPtr<CDirectionsNetworkI>(network), m_names);
    // Takes an evaluator that is already parsed, so that what it keeps from one call can serve the
    // next.
    const auto evaluate = [this](CTokenEvaluatorI& root, std::uint32_t current)
    {
        const SPathPosition before(current - 1, 0.0);
        const SPathPosition at(current, 0.0);
        SRuleContext context;
        context.previous = &before;
        context.current = &at;
        context.path = m_path.Get();
        return root.Evaluate(context);
    };
    for (const char16_t* rule :
         {u"changed(ROADGROUP)", u"changedTo(ROADGROUP, tovuRCRoundabout)",
          u"changedFrom(ROADGROUP, tovuRCRoundabout)", u"changed(LANES)", u"changed(LENGTH)"})
    {
        SCOPED_TRACE(Narrow(rule));
        network->stamp = 1;
        CMyUnkPtr<CTokenEvaluatorI> root;
        factory->ParseRuleExpression(CMyString(rule), m_facts, root);
        ASSERT_TRUE(root);
        // Set to zero after parsing, so that the count covers evaluation alone.
        network->reads = 0;
        for (const std::uint32_t current : {1u, 2u, 3u})
        {
            SCOPED_TRACE(current);
            // At works on m_network directly and adds nothing to reads, which makes it an
            // independent answer to compare with.
            EXPECT_EQ(evaluate(*root, current), At(rule, current - 1, current));
        }
        // One read for each of the elements 0 to 3. Reading both sides at all three positions
        // would give 6.
        EXPECT_EQ(network->reads, 4);
        // Jumps back and repeats: after element 3 comes 1, whose previous element is 0, so a kept
        // value must be used for its own element and for no other.
        for (const std::uint32_t current : {3u, 1u, 3u, 2u, 2u, 1u})
        {
            SCOPED_TRACE(current);
            EXPECT_EQ(evaluate(*root, current), At(rule, current - 1, current));
        }
    }
    // Element 2 leaves the roundabout group under a new stamp: the change from it into element 3
    // is read again.
    CMyUnkPtr<CTokenEvaluatorI> root;
    factory->ParseRuleExpression(CMyString(u"changedFrom(ROADGROUP, tovuRCRoundabout)"), m_facts,
                                 root);
    ASSERT_TRUE(root);
    EXPECT_TRUE(evaluate(*root, 3));
    EXPECT_FALSE(evaluate(*root, 2)); // element 2, of the roundabout group, kept
    // The group goes from 4 to 3. With the stamp left at 1 the kept 4 could still be used and the
    // next answer would be true; stamp 2 makes it stale, and 3 to 3 is no change from a
    // roundabout.
    m_network->SetInt(2, m_roadGroup, 3);
    network->stamp = 2;
    EXPECT_FALSE(evaluate(*root, 3));
}

TEST_F(RuleFunctions, TurnAngleWindowAtARightTurn)
{
    // Element 1 has TURNANGLE 90 and the others 0, with a curve angle of 0 throughout. So 90 fits
    // the window from 60 to 120, and the 0 at element 3 lies on the lower bound of the window from
    // 0 to 30.
    EXPECT_TRUE(At(u"checkTurnAngle(60, 120)", 0, 1));
    EXPECT_FALSE(At(u"checkTurnAngle(0, 30)", 0, 1));
    EXPECT_FALSE(At(u"checkTurnAngle(60, 120)", 1, 2));
    EXPECT_TRUE(At(u"checkTurnAngle(0, 30)", 2, 3));
}

TEST_F(RuleFunctions, TurnAngleBoundsOutsideAFullTurnAreRefusedInsteadOfNeverHolding)
{
    // The window must lie within 0 to 360: -30 is below it and 400 above. The limits themselves
    // parse, as the test on an empty path shows.
    EXPECT_EQ(Refusal(u"checkTurnAngle(-30, 30)"), ERuleErrorReason::eBadParameter);
    EXPECT_EQ(Refusal(u"checkTurnAngle(60, 400)"), ERuleErrorReason::eBadParameter);
    EXPECT_EQ(Refusal(u"checkTurnAngle(right, 90)"), ERuleErrorReason::eBadParameter);
}

TEST_F(RuleFunctions, TurnAngleWithoutCurveAngleIsRefusedAtParseInsteadOfFailingEveryRoute)
{
    // Has the turn angle, the shape and the tables but no CURVE_ANGLE, so that this one attribute
    // is the cause of the refusal.
    CMyUnkPtr<FakeDirectionsNetwork> network = MakeMyUnk<FakeDirectionsNetwork>();
    network->AddAttribute(u"TURNANGLE", kAttributeValueInteger);
    network->AddAttribute(u"SHAPE", kAttributeValueShape);
    network->SetTables(MakePlanarCalculator());
    m_factory = CreateRuleEvaluatorFactory(network, m_names);
    EXPECT_EQ(Refusal(u"checkTurnAngle(60, 120)"), ERuleErrorReason::eMissingAttribute);
}

TEST_F(RuleFunctions, TurnAngleOnAnEmptyPathDoesNotReadBeforeTheStart)
{
    m_path = MakeMyUnk<CPathIm>();
    // The window from 0 to 360 would accept any angle, so false can only mean that no angle was
    // found. The previous element wraps and the path has no element 0 either.
    EXPECT_FALSE(At(u"checkTurnAngle(0, 360)", 0xFFFFFFFFu, 0));
}

TEST_F(RuleFunctions, LiteralThatIsNoNameAndNoNumberIsRefusedInsteadOfReadingZero)
{
    using R = ERuleErrorReason;
    // The capital T at the start is refused although case is ignored further on. 2147483648 is one
    // above the largest 32-bit integer, and 3x has a tail after its number. SHAPE exists, and so
    // does BASE_NAME for checkRange, but an attribute of a type that the function cannot use
    // counts as missing.
    const std::pair<const char16_t*, R> cases[] = {
        {u"checkValue(ROADGROUP, TovuRCHighway)", R::eBadParameter},
        {u"checkValue(ROADGROUP, Highway)", R::eBadParameter},
        {u"checkValue(ROADGROUP, tovuRCNothing)", R::eBadParameter},
        {u"checkValue(ROADGROUP, 2147483648)", R::eBadParameter},
        {u"checkValue(ROADGROUP, 3x)", R::eBadParameter},
        {u"checkValue(NOSUCH, 1)", R::eMissingAttribute},
        {u"checkValue(SHAPE, 1)", R::eMissingAttribute},
        {u"checkRange(BASE_NAME, 1, 2)", R::eMissingAttribute},
        {u"checkValue(ROADGROUP)", R::eMissingParameter},
        {u"checkRange(LANES, 1)", R::eMissingParameter},
        {u"checkIntersection(tovuRCStreet, Street)", R::eBadParameter},
    };
    for (const auto& [rule, reason] : cases)
    {
        SCOPED_TRACE(Narrow(rule));
        EXPECT_EQ(Refusal(rule), reason);
    }
    // The lowest 32-bit integer is accepted. At would throw if it were refused, and the right
    // operand makes the whole rule true, as element 1 has group 3.
    EXPECT_TRUE(At(u"checkValue(ROADGROUP, -2147483648) Or checkValue(ROADGROUP, 3)", 0, 1));
}

TEST_F(RuleFunctions, IntersectionAtAFourWayCrossingAndNotWhereTheStreetContinues)
{
    // Elm, a street, meets the route at the end of element 1, where Main turns into Oak. No
    // highway meets there, and an empty group list parses but matches nothing.
    EXPECT_TRUE(At(u"checkIntersection(tovuRCStreet)", 1, 2));
    EXPECT_FALSE(At(u"checkIntersection(tovuRCHighway)", 1, 2));
    EXPECT_FALSE(At(u"checkIntersection()", 1, 2));
    // Past element 2's end only the route's own road meets.
    EXPECT_FALSE(At(u"checkIntersection(tovuRCStreet, tovuRCRoundabout)", 2, 3));
    // The side road is still there; the valency of the element being entered is enough to rule the
    // crossing out.
    m_network->SetInt(2, m_valency, 1);
    EXPECT_FALSE(At(u"checkIntersection(tovuRCStreet)", 1, 2));
}

TEST_F(RuleFunctions, FirstJunctionAfterTheStartCanBeAnIntersection)
{
    // At the end of element 0, Cross answers for the street group and Bypass for the highway
    // group, and an earlier junction is not needed.
    EXPECT_TRUE(At(u"checkIntersection(tovuRCStreet)", 0, 1));
    EXPECT_TRUE(At(u"checkIntersection(tovuRCHighway)", 0, 1));
}

TEST_F(RuleFunctions, IntersectionUsesTheIntersectionFactWhenTheFactsHaveIt)
{
    // The fact has to be known before the rule is parsed. From then on its occurrences decide: the
    // crossing that the network alone would confirm is false until one is added.
    m_facts->AddFact(u"Intersection");
    const CMyUnkPtr<CTokenEvaluatorI> root = Parse(u"checkIntersection(tovuRCStreet)");
    const SPathPosition before(1, 0.0);
    const SPathPosition at(2, 0.0);
    SRuleContext context;
    context.previous = &before;
    context.current = &at;
    context.path = m_path.Get();
    EXPECT_FALSE(root->Evaluate(context));
    // Index 1 is the Intersection fact, added after fact a. The evaluator was parsed before this
    // occurrence and still finds it.
    m_facts->AddOccurrence(1, SPathPosition(2, 0.0));
    EXPECT_TRUE(root->Evaluate(context));
}

TEST_F(RuleFunctions, IntersectionNeverReadsTheElementAfterTheLast)
{
    // Side road 4 stands where a fifth route element would be; its valency must not count.
    m_network->SetAdjacencies(2, 1, {{7, 204}});
    m_network->SetInt(3, m_valency, 1);
    // The end of element 3 is the same place as the start of an element 4, which the path does not
    // have. Record 4 exists, however, with valency 4, and would make this a crossing if it were
    // read.
    EXPECT_FALSE(At(u"checkIntersection(tovuRCStreet)", 1, 3, 1.0));
}

TEST_F(RuleFunctions, IntersectionWithoutABaseNameAttributeIsRefused)
{
    // The names in this setup do not include NAME, so no base name can be found even though the
    // network has BASE_NAME.
    m_factory = CreateRuleEvaluatorFactory(
        m_network,
        MakeMyUnk<rovadel::test::ListedNamesSetup>(std::vector<std::u16string>{u"ROUTE_NAME"}));
    EXPECT_EQ(Refusal(u"checkIntersection(tovuRCStreet)"), ERuleErrorReason::eMissingAttribute);
    m_factory = CreateRuleEvaluatorFactory(m_network, m_names);
    // The reverse case: the base name is present, but the road group and the other attributes are
    // not.
    CMyUnkPtr<FakeDirectionsNetwork> bare = MakeMyUnk<FakeDirectionsNetwork>();
    bare->AddAttribute(u"BASE_NAME", kAttributeValueText);
    m_factory = CreateRuleEvaluatorFactory(bare, m_names);
    EXPECT_EQ(Refusal(u"checkIntersection(tovuRCStreet)"), ERuleErrorReason::eMissingAttribute);
}

} // namespace
