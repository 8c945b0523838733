// The engine's street-direction and compact results of West Oakland routes generated with the
// installed configuration as the route command generates them: the demo route, and the README's
// stops with a third. One object per route with one direction per item, a directions document
// with one path per pair of stops, compact geometry that lies on the item's "Direction Lines"
// rows (written into a GeoPackage and read back with GDAL), and street directions equal to the
// street-directions agent's.

#include "OutputTablesFixture.h"
#include "agents/CDirAgentCore.h"
#include "agents/RouteDirections.h"
#include "agents/StreetDirectionsBuilding.h"
#include "com/ClassIds.h"
#include "com/IRVCompactStreetDirection.h"
#include "com/IRVCompactStreetDirections.h"
#include "com/IRVStreetDirection.h"
#include "com/IRVStreetDirections.h"
#include "com/IRVStreetDirectionsContainer.h"
#include "com/IRVTraversalResultElement.h"
#include "com/Module.h"
#include "engine/DirectionFeatures.h"
#include "engine/EngineDirectionResults.h"
#include "engine/RVDirectionLinesClass.h"
#include "engine/RVDirectionPointsClass.h"
#include "generator/CDirectionsI.h"
#include "host/XmlSerialization.h"
#include "host/import/NetworkRoute.h"
#include "host/import/OsmImport.h"
#include "host/solver/TraversalResult.h"
#include "platform/com/ClassFactory.h"
#include "platform/qm/XmlSerialize.h"
#include "route/CRouteIm.h"
#include "support/com/CompressedGeometryReader.h"
#include "support/com/ParsedXml.h"
#include "support/config/InstallationFolder.h"
#include "support/platform/BstrText.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <string>
#include <vector>

namespace rovadel::engine::test
{
namespace
{
namespace osm = rovadel::host::osm;
using rovadel::test::TakeText;

constexpr osm::StopPoint kWoodStreet{561442.8, 4184686.5};
constexpr osm::StopPoint kEighthStreet{561751.3, 4184633.4};
constexpr osm::StopPoint kNinthStreet{561617.6, 4184854.3};

struct XY
{
    double x;
    double y;
};

// The distance of p from the polylines.
double DistanceToLines(const std::vector<std::vector<XY>>& lines, XY p)
{
    double nearest = std::numeric_limits<double>::infinity();
    for (const std::vector<XY>& line : lines)
        for (std::size_t i = 0; i + 1 < line.size(); ++i)
        {
            const XY a = line[i];
            const double dx = line[i + 1].x - a.x;
            const double dy = line[i + 1].y - a.y;
            const double length = dx * dx + dy * dy;
            const double t =
                length > 0.0 ? std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / length, 0.0, 1.0)
                             : 0.0;
            nearest = std::min(nearest, std::hypot(a.x + t * dx - p.x, a.y + t * dy - p.y));
        }
    return nearest;
}

std::vector<XY> VerticesOf(const OGRLineString& part)
{
    std::vector<XY> vertices;
    for (int i = 0; i < part.getNumPoints(); ++i)
        vertices.push_back({part.getX(i), part.getY(i)});
    return vertices;
}

struct RouteCase
{
    const char* name;
    std::vector<osm::StopPoint> stops;
};

class EngineResultsWestOakland : public ::testing::TestWithParam<RouteCase>,
                                 public OutputTablesFixture
{
  protected:
    static constexpr const char* kNetwork = "/vsimem/engine-results/west-oakland.gpkg";

    static void SetUpTestSuite() { osm::ImportOsmNetwork(ROVADEL_WEST_OAKLAND, kNetwork, {}); }
    static void TearDownTestSuite() { VSIUnlink(kNetwork); }

    void SetUp() override
    {
        ASSERT_EQ(S_OK, com::AttachModule());
        ASSERT_EQ(S_OK, host::RegisterSerializationClasses());
        m_solved = osm::SolveRouteWithContext(kNetwork, GetParam().stops);
        ASSERT_TRUE(m_solved.context);
        // Generated as the route command generates it, through the agent core bound to the
        // solve.
        m_session = directions::OpenDirectionsSession(m_solved, {});
        directions::GenerateDirections(m_session, m_solved, {});
        ASSERT_TRUE(m_session.core->Route);
        ComPtr<IUnknown> result;
        ASSERT_EQ(S_OK, m_solved.context->get_Result(result.Put()));
        m_geometry.elementClasses = result.As<host::ITraversalResultElementTables>();
        m_geometry.pathCache = m_session.core->PathCache;
        ComPtr<host::ISpatialReference> reference;
        ASSERT_EQ(S_OK, m_solved.context->get_SpatialReference(reference.Put()));
        m_settings.networkReference = reference;
        m_settings.outputReference = reference;
        m_settings.outputType = m_session.core->OutputType;
        m_settings.geometry = &m_geometry;
    }

    void TearDown() override
    {
        ReleaseConversionSettings(m_settings);
        ReleaseRouteGeometryContext(m_geometry);
    }

    std::uint32_t PathCount() const { return m_session.core->Route->GetPathCount(); }

    CMyUnkPtr<CPathI> Path(std::uint32_t i) const
    {
        CMyUnkPtr<CPathI> path;
        EXPECT_TRUE(m_session.core->Route->GetPath(i, path));
        return path;
    }

    static CDirectionsI& DirectionsOf(const CPathI& path) { return **path.GetDirections(); }

    static std::uint32_t ItemCount(const CPathI& path)
    {
        std::uint32_t count = 0;
        DirectionsOf(path).GetItemCount(count);
        return count;
    }

    static CMyUnkPtr<CDirItemI> Item(const CPathI& path, std::uint32_t k)
    {
        CMyUnkPtr<CDirItemI> item;
        DirectionsOf(path).GetItem(static_cast<std::int32_t>(k), item);
        return item;
    }

    // The traversal result elements of direction index of route, each as its values.
    static std::vector<std::string> ResultElementsOf(IRVStreetDirections& route, std::int32_t index)
    {
        std::vector<std::string> out;
        ComPtr<IRVStreetDirection> direction;
        EXPECT_EQ(S_OK, route.get_Direction(index, direction.Put()));
        std::int32_t count = 0;
        EXPECT_EQ(S_OK, direction->get_ResultElementCount(&count));
        for (std::int32_t i = 0; i < count; ++i)
        {
            ComPtr<IRVTraversalResultElement> element;
            EXPECT_EQ(S_OK, direction->get_ResultElement(i, element.Put()));
            std::int32_t values[4] = {};
            double fractions[2] = {};
            element->get_Value1(&values[0]);
            element->get_Value2(&values[1]);
            element->get_Value3(&values[2]);
            element->get_Value4(&values[3]);
            element->get_Fraction1(&fractions[0]);
            element->get_Fraction2(&fractions[1]);
            std::string text;
            for (const std::int32_t v : values)
                text += std::to_string(v) + " ";
            text += std::to_string(fractions[0]) + " " + std::to_string(fractions[1]);
            out.push_back(text);
        }
        return out;
    }

    template <class Container> static ComPtr<Container> NewContainer(REFCLSID clsid)
    {
        ComPtr<Container> container;
        EXPECT_EQ(S_OK, com::CreateRunningObject(clsid, container));
        return container;
    }

    osm::SolvedRoute m_solved;
    directions::DirectionsSession m_session;
    RouteGeometryContext m_geometry;
    EngineConversionSettings m_settings;
    rovadel::test::InstallationFolder m_installation{ROVADEL_INSTALLED_DATA};
};

TEST_P(EngineResultsWestOakland, OneStreetObjectPerRouteWithADirectionPerItemAndAPathPerPairOfStops)
{
    const auto container =
        NewContainer<IRVStreetDirectionsContainer>(com::CLSID_RVStreetDirectionsContainer);
    ASSERT_EQ(1u, PathCount());
    for (std::uint32_t i = 0; i < PathCount(); ++i)
        ASSERT_EQ(S_OK, BuildStreetDirectionsResult(m_settings, container.Get(), *Path(i)));
    std::int32_t count = 0;
    ASSERT_EQ(S_OK, container->get_Count(&count));
    ASSERT_EQ(static_cast<std::int32_t>(PathCount()), count);
    ComPtr<IRVStreetDirections> route;
    ASSERT_EQ(S_OK, container->get_Item(0, route.Put()));
    std::int32_t directions = 0;
    ASSERT_EQ(S_OK, route->get_DirectionCount(&directions));
    EXPECT_EQ(static_cast<std::int32_t>(ItemCount(*Path(0))), directions);
    EXPECT_GE(directions, 3);

    BSTR text = nullptr;
    ASSERT_EQ(S_OK, container.As<IRVStreetDirectionsContainerImpl>()->get_XML(&text));
    const rovadel::test::ParsedXml document(TakeText(text));
    ASSERT_TRUE(document.WellFormed());
    EXPECT_EQ(GetParam().stops.size() - 1,
              rovadel::test::AttributeValues(document, u"PATH", u"id").size());
    EXPECT_EQ(1u, rovadel::test::AttributeValues(document, u"ROUTE", u"id").size());
}

TEST_P(EngineResultsWestOakland, CompactGeometryLiesOnTheItemsDirectionLines)
{
    ASSERT_EQ(1u, PathCount());
    const CMyUnkPtr<CPathI> path = Path(0);
    const auto container = NewContainer<IRVCompactStreetDirectionsContainer>(
        com::CLSID_RVCompactStreetDirectionsContainer);
    ASSERT_EQ(S_OK, BuildCompactDirectionsResult(m_settings, container.Get(), *path));
    ComPtr<IRVCompactStreetDirections> route;
    ASSERT_EQ(S_OK, container->get_Item(0, route.Put()));

    MakeWorkspace(false);
    {
        RVDirectionPointsClass points(u"Direction Points", false, false, false);
        RVDirectionLinesClass lines(u"Direction Lines");
        ASSERT_EQ(S_OK, Create(points, false));
        ASSERT_EQ(S_OK, Create(lines, false));
        DirectionFeaturesOutput output{&m_geometry, m_reference};
        DirectionStopSources sources;
        ASSERT_EQ(S_OK, WriteRouteDirectionFeatures(output, sources, *path, points, lines));
    }
    GdalDatasetPtr file = ReopenWithGdal();
    ASSERT_TRUE(file);
    // The item of each point row, by its sequence: every item uses up one number, its events
    // the numbers after it.
    std::map<std::int64_t, std::uint32_t> itemOfSequence;
    {
        std::int64_t sequence = 1;
        for (std::uint32_t k = 0; k < ItemCount(*path); ++k)
        {
            itemOfSequence[sequence] = k;
            CMyUnkPtr<CDirManeuverInfoI> maneuver;
            std::uint32_t events = 0;
            if (Item(*path, k)->GetManeuverInfo(maneuver) && maneuver)
                Item(*path, k)->GetSubItemCount(events);
            sequence += 1 + events;
        }
    }
    std::map<GIntBig, std::uint32_t> itemOfPointRow;
    for (auto& feature : *file->GetLayerByName("Direction Points"))
    {
        const auto found = itemOfSequence.find(feature->GetFieldAsInteger64("Sequence"));
        if (found != itemOfSequence.end())
            itemOfPointRow[feature->GetFID()] = found->second;
    }
    std::map<std::uint32_t, std::vector<std::vector<XY>>> linesOfItem;
    for (auto& feature : *file->GetLayerByName("Direction Lines"))
    {
        const auto item = itemOfPointRow.find(feature->GetFieldAsInteger64("DirectionPointID"));
        ASSERT_NE(itemOfPointRow.end(), item);
        const OGRGeometry* shape = feature->GetGeometryRef();
        ASSERT_NE(nullptr, shape);
        if (wkbFlatten(shape->getGeometryType()) == wkbMultiLineString)
            for (const OGRLineString* part : *shape->toMultiLineString())
                linesOfItem[item->second].push_back(VerticesOf(*part));
        else
            linesOfItem[item->second].push_back(VerticesOf(*shape->toLineString()));
    }
    ASSERT_GE(linesOfItem.size(), 2u);

    std::int32_t directions = 0;
    ASSERT_EQ(S_OK, route->get_DirectionCount(&directions));
    ASSERT_EQ(static_cast<std::int32_t>(ItemCount(*path)), directions);
    std::size_t checked = 0;
    for (const auto& [k, lines] : linesOfItem)
    {
        SCOPED_TRACE(k);
        ComPtr<IRVCompactStreetDirection> direction;
        ASSERT_EQ(S_OK, route->get_Direction(static_cast<std::int32_t>(k), direction.Put()));
        BSTR text = nullptr;
        ASSERT_EQ(S_OK, direction->get_CompressedGeometry(&text));
        std::string why;
        const auto decoded = rovadel::test::DecodeCompressedGeometry(TakeText(text), &why);
        ASSERT_TRUE(decoded) << why;
        ASSERT_GE(decoded->vertices.size(), 2u);
        const double resolution = 1.0 / static_cast<double>(decoded->xyFactor);
        for (const rovadel::test::DecodedVertex& v : decoded->vertices)
            EXPECT_LE(DistanceToLines(lines, {v.x, v.y}), resolution);
        ++checked;
    }
    EXPECT_EQ(linesOfItem.size(), checked);
}

// The engine and the street-directions agent build the same objects from one generated route:
// saved as XML they are equal but for what the engine does its own way.
TEST_P(EngineResultsWestOakland, StreetDirectionsEqualTheAgentsSavedAsXml)
{
    const CMyUnkPtr<CPathI> path = Path(0);
    const auto container =
        NewContainer<IRVStreetDirectionsContainer>(com::CLSID_RVStreetDirectionsContainer);
    ASSERT_EQ(S_OK, BuildStreetDirectionsResult(m_settings, container.Get(), *path));
    ComPtr<IRVStreetDirections> engine;
    ASSERT_EQ(S_OK, container->get_Item(0, engine.Put()));

    SStreetDirectionsBuild build;
    build.outputType = m_session.core->OutputType;
    ASSERT_EQ(S_OK, ReadBuildSpatialReferences(*m_session.core, build));
    ComPtr<IRVStreetDirectionsImpl> agent;
    ASSERT_EQ(S_OK, BuildRouteDirections(build, *path, DirectionsOf(*path), agent.Put()));

    // The differences the engine is allowed, none of which this route shows:
    // - the previous item: every item becomes it, also one without network information, which
    //   changes the traversal result elements of the item after such an item (every item of
    //   these routes has network information, so they are compared below);
    // - an item without geometry information keeps its envelope as created, which the agent
    //   sets empty (a new envelope is empty, and every item here has geometry);
    // - the engine checks its setters and spatial references no further than the agent where
    //   the settings hold both references (they fail nowhere here).
    for (std::uint32_t k = 0; k < ItemCount(*path); ++k)
    {
        CMyUnkPtr<CDirNetworkInfoI> network;
        CMyUnkPtr<CDirGeometryInfoI> geometry;
        EXPECT_TRUE(Item(*path, k)->GetNetworkInfo(network) && network) << k;
        EXPECT_TRUE(Item(*path, k)->GetGeometryInfo(geometry) && geometry) << k;
    }
    std::u16string engineXml;
    std::u16string agentXml;
    ASSERT_EQ(S_OK, host::WriteXmlDocument(engine.Get(), u"Document", c_xml_ns_tovu, &engineXml));
    ASSERT_EQ(S_OK, host::WriteXmlDocument(agent.Get(), u"Document", c_xml_ns_tovu, &agentXml));
    EXPECT_GT(engineXml.size(), 1000u);
    EXPECT_EQ(agentXml, engineXml);
    // The XML form holds no traversal result elements: compared through the objects.
    const auto agentRoute = agent.As<IRVStreetDirections>();
    std::size_t elements = 0;
    for (std::uint32_t k = 0; k < ItemCount(*path); ++k)
    {
        SCOPED_TRACE(k);
        const auto index = static_cast<std::int32_t>(k);
        const std::vector<std::string> expected = ResultElementsOf(*agentRoute, index);
        EXPECT_EQ(expected, ResultElementsOf(*engine, index));
        elements += expected.size();
    }
    EXPECT_GT(elements, ItemCount(*path));
}

INSTANTIATE_TEST_SUITE_P(Routes,
                         EngineResultsWestOakland,
                         ::testing::Values(RouteCase{"demo", {kWoodStreet, kEighthStreet}},
                                           RouteCase{"readme_and_ninth",
                                                     {kWoodStreet, kEighthStreet, kNinthStreet}}),
                         [](const auto& p) { return std::string(p.param.name); });
} // namespace
} // namespace rovadel::engine::test
