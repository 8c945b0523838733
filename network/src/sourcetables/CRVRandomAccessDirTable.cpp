/*
 * Presents a feature class with random access as a table of records kept in a map by object id.
 * Field questions and record lookups first pass through EnsureReady, which makes the reader and
 * the field list once and then fetches the current route's rows in one go. A row missing from the
 * map is read singly through the reader and kept as well, so a lookup works even before a route is
 * set. Reset empties the map but puts unused record objects aside, and MakeRecord takes from those
 * before it creates new ones.
 */
#include "CRVRandomAccessDirTable.h"

#include "../HostCalls.h"
#include "SourceTableSupport.h"
#include "core/CMyUnkWrap.h"
#include "core/Ensure.h"

#include <exception>
#include <limits>
#include <new>
#include <vector>

using rovadel::host::IFeature;
using rovadel::host::IFeatureClass;
using rovadel::host::IFeatureCursor;
using rovadel::host::IRandomAccessTable;
using rovadel::host::IRow;
using rovadel::host::ITable;
using rovadel::network::detail::CIdArray;
using rovadel::network::detail::CollectRouteIds;
using rovadel::network::detail::EUnreadable;

CRVRandomAccessDirTable::CRVRandomAccessDirTable(IFeatureClass* featureClass,
                                                 std::uint32_t sourceId,
                                                 std::uint32_t classId)
    : m_featureClass(featureClass), m_sourceId(sourceId), m_classId(classId)
{
    CreateDataTypeCache(m_typeCache);
    ComPtr<ITable> table;
    if (featureClass != nullptr)
        featureClass->QueryInterface(IidOf<ITable>(), table.PutVoid());
    // The reader and the field list are not built here but on first use, so a class that cannot
    // supply them shows up as a false answer from the methods, not as a failed construction.
    m_fields = MakeMyUnk<CRVFeatureTable>(table.Get(), classId);
}

CRVRandomAccessDirTable::~CRVRandomAccessDirTable() = default;

void CRVRandomAccessDirTable::BuildFieldList()
{
    // A reader made by an earlier try is kept, so when only the field list failed the next try
    // goes straight on to that.
    if (!m_reader)
    {
        ComPtr<IRandomAccessTable> random;
        EnsureImplemented(m_featureClass && SUCCEEDED(m_featureClass.As(random)) && random &&
                          SUCCEEDED(random->CreateReader(nullptr, VARIANT_FALSE, m_reader.Put())) &&
                          m_reader);
    }
    Ensure(m_fields->BuildFieldListRetrying());
}

// Turns failures below into false, except for lack of memory, which is passed on. Each flag is set
// only after its step has finished, so a step that threw is tried again on the next call.
bool CRVRandomAccessDirTable::EnsureReady()
{
    try
    {
        if (m_ready == 0)
        {
            BuildFieldList();
            m_ready = 1;
        }
        if (m_rowsLoaded == 0)
            LoadRows();
        return true;
    }
    catch (const std::bad_alloc&)
    {
        throw;
    }
    catch (const std::exception&)
    {
        return false;
    }
}

void CRVRandomAccessDirTable::LoadRows()
{
    // Leaves m_rowsLoaded at 0, so the rows are fetched by the first call after a route arrives;
    // until then EnsureReady still answers true.
    if (!m_route)
        return;
    std::vector<std::uint32_t> ids;
    CollectRouteIds(*m_route, m_sourceId, EUnreadable::EndOrThrow, true, ids);
    if (!ids.empty())
    {
        const auto n = static_cast<std::uint32_t>(ids.size());
        // Sizes the table at three slots for each id, so 1000 ids give 3000. Above 1431655765 ids
        // the product would not fit in 32 bits, and n itself is used.
        m_records.InitHashTable(n > std::numeric_limits<std::uint32_t>::max() / 3 ? n : 3 * n);
        CIdArray array;
        Ensure(array.Create(n) && array.Fill(ids.data(), n));
        ComPtr<IFeatureCursor> cursor;
        // A failed fetch leaves the map as it is: those rows then come one by one.
        if (SUCCEEDED(
                m_featureClass->GetFeatures(array.AsVariant(), VARIANT_FALSE, cursor.Put())) &&
            cursor)
        {
            for (;;)
            {
                ComPtr<IFeature> feature;
                // The end of the rows and a failing cursor both just stop the loop; whatever did
                // not arrive is read singly by FindRecord when it is asked for.
                if (cursor->NextFeature(feature.Put()) != S_OK || !feature)
                    break;
                std::int32_t oid = 0;
                ComPtr<IRow> row;
                Ensure(SUCCEEDED(feature->get_OID(&oid)) && SUCCEEDED(feature.As(row)) && row);
                const auto id = static_cast<std::uint32_t>(oid);
                m_records[id] = MakeRecord(row.Get(), id);
            }
        }
    }
    // Also reached when there were no ids or the fetch failed, so the bulk fetch is not repeated
    // until Reset or SetRoute clears the flag.
    m_rowsLoaded = 1;
}

// A spare record needs only its row and id replaced, because the field table and the type cache
// are the same for all records made here.
CMyUnkPtr<CRVRecord> CRVRandomAccessDirTable::MakeRecord(IRow* row, std::uint32_t id)
{
    if (m_spare.empty())
        return MakeMyUnk<CRVRecord>(row, CMyUnkPtr<CTableI>(m_fields), id, m_typeCache,
                                    m_fields.Get());
    CMyUnkPtr<CRVRecord> record = std::move(m_spare.back());
    m_spare.pop_back();
    record->Rebind(row, id);
    return record;
}

std::uint32_t CRVRandomAccessDirTable::GetFieldCount()
{
    return EnsureReady() ? m_fields->GetFieldCount() : 0u;
}

bool CRVRandomAccessDirTable::GetField(std::uint32_t index, CMyUnkPtr<CAttFieldI>& field)
{
    return EnsureReady() && m_fields->GetField(index, field);
}

bool CRVRandomAccessDirTable::FindField(const char16_t* name, std::uint32_t& index)
{
    return EnsureReady() && m_fields->FindField(name, index);
}

// Asks the host for the size of the whole class, not of the map, and so needs neither the reader
// nor the route's rows. A failed or negative count is reported as 0.
std::uint32_t CRVRandomAccessDirTable::GetRecordCount()
{
    std::int32_t count = 0;
    if (!m_featureClass || FAILED(m_featureClass->FeatureCount(nullptr, &count)) || count < 0)
        return 0;
    return static_cast<std::uint32_t>(count);
}

bool CRVRandomAccessDirTable::Reserved1() { return false; }

bool CRVRandomAccessDirTable::Reserved2() { return false; }

bool CRVRandomAccessDirTable::SelectInExtent(std::uint32_t,
                                             const SEnvelopeF64&,
                                             double,
                                             CMyUnkPtr<CRecBrowserI>&)
{
    return false;
}

bool CRVRandomAccessDirTable::Select(const char16_t*, CMyUnkPtr<CRecBrowserI>&) { return false; }

bool CRVRandomAccessDirTable::GetValueColumn(std::uint32_t, CMyUnknownIPtr&) { return false; }

bool CRVRandomAccessDirTable::GetRecord(const std::uint32_t& id, CMyUnkPtr<CRecordI>& record)
{
    CMyUnkPtr<CRVRecord> found;
    if (!FindRecord(id, found))
        return false;
    record = std::move(found);
    return true;
}

bool CRVRandomAccessDirTable::FindRecord(std::uint32_t id, CMyUnkPtr<CRVRecord>& record)
{
    if (!EnsureReady())
        return false;
    // Indexing adds an empty entry for an unknown id. If the row cannot be read that entry stays
    // empty, so a later lookup asks the reader again, and Reset has to allow for entries without a
    // record.
    CMyUnkPtr<CRVRecord>& entry = m_records[id];
    if (!entry)
    {
        ComPtr<IRow> row;
        if (id > static_cast<std::uint32_t>(std::numeric_limits<std::int32_t>::max()) ||
            m_reader->GetRow(static_cast<std::int32_t>(id), row.Put()) != S_OK || !row)
            return false;
        // MakeRecord does not touch m_records, which keeps the entry reference good for this
        // assignment; a change there must not add to the map.
        entry = MakeRecord(row.Get(), id);
    }
    record = entry;
    return true;
}

// The reader, the field list and the route all stay, so the next lookup only has to fetch rows.
void CRVRandomAccessDirTable::Reset()
{
    m_rowsLoaded = 0;
    // The rows go; the records nobody holds are kept for the next rows (a record handed out
    // stays as it is for its holder).
    try
    {
        // Room for every record is reserved before the first one is moved, so push_back has no
        // need to allocate halfway through the walk.
        m_spare.reserve(m_spare.size() + m_records.GetCount());
        m_records.ForEach(
            [this](std::uint32_t, CMyUnkPtr<CRVRecord>& record)
            {
                // A count of 1 means the map is the only holder. Of 10 records with 2 still held
                // elsewhere, 8 become spares; rebinding the other 2 would switch the row under
                // their holders.
                if (record && record.GetUnk()->GetRefCount() == 1)
                {
                    record->Unbind();
                    m_spare.push_back(std::move(record));
                }
            });
    }
    catch (const std::bad_alloc&)
    {
        // Without room to keep them, the records go with their rows.
    }
    m_records.RemoveAll();
}

std::uint32_t CRVRandomAccessDirTable::GetClassId() { return m_classId; }

std::uint32_t CRVRandomAccessDirTable::GetSourceId() { return m_sourceId; }

bool CRVRandomAccessDirTable::SetRoute(const CMyUnkPtr<CRouteI>& route)
{
    m_route = route;
    // Makes the next call through EnsureReady fetch the rows of the new route.
    m_rowsLoaded = 0;
    return true;
}

bool CRVRandomAccessDirTable::GetFeatureShape(const std::uint32_t& id,
                                              rovadel::host::IGeometry** shape)
{
    if (shape == nullptr)
        return false;
    *shape = nullptr;
    // The lookup may itself load the route's rows or read a single one, so a shape can be asked
    // for without a GetRecord first.
    CMyUnkPtr<CRVRecord> record;
    return FindRecord(id, record) && rovadel::network::detail::HandOutShape(*record, shape);
}

CMyUnkPtr<CRVDirTableI> CreateRandomAccessDirTable(IFeatureClass* featureClass,
                                                   std::uint32_t sourceId,
                                                   std::uint32_t classId)
{
    return MakeMyUnk<CRVRandomAccessDirTable>(featureClass, sourceId, classId);
}
