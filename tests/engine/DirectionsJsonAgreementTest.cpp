// The JSON feature sets beside the "Direction Points" and "Direction Lines" rows the features
// writer writes in the same run, on directions generated with the installed configuration as the
// route command generates them: two routes on an ASCII map and the West Oakland demo route, both
// sets parsed with nlohmann's parser. Points agree with the row of their route and sequence, lines
// with their row, and every line names a point of its route.

#include "EngineSolveFixture.h"
#include "HandMadeResultTree.h"
#include "OutputRows.h"
#include "OutputTablesFixture.h"
#include "agents/RouteDirections.h"
#include "agents/RouteTiming.h"
#include "engine/DirectionFeatures.h"
#include "engine/DirectionsJson.h"
#include "host/SerializationIds.h"
#include "host/import/NetworkRoute.h"
#include "host/import/OsmImport.h"
#include "platform/com/ClassFactory.h"
#include "route/CRouteI.h"
#include "support/config/InstallationFolder.h"
#include "support/route/PathContents.h"

#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

namespace rovadel::host::solvertest
{
namespace
{
using Json = nlohmann::ordered_json;

std::u16string TextOf(IJSONWriter* writer)
{
    BSTR text = nullptr;
    EXPECT_EQ(S_OK, writer->get_Text(&text));
    return TakeText(text);
}

// The vertices of a JSON polyline's paths, one after the other.
std::vector<std::pair<double, double>> PathVertices(const Json& geometry)
{
    std::vector<std::pair<double, double>> out;
    for (const Json& path : geometry.at("paths"))
        for (const Json& vertex : path)
            out.emplace_back(vertex.at(0).get<double>(), vertex.at(1).get<double>());
    return out;
}

// A text member of a JSON feature's attributes beside a row's text (absent beside null).
void ExpectSameText(const Json& attributes, const ReadRow& row, const char* name)
{
    const std::u16string field(name, name + std::char_traits<char>::length(name));
    if (!attributes.contains(name))
    {
        EXPECT_TRUE(row.IsNull(field.c_str())) << name;
        return;
    }
    EXPECT_EQ(attributes.at(name).get<std::string>(), crt::Utf16ToUtf8(row.Text(field.c_str())))
        << name;
}

// What the lines' vertices carry after x and y.
enum class LineMeasures
{
    kNone,
    kNumbers,
    kNulls,
};

// Writes both tables and both JSON sets of every path of route and compares them.
class JsonBesideTables : public engine::test::OutputTablesFixture
{
  protected:
    void WriteAndCompare(RouteGeometryContext& geometry,
                         const CRouteI& route,
                         ISpatialReference* reference,
                         LineMeasures measures = LineMeasures::kNone)
    {
        ASSERT_GT(route.GetPathCount(), 0u);
        // The stops' input class: the stops class of a route solve, facilities and incidents alike.
        CMyUnkPtr<CPathI> first;
        ASSERT_TRUE(route.GetPath(0, first));
        const std::uint32_t stopsClass = test::StopsOf(*first).at(0)->GetInputClassId();

        MakeWorkspace(false);
        m_reference = reference;
        RVDirectionPointsClass points(u"Direction Points", false, false, false);
        RVDirectionLinesClass lines(u"Direction Lines");
        ASSERT_EQ(S_OK, Create(points, false));
        ASSERT_EQ(S_OK, Create(lines, false));
        DirectionFeaturesOutput output{&geometry, reference};
        DirectionStopSources sources;
        sources.facilitiesClassId = stopsClass;
        sources.incidentsClassId = stopsClass;
        for (std::uint32_t i = 0; i < route.GetPathCount(); ++i)
        {
            CMyUnkPtr<CPathI> path;
            ASSERT_TRUE(route.GetPath(i, path));
            ASSERT_EQ(S_OK, WriteRouteDirectionFeatures(output, sources, *path, points, lines));
        }

        DirectionsJsonContext json;
        json.routeSpatialReference = reference;
        json.outputSpatialReference = reference;
        json.geometry = &geometry;
        ComPtr<IJSONWriter> pointsWriter;
        ComPtr<IJSONWriter> linesWriter;
        ASSERT_EQ(S_OK, com::CreateRunningObject(ids::CLSID_JsonWriter, pointsWriter));
        ASSERT_EQ(S_OK, com::CreateRunningObject(ids::CLSID_JsonWriter, linesWriter));
        ASSERT_EQ(S_OK, WriteDirectionsJson(json, stopsClass, stopsClass, pointsWriter.Get(),
                                            linesWriter.Get(), &route));
        const std::u16string pointsText = TextOf(pointsWriter.Get());
        const std::u16string linesText = TextOf(linesWriter.Get());
        for (const std::u16string* text : {&pointsText, &linesText})
            for (const char16_t* token : {u"NaN", u"Infinity", u"nan", u"inf"})
                EXPECT_EQ(std::u16string::npos, text->find(token)) << crt::Utf16ToUtf8(token);
        Json pointSet;
        Json lineSet;
        ASSERT_NO_THROW(pointSet = Json::parse(crt::Utf16ToUtf8(pointsText)));
        ASSERT_NO_THROW(lineSet = Json::parse(crt::Utf16ToUtf8(linesText)));
        EXPECT_EQ(geometry.measures, lineSet.at("hasM").get<bool>());

        // Points: each beside the row of its route and sequence.
        const std::vector<ReadRow> pointRows = RowsOf(points.BoundClass());
        std::map<std::pair<std::int64_t, std::int64_t>, const ReadRow*> bySequence;
        for (const ReadRow& row : pointRows)
            bySequence[{static_cast<std::int64_t>(row.Number(u"RouteID")),
                        static_cast<std::int64_t>(row.Number(u"Sequence"))}] = &row;
        const Json& pointFeatures = pointSet.at("features");
        ASSERT_EQ(pointRows.size(), pointFeatures.size());
        std::map<std::int64_t, std::int64_t> routeOfPoint;
        for (const Json& feature : pointFeatures)
        {
            const Json& a = feature.at("attributes");
            SCOPED_TRACE(a.dump());
            const auto key = std::pair{a.at("RouteID").get<std::int64_t>(),
                                       a.at("Sequence").get<std::int64_t>()};
            ASSERT_EQ(1u, bySequence.count(key));
            const ReadRow& row = *bySequence.at(key);
            EXPECT_EQ(row.Number(u"ObjectID"), a.at("ObjectID").get<double>());
            EXPECT_EQ(row.Number(u"DirectionPointType"), a.at("DirectionPointType").get<double>());
            ExpectSameText(a, row, "DisplayText");
            if (a.contains("StopID"))
            {
                EXPECT_EQ(row.Number(u"StopID"), a.at("StopID").get<double>());
            }
            else
            {
                EXPECT_TRUE(row.IsNull(u"StopID"));
            }
            ASSERT_EQ(1u, row.vertices.size());
            EXPECT_NEAR(row.vertices[0].x, feature.at("geometry").at("x").get<double>(), 1e-9);
            EXPECT_NEAR(row.vertices[0].y, feature.at("geometry").at("y").get<double>(), 1e-9);
            routeOfPoint[a.at("ObjectID").get<std::int64_t>()] = key.first;
        }

        // Lines: in the rows' order, each naming a point of its route, with the row's vertices.
        const std::vector<ReadRow> lineRows = RowsOf(lines.BoundClass());
        const Json& lineFeatures = lineSet.at("features");
        ASSERT_EQ(lineRows.size(), lineFeatures.size());
        ASSERT_FALSE(lineFeatures.empty());
        for (std::size_t i = 0; i < lineFeatures.size(); ++i)
        {
            const Json& a = lineFeatures[i].at("attributes");
            SCOPED_TRACE(a.dump());
            const ReadRow& row = lineRows[i];
            const auto pointId = a.at("DirectionPointID").get<std::int64_t>();
            ASSERT_EQ(1u, routeOfPoint.count(pointId));
            EXPECT_EQ(routeOfPoint.at(pointId), a.at("RouteID").get<std::int64_t>());
            EXPECT_EQ(row.Number(u"DirectionPointID"), static_cast<double>(pointId));
            EXPECT_EQ(row.Number(u"RouteID"), a.at("RouteID").get<double>());
            EXPECT_EQ(row.Number(u"DirectionLineType"), a.at("DirectionLineType").get<double>());
            EXPECT_EQ(row.Number(u"Meters"), a.at("Meters").get<double>());
            for (const Json& part : lineFeatures[i].at("geometry").at("paths"))
                for (const Json& vertex : part)
                {
                    ASSERT_EQ(measures == LineMeasures::kNone ? 2u : 3u, vertex.size());
                    if (measures != LineMeasures::kNone)
                    {
                        EXPECT_EQ(measures == LineMeasures::kNulls, vertex.at(2).is_null());
                    }
                }
            const auto vertices = PathVertices(lineFeatures[i].at("geometry"));
            ASSERT_EQ(row.vertices.size(), vertices.size());
            for (std::size_t k = 0; k < vertices.size(); ++k)
            {
                EXPECT_NEAR(row.vertices[k].x, vertices[k].first, 1e-9);
                EXPECT_NEAR(row.vertices[k].y, vertices[k].second, 1e-9);
            }
        }
    }

    test::InstallationFolder m_installation{ROVADEL_INSTALLED_DATA};
};

// Generates every path of the solve as the route command does; the session keeps the route.
directions::DirectionsSession Generate(const osm::SolvedRoute& solved)
{
    directions::DirectionsSession session = directions::OpenDirectionsSession(solved, {});
    directions::GeneratePaths(session, [](CPathI&, CDirectionsI&) {});
    return session;
}

// The route geometry of a generated solve, measures off.
RouteGeometryContext GeometryOf(ISolverContext* context, const CDirAgentCore& core)
{
    RouteGeometryContext geometry;
    ComPtr<IUnknown> result;
    EXPECT_EQ(S_OK, context->get_Result(result.Put()));
    geometry.elementClasses = result.As<ITraversalResultElementTables>();
    geometry.pathCache = core.PathCache;
    return geometry;
}

ComPtr<ISpatialReference> ReferenceOf(RouteGeometryContext& geometry)
{
    ComPtr<IGeometry> shape;
    EXPECT_EQ(S_OK, ReadTraversalShape(geometry, kTraversalJunctions, 1, shape));
    ComPtr<ISpatialReference> reference;
    if (shape)
    {
        EXPECT_EQ(S_OK, shape->get_SpatialReference(reference.Put()));
    }
    return reference;
}

class DirectionsJsonBesideTables : public EngineSolveFixture, public JsonBesideTables
{
};

TEST_F(DirectionsJsonBesideTables, TwoRoutesOnAnAsciiMapAgreeWithTheirRows)
{
    SolveTwoRoutes();
    osm::SolvedRoute solved;
    solved.context = m_context;
    solved.dataset = EngineSolveFixture::m_dataset;
    directions::DirectionsSession session = Generate(solved);
    const CDirAgentCore& core = *session.core;
    ASSERT_TRUE(core.Route);
    ASSERT_EQ(2u, core.Route->GetPathCount());
    RouteGeometryContext geometry = GeometryOf(m_context.Get(), core);
    WriteAndCompare(geometry, *core.Route, ReferenceOf(geometry).Get());
    ReleaseRouteGeometryContext(geometry);
}

class DirectionsJsonWestOakland : public ::testing::Test, public JsonBesideTables
{
};

TEST_F(DirectionsJsonWestOakland, TheDemoRouteAgreesWithItsRowsAlsoWithMeasuresPastTheLargest)
{
    const std::string network = "/vsimem/directions-json/west-oakland.gpkg";
    osm::ImportOsmNetwork(ROVADEL_WEST_OAKLAND, network, {});
    const osm::SolvedRoute solved =
        osm::SolveRouteWithContext(network, {{561442.8, 4184686.5}, {561751.3, 4184633.4}});
    ASSERT_TRUE(solved.context);
    directions::DirectionsSession session = Generate(solved);
    const CDirAgentCore& core = *session.core;
    ASSERT_TRUE(core.Route);
    RouteGeometryContext geometry = GeometryOf(solved.context.Get(), core);
    const ComPtr<ISpatialReference> reference = ReferenceOf(geometry);
    {
        SCOPED_TRACE("no measures");
        WriteAndCompare(geometry, *core.Route, reference.Get());
    }
    // Measures of the route's cumulative attribute: all within the largest measure, then all past
    // it (dropped, the lines' measures unknown: null, never a NaN token).
    std::int32_t attribute = -1;
    for (const char16_t* name : {u"Length", u"Meters", u"Minutes"})
        if (attribute < 0)
            FindCumulativeAttributeByName(*core.PathCache, name, &attribute);
    ASSERT_GE(attribute, 0);
    geometry.measures = true;
    geometry.measureAttribute = attribute;
    for (const auto& [largest, measures] :
         {std::pair{1e12, LineMeasures::kNumbers}, std::pair{0.0, LineMeasures::kNulls}})
    {
        SCOPED_TRACE(largest);
        geometry.largestMeasure = largest;
        WriteAndCompare(geometry, *core.Route, reference.Get(), measures);
    }
    ReleaseRouteGeometryContext(geometry);
}
} // namespace
} // namespace rovadel::host::solvertest
