#pragma once

// The face through which the "String" token reads string n of the token that is expanding a text
// of its own over a list of strings (signposts, cross names).

#include <cstdint>

class CLngTokenStringReaderI
{
  public:
    // String n of the strings being expanded; false when there is none. The text stays valid
    // until the next GetString call on the same reader.
    virtual bool GetString(std::uint32_t n, const char16_t*& text) = 0;

  protected:
    virtual ~CLngTokenStringReaderI() = default;
};
