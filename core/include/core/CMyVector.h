#pragma once

// CMyVector<T>: a growable vector of contiguous items.
//
// It grows by the larger of the shortfall, the growth step (half the capacity when none is set)
// and 16 items, up to 0x7fffffff bytes of items. New items are value-initialised: zeroed, then
// given their default member initialisers. Items move properly (not bitwise) when the buffer
// moves. Allocation failures throw std::bad_alloc.

#include "core/detail/ItemStorage.h"

#include <algorithm>
#include <cassert>
#include <cstdint>
#include <functional>
#include <new>
#include <utility>

template <class T> class CMyVector
{
  public:
    // The largest item count: 0x7fffffff bytes of items.
    static constexpr std::int32_t kMaxCount = static_cast<std::int32_t>(0x7fffffffu / sizeof(T));

    CMyVector() noexcept = default;
    explicit CMyVector(std::int32_t growBy) noexcept : m_growBy(growBy) {}
    CMyVector(const CMyVector& other) : m_growBy(other.m_growBy)
    {
        if (other.m_size == 0)
            return;
        m_data =
            rovadel::core::detail::CopyItems(other.m_data, static_cast<std::size_t>(other.m_size));
        m_size = m_capacity = other.m_size;
    }
    CMyVector(CMyVector&& other) noexcept
        : m_data(std::exchange(other.m_data, nullptr)),
          m_capacity(std::exchange(other.m_capacity, 0)), m_growBy(other.m_growBy),
          m_size(std::exchange(other.m_size, 0))
    {
    }
    ~CMyVector() { Free(); }

    CMyVector& operator=(const CMyVector& other)
    {
        if (this != &other)
        {
            CMyVector copy(other);
            Swap(copy);
        }
        return *this;
    }
    CMyVector& operator=(CMyVector&& other) noexcept
    {
        if (this != &other)
        {
            Free();
            Swap(other);
        }
        return *this;
    }

    void Swap(CMyVector& other) noexcept
    {
        std::swap(m_data, other.m_data);
        std::swap(m_capacity, other.m_capacity);
        std::swap(m_growBy, other.m_growBy);
        std::swap(m_size, other.m_size);
    }

    // Sets the number of items. 0 destroys every item and keeps the buffer; a count above
    // kMaxCount (or negative) throws std::bad_alloc.
    void Resize(std::int32_t n)
    {
        if (n == m_size)
            return;
        if (n < 0 || n > kMaxCount)
            throw std::bad_alloc();
        if (n > m_capacity)
            Grow(n);
        if (n > m_size)
            rovadel::core::detail::ConstructDefault(m_data + m_size,
                                                    static_cast<std::size_t>(n - m_size));
        else
            rovadel::core::detail::DestroyRange(m_data + n, static_cast<std::size_t>(m_size - n));
        m_size = n;
    }

    // Appends item (which may be an item of this vector); answers its index.
    std::int32_t Add(const T& item)
    {
        T copy(item);
        Resize(m_size + 1);
        m_data[m_size - 1] = std::move(copy);
        return m_size - 1;
    }
    std::int32_t Add(T&& item)
    {
        T moved(std::move(item));
        Resize(m_size + 1);
        m_data[m_size - 1] = std::move(moved);
        return m_size - 1;
    }

    // Destroys the item at index and moves the tail down by one.
    void RemoveAt(std::int32_t index)
    {
        assert(index >= 0 && index < m_size);
        for (std::int32_t i = index; i + 1 < m_size; ++i)
            m_data[i] = std::move(m_data[i + 1]);
        rovadel::core::detail::DestroyRange(m_data + m_size - 1, 1);
        --m_size;
    }

    // Destroys every item and frees the buffer.
    void Free() noexcept
    {
        if (m_data != nullptr)
        {
            rovadel::core::detail::DestroyRange(m_data, static_cast<std::size_t>(m_size));
            rovadel::core::detail::FreeItems(m_data);
        }
        m_data = nullptr;
        m_capacity = 0;
        m_size = 0;
    }

    std::int32_t GetSize() const noexcept { return m_size; }
    bool IsEmpty() const noexcept { return m_size == 0; }
    std::int32_t GetCapacity() const noexcept { return m_capacity; }
    std::int32_t GetGrowBy() const noexcept { return m_growBy; }
    void SetGrowBy(std::int32_t growBy) noexcept { m_growBy = growBy; }

    T& operator[](std::int32_t index) noexcept
    {
        assert(index >= 0 && index < m_size);
        return m_data[index];
    }
    const T& operator[](std::int32_t index) const noexcept
    {
        assert(index >= 0 && index < m_size);
        return m_data[index];
    }
    T* GetData() noexcept { return m_data; }
    const T* GetData() const noexcept { return m_data; }
    T* begin() noexcept { return m_data; }
    T* end() noexcept { return m_data + m_size; }
    const T* begin() const noexcept { return m_data; }
    const T* end() const noexcept { return m_data + m_size; }

  private:
    void Grow(std::int32_t n)
    {
        const std::int32_t step =
            std::max<std::int32_t>(m_growBy > 0 ? m_growBy : m_capacity / 2, 16);
        const std::int32_t capacity =
            m_capacity + std::min(std::max(n - m_capacity, step), kMaxCount - m_capacity);
        T* data = rovadel::core::detail::AllocateItems<T>(static_cast<std::size_t>(capacity));
        try
        {
            rovadel::core::detail::RelocateItems(data, m_data, static_cast<std::size_t>(m_size));
        }
        catch (...)
        {
            rovadel::core::detail::FreeItems(data);
            throw;
        }
        rovadel::core::detail::FreeItems(m_data);
        m_data = data;
        m_capacity = capacity;
    }

    T* m_data = nullptr;
    std::int32_t m_capacity = 0;
    std::int32_t m_growBy = 0;
    std::int32_t m_size = 0;
};
