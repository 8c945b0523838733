#pragma once

// CMyArray<T>: a growable array of contiguous items.
//
// Unless a fixed growth step is set, a growing array takes the larger of the requested size and
// its capacity plus one eighth of its size clamped to 4..1024 items. Slots beyond the size are not
// constructed. New items are value-initialised: zeroed, then given their default member
// initialisers (item types give their defaults that way). Items move properly when the buffer
// moves. Allocation failures throw std::bad_alloc.

#include "core/detail/ItemStorage.h"

#include <algorithm>
#include <cassert>
#include <cstdint>
#include <functional>
#include <new>
#include <utility>

template <class T> class CMyArray
{
  public:
    CMyArray() noexcept = default;
    explicit CMyArray(std::int32_t growBy) noexcept : m_growBy(growBy) {}
    CMyArray(const CMyArray& other) : m_growBy(other.m_growBy) { CopyFrom(other); }
    CMyArray(CMyArray&& other) noexcept
        : m_data(std::exchange(other.m_data, nullptr)), m_size(std::exchange(other.m_size, 0)),
          m_capacity(std::exchange(other.m_capacity, 0)), m_growBy(other.m_growBy)
    {
    }
    ~CMyArray() { DestroyItems(); }

    CMyArray& operator=(const CMyArray& other)
    {
        if (this != &other)
        {
            CMyArray copy(other);
            Swap(copy);
        }
        return *this;
    }
    CMyArray& operator=(CMyArray&& other) noexcept
    {
        if (this != &other)
        {
            DestroyItems();
            Swap(other);
        }
        return *this;
    }

    void Swap(CMyArray& other) noexcept
    {
        std::swap(m_data, other.m_data);
        std::swap(m_size, other.m_size);
        std::swap(m_capacity, other.m_capacity);
        std::swap(m_growBy, other.m_growBy);
    }

    // Sets the number of items; a growBy other than -1 becomes the growth step first (0 means
    // automatic). Size 0 frees the buffer; a first buffer holds exactly newSize items. A negative
    // size throws std::bad_alloc.
    void SetSize(std::int32_t newSize, std::int32_t growBy = -1)
    {
        if (growBy != -1)
            m_growBy = growBy;
        if (newSize < 0)
            throw std::bad_alloc();
        if (newSize == 0)
        {
            DestroyItems();
            return;
        }
        if (m_data == nullptr)
        {
            T* data = rovadel::core::detail::AllocateItems<T>(static_cast<std::size_t>(newSize));
            try
            {
                rovadel::core::detail::ConstructDefault(data, static_cast<std::size_t>(newSize));
            }
            catch (...)
            {
                rovadel::core::detail::FreeItems(data);
                throw;
            }
            m_data = data;
            m_size = m_capacity = newSize;
            return;
        }
        if (newSize > m_capacity)
        {
            const std::int64_t wanted = std::max<std::int64_t>(
                newSize, static_cast<std::int64_t>(m_capacity) + GrowthStep());
            const auto capacity =
                static_cast<std::int32_t>(std::min<std::int64_t>(wanted, INT32_MAX));
            T* data = rovadel::core::detail::AllocateItems<T>(static_cast<std::size_t>(capacity));
            try
            {
                rovadel::core::detail::ConstructDefault(data + m_size,
                                                        static_cast<std::size_t>(newSize - m_size));
                try
                {
                    rovadel::core::detail::RelocateItems(data, m_data,
                                                         static_cast<std::size_t>(m_size));
                }
                catch (...)
                {
                    rovadel::core::detail::DestroyRange(data + m_size,
                                                        static_cast<std::size_t>(newSize - m_size));
                    throw;
                }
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
        else if (newSize > m_size)
        {
            rovadel::core::detail::ConstructDefault(m_data + m_size,
                                                    static_cast<std::size_t>(newSize - m_size));
        }
        else if (newSize < m_size)
        {
            rovadel::core::detail::DestroyRange(m_data + newSize,
                                                static_cast<std::size_t>(m_size - newSize));
        }
        m_size = newSize;
    }

    // Appends a counted copy of item; answers its index. item may be an item of this array.
    std::int32_t Add(const T& item)
    {
        T copy(item);
        return Add(std::move(copy));
    }
    std::int32_t Add(T&& item)
    {
        if (m_data != nullptr && PointsInto(&item))
        {
            T moved(std::move(item));
            SetSize(m_size + 1);
            m_data[m_size - 1] = std::move(moved);
        }
        else
        {
            SetSize(m_size + 1);
            m_data[m_size - 1] = std::move(item);
        }
        return m_size - 1;
    }

    // Inserts a copy of item before index (0..size); later items move up.
    void InsertAt(std::int32_t index, const T& item)
    {
        assert(index >= 0 && index <= m_size);
        T copy(item);
        SetSize(m_size + 1);
        for (std::int32_t i = m_size - 1; i > index; --i)
            m_data[i] = std::move(m_data[i - 1]);
        m_data[index] = std::move(copy);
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
    void DestroyItems() noexcept
    {
        if (m_data != nullptr)
        {
            rovadel::core::detail::DestroyRange(m_data, static_cast<std::size_t>(m_size));
            rovadel::core::detail::FreeItems(m_data);
        }
        m_data = nullptr;
        m_size = 0;
        m_capacity = 0;
    }
    void RemoveAll() noexcept { DestroyItems(); }

    std::int32_t GetSize() const noexcept { return m_size; }
    std::int32_t GetCount() const noexcept { return m_size; }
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
    std::int32_t GrowthStep() const noexcept
    {
        if (m_growBy > 0)
            return m_growBy;
        return std::clamp<std::int32_t>(m_size / 8, 4, 1024);
    }

    bool PointsInto(const T* item) const noexcept
    {
        const auto* p = reinterpret_cast<const unsigned char*>(item);
        const auto* first = reinterpret_cast<const unsigned char*>(m_data);
        return std::less_equal<>()(first, p) && std::less<>()(p, first + sizeof(T) * m_capacity);
    }

    void CopyFrom(const CMyArray& other)
    {
        if (other.m_size == 0)
            return;
        m_data =
            rovadel::core::detail::CopyItems(other.m_data, static_cast<std::size_t>(other.m_size));
        m_size = m_capacity = other.m_size;
    }

    T* m_data = nullptr;
    std::int32_t m_size = 0;
    std::int32_t m_capacity = 0;
    std::int32_t m_growBy = 0;
};
