#pragma once

// A generated string: the text one string generator produced, fixed after construction.

#include <cstdint>

class CMyUnknownI;

class CLngStringI
{
  public:
    // The NUL-terminated text; never null (an empty string is "").
    virtual const char16_t* GetText() = 0;
    virtual CMyUnknownI* GetUnknown() = 0;

  protected:
    virtual ~CLngStringI() = default;
};
