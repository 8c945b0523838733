#include "geometry/ShapeObject.h"

#include "geometry/PointObject.h"
#include "geometry/SpatialReferenceObject.h"

namespace rovadel::host::detail
{
namespace
{
enum class Family
{
    Point,
    Multipoint,
    Line,
    Area,
    Other
};

Family FamilyOf(std::int32_t type)
{
    switch (type)
    {
    case kGeometryPoint:
        return Family::Point;
    case kGeometryMultipoint:
        return Family::Multipoint;
    case kGeometryPolyline:
    case kGeometryPath:
        return Family::Line;
    case kGeometryPolygon:
    case kGeometryRing:
        return Family::Area;
    default:
        return Family::Other;
    }
}
} // namespace

bool CompatibleKinds(std::int32_t target, std::int32_t source) noexcept
{
    const Family t = FamilyOf(target);
    const Family s = FamilyOf(source);
    if (t == Family::Multipoint && s == Family::Point)
        return true;
    return t != Family::Other && t == s;
}

HRESULT WriteEnvelope(const Bounds& bounds,
                      bool zAware,
                      bool mAware,
                      ISpatialReference* reference,
                      IEnvelope* envelope)
{
    if (envelope == nullptr)
        return E_POINTER;
    ComPtr<IEnvelopeZM> zm;
    HRESULT hr = envelope->QueryInterface(IidOf<IEnvelopeZM>(), zm.PutVoid());
    if (FAILED(hr))
        return hr;
    if (bounds.empty)
        hr = zm->SetEmpty();
    else
        hr = zm->PutCoords(bounds.xmin, bounds.ymin, bounds.xmax, bounds.ymax);
    if (SUCCEEDED(hr))
        hr = zm->PutZRange(bounds.zmin, bounds.zmax);
    if (SUCCEEDED(hr))
        hr = zm->PutMRange(bounds.mmin, bounds.mmax);
    if (SUCCEEDED(hr))
        hr = zm->putref_SpatialReference(reference);
    ComPtr<IZAware> z;
    if (SUCCEEDED(hr) && SUCCEEDED(envelope->QueryInterface(IidOf<IZAware>(), z.PutVoid())))
        hr = z->put_ZAware(ToVariantBool(zAware));
    ComPtr<IMAware> m;
    if (SUCCEEDED(hr) && SUCCEEDED(envelope->QueryInterface(IidOf<IMAware>(), m.PutVoid())))
        hr = m->put_MAware(ToVariantBool(mAware));
    return hr;
}

bool SameReference(ISpatialReference* a, ISpatialReference* b)
{
    if (a == b)
        return true;
    if (a == nullptr || b == nullptr)
        return false;
    SpatialReferenceObject* sa = AsSpatialReferenceObject(a);
    SpatialReferenceObject* sb = AsSpatialReferenceObject(b);
    return sa != nullptr && sb != nullptr && sa->SameSystem(*sb);
}

HRESULT WriteVertexToPoint(
    const Vertex* v, bool zAware, bool mAware, ISpatialReference* reference, IPoint* point)
{
    if (point == nullptr)
        return E_POINTER;
    if (ShapeHolder* holder = AsShapeHolder(point))
    {
        Shape& s = holder->HeldShape();
        if (s.type == kGeometryPoint)
        {
            s.vertices.clear();
            if (v != nullptr)
                s.vertices.push_back(*v);
            s.zAware = zAware;
            s.mAware = mAware;
            s.reference = reference;
            return S_OK;
        }
    }
    // A point of another implementation: through its interfaces.
    HRESULT hr = v == nullptr ? point->SetEmpty() : point->PutCoords(v->x, v->y);
    if (SUCCEEDED(hr) && v != nullptr)
        hr = point->put_Z(v->z);
    if (SUCCEEDED(hr) && v != nullptr)
        hr = point->put_M(v->m);
    if (SUCCEEDED(hr))
        hr = point->putref_SpatialReference(reference);
    ComPtr<IZAware> z;
    if (SUCCEEDED(hr) && SUCCEEDED(point->QueryInterface(IidOf<IZAware>(), z.PutVoid())))
        hr = z->put_ZAware(ToVariantBool(zAware));
    ComPtr<IMAware> m;
    if (SUCCEEDED(hr) && SUCCEEDED(point->QueryInterface(IidOf<IMAware>(), m.PutVoid())))
        hr = m->put_MAware(ToVariantBool(mAware));
    return hr;
}

HRESULT ReadVertexFromPoint(IPoint* point, Vertex& v)
{
    if (point == nullptr)
        return E_POINTER;
    VARIANT_BOOL empty = VARIANT_TRUE;
    HRESULT hr = point->get_IsEmpty(&empty);
    if (FAILED(hr))
        return hr;
    if (empty != VARIANT_FALSE)
        return E_INVALIDARG;
    hr = point->QueryCoords(&v.x, &v.y);
    if (SUCCEEDED(hr))
        hr = point->get_Z(&v.z);
    if (SUCCEEDED(hr))
        hr = point->get_M(&v.m);
    return hr;
}
} // namespace rovadel::host::detail
