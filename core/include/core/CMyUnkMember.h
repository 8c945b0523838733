#pragma once

// CMyUnkMember<T>: the counting face of one object of type T.
//
// The face may have a parent (the owner's face): the first reference to the member adds one
// reference to the owner and the last one gives it back, so a member keeps its owner alive while
// anybody holds it. A static face never deletes its object (the storage belongs to the owner or to
// static storage); otherwise the last Release deletes the object after the parent was released.

#include "core/CMyUnknown.h"

#include <cstdint>

template <class T> class CMyUnkMember final : public CMyUnknownImpl
{
  public:
    explicit CMyUnkMember(T* object = nullptr,
                          CMyUnknownI* parent = nullptr,
                          bool isStatic = false) noexcept
        : m_parent(parent), m_static(isStatic ? 1u : 0u), m_object(object)
    {
    }
    CMyUnkMember(const CMyUnkMember&) = delete;
    CMyUnkMember& operator=(const CMyUnkMember&) = delete;
    ~CMyUnkMember() override = default;

    std::uint32_t AddRef() override
    {
        if (++m_count == 1 && m_parent != nullptr)
            return m_parent->AddRef();
        return m_count;
    }

    std::uint32_t Release() override
    {
        const std::uint32_t left = --m_count;
        if (left != 0)
            return left;
        // Releasing the parent may destroy the owner, and with it a member that lives inside the
        // owner (a static member). So everything needed afterwards is read first, and a static
        // face touches nothing of itself once the parent was released.
        CMyUnknownI* const parent = m_parent;
        if (m_static != 0)
        {
            if (parent != nullptr)
                parent->Release();
            return 0;
        }
        if (parent != nullptr)
            parent->Release();
        // A non-static member has storage of its own, which the parent's release leaves alone.
        if (m_count == 0 && m_object != nullptr)
        {
            T* const object = m_object;
            m_object = nullptr;
            delete object; // may destroy this face when it is embedded in the object
        }
        return 0;
    }

    std::uint32_t GetRefCount() const override { return m_count; }

    CMyUnknownI* GetParent() const noexcept { return m_parent; }
    // Sets the owner's face; only while nobody holds the member (count 0).
    void SetParent(CMyUnknownI* parent) noexcept { m_parent = parent; }
    bool IsStatic() const noexcept { return m_static != 0; }
    void SetStatic(bool isStatic) noexcept { m_static = isStatic ? 1u : 0u; }
    T* GetObject() const noexcept { return m_object; }
    void SetObject(T* object) noexcept { m_object = object; }

  private:
    CMyUnknownI* m_parent;
    std::uint32_t m_static;
    T* m_object;
};
