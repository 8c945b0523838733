// The line step of the direction features writer: the stretch a direction item covers, cut from
// the traversal result's edge shapes into its maneuver segment and its segment, and their rows.

#include "engine/DirectionFeatures.h"
#include "generator/CDirectionsI.h"
#include "route/CPathI.h"

using rovadel::host::IGeometry;
using rovadel::host::IGeometryCollection;

namespace
{
// The number of parts of a polyline; 0 for one without the face.
std::int32_t PartCount(IGeometry* polyline)
{
    ComPtr<IGeometryCollection> parts;
    std::int32_t count = 0;
    if (polyline == nullptr ||
        FAILED(polyline->QueryInterface(IidOf<IGeometryCollection>(), parts.PutVoid())) || !parts ||
        FAILED(parts->get_GeometryCount(&count)))
        return 0;
    return count;
}

// A place on the route: an element and a ratio along it.
struct RoutePlace
{
    std::uint32_t element;
    double ratio;
};

HRESULT MeasureStretch(RouteGeometryContext& geometry,
                       IGeometry* polyline,
                       std::uint32_t routeId,
                       RoutePlace from,
                       RoutePlace to)
{
    if (PartCount(polyline) == 0)
        return S_OK;
    return SetPolylineMeasures(geometry, polyline, routeId, from.element, from.ratio, to.element,
                               to.ratio);
}

HRESULT WriteLineRow(const DirectionLineValues& values,
                     std::uint32_t routeId,
                     const VARIANT& pointObjectId,
                     IGeometry* polyline,
                     RVDirectionLineFeatureBuffer& row,
                     FeatureInserter& lines)
{
    using V = RVDirectionLineFeatureBuffer;
    HRESULT hr = VariantCopy(&row.Value(V::kDirectionPointID), &pointObjectId);
    if (FAILED(hr))
        return hr;
    row.SetInteger(V::kRouteID, static_cast<std::int32_t>(routeId));
    row.SetInteger(V::kDirectionLineType, values.type);
    row.SetDouble(V::kMeters, values.meters);
    row.SetDouble(V::kMinutes, values.minutes);
    if (values.hasFromLevel)
        row.SetInteger(V::kFromLevel, values.fromLevel);
    if (values.hasToLevel)
        row.SetInteger(V::kToLevel, values.toLevel);
    row.SetShape(polyline);
    return InsertFeatureRow(row, lines);
}
} // namespace

HRESULT BuildDirectionLineGeometry(RouteGeometryContext& geometry,
                                   const CPathI& path,
                                   CDirNetworkInfoI& networkInfo,
                                   IGeometry* maneuverSegment,
                                   IGeometry* segment)
{
    std::uint32_t f = 0;
    std::uint32_t t = 0;
    double pf = 0.0;
    double pt = 0.0;
    networkInfo.GetFromElement(f);
    networkInfo.GetFromPercent(pf);
    networkInfo.GetToElement(t);
    networkInfo.GetToPercent(pt);
    const std::uint32_t m = networkInfo.GetMiddleElement();
    HRESULT hr = AppendRouteStretch(geometry, path, f, pf, t, pt, segment, m, maneuverSegment);
    if (FAILED(hr))
        return hr;
    if (!geometry.measures)
        return S_OK;
    const std::uint32_t routeId = path.GetID();
    const RoutePlace from{f, pf / 100.0};
    const RoutePlace to{t, pt / 100.0};
    if (m == f)
        return MeasureStretch(geometry, segment, routeId, from, to);
    // A middle element past the stretch leaves the maneuver segment ending where the stretch
    // does, and an empty segment is not measured: its measures would be those of a place the
    // item does not reach (and one past the route's last element has none).
    const RoutePlace middle{m, 0.0};
    if (FAILED(hr = MeasureStretch(geometry, maneuverSegment, routeId, from, m > t ? to : middle)))
        return hr;
    return MeasureStretch(geometry, segment, routeId, m < f ? from : middle, to);
}

HRESULT WriteDirectionLineRows(CDirNetworkInfoI& networkInfo,
                               std::uint32_t routeId,
                               const VARIANT& pointObjectId,
                               IGeometry* maneuverSegment,
                               IGeometry* segment,
                               RVDirectionLineFeatureBuffer& row,
                               FeatureInserter& lines)
{
    HRESULT hr = S_OK;
    if (PartCount(maneuverSegment) != 0 &&
        FAILED(hr = WriteLineRow(DirectionLineValuesOf(networkInfo, tovuDLTManeuverSegment),
                                 routeId, pointObjectId, maneuverSegment, row, lines)))
        return hr;
    if (PartCount(segment) != 0 &&
        FAILED(hr = WriteLineRow(DirectionLineValuesOf(networkInfo, tovuDLTSegment), routeId,
                                 pointObjectId, segment, row, lines)))
        return hr;
    return S_OK;
}

DirectionLineValues DirectionLineValuesOf(CDirNetworkInfoI& networkInfo, tovuDirectionLineType type)
{
    const bool hasStart = networkInfo.HasStartLevel() != 0;
    const bool hasMiddle = networkInfo.HasMiddleLevel() != 0;
    const bool hasEnd = networkInfo.HasEndLevel() != 0;
    const std::int32_t startLevel = hasStart ? networkInfo.GetStartLevel() : 0;
    const std::int32_t middleLevel = hasMiddle ? networkInfo.GetMiddleLevel() : 0;
    const std::int32_t endLevel = hasEnd ? networkInfo.GetEndLevel() : 0;
    if (type == tovuDLTManeuverSegment)
        return {type,
                networkInfo.GetManeuverSegmentMeters(),
                networkInfo.GetManeuverSegmentMinutes(),
                hasStart,
                startLevel,
                hasMiddle,
                middleLevel};
    return {type,
            networkInfo.GetSegmentMeters(),
            networkInfo.GetSegmentMinutes(),
            hasMiddle,
            middleLevel,
            hasEnd,
            endLevel};
}
