/*
 * Resolves the road-splits columns once, then turns the rows of a route's edges into records. Bind
 * must have succeeded before LoadRows is called. LoadRows goes through Fetch when the path differs
 * from the one held, and otherwise copies the records already kept. Fetch selects in batches by
 * edge object id and decodes each row through the column indexes that Bind stored.
 */
#include "attributes/CRoadSplitsTableAccess.h"

#include "attributes/RowValues.h"
#include "core/Ensure.h"
#include "network/CCustomDataSourceI.h"
#include "network/CTableI.h"
#include "route/CPathI.h"

#include <algorithm>

namespace
{
using namespace rovadel::route::detail;

constexpr const char16_t* kFieldNames[17] = {
    u"OBJECTID",      u"EdgeFCID",      u"EdgeFID",       u"EdgeFrmPos",   u"EdgeToPos",
    u"Branch0FCID",   u"Branch0FID",    u"Branch0FrmPos", u"Branch0ToPos", u"Branch1FCID",
    u"Branch1FID",    u"Branch1FrmPos", u"Branch1ToPos",  u"Branch2FCID",  u"Branch2FID",
    u"Branch2FrmPos", u"Branch2ToPos"};

constexpr std::uint32_t kBatch = 100;
} // namespace

CRoadSplitsTableAccess::~CRoadSplitsTableAccess() = default;

bool CRoadSplitsTableAccess::Bind(std::int32_t defaultId,
                                  const CMyUnkPtr<CCustomDataSourceI>& source)
{
    m_defaultId = defaultId;
    m_bound = 0;
    m_path.Release();
    m_records.Free();
    m_table.Release();
    CMyUnkPtr<CTableI> table;
    if (!source || !source->GetTable(table) || !table)
        return false;
    // m_table and m_bound are set after all 17 lookups succeed, so a missing column leaves the
    // access unbound even though some of m_fields has been overwritten.
    for (std::uint32_t f = 0; f < 17; ++f)
        if (!table->FindField(kFieldNames[f], m_fields[f]))
            return false;
    m_table = std::move(table);
    m_bound = 1;
    return true;
}

void CRoadSplitsTableAccess::LoadRows(const CMyUnkPtr<CPathI>& path,
                                      CMyVector<SRoadSplitRecord>& records)
{
    // Paths are compared by address: a path altered in place under the same pointer is still
    // answered from the kept records.
    if (!m_path || m_path.Get() != path.Get())
        Fetch(path);
    for (const SRoadSplitRecord& record : m_records)
        records.Add(record);
}

void CRoadSplitsTableAccess::Fetch(const CMyUnkPtr<CPathI>& path)
{
    EnsureImplemented(m_bound != 0 && m_table);
    m_records.Resize(0);
    m_path.Release();
    const std::uint32_t count = path ? path->GetElementCount() : 0u;
    std::uint32_t ids[kBatch];
    const auto asId = [this](std::int32_t value)
    {
        return value == 0 ? static_cast<std::uint32_t>(m_defaultId)
                          : static_cast<std::uint32_t>(value);
    };
    for (std::uint32_t first = 0; first < count; first += kBatch)
    {
        // The last batch may be short: 250 elements give batches of 100, 100 and 50.
        const std::uint32_t n = std::min(kBatch, count - first);
        for (std::uint32_t k = 0; k < n; ++k)
        {
            CMyUnkPtr<CPathElementI> element;
            Ensure(path->GetElement(first + k, element) && element);
            Ensure(element->GetSourceOID(ids[k]));
        }
        CMyUnkPtr<CRecBrowserI> rows = SelectByIds(*m_table, kFieldNames[2], ids, n);
        if (!rows->Reset())
            continue;
        CMyUnkPtr<CRecordI> row;
        while (rows->Next(row))
        {
            SRoadSplitRecord record;
            const std::int32_t id = ReadInt32(*row, m_fields[0]);
            record.id = id == 0 ? m_defaultId : id;
            for (std::int32_t p = 0; p < 4; ++p)
            {
                // Skips OBJECTID, then four columns per part: p = 2 starts at index 9, which is
                // Branch1FCID.
                const std::uint32_t* f = m_fields + 1 + 4 * p;
                SRoadSplitPart& part = record.parts[p];
                part.classId = static_cast<std::uint32_t>(ReadInt32(*row, f[0]));
                part.objectId = asId(ReadInt32(*row, f[1]));
                part.from = ReadDouble(*row, f[2]);
                part.to = ReadDouble(*row, f[3]);
            }
            m_records.Add(record);
        }
    }
    // Remembered last, so that an exception above leaves m_path empty and the next LoadRows
    // fetches again instead of serving half the rows.
    m_path = path;
}
