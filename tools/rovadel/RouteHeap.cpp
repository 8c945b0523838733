// The program's operator new and delete: malloc and free, but a route's small blocks are cut from
// slabs and kept for its next allocations when freed (SmallBlocks.h). Every library of the process
// allocates through them, as the program's definitions come first. Large blocks and those of
// other threads go to malloc and free; a block cut from a slab and freed without its size, or on
// another thread, stays unused. The heap's growth is made present as it comes (PresentHeap.h).
// A sanitized build keeps the runtime's own, and so does a build whose objects are given back
// without their size (none could be kept).

#include "RouteHeap.h"

#include <new>

#if !defined(ROVADEL_CLI_RUNTIME_ALLOCATOR) && defined(__cpp_sized_deallocation)

#include "PresentHeap.h"
#include "SmallBlocks.h"

#include <cstdlib>

namespace
{
using rovadel::tool::PresentHeap;
using rovadel::tool::Slabs;
using rovadel::tool::SmallBlocks;

// Followed on the thread that keeps its small blocks, after each block or slab asked of malloc.
constinit thread_local PresentHeap t_presentHeap;

void FollowTheHeap() noexcept
{
    t_presentHeap.Follow();
}

constinit Slabs g_slabs{&FollowTheHeap};
// Constant-initialised with a trivial destructor: reached without a call on every allocation.
constinit thread_local SmallBlocks t_smallBlocks{g_slabs};

void* Allocate(std::size_t size)
{
    if (void* kept = t_smallBlocks.Take(size))
        return kept;
    for (;;)
    {
        if (void* block = std::malloc(SmallBlocks::AskedBytes(size)))
        {
            t_presentHeap.Follow();
            return block;
        }
        const std::new_handler handler = std::get_new_handler();
        if (handler == nullptr)
            throw std::bad_alloc();
        handler();
    }
}

void* AllocateOrNull(std::size_t size) noexcept
{
    try
    {
        return Allocate(size);
    }
    catch (...)
    {
        return nullptr;
    }
}

void Release(void* block) noexcept
{
    if (block != nullptr && !g_slabs.Hold(block))
        std::free(block);
}

void Release(void* block, std::size_t size) noexcept
{
    if (block == nullptr || size > SmallBlocks::kLargest)
        std::free(block);
    else if (!t_smallBlocks.Keep(block, size))
        Release(block);
}
} // namespace

void* operator new(std::size_t size)
{
    return Allocate(size);
}
void* operator new[](std::size_t size)
{
    return Allocate(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    return AllocateOrNull(size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
    return AllocateOrNull(size);
}
void operator delete(void* block) noexcept
{
    Release(block);
}
void operator delete[](void* block) noexcept
{
    Release(block);
}
void operator delete(void* block, std::size_t size) noexcept
{
    Release(block, size);
}
void operator delete[](void* block, std::size_t size) noexcept
{
    Release(block, size);
}
void operator delete(void* block, const std::nothrow_t&) noexcept
{
    Release(block);
}
void operator delete[](void* block, const std::nothrow_t&) noexcept
{
    Release(block);
}

void rovadel::tool::KeepSmallBlocksOnThisThread()
{
    t_smallBlocks.KeepFromNowOn();
    t_presentHeap.Start();
}

#else

void rovadel::tool::KeepSmallBlocksOnThisThread()
{
}

#endif
