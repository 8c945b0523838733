// The stop and depart recognizers over paths whose elements belong to listed route parts.

#include "core/CIdentifiersCache.h"
#include "core/CMyUnkWrap.h"
#include "generator/CDirStopIm.h"
#include "generator/RecognitionAttributes.h"
#include "generator/Recognizers.h"
#include "route/CNetworkAttributeI.h"
#include "route/CPathElementIm.h"
#include "route/CPathIm.h"
#include "support/generator/FakeFactsAccess.h"
#include "support/generator/RecognitionFakes.h"
#include "support/route/FakeDirectionsNetwork.h"

#include <gtest/gtest.h>
#include <stdexcept>
#include <string>
#include <vector>

namespace
{
using rovadel::test::DescribeResults;
using rovadel::test::FakeRecognition;
using Lines = std::vector<std::string>;

// A path with one element per listed route part and a stops collection of stops stops.
CMyUnkPtr<CPathI> PathWithParts(const std::vector<std::uint32_t>& parts, std::uint32_t stops)
{
    // Each value becomes one element's stop index. Values may repeat (several elements in one
    // part) or skip (0 then 2: a part without elements). The stops are default objects, since
    // these tests depend only on their number.
    CMyUnkPtr<CPathIm> path = MakeMyUnk<CPathIm>();
    for (const std::uint32_t part : parts)
    {
        CMyUnkPtr<CPathElementIm> element = MakeMyUnk<CPathElementIm>();
        element->SetStopIndex(part);
        path->AddElement(element);
    }
    CMyUnkPtr<CDirStopsCollIm> coll = MakeMyUnk<CDirStopsCollIm>();
    for (std::uint32_t k = 0; k < stops; ++k)
        coll->Add(MakeMyUnk<CDirStopIm>());
    path->SetStops(coll);
    return path;
}

// Runs the recognizers of recognition over path and describes the results.
Lines RunRecognition(const CMyUnkPtr<FakeRecognition>& recognition,
                     const CMyUnkPtr<CPathI>& path,
                     const CMyUnkPtr<CDirectionsNetworkI>& network = nullptr,
                     const CMyUnkPtr<CFactsAccessI>& facts = nullptr)
{
    CMyUnkPtr<CPathRecognizerI> collection;
    BuildRecognizerColl(network, nullptr, facts, rovadel::test::AsRecognition(recognition),
                        MakeMyUnk<CIdentifiersCache>(), MakeMyUnk<CIdentifiersCache>(), nullptr,
                        collection);
    CMyUnkPtr<CRecognitionResultCollI> results;
    collection->Recognize(path, nullptr, results, 1);
    // An unset collection reads as an empty list, so a run without results can be compared as
    // well.
    return results ? DescribeResults(*results) : Lines{};
}

Lines RunStops(const std::vector<std::uint32_t>& parts, std::uint32_t stops)
{
    CMyUnkPtr<FakeRecognition> recognition = MakeMyUnk<FakeRecognition>();
    recognition->Add(u"Stops", eRTStop);
    return RunRecognition(recognition, PathWithParts(parts, stops));
}

struct SStopCase
{
    // Also becomes the suffix of the test's name, so it has to be unique within the table and made
    // of characters googletest accepts there, such as letters and digits.
    const char* name;
    std::vector<std::uint32_t> parts;
    std::uint32_t stops;
    Lines expected;
};

// With n stops a row expects 2(n - 1) results: one for the first stop, one for the last and two
// for each stop between, 5=2 numbered with the part that ends and 5=1 with the next.
// TwoStopsAtOnePlace goes from part 0 straight to 2, so stops 1 and 2 both fall at (1, 0) and give
// two pairs. Stops ahead of the first element's part fall at (0, 0), those after the last
// element's part at its end; an empty path puts everything at (0, 0).
const SStopCase kStopCases[] = {
    {"TwoStops", {0, 0, 0}, 2, {"0 (0, 0)-(0, 0) stop 0 {5=9}", "0 (2, 1)-(2, 1) stop 0 {5=18}"}},
    {"ThreeStops",
     {0, 0, 1, 1},
     3,
     {"0 (0, 0)-(0, 0) stop 0 {5=9}", "0 (2, 0)-(2, 0) stop 0 {5=2}",
      "0 (2, 0)-(2, 0) stop 1 {5=1}", "0 (3, 1)-(3, 1) stop 1 {5=18}"}},
    {"TwoStopsAtOnePlace",
     {0, 2},
     4,
     {"0 (0, 0)-(0, 0) stop 0 {5=9}", "0 (1, 0)-(1, 0) stop 0 {5=2}",
      "0 (1, 0)-(1, 0) stop 1 {5=1}", "0 (1, 0)-(1, 0) stop 1 {5=2}",
      "0 (1, 0)-(1, 0) stop 2 {5=1}", "0 (1, 1)-(1, 1) stop 2 {5=18}"}},
    {"StopsBeforeTheFirstPartAndAfterTheLast",
     {1},
     4,
     {"0 (0, 0)-(0, 0) stop 0 {5=9}", "0 (0, 0)-(0, 0) stop 0 {5=2}",
      "0 (0, 0)-(0, 0) stop 1 {5=1}", "0 (0, 1)-(0, 1) stop 1 {5=2}",
      "0 (0, 1)-(0, 1) stop 2 {5=1}", "0 (0, 1)-(0, 1) stop 2 {5=18}"}},
    {"EmptyPath",
     {},
     3,
     {"0 (0, 0)-(0, 0) stop 0 {5=9}", "0 (0, 0)-(0, 0) stop 0 {5=2}",
      "0 (0, 0)-(0, 0) stop 1 {5=1}", "0 (0, 0)-(0, 0) stop 1 {5=18}"}},
};

class StopRecognizerCases : public testing::TestWithParam<SStopCase>
{
};
} // namespace

TEST_P(StopRecognizerCases, ReportsStartArrivalsDeparturesAndEnd)
{
    EXPECT_EQ(RunStops(GetParam().parts, GetParam().stops), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Paths,
                         StopRecognizerCases,
                         testing::ValuesIn(kStopCases),
                         [](const testing::TestParamInfo<SStopCase>& test)
                         { return std::string(test.param.name); });

TEST(StopRecognizer, FewerThanTwoStopsAtTheEndIsNotImplemented)
{
    for (const std::uint32_t stops : {0u, 1u})
    {
        SCOPED_TRACE(stops);
        try
        {
            RunStops({0, 0}, stops);
            // FAIL records the failure and returns from the test, so by default the catch below
            // doesn't swallow it.
            FAIL() << "no exception";
        }
        catch (const std::runtime_error& error)
        {
            // The text is checked because the type alone can't tell this case from a bad stop
            // index, which also throws a runtime_error.
            EXPECT_STREQ(error.what(), "Not implemented");
        }
    }
}

// A route part that falls along the path, or a last element beyond the stops, made the count of
// stops passed wrap near 2^32 and the run emit results until memory ran out.
TEST(StopRecognizer, FallingStopIndexIsAUserErrorNotAHang)
{
    // Three stops allow parts 0 and 1. The first path steps back from 1 to 0 at its second
    // element; the second ends in part 3, past the last stop, number 2.
    const std::vector<std::vector<std::uint32_t>> paths = {{1, 0}, {0, 3}};
    for (const auto& parts : paths)
    {
        SCOPED_TRACE(parts.back());
        try
        {
            RunStops(parts, 3);
            FAIL() << "no exception";
        }
        catch (const std::runtime_error& error)
        {
            EXPECT_STREQ(error.what(), "User erro.");
        }
    }
}

TEST(StopRecognizer, EqualIdTextsGiveResultsOneNumber)
{
    CMyUnkPtr<FakeRecognition> recognition = MakeMyUnk<FakeRecognition>();
    // The text "Stops" gets number 0 and "Depart" 1; the third recognizer repeats "Stops" and
    // reuses 0. Results come ordered by position, and those at one position keep the order in
    // which the recognizers were added, so Depart's line stands between the two Stops lines at (0,
    // 0).
    recognition->Add(u"Stops", eRTStop);
    recognition->Add(u"Depart", eRTDepart);
    recognition->Add(u"Stops", eRTStop);
    EXPECT_EQ(RunRecognition(recognition, PathWithParts({0}, 2)),
              (Lines{"0 (0, 0)-(0, 0) stop 0 {5=9}", "1 (0, 0)-(0, 0) stop 0 {25=1, 33=0.00621504}",
                     "0 (0, 0)-(0, 0) stop 0 {5=9}", "0 (0, 1)-(0, 1) stop 0 {5=18}",
                     "0 (0, 1)-(0, 1) stop 0 {5=18}"}));
}

namespace
{
// Five elements of 0.05 mile in route parts 0, 0, 0, 1, 1, with a connection-road fact.
struct SDepartSetup
{
    CMyUnkPtr<rovadel::test::FakeDirectionsNetwork> network =
        MakeMyUnk<rovadel::test::FakeDirectionsNetwork>();
    CMyUnkPtr<FakeFactsAccess> facts = MakeMyUnk<FakeFactsAccess>();
    std::uint32_t fact = facts->AddFact(u"ConnectionRoad");
    CMyUnkPtr<CPathI> path = PathWithParts({0, 0, 0, 1, 1}, 3);

    // Leaving out LENGTH turns off the search for the connection road, while part starts are still
    // reported. Record i stands for path element i, so the records are added in path order.
    explicit SDepartSetup(bool withLength = true)
    {
        for (std::uint32_t i = 0; i < 5; ++i)
            network->AddRecord(rovadel::test::EdgeRecord(10 + i));
        if (withLength)
        {
            const std::uint32_t length = network->AddAttribute(u"LENGTH", kAttributeValueDouble);
            for (std::uint32_t i = 0; i < 5; ++i)
                network->SetDouble(i, length, 0.05);
        }
    }
    Lines Run(const std::u16string& toward, const std::u16string& closePoints = u"0.01")
    {
        CMyUnkPtr<FakeRecognition> recognition = MakeMyUnk<FakeRecognition>();
        rovadel::test::FakeRecognizerConfig& depart = recognition->Add(u"Depart", eRTDepart);
        depart.Param(eRPFactConnectionRoad, u"ConnectionRoad");
        depart.Param(eRPClosePointsThreshold, closePoints);
        // An empty toward leaves the parameter unset, so the recognizer's default applies;
        // closePoints is always set and shows up as attribute 33.
        if (!toward.empty())
            depart.Param(eRPDepartTowardThreshold, toward);
        return RunRecognition(recognition, path, network, facts);
    }
};

struct SDepartCase
{
    const char* name;
    // Positions of the connection-road fact; one found ahead of a part's start adds attribute 6
    // with its element index.
    std::vector<SPathPosition> occurrences;
    std::u16string toward;
    Lines expected;
};

// Parts start at elements 0 and 3, so each row has two results, with 25=1 and 25=2. At 0.05 per
// element, (2, 0.0) is 0.10 from the start and within the default threshold, while (2, 0.5) is
// 0.125 and beyond it. With toward 1 distance is no limit, yet (3, 0.0) isn't seen from part 0, as
// it lies in part 1, nor from part 1, as it is on the starting element. (4, 0.5) is 0.075 past the
// start of part 1, within 0.1.
const SDepartCase kDepartCases[] = {
    {"NoOccurrence",
     {},
     u"",
     {"0 (0, 0)-(0, 0) stop 0 {25=1, 33=0.01}", "0 (3, 0)-(3, 0) stop 1 {25=2, 33=0.01}"}},
    {"WithinTheDefaultThreshold",
     {{2, 0.0}},
     u"",
     {"0 (0, 0)-(0, 0) stop 0 {6=2, 25=1, 33=0.01}", "0 (3, 0)-(3, 0) stop 1 {25=2, 33=0.01}"}},
    {"BeyondTheThreshold",
     {{2, 0.5}},
     u"",
     {"0 (0, 0)-(0, 0) stop 0 {25=1, 33=0.01}", "0 (3, 0)-(3, 0) stop 1 {25=2, 33=0.01}"}},
    {"InAnotherRoutePart",
     {{3, 0.0}},
     u"1",
     {"0 (0, 0)-(0, 0) stop 0 {25=1, 33=0.01}", "0 (3, 0)-(3, 0) stop 1 {25=2, 33=0.01}"}},
    {"OnTheElementItselfUnseen",
     {{0, 0.5}, {3, 0.5}},
     u"1",
     {"0 (0, 0)-(0, 0) stop 0 {25=1, 33=0.01}", "0 (3, 0)-(3, 0) stop 1 {25=2, 33=0.01}"}},
    {"AfterTheSecondPartsStart",
     {{4, 0.5}},
     u"0.1",
     {"0 (0, 0)-(0, 0) stop 0 {25=1, 33=0.01}", "0 (3, 0)-(3, 0) stop 1 {6=4, 25=2, 33=0.01}"}},
};

class DepartRecognizerCases : public testing::TestWithParam<SDepartCase>
{
};
} // namespace

TEST_P(DepartRecognizerCases, ReportsPartStartsAndTheConnectionRoadAhead)
{
    SDepartSetup setup;
    for (const SPathPosition& position : GetParam().occurrences)
        setup.facts->AddOccurrence(setup.fact, position);
    EXPECT_EQ(setup.Run(GetParam().toward), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Occurrences,
                         DepartRecognizerCases,
                         testing::ValuesIn(kDepartCases),
                         [](const testing::TestParamInfo<SDepartCase>& test)
                         { return std::string(test.param.name); });

// Without LENGTH (no connection-road search) the configured close-points threshold was replaced
// by 10 m; it is the arm of the geometric turn angle as well, so it is kept.
TEST(DepartRecognizer, ClosePointsThresholdKeptWithoutTheConnectionRoadSearch)
{
    SDepartSetup setup(false);
    // At 0.05 from the start this occurrence would count if lengths were known; attribute 6 is
    // absent from the expected lines because no search runs.
    setup.facts->AddOccurrence(setup.fact, SPathPosition(1, 0.0));
    EXPECT_EQ(setup.Run(u"", u"0.02"), (Lines{"0 (0, 0)-(0, 0) stop 0 {25=1, 33=0.02}",
                                              "0 (3, 0)-(3, 0) stop 1 {25=2, 33=0.02}"}));
}
