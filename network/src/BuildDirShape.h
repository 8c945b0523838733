#pragma once

// Turns a host geometry into a direction shape: points into point shapes, multipoints, polylines
// and polygons into CDirShapeIm with their parts. A Z-aware geometry gives the shape one value per
// vertex: the vertex's z (its height).

#include "core/CMyUnkPtr.h"
#include "route/CDirShapeI.h"

namespace rovadel::host
{
struct IGeometry;
}

// Builds the shape of geometry into shape: 1. Throws "Not implemented" for geometry types other
// than point, multipoint, polyline and polygon, for missing host interfaces and inconsistent part
// counts, "Generic exception" when a host read fails, std::bad_alloc when memory runs out.
int BuildDirShape(rovadel::host::IGeometry* geometry, CMyUnkPtr<CDirShapeI>& shape);
