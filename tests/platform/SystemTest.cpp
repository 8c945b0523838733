/*
 * Checks the Windows-style system calls for ticks, thread ids, debug output, critical sections and
 * interlocked counters. The tick offset and the stderr switch are shared by the whole process, so
 * the tests that change them set them back before they end.
 */
#include "platform/win/System.h"

#include "platform/win/Sync.h"

#include <gtest/gtest.h>
#include <set>
#include <thread>

namespace
{
TEST(System, TickCountIsTheLow32BitsOfTheMillisecondClock)
{
    // The 32-bit reading is taken between two 64-bit ones, so its distance from the first cannot
    // exceed theirs.
    const std::uint64_t before = GetTickCount64();
    const DWORD ticks = GetTickCount();
    const std::uint64_t after = GetTickCount64();
    // The 32-bit count wraps: compare modulo 2^32.
    EXPECT_LE(static_cast<DWORD>(ticks - static_cast<DWORD>(before)),
              static_cast<DWORD>(after - before));
}

TEST(System, ElapsedTicksSurviveTheWrap)
{
    // Put the clock just before 2^32 ms, as after 49.7 days of uptime.
    const std::uint64_t now = GetTickCount64();
    // Sets the clock 5 ms before the wrap. If start reads 4294967291 and end reads 15, end - start
    // in 32 bits is still 20.
    rovadel::win::SetTickCountOffset((std::uint64_t{1} << 32) - (now % (std::uint64_t{1} << 32)) -
                                     5);
    const DWORD start = GetTickCount();
    Sleep(20);
    const DWORD end = GetTickCount();
    // Reset before the checks, so that later tests see the normal clock.
    rovadel::win::SetTickCountOffset(0);
    EXPECT_LT(end, start); // wrapped
    EXPECT_GE(static_cast<DWORD>(end - start), 20u);
    EXPECT_LT(static_cast<DWORD>(end - start), 60000u);
}

TEST(System, ThreadIdsDifferPerThreadAndStayPerThread)
{
    const DWORD mine = GetCurrentThreadId();
    EXPECT_NE(mine, 0u);
    EXPECT_EQ(GetCurrentThreadId(), mine);
    DWORD other = 0;
    // The join makes the write to other visible here. The calling thread is still running, so its
    // id cannot have been reused.
    std::thread([&] { other = GetCurrentThreadId(); }).join();
    EXPECT_NE(other, 0u);
    EXPECT_NE(other, mine);
}

TEST(System, DebugOutputGoesToTheCapture)
{
    rovadel::win::DebugOutputCapture capture;
    OutputDebugStringW(u"ZT: DirFacts = 12\n");
    // Null text adds nothing to the capture.
    OutputDebugStringW(nullptr);
    std::thread(
        []
        {
            // The literal is split because the e after \x9F would be read as another hex digit.
            // Output from another thread lands in the same capture, after conversion from UTF-8.
            OutputDebugStringA("RV: Stra\xC3\x9F"
                               "e = 3\n");
        })
        .join();
    EXPECT_EQ(capture.Text(), u"ZT: DirFacts = 12\nRV: Straße = 3\n");
    capture.Clear();
    EXPECT_EQ(capture.Text(), u"");
}

TEST(System, DebugOutputIsSilentUnlessSentToStderr)
{
    testing::internal::CaptureStderr();
    rovadel::win::SetDebugOutputToStderr(false);
    OutputDebugStringW(u"quiet\n");
    rovadel::win::SetDebugOutputToStderr(true);
    OutputDebugStringW(u"RV: DirFillItems = 4\n");
    rovadel::win::SetDebugOutputToStderr(false);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "RV: DirFillItems = 4\n");
}

TEST(System, CriticalSectionIsRecursive)
{
    CRITICAL_SECTION section;
    InitializeCriticalSection(&section);
    EnterCriticalSection(&section);
    // The owning thread gets in again, which raises the number of leaves it owes to two.
    EXPECT_EQ(TryEnterCriticalSection(&section), TRUE);
    bool otherGotIt = true;
    std::thread(
        [&]
        {
            // The attempt needs a second thread, since the owner would succeed.
            otherGotIt = TryEnterCriticalSection(&section) == TRUE;
            if (otherGotIt)
                LeaveCriticalSection(&section);
        })
        .join();
    EXPECT_FALSE(otherGotIt);
    // One leave for each successful entry, before the section is deleted.
    LeaveCriticalSection(&section);
    LeaveCriticalSection(&section);
    DeleteCriticalSection(&section);

    volatile LONG count = 0;
    // Both calls return the new value, not the old one.
    EXPECT_EQ(InterlockedIncrement(&count), 1);
    EXPECT_EQ(InterlockedDecrement(&count), 0);
}
} // namespace
