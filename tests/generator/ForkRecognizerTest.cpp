// The fork recognizer over listed intersection occurrences on a straight route of ten elements
// heading north, with forks drawn at chosen junctions.

#include "core/CIdentifiersCache.h"
#include "core/CMyUnkWrap.h"
#include "generator/RecognitionAttributes.h"
#include "generator/Recognizers.h"
#include "model/recognizers/CForkRecognizer.h"
#include "route/CNetworkAttributeI.h"
#include "route/CPathIm.h"
#include "support/generator/FakeFactsAccess.h"
#include "support/generator/RecognitionFakes.h"
#include "support/route/FakeDirectionsNetwork.h"
#include "support/route/PathBuilder.h"
#include "support/route/PlanarCalculator.h"

#include <cmath>
#include <gtest/gtest.h>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace
{
using rovadel::test::DescribeResults;
using rovadel::test::EdgeRecord;
using rovadel::test::FakeDirectionsNetwork;
using rovadel::test::FakeRecognition;
using rovadel::test::FakeRecognizerConfig;
using Lines = std::vector<std::string>;

// Run also asks at index 10, one past the last element, so a full list of search counts has eleven
// entries.
constexpr std::uint32_t kElements = 10;

// Counts how often the fork decision reads an element's record (its first step).
class AskedNetwork : public FakeDirectionsNetwork
{
  public:
    // The count goes up before the read is passed on, so a read that fails further down would
    // still be counted.
    void GetRouteElement(std::uint32_t i, SNetworkElement& record) override
    {
        ++reads[i];
        FakeDirectionsNetwork::GetRouteElement(i, record);
    }
    // Holds a key just for elements that were read. count(i) is therefore 0 or 1 however often
    // element i was read, and tells whether the fork decision got as far as that element.
    std::map<std::uint32_t, int> reads;
};

// SetUp builds the network and the path from the same records. A test then bends that route with
// Fork and Describe, lists intersections with Occur or AddOccurrence, and passes the recognizer
// from Make to Run. The network and the facts must be complete before Run, because the recognizer
// reads both during the run.
class ForkRecognizerTest : public ::testing::Test
{
  protected:
    // The attributes are added first because Describe writes through their ids. The records go
    // into the network and the path in the same order, so that one index means the same element in
    // both.
    void SetUp() override
    {
        net = MakeMyUnk<AskedNetwork>();
        from = net->AddAttribute(u"FROMAZIMUTH", kAttributeValueDouble);
        to = net->AddAttribute(u"TOAZIMUTH", kAttributeValueDouble);
        group = net->AddAttribute(u"ROADGROUP", kAttributeValueInteger);
        turn = net->AddAttribute(u"TURNANGLE", kAttributeValueInteger);
        // The fork decision measures along shapes and gives no answer without a distance
        // calculator.
        net->SetTables(CMyUnkPtr<CDistanceCalculatorI>(MakePlanarCalculator()));
        std::vector<SNetworkElement> records;
        for (std::uint32_t i = 0; i < kElements; ++i)
        {
            records.push_back(EdgeRecord(100 + i));
            const std::uint32_t e = net->AddRecord(records.back());
            Describe(e, 0.0, 180.0);
            // Neighbours share a junction: element 6 runs from 1006 to 1007 and element 7 from
            // 1007 to 1008, so the route is connected.
            net->SetEdgeJunctions(e, 1000 + e, 1001 + e);
        }
        path = rovadel::test::PathOfRecords(records);
        intersection = facts->AddFact(u"Intersection");
        facts->AddFact(u"ClassChange");
    }

    // The second azimuth is the bearing looking back from the element's end, so an element heading
    // north has 0 and 180. Every element gets road group 1, which keeps the branches in the
    // running when the decision filters by group.
    void Describe(std::uint32_t e, double fromAzimuth, double toAzimuth, std::int32_t angle = 0)
    {
        net->SetDouble(e, from, fromAzimuth);
        net->SetDouble(e, to, toAzimuth);
        net->SetInt(e, group, 1);
        net->SetInt(e, turn, angle);
    }

    // A branch 20 degrees right of the route where element e - 1 meets element e; answers the
    // branch's element.
    std::uint32_t Fork(std::uint32_t e)
    {
        // The edge id 500 + e keeps the branch apart from the route's edges 100 to 109. e must be
        // at least 1, since e - 1 is unsigned and would wrap for 0. The route goes on at 0 degrees
        // with the branch at 20, so the route is the left way and a reported fork carries side 1
        // (2=1 in the result lines).
        const std::uint32_t branch = net->AddRecord(EdgeRecord(500 + e));
        Describe(branch, 20.0, 0.0);
        net->SetAdjacencies(e - 1, 1, {{e, 1000 + e}, {branch, 2000 + e}});
        return branch;
    }

    // The 4 is the recognizer's id and comes back in the result lines as the number after the
    // index: "7: 4 (7, 0)...".
    CMyUnkPtr<CRecognizerI> Make()
    {
        CMyUnkPtr<FakeRecognizerConfig> configuration =
            MakeMyUnk<FakeRecognizerConfig>(u"Fork", eRTFork);
        configuration->Param(eRPFactIntersection, u"Intersection")
            .Param(eRPFactClassChange, u"ClassChange");
        CMyUnkPtr<CRecognizerI> recognizer;
        CMyString why;
        EXPECT_TRUE(MakeForkRecognizer(4, *configuration, CMyUnkPtr<CDirectionsNetworkI>(net),
                                       nullptr, CMyUnkPtr<CFactsAccessI>(facts), recognizer, why));
        return recognizer;
    }

    // What the recognizer reports at each index of one run: "index: result" lines.
    Lines Run(CRecognizerI& recognizer, std::vector<std::uint32_t>* searches = nullptr)
    {
        Lines lines;
        // Init and Reset enclose one run over the path. When Recognize throws, Reset is skipped,
        // so a test that expects an exception makes a new recognizer for each case.
        recognizer.Init(CMyUnkPtr<CPathI>(path));
        for (std::uint32_t i = 0; i <= kElements; ++i)
        {
            CMyUnkPtr<CRecognitionResultCollI> results;
            if (recognizer.Recognize(i, results))
                for (const std::string& line : DescribeResults(*results))
                    lines.push_back(std::to_string(i) + ": " + line);
            // The count is a running total: an entry larger than the one before it means that a
            // search ran at that index.
            if (searches != nullptr)
                searches->push_back(facts->GetSearchCount(intersection));
        }
        recognizer.Reset();
        return lines;
    }

    // An occurrence carrying data by key.
    void Occur(const SPathPosition& position, const std::map<std::uint32_t, std::uint32_t>& data)
    {
        // Each occurrence gets a value number of its own, so two occurrences with the same keys
        // keep separate data.
        const std::uint32_t value = m_nextValue++;
        for (const auto& [key, datum] : data)
            facts->SetFactValue(value, key, datum);
        facts->AddOccurrence(intersection, position, value);
    }

    CMyUnkPtr<AskedNetwork> net;
    CMyUnkPtr<FakeFactsAccess> facts = MakeMyUnk<FakeFactsAccess>();
    CMyUnkPtr<CPathIm> path;
    std::uint32_t from = 0;
    std::uint32_t to = 0;
    std::uint32_t group = 0;
    std::uint32_t turn = 0;
    std::uint32_t intersection = 0;

  private:
    std::uint32_t m_nextValue = 0;
};

// A search that finds nothing holds for the rest of the path: the total after index 10 is still 1,
// not one search per index.
TEST_F(ForkRecognizerTest, NoOccurrenceMeansOneSearchAndNoResults)
{
    CMyUnkPtr<CRecognizerI> recognizer = Make();
    std::vector<std::uint32_t> searches;
    EXPECT_EQ(Run(*recognizer, &searches), Lines{});
    EXPECT_EQ(searches.back(), 1u);
}

TEST_F(ForkRecognizerTest, ForksAheadAreReportedWhenTheRunReachesTheirElement)
{
    // A sharp turn at element 2 is an intersection but never a fork, although its junction has
    // the shape of one; the search past it at index 3 finds element 7.
    Fork(2);
    // Only the turn angle rules element 2 out, for Fork(2) has already given its junction the same
    // shape as the one at element 7.
    net->SetInt(2, turn, 90);
    Fork(7);
    facts->AddOccurrence(intersection, SPathPosition(2, 0.0));
    facts->AddOccurrence(intersection, SPathPosition(7, 0.0));
    CMyUnkPtr<CRecognizerI> recognizer = Make();
    std::vector<std::uint32_t> searches;
    EXPECT_EQ(Run(*recognizer, &searches), (Lines{"7: 4 (7, 0)-(7, 0) stop 0 {2=1, 13=6}"}));
    // A fork decision at element 2 would begin with element 1, the one leading into it. No read of
    // element 1 means the turn was rejected before the decision.
    EXPECT_EQ(net->reads.count(1), 0u) << "the sharp turn was asked about";
    // Searches at 1 (finding element 2), at 3 (finding 7), at 8 (finding nothing).
    EXPECT_EQ(searches, (std::vector<std::uint32_t>{0, 1, 1, 2, 2, 2, 2, 2, 3, 3, 3}));
}

// Source word 0 lets the recognizer go on to the next occurrence on the same element, and both are
// judged between elements 6 and 7. The positions 0.25 and 0.5 show which occurrence gave which
// line. The occurrence on element 8 ends the group and adds no line, as no fork is drawn there.
TEST_F(ForkRecognizerTest, TwoOccurrencesOnOneElementEachGiveTheirResult)
{
    Fork(7);
    const std::map<std::uint32_t, std::uint32_t> keys{
        {kFactKeyElement, 7}, {kFactKeyPreviousElement, 6}, {kFactKeySource, 0}};
    Occur(SPathPosition(7, 0.25), keys);
    Occur(SPathPosition(7, 0.5), keys);
    facts->AddOccurrence(intersection, SPathPosition(8, 0.0));
    CMyUnkPtr<CRecognizerI> recognizer = Make();
    EXPECT_EQ(Run(*recognizer), (Lines{"7: 4 (7, 0.25)-(7, 0.25) stop 0 {2=1, 13=6}",
                                       "7: 4 (7, 0.5)-(7, 0.5) stop 0 {2=1, 13=6}"}));
}

TEST_F(ForkRecognizerTest, SourceWordOtherThan0EndsTheElementsOccurrences)
{
    // The first occurrence is judged between elements 6 and 7 of the route; the second, which
    // lacks the source word and would throw, is never read.
    Fork(7);
    // 55 is no element of this network, so a result shows that the named element is passed over
    // when the source word is 3.
    Occur(SPathPosition(7, 0.0), {{kFactKeyElement, 55}, {kFactKeySource, 3}});
    Occur(SPathPosition(7, 0.5), {{kFactKeyElement, 55}});
    CMyUnkPtr<CRecognizerI> recognizer = Make();
    EXPECT_EQ(Run(*recognizer), (Lines{"7: 4 (7, 0)-(7, 0) stop 0 {2=1, 13=6}"}));
}

TEST_F(ForkRecognizerTest, ElementWithoutSourceWordOrWithoutPreviousElementThrows)
{
    const std::vector<std::map<std::uint32_t, std::uint32_t>> broken{
        {{kFactKeyElement, 7}}, {{kFactKeyElement, 7}, {kFactKeySource, 0}}};
    for (const auto& keys : broken)
    {
        SCOPED_TRACE(keys.size());
        // Without this the first case's occurrence would still be there and could throw in place
        // of the second one. The ids from SetUp are used again afterwards.
        facts->Clear();
        Occur(SPathPosition(7, 0.0), keys);
        CMyUnkPtr<CRecognizerI> recognizer = Make();
        try
        {
            Run(*recognizer);
            // Reached only when Run returns. An exception of a type not derived from
            // std::runtime_error leaves the try block and fails the test as well.
            ADD_FAILURE() << "no exception";
        }
        catch (const std::runtime_error& e)
        {
            EXPECT_STREQ(e.what(), "Not implemented");
        }
    }
}

TEST_F(ForkRecognizerTest, UnknownAzimuthOffTheRouteIsTheAngleUsedWithoutAzimuths)
{
    // The occurrence names an element off the route entered from element 6, whose bearing
    // back is 90 degrees: with a known bearing the turn is sharp (90) and not asked about; an
    // unknown one (-1) is no angle of 89 degrees but the straight-on value used without
    // azimuths, so the fork decision is asked.
    const std::uint32_t off = net->AddRecord(EdgeRecord(900));
    Describe(off, 0.0, 0.0);
    net->SetEdgeJunctions(off, 1007, 3000);
    Describe(6, 0.0, 90.0);
    Occur(SPathPosition(7, 0.0),
          {{kFactKeyElement, off}, {kFactKeyPreviousElement, 6}, {kFactKeySource, 0}});
    // The turn is the bearing out minus the bearing back plus 180: 0 - 90 + 180 = 90 for the known
    // bearing, while -1 taken as a number would give 89. Neither run reports a result, because no
    // branches are listed at the end of element 6, so the reads are what tells the two apart.
    for (const double bearing : {0.0, -1.0})
    {
        SCOPED_TRACE(bearing);
        // Reads from the known-bearing case must not count for the unknown one.
        net->reads.clear();
        net->SetDouble(off, from, bearing);
        CMyUnkPtr<CRecognizerI> recognizer = Make();
        EXPECT_EQ(Run(*recognizer), Lines{});
        EXPECT_EQ(net->reads.count(off), bearing < 0.0 ? 1u : 0u);
    }
}

TEST_F(ForkRecognizerTest, FactoryNeedsBothFactsNamedAndDropsTheRecognizerWithoutThem)
{
    CMyUnkPtr<FakeRecognition> recognition = MakeMyUnk<FakeRecognition>();
    recognition->Add(u"Fork", eRTFork).Param(eRPFactIntersection, u"Intersection");
    CMyUnkPtr<CPathRecognizerI> collection;
    // Captures by reference, so each call builds from whatever recognition holds at that moment.
    const auto build = [&]
    {
        BuildRecognizerColl(
            CMyUnkPtr<CDirectionsNetworkI>(net), nullptr, CMyUnkPtr<CFactsAccessI>(facts),
            rovadel::test::AsRecognition(recognition), MakeMyUnk<CIdentifiersCache>(),
            MakeMyUnk<CIdentifiersCache>(), nullptr, collection);
    };
    // A parameter that is absent altogether stops the build, whereas a named fact that does not
    // exist only drops its recognizer, as the next block shows.
    EXPECT_THROW(build(), std::runtime_error);

    recognition = MakeMyUnk<FakeRecognition>();
    recognition->Add(u"Fork", eRTFork)
        .Param(eRPFactIntersection, u"Intersection")
        .Param(eRPFactClassChange, u"NoSuchFact");
    build();
    ASSERT_TRUE(collection);
    EXPECT_EQ(static_cast<CRecognizerColl*>(collection.Get())->GetMainCount(), 0u);

    recognition = MakeMyUnk<FakeRecognition>();
    recognition->Add(u"Fork", eRTFork)
        .Param(eRPFactIntersection, u"Intersection")
        .Param(eRPFactClassChange, u"ClassChange");
    Fork(7);
    facts->AddOccurrence(intersection, SPathPosition(7, 0.0));
    build();
    CMyUnkPtr<CRecognitionResultCollI> results;
    collection->Recognize(CMyUnkPtr<CPathI>(path), nullptr, results, 1);
    ASSERT_TRUE(results);
    // The id is 0 here because the collection, not Make, numbered the recognizer. There is no
    // index in front, since the lines do not come from Run.
    EXPECT_EQ(DescribeResults(*results), (Lines{"0 (7, 0)-(7, 0) stop 0 {2=1, 13=6}"}));
}
} // namespace
