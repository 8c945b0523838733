/*
 * Builds directions results, a root with items and an item with its maneuver, geometry, times and
 * sub-items, and checks what their getters leave in the caller's variables. The tests fill an
 * out-parameter with a recognisable value, call the getter and see whether it was overwritten,
 * emptied or kept. What an absent value does depends on its type: smart pointers are emptied,
 * times stay as they were, and an extent or a point is overwritten with defaults.
 */
#include "core/CMyUnkWrap.h"
#include "generator/CDirectionsImpl.h"

#include <gtest/gtest.h>
#include <new>

namespace
{

// The maneuver is always given and the last argument stays null, so an item made here has a
// maneuver but no network information, and a geometry only when the caller passes one.
CMyUnkPtr<CDirItemI> MakeItem(std::uint32_t kind,
                              const CMyUnkPtr<CDirGeometryInfoI>& geometry = {},
                              const SDirTimes& times = {})
{
    SDirItemValues values;
    values.kind = kind;
    values.times = times;
    const CMyUnkPtr<CDirManeuverInfoI> maneuver =
        MakeMyUnk<CDirManeuverInfoImpl>(SDirManeuverValues{}, nullptr, nullptr);
    return MakeMyUnk<CDirItemImpl>(values, maneuver, geometry, nullptr);
}

TEST(ResultTree, RootAsCreated)
{
    CMyUnkPtr<CDirectionsImpl> root = MakeMyUnk<CDirectionsImpl>();
    std::uint32_t mode = 0;
    root->GetMode(mode);
    EXPECT_EQ(mode, 2u);
    const char16_t* name = nullptr;
    root->GetName(name);
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name[0], u'\0');
    std::uint32_t count = 9;
    root->GetItemCount(count);
    EXPECT_EQ(count, 0u);

    // The sevens are overwritten although the getter answers false. Left 1 lies beyond right 0 and
    // bottom 1 above top 0, so the default is an inverted, empty envelope and not a point at the
    // origin.
    SEnvelopeF64 extent{7, 7, 7, 7};
    EXPECT_FALSE(root->GetExtent(extent));
    EXPECT_EQ(extent.left, 1.0);
    EXPECT_EQ(extent.top, 0.0);
    EXPECT_EQ(extent.right, 0.0);
    EXPECT_EQ(extent.bottom, 1.0);

    double total = 9;
    root->GetTotalLength(total);
    EXPECT_EQ(total, 0.0);
    root->GetTotalTime(total);
    EXPECT_EQ(total, 0.0);
    root->GetTotalDriveTime(total);
    EXPECT_EQ(total, 0.0);

    CMyDateTime time(5.0);
    EXPECT_FALSE(root->GetStartTime(time));
    EXPECT_FALSE(root->GetEndTime(time));
    EXPECT_FALSE(root->GetStartUTCOffset(time));
    EXPECT_FALSE(root->GetEndUTCOffset(time));
    EXPECT_EQ(time.date, 5.0) << "an unset time leaves the caller's record";
    EXPECT_EQ(root->HasLevels(), 0u);

    root->SetExtent({-1, 4, 3, -2});
    EXPECT_TRUE(root->GetExtent(extent));
    EXPECT_EQ(extent.top, 4.0);
}

TEST(ResultTree, ItemAndSubItemIndexesOutOfRangeEmptyTheCallersPair)
{
    CMyUnkPtr<CDirectionsImpl> root = MakeMyUnk<CDirectionsImpl>();
    const CMyUnkPtr<CDirItemI> first = MakeItem(9);
    root->AddItem(first);
    root->AddItem(MakeItem(8));

    CMyUnkPtr<CDirItemI> item;
    root->GetItem(0, item);
    EXPECT_EQ(item.Get(), first.Get());
    // One past the two items, below zero, and the largest 32-bit value. The pair is refilled
    // before each call, so an empty pair afterwards is the work of that call.
    for (const std::int32_t index : {2, -1, 0x7FFFFFFF})
    {
        SCOPED_TRACE(index);
        item = first;
        root->GetItem(index, item);
        EXPECT_FALSE(item);
    }
    // One count belongs to first and one to the root's list.
    EXPECT_EQ(first.GetUnk()->GetRefCount(), 2u) << "the emptied pair gave its count back";

    CMyUnkPtr<CDirItemImpl> withEvents = MakeMyUnk<CDirItemImpl>(
        SDirItemValues{}, MakeMyUnk<CDirManeuverInfoImpl>(SDirManeuverValues{}, nullptr, nullptr),
        nullptr, nullptr);
    SDirSubItemValues event;
    event.elementIndex = 4;
    event.fraction = 0.25;
    withEvents->AddSubItem(MakeMyUnk<CDirSubItemImpl>(event, nullptr));
    CMyUnkPtr<CDirSubItemI> subItem;
    withEvents->GetSubItem(0, subItem);
    ASSERT_TRUE(subItem);
    EXPECT_EQ(subItem->GetElementIndex(), 4u);
    EXPECT_EQ(subItem->GetFraction(), 0.25);
    withEvents->GetSubItem(1, subItem);
    EXPECT_FALSE(subItem);
}

TEST(ResultTree, AbsentInformationEmptiesTheCallersPair)
{
    const CMyUnkPtr<CDirItemI> item = MakeItem(1);
    CMyUnkPtr<CDirGeometryInfoI> geometry =
        MakeMyUnk<CDirGeometryInfoImpl>(SEnvelopeF64{}, CreateGetPointShapeDelayed({1, 2}));
    // A second reference: the count is 2 before the call and must fall to 1 when the getter
    // empties geometry.
    const CMyUnkPtr<CDirGeometryInfoI> kept = geometry;
    EXPECT_FALSE(item->GetGeometryInfo(geometry));
    EXPECT_FALSE(geometry);
    EXPECT_EQ(kept.GetUnk()->GetRefCount(), 1u) << "the pair's previous content was released";
    CMyUnkPtr<CDirNetworkInfoI> network;
    EXPECT_FALSE(item->GetNetworkInfo(network));
    CMyUnkPtr<CDirManeuverInfoI> maneuver;
    EXPECT_TRUE(item->GetManeuverInfo(maneuver));

    // Unlike an unset time, an unset point is written over the caller's (5, 5) as (0, 0).
    SPointF64 point{5, 5};
    EXPECT_FALSE(maneuver->GetManeuverPoint(point)) << "the point was not set";
    EXPECT_EQ(point.x, 0.0);
    EXPECT_EQ(point.y, 0.0);
}

TEST(ResultTree, StopGeometryGivesANewZeroLengthLineAtEveryCall)
{
    const CMyUnkPtr<CDirGeometryInfoI> geometry =
        MakeMyUnk<CDirGeometryInfoImpl>(SEnvelopeF64{}, CreateGetPointShapeDelayed({3.5, -2}));
    CMyUnkPtr<CDirShapeI> first;
    CMyUnkPtr<CDirShapeI> second;
    ASSERT_TRUE(geometry->GetShape(first));
    ASSERT_TRUE(geometry->GetShape(second));
    // Both shapes are still held here, so two addresses mean two objects, not one that was freed
    // and made again in the same place.
    EXPECT_NE(first.Get(), second.Get());
    std::uint32_t count = 0;
    ASSERT_TRUE(first->QueryPointCount(count));
    ASSERT_EQ(count, 2u);
    SPointF64 points[2];
    std::uint32_t copied = 0;
    ASSERT_TRUE(first->QueryPoints(0, points, 2, copied));
    for (const SPointF64& p : points)
    {
        EXPECT_EQ(p.x, 3.5);
        EXPECT_EQ(p.y, -2.0);
    }
}

TEST(ResultTree, AGeometryWithoutAShapeThrowsOutOfMemory)
{
    // An empty shape is reported by an exception, not by the false that other absent parts give.
    const CMyUnkPtr<CDirGeometryInfoI> geometry = MakeMyUnk<CDirGeometryInfoImpl>(
        SEnvelopeF64{}, CreateGetDirectionShape(CMyUnkPtr<CDirShapeI>()));
    CMyUnkPtr<CDirShapeI> shape;
    EXPECT_THROW(geometry->GetShape(shape), std::bad_alloc);
}

TEST(ResultTree, OnlySetTimesAreAnswered)
{
    struct Case
    {
        std::int32_t state;
        bool answered;
    };
    const Case cases[] = {
        {CMyDateTime::valid, true}, {CMyDateTime::invalid, false}, {CMyDateTime::null, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.state);
        SDirTimes times;
        times.startTime = CMyDateTime(45000.5, c.state);
        times.endUTCOffset = CMyDateTime(-0.25, c.state);
        const CMyUnkPtr<CDirItemI> item = MakeItem(1, nullptr, times);
        CMyDateTime read(1.0);
        EXPECT_EQ(item->GetStartTime(read), c.answered);
        EXPECT_EQ(read.date, c.answered ? 45000.5 : 1.0);
        EXPECT_EQ(item->GetEndUTCOffset(read), c.answered);
        // endTime was left unset, so it is refused even in the valid case: the times are judged
        // one by one.
        EXPECT_FALSE(item->GetEndTime(read));

        CMyUnkPtr<CDirectionsImpl> root = MakeMyUnk<CDirectionsImpl>();
        root->SetTimes(times);
        EXPECT_EQ(root->GetStartTime(read), c.answered);
        EXPECT_FALSE(root->GetStartUTCOffset(read));
    }
}

} // namespace
