#pragma once

// CTrackCancelBreaker: the generator's cancel and progress interface over the host's cancel
// tracker and the step progressor it may carry. An agent makes one on the stack for each Execute,
// hands it to the generator for every route (which asks only IsCancelled) and drives the step
// progressor itself; End hides the progressor and lets the host objects go.
//
//   CTrackCancelBreaker breaker(tracker);          // tracker may be null
//   breaker.StartProgress(0, routeCount + 1, 1);
//   for (...) { if (breaker.IsCancelled()) break; generator->Generate(path, &breaker, {}); ... }
//   breaker.End();                                  // also done by the destructor

#include "generator/CGenericBrkI.h"
#include "host/solver/CancelTracker.h"
#include "platform/com/ComPtr.h"

#include <cstdint>

class CTrackCancelBreaker final : public CGenericBrkI
{
  public:
    // Holds the tracker (none: never cancelled, no progress). With a tracker: takes its
    // progressor, turns the tracker's cancel-on-click option off, and keeps the progressor's step
    // face when it has one.
    explicit CTrackCancelBreaker(rovadel::host::ICancelTracker* tracker) noexcept;
    ~CTrackCancelBreaker() override;
    CTrackCancelBreaker(const CTrackCancelBreaker&) = delete;
    CTrackCancelBreaker& operator=(const CTrackCancelBreaker&) = delete;

    // True only when the tracker's Continue succeeds and answers other than VARIANT_TRUE; a
    // failing Continue does not cancel.
    bool IsCancelled() override;
    // With a step progressor: its range and step, position 0, shown. Otherwise nothing.
    void StartProgress(std::int32_t minimum, std::int32_t maximum, std::int32_t step) override;
    // With a step progressor: its message (null: the empty text).
    void SetProgressMessage(const char16_t* message) override;
    // With a step progressor: one step on.
    void StepProgress() override;

    // Hides the progressor and releases the tracker, the progressor and its step face. Later calls
    // do nothing; the breaker then neither cancels nor shows progress.
    void End() noexcept;

    // The held step progressor (null when the tracker has none), for the agents' own settings.
    rovadel::host::IStepProgressor* GetStepProgressor() const noexcept
    {
        return m_stepProgressor.Get();
    }

  private:
    ComPtr<rovadel::host::ICancelTracker> m_tracker;
    ComPtr<rovadel::host::IProgressor> m_progressor;
    ComPtr<rovadel::host::IStepProgressor> m_stepProgressor;
};
