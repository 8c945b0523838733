// The classes a directions run fills, created from parameters filled from ASCII-map solver
// contexts: the points schema by the parameters' inputs, the template shape fields of the
// context's classes, the spatial reference kept or dropped, the workspace and feature-dataset
// forms, the index on "DirectionPointID", and two sets of classes in one GeoPackage as GDAL and
// ogrinfo read them.

#include "engine/EngineOutputClasses.h"

#include "EngineDoubles.h"
#include "OutputTablesFixture.h"
#include "engine/EngineParams.h"
#include "engine/IRVDirectionsEngineParams.h"
#include "host/geodatabase/MemoryWorkspace.h"
#include "host/geodatabase/Set.h"
#include "host/solver/SolverTestSupport.h"
#include "support/platform/RunCommand.h"

#include <algorithm>
#include <string>
#include <vector>

namespace rovadel::host::solvertest
{
namespace
{
using engine::test::GdalDatasetPtr;
using engine_test::ContextInFront;

// Creates the points and lines classes of a directions run from solver contexts and examines what
// was made. A test draws a small network, opens a context, fills engine parameters from it and
// passes them with a container to CreateEngineOutputClasses. The parameters are both input and
// output: they supply the context and an optional output reference, and afterwards they hold the
// two classes, which PointsOf and LinesOf fetch. Tests that read the file with GDAL first set both
// classes in the parameters to null, since these references would otherwise keep the file in use.
class OutputClassesTest : public SolverFixture, public engine::test::OutputTablesFixture
{
  protected:
    ComPtr<IRVDirectionsEngineParams> ParamsOf(ISolverContext* context)
    {
        ComPtr<IRVDirectionsEngineParams> params;
        EXPECT_TRUE(SUCCEEDED(CreateEngineParams(context, u"Driving", params.Put())));
        return params;
    }

    // Returns the result code unchecked, so that tests can also expect refusals. A second call on
    // the same container needs other names than the defaults, because the first two classes are
    // already there.
    HRESULT CreateIn(IUnknown* container,
                     IRVDirectionsEngineParams* params,
                     const char16_t* points = u"Direction Points",
                     const char16_t* lines = u"Direction Lines")
    {
        return CreateEngineOutputClasses(container, com::BstrOwner(points), com::BstrOwner(lines),
                                         params);
    }

    // The getter must succeed even when no class has been set. It then leaves the pointer null,
    // which the refusal tests use to show that nothing was created.
    static ComPtr<IFeatureClass> PointsOf(IRVDirectionsEngineParams* params)
    {
        ComPtr<IFeatureClass> points;
        EXPECT_EQ(S_OK, params->get_DirectionPointsClass(points.Put()));
        return points;
    }
    static ComPtr<IFeatureClass> LinesOf(IRVDirectionsEngineParams* params)
    {
        ComPtr<IFeatureClass> lines;
        EXPECT_EQ(S_OK, params->get_DirectionLinesClass(lines.Put()));
        return lines;
    }

    static bool Has(const std::vector<std::string>& names, const char* name)
    {
        return std::find(names.begin(), names.end(), name) != names.end();
    }

    // The geometry definition of a class's shape field.
    static ComPtr<IGeometryDef> ShapeDefinition(IFeatureClass* features)
    {
        com::BstrOwner name;
        features->get_ShapeFieldName(name.Put());
        std::int32_t index = -1;
        // The shape field is found by the name the class reports, and its position then leads
        // through the field to the geometry definition.
        features->FindField(name.Get(), &index);
        ComPtr<IFields> fields;
        features->get_Fields(fields.Put());
        ComPtr<IField> field;
        fields->get_Field(index, field.Put());
        ComPtr<IGeometryDef> definition;
        field->get_GeometryDef(definition.Put());
        return definition;
    }

    static ComPtr<ISpatialReference> ReferenceOf(IFeatureClass* features)
    {
        ComPtr<ISpatialReference> reference;
        ShapeDefinition(features)->get_SpatialReference(reference.Put());
        return reference;
    }

    // The names of the attribute indexes of a class.
    static std::vector<std::u16string> IndexNames(IFeatureClass* features)
    {
        ComPtr<IIndexes> indexes;
        EXPECT_EQ(S_OK, features->get_Indexes(indexes.Put()));
        std::int32_t count = 0;
        indexes->get_IndexCount(&count);
        std::vector<std::u16string> names;
        for (std::int32_t i = 0; i < count; ++i)
        {
            ComPtr<IIndex> index;
            indexes->get_Index(i, index.Put());
            BSTR name = nullptr;
            index->get_Name(&name);
            names.push_back(TakeText(name));
        }
        return names;
    }
};

TEST_F(OutputClassesTest, ARouteSolveGetsStopFieldsAndBothClassesAreStored)
{
    DrawMainStreetWithSideStreet();
    Open();
    MakeWorkspace(false);
    const auto params = ParamsOf(m_context.Get());
    // The classes are not returned by the call but stored in the parameters, from where the next
    // lines fetch them.
    ASSERT_EQ(S_OK, CreateIn(m_workspace.Get(), params.Get())) << LastGeodatabaseError();
    const auto points = PointsOf(params.Get());
    const auto lines = LinesOf(params.Get());
    ASSERT_TRUE(points && lines);
    const auto pointFields = FieldNames(points.Get());
    // A route solve gives the points stop fields and no facility field. The closest facility test
    // below expects the reverse.
    EXPECT_TRUE(Has(pointFields, "StopID"));
    EXPECT_TRUE(Has(pointFields, "StopOID"));
    EXPECT_FALSE(Has(pointFields, "FacilityID"));
    std::int32_t type = 0;
    points->get_ShapeType(&type);
    EXPECT_EQ(kGeometryPoint, type);
    lines->get_ShapeType(&type);
    EXPECT_EQ(kGeometryPolyline, type);
    EXPECT_EQ(IndexNames(lines.Get()), (std::vector<std::u16string>{u"DirectionPointIDIndex"}));
    // The classes are the workspace's own.
    EXPECT_TRUE(OpenClass(u"Direction Points"));
    EXPECT_TRUE(OpenClass(u"Direction Lines"));
}

TEST_F(OutputClassesTest, AClosestFacilitySolveTakesTheTemplatesOfItsOwnClasses)
{
    DrawMainStreetWithSideStreet();
    // Opens a closest facility context in place of a route context.
    Open(true);
    MakeWorkspace(false);
    const auto params = ParamsOf(m_context.Get());
    // No "Routes" or "Stops" here: "CFRoutes" and "Incidents" are the templates.
    ASSERT_EQ(S_OK, CreateIn(m_workspace.Get(), params.Get())) << LastGeodatabaseError();
    const auto pointFields = FieldNames(PointsOf(params.Get()).Get());
    EXPECT_TRUE(Has(pointFields, "FacilityID"));
    EXPECT_TRUE(Has(pointFields, "IncidentOID"));
    EXPECT_FALSE(Has(pointFields, "StopID"));
}

TEST_F(OutputClassesTest, ARouteSolveWithoutStopsTakesTheShapeOfDepots)
{
    DrawMainStreetWithSideStreet();
    Open();
    MakeWorkspace(false);
    // "Depots": points with z values.
    auto shape = ShapeTemplate(kGeometryPoint);
    ComPtr<IGeometryDef> definition;
    shape->get_GeometryDef(definition.Put());
    // The z flag serves as the marker: if the created points class has it, its shape came from
    // "Depots".
    definition.As<IGeometryDefEdit>()->put_HasZ(VARIANT_TRUE);
    ComPtr<IFieldsEdit> fields;
    ASSERT_EQ(S_OK, CreateFieldsObject(fields.Put()));
    ComPtr<IFieldEdit> oid;
    // An object id and a shape are the only fields this class gets, since only its shape field
    // matters as a template.
    ASSERT_EQ(S_OK, CreateFieldObject(oid.Put()));
    oid->put_Name(com::BstrOwner(u"ObjectID"));
    oid->put_Type(kFieldObjectId);
    fields->AddField(oid.As<IField>().Get());
    fields->AddField(shape.Get());
    ComPtr<IFeatureClass> depots;
    ASSERT_EQ(S_OK, Features()->CreateFeatureClass(com::BstrOwner(u"Depots"), fields.Get(), nullptr,
                                                   nullptr, kFeatureTypeSimple,
                                                   com::BstrOwner(u"Shape"), nullptr,
                                                   depots.Put()))
        << LastGeodatabaseError();

    // This context stands in front of the real one and lets the test replace classes by name. A
    // null entry makes a class count as absent.
    auto context = MakeObject<ContextInFront>(m_context.Get());
    context->classes[u"Stops"] = nullptr;
    context->classes[u"Depots"] = depots.As<IUnknown>();
    const auto params = ParamsOf(m_context.Get());
    // The parameters are first filled from the real context and only then given the substitute,
    // which the creation asks for its template classes.
    ASSERT_EQ(S_OK, params->putref_Context(context.Get()));
    ASSERT_EQ(S_OK, CreateIn(m_workspace.Get(), params.Get())) << LastGeodatabaseError();
    VARIANT_BOOL hasZ = VARIANT_FALSE;
    ShapeDefinition(PointsOf(params.Get()).Get())->get_HasZ(&hasZ);
    EXPECT_EQ(VARIANT_TRUE, hasZ);

    // Neither "Stops" nor "Depots": nothing is created.
    context->classes[u"Depots"] = nullptr;
    // Fresh parameters are needed, because the earlier ones already hold classes and could not
    // show that nothing was created.
    const auto none = ParamsOf(m_context.Get());
    ASSERT_EQ(S_OK, none->putref_Context(context.Get()));
    // The new names rule out that the call fails merely because a class of that name exists.
    EXPECT_EQ(E_UNEXPECTED, CreateIn(m_workspace.Get(), none.Get(), u"P2", u"L2"));
    EXPECT_FALSE(PointsOf(none.Get()));
}

TEST_F(OutputClassesTest, AnOutputReferenceEqualToTheContextsIsDropped)
{
    DrawMainStreetWithSideStreet();
    Open();
    // A memory workspace keeps the reference a class was created with as it was given.
    ComPtr<IWorkspace> memory;
    ASSERT_EQ(S_OK, CreateMemoryWorkspace(memory.Put()));
    ComPtr<ISpatialReference> own;
    ASSERT_EQ(S_OK, m_context->get_SpatialReference(own.Put()));
    // Equal by its own test (the same system) but with another M domain, which a class created
    // with it would keep.
    ComPtr<IClone> copy;
    // A clone is changed, so the context's own reference keeps its M domain and the two can be
    // told apart.
    ASSERT_EQ(S_OK, own.As<IClone>()->Clone(copy.Put()));
    const auto equal = copy.As<ISpatialReference>();
    // The upper bound of 77 marks this copy. If it turned up in a created class, the output
    // reference would have been used instead of dropped.
    ASSERT_EQ(S_OK, equal->SetMDomain(0.0, 77.0));
    auto params = ParamsOf(m_context.Get());
    ASSERT_EQ(S_OK, params->putref_OutputSpatialReference(equal.Get()));
    ASSERT_EQ(S_OK, CreateIn(memory.Get(), params.Get())) << LastGeodatabaseError();
    for (const auto& features : {PointsOf(params.Get()), LinesOf(params.Get())})
    {
        double low = 0.0;
        double high = 0.0;
        ASSERT_EQ(S_OK, ReferenceOf(features.Get())->GetMDomain(&low, &high));
        EXPECT_NE(77.0, high);
    }

    // Another system is the classes' own.
    ComPtr<ISpatialReference> other;
    ASSERT_EQ(S_OK, CreateSpatialReferenceFromEpsg(4326, other.Put()));
    // New parameters carry the second reference, and the class names change because the same
    // memory workspace already holds the first pair.
    params = ParamsOf(m_context.Get());
    ASSERT_EQ(S_OK, params->putref_OutputSpatialReference(other.Get()));
    ASSERT_EQ(S_OK, CreateIn(memory.Get(), params.Get(), u"Points 4326", u"Lines 4326"))
        << LastGeodatabaseError();
    std::int32_t code = 0;
    ReferenceOf(PointsOf(params.Get()).Get())->get_FactoryCode(&code);
    // A reference to a different system is not dropped: the points class reports the code 4326
    // that was asked for.
    EXPECT_EQ(4326, code);
}

TEST_F(OutputClassesTest, AFeatureDatasetGivesItsReferenceAndOtherContainersAreRefused)
{
    DrawMainStreetWithSideStreet();
    Open();
    MakeWorkspace(false);
    auto params = ParamsOf(m_context.Get());
    ASSERT_EQ(S_OK, CreateIn(Dataset().Get(), params.Get())) << LastGeodatabaseError();
    std::int32_t code = 0;
    // The code is read from the created lines class, which must have the reference of its feature
    // dataset.
    ReferenceOf(LinesOf(params.Get()).Get())->get_FactoryCode(&code);
    EXPECT_EQ(32610, code);
    EXPECT_EQ(IndexNames(LinesOf(params.Get()).Get()),
              (std::vector<std::u16string>{u"DirectionPointIDIndex"}));

    params = ParamsOf(m_context.Get());
    ComPtr<ISet> set;
    ASSERT_EQ(S_OK, CreateSetObject(set.Put()));
    // Neither a set nor a solver context is a place where classes can be made, so both give
    // E_NOTIMPL. Null arguments are told apart from this by E_INVALIDARG.
    for (IUnknown* other : {static_cast<IUnknown*>(set.Get()), m_context.As<IUnknown>().Get()})
        EXPECT_EQ(E_NOTIMPL, CreateIn(other, params.Get()));
    EXPECT_FALSE(PointsOf(params.Get()));
    EXPECT_EQ(E_INVALIDARG, CreateIn(nullptr, params.Get()));
    EXPECT_EQ(E_INVALIDARG, CreateIn(m_workspace.Get(), nullptr));
}

// SQLite names indexes per file: a second set of classes in one GeoPackage still gets its index,
// so that the lookups of direction points by id never scan a whole table.
TEST_F(OutputClassesTest, TwoSetsOfClassesInOneGeoPackageEachHaveTheirIndex)
{
    DrawMainStreetWithSideStreet();
    Open();
    MakeWorkspace(true);
    const auto first = ParamsOf(m_context.Get());
    const auto second = ParamsOf(m_context.Get());
    ASSERT_EQ(S_OK, CreateIn(m_workspace.Get(), first.Get())) << LastGeodatabaseError();
    ASSERT_EQ(S_OK, CreateIn(m_workspace.Get(), second.Get(), u"Points Two", u"Lines Two"))
        << LastGeodatabaseError();
    // Both classes report the same plain index name. SQLite allows a name only once per file, so
    // the stored names must differ although the classes do not show it.
    for (const auto& params : {first, second})
        EXPECT_EQ(IndexNames(LinesOf(params.Get()).Get()),
                  (std::vector<std::u16string>{u"DirectionPointIDIndex"}));
    for (const auto& params : {first, second})
    {
        // Both parameter objects must give up their classes before GDAL reopens the file.
        ASSERT_EQ(S_OK, params->putref_DirectionPointsClass(nullptr));
        ASSERT_EQ(S_OK, params->putref_DirectionLinesClass(nullptr));
    }

    {
        // The block closes the GDAL dataset before ogrinfo opens the same file in another process.
        GdalDatasetPtr gdal = ReopenWithGdal();
        ASSERT_TRUE(gdal);
        // Joins each table with its indexes and their columns and returns one row for every index
        // that contains DirectionPointID. A table whose index is missing would not appear, and one
        // with two such indexes would appear twice.
        OGRLayer* rows = gdal->ExecuteSQL(
            "SELECT m.name AS tbl FROM sqlite_master AS m, pragma_index_list(m.name) AS il, "
            "pragma_index_info(il.name) AS ii WHERE m.type = 'table' AND "
            "ii.name = 'DirectionPointID' ORDER BY m.name",
            nullptr, nullptr);
        ASSERT_NE(nullptr, rows);
        std::vector<std::string> tables;
        while (OGRFeature* row = rows->GetNextFeature())
        {
            tables.emplace_back(row->GetFieldAsString("tbl"));
            OGRFeature::DestroyFeature(row);
        }
        // A result set belongs to the dataset that produced it and has to be handed back before
        // that dataset is closed. The table names were copied out beforehand.
        gdal->ReleaseResultSet(rows);
        EXPECT_EQ(tables, (std::vector<std::string>{"Direction Lines", "Lines Two"}));
    }
    const auto run = rovadel::test::RunCommand("ogrinfo -so '" + m_path + "' 'Lines Two'");
    EXPECT_EQ(0, run.code) << run.err;
    EXPECT_EQ("", run.err);
}
// Routes whose geometry carries measures give a lines class that can store them.
TEST_F(OutputClassesTest, LinesOfAMeasuredSolveAreMAware)
{
    DrawMainStreetWithSideStreet();
    Open();
    // The shape with measures has to be chosen before the solve, which creates the routes whose
    // class serves as the template for the lines.
    ASSERT_EQ(S_OK,
              m_solver.As<IRouteSolver>()->put_OutputLines(kOutputShapeTrueWithMeasures));
    // The two stops lie halfway along the streets between the map's points a and b and between c
    // and d.
    Add(u"Stops", Between('a', 'b', 0.5));
    Add(u"Stops", Between('c', 'd', 0.5));
    ASSERT_EQ(S_OK, Solve());
    MakeWorkspace(true);
    const auto params = ParamsOf(m_context.Get());
    ASSERT_EQ(S_OK, CreateIn(m_workspace.Get(), params.Get())) << LastGeodatabaseError();
    // As in the test before, the parameters let go of the classes so that the file can be
    // reopened.
    ASSERT_EQ(S_OK, params->putref_DirectionPointsClass(nullptr));
    ASSERT_EQ(S_OK, params->putref_DirectionLinesClass(nullptr));
    GdalDatasetPtr gdal = ReopenWithGdal();
    ASSERT_TRUE(gdal);
    // Reads the GeoPackage's own table of geometry columns, where m is 0 for a layer without
    // measures.
    OGRLayer* rows = gdal->ExecuteSQL(
        "SELECT table_name, m FROM gpkg_geometry_columns ORDER BY table_name", nullptr, nullptr);
    ASSERT_NE(nullptr, rows);
    std::vector<std::string> measured;
    while (OGRFeature* row = rows->GetNextFeature())
    {
        const std::string table = row->GetFieldAsString("table_name");
        measured.push_back(table + " m=" + std::to_string(row->GetFieldAsInteger("m")));
        OGRFeature::DestroyFeature(row);
    }
    gdal->ReleaseResultSet(rows);
    // Only the lines take over the measures of the routes. The points class remains without them.
    EXPECT_EQ(measured,
              (std::vector<std::string>{"Direction Lines m=1", "Direction Points m=0"}));
}
} // namespace
} // namespace rovadel::host::solvertest
