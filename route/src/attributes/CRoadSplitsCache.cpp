/*
 * Matches road-split rows to the elements of a path and remembers the outcome per element. The
 * first request after SetPath or Clear loads the rows, and AssignRecords walks neighbouring
 * elements, comparing a row's approach part with the earlier one and its branch parts with the
 * later one. Other elements are located through the source convertor and compared with the rows
 * already assigned. The bits, ids and records run in parallel, indexed by element.
 */
#include "attributes/CRoadSplitsCache.h"

#include "core/Ensure.h"
#include "network/CNetworkSourceConvertorI.h"
#include "route/CPathI.h"

#include <utility>

namespace
{
// An element's stretch on its source feature, as fractions in travel order.
struct SStretch
{
    std::uint32_t classId = kNoElementId;
    std::uint32_t objectId = 0;
    double from = 0.0;
    double to = 0.0;
};

SStretch ReadStretch(const CPathI& path, std::uint32_t i, const CSourceClassTable& classes)
{
    CMyUnkPtr<CPathElementI> element;
    Ensure(path.GetElement(i, element) && element);
    SStretch s;
    Ensure(element->GetSourceOID(s.objectId));
    std::uint32_t sourceId = 0;
    // Without a source id the class id stays kNoElementId.
    if (element->GetSourceID(sourceId))
        classes.Find(sourceId, s.classId);
    // Positions arrive as percentages: 25 becomes 0.25, the scale on which row parts are compared.
    s.from = element->GetSourceFromPosition() / 100.0;
    s.to = element->GetSourceToPosition() / 100.0;
    return s;
}

bool SameWay(double aFrom, double aTo, double bFrom, double bTo) noexcept
{
    // A stretch of no length runs both ways: 0.5 to 0.5 agrees with 0.2 to 0.8 and with 0.8 to
    // 0.2.
    return (aFrom <= aTo && bFrom <= bTo) || (aFrom >= aTo && bFrom >= bTo);
}

// The row's part lies on the stretch's feature, runs its way and shares one of its ends.
bool Meets(const SRoadSplitPart& part, const SStretch& s) noexcept
{
    // Positions are compared exactly. A part from 0 to 1 meets a stretch from 0 to 0.4 through the
    // shared start, but not one from 0.2 to 0.4.
    return part.objectId == s.objectId && part.classId == s.classId &&
           SameWay(part.from, part.to, s.from, s.to) && (part.from == s.from || part.to == s.to);
}

bool BranchMeets(const SRoadSplitRecord& record, const SStretch& s) noexcept
{
    for (std::int32_t b = kRoadSplitFirstBranch; b < 4; ++b)
        if (Meets(record.parts[b], s))
            return true;
    return false;
}
} // namespace

CRoadSplitsCache::CRoadSplitsCache(CMyUnkPtr<CRoadSplitsTableAccess> access,
                                   CMyUnkPtr<CNetworkSourceConvertorI> convertor,
                                   const CSourceClassTable& classes,
                                   std::int32_t defaultId)
    : m_bound(access && access->IsBound() ? 1u : 0u), m_defaultId(defaultId),
      m_access(std::move(access)), m_convertor(std::move(convertor)), m_classes(classes)
{
}

CRoadSplitsCache::~CRoadSplitsCache() = default;

void CRoadSplitsCache::SetPath(const CMyUnkPtr<CPathI>& path)
{
    // Results are stored by element index, so those of the old path would otherwise answer for the
    // new one.
    Clear();
    m_path = path;
}

void CRoadSplitsCache::Clear() noexcept
{
    m_computed.Free();
    m_ids.SetSize(0);
    m_records.Free();
    m_loaded = 0;
}

void CRoadSplitsCache::Reserve(std::uint32_t n)
{
    // Each container only grows here, so results already stored keep their place.
    if (m_computed.GetBitCount() < n)
        m_computed.Resize(n);
    if (static_cast<std::uint32_t>(m_ids.GetSize()) < n)
        m_ids.SetSize(static_cast<std::int32_t>(n));
    if (static_cast<std::uint32_t>(m_records.GetSize()) < n)
        m_records.Resize(static_cast<std::int32_t>(n));
}

void CRoadSplitsCache::Store(std::uint32_t i, std::int32_t id, const SRoadSplitRecord& record)
{
    // The caller must have reserved room for i. The bit set last is what marks the id as computed,
    // since the arrays may also hold slots nobody has filled.
    m_ids[static_cast<std::int32_t>(i)] = id;
    m_records[static_cast<std::int32_t>(i)] = record;
    m_computed.SetBit(i);
}

void CRoadSplitsCache::AssignRecords(const CMyUnkPtr<CPathI>& path,
                                     CMyVector<SRoadSplitRecord>& list)
{
    const std::uint32_t n = path ? path->GetElementCount() : 0u;
    if (n == 0)
        return;
    // Sized even without rows (the usual case): every element then has the default id, and a
    // later request stores into arrays that exist.
    Reserve(n);
    SRoadSplitRecord none;
    none.id = m_defaultId;
    if (list.IsEmpty())
    {
        for (std::uint32_t e = 0; e < n; ++e)
            Store(e, m_defaultId, none);
        return;
    }
    // Element 0 has no predecessor to match an approach, so it takes the default.
    Store(0, m_defaultId, none);
    SStretch previous = ReadStretch(*path, 0, m_classes);
    for (std::uint32_t e = 1; e < n; ++e)
    {
        const SStretch current = ReadStretch(*path, e, m_classes);
        std::int32_t found = -1;
        for (std::int32_t r = 0; r < list.GetSize(); ++r)
            if (Meets(list[r].parts[kRoadSplitEdge], previous) && BranchMeets(list[r], current))
            {
                found = r;
                break;
            }
        if (found >= 0)
        {
            // Copied out first, because RemoveAt takes the entry from the list. The removal keeps
            // a row from serving a second element.
            const SRoadSplitRecord record = list[found];
            list.RemoveAt(found);
            Store(e, record.id, record);
        }
        else
            Store(e, m_defaultId, none);
        previous = current;
    }
}

std::int32_t CRoadSplitsCache::GetRoadSplitId(std::uint32_t i)
{
    EnsureImplemented(m_bound != 0);
    if (m_loaded == 0)
    {
        CMyVector<SRoadSplitRecord> list;
        m_access->LoadRows(m_path, list);
        AssignRecords(m_path, list);
        // Set only once loading and assigning have succeeded; after an exception the next request
        // starts over.
        m_loaded = 1;
    }
    if (m_computed.TestBit(i))
        return m_ids[static_cast<std::int32_t>(i)];
    SStretch s;
    std::uint32_t sourceId = 0;
    std::uint32_t along = 0;
    EnsureImplemented(m_convertor && m_convertor->GetSourcePositions(i, sourceId, s.objectId,
                                                                     s.from, s.to, along));
    m_classes.Find(sourceId, s.classId);
    const std::int32_t id = FindRecordForElement(s.classId, s.objectId, s.from, s.to);
    Reserve(i + 1);
    // Only the id found is cached. The record stored beside it carries the default id, so
    // FindRecordForElement skips it and keeps matching against rows assigned along the path.
    SRoadSplitRecord none;
    none.id = m_defaultId;
    Store(i, id, none);
    return id;
}

std::int32_t CRoadSplitsCache::FindRecordForElement(std::uint32_t classId,
                                                    std::uint32_t objectId,
                                                    double from,
                                                    double to) const
{
    const SStretch s{classId, objectId, from, to};
    for (std::int32_t e = 0; e < m_records.GetSize(); ++e)
    {
        const SRoadSplitRecord& record = m_records[e];
        // Skipping default ids matters because their records hold no row to match. If elements 2
        // and 5 both carry a matching row, the one of element 2 wins.
        if (m_computed.TestBit(static_cast<std::uint32_t>(e)) && record.id != m_defaultId &&
            BranchMeets(record, s))
            return record.id;
    }
    return m_defaultId;
}
