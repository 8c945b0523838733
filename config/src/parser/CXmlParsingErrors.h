#pragma once

// The errors raised while reading one configuration file, in the order raised.

#include "core/CMyArray.h"
#include "core/CMyString.h"

#include <cstdint>

class CMyUnknownI;

class CXmlParsingErrors
{
  public:
    virtual CMyUnknownI* GetUnknown() = 0;

    // Appends one record; a null message is stored as the empty text.
    void Add(const char16_t* message, const char16_t* context);
    void Clear() noexcept;

    std::uint32_t GetCount() const noexcept;
    // The message and context of record index; empty texts outside 0..count-1.
    const char16_t* GetMessage(std::int32_t index) const noexcept;
    const char16_t* GetContext(std::int32_t index) const noexcept;

  protected:
    CXmlParsingErrors() = default;
    virtual ~CXmlParsingErrors() = default;

  private:
    struct SRecord
    {
        CMyString message;
        CMyString context;
    };

    CMyArray<SRecord> m_records;
};
