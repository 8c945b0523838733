// The directions exporter: the "Directions" class created empty, and one row per route written
// from the solve's "Direction Points" and "Direction Lines" rows.

#include "RVDirectionsExporter.h"

#include "ExportValues.h"
#include "com/ClassFactory.h"
#include "com/ClassIds.h"
#include "engine/DirectionFeatures.h"
#include "engine/DirectionsExport.h"
#include "engine/EngineClasses.h"
#include "engine/RVDirectionsClass.h"
#include "host/GeometryIds.h"
#include "host/geodatabase/Workspace.h"
#include "host/geometry/Geometry.h"
#include "host/solver/CancelTracker.h"
#include "platform/com/Boundary.h"
#include "platform/com/ClassFactory.h"

#include <cmath>
#include <optional>

using namespace rovadel::host;
using rovadel::com::BstrOwner;
using rovadel::com::RunAtBoundary;
using rovadel::com::VariantOwner;
using rovadel::engine::detail::ConvertDate;
using rovadel::engine::detail::ConvertDouble;
using rovadel::engine::detail::FieldIndexOf;
using rovadel::engine::detail::PrefixedName;
using rovadel::engine::detail::ReadRowValue;

namespace
{
// The shape field of the class: its geometry definition.
HRESULT ShapeDefinition(IFeatureClass* features, ComPtr<IGeometryDef>& definition)
{
    BstrOwner shapeName;
    std::int32_t index = -1;
    HRESULT hr = features->get_ShapeFieldName(shapeName.Put());
    if (FAILED(hr))
        return hr;
    // Both the result and the index are tested, since index starts at -1 and a negative one must
    // not reach get_Field.
    if (features->FindField(shapeName.Get(), &index) != S_OK || index < 0)
        return E_UNEXPECTED;
    ComPtr<IFields> fields;
    ComPtr<IField> field;
    if (FAILED(hr = features->get_Fields(fields.Put())) ||
        FAILED(hr = fields->get_Field(index, field.Put())) ||
        FAILED(hr = field->get_GeometryDef(definition.Put())))
        return hr;
    // A getter that succeeds without giving a definition is turned into a failure, so a caller may
    // use the definition after any success.
    return definition ? S_OK : E_UNEXPECTED;
}

// The route's values: every route field read once (absent fields empty).
struct RouteValues
{
    // Indexed by the same kRoute constants as RouteFields, so entry i holds the value read from
    // field index i of that array. Each VariantOwner belongs to one route's pass through the
    // export loop.
    std::array<VariantOwner, kRouteFieldCount> values;
};

// "StartTime" or "EndTime" of the row: the UTC time when it is a date, else the local value as
// read; the offset of the local time from UTC in minutes when both are dates.
HRESULT FillRouteTime(const VARIANT& local,
                      const VARIANT& utc,
                      std::size_t timeValue,
                      std::size_t offsetValue,
                      RVDirectionsFeatureBuffer& row)
{
    std::optional<DATE> localDate;
    std::optional<DATE> utcDate;
    HRESULT hr = S_OK;
    if (FAILED(hr = ConvertDate(local, localDate)) || FAILED(hr = ConvertDate(utc, utcDate)))
        return hr;
    // The UTC date wins over the local one. Without it the local value is copied with its own
    // type, so a value that is not a date gets through unchanged.
    if (utcDate)
        row.SetDouble(timeValue, *utcDate);
    else if (FAILED(hr = VariantCopy(&row.Value(timeValue), &local)))
        return hr;
    // A DATE counts days, and a day has 1440 minutes. Local 10:00 against 08:00 UTC on the same
    // day is 2/24 of a day, which gives an offset of 120; a local time behind UTC gives a negative
    // one.
    if (localDate && utcDate)
        row.SetDouble(offsetValue, (*localDate - *utcDate) * 1440.0);
    return S_OK;
}

// A total time in minutes: only a value whose units convert and whose minutes are above 0.
HRESULT FillRouteMinutes(const VARIANT& value,
                         std::int32_t units,
                         std::size_t minutesValue,
                         RVDirectionsFeatureBuffer& row)
{
    std::optional<double> total;
    const HRESULT hr = ConvertDouble(value, total);
    if (FAILED(hr))
        return hr;
    double minutes = 0.0;
    // An empty total, an unknown unit code and a total of zero or less all write nothing and still
    // answer S_OK. For example, 90 with unit code 20 is written as 1.5.
    if (total && ConvertTimeToMinutes(units, *total, &minutes) && minutes > 0.0)
        row.SetDouble(minutesValue, minutes);
    return S_OK;
}

// Turns one route's values into row values through the helpers above. Only values that fail to
// copy or convert stop it; units that do not convert merely cause a total to be skipped. The shape
// and the blob are set by RunExport.
HRESULT FillRouteRow(const ExportSettings& settings,
                     std::int32_t routeId,
                     RouteValues& route,
                     RVDirectionsFeatureBuffer& row)
{
    using Value = RVDirectionsFeatureBuffer;
    row.SetInteger(Value::kRouteID, routeId);
    HRESULT hr = VariantCopy(&row.Value(Value::kName), route.values[kRouteName].Get());
    if (FAILED(hr))
        return hr;
    if (FAILED(hr = FillRouteTime(*route.values[kRouteStartTime], *route.values[kRouteStartTimeUTC],
                                  Value::kStartTime, Value::kStartUTCOffset, row)) ||
        FAILED(hr = FillRouteTime(*route.values[kRouteEndTime], *route.values[kRouteEndTimeUTC],
                                  Value::kEndTime, Value::kEndUTCOffset, row)))
        return hr;
    std::optional<double> length;
    if (FAILED(hr = ConvertDouble(*route.values[kRouteTotalLength], length)))
        return hr;
    double meters = 0.0;
    // The comparison is with S_OK and not SUCCEEDED, because ConvertLengthToMeters answers S_FALSE
    // for a length of zero or less, and such a length is not written.
    if (length && ConvertLengthToMeters(settings.lengthUnits, *length, &meters) == S_OK)
        row.SetDouble(Value::kTotalMeters, meters);
    if (FAILED(hr = FillRouteMinutes(*route.values[kRouteTotalTime], settings.timeUnits,
                                     Value::kTotalMinutes, row)) ||
        FAILED(hr = FillRouteMinutes(*route.values[kRouteTotalWait], settings.timeUnits,
                                     Value::kTotalWaitMinutes, row)) ||
        FAILED(hr = FillRouteMinutes(*route.values[kRouteTotalViolation], settings.timeUnits,
                                     Value::kTotalViolationMinutes, row)))
        return hr;
    return S_OK;
}

// Does the whole export: it reads the settings, opens the target class, prepares one row, one
// inserter and one multipoint, and then writes a row for each route in turn. These three are
// shared by all routes, so what belongs to a single route must be reset or replaced inside the
// loop.
HRESULT RunExport(IRVDirectionsExporterParams* params, ICancelTracker* tracker)
{
    ExportSettings settings;
    HRESULT hr = ReadExporterParams(params, settings);
    if (FAILED(hr))
        return hr;
    RVDirectionsClass schema(nullptr);
    if (FAILED(hr = schema.Open(settings.directions.Get())))
        return hr;

    ComPtr<IClassLoad> load;
    if (FAILED(hr = BeginClassLoad(load, settings.directions.Get())))
        return hr;
    // Ends the load on every return below, failures and cancellation included. It is declared
    // after load, which its destructor still uses, and before the inserter, row and cursor, which
    // are therefore destroyed before the load ends. Keep this order when adding locals.
    struct LoadEnd
    {
        ComPtr<IClassLoad>& load;
        ~LoadEnd() { EndClassLoad(load); }
    } loadEnd{load};

    // Field indexes are looked up once, before the loop, as they depend on the class and the
    // attribute names and not on the route.
    const RouteFields routeFields =
        FindRouteFields(settings.routes.Get(), settings.timeAttributeName.Get(),
                        settings.lengthAttributeName.Get());
    FeatureInserter inserter;
    if (FAILED(hr = OpenFeatureInserter(schema, inserter)))
        return hr;
    RVDirectionsFeatureBuffer row(schema);

    ComPtr<IFeatureCursor> routes;
    ComPtr<IPointCollection> multipoint;
    if (FAILED(hr = settings.routes->Search(nullptr, VARIANT_TRUE, routes.Put())) ||
        FAILED(hr = CreateRouteMultipoint(settings, multipoint)))
        return hr;
    // Another interface of the same multipoint object, not a copy: points added through the
    // collection are the ones that the row receives as its shape.
    ComPtr<IGeometry> shape;
    if (FAILED(hr = multipoint.As(shape)))
        return hr;

    for (;;)
    {
        ComPtr<IFeature> route;
        if (FAILED(hr = routes->NextFeature(route.Put())))
            return hr;
        // The end of the cursor is the normal way out, with S_OK also when there was no route at
        // all.
        if (hr == S_FALSE || !route)
            return S_OK;
        // Asked once per route, before any of its work. A Continue call that fails does not stop
        // the export; only one that succeeds and answers something other than VARIANT_TRUE does.
        if (tracker != nullptr)
        {
            VARIANT_BOOL proceed = VARIANT_TRUE;
            if (SUCCEEDED(tracker->Continue(&proceed)) && proceed != VARIANT_TRUE)
                return E_ABORT;
        }
        std::int32_t routeId = 0;
        if (FAILED(hr = route->get_OID(&routeId)))
            return hr;
        // Made anew in each pass, so no value of the previous route can remain. An index of -1
        // stands for a field that the routes class lacks.
        RouteValues values;
        for (std::size_t i = 0; i < kRouteFieldCount; ++i)
            if (FAILED(hr = ReadRowValue(route.Get(), routeFields[i], values.values[i].Get())))
                return hr;
        // The multipoint is reused, so without this a route would also carry the points of the
        // routes before it.
        if (FAILED(hr = shape->SetEmpty()))
            return hr;

        // Each route gets its own writer and stream, so its JSON stands alone. The writer is given
        // its stream before the array is opened, since it needs somewhere to write.
        ComPtr<IJSONWriter> writer;
        ComPtr<IMemoryBlobStream> stream;
        if (FAILED(hr = rovadel::com::CreateRunningObject(ids::CLSID_JsonWriter, writer)) ||
            FAILED(hr = rovadel::com::CreateRunningObject(ids::CLSID_MemoryBlobStream, stream)) ||
            FAILED(hr = writer->WriteToStream(stream.Get())) ||
            FAILED(hr = writer->StartArray(nullptr)))
            return hr;
        // The array is opened and closed here, so WriteDirectionItems has to add only the
        // elements. It also receives the multipoint, which must be complete before the row is
        // inserted.
        if (FAILED(hr = WriteDirectionItems(settings, routeId, writer.Get(), multipoint.Get())) ||
            FAILED(hr = writer->EndArray()))
            return hr;

        if (FAILED(hr = FillRouteRow(settings, routeId, values, row)))
            return hr;
        row.SetShape(shape.Get());
        row.SetBlobSource(writer.Get());
        // The result is kept but tested only after the next line, so that the row drops the writer
        // on failure too. The row lives on past this pass while the writer does not.
        hr = InsertFeatureRow(row, inserter);
        row.SetBlobSource(nullptr);
        if (FAILED(hr))
            return hr;
    }
}
} // namespace

// Starts with -1 for each entry, so a null class gives an array in which every field is absent.
// The time and length totals are named after the attributes: a time attribute "Minutes" leads to
// "Total_Minutes", "TotalWait_Minutes" and "TotalViolation_Minutes".
RouteFields FindRouteFields(IFeatureClass* routes,
                            const char16_t* timeAttribute,
                            const char16_t* lengthAttribute)
{
    RouteFields fields;
    fields.fill(-1);
    if (routes == nullptr)
        return fields;
    fields[kRouteName] = FieldIndexOf(routes, u"Name");
    fields[kRouteStartTime] = FieldIndexOf(routes, u"StartTime");
    fields[kRouteEndTime] = FieldIndexOf(routes, u"EndTime");
    fields[kRouteStartTimeUTC] = FieldIndexOf(routes, u"StartTimeUTC");
    fields[kRouteEndTimeUTC] = FieldIndexOf(routes, u"EndTimeUTC");
    fields[kRouteTotalTime] = FieldIndexOf(routes, PrefixedName(u"Total_", timeAttribute));
    fields[kRouteTotalWait] = FieldIndexOf(routes, PrefixedName(u"TotalWait_", timeAttribute));
    fields[kRouteTotalViolation] =
        FieldIndexOf(routes, PrefixedName(u"TotalViolation_", timeAttribute));
    fields[kRouteTotalLength] = FieldIndexOf(routes, PrefixedName(u"Total_", lengthAttribute));
    return fields;
}

// Writes *minutes only for a known unit code and answers false otherwise, leaving it untouched.
// The pointer must not be null. For example, 120 with code 20 gives 2, and 2 with code 23 gives 2
// * 60 * 24 = 2880.
bool ConvertTimeToMinutes(std::int32_t units, double value, double* minutes) noexcept
{
    switch (units)
    {
    case 20:
        *minutes = value / 60.0;
        return true;
    case 21:
        *minutes = value;
        return true;
    case 22:
        *minutes = value * 60.0;
        return true;
    case 23:
        *minutes = value * 60.0 * 24.0;
        return true;
    default:
        return false;
    }
}

// Answers S_OK only for a result above zero. For example, 39.37 with code 1 gives 1 meter, and 1
// with code 5 gives about 1609.35. Code 0 sets *meters to 0 and fails, while a code without a case
// fails and leaves *meters alone. The pointer must not be null.
HRESULT ConvertLengthToMeters(std::int32_t units, double value, double* meters) noexcept
{
    double result = 0.0;
    switch (units)
    {
    case 0:
        *meters = 0.0;
        return E_UNEXPECTED;
    case 1:
        result = value / 39.37;
        break;
    case 3:
        result = value / 3.2808;
        break;
    case 4:
        result = value / 1.0936;
        break;
    case 5:
        result = value / 0.00062137;
        break;
    case 6:
        result = value / 0.00053996;
        break;
    case 7:
        result = value / 1000.0;
        break;
    case 8:
        result = value / 100.0;
        break;
    case 9:
        result = value;
        break;
    case 10:
        result = value * 1000.0;
        break;
    case 12:
        result = value / 10.0;
        break;
    default:
        return E_UNEXPECTED;
    }
    *meters = result;
    // For zero or less the result is still stored, but S_FALSE lets the caller tell it from a
    // usable length.
    return result > 0.0 ? S_OK : S_FALSE;
}

HRESULT CreateRouteMultipoint(const ExportSettings& settings, ComPtr<IPointCollection>& multipoint)
{
    // The output is emptied first and set only at the very end, so a failure on the way never
    // hands out a multipoint that is only partly set up.
    multipoint.Reset();
    if (!settings.directions)
        return E_UNEXPECTED;
    ComPtr<IGeometryDef> definition;
    HRESULT hr = ShapeDefinition(settings.directions.Get(), definition);
    if (FAILED(hr))
        return hr;
    VARIANT_BOOL hasZ = VARIANT_FALSE;
    VARIANT_BOOL hasM = VARIANT_FALSE;
    // Whether the points carry Z and M is taken from the Directions class, where the shape is
    // stored, and not from the points class that they come from.
    if (FAILED(hr = definition->get_HasZ(&hasZ)) || FAILED(hr = definition->get_HasM(&hasM)))
        return hr;
    ComPtr<IPointCollection> made;
    if (FAILED(hr = rovadel::com::CreateRunningObject(ids::CLSID_Multipoint, made)))
        return hr;
    ComPtr<IGeometry> geometry;
    ComPtr<IZAware> zAware;
    ComPtr<IMAware> mAware;
    // The points are copied as the points class holds them, so the multipoint is in its
    // reference; the insert projects it into the Directions class's.
    if (FAILED(hr = made.As(geometry)) ||
        FAILED(hr = geometry->putref_SpatialReference(settings.pointsReference.Get())) ||
        FAILED(hr = made.As(zAware)) || FAILED(hr = zAware->put_ZAware(hasZ)) ||
        FAILED(hr = made.As(mAware)) || FAILED(hr = mAware->put_MAware(hasM)))
        return hr;
    multipoint = made;
    return S_OK;
}

// --- RVDirectionsExporter ---

HRESULT RVDirectionsExporter::GetClassID(CLSID* classId)
{
    return rovadel::com::CopyClassId(rovadel::com::CLSID_RVDirectionsExporter, classId);
}

HRESULT RVDirectionsExporter::InterfaceSupportsErrorInfo(REFIID riid)
{
    return riid == IidOf<IRVDirectionsExporter>() ? S_OK : S_FALSE;
}

// Creates the class inside a feature dataset, from a caller's template for the shape field. The
// output is nulled before the other arguments are checked, so it is null after those failures. A
// null name becomes "Directions".
HRESULT RVDirectionsExporter::CreateDirectionsClass(IUnknown* container,
                                                    BSTR name,
                                                    IField* shapeTemplate,
                                                    IFeatureClass** directions)
{
    return RunAtBoundary(
        [&]() -> HRESULT
        {
            if (directions == nullptr)
                return E_POINTER;
            *directions = nullptr;
            if (container == nullptr)
                return E_UNEXPECTED;
            RVDirectionsClass schema(name != nullptr ? name : u"Directions");
            ComPtr<IFeatureDataset> dataset;
            if (FAILED(container->QueryInterface(IidOf<IFeatureDataset>(), dataset.PutVoid())) ||
                !dataset)
            {
                // Neither branch creates anything; the workspace is queried only to choose the
                // error. A feature workspace answers E_NOTIMPL and any other container
                // E_UNEXPECTED.
                ComPtr<IFeatureWorkspace> workspace;
                if (SUCCEEDED(container->QueryInterface(IidOf<IFeatureWorkspace>(),
                                                        workspace.PutVoid())) &&
                    workspace)
                    return E_NOTIMPL;
                return E_UNEXPECTED;
            }
            // The class's shape field is made from a copy of the template, which it needs.
            if (shapeTemplate == nullptr)
                return E_INVALIDARG;
            // Working on a clone keeps the caller's field object from being changed by the
            // creation. A template that cannot be cloned, or whose clone is not a field, counts as
            // a bad argument.
            ComPtr<IClone> original;
            ComPtr<IClone> copy;
            ComPtr<IField> field;
            if (FAILED(shapeTemplate->QueryInterface(IidOf<IClone>(), original.PutVoid())) ||
                !original || FAILED(original->Clone(copy.Put())) || !copy ||
                FAILED(copy.As(field)) || !field)
                return E_INVALIDARG;
            HRESULT hr = CreateDirectionsFeatureClass(schema, dataset.Get(), field.Get());
            if (FAILED(hr))
                return hr;
            // QueryInterface adds a reference for the caller, so the class outlives the local
            // schema object that is bound to it.
            return schema.BoundClass()->QueryInterface(IidOf<IFeatureClass>(),
                                                       reinterpret_cast<void**>(directions));
        });
}

HRESULT RVDirectionsExporter::CreateDefaultParams(ISolverContext* context,
                                                  IRVDirectionsExporterParams** params)
{
    return RunAtBoundary(
        [&]() -> HRESULT
        {
            const HRESULT hr = CreateExporterParams(context, params);
            // Success codes other than S_OK are folded into S_OK, so callers of this method see
            // either S_OK or a failure.
            return SUCCEEDED(hr) ? S_OK : hr;
        });
}

HRESULT RVDirectionsExporter::Export(IRVDirectionsExporterParams* params, ICancelTracker* tracker)
{
    return RunAtBoundary([&] { return RunExport(params, tracker); });
}

// Gives other code an exporter without going through class registration. The null first argument
// means that the object is not aggregated, and the caller owns the reference it receives.
HRESULT CreateDirectionsExporter(IRVDirectionsExporter** exporter) noexcept
{
    if (exporter == nullptr)
        return E_POINTER;
    *exporter = nullptr;
    return rovadel::com::ClassFactory<RVDirectionsExporter>::CreateInstance(
        nullptr, IidOf<IRVDirectionsExporter>(), reinterpret_cast<void**>(exporter));
}
