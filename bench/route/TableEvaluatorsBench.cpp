// Loading the signposts and the landmarks of a 500-element route: the signpost recognizer asked
// for every element (its streets loaded with five selections of 100 ids) and the landmark index
// built and looked up for every element (one selection naming all 500 edges). The floor is the
// same selections with every row's values read and nothing else done. The landmark source is
// listed as the guidance and as the passage list, so its table is selected twice.

#include "config/CDirSetupI.h"
#include "core/CMyUnkWrap.h"
#include "core/CRDataType.h"
#include "host/geodatabase/GeoPackage.h"
#include "host/geodatabase/Tables.h"
#include "host/geodatabase/Workspace.h"
#include "host/geometry/Geometry.h"
#include "host/network/NetworkDescription.h"
#include "host/network/NetworkStore.h"
#include "network/CTablesCollI.h"
#include "network/FeatureTables.h"
#include "network/WhereClause.h"
#include "platform/com/AutomationOwners.h"
#include "platform/com/ComPtr.h"
#include "route/CLandmarksCache.h"
#include "route/CPathElementIm.h"
#include "route/CPathIm.h"
#include "route/CSignpostRecognize.h"

#include <benchmark/benchmark.h>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace rovadel::bench
{
namespace
{
using namespace rovadel::host;

// Ties the fixture together: the streets written, the feature ids in the sign and landmark rows,
// the path's elements and the id lists all run from 1 to this number, so each lookup by feature id
// has a row to meet.
constexpr std::uint32_t kElements = 500;

// The third value is 64 for a string column and 0 for any other type.
ClassField Field(const char16_t* name, std::int32_t type)
{
    return {name, type, type == kFieldString ? 64 : 0};
}

// The route's features 1 to 500 of "Streets" (source and class 1), a sign at every tenth one
// (its street and the next), and on every feature a guidance, a passage and a preposition row.
struct Tables
{
    // Writes the whole dataset first and opens the three tables from it afterwards. Any failure
    // throws, so a Tables object that exists has all its tables open.
    Tables()
    {
        NetworkDescription d;
        SourceDescription streets;
        streets.id = 1;
        streets.name = u"Streets";
        streets.elementType = kElementEdge;
        d.sources.push_back(streets);
        ClassDescription lines{u"Streets", kGeometryPolyline, {Field(u"Name", kFieldString)}, {}};
        // The lines join end to end along the x axis, 10 units each: i = 0 runs from 0 to 10, i =
        // 499 from 4990 to 5000.
        for (std::uint32_t i = 0; i < kElements; ++i)
            lines.rows.push_back({{{{10.0 * i, 0.0}, {10.0 * (i + 1), 0.0}}}, {}});
        ClassDescription signs{
            u"SignpostSeq",
            0,
            {Field(u"SignpostID", kFieldInteger), Field(u"Sequence", kFieldInteger),
             Field(u"EdgeFCID", kFieldInteger), Field(u"EdgeFID", kFieldInteger),
             Field(u"EdgeFrmPos", kFieldDouble), Field(u"EdgeToPos", kFieldDouble)},
            {}};
        // The bound tests oid + 1 because the second row of a sign names the following street,
        // which must exist too. The oids run 1, 11, ..., 491, which makes 50 signs and 100 rows;
        // sign 11 lies on features 11 and 12.
        for (std::int32_t oid = 1; oid + 1 <= static_cast<std::int32_t>(kElements); oid += 10)
            for (std::int32_t seq = 1; seq <= 2; ++seq)
                signs.rows.push_back({{},
                                      {{u"SignpostID", oid},
                                       {u"Sequence", seq},
                                       {u"EdgeFCID", 1},
                                       {u"EdgeFID", oid + seq - 1},
                                       {u"EdgeFrmPos", 0.0},
                                       {u"EdgeToPos", 1.0}}});
        ClassDescription landmarks{
            u"Landmarks",
            0,
            {Field(u"LMType", kFieldString), Field(u"AssociationID", kFieldInteger),
             Field(u"CalcImportance", kFieldInteger), Field(u"Name0", kFieldString),
             Field(u"PrepositionCode", kFieldString), Field(u"EdgeFID", kFieldInteger),
             Field(u"EdgeFCID", kFieldInteger), Field(u"EdgeFrmPos", kFieldDouble),
             Field(u"EdgeToPos", kFieldDouble)},
            {}};
        for (std::int32_t oid = 1; oid <= static_cast<std::int32_t>(kElements); ++oid)
        {
            // Appends one landmark row on the current feature. Importance is the feature id modulo
            // 7, so it cycles through 0 to 6 along the route.
            const auto row = [&](const char16_t* type, double from, double to, std::int32_t assoc)
            {
                landmarks.rows.push_back({{},
                                          {{u"LMType", std::u16string(type)},
                                           {u"AssociationID", assoc},
                                           {u"CalcImportance", oid % 7},
                                           {u"Name0", std::u16string(u"Landmark")},
                                           {u"PrepositionCode", std::u16string(u"past")},
                                           {u"EdgeFID", oid},
                                           {u"EdgeFCID", 1},
                                           {u"EdgeFrmPos", from},
                                           {u"EdgeToPos", to}}});
            };
            row(u"JG", 0.5, 1.0, oid);
            // The offset of 100000 keeps these association ids apart from those of the other two
            // row types, which stay at 500 or below.
            row(u"PG", 0.25, 0.25, 100000 + oid);
            // Points three features back: the row on feature 4 carries association 1, the id given
            // to the JG row of feature 1. Features 1 to 3 get -2 to 0, which no JG row has.
            row(u"RG", 0.0, 1.0, oid - 3);
        }
        d.classes = {lines, signs, landmarks};
        // The /vsimem/ prefix is GDAL's in-memory file system, which keeps disk speed out of the
        // timings.
        const std::string path = "/vsimem/rovadel_bench_table_evaluators.gpkg";
        // The order matters: the dataset is written only once the workspace exists, since the
        // second call is skipped when the first fails.
        if (FAILED(CreateGeoPackageWorkspace(path, workspace.Put())) ||
            FAILED(WriteNetworkDataset(workspace.Get(), d)))
            throw std::runtime_error("writing the benchmark tables failed: " + LastNetworkError());
        streetsTable = Open(u"Streets");
        signTable = Open(u"SignpostSeq");
        landmarkTable = Open(u"Landmarks");
    }

    // Refuses a null table as well as a failed call, so a missing table stops the run here and not
    // inside a timed loop.
    CMyUnkPtr<CTableI> Open(const char16_t* name)
    {
        ComPtr<ITable> table;
        com::BstrOwner n(name);
        if (FAILED(workspace.As<IFeatureWorkspace>()->OpenTable(n.Get(), table.Put())) || !table)
            throw std::runtime_error("opening a benchmark table failed");
        return CreateFeatureTable(table.Get(), 1);
    }

    // Declared before the tables so that it is destroyed after them, members being destroyed in
    // reverse order.
    ComPtr<IWorkspace> workspace;
    CMyUnkPtr<CTableI> streetsTable;
    CMyUnkPtr<CTableI> signTable;
    CMyUnkPtr<CTableI> landmarkTable;
};

// Builds the tables on the first call and shares them among the benchmarks for the rest of the
// process. Each benchmark calls it ahead of its timed loop, so the writing is not measured. If the
// constructor throws, the next call tries again.
Tables& TheTables()
{
    static Tables tables;
    return tables;
}

// Presents one table as the sole network source. Its id 1 must agree with the source id MakePath
// gives the elements.
class OneSource : public CTablesCollI
{
  public:
    explicit OneSource(CMyUnkPtr<CTableI> table) : m_table(std::move(table)) {}
    std::uint32_t GetCount() override { return 1; }
    // The out values are written whatever the index; only the return value tells that index 0
    // alone is valid.
    bool GetSourceInfo(std::uint32_t i, std::uint32_t& sourceId, std::uint32_t& type) override
    {
        sourceId = 1;
        type = 0;
        return i == 0;
    }
    bool GetTable(std::uint32_t sourceId, CMyUnkPtr<CTableI>& table) override
    {
        table = m_table;
        return sourceId == 1;
    }
    bool GetDirTable(std::uint32_t, CMyUnkPtr<CRVDirTableI>&) override { return false; }

  private:
    CMyUnkPtr<CTableI> m_table;
};

// Describes the sign table to the recognizer. The sequence range 1 to 2 matches the two rows
// written per sign.
class Signposts : public CSignPostsI
{
  public:
    explicit Signposts(CMyUnkPtr<CTableI> table) : m_table(std::move(table)) {}
    std::uint32_t GetLastSequence() override { return 2; }
    std::uint32_t GetFirstSequence() override { return 1; }
    bool GetStreetsTable(CMyUnkPtr<CTableI>& table) override
    {
        table = m_table;
        return true;
    }
    bool GetName(std::uint32_t index, const char16_t*& text) override
    {
        // The position in this array is the index callers ask by, and each name must match a
        // column of SignpostSeq. Being static, the array and its texts outlive the call.
        static const char16_t* const names[6] = {u"SignpostID", u"Sequence",   u"EdgeFCID",
                                                 u"EdgeFID",    u"EdgeFrmPos", u"EdgeToPos"};
        if (index >= 6)
            return false;
        text = names[index];
        return true;
    }

  private:
    CMyUnkPtr<CTableI> m_table;
};

class LandmarkSource : public CLandmarkSourceI
{
  public:
    explicit LandmarkSource(CMyUnkPtr<CTableI> table) : m_table(std::move(table)) {}
    std::uint32_t GetSourceId() override { return 1; }
    bool GetTable(CMyUnkPtr<CTableI>& table) override
    {
        table = m_table;
        return true;
    }
    std::uint32_t GetFlag() override { return 0; }
    const char16_t* GetSecondText() override { return u""; }
    const char16_t* GetThirdText() override { return u""; }
    void GetDistances(double& distance, double& unitsPerMile) override
    {
        distance = 0.0;
        unitsPerMile = 0.0;
    }

  private:
    CMyUnkPtr<CTableI> m_table;
};

// One source listed twice: as the guidance and as the passage list.
class LandmarksSetup : public CLandmarksSetupI
{
  public:
    explicit LandmarksSetup(CMyUnkPtr<CLandmarkSourceI> source) : m_source(std::move(source)) {}
    std::uint32_t GetCount() override { return 2; }
    // The index doubles as the kind and as the return value: item 0 answers kind 0 and item 1 kind
    // 1, both with the same source. Valid indexes are those below GetCount.
    std::uint32_t
    GetItem(std::int32_t index, CMyUnkPtr<CLandmarkSourceI>& source, std::uint32_t& kind) override
    {
        source = m_source;
        kind = static_cast<std::uint32_t>(index);
        return kind;
    }

  private:
    CMyUnkPtr<CLandmarkSourceI> m_source;
};

// Element k of the path stands for feature k + 1 of source 1, so element 0 meets the rows of
// feature 1 and element 499 those of feature 500.
CMyUnkPtr<CPathIm> MakePath()
{
    CMyUnkPtr<CPathIm> path = MakeMyUnk<CPathIm>();
    for (std::uint32_t i = 0; i < kElements; ++i)
    {
        CMyUnkPtr<CPathElementIm> element = MakeMyUnk<CPathElementIm>();
        element->SetElementType(kElementKindEdge);
        element->SetElementID(1 + i);
        element->SetDirection(1);
        element->SetSourceID(1);
        element->SetSourceOID(1 + i);
        element->SetSourcePositions(0.0, 100.0);
        path->AddElement(element);
    }
    return path;
}

// Reads every value of every row a selection finds.
std::size_t ReadAll(CTableI& table, const char16_t* where)
{
    CMyUnkPtr<CRecBrowserI> browser;
    std::size_t values = 0;
    // A selection that fails counts as 0 values, the same as one that finds no rows.
    if (!table.Select(where, browser) || !browser->Reset())
        return 0;
    CMyUnkPtr<CRecordI> record;
    while (browser->Next(record))
        for (std::uint32_t f = 0; f < record->GetFieldCount(); ++f)
        {
            CMyUnkPtr<CRDataType> value;
            // Counts only the values the record delivers; returning the total gives the benchmarks
            // a result to keep alive.
            values += record->GetValue(f, value) ? 1 : 0;
        }
    return values;
}

// Splits the ids 1 to kElements into clauses of at most batch ids. A batch of 100 gives five
// clauses, 1 to 100 up to 401 to 500; a batch of 300 would give 300 and then 200 ids. The batch
// must be above 0, or the loop never advances.
std::vector<CMyString> IdLists(std::uint32_t batch)
{
    std::vector<CMyString> clauses;
    std::vector<std::uint32_t> ids;
    for (std::uint32_t first = 0; first < kElements; first += batch)
    {
        ids.clear();
        for (std::uint32_t i = first; i < kElements && i < first + batch; ++i)
            ids.push_back(1 + i);
        CMyString clause;
        MakeIdListClause(u"EdgeFID", ids.data(), static_cast<std::uint32_t>(ids.size()), clause);
        clauses.push_back(clause);
    }
    return clauses;
}

void BM_SignpostRowsReadFloor(benchmark::State& state)
{
    Tables& tables = TheTables();
    // Built outside the timed loop, so only selecting and reading count. Each clause finds 20
    // rows: ids 1 to 100 meet the signs at 1, 11, ..., 91, two rows each.
    const std::vector<CMyString> clauses = IdLists(100);
    for (auto _ : state)
        for (const CMyString& c : clauses)
            benchmark::DoNotOptimize(ReadAll(*tables.signTable, c.GetText()));
}
BENCHMARK(BM_SignpostRowsReadFloor)->Unit(benchmark::kMillisecond);

void BM_SignpostsOfARoute(benchmark::State& state)
{
    Tables& tables = TheTables();
    CMyUnkPtr<CSignpostRecognize> recognizer = MakeMyUnk<CSignpostRecognize>();
    recognizer->Init(MakeMyUnk<OneSource>(tables.streetsTable),
                     MakeMyUnk<Signposts>(tables.signTable));
    const CMyUnkPtr<CPathIm> path = MakePath();
    // The elements are fetched beforehand, which leaves binding, recognizing and clearing as the
    // timed work.
    std::vector<CMyUnkPtr<CPathElementI>> elements(kElements);
    for (std::uint32_t k = 0; k < kElements; ++k)
        path->GetElement(k, elements[k]);
    std::uint32_t signs = 0;
    for (auto _ : state)
    {
        recognizer->SetPath(path);
        // Restarted in each iteration, so the reported counter is the signs of one pass over the
        // route and not a sum over iterations.
        signs = 0;
        for (std::uint32_t k = 0; k < kElements; ++k)
        {
            std::uint32_t id = 0;
            signs += recognizer->Recognize(k, *elements[k], id) ? 1 : 0;
        }
        recognizer->Clear();
    }
    state.counters["signs"] = signs;
}
BENCHMARK(BM_SignpostsOfARoute)->Unit(benchmark::kMillisecond);

void BM_LandmarkRowsReadFloor(benchmark::State& state)
{
    Tables& tables = TheTables();
    // A batch as large as the route yields a single clause naming all ids, which is why only
    // clauses[0] is read below. It finds 1500 rows, three per feature.
    const std::vector<CMyString> clauses = IdLists(kElements);
    // The index reads the table once per list the source is listed in: twice.
    for (auto _ : state)
        for (int list = 0; list < 2; ++list)
            benchmark::DoNotOptimize(ReadAll(*tables.landmarkTable, clauses[0].GetText()));
}
BENCHMARK(BM_LandmarkRowsReadFloor)->Unit(benchmark::kMillisecond);

void BM_LandmarksOfARoute(benchmark::State& state)
{
    Tables& tables = TheTables();
    // The cache is created once and reused; binding the path and looking up each element are what
    // the loop times.
    CMyUnkPtr<CLandmarksCache> cache = MakeMyUnk<CLandmarksCache>(
        MakeMyUnk<LandmarksSetup>(MakeMyUnk<LandmarkSource>(tables.landmarkTable)),
        MakeMyUnk<OneSource>(tables.streetsTable));
    const CMyUnkPtr<CPathIm> path = MakePath();
    std::size_t found = 0;
    for (auto _ : state)
    {
        cache->Bind(path);
        // Totals the names from both maps for one pass, restarted so that the counter does not
        // grow with the number of iterations.
        found = 0;
        for (std::uint32_t k = 0; k < kElements; ++k)
            found +=
                static_cast<std::size_t>(cache->Lookup(ELandmarkMap::Guidance, k).names.GetSize() +
                                         cache->Lookup(ELandmarkMap::Passage, k).names.GetSize());
    }
    state.counters["landmarks"] = static_cast<double>(found);
}
BENCHMARK(BM_LandmarksOfARoute)->Unit(benchmark::kMillisecond);
} // namespace
} // namespace rovadel::bench
