/*
 * Polls the wrapped breaker until its first true answer, which m_cancelled then keeps for the
 * object's lifetime. Without a wrapped breaker the answer is false and the progress calls do
 * nothing.
 */
#include "pipeline/CDirSimpleBreaker.h"

bool CDirSimpleBreaker::IsCancelled()
{
    if (m_cancelled != 0)
        return true;
    if (m_wrapped != nullptr && m_wrapped->IsCancelled())
        m_cancelled = 1;
    return m_cancelled != 0;
}

void CDirSimpleBreaker::StartProgress(std::int32_t minimum, std::int32_t maximum, std::int32_t step)
{
    if (m_wrapped != nullptr)
        m_wrapped->StartProgress(minimum, maximum, step);
}

void CDirSimpleBreaker::SetProgressMessage(const char16_t* message)
{
    if (m_wrapped != nullptr)
        m_wrapped->SetProgressMessage(message);
}

void CDirSimpleBreaker::StepProgress()
{
    if (m_wrapped != nullptr)
        m_wrapped->StepProgress();
}
