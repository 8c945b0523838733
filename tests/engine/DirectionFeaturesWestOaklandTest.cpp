// The demo route across the West Oakland sample (Wood Street at 7th Street to 8th Street east of
// Campbell Street), generated with the installed configuration as the route command generates
// it, written as direction features into a GeoPackage file and read back with GDAL: the lines join
// end to start, every item's point starts its lines, the departure stands at the stop's place on
// the street, and the lines' metres add up to the route's length.

#include "OutputTablesFixture.h"
#include "agents/CDirAgentCore.h"
#include "agents/RouteDirections.h"
#include "engine/DirectionFeatures.h"
#include "host/geometry/Point.h"
#include "host/import/NetworkRoute.h"
#include "host/import/OsmImport.h"
#include "host/solver/TraversalResult.h"
#include "route/CPathElementI.h"
#include "route/CRouteIm.h"
#include "support/config/InstallationFolder.h"

#include <cmath>
#include <map>
#include <vector>

namespace rovadel::engine::test
{
namespace
{
namespace osm = rovadel::host::osm;

struct XY
{
    double x;
    double y;
};

double Distance(XY a, XY b) { return std::hypot(a.x - b.x, a.y - b.y); }

class DirectionFeaturesWestOakland : public ::testing::Test, public OutputTablesFixture
{
  protected:
    rovadel::test::InstallationFolder m_installation{ROVADEL_INSTALLED_DATA};
};

TEST_F(DirectionFeaturesWestOakland, DemoRouteLinesJoinAndStartAtTheirPoints)
{
    const std::string network = "/vsimem/direction-features/west-oakland.gpkg";
    osm::ImportOsmNetwork(ROVADEL_WEST_OAKLAND, network, {});
    const osm::SolvedRoute solved =
        osm::SolveRouteWithContext(network, {{561442.8, 4184686.5}, {561751.3, 4184633.4}});
    ASSERT_TRUE(solved.context);
    // Generated as the route command generates it, through the agent core bound to the solve.
    directions::DirectionsSession session = directions::OpenDirectionsSession(solved, {});
    directions::GenerateDirections(session, solved, {});
    const CDirAgentCore& core = *session.core;
    ASSERT_TRUE(core.Route);
    ASSERT_EQ(1u, core.Route->GetPathCount());
    CMyUnkPtr<CPathI> path;
    ASSERT_TRUE(core.Route->GetPath(0, path));
    ComPtr<IUnknown> result;
    ComPtr<IUnknown> routes;
    ASSERT_EQ(S_OK, solved.context->get_Result(result.Put()));
    ASSERT_EQ(S_OK, solved.context->get_ClassByName(BstrOwner(u"Routes"), routes.Put()));

    // The route's length and the stop's place on the street (the first element's start junction
    // row of the traversal result).
    double routeMeters = 0.0;
    {
        ComPtr<host::IFeatureClass> routeClass = routes.As<host::IFeatureClass>();
        ComPtr<host::IFeature> row;
        ASSERT_EQ(S_OK,
                  routeClass->GetFeature(static_cast<std::int32_t>(path->GetID()), row.Put()));
        std::int32_t field = -1;
        routeClass->FindField(BstrOwner(u"Total_Meters"), &field);
        ASSERT_GE(field, 0);
        VariantOwner v;
        row->get_Value(field, v.Get());
        routeMeters = v->dblVal;
        ASSERT_GT(routeMeters, 300.0);
    }
    RouteGeometryContext geometry;
    geometry.elementClasses = result.As<host::ITraversalResultElementTables>();
    geometry.pathCache = core.PathCache;
    XY stop{};
    {
        CMyUnkPtr<CPathElementI> start;
        CMyUnkPtr<CPathElementI> end;
        path->GetJunctions(0, start, end);
        ASSERT_TRUE(start);
        ComPtr<host::IGeometry> shape;
        ASSERT_EQ(S_OK, ReadTraversalShape(geometry, host::kTraversalJunctions,
                                           start->GetElementRecord()->traversalId, shape));
        shape.As<host::IPoint>()->QueryCoords(&stop.x, &stop.y);
    }

    MakeWorkspace(true);
    {
        RVDirectionPointsClass points(u"Direction Points", false, false, false);
        RVDirectionLinesClass lines(u"Direction Lines");
        ASSERT_EQ(S_OK, Create(points, false));
        ASSERT_EQ(S_OK, Create(lines, false));
        DirectionFeaturesOutput output{&geometry, m_reference};
        DirectionStopSources sources;
        ASSERT_EQ(S_OK, WriteRouteDirectionFeatures(output, sources, *path, points, lines));
    }
    ReleaseRouteGeometryContext(geometry);

    GdalDatasetPtr file = ReopenWithGdal();
    ASSERT_TRUE(file);
    OGRLayer* pointLayer = file->GetLayerByName("Direction Points");
    OGRLayer* lineLayer = file->GetLayerByName("Direction Lines");
    ASSERT_NE(nullptr, pointLayer);
    ASSERT_NE(nullptr, lineLayer);
    struct PointRow
    {
        XY at;
        int type;
    };
    std::map<GIntBig, PointRow> pointRows;
    for (auto& feature : *pointLayer)
    {
        const auto* p = feature->GetGeometryRef()->toPoint();
        pointRows[feature->GetFID()] = {{p->getX(), p->getY()},
                                        feature->GetFieldAsInteger("DirectionPointType")};
    }
    ASSERT_GE(pointRows.size(), 3u);
    EXPECT_EQ(tovuDPTDepart, pointRows.begin()->second.type);
    EXPECT_LT(Distance(stop, pointRows.begin()->second.at), 0.01) << "the departure's point";

    double meters = 0.0;
    bool first = true;
    XY previousEnd{};
    std::map<GIntBig, bool> started;
    for (auto& feature : *lineLayer)
    {
        SCOPED_TRACE(feature->GetFID());
        meters += feature->GetFieldAsDouble("Meters");
        const auto* line = feature->GetGeometryRef();
        ASSERT_NE(nullptr, line);
        const OGRLineString* part = nullptr;
        const OGRLineString* lastPart = nullptr;
        if (wkbFlatten(line->getGeometryType()) == wkbMultiLineString)
        {
            const auto* parts = line->toMultiLineString();
            ASSERT_GT(parts->getNumGeometries(), 0);
            part = parts->getGeometryRef(0);
            lastPart = parts->getGeometryRef(parts->getNumGeometries() - 1);
        }
        else
            part = lastPart = line->toLineString();
        const XY begin{part->getX(0), part->getY(0)};
        const XY end{lastPart->getX(lastPart->getNumPoints() - 1),
                     lastPart->getY(lastPart->getNumPoints() - 1)};
        if (!first)
        {
            EXPECT_LT(Distance(previousEnd, begin), 1e-6) << "joins the line before";
        }
        first = false;
        previousEnd = end;
        // The first line of an item starts at the item's point.
        const GIntBig pointId = feature->GetFieldAsInteger64("DirectionPointID");
        ASSERT_EQ(1u, pointRows.count(pointId));
        if (!started[pointId])
        {
            EXPECT_LT(Distance(pointRows[pointId].at, begin), 0.01) << "starts at its point";
        }
        started[pointId] = true;
    }
    EXPECT_FALSE(first) << "no lines";
    EXPECT_NEAR(routeMeters, meters, routeMeters * 0.005);
}
} // namespace
} // namespace rovadel::engine::test
