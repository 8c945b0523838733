#pragma once

// Owners of automation values: a BSTR and a VARIANT that free themselves, a BSTR made from UTF-16
// text, and a BSTR of constant text that needs no allocation.

#include "platform/com/Automation.h"

#include <cstddef>
#include <cstdint>
#include <new>
#include <string_view>
#include <utility>

namespace rovadel::com
{
// A new BSTR holding text; throws std::bad_alloc.
inline BSTR NewBstr(std::u16string_view text)
{
    BSTR b = SysAllocStringLen(text.data(), static_cast<std::uint32_t>(text.size()));
    if (b == nullptr)
        throw std::bad_alloc();
    return b;
}

// The text of text, up to its length (empty for null).
inline std::u16string_view BstrView(BSTR text) noexcept
{
    return text == nullptr ? std::u16string_view() : std::u16string_view(text, SysStringLen(text));
}

// Owns one BSTR: null, a copy of a text, or what a call wrote through Put().
class BstrOwner
{
  public:
    BstrOwner() noexcept = default;
    // A copy of text; throws std::bad_alloc.
    explicit BstrOwner(std::u16string_view text) : m_b(NewBstr(text)) {}
    ~BstrOwner() { SysFreeString(m_b); }
    BstrOwner(const BstrOwner&) = delete;
    BstrOwner& operator=(const BstrOwner&) = delete;

    operator BSTR() const noexcept { return m_b; }
    BSTR Get() const noexcept { return m_b; }
    // The text; empty for null.
    std::u16string_view View() const noexcept
    {
        return m_b == nullptr ? std::u16string_view() : std::u16string_view(m_b, SysStringLen(m_b));
    }
    // The text up to its first NUL; "" for null.
    const char16_t* Text() const noexcept { return m_b != nullptr ? m_b : u""; }
    // Whether there is no text before the first NUL (null included).
    bool IsEmpty() const noexcept { return m_b == nullptr || m_b[0] == u'\0'; }
    // Frees the text held and answers the slot for an out-parameter.
    BSTR* Put() noexcept
    {
        SysFreeString(std::exchange(m_b, nullptr));
        return &m_b;
    }
    // Hands the text to the caller, leaving the owner null.
    [[nodiscard]] BSTR Detach() noexcept { return std::exchange(m_b, nullptr); }

  private:
    BSTR m_b = nullptr;
};

// A BSTR of constant text, laid out as SysAllocString lays one out (the byte length, then the text
// and a NUL), for in-parameters: a callee reads those and never frees or changes them, so a name
// passed on every call needs no allocation. Declare it constexpr with static storage:
//   constexpr ConstBstr kLength(u"Length");
// It must never reach SysFreeString, an owner or an out-parameter.
template <std::size_t N> class ConstBstr
{
    static_assert(N >= 1, "a literal with its NUL");

  public:
    constexpr ConstBstr(const char16_t (&text)[N]) noexcept
        : m_bytes(static_cast<std::uint32_t>((N - 1) * sizeof(char16_t))), m_text{}
    {
        static_assert(offsetof(ConstBstr, m_text) == sizeof(std::uint32_t),
                      "the text follows its length as in an allocated BSTR");
        for (std::size_t i = 0; i < N; ++i)
            m_text[i] = text[i];
    }

    // The BSTR; callees take in-parameters as non-const BSTR but only read them.
    operator BSTR() const noexcept { return const_cast<BSTR>(m_text); }
    constexpr std::u16string_view View() const noexcept { return {m_text, N - 1}; }
    constexpr const char16_t* Text() const noexcept { return m_text; }

  private:
    std::uint32_t m_bytes;
    char16_t m_text[N];
};

// Owns one VARIANT, cleared on destruction.
class VariantOwner
{
  public:
    VariantOwner() noexcept { VariantInit(&m_v); }
    ~VariantOwner() { VariantClear(&m_v); }
    VariantOwner(const VariantOwner&) = delete;
    VariantOwner& operator=(const VariantOwner&) = delete;

    VARIANT* Get() noexcept { return &m_v; }
    const VARIANT& operator*() const noexcept { return m_v; }
    const VARIANT* operator->() const noexcept { return &m_v; }
    // Clears the value held and answers the slot for an out-parameter.
    VARIANT* Put() noexcept
    {
        VariantClear(&m_v);
        return &m_v;
    }

  private:
    VARIANT m_v;
};
} // namespace rovadel::com
