// The output tables' row buffers: 1,000 "Direction Points" rows and 1,000 "Direction Lines" rows
// written through the schemas' buffers and the host's insert cursors into a new GeoPackage in
// /vsimem/, both classes in load mode, beside a plain OGR insert of the same values into layers of
// the same fields in one transaction, in the same run (reported as their ratio). The classes and
// layers are made (with their spatial indexes) and the shapes built outside the timed part of
// each.

#include "OutputClassesBench.h"
#include "engine/RVDirectionLinesClass.h"
#include "engine/RVDirectionPointsClass.h"
#include "host/geodatabase/GeoPackage.h"
#include "host/geometry/GeometryFactory.h"
#include "host/geometry/SpatialReferenceFactory.h"
#include "platform/com/AutomationOwners.h"
#include "platform/com/ComPtr.h"
#include "platform/win/Crt.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <cpl_vsi.h>
#include <gdal_priv.h>
#include <memory>
#include <ogrsf_frmts.h>
#include <string>
#include <vector>

namespace rovadel::bench
{
namespace
{
using Clock = std::chrono::steady_clock;
namespace host = rovadel::host;
using Points = RVDirectionPointsFeatureBuffer;
using Lines = RVDirectionLineFeatureBuffer;

constexpr int kRows = 1000;

// The values of one item: its point row and its line row.
struct Item
{
    // Position in metres of EPSG:32610, the reference both writers are given. It is the point's
    // shape and also the start of the line.
    double x, y;
    std::int32_t type;
    double azimuth;
    double arrival;
    std::u16string name;
    std::u16string display;
    double meters;
    double minutes;
};

// Every value follows from the index alone, so each run writes the same rows, and both writers
// read the same vector.
std::vector<Item> MakeItems()
{
    std::vector<Item> items;
    for (int i = 0; i < kRows; ++i)
    {
        Item it;
        it.x = 560000.0 + 40.0 * i;
        // Items step 40 m east and alternate between two northings: item 0 is at (560000,
        // 4180000), item 1 at (560040, 4180040), item 2 at (560080, 4180000).
        it.y = 4180000.0 + (i % 2 == 0 ? 0.0 : 40.0);
        // Item 0 departs; after it every third item turns left and the others right, so items 1
        // and 2 turn right and item 3 left.
        it.type = i == 0 ? tovuDPTDepart : (i % 3 == 0 ? tovuDPTLeftTurn : tovuDPTRightTurn);
        // Stays within 0 to 359: item 10 gives 370 % 360 = 10. As 37 and 360 share no factor, 360
        // items in a row all have different azimuths.
        it.azimuth = (i * 37) % 360;
        // Counted in days, with 1440 minutes to a day, so each item arrives one minute after the
        // one before: item 720 has 45001.0.
        it.arrival = 45000.5 + i / 1440.0;
        it.name = u"Street " + rovadel::crt::Utf8ToUtf16(std::to_string(i));
        it.display = (i % 3 == 0 ? u"Turn left onto " : u"Turn right onto ") + it.name;
        // Runs from 40 to 46 as an attribute only; the drawn line is 40 m long for each item.
        it.meters = 40.0 + i % 7;
        // A fixed pace of 800 m a minute, so 40 m takes 0.05 minutes.
        it.minutes = it.meters / 800.0;
        items.push_back(std::move(it));
    }
    return items;
}

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

std::string Utf8(const std::u16string& s) { return rovadel::crt::Utf16ToUtf8(s); }

// The rows through the buffers; answers what went wrong, empty when nothing did.
std::string WriteThroughBuffers(const std::vector<Item>& items,
                                const std::string& path,
                                host::ISpatialReference* reference,
                                double* seconds)
{
    // Declared before the schemas, cursors and buffers, so it is destroyed after them.
    ComPtr<host::IWorkspace> workspace;
    RVDirectionPointsClass pointsClass(u"Direction Points", false, false, false);
    RVDirectionLinesClass linesClass(u"Direction Lines");
    const std::string failure =
        CreateOutputClasses(path, reference, pointsClass, linesClass, workspace);
    if (!failure.empty())
        return failure;
    // Both vectors run parallel to items: the shapes at index i belong to item i.
    std::vector<ComPtr<host::IGeometry>> points;
    std::vector<ComPtr<host::IGeometry>> lines;
    for (const Item& it : items)
    {
        points.emplace_back();
        lines.emplace_back();
        host::BuildGeometry(host::kGeometryPoint, {{{it.x, it.y}}}, false, false, reference,
                            points.back().Put());
        host::BuildGeometry(host::kGeometryPolyline, {{{it.x, it.y}, {it.x + 40.0, it.y}}}, false,
                            false, reference, lines.back().Put());
    }

    // The timed span covers entering load mode, opening cursors and buffers, the rows, and leaving
    // load mode.
    const auto start = Clock::now();
    ComPtr<host::IClassLoad> linesLoad;
    ComPtr<host::IClassLoad> pointsLoad;
    BeginClassLoad(linesLoad, linesClass.BoundClass());
    BeginClassLoad(pointsLoad, pointsClass.BoundClass());
    ComPtr<host::IFeatureCursor> pointsCursor;
    ComPtr<host::IFeatureBuffer> pointsBuffer;
    ComPtr<host::IFeatureCursor> linesCursor;
    ComPtr<host::IFeatureBuffer> linesBuffer;
    pointsClass.BoundClass()->Insert(VARIANT_FALSE, pointsCursor.Put());
    pointsClass.BoundClass()->CreateFeatureBuffer(pointsBuffer.Put());
    linesClass.BoundClass()->Insert(VARIANT_FALSE, linesCursor.Put());
    linesClass.BoundClass()->CreateFeatureBuffer(linesBuffer.Put());
    // One row object per class serves all the items. Each pass sets the same fields again, so no
    // row depends on a value left by an earlier one.
    Points pointRow(pointsClass);
    Lines lineRow(linesClass);
    std::string error;
    for (std::size_t i = 0; i < items.size() && error.empty(); ++i)
    {
        const Item& it = items[i];
        pointRow.SetShape(points[i].Get());
        pointRow.SetInteger(Points::kRouteID, 1);
        pointRow.SetInteger(Points::kSequence, static_cast<std::int32_t>(i + 1));
        pointRow.SetInteger(Points::kDirectionPointType, it.type);
        pointRow.SetDouble(Points::kAzimuth, it.azimuth);
        pointRow.SetDouble(Points::kArrivalTime, it.arrival);
        pointRow.SetDouble(Points::kArrivalUTCOffset, -420.0);
        pointRow.SetText(Points::kName, it.name);
        pointRow.SetText(Points::kDisplayText, it.display);
        rovadel::com::VariantOwner oid;
        // Write moves the row's values into the buffer and must come before the insert, which
        // stores that buffer.
        if (FAILED(pointRow.Write(pointsBuffer.Get())) ||
            FAILED(pointsCursor->InsertFeature(pointsBuffer.Get(), oid.Get())))
        {
            error = host::LastGeodatabaseError();
            // Leaves before the line row, which would otherwise refer to a point that was not
            // stored.
            break;
        }
        lineRow.SetShape(lines[i].Get());
        // The line refers to its point by the ID the insert has just returned, so the point has to
        // go in first.
        lineRow.SetInteger(Lines::kDirectionPointID, oid->lVal);
        lineRow.SetInteger(Lines::kRouteID, 1);
        lineRow.SetInteger(Lines::kDirectionLineType, tovuDLTSegment);
        lineRow.SetDouble(Lines::kMeters, it.meters);
        lineRow.SetDouble(Lines::kMinutes, it.minutes);
        rovadel::com::VariantOwner lineOid;
        if (FAILED(lineRow.Write(linesBuffer.Get())) ||
            FAILED(linesCursor->InsertFeature(linesBuffer.Get(), lineOid.Get())))
            error = host::LastGeodatabaseError();
    }
    // A failed row leaves the loop instead of returning, so this step is still reached after one.
    // A failure here replaces the row's error text.
    if (FAILED(EndClassLoad(pointsLoad)) || FAILED(EndClassLoad(linesLoad)))
        error = host::LastGeodatabaseError();
    *seconds = Seconds(Clock::now() - start);
    return error;
}

// The same values with OGR alone, into layers of the same fields.
std::string WritePlain(const std::vector<Item>& items, const std::string& path, double* seconds)
{
    GdalDataset ds;
    // The code has to match the reference the benchmark builds for the buffers' side, or the two
    // sides would store different coordinate systems.
    const std::string failure = CreatePlainLayers(path, 32610, ds);
    if (!failure.empty())
        return failure;
    // The dataset owns the layers, so they are not released here and must not be used once ds is
    // gone. CreatePlainLayers has already checked that both names resolve.
    OGRLayer* points = ds->GetLayerByName("Direction Points");
    OGRLayer* lines = ds->GetLayerByName("Direction Lines");
    std::vector<OGRPoint> pointShapes;
    std::vector<OGRMultiLineString> lineShapes;
    for (const Item& it : items)
    {
        pointShapes.emplace_back(it.x, it.y);
        // The layer holds multi-part lines, so each line is wrapped as a collection of one part.
        // addGeometry copies the part, which may then go out of scope.
        OGRLineString part;
        part.addPoint(it.x, it.y);
        part.addPoint(it.x + 40.0, it.y);
        lineShapes.emplace_back();
        lineShapes.back().addGeometry(&part);
    }

    const auto start = Clock::now();
    // Groups all the inserts into one commit; without it they could be committed one by one, and
    // that cost would swamp the time of the rows.
    ds->StartTransaction();
    OGRFeature point(points->GetLayerDefn());
    OGRFeature line(lines->GetLayerDefn());
    for (std::size_t i = 0; i < items.size(); ++i)
    {
        const Item& it = items[i];
        // CreateFeature stores the new ID in the feature. As the feature is used again, the ID
        // must be cleared, or the next insert would ask for one already taken.
        point.SetFID(OGRNullFID);
        // SetGeometry copies the shape, so the vector keeps its own and the copy counts as part of
        // the timed work.
        point.SetGeometry(&pointShapes[i]);
        point.SetField("RouteID", 1);
        point.SetField("Sequence", static_cast<int>(i + 1));
        point.SetField("DirectionPointType", it.type);
        point.SetField("Azimuth", it.azimuth);
        point.SetField("ArrivalTime", 2023, 3, 15, 12, static_cast<int>(i / 60) % 60,
                       static_cast<float>(i % 60), 0);
        point.SetField("ArrivalUTCOffset", -420.0);
        // OGR takes UTF-8, so the conversion is part of the timed work. The temporary string lives
        // until the call ends, long enough for c_str().
        point.SetField("Name", Utf8(it.name).c_str());
        point.SetField("DisplayText", Utf8(it.display).c_str());
        if (points->CreateFeature(&point) != OGRERR_NONE)
            return "a plain point cannot be written";
        line.SetFID(OGRNullFID);
        line.SetGeometry(&lineShapes[i]);
        // Read after the point's insert and before the next pass clears the ID.
        line.SetField("DirectionPointID", static_cast<GIntBig>(point.GetFID()));
        line.SetField("RouteID", 1);
        line.SetField("DirectionLineType", 1);
        line.SetField("Meters", it.meters);
        line.SetField("Minutes", it.minutes);
        if (lines->CreateFeature(&line) != OGRERR_NONE)
            return "a plain line cannot be written";
    }
    // The commit belongs to the timed span, as the rows are not finished without it. The time is
    // set only on success.
    if (ds->CommitTransaction() != OGRERR_NONE)
        return "the plain rows cannot be committed";
    *seconds = Seconds(Clock::now() - start);
    return {};
}

// Counters: the plain insert's time ("plain_ms") and the buffers' time over it ("ratio").
void BM_OutputTableRowsVsPlainOgr(benchmark::State& state)
{
    GDALAllRegister();
    const std::vector<Item> items = MakeItems();
    ComPtr<host::ISpatialReference> reference;
    host::CreateSpatialReferenceFromEpsg(32610, reference.Put());
    // Gives each iteration its own pair of file names. It starts from 0 on each call of the
    // function, which works because the files are removed at the end of every iteration.
    int counter = 0;
    double seconds = 0.0;
    double plainSeconds = 0.0;
    for (auto _ : state)
    {
        const std::string suffix = std::to_string(++counter) + ".gpkg";
        const std::string path = "/vsimem/rovadel-bench/tables-" + suffix;
        const std::string plainPath = "/vsimem/rovadel-bench/plain-" + suffix;
        double s = 0.0;
        double p = 0.0;
        std::string error = WriteThroughBuffers(items, path, reference.Get(), &s);
        if (error.empty())
            error = WritePlain(items, plainPath, &p);
        // Both files are removed before the error is looked at, so a failed iteration leaves
        // nothing in memory either. The writers' datasets and workspaces were local to them and
        // are gone by now.
        VSIUnlink(path.c_str());
        VSIUnlink(plainPath.c_str());
        if (!error.empty())
        {
            state.SkipWithError(error.c_str());
            break;
        }
        // Only the buffers' time is reported as the benchmark's time; making the files and the
        // plain insert do not count in it. This needs UseManualTime at the registration.
        state.SetIterationTime(s);
        seconds += s;
        plainSeconds += p;
    }
    const double n = static_cast<double>(state.iterations());
    // Without this test a run that failed in its first iteration would divide by zero. The ratio
    // is taken over the summed times: 30 ms against 20 ms gives 1.5, and above 1 the buffers are
    // slower.
    if (n > 0 && plainSeconds > 0.0)
    {
        state.counters["plain_ms"] = 1e3 * plainSeconds / n;
        state.counters["ratio"] = seconds / plainSeconds;
    }
    state.counters["rows"] = 2.0 * kRows;
}
BENCHMARK(BM_OutputTableRowsVsPlainOgr)->UseManualTime()->Unit(benchmark::kMillisecond);
} // namespace
} // namespace rovadel::bench
