// Memory tables against GeoPackage tables: one table of query cases (where clauses, id lists,
// envelopes, orders) and one of writes run against both kinds of the same "Streets" class, each
// answer checked against its expected value; and both kinds read back row by row alike.

#include "GeodatabaseFixture.h"
#include "geodatabase/MemoryTable.h"
#include "host/geodatabase/MemoryWorkspace.h"
#include "host/geodatabase/RowText.h"
#include "host/geometry/Point.h"
#include "host/geometry/PointCollection.h"
#include "platform/win/Crt.h"
#include "support/geodatabase/TableDump.h"

#include <algorithm>
#include <atomic>
#include <cpl_vsi.h>

namespace rovadel::host::gdbtest
{
namespace
{
enum class Kind
{
    GeoPackage,
    Memory
};

std::string KindName(Kind kind) { return kind == Kind::Memory ? "Memory" : "GeoPackage"; }

// A workspace of either kind with "Streets" loaded (ids 1 to 5 of kStreets), and a sixth row added
// and deleted again, so that the next id is 7.
class Streets
{
  public:
    explicit Streets(Kind kind)
    {
        static std::atomic<int> counter{0};
        if (kind == Kind::Memory)
            EXPECT_EQ(S_OK, CreateMemoryWorkspace(m_workspace.Put()));
        else
        {
            m_path = "/vsimem/memory-table-test-" + std::to_string(++counter) + ".gpkg";
            EXPECT_EQ(S_OK, CreateGeoPackageWorkspace(m_path, m_workspace.Put()));
        }
        EXPECT_EQ(S_OK, CreateSpatialReferenceFromEpsg(3857, m_reference.Put()));
        Create();
        Load();
        ComPtr<IFeature> extra;
        EXPECT_EQ(S_OK, m_class->CreateFeature(extra.Put()));
        EXPECT_EQ(S_OK, extra->Store());
        EXPECT_EQ(S_OK, extra->Delete());
    }
    ~Streets()
    {
        m_class = nullptr;
        m_workspace = nullptr;
        if (!m_path.empty())
            VSIUnlink(m_path.c_str());
    }
    Streets(const Streets&) = delete;
    Streets& operator=(const Streets&) = delete;

    IFeatureClass* Class() const { return m_class.Get(); }
    ISpatialReference* Reference() const { return m_reference.Get(); }
    IWorkspace* Workspace() const { return m_workspace.Get(); }

  private:
    void Create()
    {
        const ComPtr<IFieldsEdit> fields =
            MakeShapeFields(MakeGeometryDef(kGeometryPolyline, m_reference.Get()).Get());
        AddStreetFields(fields.Get());
        fields->AddField(MakeField(u"Ratio", kFieldSingle).Get());
        Text className(u"Streets");
        Text shapeName(u"Shape");
        EXPECT_EQ(S_OK, m_workspace.As<IFeatureWorkspace>()->CreateFeatureClass(
                            className, fields.Get(), &ids::CLSID_FeatureObject, nullptr,
                            kFeatureTypeSimple, shapeName, nullptr, m_class.Put()))
            << LastGeodatabaseError();
    }

    void Load()
    {
        auto load = m_class.As<IClassLoad>();
        ASSERT_TRUE(load);
        ASSERT_EQ(S_OK, load->put_LoadOnlyMode(VARIANT_TRUE));
        ComPtr<IFeatureCursor> cursor;
        ASSERT_EQ(S_OK, m_class->Insert(VARIANT_TRUE, cursor.Put()));
        std::int32_t expected = 1;
        for (const StreetRow& s : kStreets)
        {
            ComPtr<IFeatureBuffer> buffer;
            ASSERT_EQ(S_OK, m_class->CreateFeatureBuffer(buffer.Put()));
            ComPtr<IGeometry> line;
            ASSERT_EQ(S_OK,
                      BuildGeometry(kGeometryPolyline, {{Vertex{s.x0, s.y0}, Vertex{s.x1, s.y1}}},
                                    false, false, m_reference.Get(), line.Put()));
            ASSERT_EQ(S_OK, buffer->putref_Shape(line.Get()));
            Owned name;
            name.Get()->vt = VT_BSTR;
            name.Get()->bstrVal = SysAllocString(s.name);
            ASSERT_EQ(S_OK, buffer->put_Value(2, *name));
            ASSERT_EQ(S_OK, buffer->put_Value(3, I4(s.kind)));
            ASSERT_EQ(S_OK, buffer->put_Value(4, R8(s.length)));
            // A time of day with a fraction of a millisecond: kept to the millisecond.
            ASSERT_EQ(S_OK, buffer->put_Value(5, Date(kOpened + expected + 0.123456789)));
            ASSERT_EQ(S_OK,
                      PutBlob(buffer.Get(), 6, {1, 2, 0, static_cast<std::uint8_t>(expected)}));
            if (expected % 2 == 1)
            {
                ASSERT_EQ(S_OK, buffer->put_Value(7, I4(expected)));
            }
            ASSERT_EQ(S_OK, buffer->put_Value(8, R8(1.0 / 3.0 * expected)));
            Owned oid;
            ASSERT_EQ(S_OK, cursor->InsertFeature(buffer.Get(), oid.Get()));
            ASSERT_EQ(VT_I4, oid->vt);
            EXPECT_EQ(expected++, oid->lVal);
        }
        ASSERT_EQ(S_OK, cursor->Flush());
        ASSERT_EQ(S_OK, load->put_LoadOnlyMode(VARIANT_FALSE));
    }

    std::string m_path;
    ComPtr<IWorkspace> m_workspace;
    ComPtr<ISpatialReference> m_reference;
    ComPtr<IFeatureClass> m_class;
};

std::vector<std::int32_t> Ids(IFeatureCursor* cursor)
{
    std::vector<std::int32_t> ids;
    ComPtr<IFeature> f;
    while (cursor->NextFeature(f.Put()) == S_OK)
    {
        std::int32_t oid = -1;
        f->get_OID(&oid);
        ids.push_back(oid);
    }
    return ids;
}

// ---- queries
// --------------------------------------------------------------------------------------

struct QueryCase
{
    const char* name;
    const char16_t* where;
    const char16_t* postfix;
    bool window; // with the envelope below
    double xmin, ymin, xmax, ymax;
    HRESULT result;
    std::vector<std::int32_t> ids;
};

const QueryCase kQueries[] = {
    {"All", u"", u"", false, 0, 0, 0, 0, S_OK, {1, 2, 3, 4, 5}},
    {"Equal", u"Kind = 2", u"", false, 0, 0, 0, 0, S_OK, {2, 4}},
    {"QuotedInList", u"\"Kind\" IN (2, 7, 2)", u"", false, 0, 0, 0, 0, S_OK, {2, 4}},
    {"ObjectIds", u"\"ObjectID\" IN (5, 3, 1, 6)", u"", false, 0, 0, 0, 0, S_OK, {1, 3, 5}},
    {"AndOr",
     u"Kind = 1 AND (Length > 100 OR Name = 'Exit 4') AND ObjectID <> 1",
     u"",
     false,
     0,
     0,
     0,
     0,
     S_OK,
     {3}},
    {"QuoteInText", u"Name = 'O''Brien Way'", u"", false, 0, 0, 0, 0, S_OK, {3}},
    {"NotIn", u"kind NOT IN (2) and length >= 100", u"", false, 0, 0, 0, 0, S_OK, {1, 3}},
    {"NullMatchesNothing", u"Level <> 3", u"", false, 0, 0, 0, 0, S_OK, {1, 5}},
    {"Dates", u"Opened > 45003.6", u"", false, 0, 0, 0, 0, S_OK, {3, 4, 5}},
    {"Singles", u"Ratio < 1", u"", false, 0, 0, 0, 0, S_OK, {1, 2}},
    {"TextOrder", u"Name > 'N'", u"", false, 0, 0, 0, 0, S_OK, {2, 3}},
    {"OrderDescending", u"", u"ORDER BY Length DESC", false, 0, 0, 0, 0, S_OK, {3, 1, 5, 2, 4}},
    {"OrderTwoKeys", u"", u"order by Kind, Name desc", false, 0, 0, 0, 0, S_OK, {3, 1, 5, 2, 4}},
    {"OrderNullsFirst", u"", u"ORDER BY Level", false, 0, 0, 0, 0, S_OK, {2, 4, 1, 3, 5}},
    {"Envelope", u"", u"", true, 90, -10, 150, 55, S_OK, {1, 2, 3}},
    {"EnvelopeAndWhere", u"Kind = 2", u"", true, 90, -10, 150, 55, S_OK, {2}},
    // A window no vertex lies in that a line crosses selects the line.
    {"EnvelopeCrossedOnly", u"", u"", true, 200, 40, 210, 60, S_OK, {3}},
    // A window inside a line's envelope that the line passes by selects nothing.
    {"EnvelopeBesideTheLine", u"", u"", true, 1010, 1001, 1020, 1005, S_OK, {}},
    {"EnvelopeOrdered", u"", u"ORDER BY Length", true, 0, -1, 1100, 1100, S_OK, {4, 2, 5, 1, 3}},
    {"UnknownField", u"Colour = 1", u"", false, 0, 0, 0, 0, GDB_E_INVALID_WHERE, {}},
    {"NoSql", u"Kind = 1; DROP TABLE Streets", u"", false, 0, 0, 0, 0, GDB_E_INVALID_WHERE, {}},
    {"BadPostfix", u"", u"GROUP BY Kind", false, 0, 0, 0, 0, GDB_E_INVALID_WHERE, {}},
};

class MemoryTableQueries : public testing::TestWithParam<std::tuple<Kind, QueryCase>>
{
};

TEST_P(MemoryTableQueries, AnswerAsExpected)
{
    const auto& [kind, c] = GetParam();
    Streets streets(kind);
    ComPtr<IQueryFilter> filter;
    if (c.window)
    {
        ComPtr<ISpatialFilter> spatial;
        ASSERT_EQ(S_OK, CreateSpatialFilter(spatial.Put()));
        ComPtr<IEnvelope> box = NewEnvelope();
        box->PutCoords(c.xmin, c.ymin, c.xmax, c.ymax);
        box->putref_SpatialReference(streets.Reference());
        spatial->putref_Geometry(box.Get());
        filter = spatial.As<IQueryFilter>();
    }
    else
        ASSERT_EQ(S_OK, CreateQueryFilter(filter.Put()));
    Text where(c.where);
    Text postfix(c.postfix);
    filter->put_WhereClause(where);
    filter->put_PostfixClause(postfix);
    ComPtr<IFeatureCursor> cursor;
    ASSERT_EQ(c.result, streets.Class()->Search(filter.Get(), VARIANT_FALSE, cursor.Put()))
        << LastGeodatabaseError();
    std::int32_t count = -1;
    EXPECT_EQ(c.result, streets.Class()->FeatureCount(filter.Get(), &count));
    if (FAILED(c.result))
        return;
    EXPECT_EQ(c.ids, Ids(cursor.Get()));
    EXPECT_EQ(static_cast<std::int32_t>(c.ids.size()), count);
}

INSTANTIATE_TEST_SUITE_P(
    BothKinds,
    MemoryTableQueries,
    testing::Combine(testing::Values(Kind::GeoPackage, Kind::Memory), testing::ValuesIn(kQueries)),
    [](const testing::TestParamInfo<std::tuple<Kind, QueryCase>>& param)
    { return KindName(std::get<0>(param.param)) + "_" + std::get<1>(param.param).name; });

// ---- writes and reads --------------------------------------------------------------------------

class MemoryTableKinds : public testing::TestWithParam<Kind>
{
};

TEST_P(MemoryTableKinds, IdListsKeepTheirOrderAndLeaveOutMissingIds)
{
    Streets streets(GetParam());
    SAFEARRAY* array = SafeArrayCreateVector(VT_I4, 0, 4);
    const std::int32_t wanted[] = {5, 99, 6, 1};
    for (std::int32_t i = 0; i < 4; ++i)
        SafeArrayPutElement(array, &i, const_cast<std::int32_t*>(&wanted[i]));
    VARIANT list;
    VariantInit(&list);
    list.vt = VT_ARRAY | VT_I4;
    list.parray = array;
    ComPtr<IFeatureCursor> byIds;
    ASSERT_EQ(S_OK, streets.Class()->GetFeatures(list, VARIANT_FALSE, byIds.Put()));
    EXPECT_EQ((std::vector<std::int32_t>{5, 1}), Ids(byIds.Get()));
    VariantClear(&list);
    ComPtr<IFeatureCursor> one;
    ASSERT_EQ(S_OK, streets.Class()->GetFeatures(I4(3), VARIANT_TRUE, one.Put()));
    EXPECT_EQ((std::vector<std::int32_t>{3}), Ids(one.Get()));
    VARIANT text;
    VariantInit(&text);
    text.vt = VT_BSTR;
    text.bstrVal = SysAllocString(u"1");
    ComPtr<IFeatureCursor> refused;
    EXPECT_EQ(E_INVALIDARG, streets.Class()->GetFeatures(text, VARIANT_FALSE, refused.Put()));
    VariantClear(&text);
}

TEST_P(MemoryTableKinds, ObjectIdsStayDenseAndAreNeverGivenTwice)
{
    Streets streets(GetParam());
    ComPtr<IFeature> missing;
    EXPECT_EQ(GDB_E_ROW_NOT_FOUND, streets.Class()->GetFeature(6, missing.Put()));
    ComPtr<IFeature> added;
    ASSERT_EQ(S_OK, streets.Class()->CreateFeature(added.Put()));
    std::int32_t oid = 0;
    added->get_OID(&oid);
    EXPECT_EQ(-1, oid);
    ASSERT_EQ(S_OK, added->Store());
    added->get_OID(&oid);
    EXPECT_EQ(7, oid);
    ComPtr<IRandomAccessTable> random;
    ASSERT_EQ(S_OK, streets.Class()->QueryInterface(IidOf<IRandomAccessTable>(), random.PutVoid()));
    ComPtr<IRandomAccessReader> reader;
    ASSERT_EQ(S_OK, random->CreateReader(nullptr, VARIANT_FALSE, reader.Put()));
    ComPtr<IRow> row;
    EXPECT_EQ(S_FALSE, reader->GetRow(6, row.Put()));
    EXPECT_EQ(S_OK, reader->GetRow(7, row.Put()));
    std::int32_t count = 0;
    streets.Class()->FeatureCount(nullptr, &count);
    EXPECT_EQ(6, count);
}

TEST_P(MemoryTableKinds, AShapeReadAloneIsACopyOfWhatItsFeatureAnswers)
{
    Streets streets(GetParam());
    ComPtr<IFeature> bare;
    ASSERT_EQ(S_OK, streets.Class()->CreateFeature(bare.Put()));
    ASSERT_EQ(S_OK, bare->Store()) << "feature 7, without shape";
    ComPtr<IFeatureShapeReader> reader;
    ASSERT_EQ(S_OK,
              streets.Class()->QueryInterface(IidOf<IFeatureShapeReader>(), reader.PutVoid()));
    for (std::int32_t oid = 1; oid <= 5; ++oid)
    {
        SCOPED_TRACE(oid);
        ComPtr<IFeature> feature;
        ASSERT_EQ(S_OK, streets.Class()->GetFeature(oid, feature.Put()));
        ComPtr<IGeometry> answered;
        ASSERT_EQ(S_OK, feature->get_Shape(answered.Put()));
        ComPtr<IGeometry> read;
        ASSERT_EQ(S_OK, reader->ReadShape(oid, read.Put()));
        ASSERT_TRUE(read);
        VARIANT_BOOL equal = VARIANT_FALSE;
        ASSERT_EQ(S_OK, read.As<IClone>()->IsEqual(answered.As<IClone>().Get(), &equal));
        EXPECT_EQ(VARIANT_TRUE, equal) << "the same vertices, awareness and reference";
        EXPECT_NE(read.Get(), answered.Get());

        // The reader's own copy: moving its first vertex changes neither the stored shape nor
        // the next read.
        ComPtr<IPoint> first;
        ASSERT_EQ(S_OK, read.As<IPointCollection>()->get_Point(0, first.Put()));
        first->PutCoords(-7.0, -7.0);
        ASSERT_EQ(S_OK, read.As<IPointCollection>()->UpdatePoint(0, first.Get()));
        ComPtr<IGeometry> again;
        ASSERT_EQ(S_OK, reader->ReadShape(oid, again.Put()));
        ASSERT_EQ(S_OK, again.As<IClone>()->IsEqual(answered.As<IClone>().Get(), &equal));
        EXPECT_EQ(VARIANT_TRUE, equal);
    }
    ComPtr<IGeometry> none;
    EXPECT_EQ(S_OK, reader->ReadShape(7, none.Put()));
    EXPECT_FALSE(none) << "a feature without shape answers none";
    for (std::int32_t missing : {6, 99, 0, -1})
    {
        SCOPED_TRACE(missing);
        ComPtr<IGeometry> shape;
        EXPECT_EQ(GDB_E_ROW_NOT_FOUND, reader->ReadShape(missing, shape.Put()));
        EXPECT_FALSE(shape);
        EXPECT_NE(std::string::npos, LastGeodatabaseError().find("has no feature"));
    }
    EXPECT_EQ(E_POINTER, reader->ReadShape(1, nullptr));
}

TEST_P(MemoryTableKinds, WritesAreCheckedAndConvertedAlike)
{
    Streets streets(GetParam());
    ComPtr<IFeature> f;
    ASSERT_EQ(S_OK, streets.Class()->GetFeature(2, f.Put()));
    EXPECT_EQ(E_INVALIDARG, f->put_Value(0, I4(9))) << "the object id is given by the store";
    EXPECT_EQ(DISP_E_TYPEMISMATCH, f->put_Value(3, R8(1.5)));
    EXPECT_EQ(DISP_E_OVERFLOW, f->put_Value(7, I4(40000)));
    Owned longText;
    longText.Get()->vt = VT_BSTR;
    longText.Get()->bstrVal = SysAllocString(u"A name far longer than the forty characters it may");
    EXPECT_EQ(E_INVALIDARG, f->put_Value(2, *longText));
    Owned number;
    number.Get()->vt = VT_BSTR;
    number.Get()->bstrVal = SysAllocString(u"12");
    EXPECT_EQ(S_OK, f->put_Value(3, *number)) << "a numeric text goes into a number field";
    EXPECT_EQ(S_OK, f->put_Value(2, R8(2.5))) << "a number goes into a text field";
    EXPECT_EQ(S_OK, f->put_Value(4, Owned().operator*()));
    ComPtr<IGeometry> point;
    ASSERT_EQ(S_OK, BuildGeometry(kGeometryPoint, {{Vertex{1, 2}}}, false, false,
                                  streets.Reference(), point.Put()));
    ASSERT_EQ(S_OK, f->putref_Shape(point.Get()));
    EXPECT_EQ(E_INVALIDARG, f->Store()) << "a point is no shape of a polyline class";
    ASSERT_EQ(S_OK, f->putref_Shape(nullptr));
    ASSERT_EQ(S_OK, f->Store());
    ComPtr<IFeature> again;
    ASSERT_EQ(S_OK, streets.Class()->GetFeature(2, again.Put()));
    Owned kind;
    Owned name;
    Owned length;
    again->get_Value(3, kind.Put());
    again->get_Value(2, name.Put());
    again->get_Value(4, length.Put());
    ASSERT_EQ(VT_I4, kind->vt);
    EXPECT_EQ(12, kind->lVal);
    ASSERT_EQ(VT_BSTR, name->vt);
    EXPECT_EQ(u"2.5", TakeText(SysAllocString(name->bstrVal)));
    EXPECT_EQ(VT_NULL, length->vt);
    ComPtr<IGeometry> shape;
    ASSERT_EQ(S_OK, again->get_Shape(shape.Put()));
    EXPECT_FALSE(shape);
}

TEST_P(MemoryTableKinds, ABufferOfAnotherClassIsReadByPositionAndCheckedAsTheClassChecksItsOwn)
{
    // Guards the GeoPackage insert cursor taking a buffer of another of its classes for one of
    // its own: the other class's feature was stored unchecked, a text in a whole-number field
    // as 0.
    Streets streets(GetParam());
    const ComPtr<IFieldsEdit> fields =
        MakeShapeFields(MakeGeometryDef(kGeometryPolyline, streets.Reference()).Get());
    for (const char16_t* name : {u"Note", u"Label", u"A", u"B", u"C", u"D", u"E"})
        fields->AddField(MakeField(name, kFieldString, 40).Get());
    Text className(u"Notes");
    Text shapeName(u"Shape");
    ComPtr<IFeatureClass> notes;
    ASSERT_EQ(S_OK, ComPtr<IWorkspace>(streets.Workspace())
                        .As<IFeatureWorkspace>()
                        ->CreateFeatureClass(className, fields.Get(), &ids::CLSID_FeatureObject,
                                             nullptr, kFeatureTypeSimple, shapeName, nullptr,
                                             notes.Put()))
        << LastGeodatabaseError();
    ComPtr<IFeatureBuffer> buffer;
    ASSERT_EQ(S_OK, notes->CreateFeatureBuffer(buffer.Put()));
    auto putText = [&](std::int32_t position, const char16_t* t)
    {
        Owned v;
        v.Get()->vt = VT_BSTR;
        v.Get()->bstrVal = SysAllocString(t);
        return buffer->put_Value(position, *v);
    };
    ASSERT_EQ(S_OK, putText(2, u"n"));
    ASSERT_EQ(S_OK, putText(3, u"5"));
    ComPtr<IFeatureCursor> cursor;
    ASSERT_EQ(S_OK, streets.Class()->Insert(VARIANT_TRUE, cursor.Put()));
    Owned oid;
    ASSERT_EQ(S_OK, cursor->InsertFeature(buffer.Get(), oid.Get())) << LastGeodatabaseError();
    ComPtr<IFeature> stored;
    ASSERT_EQ(S_OK, streets.Class()->GetFeature(oid->lVal, stored.Put()));
    Owned name;
    Owned kind;
    stored->get_Value(2, name.Put());
    stored->get_Value(3, kind.Put());
    ASSERT_EQ(VT_BSTR, name->vt);
    EXPECT_EQ(u"n", TakeText(SysAllocString(name->bstrVal)));
    ASSERT_EQ(VT_I4, kind->vt);
    EXPECT_EQ(5, kind->lVal);
    ASSERT_EQ(S_OK, putText(3, u"five"));
    EXPECT_EQ(DISP_E_TYPEMISMATCH, cursor->InsertFeature(buffer.Get(), oid.Get()))
        << "a text that is no number in the class's whole-number field";
    std::int32_t count = 0;
    streets.Class()->FeatureCount(nullptr, &count);
    EXPECT_EQ(6, count);
}

TEST_P(MemoryTableKinds, CursorsRecycleOrNotAndSeeDeletes)
{
    Streets streets(GetParam());
    auto table = ComPtr<IFeatureClass>(streets.Class()).As<ITable>();
    ComPtr<ICursor> rows;
    ASSERT_EQ(S_OK, table->Search(nullptr, VARIANT_TRUE, rows.Put()));
    ComPtr<IRow> first;
    ComPtr<IRow> second;
    ASSERT_EQ(S_OK, rows->NextRow(first.Put()));
    ASSERT_EQ(S_OK, rows->NextRow(second.Put()));
    EXPECT_EQ(first.Get(), second.Get()) << "a recycling cursor hands out one row object";
    ComPtr<IFeature> third;
    ASSERT_EQ(S_OK, streets.Class()->GetFeature(3, third.Put()));
    ASSERT_EQ(S_OK, third->Delete());
    ComPtr<IRow> next;
    ASSERT_EQ(S_OK, rows->NextRow(next.Put()));
    std::int32_t oid = 0;
    next->get_OID(&oid);
    EXPECT_EQ(4, oid) << "a row deleted after the search is passed over";
    ComPtr<ICursor> fresh;
    ASSERT_EQ(S_OK, table->Search(nullptr, VARIANT_FALSE, fresh.Put()));
    ComPtr<IRow> a;
    ComPtr<IRow> b;
    ASSERT_EQ(S_OK, fresh->NextRow(a.Put()));
    ASSERT_EQ(S_OK, fresh->NextRow(b.Put()));
    EXPECT_NE(a.Get(), b.Get());
    ComPtr<ICursor> inserts;
    ASSERT_EQ(S_OK, table->Insert(VARIANT_TRUE, inserts.Put()));
    ComPtr<IRow> none;
    EXPECT_EQ(E_UNEXPECTED, inserts->NextRow(none.Put()));
    VARIANT_BOOL mode = VARIANT_TRUE;
    auto load = table.As<IClassLoad>();
    ASSERT_EQ(S_OK, load->get_LoadOnlyMode(&mode));
    EXPECT_EQ(VARIANT_FALSE, mode);
}

TEST_P(MemoryTableKinds, CursorsReadEachRowAsStoredWhenTheyReachIt)
{
    // More rows than one read of a cursor takes, some written and deleted while it runs.
    Streets streets(GetParam());
    for (int i = 0; i < 600; ++i)
    {
        ComPtr<IFeature> added;
        ASSERT_EQ(S_OK, streets.Class()->CreateFeature(added.Put()));
        ASSERT_EQ(S_OK, added->put_Value(3, I4(i)));
        ASSERT_EQ(S_OK, added->Store());
    }
    auto kindOf = [](IRow* row)
    {
        Owned kind;
        row->get_Value(3, kind.Put());
        return kind->vt == VT_I4 ? kind->lVal : -1;
    };
    auto table = ComPtr<IFeatureClass>(streets.Class()).As<ITable>();
    ComPtr<ICursor> rows;
    ASSERT_EQ(S_OK, table->Search(nullptr, VARIANT_FALSE, rows.Put()));
    std::vector<std::int32_t> seen;
    ComPtr<IRow> row;
    while (rows->NextRow(row.Put()) == S_OK)
    {
        std::int32_t oid = 0;
        row->get_OID(&oid);
        seen.push_back(kindOf(row.Get()));
        if (oid == 20 || oid == 300)
        {
            // The next row rewritten, the one after it deleted.
            ComPtr<IRow> next;
            ASSERT_EQ(S_OK, table->GetRow(oid + 1, next.Put()));
            ASSERT_EQ(S_OK, next->put_Value(3, I4(-7)));
            ASSERT_EQ(S_OK, next->Store());
            ComPtr<IRow> after;
            ASSERT_EQ(S_OK, table->GetRow(oid + 2, after.Put()));
            ASSERT_EQ(S_OK, after->Delete());
        }
    }
    // Ids 1 to 5, then 7 to 606 of kinds 0 to 599; 22 and 302 deleted as the cursor ran.
    ASSERT_EQ(603u, seen.size());
    EXPECT_EQ(13, seen[18]);
    EXPECT_EQ(-7, seen[19]) << "a row rewritten after the search is read as stored";
    EXPECT_EQ(16, seen[20]) << "a row deleted after the search is passed over";
    EXPECT_EQ(293, seen[297]);
    EXPECT_EQ(-7, seen[298]);
    EXPECT_EQ(296, seen[299]);
    EXPECT_EQ(599, seen.back());
    // Ids repeated and out of order: one row each time, in the list's order.
    SAFEARRAY* array = SafeArrayCreateVector(VT_I4, 0, 5);
    const std::int32_t wanted[] = {400, 9, 400, 22, 8};
    for (std::int32_t i = 0; i < 5; ++i)
        SafeArrayPutElement(array, &i, const_cast<std::int32_t*>(&wanted[i]));
    VARIANT list;
    VariantInit(&list);
    list.vt = VT_ARRAY | VT_I4;
    list.parray = array;
    ComPtr<IFeatureCursor> byIds;
    ASSERT_EQ(S_OK, streets.Class()->GetFeatures(list, VARIANT_FALSE, byIds.Put()));
    VariantClear(&list);
    std::vector<std::int32_t> kinds;
    ComPtr<IFeature> feature;
    while (byIds->NextFeature(feature.Put()) == S_OK)
        kinds.push_back(kindOf(feature.Get()));
    EXPECT_EQ((std::vector<std::int32_t>{393, 2, 393, 1}), kinds);
}

TEST_P(MemoryTableKinds, ARowAnswersTheValuesOfItsLoadWhileItsStoredRowIsRewrittenOrDeleted)
{
    // A memory table's rows read their values where the table keeps them until a stored row
    // changes; they answer what they loaded, as the GeoPackage's rows (copies) do.
    Streets streets(GetParam());
    auto table = ComPtr<IFeatureClass>(streets.Class()).As<ITable>();
    auto kindOf = [](IRow* row)
    {
        Owned kind;
        row->get_Value(3, kind.Put());
        return kind->vt == VT_I4 ? kind->lVal : -1;
    };
    auto rowOf = [&](std::int32_t oid)
    {
        ComPtr<IRow> row;
        EXPECT_EQ(S_OK, table->GetRow(oid, row.Put()));
        return row;
    };
    const ComPtr<IRow> loaded = rowOf(2);
    const ComPtr<IRow> gone = rowOf(4);
    const std::int32_t before = kindOf(loaded.Get());
    const std::int32_t goneBefore = kindOf(gone.Get());
    ComPtr<ICursor> rows;
    ASSERT_EQ(S_OK, table->Search(nullptr, VARIANT_TRUE, rows.Put()));
    ComPtr<IRow> recycled;
    ASSERT_EQ(S_OK, rows->NextRow(recycled.Put()));
    ASSERT_EQ(S_OK, rows->NextRow(recycled.Put())); // the row of id 2
    const ComPtr<IRow> writer = rowOf(2);
    ASSERT_EQ(S_OK, writer->put_Value(3, I4(before + 40)));
    ASSERT_EQ(S_OK, writer->Store());
    ASSERT_EQ(S_OK, rowOf(4)->Delete());
    // New rows take the storage the rewritten and the deleted rows gave up.
    for (int i = 0; i < 2; ++i)
    {
        ComPtr<IFeature> added;
        ASSERT_EQ(S_OK, streets.Class()->CreateFeature(added.Put()));
        ASSERT_EQ(S_OK, added->put_Value(3, I4(before + 50)));
        ASSERT_EQ(S_OK, added->Store());
    }
    EXPECT_EQ(before, kindOf(loaded.Get())) << "a row loaded before another stored its row";
    EXPECT_EQ(before, kindOf(recycled.Get())) << "a cursor's row read before the write";
    EXPECT_EQ(goneBefore, kindOf(gone.Get())) << "a row whose stored row was deleted";
    EXPECT_EQ(before + 40, kindOf(rowOf(2).Get()));
    ASSERT_EQ(S_OK, rows->NextRow(recycled.Put()));
    std::int32_t oid = 0;
    recycled->get_OID(&oid);
    EXPECT_EQ(3, oid);
    // A row loaded before the write stores its own values, over the other's.
    ASSERT_EQ(S_OK, loaded->put_Value(3, I4(before + 1)));
    ASSERT_EQ(S_OK, loaded->Store());
    EXPECT_EQ(before + 1, kindOf(rowOf(2).Get()));
    EXPECT_EQ(before + 40, kindOf(writer.Get())) << "the other writer keeps what it stored";
}

TEST_P(MemoryTableKinds, TextsReadInPlaceAreWhatTheRowsValuesGive)
{
    // A stored row may hand out its texts where it keeps them: what it answers so is what
    // get_Value gives (a text, or null for VT_NULL), and anything else is left to get_Value.
    Streets streets(GetParam());
    ComPtr<IFeatureCursor> cursor;
    ASSERT_EQ(S_OK, streets.Class()->Search(nullptr, VARIANT_FALSE, cursor.Put()));
    int names = 0;
    for (;;)
    {
        ComPtr<IFeature> feature;
        if (cursor->NextFeature(feature.Put()) != S_OK)
            break;
        const auto text = feature.As<IRowText>();
        ASSERT_TRUE(text);
        for (std::int32_t i = -1; i <= 9; ++i)
        {
            SCOPED_TRACE("field " + std::to_string(i));
            const char16_t* read = u"not read";
            const HRESULT hr = text->QueryText(i, &read);
            if (hr != S_OK)
            {
                EXPECT_EQ(S_FALSE, hr);
                EXPECT_EQ(nullptr, read);
                continue;
            }
            Owned value;
            ASSERT_EQ(S_OK, feature->get_Value(i, value.Put()));
            if (read == nullptr)
            {
                EXPECT_EQ(VT_NULL, value->vt);
            }
            else
            {
                ASSERT_EQ(VT_BSTR, value->vt);
                EXPECT_EQ(std::u16string(value->bstrVal), std::u16string(read));
                names += i == 2 ? 1 : 0;
            }
        }
    }
    if (GetParam() == Kind::Memory)
    {
        EXPECT_EQ(5, names) << "a memory table's names are read in place";
    }
    ComPtr<IFeatureBuffer> buffer;
    ASSERT_EQ(S_OK, streets.Class()->CreateFeatureBuffer(buffer.Put()));
    EXPECT_FALSE(buffer.As<IRowText>()) << "a buffer has no stored texts";
}

TEST_P(MemoryTableKinds, ALineReadInPlaceIsWhatTheRowsShapeGives)
{
    // A stored row may hand out its one-part line where it keeps it: the vertices and the
    // awareness get_Shape's copy has. Any other shape, none, and a row whose shape was got or put
    // through it already are left to get_Shape.
    for (const bool z : {false, true})
    {
        SCOPED_TRACE(z ? "z-aware" : "plain");
        Streets streets(GetParam());
        const ComPtr<IFieldsEdit> fields = MakeShapeFields(
            MakeGeometryDef(kGeometryPolyline, streets.Reference(), z).Get(), u"OID", u"Geometry");
        Text name(u"Lines");
        ComPtr<IFeatureWorkspace> workspace;
        ASSERT_EQ(S_OK, streets.Workspace()->QueryInterface(IidOf<IFeatureWorkspace>(),
                                                           workspace.PutVoid()));
        ComPtr<IFeatureClass> lines;
        ASSERT_EQ(S_OK, workspace->CreateFeatureClass(name, fields.Get(), nullptr, nullptr,
                                                      kFeatureTypeSimple, nullptr, nullptr,
                                                      lines.Put()))
            << LastGeodatabaseError();
        const std::vector<std::vector<std::vector<Vertex>>> shapes = {
            {{{0, 0, 5}, {10, 0, 6}, {10, 7.5, 7}}},
            {{{3, 4, 1}}},
            {{{0, 0, 1}, {1, 0, 2}}, {{5, 5, 3}, {6, 5, 4}}},
            {},
        };
        const bool inPlace[] = {true, true, false, false};
        for (const auto& parts : shapes)
        {
            ComPtr<IFeature> feature;
            ASSERT_EQ(S_OK, lines->CreateFeature(feature.Put()));
            if (!parts.empty())
            {
                ComPtr<IGeometry> line;
                ASSERT_EQ(S_OK, BuildGeometry(kGeometryPolyline, parts, z, false,
                                              streets.Reference(), line.Put()));
                ASSERT_EQ(S_OK, feature->putref_Shape(line.Get()));
            }
            ASSERT_EQ(S_OK, feature->Store()) << LastGeodatabaseError();
        }
        for (std::int32_t oid = 1; oid <= 4; ++oid)
        {
            SCOPED_TRACE(oid);
            ComPtr<IFeature> feature;
            ASSERT_EQ(S_OK, lines->GetFeature(oid, feature.Put()));
            const auto text = feature.As<IRowText>();
            ASSERT_TRUE(text);
            const Vertex* vertices = nullptr;
            std::int32_t count = -1;
            VARIANT_BOOL aware = VARIANT_TRUE;
            EXPECT_EQ(E_POINTER, text->QueryLine(nullptr, &count, &aware));
            const HRESULT hr = text->QueryLine(&vertices, &count, &aware);
            if (hr != S_OK)
            {
                EXPECT_EQ(S_FALSE, hr);
                EXPECT_EQ(nullptr, vertices);
                EXPECT_EQ(0, count);
                EXPECT_EQ(VARIANT_FALSE, aware);
                if (GetParam() == Kind::Memory)
                {
                    EXPECT_FALSE(inPlace[oid - 1]) << "a memory table's line is read in place";
                }
                continue;
            }
            EXPECT_TRUE(inPlace[oid - 1]);
            ComPtr<IGeometry> shape;
            ASSERT_EQ(S_OK, feature->get_Shape(shape.Put()));
            VARIANT_BOOL shapeAware = VARIANT_FALSE;
            ASSERT_EQ(S_OK, shape.As<IZAware>()->get_ZAware(&shapeAware));
            EXPECT_EQ(shapeAware, aware);
            std::int32_t n = 0;
            ASSERT_EQ(S_OK, shape.As<IPointCollection>()->get_PointCount(&n));
            ASSERT_EQ(n, count);
            std::vector<WKSPointZ> copied(static_cast<std::size_t>(n));
            ASSERT_EQ(S_OK, shape.As<IVertexAccess>()->QueryWKSPointZs(0, n, copied.data()));
            for (std::int32_t k = 0; k < n; ++k)
            {
                EXPECT_EQ(copied[k].X, vertices[k].x);
                EXPECT_EQ(copied[k].Y, vertices[k].y);
                EXPECT_EQ(copied[k].Z, vertices[k].z);
            }
            EXPECT_EQ(S_FALSE, text->QueryLine(&vertices, &count, &aware))
                << "the shape got is the row's own now";

            // A shape put through a row is the row's own too, until it is stored.
            ComPtr<IFeature> writer;
            ASSERT_EQ(S_OK, lines->GetFeature(oid, writer.Put()));
            ComPtr<IGeometry> moved;
            ASSERT_EQ(S_OK, BuildGeometry(kGeometryPolyline, {{{-1, -1, 0}, {-2, -2, 0}}}, z,
                                          false, streets.Reference(), moved.Put()));
            ASSERT_EQ(S_OK, writer->putref_Shape(moved.Get()));
            EXPECT_EQ(S_FALSE, writer.As<IRowText>()->QueryLine(&vertices, &count, &aware));
        }
    }
}

TEST_P(MemoryTableKinds, AKeySearchsRowsWrittenBeforeItsCursorReachesThemAreReadAsStored)
{
    // A search by a few values of an integer field reads its rows to match them; rows rewritten
    // or deleted between the search and the cursor's reading are read as they are then stored.
    Streets streets(GetParam());
    for (int i = 0; i < 40; ++i)
    {
        ComPtr<IFeature> added;
        ASSERT_EQ(S_OK, streets.Class()->CreateFeature(added.Put()));
        ASSERT_EQ(S_OK, added->put_Value(3, I4(100 + i % 2)));
        ASSERT_EQ(S_OK, added->put_Value(4, R8(i)));
        ASSERT_EQ(S_OK, added->Store());
    }
    ComPtr<IQueryFilter> filter;
    ASSERT_EQ(S_OK, CreateQueryFilter(filter.Put()));
    ASSERT_EQ(S_OK, filter->put_WhereClause(Text(u"Kind IN (100, 102)")));
    auto table = ComPtr<IFeatureClass>(streets.Class()).As<ITable>();
    auto lengths = [&](bool writeBetween)
    {
        ComPtr<ICursor> rows;
        EXPECT_EQ(S_OK, table->Search(filter.Get(), VARIANT_TRUE, rows.Put()));
        if (writeBetween)
        {
            // Ids 7, 9, 11, ... are of kind 100: the second rewritten, the third deleted.
            ComPtr<IRow> rewritten;
            EXPECT_EQ(S_OK, table->GetRow(9, rewritten.Put()));
            EXPECT_EQ(S_OK, rewritten->put_Value(4, R8(-1.0)));
            EXPECT_EQ(S_OK, rewritten->Store());
            ComPtr<IRow> deleted;
            EXPECT_EQ(S_OK, table->GetRow(11, deleted.Put()));
            EXPECT_EQ(S_OK, deleted->Delete());
        }
        std::vector<double> seen;
        ComPtr<IRow> row;
        while (rows->NextRow(row.Put()) == S_OK)
        {
            Owned length;
            row->get_Value(4, length.Put());
            seen.push_back(length->vt == VT_R8 ? length->dblVal : -99.0);
        }
        return seen;
    };
    const std::vector<double> before = lengths(false);
    ASSERT_EQ(20u, before.size());
    EXPECT_EQ(0.0, before[0]);
    EXPECT_EQ(2.0, before[1]);
    EXPECT_EQ(38.0, before.back());
    const std::vector<double> after = lengths(true);
    ASSERT_EQ(19u, after.size()) << "a row deleted after the search is passed over";
    EXPECT_EQ(0.0, after[0]);
    EXPECT_EQ(-1.0, after[1]) << "a row rewritten after the search is read as stored";
    EXPECT_EQ(6.0, after[2]);
}

INSTANTIATE_TEST_SUITE_P(BothKinds,
                         MemoryTableKinds,
                         testing::Values(Kind::GeoPackage, Kind::Memory),
                         [](const testing::TestParamInfo<Kind>& param)
                         { return KindName(param.param); });

TEST(MemoryTable, ReadsBackRowByRowWhatAGeoPackageReadsBack)
{
    Streets file(Kind::GeoPackage);
    Streets memory(Kind::Memory);
    const std::string expected =
        test::DumpTable(ComPtr<IFeatureClass>(file.Class()).As<ITable>().Get());
    EXPECT_EQ(test::DumpTable(ComPtr<IFeatureClass>(memory.Class()).As<ITable>().Get()), expected);
    EXPECT_EQ(std::count(expected.begin(), expected.end(), '\n'), 6) << expected;
}

TEST(MemoryTable, WorkspaceCreatesOpensAndListsByName)
{
    ComPtr<IWorkspace> workspace;
    ASSERT_EQ(S_OK, CreateMemoryWorkspace(workspace.Put()));
    auto features = workspace.As<IFeatureWorkspace>();
    ComPtr<IFieldsEdit> fields;
    ASSERT_EQ(S_OK, CreateFieldsObject(fields.Put()));
    fields->AddField(MakeField(u"OID", kFieldObjectId).Get());
    fields->AddField(MakeField(u"Sequence", kFieldInteger).Get());
    Text name(u"Direction Points");
    ComPtr<ITable> table;
    ASSERT_EQ(S_OK,
              features->CreateTable(name, fields.Get(), nullptr, nullptr, nullptr, table.Put()));
    ComPtr<ITable> again;
    EXPECT_EQ(GDB_E_EXISTS,
              features->CreateTable(name, fields.Get(), nullptr, nullptr, nullptr, again.Put()));
    Text other(u"direction points");
    ASSERT_EQ(S_OK, features->OpenTable(other, again.Put()));
    EXPECT_EQ(table.Get(), again.Get());
    Text absent(u"Nothing");
    ASSERT_EQ(S_OK, features->OpenTable(absent, again.Put()));
    EXPECT_FALSE(again);
    ComPtr<IFeatureClass> noClass;
    ASSERT_EQ(S_OK, features->OpenFeatureClass(name, noClass.Put()));
    EXPECT_FALSE(noClass) << "a table is no feature class";
    EXPECT_EQ(std::vector<std::string>{"Direction Points"}, test::TableNames(workspace.Get()));
    ComPtr<IFieldsEdit> noId;
    ASSERT_EQ(S_OK, CreateFieldsObject(noId.Put()));
    noId->AddField(MakeField(u"Sequence", kFieldInteger).Get());
    Text bad(u"Bad");
    EXPECT_EQ(GDB_E_INVALID_FIELDS,
              features->CreateTable(bad, noId.Get(), nullptr, nullptr, nullptr, again.Put()));
    Text quoted(u"Bad\"Name");
    EXPECT_EQ(GDB_E_INVALID_NAME,
              features->CreateTable(quoted, fields.Get(), nullptr, nullptr, nullptr, again.Put()));
}

// Rows placed from a table's blocks (a file's rows read into memory) read back as placed, however
// many blocks they take; a row given and not placed is given again, emptied, its texts in the
// blocks left to them; the table's texts and shapes' bytes go with the table, freed once.
TEST(MemoryTable, RowsPlacedFromTheTablesBlocksReadBackAsPlaced)
{
    auto fields = MakeObject<gdb::Fields>();
    gdb::AddFrozenField(*fields, "OID", kFieldObjectId).nullable = false;
    gdb::AddFrozenField(*fields, "Name", kFieldString);
    gdb::AddFrozenField(*fields, "Count", kFieldInteger);
    fields->frozen = true;
    auto table = MakeObject<gdb::MemoryTable>(nullptr, "Placed", fields);
    const std::string names[] = {"plain", "Zoë's «way»", ""};
    constexpr std::int64_t kRows = 1500; // blocks of 8, 16, ... rows
    for (std::int64_t oid = 1; oid <= kRows; ++oid)
    {
        gdb::StoredRow* row = table->BlockRow();
        if (oid % 100 == 0)
        {
            // Given, filled and left: the next row is the same one, emptied.
            row->values[1].Get()->vt = VT_BSTR;
            row->values[1].Get()->bstrVal = table->BlockText("left");
            std::uint8_t* bytes = table->BlockBytes(3);
            row->wkb.Refer(bytes, 3);
            gdb::StoredRow* again = table->BlockRow();
            ASSERT_EQ(row, again);
            EXPECT_EQ(VT_EMPTY, (*again->values[1]).vt);
            EXPECT_TRUE(again->wkb.empty());
        }
        VARIANT* name = row->values[1].Get();
        name->vt = VT_BSTR;
        name->bstrVal = table->BlockText(names[oid % 3]);
        row->values[2].Get()->vt = VT_I4;
        row->values[2].Get()->lVal = static_cast<std::int32_t>(oid * 7);
        table->PlaceRow(oid * 2, row);
    }
    EXPECT_EQ(kRows, table->StoredRowCount());
    for (std::int64_t oid = 1; oid <= kRows; ++oid)
    {
        SCOPED_TRACE(oid);
        ComPtr<IRow> row;
        ASSERT_EQ(S_OK, table->GetRow(static_cast<std::int32_t>(oid * 2), row.Put()));
        Owned name;
        ASSERT_EQ(S_OK, row->get_Value(1, name.Get()));
        ASSERT_EQ(VT_BSTR, (*name).vt);
        EXPECT_EQ(rovadel::crt::Utf8ToUtf16(names[oid % 3]),
                  std::u16string((*name).bstrVal, SysStringLen((*name).bstrVal)));
        Owned count;
        ASSERT_EQ(S_OK, row->get_Value(2, count.Get()));
        EXPECT_EQ(oid * 7, (*count).lVal);
    }
    // Only the row given last may be placed.
    table->BlockRow();
    auto other = std::make_unique<gdb::StoredRow>(3);
    EXPECT_THROW(table->PlaceRow(kRows * 2 + 2, other.get()), gdb::GdbError);
}

} // namespace
} // namespace rovadel::host::gdbtest
