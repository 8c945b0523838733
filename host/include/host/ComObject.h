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
#include "platform/com/Counted.h"
#include "platform/com/IUnknown.h"

#include <atomic>
#include <memory>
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
// How many ScopedClassRefusal guards live; every QueryInterface of a host object reads it, so that
// it costs one atomic load and no call while none does.
extern std::atomic<int> g_classRefusals;

// True while a ScopedClassRefusal covers (clsid, iid).
bool IsRefusedByClass(REFCLSID clsid, REFIID iid) noexcept;
} // namespace detail

template <class... Interfaces>
class ComObject : public com::Counted<Interfaces..., IInterfaceRefusal>
{
  public:
    HRESULT RefuseInterface(REFIID iid) override
    {
        if (iid == IidOf<IUnknown>() || iid == IidOf<IInterfaceRefusal>())
            return E_INVALIDARG;
        try
        {
            if (!m_refused)
                m_refused = std::make_unique<std::vector<IID>>();
            if (!IsRefusedHere(iid))
                m_refused->push_back(iid);
        }
        catch (...)
        {
            return E_OUTOFMEMORY;
        }
        return S_OK;
    }

    HRESULT AcceptInterface(REFIID iid) override
    {
        if (!m_refused)
            return S_FALSE;
        for (auto it = m_refused->begin(); it != m_refused->end(); ++it)
            if (*it == iid)
            {
                m_refused->erase(it);
                return S_OK;
            }
        return S_FALSE;
    }

  protected:
    ComObject() = default;
    ~ComObject() override = default;

    // The class id that class-wide refusals match; GUID_NULL for none.
    virtual const CLSID& ObjectClassId() const noexcept { return GUID_NULL; }

    // IInterfaceRefusal always; nothing for a refused iid; otherwise the class's FindInterface.
    void* AnswerInterface(REFIID iid) noexcept override
    {
        if (iid == IidOf<IInterfaceRefusal>())
            return static_cast<IInterfaceRefusal*>(this);
        if (IsRefused(iid))
            return nullptr;
        return this->FindInterface(iid);
    }

  private:
    bool IsRefusedHere(REFIID iid) const noexcept
    {
        if (m_refused)
            for (const IID& r : *m_refused)
                if (r == iid)
                    return true;
        return false;
    }
    bool IsRefused(REFIID iid) const noexcept
    {
        return IsRefusedHere(iid) ||
               (detail::g_classRefusals.load(std::memory_order_acquire) != 0 &&
                detail::IsRefusedByClass(ObjectClassId(), iid));
    }

    // The interfaces this object refuses; none made until a test refuses one.
    std::unique_ptr<std::vector<IID>> m_refused;
};

// A new object of class T, held by one reference.
template <class T, class... Args> ComPtr<T> MakeObject(Args&&... args)
{
    return ComPtr<T>(new T(std::forward<Args>(args)...));
}
} // namespace rovadel::host
