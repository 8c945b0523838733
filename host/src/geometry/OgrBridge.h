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
//   hr = SpatialReferenceFromDefinition("+proj=utm +zone=31 +datum=WGS84", reference.Put());

#include "host/geometry/Geometry.h"
#include "host/geometry/SpatialReference.h"

#include <memory>
#include <ogr_geometry.h>
#include <ogr_spatialref.h>
#include <string>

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

// A host spatial reference of srs, the same system read by PROJ (traditional GIS axis order).
HRESULT SpatialReferenceFromOgr(const OGRSpatialReference& srs, ISpatialReference** out);
// The OGR form of a host spatial reference's system (traditional GIS axis order); null when the
// reference is not ours or has no system. Kept for the process, one per system.
const OGRSpatialReference* OgrSpatialReference(ISpatialReference* reference);
// A host spatial reference of a definition in any form GDAL reads (as its SetFromUserInput, never
// naming a file or a URL to fetch). E_INVALIDARG for one it cannot read.
HRESULT SpatialReferenceFromDefinition(const std::string& definition, ISpatialReference** out);
} // namespace rovadel::host
