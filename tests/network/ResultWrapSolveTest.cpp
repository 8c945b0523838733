// The wrapped traversal result of host solves on ASCII maps, checked against the traversal result
// read back through the host interfaces (support/solver/TraversalDump.h); the restriction list
// over the solver's settings.

#include "core/CMyUnkWrap.h"
#include "host/ComObject.h"
#include "host/solver/SolverTestSupport.h"
#include "host/solver/TraversalValues.h"
#include "network/CRVResultWrap.h"
#include "network/SRestrictionAttributeList.h"

#include <set>
#include <string>

namespace rovadel::host::solvertest
{
namespace
{
// Cuts each UTF-16 unit to one char, which is right only for ASCII text. It is used for the
// restriction names in trace messages.
std::string Narrow(std::u16string_view text) { return std::string(text.begin(), text.end()); }

// The solve result without its values in place: a wrap over it reads every table through the
// tables' cursors.
class CursorOnlyResult final : public ComObject<ITraversalResultQuery, ISolveResult>
{
  public:
    // Takes both interfaces from the same result object. The methods below forward to them, so the
    // tables and field names are those of the real result.
    explicit CursorOnlyResult(const ComPtr<IUnknown>& result)
        : m_query(result.As<ITraversalResultQuery>()), m_solve(result.As<ISolveResult>())
    {
    }
    HRESULT get_ElementTable(std::int32_t kind, ITable** table) override
    {
        return m_query->get_ElementTable(kind, table);
    }
    HRESULT get_TraversalResultIDFieldName(BSTR* name) override
    {
        return m_query->get_TraversalResultIDFieldName(name);
    }
    HRESULT get_SourceIDFieldName(BSTR* name) override
    {
        return m_query->get_SourceIDFieldName(name);
    }
    HRESULT get_SourceOIDFieldName(BSTR* name) override
    {
        return m_query->get_SourceOIDFieldName(name);
    }
    HRESULT get_ElementIDFieldName(BSTR* name) override
    {
        return m_query->get_ElementIDFieldName(name);
    }
    HRESULT get_FromPositionFieldName(BSTR* name) override
    {
        return m_query->get_FromPositionFieldName(name);
    }
    HRESULT get_ToPositionFieldName(BSTR* name) override
    {
        return m_query->get_ToPositionFieldName(name);
    }
    HRESULT get_FromJunctionIDFieldName(BSTR* name) override
    {
        return m_query->get_FromJunctionIDFieldName(name);
    }
    HRESULT get_ToJunctionIDFieldName(BSTR* name) override
    {
        return m_query->get_ToJunctionIDFieldName(name);
    }
    HRESULT get_FromEdgeIDFieldName(BSTR* name) override
    {
        return m_query->get_FromEdgeIDFieldName(name);
    }
    HRESULT get_ToEdgeIDFieldName(BSTR* name) override
    {
        return m_query->get_ToEdgeIDFieldName(name);
    }
    // Forwarded as well, because the order in which the tables were populated is read from these
    // properties.
    HRESULT get_Properties(IPropertySet** properties) override
    {
        return m_solve->get_Properties(properties);
    }

  private:
    ComPtr<ITraversalResultQuery> m_query;
    ComPtr<ISolveResult> m_solve;
};

// Compares the four ids that identify an element. EXPECT is used throughout, so one run reports
// every id that differs.
void ExpectSameKey(const SRVElementKey& a, const SRVElementKey& b)
{
    EXPECT_EQ(a.traversalId, b.traversalId);
    EXPECT_EQ(a.sourceId, b.sourceId);
    EXPECT_EQ(a.sourceOid, b.sourceOid);
    EXPECT_EQ(a.elementId, b.elementId);
}

// Columns are compared by position, so both sets must list them in the same order, with equal
// names, field indexes and values.
void ExpectSameColumns(const CRVColumnSet& a, const CRVColumnSet& b)
{
    // A failed ASSERT leaves only this function, not the caller. It keeps the loop from indexing
    // past the end of the shorter set, as does the check on the value counts further down.
    ASSERT_EQ(a.GetSize(), b.GetSize());
    for (std::int32_t c = 0; c < a.GetSize(); ++c)
    {
        EXPECT_TRUE(a[c].name == b[c].name.View());
        EXPECT_EQ(a[c].fieldIndex, b[c].fieldIndex);
        ASSERT_EQ(a[c].values.GetSize(), b[c].values.GetSize());
        for (std::int32_t v = 0; v < a[c].values.GetSize(); ++v)
            EXPECT_EQ(a[c].values[v], b[c].values[v]);
    }
}

// Every record, column and map of two wraps is the same.
void ExpectSameWraps(const CRVResultWrap& a, const CRVResultWrap& b)
{
    // The checks go from flags to records, then columns, then key maps. Each ASSERT on a size
    // protects the loop after it, and the traces name the record that differs.
    EXPECT_EQ(a.IsReversed(), b.IsReversed());
    EXPECT_EQ(a.JunctionsHaveRouteIds(), b.JunctionsHaveRouteIds());
    EXPECT_EQ(a.TurnsHaveRouteIds(), b.TurnsHaveRouteIds());
    ASSERT_EQ(a.GetJunctions().GetSize(), b.GetJunctions().GetSize());
    for (std::int32_t i = 0; i < a.GetJunctions().GetSize(); ++i)
    {
        SCOPED_TRACE("junction " + std::to_string(i));
        const SRVJunctionRecord& x = a.GetJunctions()[i];
        const SRVJunctionRecord& y = b.GetJunctions()[i];
        ExpectSameKey(x.key, y.key);
        EXPECT_EQ(x.routeId, y.routeId);
        EXPECT_EQ(x.hasPoint, y.hasPoint);
        EXPECT_EQ(x.x, y.x);
        EXPECT_EQ(x.y, y.y);
        // Row numbers are compared as well as the columns, because a value is reached through
        // both: the column holds the values and the record says which row is its own.
        EXPECT_EQ(x.valueRow, y.valueRow);
    }
    ASSERT_EQ(a.GetEdges().GetSize(), b.GetEdges().GetSize());
    for (std::int32_t i = 0; i < a.GetEdges().GetSize(); ++i)
    {
        SCOPED_TRACE("edge " + std::to_string(i));
        const SRVEdgeRecord& x = a.GetEdges()[i];
        const SRVEdgeRecord& y = b.GetEdges()[i];
        ExpectSameKey(x.key, y.key);
        EXPECT_EQ(x.routeId, y.routeId);
        EXPECT_EQ(x.fromPosition, y.fromPosition);
        EXPECT_EQ(x.toPosition, y.toPosition);
        EXPECT_EQ(x.fromJunctionId, y.fromJunctionId);
        EXPECT_EQ(x.toJunctionId, y.toJunctionId);
        EXPECT_EQ(x.cumulativeRow, y.cumulativeRow);
        EXPECT_EQ(x.softRestrictionRow, y.softRestrictionRow);
    }
    ASSERT_EQ(a.GetTurns().GetSize(), b.GetTurns().GetSize());
    for (std::int32_t i = 0; i < a.GetTurns().GetSize(); ++i)
    {
        SCOPED_TRACE("turn " + std::to_string(i));
        const SRVTurnRecord& x = a.GetTurns()[i];
        const SRVTurnRecord& y = b.GetTurns()[i];
        ExpectSameKey(x.key, y.key);
        EXPECT_EQ(x.routeId, y.routeId);
        EXPECT_EQ(x.fromEdgeId, y.fromEdgeId);
        EXPECT_EQ(x.toEdgeId, y.toEdgeId);
        EXPECT_EQ(x.valueRow, y.valueRow);
    }
    for (ERVColumnSet set : {ERVColumnSet::EdgeCumulative, ERVColumnSet::EdgeSoftRestriction,
                             ERVColumnSet::Junction, ERVColumnSet::Turn})
    {
        SCOPED_TRACE("set " + std::to_string(static_cast<int>(set)));
        ExpectSameColumns(a.GetColumns(set), b.GetColumns(set));
    }
    // Runs twice, first for the map from a junction to the edges leaving it, then for the map to
    // the edges arriving.
    for (bool from : {true, false})
    {
        const SRVKeyMap& x = from ? a.GetFromJunctionMap() : a.GetToJunctionMap();
        const SRVKeyMap& y = from ? b.GetFromJunctionMap() : b.GetToJunctionMap();
        ASSERT_EQ(x.pairs.GetSize(), y.pairs.GetSize());
        for (std::int32_t p = 0; p < x.pairs.GetSize(); ++p)
        {
            EXPECT_EQ(x.pairs[p].key, y.pairs[p].key);
            EXPECT_EQ(x.pairs[p].edgePosition, y.pairs[p].edgePosition);
        }
        // The pairs alone do not make a map equal; the first key is kept beside them and has to
        // agree too.
        EXPECT_EQ(x.firstKey, y.firstKey);
    }
}

class ResultWrapSolveTest : public SolverFixture
{
  protected:
    // Two squares.
    void Grid()
    {
        // Each letter is a junction and each way a street through the letters in order, so "abc"
        // covers both a-b and b-c. The five ways give two rows and three uprights. This must run
        // before Open, which takes the finished map.
        m_net.Map(R"(
            a-------b-------c
            |       |       |
            d-------e-------f
        )",
                  10.0);
        for (const char* way : {"abc", "def", "ad", "be", "cf"})
            m_net.Way(way);
    }

    // Route "One" from a-b to e-f, route "Two" from c-f to d-e.
    void TwoRoutes()
    {
        // The order of adding matters: the stops get the object ids 1 to 4, and tests rely on
        // route One starting at stop 1 and route Two at stop 3.
        Add(u"Stops", Between('a', 'b', 0.5), {{u"Name", u"A"}, {u"RouteName", u"One"}});
        Add(u"Stops", Between('e', 'f', 0.5), {{u"Name", u"B"}, {u"RouteName", u"One"}});
        Add(u"Stops", Between('c', 'f', 0.5), {{u"Name", u"C"}, {u"RouteName", u"Two"}});
        Add(u"Stops", Between('d', 'e', 0.5), {{u"Name", u"D"}, {u"RouteName", u"Two"}});
    }

    // The result as a host without values in place serves it (CursorOnlyResult).
    IUnknown* CursorOnly()
    {
        // The member keeps the object alive, since the caller receives a bare pointer. The next
        // call replaces the object, so an earlier pointer must not be used after it.
        m_cursorOnly = MakeObject<CursorOnlyResult>(Result());
        // The object has two interfaces that each derive from IUnknown, so the cast has to name
        // the one through which to convert.
        return static_cast<ITraversalResultQuery*>(m_cursorOnly.Get());
    }
    ComPtr<CursorOnlyResult> m_cursorOnly;

    // Reads the result of the latest solve, so Solve must have succeeded before. With the default
    // empty list no restriction is known as avoided, and no soft-restriction columns arise.
    CMyUnkPtr<CRVResultWrap> Wrap(const SRestrictionAttributeList& restrictions = {})
    {
        CMyUnkPtr<CRVResultWrap> wrap = MakeMyUnk<CRVResultWrap>();
        EXPECT_EQ(S_OK, wrap->Init(Result().Get(), restrictions));
        return wrap;
    }

    // The count starts at -1, which no record array can have as its size, so a failed call cannot
    // pass for an empty table.
    std::int32_t RowCount(std::int32_t kind)
    {
        ComPtr<ITable> table;
        EXPECT_EQ(S_OK, Result().As<ITraversalResultQuery>()->get_ElementTable(kind, table.Put()));
        std::int32_t count = -1;
        EXPECT_EQ(S_OK, table->RowCount(nullptr, &count));
        return count;
    }

    // Collects names in a set so that tests do not depend on the order of the columns.
    static std::set<std::u16string> Names(const CRVColumnSet& set)
    {
        std::set<std::u16string> names;
        for (const SRVAttributeColumn& column : set)
            names.emplace(column.name.View());
        return names;
    }

    // Every element of route routeId as the host reads it back is in the wrap with the same
    // fields, accumulated values and route id.
    void ExpectRouteMatches(const CRVResultWrap& wrap, std::int32_t routeId)
    {
        SCOPED_TRACE("route " + std::to_string(routeId));
        auto route = test::ReadTraversedRoute(Result().Get(), routeId);
        // Without this check an empty route would pass, since the loop below would have nothing to
        // compare.
        ASSERT_FALSE(route.empty());
        std::uint32_t minutes = 0;
        std::uint32_t length = 0;
        // Column positions are looked up once by name. Each edge then supplies its own row, and
        // the column position and row together select the value.
        ASSERT_TRUE(wrap.FindAttributeColumn(wrap.GetColumns(ERVColumnSet::EdgeCumulative),
                                             u"Minutes", &minutes));
        ASSERT_TRUE(wrap.FindAttributeColumn(wrap.GetColumns(ERVColumnSet::EdgeCumulative),
                                             u"Length", &length));
        for (const test::TraversedElement& element : route)
        {
            SCOPED_TRACE(std::string(1, element.kind) + std::to_string(element.id));
            std::uint32_t at = 0;
            if (element.kind == 'J')
            {
                // The lookup gives the position in the record array, not the id, so the record is
                // fetched with that position afterwards.
                ASSERT_TRUE(wrap.FindJunction(element.id, &at));
                const SRVJunctionRecord& j = wrap.GetJunctions()[static_cast<std::int32_t>(at)];
                EXPECT_EQ(element.id, j.key.traversalId);
                EXPECT_EQ(element.sourceOid, j.key.sourceOid);
                EXPECT_EQ(element.eid, j.key.elementId);
                EXPECT_EQ(routeId, j.routeId);
                EXPECT_EQ(1, j.hasPoint);
            }
            else if (element.kind == 'E')
            {
                ASSERT_TRUE(wrap.FindEdge(element.id, &at));
                const SRVEdgeRecord& e = wrap.GetEdges()[static_cast<std::int32_t>(at)];
                EXPECT_EQ(element.eid, e.key.elementId);
                EXPECT_EQ(element.sourceOid, e.key.sourceOid);
                EXPECT_EQ(routeId, e.routeId);
                EXPECT_DOUBLE_EQ(element.from, e.fromPosition);
                EXPECT_DOUBLE_EQ(element.to, e.toPosition);
                EXPECT_EQ(element.fromJunction, e.fromJunctionId);
                EXPECT_EQ(element.toJunction, e.toJunctionId);
                // Compared with EXPECT_DOUBLE_EQ, which allows a few units in the last place,
                // since the two sides reach the accumulated value by different ways.
                EXPECT_DOUBLE_EQ(
                    element.cumul.at(u"Minutes"),
                    wrap.GetColumnValue(ERVColumnSet::EdgeCumulative, minutes, e.cumulativeRow));
                EXPECT_DOUBLE_EQ(
                    element.cumul.at(u"Length"),
                    wrap.GetColumnValue(ERVColumnSet::EdgeCumulative, length, e.cumulativeRow));
            }
            else
            {
                ASSERT_TRUE(wrap.FindTurn(element.id, &at));
                EXPECT_EQ(element.eid,
                          wrap.GetTurns()[static_cast<std::int32_t>(at)].key.elementId);
            }
        }
    }
};

TEST_F(ResultWrapSolveTest, RecordsAndColumnsOfATwoRouteSolve)
{
    Grid();
    Open();
    TwoRoutes();
    ASSERT_EQ(S_OK, Solve());
    auto wrap = Wrap();
    // One record per table row: nothing may be dropped or doubled while the tables are read.
    EXPECT_EQ(RowCount(kTraversalJunctions), wrap->GetJunctions().GetSize());
    EXPECT_EQ(RowCount(kTraversalEdges), wrap->GetEdges().GetSize());
    EXPECT_EQ(RowCount(kTraversalTurns), wrap->GetTurns().GetSize());
    EXPECT_FALSE(wrap->IsReversed());
    EXPECT_TRUE(wrap->JunctionsHaveRouteIds());
    // "Cumul_Length" and "Cumul_Minutes" give the columns Length and Minutes; nothing is avoided.
    EXPECT_EQ((std::set<std::u16string>{u"Length", u"Minutes"}),
              Names(wrap->GetColumns(ERVColumnSet::EdgeCumulative)));
    EXPECT_TRUE(wrap->GetColumns(ERVColumnSet::EdgeSoftRestriction).IsEmpty());
    EXPECT_TRUE(wrap->GetColumns(ERVColumnSet::Junction).IsEmpty());
    EXPECT_TRUE(wrap->GetColumns(ERVColumnSet::Turn).IsEmpty());
    ExpectRouteMatches(*wrap, 1);
    ExpectRouteMatches(*wrap, 2);
    // Every column holds one value per edge.
    for (const SRVAttributeColumn& column : wrap->GetColumns(ERVColumnSet::EdgeCumulative))
        EXPECT_EQ(wrap->GetEdges().GetSize(), column.values.GetSize());
    std::uint32_t index = 0;
    // Names are matched with regard to case, so "minutes" does not find Minutes. A null name is
    // answered with false as well.
    EXPECT_FALSE(wrap->FindAttributeColumn(wrap->GetColumns(ERVColumnSet::EdgeCumulative),
                                           u"minutes", &index));
    EXPECT_FALSE(
        wrap->FindAttributeColumn(wrap->GetColumns(ERVColumnSet::EdgeCumulative), nullptr, &index));
}

TEST_F(ResultWrapSolveTest, DenseIdsAreFoundAtTheirPlace)
{
    Grid();
    Open();
    TwoRoutes();
    ASSERT_EQ(S_OK, Solve());
    auto wrap = Wrap();
    const auto& junctions = wrap->GetJunctions();
    // Makes sure there are enough junctions for the loop to mean something.
    ASSERT_GT(junctions.GetSize(), 4);
    for (std::int32_t i = 0; i < junctions.GetSize(); ++i)
    {
        // The start value differs from the position expected first, so a lookup that answers true
        // without writing the position is noticed.
        std::uint32_t at = 99;
        // Ids run from 1 without gaps in a forward solve, so id i + 1 sits at position i: id 3 is
        // found at position 2.
        ASSERT_TRUE(wrap->FindJunction(i + 1, &at));
        EXPECT_EQ(static_cast<std::uint32_t>(i), at);
        EXPECT_EQ(i + 1, junctions[i].key.traversalId);
    }
    std::uint32_t at = 0;
    // Id 0 and the id one past the last lie just outside the range, and -5 well below it; each
    // must be answered with false.
    EXPECT_FALSE(wrap->FindJunction(0, &at));
    EXPECT_FALSE(wrap->FindJunction(junctions.GetSize() + 1, &at));
    EXPECT_FALSE(wrap->FindEdge(-5, &at));
}

TEST_F(ResultWrapSolveTest, StopJunctionOfEachRouteAndTheEdgesOfItsChain)
{
    Grid();
    Open();
    TwoRoutes();
    ASSERT_EQ(S_OK, Solve());
    auto wrap = Wrap();
    // The stop class is traversal-result source 1.
    for (std::uint32_t routeId : {1u, 2u})
    {
        SCOPED_TRACE(routeId);
        SRVJunctionRecord first;
        ASSERT_TRUE(wrap->FindJunctionByKey(routeId, 1, 1, &first));
        EXPECT_EQ(static_cast<std::int32_t>(routeId), first.routeId);
        // This solve has no junction columns, so there is no row to point to and the record
        // carries -1.
        EXPECT_EQ(-1, first.valueRow);
        // The first stop of route 1 is stop 1, of route 2 stop 3.
        EXPECT_EQ(routeId == 1 ? 1 : 3, first.key.sourceOid);
        // Following the edges that leave each junction walks the route as the host reads it.
        auto route = test::ReadTraversedRoute(Result().Get(), static_cast<std::int32_t>(routeId));
        std::vector<std::int32_t> expected;
        for (const test::TraversedElement& element : route)
            if (element.kind == 'E')
                expected.push_back(element.id);
        std::vector<std::int32_t> walked;
        SRVElementKey at = first.key;
        CRVEdgeList edges;
        // Each round takes the edge leaving the current junction and moves to the junction at its
        // end. The walk stops at the last stop, where no edge leaves and the call answers false.
        while (wrap->CollectEdges(at, wrap->GetFromJunctionMap(), &edges))
        {
            // The same list is passed in every round, so a count of 1 also shows that it is
            // refilled and not appended to.
            ASSERT_EQ(1u, edges.GetCount());
            walked.push_back(edges.GetEdge(0).key.traversalId);
            std::uint32_t next = 0;
            // An edge names its end junction by id, while the maps are searched by key, so the id
            // is first resolved to a record.
            ASSERT_TRUE(wrap->FindJunction(edges.GetEdge(0).toJunctionId, &next));
            at = wrap->GetJunctions()[static_cast<std::int32_t>(next)].key;
            // Map B leads back to the edge just taken.
            CRVEdgeList back;
            ASSERT_TRUE(wrap->CollectEdges(at, wrap->GetToJunctionMap(), &back));
            EXPECT_EQ(walked.back(), back.GetEdge(0).key.traversalId);
        }
        // Comparing the whole sequence checks order and completeness at once; a walk that ended
        // early would be too short.
        EXPECT_EQ(expected, walked);
    }
    // Without a match of source or route nothing is found.
    SRVJunctionRecord none;
    // There are only routes 1 and 2, so route 3 has no junction; in the next call the route exists
    // but source 7 does not match.
    EXPECT_FALSE(wrap->FindJunctionByKey(3, 1, 1, &none));
    EXPECT_FALSE(wrap->FindJunctionByKey(1, 7, 8, &none));
}

TEST_F(ResultWrapSolveTest, EndTimeSolveIsReadInTravelOrder)
{
    Grid();
    Open();
    TwoRoutes();
    // Must be set before Solve, which reads it. Apart from this setting the stops and the map are
    // those of the forward tests.
    ASSERT_EQ(S_OK,
              m_solver.As<ISolverStartTime>()->SetStartTime(kStartTimeEnd, 45000.5, VARIANT_FALSE));
    ASSERT_EQ(S_OK, Solve());
    auto wrap = Wrap();
    // The host populated every table backward: the wrap only reads that, and its tables run in
    // travel order, so the first stop junction of a route is the route's first stop.
    EXPECT_TRUE(wrap->IsReversed());
    ComPtr<IPropertySet> properties;
    Result().As<ISolveResult>()->get_Properties(properties.Put());
    Variant forward;
    // Read straight from the result, so IsReversed is checked against what the host itself states:
    // reversed means this property is false.
    properties->GetProperty(Text(u"FeaturesPopulatedInForwardTraversalOrder"), forward.Get());
    EXPECT_EQ(VARIANT_FALSE, forward->boolVal);
    SRVJunctionRecord first;
    ASSERT_TRUE(wrap->FindJunctionByKey(1, 1, 1, &first));
    EXPECT_EQ(1, first.key.sourceOid);
    ASSERT_TRUE(wrap->FindJunctionByKey(2, 1, 1, &first));
    EXPECT_EQ(3, first.key.sourceOid);
    const auto& junctions = wrap->GetJunctions();
    // In this solve ids fall from row to row. The position can then no longer be derived from the
    // id as in a forward solve.
    for (std::int32_t i = 1; i < junctions.GetSize(); ++i)
        EXPECT_GT(junctions[i - 1].key.traversalId, junctions[i].key.traversalId);
    // Lookups by id still find every record (by binary search), and the chain still walks.
    ExpectRouteMatches(*wrap, 1);
    ExpectRouteMatches(*wrap, 2);
    CRVEdgeList edges;
    // The variable still holds the first junction of route 2 from the lookup above, so this takes
    // the edge that leaves stop 3.
    ASSERT_TRUE(wrap->CollectEdges(first.key, wrap->GetFromJunctionMap(), &edges));
    EXPECT_EQ(first.key.traversalId, edges.GetEdge(0).fromJunctionId);
}

// The tables' values read in place give the wrap of a read through the tables' cursors, forward
// and backward, with avoided restrictions' columns, and after the tables changed since the solve.
TEST_F(ResultWrapSolveTest, ValuesReadInPlaceGiveTheWrapOfACursorRead)
{
    Grid();
    auto description = m_net.Description();
    // Changes the description before it is opened. With the value 3 the restriction is avoided and
    // not prohibited, which is what brings the soft-restriction columns into the result.
    for (auto& attribute : description.attributes)
        if (attribute.name == u"Oneway")
            attribute.parameters[0].value = 3.0;
    OpenDescription(description);
    TwoRoutes();
    SRestrictionAttributeList restrictions;
    // The forward solve comes first because the end-time setting stays on the solver. After the
    // loop the result is therefore that of the end-time solve, and the edits further down are made
    // to it.
    for (bool endTime : {false, true})
    {
        SCOPED_TRACE(endTime ? "end time" : "start");
        if (endTime)
        {
            ASSERT_EQ(S_OK, m_solver.As<ISolverStartTime>()->SetStartTime(kStartTimeEnd, 45000.5,
                                                                         VARIANT_FALSE));
        }
        ASSERT_EQ(S_OK, Solve());
        ASSERT_EQ(S_OK, LoadRestrictionAttributeList(restrictions, m_context.Get()));
        // Confirms that the result offers its values in place. Otherwise both wraps would be read
        // through cursors and their agreement would prove nothing.
        ASSERT_TRUE(Result().As<rovadel::host::ITraversalResultValues>());
        auto direct = Wrap(restrictions);
        CMyUnkPtr<CRVResultWrap> cursor = MakeMyUnk<CRVResultWrap>();
        ASSERT_EQ(S_OK, cursor->Init(CursorOnly(), restrictions));
        // Guards against an empty comparison: two wraps without these columns would match as well.
        EXPECT_FALSE(direct->GetColumns(ERVColumnSet::EdgeSoftRestriction).IsEmpty());
        EXPECT_EQ(endTime, direct->IsReversed());
        ExpectSameWraps(*cursor, *direct);
    }
    // A junction's point and an edge's value changed, a turn deleted: both reads see it.
    ComPtr<ITable> junctions;
    ComPtr<ITable> edges;
    auto query = Result().As<ITraversalResultQuery>();
    ASSERT_EQ(S_OK, query->get_ElementTable(kTraversalJunctions, junctions.Put()));
    ASSERT_EQ(S_OK, query->get_ElementTable(kTraversalEdges, edges.Put()));
    ComPtr<IFeature> junction;
    ASSERT_EQ(S_OK, junctions.As<IFeatureClass>()->GetFeature(2, junction.Put()));
    // The coordinates 3.5 and -7.25, like 0.125 below, are exact in binary, so the later checks
    // can use plain equality.
    ASSERT_EQ(S_OK, junction->putref_Shape(NewPoint(3.5, -7.25).Get()));
    ASSERT_EQ(S_OK, junction->Store());
    // The field's position is looked up by name, because put_Value takes an index.
    std::int32_t from = -1;
    edges->FindField(Text(u"FromPosition"), &from);
    ComPtr<IRow> edge;
    ASSERT_EQ(S_OK, edges->GetRow(1, edge.Put()));
    Variant half;
    // The type tag has to be set along with the member, as readers of a variant choose the member
    // by its tag.
    half.Get()->vt = VT_R8;
    half.Get()->dblVal = 0.125;
    ASSERT_EQ(S_OK, edge->put_Value(from, *half));
    // Writes the changed row back to the table; the wraps made next read the tables and not this
    // row object.
    ASSERT_EQ(S_OK, edge->Store());
    // Both wraps are made anew, since a wrap holds what it read when it was initialised.
    auto direct = Wrap(restrictions);
    CMyUnkPtr<CRVResultWrap> cursor = MakeMyUnk<CRVResultWrap>();
    ASSERT_EQ(S_OK, cursor->Init(CursorOnly(), restrictions));
    ExpectSameWraps(*cursor, *direct);
    std::uint32_t at = 0;
    ASSERT_TRUE(direct->FindJunction(2, &at));
    // Checked against the number written and not only between the two wraps, which could also
    // agree on the old value.
    EXPECT_EQ(3.5, direct->GetJunctions()[static_cast<std::int32_t>(at)].x);
    ASSERT_TRUE(direct->FindEdge(1, &at));
    EXPECT_EQ(0.125, direct->GetEdges()[static_cast<std::int32_t>(at)].fromPosition);
}

// The builder's one-way restriction, made avoided (usage 3): an "Avoid_Oneway" column in every
// element table becomes the soft-restriction column Oneway.
TEST_F(ResultWrapSolveTest, AvoidedRestrictionGivesSoftRestrictionColumns)
{
    Grid();
    auto description = m_net.Description();
    for (auto& attribute : description.attributes)
        if (attribute.name == u"Oneway")
            attribute.parameters[0].value = 3.0;
    // The binding is by reference, so the assignment changes the description itself. It makes the
    // first street one-way, against the direction in which the two stops below are driven.
    for (auto& cls : description.classes)
        if (cls.name == u"Streets")
            for (auto& [name, value] : cls.rows[0].values)
                if (name == u"Oneway")
                    value = std::u16string(u"TF");
    OpenDescription(description);
    // Both stops lie on the edge a-b, at 0.4 and 0.6, so the route is one piece of one edge and
    // there is a single edge record to check.
    Add(u"Stops", Between('a', 'b', 0.4));
    Add(u"Stops", Between('a', 'b', 0.6));
    ASSERT_EQ(S_OK, Solve());

    SRestrictionAttributeList restrictions;
    ASSERT_EQ(S_OK, LoadRestrictionAttributeList(restrictions, m_context.Get()));
    // The list holds just the one restriction, so its column is at index 0 in the checks below.
    ASSERT_EQ(1, restrictions.entries.GetSize());
    EXPECT_TRUE(restrictions.entries[0].name == u"Oneway");
    EXPECT_EQ(1u, restrictions.entries[0].avoid);

    auto wrap = Wrap(restrictions);
    // The edge, junction and turn tables each supply the column, named after the attribute without
    // its prefix.
    for (ERVColumnSet set :
         {ERVColumnSet::EdgeSoftRestriction, ERVColumnSet::Junction, ERVColumnSet::Turn})
        EXPECT_EQ((std::set<std::u16string>{u"Oneway"}), Names(wrap->GetColumns(set)))
            << static_cast<int>(set);
    // The one edge, driven eastward against the one-way, is restricted.
    ASSERT_EQ(1, wrap->GetEdges().GetSize());
    EXPECT_EQ(1.0, wrap->GetColumnValue(ERVColumnSet::EdgeSoftRestriction, 0,
                                        wrap->GetEdges()[0].softRestrictionRow));
    // The first junction exists as a row but carries no restriction: its value is 0.0, in contrast
    // to the edge's 1.0.
    EXPECT_EQ(0.0,
              wrap->GetColumnValue(ERVColumnSet::Junction, 0, wrap->GetJunctions()[0].valueRow));
}

// ---- the restriction list over solver settings

class RestrictionListTest : public SolverFixture
{
  protected:
    // Restrictions "Prohibit" (usage -1), "Avoid" (5.0), "Neutral" (1.0), "Prefer" (0.5) and
    // "Bare" (no usage parameter), besides the builder's own "Oneway".
    void OpenWithRestrictions()
    {
        m_net.Map("a---b", 10.0);
        m_net.Way("ab");
        auto description = m_net.Description();
        // Finds the highest id in use, so that counting on from it gives the new attributes ids
        // that clash with none.
        std::int32_t id = 0;
        for (const auto& attribute : description.attributes)
            id = std::max(id, attribute.id);
        const AttributeDescription* oneway = nullptr;
        for (const auto& attribute : description.attributes)
            if (attribute.name == u"Oneway")
                oneway = &attribute;
        // Stops before the null pointer is dereferenced if the description has no such attribute.
        ASSERT_NE(nullptr, oneway);
        // A copy is needed: the loop below appends to the vector that the pointer points into, and
        // growing it may move the elements and leave the pointer dangling.
        const AttributeDescription model = *oneway;
        struct Restriction
        {
            const char16_t* name;
            std::optional<double> usage;
            // False leaves the attribute without a usage parameter at all, which is different from
            // having one with no value.
            bool parameter;
        } restrictions[] = {{u"Prohibit", -1.0, true},
                            {u"Avoid", 5.0, true},
                            {u"Neutral", 1.0, true},
                            {u"Prefer", 0.5, true},
                            {u"Bare", std::nullopt, false}};
        for (const Restriction& r : restrictions)
        {
            // Starts from the one-way attribute, so that everything not set here, such as its
            // being a restriction, is taken over from it.
            AttributeDescription attribute = model;
            attribute.id = ++id;
            attribute.name = r.name;
            // The model's own parameters have to go first, or "Bare" would still have a usage and
            // the others would have two.
            attribute.parameters.clear();
            if (r.parameter)
                attribute.parameters.push_back(ParameterDescription{
                    u"Restriction Usage", kParameterRestrictionUsage, r.usage});
            description.attributes.push_back(attribute);
        }
        OpenDescription(description);
        // Names the five restrictions to be used and leaves out Oneway, which is why the loaded
        // list has five entries and not six. The network must be open by then.
        UseRestrictions({u"Prohibit", u"Avoid", u"Neutral", u"Prefer", u"Bare"});
    }
};

TEST_F(RestrictionListTest, UsageDecidesProhibitedAndAvoided)
{
    OpenWithRestrictions();
    SRestrictionAttributeList list;
    // An entry from before the load must be gone afterwards; if it stayed, the count of five below
    // would be six.
    list.entries.Add(SRestrictionAttribute{u"stale", 1, 1});
    ASSERT_EQ(S_OK, LoadRestrictionAttributeList(list, m_context.Get()));
    EXPECT_EQ(1u, list.loaded);
    // In the order in which the restrictions were chosen. A usage of -1 prohibits and 5.0 avoids,
    // while 1.0 and 0.5 do neither. "Bare" has no usage parameter and counts as prohibited.
    struct Expected
    {
        const char16_t* name;
        std::uint32_t avoid;
        std::uint32_t prohibit;
    } expected[] = {{u"Prohibit", 0, 1},
                    {u"Avoid", 1, 0},
                    {u"Neutral", 0, 0},
                    {u"Prefer", 0, 0},
                    {u"Bare", 0, 1}};
    ASSERT_EQ(5, list.entries.GetSize());
    for (std::int32_t i = 0; i < 5; ++i)
    {
        SCOPED_TRACE(Narrow(expected[i].name));
        EXPECT_TRUE(list.entries[i].name == expected[i].name);
        EXPECT_EQ(expected[i].avoid, list.entries[i].avoid);
        EXPECT_EQ(expected[i].prohibit, list.entries[i].prohibit);
    }
    // Clearing resets the flag as well as the entries, so an emptied list does not pass for a
    // loaded one.
    ClearRestrictionAttributeList(list);
    EXPECT_EQ(0u, list.loaded);
    EXPECT_TRUE(list.entries.IsEmpty());
}

TEST_F(RestrictionListTest, UsageValueOfAnAttribute)
{
    OpenWithRestrictions();
    // The value 42 stands for untouched: with S_FALSE the caller's variable must keep what it had.
    // "Bare" has no usage parameter and "Length" is not a restriction, and both are answered that
    // way.
    struct Case
    {
        const char16_t* name;
        HRESULT answer;
        double value;
    } cases[] = {{u"Prohibit", S_OK, -1.0},
                 {u"Avoid", S_OK, 5.0},
                 {u"Bare", S_FALSE, 42.0},
                 {u"Length", S_FALSE, 42.0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(Narrow(c.name));
        ComPtr<INetworkAttribute> attribute;
        ASSERT_EQ(S_OK, m_dataset->get_AttributeByName(Text(c.name), attribute.Put()));
        double value = 42.0;
        EXPECT_EQ(c.answer, ReadRestrictionUsageValue(attribute.Get(), &value));
        EXPECT_EQ(c.value, value);
    }
    double value = 42.0;
    // A null attribute is treated like one without a usage and is not reported as an error.
    EXPECT_EQ(S_FALSE, ReadRestrictionUsageValue(nullptr, &value));
}

// A context whose solver is missing: E_FAIL, also when the context answers success.
class SolverlessContext final : public ComObject<ISolverContext>
{
  public:
    // The answer is what get_Solver returns beside its null solver, so a test can pair the missing
    // solver with a success code or a failure.
    explicit SolverlessContext(ISolverContext* real, HRESULT answer)
        : m_real(real), m_answer(answer)
    {
    }
    // The only method that differs from the real context; the others forward to it, so a failure
    // can be traced to the solver alone.
    HRESULT get_Solver(IUnknown** solver) override
    {
        *solver = nullptr;
        return m_answer;
    }
    HRESULT get_Agents(IAgentSet** agents) override { return m_real->get_Agents(agents); }
    HRESULT get_Result(IUnknown** result) override { return m_real->get_Result(result); }
    HRESULT get_ClassCount(std::int32_t* count) override { return m_real->get_ClassCount(count); }
    HRESULT get_Class(std::int32_t index, IUnknown** c) override
    {
        return m_real->get_Class(index, c);
    }
    HRESULT get_ClassByName(BSTR name, IUnknown** c) override
    {
        return m_real->get_ClassByName(name, c);
    }
    HRESULT get_NetworkDataset(INetworkDataset** dataset) override
    {
        return m_real->get_NetworkDataset(dataset);
    }
    HRESULT get_NetworkQuery(INetworkQuery** query) override
    {
        return m_real->get_NetworkQuery(query);
    }
    HRESULT get_SpatialReference(ISpatialReference** reference) override
    {
        return m_real->get_SpatialReference(reference);
    }

  private:
    ComPtr<ISolverContext> m_real;
    HRESULT m_answer;
};

TEST_F(RestrictionListTest, ContextWithoutSolverFailsEvenWhenItAnswersSuccess)
{
    OpenWithRestrictions();
    // S_OK and S_FALSE both count as success in COM, so checking the code alone would let a null
    // solver through. All three answers must end in the same E_FAIL.
    for (HRESULT answer : {S_OK, S_FALSE, E_UNEXPECTED})
    {
        SCOPED_TRACE(answer);
        auto context = MakeObject<SolverlessContext>(m_context.Get(), answer);
        SRestrictionAttributeList list;
        // Set beforehand to show that a failed load resets the flag and does not leave the list
        // looking loaded.
        list.loaded = 1;
        EXPECT_EQ(E_FAIL,
                  LoadRestrictionAttributeList(list, static_cast<ISolverContext*>(context.Get())));
        EXPECT_EQ(0u, list.loaded);
        EXPECT_TRUE(list.entries.IsEmpty());
    }
    SRestrictionAttributeList list;
    // A null context has its own code, E_POINTER, distinct from the E_FAIL of a context without a
    // solver.
    EXPECT_EQ(E_POINTER, LoadRestrictionAttributeList(list, nullptr));
    // A solver without restriction settings.
    ComPtr<IUnknown> solver;
    m_context->get_Solver(solver.Put());
    // The refusal is set on the solver object that the context hands out, so the load below meets
    // it when it asks for the settings. It stays in force, which is why this case comes last.
    ASSERT_EQ(S_OK, RefuseInterface<ISolverRestrictions>(solver.Get()));
    EXPECT_EQ(E_NOINTERFACE, LoadRestrictionAttributeList(list, m_context.Get()));
}
} // namespace
} // namespace rovadel::host::solvertest
