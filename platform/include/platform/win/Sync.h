#pragma once

// Critical sections and interlocked counters. A critical section is recursive: the owning thread
// may enter it again and leaves it as often as it entered.

#include "platform/win/Types.h"

#include <atomic>
#include <mutex>

struct CRITICAL_SECTION
{
    std::recursive_mutex mutex;
};
using LPCRITICAL_SECTION = CRITICAL_SECTION*;

void InitializeCriticalSection(CRITICAL_SECTION* section);
// The spin count is ignored; always succeeds.
BOOL InitializeCriticalSectionAndSpinCount(CRITICAL_SECTION* section, DWORD spinCount);
void DeleteCriticalSection(CRITICAL_SECTION* section);
void EnterCriticalSection(CRITICAL_SECTION* section);
// TRUE when the calling thread now owns the section.
BOOL TryEnterCriticalSection(CRITICAL_SECTION* section);
void LeaveCriticalSection(CRITICAL_SECTION* section);

// Atomic increment / decrement answering the new value.
LONG InterlockedIncrement(volatile LONG* value);
LONG InterlockedDecrement(volatile LONG* value);
