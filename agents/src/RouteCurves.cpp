/*
 * Builds polylines for stretches of a solved route by cutting the shape under each path element
 * and joining the cuts, with measures on the vertices if the context asks for them. The two
 * stretch builders share one loop and differ in where a piece comes from: the source feature's
 * shape or the edge row of a traversal result. A piece is cut by GetSubCurve, its vertices are
 * appended to the line, and measures are then interpolated over the vertices just added. The
 * context carries path, cache, tables and measure settings and has to be filled before a build.
 */
#include "agents/RouteCurves.h"

#include "core/Ensure.h"
#include "host/GeometryIds.h"
#include "host/SolverIds.h"
#include "host/geodatabase/Tables.h"
#include "host/geometry/Awareness.h"
#include "host/geometry/Curve.h"
#include "host/geometry/Point.h"
#include "host/geometry/PointCollection.h"
#include "host/solver/TraversalResult.h"
#include "network/CRVDirTableI.h"
#include "platform/com/ClassFactory.h"
#include "platform/com/ComPtr.h"
#include "route/SNetworkElement.h"

#include <cmath>
#include <limits>
#include <vector>

using rovadel::com::CreateRunningObject;
using rovadel::host::ICurve;
using rovadel::host::ICurve3D;
using rovadel::host::IFeature;
using rovadel::host::IGeometry;
using rovadel::host::IMAware;
using rovadel::host::IPoint;
using rovadel::host::IPointCollection;
using rovadel::host::IRow;
using rovadel::host::ITable;
using rovadel::host::ITraversalResultQuery;
using rovadel::host::IVertexAccess;
using rovadel::host::IZAware;
using rovadel::host::WKSPointZ;
namespace ids = rovadel::host::ids;

namespace
{
HRESULT NewPolyline(ComPtr<IGeometry>& line) noexcept
{
    return CreateRunningObject(ids::CLSID_Polyline, line);
}

// Folds the outcomes of an interface query into two: S_OK with face set, or the caller's code. A
// null object, a failed query and a success without a pointer count alike, so callers need no null
// check of their own.
template <class I> HRESULT Face(IUnknown* object, ComPtr<I>& face, HRESULT missing) noexcept
{
    face.Reset();
    if (object == nullptr || FAILED(object->QueryInterface(IidOf<I>(), face.PutVoid())) || !face)
        return missing;
    return S_OK;
}

// The stretch from (first, fromFraction) to (last, toFraction), each element's piece read by
// readPiece (element, f, t, piece).
template <class ReadPiece>
HRESULT BuildStretch(RouteCurveContext& context,
                     std::uint32_t first,
                     std::uint32_t last,
                     double fromFraction,
                     double toFraction,
                     ReadPiece&& readPiece,
                     IGeometry** polyline)
{
    if (polyline == nullptr)
        return E_POINTER;
    *polyline = nullptr;
    if (first > last)
        return E_INVALIDARG;
    ComPtr<IGeometry> line;
    HRESULT hr = NewPolyline(line);
    if (FAILED(hr))
        return hr;
    ComPtr<IPointCollection> linePoints;
    if (FAILED(hr = Face(line.Get(), linePoints, E_NOINTERFACE)))
        return hr;
    std::int32_t firstVertex = 0;
    // The counter has 64 bits because last may be the largest 32-bit value: a 32-bit counter would
    // wrap to 0 after it and the loop would not end.
    for (std::uint64_t i = first; i <= last; ++i)
    {
        const auto index = static_cast<std::uint32_t>(i);
        // For elements 3 to 5 with fractions 0.25 and 0.5, element 3 runs 0.25 to 1, element 4
        // runs 0 to 1 and element 5 runs 0 to 0.5. With first equal to last, both fractions apply
        // to the same element.
        const double f = index == first ? fromFraction : 0.0;
        const double t = index == last ? toFraction : 1.0;
        CMyUnkPtr<CPathElementI> element;
        if (!context.Path || !context.Path->GetElement(index, element) || !element)
            return E_INVALIDARG;
        ComPtr<IGeometry> piece;
        if (FAILED(hr = readPiece(*element, f, t, piece)))
            return hr;
        // The first piece decides the awareness of the whole line, before a vertex is added. A
        // later piece with Z does not switch it on.
        if (index == first && FAILED(hr = CopyZMAwareness(context, line.Get(), piece.Get())))
            return hr;
        ComPtr<IPointCollection> piecePoints;
        if (FAILED(hr = Face(piece.Get(), piecePoints, E_NOINTERFACE)))
            return hr;
        std::int32_t count = 0;
        if ((context.MeasuresOn && FAILED(hr = piecePoints->get_PointCount(&count))) ||
            FAILED(hr = linePoints->AddPointCollection(piecePoints.Get())))
            return hr;
        if (context.MeasuresOn)
        {
            // Measures go on the joined line, not on the piece, which can be the source shape
            // itself when GetSubCurve returns a curve whole. Pieces of 4 and 3 vertices are
            // measured from vertex 0 and then from vertex 4, so earlier measures stay as written.
            if (FAILED(hr = SetElementMeasures(context, index, line.Get(), f, t, firstVertex)))
                return hr;
            firstVertex += count;
        }
    }
    // Trimming waits until the last element is measured, since firstVertex relies on no vertex
    // having been removed.
    if (FAILED(hr = RemoveTrailingDuplicateVertices(line.Get())))
        return hr;
    *polyline = line.Detach();
    return S_OK;
}

// The traversed piece of an edge element: the shape of its row in the traversal result's table
// of edges, found by the element record's traversal id.
class TraversedEdges
{
  public:
    // The query object is borrowed without a reference, so it has to outlive this reader. The edge
    // table is fetched by the first Read and kept.
    explicit TraversedEdges(IUnknown* networkQuery) : m_query(networkQuery) {}

    HRESULT Read(const CPathElementI& element, double f, double t, ComPtr<IGeometry>& piece)
    {
        const SNetworkElement* record = element.GetElementRecord();
        // The record's id is unsigned but GetRow takes a signed 32-bit one, so values above
        // 2147483647 are refused before the cast.
        if (record == nullptr || record->traversalId == kNoElementId ||
            record->traversalId >
                static_cast<std::uint32_t>(std::numeric_limits<std::int32_t>::max()))
            return E_INVALIDARG;
        HRESULT hr = S_OK;
        if (!m_edges)
        {
            // The element tables through the query face: the element-tables face shares its id
            // with the network's element geometry, which the network dataset answers too, so an
            // object that answers it need not be a traversal result.
            ComPtr<ITraversalResultQuery> tables;
            if (FAILED(hr = Face(m_query, tables, E_NOINTERFACE)) ||
                FAILED(hr =
                           tables->get_ElementTable(rovadel::host::kTraversalEdges, m_edges.Put())))
                return hr;
            if (!m_edges)
                return E_FAIL;
        }
        ComPtr<IRow> row;
        ComPtr<IFeature> feature;
        ComPtr<IGeometry> shape;
        if (FAILED(
                hr = m_edges->GetRow(static_cast<std::int32_t>(record->traversalId), row.Put())) ||
            FAILED(hr = Face(row.Get(), feature, E_NOINTERFACE)) ||
            FAILED(hr = feature->get_Shape(shape.Put())))
            return hr;
        if (!shape)
            return E_FAIL;
        // The fractions apply to the row's shape as it stands; unlike in GetElementSubCurve, no
        // source positions are worked in.
        return GetSubCurve(shape.Get(), f, t, piece.Put());
    }

  private:
    IUnknown* m_query;
    ComPtr<ITable> m_edges;
};

HRESULT AppendPiece(IGeometry* line, IGeometry* piece) noexcept
{
    ComPtr<IPointCollection> linePoints;
    ComPtr<IPointCollection> piecePoints;
    HRESULT hr = Face(line, linePoints, E_NOINTERFACE);
    if (FAILED(hr) || FAILED(hr = Face(piece, piecePoints, E_NOINTERFACE)))
        return hr;
    return linePoints->AddPointCollection(piecePoints.Get());
}

HRESULT SwitchOn(IZAware* face) { return face->put_ZAware(VARIANT_TRUE); }
HRESULT SwitchOn(IMAware* face) { return face->put_MAware(VARIANT_TRUE); }

// Switches the target's awareness on when the source is aware and both have the face.
template <class Aware> HRESULT CopyAwareness(IGeometry* target, bool sourceAware) noexcept
{
    ComPtr<Aware> face;
    // A source without awareness and a target without the face both end in S_OK, and a flag
    // already on is not switched off. A failing put is reported.
    if (!sourceAware || FAILED(Face(target, face, E_NOINTERFACE)))
        return S_OK;
    return SwitchOn(face.Get());
}
} // namespace

void ReleaseRouteCurveContext(RouteCurveContext& context) noexcept
{
    context.Tables.Release();
    context.Path.Release();
    context.PathCache.Release();
}

HRESULT BuildDirectionGeometryFromElement(RouteCurveContext& context,
                                          std::uint32_t first,
                                          std::uint32_t last,
                                          double fromFraction,
                                          double toFraction,
                                          IGeometry** polyline)
{
    return BuildStretch(
        context, first, last, fromFraction, toFraction,
        [&](const CPathElementI& element, double f, double t, ComPtr<IGeometry>& piece)
        { return GetElementSubCurve(context, element, f, t, piece.Put()); },
        polyline);
}

// Takes the pieces from a traversal result, so context.Tables plays no part. The path is still
// needed, because its element records hold the traversal ids that lead to the rows.
HRESULT BuildDirectionGeometry(RouteCurveContext& context,
                               std::uint32_t first,
                               std::uint32_t last,
                               double fromFraction,
                               double toFraction,
                               IUnknown* networkQuery,
                               IGeometry** polyline)
{
    TraversedEdges edges(networkQuery);
    return BuildStretch(
        context, first, last, fromFraction, toFraction,
        [&](const CPathElementI& element, double f, double t, ComPtr<IGeometry>& piece)
        { return edges.Read(element, f, t, piece); },
        polyline);
}

// Builds a line for a single place: the cache object whose id equals the path's id supplies the
// element, which is cut from 0 to 0. Without such an object the result is E_FAIL.
HRESULT BuildPointDirectionGeometry(RouteCurveContext& context, IGeometry** polyline)
{
    if (polyline == nullptr)
        return E_POINTER;
    *polyline = nullptr;
    CMyUnkPtr<CPathElementI> start;
    if (context.PathCache && context.Path)
    {
        const std::uint32_t routeId = context.Path->GetID();
        const CMyArray<SRVPathObject>& objects = context.PathCache->GetObjects();
        for (std::int32_t i = 0; i < objects.GetSize() && !start; ++i)
            if (objects[i].id == routeId)
                start = objects[i].object;
    }
    if (!start)
        return E_FAIL;
    ComPtr<IGeometry> line;
    ComPtr<IGeometry> piece;
    HRESULT hr = NewPolyline(line);
    // The order matters: InterpolateMeasures switches the piece's M awareness on, CopyZMAwareness
    // finds it there and passes it to the line, and then the vertices are appended. The cut has
    // equal ends, so GetSubCurve cannot take its whole-curve shortcut and hand back the feature's
    // own shape to be measured. The trim stops at two vertices, so two equal points survive.
    if (FAILED(hr) || FAILED(hr = GetElementSubCurve(context, *start, 0.0, 0.0, piece.Put())) ||
        (context.MeasuresOn && FAILED(hr = InterpolateMeasures(piece.Get(), 0.0, 0.0, 0))) ||
        FAILED(hr = CopyZMAwareness(context, line.Get(), piece.Get())) ||
        FAILED(hr = AppendPiece(line.Get(), piece.Get())) ||
        FAILED(hr = RemoveTrailingDuplicateVertices(line.Get())))
        return hr;
    *polyline = line.Detach();
    return S_OK;
}

HRESULT GetElementSubCurve(RouteCurveContext& context,
                           const CPathElementI& element,
                           double fromFraction,
                           double toFraction,
                           IGeometry** curve)
{
    if (curve == nullptr)
        return E_POINTER;
    *curve = nullptr;
    std::uint32_t sourceId = 0;
    std::uint32_t oid = 0;
    if (!element.GetSourceID(sourceId) || !element.GetSourceOID(oid))
        return E_INVALIDARG;
    CMyUnkPtr<CRVDirTableI> table;
    ComPtr<IGeometry> shape;
    if (!context.Tables || !context.Tables->GetDirTable(sourceId, table) || !table ||
        !table->GetFeatureShape(oid, shape.Put()) || !shape)
        return E_FAIL;
    // Positions in travel order: against the digitized direction the first ratio is the larger,
    // and the host's sub-curve then runs reversed.
    const double s = element.GetSourceFromPosition() / 100.0;
    const double e = element.GetSourceToPosition() / 100.0;
    // Source positions are percentages. With positions 80 and 30, s is 0.8 and e is 0.3, so the
    // fractions 0.5 to 1 become 0.55 to 0.3. An element over the whole feature with fractions 0
    // and 1 keeps exactly 0 and 1.
    return GetSubCurve(shape.Get(), s + (e - s) * fromFraction, s + (e - s) * toFraction, curve);
}

HRESULT GetSubCurve(IGeometry* curve, double fromFraction, double toFraction, IGeometry** piece)
{
    if (piece == nullptr)
        return E_POINTER;
    *piece = nullptr;
    if (curve == nullptr)
        return E_POINTER;
    // The whole curve comes back as the same object with one more reference, not as a copy, so
    // changing the piece would change the caller's curve. The test is exact: 1 to 0 still goes
    // through a cut.
    if (fromFraction == 0.0 && toFraction == 1.0)
    {
        curve->AddRef();
        *piece = curve;
        return S_OK;
    }
    ComPtr<ICurve> line;
    HRESULT hr = Face(curve, line, E_NOINTERFACE);
    bool zAware = false;
    if (FAILED(hr) || FAILED(hr = rovadel::host::ReadZAware(curve, zAware)))
        return hr;
    ComPtr<ICurve3D> line3D;
    ComPtr<ICurve> cut;
    // A Z-aware curve without the 3D face falls back to the plain cut. VARIANT_TRUE marks the
    // positions as ratios rather than lengths.
    if (zAware && SUCCEEDED(Face(curve, line3D, E_NOINTERFACE)))
        hr = line3D->GetSubcurve3D(fromFraction, toFraction, VARIANT_TRUE, cut.Put());
    else
        hr = line->GetSubcurve(fromFraction, toFraction, VARIANT_TRUE, cut.Put());
    if (FAILED(hr))
        return hr;
    ComPtr<IPointCollection> cutPoints;
    std::int32_t count = 0;
    if (FAILED(hr = Face(cut.Get(), cutPoints, E_NOINTERFACE)) ||
        FAILED(hr = cutPoints->get_PointCount(&count)))
        return hr;
    if (count >= 2)
    {
        ComPtr<IGeometry> made = cut.As<IGeometry>();
        if (!made)
            return E_NOINTERFACE;
        *piece = made.Detach();
        return S_OK;
    }
    // Too short to be a line: the point at the start, twice.
    ComPtr<IGeometry> dot;
    ComPtr<IPointCollection> dotPoints;
    ComPtr<IZAware> dotZ;
    ComPtr<IPoint> point;
    // QueryPointAlong fills the point it is given, so the point is created first. Adding it twice
    // gives the two vertices.
    if (FAILED(hr = NewPolyline(dot)) || FAILED(hr = Face(dot.Get(), dotPoints, E_NOINTERFACE)) ||
        FAILED(hr = CreateRunningObject(ids::CLSID_Point, point)) ||
        FAILED(hr = line->QueryPointAlong(rovadel::host::kExtendNone, fromFraction, VARIANT_TRUE,
                                          point.Get())) ||
        FAILED(hr = dotPoints->AddPoint(point.Get())) ||
        FAILED(hr = dotPoints->AddPoint(point.Get())))
        return hr;
    // The dot takes over the source's Z awareness, because BuildStretch may read it from this
    // piece to set up the whole line.
    if (zAware && SUCCEEDED(Face(dot.Get(), dotZ, E_NOINTERFACE)) &&
        FAILED(hr = dotZ->put_ZAware(VARIANT_TRUE)))
        return hr;
    *piece = dot.Detach();
    return S_OK;
}

// Measures the vertices from firstVertex to the line's end, so it has to run after this element's
// vertices are appended and before the next element's are.
HRESULT SetElementMeasures(RouteCurveContext& context,
                           std::uint32_t index,
                           IGeometry* polyline,
                           double fromFraction,
                           double toFraction,
                           std::int32_t firstVertex)
{
    EnsureImplemented(context.PathCache && context.Path && context.MeasureAttribute >= 0 &&
                      context.MeasureAttribute < context.PathCache->GetAttributes().GetSize());
    SRVPathCacheAttribute& attribute = context.PathCache->GetAttributes()[context.MeasureAttribute];
    const SRVPathRouteItem* item = CRVPathCache::FindRouteItem(attribute, context.Path->GetID());
    EnsureImplemented(item != nullptr &&
                      index < static_cast<std::uint32_t>(item->values.GetSize()) &&
                      index < static_cast<std::uint32_t>(item->totals.GetSize()));
    const auto at = static_cast<std::int32_t>(index);
    const double v = item->values[at]; // the increase over the edge
    const double c = item->totals[at]; // the value at the edge's end
    const double k = context.MeasureScale;
    const double start = k * (c - v);
    // The total stands at the edge's end, so the start is the total less the increase. With total
    // 10, increase 4, scale 2 and fractions 0.25 to 1, start is 12 and the measures run from 14 to
    // 20.
    return InterpolateMeasures(polyline, start + k * v * fromFraction, start + k * v * toFraction,
                               firstVertex);
}

// Spreads the measures in proportion to the distance covered. It takes two passes, because the
// full distance has to be known before the first measure can be written.
HRESULT InterpolateMeasures(IGeometry* polyline,
                            double fromMeasure,
                            double toMeasure,
                            std::int32_t firstVertex)
{
    ComPtr<IPointCollection> points;
    ComPtr<IMAware> mFace;
    ComPtr<IZAware> zFace;
    if (FAILED(Face(polyline, points, E_INVALIDARG)) ||
        FAILED(Face(polyline, mFace, E_INVALIDARG)) || FAILED(Face(polyline, zFace, E_INVALIDARG)))
        return E_INVALIDARG;
    std::int32_t count = 0;
    HRESULT hr = points->get_PointCount(&count);
    if (FAILED(hr))
        return hr;
    // Having nothing to measure is a success, and M awareness is then left alone.
    if (count == 0 || count == firstVertex)
        return S_OK;
    if (firstVertex < 0 || firstVertex > count)
        return E_INVALIDARG;
    VARIANT_BOOL zAware = VARIANT_FALSE;
    ComPtr<IPoint> point;
    if (FAILED(hr = mFace->put_MAware(VARIANT_TRUE)) || FAILED(hr = zFace->get_ZAware(&zAware)) ||
        FAILED(hr = CreateRunningObject(ids::CLSID_Point, point)))
        return hr;
    // The distance along the vertices to each of them, from the first.
    std::vector<double> along(static_cast<std::size_t>(count - firstVertex), 0.0);
    double total = 0.0;
    WKSPointZ previous{};
    for (std::int32_t i = firstVertex; i < count; ++i)
    {
        // Z stays 0 on a line that is not Z-aware, so its distances are planar; otherwise they are
        // measured in space.
        WKSPointZ at{0.0, 0.0, 0.0};
        if (FAILED(hr = points->QueryPoint(i, point.Get())) ||
            FAILED(hr = point->QueryCoords(&at.X, &at.Y)) ||
            (zAware != VARIANT_FALSE && FAILED(hr = point->get_Z(&at.Z))))
            return hr;
        if (i > firstVertex)
            total += std::sqrt((at.X - previous.X) * (at.X - previous.X) +
                               (at.Y - previous.Y) * (at.Y - previous.Y) +
                               (at.Z - previous.Z) * (at.Z - previous.Z));
        along[static_cast<std::size_t>(i - firstVertex)] = total;
        previous = at;
    }
    // When the vertices all coincide, the total is 0. Dividing by 1 instead keeps the measures
    // finite, and every vertex gets fromMeasure.
    const double sum = total == 0.0 ? 1.0 : total;
    for (std::int32_t i = firstVertex; i < count; ++i)
    {
        const double d = along[static_cast<std::size_t>(i - firstVertex)];
        // The vertex is read again so that UpdatePoint writes its own coordinates back with the
        // new M. Distances 0, 3 and 12 with measures 10 to 20 give 10, 12.5 and 20.
        if (FAILED(hr = points->QueryPoint(i, point.Get())) ||
            FAILED(hr = point->put_M(fromMeasure + d / sum * (toMeasure - fromMeasure))) ||
            FAILED(hr = points->UpdatePoint(i, point.Get())))
            return hr;
    }
    return S_OK;
}

// Z awareness is carried over whatever the settings; M awareness is considered only with measures
// on.
HRESULT CopyZMAwareness(const RouteCurveContext& context, IGeometry* target, IGeometry* source)
{
    bool zAware = false;
    bool mAware = false;
    HRESULT hr = rovadel::host::ReadZAware(source, zAware);
    if (FAILED(hr) || FAILED(hr = CopyAwareness<IZAware>(target, zAware)))
        return hr;
    if (!context.MeasuresOn)
        return S_OK;
    if (FAILED(hr = rovadel::host::ReadMAware(source, mAware)))
        return hr;
    return CopyAwareness<IMAware>(target, mAware);
}

HRESULT RemoveTrailingDuplicateVertices(IGeometry* polyline)
{
    ComPtr<IVertexAccess> vertices;
    HRESULT hr = Face(polyline, vertices, E_NOINTERFACE);
    bool zAware = false;
    if (FAILED(hr) || FAILED(hr = rovadel::host::ReadZAware(polyline, zAware)))
        return hr;
    std::int32_t count = 0;
    if (FAILED(hr = vertices->get_PointCount(&count)))
        return hr;
    while (count > 2)
    {
        WKSPointZ last[2];
        if (FAILED(hr = vertices->QueryWKSPointZs(count - 2, 2, last)))
            return hr;
        // The comparison is exact, with no tolerance. Measures are not compared, so vertices that
        // differ in M alone still count as duplicates.
        if (last[0].X != last[1].X || last[0].Y != last[1].Y || (zAware && last[0].Z != last[1].Z))
            break;
        // The last but one goes, so the line keeps its final vertex and the measure on it. A, B,
        // C, C, C loses index 3, then index 2, and ends as A, B, C.
        if (FAILED(hr = vertices->RemovePoints(count - 2, 1)))
            return hr;
        --count;
    }
    return S_OK;
}
