/*
 * Holds one route's path as parallel sequences: elements in travel order, the junctions between
 * them, and a sparse table of turns keyed by index. The Add and Set methods fill it, and the
 * getters answer false or null for what is absent. Stops, the optional value and the directions
 * hang on the path as a whole.
 */
#include "route/CPathIm.h"

#include <utility>

namespace
{

// Node blocks and maximum load of the turn table.
constexpr std::uint32_t kTurnNodesPerBlock = 10;
constexpr double kTurnMaxLoad = 0.9;

} // namespace

CPathIm::CPathIm() : m_turns(kTurnNodesPerBlock, kTurnMaxLoad) {}

CPathIm::~CPathIm() = default;

std::uint32_t CPathIm::GetID() const { return m_routeId; }

// A null name is answered as an empty string, so callers need no null check. The text belongs to
// the path.
const char16_t* CPathIm::GetName() const { return m_name.IsNull() ? u"" : m_name.GetText(); }

std::uint32_t CPathIm::GetElementCount() const
{
    return static_cast<std::uint32_t>(m_elements.GetSize());
}

// Shares the element by reference; out of range, the caller's pointer is left unchanged.
bool CPathIm::GetElement(std::uint32_t index, CMyUnkPtr<CPathElementI>& element) const
{
    if (index >= GetElementCount())
        return false;
    element = m_elements[static_cast<std::int32_t>(index)];
    return true;
}

// Hands out a borrowed pointer without taking a reference, valid only while the path holds the
// element.
const CPathElementI* CPathIm::PeekElement(std::uint32_t index) const
{
    // The count read here, not through the virtual GetElementCount: this answers every element
    // read of a run.
    return index < static_cast<std::uint32_t>(m_elements.GetSize())
               ? m_elements[static_cast<std::int32_t>(index)].Get()
               : nullptr;
}

// Element i runs from junction i to junction i + 1, so 3 elements go with 4 junctions and index 2
// answers junctions 2 and 3. Both outputs are always assigned, null where there is no junction.
void CPathIm::GetJunctions(std::uint32_t index,
                           CMyUnkPtr<CPathElementI>& start,
                           CMyUnkPtr<CPathElementI>& end) const
{
    // Past the last element there is no junction pair to answer; reading one would leave the
    // junction array.
    const std::uint32_t count = GetJunctionCount();
    const bool inRange = index < GetElementCount();
    if (inRange && index < count)
        start = m_junctions[static_cast<std::int32_t>(index)];
    else
        start = nullptr;
    // Checked separately from the start, so a junction list one short still gives the last element
    // its start.
    if (inRange && index + 1 < count)
        end = m_junctions[static_cast<std::int32_t>(index + 1)];
    else
        end = nullptr;
}

// Most indexes may have no turn; false then means just that, and turn keeps its earlier content.
bool CPathIm::GetTurn(std::uint32_t index, CMyUnkPtr<CPathElementI>& turn) const
{
    if (m_turns.IsEmpty())
        return false;
    const CMyUnkPtr<CPathElementI>* found = m_turns.Find(index);
    if (found == nullptr)
        return false;
    turn = *found;
    return true;
}

bool CPathIm::GetStops(CMyUnkPtr<CDirStopsCollI>& stops) const
{
    if (!m_stops)
        return false;
    stops = m_stops;
    return true;
}

bool CPathIm::GetOptionalValue(SNullableDouble& value) const
{
    if (m_optional.isNull != 0)
        return false;
    value = m_optional;
    return true;
}

// The returned address is never null, but the reference it points at is empty until SetDirections
// supplies one.
const CMyUnkPtr<CDirectionsI>* CPathIm::GetDirections() const { return &m_directions; }

void CPathIm::SetDirections(CMyUnkPtr<CDirectionsI> directions)
{
    m_directions = std::move(directions);
}

void CPathIm::SetName(const char16_t* name)
{
    // Releasing makes IsNull true, which GetName turns into an empty string.
    if (name == nullptr)
        m_name.Release();
    else
        m_name = name;
}

void CPathIm::SetStops(CMyUnkPtr<CDirStopsCollI> stops) noexcept { m_stops = std::move(stops); }

std::uint32_t CPathIm::AddElement(const CMyUnkPtr<CPathElementI>& element)
{
    return static_cast<std::uint32_t>(m_elements.Add(element));
}

void CPathIm::AddJunction(const CMyUnkPtr<CPathElementI>& junction) { m_junctions.Add(junction); }

// The index is a key, not a position, and is not compared with the element count, so turns can be
// set before their elements are added.
void CPathIm::SetTurn(std::uint32_t index, const CMyUnkPtr<CPathElementI>& turn)
{
    m_turns.Insert(index).node->value = turn;
}

std::uint32_t CPathIm::GetJunctionCount() const noexcept
{
    return static_cast<std::uint32_t>(m_junctions.GetSize());
}
