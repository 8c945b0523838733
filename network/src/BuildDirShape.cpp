#include "BuildDirShape.h"

#include "HostCalls.h"
#include "core/CMyUnkWrap.h"
#include "core/Ensure.h"
#include "host/Ids.h"
#include "host/geometry/Geometry.h"
#include "host/geometry/Point.h"
#include "host/geometry/PointCollection.h"
#include "route/CDirShapeIm.h"

#include <cstdint>
#include <utility>
#include <vector>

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
bool IsEmptyGeometry(IGeometry* geometry)
{
    VARIANT_BOOL empty = VARIANT_FALSE;
    Ensure(SUCCEEDED(geometry->get_IsEmpty(&empty)));
    return empty == VARIANT_TRUE;
}

// The shape type code of a host geometry type; "Not implemented" for the others.
std::uint32_t ShapeTypeOf(std::int32_t geometryType)
{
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

// Copies count vertices of points from vertex 0 into shape from position at: in one request where
// the host offers its bulk vertex access, else vertex by vertex through a scratch point (made on
// first need).
void CopyVertices(IPointCollection& points,
                  std::uint32_t count,
                  ComPtr<IPoint>& scratch,
                  bool aware,
                  CDirShapeIm& shape,
                  std::uint32_t at)
{
    ComPtr<IVertexAccess> bulk;
    if (SUCCEEDED(points.QueryInterface(IidOf<IVertexAccess>(), bulk.PutVoid())) && bulk)
    {
        std::vector<SPointF64> xy(count);
        const auto n = static_cast<std::int32_t>(count);
        if (aware)
        {
            std::vector<WKSPointZ> read(count);
            Ensure(SUCCEEDED(bulk->QueryWKSPointZs(0, n, read.data())));
            std::vector<double> z(count);
            for (std::uint32_t i = 0; i < count; ++i)
            {
                xy[i] = SPointF64{read[i].X, read[i].Y};
                z[i] = read[i].Z;
            }
            shape.SetPoints(at, xy.data(), count);
            shape.SetValues(at, z.data(), count);
            return;
        }
        std::vector<WKSPoint> read(count);
        Ensure(SUCCEEDED(bulk->QueryWKSPoints(0, n, read.data())));
        for (std::uint32_t i = 0; i < count; ++i)
            xy[i] = SPointF64{read[i].X, read[i].Y};
        shape.SetPoints(at, xy.data(), count);
        return;
    }
    if (!scratch)
        Ensure(SUCCEEDED(
            rovadel::network::detail::CreateHostObject(rovadel::host::ids::CLSID_Point, scratch)));
    for (std::uint32_t i = 0; i < count; ++i)
    {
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
    Ensure(SUCCEEDED(points.get_PointCount(&count)) && count >= 0);
    return static_cast<std::uint32_t>(count);
}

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
    const bool aware = zAware == VARIANT_TRUE;

    if (geometryType == rovadel::host::kGeometryPoint)
    {
        BuildPoint(geometry, aware, shape);
        return 1;
    }
    const std::uint32_t shapeType = ShapeTypeOf(geometryType);
    ComPtr<IPoint> scratch;
    CMyUnkPtr<CDirShapeIm> built = MakeMyUnk<CDirShapeIm>(aware);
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
    const std::uint32_t n = PointCountOf(*points);
    built->SetPointCount(n);

    std::int32_t partCount = 1;
    ComPtr<IPartCollection> parts;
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
        EnsureImplemented(c != 0);
        built->SetPartPointCount(static_cast<std::uint32_t>(k), c);
        EnsureImplemented(c <= n - written);
        CopyVertices(*partPoints, c, scratch, aware, *built, written);
        written += c;
    }
    EnsureImplemented(written == n);
    shape = std::move(built);
    return 1;
}
