/*
 * Declares the COM classes through which callers walk the network. An element stores a
 * NetworkDataPtr and an id, not a copy of its record, so loading another id is cheap and one
 * object can serve many. Ids begin at -1, for which the topology has no record, so a Load has to
 * succeed before the record getters can answer. The As functions lead from an interface pointer
 * back to the class, which the Query methods need to call Load on a caller's object.
 */
#pragma once

// The element objects of the network query: reusable edge, junction and turn elements that the
// query loads by id, and the list of elements of a source feature.

#include "host/ComObject.h"
#include "host/network/NetworkQuery.h"
#include "network/NetworkData.h"

#include <utility>
#include <vector>

namespace rovadel::host::network
{
// An edge together with the direction it is travelled. It also implements the containment
// interface, answering as an edge without parts.
class EdgeElement final : public ComObject<INetworkEdge, INetworkEdgeContainment>
{
  public:
    explicit EdgeElement(NetworkDataPtr data) : m_data(std::move(data)) {}

    // Loads edge eid in a direction; E_INVALIDARG for an unknown edge or direction.
    HRESULT Load(std::int32_t eid, std::int32_t direction);
    std::int32_t Eid() const noexcept { return m_eid; }
    // kEdgeAlong or kEdgeAgainst, as Load accepts nothing else. Before the first Load it reads
    // kEdgeAlong, so test Loaded to learn whether an edge is present.
    std::int32_t Direction() const noexcept { return m_direction; }
    // The loaded edge, or null.
    const ModelEdge* Loaded() const noexcept { return m_data->topology.Edge(m_eid); }
    // The junctions where travel enters and leaves the loaded edge.
    std::int32_t FromJunction() const noexcept;
    // Gives -1 when no edge is loaded, as FromJunction does.
    std::int32_t ToJunction() const noexcept;

    HRESULT get_EID(std::int32_t* eid) override;
    HRESULT get_ElementType(std::int32_t* type) override;
    HRESULT get_SourceID(std::int32_t* id) override;
    HRESULT get_OID(std::int32_t* oid) override;
    HRESULT get_AttributeValue(std::int32_t attributeId, VARIANT* value) override;
    HRESULT get_Direction(std::int32_t* direction) override;
    HRESULT QueryPositions(double* fromPosition, double* toPosition) override;
    // Either junction may be null to skip that end.
    HRESULT QueryJunctions(INetworkJunction* from, INetworkJunction* to) override;
    HRESULT get_FromAzimuth(double* degrees) override;
    HRESULT get_ToAzimuth(double* degrees) override;
    HRESULT get_TurnCount(std::int32_t* count) override;
    HRESULT QueryTurn(std::int32_t index, INetworkTurn* turn) override;

    HRESULT get_IsPart(VARIANT_BOOL* isPart) override;
    HRESULT
    QueryEnclosingEdge(INetworkEdge* enclosing, double* fromFraction, double* toFraction) override;
    HRESULT get_PartCount(std::int32_t* count) override;
    HRESULT QueryPart(std::int32_t index, INetworkEdge* part) override;
    HRESULT ConvertPosition(double fraction, double* converted) override;

  protected:
    void* FindInterface(REFIID iid) noexcept override;
    const CLSID& ObjectClassId() const noexcept override { return ids::CLSID_NetworkEdge; }

  private:
    // Null without a loaded edge; otherwise the list kept for the current direction.
    const std::vector<std::int32_t>* Turns() const noexcept;

    NetworkDataPtr m_data;
    // Not a valid id, since ids start at 1; Loaded therefore gives null until Load succeeds.
    std::int32_t m_eid = -1;
    std::int32_t m_direction = kEdgeAlong;
};

// A junction element has no direction of its own; QueryEdge takes the wanted one as an argument.
class JunctionElement final : public ComObject<INetworkJunction>
{
  public:
    explicit JunctionElement(NetworkDataPtr data) : m_data(std::move(data)) {}

    // Returns E_INVALIDARG and keeps the former junction when the id is unknown.
    HRESULT Load(std::int32_t eid);
    std::int32_t Eid() const noexcept { return m_eid; }

    HRESULT get_EID(std::int32_t* eid) override;
    HRESULT get_ElementType(std::int32_t* type) override;
    HRESULT get_SourceID(std::int32_t* id) override;
    HRESULT get_OID(std::int32_t* oid) override;
    HRESULT get_AttributeValue(std::int32_t attributeId, VARIANT* value) override;
    HRESULT get_EdgeCount(std::int32_t* count) override;
    // Loads the caller's edge so that its travel leaves this junction when exiting is not
    // VARIANT_FALSE, and arrives here otherwise.
    HRESULT QueryEdge(std::int32_t index, VARIANT_BOOL exiting, INetworkEdge* edge) override;

  protected:
    void* FindInterface(REFIID iid) noexcept override;
    const CLSID& ObjectClassId() const noexcept override { return ids::CLSID_NetworkJunction; }

  private:
    NetworkDataPtr m_data;
    std::int32_t m_eid = -1;
};

// A turn element gives access to the sequence of edges, each with a direction, that makes up the
// turn.
class TurnElement final : public ComObject<INetworkTurn>
{
  public:
    explicit TurnElement(NetworkDataPtr data) : m_data(std::move(data)) {}

    // Returns E_INVALIDARG and keeps the former turn when the id is unknown.
    HRESULT Load(std::int32_t eid);

    HRESULT get_EID(std::int32_t* eid) override;
    HRESULT get_ElementType(std::int32_t* type) override;
    HRESULT get_SourceID(std::int32_t* id) override;
    HRESULT get_OID(std::int32_t* oid) override;
    HRESULT get_AttributeValue(std::int32_t attributeId, VARIANT* value) override;
    HRESULT get_EdgeCount(std::int32_t* count) override;
    HRESULT QueryEdge(std::int32_t index, INetworkEdge* edge) override;

  protected:
    void* FindInterface(REFIID iid) noexcept override;
    const CLSID& ObjectClassId() const noexcept override { return ids::CLSID_NetworkTurn; }

  private:
    NetworkDataPtr m_data;
    std::int32_t m_eid = -1;
};

// A forward cursor over a list it owns. It holds ids alone and needs no network data.
class ElementList final : public ComObject<IEnumNetworkElement>
{
  public:
    // Taken by value and moved, so a caller that gives up its vector pays for no copy.
    explicit ElementList(std::vector<std::pair<std::int32_t, std::int32_t>> elements)
        : m_elements(std::move(elements))
    {
    }

    HRESULT Next(std::int32_t* eid, std::int32_t* type) override;
    HRESULT Reset() override;

  private:
    std::vector<std::pair<std::int32_t, std::int32_t>> m_elements; // type, eid
    // Index of the pair Next returns; equal to the list's size once all are handed out.
    std::size_t m_next = 0;
};

// Our element objects behind interface pointers; null for foreign objects.
EdgeElement* AsEdge(IUnknown* object) noexcept;
JunctionElement* AsJunction(IUnknown* object) noexcept;
TurnElement* AsTurn(IUnknown* object) noexcept;
} // namespace rovadel::host::network
