#pragma once

// The result of a solve: one object (the context's result object) answers ISolveResultObject,
// ISolveResult, ITraversalResult, ITraversalResultElementTables, ITraversalResultQuery,
// ITraversalResultUpdate and ITraversalResultValues (host/solver/TraversalValues.h). The
// conventions of host/solver/SolverContext.h hold.
//
// The traversal result lists, per route, every element the route passes, in three feature classes
// of the context's workspace ("TR_Junctions" points, "TR_Edges" polylines, "TR_Turns" polylines):
// - each row's object id is its traversal-result id (dense from 1);
// - "SourceID" is a traversal-result source id (ITraversalResultSource) and "SourceOID" the object
//   id in that source; "EID" the network element id (-1 for a stop's junction); "RouteID" the
//   route's object id in the route class;
// - a stop is a junction row of its input class ("Stops", "Incidents" or "Facilities") at the
//   stop's place; a network junction without junction feature has source id 0 and object id -1;
// - every junction row has a point shape (the stop's place on the street, or the network
//   junction's point): its x and y are the two extra values a reader takes for the junction;
// - edges: "FromPosition" and "ToPosition" are fractions along the source feature in travel order
//   (from > to when the edge is travelled against its digitized direction); "FromJunctionID" and
//   "ToJunctionID" are traversal-result ids of junction rows; a route's edges chain its junctions
//   from its first stop to its last; a route revisiting a junction has one junction row per visit;
// - turns: "FromEdgeID" and "ToEdgeID" are the traversal-result ids of the edge rows the turn
//   leaves and enters;
// - every table has "Cumul_" + each accumulated cost attribute (the route's running total at the
//   element's end; at a junction, on arrival) and "Avoid_" + each avoided restriction (1 where the
//   element is restricted in the direction travelled, else 0).
// Rows are populated in forward travel order, except for a solve whose start time is the route's
// end (kStartTimeEnd): then each table is populated in backward order. The solve result's property
// "FeaturesPopulatedInForwardTraversalOrder" tells which (VT_BOOL); it cannot be changed.
//
// The flag of ITraversalResult (its first operation, shared with the network's element-geometry
// mode) reads VARIANT_TRUE when the element tables are populated; ITraversalResultUpdate
// populates them again. The element-geometry operation of ITraversalResultElementTables answers
// the network's element geometry.

#include "host/NetworkIds.h"
#include "host/SolverIds.h"
#include "host/network/NetworkQuery.h"
#include "platform/com/Automation.h"
#include "platform/com/IUnknown.h"

#include <cstdint>

namespace rovadel::host
{
struct ICancelTracker;
struct INetworkDataset;
struct INetworkSource;
struct ITable;

// A set of named values (names compare ignoring case).
struct IPropertySet : IUnknown
{
    ROVADEL_INTERFACE(IPropertySet, ids::kIidPropertySet);

    virtual HRESULT get_Count(std::int32_t* count) = 0;
    // S_FALSE and VT_EMPTY when there is no property of that name.
    virtual HRESULT GetProperty(BSTR name, VARIANT* value) = 0;
    // Sets a property; a read-only property answers S_FALSE and keeps its value.
    virtual HRESULT SetProperty(BSTR name, VARIANT value) = 0;
};

// The result object of a context.
struct ISolveResultObject : IUnknown
{
    ROVADEL_INTERFACE(ISolveResultObject, ids::kIidSolveResultObject);

    // VARIANT_TRUE after a successful solve, until the next solve starts.
    virtual HRESULT get_HasValidResult(VARIANT_BOOL* valid) = 0;
};

// The solve result.
struct ISolveResult : IUnknown
{
    ROVADEL_INTERFACE(ISolveResult, ids::kIidSolveResult);

    // The result's properties (the same object at every call).
    virtual HRESULT get_Properties(IPropertySet** properties) = 0;
};

// One source of a traversal result: an input class or a network source.
struct ITraversalResultSource : IUnknown
{
    ROVADEL_INTERFACE(ITraversalResultSource, ids::kIidTraversalResultSource);

    // One of TraversalSourceKind.
    virtual HRESULT get_SourceKind(std::int32_t* kind) = 0;
    // The element type its rows appear as (kElementJunction for input classes).
    virtual HRESULT get_ElementType(std::int32_t* type) = 0;
    virtual HRESULT get_ID(std::int32_t* id) = 0;
    // An input class's name, or "TR_" followed by the network source's name.
    virtual HRESULT get_Name(BSTR* name) = 0;
    // The network source it stands for; S_FALSE and null for an input class.
    virtual HRESULT get_NetworkSource(INetworkSource** source) = 0;
    // The table whose object ids "SourceOID" names (the input class or the source's feature class).
    virtual HRESULT get_Table(ITable** table) = 0;
};

// The traversal result: its sources (the input classes first, ids from 1).
struct ITraversalResult : INetworkElementGeometryMode
{
    ROVADEL_INTERFACE(ITraversalResult, ids::kIidNetworkElementGeometryMode);

    // The network dataset the solve ran on.
    virtual HRESULT get_NetworkDataset(INetworkDataset** dataset) = 0;
    virtual HRESULT get_SourceCount(std::int32_t* count) = 0;
    virtual HRESULT get_Source(std::int32_t index, ITraversalResultSource** source) = 0;
    virtual HRESULT get_SourceByID(std::int32_t id, ITraversalResultSource** source) = 0;
    // Exact comparison of names.
    virtual HRESULT get_SourceByName(BSTR name, ITraversalResultSource** source) = 0;
};

// The element tables by kind (TraversalTableKind; kind 0 is the route class).
struct ITraversalResultElementTables : INetworkElementGeometry
{
    ROVADEL_INTERFACE(ITraversalResultElementTables, ids::kIidNetworkElementGeometry);

    virtual HRESULT get_ElementTable(std::int32_t kind, ITable** table) = 0;
};

// The element tables and the names of the fields in their roles.
struct ITraversalResultQuery : IUnknown
{
    ROVADEL_INTERFACE(ITraversalResultQuery, ids::kIidTraversalResultQuery);

    virtual HRESULT get_ElementTable(std::int32_t kind, ITable** table) = 0;
    virtual HRESULT get_TraversalResultIDFieldName(BSTR* name) = 0;
    virtual HRESULT get_SourceIDFieldName(BSTR* name) = 0;
    virtual HRESULT get_SourceOIDFieldName(BSTR* name) = 0;
    virtual HRESULT get_ElementIDFieldName(BSTR* name) = 0;
    virtual HRESULT get_FromPositionFieldName(BSTR* name) = 0;
    virtual HRESULT get_ToPositionFieldName(BSTR* name) = 0;
    virtual HRESULT get_FromJunctionIDFieldName(BSTR* name) = 0;
    virtual HRESULT get_ToJunctionIDFieldName(BSTR* name) = 0;
    // The turn fields: the edge the turn leaves, then the edge it enters.
    virtual HRESULT get_FromEdgeIDFieldName(BSTR* name) = 0;
    virtual HRESULT get_ToEdgeIDFieldName(BSTR* name) = 0;
};

// Populating a traversal result again (the two integers are unused; pass 0).
struct ITraversalResultUpdate : IUnknown
{
    ROVADEL_INTERFACE(ITraversalResultUpdate, ids::kIidTraversalResultUpdate);

    virtual HRESULT
    UpdateTraversalResult(std::int32_t first, std::int32_t second, ICancelTracker* tracker) = 0;
};
} // namespace rovadel::host
