#pragma once

// CRVTurnsCache: per solve, the values the traversal result holds for the turns of every route,
// per attribute (avoided restrictions), by route position, with the turns' element ids. The
// solve-result reader raises the new-route flag before each route and records the turns while it
// builds the route; the directions network pushes one route's values into its evaluators.

#include "core/CMyArray.h"
#include "core/CMyUnkPtr.h"
#include "core/CMyUnknown.h"
#include "network/CRVResultWrap.h"
#include "network/RVCacheEntries.h"

#include <cstdint>

class CRVTurnsCache
{
  public:
    CRVTurnsCache();
    virtual ~CRVTurnsCache();
    CRVTurnsCache(const CRVTurnsCache&) = delete;
    CRVTurnsCache& operator=(const CRVTurnsCache&) = delete;

    // Keeps wrap, whose turn columns AddTurn reads, and raises the new-route flag.
    void SetResultWrap(const CMyUnkPtr<CRVResultWrap>& wrap);
    // Drops the wrap (after the last route of a solve was read); the values stay.
    void ReleaseResultWrap() noexcept { m_wrap.Release(); }
    const CMyUnkPtr<CRVResultWrap>& GetResultWrap() const noexcept { return m_wrap; }

    // Raised: the next AddTurn starts a new route item in every entry.
    void SetNewRoute(bool newRoute) noexcept { m_newRoute = newRoute ? 1u : 0u; }
    bool IsNewRoute() const noexcept { return m_newRoute != 0; }

    // Appends an entry for attribute name, whose values are the wrap's turn column columnIndex.
    void AddAttribute(std::uint32_t columnIndex, const CMyString& name);

    // Records, for every entry, the turn key at position p of route routeId: {found, the wrap's
    // column value at the turn's row, the key's element id}, or found 0 and value 0 when the
    // traversal result lacks the turn. Clears the new-route flag. Throws std::bad_alloc.
    void AddTurn(const SRVElementKey& key, std::uint32_t routeId, std::uint32_t p);

    CMyArray<SRVTurnCacheEntry>& GetEntries() noexcept { return m_entries; }
    const CMyArray<SRVTurnCacheEntry>& GetEntries() const noexcept { return m_entries; }

    // The counting face.
    virtual CMyUnknownI* GetUnknown() = 0;

  private:
    CMyArray<SRVTurnCacheEntry> m_entries;
    CMyUnkPtr<CRVResultWrap> m_wrap;
    std::uint32_t m_newRoute = 0;
};
