// The time-zone recognizer over paths whose elements and stops carry listed UTC offsets.

#include "core/CIdentifiersCache.h"
#include "core/CMyDateTime.h"
#include "core/CMyUnkWrap.h"
#include "generator/CDirStopIm.h"
#include "generator/Recognizers.h"
#include "route/CPathElementIm.h"
#include "route/CPathIm.h"
#include "support/generator/RecognitionFakes.h"

#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

namespace
{
using Lines = std::vector<std::string>;
using Offset = std::optional<double>;

// UTC offsets are fractions of a day, so an hour shows as 0.0416667 in the expected lines.
constexpr double kHour = 1.0 / 24.0;

struct SElement
{
    std::uint32_t part;
    Offset offset;
};

// Builds a path and its stops, sets up recognition with the time-zone recognizer alone, and
// returns the results as text. Null results and an empty collection both give an empty list, so
// cases that expect nothing do not tell them apart.
Lines RunTimeZones(const std::vector<SElement>& elements, const std::vector<Offset>& stops)
{
    CMyUnkPtr<CPathIm> path = MakeMyUnk<CPathIm>();
    for (const SElement& listed : elements)
    {
        CMyUnkPtr<CPathElementIm> element = MakeMyUnk<CPathElementIm>();
        element->SetStopIndex(listed.part);
        // An element without an offset is left unset, which is different from an offset of zero.
        if (listed.offset)
            element->SetUTCShift(*listed.offset);
        path->AddElement(element);
    }
    CMyUnkPtr<CDirStopsCollIm> coll = MakeMyUnk<CDirStopsCollIm>();
    for (const Offset& offset : stops)
    {
        CMyUnkPtr<CDirStopIm> stop = MakeMyUnk<CDirStopIm>();
        if (offset)
        {
            const CMyDateTime value(*offset);
            stop->SetUTCOffset(&value);
        }
        coll->Add(stop);
    }
    path->SetStops(coll);

    CMyUnkPtr<rovadel::test::FakeRecognition> recognition =
        MakeMyUnk<rovadel::test::FakeRecognition>();
    recognition->Add(u"TimeZones", eRTTimeZone);
    CMyUnkPtr<CPathRecognizerI> collection;
    BuildRecognizerColl(nullptr, nullptr, nullptr, rovadel::test::AsRecognition(recognition),
                        MakeMyUnk<CIdentifiersCache>(), MakeMyUnk<CIdentifiersCache>(), nullptr,
                        collection);
    CMyUnkPtr<CRecognitionResultCollI> results;
    collection->Recognize(path, nullptr, results, 1);
    return results ? rovadel::test::DescribeResults(*results) : Lines{};
}

struct STimeZoneCase
{
    const char* name;
    std::vector<SElement> elements;
    std::vector<Offset> stops;
    Lines expected;
};

// Attribute 35 is the new offset minus the old one, and 36 is 1 for a change on arriving at a
// stop, otherwise 0. In the second case the stop at -6 hours lies between parts at -5, so arrival
// gives -1 hour and departure +1 hour at the same position. In the last case the parts differ, but
// the change falls at a stop without an offset and is not reported. Elements without offsets
// likewise report nothing, even beside stops that have them.
const STimeZoneCase kTimeZoneCases[] = {
    {"ChangeInsideARoutePart",
     {{0, -5 * kHour}, {0, -5 * kHour}, {0, -6 * kHour}},
     {-5 * kHour, -6 * kHour},
     {"0 (2, 0)-(2, 0) stop 0 {35=-0.0416667, 36=0}"}},
    {"AtAStopArrivalThenDeparture",
     {{0, -5 * kHour}, {0, -5 * kHour}, {1, -5 * kHour}, {1, -5 * kHour}},
     {Offset{}, -6 * kHour, Offset{}},
     {"0 (2, 0)-(2, 0) stop 0 {35=-0.0416667, 36=1}",
      "0 (2, 0)-(2, 0) stop 1 {35=0.0416667, 36=0}"}},
    {"AtTheRouteEnds",
     {{0, -5 * kHour}, {0, -5 * kHour}},
     {-6 * kHour, -6 * kHour},
     {"0 (0, 0)-(0, 0) stop 0 {35=0.0416667, 36=0}",
      "0 (1, 1)-(1, 1) stop 0 {35=-0.0416667, 36=1}"}},
    {"NoOffsets", {{0, Offset{}}, {0, Offset{}}, {1, Offset{}}}, {-5 * kHour, -6 * kHour, 0.0}, {}},
    {"StopWithoutAnOffset", {{0, -5 * kHour}, {1, -6 * kHour}}, {Offset{}, Offset{}, Offset{}}, {}},
};

class TimeZoneRecognizerCases : public testing::TestWithParam<STimeZoneCase>
{
};
} // namespace

TEST_P(TimeZoneRecognizerCases, ReportsOffsetChangesAlongPartsAndAtStops)
{
    EXPECT_EQ(RunTimeZones(GetParam().elements, GetParam().stops), GetParam().expected);
}

// The case name becomes part of the test name, so it has to be unique and made of letters and
// digits.
INSTANTIATE_TEST_SUITE_P(Offsets,
                         TimeZoneRecognizerCases,
                         testing::ValuesIn(kTimeZoneCases),
                         [](const testing::TestParamInfo<STimeZoneCase>& test)
                         { return std::string(test.param.name); });
