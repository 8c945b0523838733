/*
 * Caches junction attribute values by route and position. AddAttribute registers a column of the
 * wrapped result, and AddJunction then writes one value into each registered entry, so attributes
 * have to be added before the junctions they are to cover. Position 0 opens a new route item, and
 * later positions extend the last one.
 */
#include "network/CRVJunctionsCache.h"

#include <cassert>

CRVJunctionsCache::CRVJunctionsCache(const CMyUnkPtr<CRVResultWrap>& wrap) : m_wrap(wrap) {}

CRVJunctionsCache::~CRVJunctionsCache() = default;

void CRVJunctionsCache::AddAttribute(std::uint32_t columnIndex, const CMyString& name)
{
    SRVJunctionCacheEntry entry;
    entry.columnIndex = columnIndex;
    entry.name = name;
    m_entries.Add(std::move(entry));
}

void CRVJunctionsCache::AddJunction(const SRVElementKey& key,
                                    std::uint32_t routeId,
                                    std::uint32_t p)
{
    const CRVResultWrap* wrap = m_wrap.Get();
    std::uint32_t at = 0;
    // One lookup serves all entries, since they differ only in the column they read.
    const bool found = wrap != nullptr && wrap->FindJunction(key.traversalId, &at);
    for (SRVJunctionCacheEntry& entry : m_entries)
    {
        // A junction route starts at position 0.
        if (p == 0 || entry.routes.IsEmpty())
            AppendRVCacheRouteItem(entry, routeId);
        // A junction the result does not hold is stored as 0.
        double value = 0.0;
        if (found)
        {
            assert(entry.columnIndex <
                   static_cast<std::uint32_t>(wrap->GetColumns(ERVColumnSet::Junction).GetSize()));
            value =
                wrap->GetColumnValue(ERVColumnSet::Junction, entry.columnIndex,
                                     wrap->GetJunctions()[static_cast<std::int32_t>(at)].valueRow);
        }
        auto& item = entry.routes[entry.routes.GetSize() - 1];
        if (p >= static_cast<std::uint32_t>(item.values.GetSize()))
            item.values.SetSize(static_cast<std::int32_t>(p) + 1);
        item.values[static_cast<std::int32_t>(p)] = value;
        entry.lastPosition = static_cast<std::int32_t>(p);
    }
}
