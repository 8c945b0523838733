/*
 * Keeps the state by which a solve is told to stop and its progress is counted. Work in progress
 * asks the tracker's Continue whether to go on; the tracker counts the call first, then answers
 * from an earlier Cancel or from a limit on the number of calls. A progressor can be attached to
 * the tracker, which only holds it and hands it back: nothing here steps or shows it on the
 * tracker's behalf. Callers get both objects through the two Create functions, which hand out
 * interface pointers with a reference already counted.
 */
#include "host/solver/CancelTracker.h"

#include "host/ComObject.h"
#include "platform/com/Boundary.h"
#include "platform/com/ComPtr.h"
#include "platform/com/OutParams.h"

#include <algorithm>
#include <string>

namespace rovadel::host
{
namespace
{
using com::PutOut;

class StepProgressor final : public ComObject<IStepProgressor>
{
  public:
    HRESULT get_Message(BSTR* message) override
    {
        // The length is passed along with the text, so characters after an embedded null are kept.
        // An empty message still yields an allocated string; a null result means the allocation
        // failed.
        if (message == nullptr)
            return E_POINTER;
        *message =
            SysAllocStringLen(m_message.data(), static_cast<std::uint32_t>(m_message.size()));
        return *message == nullptr ? E_OUTOFMEMORY : S_OK;
    }
    HRESULT put_Message(BSTR message) override
    {
        // Copying the text may allocate and so throw, hence the boundary. A null BSTR clears the
        // message.
        return rovadel::com::RunAtBoundary(
            [&]
            {
                m_message.assign(message == nullptr ? u"" : message,
                                 message == nullptr ? 0 : SysStringLen(message));
            });
    }
    HRESULT Show() override
    {
        m_visible = true;
        return S_OK;
    }
    HRESULT Step() override
    {
        ++m_steps;
        // The position is capped at the maximum while the count of steps goes on rising: with a
        // maximum of 100, a step of 30 and a position of 90, the position becomes 100 and stays
        // there on later calls.
        m_position = std::min(m_max, m_position + m_step);
        return S_OK;
    }
    HRESULT Hide() override
    {
        m_visible = false;
        return S_OK;
    }
    HRESULT put_MinRange(std::int32_t value) override
    {
        m_min = value;
        return S_OK;
    }
    HRESULT put_MaxRange(std::int32_t value) override
    {
        m_max = value;
        return S_OK;
    }
    HRESULT put_StepValue(std::int32_t value) override
    {
        m_step = value;
        return S_OK;
    }
    HRESULT put_Position(std::int32_t value) override
    {
        // Stored as given; the maximum is applied only in Step.
        m_position = value;
        return S_OK;
    }
    HRESULT get_MinRange(std::int32_t* value) override { return PutOut(value, m_min); }
    HRESULT get_MaxRange(std::int32_t* value) override { return PutOut(value, m_max); }
    HRESULT get_StepValue(std::int32_t* value) override { return PutOut(value, m_step); }
    HRESULT get_Position(std::int32_t* value) override { return PutOut(value, m_position); }
    HRESULT get_StepCount(std::int32_t* count) override { return PutOut(count, m_steps); }
    HRESULT get_IsVisible(VARIANT_BOOL* visible) override
    {
        if (visible == nullptr)
            return E_POINTER;
        *visible = m_visible ? VARIANT_TRUE : VARIANT_FALSE;
        return S_OK;
    }

  protected:
    const CLSID& ObjectClassId() const noexcept override { return ids::CLSID_StepProgressor; }
    void* FindInterface(REFIID iid) noexcept override
    {
        // The base class answers first, and only an interface it does not know goes on to Offer.
        // Listing IProgressor there lets this object be used where the plainer interface is
        // wanted, as in CancelTracker::putref_Progressor.
        if (void* p = ComObject::FindInterface(iid))
            return p;
        return Offer<IProgressor, IStepProgressor>(iid);
    }

  private:
    std::u16string m_message;
    bool m_visible = false;
    std::int32_t m_min = 0;
    std::int32_t m_max = 100;
    std::int32_t m_step = 1;
    std::int32_t m_position = 0;
    std::int32_t m_steps = 0;
};

class CancelTracker final : public ComObject<ICancelTracker>
{
  public:
    HRESULT Cancel() override
    {
        m_cancelled = true;
        return S_OK;
    }
    HRESULT Reset() override
    {
        // The call limit survives a reset and counts afresh: with a limit of 3, the third Continue
        // after this one says stop again.
        m_cancelled = false;
        m_calls = 0;
        return S_OK;
    }
    HRESULT put_CancelOnClick(VARIANT_BOOL cancel) override
    {
        m_onClick = cancel != VARIANT_FALSE;
        return S_OK;
    }
    HRESULT get_CancelOnClick(VARIANT_BOOL* cancel) override
    {
        if (cancel == nullptr)
            return E_POINTER;
        *cancel = m_onClick ? VARIANT_TRUE : VARIANT_FALSE;
        return S_OK;
    }
    HRESULT get_Progressor(IProgressor** progressor) override
    {
        if (progressor == nullptr)
            return E_POINTER;
        return m_progressor.CopyTo(progressor);
    }
    HRESULT putref_Progressor(IProgressor* progressor) override
    {
        m_progressor = progressor;
        return S_OK;
    }
    HRESULT Continue(VARIANT_BOOL* proceed) override
    {
        if (proceed == nullptr)
            return E_POINTER;
        // Counted before the test, so the limit names the call that is refused: with 3, calls 1
        // and 2 may proceed and call 3 may not. Calls refused are counted too.
        ++m_calls;
        const bool stop = m_cancelled || (m_cancelAfter > 0 && m_calls >= m_cancelAfter);
        *proceed = stop ? VARIANT_FALSE : VARIANT_TRUE;
        return S_OK;
    }
    HRESULT put_CancelAfter(std::int32_t calls) override
    {
        // 0 is allowed and switches the limit off, since Continue tests for a limit above 0.
        if (calls < 0)
            return E_INVALIDARG;
        m_cancelAfter = calls;
        return S_OK;
    }
    HRESULT get_ContinueCount(std::int32_t* count) override
    {
        if (count == nullptr)
            return E_POINTER;
        *count = m_calls;
        return S_OK;
    }

  protected:
    const CLSID& ObjectClassId() const noexcept override { return ids::CLSID_CancelTracker; }

  private:
    ComPtr<IProgressor> m_progressor;
    bool m_cancelled = false;
    bool m_onClick = true;
    std::int32_t m_cancelAfter = 0;
    std::int32_t m_calls = 0;
};
} // namespace

HRESULT CreateCancelTracker(ICancelTracker** tracker)
{
    if (tracker == nullptr)
        return E_POINTER;
    *tracker = nullptr;
    return rovadel::com::RunAtBoundary(
        [&]
        {
            auto made = MakeObject<CancelTracker>();
            *tracker = made.Get();
            // The caller gets a reference of its own, so the object outlives the local holder.
            made->AddRef();
        });
}

HRESULT CreateStepProgressor(IStepProgressor** progressor)
{
    if (progressor == nullptr)
        return E_POINTER;
    *progressor = nullptr;
    return rovadel::com::RunAtBoundary(
        [&]
        {
            auto made = MakeObject<StepProgressor>();
            *progressor = made.Get();
            made->AddRef();
        });
}
} // namespace rovadel::host
