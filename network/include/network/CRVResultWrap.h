#pragma once

// CRVResultWrap: a solve's traversal result read once into sorted in-memory tables.
//
// The host's traversal result has three element tables (junctions, edges, turns). Init reads every
// row of each into a record table sorted by traversal-result id (ascending, or descending when the
// host populated the tables in backward travel order, so that table order is travel order either
// way), the values of the matched attribute fields into columns (one value per record, at the
// record's value row), and two maps from a junction's traversal-result id to the edges that leave
// it (map A) and reach it (map B). The lookups answer positions in the tables; callers read the
// records, columns and maps directly.
//
//   CMyUnkPtr<CRVResultWrap> wrap = MakeMyUnk<CRVResultWrap>();
//   HRESULT hr = wrap->Init(solveResult, restrictions);
//   std::uint32_t at = 0;
//   if (wrap->FindJunction(id, &at)) ... wrap->GetJunctions()[at] ...

#include "core/CMyUnknown.h"
#include "core/CMyVector.h"
#include "network/CRVNetworkFieldMatcherI.h"
#include "platform/com/IUnknown.h"
#include "platform/qm/BString.h"

#include <cstdint>
#include <memory>

struct SRestrictionAttributeList;

// The leading fields of every element record: the traversal-result element key.
struct SRVElementKey
{
    std::int32_t sourceId = -1;
    std::int32_t sourceOid = -1;
    std::int32_t traversalId = -1;
    std::int32_t elementId = -1;
};

struct SRVJunctionRecord
{
    SRVElementKey key;
    std::int32_t routeId = -1; // -1 when the table has no "RouteID"
    std::uint8_t hasPoint = 0;
    double x = 0.0;
    double y = 0.0;
    std::int32_t valueRow = -1;
};

// An edge record without its value rows: what CRVEdgeList hands out.
struct SRVEdgeData
{
    SRVElementKey key;
    std::int32_t routeId = -1;
    double fromPosition = -1.0;
    double toPosition = -1.0;
    std::int32_t fromJunctionId = -1; // traversal-result ids of junction records
    std::int32_t toJunctionId = -1;

    // Whether the edge is traversed along its network element.
    bool IsAlong() const noexcept { return toPosition > fromPosition; }
};

struct SRVEdgeRecord : SRVEdgeData
{
    std::int32_t cumulativeRow = -1;      // value row in the cumulative columns
    std::int32_t softRestrictionRow = -1; // value row in the soft-restriction columns
};

struct SRVTurnRecord
{
    SRVElementKey key;
    std::int32_t routeId = -1;
    std::int32_t fromEdgeId = -1; // the first turn field: the edge the turn leaves
    std::int32_t toEdgeId = -1;   // the second: the edge it enters
    std::int32_t valueRow = -1;
};

// The values of one matched host field, one per loaded record of its kind.
struct SRVAttributeColumn
{
    qm::BString name;
    std::uint32_t fieldIndex = 0;
    CMyVector<double> values;
};
using CRVColumnSet = CMyVector<SRVAttributeColumn>;

// The four column sets.
enum class ERVColumnSet : std::uint32_t
{
    EdgeCumulative = 0,
    EdgeSoftRestriction = 1,
    Junction = 2,
    Turn = 3,
};

// A junction id paired with the position of an edge in the edge table.
struct SRVKeyPair
{
    std::int32_t key = -1;
    std::int32_t edgePosition = -1;
};

using RVCompareFn = int (*)(const void*, const void*);

struct SRVKeyMap
{
    CMyVector<SRVKeyPair> pairs;
    std::uint8_t sorted = 0;
    std::int32_t firstKey = -1; // the key of the first pair once sorted
    RVCompareFn keyCompare = nullptr;
    RVCompareFn pairCompare = nullptr;
};

// The edges CollectEdges found, in edge-table order: the first inline, the others allocated.
class CRVEdgeList
{
  public:
    std::uint32_t GetCount() const noexcept { return count; }
    // Edge i (below the count).
    const SRVEdgeData& GetEdge(std::uint32_t i) const noexcept
    {
        return i == 0 ? first : further[i - 1];
    }

    std::uint32_t count = 0;
    std::int32_t reserved = -1;
    SRVEdgeData first;
    std::unique_ptr<SRVEdgeData[]> further; // count - 1 entries
};

class CRVResultWrap
{
  public:
    CRVResultWrap();
    virtual ~CRVResultWrap();
    CRVResultWrap(const CRVResultWrap&) = delete;
    CRVResultWrap& operator=(const CRVResultWrap&) = delete;

    // Reads the traversal result of solveResult (the solver context's result object), taking the
    // avoided restrictions of restrictions as soft-restriction names. S_OK; E_POINTER for a null
    // result; E_NOINTERFACE when it is no traversal result or no solve result; the HRESULT of a
    // failed host request; E_FAIL for a missing role field; DIRECTIONS_E_BAD_VALUE_TYPE for an id
    // or position of a type that is no number (a null value in an attribute column only leaves
    // that column out); E_OUTOFMEMORY. Called once per wrap.
    HRESULT Init(IUnknown* solveResult, const SRestrictionAttributeList& restrictions);

    // The position of the record with traversal-result id id: true; false when there is none. Of
    // several records with the id, the first.
    bool FindJunction(std::int32_t id, std::uint32_t* index) const;
    bool FindEdge(std::int32_t id, std::uint32_t* index) const;
    bool FindTurn(std::int32_t id, std::uint32_t* index) const;

    // The first junction record in table order whose source id is a or b and, when the junction
    // table has route ids, whose route id is routeId; the copy has no value row (-1).
    bool FindJunctionByKey(std::uint32_t routeId,
                           std::uint32_t a,
                           std::uint32_t b,
                           SRVJunctionRecord* record) const;

    // The first and last position of key's run of pairs in map: true; false when absent.
    bool FindKeyRange(const SRVKeyMap& map,
                      std::int32_t key,
                      std::uint32_t* first,
                      std::uint32_t* last) const;

    // The edges paired with record's traversal-result id in map (map A: those leaving the
    // junction, map B: those reaching it), in edge-table order, replacing what list held: true;
    // false when there is none. Throws std::bad_alloc when memory runs out.
    bool CollectEdges(const SRVElementKey& record, const SRVKeyMap& map, CRVEdgeList* list) const;

    // The first column of set whose attribute name is name exactly (case-sensitive): true; false
    // for a null name or no match.
    static bool
    FindAttributeColumn(const CRVColumnSet& set, const char16_t* name, std::uint32_t* index);

    const CMyVector<SRVJunctionRecord>& GetJunctions() const noexcept { return m_junctions; }
    const CMyVector<SRVEdgeRecord>& GetEdges() const noexcept { return m_edges; }
    const CMyVector<SRVTurnRecord>& GetTurns() const noexcept { return m_turns; }
    const CRVColumnSet& GetColumns(ERVColumnSet set) const noexcept
    {
        return m_columns[static_cast<std::uint32_t>(set)];
    }
    // The value of column (an index into set) at a record's value row.
    double GetColumnValue(ERVColumnSet set, std::uint32_t column, std::int32_t row) const noexcept;
    const SRVKeyMap& GetFromJunctionMap() const noexcept { return m_mapA; }
    const SRVKeyMap& GetToJunctionMap() const noexcept { return m_mapB; }
    bool JunctionsHaveRouteIds() const noexcept { return m_junctionsHaveRouteIds != 0; }
    bool TurnsHaveRouteIds() const noexcept { return m_turnsHaveRouteIds != 0; }
    // Whether the host populated the tables in backward travel order.
    bool IsReversed() const noexcept { return m_reversed != 0; }
    const CRVSoftRestrictionAttributesMatcher& GetSoftRestrictionMatcher() const noexcept
    {
        return m_softMatcher;
    }

    // The counting face.
    virtual CMyUnknownI* GetUnknown() = 0;

  private:
    struct Loader;
    friend struct Loader;

    CMyVector<SRVJunctionRecord> m_junctions;
    CMyVector<SRVEdgeRecord> m_edges;
    CMyVector<SRVTurnRecord> m_turns;
    CRVSoftRestrictionAttributesMatcher m_softMatcher;
    CRVColumnSet m_columns[4];
    std::uint8_t m_junctionsHaveRouteIds = 0;
    std::uint8_t m_turnsHaveRouteIds = 0;
    SRVKeyMap m_mapA;
    SRVKeyMap m_mapB;
    std::int32_t m_firstJunctionId = -1;
    std::int32_t m_firstEdgeId = -1;
    std::int32_t m_firstTurnId = -1;
    std::uint8_t m_reversed = 0;
};
