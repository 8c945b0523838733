#include "GpkgCursor.h"
#include "GpkgRow.h"
#include "GpkgTable.h"
#include "host/geometry/Envelope.h"
#include "host/geometry/GeometryFactory.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace rovadel::host::gdb
{
// Selecting rows: the where clause and the order are evaluated here over the rows, never given to
// SQL; key lookups and the spatial index only narrow down which rows are read.

namespace
{
std::string TextOfFilter(IQueryFilter* filter, HRESULT (IQueryFilter::*getter)(BSTR*))
{
    return ReadText([&](BSTR* text) { return (filter->*getter)(text); }, E_INVALIDARG,
                    "the filter cannot be read");
}
} // namespace

const std::unordered_multimap<std::int64_t, std::int64_t>& GpkgTable::KeyIndex(int position)
{
    const std::uint64_t generation = m_workspace->Generation(m_name);
    auto found = m_keyIndexes.find(position);
    if (found != m_keyIndexes.end() && found->second.generation == generation)
        return found->second.ids;
    KeyIndexCache cache;
    cache.generation = generation;
    const int ogrIndex = m_columns[static_cast<std::size_t>(position)].ogrIndex;
    OGRFeatureDefn* defn = m_layer->GetLayerDefn();
    CPLStringList ignored;
    for (int i = 0; i < defn->GetFieldCount(); ++i)
        if (i != ogrIndex)
            ignored.AddString(defn->GetFieldDefn(i)->GetNameRef());
    if (IsFeatureClass())
        ignored.AddString("OGR_GEOMETRY");
    CheckOgr(m_layer->SetIgnoredFields(const_cast<const char**>(ignored.List())),
             "the rows of \"" + m_name + "\" cannot be read");
    m_layer->ResetReading();
    CPLErrorReset();
    while (FeaturePtr f{m_layer->GetNextFeature()})
        if (f->IsFieldSetAndNotNull(ogrIndex))
            cache.ids.emplace(f->GetFieldAsInteger64(ogrIndex), f->GetFID());
    CheckOgr(m_layer->SetIgnoredFields(nullptr), "the rows of \"" + m_name + "\" cannot be read");
    m_layer->ResetReading();
    if (CPLGetLastErrorType() >= CE_Failure)
        FailGdal(GDB_E_FAILED, "the rows of \"" + m_name + "\" cannot be read");
    auto& slot = m_keyIndexes[position];
    slot = std::move(cache);
    return slot.ids;
}

std::vector<std::int64_t> GpkgTable::Select(IQueryFilter* filter)
{
    WhereFilter where;
    std::vector<SortKey> order;
    bool spatial = false;
    double xmin = 0, ymin = 0, xmax = 0, ymax = 0;
    if (filter != nullptr)
    {
        const FieldLookup lookup = Lookup();
        where = WhereFilter::Parse(TextOfFilter(filter, &IQueryFilter::get_WhereClause), lookup);
        order = ParsePostfix(TextOfFilter(filter, &IQueryFilter::get_PostfixClause), lookup);
        ComPtr<ISpatialFilter> sf;
        if (SUCCEEDED(filter->QueryInterface(IidOf<ISpatialFilter>(), sf.PutVoid())))
        {
            ComPtr<IGeometry> g;
            if (FAILED(sf->get_Geometry(g.Put())))
                Fail(E_INVALIDARG, "the spatial filter cannot be read");
            if (g)
            {
                if (!IsFeatureClass())
                    Fail(E_INVALIDARG, "a spatial filter needs a feature class");
                detail::BstrOwner field;
                sf->get_GeometryField(field.Put());
                const std::string fieldName = BstrToUtf8(field);
                if (!fieldName.empty() && PositionOf(fieldName) != m_shapePosition)
                    Fail(GDB_E_FIELD_NOT_FOUND,
                         "the class has no shape field \"" + fieldName + "\"");
                ComPtr<IEnvelope> e;
                if (FAILED(g->get_Envelope(e.Put())) || !e)
                    Fail(E_INVALIDARG, "the filter geometry has no envelope");
                ComPtr<ISpatialReference> filterReference;
                e->get_SpatialReference(filterReference.Put());
                if (filterReference && m_reference &&
                    !SameSpatialReference(filterReference.Get(), m_reference.Get()))
                {
                    // An envelope in another reference selects by its outline in the class's.
                    if (FAILED(e->Project(m_reference.Get())))
                        Fail(GDB_E_FAILED, "the filter geometry cannot be projected into the "
                                           "class's spatial reference");
                }
                VARIANT_BOOL empty = VARIANT_FALSE;
                e->get_IsEmpty(&empty);
                if (empty == VARIANT_TRUE)
                    return {};
                e->QueryCoords(&xmin, &ymin, &xmax, &ymax);
                spatial = true;
            }
        }
    }
    struct Hit
    {
        std::int64_t id;
        std::vector<FilterValue> keys;
    };
    std::vector<Hit> hits;
    auto consider = [&](const OGRFeature& f)
    {
        const RowValues values = [&](int p) { return FilterValueOf(f, p); };
        if (!where.Matches(values))
            return;
        Hit h{f.GetFID(), {}};
        for (const SortKey& k : order)
            h.keys.push_back(FilterValueOf(f, k.position));
        hits.push_back(std::move(h));
    };
    auto candidates = spatial ? std::nullopt : where.CandidateIds(0);
    if (!candidates && !spatial)
    {
        // A clause that names a few values of an integer field (the "IN" lists of the system)
        // reads only those rows.
        const auto key = where.KeyCandidates(
            [this](int p)
            {
                const Column& c = m_columns[static_cast<std::size_t>(p)];
                return c.kind == Column::Kind::Attribute &&
                       (c.type == kFieldInteger || c.type == kFieldSmallInteger);
            });
        if (key)
        {
            const auto& index = KeyIndex(key->position);
            std::vector<std::int64_t> ids;
            for (double v : key->values)
            {
                if (v != std::floor(v) || std::fabs(v) > 9.0e18)
                    continue;
                const auto range = index.equal_range(static_cast<std::int64_t>(v));
                for (auto it = range.first; it != range.second; ++it)
                    ids.push_back(it->second);
            }
            std::sort(ids.begin(), ids.end());
            ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
            candidates = std::move(ids);
        }
    }
    if (candidates)
    {
        for (std::int64_t id : *candidates)
            if (FeaturePtr f = Fetch(id))
                consider(*f);
    }
    else
    {
        // One pass over the layer, reading only what the clause and the order need; the layer's
        // reading state is restored before anything else reads it.
        std::vector<int> used = where.Fields();
        for (const SortKey& k : order)
            used.push_back(k.position);
        CPLStringList ignored;
        for (std::size_t p = 0; p < m_columns.size(); ++p)
            if (m_columns[p].kind == Column::Kind::Attribute &&
                std::find(used.begin(), used.end(), static_cast<int>(p)) == used.end())
                ignored.AddString(
                    m_layer->GetLayerDefn()->GetFieldDefn(m_columns[p].ogrIndex)->GetNameRef());
        if (!spatial && IsFeatureClass())
            ignored.AddString("OGR_GEOMETRY");
        CheckOgr(m_layer->SetIgnoredFields(const_cast<const char**>(ignored.List())),
                 "the rows of \"" + m_name + "\" cannot be read");
        if (spatial)
            m_layer->SetSpatialFilterRect(xmin, ymin, xmax, ymax);
        m_layer->ResetReading();
        try
        {
            CPLErrorReset();
            while (FeaturePtr f{m_layer->GetNextFeature()})
                consider(*f);
        }
        catch (...)
        {
            m_layer->SetSpatialFilter(nullptr);
            m_layer->SetIgnoredFields(nullptr);
            throw;
        }
        m_layer->SetSpatialFilter(nullptr);
        CheckOgr(m_layer->SetIgnoredFields(nullptr),
                 "the rows of \"" + m_name + "\" cannot be read");
        m_layer->ResetReading();
        if (CPLGetLastErrorType() >= CE_Failure)
            FailGdal(GDB_E_FAILED, "the rows of \"" + m_name + "\" cannot be read");
    }
    std::stable_sort(hits.begin(), hits.end(),
                     [&](const Hit& a, const Hit& b)
                     {
                         for (std::size_t i = 0; i < order.size(); ++i)
                         {
                             const FilterValue& x = a.keys[i];
                             const FilterValue& y = b.keys[i];
                             // Nulls first, then numbers or texts.
                             const int nx = x.kind == FilterValue::Kind::Null ? 0 : 1;
                             const int ny = y.kind == FilterValue::Kind::Null ? 0 : 1;
                             int c = nx - ny;
                             if (c == 0 && nx == 1)
                             {
                                 if (x.kind == FilterValue::Kind::Number &&
                                     y.kind == FilterValue::Kind::Number)
                                     c = x.number < y.number ? -1 : (x.number > y.number ? 1 : 0);
                                 else
                                     c = x.text.compare(y.text);
                             }
                             if (c != 0)
                                 return order[i].descending ? c > 0 : c < 0;
                         }
                         return a.id < b.id;
                     });
    std::vector<std::int64_t> ids;
    ids.reserve(hits.size());
    for (const Hit& h : hits)
        ids.push_back(h.id);
    return ids;
}

} // namespace rovadel::host::gdb
