#pragma once

// The faces of an agent that a solver context holds in its agent set (ISolverContext::get_Agents):
// the directions agents answer both. The solver calls them: after every solve, failed or not,
// ISolver::Solve calls IRVAgent::InvalidateSolveData on every agent of the set that answers
// IRVAgent, so that no agent keeps reading data built from an earlier solve (a new solve may give
// its routes the same object ids). The conventions of host/solver/SolverContext.h hold.

#include "platform/com/Automation.h"
#include "platform/com/IUnknown.h"

namespace rovadel::host
{
struct INetworkDataset;
struct ISolverContextReference;

struct IRVAgent : IUnknown
{
    ROVADEL_INTERFACE(IRVAgent, "A6AF9D1F-A27C-4DF8-B989-8844173C776F");

    // The agent's name, under which a context's set holds it (a new BSTR; null when empty).
    virtual HRESULT get_Name(BSTR* name) = 0;
    // Whether the agent can serve a context over dataset: VARIANT_FALSE, with S_OK, when it
    // cannot (for instance when the context's set already holds an agent of its name).
    virtual HRESULT
    IsValidFor(INetworkDataset* dataset, ISolverContextReference* context, VARIANT_BOOL* valid) = 0;
    // Binds the agent to a context over dataset and takes the network's defaults.
    virtual HRESULT Initialize(INetworkDataset* dataset, ISolverContextReference* context) = 0;
    // Drops what the agent prepared from the last solve; the next run reads the solve again.
    virtual HRESULT InvalidateSolveData() = 0;
    // Takes the defaults of the network (and the solver) again; also drops the prepared data.
    virtual HRESULT ApplyNetworkDefaults() = 0;
};

// The agent's initialized data: the object that loads its configuration once, shared between
// agents of one network (IRVAgentInitializedData of the directions library).
struct IRVAgentImpl : IUnknown
{
    ROVADEL_INTERFACE(IRVAgentImpl, "3FAD9D9B-44DA-41DB-A7FB-96B7E75A1384");

    // S_FALSE and null when the agent holds none.
    virtual HRESULT get_InitializedData(IUnknown** data) = 0;
    // S_FALSE, changing nothing, for an object the agent cannot use.
    virtual HRESULT putref_InitializedData(IUnknown* data) = 0;
};
} // namespace rovadel::host
