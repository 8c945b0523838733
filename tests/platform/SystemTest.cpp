#include "platform/win/Sync.h"
#include "platform/win/System.h"

#include <gtest/gtest.h>

#include <set>
#include <thread>

namespace
{
TEST(System, TickCountIsTheLow32BitsOfTheMillisecondClock)
{
    const std::uint64_t before = GetTickCount64();
    const DWORD ticks = GetTickCount();
    const std::uint64_t after = GetTickCount64();
    // The 32-bit count wraps: compare modulo 2^32.
    EXPECT_LE(static_cast<DWORD>(ticks - static_cast<DWORD>(before)),
              static_cast<DWORD>(after - before));
}

TEST(System, ThreadIdsDifferPerThreadAndStayPerThread)
{
    const DWORD mine = GetCurrentThreadId();
    EXPECT_NE(mine, 0u);
    EXPECT_EQ(GetCurrentThreadId(), mine);
    DWORD other = 0;
    std::thread([&] { other = GetCurrentThreadId(); }).join();
    EXPECT_NE(other, 0u);
    EXPECT_NE(other, mine);
}

TEST(System, DebugOutputGoesToTheCapture)
{
    rovadel::win::DebugOutputCapture capture;
    OutputDebugStringW(u"ZT: DirFacts = 12\n");
    OutputDebugStringW(nullptr);
    std::thread([] { OutputDebugStringA("RV: Stra\xC3\x9F" "e = 3\n"); }).join();
    EXPECT_EQ(capture.Text(), u"ZT: DirFacts = 12\nRV: Straße = 3\n");
    capture.Clear();
    EXPECT_EQ(capture.Text(), u"");
}

TEST(System, CriticalSectionIsRecursive)
{
    CRITICAL_SECTION section;
    InitializeCriticalSection(&section);
    EnterCriticalSection(&section);
    EXPECT_EQ(TryEnterCriticalSection(&section), TRUE);
    bool otherGotIt = true;
    std::thread([&] {
        otherGotIt = TryEnterCriticalSection(&section) == TRUE;
        if (otherGotIt)
            LeaveCriticalSection(&section);
    }).join();
    EXPECT_FALSE(otherGotIt);
    LeaveCriticalSection(&section);
    LeaveCriticalSection(&section);
    DeleteCriticalSection(&section);

    volatile LONG count = 0;
    EXPECT_EQ(InterlockedIncrement(&count), 1);
    EXPECT_EQ(InterlockedDecrement(&count), 0);
}
} // namespace
