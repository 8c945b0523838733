#pragma once

// Between GDAL/OGR and the host geometry, for the host's own readers and writers (the
// geodatabase). Private to host: GDAL types never appear in a public header.
//
//   ComPtr<IGeometry> shape;
//   HRESULT hr = GeometryFromOgr(*feature->GetGeometryRef(), reference, shape.Put());
//   std::unique_ptr<OGRGeometry> ogr = GeometryToOgr(shape.Get());   // null on failure
//   ComPtr<ISpatialReference> reference;
//   hr = SpatialReferenceFromOgr(*layer->GetSpatialRef(), reference.Put());
//   const OGRSpatialReference* srs = OgrSpatialReference(reference.Get()); // null when not ours

#include "host/geometry/Geometry.h"
#include "host/geometry/SpatialReference.h"

#include <memory>
#include <ogr_geometry.h>
#include <ogr_spatialref.h>

namespace rovadel::host
{
// A host geometry of ogr (points, multipoints, line strings and multi line strings, polygons and
// multi polygons, with Z and M), taking reference (may be null). E_INVALIDARG for other kinds
// (collections, curves).
HRESULT GeometryFromOgr(const OGRGeometry& ogr, ISpatialReference* reference, IGeometry** out);
// The OGR form of a host geometry (a polyline of one part as a line string, else a multi line
// string; a polygon with all its rings); null for an envelope or a foreign object. The OGR
// geometry gets no spatial reference.
std::unique_ptr<OGRGeometry> GeometryToOgr(IGeometry* geometry);

// A host spatial reference of srs (traditional GIS axis order is set on the copy).
HRESULT SpatialReferenceFromOgr(const OGRSpatialReference& srs, ISpatialReference** out);
// The OGR coordinate system behind a host spatial reference; null when reference is not ours.
// Valid as long as the reference lives.
const OGRSpatialReference* OgrSpatialReference(ISpatialReference* reference);
} // namespace rovadel::host
