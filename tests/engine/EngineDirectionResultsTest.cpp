// The engine's street-direction and compact results of hand-made result trees over host solves of
// an ASCII map: the objects added to the parameters' containers, the engine's rules beside the
// agents' (the previous item, checked setters, events and geometry) and the failures.

#include "engine/EngineDirectionResults.h"

#include "HandMadeResultTree.h"
#include "RouteGeometryFixture.h"
#include "agents/CompactResultBuilding.h"
#include "agents/RouteTiming.h"
#include "agents/StreetDirectionsBuilding.h"
#include "com/ClassIds.h"
#include "com/IRVCompactStreetDirection.h"
#include "com/IRVCompactStreetDirections.h"
#include "com/IRVStreetDirection.h"
#include "com/IRVStreetDirectionEvent.h"
#include "com/IRVStreetDirections.h"
#include "com/IRVStreetDirectionsContainer.h"
#include "com/Module.h"
#include "generator/CRouteItemI.h"
#include "host/ObjectArray.h"
#include "host/geometry/GeometryFactory.h"
#include "host/geometry/Point.h"
#include "host/geometry/PointCollection.h"
#include "host/solver/RouteSolver.h"
#include "platform/com/ClassFactory.h"
#include "support/com/CompressedGeometryReader.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace rovadel::host::solvertest
{
namespace
{
// The distance of (x, y) from the polyline through vertices.
double DistanceToLine(const std::vector<Vertex>& vertices, double x, double y)
{
    // Starting from infinity means a list of fewer than two vertices, which has no segment to
    // measure, gives infinity, and an upper-bound check on the result then fails instead of
    // passing by accident.
    double nearest = std::numeric_limits<double>::infinity();
    // Written as i + 1 < size() because size() - 1 would wrap round to a huge unsigned value for
    // an empty list.
    for (std::size_t i = 0; i + 1 < vertices.size(); ++i)
    {
        const Vertex& a = vertices[i];
        const Vertex& b = vertices[i + 1];
        const double dx = b.x - a.x;
        const double dy = b.y - a.y;
        // This is the squared length, which is what the projection below divides by.
        const double length = dx * dx + dy * dy;
        // t is where the foot of the perpendicular falls along the segment, held to 0..1 so that a
        // point beyond an end is measured to that end. For a = (0, 0), b = (10, 0) and the point
        // (13, 4), 130 / 100 = 1.3 becomes 1 and the distance is hypot(-3, -4) = 5. A segment of
        // no length takes t = 0, which measures to a and avoids dividing by zero.
        const double t =
            length > 0.0 ? std::clamp(((x - a.x) * dx + (y - a.y) * dy) / length, 0.0, 1.0) : 0.0;
        nearest = std::min(nearest, std::hypot(a.x + t * dx - x, a.y + t * dy - y));
    }
    return nearest;
}

// Fixture that turns a solved path into engine results. A test solves a map, fills m_settings
// through StartConversion, hangs hand-made directions on m_routePath with Generated, and then
// converts into one of the two containers SetUp made. The order matters: the settings point at the
// route geometry, and the street builder answers E_UNEXPECTED for a path that has no directions
// yet.
class EngineDirectionResultsTest : public RouteGeometryFixture
{
  protected:
    void SetUp() override
    {
        RouteGeometryFixture::SetUp();
        // The module is attached before the two containers are created from its class ids. The
        // assertions end SetUp at the first failure, so no test body runs with a null container.
        ASSERT_EQ(S_OK, com::AttachModule());
        ASSERT_EQ(S_OK, com::CreateRunningObject(com::CLSID_RVStreetDirectionsContainer,
                                                 m_streetContainer));
        ASSERT_EQ(S_OK, com::CreateRunningObject(com::CLSID_RVCompactStreetDirectionsContainer,
                                                 m_compactContainer));
    }

    // The main-street route read and converted as a run converts it.
    void MainStreet()
    {
        // A fatal failure inside a helper leaves that helper alone; this macro makes the caller
        // return too, so a conversion is not set up on a route that was not read. The tests wrap
        // their calls of MainStreet for the same reason.
        ASSERT_NO_FATAL_FAILURE(ReadMainStreetRoute());
        StartConversion();
    }

    // The run's settings: the context's spatial reference as the network's and the output's
    // (the parameters name none), the route geometry.
    void StartConversion()
    {
        ComPtr<ISpatialReference> reference;
        ASSERT_EQ(S_OK, m_context->get_SpatialReference(reference.Put()));
        m_settings.networkReference = reference;
        m_settings.outputReference = reference;
        // A pointer, not a copy: a test that changes m_geometry afterwards, such as its largest
        // measure, changes what the next conversion sees without calling this again.
        m_settings.geometry = &m_geometry;
    }

    // The settings hold the context's spatial reference and a pointer to the geometry, so they are
    // released while the base fixture's objects still stand.
    void TearDown() override
    {
        ReleaseConversionSettings(m_settings);
        RouteGeometryFixture::TearDown();
    }

    // The path's directions made of items, with totals.
    void Generated(const std::vector<ItemPlan>& items)
    {
        CMyUnkPtr<CDirectionsImpl> directions = MakeMyUnk<CDirectionsImpl>();
        // The first total is the length: the test of a route without items reads 300 back from the
        // summary.
        directions->SetTotals(300.0, 4.5, 4.0);
        for (const ItemPlan& plan : items)
            directions->AddItem(MakeItem(plan));
        // Replaces the directions the path had, so the items of an earlier call do not add to
        // these. Whichever path m_routePath names at this moment receives them.
        m_routePath->SetDirections(directions);
    }

    // The route object the street container holds at index.
    ComPtr<IRVStreetDirections> StreetRoute(std::int32_t index = 0)
    {
        ComPtr<IRVStreetDirections> route;
        // EXPECT rather than ASSERT, because a fatal assertion contains a plain return and cannot
        // stand in a function that returns a value. The other helpers that return something do the
        // same.
        EXPECT_EQ(S_OK, m_streetContainer->get_Item(index, route.Put()));
        return route;
    }

    // Returned by value as an owning pointer, so callers may write *Direction(...) inside an
    // argument: the temporary keeps the object alive until the whole expression has been
    // evaluated.
    static ComPtr<IRVStreetDirection> Direction(IRVStreetDirections& route, std::int32_t index)
    {
        ComPtr<IRVStreetDirection> direction;
        EXPECT_EQ(S_OK, route.get_Direction(index, direction.Put()));
        return direction;
    }

    static std::int32_t ElementCount(IRVStreetDirection& direction)
    {
        // Starts at -1 so that a call that writes nothing cannot be mistaken for a direction with
        // zero elements.
        std::int32_t count = -1;
        EXPECT_EQ(S_OK, direction.get_ResultElementCount(&count));
        return count;
    }

    // Whether each event of direction carries a point.
    static std::vector<bool> EventPoints(IRVStreetDirection& direction)
    {
        std::vector<bool> points;
        ComPtr<IObjectArray> events;
        EXPECT_EQ(S_OK, direction.get_Events(events.Put()));
        // Without an event array the count stays 0 and the result is empty, which differs in size
        // from an expectation of two events whatever their points are.
        std::int32_t count = 0;
        if (events)
            events->get_Count(&count);
        for (std::int32_t i = 0; i < count; ++i)
        {
            ComPtr<IUnknown> element;
            events->get_Element(i, element.Put());
            ComPtr<IPoint> point;
            // Success codes other than S_OK are accepted, since an event may have no point;
            // whether the pointer was filled is what gets recorded.
            EXPECT_TRUE(SUCCEEDED(element.As<IRVStreetDirectionEvent>()->get_Point(point.Put())));
            points.push_back(static_cast<bool>(point));
        }
        return points;
    }

    // The compact directions of the path, converted into an emptied compact container.
    ComPtr<IRVCompactStreetDirections> CompactRoute()
    {
        // Emptying the container first makes index 0 below the route of this very conversion, also
        // when a test calls this repeatedly with changed settings.
        EXPECT_EQ(S_OK, m_compactContainer.As<IRVCompactStreetDirectionsContainerImpl>()
                            ->ForwardToInnerArray());
        EXPECT_EQ(S_OK,
                  BuildCompactDirectionsResult(m_settings, m_compactContainer.Get(), *m_routePath));
        ComPtr<IRVCompactStreetDirections> route;
        EXPECT_EQ(S_OK, m_compactContainer->get_Item(0, route.Put()));
        return route;
    }

    static ComPtr<IRVCompactStreetDirection> Compact(IRVCompactStreetDirections& route,
                                                     std::int32_t index)
    {
        ComPtr<IRVCompactStreetDirection> direction;
        EXPECT_EQ(S_OK, route.get_Direction(index, direction.Put()));
        return direction;
    }

    // The vertices of a compact direction's geometry.
    static std::vector<Vertex> GeometryOf(IRVCompactStreetDirection& direction)
    {
        ComPtr<IGeometry> geometry;
        // The geometry is read through the implementation's own interface. SUCCEEDED lets S_FALSE
        // pass, which is the answer of a direction that carries no geometry.
        EXPECT_TRUE(SUCCEEDED(ComPtr<IRVCompactStreetDirection>(&direction)
                                  .As<IRVCompactStreetDirectionImpl>()
                                  ->get_Geometry(geometry.Put())));
        std::vector<Vertex> vertices;
        const auto points = geometry.As<IPointCollection>();
        // The count stays 0 when there is no point collection, so such a direction yields an empty
        // list and callers check the size before using front() or back().
        std::int32_t count = 0;
        if (points)
            points->get_PointCount(&count);
        for (std::int32_t i = 0; i < count; ++i)
        {
            ComPtr<IPoint> point;
            points->get_Point(i, point.Put());
            Vertex v{0.0, 0.0};
            point->QueryCoords(&v.x, &v.y);
            vertices.push_back(v);
        }
        return vertices;
    }

    // The compressed text decoded again. The decoder's reason is printed on failure and the
    // optional comes back empty, so callers assert on it before dereferencing.
    static std::optional<test::DecodedGeometry> Decoded(IRVCompactStreetDirection& direction)
    {
        BSTR text = nullptr;
        EXPECT_EQ(S_OK, direction.get_CompressedGeometry(&text));
        std::string why;
        auto decoded = test::DecodeCompressedGeometry(TakeText(text), &why);
        EXPECT_TRUE(decoded) << why;
        return decoded;
    }

    // The number of events of a compact direction; -1 without an event array.
    static std::int32_t CompactEventCount(IRVCompactStreetDirection& direction)
    {
        ComPtr<IObjectArray> events;
        EXPECT_EQ(S_OK, direction.get_Events(events.Put()));
        std::int32_t count = -1;
        if (events)
            events->get_Count(&count);
        return count;
    }

    // The item point the route geometry gives an item of place (none: the route's start).
    Vertex ItemPoint(const std::optional<SDirNetworkValues>& place)
    {
        // The point is created first and filled in place. The expected position comes from the
        // route geometry's own placement, not from map coordinates; the test with coinciding stops
        // is the one that compares with the map.
        auto point = NewPoint();
        CMyUnkPtr<CDirNetworkInfoI> info;
        if (place)
            info = MakeMyUnk<CDirNetworkInfoImpl>(*place);
        EXPECT_EQ(S_OK, PlaceItemPoint(m_geometry, *m_routePath, info.Get(), point.Get()));
        Vertex v{0.0, 0.0};
        point->QueryCoords(&v.x, &v.y);
        return v;
    }

    // Shared by the street and compact conversions of a test. Fields such as outputType are read
    // during a conversion, so a change must be made before the build call it is meant for.
    EngineConversionSettings m_settings;
    ComPtr<IRVStreetDirectionsContainer> m_streetContainer;
    ComPtr<IRVCompactStreetDirectionsContainer> m_compactContainer;
};

TEST_F(EngineDirectionResultsTest, ARouteWithoutItemsGivesOnlyTheSummaryIdNameAndStopNames)
{
    ASSERT_NO_FATAL_FAILURE(MainStreet());
    // An empty list still puts a directions object on the path. That is a valid result with no
    // directions, unlike a path without the object, which is refused.
    Generated({});
    ASSERT_EQ(S_OK, BuildStreetDirectionsResult(m_settings, m_streetContainer.Get(), *m_routePath));
    std::int32_t count = 0;
    ASSERT_EQ(S_OK, m_streetContainer->get_Count(&count));
    ASSERT_EQ(1, count);
    const ComPtr<IRVStreetDirections> route = StreetRoute();
    // Reused for several calls; the -1 makes sure the zero checked first was written by the call.
    std::int32_t value = -1;
    EXPECT_EQ(S_OK, route->get_DirectionCount(&value));
    EXPECT_EQ(0, value);
    EXPECT_EQ(S_OK, route->get_RouteID(&value));
    EXPECT_EQ(static_cast<std::int32_t>(m_routePath->GetID()), value);
    BSTR name = nullptr;
    EXPECT_EQ(S_OK, route->get_RouteName(&name));
    EXPECT_EQ(std::u16string(m_routePath->GetName()), TakeText(name));
    EXPECT_EQ(S_OK, route.As<IRVStreetDirectionsImpl>()->get_StopNameCount(&value));
    // There are no items here, so the two names cannot have come from them.
    EXPECT_EQ(2, value);
    ComPtr<IRVStreetDirection> summary;
    ASSERT_EQ(S_OK, route->get_Summary(summary.Put()));
    ASSERT_TRUE(summary);
    double length = 0.0;
    EXPECT_EQ(S_OK, summary->get_Length(&length));
    // The total given in Generated, which shows that the summary takes its length from the totals
    // and does not add up items.
    EXPECT_DOUBLE_EQ(300.0, length);
}

// The engine keeps every converted item as the previous one; the agent only items with network
// information. So a departure after a departure without a place on the network adds the route's
// first junction in the agent, and nothing in the engine.
TEST_F(EngineDirectionResultsTest, AnItemWithoutNetworkInformationIsThePreviousItemOfTheNext)
{
    ASSERT_NO_FATAL_FAILURE(MainStreet());
    // Left without a network place, which is what sets it apart from the second departure.
    ItemPlan nowhere;
    nowhere.kind = kRouteItemDeparture;
    ItemPlan departure;
    departure.kind = kRouteItemDeparture;
    // Both ends name the same element and position, so this departure covers no stretch and an
    // element counted for it can only be a junction added at the start.
    departure.network = Place(0, 50.0, 0, 50.0, 0);
    ItemPlan along;
    along.network = Place(0, 50.0, 2, 50.0, 1);
    Generated({nowhere, departure, along});
    ASSERT_EQ(S_OK, BuildStreetDirectionsResult(m_settings, m_streetContainer.Get(), *m_routePath));
    const ComPtr<IRVStreetDirections> engine = StreetRoute();

    // The agent's builder runs on the same path and the same items, so a difference in the counts
    // can come only from the two builders' rules.
    SStreetDirectionsBuild agentBuild;
    ComPtr<IRVStreetDirectionsImpl> agent;
    ASSERT_EQ(S_OK, BuildRouteDirections(agentBuild, *m_routePath, **m_routePath->GetDirections(),
                                         agent.Put()));
    const auto agentRoute = agent.As<IRVStreetDirections>();
    // The item without a place contributes no elements itself; its effect shows in the item after
    // it.
    EXPECT_EQ(0, ElementCount(*Direction(*engine, 0)));
    EXPECT_EQ(0, ElementCount(*Direction(*engine, 1)));
    EXPECT_EQ(1, ElementCount(*Direction(*agentRoute, 1))) << "the junction the route starts at";
    // Both then skip the junction the departure stands at and cover the three edges, two turns'
    // worth of junctions between them.
    EXPECT_EQ(ElementCount(*Direction(*agentRoute, 2)), ElementCount(*Direction(*engine, 2)));
}

TEST_F(EngineDirectionResultsTest, WithInstructionsOnlyNoStreetEventCarriesAPoint)
{
    ASSERT_NO_FATAL_FAILURE(MainStreet());
    ItemPlan along;
    along.network = Place(0, 50.0, 2, 50.0, 1);
    along.events = {EventAt(1, 0.5), EventAt(2, 0.25)};
    Generated({along});
    // Type 1 is the counter-case: it shows that these events do get points, so their absence under
    // type 3 is due to the setting.
    for (const std::int32_t outputType : {1, 3})
    {
        SCOPED_TRACE(outputType);
        m_settings.outputType = outputType;
        // Without emptying, the second pass would add its route behind the first one and
        // StreetRoute() would read the old route at index 0.
        ASSERT_EQ(S_OK,
                  m_streetContainer.As<IRVStreetDirectionsContainerImpl>()->ForwardToInnerArray());
        ASSERT_EQ(S_OK,
                  BuildStreetDirectionsResult(m_settings, m_streetContainer.Get(), *m_routePath));
        // Parentheses select the constructor of count and value: two times true for type 1, two
        // times false for type 3. Braces would mean a list of elements.
        const std::vector<bool> expected(2, outputType != 3);
        EXPECT_EQ(expected, EventPoints(*Direction(*StreetRoute(), 0)));
    }
}

TEST_F(EngineDirectionResultsTest, StreetConversionFailuresAddNothing)
{
    ASSERT_NO_FATAL_FAILURE(MainStreet());
    // The path has no directions yet either, which the next call shows to be E_UNEXPECTED;
    // E_POINTER here therefore means that the container is checked first.
    EXPECT_EQ(E_POINTER, BuildStreetDirectionsResult(m_settings, nullptr, *m_routePath));
    // Must come before Generated, since afterwards the path has directions and this case can no
    // longer be reached.
    EXPECT_EQ(E_UNEXPECTED,
              BuildStreetDirectionsResult(m_settings, m_streetContainer.Get(), *m_routePath))
        << "a path the generator has not run on";
    ItemPlan broken;
    // Elements 7 and 8 lie beyond the path, on which the other tests place items from element 0 to
    // element 2.
    broken.network = Place(7, 0.0, 8, 100.0, 7);
    Generated({broken});
    EXPECT_EQ(E_UNEXPECTED,
              BuildStreetDirectionsResult(m_settings, m_streetContainer.Get(), *m_routePath))
        << "an element the path does not hold";
    // Checked once at the end, so it covers both failed calls that were given the container,
    // including the one that had an item to convert.
    std::int32_t count = -1;
    ASSERT_EQ(S_OK, m_streetContainer->get_Count(&count));
    EXPECT_EQ(0, count);
}
TEST_F(EngineDirectionResultsTest, CompactGeometryIsCutFromTheRouteAndEncodedWithinItsResolution)
{
    ASSERT_NO_FATAL_FAILURE(MainStreet());
    ItemPlan along;
    along.network = Place(0, 50.0, 2, 50.0, 1);
    along.events = {EventAt(1, 0.5)};
    Generated({along});
    const ComPtr<IRVCompactStreetDirections> route = CompactRoute();
    ASSERT_TRUE(route);
    const ComPtr<IRVCompactStreetDirection> direction = Compact(*route, 0);
    const std::vector<Vertex> vertices = GeometryOf(*direction);
    ASSERT_GE(vertices.size(), 2u);
    // The uncompressed geometry is not rounded to the encoder's grid, hence the tight tolerance
    // here against the whole step allowed for the decoded vertices below.
    const Vertex start = ItemPoint(along.network);
    EXPECT_NEAR(start.x, vertices.front().x, 1e-9);
    EXPECT_NEAR(start.y, vertices.front().y, 1e-9);
    const std::optional<test::DecodedGeometry> decoded = Decoded(*direction);
    ASSERT_TRUE(decoded);
    // This test does not switch measures on, as the one about the largest measure does.
    EXPECT_FALSE(decoded->mAware);
    ASSERT_GE(decoded->vertices.size(), 2u);
    // Within half a step in x and in y of the line: the encoder leaves out repeated vertices.
    const double step = 1.0 / static_cast<double>(decoded->xyFactor);
    // Rounding moves x and y by up to half a step each, so a vertex is off by at most about 0.71
    // of a step, which the bound of one step covers. The check runs from decoded vertices to the
    // line and not back, so vertices the encoder dropped do not fail it.
    for (const test::DecodedVertex& v : decoded->vertices)
        EXPECT_LE(DistanceToLine(vertices, v.x, v.y), step);
    // A decoded line that stopped short would still lie on the route and pass the distance check,
    // so its end is compared separately.
    EXPECT_NEAR(vertices.back().x, decoded->vertices.back().x, step);
    EXPECT_NEAR(vertices.back().y, decoded->vertices.back().y, step);
    EXPECT_EQ(1, CompactEventCount(*direction));
}

TEST_F(EngineDirectionResultsTest,
       AnItemWithoutNetworkInformationIsTwoVerticesAtItsPointWithEmptyEvents)
{
    ASSERT_NO_FATAL_FAILURE(MainStreet());
    ItemPlan nowhere;
    nowhere.kind = kRouteItemDeparture;
    Generated({nowhere});
    const ComPtr<IRVCompactStreetDirections> route = CompactRoute();
    ASSERT_TRUE(route);
    const ComPtr<IRVCompactStreetDirection> direction = Compact(*route, 0);
    const std::vector<Vertex> vertices = GeometryOf(*direction);
    // No place is passed, matching the item, so this is the start of the route.
    const Vertex at = ItemPoint(std::nullopt);
    // Asserted before the loop, which would pass without checking anything if the list were empty.
    ASSERT_EQ(2u, vertices.size());
    for (const Vertex& v : vertices)
    {
        EXPECT_DOUBLE_EQ(at.x, v.x);
        EXPECT_DOUBLE_EQ(at.y, v.y);
    }
    EXPECT_EQ(0, CompactEventCount(*direction)) << "an empty array, where the agent stores none";
}

TEST_F(EngineDirectionResultsTest,
       WithInstructionsOnlyNoCompactDirectionCarriesGeometryNorEventAPoint)
{
    ASSERT_NO_FATAL_FAILURE(MainStreet());
    ItemPlan along;
    along.network = Place(0, 50.0, 2, 50.0, 1);
    along.events = {EventAt(1, 0.5)};
    ItemPlan nowhere;
    // One item with a stretch and one without a place, as the latter would otherwise still get its
    // two vertices at a point.
    Generated({along, nowhere});
    m_settings.outputType = 3;
    const ComPtr<IRVCompactStreetDirections> route = CompactRoute();
    ASSERT_TRUE(route);
    for (std::int32_t i = 0; i < 2; ++i)
    {
        SCOPED_TRACE(i);
        const ComPtr<IRVCompactStreetDirection> direction = Compact(*route, i);
        ComPtr<IGeometry> geometry;
        // S_FALSE is a success code: having no geometry is a regular answer here, not an error.
        EXPECT_EQ(S_FALSE,
                  direction.As<IRVCompactStreetDirectionImpl>()->get_Geometry(geometry.Put()));
        BSTR text = nullptr;
        EXPECT_EQ(S_OK, direction->get_CompressedGeometry(&text));
        EXPECT_EQ(u"", TakeText(text));
    }
    // The event itself is kept under this output type; just its point is left out, so the array
    // still has an element 0.
    ComPtr<IObjectArray> events;
    ASSERT_EQ(S_OK, Compact(*route, 0)->get_Events(events.Put()));
    ComPtr<IUnknown> event;
    ASSERT_EQ(S_OK, events->get_Element(0, event.Put()));
    ComPtr<IPoint> point;
    event.As<IRVStreetDirectionEvent>()->get_Point(point.Put());
    EXPECT_FALSE(point);
}
// A stretch whose measures lie past the largest route measure is encoded without measures: M aware
// with measures that are no number, its compressed geometry could not be written. A largest
// measure of 2 (what "RouteMDomainPrecision" 1073741824 gives) stands for a route longer than the
// 214 km that 10000 allows.
TEST_F(EngineDirectionResultsTest, AStretchPastTheLargestMeasureIsEncodedWithoutMeasures)
{
    // Solved here and not through MainStreet because the impedance attribute and the output with
    // measures have to be set before Solve runs.
    DrawMainStreetWithSideStreet();
    Open();
    ASSERT_EQ(S_OK, m_solver.As<ISolverSettings>()->put_ImpedanceAttributeName(Text(u"Length")));
    ASSERT_EQ(S_OK, m_solver.As<IRouteSolver>()->put_OutputLines(kOutputShapeTrueWithMeasures));
    // The stops stand halfway along a-b and c-d, which agrees with the item below running from 50
    // on element 0 to 50 on element 2.
    Add(u"Stops", Between('a', 'b', 0.5));
    Add(u"Stops", Between('c', 'd', 0.5));
    ASSERT_EQ(S_OK, Solve());
    Prepare();
    ASSERT_EQ(S_OK, ReadAll());
    m_routePath = PathOf(0);
    ASSERT_NO_FATAL_FAILURE(StartGeometry());
    ASSERT_NO_FATAL_FAILURE(StartConversion());
    // Set after StartGeometry and StartConversion; the settings refer to this same object, so both
    // conversions below see it.
    m_geometry.measures = true;
    // The measures are taken from this attribute, so the test stops here if the path cache has no
    // cumulative Length.
    ASSERT_TRUE(
        FindCumulativeAttributeByName(*m_run.pathCache, u"Length", &m_geometry.measureAttribute));
    ItemPlan along;
    along.network = Place(0, 50.0, 2, 50.0, 1);
    Generated({along});
    struct Case
    {
        const char* name;
        double largestMeasure;
        bool measured;
    };
    // The limit is a fixed number of steps divided by the precision. A limit of 2 at 1073741824
    // means about 2147483648 steps, and dividing those by 10000 gives about 214748 metres.
    const Case cases[] = {
        {"precision 1073741824", kRouteMeasureSteps / 1073741824.0, false},
        {"precision 10000", kRouteMeasureSteps / 10000.0, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Nothing but the limit changes between the passes: path, item and settings stay the same,
        // so it alone decides whether measures are written.
        m_geometry.largestMeasure = c.largestMeasure;
        const ComPtr<IRVCompactStreetDirections> route = CompactRoute();
        ASSERT_TRUE(route);
        const std::optional<test::DecodedGeometry> decoded = Decoded(*Compact(*route, 0));
        ASSERT_TRUE(decoded);
        EXPECT_EQ(c.measured, decoded->mAware);
        if (c.measured)
        {
            // Metres along the route, past the largest measure of the first case.
            EXPECT_GE(decoded->vertices.front().m, 0.0);
            // With a first measure of at least 0, the last one is above 2. This confirms that the
            // stretch of the first case really does pass that case's limit.
            EXPECT_GT(decoded->vertices.back().m, decoded->vertices.front().m + 2.0);
        }
    }
}

// The item point of an item without a place on the network is that of its own route: here the
// second route of a solve, whose two stops coincide.
TEST_F(EngineDirectionResultsTest, ACompactDirectionOfALaterRouteWithCoincidingStopsLiesAtItsStop)
{
    ASSERT_NO_FATAL_FAILURE(SolveTwoRoutesTheSecondWithCoincidingStops());
    ASSERT_NO_FATAL_FAILURE(StartGeometry());
    ASSERT_NO_FATAL_FAILURE(StartConversion());
    // The second route of the solve, chosen before Generated so that the directions are hung on
    // this path and not on the first.
    m_routePath = PathOf(1);
    ItemPlan departure;
    departure.kind = kRouteItemDeparture;
    ItemPlan arrival;
    arrival.kind = kRouteItemArrival;
    // The second of the route's two stops, counted from 0; the departure keeps the default index.
    arrival.stopIndex = 1;
    Generated({departure, arrival});
    const ComPtr<IRVCompactStreetDirections> route = CompactRoute();
    ASSERT_TRUE(route);
    // Taken from the map and not from ItemPoint, so a placement that used the first route's start
    // would be noticed.
    const std::pair<double, double> stop = Between('b', 'e', 0.5, 0.0);
    for (std::int32_t i = 0; i < 2; ++i)
    {
        SCOPED_TRACE(i);
        const std::vector<Vertex> vertices = GeometryOf(*Compact(*route, i));
        ASSERT_EQ(2u, vertices.size());
        for (const Vertex& v : vertices)
        {
            EXPECT_NEAR(stop.first, v.x, 1e-6);
            EXPECT_NEAR(stop.second, v.y, 1e-6);
        }
    }
    // The street conversion has to accept the same path and items too; its success code is all
    // that is checked.
    ASSERT_EQ(S_OK, BuildStreetDirectionsResult(m_settings, m_streetContainer.Get(), *m_routePath));
}
} // namespace
} // namespace rovadel::host::solvertest
