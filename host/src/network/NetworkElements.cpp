/*
 * Lets COM callers read the network model through edge, junction and turn objects. Load checks an
 * id against the topology before keeping it, and the getters look the record up by that id again
 * at each call, so an element not yet loaded answers E_UNEXPECTED wherever a record is needed. The
 * Query methods move from one element to its neighbours by loading an element the caller passes
 * in, which AsElement finds behind the interface pointer. An edge also carries a travel direction,
 * which swaps its ends and positions and selects its turns. ElementList hands out stored pairs of
 * type and id one at a time.
 */
#include "network/NetworkElements.h"

#include "platform/com/Boundary.h"
#include "platform/com/OutParams.h"

#include <type_traits>
#include <typeinfo>

namespace rovadel::host::network
{
namespace
{
using rovadel::com::PutOut;
using rovadel::com::RunAtBoundary;

// The element classes are final, so an object is one of them exactly when its dynamic type is:
// the type's identity answers that without the hierarchy walk of a dynamic_cast, which the
// adjacency and attribute requests pay on every element they are handed.
template <typename Element>
Element* AsElement(IUnknown* object) noexcept
{
    // Comparing exact types would turn away objects of a derived class, so the shortcut holds for
    // final classes alone.
    static_assert(std::is_final_v<Element>);
    // The null test has to come first: typeid of a dereferenced null pointer throws, and a throw
    // out of this noexcept function ends the process.
    if (object == nullptr || typeid(*object) != typeid(Element))
        return nullptr;
    // An IUnknown pointer may point at one of several base subobjects. The cast to void* yields
    // the start of the whole object, which the type test has just shown to be an Element.
    return static_cast<Element*>(dynamic_cast<void*>(object));
}
} // namespace

EdgeElement* AsEdge(IUnknown* object) noexcept { return AsElement<EdgeElement>(object); }

JunctionElement* AsJunction(IUnknown* object) noexcept
{
    return AsElement<JunctionElement>(object);
}

TurnElement* AsTurn(IUnknown* object) noexcept { return AsElement<TurnElement>(object); }

// ---- edges
// ---------------------------------------------------------------------------------------

HRESULT EdgeElement::Load(std::int32_t eid, std::int32_t direction)
{
    // Both arguments are checked before either is stored, so a refused call leaves the element on
    // the edge and direction it had.
    if (m_data->topology.Edge(eid) == nullptr ||
        (direction != kEdgeAlong && direction != kEdgeAgainst))
        return E_INVALIDARG;
    m_eid = eid;
    m_direction = direction;
    return S_OK;
}

// Answers in travel order, or -1 with no edge loaded. An edge digitized from junction 3 to
// junction 7 and loaded against its direction gives 7 here and 3 from ToJunction.
std::int32_t EdgeElement::FromJunction() const noexcept
{
    const ModelEdge* e = Loaded();
    return e == nullptr ? -1 : (m_direction == kEdgeAlong ? e->fromJunction : e->toJunction);
}

std::int32_t EdgeElement::ToJunction() const noexcept
{
    const ModelEdge* e = Loaded();
    return e == nullptr ? -1 : (m_direction == kEdgeAlong ? e->toJunction : e->fromJunction);
}

void* EdgeElement::FindInterface(REFIID iid) noexcept
{
    // The base gets the first say. INetworkElement is not among the interfaces named in the
    // class's ComObject list, so it is offered here.
    if (void* p = ComObject::FindInterface(iid))
        return p;
    return Offer<INetworkElement, INetworkEdge>(iid);
}

// Needs no loaded edge: before the first successful Load it reports -1.
HRESULT EdgeElement::get_EID(std::int32_t* eid) { return PutOut(eid, m_eid); }

HRESULT EdgeElement::get_ElementType(std::int32_t* type)
{
    return PutOut(type, static_cast<std::int32_t>(kElementEdge));
}

HRESULT EdgeElement::get_SourceID(std::int32_t* id)
{
    const ModelEdge* e = Loaded();
    return e == nullptr ? E_UNEXPECTED : PutOut(id, e->sourceId);
}

HRESULT EdgeElement::get_OID(std::int32_t* oid)
{
    const ModelEdge* e = Loaded();
    return e == nullptr ? E_UNEXPECTED : PutOut(oid, e->oid);
}

// The direction is handed on with the id, so the two directions of one edge can have different
// values. Junctions and turns pass 0 in its place.
HRESULT EdgeElement::get_AttributeValue(std::int32_t attributeId, VARIANT* value)
{
    if (value == nullptr)
        return E_POINTER;
    if (Loaded() == nullptr)
        return E_UNEXPECTED;
    return RunAtBoundary(
        [&] { return m_data->Value(attributeId, kElementEdge, m_eid, m_direction, value); });
}

HRESULT EdgeElement::get_Direction(std::int32_t* direction)
{
    return PutOut(direction, m_direction);
}

// Positions come in travel order, so against the digitized direction the first is the larger: an
// edge from 0.25 to 0.5 reads as 0.5 and 0.25. Both pointers are required.
HRESULT EdgeElement::QueryPositions(double* fromPosition, double* toPosition)
{
    if (fromPosition == nullptr || toPosition == nullptr)
        return E_POINTER;
    const ModelEdge* e = Loaded();
    if (e == nullptr)
        return E_UNEXPECTED;
    *fromPosition = m_direction == kEdgeAlong ? e->fromPosition : e->toPosition;
    *toPosition = m_direction == kEdgeAlong ? e->toPosition : e->fromPosition;
    return S_OK;
}

HRESULT EdgeElement::QueryJunctions(INetworkJunction* from, INetworkJunction* to)
{
    if (Loaded() == nullptr)
        return E_UNEXPECTED;
    // Either argument may be null when the caller wants one end only. Both are resolved before
    // anything is loaded, so a foreign object in one leaves the other unchanged.
    JunctionElement* f = from ? AsJunction(from) : nullptr;
    JunctionElement* t = to ? AsJunction(to) : nullptr;
    if ((from != nullptr && f == nullptr) || (to != nullptr && t == nullptr))
        return E_INVALIDARG;
    if (f != nullptr)
        f->Load(FromJunction());
    // Loaded last, so if the caller passes one object for both ends it holds the junction where
    // travel leaves the edge.
    if (t != nullptr)
        t->Load(ToJunction());
    return S_OK;
}

HRESULT EdgeElement::get_FromAzimuth(double* degrees)
{
    const ModelEdge* e = Loaded();
    if (degrees == nullptr)
        return E_POINTER;
    if (e == nullptr)
        return E_UNEXPECTED;
    return RunAtBoundary([&] { *degrees = m_data->FromAzimuth(*e, m_direction); });
}

HRESULT EdgeElement::get_ToAzimuth(double* degrees)
{
    const ModelEdge* e = Loaded();
    if (degrees == nullptr)
        return E_POINTER;
    if (e == nullptr)
        return E_UNEXPECTED;
    return RunAtBoundary([&] { *degrees = m_data->ToAzimuth(*e, m_direction); });
}

// The ids of the turns that begin on this edge in the loaded direction. Null means that no edge is
// loaded, while an empty list is an edge without such turns. The pointer refers to the model's own
// list.
const std::vector<std::int32_t>* EdgeElement::Turns() const noexcept
{
    const ModelEdge* e = Loaded();
    if (e == nullptr)
        return nullptr;
    return m_direction == kEdgeAlong ? &e->turnsAlong : &e->turnsAgainst;
}

HRESULT EdgeElement::get_TurnCount(std::int32_t* count)
{
    const auto* turns = Turns();
    if (count == nullptr)
        return E_POINTER;
    if (turns == nullptr)
        return E_UNEXPECTED;
    *count = static_cast<std::int32_t>(turns->size());
    return S_OK;
}

HRESULT EdgeElement::QueryTurn(std::int32_t index, INetworkTurn* turn)
{
    const auto* turns = Turns();
    if (turns == nullptr)
        return E_UNEXPECTED;
    TurnElement* t = turn ? AsTurn(turn) : nullptr;
    if (turn == nullptr)
        return E_POINTER;
    // Indexes run from 0 to one less than get_TurnCount. A refused index leaves the caller's turn
    // element on its former turn.
    if (t == nullptr || index < 0 || static_cast<std::size_t>(index) >= turns->size())
        return E_INVALIDARG;
    return t->Load((*turns)[static_cast<std::size_t>(index)]);
}

// Edges of this model have no parts and belong to no enclosing edge; this and the next four
// methods answer accordingly.
HRESULT EdgeElement::get_IsPart(VARIANT_BOOL* isPart)
{
    return PutOut(isPart, static_cast<VARIANT_BOOL>(VARIANT_FALSE));
}

// There is no enclosing edge to give, so the call fails and leaves its arguments untouched.
HRESULT EdgeElement::QueryEnclosingEdge(INetworkEdge*, double*, double*) { return E_UNEXPECTED; }

HRESULT EdgeElement::get_PartCount(std::int32_t* count) { return PutOut(count, 0); }

// With a part count of 0, no index can be in range.
HRESULT EdgeElement::QueryPart(std::int32_t, INetworkEdge*) { return E_INVALIDARG; }

// With no second edge to convert to, the fraction comes back as it went in, 0.3 as 0.3, without a
// range check.
HRESULT EdgeElement::ConvertPosition(double fraction, double* converted)
{
    return PutOut(converted, fraction);
}

// ---- junctions
// -----------------------------------------------------------------------------------

HRESULT JunctionElement::Load(std::int32_t eid)
{
    // An unknown id is refused before m_eid changes, so the junction loaded earlier remains.
    if (m_data->topology.Junction(eid) == nullptr)
        return E_INVALIDARG;
    m_eid = eid;
    return S_OK;
}

void* JunctionElement::FindInterface(REFIID iid) noexcept
{
    if (void* p = ComObject::FindInterface(iid))
        return p;
    return Offer<INetworkElement, INetworkJunction>(iid);
}

HRESULT JunctionElement::get_EID(std::int32_t* eid) { return PutOut(eid, m_eid); }

HRESULT JunctionElement::get_ElementType(std::int32_t* type)
{
    return PutOut(type, static_cast<std::int32_t>(kElementJunction));
}

HRESULT JunctionElement::get_SourceID(std::int32_t* id)
{
    const ModelJunction* j = m_data->topology.Junction(m_eid);
    return j == nullptr ? E_UNEXPECTED : PutOut(id, j->sourceId);
}

HRESULT JunctionElement::get_OID(std::int32_t* oid)
{
    const ModelJunction* j = m_data->topology.Junction(m_eid);
    return j == nullptr ? E_UNEXPECTED : PutOut(oid, j->oid);
}

HRESULT JunctionElement::get_AttributeValue(std::int32_t attributeId, VARIANT* value)
{
    if (value == nullptr)
        return E_POINTER;
    if (m_data->topology.Junction(m_eid) == nullptr)
        return E_UNEXPECTED;
    return RunAtBoundary([&]
                         { return m_data->Value(attributeId, kElementJunction, m_eid, 0, value); });
}

// Counts edge ends, not distinct edges: an edge that starts and ends at this junction is listed
// twice.
HRESULT JunctionElement::get_EdgeCount(std::int32_t* count)
{
    const ModelJunction* j = m_data->topology.Junction(m_eid);
    return j == nullptr ? E_UNEXPECTED : PutOut(count, static_cast<std::int32_t>(j->edges.size()));
}

// The index picks an edge end and exiting picks the way it is travelled. For an edge digitized
// from junction 2 to junction 9, asked at junction 9, atFrom is false: exiting loads it against
// its direction, entering loads it along.
HRESULT JunctionElement::QueryEdge(std::int32_t index, VARIANT_BOOL exiting, INetworkEdge* edge)
{
    const ModelJunction* j = m_data->topology.Junction(m_eid);
    if (j == nullptr)
        return E_UNEXPECTED;
    if (edge == nullptr)
        return E_POINTER;
    EdgeElement* e = AsEdge(edge);
    if (e == nullptr || index < 0 || static_cast<std::size_t>(index) >= j->edges.size())
        return E_INVALIDARG;
    const Incidence& at = j->edges[static_cast<std::size_t>(index)];
    // Leaving from the digitized start is travel along the feature; arriving there is against.
    const bool along = (exiting != VARIANT_FALSE) == at.atFrom;
    return e->Load(at.edge, along ? kEdgeAlong : kEdgeAgainst);
}

// ---- turns
// ---------------------------------------------------------------------------------------

HRESULT TurnElement::Load(std::int32_t eid)
{
    // As for the other elements, a refused id leaves the present turn loaded.
    if (m_data->topology.Turn(eid) == nullptr)
        return E_INVALIDARG;
    m_eid = eid;
    return S_OK;
}

void* TurnElement::FindInterface(REFIID iid) noexcept
{
    if (void* p = ComObject::FindInterface(iid))
        return p;
    return Offer<INetworkElement, INetworkTurn>(iid);
}

HRESULT TurnElement::get_EID(std::int32_t* eid) { return PutOut(eid, m_eid); }

HRESULT TurnElement::get_ElementType(std::int32_t* type)
{
    return PutOut(type, static_cast<std::int32_t>(kElementTurn));
}

HRESULT TurnElement::get_SourceID(std::int32_t* id)
{
    const ModelTurn* t = m_data->topology.Turn(m_eid);
    return t == nullptr ? E_UNEXPECTED : PutOut(id, t->sourceId);
}

HRESULT TurnElement::get_OID(std::int32_t* oid)
{
    const ModelTurn* t = m_data->topology.Turn(m_eid);
    return t == nullptr ? E_UNEXPECTED : PutOut(oid, t->oid);
}

HRESULT TurnElement::get_AttributeValue(std::int32_t attributeId, VARIANT* value)
{
    if (value == nullptr)
        return E_POINTER;
    if (m_data->topology.Turn(m_eid) == nullptr)
        return E_UNEXPECTED;
    return RunAtBoundary([&] { return m_data->Value(attributeId, kElementTurn, m_eid, 0, value); });
}

HRESULT TurnElement::get_EdgeCount(std::int32_t* count)
{
    const ModelTurn* t = m_data->topology.Turn(m_eid);
    return t == nullptr ? E_UNEXPECTED : PutOut(count, static_cast<std::int32_t>(t->edges.size()));
}

// Edges come in the order the turn passes them, index 0 being the one it starts on. Each is loaded
// in the direction stored with it, so the caller can read its ends in travel order.
HRESULT TurnElement::QueryEdge(std::int32_t index, INetworkEdge* edge)
{
    const ModelTurn* t = m_data->topology.Turn(m_eid);
    if (t == nullptr)
        return E_UNEXPECTED;
    if (edge == nullptr)
        return E_POINTER;
    EdgeElement* e = AsEdge(edge);
    if (e == nullptr || index < 0 || static_cast<std::size_t>(index) >= t->edges.size())
        return E_INVALIDARG;
    const auto& [eid, direction] = t->edges[static_cast<std::size_t>(index)];
    return e->Load(eid, direction);
}

// ---- element lists
// -------------------------------------------------------------------------------

HRESULT ElementList::Next(std::int32_t* eid, std::int32_t* type)
{
    // Pairs are stored with the type first, the reverse of the parameter order here.
    if (eid == nullptr || type == nullptr)
        return E_POINTER;
    // At the end the outputs get -1 and 0 and the cursor stays, so further calls keep returning
    // S_FALSE until Reset.
    if (m_next >= m_elements.size())
    {
        *eid = -1;
        *type = 0;
        return S_FALSE;
    }
    *type = m_elements[m_next].first;
    *eid = m_elements[m_next].second;
    ++m_next;
    return S_OK;
}

HRESULT ElementList::Reset()
{
    m_next = 0;
    return S_OK;
}
} // namespace rovadel::host::network
