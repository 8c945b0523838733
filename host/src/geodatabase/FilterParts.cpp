/*
 * Reduces a query filter to parsed parts once, then picks and orders rows with them. ReadFilter
 * parses the clauses first and adds a window only for a spatial filter that has a geometry.
 * FilterHits applies the where clause and the sort keys but not the window, which is left to the
 * code that reads the rows. Consider collects the hits and Ids then sorts them. FilterHits holds
 * the FilterParts by reference, so the parts must outlive it.
 */
#include "FilterParts.h"

#include "GdbSupport.h"
#include "References.h"
#include "host/geometry/Envelope.h"
#include "host/geometry/Geometry.h"

#include <algorithm>

namespace rovadel::host::gdb
{
namespace
{
std::string TextOfFilter(IQueryFilter* filter, HRESULT (IQueryFilter::*getter)(BSTR*))
{
    return ReadText([&](BSTR* text) { return (filter->*getter)(text); }, E_INVALIDARG,
                    "the filter cannot be read");
}
} // namespace

FilterParts ReadFilter(IQueryFilter* filter,
                       const FieldLookup& lookup,
                       bool featureClass,
                       const std::function<bool(std::string_view)>& isShapeField,
                       ISpatialReference* classReference)
{
    FilterParts parts;
    if (filter == nullptr)
        return parts;
    parts.where = WhereFilter::Parse(TextOfFilter(filter, &IQueryFilter::get_WhereClause), lookup);
    parts.order = ParsePostfix(TextOfFilter(filter, &IQueryFilter::get_PostfixClause), lookup);
    ComPtr<ISpatialFilter> sf;
    // A filter without the spatial interface is a plain attribute filter, so its clauses are all
    // there is to read.
    if (FAILED(filter->QueryInterface(IidOf<ISpatialFilter>(), sf.PutVoid())))
        return parts;
    ComPtr<IGeometry> g;
    if (FAILED(sf->get_Geometry(g.Put())))
        Fail(E_INVALIDARG, "the spatial filter cannot be read");
    // Tested before the feature class check, so a spatial filter with no geometry still works on a
    // plain table.
    if (!g)
        return parts;
    if (!featureClass)
        Fail(E_INVALIDARG, "a spatial filter needs a feature class");
    detail::BstrOwner field;
    sf->get_GeometryField(field.Put());
    const std::string fieldName = BstrToUtf8(field);
    // An empty name passes and stands for the class's own shape field.
    if (!fieldName.empty() && !isShapeField(fieldName))
        Fail(GDB_E_FIELD_NOT_FOUND, "the class has no shape field \"" + fieldName + "\"");
    ComPtr<IEnvelope> e;
    if (FAILED(g->get_Envelope(e.Put())) || !e)
        Fail(E_INVALIDARG, "the filter geometry has no envelope");
    ComPtr<ISpatialReference> filterReference;
    e->get_SpatialReference(filterReference.Put());
    // When either reference is absent the coordinates are taken as they are. Projection has to
    // come before QueryCoords, which reads the window from this same envelope.
    if (filterReference && classReference &&
        !SameSpatialReference(filterReference.Get(), classReference))
    {
        // An envelope in another reference selects by its outline in the class's.
        if (FAILED(e->Project(classReference)))
            Fail(GDB_E_FAILED, "the filter geometry cannot be projected into the "
                               "class's spatial reference");
    }
    VARIANT_BOOL empty = VARIANT_FALSE;
    e->get_IsEmpty(&empty);
    if (empty == VARIANT_TRUE)
    {
        // spatial stays false here, so a reader must test emptyWindow as well, or it would take
        // the filter for one without a window and select too much.
        parts.emptyWindow = true;
        return parts;
    }
    e->QueryCoords(&parts.xmin, &parts.ymin, &parts.xmax, &parts.ymax);
    parts.spatial = true;
    return parts;
}

void FilterHits::Consider(std::int64_t id, const RowValues& values)
{
    if (!m_parts.where.Matches(values))
        return;
    Hit h{id, {}};
    // Keys are stored in the sequence of m_parts.order, which SortsBefore is given along with
    // them.
    for (const SortKey& k : m_parts.order)
        h.keys.push_back(values(k.position));
    m_hits.push_back(std::move(h));
}

std::vector<std::int64_t> FilterHits::Ids(bool inIdOrder)
{
    // Rows that came by increasing id and have no sort keys are already in cursor order, so the
    // sort is skipped.
    if (!inIdOrder || !m_parts.order.empty())
        std::stable_sort(m_hits.begin(), m_hits.end(),
                         [&](const Hit& x, const Hit& y)
                         { return SortsBefore(x.keys, x.id, y.keys, y.id, m_parts.order); });
    std::vector<std::int64_t> ids;
    ids.reserve(m_hits.size());
    for (const Hit& h : m_hits)
        ids.push_back(h.id);
    return ids;
}
} // namespace rovadel::host::gdb
