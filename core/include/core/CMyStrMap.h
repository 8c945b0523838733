#pragma once

// CMyStrMap<V>: a chained hash map keyed by text, compared exactly unit by unit; the hash is
// h = h * 33 + c over the UTF-16 units from 0, modulo the bucket count. A null text is the empty
// key. Keys are stored as CMyString copies.

#include "core/CMyString.h"
#include "core/detail/CMyChainedMap.h"

#include <cstdint>
#include <new>

namespace rovadel::core::detail
{
struct CMyStrMapTraits
{
    using Key = CMyString;
    using Arg = const char16_t*;
    static std::uint32_t Hash(const char16_t* key) noexcept
    {
        std::uint32_t h = 0;
        if (key != nullptr)
            for (; *key != 0; ++key)
                h = h * 33u + static_cast<std::uint32_t>(*key);
        return h;
    }
    static bool Equal(const CMyString& stored, const char16_t* key) noexcept
    {
        return stored.Compare(key) == 0;
    }
    static void Make(void* where, const char16_t* key) { ::new (where) CMyString(key); }
};
} // namespace rovadel::core::detail

template <class V>
class CMyStrMap
    : public rovadel::core::detail::CMyChainedMap<rovadel::core::detail::CMyStrMapTraits, V>
{
    using Base = rovadel::core::detail::CMyChainedMap<rovadel::core::detail::CMyStrMapTraits, V>;

  public:
    using Base::Base;
};
