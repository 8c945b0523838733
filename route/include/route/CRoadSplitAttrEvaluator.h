#pragma once

// CRoadSplitAttrEvaluator: the value source of ROAD_SPLIT_ID (wrapped in CAttributeEvalInt): for
// each path element, the id of the road-split row that applies when the route passes from the
// previous element into it, else the default id. Without a road-splits data source, or when its
// table lacks one of the 17 fields, the evaluator is unbound and answers the default id
// everywhere without touching a table.
//
//   CMyUnkPtr<CRoadSplitAttrEvaluator> source =
//       MakeMyUnk<CRoadSplitAttrEvaluator>(convertor, roadSplits, defaultId, classes);
//   CMyUnkPtr<CAttributeEvalI> eval =
//   MakeMyUnk<CAttributeEvalInt<CRoadSplitAttrEvaluator>>(source);

#include "core/CMyUnkPtr.h"

#include <cstdint>

class CCustomDataSourceI;
class CNetworkSourceConvertorI;
class CPathI;
class CRoadSplitsCache;
class CSourceClassTable;

class CRoadSplitAttrEvaluator
{
  public:
    // classes: the class id of each network source's table (rows match elements by class id and
    // object id). dataSource may be empty. Throws std::bad_alloc only.
    CRoadSplitAttrEvaluator(const CMyUnkPtr<CNetworkSourceConvertorI>& convertor,
                            const CMyUnkPtr<CCustomDataSourceI>& dataSource,
                            std::int32_t defaultId,
                            const CSourceClassTable& classes);
    CRoadSplitAttrEvaluator(const CRoadSplitAttrEvaluator&) = delete;
    CRoadSplitAttrEvaluator& operator=(const CRoadSplitAttrEvaluator&) = delete;

    bool IsBound() const noexcept { return m_bound != 0; }
    // The road-split id of element i (the default id when unbound). Failures of the table or of
    // the elements pass through as std::runtime_error.
    std::int32_t GetInt(std::uint32_t i);
    void SetPath(const CMyUnkPtr<CPathI>& path);
    void Clear();

    virtual CMyUnknownI* GetUnknown() = 0;

  protected:
    virtual ~CRoadSplitAttrEvaluator();

  private:
    std::uint32_t m_bound = 0;
    std::int32_t m_defaultId = 0;
    CMyUnkPtr<CRoadSplitsCache> m_cache;
};
