/*
 * Hands out fixed-size nodes from malloc'd blocks and recycles returned ones through a free list
 * threaded through the nodes themselves. Blocks form a second list through their headers and are
 * released together by FreeAll, which ends the life of every node still in use. No constructor or
 * destructor of an item runs here.
 */
#include "core/CMyNodePool.h"

#include <cstdlib>
#include <new>
#include <utility>

namespace
{

// The block header is padded so that the nodes behind it keep the strictest alignment.
constexpr std::size_t kHeaderSize = (sizeof(void*) + alignof(std::max_align_t) - 1) /
                                    alignof(std::max_align_t) * alignof(std::max_align_t);

} // namespace

CMyNodePool::CMyNodePool(CMyNodePool&& other) noexcept
    : m_free(std::exchange(other.m_free, nullptr)),
      m_blocks(std::exchange(other.m_blocks, nullptr)),
      m_capacity(std::exchange(other.m_capacity, 0))
{
}

CMyNodePool& CMyNodePool::operator=(CMyNodePool&& other) noexcept
{
    if (this != &other)
    {
        FreeAll();
        m_free = std::exchange(other.m_free, nullptr);
        m_blocks = std::exchange(other.m_blocks, nullptr);
        m_capacity = std::exchange(other.m_capacity, 0);
    }
    return *this;
}

CMyNodePool::~CMyNodePool() { FreeAll(); }

void CMyNodePool::AddBlock(std::uint32_t n, std::size_t nodeSize)
{
    if (n == 0)
        n = 1;
    // A free node stores the list link in its own storage, so it can't be smaller than one.
    if (nodeSize < sizeof(Link))
        nodeSize = sizeof(Link);
    // Dividing instead of multiplying keeps the size check itself from overflowing.
    if (nodeSize > (SIZE_MAX - kHeaderSize) / n)
        throw std::bad_alloc();
    auto* raw = static_cast<unsigned char*>(std::malloc(kHeaderSize + std::size_t{n} * nodeSize));
    if (raw == nullptr)
        throw std::bad_alloc();
    auto* block = reinterpret_cast<Link*>(raw);
    block->next = m_blocks;
    m_blocks = block;
    unsigned char* nodes = raw + kHeaderSize;
    // Linked from last to first, so nodes of a new block are taken in ascending address order.
    for (std::uint32_t i = n; i-- > 0;)
    {
        auto* node = reinterpret_cast<Link*>(nodes + std::size_t{i} * nodeSize);
        node->next = m_free;
        m_free = node;
    }
    m_capacity += n;
}

void* CMyNodePool::Take(std::uint32_t blockNodes, std::size_t nodeSize)
{
    if (m_free == nullptr)
        AddBlock(blockNodes, nodeSize);
    Link* node = m_free;
    m_free = node->next;
    return node;
}

void CMyNodePool::Give(void* node) noexcept
{
    auto* link = static_cast<Link*>(node);
    link->next = m_free;
    m_free = link;
}

void CMyNodePool::FreeAll() noexcept
{
    for (Link* block = m_blocks; block != nullptr;)
    {
        // Read before the free, as the link lives inside the block.
        Link* next = block->next;
        std::free(block);
        block = next;
    }
    m_blocks = nullptr;
    m_free = nullptr;
    m_capacity = 0;
}
