/*
 * Reads vertices out of host geometries through COM interfaces and repacks them as points plus
 * optional z values. BuildDirShape sorts by geometry type: a point goes to BuildPoint, the other
 * types become parts filled by CopyVertices, which prefers reads of up to 64 vertices over reads
 * of one. ReadLineVertices is a shorter path for simple polylines that writes into the caller's
 * vectors and reports trouble with false where BuildDirShape throws. Both paths share
 * ReadVertexChunks and Convert. The result is assigned to the caller's shape only as the last
 * step, so a throw leaves that shape as it was.
 */
#include "BuildDirShape.h"

#include "HostCalls.h"
#include "core/CMyUnkWrap.h"
#include "core/Ensure.h"
#include "host/Ids.h"
#include "host/geometry/Geometry.h"
#include "host/geometry/Point.h"
#include "host/geometry/PointCollection.h"
#include "route/CDirShapeIm.h"

#include <algorithm>
#include <cstdint>
#include <type_traits>
#include <utility>

using rovadel::host::IGeometry;
using rovadel::host::IPartCollection;
using rovadel::host::IPoint;
using rovadel::host::IPointCollection;
using rovadel::host::IVertexAccess;
using rovadel::host::IZAware;
using rovadel::host::WKSPoint;
using rovadel::host::WKSPointZ;

namespace
{
// A failed read throws, so it is never mistaken for an empty or a filled geometry.
bool IsEmptyGeometry(IGeometry* geometry)
{
    VARIANT_BOOL empty = VARIANT_FALSE;
    Ensure(SUCCEEDED(geometry->get_IsEmpty(&empty)));
    return empty == VARIANT_TRUE;
}

// The shape type code of a host geometry type; "Not implemented" for the others.
std::uint32_t ShapeTypeOf(std::int32_t geometryType)
{
    // Points are missing here because BuildDirShape handles them before it asks for a code.
    switch (geometryType)
    {
    case rovadel::host::kGeometryMultipoint:
        return kShapeTypeMultipoint;
    case rovadel::host::kGeometryPolyline:
        return kShapeTypePolyline;
    case rovadel::host::kGeometryPolygon:
        return kShapeTypePolygon;
    default:
        ThrowNotImplemented();
    }
}

// Reads count vertices from vertex 0 on as WKSPoint or WKSPointZ, a stack buffer's worth at a
// time (most ways have fewer vertices than one buffer holds), handing each buffer to
// take(first, read, n): false when the host refuses a read.
constexpr std::uint32_t kChunk = 64;

// With count 150 the reads are 64 vertices from 0, 64 from 64 and 22 from 128. A count of 0 gives
// true without calling the host. After a refused read the chunks already handed to take stay
// delivered, so a caller must discard its target on false.
template <class Point, class Take>
bool ReadVertexChunks(IVertexAccess& bulk, std::uint32_t count, Take&& take)
{
    Point read[kChunk];
    for (std::uint32_t done = 0; done < count;)
    {
        // The last read is cut to what remains, so the host is not asked for vertices past count.
        const std::uint32_t n = std::min(kChunk, count - done);
        const auto first = static_cast<std::int32_t>(done);
        HRESULT hr = E_FAIL;
        if constexpr (std::is_same_v<Point, WKSPointZ>)
            hr = bulk.QueryWKSPointZs(first, static_cast<std::int32_t>(n), read);
        else
            hr = bulk.QueryWKSPoints(first, static_cast<std::int32_t>(n), read);
        if (FAILED(hr))
            return false;
        take(done, read, n);
        done += n;
    }
    return true;
}

// The vertices of read into xy and, for WKSPointZ, their z into z.
void Convert(const WKSPoint* read, std::uint32_t n, SPointF64* xy, double*)
{
    for (std::uint32_t i = 0; i < n; ++i)
        xy[i] = SPointF64{read[i].X, read[i].Y};
}

// Both overloads take the same arguments so that templated callers can pick one by vertex type
// alone; the WKSPoint one ignores z, which may then be null.
void Convert(const WKSPointZ* read, std::uint32_t n, SPointF64* xy, double* z)
{
    for (std::uint32_t i = 0; i < n; ++i)
    {
        xy[i] = SPointF64{read[i].X, read[i].Y};
        z[i] = read[i].Z;
    }
}

// The position in shape is at plus the chunk's own offset: for a part that starts at 100, the
// chunk read from vertex 64 lands at 164.
template <class Point>
bool CopyVertexChunks(IVertexAccess& bulk,
                      std::uint32_t count,
                      CDirShapeIm& shape,
                      std::uint32_t at)
{
    return ReadVertexChunks<Point>(bulk, count,
                                   [&](std::uint32_t first, const Point* read, std::uint32_t n)
                                   {
                                       SPointF64 xy[kChunk];
                                       // Stays unset for WKSPoint, where Convert does not write it
                                       // and SetValues is not compiled in.
                                       double z[kChunk];
                                       Convert(read, n, xy, z);
                                       shape.SetPoints(at + first, xy, n);
                                       if constexpr (std::is_same_v<Point, WKSPointZ>)
                                           shape.SetValues(at + first, z, n);
                                   });
}

// Copies count vertices of points from vertex 0 into shape from position at: in buffers where the
// host offers its bulk vertex access, else vertex by vertex through a scratch point (made on
// first need).
void CopyVertices(IPointCollection& points,
                  std::uint32_t count,
                  ComPtr<IPoint>& scratch,
                  bool aware,
                  CDirShapeIm& shape,
                  std::uint32_t at)
{
    ComPtr<IVertexAccess> bulk;
    // Having the bulk interface decides the path for good: when one of its reads fails the Ensure
    // below throws, and the slow loop is not tried as a second chance.
    if (SUCCEEDED(points.QueryInterface(IidOf<IVertexAccess>(), bulk.PutVoid())) && bulk)
    {
        Ensure(aware ? CopyVertexChunks<WKSPointZ>(*bulk, count, shape, at)
                     : CopyVertexChunks<WKSPoint>(*bulk, count, shape, at));
        return;
    }
    // The caller owns scratch and passes it for every part, so a geometry with many parts creates
    // one host point at most.
    if (!scratch)
        Ensure(SUCCEEDED(
            rovadel::network::detail::CreateHostObject(rovadel::host::ids::CLSID_Point, scratch)));
    for (std::uint32_t i = 0; i < count; ++i)
    {
        // QueryPoint fills the existing scratch point, so its coordinates must be taken before the
        // next turn of the loop overwrites them.
        Ensure(SUCCEEDED(points.QueryPoint(static_cast<std::int32_t>(i), scratch.Get())));
        SPointF64 p;
        Ensure(SUCCEEDED(scratch->QueryCoords(&p.x, &p.y)));
        shape.SetPoints(at + i, &p, 1);
        if (aware)
        {
            double z = 0.0;
            Ensure(SUCCEEDED(scratch->get_Z(&z)));
            shape.SetValues(at + i, &z, 1);
        }
    }
}

std::uint32_t PointCountOf(IPointCollection& points)
{
    std::int32_t count = 0;
    // The sign is checked before the cast, since -1 would turn into 4294967295 vertices.
    Ensure(SUCCEEDED(points.get_PointCount(&count)) && count >= 0);
    return static_cast<std::uint32_t>(count);
}

// An empty point still yields a point shape, one on which neither SetPoint nor SetValue has been
// called.
void BuildPoint(IGeometry* geometry, bool aware, CMyUnkPtr<CDirShapeI>& shape)
{
    CMyUnkPtr<CDirPointShapeIm> point = MakeMyUnk<CDirPointShapeIm>(aware);
    if (!IsEmptyGeometry(geometry))
    {
        ComPtr<IPoint> host;
        EnsureImplemented(SUCCEEDED(geometry->QueryInterface(IidOf<IPoint>(), host.PutVoid())) &&
                          host);
        SPointF64 p;
        Ensure(SUCCEEDED(host->QueryCoords(&p.x, &p.y)));
        point->SetPoint(p);
        if (aware)
        {
            double z = 0.0;
            Ensure(SUCCEEDED(host->get_Z(&z)));
            point->SetValue(z);
        }
    }
    shape = std::move(point);
}
} // namespace

int BuildDirShape(IGeometry* geometry, CMyUnkPtr<CDirShapeI>& shape)
{
    EnsureImplemented(geometry != nullptr);
    std::int32_t geometryType = 0;
    Ensure(SUCCEEDED(geometry->get_GeometryType(&geometryType)));
    ComPtr<IZAware> awareness;
    EnsureImplemented(SUCCEEDED(geometry->QueryInterface(IidOf<IZAware>(), awareness.PutVoid())) &&
                      awareness);
    VARIANT_BOOL zAware = VARIANT_FALSE;
    Ensure(SUCCEEDED(awareness->get_ZAware(&zAware)));
    // Decides for the whole geometry whether z is read; the parts are not asked again.
    const bool aware = zAware == VARIANT_TRUE;

    if (geometryType == rovadel::host::kGeometryPoint)
    {
        BuildPoint(geometry, aware, shape);
        return 1;
    }
    // Runs before the empty test, so an unsupported type is refused even when the geometry is
    // empty.
    const std::uint32_t shapeType = ShapeTypeOf(geometryType);
    ComPtr<IPoint> scratch;
    CMyUnkPtr<CDirShapeIm> built = MakeMyUnk<CDirShapeIm>(aware);
    // An empty geometry gives a shape whose type, parts and points are not set here.
    if (IsEmptyGeometry(geometry))
    {
        shape = std::move(built);
        return 1;
    }

    ComPtr<IPointCollection> points;
    EnsureImplemented(
        SUCCEEDED(geometry->QueryInterface(IidOf<IPointCollection>(), points.PutVoid())) && points);
    built->EnsureShape();
    built->SetShapeType(shapeType);
    // The total taken from the whole geometry is the yardstick the part counts are checked against
    // below.
    const std::uint32_t n = PointCountOf(*points);
    built->SetPointCount(n);

    std::int32_t partCount = 1;
    ComPtr<IPartCollection> parts;
    // A geometry without the part interface keeps the preset count of 1 and takes the single-part
    // path. This also means parts is set whenever the loop further down uses it.
    if (SUCCEEDED(geometry->QueryInterface(IidOf<IPartCollection>(), parts.PutVoid())) && parts)
        Ensure(SUCCEEDED(parts->get_PartCount(&partCount)) && partCount >= 0);
    if (partCount == 1)
    {
        // No parts, or one that holds every vertex: read them from the geometry itself.
        EnsureImplemented(n != 0);
        built->SetPartCount(1);
        built->SetPartPointCount(0, n);
        CopyVertices(*points, n, scratch, aware, *built, 0);
        shape = std::move(built);
        return 1;
    }
    // Reached with 0 parts or with 2 and more. With 0 the loop does nothing and the final check
    // passes only if the geometry has no vertices either.
    built->SetPartCount(static_cast<std::uint32_t>(partCount));
    std::uint32_t written = 0;
    for (std::int32_t k = 0; k < partCount; ++k)
    {
        ComPtr<IGeometry> part;
        Ensure(SUCCEEDED(parts->get_Part(k, part.Put())) && part);
        ComPtr<IPointCollection> partPoints;
        EnsureImplemented(
            SUCCEEDED(part->QueryInterface(IidOf<IPointCollection>(), partPoints.PutVoid())) &&
            partPoints);
        const std::uint32_t c = PointCountOf(*partPoints);
        // A part without vertices is refused rather than skipped, so part k of the shape is always
        // part k of the geometry.
        EnsureImplemented(c != 0);
        built->SetPartPointCount(static_cast<std::uint32_t>(k), c);
        // Must come before the copy, as it keeps the writes inside the n points set up above. With
        // n = 10 and parts of 6 and 5, the second part fails because 5 > 10 - 6. The subtraction
        // cannot wrap, because written never exceeds n.
        EnsureImplemented(c <= n - written);
        CopyVertices(*partPoints, c, scratch, aware, *built, written);
        written += c;
    }
    // Catches parts that add up to too little: 6 and 3 of 10 vertices would leave the last point
    // unwritten.
    EnsureImplemented(written == n);
    shape = std::move(built);
    return 1;
}

bool ReadLineVertices(IGeometry* geometry, CMyVector<SPointF64>& points, CMyVector<double>& values)
{
    std::int32_t geometryType = 0;
    VARIANT_BOOL empty = VARIANT_TRUE;
    // The null test comes first because the later calls go through the pointer. An empty flag
    // other than VARIANT_FALSE counts as empty.
    if (geometry == nullptr || FAILED(geometry->get_GeometryType(&geometryType)) ||
        geometryType != rovadel::host::kGeometryPolyline || FAILED(geometry->get_IsEmpty(&empty)) ||
        empty != VARIANT_FALSE)
        return false;
    ComPtr<IZAware> awareness;
    VARIANT_BOOL zAware = VARIANT_FALSE;
    if (FAILED(geometry->QueryInterface(IidOf<IZAware>(), awareness.PutVoid())) || !awareness ||
        FAILED(awareness->get_ZAware(&zAware)))
        return false;
    ComPtr<IPartCollection> parts;
    std::int32_t partCount = 1;
    // Only a failing count is an error; a missing part interface leaves partCount at 1, as in
    // BuildDirShape.
    if (SUCCEEDED(geometry->QueryInterface(IidOf<IPartCollection>(), parts.PutVoid())) && parts &&
        FAILED(parts->get_PartCount(&partCount)))
        return false;
    // The bulk face is the geometry's point collection too.
    ComPtr<IVertexAccess> bulk;
    std::int32_t n = 0;
    // Several parts are refused because the plain point list has no room for part boundaries. The
    // upper limit on n keeps the byte size of the point array within a signed 32-bit number.
    if (partCount != 1 ||
        FAILED(geometry->QueryInterface(IidOf<IVertexAccess>(), bulk.PutVoid())) || !bulk ||
        FAILED(bulk->get_PointCount(&n)) || n <= 0 ||
        static_cast<std::uint32_t>(n) > 0x7fffffffu / sizeof(SPointF64))
        return false;
    const auto count = static_cast<std::uint32_t>(n);
    // Sized before reading, since the chunks are written straight into the buffer. If a read then
    // fails, the vectors keep their new size with only part of the vertices filled in.
    points.Resize(n);
    if (zAware != VARIANT_TRUE)
    {
        // Drops the heights of an earlier line, so an empty values tells the caller that this one
        // has none.
        values.Resize(0);
        return ReadVertexChunks<WKSPoint>(
            *bulk, count,
            [&](std::uint32_t first, const WKSPoint* read, std::uint32_t k)
            { Convert(read, k, points.GetData() + first, nullptr); });
    }
    values.Resize(n);
    return ReadVertexChunks<WKSPointZ>(
        *bulk, count,
        [&](std::uint32_t first, const WKSPointZ* read, std::uint32_t k)
        { Convert(read, k, points.GetData() + first, values.GetData() + first); });
}
