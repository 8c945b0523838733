/*
 * Checks how two kinds of table fetch the features of one network source for a route, and how
 * often they go to the feature class to do it. A test binds a route with SetRoute, asks for
 * records by feature id, then reads the counters of the counting class that both tables read
 * through. The first record asked for triggers the bulk fetch of the route's edge features; Reset
 * drops the rows. The kinds part ways on batch size, on a second route without Reset and on a
 * failed bulk fetch, so those cases have tests of their own.
 */
#include "TableFixture.h"
#include "core/CMyUnkWrap.h"
#include "host/geometry/Geometry.h"
#include "host/geometry/Point.h"
#include "network/CRVDirTableI.h"
#include "route/CPathElementIm.h"
#include "route/CPathIm.h"
#include "route/CRouteIm.h"
#include "support/geodatabase/CountingFeatureClass.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{
using namespace rovadel::host;
using namespace rovadel::host::tables_test;
using rovadel::test::CountingFeatureClass;

// Source id and class id differ, so a table that mixes up GetSourceId and GetClassId fails.
constexpr std::uint32_t kStreets = 7;
constexpr std::uint32_t kStreetsClass = 70;

// A route of one path whose edges are the features oids of source, each with a junction before
// it; optionally an edge of another source in between.
CMyUnkPtr<CRouteI> RouteOver(std::uint32_t source, const std::vector<std::uint32_t>& oids)
{
    CMyUnkPtr<CPathIm> path = MakeMyUnk<CPathIm>();
    for (std::size_t i = 0; i < oids.size(); ++i)
    {
        CMyUnkPtr<CPathElementIm> junction = MakeMyUnk<CPathElementIm>();
        junction->SetElementType(kElementKindJunction);
        junction->SetElementID(static_cast<std::uint32_t>(5000 + i));
        junction->SetSourceID(source);
        // The junction carries the edges' source id, so only its element type keeps it out of the
        // fetch. For features 1 to 250 a table that took junctions too would also fetch 251, and
        // the bulk sizes would no longer match.
        junction->SetSourceOID(oids[i] + 1); // junctions are never fetched
        path->AddJunction(junction);
        CMyUnkPtr<CPathElementIm> edge = MakeMyUnk<CPathElementIm>();
        edge->SetElementType(kElementKindEdge);
        // The element id counts edges along the path and is not the feature id: in {5, 6, 5, 9, 6}
        // the edge on feature 9 has element id 4. Records are asked for by feature id.
        edge->SetElementID(static_cast<std::uint32_t>(1 + i));
        edge->SetSourceID(source);
        edge->SetSourceOID(oids[i]);
        path->AddElement(edge);
    }
    CMyUnkPtr<CRouteIm> route = MakeMyUnk<CRouteIm>();
    route->AddPath(path);
    return route;
}

std::vector<std::uint32_t> Range(std::uint32_t first, std::uint32_t n)
{
    std::vector<std::uint32_t> ids;
    for (std::uint32_t i = 0; i < n; ++i)
        ids.push_back(first + i);
    return ids;
}

enum class Kind
{
    Ring,
    RandomAccess
};

// 300 point features "Streets" with a "Name" field, read through a counting class.
class SourceTables : public GeodatabaseFixture
{
  protected:
    void SetUp() override
    {
        GeodatabaseFixture::SetUp();
        reference = Epsg(32610);
        streets = CreateFeatureClass(u"Streets", kGeometryPoint, reference.Get(),
                                     {MakeField(u"Name", kFieldString, 20)});
        // Ids start at 1 in the new class, so feature i has x = i and XOf tells which feature a
        // record really holds. Names repeat every 26 features and identify none.
        for (int i = 1; i <= 300; ++i)
        {
            const std::u16string name = u"Street " + std::u16string(1, u'A' + i % 26);
            // Position 2 is "Name", after ObjectID at 0 and Shape at 1.
            Insert(streets.Get(), PointAt(i, 2.0 * i, reference.Get()).Get(),
                   {{2, Variant(name.c_str())}});
        }
        // Wrapped after the inserts, which go to streets directly, so the counters start with the
        // table's own reads.
        counting = MakeObject<CountingFeatureClass>(streets.Get());
    }

    CMyUnkPtr<CRVDirTableI> Make(Kind kind)
    {
        return kind == Kind::Ring
                   ? CreateDirTable(counting.Get(), kStreets, kStreetsClass)
                   : CreateRandomAccessDirTable(counting.Get(), kStreets, kStreetsClass);
    }

    // A bulk fetch counts once whatever its size, while features and reader rows fetched singly
    // count one each.
    std::uint32_t Requests() const
    {
        return static_cast<std::uint32_t>(counting->bulkSizes.size()) + counting->singleFeatures +
               counting->readerRows;
    }

    ComPtr<ISpatialReference> reference;
    ComPtr<IFeatureClass> streets;
    ComPtr<CountingFeatureClass> counting;
};

// The x of the record's point shape.
double XOf(CRecordI& record)
{
    CMyUnkPtr<CDirShapeI> shape;
    EXPECT_TRUE(record.GetShape(shape));
    SPointF64 p;
    // EXPECT_TRUE above does not leave the function, so a missing shape has to be tested again
    // before the call.
    EXPECT_TRUE(shape && shape->QueryPoint(p));
    return p.x;
}

// 250 features make batches of 100, 100 and 50. Records are asked for in route order, and a row
// fetched twice would show up as a further batch or a single feature.
TEST_F(SourceTables, RingTableFetchesTheRoutesFeaturesInBatchesOfAHundred)
{
    auto table = Make(Kind::Ring);
    ASSERT_TRUE(table->SetRoute(RouteOver(kStreets, Range(1, 250))));
    CMyUnkPtr<CRecordI> record;
    for (std::uint32_t id = 1; id <= 250; ++id)
    {
        ASSERT_TRUE(table->GetRecord(id, record)) << id;
        std::uint32_t held = 0;
        EXPECT_TRUE(record->GetObjectId(held));
        EXPECT_EQ(held, id);
    }
    EXPECT_EQ(counting->bulkSizes, (std::vector<std::uint32_t>{100, 100, 50}));
    EXPECT_EQ(counting->singleFeatures, 0u);
    EXPECT_DOUBLE_EQ(XOf(*record), 250.0);
    EXPECT_EQ(table->GetClassId(), kStreetsClass);
    EXPECT_EQ(table->GetSourceId(), kStreets);
}

// Asking from 250 down to 1, against the route's order, must still cost one bulk fetch of all 250
// and no reader rows.
TEST_F(SourceTables, RandomAccessTableFetchesTheRoutesFeaturesAtOnce)
{
    auto table = Make(Kind::RandomAccess);
    ASSERT_TRUE(table->SetRoute(RouteOver(kStreets, Range(1, 250))));
    CMyUnkPtr<CRecordI> record;
    for (std::uint32_t id = 250; id >= 1; --id)
        ASSERT_TRUE(table->GetRecord(id, record)) << id;
    EXPECT_EQ(counting->bulkSizes, (std::vector<std::uint32_t>{250}));
    EXPECT_EQ(counting->readerRows, 0u);
    EXPECT_DOUBLE_EQ(XOf(*record), 1.0);
}

class SourceTablesOfBothKinds : public SourceTables, public testing::WithParamInterface<Kind>
{
};

// Five edges lie on three distinct features, 5, 6 and 9, so the bulk fetch asks for 3 ids and
// later repeats are served from the rows held.
TEST_P(SourceTablesOfBothKinds, FeatureTraversedTwiceIsFetchedOnce)
{
    auto table = Make(GetParam());
    table->SetRoute(RouteOver(kStreets, {5, 6, 5, 9, 6}));
    CMyUnkPtr<CRecordI> record;
    for (const std::uint32_t id : {5u, 6u, 5u, 9u, 6u})
        ASSERT_TRUE(table->GetRecord(id, record));
    EXPECT_EQ(counting->bulkSizes, (std::vector<std::uint32_t>{3}));
    EXPECT_EQ(Requests(), 1u);
}

// Even when the first record asked for is not on the route, the route's batch is fetched as well.
TEST_P(SourceTablesOfBothKinds, RecordOffTheRouteIsFetchedAlone)
{
    auto table = Make(GetParam());
    table->SetRoute(RouteOver(kStreets, {1, 2}));
    CMyUnkPtr<CRecordI> record;
    ASSERT_TRUE(table->GetRecord(200, record));
    EXPECT_DOUBLE_EQ(XOf(*record), 200.0);
    EXPECT_EQ(Requests(), 2u); // the route's batch, then the one feature
    EXPECT_EQ(table->GetFieldCount(), 3u);
    std::uint32_t name = 0;
    // The field was made as "Name": the lookup ignores case.
    ASSERT_TRUE(table->FindField(u"NAME", name));
    CMyUnkPtr<CRDataType> value;
    EXPECT_TRUE(record->GetValue(name, value));
    // No such feature: false.
    EXPECT_FALSE(table->GetRecord(999, record));
}

// Features 10 and 11 exist in Streets as well, so a table that ignored the edge's source id would
// find them and fetch 4 instead of 2.
TEST_P(SourceTablesOfBothKinds, OnlyEdgesOfTheTablesOwnSourceAreFetched)
{
    auto table = Make(GetParam());
    CMyUnkPtr<CRouteIm> route = MakeMyUnk<CRouteIm>();
    CMyUnkPtr<CRouteI> own = RouteOver(kStreets, {3, 4});
    CMyUnkPtr<CRouteI> other = RouteOver(kStreets + 1, {10, 11});
    CMyUnkPtr<CPathI> path;
    ASSERT_TRUE(own->GetPath(0, path));
    route->AddPath(path);
    ASSERT_TRUE(other->GetPath(0, path));
    route->AddPath(path);
    table->SetRoute(route);
    CMyUnkPtr<CRecordI> record;
    ASSERT_TRUE(table->GetRecord(3, record));
    EXPECT_EQ(counting->bulkSizes, (std::vector<std::uint32_t>{2}));
}

// A route is bound and the query matches feature 1, whose name is "Street B" (1 % 26 = 1), so
// neither a missing route nor an empty result explains the false answers.
TEST_P(SourceTablesOfBothKinds, SelectionsAnswerFalse)
{
    auto table = Make(GetParam());
    table->SetRoute(RouteOver(kStreets, {1}));
    CMyUnkPtr<CRecBrowserI> browser;
    EXPECT_FALSE(table->Select(u"\"Name\" = 'Street B'", browser));
    EXPECT_FALSE(table->SelectInExtent(0, SEnvelopeF64{0, 10, 10, 0}, 1.0, browser));
    EXPECT_FALSE(table->Reserved1());
    EXPECT_FALSE(table->Reserved2());
    CMyUnknownIPtr column;
    EXPECT_FALSE(table->GetValueColumn(0, column));
    EXPECT_FALSE(browser);
}

// The shape comes back as a raw pointer with a reference that the caller has to release.
TEST_P(SourceTablesOfBothKinds, FeatureShapeIsHandedToTheCaller)
{
    auto table = Make(GetParam());
    table->SetRoute(RouteOver(kStreets, {8}));
    rovadel::host::IGeometry* shape = nullptr;
    ASSERT_TRUE(table->GetFeatureShape(8, &shape));
    ASSERT_NE(shape, nullptr);
    ComPtr<rovadel::host::IPoint> point;
    ASSERT_EQ(S_OK, shape->QueryInterface(IidOf<rovadel::host::IPoint>(), point.PutVoid()));
    double x = 0;
    point->get_X(&x);
    EXPECT_EQ(x, 8.0);
    shape->Release();
    // shape still holds the released pointer here, so the null checked below must have been
    // written by the failing call.
    EXPECT_FALSE(table->GetFeatureShape(999, &shape));
    EXPECT_EQ(shape, nullptr);
}

// Asked before the route is bound, the table answers false but fetches once the route is there:
// one early request must not lose every name and shape of the source for the whole solve.
TEST_P(SourceTablesOfBothKinds, EarlyRequestBeforeTheRouteDoesNotLoseTheSourceForTheSolve)
{
    auto table = Make(GetParam());
    CMyUnkPtr<CRecordI> record;
    CMyUnkPtr<CRecBrowserI> browser;
    // The early requests go to the ring table; the random-access table starts at SetRoute.
    if (GetParam() == Kind::Ring)
    {
        EXPECT_FALSE(table->GetRecord(1, record));
        EXPECT_FALSE(table->Select(u"\"Name\" = 'x'", browser));
        EXPECT_FALSE(table->Reserved1());
        EXPECT_TRUE(counting->bulkSizes.empty());
    }
    table->SetRoute(RouteOver(kStreets, {1, 2, 3}));
    ASSERT_TRUE(table->GetRecord(2, record));
    EXPECT_EQ(counting->bulkSizes, (std::vector<std::uint32_t>{3}));
}

TEST_P(SourceTablesOfBothKinds, ResetDropsTheRowsAndTheNextRouteFetchesAgain)
{
    auto table = Make(GetParam());
    table->SetRoute(RouteOver(kStreets, {1, 2}));
    CMyUnkPtr<CRecordI> record;
    ASSERT_TRUE(table->GetRecord(1, record));
    table->Reset();
    table->SetRoute(RouteOver(kStreets, {3, 4, 5}));
    ASSERT_TRUE(table->GetRecord(4, record));
    EXPECT_EQ(counting->bulkSizes, (std::vector<std::uint32_t>{2, 3}));
}

// The kind becomes the last part of the test name, which gtest allows to hold only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Tables,
                         SourceTablesOfBothKinds,
                         testing::Values(Kind::Ring, Kind::RandomAccess),
                         [](const testing::TestParamInfo<Kind>& param)
                         { return param.param == Kind::Ring ? "Ring" : "RandomAccess"; });

// A new route alone does not trigger a new bulk fetch in the ring table: its features are then
// fetched one at a time. Calling Reset before SetRoute brings the batches back, as the test above
// shows.
TEST_F(SourceTables, RingTableKeepsItsRowsAcrossANewRouteUntilReset)
{
    auto table = Make(Kind::Ring);
    table->SetRoute(RouteOver(kStreets, {1, 2}));
    CMyUnkPtr<CRecordI> record;
    ASSERT_TRUE(table->GetRecord(1, record));
    table->SetRoute(RouteOver(kStreets, {3, 4}));
    ASSERT_TRUE(table->GetRecord(3, record)); // off the rows held: fetched alone
    EXPECT_EQ(counting->bulkSizes, (std::vector<std::uint32_t>{2}));
    EXPECT_EQ(counting->singleFeatures, 1u);
}

// Unlike the ring table, this one answers a new route with a second bulk fetch. Feature 1 of the
// old route costs nothing more, since its row is still held.
TEST_F(SourceTables, RandomAccessTableFetchesAgainAfterANewRouteAndKeepsWhatItHeld)
{
    auto table = Make(Kind::RandomAccess);
    table->SetRoute(RouteOver(kStreets, {1, 2}));
    CMyUnkPtr<CRecordI> record;
    ASSERT_TRUE(table->GetRecord(1, record));
    table->SetRoute(RouteOver(kStreets, {3, 4}));
    ASSERT_TRUE(table->GetRecord(1, record));
    ASSERT_TRUE(table->GetRecord(3, record));
    EXPECT_EQ(counting->bulkSizes, (std::vector<std::uint32_t>{2, 2}));
    EXPECT_EQ(counting->readerRows, 0u);
}

TEST_F(SourceTables, FailedBulkFetch)
{
    counting->failBulk = true;
    // The ring table's load fails for the solve: false until Reset.
    auto ring = Make(Kind::Ring);
    ring->SetRoute(RouteOver(kStreets, {1, 2}));
    CMyUnkPtr<CRecordI> record;
    EXPECT_FALSE(ring->GetRecord(1, record));
    counting->failBulk = false;
    // The class would answer again by now, but the ring table remembers the failed load.
    EXPECT_FALSE(ring->GetRecord(1, record));
    // No SetRoute follows: the route bound before Reset still serves the ring table.
    ring->Reset();
    EXPECT_TRUE(ring->GetRecord(1, record));

    // The random-access table reads the rows one by one instead.
    counting->failBulk = true;
    auto random = Make(Kind::RandomAccess);
    random->SetRoute(RouteOver(kStreets, {1, 2}));
    EXPECT_TRUE(random->GetRecord(1, record));
    EXPECT_TRUE(random->GetRecord(2, record));
    EXPECT_EQ(counting->readerRows, 2u);
}

TEST_F(SourceTables, RandomAccessTableOverAClassWithoutRandomAccessHasNoFieldsAndNoRecords)
{
    ASSERT_EQ(S_OK, rovadel::host::RefuseInterface<rovadel::host::IRandomAccessTable>(
                        static_cast<rovadel::host::IFeatureClass*>(counting.Get())));
    // The table is made while the class refuses random access, and the same table is used again
    // after the refusal is lifted. It therefore has to ask the class on use and not just once at
    // creation.
    auto table = Make(Kind::RandomAccess);
    table->SetRoute(RouteOver(kStreets, {1}));
    CMyUnkPtr<CRecordI> record;
    EXPECT_EQ(table->GetFieldCount(), 0u);
    EXPECT_FALSE(table->GetRecord(1, record));
    EXPECT_TRUE(counting->bulkSizes.empty());
    // There is no give-up flag: once the class answers random access, the table works.
    ComPtr<rovadel::host::IInterfaceRefusal> refusal;
    ASSERT_EQ(S_OK, counting->QueryInterface(IidOf<rovadel::host::IInterfaceRefusal>(),
                                             refusal.PutVoid()));
    refusal->AcceptInterface(IidOf<rovadel::host::IRandomAccessTable>());
    EXPECT_EQ(table->GetFieldCount(), 3u);
    EXPECT_TRUE(table->GetRecord(1, record));
}
} // namespace
