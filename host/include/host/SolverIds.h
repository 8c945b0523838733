#pragma once

// The identifiers and codes of the host's solver layer: the solver context and its classes, the
// route and closest-facility solvers with their settings, the solve result and traversal result,
// and the cancel tracker with its step progressor.
//
// Interface ids are kept as text so that each interface declares its own id with
// ROVADEL_INTERFACE(Self, ids::kIid...). Ids marked "ours" name roles that have no fixed id of the
// host; every other id is the host's own and must not change. Two ids serve two roles each (see
// host/solver/TraversalResult.h): the traversal result shares the network dataset's element
// geometry ids (host/NetworkIds.h), and one object answers both roles.

#include "platform/com/Guid.h"
#include "platform/com/HResult.h"

#include <cstdint>

// Class ids are compared by value: every module keeps its own copy (no symbol for the loader to
// look up at start).
#pragma GCC visibility push(hidden)

namespace rovadel::host::ids
{
// ---- interfaces: the solver context
// -------------------------------------------------------------- What a caller is handed: it yields
// the solver context (ours).
inline constexpr char kIidSolverContextReference[] = "0C4F5B61-7C8E-4C4B-9E1D-2B6A3F1E7D01";
// The solver context: solver, agents, result, classes, network dataset, spatial reference (ours).
inline constexpr char kIidSolverContext[] = "0C4F5B61-7C8E-4C4B-9E1D-2B6A3F1E7D02";
// The network context: the network dataset the solve runs on.
inline constexpr char kIidNetworkContext[] = "035682EC-2EF1-4835-9086-C8670BB1854F";
// The agent face of a context: its agent set.
inline constexpr char kIidAgentContext[] = "C719FA92-CD10-4FCD-AA0B-38921F1D40E9";
// A named set of agents (ours).
inline constexpr char kIidAgentSet[] = "0C4F5B61-7C8E-4C4B-9E1D-2B6A3F1E7D03";
// A class of the solver context, and its definition (the definition is ours).
inline constexpr char kIidSolverClass[] = "A66EFA8F-D508-4AE0-B17F-696BD4550123";
inline constexpr char kIidSolverClassDefinition[] = "0C4F5B61-7C8E-4C4B-9E1D-2B6A3F1E7D04";
// A wrapper of a result that hands out another context (no object of ours answers it).
inline constexpr char kIidResultContextWrapper[] = "CD299D0C-68EC-4C48-92DB-D5653D92654D";

// ---- interfaces: solvers and their settings -----------------------------------------------------
// Any solver: name and solve (ours).
inline constexpr char kIidSolver[] = "0C4F5B61-7C8E-4C4B-9E1D-2B6A3F1E7D05";
// The route solver: time windows, output shape.
inline constexpr char kIidRouteSolver[] = "584E3DC7-2ABB-4C52-A83F-28F2BE0B8A68";
// The closest-facility solver: output shape, facility count, travel direction.
inline constexpr char kIidClosestFacilitySolver[] = "FEE6B9ED-1A0D-4D30-868D-B24F6CFC8FEB";
// Three further solver kinds, each with its output shape (declared for callers; no solver of ours
// answers them).
inline constexpr char kIidThirdSolverKind[] = "1AE9AA35-D121-4523-AED1-7D25DCABC3FC";
inline constexpr char kIidFourthSolverKind[] = "652A9B5B-1B75-4501-99FB-BC6452A092F7";
inline constexpr char kIidFifthSolverKind[] = "D1D76F73-4F59-472B-B72E-A92A90C621EA";
// Settings every solver has: the impedance attribute.
inline constexpr char kIidSolverSettings[] = "5A8DC105-0E57-45C8-A01D-0188CE7F7B52";
// Settings: the restriction attributes.
inline constexpr char kIidSolverRestrictions[] = "D3696546-2831-4AA5-A879-ACD66E50A938";
// Settings: the start time.
inline constexpr char kIidSolverStartTime[] = "3D8BBAC9-2EBD-4F2F-BAFE-BF9DA41BEB80";
// Distances of output geometry: the output precision in a spatial reference's units, and the
// conversion of a length in a units code into them (with the precision setting).
inline constexpr char kIidSolverOutputPrecision[] = "959BD8E5-B3FC-4F2E-9AD9-9B238680D6AD";
inline constexpr char kIidSolverDistanceConversion[] = "AC7C7879-423E-4571-BC2F-BF5475E287B5";
// Settings: whether time windows are given in UTC.
// Locating points as a solve locates its inputs (ours).
inline constexpr char kIidSolverLocator[] = "0C4F5B61-7C8E-4C4B-9E1D-2B6A3F1E7D0B";
inline constexpr char kIidSolverTimeWindowsUtc[] = "67B3C0A4-7766-4DA4-B2B2-B8BE0CB8AB84";

// ---- interfaces: results
// ------------------------------------------------------------------------- The result object of a
// context: its validity (ours).
inline constexpr char kIidSolveResultObject[] = "0C4F5B61-7C8E-4C4B-9E1D-2B6A3F1E7D06";
// The solve result: its property set.
inline constexpr char kIidSolveResult[] = "9E92A2AD-551E-4BE0-BF57-AAC552789DAE";
// The traversal result: element tables and the names of their fields.
inline constexpr char kIidTraversalResultQuery[] = "AAABEC4F-C0BA-4C92-B20F-DCE0042389C2";
// The update of a traversal result that is not populated.
inline constexpr char kIidTraversalResultUpdate[] = "FB867C22-028A-4795-BEB8-8C646A1A2994";
// One source of a traversal result (ours).
inline constexpr char kIidTraversalResultSource[] = "0C4F5B61-7C8E-4C4B-9E1D-2B6A3F1E7D07";
// A set of named values (ours).
inline constexpr char kIidPropertySet[] = "0C4F5B61-7C8E-4C4B-9E1D-2B6A3F1E7D08";

// ---- interfaces: cancel tracking and progress
// ----------------------------------------------------
inline constexpr char kIidCancelTracker[] = "0C4F5B61-7C8E-4C4B-9E1D-2B6A3F1E7D09"; // ours
inline constexpr char kIidProgressor[] = "0C4F5B61-7C8E-4C4B-9E1D-2B6A3F1E7D0A";    // ours
inline constexpr char kIidStepProgressor[] = "CCDAD2C7-8EBC-11D1-8732-0000F8751720";
// The messages a long-running call hands its caller, and the list a collector keeps (ours).
inline constexpr char kIidMessageSink[] = "0C4F5B61-7C8E-4C4B-9E1D-2B6A3F1E7D0C";
inline constexpr char kIidMessageList[] = "0C4F5B61-7C8E-4C4B-9E1D-2B6A3F1E7D0D";

// ---- classes (ours)
// ------------------------------------------------------------------------------
inline constexpr CLSID CLSID_SolverContext =
    rovadel::com::ParseGuid("0C4F5B61-7C8E-4C4B-9E1D-2B6A3F1E7E01");
inline constexpr CLSID CLSID_RouteSolver =
    rovadel::com::ParseGuid("0C4F5B61-7C8E-4C4B-9E1D-2B6A3F1E7E02");
inline constexpr CLSID CLSID_ClosestFacilitySolver =
    rovadel::com::ParseGuid("0C4F5B61-7C8E-4C4B-9E1D-2B6A3F1E7E03");
inline constexpr CLSID CLSID_SolveResult =
    rovadel::com::ParseGuid("0C4F5B61-7C8E-4C4B-9E1D-2B6A3F1E7E04");
inline constexpr CLSID CLSID_CancelTracker =
    rovadel::com::ParseGuid("0C4F5B61-7C8E-4C4B-9E1D-2B6A3F1E7E05");
inline constexpr CLSID CLSID_StepProgressor =
    rovadel::com::ParseGuid("0C4F5B61-7C8E-4C4B-9E1D-2B6A3F1E7E06");
} // namespace rovadel::host::ids

namespace rovadel::host
{
// Kinds of a traversal-result source.
enum TraversalSourceKind : std::int32_t
{
    kTraversalSourceInputClass = 0, // a class of the context (stops, incidents, facilities)
    kTraversalSourceNetwork = 1,    // a source of the network dataset
};

// Element tables of a traversal result by kind (1 to 3 are the network element types).
enum TraversalTableKind : std::int32_t
{
    kTraversalRoutes = 0,
    kTraversalJunctions = 1,
    kTraversalEdges = 2,
    kTraversalTurns = 3,
};

// Location types of stops.
inline constexpr std::int32_t kLocationStop = 0;
inline constexpr std::int32_t kLocationWaypoint = 1;

// Curb approaches: which side of the vehicle the stop must be on.
enum CurbApproach : std::int32_t
{
    kCurbEitherSide = 0,
    kCurbRightSide = 1,
    kCurbLeftSide = 2,
    kCurbNoUTurn = 3,
};

// Side of edge of a located stop, seen along the source feature's digitized direction.
inline constexpr std::int32_t kSideRight = 1;
inline constexpr std::int32_t kSideLeft = 2;

// Start-time kinds of the solver settings.
enum StartTimeKind : std::int32_t
{
    kStartTimeNone = 0,
    kStartTimeStart = 1, // the time given is when the route starts
    kStartTimeEnd = 2,   // the time given is when the route should end
};

// Output shape kinds of solvers.
enum OutputShapeKind : std::int32_t
{
    kOutputShapeNone = 0,
    kOutputShapeStraight = 1,
    kOutputShapeTrue = 2,
    kOutputShapeTrueWithMeasures = 3,
};

// Travel directions of the closest-facility solver.
inline constexpr std::int32_t kTravelToFacility = 0;
inline constexpr std::int32_t kTravelFromFacility = 1;

// Failures of a solve (the message is in the thread's error information).
inline constexpr HRESULT SOLVER_E_NO_STOPS = MakeHResult(0x80042001u);     // fewer than two stops
inline constexpr HRESULT SOLVER_E_UNLOCATED = MakeHResult(0x80042002u);    // a stop on no edge
inline constexpr HRESULT SOLVER_E_NO_ROUTE = MakeHResult(0x80042003u);     // no path found
inline constexpr HRESULT SOLVER_E_BAD_SETTINGS = MakeHResult(0x80042004u); // impedance unknown
inline constexpr HRESULT SOLVER_E_CANCELLED = MakeHResult(0x80042005u);    // the tracker said stop
} // namespace rovadel::host

#pragma GCC visibility pop
