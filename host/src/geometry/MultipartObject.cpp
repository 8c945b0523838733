/*
 * Implements one COM object for multipoints, polylines, polygons, paths and rings, each held as a
 * Shape: a flat vertex list with the start index of each part. The shape's type decides which
 * interfaces the object admits to and whether an index counts parts or points. Methods check
 * pointers and ranges first, then convert between vertices and points or pass the shape to free
 * functions for curve work. Growing the vertex list and making new objects happens inside
 * RunAtBoundary. Parts and subcurves are copied into shapes of their own and wrapped by
 * NewMultipart, so editing them does not change their source.
 */
#include "geometry/MultipartObject.h"

#include "geometry/PointObject.h"

#include <cmath>

namespace rovadel::host::detail
{
namespace
{
// Whether [index, index + count) lies within 0..size.
bool ValidRange(std::int32_t index, std::int32_t count, std::size_t size)
{
    // The signs are tested before the casts, which would turn a negative number into a huge one,
    // and the sum is formed in size_t, where two int32 values cannot overflow. With size 5, index
    // 3 and count 2 pass, as do index 5 and count 0; index 3 and count 3 fail.
    return index >= 0 && count >= 0 &&
           static_cast<std::size_t>(index) + static_cast<std::size_t>(count) <= size;
}

std::int32_t PartKindOf(std::int32_t type)
{
    return type == kGeometryPolygon ? kGeometryRing : kGeometryPath;
}
} // namespace

ComPtr<IGeometry> NewMultipart(Shape shape)
{
    // The type is read for the constructor before the shape is moved from. Both carry the same
    // type, on which FindInterface relies.
    ComPtr<MultipartObject> made = MakeObject<MultipartObject>(shape.type);
    made->HeldShape() = std::move(shape);
    return ComPtr<IGeometry>(static_cast<ICurve*>(made.Get()));
}

MultipartObject::MultipartObject(std::int32_t type) : ShapeObject(type) {}

bool MultipartObject::IsLine() const noexcept
{
    return m_shape.type == kGeometryPolyline || m_shape.type == kGeometryPath;
}

void* MultipartObject::FindInterface(REFIID iid) noexcept
{
    const std::int32_t type = m_shape.type;
    const bool hasParts = type == kGeometryPolyline || type == kGeometryPolygon;
    // The refusals come before the lookups below because the class implements all these interfaces
    // for every type. Polygons, rings and multipoints must not answer as curves.
    if (iid == IidOf<ICurve>() || iid == IidOf<ICurve3D>() || iid == IidOf<IMeasures>())
        if (!IsLine())
            return nullptr;
    if (iid == IidOf<IPartCollection>() && !hasParts)
        return nullptr;
    // A multipoint is a geometry collection, with its points as members, but not a part
    // collection. Single paths and rings are neither.
    if (iid == IidOf<IGeometryCollection>() && !hasParts && type != kGeometryMultipoint)
        return nullptr;
    if ((iid == IidOf<IVertexReduction>() || iid == IidOf<IVertexReduction3D>()) &&
        type == kGeometryMultipoint)
        return nullptr;
    // The base class is asked first; the two offers below cover what it does not answer.
    if (void* p = ComObject::FindInterface(iid))
        return p;
    if (void* p = Offer<IGeometry, ICurve>(iid))
        return p;
    return Offer<IPointCollection, IVertexAccess>(iid);
}

const CLSID& MultipartObject::ObjectClassId() const noexcept
{
    switch (m_shape.type)
    {
    case kGeometryMultipoint:
        return ids::CLSID_Multipoint;
    case kGeometryPolyline:
        return ids::CLSID_Polyline;
    case kGeometryPolygon:
        return ids::CLSID_Polygon;
    // Paths and rings both end up here.
    default:
        return ids::CLSID_Path;
    }
}

ComPtr<IClone> MultipartObject::NewSameKind()
{
    // Hands over the type only; vertices, awareness and reference are not copied here.
    return ComPtr<IClone>(MakeObject<MultipartObject>(m_shape.type).Get());
}

// ---- point collection ---------------------------------------------------------------------------

HRESULT MultipartObject::get_PointCount(std::int32_t* count)
{
    if (count == nullptr)
        return E_POINTER;
    *count = static_cast<std::int32_t>(m_shape.vertices.size());
    return S_OK;
}

HRESULT MultipartObject::get_Point(std::int32_t i, IPoint** point)
{
    if (point == nullptr)
        return E_POINTER;
    *point = nullptr;
    if (!ValidRange(i, 1, m_shape.vertices.size()))
        return E_INVALIDARG;
    return rovadel::com::RunAtBoundary(
        [&]() -> HRESULT
        {
            ComPtr<IPoint> p = NewPoint();
            // The caller's pointer is set only once the new point has been filled. On failure it
            // stays null and the point is released with p.
            const HRESULT hr = QueryPoint(i, p.Get());
            if (SUCCEEDED(hr))
                *point = p.Detach();
            return hr;
        });
}

HRESULT MultipartObject::QueryPoint(std::int32_t i, IPoint* point)
{
    if (point == nullptr)
        return E_POINTER;
    if (!ValidRange(i, 1, m_shape.vertices.size()))
        return E_INVALIDARG;
    return rovadel::com::RunAtBoundary(
        [&]
        {
            // The shape's awareness and reference go along with the vertex, so the point is
            // written with the settings of the whole shape.
            return WriteVertexToPoint(&m_shape.vertices[static_cast<std::size_t>(i)],
                                      m_shape.zAware, m_shape.mAware, m_shape.reference.Get(),
                                      point);
        });
}

HRESULT MultipartObject::UpdatePoint(std::int32_t i, IPoint* point)
{
    if (point == nullptr)
        return E_POINTER;
    if (!ValidRange(i, 1, m_shape.vertices.size()))
        return E_INVALIDARG;
    // Read into a local first, so a point that cannot be read leaves the stored vertex as it was.
    Vertex v;
    const HRESULT hr = ReadVertexFromPoint(point, v);
    if (SUCCEEDED(hr))
        m_shape.vertices[static_cast<std::size_t>(i)] = v;
    return hr;
}

HRESULT MultipartObject::AddPoint(IPoint* point)
{
    if (point == nullptr)
        return E_POINTER;
    Vertex v;
    const HRESULT hr = ReadVertexFromPoint(point, v);
    if (FAILED(hr))
        return hr;
    return rovadel::com::RunAtBoundary(
        [&]
        {
            // Must run before the vertex is added, so that there is a part for it to belong to.
            // New points go to the end of the last part.
            m_shape.EnsureLastPart();
            m_shape.vertices.push_back(v);
        });
}

HRESULT MultipartObject::AddPointCollection(IPointCollection* other)
{
    if (other == nullptr)
        return E_POINTER;
    return rovadel::com::RunAtBoundary(
        [&]() -> HRESULT
        {
            // A copy is needed because other may be this very object, and a vector must not insert
            // a range of its own elements. It also means that a failure halfway through reading
            // leaves the shape unchanged.
            std::vector<Vertex> added;
            if (ShapeHolder* holder = AsShapeHolder(other))
                added = holder->HeldShape().vertices;
            else
            {
                std::int32_t n = 0;
                HRESULT hr = other->get_PointCount(&n);
                if (FAILED(hr))
                    return hr;
                // For collections that hold no Shape of their own. One point is reused for all
                // reads instead of making one for each vertex.
                ComPtr<IPoint> scratch = NewPoint();
                for (std::int32_t i = 0; i < n; ++i)
                {
                    Vertex v;
                    hr = other->QueryPoint(i, scratch.Get());
                    if (SUCCEEDED(hr))
                        hr = ReadVertexFromPoint(scratch.Get(), v);
                    if (FAILED(hr))
                        return hr;
                    added.push_back(v);
                }
            }
            // Returns before EnsureLastPart, so adding an empty collection does not alter the
            // parts.
            if (added.empty())
                return S_OK;
            m_shape.EnsureLastPart();
            m_shape.vertices.insert(m_shape.vertices.end(), added.begin(), added.end());
            return S_OK;
        });
}

HRESULT MultipartObject::RemovePoints(std::int32_t index, std::int32_t count)
{
    if (!ValidRange(index, count, m_shape.vertices.size()))
        return E_INVALIDARG;
    return rovadel::com::RunAtBoundary(
        [&] {
            m_shape.RemoveVertices(static_cast<std::size_t>(index),
                                   static_cast<std::size_t>(count));
        });
}

HRESULT MultipartObject::QueryWKSPoints(std::int32_t index, std::int32_t count, WKSPoint* points)
{
    if (points == nullptr)
        return E_POINTER;
    if (!ValidRange(index, count, m_shape.vertices.size()))
        return E_INVALIDARG;
    // The caller's array must have room for count entries. The range was checked as a whole, so
    // the loop needs no test of its own.
    for (std::int32_t k = 0; k < count; ++k)
    {
        const Vertex& v = m_shape.vertices[static_cast<std::size_t>(index + k)];
        points[k] = WKSPoint{v.x, v.y};
    }
    return S_OK;
}

HRESULT MultipartObject::QueryWKSPointZs(std::int32_t index, std::int32_t count, WKSPointZ* points)
{
    if (points == nullptr)
        return E_POINTER;
    if (!ValidRange(index, count, m_shape.vertices.size()))
        return E_INVALIDARG;
    for (std::int32_t k = 0; k < count; ++k)
    {
        const Vertex& v = m_shape.vertices[static_cast<std::size_t>(index + k)];
        points[k] = WKSPointZ{v.x, v.y, v.z};
    }
    return S_OK;
}

HRESULT MultipartObject::AddWKSPoints(std::int32_t count, const WKSPoint* points)
{
    if (points == nullptr)
        return E_POINTER;
    if (count < 0)
        return E_INVALIDARG;
    // Adding nothing leaves the parts alone, as in AddPointCollection. A null array is refused
    // even with a count of 0, since the pointer is tested first.
    if (count == 0)
        return S_OK;
    return rovadel::com::RunAtBoundary(
        [&]
        {
            m_shape.EnsureLastPart();
            // Only X and Y are given; the remaining members of each Vertex keep their initial
            // values.
            for (std::int32_t k = 0; k < count; ++k)
                m_shape.vertices.push_back(Vertex{points[k].X, points[k].Y});
        });
}

// ---- parts --------------------------------------------------------------------------------------

HRESULT MultipartObject::get_PartCount(std::int32_t* count)
{
    if (count == nullptr)
        return E_POINTER;
    *count = static_cast<std::int32_t>(m_shape.PartCount());
    return S_OK;
}

HRESULT MultipartObject::PartGeometry(std::int32_t k, IGeometry** part)
{
    if (part == nullptr)
        return E_POINTER;
    *part = nullptr;
    return rovadel::com::RunAtBoundary(
        [&]() -> HRESULT
        {
            // A multipoint has no parts to cut out, so k counts points and the result is a new
            // point.
            if (m_shape.type == kGeometryMultipoint)
            {
                if (!ValidRange(k, 1, m_shape.vertices.size()))
                    return E_INVALIDARG;
                ComPtr<IPoint> p = NewPoint();
                const HRESULT hr = QueryPoint(k, p.Get());
                if (SUCCEEDED(hr))
                    *part = static_cast<IGeometry*>(p.Detach());
                return hr;
            }
            if (!ValidRange(k, 1, m_shape.PartCount()))
                return E_INVALIDARG;
            const auto index = static_cast<std::size_t>(k);
            Shape piece;
            piece.type = PartKindOf(m_shape.type);
            piece.zAware = m_shape.zAware;
            piece.mAware = m_shape.mAware;
            piece.reference = m_shape.reference;
            // The piece is one part that starts at its own vertex 0. PartEnd is exclusive: a part
            // from 4 to 9 gives five vertices, renumbered 0 to 4.
            piece.partStarts.push_back(0);
            piece.vertices.assign(
                m_shape.vertices.begin() + static_cast<std::ptrdiff_t>(m_shape.PartBegin(index)),
                m_shape.vertices.begin() + static_cast<std::ptrdiff_t>(m_shape.PartEnd(index)));
            *part = NewMultipart(std::move(piece)).Detach();
            return S_OK;
        });
}

HRESULT MultipartObject::get_Part(std::int32_t k, IGeometry** part)
{
    return PartGeometry(k, part);
}

HRESULT MultipartObject::get_GeometryCount(std::int32_t* count)
{
    // Must count the same things that PartGeometry indexes: points for a multipoint, parts
    // otherwise.
    if (count == nullptr)
        return E_POINTER;
    *count = static_cast<std::int32_t>(m_shape.type == kGeometryMultipoint ? m_shape.vertices.size()
                                                                           : m_shape.PartCount());
    return S_OK;
}

HRESULT MultipartObject::get_Geometry(std::int32_t k, IGeometry** part)
{
    return PartGeometry(k, part);
}

HRESULT MultipartObject::AddGeometry(IGeometry* geometry)
{
    if (geometry == nullptr)
        return E_POINTER;
    ShapeHolder* holder = AsShapeHolder(geometry);
    // Only objects that hold a Shape are accepted. There is no reading through the interface as in
    // AddPointCollection, because AppendParts needs the part structure.
    if (holder == nullptr || !CompatibleKinds(m_shape.type, holder->HeldShape().type))
        return E_INVALIDARG;
    return rovadel::com::RunAtBoundary([&] { m_shape.AppendParts(holder->HeldShape()); });
}

HRESULT MultipartObject::AddGeometryCollection(IGeometryCollection* other)
{
    if (other == nullptr)
        return E_POINTER;
    ShapeHolder* holder = AsShapeHolder(other);
    if (holder == nullptr || !CompatibleKinds(m_shape.type, holder->HeldShape().type))
        return E_INVALIDARG;
    return rovadel::com::RunAtBoundary([&] { m_shape.AppendParts(holder->HeldShape()); });
}

HRESULT MultipartObject::RemoveGeometries(std::int32_t index, std::int32_t count)
{
    // The members of a multipoint are its points, so the request is passed on with index and count
    // unchanged.
    if (m_shape.type == kGeometryMultipoint)
        return RemovePoints(index, count);
    if (!ValidRange(index, count, m_shape.PartCount()))
        return E_INVALIDARG;
    // Needed before last is computed: a count of 0 would put last before first, and at index 0 it
    // would wrap around to a huge number.
    if (count == 0)
        return S_OK;
    const auto first = static_cast<std::size_t>(index);
    // Parts lie one after another in the vertex list, so a run of them is one vertex range. Index
    // 2 and count 3 give last = 4, and the range goes from the start of part 2 to the end of part
    // 4.
    const auto last = static_cast<std::size_t>(index + count) - 1;
    const std::size_t begin = m_shape.PartBegin(first);
    return rovadel::com::RunAtBoundary(
        [&] { m_shape.RemoveVertices(begin, m_shape.PartEnd(last) - begin); });
}

// ---- curve --------------------------------------------------------------------------------------

HRESULT MultipartObject::get_Length(double* length)
{
    if (length == nullptr)
        return E_POINTER;
    *length = Length(m_shape, false);
    return S_OK;
}

HRESULT MultipartObject::get_Length3D(double* length)
{
    if (length == nullptr)
        return E_POINTER;
    *length = Length(m_shape, true);
    return S_OK;
}

HRESULT MultipartObject::QueryFromPoint(IPoint* point)
{
    // The first vertex of the first part. An empty shape passes a null vertex, as front() must not
    // be called on an empty vector.
    return rovadel::com::RunAtBoundary(
        [&]
        {
            return WriteVertexToPoint(
                m_shape.vertices.empty() ? nullptr : &m_shape.vertices.front(), m_shape.zAware,
                m_shape.mAware, m_shape.reference.Get(), point);
        });
}

HRESULT MultipartObject::QueryToPoint(IPoint* point)
{
    // The counterpart of QueryFromPoint: the last vertex of the last part, or null when there is
    // none.
    return rovadel::com::RunAtBoundary(
        [&]
        {
            return WriteVertexToPoint(m_shape.vertices.empty() ? nullptr : &m_shape.vertices.back(),
                                      m_shape.zAware, m_shape.mAware, m_shape.reference.Get(),
                                      point);
        });
}

HRESULT MultipartObject::PointAlong(
    std::int32_t extension, double distance, VARIANT_BOOL asRatio, bool in3D, IPoint* point)
{
    if (point == nullptr)
        return E_POINTER;
    // Only positions on the curve itself are supported; any other extension mode is refused.
    if (extension != kExtendNone)
        return E_INVALIDARG;
    return rovadel::com::RunAtBoundary(
        [&]
        {
            // Handled apart so that the search along the curve starts with at least one vertex.
            if (m_shape.vertices.empty())
                return WriteVertexToPoint(nullptr, m_shape.zAware, m_shape.mAware,
                                          m_shape.reference.Get(), point);
            // A ratio is taken of the length in the same dimension in which the distance is then
            // measured. On a curve of length 200, a ratio of 0.25 gives 50.
            const double d = asRatio != VARIANT_FALSE ? distance * Length(m_shape, in3D) : distance;
            // The qualifier is required: without it the name would find this member function
            // instead of the free one. The same holds for SetMsBetween and Generalize below.
            const Vertex v = detail::PointAlong(m_shape, d, in3D);
            return WriteVertexToPoint(&v, m_shape.zAware, m_shape.mAware, m_shape.reference.Get(),
                                      point);
        });
}

HRESULT MultipartObject::QueryPointAlong(std::int32_t extension,
                                         double distance,
                                         VARIANT_BOOL asRatio,
                                         IPoint* point)
{
    return PointAlong(extension, distance, asRatio, false, point);
}

HRESULT MultipartObject::QueryPointAlong3D(std::int32_t extension,
                                           double distance,
                                           VARIANT_BOOL asRatio,
                                           IPoint* point)
{
    return PointAlong(extension, distance, asRatio, true, point);
}

HRESULT
MultipartObject::Subcurve(double from, double to, VARIANT_BOOL asRatio, bool in3D, ICurve** piece)
{
    if (piece == nullptr)
        return E_POINTER;
    *piece = nullptr;
    return rovadel::com::RunAtBoundary(
        [&]
        {
            // With ratios, both ends are scaled by the 2D or 3D length: 0.25 and 0.75 on a length
            // of 200 cut from 50 to 150. Plain distances are multiplied by 1 and stay as they are.
            const double scale = asRatio != VARIANT_FALSE ? Length(m_shape, in3D) : 1.0;
            Shape cut = SubCurve(m_shape, from * scale, to * scale, in3D);
            // Releases its reference when the lambda ends, which is why the pointer given to the
            // caller gets an AddRef of its own.
            ComPtr<IGeometry> made = NewMultipart(std::move(cut));
            *piece = static_cast<ICurve*>(static_cast<MultipartObject*>(AsShapeHolder(made.Get())));
            (*piece)->AddRef();
        });
}

HRESULT MultipartObject::GetSubcurve(double from, double to, VARIANT_BOOL asRatio, ICurve** piece)
{
    return Subcurve(from, to, asRatio, false, piece);
}

HRESULT MultipartObject::GetSubcurve3D(double from, double to, VARIANT_BOOL asRatio, ICurve** piece)
{
    return Subcurve(from, to, asRatio, true, piece);
}

HRESULT MultipartObject::ReverseOrientation()
{
    m_shape.Reverse();
    return S_OK;
}

// ---- measures and reduction ---------------------------------------------------------------------

HRESULT MultipartObject::SetMsBetween(double from, double to)
{
    // A NaN or infinite end value would spread into the measures computed from it, so it is
    // refused before any vertex changes.
    if (!std::isfinite(from) || !std::isfinite(to))
        return E_INVALIDARG;
    // An empty shape has nothing to measure and counts as success.
    if (m_shape.vertices.empty())
        return S_OK;
    detail::SetMsBetween(m_shape, from, to);
    return S_OK;
}

HRESULT MultipartObject::Generalize(double maxOffset)
{
    // Written as a negation so that NaN is refused too; maxOffset < 0.0 would let it through. An
    // offset of 0 is allowed.
    if (!(maxOffset >= 0.0))
        return E_INVALIDARG;
    // The last argument selects the dimension in which offsets are measured; Generalize3D differs
    // from this method only there.
    return rovadel::com::RunAtBoundary([&] { detail::Generalize(m_shape, maxOffset, false); });
}

HRESULT MultipartObject::Generalize3D(double maxOffset)
{
    if (!(maxOffset >= 0.0))
        return E_INVALIDARG;
    return rovadel::com::RunAtBoundary([&] { detail::Generalize(m_shape, maxOffset, true); });
}
} // namespace rovadel::host::detail
