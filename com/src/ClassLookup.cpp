/*
 * Finds the index of a class in a list of object map entries by its CLSID. The constructor fills a
 * hash table when there are at least kMinHashedEntries entries; for a shorter list the table stays
 * empty, which tells Find to scan the entries in order.
 */
#include "com/ClassLookup.h"

namespace rovadel::com
{
namespace
{
std::size_t BucketCountFor(std::size_t entries)
{
    // A power of two, so that size - 1 works as a bit mask: 17 entries need 34 buckets and get 64.
    std::size_t buckets = 16;
    while (buckets < 2 * entries)
        buckets *= 2;
    return buckets;
}
} // namespace

ClassLookup::ClassLookup(std::span<const ObjectMapEntry> entries) : m_entries(entries)
{
    if (entries.size() < kMinHashedEntries)
        return;
    m_buckets.assign(BucketCountFor(entries.size()), 0);
    const std::size_t mask = m_buckets.size() - 1;
    for (std::size_t i = 0; i < entries.size(); ++i)
    {
        const ObjectMapEntry& entry = entries[i];
        if (entry.categoryEntry != 0 || entry.clsid == nullptr)
            continue;
        // Linear probing from the home bucket, wrapping to the start; there are at least twice
        // as many buckets as entries, so a free one is always found.
        std::size_t bucket = entry.clsid->Data1 & mask;
        while (m_buckets[bucket] != 0)
            bucket = (bucket + 1) & mask;
        // Stored as index + 1, because 0 marks a free bucket.
        m_buckets[bucket] = static_cast<std::uint32_t>(i + 1);
    }
}

std::size_t ClassLookup::Find(const CLSID& clsid) const noexcept
{
    if (m_buckets.empty())
    {
        for (std::size_t i = 0; i < m_entries.size(); ++i)
        {
            const ObjectMapEntry& entry = m_entries[i];
            if (entry.categoryEntry == 0 && entry.clsid != nullptr && *entry.clsid == clsid)
                return i;
        }
        return npos;
    }
    const std::size_t mask = m_buckets.size() - 1;
    const std::size_t start = clsid.Data1 & mask;
    for (std::size_t probe = 0; probe < m_buckets.size(); ++probe)
    {
        const std::uint32_t slot = m_buckets[(start + probe) & mask];
        // A free bucket ends the search, since the constructor would have put the class here.
        if (slot == 0)
            return npos;
        if (*m_entries[slot - 1].clsid == clsid)
            return slot - 1;
    }
    return npos;
}
} // namespace rovadel::com
