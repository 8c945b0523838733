#pragma once

// Route items: the things the directions say at one route position (a maneuver, a departure or
// arrival, an event, a passage, a landmark, a day boundary, a rest break), and the collections
// that keep them in route order. The classes are in generator/RouteItems.h.

#include "core/CMyUnkPtr.h"
#include "route/SPathPosition.h"

#include <cstdint>

class CMyUnknownI;
class CMyStrURLIEx;
class CLngStringGeneratorI;
class CRecognitionDataI;

// Item kinds.
inline constexpr std::uint32_t kRouteItemKind0 = 0;    // ranked, made by no producer
inline constexpr std::uint32_t kRouteItemOrdinary = 1; // maneuver, day start, after break
inline constexpr std::uint32_t kRouteItemKind3 = 3;    // ranked, made by no producer
inline constexpr std::uint32_t kRouteItemKind4 = 4;    // ranked, made by no producer
inline constexpr std::uint32_t kRouteItemDayEnd = 5;
inline constexpr std::uint32_t kRouteItemDayHeader = 6;
inline constexpr std::uint32_t kRouteItemRestBreak = 7;
inline constexpr std::uint32_t kRouteItemArrival = 8;   // arrival at a stop, route footer
inline constexpr std::uint32_t kRouteItemDeparture = 9; // departure from a stop, route header
inline constexpr std::uint32_t kRouteItemEvent = 10;    // shown under the item before it
inline constexpr std::uint32_t kRouteItemPassage = 12;

// The tags of an item's instruction text.
inline constexpr std::uint32_t kItemTagNone = 0;
inline constexpr std::uint32_t kItemTagDeparture = 1;
inline constexpr std::uint32_t kItemTagArrival = 2;
inline constexpr std::uint32_t kItemTagSchedule = 6;
inline constexpr std::uint32_t kItemTagLandmark = 20;

class CRouteItemI
{
  public:
    virtual std::uint32_t GetKind() = 0;
    // Where the item is said.
    virtual void GetPosition(SPathPosition& position) = 0;
    // The instruction text's generator and tag; false, both outs untouched, when it has none.
    virtual bool GetTextGenerator(CMyUnkPtr<CLngStringGeneratorI>& generator,
                                  std::uint32_t& tag) = 0;
    // The recognition data of the result that made the item; false when none.
    virtual bool GetResultData(CMyUnkPtr<CRecognitionDataI>& data) = 0;
    // The item's named values; false when none.
    virtual bool GetValues(CMyUnkPtr<CMyStrURLIEx>& values) = 0;
    // The maneuver code.
    virtual std::uint32_t GetCode() = 0;
    // The route part (stop leg) the item belongs to.
    virtual std::uint32_t GetStopIndex() = 0;
    virtual CMyUnknownI* GetUnknown() = 0;

  protected:
    CRouteItemI() = default;
    CRouteItemI(const CRouteItemI&) = default;
    CRouteItemI& operator=(const CRouteItemI&) = default;
    virtual ~CRouteItemI() = default;
};

class CItemsCollectionI
{
  public:
    virtual std::uint32_t GetCount() = 0;
    // Item index into the caller's pair; false (pair untouched) when index >= count.
    virtual bool GetItem(std::uint32_t index, CMyUnkPtr<CRouteItemI>& item) = 0;
    virtual CMyUnknownI* GetUnknown() = 0;

  protected:
    CItemsCollectionI() = default;
    CItemsCollectionI(const CItemsCollectionI&) = default;
    CItemsCollectionI& operator=(const CItemsCollectionI&) = default;
    virtual ~CItemsCollectionI() = default;
};

// The output's view of the items: the collection and the index of the item being written.
class CCurItemsCollectionI : public CItemsCollectionI
{
  public:
    virtual std::uint32_t GetCurrentIndex() = 0;
};
