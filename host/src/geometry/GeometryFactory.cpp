#include "host/geometry/GeometryFactory.h"

#include "CreatableClasses.h"
#include "geometry/EnvelopeObject.h"
#include "geometry/MultipartObject.h"
#include "geometry/PointObject.h"
#include "host/GeometryIds.h"
#include "platform/com/Boundary.h"
#include "platform/com/ClassFactory.h"

namespace rovadel::host
{
namespace
{
// A new object of the class, as IUnknown; null for a class id that is no geometry.
ComPtr<IUnknown> NewObject(REFCLSID clsid)
{
    if (clsid == ids::CLSID_Point)
        return ComPtr<IUnknown>(static_cast<IPoint*>(MakeObject<detail::PointObject>().Get()));
    if (clsid == ids::CLSID_Envelope)
        return ComPtr<IUnknown>(
            static_cast<IEnvelopeZM*>(MakeObject<detail::EnvelopeObject>().Get()));
    std::int32_t type = kGeometryNull;
    if (clsid == ids::CLSID_Multipoint)
        type = kGeometryMultipoint;
    else if (clsid == ids::CLSID_Polyline)
        type = kGeometryPolyline;
    else if (clsid == ids::CLSID_Polygon)
        type = kGeometryPolygon;
    else if (clsid == ids::CLSID_Path)
        type = kGeometryPath;
    if (type == kGeometryNull)
        return nullptr;
    detail::Shape shape;
    shape.type = type;
    return ComPtr<IUnknown>(detail::NewMultipart(std::move(shape)).Get());
}
} // namespace

HRESULT CreateGeometryObject(REFCLSID clsid, REFIID iid, void** out)
{
    if (out == nullptr)
        return E_POINTER;
    *out = nullptr;
    return rovadel::com::RunAtBoundary(
        [&]() -> HRESULT
        {
            ComPtr<IUnknown> made = NewObject(clsid);
            if (!made)
                return CLASS_E_CLASSNOTAVAILABLE;
            return made->QueryInterface(iid, out);
        });
}

namespace
{
// The creation routine of a registered geometry class.
template <const CLSID* clsid> HRESULT CreateClass(IUnknown* outer, REFIID riid, void** ppv)
{
    if (ppv == nullptr)
        return E_POINTER;
    *ppv = nullptr;
    if (outer != nullptr)
        return CLASS_E_NOAGGREGATION;
    return CreateGeometryObject(*clsid, riid, ppv);
}

constexpr detail::CreatableClass kClasses[] = {
    {&ids::CLSID_Point, u"Host.Point", CreateClass<&ids::CLSID_Point>},
    {&ids::CLSID_Multipoint, u"Host.Multipoint", CreateClass<&ids::CLSID_Multipoint>},
    {&ids::CLSID_Polyline, u"Host.Polyline", CreateClass<&ids::CLSID_Polyline>},
    {&ids::CLSID_Envelope, u"Host.Envelope", CreateClass<&ids::CLSID_Envelope>},
    {&ids::CLSID_Polygon, u"Host.Polygon", CreateClass<&ids::CLSID_Polygon>},
};
} // namespace

HRESULT RegisterGeometryClasses() { return detail::RegisterMissingClasses(kClasses); }

void UnregisterGeometryClasses() { detail::UnregisterClasses(kClasses); }

ComPtr<IPoint> NewPoint() { return ComPtr<IPoint>(MakeObject<detail::PointObject>().Get()); }

ComPtr<IPoint> NewPoint(double x, double y)
{
    ComPtr<IPoint> p = NewPoint();
    p->PutCoords(x, y);
    return p;
}

ComPtr<IEnvelope> NewEnvelope()
{
    return ComPtr<IEnvelope>(MakeObject<detail::EnvelopeObject>().Get());
}

namespace
{
ComPtr<IGeometry> NewOfType(std::int32_t type)
{
    detail::Shape shape;
    shape.type = type;
    return detail::NewMultipart(std::move(shape));
}
} // namespace

ComPtr<IGeometry> NewPolyline() { return NewOfType(kGeometryPolyline); }

ComPtr<IGeometry> NewMultipoint() { return NewOfType(kGeometryMultipoint); }

ComPtr<IGeometry> NewPolygon() { return NewOfType(kGeometryPolygon); }

HRESULT BuildGeometry(std::int32_t geometryType,
                      const std::vector<std::vector<Vertex>>& parts,
                      bool zAware,
                      bool mAware,
                      ISpatialReference* reference,
                      IGeometry** out)
{
    if (out == nullptr)
        return E_POINTER;
    *out = nullptr;
    if (geometryType != kGeometryPoint && geometryType != kGeometryMultipoint &&
        geometryType != kGeometryPolyline && geometryType != kGeometryPolygon)
        return E_INVALIDARG;
    return rovadel::com::RunAtBoundary(
        [&]() -> HRESULT
        {
            detail::Shape shape;
            shape.type = geometryType;
            shape.zAware = zAware;
            shape.mAware = mAware;
            shape.reference = reference;
            for (const auto& part : parts)
            {
                if (part.empty())
                    continue;
                if (shape.HasParts())
                    shape.partStarts.push_back(shape.vertices.size());
                shape.vertices.insert(shape.vertices.end(), part.begin(), part.end());
            }
            if (geometryType == kGeometryPoint && shape.vertices.size() > 1)
                return E_INVALIDARG;
            *out = detail::NewGeometry(std::move(shape)).Detach();
            return S_OK;
        });
}

namespace detail
{
ComPtr<IGeometry> NewGeometry(Shape shape)
{
    if (shape.type != kGeometryPoint)
        return NewMultipart(std::move(shape));
    ComPtr<PointObject> p = MakeObject<PointObject>();
    p->HeldShape() = std::move(shape);
    return ComPtr<IGeometry>(static_cast<IPoint*>(p.Get()));
}
} // namespace detail
} // namespace rovadel::host
