// The engine's compact directions of a generated route, built by the compact agent's builders
// with the run's settings, each maneuver's geometry cut from the run's route geometry.

#include "agents/CompactResultBuilding.h"
#include "agents/RowValues.h"
#include "com/IRVCompactStreetDirections.h"
#include "engine/DirectionFeatures.h"
#include "engine/EngineDirectionResults.h"
#include "engine/RouteGeometry.h"
#include "generator/CDirectionsI.h"
#include "host/geometry/Awareness.h"
#include "host/geometry/Envelope.h"
#include "host/geometry/Geometry.h"
#include "host/geometry/Point.h"
#include "host/geometry/PointCollection.h"
#include "route/CPathI.h"

#include <cmath>

using rovadel::host::IEnvelope;
using rovadel::host::IGeometry;
using rovadel::host::IMAware;
using rovadel::host::IPoint;
using rovadel::host::IPointCollection;

namespace
{
template <class Face> ComPtr<Face> FaceOf(IUnknown* object)
{
    ComPtr<Face> face;
    if (object == nullptr || FAILED(object->QueryInterface(IidOf<Face>(), face.PutVoid())))
        face.Reset();
    return face;
}

HRESULT PlaceInOutput(IGeometry& geometry, const EngineConversionSettings& settings)
{
    return settings.outputReference ? geometry.Project(settings.outputReference.Get()) : S_OK;
}

// Measures the network could not give (a stretch past the largest route measure) leave the line
// without measures rather than M aware with none: a measure that is no number cannot be encoded.
HRESULT ForgetDroppedMeasures(IPointCollection& line)
{
    std::int32_t count = 0;
    HRESULT hr = line.get_PointCount(&count);
    if (FAILED(hr) || count == 0)
        return hr;
    ComPtr<IPoint> first;
    double m = 0.0;
    if (FAILED(hr = line.get_Point(0, first.Put())) || FAILED(hr = first->get_M(&m)))
        return hr;
    const ComPtr<IMAware> aware = FaceOf<IMAware>(&line);
    return std::isnan(m) && aware ? aware->put_MAware(VARIANT_FALSE) : S_OK;
}

// The stretch of route item covers, in the output spatial reference: cut from the route geometry's
// edges with the route's measures, or, where nothing was cut (an item without a place on the
// network), a line of two vertices at the item's point.
HRESULT BuildEngineCompactGeometry(const EngineConversionSettings& settings,
                                   CPathI& path,
                                   CDirItemI& item,
                                   ComPtr<IEnvelope>& envelope,
                                   ComPtr<IGeometry>& geometry,
                                   double& xyResolution,
                                   double& zResolution,
                                   double& mResolution)
{
    RouteGeometryContext& context = *settings.geometry;
    const ComPtr<IGeometry> line = FaceOf<IGeometry>(CreatePolylineObject().Get());
    const ComPtr<IPointCollection> vertices = FaceOf<IPointCollection>(line.Get());
    if (!line || !vertices)
        return E_OUTOFMEMORY;
    HRESULT hr = line->putref_SpatialReference(settings.networkReference.Get());
    if (FAILED(hr))
        return hr;
    CMyUnkPtr<CDirNetworkInfoI> network;
    if (item.GetNetworkInfo(network) && network)
    {
        std::uint32_t from = 0;
        std::uint32_t to = 0;
        double fromPercent = 0.0;
        double toPercent = 0.0;
        network->GetFromElement(from);
        network->GetToElement(to);
        network->GetFromPercent(fromPercent);
        network->GetToPercent(toPercent);
        if (FAILED(hr = AppendRouteStretch(context, path, from, fromPercent, to, toPercent,
                                           line.Get())))
            return hr;
        if (context.measures &&
            (FAILED(hr = SetPolylineMeasures(context, line.Get(), path.GetID(), from,
                                             fromPercent / 100.0, to, toPercent / 100.0)) ||
             FAILED(hr = ForgetDroppedMeasures(*vertices))))
            return hr;
        if (FAILED(hr = PlaceInOutput(*line, settings)))
            return hr;
    }
    std::int32_t count = 0;
    if (FAILED(hr = vertices->get_PointCount(&count)))
        return hr;
    if (count == 0)
    {
        const ComPtr<IPoint> point = CreatePointObject(&hr);
        if (!point)
            return FAILED(hr) ? hr : E_OUTOFMEMORY;
        bool measured = false;
        if (FAILED(hr = PlaceItemPoint(context, path, network.Get(), point.Get())) ||
            FAILED(hr = point->putref_SpatialReference(settings.networkReference.Get())) ||
            FAILED(hr = PlaceInOutput(*point, settings)) ||
            FAILED(hr = CopyZAwareness(point.Get(), line.Get())) ||
            FAILED(hr = rovadel::host::ReadMAware(point.Get(), measured)))
            return hr;
        if (const ComPtr<IMAware> aware = FaceOf<IMAware>(line.Get());
            aware && FAILED(hr = aware->put_MAware(measured ? VARIANT_TRUE : VARIANT_FALSE)))
            return hr;
        if (FAILED(hr = vertices->AddPoint(point.Get())) ||
            FAILED(hr = vertices->AddPoint(point.Get())))
            return hr;
    }
    if (FAILED(hr = ComputeGeometryResolutions(envelope, line.Get(), &xyResolution, &zResolution,
                                               &mResolution)))
        return hr;
    geometry = line;
    return S_OK;
}
} // namespace

HRESULT BuildCompactDirectionsResult(EngineConversionSettings& settings,
                                     IRVCompactStreetDirectionsContainer* container,
                                     CPathI& path)
{
    if (container == nullptr)
        return E_POINTER;
    const CMyUnkPtr<CDirectionsI>* directions = path.GetDirections();
    if (directions == nullptr || !*directions || settings.geometry == nullptr)
        return E_UNEXPECTED;
    SCompactDirectionsBuild build;
    build.outputType = settings.outputType;
    build.networkReference = settings.networkReference;
    build.outputReference = settings.outputReference;
    build.emptyEventArrays = true;
    ComPtr<IEnvelope> envelope; // reused by every item's resolutions
    build.geometrySource =
        [&](CDirItemI& item, ComPtr<IGeometry>& geometry, double& xy, double& z, double& m)
    { return BuildEngineCompactGeometry(settings, path, item, envelope, geometry, xy, z, m); };
    const ComPtr<IRVCompactStreetDirectionsImpl> route = CreateCompactDirectionsObject();
    if (!route)
        return E_OUTOFMEMORY;
    // The output settings are the agent's; the engine's geometry source takes their place.
    const SCompactOutputSettings unused;
    HRESULT hr = FillCompactRouteDirections(unused, build, path, **directions, *route);
    if (FAILED(hr))
        return hr;
    ComPtr<IRVCompactStreetDirectionsContainerImpl> target;
    if (FAILED(hr = container->QueryInterface(IidOf<IRVCompactStreetDirectionsContainerImpl>(),
                                              target.PutVoid())))
        return hr;
    return target->Add(route.Get());
}
