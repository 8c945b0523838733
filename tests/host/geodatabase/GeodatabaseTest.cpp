// Round trips through the geodatabase over GeoPackage files, on disk and in GDAL's memory files.

#include "GeodatabaseFixture.h"

namespace rovadel::host::gdbtest
{
namespace
{
// Writes the streets, opens the file again and checks the fields, one row in full and the answers
// for an id that has no row. All expected values come from the positions set by the fixture's
// field helpers and from the third entry of kStreets.
TEST_P(Geodatabase, RoundTripKeepsHostFieldNumberingValuesAndShapes)
{
    auto created = CreateStreets();
    ASSERT_TRUE(created);
    LoadStreets(created.Get());
    created = nullptr;
    auto fc = Reopen();
    ASSERT_TRUE(fc);

    // Object id and shape count as fields.
    ComPtr<IFields> fields;
    ASSERT_EQ(S_OK, fc->get_Fields(fields.Put()));
    std::int32_t count = 0;
    fields->get_FieldCount(&count);
    EXPECT_EQ(8, count);
    // Some names differ in case from the stored ones, so the lookup must ignore case. The last
    // name does not exist and must give -1 while the call still succeeds.
    const struct
    {
        const char16_t* name;
        std::int32_t position;
        std::int32_t type;
    } expected[] = {{u"ObjectID", 0, kFieldObjectId},
                    {u"SHAPE", 1, kFieldGeometry},
                    {u"name", 2, kFieldString},
                    {u"Kind", 3, kFieldInteger},
                    {u"Length", 4, kFieldDouble},
                    {u"Opened", 5, kFieldDate},
                    {u"Data", 6, kFieldBlob},
                    {u"Level", 7, kFieldSmallInteger},
                    {u"Missing", -1, 0}};
    for (const auto& e : expected)
    {
        SCOPED_TRACE(std::string(e.name, e.name + std::char_traits<char16_t>::length(e.name)));
        Text n(e.name);
        // Starts at -2, so a call that leaves the position alone cannot pass for the -1 that means
        // not found.
        std::int32_t position = -2;
        ASSERT_EQ(S_OK, fc->FindField(n, &position));
        EXPECT_EQ(e.position, position);
        // A missing name has no field to fetch, so the type check is left out for it.
        if (position < 0)
            continue;
        ComPtr<IField> field;
        ASSERT_EQ(S_OK, fields->get_Field(position, field.Put()));
        std::int32_t type = -1;
        field->get_Type(&type);
        EXPECT_EQ(e.type, type);
    }
    ComPtr<IField> nameField;
    fields->get_Field(2, nameField.Put());
    BSTR alias = nullptr;
    nameField->get_AliasName(&alias);
    EXPECT_EQ(u"Street name", TakeText(alias));
    std::int32_t length = 0;
    nameField->get_Length(&length);
    EXPECT_EQ(40, length);
    BSTR shapeName = nullptr;
    fc->get_ShapeFieldName(&shapeName);
    EXPECT_EQ(u"Shape", TakeText(shapeName));
    BSTR oidName = nullptr;
    fc->get_OIDFieldName(&oidName);
    EXPECT_EQ(u"ObjectID", TakeText(oidName));
    std::int32_t shapeType = 0;
    fc->get_ShapeType(&shapeType);
    EXPECT_EQ(kGeometryPolyline, shapeType);

    // By id.
    ComPtr<IFeature> feature;
    // Row 3 has a name with an apostrophe, kind 1 and a line from 100, 50 to 400, 50, so the quote
    // and the shape are checked on one row.
    ASSERT_EQ(S_OK, fc->GetFeature(3, feature.Put()));
    Owned name;
    ASSERT_EQ(S_OK, feature->get_Value(2, name.Get()));
    ASSERT_EQ(VT_BSTR, name->vt);
    EXPECT_EQ(u"O'Brien Way", std::u16string(name->bstrVal));
    Owned kind;
    feature->get_Value(3, kind.Get());
    EXPECT_EQ(VT_I4, kind->vt);
    EXPECT_EQ(1, kind->lVal);
    Owned opened;
    feature->get_Value(5, opened.Get());
    ASSERT_EQ(VT_DATE, opened->vt);
    // The fixture stored 45000.5 plus the row id, which is 45003.5 for this row.
    EXPECT_DOUBLE_EQ(kOpened + 3, opened->date);
    Owned level;
    feature->get_Value(7, level.Get());
    // Level was never set while loading, so it must come back as null and not as a zero.
    EXPECT_EQ(VT_NULL, level->vt);
    Owned blob;
    feature->get_Value(6, blob.Get());
    ASSERT_EQ(VT_UNKNOWN, blob->vt);
    ComPtr<IMemoryBlobStream> stream;
    ASSERT_EQ(S_OK, blob->punkVal->QueryInterface(IidOf<IMemoryBlobStream>(), stream.PutVoid()));
    // The buffer is larger than the blob, so a count of 4 shows the stored length and not the room
    // available.
    std::uint8_t bytes[8] = {};
    std::uint32_t copied = 0;
    stream->ExportToMemory(bytes, sizeof bytes, &copied);
    ASSERT_EQ(4u, copied);
    EXPECT_EQ(0, bytes[2]);
    EXPECT_EQ(3, bytes[3]);
    Owned oid;
    // The object id is also an ordinary field at position 0 and must agree with the id used to
    // fetch the row.
    feature->get_Value(0, oid.Get());
    EXPECT_EQ(VT_I4, oid->vt);
    EXPECT_EQ(3, oid->lVal);

    ComPtr<IGeometry> shape;
    ASSERT_EQ(S_OK, feature->get_Shape(shape.Put()));
    ASSERT_TRUE(shape);
    auto points = shape.As<IPointCollection>();
    ASSERT_TRUE(points);
    std::int32_t n = 0;
    points->get_PointCount(&n);
    EXPECT_EQ(2, n);
    ComPtr<IEnvelope> envelope;
    shape->get_Envelope(envelope.Put());
    double xmin, ymin, xmax, ymax;
    envelope->QueryCoords(&xmin, &ymin, &xmax, &ymax);
    // The line runs level from 100, 50 to 400, 50, so its envelope spans 100 to 400 in x and has
    // no height.
    EXPECT_DOUBLE_EQ(100, xmin);
    EXPECT_DOUBLE_EQ(400, xmax);
    EXPECT_DOUBLE_EQ(50, ymin);
    // The shape read back must carry its own reference, since no code here sets one on it.
    ComPtr<ISpatialReference> reference;
    shape->get_SpatialReference(reference.Put());
    ASSERT_TRUE(reference);
    std::int32_t code = 0;
    reference->get_FactoryCode(&code);
    EXPECT_EQ(3857, code);

    // A missing id fails on the table, answers S_FALSE through random access.
    ComPtr<IFeature> none;
    // The same missing id is asked for twice, because callers must handle two conventions: an
    // error code from the class, and from the reader a success code with a null row.
    EXPECT_EQ(GDB_E_ROW_NOT_FOUND, fc->GetFeature(99, none.Put()));
    auto random = fc.As<IRandomAccessTable>();
    ASSERT_TRUE(random);
    ComPtr<IRandomAccessReader> reader;
    ASSERT_EQ(S_OK, random->CreateReader(nullptr, VARIANT_FALSE, reader.Put()));
    ComPtr<IRow> row;
    EXPECT_EQ(S_FALSE, reader->GetRow(99, row.Put()));
    EXPECT_FALSE(row);
    EXPECT_EQ(S_OK, reader->GetRow(2, row.Put()));
    EXPECT_TRUE(row);
}

TEST_P(Geodatabase, ReadsByIdListWhereClauseEnvelopeAndOrder)
{
    auto created = CreateStreets();
    // The index is made before the rows are loaded, so it has to take in rows written later in
    // load-only mode.
    AddKindIndex(created.Get());
    LoadStreets(created.Get());
    created = nullptr;
    auto fc = Reopen();
    ASSERT_TRUE(fc);

    // By a list of ids: in the order given, ids without a row left out.
    SAFEARRAY* array = SafeArrayCreateVector(VT_I4, 0, 3);
    const std::int32_t wanted[] = {5, 99, 1};
    for (std::int32_t i = 0; i < 3; ++i)
        SafeArrayPutElement(array, &i, const_cast<std::int32_t*>(&wanted[i]));
    VARIANT list;
    VariantInit(&list);
    list.vt = VT_ARRAY | VT_I4;
    // The variant now owns the array. Clearing it below destroys the array, which happens only
    // after the cursor has been read to its end.
    list.parray = array;
    ComPtr<IFeatureCursor> byIds;
    ASSERT_EQ(S_OK, fc->GetFeatures(list, VARIANT_FALSE, byIds.Put()));
    EXPECT_EQ((std::vector<std::int32_t>{5, 1}), Ids(byIds.Get()));
    VariantClear(&list);

    // By where clause: the clauses the system builds, with their double quotes.
    EXPECT_EQ((std::vector<std::int32_t>{2, 4}), Where(fc.Get(), u"Kind = 2"));
    // A value listed twice must not return a row twice, and 7, which no row has, must do no harm.
    EXPECT_EQ((std::vector<std::int32_t>{2, 4}), Where(fc.Get(), u"\"Kind\" IN (2, 7, 2)"));
    // The ramps are 15.5 and 8 long, so only row 4 remains.
    EXPECT_EQ((std::vector<std::int32_t>{4}), Where(fc.Get(), u"Kind IN (2) AND Length < 10"));
    // The rows come back by id and not in the order of the list, unlike the read by id list above.
    EXPECT_EQ((std::vector<std::int32_t>{1, 3, 5}), Where(fc.Get(), u"\"ObjectID\" IN (5, 3, 1)"));
    // Rows 1, 3 and 5 have kind 1, the bracket keeps 1 and 3 by length, and the last condition
    // drops 1. If the bracket were ignored, AND would bind first and the answer would be 1, 3 and
    // 4.
    EXPECT_EQ((std::vector<std::int32_t>{3}),
              Where(fc.Get(), u"Kind = 1 AND (Length > 100 OR Name = 'Exit 4') AND ObjectID <> 1"));
    // A doubled apostrophe inside the quotes stands for one.
    EXPECT_EQ((std::vector<std::int32_t>{3}), Where(fc.Get(), u"Name = 'O''Brien Way'"));
    EXPECT_EQ((std::vector<std::int32_t>{1, 2, 4, 5}),
              Where(fc.Get(), u"NOT Name = 'O''Brien Way'"));
    // Harbour Road is exactly 42 long, so the limit itself must be included.
    EXPECT_EQ((std::vector<std::int32_t>{2, 4, 5}), Where(fc.Get(), u"Length <= 42"));
    // Keywords and field names in lower case must work like the others.
    EXPECT_EQ((std::vector<std::int32_t>{1, 3}),
              Where(fc.Get(), u"kind NOT IN (2) and length >= 100"));
    // Level is null in every row, and a comparison with null selects nothing.
    EXPECT_EQ((std::vector<std::int32_t>{}), Where(fc.Get(), u"Level = 1"));
    EXPECT_EQ((std::vector<std::int32_t>{1, 2, 3, 4, 5}), Where(fc.Get(), u""));
    // Dates compare as OLE dates.
    EXPECT_EQ((std::vector<std::int32_t>{4, 5}), Where(fc.Get(), u"Opened > 45003.6"));

    // A row written after a search is found by the next one.
    {
        // The new row gets id 6 and sets only Kind. It is deleted again within the block, because
        // the checks below count on five rows.
        ComPtr<IFeature> added;
        ASSERT_EQ(S_OK, fc->CreateFeature(added.Put()));
        added->put_Value(3, I4(2));
        ASSERT_EQ(S_OK, added->Store()) << LastGeodatabaseError();
        EXPECT_EQ((std::vector<std::int32_t>{2, 4, 6}), Where(fc.Get(), u"Kind = 2"));
        ASSERT_EQ(S_OK, added->Delete());
        EXPECT_EQ((std::vector<std::int32_t>{2, 4}), Where(fc.Get(), u"Kind = 2"));
    }

    // With an order.
    EXPECT_EQ((std::vector<std::int32_t>{3, 1, 5, 2, 4}),
              Where(fc.Get(), u"", u"ORDER BY Length DESC"));
    // Within kind 1 the names run O'Brien Way, Main Street, Harbour Road in descending order, then
    // North Ramp and Exit 4 within kind 2. DESC must therefore apply to the name alone.
    EXPECT_EQ((std::vector<std::int32_t>{3, 1, 5, 2, 4}),
              Where(fc.Get(), u"", u"order by Kind, Name desc"));
    ComPtr<IQueryFilter> counted;
    CreateQueryFilter(counted.Put());
    Text ramps(u"Kind = 2");
    counted->put_WhereClause(ramps);
    std::int32_t count = 0;
    ASSERT_EQ(S_OK, fc->FeatureCount(counted.Get(), &count));
    EXPECT_EQ(2, count);
    // A null filter counts every row.
    ASSERT_EQ(S_OK, fc->FeatureCount(nullptr, &count));
    EXPECT_EQ(5, count);

    // By envelope: the rows whose shapes meet it.
    ComPtr<ISpatialFilter> spatial;
    ASSERT_EQ(S_OK, CreateSpatialFilter(spatial.Put()));
    ComPtr<IEnvelope> box = NewEnvelope();
    // The box covers 90 to 150 in x and -10 to 55 in y. Rows 1, 2 and 3 all touch x = 100 inside
    // it, while row 4 starts at 400 and row 5 at 1000.
    box->PutCoords(90, -10, 150, 55);
    box->putref_SpatialReference(m_reference.Get());
    spatial->putref_Geometry(box.Get());
    Text shapeField(u"Shape");
    spatial->put_GeometryField(shapeField);
    spatial->put_SearchOrder(0);
    ASSERT_EQ(S_OK, spatial->put_SpatialRel(kSpatialRelEnvelopeIntersects));
    ComPtr<IFeatureCursor> inBox;
    ASSERT_EQ(S_OK, fc->Search(spatial.Get(), VARIANT_FALSE, inBox.Put()));
    EXPECT_EQ((std::vector<std::int32_t>{1, 2, 3}), Ids(inBox.Get()));
    Text ramp(u"Kind = 2");
    // Both conditions must hold: row 4 is also a ramp but lies outside the box, so only row 2 is
    // left.
    spatial->put_WhereClause(ramp);
    ASSERT_EQ(S_OK, fc->Search(spatial.Get(), VARIANT_FALSE, inBox.Put()));
    EXPECT_EQ((std::vector<std::int32_t>{2}), Ids(inBox.Get()));

    // An envelope in another spatial reference selects by its outline in the class's.
    ComPtr<ISpatialReference> geographic;
    ASSERT_EQ(S_OK, CreateSpatialReferenceFromEpsg(4326, geographic.Put()));
    ComPtr<IEnvelope> degrees = NewEnvelope();
    // Read as metres, this box would be a speck near the origin that meets only row 1. Getting
    // rows 1, 2 and 3 shows that it is converted to the class's reference before the search.
    degrees->PutCoords(0.0008, -0.0001, 0.00135, 0.0005); // about 89, -11 to 150, 55 metres
    degrees->putref_SpatialReference(geographic.Get());
    ComPtr<ISpatialFilter> projected;
    ASSERT_EQ(S_OK, CreateSpatialFilter(projected.Put()));
    projected->putref_Geometry(degrees.Get());
    ASSERT_EQ(S_OK, fc->Search(projected.Get(), VARIANT_FALSE, inBox.Put()));
    EXPECT_EQ((std::vector<std::int32_t>{1, 2, 3}), Ids(inBox.Get()));

    // The table face searches the same rows.
    auto table = fc.As<ITable>();
    ASSERT_TRUE(table);
    ComPtr<ICursor> rows;
    ASSERT_EQ(S_OK, table->Search(nullptr, VARIANT_TRUE, rows.Put()));
    ComPtr<IRow> first;
    ComPtr<IRow> second;
    ASSERT_EQ(S_OK, rows->NextRow(first.Put()));
    std::int32_t firstId = 0;
    // The id must be read before the next call, because the recycling cursor then fills the same
    // row object with the next row.
    first->get_OID(&firstId);
    ASSERT_EQ(S_OK, rows->NextRow(second.Put()));
    EXPECT_EQ(first.Get(), second.Get()) << "a recycling cursor hands out one row object";
    std::int32_t secondId = 0;
    second->get_OID(&secondId);
    EXPECT_EQ(1, firstId);
    EXPECT_EQ(2, secondId);
}

TEST_P(Geodatabase, CodedValueDomainAndIndexAreStored)
{
    auto created = CreateStreets();
    AddKindIndex(created.Get());
    // Dropped before reopening, so that the domain and the index checked below are read from the
    // file.
    created = nullptr;
    auto fc = Reopen();
    ASSERT_TRUE(fc);

    Text kindName(u"Kind");
    std::int32_t kind = -1;
    fc->FindField(kindName, &kind);
    ComPtr<IFields> fields;
    fc->get_Fields(fields.Put());
    ComPtr<IField> field;
    fields->get_Field(kind, field.Put());
    ComPtr<IDomain> domain;
    ASSERT_EQ(S_OK, field->get_Domain(domain.Put()));
    ASSERT_TRUE(domain);
    auto coded = domain.As<ICodedValueDomain>();
    ASSERT_TRUE(coded);
    std::int32_t codes = 0;
    coded->get_CodeCount(&codes);
    ASSERT_EQ(2, codes);
    Owned value;
    // Positions count from 0, so 1 is the second code added, the ramp with code 2.
    coded->get_Value(1, value.Get());
    EXPECT_EQ(VT_I4, value->vt);
    EXPECT_EQ(2, value->lVal);
    BSTR codeName = nullptr;
    coded->get_Name(1, &codeName);
    EXPECT_EQ(u"Ramp", TakeText(codeName));

    auto domains = m_workspace.As<IWorkspaceDomains>();
    ComPtr<IDomain> byName;
    Text dn(u"StreetKind");
    EXPECT_EQ(S_OK, domains->get_DomainByName(dn, byName.Put()));
    EXPECT_TRUE(byName);
    Text other(u"NoSuchDomain");
    // An unknown domain name is no error: the call succeeds and must replace the pointer left by
    // the previous lookup with null. Callers have to test the pointer and not only the result.
    EXPECT_EQ(S_OK, domains->get_DomainByName(other, byName.Put()));
    EXPECT_FALSE(byName);
    std::int32_t id = 0;
    // The domain just read is already in the workspace, so adding it a second time must be refused
    // by its name.
    EXPECT_EQ(GDB_E_EXISTS, domains->AddDomain(domain.Get(), &id));

    ComPtr<IIndexes> indexes;
    ASSERT_EQ(S_OK, fc->get_Indexes(indexes.Put())) << LastGeodatabaseError();
    ComPtr<IIndex> index;
    // Lower case on purpose: the index was made as KindIndex and must be found ignoring case.
    Text in(u"kindindex");
    ASSERT_EQ(S_OK, indexes->FindIndex(in, index.Put()));
    ComPtr<IFields> indexed;
    index->get_Fields(indexed.Put());
    std::int32_t n = 0;
    indexed->get_FieldCount(&n);
    ASSERT_EQ(1, n);
    ComPtr<IField> indexedField;
    indexed->get_Field(0, indexedField.Put());
    BSTR indexedName = nullptr;
    indexedField->get_Name(&indexedName);
    EXPECT_EQ(u"Kind", TakeText(indexedName));
}

// SQLite names indexes per file; the host names them per class, so two classes of one file each
// get an index of one name and answer it by that name.
TEST_P(Geodatabase, IndexNamesBelongToTheirClassSoTwoClassesShareOne)
{
    // Builds a new field list on each call, because the table's list gets an object id added while
    // the index needs one with the indexed field alone.
    auto indexFields = [](const char16_t* field)
    {
        ComPtr<IFieldsEdit> fields;
        EXPECT_EQ(S_OK, CreateFieldsObject(fields.Put()));
        fields->AddField(MakeField(field, kFieldInteger).Get());
        return fields;
    };
    // One name is the beginning of the other. Matching a class's indexes by the start of a name
    // alone would give those of the second class to the first as well.
    const char16_t* tables[] = {u"Lines", u"Lines_Two"};
    for (const char16_t* name : tables)
    {
        auto fields = indexFields(u"DirectionPointID");
        // The object id is added last here, so it need not be the first field of a table.
        fields->AddField(MakeField(u"ObjectID", kFieldObjectId).Get());
        Text tableName(name);
        ComPtr<ITable> table;
        ASSERT_EQ(S_OK, Features()->CreateTable(tableName, fields.Get(), nullptr, nullptr, nullptr,
                                                table.Put()))
            << LastGeodatabaseError();
        ComPtr<IIndexEdit> index;
        ASSERT_EQ(S_OK, CreateIndexObject(index.Put()));
        Text indexName(u"DirectionPointIDIndex");
        index->put_Name(indexName);
        index->putref_Fields(indexFields(u"DirectionPointID").As<IFields>().Get());
        ASSERT_EQ(S_OK, table->AddIndex(index.As<IIndex>().Get())) << LastGeodatabaseError();
        // The class's own name stays one name in the class.
        EXPECT_EQ(GDB_E_FAILED, table->AddIndex(index.As<IIndex>().Get()));
    }
    // The result is not needed: this workspace has no Streets class, so the returned pointer is
    // null.
    Reopen();
    for (const char16_t* name : tables)
    {
        SCOPED_TRACE(::testing::PrintToString(std::u16string(name)));
        Text tableName(name);
        ComPtr<ITable> table;
        ASSERT_EQ(S_OK, Features()->OpenTable(tableName, table.Put()));
        ASSERT_TRUE(table);
        ComPtr<IIndexes> indexes;
        ASSERT_EQ(S_OK, table->get_Indexes(indexes.Put())) << LastGeodatabaseError();
        std::int32_t count = 0;
        ASSERT_EQ(S_OK, indexes->get_IndexCount(&count));
        // Exactly one: a second would mean that the other table's index is listed here too.
        ASSERT_EQ(1, count);
        ComPtr<IIndex> index;
        ASSERT_EQ(S_OK, indexes->get_Index(0, index.Put()));
        BSTR indexName = nullptr;
        index->get_Name(&indexName);
        // The answer is the name as it was given, whatever name the file uses for the index.
        EXPECT_EQ(u"DirectionPointIDIndex", TakeText(indexName));
        Text wanted(u"DirectionPointIDIndex");
        ComPtr<IIndex> found;
        EXPECT_EQ(S_OK, indexes->FindIndex(wanted, found.Put()));
        EXPECT_TRUE(found);
    }
}

// Adds a domain straight to the workspace, with no class that uses it, then opens the file again
// and reads the codes by position.
TEST_P(Geodatabase, AStoredDomainAnswersNumberCodesInIncreasingOrder)
{
    // GDAL reads the codes back in the text order of their values, which puts 1000 before 50.
    ComPtr<ICodedValueDomain> domain;
    ASSERT_EQ(S_OK, CreateCodedValueDomain(domain.Put()));
    Text dn(u"PointType");
    domain.As<IDomain>()->put_Name(dn);
    // The text order of these codes is 0, 1000, 101, 50, 7, which differs from the number order.
    // Only code 50 has a name of its own, so the test can tell whether names move with their
    // codes.
    for (const std::int32_t code : {0, 7, 50, 101, 1000})
    {
        Text name(code == 50 ? u"Arrive" : u"Other");
        ASSERT_EQ(S_OK, domain->AddCode(I4(code), name));
    }
    std::int32_t id = 0;
    ASSERT_EQ(S_OK, m_workspace.As<IWorkspaceDomains>()->AddDomain(domain.As<IDomain>().Get(), &id))
        << LastGeodatabaseError();
    m_workspace = nullptr;
    ASSERT_EQ(S_OK, OpenGeoPackageWorkspace(m_path, m_workspace.Put()));
    ComPtr<IDomain> stored;
    ASSERT_EQ(S_OK, m_workspace.As<IWorkspaceDomains>()->get_DomainByName(dn, stored.Put()));
    auto coded = stored.As<ICodedValueDomain>();
    ASSERT_TRUE(coded);
    std::vector<std::int32_t> codes;
    std::int32_t count = 0;
    coded->get_CodeCount(&count);
    for (std::int32_t i = 0; i < count; ++i)
    {
        Owned value;
        coded->get_Value(i, value.Get());
        codes.push_back(value->lVal);
    }
    EXPECT_EQ(codes, (std::vector<std::int32_t>{0, 7, 50, 101, 1000}));
    BSTR name = nullptr;
    // Position 2 belongs to 50 in number order. Had only the codes been sorted, the name at this
    // position would still be that of 101.
    coded->get_Name(2, &name);
    EXPECT_EQ(u"Arrive", TakeText(name));
}

// Opening a name that does not exist succeeds and gives a null pointer, for tables and feature
// classes alike. Callers must therefore test the pointer, since the result code says nothing about
// it.
TEST_P(Geodatabase, MissingTableOpensWithoutTable)
{
    CreateStreets();
    Text missing(u"Signposts");
    ComPtr<ITable> table;
    EXPECT_EQ(S_OK, Features()->OpenTable(missing, table.Put()));
    EXPECT_FALSE(table);
    ComPtr<IFeatureClass> fc;
    EXPECT_EQ(S_OK, Features()->OpenFeatureClass(missing, fc.Put()));
    EXPECT_FALSE(fc);
    // A name is looked up among the workspace's tables, never taken as a path.
    Text path(u"../../etc/passwd");
    EXPECT_EQ(S_OK, Features()->OpenTable(path, table.Put()));
    EXPECT_FALSE(table);
    // Other case, and a feature class opened as a plain table: both are allowed.
    Text streets(u"STREETS");
    EXPECT_EQ(S_OK, Features()->OpenTable(streets, table.Put()));
    EXPECT_TRUE(table);
}

TEST_P(Geodatabase, NamesAreCheckedNeverTakenAsSql)
{
    auto fc = CreateStreets();
    // The whole text is looked up as one name. No table has it, so the answer is the same as for
    // any other missing table.
    Text injected(u"Streets; DROP TABLE Streets");
    ComPtr<ITable> table;
    EXPECT_EQ(S_OK, Features()->OpenTable(injected, table.Put()));
    EXPECT_FALSE(table);
    ComPtr<IFieldsEdit> fields;
    CreateFieldsObject(fields.Put());
    fields->AddField(MakeField(u"ObjectID", kFieldObjectId).Get());
    const std::u16string tooLong(129, u'x');
    // Each name has one reason for refusal: empty, a double quote, a control character (tab, line
    // break, delete, or one from the range above 0x7F), or a length of 129. The check must cover
    // every character and not only the first.
    const char16_t* badNames[] = {u"",          u"Streets\"; --", u"tab\tname",   u"line\nbreak",
                                  u"del\u007F", u"c1\u0085",      tooLong.c_str()};
    for (const char16_t* bad : badNames)
    {
        SCOPED_TRACE(::testing::PrintToString(std::u16string(bad)));
        Text n(bad);
        EXPECT_EQ(GDB_E_INVALID_NAME,
                  Features()->CreateTable(n, fields.Get(), nullptr, nullptr, nullptr, table.Put()));
        EXPECT_FALSE(table);
    }
    // A NUL inside the name would cut it short on its way to GDAL.
    BSTR withNul = SysAllocStringLen(u"Fresh\0Name", 10);
    EXPECT_EQ(GDB_E_INVALID_NAME, Features()->CreateTable(withNul, fields.Get(), nullptr, nullptr,
                                                          nullptr, table.Put()));
    SysFreeString(withNul);
    // Shows that the refused call left no table under the shortened name.
    Text fresh(u"Fresh");
    EXPECT_EQ(S_OK, Features()->OpenTable(fresh, table.Put()));
    EXPECT_FALSE(table);
    // The existing class is Streets, so the test for a taken name must ignore case as well.
    Text taken(u"streets");
    EXPECT_EQ(GDB_E_EXISTS,
              Features()->CreateTable(taken, fields.Get(), nullptr, nullptr, nullptr, table.Put()));
    ComPtr<IIndexEdit> index;
    CreateIndexObject(index.Put());
    Text badIndex(u"i\" ON x; --");
    index->put_Name(badIndex);
    ComPtr<IFieldsEdit> indexFields;
    CreateFieldsObject(indexFields.Put());
    indexFields->AddField(MakeField(u"Kind", kFieldInteger).Get());
    index->putref_Fields(indexFields.As<IFields>().Get());
    EXPECT_EQ(GDB_E_INVALID_NAME, fc->AddIndex(index.As<IIndex>().Get()));
    Text goodIndex(u"NameIndex");
    index->put_Name(goodIndex);
    // The index refers to this same list object, so changing the list changes the index's fields
    // without setting them again. The name is good now, so the error can only come from the field
    // that the class lacks.
    indexFields->DeleteAllFields();
    indexFields->AddField(MakeField(u"Nope", kFieldInteger).Get());
    EXPECT_EQ(GDB_E_FIELD_NOT_FOUND, fc->AddIndex(index.As<IIndex>().Get()));

    // The class's workspace, through its dataset face, as the directions setup reaches it.
    ComPtr<IWorkspace> workspace;
    // The workspace reached this way must offer the same interfaces and report the path it was
    // created with.
    ASSERT_EQ(S_OK, fc.As<IDataset>()->get_Workspace(workspace.Put()));
    EXPECT_TRUE(workspace.As<IFeatureWorkspace>());
    BSTR path = nullptr;
    workspace->get_PathName(&path);
    EXPECT_EQ(std::u16string(m_path.begin(), m_path.end()), TakeText(path));
}

// The names of every dataset of the workspace, in its order.
std::vector<std::u16string> DatasetNames(IWorkspace* workspace)
{
    std::vector<std::u16string> names;
    ComPtr<IEnumDataset> list;
    EXPECT_EQ(S_OK, workspace->get_Datasets(kDatasetAny, list.Put()));
    ComPtr<IDataset> next;
    // The list is tested for null as well, since a failed get_Datasets is recorded above but does
    // not stop the function.
    while (list && list->Next(next.Put()) == S_OK)
    {
        BSTR name = nullptr;
        next->get_Name(&name);
        names.push_back(TakeText(name));
    }
    return names;
}

// Feature classes named with blanks, as the directions the engine writes are.
TEST_P(Geodatabase, ClassNamesWithBlanksRoundTrip)
{
    // Every name made from these has a blank: class, domain and index. All of them have to survive
    // storing, reopening and use in a query.
    const struct
    {
        const char16_t* name;
        std::int32_t type;
    } classes[] = {{u"Direction Points", kGeometryPoint}, {u"Direction Lines", kGeometryPolyline}};
    for (const auto& c : classes)
    {
        SCOPED_TRACE(::testing::PrintToString(std::u16string(c.name)));
        ComPtr<ICodedValueDomain> domain;
        ASSERT_EQ(S_OK, CreateCodedValueDomain(domain.Put()));
        // Domains belong to the workspace and not to a class, so each class puts its own name in
        // front to keep the two apart.
        const std::u16string domainName = std::u16string(c.name) + u" Kind";
        Text dn(domainName.c_str());
        domain.As<IDomain>()->put_Name(dn);
        Text depart(u"Depart");
        ASSERT_EQ(S_OK, domain->AddCode(I4(1), depart));
        ComPtr<IGeometryDefEdit> def;
        ASSERT_EQ(S_OK, CreateGeometryDef(def.Put()));
        def->put_GeometryType(c.type);
        def->putref_SpatialReference(m_reference.Get());
        ComPtr<IFieldsEdit> fields;
        ASSERT_EQ(S_OK, CreateFieldsObject(fields.Put()));
        fields->AddField(MakeField(u"ObjectID", kFieldObjectId).Get());
        fields->AddField(
            MakeField(u"Shape", kFieldGeometry, 0, nullptr, def.As<IGeometryDef>().Get()).Get());
        fields->AddField(MakeField(u"Sequence", kFieldInteger).Get());
        fields->AddField(
            MakeField(u"Sub Item Type", kFieldInteger, 0, domain.As<IDomain>().Get()).Get());
        Text className(c.name);
        ComPtr<IFeatureClass> fc;
        ASSERT_EQ(S_OK,
                  Features()->CreateFeatureClass(className, fields.Get(), nullptr, nullptr,
                                                 kFeatureTypeSimple, nullptr, nullptr, fc.Put()))
            << LastGeodatabaseError();
        ComPtr<IIndexEdit> index;
        ASSERT_EQ(S_OK, CreateIndexObject(index.Put()));
        const std::u16string indexName = std::u16string(c.name) + u" Sequence";
        Text in(indexName.c_str());
        index->put_Name(in);
        ComPtr<IFieldsEdit> indexFields;
        ASSERT_EQ(S_OK, CreateFieldsObject(indexFields.Put()));
        indexFields->AddField(MakeField(u"Sequence", kFieldInteger).Get());
        index->putref_Fields(indexFields.As<IFields>().Get());
        ASSERT_EQ(S_OK, fc->AddIndex(index.As<IIndex>().Get())) << LastGeodatabaseError();
        // Written in reverse, so row 1 has sequence 2 and row 2 has sequence 1. An order by
        // sequence then gives ids 2, 1, which cannot be mistaken for the order of writing.
        for (std::int32_t sequence : {2, 1})
        {
            ComPtr<IGeometry> shape;
            // A point is one part with one vertex, at 20, 5 or 10, 5. A line needs a second
            // vertex, which is added five units to the right.
            std::vector<std::vector<Vertex>> parts = {{Vertex{10.0 * sequence, 5}}};
            if (c.type == kGeometryPolyline)
                parts[0].push_back(Vertex{10.0 * sequence + 5, 5});
            ASSERT_EQ(S_OK,
                      BuildGeometry(c.type, parts, false, false, m_reference.Get(), shape.Put()));
            ComPtr<IFeature> feature;
            ASSERT_EQ(S_OK, fc->CreateFeature(feature.Put()));
            ASSERT_EQ(S_OK, feature->putref_Shape(shape.Get()));
            // Positions 2 and 3 are Sequence and Sub Item Type, after the object id and the shape.
            ASSERT_EQ(S_OK, feature->put_Value(2, I4(sequence)));
            ASSERT_EQ(S_OK, feature->put_Value(3, I4(1)));
            ASSERT_EQ(S_OK, feature->Store()) << LastGeodatabaseError();
        }
    }
    Reopen();
    // The lines come first although the points were created first, so the expected order is not
    // that of creation.
    EXPECT_EQ(DatasetNames(m_workspace.Get()),
              (std::vector<std::u16string>{u"Direction Lines", u"Direction Points"}));
    for (const auto& c : classes)
    {
        SCOPED_TRACE(::testing::PrintToString(std::u16string(c.name)));
        // Lowers the ASCII letters by hand, since the class names hold no others, to open the
        // class by a name in different case.
        std::u16string lower(c.name);
        for (char16_t& ch : lower)
            if (ch >= u'A' && ch <= u'Z')
                ch = static_cast<char16_t>(ch - u'A' + u'a');
        Text className(lower.c_str());
        ComPtr<IFeatureClass> fc;
        ASSERT_EQ(S_OK, Features()->OpenFeatureClass(className, fc.Put()));
        ASSERT_TRUE(fc);
        std::int32_t shapeType = 0;
        fc->get_ShapeType(&shapeType);
        EXPECT_EQ(c.type, shapeType);
        EXPECT_EQ(Where(fc.Get(), u"Sequence >= 1", u"ORDER BY Sequence"),
                  (std::vector<std::int32_t>{2, 1}));
        // A field name with blanks must stand in double quotes within the clause. Without an order
        // the rows come back by id.
        EXPECT_EQ(Where(fc.Get(), u"\"Sub Item Type\" = 1"), (std::vector<std::int32_t>{1, 2}));
        ComPtr<IIndexes> indexes;
        ASSERT_EQ(S_OK, fc->get_Indexes(indexes.Put())) << LastGeodatabaseError();
        const std::u16string indexName = std::u16string(c.name) + u" Sequence";
        Text in(indexName.c_str());
        ComPtr<IIndex> index;
        ASSERT_EQ(S_OK, indexes->FindIndex(in, index.Put()));
        EXPECT_TRUE(index);
        ComPtr<IFields> fields;
        ASSERT_EQ(S_OK, fc->get_Fields(fields.Put()));
        ComPtr<IField> kind;
        // Position 3 is the field with the blanks in its name, the only one that was given a
        // domain.
        ASSERT_EQ(S_OK, fields->get_Field(3, kind.Put()));
        ComPtr<IDomain> domain;
        ASSERT_EQ(S_OK, kind->get_Domain(domain.Put()));
        ASSERT_TRUE(domain);
        BSTR domainName = nullptr;
        domain->get_Name(&domainName);
        EXPECT_EQ(std::u16string(c.name) + u" Kind", TakeText(domainName));
    }
}

// Names that carry SQL are stored as names: the statements that use them quote them, and a name
// with a double quote is refused before anything is written.
TEST_P(Geodatabase, InjectionAttemptInANameIsStoredAsANameOnly)
{
    // Streets gets its rows first, so that the check at the end can tell whether any statement
    // touched them.
    auto streets = CreateStreets();
    LoadStreets(streets.Get());
    ComPtr<IFieldsEdit> fields;
    ASSERT_EQ(S_OK, CreateFieldsObject(fields.Put()));
    fields->AddField(MakeField(u"ObjectID", kFieldObjectId).Get());
    fields->AddField(MakeField(u"Kind'); DROP TABLE Streets; --", kFieldInteger).Get());
    // The apostrophe and bracket would close a text value and the dashes would hide the rest of a
    // statement. None of them matters within a double-quoted identifier, so the name is accepted
    // as it is.
    const char16_t* oddName = u"Points'); DROP TABLE Streets; --";
    Text odd(oddName);
    ComPtr<ITable> table;
    ASSERT_EQ(S_OK,
              Features()->CreateTable(odd, fields.Get(), nullptr, nullptr, nullptr, table.Put()))
        << LastGeodatabaseError();
    ComPtr<IIndexEdit> index;
    ASSERT_EQ(S_OK, CreateIndexObject(index.Put()));
    Text indexName(u"i ON Streets (Kind); DROP TABLE Streets; --");
    index->put_Name(indexName);
    ComPtr<IFieldsEdit> indexFields;
    ASSERT_EQ(S_OK, CreateFieldsObject(indexFields.Put()));
    // Must match the field's odd name exactly, because the index finds its field by name.
    indexFields->AddField(MakeField(u"Kind'); DROP TABLE Streets; --", kFieldInteger).Get());
    index->putref_Fields(indexFields.As<IFields>().Get());
    ASSERT_EQ(S_OK, table->AddIndex(index.As<IIndex>().Get())) << LastGeodatabaseError();

    // A double quote would end a quoted identifier: refused for tables, indexes and fields.
    Text quoted(u"Points\"; DROP TABLE Streets; --");
    ComPtr<ITable> refused;
    EXPECT_EQ(GDB_E_INVALID_NAME, Features()->CreateTable(quoted, fields.Get(), nullptr, nullptr,
                                                          nullptr, refused.Put()));
    // The same index object is used again under the refused name; its fields are known to be good,
    // so the error is about the name.
    index->put_Name(quoted);
    EXPECT_EQ(GDB_E_INVALID_NAME, table->AddIndex(index.As<IIndex>().Get()));
    ComPtr<IFieldsEdit> quotedFields;
    ASSERT_EQ(S_OK, CreateFieldsObject(quotedFields.Put()));
    quotedFields->AddField(MakeField(u"ObjectID", kFieldObjectId).Get());
    quotedFields->AddField(MakeField(u"x\" INTEGER); DROP TABLE Streets; --", kFieldInteger).Get());
    Text other(u"Other");
    // A bad field name has an error code of its own, different from that for a bad table name,
    // although the table name is fine here.
    EXPECT_EQ(GDB_E_INVALID_FIELDS, Features()->CreateTable(other, quotedFields.Get(), nullptr,
                                                            nullptr, nullptr, refused.Put()));
    // The store's own tables are no names for new ones.
    for (const char16_t* own : {u"gpkg_contents", u"sqlite_master", u"rtree_Streets_Shape"})
    {
        SCOPED_TRACE(::testing::PrintToString(std::u16string(own)));
        Text n(own);
        EXPECT_TRUE(FAILED(
            Features()->CreateTable(n, fields.Get(), nullptr, nullptr, nullptr, refused.Put())));
        EXPECT_FALSE(refused);
    }
    // Both pointers belong to the old workspace and are dropped before the file is opened again.
    table = nullptr;
    streets = nullptr;

    auto reopened = Reopen();
    ASSERT_TRUE(reopened);
    // All five rows are still there, so no part of the names ran as a statement.
    EXPECT_EQ(Where(reopened.Get(), u""), (std::vector<std::int32_t>{1, 2, 3, 4, 5}));
    // Only the two tables that were accepted appear, which also shows that none of the refused
    // calls left anything behind.
    EXPECT_EQ(DatasetNames(m_workspace.Get()), (std::vector<std::u16string>{oddName, u"Streets"}));
    ASSERT_EQ(S_OK, Features()->OpenTable(odd, table.Put()));
    ASSERT_TRUE(table);
    ComPtr<IIndexes> indexes;
    ASSERT_EQ(S_OK, table->get_Indexes(indexes.Put())) << LastGeodatabaseError();
    ComPtr<IIndex> found;
    ASSERT_EQ(S_OK, indexes->FindIndex(indexName, found.Put()));
    EXPECT_TRUE(found);
}

TEST_P(Geodatabase, FeatureDatasetHoldsItsClasses)
{
    auto features = Features();
    Text dsName(u"Network");
    ComPtr<IFeatureDataset> dataset;
    ASSERT_EQ(S_OK, features->CreateFeatureDataset(dsName, m_reference.Get(), dataset.Put()))
        << LastGeodatabaseError();
    auto fc = CreateStreets(dataset.Get());
    ASSERT_TRUE(fc);
    // The class and the dataset are dropped here, so that the membership checked below comes from
    // the file.
    fc = nullptr;
    dataset = nullptr;
    Reopen();

    ComPtr<IEnumDataset> list;
    ASSERT_EQ(S_OK, m_workspace->get_Datasets(kDatasetFeatureDataset, list.Put()));
    ComPtr<IDataset> found;
    ASSERT_EQ(S_OK, list->Next(found.Put()));
    BSTR name = nullptr;
    found->get_Name(&name);
    EXPECT_EQ(u"Network", TakeText(name));
    // The dataset answers for its classes through the container interface, with the same rule as
    // the workspace: an absent name succeeds with a null pointer.
    auto container = found.As<IFeatureClassContainer>();
    ASSERT_TRUE(container);
    Text streets(u"Streets");
    ComPtr<IFeatureClass> inside;
    ASSERT_EQ(S_OK, container->get_ClassByName(streets, inside.Put()));
    ASSERT_TRUE(inside);
    Text other(u"Signposts");
    ComPtr<IFeatureClass> absent;
    EXPECT_EQ(S_OK, container->get_ClassByName(other, absent.Put()));
    EXPECT_FALSE(absent);
    ComPtr<IFeatureDataset> back;
    // The link must also work from the class back to its dataset.
    ASSERT_EQ(S_OK, inside->get_FeatureDataset(back.Put()));
    EXPECT_TRUE(back);
    ComPtr<IDataset> next;
    // Only one feature dataset was made, so the second call must report the end.
    EXPECT_EQ(S_FALSE, list->Next(next.Put()));
    // The bookkeeping table is no dataset of its own.
    ComPtr<IEnumDataset> all;
    m_workspace->get_Datasets(kDatasetAny, all.Put());
    int n = 0;
    while (all->Next(next.Put()) == S_OK)
        ++n;
    // Two things were made in this workspace, the dataset and its class.
    EXPECT_EQ(2, n);
}

TEST_P(Geodatabase, RefusedInterfaceIsNotAnswered)
{
    auto fc = CreateStreets();
    // The refusal applies to one interface of this object. The others must go on answering, which
    // the query for ITable shows.
    ASSERT_EQ(S_OK, RefuseInterface<IRandomAccessTable>(fc.Get()));
    EXPECT_FALSE(fc.As<IRandomAccessTable>());
    EXPECT_TRUE(fc.As<ITable>());
}

// Stores one shape of each case in a class made for its type and awareness, reads it back by id
// and compares it with the original as a whole.
TEST_P(Geodatabase, EveryShapeTypeRoundTripsWithItsAwareness)
{
    // Stands for a measure that is not set. NaN does not equal itself, so the comparison at the
    // end has to treat two unset measures as equal for the case to pass.
    const double nan = std::nan("");
    const struct
    {
        const char* what;
        std::int32_t type;
        bool z;
        bool m;
        // Vertices are written as x, y, z, m. A case without heights still has to give a z of 0 to
        // reach the measure, as the first polyline does.
        std::vector<std::vector<Vertex>> parts;
    } cases[] = {
        {"point with z", kGeometryPoint, true, false, {{Vertex{1, 2, 3}}}},
        {"multipoint", kGeometryMultipoint, false, false, {{Vertex{1, 2}, Vertex{3, 4}}}},
        {"polyline of two parts with measures",
         kGeometryPolyline,
         false,
         true,
         {{Vertex{0, 0, 0, 0}, Vertex{10, 0, 0, 10}},
          {Vertex{20, 0, 0, 20}, Vertex{20, 5, 0, nan}}}},
        {"polyline with z and m",
         kGeometryPolyline,
         true,
         true,
         {{Vertex{0, 0, 1, 5}, Vertex{3, 4, 2, 10}}}},
        {"polygon",
         kGeometryPolygon,
         false,
         false,
         {{Vertex{0, 0}, Vertex{0, 10}, Vertex{10, 10}, Vertex{10, 0}, Vertex{0, 0}}}},
    };
    int n = 0;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // A class has one shape type and fixed awareness, so each case needs its own; the counter
        // gives the names Shapes0 to Shapes4.
        const ComPtr<IFeatureClass> fc =
            CreateShapeClass("Shapes" + std::to_string(n++), c.type, c.z, c.m);
        ASSERT_TRUE(fc);
        ComPtr<IGeometry> original;
        ASSERT_EQ(S_OK,
                  BuildGeometry(c.type, c.parts, c.z, c.m, m_reference.Get(), original.Put()));
        ComPtr<IFeature> feature;
        ASSERT_EQ(S_OK, fc->CreateFeature(feature.Put()));
        ASSERT_EQ(S_OK, feature->putref_Shape(original.Get()));
        ASSERT_EQ(S_OK, feature->Store()) << LastGeodatabaseError();
        // The id is read after Store, so that it is the one under which the row was written.
        std::int32_t oid = 0;
        feature->get_OID(&oid);
        ComPtr<IFeature> back;
        ASSERT_EQ(S_OK, fc->GetFeature(oid, back.Put()));
        ComPtr<IGeometry> shape;
        ASSERT_EQ(S_OK, back->get_Shape(shape.Put()));
        ASSERT_TRUE(shape);
        VARIANT_BOOL equal = VARIANT_FALSE;
        ASSERT_EQ(S_OK, shape.As<IClone>()->IsEqual(original.As<IClone>().Get(), &equal));
        EXPECT_EQ(VARIANT_TRUE, equal);
        ComPtr<IGeometry> copy;
        ASSERT_EQ(S_OK, back->get_ShapeCopy(copy.Put()));
        // The copy must be a separate object, so that changing it leaves the shape handed out
        // earlier alone.
        EXPECT_NE(copy.Get(), shape.Get());
    }
}

// Runs every test above once per storage kind. The names given here become part of the test name,
// and through SetUp part of the file name.
INSTANTIATE_TEST_SUITE_P(Storage,
                         Geodatabase,
                         ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& p)
                         { return p.param ? std::string("OnDisk") : std::string("InMemory"); });

} // namespace
} // namespace rovadel::host::gdbtest
