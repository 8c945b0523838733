#pragma once

// CRefCountCache<T>: a small pool of counted objects kept for reuse, as a linked list in node
// blocks of 10. A pooled object is free when only the pool holds it (its count is 1). The pool
// keeps at most its capacity of objects.

#include "core/CMyNodePool.h"
#include "core/CMyUnkPtr.h"

#include <cstdint>
#include <new>
#include <utility>

template <class T> class CRefCountCache
{
  public:
    explicit CRefCountCache(std::uint32_t capacity = 5) noexcept : m_capacity(capacity) {}
    CRefCountCache(const CRefCountCache&) = delete;
    CRefCountCache& operator=(const CRefCountCache&) = delete;
    virtual ~CRefCountCache() { Clear(); }

    // The first pooled object that nobody else holds; empty when there is none.
    CMyUnkPtr<T> TakeFree() const
    {
        for (const Node* node = m_head; node != nullptr; node = node->next)
            if (node->object.GetUnk()->GetRefCount() == 1)
                return node->object;
        return {};
    }
    // Adds object at the end when the pool holds fewer than its capacity: true; false when full.
    bool Add(const CMyUnkPtr<T>& object)
    {
        if (m_count >= m_capacity)
            return false;
        void* raw = m_nodes.Take(kBlockNodes, sizeof(Node));
        Node* node = new (raw) Node{object, nullptr};
        if (m_tail != nullptr)
            m_tail->next = node;
        else
            m_head = node;
        m_tail = node;
        ++m_count;
        return true;
    }
    // Releases every pooled object and frees the node blocks.
    void Clear() noexcept
    {
        Node* node = std::exchange(m_head, nullptr);
        m_tail = nullptr;
        m_count = 0;
        while (node != nullptr)
        {
            Node* const next = node->next;
            node->~Node();
            node = next;
        }
        m_nodes.FreeAll();
    }

    std::uint32_t GetCount() const noexcept { return m_count; }
    std::uint32_t GetCapacity() const noexcept { return m_capacity; }
    void SetCapacity(std::uint32_t capacity) noexcept { m_capacity = capacity; }

  private:
    static constexpr std::uint32_t kBlockNodes = 10;
    struct Node
    {
        CMyUnkPtr<T> object;
        Node* next;
    };

    CMyNodePool m_nodes;
    Node* m_head = nullptr;
    Node* m_tail = nullptr;
    std::uint32_t m_count = 0;
    std::uint32_t m_capacity;
};
