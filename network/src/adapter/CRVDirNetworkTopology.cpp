// The topology requests of the directions network: an edge's junctions, the adjacencies at one
// end of a route element, the part edges an element covers, the enclosing edge of a part and the
// route's turns on an edge.

#include "core/CMyArray.h"
#include "core/CMyUnkWrap.h"
#include "core/Ensure.h"
#include "network/CRVDirNetwork.h"
#include "route/CPathElementI.h"
#include "route/CPathI.h"

#include <algorithm>
#include <cstddef>
#include <limits>
#include <memory>
#include <utility>
#include <vector>

using namespace rovadel::host;

namespace
{

// Hands out the appended numbers once, in the order they were added. At the end Next answers false
// and leaves element alone. There is no way back to the start, so each request builds its own
// browser.
class CNetElementsBrowserIm : public CNetElementsBrowserI
{
  public:
    void Append(std::uint32_t element) { m_elements.Add(element); }
    bool Next(std::uint32_t& element) override
    {
        if (m_cursor >= m_elements.GetSize())
            return false;
        element = m_elements[m_cursor++];
        return true;
    }

  protected:
    // Protected, so that the object lives by its reference count and cannot be a local variable or
    // be deleted directly.
    ~CNetElementsBrowserIm() override = default;

  private:
    CMyArray<std::uint32_t> m_elements;
    std::int32_t m_cursor = 0;
};

// A browser over a copy of an answer the network keeps for the run (the network may forget it
// while the browser lives): each request gets its own cursor. A junction's few pairs are held in
// the browser itself.
class CAdjBrowserIm : public CAdjBrowserI
{
  public:
    using Pair = std::pair<std::uint32_t, std::uint32_t>;

    // Up to eight pairs fit in m_held without an allocation; a larger answer goes to m_more as a
    // whole, so nine pairs leave m_held unused. With a count of 0 nothing is read through pairs.
    CAdjBrowserIm(const Pair* pairs, std::size_t count) : m_count(count)
    {
        if (count > kHeld)
            m_more.assign(pairs, pairs + count);
        else
            std::copy_n(pairs, count, m_held);
    }
    bool Next(std::uint32_t& edge, std::uint32_t& junction) override
    {
        if (m_cursor >= m_count)
            return false;
        // Repeats the constructor's test, since the count alone tells which store was filled. The
        // two tests must stay the same.
        const Pair& pair = m_count > kHeld ? m_more[m_cursor] : m_held[m_cursor];
        edge = pair.first;
        junction = pair.second;
        ++m_cursor;
        return true;
    }

  protected:
    ~CAdjBrowserIm() override = default;

  private:
    static constexpr std::size_t kHeld = 8;
    Pair m_held[kHeld];
    std::vector<Pair> m_more;
    std::size_t m_count;
    std::size_t m_cursor = 0;
};

// The host's ids are signed and the records hold them unsigned. The cast keeps the bits, so -1
// becomes 4294967295, and LoadEdge casts back for the host.
std::uint32_t ReadEid(INetworkElement& element)
{
    std::int32_t eid = -1;
    Ensure(SUCCEEDED(element.get_EID(&eid)));
    return static_cast<std::uint32_t>(eid);
}

std::uint32_t ReadSourceId(INetworkElement& element)
{
    std::int32_t id = 0;
    Ensure(SUCCEEDED(element.get_SourceID(&id)));
    return static_cast<std::uint32_t>(id);
}

std::int32_t ReadDirection(INetworkEdge& edge)
{
    std::int32_t direction = 0;
    Ensure(SUCCEEDED(edge.get_Direction(&direction)));
    return direction;
}

bool ReadIsPart(INetworkEdgeContainment& edge)
{
    VARIANT_BOOL isPart = VARIANT_FALSE;
    Ensure(SUCCEEDED(edge.get_IsPart(&isPart)));
    return isPart != VARIANT_FALSE;
}

// Answers another face of the same edge object, not a copy: once a query refills the edge, the
// containment speaks for the new one.
ComPtr<INetworkEdgeContainment> ContainmentOf(INetworkEdge& edge)
{
    ComPtr<INetworkEdgeContainment> containment;
    Ensure(SUCCEEDED(ComPtr<INetworkEdge>(&edge).As(containment)) && containment);
    return containment;
}

// Two records of the route run: the same edge in the same direction over the same span (or any
// span when either covers the whole edge as any position).
bool ContinuesRun(const SNetworkElement& q, const SNetworkElement& e) noexcept
{
    if (q.elementId != e.elementId || q.kind != e.kind || q.along != e.along)
        return false;
    // Spans are compared exactly: 0 to 0.5 and 0.5 to 1 on one edge are different records unless
    // one of them has anyPosition set.
    if (q.anyPosition == 0 && e.anyPosition == 0 &&
        (q.fromFraction != e.fromFraction || q.toFraction != e.toFraction))
        return false;
    return true;
}

} // namespace

// The two pointers must be faces of one edge object, because GetPartSpan fills it through the
// first and reads it through the second. If either is null, GetPartSpan answers false.
void CRVEdgePositionCalculator::Init(INetworkEdge* edge, INetworkEdgeContainment* containment)
{
    m_edge = edge;
    m_containment = containment;
    m_ready = (edge != nullptr && containment != nullptr) ? 1u : 0u;
}

// Works out which fractions of the enclosing edge a part covers. It starts with the part's span on
// its direct parent and climbs, rescaling the span at each level, until it meets enclosingId or an
// edge that is part of nothing. A failed host call answers false, and a and b are written only on
// success.
bool CRVEdgePositionCalculator::GetPartSpan(std::uint32_t enclosingId,
                                            std::uint32_t enclosingDirection,
                                            INetworkEdgeContainment& part,
                                            double& a,
                                            double& b)
{
    if (m_ready == 0)
        return false;
    double x = 0.0;
    double y = 0.0;
    if (FAILED(part.QueryEnclosingEdge(m_edge.Get(), &x, &y)))
        return false;
    for (;;)
    {
        VARIANT_BOOL isPart = VARIANT_FALSE;
        if (FAILED(m_containment->get_IsPart(&isPart)))
            return false;
        // An edge that is part of nothing has no parent to climb to, so the span stands as it is.
        if (isPart == VARIANT_FALSE)
            break;
        std::int32_t eid = -1;
        if (FAILED(m_edge->get_EID(&eid)))
            return false;
        if (static_cast<std::uint32_t>(eid) == enclosingId)
            break;
        double c = 0.0;
        double d = 0.0;
        // Replaces the edge in place by its own parent; the next turn then reads the parent
        // through m_containment.
        if (FAILED(m_containment->QueryEnclosingEdge(m_edge.Get(), &c, &d)))
            return false;
        // Moves the span from the child's scale to the parent's. If the child covers 0.2 to 0.6 of
        // its parent, x = 0.5 becomes 0.4 * 0.5 + 0.2 = 0.4.
        x = (d - c) * x + c;
        y = (d - c) * y + c;
    }
    double convertedA = 0.0;
    double convertedB = 0.0;
    // Asked of the edge on which the climb ended, because x and y are now positions on that one.
    if (FAILED(m_containment->ConvertPosition(x, &convertedA)) ||
        FAILED(m_containment->ConvertPosition(y, &convertedB)))
        return false;
    // Direction 2 is what GetCoveredElements passes for an element that does not run along its
    // edge. Fractions then count from the other end: 0.2 and 0.5 become 0.8 and 0.5.
    if (enclosingDirection == 2)
    {
        convertedA = 1.0 - convertedA;
        convertedB = 1.0 - convertedB;
    }
    a = convertedA;
    b = convertedB;
    return true;
}

// Fills the storage's edge object with element i, in the direction its record gives. The object
// belongs to m_storage and a later query may refill it, so callers read what they need before
// loading another edge.
INetworkEdge& CRVDirNetwork::LoadEdge(std::uint32_t i)
{
    Ensure(m_storage && m_query && m_index);
    const SNetworkElement& record = m_index->GetRecord(i);
    INetworkEdge* edge = m_storage->GetEdge();
    Ensure(edge != nullptr);
    Ensure(SUCCEEDED(m_query->QueryEdge(static_cast<std::int32_t>(record.elementId),
                                        record.along != 0 ? kEdgeAlong : kEdgeAgainst, edge)));
    return *edge;
}

void CRVDirNetwork::GetEdgeJunctions(std::uint32_t i,
                                     std::uint32_t& fromJunction,
                                     std::uint32_t& toJunction)
{
    INetworkEdge& edge = LoadEdge(i);
    INetworkJunction* from = m_storage->GetJunction(0);
    INetworkJunction* to = m_storage->GetJunction(1);
    Ensure(from != nullptr && to != nullptr && SUCCEEDED(edge.QueryJunctions(from, to)));
    // A junction record carries only its kind and id and keeps the defaults elsewhere.
    // QueryAdjacencies builds its junction records the same way, so that a junction gets the same
    // number from both.
    SNetworkElement record;
    record.kind = kElementKindJunction;
    record.elementId = ReadEid(*from);
    SNetworkElement other;
    other.kind = kElementKindJunction;
    other.elementId = ReadEid(*to);
    FindElement(record, fromJunction);
    FindElement(other, toJunction);
}

bool CRVDirNetwork::GetAdjacencies(std::uint32_t i,
                                   std::uint32_t atToEnd,
                                   std::uint32_t restricted,
                                   CMyUnkPtr<CAdjBrowserI>& browser)
{
    // The 0 is not taken as a source id, because the false before it turns the filter off.
    return BuildAdjacencies(i, false, 0, atToEnd, restricted, browser);
}

bool CRVDirNetwork::GetAdjacenciesEx(std::uint32_t i,
                                     std::uint32_t sourceId,
                                     std::uint32_t atToEnd,
                                     std::uint32_t restricted,
                                     CMyUnkPtr<CAdjBrowserI>& browser)
{
    return BuildAdjacencies(i, true, sourceId, atToEnd, restricted, browser);
}

// Answers a repeated request from the kept pairs and queries the host only for a new one. The
// result tells whether there is at least one pair; browser is set even when there is none.
bool CRVDirNetwork::BuildAdjacencies(std::uint32_t i,
                                     bool sourceFilter,
                                     std::uint32_t wantedSourceId,
                                     std::uint32_t atToEnd,
                                     std::uint32_t restricted,
                                     CMyUnkPtr<CAdjBrowserI>& browser)
{
    EnsureImplemented(static_cast<bool>(m_index));
    // The answer depends only on the element, the query and the route, none of which changes
    // before the caches are reset; the recognizers ask the same ends many times over.
    const SAdjacencyKey key{i, sourceFilter ? wantedSourceId : 0u,
                            (sourceFilter ? 4u : 0u) | (atToEnd != 0 ? 2u : 0u) |
                                (restricted != 0 ? 1u : 0u)};
    // The flags keep a filter on source 0 apart from no filter, as both put 0 in the key's source.
    // A filtered, restricted request at the to end has the flags 4 + 2 + 1 = 7.
    auto found = m_adjacencyAnswers.find(key);
    if (found == m_adjacencyAnswers.end())
    {
        const std::size_t first = m_adjacencyPairs.size();
        // The start is kept in 32 bits, so a larger one is refused instead of being cut short.
        EnsureImplemented(first <= std::numeric_limits<std::uint32_t>::max());
        try
        {
            QueryAdjacencies(i, sourceFilter, wantedSourceId, atToEnd, restricted,
                             m_adjacencyPairs);
            SAdjacencyAnswer answer;
            // A position is kept rather than a pointer, because the vector may move its pairs when
            // later answers are appended.
            answer.first = static_cast<std::uint32_t>(first);
            answer.count = static_cast<std::uint32_t>(m_adjacencyPairs.size() - first);
            found = m_adjacencyAnswers.emplace(key, answer).first;
        }
        catch (...)
        {
            // A failed request keeps no answer, nor any pair it read.
            m_adjacencyPairs.resize(first);
            throw;
        }
    }
    const SAdjacencyAnswer answer = found->second;
    browser = MakeMyUnk<CAdjBrowserIm>(m_adjacencyPairs.data() + answer.first, answer.count);
    return answer.count != 0;
}

// The two are emptied together, since an answer is only a position and a count within the pairs.
void CRVDirNetwork::ForgetAdjacencies() noexcept
{
    m_adjacencyAnswers.clear();
    m_adjacencyPairs.clear();
}

// Appends an edge number and a junction number for each edge that meets element i at the chosen
// end. The search runs forward from the to end and backward from the from end. An element whose
// span stops short of that end adds nothing.
void CRVDirNetwork::QueryAdjacencies(std::uint32_t i,
                                     bool sourceFilter,
                                     std::uint32_t wantedSourceId,
                                     std::uint32_t atToEnd,
                                     std::uint32_t restricted,
                                     std::vector<std::pair<std::uint32_t, std::uint32_t>>& pairs)
{
    const SNetworkElement r = m_index->GetRecord(i);
    // An element covering 0.25 to 1 reaches its to end but not its from end. One with anyPosition
    // set counts as reaching both.
    const bool reachesEnd = atToEnd != 0 ? r.toFraction == 1.0 : r.fromFraction == 0.0;
    if (!reachesEnd && r.anyPosition == 0)
        return;

    const ComPtr<INetworkForwardStar>& searcher =
        restricted != 0 ? m_restrictedSearcher : m_unrestrictedSearcher;
    Ensure(static_cast<bool>(searcher));
    ComPtr<INetworkForwardStarSetup> setup;
    Ensure(SUCCEEDED(searcher.As(setup)) && setup);
    // Set for each query, because one searcher serves both ends and would otherwise keep the
    // direction of the request before.
    Ensure(SUCCEEDED(setup->put_IsForwardTraversal(atToEnd != 0 ? VARIANT_TRUE : VARIANT_FALSE)));

    INetworkEdge& edge = LoadEdge(i);
    INetworkJunction* from = m_storage->GetJunction(0);
    INetworkJunction* to = m_storage->GetJunction(1);
    Ensure(from != nullptr && to != nullptr && SUCCEEDED(edge.QueryJunctions(from, to)));
    Ensure(static_cast<bool>(m_adjacencies));
    // Needs the edge as LoadEdge filled it for element i. The loop below reuses the same object
    // for the edges found, so element i can no longer be read from it there.
    Ensure(SUCCEEDED(
        searcher->QueryAdjacencies(atToEnd != 0 ? to : from, &edge, nullptr, m_adjacencies.Get())));
    std::int32_t count = 0;
    Ensure(SUCCEEDED(m_adjacencies->get_Count(&count)));

    // The route run: an element reached only through the bound path's own records. No path, or
    // an empty one, has no run to follow.
    const CMyUnkPtr<CPathI>& path = m_index->GetPath();
    const std::uint32_t elementCount = path ? path->GetElementCount() : 0;
    // Edges at the to end come later on the route, so their run is walked back to its first
    // record; at the from end it is walked on to its last.
    const std::int32_t step = atToEnd != 0 ? -1 : 1;

    for (std::int32_t k = 0; k < count; ++k)
    {
        double fromFraction = 0.0;
        double toFraction = 0.0;
        Ensure(SUCCEEDED(m_adjacencies->QueryEdge(k, &edge, &fromFraction, &toFraction)));
        SNetworkElement e;
        e.kind = kElementKindEdge;
        e.elementId = ReadEid(edge);
        e.sourceId = ReadSourceId(edge);
        // The match also writes to e, so it has to come before FindElement looks the record up.
        // Edges turned down here are not added to the index.
        if (sourceFilter && !MatchAdjacentSource(edge, wantedSourceId, e))
            continue;
        e.along = ReadDirection(edge) == kEdgeAlong ? 1u : 0u;

        // Junction 1 can be refilled now, because the search that may have started from it is
        // done.
        INetworkJunction* far = m_storage->GetJunction(1);
        Ensure(SUCCEEDED(m_adjacencies->QueryJunction(k, far)));
        SNetworkElement j;
        j.kind = kElementKindJunction;
        j.elementId = ReadEid(*far);

        std::uint32_t x = 0;
        FindElement(e, x);
        if (elementCount > 0)
        {
            const std::uint32_t last = elementCount - 1;
            // Only a record strictly inside the path is stepped from, so the neighbour looked at
            // exists. At the to end, with five records of which 2 and 3 continue each other and 1
            // does not, x goes from 3 to 2 and stops. A number beyond the path is left alone.
            while (x > 0 && x < last)
            {
                CMyUnkPtr<CPathElementI> held;
                const CPathElementI* element =
                    ElementAt(*path, x + static_cast<std::uint32_t>(step), held);
                EnsureImplemented(element != nullptr);
                const SNetworkElement* q = element->GetElementRecord();
                EnsureImplemented(q != nullptr);
                if (!ContinuesRun(*q, e))
                    break;
                // Unsigned addition wraps, so adding the cast -1 takes one away: 3 + 4294967295
                // gives 2.
                x += static_cast<std::uint32_t>(step);
                if (x < 1)
                    break;
            }
        }
        std::uint32_t y = 0;
        FindElement(j, y);
        pairs.emplace_back(x, y);
    }
}

// Tells whether the edge, or an edge enclosing it, belongs to the wanted source. For an edge of
// source 5 inside one of source 2, a request for 2 matches after one climb, with anyPosition set
// and enclosingEdgeId naming the outer edge. The climb uses an edge object of its own, because the
// caller still reads the direction from edge.
bool CRVDirNetwork::MatchAdjacentSource(INetworkEdge& edge,
                                        std::uint32_t wantedSourceId,
                                        SNetworkElement& candidate)
{
    std::uint32_t v = ReadSourceId(edge);
    ComPtr<INetworkEdgeContainment> current = ContainmentOf(edge);
    ComPtr<INetworkElement> created;
    Ensure(SUCCEEDED(m_query->CreateNetworkElement(kElementEdge, created.Put())) && created);
    ComPtr<INetworkEdge> fresh;
    ComPtr<INetworkEdgeContainment> freshContainment;
    Ensure(SUCCEEDED(created.As(fresh)) && fresh && SUCCEEDED(created.As(freshContainment)) &&
           freshContainment);
    bool noPart = false;
    for (;;)
    {
        if (v == wantedSourceId || noPart)
        {
            candidate.anyPosition = v == wantedSourceId ? 1u : 0u;
            return v == wantedSourceId;
        }
        if (!ReadIsPart(*current))
        {
            // Reached only when the source did not match, so the next turn ends the loop with
            // false.
            noPart = true;
            continue;
        }
        double c = 0.0;
        double d = 0.0;
        // From the second climb on, current and fresh are faces of one object, which is replaced
        // in place by its parent. The fractions are not needed for the match.
        Ensure(SUCCEEDED(current->QueryEnclosingEdge(fresh.Get(), &c, &d)));
        candidate.enclosingEdgeId = ReadEid(*fresh);
        v = ReadSourceId(*fresh);
        current = freshContainment;
    }
}

// Lists the parts of element i's edge that lie within the element's span, adding each to the
// index. False means that the edge has no parts; true with an empty browser means that none of
// them lies within the span.
bool CRVDirNetwork::GetCoveredElements(std::uint32_t i, CMyUnkPtr<CNetElementsBrowserI>& browser)
{
    EnsureImplemented(static_cast<bool>(m_index));
    // Copied, because FindElement may add records to the index while r is still in use.
    const SNetworkElement r = m_index->GetRecord(i);
    INetworkEdge& edge = LoadEdge(i);
    ComPtr<INetworkEdgeContainment> containment = ContainmentOf(edge);
    const std::uint32_t enclosingId = ReadEid(edge);
    std::int32_t parts = 0;
    Ensure(SUCCEEDED(containment->get_PartCount(&parts)));
    if (parts <= 0)
        return false;

    CMyUnkPtr<CNetElementsBrowserIm> elements = MakeMyUnk<CNetElementsBrowserIm>();
    Ensure(m_partEdge && m_partContainment && m_positionCalculator);
    for (std::int32_t k = 0; k < parts; ++k)
    {
        Ensure(SUCCEEDED(containment->QueryPart(k, m_partEdge.Get())));
        const std::uint32_t partId = ReadEid(*m_partEdge);
        const std::uint32_t partSource = ReadSourceId(*m_partEdge);
        const std::int32_t partDirection = ReadDirection(*m_partEdge);
        double a = 0.0;
        double b = 0.0;
        // A part whose span cannot be worked out is left out rather than compared with made-up
        // fractions.
        if (!m_positionCalculator->GetPartSpan(enclosingId, r.along != 0 ? 1u : 2u,
                                               *m_partContainment, a, b))
            continue;
        // Keeps a part lying within the span, with 1e-5 allowed at each end for rounding. For an
        // element from 0 to 0.5, a part from 0.2 to 0.5 stays, while one from 0.4 to 0.6 does not.
        if (b - 1e-5 <= r.toFraction && r.fromFraction <= a + 1e-5)
        {
            SNetworkElement part;
            part.kind = kElementKindEdge;
            part.elementId = partId;
            part.along = partDirection == kEdgeAlong ? 1u : 0u;
            part.fromFraction = a;
            part.toFraction = b;
            part.reserved = 0;
            part.sourceId = partSource;
            // Lets the part count as reaching either end in QueryAdjacencies, and match any span
            // in ContinuesRun, although its fractions are filled in.
            part.anyPosition = 1;
            part.enclosingEdgeId = r.elementId;
            std::uint32_t index = 0;
            elements->Append(FindElement(part, index));
        }
    }
    browser = elements;
    return true;
}

// Replaces a part by the outermost edge around it, with the span rescaled to that edge. An element
// that is not a part answers false and leaves record alone. The fields not set at the end, such as
// anyPosition, keep what the caller put there.
bool CRVDirNetwork::ResolveElement(std::uint32_t i, SNetworkElement& record)
{
    EnsureImplemented(static_cast<bool>(m_index));
    const SNetworkElement r = m_index->GetRecord(i);
    INetworkEdge& edge = LoadEdge(i);
    ComPtr<INetworkEdgeContainment> current = ContainmentOf(edge);
    if (!ReadIsPart(*current))
        return false;
    Ensure(m_partEdge && m_partContainment);
    // An element at any position stands for its whole edge, from 0 to 1.
    double x = r.anyPosition != 0 ? 0.0 : r.fromFraction;
    double y = r.anyPosition != 0 ? 1.0 : r.toFraction;
    do
    {
        double c = 0.0;
        double d = 0.0;
        // The first turn reads the storage's edge and fills m_partEdge. After that, current is a
        // face of m_partEdge itself, so each turn replaces that edge by its parent.
        Ensure(SUCCEEDED(current->QueryEnclosingEdge(m_partEdge.Get(), &c, &d)));
        // With c = 0.5 and d = 1, a span from 0 to 0.5 becomes 0.5 to 0.75 on the parent.
        x = (d - c) * x + c;
        y = (d - c) * y + c;
        current = m_partContainment;
    } while (ReadIsPart(*current));
    record.kind = kElementKindEdge;
    record.elementId = ReadEid(*m_partEdge);
    record.along = ReadDirection(*m_partEdge) == kEdgeAlong ? 1u : 0u;
    record.fromFraction = x;
    record.toFraction = y;
    record.sourceId = ReadSourceId(*m_partEdge);
    return true;
}

// Lists those of the edge's turns that are in m_turnIds, in the host's order and by their element
// numbers. SetRoute has to run first, since it fills or empties that map. When no turn is found
// the answer is false and browser stays as it was.
bool CRVDirNetwork::GetEdgeTurns(std::uint32_t i, CMyUnkPtr<CNetElementsBrowserI>& browser)
{
    INetworkEdge& edge = LoadEdge(i);
    CMyUnkPtr<CNetElementsBrowserIm> turns = MakeMyUnk<CNetElementsBrowserIm>();
    std::int32_t count = 0;
    Ensure(SUCCEEDED(edge.get_TurnCount(&count)));
    INetworkTurn* turn = m_storage->GetTurn();
    Ensure(turn != nullptr);
    bool any = false;
    for (std::int32_t k = 0; k < count; ++k)
    {
        Ensure(SUCCEEDED(edge.QueryTurn(k, turn)));
        ComPtr<INetworkElement> element;
        Ensure(SUCCEEDED(ComPtr<INetworkTurn>(turn).As(element)) && element);
        std::int32_t eid = -1;
        // A turn whose id cannot be read is passed over, whereas a failed turn query ends the
        // whole request.
        if (FAILED(element->get_EID(&eid)))
            continue;
        if (const std::uint32_t* index = m_turnIds.FindValue(static_cast<std::uint32_t>(eid)))
        {
            turns->Append(*index);
            any = true;
        }
    }
    if (!any)
        return false;
    browser = turns;
    return true;
}
