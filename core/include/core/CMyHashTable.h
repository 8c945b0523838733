#pragma once

// CMyHashTable<V, K, H>: a hash map whose bucket counts walk a table of 49 primes. Keys are u32 by
// default, whose bucket is key mod bucket count; another key type K brings a hasher H whose
// call operator answers the u32 value taken mod the bucket count.
//
// A new table has no buckets; the first insertion makes 5. After every insertion the table moves
// along the primes while count / buckets exceeds the maximum load. Nodes {next, key, value} come
// from blocks of nodesPerBlock nodes. Allocation failures throw std::bad_alloc.

#include "core/CMyNodePool.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

inline constexpr std::uint32_t kMyHashTablePrimes[49] = {
    5,         11,        17,        29,        47,         71,         107,
    163,       251,       379,       569,       857,        1289,       1949,
    2927,      4391,      6599,      9901,      14867,      22303,      33457,
    50207,     75323,     112997,    169501,    254257,     381389,     572087,
    858149,    1287233,   1930879,   2896319,   4344479,    6516739,    9775111,
    14662727,  21994111,  32991187,  49486793,  74230231,   111345347,  167018021,
    250527047, 375790601, 563685907, 845528867, 1268293309, 1902439967, 2147483647};

inline constexpr std::int32_t kMyHashTableLastPrime = 48;
// The largest bucket array the table allocates.
inline constexpr std::uint32_t kMyHashTableMaxBuckets = 0x7ffffff;

// The hasher of u32 keys: the key itself.
struct SMyHashIdentity
{
    std::uint32_t operator()(std::uint32_t key) const noexcept { return key; }
};

template <class V, class K = std::uint32_t, class H = SMyHashIdentity> class CMyHashTable
{
  public:
    struct Node
    {
        Node* next;
        K key;
        V value;
    };
    struct InsertResult
    {
        bool inserted;
        Node* node;
    };

    explicit CMyHashTable(std::uint32_t nodesPerBlock = 10, double maxLoad = 0.9) noexcept
        : m_nodesPerBlock(nodesPerBlock == 0 ? 10 : nodesPerBlock), m_maxLoad(maxLoad)
    {
    }
    CMyHashTable(const CMyHashTable&) = delete;
    CMyHashTable& operator=(const CMyHashTable&) = delete;
    ~CMyHashTable() { RemoveAll(); }

    // Finds key or enters it with a zero value: {true, new node} or {false, existing node}.
    InsertResult Insert(K key)
    {
        if (m_buckets == nullptr)
            RehashToIndex(m_primeIndex < kMyHashTableLastPrime ? m_primeIndex + 1
                                                               : kMyHashTableLastPrime);
        const std::uint32_t bucket = H{}(key) % m_bucketCount;
        for (Node* n = m_buckets[bucket]; n != nullptr; n = n->next)
            if (n->key == key)
                return {false, n};
        void* raw = m_pool.Take(m_nodesPerBlock, sizeof(Node));
        auto* node = static_cast<Node*>(raw);
        try
        {
            ::new (static_cast<void*>(&node->value)) V(); // zero for plain values
        }
        catch (...)
        {
            m_pool.Give(raw);
            throw;
        }
        node->key = key;
        node->next = m_buckets[bucket];
        m_buckets[bucket] = node;
        ++m_count;
        Rehash(m_bucketCount);
        return {true, node};
    }

    // The value of key, or null.
    V* Find(K key) noexcept
    {
        if (m_buckets == nullptr)
            return nullptr;
        for (Node* n = m_buckets[H{}(key) % m_bucketCount]; n != nullptr; n = n->next)
            if (n->key == key)
                return &n->value;
        return nullptr;
    }
    const V* Find(K key) const noexcept { return const_cast<CMyHashTable*>(this)->Find(key); }
    // Copies the value of key into out: true found, false absent (out unchanged).
    bool Lookup(K key, V& out) const
    {
        const V* value = Find(key);
        if (value == nullptr)
            return false;
        out = *value;
        return true;
    }

    // Removes key; answers whether it was there.
    bool Remove(K key) noexcept
    {
        if (m_buckets == nullptr)
            return false;
        for (Node** link = &m_buckets[H{}(key) % m_bucketCount]; *link != nullptr;
             link = &(*link)->next)
        {
            Node* n = *link;
            if (n->key != key)
                continue;
            *link = n->next;
            n->value.~V();
            m_pool.Give(n);
            --m_count;
            return true;
        }
        return false;
    }

    // Moves to the first prime from the current one that is not below n and whose load
    // count / prime does not exceed the maximum load (never past the last prime); relinks every
    // node when the bucket count changes. More than 0x7ffffff buckets throw std::bad_alloc.
    void Rehash(std::uint32_t n)
    {
        std::int32_t index = m_primeIndex < 0 ? 0 : m_primeIndex;
        while (index < kMyHashTableLastPrime && n > kMyHashTablePrimes[index])
            ++index;
        while (index<kMyHashTableLastPrime&& static_cast<double>(m_count) /
                     kMyHashTablePrimes[index]> m_maxLoad)
            ++index;
        RehashToIndex(index);
    }

    // Destroys every value, frees the bucket array and every block; the table starts afresh.
    void RemoveAll() noexcept
    {
        if (m_buckets != nullptr)
        {
            for (std::uint32_t b = 0; b < m_bucketCount; ++b)
                for (Node* n = m_buckets[b]; n != nullptr;)
                {
                    Node* next = n->next;
                    n->value.~V();
                    n = next;
                }
            std::free(m_buckets);
            m_buckets = nullptr;
        }
        m_pool.FreeAll();
        m_bucketCount = 0;
        m_count = 0;
        m_primeIndex = -1;
    }

    std::uint32_t GetCount() const noexcept { return m_count; }
    bool IsEmpty() const noexcept { return m_count == 0; }
    std::uint32_t GetBucketCount() const noexcept { return m_bucketCount; }
    std::int32_t GetPrimeIndex() const noexcept { return m_primeIndex; }
    // Nodes made so far by the pool.
    std::uint32_t GetNodeCapacity() const noexcept { return m_pool.GetCapacity(); }

    // Calls f(key, value) for every entry. f must not change the table.
    template <class F> void ForEach(F&& f)
    {
        for (std::uint32_t b = 0; b < m_bucketCount; ++b)
            for (Node* n = m_buckets[b]; n != nullptr; n = n->next)
                f(n->key, n->value);
    }
    template <class F> void ForEach(F&& f) const
    {
        for (std::uint32_t b = 0; b < m_bucketCount; ++b)
            for (const Node* n = m_buckets[b]; n != nullptr; n = n->next)
                f(n->key, n->value);
    }

  private:
    void RehashToIndex(std::int32_t index)
    {
        const std::uint32_t count = kMyHashTablePrimes[index];
        if (count == m_bucketCount)
            return;
        if (count > kMyHashTableMaxBuckets)
            throw std::bad_alloc();
        void* raw = std::calloc(count, sizeof(Node*));
        if (raw == nullptr)
            throw std::bad_alloc();
        auto** buckets = static_cast<Node**>(raw);
        for (std::uint32_t b = 0; b < m_bucketCount; ++b)
            for (Node* n = m_buckets[b]; n != nullptr;)
            {
                Node* next = n->next;
                Node*& head = buckets[H{}(n->key) % count];
                n->next = head;
                head = n;
                n = next;
            }
        std::free(m_buckets);
        m_buckets = buckets;
        m_bucketCount = count;
        m_primeIndex = index;
    }

    Node** m_buckets = nullptr;
    std::uint32_t m_bucketCount = 0;
    CMyNodePool m_pool;
    std::uint32_t m_nodesPerBlock;
    double m_maxLoad;
    std::uint32_t m_count = 0;
    std::int32_t m_primeIndex = -1;
};
