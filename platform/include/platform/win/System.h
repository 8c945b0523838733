#pragma once

// Kernel services: tick count, thread id, sleeping, and the debugger output.
//
// OutputDebugStringW writes to the debug sink. The sink is silent by default; the environment
// setting ROVADEL_DEBUG_OUTPUT=stderr sends it to standard error, and tests capture it with
// rovadel::win::DebugOutputCapture.

#include "platform/win/Types.h"

#include <cstdint>
#include <string>

// Milliseconds since an arbitrary start, wrapping around at 2^32 (about 49.7 days).
DWORD GetTickCount();
std::uint64_t GetTickCount64();
// A number that identifies the calling thread while it lives; never 0.
DWORD GetCurrentThreadId();
DWORD GetCurrentProcessId();
void Sleep(DWORD milliseconds);

// Sends text (UTF-16, null-terminated) to the debug sink. A null text writes nothing.
void OutputDebugStringW(LPCWSTR text);
// The same for UTF-8 text.
void OutputDebugStringA(LPCSTR text);

namespace rovadel::win
{
// Captures everything sent to the debug sink, from every thread, while it lives (captures do not
// nest: the newest one receives the text). Text is kept as sent, in UTF-16.
class DebugOutputCapture
{
  public:
    DebugOutputCapture();
    ~DebugOutputCapture();
    DebugOutputCapture(const DebugOutputCapture&) = delete;
    DebugOutputCapture& operator=(const DebugOutputCapture&) = delete;

    // All text captured so far.
    std::u16string Text() const;
    void Clear();

  private:
    friend struct DebugSinkAccess;
    DebugOutputCapture* m_previous;
    std::u16string m_text;
};

// Forces the stderr echo on or off, overriding ROVADEL_DEBUG_OUTPUT.
void SetDebugOutputToStderr(bool on);

// Moves the tick count forward by offset milliseconds (tests of code that must survive the
// 32-bit wrap); 0 puts it back.
void SetTickCountOffset(std::uint64_t offset);
} // namespace rovadel::win
