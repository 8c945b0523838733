#pragma once

// The host's solvers: the route solver and the closest-facility solver, with their settings. A
// solver belongs to one solver context (host/solver/SolverContext.h) and solves it; the
// conventions of that header hold.
//
// Solve: locates every input row on the network (rows with SourceID, SourceOID and PosAlong keep
// that location; others are snapped to the nearest edge by their point), finds the least-cost
// paths by the impedance attribute (exact: Dijkstra over directed edges, no U-turns except at dead
// ends; prohibited restrictions are never traversed, avoided ones scale the impedance by their
// usage value; one-way by any prohibited restriction), and writes the outputs. A failed solve
// leaves the result invalid and answers one of the SOLVER_E_ codes with a message.

#include "host/SolverIds.h"
#include "platform/com/Automation.h"
#include "platform/com/IUnknown.h"

#include <cstdint>

namespace rovadel::host
{
struct ICancelTracker;
struct ISpatialReference;

// Any solver.
struct ISolver : IUnknown
{
    ROVADEL_INTERFACE(ISolver, ids::kIidSolver);

    // "Route" or "Closest Facility".
    virtual HRESULT get_Name(BSTR* name) = 0;
    // Solves the context's inputs. tracker may be null; it is asked to continue between routes
    // (SOLVER_E_CANCELLED when it says no, leaving the result invalid).
    virtual HRESULT Solve(ICancelTracker* tracker) = 0;
};

// The route solver: stops in "Sequence" order (then object id), grouped into routes by
// "RouteName" (rows without one form the route named after the first and last stops).
struct IRouteSolver : IUnknown
{
    ROVADEL_INTERFACE(IRouteSolver, ids::kIidRouteSolver);

    // Kept for callers (VARIANT_FALSE by default); time windows are written through, not
    // enforced.
    virtual HRESULT get_UseTimeWindows(VARIANT_BOOL* use) = 0;
    virtual HRESULT put_UseTimeWindows(VARIANT_BOOL use) = 0;
    // One of OutputShapeKind (kOutputShapeTrue by default).
    virtual HRESULT get_OutputLines(std::int32_t* kind) = 0;
    virtual HRESULT put_OutputLines(std::int32_t kind) = 0;
};

// The closest-facility solver: for each incident, the facilities of least cost.
struct IClosestFacilitySolver : IUnknown
{
    ROVADEL_INTERFACE(IClosestFacilitySolver, ids::kIidClosestFacilitySolver);

    virtual HRESULT get_OutputLines(std::int32_t* kind) = 0;
    virtual HRESULT put_OutputLines(std::int32_t kind) = 0;
    // How many facilities to find per incident (1 by default; at least 1).
    virtual HRESULT get_DefaultTargetFacilityCount(std::int32_t* count) = 0;
    virtual HRESULT put_DefaultTargetFacilityCount(std::int32_t count) = 0;
    // kTravelToFacility (the default) or kTravelFromFacility.
    virtual HRESULT get_TravelDirection(std::int32_t* direction) = 0;
    virtual HRESULT put_TravelDirection(std::int32_t direction) = 0;
};

// Further solver kinds: only their output shape (no solver of this layer answers them).
struct IThirdSolverKind : IUnknown
{
    ROVADEL_INTERFACE(IThirdSolverKind, ids::kIidThirdSolverKind);

    virtual HRESULT get_OutputLines(std::int32_t* kind) = 0;
};
struct IFourthSolverKind : IUnknown
{
    ROVADEL_INTERFACE(IFourthSolverKind, ids::kIidFourthSolverKind);

    virtual HRESULT get_OutputLines(std::int32_t* kind) = 0;
};
struct IFifthSolverKind : IUnknown
{
    ROVADEL_INTERFACE(IFifthSolverKind, ids::kIidFifthSolverKind);

    virtual HRESULT get_OutputLines(std::int32_t* kind) = 0;
};

// Settings of every solver: the impedance attribute (a cost attribute of the network). A new
// solver takes the network's first time cost attribute, else its first cost attribute.
struct ISolverSettings : IUnknown
{
    ROVADEL_INTERFACE(ISolverSettings, ids::kIidSolverSettings);

    virtual HRESULT get_ImpedanceAttributeName(BSTR* name) = 0;
    // Checked by Solve (SOLVER_E_BAD_SETTINGS for a name that is no cost attribute).
    virtual HRESULT put_ImpedanceAttributeName(BSTR name) = 0;
    // Cost attributes whose totals are written besides the impedance ("Total_" fields and the
    // traversal result's "Cumul_" fields); every cost attribute of the network by default.
    virtual HRESULT get_AccumulateAttributeCount(std::int32_t* count) = 0;
    virtual HRESULT get_AccumulateAttributeName(std::int32_t index, BSTR* name) = 0;
};

// Settings: the restriction attributes the solve obeys. How each one acts comes from its
// restriction-usage parameter in the network dataset: none or below 0 prohibits, any other value
// scales the impedance of the restricted elements (above 1 avoids, below 1 prefers). A new solver
// obeys every restriction attribute of the network that is used by default (INetworkAttribute2),
// in the network's order.
struct ISolverRestrictions : IUnknown
{
    ROVADEL_INTERFACE(ISolverRestrictions, ids::kIidSolverRestrictions);

    virtual HRESULT get_RestrictionAttributeCount(std::int32_t* count) = 0;
    virtual HRESULT get_RestrictionAttributeName(std::int32_t index, BSTR* name) = 0;
    // Adds a name (a name already there is kept once); checked by Solve.
    virtual HRESULT AddRestrictionAttributeName(BSTR name) = 0;
    virtual HRESULT RemoveAllRestrictionAttributeNames() = 0;
};

// Where a point lies on the network for a solver's impedance and restrictions in use.
struct SolverLocation
{
    std::int32_t sourceId = 0; // the edge source, its feature and the position along it
    std::int32_t sourceOid = -1;
    double posAlong = 0.0;
    std::int32_t side = 0;   // kSideRight or kSideLeft of the feature's digitized direction
    double x = 0.0;          // the located point
    double y = 0.0;
    double meters = 0.0;     // from the point to the located point, on the ground
    // The strongly connected piece of the network the place lies on for the restrictions in use:
    // its edge count (0: an edge on no cycle, such as a one-way street leaving a dead end), and
    // whether it is a main piece (the largest, or one of at least 1,000 edges) from which every
    // other place of that piece can be reached and left.
    std::int32_t pieceEdges = 0;
    bool mainPiece = false;
    // The nearest edge open to travel lay on a small piece farther than 5 m, and the point was
    // located on the nearest edge of a main piece within the search tolerance instead: that
    // nearest edge's distance and piece.
    bool movedOffSmallPiece = false;
    double smallPieceMeters = 0.0;
    std::int32_t smallPieceEdges = 0;
};

// Locating points as a solve locates the inputs that have no network location: on the nearest
// edge open to travel under the restrictions in use, whatever its directions of travel; a point
// nearest a small piece of the network (one the rest cannot reach or be reached from, under
// 1,000 edges and not the largest) is located on a main piece when one lies within the search
// tolerance, unless it lies within 5 m of the small piece.
struct ISolverLocator : IUnknown
{
    ROVADEL_INTERFACE(ISolverLocator, ids::kIidSolverLocator);

    // In metres on the ground, 250 by default; above 0 (else E_INVALIDARG).
    virtual HRESULT get_SearchTolerance(double* meters) = 0;
    virtual HRESULT put_SearchTolerance(double meters) = 0;
    // The place of the point (in the network's reference); S_FALSE and location untouched for a
    // network without an edge open to travel. Fails as Solve does for bad settings.
    virtual HRESULT LocatePoint(double x, double y, SolverLocation* location) = 0;
};

// Settings: the start time of routes.
struct ISolverStartTime : IUnknown
{
    ROVADEL_INTERFACE(ISolverStartTime, ids::kIidSolverStartTime);

    // VARIANT_TRUE when the kind is not kStartTimeNone.
    virtual HRESULT get_UseStartTime(VARIANT_BOOL* use) = 0;
    // One of StartTimeKind (kStartTimeNone by default).
    virtual HRESULT get_StartTimeUsage(std::int32_t* kind) = 0;
    // An OLE date; below 8 a weekday date (1 Sunday to 7 Saturday, below 1 a time of day only).
    virtual HRESULT get_StartTime(double* time) = 0;
    // VARIANT_TRUE when the start time is UTC rather than local time at the first stop.
    virtual HRESULT get_StartTimeIsUTC(VARIANT_BOOL* utc) = 0;
    // Sets all three; E_INVALIDARG for an unknown kind.
    virtual HRESULT SetStartTime(std::int32_t kind, double time, VARIANT_BOOL utc) = 0;
};

// Settings: whether time windows of the inputs are UTC (VARIANT_FALSE by default: local times).
struct ISolverTimeWindowsUtc : IUnknown
{
    ROVADEL_INTERFACE(ISolverTimeWindowsUtc, ids::kIidSolverTimeWindowsUtc);

    virtual HRESULT get_TimeWindowsInUTC(VARIANT_BOOL* utc) = 0;
    virtual HRESULT put_TimeWindowsInUTC(VARIANT_BOOL utc) = 0;
};
// The output precision of a solver's geometry in the units of a spatial reference (null: the
// network's; metres without any). 0 while the precision is not set.
struct ISolverOutputPrecision : IUnknown
{
    ROVADEL_INTERFACE(ISolverOutputPrecision, ids::kIidSolverOutputPrecision);

    virtual HRESULT GetOutputPrecision(ISpatialReference* reference, double* distance) = 0;
};

// Distances in the units of a spatial reference, and the output precision setting.
struct ISolverDistanceConversion : IUnknown
{
    ROVADEL_INTERFACE(ISolverDistanceConversion, ids::kIidSolverDistanceConversion);

    // A length (any VARIANT that converts to a double) in a units code of NetworkUnits (inches to
    // kilometres) in the units of reference (null: the network's spatial reference; metres without
    // any). E_INVALIDARG for a units code that is no length.
    virtual HRESULT ConvertDistance(VARIANT distance,
                                    std::int32_t units,
                                    ISpatialReference* reference,
                                    double* converted) = 0;
    // The output precision in metres (VT_R8), VT_NULL while not set (the default).
    virtual HRESULT get_OutputPrecision(VARIANT* precision) = 0;
    // VT_NULL or VT_EMPTY clears it; a value must convert to a double of at least 0.
    virtual HRESULT put_OutputPrecision(VARIANT precision) = 0;
};
} // namespace rovadel::host
