#pragma once

// The two item merges that follow the items evaluator: landmark items found by the landmark stage,
// and schedule items that tell of the planned trip's day changes and rest breaks. Each answers a
// new collection holding the given items followed by the new ones, sorted by route position
// (SortItemsByPosition), so that items at one position keep the stable kind order.

#include "core/CMyUnkPtr.h"
#include "route/SPathPosition.h"

class CItemsCollectionI;
class CLandmarksRouteRecognizerI;
class CLngStringGeneratorI;
class CPathI;
class CTripPlan;

// The generator's five schedule texts (the Maneuver group's DayHeader, DayStart, DayEnd,
// RestBreak and AfterBreak resources); a text the style does not define is an empty pair and
// yields no items.
struct SScheduleTexts
{
    CMyUnkPtr<CLngStringGeneratorI> dayHeader;
    CMyUnkPtr<CLngStringGeneratorI> dayStart;
    CMyUnkPtr<CLngStringGeneratorI> dayEnd;
    CMyUnkPtr<CLngStringGeneratorI> restBreak;
    CMyUnkPtr<CLngStringGeneratorI> afterBreak;
};

// The items with the landmark items of the path merged in; a path without elements answers the
// given collection itself. "Generic exception" when an item cannot be read.
CMyUnkPtr<CItemsCollectionI> MergeLandmarkItems(CLandmarksRouteRecognizerI& recognizer,
                                                const CMyUnkPtr<CPathI>& path,
                                                const CMyUnkPtr<CItemsCollectionI>& items);

// The items with the schedule items of the plan merged in: at every day change DayEnd (kind 5),
// DayHeader (kind 6) and, away from a stop boundary, DayStart (kind 1); a DayHeader at the route
// start when the trip changes day at all; at every rest break RestBreak (kind 7) and, away from a
// stop boundary, AfterBreak (kind 1). Codes 25 (kind 1: 3), text tag 6, the stop index of the
// position's element. "Not implemented" for a position whose element the path cannot give,
// "Generic exception" when an item cannot be read.
CMyUnkPtr<CItemsCollectionI> MergeScheduleItems(const SScheduleTexts& texts,
                                                CPathI& path,
                                                CItemsCollectionI& items,
                                                const CTripPlan& plan);

// True when a position at an element's start (not the first) or end (not the last) separates two
// stop legs. "Generic exception" when the path cannot give an element.
bool IsStopBoundary(CPathI& path, const SPathPosition& position);
