// The West Oakland sample imported in UTM and in longitude and latitude: the valencies of a route
// follow the junctions it reaches, and its turn angles, measured from the element shapes at the
// ground's scale, agree between the two imports.

#include "core/CDFieldType.h"
#include "core/CMyUnkWrap.h"
#include "host/import/OsmImport.h"
#include "host/network/NetworkStore.h"
#include "network/BuildNetworkAttributes.h"
#include "network/CNetworkIDConvertor.h"
#include "network/CNetworkSourceConvertorI.h"
#include "network/CRVDirTables.h"
#include "route/CAttributeEvalTemplates.h"
#include "route/CPathElementIm.h"
#include "route/CPathIm.h"
#include "route/CShapeAttrEvaluator.h"
#include "route/ElementEvaluators.h"

#include <cmath>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{
using namespace rovadel::host;

// The edge ids are found in one import and handed to the other as they are, so comparing routes
// relies on both imports numbering the edges alike.
struct SRouteEdge
{
    std::int32_t eid = 0;
    std::int32_t direction = kEdgeAlong;
};

// One import with what the evaluators need.
struct Imported
{
    ComPtr<INetworkDataset> dataset;
    ComPtr<INetworkQuery> query;
    CMyUnkPtr<CNetworkIDConvertor> index = MakeMyUnk<CNetworkIDConvertor>();
    CMyUnkPtr<CNetworkElementsStorage> storage = MakeMyUnk<CNetworkElementsStorage>();
    CMyUnkPtr<CRVDirTables> tables = MakeMyUnk<CRVDirTables>();
    ComPtr<INetworkForwardStar> searcher;
    SRestrictionAttributeList restrictions;
    CMyUnkPtr<CNetworkAttributeColl> provided;
    CMyUnkPtr<CNetworkAttributeColl> directions;
    CMyUnkPtr<CAttributeEvalI> turn;
    CMyUnkPtr<CAttributeEvalI> shape;
    CMyUnkPtr<CAttributeEvalI> fromAzimuth;
    CMyUnkPtr<CAttributeEvalI> toAzimuth;

    // The reference also picks the file name: an empty one gives utm.gpkg and any other gives
    // 4326.gpkg, so a third reference would land on the second one's file. The /vsimem/ prefix is
    // GDAL's in-memory file system, so nothing is written to disk.
    explicit Imported(const std::string& reference)
    {
        const std::string path = "/vsimem/elements-west-oakland/" +
                                 (reference.empty() ? std::string("utm") : std::string("4326")) +
                                 ".gpkg";
        osm::ImportOptions options;
        options.spatialReference = reference;
        osm::ImportOsmNetwork(ROVADEL_WEST_OAKLAND, path, options);
        // The checks here are EXPECT because the ASSERT macros return from the enclosing function,
        // which a constructor does not allow. A failure is therefore recorded and construction
        // carries on.
        EXPECT_EQ(S_OK, OpenNetworkDatasetFile(path, dataset.Put())) << LastNetworkError();
        EXPECT_TRUE(SUCCEEDED(dataset.As(query)));
        EXPECT_TRUE(storage->Init(query.Get(), index));
        EXPECT_EQ(S_OK, query->CreateForwardStar(searcher.Put()));
        // The source tables have to be created before GetTable below can hand out the streets
        // table.
        tables->CreateSourceTables(dataset.Get());
        SNetworkAttributeSources sources;
        sources.dataset = dataset.Get();
        sources.storage = storage;
        sources.restrictedSearcher = searcher.Get();
        sources.restrictions = &restrictions;
        BuildNetworkAttributes(sources, provided, directions);

        // SHAPE from the street source, bearings from it, TURNANGLE from the bearings.
        CMyUnkPtr<CShapeAttrEvaluator> shapes =
            MakeMyUnk<CShapeAttrEvaluator>(CreateNetworkSourceConvertor(storage), tables);
        CMyUnkPtr<CTableI> streets;
        EXPECT_TRUE(tables->GetTable(osm::kStreetsSourceId, streets));
        // The shape field is found by its type code, not by its name, and the break means a single
        // field is registered for the streets source.
        for (std::uint32_t f = 0; f < streets->GetFieldCount(); ++f)
        {
            CMyUnkPtr<CAttFieldI> field;
            CMyUnkPtr<CDFieldType> type;
            if (streets->GetField(f, field) && field->GetFieldType(type) &&
                type->GetTypeCode() == kDFieldShapeF64)
            {
                shapes->AddSource(streets, osm::kStreetsSourceId, f);
                break;
            }
        }
        shape = MakeMyUnk<CAttributeEvalShp<CShapeAttrEvaluator>>(shapes);
        // Both azimuth evaluators read the same shape evaluator and differ in their first
        // argument, 1 for the from side and 0 for the to side.
        fromAzimuth = MakeMyUnk<CAttributeEvalFloat<CAzimuthAttrEvaluator>>(
            MakeMyUnk<CAzimuthAttrEvaluator>(1, shape, CMyUnkPtr<CAttributeEvalI>(), tables));
        toAzimuth = MakeMyUnk<CAttributeEvalFloat<CAzimuthAttrEvaluator>>(
            MakeMyUnk<CAzimuthAttrEvaluator>(0, shape, CMyUnkPtr<CAttributeEvalI>(), tables));
        // The turn evaluator works from the two azimuth evaluators and not from the shapes
        // directly, so all four have to be bound to the same path.
        turn = MakeMyUnk<CAttributeEvalInt<CTurnAttrEvaluator>>(
            MakeMyUnk<CTurnAttrEvaluator>(-1, fromAzimuth, toAzimuth));
    }

    // The path of the route's edges, with their source features and positions.
    CMyUnkPtr<CPathI> Path(const std::vector<SRouteEdge>& route)
    {
        CMyUnkPtr<CPathIm> path = MakeMyUnk<CPathIm>();
        ComPtr<INetworkElement> element;
        // One edge object serves the whole loop. QueryEdge refills it for each route edge, so its
        // values are copied into the path element before the next round.
        EXPECT_EQ(S_OK, query->CreateNetworkElement(kElementEdge, element.Put()));
        ComPtr<INetworkEdge> edge = element.As<INetworkEdge>();
        for (const SRouteEdge& e : route)
        {
            EXPECT_EQ(S_OK, query->QueryEdge(e.eid, e.direction, edge.Get()));
            double from = 0.0;
            double to = 0.0;
            std::int32_t oid = 0;
            edge->QueryPositions(&from, &to);
            edge->get_OID(&oid);
            CMyUnkPtr<CPathElementIm> item = MakeMyUnk<CPathElementIm>();
            item->SetElementType(kElementKindEdge);
            item->SetElementID(static_cast<std::uint32_t>(e.eid));
            // Path elements use 1 for an edge travelled along its digitised direction and 0 for
            // every other direction value.
            item->SetDirection(e.direction == kEdgeAlong ? 1u : 0u);
            item->SetFractions(0.0, 1.0);
            item->SetSourceID(static_cast<std::uint32_t>(osm::kStreetsSourceId));
            item->SetSourceOID(static_cast<std::uint32_t>(oid));
            // Positions are fractions of the source feature and the path keeps them as
            // percentages: an edge from 0.25 to 0.75 is stored as 25 to 75. The fractions set
            // above refer to the edge itself, which is used in full.
            item->SetSourcePositions(from * 100.0, to * 100.0);
            path->AddElement(item);
        }
        // The index that the storage was initialised with gets the route first, then the provided
        // evaluators, then the four built in the constructor. An evaluator left out here would not
        // be told of the new route.
        index->SetRoute(path);
        for (std::uint32_t k = 0; k < provided->GetCount(); ++k)
            provided->GetEntry(k).evaluator->SetPath(path);
        for (CAttributeEvalI* eval : {shape.Get(), fromAzimuth.Get(), toAzimuth.Get(), turn.Get()})
            eval->SetPath(path);
        return path;
    }

    CAttributeEvalI& Provided(const char16_t* name)
    {
        std::uint32_t k = 0;
        // An unknown name is recorded as a failure but does not stop the call.
        EXPECT_TRUE(provided->FindByName(name, k));
        return provided->GetEvaluator(k);
    }

    // The number of edges meeting at the junction at one end of an edge.
    std::int32_t EdgesAt(const SRouteEdge& e, bool atTo)
    {
        ComPtr<INetworkElement> edgeElement;
        ComPtr<INetworkElement> junctionElement;
        query->CreateNetworkElement(kElementEdge, edgeElement.Put());
        query->CreateNetworkElement(kElementJunction, junctionElement.Put());
        ComPtr<INetworkEdge> edge = edgeElement.As<INetworkEdge>();
        ComPtr<INetworkJunction> junction = junctionElement.As<INetworkJunction>();
        query->QueryEdge(e.eid, e.direction, edge.Get());
        // Just the wanted end is requested, with null for the other. The ends follow the direction
        // given to QueryEdge: Walk relies on the to junction being where the traveller arrives.
        if (atTo)
            edge->QueryJunctions(nullptr, junction.Get());
        else
            edge->QueryJunctions(junction.Get(), nullptr);
        std::int32_t count = 0;
        // The count includes the edge e itself, which is why the test subtracts one.
        junction->get_EdgeCount(&count);
        return count;
    }
};

// A walk of up to n edges from edge start: at each junction the first adjacent edge that is neither
// the way back nor an edge walked already.
std::vector<SRouteEdge> Walk(Imported& net, std::int32_t start, std::size_t n)
{
    // The start edge is in the route from the outset, so the result is never empty, even when
    // nothing leads onward.
    std::vector<SRouteEdge> route{{start, kEdgeAlong}};
    ComPtr<INetworkElement> edgeElement;
    ComPtr<INetworkElement> junctionElement;
    ComPtr<INetworkElement> adjacentElement;
    net.query->CreateNetworkElement(kElementEdge, edgeElement.Put());
    net.query->CreateNetworkElement(kElementJunction, junctionElement.Put());
    net.query->CreateNetworkElement(kElementEdge, adjacentElement.Put());
    ComPtr<INetworkEdge> edge = edgeElement.As<INetworkEdge>();
    ComPtr<INetworkEdge> adjacent = adjacentElement.As<INetworkEdge>();
    ComPtr<INetworkJunction> junction = junctionElement.As<INetworkJunction>();
    ComPtr<INetworkAdjacencies> result;
    net.query->CreateForwardStarAdjacencies(result.Put());
    while (route.size() < n)
    {
        // This reference points into route and is used only before push_back, which may move the
        // vector's storage and leave it dangling.
        const SRouteEdge& last = route.back();
        net.query->QueryEdge(last.eid, last.direction, edge.Get());
        edge->QueryJunctions(nullptr, junction.Get());
        // A failed search ends the walk and keeps the edges found so far.
        if (FAILED(net.searcher->QueryAdjacencies(junction.Get(), edge.Get(), nullptr,
                                                  result.Get())))
            break;
        std::int32_t count = 0;
        result->get_Count(&count);
        bool extended = false;
        for (std::int32_t k = 0; k < count && !extended; ++k)
        {
            double from = 0.0;
            double to = 0.0;
            result->QueryEdge(k, adjacent.Get(), &from, &to);
            std::int32_t eid = 0;
            std::int32_t direction = 0;
            adjacent->get_EID(&eid);
            adjacent->get_Direction(&direction);
            // Only the id is compared, so an edge counts as walked in either direction. That rules
            // out turning back as well as loops: after edges 5 and 8, a junction offering 8, 5 and
            // 9 yields 9.
            bool walked = false;
            for (const SRouteEdge& r : route)
                walked = walked || r.eid == eid;
            if (!walked)
            {
                route.push_back({eid, direction});
                extended = true;
            }
        }
        // The walk does not backtrack. At a dead end it stops, even if another choice earlier on
        // would have led further.
        if (!extended)
            break;
    }
    return route;
}

TEST(ElementsWestOakland, ValenciesFollowTheJunctionsAndTurnAnglesAgreeBetweenReferences)
{
    Imported utm("");
    Imported degrees("EPSG:4326");
    // The longest walk from any edge of the sample (it has a few dozen).
    std::int32_t edges = 0;
    ASSERT_EQ(S_OK, utm.query->get_ElementCount(kElementEdge, &edges));
    std::vector<SRouteEdge> route;
    // Edge ids are taken to run from 1 to the element count.
    for (std::int32_t start = 1; start <= edges; ++start)
    {
        std::vector<SRouteEdge> walk = Walk(utm, start, 60);
        // The strict comparison keeps the earliest start among walks of equal length.
        if (walk.size() > route.size())
            route = std::move(walk);
    }
    // Without a minimum length the comparisons below could pass on a route with hardly any
    // junctions.
    ASSERT_GE(route.size(), 12u) << edges;
    CMyUnkPtr<CPathI> utmPath = utm.Path(route);
    CMyUnkPtr<CPathI> degreesPath = degrees.Path(route);

    std::uint32_t turns = 0;
    for (std::uint32_t k = 0; k < route.size(); ++k)
    {
        SCOPED_TRACE("element " + std::to_string(k));
        for (Imported* net : {&utm, &degrees})
        {
            // The valency leaves out the edge itself and is at least 1: a junction of four edges
            // gives 3, and a dead end with one edge gives 0, for which 1 is expected.
            const std::int32_t atTo = net->EdgesAt(route[k], true) - 1;
            const std::int32_t atFrom = net->EdgesAt(route[k], false) - 1;
            EXPECT_EQ(net->Provided(u"TOVALENCY").GetInt(k), atTo > 0 ? atTo : 1);
            EXPECT_EQ(net->Provided(u"FROMVALENCY").GetInt(k), atFrom > 0 ? atFrom : 1);
        }
        // A turn needs an edge before it, so the first element has none to compare.
        if (k == 0)
            continue;
        const std::int32_t a = utm.turn->GetInt(k);
        const std::int32_t b = degrees.turn->GetInt(k);
        ASSERT_NE(a, -1);
        ASSERT_NE(b, -1);
        // Angles wrap at 360, so the plain difference will not do: 359 against 1 differs by 358,
        // which remainder turns into -2, within the tolerance of 2.
        const double difference = std::fabs(std::remainder(static_cast<double>(a - b), 360.0));
        EXPECT_LE(difference, 2.0) << a << " against " << b;
        turns += a != 0 ? 1u : 0u;
    }
    // Two imports that answered 0 everywhere would also agree, so some real turns are required.
    EXPECT_GT(turns, 3u) << "the route turns";
}
} // namespace
