/*
 * Replaces the global allocation functions with ones built on malloc and free and can make one
 * chosen allocation fail. Constructing a guard resets the countdown, the throwing and nothrow
 * forms both pass through it, and the destructor disarms it. The countdown is thread-local and
 * single, so a thread can have one guard at a time: a second would overwrite the first.
 */
#include "FailingAllocation.h"

#include <cstdlib>
#include <new>

namespace
{

struct Countdown
{
    bool armed = false;
    bool failed = false;
    std::size_t remaining = 0;
};

thread_local Countdown t_countdown;

// Whether this allocation is the one to fail.
bool FailThisOne() noexcept
{
    Countdown& countdown = t_countdown;
    if (!countdown.armed || countdown.failed)
        return false;
    // With a start value of 2, two calls lower it to 1 and 0, and the third finds 0 and fails.
    if (countdown.remaining == 0)
    {
        countdown.failed = true;
        return true;
    }
    --countdown.remaining;
    return false;
}

void* Allocate(std::size_t size) noexcept
{
    if (FailThisOne())
        return nullptr;
    // malloc(0) may answer null, which would look like exhausted memory, so a size of 0 asks for
    // one byte.
    return std::malloc(size == 0 ? 1 : size);
}

void* AllocateOrThrow(std::size_t size)
{
    void* p = Allocate(size);
    if (p == nullptr)
        throw std::bad_alloc();
    return p;
}

} // namespace

namespace rovadel::test
{

FailingAllocation::FailingAllocation(std::size_t failAt) noexcept
{
    t_countdown = Countdown{true, false, failAt};
}

FailingAllocation::~FailingAllocation() { t_countdown.armed = false; }

bool FailingAllocation::Failed() const noexcept { return t_countdown.failed; }

} // namespace rovadel::test

void* operator new(std::size_t size) { return AllocateOrThrow(size); }
void* operator new[](std::size_t size) { return AllocateOrThrow(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
