#include "network/CNetworkIDConvertor.h"

#include "core/Ensure.h"

#include <algorithm>

namespace
{

constexpr std::uint32_t kInitialBuckets = 17;
constexpr std::uint32_t kNodesPerBlock = 512;
// Records and buckets reserved per route element, for the elements appended later.
constexpr std::uint32_t kReservePerElement = 4;

} // namespace

CNetworkIDConvertor::CNetworkIDConvertor() : m_map(kInitialBuckets, kNodesPerBlock) {}

void CNetworkIDConvertor::SetRoute(const CMyUnkPtr<CPathI>& path)
{
    Clear();
    const std::uint32_t n = path ? path->GetElementCount() : 0u;
    const std::uint64_t reserved = std::uint64_t{n} * kReservePerElement;
    EnsureAllocated(reserved < 0x7fffffffu);
    m_records.SetSize(static_cast<std::int32_t>(reserved));
    m_records.SetSize(static_cast<std::int32_t>(n));
    m_map.InitHashTable(static_cast<std::uint32_t>(reserved) + 1);
    for (std::uint32_t i = 0; i < n; ++i)
    {
        CMyUnkPtr<CPathElementI> held;
        const CPathElementI* element = ElementAt(*path, i, held);
        EnsureImplemented(element != nullptr);
        const SNetworkElement& record = *element->GetElementRecord();
        m_records[static_cast<std::int32_t>(i)] = record;
        m_map[record] = i;
        m_routeCount = i + 1;
    }
    m_path = path;
}

std::uint32_t CNetworkIDConvertor::FindOrAdd(const SNetworkElement& record)
{
    std::uint32_t bucket = 0;
    if (auto* node = m_map.Find(record, bucket))
    {
        const std::uint32_t k = node->value;
        // A route element that took over the flag would match any later span of its edge and
        // pass the end tests at junctions it does not reach; only appended records take it.
        if (record.anyPosition != 0 && k >= m_routeCount)
        {
            SNetworkElement& stored = m_records[static_cast<std::int32_t>(k)];
            stored.anyPosition = record.anyPosition;
            stored.enclosingEdgeId = record.enclosingEdgeId;
            node->key.anyPosition = record.anyPosition;
            node->key.enclosingEdgeId = record.enclosingEdgeId;
        }
        return k;
    }
    const auto k = static_cast<std::uint32_t>(m_records.GetSize());
    m_records.Add(record);
    m_map[record] = k;
    return k;
}

void CNetworkIDConvertor::Clear() noexcept
{
    m_records.DestroyItems();
    m_map.RemoveAll();
    m_path.Release();
    m_routeCount = 0;
}

const SNetworkElement& CNetworkIDConvertor::GetRecord(std::uint32_t i) const
{
    EnsureImplemented(i < GetRecordCount());
    return m_records[static_cast<std::int32_t>(i)];
}
