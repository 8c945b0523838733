#pragma once

// CMyUnkPtr<T>: the counted reference pair {counting face, working interface} by which internal
// objects are held, passed and returned. A non-empty pair holds one count on its face.
//
// CMyUnknownIPtr: a bare holder of one counting face with the same rules.
//
// Storing or destroying a pair needs only the declaration of T; making one from a T* needs T
// complete (the face is T's GetUnknown(), or the object itself when T is a CMyUnknownI).

#include "core/CMyUnknown.h"

#include <cstddef>
#include <type_traits>
#include <utility>

template <class T> class CMyUnkPtr
{
  public:
    CMyUnkPtr() noexcept = default;
    CMyUnkPtr(std::nullptr_t) noexcept {}

    // Takes a counted reference to object (null gives an empty pair).
    CMyUnkPtr(T* object) : m_p(object)
    {
        if (object != nullptr)
        {
            m_unk = FaceOf(object);
            if (m_unk != nullptr)
                m_unk->AddRef();
            else
                m_p = nullptr;
        }
    }

    // Takes a counted reference through an explicitly given face of the object.
    CMyUnkPtr(CMyUnknownI* unk, T* object) noexcept : m_unk(unk), m_p(object)
    {
        if (m_unk == nullptr || m_p == nullptr)
        {
            m_unk = nullptr;
            m_p = nullptr;
        }
        else
            m_unk->AddRef();
    }

    CMyUnkPtr(const CMyUnkPtr& other) noexcept : m_unk(other.m_unk), m_p(other.m_p)
    {
        if (m_unk != nullptr)
            m_unk->AddRef();
    }
    CMyUnkPtr(CMyUnkPtr&& other) noexcept
        : m_unk(std::exchange(other.m_unk, nullptr)), m_p(std::exchange(other.m_p, nullptr))
    {
    }

    // Conversion to a base interface of the same object.
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    CMyUnkPtr(const CMyUnkPtr<U>& other) noexcept : m_unk(other.GetUnk()), m_p(other.Get())
    {
        if (m_unk != nullptr)
            m_unk->AddRef();
    }
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    CMyUnkPtr(CMyUnkPtr<U>&& other) noexcept : m_unk(other.GetUnk()), m_p(other.Get())
    {
        other.Forget();
    }

    ~CMyUnkPtr() { Release(); }

    // Self-assignment changes nothing. The new face is counted before the old one is released, so
    // a source that lives inside the released object stays valid while it is read.
    CMyUnkPtr& operator=(const CMyUnkPtr& other) noexcept
    {
        if (this != &other)
            Replace(other.m_unk, other.m_p);
        return *this;
    }
    CMyUnkPtr& operator=(CMyUnkPtr&& other) noexcept
    {
        if (this != &other)
        {
            CMyUnknownI* const old = m_unk;
            m_unk = std::exchange(other.m_unk, nullptr);
            m_p = std::exchange(other.m_p, nullptr);
            if (old != nullptr)
                old->Release();
        }
        return *this;
    }
    CMyUnkPtr& operator=(std::nullptr_t) noexcept
    {
        Release();
        return *this;
    }

    // Assignment from a pair that lives inside another object, possibly one that only this pair
    // keeps alive: a counted copy of the source is taken before the old face is released.
    void Assign(const CMyUnkPtr& source) noexcept
    {
        CMyUnkPtr copy(source);
        *this = std::move(copy);
    }

    // Drops the reference and empties the pair. The fields are cleared before the face is
    // released, so a pair that lives inside the released object is never touched afterwards.
    void Release() noexcept
    {
        CMyUnknownI* const unk = std::exchange(m_unk, nullptr);
        m_p = nullptr;
        if (unk != nullptr)
            unk->Release();
    }
    void Reset() noexcept { Release(); }

    // Adopts a reference the caller already counted.
    void Attach(CMyUnknownI* unk, T* object) noexcept
    {
        Release();
        m_unk = unk;
        m_p = object;
    }
    // Empties the pair without releasing; the caller takes over the count.
    void Forget() noexcept
    {
        m_unk = nullptr;
        m_p = nullptr;
    }

    T* Get() const noexcept { return m_p; }
    CMyUnknownI* GetUnk() const noexcept { return m_unk; }
    T* operator->() const noexcept { return m_p; }
    T& operator*() const noexcept { return *m_p; }
    explicit operator bool() const noexcept { return m_p != nullptr; }
    bool IsEmpty() const noexcept { return m_p == nullptr; }

    template <class U> friend bool operator==(const CMyUnkPtr& a, const CMyUnkPtr<U>& b) noexcept
    {
        return a.Get() == b.Get();
    }
    friend bool operator==(const CMyUnkPtr& a, std::nullptr_t) noexcept { return a.m_p == nullptr; }

  private:
    static CMyUnknownI* FaceOf(T* object)
    {
        if constexpr (std::is_base_of_v<CMyUnknownI, T>)
            return static_cast<CMyUnknownI*>(object);
        else
            return object->GetUnknown();
    }

    void Replace(CMyUnknownI* unk, T* object) noexcept
    {
        if (unk != nullptr)
            unk->AddRef();
        CMyUnknownI* const old = m_unk;
        m_unk = unk;
        m_p = unk != nullptr ? object : nullptr;
        if (old != nullptr)
            old->Release();
    }

    CMyUnknownI* m_unk = nullptr;
    T* m_p = nullptr;
};

class CMyUnknownIPtr
{
  public:
    CMyUnknownIPtr() noexcept = default;
    CMyUnknownIPtr(CMyUnknownI* unk) noexcept : m_unk(unk)
    {
        if (m_unk != nullptr)
            m_unk->AddRef();
    }
    CMyUnknownIPtr(const CMyUnknownIPtr& other) noexcept : CMyUnknownIPtr(other.m_unk) {}
    CMyUnknownIPtr(CMyUnknownIPtr&& other) noexcept : m_unk(std::exchange(other.m_unk, nullptr)) {}
    ~CMyUnknownIPtr() { Release(); }

    // Self-assignment changes nothing; the new face is counted before the old one is released.
    CMyUnknownIPtr& operator=(CMyUnknownI* unk) noexcept
    {
        if (unk != m_unk)
        {
            if (unk != nullptr)
                unk->AddRef();
            CMyUnknownI* const old = std::exchange(m_unk, unk);
            if (old != nullptr)
                old->Release();
        }
        return *this;
    }
    CMyUnknownIPtr& operator=(const CMyUnknownIPtr& other) noexcept { return *this = other.m_unk; }
    CMyUnknownIPtr& operator=(CMyUnknownIPtr&& other) noexcept
    {
        if (this != &other)
        {
            CMyUnknownI* const old = std::exchange(m_unk, std::exchange(other.m_unk, nullptr));
            if (old != nullptr)
                old->Release();
        }
        return *this;
    }

    void Release() noexcept
    {
        if (CMyUnknownI* const unk = std::exchange(m_unk, nullptr))
            unk->Release();
    }
    CMyUnknownI* Get() const noexcept { return m_unk; }
    CMyUnknownI* operator->() const noexcept { return m_unk; }
    explicit operator bool() const noexcept { return m_unk != nullptr; }

  private:
    CMyUnknownI* m_unk = nullptr;
};
