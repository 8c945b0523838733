#pragma once

// The optional value that generating the texts of one direction item hands back to the output
// (the maneuver type a token decided while it generated).

#include <cstdint>

class CMyUnknownI;

class CStringGenerationDataI
{
  public:
    // The value last set; false while nothing was set.
    virtual bool GetValue(std::uint32_t& value) = 0;
    // Stores the value and marks it set; a later call overwrites it.
    virtual void SetValue(std::uint32_t value) = 0;
    virtual CMyUnknownI* GetUnknown() = 0;

  protected:
    virtual ~CStringGenerationDataI() = default;
};
