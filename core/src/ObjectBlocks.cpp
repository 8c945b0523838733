#include "core/ObjectBlocks.h"

#include <cstdint>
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
constexpr std::size_t kMaxKeptBytes = std::size_t{4} << 20;

struct SFreeBlock
{
    SFreeBlock* next;
};

// Class k holds blocks of (k + 1) * kStep bytes.
std::size_t ClassOf(std::size_t size) noexcept { return (size + kStep - 1) / kStep - 1; }

struct SThreadBlocks
{
    SFreeBlock* heads[kClasses] = {};
    std::size_t keptBytes = 0;

    ~SThreadBlocks();
};

// Constant-initialised, so that blocks given back after the lists were freed (by destructors
// that run later at thread or process end) go to the heap.
thread_local bool t_blocksGone = false;

SThreadBlocks::~SThreadBlocks()
{
    t_blocksGone = true;
    for (SFreeBlock*& head : heads)
        while (head != nullptr)
        {
            SFreeBlock* const block = head;
            head = block->next;
            ::operator delete(block);
        }
    keptBytes = 0;
}

SThreadBlocks* ThreadBlocks() noexcept
{
    if (t_blocksGone)
        return nullptr;
    thread_local SThreadBlocks blocks;
    return &blocks;
}
} // namespace

void* TakeObjectBlock(std::size_t size)
{
    if (ROVADEL_KEEP_OBJECT_BLOCKS == 0 || size == 0 || size > kLargest)
        return ::operator new(size);
    const std::size_t k = ClassOf(size);
    if (SThreadBlocks* blocks = ThreadBlocks(); blocks != nullptr && blocks->heads[k] != nullptr)
    {
        SFreeBlock* const block = blocks->heads[k];
        blocks->heads[k] = block->next;
        blocks->keptBytes -= (k + 1) * kStep;
        return block;
    }
    return ::operator new((k + 1) * kStep);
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
    SThreadBlocks* const blocks = ThreadBlocks();
    if (blocks == nullptr || blocks->keptBytes + (k + 1) * kStep > kMaxKeptBytes)
    {
        ::operator delete(block);
        return;
    }
    auto* const free = static_cast<SFreeBlock*>(block);
    free->next = blocks->heads[k];
    blocks->heads[k] = free;
    blocks->keptBytes += (k + 1) * kStep;
}
} // namespace rovadel::core
