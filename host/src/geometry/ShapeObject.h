#pragma once

// ShapeObject<Interfaces...>: the common implementation of the vertex-based geometries (points,
// multipoints, paths, polylines, rings, polygons): IGeometry, IZAware, IMAware and IClone over
// one Shape.

#include "geometry/Projection.h"
#include "geometry/Shape.h"
#include "host/ComObject.h"
#include "host/geometry/Envelope.h"
#include "host/geometry/GeometryFactory.h"
#include "host/geometry/Point.h"
#include "platform/com/Boundary.h"

#include <limits>
#include <utility>

namespace rovadel::host::detail
{
// The face by which geometries of this library reach each other's coordinates.
class ShapeHolder
{
  public:
    virtual Shape& HeldShape() noexcept = 0;

  protected:
    ~ShapeHolder() = default;
};

// The private id under which our geometries answer their ShapeHolder face; it names no interface
// and is asked for by AsShapeHolder only.
inline constexpr IID kIidShapeHolder =
    rovadel::com::ParseGuid("048868DE-23A1-4DE3-A547-D87338FAABC4");

// The shape of one of our geometries, or null for anything else (held by the caller: the holder
// lives as long as object). Asked by id: a dynamic_cast across the geometries' many interfaces,
// in a shared library, compares type names and cost more than the vertex work it led to.
inline ShapeHolder* AsShapeHolder(IUnknown* object) noexcept
{
    void* holder = nullptr;
    if (object == nullptr || FAILED(object->QueryInterface(kIidShapeHolder, &holder)) ||
        holder == nullptr)
        return nullptr;
    object->Release();
    return static_cast<ShapeHolder*>(holder);
}

// Whether a geometry of type `source` may be assigned to or appended into one of type `target`.
bool CompatibleKinds(std::int32_t target, std::int32_t source) noexcept;

// Writes bounds, awareness and spatial reference into envelope.
HRESULT WriteEnvelope(const Bounds& bounds,
                      bool zAware,
                      bool mAware,
                      ISpatialReference* reference,
                      IEnvelope* envelope);

// Whether two spatial references (either may be null) are equal.
bool SameReference(ISpatialReference* a, ISpatialReference* b);

inline VARIANT_BOOL ToVariantBool(bool value) noexcept
{
    return value ? VARIANT_TRUE : VARIANT_FALSE;
}

template <class... Interfaces>
class ShapeObject : public ComObject<Interfaces...>, public ShapeHolder
{
  public:
    Shape& HeldShape() noexcept override { return m_shape; }

    // IGeometry
    HRESULT get_GeometryType(std::int32_t* type) override
    {
        if (type == nullptr)
            return E_POINTER;
        *type = m_shape.type;
        return S_OK;
    }
    HRESULT get_IsEmpty(VARIANT_BOOL* empty) override
    {
        if (empty == nullptr)
            return E_POINTER;
        *empty = ToVariantBool(m_shape.vertices.empty());
        return S_OK;
    }
    HRESULT SetEmpty() override
    {
        m_shape.Clear();
        return S_OK;
    }
    HRESULT get_SpatialReference(ISpatialReference** reference) override
    {
        if (reference == nullptr)
            return E_POINTER;
        return m_shape.reference.CopyTo(reference);
    }
    HRESULT putref_SpatialReference(ISpatialReference* reference) override
    {
        m_shape.reference = reference;
        return S_OK;
    }
    HRESULT Project(ISpatialReference* target) override
    {
        return rovadel::com::RunAtBoundary([&] { return ProjectShape(m_shape, target); });
    }
    HRESULT QueryEnvelope(IEnvelope* envelope) override
    {
        return rovadel::com::RunAtBoundary(
            [&]
            {
                return WriteEnvelope(ComputeBounds(m_shape), m_shape.zAware, m_shape.mAware,
                                     m_shape.reference.Get(), envelope);
            });
    }
    HRESULT get_Envelope(IEnvelope** envelope) override
    {
        if (envelope == nullptr)
            return E_POINTER;
        *envelope = nullptr;
        return rovadel::com::RunAtBoundary(
            [&]
            {
                ComPtr<IEnvelope> e = NewEnvelope();
                const HRESULT hr = QueryEnvelope(e.Get());
                if (SUCCEEDED(hr))
                    *envelope = e.Detach();
                return hr;
            });
    }

    // IZAware
    HRESULT get_ZAware(VARIANT_BOOL* aware) override
    {
        if (aware == nullptr)
            return E_POINTER;
        *aware = ToVariantBool(m_shape.zAware);
        return S_OK;
    }
    HRESULT put_ZAware(VARIANT_BOOL aware) override
    {
        m_shape.zAware = aware != VARIANT_FALSE;
        return S_OK;
    }
    HRESULT DropZs() override
    {
        for (Vertex& v : m_shape.vertices)
            v.z = 0.0;
        return S_OK;
    }

    // IMAware
    HRESULT get_MAware(VARIANT_BOOL* aware) override
    {
        if (aware == nullptr)
            return E_POINTER;
        *aware = ToVariantBool(m_shape.mAware);
        return S_OK;
    }
    HRESULT put_MAware(VARIANT_BOOL aware) override
    {
        m_shape.mAware = aware != VARIANT_FALSE;
        return S_OK;
    }
    HRESULT DropMs() override
    {
        for (Vertex& v : m_shape.vertices)
            v.m = std::numeric_limits<double>::quiet_NaN();
        return S_OK;
    }

    // IClone
    HRESULT Clone(IClone** copy) override
    {
        if (copy == nullptr)
            return E_POINTER;
        *copy = nullptr;
        return rovadel::com::RunAtBoundary(
            [&]
            {
                ComPtr<IClone> made = NewSameKind();
                AsShapeHolder(made.Get())->HeldShape() = m_shape;
                *copy = made.Detach();
            });
    }
    HRESULT Assign(IClone* source) override
    {
        if (source == nullptr)
            return E_POINTER;
        ShapeHolder* other = AsShapeHolder(source);
        if (other == nullptr || !CompatibleKinds(m_shape.type, other->HeldShape().type))
            return E_INVALIDARG;
        return rovadel::com::RunAtBoundary(
            [&]
            {
                const std::int32_t type = m_shape.type;
                Shape copy = other->HeldShape();
                copy.type = type;
                m_shape = std::move(copy);
            });
    }
    HRESULT IsEqual(IClone* other, VARIANT_BOOL* equal) override
    {
        if (equal == nullptr)
            return E_POINTER;
        *equal = VARIANT_FALSE;
        if (other == nullptr)
            return S_OK;
        return rovadel::com::RunAtBoundary(
            [&]
            {
                ShapeHolder* holder = AsShapeHolder(other);
                if (holder == nullptr)
                    return;
                const Shape& s = holder->HeldShape();
                *equal = ToVariantBool(s.type == m_shape.type && SameCoordinates(s, m_shape) &&
                                       SameReference(s.reference.Get(), m_shape.reference.Get()));
            });
    }
    HRESULT IsIdentical(IClone* other, VARIANT_BOOL* identical) override
    {
        if (identical == nullptr)
            return E_POINTER;
        *identical = ToVariantBool(other != nullptr && AsShapeHolder(other) == this);
        return S_OK;
    }

  protected:
    explicit ShapeObject(std::int32_t type) { m_shape.type = type; }

    // The holder face by its private id (before the refusals: it is no interface), then the
    // class's answer.
    void* AnswerInterface(REFIID iid) noexcept override
    {
        if (iid == kIidShapeHolder)
            return static_cast<ShapeHolder*>(this);
        return ComObject<Interfaces...>::AnswerInterface(iid);
    }

    // A new empty object of this object's class and kind.
    virtual ComPtr<IClone> NewSameKind() = 0;

    Shape m_shape;
};
} // namespace rovadel::host::detail

namespace rovadel::host::detail
{
// Writes v with the given awareness and spatial reference into point (empty when v is null).
HRESULT WriteVertexToPoint(
    const Vertex* v, bool zAware, bool mAware, ISpatialReference* reference, IPoint* point);
// Reads x, y, z, m of point; E_INVALIDARG for an empty point, E_POINTER for null.
HRESULT ReadVertexFromPoint(IPoint* point, Vertex& v);
} // namespace rovadel::host::detail
