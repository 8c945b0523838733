#pragma once

// A string generator: runs the token tree of one language expression for the item that the
// caller data describes and joins what the tokens produce into one string.

#include "core/CMyUnkPtr.h"

class CMyUnknownI;
class CLngStringI;

class CLngStringGeneratorI
{
  public:
    // Generates the string; callerData is handed to every token unchanged. Failures of the tokens
    // pass on to the caller (std::runtime_error, std::bad_alloc).
    virtual void Generate(void* callerData, CMyUnkPtr<CLngStringI>& string) = 0;
    virtual CMyUnknownI* GetUnknown() = 0;

  protected:
    virtual ~CLngStringGeneratorI() = default;
};
