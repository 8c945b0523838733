#pragma once

// The host's cancel tracker and its progressors, as long-running calls (solves, directions) drive
// them. Conventions: a null out pointer gives E_POINTER; methods never throw.

#include "host/SolverIds.h"
#include "platform/com/Automation.h"
#include "platform/com/IUnknown.h"

#include <cstdint>

namespace rovadel::host
{
// A progressor: a message and steps.
struct IProgressor : IUnknown
{
    ROVADEL_INTERFACE(IProgressor, ids::kIidProgressor);

    virtual HRESULT get_Message(BSTR* message) = 0;
    virtual HRESULT put_Message(BSTR message) = 0;
    virtual HRESULT Show() = 0;
    // Advances the position by the step value (capped at the maximum range).
    virtual HRESULT Step() = 0;
    virtual HRESULT Hide() = 0;
};

// A progressor with a range: position runs from the minimum to the maximum range.
struct IStepProgressor : IProgressor
{
    ROVADEL_INTERFACE(IStepProgressor, ids::kIidStepProgressor);

    virtual HRESULT put_MinRange(std::int32_t value) = 0;
    virtual HRESULT put_MaxRange(std::int32_t value) = 0;
    virtual HRESULT put_StepValue(std::int32_t value) = 0;
    virtual HRESULT put_Position(std::int32_t value) = 0;
    virtual HRESULT get_MinRange(std::int32_t* value) = 0;
    virtual HRESULT get_MaxRange(std::int32_t* value) = 0;
    virtual HRESULT get_StepValue(std::int32_t* value) = 0;
    virtual HRESULT get_Position(std::int32_t* value) = 0;
    // VARIANT_TRUE between Show and Hide.
    virtual HRESULT get_IsVisible(VARIANT_BOOL* visible) = 0;
    // How many times Step was called since creation.
    virtual HRESULT get_StepCount(std::int32_t* count) = 0;
};

// A cancel tracker. Continue answers VARIANT_FALSE once Cancel was called (until Reset), or once
// the number of Continue calls set by put_CancelAfter is reached.
struct ICancelTracker : IUnknown
{
    ROVADEL_INTERFACE(ICancelTracker, ids::kIidCancelTracker);

    virtual HRESULT Cancel() = 0;
    virtual HRESULT Reset() = 0;
    // Whether a click cancels (VARIANT_TRUE by default); kept, it changes nothing here.
    virtual HRESULT put_CancelOnClick(VARIANT_BOOL cancel) = 0;
    // The progressor the tracker carries; S_OK and null when it has none.
    virtual HRESULT get_Progressor(IProgressor** progressor) = 0;
    virtual HRESULT putref_Progressor(IProgressor* progressor) = 0;
    // *proceed: VARIANT_TRUE while the work may go on.
    virtual HRESULT Continue(VARIANT_BOOL* proceed) = 0;
    virtual HRESULT get_CancelOnClick(VARIANT_BOOL* cancel) = 0;
    // From the n-th Continue call on (counting from 1) Continue answers VARIANT_FALSE; 0 (the
    // default) never.
    virtual HRESULT put_CancelAfter(std::int32_t calls) = 0;
    // The number of Continue calls since creation or Reset.
    virtual HRESULT get_ContinueCount(std::int32_t* count) = 0;
};

// A new cancel tracker without progressor; a new step progressor (range 0 to 100, step 1,
// position 0, hidden). Both throw std::bad_alloc only.
HRESULT CreateCancelTracker(ICancelTracker** tracker);
HRESULT CreateStepProgressor(IStepProgressor** progressor);
} // namespace rovadel::host
