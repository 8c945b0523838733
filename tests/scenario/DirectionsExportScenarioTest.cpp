// The "Directions" class of West Oakland solves through the library: the directions engine
// writes "Direction Points" and "Direction Lines" into a GeoPackage and the exporter condenses
// them into one multipoint row per route, read back with GDAL's own API and nlohmann's JSON
// parser; the file looked at with ogrinfo. The sample is imported once for the whole suite.

#include "com/ClassFactory.h"
#include "com/ClassIds.h"
#include "com/Module.h"
#include "config/RVDirectionsEngineInitializedData.h"
#include "engine/EngineClasses.h"
#include "engine/IRVDirectionsEngine.h"
#include "engine/IRVDirectionsExporter.h"
#include "host/geodatabase/GeoPackage.h"
#include "host/geometry/GeometryFactory.h"
#include "host/geometry/Point.h"
#include "host/geometry/SpatialReference.h"
#include "host/import/NetworkRoute.h"
#include "host/import/OsmImport.h"
#include "host/network/NetworkStore.h"
#include "host/solver/RouteSolver.h"
#include "host/solver/SolverContext.h"
#include "host/solver/SolverFactory.h"
#include "platform/com/AutomationOwners.h"
#include "platform/com/ClassFactory.h"
#include "support/platform/RunCommand.h"
#include "support/platform/TempFolder.h"

#include <algorithm>
#include <cmath>
#include <gdal_priv.h>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <ogrsf_frmts.h>
#include <optional>
#include <string>
#include <vector>

namespace
{
using namespace rovadel::host;
using rovadel::com::BstrOwner;
using rovadel::test::OutputLines;
using rovadel::test::RunCommand;

// Wood Street at 7th Street, 9th Street west of Campbell Street, 8th Street east of Campbell
// Street: the README's two stops with the third between them.
struct Stop
{
    // Coordinates are in the network's own spatial reference: Solve attaches m_reference to each
    // point and does not reproject.
    double x, y;
    const char16_t* route;
    // Zero means the Attr_Minutes field is not written at all, so the stop keeps the value a new
    // row starts with.
    double serviceMinutes;
};
// The order matters. The first three entries are also the stops of the command-line test, which
// repeats their coordinates as text and reads them by index, and ExpectExport takes kStops[3] as
// the place of route B. A stop inserted before the last two shifts both.
constexpr Stop kStops[] = {
    {561442.8, 4184686.5, u"A", 0.0},
    {561617.6, 4184854.3, u"A", 5.0},
    {561751.3, 4184633.4, u"A", 0.0},
    // A second route whose two stops coincide.
    {561617.6, 4184854.3, u"B", 0.0},
    {561617.6, 4184854.3, u"B", 0.0},
};

// Lets unique_ptr end a dataset's life through GDALClose. The deleter is not called for a null
// pointer, so a failed Open needs no special handling.
struct GdalClose
{
    void operator()(GDALDataset* dataset) const { GDALClose(dataset); }
};
using GdalDataset = std::unique_ptr<GDALDataset, GdalClose>;

// One feature of a points layer, copied out so that it outlives GDAL's feature and can be sorted.
struct PointRow
{
    GIntBig oid = 0;
    int routeId = 0;
    int sequence = 0;
    int type = 0;
    int stopId = 0;
    double x = 0.0;
    double y = 0.0;
};

// One feature of a directions layer. The i-th vertex, the i-th JSON item and the i-th point of the
// route by Sequence describe the same direction, and ExpectRows relies on that pairing.
struct DirectionsRow
{
    int routeId = 0;
    // NaN marks a total that is unset or null in the file. It equals nothing, so comparing it with
    // a real total fails, where a default of 0 could pass for a stored value.
    double totalMeters = NAN;
    double totalMinutes = NAN;
    std::vector<std::pair<double, double>> vertices;
    nlohmann::json items;
};

// The imported network and its folder are static and shared by the tests, while the solver objects
// are members and start empty for each test. Solve has to run before GenerateAndExport and
// RouteTotals, because it fills the context, the stops class and the reference they use.
class DirectionsExportScenario : public ::testing::Test
{
  protected:
    static void SetUpTestSuite()
    {
        // Set before any library call of the suite, so that whatever reads the variable finds the
        // installed data. The last argument replaces a value inherited from the environment.
        setenv("ROVADEL_HOME", ROVADEL_INSTALLED_DATA, 1);
        s_folder = new rovadel::test::TempFolder();
        s_network = (s_folder->Path() / "west-oakland.gpkg").string();
        osm::ImportOsmNetwork(ROVADEL_WEST_OAKLAND, s_network, {});
        rovadel::com::PlugClass<RVDirectionsEngineInitializedData>(
            rovadel::com::CLSID_RVDirectionsEngineInitializedData);
        PlugEngineClasses();
        rovadel::com::AttachModule();
    }
    static void TearDownTestSuite()
    {
        // The pointer is cleared after the delete so that it does not dangle. A repeated run of
        // the suite in the same process allocates a new folder in SetUpTestSuite.
        delete s_folder;
        s_folder = nullptr;
    }

    // The five stops solved as two routes (grouped by "RouteName").
    void Solve()
    {
        // A fatal assertion returns only from the function it stands in and needs that function to
        // return void, which is why the helpers that use ASSERT return nothing.
        ASSERT_EQ(S_OK, OpenNetworkDatasetFile(s_network, m_dataset.Put()));
        ASSERT_EQ(S_OK, CreateRouteSolverContext(m_dataset.Get(), m_context.Put()));
        ComPtr<IUnknown> stopsObject;
        ASSERT_EQ(S_OK, m_context->get_ClassByName(BstrOwner(u"Stops"), stopsObject.Put()));
        m_stops = stopsObject.As<IFeatureClass>();
        // Kept for two uses: the stop points below and the feature dataset of the output, whose
        // layers are later expected to report srs_id 32610.
        m_context->get_SpatialReference(m_reference.Put());
        for (const Stop& stop : kStops)
        {
            ComPtr<IFeature> row;
            ASSERT_EQ(S_OK, m_stops->CreateFeature(row.Put()));
            // The route name does the grouping: three stops named A and two named B give two
            // routes in one solve.
            Put(row.Get(), u"RouteName", stop.route);
            // Of the five stops only the second passes this test, with 5.0 minutes. That single
            // value is what ExpectExport looks for in the exported items.
            if (stop.serviceMinutes > 0.0)
            {
                VARIANT minutes;
                VariantInit(&minutes);
                minutes.vt = VT_R8;
                minutes.dblVal = stop.serviceMinutes;
                // Starting from -1 makes the check below catch a field that is not found, even
                // though the result of FindField is not looked at.
                std::int32_t index = -1;
                m_stops->FindField(BstrOwner(u"Attr_Minutes"), &index);
                ASSERT_GE(index, 0);
                ASSERT_EQ(S_OK, row->put_Value(index, minutes));
            }
            ComPtr<IPoint> point = NewPoint();
            point->PutCoords(stop.x, stop.y);
            point->putref_SpatialReference(m_reference.Get());
            // The point gets its coordinates and reference before it becomes the row's shape, and
            // the row is stored last, once its attributes and shape are in place.
            ASSERT_EQ(S_OK, row->putref_Shape(point.As<IGeometry>().Get()));
            ASSERT_EQ(S_OK, row->Store());
        }
        ComPtr<IUnknown> solver;
        ASSERT_EQ(S_OK, m_context->get_Solver(solver.Put()));
        ASSERT_EQ(S_OK, solver.As<ISolver>()->Solve(nullptr));
    }

    void Put(IFeature* row, const char16_t* field, const char16_t* text)
    {
        std::int32_t index = -1;
        m_stops->FindField(BstrOwner(field), &index);
        ASSERT_GE(index, 0);
        // The variant only borrows this string, so the owner has to live until put_Value has
        // returned. Calling VariantClear on the variant would free a string that the owner still
        // holds.
        BstrOwner value(text);
        VARIANT v;
        VariantInit(&v);
        v.vt = VT_BSTR;
        v.bstrVal = value.Get();
        ASSERT_EQ(S_OK, row->put_Value(index, v));
    }

    // Generates the solve's directions into the classes of these names in the feature dataset
    // "Rovadel" of the file and exports them into the Directions class of that name.
    void GenerateAndExport(const std::string& path,
                           const std::u16string& points,
                           const std::u16string& lines,
                           const std::u16string& directions)
    {
        ComPtr<IWorkspace> workspace;
        // The first export to a path finds no file and creates it; a second export to the same
        // path opens the existing one and adds its classes there.
        if (FAILED(OpenGeoPackageWorkspace(path, workspace.Put())))
        {
            ASSERT_EQ(S_OK, CreateGeoPackageWorkspace(path, workspace.Put()));
        }
        const auto features = workspace.As<IFeatureWorkspace>();
        ComPtr<IFeatureDataset> dataset;
        // The result is ignored on purpose of the null check below: the dataset pointer stays
        // empty when "Rovadel" does not exist yet, and then it is created in the network's
        // reference.
        features->OpenFeatureDataset(BstrOwner(u"Rovadel"), dataset.Put());
        if (!dataset)
        {
            ASSERT_EQ(S_OK, features->CreateFeatureDataset(BstrOwner(u"Rovadel"), m_reference.Get(),
                                                           dataset.Put()));
        }
        ComPtr<IRVDirectionsEngine> engine;
        ASSERT_EQ(S_OK, CreateDirectionsEngine(engine.Put()));
        ComPtr<IRVDirectionsEngineParams> params;
        ASSERT_TRUE(SUCCEEDED(engine->CreateDefaultParams(m_context.Get(), params.Put())));
        // This has to come before Generate, which is told where to write only through the params.
        // The created classes are read back from the same params further down.
        ASSERT_EQ(S_OK, engine->CreateOutputClasses(dataset.Get(), BstrOwner(points),
                                                    BstrOwner(lines), params.Get()));
        ASSERT_EQ(S_OK, engine->Generate(params.Get(), nullptr, nullptr));

        ComPtr<IRVDirectionsExporter> exporter;
        ASSERT_EQ(S_OK, CreateDirectionsExporter(exporter.Put()));
        ComPtr<IRVDirectionsExporterParams> exportParams;
        ASSERT_EQ(S_OK, exporter->CreateDefaultParams(m_context.Get(), exportParams.Put()));
        ComPtr<IFields> stopFields;
        ComPtr<IField> shape;
        std::int32_t shapeIndex = -1;
        BstrOwner shapeName;
        // The shape field of Stops is looked up in three steps, from name to index to field, and
        // serves as the field argument of CreateDirectionsClass. The stops hold single points, yet
        // the class made from it must be multipoint, as ReadDirections checks.
        m_stops->get_ShapeFieldName(shapeName.Put());
        m_stops->FindField(shapeName.Get(), &shapeIndex);
        m_stops->get_Fields(stopFields.Put());
        stopFields->get_Field(shapeIndex, shape.Put());
        ComPtr<IFeatureClass> made;
        ASSERT_EQ(S_OK, exporter->CreateDirectionsClass(dataset.Get(), BstrOwner(directions),
                                                        shape.Get(), made.Put()));
        ComPtr<IFeatureClass> pointsClass;
        ComPtr<IFeatureClass> linesClass;
        params->get_DirectionPointsClass(pointsClass.Put());
        params->get_DirectionLinesClass(linesClass.Put());
        // Here the two halves meet: the classes the engine has just filled become the exporter's
        // input, and the newly made class its output.
        exportParams->putref_DirectionPointsClass(pointsClass.Get());
        exportParams->putref_DirectionLinesClass(linesClass.Get());
        exportParams->putref_DirectionsClass(made.Get());
        ASSERT_EQ(S_OK, exporter->Export(exportParams.Get(), nullptr));
    }

    // The route rows of the solve: "Total_Meters" and "Total_Minutes" by object id.
    std::map<int, std::pair<double, double>> RouteTotals() const
    {
        return RouteTotalsOf(m_context.Get());
    }
    // Static and given a context, so that the command-line test can use it on a solve that does
    // not belong to the fixture.
    static std::map<int, std::pair<double, double>> RouteTotalsOf(ISolverContext* context)
    {
        std::map<int, std::pair<double, double>> totals;
        ComPtr<IUnknown> routesObject;
        context->get_ClassByName(BstrOwner(u"Routes"), routesObject.Put());
        const auto routes = routesObject.As<IFeatureClass>();
        std::int32_t meters = -1;
        std::int32_t minutes = -1;
        routes->FindField(BstrOwner(u"Total_Meters"), &meters);
        routes->FindField(BstrOwner(u"Total_Minutes"), &minutes);
        ComPtr<IFeatureCursor> cursor;
        // A null filter selects every route row.
        routes->Search(nullptr, VARIANT_FALSE, cursor.Put());
        for (ComPtr<IFeature> row; cursor->NextFeature(row.Put()) == S_OK && row;)
        {
            std::int32_t oid = 0;
            row->get_OID(&oid);
            rovadel::com::VariantOwner a;
            rovadel::com::VariantOwner b;
            row->get_Value(meters, a.Put());
            row->get_Value(minutes, b.Put());
            // Keyed by object id because the RouteID of points and directions refers to it;
            // ExpectRows looks the totals up with that number.
            totals[oid] = {a->dblVal, b->dblVal};
        }
        return totals;
    }

    static std::vector<PointRow> ReadPoints(GDALDataset& ds, const char* layerName)
    {
        std::vector<PointRow> rows;
        OGRLayer* layer = ds.GetLayerByName(layerName);
        // A nonfatal check with an early return, since ASSERT cannot be used in a function that
        // returns a value. The caller then gets an empty list.
        EXPECT_NE(layer, nullptr);
        if (layer == nullptr)
            return rows;
        for (auto& f : *layer)
        {
            PointRow row;
            row.oid = f->GetFID();
            row.routeId = f->GetFieldAsInteger("RouteID");
            row.sequence = f->GetFieldAsInteger("Sequence");
            row.type = f->GetFieldAsInteger("DirectionPointType");
            row.stopId = f->GetFieldAsInteger("StopID");
            const OGRPoint* p = f->GetGeometryRef()->toPoint();
            row.x = p->getX();
            row.y = p->getY();
            rows.push_back(row);
        }
        // Features come in the layer's own order, which the comparison must not depend on. Rows of
        // (route, sequence) such as (2,1), (1,2), (1,1) end up as (1,1), (1,2), (2,1).
        std::sort(rows.begin(), rows.end(),
                  [](const PointRow& a, const PointRow& b) {
                      return a.routeId != b.routeId ? a.routeId < b.routeId
                                                    : a.sequence < b.sequence;
                  });
        return rows;
    }

    static std::vector<DirectionsRow> ReadDirections(GDALDataset& ds, const char* layerName)
    {
        std::vector<DirectionsRow> rows;
        OGRLayer* layer = ds.GetLayerByName(layerName);
        EXPECT_NE(layer, nullptr);
        if (layer == nullptr)
            return rows;
        for (auto& f : *layer)
        {
            DirectionsRow row;
            row.routeId = f->GetFieldAsInteger("RouteID");
            // GDAL returns 0 for a null number, so the field is tested first and the NaN default
            // is left in place when there is no value.
            if (f->IsFieldSetAndNotNull(f->GetFieldIndex("TotalMeters")))
                row.totalMeters = f->GetFieldAsDouble("TotalMeters");
            if (f->IsFieldSetAndNotNull(f->GetFieldIndex("TotalMinutes")))
                row.totalMinutes = f->GetFieldAsDouble("TotalMinutes");
            const OGRGeometry* g = f->GetGeometryRef();
            EXPECT_NE(g, nullptr);
            if (g != nullptr)
            {
                // wkbFlatten strips the Z and M variants of the type, so a multipoint with heights
                // or measures passes as well.
                EXPECT_EQ(wkbFlatten(g->getGeometryType()), wkbMultiPoint);
                for (const OGRGeometry* part : *g->toMultiPoint())
                    row.vertices.emplace_back(part->toPoint()->getX(), part->toPoint()->getY());
            }
            int bytes = 0;
            // The blob belongs to the feature and carries no terminator, so the text is built from
            // pointer and length. Malformed JSON makes parse throw, which fails the test.
            const GByte* blob = f->GetFieldAsBinary(f->GetFieldIndex("Directions"), &bytes);
            row.items = nlohmann::json::parse(
                std::string(reinterpret_cast<const char*>(blob), static_cast<std::size_t>(bytes)));
            rows.push_back(std::move(row));
        }
        return rows;
    }

    // Each Directions row against its route's points and the route rows' totals.
    static void ExpectRows(const std::vector<PointRow>& pointRows,
                           const std::vector<DirectionsRow>& rows,
                           const std::map<int, std::pair<double, double>>& totals)
    {
        // One directions row per solved route, neither fewer nor more.
        ASSERT_EQ(rows.size(), totals.size());
        for (const DirectionsRow& row : rows)
        {
            SCOPED_TRACE("route " + std::to_string(row.routeId));
            std::vector<PointRow> route;
            // Filtering keeps the sorted order of ReadPoints, so route[i] is the i-th direction of
            // this route by Sequence.
            for (const PointRow& p : pointRows)
                if (p.routeId == row.routeId)
                    route.push_back(p);
            ASSERT_FALSE(route.empty());
            ASSERT_EQ(row.vertices.size(), route.size());
            ASSERT_TRUE(row.items.is_array());
            ASSERT_EQ(row.items.size(), route.size());
            const auto& [meters, minutes] = totals.at(row.routeId);
            // A route without length is exempt from the comparison of totals. This is meant for
            // route B, whose two stops share one position.
            if (meters > 0.0)
            {
                EXPECT_DOUBLE_EQ(row.totalMeters, meters);
                EXPECT_DOUBLE_EQ(row.totalMinutes, minutes);
            }
            for (std::size_t i = 0; i < route.size(); ++i)
            {
                SCOPED_TRACE(i);
                EXPECT_NEAR(row.vertices[i].first, route[i].x, 1e-6);
                EXPECT_NEAR(row.vertices[i].second, route[i].y, 1e-6);
                const nlohmann::json& item = row.items[i];
                // Item ids count from 1 within each route: the item at index 0 has ID 1.
                EXPECT_EQ(item["ID"], i + 1);
                EXPECT_EQ(item["DirectionType"], route[i].type);
                // Checked in both directions: a type of 1000 or more must have a ParentID, and a
                // lower one, such as the arrival type 50, must not.
                EXPECT_EQ(item.contains("ParentID"), route[i].type >= 1000);
            }
        }
    }

    // What the library's export of the two routes must show.
    void ExpectExport(GDALDataset& ds, const char* points, const char* directions)
    {
        const std::vector<DirectionsRow> rows = ReadDirections(ds, directions);
        ExpectRows(ReadPoints(ds, points), rows, RouteTotals());
        ASSERT_EQ(rows.size(), 2u);
        // Route A: the middle stop's arrival carries its 5 minutes of service.
        const DirectionsRow& first = rows[0].routeId < rows[1].routeId ? rows[0] : rows[1];
        // The layer's row order is not relied on. The lower route id is taken as route A, whose
        // stops come first in kStops.
        const DirectionsRow& second = rows[0].routeId < rows[1].routeId ? rows[1] : rows[0];
        // Counting catches both a missing service time and one repeated on other items; the stops
        // with zero minutes must not produce the key.
        int served = 0;
        for (const nlohmann::json& item : first.items)
            if (item.contains("ServiceMinutes"))
            {
                ++served;
                EXPECT_EQ(item["DirectionType"], 50);
                EXPECT_DOUBLE_EQ(item["ServiceMinutes"].get<double>(), 5.0);
            }
        EXPECT_EQ(served, 1);
        // Route B: every point lies at its stop, where the stop meets the street.
        ASSERT_FALSE(second.vertices.empty());
        for (const auto& [x, y] : second.vertices)
        {
            EXPECT_NEAR(x, second.vertices[0].first, 1e-6);
            EXPECT_NEAR(y, second.vertices[0].second, 1e-6);
            // The points lie on the street, not exactly on the given stop, so a distance of up to
            // 25 metres is allowed. The previous two checks are strict because the points must
            // coincide with each other.
            EXPECT_LT(std::hypot(x - kStops[3].x, y - kStops[3].y), 25.0);
        }
    }

    static rovadel::test::TempFolder* s_folder;
    static std::string s_network;
    // Filled by Solve and released with the fixture, or earlier by a test that wants to solve
    // again.
    ComPtr<INetworkDataset> m_dataset;
    ComPtr<ISolverContext> m_context;
    ComPtr<IFeatureClass> m_stops;
    ComPtr<ISpatialReference> m_reference;
};

rovadel::test::TempFolder* DirectionsExportScenario::s_folder = nullptr;
std::string DirectionsExportScenario::s_network;

// Exports one solve twice into the same file under different class names, then checks both results
// through GDAL and the file's tables through ogrinfo. The second export exercises the paths where
// the workspace and feature dataset already exist.
TEST_F(DirectionsExportScenario, TwoRoutesExportedTwiceIntoOneGeoPackage)
{
    Solve();
    const std::string path = (s_folder->Path() / "library.gpkg").string();
    GenerateAndExport(path, u"Direction Points", u"Direction Lines", u"Directions");
    GenerateAndExport(path, u"Points Again", u"Lines Again", u"Directions Again");
    // Emptied so that the next Solve fills fresh objects. The same stops must give the same
    // totals, because ExpectRows compares the exported totals with this second solve almost bit
    // for bit.
    m_context.Reset();
    m_stops.Reset();
    m_dataset.Reset();
    // The solve stays readable for the route totals.
    Solve();
    // Drivers have to be registered before Open, which otherwise recognises no format.
    GDALAllRegister();
    GdalDataset ds(GDALDataset::Open(path.c_str(), GDAL_OF_VECTOR | GDAL_OF_READONLY));
    ASSERT_TRUE(ds);
    {
        SCOPED_TRACE("first export");
        ExpectExport(*ds, "Direction Points", "Directions");
    }
    {
        SCOPED_TRACE("second export");
        ExpectExport(*ds, "Points Again", "Directions Again");
    }
    // Closes GDAL's handle before the ogrinfo processes open the file.
    ds.reset();

    // The file as ogrinfo sees it: the layers with their contents rows in the network's
    // reference, both lines classes indexed, both domains once, the database sound.
    const auto contents = RunCommand(
        "ogrinfo -q -ro '" + path +
        "' -sql \"SELECT table_name, data_type, srs_id FROM gpkg_contents ORDER BY table_name\"");
    ASSERT_EQ(0, contents.code) << contents.err;
    EXPECT_EQ("", contents.err);
    for (const char* table : {"Direction Points", "Direction Lines", "Directions", "Points Again",
                              "Lines Again", "Directions Again"})
    {
        SCOPED_TRACE(table);
        // The line break added in the search ends the name, so "Directions" cannot be matched by
        // the row of "Directions Again".
        const std::string row = std::string("table_name (String) = ") + table;
        const auto at = contents.out.find(row + "\n");
        ASSERT_NE(at, std::string::npos) << contents.out;
        // ogrinfo prints the columns in the order of the SELECT, so the type and reference follow
        // the name closely and fall within 200 characters. Near the end of the output substr
        // simply returns what is left.
        const std::string rest = contents.out.substr(at, 200);
        EXPECT_NE(rest.find("data_type (String) = features"), std::string::npos) << rest;
        EXPECT_NE(rest.find("srs_id (Integer64) = 32610"), std::string::npos) << rest;
    }
    // The index is found by the column named in its SQL text, so its own name does not matter.
    // Indexes SQLite makes by itself have null there and do not match.
    const auto indexes = RunCommand("ogrinfo -q -ro '" + path +
                                    "' -sql \"SELECT tbl_name FROM sqlite_master WHERE type = "
                                    "'index' AND sql LIKE '%DirectionPointID%'\"");
    EXPECT_NE(indexes.out.find("= Direction Lines"), std::string::npos) << indexes.out;
    EXPECT_NE(indexes.out.find("= Lines Again"), std::string::npos) << indexes.out;
    const auto domains = RunCommand("ogrinfo -q -ro '" + path +
                                    "' -sql \"SELECT COUNT(*) AS n FROM gpkg_data_columns WHERE "
                                    "constraint_name = 'DirectionPointType'\"");
    // One column per points class refers to the constraint, so two exports give 2.
    EXPECT_NE(domains.out.find("n (Integer) = 2"), std::string::npos) << domains.out;
    const auto integrity =
        RunCommand("ogrinfo -q -ro '" + path + "' -sql \"PRAGMA integrity_check\"");
    EXPECT_NE(integrity.out.find("= ok"), std::string::npos) << integrity.out;
    EXPECT_EQ("", integrity.err);
}
// Runs the same export through the command-line program, checks the file it writes, and compares
// it with a solve of the same stops made in this process. A second run onto the same file must
// then fail without altering it.
TEST_F(DirectionsExportScenario, RouteCommandWritesTheDirectionsLayer)
{
    const std::string gpkg = (s_folder->Path() / "out.gpkg").string();
    const std::string json = (s_folder->Path() / "out.json").string();
    // The common part of both runs; the trailing blank lets the options be appended. The stops
    // carry no route name or service time, so they form a single route.
    const std::string route =
        "'" + std::string(ROVADEL_CLI) + "' route --network '" + s_network +
        "' --stops '561442.8,4184686.5;561617.6,4184854.3;561751.3,4184633.4' ";
    const auto run = RunCommand(route + "--output '" + gpkg + "' --json '" + json + "'");
    ASSERT_EQ(0, run.code) << run.err;
    // The program reports its counts on standard error even when it succeeds, so that stream is
    // searched here and not expected to be empty.
    EXPECT_NE(run.err.find(", 1 directions"), std::string::npos) << run.err;

    // ogrinfo lists the three layers, each a features row of gpkg_contents in the network's
    // reference, with nothing on standard error; the lines keep their index; the file is sound.
    const auto info = RunCommand("ogrinfo -so -ro '" + gpkg + "'");
    ASSERT_EQ(0, info.code) << info.err;
    EXPECT_EQ("", info.err);
    for (const char* layer : {"Direction Points (Point)", "Direction Lines (Multi Line String)",
                              "Directions (Multi Point)"})
        EXPECT_NE(info.out.find(layer), std::string::npos) << info.out;
    const auto contents = RunCommand("ogrinfo -q -ro '" + gpkg +
                                     "' -sql \"SELECT COUNT(*) AS n FROM gpkg_contents WHERE "
                                     "data_type = 'features' AND srs_id = 32610\"");
    // Exactly 3 covers both sides: each of the three layers is registered with the right type and
    // reference, and there is no further feature layer in that reference.
    EXPECT_NE(contents.out.find("n (Integer) = 3"), std::string::npos) << contents.out;
    EXPECT_EQ("", contents.err);
    const auto indexes = RunCommand("ogrinfo -q -ro '" + gpkg +
                                    "' -sql \"SELECT tbl_name FROM sqlite_master WHERE type = "
                                    "'index' AND sql LIKE '%DirectionPointID%'\"");
    EXPECT_NE(indexes.out.find("= Direction Lines"), std::string::npos) << indexes.out;
    const auto integrity =
        RunCommand("ogrinfo -q -ro '" + gpkg + "' -sql \"PRAGMA integrity_check\"");
    EXPECT_NE(integrity.out.find("= ok"), std::string::npos) << integrity.out;

    // The one route against its points and the same solve's route row.
    std::vector<osm::StopPoint> stops;
    // Only the coordinates are taken, without the 5 minutes of the second stop, to match what the
    // command was given; otherwise the total minutes could differ.
    for (int i = 0; i < 3; ++i)
        stops.push_back({kStops[i].x, kStops[i].y});
    // Held in a variable because its context is still needed for the route totals below.
    const osm::SolvedRoute solved = osm::SolveRouteWithContext(s_network, stops);
    {
        // The inner block closes the dataset before the file is hashed and the program is run on
        // it again.
        GDALAllRegister();
        GdalDataset ds(GDALDataset::Open(gpkg.c_str(), GDAL_OF_VECTOR | GDAL_OF_READONLY));
        ASSERT_TRUE(ds);
        const std::vector<DirectionsRow> rows = ReadDirections(*ds, "Directions");
        ExpectRows(ReadPoints(*ds, "Direction Points"), rows, RouteTotalsOf(solved.context.Get()));
    }

    // Again with the names in use: refused naming the class, the file unchanged.
    const auto digest = [&] { return RunCommand("sha256sum '" + gpkg + "'").out; };
    // The whole output of sha256sum is compared, hash and path together, which works because the
    // path is the same both times.
    const std::string before = digest();
    const auto again = RunCommand(route + "--output '" + gpkg + "'");
    // The refusal has its own exit code, 3, and must name the class that is in the way.
    EXPECT_EQ(3, again.code);
    EXPECT_NE(again.err.find("already holds a class \"Direction Points\""), std::string::npos)
        << again.err;
    // Equal hashes show that the refused run left every byte of the file as it was.
    EXPECT_EQ(before, digest());
}
} // namespace
