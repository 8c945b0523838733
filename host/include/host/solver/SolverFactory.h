#pragma once

// Making solver contexts.

#include "host/SolverIds.h"
#include "platform/com/IUnknown.h"

namespace rovadel::host
{
struct INetworkDataset;
struct ISolverContext;

// A new route context over a network dataset: classes "Stops" and "Routes", a route solver.
HRESULT CreateRouteSolverContext(INetworkDataset* dataset, ISolverContext** context);
// A new closest-facility context: classes "Incidents", "Facilities" and "CFRoutes".
HRESULT CreateClosestFacilitySolverContext(INetworkDataset* dataset, ISolverContext** context);
} // namespace rovadel::host
