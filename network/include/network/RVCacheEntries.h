#pragma once

// The attribute entries of the per-solve caches: per attribute, one route item per route the
// solve-result reader visited, holding one value per route position.

#include "core/CMyArray.h"
#include "core/CMyString.h"

#include <cstdint>

// Route items start with room for 512 values and grow by 512.
inline constexpr std::int32_t kRVCacheValueBlock = 512;

template <class V> struct SRVCacheRouteItem
{
    std::uint32_t routeId = 0;
    CMyArray<V> values;
};

// A turn's value: whether the traversal result had the turn, its value, and the turn's element id.
struct SRVTurnValue
{
    std::uint8_t found = 0;
    double value = 0.0;
    std::uint32_t turnElementId = 0;
};

template <class V> struct SRVCacheAttributeEntry
{
    std::uint32_t columnIndex = 0; // the attribute's column in the wrapped traversal result
    CMyString name;                // a network attribute name
    CMyArray<SRVCacheRouteItem<V>> routes;
    std::int32_t lastPosition = -1; // -1 right after a new route item
    std::int32_t memoRouteId = -1;  // the last route looked up, and its item
    std::uint32_t memoItem = 0;
};

using SRVJunctionCacheEntry = SRVCacheAttributeEntry<double>;
using SRVTurnCacheEntry = SRVCacheAttributeEntry<SRVTurnValue>;

// The route item of routeId among routes, remembered in memoRouteId and memoItem; null when the
// cache never saw that route.
template <class Item>
Item* FindRVCacheRouteItem(CMyArray<Item>& routes,
                           std::int32_t& memoRouteId,
                           std::uint32_t& memoItem,
                           std::uint32_t routeId)
{
    if (memoRouteId == static_cast<std::int32_t>(routeId) &&
        memoItem < static_cast<std::uint32_t>(routes.GetSize()) &&
        routes[static_cast<std::int32_t>(memoItem)].routeId == routeId)
        return &routes[static_cast<std::int32_t>(memoItem)];
    for (std::int32_t i = 0; i < routes.GetSize(); ++i)
    {
        if (routes[i].routeId == routeId)
        {
            memoRouteId = static_cast<std::int32_t>(routeId);
            memoItem = static_cast<std::uint32_t>(i);
            return &routes[i];
        }
    }
    return nullptr;
}

// Appends a route item for routeId: its values take room for a block and hold one value.
template <class V>
SRVCacheRouteItem<V>& AppendRVCacheRouteItem(SRVCacheAttributeEntry<V>& entry,
                                             std::uint32_t routeId)
{
    SRVCacheRouteItem<V> item;
    item.routeId = routeId;
    item.values.SetSize(kRVCacheValueBlock, kRVCacheValueBlock);
    item.values.SetSize(1);
    const std::int32_t at = entry.routes.Add(std::move(item));
    return entry.routes[at];
}
