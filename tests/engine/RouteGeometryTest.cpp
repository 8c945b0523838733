// The route geometry of the engine's writers over host solves of an ASCII map: points at the ends
// and inside path elements, item points with and without network place, route measures of points
// and polylines, edge pieces, Z awareness and coordinate resolutions.

#include "engine/RouteGeometry.h"

#include "RouteGeometryFixture.h"
#include "generator/CDirectionsImpl.h"
#include "host/geometry/Awareness.h"
#include "host/geometry/Curve.h"
#include "host/geometry/Envelope.h"
#include "host/geometry/GeometryFactory.h"
#include "host/geometry/PointCollection.h"
#include "support/geodatabase/CountingFeatureClass.h"

#include <cmath>
#include <limits>
#include <vector>

namespace rovadel::host::solvertest
{
namespace
{
// Tolerance of EXPECT_AT, applied to x and y separately, so a point off in both directions may lie
// about 0.014 away and still pass.
constexpr double kCentimetre = 0.01;

struct XY
{
    double x;
    double y;
};

XY CoordsOf(IPoint* point)
{
    // Both start as NaN, so a QueryCoords call that writes nothing fails the later comparisons:
    // NaN is neither near nor equal to any number, itself included.
    XY at{std::nan(""), std::nan("")};
    point->QueryCoords(&at.x, &at.y);
    return at;
}

std::vector<Vertex> VerticesOf(IGeometry* line)
{
    std::vector<Vertex> out;
    // The temporary ComPtr only serves to ask the raw pointer for another interface; the result
    // keeps its own reference for the loop.
    auto points = ComPtr<IGeometry>(line).As<IPointCollection>();
    std::int32_t n = 0;
    points->get_PointCount(&n);
    for (std::int32_t i = 0; i < n; ++i)
    {
        ComPtr<IPoint> p;
        points->get_Point(i, p.Put());
        Vertex v{0.0, 0.0};
        p->QueryCoords(&v.x, &v.y);
        p->get_Z(&v.z);
        p->get_M(&v.m);
        out.push_back(v);
    }
    return out;
}

std::int32_t PartCount(IGeometry* line)
{
    // Starts at -1 so that a count that was never written cannot pass for a shape with 0 parts,
    // which is a valid expected result below.
    std::int32_t n = -1;
    ComPtr<IGeometry>(line).As<IGeometryCollection>()->get_GeometryCount(&n);
    return n;
}

// Builds a polyline of one part without measures. A failed build is recorded with EXPECT, because
// ASSERT cannot be used in a function that returns a value; the test then goes on with whatever
// the build left in the pointer.
ComPtr<IGeometry> Line(const std::vector<Vertex>& vertices, bool zAware = false)
{
    ComPtr<IGeometry> line;
    EXPECT_EQ(S_OK,
              BuildGeometry(kGeometryPolyline, {vertices}, zAware, false, nullptr, line.Put()));
    return line;
}

// Element classes in front of a solve's whose tables offer rows only (no shape read alone), each
// counting the rows asked for.
class RowsOnlyClasses final : public ComObject<ITraversalResultElementTables>
{
  public:
    explicit RowsOnlyClasses(ITraversalResultElementTables* inner) : m_inner(inner) {}

    HRESULT get_ElementGeometry(std::int32_t type, std::int32_t eid, IGeometry** shape) override
    {
        return m_inner->get_ElementGeometry(type, eid, shape);
    }
    HRESULT get_ElementTable(std::int32_t kind, ITable** table) override
    {
        ComPtr<ITable> inner;
        const HRESULT hr = m_inner->get_ElementTable(kind, inner.Put());
        // A table the solve cannot give is reported with the solve's own code, before a wrapper is
        // made for it.
        if (FAILED(hr))
            return hr;
        // Kinds other than kTraversalEdges share the junctions slot.
        ComPtr<test::CountingFeatureClass>& counting = kind == kTraversalEdges ? edges : junctions;
        // The wrapper is made at the first request and handed out again afterwards, so its count
        // runs on over repeated requests and it stays bound to the table of that first request.
        if (!counting)
            counting = MakeObject<test::CountingFeatureClass>(inner.As<IFeatureClass>().Get());
        return counting.As<ITable>().CopyTo(table);
    }

    // Both stay null until a table of their kind is asked for, and are public so that a test can
    // read the counts after the calls.
    ComPtr<test::CountingFeatureClass> edges;
    ComPtr<test::CountingFeatureClass> junctions;

  private:
    ComPtr<ITraversalResultElementTables> m_inner;
};

class RouteGeometryTest : public RouteGeometryFixture
{
  protected:
    // Measures from a path-cache attribute whose entry for the route has these values and totals.
    void MeasureBy(std::uint32_t routeId,
                   const std::vector<double>& values,
                   const std::vector<double>& totals,
                   double factor)
    {
        // Each call adds a further attribute and points the context at it, so the cases of one
        // test do not read each other's values. The name "Measure" comes back in the error text
        // that a test below looks for.
        const std::int32_t index =
            m_run.pathCache->AddAttribute(-1, factor, CMyString(u"Measure"), true);
        SRVPathCacheAttribute& attribute = m_run.pathCache->GetAttributes()[index];
        SRVPathRouteItem& entry = CRVPathCache::AppendRouteItem(attribute, routeId);
        // Emptied first, so the entry holds exactly the numbers passed in.
        entry.values.RemoveAll();
        entry.totals.RemoveAll();
        // The loop runs over values and reads totals at the same index, so totals must be at least
        // as long. A total includes its own element: values 10, 20, 30 go with totals 10, 30, 60.
        for (std::size_t i = 0; i < values.size(); ++i)
        {
            entry.values.Add(values[i]);
            entry.totals.Add(totals[i]);
        }
        m_geometry.measures = true;
        m_geometry.measureAttribute = index;
        // The upper limit of the polyline measures: a measure of exactly 100 is kept, 101 is
        // dropped.
        m_geometry.largestMeasure = 100.0;
    }

    // The position is a percentage of the element, 0 to 100. With a failing expected code the call
    // only checks that code, and the returned coordinates mean nothing.
    XY Place(std::uint32_t index, double position, HRESULT expected = S_OK)
    {
        auto point = NewPoint();
        EXPECT_EQ(expected, PlacePointAtElementPosition(m_geometry, *m_routePath, index, position,
                                                        point.Get()));
        return CoordsOf(point.Get());
    }
};

// The arguments are bound to locals once, so a Place call runs a single time although x and y are
// both compared. Being a macro, it makes a failure name the line of the test. The expected side
// must have first and second, as a pair does.
#define EXPECT_AT(expected, actual)                                                                \
    do                                                                                             \
    {                                                                                              \
        const auto e_ = (expected);                                                                \
        const XY a_ = (actual);                                                                    \
        EXPECT_NEAR(e_.first, a_.x, kCentimetre);                                                  \
        EXPECT_NEAR(e_.second, a_.y, kCentimetre);                                                 \
    } while (false)

TEST_F(RouteGeometryTest, ElementEndsGiveTheJunctionOrTheEdgesEndVertex)
{
    ReadMainStreetRoute();
    // The route's own ends are stop junctions without network element id: the edge's vertices,
    // the stops' places on the street.
    EXPECT_AT(Between('a', 'b', 0.5, 0.0), Place(0, 0.0));
    // Junctions b and c are each read from both sides, as the end of one element and the start of
    // the next, so neighbouring elements must agree on the place they share.
    EXPECT_AT(m_net.Point('b'), Place(0, 100.0));
    EXPECT_AT(m_net.Point('b'), Place(1, 0.0));
    EXPECT_AT(m_net.Point('c'), Place(1, 100.0));
    EXPECT_AT(m_net.Point('c'), Place(2, 0.0));
    EXPECT_AT(Between('c', 'd', 0.5, 0.0), Place(2, 100.0));
}

// Positions count along the part of the edge that the element covers. Element 0 runs from 0.5 to
// 1.0 of a-b, so 50 percent of it is 0.5 + 0.5 * 0.5 = 0.75 of the whole edge.
TEST_F(RouteGeometryTest, AnInteriorPositionIsThatFractionOfTheEdgeNotADistanceInMapUnits)
{
    ReadMainStreetRoute();
    EXPECT_AT(Between('b', 'c', 0.5, 0.0), Place(1, 50.0));
    EXPECT_AT(Between('b', 'c', 0.25, 0.0), Place(1, 25.0));
    // The first element covers the second half of a-b.
    EXPECT_AT(Between('a', 'b', 0.75, 0.0), Place(0, 50.0));
}

TEST_F(RouteGeometryTest, AnEdgeShapeWithoutVerticesFallsBackToTheJunction)
{
    ReadMainStreetRoute();
    // Empty the shape of the last element's edge row.
    CMyUnkPtr<CPathElementI> last;
    ASSERT_TRUE(m_routePath->GetElement(2, last));
    ComPtr<ITable> edges;
    ASSERT_EQ(S_OK, m_geometry.elementClasses->get_ElementTable(kTraversalEdges, edges.Put()));
    ComPtr<IRow> row;
    // The element's traversalId serves as the row id in the edge table.
    ASSERT_EQ(S_OK, edges->GetRow(static_cast<std::int32_t>(last->GetElementRecord()->traversalId),
                                  row.Put()));
    auto feature = row.As<IFeature>();
    ASSERT_EQ(S_OK, feature->putref_Shape(NewPolyline().Get()));
    // Store writes the empty shape back to the table. This comes before the first Place of the
    // test, so the context has not yet read the old shape.
    ASSERT_EQ(S_OK, feature->Store());
    // The end junction (the stop, no network element id) gives its own row's point; the start
    // junction c is met before the shape is read.
    EXPECT_AT(Between('c', 'd', 0.5, 0.0), Place(2, 100.0));
    EXPECT_AT(m_net.Point('c'), Place(2, 0.0));
}

TEST_F(RouteGeometryTest, ClassesWithoutTheShapeReadGiveTheirShapesThroughTheirRows)
{
    ReadMainStreetRoute();
    const std::pair<std::uint32_t, double> places[] = {{0, 0.0},   {0, 50.0}, {1, 25.0},
                                                       {1, 100.0}, {2, 0.0},  {2, 100.0}};
    // The places as the solve's own classes give them, taken before the classes are swapped and
    // used as the expected values.
    std::vector<XY> alone;
    for (const auto& [index, position] : places)
        alone.push_back(Place(index, position));
    ComPtr<RowsOnlyClasses> rowsOnly = MakeObject<RowsOnlyClasses>(m_geometry.elementClasses.Get());
    m_geometry.elementClasses = rowsOnly.As<ITraversalResultElementTables>();
    // The context keeps shapes between calls. Without emptying them, those of the first pass could
    // answer and the rows would not be read.
    m_geometry.shapes.clear();
    for (std::size_t i = 0; i < std::size(places); ++i)
    {
        SCOPED_TRACE(i);
        const XY at = Place(places[i].first, places[i].second);
        // Compared exactly, without the centimetre: both ways must end in the same shape and the
        // same arithmetic.
        EXPECT_EQ(alone[i].x, at.x);
        EXPECT_EQ(alone[i].y, at.y);
    }
    ASSERT_TRUE(rowsOnly->edges);
    EXPECT_GT(rowsOnly->edges->singleFeatures, 0u) << "the edges' shapes read through their rows";
    // Confirms the premise of the test: the wrapped edge table does not offer the separate shape
    // reader, so the shapes had to come from the rows.
    ComPtr<IFeatureShapeReader> none;
    EXPECT_EQ(E_NOINTERFACE,
              rowsOnly->edges->QueryInterface(IidOf<IFeatureShapeReader>(), none.PutVoid()));
}

TEST_F(RouteGeometryTest, MissingElementsAndRowsAreRefused)
{
    ReadMainStreetRoute();
    // The route has elements 0 to 2, so 3 is the first index past the end.
    Place(3, 50.0, E_INVALIDARG);
    // Element 1 exists in the route, so here the refusal comes from the context, which has no
    // element classes or path cache set.
    RouteGeometryContext empty;
    auto point = NewPoint();
    EXPECT_EQ(E_UNEXPECTED, PlacePointAtElementPosition(empty, *m_routePath, 1, 50.0, point.Get()));
}

TEST_F(RouteGeometryTest, ItemPointWithNetworkPlaceIsItsFromPosition)
{
    ReadMainStreetRoute();
    // Element 1 is b-c, so 50 percent from its start is the middle of that street. Only the from
    // fields are set.
    SDirNetworkValues values;
    values.fromElement = 1;
    values.fromPercent = 50.0;
    const auto info = MakeMyUnk<CDirNetworkInfoImpl>(values);
    auto point = NewPoint();
    ASSERT_EQ(S_OK, PlaceItemPoint(m_geometry, *m_routePath, info.Get(), point.Get()));
    EXPECT_AT(Between('b', 'c', 0.5, 0.0), CoordsOf(point.Get()));
}

// The element kept under a route id is the route's first edge piece, also for a route whose stops
// coincide (it has no elements then): it is an edge row, never the junction row of the same id.
TEST_F(RouteGeometryTest, AnItemWithoutNetworkPlaceOfALaterRouteWithCoincidingStopsLiesAtItsStop)
{
    // A fatal assertion inside the helper only leaves the helper; this wrapper makes it end the
    // test too, before the routes are used.
    ASSERT_NO_FATAL_FAILURE(SolveTwoRoutesTheSecondWithCoincidingStops());
    // Called directly because this test does not go through ReadMainStreetRoute, which otherwise
    // fills the context.
    StartGeometry();
    // The stops' places on the street.
    const std::pair<double, double> expected[] = {Between('a', 'b', 0.5, 0.0),
                                                  Between('b', 'e', 0.5, 0.0)};
    for (std::uint32_t p = 0; p < 2; ++p)
    {
        SCOPED_TRACE(p);
        m_routePath = PathOf(p);
        auto point = NewPoint();
        // The null info stands for an item without a network place.
        ASSERT_EQ(S_OK, PlaceItemPoint(m_geometry, *m_routePath, nullptr, point.Get()));
        EXPECT_AT(expected[p], CoordsOf(point.Get()));
        // Starts as the opposite of the expected answer, so a read that leaves it untouched fails
        // the test.
        bool aware = true;
        ReadMAware(point.Get(), aware);
        EXPECT_FALSE(aware);
    }
    // With measures the point starts the route's measures.
    m_geometry.measures = true;
    // The path is still the second route, the one without elements. No measure attribute has been
    // set up either, so the 0 cannot come from an attribute's totals.
    auto point = NewPoint();
    ASSERT_EQ(S_OK, PlaceItemPoint(m_geometry, *m_routePath, nullptr, point.Get()));
    double m = std::nan("");
    point->get_M(&m);
    EXPECT_EQ(0.0, m);
    // A route the cache keeps nothing for.
    m_run.pathCache->GetObjects().RemoveAll();
    // The context shares the run's path cache, so emptying it there takes away the entry the
    // placement needs.
    EXPECT_EQ(E_UNEXPECTED, PlaceItemPoint(m_geometry, *m_routePath, nullptr, point.Get()));
}

TEST_F(RouteGeometryTest, PointMeasuresAreTheAttributesRunningValueOverItsFactor)
{
    ReadMainStreetRoute();
    const std::uint32_t id = m_routePath->GetID();
    struct Case
    {
        const char* name;
        double factor;
        std::uint32_t element;
        double position;
        double measure;
    };
    // The running value is the total before the element plus the covered share of its own value,
    // divided by the factor. Half-way along element 1 that is 30 - 20 = 10, plus 0.5 * 20 = 10,
    // together 20, over 2 gives 10. At the end of element 2 it is 60 / 2 = 30.
    const Case cases[] = {
        {"start of the route", 2.0, 0, 0.0, 0.0},
        {"half-way along the second element", 2.0, 1, 50.0, (10.0 + 10.0) / 2.0},
        {"end of the last element", 2.0, 2, 100.0, 60.0 / 2.0},
        {"a factor of 0 leaves the values unscaled", 0.0, 1, 50.0, 20.0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        MeasureBy(id, {10.0, 20.0, 30.0}, {10.0, 30.0, 60.0}, c.factor);
        auto point = NewPoint();
        ASSERT_EQ(S_OK, PlacePointAtElementPosition(m_geometry, *m_routePath, c.element, c.position,
                                                    point.Get()));
        // The new point is not made measure-aware here, so the placement itself has to switch it
        // on.
        bool aware = false;
        ReadMAware(point.Get(), aware);
        EXPECT_TRUE(aware);
        double m = std::nan("");
        point->get_M(&m);
        EXPECT_DOUBLE_EQ(c.measure, m);
    }
}

TEST_F(RouteGeometryTest, WithoutMeasuresPointsStayUnmeasured)
{
    ReadMainStreetRoute();
    auto point = NewPoint();
    // SetPointMeasure takes the position as a ratio from 0 to 1, while PlacePointAtElementPosition
    // takes a percentage: 0.5 here and 50 below are the same place. S_FALSE says that nothing was
    // set, which is not a failure.
    EXPECT_EQ(S_FALSE, SetPointMeasure(m_geometry, point.Get(), m_routePath->GetID(), 1, 0.5));
    ASSERT_EQ(S_OK, PlacePointAtElementPosition(m_geometry, *m_routePath, 1, 50.0, point.Get()));
    bool aware = true;
    ReadMAware(point.Get(), aware);
    EXPECT_FALSE(aware);
}

TEST_F(RouteGeometryTest, PolylineMeasuresOutsideTheRangeAreDropped)
{
    ReadMainStreetRoute();
    const std::uint32_t id = m_routePath->GetID();
    struct Case
    {
        const char* name;
        std::vector<double> values;
        std::vector<double> totals;
        bool kept;
        double from;
        double to;
    };
    // Each stretch runs from the start of element 0 to the end of element 1.
    const Case cases[] = {
        {"within 0 to the largest", {10.0, 20.0}, {10.0, 30.0}, true, 0.0, 30.0},
        {"the largest itself", {50.0, 50.0}, {50.0, 100.0}, true, 0.0, 100.0},
        {"-0.5 at the start", {1.0, 20.0}, {0.5, 20.5}, false, 0.0, 0.0},
        {"more than the largest at the end", {10.0, 91.0}, {10.0, 101.0}, false, 0.0, 0.0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        MeasureBy(id, c.values, c.totals, 1.0);
        auto line = Line({{0.0, 0.0}, {10.0, 0.0}, {30.0, 0.0}});
        ASSERT_EQ(S_OK, SetPolylineMeasures(m_geometry, line.Get(), id, 0, 0.0, 1, 1.0));
        // The line stays measure-aware in the dropped cases as well; only its vertices' measures
        // become NaN.
        bool aware = false;
        ReadMAware(line.Get(), aware);
        EXPECT_TRUE(aware);
        const std::vector<Vertex> vertices = VerticesOf(line.Get());
        if (c.kept)
        {
            EXPECT_DOUBLE_EQ(c.from, vertices.front().m);
            EXPECT_DOUBLE_EQ(c.to, vertices.back().m);
        }
        else
            for (const Vertex& v : vertices)
                EXPECT_TRUE(std::isnan(v.m));
    }
}

// A route or element the measure attribute holds nothing for is a failure the writers report (and
// clean up after), not an exception that passes them by.
TEST_F(RouteGeometryTest, AMissingCumulativeEntryAnswersUnexpected)
{
    ReadMainStreetRoute();
    const std::uint32_t id = m_routePath->GetID();
    // The attribute gets values for elements 0 and 1 only, although the route has three elements,
    // so index 2 is the missing one in the calls below.
    MeasureBy(id, {10.0, 20.0}, {10.0, 30.0}, 1.0);
    auto point = NewPoint();
    // The attribute has an entry for this route id alone, so id + 7 finds none.
    EXPECT_EQ(E_UNEXPECTED, SetPointMeasure(m_geometry, point.Get(), id + 7, 0, 0.5));
    EXPECT_EQ(E_UNEXPECTED, SetPointMeasure(m_geometry, point.Get(), id, 2, 0.5));
    // Read straight after the call for element 2, since the text checked below must be the one
    // that call left.
    const ErrorReport report = TakeErrorInfo();
    EXPECT_TRUE(report.present);
    EXPECT_NE(std::u16string::npos,
              report.description.find(u"\"Measure\" has no value for element 2"))
        << std::string(report.description.begin(), report.description.end());
    // The missing measure also fails the placement as a whole, although element 2 itself exists
    // and has a place.
    EXPECT_EQ(E_UNEXPECTED,
              PlacePointAtElementPosition(m_geometry, *m_routePath, 2, 50.0, point.Get()));
    auto line = Line({{0.0, 0.0}, {1.0, 0.0}});
    // The stretch starts at element 0, which has a value; the missing value at its end is enough
    // to fail.
    EXPECT_EQ(E_UNEXPECTED, SetPolylineMeasures(m_geometry, line.Get(), id, 0, 0.0, 2, 1.0));
    // An index far beyond the attributes added here, tried with a route and element that do have
    // values.
    m_geometry.measureAttribute = 99;
    EXPECT_EQ(E_UNEXPECTED, SetPointMeasure(m_geometry, point.Get(), id, 0, 0.5));
    // A point (no measures face) is no polyline.
    EXPECT_EQ(E_UNEXPECTED, SetPolylineMeasures(m_geometry, point.Get(), id, 0, 0.0, 0, 1.0));
}

TEST(RouteGeometry, EdgePiecesAreAppendedByRatio)
{
    const auto edge = Line({{0.0, 0.0, 1.0}, {100.0, 0.0, 1.0}}, true);
    struct Case
    {
        const char* name;
        double start;
        double end;
        std::vector<double> xs;
    };
    // On an edge 100 long from x = 0, a ratio of 0.3 lies at x = 30 and 0.7 at x = 70. A start
    // greater than the end gives the piece in reverse, 70 then 30.
    const Case cases[] = {
        {"whole", 0.0, 1.0, {0.0, 100.0}},
        {"equal ratios add nothing", 0.3, 0.3, {}},
        {"0.3 to 0.7", 0.3, 0.7, {30.0, 70.0}},
        {"against the edge", 0.7, 0.3, {70.0, 30.0}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto target = NewPolyline();
        ASSERT_EQ(S_OK, AppendElementSubCurve(edge.Get(), c.start, c.end, target.Get()));
        EXPECT_EQ(c.xs.empty() ? 0 : 1, PartCount(target.Get()));
        const std::vector<Vertex> vertices = VerticesOf(target.Get());
        ASSERT_EQ(c.xs.size(), vertices.size());
        for (std::size_t i = 0; i < vertices.size(); ++i)
            EXPECT_NEAR(c.xs[i], vertices[i].x, 1e-9);
        bool aware = false;
        // Checked for the equal ratios too: the target takes over the Z awareness even when no
        // part is added.
        ReadZAware(target.Get(), aware);
        EXPECT_TRUE(aware) << "the edge's Z awareness";
    }
    // Pieces of two edges are two parts; a shape that is no collection adds nothing.
    auto target = NewPolyline();
    // The two pieces touch at x = 50 and are still not joined: each call adds its own part.
    ASSERT_EQ(S_OK, AppendElementSubCurve(edge.Get(), 0.5, 1.0, target.Get()));
    ASSERT_EQ(S_OK, AppendElementSubCurve(edge.Get(), 0.0, 0.5, target.Get()));
    EXPECT_EQ(2, PartCount(target.Get()));
    auto point = NewPoint(1.0, 2.0);
    // A shape without parts to cut is answered with S_OK, and the target keeps its two parts.
    ASSERT_EQ(S_OK, AppendElementSubCurve(point.Get(), 0.0, 0.5, target.Get()));
    EXPECT_EQ(2, PartCount(target.Get()));
}

TEST(RouteGeometry, ZAwarenessIsCopiedAndReported)
{
    auto target = NewPoint();
    // Switched on first, so that the next call shows that a null source clears the awareness and
    // does not merely leave it alone.
    ComPtr<IZAware>(target.As<IZAware>())->put_ZAware(VARIANT_TRUE);
    EXPECT_EQ(S_FALSE, CopyZAwareness(nullptr, target.Get()));
    bool aware = true;
    ReadZAware(target.Get(), aware);
    EXPECT_FALSE(aware);
    EXPECT_EQ(S_OK, CopyZAwareness(Line({{0.0, 0.0}, {1.0, 1.0}}, true).Get(), target.Get()));
    ReadZAware(target.Get(), aware);
    EXPECT_TRUE(aware);
    // A null target is accepted as well and reported with S_FALSE.
    EXPECT_EQ(S_FALSE, CopyZAwareness(Line({{0.0, 0.0}, {1.0, 1.0}}).Get(), nullptr));
}

TEST(RouteGeometry, ResolutionsAreTheLargestCoordinateOverTheLargestWholeNumber)
{
    ComPtr<IEnvelope> holder;
    double xy = 0.0;
    double z = 0.0;
    double m = 0.0;
    const auto line = Line({{-10.0, 5.0}, {20.0, 8.0}});
    // The largest absolute coordinate counts over x and y together: x runs from -10 to 20 and y
    // from 5 to 8, so 20 is divided by 2147483647, the largest signed 32-bit integer. The line has
    // neither Z nor M, and their resolutions are 0.
    ASSERT_EQ(S_OK, ComputeGeometryResolutions(holder, line.Get(), &xy, &z, &m));
    EXPECT_DOUBLE_EQ(20.0 / 2147483647.0, xy);
    EXPECT_EQ(0.0, z);
    EXPECT_EQ(0.0, m);
    ASSERT_TRUE(holder);
    // The first call fills the empty holder; the pointer is kept to show that the second call
    // reuses the same envelope.
    IEnvelope* kept = holder.Get();
    ComPtr<IGeometry> measured;
    ASSERT_EQ(S_OK,
              BuildGeometry(kGeometryPolyline, {{{1.0, 1.0, -300.0, 4.0}, {2.0, 2.0, 7.0, -9.0}}},
                            true, true, nullptr, measured.Put()));
    // Signs are ignored: Z values -300 and 7 give 300, M values 4 and -9 give 9. The xy result
    // falls to 2, so nothing of the first line's extent remains in the reused envelope.
    ASSERT_EQ(S_OK, ComputeGeometryResolutions(holder, measured.Get(), &xy, &z, &m));
    EXPECT_EQ(kept, holder.Get());
    EXPECT_DOUBLE_EQ(2.0 / 2147483647.0, xy);
    EXPECT_DOUBLE_EQ(300.0 / 2147483647.0, z);
    EXPECT_DOUBLE_EQ(9.0 / 2147483647.0, m);
}
} // namespace
} // namespace rovadel::host::solvertest
