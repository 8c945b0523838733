// The initialized-data class: its states over one or two networks, the copies it hands out, the
// configuration it loads once, and its activation.

#include "InitializedDataSupport.h"
#include "com/ClassIds.h"
#include "com/ObjectMap.h"
#include "config/CDirConfigI.h"
#include "config/DirectionsConfigFiles.h"
#include "host/geometry/Geometry.h"
#include "network/CDataSourceCollection.h"
#include "platform/com/ClassFactory.h"
#include "support/config/InstallationFolder.h"

#include <cstdlib>
#include <dlfcn.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <optional>
#include <string>

namespace host = rovadel::host;
using namespace setuptest;
using rovadel::test::InstallationFolder;

namespace
{
std::u16string Value(CDirSetupI& setup, std::uint32_t id)
{
    const char16_t* text = nullptr;
    return setup.GetValue(id, text) ? std::u16string(text) : u"<none>";
}

// Comparing static casts is stricter than COM identity: it demands that both interfaces reach the
// same IUnknown pointer without another QueryInterface. A class deriving separately from the two
// interfaces would fail here even if its QueryInterface were correct.
TEST(InitializedData, AnswersBothInterfacesWithOneFaceAndItsClass)
{
    auto data = NewInitializedData();
    ComPtr<IRVAgentInitializedData> agent;
    ASSERT_EQ(data.As(agent), S_OK);
    EXPECT_EQ(static_cast<IUnknown*>(agent.Get()), static_cast<IUnknown*>(data.Get()));
    EXPECT_EQ(data->IsInitialized(), 0u);
    ComPtr<ISupportErrorInfo> support;
    EXPECT_EQ(data.As(support), S_OK);
}

// With nothing held, the getters succeed and answer null, while the comparison is an error. A
// caller must therefore test the returned pointer and not only the HRESULT.
TEST(InitializedData, StatesBeforeInitialize)
{
    auto data = NewInitializedData();
    TestNetwork network(StandardNetwork());
    VARIANT_BOOL result = VARIANT_TRUE;
    EXPECT_EQ(data->IsInitializedFor(network.Dataset(), &result), E_UNEXPECTED);
    ComPtr<host::INetworkDataset> dataset;
    EXPECT_EQ(data->GetNetworkDataset(dataset.Put()), S_OK);
    EXPECT_FALSE(dataset);
    ComPtr<IUnknown> container;
    EXPECT_EQ(data->GetSourceContainer(container.Put()), S_OK);
    EXPECT_FALSE(container);
    EXPECT_EQ(data->Initialize(nullptr), E_INVALIDARG);
}

// A missing container gives E_FAIL, and the failure is not kept: setting the container on the same
// object is enough for the next copy to succeed, with no second Initialize.
TEST(InitializedData, BuildWithoutSourceContainerFailsUntilOneIsSet)
{
    auto data = NewInitializedData();
    TestNetwork network(StandardNetwork());
    ASSERT_EQ(data->Initialize(network.Dataset()), S_OK);
    CMyUnkPtr<CDirSetupI> setup;
    EXPECT_EQ(data->CopyDirectionsSetup(setup), E_FAIL);
    CMyUnkPtr<CDataSourceCollection> sources;
    EXPECT_EQ(data->GetDataSources(sources), E_FAIL);
    ASSERT_EQ(data->SetSourceContainer(network.Dataset()), S_OK);
    EXPECT_EQ(data->CopyDirectionsSetup(setup), S_OK);
    EXPECT_TRUE(setup);
    ComPtr<IUnknown> container;
    EXPECT_EQ(data->GetSourceContainer(container.Put()), S_OK);
    EXPECT_TRUE(container);
    // Null is a legal argument here and empties the held container, whereas Initialize answers
    // E_INVALIDARG for null.
    EXPECT_EQ(data->SetSourceContainer(nullptr), S_OK);
    EXPECT_EQ(data->GetSourceContainer(container.Put()), S_OK);
    EXPECT_FALSE(container);
}

// The reverse of the case above: container present, dataset absent. The code is E_UNEXPECTED
// rather than E_FAIL, so a caller can tell which of the two calls was left out, and the output
// pointers stay empty.
TEST(InitializedData, SourceContainerWithoutInitializeFailsInsteadOfReadingNoDataset)
{
    auto data = NewInitializedData();
    TestNetwork network(StandardNetwork());
    ASSERT_EQ(data->SetSourceContainer(network.Dataset()), S_OK);
    CMyUnkPtr<CDirSetupI> setup;
    EXPECT_EQ(data->CopyDirectionsSetup(setup), E_UNEXPECTED);
    EXPECT_FALSE(setup);
    CMyUnkPtr<CDataSourceCollection> sources;
    EXPECT_EQ(data->GetDataSources(sources), E_UNEXPECTED);
    EXPECT_FALSE(sources);
}

// Equality is decided by the dataset's IsEqual, which compares layout identities, so two separate
// objects both called "network" count as the same dataset.
TEST(InitializedData, SameDatasetAgainKeepsTheBuiltSetup)
{
    TestNetwork network(StandardNetwork());
    TestNetwork sameNetwork(StandardNetwork()); // another object of the same identity
    auto data = NewInitializedData();
    CMyUnkPtr<CDirSetupI> setup;
    ASSERT_EQ(CopySetup(*data, network, setup), S_OK);
    ASSERT_EQ(data->Initialize(sameNetwork.Dataset()), S_OK);
    EXPECT_EQ(data->IsInitialized(), 1u);
    ASSERT_EQ(data->CopyDirectionsSetup(setup), S_OK);
    // Each network has its own CallPlan. A count of 1 after two copies shows that the second copy
    // came from the setup already built, and the 0 below shows that the equal dataset was not
    // asked for its directions.
    EXPECT_EQ(network.Plan().Count("Dataset.get_Directions"), 1);
    EXPECT_EQ(sameNetwork.Plan().Count("Dataset.get_Directions"), 0);
    VARIANT_BOOL result = VARIANT_FALSE;
    ASSERT_EQ(data->IsInitializedFor(sameNetwork.Dataset(), &result), S_OK);
    EXPECT_EQ(result, VARIANT_TRUE);
    // The first dataset is still the one held.
    ComPtr<host::INetworkDataset> held;
    ASSERT_EQ(data->GetNetworkDataset(held.Put()), S_OK);
    // The two datasets compare equal through IsEqual, so only the object pointer can tell which of
    // them is held.
    EXPECT_EQ(static_cast<IUnknown*>(held.As<host::IDataset>().Get()), network.Dataset());
}

TEST(InitializedData, OtherDatasetRebuildsTheSetup)
{
    NetworkLayout first = StandardNetwork();
    NetworkLayout second = StandardNetwork();
    // The identity has to change along with the length attribute: IsEqual looks at nothing else,
    // and two layouts differing only in "Meters" and "Feet" would compare equal.
    second.identity = u"other";
    second.lengthAttribute = u"Feet";
    TestNetwork a(first);
    TestNetwork b(second);
    auto data = NewInitializedData();
    CMyUnkPtr<CDirSetupI> setup;
    ASSERT_EQ(CopySetup(*data, a, setup), S_OK);
    EXPECT_EQ(Value(*setup, kDirSetupLengthAttribute), u"Meters");
    VARIANT_BOOL result = VARIANT_TRUE;
    // Asked while the first dataset is still held. A different dataset is an ordinary answer, S_OK
    // with VARIANT_FALSE, not an error.
    ASSERT_EQ(data->IsInitializedFor(b.Dataset(), &result), S_OK);
    EXPECT_EQ(result, VARIANT_FALSE);
    ASSERT_EQ(CopySetup(*data, b, setup), S_OK);
    EXPECT_EQ(Value(*setup, kDirSetupLengthAttribute), u"Feet");
    EXPECT_EQ(b.Plan().Count("Dataset.get_Directions"), 1);
}

// A failed comparison does not leave the earlier dataset in place. The object drops back to the
// uninitialized state, so a caller has to call Initialize again before using it.
TEST(InitializedData, FailedComparisonLeavesTheObjectUninitialized)
{
    TestNetwork network(StandardNetwork());
    auto data = NewInitializedData();
    ASSERT_EQ(data->Initialize(network.Dataset()), S_OK);
    network.Plan().Fail("Dataset.IsEqual", E_ABORT);
    // The very same dataset object is passed, yet the planned failure comes back, so the
    // comparison is made through IsEqual even when the pointers match.
    EXPECT_EQ(data->Initialize(network.Dataset()), E_ABORT);
    EXPECT_EQ(data->IsInitialized(), 0u);
    VARIANT_BOOL result = VARIANT_FALSE;
    EXPECT_EQ(data->IsInitializedFor(network.Dataset(), &result), E_UNEXPECTED);
    network.Plan().Clear();
    ASSERT_EQ(data->Initialize(network.Dataset()), S_OK);
    // The arguments are checked after a new Initialize, because an uninitialized object answers
    // E_UNEXPECTED even for good arguments, as seen above.
    EXPECT_EQ(data->IsInitializedFor(network.Dataset(), nullptr), E_POINTER);
    EXPECT_EQ(data->IsInitializedFor(nullptr, &result), E_INVALIDARG);
}

// Both layouts have the same identity, so the refusal can only come from the missing IClone face.
// The dataset held before is given up as well.
TEST(InitializedData, DatasetWithoutComparisonFaceIsRefused)
{
    TestNetwork network(StandardNetwork());
    TestNetwork other(StandardNetwork());
    host::RefuseInterface<host::IClone>(other.Dataset());
    auto data = NewInitializedData();
    // The first Initialize has nothing to compare with; the comparison face matters from the
    // second one on.
    ASSERT_EQ(data->Initialize(network.Dataset()), S_OK);
    EXPECT_EQ(data->Initialize(other.Dataset()), E_UNEXPECTED);
    EXPECT_EQ(data->IsInitialized(), 0u);
}

TEST(InitializedData, CopiesAreIndependent)
{
    TestNetwork network(StandardNetwork());
    auto data = NewInitializedData();
    CMyUnkPtr<CDirSetupI> first;
    ASSERT_EQ(CopySetup(*data, network, first), S_OK);
    CMyUnkPtr<CDirSetupI> second;
    ASSERT_EQ(data->CopyDirectionsSetup(second), S_OK);
    ASSERT_NE(first.Get(), second.Get());
    ASSERT_TRUE(first->SetEnabled(kDirSetupTimeAttribute, 0));
    ASSERT_TRUE(first->SetOverride(kDirSetupLengthAttribute, u"Feet"));
    EXPECT_EQ(Value(*second, kDirSetupTimeAttribute), u"Minutes");
    EXPECT_EQ(Value(*second, kDirSetupLengthAttribute), u"Meters");
    // The second copy was taken before the changes and shows only that two copies are separate.
    // This one is taken afterwards and shows that the setup kept inside the object was not changed
    // either.
    CMyUnkPtr<CDirSetupI> third;
    ASSERT_EQ(data->CopyDirectionsSetup(third), S_OK);
    EXPECT_EQ(Value(*third, kDirSetupLengthAttribute), u"Meters");
}

// The dataset's own error code reaches the caller, and the failed build is not remembered. After
// the plan is cleared, the copy alone is repeated, without Initialize or SetSourceContainer.
TEST(InitializedData, FailedBuildIsTriedAgain)
{
    TestNetwork network(StandardNetwork());
    network.Plan().Fail("Dataset.get_SourceCount", E_ABORT);
    auto data = NewInitializedData();
    CMyUnkPtr<CDirSetupI> setup;
    EXPECT_EQ(CopySetup(*data, network, setup), E_ABORT);
    network.Plan().Clear();
    EXPECT_EQ(data->CopyDirectionsSetup(setup), S_OK);
    EXPECT_TRUE(setup);
}

TEST(InitializedData, DataSourcesAreSharedByTheSetups)
{
    NetworkLayout layout = StandardNetwork();
    AddSignposts(layout);
    TestNetwork network(layout);
    auto data = NewInitializedData();
    CMyUnkPtr<CDirSetupI> setup;
    ASSERT_EQ(CopySetup(*data, network, setup), S_OK);
    CMyUnkPtr<CDataSourceCollection> a;
    CMyUnkPtr<CDataSourceCollection> b;
    ASSERT_EQ(data->GetDataSources(a), S_OK);
    ASSERT_EQ(data->GetDataSources(b), S_OK);
    // Unlike setups, which are copied for each caller, the collection is one shared object: a
    // change made through one pointer is seen through the other.
    EXPECT_EQ(a.Get(), b.Get());
    std::uint32_t index = 0;
    EXPECT_TRUE(a->Find(u"SIGNPOSTS", index));
}

// Whether the data sources hold an entry of that name, without opening anything.
bool Holds(CDataSourceCollection& sources, const char16_t* name)
{
    for (std::uint32_t i = 0; i < sources.GetCount(); ++i)
    {
        CMyUnkPtr<CCustomDataSourceI> source;
        // An index that GetItem refuses is passed over. The comparison is exact, case included, so
        // a table called "Signposts" would not pass for the entry "SIGNPOSTS".
        if (sources.GetItem(i, source) && std::u16string(source->GetName()) == name)
            return true;
    }
    return false;
}

// The first network has signposts and road splits, the second has neither but owns a table the
// first lacks. The switch must therefore both remove entries and look up tables in another
// workspace.
TEST(InitializedData, SwitchingNetworksTakesTablesFromTheNewWorkspaceAndDropsStaleSources)
{
    NetworkLayout first = StandardNetwork();
    AddSignposts(first);
    first.hasRoadSplitsFace = true;
    first.roadSplitsTable = u"RoadSplits";
    TableLayout splits;
    splits.name = u"RoadSplits";
    // One field and no rows are enough, since only the presence of the entry is checked.
    splits.fields = {{u"EdgeFID", host::kFieldInteger}};
    first.tables.push_back(splits);
    NetworkLayout second = StandardNetwork();
    second.identity = u"second";
    TableLayout onlyHere;
    onlyHere.name = u"OnlyInSecond";
    onlyHere.fields = {{u"Value", host::kFieldInteger}};
    second.tables.push_back(onlyHere);
    TestNetwork a(first);
    TestNetwork b(second);

    auto data = NewInitializedData();
    CMyUnkPtr<CDirSetupI> setup;
    ASSERT_EQ(CopySetup(*data, a, setup), S_OK);
    CMyUnkPtr<CDataSourceCollection> before;
    ASSERT_EQ(data->GetDataSources(before), S_OK);
    EXPECT_TRUE(Holds(*before, u"SIGNPOSTS"));
    EXPECT_TRUE(Holds(*before, u"ROAD_SPLITS"));

    ASSERT_EQ(CopySetup(*data, b, setup), S_OK);
    CMyUnkPtr<CDataSourceCollection> after;
    ASSERT_EQ(data->GetDataSources(after), S_OK);
    EXPECT_FALSE(Holds(*after, u"SIGNPOSTS"));
    EXPECT_FALSE(Holds(*after, u"ROAD_SPLITS"));
    std::uint32_t index = 0;
    // The table exists in the second workspace alone, so finding it proves that names are now
    // looked up there.
    EXPECT_TRUE(after->Find(u"OnlyInSecond", index));
    // The setup handed out before keeps its own sources.
    EXPECT_TRUE(Holds(*before, u"SIGNPOSTS"));
}

// The switch answers E_FAIL, not the planned E_ABORT, so the workspace's own code is not passed
// on. CopySetup expects Initialize and SetSourceContainer to succeed, which places the failure in
// the copy itself.
TEST(InitializedData, UnreadableWorkspacePathFailsTheSwitchToAnotherNetwork)
{
    NetworkLayout second = StandardNetwork();
    second.identity = u"second";
    TestNetwork a(StandardNetwork());
    TestNetwork b(second);
    auto data = NewInitializedData();
    CMyUnkPtr<CDirSetupI> setup;
    ASSERT_EQ(CopySetup(*data, a, setup), S_OK);
    // The failure is planned on the second network only, so the first setup is built normally and
    // the error belongs to the switch.
    b.Plan().Fail("Workspace.get_PathName", E_ABORT);
    EXPECT_EQ(CopySetup(*data, b, setup), E_FAIL);
}

std::filesystem::path InstalledData() { return ROVADEL_INSTALLED_DATA; }

// The configuration loads before any Initialize, so it does not depend on a dataset. The equal
// pointers show that a later Initialize keeps it and that callers share one object, unlike the
// setups.
TEST(InitializedDataConfig, LoadsTheInstalledConfigurationOnceForEveryDataset)
{
    InstallationFolder installation(InstalledData());
    auto data = NewInitializedData();
    CMyUnkPtr<CDirConfigI> config;
    ASSERT_EQ(data->GetDirectionsConfig(config), S_OK);
    ASSERT_TRUE(config);
    TestNetwork network(StandardNetwork());
    ASSERT_EQ(data->Initialize(network.Dataset()), S_OK);
    CMyUnkPtr<CDirConfigI> again;
    ASSERT_EQ(data->GetDirectionsConfig(again), S_OK);
    EXPECT_EQ(config.Get(), again.Get());
}

TEST(InitializedDataConfig, MissingFileIsReportedWithItsPath)
{
    const rovadel::test::TempFolder temp;
    const std::filesystem::path& folder = temp.Path();
    // The folder exists but is empty, so what is missing is the file and not its directory.
    std::filesystem::create_directories(folder / "Rovadel" / "Directions");
    InstallationFolder installation(folder);
    auto data = NewInitializedData();
    // Error information belongs to the thread and outlives the call that set it. Without this, a
    // description left by earlier code could be taken for the one expected below.
    ClearErrorInfo();
    CMyUnkPtr<CDirConfigI> config;
    EXPECT_EQ(data->GetDirectionsConfig(config), DIRECTIONS_E_CONFIG_FILE_MISSING);
    EXPECT_FALSE(config);
    const auto description = TakeErrorDescription();
    ASSERT_TRUE(description.has_value());
    EXPECT_NE(description->find(u"directions.xml"), std::u16string::npos);
}

TEST(InitializedDataConfig, FileThatFailsToParseIsReportedAndTriedAgain)
{
    const rovadel::test::TempFolder temp;
    const std::filesystem::path& folder = temp.Path();
    const std::filesystem::path directions = folder / "Rovadel" / "Directions";
    std::filesystem::create_directories(directions);
    const std::filesystem::path installed = InstalledData() / "Rovadel" / "Directions";
    // With a good resources.xml in place, directions.xml is the only file that can make the load
    // fail.
    std::filesystem::copy_file(installed / "resources.xml", directions / "resources.xml");
    std::ofstream(directions / "directions.xml") << "<directions><unclosed></directions>";
    InstallationFolder installation(folder);

    auto data = NewInitializedData();
    ClearErrorInfo();
    CMyUnkPtr<CDirConfigI> config;
    EXPECT_EQ(data->GetDirectionsConfig(config), E_FAIL);
    EXPECT_FALSE(config);
    // The file, the place in it and the XML parser's message, for a caller to show.
    const auto description = TakeErrorDescription();
    ASSERT_TRUE(description.has_value());
    const std::u16string place = (directions / "directions.xml").u16string() + u":1:";
    // Searching backwards from position 0 can match only at the start, so this checks that the
    // description begins with the path and ":1:".
    EXPECT_EQ(description->rfind(place, 0), 0u);
    // A column in this 35-character line needs about two digits, so more than four further
    // characters mean that a message follows the position.
    EXPECT_GT(description->size(), place.size() + 4);

    // The broken file is still there, and copy_file would throw without overwrite_existing. The
    // same object then loads the good file, so a failed load is not kept.
    std::filesystem::copy_file(installed / "directions.xml", directions / "directions.xml",
                               std::filesystem::copy_options::overwrite_existing);
    EXPECT_EQ(data->GetDirectionsConfig(config), S_OK);
    EXPECT_TRUE(config);
}

TEST(InitializedDataActivation, ObjectMapCreatesThePluggedClass)
{
    // The class has to be plugged in under its CLSID before GetModuleClassObject is asked for its
    // factory.
    ASSERT_EQ(rovadel::com::PlugClass<RVDirectionsEngineInitializedData>(
                  rovadel::com::CLSID_RVDirectionsEngineInitializedData),
              S_OK);
    ComPtr<IClassFactory> factory;
    ASSERT_EQ(
        rovadel::com::GetModuleClassObject(rovadel::com::CLSID_RVDirectionsEngineInitializedData,
                                           IidOf<IClassFactory>(), factory.PutVoid()),
        S_OK);
    ComPtr<IDirectionsEngineInitializedData> data;
    ASSERT_EQ(
        factory->CreateInstance(nullptr, IidOf<IDirectionsEngineInitializedData>(), data.PutVoid()),
        S_OK);
    EXPECT_EQ(data->IsInitialized(), 0u);
    ComPtr<IRVAgentInitializedData> agent;
    // The factory is asked directly for the second interface, so creation must work from either
    // one and not only through a later QueryInterface.
    EXPECT_EQ(factory->CreateInstance(nullptr, IidOf<IRVAgentInitializedData>(), agent.PutVoid()),
              S_OK);
}

#ifdef ROVADEL_SHARED_OBJECT
TEST(InitializedDataActivation, SharedObjectHandsOutTheClass)
{
    // RTLD_NOW makes unresolved symbols fail here instead of at a later call, and RTLD_LOCAL keeps
    // the library's symbols out of later lookups, so the entry point is fetched through the
    // handle.
    void* library = dlopen(ROVADEL_SHARED_OBJECT, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << dlerror();
    using GetClassObject = HRESULT (*)(REFCLSID, REFIID, void**);
    auto get = reinterpret_cast<GetClassObject>(dlsym(library, "DllGetClassObject"));
    ASSERT_NE(get, nullptr);
    {
        // The inner block releases the factory and the object before dlclose. Released later, they
        // would call into code that may already be unloaded.
        ComPtr<IClassFactory> factory;
        // No PlugClass call comes first: the library has to know the class by itself once loaded.
        ASSERT_EQ(get(rovadel::com::CLSID_RVDirectionsEngineInitializedData, IidOf<IClassFactory>(),
                      factory.PutVoid()),
                  S_OK);
        ComPtr<IDirectionsEngineInitializedData> data;
        ASSERT_EQ(factory->CreateInstance(nullptr, IidOf<IDirectionsEngineInitializedData>(),
                                          data.PutVoid()),
                  S_OK);
        EXPECT_EQ(data->IsInitialized(), 0u);
    }
    dlclose(library);
}
#endif
} // namespace
