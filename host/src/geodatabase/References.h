#pragma once

// Spatial references between the host's objects and GDAL's (ToOgrReference and FromOgrReference
// are in the host's GDAL part, gdal/OgrReferences.cpp).

#include "host/geometry/SpatialReference.h"
#include "platform/com/ComPtr.h"

#include <memory>
#include <ogr_spatialref.h>

namespace rovadel::host::gdb
{
// OGR spatial reference from a host one (traditional GIS axis order); null for null.
std::unique_ptr<OGRSpatialReference> ToOgrReference(ISpatialReference* reference);
// Host spatial reference from an OGR one; null for null.
ComPtr<ISpatialReference> FromOgrReference(const OGRSpatialReference* reference);
// The same coordinate system (the references' own equality); false when either is null.
bool SameSpatialReference(ISpatialReference* a, ISpatialReference* b);
} // namespace rovadel::host::gdb
