// GeoPackages read into memory through SQLite (OpenGeoPackageSnapshot) against the same files
// opened through GDAL: every table read back alike, field by field and vertex by vertex, on an
// imported extract and on a file of every field type the reader takes (nulls, gaps in the object
// ids, aliases, points with heights, empty and missing shapes), in GDAL's memory files and on
// disk; windows and where clauses select the same rows; numbers stored in a form their fields
// cannot answer refuse a network's open alike; nothing can be written; and the files the reader
// leaves to GDAL. Tables read for some of their fields complete their rows when asked for, with
// the values, notes and refusals of a read in full, and refuse rows of a file changed since; those
// whose texts fit keep the records of the open and read every row as at the open. A file
// on disk is read, and a network on it opened, without SQLite reading its schema; a file beside a
// journal, or whose statements the reader leaves to SQLite, reads alike through SQLite.

#include "GeodatabaseFixture.h"
#include "geodatabase/MemoryWorkspace.h"
#include "geodatabase/StoredNumbers.h"
#include "host/import/OsmImport.h"
#include "host/network/NetworkStore.h"
#include "platform/win/Crt.h"
#include "support/geodatabase/TableDump.h"
#include "support/network/GeoPackageSql.h"

#include <atomic>
#include <cpl_vsi.h>
#include <fstream>
#include <sqlite3.h>

namespace rovadel::host::gdbtest
{
namespace
{
std::string NewMemoryPath()
{
    static std::atomic<int> counter{0};
    return "/vsimem/gpkg-snapshot-test-" + std::to_string(++counter) + ".gpkg";
}

ComPtr<IFeatureWorkspace> Features(IWorkspace* workspace)
{
    return ComPtr<IWorkspace>(workspace).As<IFeatureWorkspace>();
}

VARIANT Str(const char16_t* text)
{
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_BSTR;
    v.bstrVal = SysAllocString(text);
    return v;
}

// A table of every field type the reader takes and a point class with heights, rows 2 and 4 of
// each deleted.
void AddEveryKindOfRow(IWorkspace* workspace)
{
    ComPtr<ISpatialReference> reference;
    ASSERT_EQ(S_OK, CreateSpatialReferenceFromEpsg(32632, reference.Put()));
    ComPtr<IFieldsEdit> fields;
    ASSERT_EQ(S_OK, CreateFieldsObject(fields.Put()));
    fields->AddField(MakeField(u"ObjectID", kFieldObjectId).Get());
    auto name = MakeField(u"Name", kFieldString, 12);
    Text alias(u"The name");
    name.As<IFieldEdit>()->put_AliasName(alias);
    fields->AddField(name.Get());
    fields->AddField(MakeField(u"Free", kFieldString).Get());
    fields->AddField(MakeField(u"Count", kFieldInteger).Get());
    fields->AddField(MakeField(u"Level", kFieldSmallInteger).Get());
    fields->AddField(MakeField(u"Ratio", kFieldSingle).Get());
    fields->AddField(MakeField(u"Length", kFieldDouble).Get());
    fields->AddField(MakeField(u"Data", kFieldBlob).Get());
    ComPtr<ITable> table;
    Text tableName(u"Everything");
    ASSERT_EQ(S_OK, Features(workspace)->CreateTable(tableName, fields.As<IFields>().Get(), nullptr,
                                                     nullptr, nullptr, table.Put()))
        << LastGeodatabaseError();
    for (int i = 1; i <= 5; ++i)
    {
        ComPtr<IRow> row;
        ASSERT_EQ(S_OK, table->CreateRow(row.Put()));
        if (i != 3) // row 3: every value null
        {
            Owned text;
            *text.Get() = Str(i == 1 ? u"Zoë's «way»" : u"Plain");
            ASSERT_EQ(S_OK, row->put_Value(1, *text));
            Owned free;
            *free.Get() = Str(u"a longer text without a width");
            ASSERT_EQ(S_OK, row->put_Value(2, *free));
            ASSERT_EQ(S_OK, row->put_Value(3, I4(-2000000000 + i)));
            ASSERT_EQ(S_OK, row->put_Value(4, I4(-i)));
            ASSERT_EQ(S_OK, row->put_Value(5, R8(1.0 / 3.0 * i)));
            ASSERT_EQ(S_OK, row->put_Value(6, R8(0.1 * i)));
            ASSERT_EQ(S_OK, PutBlob(row.Get(), 7, {0, 1, static_cast<std::uint8_t>(i), 0}));
        }
        ASSERT_EQ(S_OK, row->Store()) << LastGeodatabaseError();
    }

    ComPtr<IGeometryDefEdit> def;
    ASSERT_EQ(S_OK, CreateGeometryDef(def.Put()));
    def->put_GeometryType(kGeometryPoint);
    def->put_HasZ(VARIANT_TRUE);
    def->putref_SpatialReference(reference.Get());
    ComPtr<IFieldsEdit> pointFields;
    ASSERT_EQ(S_OK, CreateFieldsObject(pointFields.Put()));
    pointFields->AddField(MakeField(u"OID", kFieldObjectId).Get());
    pointFields->AddField(
        MakeField(u"Where", kFieldGeometry, 0, nullptr, def.As<IGeometryDef>().Get()).Get());
    pointFields->AddField(MakeField(u"Kind", kFieldInteger).Get());
    ComPtr<IFeatureClass> points;
    Text pointsName(u"Spots");
    Text shapeName(u"Where");
    ASSERT_EQ(S_OK, Features(workspace)->CreateFeatureClass(
                        pointsName, pointFields.As<IFields>().Get(), &ids::CLSID_FeatureObject,
                        nullptr, kFeatureTypeSimple, shapeName, nullptr, points.Put()))
        << LastGeodatabaseError();
    for (int i = 1; i <= 6; ++i)
    {
        ComPtr<IFeature> f;
        ASSERT_EQ(S_OK, points->CreateFeature(f.Put()));
        if (i != 5) // row 5: no shape
        {
            ComPtr<IGeometry> shape;
            const std::vector<std::vector<Vertex>> at =
                i == 6 ? std::vector<std::vector<Vertex>>{}
                       : std::vector<std::vector<Vertex>>{
                             {Vertex{372000.0 + i, 4843000.5 * i, 7.25 * i}}};
            ASSERT_EQ(S_OK,
                      BuildGeometry(kGeometryPoint, at, true, false, reference.Get(), shape.Put()));
            ASSERT_EQ(S_OK, f->putref_Shape(shape.Get()));
        }
        ASSERT_EQ(S_OK, f->put_Value(2, I4(i)));
        ASSERT_EQ(S_OK, f->Store()) << LastGeodatabaseError();
    }
    for (std::int32_t oid : {2, 4})
    {
        ComPtr<IRow> row;
        ASSERT_EQ(S_OK, table->GetRow(oid, row.Put()));
        ASSERT_EQ(S_OK, row->Delete());
        ComPtr<IFeature> f;
        ASSERT_EQ(S_OK, points->GetFeature(oid, f.Put()));
        ASSERT_EQ(S_OK, f->Delete());
    }
}

// The small extract's network with the table and class above.
void WriteFixture(const std::string& path)
{
    ComPtr<IWorkspace> workspace;
    ASSERT_EQ(S_OK, CreateGeoPackageWorkspace(path, workspace.Put()));
    osm::ImportSummary summary;
    const NetworkDescription network =
        osm::BuildOsmNetwork(std::string(ROVADEL_HOST_TEST_DATA) + "/small.osm", {}, summary);
    ASSERT_EQ(S_OK, WriteNetworkDataset(workspace.Get(), network)) << LastNetworkError();
    AddEveryKindOfRow(workspace.Get());
}

void ExpectReadAlike(const std::string& path)
{
    ComPtr<IWorkspace> gdal;
    ASSERT_EQ(S_OK, OpenGeoPackageWorkspace(path, gdal.Put()));
    ComPtr<IWorkspace> snapshot;
    ASSERT_EQ(S_OK, OpenGeoPackageSnapshot(path, snapshot.Put()));
    const std::string expected = test::DumpWorkspace(gdal.Get());
    EXPECT_NE(std::string::npos, expected.find("# Everything"));
    EXPECT_NE(std::string::npos, expected.find("# Streets"));
    EXPECT_EQ(expected, test::DumpWorkspace(snapshot.Get()));
    for (IWorkspace* w : {gdal.Get(), snapshot.Get()})
    {
        Text name(u"everything"); // names ignore case
        ComPtr<ITable> table;
        ASSERT_EQ(S_OK, Features(w)->OpenTable(name, table.Put()));
        ASSERT_TRUE(table);
        ComPtr<IFields> fields;
        ASSERT_EQ(S_OK, table->get_Fields(fields.Put()));
        ComPtr<IField> field;
        ASSERT_EQ(S_OK, fields->get_Field(1, field.Put()));
        BSTR alias = nullptr;
        ASSERT_EQ(S_OK, field->get_AliasName(&alias));
        EXPECT_EQ(u"The name", TakeText(alias));
        BSTR where = nullptr;
        ASSERT_EQ(S_OK, w->get_PathName(&where));
        EXPECT_EQ(path, rovadel::crt::Utf16ToUtf8(TakeText(where)));
    }
}

TEST(GpkgSnapshot, EveryTableReadsAsThroughGdalInMemoryFiles)
{
    const std::string path = NewMemoryPath();
    WriteFixture(path);
    ExpectReadAlike(path);
    VSIUnlink(path.c_str());
}

TEST(GpkgSnapshot, EveryTableReadsAsThroughGdalOnDisk)
{
    test::TempFolder folder;
    const std::string path = (folder.Path() / "fixture.gpkg").string();
    WriteFixture(path);
    ExpectReadAlike(path);
}

// Rows whose values need SQLite's conversions (a fraction in a whole-number field, a number in a
// text field, a whole number beyond its field, a text in a blob field) are read by statements of
// their own, and a table whose rows were stored before a column was added is read through SQLite.
TEST(GpkgSnapshot, RowsTheFilesPagesDoNotAnswerReadAsThroughGdal)
{
    const std::vector<std::string> cases = {
        "UPDATE Everything SET Count = 2.5 WHERE ObjectID = 1",
        "UPDATE Everything SET Name = 12, Level = 70000, Data = 'text' WHERE ObjectID = 5",
        "UPDATE Everything SET Free = 1e300 WHERE ObjectID = 3",
        "ALTER TABLE Everything ADD COLUMN Later INTEGER DEFAULT 7",
    };
    for (const std::string& sql : cases)
    {
        SCOPED_TRACE(sql);
        const std::string path = NewMemoryPath();
        WriteFixture(path);
        ASSERT_EQ("", rovadel::test::ExecuteGeoPackageSql(path, sql));
        ExpectReadAlike(path);
        VSIUnlink(path.c_str());
    }
}

TEST(GpkgSnapshot, AnImportedExtractReadsAsThroughGdal)
{
    const std::string path = NewMemoryPath();
    {
        ComPtr<IWorkspace> workspace;
        ASSERT_EQ(S_OK, CreateGeoPackageWorkspace(path, workspace.Put()));
        osm::ImportSummary summary;
        const NetworkDescription network = osm::BuildOsmNetwork(
            std::string(ROVADEL_HOST_TEST_DATA) + "/monaco.osm.gz", {}, summary);
        ASSERT_EQ(S_OK, WriteNetworkDataset(workspace.Get(), network));
    }
    ComPtr<IWorkspace> gdal;
    ASSERT_EQ(S_OK, OpenGeoPackageWorkspace(path, gdal.Put()));
    ComPtr<IWorkspace> snapshot;
    ASSERT_EQ(S_OK, OpenGeoPackageSnapshot(path, snapshot.Put()));
    EXPECT_EQ(test::DumpWorkspace(gdal.Get()), test::DumpWorkspace(snapshot.Get()));

    // Windows and clauses select the same streets, in the same order.
    struct Query
    {
        const char16_t* where;
        double xmin, ymin, xmax, ymax; // no window when xmin > xmax
    };
    const Query queries[] = {
        {u"", 372800, 4843200, 373000, 4843400},
        {u"RoadClass = 5", 372000, 4842000, 374000, 4844000},
        {u"Name = 'Boulevard Albert 1er' AND Oneway <> 'B'", 1, 1, 0, 0},
        {u"", 372881.0, 4843239.0, 372883.0, 4843241.0},
    };
    auto ids = [&](IWorkspace* w, const Query& q)
    {
        Text streets(u"Streets");
        ComPtr<IFeatureClass> fc;
        EXPECT_EQ(S_OK, Features(w)->OpenFeatureClass(streets, fc.Put()));
        ComPtr<ISpatialFilter> filter;
        EXPECT_EQ(S_OK, CreateSpatialFilter(filter.Put()));
        Text where(q.where);
        filter->put_WhereClause(where);
        if (q.xmin <= q.xmax)
        {
            ComPtr<IEnvelope> window = NewEnvelope();
            window->PutCoords(q.xmin, q.ymin, q.xmax, q.ymax);
            filter->putref_Geometry(window.As<IGeometry>().Get());
            filter->put_SpatialRel(kSpatialRelIntersects);
        }
        ComPtr<IFeatureCursor> cursor;
        EXPECT_EQ(S_OK, fc->Search(filter.As<IQueryFilter>().Get(), VARIANT_TRUE, cursor.Put()));
        std::vector<std::int32_t> out;
        ComPtr<IFeature> f;
        while (cursor && cursor->NextFeature(f.Put()) == S_OK)
        {
            std::int32_t oid = -1;
            f->get_OID(&oid);
            out.push_back(oid);
        }
        return out;
    };
    for (const Query& q : queries)
    {
        const auto expected = ids(gdal.Get(), q);
        EXPECT_FALSE(expected.empty());
        EXPECT_EQ(expected, ids(snapshot.Get(), q));
    }
    VSIUnlink(path.c_str());
}

// The first row holding such a number among the fields read, and of that row the first field,
// named as the open through GDAL names them.
TEST(GpkgSnapshot, NumbersTheFieldsCannotAnswerRefuseTheOpenAsThroughGdal)
{
    const std::vector<std::vector<std::string>> cases = {
        {"UPDATE Streets SET KPH = 'abc' WHERE OBJECTID = 3",
         "UPDATE Streets SET Meters = X'0102' WHERE OBJECTID = 2"},
        {"UPDATE Streets SET Meters = 'x' WHERE OBJECTID = 2",
         "UPDATE Streets SET RoadClass = 'y' WHERE OBJECTID = 2"},
        // A field no evaluator reads is passed over.
        {"UPDATE Streets SET OSM_ID = 'abc' WHERE OBJECTID = 1",
         "UPDATE Streets SET RoadClass = 2.5 WHERE OBJECTID = 4"},
        {"UPDATE network_sources SET ElementType = 3e9"},
        {"UPDATE network_attributes SET AttributeID = -9e999 WHERE Name = 'Meters'"},
        {"UPDATE network_attributes SET Units = 4294967296"},
    };
    for (const auto& statements : cases)
    {
        SCOPED_TRACE(statements.front());
        const std::string path = NewMemoryPath();
        {
            ComPtr<IWorkspace> workspace;
            ASSERT_EQ(S_OK, CreateGeoPackageWorkspace(path, workspace.Put()));
            osm::ImportSummary summary;
            const NetworkDescription network = osm::BuildOsmNetwork(
                std::string(ROVADEL_HOST_TEST_DATA) + "/small.osm", {}, summary);
            ASSERT_EQ(S_OK, WriteNetworkDataset(workspace.Get(), network));
        }
        for (const std::string& sql : statements)
            ASSERT_EQ("", rovadel::test::ExecuteGeoPackageSql(path, sql)) << sql;
        ComPtr<IWorkspace> gdal;
        ASSERT_EQ(S_OK, OpenGeoPackageWorkspace(path, gdal.Put()));
        ComPtr<INetworkDataset> dataset;
        EXPECT_EQ(E_INVALIDARG, OpenNetworkDataset(gdal.Get(), dataset.Put()));
        const std::string expected = LastNetworkError();
        EXPECT_NE(std::string::npos, expected.find(" row ")) << expected;
        gdal = nullptr;
        EXPECT_EQ(E_INVALIDARG, OpenNetworkDatasetFile(path, dataset.Put()));
        EXPECT_EQ(expected, LastNetworkError());
        VSIUnlink(path.c_str());
    }
}

// ---- tables read for some of their fields ---------------------------------------------------

// The table of a snapshot read with the values of those fields only (the network's sources are
// read so); GDB_E_* and the message when the read fails.
HRESULT OpenReading(IWorkspace* snapshot,
                    const std::string& name,
                    const std::vector<std::string>& fields,
                    ComPtr<gdb::MemoryTable>* table,
                    bool textsFit = false)
{
    auto* memory = dynamic_cast<gdb::MemoryWorkspace*>(snapshot);
    if (memory == nullptr)
        return E_NOINTERFACE;
    return gdb::GuardCalls(IidOf<IFeatureWorkspace>(),
                           [&]
                           {
                               *table = ComPtr<gdb::MemoryTable>(
                                   memory->OpenReading(name, fields, textsFit));
                               return *table ? S_OK : S_FALSE;
                           });
}

// The same value read from two tables (the kinds a network's sources hold).
bool SameValue(const VARIANT& x, const VARIANT& y)
{
    if (x.vt != y.vt)
        return false;
    switch (x.vt)
    {
    case VT_NULL:
        return true;
    case VT_I2:
        return x.iVal == y.iVal;
    case VT_I4:
        return x.lVal == y.lVal;
    case VT_R4:
        return x.fltVal == y.fltVal;
    case VT_R8:
        return x.dblVal == y.dblVal;
    case VT_BSTR:
        return std::u16string_view(x.bstrVal, SysStringLen(x.bstrVal)) ==
               std::u16string_view(y.bstrVal, SysStringLen(y.bstrVal));
    default:
        return false;
    }
}

std::string ImportMonaco()
{
    const std::string path = NewMemoryPath();
    ComPtr<IWorkspace> workspace;
    EXPECT_EQ(S_OK, CreateGeoPackageWorkspace(path, workspace.Put()));
    osm::ImportSummary summary;
    const NetworkDescription network =
        osm::BuildOsmNetwork(std::string(ROVADEL_HOST_TEST_DATA) + "/monaco.osm.gz", {}, summary);
    EXPECT_EQ(S_OK, WriteNetworkDataset(workspace.Get(), network)) << LastNetworkError();
    return path;
}

// Rows asked for one by one (out of id order), then more than the table completes alone, then
// searches that read deferred values: every row reads as through GDAL, and the values read
// before the rest are the same.
TEST(GpkgSnapshot, ATableReadForSomeFieldsCompletesItsRowsAsThroughGdal)
{
    const std::string path = ImportMonaco();
    ComPtr<IWorkspace> gdal;
    ASSERT_EQ(S_OK, OpenGeoPackageWorkspace(path, gdal.Put()));
    Text streets(u"Streets");
    ComPtr<ITable> expected;
    ASSERT_EQ(S_OK, Features(gdal.Get())->OpenTable(streets, expected.Put()));
    ComPtr<IWorkspace> snapshot;
    ASSERT_EQ(S_OK, OpenGeoPackageSnapshot(path, snapshot.Put()));
    ComPtr<gdb::MemoryTable> table;
    ASSERT_EQ(S_OK, OpenReading(snapshot.Get(), "Streets", {"meters", "ONEWAY"}, &table))
        << LastGeodatabaseError();
    const std::int32_t meters = table->PositionOf("Meters");
    const std::int32_t name = table->PositionOf("Name");
    ASSERT_GT(meters, 0);
    ASSERT_GT(name, 0);
    EXPECT_TRUE(table->ReadsAt(meters));
    EXPECT_TRUE(table->ReadsAt(table->PositionOf("Oneway")));
    EXPECT_FALSE(table->ReadsAt(name));
    ASSERT_GT(table->StoredRowCount(), 600);
    // Opened again by name, it is the same table.
    ComPtr<ITable> opened;
    ASSERT_EQ(S_OK, Features(snapshot.Get())->OpenTable(streets, opened.Put()));
    EXPECT_EQ(static_cast<ITable*>(table.Get()), opened.Get());

    auto expectRowAlike = [&](std::int32_t oid)
    {
        SCOPED_TRACE(oid);
        ComPtr<IRow> a, b;
        ASSERT_EQ(S_OK, expected->GetRow(oid, a.Put()));
        ASSERT_EQ(S_OK, opened->GetRow(oid, b.Put())) << LastGeodatabaseError();
        std::int32_t count = 0;
        ComPtr<IFields> fields;
        ASSERT_EQ(S_OK, expected->get_Fields(fields.Put()));
        ASSERT_EQ(S_OK, fields->get_FieldCount(&count));
        for (std::int32_t i = 2; i < count; ++i)
        {
            Owned x, y;
            ASSERT_EQ(S_OK, a->get_Value(i, x.Get()));
            ASSERT_EQ(S_OK, b->get_Value(i, y.Get()));
            EXPECT_TRUE(SameValue(*x, *y)) << "field " << i;
        }
    };
    // The values read with the rows are there before any row is completed.
    const gdb::StoredRow* first = table->FindAsRead(5);
    ASSERT_NE(nullptr, first);
    EXPECT_TRUE(first->partial);
    EXPECT_EQ(VT_R8, first->values[static_cast<std::size_t>(meters)]->vt);
    EXPECT_EQ(VT_EMPTY, first->values[static_cast<std::size_t>(name)]->vt);
    for (std::int32_t oid : {40, 5, 3, 17})
        expectRowAlike(oid);
    EXPECT_FALSE(table->FindAsRead(5)->partial);
    EXPECT_TRUE(table->FindAsRead(6)->partial);
    // A search by id, and one by a deferred field, select what GDAL selects. The first completes
    // no row; the second completes the rows it reads, past a number of them all at once.
    for (const char16_t* where :
         {u"OBJECTID IN (7, 9, 300)", u"Name = 'Boulevard Albert 1er' AND Oneway <> 'B'"})
    {
        SCOPED_TRACE(rovadel::crt::Utf16ToUtf8(where));
        auto ids = [&](ITable* t)
        {
            ComPtr<IQueryFilter> filter;
            EXPECT_EQ(S_OK, CreateQueryFilter(filter.Put()));
            Text clause(where);
            filter->put_WhereClause(clause);
            ComPtr<ICursor> cursor;
            EXPECT_EQ(S_OK, t->Search(filter.Get(), VARIANT_TRUE, cursor.Put()));
            std::vector<std::int32_t> out;
            ComPtr<IRow> row;
            while (cursor && cursor->NextRow(row.Put()) == S_OK)
            {
                std::int32_t oid = -1;
                row->get_OID(&oid);
                out.push_back(oid);
            }
            return out;
        };
        const auto selected = ids(expected.Get());
        EXPECT_FALSE(selected.empty());
        EXPECT_EQ(selected, ids(opened.Get()));
        EXPECT_EQ(where[0] == u'O', table->FindAsRead(6)->partial);
    }
    for (std::int32_t oid = 600; oid >= 300; oid -= 3)
        expectRowAlike(oid);
    EXPECT_EQ(test::DumpTable(expected.Get()), test::DumpTable(opened.Get()));
    VSIUnlink(path.c_str());
}

// A deferred number its field cannot answer is noted as in full: of each field the lowest row,
// whichever rows were completed first. A deferred text longer than its field refuses the read as
// in full; one of more bytes than its width that fits is read.
TEST(GpkgSnapshot, DeferredValuesNoteAndRefuseAsAReadInFull)
{
    const std::string path = ImportMonaco();
    ASSERT_EQ("", rovadel::test::ExecuteGeoPackageSql(
                      path, "UPDATE Streets SET KPH = 'abc' WHERE OBJECTID IN (8, 30)"));
    ASSERT_EQ("", rovadel::test::ExecuteGeoPackageSql(
                      path, "UPDATE Streets SET CarPiece = 2.5 WHERE OBJECTID = 12"));
    ASSERT_EQ("", rovadel::test::ExecuteGeoPackageSql(
                      path, "UPDATE Streets SET Highway = 'rôôôôôôôôôôôôôôôôôôôôôôôôôôô' "
                            "WHERE OBJECTID = 9"));
    auto unreadable = [](ITable* table, const std::vector<std::string>* fields)
    {
        auto* check = dynamic_cast<gdb::StoredNumberCheck*>(table);
        EXPECT_NE(nullptr, check);
        std::string found;
        EXPECT_EQ(S_OK, gdb::GuardCalls(IidOf<ITable>(),
                                        [&]
                                        {
                                            if (const auto n = check->FindUnreadableNumber(fields))
                                                found = std::to_string(n->oid) + " " + n->field +
                                                        ": " + n->why;
                                            return S_OK;
                                        }));
        return found;
    };
    ComPtr<IWorkspace> whole;
    ASSERT_EQ(S_OK, OpenGeoPackageSnapshot(path, whole.Put()));
    Text streets(u"Streets");
    ComPtr<ITable> full;
    ASSERT_EQ(S_OK, Features(whole.Get())->OpenTable(streets, full.Put()))
        << LastGeodatabaseError();
    const std::vector<std::string> kph = {"KPH"};
    const std::vector<std::string> meters = {"Meters"};
    const std::string expectedKph = unreadable(full.Get(), &kph);
    const std::string expectedAll = unreadable(full.Get(), nullptr);
    EXPECT_EQ(0u, expectedKph.find("8 KPH")) << expectedKph;
    EXPECT_EQ(0u, expectedAll.find("8 KPH")) << expectedAll;
    for (const std::vector<std::string>* fields :
         std::vector<const std::vector<std::string>*>{&kph, nullptr})
    {
        ComPtr<IWorkspace> snapshot;
        ASSERT_EQ(S_OK, OpenGeoPackageSnapshot(path, snapshot.Put()));
        ComPtr<gdb::MemoryTable> table;
        ASSERT_EQ(S_OK, OpenReading(snapshot.Get(), "Streets", {"Meters"}, &table))
            << LastGeodatabaseError();
        EXPECT_EQ("", unreadable(table.Get(), &meters));
        // Row 30 is completed (and noted) before row 8.
        ComPtr<IRow> row;
        ASSERT_EQ(S_OK, table->GetRow(30, row.Put()));
        EXPECT_EQ(fields == nullptr ? expectedAll : expectedKph, unreadable(table.Get(), fields));
        ComPtr<IRow> wide;
        ASSERT_EQ(S_OK, table->GetRow(9, wide.Put()));
        Owned highway;
        ASSERT_EQ(S_OK, wide->get_Value(table->PositionOf("Highway"), highway.Get()));
        ASSERT_EQ(VT_BSTR, highway->vt);
        EXPECT_EQ(u"rôôôôôôôôôôôôôôôôôôôôôôôôôôô", std::u16string(highway->bstrVal));
    }

    ASSERT_EQ("", rovadel::test::ExecuteGeoPackageSql(
                      path, "UPDATE Streets SET Highway = 'a kind of road far longer than thirty' "
                            "WHERE OBJECTID = 20"));
    std::string refused;
    {
        ComPtr<IWorkspace> snapshot;
        ASSERT_EQ(S_OK, OpenGeoPackageSnapshot(path, snapshot.Put()));
        ComPtr<ITable> table;
        EXPECT_TRUE(FAILED(Features(snapshot.Get())->OpenTable(streets, table.Put())));
        refused = LastGeodatabaseError();
        EXPECT_NE(std::string::npos, refused.find("longer than")) << refused;
    }
    ComPtr<IWorkspace> snapshot;
    ASSERT_EQ(S_OK, OpenGeoPackageSnapshot(path, snapshot.Put()));
    ComPtr<gdb::MemoryTable> table;
    EXPECT_TRUE(FAILED(OpenReading(snapshot.Get(), "Streets", {"Meters"}, &table)));
    EXPECT_EQ(refused, LastGeodatabaseError());
    VSIUnlink(path.c_str());
}

// Rows completed before the file changes keep their values; the others are refused.
TEST(GpkgSnapshot, RowsOfAFileChangedSinceItsReadAreRefused)
{
    test::TempFolder folder;
    const std::string path = (folder.Path() / "fixture.gpkg").string();
    WriteFixture(path);
    ComPtr<IWorkspace> snapshot;
    ASSERT_EQ(S_OK, OpenGeoPackageSnapshot(path, snapshot.Put()));
    ComPtr<gdb::MemoryTable> table;
    ASSERT_EQ(S_OK, OpenReading(snapshot.Get(), "Everything", {"Count"}, &table))
        << LastGeodatabaseError();
    ComPtr<IRow> before;
    ASSERT_EQ(S_OK, table->GetRow(1, before.Put()));
    ASSERT_EQ("", rovadel::test::ExecuteGeoPackageSql(path, "UPDATE Everything SET Free = 'new'"));
    ComPtr<IRow> again;
    ASSERT_EQ(S_OK, table->GetRow(1, again.Put()));
    Owned free;
    ASSERT_EQ(S_OK, again->get_Value(2, free.Get()));
    ASSERT_EQ(VT_BSTR, free->vt);
    EXPECT_EQ(u"a longer text without a width", std::u16string(free->bstrVal));
    ComPtr<IRow> after;
    EXPECT_EQ(GDB_E_FAILED, table->GetRow(5, after.Put()));
    EXPECT_NE(std::string::npos, LastGeodatabaseError().find("has changed since"))
        << LastGeodatabaseError();
}

// A table read for some fields whose texts fit (as a network reads its edge sources) keeps the
// records the open read and makes each row when it is first asked for: every row reads as through
// GDAL at the open, also once the file has changed, but for a row whose values need SQLite's
// conversions, which is read by a statement of its own from the state of the open, and refused
// once the file has changed.
TEST(GpkgSnapshot, ATableKeptAsItsRecordsReadsItsRowsAsAtTheOpen)
{
    test::TempFolder folder;
    const std::string path = (folder.Path() / "fixture.gpkg").string();
    WriteFixture(path);
    ASSERT_EQ("", rovadel::test::ExecuteGeoPackageSql(
                      path, "UPDATE Streets SET KPH = 'abc' WHERE OBJECTID = 2"));
    Text streets(u"Streets");
    std::string expected;
    {
        ComPtr<IWorkspace> gdal;
        ASSERT_EQ(S_OK, OpenGeoPackageWorkspace(path, gdal.Put()));
        ComPtr<ITable> table;
        ASSERT_EQ(S_OK, Features(gdal.Get())->OpenTable(streets, table.Put()));
        expected = test::DumpTable(table.Get());
    }
    ComPtr<IWorkspace> snapshot, other;
    ComPtr<gdb::MemoryTable> table, otherTable;
    ASSERT_EQ(S_OK, OpenGeoPackageSnapshot(path, snapshot.Put()));
    ASSERT_EQ(S_OK, OpenReading(snapshot.Get(), "Streets", {"Meters"}, &table, true))
        << LastGeodatabaseError();
    ASSERT_EQ(S_OK, OpenGeoPackageSnapshot(path, other.Put()));
    ASSERT_EQ(S_OK, OpenReading(other.Get(), "Streets", {"Meters"}, &otherTable, true))
        << LastGeodatabaseError();
    ASSERT_GE(table->RowSlots(), 6);
    EXPECT_TRUE(table->ReadsAt(table->PositionOf("Meters")));
    EXPECT_FALSE(table->ReadsAt(table->PositionOf("Name")));
    const gdb::StoredRow* asRead = table->FindAsRead(5);
    ASSERT_NE(nullptr, asRead);
    EXPECT_TRUE(asRead->partial);
    // The number its field cannot answer is found as in a read in full.
    auto unreadable = [&](const std::vector<std::string>& fields)
    {
        std::string found;
        EXPECT_EQ(S_OK, gdb::GuardCalls(IidOf<ITable>(),
                                        [&]
                                        {
                                            if (const auto n = table->FindUnreadableNumber(&fields))
                                                found = std::to_string(n->oid) + " " + n->field;
                                            return S_OK;
                                        }));
        return found;
    };
    EXPECT_EQ("", unreadable({"Meters"}));
    EXPECT_EQ("2 KPH", unreadable({"Meters", "KPH"}));
    ComPtr<IRow> converted;
    ASSERT_EQ(S_OK, table->GetRow(2, converted.Put())) << LastGeodatabaseError();

    ASSERT_EQ("", rovadel::test::ExecuteGeoPackageSql(
                      path, "UPDATE Streets SET Name = 'new', Meters = 1"));
    EXPECT_EQ(expected, test::DumpTable(static_cast<ITable*>(table.Get())));
    ComPtr<IRow> row;
    EXPECT_EQ(S_OK, otherTable->GetRow(3, row.Put())) << LastGeodatabaseError();
    EXPECT_EQ(GDB_E_FAILED, otherTable->GetRow(2, row.Put()));
    EXPECT_NE(std::string::npos, LastGeodatabaseError().find("has changed since"))
        << LastGeodatabaseError();
}

// The rows of a kept table asked for whole (once no row is partial) make each value when it is
// first read: read value by value in any order, through a where clause, a cursor and the stored
// row itself, and after the file has changed, every row reads as through GDAL at the open; a
// row whose values need SQLite's conversions is read by its statement as before.
TEST(GpkgSnapshot, TheValuesOfAKeptRowMadeAsTheyAreReadReadAsThroughGdal)
{
    test::TempFolder folder;
    const std::string path = (folder.Path() / "fixture.gpkg").string();
    WriteFixture(path);
    ASSERT_EQ("", rovadel::test::ExecuteGeoPackageSql(
                      path, "UPDATE Streets SET KPH = 'abc' WHERE OBJECTID = 2"));
    Text streets(u"Streets");
    std::string dumped;
    std::vector<std::vector<Owned>> expected;
    std::vector<std::int32_t> named; // the ids GDAL selects by the name of row 5
    ComPtr<IWorkspace> snapshot;
    ASSERT_EQ(S_OK, OpenGeoPackageSnapshot(path, snapshot.Put()));
    ComPtr<gdb::MemoryTable> table;
    ASSERT_EQ(S_OK, OpenReading(snapshot.Get(), "Streets", {"Meters"}, &table, true))
        << LastGeodatabaseError();
    const std::int32_t fields = table->FieldCount();
    const std::int32_t name = table->PositionOf("Name");
    ASSERT_GT(name, 0);
    ASSERT_GE(table->RowSlots(), 6);
    std::u16string fifthName;
    {
        ComPtr<IWorkspace> gdal;
        ASSERT_EQ(S_OK, OpenGeoPackageWorkspace(path, gdal.Put()));
        ComPtr<ITable> gdalTable;
        ASSERT_EQ(S_OK, Features(gdal.Get())->OpenTable(streets, gdalTable.Put()));
        dumped = test::DumpTable(gdalTable.Get());
        expected.resize(static_cast<std::size_t>(table->RowSlots()) + 1);
        for (std::int32_t oid = 1; oid <= table->RowSlots(); ++oid)
        {
            ComPtr<IRow> row;
            ASSERT_EQ(S_OK, gdalTable->GetRow(oid, row.Put()));
            auto& values = expected[static_cast<std::size_t>(oid)];
            values = std::vector<Owned>(static_cast<std::size_t>(fields));
            for (std::int32_t i = 1; i < fields; ++i)
                if (i != table->ShapePosition())
                {
                    ASSERT_EQ(S_OK, row->get_Value(i, values[static_cast<std::size_t>(i)].Get()));
                }
        }
        const Owned& fifth = expected[5][static_cast<std::size_t>(name)];
        ASSERT_EQ(VT_BSTR, fifth->vt);
        fifthName = fifth->bstrVal;
        ComPtr<IQueryFilter> filter;
        ASSERT_EQ(S_OK, CreateQueryFilter(filter.Put()));
        Text clause(u"Name = '" + fifthName + u"'");
        filter->put_WhereClause(clause);
        ComPtr<ICursor> cursor;
        ASSERT_EQ(S_OK, gdalTable->Search(filter.Get(), VARIANT_FALSE, cursor.Put()));
        for (ComPtr<IRow> row; cursor->NextRow(row.Put()) == S_OK && row;)
        {
            std::int32_t oid = 0;
            row->get_OID(&oid);
            named.push_back(oid);
        }
        ASSERT_FALSE(named.empty());
    }
    // The first row asked for is completed, and the table defers nothing more.
    ComPtr<IRow> first;
    ASSERT_EQ(S_OK, table->GetRow(1, first.Put())) << LastGeodatabaseError();
    ComPtr<IRow> converted;
    ASSERT_EQ(S_OK, table->GetRow(2, converted.Put())) << LastGeodatabaseError();
    auto expectRow = [&](IRow* row, std::int32_t oid, bool backwards)
    {
        SCOPED_TRACE(oid);
        for (std::int32_t k = 1; k < fields; ++k)
        {
            const std::int32_t i = backwards ? fields - k : k;
            if (i == table->ShapePosition())
                continue;
            Owned value;
            ASSERT_EQ(S_OK, row->get_Value(i, value.Get())) << i;
            EXPECT_TRUE(SameValue(*expected[static_cast<std::size_t>(oid)][static_cast<std::size_t>(i)],
                                  *value))
                << i;
        }
    };
    expectRow(converted.Get(), 2, false);
    // A where clause reads the name of rows not made yet.
    {
        ComPtr<IQueryFilter> filter;
        ASSERT_EQ(S_OK, CreateQueryFilter(filter.Put()));
        Text clause(u"Name = '" + fifthName + u"'");
        filter->put_WhereClause(clause);
        ComPtr<ICursor> cursor;
        ASSERT_EQ(S_OK, table->Search(filter.Get(), VARIANT_FALSE, cursor.Put()));
        std::vector<std::int32_t> found;
        for (ComPtr<IRow> row; cursor->NextRow(row.Put()) == S_OK && row;)
        {
            std::int32_t oid = 0;
            row->get_OID(&oid);
            found.push_back(oid);
            expectRow(row.Get(), oid, true);
        }
        EXPECT_EQ(named, found);
    }
    ASSERT_EQ("", rovadel::test::ExecuteGeoPackageSql(
                      path, "UPDATE Streets SET Name = 'new', KPH = 7, Meters = 1"));
    // Out of id order, one value first and then the rest backwards.
    for (const std::int32_t oid : {6, 3, 4})
    {
        ComPtr<IRow> row;
        ASSERT_EQ(S_OK, table->GetRow(oid, row.Put())) << LastGeodatabaseError();
        Owned value;
        ASSERT_EQ(S_OK, row->get_Value(name, value.Get()));
        EXPECT_TRUE(SameValue(*expected[static_cast<std::size_t>(oid)][static_cast<std::size_t>(name)],
                              *value));
        expectRow(row.Get(), oid, true);
    }
    // The stored row itself holds every value.
    const gdb::StoredRow* stored = table->FindAsRead(4);
    ASSERT_NE(nullptr, stored);
    for (std::int32_t i = 1; i < fields; ++i)
        if (i != table->ShapePosition())
        {
            EXPECT_TRUE(SameValue(*expected[4][static_cast<std::size_t>(i)],
                                  *stored->values[static_cast<std::size_t>(i)]))
                << i;
        }
    EXPECT_EQ(dumped, test::DumpTable(static_cast<ITable*>(table.Get())));
}

// A cursor over ids completes its partial rows together when it reaches the first of them, from
// the state of the file the open read: its rows read as through GDAL, the table's other rows stay
// partial, and a cursor that reaches its first row after the file changed is refused there.
TEST(GpkgSnapshot, ACursorOverIdsCompletesItsRowsTogetherFromTheStateItWasOpenedIn)
{
    test::TempFolder folder;
    const std::string path = (folder.Path() / "fixture.gpkg").string();
    WriteFixture(path);
    ComPtr<IWorkspace> snapshot;
    ASSERT_EQ(S_OK, OpenGeoPackageSnapshot(path, snapshot.Put()));
    ComPtr<gdb::MemoryTable> table;
    ASSERT_EQ(S_OK, OpenReading(snapshot.Get(), "Streets", {"Meters"}, &table))
        << LastGeodatabaseError();
    ASSERT_GE(table->RowSlots(), 6);
    // Every value of each row as GDAL reads the file now.
    std::vector<std::vector<Owned>> before(7);
    {
        ComPtr<IWorkspace> gdal;
        ASSERT_EQ(S_OK, OpenGeoPackageWorkspace(path, gdal.Put()));
        Text streets(u"Streets");
        ComPtr<ITable> expected;
        ASSERT_EQ(S_OK, Features(gdal.Get())->OpenTable(streets, expected.Put()));
        for (std::int32_t oid = 1; oid <= 6; ++oid)
        {
            ComPtr<IRow> row;
            ASSERT_EQ(S_OK, expected->GetRow(oid, row.Put()));
            before[static_cast<std::size_t>(oid)] =
                std::vector<Owned>(static_cast<std::size_t>(table->FieldCount()));
            for (std::int32_t i = 2; i < table->FieldCount(); ++i)
                ASSERT_EQ(S_OK, row->get_Value(i, before[static_cast<std::size_t>(oid)]
                                                         [static_cast<std::size_t>(i)]
                                                             .Get()));
        }
    }
    auto search = [&](const char16_t* where)
    {
        ComPtr<IQueryFilter> filter;
        EXPECT_EQ(S_OK, CreateQueryFilter(filter.Put()));
        Text clause(where);
        filter->put_WhereClause(clause);
        ComPtr<ICursor> cursor;
        EXPECT_EQ(S_OK, table->Search(filter.Get(), VARIANT_FALSE, cursor.Put()));
        return cursor;
    };
    auto partial = [&](std::int32_t oid) { return table->FindAsRead(oid)->partial; };
    // Reads a cursor's rows to its end: each as GDAL read it before; answers their number.
    auto expectAsBefore = [&](ICursor* cursor, IRow* first)
    {
        std::int32_t count = 0;
        ComPtr<IRow> row(first);
        do
        {
            std::int32_t oid = -1;
            EXPECT_EQ(S_OK, row->get_OID(&oid));
            SCOPED_TRACE(oid);
            for (std::int32_t i = 2; i < table->FieldCount(); ++i)
            {
                Owned value;
                EXPECT_EQ(S_OK, row->get_Value(i, value.Get()));
                EXPECT_TRUE(SameValue(
                    *before[static_cast<std::size_t>(oid)][static_cast<std::size_t>(i)], *value))
                    << "field " << i;
            }
            ++count;
        } while (cursor->NextRow(row.Put()) == S_OK);
        return count;
    };

    ComPtr<ICursor> reached = search(u"OBJECTID IN (5, 2, 3)");
    ComPtr<ICursor> late = search(u"OBJECTID IN (4, 6)");
    ComPtr<IRow> first;
    ASSERT_EQ(S_OK, reached->NextRow(first.Put())) << LastGeodatabaseError();
    for (std::int32_t oid : {2, 3, 5})
        EXPECT_FALSE(partial(oid)) << oid;
    for (std::int32_t oid : {1, 4, 6})
        EXPECT_TRUE(partial(oid)) << oid;
    ASSERT_EQ("", rovadel::test::ExecuteGeoPackageSql(path, "UPDATE Streets SET Name = 'new'"));
    // The rows the first cursor completed keep the values of the open.
    EXPECT_EQ(3, expectAsBefore(reached.Get(), first.Get()));
    ComPtr<IRow> row;
    EXPECT_EQ(GDB_E_FAILED, late->NextRow(row.Put()));
    EXPECT_NE(std::string::npos, LastGeodatabaseError().find("has changed since"))
        << LastGeodatabaseError();
    EXPECT_TRUE(partial(4));
    EXPECT_TRUE(partial(6));
}

TEST(GpkgSnapshot, NothingIsWrittenThroughASnapshot)
{
    const std::string path = NewMemoryPath();
    WriteFixture(path);
    ComPtr<IWorkspace> snapshot;
    ASSERT_EQ(S_OK, OpenGeoPackageSnapshot(path, snapshot.Put()));
    Text name(u"Everything");
    ComPtr<ITable> table;
    ASSERT_EQ(S_OK, Features(snapshot.Get())->OpenTable(name, table.Put()));
    ComPtr<IRow> row;
    ASSERT_EQ(S_OK, table->GetRow(1, row.Put()));
    ASSERT_EQ(S_OK, row->put_Value(3, I4(7)));
    EXPECT_EQ(GDB_E_FAILED, row->Store());
    EXPECT_EQ(GDB_E_FAILED, row->Delete());
    ComPtr<IRow> added;
    if (SUCCEEDED(table->CreateRow(added.Put())) && added)
    {
        EXPECT_EQ(GDB_E_FAILED, added->Store());
    }
    ComPtr<IFieldsEdit> fields;
    ASSERT_EQ(S_OK, CreateFieldsObject(fields.Put()));
    fields->AddField(MakeField(u"ObjectID", kFieldObjectId).Get());
    Text other(u"Other");
    ComPtr<ITable> created;
    EXPECT_EQ(GDB_E_FAILED, Features(snapshot.Get())
                                ->CreateTable(other, fields.As<IFields>().Get(), nullptr, nullptr,
                                              nullptr, created.Put()));
    // The stored row is as it was.
    ComPtr<IRow> again;
    ASSERT_EQ(S_OK, table->GetRow(1, again.Put()));
    Owned count;
    ASSERT_EQ(S_OK, again->get_Value(3, count.Get()));
    EXPECT_EQ(-1999999999, count->lVal);
    VSIUnlink(path.c_str());
}

TEST(GpkgSnapshot, FilesTheReaderLeavesToGdalAnswerSFalse)
{
    test::TempFolder folder;
    // Not a GeoPackage, and nothing at all.
    const std::string text = (folder.Path() / "text.gpkg").string();
    std::ofstream(text) << "no database";
    ComPtr<IWorkspace> workspace;
    EXPECT_EQ(S_FALSE, OpenGeoPackageSnapshot(text, workspace.Put()));
    EXPECT_FALSE(workspace);
    EXPECT_EQ(S_FALSE,
              OpenGeoPackageSnapshot((folder.Path() / "none.gpkg").string(), workspace.Put()));
    EXPECT_EQ(S_FALSE, OpenGeoPackageSnapshot(folder.Path().string(), workspace.Put()));

    // Dates, domains and feature datasets are read through GDAL.
    const std::string dated = NewMemoryPath();
    ComPtr<IWorkspace> gdal;
    ASSERT_EQ(S_OK, CreateGeoPackageWorkspace(dated, gdal.Put()));
    ComPtr<IFieldsEdit> fields;
    ASSERT_EQ(S_OK, CreateFieldsObject(fields.Put()));
    fields->AddField(MakeField(u"ObjectID", kFieldObjectId).Get());
    fields->AddField(MakeField(u"When", kFieldDate).Get());
    ComPtr<ITable> table;
    Text name(u"Dated");
    ASSERT_EQ(S_OK, Features(gdal.Get())
                        ->CreateTable(name, fields.As<IFields>().Get(), nullptr, nullptr, nullptr,
                                      table.Put()));
    gdal = nullptr;
    table = nullptr;
    EXPECT_EQ(S_FALSE, OpenGeoPackageSnapshot(dated, workspace.Put()));
    VSIUnlink(dated.c_str());

    const std::string withDataset = NewMemoryPath();
    ASSERT_EQ(S_OK, CreateGeoPackageWorkspace(withDataset, gdal.Put()));
    ComPtr<ISpatialReference> reference;
    ASSERT_EQ(S_OK, CreateSpatialReferenceFromEpsg(3857, reference.Put()));
    ComPtr<IFeatureDataset> dataset;
    Text datasetName(u"Transport");
    ASSERT_EQ(
        S_OK,
        Features(gdal.Get())->CreateFeatureDataset(datasetName, reference.Get(), dataset.Put()))
        << LastGeodatabaseError();
    gdal = nullptr;
    dataset = nullptr;
    EXPECT_EQ(S_FALSE, OpenGeoPackageSnapshot(withDataset, workspace.Put()));
    VSIUnlink(withDataset.c_str());
}

// The memory SQLite's connection to the file holds for the schemas it has read (what a connection
// that has prepared nothing holds, before any statement).
int SchemaMemory(sqlite3* db)
{
    int current = 0, highest = 0;
    EXPECT_EQ(SQLITE_OK, sqlite3_db_status(db, SQLITE_DBSTATUS_SCHEMA_USED, &current, &highest, 0));
    return current;
}

int SchemaMemoryOf(IWorkspace* snapshot)
{
    auto* memory = dynamic_cast<gdb::MemoryWorkspace*>(snapshot);
    EXPECT_NE(nullptr, memory);
    return memory != nullptr ? SchemaMemory(memory->SourceConnection()) : -1;
}

int UnreadSchemaMemory(const std::string& path)
{
    sqlite3* db = nullptr;
    EXPECT_EQ(SQLITE_OK, sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr));
    const int memory = SchemaMemory(db);
    sqlite3_close(db);
    return memory;
}

// A GeoPackage on disk is read (every table, its rows completed), and the network on it opened
// with its packed topology, from the file's pages under the snapshot's own read locks: SQLite
// prepares no statement and reads none of the schema; another connection writes the file between
// the reads, and a row completed after that is refused as before.
TEST(GpkgSnapshot, AFileOnDiskIsReadWithoutSqliteReadingItsSchema)
{
    test::TempFolder folder;
    const std::string path = (folder.Path() / "fixture.gpkg").string();
    WriteFixture(path);
    const int unread = UnreadSchemaMemory(path);
    ComPtr<IWorkspace> snapshot;
    ASSERT_EQ(S_OK, OpenGeoPackageSnapshot(path, snapshot.Put()));
    ComPtr<INetworkDataset> network;
    ASSERT_EQ(S_OK, OpenNetworkDataset(snapshot.Get(), network.Put())) << LastNetworkError();
    EXPECT_EQ(unread, SchemaMemoryOf(snapshot.Get()));
    ComPtr<IWorkspace> gdal;
    ASSERT_EQ(S_OK, OpenGeoPackageWorkspace(path, gdal.Put()));
    EXPECT_EQ(test::DumpWorkspace(gdal.Get()), test::DumpWorkspace(snapshot.Get()));
    EXPECT_EQ(unread, SchemaMemoryOf(snapshot.Get()));
    gdal = nullptr;

    ComPtr<IWorkspace> again;
    ASSERT_EQ(S_OK, OpenGeoPackageSnapshot(path, again.Put()));
    ComPtr<gdb::MemoryTable> table;
    ASSERT_EQ(S_OK, OpenReading(again.Get(), "Streets", {"Meters"}, &table))
        << LastGeodatabaseError();
    ComPtr<IRow> row;
    ASSERT_EQ(S_OK, table->GetRow(1, row.Put()));
    ASSERT_EQ("", rovadel::test::ExecuteGeoPackageSql(path, "UPDATE Streets SET Name = 'new'"));
    EXPECT_EQ(GDB_E_FAILED, table->GetRow(2, row.Put()));
    EXPECT_NE(std::string::npos, LastGeodatabaseError().find("has changed since"))
        << LastGeodatabaseError();
}

// A journal beside the file (which SQLite would roll back, were it a writer's left behind), and
// statements the reader does not read (a comment in a column's definition), leave the reads to
// SQLite: the tables read as before.
TEST(GpkgSnapshot, FilesThePageReaderLeavesToSqliteReadAlike)
{
    test::TempFolder folder;
    const std::string path = (folder.Path() / "fixture.gpkg").string();
    WriteFixture(path);
    std::string expected;
    {
        ComPtr<IWorkspace> snapshot;
        ASSERT_EQ(S_OK, OpenGeoPackageSnapshot(path, snapshot.Put()));
        expected = test::DumpWorkspace(snapshot.Get());
    }
    const int unread = UnreadSchemaMemory(path);
    {
        std::ofstream(path + "-journal").put('\0');
        ComPtr<IWorkspace> snapshot;
        ASSERT_EQ(S_OK, OpenGeoPackageSnapshot(path, snapshot.Put()));
        EXPECT_LT(unread, SchemaMemoryOf(snapshot.Get()));
        EXPECT_EQ(expected, test::DumpWorkspace(snapshot.Get()));
        std::filesystem::remove(path + "-journal");
    }
    ASSERT_EQ("", rovadel::test::ExecuteGeoPackageSql(
                      path, "ALTER TABLE Everything ADD COLUMN Later INTEGER /* added */"));
    ComPtr<IWorkspace> gdal;
    ASSERT_EQ(S_OK, OpenGeoPackageWorkspace(path, gdal.Put()));
    ComPtr<IWorkspace> snapshot;
    ASSERT_EQ(S_OK, OpenGeoPackageSnapshot(path, snapshot.Put()));
    EXPECT_LT(unread, SchemaMemoryOf(snapshot.Get()));
    const std::string dumped = test::DumpWorkspace(snapshot.Get());
    EXPECT_NE(std::string::npos, dumped.find("Later"));
    EXPECT_EQ(test::DumpWorkspace(gdal.Get()), dumped);
}
// A hold of the source's reads (as a network's open takes) keeps the file's read lock, which a
// writer waits for, while the reads inside it share it; a writer writes once it is let go.
TEST(GpkgSnapshot, AHoldOfTheReadsKeepsTheLockForItsReads)
{
    test::TempFolder folder;
    const std::string path = (folder.Path() / "fixture.gpkg").string();
    WriteFixture(path);
    ComPtr<IWorkspace> snapshot;
    ASSERT_EQ(S_OK, OpenGeoPackageSnapshot(path, snapshot.Put()));
    auto* memory = dynamic_cast<gdb::MemoryWorkspace*>(snapshot.Get());
    ASSERT_NE(nullptr, memory);
    sqlite3* writer = nullptr;
    ASSERT_EQ(SQLITE_OK, sqlite3_open(path.c_str(), &writer));
    {
        const std::shared_ptr<void> held = memory->Source()->HoldReads();
        ASSERT_NE(nullptr, held);
        ComPtr<INetworkDataset> network;
        ASSERT_EQ(S_OK, OpenNetworkDataset(snapshot.Get(), network.Put())) << LastNetworkError();
        EXPECT_EQ(SQLITE_BUSY, sqlite3_exec(writer, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr));
    }
    EXPECT_EQ(SQLITE_OK, sqlite3_exec(writer, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr));
    EXPECT_EQ(SQLITE_OK, sqlite3_exec(writer, "COMMIT", nullptr, nullptr, nullptr));
    sqlite3_close(writer);
}
} // namespace
} // namespace rovadel::host::gdbtest
