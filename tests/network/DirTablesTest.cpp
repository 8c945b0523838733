/*
 * Checks how a CRVDirTables collection is built from a network dataset, how it answers by index
 * and by source id, and how it measures distances. Build writes a small network to an in-memory
 * GeoPackage, opens it again and puts a WrappedDataset in front. A test that wants a class to fail
 * to open, or to lack random access, adds its name before calling CreateSourceTables, because the
 * wrapper looks at the names while a class is being opened. The wrapper keeps the classes it hands
 * out, so a test can afterwards read how rows were fetched from them.
 */
#include "core/CMyUnkWrap.h"
#include "host/ComObject.h"
#include "host/geodatabase/GeoPackage.h"
#include "host/geodatabase/Workspace.h"
#include "host/geometry/SpatialReference.h"
#include "host/network/NetworkStore.h"
#include "network/CRVDirTables.h"
#include "route/CPathElementIm.h"
#include "route/CPathIm.h"
#include "route/CRouteIm.h"
#include "sourcetables/CRVDirTable.h"
#include "sourcetables/CRVRandomAccessDirTable.h"
#include "support/geodatabase/CountingFeatureClass.h"
#include "support/network/ForwardingNetworkDataset.h"
#include "support/network/NetworkBuilder.h"

#include <cmath>
#include <gtest/gtest.h>
#include <map>
#include <set>
#include <string>

namespace
{
using namespace rovadel::host;
using rovadel::test::CountingFeatureClass;
using rovadel::test::NetworkBuilder;

// A network dataset in front of another: its feature classes come wrapped in a counting class,
// some refuse to open, and some refuse random access.
class WrappedDataset final
    : public rovadel::test::ForwardingNetworkDatasetOf<IFeatureClassContainer, IGeoDataset>
{
  public:
    explicit WrappedDataset(INetworkDataset* inner) : ForwardingNetworkDatasetOf(inner)
    {
        // Both interfaces are fetched once here and then called without a check, so the inner
        // dataset has to offer both.
        m_inner.As(m_classes);
        m_inner.As(m_geo);
    }

    std::set<std::u16string> unopenable;
    std::set<std::u16string> withoutRandomAccess;
    // The classes handed out, by name.
    std::map<std::u16string, ComPtr<CountingFeatureClass>> opened;

    HRESULT get_ClassCount(std::int32_t* count) override
    {
        return m_classes->get_ClassCount(count);
    }
    HRESULT get_Class(std::int32_t index, IFeatureClass** featureClass) override
    {
        // Access by index passes the inner class through as it is: neither set of names applies
        // and nothing is recorded in opened.
        return m_classes->get_Class(index, featureClass);
    }
    HRESULT get_ClassByName(BSTR name, IFeatureClass** featureClass) override
    {
        // A null name is looked up as the empty string, since a u16string cannot be built from a
        // null pointer.
        const std::u16string text(name != nullptr ? name : u"");
        if (unopenable.count(text) != 0)
            return E_FAIL;
        ComPtr<IFeatureClass> inner;
        const HRESULT hr = m_classes->get_ClassByName(name, inner.Put());
        // A success that yields no class is returned unchanged, so opened lists only classes that
        // were really handed out.
        if (FAILED(hr) || !inner)
            return hr;
        ComPtr<CountingFeatureClass> counting = MakeObject<CountingFeatureClass>(inner.Get());
        // The refusal is set on the new wrapper object, so it ends with that object and leaves the
        // inner class untouched.
        if (withoutRandomAccess.count(text) != 0)
            rovadel::host::RefuseInterface<IRandomAccessTable>(
                static_cast<IFeatureClass*>(counting.Get()));
        // The map takes its own reference before Detach gives this one to the caller. Opening the
        // same name again replaces the entry, so the counts are those of the latest opening.
        opened[text] = counting;
        *featureClass = static_cast<IFeatureClass*>(counting.Detach());
        return S_OK;
    }
    HRESULT get_SpatialReference(ISpatialReference** reference) override
    {
        return m_geo->get_SpatialReference(reference);
    }
    HRESULT get_Extent(IEnvelope** extent) override { return m_geo->get_Extent(extent); }

  private:
    ComPtr<IFeatureClassContainer> m_classes;
    ComPtr<IGeoDataset> m_geo;
};

// Two edge sources ("Streets" and "Ramps"), the junctions and the turns; "Streets" has its own
// class id 101.
class DirTables : public testing::Test
{
  protected:
    // Writes the network, opens it again and wraps it. The checks are EXPECT because gtest's
    // ASSERT macros need a function returning void.
    ComPtr<WrappedDataset> Build(const std::string& reference = "EPSG:32610")
    {
        NetworkBuilder net;
        net.Map(R"(
            a---b---c
                |
                d
        )",
                10.0);
        net.Way("abc");
        net.Way("bd", rovadel::test::Tags().Source(u"Ramps"));
        net.Turn("abd");
        net.SpatialReference(reference);
        NetworkDescription description = net.Description();
        // The id is changed in the description before it is written. With 101 against source id 1,
        // a test can tell a class id from a source id, which are equal for the other sources.
        for (SourceDescription& s : description.sources)
            if (s.name == u"Streets")
                s.classId = 101;
        // Each call gets a path of its own, so a test that builds several datasets in one process
        // does not write over an earlier one.
        static int serial = 0;
        const std::string path = "/vsimem/rovadel_dirtables_" + std::to_string(++serial) + ".gpkg";
        ComPtr<IWorkspace> workspace;
        EXPECT_EQ(S_OK, CreateGeoPackageWorkspace(path, workspace.Put()));
        EXPECT_EQ(S_OK, WriteNetworkDataset(workspace.Get(), description)) << LastNetworkError();
        ComPtr<INetworkDataset> dataset;
        EXPECT_EQ(S_OK, OpenNetworkDatasetFile(path, dataset.Put())) << LastNetworkError();
        return MakeObject<WrappedDataset>(dataset.Get());
    }

    CMyUnkPtr<CRVDirTables> tables = MakeMyUnk<CRVDirTables>();
};

// What one table shows of itself. The equality lets a whole list be compared in one check, and the
// stream operator makes a mismatch readable.
struct SEntrySeen
{
    std::uint32_t sourceId;
    std::uint32_t elementType;
    std::uint32_t classId;
    bool randomAccess;
    friend bool operator==(const SEntrySeen& a, const SEntrySeen& b)
    {
        return a.sourceId == b.sourceId && a.elementType == b.elementType &&
               a.classId == b.classId && a.randomAccess == b.randomAccess;
    }
    friend std::ostream& operator<<(std::ostream& os, const SEntrySeen& e)
    {
        return os << "{" << e.sourceId << ", " << e.elementType << ", " << e.classId << ", "
                  << e.randomAccess << "}";
    }
};

// Walks the collection by index to learn each source id, then fetches the table by that id, so
// both ways of access are checked against each other.
std::vector<SEntrySeen> EntriesOf(CRVDirTables& tables)
{
    std::vector<SEntrySeen> seen;
    for (std::uint32_t i = 0; i < tables.GetCount(); ++i)
    {
        SEntrySeen e{};
        EXPECT_TRUE(tables.GetSourceInfo(i, e.sourceId, e.elementType));
        CMyUnkPtr<CRVDirTableI> table;
        EXPECT_TRUE(tables.GetDirTable(e.sourceId, table));
        e.classId = table->GetClassId();
        EXPECT_EQ(table->GetSourceId(), e.sourceId);
        e.randomAccess = dynamic_cast<CRVRandomAccessDirTable*>(table.Get()) != nullptr;
        // A table is exactly one of the two classes; this would also fail if the random access
        // class derived from CRVDirTable.
        EXPECT_EQ(!e.randomAccess, dynamic_cast<CRVDirTable*>(table.Get()) != nullptr);
        seen.push_back(e);
    }
    return seen;
}

TEST_F(DirTables, OneTablePerSourceInDatasetOrderWithElementTypeAndClassId)
{
    ComPtr<WrappedDataset> dataset = Build();
    dataset->withoutRandomAccess.insert(u"Ramps");
    tables->CreateSourceTables(dataset.Get());
    // Sources: Streets 1, Ramps 2, Junctions 3, Turns 4.
    EXPECT_EQ(EntriesOf(*tables), (std::vector<SEntrySeen>{{1, kSourceElementEdge, 101, true},
                                                           {2, kSourceElementEdge, 2, false},
                                                           {3, kSourceElementJunction, 3, true},
                                                           {4, kSourceElementTurn, 4, true}}));
    CMyUnkPtr<CTableI> table;
    ASSERT_TRUE(tables->GetTable(2, table));
    std::uint32_t index = 0;
    EXPECT_TRUE(table->FindField(u"Name", index));
    EXPECT_FALSE(tables->GetTable(9, table));
    CMyUnkPtr<CRVDirTableI> dirTable;
    EXPECT_FALSE(tables->GetDirTable(9, dirTable));
    std::uint32_t source = 0, type = 0;
    // 4 is a valid source id (Turns) but one past the last index, 3, so this fails only if the
    // argument is taken as an index.
    EXPECT_FALSE(tables->GetSourceInfo(4, source, type));
}

TEST_F(DirTables, SourceWhoseTableFailsToOpenIsLeftOut)
{
    ComPtr<WrappedDataset> dataset = Build();
    dataset->unopenable.insert(u"Ramps");
    tables->CreateSourceTables(dataset.Get());
    ASSERT_EQ(tables->GetCount(), 3u);
    std::uint32_t source = 0, type = 0;
    ASSERT_TRUE(tables->GetSourceInfo(1, source, type));
    // The later tables move up: index 1 now holds source 3, while the source ids themselves stay
    // as they were.
    EXPECT_EQ(source, 3u);
    EXPECT_EQ(type, kSourceElementJunction);
    CMyUnkPtr<CTableI> table;
    // Index 2 still exists (Turns), but source id 2 does not, and GetTable goes by the id.
    EXPECT_FALSE(tables->GetTable(2, table));
}

TEST_F(DirTables, NoOpenableSourceGivesAnEmptyCollectionThatMeasures)
{
    ComPtr<WrappedDataset> dataset = Build();
    for (const char16_t* name : {u"Streets", u"Ramps", u"Junctions", u"Turns"})
        dataset->unopenable.insert(name);
    double miles = -1.0;
    EXPECT_FALSE(tables->GetDistance({0, 0}, {1609.33, 0}, miles)); // not built yet
    tables->CreateSourceTables(dataset.Get());
    EXPECT_EQ(tables->GetCount(), 0u);
    // The distance factor comes from the dataset, not from its tables, so it is there even with
    // none. The default reference is in metres, hence 1609.33 units are one mile.
    ASSERT_TRUE(tables->GetDistance({0, 0}, {1609.33, 0}, miles));
    EXPECT_NEAR(miles, 1.0, 1e-12);
}

TEST_F(DirTables, DistanceFactorOfTheDatasetsReference)
{
    struct Case
    {
        const char* reference;
        // Miles in one unit of the reference: a metre, a foot of 0.3048 m, and a degree.
        double milesPerUnit;
    };
    for (const Case& c : {Case{"EPSG:32610", 1.0 / 1609.33}, Case{"EPSG:2222", 0.3048 / 1609.33},
                          Case{"EPSG:4326", 68.35142574860346}})
    {
        SCOPED_TRACE(c.reference);
        CMyUnkPtr<CRVDirTables> built = MakeMyUnk<CRVDirTables>();
        // The dataset is a temporary whose last reference here ends with this statement, so
        // GetDistance below must work without the caller keeping it.
        built->CreateSourceTables(Build(c.reference).Get());
        double miles = 0.0;
        // North-south: no latitude scale on any reference.
        ASSERT_TRUE(built->GetDistance({10, 3}, {10, 7}, miles));
        // The tolerance is relative because the expected values range from about 0.00076 miles for
        // feet to about 273 for degrees.
        EXPECT_NEAR(miles, 4.0 * c.milesPerUnit, 4.0 * c.milesPerUnit * 1e-12);
    }
}

TEST_F(DirTables, DatasetWithoutTableOpeningThrows)
{
    ComPtr<WrappedDataset> dataset = Build();
    RefuseInterface<IFeatureClassContainer>(static_cast<INetworkDataset*>(dataset.Get()));
    try
    {
        tables->CreateSourceTables(dataset.Get());
        ADD_FAILURE() << "no exception";
    }
    catch (const std::runtime_error& e)
    {
        EXPECT_STREQ(e.what(), "Generic exception");
    }
}

TEST_F(DirTables, ResetTablesDropsTheRowsOfEveryTable)
{
    ComPtr<WrappedDataset> dataset = Build();
    // Without random access the rows come through bulk reads, which the counting class records.
    dataset->withoutRandomAccess.insert(u"Streets");
    tables->CreateSourceTables(dataset.Get());
    CMyUnkPtr<CPathElementIm> edge = MakeMyUnk<CPathElementIm>();
    edge->SetElementType(kElementKindEdge);
    edge->SetSourceID(1);
    edge->SetSourceOID(1);
    CMyUnkPtr<CPathIm> path = MakeMyUnk<CPathIm>();
    path->AddElement(edge);
    CMyUnkPtr<CRouteIm> route = MakeMyUnk<CRouteIm>();
    route->AddPath(path);

    CMyUnkPtr<CRVDirTableI> streets;
    ASSERT_TRUE(tables->GetDirTable(1, streets));
    // The route's only edge names source 1 and object 1, so this table has a single row to fetch.
    streets->SetRoute(route);
    CMyUnkPtr<CRecordI> record;
    ASSERT_TRUE(streets->GetRecord(1, record));
    tables->ResetTables();
    ASSERT_TRUE(streets->GetRecord(1, record));
    // Two bulk reads of one row each: the second GetRecord had to fetch again. Rows surviving the
    // reset would leave just {1}. The route itself is kept, as the record is still found without
    // another SetRoute.
    EXPECT_EQ(dataset->opened[u"Streets"]->bulkSizes, (std::vector<std::uint32_t>{1, 1}));
}
} // namespace
