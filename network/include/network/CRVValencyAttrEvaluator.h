#pragma once

// CRVValencyAttrEvaluator: the network's valency calculator. The valency of a route element at
// one end is the number of other ways that meet there, from the platform's adjacency search:
// with the network's mode 3 the plain number of adjacencies, with any other mode the size of the
// largest group of edges from one source, less one (the legs of one street network, each feature
// of the same hierarchy counted as often as it meets the junction).
//
// The answer for the junction asked last is kept, so that the to end of element i and the from
// end of element i + 1 cost one search; ResetMemo forgets it (element indices name other elements
// once the route changes).
//
//   CMyUnkPtr<CRVValencyAttrEvaluator> valencies = MakeMyUnk<CRVValencyAttrEvaluator>(storage);

#include "core/CMyUnkPtr.h"
#include "core/CMyVector.h"
#include "host/network/NetworkDataset.h"
#include "host/network/NetworkQuery.h"
#include "network/CNetworkElementsStorage.h"
#include "platform/com/ComPtr.h"
#include "route/CLLValencyAttrEvaluatorI.h"

#include <cstdint>
#include <vector>

class CRVValencyAttrEvaluator : public CLLValencyAttrEvaluatorI
{
  public:
    explicit CRVValencyAttrEvaluator(CMyUnkPtr<CNetworkElementsStorage> storage);

    // Throw "Generic exception" for failed element, junction, adjacency and attribute reads,
    // "Not implemented" for a missing dataset or set-up face or an element that is no edge.
    std::uint32_t GetFromValency(std::uint32_t i) override;
    std::uint32_t GetToValency(std::uint32_t i) override;
    void ResetMemo() override;

    // The number of adjacency searches so far (for tests and benchmarks).
    std::uint32_t SearchCount() const noexcept { return m_searches; }

  protected:
    ~CRVValencyAttrEvaluator() override = default;

  private:
    // An edge met at the junction, in the group of its source.
    struct SGroupPair
    {
        std::uint32_t sourceId;
        std::uint32_t objectId;
        std::uint32_t hierarchy;
    };

    std::uint32_t GetValency(std::uint32_t i, std::uint32_t end);
    void Prepare();
    ComPtr<rovadel::host::INetworkEdge> GetEdgeOf(std::uint32_t i);
    rovadel::host::INetworkAdjacencies* FindAdjacencies(rovadel::host::INetworkEdge* edge,
                                                        std::uint32_t end);
    std::uint32_t CountGroupedAdjacencies(rovadel::host::INetworkAdjacencies* result,
                                          rovadel::host::INetworkEdge* edge);
    void ReadGroupKey(rovadel::host::INetworkEdge* edge,
                      std::int32_t& sourceId,
                      std::int32_t& objectId,
                      std::int32_t& hierarchy);
    void AddGroupPair(std::uint32_t sourceId, std::uint32_t objectId, std::uint32_t hierarchy);

    CMyUnkPtr<CNetworkElementsStorage> m_storage;
    ComPtr<rovadel::host::INetworkForwardStar> m_toSearcher;
    ComPtr<rovadel::host::INetworkAdjacencies> m_toResult;
    ComPtr<rovadel::host::INetworkForwardStar> m_fromSearcher;
    ComPtr<rovadel::host::INetworkAdjacencies> m_fromResult;
    ComPtr<rovadel::host::INetworkEdge> m_workEdge;
    ComPtr<rovadel::host::INetworkAttribute> m_hierarchy;
    std::int32_t m_hierarchyId = -1;
    std::uint32_t m_mode = 0;
    // The edges of the junction asked last; a junction meets a few, so that the groups are found
    // by a scan rather than kept in a table of their own.
    std::vector<SGroupPair> m_pairs;
    std::int32_t m_lastElement = static_cast<std::int32_t>(0x80000000u);
    std::uint32_t m_lastEnd = 0;
    std::uint32_t m_lastValency = 0;
    std::int32_t m_lastSourceId = static_cast<std::int32_t>(0x80000000u);
    std::uint32_t m_prepared = 0;
    std::uint32_t m_searches = 0;
};
