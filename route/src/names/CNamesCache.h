#pragma once

// CNamesCache: the text pool of the road names: every distinct text once, told apart by their plain
// UTF-16 code units. Road names keep pointers to these texts, so the set only grows; it is
// emptied when the cache is freed. Create it with MakeMyUnk<CNamesCache>().

#include "core/CMyString.h"
#include "core/CMyUnknown.h"

#include <cstdint>
#include <functional>
#include <unordered_set>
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
    // Texts are found by their units, hashed: a lookup compares about one stored text.
    static std::u16string_view View(const CMyString& s) noexcept
    {
        return std::u16string_view(s.GetText(), s.GetUnitLength());
    }
    struct Hash
    {
        using is_transparent = void;
        std::size_t operator()(std::u16string_view text) const noexcept
        {
            return std::hash<std::u16string_view>()(text);
        }
        std::size_t operator()(const CMyString& text) const noexcept { return (*this)(View(text)); }
    };
    struct Equal
    {
        using is_transparent = void;
        bool operator()(const CMyString& a, const CMyString& b) const noexcept
        {
            return View(a) == View(b);
        }
        bool operator()(const CMyString& a, std::u16string_view b) const noexcept
        {
            return View(a) == b;
        }
        bool operator()(std::u16string_view a, const CMyString& b) const noexcept
        {
            return a == View(b);
        }
    };

    // Nodes stay where they are as the set grows, so the texts handed out stay valid.
    std::unordered_set<CMyString, Hash, Equal> m_texts;
};

// "" for an empty or null text (a static text, not stored); else the pool's copy of text.
const char16_t* InternText(CNamesCache& pool, const char16_t* text);
const char16_t* InternText(CNamesCache& pool, std::u16string_view text);
