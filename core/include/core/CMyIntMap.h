#pragma once

// CMyIntMap<V>: a chained hash map keyed by u32 ids; the bucket of a key is (key >> 4) modulo
// the bucket count (17 buckets and blocks of 10 nodes unless the creator says otherwise).

#include "core/detail/CMyChainedMap.h"

#include <cstdint>
#include <new>

namespace rovadel::core::detail
{
struct CMyIntMapTraits
{
    using Key = std::uint32_t;
    using Arg = std::uint32_t;
    static std::uint32_t Hash(std::uint32_t key) noexcept { return key >> 4; }
    static bool Equal(std::uint32_t stored, std::uint32_t key) noexcept { return stored == key; }
    static void Make(void* where, std::uint32_t key) noexcept { ::new (where) std::uint32_t(key); }
};
} // namespace rovadel::core::detail

template <class V>
class CMyIntMap
    : public rovadel::core::detail::CMyChainedMap<rovadel::core::detail::CMyIntMapTraits, V>
{
    using Base = rovadel::core::detail::CMyChainedMap<rovadel::core::detail::CMyIntMapTraits, V>;

  public:
    using Base::Base;
};
