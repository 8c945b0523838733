#pragma once

// CDirSimpleBreaker: a cancel breaker over another one (which may be absent) that remembers the
// first true answer. Once it has answered true it answers true without asking again, so a run
// that saw a cancel at one point sees it at every later point.
//
// The progress operations pass to the wrapped breaker unchanged.

#include "generator/CGenericBrkI.h"

#include <cstdint>

class CDirSimpleBreaker final : public CGenericBrkI
{
  public:
    explicit CDirSimpleBreaker(CGenericBrkI* wrapped) noexcept : m_wrapped(wrapped) {}

    bool IsCancelled() override;
    void StartProgress(std::int32_t minimum, std::int32_t maximum, std::int32_t step) override;
    void SetProgressMessage(const char16_t* message) override;
    void StepProgress() override;

  private:
    CGenericBrkI* m_wrapped;
    std::uint32_t m_cancelled = 0;
};
