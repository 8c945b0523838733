#pragma once

// The argument containers of tokens: the token list of a reference or group, and the integer
// literal argument of a reference.

#include "core/CMyArray.h"
#include "core/CMyUnkPtr.h"
#include "language/CLngTokenI.h"

#include <cstdint>

class CMyUnknownI;

// Tokens in expression order.
class CLngTokenColl
{
  public:
    CLngTokenColl() = default;
    CLngTokenColl(const CLngTokenColl&) = delete;
    CLngTokenColl& operator=(const CLngTokenColl&) = delete;
    virtual ~CLngTokenColl() = default;

    // Appends a counted reference to token; throws std::bad_alloc.
    void Add(const CMyUnkPtr<CLngTokenI>& token) { m_items.Add(token); }
    // The same, where the collection is to hold about expected tokens: an empty one's first
    // buffer holds them all, instead of growing on the second.
    void Add(const CMyUnkPtr<CLngTokenI>& token, std::uint32_t expected)
    {
        if (m_items.GetCapacity() == 0 && expected > 1)
        {
            m_items.SetSize(static_cast<std::int32_t>(expected));
            m_items.SetSize(1);
            m_items[0] = token;
            return;
        }
        m_items.Add(token);
    }
    std::uint32_t GetCount() const noexcept
    {
        return static_cast<std::uint32_t>(m_items.GetSize());
    }
    // Token i, below the count.
    const CMyUnkPtr<CLngTokenI>& operator[](std::uint32_t i) const noexcept
    {
        return m_items[static_cast<std::int32_t>(i)];
    }

    virtual CMyUnknownI* GetUnknown() = 0;

  private:
    CMyArray<CMyUnkPtr<CLngTokenI>> m_items;
};

// An integer literal argument.
class CLngTokenNumeric
{
  public:
    explicit CLngTokenNumeric(std::int32_t value) noexcept : m_value(value) {}
    CLngTokenNumeric(const CLngTokenNumeric&) = delete;
    CLngTokenNumeric& operator=(const CLngTokenNumeric&) = delete;
    virtual ~CLngTokenNumeric() = default;

    std::int32_t GetValue() const noexcept { return m_value; }

    virtual CMyUnknownI* GetUnknown() = 0;

  private:
    std::int32_t m_value;
};
