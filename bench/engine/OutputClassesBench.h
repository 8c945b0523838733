#pragma once

// What the engine's output benchmarks share: the two direction classes created in a new
// GeoPackage and bound again in the file opened anew (as a later run finds them), and the plain
// OGR layers of the same fields, likewise written out and opened again.

#include "engine/RVDirectionLinesClass.h"
#include "engine/RVDirectionPointsClass.h"
#include "host/geodatabase/Workspace.h"
#include "host/geometry/SpatialReference.h"
#include "platform/com/ComPtr.h"

#include <gdal_priv.h>
#include <memory>
#include <string>

namespace rovadel::bench
{
struct GdalDatasetClose
{
    void operator()(GDALDataset* dataset) const { GDALClose(dataset); }
};
using GdalDataset = std::unique_ptr<GDALDataset, GdalDatasetClose>;

// Creates "Direction Points" and "Direction Lines" at path in reference, opens the file again
// into workspace and binds both schemas there. What went wrong, empty when nothing did.
std::string CreateOutputClasses(const std::string& path,
                                host::ISpatialReference* reference,
                                RVDirectionPointsClass& points,
                                RVDirectionLinesClass& lines,
                                ComPtr<host::IWorkspace>& workspace);

// The plain layers "Direction Points" and "Direction Lines" of the same fields at path (EPSG:32610
// unless epsg says otherwise), with their spatial indexes written out, in the file opened again
// into ds. What went wrong, empty when nothing did.
std::string CreatePlainLayers(const std::string& path, int epsg, GdalDataset& ds);
} // namespace rovadel::bench
