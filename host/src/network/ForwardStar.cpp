/*
 * Lists the edges that can be travelled from or to a junction, leaving out those that the chosen
 * restriction attributes prohibit. QueryAdjacencies goes over the junction's incident edges, asks
 * Prohibited about each and hands the sorted entries to an Adjacencies, whose query methods load
 * them into the caller's elements. Prohibited keeps its answers by edge and direction, so whatever
 * changes the set of restrictions must also clear them.
 */
#include "network/ForwardStar.h"

#include "AutomationOwners.h"
#include "network/NetworkElements.h"
#include "platform/com/Boundary.h"

#include <algorithm>
#include <typeinfo>

namespace rovadel::host::network
{
namespace
{
using rovadel::com::RunAtBoundary;
} // namespace

HRESULT Adjacencies::get_Count(std::int32_t* count)
{
    if (count == nullptr)
        return E_POINTER;
    *count = static_cast<std::int32_t>(m_entries.size());
    return S_OK;
}

// Loads the entry into the element the caller supplies. Both fractions are optional and span the
// whole edge, 0 to 1; they are left as they were when the load fails.
HRESULT Adjacencies::QueryEdge(std::int32_t index,
                               INetworkEdge* edge,
                               double* fromFraction,
                               double* toFraction)
{
    if (edge == nullptr)
        return E_POINTER;
    EdgeElement* e = AsEdge(edge);
    if (e == nullptr || index < 0 || static_cast<std::size_t>(index) >= m_entries.size())
        return E_INVALIDARG;
    const Entry& entry = m_entries[static_cast<std::size_t>(index)];
    const HRESULT hr = e->Load(entry.edge, entry.direction);
    if (SUCCEEDED(hr))
    {
        if (fromFraction != nullptr)
            *fromFraction = 0.0;
        if (toFraction != nullptr)
            *toFraction = 1.0;
    }
    return hr;
}

HRESULT Adjacencies::QueryJunction(std::int32_t index, INetworkJunction* junction)
{
    if (junction == nullptr)
        return E_POINTER;
    JunctionElement* j = AsJunction(junction);
    if (j == nullptr || index < 0 || static_cast<std::size_t>(index) >= m_entries.size())
        return E_INVALIDARG;
    return j->Load(m_entries[static_cast<std::size_t>(index)].farJunction);
}

bool ForwardStar::Prohibited(std::int32_t eid, std::int32_t direction)
{
    // Without restrictions nothing is prohibited, and the table of kept answers is not even
    // allocated.
    if (m_restrictions.empty())
        return false;
    const std::size_t edges = m_data->topology.edges.size();
    // An id or a direction that has no place in the table is read directly and its answer is not
    // kept.
    if (eid < 1 || static_cast<std::size_t>(eid) > edges ||
        (direction != kEdgeAlong && direction != kEdgeAgainst))
        return ReadProhibited(eid, direction);
    if (m_prohibited.empty())
        m_prohibited.assign((edges + 1) * 2, 0);
    // Ids count from 1, so the first two entries stay unused: edge 5 has its along answer at index
    // 10 and its against answer at 11.
    std::uint8_t& kept = m_prohibited[static_cast<std::size_t>(eid) * 2 +
                                      (direction == kEdgeAlong ? 0u : 1u)];
    if (kept == 0)
        kept = ReadProhibited(eid, direction) ? 2 : 1;
    return kept == 2;
}

// One prohibiting attribute is enough, so the loop stops at the first. A value that cannot be read
// is passed over and prohibits nothing.
bool ForwardStar::ReadProhibited(std::int32_t eid, std::int32_t direction) const
{
    for (std::int32_t id : m_restrictions)
    {
        detail::VariantOwner v;
        if (FAILED(m_data->Value(id, kElementEdge, eid, direction, v.Get())))
            continue;
        // These are the four types NetworkData::Value writes, one for each kind of attribute data.
        if ((v->vt == VT_BOOL && v->boolVal != VARIANT_FALSE) || (v->vt == VT_I4 && v->lVal != 0) ||
            (v->vt == VT_R8 && v->dblVal != 0.0) || (v->vt == VT_R4 && v->fltVal != 0.0f))
            return true;
    }
    return false;
}

// The arrival edge may be null. When given it is left out of the result, so the search does not
// turn back along it. The entries replace what the result held before.
HRESULT ForwardStar::QueryAdjacencies(INetworkJunction* junction,
                                      INetworkEdge* edge,
                                      IUnknown*,
                                      INetworkAdjacencies* result)
{
    if (junction == nullptr || result == nullptr)
        return E_POINTER;
    JunctionElement* j = AsJunction(junction);
    // Adjacencies is final: its type's identity tells it without a walk of the hierarchy.
    Adjacencies* out = typeid(*result) == typeid(Adjacencies)
                           ? static_cast<Adjacencies*>(dynamic_cast<void*>(result))
                           : nullptr;
    EdgeElement* arrival = edge != nullptr ? AsEdge(edge) : nullptr;
    if (j == nullptr || out == nullptr || (edge != nullptr && arrival == nullptr))
        return E_INVALIDARG;
    const ModelJunction* at = m_data->topology.Junction(j->Eid());
    if (at == nullptr)
        return E_UNEXPECTED;
    return RunAtBoundary(
        [&]
        {
            std::vector<Adjacencies::Entry>& entries = m_entries;
            // After the swap at the end of the previous search this vector holds that result's
            // former entries, so it has to be emptied first.
            entries.clear();
            const std::int32_t skip = arrival != nullptr ? arrival->Eid() : -1;
            for (const Incidence& i : at->edges)
            {
                if (i.edge == skip)
                    continue;
                // The direction below depends on two flags. In a forward search an edge whose from
                // end is here is taken along and one whose to end is here against; a backward
                // search exchanges the two.
                const ModelEdge& e = *m_data->topology.Edge(i.edge);
                // Forward: travel leaves the junction (along when it is the digitized start);
                // backward: travel arrives at it (along when it is the digitized end).
                const std::int32_t direction = (i.atFrom == m_forward) ? kEdgeAlong : kEdgeAgainst;
                if (Prohibited(i.edge, direction))
                    continue;
                // The end away from this junction, whichever way the edge is travelled.
                const std::int32_t far = i.atFrom ? e.toJunction : e.fromJunction;
                entries.push_back({i.edge, direction, far});
            }
            // Stable order: ascending edge id, along before against.
            std::stable_sort(entries.begin(), entries.end(),
                             [](const auto& a, const auto& b) {
                                 return a.edge != b.edge ? a.edge < b.edge
                                                         : a.direction < b.direction;
                             });
            out->Swap(entries);
            return S_OK;
        });
}

// Returns to a forward search without restrictions. The options are not read.
HRESULT ForwardStar::Initialize(VARIANT)
{
    m_forward = true;
    m_restrictions.clear();
    m_prohibited.clear();
    m_hierarchy.Reset();
    return S_OK;
}

HRESULT ForwardStar::put_IsForwardTraversal(VARIANT_BOOL forward)
{
    // The kept answers stay valid, as they are stored by the direction on the edge and not by that
    // of the search.
    m_forward = forward != VARIANT_FALSE;
    return S_OK;
}

HRESULT ForwardStar::get_IsForwardTraversal(VARIANT_BOOL* forward)
{
    if (forward == nullptr)
        return E_POINTER;
    *forward = m_forward ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
}

HRESULT ForwardStar::AddRestriction(INetworkAttribute* restriction)
{
    if (restriction == nullptr)
        return E_POINTER;
    std::int32_t id = -1;
    std::int32_t usage = -1;
    if (FAILED(restriction->get_ID(&id)) || FAILED(restriction->get_UsageType(&usage)))
        return E_INVALIDARG;
    // The usage is taken from this network's own description, so m_restrictions holds ids of
    // restrictions known here.
    const AttributeDescription* a = m_data->AttributeById(id);
    if (a == nullptr || a->usage != kUsageRestriction)
        return E_INVALIDARG;
    return RunAtBoundary(
        [&]
        {
            // Duplicates are not looked for: a restriction added twice counts twice and has to be
            // removed twice.
            m_restrictions.push_back(id);
            m_prohibited.clear();
        });
}

HRESULT ForwardStar::get_RestrictionCount(std::int32_t* count)
{
    if (count == nullptr)
        return E_POINTER;
    *count = static_cast<std::int32_t>(m_restrictions.size());
    return S_OK;
}

HRESULT ForwardStar::RemoveRestriction(std::int32_t index)
{
    if (index < 0 || static_cast<std::size_t>(index) >= m_restrictions.size())
        return E_INVALIDARG;
    // The later restrictions move down by one, so an index kept from before the call may now name
    // another one.
    m_restrictions.erase(m_restrictions.begin() + index);
    m_prohibited.clear();
    return S_OK;
}

HRESULT ForwardStar::put_HierarchyAttribute(INetworkAttribute* hierarchy)
{
    m_hierarchy = hierarchy;
    return S_OK;
}

HRESULT ForwardStar::IsProhibited(INetworkEdge* edge, VARIANT_BOOL* prohibited)
{
    if (edge == nullptr || prohibited == nullptr)
        return E_POINTER;
    EdgeElement* e = AsEdge(edge);
    if (e == nullptr)
        return E_INVALIDARG;
    // The element brings its own direction along, which is why one with nothing loaded cannot be
    // answered. The direction of the search plays no part.
    if (e->Loaded() == nullptr)
        return E_UNEXPECTED;
    return RunAtBoundary(
        [&] { *prohibited = Prohibited(e->Eid(), e->Direction()) ? VARIANT_TRUE : VARIANT_FALSE; });
}
} // namespace rovadel::host::network
