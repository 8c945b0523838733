/*
 * Gives each test a fresh workspace and the helpers to fill it. SetUp registers the host classes
 * and creates the workspace; CreateFeatureClass and CreateTable then lay out fields made by
 * MakeField, and Insert writes one row through a feature buffer and a cursor. The helpers report
 * failures with EXPECT, because they return values and ASSERT needs a void function, so a test
 * runs on after a failed helper.
 */
#pragma once

// Host geodatabases for the table-layer tests: GeoPackages in GDAL's memory files with tables and
// feature classes made field by field, and rows written through insert cursors.

#include "HostCalls.h"
#include "host/ComObject.h"
#include "host/geodatabase/GeoPackage.h"
#include "host/geometry/GeometryFactory.h"
#include "host/geometry/SpatialReferenceFactory.h"
#include "platform/com/Automation.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <string>
#include <utility>
#include <vector>

namespace rovadel::host::tables_test
{
// An owned BSTR for host calls.
using Bstr = rovadel::network::detail::HostBstr;

// An owned VARIANT.
struct Variant
{
    VARIANT v;
    // The other constructors delegate here, so v is a valid empty VARIANT before they set it and
    // the destructor can clear it in any case.
    Variant() { VariantInit(&v); }
    explicit Variant(std::int32_t i) : Variant()
    {
        v.vt = VT_I4;
        v.lVal = i;
    }
    explicit Variant(double d) : Variant()
    {
        v.vt = VT_R8;
        v.dblVal = d;
    }
    explicit Variant(const char16_t* text) : Variant()
    {
        v.vt = VT_BSTR;
        // SysAllocString copies the text, so the caller's string may go away; VariantClear in the
        // destructor frees the copy.
        v.bstrVal = SysAllocString(text);
    }
    ~Variant() { VariantClear(&v); }
    // VariantCopy duplicates a BSTR, so both objects can free their own. It clears its target
    // first, hence the delegation to Variant(). Value lists passed to Insert depend on this copy,
    // since a vector copies the elements of its initializer list.
    Variant(const Variant& other) : Variant() { VariantCopy(&v, &other.v); }
    Variant& operator=(const Variant&) = delete;
};

inline ComPtr<IField> MakeField(const char16_t* name,
                                std::int32_t type,
                                std::int32_t length = 0,
                                IGeometryDef* definition = nullptr)
{
    ComPtr<IFieldEdit> field;
    EXPECT_EQ(S_OK, CreateFieldObject(field.Put()));
    Bstr n(name);
    field->put_Name(n.Get());
    field->put_Type(type);
    // A length of 0 means none was given, and the field object's own default stays.
    if (length > 0)
        field->put_Length(length);
    if (definition != nullptr)
        field->putref_GeometryDef(definition);
    return field.As<IField>();
}

inline ComPtr<ISpatialReference> Epsg(std::int32_t code)
{
    ComPtr<ISpatialReference> reference;
    EXPECT_EQ(S_OK, CreateSpatialReferenceFromEpsg(code, reference.Put()));
    return reference;
}

// A derived fixture that overrides SetUp has to call this one first: workspace is null until then,
// and the create helpers go through it.
class GeodatabaseFixture : public testing::Test
{
  protected:
    void SetUp() override
    {
        // Runs for each test in the process, so registering a second time has to answer S_OK too.
        ASSERT_EQ(S_OK, RegisterGeometryClasses());
        ASSERT_EQ(S_OK, RegisterGeodatabaseClasses());
        static int serial = 0;
        // The serial number keeps paths apart when a test is repeated or two suites share a test
        // name. The name of a parameterised test contains a slash, as in ".../Ring", so its last
        // part becomes the file name.
        const std::string path = "/vsimem/rovadel_tables_" + std::to_string(++serial) + "_" +
                                 testing::UnitTest::GetInstance()->current_test_info()->name() +
                                 ".gpkg";
        ASSERT_EQ(S_OK, CreateGeoPackageWorkspace(path, workspace.Put())) << LastGeodatabaseError();
    }

    ComPtr<IFeatureWorkspace> Features() { return workspace.As<IFeatureWorkspace>(); }

    // A feature class: ObjectID, Shape of geometryType in reference, then the given fields.
    ComPtr<IFeatureClass> CreateFeatureClass(const char16_t* name,
                                             std::int32_t geometryType,
                                             ISpatialReference* reference,
                                             const std::vector<ComPtr<IField>>& extra,
                                             bool zAware = false)
    {
        ComPtr<IGeometryDefEdit> definition;
        EXPECT_EQ(S_OK, CreateGeometryDef(definition.Put()));
        definition->put_GeometryType(geometryType);
        definition->put_HasZ(zAware ? VARIANT_TRUE : VARIANT_FALSE);
        definition->putref_SpatialReference(reference);
        ComPtr<IFieldsEdit> fields;
        EXPECT_EQ(S_OK, CreateFieldsObject(fields.Put()));
        // The order of the AddField calls fixes the positions Insert takes: ObjectID 0, Shape 1,
        // and the extra fields from 2 on.
        fields->AddField(MakeField(u"ObjectID", kFieldObjectId).Get());
        fields->AddField(
            MakeField(u"Shape", kFieldGeometry, 0, definition.As<IGeometryDef>().Get()).Get());
        for (const ComPtr<IField>& field : extra)
            fields->AddField(field.Get());
        Bstr className(name);
        // Has to match the name of the geometry field added above.
        Bstr shapeName(u"Shape");
        ComPtr<IFeatureClass> featureClass;
        EXPECT_EQ(S_OK, Features()->CreateFeatureClass(
                            className.Get(), fields.As<IFields>().Get(), nullptr, nullptr,
                            kFeatureTypeSimple, shapeName.Get(), nullptr, featureClass.Put()))
            << LastGeodatabaseError();
        return featureClass;
    }

    // A table of the object id and the given fields.
    ComPtr<ITable> CreateTable(const char16_t* name, const std::vector<ComPtr<IField>>& extra)
    {
        // With no shape field, the extra fields start at position 1 here and not at 2.
        ComPtr<IFieldsEdit> fields;
        EXPECT_EQ(S_OK, CreateFieldsObject(fields.Put()));
        fields->AddField(MakeField(u"ObjectID", kFieldObjectId).Get());
        for (const ComPtr<IField>& field : extra)
            fields->AddField(field.Get());
        Bstr tableName(name);
        ComPtr<ITable> table;
        EXPECT_EQ(S_OK, Features()->CreateTable(tableName.Get(), fields.As<IFields>().Get(),
                                                nullptr, nullptr, nullptr, table.Put()))
            << LastGeodatabaseError();
        return table;
    }

    // Inserts a feature with shape (may be null) and values by host position; answers its id.
    static std::int32_t Insert(IFeatureClass* featureClass,
                               IGeometry* shape,
                               const std::vector<std::pair<std::int32_t, Variant>>& values)
    {
        ComPtr<IFeatureBuffer> buffer;
        EXPECT_EQ(S_OK, featureClass->CreateFeatureBuffer(buffer.Put()));
        if (shape != nullptr)
        {
            EXPECT_EQ(S_OK, buffer->putref_Shape(shape));
        }
        // Positions that are not listed stay as the new buffer has them.
        for (const auto& [position, value] : values)
            EXPECT_EQ(S_OK, buffer->put_Value(position, value.v)) << LastGeodatabaseError();
        ComPtr<IFeatureCursor> cursor;
        EXPECT_EQ(S_OK, featureClass->Insert(VARIANT_FALSE, cursor.Put()));
        // Starts empty and receives the new row's object id, which is read back as a 32-bit
        // integer.
        Variant id;
        EXPECT_EQ(S_OK, cursor->InsertFeature(buffer.Get(), &id.v)) << LastGeodatabaseError();
        return id.v.lVal;
    }

    static ComPtr<IGeometry> PointAt(double x, double y, ISpatialReference* reference)
    {
        ComPtr<IGeometry> point;
        // A point is passed as one part with a single vertex, the same nested form that Polyline
        // uses for its parts.
        EXPECT_EQ(S_OK, BuildGeometry(kGeometryPoint, {{Vertex{x, y}}}, false, false, reference,
                                      point.Put()));
        return point;
    }

    // Each inner vector is one part of the line, so two vectors give a polyline of two separate
    // pieces.
    static ComPtr<IGeometry> Polyline(const std::vector<std::vector<Vertex>>& parts,
                                      ISpatialReference* reference,
                                      bool zAware = false,
                                      bool mAware = false)
    {
        ComPtr<IGeometry> line;
        EXPECT_EQ(S_OK,
                  BuildGeometry(kGeometryPolyline, parts, zAware, mAware, reference, line.Put()));
        return line;
    }

    ComPtr<IWorkspace> workspace;
};
} // namespace rovadel::host::tables_test
