#pragma once

// The host's solver context: the solver, its settings, the agents, the result of the last solve,
// the classes that hold the solve's inputs and outputs, and the network dataset it runs on.
//
// A context is made for one network dataset and one solver kind (host/solver/SolverFactory.h). Its
// classes are feature classes in a workspace of the context's own (memory tables by default,
// host/geodatabase/MemoryWorkspace.h; GeoPackages in GDAL's memory files when asked for, and a
// GeoPackage file when the context is saved): a route context has "Stops" and "Routes", a
// closest-facility context "Incidents", "Facilities" and "CFRoutes". Each solve writes its route
// rows and traversal tables into a new workspace of the same kind. Callers add input rows to "Stops", "Incidents" or "Facilities"
// through the class's insert cursor or CreateFeature, then call ISolver::Solve; the solve writes
// the output fields of the input rows, the route rows and the traversal result
// (host/solver/TraversalResult.h). X below stands for each cost attribute of the network.
//
// Input classes (points): "Name", "RouteName" (stops of one name form one route), "Sequence" (the
// order within the route), "LocationType" (kLocationStop or kLocationWaypoint), "CurbApproach",
// "TimeWindowStart", "TimeWindowEnd" (dates), "Attr_X" (cost spent at the stop) are read; the
// location "SourceID" (network source), "SourceOID", "PosAlong" (fraction along the feature),
// "SideOfEdge" is read when all of the first three are set, else found from the point and written;
// the solve writes "Status" (0 located), "ArriveCurbApproach", "DepartCurbApproach" (the side the
// stop was on, on arrival kCurbEitherSide for a point on the centre line; null at the route's
// first and last stop), "ArriveTime", "ArriveTimeUTC",
// "DepartTime", "DepartTimeUTC" (with a start time), "Cumul_X" (on arrival), "Wait_X" and
// "Violation_X" (time windows, for the time attribute), and for route solves "Sequence" (1
// onwards within the route; rows without a sequence follow those with one, by object id). "StopOID", "IncidentOID" or "FacilityOID" keeps a given value, else takes
// the row's object id.
// Route classes (polylines, object ids from 1 per solve): "Name", "StartTime", "StartTimeUTC",
// "EndTime", "EndTimeUTC", "Total_X", "TotalWait_X", "TotalViolation_X"; "Routes" also
// "StopCount", "FirstStopID", "LastStopID"; "CFRoutes" also "IncidentID", "FacilityID",
// "FacilityRank", "IncidentCurbApproach", "FacilityCurbApproach".
//
// Every class object answers ISolverClass, ITable, IClass, IFeatureClass, IDataset,
// IRandomAccessTable and IClassLoad. Conventions: texts cross as BSTR (an out BSTR belongs to the
// caller); a null out pointer gives E_POINTER, an index out of range E_INVALIDARG; a lookup that
// finds nothing answers S_FALSE and null. Methods never throw.

#include "host/SolverIds.h"
#include "platform/com/Automation.h"
#include "platform/com/IUnknown.h"

#include <cstdint>

namespace rovadel::host
{
struct INetworkDataset;
struct INetworkQuery;
struct ISpatialReference;
struct ISolver;
struct ISolverContext;

// What a caller is handed to reach the solver context (the context answers it itself).
struct ISolverContextReference : IUnknown
{
    ROVADEL_INTERFACE(ISolverContextReference, ids::kIidSolverContextReference);

    virtual HRESULT get_Context(ISolverContext** context) = 0;
};

// A set of agents by name (names compare ignoring case; a name is unique in the set).
struct IAgentSet : IUnknown
{
    ROVADEL_INTERFACE(IAgentSet, ids::kIidAgentSet);

    virtual HRESULT get_Count(std::int32_t* count) = 0;
    virtual HRESULT get_Item(std::int32_t index, IUnknown** agent) = 0;
    virtual HRESULT get_ItemName(std::int32_t index, BSTR* name) = 0;
    // S_FALSE and null when there is no agent of that name.
    virtual HRESULT get_ItemByName(BSTR name, IUnknown** agent) = 0;
    // Adds an agent under a name, or replaces the one of that name. E_INVALIDARG for an empty name.
    virtual HRESULT Add(BSTR name, IUnknown* agent) = 0;
    // S_FALSE when there is none.
    virtual HRESULT Remove(BSTR name) = 0;
};

// The definition of a class of the context.
struct ISolverClassDefinition : IUnknown
{
    ROVADEL_INTERFACE(ISolverClassDefinition, ids::kIidSolverClassDefinition);

    virtual HRESULT get_Name(BSTR* name) = 0;
    // VARIANT_TRUE for the classes the caller fills (stops, incidents, facilities).
    virtual HRESULT get_IsInput(VARIANT_BOOL* input) = 0;
};

// A class of the context.
struct ISolverClass : IUnknown
{
    ROVADEL_INTERFACE(ISolverClass, ids::kIidSolverClass);

    virtual HRESULT get_ClassDefinition(ISolverClassDefinition** definition) = 0;
};

struct ISolverContext : IUnknown
{
    ROVADEL_INTERFACE(ISolverContext, ids::kIidSolverContext);

    // The solver (it answers ISolver, the solver-kind interface and the settings interfaces).
    virtual HRESULT get_Solver(IUnknown** solver) = 0;
    virtual HRESULT get_Agents(IAgentSet** agents) = 0;
    // The result object of the last solve (host/solver/TraversalResult.h): always the same object;
    // its validity flag tells whether it holds a solve.
    virtual HRESULT get_Result(IUnknown** result) = 0;
    // The classes in a fixed order (input classes first, then the route class).
    virtual HRESULT get_ClassCount(std::int32_t* count) = 0;
    virtual HRESULT get_Class(std::int32_t index, IUnknown** solverClass) = 0;
    // The class of that name (exact comparison); S_FALSE and null when there is none.
    virtual HRESULT get_ClassByName(BSTR name, IUnknown** solverClass) = 0;
    virtual HRESULT get_NetworkDataset(INetworkDataset** dataset) = 0;
    // The network dataset's network query.
    virtual HRESULT get_NetworkQuery(INetworkQuery** query) = 0;
    // The spatial reference of the classes (the network's); S_OK and null when it has none.
    virtual HRESULT get_SpatialReference(ISpatialReference** reference) = 0;
};

// The network context face of the solver context.
struct INetworkContext : IUnknown
{
    ROVADEL_INTERFACE(INetworkContext, ids::kIidNetworkContext);

    virtual HRESULT get_NetworkDataset(INetworkDataset** dataset) = 0;
};

// A result object that stands for the result of another context, which it hands out. No object of
// this layer answers it; a reader given such a result reads the solve of the context it names.
struct IResultContextWrapper : IUnknown
{
    ROVADEL_INTERFACE(IResultContextWrapper, ids::kIidResultContextWrapper);

    virtual HRESULT get_Context(ISolverContext** context) = 0;
};

// The agent face of the solver context.
struct IAgentContext : IUnknown
{
    ROVADEL_INTERFACE(IAgentContext, ids::kIidAgentContext);

    virtual HRESULT get_Agents(IAgentSet** agents) = 0;
    // An object the host may attach beside the agents; S_FALSE and null when there is none (the
    // contexts of this layer never have one).
    virtual HRESULT get_Attachment(IUnknown** attachment) = 0;
};
} // namespace rovadel::host
