#pragma once

// Creating host geometry: through the class registry (QmCreateInstance with ids::CLSID_Point,
// CLSID_Multipoint, CLSID_Polyline, CLSID_Envelope, CLSID_Polygon, registered while the host
// library is loaded), through CreateGeometryObject without the registry, or with the typed helpers
// below.
//
// Readers inside the host that hold GDAL geometries convert them with the private bridge
// host/src/geometry/OgrBridge.h; everyone else can go through ISO WKB here.

#include "host/geometry/Geometry.h"
#include "platform/com/ComPtr.h"

#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

namespace rovadel::host
{
struct IPoint;
struct IEnvelope;

// Registers the geometry classes with the process-wide class registry. The library's load hook
// does it; an explicit call registers the classes that are missing (none, unless something took
// them out) and leaves the others as they are. S_OK, or the registry's failure.
HRESULT RegisterGeometryClasses();
// Takes the geometry classes out of the class registry (the library's unload hook does it).
void UnregisterGeometryClasses();

// A new empty geometry of class clsid asked for iid; CLASS_E_CLASSNOTAVAILABLE for a class id
// that is no geometry, E_NOINTERFACE when the object lacks iid.
HRESULT CreateGeometryObject(REFCLSID clsid, REFIID iid, void** out);

// Typed helpers; they throw std::bad_alloc only.
ComPtr<IPoint> NewPoint();
ComPtr<IPoint> NewPoint(double x, double y);
ComPtr<IEnvelope> NewEnvelope();
ComPtr<IGeometry> NewPolyline();
ComPtr<IGeometry> NewMultipoint();
ComPtr<IGeometry> NewPolygon();

// One vertex with all four values.
struct Vertex
{
    double x;
    double y;
    double z = 0.0;
    double m = std::numeric_limits<double>::quiet_NaN(); // no measure
};

// A new geometry of type kGeometryPoint (one vertex, no parts: give one part of one vertex),
// kGeometryMultipoint (the vertices of all parts), kGeometryPolyline or kGeometryPolygon (one
// part per entry) with the given awareness and spatial reference (may be null). An empty parts
// list gives an empty geometry; an empty part is skipped. E_INVALIDARG for other types.
HRESULT BuildGeometry(std::int32_t geometryType,
                      const std::vector<std::vector<Vertex>>& parts,
                      bool zAware,
                      bool mAware,
                      ISpatialReference* reference,
                      IGeometry** out);

// Reads ISO WKB (and the extended form with Z and M flags in the high bits) of a point,
// multipoint, line string, multi line string, polygon or multi polygon, both byte orders. The
// geometry takes reference (may be null). E_INVALIDARG for malformed or other data.
HRESULT GeometryFromWkb(const std::uint8_t* data,
                        std::size_t size,
                        ISpatialReference* reference,
                        IGeometry** out);
// Writes geometry as ISO WKB, little endian (Z and M as the awareness says): a point (NaN
// coordinates when empty), a multipoint, a line string (polyline of at most one part) or multi line
// string, a polygon holding every ring in order. E_INVALIDARG for an envelope or an unknown object.
HRESULT GeometryToWkb(IGeometry* geometry, std::vector<std::uint8_t>* out);
} // namespace rovadel::host
