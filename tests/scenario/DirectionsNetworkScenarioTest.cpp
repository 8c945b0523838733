// The directions network driven as the directions agents drive it, over the West Oakland sample:
// the initialized data of librovadel.so gives the setup and the configuration, the host solves a
// route through three stops, the solve's caches are filled while its path is built, and the
// network answers every attribute of every element of the route. The totals agree with the
// solver's "Routes" class and the road names with the streets that the route command reports.

#include "agents/RouteInput.h"
#include "agents/SAgentCoreValues.h"
#include "com/ClassIds.h"
#include "config/CDirConfigI.h"
#include "config/CDirConfigNetworkI.h"
#include "config/CDirLocaleI.h"
#include "config/CDirSetupI.h"
#include "config/IDirectionsEngineInitializedData.h"
#include "core/CMyUnkWrap.h"
#include "host/geodatabase/Tables.h"
#include "host/geometry/GeometryFactory.h"
#include "host/geometry/Point.h"
#include "host/import/NetworkRoute.h"
#include "host/import/OsmImport.h"
#include "host/network/NetworkDataset.h"
#include "host/network/NetworkStore.h"
#include "host/solver/RouteSolver.h"
#include "host/solver/SolverContext.h"
#include "host/solver/SolverFactory.h"
#include "network/CRVDirNetwork.h"
#include "network/SRestrictionAttributeList.h"
#include "platform/com/AutomationOwners.h"
#include "platform/com/ClassFactory.h"
#include "platform/com/ComPtr.h"
#include "platform/win/Crt.h"
#include "route/CNetworkAttributeI.h"
#include "route/CRouteIm.h"
#include "support/config/InstallationFolder.h"
#include "LoadedLibrary.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace host = rovadel::host;
namespace osm = rovadel::host::osm;

namespace
{
using Bstr = rovadel::com::BstrOwner;

// The system's mile.
constexpr double kMetersPerMile = 1609.33;

// The import runs on the first call, through the initializer of a function-local static, and later
// calls return the same path. The file lies in GDAL's in-memory file system, so it lives as long
// as the process. SetUp and the test's own call to SolveRoute therefore read the same dataset.
const std::string& Network()
{
    static const std::string path = []
    {
        const std::string p = "/vsimem/directions-network-scenario/west-oakland.gpkg";
        osm::ImportOsmNetwork(ROVADEL_WEST_OAKLAND, p, {});
        return p;
    }();
    return path;
}

// What one route gave.
struct SRouteReading
{
    // Set once the path is known. It stays 0 when Drive returns early, and the caller's check for
    // more than one element then ends the test.
    std::uint32_t elements = 0;
    double length = 0.0; // LENGTH summed over the elements
    double time = 0.0;   // TIME summed
    // Read from the solver's route in metres, while length above is in miles, so the test converts
    // before comparing.
    double totalMeters = 0.0;
    double totalMinutes = 0.0;
    std::vector<std::string> names; // NAME, one entry per run of the same value
};

// Reads one number of route 1 from the solver's "Routes" class. A missing class, field or feature
// records a failure and returns 0.0, so the caller goes on with a total that its later checks
// reject.
double RouteTotal(host::ISolverContext& context, const char16_t* field)
{
    ComPtr<IUnknown> object;
    EXPECT_EQ(context.get_ClassByName(Bstr(u"Routes"), object.Put()), S_OK);
    auto routes = object.As<host::IFeatureClass>();
    EXPECT_TRUE(routes);
    std::int32_t index = -1;
    ComPtr<host::IFeature> route;
    // The order of the conditions matters: the class is tested before it is used, the field index
    // before the feature is fetched, and the feature pointer last, after GetFeature has had its
    // chance to fill it.
    if (!routes || routes->FindField(Bstr(field), &index) != S_OK || index < 0 ||
        routes->GetFeature(1, route.Put()) != S_OK || !route)
    {
        ADD_FAILURE() << "no " << rovadel::crt::Utf16ToUtf8(field) << " of route 1";
        return 0.0;
    }
    VARIANT value;
    VariantInit(&value);
    route->get_Value(index, &value);
    // A value of another variant type counts as 0.0 and is not converted. For the metres that
    // fails the test's lower bound of 100.
    const double total = value.vt == VT_R8 ? value.dblVal : 0.0;
    VariantClear(&value);
    return total;
}

class DirectionsNetworkScenario : public ::testing::Test
{
  protected:
    // Each step needs the object from the one before it, so the checks are ASSERT: a fatal failure
    // leaves SetUp and the test body is not run.
    void SetUp() override
    {
        ASSERT_TRUE(m_library.Loaded());
        ASSERT_EQ(host::OpenNetworkDatasetFile(Network(), m_dataset.Put()), S_OK)
            << host::LastNetworkError();
        ASSERT_EQ(CoCreateInstance(rovadel::com::CLSID_RVDirectionsEngineInitializedData, nullptr,
                                   CLSCTX_INPROC_SERVER, IidOf<IDirectionsEngineInitializedData>(),
                                   m_data.PutVoid()),
                  S_OK);
        ASSERT_EQ(m_data->Initialize(m_dataset.Get()), S_OK);
        ASSERT_EQ(m_data->SetSourceContainer(m_dataset.Get()), S_OK);
        // The section is reached from the configuration through its styles and the default style.
        // Each pointer is checked before the next call goes through it.
        CMyUnkPtr<CDirConfigI> config;
        ASSERT_EQ(m_data->GetDirectionsConfig(config), S_OK);
        ASSERT_TRUE(config);
        CMyUnkPtr<CDirConfigStylesI> styles;
        config->GetStyles(styles);
        ASSERT_TRUE(styles);
        CMyUnkPtr<CDirConfigStyleI> style;
        styles->GetDefaultStyle(style);
        ASSERT_TRUE(style);
        style->GetNetwork(m_section);
        ASSERT_TRUE(m_section);
        // The locale a directions run gives the style's network section.
        CMyUnkPtr<CDirLocaleI> locale;
        ASSERT_TRUE(CreateDirLocale(u"en-US", locale));
        m_section->SetLocale(locale);
        // One network serves the whole test. Drive gives it new solve data for each route instead
        // of making another.
        m_network = MakeMyUnk<CRVDirNetwork>(m_dataset.Get(), nullptr);
        ASSERT_TRUE(m_network->Init());
    }

    // Solves a route through stops, builds its path and caches, and reads it through the network.
    SRouteReading Drive(const std::vector<osm::StopPoint>& stops)
    {
        SRouteReading reading;
        ComPtr<host::ISolverContext> context;
        EXPECT_EQ(host::CreateRouteSolverContext(m_dataset.Get(), context.Put()), S_OK);
        // ASSERT macros need a function that returns void, so Drive uses EXPECT and returns by
        // hand where going on would use a null pointer. The reading still has 0 elements then,
        // which the test rejects.
        if (!context)
            return reading;
        ComPtr<IUnknown> solverObject;
        EXPECT_EQ(context->get_Solver(solverObject.Put()), S_OK);
        auto solver = solverObject.As<host::ISolver>();
        auto settings = solverObject.As<host::ISolverSettings>();
        // The solve weighs routes by the time attribute. The length is summed along the route
        // found that way, so it need not be the shortest one.
        EXPECT_EQ(settings->put_ImpedanceAttributeName(Bstr(osm::kTimeAttribute)), S_OK);
        ComPtr<IUnknown> stopsObject;
        EXPECT_EQ(context->get_ClassByName(Bstr(u"Stops"), stopsObject.Put()), S_OK);
        auto stopClass = stopsObject.As<host::IFeatureClass>();
        std::int32_t sequenceField = -1;
        EXPECT_EQ(stopClass->FindField(Bstr(u"Sequence"), &sequenceField), S_OK);
        std::int32_t sequence = 0;
        for (const osm::StopPoint& point : stops)
        {
            ComPtr<host::IFeature> stop;
            EXPECT_EQ(stopClass->CreateFeature(stop.Put()), S_OK);
            EXPECT_EQ(stop->putref_Shape(host::NewPoint(point.x, point.y).Get()), S_OK);
            VARIANT value;
            VariantInit(&value);
            value.vt = VT_I4;
            // The increment comes first, so the sequence starts at 1: three stops get 1, 2 and 3
            // in the order of the vector.
            value.lVal = ++sequence;
            EXPECT_EQ(stop->put_Value(sequenceField, value), S_OK);
            // The shape and the sequence are set before Store, so the row is written with both.
            EXPECT_EQ(stop->Store(), S_OK);
        }
        EXPECT_EQ(solver->Solve(nullptr), S_OK);
        ComPtr<IUnknown> result;
        EXPECT_EQ(context->get_Result(result.Put()), S_OK);
        // The totals are taken from the solver's own class after Solve. They are the reference
        // that the sums read through the network are held against.
        reading.totalMeters = RouteTotal(*context, u"Total_Meters");
        reading.totalMinutes = RouteTotal(*context, u"Total_Minutes");

        // The same list goes to BuildRouteInput and later to LoadAttributes, so the route input
        // and the network work from the same restrictions.
        SRestrictionAttributeList restrictions;
        EXPECT_EQ(LoadRestrictionAttributeList(restrictions, context.Get()), S_OK);
        // The route input of the solve: length in miles and time in seconds, the units the
        // directions report in.
        SAgentCoreValues core;
        core.TimeAttributeName = osm::kTimeAttribute;
        core.LengthAttributeName = osm::kLengthAttribute;
        ComPtr<IUnknown> routes;
        EXPECT_EQ(context->get_ClassByName(Bstr(u"Routes"), routes.Put()), S_OK);
        // Receives the route and the three caches from BuildRouteInput. It must stay alive while
        // the network is read, because SetSolveData hands these same objects over below.
        SRouteInput input;
        EXPECT_EQ(BuildRouteInput(core, context.Get(), m_dataset.Get(), result.Get(),
                                  routes.As<host::ITable>().Get(), restrictions, input),
                  S_OK);
        CMyUnkPtr<CPathI> path;
        // The tests run left to right, so a missing route is never dereferenced. Leaving here
        // keeps the totals but no elements, and the network has not yet been given anything from
        // this solve.
        if (!input.route || !input.route->GetPath(0, path) || !path)
        {
            ADD_FAILURE() << "the solve gives no path";
            return reading;
        }
        const CMyUnkPtr<CRouteIm>& route = input.route;

        // From here the network is set up anew for this route: attributes, directions setup, solve
        // data, configuration section and path. The attribute indices are looked up after these
        // steps and used for this route alone.
        EXPECT_TRUE(m_network->LoadAttributes(restrictions));
        CMyUnkPtr<CDirSetupI> setup;
        EXPECT_EQ(m_data->CopyDirectionsSetup(setup), S_OK);
        m_network->SetDirectionsSetup(setup);
        EXPECT_TRUE(m_network->SetSolveData(route, input.pathCache, input.junctionsCache,
                                            input.turnsCache));
        m_network->Configure(m_section);
        m_network->SetRoute(path);

        // Indices found by name. They are the same kind of index as the loop variable a below, so
        // they can be passed straight to the value getters.
        std::uint32_t length = 0, time = 0, name = 0;
        EXPECT_TRUE(m_network->FindAttribute(u"LENGTH", length));
        EXPECT_TRUE(m_network->FindAttribute(u"TIME", time));
        EXPECT_TRUE(m_network->FindAttribute(u"NAME", name));
        reading.elements = path->GetElementCount();
        const std::uint32_t count = m_network->GetAttributeCount();
        for (std::uint32_t i = 0; i < reading.elements; ++i)
        {
            for (std::uint32_t a = 0; a < count; ++a)
            {
                CMyUnkPtr<CNetworkAttributeI> attribute;
                if (!m_network->GetAttribute(a, attribute) || !attribute)
                {
                    ADD_FAILURE() << "no attribute " << a;
                    // Goes on with the next attribute, so one missing attribute does not hide
                    // failures in the others.
                    continue;
                }
                // Adds the attribute and the element to any failure in this pass, for example
                // "LENGTH of element 3". Without it a throwing getter could not be told from the
                // others in the loop.
                SCOPED_TRACE(rovadel::crt::Utf16ToUtf8(attribute->GetName()) + " of element " +
                             std::to_string(i));
                // The passage landmarks are lists, one entry per landmark passed on the element.
                const std::u16string_view named = attribute->GetName();
                // A list has the same value type as a single value, so the type alone cannot
                // choose the getter. A further list attribute has to be named here, or it is read
                // as a single value.
                const bool list = named == u"LANDMARK_PASSAGE_NAME" ||
                                  named == u"LANDMARK_PASSAGE_POSITION" ||
                                  named == u"LANDMARK_PASSAGE_PREPOSITION";
                // This pass checks that each read does not throw. The values themselves are
                // compared just for length, time and name, which are collected after the inner
                // loop.
                switch (attribute->GetValueType())
                {
                case kAttributeValueShape:
                    EXPECT_NO_THROW(m_network->GetShapeValue(i, a));
                    break;
                case kAttributeValueDouble:
                    if (list)
                        EXPECT_NO_THROW(m_network->GetDoubleListValue(i, a));
                    else
                        EXPECT_NO_THROW(m_network->GetDoubleValue(i, a));
                    break;
                case kAttributeValueInteger:
                    EXPECT_NO_THROW(m_network->GetIntValue(i, a));
                    break;
                default:
                    if (list)
                        EXPECT_NO_THROW(m_network->GetStringListValue(i, a));
                    else
                        EXPECT_NO_THROW(m_network->GetStringValue(i, a));
                    break;
                }
            }
            reading.length += m_network->GetDoubleValue(i, length);
            reading.time += m_network->GetDoubleValue(i, time);
            // A null name counts as an empty string, so a run of unnamed elements makes one empty
            // entry instead of vanishing.
            const char16_t* text = m_network->GetStringValue(i, name);
            const std::string street = text == nullptr ? "" : rovadel::crt::Utf16ToUtf8(text);
            // Merges neighbours only. Elements named A, A, B, A give A, B, A, so a street that the
            // route comes back to is listed again.
            if (reading.names.empty() || reading.names.back() != street)
                reading.names.push_back(street);
        }
        // The network outlives this call, while the route input and its caches are locals. They
        // are reset after the last read, and the next Drive sets its own.
        m_network->ResetCaches();
        return reading;
    }

    // Members are destroyed in reverse order, so the network, the section and the COM pointers are
    // released before the library and the installation folder go. Keep these two first.
    rovadel::test::LoadedLibrary m_library;
    rovadel::test::InstallationFolder m_installation{ROVADEL_INSTALLED_DATA};
    ComPtr<host::INetworkDataset> m_dataset;
    ComPtr<IDirectionsEngineInitializedData> m_data;
    CMyUnkPtr<CDirConfigNetworkI> m_section;
    CMyUnkPtr<CRVDirNetwork> m_network;
};

// Takes the names in the order of the report, without merging. The comparison holds when the
// report has one entry per run of a street, as Drive's list does.
std::vector<std::string> Streets(const osm::RouteReport& report)
{
    std::vector<std::string> names;
    for (const osm::RouteStreetReport& street : report.streets)
        names.push_back(street.name);
    return names;
}

// Wood Street at 7th Street, 9th Street west of Campbell Street, and 8th Street east of it.
const osm::StopPoint kWoodStreet{561442.8, 4184686.5};
const osm::StopPoint kNinthStreet{561617.6, 4184854.3};
const osm::StopPoint kEighthStreet{561751.3, 4184633.4};

// Both routes run on one fixture, so the second also shows that the network can be driven again
// after its caches were reset.
TEST_F(DirectionsNetworkScenario, RoutesReadThroughTheNetworkAgreeWithTheSolveAndItsStreets)
{
    struct SCase
    {
        const char* what;
        std::vector<osm::StopPoint> stops;
    };
    const SCase cases[] = {
        {"three stops", {kWoodStreet, kNinthStreet, kEighthStreet}},
        {"a second route", {kEighthStreet, kWoodStreet}},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        const SRouteReading reading = Drive(c.stops);
        // Fatal, because the sums below mean nothing without a path. A failure ends the whole
        // test, including the cases still to come.
        ASSERT_GT(reading.elements, 1u);
        ASSERT_GT(reading.totalMeters, 100.0);
        // Metres become miles: 804.665 m is 0.5. The tolerance of 1e-6 mile is under 2 mm, so a
        // single skipped or doubled element shows.
        EXPECT_NEAR(reading.length, reading.totalMeters / kMetersPerMile, 1e-6);
        // The solver gives minutes and the network seconds: 2.5 minutes are 150 seconds, compared
        // to within a millisecond.
        EXPECT_NEAR(reading.time, reading.totalMinutes * 60.0, 1e-3);
        EXPECT_GE(reading.names.size(), 2u);
        // The stops are solved a second time by SolveRoute, and the two lists must match in count,
        // order and spelling.
        EXPECT_EQ(reading.names, Streets(osm::SolveRoute(Network(), c.stops)));
    }
}
} // namespace
