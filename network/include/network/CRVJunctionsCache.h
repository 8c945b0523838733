#pragma once

// CRVJunctionsCache: per solve, the values the traversal result holds for the junctions of every
// route, per attribute (avoided restrictions), by route position. The solve-result reader records
// them while it builds the routes; the directions network pushes one route's values into its
// evaluators when it is given that route.

#include "core/CMyArray.h"
#include "core/CMyUnkPtr.h"
#include "core/CMyUnknown.h"
#include "network/CRVResultWrap.h"
#include "network/RVCacheEntries.h"

#include <cstdint>

class CRVJunctionsCache
{
  public:
    explicit CRVJunctionsCache(const CMyUnkPtr<CRVResultWrap>& wrap = {});
    virtual ~CRVJunctionsCache();
    CRVJunctionsCache(const CRVJunctionsCache&) = delete;
    CRVJunctionsCache& operator=(const CRVJunctionsCache&) = delete;

    // Keeps wrap, whose junction columns AddJunction reads.
    void SetResultWrap(const CMyUnkPtr<CRVResultWrap>& wrap) { m_wrap = wrap; }
    // Drops the wrap (after the last route of a solve was read); the values stay.
    void ReleaseResultWrap() noexcept { m_wrap.Release(); }
    const CMyUnkPtr<CRVResultWrap>& GetResultWrap() const noexcept { return m_wrap; }

    // Appends an entry for attribute name, whose values are the wrap's junction column
    // columnIndex.
    void AddAttribute(std::uint32_t columnIndex, const CMyString& name);

    // Records, for every entry, the value of the junction key at position p of route routeId: the
    // wrap's column value at the junction's row, or 0.0 when the traversal result lacks it.
    // Position 0 starts a new route item. Throws std::bad_alloc.
    void AddJunction(const SRVElementKey& key, std::uint32_t routeId, std::uint32_t p);

    CMyArray<SRVJunctionCacheEntry>& GetEntries() noexcept { return m_entries; }
    const CMyArray<SRVJunctionCacheEntry>& GetEntries() const noexcept { return m_entries; }

    // The counting face.
    virtual CMyUnknownI* GetUnknown() = 0;

  private:
    CMyArray<SRVJunctionCacheEntry> m_entries;
    CMyUnkPtr<CRVResultWrap> m_wrap;
};
