// The directions exporter: Export of 10, 20 and 40 routes of 50 direction items each (a point and
// a line per item, a stop at each end) from a GeoPackage in /vsimem/, into a new "Directions"
// class of its feature dataset, beside a plain OGR read of the same rows (each route's points in
// sequence order and the lines of its points, by one attribute filter each). The classes and rows
// are made, and the Directions class created, outside the timed part. Counters: the milliseconds
// per route of each size, 40 routes over 10 ("ratio_40_10", time per route) and the export over the
// plain read
// ("ratio_ogr", 40 routes).

#include "RVDirectionsExporter.h"
#include "engine/DirectionsExport.h"
#include "engine/EngineClasses.h"
#include "host/geodatabase/GeoPackage.h"
#include "host/geometry/GeometryFactory.h"
#include "host/geometry/SpatialReferenceFactory.h"
#include "platform/com/AutomationOwners.h"
#include "platform/com/ComPtr.h"
#include "platform/win/Crt.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cpl_vsi.h>
#include <gdal_priv.h>
#include <initializer_list>
#include <memory>
#include <ogrsf_frmts.h>
#include <string>
#include <utility>
#include <vector>

namespace rovadel::bench
{
namespace
{
using Clock = std::chrono::steady_clock;
using rovadel::com::BstrOwner;
using rovadel::com::VariantOwner;
namespace host = rovadel::host;

// The rows agree with this count: 50 pieces of 40 meters and 0.8 minutes give the 2000 meters and
// 40 minutes that MakeInput stores on each route, and cover its line from x = 560000 to 562000. A
// different count needs those route values changed with it.
constexpr int kItems = 50;
// The order matters to BM_DirectionsExport: the first size supplies the iteration's time, the last
// one is the file that ReadPlain reads, and the counters pick sizes by their position here.
constexpr int kRouteCounts[] = {10, 20, 40};

// One attribute column for MakeClass. The position in the list is part of the contract, since
// Insert addresses values by position and not by name.
struct Column
{
    // Borrowed, not copied; the callers pass string literals, which outlive the call.
    const char16_t* name;
    std::int32_t type;
};

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// A solve's classes at path: points, lines, routes and stops, routes of kItems items each.
struct ExportInput
{
    std::string path;
    // Members are destroyed in reverse order of declaration, so the classes are let go before the
    // dataset, and the dataset before the workspace that it came from.
    ComPtr<host::IWorkspace> workspace;
    ComPtr<host::IFeatureDataset> dataset;
    ComPtr<host::ISpatialReference> reference;
    ComPtr<host::IFeatureClass> points;
    ComPtr<host::IFeatureClass> lines;
    ComPtr<host::IFeatureClass> routes;
    ComPtr<host::IFeatureClass> stops;
    // Empty while all is well. MakeInput and MakeClass report through it, so a caller checks it
    // before using the classes.
    std::string error;
};

// Puts ObjectID at position 0, Shape at 1 and the given columns from 2 on; Insert and ExportOnce
// rely on these positions. The dataset and reference of the input must be set before the call. A
// failure goes into in.error, which MakeInput reads once after making its four classes.
ComPtr<host::IFeatureClass> MakeClass(ExportInput& in,
                                      const char16_t* name,
                                      std::int32_t geometryType,
                                      std::initializer_list<Column> columns)
{
    ComPtr<host::IFieldsEdit> fields;
    host::CreateFieldsObject(fields.Put());
    ComPtr<host::IFieldEdit> oid;
    host::CreateFieldObject(oid.Put());
    oid->put_Name(BstrOwner(u"ObjectID"));
    oid->put_Type(host::kFieldObjectId);
    fields->AddField(oid.As<host::IField>().Get());
    ComPtr<host::IGeometryDefEdit> def;
    host::CreateGeometryDef(def.Put());
    def->put_GeometryType(geometryType);
    def->putref_SpatialReference(in.reference.Get());
    ComPtr<host::IFieldEdit> shape;
    host::CreateFieldObject(shape.Put());
    shape->put_Name(BstrOwner(u"Shape"));
    shape->put_Type(host::kFieldGeometry);
    shape->putref_GeometryDef(def.As<host::IGeometryDef>().Get());
    fields->AddField(shape.As<host::IField>().Get());
    for (const Column& column : columns)
    {
        ComPtr<host::IFieldEdit> field;
        host::CreateFieldObject(field.Put());
        field->put_Name(BstrOwner(column.name));
        field->put_Type(column.type);
        fields->AddField(field.As<host::IField>().Get());
    }
    ComPtr<host::IFeatureClass> made;
    // The shape column is named again here and must match the name given to the geometry field
    // above.
    if (FAILED(in.dataset->CreateFeatureClass(BstrOwner(name), fields.As<host::IFields>().Get(),
                                              nullptr, nullptr, 1, BstrOwner(u"Shape"), nullptr,
                                              made.Put())))
        in.error = "a class cannot be made: " + host::LastGeodatabaseError();
    return made;
}

// A VT_R8 value owns no memory, so these variants can be copied into value lists and dropped
// without VariantClear. Dates go through here too, as a count of days.
VARIANT Number(double value)
{
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_R8;
    v.dblVal = value;
    return v;
}

// Inserts a row of the values (by host position, after the object id and shape) with a shape.
bool Insert(host::IFeatureCursor* cursor,
            host::IFeatureBuffer* buffer,
            host::IGeometry* shape,
            std::initializer_list<VARIANT> values,
            std::int32_t* oid)
{
    // The buffer is reused for all the rows of a class. The shape and the values are set anew on
    // each call, so the caller has to pass a value for each column, or an earlier row's value
    // would stay in it.
    buffer->putref_Shape(shape);
    // Positions 0 and 1 are the object id and the shape, so the first value lands in the first
    // column that was given to MakeClass.
    std::int32_t index = 2;
    for (const VARIANT& value : values)
        if (FAILED(buffer->put_Value(index++, value)))
            return false;
    VariantOwner id;
    if (FAILED(cursor->InsertFeature(buffer, id.Get())))
        return false;
    // The new row's id is handed back just where another row must refer to it: stops for their
    // points, and points for their lines.
    if (oid != nullptr)
        *oid = id->lVal;
    return true;
}

// Builds one GeoPackage in steps that depend on each other: workspace and dataset, the four
// classes, the index, then the rows. On failure it returns early or stops inserting, with the
// reason in error; the caller must not export from such an input.
ExportInput MakeInput(int routeCount)
{
    ExportInput in;
    in.path = "/vsimem/rovadel-bench/export-" + std::to_string(routeCount) + ".gpkg";
    // Clears a file that an earlier call left at this path, so that the package starts empty and
    // its row ids start afresh.
    VSIUnlink(in.path.c_str());
    host::CreateSpatialReferenceFromEpsg(32610, in.reference.Put());
    if (FAILED(host::CreateGeoPackageWorkspace(in.path, in.workspace.Put())) ||
        FAILED(in.workspace.As<host::IFeatureWorkspace>()->CreateFeatureDataset(
            BstrOwner(u"Rovadel"), in.reference.Get(), in.dataset.Put())))
    {
        in.error = "no workspace: " + host::LastGeodatabaseError();
        return in;
    }
    in.points = MakeClass(in, u"Direction Points", host::kGeometryPoint,
                          {{u"RouteID", host::kFieldInteger},
                           {u"Sequence", host::kFieldInteger},
                           {u"DirectionPointType", host::kFieldInteger},
                           {u"DisplayText", host::kFieldString},
                           {u"ArrivalTime", host::kFieldDate},
                           {u"ArrivalUTCOffset", host::kFieldDouble},
                           {u"StopID", host::kFieldInteger}});
    in.lines = MakeClass(in, u"Direction Lines", host::kGeometryPolyline,
                         {{u"DirectionPointID", host::kFieldInteger},
                          {u"RouteID", host::kFieldInteger},
                          {u"Meters", host::kFieldDouble},
                          {u"Minutes", host::kFieldDouble}});
    in.routes = MakeClass(in, u"Routes", host::kGeometryPolyline,
                          {{u"Name", host::kFieldString},
                           {u"StartTime", host::kFieldDate},
                           {u"StartTimeUTC", host::kFieldDate},
                           {u"Total_Minutes", host::kFieldDouble},
                           {u"Total_Meters", host::kFieldDouble}});
    in.stops = MakeClass(in, u"Stops", host::kGeometryPoint,
                         {{u"Attr_Minutes", host::kFieldDouble},
                          {u"TimeWindowStart", host::kFieldDate},
                          {u"TimeWindowEnd", host::kFieldDate}});
    // One check covers the four MakeClass calls; the code below uses the classes without testing
    // them for null.
    if (!in.error.empty())
        return in;
    // Indexes the lines by their point, the column that the "DirectionPointID IN (...)" filter of
    // ReadPlain searches. The index takes the class's own field object, hence the way from name to
    // position to field.
    ComPtr<host::IIndexEdit> index;
    ComPtr<host::IFieldsEdit> indexFields;
    ComPtr<host::IFields> linesFields;
    ComPtr<host::IField> pointId;
    std::int32_t pointIdIndex = -1;
    in.lines->get_Fields(linesFields.Put());
    in.lines->FindField(BstrOwner(u"DirectionPointID"), &pointIdIndex);
    linesFields->get_Field(pointIdIndex, pointId.Put());
    host::CreateIndexObject(index.Put());
    host::CreateFieldsObject(indexFields.Put());
    indexFields->AddField(pointId.Get());
    index->put_Name(BstrOwner(u"DirectionPointIDIndex"));
    index->putref_Fields(indexFields.As<host::IFields>().Get());
    in.lines->AddIndex(index.As<host::IIndex>().Get());

    // The four cursors are open together because the rows interleave: a point needs the id of its
    // stop, and a line needs the id of its point.
    ComPtr<host::IFeatureCursor> points, lines, routes, stops;
    ComPtr<host::IFeatureBuffer> pointRow, lineRow, routeRow, stopRow;
    in.points->Insert(VARIANT_TRUE, points.Put());
    in.points->CreateFeatureBuffer(pointRow.Put());
    in.lines->Insert(VARIANT_TRUE, lines.Put());
    in.lines->CreateFeatureBuffer(lineRow.Put());
    in.routes->Insert(VARIANT_TRUE, routes.Put());
    in.routes->CreateFeatureBuffer(routeRow.Put());
    in.stops->Insert(VARIANT_TRUE, stops.Put());
    in.stops->CreateFeatureBuffer(stopRow.Put());
    // Owns the string that display merely points to. It must outlive the inserts below, and
    // display must not be cleared, or the string would be freed twice.
    const BstrOwner text(u"Turn left onto Market Street");
    VARIANT display;
    VariantInit(&display);
    display.vt = VT_BSTR;
    display.bstrVal = text.Get();
    const auto integer = [](std::int32_t value)
    {
        VARIANT v;
        VariantInit(&v);
        v.vt = VT_I4;
        v.lVal = value;
        return v;
    };
    VARIANT null;
    VariantInit(&null);
    null.vt = VT_NULL;
    bool ok = true;
    // Routes are numbered from 1 in the order of insertion, so r is also the row id of the route
    // in the new class. ReadPlain depends on this when it looks up points by RouteID equal to the
    // route's feature id.
    for (int r = 1; r <= routeCount && ok; ++r)
    {
        // Each route lies on a line of its own, 100 apart: route 1 at y = 4180100, route 2 at
        // 4180200.
        const double y = 4180000.0 + 100.0 * r;
        ComPtr<host::IGeometry> line;
        host::BuildGeometry(host::kGeometryPolyline, {{{560000.0, y}, {562000.0, y}}}, false, false,
                            in.reference.Get(), line.Put());
        ok = Insert(routes.Get(), routeRow.Get(), line.Get(),
                    {display, Number(46083.5), Number(46083.25), Number(40.0), Number(2000.0)},
                    nullptr);
        // Ids of the route's two stops, filled by the inserts below and stored as StopID on the
        // first and the last point.
        std::int32_t first = 0;
        std::int32_t last = 0;
        ComPtr<host::IGeometry> stopPoint;
        host::BuildGeometry(host::kGeometryPoint, {{{560000.0, y}}}, false, false,
                            in.reference.Get(), stopPoint.Put());
        ok = ok && Insert(stops.Get(), stopRow.Get(), stopPoint.Get(),
                          {Number(5.0), Number(46083.4), Number(46083.6)}, &first);
        ok = ok && Insert(stops.Get(), stopRow.Get(), stopPoint.Get(),
                          {Number(5.0), Number(46083.4), Number(46083.6)}, &last);
        for (int i = 0; i < kItems && ok; ++i)
        {
            // Item i runs from x to x + 40, so the pieces join end to end: item 0 starts at
            // 560000, and item 49 covers 561960 to 562000, where the route's line ends.
            const double x = 560000.0 + 40.0 * i;
            ComPtr<host::IGeometry> point;
            ComPtr<host::IGeometry> piece;
            host::BuildGeometry(host::kGeometryPoint, {{{x, y}}}, false, false, in.reference.Get(),
                                point.Put());
            host::BuildGeometry(host::kGeometryPolyline, {{{x, y}, {x + 40.0, y}}}, false, false,
                                in.reference.Get(), piece.Put());
            // With 50 items this gives one 51, one 50, nine of 1000 (i = 5, 10, up to 45) and 39
            // of 6. The ends are tested first, so item 0 gets 51 although it is divisible by 5.
            const std::int32_t type =
                i == 0 ? 51 : (i == kItems - 1 ? 50 : (i % 5 == 0 ? 1000 : 6));
            // Just the end points name a stop; the points between them store null.
            const VARIANT stop = i == 0 ? integer(first) : (i == kItems - 1 ? integer(last) : null);
            std::int32_t pointOid = 0;
            // The point goes in before its line, because the line stores the id that this insert
            // returns. Arrival advances by i / 1440 of a day, which is one minute per item.
            ok = Insert(points.Get(), pointRow.Get(), point.Get(),
                        {integer(r), integer(i + 1), integer(type), display,
                         Number(46083.25 + i / 1440.0), Number(-420.0), stop},
                        &pointOid);
            ok = ok && Insert(lines.Get(), lineRow.Get(), piece.Get(),
                              {integer(pointOid), integer(r), Number(40.0), Number(0.8)}, nullptr);
        }
    }
    if (!ok)
        in.error = "a row cannot be written: " + host::LastGeodatabaseError();
    return in;
}

// One export of the input's routes into a new Directions class; the seconds of Export alone.
std::string ExportOnce(IRVDirectionsExporter* exporter, ExportInput& in, int run, double* seconds)
{
    // Parameters of hand-made classes: the object as CreateExporterParams makes it before it is
    // filled from a context.
    const auto params = ComPtr<IRVDirectionsExporterParams>::Attach(
        com::AllocOrThrow<RVDirectionsExporterParams>()->FirstFace());
    ComPtr<host::IFields> fields;
    ComPtr<host::IField> shape;
    in.points->get_Fields(fields.Put());
    // Position 1 is the Shape field, as MakeClass lays out its classes. It serves as the shape
    // field of the new Directions class.
    fields->get_Field(1, shape.Put());
    // The caller raises run for each export, so a name is not used twice in one dataset while
    // earlier Directions classes still stand there.
    const std::u16string name = u"Directions" + crt::Utf8ToUtf16(std::to_string(run));
    ComPtr<host::IFeatureClass> directions;
    if (FAILED(exporter->CreateDirectionsClass(in.dataset.Get(), BstrOwner(name), shape.Get(),
                                               directions.Put())))
        return "no Directions class: " + host::LastGeodatabaseError();
    params->putref_Stops(in.stops.Get());
    params->putref_Routes(in.routes.Get());
    params->putref_DirectionPointsClass(in.points.Get());
    params->putref_DirectionLinesClass(in.lines.Get());
    params->putref_DirectionsClass(directions.Get());
    // The clock covers Export alone: the class and parameters are ready before it starts, and the
    // row counts below are taken after it stops.
    const auto start = Clock::now();
    const HRESULT hr = exporter->Export(params.Get(), nullptr);
    *seconds = Seconds(Clock::now() - start);
    if (FAILED(hr))
        return "the export fails: " + host::LastGeodatabaseError();
    std::int32_t rows = 0;
    directions->FeatureCount(nullptr, &rows);
    std::int32_t routes = 0;
    in.routes->FeatureCount(nullptr, &routes);
    // The class was new, so its count belongs to this export alone: 10 routes must give 10 rows. A
    // run that succeeds but writes too few or too many rows is thus reported instead of timed as
    // good.
    return rows == routes ? std::string() : "not a row per route";
}

// The same rows read with OGR alone from the file: each route's points in sequence order and the
// lines of its points, by one attribute filter each.
std::string ReadPlain(const std::string& path, double* seconds)
{
    GDALDatasetUniquePtr ds(GDALDataset::Open(path.c_str(), GDAL_OF_VECTOR | GDAL_OF_READONLY));
    if (!ds)
        return "the file cannot be opened with GDAL";
    // The layers belong to the dataset and are not freed here. Opening the file and finding the
    // layers stay outside the timed part.
    OGRLayer* routes = ds->GetLayerByName("Routes");
    OGRLayer* points = ds->GetLayerByName("Direction Points");
    OGRLayer* lines = ds->GetLayerByName("Direction Lines");
    if (routes == nullptr || points == nullptr || lines == nullptr)
        return "a layer is missing";
    const auto start = Clock::now();
    // Takes in the values read, so that the reads have a use; the total itself means nothing.
    double sum = 0.0;
    routes->ResetReading();
    while (OGRFeatureUniquePtr route{routes->GetNextFeature()})
    {
        const std::string where = "RouteID=" + std::to_string(route->GetFID());
        // Setting a filter also restarts the layer's reading, so no ResetReading is needed between
        // routes.
        points->SetAttributeFilter(where.c_str());
        std::vector<std::pair<int, GIntBig>> ordered;
        while (OGRFeatureUniquePtr point{points->GetNextFeature()})
        {
            ordered.emplace_back(point->GetFieldAsInteger("Sequence"), point->GetFID());
            sum += point->GetFieldAsInteger("DirectionPointType");
            const OGRGeometry* g = point->GetGeometryRef();
            if (g != nullptr)
                sum += g->toPoint()->getX();
        }
        // Pairs sort by sequence and then by feature id, which gives the points their order
        // without asking the database for it.
        std::sort(ordered.begin(), ordered.end());
        // A route without points has no lines to look for, and the list in the filter below would
        // be empty.
        if (ordered.empty())
            continue;
        // The route's lines by one filter, as the export reads them.
        std::string linesWhere = "DirectionPointID IN (";
        // Points 1, 2 and 3 give "DirectionPointID IN (1,2,3)"; the first id takes no comma.
        for (std::size_t i = 0; i < ordered.size(); ++i)
            linesWhere += (i == 0 ? "" : ",") + std::to_string(ordered[i].second);
        linesWhere += ")";
        lines->SetAttributeFilter(linesWhere.c_str());
        while (OGRFeatureUniquePtr line{lines->GetNextFeature()})
            sum += line->GetFieldAsDouble("Meters") + line->GetFieldAsDouble("Minutes");
    }
    *seconds = Seconds(Clock::now() - start);
    // Keeps the compiler from dropping the sum and the work that feeds it.
    benchmark::DoNotOptimize(sum);
    return {};
}

// Counters: "ms_per_route_10", "_20", "_40"; "ratio_40_10" (time per route); "ratio_ogr" (the
// 40-route export over the plain read of the same rows).
void BM_DirectionsExport(benchmark::State& state)
{
    // ReadPlain opens the file through GDAL directly, which needs the drivers registered.
    GDALAllRegister();
    if (FAILED(PlugEngineClasses()))
    {
        state.SkipWithError("the engine's classes cannot be plugged in");
        return;
    }
    ComPtr<IRVDirectionsExporter> exporter;
    CreateDirectionsExporter(exporter.Put());
    std::vector<ExportInput> inputs;
    for (const int count : kRouteCounts)
    {
        inputs.push_back(MakeInput(count));
        if (!inputs.back().error.empty())
        {
            state.SkipWithError(inputs.back().error.c_str());
            return;
        }
    }
    // Seconds summed over the iterations, one entry per size, in the order of kRouteCounts.
    double totals[std::size(kRouteCounts)] = {};
    double plain = 0.0;
    int run = 0;
    for (auto _ : state)
    {
        std::string error;
        double iteration = 0.0;
        // Each iteration exports all the sizes, so they are measured side by side; the first error
        // ends the round.
        for (std::size_t k = 0; k < inputs.size() && error.empty(); ++k)
        {
            double s = 0.0;
            error = ExportOnce(exporter.Get(), inputs[k], ++run, &s);
            totals[k] += s;
            // The reported time is that of the 10-route export. The larger sizes show in the
            // counters alone.
            if (k == 0)
                iteration = s;
        }
        if (!error.empty())
        {
            state.SkipWithError(error.c_str());
            // Leaves the loop but not the function, so that the inputs are still released and
            // their files removed below.
            break;
        }
        state.SetIterationTime(iteration);
    }
    // The plain read runs on the file once the host has let it go.
    const std::string path = inputs.back().path;
    inputs.clear();
    exporter.Reset();
    const double n = static_cast<double>(state.iterations());
    if (n > 0)
    {
        // Three reads, each adding a third of its time, make plain the mean seconds of one read.
        for (int k = 0; k < 3; ++k)
        {
            double s = 0.0;
            const std::string error = ReadPlain(path, &s);
            if (!error.empty())
            {
                state.SkipWithError(error.c_str());
                break;
            }
            plain += s / 3.0;
        }
        double perRoute[std::size(kRouteCounts)] = {};
        for (std::size_t k = 0; k < std::size(kRouteCounts); ++k)
        {
            // Total seconds become milliseconds per iteration and route: 0.5 s over 10 iterations
            // of 10 routes is 5 ms.
            perRoute[k] = 1e3 * totals[k] / n / kRouteCounts[k];
            state.counters["ms_per_route_" + std::to_string(kRouteCounts[k])] = perRoute[k];
        }
        state.counters["ratio_40_10"] = perRoute[2] * 40.0 / (perRoute[0] * 10.0);
        // Both sides are seconds for the same 40 routes: an export of 0.2 s against a read of 0.05
        // s gives 4. The test avoids a division by zero.
        if (plain > 0.0)
            state.counters["ratio_ogr"] = totals[2] / n / plain;
    }
    // Files in /vsimem/ hold memory until they are unlinked; by now the inputs and the exporter
    // have been released.
    for (const int count : kRouteCounts)
        VSIUnlink(("/vsimem/rovadel-bench/export-" + std::to_string(count) + ".gpkg").c_str());
}
// With manual time the benchmark counts what SetIterationTime reports, which leaves out the making
// of the Directions classes inside the loop.
BENCHMARK(BM_DirectionsExport)->UseManualTime()->Unit(benchmark::kMillisecond);
} // namespace
} // namespace rovadel::bench
