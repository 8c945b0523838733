#pragma once

// Counted<Interfaces...>: reference counting for the platform's own COM-shaped objects (streams,
// DOM nodes, the categories manager). The object answers QueryInterface itself and dies with its
// last Release.

#include "platform/com/IUnknown.h"

#include <atomic>

namespace rovadel::com
{
template <class... Interfaces> class Counted : public Interfaces...
{
  public:
    Counted(const Counted&) = delete;
    Counted& operator=(const Counted&) = delete;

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

  private:
    std::atomic<ULONG> m_refs{0};
};
} // namespace rovadel::com
