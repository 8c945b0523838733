/*
 * Builds new item collections from a route's existing items: one merge adds the landmarks a
 * recognizer finds, the other adds day-change and rest-break items at the positions the trip plan
 * gives. Both append the existing items first, then the additions, and sort the result by path
 * position at the end, so the sort never touches the caller's collection. The schedule merge asks
 * IsStopBoundary whether a position lies between two stop legs, where it adds no resume item.
 */
#include "generator/ItemMerges.h"

#include "core/CMyUnkWrap.h"
#include "core/Ensure.h"
#include "generator/CLandmarksRouteRecognizerI.h"
#include "generator/CTripPlan.h"
#include "generator/RouteItems.h"
#include "route/CPathI.h"

#include <cstdint>

namespace
{

constexpr std::uint32_t kScheduleCode = 25;
constexpr std::uint32_t kResumeCode = 3;

// The stop leg of a path element; "Not implemented" when the path cannot give it.
std::uint32_t StopIndexOf(CPathI& path, std::uint32_t element)
{
    CMyUnkPtr<CPathElementI> found;
    EnsureImplemented(path.GetElement(element, found));
    return found->GetStopIndex();
}

void AppendAll(CItemsCollectionI& from, CItemsCollectionImpl& to)
{
    const std::uint32_t count = from.GetCount();
    for (std::uint32_t i = 0; i < count; ++i)
    {
        // The collections share the item objects: only the pointer is added, so a later change to
        // an item shows in both.
        CMyUnkPtr<CRouteItemI> item;
        Ensure(from.GetItem(i, item));
        to.Items().Add(item);
    }
}

void AppendScheduleItem(CItemsCollectionImpl& items,
                        std::uint32_t kind,
                        const SPathPosition& position,
                        std::uint32_t code,
                        std::uint32_t stopIndex,
                        const CMyUnkPtr<CLngStringGeneratorI>& text)
{
    CMyUnkPtr<CRouteItemImpl> item = MakeMyUnk<CRouteItemImpl>(kind, position, code, stopIndex);
    item->SetTextGenerator(text, kItemTagSchedule);
    items.Items().Add(CMyUnkPtr<CRouteItemI>(item));
}

void MakeScheduleItems(const SScheduleTexts& texts,
                       CPathI& path,
                       const CTripPlan& plan,
                       CItemsCollectionImpl& extra)
{
    // Each text that is not set suppresses its own item, and the rest are still made. At one
    // position the order of adding is day end, day header, day start.
    for (const SPathPosition& p : plan.dayChanges)
    {
        const std::uint32_t s = StopIndexOf(path, p.element);
        if (texts.dayEnd)
            AppendScheduleItem(extra, kRouteItemDayEnd, p, kScheduleCode, s, texts.dayEnd);
        if (texts.dayHeader)
            AppendScheduleItem(extra, kRouteItemDayHeader, p, kScheduleCode, s, texts.dayHeader);
        // Where the leg changes at p the day does not resume in the middle of a leg. A change at
        // fraction 1.0 of element 4, with element 5 on the next leg, gets its end and header but
        // no resume item.
        if (texts.dayStart && !IsStopBoundary(path, p))
            AppendScheduleItem(extra, kRouteItemOrdinary, p, kResumeCode, s, texts.dayStart);
    }
    // The first day gets its header only when the trip has a day change. Two changes give three
    // headers, one of them at the very start; a trip within one day gets none.
    if (!plan.dayChanges.IsEmpty() && texts.dayHeader)
        AppendScheduleItem(extra, kRouteItemDayHeader, SPathPosition(0, 0.0), kScheduleCode,
                           StopIndexOf(path, 0), texts.dayHeader);
    if (!texts.restBreak)
        return;
    for (const SPathPosition& p : plan.restBreaks)
    {
        const std::uint32_t s = StopIndexOf(path, p.element);
        AppendScheduleItem(extra, kRouteItemRestBreak, p, kScheduleCode, s, texts.restBreak);
        if (texts.afterBreak && !IsStopBoundary(path, p))
            AppendScheduleItem(extra, kRouteItemOrdinary, p, kResumeCode, s, texts.afterBreak);
    }
}

} // namespace

CMyUnkPtr<CItemsCollectionI> MergeLandmarkItems(CLandmarksRouteRecognizerI& recognizer,
                                                const CMyUnkPtr<CPathI>& path,
                                                const CMyUnkPtr<CItemsCollectionI>& items)
{
    // An empty path hands back the caller's own collection, not a sorted copy.
    if (path->GetElementCount() == 0)
        return items;
    CMyUnkPtr<CItemsCollectionI> landmarks;
    recognizer.Recognize(path, items, landmarks);

    CMyUnkPtr<CItemsCollectionImpl> merged = MakeMyUnk<CItemsCollectionImpl>();
    AppendAll(*items, *merged);
    if (landmarks)
        AppendAll(*landmarks, *merged);
    SortItemsByPosition(*merged);
    return merged;
}

CMyUnkPtr<CItemsCollectionI> MergeScheduleItems(const SScheduleTexts& texts,
                                                CPathI& path,
                                                CItemsCollectionI& items,
                                                const CTripPlan& plan)
{
    CMyUnkPtr<CItemsCollectionImpl> extra = MakeMyUnk<CItemsCollectionImpl>();
    MakeScheduleItems(texts, path, plan, *extra);

    CMyUnkPtr<CItemsCollectionImpl> merged = MakeMyUnk<CItemsCollectionImpl>();
    AppendAll(items, *merged);
    AppendAll(*extra, *merged);
    SortItemsByPosition(*merged);
    return merged;
}

// Compares the leg of the position's element with that of the element touching it at the same end.
// Fraction 0.0 of element 3 looks at element 2, and fraction 1.0 looks at element 4 if the path
// has one. Positions inside an element, at the start of the path or at its end are not boundaries.
// The fractions are compared exactly, so 0.999 counts as inside.
bool IsStopBoundary(CPathI& path, const SPathPosition& position)
{
    std::uint32_t neighbour = 0;
    if (position.fraction == 0.0 && position.element != 0)
        neighbour = position.element - 1;
    else if (position.fraction == 1.0 && position.element + 1 < path.GetElementCount())
        neighbour = position.element + 1;
    else
        return false;
    CMyUnkPtr<CPathElementI> here;
    CMyUnkPtr<CPathElementI> there;
    // An element the path cannot give is a failed read, not a lack of memory.
    Ensure(path.GetElement(position.element, here) && path.GetElement(neighbour, there));
    return here->GetStopIndex() != there->GetStopIndex();
}
