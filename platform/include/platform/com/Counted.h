#pragma once

// Counted<Interfaces...>: reference counting and QueryInterface for COM-shaped objects (the
// platform's streams, DOM nodes and categories manager; the host objects through ComObject). The
// object dies with its last Release.
//
// QueryInterface answers IUnknown through the first listed interface and every other id through
// AnswerInterface, which by default is FindInterface: each listed interface by its own id. A class
// adds base interfaces by overriding FindInterface with Offer:
//
//   void* FindInterface(REFIID iid) noexcept override
//   {
//       if (void* p = Counted::FindInterface(iid))
//           return p;
//       return Offer<ISequentialStream, IStream>(iid);   // a base, reached through IStream
//   }

#include "platform/com/IUnknown.h"

#include <atomic>

namespace rovadel::com
{
template <class First, class... Rest> class Counted : public First, public Rest...
{
  public:
    Counted(const Counted&) = delete;
    Counted& operator=(const Counted&) = delete;

    HRESULT QueryInterface(REFIID iid, void** out) override
    {
        if (out == nullptr)
            return E_POINTER;
        *out = nullptr;
        void* p = iid == IidOf<IUnknown>() ? Identity() : AnswerInterface(iid);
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

  protected:
    Counted() = default;
    virtual ~Counted() = default;

    // The interface pointer for iid (never IUnknown), or nullptr. The default answers each listed
    // interface by its own id; override to add base interfaces (through Offer) or to answer only
    // in some states.
    virtual void* FindInterface(REFIID iid) noexcept
    {
        void* p = Offer<First>(iid);
        ((p = (p != nullptr) ? p : Offer<Rest>(iid)), ...);
        return p;
    }

    // What QueryInterface answers for iid (never IUnknown): FindInterface unless a base that
    // screens the answers (as ComObject does) overrides it.
    virtual void* AnswerInterface(REFIID iid) noexcept { return FindInterface(iid); }

    // I when iid is I's id, reached through the listed interface Path (which derives from I).
    template <class I, class Path = I> void* Offer(REFIID iid) noexcept
    {
        if (iid == IidOf<I>())
            return static_cast<I*>(static_cast<Path*>(this));
        return nullptr;
    }

    // The object's one IUnknown identity.
    IUnknown* Identity() noexcept { return static_cast<IUnknown*>(static_cast<First*>(this)); }

  private:
    std::atomic<ULONG> m_refs{0};
};
} // namespace rovadel::com
