/*
 * Works out the road-name texts of a route on demand and keeps them as rows of four values per
 * family. Init prepares a reader for each usable source, SetPath binds an element count, and the
 * first GetString then evaluates the whole path. Evaluation reads names into temporary route
 * lists, evens them out between neighbours, drops variants and writes the rows, after which the
 * lists are emptied. Elements beyond the path are evaluated singly when first asked for. SetPath
 * and Clear discard the rows, so the next request evaluates again.
 */
#include "names/CDataNameGen.h"

#include "config/CDirSetupI.h"
#include "config/CNamesSetupI.h"
#include "core/CMyUnkWrap.h"
#include "core/Ensure.h"
#include "names/CNameGen.h"
#include "names/CSimpleNamesListReader.h"
#include "network/CNetworkSourceConvertorI.h"
#include "network/CTableI.h"
#include "network/CTablesCollI.h"
#include "route/CPathI.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

namespace
{
constexpr std::uint32_t kFamilyFields = 4;
constexpr std::int32_t kTypeKey = 1;
constexpr std::int32_t kSuffixTypeKey = 3;
constexpr std::int32_t kDirectionKey = 5;

[[noreturn]] void ThrowUserError() { throw std::runtime_error("User erro."); }

// Grades 1 and 2 both count as a continuing street. The passes in EvaluatePath also single out 2,
// where the neighbour's name replaces the element's own.
bool IsSameOrMinor(std::uint32_t grade) noexcept { return grade == 1 || grade == 2; }
} // namespace

CDataNameGen::CDataNameGen() = default;
CDataNameGen::~CDataNameGen() = default;

void CDataNameGen::Init(CNamesSetupI& names,
                        CDirSetupI& setup,
                        const CMyUnkPtr<CTablesCollI>& tables,
                        const CMyUnkPtr<CNetworkSourceConvertorI>& convertor)
{
    m_tables = tables;
    m_convertor = convertor;
    m_families = names.GetCount();
    // Names go in family by family, so attribute j is field j % 4 of family j / 4: attribute 6 is
    // field 2 of family 1. WriteValues lays out its rows in the same order.
    m_attributeNames.RemoveAll();
    for (std::uint32_t family = 0; family < m_families; ++family)
        for (std::uint32_t field = 0; field < kFamilyFields; ++field)
            m_attributeNames.Add(names.GetFieldName(family, field));
    m_texts = MakeMyUnk<CNamesCache>();
    m_sources.RemoveAll();
    const std::uint32_t count = tables ? tables->GetCount() : 0u;
    for (std::uint32_t i = 0; i < count; ++i)
    {
        std::uint32_t sourceId = 0;
        std::uint32_t elementType = 0;
        if (!tables->GetSourceInfo(i, sourceId, elementType))
            ThrowUserError();
        if (elementType >= kSourceElementTurn)
            continue;
        CMyUnkPtr<CDirSourceSetupI> sourceSetup;
        if (!setup.GetSourceSetup(sourceId, sourceSetup) || !sourceSetup)
            continue;
        CMyUnkPtr<CTableI> table;
        // A source without a setup is skipped, but one that has a setup must also deliver its
        // table, or Init throws.
        EnsureImplemented(tables->GetTable(sourceId, table) && table);
        AddSource(sourceId, sourceSetup, table);
    }
    m_initialized = 1;
}

void CDataNameGen::AddSource(std::uint32_t sourceId,
                             const CMyUnkPtr<CDirSourceSetupI>& sourceSetup,
                             const CMyUnkPtr<CTableI>& table)
{
    CMyUnkPtr<CNameGen> generator = MakeMyUnk<CNameGen>();
    generator->Init(sourceSetup);
    CMyUnkPtr<CRoadNameCompare> comparer = MakeMyUnk<CRoadNameCompare>(*generator);
    CMyUnkPtr<CSimpleNamesListReader> reader = MakeMyUnk<CSimpleNamesListReader>();
    reader->Init(table, generator, m_texts);
    SSource source;
    source.sourceId = sourceId;
    source.generator = generator;
    source.comparer = comparer;
    source.reader = MakeMyUnk<CNamesListReader>(reader, generator, comparer);
    m_sources.Add(std::move(source));
}

void CDataNameGen::ReadElementNames(std::uint32_t sourceId,
                                    std::uint32_t objectId,
                                    CMyUnkPtr<CRoadNameI>* names,
                                    CMyUnkPtr<CRoadNameCompare>& comparer)
{
    CNamesListReader* found = nullptr;
    // A failed fetch does not end the search: a further entry with the same id may still hold the
    // object.
    for (std::int32_t k = 0; k < m_sources.GetSize() && found == nullptr; ++k)
    {
        const SSource& source = m_sources[k];
        if (source.sourceId == sourceId && source.reader->GetReader().Fetch(objectId))
            found = source.reader.Get();
    }
    if (found == nullptr)
        return;
    // Made only after a successful fetch, so the row is released and the reader reset exactly when
    // there is a row to give back, even if taking a name throws.
    struct RowGuard
    {
        CNamesListReader& reader;
        ~RowGuard()
        {
            reader.GetReader().Release();
            reader.ResetRow();
        }
    } guard{*found};
    for (std::uint32_t s = 0; s < m_families; ++s)
        names[s] = found->TakeSlotName(s);
    comparer = found->GetComparer();
}

// i is the element's index on the path and e its entry in the route lists. They are equal while
// the route is evaluated; a single element off the route uses entry 0.
void CDataNameGen::ReadElement(std::uint32_t i, std::uint32_t e, bool once)
{
    std::uint32_t sourceId = 0;
    std::uint32_t objectId = 0;
    std::uint32_t along = 0;
    if (!m_convertor || !m_convertor->GetSource(i, sourceId, objectId, along))
        return;
    if (once)
    {
        // A route that comes back along its streets meets their rows again: the names read the
        // first time serve (nothing has composed or changed them before the passes).
        const std::uint32_t earlier = FindOrAddRow(sourceId, objectId, e);
        // Only pointers are copied, so both entries share the name objects. The passes swap,
        // replace or release pointers, which leaves the other entry's slots alone. A row that gave
        // no names is copied as empty and not fetched again.
        if (earlier != e)
        {
            for (std::uint32_t s = 0; s < m_families; ++s)
                SlotRef(e, s) = CMyUnkPtr<CRoadNameI>(SlotRef(earlier, s));
            m_routeComparers[static_cast<std::int32_t>(e)] =
                CMyUnkPtr<CRoadNameCompare>(m_routeComparers[static_cast<std::int32_t>(earlier)]);
            return;
        }
    }
    ReadElementNames(sourceId,
                     objectId,
                     &SlotRef(e, 0),
                     m_routeComparers[static_cast<std::int32_t>(e)]);
}

std::uint32_t CDataNameGen::FindOrAddRow(std::uint32_t sourceId,
                                         std::uint32_t objectId,
                                         std::uint32_t e)
{
    // Source id in the high half, object id in the low half: source 2, object 5 gives
    // 0x0000000200000005, so two different rows cannot share a key.
    const std::uint64_t key = (static_cast<std::uint64_t>(sourceId) << 32) | objectId;
    // Works as a modulo only because EvaluatePath keeps the table size a power of two.
    const auto mask = static_cast<std::uint32_t>(m_rowKeys.size() - 1);
    std::uint32_t slot = (objectId * 0x9E3779B1u ^ sourceId) & mask;
    // Linear probing that wraps at the end. It stops because the table has at least twice as many
    // slots as the route has elements, so a free one is always reached.
    for (;; slot = (slot + 1) & mask)
    {
        // The element number marks a free slot, not the key, since key 0 is a possible row (source
        // 0, object 0). Hence the stored number is e + 1.
        if (m_rowElements[slot] == 0)
        {
            m_rowKeys[slot] = key;
            m_rowElements[slot] = e + 1;
            return e;
        }
        if (m_rowKeys[slot] == key)
            return m_rowElements[slot] - 1;
    }
}

void CDataNameGen::SizeRouteLists(std::uint32_t elements)
{
    // Every entry starts empty, as an element whose source is unknown leaves it; the lists are
    // sized once for the elements rather than grown by each element's names.
    m_routeNames.RemoveAll();
    m_routeComparers.RemoveAll();
    m_routeNames.SetSize(static_cast<std::int32_t>(elements * m_families));
    m_routeComparers.SetSize(static_cast<std::int32_t>(elements));
}

// Slot 0 is left out because the callers have already graded it. The lowest matching slot wins.
std::int32_t CDataNameGen::FindMatchingSlot(CRoadNameI* a, std::uint32_t e) const
{
    for (std::uint32_t s = 1; s < m_families; ++s)
        if (IsSameOrMinor(CompareRoadNames(a, Slot(e, s), ComparerOf(e))))
            return static_cast<std::int32_t>(s);
    return -1;
}

void CDataNameGen::SwapSlots(std::uint32_t e, std::uint32_t s, std::uint32_t t)
{
    CMyUnkPtr<CRoadNameI> first = std::move(SlotRef(e, s));
    SlotRef(e, s) = std::move(SlotRef(e, t));
    SlotRef(e, t) = std::move(first);
}

// Slots are checked from the last down to 1, each against those before it, so slot 0 is never
// dropped.
void CDataNameGen::CleanVariants(std::uint32_t e)
{
    const CRoadNameCompare* comparer = ComparerOf(e);
    for (std::uint32_t s = m_families; s-- > 1;)
        for (std::uint32_t t = s; t-- > 0;)
            if (CompareRoadNames(Slot(e, s), Slot(e, t), comparer) == 3)
            {
                SlotRef(e, s).Release();
                // The gap moves up one place: with three families, dropping B from A, B, C leaves
                // A, C, empty. The name moved down was already checked against the lower slots, so
                // it needs no second look.
                if (s + 1 < m_families)
                    SwapSlots(e, s, s + 1);
                break;
            }
}

void CDataNameGen::WriteValues(std::uint32_t i, std::uint32_t e)
{
    const std::uint32_t width = kFamilyFields * m_families;
    std::uint32_t row = m_rowOf[static_cast<std::int32_t>(i)];
    if (row == 0)
    {
        // Rows are numbered from 1 in the order elements are evaluated, leaving 0 to mean none.
        // With two families a row is 8 values wide, and row 3 starts at value 16.
        row = ++m_rowCount;
        if (static_cast<std::uint32_t>(m_values.GetSize()) < row * width)
            m_values.SetSize(static_cast<std::int32_t>(row * width));
        m_rowOf[static_cast<std::int32_t>(i)] = row;
    }
    // Taken only after the array has its final size, as resizing may move the values.
    const char16_t** values = &m_values[static_cast<std::int32_t>((row - 1) * width)];
    for (std::uint32_t s = 0; s < m_families; ++s, values += kFamilyFields)
    {
        CRoadNameI* name = Slot(e, s);
        if (name == nullptr)
        {
            for (std::uint32_t f = 0; f < kFamilyFields; ++f)
                values[f] = nullptr;
            continue;
        }
        values[0] = name->GetFullName();
        values[1] = name->GetBaseName();
        // The type comes from key 1, or from key 3 when key 1 is empty.
        values[2] = name->GetComponent(name->IsEmpty(kTypeKey) ? kSuffixTypeKey : kTypeKey);
        values[3] = name->GetComponent(kDirectionKey);
    }
}

void CDataNameGen::EvaluatePath()
{
    const std::uint32_t n = m_count;
    SizeRouteLists(n);
    // The rows met, at most half full.
    std::size_t rows = 16;
    // Doubling keeps the size a power of two for the mask in FindOrAddRow: 20 elements need 40
    // slots and get 64.
    while (rows < 2 * static_cast<std::size_t>(n))
        rows *= 2;
    m_rowKeys.assign(rows, 0);
    m_rowElements.assign(rows, 0);
    // The whole route is read before the passes begin, because they look at both neighbours and
    // FindOrAddRow must hand on names still in the order they were read.
    for (std::uint32_t i = 0; i < n; ++i)
        ReadElement(i, i, true);

    // Forward: an element whose primary name is another street than the one before takes an
    // alternate that continues it, unless that alternate ends right after it while the primary
    // name goes on.
    for (std::uint32_t k = 1; k < n; ++k)
    {
        const CRoadNameCompare* comparer = ComparerOf(k);
        // Element k - 1 is already settled here, so a name chosen once can carry on through a run
        // of elements.
        CRoadNameI* previous = Slot(k - 1, 0);
        std::uint32_t grade = CompareRoadNames(previous, Slot(k, 0), comparer);
        if (grade == 3 || grade == 4)
        {
            const std::int32_t s = FindMatchingSlot(previous, k);
            if (s >= 0)
            {
                const auto slot = static_cast<std::uint32_t>(s);
                // With A before, B and alternate A here, and B with alternate C next, B stays. If
                // the next element also has alternate A, A moves to slot 0 here and can do so
                // there as well. The last element has no next one, so it always takes the
                // alternate.
                const bool keep =
                    k + 1 < n &&
                    IsSameOrMinor(CompareRoadNames(Slot(k, 0), Slot(k + 1, 0), comparer)) &&
                    FindMatchingSlot(Slot(k, slot), k + 1) < 0;
                if (!keep)
                {
                    SwapSlots(k, 0, slot);
                    // Graded again because the new primary name may only be a grade 2 match, which
                    // the step below must still replace.
                    grade = CompareRoadNames(previous, Slot(k, 0), comparer);
                }
            }
        }
        // Sharing the neighbour's name object gives both elements the same texts.
        if (grade == 2)
            SlotRef(k, 0) = CMyUnkPtr<CRoadNameI>(SlotRef(k - 1, 0));
    }
    // Backward: the same towards the element after.
    for (std::uint32_t k = n >= 2 ? n - 1 : 0; k-- > 0;)
    {
        const CRoadNameCompare* comparer = ComparerOf(k);
        CRoadNameI* next = Slot(k + 1, 0);
        std::uint32_t grade = CompareRoadNames(next, Slot(k, 0), comparer);
        if (grade == 3 || grade == 4)
        {
            const std::int32_t s = FindMatchingSlot(next, k);
            if (s >= 0)
            {
                // Unlike the forward pass, this takes the alternate without checking whether the
                // primary name continues on the other side.
                SwapSlots(k, 0, static_cast<std::uint32_t>(s));
                grade = CompareRoadNames(next, Slot(k, 0), comparer);
            }
        }
        if (grade == 2)
            SlotRef(k, 0) = CMyUnkPtr<CRoadNameI>(SlotRef(k + 1, 0));
    }
    for (std::uint32_t i = 0; i < n; ++i)
    {
        // Variants go only after both passes, which search the alternates for matches.
        CleanVariants(i);
        WriteValues(i, i);
    }
    m_routeNames.RemoveAll();
    m_routeComparers.RemoveAll();
}

// The row map and the row count must be reset together, or new rows would not start at 1. Clearing
// m_evaluated makes the next GetString evaluate the path.
void CDataNameGen::FreeValues() noexcept
{
    m_values.RemoveAll();
    m_rowOf.RemoveAll();
    m_rowCount = 0;
    m_evaluated = 0;
}

const char16_t* CDataNameGen::GetString(std::uint32_t i, std::uint32_t j)
{
    EnsureImplemented(j < GetAttributeCount());
    if (m_evaluated == 0)
    {
        // Each element's values take a row as it is evaluated, the route's first, so that the
        // elements met off the route take room for themselves, not for every index below theirs;
        // room for a fifth more rows holds those of a route's side streets (46 for the 251
        // elements of an Andorra route of 50 maneuvers) without moving the route's.
        m_evaluated = 1;
        m_rowOf.SetSize(static_cast<std::int32_t>(std::max(i + 1, m_count)));
        // For 251 elements this makes 251 + 50 + 4 = 305 rows; WriteValues grows the array if more
        // are needed.
        m_values.SetSize(
            static_cast<std::int32_t>(kFamilyFields * m_families * (m_count + m_count / 5 + 4)));
        EvaluatePath();
    }
    if (i >= static_cast<std::uint32_t>(m_rowOf.GetSize()))
        m_rowOf.SetSize(static_cast<std::int32_t>(i + 1));
    std::uint32_t row = m_rowOf[static_cast<std::int32_t>(i)];
    if (row == 0 && i >= m_count)
    {
        // An element met off the route: its own names, without the continuity passes.
        SizeRouteLists(1);
        // The row table is not used here: its entry numbers refer to the route's lists, which have
        // been emptied since.
        ReadElement(i, 0, false);
        // Without a comparer no source row was found and there are no names to clean. A row of
        // nulls is still written, so the element is not read again.
        if (m_routeComparers[0])
            CleanVariants(0);
        WriteValues(i, 0);
        m_routeNames.RemoveAll();
        m_routeComparers.RemoveAll();
        row = m_rowOf[static_cast<std::int32_t>(i)];
    }
    if (row == 0)
        return u"";
    // With two families, attribute 5 of row 3 is value 8 * 2 + 5 = 21.
    const char16_t* value =
        m_values[static_cast<std::int32_t>(kFamilyFields * m_families * (row - 1) + j)];
    return value != nullptr ? value : u"";
}

// The text is copied into the pool, so the caller's buffer need not outlive the call. The new
// value lasts until SetPath or Clear drops the rows.
void CDataNameGen::SetString(std::uint32_t i, std::uint32_t j, const char16_t* text)
{
    EnsureImplemented(j < GetAttributeCount());
    if (i >= static_cast<std::uint32_t>(m_rowOf.GetSize()) ||
        m_rowOf[static_cast<std::int32_t>(i)] == 0)
        ThrowNotImplemented();
    const std::uint32_t row = m_rowOf[static_cast<std::int32_t>(i)];
    m_values[static_cast<std::int32_t>(kFamilyFields * m_families * (row - 1) + j)] =
        InternText(*m_texts, text);
}

// Only the element count is taken from the path. A null path counts as 0 elements, so each index
// is then evaluated as one off the route.
void CDataNameGen::SetPath(const CMyUnkPtr<CPathI>& path)
{
    FreeValues();
    m_count = path ? path->GetElementCount() : 0u;
}

// The sources, attribute names and text pool stay, so a new SetPath is enough to go on without
// another Init.
void CDataNameGen::Clear()
{
    FreeValues();
    m_count = 0;
    for (std::int32_t k = 0; k < m_sources.GetSize(); ++k)
    {
        m_sources[k].reader->GetReader().ClearCache();
        m_sources[k].reader->ClearAccepted();
    }
}
