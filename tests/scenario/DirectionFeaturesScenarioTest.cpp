// Direction Points and Direction Lines of the West Oakland sample as a new user makes them:
// rovadel route --output out.gpkg --json out.json over the README's two stops and a third between
// them, the file looked at with ogrinfo and read with GDAL, the JSON document parsed with
// nlohmann, the texts held against the printed directions; then the same solve with measured
// route geometry through the library's engine. The sample is imported once for the whole test.

#include "com/ClassFactory.h"
#include "com/ClassIds.h"
#include "com/Module.h"
#include "config/RVDirectionsEngineInitializedData.h"
#include "engine/EngineClasses.h"
#include "engine/IRVDirectionsEngine.h"
#include "host/SolverIds.h"
#include "host/geodatabase/GeoPackage.h"
#include "host/geometry/Point.h"
#include "host/geometry/PointCollection.h"
#include "host/geometry/SpatialReference.h"
#include "host/geometry/SpatialReferenceFactory.h"
#include "host/import/NetworkRoute.h"
#include "host/solver/RouteSolver.h"
#include "host/solver/SolverContext.h"
#include "host/solver/TraversalResult.h"
#include "platform/com/AutomationOwners.h"
#include "platform/com/ClassFactory.h"
#include "platform/win/Crt.h"
#include "support/platform/RunCommand.h"
#include "support/platform/TempFolder.h"

#include <gdal_priv.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <ogrsf_frmts.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <regex>
#include <set>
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
const char kStops[] = "561442.8,4184686.5;561617.6,4184854.3;561751.3,4184633.4";
// The coordinates of kStops again as numbers, in the same order, for the solve through the
// library. The two constants must change together, or the two halves of the test no longer route
// between the same places.
const std::vector<std::pair<double, double>> kStopPoints = {
    {561442.8, 4184686.5}, {561617.6, 4184854.3}, {561751.3, 4184633.4}};

// One row of "Direction Points", copied out by ReadRows so that the checks need no open dataset.
// The integer fields come through IntOf, so -1 stands for a field the layer lacks as well as for a
// null value.
struct PointRow
{
    std::int64_t objectId = 0;
    int routeId = 0;
    int sequence = 0;
    int type = 0;
    int stopId = -1; // -1: null
    int stopOid = -1;
    std::string displayText;
};

// One row of "Direction Lines". pointId and routeId together must match the objectId and routeId
// of one PointRow; ExpectRoutesOfStops checks that pairing.
struct LineRow
{
    std::int64_t objectId = 0;
    int pointId = 0;
    int routeId = 0;
    int type = 0;
};

// Lets a unique_ptr own a GDAL dataset and close it through GDAL's own call at the end of the
// scope, also when an ASSERT leaves the function early.
struct GdalClose
{
    void operator()(GDALDataset* dataset) const { GDALClose(dataset); }
};

// Folds a missing field, an unset field and a null into -1. The index test has to stay first,
// because GetFieldIndex gives -1 for an unknown name and that must not reach the null check.
int IntOf(OGRFeature& feature, const char* field)
{
    const int index = feature.GetFieldIndex(field);
    return index >= 0 && feature.IsFieldSetAndNotNull(index) ? feature.GetFieldAsInteger(index)
                                                             : -1;
}

// The rows of both layers, the points ordered by route and sequence.
void ReadRows(const std::string& path, std::vector<PointRow>& points, std::vector<LineRow>& lines)
{
    // GDAL has no drivers until they are registered, so this has to come before Open. Calling it
    // again for the second file does no harm.
    GDALAllRegister();
    std::unique_ptr<GDALDataset, GdalClose> dataset(
        GDALDataset::Open(path.c_str(), GDAL_OF_VECTOR | GDAL_OF_READONLY));
    // An ASSERT returns from this helper only, and needs a void function, which is why the rows go
    // out through parameters. After a failure the caller carries on with empty vectors, and
    // ExpectRoutesOfStops then fails on them.
    ASSERT_TRUE(dataset) << path;
    OGRLayer* pointLayer = dataset->GetLayerByName("Direction Points");
    OGRLayer* lineLayer = dataset->GetLayerByName("Direction Lines");
    ASSERT_TRUE(pointLayer != nullptr && lineLayer != nullptr);
    for (auto& feature : *pointLayer)
    {
        PointRow row;
        row.objectId = feature->GetFID();
        row.routeId = IntOf(*feature, "RouteID");
        row.sequence = IntOf(*feature, "Sequence");
        row.type = IntOf(*feature, "DirectionPointType");
        row.stopId = IntOf(*feature, "StopID");
        row.stopOid = IntOf(*feature, "StopOID");
        row.displayText = feature->GetFieldAsString("DisplayText");
        points.push_back(row);
    }
    // Sequences 2, 1, 3 of one route become 1, 2, 3, whatever order the layer stores them in. Rows
    // with an equal route and sequence stay side by side, so the strict comparison in
    // ExpectRoutesOfStops still reports a duplicate. The lines are left in layer order, which the
    // JSON comparison relies on.
    std::stable_sort(points.begin(), points.end(),
                     [](const PointRow& a, const PointRow& b)
                     { return a.routeId != b.routeId ? a.routeId < b.routeId : a.sequence < b.sequence; });
    for (auto& feature : *lineLayer)
    {
        LineRow row;
        row.objectId = feature->GetFID();
        row.pointId = IntOf(*feature, "DirectionPointID");
        row.routeId = IntOf(*feature, "RouteID");
        row.type = IntOf(*feature, "DirectionLineType");
        lines.push_back(row);
    }
}

// Splits the point types at 1000: rows from there up are events, which need no text and have no
// printed line to match. Departures (51) and arrivals (50) lie below the limit and count as
// directions.
bool IsEvent(const PointRow& row) { return row.type >= 1000; }

// What every route of a written pair of classes must show: departure first at the first stop,
// each middle stop an arrival then a departure at it, an arrival last, rising sequences, texts on
// every direction, lines that name a point of their route, line types 1 and 2.
void ExpectRoutesOfStops(const std::vector<PointRow>& points,
                         const std::vector<LineRow>& lines,
                         const std::vector<int>& stopIds)
{
    // Stops here on an empty result, since front() and back() below are undefined for an empty
    // vector.
    ASSERT_FALSE(points.empty());
    std::vector<PointRow> stops;
    for (std::size_t i = 0; i < points.size(); ++i)
    {
        const PointRow& row = points[i];
        SCOPED_TRACE("point " + std::to_string(row.objectId));
        // Sequences are compared only with the previous row of the same route, so a new route may
        // start again at a low number.
        if (i > 0 && points[i - 1].routeId == row.routeId)
        {
            EXPECT_GT(row.sequence, points[i - 1].sequence);
        }
        if (!IsEvent(row))
        {
            EXPECT_FALSE(row.displayText.empty());
        }
        if (row.type == 50 || row.type == 51)
            stops.push_back(row);
    }
    EXPECT_EQ(51, points.front().type);
    EXPECT_EQ(1, points.front().sequence);
    EXPECT_EQ(50, points.back().type);
    // Three stops give 2 * (3 - 1) = 4 rows: depart, arrive, depart, arrive. This count also keeps
    // the index into stopIds below in range, and it expects all the rows to belong to one route
    // through all the stops.
    ASSERT_EQ(2 * (stopIds.size() - 1), stops.size());
    // Depart at stop 1, then per middle stop an arrival and a departure, then arrive at the last.
    for (std::size_t k = 0; k < stops.size(); ++k)
    {
        SCOPED_TRACE("stop row " + std::to_string(k));
        EXPECT_EQ(k % 2 == 0 ? 51 : 50, stops[k].type);
        // For k = 0, 1, 2, 3 the index is 0, 1, 1, 2, so a middle stop is expected twice in a row,
        // first for its arrival and then for its departure.
        const int stop = stopIds[(k + 1) / 2];
        EXPECT_EQ(stop, stops[k].stopId);
        // StopOID is compared only where it has a value; a class without that field, or a null in
        // it, reads as -1 and passes.
        if (stops[k].stopOid != -1)
        {
            EXPECT_EQ(stop, stops[k].stopOid);
        }
    }
    // The key holds the route beside the object id, so a line that names an existing point of a
    // different route still counts as an orphan.
    std::set<std::pair<std::int64_t, int>> pointKeys;
    for (const PointRow& row : points)
        pointKeys.insert({row.objectId, row.routeId});
    ASSERT_FALSE(lines.empty());
    for (const LineRow& line : lines)
    {
        SCOPED_TRACE("line " + std::to_string(line.objectId));
        EXPECT_TRUE(pointKeys.count({line.pointId, line.routeId}) == 1) << "orphan line";
        EXPECT_TRUE(line.type == 1 || line.type == 2) << line.type;
    }
}

class DirectionFeaturesScenario : public ::testing::Test
{
  protected:
    // Set in the environment of the test process, where the commands it starts inherit it as well.
    // The last argument replaces a value already present, so the test does not depend on the
    // caller's shell.
    void SetUp() override { setenv("ROVADEL_HOME", ROVADEL_INSTALLED_DATA, 1); }

    // Runs the command line tool with arguments the caller has already quoted; only the path of
    // the program is quoted here.
    rovadel::test::CommandOutcome Rovadel(const std::string& arguments) const
    {
        return RunCommand(std::string("'") + ROVADEL_CLI + "' " + arguments);
    }

    rovadel::test::TempFolder m_folder;
};

// One long test, because each part feeds the next: the import makes the network that every route
// uses, the first route command writes the files that are read back, and the refused second run
// needs out.gpkg to exist already. A failed ASSERT in the test body ends it there, since later
// parts would have nothing to work on.
TEST_F(DirectionFeaturesScenario, WestOaklandDirectionsAsFeaturesJsonAndMeasuredLines)
{
    const std::string network = (m_folder.Path() / "west-oakland.gpkg").string();
    {
        const auto imported =
            Rovadel(std::string("import '") + ROVADEL_WEST_OAKLAND + "' '" + network + "'");
        ASSERT_EQ(0, imported.code) << imported.err;
    }
    const std::string gpkg = (m_folder.Path() / "out.gpkg").string();
    const std::string json = (m_folder.Path() / "out.json").string();

    // ---- The command, as a new user runs it.
    const auto run = Rovadel("route --network '" + network + "' --stops '" + kStops +
                             "' --output '" + gpkg + "' --json '" + json + "'");
    ASSERT_EQ(0, run.code) << run.err;
    // Standard error must hold exactly two lines, one for each file asked for. The last of them is
    // used again below, where its two counts are held against the rows read.
    const std::vector<std::string> told = OutputLines(run.err);
    ASSERT_EQ(2u, told.size()) << run.err;
    static const std::regex wrote(R"(^rovadel: wrote .*: (\d+) direction points, (\d+) direction lines(, \d+ directions)?$)");
    for (const std::string& line : told)
        EXPECT_TRUE(std::regex_match(line, wrote)) << line;

    // ogrinfo sees both layers as they are, with nothing on standard error.
    struct Layer
    {
        const char* name;
        const char* geometry;
        const char* domain;
        // The number of coded values the field's domain must list. It has to follow when a code is
        // added to the domain or removed from it.
        std::size_t codes;
    } const layers[] = {{"Direction Points", "Point", "DirectionPointType", 46},
                        {"Direction Lines", "Multi Line String", "DirectionLineType", 8}};
    for (const Layer& layer : layers)
    {
        SCOPED_TRACE(layer.name);
        const auto info = RunCommand("ogrinfo -so '" + gpkg + "' '" + layer.name + "'");
        ASSERT_EQ(0, info.code) << info.err;
        EXPECT_EQ("", info.err);
        const auto lines = OutputLines(info.out);
        // Compares whole lines, so "Geometry: Point" is not satisfied by a longer geometry name
        // that merely contains it.
        const auto has = [&](const std::string& wanted)
        { return std::find(lines.begin(), lines.end(), wanted) != lines.end(); };
        EXPECT_TRUE(has(std::string("Geometry: ") + layer.geometry)) << info.out;
        EXPECT_TRUE(has("FID Column = ObjectID")) << info.out;
        EXPECT_TRUE(has("Geometry Column = Shape")) << info.out;
        // 32610 is UTM zone 10 north on WGS 84, the metre grid in which the stops are given. The
        // id stands inside a longer coordinate system text, hence a search instead of a whole
        // line.
        EXPECT_NE(std::string::npos, info.out.find("ID[\"EPSG\",32610]")) << info.out;
        EXPECT_TRUE(has(std::string(layer.domain) + ": Integer (0.0), domain name=" + layer.domain))
            << info.out;
        const auto domain = RunCommand("ogrinfo '" + gpkg + "' -fielddomain " + layer.domain);
        ASSERT_EQ(0, domain.code) << domain.err;
        EXPECT_EQ("", domain.err);
        // Counts the lines that begin with four spaces and a digit, as in "    50: ...", which
        // leaves out headings and other text. The size test protects line[4], and the cast is
        // needed because isdigit is undefined for negative char values.
        std::size_t codes = 0;
        for (const std::string& line : OutputLines(domain.out))
            if (line.size() > 4 && line.compare(0, 4, "    ") == 0 &&
                std::isdigit(static_cast<unsigned char>(line[4])) != 0)
                ++codes;
        EXPECT_EQ(layer.codes, codes) << domain.out;
    }
    {
        const auto fields = RunCommand("ogrinfo -so '" + gpkg + "' 'Direction Points'");
        const auto lines = OutputLines(fields.out);
        // The fields are listed after this line. Each name is the text before the first colon, so
        // "RouteID: Integer (0.0)" gives "RouteID".
        const auto start = std::find(lines.begin(), lines.end(), "Geometry Column = Shape");
        ASSERT_NE(lines.end(), start);
        std::vector<std::string> names;
        for (auto it = start + 1; it != lines.end(); ++it)
            names.push_back(it->substr(0, it->find(':')));
        const std::vector<std::string> schema = {
            "RouteID", "Sequence", "DirectionPointType", "StopID", "DisplayText", "Azimuth",
            "ArrivalTime", "ArrivalUTCOffset", "Name", "ExitName", "AlternateName",
            "IntersectingName", "BranchName", "TowardName", "Level", "ShortVoiceInstruction",
            "VoiceInstruction"};
        // Guards the iterator arithmetic of the next check. Only the leading names are compared,
        // in order, so further fields may follow the listed ones.
        ASSERT_GE(names.size(), schema.size()) << fields.out;
        EXPECT_EQ(schema, std::vector<std::string>(names.begin(), names.begin() + schema.size()));
    }

    // The rows: the command's stops are the rows 1, 2 and 3 of "Stops".
    std::vector<PointRow> points;
    std::vector<LineRow> lines;
    ReadRows(gpkg, points, lines);
    ExpectRoutesOfStops(points, lines, {1, 2, 3});
    {
        std::smatch counts;
        ASSERT_TRUE(std::regex_match(told.back(), counts, wrote));
        EXPECT_EQ(std::to_string(points.size()), counts[1].str());
        EXPECT_EQ(std::to_string(lines.size()), counts[2].str());
    }

    // Each direction's text is part of the line the command prints for it, in order.
    const auto printed = Rovadel("route --network '" + network + "' --stops '" + kStops + "'");
    ASSERT_EQ(0, printed.code) << printed.err;
    std::vector<std::string> numbered;
    static const std::regex item(R"(^\d+\. .*$)");
    for (const std::string& line : OutputLines(printed.out))
        if (std::regex_match(line, item))
            numbered.push_back(line);
    // Moves forward only. Printed lines that match no row are skipped, and a matched line is
    // stepped over, so two directions with the same text need two printed lines and a direction
    // out of order finds none.
    std::size_t next = 0;
    for (const PointRow& row : points)
    {
        if (IsEvent(row))
            continue;
        while (next < numbered.size() && numbered[next].find(row.displayText) == std::string::npos)
            ++next;
        EXPECT_LT(next, numbered.size()) << "\"" << row.displayText << "\" is printed nowhere after"
                                         << " the earlier directions\n"
                                         << printed.out;
        ++next;
    }

    // The JSON document holds both feature sets with the rows' values.
    std::ifstream in(json);
    // Throws on a missing or malformed file, which fails the test before any value is compared.
    const nlohmann::json document = nlohmann::json::parse(in);
    const auto& pointFeatures = document.at("directionPoints").at("features");
    const auto& lineFeatures = document.at("directionLines").at("features");
    ASSERT_EQ(points.size(), pointFeatures.size());
    ASSERT_EQ(lines.size(), lineFeatures.size());
    // Points were sorted after reading, so the JSON features are matched by ObjectID instead of by
    // position. The map points into the vector, which must not change while the map is in use.
    std::map<std::int64_t, const PointRow*> byId;
    for (const PointRow& row : points)
        byId[row.objectId] = &row;
    for (const auto& feature : pointFeatures)
    {
        const auto& a = feature.at("attributes");
        const auto found = byId.find(a.at("ObjectID").get<std::int64_t>());
        ASSERT_NE(byId.end(), found) << a.dump();
        EXPECT_EQ(found->second->routeId, a.at("RouteID").get<int>());
        EXPECT_EQ(found->second->sequence, a.at("Sequence").get<int>());
        EXPECT_EQ(found->second->type, a.at("DirectionPointType").get<int>());
        if (!IsEvent(*found->second))
        {
            EXPECT_EQ(found->second->displayText, a.at("DisplayText").get<std::string>());
        }
    }
    // Lines were never sorted, so they are compared by position: the document must list them in
    // the order in which the layer returns them.
    for (std::size_t i = 0; i < lines.size(); ++i)
    {
        const auto& a = lineFeatures[i].at("attributes");
        EXPECT_EQ(lines[i].pointId, a.at("DirectionPointID").get<int>()) << a.dump();
        EXPECT_EQ(lines[i].type, a.at("DirectionLineType").get<int>()) << a.dump();
    }

    // ---- What a user gets wrong, and files that already exist.
    {
        // Ends in a blank so that each case can append its own options. Exit code 2 is expected
        // for options that are refused, 3 for a target file that cannot take the classes.
        const std::string route = "route --network '" + network + "' --stops '" + kStops + "' ";
        struct Usage
        {
            const char* options;
            const char* message;
        } const usages[] = {
            {"--output out.sqlite", "--output takes a GeoPackage file name ending in .gpkg"},
            {"--json -", "--json takes a file name"},
            {"--output x.gpkg --compact", "--output and --json write the street directions"},
            {"--json x.json --streets", "--output and --json write the street directions"},
        };
        for (const Usage& usage : usages)
        {
            SCOPED_TRACE(usage.options);
            const auto refused = Rovadel(route + usage.options);
            EXPECT_EQ(2, refused.code);
            EXPECT_NE(std::string::npos, refused.err.find(usage.message)) << refused.err;
        }
        // The classes are there already: refused, naming the class, the file as it was.
        const auto before = std::filesystem::last_write_time(gpkg);
        const auto size = std::filesystem::file_size(gpkg);
        const auto again = Rovadel(route + "--output '" + gpkg + "'");
        EXPECT_EQ(3, again.code);
        EXPECT_NE(std::string::npos, again.err.find("already holds a class \"Direction Points\""))
            << again.err;
        EXPECT_EQ(before, std::filesystem::last_write_time(gpkg));
        EXPECT_EQ(size, std::filesystem::file_size(gpkg));
        // A "Rovadel" dataset in another reference than the network's would misplace the rows.
        const std::string elsewhere = (m_folder.Path() / "lonlat.gpkg").string();
        {
            // The inner block releases these pointers before the command is run on the same file.
            // EPSG 4326 is in degrees while the network is in metres, so an easting such as
            // 561442.8 would make no sense there.
            ComPtr<IWorkspace> workspace;
            ComPtr<ISpatialReference> lonLat;
            ComPtr<IFeatureDataset> dataset;
            ASSERT_EQ(S_OK, CreateGeoPackageWorkspace(elsewhere, workspace.Put()));
            ASSERT_EQ(S_OK, CreateSpatialReferenceFromEpsg(4326, lonLat.Put()));
            ASSERT_EQ(S_OK, workspace.As<IFeatureWorkspace>()->CreateFeatureDataset(
                                BstrOwner(u"Rovadel"), lonLat.Get(), dataset.Put()));
        }
        const auto misplaced = Rovadel(route + "--output '" + elsewhere + "'");
        EXPECT_EQ(3, misplaced.code);
        EXPECT_NE(std::string::npos, misplaced.err.find("is in another spatial reference"))
            << misplaced.err;
        // An existing GeoPackage of other classes gets both; a language the configuration lacks
        // is told once.
        const std::string copy = (m_folder.Path() / "copy.gpkg").string();
        // Works on a copy because the command adds classes to the file, and the library part below
        // still solves on the original network.
        std::filesystem::copy_file(network, copy);
        const auto added = Rovadel(route + "--output '" + copy + "' --language fr-FR");
        ASSERT_EQ(0, added.code) << added.err;
        const auto said = OutputLines(added.err);
        EXPECT_EQ(1, std::count_if(said.begin(), said.end(), [](const std::string& line)
                                   { return line.find("fr-FR, was not found") != std::string::npos; }))
            << added.err;
        const auto listed = RunCommand("ogrinfo -ro -q '" + copy + "'");
        // "Streets" comes from the copied network, so finding it shows that the older classes are
        // still there beside the two new ones.
        for (const char* layer : {"Streets", "Direction Points", "Direction Lines"})
            EXPECT_NE(std::string::npos, listed.out.find(layer)) << listed.out;
    }

    // ---- The same stops through the library, with route geometry that carries measures.
    rovadel::com::PlugClass<RVDirectionsEngineInitializedData>(
        rovadel::com::CLSID_RVDirectionsEngineInitializedData);
    ASSERT_EQ(S_OK, PlugEngineClasses());
    ASSERT_EQ(S_OK, rovadel::com::AttachModule());
    std::vector<osm::StopPoint> stops;
    for (const auto& [x, y] : kStopPoints)
        stops.push_back({x, y});
    const osm::SolvedRoute solved = osm::SolveRouteWithContext(network, stops);
    ComPtr<IUnknown> solverObject;
    ASSERT_EQ(S_OK, solved.context->get_Solver(solverObject.Put()));
    // The context arrives already solved. The line output is switched first and the solver run
    // again, so that the routes used below come from a solve with measures.
    ASSERT_EQ(S_OK,
              solverObject.As<IRouteSolver>()->put_OutputLines(kOutputShapeTrueWithMeasures));
    ASSERT_EQ(S_OK, solverObject.As<ISolver>()->Solve(nullptr));
    ComPtr<IRVDirectionsEngine> engine;
    ASSERT_EQ(S_OK, CreateDirectionsEngine(engine.Put()));
    ComPtr<IRVDirectionsEngineParams> params;
    // SUCCEEDED also accepts success codes other than S_OK, unlike the checks around it.
    ASSERT_TRUE(SUCCEEDED(engine->CreateDefaultParams(solved.context.Get(), params.Put())));
    // A path in GDAL's in-memory file system. Only this process can see it, so it is read back
    // with ReadRows and not with ogrinfo, and it stays in memory until VSIUnlink.
    const std::string measured = "/vsimem/direction-features-scenario/measured.gpkg";
    {
        ComPtr<IWorkspace> workspace;
        ASSERT_EQ(S_OK, CreateGeoPackageWorkspace(measured, workspace.Put()));
        ComPtr<ISpatialReference> reference;
        // The dataset takes the reference of the solve itself; the command above refused a dataset
        // in a different one.
        solved.context->get_SpatialReference(reference.Put());
        ComPtr<IFeatureDataset> dataset;
        ASSERT_EQ(S_OK, workspace.As<IFeatureWorkspace>()->CreateFeatureDataset(
                            BstrOwner(u"Rovadel"), reference.Get(), dataset.Put()));
        // The classes are made before Generate and reached through the same params object, from
        // which the line class is fetched again below.
        ASSERT_EQ(S_OK, engine->CreateOutputClasses(dataset.Get(), BstrOwner(u"Direction Points"),
                                                    BstrOwner(u"Direction Lines"), params.Get()));
        ASSERT_EQ(S_OK, engine->Generate(params.Get(), nullptr, nullptr));

        // M rises along each route's lines and the last ends at the route's total impedance.
        ComPtr<IFeatureClass> lineClass;
        params->get_DirectionLinesClass(lineClass.Put());
        ComPtr<IUnknown> routes;
        ASSERT_EQ(S_OK, solved.context->get_ClassByName(BstrOwner(u"Routes"), routes.Put()));
        const auto routeClass = routes.As<IFeatureClass>();
        BstrOwner impedance;
        solverObject.As<ISolverSettings>()->get_ImpedanceAttributeName(impedance.Put());
        std::int32_t totalField = -1;
        // The total's field name is built from the solver's impedance attribute: an attribute
        // called Length would give "Total_Length". The test therefore keeps working when the
        // default attribute changes.
        routeClass->FindField(
            BstrOwner(u"Total_" + std::u16string(impedance.View())).Get(), &totalField);
        ASSERT_GE(totalField, 0);
        std::int32_t routeField = -1;
        lineClass->FindField(BstrOwner(u"RouteID"), &routeField);
        ComPtr<IFeatureCursor> cursor;
        ASSERT_EQ(S_OK, lineClass->Search(nullptr, VARIANT_FALSE, cursor.Put()));
        // The last M seen for each route. It is carried from one line to the next, so measures
        // must continue across features and not only within one. This relies on the cursor
        // returning the lines in travel order.
        std::map<std::int32_t, double> lastMeasure;
        for (ComPtr<IFeature> feature; cursor->NextFeature(feature.Put()) == S_OK && feature;)
        {
            VARIANT value;
            VariantInit(&value);
            feature->get_Value(routeField, &value);
            const std::int32_t route = value.lVal;
            ComPtr<IGeometry> shape;
            feature->get_Shape(shape.Put());
            const auto vertices = shape.As<IPointCollection>();
            std::int32_t count = 0;
            vertices->get_PointCount(&count);
            for (std::int32_t v = 0; v < count; ++v)
            {
                ComPtr<IPoint> point;
                vertices->get_Point(v, point.Put());
                double m = 0.0;
                point->get_M(&m);
                const auto found = lastMeasure.find(route);
                // The first vertex of a route has nothing to be compared with. Equal values pass,
                // since a line may start at the M where the one before it ended, and 1e-6 absorbs
                // rounding.
                if (found != lastMeasure.end())
                {
                    EXPECT_GE(m, found->second - 1e-6) << "route " << route << " vertex " << v;
                }
                lastMeasure[route] = m;
            }
        }
        // Without any vertex the loop below would check nothing and pass.
        ASSERT_FALSE(lastMeasure.empty());
        for (const auto& [route, m] : lastMeasure)
        {
            ComPtr<IFeature> row;
            // RouteID of a line is used here as the object id of its row in "Routes".
            ASSERT_EQ(S_OK, routeClass->GetFeature(route, row.Put()));
            VARIANT total;
            VariantInit(&total);
            row->get_Value(totalField, &total);
            // The tolerance is a thousandth of the total but at least 0.001: a total of 850 allows
            // 0.85, and a total of 0.4 allows 0.001.
            EXPECT_NEAR(total.dblVal, m, 1e-3 * std::max(1.0, total.dblVal)) << "route " << route;
        }

        // The stops of the solve: their object ids in "Stops" (and StopOID where the class has it).
        ComPtr<IUnknown> stopsObject;
        ASSERT_EQ(S_OK, solved.context->get_ClassByName(BstrOwner(u"Stops"), stopsObject.Put()));
        // Read from the class instead of assumed to be 1, 2, 3 as for the command. Their order in
        // the class is taken as the order of the visit.
        std::vector<int> stopIds;
        ComPtr<IFeatureCursor> stopCursor;
        ASSERT_EQ(S_OK,
                  stopsObject.As<IFeatureClass>()->Search(nullptr, VARIANT_FALSE, stopCursor.Put()));
        for (ComPtr<IFeature> stop; stopCursor->NextFeature(stop.Put()) == S_OK && stop;)
        {
            std::int32_t oid = 0;
            stop->get_OID(&oid);
            stopIds.push_back(oid);
        }
        // Lets go of the test's own references to the output, params included because it gives
        // access to the classes, before ReadRows opens the same file through GDAL.
        params.Reset();
        lineClass.Reset();
        cursor.Reset();
        dataset.Reset();
        workspace.Reset();
        std::vector<PointRow> measuredPoints;
        std::vector<LineRow> measuredLines;
        ReadRows(measured, measuredPoints, measuredLines);
        ExpectRoutesOfStops(measuredPoints, measuredLines, stopIds);
    }
    VSIUnlink(measured.c_str());
}
} // namespace
