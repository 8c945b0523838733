#pragma once

// The argument containers of tokens: the token list of a reference or group, and the integer
// literal argument of a reference.

#include "core/CMyArray.h"
#include "core/CMyUnkPtr.h"
#include "language/CLngTokenI.h"

#include <cstdint>

class CMyUnknownI;

// Tokens in expression order. A reference or group has a few: the first ones are kept in the
// collection itself, the rest in an array.
class CLngTokenColl
{
  public:
    CLngTokenColl() = default;
    CLngTokenColl(const CLngTokenColl&) = delete;
    CLngTokenColl& operator=(const CLngTokenColl&) = delete;
    virtual ~CLngTokenColl() = default;

    // Appends a counted reference to token; throws std::bad_alloc.
    void Add(const CMyUnkPtr<CLngTokenI>& token) { Add(token, 0); }
    // The same, where the collection is to hold about expected tokens: the array's first buffer
    // holds all of them that the collection does not keep itself.
    void Add(const CMyUnkPtr<CLngTokenI>& token, std::uint32_t expected)
    {
        if (m_count < kKept)
        {
            m_kept[m_count] = token;
            ++m_count;
            return;
        }
        if (m_more.GetCapacity() == 0 && expected > kKept + 1)
        {
            m_more.SetSize(static_cast<std::int32_t>(expected - kKept));
            m_more.SetSize(1);
            m_more[0] = token;
        }
        else
            m_more.Add(token);
        ++m_count;
    }
    std::uint32_t GetCount() const noexcept { return m_count; }
    // Token i, below the count.
    const CMyUnkPtr<CLngTokenI>& operator[](std::uint32_t i) const noexcept
    {
        return i < kKept ? m_kept[i] : m_more[static_cast<std::int32_t>(i - kKept)];
    }

    virtual CMyUnknownI* GetUnknown() = 0;

  private:
    static constexpr std::uint32_t kKept = 4;
    CMyUnkPtr<CLngTokenI> m_kept[kKept];
    std::uint32_t m_count = 0;
    CMyArray<CMyUnkPtr<CLngTokenI>> m_more;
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
