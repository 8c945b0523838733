/*
 * Turns a solver's traversal result into path and route objects, and fills the path, junction and
 * turn caches from such a path. BuildPathFromSolve reads the traversed rows in order and has
 * SolveReader convert each one. For the caches, MakeSolveCaches comes first, then RecordPath for a
 * path built from the same result, since edges and junctions are matched by traversal id;
 * ReleaseWrap comes last. PathOfRecords needs no solver and builds a path from bare records.
 * Problems are reported as test failures and not as exceptions, so the callers go on with what
 * could be built.
 */
#include "support/route/PathBuilder.h"

#include "core/CMyUnkWrap.h"
#include "host/network/NetworkDataset.h"
#include "host/network/NetworkQuery.h"
#include "host/solver/TraversalResult.h"
#include "platform/com/AutomationOwners.h"
#include "platform/com/ComPtr.h"
#include "route/CPathElementIm.h"
#include "support/solver/TraversalDump.h"

#include <gtest/gtest.h>
#include <string>

namespace rovadel::test
{
namespace
{
using namespace rovadel::host;

// A percent of an edge as the builders store it.
double SnapPercent(double percent)
{
    // Removes rounding noise at the ends and also clamps: 0.0000004 and -3 become 0, 99.9999995
    // and 101 become 100, while 50 is left alone.
    if (percent < 1e-6)
        return 0.0;
    if (percent > 99.999999)
        return 100.0;
    return percent;
}

// Keeps the bit pattern of a negative id, so -1 becomes 4294967295 and the cast back in RecordPath
// gives the signed id again.
std::uint32_t Word(std::int32_t value) { return static_cast<std::uint32_t>(value); }

// Holds the interfaces needed to convert rows. Whether m_traversal is set doubles as the valid
// flag, so check IsValid before calling the converting methods.
class SolveReader
{
  public:
    explicit SolveReader(IUnknown* result)
    {
        if (result == nullptr ||
            FAILED(result->QueryInterface(IidOf<ITraversalResult>(), m_traversal.PutVoid())))
        {
            ADD_FAILURE() << "the result is no traversal result";
            return;
        }
        ComPtr<INetworkDataset> dataset;
        // The steps depend on each other from left to right, and the first failure stops the
        // chain. One edge element is created here and m_edge is another interface of it, so it can
        // be loaded again for each traversed edge.
        if (FAILED(m_traversal->get_NetworkDataset(dataset.Put())) || !dataset ||
            FAILED(dataset.As(m_query)) || !m_query ||
            FAILED(m_query->CreateNetworkElement(kElementEdge, m_element.Put())) ||
            FAILED(m_element.As(m_edge)))
        {
            ADD_FAILURE() << "the result's network answers no query";
            // Makes IsValid answer false even though the traversal interface itself was found.
            m_traversal.Reset();
        }
    }

    bool IsValid() const { return static_cast<bool>(m_traversal); }

    // The traversal result's id of a source name (0 for the unnamed source 0).
    std::uint32_t SourceId(const std::u16string& name)
    {
        if (name.empty())
            return 0;
        ComPtr<ITraversalResultSource> source;
        std::int32_t id = 0;
        // Compared with S_OK and not tested with FAILED, so a success code such as S_FALSE also
        // counts as not found. The id then stays 0 and a failure is recorded.
        if (m_traversal->get_SourceByName(com::BstrOwner(name).Get(), source.Put()) != S_OK ||
            !source || FAILED(source->get_ID(&id)))
            ADD_FAILURE() << "no traversal source of that name";
        return Word(id);
    }

    // Stops are told from network junctions by their negative element id.
    bool IsStop(const TraversedElement& junction) const { return junction.eid < 0; }

    // The edge element of a traversed edge.
    CMyUnkPtr<CPathElementIm> Edge(const TraversedElement& e, std::uint32_t stop)
    {
        CMyUnkPtr<CPathElementIm> element = MakeMyUnk<CPathElementIm>();
        element->SetElementType(kElementKindEdge);
        element->SetElementID(Word(e.eid));
        element->SetTraversalID(Word(e.id));
        // Positions that rise mean travel along the feature; equal positions count as along too.
        const bool along = e.to >= e.from;
        element->SetDirection(along ? 1u : 0u);
        // Positions along the feature in travel order; the edge loaded in the travel direction
        // gives its own span on the feature in the same order.
        double edgeFrom = 0.0;
        double edgeTo = 1.0;
        // Loading overwrites the shared edge element, so its positions are read at once. Equal
        // positions are reported here because the span below would be zero.
        if (FAILED(m_query->QueryEdge(e.eid, along ? kEdgeAlong : kEdgeAgainst, m_edge.Get())) ||
            FAILED(m_edge->QueryPositions(&edgeFrom, &edgeTo)) || edgeFrom == edgeTo)
            ADD_FAILURE() << "edge " << e.eid << " cannot be read";
        // Converts positions on the feature to fractions of this edge. If the edge covers 0.2 to
        // 0.6 and travel runs from 0.3 to 0.6, the span is 0.4 and the fractions are 0.25 and 1.
        // Against the feature the edge reads 0.6 to 0.2, the span is -0.4, and travel from 0.5 to
        // 0.2 again gives 0.25 and 1.
        const double span = edgeTo - edgeFrom;
        // A zero span would divide by zero; the element then counts as the whole edge, 0 to 1.
        const double from = span != 0.0 ? (e.from - edgeFrom) / span : 0.0;
        const double to = span != 0.0 ? (e.to - edgeFrom) / span : 1.0;
        // SnapPercent works in percent, hence the scaling by 100 and back.
        element->SetFractions(SnapPercent(from * 100.0) / 100.0, SnapPercent(to * 100.0) / 100.0);
        element->SetSourceID(SourceId(e.source));
        element->SetSourceOID(Word(e.sourceOid));
        // Stored in percent of the feature and in travel order, without snapping: 0.3 is kept as
        // 30.
        element->SetSourcePositions(e.from * 100.0, e.to * 100.0);
        element->SetStopIndex(stop);
        return element;
    }

    // A junction or turn element from its row {source id, source object id, traversal id,
    // element id}.
    CMyUnkPtr<CPathElementIm> Point(const TraversedElement& e, std::uint32_t kind)
    {
        CMyUnkPtr<CPathElementIm> element = MakeMyUnk<CPathElementIm>();
        element->SetElementType(kind);
        element->SetTraversalID(Word(e.id));
        element->SetElementID(Word(e.eid));
        element->SetSourceID(SourceId(e.source));
        element->SetSourceOID(Word(e.sourceOid));
        return element;
    }

  private:
    ComPtr<ITraversalResult> m_traversal;
    ComPtr<INetworkQuery> m_query;
    ComPtr<INetworkElement> m_element;
    ComPtr<INetworkEdge> m_edge;
};

} // namespace

CMyUnkPtr<CPathIm> BuildPathFromSolve(IUnknown* result, std::int32_t routeId)
{
    CMyUnkPtr<CPathIm> path = MakeMyUnk<CPathIm>();
    // Set before the result is read, so even the empty path returned for an unusable result
    // carries its route id.
    path->SetID(Word(routeId));
    SolveReader reader(result);
    if (!reader.IsValid())
        return path;
    const std::vector<TraversedElement> route = ReadTraversedRoute(result, routeId);
    std::uint32_t stops = 0;
    for (const TraversedElement& e : route)
    {
        switch (e.kind)
        {
        case 'J':
            // A stop inside the route starts the next leg for the edges after it.
            if (reader.IsStop(e))
                ++stops;
            path->AddJunction(reader.Point(e, kElementKindJunction));
            break;
        case 'T':
            // A turn belongs to the edge added last, so its row has to follow that edge's row.
            // Without an edge, the count minus one would wrap around to a huge index.
            if (path->GetElementCount() == 0)
                ADD_FAILURE() << "a turn before the first edge";
            else
                path->SetTurn(path->GetElementCount() - 1, reader.Point(e, kElementKindTurn));
            break;
        default:
            // The stop index is that of the stop the leg started from: after the first stop the
            // count is 1 and edges get 0, after the second they get 1. Edges before any stop also
            // get 0, which keeps the subtraction from wrapping.
            path->AddElement(reader.Edge(e, stops > 0 ? stops - 1 : 0));
            break;
        }
    }
    return path;
}

CMyUnkPtr<CRouteIm> BuildRouteFromSolve(IUnknown* result, const std::vector<std::int32_t>& routes)
{
    CMyUnkPtr<CRouteIm> route = MakeMyUnk<CRouteIm>();
    // Paths keep the order of the given ids. An id whose path could not be read still adds a path,
    // so positions match the list.
    for (const std::int32_t id : routes)
        route->AddPath(BuildPathFromSolve(result, id));
    return route;
}

// Detaches the three caches from the result wrap; the wrap member of this struct keeps its own
// pointer. The new-route flag that RecordPath switched on is switched off again.
void SolveCaches::ReleaseWrap()
{
    path->ReleaseResultWrap();
    junctions->ReleaseResultWrap();
    turns->ReleaseResultWrap();
    turns->SetNewRoute(false);
}

SolveCaches MakeSolveCaches(IUnknown* result,
                            const SRestrictionAttributeList& restrictions,
                            const std::vector<std::pair<std::u16string, double>>& attributes)
{
    SolveCaches caches;
    caches.wrap = MakeMyUnk<CRVResultWrap>();
    // A failed Init is recorded but does not stop the setup.
    EXPECT_EQ(S_OK, caches.wrap->Init(result, restrictions));
    caches.path = MakeMyUnk<CRVPathCache>(caches.wrap);
    caches.junctions = MakeMyUnk<CRVJunctionsCache>(caches.wrap);
    caches.turns = MakeMyUnk<CRVTurnsCache>();
    caches.turns->SetResultWrap(caches.wrap);
    const CRVResultWrap& wrap = *caches.wrap;
    for (const auto& attribute : attributes)
    {
        const std::u16string& name = attribute.first;
        const double factor = attribute.second;
        std::uint32_t column = 0;
        // Cumulative columns are tried first, so a name present in both sets is cached as an
        // accumulated attribute. A name in neither set is skipped without a failure.
        if (CRVResultWrap::FindAttributeColumn(wrap.GetColumns(ERVColumnSet::EdgeCumulative),
                                               name.c_str(), &column))
            caches.path->AddAttribute(static_cast<std::int32_t>(column), factor, name.c_str(),
                                      true);
        else if (CRVResultWrap::FindAttributeColumn(
                     wrap.GetColumns(ERVColumnSet::EdgeSoftRestriction), name.c_str(), &column))
            caches.path->AddAttribute(static_cast<std::int32_t>(column), factor, name.c_str(),
                                      false);
        else
            continue;
        // True if the restriction list holds an entry of this name with its avoid flag set. Only
        // such attributes go on to the junction and turn caches.
        const bool avoided = [&]
        {
            for (std::int32_t i = 0; i < restrictions.entries.GetSize(); ++i)
                if (restrictions.entries[i].avoid != 0 &&
                    std::u16string_view(restrictions.entries[i].name.c_str()) == name)
                    return true;
            return false;
        }();
        if (!avoided)
            continue;
        // Each column set has its own numbering, so the index found for the edges cannot be reused
        // and is looked up again, here and for turns.
        if (CRVResultWrap::FindAttributeColumn(wrap.GetColumns(ERVColumnSet::Junction),
                                               name.c_str(), &column))
            caches.junctions->AddAttribute(column, name.c_str());
        if (CRVResultWrap::FindAttributeColumn(wrap.GetColumns(ERVColumnSet::Turn), name.c_str(),
                                               &column))
            caches.turns->AddAttribute(column, name.c_str());
    }
    return caches;
}

void RecordPath(SolveCaches& caches, const CPathIm& path)
{
    const CRVResultWrap& wrap = *caches.wrap;
    const std::uint32_t routeId = path.GetID();
    caches.turns->SetNewRoute(true);
    CMyArray<SRVPathCacheAttribute>& attributes = caches.path->GetAttributes();
    // The running totals belong to one route; without this reset the first edge of the next route
    // would have the previous route's total subtracted from its value.
    for (std::int32_t a = 0; a < attributes.GetSize(); ++a)
        attributes[a].running = 0.0;
    for (std::uint32_t p = 0; p < path.GetElementCount(); ++p)
    {
        CMyUnkPtr<CPathElementI> element;
        CMyUnkPtr<CPathElementI> start;
        CMyUnkPtr<CPathElementI> end;
        std::uint32_t at = 0;
        // The traversal id finds the edge's row in the result. On a miss the recording stops, and
        // the edges before it stay in the caches.
        if (!path.GetElement(p, element) ||
            !wrap.FindEdge(static_cast<std::int32_t>(element->GetElementRecord()->traversalId),
                           &at))
        {
            ADD_FAILURE() << "edge " << p << " is not in the traversal result";
            return;
        }
        const SRVEdgeRecord& edge = wrap.GetEdges()[at];
        for (std::int32_t a = 0; a < attributes.GetSize(); ++a)
        {
            SRVPathCacheAttribute& attribute = attributes[a];
            // The first edge opens the item for this route, and later edges look it up afresh
            // instead of keeping a pointer from one edge to the next.
            SRVPathRouteItem* item = p == 0 ? &CRVPathCache::AppendRouteItem(attribute, routeId)
                                            : CRVPathCache::FindRouteItem(attribute, routeId);
            const auto column = static_cast<std::uint32_t>(attribute.columnIndex);
            double value = 0.0;
            if (attribute.accumulated != 0)
            {
                const double total =
                    wrap.GetColumnValue(ERVColumnSet::EdgeCumulative, column, edge.cumulativeRow) *
                    attribute.factor;
                // The column holds totals since the start, so an edge's own value is the
                // difference from the total before it. Totals of 5, 12 and 12 with a factor of 2
                // give values of 10, 14 and 0.
                value = total - attribute.running;
                attribute.running = total;
            }
            else
            {
                // This column already holds a value per edge, so nothing is subtracted. The
                // running total is not touched and the totals stored below stay 0.
                value = wrap.GetColumnValue(ERVColumnSet::EdgeSoftRestriction, column,
                                            edge.softRestrictionRow) *
                        attribute.factor;
            }
            const auto n = static_cast<std::int32_t>(p);
            // The arrays only grow, and they are sized before the write at n; at edge 3 they need
            // 4 entries.
            if (item->values.GetSize() <= n)
                item->values.SetSize(n + 1);
            if (item->totals.GetSize() <= n)
                item->totals.SetSize(n + 1);
            item->values[n] = value;
            item->totals[n] = attribute.running;
            attribute.lastPosition = n;
        }
        path.GetJunctions(p, start, end);
        std::uint32_t junction = 0;
        // Only the start junction of each edge is recorded, so the end of the last edge is not. A
        // missing start, or one not found in the result, is passed over without a failure.
        if (start && wrap.FindJunction(
                         static_cast<std::int32_t>(start->GetElementRecord()->traversalId), &junction))
            caches.junctions->AddJunction(wrap.GetJunctions()[junction].key, routeId, p);
        for (const SRVTurnRecord& turn : wrap.GetTurns())
        {
            // Matches the turn that leaves this edge. The search ends at the first match, so at
            // most one turn is recorded per edge.
            if (turn.fromEdgeId == edge.key.traversalId)
            {
                caches.turns->AddTurn(turn.key, routeId, p);
                break;
            }
        }
    }
}

CMyUnkPtr<CPathIm> PathOfRecords(const std::vector<SNetworkElement>& edges)
{
    CMyUnkPtr<CPathIm> path = MakeMyUnk<CPathIm>();
    // Junctions get made-up ids, as the records describe edges only.
    const auto junction = [](std::uint32_t id)
    {
        CMyUnkPtr<CPathElementIm> element = MakeMyUnk<CPathElementIm>();
        element->SetElementType(kElementKindJunction);
        element->SetElementID(id);
        return element;
    };
    for (std::size_t i = 0; i < edges.size(); ++i)
    {
        CMyUnkPtr<CPathElementIm> element = MakeMyUnk<CPathElementIm>();
        // Copies the whole record, so direction and fractions are the caller's.
        element->Record() = edges[i];
        element->SetElementID(edges[i].elementId);
        path->AddElement(element);
        // Adds the junction before edge i; the one after the last edge follows the loop. Two edges
        // give junctions 1000, 1001 and 1002, and an empty list gives just 1000.
        path->AddJunction(junction(1000 + static_cast<std::uint32_t>(i)));
    }
    path->AddJunction(junction(1000 + static_cast<std::uint32_t>(edges.size())));
    return path;
}
} // namespace rovadel::test
