// The system driven as a host drives it: an OpenStreetMap extract imported into a GeoPackage, the
// network dataset opened from it, librovadel.so loaded and its initialized data created through
// the process's class registry and bound to the dataset, and a route solved on the same network.

#include "com/ClassIds.h"
#include "config/CDirConfigI.h"
#include "config/CDirSetupI.h"
#include "config/IDirectionsEngineInitializedData.h"
#include "host/geodatabase/Tables.h"
#include "host/geodatabase/Workspace.h"
#include "host/geometry/GeometryFactory.h"
#include "host/geometry/Point.h"
#include "host/geometry/PointCollection.h"
#include "host/import/OsmImport.h"
#include "host/network/NetworkDataset.h"
#include "host/network/NetworkStore.h"
#include "host/solver/RouteSolver.h"
#include "host/solver/SolverContext.h"
#include "host/solver/SolverFactory.h"
#include "host/solver/TraversalResult.h"
#include "network/CCustomDataSourceI.h"
#include "network/CDataSourceCollection.h"
#include "network/CTableI.h"
#include "platform/com/AutomationOwners.h"
#include "platform/com/ClassFactory.h"
#include "platform/com/ComPtr.h"
#include "platform/win/Crt.h"
#include "support/config/InstallationFolder.h"
#include "support/platform/TempFolder.h"
#include "support/solver/TraversalDump.h"
#include "LoadedLibrary.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace host = rovadel::host;
namespace osm = rovadel::host::osm;

namespace
{
using Bstr = rovadel::com::BstrOwner;

std::u16string TextOf(const char16_t* text) { return text == nullptr ? u"<null>" : text; }

// The field key a name set keeps its street name under.
constexpr std::uint32_t kStreetNameKey = 2;

// small.osm imported once into a GeoPackage file of a temporary folder, and its network dataset.
class ImportedNetwork : public ::testing::Test
{
  protected:
    static void SetUpTestSuite()
    {
        s_folder = std::make_unique<rovadel::test::TempFolder>();
        s_path = (s_folder->Path() / "small.gpkg").string();
        s_summary = osm::ImportOsmNetwork(ROVADEL_SCENARIO_OSM, s_path, {});
        ASSERT_EQ(host::OpenNetworkDatasetFile(s_path, s_dataset.Put()), S_OK)
            << host::LastNetworkError();
    }
    static void TearDownTestSuite()
    {
        s_dataset.Reset();
        s_folder.reset();
    }

    // The "Streets" feature class of the network.
    static ComPtr<host::IFeatureClass> Streets()
    {
        auto container = s_dataset.As<host::IFeatureClassContainer>();
        EXPECT_TRUE(container);
        ComPtr<host::IFeatureClass> streets;
        if (container)
        {
            EXPECT_EQ(container->get_ClassByName(Bstr(osm::kStreetsClass), streets.Put()), S_OK);
        }
        return streets;
    }

    // The "Name" of a street feature ("" when unnamed or unreadable).
    static std::u16string StreetName(std::int32_t oid)
    {
        auto streets = Streets();
        std::int32_t field = -1;
        ComPtr<host::IFeature> feature;
        if (!streets || streets->FindField(Bstr(osm::kNameField), &field) != S_OK || field < 0 ||
            streets->GetFeature(oid, feature.Put()) != S_OK || !feature)
            return {};
        VARIANT value;
        VariantInit(&value);
        feature->get_Value(field, &value);
        std::u16string name;
        if (value.vt == VT_BSTR && value.bstrVal != nullptr)
            name.assign(value.bstrVal, SysStringLen(value.bstrVal));
        VariantClear(&value);
        return name;
    }

    // The point a fraction of the way from the first to the second vertex of the first street
    // feature of a name.
    static std::pair<double, double> OnStreet(std::u16string_view name, double fraction)
    {
        auto streets = Streets();
        std::int32_t count = 0;
        if (streets)
            streets->FeatureCount(nullptr, &count);
        for (std::int32_t oid = 1; oid <= count; ++oid)
        {
            if (StreetName(oid) != name)
                continue;
            ComPtr<host::IFeature> feature;
            ComPtr<host::IGeometry> shape;
            EXPECT_EQ(streets->GetFeature(oid, feature.Put()), S_OK);
            EXPECT_EQ(feature->get_Shape(shape.Put()), S_OK);
            auto points = shape.As<host::IPointCollection>();
            std::int32_t n = 0;
            if (!points || points->get_PointCount(&n) != S_OK || n < 2)
                break;
            ComPtr<host::IPoint> first;
            ComPtr<host::IPoint> second;
            points->get_Point(0, first.Put());
            points->get_Point(1, second.Put());
            double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
            first->QueryCoords(&x0, &y0);
            second->QueryCoords(&x1, &y1);
            return {x0 + fraction * (x1 - x0), y0 + fraction * (y1 - y0)};
        }
        ADD_FAILURE() << "no street " << rovadel::crt::Utf16ToUtf8(name);
        return {0.0, 0.0};
    }

    static std::unique_ptr<rovadel::test::TempFolder> s_folder;
    static std::string s_path;
    static osm::ImportSummary s_summary;
    static ComPtr<host::INetworkDataset> s_dataset;
};

std::unique_ptr<rovadel::test::TempFolder> ImportedNetwork::s_folder;
std::string ImportedNetwork::s_path;
osm::ImportSummary ImportedNetwork::s_summary;
ComPtr<host::INetworkDataset> ImportedNetwork::s_dataset;

using rovadel::test::LoadedLibrary;

// Whether the data sources hold an entry of that name, without opening anything.
bool Holds(CDataSourceCollection& sources, std::u16string_view name)
{
    for (std::uint32_t i = 0; i < sources.GetCount(); ++i)
    {
        CMyUnkPtr<CCustomDataSourceI> source;
        if (sources.GetItem(i, source) && TextOf(source->GetName()) == name)
            return true;
    }
    return false;
}

TEST_F(ImportedNetwork, InitializedDataOfTheLoadedLibraryBuildsTheSetupTheImporterDescribed)
{
    ASSERT_TRUE(s_dataset);
    ASSERT_EQ(s_summary.signposts, 1);
    LoadedLibrary library;
    ASSERT_TRUE(library.Loaded());
    rovadel::test::InstallationFolder installation(ROVADEL_INSTALLED_DATA);
    {
        ComPtr<IDirectionsEngineInitializedData> data;
        ASSERT_EQ(CoCreateInstance(rovadel::com::CLSID_RVDirectionsEngineInitializedData, nullptr,
                                   CLSCTX_INPROC_SERVER, IidOf<IDirectionsEngineInitializedData>(),
                                   data.PutVoid()),
                  S_OK);
        ASSERT_TRUE(data);

        // Bound to the dataset, which is also the container of its source feature classes.
        ASSERT_EQ(data->Initialize(s_dataset.Get()), S_OK);
        EXPECT_EQ(data->IsInitialized(), 1u);
        VARIANT_BOOL bound = VARIANT_FALSE;
        ASSERT_EQ(data->IsInitializedFor(s_dataset.Get(), &bound), S_OK);
        EXPECT_EQ(bound, VARIANT_TRUE);
        ASSERT_EQ(data->SetSourceContainer(s_dataset.Get()), S_OK);
        // The same network opened again from its file is another object of the same identity.
        ComPtr<host::INetworkDataset> reopened;
        ASSERT_EQ(host::OpenNetworkDatasetFile(s_path, reopened.Put()), S_OK);
        bound = VARIANT_FALSE;
        ASSERT_EQ(data->IsInitializedFor(reopened.Get(), &bound), S_OK);
        EXPECT_EQ(bound, VARIANT_TRUE);
        ComPtr<host::INetworkDataset> held;
        ASSERT_EQ(data->GetNetworkDataset(held.Put()), S_OK);
        EXPECT_TRUE(held);
        ComPtr<IUnknown> container;
        ASSERT_EQ(data->GetSourceContainer(container.Put()), S_OK);
        EXPECT_TRUE(container);

        // The installed configuration.
        CMyUnkPtr<CDirConfigI> config;
        ASSERT_EQ(data->GetDirectionsConfig(config), S_OK);
        EXPECT_TRUE(config);

        // The setup: length and time, the street source's name fields and shields, signposts.
        CMyUnkPtr<CDirSetupI> setup;
        ASSERT_EQ(data->CopyDirectionsSetup(setup), S_OK);
        ASSERT_TRUE(setup);
        const char16_t* text = nullptr;
        ASSERT_TRUE(setup->GetValue(kDirSetupLengthAttribute, text));
        EXPECT_EQ(TextOf(text), osm::kLengthAttribute);
        ASSERT_TRUE(setup->GetValue(kDirSetupTimeAttribute, text));
        EXPECT_EQ(TextOf(text), osm::kTimeAttribute);

        CMyUnkPtr<CDirSourceSetupI> streets;
        ASSERT_TRUE(setup->GetSourceSetup(osm::kStreetsSourceId, streets));
        ASSERT_EQ(streets->GetNameCount(), 2u);
        ASSERT_TRUE(streets->GetNameField(0, kStreetNameKey, text));
        EXPECT_EQ(TextOf(text), osm::kNameField);
        ASSERT_TRUE(streets->GetNameField(1, kStreetNameKey, text));
        EXPECT_EQ(TextOf(text), osm::kFirstRefField);
        // No shields: a street is said by its name, the ref after it.
        EXPECT_EQ(streets->GetShieldFieldsKind(), 0u);
        // The name, first ref and kind of way of each street as source attributes.
        ASSERT_EQ(streets->GetAttributeFieldCount(), 3u);
        const struct
        {
            const char16_t* attribute;
            const char16_t* field;
        } fields[] = {{u"Name", osm::kNameField},
                      {u"Ref", osm::kFirstRefField},
                      {u"Highway", osm::kHighwayField}};
        for (std::int32_t k = 0; k < 3; ++k)
        {
            const char16_t* attribute = nullptr;
            const char16_t* along = nullptr;
            const char16_t* against = nullptr;
            std::uint32_t type = 0;
            streets->GetAttributeField(k, attribute, along, against, type);
            EXPECT_EQ(TextOf(attribute), fields[k].attribute);
            EXPECT_EQ(TextOf(along), fields[k].field);
            EXPECT_EQ(TextOf(against), fields[k].field);
        }
        // The turn source has no directions settings and so no source setup.
        CMyUnkPtr<CDirSourceSetupI> turns;
        EXPECT_FALSE(setup->GetSourceSetup(osm::kTurnsSourceId, turns));

        CMyUnkPtr<CSignPostsI> signPosts;
        ASSERT_TRUE(setup->GetSignPosts(signPosts));
        CMyUnkPtr<CTableI> streetsTable;
        EXPECT_TRUE(signPosts->GetStreetsTable(streetsTable));
        // The importer numbers a sign's streets from 1: the approach, then the ramp.
        EXPECT_EQ(signPosts->GetFirstSequence(), 1u);
        EXPECT_EQ(signPosts->GetLastSequence(), 2u);
        // Every field the signpost reader asks for by the setup's names is in the streets table
        // the importer wrote (field names compare ignoring case).
        ASSERT_TRUE(streetsTable);
        for (std::uint32_t field = 0; field < 6; ++field)
        {
            SCOPED_TRACE(field);
            ASSERT_TRUE(signPosts->GetName(field, text));
            std::uint32_t index = 0;
            EXPECT_TRUE(streetsTable->FindField(text, index)) << rovadel::crt::Utf16ToUtf8(text);
        }

        CMyUnkPtr<CDataSourceCollection> sources;
        ASSERT_EQ(data->GetDataSources(sources), S_OK);
        ASSERT_TRUE(sources);
        EXPECT_TRUE(Holds(*sources, u"SIGNPOSTS"));
        EXPECT_FALSE(Holds(*sources, u"ROAD_SPLITS"));
    }
}

TEST_F(ImportedNetwork, TwoStopRouteTraversesItsStreetsInOrder)
{
    ASSERT_TRUE(s_dataset);
    ComPtr<host::ISolverContext> context;
    ASSERT_EQ(host::CreateRouteSolverContext(s_dataset.Get(), context.Put()), S_OK);
    ComPtr<IUnknown> solverObject;
    ASSERT_EQ(context->get_Solver(solverObject.Put()), S_OK);
    auto solver = solverObject.As<host::ISolver>();
    auto settings = solverObject.As<host::ISolverSettings>();
    ASSERT_TRUE(solver && settings);
    ASSERT_EQ(settings->put_ImpedanceAttributeName(Bstr(osm::kTimeAttribute)), S_OK);

    // From Third Road near its north end, down to the crossing with Main Street, west along Main
    // Street and onto the one-way First Avenue.
    ComPtr<IUnknown> stopsObject;
    ASSERT_EQ(context->get_ClassByName(Bstr(u"Stops"), stopsObject.Put()), S_OK);
    auto stops = stopsObject.As<host::IFeatureClass>();
    ASSERT_TRUE(stops);
    std::int32_t sequenceField = -1;
    ASSERT_EQ(stops->FindField(Bstr(u"Sequence"), &sequenceField), S_OK);
    const std::pair<double, double> places[] = {OnStreet(u"Third Road", 0.8),
                                                OnStreet(u"First Avenue", 0.5)};
    std::int32_t sequence = 0;
    for (const auto& [x, y] : places)
    {
        ComPtr<host::IFeature> stop;
        ASSERT_EQ(stops->CreateFeature(stop.Put()), S_OK);
        ASSERT_EQ(stop->putref_Shape(host::NewPoint(x, y).Get()), S_OK);
        VARIANT value;
        VariantInit(&value);
        value.vt = VT_I4;
        value.lVal = ++sequence;
        ASSERT_EQ(stop->put_Value(sequenceField, value), S_OK);
        ASSERT_EQ(stop->Store(), S_OK);
    }
    ASSERT_EQ(solver->Solve(nullptr), S_OK);

    ComPtr<IUnknown> result;
    ASSERT_EQ(context->get_Result(result.Put()), S_OK);
    const auto route = rovadel::test::ReadTraversedRoute(result.Get(), 1);
    ASSERT_FALSE(route.empty());
    EXPECT_EQ(route.front().kind, 'J');
    EXPECT_EQ(route.front().source, u"Stops");
    EXPECT_EQ(route.back().source, u"Stops");

    // The streets of the edges in travel order, one entry per run of the same street.
    std::vector<std::string> streets;
    double previous = 0.0;
    for (const rovadel::test::TraversedElement& element : route)
    {
        if (element.kind != 'E')
            continue;
        // The first stop was located where it was placed, and left toward the crossing.
        if (streets.empty())
        {
            EXPECT_NEAR(element.from, 0.8, 0.01);
            EXPECT_NEAR(element.to, 0.0, 1e-9);
        }
        const std::string name = rovadel::crt::Utf16ToUtf8(StreetName(element.sourceOid));
        if (streets.empty() || streets.back() != name)
            streets.push_back(name);
        // The accumulated time grows along the route.
        const double minutes = element.cumul.at(osm::kTimeAttribute);
        EXPECT_GE(minutes, previous);
        previous = minutes;
    }
    EXPECT_EQ(streets, (std::vector<std::string>{"Third Road", "Main Street", "First Avenue"}));
    EXPECT_GT(previous, 0.0);
}
} // namespace
