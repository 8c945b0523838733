#pragma once

// Turns a host geometry into a direction shape: points into point shapes, multipoints, polylines
// and polygons into CDirShapeIm with their parts. A Z-aware geometry gives the shape one value per
// vertex: the vertex's z (its height).

#include "core/CMyUnkPtr.h"
#include "core/CMyVector.h"
#include "route/CDirShapeI.h"

namespace rovadel::host
{
struct IGeometry;
}

// Builds the shape of geometry into shape: 1. Throws "Not implemented" for geometry types other
// than point, multipoint, polyline and polygon, for missing host interfaces and inconsistent part
// counts, "Generic exception" when a host read fails, std::bad_alloc when memory runs out.
int BuildDirShape(rovadel::host::IGeometry* geometry, CMyUnkPtr<CDirShapeI>& shape);

// The vertices of a non-empty single-part polyline (and their z values when it is Z-aware, else
// values is emptied) read straight into points and values, as BuildDirShape would give them:
// true. False for any other geometry, or when a host read fails (BuildDirShape then tells why).
// Throws std::bad_alloc only.
bool ReadLineVertices(rovadel::host::IGeometry* geometry,
                      CMyVector<SPointF64>& points,
                      CMyVector<double>& values);
