/*
 * Checks the bags that carry a recognition's numbers by id: a plain bag, a composite bag that also
 * groups values by part, and the merging and copying of both. Expected contents are written as
 * nested maps of part, id and value. Plain, Composite and Source turn such maps into bags, and
 * Dump turns a bag back into a map, so a merge or copy is compared as a whole, and a value too
 * many fails just like a missing one. The merge rules are covered by one table of named cases run
 * through a single test body.
 */
#include "generator/RecognitionData.h"

#include "core/CMyUnkWrap.h"
#include "generator/RecognitionAttributes.h"

#include <cmath>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <limits>
#include <map>
#include <optional>

namespace
{

using Values = std::map<std::uint32_t, double>;
using Parts = std::map<std::uint32_t, Values>;

// Collecting into a sorted map keeps the order in which the bag visits its values out of the
// comparison.
Values ValuesOf(const CRecognitionData& bag)
{
    Values values;
    bag.ForEachValue([&values](std::uint32_t id, double value) { values[id] = value; });
    return values;
}

// Every value of a bag by part; a plain bag's values stand under kRecognitionOwnPart.
Parts Dump(const CMyUnkPtr<CRecognitionDataI>& data)
{
    Parts parts;
    if (const CRecognitionDataEx* composite = AsRecognitionDataEx(data))
        composite->ForEachPart([&parts](std::uint32_t part, const CRecognitionData& bag)
                               { parts[part] = ValuesOf(bag); });
    else if (const auto* plain = dynamic_cast<const CRecognitionData*>(data.Get()))
    {
        // A plain bag without values gives no part at all, so its dump equals an empty Parts. The
        // merge case that expects nothing relies on this.
        if (plain->GetCount() != 0)
            parts[kRecognitionOwnPart] = ValuesOf(*plain);
    }
    return parts;
}

CMyUnkPtr<CRecognitionDataI> Plain(const Values& values)
{
    CMyUnkPtr<CRecognitionData> bag = MakeMyUnk<CRecognitionData>();
    for (const auto& [id, value] : values)
        bag->SetDouble(id, value);
    return bag;
}

CMyUnkPtr<CRecognitionDataI> Composite(const Parts& parts)
{
    CMyUnkPtr<CRecognitionDataEx> bag = MakeMyUnk<CRecognitionDataEx>();
    // Parts come into being only through their values, so a part listed with no values leaves no
    // trace in the bag, and an empty Parts gives an empty composite bag.
    for (const auto& [part, values] : parts)
        for (const auto& [id, value] : values)
            bag->SetDoubleOf(part, id, value);
    return bag;
}

TEST(RecognitionData, PlainBagHasNoParts)
{
    const CMyUnkPtr<CRecognitionDataEditI> bag = MakeMyUnk<CRecognitionData>();
    bag->SetDouble(6, 7.9);
    // Writing to a part of a plain bag is silently ignored: value 6 is still 7.9 afterwards, not
    // 1.0.
    bag->SetDoubleOf(0, 6, 1.0);
    double value = -1;
    std::uint32_t integer = 99;
    // Even kRecognitionOwnPart cannot be read by part from a plain bag. A failed read must leave
    // the caller's variable alone, which the starting values -1 and 99 show.
    for (const std::uint32_t part : {0u, 3u, kRecognitionOwnPart})
    {
        EXPECT_FALSE(bag->GetDoubleOf(part, 6, value));
        EXPECT_FALSE(bag->GetIntOf(part, 6, integer));
    }
    EXPECT_EQ(value, -1.0);
    EXPECT_EQ(integer, 99u);
    EXPECT_TRUE(bag->GetDouble(6, value));
    EXPECT_EQ(value, 7.9);
    EXPECT_FALSE(bag->GetDouble(7, value));
}

TEST(RecognitionData, GetIntTruncatesAndKeepsTheLow32Bits)
{
    struct Case
    {
        double stored;
        std::uint32_t expected;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double infinity = std::numeric_limits<double>::infinity();
    // The fraction is cut toward zero, then the low 32 bits are kept: -7.9 becomes -7, which is
    // 0xFFFFFFF9, where rounding down would give 0xFFFFFFF8. Not-a-number, the infinities and
    // numbers too large for a signed 64-bit integer all give 0.
    const Case cases[] = {
        {7.9, 7u},   {-1.0, 0xFFFFFFFFu}, {-7.9, 0xFFFFFFF9u}, {4294967301.0, 5u}, // 2^32 + 5
        {0.0, 0u},   {nan, 0u},           {infinity, 0u},      {-infinity, 0u},
        {1e300, 0u}, {9.3e18, 0u}, // beyond 2^63
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.stored);
        const CMyUnkPtr<CRecognitionDataEditI> bag = MakeMyUnk<CRecognitionData>();
        bag->SetDouble(6, c.stored);
        // The starting value is none of the expected ones, so a 0 in the result was really
        // written. The read succeeds even where the stored number has no integer form.
        std::uint32_t value = 12345;
        ASSERT_TRUE(bag->GetInt(6, value));
        EXPECT_EQ(value, c.expected);
    }
}

TEST(RecognitionData, CompositeBagKeepsItsOwnValuesInTheLastPart)
{
    const CMyUnkPtr<CRecognitionDataEditI> bag = MakeMyUnk<CRecognitionDataEx>();
    double value = 0;
    std::uint32_t integer = 0;
    EXPECT_FALSE(bag->GetDouble(4, value));
    // Reads without a part look only at the bag's own values. Id 4 is stored in part 3 here, so
    // GetInt(4) still fails, and so does part 2; no part stands in for another.
    bag->SetDoubleOf(3, 4, 12.0);
    EXPECT_TRUE(bag->GetIntOf(3, 4, integer));
    EXPECT_EQ(integer, 12u);
    EXPECT_FALSE(bag->GetInt(4, integer));
    EXPECT_FALSE(bag->GetIntOf(2, 4, integer));
    // The plain setter writes to kRecognitionOwnPart, where the value can also be read by part,
    // and part 3 keeps its 12.
    bag->SetDouble(4, 1.0);
    EXPECT_TRUE(bag->GetIntOf(kRecognitionOwnPart, 4, integer));
    EXPECT_EQ(integer, 1u);
    EXPECT_TRUE(bag->GetDoubleOf(3, 4, value));
    EXPECT_EQ(value, 12.0);
}

// One row of the merge table: two sources, the part that is to keep the second source's values,
// and the full contents expected in the destination.
struct MergeCase
{
    const char* name;
    std::optional<Parts> first; // absent: no first source
    std::optional<Values> second;
    // kOwn here means that no separate part is wanted for the second source.
    std::uint32_t part;
    // Has to be true wherever a part other than kOwn is expected, because a plain destination
    // ignores values written to a part.
    bool compositeDestination;
    Parts expected;
};

// Holds nothing of its own; it only ties the parameter type to the test.
class Merge : public testing::TestWithParam<MergeCase>
{
};

constexpr std::uint32_t kOwn = kRecognitionOwnPart;

// The shape of the map picks the kind of bag: absent gives a null source, a lone kOwn part a plain
// bag, and everything else a composite one. An empty map is thus an empty composite bag and not a
// missing source, a difference the table depends on.
CMyUnkPtr<CRecognitionDataI> Source(const std::optional<Parts>& parts)
{
    if (!parts)
        return {};
    if (parts->size() == 1 && parts->begin()->first == kOwn)
        return Plain(parts->begin()->second);
    return Composite(*parts);
}

TEST_P(Merge, FollowsTheMergeTable)
{
    const MergeCase& c = GetParam();
    const CMyUnkPtr<CRecognitionDataI> first = Source(c.first);
    const CMyUnkPtr<CRecognitionDataI> second = c.second ? Plain(*c.second) : nullptr;
    CMyUnkPtr<CRecognitionDataEditI> destination;
    // The case picks the destination's kind itself and does not call MakeMergeDestination, so the
    // merge rules are tested apart from that choice.
    if (c.compositeDestination)
        destination = MakeMyUnk<CRecognitionDataEx>();
    else
        destination = MakeMyUnk<CRecognitionData>();
    MergeRecognitionData(first, second, c.part, *destination);
    EXPECT_EQ(Dump(destination), c.expected);
}

// Ids follow different rules. For 13 the first source wins, and the second's value survives only
// in the requested part. Door actions 1 and 4 join to 14=5 and add 15=1. Id 3 takes the larger of
// 2 and 5, while 4 keeps 10 against an absent value. An empty first source still blocks 6 but lets
// 17 through; with no first source, 13 and 16 come from the second. Integer ids are cut, 13.6 to
// 13, while 24 keeps 12.75. Parts of a composite first source are carried over whole, even id 12,
// which is dropped from its own values.
INSTANTIATE_TEST_SUITE_P(
    RecognitionData,
    Merge,
    testing::Values(MergeCase{"BothKeepsTheSecondInThePart",
                              Parts{{kOwn, {{13, 1}, {16, 90.0}}}},
                              Values{{13, 3}, {16, -45.0}},
                              2,
                              true,
                              {{kOwn, {{13, 1}, {16, 90.0}}}, {2, {{13, 3}, {16, -45.0}}}}},
                    MergeCase{"BothWithoutPartKeepsTheFirst",
                              Parts{{kOwn, {{13, 1}, {16, 90.0}}}},
                              Values{{13, 3}, {16, -45.0}},
                              kOwn,
                              false,
                              {{kOwn, {{13, 1}, {16, 90.0}}}}},
                    MergeCase{"TwoLevelChangesKeepTheSecondsClassAndCourseInThePart",
                              Parts{{kOwn, {{17, 11}, {32, 1}}}},
                              Values{{17, 12}, {32, 2}},
                              2,
                              true,
                              {{kOwn, {{17, 11}, {32, 1}}}, {2, {{17, 12}, {32, 2}}}}},
                    MergeCase{"ALevelChangeMergedIntoAnotherItemKeepsItsClassAndCourseInThePart",
                              Parts{{kOwn, {{13, 1}}}},
                              Values{{17, 12}, {32, 2}},
                              2,
                              true,
                              {{kOwn, {{13, 1}, {17, 12}, {32, 2}}}, {2, {{17, 12}, {32, 2}}}}},
                    MergeCase{"DoorActionsAreJoined",
                              Parts{{kOwn, {{14, 1}}}},
                              Values{{14, 4}},
                              kOwn,
                              false,
                              {{kOwn, {{14, 5}, {15, 1}}}}},
                    MergeCase{"OneDoorActionStaysAlone",
                              Parts{{kOwn, {{14, 1}}}},
                              std::nullopt,
                              kOwn,
                              false,
                              {{kOwn, {{14, 1}}}}},
                    MergeCase{"MaximumCountsAnAbsentValueAsZero",
                              Parts{{kOwn, {{3, 2}, {4, 10}}}},
                              Values{{3, 5}},
                              kOwn,
                              false,
                              {{kOwn, {{3, 5}, {4, 10}}}}},
                    MergeCase{"EmptyFirstDropsWhatOnlyTheFirstDecides",
                              Parts{},
                              Values{{6, 4}, {17, 12}},
                              kOwn,
                              false,
                              {{kOwn, {{17, 12}}}}},
                    MergeCase{"NoFirstTakesTheSecondsFallbacks",
                              std::nullopt,
                              Values{{6, 4}, {13, 3}, {16, 12.5}, {25, 1}},
                              kOwn,
                              false,
                              {{kOwn, {{13, 3}, {16, 12.5}}}}},
                    MergeCase{"IdsOutsideTheTableAreDropped",
                              Parts{{kOwn, {{11, 2}, {35, 0.04}, {8, 3}, {12, 1}, {26, 1}}}},
                              std::nullopt,
                              kOwn,
                              false,
                              {}},
                    MergeCase{"IntegerMergesTruncate",
                              Parts{{kOwn, {{2, 1.9}, {24, 12.75}, {33, 0.006}}}},
                              Values{{17, 13.6}},
                              kOwn,
                              false,
                              {{kOwn, {{2, 1}, {24, 12.75}, {33, 0.006}, {17, 13}}}}},
                    MergeCase{"CompositeFirstKeepsItsParts",
                              Parts{{kOwn, {{13, 4}, {4, 7}}}, {5, {{4, 9}, {12, 1}}}},
                              Values{{13, 1}, {4, 8}},
                              kOwn,
                              true,
                              {{kOwn, {{13, 4}, {4, 8}}}, {5, {{4, 9}, {12, 1}}}}}),
    [](const testing::TestParamInfo<MergeCase>& param) { return std::string(param.param.name); });

TEST(RecognitionData, MergeDestinationIsCompositeForAPartOrACompositeFirst)
{
    const CMyUnkPtr<CRecognitionDataI> plain = Plain({{13, 1}});
    const CMyUnkPtr<CRecognitionDataI> composite = Composite({{5, {{4, 1}}}});
    // A plain destination is enough only when no part is requested and the first source has no
    // parts; a missing first source counts as having none. Either condition alone calls for a
    // composite bag, since a plain one would lose the values by part.
    EXPECT_EQ(AsRecognitionDataEx(MakeMergeDestination(plain, kOwn)), nullptr);
    EXPECT_EQ(AsRecognitionDataEx(MakeMergeDestination(nullptr, kOwn)), nullptr);
    EXPECT_NE(AsRecognitionDataEx(MakeMergeDestination(plain, 2)), nullptr);
    EXPECT_NE(AsRecognitionDataEx(MakeMergeDestination(composite, kOwn)), nullptr);
}

TEST(RecognitionData, CopyHoldsEveryIdOfEveryPart)
{
    // Ids 99 and 12 are here on purpose: a copy keeps every id, unlike a merge, which drops 12
    // from a bag's own values.
    const Parts parts{{kOwn, {{13, 4}, {99, 1.5}}}, {5, {{4, 9}, {12, 1}}}, {0, {{1, 2}}}};
    const CMyUnkPtr<CRecognitionDataI> composite = Composite(parts);
    CMyUnkPtr<CRecognitionDataEditI> copy;
    CopyRecognitionData(composite, copy);
    ASSERT_TRUE(copy);
    EXPECT_NE(copy.Get(), composite.Get());
    EXPECT_EQ(Dump(copy), parts);
    // Changes the copy after the comparison and then looks at the source, which would show a 1 in
    // part 5 if the two shared their values.
    copy->SetDoubleOf(5, 4, 1.0);
    EXPECT_EQ(Dump(composite), parts) << "the copy shares nothing";

    const CMyUnkPtr<CRecognitionDataI> plain = Plain({{35, 0.04}, {6, 3}});
    // The same pointer is used again: the copy takes the kind of its source, so the earlier
    // composite bag is replaced by a plain one and none of its values remain.
    CopyRecognitionData(plain, copy);
    EXPECT_EQ(AsRecognitionDataEx(copy), nullptr);
    EXPECT_EQ(Dump(copy), (Parts{{kOwn, {{35, 0.04}, {6, 3}}}}));

    // A null source clears the pointer instead of leaving the previous copy in it.
    CopyRecognitionData(nullptr, copy);
    EXPECT_FALSE(copy);
}

} // namespace
