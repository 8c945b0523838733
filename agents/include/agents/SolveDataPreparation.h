#pragma once

// The preparation of a solve's data, once per solve and settings: the solve result and its
// traversal result, the network adapter (built once and kept), the restrictions, the route model
// with its stops and per-solve caches (agents/RouteInput.h) and the generator's network and
// language. The agents run PrepareSolveData, then CDirAgentCore::ConfigureGenerator, and mark the
// core prepared; while it stays prepared they only check the cached data
// (agents/PreparedDataCheck.h). Product failures record their message in the core.

#include "core/CMyUnkPtr.h"
#include "platform/com/ComPtr.h"
#include "platform/com/HResult.h"

#include <cstdint>

class CDirAgentCore;
class CRVDirNetwork;

namespace rovadel::host
{
struct INetworkDataset;
struct ISolveResult;
struct ISolverContext;
struct ITable;
} // namespace rovadel::host

// Turns the context's last solve into the generator's input. S_OK; E_OUTOFMEMORY without
// generator; DIRECTIONS_E_NO_SOLVE (message 108) without a valid solve or its stop classes;
// DIRECTIONS_E_REBUILD_REQUIRED (109) when the network adapter cannot be built, its attributes
// cannot be loaded or it or the generator refuses the route; DIRECTIONS_E_TIME_WINDOWS_ATTRIBUTE
// (124) or DIRECTIONS_E_TIME_ATTRIBUTE (103) from CheckTimeAttributeForSolver; the route
// input's failures (112, 113); host failures as they come. What was replaced before a failing
// step stays replaced; a failure before the route model is built keeps the previous one.
HRESULT PrepareSolveData(CDirAgentCore& core);

// The solve result of the context's result object: DIRECTIONS_E_NO_SOLVE with message 108 when
// the object is missing or holds no valid solve.
HRESULT GetSolveResult(CDirAgentCore& core,
                       rovadel::host::ISolverContext* context,
                       ComPtr<rovadel::host::ISolveResult>& result);

// The row count of the route class ("Routes" or "CFRoutes"), the progress range of a run over
// every route. E_UNEXPECTED when the context has no such class, E_NOINTERFACE when it is no table.
HRESULT FindRoutesClass(CDirAgentCore& core, std::int32_t* count);

// The route class of context as a table: the first class named "Routes" or "CFRoutes" (exact
// names, class order). S_FALSE and null when there is none; E_NOINTERFACE when it is no table.
HRESULT FindRouteTable(rovadel::host::ISolverContext* context,
                       ComPtr<rovadel::host::ITable>& table);

// The solver context of the core's context reference; E_UNEXPECTED without one.
HRESULT GetSolverContext(CDirAgentCore& core, ComPtr<rovadel::host::ISolverContext>& context);

// A new network adapter over the solve's dataset and the initialized data's dataset, initialised.
// When it cannot initialise (the network dataset is not built) network is left empty, so that the
// next preparation tries again, and the answer is DIRECTIONS_E_REBUILD_REQUIRED with message 109.
HRESULT CheckNetworkBuilt(CDirAgentCore& core,
                          rovadel::host::INetworkDataset* dataset,
                          rovadel::host::INetworkDataset* initializedDataset,
                          CMyUnkPtr<CRVDirNetwork>& network);

// With a time impedance that the core's time attribute is not (ignoring case): message 124 and
// DIRECTIONS_E_TIME_WINDOWS_ATTRIBUTE for a route solver that uses time windows, message 103 and
// DIRECTIONS_E_TIME_ATTRIBUTE for the third solver kind. E_FAIL without solver or settings.
HRESULT CheckTimeAttributeForSolver(CDirAgentCore& core, rovadel::host::ISolverContext* context);

// Resets the network adapter's source tables (their cached records); after every run.
void ResetNetworkTables(CDirAgentCore& core);
