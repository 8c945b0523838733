/*
 * Collects, for each attribute column added, the turn values of one route after another, indexed
 * by position. SetResultWrap supplies the wrap that values are read from and sets m_newRoute,
 * which makes the next AddTurn open a new route item in each entry. Later turns go into the last
 * item, and a changed routeId alone opens none, so SetResultWrap has to come before each route's
 * first turn.
 */
#include "network/CRVTurnsCache.h"

#include <cassert>

CRVTurnsCache::CRVTurnsCache() = default;

CRVTurnsCache::~CRVTurnsCache() = default;

void CRVTurnsCache::SetResultWrap(const CMyUnkPtr<CRVResultWrap>& wrap)
{
    m_wrap = wrap;
    m_newRoute = 1;
}

void CRVTurnsCache::AddAttribute(std::uint32_t columnIndex, const CMyString& name)
{
    SRVTurnCacheEntry entry;
    entry.columnIndex = columnIndex;
    entry.name = name;
    m_entries.Add(std::move(entry));
}

void CRVTurnsCache::AddTurn(const SRVElementKey& key, std::uint32_t routeId, std::uint32_t p)
{
    const CRVResultWrap* wrap = m_wrap.Get();
    std::uint32_t at = 0;
    const bool found = wrap != nullptr && wrap->FindTurn(key.traversalId, &at);
    for (SRVTurnCacheEntry& entry : m_entries)
    {
        // An entry added after the route began has no item yet and opens its first one here.
        if (m_newRoute != 0 || entry.routes.IsEmpty())
        {
            AppendRVCacheRouteItem(entry, routeId);
            entry.lastPosition = -1;
        }
        SRVTurnValue value;
        value.turnElementId = static_cast<std::uint32_t>(key.elementId);
        if (found)
        {
            assert(entry.columnIndex <
                   static_cast<std::uint32_t>(wrap->GetColumns(ERVColumnSet::Turn).GetSize()));
            value.found = 1;
            value.value =
                wrap->GetColumnValue(ERVColumnSet::Turn, entry.columnIndex,
                                     wrap->GetTurns()[static_cast<std::int32_t>(at)].valueRow);
        }
        auto& item = entry.routes[entry.routes.GetSize() - 1];
        // Positions may skip ahead: p = 4 with 2 values held grows the array to 5.
        if (p >= static_cast<std::uint32_t>(item.values.GetSize()))
            item.values.SetSize(static_cast<std::int32_t>(p) + 1);
        item.values[static_cast<std::int32_t>(p)] = value;
        entry.lastPosition = static_cast<std::int32_t>(p);
    }
    // Cleared only after the loop, since every entry has to see the flag.
    m_newRoute = 0;
}
