#include "geometry/EnvelopeObject.h"

#include "geometry/Projection.h"
#include "geometry/ShapeObject.h"
#include "geometry/SpatialReferenceObject.h"
#include "platform/com/Boundary.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace rovadel::host::detail
{
namespace
{
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

void MakeEmpty(Bounds& b)
{
    b.empty = true;
    b.xmin = b.ymin = b.xmax = b.ymax = kNaN;
}

void Recheck(Bounds& b)
{
    b.empty = std::isnan(b.xmin) || std::isnan(b.ymin) || std::isnan(b.xmax) ||
              std::isnan(b.ymax) || b.xmin > b.xmax || b.ymin > b.ymax;
}

bool Same(double a, double b) { return a == b || (std::isnan(a) && std::isnan(b)); }

void WidenRange(double& lo, double& hi, double otherLo, double otherHi)
{
    if (std::isnan(otherLo) || std::isnan(otherHi))
        return;
    lo = std::isnan(lo) ? otherLo : std::min(lo, otherLo);
    hi = std::isnan(hi) ? otherHi : std::max(hi, otherHi);
}
} // namespace

EnvelopeObject::EnvelopeObject() { MakeEmpty(m_bounds); }

void* EnvelopeObject::FindInterface(REFIID iid) noexcept
{
    if (void* p = ComObject::FindInterface(iid))
        return p;
    if (void* p = Offer<IEnvelope, IEnvelopeZM>(iid))
        return p;
    if (void* p = Offer<IPersist, IPersistStream>(iid))
        return p;
    return Offer<IGeometry, IEnvelopeZM>(iid);
}

HRESULT EnvelopeObject::get_GeometryType(std::int32_t* type)
{
    if (type == nullptr)
        return E_POINTER;
    *type = kGeometryEnvelope;
    return S_OK;
}

HRESULT EnvelopeObject::get_IsEmpty(VARIANT_BOOL* empty)
{
    if (empty == nullptr)
        return E_POINTER;
    *empty = ToVariantBool(m_bounds.empty);
    return S_OK;
}

HRESULT EnvelopeObject::SetEmpty()
{
    MakeEmpty(m_bounds);
    m_bounds.zmin = m_bounds.zmax = m_bounds.mmin = m_bounds.mmax = kNaN;
    return S_OK;
}

HRESULT EnvelopeObject::get_SpatialReference(ISpatialReference** reference)
{
    if (reference == nullptr)
        return E_POINTER;
    return m_reference.CopyTo(reference);
}

HRESULT EnvelopeObject::putref_SpatialReference(ISpatialReference* reference)
{
    m_reference = reference;
    return S_OK;
}

HRESULT EnvelopeObject::Project(ISpatialReference* target)
{
    if (target == nullptr)
        return E_POINTER;
    return rovadel::com::RunAtBoundary(
        [&]() -> HRESULT
        {
            if (!m_bounds.empty)
            {
                Bounds b = m_bounds;
                const HRESULT hr =
                    ProjectBox(m_reference.Get(), target, b.xmin, b.ymin, b.xmax, b.ymax);
                if (FAILED(hr))
                    return hr;
                m_bounds = b;
            }
            else if (AsSpatialReferenceObject(target) == nullptr)
                return E_INVALIDARG;
            m_reference = target;
            return S_OK;
        });
}

HRESULT EnvelopeObject::QueryEnvelope(IEnvelope* envelope)
{
    if (envelope == nullptr)
        return E_POINTER;
    return rovadel::com::RunAtBoundary(
        [&] { return WriteEnvelope(m_bounds, m_zAware, m_mAware, m_reference.Get(), envelope); });
}

HRESULT EnvelopeObject::get_Envelope(IEnvelope** envelope)
{
    if (envelope == nullptr)
        return E_POINTER;
    *envelope = nullptr;
    return rovadel::com::RunAtBoundary(
        [&]() -> HRESULT
        {
            ComPtr<IEnvelope> e = NewEnvelope();
            const HRESULT hr = QueryEnvelope(e.Get());
            if (SUCCEEDED(hr))
                *envelope = e.Detach();
            return hr;
        });
}

HRESULT EnvelopeObject::GetBound(double Bounds::*field, double* value) const
{
    if (value == nullptr)
        return E_POINTER;
    *value = m_bounds.empty ? kNaN : m_bounds.*field;
    return S_OK;
}

HRESULT EnvelopeObject::SetBound(double Bounds::*field, double value)
{
    m_bounds.*field = value;
    Recheck(m_bounds);
    return S_OK;
}

HRESULT EnvelopeObject::get_XMin(double* value) { return GetBound(&Bounds::xmin, value); }
HRESULT EnvelopeObject::get_YMin(double* value) { return GetBound(&Bounds::ymin, value); }
HRESULT EnvelopeObject::get_XMax(double* value) { return GetBound(&Bounds::xmax, value); }
HRESULT EnvelopeObject::get_YMax(double* value) { return GetBound(&Bounds::ymax, value); }
HRESULT EnvelopeObject::put_XMin(double value) { return SetBound(&Bounds::xmin, value); }
HRESULT EnvelopeObject::put_YMin(double value) { return SetBound(&Bounds::ymin, value); }
HRESULT EnvelopeObject::put_XMax(double value) { return SetBound(&Bounds::xmax, value); }
HRESULT EnvelopeObject::put_YMax(double value) { return SetBound(&Bounds::ymax, value); }

HRESULT EnvelopeObject::PutCoords(double xmin, double ymin, double xmax, double ymax)
{
    m_bounds.xmin = xmin;
    m_bounds.ymin = ymin;
    m_bounds.xmax = xmax;
    m_bounds.ymax = ymax;
    Recheck(m_bounds);
    if (m_bounds.empty)
        MakeEmpty(m_bounds);
    return S_OK;
}

HRESULT EnvelopeObject::QueryCoords(double* xmin, double* ymin, double* xmax, double* ymax)
{
    if (xmin == nullptr || ymin == nullptr || xmax == nullptr || ymax == nullptr)
        return E_POINTER;
    GetBound(&Bounds::xmin, xmin);
    GetBound(&Bounds::ymin, ymin);
    GetBound(&Bounds::xmax, xmax);
    GetBound(&Bounds::ymax, ymax);
    return S_OK;
}

HRESULT EnvelopeObject::get_Width(double* value)
{
    if (value == nullptr)
        return E_POINTER;
    *value = m_bounds.empty ? 0.0 : m_bounds.xmax - m_bounds.xmin;
    return S_OK;
}

HRESULT EnvelopeObject::get_Height(double* value)
{
    if (value == nullptr)
        return E_POINTER;
    *value = m_bounds.empty ? 0.0 : m_bounds.ymax - m_bounds.ymin;
    return S_OK;
}

HRESULT EnvelopeObject::Union(IEnvelope* other)
{
    if (other == nullptr)
        return E_POINTER;
    ComPtr<IEnvelopeZM> zm;
    HRESULT hr = other->QueryInterface(IidOf<IEnvelopeZM>(), zm.PutVoid());
    Bounds o;
    if (SUCCEEDED(hr))
    {
        VARIANT_BOOL empty = VARIANT_TRUE;
        hr = zm->get_IsEmpty(&empty);
        if (SUCCEEDED(hr) && empty != VARIANT_FALSE)
            return S_OK;
        if (SUCCEEDED(hr))
            hr = zm->QueryCoords(&o.xmin, &o.ymin, &o.xmax, &o.ymax);
        if (SUCCEEDED(hr))
            hr = zm->QueryZRange(&o.zmin, &o.zmax);
        if (SUCCEEDED(hr))
            hr = zm->QueryMRange(&o.mmin, &o.mmax);
    }
    if (FAILED(hr))
        return hr;
    if (m_bounds.empty)
    {
        m_bounds.xmin = o.xmin;
        m_bounds.ymin = o.ymin;
        m_bounds.xmax = o.xmax;
        m_bounds.ymax = o.ymax;
    }
    else
    {
        m_bounds.xmin = std::min(m_bounds.xmin, o.xmin);
        m_bounds.ymin = std::min(m_bounds.ymin, o.ymin);
        m_bounds.xmax = std::max(m_bounds.xmax, o.xmax);
        m_bounds.ymax = std::max(m_bounds.ymax, o.ymax);
    }
    Recheck(m_bounds);
    WidenRange(m_bounds.zmin, m_bounds.zmax, o.zmin, o.zmax);
    WidenRange(m_bounds.mmin, m_bounds.mmax, o.mmin, o.mmax);
    return S_OK;
}

HRESULT EnvelopeObject::QueryZRange(double* zmin, double* zmax)
{
    if (zmin == nullptr || zmax == nullptr)
        return E_POINTER;
    *zmin = m_bounds.zmin;
    *zmax = m_bounds.zmax;
    return S_OK;
}

HRESULT EnvelopeObject::PutZRange(double zmin, double zmax)
{
    m_bounds.zmin = zmin;
    m_bounds.zmax = zmax;
    return S_OK;
}

HRESULT EnvelopeObject::QueryMRange(double* mmin, double* mmax)
{
    if (mmin == nullptr || mmax == nullptr)
        return E_POINTER;
    *mmin = m_bounds.mmin;
    *mmax = m_bounds.mmax;
    return S_OK;
}

HRESULT EnvelopeObject::PutMRange(double mmin, double mmax)
{
    m_bounds.mmin = mmin;
    m_bounds.mmax = mmax;
    return S_OK;
}

HRESULT EnvelopeObject::get_ZAware(VARIANT_BOOL* aware)
{
    if (aware == nullptr)
        return E_POINTER;
    *aware = ToVariantBool(m_zAware);
    return S_OK;
}

HRESULT EnvelopeObject::put_ZAware(VARIANT_BOOL aware)
{
    m_zAware = aware != VARIANT_FALSE;
    return S_OK;
}

HRESULT EnvelopeObject::DropZs()
{
    m_bounds.zmin = m_bounds.zmax = kNaN;
    return S_OK;
}

HRESULT EnvelopeObject::get_MAware(VARIANT_BOOL* aware)
{
    if (aware == nullptr)
        return E_POINTER;
    *aware = ToVariantBool(m_mAware);
    return S_OK;
}

HRESULT EnvelopeObject::put_MAware(VARIANT_BOOL aware)
{
    m_mAware = aware != VARIANT_FALSE;
    return S_OK;
}

HRESULT EnvelopeObject::DropMs()
{
    m_bounds.mmin = m_bounds.mmax = kNaN;
    return S_OK;
}

HRESULT EnvelopeObject::Clone(IClone** copy)
{
    if (copy == nullptr)
        return E_POINTER;
    *copy = nullptr;
    return rovadel::com::RunAtBoundary(
        [&]
        {
            ComPtr<EnvelopeObject> made = MakeObject<EnvelopeObject>();
            made->m_bounds = m_bounds;
            made->m_zAware = m_zAware;
            made->m_mAware = m_mAware;
            made->m_reference = m_reference;
            *copy = static_cast<IClone*>(made.Detach());
        });
}

HRESULT EnvelopeObject::Assign(IClone* source)
{
    if (source == nullptr)
        return E_POINTER;
    auto* other = dynamic_cast<EnvelopeObject*>(source);
    if (other == nullptr)
        return E_INVALIDARG;
    m_bounds = other->m_bounds;
    m_zAware = other->m_zAware;
    m_mAware = other->m_mAware;
    m_reference = other->m_reference;
    return S_OK;
}

HRESULT EnvelopeObject::IsEqual(IClone* other, VARIANT_BOOL* equal)
{
    if (equal == nullptr)
        return E_POINTER;
    *equal = VARIANT_FALSE;
    auto* o = other != nullptr ? dynamic_cast<EnvelopeObject*>(other) : nullptr;
    if (o == nullptr)
        return S_OK;
    return rovadel::com::RunAtBoundary(
        [&]
        {
            const Bounds& a = m_bounds;
            const Bounds& b = o->m_bounds;
            const bool sameXY =
                a.empty == b.empty && (a.empty || (a.xmin == b.xmin && a.ymin == b.ymin &&
                                                   a.xmax == b.xmax && a.ymax == b.ymax));
            *equal = ToVariantBool(sameXY && Same(a.zmin, b.zmin) && Same(a.zmax, b.zmax) &&
                                   Same(a.mmin, b.mmin) && Same(a.mmax, b.mmax) &&
                                   m_zAware == o->m_zAware && m_mAware == o->m_mAware &&
                                   SameReference(m_reference.Get(), o->m_reference.Get()));
        });
}

HRESULT EnvelopeObject::IsIdentical(IClone* other, VARIANT_BOOL* identical)
{
    if (identical == nullptr)
        return E_POINTER;
    *identical = ToVariantBool(other != nullptr && dynamic_cast<EnvelopeObject*>(other) == this);
    return S_OK;
}
} // namespace rovadel::host::detail
