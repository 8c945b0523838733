/*
 * Keeps path attributes and, per attribute, one item for each route with its values and totals.
 * AddAttribute comes first and answers the attribute's index; AppendRouteItem then opens a route,
 * and FindRouteItem looks one up with the help of the attribute's memo fields.
 */
#include "network/CRVPathCache.h"

CRVPathCache::CRVPathCache(const CMyUnkPtr<CRVResultWrap>& wrap) : m_wrap(wrap) {}

CRVPathCache::~CRVPathCache() = default;

std::int32_t CRVPathCache::AddAttribute(std::int32_t columnIndex,
                                        double factor,
                                        const CMyString& name,
                                        bool accumulated)
{
    SRVPathCacheAttribute attribute;
    attribute.columnIndex = columnIndex;
    attribute.factor = factor;
    attribute.name = name;
    attribute.accumulated = accumulated ? 1u : 0u;
    return m_attributes.Add(std::move(attribute));
}

SRVPathRouteItem& CRVPathCache::AppendRouteItem(SRVPathCacheAttribute& attribute,
                                                std::uint32_t routeId)
{
    SRVPathRouteItem item;
    item.routeId = routeId;
    for (CMyArray<double>* values : {&item.values, &item.totals})
    {
        values->SetSize(kRVCacheValueBlock, kRVCacheValueBlock);
        // A new route starts with one element in both arrays.
        values->SetSize(1);
    }
    const std::int32_t at = attribute.routes.Add(std::move(item));
    // No position of the new route has been written yet.
    attribute.lastPosition = -1;
    // Refers to the stored element, since the local item was moved from.
    return attribute.routes[at];
}

SRVPathRouteItem* CRVPathCache::FindRouteItem(SRVPathCacheAttribute& attribute,
                                              std::uint32_t routeId)
{
    return FindRVCacheRouteItem(attribute.routes, attribute.memoRouteId, attribute.memoItem,
                                routeId);
}
