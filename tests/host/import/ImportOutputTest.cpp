// What an import writes: every class of the network description, written by the network store's
// write path (insert cursors in load-only mode, field positions resolved once per class), holds
// row by row what a plain writer puts there one row and one field name at a time, for the West
// Oakland and Monaco extracts.

#include "host/GeodatabaseIds.h"
#include "host/geodatabase/GeoPackage.h"
#include "host/geodatabase/Workspace.h"
#include "host/geometry/GeometryFactory.h"
#include "host/geometry/SpatialReferenceFactory.h"
#include "host/import/OsmImport.h"
#include "host/network/NetworkDataset.h"
#include "host/network/NetworkStore.h"
#include "platform/com/ComPtr.h"
#include "platform/win/Crt.h"
#include "support/geodatabase/TableDump.h"

#include <atomic>
#include <cpl_vsi.h>
#include <gtest/gtest.h>
#include <string>

namespace rovadel::host::osm
{
namespace
{
class Text
{
  public:
    explicit Text(std::u16string_view s)
        : m_b(SysAllocStringLen(s.data(), static_cast<std::uint32_t>(s.size())))
    {
    }
    ~Text() { SysFreeString(m_b); }
    Text(const Text&) = delete;
    Text& operator=(const Text&) = delete;
    operator BSTR() const { return m_b; }

  private:
    BSTR m_b;
};

void Ok(HRESULT hr, const char* what) { ASSERT_TRUE(SUCCEEDED(hr)) << what << ": " << hr; }

ComPtr<IField> NewField(std::u16string_view name,
                        std::int32_t type,
                        std::int32_t length = 0,
                        IGeometryDef* definition = nullptr)
{
    ComPtr<IFieldEdit> field;
    CreateFieldObject(field.Put());
    field->put_Name(Text(name));
    field->put_Type(type);
    if (length > 0)
        field->put_Length(length);
    if (definition != nullptr)
        field->putref_GeometryDef(definition);
    return field.As<IField>();
}

// The plain writer: one new row per described row, stored on its own, each value found by its
// field's name.
void WritePlainly(IFeatureWorkspace* workspace,
                  ISpatialReference* reference,
                  const ClassDescription& c)
{
    ComPtr<IFieldsEdit> fields;
    CreateFieldsObject(fields.Put());
    fields->AddField(NewField(u"OBJECTID", kFieldObjectId).Get());
    if (c.shapeType != 0)
    {
        ComPtr<IGeometryDefEdit> definition;
        CreateGeometryDef(definition.Put());
        definition->put_GeometryType(c.shapeType);
        if (reference != nullptr)
            definition->putref_SpatialReference(reference);
        fields->AddField(
            NewField(u"Shape", kFieldGeometry, 0, definition.As<IGeometryDef>().Get()).Get());
    }
    for (const ClassField& f : c.fields)
        fields->AddField(NewField(f.name, f.type, f.length).Get());
    ComPtr<ITable> table;
    if (c.shapeType == 0)
        Ok(workspace->CreateTable(Text(c.name), fields.Get(), nullptr, nullptr, nullptr,
                                  table.Put()),
           "creating a table");
    else
    {
        ComPtr<IFeatureClass> cls;
        Ok(workspace->CreateFeatureClass(Text(c.name), fields.Get(), nullptr, nullptr,
                                         kFeatureTypeSimple, Text(u"Shape"), nullptr, cls.Put()),
           "creating a class");
        table = cls.As<ITable>();
    }
    for (const ClassRow& described : c.rows)
    {
        ComPtr<IRow> row;
        Ok(table->CreateRow(row.Put()), "creating a row");
        if (c.shapeType != 0)
        {
            std::vector<std::vector<Vertex>> parts;
            for (const auto& part : described.parts)
            {
                parts.emplace_back();
                for (const auto& [x, y] : part)
                    parts.back().push_back(Vertex{x, y});
            }
            ComPtr<IGeometry> shape;
            Ok(BuildGeometry(c.shapeType, parts, false, false, reference, shape.Put()),
               "building a shape");
            Ok(row.As<IFeature>()->putref_Shape(shape.Get()), "setting a shape");
        }
        for (const auto& [name, value] : described.values)
        {
            std::int32_t index = -1;
            Ok(table->FindField(Text(name), &index), "finding a field");
            ASSERT_GE(index, 0);
            VARIANT v;
            VariantInit(&v);
            if (const auto* i = std::get_if<std::int32_t>(&value))
            {
                v.vt = VT_I4;
                v.lVal = *i;
            }
            else if (const auto* d = std::get_if<double>(&value))
            {
                v.vt = VT_R8;
                v.dblVal = *d;
            }
            else if (const auto* t = std::get_if<std::u16string>(&value))
            {
                v.vt = VT_BSTR;
                v.bstrVal = SysAllocStringLen(t->data(), static_cast<std::uint32_t>(t->size()));
            }
            else
                v.vt = VT_NULL;
            Ok(row->put_Value(index, v), "writing a value");
            VariantClear(&v);
        }
        Ok(row->Store(), "storing a row");
    }
}

struct OutputCase
{
    const char* name;
    std::string extract;
};

class ImportOutputTest : public testing::TestWithParam<OutputCase>
{
};

TEST_P(ImportOutputTest, ClassesHoldWhatAPlainWriterWrites)
{
    static std::atomic<int> counter{0};
    const std::string run = std::to_string(++counter) + "-" + GetParam().name;
    const std::string imported = "/vsimem/import-output-" + run + ".gpkg";
    const std::string plain = "/vsimem/import-plain-" + run + ".gpkg";
    ImportSummary summary;
    const NetworkDescription description = BuildOsmNetwork(GetParam().extract, {}, summary);
    ImportOsmNetwork(GetParam().extract, imported, {});
    {
        ComPtr<IWorkspace> written;
        ASSERT_EQ(OpenGeoPackageWorkspace(imported, written.Put()), S_OK);
        ComPtr<IWorkspace> reference;
        ASSERT_EQ(CreateGeoPackageWorkspace(plain, reference.Put()), S_OK);
        ComPtr<ISpatialReference> spatial;
        ASSERT_EQ(CreateSpatialReferenceFromText(description.spatialReference, spatial.Put()),
                  S_OK);
        const auto referenceClasses = reference.As<IFeatureWorkspace>();
        const auto writtenClasses = written.As<IFeatureWorkspace>();
        ASSERT_FALSE(description.classes.empty());
        for (const ClassDescription& c : description.classes)
        {
            SCOPED_TRACE(crt::Utf16ToUtf8(c.name));
            WritePlainly(referenceClasses.Get(), spatial.Get(), c);
            ComPtr<ITable> expected;
            ComPtr<ITable> actual;
            referenceClasses->OpenTable(Text(c.name), expected.Put());
            writtenClasses->OpenTable(Text(c.name), actual.Put());
            const std::string expectedText = test::DumpTable(expected.Get());
            EXPECT_EQ(test::DumpTable(actual.Get()), expectedText);
            EXPECT_EQ(std::count(expectedText.begin(), expectedText.end(), '\n'),
                      static_cast<std::ptrdiff_t>(c.rows.size()) + 1);
        }
        // The network tables were written too: the network opens with every edge feature.
        ComPtr<INetworkDataset> dataset;
        EXPECT_EQ(OpenNetworkDataset(written.Get(), dataset.Put()), S_OK) << LastNetworkError();
    }
    VSIUnlink(imported.c_str());
    VSIUnlink(plain.c_str());
}

INSTANTIATE_TEST_SUITE_P(RealExtracts,
                         ImportOutputTest,
                         testing::Values(OutputCase{"WestOakland", ROVADEL_WEST_OAKLAND},
                                         OutputCase{"Monaco", std::string(ROVADEL_HOST_TEST_DATA) +
                                                                  "/monaco.osm.gz"}),
                         [](const testing::TestParamInfo<OutputCase>& param)
                         { return std::string(param.param.name); });
} // namespace
} // namespace rovadel::host::osm
