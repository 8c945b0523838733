#pragma once

// CStringCache: texts kept by index for the text generation of one route (landmark names, item
// texts). Made as CMyUnkWrap<CStringCache> (MakeMyUnk<CStringCache>()); its last release frees
// every text.

#include "core/CMyString.h"
#include "core/CMyUnknown.h"

#include <cstdint>
#include <vector>

class CStringCache
{
  public:
    CStringCache() = default;
    CStringCache(const CStringCache&) = delete;
    CStringCache& operator=(const CStringCache&) = delete;
    virtual ~CStringCache();

    // Appends a copy of text (null: the empty text) and answers its index, the count before the
    // append. Throws std::bad_alloc when memory fails (nothing is appended then).
    std::uint32_t Append(const char16_t* text);
    // The text at index; null when index is not below the count.
    const char16_t* GetAt(std::uint32_t index) const noexcept;
    std::uint32_t GetCount() const noexcept
    {
        return static_cast<std::uint32_t>(m_texts.size());
    }
    // Releases every text; the count is 0.
    void Empty() noexcept;

    virtual CMyUnknownI* GetUnknown() = 0;

  private:
    std::vector<CMyString> m_texts;
};
