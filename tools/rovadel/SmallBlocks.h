#pragma once

// The small blocks of a route (rovadel route: RouteHeap.cpp). A route process allocates some ten
// thousand blocks and frees most of them soon. Each thread that asks keeps the small blocks it
// frees for its next allocations of the same size class, and cuts new ones from slabs it asks of
// malloc: either costs a few instructions where malloc and free cost about a hundred each (more
// when malloc finds no freed block of the size, half of its calls).

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace rovadel::tool
{
// The slabs blocks are cut from, for every thread to ask whether a block was cut from one (such a
// block is never handed to free). One thread of the process cuts and adds slabs; they are never
// given back.
class Slabs
{
  public:
    static constexpr std::size_t kBytes = std::size_t(16) << 10;
    static constexpr std::size_t kMost = 256;

    // asked, when given, is called after each slab malloc gives.
    constexpr explicit Slabs(void (*asked)() noexcept = nullptr) noexcept : m_asked(asked) {}

    // A new slab, or null when there are kMost already or malloc has none.
    char* Add() noexcept
    {
        const std::size_t count = m_count.load(std::memory_order_relaxed);
        if (count == kMost)
            return nullptr;
        char* slab = static_cast<char*>(std::malloc(kBytes));
        if (slab == nullptr)
            return nullptr;
        m_slabs[count] = slab;
        m_count.store(count + 1, std::memory_order_release);
        if (m_asked != nullptr)
            m_asked();
        return slab;
    }

    bool Hold(const void* block) const noexcept
    {
        const std::size_t count = m_count.load(std::memory_order_acquire);
        const auto at = reinterpret_cast<std::uintptr_t>(block);
        for (std::size_t i = 0; i < count; ++i)
            if (at - reinterpret_cast<std::uintptr_t>(m_slabs[i]) < kBytes)
                return true;
        return false;
    }

    std::size_t Count() const noexcept { return m_count.load(std::memory_order_acquire); }
    char* Slab(std::size_t i) const noexcept { return m_slabs[i]; }

  private:
    void (*m_asked)() noexcept;
    std::atomic<std::size_t> m_count{0};
    char* m_slabs[kMost] = {};
};

// Sizes up to kLargest fall in classes 16 bytes apart (blocks cut one after another stay aligned as
// operator new's are). A block of a class is cut or asked of malloc with the class's full size
// (AskedBytes), so that a kept block serves any size of its class. Nothing is kept or cut until
// KeepFromNowOn, on one thread only. What is kept is at most what the thread once held, class by
// class (a route: some 60 KB).
class SmallBlocks
{
  public:
    static constexpr std::size_t kLargest = 16 * 64;
    static constexpr std::size_t kClasses = kLargest / 16 + 1;

    static constexpr std::size_t ClassOf(std::size_t size)
    {
        return size <= 16 ? 1 : (size + 15) / 16;
    }
    static constexpr std::size_t AskedBytes(std::size_t size)
    {
        return size <= kLargest ? 16 * ClassOf(size) : size;
    }

    explicit constexpr SmallBlocks(Slabs& slabs) noexcept : m_slabs(&slabs) {}

    void KeepFromNowOn() noexcept { m_keeping = true; }

    // A kept or newly cut block that holds size bytes, or null (then malloc's).
    void* Take(std::size_t size) noexcept
    {
        if (size > kLargest)
            return nullptr;
        const std::size_t c = ClassOf(size);
        if (Kept* block = m_heads[c])
        {
            m_heads[c] = block->next;
            return block;
        }
        if (!m_keeping)
            return nullptr;
        const std::size_t bytes = AskedBytes(size);
        if (static_cast<std::size_t>(m_end - m_next) < bytes)
        {
            char* slab = m_slabs->Add();
            if (slab == nullptr)
                return nullptr;
            m_next = slab;
            m_end = slab + Slabs::kBytes;
        }
        void* block = m_next;
        m_next += bytes;
        return block;
    }

    // Keeps a block taken, or asked of malloc, for size. False: the caller frees it unless it
    // was cut from a slab (Slabs::Hold), as on another thread.
    bool Keep(void* block, std::size_t size) noexcept
    {
        if (!m_keeping || size > kLargest)
            return false;
        const std::size_t c = ClassOf(size);
        Kept* kept = static_cast<Kept*>(block);
        kept->next = m_heads[c];
        m_heads[c] = kept;
        return true;
    }

  private:
    struct Kept
    {
        Kept* next;
    };

    Slabs* m_slabs;
    Kept* m_heads[kClasses] = {};
    char* m_next = nullptr;
    char* m_end = nullptr;
    bool m_keeping = false;
};
} // namespace rovadel::tool
