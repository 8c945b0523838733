#pragma once

// COwnedBuffer<T>: a malloc'd pointer that is either owned (freed with the holder) or borrowed.

#include <cstdlib>
#include <utility>

template <class T> class COwnedBuffer
{
  public:
    COwnedBuffer() noexcept = default;
    COwnedBuffer(const COwnedBuffer&) = delete;
    COwnedBuffer& operator=(const COwnedBuffer&) = delete;
    COwnedBuffer(COwnedBuffer&& other) noexcept
        : m_owned(std::exchange(other.m_owned, false)), m_p(other.m_p)
    {
    }
    ~COwnedBuffer() { FreeIfOwned(); }

    // Takes the pointer and its ownership from other. When both hold the same pointer only the
    // ownership moves; otherwise the old pointer is freed when it was owned.
    COwnedBuffer& operator=(COwnedBuffer&& other) noexcept
    {
        if (this == &other)
            return *this;
        if (m_p == other.m_p)
        {
            m_owned = m_owned || other.m_owned;
            other.m_owned = false;
            return *this;
        }
        FreeIfOwned();
        m_p = other.m_p;
        m_owned = std::exchange(other.m_owned, false);
        return *this;
    }

    T* Get() const noexcept { return m_p; }
    bool IsOwned() const noexcept { return m_owned; }
    // Holds p (allocated with malloc) and frees it with the holder. A different owned pointer
    // held before is freed first.
    void AttachOwned(T* p) noexcept
    {
        if (p != m_p)
            FreeIfOwned();
        m_p = p;
        m_owned = p != nullptr;
    }
    // Holds p without owning it. A different owned pointer held before is freed first.
    void SetBorrowed(T* p) noexcept
    {
        if (p != m_p)
            FreeIfOwned();
        m_p = p;
        m_owned = false;
    }
    // Gives up ownership; answers the pointer, which the holder keeps as borrowed.
    T* Detach() noexcept
    {
        m_owned = false;
        return m_p;
    }
    // Frees the pointer when owned; the holder is then empty.
    void FreeIfOwned() noexcept
    {
        if (m_owned)
        {
            std::free(const_cast<void*>(static_cast<const void*>(m_p)));
            m_p = nullptr;
            m_owned = false;
        }
    }

  private:
    bool m_owned = false;
    T* m_p = nullptr;
};
