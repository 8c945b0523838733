#pragma once

// CRVPathCache: per solve, the values of the traversal result's attribute columns for the edges of
// every route, per attribute (the time and length attributes and the avoided restrictions), by
// route position. The solve-result reader appends the attributes and records each edge's values
// while it builds the routes (accumulated attributes as each edge's share of the running total);
// the directions network pushes one route's values into its evaluators.

#include "core/CMyArray.h"
#include "core/CMyString.h"
#include "core/CMyUnkPtr.h"
#include "core/CMyUnknown.h"
#include "network/CRVResultWrap.h"
#include "network/RVCacheEntries.h"
#include "route/CPathElementI.h"

#include <cstdint>

// One route's values of a path-cache attribute, indexed by the position of the edge in the path.
struct SRVPathRouteItem
{
    std::uint32_t routeId = 0;
    CMyArray<double> values; // the edge's own value
    CMyArray<double> totals; // accumulated attributes: the running total at the edge
};

struct SRVPathCacheAttribute
{
    std::int32_t columnIndex = -1; // the column in the wrap (cumulative columns when accumulated)
    double factor = 1.0;           // the attribute's unit factor
    CMyString name;                // a network attribute name
    CMyArray<SRVPathRouteItem> routes;
    std::uint32_t accumulated = 0;
    double running = 0.0;
    std::int32_t lastPosition = -1;
    std::int32_t memoRouteId = -1;
    std::uint32_t memoItem = 0;
};

// An object the solve-result reader keeps under an id (each route's first edge element under the
// route id).
struct SRVPathObject
{
    std::uint32_t id = 0;
    CMyUnkPtr<CPathElementI> object;
};

class CRVPathCache
{
  public:
    explicit CRVPathCache(const CMyUnkPtr<CRVResultWrap>& wrap = {});
    virtual ~CRVPathCache();
    CRVPathCache(const CRVPathCache&) = delete;
    CRVPathCache& operator=(const CRVPathCache&) = delete;

    void SetResultWrap(const CMyUnkPtr<CRVResultWrap>& wrap) { m_wrap = wrap; }
    void ReleaseResultWrap() noexcept { m_wrap.Release(); }
    const CMyUnkPtr<CRVResultWrap>& GetResultWrap() const noexcept { return m_wrap; }

    // Appends an attribute {column index, factor, name, accumulated}; answers its index.
    std::int32_t
    AddAttribute(std::int32_t columnIndex, double factor, const CMyString& name, bool accumulated);

    // Appends a route item for routeId to attribute (both arrays with room for 512 values, grown
    // by 512, holding one value) and answers it.
    static SRVPathRouteItem& AppendRouteItem(SRVPathCacheAttribute& attribute,
                                             std::uint32_t routeId);
    // The route item of routeId in attribute (remembered); null when there is none.
    static SRVPathRouteItem* FindRouteItem(SRVPathCacheAttribute& attribute, std::uint32_t routeId);

    CMyArray<SRVPathCacheAttribute>& GetAttributes() noexcept { return m_attributes; }
    CMyArray<SRVPathObject>& GetObjects() noexcept { return m_objects; }
    const CMyArray<SRVPathObject>& GetObjects() const noexcept { return m_objects; }
    const CMyArray<SRVPathCacheAttribute>& GetAttributes() const noexcept { return m_attributes; }

    // The counting face.
    virtual CMyUnknownI* GetUnknown() = 0;

  private:
    CMyArray<SRVPathCacheAttribute> m_attributes;
    CMyArray<SRVPathObject> m_objects;
    CMyUnkPtr<CRVResultWrap> m_wrap;
};
