#pragma once

// ComObject<Interfaces...>: the common base of every host object (geometry, spatial references,
// tables, rows, cursors, filters, ...). It counts references, answers QueryInterface from the
// listed interfaces, and lets a test make any object refuse any interface, so that the callers'
// "interface missing" branches can be exercised.
//
// Writing a host class:
//
//   class Row final : public ComObject<IRow, IFeature>
//   {
//     protected:
//       // Only needed to answer base interfaces or to answer conditionally:
//       void* FindInterface(REFIID iid) noexcept override
//       {
//           if (void* p = ComObject::FindInterface(iid))     // IRow, IFeature by their own ids
//               return p;
//           return Offer<IRowBase, IFeature>(iid);          // a base, reached through IFeature
//       }
//       // Only needed for class-wide refusals (ScopedClassRefusal):
//       const CLSID& ObjectClassId() const noexcept override { return kMyClsid; }
//   };
//   ComPtr<Row> row = MakeObject<Row>(constructor arguments...);
//
// QueryInterface checks the refusals before FindInterface, so a class does nothing for them.
//
// Refusing interfaces in a test:
//
//   RefuseInterface<IZAware>(geometry.Get());          // this object only, from now on
//   ScopedClassRefusal guard(ids::CLSID_Point, IidOf<IPoint>());
//                                                      // every object of that class, while the
//                                                      // guard lives (also objects created inside
//                                                      // the code under test)
//
// IUnknown and IInterfaceRefusal itself are never refused.

#include "host/GeometryIds.h"
#include "platform/com/ComPtr.h"
#include "platform/com/IUnknown.h"

#include <atomic>
#include <utility>
#include <vector>

namespace rovadel::host
{
// The test face every host object answers.
struct IInterfaceRefusal : IUnknown
{
    ROVADEL_INTERFACE(IInterfaceRefusal, ids::kIidInterfaceRefusal);

    // From now on QueryInterface for iid answers E_NOINTERFACE. E_INVALIDARG for IUnknown and for
    // this interface.
    virtual HRESULT RefuseInterface(REFIID iid) = 0;
    // Answers iid again (S_FALSE when it was not refused).
    virtual HRESULT AcceptInterface(REFIID iid) = 0;
};

// Makes object refuse iid; E_NOINTERFACE when the object is no host object, E_POINTER for null.
HRESULT RefuseInterface(IUnknown* object, REFIID iid);
template <class I> HRESULT RefuseInterface(IUnknown* object)
{
    return RefuseInterface(object, IidOf<I>());
}

// While it lives, every host object whose class id is clsid refuses iid, whenever it was created.
class ScopedClassRefusal
{
  public:
    ScopedClassRefusal(REFCLSID clsid, REFIID iid);
    ~ScopedClassRefusal();
    ScopedClassRefusal(const ScopedClassRefusal&) = delete;
    ScopedClassRefusal& operator=(const ScopedClassRefusal&) = delete;

  private:
    CLSID m_clsid;
    IID m_iid;
};

namespace detail
{
// True while a ScopedClassRefusal covers (clsid, iid). Costs one atomic load when none exists.
bool IsRefusedByClass(REFCLSID clsid, REFIID iid) noexcept;
} // namespace detail

template <class... Interfaces> class ComObject : public Interfaces..., public IInterfaceRefusal
{
  public:
    ComObject(const ComObject&) = delete;
    ComObject& operator=(const ComObject&) = delete;

    HRESULT QueryInterface(REFIID iid, void** out) override
    {
        if (out == nullptr)
            return E_POINTER;
        *out = nullptr;
        void* p = nullptr;
        if (iid == IidOf<IUnknown>())
            p = Identity();
        else if (iid == IidOf<IInterfaceRefusal>())
            p = static_cast<IInterfaceRefusal*>(this);
        else if (IsRefused(iid))
            return E_NOINTERFACE;
        else
            p = FindInterface(iid);
        if (p == nullptr)
            return E_NOINTERFACE;
        AddRef();
        *out = p;
        return S_OK;
    }

    ULONG AddRef() override { return m_refs.fetch_add(1, std::memory_order_relaxed) + 1; }

    ULONG Release() override
    {
        const ULONG left = m_refs.fetch_sub(1, std::memory_order_acq_rel) - 1;
        if (left == 0)
            delete this;
        return left;
    }

    HRESULT RefuseInterface(REFIID iid) override
    {
        if (iid == IidOf<IUnknown>() || iid == IidOf<IInterfaceRefusal>())
            return E_INVALIDARG;
        try
        {
            if (!IsRefusedHere(iid))
                m_refused.push_back(iid);
        }
        catch (...)
        {
            return E_OUTOFMEMORY;
        }
        return S_OK;
    }

    HRESULT AcceptInterface(REFIID iid) override
    {
        for (auto it = m_refused.begin(); it != m_refused.end(); ++it)
            if (*it == iid)
            {
                m_refused.erase(it);
                return S_OK;
            }
        return S_FALSE;
    }

  protected:
    ComObject() = default;
    ~ComObject() override = default;

    // The class id that class-wide refusals match; GUID_NULL for none.
    virtual const CLSID& ObjectClassId() const noexcept { return GUID_NULL; }

    // The interface pointer for iid, or nullptr. The default answers each listed interface by its
    // own id; override to add base interfaces (through Offer) or to answer only in some states.
    virtual void* FindInterface(REFIID iid) noexcept
    {
        void* p = nullptr;
        ((p = (p != nullptr) ? p : Offer<Interfaces>(iid)), ...);
        return p;
    }

    // I when iid is I's id, reached through the listed interface Path (which derives from I).
    template <class I, class Path = I> void* Offer(REFIID iid) noexcept
    {
        if (iid == IidOf<I>())
            return static_cast<I*>(static_cast<Path*>(this));
        return nullptr;
    }

    // The object's one IUnknown identity.
    IUnknown* Identity() noexcept
    {
        return static_cast<IUnknown*>(static_cast<IInterfaceRefusal*>(this));
    }

  private:
    bool IsRefusedHere(REFIID iid) const noexcept
    {
        for (const IID& r : m_refused)
            if (r == iid)
                return true;
        return false;
    }
    bool IsRefused(REFIID iid) const noexcept
    {
        return IsRefusedHere(iid) || detail::IsRefusedByClass(ObjectClassId(), iid);
    }

    std::atomic<ULONG> m_refs{0};
    std::vector<IID> m_refused;
};

// A new object of class T, held by one reference.
template <class T, class... Args> ComPtr<T> MakeObject(Args&&... args)
{
    return ComPtr<T>(new T(std::forward<Args>(args)...));
}
} // namespace rovadel::host
