#pragma once

// qm::BString: the host core library's BSTR string. It owns one BSTR (null, or a length-prefixed
// UTF-16 text) and copies it on copy; a null BSTR equals an empty one. Find and equality compare
// code units exactly (no case folding), as the host's string class does.

#include "platform/com/Automation.h"
#include "platform/com/AutomationOwners.h"

#include <cstdint>
#include <string_view>
#include <utility>

namespace qm
{
class BString
{
  public:
    BString() noexcept = default;
    // A copy of text; throws std::bad_alloc.
    BString(std::u16string_view text) : m_b(text) {}
    BString(const char16_t* text) : m_b(std::u16string_view(text != nullptr ? text : u"")) {}
    BString(const BString& other)
    {
        if (other.m_b.Get() != nullptr)
            *m_b.Put() = rovadel::com::NewBstr(other.View());
    }
    BString(BString&& other) noexcept { *m_b.Put() = other.Detach(); }
    BString& operator=(const BString& other)
    {
        if (this != &other)
        {
            BString copy(other);
            *this = std::move(copy);
        }
        return *this;
    }
    BString& operator=(BString&& other) noexcept
    {
        if (this != &other)
            *m_b.Put() = other.Detach();
        return *this;
    }
    BString& operator=(std::u16string_view text)
    {
        BString copy(text);
        return *this = std::move(copy);
    }
    BString& operator=(const char16_t* text)
    {
        BString copy(text);
        return *this = std::move(copy);
    }

    // Takes over b (which the caller allocated) without copying it.
    void Attach(BSTR b) noexcept { *m_b.Put() = b; }
    // Hands the BSTR to the caller, leaving this string null.
    [[nodiscard]] BSTR Detach() noexcept { return m_b.Detach(); }
    // A new copy of the BSTR for an out-parameter (null for a null string); throws std::bad_alloc.
    BSTR Copy() const { return m_b.Get() == nullptr ? nullptr : rovadel::com::NewBstr(View()); }
    // Frees the text and answers the slot for an out-parameter of a host call.
    BSTR* Put() noexcept { return m_b.Put(); }

    operator BSTR() const noexcept { return m_b.Get(); }
    BSTR Get() const noexcept { return m_b.Get(); }
    // The text (all of it, NULs included); empty for null.
    std::u16string_view View() const noexcept { return m_b.View(); }
    // The text up to its first NUL; "" for null.
    const char16_t* c_str() const noexcept { return m_b.Text(); }
    std::uint32_t Length() const noexcept { return static_cast<std::uint32_t>(View().size()); }
    bool IsEmpty() const noexcept { return View().empty(); }

    // The position of the first occurrence of text at or after start, or -1. An empty text is
    // found at start (when start is within the string).
    std::int32_t Find(std::u16string_view text, std::uint32_t start = 0) const noexcept
    {
        const std::size_t at = View().find(text, start);
        return at == std::u16string_view::npos ? -1 : static_cast<std::int32_t>(at);
    }

    friend bool operator==(const BString& a, const BString& b) noexcept
    {
        return a.View() == b.View();
    }
    friend bool operator==(const BString& a, std::u16string_view b) noexcept
    {
        return a.View() == b;
    }
    friend bool operator==(const BString& a, const char16_t* b) noexcept
    {
        return a.View() == std::u16string_view(b != nullptr ? b : u"");
    }

  private:
    rovadel::com::BstrOwner m_b;
};
} // namespace qm
