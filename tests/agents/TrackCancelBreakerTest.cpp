// The cancel and progress adapter over host trackers: cancellation by Continue, the step
// progressor it drives, trackers without one, and its end.

#include "CTrackCancelBreaker.h"
#include "host/ComObject.h"
#include "platform/com/AutomationOwners.h"
#include "support/platform/BstrText.h"

#include <gtest/gtest.h>

namespace
{
using namespace rovadel::host;

// A tracker whose Continue fails (answering "stop" in its out value all the same).
class FailingTracker final : public ComObject<ICancelTracker>
{
  public:
    HRESULT Cancel() override { return S_OK; }
    HRESULT Reset() override { return S_OK; }
    // Must be accepted, because the adapter switches cancelling by click off on the tracker it is
    // given.
    HRESULT put_CancelOnClick(VARIANT_BOOL) override { return S_OK; }
    HRESULT get_Progressor(IProgressor** progressor) override
    {
        *progressor = nullptr;
        return S_OK;
    }
    HRESULT putref_Progressor(IProgressor*) override { return E_NOTIMPL; }
    // The two answers contradict each other on purpose: an adapter that read the flag without
    // checking the result would report a cancellation.
    HRESULT Continue(VARIANT_BOOL* proceed) override
    {
        *proceed = VARIANT_FALSE;
        return E_FAIL;
    }
    HRESULT get_CancelOnClick(VARIANT_BOOL*) override { return E_NOTIMPL; }
    HRESULT put_CancelAfter(std::int32_t) override { return E_NOTIMPL; }
    HRESULT get_ContinueCount(std::int32_t*) override { return E_NOTIMPL; }
};

// The references held on object.
ULONG References(IUnknown* object)
{
    // Release returns the count that remains, so the pair reads the count and leaves it as it was.
    // The tests only compare two such readings and rely on no absolute number.
    object->AddRef();
    return object->Release();
}

// The numbers start at -1, so a getter that fails or writes nothing can be told from one that
// answers 0.
struct Display
{
    VARIANT_BOOL visible = VARIANT_FALSE;
    std::int32_t min = -1;
    std::int32_t max = -1;
    std::int32_t step = -1;
    std::int32_t position = -1;
    std::int32_t steps = -1;
    std::u16string message;
};

Display Read(IStepProgressor& progressor)
{
    Display d;
    progressor.get_IsVisible(&d.visible);
    progressor.get_MinRange(&d.min);
    progressor.get_MaxRange(&d.max);
    progressor.get_StepValue(&d.step);
    progressor.get_Position(&d.position);
    progressor.get_StepCount(&d.steps);
    BSTR text = nullptr;
    progressor.get_Message(&text);
    d.message = rovadel::test::TakeText(text);
    return d;
}

// A host tracker carrying a new step progressor.
struct TrackerWithProgressor
{
    // Checked with EXPECT, as the fatal ASSERT macros cannot be used in a constructor.
    TrackerWithProgressor()
    {
        EXPECT_EQ(S_OK, CreateCancelTracker(tracker.Put()));
        EXPECT_EQ(S_OK, CreateStepProgressor(progressor.Put()));
        EXPECT_EQ(S_OK, tracker->putref_Progressor(progressor.Get()));
    }
    // The tests unpack this struct with a structured binding, which goes by position, so the
    // tracker has to stay before the progressor.
    ComPtr<ICancelTracker> tracker;
    ComPtr<IStepProgressor> progressor;
};

TEST(TrackCancelBreaker, WithoutTrackerNeverCancelsAndShowsNothing)
{
    CTrackCancelBreaker breaker(nullptr);
    EXPECT_FALSE(breaker.IsCancelled());
    EXPECT_EQ(nullptr, breaker.GetStepProgressor());
    // With no tracker each of these calls is accepted and does nothing, so an agent can make them
    // without asking first whether it was given one.
    breaker.StartProgress(0, 5, 1);
    breaker.SetProgressMessage(u"Initializing");
    breaker.StepProgress();
    breaker.End();
    EXPECT_FALSE(breaker.IsCancelled());
}

TEST(TrackCancelBreaker, ATrackerWhoseContinueFailsDoesNotCancel)
{
    auto tracker = MakeObject<FailingTracker>();
    CTrackCancelBreaker breaker(tracker.Get());
    EXPECT_FALSE(breaker.IsCancelled());
}

TEST(TrackCancelBreaker, ProgressorWithoutStepFaceCancelsButShowsNoProgress)
{
    const auto [tracker, progressor] = TrackerWithProgressor();
    // The object now denies the step interface when asked for it, while the pointer already held
    // here still works, so the test can go on reading the display.
    ASSERT_EQ(S_OK, RefuseInterface<IStepProgressor>(progressor.Get()));
    // The range a new progressor starts with is not assumed; it is read here so that it can be
    // compared afterwards.
    const Display before = Read(*progressor);

    CTrackCancelBreaker breaker(tracker.Get());
    EXPECT_EQ(nullptr, breaker.GetStepProgressor());
    breaker.StartProgress(0, 5, 1);
    breaker.SetProgressMessage(u"Generating");
    breaker.StepProgress();
    const Display after = Read(*progressor);
    EXPECT_EQ(VARIANT_FALSE, after.visible);
    EXPECT_EQ(before.max, after.max);
    EXPECT_EQ(0, after.position);
    EXPECT_EQ(0, after.steps);
    EXPECT_EQ(u"", after.message);

    // Cancelling does not depend on the progressor: the same adapter still passes on the tracker's
    // answer.
    EXPECT_FALSE(breaker.IsCancelled());
    ASSERT_EQ(S_OK, tracker->Cancel());
    EXPECT_TRUE(breaker.IsCancelled());
}

TEST(TrackCancelBreaker, DrivesTheStepProgressorAndItsEndHidesItAndLetsGo)
{
    const auto [tracker, progressor] = TrackerWithProgressor();
    // Both counts are taken before the adapter exists, as the baseline that End has to restore.
    const ULONG trackerRefs = References(tracker.Get());
    const ULONG progressorRefs = References(progressor.Get());

    CTrackCancelBreaker breaker(tracker.Get());
    VARIANT_BOOL onClick = VARIANT_TRUE;
    ASSERT_EQ(S_OK, tracker->get_CancelOnClick(&onClick));
    EXPECT_EQ(VARIANT_FALSE, onClick) << "a click on the agent's display does not cancel";
    EXPECT_EQ(progressor.Get(), breaker.GetStepProgressor());

    // Moved away from 0 first, so that the check of the position below proves that StartProgress
    // sets it back to the start of the range.
    ASSERT_EQ(S_OK, progressor->put_Position(4));
    breaker.StartProgress(0, 5, 1);
    Display d = Read(*progressor);
    EXPECT_EQ(VARIANT_TRUE, d.visible);
    EXPECT_EQ(0, d.min);
    EXPECT_EQ(5, d.max);
    EXPECT_EQ(1, d.step);
    EXPECT_EQ(0, d.position);
    breaker.SetProgressMessage(u"Generating directions for \"Route 1\"");
    // Three steps of 1 from position 0 end at 3, inside the range of 0 to 5.
    for (int i = 0; i < 3; ++i)
        breaker.StepProgress();
    d = Read(*progressor);
    EXPECT_EQ(3, d.position);
    EXPECT_EQ(u"Generating directions for \"Route 1\"", d.message);
    EXPECT_FALSE(breaker.IsCancelled());

    breaker.End();
    EXPECT_EQ(VARIANT_FALSE, Read(*progressor).visible);
    // Equal counts show that End gave back its references at once and did not leave them for the
    // destructor.
    EXPECT_EQ(trackerRefs, References(tracker.Get()));
    EXPECT_EQ(progressorRefs, References(progressor.Get()));
    // The tracker itself is now cancelled, but the adapter no longer asks it.
    ASSERT_EQ(S_OK, tracker->Cancel());
    EXPECT_FALSE(breaker.IsCancelled()) << "an ended adapter holds no tracker";
    EXPECT_EQ(nullptr, breaker.GetStepProgressor());
}

TEST(TrackCancelBreaker, ItsDestructorEndsItToo)
{
    const auto [tracker, progressor] = TrackerWithProgressor();
    const ULONG trackerRefs = References(tracker.Get());
    {
        // The inner block ends the adapter's life before the checks, while the tracker and the
        // progressor live on to be examined. End is not called, so hiding the progressor and
        // letting go of the tracker are left to the destructor.
        CTrackCancelBreaker breaker(tracker.Get());
        breaker.StartProgress(0, 2, 1);
    }
    EXPECT_EQ(VARIANT_FALSE, Read(*progressor).visible);
    EXPECT_EQ(trackerRefs, References(tracker.Get()));
}
} // namespace
