#pragma once

// CRVDirNetwork: the directions network over a host network dataset and its network query. It
// owns what the directions requests work on: the element index and the reusable platform
// elements, the source tables with their distance calculator, the network-provided and the
// directions attribute collections, the per-solve caches, the routing plug-ins and the platform
// objects of adjacency searches, whose answers it keeps until ResetCaches (or a new route or
// restrictions).
//
// Driving order:
//   owner, once:      MakeMyUnk<CRVDirNetwork>(dataset, settings), Init (false: unusable);
//   owner, per solve: LoadAttributes, SetDirectionsSetup, SetSolveData;
//   generator, per route: Configure (when the style changed), SetRoute, GetTables, value and
//                     topology requests, ResetCaches;
//   owner, after the run: GetTablesColl and CRVDirTables::ResetTables.

#include "core/CMyIntMap.h"
#include "core/CMyUnkPtr.h"
#include "host/network/NetworkDataset.h"
#include "host/network/NetworkQuery.h"
#include "network/CNetworkAttributeColl.h"
#include "network/CNetworkElementsStorage.h"
#include "network/CNetworkIDConvertor.h"
#include "network/CNetworkSourceConvertorI.h"
#include "network/CRVDirTables.h"
#include "network/CRoutingPluginI.h"
#include "network/SRestrictionAttributeList.h"
#include "platform/com/ComPtr.h"
#include "route/CDirectionsNetworkI.h"
#include "route/CRouteI.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

class CDirSetupI;
class CRVJunctionsCache;
class CRVPathCache;
class CRVTurnsCache;

// The span that a part edge covers on an enclosing edge, through an edge element of its own.
class CRVEdgePositionCalculator
{
  public:
    // Takes the calculator's own edge element with its edge-containment face and sets the ready
    // flag.
    void Init(rovadel::host::INetworkEdge* edge,
              rovadel::host::INetworkEdgeContainment* containment);
    bool IsReady() const noexcept { return m_ready != 0; }

    // The fractions (a, b) of part on the edge enclosingId, walking up through every edge that
    // is itself a part, converted by the outermost edge and mirrored for direction 2: false when
    // a step fails (a and b are then left alone).
    bool GetPartSpan(std::uint32_t enclosingId,
                     std::uint32_t enclosingDirection,
                     rovadel::host::INetworkEdgeContainment& part,
                     double& a,
                     double& b);

    virtual CMyUnknownI* GetUnknown() = 0;

  protected:
    virtual ~CRVEdgePositionCalculator() = default;

  private:
    std::uint32_t m_ready = 0;
    ComPtr<rovadel::host::INetworkEdge> m_edge;
    ComPtr<rovadel::host::INetworkEdgeContainment> m_containment;
};

class CRVDirNetwork : public CDirectionsNetworkI
{
  public:
    // Keeps the dataset and the dataset's settings reference (the dataset as its initialized
    // data hands it out); everything else stays empty until Init.
    CRVDirNetwork(rovadel::host::INetworkDataset* dataset, IUnknown* settings);
    CRVDirNetwork(const CRVDirNetwork&) = delete;
    CRVDirNetwork& operator=(const CRVDirNetwork&) = delete;

    // Builds what depends only on the network: the element index, the element storage, the
    // source convertor and the source tables, then the network access (query, searchers,
    // adjacency result, edge elements of the containment walks). False when any step throws a
    // std::exception (what was built so far stays; the network is then unusable).
    bool Init();
    bool IsInitialised() const noexcept { return m_initialised != 0; }
    // Once per solve: resets the caches, gives the restricted searcher the list's prohibited
    // restrictions, empties the unrestricted searcher's and makes new attribute collections.
    // False when a step throws a std::exception.
    bool LoadAttributes(const SRestrictionAttributeList& list);
    // Removes every restriction of searcher, then (when takeProhibited is nonzero) adds the
    // dataset's attribute of each entry of list whose prohibit flag is set. E_POINTER without a
    // searcher; a failed platform call answers its code at once.
    HRESULT ApplyRestrictions(rovadel::host::INetworkForwardStar* searcher,
                              std::uint32_t takeProhibited,
                              const SRestrictionAttributeList& list);
    // Once per solve: keeps the route, binds it to every source table and keeps the caches.
    // False when a table refuses the route (the previous caches then stay).
    bool SetSolveData(const CMyUnkPtr<CRouteI>& route,
                      const CMyUnkPtr<CRVPathCache>& pathCache,
                      const CMyUnkPtr<CRVJunctionsCache>& junctionsCache,
                      const CMyUnkPtr<CRVTurnsCache>& turnsCache);
    // The setup copy that the factory and GetLandmarksSetup read.
    void SetDirectionsSetup(const CMyUnkPtr<CDirSetupI>& setup);
    // The source tables (empty before Init).
    void GetTablesColl(CMyUnkPtr<CTablesCollI>& tables);

    // The collections and objects the owner and the tests look at.
    const CMyUnkPtr<CNetworkAttributeColl>& GetNetworkAttributes() const noexcept
    {
        return m_networkAttributes;
    }
    const CMyUnkPtr<CNetworkAttributeColl>& GetDirectionsAttributes() const noexcept
    {
        return m_directionsAttributes;
    }
    const CMyUnkPtr<CPluginCollection>& GetPlugins() const noexcept { return m_plugins; }
    const CMyUnkPtr<CRVDirTables>& GetSourceTables() const noexcept { return m_tables; }
    const CMyUnkPtr<CNetworkIDConvertor>& GetElementIndex() const noexcept { return m_index; }
    rovadel::host::INetworkForwardStar* GetRestrictedSearcher() const noexcept
    {
        return m_restrictedSearcher.Get();
    }
    rovadel::host::INetworkForwardStar* GetUnrestrictedSearcher() const noexcept
    {
        return m_unrestrictedSearcher.Get();
    }

    // CDirectionsNetworkI
    void GetRouteElement(std::uint32_t i, SNetworkElement& record) override;
    std::uint32_t FindElement(const SNetworkElement& record, std::uint32_t& index) override;
    std::uint32_t GetAttributeCount() override;
    bool GetAttribute(std::uint32_t a, CMyUnkPtr<CNetworkAttributeI>& attribute) override;
    bool FindAttribute(const char16_t* name, std::uint32_t& a) override;
    double GetDoubleValue(std::uint32_t i, std::uint32_t a) override;
    std::int32_t
    GetNullableIntValue(std::uint32_t i, std::uint32_t a, std::uint32_t& status) override;
    std::int32_t GetIntValue(std::uint32_t i, std::uint32_t a) override;
    const char16_t* GetStringValue(std::uint32_t i, std::uint32_t a) override;
    CMyUnkPtr<CDirShapeI> GetShapeValue(std::uint32_t i, std::uint32_t a) override;
    const CMyVector<double>* GetDoubleListValue(std::uint32_t i, std::uint32_t a) override;
    void GetReservedValue(std::uint32_t i, std::uint32_t a) override;
    const CMyVector<CMyString>* GetStringListValue(std::uint32_t i, std::uint32_t a) override;
    void GetEdgeJunctions(std::uint32_t i,
                          std::uint32_t& fromJunction,
                          std::uint32_t& toJunction) override;
    bool GetAdjacencies(std::uint32_t i,
                        std::uint32_t atToEnd,
                        std::uint32_t restricted,
                        CMyUnkPtr<CAdjBrowserI>& browser) override;
    bool GetAdjacenciesEx(std::uint32_t i,
                          std::uint32_t sourceId,
                          std::uint32_t atToEnd,
                          std::uint32_t restricted,
                          CMyUnkPtr<CAdjBrowserI>& browser) override;
    bool GetCoveredElements(std::uint32_t i, CMyUnkPtr<CNetElementsBrowserI>& browser) override;
    bool ResolveElement(std::uint32_t i, SNetworkElement& record) override;
    bool GetEdgeTurns(std::uint32_t i, CMyUnkPtr<CNetElementsBrowserI>& browser) override;
    bool GetLandmarksSetup(CMyUnkPtr<CLandmarksSetupI>& setup) override;
    bool GetTables(CMyUnkPtr<CDistanceCalculatorI>& tables) override;
    void ResetCaches() override;
    void Configure(const CMyUnkPtr<CDirConfigNetworkI>& network) override;
    void SetRoute(const CMyUnkPtr<CPathI>& path) override;
    std::uint64_t GetAnswersStamp() override { return m_answersStamp; }

    // One adjacency request's answer, kept until the caches are reset: its (edge, junction)
    // index pairs, a stretch of the run's pairs.
    struct SAdjacencyAnswer
    {
        std::uint32_t first = 0;
        std::uint32_t count = 0;
    };

  protected:
    ~CRVDirNetwork() override = default;

    // The collections as LoadAttributes and Configure leave them; a test double of an owner may
    // put its own in their place.
    CMyUnkPtr<CNetworkAttributeColl> m_networkAttributes;
    CMyUnkPtr<CNetworkAttributeColl> m_directionsAttributes;
    CMyUnkPtr<CPluginCollection> m_plugins;

  private:
    void CreateSourceTables();
    void InitNetworkAccess();
    HRESULT CreateAdjacencySearcher(ComPtr<rovadel::host::INetworkForwardStar>& searcher);
    void ForgetAdjacencies() noexcept;
    bool BuildAdjacencies(std::uint32_t i,
                          bool sourceFilter,
                          std::uint32_t wantedSourceId,
                          std::uint32_t atToEnd,
                          std::uint32_t restricted,
                          CMyUnkPtr<CAdjBrowserI>& browser);
    // The (edge, junction) index pairs adjacent at one end of element i, asked of the host and
    // appended to pairs.
    void QueryAdjacencies(std::uint32_t i,
                          bool sourceFilter,
                          std::uint32_t wantedSourceId,
                          std::uint32_t atToEnd,
                          std::uint32_t restricted,
                          std::vector<std::pair<std::uint32_t, std::uint32_t>>& pairs);
    bool MatchAdjacentSource(rovadel::host::INetworkEdge& edge,
                             std::uint32_t wantedSourceId,
                             SNetworkElement& candidate);
    // Loads the edge of record i into the storage's edge element: "Generic exception" on failure.
    rovadel::host::INetworkEdge& LoadEdge(std::uint32_t i);
    CNetworkAttributeColl& Directions() const
    {
        EnsureImplemented(static_cast<bool>(m_directionsAttributes));
        return *m_directionsAttributes;
    }

    ComPtr<rovadel::host::INetworkDataset> m_dataset;
    ComPtr<rovadel::host::INetworkQuery> m_query;
    ComPtr<IUnknown> m_settings;
    CMyUnkPtr<CNetworkElementsStorage> m_storage;
    ComPtr<rovadel::host::INetworkForwardStar> m_restrictedSearcher;
    ComPtr<rovadel::host::INetworkForwardStar> m_unrestrictedSearcher;
    ComPtr<rovadel::host::INetworkAdjacencies> m_adjacencies;
    CMyUnkPtr<CRouteI> m_route;
    std::uint32_t m_initialised = 0;
    CMyUnkPtr<CRVDirTables> m_tables;
    CMyUnkPtr<CNetworkIDConvertor> m_index;
    CMyUnkPtr<CNetworkSourceConvertorI> m_convertor;
    CMyUnkPtr<CRVPathCache> m_pathCache;
    CMyUnkPtr<CRVJunctionsCache> m_junctionsCache;
    CMyUnkPtr<CRVTurnsCache> m_turnsCache;
    CMyUnkPtr<CDirSetupI> m_setup;
    CMyUnkPtr<CRVEdgePositionCalculator> m_positionCalculator;
    CMyIntMap<std::uint32_t> m_turnIds;
    // The adjacency answers of the run, by element, wanted source and flags (4: the source
    // filter, 2: the to end, 1: restricted).
    struct SAdjacencyKey
    {
        std::uint32_t element = 0;
        std::uint32_t source = 0;
        std::uint32_t flags = 0;
        bool operator==(const SAdjacencyKey&) const = default;
    };
    struct SAdjacencyKeyHash
    {
        std::size_t operator()(const SAdjacencyKey& k) const noexcept
        {
            return (static_cast<std::size_t>(k.element) << 3 | k.flags) ^
                   (static_cast<std::size_t>(k.source) << 35);
        }
    };
    std::unordered_map<SAdjacencyKey, SAdjacencyAnswer, SAdjacencyKeyHash> m_adjacencyAnswers;
    // The pairs of every answer kept, an answer's after the other's; emptied with the answers
    // (ForgetAdjacencies), keeping their room for the next run.
    std::vector<std::pair<std::uint32_t, std::uint32_t>> m_adjacencyPairs;
    ComPtr<rovadel::host::INetworkEdge> m_partEdge;
    ComPtr<rovadel::host::INetworkEdgeContainment> m_partContainment;
    // Moves on whenever the answers may change; never 0.
    std::uint64_t m_answersStamp = 1;
    void NewAnswers() noexcept
    {
        m_answersStamp = m_answersStamp + 1 == 0 ? 1 : m_answersStamp + 1;
    }
};
