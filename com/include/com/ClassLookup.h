#pragma once

// The class lookup over an object map: a hash index keyed by the CLSID's first 32 bits, with linear
// probing, for maps of six entries or more; a scan in map order for smaller ones.

#include "com/ObjectMap.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace rovadel::com
{
class ClassLookup
{
  public:
    // Indexes entries (category entries are never found). Throws std::bad_alloc.
    explicit ClassLookup(std::span<const ObjectMapEntry> entries);

    // The index of the entry with clsid (all 16 bytes equal), or npos.
    std::size_t Find(const CLSID& clsid) const noexcept;

    // Buckets of the hash index: 2 raised to ceil(log2(2 × entries)), at least 16; 0 when the map
    // is scanned.
    std::size_t BucketCount() const noexcept { return m_buckets.size(); }

    static constexpr std::size_t npos = static_cast<std::size_t>(-1);
    // Smallest map that gets a hash index.
    static constexpr std::size_t kMinHashedEntries = 6;

  private:
    std::span<const ObjectMapEntry> m_entries;
    // Entry index + 1 per bucket; 0 for an empty bucket.
    std::vector<std::uint32_t> m_buckets;
};
} // namespace rovadel::com
