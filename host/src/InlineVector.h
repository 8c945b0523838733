#pragma once

// InlineVector<T, N>: a vector whose first N elements live inside it. The host's small arrays (a
// direction's text types, an event's one text, a list of two events) then cost their owner no heap
// block of their own; a longer one moves to the heap as a std::vector would grow.
//
// The part of std::vector's interface the arrays use, with its guarantees: a growing insert or
// push_back that throws leaves the vector as it was. T must move without throwing.

#include <algorithm>
#include <cassert>
#include <cstddef>
#include <initializer_list>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>

namespace rovadel::host::detail
{
template <class T, std::size_t N> class InlineVector
{
    static_assert(N > 0, "at least one element inline");
    static_assert(std::is_nothrow_move_constructible_v<T> && std::is_nothrow_destructible_v<T>,
                  "elements move without throwing");

  public:
    using value_type = T;
    using size_type = std::size_t;
    using iterator = T*;
    using const_iterator = const T*;

    InlineVector() noexcept = default;
    InlineVector(std::initializer_list<T> values) : InlineVector()
    {
        reserve(values.size());
        for (const T& value : values)
            emplace_back(value);
    }
    // Delegates, so that a copy that throws half way is destroyed.
    InlineVector(const InlineVector& other) : InlineVector()
    {
        reserve(other.size());
        for (const T& value : other)
            emplace_back(value);
    }
    InlineVector(InlineVector&& other) noexcept { TakeFrom(other); }
    InlineVector& operator=(const InlineVector& other)
    {
        if (this != &other)
        {
            InlineVector copy(other);
            *this = std::move(copy);
        }
        return *this;
    }
    InlineVector& operator=(InlineVector&& other) noexcept
    {
        if (this != &other)
        {
            Free();
            TakeFrom(other);
        }
        return *this;
    }
    ~InlineVector() { Free(); }

    size_type size() const noexcept { return m_size; }
    bool empty() const noexcept { return m_size == 0; }
    size_type capacity() const noexcept { return m_capacity; }
    T* data() noexcept { return m_data; }
    const T* data() const noexcept { return m_data; }
    T& operator[](size_type i) noexcept
    {
        assert(i < m_size);
        return m_data[i];
    }
    const T& operator[](size_type i) const noexcept
    {
        assert(i < m_size);
        return m_data[i];
    }
    iterator begin() noexcept { return m_data; }
    iterator end() noexcept { return m_data + m_size; }
    const_iterator begin() const noexcept { return m_data; }
    const_iterator end() const noexcept { return m_data + m_size; }

    void clear() noexcept
    {
        std::destroy(begin(), end());
        m_size = 0;
    }

    // Throws std::bad_alloc (the vector stays as it was).
    void reserve(size_type count)
    {
        if (count > m_capacity)
            Reallocate(count, nullptr);
    }

    // Appends a T made of args; on a throw the vector stays as it was. Throws what T's constructor
    // throws, or std::bad_alloc.
    template <class... Args> T& emplace_back(Args&&... args)
    {
        if (m_size < m_capacity)
        {
            ::new (static_cast<void*>(m_data + m_size)) T(std::forward<Args>(args)...);
            return m_data[m_size++];
        }
        // The new element is made in the grown block before the others move, so that args may
        // name one of them.
        Reallocate(std::max<size_type>(2 * m_capacity, m_size + 1),
                   [&](T* slot) { ::new (static_cast<void*>(slot)) T(std::forward<Args>(args)...); });
        return m_data[m_size - 1];
    }
    void push_back(const T& value) { emplace_back(value); }
    void push_back(T&& value) { emplace_back(std::move(value)); }

    // Inserts value before position; on a throw the vector stays as it was.
    iterator insert(const_iterator position, T value)
    {
        const auto index = static_cast<size_type>(position - begin());
        assert(index <= m_size);
        emplace_back(std::move(value));
        std::rotate(begin() + index, end() - 1, end());
        return begin() + index;
    }

    iterator erase(const_iterator position) noexcept
    {
        const auto index = static_cast<size_type>(position - begin());
        assert(index < m_size);
        std::move(begin() + index + 1, end(), begin() + index);
        std::destroy_at(m_data + m_size - 1);
        --m_size;
        return begin() + index;
    }

    // Grows with value-initialised elements or drops the last ones. On a throw the vector stays as
    // it was.
    void resize(size_type count)
    {
        if (count <= m_size)
        {
            std::destroy(begin() + count, end());
            m_size = count;
            return;
        }
        reserve(count);
        std::uninitialized_value_construct(end(), begin() + count);
        m_size = count;
    }

    void swap(InlineVector& other) noexcept
    {
        InlineVector held(std::move(other));
        other = std::move(*this);
        *this = std::move(held);
    }

  private:
    T* InlineSlots() noexcept { return std::launder(reinterpret_cast<T*>(m_inline)); }
    bool IsInline() const noexcept
    {
        return m_data == std::launder(reinterpret_cast<const T*>(m_inline));
    }

    // Moves the elements into a heap block of capacity slots; made (when given) constructs one more
    // element at the end of the new block first, and may throw: nothing has moved then.
    template <class Make> void Reallocate(size_type capacity, Make&& made)
    {
        std::allocator<T> allocator;
        T* block = allocator.allocate(capacity);
        if constexpr (!std::is_same_v<std::decay_t<Make>, std::nullptr_t>)
        {
            try
            {
                made(block + m_size);
            }
            catch (...)
            {
                allocator.deallocate(block, capacity);
                throw;
            }
        }
        std::uninitialized_move(begin(), end(), block);
        const size_type size = m_size;
        Free();
        m_data = block;
        m_capacity = capacity;
        m_size = size;
        if constexpr (!std::is_same_v<std::decay_t<Make>, std::nullptr_t>)
            ++m_size;
    }

    // Destroys the elements and gives a heap block back; the vector is then empty and inline.
    void Free() noexcept
    {
        clear();
        if (!IsInline())
            std::allocator<T>().deallocate(m_data, m_capacity);
        m_data = InlineSlots();
        m_capacity = N;
    }

    // Takes other's elements (moving inline ones one by one, taking a heap block whole) and leaves
    // other empty and inline. This vector holds nothing before.
    void TakeFrom(InlineVector& other) noexcept
    {
        if (other.IsInline())
        {
            std::uninitialized_move(other.begin(), other.end(), InlineSlots());
            m_size = other.m_size;
            other.clear();
            return;
        }
        m_data = other.m_data;
        m_size = other.m_size;
        m_capacity = other.m_capacity;
        other.m_data = other.InlineSlots();
        other.m_size = 0;
        other.m_capacity = N;
    }

    alignas(T) unsigned char m_inline[N * sizeof(T)];
    T* m_data = InlineSlots();
    size_type m_size = 0;
    size_type m_capacity = N;
};
} // namespace rovadel::host::detail
