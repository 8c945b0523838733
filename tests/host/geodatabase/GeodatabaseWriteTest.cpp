// Writing through the geodatabase: tables without shape, refused values, failures with GDAL's
// message, OLE automation dates, and activation through the class registry.

#include "GeodatabaseFixture.h"
#include "platform/com/ClassFactory.h"
#include "platform/com/ErrorInfo.h"

namespace rovadel::host::gdbtest
{
namespace
{
class GeodatabaseWrites : public Geodatabase
{
};

TEST_P(GeodatabaseWrites, TableWithoutShapeNumbersFromObjectIdAndOrdersByPostfix)
{
    ComPtr<IFieldsEdit> fields;
    ASSERT_EQ(S_OK, CreateFieldsObject(fields.Put()));
    fields->AddField(MakeField(u"OBJECTID", kFieldObjectId).Get());
    fields->AddField(MakeField(u"RouteID", kFieldInteger).Get());
    fields->AddField(MakeField(u"Sequence", kFieldInteger).Get());
    fields->AddField(MakeField(u"DisplayText", kFieldString, 1024).Get());
    Text name(u"DirectionItems");
    ComPtr<ITable> table;
    ASSERT_EQ(S_OK,
              Features()->CreateTable(name, fields.Get(), nullptr, nullptr, nullptr, table.Put()))
        << LastGeodatabaseError();
    ComPtr<ICursor> insert;
    ASSERT_EQ(S_OK, table->Insert(VARIANT_TRUE, insert.Put()));
    ComPtr<IRowBuffer> buffer;
    ASSERT_EQ(S_OK, table->CreateRowBuffer(buffer.Put()));
    const std::int32_t rows[][2] = {{1, 3}, {2, 1}, {1, 1}, {1, 2}, {2, 2}};
    for (const auto& r : rows)
    {
        buffer->put_Value(1, I4(r[0]));
        buffer->put_Value(2, I4(r[1]));
        Owned oid;
        ASSERT_EQ(S_OK, insert->InsertRow(buffer.Get(), oid.Get())) << LastGeodatabaseError();
    }
    Text fieldName(u"Sequence");
    std::int32_t position = -1;
    table->FindField(fieldName, &position);
    EXPECT_EQ(2, position);
    EXPECT_FALSE(table.As<IFeatureClass>()) << "a table without shape is no feature class";

    ComPtr<IQueryFilter> filter;
    CreateQueryFilter(filter.Put());
    Text where(u"RouteID=1");
    Text order(u"ORDER BY Sequence");
    filter->put_WhereClause(where);
    filter->put_PostfixClause(order);
    ComPtr<ICursor> cursor;
    ASSERT_EQ(S_OK, table->Search(filter.Get(), VARIANT_FALSE, cursor.Put()));
    std::vector<std::int32_t> ids;
    ComPtr<IRow> row;
    ComPtr<IRow> previous;
    while (cursor->NextRow(row.Put()) == S_OK)
    {
        EXPECT_NE(previous.Get(), row.Get()) << "a non-recycling cursor hands out new rows";
        std::int32_t oid = 0;
        row->get_OID(&oid);
        ids.push_back(oid);
        previous = row;
    }
    EXPECT_EQ((std::vector<std::int32_t>{3, 4, 1}), ids);
    std::int32_t count = 0;
    ASSERT_EQ(S_OK, table->RowCount(filter.Get(), &count));
    EXPECT_EQ(3, count);
}

// Writes that do not fit a field are refused with a clear error and store nothing.
TEST_P(GeodatabaseWrites, ValuesThatDoNotFitAreRefused)
{
    auto fc = CreateStreets();
    ComPtr<IFeatureBuffer> buffer;
    ASSERT_EQ(S_OK, fc->CreateFeatureBuffer(buffer.Put()));
    VARIANT text;
    VariantInit(&text);
    text.vt = VT_BSTR;
    text.bstrVal = SysAllocString(u"forty-one characters are one too many...!");
    const struct
    {
        const char* what;
        std::int32_t position;
        VARIANT value;
        HRESULT expected;
    } cases[] = {
        {"text too long", 2, text, E_INVALIDARG},
        {"text into an integer", 3, text, DISP_E_TYPEMISMATCH},
        {"fraction into an integer", 3, R8(1.5), DISP_E_TYPEMISMATCH},
        {"beyond a small integer", 7, I4(40000), DISP_E_OVERFLOW},
        {"the object id", 0, I4(7), E_INVALIDARG},
        {"a number as shape", 1, I4(1), DISP_E_TYPEMISMATCH},
        {"no such field", 8, I4(1), E_INVALIDARG},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.expected, buffer->put_Value(c.position, c.value));
        EXPECT_FALSE(LastGeodatabaseError().empty());
    }
    VariantClear(&text);
    // A shape of another kind than the class's.
    ComPtr<IGeometry> point;
    ASSERT_EQ(S_OK, BuildGeometry(kGeometryPoint, {{Vertex{1, 2}}}, false, false, m_reference.Get(),
                                  point.Put()));
    buffer->putref_Shape(point.Get());
    ComPtr<IFeatureCursor> insert;
    fc->Insert(VARIANT_TRUE, insert.Put());
    Owned oid;
    EXPECT_EQ(E_INVALIDARG, insert->InsertFeature(buffer.Get(), oid.Get()));
    std::int32_t count = -1;
    fc->FeatureCount(nullptr, &count);
    EXPECT_EQ(0, count);
}

TEST_P(GeodatabaseWrites, StoreFailureCarriesGdalMessage)
{
    ComPtr<IFieldsEdit> fields;
    CreateFieldsObject(fields.Put());
    fields->AddField(MakeField(u"ObjectID", kFieldObjectId).Get());
    auto required = MakeField(u"Required", kFieldInteger);
    required.As<IFieldEdit>()->put_IsNullable(VARIANT_FALSE);
    fields->AddField(required.Get());
    Text name(u"Strict");
    ComPtr<ITable> table;
    ASSERT_EQ(S_OK,
              Features()->CreateTable(name, fields.Get(), nullptr, nullptr, nullptr, table.Put()));
    ComPtr<IRow> row;
    table->CreateRow(row.Put());
    const HRESULT hr = row->Store();
    EXPECT_EQ(GDB_E_FAILED, hr);
    const std::string message = LastGeodatabaseError();
    EXPECT_NE(std::string::npos, message.find("Strict")) << message;
    EXPECT_NE(std::string::npos, message.find("NOT NULL")) << message;
    ComPtr<IErrorInfo> info;
    ASSERT_EQ(S_OK, GetErrorInfo(0, info.Put()));
    BSTR description = nullptr;
    info->GetDescription(&description);
    EXPECT_NE(std::u16string::npos, TakeText(description).find(u"NOT NULL"));
}

INSTANTIATE_TEST_SUITE_P(Storage, GeodatabaseWrites, ::testing::Values(false, true));

// ---- OLE automation dates -----------------------------------------------------------------------

class OleDates : public Geodatabase
{
};

TEST_P(OleDates, DatesCrossAsOleAutomationDates)
{
    auto fc = CreateStreets();
    auto table = fc.As<ITable>();
    const double dates[] = {0.0, 1.0, 2.25, 36526.0, 45000.75, -1.25, 2958465.5};
    for (double d : dates)
    {
        SCOPED_TRACE(d);
        ComPtr<IRow> row;
        ASSERT_EQ(S_OK, table->CreateRow(row.Put()));
        ASSERT_EQ(S_OK, row->put_Value(5, Date(d))) << LastGeodatabaseError();
        ASSERT_EQ(S_OK, row->Store()) << LastGeodatabaseError();
        std::int32_t oid = 0;
        row->get_OID(&oid);
        ComPtr<IRow> back;
        ASSERT_EQ(S_OK, table->GetRow(oid, back.Put()));
        Owned v;
        back->get_Value(5, v.Get());
        ASSERT_EQ(VT_DATE, v->vt);
        EXPECT_NEAR(d, v->date, 1e-8);
    }
    // 2000-01-01 is day 36526: the where clause sees the same numbers.
    EXPECT_EQ((std::vector<std::int32_t>{4}), Where(fc.Get(), u"Opened = 36526"));
    // A double is taken as an OLE date; text is no date.
    ComPtr<IRow> row;
    table->CreateRow(row.Put());
    EXPECT_EQ(S_OK, row->put_Value(5, R8(36526.5)));
    VARIANT text;
    VariantInit(&text);
    text.vt = VT_BSTR;
    text.bstrVal = SysAllocString(u"2000-01-01");
    EXPECT_EQ(DISP_E_TYPEMISMATCH, row->put_Value(5, text));
    VariantClear(&text);
}

INSTANTIATE_TEST_SUITE_P(Storage, OleDates, ::testing::Values(false, true));

// ---- activation ---------------------------------------------------------------------------------

TEST(GeodatabaseClasses, CreatableThroughTheClassRegistry)
{
    ASSERT_EQ(S_OK, RegisterGeodatabaseClasses());
    const struct
    {
        const char* what;
        CLSID clsid;
        IID iid;
    } classes[] = {
        {"query filter", ids::CLSID_QueryFilter, IidOf<IQueryFilter>()},
        {"spatial filter", ids::CLSID_SpatialFilter, IidOf<ISpatialFilter>()},
        {"field", ids::CLSID_Field, IidOf<IFieldEdit>()},
        {"object-id field", ids::CLSID_Field, IidOf<IObjectIdFieldEdit>()},
        {"fields", ids::CLSID_Fields, IidOf<IFieldsEdit>()},
        {"geometry definition", ids::CLSID_GeometryDef, IidOf<IGeometryDefEdit>()},
        {"coded-value domain", ids::CLSID_CodedValueDomain, IidOf<ICodedValueDomain>()},
        {"domain face", ids::CLSID_CodedValueDomain, IidOf<IDomain>()},
        {"index", ids::CLSID_Index, IidOf<IIndexEdit>()},
        {"memory blob stream", ids::CLSID_MemoryBlobStream, IidOf<IMemoryBlobStream>()},
    };
    for (const auto& c : classes)
    {
        SCOPED_TRACE(c.what);
        ComPtr<IUnknown> object;
        ASSERT_EQ(S_OK, QmCreateInstance(c.clsid, nullptr, CLSCTX_ALL, IidOf<IUnknown>(),
                                         object.PutVoid()));
        EXPECT_EQ(S_OK, OleRun(object.Get()));
        void* face = nullptr;
        ASSERT_EQ(S_OK, object->QueryInterface(c.iid, &face));
        static_cast<IUnknown*>(face)->Release();
    }
    // A query filter is no spatial filter.
    ComPtr<IQueryFilter> plain;
    ASSERT_EQ(S_OK, CreateQueryFilter(plain.Put()));
    EXPECT_FALSE(plain.As<ISpatialFilter>());
}

} // namespace
} // namespace rovadel::host::gdbtest
