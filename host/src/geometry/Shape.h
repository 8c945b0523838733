#pragma once

// The coordinates of every vertex-based host geometry (point, multipoint, path, polyline, ring,
// polygon) and the geometric algorithms over them. The COM objects hold one Shape each.

#include "host/geometry/Geometry.h"
#include "host/geometry/GeometryFactory.h"
#include "host/geometry/SpatialReference.h"
#include "platform/com/ComPtr.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace rovadel::host::detail
{
struct Bounds
{
    bool empty = true;
    double xmin = 0, ymin = 0, xmax = 0, ymax = 0;
    // NaN when no vertex carries a value.
    double zmin, zmax, mmin, mmax;
    Bounds();
};

struct Shape
{
    std::int32_t type = kGeometryPolyline;
    std::vector<Vertex> vertices;
    // Index of the first vertex of each part; empty for points and multipoints. Every part has at
    // least one vertex.
    std::vector<std::size_t> partStarts;
    bool zAware = false;
    bool mAware = false;
    ComPtr<ISpatialReference> reference;

    bool HasParts() const;
    std::size_t PartCount() const;
    std::size_t PartBegin(std::size_t k) const;
    std::size_t PartEnd(std::size_t k) const;
    // Makes sure a last part exists for appended vertices.
    void EnsureLastPart();
    void Clear();
    // Removes vertices [index, index + count), dropping parts left without vertices.
    void RemoveVertices(std::size_t index, std::size_t count);
    // Appends all vertices of other as parts of this shape (kept apart when both have parts).
    void AppendParts(const Shape& other);
    void Reverse();
};

// Reads WKB as GeometryFromWkb does (E_INVALIDARG for malformed or other data) into shape, without
// a geometry object: for readers that want only the coordinates. The shape has no reference; its
// vertex lists keep the room they had.
HRESULT ReadWkbShape(const std::uint8_t* data, std::size_t size, Shape& shape);

bool SameCoordinates(const Shape& a, const Shape& b);
Bounds ComputeBounds(const Shape& shape);

// Length over all parts in order, in 2D or (in3D and Z aware) 3D.
double Length(const Shape& shape, bool in3D);
// The vertex at distance d (clamped) along the parts joined end to end. The shape must not be
// empty.
Vertex PointAlong(const Shape& shape, double d, bool in3D);
// The stretch between from and to (clamped), as the curve contract says.
Shape SubCurve(const Shape& shape, double from, double to, bool in3D);
void SetMsBetween(Shape& shape, double from, double to);
void Generalize(Shape& shape, double maxOffset, bool in3D);
} // namespace rovadel::host::detail
