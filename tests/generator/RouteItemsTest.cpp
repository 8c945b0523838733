/*
 * Checks how route items are ordered, how the position of the next item is found, and how an item
 * and its collections answer their getters. ItemPlan literals become items through Item and
 * Collection, and Codes reads a collection back, so a test can compare a whole order as a list of
 * codes. Positions are tested first because the item order rests on them: stop index and kind rank
 * count only between items at the same place.
 */
#include "generator/RouteItems.h"

#include "core/CMyUnkWrap.h"
#include "generator/PathPositionOrder.h"
#include "generator/RecognitionData.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <vector>

namespace
{

// Written as kind, {element, fraction}, stop index, code: {1, {4, 0.0}, 1, 8} is an item of kind 1
// at the start of element 4, for stop 1, with code 8.
struct ItemPlan
{
    std::uint32_t kind;
    SPathPosition position;
    std::uint32_t stopIndex = 0;
    std::uint32_t code = 0;
};

CMyUnkPtr<CRouteItemI> Item(const ItemPlan& plan)
{
    // The constructor takes the code before the stop index, the reverse of the plan's order. Both
    // are plain numbers, so swapping them would still compile.
    return MakeMyUnk<CRouteItemImpl>(plan.kind, plan.position, plan.code, plan.stopIndex);
}

CMyUnkPtr<CItemsCollectionImpl> Collection(const std::vector<ItemPlan>& plans)
{
    CMyUnkPtr<CItemsCollectionImpl> items = MakeMyUnk<CItemsCollectionImpl>();
    for (const ItemPlan& plan : plans)
        items->Items().Add(Item(plan));
    return items;
}

std::vector<std::uint32_t> Codes(CItemsCollectionI& items)
{
    std::vector<std::uint32_t> codes;
    CMyUnkPtr<CRouteItemI> item;
    // The loop has no count to stop at; it relies on GetItem answering false one past the last
    // item.
    for (std::uint32_t i = 0; items.GetItem(i, item); ++i)
        codes.push_back(item->GetCode());
    return codes;
}

TEST(PathPositions, TheEndOfAnElementIsTheStartOfTheNext)
{
    EXPECT_TRUE(IsSamePosition({3, 1.0}, {4, 0.0}));
    EXPECT_TRUE(IsSamePosition({4, 0.0}, {3, 1.0}));
    EXPECT_TRUE(IsSamePosition({3, 0.5}, {3, 0.5}));
    EXPECT_FALSE(IsSamePosition({3, 1.0}, {5, 0.0}));
    // The fraction must be exactly 1.0; there is no tolerance at the seam.
    EXPECT_FALSE(IsSamePosition({3, 0.999999}, {4, 0.0}));
    // At the seam neither position is before or after the other, although the element numbers
    // differ. A plain comparison of elements would break this.
    EXPECT_FALSE(IsPositionAfter({4, 0.0}, {3, 1.0}));
    EXPECT_FALSE(IsPositionBefore({3, 1.0}, {4, 0.0}));
    EXPECT_TRUE(IsPositionBefore({3, 0.5}, {4, 0.0}));
    EXPECT_TRUE(IsPositionAfter({4, 0.0}, {3, 0.5}));
    EXPECT_TRUE(IsPositionAfter({3, 0.75}, {3, 0.5}));
    EXPECT_FALSE(IsPositionAfter({3, 0.5}, {3, 0.5}));
}

struct OrderCase
{
    const char* name;
    ItemPlan a;
    ItemPlan b;
    // Negative when a goes first, positive when b does, 0 when neither is preferred.
    std::int32_t expected;
};

TEST(RouteItems, CompareOrdersByPositionThenStopThenKindRank)
{
    // In the first case kind 1 has the smaller element, but {3, 1.0} and {4, 0.0} are one place,
    // so the rank decides and kind 9 goes first: the result is 1.
    const OrderCase cases[] = {
        {"departure at the seam goes first", {1, {3, 1.0}}, {9, {4, 0.0}}, 1},
        {"arrival after departure at the seam", {8, {3, 1.0}}, {9, {4, 0.0}}, 1},
        {"smaller fraction first whatever the kinds", {7, {3, 0.5}}, {10, {3, 0.25}}, 1},
        {"smaller element first", {10, {2, 0.75}}, {7, {3, 0.0}}, -1},
        {"two ordinary items are equal", {1, {5, 0.0}}, {1, {5, 0.0}}, 0},
        {"kind 0 ranks with ordinary items", {0, {5, 0.0}}, {1, {5, 0.0}}, 0},
        {"rest break before day end", {7, {5, 0.0}}, {5, {5, 0.0}}, -1},
        {"day end before day header", {5, {5, 0.0}}, {6, {5, 0.0}}, -1},
        {"passage before arrival", {12, {5, 0.0}}, {8, {5, 0.0}}, -1},
        {"kinds 4 and 3 after rest breaks", {4, {5, 0.0}}, {3, {5, 0.0}}, -1},
        {"lower stop index first whatever the kinds", {9, {5, 0.0}, 2}, {10, {5, 0.0}, 1}, 1},
        {"unknown kind after events", {99, {5, 0.0}}, {10, {5, 0.0}}, 1},
        {"two unknown kinds are equal", {99, {5, 0.0}}, {42, {5, 0.0}}, 0},
    };
    for (const OrderCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CompareRouteItems(Item(c.a), Item(c.b)), c.expected);
        // Swapped arguments must give the opposite sign, or a sort could not rely on the
        // comparison.
        EXPECT_EQ(CompareRouteItems(Item(c.b), Item(c.a)), -c.expected);
    }
}

TEST(RouteItems, SortIsStable)
{
    // Codes name the items; equal items (same place, stop and rank) keep their order.
    CMyUnkPtr<CItemsCollectionImpl> items = Collection({
        {1, {4, 0.0}, 0, 1},
        {10, {2, 0.5}, 0, 2},
        {1, {3, 1.0}, 0, 3}, // the same place as {4, 0.0}
        {9, {4, 0.0}, 0, 4},
        {1, {4, 0.0}, 0, 5},
        {10, {2, 0.5}, 0, 6},
        {8, {0, 0.0}, 0, 7},
        {1, {4, 0.0}, 1, 8},
    });
    // Code 7 lies at element 0, then 2 and 6 share {2, 0.5} in input order. The other five share
    // one place: 8 goes last for its stop index 1, kind 9 puts 4 first, and 1, 3 and 5 stay in
    // input order.
    SortItemsByPosition(*items);
    EXPECT_THAT(Codes(*items), testing::ElementsAre(7, 2, 6, 4, 1, 3, 5, 8));

    SortItemsByPosition(*items);
    EXPECT_THAT(Codes(*items), testing::ElementsAre(7, 2, 6, 4, 1, 3, 5, 8));

    CMyUnkPtr<CItemsCollectionImpl> reversed =
        Collection({{1, {3, 0.0}, 0, 3}, {1, {2, 0.0}, 0, 2}, {1, {1, 0.0}, 0, 1}});
    SortItemsByPosition(*reversed);
    EXPECT_THAT(Codes(*reversed), testing::ElementsAre(1, 2, 3));

    CMyUnkPtr<CItemsCollectionImpl> empty = Collection({});
    SortItemsByPosition(*empty);
    EXPECT_EQ(empty->GetCount(), 0u);
}

TEST(RouteItems, FindNextItemPositionSkipsEvents)
{
    struct Case
    {
        const char* name;
        std::vector<ItemPlan> items;
        std::uint32_t elementCount;
        std::uint32_t index;
        bool found;
        SPathPosition expected;
    };
    // In the first case both items after index 0 are events of kind 10, so the answer is the end
    // of the last of 7 elements, {6, 1.0}. In the second the search passes one event and stops at
    // kind 8. Index 3 is one past three items and finds nothing. With 0 elements there is no last
    // element to subtract to, and the answer is {0, 0.0}.
    const Case cases[] = {
        {"only events follow: the route end",
         {{1, {2, 0.0}}, {10, {3, 0.5}}, {10, {4, 0.0}}},
         7,
         0,
         true,
         {6, 1.0}},
        {"the next item that is no event",
         {{1, {2, 0.0}}, {10, {3, 0.5}}, {8, {5, 0.2}}},
         7,
         0,
         true,
         {5, 0.2}},
        {"past the items", {{1, {2, 0.0}}, {10, {3, 0.5}}, {8, {5, 0.2}}}, 7, 3, false, {}},
        {"last item of a path without elements", {{9, {0, 0.0}}}, 0, 0, true, {0, 0.0}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CMyUnkPtr<CItemsCollectionImpl> items = Collection(c.items);
        // A position that the search cannot produce here, to show that a failed search writes
        // nothing.
        SPathPosition position{77, 0.5};
        EXPECT_EQ(FindNextItemPosition(c.elementCount, *items, c.index, position), c.found);
        const SPathPosition expected = c.found ? c.expected : SPathPosition{77, 0.5};
        EXPECT_EQ(position.element, expected.element);
        EXPECT_EQ(position.fraction, expected.fraction);
    }
}

TEST(RouteItems, AbsentReferencesLeaveTheCallersRecords)
{
    CMyUnkPtr<CRouteItemImpl> item = MakeMyUnk<CRouteItemImpl>(1, SPathPosition{2, 0.5}, 7, 3);
    CMyUnkPtr<CLngStringGeneratorI> generator;
    std::uint32_t tag = 99;
    EXPECT_FALSE(item->GetTextGenerator(generator, tag));
    EXPECT_EQ(tag, 99u);
    CMyUnkPtr<CRecognitionDataI> data = MakeMyUnk<CRecognitionData>();
    // A second reference to compare with: when the item has no data, the caller's pair keeps its
    // object and is not emptied.
    const CMyUnkPtr<CRecognitionDataI> before = data;
    EXPECT_FALSE(item->GetResultData(data));
    EXPECT_EQ(data.Get(), before.Get());
    CMyUnkPtr<CMyStrURLIEx> values;
    EXPECT_FALSE(item->GetValues(values));

    item->SetResultData(before);
    CMyUnkPtr<CRecognitionDataI> read;
    EXPECT_TRUE(item->GetResultData(read));
    EXPECT_EQ(read.Get(), before.Get());
    SPathPosition position;
    item->GetPosition(position);
    EXPECT_EQ(position.element, 2u);
    EXPECT_EQ(item->GetCode(), 7u);
    EXPECT_EQ(item->GetStopIndex(), 3u);
}

TEST(RouteItems, CurrentItemsViewReadsTheInnerCollection)
{
    const CMyUnkPtr<CItemsCollectionImpl> inner =
        Collection({{1, {2, 0.0}, 0, 11}, {8, {5, 0.2}, 0, 12}});
    CMyUnkPtr<CCurItemsCollectionImpl> view = MakeMyUnk<CCurItemsCollectionImpl>(inner);
    EXPECT_EQ(view->GetCount(), 2u);
    EXPECT_EQ(view->GetCurrentIndex(), 0u);
    view->SetCurrentIndex(1);
    EXPECT_EQ(view->GetCurrentIndex(), 1u);
    // The current index is 1 by now, yet reading starts at item 0: the index does not shift what
    // GetItem returns.
    EXPECT_THAT(Codes(*view), testing::ElementsAre(11, 12));
    CMyUnkPtr<CRouteItemI> item;
    EXPECT_FALSE(view->GetItem(2, item));
    // The largest unsigned index, which is also what -1 turns into when converted.
    EXPECT_FALSE(inner->GetItem(0xFFFFFFFFu, item));
    EXPECT_FALSE(item);
}

} // namespace
