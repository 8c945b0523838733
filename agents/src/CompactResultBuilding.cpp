// The compact result objects of one generated route: its maneuvers with their texts, values,
// events and geometry, and its summary.

#include "agents/CompactResultBuilding.h"

#include "agents/CDirAgentCore.h"
#include "agents/DirectionEvents.h"
#include "agents/RouteTiming.h"
#include "agents/RowValues.h"
#include "agents/SolveDataPreparation.h"
#include "com/ClassIds.h"
#include "com/IRVCompactStreetDirections.h"
#include "com/NameTables.h"
#include "core/CMyDateTime.h"
#include "generator/CDirectionsI.h"
#include "host/ObjectArray.h"
#include "host/geometry/Awareness.h"
#include "host/geometry/Curve.h"
#include "host/geometry/Envelope.h"
#include "host/geometry/Geometry.h"
#include "host/geometry/Point.h"
#include "host/geometry/PointCollection.h"
#include "host/geometry/SpatialReference.h"
#include "host/solver/SolverContext.h"
#include "language/CLngStringI.h"
#include "language/CLngTextI.h"
#include "platform/com/AutomationOwners.h"
#include "platform/com/ClassFactory.h"
#include "route/CPathI.h"

using rovadel::com::BstrOwner;
using rovadel::com::CreateRunningObject;
using namespace rovadel::host;

namespace
{
// A copy of reference (null for null); E_NOINTERFACE when it cannot be copied as a reference.
HRESULT CopyReference(ISpatialReference* reference, ComPtr<ISpatialReference>& copy)
{
    copy.Reset();
    // Success with a null copy: a missing reference is passed on as missing.
    if (reference == nullptr)
        return S_OK;
    ComPtr<IClone> source;
    ComPtr<IClone> made;
    HRESULT hr = reference->QueryInterface(IidOf<IClone>(), source.PutVoid());
    if (SUCCEEDED(hr) && source)
        hr = source->Clone(made.Put());
    if (FAILED(hr))
        return hr;
    // The clone comes back as IClone, so it has to be asked for the reference face again before it
    // can be used.
    copy = made.As<ISpatialReference>();
    return copy ? S_OK : E_NOINTERFACE;
}

// Measures of a route run from 0 to its largest measure; the M resolution fits that domain.
HRESULT SetRouteMDomain(ISpatialReference* reference, double largest)
{
    // Routes may lack either reference, so a null one counts as done and the caller need not test
    // for it.
    if (reference == nullptr)
        return S_OK;
    // The domain has to be set before the resolution, which is fitted to it.
    HRESULT hr = reference->SetMDomain(0.0, largest);
    if (FAILED(hr))
        return hr;
    ComPtr<ISpatialReferenceMResolution> resolution;
    if (SUCCEEDED(reference->QueryInterface(IidOf<ISpatialReferenceMResolution>(),
                                            resolution.PutVoid())) &&
        resolution)
        return resolution->SetMResolutionToDomain();
    // A reference without the M resolution face still counts as set up, with its domain alone.
    return S_OK;
}

// The route's spatial references into build: a copy of the solver context's, and the core's
// output reference; with measures the output one is copied too, and both get the route's M
// domain.
HRESULT ReadRouteReferences(const SCompactOutputSettings& settings,
                            CDirAgentCore& core,
                            SCompactDirectionsBuild& build)
{
    HRESULT hr = GetSolverContext(core, build.context);
    if (FAILED(hr))
        return hr;
    ComPtr<ISpatialReference> network;
    if (FAILED(hr = build.context->get_SpatialReference(network.Put())))
        return hr;
    // A network reference that cannot be copied is dropped, not reported: the route is then built
    // without one, and BuildCompactDirectionGeometry leaves the line's reference alone. A copy is
    // needed because SetRouteMDomain may change it below.
    if (network && FAILED(CopyReference(network.Get(), build.networkReference)))
        build.networkReference.Reset();
    // Up to here the output reference is the core's own object, not a copy. Without measures
    // nothing in this function changes it, so sharing it is enough.
    build.outputReference.Reset();
    if (core.OutputSpatialReference &&
        FAILED(hr = core.OutputSpatialReference->QueryInterface(IidOf<ISpatialReference>(),
                                                                build.outputReference.PutVoid())))
        return hr;
    if (!settings.MeasuresOn)
        return S_OK;
    // The largest measure shrinks as the precision grows: at the default of 10000 it is a
    // ten-thousandth of kRouteMeasureSteps, and at 1000 a thousandth.
    const double largest = kRouteMeasureSteps / ReadRouteMDomainPrecision();
    if (build.outputReference)
    {
        // The M domain is written into the reference itself, so the core's object is replaced by a
        // copy first. Unlike the network reference, an output reference that cannot be copied
        // fails the route.
        ComPtr<ISpatialReference> copy;
        if (FAILED(hr = CopyReference(build.outputReference.Get(), copy)))
            return hr;
        build.outputReference = copy;
    }
    if (FAILED(hr = SetRouteMDomain(build.networkReference.Get(), largest)) ||
        FAILED(hr = SetRouteMDomain(build.outputReference.Get(), largest)))
        return hr;
    return S_OK;
}

// The route curve context of path: the network adapter's source tables, the path cache and the
// measures of the settings' attribute (in its own units) when the path cache keeps it.
HRESULT ReadRouteCurves(const SCompactOutputSettings& settings,
                        CDirAgentCore& core,
                        CPathI& path,
                        RouteCurveContext& curves)
{
    // Both are needed whether or not measures are on, so their absence fails the route before the
    // context is filled.
    if (!core.Network || !core.PathCache)
        return E_FAIL;
    core.Network->GetTablesColl(curves.Tables);
    curves.Path = CMyUnkPtr<CPathI>(&path);
    curves.PathCache = core.PathCache;
    // Measures start switched off and are turned on only when the path cache is found to keep the
    // attribute. So the curves can be without measures even though the settings ask for them.
    curves.MeasuresOn = false;
    curves.MeasureAttribute = -1;
    curves.MeasureScale = 1.0;
    std::int32_t index = -1;
    if (settings.MeasuresOn && FindCumulativeAttributeByName(
                                   *core.PathCache, settings.MeasureAttributeName.c_str(), &index))
    {
        // The scale undoes the cache's factor: a factor of 60 gives 1/60, so a cached 120 stands
        // for 2. A factor of 0 gives a scale of 1 instead of a division by zero.
        const double factor = core.PathCache->GetAttributes()[index].factor;
        curves.MeasureAttribute = index;
        curves.MeasureScale = factor == 0.0 ? 1.0 : 1.0 / factor;
        curves.MeasuresOn = true;
    }
    return S_OK;
}

// Answers 0 when the points cannot be read, which fails the caller's test for at least 3 vertices,
// so such a line is not reduced.
std::int32_t VertexCount(IGeometry* polyline)
{
    ComPtr<IPointCollection> points;
    std::int32_t count = 0;
    if (FAILED(polyline->QueryInterface(IidOf<IPointCollection>(), points.PutVoid())) || !points ||
        FAILED(points->get_PointCount(&count)))
        return 0;
    return count;
}

// Removes the vertices within tolerance of the line kept around them: in 3D for a Z-aware line.
HRESULT ReduceVertices(IGeometry& polyline, double tolerance)
{
    bool zAware = false;
    HRESULT hr = ReadZAware(&polyline, zAware);
    if (FAILED(hr))
        return hr;
    // A Z-aware line without the 3D face is an error; it does not fall back to the 2D reduction,
    // which would not take the heights into account.
    if (zAware)
    {
        ComPtr<IVertexReduction3D> reduction;
        if (FAILED(polyline.QueryInterface(IidOf<IVertexReduction3D>(), reduction.PutVoid())) ||
            !reduction)
            return E_NOINTERFACE;
        return reduction->Generalize3D(tolerance);
    }
    ComPtr<IVertexReduction> reduction;
    if (FAILED(polyline.QueryInterface(IidOf<IVertexReduction>(), reduction.PutVoid())) ||
        !reduction)
        return E_NOINTERFACE;
    return reduction->Generalize(tolerance);
}

// A zero-length line in the output reference: its point projected, then placed twice (projecting
// the point, which a line of no length cannot be).
HRESULT ProjectZeroLengthLine(IGeometry& polyline, ISpatialReference* output)
{
    // Expects a line of exactly two points, as IsZeroLengthLine has established; RemovePoints
    // below takes out both.
    ComPtr<IPointCollection> points;
    HRESULT hr = polyline.QueryInterface(IidOf<IPointCollection>(), points.PutVoid());
    if (FAILED(hr) || !points)
        return E_NOINTERFACE;
    ComPtr<IPoint> point;
    // The order matters: the point is fetched and projected while the line still has it, the line
    // then gets the output reference, and only then are the old points replaced. The chain stops
    // at the first failure and may leave the line half changed; the caller discards it in that
    // case.
    if (FAILED(hr = points->get_Point(0, point.Put())) || FAILED(hr = point->Project(output)) ||
        FAILED(hr = polyline.putref_SpatialReference(output)) ||
        FAILED(hr = points->RemovePoints(0, 2)) || FAILED(hr = points->AddPoint(point.Get())) ||
        FAILED(hr = points->AddPoint(point.Get())))
        return hr;
    return S_OK;
}

// A string type whose text is added to a compact direction's typed texts.
bool IsCompactStringType(std::uint32_t tag)
{
    // Tags 7 to 11 and 13 to 18 qualify; 12 is left out, as are 3 to 6 and everything above 18.
    // Tags 0 to 2 never get here, since AddCompactDirectionTexts handles them first.
    return (tag >= 7 && tag <= 11) || (tag >= 13 && tag <= 18);
}
} // namespace

// Null when the object cannot be created; BuildCompactRouteDirections turns that into
// E_OUTOFMEMORY.
ComPtr<IRVCompactStreetDirectionsImpl> CreateCompactDirectionsObject()
{
    ComPtr<IRVCompactStreetDirectionsImpl> made;
    if (FAILED(CreateRunningObject(rovadel::com::CLSID_RVCompactStreetDirections, made)))
        made.Reset();
    return made;
}

// Builds one route from start to finish: references, route object, curve context, then the
// content. The caller gets the object with its reference count only when all of it worked; on
// failure *route stays null and the partly filled object is released.
HRESULT BuildCompactRouteDirections(const SCompactOutputSettings& settings,
                                    CDirAgentCore& core,
                                    CPathI& path,
                                    CDirectionsI& directions,
                                    IRVCompactStreetDirectionsImpl** route)
{
    if (route == nullptr)
        return E_POINTER;
    *route = nullptr;
    // Made afresh for each route, so reference copies and curve data of one route do not reach the
    // next.
    SCompactDirectionsBuild build;
    build.outputType = core.OutputType;
    HRESULT hr = ReadRouteReferences(settings, core, build);
    if (FAILED(hr))
        return hr;
    ComPtr<IRVCompactStreetDirectionsImpl> made = CreateCompactDirectionsObject();
    if (!made)
        return E_OUTOFMEMORY;
    if (FAILED(hr = ReadRouteCurves(settings, core, path, build.curves)) ||
        FAILED(hr = FillCompactRouteDirections(settings, build, path, directions, *made)))
        return hr;
    *route = made.Detach();
    return S_OK;
}

// Fills a route object that already exists from a build whose references and curves are ready. On
// failure the directions added so far stay in route, so the caller has to discard it.
HRESULT FillCompactRouteDirections(const SCompactOutputSettings& settings,
                                   SCompactDirectionsBuild& build,
                                   CPathI& path,
                                   CDirectionsI& directions,
                                   IRVCompactStreetDirectionsImpl& route)
{
    HRESULT hr = S_OK;
    std::uint32_t count = 0;
    directions.GetItemCount(count);
    for (std::uint32_t i = 0; i < count; ++i)
    {
        CMyUnkPtr<CDirItemI> item;
        directions.GetItem(static_cast<std::int32_t>(i), item);
        // A gap in the items fails the whole route, because skipping it would leave the directions
        // incomplete without a sign.
        if (!item)
            return E_INVALIDARG;
        ComPtr<IRVCompactStreetDirectionImpl> direction;
        if (FAILED(hr = BuildCompactDirection(settings, build, path, *item, direction.Put())) ||
            FAILED(hr = route.AddDirection(direction.Get())))
            return hr;
    }
    // The summary takes its totals from the generated directions, not from the objects added
    // above, and uses the same two references as their geometry.
    ComPtr<IRVCompactStreetDirectionSummaryImpl> summary;
    if (FAILED(hr = BuildCompactSummary(directions, build.networkReference.Get(),
                                        build.outputReference.Get(), summary.Put())) ||
        FAILED(hr = route.putref_Summary(summary.Get())))
        return hr;
    route.put_RouteID(static_cast<std::int32_t>(path.GetID()));
    const char16_t* name = path.GetName();
    // A path without a name gets the empty text. The temporary string lives until the end of this
    // statement, which covers the call.
    route.put_RouteName(BstrOwner(name != nullptr ? name : u"").Get());
    return S_OK;
}

// Sorts the texts of one maneuver by tag: 0 to 2 are the instruction itself, the compact string
// types become typed strings, and other tags are passed over without an error.
HRESULT AddCompactDirectionTexts(std::int32_t outputType,
                                 IRVCompactStreetDirectionImpl3& direction,
                                 CLngTextI* texts)
{
    if (texts == nullptr)
        return S_OK;
    const std::uint32_t count = texts->GetCount();
    for (std::uint32_t k = 0; k < count; ++k)
    {
        CMyUnkPtr<CLngStringI> string;
        std::uint32_t tag = 0;
        // A string that is missing, has no tag or has no text stops the work with E_INVALIDARG;
        // strings before it have already been added.
        if (!texts->GetString(k, string) || !string || !texts->GetTag(k, tag) ||
            string->GetText() == nullptr)
            return E_INVALIDARG;
        const char16_t* text = string->GetText();
        HRESULT hr = S_OK;
        if (tag <= 2)
            hr = direction.put_Text(BstrOwner(text).Get());
        else if (IsCompactStringType(tag) && outputType != tovuDOTStandard && text[0] != u'\0')
        {
            // Typed strings are left out for the standard output type and when empty, whereas the
            // instruction text above is set even when empty. A tag that MapStringType cannot map
            // fails the direction.
            std::int32_t type = 0;
            if (SUCCEEDED(hr = MapStringType(tag, &type)))
                hr = direction.AddString(BstrOwner(text).Get(), type);
        }
        if (FAILED(hr))
            return hr;
    }
    return S_OK;
}

// Builds one direction in the order texts, values, geometry, turn and bearings, events. The object
// is handed out only at the end, so on an earlier failure *direction stays null.
HRESULT BuildCompactDirection(const SCompactOutputSettings& settings,
                              SCompactDirectionsBuild& build,
                              CPathI& path,
                              CDirItemI& item,
                              IRVCompactStreetDirectionImpl** direction)
{
    if (direction == nullptr)
        return E_POINTER;
    *direction = nullptr;
    ComPtr<IRVCompactStreetDirectionImpl3> made;
    if (FAILED(CreateRunningObject(rovadel::com::CLSID_RVCompactStreetDirection, made)))
        return E_OUTOFMEMORY;
    HRESULT hr = S_OK;
    CMyUnkPtr<CDirManeuverInfoI> maneuver;
    // An item may have no maneuver; it then gets no texts, type, angle or bearings, but still its
    // length, time, geometry and events.
    const bool hasManeuver = item.GetManeuverInfo(maneuver) && maneuver;
    if (hasManeuver)
    {
        CMyUnkPtr<CLngTextI> texts;
        maneuver->GetTexts(texts);
        if (FAILED(hr = AddCompactDirectionTexts(build.outputType, *made, texts.Get())))
            return hr;
        std::uint32_t type = 0;
        maneuver->GetManeuverType(type);
        made->put_ManeuverType(MapManeuverType(type));
    }
    double value = 0.0;
    item.GetLength(value);
    made->put_Length(value);
    item.GetTime(value);
    made->put_Time(value);
    CMyDateTime time;
    // The arrival time and the UTC offset are set only when the item has them; otherwise the
    // object keeps what it was created with.
    if (item.GetStartTime(time))
        made->put_ETA(time.date);
    if (item.GetStartUTCOffset(time))
        made->put_UTCOffset(time.date);
    // Output with instructions only skips the geometry altogether, so no curve is built and
    // SetGeometry is not called.
    if (build.outputType != tovuDOTInstructionsOnly)
    {
        ComPtr<IGeometry> geometry;
        // Local copies, because settings serves every direction of the route: the same three
        // locals go to the geometry source and afterwards to SetGeometry.
        double xy = settings.XYResolution;
        double z = settings.ZResolution;
        double m = settings.MResolution;
        // A geometrySource in the build takes the place of the usual construction from the network
        // elements.
        hr = build.geometrySource
                 ? build.geometrySource(item, geometry, xy, z, m)
                 : BuildCompactDirectionGeometry(settings, build, item, geometry.Put());
        if (FAILED(hr) || FAILED(hr = made->SetGeometry(geometry.Get(), xy, z, m)))
            return hr;
    }
    if (hasManeuver)
    {
        maneuver->GetTurnAngle(value);
        made->put_TurnAngle(value);
        maneuver->GetAzimuth(value);
        made->put_DepartBearing(value);
        maneuver->GetGeneralBearing(value);
        made->put_GeneralBearing(value);
    }
    ComPtr<IObjectArray> events;
    if (FAILED(hr = BuildDirectionEvents(item, &path, build.outputType,
                                         build.networkReference.Get(), build.outputReference.Get(),
                                         events.Put(), build.emptyEventArrays)) ||
        FAILED(hr = made->putref_Events(events.Get())))
        return hr;
    // QueryInterface gives the caller a reference of its own; the one held by made ends with this
    // function.
    return made->QueryInterface(IidOf<IRVCompactStreetDirectionImpl>(),
                                reinterpret_cast<void**>(direction));
}

// Takes the line through fixed stages: build it in network coordinates, give it the network
// reference, reduce its vertices, project it to the output. Without an output reference it stays
// in network coordinates.
HRESULT BuildCompactDirectionGeometry(const SCompactOutputSettings& settings,
                                      SCompactDirectionsBuild& build,
                                      CDirItemI& item,
                                      IGeometry** polyline)
{
    if (polyline == nullptr)
        return E_POINTER;
    *polyline = nullptr;
    ComPtr<IGeometry> line;
    HRESULT hr = S_OK;
    CMyUnkPtr<CDirNetworkInfoI> network;
    // An item without network information covers no stretch of the network, so it gets the point
    // geometry of the route's curves instead.
    if (!item.GetNetworkInfo(network) || !network)
        hr = BuildPointDirectionGeometry(build.curves, line.Put());
    else
    {
        std::uint32_t from = 0;
        std::uint32_t to = 0;
        double fromPercent = 0.0;
        double toPercent = 0.0;
        network->GetFromElement(from);
        network->GetToElement(to);
        network->GetFromPercent(fromPercent);
        network->GetToPercent(toPercent);
        // Any value but S_OK leads to the construction from the elements below, so this start
        // value selects it when element geometry is off.
        hr = S_FALSE;
        if (settings.ElementGeometryMode != VARIANT_FALSE)
        {
            // The traversal result holds the element geometry the network asks for.
            ComPtr<IUnknown> traversal;
            // In element-geometry mode a missing traversal result is an error; the fallback below
            // serves only when the result is there but yields no line.
            if (!build.context || FAILED(build.context->get_Result(traversal.Put())) || !traversal)
                return E_NOINTERFACE;
            // The network gives positions in percent while the curve functions take fractions: 25
            // becomes 0.25.
            hr = BuildDirectionGeometry(build.curves, from, to, fromPercent / 100.0,
                                        toPercent / 100.0, traversal.Get(), line.Put());
        }
        // Failures of the first attempt count like S_FALSE and are replaced by the outcome of the
        // second. The line is reset so that nothing of the first attempt remains.
        if (hr != S_OK)
        {
            line.Reset();
            hr = BuildDirectionGeometryFromElement(build.curves, from, to, fromPercent / 100.0,
                                                   toPercent / 100.0, line.Put());
        }
    }
    if (FAILED(hr))
        return hr;
    // Guards against a builder that reports success without a line, since everything below uses
    // it.
    if (!line)
        return E_FAIL;
    // The line must know its own reference before Project can convert it to another.
    if (build.networkReference &&
        FAILED(hr = line->putref_SpatialReference(build.networkReference.Get())))
        return hr;
    // Reduction comes before projection because the tolerance was chosen without the output
    // reference. A line of 2 vertices has only its ends, so nothing could be removed, and element
    // geometry is kept as it is.
    if (settings.ReductionTolerance > 0.0 && settings.ElementGeometryMode == VARIANT_FALSE &&
        VertexCount(line.Get()) >= 3 &&
        FAILED(hr = ReduceVertices(*line, settings.ReductionTolerance)))
        return hr;
    if (build.outputReference)
    {
        hr = IsZeroLengthLine(line.Get())
                 ? ProjectZeroLengthLine(*line, build.outputReference.Get())
                 : line->Project(build.outputReference.Get());
        if (FAILED(hr))
            return hr;
    }
    *polyline = line.Detach();
    return S_OK;
}

// True only for exactly two points that compare equal. Anything that cannot be read answers false,
// so the caller then takes the ordinary Project path.
bool IsZeroLengthLine(IGeometry* polyline)
{
    ComPtr<IPointCollection> points;
    std::int32_t count = 0;
    if (polyline == nullptr ||
        FAILED(polyline->QueryInterface(IidOf<IPointCollection>(), points.PutVoid())) || !points ||
        FAILED(points->get_PointCount(&count)) || count != 2)
        return false;
    ComPtr<IPoint> first;
    ComPtr<IPoint> second;
    if (FAILED(points->get_Point(0, first.Put())) || FAILED(points->get_Point(1, second.Put())))
        return false;
    // The comparison is left to the points' own IsEqual, so it covers whatever the point objects
    // count as equal, not just X and Y tested here.
    auto firstClone = first.As<IClone>();
    auto secondClone = second.As<IClone>();
    VARIANT_BOOL equal = VARIANT_FALSE;
    return firstClone && secondClone && SUCCEEDED(firstClone->IsEqual(secondClone.Get(), &equal)) &&
           equal != VARIANT_FALSE;
}

// Copies the three totals and the extent of the generated directions into a new summary object,
// which the caller owns on success; on failure *summary stays null.
HRESULT BuildCompactSummary(CDirectionsI& directions,
                            ISpatialReference* networkReference,
                            ISpatialReference* outputReference,
                            IRVCompactStreetDirectionSummaryImpl** summary)
{
    if (summary == nullptr)
        return E_POINTER;
    *summary = nullptr;
    ComPtr<IRVCompactStreetDirectionSummaryImpl> made;
    if (FAILED(CreateRunningObject(rovadel::com::CLSID_RVCompactStreetDirectionSummary, made)))
        return E_OUTOFMEMORY;
    double value = 0.0;
    directions.GetTotalLength(value);
    made->put_TotalLength(value);
    directions.GetTotalTime(value);
    made->put_TotalTime(value);
    directions.GetTotalDriveTime(value);
    made->put_TotalDriveTime(value);
    SEnvelopeF64 extent; // the unset extent until the directions give theirs
    const bool hasExtent = directions.GetExtent(extent);
    ComPtr<IEnvelope> envelope;
    // Directions without an extent pass null, so MakeExtentEnvelope can tell a missing extent from
    // a real one. Both references go along because the extent starts in network coordinates.
    HRESULT hr = MakeExtentEnvelope(hasExtent ? &extent : nullptr, networkReference,
                                    outputReference, envelope);
    if (FAILED(hr) || FAILED(hr = made->putref_Envelope(envelope.Get())))
        return hr;
    *summary = made.Detach();
    return S_OK;
}
