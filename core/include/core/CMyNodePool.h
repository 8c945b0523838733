#pragma once

// CMyNodePool: fixed-size nodes handed out from malloc'd blocks, so that the maps do not allocate
// once per insertion. Freed nodes return to the free list; blocks are freed only all at once.

#include <cstddef>
#include <cstdint>

class CMyNodePool
{
  public:
    CMyNodePool() noexcept = default;
    CMyNodePool(const CMyNodePool&) = delete;
    CMyNodePool& operator=(const CMyNodePool&) = delete;
    CMyNodePool(CMyNodePool&& other) noexcept;
    CMyNodePool& operator=(CMyNodePool&& other) noexcept;
    ~CMyNodePool();

    // Adds one block of n nodes of nodeSize bytes (at least a pointer, a multiple of the node's
    // alignment). Its nodes go onto the free list so that the first node is handed out first.
    // Throws std::bad_alloc.
    void AddBlock(std::uint32_t n, std::size_t nodeSize);
    // A raw node from the free list, adding a block of blockNodes nodes when the list is empty.
    void* Take(std::uint32_t blockNodes, std::size_t nodeSize);
    // Gives a node (whose contents were destroyed) back to the free list.
    void Give(void* node) noexcept;
    // Frees every block; every node handed out becomes invalid.
    void FreeAll() noexcept;

    // Nodes made so far.
    std::uint32_t GetCapacity() const noexcept { return m_capacity; }

  private:
    struct Link
    {
        Link* next;
    };

    Link* m_free = nullptr;
    Link* m_blocks = nullptr;
    std::uint32_t m_capacity = 0;
};
