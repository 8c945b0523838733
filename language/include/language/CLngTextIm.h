#pragma once

// CLngTextIm: a generated text, strings with their tags in the order added.

#include "core/CMyArray.h"
#include "core/CMyUnkPtr.h"
#include "language/CLngStringI.h"
#include "language/CLngTextI.h"

#include <cstdint>

class CLngTextIm : public CLngTextI
{
  public:
    CLngTextIm() = default;
    ~CLngTextIm() override;

    std::uint32_t GetCount() override;
    bool GetString(std::uint32_t index, CMyUnkPtr<CLngStringI>& string) override;
    bool GetTag(std::uint32_t index, std::uint32_t& tag) override;

    // Appends string under tag; throws std::bad_alloc.
    void Add(std::uint32_t tag, const CMyUnkPtr<CLngStringI>& string);

  private:
    struct SEntry
    {
        CMyUnkPtr<CLngStringI> string;
        std::uint32_t tag = 0;
    };

    CMyArray<SEntry> m_entries;
};
