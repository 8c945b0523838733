// The containment walks of the directions network over a network query whose edges have parts:
// the host's own edges never have any, so a test double takes the query's place for edges.

#include "core/CMyUnkWrap.h"
#include "host/ComObject.h"
#include "host/network/NetworkQuery.h"
#include "network/CRVDirNetwork.h"
#include "support/network/NetworkBuilder.h"
#include "support/route/FakeDirectionsNetwork.h"
#include "support/route/PathBuilder.h"

#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <vector>

namespace
{
using namespace rovadel::host;
using rovadel::host::ComObject;
using rovadel::host::MakeObject;
using rovadel::test::EdgeRecord;
using rovadel::test::PathOfRecords;

// One row of the edge table. The fractions are measured on the directly enclosing edge, not on the
// outermost one: part 15 has 0.5 to 1.0 of part 12, and part 12 has 0.4 to 0.7 of edge 10, so part
// 15 covers 0.55 to 0.7 of edge 10. SetUp fills rows by position, so the order of the fields
// matters.
struct PartEdge
{
    std::int32_t sourceId = 1;
    std::int32_t enclosing = 0; // 0: no part
    double from = 0.0;          // the span on the enclosing edge
    double to = 1.0;
    // The way down, where enclosing is the way up. A part has to be entered on both sides, here in
    // its parent's list and in its own row, or the two walks disagree.
    std::vector<std::int32_t> parts;
    bool failEnclosing = false; // the enclosing edge cannot be loaded
};
using PartEdges = std::shared_ptr<std::map<std::int32_t, PartEdge>>;

// Holds an id and a direction and reads the edge's row from the shared table on demand, so one
// object can be loaded again for another edge. That is how the walks move: QueryEnclosingEdge and
// QueryPart load their result into an edge object the caller supplies.
class FakeEdge final : public ComObject<INetworkEdge, INetworkEdgeContainment>
{
  public:
    explicit FakeEdge(PartEdges edges) : m_edges(std::move(edges)) {}

    HRESULT Load(std::int32_t eid, std::int32_t direction)
    {
        if (m_edges->count(eid) == 0)
            return E_INVALIDARG;
        m_eid = eid;
        m_direction = direction;
        return S_OK;
    }

    // INetworkElement
    HRESULT get_EID(std::int32_t* eid) override { return *eid = m_eid, S_OK; }
    HRESULT get_ElementType(std::int32_t* type) override { return *type = kElementEdge, S_OK; }
    HRESULT get_SourceID(std::int32_t* id) override { return *id = Edge().sourceId, S_OK; }
    HRESULT get_OID(std::int32_t* oid) override { return *oid = m_eid, S_OK; }
    HRESULT get_AttributeValue(std::int32_t, VARIANT*) override { return E_NOTIMPL; }
    // INetworkEdge
    HRESULT get_Direction(std::int32_t* direction) override
    {
        return *direction = m_direction, S_OK;
    }
    HRESULT QueryPositions(double* from, double* to) override
    {
        *from = 0.0;
        *to = 1.0;
        return S_OK;
    }
    HRESULT QueryJunctions(INetworkJunction*, INetworkJunction*) override { return E_NOTIMPL; }
    HRESULT get_FromAzimuth(double*) override { return E_NOTIMPL; }
    HRESULT get_ToAzimuth(double*) override { return E_NOTIMPL; }
    HRESULT get_TurnCount(std::int32_t* count) override { return *count = 0, S_OK; }
    HRESULT QueryTurn(std::int32_t, INetworkTurn*) override { return E_INVALIDARG; }
    // INetworkEdgeContainment
    HRESULT get_IsPart(VARIANT_BOOL* isPart) override
    {
        *isPart = Edge().enclosing != 0 ? VARIANT_TRUE : VARIANT_FALSE;
        return S_OK;
    }
    // Climbs one level. Reaching the outermost edge takes repeated calls, from 15 to 12 and then
    // to 10, where the enclosing id is 0 and the call fails.
    HRESULT QueryEnclosingEdge(INetworkEdge* enclosing, double* from, double* to) override
    {
        const PartEdge edge = Edge();
        // Fails before from and to are written, so the caller's variables keep whatever they held.
        // A walk that ignored the result would compare leftover values.
        if (edge.failEnclosing)
            return E_FAIL;
        if (edge.enclosing == 0)
            return E_UNEXPECTED;
        *from = edge.from;
        *to = edge.to;
        // The enclosing edge takes over this edge's direction. The cast to a reference throws
        // std::bad_cast when the caller passes an edge object of another class.
        return dynamic_cast<FakeEdge&>(*enclosing).Load(edge.enclosing, m_direction);
    }
    HRESULT get_PartCount(std::int32_t* count) override
    {
        *count = static_cast<std::int32_t>(Edge().parts.size());
        return S_OK;
    }
    HRESULT QueryPart(std::int32_t index, INetworkEdge* part) override
    {
        const PartEdge& edge = Edge();
        if (index < 0 || index >= static_cast<std::int32_t>(edge.parts.size()))
            return E_INVALIDARG;
        // Parts come out as kEdgeAlong whatever the direction of the edge they are asked from, so
        // mirroring them for an element against the edge is left to the caller.
        return dynamic_cast<FakeEdge&>(*part).Load(edge.parts[static_cast<std::size_t>(index)],
                                                   kEdgeAlong);
    }
    HRESULT ConvertPosition(double fraction, double* converted) override
    {
        return *converted = fraction, S_OK;
    }

  protected:
    // CreateNetworkElement asks for INetworkElement. The second step offers it by way of
    // INetworkEdge when the base class lookup has found nothing.
    void* FindInterface(REFIID iid) noexcept override
    {
        if (void* p = ComObject::FindInterface(iid))
            return p;
        return Offer<INetworkElement, INetworkEdge>(iid);
    }

  private:
    // at() throws std::out_of_range for an id without a row. A new object holds id 0, which the
    // fixture does not list, so Load has to succeed before a getter that reads the row is called.
    const PartEdge& Edge() const { return m_edges->at(m_eid); }
    PartEdges m_edges;
    std::int32_t m_eid = 0;
    std::int32_t m_direction = kEdgeAlong;
};

// The query: edges from the table, everything else from the real network's query.
class PartsQuery final : public ComObject<INetworkQuery>
{
  public:
    PartsQuery(INetworkQuery* inner, PartEdges edges) : m_inner(inner), m_edges(std::move(edges)) {}
    HRESULT CreateNetworkElement(std::int32_t type, INetworkElement** element) override
    {
        if (type != kElementEdge)
            return m_inner->CreateNetworkElement(type, element);
        ComPtr<FakeEdge> edge = MakeObject<FakeEdge>(m_edges);
        return edge->QueryInterface(IidOf<INetworkElement>(), reinterpret_cast<void**>(element));
    }
    HRESULT QueryEdge(std::int32_t eid, std::int32_t direction, INetworkEdge* edge) override
    {
        return dynamic_cast<FakeEdge&>(*edge).Load(eid, direction);
    }
    HRESULT QueryJunction(std::int32_t eid, INetworkJunction* junction) override
    {
        return m_inner->QueryJunction(eid, junction);
    }
    HRESULT QueryTurn(std::int32_t eid, INetworkTurn* turn) override
    {
        return m_inner->QueryTurn(eid, turn);
    }
    HRESULT CreateForwardStar(INetworkForwardStar** searcher) override
    {
        return m_inner->CreateForwardStar(searcher);
    }
    HRESULT CreateForwardStarAdjacencies(INetworkAdjacencies** result) override
    {
        return m_inner->CreateForwardStarAdjacencies(result);
    }
    HRESULT get_ElementCount(std::int32_t type, std::int32_t* count) override
    {
        return m_inner->get_ElementCount(type, count);
    }
    HRESULT
    ElementsOfFeature(std::int32_t source, std::int32_t oid, IEnumNetworkElement** list) override
    {
        return m_inner->ElementsOfFeature(source, oid, list);
    }

  private:
    ComPtr<INetworkQuery> m_inner;
    PartEdges m_edges;
};

// The real dataset, except that its network query is the test double.
class PartsDataset final : public INetworkDataset
{
  public:
    PartsDataset(INetworkDataset* inner, INetworkQuery* query) : m_inner(inner), m_query(query) {}
    HRESULT QueryInterface(REFIID iid, void** out) override
    {
        // Identity and the dataset interface are answered with the wrapper itself; forwarding them
        // would hand the caller the real dataset and, through it, the real query.
        if (iid == IidOf<IUnknown>() || iid == IidOf<INetworkDataset>())
        {
            AddRef();
            *out = static_cast<INetworkDataset*>(this);
            return S_OK;
        }
        if (iid == IidOf<INetworkQuery>())
            return m_query->QueryInterface(iid, out);
        return m_inner->QueryInterface(iid, out);
    }
    ULONG AddRef() override { return ++m_refs; }
    ULONG Release() override
    {
        const ULONG left = --m_refs;
        if (left == 0)
            delete this;
        return left;
    }
    HRESULT get_Name(BSTR* name) override { return m_inner->get_Name(name); }
    HRESULT get_AttributeCount(std::int32_t* count) override
    {
        return m_inner->get_AttributeCount(count);
    }
    HRESULT get_Attribute(std::int32_t index, INetworkAttribute** attribute) override
    {
        return m_inner->get_Attribute(index, attribute);
    }
    HRESULT get_AttributeByName(BSTR name, INetworkAttribute** attribute) override
    {
        return m_inner->get_AttributeByName(name, attribute);
    }
    HRESULT get_SourceCount(std::int32_t* count) override
    {
        return m_inner->get_SourceCount(count);
    }
    HRESULT get_Source(std::int32_t index, INetworkSource** source) override
    {
        return m_inner->get_Source(index, source);
    }
    HRESULT get_SourceByName(BSTR name, INetworkSource** source) override
    {
        return m_inner->get_SourceByName(name, source);
    }
    HRESULT get_SourceByID(std::int32_t id, INetworkSource** source) override
    {
        return m_inner->get_SourceByID(id, source);
    }
    HRESULT get_Directions(INetworkDirections** directions) override
    {
        return m_inner->get_Directions(directions);
    }
    HRESULT get_TimeZoneAttributeName(BSTR* name) override
    {
        return m_inner->get_TimeZoneAttributeName(name);
    }
    HRESULT get_SupportsTurns(VARIANT_BOOL* supports) override
    {
        return m_inner->get_SupportsTurns(supports);
    }

  private:
    ~PartsDataset() = default;
    // Starts at 1 for the creator's reference, which Attach in SetUp takes over without counting
    // again.
    ULONG m_refs = 1;
    ComPtr<INetworkDataset> m_inner;
    ComPtr<INetworkQuery> m_query;
};

// Edge 10 is made of parts 11, 12 and 13; part 15 is a part of part 12. Edge 20 is made of
// part 21, which reaches 1e-6 past its half, and part 22, whose span cannot be read.
class DirNetworkPartsTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        m_net.Map("a-----b", 10.0);
        m_net.Way("ab");
        m_real = m_net.Build();
        ASSERT_TRUE(m_real);
        auto& edges = *m_edges;
        edges[10] = PartEdge{1, 0, 0.0, 1.0, {11, 12, 13}, false};
        edges[11] = PartEdge{2, 10, 0.0, 0.4, {}, false};
        edges[12] = PartEdge{2, 10, 0.4, 0.7, {15}, false};
        edges[13] = PartEdge{2, 10, 0.7, 1.0, {}, false};
        edges[15] = PartEdge{3, 12, 0.5, 1.0, {}, false};
        edges[20] = PartEdge{1, 0, 0.0, 1.0, {21, 22}, false};
        edges[21] = PartEdge{2, 20, 0.2, 0.5 + 1e-6, {}, false};
        edges[22] = PartEdge{2, 20, 0.0, 0.1, {}, true};
        ComPtr<INetworkQuery> inner;
        ASSERT_TRUE(SUCCEEDED(m_real.As(inner)));
        ComPtr<PartsQuery> query = MakeObject<PartsQuery>(inner.Get(), m_edges);
        ComPtr<INetworkDataset> dataset =
            ComPtr<INetworkDataset>::Attach(new PartsDataset(m_real.Get(), query.Get()));
        m_network = MakeMyUnk<CRVDirNetwork>(dataset.Get(), nullptr);
        ASSERT_TRUE(m_network->Init());
    }

    // Makes the element the whole route, asks for its parts at index 0 and turns the indices the
    // browser yields into records. The answer is handed back apart from the list because a true
    // answer can come with no parts, as the 0.45 to 0.55 case below shows.
    std::vector<SNetworkElement> Covered(const SNetworkElement& element, bool& answer)
    {
        m_network->SetRoute(PathOfRecords({element}));
        CMyUnkPtr<CNetElementsBrowserI> browser;
        answer = m_network->GetCoveredElements(0, browser);
        std::vector<SNetworkElement> found;
        std::uint32_t i = 0;
        while (browser && browser->Next(i))
        {
            SNetworkElement record;
            m_network->GetRouteElement(i, record);
            found.push_back(record);
        }
        return found;
    }

    rovadel::test::NetworkBuilder m_net;
    ComPtr<INetworkDataset> m_real;
    PartEdges m_edges = std::make_shared<std::map<std::int32_t, PartEdge>>();
    CMyUnkPtr<CRVDirNetwork> m_network;
};

TEST_F(DirNetworkPartsTest, CoveredPartsAreThoseInsideTheElementsSpan)
{
    struct Case
    {
        const char* what;
        SNetworkElement element;
        std::vector<std::uint32_t> parts;
    };
    const Case cases[] = {
        {"whole edge", EdgeRecord(10, 1, 0.0, 1.0), {11, 12, 13}},
        {"middle part", EdgeRecord(10, 1, 0.4, 0.7), {12}},
        {"every part outside", EdgeRecord(10, 1, 0.45, 0.55), {}},
        {"a part 1e-6 past the span", EdgeRecord(20, 1, 0.2, 0.5), {21}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        bool answer = false;
        const std::vector<SNetworkElement> found = Covered(c.element, answer);
        EXPECT_TRUE(answer);
        std::vector<std::uint32_t> ids;
        for (const SNetworkElement& part : found)
        {
            ids.push_back(part.elementId);
            EXPECT_EQ(part.anyPosition, 1u);
            EXPECT_EQ(part.enclosingEdgeId, c.element.elementId);
            // Source 2 belongs to the direct parts. Part 15, inside part 12, has source 3 and is
            // not listed: the walk down goes one level.
            EXPECT_EQ(part.sourceId, 2u);
        }
        EXPECT_EQ(ids, c.parts);
    }
    bool answer = false;
    const std::vector<SNetworkElement> found = Covered(EdgeRecord(10, 1, 0.0, 1.0), answer);
    ASSERT_EQ(found.size(), 3u);
    // The fractions are those on the enclosing edge, not 0 to 1 on the part itself.
    EXPECT_DOUBLE_EQ(found[1].fromFraction, 0.4);
    EXPECT_DOUBLE_EQ(found[1].toFraction, 0.7);
}

// Part 22 reports a failure in place of its span of 0.0 to 0.1. It has to drop out without ending
// the walk or turning the answer false, so part 21 remains.
TEST_F(DirNetworkPartsTest,
       PartWhoseSpanCannotBeWorkedOutIsSkippedNotComparedWithUnwrittenFractions)
{
    bool answer = false;
    const std::vector<SNetworkElement> found = Covered(EdgeRecord(20, 1, 0.0, 1.0), answer);
    EXPECT_TRUE(answer);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].elementId, 21u);
}

// Seen against the edge, a fraction f becomes 1 - f. Part 13 runs from 0.7 to 1.0 on edge 10,
// which turns into 0.3 to 0.0: the ends keep their order, so from is the larger number.
TEST_F(DirNetworkPartsTest, ElementAgainstTheEdgeSeesItsPartsMirrored)
{
    bool answer = false;
    const std::vector<SNetworkElement> found = Covered(EdgeRecord(10, 0, 0.0, 0.35), answer);
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0].elementId, 12u);
    EXPECT_EQ(found[1].elementId, 13u);
    EXPECT_DOUBLE_EQ(found[1].fromFraction, 0.3);
    EXPECT_DOUBLE_EQ(found[1].toFraction, 0.0);
}

// Each level maps a fraction f to from + f * (to - from) of the enclosing edge. Half of part 12
// gives 0.4 + 0.5 * 0.3 = 0.55. Part 15 as a whole is 0.5 to 1.0 of part 12 and so 0.55 to 0.7 of
// edge 10.
TEST_F(DirNetworkPartsTest, PartResolvesToItsOutermostEdge)
{
    struct Case
    {
        const char* what;
        SNetworkElement element;
        std::uint32_t edge;
        double from;
        double to;
    };
    SNetworkElement any = EdgeRecord(15, 1, 0.2, 0.4);
    // With this set the fractions 0.2 and 0.4 must be ignored. Were they used, the result would be
    // 0.58 to 0.61 and not 0.55 to 0.7.
    any.anyPosition = 1;
    const Case cases[] = {
        {"one level", EdgeRecord(12, 1, 0.0, 0.5), 10, 0.4, 0.55},
        {"two levels", EdgeRecord(15, 1, 0.0, 1.0), 10, 0.55, 0.7},
        {"any position takes the whole part", any, 10, 0.55, 0.7},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        m_network->SetRoute(PathOfRecords({c.element}));
        SNetworkElement record;
        record.traversalId = 42;
        ASSERT_TRUE(m_network->ResolveElement(0, record));
        EXPECT_EQ(record.kind, kElementKindEdge);
        EXPECT_EQ(record.elementId, c.edge);
        EXPECT_EQ(record.along, 1u);
        // The source is taken from the outermost edge, not from the part, whose source is 2 or 3.
        EXPECT_EQ(record.sourceId, 1u);
        EXPECT_NEAR(record.fromFraction, c.from, 1e-12);
        EXPECT_NEAR(record.toFraction, c.to, 1e-12);
        EXPECT_EQ(record.traversalId, 42u); // the caller's own field stays
    }
    m_network->SetRoute(PathOfRecords({EdgeRecord(10)}));
    SNetworkElement record;
    EXPECT_FALSE(m_network->ResolveElement(0, record));
}

} // namespace
