// The simple recognizer over listed fact occurrences and the restriction recognizer over a listed
// network.

#include "core/CIdentifiersCache.h"
#include "core/CMyUnkWrap.h"
#include "generator/CRuleEvaluatorFactory.h"
#include "generator/Recognizers.h"
#include "route/CNetworkAttributeI.h"
#include "route/CPathElementIm.h"
#include "route/CPathIm.h"
#include "support/generator/FakeFactsAccess.h"
#include "support/generator/RecognitionFakes.h"
#include "support/route/FakeDirectionsNetwork.h"
#include "support/route/PathBuilder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{
using rovadel::test::AsRecognition;
using rovadel::test::DescribeResults;
using rovadel::test::EdgeRecord;
using rovadel::test::FakeDirectionsNetwork;
using rovadel::test::FakeRecognition;
using rovadel::test::JunctionRecord;
using rovadel::test::PathOfRecords;
using ::testing::ElementsAre;
using Lines = std::vector<std::string>;

// Builds the recognizers of recognition over network and facts and runs them over path.
Lines RunOver(const CMyUnkPtr<FakeRecognition>& recognition,
              const CMyUnkPtr<CPathI>& path,
              const CMyUnkPtr<FakeDirectionsNetwork>& network,
              const CMyUnkPtr<FakeFactsAccess>& facts)
{
    const CMyUnkPtr<CDirectionsNetworkI> net = network;
    CMyUnkPtr<CRuleEvaluatorFactory> rules =
        CreateRuleEvaluatorFactory(net, CMyUnkPtr<CNamesSetupI>());
    CMyUnkPtr<CPathRecognizerI> collection;
    BuildRecognizerColl(net, CMyUnkPtr<CNamesSetupI>(), CMyUnkPtr<CFactsAccessI>(facts),
                        AsRecognition(recognition), MakeMyUnk<CIdentifiersCache>(),
                        MakeMyUnk<CIdentifiersCache>(), rules, collection);
    CMyUnkPtr<CRecognitionResultCollI> results;
    collection->Recognize(path, nullptr, results, 1);
    return DescribeResults(*results);
}

// Makes edges with ids 100, 101 and so on and registers the same path as the network's route.
// Record index i then matches path element i, so tests can address an edge by its position;
// records added later get the indexes after the edges.
CMyUnkPtr<CPathIm> PathOf(const CMyUnkPtr<FakeDirectionsNetwork>& network, std::uint32_t elements)
{
    std::vector<SNetworkElement> records;
    for (std::uint32_t i = 0; i < elements; ++i)
        records.push_back(EdgeRecord(100 + i));
    CMyUnkPtr<CPathIm> path = PathOfRecords(records);
    network->SetRoute(path);
    return path;
}

// ---- simple ----

TEST(SimpleRecognizer, FactPositionInsideAnElementGivesAResultAfterTheOneAtItsStart)
{
    auto network = MakeMyUnk<FakeDirectionsNetwork>();
    auto path = PathOf(network, 4);
    auto facts = MakeMyUnk<FakeFactsAccess>();
    const std::uint32_t stub = facts->AddFact(u"Stub");
    facts->AddOccurrence(stub, SPathPosition(2, 0.0));
    facts->AddOccurrence(stub, SPathPosition(2, 0.25));
    facts->AddOccurrence(stub, SPathPosition(2, 0.25)); // one candidate for both
    facts->AddOccurrence(stub, SPathPosition(3, 0.5));
    auto recognition = MakeMyUnk<FakeRecognition>();
    recognition->Add(u"Simple", eRTSimple).Rule(u"@Stub");
    // Attribute 6 follows the element of the result, 2 or 3. Attribute 33 is the close-points
    // threshold, here the value used when the recognizer configures none.
    EXPECT_THAT(RunOver(recognition, path, network, facts),
                ElementsAre("0 (2, 0)-(2, 0) stop 0 {6=2, 13=1, 33=0.00621504}",
                            "0 (2, 0.25)-(2, 0.25) stop 0 {6=2, 13=1, 33=0.00621504}",
                            "0 (3, 0.5)-(3, 0.5) stop 0 {6=3, 13=1, 33=0.00621504}"));
}

TEST(SimpleRecognizer, FirstRecordedOccurrenceDecidesTheCoveredAndPreviousRoads)
{
    auto network = MakeMyUnk<FakeDirectionsNetwork>();
    auto path = PathOf(network, 3);
    auto facts = MakeMyUnk<FakeFactsAccess>();
    const std::uint32_t a = facts->AddFact(u"A");
    const std::uint32_t b = facts->AddFact(u"B");
    const std::uint32_t c = facts->AddFact(u"C");
    // A carries only a covered road; B both; C neither.
    facts->AddOccurrence(a, SPathPosition(1, 0.0), 0);
    facts->AddOccurrence(b, SPathPosition(1, 0.0), 1);
    facts->AddOccurrence(c, SPathPosition(1, 0.0), 2);
    // The last argument of AddOccurrence selects the value set filled here: set 0 holds 70 under
    // key 0, set 1 holds 80 under key 0 and 81 under key 1, and set 2 stays empty.
    facts->SetFactValue(0, 0, 70);
    facts->SetFactValue(1, 0, 80);
    facts->SetFactValue(1, 1, 81);
    auto recognition = MakeMyUnk<FakeRecognition>();
    // Both rules see the same occurrences; what matters is the operand order. For AB, A comes
    // first and gives 9=70 but has nothing under key 1, so 10=81 comes from B. For BA, B comes
    // first and gives both 80 and 81. C's empty set changes nothing.
    recognition->Add(u"AB", eRTSimple).Rule(u"@A And @B And @C");
    recognition->Add(u"BA", eRTSimple).Rule(u"@B And @A");
    EXPECT_THAT(RunOver(recognition, path, network, facts),
                ElementsAre("0 (1, 0)-(1, 0) stop 0 {6=1, 9=70, 10=81, 13=1, 33=0.00621504}",
                            "1 (1, 0)-(1, 0) stop 0 {6=1, 9=80, 10=81, 13=1, 33=0.00621504}"));
}

TEST(SimpleRecognizer, RuleThatHoldsEverywhereGivesOneResultPerElementAndNoneAtTheEnd)
{
    auto network = MakeMyUnk<FakeDirectionsNetwork>();
    auto path = PathOf(network, 3);
    auto facts = MakeMyUnk<FakeFactsAccess>();
    const std::uint32_t all = facts->AddFact(u"All");
    // The rule holds at the three element starts; the path's end, (2, 1), gets no occurrence and
    // must give no result.
    for (std::uint32_t i = 0; i < 3; ++i)
        facts->AddOccurrence(all, SPathPosition(i, 0.0));
    auto recognition = MakeMyUnk<FakeRecognition>();
    recognition->Add(u"All", eRTSimple).Rule(u"@All").Param(eRPClosePointsThreshold, u"0.5");
    EXPECT_THAT(RunOver(recognition, path, network, facts),
                ElementsAre("0 (0, 0)-(0, 0) stop 0 {6=0, 13=1, 33=0.5}",
                            "0 (1, 0)-(1, 0) stop 0 {6=1, 13=1, 33=0.5}",
                            "0 (2, 0)-(2, 0) stop 0 {6=2, 13=1, 33=0.5}"));
}

// ---- restriction ----

// Four edges with junctions 10 + i at their starts; attributes R1, Other and R2 (restrictions:
// 0 and 2).
struct RestrictionNetwork
{
    // Members initialize in declaration order, ahead of the constructor body: path needs network,
    // and the AddAttribute calls number the attributes 0, 1 and 2 as written. Reordering the
    // fields would change the indexes in the expected texts.
    CMyUnkPtr<FakeDirectionsNetwork> network = MakeMyUnk<FakeDirectionsNetwork>();
    CMyUnkPtr<CPathIm> path = PathOf(network, 4);
    std::uint32_t r1 =
        network->AddAttribute(u"R1", kAttributeValueInteger, kAttributeUsageRestriction);
    // Sits between the restrictions so that R2 has attribute index 2 but would be 1 if only
    // restrictions were counted; 11=2 in the results tells these apart.
    std::uint32_t other = network->AddAttribute(u"Other", kAttributeValueInteger);
    std::uint32_t r2 =
        network->AddAttribute(u"R2", kAttributeValueInteger, kAttributeUsageRestriction);
    std::vector<std::uint32_t> junctions;

    RestrictionNetwork()
    {
        for (std::uint32_t i = 0; i < 5; ++i)
            junctions.push_back(network->AddRecord(JunctionRecord(500 + i)));
        for (std::uint32_t i = 0; i < 4; ++i)
            network->SetEdgeJunctions(i, junctions[i], junctions[i + 1]);
        // Runs over the edges and the junctions just added, giving both restrictions an explicit
        // 0. A record added after construction isn't covered, so a test that adds one sets its
        // values itself.
        for (std::uint32_t e = 0; e < network->GetRecordCount(); ++e)
            for (const std::uint32_t a : {r1, r2})
                network->SetInt(e, a, 0);
    }
    Lines Run()
    {
        auto recognition = MakeMyUnk<FakeRecognition>();
        recognition->Add(u"Wrong", eRTRestrictionViolation);
        return RunOver(recognition, path, network, MakeMyUnk<FakeFactsAccess>());
    }
};

TEST(RestrictionRecognizer, TwoRestrictionsOnOneElementGiveTwoResultsInAttributeOrder)
{
    RestrictionNetwork setup;
    // R2 is set ahead of R1, yet the result for attribute 0 comes first: the order follows the
    // attribute index, not the order of setting.
    setup.network->SetInt(2, setup.r2, 1);
    setup.network->SetInt(2, setup.r1, 1);
    setup.network->SetInt(3, setup.r1, 1); // entered at 2, not again at 3
    EXPECT_THAT(setup.Run(),
                ElementsAre("0 (2, 0)-(2, 0) stop 0 {11=0}", "0 (2, 0)-(2, 0) stop 0 {11=2}"));
}

TEST(RestrictionRecognizer, RestrictedJunctionOrTurnIsEnteredToo)
{
    RestrictionNetwork setup;
    // Edge 0 itself stays free, so the result on element 0 can only come from this junction.
    setup.network->SetInt(setup.junctions[0], setup.r1, 1); // the start junction of element 0
    setup.network->SetInt(1, setup.r1, 1);
    setup.network->SetInt(2, setup.r1, 1);
    // Restricted edges 1 and 2 in a row would give one result, on element 1; the restricted
    // junction between them is what adds the result on element 2.
    setup.network->SetInt(setup.junctions[2], setup.r1, 1); // between 1 and 2, both restricted
    CMyUnkPtr<CPathElementIm> turn = MakeMyUnk<CPathElementIm>();
    turn->SetElementType(kElementKindTurn);
    turn->SetElementID(900);
    // Edge 3 is free, so the result on element 3 comes from the turn alone: a restricted junction
    // or turn is reported at the start of the element it leads into.
    setup.path->SetTurn(2, turn); // the turn from 2 into 3
    // The type and id are set before this line so that the network record describes the same turn
    // the path holds. The record comes too late for the constructor's loop, hence the explicit 0
    // for R2.
    const std::uint32_t turnIndex = setup.network->AddRecord(*turn->GetElementRecord());
    setup.network->SetInt(turnIndex, setup.r1, 1);
    setup.network->SetInt(turnIndex, setup.r2, 0);
    EXPECT_THAT(setup.Run(),
                ElementsAre("0 (0, 0)-(0, 0) stop 0 {11=0}", "0 (1, 0)-(1, 0) stop 0 {11=0}",
                            "0 (2, 0)-(2, 0) stop 0 {11=0}", "0 (3, 0)-(3, 0) stop 0 {11=0}"));
}
} // namespace
