#pragma once

// CValueCache<T>: the per-element value cache of an attribute evaluator: the values, the size
// hint (the element count of the bound path) and the computed-bit set. Value i counts as cached
// when i is below the cache size and bit i is set.

#include "core/CMyArray.h"
#include "core/CMyBitSet.h"

#include <algorithm>
#include <cstdint>
#include <new>
#include <utility>

template <class T> struct CValueCache
{
    CMyArray<T> values;
    std::uint32_t sizeHint = 0;
    CMyBitSet computed;

    // Stores value for element i. An empty cache is first sized to max(i + 1, size hint) with the
    // size hint as growth step; the bit set grows to i + 1 + size hint bits when i reaches its
    // bit count (without a hint, to at least twice its bits: the network's own evaluators, bound
    // to no path, are asked for one element after another), the values to i + 1 when i lies
    // beyond their size. Throws std::bad_alloc.
    void Set(std::uint32_t i, T value)
    {
        if (i >= 0x7fffffffu)
            throw std::bad_alloc();
        if (values.GetSize() == 0)
        {
            const std::uint32_t size = std::max(i + 1, sizeHint);
            computed.Alloc(size);
            values.SetSize(
                static_cast<std::int32_t>(std::min<std::uint32_t>(size, 0x7fffffffu)),
                static_cast<std::int32_t>(std::min<std::uint32_t>(sizeHint, 0x7fffffffu)));
        }
        if (i >= computed.GetBitCount())
        {
            const std::uint64_t bits =
                sizeHint != 0 ? std::uint64_t{i} + 1 + sizeHint
                              : std::max<std::uint64_t>(std::uint64_t{i} + 1,
                                                        2 * std::uint64_t{computed.GetBitCount()});
            computed.Resize(static_cast<std::uint32_t>(std::min<std::uint64_t>(bits, 0xfffffff0u)));
        }
        if (i >= static_cast<std::uint32_t>(values.GetSize()))
            values.SetSize(static_cast<std::int32_t>(i + 1));
        values[static_cast<std::int32_t>(i)] = std::move(value);
        computed.SetBit(i);
    }

    bool IsCached(std::uint32_t i) const noexcept
    {
        return i < static_cast<std::uint32_t>(values.GetSize()) && computed.TestBit(i);
    }
    // The cached value of element i, or null.
    const T* Find(std::uint32_t i) const noexcept
    {
        return IsCached(i) ? &values[static_cast<std::int32_t>(i)] : nullptr;
    }
    // Forgets every value (the buffers are freed).
    void Clear() noexcept
    {
        values.DestroyItems();
        computed.Free();
    }
};

// The integer evaluators' store: CValueCache<std::int32_t>::Set.
void IntValueCacheSet(CValueCache<std::int32_t>& cache, std::uint32_t i, std::int32_t value);
