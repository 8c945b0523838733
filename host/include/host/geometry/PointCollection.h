#pragma once

// Vertex and part access of multipoints, polylines, paths and polygons.
//
// A polyline (class ids::CLSID_Polyline) is a sequence of parts (paths), each a sequence of
// vertices; a polygon's parts are rings; a multipoint's vertices are its points and it has no
// parts. Vertex indices count across all parts in order.

#include "host/geometry/Geometry.h"
#include "host/geometry/Wks.h"

#include <cstdint>

namespace rovadel::host
{
struct IPoint;

struct IPointCollection : IUnknown
{
    ROVADEL_INTERFACE(IPointCollection, ids::kIidPointCollection);

    // Number of vertices over all parts.
    virtual HRESULT get_PointCount(std::int32_t* count) = 0;
    // Vertex i as a new point, with the collection's awareness and spatial reference.
    virtual HRESULT get_Point(std::int32_t i, IPoint** point) = 0;
    // Copies vertex i (x, y, z, m), the collection's awareness and spatial reference into point.
    virtual HRESULT QueryPoint(std::int32_t i, IPoint* point) = 0;
    // Replaces vertex i by the coordinates of point (x, y, z, m). An empty point: E_INVALIDARG.
    virtual HRESULT UpdatePoint(std::int32_t i, IPoint* point) = 0;
    // Appends a copy of point as the last vertex of the last part (a first part is made when
    // there is none). An empty point: E_INVALIDARG.
    virtual HRESULT AddPoint(IPoint* point) = 0;
    // Appends every vertex of other, in order, to the last part of this collection (parts of
    // other are not kept apart). other may be this collection.
    virtual HRESULT AddPointCollection(IPointCollection* other) = 0;
    // Removes count vertices from index on; a part left with no vertex disappears.
    // E_INVALIDARG unless 0 <= index, 0 <= count and index + count <= point count.
    virtual HRESULT RemovePoints(std::int32_t index, std::int32_t count) = 0;
};

// Bulk vertex access; the same object also serves as its point collection.
struct IVertexAccess : IPointCollection
{
    ROVADEL_INTERFACE(IVertexAccess, ids::kIidVertexAccess);

    // Copies count consecutive vertices from index on. E_INVALIDARG when the range does not lie
    // within the vertices.
    virtual HRESULT QueryWKSPoints(std::int32_t index, std::int32_t count, WKSPoint* points) = 0;
    virtual HRESULT QueryWKSPointZs(std::int32_t index, std::int32_t count, WKSPointZ* points) = 0;
    // Appends count vertices (z 0, m NaN) to the last part.
    virtual HRESULT AddWKSPoints(std::int32_t count, const WKSPoint* points) = 0;
};

// The parts of a polyline or polygon as read-only copies.
struct IPartCollection : IUnknown
{
    ROVADEL_INTERFACE(IPartCollection, ids::kIidPartCollection);

    // Number of parts (0 for an empty geometry).
    virtual HRESULT get_PartCount(std::int32_t* count) = 0;
    // Part k as a new geometry (a path of a polyline, a ring of a polygon) with its own point
    // collection; changing it does not change this geometry.
    virtual HRESULT get_Part(std::int32_t k, IGeometry** part) = 0;
};

// The parts of a polyline, polygon or multipoint as geometries; the same object also serves as its
// point collection (a new polyline is often reached through this face only).
struct IGeometryCollection : IPointCollection
{
    ROVADEL_INTERFACE(IGeometryCollection, ids::kIidGeometryCollection);

    // Number of parts (points of a multipoint).
    virtual HRESULT get_GeometryCount(std::int32_t* count) = 0;
    // Part k as a new geometry, as IPartCollection::get_Part (a point of a multipoint).
    virtual HRESULT get_Geometry(std::int32_t k, IGeometry** part) = 0;
    // Appends the parts of geometry as new parts: every part of a polyline, path, polygon or ring
    // (kinds must match: lines to lines, rings to polygons); to a multipoint, a point or every
    // point of a multipoint. An empty geometry adds nothing. Another kind: E_INVALIDARG.
    virtual HRESULT AddGeometry(IGeometry* geometry) = 0;
    // Appends every part of other (as AddGeometry with other's geometry).
    virtual HRESULT AddGeometryCollection(IGeometryCollection* other) = 0;
    // Removes count parts from index on.
    virtual HRESULT RemoveGeometries(std::int32_t index, std::int32_t count) = 0;
};
} // namespace rovadel::host
