#pragma once

// CNetworkElementsStorage: turns element indices back into platform elements through the
// network query. It keeps one reusable edge, two junction and one turn element and loads each
// request into them: an element handed out is valid only until the next query of its kind.
//
// Create it with MakeMyUnk<CNetworkElementsStorage>().

#include "core/CMyUnkPtr.h"
#include "host/network/NetworkQuery.h"
#include "network/CNetworkIDConvertor.h"
#include "platform/com/ComPtr.h"

#include <cstdint>

class CNetworkElementsStorage
{
  public:
    CNetworkElementsStorage() = default;
    CNetworkElementsStorage(const CNetworkElementsStorage&) = delete;
    CNetworkElementsStorage& operator=(const CNetworkElementsStorage&) = delete;

    // Creates the reusable elements (an edge, two junctions, a turn) and keeps query and index:
    // false when a creation fails or an element lacks its face (those made so far stay held).
    bool Init(rovadel::host::INetworkQuery* query, const CMyUnkPtr<CNetworkIDConvertor>& index);
    // Loads the element of index i (edges in the record's direction: along 1, else against)
    // into its reusable element and hands out a new reference to it: false for a record of
    // another kind or a failed platform query.
    bool QueryElement(std::uint32_t i, ComPtr<rovadel::host::INetworkElement>& element);
    // Loads edge element i as QueryElement does and answers the reusable edge without a
    // reference of its own (valid until the next load): null for an element of another kind or
    // a failed platform query, which QueryElement then tells apart.
    rovadel::host::INetworkEdge* LoadEdge(std::uint32_t i);

    // The reusable elements, for the topology queries (the two junctions receive an edge's from
    // and to junctions).
    rovadel::host::INetworkEdge* GetEdge() const noexcept { return m_edge.Get(); }
    rovadel::host::INetworkJunction* GetJunction(std::uint32_t which) const noexcept
    {
        return which == 0 ? m_fromJunction.Get() : m_toJunction.Get();
    }
    rovadel::host::INetworkTurn* GetTurn() const noexcept { return m_turn.Get(); }
    rovadel::host::INetworkQuery* GetQuery() const noexcept { return m_query.Get(); }
    const CMyUnkPtr<CNetworkIDConvertor>& GetIndex() const noexcept { return m_index; }

    // The counting face.
    virtual CMyUnknownI* GetUnknown() = 0;

  protected:
    virtual ~CNetworkElementsStorage() = default;

  private:
    ComPtr<rovadel::host::INetworkEdge> m_edge;
    ComPtr<rovadel::host::INetworkJunction> m_fromJunction;
    ComPtr<rovadel::host::INetworkJunction> m_toJunction;
    ComPtr<rovadel::host::INetworkTurn> m_turn;
    ComPtr<rovadel::host::INetworkQuery> m_query;
    CMyUnkPtr<CNetworkIDConvertor> m_index;
};
