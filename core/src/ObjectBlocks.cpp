#include "core/ObjectBlocks.h"

#include <cstdint>
#include <mutex>
#include <new>

#if defined(__SANITIZE_ADDRESS__)
#define ROVADEL_KEEP_OBJECT_BLOCKS 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ROVADEL_KEEP_OBJECT_BLOCKS 0
#endif
#endif
#ifndef ROVADEL_KEEP_OBJECT_BLOCKS
#define ROVADEL_KEEP_OBJECT_BLOCKS 1
#endif

namespace rovadel::core
{
namespace
{
constexpr std::size_t kStep = 16;
constexpr std::size_t kLargest = 512;
constexpr std::size_t kClasses = kLargest / kStep;
constexpr std::size_t kSlabBytes = std::size_t{64} << 10;

struct SFreeBlock
{
    SFreeBlock* next;
};

// Class k holds blocks of (k + 1) * kStep bytes.
std::size_t ClassOf(std::size_t size) noexcept { return (size + kStep - 1) / kStep - 1; }
constexpr std::size_t BytesOf(std::size_t k) noexcept { return (k + 1) * kStep; }

void Push(SFreeBlock*& head, void* block) noexcept
{
    auto* const free = static_cast<SFreeBlock*>(block);
    free->next = head;
    head = free;
}

// The rest of a slab, cut into the largest blocks it holds, so that no room is lost.
void KeepRoom(SFreeBlock** heads, unsigned char* room, unsigned char* end) noexcept
{
    while (static_cast<std::size_t>(end - room) >= kStep)
    {
        const std::size_t left = static_cast<std::size_t>(end - room);
        const std::size_t bytes = left < kLargest ? left - left % kStep : kLargest;
        Push(heads[ClassOf(bytes)], room);
        room += bytes;
    }
}

// A thread's lists and the rest of its slab. Trivially destructible and constant-initialised,
// so that reaching it takes no guard; its lists go to the depot when the thread ends.
struct SThreadBlocks
{
    SFreeBlock* heads[kClasses];
    unsigned char* room;
    unsigned char* roomEnd;
    bool gone;
};
thread_local SThreadBlocks t_blocks{};

// The blocks of threads that have ended, for the threads that run on. Blocks are never given
// back to the heap: one made on a thread may die on another, even after its maker has ended.
struct SDepot
{
    std::mutex lock;
    SFreeBlock* heads[kClasses] = {};
};
constinit SDepot g_depot;

void* TakeFromDepot(std::size_t k)
{
    {
        const std::lock_guard<std::mutex> hold(g_depot.lock);
        if (SFreeBlock* const block = g_depot.heads[k]; block != nullptr)
        {
            g_depot.heads[k] = block->next;
            return block;
        }
    }
    return ::operator new(BytesOf(k));
}

struct SThreadEnd
{
    ~SThreadEnd()
    {
        SThreadBlocks& blocks = t_blocks;
        KeepRoom(blocks.heads, blocks.room, blocks.roomEnd);
        blocks.room = blocks.roomEnd = nullptr;
        blocks.gone = true;
        const std::lock_guard<std::mutex> hold(g_depot.lock);
        for (std::size_t k = 0; k < kClasses; ++k)
            while (SFreeBlock* const block = blocks.heads[k])
            {
                blocks.heads[k] = block->next;
                Push(g_depot.heads[k], block);
            }
    }
};

// The thread's list of class k is empty: blocks from the depot when there are, else the next
// block of the thread's slab.
[[gnu::noinline]] void* TakeSlow(std::size_t k)
{
    SThreadBlocks& blocks = t_blocks;
    if (blocks.gone)
        return TakeFromDepot(k);
    const std::size_t bytes = BytesOf(k);
    if (static_cast<std::size_t>(blocks.roomEnd - blocks.room) < bytes)
    {
        {
            const std::lock_guard<std::mutex> hold(g_depot.lock);
            if (g_depot.heads[k] != nullptr)
            {
                SFreeBlock* const block = g_depot.heads[k];
                blocks.heads[k] = block->next;
                g_depot.heads[k] = nullptr;
                return block;
            }
        }
        auto* const slab = static_cast<unsigned char*>(::operator new(kSlabBytes));
        thread_local SThreadEnd end;
        static_cast<void>(end);
        KeepRoom(blocks.heads, blocks.room, blocks.roomEnd);
        blocks.room = slab;
        blocks.roomEnd = slab + kSlabBytes;
    }
    unsigned char* const block = blocks.room;
    blocks.room += bytes;
    return block;
}
} // namespace

void* TakeObjectBlock(std::size_t size)
{
    if (ROVADEL_KEEP_OBJECT_BLOCKS == 0 || size == 0 || size > kLargest)
        return ::operator new(size);
    const std::size_t k = ClassOf(size);
    SThreadBlocks& blocks = t_blocks;
    if (SFreeBlock* const block = blocks.heads[k]; block != nullptr)
    {
        blocks.heads[k] = block->next;
        return block;
    }
    return TakeSlow(k);
}

void GiveObjectBlock(void* block, std::size_t size) noexcept
{
    if (block == nullptr)
        return;
    if (ROVADEL_KEEP_OBJECT_BLOCKS == 0 || size == 0 || size > kLargest)
    {
        ::operator delete(block);
        return;
    }
    const std::size_t k = ClassOf(size);
    SThreadBlocks& blocks = t_blocks;
    if (blocks.gone)
    {
        const std::lock_guard<std::mutex> hold(g_depot.lock);
        Push(g_depot.heads[k], block);
        return;
    }
    Push(blocks.heads[k], block);
}
} // namespace rovadel::core
