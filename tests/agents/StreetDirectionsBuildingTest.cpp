// The building of street directions from a result tree made in code: the traversal result
// elements each item kind covers (junctions, turns and the spans of edges in travel order), and
// the summary direction, which carries only the route's totals.

#include "agents/StreetDirectionsBuilding.h"

#include "com/ClassIds.h"
#include "com/IRVStreetDirection.h"
#include "com/IRVTraversalResultElement.h"
#include "com/Module.h"
#include "core/CMyUnkWrap.h"
#include "generator/CDirectionsImpl.h"
#include "generator/CRouteItemI.h"
#include "host/ObjectArray.h"
#include "host/geometry/Envelope.h"
#include "host/geometry/Point.h"
#include "platform/com/ClassFactory.h"
#include "route/CPathElementIm.h"
#include "route/CPathIm.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{
// A path of edges in travel order: edge e (traversal row 10 + e, feature 100 + e of source 1)
// runs from source position from[e] to to[e] (percent); junction j has traversal row 20 + j.
CMyUnkPtr<CPathIm> MakePath(const std::vector<std::pair<double, double>>& positions)
{
    // One more junction than edges is added: edge e runs from junction e to junction e + 1. Three
    // edges give junction rows 20 to 23 and edge rows 10 to 12.
    CMyUnkPtr<CPathIm> path = MakeMyUnk<CPathIm>();
    path->SetID(4);
    for (std::uint32_t j = 0; j <= positions.size(); ++j)
    {
        CMyUnkPtr<CPathElementIm> junction = MakeMyUnk<CPathElementIm>();
        junction->SetElementType(kElementKindJunction);
        junction->SetTraversalID(20 + j);
        // Junctions have a source of their own, with object ids from 200, so they cannot be
        // mistaken for edges.
        junction->SetSourceID(2);
        junction->SetSourceOID(200 + j);
        path->AddJunction(junction);
    }
    for (std::uint32_t e = 0; e < positions.size(); ++e)
    {
        CMyUnkPtr<CPathElementIm> edge = MakeMyUnk<CPathElementIm>();
        edge->SetElementType(kElementKindEdge);
        edge->SetTraversalID(10 + e);
        edge->SetSourceID(1);
        edge->SetSourceOID(100 + e);
        // A first position greater than the second means that the edge is travelled against its
        // feature.
        edge->SetSourcePositions(positions[e].first, positions[e].second);
        path->AddElement(edge);
    }
    return path;
}

// The from and to values are edge indices in the path, each with a percentage in travel order.
// From 0 at 25 to 1 at 100 covers edge 0 from a quarter of its feature onwards and edge 1 to its
// end.
CMyUnkPtr<CDirItemI> MakeItem(std::uint32_t kind,
                              std::uint32_t from,
                              double fromPercent,
                              std::uint32_t to,
                              double toPercent)
{
    SDirItemValues values;
    values.kind = kind;
    SDirNetworkValues network;
    network.fromElement = from;
    network.fromPercent = fromPercent;
    network.toElement = to;
    network.toPercent = toPercent;
    // The maneuver has default values and no texts, and the geometry is null: these tests depend
    // only on the kind and the network values.
    return MakeMyUnk<CDirItemImpl>(
        values,
        MakeMyUnk<CDirManeuverInfoImpl>(SDirManeuverValues{}, CMyUnkPtr<CLngTextI>(),
                                        CMyUnkPtr<CLngStringI>()),
        CMyUnkPtr<CDirGeometryInfoI>(), MakeMyUnk<CDirNetworkInfoImpl>(network));
}

class StreetDirectionsBuildingTest : public ::testing::Test
{
  protected:
    // The module must be attached before a direction is created by its class id.
    void SetUp() override { ASSERT_EQ(S_OK, rovadel::com::AttachModule()); }

    static ComPtr<IRVStreetDirectionImpl3> NewDirection()
    {
        ComPtr<IRVStreetDirectionImpl3> direction;
        EXPECT_EQ(S_OK, rovadel::com::CreateRunningObject(rovadel::com::CLSID_RVStreetDirection,
                                                          direction));
        return direction;
    }

    // The elements a direction lists, each as "kind:row[from-to]" (fractions for edges).
    static std::string Elements(IRVStreetDirectionImpl3& direction)
    {
        // Wrapping the raw pointer takes a reference of its own, so the caller's direction is
        // still alive when the temporary goes.
        const auto read = ComPtr<IRVStreetDirectionImpl3>(&direction).As<IRVStreetDirection>();
        std::int32_t count = 0;
        EXPECT_EQ(S_OK, read->get_ResultElementCount(&count));
        std::string text;
        for (std::int32_t i = 0; i < count; ++i)
        {
            ComPtr<IRVTraversalResultElement> element;
            EXPECT_EQ(S_OK, read->get_ResultElement(i, element.Put()));
            std::int32_t row = 0;
            std::int32_t kind = 0;
            double from = 0.0;
            double to = 0.0;
            // Value1 is the traversal row and Value2 the kind, while the text puts the kind first:
            // "1:20" is a junction, "2:10[0.25-1.00]" an edge.
            element->get_Value1(&row);
            element->get_Value2(&kind);
            element->get_Fraction1(&from);
            element->get_Fraction2(&to);
            text += (text.empty() ? "" : " ") + std::to_string(kind) + ":" + std::to_string(row);
            if (kind == kResultElementEdge)
            {
                // A span such as "[0.25-1.00]" takes 11 characters and the terminator, and
                // snprintf never writes past the size it is given.
                char span[32];
                std::snprintf(span, sizeof span, "[%.2f-%.2f]", from, to);
                text += span;
            }
        }
        return text;
    }
};

TEST_F(StreetDirectionsBuildingTest, EdgeAgainstItsDigitisedDirectionFrom30PercentToItsEnd)
{
    // Travel runs from the feature's end (100 %) to its start: 30 % of the way in travel order is
    // at 70 % of the feature.
    const CMyUnkPtr<CPathIm> path = MakePath({{100.0, 0.0}});
    const CMyUnkPtr<CDirItemI> item = MakeItem(kRouteItemOrdinary, 0, 30.0, 0, 100.0);
    SStreetDirectionsBuild build;
    const ComPtr<IRVStreetDirectionImpl3> direction = NewDirection();
    // The build starts without a previous item, so this item counts as the start of the route.
    ASSERT_EQ(S_OK, AddResultElements(build, *path, *item, *direction));
    EXPECT_EQ("2:10[0.70-0.00]", Elements(*direction)) << "no junction before the route's first";
    // The call leaves its item in the build, where the next call looks to decide whether a
    // junction has to come first.
    EXPECT_EQ(item.Get(), build.previousItem.Get());
}

TEST_F(StreetDirectionsBuildingTest, EachItemKindCoversItsElements)
{
    // Three edges along their features; the route's items as the generator orders them.
    const CMyUnkPtr<CPathIm> path = MakePath({{0.0, 100.0}, {0.0, 100.0}, {20.0, 100.0}});
    // The text in what is more than a label: the loop below tests how it begins.
    struct Case
    {
        const char* what;
        CMyUnkPtr<CDirItemI> item;
        const char* elements;
    };
    // The cases form one sequence, as each result depends on the item before it, so they cannot be
    // reordered freely. Percentages refer to the whole feature: on the last edge, which covers 20
    // to 100, 50 gives 0.50 and not the 0.60 halfway along the covered part, and 0 gives 0.20,
    // where the edge begins. In the second case junction 21 between the two edges is listed, but
    // junction 22 at the end is left to the arrival.
    const Case cases[] = {
        {"the route's departure: the junction it starts at",
         MakeItem(kRouteItemDeparture, 0, 25.0, 0, 25.0), "1:20"},
        {"after the route's departure, no junction before the first edge",
         MakeItem(kRouteItemOrdinary, 0, 25.0, 1, 100.0),
         "2:10[0.25-1.00] 1:21 2:11[0.00-1.00]"},
        {"an event adds nothing", MakeItem(kRouteItemEvent, 1, 50.0, 1, 50.0), ""},
        {"an arrival: the junction at the end of its last element",
         MakeItem(kRouteItemArrival, 1, 100.0, 1, 100.0), "1:22"},
        {"a departure that is not the route's first adds nothing",
         MakeItem(kRouteItemDeparture, 2, 0.0, 2, 0.0), ""},
        {"after a departure, no junction before the first edge",
         MakeItem(kRouteItemOrdinary, 2, 0.0, 2, 50.0), "2:12[0.20-0.50]"},
        {"going on on the element the item before ended on: no junction again",
         MakeItem(kRouteItemOrdinary, 2, 50.0, 2, 100.0), "2:12[0.50-1.00]"},
        {"after an arrival its junction is given again",
         MakeItem(kRouteItemOrdinary, 2, 50.0, 2, 100.0), "1:22 2:12[0.50-1.00]"},
    };
    // Shared by all the cases, since it carries the previous item from one to the next.
    SStreetDirectionsBuild build;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The last case does not follow from the one before it, so an arrival at the end of edge 1
        // is put in as the previous item. That edge ends at junction 22, which is therefore listed
        // again before edge 2.
        if (std::string(c.what).starts_with("after an arrival"))
            build.previousItem = MakeItem(kRouteItemArrival, 1, 100.0, 1, 100.0);
        // A new direction for each case, so the text holds only what this one call added.
        const ComPtr<IRVStreetDirectionImpl3> direction = NewDirection();
        ASSERT_EQ(S_OK, AddResultElements(build, *path, *c.item, *direction));
        EXPECT_EQ(c.elements, Elements(*direction));
        // Items that add nothing, such as the event, become the previous item as well.
        EXPECT_EQ(c.item.Get(), build.previousItem.Get());
    }
}

TEST_F(StreetDirectionsBuildingTest, SummaryCarriesTheTotalsAndNothingOfAnItem)
{
    CMyUnkPtr<CDirectionsImpl> directions = MakeMyUnk<CDirectionsImpl>();
    // Length, time and drive time all differ, so two that were swapped would be noticed. They are
    // exact in binary and are passed through unchanged, which allows comparison with EXPECT_EQ.
    directions->SetTotals(1.5, 3.0, 2.5);
    SStreetDirectionsBuild build;
    ComPtr<IRVStreetDirectionImpl> summary;
    ASSERT_EQ(S_OK, BuildSummaryDirection(build, *directions, summary.Put()));
    // Starting at -1 shows that the 0 expected below was really written.
    std::int32_t pathId = -1;
    EXPECT_EQ(S_OK, summary->get_PathID(&pathId));
    EXPECT_EQ(0, pathId);
    const auto read = summary.As<IRVStreetDirection>();
    double value = 0.0;
    read->get_Length(&value);
    EXPECT_EQ(1.5, value);
    read->get_CumulativeLength(&value);
    // The summary stands for the whole route, so its cumulative length is the total as well.
    EXPECT_EQ(1.5, value);
    read->get_Time(&value);
    EXPECT_EQ(3.0, value);
    read->get_DriveTime(&value);
    EXPECT_EQ(2.5, value);
    ComPtr<rovadel::host::IPoint> point;
    read->get_ManeuverPoint(point.Put());
    // The getter leaves a null point: a summary belongs to no place on the route.
    EXPECT_FALSE(point);
    std::int32_t type = -1;
    read->get_ManeuverType(&type);
    EXPECT_EQ(0, type);
    // The variable still holds the 2.5 of the drive time, so the 0 must come from this call.
    read->get_TurnAngle(&value);
    EXPECT_EQ(0.0, value);
    ComPtr<rovadel::host::IObjectArray> events;
    read->get_Events(events.Put());
    // No events means a null array, not an empty one, so a reader must check the pointer before
    // counting.
    EXPECT_FALSE(events);
    std::int32_t elements = -1;
    EXPECT_EQ(S_OK, read->get_ResultElementCount(&elements));
    EXPECT_EQ(0, elements);
    ComPtr<rovadel::host::IEnvelope> envelope;
    // Unlike the point and the events, the envelope is an object even when nothing was set, and it
    // is used on the next lines, hence the ASSERT.
    ASSERT_EQ(S_OK, read->get_Envelope(envelope.Put()));
    VARIANT_BOOL empty = VARIANT_FALSE;
    envelope->get_IsEmpty(&empty);
    EXPECT_EQ(VARIANT_TRUE, empty) << "the unset extent";
}
} // namespace
