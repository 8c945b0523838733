#pragma once

// Writing and opening network datasets stored in a GeoPackage workspace (docs/network-format.md).

#include "host/network/NetworkDataset.h"
#include "host/network/NetworkDescription.h"

#include <string>

namespace rovadel::host
{
struct IWorkspace;

// Creates the description's classes and writes its network tables into the workspace. Every write
// gives the network a new stamp (derived from the clock and a process-wide count). GDB_E_EXISTS
// when the workspace holds a network or one of the classes already; other geodatabase failures as
// the geodatabase answers them; E_INVALIDARG for a description that contradicts itself (message in
// LastNetworkError).
HRESULT WriteNetworkDataset(IWorkspace* workspace, const NetworkDescription& description);

// Opens the workspace's network: reads its tables and source features and builds the topology.
// GDB_E_NOT_FOUND when the workspace holds no network; E_INVALIDARG for stored data that is not a
// valid network (message in LastNetworkError).
HRESULT OpenNetworkDataset(IWorkspace* workspace, INetworkDataset** dataset);
// The same for a GeoPackage path (a file or a /vsimem/ path), opened for reading only: its
// tables are read into memory when first opened (OpenGeoPackageSnapshot) where the file allows,
// else it is opened through GDAL (OpenGeoPackageWorkspace). Read into memory, the edge and
// junction sources hold the fields the network evaluates; their other values are read when a row
// is first asked for, and a file changed since its open refuses those rows (GDB_E_FAILED).
HRESULT OpenNetworkDatasetFile(const std::string& path, INetworkDataset** dataset);

// The message of the last failure of the two calls above on this thread.
std::string LastNetworkError();
} // namespace rovadel::host
