#pragma once

// CRoadSplitsCache: which road-split row applies to each element of the bound path when the
// route passes from the previous element into it. Rows are assigned in one pass over the path
// on the first request; each row is used at most once. Created with MakeMyUnk<CRoadSplitsCache>.

#include "attributes/CRoadSplitsTableAccess.h"
#include "core/CMyArray.h"
#include "core/CMyBitSet.h"
#include "core/CMyUnkPtr.h"
#include "core/CMyVector.h"
#include "route/SourceClassTable.h"

#include <cstdint>

class CNetworkSourceConvertorI;
class CPathI;

class CRoadSplitsCache
{
  public:
    // The access decides whether the cache is bound; classes gives the class id of an element's
    // network source, which the rows' class ids must match.
    CRoadSplitsCache(CMyUnkPtr<CRoadSplitsTableAccess> access,
                     CMyUnkPtr<CNetworkSourceConvertorI> convertor,
                     const CSourceClassTable& classes,
                     std::int32_t defaultId);
    CRoadSplitsCache(const CRoadSplitsCache&) = delete;
    CRoadSplitsCache& operator=(const CRoadSplitsCache&) = delete;

    bool IsBound() const noexcept { return m_bound != 0; }
    // Binds the path; its rows are loaded on the next request.
    void SetPath(const CMyUnkPtr<CPathI>& path);
    // Drops the per-route results: bits, ids, records and the loaded flag.
    void Clear() noexcept;

    // Gives each element of path from 1 on the first row of list whose approach matches the
    // previous element and one of whose branches matches the element (same class and object,
    // running the same way, sharing the from or the to position); a row used leaves the list.
    // Element 0, and every element without a row, gets the default id. An unreadable element
    // throws std::runtime_error "Generic exception".
    void AssignRecords(const CMyUnkPtr<CPathI>& path, CMyVector<SRoadSplitRecord>& list);
    // The road-split id of element i: "Not implemented" when unbound. Loads and assigns the rows
    // on the first request; an element behind the path is matched against the assigned rows
    // through the source convertor ("Not implemented" when it has no source positions).
    std::int32_t GetRoadSplitId(std::uint32_t i);
    // The id of the first assigned row (in element order, default ids skipped) one of whose
    // branches is this stretch; the default id when there is none.
    std::int32_t FindRecordForElement(std::uint32_t classId,
                                      std::uint32_t objectId,
                                      double from,
                                      double to) const;

    virtual CMyUnknownI* GetUnknown() = 0;

  protected:
    virtual ~CRoadSplitsCache();

  private:
    // Makes room for element i in the bits and both arrays.
    void Reserve(std::uint32_t n);
    void Store(std::uint32_t i, std::int32_t id, const SRoadSplitRecord& record);

    std::uint32_t m_bound = 0;
    std::uint32_t m_loaded = 0;
    std::int32_t m_defaultId = 0;
    CMyUnkPtr<CRoadSplitsTableAccess> m_access;
    CMyUnkPtr<CNetworkSourceConvertorI> m_convertor;
    CSourceClassTable m_classes;
    CMyUnkPtr<CPathI> m_path;
    CMyBitSet m_computed;
    CMyArray<std::int32_t> m_ids;
    CMyVector<SRoadSplitRecord> m_records;
};
