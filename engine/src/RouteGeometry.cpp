/*
 * Turns positions along a solved route into points and polylines, taking shapes from the
 * traversal-result tables and measures from the path cache. Position calls resolve an element to a
 * row id, read its shape through one shared cache in the context, copy or cut that shape, and then
 * add the route measure. The context must hold the element classes and, where measures are wanted,
 * the path cache; once it is released, such reads fail until it is filled again. Element positions
 * arrive as percentages, while curves and measures work with ratios from 0 to 1. S_FALSE is used
 * internally to say "no Z" or "no measures", so callers test with FAILED.
 */
#include "engine/RouteGeometry.h"

#include "agents/RowValues.h"
#include "generator/CDirectionsI.h"
#include "host/GeodatabaseIds.h"
#include "host/SolverIds.h"
#include "host/geodatabase/Tables.h"
#include "host/geometry/Awareness.h"
#include "host/geometry/Curve.h"
#include "host/geometry/Point.h"
#include "host/geometry/PointCollection.h"
#include "platform/com/ErrorInfo.h"
#include "route/CPathElementI.h"
#include "route/CPathI.h"
#include "route/SNetworkElement.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>
#include <string>
#include <utility>

using rovadel::host::IClone;
using rovadel::host::ICurve;
using rovadel::host::ICurve3D;
using rovadel::host::IEnvelope;
using rovadel::host::IEnvelopeZM;
using rovadel::host::IFeature;
using rovadel::host::IFeatureShapeReader;
using rovadel::host::IGeometry;
using rovadel::host::IGeometryCollection;
using rovadel::host::IMAware;
using rovadel::host::IMeasures;
using rovadel::host::IPoint;
using rovadel::host::IPointCollection;
using rovadel::host::IRow;
using rovadel::host::ITable;
using rovadel::host::IZAware;

namespace
{
// The digits are plain ASCII, so widening them one by one gives the right UTF-16 text.
std::u16string Utf16Number(std::uint32_t n)
{
    const std::string digits = std::to_string(n);
    return std::u16string(digits.begin(), digits.end());
}

// A null object and a refused query both give an empty pointer, so callers need one test only. The
// reason for a refusal is lost, and each caller picks its own error code.
template <class I> ComPtr<I> FaceOf(IUnknown* object) noexcept
{
    ComPtr<I> face;
    if (object == nullptr || FAILED(object->QueryInterface(IidOf<I>(), face.PutVoid())))
        face.Reset();
    return face;
}

// The row id of an element's traversal-result feature; E_INVALIDARG when it has none.
HRESULT RowIdOf(const CPathElementI* element, std::uint32_t& rowId)
{
    const SNetworkElement* record = element != nullptr ? element->GetElementRecord() : nullptr;
    if (record == nullptr || record->traversalId == kNoElementId)
        return E_INVALIDARG;
    rowId = record->traversalId;
    return S_OK;
}

// The shape of row rowId of table read through its row (E_UNEXPECTED for a row without the
// feature face).
HRESULT ReadRowShape(ITable* table, std::uint32_t rowId, ComPtr<IGeometry>& shape)
{
    // An empty row despite a success code ends in E_UNEXPECTED too, since FaceOf accepts null.
    ComPtr<IRow> row;
    HRESULT hr = table->GetRow(static_cast<std::int32_t>(rowId), row.Put());
    if (FAILED(hr))
        return hr;
    const ComPtr<IFeature> feature = FaceOf<IFeature>(row.Get());
    if (!feature)
        return E_UNEXPECTED;
    return feature->get_Shape(shape.Put());
}

// point becomes a copy of shape, with its Z awareness.
HRESULT CopyShapeInto(IGeometry* shape, IPoint* point)
{
    // S_FALSE here only means the shape has no Z, so just real failures stop the copy.
    HRESULT hr = CopyZAwareness(shape, point);
    if (FAILED(hr))
        return hr;
    const ComPtr<IClone> target = FaceOf<IClone>(point);
    const ComPtr<IClone> source = FaceOf<IClone>(shape);
    if (!target || !source)
        return E_NOINTERFACE;
    return target->Assign(source.Get());
}

// The cached shape is copied into the caller's point, not handed out, so the measure set on the
// point later does not alter the cache.
HRESULT PlaceAtJunctionRow(RouteGeometryContext& context, std::uint32_t rowId, IPoint* point)
{
    ComPtr<IGeometry> shape;
    const HRESULT hr =
        ReadTraversalShape(context, rovadel::host::kTraversalJunctions, rowId, shape);
    return FAILED(hr) ? hr : CopyShapeInto(shape.Get(), point);
}

// E_UNEXPECTED, with error information that names what the measure attribute lacks.
HRESULT ReportMissingMeasure(const SRVPathCacheAttribute& attribute,
                             std::uint32_t routeId,
                             std::uint32_t index) noexcept
{
    // Building the text can run out of memory, and this function is noexcept, so the whole
    // description is guarded.
    try
    {
        const char16_t* name = attribute.name.GetText();
        std::u16string text = u"The measure attribute \"" +
                              std::u16string(name != nullptr ? name : u"") +
                              u"\" has no value for element " + Utf16Number(index) + u" of route " +
                              Utf16Number(routeId);
        ComPtr<ICreateErrorInfo> creator;
        if (SUCCEEDED(CreateErrorInfo(creator.Put())))
        {
            creator->SetDescription(text.data());
            SetErrorInfo(0, creator.As<IErrorInfo>().Get());
        }
    }
    catch (...)
    {
        // The failure is answered by its HRESULT; its description is a courtesy.
    }
    return E_UNEXPECTED;
}

// The route measure at ratio along element index of route routeId, before the attribute's factor.
HRESULT RouteMeasure(RouteGeometryContext& context,
                     std::uint32_t routeId,
                     std::uint32_t index,
                     double ratio,
                     double& measure)
{
    // The attribute index is signed and may be negative, so both ends are checked before it is
    // used on the array.
    if (!context.pathCache || context.measureAttribute < 0 ||
        context.measureAttribute >= context.pathCache->GetAttributes().GetSize())
        return E_UNEXPECTED;
    SRVPathCacheAttribute& attribute = context.pathCache->GetAttributes()[context.measureAttribute];
    const SRVPathRouteItem* entry = CRVPathCache::FindRouteItem(attribute, routeId);
    // Values and totals are separate arrays, and the index must lie within both.
    if (entry == nullptr || index >= static_cast<std::uint32_t>(entry->values.GetSize()) ||
        index >= static_cast<std::uint32_t>(entry->totals.GetSize()))
        return ReportMissingMeasure(attribute, routeId, index);
    const auto at = static_cast<std::int32_t>(index);
    const double value = entry->values[at];
    // The total already includes the element's own value, so taking the value off gives the
    // measure at the element's start. With a value of 4, a total of 10 and ratio 0.25, the start
    // is 6 and the position 7; a factor of 0.5 then doubles that to 14.
    const double start = entry->totals[at] - value;
    // A factor of 0 leaves the measure unscaled, as dividing by it would give infinity.
    const double scale = attribute.factor == 0.0 ? 1.0 : 1.0 / attribute.factor;
    measure = (start + value * ratio) * scale;
    return S_OK;
}

// A coordinate's share of the resolution: NaN (no z or no measures) counts as 0.
double Magnitude(double value) noexcept { return std::isnan(value) ? 0.0 : std::fabs(value); }
} // namespace

// Empties the references and both maps but leaves the plain settings, such as measures and
// keepItems, as they are. Shapes that callers still hold stay alive through their own references.
void ReleaseRouteGeometryContext(RouteGeometryContext& context) noexcept
{
    context.pathCache.Release();
    context.elementClasses.Reset();
    context.shapes.clear();
    context.kept.clear();
}

// Stores a private copy of an item's geometry for a later TakeItemGeometry. With keeping turned
// off or no geometry it succeeds without storing, so callers need no test of their own. The item's
// address serves only as a key and is not read through; the same address must be used to take the
// part back.
HRESULT KeepItemGeometry(RouteGeometryContext& context,
                         const void* item,
                         ItemPart part,
                         IGeometry* geometry)
{
    if (!context.keepItems || geometry == nullptr)
        return S_OK;
    // A clone is kept because the caller may go on changing its geometry after this call.
    const ComPtr<IClone> source = FaceOf<IClone>(geometry);
    ComPtr<IClone> copy;
    HRESULT hr = source ? source->Clone(copy.Put()) : E_NOINTERFACE;
    if (FAILED(hr))
        return hr;
    ComPtr<IGeometry> kept = FaceOf<IGeometry>(copy.Get());
    if (!kept)
        return E_NOINTERFACE;
    try
    {
        // The first part kept for an item creates its entry, and keeping the same part again
        // replaces the earlier copy.
        context.kept[item][static_cast<std::size_t>(part)] = std::move(kept);
    }
    catch (const std::bad_alloc&)
    {
        return E_OUTOFMEMORY;
    }
    return S_OK;
}

// Null means that nothing was kept for the item or for this part of it. The reference is moved
// out, so a part is meant to be taken once; the item's entry stays in the map.
ComPtr<IGeometry> TakeItemGeometry(RouteGeometryContext& context, const void* item, ItemPart part)
{
    const auto found = context.kept.find(item);
    if (found == context.kept.end())
        return nullptr;
    return std::move(found->second[static_cast<std::size_t>(part)]);
}

// Answers from the cache when it can, otherwise reads the table and remembers the shape. Repeated
// calls get the same object, so a caller must copy it before changing it. Failures are not
// remembered and are tried again on the next call.
HRESULT ReadTraversalShape(RouteGeometryContext& context,
                           std::int32_t kind,
                           std::uint32_t rowId,
                           ComPtr<IGeometry>& shape)
{
    shape.Reset();
    if (!context.elementClasses)
        return E_UNEXPECTED;
    // The table kind fills the upper 32 bits and the row id the lower 32, so equal row ids in
    // different tables do not collide: kind 2 with row 5 gives 8589934597. The inner cast to
    // unsigned keeps a negative kind from spreading its sign bits.
    const std::uint64_t key =
        static_cast<std::uint64_t>(static_cast<std::uint32_t>(kind)) << 32 | rowId;
    const auto kept = context.shapes.find(key);
    if (kept != context.shapes.end())
    {
        shape = kept->second;
        return S_OK;
    }
    ComPtr<ITable> table;
    HRESULT hr = context.elementClasses->get_ElementTable(kind, table.Put());
    if (FAILED(hr))
        return hr;
    if (!table)
        return E_UNEXPECTED;
    // The shape alone where the class reads it without a row, else the row's.
    if (const ComPtr<IFeatureShapeReader> reader = FaceOf<IFeatureShapeReader>(table.Get()))
        hr = reader->ReadShape(static_cast<std::int32_t>(rowId), shape.Put());
    else
        hr = ReadRowShape(table.Get(), rowId, shape);
    // A traversal row that the route refers to should exist, so its absence is reported as an
    // unexpected state and not as an ordinary lookup miss.
    if (hr == rovadel::host::GDB_E_ROW_NOT_FOUND)
        return E_UNEXPECTED;
    if (FAILED(hr))
        return hr;
    // A row can be read successfully and still have no shape; refusing it here keeps null out of
    // the cache and spares callers the test.
    if (!shape)
        return E_UNEXPECTED;
    context.shapes.emplace(key, shape);
    return S_OK;
}

// Places the point where an item begins. With network information this is the item's from-element
// and from-percent; without it, the point goes to the start of the object that the path cache
// holds for this route, with measure 0.
HRESULT PlaceItemPoint(RouteGeometryContext& context,
                       const CPathI& path,
                       CDirNetworkInfoI* networkInfo,
                       IPoint* point)
{
    if (point == nullptr)
        return E_POINTER;
    if (networkInfo != nullptr)
    {
        // Both have a start value in case the getters leave them unset, which then means the start
        // of element 0.
        std::uint32_t element = 0;
        double percent = 0.0;
        networkInfo->GetFromElement(element);
        networkInfo->GetFromPercent(percent);
        const HRESULT hr = PlacePointAtElementPosition(context, path, element, percent, point);
        return FAILED(hr) ? hr : S_OK;
    }
    if (!context.pathCache)
        return E_UNEXPECTED;
    const CPathElementI* stored = nullptr;
    const CMyArray<SRVPathObject>& objects = context.pathCache->GetObjects();
    // A linear search by route id that stops at the first match with an object; an entry whose
    // object is null does not end it.
    for (std::int32_t i = 0; i < objects.GetSize() && stored == nullptr; ++i)
        if (objects[i].id == path.GetID())
            stored = objects[i].object.Get();
    if (stored == nullptr)
        return E_UNEXPECTED;
    std::uint32_t rowId = 0;
    HRESULT hr = RowIdOf(stored, rowId);
    if (FAILED(hr))
        return hr;
    // The route's first edge piece (kept even when of length 0) is looked up among the edges and
    // gives its start; only a junction element names a junction row.
    const bool edge = stored->GetElementType() == kElementKindEdge;
    ComPtr<IGeometry> shape;
    if (FAILED(hr = ReadTraversalShape(context,
                                       edge ? rovadel::host::kTraversalEdges
                                            : rovadel::host::kTraversalJunctions,
                                       rowId, shape)))
        return hr;
    if (edge)
    {
        const ComPtr<IPointCollection> vertices = FaceOf<IPointCollection>(shape.Get());
        std::int32_t count = 0;
        if (vertices && FAILED(hr = vertices->get_PointCount(&count)))
            return hr;
        // Covers two cases at once: a shape that is no point collection, where count was never
        // filled, and one without vertices. Past this line vertices is known to be valid.
        if (count == 0)
            return E_UNEXPECTED;
        // Z awareness is set before the coordinates are written, so that the point is ready to
        // take a Z when the edge has one.
        if (FAILED(hr = CopyZAwareness(shape.Get(), point)) ||
            FAILED(hr = vertices->QueryPoint(0, point)))
            return hr;
    }
    else if (FAILED(hr = CopyShapeInto(shape.Get(), point)))
        return hr;
    if (context.measures)
    {
        // Measures are switched on before the value is written. A point without this face is not
        // refused here; put_M is still tried.
        const ComPtr<IMAware> aware = FaceOf<IMAware>(point);
        if (aware && FAILED(hr = aware->put_MAware(VARIANT_TRUE)))
            return hr;
        if (FAILED(hr = point->put_M(0.0)))
            return hr;
    }
    return S_OK;
}

// Places the point at a percentage of one path element. Exactly 0 or 100 prefers the junction at
// that end, then the edge's first or last vertex, then the junction again if the edge has no
// vertices. Other positions are measured along the edge curve.
HRESULT PlacePointAtElementPosition(RouteGeometryContext& context,
                                    const CPathI& path,
                                    std::uint32_t index,
                                    double position,
                                    IPoint* point)
{
    if (point == nullptr)
        return E_POINTER;
    CMyUnkPtr<CPathElementI> element;
    if (!path.GetElement(index, element) || !element)
        return E_INVALIDARG;
    HRESULT hr = S_OK;
    // Exact comparison is intended: 0 and 100 name the ends, while a value such as 99.999 is a
    // position on the curve and goes through the curve query.
    const bool atStart = position == 0.0;
    const bool endCase = atStart || position == 100.0;
    const CPathElementI* junction = nullptr;
    CMyUnkPtr<CPathElementI> start;
    CMyUnkPtr<CPathElementI> end;
    bool placed = false;
    if (endCase)
    {
        path.GetJunctions(index, start, end);
        junction = atStart ? start.Get() : end.Get();
        const SNetworkElement* record =
            junction != nullptr ? junction->GetElementRecord() : nullptr;
        // Only a junction with a network element id is used directly. One without it falls through
        // to the edge shape, which has a vertex at that end.
        if (record != nullptr && record->elementId != kNoElementId)
        {
            std::uint32_t rowId = 0;
            if (FAILED(hr = RowIdOf(junction, rowId)) ||
                FAILED(hr = PlaceAtJunctionRow(context, rowId, point)))
                return hr;
            placed = true;
        }
    }
    if (!placed)
    {
        std::uint32_t rowId = 0;
        ComPtr<IGeometry> shape;
        if (FAILED(hr = RowIdOf(element.Get(), rowId)) ||
            FAILED(hr = ReadTraversalShape(context, rovadel::host::kTraversalEdges, rowId, shape)))
            return hr;
        if (endCase)
        {
            const ComPtr<IPointCollection> vertices = FaceOf<IPointCollection>(shape.Get());
            std::int32_t count = 0;
            if (vertices && FAILED(hr = vertices->get_PointCount(&count)))
                return hr;
            // An edge without vertices leaves only the junction's row to go by. RowIdOf accepts a
            // null junction and answers E_INVALIDARG, so no separate test is needed.
            if (count == 0)
            {
                std::uint32_t junctionRow = 0;
                if (FAILED(hr = RowIdOf(junction, junctionRow)) ||
                    FAILED(hr = PlaceAtJunctionRow(context, junctionRow, point)))
                    return hr;
            }
            else if (FAILED(hr = CopyZAwareness(shape.Get(), point)) ||
                     FAILED(hr = vertices->QueryPoint(atStart ? 0 : count - 1, point)))
                return hr;
        }
        else
        {
            const ComPtr<ICurve> curve = FaceOf<ICurve>(shape.Get());
            if (!curve)
                return E_NOINTERFACE;
            if (FAILED(hr = CopyZAwareness(shape.Get(), point)))
                return hr;
            // The callers expect the point at that fraction of the edge: asked as a ratio.
            const ComPtr<ICurve3D> curve3D =
                hr == S_OK ? FaceOf<ICurve3D>(shape.Get()) : ComPtr<ICurve3D>();
            // The 3D query is used only when the edge has Z, so the fraction then follows the
            // length in space; otherwise it follows the flat length. Position 25 is asked as 0.25.
            hr = curve3D ? curve3D->QueryPointAlong3D(rovadel::host::kExtendNone, position / 100.0,
                                                      VARIANT_TRUE, point)
                         : curve->QueryPointAlong(rovadel::host::kExtendNone, position / 100.0,
                                                  VARIANT_TRUE, point);
            if (FAILED(hr))
                return hr;
        }
    }
    // The measure comes last because copying a shape into the point would overwrite it. S_FALSE,
    // given when measures are off, becomes S_OK for the caller.
    hr = SetPointMeasure(context, point, path.GetID(), index, position / 100.0);
    return FAILED(hr) ? hr : S_OK;
}

HRESULT PlaceEventPoint(RouteGeometryContext& context,
                        const CPathI& path,
                        CDirNetworkInfoI* itemNetworkInfo,
                        CDirSubItemI& event,
                        IPoint* point)
{
    const double fraction = event.GetFraction();
    // The largest double marks an event without a position of its own, which then sits at the
    // start of its item. Other fractions become percentages, so 0.5 is passed on as 50.
    if (fraction == std::numeric_limits<double>::max())
        return PlaceItemPoint(context, path, itemNetworkInfo, point);
    return PlacePointAtElementPosition(context, path, event.GetElementIndex(), fraction * 100.0,
                                       point);
}

HRESULT SetPointMeasure(RouteGeometryContext& context,
                        IPoint* point,
                        std::uint32_t routeId,
                        std::uint32_t index,
                        double ratio)
{
    // This test precedes the null check, so with measures off even a null point gives S_FALSE and
    // nothing is touched.
    if (!context.measures)
        return S_FALSE;
    if (point == nullptr)
        return E_POINTER;
    const ComPtr<IMAware> aware = FaceOf<IMAware>(point);
    HRESULT hr = S_OK;
    if (aware && FAILED(hr = aware->put_MAware(VARIANT_TRUE)))
        return hr;
    double measure = 0.0;
    if (FAILED(hr = RouteMeasure(context, routeId, index, ratio, measure)))
        return hr;
    return point->put_M(measure);
}

// Gives a whole stretch its measures from the route measures at its two ends. Unlike
// SetPointMeasure it does not look at context.measures, so the caller decides whether to call it.
HRESULT SetPolylineMeasures(RouteGeometryContext& context,
                            IGeometry* polyline,
                            std::uint32_t routeId,
                            std::uint32_t fromIndex,
                            double fromRatio,
                            std::uint32_t toIndex,
                            double toRatio)
{
    const ComPtr<IMAware> aware = FaceOf<IMAware>(polyline);
    const ComPtr<IMeasures> measures = FaceOf<IMeasures>(polyline);
    if (!aware || !measures)
        return E_UNEXPECTED;
    HRESULT hr = aware->put_MAware(VARIANT_TRUE);
    if (FAILED(hr))
        return hr;
    double from = 0.0;
    double to = 0.0;
    if (FAILED(hr = RouteMeasure(context, routeId, fromIndex, fromRatio, from)) ||
        FAILED(hr = RouteMeasure(context, routeId, toIndex, toRatio, to)))
        return hr;
    // Both ends must lie from 0 to the largest measure the context allows. With a largest measure
    // of 100, a stretch from 20 to 120 loses its measures altogether and is not cut at 100. NaN
    // fails both comparisons and is dropped the same way.
    const auto inRange = [&](double m) { return m >= 0.0 && m <= context.largestMeasure; };
    if (inRange(from) && inRange(to))
        return measures->SetMsBetween(from, to);
    return aware->DropMs();
}

// Adds the part of an edge between two ratios to target, after giving target the edge's Z
// awareness. An empty range, or an edge shape that is no geometry collection, adds nothing and
// still succeeds.
HRESULT
AppendElementSubCurve(IGeometry* edgeShape, double startRatio, double endRatio, IGeometry* target)
{
    HRESULT hr = CopyZAwareness(edgeShape, target);
    if (FAILED(hr))
        return hr;
    // Taken now because hr is reused below, and this S_OK or S_FALSE decides between the 3D and
    // the flat cut.
    const bool zAware = hr == S_OK;
    if (startRatio == endRatio)
        return S_OK;
    if (!FaceOf<IGeometryCollection>(edgeShape))
        return S_OK;
    const ComPtr<IGeometryCollection> parts = FaceOf<IGeometryCollection>(target);
    if (!parts)
        return E_NOINTERFACE;
    // A full edge is added as it is, which spares the cut.
    if (startRatio == 0.0 && endRatio == 1.0)
        return parts->AddGeometry(edgeShape);
    const ComPtr<ICurve> curve = FaceOf<ICurve>(edgeShape);
    if (!curve)
        return E_NOINTERFACE;
    const ComPtr<ICurve3D> curve3D = zAware ? FaceOf<ICurve3D>(edgeShape) : ComPtr<ICurve3D>();
    ComPtr<ICurve> piece;
    // The ratios must be measured the same way as in PlacePointAtElementPosition, 3D for edges
    // with Z, or the ends of the line would not meet the points placed there.
    hr = curve3D ? curve3D->GetSubcurve3D(startRatio, endRatio, VARIANT_TRUE, piece.Put())
                 : curve->GetSubcurve(startRatio, endRatio, VARIANT_TRUE, piece.Put());
    if (FAILED(hr))
        return hr;
    const ComPtr<IGeometryCollection> pieceParts = FaceOf<IGeometryCollection>(piece.Get());
    if (!pieceParts)
        return E_UNEXPECTED;
    // The cut piece is itself a collection, so its parts are added and not the piece as a single
    // member.
    return parts->AddGeometryCollection(pieceParts.Get());
}

// Appends the edges from one route position to another, in path order. Elements with an index
// below split go to beforeSplit and the rest to target, so split 0 sends everything to target.
// When from is greater than to, nothing is added and the call succeeds. A failure midway leaves
// the edges already appended in place.
HRESULT AppendRouteStretch(RouteGeometryContext& context,
                           const CPathI& path,
                           std::uint32_t from,
                           double fromPercent,
                           std::uint32_t to,
                           double toPercent,
                           IGeometry* target,
                           std::uint32_t split,
                           IGeometry* beforeSplit)
{
    HRESULT hr = S_OK;
    // The counter is 64 bits wide: a 32-bit one would wrap to 0 after the largest index and never
    // end the loop.
    for (std::uint64_t e = from; e <= to; ++e)
    {
        const auto index = static_cast<std::uint32_t>(e);
        CMyUnkPtr<CPathElementI> element;
        if (!path.GetElement(index, element) || !element)
            return E_INVALIDARG;
        const SNetworkElement* record = element->GetElementRecord();
        if (record == nullptr || record->traversalId == kNoElementId)
            return E_INVALIDARG;
        ComPtr<IGeometry> shape;
        if (FAILED(hr = ReadTraversalShape(context, rovadel::host::kTraversalEdges,
                                           record->traversalId, shape)))
            return hr;
        // Only the first and last elements are cut. From element 2 at 25 percent to element 4 at
        // 50 percent gives 0.25 to 1, then 0 to 1, then 0 to 0.5. When both positions lie on one
        // element, both cuts apply to it.
        const double start = index == from ? fromPercent / 100.0 : 0.0;
        const double end = index == to ? toPercent / 100.0 : 1.0;
        if (FAILED(hr = AppendElementSubCurve(shape.Get(), start, end,
                                              index < split ? beforeSplit : target)))
            return hr;
    }
    return S_OK;
}

// Makes target match source and also reports the result: S_OK for Z, S_FALSE for none, a failure
// code otherwise. Callers choose the 3D or flat route by this code, so the two success codes must
// stay distinct.
HRESULT CopyZAwareness(IUnknown* source, IUnknown* target)
{
    bool aware = false;
    HRESULT hr = rovadel::host::ReadZAware(source, aware);
    if (FAILED(hr))
        return hr;
    // A target without the Z face is left alone and is no failure; the answer still describes the
    // source.
    const ComPtr<IZAware> face = FaceOf<IZAware>(target);
    if (face && FAILED(hr = face->put_ZAware(aware ? VARIANT_TRUE : VARIANT_FALSE)))
        return hr;
    return aware ? S_OK : S_FALSE;
}

// Finds the finest steps at which the geometry's coordinates still fit in a 32-bit signed whole
// number. The envelope in holder is made on first use and reused by later calls with the same
// holder. The three results are written only after every query has succeeded.
HRESULT ComputeGeometryResolutions(ComPtr<IEnvelope>& holder,
                                   IGeometry* geometry,
                                   double* xyResolution,
                                   double* zResolution,
                                   double* mResolution)
{
    if (geometry == nullptr || xyResolution == nullptr || zResolution == nullptr ||
        mResolution == nullptr)
        return E_POINTER;
    HRESULT hr = S_OK;
    if (!holder)
    {
        holder = CreateEnvelopeObject(&hr);
        if (!holder)
            return FAILED(hr) ? hr : E_UNEXPECTED;
    }
    const ComPtr<IEnvelopeZM> ranges = FaceOf<IEnvelopeZM>(holder.Get());
    if (!ranges)
    {
        // An envelope without these ranges is of no use, so it is dropped and the next call starts
        // with a new one.
        holder.Reset();
        return E_NOINTERFACE;
    }
    // The reused envelope may still carry the Z awareness of the previous geometry, so this is set
    // before it is filled.
    if (FAILED(hr = CopyZAwareness(geometry, holder.Get())) ||
        FAILED(hr = geometry->QueryEnvelope(holder.Get())))
        return hr;
    double xmin = 0.0;
    double ymin = 0.0;
    double xmax = 0.0;
    double ymax = 0.0;
    double zmin = 0.0;
    double zmax = 0.0;
    double mmin = 0.0;
    double mmax = 0.0;
    if (FAILED(hr = holder->QueryCoords(&xmin, &ymin, &xmax, &ymax)) ||
        FAILED(hr = ranges->QueryZRange(&zmin, &zmax)) ||
        FAILED(hr = ranges->QueryMRange(&mmin, &mmax)))
        return hr;
    // The largest signed 32-bit integer. The coordinate farthest from zero decides, whatever its
    // sign: with x from -500 to 2147483.647 and smaller y values, the xy resolution is 0.001.
    // Ranges that are all zero or NaN give a resolution of 0.
    constexpr double kLargestWhole = 2147483647.0;
    *xyResolution = std::max({Magnitude(xmin), Magnitude(ymin), Magnitude(xmax), Magnitude(ymax)}) /
                    kLargestWhole;
    *zResolution = std::max(Magnitude(zmin), Magnitude(zmax)) / kLargestWhole;
    *mResolution = std::max(Magnitude(mmin), Magnitude(mmax)) / kLargestWhole;
    return S_OK;
}
