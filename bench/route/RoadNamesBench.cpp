// Road names along a route: the first request of a 2,000-element route with three road-name
// families evaluates the whole path (each element's row fetched once, its names read slot by
// slot, the forward, backward and variant passes, 12 values per element). The plain pass reads
// every name field of every element's row through the same list reader, the floor the figure
// compares against. The rows are the street features of a city grid, 8 route elements to a
// feature, with shields on every fifth street and an alternate name on every other one.

#include "GridNetwork.h"
#include "com/ClassFactory.h"
#include "config/CDirSetupI.h"
#include "config/IDirectionsEngineInitializedData.h"
#include "config/RVDirectionsEngineInitializedData.h"
#include "core/CMyUnkWrap.h"
#include "host/geodatabase/GeoPackage.h"
#include "host/geodatabase/Tables.h"
#include "host/geodatabase/Workspace.h"
#include "host/network/NetworkStore.h"
#include "names/CDataNameGen.h"
#include "names/CNameGen.h"
#include "names/CSimpleNamesListReader.h"
#include "network/FeatureTables.h"
#include "route/CPathElementIm.h"
#include "route/CPathIm.h"
#include "route/CRoadNameI.h"
#include "support/config/ListedNamesSetup.h"
#include "support/route/ListedSources.h"

#include <benchmark/benchmark.h>
#include <cstdint>
#include <string>

namespace rovadel::bench
{
namespace
{
using namespace rovadel::host;

// At 8 elements to a feature, 2,000 elements ask for 250 features in turn; ElementSources wraps
// around if the grid has fewer.
constexpr std::uint32_t kElements = 2000;
constexpr std::uint32_t kElementsPerFeature = 8;
constexpr int kGrid = 20;

std::u16string Number(std::size_t n)
{
    const std::string digits = std::to_string(n);
    // Decimal digits are ASCII, so widening each char gives the right UTF-16 text.
    return std::u16string(digits.begin(), digits.end());
}

// The grid's streets with name field sets (street name and suffix type, twice) and shields.
NetworkDescription NamedGrid()
{
    // The code below takes sources[0] and classes[0] as the streets, so it depends on the order in
    // which GridNetworkDescription lists them.
    NetworkDescription d = GridNetworkDescription(kGrid);
    DirectionsDescription directions;
    directions.lengthAttribute = u"Length";
    directions.timeAttribute = u"Minutes";
    d.directions = directions;
    SourceDirectionsDescription names;
    NameFieldSet primary;
    primary.fields[2] = u"Street";
    primary.fields[3] = u"SufType";
    NameFieldSet alternate;
    alternate.fields[2] = u"Street1";
    alternate.fields[3] = u"SufType1";
    names.nameSets = {primary, alternate};
    ShieldsDescription shields;
    shields.typeField = u"ShieldType";
    shields.numberField = u"ShieldNum";
    shields.descriptions = {{u"I", u"Interstate"}, {u"US", u"US Route"}};
    names.shields = shields;
    d.sources[0].directions = names;
    ClassDescription& streets = d.classes[0];
    // The names added here must match those in the name sets and shields above and in the row
    // values below, since the three are tied together by text only.
    for (const char16_t* field :
         {u"Street", u"SufType", u"Street1", u"SufType1", u"ShieldType", u"ShieldNum"})
        streets.fields.push_back({field, kFieldString, 64});
    for (std::size_t k = 0; k < streets.rows.size(); ++k)
    {
        auto& values = streets.rows[k].values;
        values.push_back({u"Street", u"Street " + Number(k)});
        values.push_back({u"SufType", std::u16string(k % 3 == 0 ? u"Avenue" : u"Street")});
        if (k % 2 == 0)
        {
            values.push_back({u"Street1", u"Old " + Number(k)});
            values.push_back({u"SufType1", std::u16string(u"Road")});
        }
        if (k % 5 == 0)
        {
            values.push_back({u"ShieldType", std::u16string(k % 10 == 0 ? u"I" : u"US")});
            values.push_back({u"ShieldNum", Number(k)});
        }
    }
    return d;
}

// The named grid, its setup and its streets table, built once.
struct Fixture
{
    // Members are destroyed in reverse order, so the dataset is let go after the setup and the
    // table made from it.
    ComPtr<INetworkDataset> dataset;
    ComPtr<IDirectionsEngineInitializedData> data;
    CMyUnkPtr<CDirSetupI> setup;
    CMyUnkPtr<CTableI> streets;
    std::uint32_t features = 0;
    std::string error;

    // A failure is reported through error, and the constructor returns early with the remaining
    // members still null. Users must therefore test error before touching setup or streets.
    Fixture()
    {
        ComPtr<IWorkspace> workspace;
        const NetworkDescription description = NamedGrid();
        // The row count also serves as the highest object id in ElementSources, which relies on
        // the rows being numbered from 1 without gaps.
        features = static_cast<std::uint32_t>(description.classes[0].rows.size());
        // The steps depend on each other: the dataset is written into the new workspace and then
        // opened from it, and the first failure stops the chain.
        if (FAILED(CreateGeoPackageWorkspace("/vsimem/rovadel-bench/named-grid.gpkg",
                                             workspace.Put())) ||
            FAILED(WriteNetworkDataset(workspace.Get(), description)) ||
            FAILED(OpenNetworkDataset(workspace.Get(), dataset.Put())))
        {
            error = "cannot build the named grid: " + LastNetworkError();
            return;
        }
        // The engine data must be initialized and given its source container before the setup is
        // copied out of it.
        if (FAILED(rovadel::com::ClassFactory<RVDirectionsEngineInitializedData>::CreateInstance(
                nullptr, IidOf<IDirectionsEngineInitializedData>(), data.PutVoid())) ||
            FAILED(data->Initialize(dataset.Get())) ||
            FAILED(data->SetSourceContainer(dataset.Get())) ||
            FAILED(data->CopyDirectionsSetup(setup)))
        {
            error = "cannot build the directions setup of the named grid";
            return;
        }
        auto container = dataset.As<IFeatureClassContainer>();
        ComPtr<IFeatureClass> featureClass;
        BSTR name = SysAllocString(u"Streets");
        container->get_ClassByName(name, featureClass.Put());
        // The name is an input argument, so the caller still owns the string after the call and
        // frees it.
        SysFreeString(name);
        // The 1 is the source id, the same one used in ElementSources, in the ListedTables entry
        // and in GetSourceSetup; they have to agree.
        streets = CreateFeatureTable(featureClass.As<ITable>().Get(), 1);
    }
};

// The grid is built on the first call, by whichever benchmark runs first, and before its timed
// loop.
Fixture& Shared()
{
    static Fixture fixture;
    return fixture;
}

// The elements carry only a kind and an id. Their source and row come from ElementSources, so both
// must cover kElements entries in the same order.
CMyUnkPtr<CPathI> MakePath()
{
    CMyUnkPtr<CPathIm> path = MakeMyUnk<CPathIm>();
    for (std::uint32_t i = 0; i < kElements; ++i)
    {
        CMyUnkPtr<CPathElementIm> element = MakeMyUnk<CPathElementIm>();
        element->SetElementType(kElementKindEdge);
        element->SetElementID(1 + i);
        path->AddElement(element);
    }
    return path;
}

CMyUnkPtr<rovadel::test::ListedSources> ElementSources(std::uint32_t features)
{
    CMyUnkPtr<rovadel::test::ListedSources> sources = MakeMyUnk<rovadel::test::ListedSources>();
    // Elements 0 to 7 map to object id 1, elements 8 to 15 to id 2, and element 1999 to 1 + 249 %
    // features. The modulo keeps ids within 1 to features, which must not be zero.
    for (std::uint32_t i = 0; i < kElements; ++i)
        sources->sources.emplace_back(1, 1 + (i / kElementsPerFeature) % features);
    return sources;
}

void BM_RoadNamesEvaluatePath(benchmark::State& state)
{
    Fixture& f = Shared();
    if (!f.error.empty())
    {
        state.SkipWithError(f.error.c_str());
        return;
    }
    CMyUnkPtr<rovadel::test::ListedTables> tables = MakeMyUnk<rovadel::test::ListedTables>();
    tables->entries = {{1, kSourceElementEdge, f.streets}};
    CMyUnkPtr<rovadel::test::ListedNamesSetup> names = MakeMyUnk<rovadel::test::ListedNamesSetup>(
        std::vector<std::u16string>{u"NAME", u"ALT_NAME", u"ALT_NAME2"});
    CMyUnkPtr<CDataNameGen> source = MakeMyUnk<CDataNameGen>();
    source->Init(*names, *f.setup, tables, ElementSources(f.features));
    const CMyUnkPtr<CPathI> path = MakePath();
    for (auto _ : state)
    {
        source->SetPath(path);
        // With 12 values per element, 11 is the last index, so this asks for the last value of the
        // last element.
        benchmark::DoNotOptimize(source->GetString(kElements - 1, 11));
        // Clearing ends the pass, so that the next one evaluates the path again instead of reading
        // finished values.
        source->Clear();
    }
    state.SetItemsProcessed(state.iterations() * kElements);
}
BENCHMARK(BM_RoadNamesEvaluatePath)->Unit(benchmark::kMillisecond);

void BM_RoadNamesPlainRead(benchmark::State& state)
{
    Fixture& f = Shared();
    if (!f.error.empty())
    {
        state.SkipWithError(f.error.c_str());
        return;
    }
    CMyUnkPtr<CDirSourceSetupI> sourceSetup;
    // The generator takes its name fields from the setup of source 1, the streets, and the reader
    // then uses that generator to turn a row into names.
    f.setup->GetSourceSetup(1, sourceSetup);
    CMyUnkPtr<CNameGen> generator = MakeMyUnk<CNameGen>();
    generator->Init(sourceSetup);
    CMyUnkPtr<CSimpleNamesListReader> reader = MakeMyUnk<CSimpleNamesListReader>();
    reader->Init(f.streets, generator, MakeMyUnk<CNamesCache>());
    const std::int32_t fields = static_cast<std::int32_t>(reader->GetEntryCount());
    for (auto _ : state)
    {
        for (std::uint32_t i = 0; i < kElements; ++i)
        {
            // Each element does its own Fetch and Release, even though eight in a row share a
            // feature. The names are read between the two calls, while the row is held.
            reader->Fetch(1 + (i / kElementsPerFeature) % f.features);
            for (std::int32_t field = 0; field < fields; ++field)
            {
                CMyUnkPtr<CRoadNameI> name;
                // A field for which Read returns false is passed over and does not end the
                // benchmark.
                if (reader->Read(field, name))
                    benchmark::DoNotOptimize(name->GetFullName());
            }
            reader->Release();
        }
        // Without this, names cached in one pass could be served to the next. Within a pass the
        // cache stays in use.
        reader->ClearCache();
    }
    state.SetItemsProcessed(state.iterations() * kElements);
}
BENCHMARK(BM_RoadNamesPlainRead)->Unit(benchmark::kMillisecond);
} // namespace
} // namespace rovadel::bench
