// The fill of one route's directions over an ASCII-map path: items and their stop indexes, where
// the stops' times and lengths go, events, lengths in the output's units, times from the trip
// plan, geometry by mode and network, cancellation and the route totals.

#include "OutputTestSupport.h"
#include "com/NameTables.h"
#include "generator/CDirGeneratorI.h"
#include "generator/CDirStopIm.h"
#include "generator/CDirectionsImpl.h"
#include "generator/CGenericBrkI.h"
#include "generator/CTripPlan.h"
#include "route/TurnGeometry.h"
#include "support/generator/MapRoute.h"
#include "support/network/NetworkBuilder.h"

#include <deque>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

namespace
{

using output_test::Item;
using output_test::Strings;
using output_test::TextWorld;
using rovadel::test::MapRoute;
using rovadel::test::NetworkBuilder;
using rovadel::test::Tags;

// a-b-c eastward, then c-d south (a right turn at c), then d-e east (a left turn at d); 100 m
// each. The walk "abc|de" has its stops at a, c and e.
constexpr const char* kMap = R"(
a---b---c
        |
        |
        |
        d---e
)";

// Builds the attribute XML for the map network. NAME and LENGTH are always declared, while TIME
// and SHAPE are optional so that a test can fill directions over a network that lacks either.
std::string NetworkWith(bool time, bool shape)
{
    std::string children = R"(<Attributes><Attribute name="NAME" origin="source.Name"/>)"
                           R"(<Attribute name="LENGTH"/>)";
    if (time)
        children += R"(<Attribute name="TIME"/>)";
    if (shape)
        children += R"(<Attribute name="SHAPE"/>)";
    return children + "</Attributes>";
}

// A cancel source that turns itself on after a set number of polls. Each IsCancelled call uses up
// one answer, and the progress calls do nothing, so only polling brings the cancellation nearer.
class Breaker : public CGenericBrkI
{
  public:
    explicit Breaker(int answersBeforeCancel) : m_left(answersBeforeCancel) {}
    // The test comes before the decrement. With a start value of 3 the calls see 3, 2 and 1 and
    // return false, then the fourth sees 0 and returns true. A start value of 0 cancels at the
    // first poll.
    bool IsCancelled() override { return m_left-- <= 0; }
    void StartProgress(std::int32_t, std::int32_t, std::int32_t) override {}
    void SetProgressMessage(const char16_t*) override {}
    void StepProgress() override {}

  private:
    int m_left;
};

// The output over the map route, its stops (service Attr_ 100, 200 and 300 s, extra lengths 0.5,
// 0.25 and 0.125 miles, locations at their letters) and the trip plan of the path.
struct FillWorld
{
    explicit FillWorld(bool time = true, bool shape = true)
    {
        net.Map(kMap, 25.0);
        net.Way("abc", Tags().Name(u"Main Street"));
        net.Way("cd", Tags().Name(u"Down Road"));
        net.Way("de", Tags().Name(u"Low Street"));
        // The route is built from the finished network, so the map and all the named ways have to
        // be in place first. That is why the member is an optional filled here and not in an
        // initializer.
        route.emplace(net, NetworkWith(time, shape));
        // The letters give four elements: 0 is a-b, 1 is b-c, 2 is c-d and 3 is d-e. The item
        // positions in the tests are pairs of such an element index and a fraction along it.
        path = route->Walk("abc|de");
        network = CMyUnkPtr<CDirectionsNetworkI>(route->NetworkPtr());
        CMyUnkPtr<CDirStopsCollI> stops;
        path->GetStops(stops);
        const double services[] = {100.0, 200.0, 300.0};
        const double extras[] = {0.5, 0.25, 0.125};
        const SPointF64 places[] = {{0.0, 100.0}, {200.0, 100.0}, {300.0, 0.0}};
        for (std::uint32_t i = 0; i < 3; ++i)
        {
            CMyUnkPtr<CDirStopI> stop;
            stops->GetItem(i, stop);
            stop->SetValue(kStopValueService, &services[i]);
            stop->SetExtraLength(&extras[i]);
            stop->SetLocation(&places[i]);
        }
        // These two templates are the only texts registered here. The summary one yields the
        // "summary" string that the mode 5 case expects.
        text.Resource(kFormattingGroupSummary, kResourceKeyGeneral, u"{summary}")
            .Resource(kFormattingGroupManeuver, kResourceKeyDrive, u"{drive}");
        factory = text.Factory(network);
        output->ConfigureAttributes(network, CMyUnkPtr<CDirConfigStyleI>(text.style));
        output->ConfigureSummaryTexts(factory, CMyUnkPtr<CDirConfigStyleI>(text.style),
                                      CMyUnkPtr<CDirConfigResourceI>(text.language), 1);
        output->ConfigureStopTexts(factory, CMyUnkPtr<CDirConfigStyleI>(text.style));
        output->ConfigureManeuverTexts(factory, CMyUnkPtr<CDirConfigStyleI>(text.style));
        output->SetRoadGroup(MakeMyUnk<CRoadGroupHlp>(network));
        output->SetNetwork(network);
        output->SetParameters(&parameters);
        output->SetLengthUnits(kLengthUnitMile);
        CTripPlanner planner;
        // Planning comes after the loop that sets the stops' values because the services enter the
        // planned times. A test that changes a stop's time afterwards has to plan again.
        planner.Plan(*stops, *path, *network, parameters, plan);
    }

    // The local pointers are released on return. The reference stays usable because the path's own
    // collection still holds the stop, so changes made through it are seen by a later plan or
    // fill.
    CDirStopI& Stop(std::uint32_t i) const
    {
        CMyUnkPtr<CDirStopsCollI> stops;
        path->GetStops(stops);
        CMyUnkPtr<CDirStopI> stop;
        stops->GetItem(i, stop);
        return *stop;
    }
    // Reads LENGTH straight from the network as the expected value, in miles, which is why tests
    // add the stops' extra lengths to it unconverted. The lookup result can be ignored since
    // NetworkWith declares LENGTH in every case.
    double Length(std::uint32_t element) const
    {
        std::uint32_t a = 0;
        network->FindAttribute(u"LENGTH", a);
        return network->GetDoubleValue(element, a);
    }
    // Gives the element's TIME in seconds, so tests divide by 60 to compare with the items'
    // minutes. TIME may be left out of the network, and then the result is 0.
    double Seconds(std::uint32_t element) const
    {
        std::uint32_t a = 0;
        return network->FindAttribute(u"TIME", a) ? network->GetDoubleValue(element, a) : 0.0;
    }

    // Appends an item to the collection that Fill passes on, so the order of the calls is the
    // order of the route. The returned reference lets a test attach data to the item before the
    // fill.
    Item& Add(std::uint32_t kind, SPathPosition position, std::uint32_t code)
    {
        added.emplace_back(kind, position, code);
        items->Items().Add(CMyUnkPtr<CRouteItemI>(added.back().item));
        return added.back();
    }
    // Departure at a, a turn on the second element, arrival at c, departure at c, a turn on the
    // fourth element, arrival at e.
    void AddTwoLegs()
    {
        Add(kRouteItemDeparture, {0, 0.0}, kItemCodeDeparture);
        Add(kRouteItemOrdinary, {1, 0.0}, kItemCodeTurn);
        // The arrival lies at the end of element 1 and the next departure at the start of element
        // 2. Both are the point c, so the arrival covers no road and shows only what the stop
        // itself adds.
        Add(kRouteItemArrival, {1, 1.0}, kItemCodeArrival);
        Add(kRouteItemDeparture, {2, 0.0}, kItemCodeDeparture);
        Add(kRouteItemOrdinary, {3, 0.0}, kItemCodeTurn);
        Add(kRouteItemArrival, {3, 1.0}, kItemCodeArrival);
    }

    // Runs the output over the world's path, items and current plan. Tests may replace the plan
    // beforehand. The returned pointer is empty when the breaker cancels, so a test that passes
    // one must check it before use.
    CMyUnkPtr<CDirectionsI> Fill(std::uint32_t mode = kGenModeStandard,
                                 CGenericBrkI* breaker = nullptr)
    {
        CMyUnkPtr<CDirectionsI> directions;
        output->Fill(CMyUnkPtr<CPathI>(path), CMyUnkPtr<CItemsCollectionI>(items), plan,
                     CMyUnkPtr<CStringCache>(), mode, breaker, directions);
        return directions;
    }

    NetworkBuilder net;
    std::optional<MapRoute> route;
    CMyUnkPtr<CPathIm> path;
    CMyUnkPtr<CDirectionsNetworkI> network;
    TextWorld text;
    CMyUnkPtr<CLngTextGenFactoryI> factory;
    SGeneratorParameters parameters;
    CMyUnkPtr<CDirOutput> output = MakeMyUnk<CDirOutput>();
    CMyUnkPtr<CTripPlan> plan;
    CMyUnkPtr<CItemsCollectionImpl> items = MakeMyUnk<CItemsCollectionImpl>();
    // A deque keeps references to its elements valid when more are added at the end. With a
    // vector, the reference returned by Add could dangle after the next Add.
    std::deque<Item> added;
};

// A plain copy of what one directions item reports, so that tests can compare fields by index. The
// has... flags and pointSet hold the getters' return values, which tell a missing value from a
// zero one.
struct ItemView
{
    std::uint32_t stopIndex = 0;
    std::uint32_t kind = 0;
    double length = 0.0;
    double cumulative = 0.0;
    double minutes = 0.0;
    double driveMinutes = 0.0;
    std::uint32_t subItems = 0;
    std::uint32_t maneuverType = 0;
    bool pointSet = false;
    SPointF64 point;
    bool hasGeometry = false;
    bool hasNetworkInfo = false;
    bool hasStartTime = false;
    CMyDateTime startTime;
};

// Reads every item through its public getters into a view, in route order. Maneuver info is
// expected on each item whatever the mode or network, even where the maneuver point is not set.
std::vector<ItemView> ItemsOf(const CMyUnkPtr<CDirectionsI>& directions)
{
    std::vector<ItemView> views;
    std::uint32_t count = 0;
    directions->GetItemCount(count);
    for (std::uint32_t i = 0; i < count; ++i)
    {
        CMyUnkPtr<CDirItemI> item;
        directions->GetItem(static_cast<std::int32_t>(i), item);
        ItemView view;
        item->GetStopIndex(view.stopIndex);
        item->GetType(view.kind);
        item->GetLength(view.length);
        item->GetCumulativeLength(view.cumulative);
        item->GetTime(view.minutes);
        item->GetDriveTime(view.driveMinutes);
        item->GetSubItemCount(view.subItems);
        CMyUnkPtr<CDirManeuverInfoI> maneuver;
        EXPECT_TRUE(item->GetManeuverInfo(maneuver));
        maneuver->GetManeuverType(view.maneuverType);
        view.pointSet = maneuver->GetManeuverPoint(view.point);
        CMyUnkPtr<CDirGeometryInfoI> geometry;
        view.hasGeometry = item->GetGeometryInfo(geometry);
        CMyUnkPtr<CDirNetworkInfoI> info;
        view.hasNetworkInfo = item->GetNetworkInfo(info);
        view.hasStartTime = item->GetStartTime(view.startTime);
        views.push_back(view);
    }
    return views;
}

// The reported maneuver type is the enumerator's value plus one, so an enumerator equal to 5 is
// expected as 6. Comparing with the bare enumerator would be off by one.
constexpr std::uint32_t Type(tovuDirectionsManeuverType type)
{
    return static_cast<std::uint32_t>(type) + 1;
}

// Each stop's service and extra length must be counted in exactly one item. The first stop's go to
// its departure and the later stops' to their arrivals. The stop index changes at the departure
// from c, so the arrival at c still belongs to leg 0.
TEST(OutputFill, StopIndexesAndTheStopsOwnTimeAndLengthCountedOnce)
{
    FillWorld world;
    world.AddTwoLegs();
    const std::vector<ItemView> items = ItemsOf(world.Fill());
    ASSERT_EQ(items.size(), 6u);
    const struct
    {
        std::uint32_t stopIndex;
        double miles;
        double seconds;
    } expected[] = {
        {0, world.Length(0) + 0.5, world.Seconds(0) + 100.0},
        {0, world.Length(1), world.Seconds(1)},
        {0, 0.25, 200.0},
        {1, world.Length(2), world.Seconds(2)},
        {1, world.Length(3), world.Seconds(3)},
        {1, 0.125, 300.0},
    };
    // An item's cumulative length is the distance before it, without its own length. The sum is
    // therefore compared first and increased afterwards: item 0 expects 0 and item 1 expects the
    // length of element 0 plus 0.5.
    double cumulative = 0.0;
    for (std::size_t i = 0; i < items.size(); ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(items[i].stopIndex, expected[i].stopIndex);
        EXPECT_NEAR(items[i].length, expected[i].miles, 1e-12);
        EXPECT_NEAR(items[i].cumulative, cumulative, 1e-12);
        EXPECT_NEAR(items[i].minutes, expected[i].seconds / 60.0, 1e-9);
        cumulative += expected[i].miles;
    }
    // Guards against an empty proof: if the network gave zero lengths or times, the comparisons
    // above would hold for the road part without testing it.
    EXPECT_GT(world.Length(0), 0.0);
    EXPECT_GT(world.Seconds(0), 0.0);
    // The departure at the second stop gets nothing of it.
    EXPECT_NEAR(items[3].driveMinutes, items[3].minutes, 1e-12);
}

TEST(OutputFill, TheEdgeCasesOfOneRoute)
{
    using Check = std::function<void(FillWorld&, const CMyUnkPtr<CDirectionsI>&)>;
    // One row of the table: arrange adds the items, mode selects the fill and check inspects the
    // result. The two network flags come last with defaults, so only rows that drop TIME or SHAPE
    // need to name them.
    struct Case
    {
        const char* what;
        std::function<void(FillWorld&)> arrange;
        std::uint32_t mode;
        Check check;
        bool time = true;
        bool shape = true;
    };
    const Case cases[] = {
        {"an event after an item is a sub-item of it",
         [](FillWorld& w)
         {
             w.Add(kRouteItemDeparture, {0, 0.0}, kItemCodeDeparture);
             w.Add(kRouteItemEvent, {0, 0.5}, kItemCodeEvent);
             w.Add(kRouteItemArrival, {3, 1.0}, kItemCodeArrival);
         },
         kGenModeStandard,
         [](FillWorld& w, const CMyUnkPtr<CDirectionsI>& d)
         {
             const std::vector<ItemView> items = ItemsOf(d);
             ASSERT_EQ(items.size(), 2u);
             EXPECT_EQ(items[0].subItems, 1u);
             // The departure's stretch ends at the arrival, not at the event.
             EXPECT_NEAR(items[0].length,
                         w.Length(0) + w.Length(1) + w.Length(2) + w.Length(3) + 0.5, 1e-12);
             CMyUnkPtr<CDirItemI> first;
             d->GetItem(0, first);
             CMyUnkPtr<CDirSubItemI> event;
             first->GetSubItem(0, event);
             SPointF64 point;
             event->GetPoint(point);
             // Element 0 runs from a at (0, 100) to b at (100, 100), so the fraction 0.5 puts the
             // event at (50, 100).
             EXPECT_NEAR(point.x, 50.0, 1e-6);
             EXPECT_NEAR(point.y, 100.0, 1e-6);
             EXPECT_EQ(event->GetElementIndex(), 0u);
             EXPECT_EQ(event->GetFraction(), 0.5);
         }},
        {"an event as the very first item is an ordinary item",
         [](FillWorld& w)
         {
             w.Add(kRouteItemEvent, {0, 0.0}, kItemCodeEvent);
             w.Add(kRouteItemArrival, {3, 1.0}, kItemCodeArrival);
         },
         kGenModeStandard,
         [](FillWorld&, const CMyUnkPtr<CDirectionsI>& d)
         {
             const std::vector<ItemView> items = ItemsOf(d);
             ASSERT_EQ(items.size(), 2u);
             // There is no earlier item to attach the event to, so it becomes an item itself and
             // keeps its event kind, with no maneuver type known for it.
             EXPECT_EQ(items[0].kind, kRouteItemEvent);
             EXPECT_EQ(items[0].subItems, 0u);
             EXPECT_EQ(items[0].maneuverType, Type(tovuDMTUnknown));
         }},
        {"a zero-length item does not move the start of the turn's look-back",
         [](FillWorld& w)
         {
             w.Add(kRouteItemDeparture, {0, 0.0}, kItemCodeDeparture);
             w.Add(kRouteItemOrdinary, {1, 0.0}, kItemCodeTurn);
             w.Add(kRouteItemOrdinary, {2, 0.0}, kItemCodeTurn);
             w.Add(kRouteItemOrdinary, {2, 0.0}, kItemCodeTurn);
             w.Add(kRouteItemArrival, {3, 1.0}, kItemCodeArrival);
         },
         kGenModeStandard,
         [](FillWorld&, const CMyUnkPtr<CDirectionsI>& d)
         {
             const std::vector<ItemView> items = ItemsOf(d);
             ASSERT_EQ(items.size(), 5u);
             // Items 2 and 3 share the position at the start of element 2, so the stretch between
             // them is empty. Looking back only to item 2 would give no incoming direction for the
             // turn at item 3.
             EXPECT_EQ(items[2].length, 0.0);
             EXPECT_EQ(items[2].driveMinutes, 0.0);
             // The right turn at c is seen from the stretch before the empty item.
             EXPECT_EQ(items[3].maneuverType, Type(tovuDMTTurnRight));
         }},
        {"mode 4: no geometry, no maneuver point, no route extent",
         [](FillWorld& w) { w.AddTwoLegs(); }, kGenModeInstructionsOnly,
         [](FillWorld&, const CMyUnkPtr<CDirectionsI>& d)
         {
             const std::vector<ItemView> items = ItemsOf(d);
             ASSERT_EQ(items.size(), 6u);
             for (const ItemView& item : items)
             {
                 EXPECT_FALSE(item.hasGeometry);
                 EXPECT_FALSE(item.pointSet);
             }
             // Leaving out the geometry does not cost the departure its maneuver type, which is
             // still reported in this mode.
             EXPECT_EQ(items[0].maneuverType, Type(tovuDMTDepart));
             SEnvelopeF64 extent;
             // With no extent the call returns false and the rectangle reads as inverted: left 1
             // lies beyond right 0 and bottom 1 above top 0. Code that ignores the result would
             // get these values.
             EXPECT_FALSE(d->GetExtent(extent));
             EXPECT_EQ(extent.left, 1.0);
             EXPECT_EQ(extent.top, 0.0);
             EXPECT_EQ(extent.right, 0.0);
             EXPECT_EQ(extent.bottom, 1.0);
         }},
        {"mode 5: no items, but totals and summary", [](FillWorld& w) { w.AddTwoLegs(); },
         kGenModeSummaryOnly,
         [](FillWorld& w, const CMyUnkPtr<CDirectionsI>& d)
         {
             // Starting at 1 makes the check meaningful, because the 0 must have been written by
             // the call.
             std::uint32_t count = 1;
             d->GetItemCount(count);
             EXPECT_EQ(count, 0u);
             double length = 0.0;
             d->GetTotalLength(length);
             // The 0.875 is the sum of the three extra lengths, 0.5 + 0.25 + 0.125. Totals do not
             // depend on items being produced.
             EXPECT_NEAR(length, w.Length(0) + w.Length(1) + w.Length(2) + w.Length(3) + 0.875,
                         1e-12);
             double drive = 0.0;
             d->GetTotalDriveTime(drive);
             // Drive time covers the four elements only. The 600 s of service at the three stops
             // must not appear in it.
             EXPECT_NEAR(drive, (w.Seconds(0) + w.Seconds(1) + w.Seconds(2) + w.Seconds(3)) / 60.0,
                         1e-9);
             CMyUnkPtr<CLngTextI> texts;
             d->GetTexts(texts);
             EXPECT_EQ(Strings(texts),
                       (std::vector<std::pair<std::string, std::uint32_t>>{{"summary", 5}}));
             std::uint32_t mode = 0;
             d->GetMode(mode);
             EXPECT_EQ(mode, kGenModeSummaryOnly);
         }},
        {"a network without TIME: no drive times, stops keep their times",
         [](FillWorld& w) { w.AddTwoLegs(); }, kGenModeStandard,
         [](FillWorld&, const CMyUnkPtr<CDirectionsI>& d)
         {
             const std::vector<ItemView> items = ItemsOf(d);
             ASSERT_EQ(items.size(), 6u);
             for (const ItemView& item : items)
                 EXPECT_EQ(item.driveMinutes, 0.0);
             // Without TIME only the service is left: 100 s at a gives about 1.67 minutes and 200
             // s at c about 3.33. The turn at item 1 has no stop to draw on and stays at 0.
             EXPECT_NEAR(items[0].minutes, 100.0 / 60.0, 1e-12);
             EXPECT_NEAR(items[2].minutes, 200.0 / 60.0, 1e-12);
             EXPECT_EQ(items[1].minutes, 0.0);
         },
         false, true},
        {"a network without SHAPE: stop points from the stops; a point nothing gave is not set",
         [](FillWorld& w) { w.AddTwoLegs(); }, kGenModeStandard,
         [](FillWorld&, const CMyUnkPtr<CDirectionsI>& d)
         {
             const std::vector<ItemView> items = ItemsOf(d);
             ASSERT_EQ(items.size(), 6u);
             // The departure takes its geometry from the location set on its stop, while the turn
             // at item 1 has neither a shape nor a stop and so reports none.
             EXPECT_TRUE(items[0].hasGeometry);
             EXPECT_TRUE(items[0].pointSet);
             EXPECT_EQ(items[2].point.x, 200.0);
             EXPECT_FALSE(items[1].hasGeometry);
             // A point neither a shape nor a stop gave is not reported as set.
             EXPECT_FALSE(items[1].pointSet);
             SEnvelopeF64 extent;
             EXPECT_TRUE(d->GetExtent(extent));
             // The stops alone span the extent here, from a at x = 0 to e at x = 300.
             EXPECT_EQ(extent.left, 0.0);
             EXPECT_EQ(extent.right, 300.0);
         },
         true, false},
        {"a route extent from the stops and the items' shapes",
         [](FillWorld& w) { w.AddTwoLegs(); }, kGenModeStandard,
         [](FillWorld&, const CMyUnkPtr<CDirectionsI>& d)
         {
             const std::vector<ItemView> items = ItemsOf(d);
             ASSERT_EQ(items.size(), 6u);
             EXPECT_TRUE(items[1].pointSet);
             // Item 1 starts at element 1, which is b at (100, 100). No stop lies there, so the
             // point can only come from the shape.
             EXPECT_NEAR(items[1].point.x, 100.0, 1e-6);
             EXPECT_NEAR(items[1].point.y, 100.0, 1e-6);
             EXPECT_TRUE(items[1].hasNetworkInfo);
             SEnvelopeF64 extent;
             EXPECT_TRUE(d->GetExtent(extent));
             EXPECT_NEAR(extent.left, 0.0, 1e-6);
             EXPECT_NEAR(extent.top, 100.0, 1e-6);
             EXPECT_NEAR(extent.right, 300.0, 1e-6);
             EXPECT_NEAR(extent.bottom, 0.0, 1e-6);
         }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Each case gets its own world, since items pile up in the collection and would otherwise
        // carry over to the next fill.
        FillWorld world(c.time, c.shape);
        c.arrange(world);
        const CMyUnkPtr<CDirectionsI> directions = world.Fill(c.mode);
        ASSERT_TRUE(directions);
        // A failed ASSERT inside a check leaves only that lambda, so the remaining cases still
        // run. The ASSERT on the directions pointer above ends the whole test.
        c.check(world, directions);
    }
}

TEST(OutputFill, APathWithoutElementsMeasuresNothing)
{
    FillWorld world;
    CMyUnkPtr<CDirStopsCollI> stops;
    world.path->GetStops(stops);
    // The empty path shares the world's stops but has no elements, so stop data can still be found
    // while every position points at an element that does not exist.
    CMyUnkPtr<CPathIm> empty = MakeMyUnk<CPathIm>();
    empty->SetStops(stops);
    world.Add(kRouteItemDeparture, {0, 0.0}, kItemCodeDeparture);
    world.Add(kRouteItemOrdinary, {0, 0.0}, kItemCodeTurn);
    world.Add(kRouteItemArrival, {0, 0.0}, kItemCodeArrival);
    CMyUnkPtr<CDirectionsI> directions;
    world.output->Fill(CMyUnkPtr<CPathI>(empty), CMyUnkPtr<CItemsCollectionI>(world.items),
                       world.plan, CMyUnkPtr<CStringCache>(), kGenModeStandard, nullptr,
                       directions);
    ASSERT_TRUE(directions);
    const std::vector<ItemView> items = ItemsOf(directions);
    ASSERT_EQ(items.size(), 3u);
    // The departure still gets its stop's extra length of 0.5, yet the route total checked below
    // is 0. The total is not a plain sum of the items here.
    EXPECT_NEAR(items[0].length, 0.5, 1e-12);
    EXPECT_EQ(items[1].length, 0.0);
    // With no element to locate it by, the turn gets the all-ones index as a mark for no stop. It
    // must not be used to index the stops.
    EXPECT_EQ(items[1].stopIndex, 0xFFFFFFFFu);
    EXPECT_FALSE(items[1].hasNetworkInfo);
    double total = 1.0;
    directions->GetTotalLength(total);
    EXPECT_EQ(total, 0.0);
}

TEST(OutputFill, CancellationInsideTheItemLoopLeavesTheOutPairEmpty)
{
    FillWorld world;
    world.AddTwoLegs();
    // Three polls pass and the fourth cancels, which falls inside the loop over the six items. The
    // caller must get an empty pointer and not directions filled halfway.
    Breaker breaker(3);
    EXPECT_FALSE(world.Fill(kGenModeStandard, &breaker));
}

TEST(OutputFill, LengthsInTheOutputsUnits)
{
    FillWorld world;
    const struct
    {
        // The last row is a unit code that is not one of the named ones, and its length comes back
        // unchanged, as for miles.
        std::uint32_t units;
        double perMile;
    } cases[] = {
        {kLengthUnitMile, 1.0},
        {kLengthUnitKilometer, 1.60933},
        {kLengthUnitMeter, 1609.33},
        {kLengthUnitFoot, 5280.0},
        {kLengthUnitYard, 1760.0},
        {kLengthUnitNauticalMile, 1609.33 / 1853.0},
        {17, 1.0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.units);
        world.output->SetLengthUnits(c.units);
        EXPECT_NEAR(world.output->ConvertLength(1.0), c.perMile, 1e-9);
    }
    // The loop leaves the output on unit 17, so the unit is set again before the fill. The item
    // lengths must pass through the same conversion as ConvertLength.
    world.output->SetLengthUnits(kLengthUnitMeter);
    world.AddTwoLegs();
    const std::vector<ItemView> items = ItemsOf(world.Fill());
    ASSERT_EQ(items.size(), 6u);
    EXPECT_NEAR(items[1].length, world.Length(1) * 1609.33, 1e-9);
}

// A plan made by hand: stop records, and time entries at the start of each element.
CMyUnkPtr<CTripPlan> HandPlan(const std::vector<STripStopRecord>& stops,
                              const std::vector<STripTimeEntry>& entries)
{
    CMyUnkPtr<CTripPlan> plan = MakeMyUnk<CTripPlan>();
    for (const STripStopRecord& stop : stops)
        plan->stopRecords.Add(stop);
    for (const STripTimeEntry& entry : entries)
        plan->timeEntries.Add(entry);
    // Marks the plan's times as usable. The tests that expect start times from a hand-made plan
    // rely on it.
    plan->startTimeKnown = 1;
    return plan;
}

// Arrival and service are given in days, so 0.25 means six hours. The offset is passed as a whole
// date value because it can also be marked unset.
STripStopRecord StopRecord(double arrival, double service, CMyDateTime offset)
{
    return STripStopRecord{CMyDateTime{arrival}, CMyDateTime{service}, offset};
}

TEST(OutputFill, TotalTimeCountsRealTimeAcrossTimeZones)
{
    FillWorld world;
    world.AddTwoLegs();
    // In local time the route lasts 0.5 day, or 12 hours. The start at offset +2 h is 22:00 UTC
    // the day before and the end at offset -1 h is 13:00 UTC, which makes 15 hours or 900 minutes.
    world.plan = HandPlan({StopRecord(0.0, 0.0, CMyDateTime{2.0 / 24.0}),
                           StopRecord(0.25, 0.0, CMyDateTime{0.0}),
                           StopRecord(0.5, 0.0, CMyDateTime{-1.0 / 24.0})},
                          {});
    const CMyUnkPtr<CDirectionsI> directions = world.Fill();
    double minutes = 0.0;
    directions->GetTotalTime(minutes);
    EXPECT_NEAR(minutes, 900.0, 1e-6);
    CMyDateTime start;
    CMyDateTime offset;
    EXPECT_TRUE(directions->GetStartTime(start));
    // The offset enters the total only. The reported start stays the local time of the stop
    // record.
    EXPECT_EQ(start.date, 0.0);
    EXPECT_TRUE(directions->GetEndUTCOffset(offset));
    EXPECT_NEAR(offset.date, -1.0 / 24.0, 1e-15);
}

TEST(OutputFill, ARestItemLastsTheRestWhateverTimeSays)
{
    FillWorld world;
    world.Add(kRouteItemDeparture, {0, 0.0}, kItemCodeDeparture);
    world.Add(kRouteItemRestBreak, {1, 0.0}, kItemCodeSchedule);
    world.Add(kRouteItemArrival, {3, 1.0}, kItemCodeArrival);
    STripTimeEntry rest;
    rest.position = SPathPosition{1, 0.0};
    rest.arrival = CMyDateTime{0.5};
    // A dwell of 1/96 day is 15 minutes, the value expected as the item's time below.
    rest.dwell = CMyDateTime{1.0 / 96.0};
    STripTimeEntry end;
    end.position = SPathPosition{3, 1.0};
    end.arrival = CMyDateTime{0.6};
    end.dwell = CMyDateTime{0.0};
    // The unset mark on the offsets says that no time zone is known for these stops. The rest
    // entry has the same position as the rest item, which is how its times reach it.
    world.plan = HandPlan({StopRecord(0.4, 0.0, CMyDateTime{0.0, kDirTimeUnset}),
                           StopRecord(0.5, 0.0, CMyDateTime{0.0, kDirTimeUnset}),
                           StopRecord(0.6, 0.0, CMyDateTime{0.0, kDirTimeUnset})},
                          {rest, end});
    const std::vector<ItemView> items = ItemsOf(world.Fill());
    ASSERT_EQ(items.size(), 3u);
    EXPECT_NEAR(items[1].minutes, 15.0, 1e-6);
    // The rest item also covers the road to the arrival, elements 1 to 3. That shows in its drive
    // time but does not change its 15 minutes.
    EXPECT_NEAR(items[1].driveMinutes,
                (world.Seconds(1) + world.Seconds(2) + world.Seconds(3)) / 60.0, 1e-9);
    EXPECT_TRUE(items[1].hasStartTime);
    EXPECT_EQ(items[1].startTime.date, 0.5);
}

TEST(OutputFill, AStopItemBeyondTheStopRecordsHasNoTimesInsteadOfTheEpochMarkedSet)
{
    FillWorld world;
    world.AddTwoLegs();
    // The plan has one record for three stops, so only the departure at a can take its time from
    // it. A missing record must leave the time unset, because a zero date would look like a real
    // one.
    world.plan = HandPlan({StopRecord(0.25, 0.0, CMyDateTime{0.0})}, {});
    const std::vector<ItemView> items = ItemsOf(world.Fill());
    ASSERT_EQ(items.size(), 6u);
    EXPECT_TRUE(items[0].hasStartTime);
    EXPECT_EQ(items[0].startTime.date, 0.25);
    // The arrival at c and everything at stops after it have no record.
    EXPECT_FALSE(items[2].hasStartTime);
    EXPECT_FALSE(items[3].hasStartTime);
    EXPECT_FALSE(items[5].hasStartTime);
}

TEST(OutputFill, APlanWithoutStopRecordsLeavesStartEndAndTotalTimeUnsetInsteadOfReadingPastIt)
{
    FillWorld world;
    world.AddTwoLegs();
    // An event at a stop whose record would be read.
    Item& event = world.Add(kRouteItemEvent, {3, 1.0}, kItemCodeEvent);
    event.Data(36, 1.0);
    world.plan = HandPlan({}, {});
    const CMyUnkPtr<CDirectionsI> directions = world.Fill();
    ASSERT_TRUE(directions);
    CMyDateTime time;
    EXPECT_FALSE(directions->GetStartTime(time));
    EXPECT_FALSE(directions->GetEndTime(time));
    // The nonzero start value shows that the call itself writes 0 when no times exist.
    double minutes = 1.0;
    directions->GetTotalTime(minutes);
    EXPECT_EQ(minutes, 0.0);
    CMyUnkPtr<CDirItemI> last;
    directions->GetItem(5, last);
    CMyUnkPtr<CDirSubItemI> sub;
    last->GetSubItem(0, sub);
    ASSERT_TRUE(sub);
    EXPECT_FALSE(sub->GetArrivalTime(time));
}

TEST(OutputFill, ThePlannedTimesReachTheItemsWhenTheStartTimeIsKnown)
{
    FillWorld world;
    const CMyDateTime departure{45000.375};
    world.Stop(0).SetArriveTime(&departure);
    CMyUnkPtr<CDirStopsCollI> stops;
    world.path->GetStops(stops);
    CTripPlanner planner;
    // The constructor has already planned, but before the arrival time was set. Without this
    // second run the plan would still have no known start time.
    planner.Plan(*stops, *world.path, *world.network, world.parameters, world.plan);
    world.AddTwoLegs();
    const std::vector<ItemView> items = ItemsOf(world.Fill());
    ASSERT_EQ(items.size(), 6u);
    EXPECT_TRUE(items[0].hasStartTime);
    EXPECT_EQ(items[0].startTime.date, 45000.375);
    // Leaving c: its arrival plus its service.
    EXPECT_NEAR(items[3].startTime.date,
                45000.375 + (100.0 + world.Seconds(0) + world.Seconds(1) + 200.0) / 86400.0, 1e-9);

    // The same route without an arrival time at the first stop: the constructor's plan then has
    // durations but no known start, and no item may report a start time.
    FillWorld unknown;
    unknown.AddTwoLegs();
    for (const ItemView& item : ItemsOf(unknown.Fill()))
        EXPECT_FALSE(item.hasStartTime);
}

} // namespace
