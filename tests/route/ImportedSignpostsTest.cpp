// The ramp signpost of tests/data/host/small.osm, imported: the motorway stretch before the exit
// carries the sign when the route takes the ramp, not when it stays on the motorway.

#include "RouteTablesSupport.h"
#include "core/CMyUnkWrap.h"
#include "host/geodatabase/Tables.h"
#include "host/geodatabase/Workspace.h"
#include "host/import/OsmImport.h"
#include "host/network/NetworkStore.h"
#include "network/CRVDirTables.h"
#include "network/FeatureTables.h"
#include "platform/com/AutomationOwners.h"
#include "route/CAttributeEvalTemplates.h"
#include "route/CManeuverAttrEvaluator.h"
#include "route/CSignpostRecognize.h"
#include "support/platform/TempFolder.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <vector>

namespace rovadel::test
{
namespace
{
// Part of a street feature, with its ends as fractions from 0 to 1. The defaults cover the whole
// feature.
struct Stretch
{
    std::uint32_t oid = 0;
    double from = 0.0;
    double to = 1.0;
};

CMyUnkPtr<CPathIm> PathOf(const std::vector<Stretch>& stretches)
{
    CMyUnkPtr<CPathIm> path = MakeMyUnk<CPathIm>();
    std::uint32_t id = 0;
    for (const Stretch& s : stretches)
    {
        CMyUnkPtr<CPathElementIm> element = MakeMyUnk<CPathElementIm>();
        element->SetElementType(kElementKindEdge);
        // Element ids simply count from 1 in route order and are not ids from the network. What
        // ties an element to its street is the source id, the object id and the positions.
        element->SetElementID(++id);
        element->SetSourceID(static_cast<std::uint32_t>(host::osm::kStreetsSourceId));
        element->SetSourceOID(s.oid);
        element->SetSourcePositions(s.from * 100.0, s.to * 100.0);
        path->AddElement(element);
    }
    return path;
}

// The object ids of the rows a where clause selects, with the values of two fields.
std::vector<std::vector<double>>
Rows(CTableI& table, const char16_t* where, const std::vector<const char16_t*>& fields)
{
    // Each row starts with the object id, so the value of fields[i] sits at index i + 1.
    std::vector<std::vector<double>> rows;
    CMyUnkPtr<CRecBrowserI> browser;
    EXPECT_TRUE(table.Select(where, browser));
    // A failed selection is recorded above and gives an empty result here, so callers check what
    // they got.
    if (!browser || !browser->Reset())
        return rows;
    CMyUnkPtr<CRecordI> record;
    while (browser->Next(record))
    {
        std::uint32_t oid = 0;
        record->GetObjectId(oid);
        std::vector<double> row{static_cast<double>(oid)};
        for (const char16_t* name : fields)
        {
            std::uint32_t index = 0;
            CMyUnkPtr<CRDataType> value;
            EXPECT_TRUE(table.FindField(name, index) && record->GetValue(index, value));
            // Any value that is not a 32-bit integer is cast to a double type without a further
            // check, so only fields of these two types may be asked for.
            if (value->GetTypeId() == kRDTypeINT32)
                row.push_back(static_cast<CRINT32Type*>(value.Get())->GetValue());
            else
                row.push_back(static_cast<CRFLOAT64Type*>(value.Get())->GetValue());
        }
        rows.push_back(row);
    }
    return rows;
}

TEST(ImportedSignposts, TheMotorwayStretchBeforeTheExitCarriesTheSignOfTheRamp)
{
    TempFolder folder;
    const std::string path = (folder.Path() / "small.gpkg").string();
    const host::osm::ImportSummary summary =
        host::osm::ImportOsmNetwork(ROVADEL_ROUTE_TEST_DATA "/small.osm", path, {});
    // The rest of the test selects the sign by id 1, so it stops here unless the import made
    // exactly one.
    ASSERT_EQ(summary.signposts, 1);
    ComPtr<host::INetworkDataset> dataset;
    ASSERT_EQ(S_OK, host::OpenNetworkDatasetFile(path, dataset.Put())) << host::LastNetworkError();
    CMyUnkPtr<CDirSetupI> setup = SetupOf(dataset.Get());
    CMyUnkPtr<CSignPostsI> signposts;
    ASSERT_TRUE(setup && setup->GetSignPosts(signposts));
    EXPECT_EQ(signposts->GetFirstSequence(), 1u);
    EXPECT_EQ(signposts->GetLastSequence(), 2u);
    CMyUnkPtr<CRVDirTables> tables = MakeMyUnk<CRVDirTables>();
    tables->CreateSourceTables(dataset.Get());

    // The sign's two streets: the motorway before the exit and the ramp.
    CMyUnkPtr<CTableI> streetsTable;
    ASSERT_TRUE(signposts->GetStreetsTable(streetsTable));
    std::map<int, Stretch> streets;
    // With the object id in front, row[1] is the sequence, row[2] the feature id and row[3] and
    // row[4] the positions. The map is keyed by sequence, so the order of the rows does not
    // matter.
    for (const auto& row : Rows(*streetsTable, u"\"SignpostID\" = 1",
                                {u"Sequence", u"EdgeFID", u"EdgeFrmPos", u"EdgeToPos"}))
        streets[static_cast<int>(row[1])] = {static_cast<std::uint32_t>(row[2]), row[3], row[4]};
    // Indexing the map with a missing sequence would quietly create a stretch with object id 0,
    // hence the check on its size beforehand.
    ASSERT_EQ(streets.size(), 2u);
    const Stretch approach = streets[1];
    const Stretch ramp = streets[2];

    // Another motorway feature, where the route stays on the motorway.
    CMyUnkPtr<CTableI> source;
    ASSERT_TRUE(tables->GetTable(static_cast<std::uint32_t>(host::osm::kStreetsSourceId), source));
    ComPtr<host::IFeatureClass> streetsClass;
    auto container = dataset.As<host::IFeatureClassContainer>();
    ASSERT_TRUE(container);
    ASSERT_EQ(S_OK, container->get_ClassByName(com::BstrOwner(host::osm::kStreetsClass),
                                               streetsClass.Put()));
    CMyUnkPtr<CTableI> features = CreateFeatureTable(streetsClass.As<host::ITable>().Get(), 1);
    Stretch onward;
    // The approach is itself a motorway feature and is skipped by its object id. If several others
    // match, the last one is kept. The id stays 0 when there is none, which the check below
    // catches.
    for (const auto& row : Rows(*features, u"\"Name\" = 'Autobahn'", {}))
        if (static_cast<std::uint32_t>(row[0]) != approach.oid)
            onward.oid = static_cast<std::uint32_t>(row[0]);
    ASSERT_NE(onward.oid, 0u);

    CMyUnkPtr<CSignpostRecognize> recognizer = MakeMyUnk<CSignpostRecognize>();
    recognizer->Init(tables, signposts);
    // One recognizer serves both routes, so each call binds its own path before asking about the
    // elements in turn. A 0 in the result stands for an element without a sign.
    const auto recognize = [&](const std::vector<Stretch>& route)
    {
        CMyUnkPtr<CPathIm> p = PathOf(route);
        recognizer->SetPath(p);
        std::vector<std::uint32_t> ids;
        for (std::uint32_t k = 0; k < route.size(); ++k)
        {
            CMyUnkPtr<CPathElementI> element;
            EXPECT_TRUE(p->GetElement(k, element));
            std::uint32_t id = 0;
            ids.push_back(recognizer->Recognize(k, *element, id) ? id : 0u);
        }
        return ids;
    };
    // The two routes share their first element and differ only in what follows, so it is the next
    // element that decides whether the approach carries the sign.
    EXPECT_EQ(recognize({approach, ramp}), (std::vector<std::uint32_t>{1, 0}));
    EXPECT_EQ(recognize({approach, onward}), (std::vector<std::uint32_t>{0, 0}));

    // SIGN_ID: the sign's id on the element the route takes after passing it, the ramp.
    CMyUnkPtr<CAttributeEvalI> signId = MakeMyUnk<CAttributeEvalInt<CManeuverAttrEvaluator>>(
        MakeMyUnk<CManeuverAttrEvaluator>(recognizer, CMyUnkPtr<CAttributeEvalI>(), -1));
    const auto signIds = [&](const std::vector<Stretch>& route)
    {
        // The evaluator is reused, so cached ids of the previous route are dropped first. Clear
        // also reaches the source behind the evaluator, so it has to come before SetPath and not
        // after it.
        signId->Clear();
        signId->SetPath(PathOf(route));
        std::vector<std::int32_t> ids;
        // The loop runs one past the last element on purpose, so a route of two gives three
        // answers and the last shows what is said beyond the end.
        for (std::uint32_t k = 0; k <= route.size(); ++k)
            ids.push_back(signId->GetInt(k));
        return ids;
    };
    // The recognizer found the sign on element 0, the approach, while the attribute puts id 1 on
    // element 1, the ramp.
    EXPECT_EQ(signIds({approach, ramp}), (std::vector<std::int32_t>{-1, 1, -1}));
    // When the route stays on the motorway the recognizer finds nothing, so no element gets an id.
    EXPECT_EQ(signIds({approach, onward}), (std::vector<std::int32_t>{-1, -1, -1}));
}
} // namespace
} // namespace rovadel::test
