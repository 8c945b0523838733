#include "platform/win/System.h"

#include "platform/win/Crt.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>

namespace rovadel::win
{
struct DebugSinkAccess
{
    static std::u16string& Text(DebugOutputCapture& capture) { return capture.m_text; }
};
} // namespace rovadel::win

namespace
{
struct DebugSink
{
    std::mutex mutex;
    rovadel::win::DebugOutputCapture* capture = nullptr;
    int toStderr = -1; // -1: not yet read from the environment
};

DebugSink& Sink()
{
    static DebugSink* sink = new DebugSink();
    return *sink;
}

bool EchoToStderr(DebugSink& sink)
{
    if (sink.toStderr < 0)
    {
        const char* setting = std::getenv("ROVADEL_DEBUG_OUTPUT");
        sink.toStderr = setting != nullptr && (std::strcmp(setting, "stderr") == 0 ||
                                               std::strcmp(setting, "1") == 0)
                            ? 1
                            : 0;
    }
    return sink.toStderr == 1;
}

// Debug output never fails its caller: text that cannot be kept for lack of memory is dropped.
void Emit(std::u16string_view text) noexcept
{
    try
    {
        DebugSink& sink = Sink();
        std::lock_guard lock(sink.mutex);
        if (sink.capture != nullptr)
            rovadel::win::DebugSinkAccess::Text(*sink.capture).append(text);
        if (EchoToStderr(sink))
        {
            const std::string narrow = rovadel::crt::Utf16ToUtf8(text);
            std::fwrite(narrow.data(), 1, narrow.size(), stderr);
            std::fflush(stderr);
        }
    }
    catch (...)
    {
    }
}
} // namespace

namespace
{
std::atomic<std::uint64_t> g_tickOffset{0};
}

DWORD GetTickCount() { return static_cast<DWORD>(GetTickCount64()); }

std::uint64_t GetTickCount64()
{
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    return static_cast<std::uint64_t>(
               std::chrono::duration_cast<std::chrono::milliseconds>(now).count()) +
           g_tickOffset.load();
}

DWORD GetCurrentThreadId()
{
    thread_local const DWORD id = static_cast<DWORD>(::syscall(SYS_gettid));
    return id;
}

DWORD GetCurrentProcessId() { return static_cast<DWORD>(::getpid()); }

void Sleep(DWORD milliseconds)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

void OutputDebugStringW(LPCWSTR text)
{
    if (text != nullptr)
        Emit(text);
}

void OutputDebugStringA(LPCSTR text)
{
    if (text == nullptr)
        return;
    try
    {
        Emit(rovadel::crt::Utf8ToUtf16(text));
    }
    catch (...)
    {
        // As Emit: debug output never fails its caller.
    }
}

namespace rovadel::win
{

DebugOutputCapture::DebugOutputCapture()
{
    DebugSink& sink = Sink();
    std::lock_guard lock(sink.mutex);
    m_previous = sink.capture;
    sink.capture = this;
}

DebugOutputCapture::~DebugOutputCapture()
{
    DebugSink& sink = Sink();
    std::lock_guard lock(sink.mutex);
    if (sink.capture == this)
        sink.capture = m_previous;
}

std::u16string DebugOutputCapture::Text() const
{
    DebugSink& sink = Sink();
    std::lock_guard lock(sink.mutex);
    return m_text;
}

void DebugOutputCapture::Clear()
{
    DebugSink& sink = Sink();
    std::lock_guard lock(sink.mutex);
    m_text.clear();
}

void SetTickCountOffset(std::uint64_t offset) { g_tickOffset = offset; }

void SetDebugOutputToStderr(bool on)
{
    DebugSink& sink = Sink();
    std::lock_guard lock(sink.mutex);
    sink.toStderr = on ? 1 : 0;
}
} // namespace rovadel::win
