#pragma once

// The network query of a network dataset (the dataset object answers it) and the elements,
// adjacency searchers and results it makes. The conventions of host/network/NetworkDataset.h hold.
//
// Elements are reusable: make one with CreateNetworkElement and load any element of its type into
// it with QueryEdge, QueryJunction or QueryTurn; an element keeps what was last loaded into it.
// Loading an id the network lacks answers E_INVALIDARG and leaves the element as it was.
//
// Positions: an edge is the piece of its source feature between two junctions; its positions are
// fractions of the feature's length (0 at the feature's first vertex, 1 at its last), given in the
// loaded direction (along: from < to; against: from > to).

#include "host/NetworkIds.h"
#include "platform/com/Automation.h"
#include "platform/com/IUnknown.h"

#include <cstdint>

namespace rovadel::host
{
struct IGeometry;
struct INetworkAttribute;
struct INetworkEdge;
struct INetworkJunction;
struct INetworkTurn;

// Any element.
struct INetworkElement : IUnknown
{
    ROVADEL_INTERFACE(INetworkElement, ids::kIidNetworkElement);

    // -1 before anything was loaded.
    virtual HRESULT get_EID(std::int32_t* eid) = 0;
    // One of NetworkElementType.
    virtual HRESULT get_ElementType(std::int32_t* type) = 0;
    // The source and object id of the feature the element stands for; a junction that lies on no
    // junction feature answers source 0 and object id -1.
    virtual HRESULT get_SourceID(std::int32_t* id) = 0;
    virtual HRESULT get_OID(std::int32_t* oid) = 0;
    // The value of the attribute of that id for this element (for an edge in its loaded
    // direction): VT_I4, VT_R4, VT_R8 or VT_BOOL as the attribute's data type says. An attribute
    // the element's source has no evaluator for answers its type's zero. E_INVALIDARG for an
    // unknown id.
    virtual HRESULT get_AttributeValue(std::int32_t attributeId, VARIANT* value) = 0;
};

struct INetworkEdge : INetworkElement
{
    ROVADEL_INTERFACE(INetworkEdge, ids::kIidNetworkEdge);

    // kEdgeAlong or kEdgeAgainst.
    virtual HRESULT get_Direction(std::int32_t* direction) = 0;
    // The edge's positions on its source feature in the loaded direction.
    virtual HRESULT QueryPositions(double* fromPosition, double* toPosition) = 0;
    // Loads the junction where travel enters the edge and the one where it leaves (either may be
    // null).
    virtual HRESULT QueryJunctions(INetworkJunction* from, INetworkJunction* to) = 0;
    // Bearings in degrees [0, 360) clockwise from north, in the loaded direction: the bearing of
    // travel leaving the from junction and of travel arriving at the to junction.
    virtual HRESULT get_FromAzimuth(double* degrees) = 0;
    virtual HRESULT get_ToAzimuth(double* degrees) = 0;
    // The turns that begin on this edge in its loaded direction (their first edge is this edge and
    // they continue at its to junction), in ascending turn id.
    virtual HRESULT get_TurnCount(std::int32_t* count) = 0;
    virtual HRESULT QueryTurn(std::int32_t index, INetworkTurn* turn) = 0;
};

struct INetworkJunction : INetworkElement
{
    ROVADEL_INTERFACE(INetworkJunction, ids::kIidNetworkJunction);

    // The edges that meet here (a loop edge counts twice), in ascending edge id.
    virtual HRESULT get_EdgeCount(std::int32_t* count) = 0;
    // Loads edge i in the direction leaving this junction (exiting) or arriving at it.
    virtual HRESULT QueryEdge(std::int32_t index, VARIANT_BOOL exiting, INetworkEdge* edge) = 0;
};

struct INetworkTurn : INetworkElement
{
    ROVADEL_INTERFACE(INetworkTurn, ids::kIidNetworkTurn);

    // The edges of the turn in travel order (at least two).
    virtual HRESULT get_EdgeCount(std::int32_t* count) = 0;
    // Loads edge i in the direction the turn travels it.
    virtual HRESULT QueryEdge(std::int32_t index, INetworkEdge* edge) = 0;
};

// How an edge relates to enclosing and part edges. Edges of this network are never parts of
// larger ones and have no parts: IsPart is false, PartCount 0, ConvertPosition keeps the value.
struct INetworkEdgeContainment : IUnknown
{
    ROVADEL_INTERFACE(INetworkEdgeContainment, ids::kIidNetworkEdgeContainment);

    virtual HRESULT get_IsPart(VARIANT_BOOL* isPart) = 0;
    // The enclosing edge with this edge's span on it; E_UNEXPECTED for an edge that is no part.
    virtual HRESULT
    QueryEnclosingEdge(INetworkEdge* enclosing, double* fromFraction, double* toFraction) = 0;
    virtual HRESULT get_PartCount(std::int32_t* count) = 0;
    // E_INVALIDARG for every index (there are no parts).
    virtual HRESULT QueryPart(std::int32_t index, INetworkEdge* part) = 0;
    // A fraction of the enclosing edge as a fraction of this edge.
    virtual HRESULT ConvertPosition(double fraction, double* converted) = 0;
};

// The result of one adjacency search.
struct INetworkAdjacencies : IUnknown
{
    ROVADEL_INTERFACE(INetworkAdjacencies, ids::kIidNetworkAdjacencies);

    virtual HRESULT get_Count(std::int32_t* count) = 0;
    // Loads adjacency i: the edge in its direction of travel (leaving the junction searched for a
    // forward search, arriving at it for a backward one) with its positions along the edge (0 and
    // 1), and the edge's far junction.
    virtual HRESULT
    QueryEdge(std::int32_t index, INetworkEdge* edge, double* fromFraction, double* toFraction) = 0;
    virtual HRESULT QueryJunction(std::int32_t index, INetworkJunction* junction) = 0;
};

// An adjacency searcher: its set-up face.
struct INetworkForwardStarSetup : IUnknown
{
    ROVADEL_INTERFACE(INetworkForwardStarSetup, ids::kIidNetworkForwardStarSetup);

    // Back to the initial state (forward, no restrictions, no hierarchy); the argument is unused
    // (pass VT_EMPTY).
    virtual HRESULT Initialize(VARIANT options) = 0;
    // VARIANT_TRUE (the default): adjacencies are the edges leaving the junction; VARIANT_FALSE:
    // the edges arriving at it.
    virtual HRESULT put_IsForwardTraversal(VARIANT_BOOL forward) = 0;
    virtual HRESULT get_IsForwardTraversal(VARIANT_BOOL* forward) = 0;
    // Restrictions whose value true leaves an edge out in that direction. E_INVALIDARG for an
    // attribute that is no restriction of this network.
    virtual HRESULT AddRestriction(INetworkAttribute* restriction) = 0;
    virtual HRESULT get_RestrictionCount(std::int32_t* count) = 0;
    virtual HRESULT RemoveRestriction(std::int32_t index) = 0;
    // The hierarchy attribute (null for none); kept for the caller, it changes no result.
    virtual HRESULT put_HierarchyAttribute(INetworkAttribute* hierarchy) = 0;
};

// An adjacency searcher: the search.
struct INetworkForwardStar : IUnknown
{
    ROVADEL_INTERFACE(INetworkForwardStar, ids::kIidNetworkForwardStar);

    // Fills result with the edges adjacent at junction for arrival by edge (null: no arrival
    // edge): every edge element at the junction in the searcher's direction whose restrictions
    // allow it, except the arrival edge itself, in ascending edge id and then along before
    // against. The third argument is unused (pass null).
    virtual HRESULT QueryAdjacencies(INetworkJunction* junction,
                                     INetworkEdge* edge,
                                     IUnknown* unused,
                                     INetworkAdjacencies* result) = 0;
};

// The one-way answer of an adjacency searcher, by its restrictions.
struct INetworkOneWay : IUnknown
{
    ROVADEL_INTERFACE(INetworkOneWay, ids::kIidNetworkOneWay);

    // VARIANT_TRUE when travel along edge in its loaded direction is prohibited by one of the
    // searcher's restrictions.
    virtual HRESULT IsProhibited(INetworkEdge* edge, VARIANT_BOOL* prohibited) = 0;
};

// A list of elements (id and type), such as the elements of one source feature.
struct IEnumNetworkElement : IUnknown
{
    ROVADEL_INTERFACE(IEnumNetworkElement, ids::kIidEnumNetworkElement);

    // S_OK with the next element's id and type, S_FALSE after the last.
    virtual HRESULT Next(std::int32_t* eid, std::int32_t* type) = 0;
    virtual HRESULT Reset() = 0;
};

struct INetworkQuery : IUnknown
{
    ROVADEL_INTERFACE(INetworkQuery, ids::kIidNetworkQuery);

    // A new element of a type (kElementJunction, kElementEdge, kElementTurn) with nothing loaded;
    // it answers INetworkElement and the face of its type (and edges INetworkEdgeContainment).
    virtual HRESULT CreateNetworkElement(std::int32_t type, INetworkElement** element) = 0;
    // Loads edge eid in a direction (kEdgeAlong or kEdgeAgainst).
    virtual HRESULT QueryEdge(std::int32_t eid, std::int32_t direction, INetworkEdge* edge) = 0;
    virtual HRESULT QueryJunction(std::int32_t eid, INetworkJunction* junction) = 0;
    virtual HRESULT QueryTurn(std::int32_t eid, INetworkTurn* turn) = 0;
    // A new adjacency searcher (it answers INetworkForwardStarSetup and INetworkOneWay too).
    virtual HRESULT CreateForwardStar(INetworkForwardStar** searcher) = 0;
    // A new, empty adjacency result.
    virtual HRESULT CreateForwardStarAdjacencies(INetworkAdjacencies** result) = 0;
    // The number of elements of a type; their ids run from 1 to the count.
    virtual HRESULT get_ElementCount(std::int32_t type, std::int32_t* count) = 0;
    // The elements a source feature makes: for an edge feature its edges in digitized order (no
    // junctions, so that a caller looking for a junction element learns that the feature is an
    // edge feature); for a junction feature its junction; for a turn feature its turn. An empty
    // list for a feature the network does not know.
    virtual HRESULT
    ElementsOfFeature(std::int32_t sourceId, std::int32_t oid, IEnumNetworkElement** elements) = 0;
};

// The query with attributes by name and time zones. Time zones are numbered by the network's
// time-zone table (docs/network-format.md); times are OLE automation dates.
struct INetworkQuery2 : INetworkQuery
{
    ROVADEL_INTERFACE(INetworkQuery2, ids::kIidNetworkQuery2);

    virtual HRESULT get_AttributeByName(BSTR name, INetworkAttribute** attribute) = 0;
    // The time-zone index of an element (the value of the time-zone attribute). S_FALSE and -1
    // when the network has no time zones or the element's value names no zone of the table.
    virtual HRESULT get_TimeZoneIndex(INetworkElement* element, std::int32_t* zone) = 0;
    // Converts between UTC and the local time of a zone. E_INVALIDARG for an unknown zone.
    virtual HRESULT UtcToLocal(std::int32_t zone, double utc, double* local) = 0;
    virtual HRESULT LocalToUtc(std::int32_t zone, double local, double* utc) = 0;
};

// The geometry of elements.
struct INetworkElementGeometry : IUnknown
{
    ROVADEL_INTERFACE(INetworkElementGeometry, ids::kIidNetworkElementGeometry);

    // A new geometry of element eid of a type: an edge's polyline in its source feature's
    // digitized direction, a junction's point. E_INVALIDARG for an unknown element or a turn.
    virtual HRESULT get_ElementGeometry(std::int32_t type, std::int32_t eid, IGeometry** shape) = 0;
};

// Whether the network asks for directions drawn from element geometry.
struct INetworkElementGeometryMode : IUnknown
{
    ROVADEL_INTERFACE(INetworkElementGeometryMode, ids::kIidNetworkElementGeometryMode);

    // As stored; VARIANT_FALSE by default.
    virtual HRESULT get_UseElementGeometry(VARIANT_BOOL* use) = 0;
};
} // namespace rovadel::host
