// The exporter's parameters: their accessors, their defaults from a solver context and their
// reading into the export settings.

#include "PropertyAccess.h"
#include "RVDirectionsExporter.h"
#include "engine/DirectionsExport.h"
#include "host/geodatabase/Fields.h"
#include "host/solver/RouteSolver.h"
#include "host/solver/SolverContext.h"
#include "platform/com/Boundary.h"

#include <new>

using namespace rovadel::host;
using rovadel::com::BstrOwner;
using rovadel::engine::detail::CopyObject;
using rovadel::engine::detail::CopyText;
using rovadel::engine::detail::CopyValue;
using rovadel::engine::detail::StoreObject;
using rovadel::engine::detail::StoreText;

HRESULT RVDirectionsExporterParams::GetClassID(CLSID* classId)
{
    return rovadel::com::CopyClassId(GUID_NULL, classId);
}

// The class properties share one pattern: the getter copies the field through CopyObject and the
// setter goes through StoreObject. No accessor looks at another property, so they can be set in
// whatever order suits the caller.
HRESULT RVDirectionsExporterParams::get_Stops(IFeatureClass** stops)
{
    return CopyObject(Stops, stops);
}
HRESULT RVDirectionsExporterParams::putref_Stops(IFeatureClass* stops)
{
    return StoreObject(stops, Stops);
}
HRESULT RVDirectionsExporterParams::get_Incidents(IFeatureClass** incidents)
{
    return CopyObject(Incidents, incidents);
}
HRESULT RVDirectionsExporterParams::putref_Incidents(IFeatureClass* incidents)
{
    return StoreObject(incidents, Incidents);
}
HRESULT RVDirectionsExporterParams::get_Facilities(IFeatureClass** facilities)
{
    return CopyObject(Facilities, facilities);
}
HRESULT RVDirectionsExporterParams::putref_Facilities(IFeatureClass* facilities)
{
    return StoreObject(facilities, Facilities);
}
HRESULT RVDirectionsExporterParams::get_Routes(IFeatureClass** routes)
{
    return CopyObject(Routes, routes);
}
HRESULT RVDirectionsExporterParams::putref_Routes(IFeatureClass* routes)
{
    return StoreObject(routes, Routes);
}
HRESULT RVDirectionsExporterParams::get_DirectionPointsClass(IFeatureClass** points)
{
    return CopyObject(DirectionPointsClass, points);
}
HRESULT RVDirectionsExporterParams::putref_DirectionPointsClass(IFeatureClass* points)
{
    return StoreObject(points, DirectionPointsClass);
}
HRESULT RVDirectionsExporterParams::putref_DirectionLinesClass(IFeatureClass* lines)
{
    return StoreObject(lines, DirectionLinesClass);
}
HRESULT RVDirectionsExporterParams::get_DirectionLinesClass(IFeatureClass** lines)
{
    return CopyObject(DirectionLinesClass, lines);
}
HRESULT RVDirectionsExporterParams::get_TimeAttributeName(BSTR* name)
{
    return CopyText(TimeAttributeName, name);
}
HRESULT RVDirectionsExporterParams::put_TimeAttributeName(BSTR name)
{
    return StoreText(name, TimeAttributeName);
}
HRESULT RVDirectionsExporterParams::get_TimeAttributeUnits(std::int32_t* units)
{
    return CopyValue(TimeAttributeUnits, units, E_POINTER);
}
HRESULT RVDirectionsExporterParams::put_TimeAttributeUnits(std::int32_t units)
{
    // Stored as given, with no range check here or in ReadExporterParams, so a bad unit code first
    // matters to whoever uses the settings.
    TimeAttributeUnits = units;
    return S_OK;
}
HRESULT RVDirectionsExporterParams::get_LengthAttributeName(BSTR* name)
{
    return CopyText(LengthAttributeName, name);
}
HRESULT RVDirectionsExporterParams::put_LengthAttributeName(BSTR name)
{
    return StoreText(name, LengthAttributeName);
}
HRESULT RVDirectionsExporterParams::get_LengthAttributeUnits(std::int32_t* units)
{
    return CopyValue(LengthAttributeUnits, units, E_POINTER);
}
HRESULT RVDirectionsExporterParams::put_LengthAttributeUnits(std::int32_t units)
{
    LengthAttributeUnits = units;
    return S_OK;
}
HRESULT RVDirectionsExporterParams::get_UTCTimeWindows(VARIANT_BOOL* utc)
{
    return CopyValue(UTCTimeWindows, utc, E_POINTER);
}
HRESULT RVDirectionsExporterParams::put_UTCTimeWindows(VARIANT_BOOL utc)
{
    UTCTimeWindows = utc;
    return S_OK;
}
HRESULT RVDirectionsExporterParams::get_DirectionsClass(IFeatureClass** directions)
{
    return CopyObject(DirectionsClass, directions);
}
HRESULT RVDirectionsExporterParams::putref_DirectionsClass(IFeatureClass* directions)
{
    return StoreObject(directions, DirectionsClass);
}

HRESULT RVDirectionsExporterParams::InterfaceSupportsErrorInfo(REFIID riid)
{
    // S_FALSE is a success code, so callers must compare with S_OK and not test with SUCCEEDED.
    return riid == IidOf<IRVDirectionsExporterParams>() ? S_OK : S_FALSE;
}

namespace
{
// The context's class of that name as a feature class into found (left as it is when the context
// has none); a failing read or query is answered.
HRESULT
FindContextClass(ISolverContext* context, const char16_t* name, ComPtr<IFeatureClass>& found)
{
    // Kept as IUnknown first because the context may have no class of that name, which is a normal
    // case and must be told apart from a class that lacks the feature face. The first gives S_OK,
    // the second the failed query's code.
    ComPtr<IUnknown> solverClass;
    HRESULT hr = context->get_ClassByName(BstrOwner(name), solverClass.Put());
    if (FAILED(hr))
        return hr;
    if (!solverClass)
        return S_OK;
    ComPtr<IFeatureClass> features;
    if (FAILED(hr = solverClass.As(features)))
        return hr;
    // Assigned only after the query succeeded, so a failure leaves the caller's pointer as it was.
    found = features;
    return S_OK;
}
} // namespace

// Works in two passes: it looks up the four classes, then stores those that were found. A failing
// lookup therefore leaves params untouched, whereas a failure while storing or in the solver part
// can leave it partly filled. Classes the context lacks are skipped, so values set earlier
// survive.
HRESULT FillExporterParamsFromContext(IRVDirectionsExporterParams* params, ISolverContext* context)
{
    if (params == nullptr || context == nullptr)
        return E_UNEXPECTED;
    ComPtr<IFeatureClass> stops;
    ComPtr<IFeatureClass> incidents;
    ComPtr<IFeatureClass> facilities;
    ComPtr<IFeatureClass> routes;
    HRESULT hr = S_OK;
    if (FAILED(hr = FindContextClass(context, u"Stops", stops)) ||
        FAILED(hr = FindContextClass(context, u"Incidents", incidents)) ||
        FAILED(hr = FindContextClass(context, u"Facilities", facilities)) ||
        FAILED(hr = FindContextClass(context, u"Routes", routes)))
        return hr;
    // The second name is tried only when the first found nothing. With both classes present,
    // "Routes" wins and "CFRoutes" is never asked for.
    if (!routes && FAILED(hr = FindContextClass(context, u"CFRoutes", routes)))
        return hr;
    if ((stops && FAILED(hr = params->putref_Stops(stops.Get()))) ||
        (incidents && FAILED(hr = params->putref_Incidents(incidents.Get()))) ||
        (facilities && FAILED(hr = params->putref_Facilities(facilities.Get()))) ||
        (routes && FAILED(hr = params->putref_Routes(routes.Get()))))
        return hr;

    ComPtr<IUnknown> solver;
    if (FAILED(hr = context->get_Solver(solver.Put())))
        return hr;
    ComPtr<ISolverTimeWindowsUtc> windows;
    // A missing solver or one without this interface is no error: the classes are already stored
    // and the time flag keeps its value, VARIANT_FALSE on a new object.
    if (!solver || FAILED(solver.As(windows)) || !windows)
        return S_OK;
    VARIANT_BOOL utc = VARIANT_FALSE;
    if (FAILED(hr = windows->get_TimeWindowsInUTC(&utc)))
        return hr;
    return params->put_UTCTimeWindows(utc);
}

// Makes the object, fills it and hands it out only when filling succeeded. The result pointer is
// cleared before anything can fail, so after a failure past the null check the caller sees null. A
// null context is refused by the filling step with E_UNEXPECTED.
HRESULT CreateExporterParams(ISolverContext* context, IRVDirectionsExporterParams** params)
{
    if (params == nullptr)
        return E_POINTER;
    *params = nullptr;
    RVDirectionsExporterParams* object = nullptr;
    try
    {
        // Only the allocation is inside this try, so there is no object to release when it throws.
        object = rovadel::com::AllocOrThrow<RVDirectionsExporterParams>();
    }
    catch (const std::bad_alloc&)
    {
        return E_OUTOFMEMORY;
    }
    const HRESULT hr = rovadel::com::RunAtBoundary(
        [&] { return FillExporterParamsFromContext(object->FirstFace(), context); });
    if (FAILED(hr))
    {
        // Drops the one reference held here. Nothing was handed out yet, so this ends the object;
        // without it each failed fill would leak one.
        object->InternalUnknown()->Release();
        return hr;
    }
    // The object's first reference goes to the caller.
    *params = object->FirstFace();
    return hr;
}

// Copies the parameters into settings and checks them on the way, one group at a time. Settings
// are written directly, so after a failure they hold what was read up to that point and must not
// be used. Missing directions or routes give E_UNEXPECTED; missing inputs, points or lines give
// E_INVALIDARG.
HRESULT ReadExporterParams(IRVDirectionsExporterParams* params, ExportSettings& settings)
{
    if (params == nullptr)
        return E_INVALIDARG;
    HRESULT hr = params->get_DirectionsClass(settings.directions.Put());
    if (FAILED(hr))
        return hr;
    if (!settings.directions)
        return E_UNEXPECTED;
    if (FAILED(hr = params->get_TimeAttributeName(settings.timeAttributeName.Put())) ||
        FAILED(hr = params->get_TimeAttributeUnits(&settings.timeUnits)) ||
        FAILED(hr = params->get_LengthAttributeName(settings.lengthAttributeName.Put())) ||
        FAILED(hr = params->get_LengthAttributeUnits(&settings.lengthUnits)) ||
        FAILED(hr = params->get_Routes(settings.routes.Put())))
        return hr;
    if (!settings.routes)
        return E_UNEXPECTED;
    if (FAILED(hr = params->get_Stops(settings.stops.Put())) ||
        FAILED(hr = params->get_Incidents(settings.incidents.Put())) ||
        FAILED(hr = params->get_Facilities(settings.facilities.Put())))
        return hr;
    // Stops alone are enough, and so are incidents with facilities. Incidents without stops or
    // facilities, for instance, are refused, while stops with incidents pass.
    if (!settings.stops && !(settings.incidents && settings.facilities))
        return E_INVALIDARG;
    if (FAILED(hr = params->get_DirectionPointsClass(settings.points.Put())) ||
        FAILED(hr = params->get_DirectionLinesClass(settings.lines.Put())))
        return hr;
    // Both output classes must be there, and the points class is used just below, so this check
    // has to come first.
    if (!settings.points || !settings.lines)
        return E_INVALIDARG;

    BstrOwner shapeName;
    // Starts at -1 so that a lookup which leaves it unwritten is caught by the range check as
    // well.
    std::int32_t shapeIndex = -1;
    if (FAILED(hr = settings.points->get_ShapeFieldName(shapeName.Put())))
        return hr;
    // Compared with S_OK and not tested with FAILED, so a success code such as S_FALSE also counts
    // as not found.
    if (settings.points->FindField(shapeName.Get(), &shapeIndex) != S_OK || shapeIndex < 0)
        return E_UNEXPECTED;
    ComPtr<IFields> fields;
    ComPtr<IField> shapeField;
    ComPtr<IGeometryDef> definition;
    // The spatial reference is reached in steps: fields, the shape field by its index, then its
    // geometry definition. The chain stops at the first failure, so no later step runs on a
    // pointer that was not filled.
    if (FAILED(hr = settings.points->get_Fields(fields.Put())) ||
        FAILED(hr = fields->get_Field(shapeIndex, shapeField.Put())) ||
        FAILED(hr = shapeField->get_GeometryDef(definition.Put())))
        return hr;
    // A field may answer successfully and still have no geometry definition, hence the separate
    // null check.
    if (!definition)
        return E_UNEXPECTED;
    if (FAILED(hr = definition->get_SpatialReference(settings.pointsReference.Put())))
        return hr;

    VARIANT_BOOL utc = VARIANT_FALSE;
    if (FAILED(hr = params->get_UTCTimeWindows(&utc)))
        return hr;
    // VARIANT_TRUE is -1, and only that exact value turns the flag on; a stored 1 reads as false.
    settings.utcTimeWindows = utc == VARIANT_TRUE;
    return S_OK;
}
