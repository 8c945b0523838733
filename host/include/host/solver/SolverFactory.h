#pragma once

// Making solver contexts.

#include "host/SolverIds.h"
#include "platform/com/IUnknown.h"

#include <string>

namespace rovadel::host
{
struct INetworkDataset;
struct ISolverContext;

// Where a context keeps its classes and each solve's outputs: memory tables
// (host/geodatabase/MemoryWorkspace.h), or GeoPackages in GDAL's memory files (one for the
// context, a new one for every solve). Both answer the same; memory is the default and the faster.
enum class SolverStorage
{
    Memory,
    GeoPackage
};

// A new route context over a network dataset: classes "Stops" and "Routes", a route solver.
HRESULT CreateRouteSolverContext(INetworkDataset* dataset, ISolverContext** context);
HRESULT
CreateRouteSolverContext(INetworkDataset* dataset, SolverStorage storage, ISolverContext** context);
// A new closest-facility context: classes "Incidents", "Facilities" and "CFRoutes".
HRESULT CreateClosestFacilitySolverContext(INetworkDataset* dataset, ISolverContext** context);
HRESULT CreateClosestFacilitySolverContext(INetworkDataset* dataset,
                                           SolverStorage storage,
                                           ISolverContext** context);

// Writes the context into a new GeoPackage at path (a file or a /vsimem/ path; nothing may be
// there yet): every class of the context with its rows and object ids, and after a valid solve
// the traversal result's element tables "TR_Junctions", "TR_Edges" and "TR_Turns". E_POINTER for
// a null context, GDB_E_EXISTS when the path is taken; other failures as the geodatabase gives
// them (LastGeodatabaseError tells why).
HRESULT SaveSolverContext(ISolverContext* context, const std::string& path);
} // namespace rovadel::host
