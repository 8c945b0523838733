#include "geometry/PointObject.h"

#include <cmath>
#include <limits>

namespace rovadel::host::detail
{
namespace
{
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
}

PointObject::PointObject() : ShapeObject(kGeometryPoint), m_pending{kNaN, kNaN} {}

void* PointObject::FindInterface(REFIID iid) noexcept
{
    if (void* p = ComObject::FindInterface(iid))
        return p;
    if (void* p = Offer<IPersist, IPersistStream>(iid))
        return p;
    return Offer<IGeometry, IPoint>(iid);
}

ComPtr<IClone> PointObject::NewSameKind()
{
    return ComPtr<IClone>(MakeObject<PointObject>().Get());
}

Vertex& PointObject::Coordinates()
{
    if (m_shape.vertices.empty())
        m_shape.vertices.push_back(m_pending);
    return m_shape.vertices.front();
}

HRESULT PointObject::QueryCoords(double* x, double* y)
{
    if (x == nullptr || y == nullptr)
        return E_POINTER;
    const Vertex& v = m_shape.vertices.empty() ? m_pending : m_shape.vertices.front();
    *x = v.x;
    *y = v.y;
    return S_OK;
}

HRESULT PointObject::PutCoords(double x, double y)
{
    return rovadel::com::RunAtBoundary(
        [&]
        {
            Vertex& v = Coordinates();
            v.x = x;
            v.y = y;
        });
}

HRESULT PointObject::get_X(double* x)
{
    double y = 0;
    return x == nullptr ? E_POINTER : QueryCoords(x, &y);
}

HRESULT PointObject::put_X(double x)
{
    return rovadel::com::RunAtBoundary([&] { Coordinates().x = x; });
}

HRESULT PointObject::get_Y(double* y)
{
    double x = 0;
    return y == nullptr ? E_POINTER : QueryCoords(&x, y);
}

HRESULT PointObject::put_Y(double y)
{
    return rovadel::com::RunAtBoundary([&] { Coordinates().y = y; });
}

HRESULT PointObject::get_Z(double* z)
{
    if (z == nullptr)
        return E_POINTER;
    *z = m_shape.vertices.empty() ? m_pending.z : m_shape.vertices.front().z;
    return S_OK;
}

HRESULT PointObject::put_Z(double z)
{
    (m_shape.vertices.empty() ? m_pending : m_shape.vertices.front()).z = z;
    return S_OK;
}

HRESULT PointObject::get_M(double* m)
{
    if (m == nullptr)
        return E_POINTER;
    *m = m_shape.vertices.empty() ? m_pending.m : m_shape.vertices.front().m;
    return S_OK;
}

HRESULT PointObject::put_M(double m)
{
    (m_shape.vertices.empty() ? m_pending : m_shape.vertices.front()).m = m;
    return S_OK;
}
} // namespace rovadel::host::detail
