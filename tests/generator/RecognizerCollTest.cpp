// The recognizer collection over counting stub recognizers: order of the output, the events
// flag, numbering of recognizer ids, failures and cancels, and the reuse of result collections.

#include "core/CIdentifiersCache.h"
#include "core/CMyUnkWrap.h"
#include "generator/CGenericBrkI.h"
#include "generator/RecognitionAttributes.h"
#include "generator/RecognitionData.h"
#include "generator/Recognizers.h"
#include "platform/win/System.h"
#include "route/CPathElementIm.h"
#include "route/CPathIm.h"
#include "support/generator/RecognitionFakes.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace
{
using rovadel::test::DescribeResults;
using rovadel::test::FakeRecognition;

// Reports one result (13 = tag) at each listed index; throws at throwAt.
class CountingRecognizer : public CRecognizerBase
{
  public:
    CountingRecognizer(std::uint32_t id, std::set<std::uint32_t> at, double tag)
        : m_id(id), m_at(std::move(at)), m_tag(tag)
    {
    }
    void Init(const CMyUnkPtr<CPathI>& path) override
    {
        // The counters go up before the base class runs, so a call is counted whatever the base
        // then does with it.
        ++inits;
        CRecognizerBase::Init(path);
    }
    void Reset() override
    {
        ++resets;
        CRecognizerBase::Reset();
    }
    // The index is recorded before the throw and before the lookup, so visited also holds the call
    // that fails and the calls that find nothing. A call without a result returns false and leaves
    // results as it was.
    bool Recognize(std::uint32_t index, CMyUnkPtr<CRecognitionResultCollI>& results) override
    {
        visited.push_back(index);
        if (index == throwAt)
            throw std::runtime_error("Not implemented");
        if (m_at.count(index) == 0)
            return false;
        CMyUnkPtr<CRecognitionResultColl> coll;
        // The base class hands out its own collection again once no caller holds it, and a new one
        // otherwise.
        GetResultColl(coll);
        CMyUnkPtr<CRecognitionData> data = MakeMyUnk<CRecognitionData>();
        data->SetDouble(kRecAttrCategory, m_tag);
        // Start and end are the same position at the beginning of the element, so index 2 is
        // described as "(2, 0)-(2, 0)".
        AddResult(*coll, m_id, SPathPosition(index, 0.0), SPathPosition(index, 0.0), 0, data);
        results = coll;
        return true;
    }

    std::uint32_t inits = 0;
    std::uint32_t resets = 0;
    // No path in these tests has an index this high, so a stub throws only after a test sets a
    // lower value.
    std::uint32_t throwAt = 0xFFFFFFFFu;
    std::vector<std::uint32_t> visited;

  private:
    std::uint32_t m_id;
    std::set<std::uint32_t> m_at;
    double m_tag;
};

// Answers true from the given call on (counting from 0).
class CancelAfter : public CGenericBrkI
{
  public:
    explicit CancelAfter(std::uint32_t calls) : m_calls(calls) {}
    // The counter rises with each question: with m_calls 2 the first two answers are false, the
    // third and later ones true. With 0 the first answer is already true.
    bool IsCancelled() override { return m_asked++ >= m_calls; }
    void StartProgress(std::int32_t, std::int32_t, std::int32_t) override {}
    void SetProgressMessage(const char16_t*) override {}
    void StepProgress() override {}

  private:
    std::uint32_t m_calls;
    std::uint32_t m_asked = 0;
};

// A path of n elements is visited at the indexes 0 to n, so PathOf(3) gives four visits. With 0
// the loop adds nothing and the path is empty.
CMyUnkPtr<CPathI> PathOf(std::uint32_t elements)
{
    CMyUnkPtr<CPathIm> path = MakeMyUnk<CPathIm>();
    for (std::uint32_t i = 0; i < elements; ++i)
        path->AddElement(MakeMyUnk<CPathElementIm>());
    return path;
}

// Three stubs that meet at index 2, where all of them report, while index 0 has no result of
// second and index 3 only that one. The ids 0, 1 and 2 follow the order of adding.
struct SStubs
{
    CMyUnkPtr<CRecognizerColl> coll = MakeMyUnk<CRecognizerColl>();
    CMyUnkPtr<CountingRecognizer> first =
        MakeMyUnk<CountingRecognizer>(0u, std::set<std::uint32_t>{0, 2}, 1.0);
    CMyUnkPtr<CountingRecognizer> event =
        MakeMyUnk<CountingRecognizer>(1u, std::set<std::uint32_t>{0, 2}, 5.0);
    CMyUnkPtr<CountingRecognizer> second =
        MakeMyUnk<CountingRecognizer>(2u, std::set<std::uint32_t>{2, 3}, 2.0);

    // The event goes in between the two main recognizers, so a collection that merely kept the
    // order of adding would put it before second and fail the order test.
    SStubs()
    {
        coll->AddMain(first);
        coll->AddEvent(event);
        coll->AddMain(second);
    }
    // The order matches the recognizer ids, so a k shown by SCOPED_TRACE names the stub with that
    // id. There is no bounds check: k must be below 3.
    const CountingRecognizer* All(std::size_t k) const
    {
        const CountingRecognizer* all[] = {first.Get(), event.Get(), second.Get()};
        return all[k];
    }
};

// A collection standing for "untouched".
CMyUnkPtr<CRecognitionResultCollI> Sentinel() { return MakeMyUnk<CRecognitionResultColl>(); }

// The second identifiers cache is new for each call, so only ids can carry numbers into a build or
// be read by the test after it.
void BuildFrom(const CMyUnkPtr<FakeRecognition>& recognition,
               const CMyUnkPtr<CIdentifiersCache>& ids,
               CMyUnkPtr<CPathRecognizerI>& collection)
{
    BuildRecognizerColl(nullptr, nullptr, nullptr, rovadel::test::AsRecognition(recognition), ids,
                        MakeMyUnk<CIdentifiersCache>(), nullptr, collection);
}
} // namespace

TEST(RecognizerColl, OutputByIndexThenConfigurationOrderWithEventsLast)
{
    SStubs stubs;
    CMyUnkPtr<CRecognitionResultCollI> results;
    stubs.coll->Recognize(PathOf(3), nullptr, results, 1);
    ASSERT_TRUE(results);
    // Each text gives recognizer id, start, end, stop and data. At index 2 the ids run 0, 2, 1:
    // both main recognizers in the order they were added, then the event.
    const std::vector<std::string> expected = {
        "0 (0, 0)-(0, 0) stop 0 {13=1}", "1 (0, 0)-(0, 0) stop 0 {13=5}",
        "0 (2, 0)-(2, 0) stop 0 {13=1}", "2 (2, 0)-(2, 0) stop 0 {13=2}",
        "1 (2, 0)-(2, 0) stop 0 {13=5}", "2 (3, 0)-(3, 0) stop 0 {13=2}"};
    EXPECT_EQ(DescribeResults(*results), expected);
    for (std::size_t k = 0; k < 3; ++k)
    {
        SCOPED_TRACE(k);
        // Three elements give four visits: index 3 lies past the last element, and second reports
        // its last result there.
        EXPECT_EQ(stubs.All(k)->visited, (std::vector<std::uint32_t>{0, 1, 2, 3}));
        EXPECT_EQ(stubs.All(k)->inits, 1u);
        EXPECT_EQ(stubs.All(k)->resets, 1u);
        EXPECT_FALSE(stubs.All(k)->IsInitialised());
    }
}

TEST(RecognizerColl, EventsFlagZeroReportsNoEventsYetInitialisesAndResetsThem)
{
    SStubs stubs;
    CMyUnkPtr<CRecognitionResultCollI> results;
    stubs.coll->Recognize(PathOf(3), nullptr, results, 0);
    ASSERT_TRUE(results);
    EXPECT_EQ(DescribeResults(*results),
              (std::vector<std::string>{
                  "0 (0, 0)-(0, 0) stop 0 {13=1}", "0 (2, 0)-(2, 0) stop 0 {13=1}",
                  "2 (2, 0)-(2, 0) stop 0 {13=2}", "2 (3, 0)-(3, 0) stop 0 {13=2}"}));
    // The flag only keeps Recognize from being called on events; Init and Reset still reach them
    // once each, like the main recognizers.
    EXPECT_TRUE(stubs.event->visited.empty());
    EXPECT_EQ(stubs.event->inits, 1u);
    EXPECT_EQ(stubs.event->resets, 1u);
}

TEST(RecognizerColl, EmptyPathIsVisitedAtIndexZeroOnly)
{
    SStubs stubs;
    CMyUnkPtr<CRecognitionResultCollI> results;
    stubs.coll->Recognize(PathOf(0), nullptr, results, 1);
    ASSERT_TRUE(results);
    EXPECT_EQ(stubs.first->visited, (std::vector<std::uint32_t>{0}));
    // Index 0 yields one result from first and one from event; second lists only 2 and 3.
    EXPECT_EQ(results->GetCount(), 2u);
}

TEST(RecognizerColl, ExceptionResetsEveryRecognizerAndLeavesTheOutputUntouched)
{
    SStubs stubs;
    // The path has five elements, so the failure comes midway, after results were already gathered
    // at 0 and 2.
    stubs.second->throwAt = 3;
    CMyUnkPtr<CRecognitionResultCollI> results = Sentinel();
    const CRecognitionResultCollI* before = results.Get();
    EXPECT_THROW(stubs.coll->Recognize(PathOf(5), nullptr, results, 1), std::runtime_error);
    EXPECT_EQ(results.Get(), before);
    for (std::size_t k = 0; k < 3; ++k)
    {
        SCOPED_TRACE(k);
        EXPECT_EQ(stubs.All(k)->resets, 1u);
        EXPECT_FALSE(stubs.All(k)->IsInitialised());
    }
    // At index 3 second throws before the event's turn, so the event has seen only 0, 1 and 2.
    EXPECT_TRUE(stubs.event->visited.size() == 3u);
}

TEST(RecognizerColl, CancelLeavesTheOutputUntouchedAndTheRecognizersInitialised)
{
    // The cases cancel before any index, midway, and after the last one: three elements give four
    // visits, so with 4 it is a fifth question that still discards the finished results.
    for (const std::uint32_t calls : {0u, 2u, 4u})
    {
        SCOPED_TRACE(calls);
        SStubs stubs;
        CancelAfter cancel(calls);
        CMyUnkPtr<CRecognitionResultCollI> results = Sentinel();
        const CRecognitionResultCollI* before = results.Get();
        stubs.coll->Recognize(PathOf(3), &cancel, results, 1);
        EXPECT_EQ(results.Get(), before);
        // One question is asked ahead of each index, so the number of false answers equals the
        // number of visits.
        EXPECT_EQ(stubs.first->visited.size(), std::size_t{calls});
        // Unlike an exception, a cancel returns without calling Reset.
        EXPECT_EQ(stubs.first->resets, 0u);
        EXPECT_TRUE(stubs.first->IsInitialised());
        EXPECT_TRUE(stubs.event->IsInitialised());
    }
}

TEST(RecognizerColl, OwnResultCollectionReusedOnlyWhileNobodyHoldsIt)
{
    CMyUnkPtr<CountingRecognizer> stub =
        MakeMyUnk<CountingRecognizer>(0u, std::set<std::uint32_t>{0, 1, 2}, 1.0);
    // The stub is called directly here, without a collection that would initialise it first.
    stub->Init(PathOf(3));
    CMyUnkPtr<CRecognitionResultCollI> first;
    ASSERT_TRUE(stub->Recognize(0, first));
    const CRecognitionResultCollI* own = first.Get();
    // Letting go of the only outside reference frees the collection for reuse. The raw pointer own
    // is kept for comparing addresses.
    first = nullptr;
    CMyUnkPtr<CRecognitionResultCollI> second;
    ASSERT_TRUE(stub->Recognize(1, second));
    EXPECT_EQ(second.Get(), own);
    // The caller keeps second: the next call hands out a new collection and second keeps its
    // result.
    CMyUnkPtr<CRecognitionResultCollI> third;
    ASSERT_TRUE(stub->Recognize(2, third));
    EXPECT_NE(third.Get(), second.Get());
    // Only the result of index 1 is left, so reuse also dropped the one of index 0.
    EXPECT_EQ(DescribeResults(*second),
              (std::vector<std::string>{"0 (1, 0)-(1, 0) stop 0 {13=1}"}));
    EXPECT_EQ(DescribeResults(*third), (std::vector<std::string>{"0 (2, 0)-(2, 0) stop 0 {13=1}"}));
}

TEST(RecognitionResultColl, ItemOutOfRangeEmptiesThePair)
{
    CMyUnkPtr<CRecognitionResultColl> coll = MakeMyUnk<CRecognitionResultColl>();
    coll->Add(MakeMyUnk<CRecognitionResult>(4u, SPathPosition(1, 0.0), SPathPosition(2, 0.0), 0u,
                                            CMyUnkPtr<CRecognitionDataI>()));
    CMyUnkPtr<CRecognitionResultI> result;
    EXPECT_TRUE(coll->GetItem(result, 0));
    EXPECT_EQ(result->GetRecognizerId(), 4u);
    EXPECT_FALSE(coll->GetItem(result, 1));
    CMyUnkPtr<CRecognitionDataI> data;
    // A result made with a null data pointer answers false.
    EXPECT_FALSE(MakeMyUnk<CRecognitionResult>(0u, SPathPosition(), SPathPosition(), 0u,
                                               CMyUnkPtr<CRecognitionDataI>())
                     ->GetData(data));
}

TEST(BuildRecognizerColl, EmptySectionGivesAnEmptyOutput)
{
    CMyUnkPtr<FakeRecognition> recognition = MakeMyUnk<FakeRecognition>();
    CMyUnkPtr<CPathRecognizerI> collection;
    BuildFrom(recognition, MakeMyUnk<CIdentifiersCache>(), collection);
    ASSERT_TRUE(collection);
    CMyUnkPtr<CRecognitionResultCollI> results;
    collection->Recognize(PathOf(2), nullptr, results, 1);
    ASSERT_TRUE(results);
    EXPECT_EQ(results->GetCount(), 0u);
}

TEST(BuildRecognizerColl, EqualIdTextsShareOneNumber)
{
    CMyUnkPtr<CIdentifiersCache> ids = MakeMyUnk<CIdentifiersCache>();
    // This takes number 0, so the recognizers' texts start at 1 and a build that numbered from
    // scratch would show up.
    ids->GetId(u"Earlier");
    CMyUnkPtr<FakeRecognition> recognition = MakeMyUnk<FakeRecognition>();
    recognition->Add(u"Stops", eRTStop);
    recognition->Add(u"Depart", eRTDepart);
    recognition->Add(u"Stops", eRTStop);
    CMyUnkPtr<CPathRecognizerI> collection;
    BuildFrom(recognition, ids, collection);
    ASSERT_TRUE(collection);
    // The repeated text shares a number but is not merged: all three recognizers are in the
    // collection. The cast relies on the build making a CRecognizerColl.
    EXPECT_EQ(static_cast<CRecognizerColl*>(collection.Get())->GetMainCount(), 3u);
    std::uint32_t id = 0;
    ASSERT_TRUE(ids->Find(u"Stops", id));
    EXPECT_EQ(id, 1u);
    ASSERT_TRUE(ids->Find(u"Depart", id));
    EXPECT_EQ(id, 2u);
    // "Earlier", "Stops" and "Depart": the second "Stops" adds no entry.
    EXPECT_EQ(ids->GetCount(), 3u);
}

TEST(BuildRecognizerColl, TypeAboveTheLastStopsTheBuild)
{
    CMyUnkPtr<FakeRecognition> recognition = MakeMyUnk<FakeRecognition>();
    recognition->Add(u"Stops", eRTStop);
    recognition->Add(u"Unknown", kLastRecognizerType + 1);
    CMyUnkPtr<CPathRecognizerI> collection;
    try
    {
        BuildFrom(recognition, MakeMyUnk<CIdentifiersCache>(), collection);
        FAIL() << "no exception";
    }
    catch (const std::runtime_error& error)
    {
        EXPECT_STREQ(error.what(), "Not implemented");
    }
    // The valid "Stops" before the failing entry is not handed out as a partial collection.
    EXPECT_FALSE(collection);
}

TEST(BuildRecognizerColl, RecognizerLeftOutWritesOneDiagnosticLineAndTheBuildGoesOn)
{
    CMyUnkPtr<FakeRecognition> recognition = MakeMyUnk<FakeRecognition>();
    // Without facts the fork recognizer cannot be made.
    recognition->Add(u"Forks", eRTFork)
        .Param(eRPFactIntersection, u"Intersection")
        .Param(eRPFactClassChange, u"ClassChange");
    recognition->Add(u"Stops", eRTStop);
    CMyUnkPtr<CPathRecognizerI> collection;
    // The capture has to exist before the build, which writes the diagnostic while it runs.
    rovadel::win::DebugOutputCapture capture;
    BuildFrom(recognition, MakeMyUnk<CIdentifiersCache>(), collection);
    ASSERT_TRUE(collection);
    EXPECT_EQ(static_cast<CRecognizerColl*>(collection.Get())->GetMainCount(), 1u);
    const std::u16string text = capture.Text();
    EXPECT_NE(text.find(u"recognizer \"Forks\" left out"), std::u16string::npos);
    // Counting line ends shows that nothing else was written, neither for "Stops" nor a second
    // line for "Forks".
    EXPECT_EQ(std::count(text.begin(), text.end(), u'\n'), 1);
}
