// Building the directions setup from a network dataset's directions settings: what is read, the
// user-facing messages, and the failures that stop the build.

#include "InitializedDataSupport.h"
#include "network/CDataSourceCollection.h"

#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <numbers>
#include <optional>
#include <ostream>
#include <string>

namespace host = rovadel::host;
using namespace setuptest;

namespace
{
// Building a string from a null pointer is undefined, so null becomes a marker that fails a
// comparison readably.
std::u16string Text(const char16_t* text) { return text != nullptr ? text : u"<null>"; }

// One failing build: how the network differs from the standard one, and what must come out.
struct FailureCase
{
    const char* name;
    // Edits the layout before the network is built from it. Null leaves the standard layout as it
    // is.
    std::function<void(NetworkLayout&)> change;
    // Acts on the finished network, to plan a failing call or to make an object refuse an
    // interface. Null when the layout change alone causes the failure.
    std::function<void(TestNetwork&)> prepare;
    HRESULT expected;
    // Null: no error information.
    const char16_t* description;
};

// Distance and units are separate optionals, because a distance given without units is a case of
// its own: the build is expected to treat it as no distance.
LandmarkLayout Landmark(bool enabled,
                        const char16_t* table,
                        const char16_t* second = u"",
                        const char16_t* third = u"",
                        std::optional<double> distance = std::nullopt,
                        std::optional<std::int32_t> units = std::nullopt)
{
    LandmarkLayout landmark;
    landmark.enabled = enabled;
    landmark.table = table;
    landmark.second = second;
    landmark.third = third;
    landmark.distance = distance;
    landmark.units = units;
    return landmark;
}

// Index 2 of the layout is the street name field, the one a name set cannot do without: the
// failure cases below leave it empty or point it at a missing column.
NameSetLayout NameSet(const char16_t* street)
{
    NameSetLayout set;
    set.fields[2] = street;
    return set;
}

// The rows fall into two groups. Rows with a description expect one of the 0x80045xxx results,
// even when the injected failure was E_FAIL or E_ABORT, so the original code is replaced. Rows
// without one expect E_ABORT passed through unchanged, or E_UNEXPECTED for a refused interface,
// absent directions settings or unusable attribute fields. A new row must say which group it
// belongs to through its description.
const FailureCase kFailures[] = {
    {"EmptyLengthAttribute", [](NetworkLayout& s) { s.lengthAttribute = u""; }, nullptr,
     MakeHResult(0x80045028u), u"Invalid directions configuration in the network dataset."},
    {"LengthAttributeCallFails", nullptr,
     [](TestNetwork& n) { n.Plan().Fail("Directions.get_LengthAttributeName", E_FAIL); },
     MakeHResult(0x80045028u), u"Invalid directions configuration in the network dataset."},
    {"TimeAttributeCallFails", nullptr,
     [](TestNetwork& n) { n.Plan().Fail("Directions.get_TimeAttributeName", E_ABORT); },
     MakeHResult(0x80045028u), u"Invalid directions configuration in the network dataset."},
    {"NoNameFieldSets", [](NetworkLayout& s) { s.sources[0].nameSets.clear(); }, nullptr,
     MakeHResult(0x80045066u),
     u"No name fields specified in the directions setup for the source [Streets]."},
    {"NameFieldListFails", nullptr,
     [](TestNetwork& n) { n.Plan().Fail("SourceDirections.get_StreetNameFields", E_FAIL); },
     MakeHResult(0x80045028u), u"Invalid directions setup for the source [Streets]."},
    {"NameFieldCountFails", nullptr,
     [](TestNetwork& n) { n.Plan().Fail("NameSets.get_Count", E_FAIL); }, MakeHResult(0x80045028u),
     u"Invalid directions setup for the source [Streets]."},
    {"EmptyStreetNameField", [](NetworkLayout& s) { s.sources[0].nameSets[0].fields[2] = u""; },
     nullptr, MakeHResult(0x80045067u),
     u"Invalid name setup in the directions for the source [Streets]."},
    {"PrimaryStreetFieldMissing",
     [](NetworkLayout& s) { s.sources[0].nameSets[0].fields[2] = u"NOPE"; }, nullptr,
     MakeHResult(0x80045067u),
     u"Invalid name setup in the directions for the source [Streets].\nThe Primary Name field "
     u"NOPE cannot be found."},
    {"AlternateStreetFieldMissing",
     [](NetworkLayout& s) { s.sources[0].nameSets.push_back(NameSet(u"MISSING")); }, nullptr,
     MakeHResult(0x80045067u),
     u"Invalid name setup in the directions for the source [Streets].\nThe Alternate1 Name field "
     u"MISSING cannot be found."},
    {"PrefixFieldCallFails", nullptr,
     [](TestNetwork& n) { n.Plan().Fail("NameSet.get_PrefixTypeFieldName", E_FAIL); },
     MakeHResult(0x80045028u), u"Invalid directions setup for the source [Streets]."},
    {"SecondFaceFieldCallFails", nullptr,
     [](TestNetwork& n) { n.Plan().Fail("NameSet.get_LanguageFieldName", E_FAIL); },
     MakeHResult(0x80045028u), u"Invalid directions setup for the source [Streets]."},
    {"AdminAreaCallFails", nullptr,
     [](TestNetwork& n) { n.Plan().Fail("SourceDirections.get_AdminAreaFieldName", E_FAIL); },
     MakeHResult(0x80045028u), u"Invalid directions setup for the source [Streets]."},
    {"ShieldsCallFails", nullptr,
     [](TestNetwork& n) { n.Plan().Fail("SourceDirections.get_Shields", E_FAIL); },
     MakeHResult(0x80045028u), u"Invalid directions setup for the source [Streets]."},
    {"ShieldDescriptionFailsWithoutMessage",
     [](NetworkLayout& s)
     {
         // The build only asks for a description when there is one to read, so the layout needs
         // shields with at least one entry. Unlike the failure of get_Shields in the row above,
         // this one keeps its own code and sets no message.
         ShieldsLayout shields;
         shields.typeField = u"TYPE";
         shields.numberField = u"NAME";
         shields.descriptions = {{u"I", u"Interstate"}};
         s.sources[0].shields = shields;
     },
     [](TestNetwork& n) { n.Plan().Fail("Shields.get_ShieldDescription", E_ABORT); }, E_ABORT,
     nullptr},
    {"NameSetWithoutStreetNameFace", nullptr,
     [](TestNetwork& n) { host::RefuseInterface<host::IStreetNameFields>(n.Object("NameSet0")); },
     E_UNEXPECTED, nullptr},
    {"SourceWithoutAttributeMappingFace", nullptr,
     [](TestNetwork& n)
     {
         // The object is looked up by a name that includes its source, here "Streets" from the
         // standard layout.
         host::RefuseInterface<host::ISourceAttributeFieldMappings>(
             n.Object("SourceDirections:Streets"));
     },
     E_UNEXPECTED, nullptr},
    {"AttributeFieldsOfDifferentTypes",
     [](NetworkLayout& s) {
         // The three names are the field for both directions, the one along and the one against.
         // With the first empty, along uses SPEED and against uses LABEL, a number and a text,
         // which cannot share one attribute type.
         s.sources[0].attributeFields.push_back({u"Speed", {u"", u"SPEED", u"LABEL"}});
     },
     nullptr, E_UNEXPECTED, nullptr},
    {"AttributeFieldOfUnreadType",
     [](NetworkLayout& s) {
         // Only the field for both directions is given, so there is no second type to disagree
         // with: the type of this one field is what stops the build.
         s.sources[0].attributeFields.push_back({u"Opened", {u"OPENED"}});
     },
     nullptr, E_UNEXPECTED, nullptr},
    {"DatasetWithoutDirectionsSettings", [](NetworkLayout& s) { s.hasDirections = false; }, nullptr,
     E_UNEXPECTED, nullptr},
    {"DirectionsCallFails", nullptr,
     [](TestNetwork& n) { n.Plan().Fail("Dataset.get_Directions", E_ABORT); }, E_ABORT, nullptr},
    {"SourceCountFails", nullptr,
     [](TestNetwork& n) { n.Plan().Fail("Dataset.get_SourceCount", E_ABORT); }, E_ABORT, nullptr},
    {"SourceNameFails", nullptr, [](TestNetwork& n) { n.Plan().Fail("Source.get_Name", E_ABORT); },
     E_ABORT, nullptr},
    {"WorkspaceCallFails", nullptr,
     [](TestNetwork& n) { n.Plan().Fail("Dataset.get_Workspace", E_ABORT); }, E_ABORT, nullptr},
    {"ContainerWithoutDatasetFace", nullptr,
     [](TestNetwork& n) { host::RefuseInterface<host::IDataset>(n.Dataset()); }, E_UNEXPECTED,
     nullptr},
    {"AttributeMappingListFails",
     [](NetworkLayout& s) {
         // Puts an item in the list, so that the planned failure of get_Item is reached.
         s.mappings = {{u"ROAD_CLASS", u"Class"}};
     },
     [](TestNetwork& n) { n.Plan().Fail("Mappings.get_Item", E_ABORT); }, E_ABORT, nullptr},
    {"LandmarkWithoutDescriptorFace",
     [](NetworkLayout& s)
     { s.sources[0].maneuverLandmarks.push_back(Landmark(true, u"Landmarks")); },
     [](TestNetwork& n)
     { host::RefuseInterface<host::ILandmarkDescriptor>(n.Object("ManeuverLandmarks0")); },
     E_UNEXPECTED, nullptr},
    {"RoadSplitsTableOpenFailureFailsTheBuild",
     [](NetworkLayout& s)
     {
         // Both the interface and a table name are needed before the build tries to open road
         // splits. A table that is merely absent is tolerated, as SetupRoadSplits checks, but a
         // failing open is not.
         s.hasRoadSplitsFace = true;
         s.roadSplitsTable = u"RoadSplits";
     },
     [](TestNetwork& n) { n.Plan().Fail("Workspace.OpenTable", E_ABORT); }, E_ABORT, nullptr},
    {"SignpostTableOpenFails", [](NetworkLayout& s) { AddSignposts(s); },
     [](TestNetwork& n) { n.Plan().Fail("Workspace.OpenTable", E_ABORT); }, E_ABORT, nullptr},
    {"SignpostDatasetListFails",
     [](NetworkLayout& s)
     {
         // Supplies the signpost settings first; only the class name is then changed.
         AddSignposts(s);
         // The part before the colon names a feature dataset, which sends the build to the dataset
         // list, where the planned failure waits.
         s.signpostClass = u"Transport:Signposts";
     },
     [](TestNetwork& n) { n.Plan().Fail("Workspace.get_Datasets", E_ABORT); }, E_ABORT, nullptr},
    {"SpatialReferenceCallFails",
     [](NetworkLayout& s)
     { s.sources[0].maneuverLandmarks.push_back(Landmark(true, u"Landmarks")); },
     [](TestNetwork& n) { n.Plan().Fail("Dataset.get_SpatialReference", E_ABORT); }, E_ABORT,
     nullptr},
};

// Keeps failure output to the case name. The std::function members would otherwise be printed as
// raw bytes.
void PrintTo(const FailureCase& c, std::ostream* out) { *out << c.name; }

class SetupBuildFailure : public testing::TestWithParam<FailureCase>
{
};

// Applies the layout change, builds the network, applies the preparation and then runs one setup
// build, checking the result code, the empty output and the error description together.
TEST_P(SetupBuildFailure, StopsTheBuildWithItsResultAndMessage)
{
    const FailureCase& c = GetParam();
    NetworkLayout layout = StandardNetwork();
    // Lets the first name set offer its second interface, so that the row failing
    // get_LanguageFieldName has a call to fail. This must come before the case's change, since one
    // case clears the name sets and index 0 would then not exist.
    layout.sources[0].nameSets[0].secondFace = true;
    if (c.change)
        c.change(layout);
    TestNetwork network(layout);
    // Plans and refused interfaces belong to the network object, so they can only be set after it
    // exists and must be set before the build.
    if (c.prepare)
        c.prepare(network);
    auto data = NewInitializedData();
    // COM error information is kept per thread. Without clearing it, a description left by an
    // earlier case could be taken for this one's.
    ClearErrorInfo();
    CMyUnkPtr<CDirSetupI> setup;
    EXPECT_EQ(CopySetup(*data, network, setup), c.expected);
    // A failed build must not hand out a partly filled setup.
    EXPECT_FALSE(setup);
    const auto description = TakeErrorDescription();
    // A null description demands that no error information was set at all, which is stricter than
    // an empty text.
    if (c.description == nullptr)
        EXPECT_FALSE(description.has_value());
    else
    {
        ASSERT_TRUE(description.has_value());
        EXPECT_EQ(*description, c.description);
    }
}

// The name function is required here for readable test names; the default would number the cases,
// and a failure would not tell which row it was.
INSTANTIATE_TEST_SUITE_P(Messages,
                         SetupBuildFailure,
                         testing::ValuesIn(kFailures),
                         [](const testing::TestParamInfo<FailureCase>& param)
                         { return std::string(param.param.name); });

CMyUnkPtr<CDirSetupI> Build(const TestNetwork& network)
{
    auto data = NewInitializedData();
    CMyUnkPtr<CDirSetupI> setup;
    // An ASSERT cannot be used in a function that returns a value, so a failed build is only
    // recorded here. Callers must check the returned pointer before they use it.
    EXPECT_EQ(CopySetup(*data, network, setup), S_OK);
    return setup;
}

std::u16string NameField(CDirSourceSetupI& source, std::int32_t set, std::uint32_t key)
{
    const char16_t* text = nullptr;
    return source.GetNameField(set, key, text) ? std::u16string(text) : u"<none>";
}

// One build with as many optional settings as possible, then a check of each part of the result.
// The source ids 4 and 7 differ from the positions 0 and 1, so a lookup by position instead of by
// id would fail.
TEST(SetupBuild, ReadsValuesPairsAndTheSourcesNameFieldsShieldsAndAttributes)
{
    NetworkLayout layout = StandardNetwork();
    layout.timeAttribute = u"";
    // The layout gives the attribute name first and the name it maps to second. The setup answers
    // them the other way round, as the pair ("Hierarchy", "ROAD_CLASS") below.
    layout.mappings = {{u"ROAD_CLASS", u"Hierarchy"}, {u"TOLL", u"Toll"}};
    SourceLayout& source = layout.sources[0];
    source.id = 4;
    source.adminArea = u"ADMIN";
    NameSetLayout alternate;
    alternate.fields[2] = u"ALT_NAME";
    // Layout indexes 5 and 6 change places in the result: this text comes back under key 6 and the
    // highway direction, stored at 6, under key 5. Indexes 2 and 7 keep their numbers.
    alternate.fields[5] = u"FULL";
    alternate.fields[6] = u"HWY_DIR";
    alternate.fields[7] = u"LANG";
    source.nameSets.push_back(alternate);
    ShieldsLayout shields;
    shields.typeField = u"TYPE";
    shields.numberField = u"NAME";
    shields.descriptions = {{u"I", u"Interstate"}, {u"US", u"US Route"}};
    source.shields = shields;
    // Each attribute covers one way to fill the fields for both directions, along and against:
    // only the first, only the second, and all three. They also cover the three type numbers, 2
    // for SPEED, 3 for LABEL and 1 for WEIGHT.
    source.attributeFields = {{u"Speed", {u"SPEED", u"", u""}},
                              {u"Label", {u"", u"LABEL", u""}},
                              {u"Weight", {u"WEIGHT", u"WEIGHT", u"WEIGHT"}}};
    // A source without directions settings must not stop the build. It is simply left out, so
    // asking for id 7 answers false.
    SourceLayout plain;
    plain.id = 7;
    plain.name = u"Ferries";
    plain.hasDirections = false;
    layout.sources.push_back(plain);
    TestNetwork network(layout);

    CMyUnkPtr<CDirSetupI> setup = Build(network);
    ASSERT_TRUE(setup);
    const char16_t* text = nullptr;
    ASSERT_TRUE(setup->GetValue(kDirSetupLengthAttribute, text));
    EXPECT_EQ(Text(text), u"Meters");
    EXPECT_FALSE(setup->GetValue(kDirSetupTimeAttribute, text)); // an empty time name is left out
    ASSERT_EQ(setup->GetStringPairCount(), 2u);
    const char16_t* first = nullptr;
    const char16_t* second = nullptr;
    ASSERT_TRUE(setup->GetStringPair(0, first, second));
    EXPECT_EQ(Text(first), u"Hierarchy");
    EXPECT_EQ(Text(second), u"ROAD_CLASS");

    CMyUnkPtr<CDirSourceSetupI> ferries;
    EXPECT_FALSE(setup->GetSourceSetup(7, ferries));
    CMyUnkPtr<CDirSourceSetupI> streets;
    ASSERT_TRUE(setup->GetSourceSetup(4, streets));
    ASSERT_EQ(streets->GetNameCount(), 2u);
    EXPECT_EQ(NameField(*streets, 0, 2), u"NAME");
    EXPECT_EQ(NameField(*streets, 0, 1), u"TYPE");
    // The first name set has no field for key 0, and that must read as absent, not as an empty
    // name.
    EXPECT_EQ(NameField(*streets, 0, 0), u"<none>");
    EXPECT_EQ(NameField(*streets, 1, 2), u"ALT_NAME");
    // The full name is key 6, the highway direction key 5 and the language key 7.
    EXPECT_EQ(NameField(*streets, 1, 6), u"FULL");
    EXPECT_EQ(NameField(*streets, 1, 5), u"HWY_DIR");
    EXPECT_EQ(NameField(*streets, 1, 7), u"LANG");
    ASSERT_TRUE(streets->GetAdminAreaField(text));
    EXPECT_EQ(Text(text), u"ADMIN");

    // Kind 2 means separate type and number fields, which is also the kind that carries
    // descriptions.
    EXPECT_EQ(streets->GetShieldFieldsKind(), 2u);
    ASSERT_TRUE(streets->GetShieldTypeField(text));
    EXPECT_EQ(Text(text), u"TYPE");
    CMyUnkPtr<CDirShieldDescI> descriptions;
    ASSERT_TRUE(streets->GetShieldDesc(descriptions));
    // The table holds "US", so finding "us" shows that the lookup that ignores case also works on
    // descriptions read from the network.
    ASSERT_TRUE(descriptions->FindDescription(u"us", text));
    EXPECT_EQ(Text(text), u"US Route");

    ASSERT_EQ(streets->GetAttributeFieldCount(), 3u);
    const char16_t* attribute = nullptr;
    const char16_t* along = nullptr;
    const char16_t* against = nullptr;
    // Starts at a number that is no type, so the checks below can only pass if the call writes it.
    std::uint32_t type = 99;
    streets->GetAttributeField(0, attribute, along, against, type);
    EXPECT_EQ(Text(attribute), u"Speed");
    EXPECT_EQ(Text(along), u"SPEED"); // both fall back on the field for both directions
    EXPECT_EQ(Text(against), u"SPEED");
    EXPECT_EQ(type, 2u);
    streets->GetAttributeField(1, attribute, along, against, type);
    EXPECT_EQ(Text(along), u"LABEL"); // against falls back on along when both is empty
    EXPECT_EQ(Text(against), u"LABEL");
    EXPECT_EQ(type, 3u);
    streets->GetAttributeField(2, attribute, along, against, type);
    EXPECT_EQ(type, 1u);

    CMyUnkPtr<CSignPostsI> signPosts;
    EXPECT_FALSE(setup->GetSignPosts(signPosts));
    CMyUnkPtr<CLandmarksSetupI> landmarks;
    // A built setup has a landmarks part even when no source lists a landmark: the part is there
    // and holds zero items.
    ASSERT_TRUE(setup->GetLandmarksSetup(landmarks));
    ASSERT_TRUE(landmarks);
    EXPECT_EQ(landmarks->GetCount(), 0u);
}

TEST(SetupBuild, CombinedShieldFieldAndNoShields)
{
    NetworkLayout layout = StandardNetwork();
    ShieldsLayout shields;
    shields.combined = true;
    shields.combinedField = u"LABEL";
    layout.sources[0].shields = shields;
    // Copied after the shields were set, so the reset below is what separates the sources. The
    // copy needs its own id, because setups are looked up by id.
    SourceLayout other = layout.sources[0];
    other.id = 2;
    other.shields.reset();
    layout.sources.push_back(other);
    TestNetwork network(layout);
    CMyUnkPtr<CDirSetupI> setup = Build(network);
    ASSERT_TRUE(setup);
    CMyUnkPtr<CDirSourceSetupI> first;
    ASSERT_TRUE(setup->GetSourceSetup(1, first));
    // The kind is 1 for a combined field and 0 for a source without shields, next to the 2 of
    // separate fields in the test above.
    EXPECT_EQ(first->GetShieldFieldsKind(), 1u);
    const char16_t* text = nullptr;
    ASSERT_TRUE(first->GetShieldField(text));
    EXPECT_EQ(Text(text), u"LABEL");
    CMyUnkPtr<CDirShieldDescI> none;
    // A combined field comes with no table of descriptions, so the part is absent rather than
    // empty.
    EXPECT_FALSE(first->GetShieldDesc(none));
    CMyUnkPtr<CDirSourceSetupI> second;
    ASSERT_TRUE(setup->GetSourceSetup(2, second));
    EXPECT_EQ(second->GetShieldFieldsKind(), 0u);
}

// Refuses the interface on the first item of each list and expects the second to survive. A
// missing interface is skipped here, whereas a failing call on the list, as in
// AttributeMappingListFails, ends the build.
TEST(SetupBuild, MappingItemsWithoutTheirFaceAreSkippedInBothLists)
{
    NetworkLayout layout = StandardNetwork();
    layout.mappings = {{u"A", u"First"}, {u"B", u"Second"}};
    layout.sources[0].attributeFields = {{u"Speed", {u"SPEED"}}, {u"Label", {u"LABEL"}}};
    TestNetwork network(layout);
    host::RefuseInterface<host::IDirectionsAttributeMapping>(network.Object("Mapping0"));
    host::RefuseInterface<host::IAttributeFieldMapping>(network.Object("AttributeField0"));
    CMyUnkPtr<CDirSetupI> setup = Build(network);
    ASSERT_TRUE(setup);
    // Of the mappings "First" and "Second" only the latter is left.
    ASSERT_EQ(setup->GetStringPairCount(), 1u);
    CMyUnkPtr<CDirSourceSetupI> streets;
    ASSERT_TRUE(setup->GetSourceSetup(1, streets));
    // The mapping after a faceless one is kept, not lost with the rest of the list.
    ASSERT_EQ(streets->GetAttributeFieldCount(), 1u);
    const char16_t* attribute = nullptr;
    const char16_t* along = nullptr;
    const char16_t* against = nullptr;
    std::uint32_t type = 0;
    streets->GetAttributeField(0, attribute, along, against, type);
    EXPECT_EQ(Text(attribute), u"Label");
}

// The landmark sources: kinds, flags, distances in miles, map units per mile.
struct LandmarkCase
{
    const char* name;
    // The code of the network's spatial reference, with 0 for none.
    std::int32_t epsg;
    // The expected number of map units in a mile: meters, feet or degrees, depending on the
    // reference.
    double unitsPerMile;
};

void PrintTo(const LandmarkCase& c, std::ostream* out) { *out << c.name; }

class SetupLandmarks : public testing::TestWithParam<LandmarkCase>
{
};

// The descriptors are the same in each case and only the spatial reference changes, so the
// distance in miles must stay the same while the map units per mile follow the reference.
TEST_P(SetupLandmarks, KeepsEnabledDescriptorsWithTheirDistances)
{
    NetworkLayout layout = StandardNetwork();
    layout.epsg = GetParam().epsg;
    SourceLayout& source = layout.sources[0];
    source.maneuverLandmarks = {
        Landmark(true, u"Landmarks", u"Filter", u"Label", 2.0, host::kUnitsKilometers),
        Landmark(false, u"Ignored")};
    // A distance of 100 without units, to be dropped instead of read in some assumed unit.
    source.onRouteLandmarks = {Landmark(true, u"Passed", u"", u"", 100.0)};
    TestNetwork network(layout);
    CMyUnkPtr<CDirSetupI> setup = Build(network);
    ASSERT_TRUE(setup);
    CMyUnkPtr<CLandmarksSetupI> landmarks;
    ASSERT_TRUE(setup->GetLandmarksSetup(landmarks));
    // Three descriptors were given, and the disabled one is not kept, so two remain.
    ASSERT_EQ(landmarks->GetCount(), 2u);

    CMyUnkPtr<CLandmarkSourceI> item;
    // Set to a value that is no kind, so that reading 0 proves the call wrote it. Maneuver
    // landmarks have kind 0.
    std::uint32_t kind = 9;
    EXPECT_EQ(landmarks->GetItem(0, item, kind), 0u);
    EXPECT_EQ(kind, 0u);
    EXPECT_EQ(item->GetSourceId(), 1u);
    EXPECT_EQ(item->GetFlag(), 1u);
    EXPECT_EQ(Text(item->GetSecondText()), u"Filter");
    EXPECT_EQ(Text(item->GetThirdText()), u"Label");
    double miles = -1.0;
    double unitsPerMile = -1.0;
    item->GetDistances(miles, unitsPerMile);
    // 2 kilometers are 2000 meters, or about 1.2427 miles. This conversion uses 1609.344 meters to
    // the mile, while the map units below use 1609.33; with a tolerance of 1e-9 the two cannot be
    // exchanged.
    EXPECT_NEAR(miles, 2000.0 / 1609.344, 1e-9);
    EXPECT_NEAR(unitsPerMile, GetParam().unitsPerMile, 1e-9);

    EXPECT_EQ(landmarks->GetItem(1, item, kind), 1u);
    item->GetDistances(miles, unitsPerMile);
    // Compared exactly, since the value is a plain zero and not the result of a conversion.
    EXPECT_EQ(miles, 0.0); // a distance without units is none
}

// The projected cases divide 1609.33 by the length of the map unit in meters: 1 gives 1609.33 and
// the foot about 5279.94. The geographic case takes a degree as pi / 180 times the radius, about
// 110000 meters, so a mile is about 0.01463 degrees. Without a reference there is no scale and the
// result is 0.
INSTANTIATE_TEST_SUITE_P(
    SpatialReferences,
    SetupLandmarks,
    testing::Values(LandmarkCase{"ProjectedMeters", 3857, 1609.33},
                    LandmarkCase{"ProjectedFeet", 2263, 1609.33 / 0.3048006096012192},
                    LandmarkCase{"Geographic", 4326,
                                 1609.33 / (std::numbers::pi / 180.0 * 6302535.746439056)},
                    LandmarkCase{"None", 0, 0.0}),
    [](const testing::TestParamInfo<LandmarkCase>& param)
    { return std::string(param.param.name); });

TEST(SetupBuild, LandmarkTableOpensThroughTheSharedDataSources)
{
    NetworkLayout layout = StandardNetwork();
    layout.sources[0].maneuverLandmarks = {Landmark(true, u"Landmarks")};
    TableLayout table;
    table.name = u"Landmarks";
    // The landmark table is offered as a feature class, not as a plain table.
    table.featureClass = true;
    table.fields = {{u"LABEL", host::kFieldString}};
    layout.tables.push_back(table);
    TestNetwork network(layout);
    CMyUnkPtr<CDirSetupI> setup = Build(network);
    ASSERT_TRUE(setup);
    CMyUnkPtr<CLandmarksSetupI> landmarks;
    setup->GetLandmarksSetup(landmarks);
    CMyUnkPtr<CLandmarkSourceI> item;
    std::uint32_t kind = 0;
    landmarks->GetItem(0, item, kind);
    CMyUnkPtr<CTableI> opened;
    // The answer and the pointer are checked separately, because a true answer with an empty table
    // would only fail later, in the code that reads it.
    EXPECT_TRUE(item->GetTable(opened));
    EXPECT_TRUE(opened);
}

// Folds a failed build and absent signposts into 0. The streets made by AddSignposts are numbered
// from 1, so the last number equals the count passed to it.
std::uint32_t SignPostStreets(const CMyUnkPtr<CDirSetupI>& setup)
{
    CMyUnkPtr<CSignPostsI> signPosts;
    if (!setup || !setup->GetSignPosts(signPosts))
        return 0;
    return signPosts->GetLastSequence();
}

// Whether the data sources hold a source of that name, without opening anything.
bool HasDataSource(IDirectionsEngineInitializedData& data, const char16_t* name)
{
    CMyUnkPtr<CDataSourceCollection> sources;
    EXPECT_EQ(data.GetDataSources(sources), S_OK);
    // The check above only records a failure, so an empty pointer has to be caught before it is
    // used.
    if (!sources)
        return false;
    for (std::uint32_t i = 0; i < sources->GetCount(); ++i)
    {
        CMyUnkPtr<CCustomDataSourceI> source;
        // The comparison is exact, including case, so callers pass the name as it is published,
        // such as "SIGNPOSTS".
        if (sources->GetItem(i, source) && std::u16string(source->GetName()) == name)
            return true;
    }
    return false;
}

TEST(SetupSignPosts, OpensTheClassAndTheStreetsAndPublishesSignposts)
{
    NetworkLayout layout = StandardNetwork();
    AddSignposts(layout, 3);
    TestNetwork network(layout);
    // Built without the Build helper, because the test also looks into the data sources that the
    // build fills.
    auto data = NewInitializedData();
    CMyUnkPtr<CDirSetupI> setup;
    ASSERT_EQ(CopySetup(*data, network, setup), S_OK);
    EXPECT_EQ(SignPostStreets(setup), 3u);
    CMyUnkPtr<CSignPostsI> signPosts;
    ASSERT_TRUE(setup->GetSignPosts(signPosts));
    const char16_t* text = nullptr;
    // Shows that the field names arrive under their own indexes, index 4 being the one for
    // "EdgeFrmPos".
    ASSERT_TRUE(signPosts->GetName(4, text));
    EXPECT_EQ(Text(text), u"EdgeFrmPos");
    EXPECT_TRUE(HasDataSource(*data, u"SIGNPOSTS"));
}

TEST(SetupSignPosts, ClassNamedInAFeatureDatasetIsFoundThere)
{
    NetworkLayout layout = StandardNetwork();
    AddSignposts(layout, 2);
    // The name has the form dataset, colon, class. The loop below moves the class into that
    // dataset, so that both parts of the name match something.
    layout.signpostClass = u"Transport:Signposts";
    for (TableLayout& table : layout.tables)
        if (table.name == u"Signposts")
            table.featureDataset = u"Transport";
    TestNetwork network(layout);
    EXPECT_EQ(SignPostStreets(Build(network)), 2u);
}

// A class that cannot be found is not an error: the build succeeds, the setup has no signposts and
// no source is published. A failure while listing the datasets does end the build, as
// SignpostDatasetListFails checks.
TEST(SetupSignPosts, MissingSignpostClassMeansNoSignpostsInsteadOfAnEmptySource)
{
    NetworkLayout layout = StandardNetwork();
    AddSignposts(layout, 2);
    layout.signpostClass = u"Absent:Nowhere";
    TestNetwork network(layout);
    auto data = NewInitializedData();
    CMyUnkPtr<CDirSetupI> setup;
    ASSERT_EQ(CopySetup(*data, network, setup), S_OK);
    CMyUnkPtr<CSignPostsI> signPosts;
    EXPECT_FALSE(setup->GetSignPosts(signPosts));
    // Looking at the setup alone would miss a source that was registered before the class turned
    // out to be absent.
    EXPECT_FALSE(HasDataSource(*data, u"SIGNPOSTS"));
}

TEST(SetupSignPosts, EmptyClassNameAndMissingFaceMeanNoSignposts)
{
    NetworkLayout layout = StandardNetwork();
    AddSignposts(layout, 2);
    layout.signpostClass = u"";
    EXPECT_EQ(SignPostStreets(Build(TestNetwork(layout))), 0u);
    // Starts again from the standard layout, so that the missing interface is the only reason for
    // the second result and not the empty class name of the first.
    layout = StandardNetwork();
    AddSignposts(layout, 2);
    layout.hasSignpostFace = false;
    EXPECT_EQ(SignPostStreets(Build(TestNetwork(layout))), 0u);
}

// Builds twice from layouts that differ only in the table. The second half proves that the first
// found nothing because of the absent table and not because of the settings.
TEST(SetupRoadSplits, TableThatIsNotThereLeavesNoRoadSplits)
{
    NetworkLayout layout = StandardNetwork();
    layout.hasRoadSplitsFace = true;
    layout.roadSplitsTable = u"RoadSplits";
    TestNetwork missing(layout);
    auto data = NewInitializedData();
    CMyUnkPtr<CDirSetupI> setup;
    ASSERT_EQ(CopySetup(*data, missing, setup), S_OK);
    CMyUnkPtr<CRoadSplitsI> roadSplits;
    EXPECT_FALSE(setup->GetRoadSplits(roadSplits));
    EXPECT_FALSE(HasDataSource(*data, u"ROAD_SPLITS"));

    TableLayout table;
    table.name = u"RoadSplits";
    table.fields = {{u"EdgeFID", host::kFieldInteger}};
    layout.tables.push_back(table);
    TestNetwork present(layout);
    // Fresh data for the second build, so that the source found below must have been published by
    // it.
    data = NewInitializedData();
    ASSERT_EQ(CopySetup(*data, present, setup), S_OK);
    EXPECT_TRUE(setup->GetRoadSplits(roadSplits));
    EXPECT_TRUE(HasDataSource(*data, u"ROAD_SPLITS"));
}
} // namespace
