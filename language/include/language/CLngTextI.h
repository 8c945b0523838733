#pragma once

// A generated text: strings with their tags (the kind of string as the directions output assigns
// it), in the order added.

#include "core/CMyUnkPtr.h"

#include <cstdint>

class CMyUnknownI;
class CLngStringI;

class CLngTextI
{
  public:
    virtual std::uint32_t GetCount() = 0;
    // String number index; false (string untouched) when index is not below the count.
    virtual bool GetString(std::uint32_t index, CMyUnkPtr<CLngStringI>& string) = 0;
    // The tag of string number index; false (tag untouched) when index is not below the count.
    virtual bool GetTag(std::uint32_t index, std::uint32_t& tag) = 0;
    virtual CMyUnknownI* GetUnknown() = 0;

  protected:
    virtual ~CLngTextI() = default;
};
