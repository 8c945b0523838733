/*
 * Decides whether a route, on leaving an element, follows the streets listed by a signpost, and
 * reports that signpost's id. Init resolves the signpost table, its columns and the source
 * classes, and must come before any recognition. SetPath discards what was loaded, and the first
 * Recognize that needs rows loads them for the entire path at once. Recognize then looks for a
 * sequence-1 street ending where the element ends and hands it to one of two followers, chosen by
 * the setup's first sequence number. Both followers compare the later elements with the rows by
 * class, object and position.
 */
#include "route/CSignpostRecognize.h"

#include "attributes/RowValues.h"
#include "config/CDirSetupI.h"
#include "core/Ensure.h"
#include "network/CTableI.h"
#include "network/CTablesCollI.h"
#include "route/CPathI.h"

#include <algorithm>
#include <utility>

using namespace rovadel::route::detail;

namespace
{
enum ESignField : std::uint32_t
{
    kEdgeFCID,
    kEdgeFID,
    kEdgeFrmPos,
    kEdgeToPos,
    kSignPostID,
    kSequence
};

// The setup's name index of each field, in the order above.
constexpr std::uint32_t kNameIndexes[6] = {2, 3, 4, 5, 0, 1};

constexpr std::uint32_t kBatch = 100;

// Both positive or both negative.
bool SameSign(double a, double b) noexcept { return (a > 0.0 && b > 0.0) || (a < 0.0 && b < 0.0); }
} // namespace

CSignpostRecognize::CSignpostRecognize() = default;
CSignpostRecognize::~CSignpostRecognize() = default;

void CSignpostRecognize::Init(const CMyUnkPtr<CTablesCollI>& tables,
                              const CMyUnkPtr<CSignPostsI>& signposts)
{
    Ensure(static_cast<bool>(signposts));
    m_setup = signposts;
    CMyUnkPtr<CTableI> table;
    Ensure(m_setup->GetStreetsTable(table) && table);
    m_table = std::move(table);
    m_firstSequence = m_setup->GetFirstSequence();
    m_lastSequence = m_setup->GetLastSequence();
    // The names are kept as well as the column indexes: selections are written with names, while
    // row values are read by index.
    for (std::uint32_t f = 0; f < 6; ++f)
    {
        const char16_t* name = nullptr;
        Ensure(m_setup->GetName(kNameIndexes[f], name) && name != nullptr);
        m_names[f] = name;
    }
    for (std::uint32_t f = 0; f < 6; ++f)
        Ensure(m_table->FindField(m_names[f].GetText(), m_fields[f]));
    EnsureImplemented(static_cast<bool>(tables));
    m_classes = BuildSourceClassTable(*tables);
}

void CSignpostRecognize::SetPath(const CMyUnkPtr<CPathI>& path)
{
    m_path = path;
    m_count = path ? path->GetElementCount() : 0u;
    // An empty m_elements is the sign that nothing is loaded, so freeing it makes the next
    // Recognize load for the new path.
    m_elements.Free();
    m_rows.Free();
    m_lastSequences.Free();
}

void CSignpostRecognize::Clear()
{
    if (m_table)
        m_table->Reset();
    m_path.Release();
    m_count = 0;
    m_elements.Free();
    m_rows.Free();
    m_lastSequences.Free();
}

void CSignpostRecognize::Load()
{
    m_rows.Resize(0);
    m_lastSequences.Resize(0);
    CMyVector<SElementEntry> elements;
    elements.Resize(static_cast<std::int32_t>(m_count));
    for (std::uint32_t i = 0; i < m_count; ++i)
    {
        CMyUnkPtr<CPathElementI> held;
        const CPathElementI* element = ElementAt(*m_path, i, held);
        Ensure(element != nullptr);
        Ensure(element->GetSourceOID(elements[static_cast<std::int32_t>(i)].objectId));
    }
    // A network without signposts (most imports) answers no select with rows: one count spares
    // the selects and their id lists. A table that cannot say it counted still has its first
    // select made, since it also answers a count of 0 when it cannot count, and a table that
    // cannot be read must fail the run rather than give a route without its signs.
    std::uint32_t stored = 0;
    const bool counted = m_count > 0 && m_table->CountRecords(stored);
    const bool none = counted && stored == 0;
    std::uint32_t ids[kBatch];
    // With a stored count above 0 every batch is selected: 250 elements give selections of 100,
    // 100 and 50 ids.
    for (std::uint32_t first = 0;
         first < m_count && !none && (first == 0 || stored > 0 || !m_rows.IsEmpty());
         first += kBatch)
    {
        const std::uint32_t n = std::min(kBatch, m_count - first);
        for (std::uint32_t k = 0; k < n; ++k)
            ids[k] = elements[static_cast<std::int32_t>(first + k)].objectId;
        CMyUnkPtr<CRecBrowserI> rows = SelectByIds(*m_table, m_names[kEdgeFID].GetText(), ids, n);
        if (!rows->Reset())
            continue;
        CMyUnkPtr<CRecordI> record;
        while (rows->Next(record))
        {
            CRecordI& r = *record;
            SRow row;
            row.objectId = static_cast<std::uint32_t>(ReadInt32(r, m_fields[kEdgeFID]));
            // The whole list is scanned because a route may use the same object more than once.
            // The mark goes by object id alone; Recognize compares the class later.
            for (SElementEntry& e : elements)
                if (e.objectId == row.objectId)
                    e.hasRows = 1;
            row.signpostId = static_cast<std::uint32_t>(ReadInt32(r, m_fields[kSignPostID]));
            row.classId = static_cast<std::uint32_t>(ReadInt32(r, m_fields[kEdgeFCID]));
            row.sequence = static_cast<std::uint32_t>(ReadInt32(r, m_fields[kSequence]));
            row.from = ReadDouble(r, m_fields[kEdgeFrmPos]);
            row.to = ReadDouble(r, m_fields[kEdgeToPos]);
            m_rows.Add(row);
        }
    }
    // The last sequences serve FollowsStreets, which is not used when the first sequence is 0.
    if (!m_rows.IsEmpty() && m_firstSequence != 0)
        LoadLastSequences();
    // Loaded only once everything was read: a failure leaves the rows to load again.
    m_elements = std::move(elements);
}

// Finds the highest sequence of each candidate signpost. It asks the table again because m_rows
// holds just the streets on the route, and a sign may go on along others.
void CSignpostRecognize::LoadLastSequences()
{
    // Ids are ordered as signed numbers, so 0xFFFFFFFF sorts as -1, before 0. LastSequenceIs
    // searches with the same signed order and must be changed together with this one.
    const auto byIdThenSequence = [](const SLastSequence& a, const SLastSequence& b)
    {
        const auto ai = static_cast<std::int32_t>(a.signpostId);
        const auto bi = static_cast<std::int32_t>(b.signpostId);
        if (ai != bi)
            return ai < bi;
        return static_cast<std::int32_t>(a.lastSequence) <
               static_cast<std::int32_t>(b.lastSequence);
    };
    // The signposts whose sequence-1 and sequence-2 streets both lie on the route.
    CMyVector<SLastSequence> pairs;
    for (const SRow& r : m_rows)
        if (r.sequence < 3)
            pairs.Add({r.signpostId, r.sequence});
    std::sort(pairs.begin(), pairs.end(), byIdThenSequence);
    CMyVector<std::uint32_t> candidates;
    // After sorting, equal ids are neighbours, and two neighbours with different sequences make
    // the signpost a candidate. Repeated rows with the same sequence do not.
    for (std::int32_t i = 1; i < pairs.GetSize(); ++i)
        if (pairs[i].signpostId == pairs[i - 1].signpostId &&
            pairs[i].lastSequence != pairs[i - 1].lastSequence)
            candidates.Add(pairs[i].signpostId);
    for (std::int32_t first = 0; first < candidates.GetSize();
         first += static_cast<std::int32_t>(kBatch))
    {
        const auto n = static_cast<std::uint32_t>(std::min<std::int32_t>(
            static_cast<std::int32_t>(kBatch), candidates.GetSize() - first));
        CMyUnkPtr<CRecBrowserI> rows =
            SelectByIds(*m_table, m_names[kSignPostID].GetText(), candidates.GetData() + first, n);
        CMyVector<SLastSequence> batch;
        if (rows->Reset())
        {
            CMyUnkPtr<CRecordI> record;
            while (rows->Next(record))
            {
                const auto sequence =
                    static_cast<std::uint32_t>(ReadInt32(*record, m_fields[kSequence]));
                const auto id =
                    static_cast<std::uint32_t>(ReadInt32(*record, m_fields[kSignPostID]));
                if (static_cast<std::int32_t>(sequence) > 1)
                    batch.Add({id, sequence});
            }
        }
        std::sort(batch.begin(), batch.end(), byIdThenSequence);
        // The last entry of each id carries its highest sequence: rows 2, 3 and 4 of signpost 7
        // leave {7, 4}. Candidates are taken in ascending order, so appending batch after batch
        // keeps m_lastSequences sorted for the binary search.
        for (std::int32_t i = 0; i < batch.GetSize(); ++i)
            if (i + 1 == batch.GetSize() || batch[i + 1].signpostId != batch[i].signpostId)
                m_lastSequences.Add(batch[i]);
    }
}

// Positions are turned from percentages into fractions, the scale the row positions are compared
// in. All but classId is filled in even when the result is false, and FollowsStreets relies on
// that for its start position.
bool CSignpostRecognize::Describe(const CPathElementI& element, SDescription& d) const
{
    std::uint32_t sourceId = 0;
    Ensure(element.GetSourceID(sourceId) && element.GetSourceOID(d.objectId));
    d.from = element.GetSourceFromPosition() / 100.0;
    d.to = element.GetSourceToPosition() / 100.0;
    // A source whose table could not be opened has no entry; none of its elements carries a
    // sign.
    return m_classes.Find(sourceId, d.classId);
}

bool CSignpostRecognize::DescribeFollowing(std::uint32_t j, SDescription& d) const
{
    CMyUnkPtr<CPathElementI> element;
    EnsureImplemented(m_path->GetElement(j, element) && element);
    return Describe(*element, d);
}

bool CSignpostRecognize::HasSequence(std::uint32_t signpostId,
                                     std::uint32_t sequence) const noexcept
{
    for (const SRow& r : m_rows)
        if (r.signpostId == signpostId && r.sequence == sequence)
            return true;
    return false;
}

// False also for a signpost that was no candidate and so has no entry.
bool CSignpostRecognize::LastSequenceIs(std::uint32_t signpostId,
                                        std::uint32_t sequence) const noexcept
{
    const SLastSequence* begin = m_lastSequences.begin();
    const SLastSequence* end = m_lastSequences.end();
    const SLastSequence* it = std::lower_bound(
        begin, end, signpostId,
        [](const SLastSequence& a, std::uint32_t id)
        { return static_cast<std::int32_t>(a.signpostId) < static_cast<std::int32_t>(id); });
    return it != end && it->signpostId == signpostId && it->lastSequence == sequence;
}

// Used when the first sequence is 0: the sign counts as followed when its sequence-0 street is
// entered soon after element k.
bool CSignpostRecognize::FollowsSequenceZero(const SRow& sign, std::uint32_t k) const
{
    // Looks at no more than the nine elements after k, fewer near the end of the route.
    const std::uint32_t end = std::min(k + 10, m_count);
    for (const SRow& p : m_rows)
    {
        if (p.sequence != 0 || p.signpostId != sign.signpostId)
            continue;
        for (std::uint32_t j = k + 1; j < end; ++j)
        {
            SDescription e;
            if (!DescribeFollowing(j, e) || e.classId != p.classId || e.objectId != p.objectId)
                continue;
            // d is the direction of travel expected from the end where the element enters. For a
            // street from 0 to 1, an element from 1 to 0.4 enters at the far end, so d becomes -1
            // and agrees with -0.6. One that enters at 0.5 is passed over.
            double d = p.to - p.from;
            if (SamePosition(e.from, p.to))
                d = -d;
            else if (!SamePosition(e.from, p.from))
                continue;
            // The element enters the street at one of its ends and runs along it.
            if (SameSign(e.to - e.from, d))
                return true;
        }
    }
    return false;
}

// Walks the route and the sign's streets together: j is the element, pos the place reached on it,
// and s the sequence expected next, starting at 2 because Recognize has matched sequence 1.
bool CSignpostRecognize::FollowsStreets(const SRow& sign, std::uint32_t k) const
{
    std::uint32_t j = k + 1;
    // With no element after the sign there is nothing to follow.
    if (j >= m_count)
        return false;
    SDescription e;
    bool known = DescribeFollowing(j, e);
    double pos = e.from;
    for (std::uint32_t s = 2;; ++s)
    {
        if (m_lastSequence > 0 && m_lastSequence < s)
            return true; // every street of the sign has been followed
        // The street must start at pos and run the way the element is travelled.
        const bool backwards = e.to < pos;
        const SRow* street = nullptr;
        if (known)
            for (const SRow& r : m_rows)
                if (r.signpostId == sign.signpostId && r.sequence == s &&
                    r.objectId == e.objectId && r.classId == e.classId &&
                    SamePosition(r.from, pos) && (backwards ? r.from >= r.to : r.to >= r.from))
                {
                    street = &r;
                    break;
                }
        if (street == nullptr)
        {
            // The sign goes on elsewhere, or the route left it at once.
            if (s == 2 || HasSequence(sign.signpostId, s))
                return false;
            // No route row has sequence s, which leaves two cases: the sign ended at s - 1 and was
            // followed to its end, or it goes on along a street off the route.
            return LastSequenceIs(sign.signpostId, s - 1);
        }
        // Several streets may lie on one element. If the element runs from 0 to 1 and street 2
        // from 0 to 0.4, the walk stays on it and looks for street 3 at 0.4; a street reaching the
        // element's end moves the walk to the next one.
        const bool goesOn = backwards ? e.to < street->to - kPositionTolerance
                                      : street->to + kPositionTolerance < e.to;
        if (goesOn)
        {
            pos = street->to;
            continue;
        }
        if (++j >= m_count)
            return true; // the route ends while following the sign
        known = DescribeFollowing(j, e);
        pos = e.from;
    }
}

// The element must be the path's element k, since the row mark is looked up by k and the street by
// the element. signpostId is written just on success, and the first matching row in load order
// wins.
bool CSignpostRecognize::Recognize(std::uint32_t k,
                                   const CPathElementI& element,
                                   std::uint32_t& signpostId)
{
    if (k >= m_count)
        return false;
    // k is below m_count here, so a finished Load leaves at least one entry and is not repeated
    // for this path, even when no signs were found.
    if (m_elements.IsEmpty())
        Load();
    if (m_elements[static_cast<std::int32_t>(k)].hasRows == 0)
        return false;
    SDescription d;
    if (!Describe(element, d))
        return false;
    const double f = d.from;
    const double t = d.to;
    for (const SRow& r : m_rows)
    {
        if (r.sequence != 1 || r.objectId != d.objectId || r.classId != d.classId)
            continue;
        // The street ends where the element ends and lies behind that end.
        const bool endsHere = (SamePosition(r.from, t) && (t - f) * (t - r.to) > 0.0) ||
                              (SamePosition(r.to, t) && (t - f) * (t - r.from) > 0.0);
        if (!endsHere)
            continue;
        if (m_firstSequence == 0 ? FollowsSequenceZero(r, k) : FollowsStreets(r, k))
        {
            signpostId = r.signpostId;
            return true;
        }
    }
    return false;
}
