#pragma once

// EngineRunState: what one run of the directions engine (IRVDirectionsEngine::Generate) knows
// about the solve it reads: the solver and its settings, the traversal result and its context,
// the stop classes, the attributes with their units, the spatial references, the restrictions and
// the per-run caches. The agents' routines that read paths, elements and stops take the run's
// reading values (the attribute names, time windows, the run's own map of traversal-result
// sources and the message a failure left).
//
//   EngineRunState run;
//   StartEngineRunState(run, engine, IidOf<IRVDirectionsEngine>());
//   ... the reading steps (engine/EngineSolveReading.h) ...
//   ReleaseEngineRunState(run);

#include "agents/SAgentCoreValues.h"
#include "core/CMyString.h"
#include "core/CMyUnkPtr.h"
#include "host/geometry/SpatialReference.h"
#include "host/network/NetworkDataset.h"
#include "host/solver/SolverContext.h"
#include "host/solver/TraversalResult.h"
#include "network/CRVJunctionsCache.h"
#include "network/CRVPathCache.h"
#include "network/CRVTurnsCache.h"
#include "network/SRestrictionAttributeList.h"
#include "platform/com/ComPtr.h"
#include "platform/com/Guid.h"
#include "platform/com/IUnknown.h"

#include <cstdint>

namespace rovadel::com
{
class UnknownErrorBase;
}

struct EngineRunState
{
    // The engine, which reports a failure of the reading that carries a message, under engineIid;
    // null: the message stays in reading.
    rovadel::com::UnknownErrorBase* engine = nullptr;
    IID engineIid = GUID_NULL;
    // Read by the agents' routines: the length and time attribute names (the parameters'), the
    // solver's use of time windows, the source map and the pending message.
    SAgentCoreValues reading;
    // tovuRVU / network units of the two attributes (-1 until known).
    std::int32_t lengthAttributeUnits = -1;
    std::int32_t timeAttributeUnits = -1;
    ComPtr<rovadel::host::ISpatialReference> contextSpatialReference;
    ComPtr<rovadel::host::ISpatialReference> outputSpatialReference;
    // The solve's traversal result; its object is also the solve's result object.
    ComPtr<rovadel::host::ITraversalResult> traversal;
    // The solver context read (the parameters', or the one a wrapped result names).
    ComPtr<rovadel::host::ISolverContext> context;
    // The context's network object (its network dataset).
    ComPtr<rovadel::host::INetworkDataset> network;
    // The stop classes' traversal-result source ids: Facilities and Incidents of a closest-facility
    // solve, else Stops twice.
    std::uint32_t secondClassId = 0;
    std::uint32_t firstClassId = 0;
    ComPtr<IUnknown> solver;
    std::int32_t outputShapeKind = 0;
    CMyString impedanceAttributeName;
    SRestrictionAttributeList restrictions;
    CMyUnkPtr<CRVPathCache> pathCache;
    CMyUnkPtr<CRVJunctionsCache> junctionsCache;
    CMyUnkPtr<CRVTurnsCache> turnsCache;
};

// Starts a run for engine (null: no reports), which reports under iid. The reading values show
// times and take the length attribute; the source map starts empty.
void StartEngineRunState(EngineRunState& run, rovadel::com::UnknownErrorBase* engine, REFIID iid);

// Releases every reference and text of the run and empties its source map and restrictions.
void ReleaseEngineRunState(EngineRunState& run) noexcept;
