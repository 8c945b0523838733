// Tables, records and browsers over host tables and feature classes.

#include "CRVRecBrowser.h"
#include "TableFixture.h"
#include "core/CMyUnkWrap.h"
#include "host/Ids.h"
#include "host/geodatabase/MemoryWorkspace.h"
#include "host/geometry/SpatialReference.h"
#include "network/FeatureTables.h"
#include "network/WhereClause.h"

#include <cmath>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{
using namespace rovadel::host;
using namespace rovadel::host::tables_test;

// A value that cannot be read or is not a string gives a marker that no Streets row holds, so the
// comparison in the test fails with a readable text. The characters are copied into the result
// before the local pointer releases the value.
std::u16string TextOf(CRecordI& record, std::uint32_t field)
{
    CMyUnkPtr<CRDataType> value;
    if (!record.GetValue(field, value) || value->GetTypeId() != kRDTypeString)
        return u"<no text>";
    const char16_t* text = nullptr;
    static_cast<CRStringType*>(value.Get())->GetValue(text);
    return text;
}

// Two marks keep the failures apart: -999 means the field gave no value, -998 a value of another
// type than INT32 or FLOAT64. Rows of Streets hold neither number. Each INT32 fits a double
// exactly, so callers may compare with ==.
double NumberOf(CRecordI& record, std::uint32_t field)
{
    CMyUnkPtr<CRDataType> value;
    if (!record.GetValue(field, value))
        return -999;
    if (value->GetTypeId() == kRDTypeINT32)
        return static_cast<CRINT32Type*>(value.Get())->GetValue();
    if (value->GetTypeId() == kRDTypeFLOAT64)
        return static_cast<CRFLOAT64Type*>(value.Get())->GetValue();
    return -998;
}

std::uint32_t IdOf(CRecordI& record)
{
    std::uint32_t id = 0;
    // EXPECT rather than ASSERT, since a function with a return value cannot stop on a fatal
    // failure. The failure is recorded and the test goes on.
    EXPECT_TRUE(record.GetObjectId(id));
    return id;
}

// The ids a browser hands out, from its opening on.
std::vector<std::uint32_t> Drain(CRecBrowserI& browser)
{
    std::vector<std::uint32_t> ids;
    // The answer is left unread on purpose: an empty selection makes Reset answer false, and the
    // loop below then ends at once with an empty list.
    browser.Reset();
    CMyUnkPtr<CRecordI> record;
    while (browser.Next(record))
        ids.push_back(IdOf(*record));
    return ids;
}

// The name of object id n stands at index n - 1. Ids 2 and 4 carry a single quote and double
// quotes, which the selection tests depend on.
const char16_t* const kNames[] = {u"Main Street",   u"O'Brien Way",  u"North Ramp", u"Say \"hi\"",
                                  u"Exit 4",        u"Harbour Road", u"Mill Lane",  u"Quay",
                                  u"Bridge Street", u"Ring Road"};

// Host positions of Streets: 0 ObjectID, 1 Shape, 2 Name, 3 Kind, 4 Length, 5 Opened (date),
// 6 Data (blob), 7 Level (small integer). Field-list positions: the same up to Length, Level 5.
class Tables : public GeodatabaseFixture
{
  protected:
    void SetUp() override
    {
        GeodatabaseFixture::SetUp();
        reference = Epsg(3857);
        streets = CreateFeatureClass(
            u"Streets", kGeometryPolyline, reference.Get(),
            {MakeField(u"Name", kFieldString, 40), MakeField(u"Kind", kFieldInteger),
             MakeField(u"Length", kFieldDouble), MakeField(u"Opened", kFieldDate),
             MakeField(u"Data", kFieldBlob), MakeField(u"Level", kFieldSmallInteger)});
        ASSERT_TRUE(streets);
        // The remainder gives Kind 0 to ids 3, 6 and 9, Kind 1 to ids 1, 4, 7 and 10, and Kind 2
        // to ids 2, 5 and 8. The id lists expected further down follow from this, so changing a
        // value here changes them too. Opened and Data are left unset.
        for (std::int32_t id = 1; id <= 10; ++id)
        {
            const double x = id * 100.0;
            auto line = Polyline({{{x, 0}, {x + 50, 0}, {x + 50, 20}}}, reference.Get());
            // The numbers before the values are host positions, so Level is 7 here and 5 in the
            // table's field list. The tests address rows by id, so a row that gets another id ends
            // the set-up.
            ASSERT_EQ(id, Insert(streets.Get(), line.Get(),
                                 {{2, Variant(kNames[id - 1])},
                                  {3, Variant(id % 3)},
                                  {4, Variant(id * 1.5)},
                                  {7, Variant(id)}}));
        }
        table = CreateFeatureTable(streets.As<ITable>().Get(), 17);
    }

    ComPtr<ISpatialReference> reference;
    ComPtr<IFeatureClass> streets;
    // Declared last and therefore destroyed first, while the fixture still holds the feature class
    // and its reference.
    CMyUnkPtr<CTableI> table;
};
} // namespace

TEST_F(Tables, FieldListLeavesOutDatesAndBlobs)
{
    ASSERT_EQ(table->GetFieldCount(), 6u);
    const struct
    {
        const char16_t* name;
        // List position and host position part after Length: Opened (5) and Data (6) are left out,
        // so list position 5 stands for host position 7.
        std::uint32_t hostIndex;
        std::uint32_t typeCode;
    } expected[] = {{u"ObjectID", 0, kDFieldINT32}, {u"Shape", 1, kDFieldShapeF64},
                    {u"Name", 2, kDFieldString},    {u"Kind", 3, kDFieldINT32},
                    {u"Length", 4, kDFieldFLOAT64}, {u"Level", 7, kDFieldINT32}};
    for (std::uint32_t i = 0; i < 6; ++i)
    {
        SCOPED_TRACE(i);
        CMyUnkPtr<CAttFieldI> field;
        ASSERT_TRUE(table->GetField(i, field));
        // Wrapped in a string because comparing the two pointers would compare addresses, not
        // text.
        EXPECT_EQ(std::u16string(field->GetNamePtr()), expected[i].name);
        std::uint32_t hostIndex = 0;
        ASSERT_EQ(field->GetProperty(hostIndex), 1);
        EXPECT_EQ(hostIndex, expected[i].hostIndex);
        CMyUnkPtr<CDFieldType> type;
        ASSERT_EQ(field->GetFieldType(type), 1);
        EXPECT_EQ(type->GetTypeCode(), expected[i].typeCode);
    }
    CMyUnkPtr<CAttFieldI> field;
    // Six fields end at index 5, so 6 is the first index out of range.
    EXPECT_FALSE(table->GetField(6, field));

    ASSERT_TRUE(table->GetField(2, field));
    CMyUnkPtr<CDFieldType> type;
    field->GetFieldType(type);
    std::uint32_t length = 0;
    // The cast relies on the type code that the loop has just compared for position 2; the same
    // holds for the shape field below.
    ASSERT_EQ(static_cast<CStringField*>(type.Get())->GetLength(length), 1);
    EXPECT_EQ(length, 40u);
    ASSERT_TRUE(table->GetField(1, field));
    field->GetFieldType(type);
    // Starts at a number other than the expected one, so that the call itself must have written
    // the 1 of a polyline class.
    std::uint32_t kind = 9;
    ASSERT_EQ(static_cast<CShapeF64Field*>(type.Get())->GetGeometryKind(kind), 1);
    EXPECT_EQ(kind, 1u);
    EXPECT_EQ(table->GetClassId(), 17u);
    EXPECT_EQ(table->GetSourceId(), 17u);
}

// The order of the lookups matters. After the hit on position 5, "kind" at 3 lies behind it, then
// "Length" at 4 lies directly after the last hit, and "objectid" lies behind again. A search that
// goes on from its last hit must therefore come round to the start.
TEST_F(Tables, FindFieldIgnoresCaseAndWrapsAround)
{
    const struct
    {
        const char16_t* name;
        std::uint32_t index;
    } lookups[] = {{u"LEVEL", 5}, {u"kind", 3}, {u"Length", 4}, {u"objectid", 0}, {u"Name", 2}};
    for (const auto& lookup : lookups)
    {
        std::uint32_t index = 99;
        ASSERT_TRUE(table->FindField(lookup.name, index));
        EXPECT_EQ(index, lookup.index);
    }
    std::uint32_t index = 99;
    // The host table does have this field, but as a date it is not in the field list, so it is as
    // unknown to the lookup as a name that exists nowhere.
    EXPECT_FALSE(table->FindField(u"Opened", index));
    EXPECT_FALSE(table->FindField(u"Nowhere", index));
}

TEST_F(Tables, RecordsReadValuesAndShapes)
{
    EXPECT_EQ(table->GetRecordCount(), 10u);
    CMyUnkPtr<CRecordI> record;
    // The argument is an object id, not a row position. Row 2 was stored with Kind 2 % 3 = 2,
    // Length 2 * 1.5 = 3.0 and Level 2, which the reads below expect.
    ASSERT_TRUE(table->GetRecord(2, record));
    EXPECT_EQ(IdOf(*record), 2u);
    EXPECT_EQ(record->GetFieldCount(), 6u);
    EXPECT_EQ(TextOf(*record, 2), u"O'Brien Way");
    EXPECT_EQ(NumberOf(*record, 0), 2);
    EXPECT_EQ(NumberOf(*record, 3), 2);
    EXPECT_EQ(NumberOf(*record, 4), 3.0);
    EXPECT_EQ(NumberOf(*record, 5), 2); // a small integer read as INT32
    CMyUnkPtr<CRDataType> value;
    EXPECT_FALSE(record->GetValue(1, value)); // shapes are no values
    EXPECT_FALSE(record->GetValue(6, value));

    CMyUnkPtr<CDirShapeI> shape;
    ASSERT_TRUE(record->GetShape(shape));
    EXPECT_EQ(shape->GetPointCount(), 3u);
    CMyUnkPtr<CDirShapeI> again;
    ASSERT_TRUE(record->GetShape(again));
    // Asking twice gives the very same object, so a change made through one pointer would show
    // through the other.
    EXPECT_EQ(again.Get(), shape.Get());

    // There are ten rows, so no row has the id 99, and the answer is false rather than an empty
    // record.
    EXPECT_FALSE(table->GetRecord(99, record));
}

TEST_F(Tables, RecordsAndFieldsStayValidAcrossResetAndWithoutTheirTable)
{
    CMyUnkPtr<CAttFieldI> field;
    ASSERT_TRUE(table->GetField(2, field));
    CMyUnkPtr<CRecordI> record;
    ASSERT_TRUE(table->GetRecord(4, record));
    // The browser is made now but first opened by Drain at the end, so its opening and all its
    // fetches happen after the reset and after the fixture has let go of the table.
    CMyUnkPtr<CRecBrowserI> browser;
    ASSERT_TRUE(table->Select(MakeEqualsClause(u"Kind", 0), browser));

    table->Reset();
    EXPECT_EQ(std::u16string(field->GetNamePtr()), u"Name");
    // Gives up the fixture's reference. From here on the field, the record and the browser must
    // themselves hold whatever they still need.
    table.Release();

    EXPECT_EQ(std::u16string(field->GetNamePtr()), u"Name");
    EXPECT_EQ(TextOf(*record, 2), u"Say \"hi\"");
    EXPECT_EQ(Drain(*browser), (std::vector<std::uint32_t>{3, 6, 9}));
}

TEST_F(Tables, MoveToSkipsLowerIdsAndStaysOnTheRecordFound)
{
    const std::uint32_t ids[] = {3, 5, 9};
    CMyString clause;
    ASSERT_TRUE(MakeIdListClause(u"ObjectID", ids, 3, clause));
    CMyUnkPtr<CRecBrowserI> browser;
    ASSERT_TRUE(table->Select(clause, browser));
    ASSERT_TRUE(browser->Reset());
    CMyUnkPtr<CRecordI> record;
    // Passes over 3 and 5 and stops at 9, the first id that is not below 7.
    ASSERT_TRUE(browser->MoveTo(7, record));
    EXPECT_EQ(IdOf(*record), 9u);
    // Record 9 is the last one, but it has been found rather than passed, so the browser is not at
    // its end yet.
    EXPECT_FALSE(browser->AtEnd());
    // Asking for the id it stands on gives the same record again. Next, by contrast, moves on with
    // each call.
    ASSERT_TRUE(browser->MoveTo(9, record));
    EXPECT_EQ(IdOf(*record), 9u);
    EXPECT_FALSE(browser->MoveTo(12, record));
    EXPECT_TRUE(browser->AtEnd());
    // Running out of rows is no failure: the status stays S_OK, and that is how a caller tells the
    // two apart.
    EXPECT_EQ(browser->GetFetchStatus(), S_OK);
}

TEST_F(Tables, SelectPassesQuotedNamesAndValuesFromDataUnchanged)
{
    const struct
    {
        const char* name;
        CMyString clause;
        // An empty list means that the clause is valid but matches no row. The value with OR stays
        // one text literal because its quotes are doubled, and no street has that name; were it
        // read as a condition, all ten rows would come back. In the last case Kind 2 gives ids 2,
        // 5 and 8, and Level above 5 leaves 8.
        std::vector<std::uint32_t> ids;
    } cases[] = {
        {"a value holding double quotes", MakeEqualsClause(u"Name", u"Say \"hi\""), {4}},
        {"a value holding a single quote", MakeEqualsClause(u"Name", u"O'Brien Way"), {2}},
        {"a value that tries to widen the clause",
         MakeEqualsClause(u"Name", u"x' OR 'a' = 'a"),
         {}},
        {"a quoted name and a number", MakeEqualsClause(u"Kind", 1), {1, 4, 7, 10}},
        {"a hand-written clause with quoted names",
         CMyString(u"\"Kind\" = 2 AND \"Level\" > 5"),
         {8}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        CMyUnkPtr<CRecBrowserI> browser;
        ASSERT_TRUE(table->Select(c.clause, browser));
        EXPECT_EQ(Drain(*browser), c.ids);
    }
    CMyUnkPtr<CRecBrowserI> browser;
    // A clause with LIKE is refused by Select itself, so the caller learns of it before there is
    // anything to read.
    EXPECT_FALSE(table->Select(u"Name LIKE 'M%'", browser));
}

TEST_F(Tables, EmptySelectionOpensOnce)
{
    CMyUnkPtr<CRecBrowserI> browser;
    // Kind only holds 0, 1 and 2. Select still succeeds, and it is the opening that tells of the
    // empty result.
    ASSERT_TRUE(table->Select(MakeEqualsClause(u"Kind", 99), browser));
    EXPECT_FALSE(browser->Reset());
    EXPECT_TRUE(browser->AtEnd());
    // A second Reset gives the same false answer and does not bring the browser back from its end.
    EXPECT_FALSE(browser->Reset());
    CMyUnkPtr<CRecordI> record;
    EXPECT_FALSE(browser->Next(record));
}

namespace
{
// A table whose field request fails, counting the requests.
class FieldlessTable final : public ComObject<ITable>
{
  public:
    HRESULT get_Fields(IFields**) override
    {
        ++fieldRequests;
        // The out pointer is left unwritten, so the caller has to go by the result code alone.
        return E_FAIL;
    }
    HRESULT FindField(BSTR, std::int32_t*) override { return E_NOTIMPL; }
    HRESULT get_HasOID(VARIANT_BOOL*) override { return E_NOTIMPL; }
    HRESULT get_OIDFieldName(BSTR*) override { return E_NOTIMPL; }
    HRESULT AddIndex(IIndex*) override { return E_NOTIMPL; }
    HRESULT get_Indexes(IIndexes**) override { return E_NOTIMPL; }
    HRESULT GetRow(std::int32_t, IRow**) override { return E_NOTIMPL; }
    HRESULT GetRows(VARIANT, VARIANT_BOOL, ICursor**) override { return E_NOTIMPL; }
    HRESULT RowCount(IQueryFilter*, std::int32_t*) override { return E_NOTIMPL; }
    HRESULT Search(IQueryFilter*, VARIANT_BOOL, ICursor**) override { return E_NOTIMPL; }
    HRESULT CreateRow(IRow**) override { return E_NOTIMPL; }
    HRESULT CreateRowBuffer(IRowBuffer**) override { return E_NOTIMPL; }
    HRESULT Insert(VARIANT_BOOL, ICursor**) override { return E_NOTIMPL; }

    // Public so that the test can tell an answer from a remembered failure from one that asked the
    // host again.
    int fieldRequests = 0;
};

// A cursor handing out given rows, then failing.
class FailingCursor final : public ComObject<ICursor>
{
  public:
    explicit FailingCursor(std::vector<ComPtr<IRow>> rows) : m_rows(std::move(rows)) {}
    HRESULT NextRow(IRow** row) override
    {
        *row = nullptr;
        // The end of the rows is an error here, not a regular end. The position does not move on a
        // failure, so every later call fails the same way.
        if (m_next >= m_rows.size())
            return E_FAIL;
        return m_rows[m_next++].CopyTo(row);
    }
    HRESULT InsertRow(IRowBuffer*, VARIANT*) override { return E_NOTIMPL; }
    HRESULT Flush() override { return E_NOTIMPL; }
    HRESULT get_Fields(IFields**) override { return E_NOTIMPL; }
    HRESULT FindField(BSTR, std::int32_t*) override { return E_NOTIMPL; }

  private:
    std::vector<ComPtr<IRow>> m_rows;
    std::size_t m_next = 0;
};

// A row whose object id cannot be read.
class RowWithoutId final : public ComObject<IRow>
{
  public:
    HRESULT get_Value(std::int32_t, VARIANT*) override { return E_NOTIMPL; }
    HRESULT put_Value(std::int32_t, VARIANT) override { return E_NOTIMPL; }
    HRESULT get_Fields(IFields**) override { return E_NOTIMPL; }
    HRESULT get_HasOID(VARIANT_BOOL*) override { return E_NOTIMPL; }
    // Differs from the E_FAIL of FailingCursor, so the fetch status shows which of the two
    // failures reached the browser.
    HRESULT get_OID(std::int32_t*) override { return E_UNEXPECTED; }
    HRESULT get_Table(ITable**) override { return E_NOTIMPL; }
    HRESULT Store() override { return E_NOTIMPL; }
    HRESULT Delete() override { return E_NOTIMPL; }
};
} // namespace

TEST_F(Tables, TableWithoutUsableFieldsAnswersNothingAndBuildsOncePerReset)
{
    // A table created without fields: nothing can be read or selected, and even the count of
    // records is 0.
    auto lonely = CreateFeatureTable(CreateTable(u"Lonely", {}).Get());
    CMyUnkPtr<CRecordI> record;
    CMyUnkPtr<CRecBrowserI> browser;
    EXPECT_EQ(lonely->GetFieldCount(), 0u);
    EXPECT_FALSE(lonely->GetRecord(1, record));
    EXPECT_FALSE(lonely->Select(u"", browser));
    EXPECT_EQ(lonely->GetRecordCount(), 0u);

    // Kept in its own pointer so that its counter stays readable beside the table built over it.
    auto failing = MakeObject<FieldlessTable>();
    auto broken = CreateFeatureTable(failing.Get(), 5);
    EXPECT_EQ(broken->GetFieldCount(), 0u);
    EXPECT_FALSE(broken->GetRecord(1, record));
    EXPECT_FALSE(broken->Select(u"", browser));
    std::uint32_t index = 0;
    EXPECT_FALSE(broken->FindField(u"Name", index));
    // Four calls have needed the fields by now, but the host was asked once: a failed build is
    // remembered and not repeated on each call.
    EXPECT_EQ(failing->fieldRequests, 1);
    // The class id comes from the number given at creation, so it is known even though the fields
    // are not.
    EXPECT_EQ(broken->GetClassId(), 5u);
    broken->Reset();
    EXPECT_EQ(broken->GetFieldCount(), 0u);
    // Reset drops the remembered failure, and the next call that needs the fields asks the host a
    // second time.
    EXPECT_EQ(failing->fieldRequests, 2);
}

TEST_F(Tables, NextHandsOutTheRecordBeforeAFailedFetchAndReportsTheFailure)
{
    auto rows = streets.As<ITable>();
    ComPtr<IRow> first;
    ComPtr<IRow> second;
    ASSERT_EQ(S_OK, rows->GetRow(3, first.Put()));
    ASSERT_EQ(S_OK, rows->GetRow(5, second.Put()));
    // Hands out rows 3 and 5 and fails on the third request.
    auto cursor = MakeObject<FailingCursor>(std::vector<ComPtr<IRow>>{first, second});
    // Constructed directly, since Select would bring a cursor of the host instead of the failing
    // one. The type cache may stay empty because this test reads only object ids from the records.
    CMyUnkPtr<CRecBrowserI> browser =
        MakeMyUnk<CRVRecBrowser>(cursor.Get(), nullptr, table, CMyUnkPtr<CRDataTypeCache>());
    ASSERT_TRUE(browser->Reset());
    CMyUnkPtr<CRecordI> record;
    ASSERT_TRUE(browser->Next(record));
    EXPECT_EQ(IdOf(*record), 3u);
    // Row 5 is already waiting behind the record just given, so no failure has been met yet.
    EXPECT_EQ(browser->GetFetchStatus(), S_OK);
    ASSERT_TRUE(browser->Next(record));
    EXPECT_EQ(IdOf(*record), 5u);
    // The browser fetches ahead: handing out row 5 made it ask for a third row, which failed. The
    // good record is still delivered, and the end and the error show right after it, so a caller
    // must check the status once the loop is over.
    EXPECT_TRUE(browser->AtEnd());
    EXPECT_EQ(browser->GetFetchStatus(), E_FAIL);
    EXPECT_FALSE(browser->Next(record));
}

TEST_F(Tables, NextEndsTheBrowserOnARowWhoseIdCannotBeRead)
{
    ComPtr<IRow> first;
    ASSERT_EQ(S_OK, streets.As<ITable>()->GetRow(3, first.Put()));
    // The pointer takes its own reference while the temporary from MakeObject still holds the row,
    // and keeps the row alive once that temporary is gone.
    ComPtr<IRow> unreadable(MakeObject<RowWithoutId>().Get());
    // A readable row follows the unreadable one, so the test can tell ending the browser from
    // skipping the bad row.
    auto cursor = MakeObject<FailingCursor>(std::vector<ComPtr<IRow>>{first, unreadable, first});
    CMyUnkPtr<CRecBrowserI> browser =
        MakeMyUnk<CRVRecBrowser>(cursor.Get(), nullptr, table, CMyUnkPtr<CRDataTypeCache>());
    ASSERT_TRUE(browser->Reset());
    CMyUnkPtr<CRecordI> record;
    ASSERT_TRUE(browser->Next(record));
    EXPECT_EQ(IdOf(*record), 3u);
    // Ends at the second row although the cursor still has a third; going on would hide that a row
    // is missing from the result.
    EXPECT_FALSE(browser->Next(record));
    EXPECT_TRUE(browser->AtEnd());
    // The code is the one that get_OID answered, passed on unchanged.
    EXPECT_EQ(browser->GetFetchStatus(), E_UNEXPECTED);
    EXPECT_FALSE(browser->Next(record));
}

TEST_F(Tables, MoveToThrowsWhenAFetchFails)
{
    ComPtr<IRow> first;
    ASSERT_EQ(S_OK, streets.As<ITable>()->GetRow(3, first.Put()));
    auto cursor = MakeObject<FailingCursor>(std::vector<ComPtr<IRow>>{first});
    CMyUnkPtr<CRecBrowserI> browser =
        MakeMyUnk<CRVRecBrowser>(cursor.Get(), nullptr, table, CMyUnkPtr<CRDataTypeCache>());
    ASSERT_TRUE(browser->Reset());
    CMyUnkPtr<CRecordI> record;
    // Row 3 lies below 4, so MoveTo has to fetch again and meets the failure. It throws, because
    // false would read as "no id from 4 on". Next reports the same failure through its answer and
    // the fetch status instead.
    EXPECT_THROW(browser->MoveTo(4, record), std::runtime_error);
}

namespace
{
// One run of the margin test. x0 and y0 are the lower left corner of the extent, in the units of
// the reference. The name becomes part of the test's name, so it may hold only letters, digits and
// underscores.
struct ExtentCase
{
    const char* name;
    std::int32_t epsg;
    double x0;
    double y0;
    // Must be true for a reference in degrees: it turns on the widening of the east and west
    // margins by latitude.
    bool geographic = false;
};

// Not built on the Streets fixture, because each case needs a feature class in a reference of its
// own.
class SelectInExtent : public GeodatabaseFixture, public testing::WithParamInterface<ExtentCase>
{
};

// Metres per coordinate unit of a reference, as the host tells it.
double MetersPerUnit(ISpatialReference* reference)
{
    ComPtr<IProjectedCoordinateSystem> projected;
    // A reference that does not answer as a projected one falls through to the fixed length of a
    // degree below.
    if (SUCCEEDED(ComPtr<ISpatialReference>(reference).As(projected)) && projected)
    {
        ComPtr<ILinearUnit> unit;
        double meters = 0;
        projected->get_CoordinateUnit(unit.Put());
        unit->get_MetersPerUnit(&meters);
        return meters;
    }
    return 110000.0; // metres to the degree
}
} // namespace

TEST_P(SelectInExtent, OneMileEnlargesTheExtentOnEverySide)
{
    const ExtentCase& c = GetParam();
    auto reference = Epsg(c.epsg);
    auto places = CreateFeatureClass(u"Places", kGeometryPoint, reference.Get(),
                                     {MakeField(u"Label", kFieldString, 20)});
    // One mile in the reference's units (geographic: 110 km to the degree).
    const double d = 1609.33 / MetersPerUnit(reference.Get());
    // The extent is a square with sides as long as the margin. In metres it runs from 1000 to
    // 2609.33 in x and from 2000 to 3609.33 in y.
    const double w = d;
    // On degrees a mile east-west spans 1/cos(latitude) of a mile north-south, at the enlarged
    // extent's largest latitude.
    const double dx = c.geographic ? d / std::cos((c.y0 + w + d) * 3.141592653589793 / 180.0) : d;
    // Two points for each side, a thousandth of the margin within and beyond the enlarged edge;
    // their other coordinate stays within the extent, so only that one side decides. In the
    // degrees case d is about 0.01463 and the cosine at latitude 50.029 about 0.6424, which makes
    // dx about 0.0228. Points placed by d alone would not test the widened margin.
    const struct
    {
        const char16_t* label;
        double x;
        double y;
        bool inside;
    } points[] = {
        {u"east in", c.x0 + w + 0.999 * dx, c.y0, true},
        {u"east out", c.x0 + w + 1.001 * dx, c.y0, false},
        {u"west in", c.x0 - 0.999 * dx, c.y0 + w, true},
        {u"west out", c.x0 - 1.001 * dx, c.y0 + w, false},
        {u"north in", c.x0, c.y0 + w + 0.999 * d, true},
        {u"north out", c.x0, c.y0 + w + 1.001 * d, false},
        {u"south in", c.x0 + w, c.y0 - 0.999 * d, true},
        {u"south out", c.x0 + w, c.y0 - 1.001 * d, false},
    };
    // Filled in the order of insertion, and the comparison below is ordered too, so the browser
    // must give the ids in that order.
    std::vector<std::uint32_t> expected;
    for (const auto& p : points)
    {
        const std::int32_t id =
            Insert(places.Get(), PointAt(p.x, p.y, reference.Get()).Get(), {{2, Variant(p.label)}});
        if (p.inside)
            expected.push_back(static_cast<std::uint32_t>(id));
    }
    auto table = CreateFeatureTable(places.As<ITable>().Get());
    // The order is left, top, right, bottom: the larger y comes before the smaller one.
    const SEnvelopeF64 extent{c.x0, c.y0 + w, c.x0 + w, c.y0};
    CMyUnkPtr<CRecBrowserI> browser;
    ASSERT_TRUE(table->SelectInExtent(0, extent, 1.0, browser));
    EXPECT_EQ(Drain(*browser), expected);

    // Drain has run the first browser to its end, so a fresh one is selected to look at a record.
    // Its first row is the first point inserted.
    ASSERT_TRUE(table->SelectInExtent(0, extent, 1.0, browser));
    ASSERT_TRUE(browser->Reset());
    CMyUnkPtr<CRecordI> record;
    ASSERT_TRUE(browser->Next(record));
    EXPECT_EQ(TextOf(*record, 2), u"east in");
    CMyUnkPtr<CDirShapeI> shape;
    ASSERT_TRUE(record->GetShape(shape));
    EXPECT_EQ(shape->GetShapeType(), kShapeTypePoint);
}

INSTANTIATE_TEST_SUITE_P(Tables,
                         SelectInExtent,
                         testing::Values(ExtentCase{"metres", 3857, 1000, 2000},
                                         ExtentCase{"us_feet", 2229, 6500000, 1800000},
                                         ExtentCase{"degrees_east_west_margin_widened_by_latitude",
                                                    4326, 10, 50, true}),
                         [](const testing::TestParamInfo<ExtentCase>& param)
                         { return std::string(param.param.name); });

TEST_F(Tables, SelectInExtentOfAReferenceOfNeitherKindAnswersFalse)
{
    // Both refusals last until the end of the test and begin only after SetUp has made the feature
    // class and the table, so it is the selection that finds a reference of neither kind and has
    // no unit to turn a mile into.
    ScopedClassRefusal noProjected(ids::CLSID_SpatialReference,
                                   IidOf<IProjectedCoordinateSystem>());
    ScopedClassRefusal noGeographic(ids::CLSID_SpatialReference,
                                    IidOf<IGeographicCoordinateSystem>());
    CMyUnkPtr<CRecBrowserI> browser;
    EXPECT_FALSE(table->SelectInExtent(0, SEnvelopeF64{0, 100, 100, 0}, 1.0, browser));
    // On failure the pointer is left empty, so there is no half-made browser to release.
    EXPECT_FALSE(browser);
}

// A memory table's rows keep their texts and lines: its records read them there as GetValue and
// GetShape would give them, and leave every other value and shape to those.
TEST_F(Tables, RecordsReadTextsAndLinesWhereAMemoryTableKeepsThem)
{
    ComPtr<IWorkspace> memory;
    ASSERT_EQ(S_OK, CreateMemoryWorkspace(memory.Put()));
    // Replaces the fixture's workspace before the classes are created, so that they are made in
    // memory.
    workspace = memory;
    for (const bool z : {false, true})
    {
        SCOPED_TRACE(z ? "z-aware" : "plain");
        const ComPtr<IFeatureClass> lines = CreateFeatureClass(
            z ? u"LinesZ" : u"Lines", kGeometryPolyline, reference.Get(),
            {MakeField(u"Name", kFieldString, 40), MakeField(u"Kind", kFieldInteger)}, z);
        ASSERT_TRUE(lines);
        const struct
        {
            std::vector<std::vector<Vertex>> parts;
            const char16_t* name;
            // Whether PeekText should answer. Of the texts here, the one with trailing spaces and
            // the one with an accented letter are left to GetValue, while an unset name is
            // answered with a null text.
            bool textInPlace;
            // Whether ReadLineVertices should answer: yes for a line of one part, even with a
            // single vertex, and no for two parts or for a row without a shape.
            bool lineRead;
        } rows[] = {
            {{{{0, 0, 5}, {10, 0, 6}, {10, 7.5, 7}}}, u"Main Street", true, true},
            {{{{3, 4, 1}}}, u"Trailing  ", false, true},
            {{{{0, 0, 1}, {1, 0, 2}}, {{5, 5, 3}, {6, 5, 4}}}, u"Caf\u00e9", false, false},
            {{}, u"", true, false},
            {{{{1, 1, 0}, {2, 2, 0}}}, nullptr, true, true},
        };
        for (const auto& row : rows)
        {
            // A row without parts is stored with no geometry at all, not with an empty line.
            const ComPtr<IGeometry> line =
                row.parts.empty() ? nullptr : Polyline(row.parts, reference.Get(), z);
            std::vector<std::pair<std::int32_t, Variant>> values = {{3, Variant(7)}};
            // A null name is left out of the values, so the field stays unset instead of holding
            // an empty text.
            if (row.name != nullptr)
                values.emplace_back(2, Variant(row.name));
            Insert(lines.Get(), line.Get(), values);
        }
        const CMyUnkPtr<CTableI> lineTable = CreateFeatureTable(lines.As<ITable>().Get(), 5);
        for (std::uint32_t oid = 1; oid <= 5; ++oid)
        {
            SCOPED_TRACE(oid);
            // Ids start at 1 in each of the two classes, so id 1 belongs to the first entry.
            const auto& row = rows[oid - 1];
            CMyUnkPtr<CRecordI> record;
            ASSERT_TRUE(lineTable->GetRecord(oid, record));
            // Positions 0 to 3 are ObjectID, Shape, Name and Kind; 4 lies past the end and must be
            // refused like the fields that are no texts.
            for (std::uint32_t field = 0; field <= 4; ++field)
            {
                SCOPED_TRACE(field);
                // Starts as a non-null text so that the check below proves that a refused PeekText
                // sets the pointer to null.
                const char16_t* text = u"not read";
                const bool peeked = record->PeekText(field, text);
                EXPECT_EQ(peeked, field == 2 && row.textInPlace);
                if (!peeked)
                {
                    EXPECT_EQ(text, nullptr);
                    continue;
                }
                CMyUnkPtr<CRDataType> value;
                ASSERT_TRUE(record->GetValue(field, value));
                ASSERT_EQ(value->GetTypeId(), kRDTypeString);
                const char16_t* given = nullptr;
                static_cast<CRStringType*>(value.Get())->GetValue(given);
                // A null text with a true answer means an unset name; GetValue may show the same
                // as null or as an empty text.
                if (text == nullptr)
                {
                    EXPECT_TRUE(given == nullptr || given[0] == 0);
                }
                else
                {
                    ASSERT_NE(given, nullptr);
                    EXPECT_EQ(std::u16string(text), std::u16string(given));
                }
            }

            CMyVector<SPointF64> points;
            CMyVector<double> heights;
            // Two leftover heights go in on purpose. For the plain class the call must empty the
            // vector, or the size check further down would find heights that belong to no vertex.
            heights.Resize(2);
            const bool read = record->ReadLineVertices(points, heights);
            EXPECT_EQ(read, row.lineRead);
            CMyUnkPtr<CDirShapeI> shape;
            if (!read)
                continue;
            ASSERT_TRUE(record->GetShape(shape));
            // Must hold before the loops, which index the vertices by the number of points copied
            // from the shape.
            ASSERT_EQ(static_cast<std::uint32_t>(points.GetSize()), shape->GetPointCount());
            std::vector<SPointF64> built(shape->GetPointCount());
            std::uint32_t copied = 0;
            ASSERT_TRUE(shape->QueryPoints(0, built.data(), shape->GetPointCount(), copied));
            for (std::uint32_t k = 0; k < copied; ++k)
            {
                // Compared without tolerance: both ways must give exactly the same coordinates.
                EXPECT_EQ(points[static_cast<std::int32_t>(k)].x, built[k].x);
                EXPECT_EQ(points[static_cast<std::int32_t>(k)].y, built[k].y);
            }
            ASSERT_EQ(heights.GetSize() > 0, shape->HasValues());
            // The class decides, not the numbers: the plain class drops the heights listed above,
            // and the z-aware one keeps them even where they are all 0, as in the last row.
            ASSERT_EQ(z, shape->HasValues());
            if (z)
            {
                std::vector<double> builtHeights(copied);
                // Takes the count before the buffer, while QueryPoints above takes the buffer
                // first.
                ASSERT_TRUE(shape->QueryValues(0, copied, builtHeights.data()));
                for (std::uint32_t k = 0; k < copied; ++k)
                    EXPECT_EQ(heights[static_cast<std::int32_t>(k)], builtHeights[k]);
            }
        }
    }
}
