// Compact directions on ASCII-map solves: the output settings taken from the solver, the network
// and the spatial references, and the compact objects built from a generated route (texts by
// output type, geometry that decodes onto the route's streets, measures in the route's M domain,
// zero-length lines of items without network information); then the compact agent: its runs and
// their reuse of the previous container and of the output settings, its stream and XML forms,
// its version support and error information.

#include "agents/CompactResultBuilding.h"

#include "AgentCoreFixture.h"
#include "RVCompactStreetDirectionsAgent.h"
#include "agents/AgentClasses.h"
#include "agents/AgentFailures.h"
#include "agents/IRVCompactStreetDirectionsAgent.h"
#include "core/ComIdentity.h"
#include "host/ComObject.h"
#include "host/XmlSerialization.h"
#include "host/solver/CancelTracker.h"
#include "platform/com/ClassFactory.h"
#include "platform/com/ErrorInfo.h"
#include "platform/com/Guid.h"
#include "platform/com/Stream.h"
#include "platform/qm/Stream.h"
#include "platform/qm/XmlSerialize.h"
#include "agents/RowValues.h"
#include "agents/SolveDataPreparation.h"
#include "com/IRVCompactStreetDirections.h"
#include "com/NameTables.h"
#include "core/CMyUnkWrap.h"
#include "generator/CDirectionsI.h"
#include "generator/CDirectionsImpl.h"
#include "host/geometry/Envelope.h"
#include "host/geometry/PointCollection.h"
#include "host/geometry/SpatialReferenceFactory.h"
#include "host/solver/RouteSolver.h"
#include "platform/com/AutomationOwners.h"
#include "platform/qm/RegString.h"
#include "platform/win/Registry.h"
#include "route/CPathI.h"
#include "support/com/CompressedGeometryReader.h"
#include "support/network/ForwardingNetworkDataset.h"
#include "support/platform/RegistryStore.h"

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace rovadel::host::solvertest
{
namespace
{
using rovadel::com::BstrOwner;

// The registry store in a folder of the test's own.
using rovadel::test::ScopedRegistryStore;

// A network dataset whose extent is the empty envelope (NaN bounds) or none.
class NoExtentDataset final : public rovadel::test::ForwardingNetworkDatasetOf<IGeoDataset>
{
  public:
    NoExtentDataset(INetworkDataset* inner, bool emptyEnvelope)
        : ForwardingNetworkDatasetOf(inner), m_emptyEnvelope(emptyEnvelope)
    {
    }
    // Success with a null reference: a caller must test the pointer, not just the result, before
    // it uses a reference to convert coordinates.
    HRESULT get_SpatialReference(ISpatialReference** reference) override
    {
        *reference = nullptr;
        return S_OK;
    }
    // Succeeds in both forms. With m_emptyEnvelope false the out pointer stays null; with it true
    // the caller gets a real object that has no bounds.
    HRESULT get_Extent(IEnvelope** extent) override
    {
        *extent = nullptr;
        if (!m_emptyEnvelope)
            return S_OK;
        // Nothing is set on the new envelope, so it stays empty. CopyTo gives the caller a
        // reference of its own, because the local pointer drops its reference on return.
        ComPtr<IEnvelope> envelope = CreateEnvelopeObject();
        return envelope.CopyTo(extent);
    }

  private:
    // Chooses which of the two ways of having no extent get_Extent plays: true for an empty
    // envelope object, false for a null pointer.
    bool m_emptyEnvelope;
};

// What a client reads of one compact direction.
struct ReadDirection
{
    std::u16string text;
    // The direction's geometry in its compressed text form, which the tests decode back into
    // vertices. Empty when the output type asks for no geometry.
    std::u16string compressed;
    std::int32_t stringCount = 0;
    std::int32_t maneuverType = 0;
    // The line object behind the compressed text, or null when the direction was built without
    // geometry.
    ComPtr<IGeometry> geometry;
};

// Reads a built route the way a client would, through the public interfaces, except for the
// geometry object, which comes from the implementation interface. Failed calls are recorded with
// EXPECT and reading goes on. If the count cannot be read it stays 0 and the result is empty.
std::vector<ReadDirection> ReadDirections(IRVCompactStreetDirectionsImpl* route)
{
    std::vector<ReadDirection> out;
    ComPtr<IRVCompactStreetDirections> read = ComPtr<IRVCompactStreetDirectionsImpl>(route).As<IRVCompactStreetDirections>();
    std::int32_t count = 0;
    EXPECT_EQ(S_OK, read->get_DirectionCount(&count));
    for (std::int32_t i = 0; i < count; ++i)
    {
        ComPtr<IRVCompactStreetDirection> direction;
        EXPECT_EQ(S_OK, read->get_Direction(i, direction.Put()));
        ReadDirection d;
        // The owner frees its string at the end of each pass, so d.text takes a copy of the view
        // instead of pointing into it.
        BstrOwner text;
        EXPECT_EQ(S_OK, direction->get_Text(text.Put()));
        d.text = text.View();
        BstrOwner compressed;
        EXPECT_EQ(S_OK, direction->get_CompressedGeometry(compressed.Put()));
        d.compressed = compressed.View();
        EXPECT_EQ(S_OK, direction->get_StringCount(&d.stringCount));
        EXPECT_EQ(S_OK, direction->get_ManeuverType(&d.maneuverType));
        // The result is not checked here because a direction without geometry is a valid case. The
        // tests look at the pointer itself, which stays null then.
        direction.As<IRVCompactStreetDirectionImpl>()->get_Geometry(d.geometry.Put());
        out.push_back(std::move(d));
    }
    return out;
}

// Returns the coordinates of a line in order. A geometry that is no point collection, or whose
// count cannot be read, gives an empty list, so the caller's check of the vertex count reports it.
std::vector<std::pair<double, double>> VerticesOf(IGeometry* line)
{
    std::vector<std::pair<double, double>> out;
    auto points = ComPtr<IGeometry>(line).As<IPointCollection>();
    std::int32_t count = 0;
    if (!points || points->get_PointCount(&count) != S_OK)
        return out;
    for (std::int32_t i = 0; i < count; ++i)
    {
        ComPtr<IPoint> point;
        EXPECT_EQ(S_OK, points->get_Point(i, point.Put()));
        double x = 0.0;
        double y = 0.0;
        point->QueryCoords(&x, &y);
        out.emplace_back(x, y);
    }
    return out;
}

// Makes the spatial reference of an EPSG code. A failure is recorded and the returned pointer is
// then null.
ComPtr<ISpatialReference> Epsg(std::int32_t code)
{
    ComPtr<ISpatialReference> reference;
    EXPECT_EQ(S_OK, CreateSpatialReferenceFromEpsg(code, reference.Put()));
    return reference;
}

// Takes the compact builders through an agent's steps by hand, with m_core and m_settings carrying
// the state between them. The order matters: Solved binds the core to a finished solve,
// PrepareCompactOutputSettings fills the settings, Generated produces the path's directions, and
// Built turns them into compact objects. The helpers that use ASSERT return void, as those macros
// require, and so leave their results in members.
class CompactBuildTest : public AgentCoreFixture
{
  protected:
    // The street map, a route from the middle of a-b along Main Street and right into Side Street
    // to e; the solver draws lines of outputLines.
    void Solved(std::int32_t outputLines = kOutputShapeTrue)
    {
        Street();
        Open();
        ComPtr<IUnknown> solver;
        ASSERT_EQ(S_OK, m_context->get_Solver(solver.Put()));
        // The line type must be set before Solve, since it decides whether the solved route has
        // lines with or without measures.
        ASSERT_EQ(S_OK, solver.As<IRouteSolver>()->put_OutputLines(outputLines));
        Add(u"Stops", Between('a', 'b', 0.5), {{u"Name", u"One"}});
        Add(u"Stops", Between('b', 'e', 0.75), {{u"Name", u"Two"}});
        // The same two positions as the stops, but with 0.0 as the last argument they lie on the
        // streets themselves. The geometry tests compare the ends of the route with these points.
        m_start = Between('a', 'b', 0.5, 0.0);
        m_end = Between('b', 'e', 0.75, 0.0);
        ASSERT_EQ(S_OK, Solve());
        // Binding comes after the solve, so that the core sees the solved route.
        ASSERT_EQ(S_OK, Bind(m_core));
    }

    // The preparation an agent runs, then the route generated.
    void Generated()
    {
        ASSERT_EQ(S_OK, PrepareSolveData(m_core));
        ASSERT_EQ(S_OK, m_core.ConfigureGenerator());
        // No agent runs here to record that the preparation is done, so the flag is set by hand
        // once both steps above have succeeded.
        m_core.Prepared = kCorePrepared;
        ASSERT_EQ(1u, m_core.Route->GetPathCount());
        ASSERT_TRUE(m_core.Route->GetPath(0, m_path));
        ASSERT_EQ(0u, m_core.Generator->Generate(m_path, nullptr, nullptr));
        // Read after Generate, which is what gives the path its directions. The counted pointer
        // keeps them for Built and for comparisons with the summary.
        m_directions = *m_path->GetDirections();
        ASSERT_TRUE(m_directions);
    }

    // Builds a new object on each call from the present state of m_core, m_settings and
    // m_directions, so a test can change the output type and build again. Generated must have run
    // first, because m_path and m_directions are dereferenced here.
    ComPtr<IRVCompactStreetDirectionsImpl> Built()
    {
        ComPtr<IRVCompactStreetDirectionsImpl> route;
        EXPECT_EQ(S_OK, BuildCompactRouteDirections(m_settings, m_core, *m_path, *m_directions,
                                                    route.Put()));
        return route;
    }

    // The context's own solver, not a copy: what a test puts on it, such as an output precision,
    // is what the next preparation reads.
    ComPtr<IUnknown> SolverObject()
    {
        ComPtr<IUnknown> solver;
        EXPECT_EQ(S_OK, m_context->get_Solver(solver.Put()));
        return solver;
    }

    // Bound to the solve by Solved and made ready for generating by Generated. Tests change its
    // output type and output reference between builds.
    CDirAgentCore m_core;
    // Holds its initial values until a test calls PrepareCompactOutputSettings. Some tests
    // overwrite fields first to see what the preparation does with them.
    SCompactOutputSettings m_settings;
    // The first path of the route, set by Generated; null before that.
    CMyUnkPtr<CPathI> m_path;
    CMyUnkPtr<CDirectionsI> m_directions;
    // The stops' places on their streets.
    std::pair<double, double> m_start;
    std::pair<double, double> m_end;
};

// Checks which registry texts are taken as the precision of the route's M domain. Whatever is
// refused gives 10000, the same as having no value.
TEST(RouteMDomainPrecision, OnlyAPositiveFiniteNumberReplacesTheDefault)
{
    struct Case
    {
        const char16_t* stored; // null: no value
        double precision;
    };
    // The refused texts cover a word, a number with trailing letters, a negative number, zero, by
    // which the domain could not be divided, a number beyond the range of a double, and infinity
    // by name. Only "1000" is taken.
    const Case cases[] = {
        {nullptr, 10000.0}, {u"abc", 10000.0},  {u"12x", 10000.0}, {u"-5", 10000.0},
        {u"0", 10000.0},    {u"1e999", 10000.0}, {u"inf", 10000.0}, {u"1000", 1000.0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.stored == nullptr ? std::string("none") : std::string(c.stored, c.stored + std::char_traits<char16_t>::length(c.stored)));
        // A new store for each case, so that the value written by one case cannot be read by the
        // next and the case without a value really finds none.
        ScopedRegistryStore store;
        if (c.stored != nullptr)
        {
            ASSERT_TRUE(qm::SetRegString(HKEY_CURRENT_USER, u"Software\\TOVU\\Rovadel",
                                         u"RouteMDomainPrecision", c.stored));
        }
        EXPECT_EQ(c.precision, ReadRouteMDomainPrecision());
        // Ties the constant to the domain's upper end: the number of steps divided by the
        // precision. The default gives 2147483648 / 10000 = 214748.3648, and a stored 1000 gives
        // 2147483.648.
        EXPECT_EQ(2147483648.0 / c.precision, kRouteMeasureSteps / ReadRouteMDomainPrecision());
    }
}

TEST_F(CompactBuildTest, OutputShapeWithoutMeasuresGivesNoMeasuresAndMResolutionOne)
{
    Solved(kOutputShapeTrue);
    // The three fields start with values the preparation must undo. Left at their initial values,
    // they could pass the checks without having been reset.
    m_settings.MeasuresOn = true;
    m_settings.MResolution = 0.5;
    m_settings.MeasureAttributeName = u"Length";
    ASSERT_EQ(S_OK, PrepareCompactOutputSettings(m_core, m_settings));
    EXPECT_FALSE(m_settings.MeasuresOn);
    EXPECT_EQ(1.0, m_settings.MResolution);
    EXPECT_TRUE(m_settings.MeasureAttributeName.empty());
}

TEST_F(CompactBuildTest, ResolutionsComeFromTheSolverAndTheSpatialReferences)
{
    Solved();
    // The mode is read before the settings are prepared, because the choice of resolutions depends
    // on it. This network does not use element geometry, so the solver's precision applies.
    ASSERT_EQ(S_OK, ReadElementGeometryMode(m_core, m_settings));
    EXPECT_EQ(VARIANT_FALSE, m_settings.ElementGeometryMode);
    ASSERT_EQ(S_OK, PrepareCompactOutputSettings(m_core, m_settings));
    // Without output precision: 2/1609 mile in the network's metres, also the reduction
    // tolerance; z at least 0.1 m.
    EXPECT_NEAR(2.0, m_settings.XYResolution, 0.001);
    // Worked out, 2 / 1609 of a mile of 1609.344 m is about 2.0004 m, which lies within the 0.001
    // allowed here.
    EXPECT_NEAR(2.0, m_settings.ReductionTolerance, 0.001);
    EXPECT_NEAR(0.1, m_settings.ZResolution, 1e-12);

    // A finer output precision draws with it.
    VARIANT precision;
    // The precision travels as a VARIANT holding a double. VariantInit comes first so that no
    // field is left undefined before the type and value are set.
    VariantInit(&precision);
    precision.vt = VT_R8;
    precision.dblVal = 0.5;
    ASSERT_EQ(S_OK, SolverObject().As<ISolverDistanceConversion>()->put_OutputPrecision(precision));
    // Prepared again on the same settings object: the new precision has to replace the 2 m found
    // before, in both the XY step and the tolerance.
    ASSERT_EQ(S_OK, PrepareCompactOutputSettings(m_core, m_settings));
    EXPECT_NEAR(0.5, m_settings.XYResolution, 1e-9);
    EXPECT_NEAR(0.5, m_settings.ReductionTolerance, 1e-9);

    // Output in degrees: the XY step in degrees, the tolerance still in the network's metres.
    ASSERT_EQ(S_OK, m_core.SetOutputSpatialReference(Epsg(4326).Get()));
    ASSERT_EQ(S_OK, PrepareCompactOutputSettings(m_core, m_settings));
    // At 111319.49 m to a degree, 0.5 m is about 4.49e-6 degrees. The allowed difference of 1e-8
    // is small enough to tell that from a step left in metres.
    EXPECT_NEAR(0.5 / 111319.49, m_settings.XYResolution, 1e-8);
    EXPECT_NEAR(0.5, m_settings.ReductionTolerance, 1e-9);
}

TEST_F(CompactBuildTest, NetworkWithoutExtentGivesAFiniteXYResolution)
{
    Solved();
    for (const bool emptyEnvelope : {false, true})
    {
        SCOPED_TRACE(emptyEnvelope);
        // Wraps the opened dataset and replaces just its spatial reference and extent; other calls
        // go through to the real one.
        auto dataset = MakeObject<NoExtentDataset>(m_dataset.Get(), emptyEnvelope);
        double largest = 0.0;
        ASSERT_EQ(S_OK, MaxAbsExtentCoordinate(dataset.Get(), nullptr, &largest));
        // With no usable extent the function still succeeds and reports the largest double, so
        // code that calculates with it has to cope with a huge but finite number.
        EXPECT_EQ(std::numeric_limits<double>::max(), largest);
        SCompactOutputSettings settings;
        ASSERT_EQ(S_OK, ComputeXYResolution(SolverObject().Get(), dataset.Get(), nullptr, settings));
        // Catches both infinity and NaN, which the huge extent or the NaN bounds of the empty
        // envelope could lead to on the way to the step.
        EXPECT_TRUE(std::isfinite(settings.XYResolution));
        EXPECT_GT(settings.XYResolution, 0.0);
    }
}

TEST_F(CompactBuildTest, MeasuresComeFromTheImpedanceInTheRoutesMDomain)
{
    // Declared first so that it covers the whole test: the stored precision has to be in place
    // when the measures are prepared and when the directions are built.
    ScopedRegistryStore store;
    ASSERT_TRUE(qm::SetRegString(HKEY_CURRENT_USER, u"Software\\TOVU\\Rovadel",
                                 u"RouteMDomainPrecision", u"1000"));
    Solved(kOutputShapeTrueWithMeasures);
    ASSERT_EQ(S_OK, PrepareCompactOutputSettings(m_core, m_settings));
    // The impedance is the network's minutes: 0.01 s in minutes.
    EXPECT_TRUE(m_settings.MeasuresOn);
    EXPECT_EQ(u"Minutes", m_settings.MeasureAttributeName);
    EXPECT_DOUBLE_EQ(0.01 / 60.0, m_settings.MResolution);
    Generated();
    const std::vector<ReadDirection> directions = ReadDirections(Built().Get());
    ASSERT_FALSE(directions.empty());
    for (const ReadDirection& d : directions)
    {
        ASSERT_TRUE(d.geometry);
        std::optional<rovadel::test::DecodedGeometry> decoded =
            rovadel::test::DecodeCompressedGeometry(d.compressed);
        ASSERT_TRUE(decoded);
        // The compressed text must carry the measures itself; the domain checked below belongs to
        // the geometry object's reference.
        EXPECT_TRUE(decoded->mAware);
        ComPtr<ISpatialReference> reference;
        ASSERT_EQ(S_OK, d.geometry->get_SpatialReference(reference.Put()));
        ASSERT_TRUE(reference);
        double mmin = 0.0;
        double mmax = 0.0;
        ASSERT_EQ(S_OK, reference->GetMDomain(&mmin, &mmax));
        EXPECT_EQ(0.0, mmin);
        // 2147483648 / 1000 = 2147483.648, in place of the 214748.3648 of the default precision.
        // An exact comparison works because the bound comes from the same division.
        EXPECT_EQ(2147483648.0 / 1000.0, mmax);
    }
}

TEST_F(CompactBuildTest, GeometryDecodesOntoTheRouteAndJoinsFromStartToEnd)
{
    Solved();
    ASSERT_EQ(S_OK, PrepareCompactOutputSettings(m_core, m_settings));
    Generated();
    const std::vector<ReadDirection> directions = ReadDirections(Built().Get());
    ASSERT_GE(directions.size(), 3u);
    // Every vertex within half an XY step of the route's streets (a-b-c along y of a, b-e down x
    // of b), each line starting where the one before ended.
    const double step = m_settings.XYResolution;
    // Corner b is where the route turns, so its y gives the line of the first street and its x the
    // line of the second.
    const auto [bx, by] = m_net.Point('b');
    std::optional<std::pair<double, double>> previousEnd;
    std::vector<std::pair<double, double>> all;
    for (const ReadDirection& d : directions)
    {
        SCOPED_TRACE(std::string(d.text.begin(), d.text.end()));
        EXPECT_FALSE(d.text.empty());
        std::string why;
        std::optional<rovadel::test::DecodedGeometry> decoded =
            rovadel::test::DecodeCompressedGeometry(d.compressed, &why);
        ASSERT_TRUE(decoded) << why;
        ASSERT_GE(decoded->vertices.size(), 2u);
        for (const rovadel::test::DecodedVertex& v : decoded->vertices)
        {
            // Rounding to the XY grid moves a coordinate by at most half a step, 1 m for the 2 m
            // step here; 1e-9 allows for floating-point error. The second condition keeps the
            // vertex from running past b, and onSide does the same for the other street.
            const bool onMain = std::fabs(v.y - by) <= step / 2 + 1e-9 && v.x <= bx + step / 2;
            const bool onSide = std::fabs(v.x - bx) <= step / 2 + 1e-9 && v.y <= by + step / 2;
            EXPECT_TRUE(onMain || onSide) << v.x << " " << v.y;
            // Collected over the directions in order, so the first and last entries are the ends
            // of the whole route.
            all.emplace_back(v.x, v.y);
        }
        if (previousEnd)
        {
            // A full step is allowed here, not half, because the two ends that meet may each have
            // been rounded by up to half a step.
            EXPECT_NEAR(previousEnd->first, decoded->vertices.front().x, step);
            EXPECT_NEAR(previousEnd->second, decoded->vertices.front().y, step);
        }
        previousEnd = std::make_pair(decoded->vertices.back().x, decoded->vertices.back().y);
    }
    EXPECT_NEAR(m_start.first, all.front().first, step);
    EXPECT_NEAR(m_start.second, all.front().second, step);
    EXPECT_NEAR(m_end.first, all.back().first, step);
    EXPECT_NEAR(m_end.second, all.back().second, step);

    ComPtr<IRVCompactStreetDirectionSummary> summary;
    // This builds a second route object from the same directions, which is enough for the summary.
    ASSERT_EQ(S_OK, Built().As<IRVCompactStreetDirections>()->get_Summary(summary.Put()));
    double length = 0.0;
    ASSERT_EQ(S_OK, summary->get_TotalLength(&length));
    double expected = 0.0;
    m_directions->GetTotalLength(expected);
    // Compared exactly: the summary must take over the generator's total length with no conversion
    // or rounding.
    EXPECT_EQ(expected, length);
    ComPtr<IEnvelope> envelope;
    ASSERT_EQ(S_OK, summary->get_Envelope(envelope.Put()));
    // Starts as true so that a call that succeeds without writing the value fails the check below.
    VARIANT_BOOL empty = VARIANT_TRUE;
    ASSERT_EQ(S_OK, envelope->get_IsEmpty(&empty));
    EXPECT_EQ(VARIANT_FALSE, empty);
}

TEST_F(CompactBuildTest, OutputTypeDecidesTextsAndGeometry)
{
    Solved();
    ASSERT_EQ(S_OK, PrepareCompactOutputSettings(m_core, m_settings));
    Generated();
    // Instructions only: no geometry at all.
    ASSERT_EQ(S_OK, m_core.SetOutputType(tovuDOTInstructionsOnly));
    // The directions are not generated again for this type: the builder looks at the core's output
    // type and leaves the geometry out by itself.
    for (const ReadDirection& d : ReadDirections(Built().Get()))
    {
        EXPECT_TRUE(d.compressed.empty());
        EXPECT_FALSE(d.geometry);
    }
    // Standard: the instruction texts only, no typed texts.
    ASSERT_EQ(S_OK, m_core.SetOutputType(tovuDOTStandard));
    // This type changes the texts, which come from the generator, so it has to be configured and
    // run again before building.
    ASSERT_EQ(S_OK, m_core.ConfigureGenerator());
    ASSERT_EQ(0u, m_core.Generator->Generate(m_path, nullptr, nullptr));
    // The new run's directions have to be fetched again, or Built would go on using those held
    // from the run before.
    m_directions = *m_path->GetDirections();
    for (const ReadDirection& d : ReadDirections(Built().Get()))
    {
        EXPECT_FALSE(d.text.empty());
        // Typed texts are counted separately from the instruction text, so the count is 0 although
        // the text is not empty.
        EXPECT_EQ(0, d.stringCount);
        EXPECT_FALSE(d.compressed.empty());
    }
}

TEST_F(CompactBuildTest, ItemWithoutNetworkInformationIsAZeroLengthLineAtTheRoutesStart)
{
    Solved();
    ASSERT_EQ(S_OK, PrepareCompactOutputSettings(m_core, m_settings));
    Generated();
    CMyUnkPtr<CDirItemI> generated;
    m_directions->GetItem(0, generated);
    CMyUnkPtr<CDirManeuverInfoI> maneuver;
    // A real maneuver is borrowed from the first generated item, so that the made-up item below
    // differs from a usual one in what it lacks.
    ASSERT_TRUE(generated->GetManeuverInfo(maneuver));
    // Default values, the borrowed maneuver, and null for both the geometry and the network
    // information. Without the latter there is no stretch of street to draw, which leads to the
    // zero-length line.
    auto item = MakeMyUnk<CDirItemImpl>(SDirItemValues{}, maneuver, CMyUnkPtr<CDirGeometryInfoI>(),
                                        CMyUnkPtr<CDirNetworkInfoI>());
    for (const bool projected : {false, true})
    {
        SCOPED_TRACE(projected);
        // The first pass sets a null output reference, which keeps the network's own; the second
        // asks for degrees.
        ASSERT_EQ(S_OK, m_core.SetOutputSpatialReference(projected ? Epsg(4326).Get() : nullptr));
        // The geometry function is called directly here, so the test fills in what it works from:
        // the output type, both references, and the path with its tables and cache for reading the
        // curves.
        SCompactDirectionsBuild build;
        build.outputType = m_core.OutputType;
        build.outputReference = m_core.OutputSpatialReference;
        ASSERT_EQ(S_OK, m_context->get_SpatialReference(build.networkReference.Put()));
        m_core.Network->GetTablesColl(build.curves.Tables);
        build.curves.Path = m_path;
        build.curves.PathCache = m_core.PathCache;
        ComPtr<IGeometry> line;
        ASSERT_EQ(S_OK, BuildCompactDirectionGeometry(m_settings, build, *item, line.Put()));
        EXPECT_TRUE(IsZeroLengthLine(line.Get()));
        const std::vector<std::pair<double, double>> vertices = VerticesOf(line.Get());
        // Zero length still means a line of two points, both at the route's start, and not a line
        // without points.
        ASSERT_EQ(2u, vertices.size());
        // The start in the network's metres, or as the point projected to degrees.
        auto point = NewPoint(m_start.first, m_start.second);
        // The point needs its source reference before Project, which converts from that reference
        // to the output one.
        ASSERT_EQ(S_OK, point->putref_SpatialReference(build.networkReference.Get()));
        if (projected)
        {
            ASSERT_EQ(S_OK, point->Project(build.outputReference.Get()));
        }
        double x = 0.0;
        double y = 0.0;
        point->QueryCoords(&x, &y);
        // The unit differs between the passes: 1e-6 degrees is roughly 0.11 m on the ground,
        // against 0.01 m when no projection takes part.
        const double tolerance = projected ? 1e-6 : 0.01;
        for (const auto& [vx, vy] : vertices)
        {
            EXPECT_NEAR(x, vx, tolerance);
            EXPECT_NEAR(y, vy, tolerance);
        }
    }
}
} // namespace
} // namespace rovadel::host::solvertest

namespace rovadel::host::solvertest
{
namespace
{
// A spatial reference of no host: geometry cannot be projected to it.
class ForeignReference final : public ComObject<ISpatialReference>
{
  public:
    // This and the methods below fail without writing to their out parameters, so a step that asks
    // the reference for something gets an error and not a value it could go on with.
    HRESULT get_Name(BSTR* name) override { return E_NOTIMPL; }
    HRESULT get_FactoryCode(std::int32_t* code) override { return E_NOTIMPL; }
    HRESULT ExportToWkt(BSTR* wkt) override { return E_NOTIMPL; }
    HRESULT GetMDomain(double* mmin, double* mmax) override { return E_NOTIMPL; }
    HRESULT SetMDomain(double mmin, double mmax) override { return E_NOTIMPL; }
};

TEST_F(CompactBuildTest, FailingPreparationLeavesTheSettingsOfTheLastOneWhole)
{
    Solved(kOutputShapeTrueWithMeasures);
    ASSERT_EQ(S_OK, m_core.SetOutputSpatialReference(MakeObject<ForeignReference>().Get()));
    // No preparation has run in this test yet, so the copy holds the initial values. The failing
    // call below must leave exactly these, which means it may not store its results one by one as
    // it finds them.
    const SCompactOutputSettings before = m_settings;
    EXPECT_TRUE(FAILED(PrepareCompactOutputSettings(m_core, m_settings)));
    // The measures were found before the output reference failed the later steps: none of them
    // is kept.
    EXPECT_FALSE(m_settings.MeasuresOn);
    EXPECT_EQ(before.MResolution, m_settings.MResolution);
    EXPECT_EQ(before.ZResolution, m_settings.ZResolution);
    EXPECT_EQ(before.XYResolution, m_settings.XYResolution);
    EXPECT_TRUE(m_settings.MeasureAttributeName.empty());
}

TEST_F(CompactBuildTest, ElementGeometryModeDrawsFromTheTraversalResultAtTheExtentsResolution)
{
    Street();
    // Solved is not used here because it opens the plain street map; element geometry has to be
    // switched on in the description before the network is opened.
    NetworkDescription description = m_net.Description();
    description.elementGeometry = true;
    OpenDescription(description);
    Add(u"Stops", Between('a', 'b', 0.5), {{u"Name", u"One"}});
    Add(u"Stops", Between('b', 'e', 0.75), {{u"Name", u"Two"}});
    ASSERT_EQ(S_OK, Solve());
    ASSERT_EQ(S_OK, Bind(m_core));
    // Must come before the preparation, which takes the XY step from the extent instead of the
    // solver's precision when this mode is on.
    ASSERT_EQ(S_OK, ReadElementGeometryMode(m_core, m_settings));
    EXPECT_EQ(VARIANT_TRUE, m_settings.ElementGeometryMode);
    ASSERT_EQ(S_OK, PrepareCompactOutputSettings(m_core, m_settings));
    double largest = 0.0;
    ASSERT_EQ(S_OK, MaxAbsExtentCoordinate(m_dataset.Get(), nullptr, &largest));
    // The step is as fine as 32-bit coordinates allow: the largest coordinate divided by
    // 2147483647 just fits. A largest coordinate of 1000 would give a step of about 4.66e-7.
    EXPECT_EQ(largest / 2147483647.0, m_settings.XYResolution);
    // No tolerance means that no vertices are dropped from the lines in this mode.
    EXPECT_EQ(0.0, m_settings.ReductionTolerance);
    // The spatial reference's own Z resolution, without the 0.1 m bound.
    EXPECT_NEAR(0.0001, m_settings.ZResolution, 1e-12);
    Generated();
    const std::vector<ReadDirection> directions = ReadDirections(Built().Get());
    ASSERT_GE(directions.size(), 3u);
    const auto [bx, by] = m_net.Point('b');
    for (const ReadDirection& d : directions)
    {
        std::optional<rovadel::test::DecodedGeometry> decoded =
            rovadel::test::DecodeCompressedGeometry(d.compressed);
        ASSERT_TRUE(decoded);
        // With so fine a step the vertices must lie within 1 mm of one of the two street lines,
        // where the other geometry test allows half of a 2 m step. How far they run along the
        // streets is not checked.
        for (const rovadel::test::DecodedVertex& v : decoded->vertices)
            EXPECT_TRUE(std::fabs(v.y - by) < 1e-3 || std::fabs(v.x - bx) < 1e-3)
                << v.x << " " << v.y;
    }
}
} // namespace
} // namespace rovadel::host::solvertest

// The compact agent.
namespace rovadel::host::solvertest
{
namespace
{
using Agent = IRVCompactStreetDirectionsAgent2;

// The description of the thread's error object (taken out of its slot); empty when there is none.
std::u16string TakeErrorDescription()
{
    // GetErrorInfo empties the thread's slot as it reads it, so asking twice gives the description
    // once. The tests rely on this to see whether a later call sets an error of its own.
    ComPtr<IErrorInfo> info;
    if (GetErrorInfo(0, info.Put()) != S_OK || !info)
        return {};
    BSTR text = nullptr;
    info->GetDescription(&text);
    return TakeText(text);
}

// Saves the agent to a new stream marked with documentVersion and returns the bytes. The agent
// chooses its layout by that mark, so one agent can be saved in several forms.
std::vector<std::uint8_t> Saved(IUnknown* agent, std::int32_t documentVersion)
{
    ComPtr<IStream> stream;
    EXPECT_EQ(S_OK, QmCreateDocumentStream(documentVersion, stream.Put()));
    // The 1 asks Save to clear the agent's dirty flag as well.
    EXPECT_EQ(S_OK, ComPtr<IUnknown>(agent).As<IPersistStream>()->Save(stream.Get(), 1));
    return com::StreamBytes(stream.Get());
}

// Loads the agent from a new stream over the bytes, read from their start. The result of Load goes
// back to the caller, since some tests expect it to fail.
HRESULT Loaded(IUnknown* agent, const std::vector<std::uint8_t>& bytes)
{
    ComPtr<IStream> stream;
    EXPECT_EQ(S_OK, com::CreateMemoryStreamOn(bytes.data(), bytes.size(), stream.Put()));
    return ComPtr<IUnknown>(agent).As<IPersistStream>()->Load(stream.Get());
}

// Runs the agent itself on the solves of CompactBuildTest. Agents are created through the
// registered class and bound to the fixture's dataset and context; the tests then look at the
// public results and at the settings inside the object.
class CompactAgentTest : public CompactBuildTest
{
  protected:
    void SetUp() override
    {
        CompactBuildTest::SetUp();
        // The agent classes must be registered before NewAgent can create one by its class id.
        ASSERT_EQ(S_OK, PlugAgentClasses());
        // Clears an error object left on the thread, so that a test expecting no description does
        // not find an old one.
        TakeErrorDescription();
    }

    // An agent that is bound to nothing, for tests of what works before Initialize.
    static ComPtr<Agent> NewAgent()
    {
        ComPtr<Agent> agent;
        EXPECT_EQ(S_OK, QmCreateInstance(com::CLSID_RVCompactStreetDirectionsAgent, nullptr,
                                         CLSCTX_ALL, IidOf<Agent>(), agent.PutVoid()));
        return agent;
    }
    // Needs an opened network but no solve: the stream and XML tests bind after Open alone.
    ComPtr<Agent> BoundAgent()
    {
        ComPtr<Agent> agent = NewAgent();
        EXPECT_EQ(S_OK, agent.As<IRVAgent>()->Initialize(
                            m_dataset.Get(), m_context.As<ISolverContextReference>().Get()));
        return agent;
    }
    // The output settings of the object behind the agent's face.
    static const SCompactOutputSettings& SettingsOf(Agent& agent)
    {
        // The downcast holds because the agent is created in this process as this very class, with
        // no proxy in between.
        return static_cast<agents::RVCompactStreetDirectionsAgent&>(agent).OutputSettings();
    }
    // Returns the single route of the agent's container. It is null when there is no container or
    // the count is not exactly one, so a test can also use it to show that a failed run left no
    // route.
    static ComPtr<IRVCompactStreetDirections> Route(Agent& agent)
    {
        ComPtr<IRVCompactStreetDirectionsContainer> container;
        EXPECT_EQ(S_OK, agent.get_DirectionsContainer(container.Put()));
        ComPtr<IRVCompactStreetDirections> route;
        std::int32_t count = 0;
        if (container && SUCCEEDED(container->get_Count(&count)) && count == 1)
        {
            EXPECT_EQ(S_OK, container->get_Item(0, route.Put()));
        }
        return route;
    }
    // Sets a precision on the solver that agents are bound to. An agent notices it when it next
    // prepares its output settings.
    void SetOutputPrecision(double metres)
    {
        VARIANT precision;
        VariantInit(&precision);
        precision.vt = VT_R8;
        precision.dblVal = metres;
        ASSERT_EQ(S_OK,
                  SolverObject().As<ISolverDistanceConversion>()->put_OutputPrecision(precision));
    }
};

TEST_F(CompactAgentTest, SecondExecuteTakesTheRoutesOfTheFirstAndKeepsItsOutputSettings)
{
    Solved();
    const ComPtr<Agent> agent = BoundAgent();
    ASSERT_EQ(S_OK, agent->Execute(nullptr, nullptr));
    // Held to the end of the test: while this reference lives, a newly built route cannot get the
    // same address, so the identity comparisons below mean what they say.
    const ComPtr<IRVCompactStreetDirections> first = Route(*agent);
    ASSERT_TRUE(first);
    std::int32_t count = 0;
    ASSERT_EQ(S_OK, first->get_DirectionCount(&count));
    EXPECT_GE(count, 3);
    std::int32_t routeId = 0;
    EXPECT_EQ(S_OK, first->get_RouteID(&routeId));
    EXPECT_EQ(1, routeId);
    EXPECT_NEAR(2.0, SettingsOf(*agent).XYResolution, 0.001);

    // A finer output precision of the solver is not seen while the data stay prepared.
    SetOutputPrecision(0.5);
    ASSERT_EQ(S_OK, agent->Execute(nullptr, nullptr));
    // The same COM object, not just an equal one: the second run takes the route over from the
    // previous container.
    EXPECT_TRUE(IsSameComObject(first.Get(), Route(*agent).Get()));
    EXPECT_NEAR(2.0, SettingsOf(*agent).XYResolution, 0.001);

    // Once the data are gone the next run prepares them, and the settings with them.
    ASSERT_EQ(S_OK, agent.As<IRVAgent>()->InvalidateSolveData());
    ASSERT_EQ(S_OK, agent->Execute(nullptr, nullptr));
    EXPECT_FALSE(IsSameComObject(first.Get(), Route(*agent).Get()));
    EXPECT_NEAR(0.5, SettingsOf(*agent).XYResolution, 1e-9);
}

TEST_F(CompactAgentTest, FailedElementGeometryModeReadIsPreparedAgainByTheNextRun)
{
    Solved();
    const ComPtr<Agent> agent = BoundAgent();
    // Makes the dataset refuse this one interface, so the run fails when it reads the mode, after
    // the solve data have been prepared.
    ASSERT_EQ(S_OK, RefuseInterface<INetworkElementGeometryMode>(m_dataset.Get()));
    EXPECT_EQ(E_NOINTERFACE, agent->Execute(nullptr, nullptr));
    EXPECT_EQ(u"", TakeErrorDescription()) << "no error information";
    EXPECT_FALSE(Route(*agent));
    // Were the data left prepared, this run would reload the stops and build with the initial
    // XY resolution of 1.
    ASSERT_EQ(S_OK, m_dataset.As<IInterfaceRefusal>()->AcceptInterface(
                        IidOf<INetworkElementGeometryMode>()));
    // With 0.5 set, the final check can tell a new preparation from both the initial step of 1 and
    // the 2 m of the default precision.
    SetOutputPrecision(0.5);
    ASSERT_EQ(S_OK, agent->Execute(nullptr, nullptr));
    EXPECT_TRUE(Route(*agent));
    EXPECT_NEAR(0.5, SettingsOf(*agent).XYResolution, 1e-9);
}

TEST_F(CompactAgentTest, RunCancelledRightAfterAFreshPreparationIsPreparedAgainByTheNextRun)
{
    Solved();
    const ComPtr<Agent> agent = BoundAgent();
    ComPtr<ICancelTracker> tracker;
    ASSERT_EQ(S_OK, CreateCancelTracker(tracker.Put()));
    ASSERT_EQ(S_OK, tracker->put_CancelAfter(1));
    EXPECT_EQ(E_ABORT, agent->Execute(nullptr, tracker.Get()));
    // The step still has its initial value, so the cancelled run stopped before the output
    // settings were worked out.
    EXPECT_EQ(1.0, SettingsOf(*agent).XYResolution) << "never prepared";
    ASSERT_EQ(S_OK, agent->Execute(nullptr, nullptr));
    // The value shows that the second run did not take the data of the cancelled run as ready, in
    // which case it would have built with a step of 1.
    EXPECT_NEAR(2.0, SettingsOf(*agent).XYResolution, 0.001);
}

// The words of a stream form and what follows them, read back in the layout of its version.
struct SStreamForm
{
    // Starts at a value the tests do not expect, so a version that could not be read is not
    // mistaken for a real one.
    std::int32_t version = -9;
    std::int32_t units = 0;
    std::u16string timeAttribute;
    std::optional<std::u16string> language;
    std::optional<std::int32_t> outputType;
    std::optional<std::u16string> style;
    bool more = false;
};

// Reads the fields in the order they are written: version, units and time attribute, then the
// language from version 1 on, then the output type and style from version 2 on. A wrong order
// would shift everything after it, since the fields carry no names.
SStreamForm ReadStreamForm(const std::vector<std::uint8_t>& bytes)
{
    SStreamForm form;
    ComPtr<IStream> stream;
    EXPECT_EQ(S_OK, com::CreateMemoryStreamOn(bytes.data(), bytes.size(), stream.Put()));
    const auto text = [&stream]
    {
        BSTR read = nullptr;
        EXPECT_EQ(S_OK, ReadString(&read, stream.Get()));
        return TakeText(read);
    };
    EXPECT_EQ(S_OK, QmStreamReadValue(stream.Get(), form.version));
    EXPECT_EQ(S_OK, QmStreamReadValue(stream.Get(), form.units));
    form.timeAttribute = text();
    if (form.version >= 1)
        form.language = text();
    if (form.version >= 2)
    {
        std::int32_t type = 0;
        EXPECT_EQ(S_OK, QmStreamReadValue(stream.Get(), type));
        form.outputType = type;
        form.style = text();
    }
    std::uint8_t next = 0;
    // One more byte is asked for: if the read succeeds, the stream holds something beyond the
    // fields of its version.
    form.more = SUCCEEDED(QmStreamReadValue(stream.Get(), next));
    return form;
}

TEST_F(CompactAgentTest, StreamFormHoldsTheFieldsOfItsDocumentVersion)
{
    Street();
    Open();
    const ComPtr<Agent> agent = BoundAgent();
    ASSERT_EQ(S_OK, agent->put_LengthUnits(9));
    ASSERT_EQ(S_OK, agent->put_OutputType(tovuDOTInstructionsOnly));

    // Document version 3 gets the version 1 layout, which ends after the language, although the
    // agent has an output type set.
    const SStreamForm three = ReadStreamForm(Saved(agent.Get(), 3));
    EXPECT_EQ(1, three.version);
    EXPECT_EQ(9, three.units);
    EXPECT_EQ(u"Minutes", three.timeAttribute);
    EXPECT_EQ(u"en-US", three.language.value_or(u"none"));
    EXPECT_FALSE(three.more) << "no output type or style at document version 3";

    for (const std::int32_t documentVersion : {4, 9})
    {
        SCOPED_TRACE(documentVersion);
        const SStreamForm form = ReadStreamForm(Saved(agent.Get(), documentVersion));
        EXPECT_EQ(2, form.version);
        EXPECT_EQ(tovuDOTInstructionsOnly, form.outputType.value_or(-1));
        EXPECT_FALSE(form.style.value_or(u"").empty()) << "the configured style";
        EXPECT_FALSE(form.more);
    }

    // Each form loads into a new agent with what it holds.
    const ComPtr<Agent> loaded = BoundAgent();
    // Another language is set first, so that en-US further down can only have come from the
    // stream.
    ASSERT_EQ(S_OK, loaded->put_Language(Text(u"de").Get()));
    ASSERT_EQ(S_OK, Loaded(loaded.Get(), Saved(agent.Get(), 9)));
    std::int32_t value = 0;
    EXPECT_EQ(S_OK, loaded->get_LengthUnits(&value));
    EXPECT_EQ(9, value);
    EXPECT_EQ(S_OK, loaded->get_OutputType(&value));
    EXPECT_EQ(tovuDOTInstructionsOnly, value);
    BSTR language = nullptr;
    EXPECT_EQ(S_OK, loaded->get_Language(&language));
    EXPECT_EQ(u"en-US", TakeText(language));
    // S_FALSE means unchanged: loading clears the mark, even though put_Language had just altered
    // the agent.
    EXPECT_EQ(S_FALSE, loaded.As<IPersistStream>()->IsDirty());
}

TEST_F(CompactAgentTest, VersionTwoStreamWithAnUnknownOutputTypeKeepsTheTypeAndLoads)
{
    Street();
    Open();
    const ComPtr<Agent> agent = BoundAgent();
    // Set before loading, so that the check below shows the type in place being kept when the
    // stream's is unknown.
    ASSERT_EQ(S_OK, agent->put_OutputType(tovuDOTCompleteNoEvents));
    ComPtr<IStream> stream;
    ASSERT_EQ(S_OK, QmCreateDocumentStream(9, stream.Put()));
    // The stream is written by hand in the version 2 order: version, units 10, time attribute,
    // language, output type 7, which the agent does not know, and an empty style.
    ASSERT_EQ(S_OK, QmStreamWriteValue(stream.Get(), std::int32_t{2}));
    ASSERT_EQ(S_OK, QmStreamWriteValue(stream.Get(), std::int32_t{10}));
    ASSERT_EQ(S_OK, WriteString(u"Minutes", stream.Get()));
    ASSERT_EQ(S_OK, WriteString(u"de", stream.Get()));
    ASSERT_EQ(S_OK, QmStreamWriteValue(stream.Get(), std::int32_t{7}));
    ASSERT_EQ(S_OK, WriteString(u"", stream.Get()));
    EXPECT_EQ(S_OK, Loaded(agent.Get(), com::StreamBytes(stream.Get())));
    std::int32_t value = 0;
    EXPECT_EQ(S_OK, agent->get_OutputType(&value));
    EXPECT_EQ(tovuDOTCompleteNoEvents, value);
    EXPECT_EQ(S_OK, agent->get_LengthUnits(&value));
    EXPECT_EQ(10, value);
    BSTR text = nullptr;
    EXPECT_EQ(S_OK, agent->get_StyleName(&text));
    EXPECT_FALSE(TakeText(text).empty()) << "the configured default style for an empty one";

    // A stream that ends early changes nothing.
    std::vector<std::uint8_t> bytes = Saved(agent.Get(), 9);
    // The cut falls in the style, the last field, after the units have already been read. The
    // agent must therefore hold back what it reads until the whole stream has come through.
    bytes.resize(bytes.size() - 2);
    // The saved bytes hold units of 10, so a load that stored its fields as it went would show 10
    // here and not 3.
    ASSERT_EQ(S_OK, agent->put_LengthUnits(3));
    EXPECT_TRUE(FAILED(Loaded(agent.Get(), bytes)));
    EXPECT_EQ(S_OK, agent->get_LengthUnits(&value));
    EXPECT_EQ(3, value);
}

// Reads xml's root element into agent through the host's reader and agent's IXMLSerialize.
HRESULT ReadInto(Agent& agent, const std::u16string& xml)
{
    static constexpr CLSID kBound =
        com::ParseGuid("0E4D9B61-27C3-4A58-9F1E-6B2D8C0A5E37"); // ours, for tests only
    static constexpr char16_t kType[] = u"RovadelBoundCompactAgent";
    // The class factory hands out the existing agent instead of a new object, so the XML reader
    // fills the very agent under test. The registration ends with this function.
    com::ScopedClassRegistration registration(kBound, u"Rovadel.Test.BoundCompactAgent",
                                              [&agent](IUnknown*, REFIID riid, void** ppv)
                                              { return agent.QueryInterface(riid, ppv); });
    // Links the XML type name to the class id above; the reader uses it to find the object for the
    // root element.
    qm::RegisterXmlType(c_xml_ns_tovu, kType, kBound);
    ComPtr<IUnknown> object;
    const HRESULT hr =
        ReadXmlDocument(xml, c_xml_ns_tovu, kType, IidOf<IUnknown>(), object.PutVoid());
    // The result is held in hr so that the type name is taken back whether reading succeeded or
    // not, and the next call can register it again.
    qm::UnregisterXmlType(c_xml_ns_tovu, kType);
    return hr;
}

TEST_F(CompactAgentTest, DeserializeOfAnUnknownStyleSucceedsWithItsMessagePending)
{
    Street();
    Open();
    const ComPtr<Agent> agent = BoundAgent();
    BSTR before = nullptr;
    ASSERT_EQ(S_OK, agent->get_StyleName(&before));
    const std::u16string style = TakeText(before);
    ASSERT_FALSE(style.empty());
    ASSERT_EQ(S_OK, ReadInto(*agent, std::u16string(u"<Agent xmlns=\"") + c_xml_ns_tovu +
                                         u"\"><StyleName>No Such Style</StyleName></Agent>"));
    // The message is not published at this point because the call succeeded; it waits in the core,
    // as the two fields below show.
    EXPECT_EQ(u"", TakeErrorDescription());
    const CDirAgentCore& core = static_cast<agents::RVCompactStreetDirectionsAgent&>(*agent).Core();
    EXPECT_EQ(1, core.PendingError);
    EXPECT_EQ(120, core.PendingMessage);
    BSTR after = nullptr;
    // The next call clears it: a later failure without a message of its own reports none.
    ASSERT_EQ(S_OK, agent->get_StyleName(&after));
    EXPECT_EQ(style, TakeText(after));
    // An invalid type fails without setting a message. Had the pending one survived the call
    // before, it would turn up here as the description of an unrelated error.
    EXPECT_EQ(E_INVALIDARG, agent->put_OutputType(5));
    EXPECT_EQ(u"", TakeErrorDescription());
}

TEST_F(CompactAgentTest, FacesVersionsErrorsAndAnUnconfiguredStyle)
{
    // Created but never bound, so the calls below show what the agent answers without a network.
    const ComPtr<Agent> agent = NewAgent();
    const auto versions = agent.As<IDocumentVersionSupport>();
    // Starts as true so that the refusal for version 2 must really be written; the next call then
    // has to turn it back.
    VARIANT_BOOL supported = VARIANT_TRUE;
    EXPECT_EQ(S_OK, versions->IsSupportedAtVersion(2, &supported));
    EXPECT_EQ(VARIANT_FALSE, supported);
    EXPECT_EQ(S_OK, versions->IsSupportedAtVersion(3, &supported));
    EXPECT_EQ(VARIANT_TRUE, supported);
    ULARGE_INTEGER size{};
    EXPECT_EQ(S_OK, agent.As<IPersistStream>()->GetSizeMax(&size));
    EXPECT_EQ(1024u, size.QuadPart);
    CLSID classId{};
    EXPECT_EQ(S_OK, agent.As<IPersistStream>()->GetClassID(&classId));
    EXPECT_EQ(com::CLSID_RVCompactStreetDirectionsAgent, classId);
    const auto errors = agent.As<ISupportErrorInfo>();
    for (const IID& iid : {IidOf<IRVCompactStreetDirectionsAgent>(),
                           IidOf<IRVCompactStreetDirectionsAgent2>(), IidOf<IRVAgent>()})
        EXPECT_EQ(S_OK, errors->InterfaceSupportsErrorInfo(iid));
    // The implementation interface is not among those that promise error information, unlike the
    // three public ones above.
    EXPECT_EQ(S_FALSE, errors->InterfaceSupportsErrorInfo(IidOf<IRVAgentImpl>()));
    // The older interface must belong to the same COM object, so a client may use either one on
    // the same agent.
    EXPECT_TRUE(IsSameComObject(agent.Get(), agent.As<IRVCompactStreetDirectionsAgent>().Get()));
    BSTR name = nullptr;
    EXPECT_EQ(S_OK, agent.As<IRVAgent>()->get_Name(&name));
    EXPECT_EQ(u"CompactStreetDirectionsAgent", TakeText(name));

    EXPECT_EQ(DIRECTIONS_E_LENGTH_UNITS, agent->put_LengthUnits(7));
    EXPECT_EQ(u"Invalid directions length units.", TakeErrorDescription());
    // A caller may not set an empty style, although the agent itself reports one when nothing is
    // configured, as seen further down.
    EXPECT_EQ(E_INVALIDARG, agent->put_StyleName(Text(u"").Get()));
    EXPECT_EQ(E_POINTER, agent->Execute(nullptr, nullptr)) << "never initialised";
    ComPtr<IRVCompactStreetDirectionsContainer> container;
    // Asking for the container before a successful run is no error: the call succeeds with a null
    // pointer.
    EXPECT_EQ(S_OK, agent->get_DirectionsContainer(container.Put()));
    EXPECT_FALSE(container);

    // Without configuration the style is the empty text, and the agent still saves and loads.
    BSTR style = nullptr;
    ASSERT_EQ(S_OK, agent->get_StyleName(&style));
    // COM treats a null BSTR as empty text too, so the pointer is checked separately: the agent
    // must return a real, empty string.
    ASSERT_NE(nullptr, style);
    EXPECT_EQ(u"", TakeText(style));
    const std::vector<std::uint8_t> bytes = Saved(agent.Get(), 9);
    // An empty style in the stream must not make loading fail, even in a new agent that has no
    // configured style to put in its place.
    EXPECT_EQ(S_OK, Loaded(NewAgent().Get(), bytes));
}
} // namespace
} // namespace rovadel::host::solvertest
