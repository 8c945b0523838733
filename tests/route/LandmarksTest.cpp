// The landmark index and the seven LANDMARK_* attributes over landmark tables read through the
// attributes (flag 0), on a straight road of nine features a-b, b-c, ... i-j (objects 1 to 9 of
// "Streets", class 1).

#include "LandmarkSupport.h"
#include "attributes/CLandmarksCacheBuilder.h"
#include "network/CNetworkAttributeColl.h"
#include "route/CLandmarksCache.h"
#include "route/CLandmarksEvaluatorT.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace rovadel::test
{
namespace
{
// These ids differ from each other and from 1, the id of "Streets".
constexpr std::uint32_t kGuidanceTable = 101;
constexpr std::uint32_t kPassageTable = 102;

// Copies the texts into standard strings, so a whole list can be compared in one EXPECT_EQ and the
// result does not depend on the cache's list living on.
std::vector<std::u16string> Texts(const CMyVector<CMyString>& list)
{
    std::vector<std::u16string> texts;
    for (const CMyString& t : list)
        texts.emplace_back(t.GetText());
    return texts;
}

class LandmarksTest : public testing::Test
{
  protected:
    LandmarksTest()
    {
        net.Map("a-b-c-d-e-f-g-h-i-j");
        const std::string points = "abcdefghij";
        // Ten letters give nine pairs, from "ab" at k = 0 to "ij" at k = 8. The order of the calls
        // matters, because the tests name the features by number: a-b is 1 and i-j is 9.
        for (std::size_t k = 0; k + 1 < points.size(); ++k)
            net.Way(points.substr(k, 2));
    }

    // Writes the tables and makes the cache: "Guidance" is a kind-0 source, "Passage" a kind-1
    // source, both flag 0, when they have rows.
    void Make(std::vector<LandmarkRow> guidance, std::vector<LandmarkRow> passage = {})
    {
        // Both tables are written and added even without rows, so an empty list means a source
        // with nothing in it, not a source left out. Sources a test added to the setup earlier
        // stay in front of these two.
        tables.Table(u"Guidance", std::move(guidance));
        tables.Table(u"Passage", std::move(passage));
        tables.Write(net);
        // Only the guidance table is wrapped, so the clauses a test counts are those of this table
        // alone.
        guidanceTable = MakeMyUnk<CountingTable>(tables.Open(u"Guidance", kGuidanceTable));
        setup->Add(0, guidanceTable);
        setup->Add(1, tables.Open(u"Passage", kPassageTable));
        MakeCache();
    }
    // Opens "Streets" from the workspace, so tables.Write must have run. A test that fills the
    // setup itself calls this directly instead of Make.
    void MakeCache()
    {
        CMyUnkPtr<TestTablesColl> sources = MakeMyUnk<TestTablesColl>();
        // The id 1 is the class id that the landmark rows name in their fcid.
        sources->Add(1, tables.Open(u"Streets", 1));
        cache = MakeMyUnk<CLandmarksCache>(setup, sources);
    }

    // Binding does not read the rows; the first lookup does. That is why the test with a bad kind
    // expects its exception from the lookup and not from here.
    void Bind(const std::vector<std::string>& route) { cache->Bind(PathOfStretches(net, route)); }
    std::vector<std::u16string> Guidance(std::uint32_t i)
    {
        return Texts(cache->Lookup(ELandmarkMap::Guidance, i).names);
    }
    std::vector<std::u16string> Passage(std::uint32_t i)
    {
        return Texts(cache->Lookup(ELandmarkMap::Passage, i).names);
    }

    NetworkBuilder net;
    LandmarkTables tables;
    CMyUnkPtr<TestLandmarksSetup> setup = MakeMyUnk<TestLandmarksSetup>();
    CMyUnkPtr<CountingTable> guidanceTable;
    CMyUnkPtr<CLandmarksCache> cache;
};

// "JG" rows count only in a kind-0 source and "PG" rows only in a kind-1 source. Each table holds
// one row of either kind on the same edge, so a mix-up would show as a second name.
TEST_F(LandmarksTest, AGuidanceRowOfAPassageTableAndAPassageRowOfAGuidanceTableAreIgnored)
{
    Make(
        {{u"JG", 1, 5, u"Tower", u"", 1, 1, 0.5, 1.0}, {u"PG", 2, 5, u"Park", u"", 1, 1, 0.5, 0.5}},
        {{u"JG", 3, 5, u"Bridge", u"", 1, 1, 0.5, 1.0},
         {u"PG", 4, 5, u"Lake", u"", 1, 1, 0.25, 0.25}});
    Bind({"ab", "bc"});
    EXPECT_EQ(Guidance(0), std::vector<std::u16string>{u"Tower"});
    EXPECT_EQ(Passage(0), std::vector<std::u16string>{u"Lake"});
    const SElementLandmarks& passage = cache->Lookup(ELandmarkMap::Passage, 0);
    ASSERT_EQ(passage.positions.GetSize(), 1);
    EXPECT_DOUBLE_EQ(passage.positions[0], 0.25);
    const SElementLandmarks& guidance = cache->Lookup(ELandmarkMap::Guidance, 0);
    // Tower's stretch runs from 0.5 to 1.0 and the position is its end, 1.0.
    EXPECT_DOUBLE_EQ(guidance.positions[0], 1.0);
    EXPECT_TRUE(Guidance(1).empty());
    // One selection per table, naming every edge of the route.
    ASSERT_EQ(guidanceTable->clauses.size(), 1u);
    // Objects 1 and 2 are a-b and b-c. Five lookups over two elements and both maps come before
    // this line, and still there is a single clause.
    EXPECT_EQ(guidanceTable->clauses[0], u"\"EdgeFID\" IN (1, 2)");
}

struct EndCase
{
    const char* name;
    // End of the row's stretch on its edge; the start is 0.0 in each case.
    double to;
    bool found;
};

class GuidanceEnd : public LandmarksTest, public testing::WithParamInterface<EndCase>
{
};

TEST_P(GuidanceEnd, SnapsToTheElementsEndWithinTheTolerance)
{
    // The row lies on feature 2, so it belongs to element 1 of the route a-b, b-c.
    Make({{u"JG", 1, 5, u"Tower", u"", 2, 1, 0.0, GetParam().to}});
    Bind({"ab", "bc"});
    EXPECT_EQ(Guidance(1).size(), GetParam().found ? 1u : 0u);
}

// The two middle cases bracket the tolerance: an end at 0.9999995 still counts as the element's
// end, one at 0.999998 no longer does. Widening the tolerance past 0.000002 breaks the third case.
const EndCase kEndCases[] = {{"Exactly", 1.0, true},
                             {"FiveTenMillionthsShort", 1.0 - 5e-7, true},
                             {"TwoMillionthsShort", 1.0 - 2e-6, false},
                             {"RunningAgainstTheElement", 0.0, false}};

// The case name becomes part of the test name, so it must be unique and hold only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Ends,
                         GuidanceEnd,
                         testing::ValuesIn(kEndCases),
                         [](const testing::TestParamInfo<EndCase>& param)
                         { return std::string(param.param.name); });

struct PrepositionCase
{
    const char* name;
    std::int32_t prepositionFid; // the preposition row's feature: element fid - 1
    std::u16string preposition;
    // Expected path index of the element with the preposition, or -1 when none attaches.
    std::int32_t index;
};

class Prepositions : public LandmarksTest, public testing::WithParamInterface<PrepositionCase>
{
};

TEST_P(Prepositions, AttachFromOneToSevenElementsOn)
{
    // The landmark is on element 0 and the "past" row moves with the case. The third row, on
    // element 2, has association 8 instead of 7: it must not be taken even where it lies nearer
    // than "past" or where nothing else is in reach.
    Make({{u"JG", 7, 5, u"Tower", u"", 1, 1, 0.0, 1.0},
          {u"RG", 7, 0, u"", u"past", GetParam().prepositionFid, 1, 0.0, 1.0},
          {u"RG", 8, 0, u"", u"other landmark", 3, 1, 0.0, 1.0}});
    // The route needs all nine features. Were i-j missing, the case with feature 9 would find no
    // preposition simply because its element is not on the route.
    Bind({"ab", "bc", "cd", "de", "ef", "fg", "gh", "hi", "ij"});
    const SElementLandmarks& g = cache->Lookup(ELandmarkMap::Guidance, 0);
    ASSERT_EQ(g.names.GetSize(), 1);
    EXPECT_EQ(std::u16string(g.prepositions[0].GetText()), GetParam().preposition);
    // Compared as a signed number, so that no preposition reads as -1.
    EXPECT_EQ(static_cast<std::int32_t>(g.pathIndexes[0]), GetParam().index);
}

// With the landmark on element 0, feature 2 is element 1 and feature 8 is element 7, the last in
// reach. Feature 9 is element 8, one too far, and feature 1 is the landmark's own element, which
// does not count.
const PrepositionCase kPrepositionCases[] = {
    {"OneElementOn", 2, u"past", 1},
    {"SevenElementsOn", 8, u"past", 7},
    {"EightElementsOn", 9, u"", -1},
    {"OnTheSameElement", 1, u"", -1},
};

INSTANTIATE_TEST_SUITE_P(Distances,
                         Prepositions,
                         testing::ValuesIn(kPrepositionCases),
                         [](const testing::TestParamInfo<PrepositionCase>& param)
                         { return std::string(param.param.name); });

TEST_F(LandmarksTest, TheNearestPrepositionWins)
{
    // The farther row comes first in the table, on element 4 against element 2 for "near", so
    // taking the first match in row order would fail.
    Make({{u"JG", 7, 5, u"Tower", u"", 1, 1, 0.0, 1.0},
          {u"RG", 7, 0, u"", u"far", 5, 1, 0.0, 1.0},
          {u"RG", 7, 0, u"", u"near", 3, 1, 0.0, 1.0}});
    Bind({"ab", "bc", "cd", "de", "ef"});
    EXPECT_EQ(Texts(cache->Lookup(ELandmarkMap::Guidance, 0).prepositions),
              std::vector<std::u16string>{u"near"});
}

TEST_F(LandmarksTest, HigherImportanceComesFirstAndEqualOnesKeepTheirRowOrder)
{
    // The importances are 5, 9 and 5. "Nine" must move ahead of "Five", while the two fives stay
    // as listed, which calls for a stable order.
    Make({{u"JG", 1, 5, u"Five", u"", 1, 1, 0.0, 1.0},
          {u"JG", 2, 9, u"Nine", u"", 1, 1, 0.0, 1.0},
          {u"JG", 3, 5, u"Other five", u"", 1, 1, 0.0, 1.0}});
    Bind({"ab"});
    EXPECT_EQ(Guidance(0), (std::vector<std::u16string>{u"Nine", u"Five", u"Other five"}));
}

// Ordered by their 32-bit difference, 2147483647 and -2 would compare the wrong way round.
TEST_F(LandmarksTest, ImportancesFarApartAreOrderedWithoutTheirDifferenceWrapping)
{
    // 2147483647 - (-2) is 2147483649, which wraps to -2147483647 in 32 bits and would put
    // "Highest" below "Low". The other two pairs differ by amounts that fit.
    Make({{u"JG", 1, -2, u"Low", u"", 1, 1, 0.0, 1.0},
          {u"JG", 2, 2147483647, u"Highest", u"", 1, 1, 0.0, 1.0},
          {u"JG", 3, 0, u"Zero", u"", 1, 1, 0.0, 1.0}});
    Bind({"ab"});
    EXPECT_EQ(Guidance(0), (std::vector<std::u16string>{u"Highest", u"Zero", u"Low"}));
}

TEST_F(LandmarksTest, AKindWithBlanksAroundIsReadAndOneInLowerCaseThrows)
{
    // Blanks are trimmed from the kind before it is matched, and from the name before it is
    // stored.
    Make({{u" JG ", 1, 5, u" Tower ", u"", 1, 1, 0.0, 1.0}});
    Bind({"ab"});
    EXPECT_EQ(Guidance(0), std::vector<std::u16string>{u"Tower"});
}

// Kinds are matched by case, and an unknown one stops the load instead of being skipped. The index
// must then not count as loaded, or later lookups would answer from a half-read table.
TEST_F(LandmarksTest, AKindInLowerCaseThrowsAndLeavesTheIndexUnloaded)
{
    Make({{u"jg", 1, 5, u"Tower", u"", 1, 1, 0.0, 1.0}});
    Bind({"ab"});
    ExpectRuntimeError([&] { Guidance(0); }, "Generic exception");
    EXPECT_FALSE(cache->IsLoaded());
}

TEST_F(LandmarksTest, AnEdgeUsedTwiceGetsItsLandmarksForBothElements)
{
    Make({{u"JG", 1, 5, u"Tower", u"", 1, 1, 0.0, 1.0}},
         {{u"PG", 2, 5, u"Lake", u"", 1, 1, 0.5, 0.5}});
    // Feature 1 is elements 0 and 4 going forwards and element 3 going backwards. The guidance
    // landmark holds for the forward ones only, the passage landmark for all three.
    Bind({"ab", "bc", "cb", "ba", "ab"});
    EXPECT_EQ(Guidance(0), std::vector<std::u16string>{u"Tower"});
    EXPECT_EQ(Guidance(4), std::vector<std::u16string>{u"Tower"});
    EXPECT_TRUE(Guidance(3).empty()); // b-a runs against the landmark's stretch
    EXPECT_EQ(Passage(0), std::vector<std::u16string>{u"Lake"});
    EXPECT_EQ(Passage(3), std::vector<std::u16string>{u"Lake"});
    EXPECT_EQ(Passage(4), std::vector<std::u16string>{u"Lake"});
}

TEST_F(LandmarksTest, APassageRowOnAnElementRunningBackwardsIsPlacedAlongIt)
{
    Make({}, {{u"PG", 2, 5, u"Lake", u"", 1, 1, 0.25, 0.25}});
    Bind({"ba"});
    const SElementLandmarks& p = cache->Lookup(ELandmarkMap::Passage, 0);
    ASSERT_EQ(p.positions.GetSize(), 1);
    // Element b-a runs against feature 1, so 0.25 along the edge is 1 - 0.25 = 0.75 along the
    // element.
    EXPECT_DOUBLE_EQ(p.positions[0], 0.75);
}

// The seven attributes of element i, as texts.
struct SevenValues
{
    std::u16string guidanceName;
    std::u16string guidancePreposition;
    // -1 when no preposition is attached, as for an element without landmarks.
    std::int32_t prepositionIndex = 0;
    std::int32_t passage = 0;
    std::vector<std::u16string> passageNames;
    // Only the number of positions is kept, not their values.
    std::size_t passagePositions = 0;
    std::vector<std::u16string> passagePrepositions;
};

// The evaluator numbers are the order of registration, which a test below pins down. The lists are
// dereferenced unchecked, so an element without landmarks must answer an empty list and not null.
SevenValues ReadSeven(CNetworkAttributeColl& attributes, std::uint32_t i)
{
    SevenValues v;
    v.guidanceName = attributes.GetEvaluator(0).GetString(i);
    v.guidancePreposition = attributes.GetEvaluator(1).GetString(i);
    v.prepositionIndex = attributes.GetEvaluator(2).GetInt(i);
    v.passage = attributes.GetEvaluator(3).GetInt(i);
    v.passageNames = Texts(*attributes.GetEvaluator(4).GetStringArray(i));
    v.passagePositions =
        static_cast<std::size_t>(attributes.GetEvaluator(5).GetDoubleArray(i)->GetSize());
    v.passagePrepositions = Texts(*attributes.GetEvaluator(6).GetStringArray(i));
    return v;
}

class LandmarkAttributes : public LandmarksTest
{
  protected:
    // The cache is handed over here, so Make or MakeCache has to come first; a cache assigned
    // afterwards would not reach the attributes.
    void Register()
    {
        attributes = MakeMyUnk<CNetworkAttributeColl>();
        AddLandmarkAttributes(cache, *attributes);
    }
    void SetPath(const std::vector<std::string>& route)
    {
        // One path object goes to every evaluator, so all of them answer for the same route.
        CMyUnkPtr<CPathI> path = PathOfStretches(net, route);
        for (std::uint32_t a = 0; a < attributes->GetCount(); ++a)
            attributes->GetEvaluator(a).SetPath(path);
    }

    CMyUnkPtr<CNetworkAttributeColl> attributes;
};

TEST_F(LandmarkAttributes, AreRegisteredInOrderWithTheirValueTypes)
{
    Make({});
    Register();
    // The numbers follow the getters that ReadSeven uses: 3 goes with texts, 2 with integers and 1
    // with doubles. A list attribute has the type of its items.
    const std::pair<const char16_t*, std::uint32_t> expected[] = {
        {u"LANDMARK_GUIDANCE_NAME", 3},
        {u"LANDMARK_GUIDANCE_PREPOSITION", 3},
        {u"LANDMARK_GUIDANCE_PREPOSITION_INDEX", 2},
        {u"LANDMARK_PASSAGE", 2},
        {u"LANDMARK_PASSAGE_NAME", 3},
        {u"LANDMARK_PASSAGE_POSITION", 1},
        {u"LANDMARK_PASSAGE_PREPOSITION", 3}};
    // Stops the test on a wrong count, before the loop asks for entries that may not exist.
    ASSERT_EQ(attributes->GetCount(), 7u);
    for (std::uint32_t a = 0; a < 7; ++a)
    {
        const SNetworkAttributeEntry& entry = attributes->GetEntry(a);
        EXPECT_EQ(std::u16string(entry.attribute->GetName()), expected[a].first);
        EXPECT_EQ(entry.attribute->GetUsageKind(), 1u);
        EXPECT_EQ(entry.attribute->GetValueType(), expected[a].second);
    }
}

TEST_F(LandmarkAttributes, AnElementWithLandmarksAnswersThemAll)
{
    // Tower is on element 0 and its "past" row on feature 2, element 1, hence the index 1. Lake
    // gets "along" in the same way, through association 2 from the next element.
    Make(
        {{u"JG", 7, 5, u"Tower", u"", 1, 1, 0.0, 1.0}, {u"RG", 7, 0, u"", u"past", 2, 1, 0.0, 1.0}},
        {{u"PG", 2, 5, u"Lake", u"", 1, 1, 0.5, 0.5},
         {u"RG", 2, 0, u"", u"along", 2, 1, 0.2, 0.4}});
    Register();
    SetPath({"ab", "bc"});
    const SevenValues v = ReadSeven(*attributes, 0);
    EXPECT_EQ(v.guidanceName, u"Tower");
    EXPECT_EQ(v.guidancePreposition, u"past");
    EXPECT_EQ(v.prepositionIndex, 1);
    EXPECT_EQ(v.passage, 1);
    EXPECT_EQ(v.passageNames, std::vector<std::u16string>{u"Lake"});
    EXPECT_EQ(v.passagePositions, 1u);
    EXPECT_EQ(v.passagePrepositions, std::vector<std::u16string>{u"along"});
    // The lists are the cache's own.
    EXPECT_EQ(attributes->GetEvaluator(4).GetStringArray(0),
              attributes->GetEvaluator(4).GetStringArray(0));
}

// Table sources (flag 1) are searched by the recognizers, not read here: their tables are not
// even opened, and one that cannot be opened fails nothing.
TEST_F(LandmarkAttributes, WithoutFlagZeroSourcesEveryElementIsEmptyAndNoTableIsOpened)
{
    // Make is not used here, because it would add two sources with flag 0. The steps are done by
    // hand, in its order: write, open, then make the cache.
    CMyUnkPtr<TestLandmarkSource> unopenable = setup->Add(0, nullptr, 1);
    tables.Table(u"Guidance", {{u"JG", 1, 5, u"Tower", u"", 1, 1, 0.0, 1.0}});
    tables.Write(net);
    CMyUnkPtr<TestLandmarkSource> tableSource = setup->Add(0, tables.Open(u"Guidance", 101), 1);
    MakeCache();
    Register();
    SetPath({"ab", "bc"});
    for (std::uint32_t i = 0; i < 2; ++i)
    {
        const SevenValues v = ReadSeven(*attributes, i);
        EXPECT_EQ(v.guidanceName, u"");
        EXPECT_EQ(v.guidancePreposition, u"");
        EXPECT_EQ(v.prepositionIndex, -1);
        EXPECT_EQ(v.passage, 0);
        EXPECT_TRUE(v.passageNames.empty());
        EXPECT_EQ(v.passagePositions, 0u);
        EXPECT_TRUE(v.passagePrepositions.empty());
    }
    // Checked after all seven attributes were read for both elements, so a late opening would be
    // seen too.
    EXPECT_EQ(unopenable->opened, 0);
    EXPECT_EQ(tableSource->opened, 0);
}

// A flag-0 source whose table cannot be opened is left out; the others still answer.
TEST_F(LandmarkAttributes, AnUnopenableAttributeSourceIsSkipped)
{
    // Added before Make, so it stands first in the setup: a load that gave up at the first failure
    // would never reach Tower.
    setup->Add(0, nullptr, 0);
    Make({{u"JG", 1, 5, u"Tower", u"", 1, 1, 0.0, 1.0}});
    Register();
    SetPath({"ab"});
    EXPECT_EQ(ReadSeven(*attributes, 0).guidanceName, u"Tower");
}

TEST_F(LandmarkAttributes, WithoutALandmarksSetupEveryElementIsEmpty)
{
    // Neither a setup nor source tables, so no workspace has to be written for this test.
    cache = MakeMyUnk<CLandmarksCache>(nullptr, nullptr);
    Register();
    SetPath({"ab"});
    EXPECT_EQ(ReadSeven(*attributes, 0).prepositionIndex, -1);
}

TEST_F(LandmarkAttributes, OneClearEmptiesTheIndexOfAllSeven)
{
    Make({{u"JG", 1, 5, u"Tower", u"", 1, 1, 0.0, 1.0}});
    Register();
    SetPath({"ab"});
    ReadSeven(*attributes, 0);
    EXPECT_EQ(guidanceTable->clauses.size(), 1u);
    // Clearing any one evaluator is meant to be enough, since all seven share the cache; number 5
    // is not the one whose value is read first.
    attributes->GetEvaluator(5).Clear();
    EXPECT_FALSE(cache->IsLoaded());
    EXPECT_EQ(ReadSeven(*attributes, 0).passage, 0);
    // The second clause shows that the next read loads the table again, for the path already set
    // and without another SetPath.
    EXPECT_EQ(guidanceTable->clauses.size(), 2u);
}

TEST(LandmarkEdgeIndex, HashesTheKeysEightBytesClassIdFirst)
{
    // h = 0x0235FB79; for each byte b: h = h * 0x010549C7 ^ b (32-bit).
    std::uint32_t h = 0x0235FB79u;
    // The key's bytes with the lowest first: class id 1 gives 1, 0, 0, 0 and object id 0x1234
    // gives 0x34, 0x12, 0, 0.
    for (std::uint32_t b : {1u, 0u, 0u, 0u, 0x34u, 0x12u, 0u, 0u})
        h = (h * 0x010549C7u) ^ b;
    EXPECT_EQ(SLandmarkEdgeKeyHash{}(LandmarkEdgeKey(1, 0x1234)), h);
    CLandmarkEdgeIndex index;
    // Both keys have object id 7 and differ only in the class id, so their values must stay apart.
    index.Insert(LandmarkEdgeKey(1, 7)).node->value.Add(3);
    index.Insert(LandmarkEdgeKey(2, 7)).node->value.Add(4);
    ASSERT_NE(index.Find(LandmarkEdgeKey(1, 7)), nullptr);
    EXPECT_EQ((*index.Find(LandmarkEdgeKey(1, 7)))[0], 3u);
    EXPECT_EQ((*index.Find(LandmarkEdgeKey(2, 7)))[0], 4u);
    // Class and object id swapped make another key, so nothing is found.
    EXPECT_EQ(index.Find(LandmarkEdgeKey(7, 1)), nullptr);
}
} // namespace
} // namespace rovadel::test
