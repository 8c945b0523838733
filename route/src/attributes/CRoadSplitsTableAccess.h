#pragma once

// CRoadSplitsTableAccess: the road-splits table of a network and the rows of the route's edges.
// A road split is a place where an approach edge divides into up to three branches; each row
// names the approach and the branches by source class id, object id and the stretch of the
// source feature (fractions 0 to 1). Created with MakeMyUnk<CRoadSplitsTableAccess>().

#include "core/CMyUnkPtr.h"
#include "core/CMyVector.h"

#include <cstdint>

class CCustomDataSourceI;
class CPathI;
class CTableI;

// One stretch of a road-split row.
struct SRoadSplitPart
{
    std::uint32_t classId = 0;
    std::uint32_t objectId = 0;
    double from = 0.0;
    double to = 0.0;
};

// One road-split row: its id, then the approach edge and branches 0, 1 and 2.
struct SRoadSplitRecord
{
    std::int32_t id = 0;
    SRoadSplitPart parts[4];
};

inline constexpr std::int32_t kRoadSplitEdge = 0;
inline constexpr std::int32_t kRoadSplitFirstBranch = 1;

class CRoadSplitsTableAccess
{
  public:
    CRoadSplitsTableAccess() = default;
    CRoadSplitsTableAccess(const CRoadSplitsTableAccess&) = delete;
    CRoadSplitsTableAccess& operator=(const CRoadSplitsTableAccess&) = delete;

    // Binds to the table of source (may be empty): true when it opens and has all 17 fields
    // ("OBJECTID", then "EdgeFCID", "EdgeFID", "EdgeFrmPos", "EdgeToPos" and the same four of
    // "Branch0" to "Branch2"). Forgets the path loaded before; keeps defaultId.
    bool Bind(std::int32_t defaultId, const CMyUnkPtr<CCustomDataSourceI>& source);
    bool IsBound() const noexcept { return m_bound != 0; }

    // Copies the rows of the path's edges into records (appended). The rows are fetched with one
    // selection per 100 path elements by "EdgeFID", and kept: the same path again is answered
    // from them. A zero id or object id reads as the default id. An unreadable element, a refused
    // selection or a row value of another type throws std::runtime_error "Generic exception".
    // Only for a bound access.
    void LoadRows(const CMyUnkPtr<CPathI>& path, CMyVector<SRoadSplitRecord>& records);

    virtual CMyUnknownI* GetUnknown() = 0;

  protected:
    virtual ~CRoadSplitsTableAccess();

  private:
    void Fetch(const CMyUnkPtr<CPathI>& path);

    std::uint32_t m_bound = 0;
    std::int32_t m_defaultId = 0;
    // OBJECTID, then per part: FCID, FID, FrmPos, ToPos.
    std::uint32_t m_fields[17] = {};
    CMyUnkPtr<CTableI> m_table;
    CMyUnkPtr<CPathI> m_path;
    CMyVector<SRoadSplitRecord> m_records;
};
