#pragma once

// A workspace whose tables and feature classes are kept in memory: the faces, field positions,
// value conversions, object ids (dense from 1 in insert order, never given out twice), where
// clauses, id lists, spatial filters, cursors, insert cursors and load-only mode of the GeoPackage
// tables (host/geodatabase/Tables.h), with no file and no SQL behind them. What it holds lasts as
// long as the workspace or one of its tables is referenced.
//
// Differences from a GeoPackage workspace: the path and the name are empty, there are no feature
// datasets (CreateFeatureDataset answers E_NOTIMPL, OpenFeatureDataset S_OK and null), no
// domains, and a spatial filter selects polygons by their envelope alone. Indexes are kept as
// descriptions and change no search.

#include "host/geodatabase/Workspace.h"

namespace rovadel::host
{
// A new, empty workspace in memory (answering IWorkspace, IFeatureWorkspace and IDataset).
HRESULT CreateMemoryWorkspace(IWorkspace** workspace);
} // namespace rovadel::host
