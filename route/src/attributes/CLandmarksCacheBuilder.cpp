/*
 * Collects the landmarks along a path from landmark tables and files them by path element. The
 * constructor opens the tables; Build indexes the path's edges, selects the rows that name them
 * and passes each row to the evaluator for its kind. The evaluators compare the row's stretch of
 * the edge with the stretch the path uses and gather guidance landmarks, passage landmarks and
 * prepositions. Prepositions are then attached, candidates sorted by importance and the two result
 * maps filled. Edges and candidates accumulate in the builder, so each build takes a new one, as
 * CLandmarksCache does.
 */
#include "attributes/CLandmarksCacheBuilder.h"

#include "attributes/RowValues.h"
#include "config/CDirSetupI.h"
#include "core/CMyUnkWrap.h"
#include "core/Ensure.h"
#include "network/CRecBrowserI.h"
#include "network/CTableI.h"
#include "network/WhereClause.h"
#include "route/CPathI.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <utility>

using namespace rovadel::route::detail;

namespace
{
// The values index both kLandmarkFields and the field numbers looked up from it, so the two lists
// must keep the same order and length.
enum ELandmarkField : std::uint32_t
{
    kLMType,
    kAssociationID,
    kCalcImportance,
    kName0,
    kPrepositionCode,
    kEdgeFID,
    kEdgeFCID,
    kEdgeFrmPos,
    kEdgeToPos
};

constexpr const char16_t* kLandmarkFields[9] = {u"LMType",   u"AssociationID",   u"CalcImportance",
                                                u"Name0",    u"PrepositionCode", u"EdgeFID",
                                                u"EdgeFCID", u"EdgeFrmPos",      u"EdgeToPos"};

// The result later picks the evaluator from an array in Build, so the kind constants must match
// that array's order. A code other than these three stops the build with an exception.
std::int32_t KindOf(const CMyString& code)
{
    if (code == u"JG")
        return kLandmarkGuidance;
    if (code == u"PG")
        return kLandmarkPassage;
    if (code == u"RG")
        return kLandmarkPreposition;
    throw std::runtime_error("Generic exception");
}

bool Contains(const CLandmarkTableIdSet& set, std::uint32_t id) noexcept
{
    return set.Find(id) != nullptr;
}
} // namespace

// ---------------------------------------------------------------------------------------------
// Tables and enumerators

CLandmarkTable::CLandmarkTable(CMyUnkPtr<CTableI> table) : m_table(std::move(table))
{
    // All nine columns must exist in the table, since ReadRow uses their numbers without further
    // tests.
    Ensure(static_cast<bool>(m_table));
    for (std::uint32_t f = 0; f < 9; ++f)
        Ensure(m_table->FindField(kLandmarkFields[f], m_fields[f]));
}

CLandmarkTable::~CLandmarkTable() = default;

// Reads the next record into row, and answers false when the browser gives none.
bool CLandmarkTable::ReadRow(CRecBrowserI& browser, SLandmarkRow& row)
{
    CMyUnkPtr<CRecordI> record;
    if (!browser.Next(record) || !record)
        return false;
    CRecordI& r = *record;
    row.edgeObjectId = static_cast<std::uint32_t>(ReadInt32(r, m_fields[kEdgeFID]));
    row.edgeClassId = static_cast<std::uint32_t>(ReadInt32(r, m_fields[kEdgeFCID]));
    row.associationId = static_cast<std::uint32_t>(ReadInt32(r, m_fields[kAssociationID]));
    row.from = ReadDouble(r, m_fields[kEdgeFrmPos]);
    row.to = ReadDouble(r, m_fields[kEdgeToPos]);
    row.kind = KindOf(ReadTrimmedText(r, m_fields[kLMType]));
    // The caller reuses one row for all records, so fields that this kind does not fill are
    // cleared of the previous record's data.
    row.importance = 0;
    row.name.Empty();
    row.preposition.Empty();
    // Preposition rows carry only a preposition code; the other kinds carry an importance and a
    // name.
    if (row.kind == kLandmarkPreposition)
        row.preposition = ReadTrimmedText(r, m_fields[kPrepositionCode]);
    else
    {
        row.importance = static_cast<std::uint32_t>(ReadInt32(r, m_fields[kCalcImportance]));
        row.name = ReadTrimmedText(r, m_fields[kName0]);
    }
    row.tableId = m_table->GetSourceId();
    return true;
}

CLandmarkTableRecordsEnumerator::CLandmarkTableRecordsEnumerator(CMyUnkPtr<CLandmarkTable> table,
                                                                 CMyUnkPtr<CRecBrowserI> browser)
    : m_table(std::move(table)), m_browser(std::move(browser))
{
}

CLandmarkTableRecordsEnumerator::~CLandmarkTableRecordsEnumerator() = default;

CLandmarkRecordsEnumerator::~CLandmarkRecordsEnumerator() = default;

void CLandmarkRecordsEnumerator::AddTable(CMyUnkPtr<CLandmarkTable> table)
{
    m_tables.Add(std::move(table));
}

// Forgets the current browser and returns to the first table, so the next Advance opens it with
// the new clause.
void CLandmarkRecordsEnumerator::Start(CMyString where)
{
    m_where = std::move(where);
    m_position = 0;
    m_current.Release();
}

// Makes sure the current browser has a row left, opening further tables as long as it does not. It
// consumes no row, so calling it twice before a read skips nothing.
bool CLandmarkRecordsEnumerator::Advance()
{
    bool status = true;
    for (;;)
    {
        if (m_current && !m_current->GetBrowser().AtEnd())
            return status;
        // With no table left the status is still true if this call opened none. True therefore
        // does not promise a row; ReadRow answering false is what ends the reading.
        if (m_position >= m_tables.GetSize())
            return status;
        const CMyUnkPtr<CLandmarkTable>& table = m_tables[m_position];
        CMyUnkPtr<CRecBrowserI> browser;
        Ensure(table->GetTable().Select(m_where.GetText(), browser) && browser);
        m_current = MakeMyUnk<CLandmarkTableRecordsEnumerator>(table, browser);
        ++m_position;
        status = m_current->GetBrowser().Reset();
    }
}

bool CLandmarkRecordsEnumerator::ReadRow(SLandmarkRow& row)
{
    return m_current && m_current->ReadRow(row);
}

// ---------------------------------------------------------------------------------------------
// Record evaluators

CLandmarkRecordEvaluator::CLandmarkRecordEvaluator(const CMyUnkPtr<CPathI>& path) : m_path(path) {}

CLandmarkRecordEvaluator::~CLandmarkRecordEvaluator() = default;

// Runs the shared sequence: accept the table, test the position, add the result. The row is only
// borrowed, and the hooks reach it and the element through members that hold them for the length
// of this call.
void CLandmarkRecordEvaluator::Evaluate(SLandmarkOutputs& outputs,
                                        const SLandmarkRow& row,
                                        std::uint32_t element)
{
    m_row = &row;
    m_element = element;
    try
    {
        if (AcceptsTable() && IsOnElement())
            Add(outputs);
    }
    catch (...)
    {
        // Cleared on failure as well, so no pointer to the caller's row outlives the call.
        m_row = nullptr;
        m_element = 0xFFFFFFFFu;
        throw;
    }
    m_row = nullptr;
    m_element = 0xFFFFFFFFu;
}

// The part of the source edge that the element covers, turned from percent into fractions. From is
// greater than to when the element runs against the edge's own direction.
void CLandmarkRecordEvaluator::ElementSpan(double& from, double& to) const
{
    CMyUnkPtr<CPathElementI> element;
    Ensure(m_path && m_path->GetElement(m_element, element) && element);
    from = element->GetSourceFromPosition() / 100.0;
    to = element->GetSourceToPosition() / 100.0;
}

// Replaces a row end that lies within the tolerance of the matching element end by that element
// end. This is what lets the evaluators compare positions with == instead of repeating the
// tolerance.
CLandmarkRecordEvaluator::SSpans CLandmarkRecordEvaluator::SnappedSpans() const
{
    SSpans s;
    ElementSpan(s.from, s.to);
    s.rf = std::fabs(s.from - m_row->from) < kPositionTolerance ? s.from : m_row->from;
    s.rt = std::fabs(s.to - m_row->to) < kPositionTolerance ? s.to : m_row->to;
    return s;
}

// Uses the element's own end position, not the position on the source edge that ElementSpan reads.
double CLandmarkRecordEvaluator::ElementEnd() const
{
    CMyUnkPtr<CPathElementI> element;
    Ensure(m_path && m_path->GetElement(m_element, element) && element);
    return element->GetToPosition() / 100.0;
}

SLandmarkCandidate CLandmarkRecordEvaluator::MakeCandidate(double position) const
{
    SLandmarkCandidate c;
    c.kind = m_row->kind;
    c.associationId = m_row->associationId;
    c.tableId = m_row->tableId;
    c.elementIndex = m_element;
    c.importance = m_row->importance;
    c.name = m_row->name;
    c.position = position;
    return c;
}

CGuidanceRecordEvaluator::CGuidanceRecordEvaluator(const CMyUnkPtr<CPathI>& path,
                                                   const CLandmarkTableIdSet& tables)
    : CLandmarkRecordEvaluator(path), m_tables(tables)
{
}

bool CGuidanceRecordEvaluator::AcceptsTable() { return Contains(m_tables, Row().tableId); }

// For an element running from 1 to 0, a landmark from 0.4 to 0 is accepted: the ends agree and -1
// times -0.4 is positive. One from 0 to 1 is refused, because it ends at the other end of the
// edge.
bool CGuidanceRecordEvaluator::IsOnElement()
{
    const auto [from, to, rf, rt] = SnappedSpans();
    // The landmark's stretch ends where the element ends and runs the element's way.
    return rt == to && (to - from) * (rt - rf) > 0.0;
}

// A guidance landmark is placed at the end of its element, whatever the length of its own stretch.
void CGuidanceRecordEvaluator::Add(SLandmarkOutputs& outputs)
{
    outputs.guidance.Add(MakeCandidate(ElementEnd()));
}

CPassageRecordEvaluator::CPassageRecordEvaluator(const CMyUnkPtr<CPathI>& path,
                                                 const CLandmarkTableIdSet& tables)
    : CLandmarkRecordEvaluator(path), m_tables(tables)
{
}

bool CPassageRecordEvaluator::AcceptsTable() { return Contains(m_tables, Row().tableId); }

// Picks the row end that counts for the direction of travel: the row's from when the element runs
// forward, its to when it runs backward or has no length. The chosen end must not be negative and
// must lie in the element's span, ends included. In that last test p is already written even if
// the answer is false.
bool CPassageRecordEvaluator::PassagePoint(double& p) const
{
    const auto [from, to, rf, rt] = SnappedSpans();
    if (rf >= 0.0 && from < to)
        p = rf;
    else if (rt >= 0.0 && from >= to)
        p = rt;
    else
        return false;
    return p >= std::min(from, to) && p <= std::max(from, to);
}

bool CPassageRecordEvaluator::IsOnElement()
{
    double p = 0.0;
    return PassagePoint(p);
}

void CPassageRecordEvaluator::Add(SLandmarkOutputs& outputs)
{
    const auto [from, to, rf, rt] = SnappedSpans();
    // The same choice of end as in PassagePoint, converted from a position on the edge to a
    // fraction of the travelled stretch. For an element from 0.8 to 0.2 and a row end of 0.35,
    // this is -0.45 / -0.6 = 0.75.
    const double p = to <= from ? rt : rf;
    // A span of zero length puts its landmarks at its start.
    const double position = to != from ? (p - from) / (to - from) : 0.0;
    outputs.passage.Add(MakeCandidate(position));
}

// Direction does not matter here, because only the smaller and larger ends are compared. For an
// element from 0 to 0.5 and a row from 0.4 to 0.9 the product is 0.1 * -0.9, negative, so they
// overlap. A row starting at 0.5 gives 0 and one starting at 0.6 a positive product; both are
// refused.
bool CPrepositionRecordEvaluator::IsOnElement()
{
    const auto [from, to, rf, rt] = SnappedSpans();
    // The two spans overlap by more than a point.
    return (std::max(from, to) - std::min(rf, rt)) * (std::min(from, to) - std::max(rf, rt)) < 0.0;
}

void CPrepositionRecordEvaluator::Add(SLandmarkOutputs& outputs)
{
    SPrepositionEntry entry;
    entry.associationId = Row().associationId;
    entry.tableId = Row().tableId;
    entry.elementIndex = Element();
    entry.preposition = Row().preposition;
    outputs.prepositions.Add(std::move(entry));
}

// ---------------------------------------------------------------------------------------------
// Building the index

std::uint32_t SLandmarkEdgeKeyHash::operator()(std::uint64_t key) const noexcept
{
    std::uint32_t h = 0x0235FB79u;
    // Folds a word into the hash one byte at a time, lowest byte first. The unsigned
    // multiplication is meant to wrap.
    const auto mix = [&h](std::uint32_t word)
    {
        for (int b = 0; b < 4; ++b)
            h = (h * 0x010549C7u) ^ ((word >> (8 * b)) & 0xFFu);
    };
    mix(static_cast<std::uint32_t>(key));       // class id
    mix(static_cast<std::uint32_t>(key >> 32)); // object id
    return h;
}

namespace rovadel::route::detail
{
// Gives each candidate the nearest preposition with the same association and table that lies 1 to
// 7 elements further along the path. For a candidate at element 4, entries at 6 and 9 yield the
// one at 6, while entries at 4 or 12 are out of reach. At equal distance the first entry in the
// list wins. A candidate without a match keeps its initial preposition fields.
void AttachPrepositions(CMyVector<SLandmarkCandidate>& candidates,
                        const CMyVector<SPrepositionEntry>& prepositions)
{
    for (SLandmarkCandidate& c : candidates)
    {
        const SPrepositionEntry* best = nullptr;
        std::int64_t bestDistance = 0;
        for (const SPrepositionEntry& p : prepositions)
        {
            if (p.associationId != c.associationId || p.tableId != c.tableId)
                continue;
            // Widened to signed 64 bits so that a preposition before the candidate gives a
            // negative distance instead of a wrapped one.
            const std::int64_t d = static_cast<std::int64_t>(p.elementIndex) -
                                   static_cast<std::int64_t>(c.elementIndex);
            if (d < 1 || d > 7)
                continue;
            if (best == nullptr || d < bestDistance)
            {
                best = &p;
                bestDistance = d;
            }
        }
        if (best != nullptr)
        {
            c.preposition = best->preposition;
            c.prepositionPathIndex = best->elementIndex;
        }
    }
}

// Puts the highest importance first. The sort is stable, so candidates of equal importance keep
// the order in which they were added.
void SortByImportance(CMyVector<SLandmarkCandidate>& candidates)
{
    // The importances are signed 32-bit values of the table; compared as such, not by their
    // difference, which wraps for values 2^31 apart.
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const SLandmarkCandidate& a, const SLandmarkCandidate& b) {
                         return static_cast<std::int32_t>(a.importance) >
                                static_cast<std::int32_t>(b.importance);
                     });
}
} // namespace rovadel::route::detail

CLandmarksCacheBuilder::CLandmarksCacheBuilder(const CMyUnkPtr<CLandmarksSetupI>& setup,
                                               const CSourceClassTable& classes)
    : m_classes(classes)
{
    // Without a setup m_records stays null, which makes Build return empty maps.
    if (!setup)
        return;
    m_records = MakeMyUnk<CLandmarkRecordsEnumerator>();
    const std::uint32_t count = setup->GetCount();
    for (std::uint32_t i = 0; i < count; ++i)
    {
        CMyUnkPtr<CLandmarkSourceI> source;
        std::uint32_t kind = 0;
        kind = setup->GetItem(static_cast<std::int32_t>(i), source, kind);
        // Table sources (flag 1) are searched around the route by the recognizers; only the
        // sources read through the attributes are opened here, and one that cannot be opened
        // contributes nothing.
        if (!source || source->GetFlag() != 0)
            continue;
        CMyUnkPtr<CTableI> table;
        if (!source->GetTable(table) || !table)
            continue;
        (kind == 0 ? m_guidanceTables : m_passageTables).Insert(table->GetSourceId());
        m_records->AddTable(MakeMyUnk<CLandmarkTable>(table));
    }
}

CLandmarksCacheBuilder::~CLandmarksCacheBuilder() = default;

// Maps each edge of the path to the element indexes where it occurs, so an edge travelled twice
// lists both. The object ids are also gathered for the selection clause; they may repeat.
void CLandmarksCacheBuilder::IndexEdges(CMyVector<std::uint32_t>& objectIds)
{
    const std::uint32_t count = m_path ? m_path->GetElementCount() : 0u;
    for (std::uint32_t i = 0; i < count; ++i)
    {
        CMyUnkPtr<CPathElementI> element;
        Ensure(m_path->GetElement(i, element) && element);
        if (element->GetElementType() != kElementKindEdge)
            continue;
        std::uint32_t objectId = 0;
        std::uint32_t sourceId = 0;
        Ensure(element->GetSourceOID(objectId) && element->GetSourceID(sourceId));
        // A source without a known class gets this marker as its class id, so its edge is still
        // indexed.
        std::uint32_t classId = 0xFFFFFFFFu;
        if (!m_classes.Find(sourceId, classId))
            classId = 0xFFFFFFFFu;
        m_edges.Insert(LandmarkEdgeKey(classId, objectId)).node->value.Add(i);
        objectIds.Add(objectId);
    }
}

void CLandmarksCacheBuilder::Build(const CMyUnkPtr<CPathI>& path,
                                   CMyHashTable<SElementLandmarks>& guidance,
                                   CMyHashTable<SElementLandmarks>& passage)
{
    // The results are emptied even when there is nothing to read, so no entries of an earlier path
    // remain.
    guidance.RemoveAll();
    passage.RemoveAll();
    if (!m_records)
        return;
    m_path = path;
    CMyVector<std::uint32_t> objectIds;
    IndexEdges(objectIds);
    if (m_records->GetTableCount() > 0)
    {
        // A path without edges still needs an id for the clause. Rows that happen to match it add
        // nothing, because m_edges has no elements for them.
        if (objectIds.IsEmpty())
            objectIds.Add(0xFFFFFFFFu);
        CMyString where;
        Ensure(MakeIdListClause(u"EdgeFID", objectIds.GetData(),
                                static_cast<std::uint32_t>(objectIds.GetSize()), where));
        m_records->Start(std::move(where));
        // Opens the first table that has rows. The loop's own Advance does not skip that row,
        // since advancing reads nothing.
        if (m_records->Advance())
        {
            CGuidanceRecordEvaluator guidanceEval(path, m_guidanceTables);
            CPassageRecordEvaluator passageEval(path, m_passageTables);
            CPrepositionRecordEvaluator prepositionEval(path);
            // Indexed by row.kind, so the order here is tied to the kind constants.
            CLandmarkRecordEvaluator* const byKind[3] = {&guidanceEval, &passageEval,
                                                         &prepositionEval};
            SLandmarkRow row;
            while (m_records->Advance() && m_records->ReadRow(row))
            {
                // The clause selects by object id alone, so rows of another class with the same id
                // also arrive. The key includes the class, and such rows find an empty list and
                // are passed over.
                const CMyVector<std::uint32_t>& elements =
                    m_edges.Insert(LandmarkEdgeKey(row.edgeClassId, row.edgeObjectId)).node->value;
                for (std::uint32_t e : elements)
                    byKind[row.kind]->Evaluate(m_outputs, row, e);
            }
        }
    }
    // Has to wait until all rows are read, because a preposition may come from a later row than
    // its landmark.
    AttachPrepositions(m_outputs.guidance, m_outputs.prepositions);
    AttachPrepositions(m_outputs.passage, m_outputs.prepositions);
    m_outputs.prepositions.Free();
    // Sorting before the fill is what leaves each element's landmarks ordered by falling
    // importance.
    SortByImportance(m_outputs.guidance);
    SortByImportance(m_outputs.passage);
    const auto fill =
        [](CMyHashTable<SElementLandmarks>& map, const CMyVector<SLandmarkCandidate>& candidates)
    {
        for (const SLandmarkCandidate& c : candidates)
        {
            // The four lists of a record run in parallel: the same index in each describes one
            // landmark, so every candidate adds to all of them, even with an empty preposition.
            SElementLandmarks& record = map.Insert(c.elementIndex).node->value;
            record.names.Add(c.name);
            record.positions.Add(c.position);
            record.prepositions.Add(c.preposition);
            record.pathIndexes.Add(c.prepositionPathIndex);
        }
    };
    fill(guidance, m_outputs.guidance);
    fill(passage, m_outputs.passage);
}
