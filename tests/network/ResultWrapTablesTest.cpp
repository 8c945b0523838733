// The wrapped traversal result over element tables built by hand: junction ids out of edge order,
// id gaps, null values, the field matchers and the role fields, failures of Init; and
// ReadIntegerFieldValue.

#include "HandBuiltTraversal.h"
#include "network/CRVNetworkFieldMatcherI.h"
#include "network/ReadIntegerFieldValue.h"
#include "support/geodatabase/OneValueRow.h"

#include <set>
#include <string>

namespace rovadel::host::tables_test
{
namespace
{
std::set<std::u16string> Names(const CRVColumnSet& set)
{
    std::set<std::u16string> names;
    for (const SRVAttributeColumn& column : set)
        names.emplace(column.name.View());
    return names;
}

std::vector<std::int32_t> EdgeIds(const CRVEdgeList& list)
{
    std::vector<std::int32_t> ids;
    for (std::uint32_t i = 0; i < list.GetCount(); ++i)
        ids.push_back(list.GetEdge(i).key.traversalId);
    return ids;
}

using ResultWrapTablesTest = HandBuiltTraversalFixture;

// Two routes whose junction rows interleave: junction 1 and 3 are route 1's, 2 and 4 route 2's,
// but route 2's edge comes first in the edge table. A key's run in map A is then no run of edge
// positions; the pairs' stored positions give the right edges.
TEST_F(ResultWrapTablesTest, CollectEdgesTakesStoredEdgePositionsWhenJunctionIdsRunOutOfEdgeOrder)
{
    MakeTables(true);
    AddJunction(1, 1, -1, {{u"RouteID", 1}});
    AddJunction(1, 2, -1, {{u"RouteID", 2}});
    AddJunction(0, -1, 30, {{u"RouteID", 1}});
    AddJunction(0, -1, 40, {{u"RouteID", 2}});
    AddEdge(20, 2, 4, {{u"RouteID", 2}}); // edge 1: route 2
    AddEdge(10, 1, 3, {{u"RouteID", 1}}); // edge 2: route 1
    AddEdge(11, 1, 3, {{u"RouteID", 1}}); // edge 3: a second edge leaving junction 1
    ASSERT_EQ(S_OK, InitWrap());

    std::uint32_t at = 0;
    ASSERT_TRUE(m_wrap->FindJunction(1, &at));
    const SRVElementKey first = m_wrap->GetJunctions()[static_cast<std::int32_t>(at)].key;
    CRVEdgeList list;
    ASSERT_TRUE(m_wrap->CollectEdges(first, m_wrap->GetFromJunctionMap(), &list));
    EXPECT_EQ((std::vector<std::int32_t>{2, 3}), EdgeIds(list));
    EXPECT_EQ(10, list.GetEdge(0).key.elementId);
    EXPECT_EQ(11, list.GetEdge(1).key.elementId);
    EXPECT_EQ(-1, list.reserved);

    ASSERT_TRUE(m_wrap->FindJunction(2, &at));
    ASSERT_TRUE(m_wrap->CollectEdges(m_wrap->GetJunctions()[static_cast<std::int32_t>(at)].key,
                                     m_wrap->GetFromJunctionMap(), &list));
    EXPECT_EQ((std::vector<std::int32_t>{1}), EdgeIds(list));
    EXPECT_EQ(20, list.GetEdge(0).key.elementId);

    // Map B: both of route 1's edges reach junction 3, route 2's reaches 4.
    std::uint32_t low = 0;
    std::uint32_t high = 0;
    ASSERT_TRUE(m_wrap->FindKeyRange(m_wrap->GetToJunctionMap(), 3, &low, &high));
    EXPECT_EQ(0u, low);
    EXPECT_EQ(1u, high);
    SRVElementKey fourth;
    fourth.traversalId = 4;
    ASSERT_TRUE(m_wrap->CollectEdges(fourth, m_wrap->GetToJunctionMap(), &list));
    EXPECT_EQ((std::vector<std::int32_t>{1}), EdgeIds(list));
    // A junction no edge leaves.
    EXPECT_FALSE(m_wrap->CollectEdges(fourth, m_wrap->GetFromJunctionMap(), &list));
    EXPECT_FALSE(m_wrap->FindKeyRange(m_wrap->GetFromJunctionMap(), 9, &low, &high));

    // Route ids pick the route's stop.
    SRVJunctionRecord stop;
    ASSERT_TRUE(m_wrap->FindJunctionByKey(2, 1, 5, &stop));
    EXPECT_EQ(2, stop.key.sourceOid);
    EXPECT_EQ(-1, stop.valueRow);
}

// The rows are read through a cursor: a table whose object ids have a gap loses no row, and the
// ids past the gap are found by binary search.
TEST_F(ResultWrapTablesTest, IdGapLosesNoRowAndIsSearched)
{
    MakeTables(false);
    for (std::int32_t i = 1; i <= 5; ++i)
        AddJunction(0, -1, 100 + i, {}, {10.0 * i, 5.0});
    ASSERT_EQ(S_OK, InitWrap());
    std::uint32_t at = 99;
    ASSERT_TRUE(m_wrap->FindJunction(3, &at));
    EXPECT_EQ(2u, at);

    m_wrap = nullptr;
    DeleteRow(kTraversalJunctions, 2);
    ASSERT_EQ(S_OK, InitWrap());
    const auto& junctions = m_wrap->GetJunctions();
    ASSERT_EQ(4, junctions.GetSize());
    EXPECT_EQ(5, junctions[3].key.traversalId);
    EXPECT_EQ(105, junctions[3].key.elementId);
    EXPECT_EQ(1, junctions[3].hasPoint);
    EXPECT_DOUBLE_EQ(50.0, junctions[3].x);
    EXPECT_DOUBLE_EQ(5.0, junctions[3].y);
    const struct
    {
        std::int32_t id;
        bool found;
        std::uint32_t at;
    } cases[] = {{1, true, 0}, {2, false, 0}, {3, true, 1},
                 {4, true, 2}, {5, true, 3},  {6, false, 0}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.id);
        at = 99;
        EXPECT_EQ(c.found, m_wrap->FindJunction(c.id, &at));
        if (c.found)
        {
            EXPECT_EQ(c.at, at);
        }
    }
}

// Without "RouteID" the records keep -1 and the stop is found whatever the route.
TEST_F(ResultWrapTablesTest, TablesWithoutRouteIds)
{
    MakeTables(false);
    AddJunction(0, -1, 5);
    AddJunction(3, 7, -1);
    AddEdge(9, 1, 2);
    ASSERT_EQ(S_OK, InitWrap());
    EXPECT_FALSE(m_wrap->JunctionsHaveRouteIds());
    EXPECT_FALSE(m_wrap->TurnsHaveRouteIds());
    EXPECT_EQ(-1, m_wrap->GetJunctions()[0].routeId);
    EXPECT_EQ(-1, m_wrap->GetEdges()[0].routeId);
    SRVJunctionRecord stop;
    ASSERT_TRUE(m_wrap->FindJunctionByKey(12345, 4, 3, &stop));
    EXPECT_EQ(7, stop.key.sourceOid);
    EXPECT_FALSE(m_wrap->FindJunctionByKey(1, 4, 5, &stop));
}

// Rows populated backward (the property reads false) are kept in descending id order.
TEST_F(ResultWrapTablesTest, BackwardTablesRunInDescendingIdOrder)
{
    MakeTables(true);
    m_result->forward = false;
    AddJunction(1, 2, -1, {{u"RouteID", 1}}); // the route's last stop
    AddJunction(0, -1, 7, {{u"RouteID", 1}});
    AddJunction(1, 1, -1, {{u"RouteID", 1}}); // its first stop
    AddEdge(50, 2, 1, {{u"RouteID", 1}});
    AddEdge(51, 3, 2, {{u"RouteID", 1}});
    ASSERT_EQ(S_OK, InitWrap());
    ASSERT_TRUE(m_wrap->IsReversed());
    SRVJunctionRecord first;
    ASSERT_TRUE(m_wrap->FindJunctionByKey(1, 1, 1, &first));
    EXPECT_EQ(1, first.key.sourceOid);
    EXPECT_EQ(3, first.key.traversalId);
    EXPECT_EQ(51, m_wrap->GetEdges()[0].key.elementId);
    for (std::int32_t id = 1; id <= 3; ++id)
    {
        std::uint32_t at = 99;
        ASSERT_TRUE(m_wrap->FindJunction(id, &at));
        EXPECT_EQ(static_cast<std::uint32_t>(3 - id), at);
    }
    CRVEdgeList list;
    ASSERT_TRUE(m_wrap->CollectEdges(first.key, m_wrap->GetFromJunctionMap(), &list));
    EXPECT_EQ(51, list.GetEdge(0).key.elementId);
}

// A null in an attribute column leaves that column out; the other columns and the records stay.
TEST_F(ResultWrapTablesTest, NullInCumulativeColumnLeavesOnlyThatColumnOut)
{
    MakeTables(
        true, {},
        {MakeField(u"Cumul_Minutes", kFieldDouble), MakeField(u"Cumul_Length", kFieldDouble)});
    AddJunction(1, 1, -1, {{u"RouteID", 1}});
    AddJunction(1, 2, -1, {{u"RouteID", 1}});
    AddEdge(10, 1, 2, {{u"RouteID", 1}, {u"Cumul_Minutes", 1.5}, {u"Cumul_Length", 20.0}}, 0.0,
            0.5);
    AddEdge(11, 1, 2, {{u"RouteID", 1}, Cell(u"Cumul_Minutes"), {u"Cumul_Length", 30.0}}, 0.5, 1.0);
    ASSERT_EQ(S_OK, InitWrap());
    const CRVColumnSet& cumulative = m_wrap->GetColumns(ERVColumnSet::EdgeCumulative);
    EXPECT_EQ((std::set<std::u16string>{u"Length"}), Names(cumulative));
    ASSERT_EQ(2, m_wrap->GetEdges().GetSize());
    EXPECT_DOUBLE_EQ(30.0, m_wrap->GetColumnValue(ERVColumnSet::EdgeCumulative, 0,
                                                  m_wrap->GetEdges()[1].cumulativeRow));
    EXPECT_TRUE(m_wrap->GetEdges()[1].IsAlong());
}

// A value of the wrong kind in a role field ends the load with its own code, not with a report
// of memory running out.
TEST_F(ResultWrapTablesTest, NullRouteIdIsTheWrongTypeNotOutOfMemory)
{
    MakeTables(true);
    AddJunction(1, 1, -1, {{u"RouteID", 1}});
    AddEdge(10, 1, 1, {Cell(u"RouteID")});
    EXPECT_EQ(DIRECTIONS_E_BAD_VALUE_TYPE, InitWrap());
}

TEST_F(ResultWrapTablesTest, TextInAttributeColumnIsTheWrongType)
{
    MakeTables(true, {}, {MakeField(u"Cumul_Minutes", kFieldString, 10)});
    AddJunction(1, 1, -1, {{u"RouteID", 1}});
    AddEdge(10, 1, 1, {{u"RouteID", 1}, {u"Cumul_Minutes", u"ten"}});
    EXPECT_EQ(DIRECTIONS_E_BAD_VALUE_TYPE, InitWrap());
}

TEST_F(ResultWrapTablesTest, MissingRoleFieldOrInterface)
{
    MakeTables(true);
    // A turn table without its second turn field.
    m_result->tables[kTraversalTurns] =
        CreateTable(u"TR_Turns2",
                    {MakeField(u"SourceID", kFieldInteger), MakeField(u"SourceOID", kFieldInteger),
                     MakeField(u"EID", kFieldInteger), MakeField(u"FromEdgeID", kFieldInteger)});
    EXPECT_EQ(E_FAIL, InitWrap());
    m_result->tables[kTraversalTurns] = nullptr;
    EXPECT_EQ(E_FAIL, InitWrap());
    EXPECT_EQ(E_POINTER, MakeMyUnk<CRVResultWrap>()->Init(nullptr, {}));
    ASSERT_EQ(S_OK, RefuseInterface<ISolveResult>(static_cast<IPropertySet*>(m_result.Get())));
    EXPECT_EQ(E_NOINTERFACE, InitWrap());
}

// ---- field matchers

TEST(FieldMatcherTest, CumulativeFieldsGiveTheRestOfTheirName)
{
    const struct
    {
        const char16_t* field;
        const char16_t* name; // null: no column
    } cases[] = {
        {u"Cumul_Minutes", u"Minutes"}, {u"Cumul_", nullptr},        {u"Cumul_M", u"M"},
        {u"XCumul_Minutes", nullptr},   {u"cumul_Minutes", nullptr}, {u"Minutes", nullptr}};
    CRVCumulativeAttributesMatcher matcher;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.field, c.field + std::char_traits<char16_t>::length(c.field)));
        qm::BString name(u"unchanged");
        EXPECT_EQ(c.name != nullptr, matcher.Match(MakeField(c.field, kFieldDouble).Get(), &name));
        if (c.name != nullptr)
        {
            EXPECT_TRUE(name == c.name);
        }
    }
    qm::BString name;
    EXPECT_FALSE(matcher.Match(nullptr, &name));
}

TEST(FieldMatcherTest, SoftRestrictionTakesTheLongestNameContained)
{
    CRVSoftRestrictionAttributesMatcher matcher;
    for (const char16_t* n : {u"Toll", u"TollRoads", u"AB", u"BC", u""})
        matcher.AddName(n);
    const struct
    {
        const char16_t* field;
        const char16_t* name;
    } cases[] = {{u"Avoid_TollRoads", u"TollRoads"},
                 {u"Avoid_Toll", u"Toll"},
                 {u"Toll", u"Toll"},
                 {u"Avoid_ABC", u"AB"}, // equal lengths: the one listed first
                 {u"Avoid_toll", nullptr},
                 {u"Avoid_Ferry", nullptr}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.field, c.field + std::char_traits<char16_t>::length(c.field)));
        qm::BString name;
        EXPECT_EQ(c.name != nullptr, matcher.Match(MakeField(c.field, kFieldInteger).Get(), &name));
        if (c.name != nullptr)
        {
            EXPECT_TRUE(name == c.name);
        }
    }
}

// Avoided names that occur in the tables' role fields ("ID" in "SourceID", "Route" in "RouteID")
// give no columns; fields that carry a restriction's name become its column in every table that
// has one; names listed without the avoid flag are not matched.
TEST_F(ResultWrapTablesTest, SoftRestrictionColumnsLeaveTheRoleFieldsOut)
{
    MakeTables(true, {MakeField(u"Avoid_TollRoads", kFieldInteger)},
               {MakeField(u"Cumul_Minutes", kFieldDouble), MakeField(u"Cumul_", kFieldDouble),
                MakeField(u"Avoid_Toll", kFieldInteger),
                MakeField(u"Avoid_TollRoads", kFieldInteger), MakeField(u"Avoid_ID", kFieldInteger),
                MakeField(u"Avoid_Oneway", kFieldInteger)},
               {MakeField(u"Avoid_Toll", kFieldInteger)});
    AddJunction(1, 1, -1, {{u"RouteID", 1}, {u"Avoid_TollRoads", 1}});
    AddJunction(1, 2, -1, {{u"RouteID", 1}, {u"Avoid_TollRoads", 0}});
    AddEdge(10, 1, 2,
            {{u"RouteID", 1},
             {u"Cumul_Minutes", 2.0},
             {u"Cumul_", 3.0},
             {u"Avoid_Toll", 1},
             {u"Avoid_TollRoads", 0},
             {u"Avoid_ID", 1},
             {u"Avoid_Oneway", 1}});
    AddTurn(70, 1, 1, {{u"RouteID", 1}, {u"Avoid_Toll", 1}});
    SRestrictionAttributeList restrictions = Avoided({u"Toll", u"TollRoads", u"ID", u"Route"});
    restrictions.entries.Add(SRestrictionAttribute{u"Oneway", 0, 1});
    ASSERT_EQ(S_OK, InitWrap(restrictions));

    EXPECT_EQ((std::set<std::u16string>{u"Minutes"}),
              Names(m_wrap->GetColumns(ERVColumnSet::EdgeCumulative)));
    EXPECT_EQ((std::set<std::u16string>{u"Toll", u"TollRoads", u"ID"}),
              Names(m_wrap->GetColumns(ERVColumnSet::EdgeSoftRestriction)));
    EXPECT_EQ((std::set<std::u16string>{u"TollRoads"}),
              Names(m_wrap->GetColumns(ERVColumnSet::Junction)));
    EXPECT_EQ((std::set<std::u16string>{u"Toll"}), Names(m_wrap->GetColumns(ERVColumnSet::Turn)));
    std::uint32_t column = 0;
    ASSERT_TRUE(CRVResultWrap::FindAttributeColumn(m_wrap->GetColumns(ERVColumnSet::Junction),
                                                   u"TollRoads", &column));
    EXPECT_EQ(1.0, m_wrap->GetColumnValue(ERVColumnSet::Junction, column,
                                          m_wrap->GetJunctions()[0].valueRow));
    EXPECT_EQ(0.0, m_wrap->GetColumnValue(ERVColumnSet::Junction, column,
                                          m_wrap->GetJunctions()[1].valueRow));
    const SRVTurnRecord& turn = m_wrap->GetTurns()[0];
    EXPECT_EQ(1, turn.fromEdgeId);
    EXPECT_EQ(1, turn.toEdgeId);
    std::uint32_t at = 9;
    ASSERT_TRUE(m_wrap->FindTurn(1, &at));
    EXPECT_EQ(0u, at);
}

// ---- ReadIntegerFieldValue

using rovadel::test::OneValueRow;

TEST(ReadIntegerFieldValueTest, NumericTypesAndTheRest)
{
    struct Case
    {
        const char* name;
        VARTYPE vt;
        double number;
        HRESULT answer;
        std::uint32_t value;
    } cases[] = {
        {"I2 sign-extended", VT_I2, -3, S_OK, 0xFFFFFFFDu},
        {"I4", VT_I4, 123456, S_OK, 123456u},
        {"R4 truncated", VT_R4, 2.75, S_OK, 2u},
        {"R8 truncated toward zero", VT_R8, -2.75, S_OK, 0xFFFFFFFEu},
        {"BOOL true", VT_BOOL, -1, S_OK, 1u},
        {"BOOL false", VT_BOOL, 0, S_OK, 0u},
        {"BOOL other", VT_BOOL, 1, S_OK, 0u},
        {"NULL", VT_NULL, 0, DIRECTIONS_E_BAD_VALUE_TYPE, 77u},
        {"EMPTY", VT_EMPTY, 0, DIRECTIONS_E_BAD_VALUE_TYPE, 77u},
        {"DATE", VT_DATE, 45000.5, DIRECTIONS_E_BAD_VALUE_TYPE, 77u},
        {"R8 out of range", VT_R8, 1e12, DIRECTIONS_E_BAD_VALUE_TYPE, 77u},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto row = MakeObject<OneValueRow>(rovadel::test::NumericValue(c.vt, c.number));
        std::uint32_t value = 77;
        EXPECT_EQ(c.answer, ReadIntegerFieldValue(row.Get(), 3, &value));
        EXPECT_EQ(c.value, value);
    }
    Variant text(u"12");
    std::uint32_t value = 77;
    EXPECT_EQ(DIRECTIONS_E_BAD_VALUE_TYPE,
              ReadIntegerFieldValue(MakeObject<OneValueRow>(text.v).Get(), 0, &value));
    EXPECT_EQ(E_POINTER, ReadIntegerFieldValue(nullptr, 0, &value));
    Variant one(1);
    EXPECT_EQ(E_UNEXPECTED,
              ReadIntegerFieldValue(MakeObject<OneValueRow>(one.v, E_UNEXPECTED).Get(), 0, &value));
    EXPECT_EQ(77u, value);
}
} // namespace
} // namespace rovadel::host::tables_test
