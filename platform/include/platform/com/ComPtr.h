#pragma once

// ComPtr<I>: the counted smart pointer for COM-shaped interfaces. It queries through IidOf<I>().

#include "platform/com/IUnknown.h"

#include <cstddef>
#include <utility>

template <class I> class ComPtr
{
  public:
    ComPtr() noexcept = default;
    ComPtr(std::nullptr_t) noexcept {}
    // Takes a new reference on p.
    ComPtr(I* p) noexcept : m_p(p)
    {
        if (m_p)
            m_p->AddRef();
    }
    ComPtr(const ComPtr& other) noexcept : ComPtr(other.m_p) {}
    ComPtr(ComPtr&& other) noexcept : m_p(std::exchange(other.m_p, nullptr)) {}
    ~ComPtr()
    {
        Reset();
    }

    ComPtr& operator=(const ComPtr& other) noexcept
    {
        ComPtr(other).Swap(*this);
        return *this;
    }
    ComPtr& operator=(ComPtr&& other) noexcept
    {
        ComPtr(std::move(other)).Swap(*this);
        return *this;
    }
    ComPtr& operator=(I* p) noexcept
    {
        ComPtr(p).Swap(*this);
        return *this;
    }
    ComPtr& operator=(std::nullptr_t) noexcept
    {
        Reset();
        return *this;
    }

    // Adopts a reference the caller already owns.
    static ComPtr Attach(I* p) noexcept
    {
        ComPtr r;
        r.m_p = p;
        return r;
    }
    // Hands the reference to the caller.
    [[nodiscard]] I* Detach() noexcept
    {
        return std::exchange(m_p, nullptr);
    }
    void Reset() noexcept
    {
        if (I* p = std::exchange(m_p, nullptr))
            p->Release();
    }
    void Swap(ComPtr& other) noexcept
    {
        std::swap(m_p, other.m_p);
    }

    I* Get() const noexcept
    {
        return m_p;
    }
    I* operator->() const noexcept
    {
        return m_p;
    }
    I& operator*() const noexcept
    {
        return *m_p;
    }
    explicit operator bool() const noexcept
    {
        return m_p != nullptr;
    }

    // Releases what is held and answers the slot for an out parameter.
    I** Put() noexcept
    {
        Reset();
        return &m_p;
    }
    void** PutVoid() noexcept
    {
        return reinterpret_cast<void**>(Put());
    }

    // Asks the held object for another interface.
    template <class J> HRESULT As(ComPtr<J>& out) const
    {
        if (!m_p)
        {
            out.Reset();
            return E_POINTER;
        }
        return m_p->QueryInterface(IidOf<J>(), out.PutVoid());
    }
    template <class J> ComPtr<J> As() const
    {
        ComPtr<J> out;
        As(out);
        return out;
    }

    // Hands a new reference through an out parameter (S_OK), E_POINTER on a null slot.
    HRESULT CopyTo(I** out) const noexcept
    {
        if (out == nullptr)
            return E_POINTER;
        *out = m_p;
        if (m_p)
            m_p->AddRef();
        return S_OK;
    }

    friend bool operator==(const ComPtr& a, const ComPtr& b) noexcept
    {
        return a.m_p == b.m_p;
    }
    friend bool operator==(const ComPtr& a, std::nullptr_t) noexcept
    {
        return a.m_p == nullptr;
    }

  private:
    I* m_p = nullptr;
};
