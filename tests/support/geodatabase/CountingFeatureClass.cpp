/*
 * Stands in front of a feature class and notes what is asked of it before handing each call to the
 * inner object. The constructor asks the inner class once for its table, geo-dataset and
 * random-access interfaces, and the forwarding methods pick the pointer that matches the interface
 * being called. Single fetches, bulk sizes and where clauses are noted before forwarding, so
 * requests that then fail are counted too. Rows read at random are counted by a wrapper around the
 * inner reader, which adds to the counter of the class that made it.
 */
#include "support/geodatabase/CountingFeatureClass.h"

namespace rovadel::test
{
namespace
{
// The number of ids in a VT_ARRAY | VT_I4 argument.
std::uint32_t IdCount(const VARIANT& ids)
{
    // Only the array bit is tested, not the element type; a value that is no array, or has no
    // array behind it, counts as 0 ids.
    if ((ids.vt & VT_ARRAY) == 0 || ids.parray == nullptr)
        return 0;
    std::int32_t low = 0;
    // The starting bounds 0 and -1 describe an empty array, so the count is 0 if neither bound
    // gets written. Bounds 0 to 99 give 99 - 0 + 1 = 100.
    std::int32_t high = -1;
    SafeArrayGetLBound(ids.parray, 1, &low);
    SafeArrayGetUBound(ids.parray, 1, &high);
    return static_cast<std::uint32_t>(high - low + 1);
}

// A reader that counts its rows into its class.
class CountingReader final : public host::ComObject<host::IRandomAccessReader>
{
  public:
    CountingReader(host::IRandomAccessReader* inner, CountingFeatureClass* owner)
        : m_inner(inner), m_owner(owner)
    {
    }
    HRESULT GetRow(std::int32_t oid, host::IRow** row) override
    {
        // Counted before the inner read, so a row that cannot be read still counts.
        ++m_owner->readerRows;
        return m_inner->GetRow(oid, row);
    }

  private:
    ComPtr<host::IRandomAccessReader> m_inner;
    // An owning pointer, so the counter being incremented outlives the caller's own reference to
    // the class.
    ComPtr<CountingFeatureClass> m_owner;
};
} // namespace

CountingFeatureClass::CountingFeatureClass(host::IFeatureClass* inner) : m_class(inner)
{
    // An interface the inner class does not have leaves its pointer empty, and the calls that need
    // it then answer E_NOINTERFACE.
    m_class.As(m_table);
    m_class.As(m_geo);
    m_class.As(m_random);
}

void CountingFeatureClass::RecordWhereClause(host::IQueryFilter* filter)
{
    // Stays null without a filter, which records an empty string; SysFreeString accepts null, so
    // the release needs no test.
    BSTR clause = nullptr;
    if (filter != nullptr)
        filter->get_WhereClause(&clause);
    whereClauses.emplace_back(clause != nullptr ? clause : u"");
    SysFreeString(clause);
}

void* CountingFeatureClass::FindInterface(REFIID iid) noexcept
{
    if (void* p = ComObject::FindInterface(iid))
        return p;
    // IClass is not in the list given to ComObject, so it is offered here, after the base lookup
    // has found nothing.
    return Offer<host::IClass, host::ITable>(iid);
}

// Returns from the enclosing method in both branches, so any counting has to stand before it. The
// face is evaluated once into target, and the call text is pasted behind the arrow with its
// arguments.
#define ROVADEL_PASS(face, call)                                                                   \
    do                                                                                             \
    {                                                                                              \
        auto* target = face;                                                                       \
        return target == nullptr ? E_NOINTERFACE : target->call;                                   \
    } while (false)

HRESULT CountingFeatureClass::get_Fields(host::IFields** fields)
{
    ROVADEL_PASS(m_class.Get(), get_Fields(fields));
}
HRESULT CountingFeatureClass::FindField(BSTR name, std::int32_t* index)
{
    ROVADEL_PASS(m_class.Get(), FindField(name, index));
}
HRESULT CountingFeatureClass::get_HasOID(VARIANT_BOOL* has)
{
    ROVADEL_PASS(m_class.Get(), get_HasOID(has));
}
HRESULT CountingFeatureClass::get_OIDFieldName(BSTR* name)
{
    ROVADEL_PASS(m_class.Get(), get_OIDFieldName(name));
}
HRESULT CountingFeatureClass::AddIndex(host::IIndex* index)
{
    ROVADEL_PASS(m_class.Get(), AddIndex(index));
}
HRESULT CountingFeatureClass::get_Indexes(host::IIndexes** indexes)
{
    ROVADEL_PASS(m_class.Get(), get_Indexes(indexes));
}
HRESULT CountingFeatureClass::GetRow(std::int32_t oid, host::IRow** row)
{
    // Shares its counter with GetFeature: one GetRow and one GetFeature make singleFeatures 2.
    ++singleFeatures;
    ROVADEL_PASS(m_table.Get(), GetRow(oid, row));
}
HRESULT CountingFeatureClass::GetRows(VARIANT oids, VARIANT_BOOL recycling, host::ICursor** cursor)
{
    // The size is noted before failBulk is looked at, so a refused fetch of 50 ids still leaves 50
    // in bulkSizes, and a test can see the attempt as well as any single fetches that follow it.
    bulkSizes.push_back(IdCount(oids));
    if (failBulk)
        return E_FAIL;
    ROVADEL_PASS(m_table.Get(), GetRows(oids, recycling, cursor));
}
// Counting rows leaves no trace: the filter's clause goes into whereClauses only for the two
// Search methods.
HRESULT CountingFeatureClass::RowCount(host::IQueryFilter* filter, std::int32_t* count)
{
    ROVADEL_PASS(m_table.Get(), RowCount(filter, count));
}
HRESULT
CountingFeatureClass::Search(host::IQueryFilter* filter,
                             VARIANT_BOOL recycling,
                             host::ICursor** cursor)
{
    // Both Search overloads append to the same list, so clauses from the table and feature
    // interfaces appear in call order.
    RecordWhereClause(filter);
    ROVADEL_PASS(m_table.Get(), Search(filter, recycling, cursor));
}
HRESULT CountingFeatureClass::CreateRow(host::IRow** row)
{
    ROVADEL_PASS(m_table.Get(), CreateRow(row));
}
HRESULT CountingFeatureClass::CreateRowBuffer(host::IRowBuffer** buffer)
{
    ROVADEL_PASS(m_table.Get(), CreateRowBuffer(buffer));
}
HRESULT CountingFeatureClass::Insert(VARIANT_BOOL useBuffering, host::ICursor** cursor)
{
    ROVADEL_PASS(m_table.Get(), Insert(useBuffering, cursor));
}
HRESULT CountingFeatureClass::get_ShapeType(std::int32_t* type)
{
    ROVADEL_PASS(m_class.Get(), get_ShapeType(type));
}
HRESULT CountingFeatureClass::get_ShapeFieldName(BSTR* name)
{
    ROVADEL_PASS(m_class.Get(), get_ShapeFieldName(name));
}
HRESULT CountingFeatureClass::get_FeatureType(std::int32_t* type)
{
    ROVADEL_PASS(m_class.Get(), get_FeatureType(type));
}
HRESULT CountingFeatureClass::get_FeatureDataset(host::IFeatureDataset** dataset)
{
    ROVADEL_PASS(m_class.Get(), get_FeatureDataset(dataset));
}
HRESULT CountingFeatureClass::GetFeature(std::int32_t oid, host::IFeature** feature)
{
    ++singleFeatures;
    ROVADEL_PASS(m_class.Get(), GetFeature(oid, feature));
}
HRESULT
CountingFeatureClass::GetFeatures(VARIANT oids,
                                  VARIANT_BOOL recycling,
                                  host::IFeatureCursor** cursor)
{
    // Adds to the same list as GetRows, so the sizes of row and feature fetches are mixed in call
    // order.
    bulkSizes.push_back(IdCount(oids));
    if (failBulk)
        return E_FAIL;
    ROVADEL_PASS(m_class.Get(), GetFeatures(oids, recycling, cursor));
}
HRESULT CountingFeatureClass::FeatureCount(host::IQueryFilter* filter, std::int32_t* count)
{
    ROVADEL_PASS(m_class.Get(), FeatureCount(filter, count));
}
HRESULT CountingFeatureClass::Search(host::IQueryFilter* filter,
                                     VARIANT_BOOL recycling,
                                     host::IFeatureCursor** cursor)
{
    RecordWhereClause(filter);
    ROVADEL_PASS(m_class.Get(), Search(filter, recycling, cursor));
}
HRESULT CountingFeatureClass::CreateFeature(host::IFeature** feature)
{
    ROVADEL_PASS(m_class.Get(), CreateFeature(feature));
}
HRESULT CountingFeatureClass::CreateFeatureBuffer(host::IFeatureBuffer** buffer)
{
    ROVADEL_PASS(m_class.Get(), CreateFeatureBuffer(buffer));
}
HRESULT CountingFeatureClass::Insert(VARIANT_BOOL useBuffering, host::IFeatureCursor** cursor)
{
    ROVADEL_PASS(m_class.Get(), Insert(useBuffering, cursor));
}
HRESULT CountingFeatureClass::get_SpatialReference(host::ISpatialReference** reference)
{
    // Goes through the geo-dataset pointer, as does the extent, so both depend on the inner class
    // having that interface.
    ROVADEL_PASS(m_geo.Get(), get_SpatialReference(reference));
}
HRESULT CountingFeatureClass::get_Extent(host::IEnvelope** extent)
{
    ROVADEL_PASS(m_geo.Get(), get_Extent(extent));
}
HRESULT CountingFeatureClass::CreateReader(host::IQueryFilter* subFields,
                                           VARIANT_BOOL recycling,
                                           host::IRandomAccessReader** reader)
{
    // Checked by hand rather than by the macro, because the inner reader has to be wrapped before
    // it is handed out.
    if (reader == nullptr || !m_random)
        return E_NOINTERFACE;
    ComPtr<host::IRandomAccessReader> inner;
    const HRESULT hr = m_random->CreateReader(subFields, recycling, inner.Put());
    // A success code without a reader becomes E_FAIL, so the wrapper is never built around null.
    // Detach then passes the new wrapper's reference to the caller.
    if (FAILED(hr) || !inner)
        return FAILED(hr) ? hr : E_FAIL;
    *reader = host::MakeObject<CountingReader>(inner.Get(), this).Detach();
    return S_OK;
}
#undef ROVADEL_PASS
} // namespace rovadel::test
