#pragma once

// The common part of the base's tear-off objects (ISupportErrorInfo, IClassID): a small object with
// its own count that keeps its owner alive and answers QueryInterface as its owner does.

#include "com/Unknown.h"

#include <atomic>
#include <cstdint>

namespace rovadel::com::detail
{
template <class I> class TearOff : public I
{
  public:
    // Holds one reference on owner through the owner's controlling unknown, so that an aggregated
    // owner's outer object stays alive and QueryInterface keeps the outer object's identity.
    explicit TearOff(Unknown& owner) noexcept : m_owner(owner) { m_owner.DelegateAddRef(); }
    TearOff(const TearOff&) = delete;
    TearOff& operator=(const TearOff&) = delete;

    HRESULT QueryInterface(REFIID riid, void** ppv) final
    {
        return m_owner.DelegateQueryInterface(riid, ppv);
    }
    ULONG AddRef() final { return ++m_count; }
    ULONG Release() final
    {
        const std::uint32_t count = --m_count;
        if (count == 0)
            delete this;
        return count;
    }

  protected:
    ~TearOff() override { m_owner.DelegateRelease(); }
    Unknown& Owner() noexcept { return m_owner; }

  private:
    Unknown& m_owner;
    std::atomic<std::uint32_t> m_count{1};
};
} // namespace rovadel::com::detail
