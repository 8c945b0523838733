#pragma once

// CNetworkIDConvertor: the element index of the directions network. It gives every network
// element record a u32 element index: the route's elements take 0 to n - 1 in path order
// (SetRoute), elements met later are appended behind them (FindOrAdd). Records are matched by the
// identity rule of SNetworkElement and the record hash; the bucket array is never enlarged by
// appending (17 buckets when created, 4n + 1 per route of n elements; node blocks of 512).
//
// Create it with MakeMyUnk<CNetworkIDConvertor>().

#include "core/CMyArray.h"
#include "core/CMyUnkPtr.h"
#include "core/detail/CMyChainedMap.h"
#include "route/CPathI.h"
#include "route/SNetworkElement.h"

#include <cstdint>
#include <new>

namespace rovadel::network::detail
{

struct SNetworkElementTraits
{
    using Key = SNetworkElement;
    using Arg = const SNetworkElement&;
    static std::uint32_t Hash(Arg record) noexcept { return HashNetworkElement(record); }
    static bool Equal(const Key& stored, Arg record) noexcept
    {
        return IsSameNetworkElement(stored, record);
    }
    static void Make(void* where, Arg record) noexcept { ::new (where) SNetworkElement(record); }
};

} // namespace rovadel::network::detail

class CNetworkIDConvertor
{
  public:
    CNetworkIDConvertor();
    CNetworkIDConvertor(const CNetworkIDConvertor&) = delete;
    CNetworkIDConvertor& operator=(const CNetworkIDConvertor&) = delete;

    // Rebuilds the index for path: its elements take the indices 0 to n - 1 (of two equal
    // records the map keeps the later index, each slot its own record). A path that refuses an
    // element throws std::runtime_error "Not implemented" (the index is then partly rebuilt).
    void SetRoute(const CMyUnkPtr<CPathI>& path);
    // The index of a record equal to record, appending record when none is. A matched record
    // appended behind the route takes over record's any-position flag and enclosing edge id when
    // record has the flag set; the route's own records keep theirs.
    std::uint32_t FindOrAdd(const SNetworkElement& record);
    // Frees the records, empties the map and releases the bound path.
    void Clear() noexcept;

    // Record i; an index the index never gave out throws std::runtime_error "Not implemented".
    const SNetworkElement& GetRecord(std::uint32_t i) const;
    std::uint32_t GetRecordCount() const noexcept
    {
        return static_cast<std::uint32_t>(m_records.GetSize());
    }
    // The number of the bound route's own elements (0 when none is bound).
    std::uint32_t GetRouteElementCount() const noexcept { return m_routeCount; }
    std::uint32_t GetBucketCount() const noexcept { return m_map.GetTableSize(); }
    const CMyUnkPtr<CPathI>& GetPath() const noexcept { return m_path; }

    // The counting face.
    virtual CMyUnknownI* GetUnknown() = 0;

  protected:
    virtual ~CNetworkIDConvertor() = default;

  private:
    CMyUnkPtr<CPathI> m_path;
    CMyArray<SNetworkElement> m_records;
    rovadel::core::detail::CMyChainedMap<rovadel::network::detail::SNetworkElementTraits,
                                         std::uint32_t>
        m_map;
    std::uint32_t m_routeCount = 0;
};
