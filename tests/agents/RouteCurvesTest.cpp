// The route's sub-curves over host solves: stretches of a path cut from the source features and
// from the traversal result's edges, mapped into the features' positions in travel order, with
// measures from the path cache, the awareness of their pieces and without repeated vertices at
// their end; on a drawn street and on the West Oakland demo route.

#include "agents/RouteCurves.h"

#include "agents/RouteInput.h"
#include "agents/SAgentCoreValues.h"
#include "core/CMyUnkWrap.h"
#include "host/ComObject.h"
#include "host/geometry/Awareness.h"
#include "host/geometry/Curve.h"
#include "host/geometry/PointCollection.h"
#include "host/import/NetworkRoute.h"
#include "host/import/OsmImport.h"
#include "host/solver/SolverTestSupport.h"
#include "network/CRVDirNetwork.h"
#include "network/SRestrictionAttributeList.h"
#include "route/CPathElementIm.h"

#include <cmath>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace rovadel::host::solvertest
{
namespace
{
// The path cache holds lengths in miles.
constexpr double kMetresPerMile = 1609.33;

std::vector<Vertex> VerticesOf(IGeometry* line)
{
    std::vector<Vertex> out;
    auto points = ComPtr<IGeometry>(line).As<IPointCollection>();
    std::int32_t count = 0;
    if (!points || points->get_PointCount(&count) != S_OK)
        return out;
    for (std::int32_t i = 0; i < count; ++i)
    {
        ComPtr<IPoint> point;
        EXPECT_EQ(S_OK, points->get_Point(i, point.Put()));
        Vertex v{0.0, 0.0};
        point->QueryCoords(&v.x, &v.y);
        point->get_Z(&v.z);
        point->get_M(&v.m);
        out.push_back(v);
    }
    return out;
}

bool IsAware(IGeometry* line, bool z)
{
    bool aware = false;
    EXPECT_EQ(S_OK, z ? ReadZAware(line, aware) : ReadMAware(line, aware));
    return aware;
}

// Both lists hold the same x and y within tolerance, vertex by vertex.
void ExpectSameLine(const std::vector<Vertex>& expected,
                    const std::vector<Vertex>& actual,
                    double tolerance)
{
    ASSERT_EQ(expected.size(), actual.size());
    for (std::size_t i = 0; i < expected.size(); ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_NEAR(expected[i].x, actual[i].x, tolerance);
        EXPECT_NEAR(expected[i].y, actual[i].y, tolerance);
    }
}

// The line without vertices that repeat the one before within a micrometre (a cut at a ratio on a
// vertex may give the vertex and the cut point, apart by the doubles' rounding).
std::vector<Vertex> WithoutRepeats(const std::vector<Vertex>& line)
{
    std::vector<Vertex> out;
    for (const Vertex& v : line)
        if (out.empty() || std::hypot(v.x - out.back().x, v.y - out.back().y) > 1e-6)
            out.push_back(v);
    return out;
}

ComPtr<IGeometry> Line(const std::vector<Vertex>& vertices, bool zAware, bool mAware = false)
{
    ComPtr<IGeometry> line;
    EXPECT_EQ(S_OK,
              BuildGeometry(kGeometryPolyline, {vertices}, zAware, mAware, nullptr, line.Put()));
    return line;
}

// The solve's route model with the network's source tables holding its route.
struct SolvedCurves
{
    SRouteInput input;
    CMyUnkPtr<CRVDirNetwork> network;
    RouteCurveContext context;

    ~SolvedCurves() { ReleaseRouteCurveContext(context); }

    void Build(ISolverContext* solverContext,
               INetworkDataset* dataset,
               const char16_t* timeAttribute,
               const char16_t* lengthAttribute)
    {
        SAgentCoreValues core;
        core.TimeAttributeName = timeAttribute;
        core.LengthAttributeName = lengthAttribute;
        ComPtr<IUnknown> result;
        ComPtr<IUnknown> routes;
        SRestrictionAttributeList restrictions;
        ASSERT_EQ(S_OK, solverContext->get_Result(result.Put()));
        ASSERT_EQ(S_OK, solverContext->get_ClassByName(Text(u"Routes"), routes.Put()));
        ASSERT_EQ(S_OK, BuildRouteInput(core, solverContext, dataset, result.Get(),
                                        routes.As<ITable>().Get(), restrictions, input));
        ASSERT_EQ(1u, input.route->GetPathCount());
        network = MakeMyUnk<CRVDirNetwork>(dataset, dataset);
        ASSERT_TRUE(network->Init());
        ASSERT_TRUE(network->LoadAttributes(restrictions));
        ASSERT_TRUE(network->SetSolveData(input.route, input.pathCache, input.junctionsCache,
                                          input.turnsCache));
        network->GetTablesColl(context.Tables);
        ASSERT_TRUE(input.route->GetPath(0, context.Path));
        context.PathCache = input.pathCache;
        traversal = result;
    }

    // The measure attribute of that name, in metres.
    void MeasureBy(const char16_t* name, double scale)
    {
        ASSERT_TRUE(
            FindCumulativeAttributeByName(*input.pathCache, name, &context.MeasureAttribute));
        context.MeasuresOn = true;
        context.MeasureScale = scale;
    }

    std::vector<Vertex> FromElements(std::uint32_t first, std::uint32_t last, double f, double t)
    {
        ComPtr<IGeometry> line;
        EXPECT_EQ(S_OK, BuildDirectionGeometryFromElement(context, first, last, f, t, line.Put()));
        return VerticesOf(line.Get());
    }

    std::vector<Vertex> FromTraversal(std::uint32_t first, std::uint32_t last, double f, double t)
    {
        ComPtr<IGeometry> line;
        EXPECT_EQ(S_OK,
                  BuildDirectionGeometry(context, first, last, f, t, traversal.Get(), line.Put()));
        return VerticesOf(line.Get());
    }

    ComPtr<IUnknown> traversal;
};

class RouteCurvesTest : public SolverFixture
{
  protected:
    // a----b----c----d: one feature of three edges, 100 m each, digitized eastwards.
    void Street()
    {
        m_net.Map(R"(
            a----b----c----d
        )",
                  20.0);
        m_net.Way("abcd", rovadel::test::Tags().Name(u"Main"));
        Open();
    }

    // A route between the middles of a-b and c-d (eastwards), or back.
    void SolveAcross(bool westwards)
    {
        const auto ab = Between('a', 'b', 0.5);
        const auto cd = Between('c', 'd', 0.5);
        Add(u"Stops", westwards ? cd : ab, {{u"Name", u"A"}});
        Add(u"Stops", westwards ? ab : cd, {{u"Name", u"B"}});
        ASSERT_EQ(S_OK, Solve());
        m_curves.Build(m_context.Get(), m_dataset.Get(), u"Minutes", u"Length");
        ASSERT_EQ(3u, m_curves.context.Path->GetElementCount());
    }

    // Points given in metres east of a, on the street.
    std::vector<Vertex> OnStreet(std::vector<Vertex> line) const
    {
        const auto [ax, ay] = m_net.Point('a');
        for (Vertex& v : line)
        {
            v.x += ax;
            v.y += ay;
        }
        return line;
    }

    SolvedCurves m_curves;
};

// Travelled along the feature's digitized direction (false) or against it (true).
class RouteCurvesAcross : public RouteCurvesTest, public ::testing::WithParamInterface<bool>
{
};

TEST_P(RouteCurvesAcross, ItemOverThreeElementsIsCutInEachSourceFeaturesPositionsInTravelOrder)
{
    const bool westwards = GetParam();
    Street();
    SolveAcross(westwards);
    // Eastwards: a-b from 50 m, its quarter on at 62.5 m; b-c whole; c-d to its middle at 225 m.
    const std::vector<Vertex> line = OnStreet(
        westwards ? std::vector<Vertex>{{237.5, 0.0}, {200.0, 0.0}, {100.0, 0.0}, {75.0, 0.0}}
                  : std::vector<Vertex>{{62.5, 0.0}, {100.0, 0.0}, {200.0, 0.0}, {225.0, 0.0}});
    ExpectSameLine(line, WithoutRepeats(m_curves.FromElements(0, 2, 0.25, 0.5)), 1e-6);
    // The traversal result's edges hold the same pieces.
    ExpectSameLine(line, WithoutRepeats(m_curves.FromTraversal(0, 2, 0.25, 0.5)), 1e-6);
    // Each piece starts where the one before it ends.
    std::vector<Vertex> previous;
    for (std::uint32_t i = 0; i < 3; ++i)
    {
        SCOPED_TRACE(i);
        const std::vector<Vertex> piece =
            m_curves.FromElements(i, i, i == 0 ? 0.25 : 0.0, i == 2 ? 0.5 : 1.0);
        ASSERT_GE(piece.size(), 2u);
        if (!previous.empty())
            ExpectSameLine({previous.back()}, {piece.front()}, 1e-9);
        previous = piece;
    }
    // A stretch within one element at one fraction is a point, twice.
    const std::vector<Vertex> point = OnStreet({{150.0, 0.0}, {150.0, 0.0}});
    ExpectSameLine(point, m_curves.FromElements(1, 1, 0.5, 0.5), 1e-6);
    ExpectSameLine(point, m_curves.FromTraversal(1, 1, 0.5, 0.5), 1e-6);
}

INSTANTIATE_TEST_SUITE_P(Directions,
                         RouteCurvesAcross,
                         ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& direction)
                         { return direction.param ? "AgainstTheFeature" : "AlongTheFeature"; });

TEST_F(RouteCurvesTest, MeasuresFollowTheCumulativeAttributeAlongTheStretch)
{
    Street();
    SolveAcross(false);
    // Length in miles, measures in metres from the route's start at 50 m.
    m_curves.MeasureBy(u"Length", kMetresPerMile);
    ComPtr<IGeometry> line;
    ASSERT_EQ(S_OK,
              BuildDirectionGeometryFromElement(m_curves.context, 0, 2, 0.25, 0.5, line.Put()));
    EXPECT_TRUE(IsAware(line.Get(), false));
    const double routeStart = m_net.Point('a').first + 50.0;
    for (const Vertex& v : VerticesOf(line.Get()))
        EXPECT_NEAR(v.x - routeStart, v.m, 1e-6) << "at " << v.x;
    // The point at the route's start has measure 0.
    ComPtr<IGeometry> start;
    ASSERT_EQ(S_OK, BuildPointDirectionGeometry(m_curves.context, start.Put()));
    const std::vector<Vertex> at = VerticesOf(start.Get());
    ExpectSameLine(OnStreet({{50.0, 0.0}, {50.0, 0.0}}), at, 1e-6);
    for (const Vertex& v : at)
        EXPECT_EQ(0.0, v.m);
    // Without measures the line stays without them.
    m_curves.context.MeasuresOn = false;
    ASSERT_EQ(S_OK,
              BuildDirectionGeometryFromElement(m_curves.context, 0, 2, 0.25, 0.5, line.Put()));
    EXPECT_FALSE(IsAware(line.Get(), false));
}

TEST_F(RouteCurvesTest, ElementMeasuresRunFromItsStartValueSpreadByThreeDimensionalDistance)
{
    Street();
    SolveAcross(false);
    // Element 1 has value 10 and running total 30 at its end: cut from 0.5 to 1, 25 to 30.
    CMyUnkPtr<CRVPathCache> cache = MakeMyUnk<CRVPathCache>();
    SRVPathCacheAttribute& attribute =
        cache->GetAttributes()[cache->AddAttribute(0, 1.0, CMyString(u"Cost"), true)];
    SRVPathRouteItem& item =
        CRVPathCache::AppendRouteItem(attribute, m_curves.context.Path->GetID());
    item.values.SetSize(2);
    item.totals.SetSize(2);
    item.values[1] = 10.0;
    item.totals[1] = 30.0;
    RouteCurveContext context;
    context.Path = m_curves.context.Path;
    context.PathCache = cache;
    context.MeasuresOn = true;
    context.MeasureAttribute = 0;
    // 5 m of climb, then 10 m straight up: 2D distance would give 25, 30, 30.
    const auto line = Line({{0.0, 0.0, 0.0}, {3.0, 0.0, 4.0}, {3.0, 0.0, 14.0}}, true);
    ASSERT_EQ(S_OK, SetElementMeasures(context, 1, line.Get(), 0.5, 1.0, 0));
    const std::vector<Vertex> measured = VerticesOf(line.Get());
    ASSERT_EQ(3u, measured.size());
    EXPECT_DOUBLE_EQ(25.0, measured[0].m);
    EXPECT_DOUBLE_EQ(25.0 + 5.0 / 3.0, measured[1].m);
    EXPECT_DOUBLE_EQ(30.0, measured[2].m);
    // A scale multiplies; vertices before the first one given keep their measures.
    context.MeasureScale = 2.0;
    ASSERT_EQ(S_OK, SetElementMeasures(context, 1, line.Get(), 0.0, 0.5, 1));
    EXPECT_DOUBLE_EQ(25.0, VerticesOf(line.Get())[0].m);
    EXPECT_DOUBLE_EQ(40.0, VerticesOf(line.Get())[1].m);
    EXPECT_DOUBLE_EQ(50.0, VerticesOf(line.Get())[2].m);

    // No value for the element, or no entry for the route: "Not implemented".
    auto notImplemented = [&](std::uint32_t index)
    {
        try
        {
            SetElementMeasures(context, index, line.Get(), 0.0, 1.0, 0);
        }
        catch (const std::runtime_error& error)
        {
            return std::string(error.what()) == "Not implemented";
        }
        return false;
    };
    EXPECT_TRUE(notImplemented(2));
    item.routeId += 1;
    attribute.memoRouteId = -1;
    EXPECT_TRUE(notImplemented(1));
    // Through a stretch as well, which then hands out nothing.
    context.Tables = m_curves.context.Tables;
    ComPtr<IGeometry> built;
    EXPECT_THROW(BuildDirectionGeometryFromElement(context, 0, 1, 0.0, 1.0, built.Put()),
                 std::runtime_error);
    EXPECT_FALSE(built);
}

TEST_F(RouteCurvesTest, MissingElementsSourcesAndFacesAnswerTheirFailures)
{
    Street();
    SolveAcross(false);
    RouteCurveContext& context = m_curves.context;
    ComPtr<IGeometry> line;
    // Past the path's end, or a stretch that ends before it starts.
    EXPECT_EQ(E_INVALIDARG, BuildDirectionGeometryFromElement(context, 2, 3, 0.0, 1.0, line.Put()));
    EXPECT_EQ(E_INVALIDARG, BuildDirectionGeometryFromElement(context, 2, 1, 0.0, 1.0, line.Put()));
    EXPECT_FALSE(line);
    // An element without source ids, one of a source without table, one without traversal id.
    CMyUnkPtr<CPathElementIm> bare = MakeMyUnk<CPathElementIm>();
    EXPECT_EQ(E_INVALIDARG, GetElementSubCurve(context, *bare, 0.0, 1.0, line.Put()));
    bare->SetSourceID(99);
    bare->SetSourceOID(1);
    EXPECT_EQ(E_FAIL, GetElementSubCurve(context, *bare, 0.0, 1.0, line.Put()));
    CMyUnkPtr<CPathIm> path = MakeMyUnk<CPathIm>();
    path->AddElement(bare);
    RouteCurveContext other;
    other.Path = path;
    other.Tables = context.Tables;
    EXPECT_EQ(E_INVALIDARG,
              BuildDirectionGeometry(other, 0, 0, 0.0, 1.0, m_curves.traversal.Get(), line.Put()));
    // A network query that is no traversal result: the network dataset answers the element
    // geometry's id, but holds no element tables.
    EXPECT_EQ(E_NOINTERFACE,
              BuildDirectionGeometry(context, 0, 0, 0.0, 1.0, m_dataset.Get(), line.Put()));
    EXPECT_EQ(E_NOINTERFACE, BuildDirectionGeometry(context, 0, 0, 0.0, 1.0, nullptr, line.Put()));
    // No first element kept for the route.
    other.PathCache = MakeMyUnk<CRVPathCache>();
    EXPECT_EQ(E_FAIL, BuildPointDirectionGeometry(other, line.Put()));
    // Geometry without the faces the operations need.
    const auto point = NewPoint(1.0, 2.0);
    EXPECT_EQ(E_NOINTERFACE, GetSubCurve(point.Get(), 0.0, 0.5, line.Put()));
    EXPECT_EQ(E_NOINTERFACE, RemoveTrailingDuplicateVertices(point.Get()));
    EXPECT_EQ(E_INVALIDARG, InterpolateMeasures(nullptr, 0.0, 1.0, 0));
    auto noZ = Line({{0.0, 0.0}, {1.0, 0.0}}, false);
    ASSERT_EQ(S_OK, RefuseInterface<IZAware>(noZ.Get()));
    EXPECT_EQ(E_INVALIDARG, InterpolateMeasures(noZ.Get(), 0.0, 1.0, 0));
    EXPECT_FALSE(line);
}

TEST(RouteCurves, SubCurvesAreCutInThreeDimensionsWhenTheCurveIsZAware)
{
    // 10 m east, then 10 m up: half of the 3D length ends at the foot of the climb.
    const std::vector<Vertex> climb = {{0.0, 0.0, 0.0}, {10.0, 0.0, 0.0}, {10.0, 0.0, 10.0}};
    auto zAware = Line(climb, true);
    ComPtr<IGeometry> piece;
    ASSERT_EQ(S_OK, GetSubCurve(zAware.Get(), 0.0, 0.5, piece.Put()));
    EXPECT_TRUE(IsAware(piece.Get(), true));
    ExpectSameLine({{0.0, 0.0}, {10.0, 0.0}}, VerticesOf(piece.Get()), 1e-9);
    // Without the 3D face, or without Z awareness, the ratios are of the 2D length.
    auto flat = Line(climb, false);
    ASSERT_EQ(S_OK, GetSubCurve(flat.Get(), 0.0, 0.5, piece.Put()));
    ExpectSameLine({{0.0, 0.0}, {5.0, 0.0}}, VerticesOf(piece.Get()), 1e-9);
    ASSERT_EQ(S_OK, RefuseInterface<ICurve3D>(zAware.Get()));
    ASSERT_EQ(S_OK, GetSubCurve(zAware.Get(), 0.0, 0.5, piece.Put()));
    ExpectSameLine({{0.0, 0.0}, {5.0, 0.0}}, VerticesOf(piece.Get()), 1e-9);
    // The whole curve is the curve itself; equal ratios give the point there twice.
    ASSERT_EQ(S_OK, GetSubCurve(flat.Get(), 0.0, 1.0, piece.Put()));
    EXPECT_EQ(flat.Get(), piece.Get());
    ASSERT_EQ(S_OK, GetSubCurve(flat.Get(), 0.25, 0.25, piece.Put()));
    ExpectSameLine({{2.5, 0.0}, {2.5, 0.0}}, VerticesOf(piece.Get()), 1e-9);
}

TEST(RouteCurves, AwarenessIsCopiedOnOnlyAndMOnlyWithMeasures)
{
    RouteCurveContext context;
    const auto source = Line({{0.0, 0.0}, {1.0, 0.0}}, true, true);
    struct Case
    {
        const char* name;
        bool measuresOn;
        bool targetZ;
        bool targetM;
        bool z;
        bool m;
    } const cases[] = {
        {"without measures", false, false, false, true, false},
        {"with measures", true, false, false, true, true},
        {"never switched off", false, true, true, true, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        context.MeasuresOn = c.measuresOn;
        const auto target = Line({}, c.targetZ, c.targetM);
        ASSERT_EQ(S_OK, CopyZMAwareness(context, target.Get(), source.Get()));
        EXPECT_EQ(c.z, IsAware(target.Get(), true));
        EXPECT_EQ(c.m, IsAware(target.Get(), false));
    }
    // A plain source switches nothing on.
    context.MeasuresOn = true;
    const auto target = Line({}, false, false);
    ASSERT_EQ(S_OK, CopyZMAwareness(context, target.Get(), Line({{0.0, 0.0}}, false).Get()));
    EXPECT_FALSE(IsAware(target.Get(), true));
    EXPECT_FALSE(IsAware(target.Get(), false));
}

TEST(RouteCurves, TrailingRepeatedVerticesGoButTwoVerticesAlwaysStay)
{
    struct Case
    {
        const char* name;
        std::vector<Vertex> line;
        bool zAware;
        std::size_t kept;
    } const cases[] = {
        {"last three coincide", {{0.0, 0.0}, {1.0, 0.0}, {1.0, 0.0}, {1.0, 0.0}}, false, 2},
        {"two equal vertices", {{1.0, 0.0}, {1.0, 0.0}}, false, 2},
        {"repeats inside stay", {{0.0, 0.0}, {0.0, 0.0}, {1.0, 0.0}}, false, 3},
        {"z tells them apart", {{0.0, 0.0}, {1.0, 0.0, 0.0}, {1.0, 0.0, 2.0}}, true, 3},
        {"z is not read unaware", {{0.0, 0.0}, {1.0, 0.0, 0.0}, {1.0, 0.0, 2.0}}, false, 2},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const auto line = Line(c.line, c.zAware);
        ASSERT_EQ(S_OK, RemoveTrailingDuplicateVertices(line.Get()));
        const std::vector<Vertex> kept = VerticesOf(line.Get());
        ASSERT_EQ(c.kept, kept.size());
        EXPECT_EQ(c.line.back().z, kept.back().z);
    }
}

TEST(RouteCurves, InterpolatedMeasuresOfEqualVerticesAllGetTheFirstMeasure)
{
    const auto line = Line({{2.0, 1.0}, {2.0, 1.0}, {2.0, 1.0}}, false);
    ASSERT_EQ(S_OK, InterpolateMeasures(line.Get(), 7.0, 9.0, 0));
    for (const Vertex& v : VerticesOf(line.Get()))
        EXPECT_EQ(7.0, v.m);
    // Nothing from the first vertex given on: unchanged, not made M aware.
    const auto other = Line({{0.0, 0.0}, {1.0, 0.0}}, false);
    ASSERT_EQ(S_OK, InterpolateMeasures(other.Get(), 0.0, 1.0, 2));
    EXPECT_FALSE(IsAware(other.Get(), false));
}

// The demo route across the West Oakland sample: the sub-curves from the source features and from
// the traversal result agree within a millimetre, and each element's piece starts where the one
// before it ends.
TEST(RouteCurves, WestOaklandDemoRouteFromFeaturesAndFromTraversalAgree)
{
    const std::string network = "/vsimem/route-curves/west-oakland.gpkg";
    osm::ImportOsmNetwork(ROVADEL_WEST_OAKLAND, network, {});
    // Wood Street at 7th Street to 8th Street east of Campbell Street.
    const osm::SolvedRoute solved =
        osm::SolveRouteWithContext(network, {{561442.8, 4184686.5}, {561751.3, 4184633.4}});
    SolvedCurves curves;
    curves.Build(solved.context.Get(), solved.dataset.Get(), osm::kTimeAttribute,
                 osm::kLengthAttribute);
    if (::testing::Test::HasFatalFailure())
        return;
    const std::uint32_t n = curves.context.Path->GetElementCount();
    ASSERT_GT(n, 5u);
    constexpr double kMillimetre = 0.001;
    std::vector<Vertex> previous;
    for (std::uint32_t i = 0; i < n; ++i)
    {
        SCOPED_TRACE(i);
        const std::vector<Vertex> piece = curves.FromElements(i, i, 0.0, 1.0);
        ASSERT_GE(piece.size(), 2u);
        ExpectSameLine(WithoutRepeats(piece), WithoutRepeats(curves.FromTraversal(i, i, 0.0, 1.0)),
                       kMillimetre);
        if (!previous.empty())
        {
            EXPECT_NEAR(previous.back().x, piece.front().x, kMillimetre);
            EXPECT_NEAR(previous.back().y, piece.front().y, kMillimetre);
        }
        previous = piece;
    }
    // Stretches between random positions, with measures of the route's length in metres.
    curves.MeasureBy(osm::kLengthAttribute, kMetresPerMile);
    std::mt19937 random(62);
    std::uniform_int_distribution<std::uint32_t> element(0, n - 1);
    std::uniform_real_distribution<double> fraction(0.0, 1.0);
    for (int run = 0; run < 20; ++run)
    {
        SCOPED_TRACE(run);
        std::uint32_t first = element(random);
        std::uint32_t last = element(random);
        if (first > last)
            std::swap(first, last);
        double f = fraction(random);
        double t = fraction(random);
        if (first == last && f > t)
            std::swap(f, t);
        const std::vector<Vertex> features = curves.FromElements(first, last, f, t);
        const std::vector<Vertex> traversed = curves.FromTraversal(first, last, f, t);
        const std::vector<Vertex> line = WithoutRepeats(features);
        ExpectSameLine(line, WithoutRepeats(traversed), kMillimetre);
        for (std::size_t k = 0; k < line.size() && k < WithoutRepeats(traversed).size(); ++k)
            EXPECT_NEAR(line[k].m, WithoutRepeats(traversed)[k].m, kMillimetre);
        // Measures rise along the stretch by the distance covered (the network's lengths are
        // measured on the ground, the line's in the projection: they differ a little).
        double along = 0.0;
        for (std::size_t k = 1; k < features.size(); ++k)
        {
            along +=
                std::hypot(features[k].x - features[k - 1].x, features[k].y - features[k - 1].y);
            EXPECT_LE(features[k - 1].m, features[k].m + 1e-9) << "vertex " << k;
        }
        if (features.size() >= 2)
        {
            EXPECT_NEAR(along, features.back().m - features.front().m, 0.01 + along * 0.002);
        }
    }
}
} // namespace
} // namespace rovadel::host::solvertest
