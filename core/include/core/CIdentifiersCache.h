#pragma once

// CIdentifiersCache: numbers texts densely from 0 in the order they are first seen. Made as
// CMyUnkWrap<CIdentifiersCache> (MakeMyUnk<CIdentifiersCache>()).

#include "core/CMyStrMap.h"
#include "core/CMyUnknown.h"

#include <cstdint>

class CIdentifiersCache
{
  public:
    CIdentifiersCache() noexcept;
    CIdentifiersCache(const CIdentifiersCache&) = delete;
    CIdentifiersCache& operator=(const CIdentifiersCache&) = delete;
    virtual ~CIdentifiersCache();

    // The number kept for text (exact comparison; null is the empty text), or a new one: the
    // count of texts so far. Throws std::bad_alloc when memory fails (nothing is entered then).
    std::uint32_t GetId(const char16_t* text);
    // The number kept for text without entering it: true and id, or false (id untouched).
    bool Find(const char16_t* text, std::uint32_t& id) const noexcept;
    // The count of texts numbered so far (the next number).
    std::uint32_t GetCount() const noexcept
    {
        return m_nextId;
    }

    virtual CMyUnknownI* GetUnknown() = 0;

  private:
    CMyStrMap<std::uint32_t> m_ids;
    std::uint32_t m_nextId = 0;
};
