#pragma once

// The cancel and progress interface a caller of generation hands in. The directions agents
// implement it over the host's cancel tracker; the generator itself calls only IsCancelled.

#include <cstdint>

class CGenericBrkI
{
  public:
    // True when the caller wants the run to stop.
    virtual bool IsCancelled() = 0;
    // Sets the range and step of the caller's progress display and shows it.
    virtual void StartProgress(std::int32_t minimum, std::int32_t maximum, std::int32_t step) = 0;
    virtual void SetProgressMessage(const char16_t* message) = 0;
    // Advances the progress display by one step.
    virtual void StepProgress() = 0;

  protected:
    CGenericBrkI() = default;
    CGenericBrkI(const CGenericBrkI&) = default;
    CGenericBrkI& operator=(const CGenericBrkI&) = default;
    virtual ~CGenericBrkI() = default;
};
