// The schemas of "Direction Points", "Direction Lines" and "Directions": classes created in
// GeoPackage files and memory files, in workspaces and feature datasets, their fields in order,
// the flags of the points table, the coded-value domains, and binding to existing classes.

#include "OutputTablesFixture.h"
#include "engine/RVDirectionLinesClass.h"
#include "engine/RVDirectionPointsClass.h"
#include "engine/RVDirectionsClass.h"

#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace rovadel::engine::test
{
namespace
{
// One of the three schemas, made with a name or only to bind.
struct SchemaKind
{
    const char* label;
    // Each call returns a fresh schema, so no field positions carry over from the one that created
    // the class; nullptr is passed when the class is to be bound with Open.
    std::function<std::unique_ptr<RVDirectionClass>(const char16_t* name)> make;
    const char16_t* name;
    // ObjectID and Shape lead each list, so a schema's own fields start at position 2.
    std::vector<std::string> fields; // of the created class, in order
};

// The points schema is made with its three flags off, which is why its list has StopID but no
// facility, incident or OID reference fields. The flag combinations have a test of their own
// further down.
const SchemaKind kSchemas[] = {
    {"Points",
     [](const char16_t* name)
     { return std::make_unique<RVDirectionPointsClass>(name, false, false, false); },
     u"Direction Points",
     {"ObjectID", "Shape", "RouteID", "Sequence", "DirectionPointType", "StopID", "DisplayText",
      "Azimuth", "ArrivalTime", "ArrivalUTCOffset", "Name", "ExitName", "AlternateName",
      "IntersectingName", "BranchName", "TowardName", "Level", "ShortVoiceInstruction",
      "VoiceInstruction"}},
    {"Lines",
     [](const char16_t* name) { return std::make_unique<RVDirectionLinesClass>(name); },
     u"Direction Lines",
     {"ObjectID", "Shape", "DirectionPointID", "RouteID", "DirectionLineType", "Meters", "Minutes",
      "FromLevel", "ToLevel"}},
    {"Directions",
     [](const char16_t* name) { return std::make_unique<RVDirectionsClass>(name); },
     u"Directions",
     {"ObjectID", "Shape", "RouteID", "Name", "TotalMeters", "TotalMinutes", "Directions",
      "StartTime", "EndTime", "StartUTCOffset", "EndUTCOffset", "TotalWaitMinutes",
      "TotalViolationMinutes"}},
};

// Positions come in descriptor order, not in class order, and a descriptor without a stored field
// gives -1. Comparing the whole vector therefore shows a swapped or stale position as well as a
// missing one.
std::vector<std::int32_t> Positions(const RVDirectionClass& schema)
{
    std::vector<std::int32_t> out;
    for (const RVDirectionClassField* f : schema.Descriptors())
        out.push_back(f->Index());
    return out;
}

// Runs once per entry of kPlaces: onDisk is used here to make the workspace, inDataset later by
// the test body when it creates the classes.
class SchemaPlaces : public OutputTablesFixture, public ::testing::TestWithParam<Place>
{
  protected:
    void SetUp() override { MakeWorkspace(GetParam().onDisk); }
};

// All three schemas go into the same GeoPackage, so the test also shows that their classes can
// stand side by side. Each class is checked through the schema that created it, then through a
// nameless schema in the same session, then through another after the file was reopened.
TEST_P(SchemaPlaces, EachSchemaCreatesItsClassAndANamelessSchemaBindsItAgain)
{
    for (const SchemaKind& kind : kSchemas)
    {
        SCOPED_TRACE(kind.label);
        auto schema = kind.make(kind.name);
        ASSERT_EQ(S_OK, Create(*schema, GetParam().inDataset)) << host::LastGeodatabaseError();
        ASSERT_NE(schema->BoundClass(), nullptr);
        EXPECT_EQ(FieldNames(schema->BoundClass()), kind.fields);
        std::int32_t shapeType = 0;
        schema->BoundClass()->get_ShapeType(&shapeType);
        EXPECT_EQ(shapeType, schema->GeometryType());
        // Outside a feature dataset the pointer stays null, so comparing it with inDataset checks
        // both directions.
        ComPtr<host::IFeatureDataset> dataset;
        schema->BoundClass()->get_FeatureDataset(dataset.Put());
        EXPECT_EQ(dataset != nullptr, GetParam().inDataset);

        // Every included descriptor sits at its place in the created class: object id, shape,
        // then the fields in order.
        const std::vector<std::int32_t> created = Positions(*schema);
        // Positions 0 and 1 belong to ObjectID and Shape. The counter moves on only for included
        // descriptors: the points schema has 17 of them here, which take 2 to 18, while its five
        // excluded ones must give -1 without using up a number.
        std::int32_t next = 2;
        for (std::size_t i = 0; i < created.size(); ++i)
            EXPECT_EQ(created[i], schema->Descriptors()[i]->IsIncluded() ? next++ : -1) << i;

        auto again = kind.make(nullptr);
        EXPECT_EQ(again->Name(), nullptr);
        // Open has to find the fields in the stored class by itself, so equal positions mean that
        // it agrees with what creation recorded.
        EXPECT_EQ(S_OK, again->Open(OpenClass(kind.name).Get()));
        EXPECT_EQ(Positions(*again), created);
    }

    // The same after the file was closed and opened again.
    ReopenWorkspace();
    for (const SchemaKind& kind : kSchemas)
    {
        SCOPED_TRACE(kind.label);
        auto schema = kind.make(nullptr);
        ASSERT_EQ(S_OK, schema->Open(OpenClass(kind.name).Get()));
        // Both sides are booleans: an included field must lie behind ObjectID and Shape, and an
        // excluded one, at -1, must not.
        for (const RVDirectionClassField* f : schema->Descriptors())
            EXPECT_EQ(f->Index() > 1, f->IsIncluded()) << Utf8(f->Name());
    }
}

INSTANTIATE_TEST_SUITE_P(Places,
                         SchemaPlaces,
                         ::testing::ValuesIn(kPlaces),
                         [](const auto& p) { return std::string(p.param.label); });

class OutputTables : public OutputTablesFixture, public ::testing::Test
{
  protected:
    // These tests use a memory file; the choice between disk and memory is covered by
    // SchemaPlaces.
    void SetUp() override { MakeWorkspace(false); }

    // Looks the field up by name in the class's own field list, so the result shows what the host
    // stored and not what the schema describes. An unknown name leaves the index negative and
    // gives an empty pointer, which callers must check before use when the field may be absent.
    ComPtr<host::IField> StoredField(host::IFeatureClass* fc, const char16_t* name)
    {
        ComPtr<host::IFields> fields;
        fc->get_Fields(fields.Put());
        const BstrOwner n(name);
        std::int32_t i = -1;
        fields->FindField(n, &i);
        ComPtr<host::IField> field;
        if (i >= 0)
            fields->get_Field(i, field.Put());
        return field;
    }

    // The codes of a domain in stored order, as "code name".
    static std::vector<std::string> Codes(host::IDomain* domain)
    {
        std::vector<std::string> out;
        // A domain that is not a coded-value domain gives an empty list.
        auto coded = ComPtr<host::IDomain>(domain).As<host::ICodedValueDomain>();
        if (!coded)
            return out;
        std::int32_t count = 0;
        coded->get_CodeCount(&count);
        for (std::int32_t i = 0; i < count; ++i)
        {
            VariantOwner value;
            BstrOwner name;
            coded->get_Value(i, value.Get());
            coded->get_Name(i, name.Put());
            VariantOwner asInt;
            // The code is converted to a 32-bit integer before printing, so the text does not
            // depend on the integer type the host hands out. A code 7 named "Seven" becomes "7
            // Seven".
            VariantChangeType(asInt.Get(), value.Get(), 0, VT_I4);
            out.push_back(std::to_string(asInt->lVal) + " " + Utf8(name));
        }
        return out;
    }

    // Domains are asked of the workspace and not of a class, because classes of one workspace
    // share them by name.
    ComPtr<host::IDomain> WorkspaceDomain(const char16_t* name)
    {
        const BstrOwner n(name);
        ComPtr<host::IDomain> domain;
        EXPECT_EQ(S_OK,
                  m_workspace.As<host::IWorkspaceDomains>()->get_DomainByName(n, domain.Put()));
        return domain;
    }
};

// Two choices are tested together. Facility and incident ids replace StopID only when
// closestFacility is set and lookupUsed is not; idFields then adds the matching OID fields, where
// closestFacility alone decides between the stop and the facility and incident pair.
TEST_F(OutputTables, PointsFlagsChooseTheStopFacilityAndIncidentFields)
{
    struct Case
    {
        // The flags stand in the order of the constructor's arguments. The third case shows the
        // mix: with all three set, StopID is held, yet the OID fields are those of facility and
        // incident.
        bool closestFacility, idFields, lookupUsed;
        std::vector<std::string> held;
    } const cases[] = {
        {false, false, false, {"StopID"}},
        {true, false, false, {"FacilityID", "IncidentID"}},
        {true, true, true, {"StopID", "FacilityOID", "IncidentOID"}},
        {false, true, false, {"StopID", "StopOID"}},
        {true, true, false, {"FacilityID", "IncidentID", "FacilityOID", "IncidentOID"}},
    };
    // Only these six depend on the flags. The class's other fields are filtered out below, so held
    // keeps class order and the comparison checks the order of the chosen fields too.
    const std::vector<std::string> choosable = {"StopID",  "FacilityID",  "IncidentID",
                                                "StopOID", "FacilityOID", "IncidentOID"};
    int n = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << c.closestFacility << c.idFields << c.lookupUsed);
        // The cases share one workspace, so each needs its own class name: PointsA, PointsB and so
        // on.
        const std::u16string name =
            u"Points" + std::u16string(1, static_cast<char16_t>(u'A' + n++));
        RVDirectionPointsClass schema(name.c_str(), c.closestFacility, c.idFields, c.lookupUsed);
        ASSERT_EQ(S_OK, Create(schema, false)) << host::LastGeodatabaseError();
        std::vector<std::string> held;
        for (const std::string& f : FieldNames(schema.BoundClass()))
            if (std::find(choosable.begin(), choosable.end(), f) != choosable.end())
                held.push_back(f);
        EXPECT_EQ(held, c.held);
        // The id fields come last, after the voice instructions.
        const auto names = FieldNames(schema.BoundClass());
        // Counts back from the end of the list. With the flags off there are 19 fields and
        // VoiceInstruction is at 19 - 1 - 0 = 18, the last place; with two OID fields behind it,
        // it must be third from the end.
        EXPECT_EQ(std::find(names.begin(), names.end(), "VoiceInstruction") - names.begin(),
                  static_cast<std::ptrdiff_t>(names.size()) - 1 -
                      (c.idFields ? (c.closestFacility ? 2 : 1) : 0));
    }
}

TEST_F(OutputTables, PointFieldsHaveTheirAliasesTypesAndLengths)
{
    RVDirectionPointsClass schema(u"Direction Points", false, false, false);
    ASSERT_EQ(S_OK, Create(schema, false));
    // Reopening makes the host read the field definitions from the file, so the checks below cover
    // what was saved and not what creation left in memory.
    ReopenWorkspace();
    const auto fc = OpenClass(u"Direction Points");
    struct Expected
    {
        const char16_t* name;
        std::int32_t type;
        const char* alias;
        // Compared for text fields only; the 0 of the other types is not checked.
        std::int32_t length;
    } const expected[] = {
        {u"RouteID", host::kFieldInteger, "Route ID", 0},
        {u"Sequence", host::kFieldInteger, "Sequence", 0},
        {u"DirectionPointType", host::kFieldInteger, "Direction Point Type", 0},
        {u"StopID", host::kFieldInteger, "Stop ID", 0},
        {u"DisplayText", host::kFieldString, "Display Text", 1024},
        {u"Azimuth", host::kFieldDouble, "Azimuth", 0},
        {u"ArrivalTime", host::kFieldDate, "Arrival Time", 0},
        {u"ArrivalUTCOffset", host::kFieldDouble, "Arrival Time: Offset from UTC in Minutes", 0},
        {u"Name", host::kFieldString, "Primary Name", 1024},
        {u"ExitName", host::kFieldString, "Highway Exit Name", 0},
        {u"AlternateName", host::kFieldString, "Alternate Name", 0},
        {u"IntersectingName", host::kFieldString, "Intersecting Name", 0},
        {u"BranchName", host::kFieldString, "Signpost Branch Name", 0},
        {u"TowardName", host::kFieldString, "Signpost Toward Name", 0},
        {u"Level", host::kFieldInteger, "Level", 0},
        {u"ShortVoiceInstruction", host::kFieldString, "Short Voice Instruction", 1024},
        {u"VoiceInstruction", host::kFieldString, "Voice Instruction", 1024},
    };
    for (const Expected& e : expected)
    {
        const auto field = StoredField(fc.Get(), e.name);
        // Stops the test here, since the calls below go through the pointer.
        ASSERT_TRUE(field) << Utf8(BstrOwner(e.name));
        SCOPED_TRACE(e.alias);
        std::int32_t type = -1;
        std::int32_t length = -1;
        BstrOwner alias;
        field->get_Type(&type);
        field->get_AliasName(alias.Put());
        EXPECT_EQ(type, e.type);
        EXPECT_EQ(Utf8(alias), e.alias);
        if (e.type == host::kFieldString)
        {
            field->get_Length(&length);
            EXPECT_EQ(length, e.length); // 0: no limit, the host's default
        }
    }
}

TEST_F(OutputTables, DomainsHoldEveryCodeInOrderWithItsLetterCase)
{
    // The two schemas bring one domain each, and both domains are read back after the file was
    // reopened.
    RVDirectionPointsClass points(u"Direction Points", false, false, false);
    RVDirectionLinesClass lines(u"Direction Lines");
    ASSERT_EQ(S_OK, Create(points, false));
    ASSERT_EQ(S_OK, Create(lines, false));
    ReopenWorkspace();

    const auto pointCodes = Codes(WorkspaceDomain(u"DirectionPointType").Get());
    ASSERT_EQ(pointCodes.size(), 46u);
    EXPECT_EQ(pointCodes.front(), "0 Unknown");
    EXPECT_EQ(pointCodes.back(), "1006 Restriction Violation");
    // Starting below zero lets code 0 pass as the first. Demanding a strictly greater code each
    // time rules out duplicates as well as a wrong order.
    int previous = -1;
    for (const std::string& c : pointCodes)
    {
        // stoi stops at the space, so "204 Bear left" gives 204.
        const int code = std::stoi(c);
        EXPECT_GT(code, previous) << c;
        previous = code;
    }
    // The names are not capitalised uniformly: "104 U-Turn" stands beside "203 Left-handed
    // U-turn". The comparison is exact, so a change that evens out the letter case fails here.
    for (const char* c :
         {"204 Bear left", "304 Bear right", "502 Down stairs", "104 U-Turn",
          "203 Left-handed U-turn", "303 Right-handed U-turn", "302 Counter-Clockwise Roundabout",
          "207 Left Turn and immediate Left Turn", "1004 Scaled Cost Barrier Event",
          "154 Pedestrian Ramp"})
        EXPECT_NE(std::find(pointCodes.begin(), pointCodes.end(), c), pointCodes.end()) << c;

    EXPECT_EQ(
        Codes(WorkspaceDomain(u"DirectionLineType").Get()),
        (std::vector<std::string>{"0 Unknown", "1 Segment", "2 Maneuver Segment",
                                  "3 Restriction violation", "4 Scaled Cost Barrier",
                                  "5 Heavy Traffic", "6 Slow Traffic", "7 Moderate Traffic"}));

    // Each coded field of the stored classes carries its domain.
    for (const auto& [cls, field] : {std::pair{u"Direction Points", u"DirectionPointType"},
                                     std::pair{u"Direction Lines", u"DirectionLineType"}})
    {
        ComPtr<host::IDomain> domain;
        StoredField(OpenClass(cls).Get(), field)->get_Domain(domain.Put());
        ASSERT_TRUE(domain);
        BstrOwner name;
        domain->get_Name(name.Put());
        // The domain bears the name of its field. Creation relies on this to find a domain that
        // already exists, as the next test shows.
        EXPECT_EQ(name.View(), std::u16string_view(field));
        std::int32_t fieldType = -1;
        domain->get_FieldType(&fieldType);
        EXPECT_EQ(fieldType, host::kFieldInteger);
    }
}

// The workspace gets its own DirectionPointType domain first, with the single code 7. Creating
// points classes must then neither fail on the taken name nor add the schema's codes to it, so the
// list stays at "7 Seven" after two classes.
TEST_F(OutputTables, AnExistingDomainOfTheFieldsNameIsAttachedUnchanged)
{
    ComPtr<host::ICodedValueDomain> own;
    ASSERT_EQ(S_OK, host::CreateCodedValueDomain(own.Put()));
    const BstrOwner name(u"DirectionPointType");
    own.As<host::IDomain>()->put_Name(name);
    VariantOwner code;
    code.Get()->vt = VT_I4;
    code.Get()->lVal = 7;
    const BstrOwner seven(u"Seven");
    own->AddCode(*code, seven);
    std::int32_t id = 0;
    // The domain must be in the workspace before the first Create, or that call would add the full
    // list under this name.
    ASSERT_EQ(S_OK, m_workspace.As<host::IWorkspaceDomains>()->AddDomain(
                        own.As<host::IDomain>().Get(), &id));

    RVDirectionPointsClass first(u"Points One", false, false, false);
    RVDirectionPointsClass second(u"Points Two", true, true, false);
    ASSERT_EQ(S_OK, Create(first, false)) << host::LastGeodatabaseError();
    ASSERT_EQ(S_OK, Create(second, false)) << host::LastGeodatabaseError();
    EXPECT_EQ(Codes(WorkspaceDomain(u"DirectionPointType").Get()),
              std::vector<std::string>{"7 Seven"});
    for (const char16_t* cls : {u"Points One", u"Points Two"})
    {
        ComPtr<host::IDomain> domain;
        StoredField(OpenClass(cls).Get(), u"DirectionPointType")->get_Domain(domain.Put());
        EXPECT_EQ(Codes(domain.Get()), std::vector<std::string>{"7 Seven"});
        // The binding schema asks for OID fields in both rounds, though "Points One" was created
        // without them. Open still succeeds, so a missing StopOID does not prevent binding, and
        // neither do domain codes other than the schema's own.
        RVDirectionPointsClass bind(nullptr, cls == std::u16string_view(u"Points Two"), true,
                                    false);
        EXPECT_EQ(S_OK, bind.Open(OpenClass(cls).Get()));
    }
}

// The first class lies in the workspace and the second in the feature dataset, yet both use the
// one domain of the workspace. The count of 46 shows that the second creation added no codes.
TEST_F(OutputTables, ASecondPointsClassReusesTheDomainTheFirstCreated)
{
    RVDirectionPointsClass first(u"Points One", false, false, false);
    RVDirectionPointsClass second(u"Points Two", false, false, false);
    ASSERT_EQ(S_OK, Create(first, false));
    ASSERT_EQ(S_OK, Create(second, true)) << host::LastGeodatabaseError();
    EXPECT_EQ(Codes(WorkspaceDomain(u"DirectionPointType").Get()).size(), 46u);
}

TEST_F(OutputTables, AWorkspaceWithoutDomainsGetsCodedFieldsWithoutADomain)
{
    // From here on the workspace does not give out its domain interface, so creation has nowhere
    // to store or look up a domain and must go on without one.
    ASSERT_EQ(S_OK, host::RefuseInterface<host::IWorkspaceDomains>(m_workspace.Get()));
    RVDirectionLinesClass lines(u"Direction Lines");
    ASSERT_EQ(S_OK, Create(lines, false)) << host::LastGeodatabaseError();
    ComPtr<host::IDomain> domain;
    StoredField(lines.BoundClass(), u"DirectionLineType")->get_Domain(domain.Put());
    EXPECT_FALSE(domain);
    // A coded field needs its domain to be bound.
    RVDirectionLinesClass bind(nullptr);
    // The very class that creation has just bound is refused by Open: creation tolerates the
    // missing domain, binding does not.
    EXPECT_EQ(E_FAIL, bind.Open(lines.BoundClass()));
}

// The overload for feature datasets takes no spatial reference, unlike the one for workspaces. A
// dataset that refuses IGeoDataset must end in an error code and leave the schema unbound.
TEST_F(OutputTables, AFeatureDatasetWithoutTheGeographicFaceIsUnexpected)
{
    auto dataset = Dataset();
    ASSERT_EQ(S_OK, host::RefuseInterface<host::IGeoDataset>(dataset.Get()));
    RVDirectionLinesClass lines(u"Direction Lines");
    EXPECT_EQ(E_UNEXPECTED,
              CreateDirectionsFeatureClass(lines, dataset.Get(),
                                           ShapeTemplate(host::kGeometryPolyline).Get()));
    EXPECT_EQ(lines.BoundClass(), nullptr);
}

TEST_F(OutputTables, ACreationTheWorkspaceRefusesKeepsTheSchemaAsItWas)
{
    RVDirectionLinesClass first(u"Direction Lines");
    ASSERT_EQ(S_OK, Create(first, false));
    RVDirectionLinesClass second(u"Direction Lines"); // the name is in use
    EXPECT_EQ(host::GDB_E_EXISTS, Create(second, false));
    EXPECT_EQ(second.BoundClass(), nullptr);
    // One -1 for each of the seven lines fields: the failed creation has recorded no positions.
    EXPECT_EQ(Positions(second), std::vector<std::int32_t>(7, -1));
    // The name is still in use at this point, yet the result is E_INVALIDARG and not GDB_E_EXISTS,
    // so the missing reference and template are noticed before the name is tried.
    EXPECT_EQ(E_INVALIDARG,
              CreateDirectionsFeatureClass(second, Features().Get(), nullptr, nullptr));
}

TEST_F(OutputTables, BindingAPointsSchemaToALineClassFailsAndBindsNothing)
{
    RVDirectionLinesClass lines(u"Direction Lines");
    ASSERT_EQ(S_OK, Create(lines, false));
    RVDirectionPointsClass points(nullptr, false, false, false);
    EXPECT_EQ(E_FAIL, points.Open(lines.BoundClass()));
    // The message speaks of the geometry although the lines class also lacks "Sequence" and other
    // point fields, so the shape type is reported ahead of the fields. ErrorText takes the error
    // information from the thread and must run before another call replaces it.
    EXPECT_EQ(ErrorText(),
              "\"Direction Lines\" holds polylines, not the points of its directions table");
    EXPECT_EQ(points.BoundClass(), nullptr);
    // The points schema has 22 descriptors whatever its flags are: the 17 held with the flags off
    // and the five that the flags can bring in. Excluded ones also count here, with -1.
    EXPECT_EQ(Positions(points), std::vector<std::int32_t>(22, -1));
}

TEST_F(OutputTables, OptionalFieldsMayBeMissing)
{
    // A "Directions" class without the optional time fields, as another tool may have made it.
    RVDirectionsClass full(u"Full");
    ASSERT_EQ(S_OK, Create(full, false));
    ComPtr<host::IFieldsEdit> fields = CreateHostFields();
    ASSERT_TRUE(fields);
    ComPtr<host::IFields> stored;
    full.BoundClass()->get_Fields(stored.Put());
    // Stops after position 6, "Directions", which leaves out the six time fields from StartTime to
    // TotalViolationMinutes.
    for (std::int32_t i = 0; i < 7; ++i) // ObjectID, Shape and the five required fields
    {
        ComPtr<host::IField> f;
        stored->get_Field(i, f.Put());
        ComPtr<host::IClone> copy;
        // A clone is added, so the new field list does not share field objects with the class
        // "Full".
        f.As<host::IClone>()->Clone(copy.Put());
        fields->AddField(copy.As<host::IField>().Get());
    }
    const BstrOwner name(u"Short");
    const BstrOwner shape(u"Shape");
    ComPtr<host::IFeatureClass> shortClass;
    ASSERT_EQ(S_OK, Features()->CreateFeatureClass(name, fields.Get(), nullptr, nullptr,
                                                   host::kFeatureTypeSimple, shape, nullptr,
                                                   shortClass.Put()))
        << host::LastGeodatabaseError();
    RVDirectionsClass bind(nullptr);
    ASSERT_EQ(S_OK, bind.Open(shortClass.Get()));
    // The five required fields keep positions 2 to 6, and each of the six absent ones is -1
    // without making Open fail.
    EXPECT_EQ(Positions(bind), (std::vector<std::int32_t>{2, 3, 4, 5, 6, -1, -1, -1, -1, -1, -1}));
}

// Classes made with GDAL alone, as another program or a copy that loses field domains leaves
// them: the required fields are looked for one by one.
class BindingMadeClasses : public OutputTablesFixture, public ::testing::Test
{
  protected:
    void SetUp() override { MakeWorkspace(true); }

    struct Column
    {
        const char* name;
        OGRFieldType type;
        // A column that names a domain gets it attached; MakeLayer creates the domain first if the
        // file does not have it yet.
        const char* domain; // or null
    };

    // Adds a layer to the file with GDAL (the host's workspace is closed meanwhile).
    void MakeLayer(const char* name, OGRwkbGeometryType geometry, std::vector<Column> columns)
    {
        // The host must let go of the file before GDAL opens it for update. For the same reason,
        // class pointers should be fetched after the last MakeLayer call, since each call replaces
        // the workspace.
        m_workspace = nullptr;
        GDALAllRegister();
        GdalDatasetPtr ds(GDALDataset::Open(m_path.c_str(), GDAL_OF_VECTOR | GDAL_OF_UPDATE));
        ASSERT_TRUE(ds);
        for (const Column& c : columns)
            if (c.domain != nullptr && ds->GetFieldDomain(c.domain) == nullptr)
            {
                // One code is enough, because binding looks for a coded-value domain and not for
                // particular codes.
                std::vector<OGRCodedValue> values(1);
                // The domain object takes over both strings and releases them with GDAL's
                // allocator, so they have to come from CPLStrdup.
                values[0].pszCode = CPLStrdup("1");
                values[0].pszValue = CPLStrdup("One");
                std::string failure;
                ASSERT_TRUE(
                    ds->AddFieldDomain(std::make_unique<OGRCodedFieldDomain>(
                                           c.domain, "", OFTInteger, OFSTNone, std::move(values)),
                                       failure))
                    << failure;
            }
        // Gives the layer the same two leading columns as a class made by the host, so the listed
        // columns start at position 2. The null pointer ends the option list.
        const char* options[] = {"FID=ObjectID", "GEOMETRY_NAME=Shape", nullptr};
        OGRLayer* layer = ds->CreateLayer(name, nullptr, geometry, const_cast<char**>(options));
        ASSERT_NE(layer, nullptr);
        for (const Column& c : columns)
        {
            OGRFieldDefn defn(c.name, c.type);
            if (c.domain != nullptr)
                defn.SetDomainName(c.domain);
            ASSERT_EQ(OGRERR_NONE, layer->CreateField(&defn));
        }
        // Closing the dataset writes the layer out, and this must happen before the host opens the
        // file again.
        ds.reset();
        ReopenWorkspace();
    }

    std::int32_t RowCount(const char16_t* cls)
    {
        // Stays -1 if the call sets nothing, which cannot be mistaken for an empty class.
        std::int32_t count = -1;
        OpenClass(cls)->FeatureCount(nullptr, &count);
        return count;
    }
};

// Each layer breaks one requirement in its own way: a field that is absent, a coded field without
// a domain, and a field of the wrong type. The expected message names the class and the field, so
// it also fixes which field is reported.
TEST_F(BindingMadeClasses, OpenFailsWhenARequiredFieldIsMissing)
{
    MakeLayer("LinesWithoutPointId", wkbMultiLineString,
              {{"RouteID", OFTInteger, nullptr},
               {"DirectionLineType", OFTInteger, "DirectionLineType"},
               {"Meters", OFTReal, nullptr},
               {"Minutes", OFTReal, nullptr}});
    MakeLayer("PointsWithoutDomain", wkbPoint,
              {{"RouteID", OFTInteger, nullptr},
               {"Sequence", OFTInteger, nullptr},
               {"DirectionPointType", OFTInteger, nullptr},
               {"StopID", OFTInteger, nullptr},
               {"DisplayText", OFTString, nullptr},
               {"ArrivalTime", OFTDateTime, nullptr},
               {"Name", OFTString, nullptr}});
    // DisplayText, ArrivalTime and Name are absent as well, but the message must be about the text
    // "Sequence".
    MakeLayer("PointsWithTextSequence", wkbPoint,
              {{"RouteID", OFTInteger, nullptr},
               {"Sequence", OFTString, nullptr},
               {"DirectionPointType", OFTInteger, "DirectionPointType"},
               {"StopID", OFTInteger, nullptr}});

    struct Case
    {
        const char16_t* cls;
        bool points;
        const char* message;
    } const cases[] = {
        {u"LinesWithoutPointId", false,
         "\"LinesWithoutPointId\" has no field \"DirectionPointID\", which a directions table "
         "requires"},
        {u"PointsWithoutDomain", true,
         "\"PointsWithoutDomain\" has a field \"DirectionPointType\" without a coded-value "
         "domain, which a directions table requires"},
        {u"PointsWithTextSequence", true,
         "\"PointsWithTextSequence\" has a field \"Sequence\" that is not an integer field, "
         "which a directions table requires"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.message);
        std::unique_ptr<RVDirectionClass> schema;
        if (c.points)
            schema = std::make_unique<RVDirectionPointsClass>(nullptr, false, false, false);
        else
            schema = std::make_unique<RVDirectionLinesClass>(nullptr);
        EXPECT_EQ(E_FAIL, schema->Open(OpenClass(c.cls).Get()));
        EXPECT_EQ(ErrorText(), c.message);
        EXPECT_EQ(schema->BoundClass(), nullptr);
        EXPECT_EQ(Positions(*schema), std::vector<std::int32_t>(schema->Descriptors().size(), -1));
        // The class can still be opened and counted after the refusal, and no row was added to it.
        EXPECT_EQ(RowCount(c.cls), 0);
    }
}

TEST_F(BindingMadeClasses, LocateFieldsFindsEveryFieldOnItsOwn)
{
    // Without "Sequence": every other field is still found, so nothing but the binding itself
    // depends on the order in which the fields are looked for.
    MakeLayer("NoSequence", wkbPoint,
              {{"RouteID", OFTInteger, nullptr},
               {"DirectionPointType", OFTInteger, "DirectionPointType"},
               {"StopID", OFTInteger, nullptr},
               {"Name", OFTString, nullptr},
               {"Level", OFTInteger, nullptr}});
    RVDirectionPointsClass schema(nullptr, false, false, false);
    ComPtr<host::IFields> fields;
    OpenClass(u"NoSequence")->get_Fields(fields.Put());
    // S_FALSE reports that something required was not found, while the positions of the fields
    // that were found are kept. This differs from Open, which leaves nothing bound on failure.
    EXPECT_EQ(S_FALSE, schema.LocateFields(fields.Get()));
    EXPECT_EQ(schema.Field(RVDirectionPointsClass::kRouteID).Index(), 2);
    EXPECT_EQ(schema.Field(RVDirectionPointsClass::kSequence).Index(), -1);
    EXPECT_EQ(schema.Field(RVDirectionPointsClass::kDirectionPointType).Index(), 3);
    EXPECT_EQ(schema.Field(RVDirectionPointsClass::kStopID).Index(), 4);
    EXPECT_EQ(schema.Field(RVDirectionPointsClass::kName).Index(), 5);
    EXPECT_EQ(schema.Field(RVDirectionPointsClass::kLevel).Index(), 6);
    // An absent field gives -1 even though fields listed after it in the schema, such as Name and
    // Level, were found.
    EXPECT_EQ(schema.Field(RVDirectionPointsClass::kDisplayText).Index(), -1);
}

TEST_F(BindingMadeClasses, AFailedBindingLeavesTheEarlierBindingAsItWas)
{
    MakeLayer("Good", wkbMultiLineString,
              {{"DirectionPointID", OFTInteger, nullptr},
               {"RouteID", OFTInteger, nullptr},
               {"DirectionLineType", OFTInteger, "DirectionLineType"},
               {"Minutes", OFTReal, nullptr}});
    // The first two columns are swapped compared with "Good", and the line type is absent. Had
    // Open stored positions while still searching, RouteID would now be at 2 and DirectionPointID
    // at 3, and the comparison at the end would fail.
    MakeLayer("Bad", wkbMultiLineString,
              {{"RouteID", OFTInteger, nullptr},
               {"DirectionPointID", OFTInteger, nullptr},
               {"Meters", OFTReal, nullptr}});
    RVDirectionLinesClass schema(nullptr);
    const auto good = OpenClass(u"Good");
    ASSERT_EQ(S_OK, schema.Open(good.Get()));
    const auto before = Positions(schema);
    // In descriptor order, Meters is absent and gives -1, so Minutes moves up to position 5; the
    // two level fields are absent too. None of the three is needed for binding.
    EXPECT_EQ(before, (std::vector<std::int32_t>{2, 3, 4, -1, 5, -1, -1}));
    EXPECT_EQ(E_FAIL, schema.Open(OpenClass(u"Bad").Get()));
    // The schema must still point to the same class object, not merely to one with equal fields.
    EXPECT_EQ(schema.BoundClass(), good.Get());
    EXPECT_EQ(Positions(schema), before);
}
} // namespace
} // namespace rovadel::engine::test
