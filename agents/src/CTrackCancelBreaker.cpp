#include "CTrackCancelBreaker.h"

#include "platform/com/Automation.h"

using rovadel::host::ICancelTracker;

CTrackCancelBreaker::CTrackCancelBreaker(ICancelTracker* tracker) noexcept : m_tracker(tracker)
{
    if (!m_tracker)
        return;
    // Cancellation reaches an agent through Continue alone: the option the host lists before its
    // progressor getter (cancel on click) is switched off for the run.
    static_cast<void>(m_tracker->get_Progressor(m_progressor.Put()));
    static_cast<void>(m_tracker->put_CancelOnClick(VARIANT_FALSE));
    if (m_progressor)
        static_cast<void>(m_progressor.As(m_stepProgressor));
}

CTrackCancelBreaker::~CTrackCancelBreaker() { End(); }

bool CTrackCancelBreaker::IsCancelled()
{
    if (!m_tracker)
        return false;
    VARIANT_BOOL proceed = VARIANT_TRUE;
    return SUCCEEDED(m_tracker->Continue(&proceed)) && proceed != VARIANT_TRUE;
}

void CTrackCancelBreaker::StartProgress(std::int32_t minimum,
                                        std::int32_t maximum,
                                        std::int32_t step)
{
    if (!m_stepProgressor)
        return;
    m_stepProgressor->put_MinRange(minimum);
    m_stepProgressor->put_MaxRange(maximum);
    m_stepProgressor->put_StepValue(step);
    m_stepProgressor->put_Position(0);
    m_stepProgressor->Show();
}

void CTrackCancelBreaker::SetProgressMessage(const char16_t* message)
{
    if (!m_stepProgressor)
        return;
    // A message that cannot be copied is left out: progress text is no reason to stop a run.
    BSTR text = SysAllocString(message != nullptr ? message : u"");
    if (text == nullptr)
        return;
    m_stepProgressor->put_Message(text);
    SysFreeString(text);
}

void CTrackCancelBreaker::StepProgress()
{
    if (m_stepProgressor)
        m_stepProgressor->Step();
}

void CTrackCancelBreaker::End() noexcept
{
    if (m_progressor)
        m_progressor->Hide();
    m_stepProgressor.Reset();
    m_progressor.Reset();
    m_tracker.Reset();
}
