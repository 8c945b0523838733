#pragma once

// CScratchBuffer<T>: a zeroed malloc'd scratch allocation of n items, freed with the holder.

#include <cstddef>
#include <cstdlib>
#include <new>
#include <type_traits>
#include <utility>

template <class T> class CScratchBuffer
{
    static_assert(std::is_trivial_v<T>, "scratch buffers hold plain items only");

  public:
    CScratchBuffer() noexcept = default;
    // n zeroed items; std::bad_alloc when they cannot be had (n = 0 holds nothing).
    explicit CScratchBuffer(std::size_t n)
    {
        if (n != 0)
        {
            m_p = static_cast<T*>(std::calloc(n, sizeof(T)));
            if (m_p == nullptr)
                throw std::bad_alloc();
        }
    }
    CScratchBuffer(const CScratchBuffer&) = delete;
    CScratchBuffer& operator=(const CScratchBuffer&) = delete;
    CScratchBuffer(CScratchBuffer&& other) noexcept : m_p(std::exchange(other.m_p, nullptr)) {}
    CScratchBuffer& operator=(CScratchBuffer&& other) noexcept
    {
        if (this != &other)
        {
            std::free(m_p);
            m_p = std::exchange(other.m_p, nullptr);
        }
        return *this;
    }
    ~CScratchBuffer() { std::free(m_p); }

    T* Get() const noexcept { return m_p; }
    // Hands the allocation to the caller, who frees it with free().
    [[nodiscard]] T* Detach() noexcept { return std::exchange(m_p, nullptr); }

  private:
    T* m_p = nullptr;
};
