/*
 * Loads network elements from the host into a few element objects made once by Init and refilled
 * on each query. An index is first turned into a record by the convertor, and the record's kind,
 * id and direction then choose the host query.
 */
#include "network/CNetworkElementsStorage.h"

using rovadel::host::INetworkElement;
using rovadel::host::INetworkQuery;

namespace
{

// A new element of a creation kind, through face I: false when either step fails.
template <class I> bool CreateElement(INetworkQuery* query, std::int32_t kind, ComPtr<I>& out)
{
    // The host creates through the general element interface; the specific one is asked for
    // afterwards.
    ComPtr<INetworkElement> element;
    if (FAILED(query->CreateNetworkElement(kind, element.Put())) || !element)
        return false;
    return SUCCEEDED(element.As(out)) && out;
}

} // namespace

bool CNetworkElementsStorage::Init(INetworkQuery* query,
                                   const CMyUnkPtr<CNetworkIDConvertor>& index)
{
    if (query == nullptr)
        return false;
    if (!CreateElement(query, rovadel::host::kElementEdge, m_edge) ||
        !CreateElement(query, rovadel::host::kElementJunction, m_fromJunction) ||
        !CreateElement(query, rovadel::host::kElementJunction, m_toJunction) ||
        !CreateElement(query, rovadel::host::kElementTurn, m_turn))
        return false;
    // Stored only after all four elements exist, so after a failed first Init the loading methods
    // still refuse to work.
    m_query = query;
    m_index = index;
    return true;
}

// The pointer is borrowed from the storage, and the next edge loaded here or by QueryElement
// overwrites its contents. GetRecord throws for an index out of range, while a record of another
// kind gives null.
rovadel::host::INetworkEdge* CNetworkElementsStorage::LoadEdge(std::uint32_t i)
{
    if (!m_query || !m_index || !m_edge)
        return nullptr;
    const SNetworkElement& record = m_index->GetRecord(i);
    if (record.kind != kElementKindEdge)
        return nullptr;
    const HRESULT hr = m_query->QueryEdge(
        static_cast<std::int32_t>(record.elementId),
        record.along != 0 ? rovadel::host::kEdgeAlong : rovadel::host::kEdgeAgainst, m_edge.Get());
    return SUCCEEDED(hr) ? m_edge.Get() : nullptr;
}

// The caller gets a counted reference to the storage's own object, not a copy, so a later query of
// the same kind changes what it shows.
bool CNetworkElementsStorage::QueryElement(std::uint32_t i, ComPtr<INetworkElement>& element)
{
    if (!m_query || !m_index)
        return false;
    const SNetworkElement& record = m_index->GetRecord(i);
    const auto id = static_cast<std::int32_t>(record.elementId);
    HRESULT hr = E_FAIL;
    INetworkElement* loaded = nullptr;
    switch (record.kind)
    {
    case kElementKindEdge:
        hr = m_query->QueryEdge(
            id, record.along != 0 ? rovadel::host::kEdgeAlong : rovadel::host::kEdgeAgainst,
            m_edge.Get());
        loaded = m_edge.Get();
        break;
    case kElementKindTurn:
        hr = m_query->QueryTurn(id, m_turn.Get());
        loaded = m_turn.Get();
        break;
    case kElementKindJunction:
        hr = m_query->QueryJunction(id, m_fromJunction.Get());
        loaded = m_fromJunction.Get();
        break;
    default:
        return false;
    }
    if (FAILED(hr))
        return false;
    // Set only on success; a failure leaves the caller's pointer as it was.
    element = loaded;
    return true;
}
