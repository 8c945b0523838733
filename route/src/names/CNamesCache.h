#pragma once

// CNamesCache: the text pool of the road names: every distinct text once, ordered by plain UTF-16
// code-unit comparison. Road names keep pointers to these texts, so the set only grows; it is
// emptied when the cache is freed. Create it with MakeMyUnk<CNamesCache>().

#include "core/CMyString.h"
#include "core/CMyUnknown.h"

#include <cstdint>
#include <set>
#include <string_view>

class CNamesCache
{
  public:
    CNamesCache() = default;
    CNamesCache(const CNamesCache&) = delete;
    CNamesCache& operator=(const CNamesCache&) = delete;

    // The stored copy of text (not empty), inserted when absent. Throws std::bad_alloc.
    const char16_t* Intern(std::u16string_view text);
    std::uint32_t GetCount() const noexcept { return static_cast<std::uint32_t>(m_texts.size()); }

    virtual CMyUnknownI* GetUnknown() = 0;

  protected:
    virtual ~CNamesCache() = default;

  private:
    struct Less
    {
        using is_transparent = void;
        static std::u16string_view View(const CMyString& s) noexcept
        {
            return std::u16string_view(s.GetText(), s.GetUnitLength());
        }
        bool operator()(const CMyString& a, const CMyString& b) const noexcept
        {
            return View(a) < View(b);
        }
        bool operator()(const CMyString& a, std::u16string_view b) const noexcept
        {
            return View(a) < b;
        }
        bool operator()(std::u16string_view a, const CMyString& b) const noexcept
        {
            return a < View(b);
        }
    };

    std::set<CMyString, Less> m_texts;
};

// "" for an empty or null text (a static text, not stored); else the pool's copy of text.
const char16_t* InternText(CNamesCache& pool, const char16_t* text);
const char16_t* InternText(CNamesCache& pool, std::u16string_view text);
