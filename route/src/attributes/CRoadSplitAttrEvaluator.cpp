/*
 * Answers the road-split id of a route element by passing paths and requests on to a
 * CRoadSplitsCache. Binding is tried once, in the constructor; if it fails, GetInt keeps to the
 * default id and does not reach the cache, which throws when unbound.
 */
#include "route/CRoadSplitAttrEvaluator.h"

#include "attributes/CRoadSplitsCache.h"
#include "attributes/CRoadSplitsTableAccess.h"
#include "core/CMyUnkWrap.h"
#include "network/CCustomDataSourceI.h"
#include "network/CNetworkSourceConvertorI.h"
#include "route/CPathI.h"

CRoadSplitAttrEvaluator::CRoadSplitAttrEvaluator(
    const CMyUnkPtr<CNetworkSourceConvertorI>& convertor,
    const CMyUnkPtr<CCustomDataSourceI>& dataSource,
    std::int32_t defaultId,
    const CSourceClassTable& classes)
    : m_defaultId(defaultId)
{
    CMyUnkPtr<CRoadSplitsTableAccess> access = MakeMyUnk<CRoadSplitsTableAccess>();
    // Bind before creating the cache, whose constructor reads the access's bound state once and
    // keeps it.
    m_bound = access->Bind(defaultId, dataSource) ? 1u : 0u;
    m_cache = MakeMyUnk<CRoadSplitsCache>(access, convertor, classes, defaultId);
}

CRoadSplitAttrEvaluator::~CRoadSplitAttrEvaluator() = default;

std::int32_t CRoadSplitAttrEvaluator::GetInt(std::uint32_t i)
{
    return m_bound != 0 ? m_cache->GetRoadSplitId(i) : m_defaultId;
}

void CRoadSplitAttrEvaluator::SetPath(const CMyUnkPtr<CPathI>& path) { m_cache->SetPath(path); }

void CRoadSplitAttrEvaluator::Clear() { m_cache->Clear(); }
