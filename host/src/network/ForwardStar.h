#pragma once

// Adjacency searchers and their results.

#include "host/ComObject.h"
#include "host/network/NetworkDataset.h"
#include "host/network/NetworkQuery.h"
#include "network/NetworkData.h"

#include <utility>
#include <vector>

namespace rovadel::host::network
{
class Adjacencies final : public ComObject<INetworkAdjacencies>
{
  public:
    struct Entry
    {
        std::int32_t edge;
        std::int32_t direction;
        std::int32_t farJunction;
    };

    explicit Adjacencies(NetworkDataPtr data) : m_data(std::move(data)) {}

    void Assign(std::vector<Entry> entries) { m_entries = std::move(entries); }
    // Takes the entries and gives back the previous ones' storage, so that a searcher filling
    // the same result again reuses it.
    void Swap(std::vector<Entry>& entries) noexcept { m_entries.swap(entries); }

    HRESULT get_Count(std::int32_t* count) override;
    HRESULT QueryEdge(std::int32_t index,
                      INetworkEdge* edge,
                      double* fromFraction,
                      double* toFraction) override;
    HRESULT QueryJunction(std::int32_t index, INetworkJunction* junction) override;

  private:
    NetworkDataPtr m_data;
    std::vector<Entry> m_entries;
};

class ForwardStar final
    : public ComObject<INetworkForwardStar, INetworkForwardStarSetup, INetworkOneWay>
{
  public:
    explicit ForwardStar(NetworkDataPtr data) : m_data(std::move(data)) {}

    HRESULT QueryAdjacencies(INetworkJunction* junction,
                             INetworkEdge* edge,
                             IUnknown* unused,
                             INetworkAdjacencies* result) override;

    HRESULT Initialize(VARIANT options) override;
    HRESULT put_IsForwardTraversal(VARIANT_BOOL forward) override;
    HRESULT get_IsForwardTraversal(VARIANT_BOOL* forward) override;
    HRESULT AddRestriction(INetworkAttribute* restriction) override;
    HRESULT get_RestrictionCount(std::int32_t* count) override;
    HRESULT RemoveRestriction(std::int32_t index) override;
    HRESULT put_HierarchyAttribute(INetworkAttribute* hierarchy) override;

    HRESULT IsProhibited(INetworkEdge* edge, VARIANT_BOOL* prohibited) override;

  protected:
    const CLSID& ObjectClassId() const noexcept override { return ids::CLSID_NetworkForwardStar; }

  private:
    // Whether a restriction prohibits the edge in the direction. The network's values do not
    // change once loaded, so each answer is kept until the restrictions change.
    bool Prohibited(std::int32_t eid, std::int32_t direction);
    bool ReadProhibited(std::int32_t eid, std::int32_t direction) const;

    NetworkDataPtr m_data;
    bool m_forward = true;
    std::vector<std::int32_t> m_restrictions; // attribute ids
    // Kept answers by edge id and direction (along, against): 0 not read, 1 allowed, 2 prohibited.
    std::vector<std::uint8_t> m_prohibited;
    // The storage of the last result's entries, filled again by the next search.
    std::vector<Adjacencies::Entry> m_entries;
    ComPtr<INetworkAttribute> m_hierarchy;
};
} // namespace rovadel::host::network
