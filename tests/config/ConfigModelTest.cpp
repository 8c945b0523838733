#include "core/CMyUnkWrap.h"
#include "model/CDirConfigFactsIm.h"
#include "model/CDirConfigFormattingIm.h"
#include "model/CDirConfigIm.h"
#include "model/CDirConfigInstructionsIm.h"
#include "model/CDirConfigLandmarksRecognitionIm.h"
#include "model/CDirConfigResourceIm.h"
#include "model/CDirConfigSectorsIm.h"
#include "model/CDirConfigStyleIm.h"
#include "model/CDirConfigSwitchIm.h"
#include "model/CDirConfigTokenIm.h"
#include "model/CDirValueMapIm.h"
#include "support/config/StyleBuilder.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <string>

namespace
{

using rovadel::test::ToUtf8;

// Null becomes an empty string, so a comparison with "" passes for both a null result and an empty
// one. Where the difference matters, check the getter's return value instead.
std::string Text(const char16_t* text) { return ToUtf8(text != nullptr ? text : u""); }

// Builds a range sector with both bounds set. The string id becomes the sector's resource, which
// lets a test recognise the sector later.
CMyUnkPtr<CDirConfigSectorI> Range(double from, double to, const char16_t* stringId)
{
    CMyUnkPtr<CDirConfigSectorIm> sector = MakeMyUnk<CDirConfigSectorIm>();
    sector->SetSpanType(eSSTRange);
    sector->SetBounds(from, to);
    sector->SetResource(stringId);
    return sector;
}

// The two ranges overlap from 30 to 45, where document order must decide. At 45 both sectors match
// and index 0 is expected; at 45.5 only the second one still contains the value, so the index is
// 1.
TEST(ConfigModel, FindSectorBoundsAreInclusiveAndFirstInDocumentOrderWins)
{
    CMyUnkPtr<CDirConfigSectorsIm> sectors = MakeMyUnk<CDirConfigSectorsIm>();
    sectors->AddRangeSector(Range(0, 45, u"A"));
    sectors->AddRangeSector(Range(30, 90, u"B"));
    struct
    {
        double value;
        bool found;
        std::uint32_t index;
    } const cases[] = {{0, true, 0},  {45, true, 0},    {30, true, 0},   {45.5, true, 1},
                       {90, true, 1}, {-0.1, false, 0}, {90.1, false, 0}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.value);
        // 77 is a marker that no valid index here can equal. A failed search must leave it
        // untouched, which the last check of the loop confirms for -0.1 and 90.1.
        std::uint32_t index = 77;
        ASSERT_EQ(sectors->FindSector(c.value, index) != 0, c.found);
        EXPECT_EQ(index, c.found ? c.index : 77u);
    }
}

TEST(ConfigModel, MapFindKeyIgnoresCaseWhileResourceStringIdsAreExact)
{
    CMyUnkPtr<CDirConfigMapIm> map = MakeMyUnk<CDirConfigMapIm>();
    map->AddPair(u"North", u"N");
    // Differs from the first key only in case, so both match "north". The lookup must answer index
    // 0, the pair added first, and not the later one.
    map->AddPair(u"NORTH", u"second");
    map->AddPair(u"Straße", u"street");
    std::uint32_t index = 0;
    ASSERT_TRUE(map->FindKey(u"north", index));
    EXPECT_EQ(index, 0u);
    EXPECT_EQ(Text(map->GetValue(static_cast<std::int32_t>(index))), "N");
    // Full case folding: "ß" folds to "ss".
    ASSERT_TRUE(map->FindKey(u"STRASSE", index));
    EXPECT_EQ(Text(map->GetValue(static_cast<std::int32_t>(index))), "street");
    EXPECT_FALSE(map->FindKey(u"South", index));
    const char16_t* value = nullptr;
    EXPECT_FALSE(map->GetDefaultValue(value));
    // An empty default still counts as set: the same getter that failed before this call must
    // succeed after it.
    map->SetDefaultValue(u"");
    EXPECT_TRUE(map->GetDefaultValue(value));

    CMyUnkPtr<CDirConfigResourceIm> resource = MakeMyUnk<CDirConfigResourceIm>();
    resource->SetString(u"Turn", u"Turn left");
    resource->SetLookupMapping(u"Bearings", map);
    const char16_t* text = nullptr;
    ASSERT_TRUE(resource->GetString(u"Turn", text));
    EXPECT_EQ(Text(text), "Turn left");
    // Preloaded so that the miss is visible: a failed GetString must overwrite the old pointer,
    // unlike FindSector, which leaves its output as it was.
    text = u"stale";
    EXPECT_FALSE(resource->GetString(u"turn", text));
    EXPECT_EQ(Text(text), "");
    CMyUnkPtr<CDirConfigMapI> found;
    EXPECT_TRUE(resource->GetLookupMapping(u"Bearings", found));
    // `found` still holds the map from the previous call, so the check that follows proves that a
    // miss clears the pointer.
    EXPECT_FALSE(resource->GetLookupMapping(u"bearings", found));
    EXPECT_FALSE(found);
}

TEST(ConfigModel, FindTokenComparesIdsExactly)
{
    CMyUnkPtr<CDirConfigStyleIm> style = MakeMyUnk<CDirConfigStyleIm>();
    CMyUnkPtr<CDirConfigTokenI> token;
    style->SetToken(u"Turn", MakeMyUnk<CDirConfigTokenIm>());
    EXPECT_TRUE(style->FindToken(u"Turn", token));
    // The token found just before is still held here, so a miss must reset it as well as report
    // failure.
    EXPECT_FALSE(style->FindToken(u"turn", token));
    EXPECT_FALSE(token);
    CMyUnkPtr<CDirConfigLandmarksRecognitionI> landmarks;
    // No landmarks were given to this style, and the getter must leave the pointer empty.
    style->GetLandmarks(landmarks);
    EXPECT_FALSE(landmarks);
}

// Index getters are reached with indexes computed by other subsystems; outside the list they
// must answer nothing instead of reading past the items.
TEST(ConfigModel, IndexGettersOutOfRangeAnswerNothing)
{
    CMyUnkPtr<CDirConfigFactsIm> facts = MakeMyUnk<CDirConfigFactsIm>();
    facts->AddItem(MakeMyUnk<CDirConfigFactIm>());
    CMyUnkPtr<CDirConfigFactI> fact;
    // With one item in the list only index 0 is valid. 1 is the first position past the end, and
    // the negative values catch a check that tests the upper limit alone.
    for (const std::int32_t index : {-1, 1, 1000, INT32_MIN})
    {
        SCOPED_TRACE(index);
        // Refills the pointer with a real item before each bad index. Without this the pointer
        // would already be empty after the first round and the later rounds would prove nothing.
        facts->GetItem(0, fact);
        ASSERT_TRUE(fact);
        facts->GetItem(index, fact);
        EXPECT_FALSE(fact);
    }

    CMyUnkPtr<CDirConfigMapIm> map = MakeMyUnk<CDirConfigMapIm>();
    map->AddPair(u"k", u"v");
    EXPECT_EQ(Text(map->GetValue(1)), "");
    EXPECT_EQ(Text(map->GetValue(-1)), "");

    CMyUnkPtr<CDirConfigAttributesIm> attributes = MakeMyUnk<CDirConfigAttributesIm>();
    attributes->AddAttribute(u"Name");
    const char16_t* text = nullptr;
    std::uint32_t kind = 9;
    EXPECT_EQ(Text(attributes->GetName(1)), "");
    EXPECT_FALSE(attributes->GetDefault(-1, text));
    EXPECT_FALSE(attributes->GetOrigin(5, text, kind));
    CMyUnkPtr<CDirValueMapI> valueMap;
    EXPECT_FALSE(attributes->GetValueMap(1, valueMap));

    CMyUnkPtr<CDirConfigPluginsIm> plugins = MakeMyUnk<CDirConfigPluginsIm>();
    plugins->AddPlugin(u"FixUnnamed", 0.5);
    EXPECT_EQ(Text(plugins->GetId(1)), "");
    // Out of range gives 0.0, which differs from the 0.5 stored at index 0, so a wrongly clamped
    // index would show.
    EXPECT_EQ(plugins->GetSensitivity(-1), 0.0);
    EXPECT_EQ(plugins->GetSensitivity(0), 0.5);

    CMyUnkPtr<CDirConfigStylesIm> styles = MakeMyUnk<CDirConfigStylesIm>();
    // Starts out holding a style, so that reading item 0 of the empty list has something to clear.
    CMyUnkPtr<CDirConfigStyleI> style = MakeMyUnk<CDirConfigStyleIm>();
    styles->GetItem(0, style);
    EXPECT_FALSE(style);
}

// The value map hands out pointers into its stored values, so a value read earlier is still
// the same text after later lookups.
TEST(ConfigModel, ValueMapLookupKeepsEarlierResultsValid)
{
    CMyUnkPtr<CDirValueMapIm> map = MakeMyUnk<CDirValueMapIm>();
    map->SetValue(u"1", u"Highway");
    map->SetValue(u"2", u"Street");
    map->SetValue(u"A", u"Upper");
    const char16_t* first = nullptr;
    const char16_t* second = nullptr;
    ASSERT_TRUE(map->Lookup(u"1", first));
    ASSERT_TRUE(map->Lookup(u"2", second));
    EXPECT_EQ(Text(first), "Highway");
    EXPECT_EQ(Text(second), "Street");
    const char16_t* missing = nullptr;
    // Keys here are compared exactly: "A" is stored but "a" is not found, in contrast to FindKey
    // of CDirConfigMapIm.
    EXPECT_FALSE(map->Lookup(u"a", missing));
    EXPECT_EQ(Text(first), "Highway");
    // Setting an existing key replaces its value. The pointer is fetched again before it is read,
    // because the earlier result belonged to the replaced text.
    map->SetValue(u"2", u"Road");
    ASSERT_TRUE(map->Lookup(u"2", second));
    EXPECT_EQ(Text(second), "Road");
}

TEST(ConfigModel, CollectInstructionsAddsMatchingGroupWithoutEmptying)
{
    CMyUnkPtr<CDirConfigEvaluatorIm> evaluator = MakeMyUnk<CDirConfigEvaluatorIm>();
    // Two instructions get group 0 and one gets group 2, so the counts below grow by two, by two
    // again and then by one.
    for (const std::uint32_t group : {0u, 2u, 0u})
    {
        CMyUnkPtr<CDirConfigInstructionIm> instruction = MakeMyUnk<CDirConfigInstructionIm>();
        instruction->SetGroupId(group);
        evaluator->AddInstruction(instruction);
    }
    CMyUnkPtr<CDirConfigInstructionCollI> collection = CreateDirConfigInstructionColl();
    evaluator->CollectInstructions(0, collection);
    EXPECT_EQ(collection->GetCount(), 2u);
    // Collecting the same group twice adds its instructions twice, giving 4. A caller that reuses
    // a collection has to call Clear first.
    evaluator->CollectInstructions(0, collection);
    EXPECT_EQ(collection->GetCount(), 4u);
    evaluator->CollectInstructions(2, collection);
    EXPECT_EQ(collection->GetCount(), 5u);
    CMyUnkPtr<CDirConfigInstructionI> last;
    // Index 4 is the last of five entries; its group 2 shows that new matches go after those
    // already collected.
    collection->GetItem(4, last);
    ASSERT_TRUE(last);
    EXPECT_EQ(last->GetGroupId(), 2u);
    collection->Clear();
    EXPECT_EQ(collection->GetCount(), 0u);
}

TEST(ConfigModel, OptionalValuesAnswerNotFoundUntilSet)
{
    CMyUnkPtr<CDirConfigConflictIm> conflict = MakeMyUnk<CDirConfigConflictIm>();
    double threshold = 0;
    EXPECT_FALSE(conflict->GetDistanceThreshold(threshold));
    // A conflict without a priority answers -1 rather than reporting failure through a return
    // value.
    EXPECT_EQ(conflict->GetPriority(), -1);
    const char16_t* text = nullptr;
    EXPECT_FALSE(conflict->GetResult(text));
    // Zero is a real threshold. Presence must be tracked apart from the value, or this setting
    // would look the same as none.
    conflict->SetDistanceThreshold(0);
    EXPECT_TRUE(conflict->GetDistanceThreshold(threshold));

    CMyUnkPtr<CDirConfigRecognizerIm> recognizer = MakeMyUnk<CDirConfigRecognizerIm>();
    // An empty parameter is found as well, while the neighbouring number 6, which was not set, is
    // not.
    recognizer->SetParam(5, u"");
    EXPECT_TRUE(recognizer->GetParam(5, text));
    EXPECT_EQ(Text(text), "");
    EXPECT_FALSE(recognizer->GetParam(6, text));
    EXPECT_FALSE(recognizer->GetRule(text));
}

TEST(ConfigModel, ListNodesKeepInsertionOrder)
{
    CMyUnkPtr<CDirConfigRecognitionIm> recognition = MakeMyUnk<CDirConfigRecognitionIm>();
    CMyUnkPtr<CDirConfigConflictResolverIm> conflicts = MakeMyUnk<CDirConfigConflictResolverIm>();
    CMyUnkPtr<CDirConfigInstructionsIm> evaluators = MakeMyUnk<CDirConfigInstructionsIm>();
    CMyUnkPtr<CDirConfigLandmarksRecognitionIm> landmarks =
        MakeMyUnk<CDirConfigLandmarksRecognitionIm>();
    // Puts the same two ids through four list types, so one loop covers the order of all of them.
    // The reads below take index 1 from two lists and index 0 from the other two.
    for (const char16_t* id : {u"First", u"Second"})
    {
        CMyUnkPtr<CDirConfigRecognizerIm> recognizer = MakeMyUnk<CDirConfigRecognizerIm>();
        recognizer->SetId(id);
        recognition->AddItem(recognizer);
        CMyUnkPtr<CDirConfigConflictIm> conflict = MakeMyUnk<CDirConfigConflictIm>();
        conflict->SetPrimary(id);
        conflicts->AddItem(conflict);
        CMyUnkPtr<CDirConfigEvaluatorIm> evaluator = MakeMyUnk<CDirConfigEvaluatorIm>();
        evaluator->SetRecognizerId(id);
        evaluators->AddItem(evaluator);
        CMyUnkPtr<CDirConfigLandmarkRecognizerIm> landmark =
            MakeMyUnk<CDirConfigLandmarkRecognizerIm>();
        landmark->SetResource(id);
        landmarks->AddItem(landmark);
    }
    CMyUnkPtr<CDirConfigRecognizerI> recognizer;
    recognition->GetItem(1, recognizer);
    EXPECT_EQ(Text(recognizer->GetId()), "Second");
    CMyUnkPtr<CDirConfigConflictI> conflict;
    conflicts->GetItem(0, conflict);
    EXPECT_EQ(Text(conflict->GetPrimary()), "First");
    CMyUnkPtr<CDirConfigEvaluatorI> evaluator;
    evaluators->GetItem(1, evaluator);
    EXPECT_EQ(Text(evaluator->GetRecognizerId()), "Second");
    CMyUnkPtr<CDirConfigLandmarkRecognizerI> landmark;
    landmarks->GetItem(0, landmark);
    EXPECT_EQ(Text(landmark->GetResource()), "First");
    // The type was not set in the loop, so 1 is what a new landmark recognizer reports.
    EXPECT_EQ(landmark->GetType(), 1u);
    EXPECT_EQ(landmarks->GetCount(), 2u);
}

TEST(ConfigModel, FormattingLooksUnitsUpPerKind)
{
    CMyUnkPtr<CDirConfigFormattingIm> formatting = MakeMyUnk<CDirConfigFormattingIm>();
    CMyUnkPtr<CDirConfigUnitIm> mile = MakeMyUnk<CDirConfigUnitIm>();
    mile->SetUnit(1, 0);
    mile->SetRatio(1);
    mile->SetResource(1, u"miles");
    formatting->SetLengthUnit(0, mile);
    CMyUnkPtr<CDirConfigUnitSwitchIm> unitSwitch = MakeMyUnk<CDirConfigUnitSwitchIm>();
    unitSwitch->SetUnit(1, 0);
    CMyUnkPtr<CDirConfigRangeIm> range = MakeMyUnk<CDirConfigRangeIm>();
    // Only the upper bound is set. Further down GetFrom must therefore report nothing while GetTo
    // yields 0.25, which makes the range open at its lower end.
    range->SetTo(0.25);
    unitSwitch->AddRange(range);
    formatting->SetUnitSwitch(0, unitSwitch);
    CMyUnkPtr<CDirConfigGroupIm> group = MakeMyUnk<CDirConfigGroupIm>();
    group->SetId(2);
    formatting->SetGroup(2, group);

    CMyUnkPtr<CDirConfigUnitI> unit;
    ASSERT_TRUE(formatting->FindLengthUnit(0, unit));
    const char16_t* text = nullptr;
    ASSERT_TRUE(unit->GetResource(1, text));
    EXPECT_EQ(Text(text), "miles");
    // Second 0 is a time unit: the length unit of the same id is not it.
    EXPECT_FALSE(formatting->FindTimeUnit(0, unit));
    EXPECT_FALSE(unit);

    CMyUnkPtr<CDirConfigUnitSwitchI> found;
    ASSERT_TRUE(formatting->FindUnitSwitch(0, found));
    CMyUnkPtr<CDirConfigRangeI> held;
    found->GetRange(0, held);
    ASSERT_TRUE(held);
    double bound = 0;
    EXPECT_FALSE(held->GetFrom(bound));
    ASSERT_TRUE(held->GetTo(bound));
    EXPECT_EQ(bound, 0.25);
    // `held` still refers to the first range, so an index past the only entry must empty it.
    found->GetRange(1, held);
    EXPECT_FALSE(held);
    CMyUnkPtr<CDirConfigGroupI> foundGroup;
    EXPECT_TRUE(formatting->FindGroup(2, foundGroup));
    EXPECT_FALSE(formatting->FindGroup(1, foundGroup));
}

TEST(ConfigModel, NodesLiveAsLongAsAnyHolder)
{
    // Declared outside the inner block so that it outlives the list the sector came from.
    CMyUnkPtr<CDirConfigSectorI> sector;
    {
        CMyUnkPtr<CDirConfigSectorsIm> sectors = MakeMyUnk<CDirConfigSectorsIm>();
        sectors->AddRangeSector(Range(1, 2, u"Kept"));
        sectors->GetItem(0, sector);
    }
    ASSERT_TRUE(sector);
    EXPECT_EQ(Text(sector->GetResource()), "Kept");
    // A count of 1 means the destroyed list gave up its reference and `sector` is the only holder
    // left.
    EXPECT_EQ(sector->GetUnknown()->GetRefCount(), 1u);
}

} // namespace
