/*
 * Presents the rows of one feature class as records, for a source whose features a route refers
 * to. The first lookup after a route is set fetches all the rows that route names, in batches,
 * into m_records; later lookups search that list and go to the host alone for an id it lacks.
 * Field questions pass straight to the inner table, through which the records also read their
 * fields. SetRoute has to come before the first lookup, and Reset is what drops the rows and
 * permits another fetch.
 */
#include "CRVDirTable.h"

#include "SourceTableSupport.h"
#include "core/CMyUnkWrap.h"

#include <algorithm>
#include <exception>
#include <limits>
#include <new>
#include <vector>

using rovadel::host::IFeature;
using rovadel::host::IFeatureClass;
using rovadel::host::IFeatureCursor;
using rovadel::host::IRow;
using rovadel::host::ITable;
using rovadel::network::detail::CIdArray;
using rovadel::network::detail::CollectRouteIds;
using rovadel::network::detail::EUnreadable;

namespace
{
// Ids asked for in one GetFeatures call; the id array is created at this size and refilled for
// each batch.
constexpr std::uint32_t kBatch = 100;

// The feature's row face and object id: false when either cannot be read.
bool RowOf(IFeature& feature, ComPtr<IRow>& row, std::uint32_t& id)
{
    std::int32_t oid = 0;
    if (FAILED(feature.get_OID(&oid)) ||
        FAILED(feature.QueryInterface(IidOf<IRow>(), row.PutVoid())) || !row)
        return false;
    // Written last, so a false answer leaves the caller's id as it was.
    id = static_cast<std::uint32_t>(oid);
    return true;
}
} // namespace

CRVDirTable::CRVDirTable(IFeatureClass* featureClass, std::uint32_t sourceId, std::uint32_t classId)
    : m_featureClass(featureClass), m_sourceId(sourceId), m_classId(classId)
{
    ComPtr<ITable> table;
    if (featureClass != nullptr)
        featureClass->QueryInterface(IidOf<ITable>(), table.PutVoid());
    // The inner table is made even when there is no feature class or it has no ITable face,
    // because the forwarding methods below use m_inner without a check.
    m_inner = MakeMyUnk<CRVFeatureTable>(table.Get(), classId);
    m_inner->SetFeatureClass(featureClass);
    CreateDataTypeCache(m_typeCache);
}

CRVDirTable::~CRVDirTable() = default;

std::uint32_t CRVDirTable::GetFieldCount() { return m_inner->GetFieldCount(); }

bool CRVDirTable::GetField(std::uint32_t index, CMyUnkPtr<CAttFieldI>& field)
{
    return m_inner->GetField(index, field);
}

bool CRVDirTable::FindField(const char16_t* name, std::uint32_t& index)
{
    return m_inner->FindField(name, index);
}

std::uint32_t CRVDirTable::GetRecordCount() { return m_inner->GetRecordCount(); }

bool CRVDirTable::CountRecords(std::uint32_t& count) { return m_inner->CountRecords(count); }

// The answer is false whatever happens; the one effect is that the route's rows get loaded, which
// can also use up the single attempt allowed before Reset.
bool CRVDirTable::Reserved1()
{
    LoadRows();
    return false;
}

bool CRVDirTable::Reserved2()
{
    LoadRows();
    return false;
}

bool CRVDirTable::SelectInExtent(std::uint32_t,
                                 const SEnvelopeF64&,
                                 double,
                                 CMyUnkPtr<CRecBrowserI>&)
{
    LoadRows();
    return false;
}

bool CRVDirTable::Select(const char16_t*, CMyUnkPtr<CRecBrowserI>&)
{
    LoadRows();
    return false;
}

bool CRVDirTable::GetValueColumn(std::uint32_t, CMyUnknownIPtr&) { return false; }

bool CRVDirTable::GetRecord(const std::uint32_t& id, CMyUnkPtr<CRecordI>& record)
{
    CMyUnkPtr<CRVRecord> found;
    if (!FindRecord(id, found))
        return false;
    record = std::move(found);
    return true;
}

// Fails outright while the rows are not loaded, so without a route even a single row is not
// fetched. Once they are loaded, the kept list is tried first and the host second.
bool CRVDirTable::FindRecord(std::uint32_t id, CMyUnkPtr<CRVRecord>& record)
{
    if (!LoadRows())
        return false;
    const auto count = static_cast<std::uint32_t>(m_records.GetSize());
    if (count != 0)
    {
        // From the last hit round the ring: consecutive lookups along the route usually hit at
        // the first or second compare.
        const std::uint32_t start = m_ring < count ? m_ring : 0;
        // With 5 records and the last hit at 3, the compares run 3, 4, 0, 1, 2 and stop when i is
        // back at 3, so each record is looked at once.
        std::uint32_t i = start;
        do
        {
            std::uint32_t held = 0;
            CRVRecord& candidate = *m_records[static_cast<std::int32_t>(i)];
            // A record whose id cannot be read is passed over rather than ending the search.
            if (candidate.GetObjectId(held) && held == id)
            {
                m_ring = i;
                record = m_records[static_cast<std::int32_t>(i)];
                return true;
            }
            i = i + 1 == count ? 0 : i + 1;
        } while (i != start);
    }
    // Off the route: fetched alone and not kept.
    if (!m_featureClass ||
        id > static_cast<std::uint32_t>(std::numeric_limits<std::int32_t>::max()))
        return false;
    // The host takes signed 32-bit ids, which is why an id above 2147483647 has been turned away
    // before the cast below.
    ComPtr<IFeature> feature;
    ComPtr<IRow> row;
    if (FAILED(m_featureClass->GetFeature(static_cast<std::int32_t>(id), feature.Put())) ||
        !feature || FAILED(feature.As(row)) || !row)
        return false;
    record = MakeRecord(row.Get(), id);
    return true;
}

CMyUnkPtr<CRVRecord> CRVDirTable::MakeRecord(IRow* row, std::uint32_t id)
{
    return MakeMyUnk<CRVRecord>(row, CMyUnkPtr<CTableI>(m_inner), id, m_typeCache);
}

bool CRVDirTable::LoadRows()
{
    if (m_rowsLoaded != 0)
        return true;
    if (m_mayLoad == 0)
        return false;
    // Asked before the route is bound (while a solve is being set up): answer false and leave the
    // fetch for later, rather than losing this source's rows for the whole solve.
    if (!m_route)
        return false;
    // Cleared before the fetch, so a refusal or an exception on the way leaves it at 0 and later
    // lookups fail at once instead of repeating the host calls. Rows added before the failure stay
    // in the list but are not reached, since FindRecord stops when this method answers false.
    m_mayLoad = 0;
    try
    {
        if (!FetchRows())
            return false;
    }
    catch (const std::bad_alloc&)
    {
        // Has to be caught ahead of std::exception, its base class, or running out of memory would
        // be reported as an ordinary failed load.
        throw;
    }
    catch (const std::exception&)
    {
        return false;
    }
    m_rowsLoaded = 1;
    return true;
}

bool CRVDirTable::FetchRows()
{
    std::vector<std::uint32_t> ids;
    if (!CollectRouteIds(*m_route, m_sourceId, EUnreadable::Fail, false, ids))
        return false;
    // A route without ids for this source counts as loaded with no rows; lookups then go on to the
    // single fetch.
    if (ids.empty())
        return true;
    if (!m_featureClass)
        return false;

    CIdArray batch;
    if (!batch.Create(kBatch))
        return false;
    const auto total = static_cast<std::uint32_t>(ids.size());
    for (std::uint32_t first = 0; first < total; first += kBatch)
    {
        // For 250 ids the batches hold 100, 100 and 50. Only the last can be short, so the array
        // is cut down at most once, and Fill never reads past the end of ids.
        const std::uint32_t n = std::min(kBatch, total - first);
        if ((n < kBatch && !batch.Redim(n)) || !batch.Fill(ids.data() + first, n))
            return false;
        ComPtr<IFeatureCursor> cursor;
        if (FAILED(m_featureClass->GetFeatures(batch.AsVariant(), VARIANT_FALSE, cursor.Put())) ||
            !cursor)
            return false;
        for (;;)
        {
            ComPtr<IFeature> feature;
            const HRESULT hr = cursor->NextFeature(feature.Put());
            // Tested before the S_OK compare because a failure and the end of the rows both differ
            // from S_OK, and only the end may count as success.
            if (FAILED(hr))
                return false;
            if (hr != S_OK || !feature)
                break;
            ComPtr<IRow> row;
            std::uint32_t id = 0;
            if (!RowOf(*feature, row, id))
                return false;
            // The id is the feature's own, not the one at the same place in the batch, since the
            // cursor may return fewer rows than were asked for.
            m_records.Add(MakeRecord(row.Get(), id));
        }
    }
    // Rows the host did not find are simply missing: the list holds what came back.
    return true;
}

// Setting m_mayLoad again gives a failed load another try. The route is kept, so the next lookup
// can fetch without a new SetRoute.
void CRVDirTable::Reset()
{
    m_inner->Reset();
    m_mayLoad = 1;
    m_rowsLoaded = 0;
    m_ring = 0;
    m_records.RemoveAll();
}

std::uint32_t CRVDirTable::GetClassId() { return m_classId; }

std::uint32_t CRVDirTable::GetSourceId() { return m_sourceId; }

// Only stores the route. Rows already loaded for an earlier one stay until Reset.
bool CRVDirTable::SetRoute(const CMyUnkPtr<CRouteI>& route)
{
    m_route = route;
    return true;
}

bool CRVDirTable::GetFeatureShape(const std::uint32_t& id, rovadel::host::IGeometry** shape)
{
    if (shape == nullptr)
        return false;
    *shape = nullptr;
    CMyUnkPtr<CRVRecord> record;
    return FindRecord(id, record) && rovadel::network::detail::HandOutShape(*record, shape);
}

CMyUnkPtr<CRVDirTableI>
CreateDirTable(IFeatureClass* featureClass, std::uint32_t sourceId, std::uint32_t classId)
{
    return MakeMyUnk<CRVDirTable>(featureClass, sourceId, classId);
}
