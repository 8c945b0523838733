/*
 * Exercises the objects that hold a solved route: elements with their record and positions, paths
 * with edges, junctions and turns, routes with their paths, and the order of positions along a
 * path. Helpers build paths with known ids, so a lookup is checked by the id of what it returns.
 * Many tests turn on the refused request, which answers false, null or an empty pair instead of
 * reading past an array. The last test covers the evaluator base class, whose operations throw
 * until a derived class overrides them.
 */
#include "core/CMyUnkWrap.h"
#include "route/CAttributeEvalBase.h"
#include "route/CPathElementIm.h"
#include "route/CPathIm.h"
#include "route/CRouteIm.h"
#include "route/SPathPosition.h"

#include <gtest/gtest.h>
#include <stdexcept>
#include <string>
#include <utility>

namespace
{

// kind is one of the kElementKind constants; the id set here is what IdOf reads back.
CMyUnkPtr<CPathElementIm> Element(std::uint32_t kind, std::uint32_t id)
{
    CMyUnkPtr<CPathElementIm> element = MakeMyUnk<CPathElementIm>();
    element->SetElementType(kind);
    element->SetElementID(id);
    return element;
}

// A path of count edges 100, 101, ... with junctions 1, 2, ... at their ends.
CMyUnkPtr<CPathIm> PathOf(std::uint32_t count)
{
    CMyUnkPtr<CPathIm> path = MakeMyUnk<CPathIm>();
    for (std::uint32_t i = 0; i < count; ++i)
    {
        path->AddElement(Element(kElementKindEdge, 100 + i));
        path->AddJunction(Element(kElementKindJunction, 1 + i));
    }
    // There is one junction more than there are edges: the edge at index i runs from junction i to
    // junction i + 1, so edge 102 at index 2 lies between the junctions with ids 3 and 4.
    path->AddJunction(Element(kElementKindJunction, 1 + count));
    return path;
}

// A refused id is a non-fatal failure and yields 0, an id that no element in these tests has.
std::uint32_t IdOf(const CMyUnkPtr<CPathElementI>& element)
{
    std::uint32_t id = 0;
    EXPECT_TRUE(element->GetElementID(id));
    return id;
}

TEST(PathElement, NewElementHasNoIdsAndCoversItsWholeEdge)
{
    const CMyUnkPtr<CPathElementIm> element = MakeMyUnk<CPathElementIm>();
    // An arbitrary start value; that it is still 7 after three refused getters shows that they
    // leave their output alone.
    std::uint32_t value = 7;
    EXPECT_FALSE(element->GetElementID(value));
    EXPECT_FALSE(element->GetSourceID(value));
    EXPECT_FALSE(element->GetSourceOID(value));
    EXPECT_EQ(value, 7u);
    EXPECT_EQ(element->GetFromPosition(), 0.0);
    // Positions are percentages of the edge, so an element without fractions runs from 0 to 100.
    EXPECT_EQ(element->GetToPosition(), 100.0);
    SNullableDouble time;
    EXPECT_FALSE(element->GetStartTime(time));
    EXPECT_FALSE(element->GetUTCShift(time));

    // Ids that were not set hold kNoElementId in the record, so 0 is not taken for "no id".
    const SNetworkElement& record = *element->GetElementRecord();
    EXPECT_EQ(record.kind, kElementKindNone);
    EXPECT_EQ(record.traversalId, kNoElementId);
    EXPECT_EQ(record.elementId, kNoElementId);
    EXPECT_EQ(record.sourceId, kNoElementId);
    EXPECT_EQ(record.enclosingEdgeId, kNoElementId);
    EXPECT_EQ(record.anyPosition, 0u);
}

// SetFractions takes shares of 1 and the getters answer percent, so 0.25 becomes 25, whereas
// source positions come back unscaled and may run downwards, here from 80 to 20. The UTC shift is
// a fraction of a day, -5/24 for five hours behind. Setting it leaves the start time unset.
TEST(PathElement, SettersFillTheRecordAndThePercentPositions)
{
    const CMyUnkPtr<CPathElementIm> element = MakeMyUnk<CPathElementIm>();
    element->SetElementType(kElementKindEdge);
    element->SetElementID(42);
    element->SetTraversalID(9);
    element->SetDirection(1);
    element->SetFractions(0.25, 0.75);
    element->SetSourceID(3);
    element->SetSourceOID(77);
    element->SetSourcePositions(80.0, 20.0);
    element->SetStopIndex(2);
    element->SetUTCShift(-5.0 / 24.0);

    std::uint32_t value = 0;
    EXPECT_EQ(element->GetElementType(), kElementKindEdge);
    EXPECT_TRUE(element->GetElementID(value));
    EXPECT_EQ(value, 42u);
    EXPECT_TRUE(element->GetSourceID(value));
    EXPECT_EQ(value, 3u);
    EXPECT_EQ(element->GetElementRecord()->sourceId, 3u); // the source id also goes into the record
    EXPECT_TRUE(element->GetSourceOID(value));
    EXPECT_EQ(value, 77u);
    EXPECT_EQ(element->GetFromPosition(), 25.0);
    EXPECT_EQ(element->GetToPosition(), 75.0);
    EXPECT_EQ(element->GetSourceFromPosition(), 80.0);
    EXPECT_EQ(element->GetSourceToPosition(), 20.0);
    EXPECT_EQ(element->GetDirection(), 1u);
    EXPECT_EQ(element->GetStopIndex(), 2u);
    EXPECT_EQ(element->GetElementRecord()->traversalId, 9u);
    SNullableDouble shift;
    ASSERT_TRUE(element->GetUTCShift(shift));
    EXPECT_EQ(shift.isNull, 0u);
    EXPECT_DOUBLE_EQ(shift.value, -5.0 / 24.0);
    SNullableDouble time;
    EXPECT_FALSE(element->GetStartTime(time));
}

TEST(Path, EmptyPathAnswersFalseAndEmptyName)
{
    const CMyUnkPtr<CPathIm> path = MakeMyUnk<CPathIm>();
    EXPECT_EQ(path->GetElementCount(), 0u);
    EXPECT_EQ(std::u16string(path->GetName()), u"");
    CMyUnkPtr<CPathElementI> element;
    EXPECT_FALSE(path->GetElement(0, element));
    CMyUnkPtr<CDirStopsCollI> stops;
    EXPECT_FALSE(path->GetStops(stops));
    SNullableDouble value;
    EXPECT_FALSE(path->GetOptionalValue(value));
    // The returned pointer is not null even on an empty path; it leads to a holder that is still
    // empty, so the holder is what tells whether there are directions.
    ASSERT_NE(path->GetDirections(), nullptr);
    EXPECT_FALSE(*path->GetDirections());

    // An empty name reads back just like a name that was never set.
    path->SetName(u"");
    EXPECT_EQ(std::u16string(path->GetName()), u"");
    path->SetName(u"Route 7");
    EXPECT_EQ(std::u16string(path->GetName()), u"Route 7");
    path->SetOptionalValue(45000.5);
    ASSERT_TRUE(path->GetOptionalValue(value));
    EXPECT_EQ(value.value, 45000.5);
}

TEST(Path, ElementsAndJunctionsByIndex)
{
    const CMyUnkPtr<CPathIm> path = PathOf(3);
    ASSERT_EQ(path->GetElementCount(), 3u);
    CMyUnkPtr<CPathElementI> element;
    ASSERT_TRUE(path->GetElement(2, element));
    EXPECT_EQ(IdOf(element), 102u);
    EXPECT_FALSE(path->GetElement(3, element));

    CMyUnkPtr<CPathElementI> start;
    CMyUnkPtr<CPathElementI> end;
    path->GetJunctions(2, start, end);
    EXPECT_EQ(IdOf(start), 3u);
    EXPECT_EQ(IdOf(end), 4u);
}

// Two edges have three junctions, so index 2 has a start but no end, and the pair is refused as a
// whole. At 0xFFFFFFFF, index + 1 would wrap to 0 and look valid. Both outputs start filled, which
// shows that they are cleared and not just left alone.
TEST(Path, JunctionsPastTheLastElementAnswerEmptyPairsInsteadOfReadingPastTheArray)
{
    const CMyUnkPtr<CPathIm> path = PathOf(2);
    for (const std::uint32_t index : {2u, 3u, 1000u, 0xFFFFFFFFu})
    {
        SCOPED_TRACE(index);
        CMyUnkPtr<CPathElementI> start = Element(kElementKindJunction, 9);
        CMyUnkPtr<CPathElementI> end = Element(kElementKindJunction, 9);
        path->GetJunctions(index, start, end);
        EXPECT_FALSE(start);
        EXPECT_FALSE(end);
    }
}

// A turn is found by the index it was set under: one set at 1 leaves 0 and 2 without an answer.
// Before a turn is set each request is refused, including index 3, past the last element.
TEST(Path, TurnsAnswerOnlyUnderTheirIndex)
{
    const CMyUnkPtr<CPathIm> path = PathOf(3);
    CMyUnkPtr<CPathElementI> turn;
    for (std::uint32_t i = 0; i < 4; ++i)
        EXPECT_FALSE(path->GetTurn(i, turn)) << i;

    path->SetTurn(1, Element(kElementKindTurn, 500));
    EXPECT_FALSE(path->GetTurn(0, turn));
    ASSERT_TRUE(path->GetTurn(1, turn));
    EXPECT_EQ(IdOf(turn), 500u);
    EXPECT_EQ(turn->GetElementType(), kElementKindTurn);
    EXPECT_FALSE(path->GetTurn(2, turn));
    EXPECT_FALSE(path->GetTurn(1 + 5, turn)); // same bucket of the first table size, other key
}

TEST(Path, ElementsStayValidWhileTheyAreHeld)
{
    // The path is released at the end of the inner block; the element lives on because this
    // pointer holds a reference of its own.
    CMyUnkPtr<CPathElementI> kept;
    {
        const CMyUnkPtr<CPathIm> path = PathOf(1);
        ASSERT_TRUE(path->GetElement(0, kept));
    }
    EXPECT_EQ(IdOf(kept), 100u);
}

// A path that lends no element: only GetElement answers, over another path's elements.
class CLendingNothingPath final : public CPathI
{
  public:
    // PeekElement is not overridden, so the base class answers it, with null for "not lent". The
    // overrides pass their calls on to the wrapped path, which m_path keeps alive.
    explicit CLendingNothingPath(CMyUnkPtr<CPathIm> path) : m_path(std::move(path)) {}
    std::uint32_t GetID() const override { return m_path->GetID(); }
    const char16_t* GetName() const override { return m_path->GetName(); }
    std::uint32_t GetElementCount() const override { return m_path->GetElementCount(); }
    bool GetElement(std::uint32_t index, CMyUnkPtr<CPathElementI>& element) const override
    {
        return m_path->GetElement(index, element);
    }
    void GetJunctions(std::uint32_t index,
                      CMyUnkPtr<CPathElementI>& start,
                      CMyUnkPtr<CPathElementI>& end) const override
    {
        m_path->GetJunctions(index, start, end);
    }
    bool GetTurn(std::uint32_t index, CMyUnkPtr<CPathElementI>& turn) const override
    {
        return m_path->GetTurn(index, turn);
    }
    bool GetStops(CMyUnkPtr<CDirStopsCollI>& stops) const override
    {
        return m_path->GetStops(stops);
    }
    bool GetOptionalValue(SNullableDouble& value) const override
    {
        return m_path->GetOptionalValue(value);
    }
    const CMyUnkPtr<CDirectionsI>* GetDirections() const override
    {
        return m_path->GetDirections();
    }
    void SetDirections(CMyUnkPtr<CDirectionsI> directions) override
    {
        m_path->SetDirections(std::move(directions));
    }
    CMyUnknownI* GetUnknown() override { return m_path->GetUnknown(); }

  private:
    CMyUnkPtr<CPathIm> m_path;
};

// Addresses are compared, not ids, so both ways must lead to the very same element. When
// PeekElement lends one, ElementAt returns it and leaves the last argument empty; the caller then
// depends on the path holding it. Otherwise ElementAt calls GetElement and stores the reference in
// that argument, which has to outlive the use of the returned pointer. Indices from 3 up give null
// either way.
TEST(Path, LentElementsAreTheHeldOnesAndElementAtFallsBackToGetElement)
{
    const CMyUnkPtr<CPathIm> path = PathOf(3);
    const CLendingNothingPath lendsNothing(path);
    for (std::uint32_t index : {0u, 1u, 2u, 3u, 1000u, 0xFFFFFFFFu})
    {
        SCOPED_TRACE(index);
        CMyUnkPtr<CPathElementI> element;
        const bool held = path->GetElement(index, element);
        EXPECT_EQ(path->PeekElement(index), held ? element.Get() : nullptr);
        EXPECT_EQ(lendsNothing.PeekElement(index), nullptr);

        // A lent element keeps nothing; one got from GetElement is kept while it is used.
        CMyUnkPtr<CPathElementI> keptByLent;
        EXPECT_EQ(ElementAt(*path, index, keptByLent), held ? element.Get() : nullptr);
        EXPECT_FALSE(keptByLent);
        CMyUnkPtr<CPathElementI> kept;
        EXPECT_EQ(ElementAt(lendsNothing, index, kept), held ? element.Get() : nullptr);
        EXPECT_EQ(kept.Get(), held ? element.Get() : nullptr);
    }
}

TEST(Route, PathsInTheOrderAdded)
{
    const CMyUnkPtr<CRouteIm> route = MakeMyUnk<CRouteIm>();
    EXPECT_EQ(route->GetPathCount(), 0u);
    CMyUnkPtr<CPathI> path;
    EXPECT_FALSE(route->GetPath(0, path));

    // The ids differ from the indices, so the path at index 1 can be told by its id 12.
    for (std::uint32_t id : {11u, 12u})
    {
        CMyUnkPtr<CPathIm> added = MakeMyUnk<CPathIm>();
        added->SetID(id);
        route->AddPath(added);
    }
    ASSERT_EQ(route->GetPathCount(), 2u);
    ASSERT_TRUE(route->GetPath(1, path));
    EXPECT_EQ(path->GetID(), 12u);
    // Copying a path onto the pair that already holds it keeps it.
    ASSERT_TRUE(route->GetPath(1, path));
    EXPECT_EQ(path->GetID(), 12u);
    EXPECT_FALSE(route->GetPath(2, path));
    EXPECT_EQ(path->GetID(), 12u); // a refused request leaves the pair alone
}

// The end of one element and the start of the next are the same place, so {3, 1.0} equals {4, 0.0}
// and is not less. This holds for direct neighbours only: between {2, 1.0} and {4, 0.0} lies the
// whole of element 3. Away from the seam the element number decides first, then the fraction.
TEST(PathPosition, SeamAndOrder)
{
    struct Case
    {
        const char* name;
        SPathPosition a;
        SPathPosition b;
        bool equal;
        bool less;
    };
    const Case cases[] = {
        {"end of 3 is start of 4", {3, 1.0}, {4, 0.0}, true, false},
        {"start of 4 is end of 3", {4, 0.0}, {3, 1.0}, true, false},
        {"middle of 3 before start of 4", {3, 0.5}, {4, 0.0}, false, true},
        {"end of 3 before middle of 4", {3, 1.0}, {4, 0.5}, false, true},
        {"end of 2 is no start of 4", {2, 1.0}, {4, 0.0}, false, true},
        {"same element by fraction", {5, 0.25}, {5, 0.75}, false, true},
        {"same point", {5, 0.25}, {5, 0.25}, true, false},
        {"later element after", {6, 0.0}, {5, 0.9}, false, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.a == c.b, c.equal);
        EXPECT_EQ(c.a < c.b, c.less);
        // Less-or-equal has to agree with the other two operators, also across the seam.
        EXPECT_EQ(c.a <= c.b, c.less || c.equal);
    }
}

// A position built without arguments is "none" and sorts behind real ones, even behind the end of
// element 0xFFFFFFFE, so comparisons need no special case for it.
TEST(PathPosition, NoPositionFollowsEveryPosition)
{
    const SPathPosition none;
    EXPECT_TRUE(none.IsNone());
    EXPECT_TRUE(SPathPosition::None() == none);
    EXPECT_FALSE(SPathPosition(0, 0.0).IsNone());
    EXPECT_TRUE(SPathPosition(0xFFFFFFFEu, 1.0) < none);
}

// Overrides nothing, so each call lands in the base class.
class NothingEvaluator : public CAttributeEvalBase
{
};

TEST(AttributeEvalBase, EveryOperationThrowsNotImplemented)
{
    const CMyUnkPtr<CAttributeEvalI> eval = MakeMyUnk<NothingEvaluator>();
    std::uint32_t status = 0;
    CMyUnkPtr<CDirShapeI> shape;
    const CMyUnkPtr<CPathI> path;
    // Checks the message as well as the type. ADD_FAILURE records a missing exception without
    // ending the test, so one run reports each operation that did not throw, with its name from
    // the trace. An exception of an unrelated type is not caught here and fails the test.
    const auto expectNotImplemented = [](auto&& call, const char* name)
    {
        SCOPED_TRACE(name);
        try
        {
            call();
            ADD_FAILURE() << "no exception";
        }
        catch (const std::runtime_error& error)
        {
            EXPECT_STREQ(error.what(), "Not implemented");
        }
    };
    expectNotImplemented([&] { eval->GetDouble(0); }, "GetDouble");
    expectNotImplemented([&] { eval->GetIntWithStatus(0, status); }, "GetIntWithStatus");
    expectNotImplemented([&] { eval->GetInt(0); }, "GetInt");
    expectNotImplemented([&] { eval->GetString(0); }, "GetString");
    expectNotImplemented([&] { eval->GetShape(0, shape); }, "GetShape");
    expectNotImplemented([&] { eval->GetDoubleArray(0); }, "GetDoubleArray");
    expectNotImplemented([&] { eval->GetReservedValue(0); }, "GetReservedValue");
    expectNotImplemented([&] { eval->GetStringArray(0); }, "GetStringArray");
    expectNotImplemented([&] { eval->SetDouble(0, 1.0); }, "SetDouble");
    expectNotImplemented([&] { eval->SetString(0, u"x"); }, "SetString");
    expectNotImplemented([&] { eval->SetPath(path); }, "SetPath");
    expectNotImplemented([&] { eval->Clear(); }, "Clear");
}

} // namespace
