#pragma once

// Creating spatial references (see SpatialReference.h).

#include "host/geometry/SpatialReference.h"

#include <cstdint>
#include <string_view>

namespace rovadel::host
{
// The coordinate system of an EPSG code (4326, 3857, 32632, ...), with the default resolutions
// and M domain. E_INVALIDARG for a code that names no projected or geographic system.
HRESULT CreateSpatialReferenceFromEpsg(std::int32_t code, ISpatialReference** out);
// The same for an EPSG code that a file stores with its WKT 1 text (a GeoPackage's spatial
// reference system): where the text states the code's projected system in metres, the reference
// answers its kind and units from it and reads the code (its name, texts, datum, axes, equality
// with other systems, projections) only when first asked; otherwise as
// CreateSpatialReferenceFromEpsg. So a file of such a system is read without PROJ's database.
HRESULT CreateSpatialReferenceFromStoredEpsg(std::int32_t code,
                                             std::string_view storedWkt,
                                             ISpatialReference** out);
// The coordinate system of a WKT text (WKT 1 or 2) or any other definition GDAL accepts
// ("EPSG:4326", PROJ strings), UTF-8. The text is never taken as a file name or URL to read.
// E_INVALIDARG for text that defines no projected or geographic system.
HRESULT CreateSpatialReferenceFromText(std::string_view definition, ISpatialReference** out);
} // namespace rovadel::host
