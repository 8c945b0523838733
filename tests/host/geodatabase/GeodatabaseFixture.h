/*
 * Gives every geodatabase test an empty GeoPackage workspace and the means to fill it, so that a
 * test can write data, reopen the file and compare. Free helpers build the variants, fields and
 * shape definitions that the creating calls take, and the fixture joins them into the Streets
 * class. The usual path is CreateStreets, then LoadStreets, then Reopen, then Where or direct
 * reads. Field positions, street rows and row ids are tied together: the helpers add fields in a
 * fixed order, and the tests use the resulting numbers directly. Creating helpers mostly record a
 * failure and return what they have, so callers check the pointer before using it.
 */
#pragma once

// The fixture of the geodatabase tests: a new GeoPackage on disk (parameter true) or in GDAL's
// memory files (false), the "Streets" feature class with a coded-value domain, and small helpers.

#include "host/ComObject.h"
#include "host/geodatabase/GeoPackage.h"
#include "host/geometry/Envelope.h"
#include "host/geometry/GeometryFactory.h"
#include "host/geometry/PointCollection.h"
#include "host/geometry/SpatialReferenceFactory.h"
#include "platform/com/AutomationOwners.h"
#include "support/platform/BstrText.h"
#include "support/platform/TempFolder.h"

#include <cctype>
#include <cmath>
#include <filesystem>
#include <gtest/gtest.h>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

namespace rovadel::host::gdbtest
{
// Owned BSTR and VARIANT values for the calls.
using Text = com::BstrOwner;
using Owned = com::VariantOwner;

using rovadel::test::TakeText;

// The result owns nothing, so it can be passed as a temporary and needs no VariantClear; the same
// holds for R8 and Date.
inline VARIANT I4(std::int32_t v)
{
    VARIANT x;
    VariantInit(&x);
    x.vt = VT_I4;
    x.lVal = v;
    return x;
}

inline VARIANT R8(double v)
{
    VARIANT x;
    VariantInit(&x);
    x.vt = VT_R8;
    x.dblVal = v;
    return x;
}

// An OLE date counts days from 30 December 1899, with the time of day as the fraction.
inline VARIANT Date(double v)
{
    VARIANT x;
    VariantInit(&x);
    x.vt = VT_DATE;
    x.date = v;
    return x;
}

// Sets value `index` of a row or buffer to a blob of `bytes` (the first failing call's answer).
template <class Row>
HRESULT PutBlob(Row* row, std::int32_t index, std::initializer_list<std::uint8_t> bytes)
{
    ComPtr<IMemoryBlobStream> blob;
    if (const HRESULT hr = CreateMemoryBlobStream(blob.Put()); FAILED(hr))
        return hr;
    blob->ImportFromMemory(bytes.begin(), static_cast<std::uint32_t>(bytes.size()));
    VARIANT data;
    VariantInit(&data);
    // The variant only borrows the stream, which blob releases at the end. Clearing data as well
    // would release a reference it never took.
    data.vt = VT_UNKNOWN;
    data.punkVal = blob.Get();
    return row->put_Value(index, data);
}

// Only what differs from the defaults is set, so a length of 0 or a null domain or definition
// leaves that property as the new field has it.
inline ComPtr<IField> MakeField(const char16_t* name,
                                std::int32_t type,
                                std::int32_t length = 0,
                                IDomain* domain = nullptr,
                                IGeometryDef* def = nullptr)
{
    ComPtr<IFieldEdit> f;
    EXPECT_EQ(S_OK, CreateFieldObject(f.Put()));
    Text n(name);
    f->put_Name(n);
    f->put_Type(type);
    if (length > 0)
        f->put_Length(length);
    if (domain != nullptr)
        f->putref_Domain(domain);
    if (def != nullptr)
        f->putref_GeometryDef(def);
    return f.As<IField>();
}

// The definition of a shape field: type, with heights and measures as asked, in reference.
inline ComPtr<IGeometryDef>
MakeGeometryDef(std::int32_t type, ISpatialReference* reference, bool z = false, bool m = false)
{
    ComPtr<IGeometryDefEdit> def;
    EXPECT_EQ(S_OK, CreateGeometryDef(def.Put()));
    def->put_GeometryType(type);
    // VARIANT_TRUE is -1, so the bool is mapped explicitly and not converted, which would give 1.
    def->put_HasZ(z ? VARIANT_TRUE : VARIANT_FALSE);
    def->put_HasM(m ? VARIANT_TRUE : VARIANT_FALSE);
    def->putref_SpatialReference(reference);
    return def.As<IGeometryDef>();
}

// A feature class's first fields: its object id and its shape of def.
inline ComPtr<IFieldsEdit> MakeShapeFields(IGeometryDef* def,
                                           const char16_t* oid = u"ObjectID",
                                           const char16_t* shape = u"Shape")
{
    ComPtr<IFieldsEdit> fields;
    EXPECT_EQ(S_OK, CreateFieldsObject(fields.Put()));
    // The object id takes position 0 and the shape position 1, so the fields a caller adds start
    // at 2.
    fields->AddField(MakeField(oid, kFieldObjectId).Get());
    fields->AddField(MakeField(shape, kFieldGeometry, 0, nullptr, def).Get());
    return fields;
}

// The values of the street classes, a field of every kind: Name (40, with alias where given),
// Kind (in kinds where given), Length, Opened, Data and Level.
inline void
AddStreetFields(IFieldsEdit* fields, const char16_t* alias = nullptr, IDomain* kinds = nullptr)
{
    // After MakeShapeFields the positions are Name 2, Kind 3, Length 4, Opened 5, Data 6 and Level
    // 7. Loading and reading use these numbers, so a new field belongs at the end.
    auto name = MakeField(u"Name", kFieldString, 40);
    if (alias != nullptr)
    {
        Text text(alias);
        name.As<IFieldEdit>()->put_AliasName(text);
    }
    fields->AddField(name.Get());
    fields->AddField(MakeField(u"Kind", kFieldInteger, 0, kinds).Get());
    fields->AddField(MakeField(u"Length", kFieldDouble).Get());
    fields->AddField(MakeField(u"Opened", kFieldDate).Get());
    fields->AddField(MakeField(u"Data", kFieldBlob).Get());
    fields->AddField(MakeField(u"Level", kFieldSmallInteger).Get());
}

// One street as a straight line from x0, y0 to x1, y1, in the units of the fixture's reference,
// which are metres.
struct StreetRow
{
    const char16_t* name;
    std::int32_t kind;
    double length;
    double x0;
    double y0;
    double x1;
    double y1;
};

// The rows every round trip writes; ids 1 to 5 in this order.
inline const StreetRow kStreets[] = {
    {u"Main Street", 1, 120.0, 0, 0, 100, 0},           {u"North Ramp", 2, 15.5, 100, 0, 100, 50},
    {u"O'Brien Way", 1, 300.0, 100, 50, 400, 50},       {u"Exit 4", 2, 8.0, 400, 50, 400, 60},
    {u"Harbour Road", 1, 42.0, 1000, 1000, 1040, 1000},
};

// The half is exact in binary, so adding whole days to it loses nothing. LoadStreets adds the row
// id, which gives row 3 the date 45003.5.
inline constexpr double kOpened = 45000.5; // 2023-03-15 12:00

class Geodatabase : public ::testing::TestWithParam<bool>
{
  protected:
    void SetUp() override
    {
        // For a parameterised test the suite and test names contain slashes and the parameter's
        // name. Each character that is not a letter, digit or underscore becomes an underscore,
        // which leaves one plain file name per test and storage kind.
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        const std::string name =
            std::string("rovadel_gdb_") + info->test_suite_name() + "_" + info->name();
        std::string safe;
        for (char c : name)
            safe += (std::isalnum(static_cast<unsigned char>(c)) || c == '_') ? c : '_';
        if (GetParam())
        {
            // A folder of its own per run, so concurrent runs of the suite never meet.
            m_folder.emplace();
            m_path = (m_folder->Path() / (safe + ".gpkg")).string();
        }
        else
            m_path = "/vsimem/" + safe + ".gpkg";
        // A fatal failure in SetUp makes GoogleTest skip the test body, so the tests can rely on
        // the workspace and the reference.
        ASSERT_EQ(S_OK, CreateGeoPackageWorkspace(m_path, m_workspace.Put()))
            << LastGeodatabaseError();
        ASSERT_EQ(S_OK, CreateSpatialReferenceFromEpsg(3857, m_reference.Put()));
    }

    void TearDown() override
    {
        // The workspace is let go before the folder, so that it does not hold the file open while
        // the folder is removed. The reset does nothing for memory files.
        m_workspace = nullptr;
        m_folder.reset();
        // Memory files have names of their own per test and go with the process.
    }

    ComPtr<IFeatureWorkspace> Features() { return m_workspace.As<IFeatureWorkspace>(); }

    // A class name of the workspace with "OID" and a shape field "Geometry" of type, with Z and M
    // as asked, in the fixture's reference.
    ComPtr<IFeatureClass> CreateShapeClass(const std::string& name, std::int32_t type, bool z, bool m)
    {
        const ComPtr<IFieldsEdit> fields = MakeShapeFields(
            MakeGeometryDef(type, m_reference.Get(), z, m).Get(), u"OID", u"Geometry");
        // Widens the name char by char, which is right for ASCII names only.
        Text className(std::u16string(name.begin(), name.end()).c_str());
        ComPtr<IFeatureClass> fc;
        EXPECT_EQ(S_OK,
                  Features()->CreateFeatureClass(className, fields.Get(), nullptr, nullptr,
                                                 kFeatureTypeSimple, nullptr, nullptr, fc.Put()))
            << LastGeodatabaseError();
        return fc;
    }

    // "Streets": ObjectID, Shape (polyline), Name (40), Kind (coded), Length, Opened, Data,
    // Level.
    ComPtr<IFeatureClass> CreateStreets(IFeatureDataset* dataset = nullptr)
    {
        ComPtr<ICodedValueDomain> domain;
        EXPECT_EQ(S_OK, CreateCodedValueDomain(domain.Put()));
        auto d = domain.As<IDomain>();
        Text dn(u"StreetKind");
        d->put_Name(dn);
        d->put_FieldType(kFieldInteger);
        Text road(u"Road");
        Text ramp(u"Ramp");
        // The codes match the kind numbers in kStreets: 1 for a road and 2 for a ramp.
        EXPECT_EQ(S_OK, domain->AddCode(I4(1), road));
        EXPECT_EQ(S_OK, domain->AddCode(I4(2), ramp));

        const ComPtr<IFieldsEdit> fields =
            MakeShapeFields(MakeGeometryDef(kGeometryPolyline, m_reference.Get()).Get());
        AddStreetFields(fields.Get(), u"Street name", d.Get());

        Text className(u"Streets");
        Text shapeName(u"Shape");
        ComPtr<IFeatureClass> fc;
        // Both calls take the same arguments, so the class is the same whether it is made inside a
        // feature dataset or directly in the workspace.
        HRESULT hr;
        if (dataset != nullptr)
            hr = dataset->CreateFeatureClass(className, fields.Get(), &ids::CLSID_FeatureObject,
                                             nullptr, kFeatureTypeSimple, shapeName, nullptr,
                                             fc.Put());
        else
            hr = Features()->CreateFeatureClass(className, fields.Get(), &ids::CLSID_FeatureObject,
                                                nullptr, kFeatureTypeSimple, shapeName, nullptr,
                                                fc.Put());
        EXPECT_EQ(S_OK, hr) << LastGeodatabaseError();
        return fc;
    }

    // The index gets a new field object named Kind and not the class's own, so the class has to
    // find its field by name. An assertion that fails here leaves only this helper.
    void AddKindIndex(IFeatureClass* fc)
    {
        ComPtr<IIndexEdit> index;
        ASSERT_EQ(S_OK, CreateIndexObject(index.Put()));
        Text n(u"KindIndex");
        index->put_Name(n);
        ComPtr<IFieldsEdit> fields;
        ASSERT_EQ(S_OK, CreateFieldsObject(fields.Put()));
        fields->AddField(MakeField(u"Kind", kFieldInteger).Get());
        index->putref_Fields(fields.As<IFields>().Get());
        ASSERT_EQ(S_OK, fc->AddIndex(index.As<IIndex>().Get())) << LastGeodatabaseError();
    }

    // Writes kStreets through an insert cursor in load-only mode: mode on, one insert per row,
    // flush, mode off. The class must be new and empty, because the ids are expected to start at
    // 1.
    void LoadStreets(IFeatureClass* fc)
    {
        auto load = ComPtr<IFeatureClass>(fc).As<IClassLoad>();
        ASSERT_TRUE(load);
        ASSERT_EQ(S_OK, load->put_LoadOnlyMode(VARIANT_TRUE));
        ComPtr<IFeatureCursor> cursor;
        ASSERT_EQ(S_OK, fc->Insert(VARIANT_TRUE, cursor.Put()));
        ComPtr<IFeatureBuffer> buffer;
        ASSERT_EQ(S_OK, fc->CreateFeatureBuffer(buffer.Put()));
        std::int32_t expected = 1;
        // One buffer serves all rows. Every value set for one row is set again for the next, so
        // nothing carries over, and Level is never set and stays null.
        for (const StreetRow& s : kStreets)
        {
            ComPtr<IGeometry> line;
            ASSERT_EQ(S_OK,
                      BuildGeometry(kGeometryPolyline, {{Vertex{s.x0, s.y0}, Vertex{s.x1, s.y1}}},
                                    false, false, m_reference.Get(), line.Put()));
            ASSERT_EQ(S_OK, buffer->putref_Shape(line.Get()));
            VARIANT name;
            VariantInit(&name);
            name.vt = VT_BSTR;
            name.bstrVal = SysAllocString(s.name);
            ASSERT_EQ(S_OK, buffer->put_Value(2, name)) << LastGeodatabaseError();
            // Frees the string allocated for this row; put_Value has returned by then, so the
            // buffer has had its chance to copy it.
            VariantClear(&name);
            ASSERT_EQ(S_OK, buffer->put_Value(3, I4(s.kind)));
            ASSERT_EQ(S_OK, buffer->put_Value(4, R8(s.length)));
            ASSERT_EQ(S_OK, buffer->put_Value(5, Date(kOpened + expected)));
            // The zero byte in the middle would expose a blob treated as text and cut short. The
            // last byte is the row id, so row 3 gets 1, 2, 0, 3.
            ASSERT_EQ(S_OK,
                      PutBlob(buffer.Get(), 6, {1, 2, 0, static_cast<std::uint8_t>(expected)}));
            Owned oid;
            ASSERT_EQ(S_OK, cursor->InsertFeature(buffer.Get(), oid.Get()))
                << LastGeodatabaseError();
            ASSERT_EQ(VT_I4, oid->vt);
            // Advances only after the date and the blob have used the number, so all three agree
            // for each row.
            EXPECT_EQ(expected++, oid->lVal);
        }
        ASSERT_EQ(S_OK, cursor->Flush());
        VARIANT_BOOL on = VARIANT_FALSE;
        load->get_LoadOnlyMode(&on);
        EXPECT_EQ(VARIANT_TRUE, on);
        ASSERT_EQ(S_OK, load->put_LoadOnlyMode(VARIANT_FALSE)) << LastGeodatabaseError();
    }

    // Closes the workspace and opens the file again.
    ComPtr<IFeatureClass> Reopen()
    {
        // Let go before the file is opened again, so that values are read back from the file.
        // Callers drop their class pointers first. The result is null where the workspace has no
        // Streets class.
        m_workspace = nullptr;
        EXPECT_EQ(S_OK, OpenGeoPackageWorkspace(m_path, m_workspace.Put()))
            << LastGeodatabaseError();
        Text n(u"streets"); // names compare ignoring case
        ComPtr<IFeatureClass> fc;
        EXPECT_EQ(S_OK, Features()->OpenFeatureClass(n, fc.Put()));
        return fc;
    }

    static std::vector<std::int32_t> Ids(IFeatureCursor* cursor)
    {
        std::vector<std::int32_t> ids;
        ComPtr<IFeature> f;
        // Any answer other than S_OK ends the loop, so a read error shows as a list that is too
        // short.
        while (cursor->NextFeature(f.Put()) == S_OK)
        {
            std::int32_t oid = -1;
            f->get_OID(&oid);
            ids.push_back(oid);
        }
        return ids;
    }

    // Runs one search and returns the ids in cursor order. An empty where clause selects every
    // row, and a postfix such as ORDER BY sets the order. The answer is compared with expect
    // first, and a failed search returns an empty list.
    std::vector<std::int32_t> Where(IFeatureClass* fc,
                                    const char16_t* where,
                                    const char16_t* postfix = u"",
                                    HRESULT expect = S_OK)
    {
        ComPtr<IQueryFilter> filter;
        EXPECT_EQ(S_OK, CreateQueryFilter(filter.Put()));
        Text w(where);
        Text p(postfix);
        filter->put_WhereClause(w);
        filter->put_PostfixClause(p);
        ComPtr<IFeatureCursor> cursor;
        const HRESULT hr = fc->Search(filter.Get(), VARIANT_FALSE, cursor.Put());
        EXPECT_EQ(expect, hr) << LastGeodatabaseError();
        if (FAILED(hr))
            return {};
        return Ids(cursor.Get());
    }

    // Filled only for tests on disk. As the first member it is destroyed last, after the pointers
    // that may keep the file in use.
    std::optional<rovadel::test::TempFolder> m_folder;
    std::string m_path;
    ComPtr<IWorkspace> m_workspace;
    ComPtr<ISpatialReference> m_reference;
};

} // namespace rovadel::host::gdbtest
