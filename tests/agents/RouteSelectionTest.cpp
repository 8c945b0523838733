// The caller's selection of routes over a solve of two routes on an ASCII map: route rows select
// their routes, other objects nothing, and an "ObjectID" of a type that is no number is recorded.

#include "agents/RouteSelection.h"

#include "agents/RouteInput.h"
#include "agents/SAgentCoreValues.h"
#include "host/geodatabase/Set.h"
#include "host/solver/SolverTestSupport.h"
#include "network/ReadIntegerFieldValue.h"
#include "network/SRestrictionAttributeList.h"

#include <vector>

namespace rovadel::host::solvertest
{
namespace
{
// Solves one street carrying two routes, builds a route input from the result and keeps both
// paths, so that a test can put one set of objects to IsRouteSelected for each path. SetUp must
// fill the attribute names of the core before BuildRouteInput receives it, and the paths come from
// that input. The tests then vary the content of the set: route rows, points, rows of made-up
// tables, nothing at all. The pending error of the shared core tells whether an unmatched object
// was passed over silently or recorded.
class RouteSelectionTest : public SolverFixture
{
  protected:
    // Two routes along one street: "North" a-b, "South" c-d.
    void SetUp() override
    {
        m_net.Map(R"(
            a----b----c----d
        )",
                  20.0);
        m_net.Way("abcd", rovadel::test::Tags().Name(u"Main"));
        Open();
        Add(u"Stops", Between('a', 'b', 0.2), {{u"Name", u"A"}, {u"RouteName", u"North"}});
        Add(u"Stops", Between('a', 'b', 0.8), {{u"Name", u"B"}, {u"RouteName", u"North"}});
        Add(u"Stops", Between('c', 'd', 0.2), {{u"Name", u"C"}, {u"RouteName", u"South"}});
        Add(u"Stops", Between('c', 'd', 0.8), {{u"Name", u"D"}, {u"RouteName", u"South"}});
        ASSERT_EQ(S_OK, Solve());
        m_core.TimeAttributeName = u"Minutes";
        m_core.LengthAttributeName = u"Length";
        ComPtr<IUnknown> routes;
        ASSERT_EQ(S_OK, m_context->get_ClassByName(Text(u"Routes"), routes.Put()));
        ASSERT_EQ(S_OK,
                  BuildRouteInput(m_core, m_context.Get(), m_dataset.Get(), Result().Get(),
                                  routes.As<ITable>().Get(), SRestrictionAttributeList(), m_input));
        ASSERT_EQ(2u, m_input.route->GetPathCount());
        // Paths are stored by index, so m_paths[0] and m_paths[1] are the first and second route
        // in every test.
        for (std::uint32_t i = 0; i < 2; ++i)
        {
            CMyUnkPtr<CPathI> path;
            ASSERT_TRUE(m_input.route->GetPath(i, path));
            m_paths.push_back(path);
        }
        // The tests rest on these IDs: a row whose ObjectID is 2 is expected to select m_paths[1].
        // If the numbering changed, the failure would show here and not as a puzzling selection.
        ASSERT_EQ(1u, m_paths[0]->GetID());
        ASSERT_EQ(2u, m_paths[1]->GetID());
    }

    // Elements are added in the order given, which matters to the test that mixes rows and points.
    // The checks are EXPECT because a fatal ASSERT cannot be used in a function that returns a
    // value.
    static ComPtr<ISet> SetOf(const std::vector<ComPtr<IUnknown>>& elements)
    {
        ComPtr<ISet> set;
        EXPECT_EQ(S_OK, CreateSetObject(set.Put()));
        for (const ComPtr<IUnknown>& e : elements)
            EXPECT_EQ(S_OK, set->Add(e.Get()));
        return set;
    }

    // Returns the row as IUnknown so that it can stand in one list with objects that are no rows.
    ComPtr<IUnknown> RouteRow(std::int32_t oid)
    {
        ComPtr<IFeature> row;
        EXPECT_EQ(S_OK, Class(u"Routes")->GetFeature(oid, row.Put()));
        return row.As<IUnknown>();
    }

    // The selection of each of the two routes.
    std::vector<bool> Selected(ISet* set)
    {
        return {IsRouteSelected(m_core, *m_paths[0], set),
                IsRouteSelected(m_core, *m_paths[1], set)};
    }

    SAgentCoreValues m_core;
    SRouteInput m_input;
    std::vector<CMyUnkPtr<CPathI>> m_paths;
};

TEST_F(RouteSelectionTest, ARouteRowSelectsItsRouteOnly)
{
    // The set is a temporary that lives until the end of the full expression, so the raw pointer
    // stays valid during Selected. The extra parentheses keep the macro from splitting the vector
    // at its comma.
    EXPECT_EQ((std::vector<bool>{false, true}), Selected(SetOf({RouteRow(2)}).Get()));
    EXPECT_EQ((std::vector<bool>{true, true}), Selected(SetOf({RouteRow(2), RouteRow(1)}).Get()));
    EXPECT_EQ((std::vector<bool>{false, false}), Selected(SetOf({}).Get()));
    // A null set counts like an empty one: no route is selected and no error is recorded.
    EXPECT_EQ((std::vector<bool>{false, false}), Selected(nullptr));
    EXPECT_EQ(0, m_core.PendingError);
}

TEST_F(RouteSelectionTest, ObjectsThatAreNoRowsSelectNothing)
{
    const ComPtr<IUnknown> point = NewPoint(1.0, 2.0).As<IUnknown>();
    EXPECT_EQ((std::vector<bool>{false, false}), Selected(SetOf({point, point}).Get()));
    // The search ends at the first element that is no row.
    EXPECT_EQ((std::vector<bool>{true, false}),
              Selected(SetOf({RouteRow(1), point, RouteRow(2)}).Get()));
    // With the point in front, row 2 is not reached and its route stays unselected, whereas row 1
    // ahead of the point still counted above.
    EXPECT_EQ((std::vector<bool>{false, false}), Selected(SetOf({point, RouteRow(2)}).Get()));
    EXPECT_EQ(0, m_core.PendingError);
}

TEST_F(RouteSelectionTest, NumbersOfOtherTypesCountByTheirWholePart)
{
    // 2.9 is cut to 2 and matches the second path. Rounding would give 3, which matches neither
    // path.
    const auto rows = OwnTableRows(u"ObjectID", kFieldDouble, {{u"ObjectID", 2.9}});
    EXPECT_EQ((std::vector<bool>{false, true}), Selected(SetOf(rows).Get()));
    EXPECT_EQ(0, m_core.PendingError);
}

TEST_F(RouteSelectionTest, TextObjectIdsSelectNothingAndRecordInvalidFieldValue)
{
    const auto rows =
        OwnTableRows(u"ObjectID", kFieldString, {{u"ObjectID", u"1"}, {u"ObjectID", u"2"}});
    // Path 2 is asked for although a row holds the text "2": the text is not converted, so even a
    // matching digit selects nothing.
    EXPECT_FALSE(IsRouteSelected(m_core, *m_paths[1], SetOf(rows).Get()));
    EXPECT_EQ(1, m_core.PendingError);
    EXPECT_EQ(113, m_core.PendingMessage);
    EXPECT_EQ(DIRECTIONS_E_BAD_VALUE_TYPE, m_core.PendingResult);
}

TEST_F(RouteSelectionTest, RowsWhoseTableLacksObjectIdSelectNothing)
{
    // The value 2 equals the ID of the second path, but it stands in a field of another name. The
    // field is found by the name "ObjectID", and its absence is no error.
    const auto rows = OwnTableRows(u"RouteID", kFieldInteger, {{u"RouteID", 2}});
    EXPECT_EQ((std::vector<bool>{false, false}), Selected(SetOf(rows).Get()));
    EXPECT_EQ(0, m_core.PendingError);
}
} // namespace
} // namespace rovadel::host::solvertest
