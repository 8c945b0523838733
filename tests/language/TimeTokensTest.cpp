// The time, date, duration, day-number, stop-arrival and time-zone tokens, generated for
// hand-made items over a planned trip in the thread's locale.

#include "FactoryTestSupport.h"
#include "config/CDirConfigTokenI.h"
#include "generator/CRecognitionDataI.h"
#include "generator/RecognitionAttributes.h"
#include "generator/RecognitionData.h"
#include "language/CMeasureFormaterFactory.h"
#include "support/core/ScopedThreadLocale.h"
#include "support/generator/TripBuilder.h"
#include "support/language/FakeFormattingConfig.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <stdexcept>
#include <string>

namespace
{

using factory_test::Compile;
using factory_test::FactoryWorld;
using rovadel::test::FakeFormatting;
using rovadel::test::FakeUnit;
using rovadel::test::OleDate;
using rovadel::test::ScopedThreadLocale;
using rovadel::test::TripBuilder;

// Durations are written as whole seconds; "TZChange" with its sign in minutes.
const char16_t* const kDurationTokens[] = {
    u"TotalTimeSpan",          u"ItemTime",          u"TravelTime",
    u"StopStayTime",           u"StopWaitTime",      u"StopViolationTime",
    u"StopFullTime",           u"TotalStopStayTime", u"TotalStopWaitTime",
    u"TotalStopViolationTime", u"TotalStopFullTime", u"RestDuration",
};

// The world the time tests share: a planned trip, formats for the duration tokens and an output
// record pointing at both. A test adds items, adjusts the record and then reads expressions
// through Text.
struct TimeWorld : FactoryWorld
{
    // A trip over three elements of one leg: 10 and 20 minutes of TIME, starting 2021-03-05 10:00.
    explicit TimeWorld(bool withTime = true) : trip(withTime, true)
    {
        trip.Stop().Arrival(start);
        trip.Element(0, 600).Element(0, 1200).Element(1, 0);
        // 300 seconds of stay and 120 of waiting at the last stop, 7 minutes together, so a
        // departure of 10:37 follows from 30 minutes of travel after 10:00.
        trip.Stop(300, 120);
        network = trip.network;

        formatting->lengths[0] = MakeMyUnk<FakeUnit>(1u, 0u, 1.0, std::vector<std::u16string>{});
        CreateMeasureFormaterFactory(formatting, 0, formats);
        // With this format the duration tests can compare plain second counts, such as "900", that
        // do not depend on a locale.
        for (const char16_t* name : kDurationTokens)
            DefineFormat(name, u"#TotalSeconds");
        DefineFormat(u"TZChange", u"#Sign { } #TotalMinutes");

        record.items = current.Get();
        record.path = trip.path.Get();
        record.stops = trip.stops.Get();
        // The record points at members of this very object, so a copied world would still have its
        // record aimed at the original.
        record.parameters = &parameters;
        record.timeCache = &timeCache;
        UsePlan(trip.Plan());
    }

    // Links a token to its format through the style: resource 5 of the token names the string
    // "<name>.Standard". Defining a name again replaces the earlier format, which the
    // rest-duration test relies on.
    void DefineFormat(const std::u16string& name, const std::u16string& text)
    {
        language->SetString(name + u".Standard", text);
        style->AddToken(name, eTTSystem, 0).SetResource(5, name + u".Standard");
    }
    // A custom clock format for a clock token.
    void DefineClockFormat(const std::u16string& name, const std::u16string& text)
    {
        language->SetString(name + u".Format", text);
        style->AddToken(name, eTTSystem, 0).SetResource(0, name + u".Format");
    }

    // Changes the owning pointer and the record together, so the record does not go on pointing at
    // the plan that was just released.
    void UsePlan(CMyUnkPtr<CTripPlan> used)
    {
        plan = std::move(used);
        record.tripPlan = plan.Get();
    }

    // Appends an item and makes it the current one; a test that wants an earlier item sets the
    // index back itself. The returned reference stays good because the collection holds the item.
    CRouteItemImpl& AddItem(const SPathPosition& position, std::uint32_t kind = kRouteItemOrdinary)
    {
        CMyUnkPtr<CRouteItemImpl> item = MakeMyUnk<CRouteItemImpl>(kind, position, 1u, 0u);
        items->Items().Add(item);
        current->SetCurrentIndex(static_cast<std::uint32_t>(items->Items().GetSize() - 1));
        // The cache has one slot per item under the same index, so it must grow with the list
        // before a duration is read.
        timeCache.items.SetSize(items->Items().GetSize());
        return *item;
    }

    // The text of an expression for the record; "<fails>" when it does not compile.
    std::string Text(const char16_t* expression)
    {
        // The factory is made at the first call and kept for later ones, so formats are defined
        // before the first Text. Keeping it also lets tests catch a token that holds on to a value
        // from an earlier record.
        if (!factory)
        {
            CLngTokenFactoryContext context = Context();
            context.measureFormats = formats;
            factory = MakeMyUnk<CLngTokenFactoryIm>(context, GetLngTokenTables());
        }
        return Compile(*factory, expression, &record).value_or("<fails>");
    }

    const double start = OleDate(2021, 3, 5, 10, 0);
    TripBuilder trip;
    CMyUnkPtr<FakeFormatting> formatting = MakeMyUnk<FakeFormatting>();
    CMyUnkPtr<CMeasureFormaterFactory> formats;
    CMyUnkPtr<CLngTokenFactoryIm> factory;
    CMyUnkPtr<CTripPlan> plan;
    // Must stand before current, whose initializer reads it; members are initialized in the order
    // of their declaration.
    CMyUnkPtr<CItemsCollectionImpl> items = MakeMyUnk<CItemsCollectionImpl>();
    CMyUnkPtr<CCurItemsCollectionImpl> current =
        MakeMyUnk<CCurItemsCollectionImpl>(CMyUnkPtr<CItemsCollectionI>(items));
    SGeneratorParameters parameters;
    SItemValueCache timeCache;
    SDirOutputRecord record;
};

struct LocaleName
{
    const char* language;
    const char* country;
};

TEST(ClockTimeTokens, ShowTheNearestMinuteInTheThreadLocaleOrTheCustomFormatUnrounded)
{
    // 10:29:31 is past the half minute, so the locale's form rounds up to 10:30 where cutting off
    // seconds would give 10:29. A custom format shows the time as it is. U+202F in the US text is
    // a narrow no-break space.
    const struct
    {
        LocaleName locale;
        bool custom;
        const char* expected;
    } cases[] = {
        {{"en", "US"}, false, "10:30\u202FAM"},
        {{"en", "US"}, true, "10:29:31"},
        {{"de", "DE"}, false, "10:30"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.locale.language << (c.custom ? " custom" : ""));
        ScopedThreadLocale locale(c.locale.language, c.locale.country);
        // Stops here when the locale cannot be set, since the expected texts hold for that locale
        // alone.
        ASSERT_TRUE(locale.Ok());
        TimeWorld world;
        if (c.custom)
            world.DefineClockFormat(u"ArriveTime", u"{%H:%M:%S}");
        CMyDateTime arrival(OleDate(2021, 3, 5, 10, 29, 31));
        world.AddItem({0, 0.5});
        world.record.itemStartTime = &arrival;
        EXPECT_EQ(world.Text(u"#ArriveTime"), c.expected);
    }
}

TEST(ClockTimeTokens, NoTimeToReadIsNothingNotACrash)
{
    ScopedThreadLocale locale("en", "US");
    TimeWorld world;
    world.AddItem({0, 0.0});
    // Carries a value but the status null; the status must win, or a time of day for 4.0 would
    // appear.
    CMyDateTime unset(4.0, CMyDateTime::null);
    // In a summary and in an event text the item times are null pointers.
    EXPECT_EQ(world.Text(u"#DepartTime"), "");
    EXPECT_EQ(world.Text(u"#ArriveTime"), "");
    // The literal goes together with the missing time, so no lone "at " is left in the sentence.
    EXPECT_EQ(world.Text(u"{at } #DepartTime"), "");
    world.record.itemEndTime = &unset;
    EXPECT_EQ(world.Text(u"#DepartTime"), "");
}

TEST(ClockTimeTokens, WithoutAKnownStartTimeNothingIsShown)
{
    ScopedThreadLocale locale("en", "US");
    TimeWorld world;
    // The first stop gets no arrival time here, unlike the trip of TimeWorld, so the plan has no
    // known start.
    TripBuilder unknown;
    unknown.Stop().Element(0, 60).Stop();
    world.UsePlan(unknown.Plan());
    CMyDateTime time(OleDate(2021, 3, 5, 10, 0));
    world.AddItem({0, 0.0});
    // The item does have a valid time; the empty text therefore comes from the plan's unknown
    // start and not from a null pointer.
    world.record.itemStartTime = &time;
    EXPECT_EQ(world.Text(u"#ArriveTime"), "");
    EXPECT_EQ(world.Text(u"#TotalETAStart"), "");
    EXPECT_EQ(world.Text(u"#TotalTimeStart"), "");
}

TEST(ClockTimeTokens, TotalETAsAreTheFirstArrivalAndTheLastDeparture)
{
    ScopedThreadLocale locale("de", "DE");
    TimeWorld world;
    world.AddItem({0, 0.0});
    // 30 minutes of travel, then 7 minutes at the last stop.
    EXPECT_EQ(world.Text(u"#TotalETAStart { - } #TotalETAEnd"), "10:00 - 10:37");
}

TEST(ClockTimeTokens, ARouteWithoutStopRecordsDoesNotShowThePreviousRoutesETA)
{
    ScopedThreadLocale locale("de", "DE");
    TimeWorld world;
    world.AddItem({0, 0.0});
    // Fills the tokens with real values first. The same factory serves the checks below, so a
    // token that remembered these times would show them again.
    ASSERT_EQ(world.Text(u"#TotalETAStart { } #TotalETAEnd"), "10:00 10:37");
    const CMyUnkPtr<CTripPlan> bare = MakeMyUnk<CTripPlan>();
    // Marks the start as known so that the empty texts can only be due to the plan having no
    // stops.
    bare->startTimeKnown = 1;
    world.UsePlan(bare);
    EXPECT_EQ(world.Text(u"#TotalETAStart"), "");
    EXPECT_EQ(world.Text(u"#TotalETAEnd"), "");
    EXPECT_EQ(world.Text(u"#TotalTimeStart"), "");
    EXPECT_EQ(world.Text(u"#TotalTimeEnd"), "");
}

TEST(DateTimeTokens, ShowTheShortDateAndTheTimeOrTheTimeOfDayAlone)
{
    // A time with a whole-day part is shown with its date. 8.0 / 24 is a third of a day with no
    // day part, so "08:00" appears alone.
    const struct
    {
        LocaleName locale;
        double time;
        const char* expected;
    } cases[] = {
        {{"en", "US"}, OleDate(2021, 3, 5, 22, 30), "3/5/21 10:30\u202FPM"},
        {{"de", "DE"}, OleDate(2021, 3, 5, 22, 30), "05.03.21 22:30"},
        {{"fr", "FR"}, OleDate(2021, 3, 5, 22, 30), "05/03/2021 22:30"},
        {{"de", "DE"}, 8.0 / 24, "08:00"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.locale.language << ' ' << c.time);
        ScopedThreadLocale locale(c.locale.language, c.locale.country);
        ASSERT_TRUE(locale.Ok());
        TimeWorld world;
        const CMyDateTime from(c.time);
        // Times are counted in days, so 1.0 / 24 ends the window one hour after it starts.
        const CMyDateTime to(c.time + 1.0 / 24);
        CMyUnkPtr<CDirStopI> stop = world.trip.StopAt(1);
        stop->SetTimeWindow(&from, &to);
        world.AddItem({2, 0.0}, kRouteItemArrival);
        world.record.currentStop = stop.Get();
        EXPECT_EQ(world.Text(u"#StopTimeWindowStart"), c.expected);
    }
}

TEST(DateTimeTokens, AStopWithoutAWindowShowsNothingRatherThanThePreviousStopsWindow)
{
    ScopedThreadLocale locale("de", "DE");
    TimeWorld world;
    const CMyDateTime from(OleDate(2021, 3, 5, 9, 0));
    const CMyDateTime to(OleDate(2021, 3, 5, 11, 0));
    CMyUnkPtr<CDirStopI> first = world.trip.StopAt(0);
    first->SetTimeWindow(&from, &to);
    world.AddItem({0, 0.0}, kRouteItemDeparture);
    world.record.currentStop = first.Get();
    // Puts a full window through the tokens before the stop changes, so a value carried over would
    // be visible in the next checks.
    ASSERT_EQ(world.Text(u"#StopTimeWindowStart {-} #StopTimeWindowEnd"),
              "05.03.21 09:00-05.03.21 11:00");

    // This stop is given no window, so its tokens have nothing to read although the stop itself is
    // present.
    CMyUnkPtr<CDirStopI> second = world.trip.StopAt(1);
    world.AddItem({2, 0.0}, kRouteItemArrival);
    world.record.currentStop = second.Get();
    EXPECT_EQ(world.Text(u"#StopTimeWindowStart"), "");
    world.record.currentStop = nullptr;
    EXPECT_EQ(world.Text(u"#StopTimeWindowEnd"), "");
}

TEST(DateTimeTokens, TotalTimesOfARouteWithAStartTimeShowTheTimeOfDayOnly)
{
    ScopedThreadLocale locale("de", "DE");
    TimeWorld world;
    world.AddItem({0, 0.0});
    EXPECT_EQ(world.Text(u"#TotalTimeStart {|} #TotalTimeEnd"), "05.03.21 10:00|05.03.21 10:37");
    // Setting the optional value on the path is the one change between the two checks, and it
    // turns date and time into the time of day alone.
    world.trip.path->SetOptionalValue(OleDate(2021, 3, 5, 10, 0));
    EXPECT_EQ(world.Text(u"#TotalTimeStart {|} #TotalTimeEnd"), "10:00|10:37");
}

TEST(DurationTokens, ReadTheNetworkTheStopsAndThePlan)
{
    TimeWorld world;
    world.AddItem({0, 0.0}, kRouteItemDeparture);
    world.AddItem({0, 0.5});
    world.AddItem({1, 0.5});
    // Item 1 runs from (0, 0.5) to (1, 0.5): 300 + 600 seconds.
    world.current->SetCurrentIndex(1);
    // Stop tokens read the record's current stop, which is set separately from the current item.
    world.record.currentStop = world.trip.StopAt(1).Get();
    EXPECT_EQ(world.Text(u"#ItemTime"), "900");
    // The computed duration is also left in the cache slot of the item it belongs to, index 1,
    // with its flag set.
    EXPECT_EQ(world.timeCache.items[1].computed, 1u);
    // Travel alone: 600 + 1200 seconds.
    EXPECT_EQ(world.Text(u"#TotalTimeSpan"), "1800");
    EXPECT_EQ(world.timeCache.totalComputed, 1u);
    // From start to end of the plan, stop included: 1800 seconds of travel + 300 of stay + 120 of
    // waiting.
    EXPECT_EQ(world.Text(u"#TravelTime"), "2220");
    EXPECT_EQ(world.Text(u"#StopStayTime { } #StopWaitTime { } #StopFullTime"), "300 120 420");
    // The first stop adds nothing, so the totals over the stops equal the values of the last one.
    EXPECT_EQ(world.Text(u"#TotalStopStayTime { } #TotalStopFullTime"), "300 420");
    EXPECT_EQ(world.Text(u"#RestDuration"), "900");
}

TEST(DurationTokens, WhatGivesNoDuration)
{
    TimeWorld world;
    // Two items at one position make the first of them zero seconds long, and a zero duration is
    // written as nothing rather than as "0".
    world.AddItem({1, 0.25});
    world.AddItem({1, 0.25});
    world.current->SetCurrentIndex(0);
    // An item that ends where it starts, and no violation at any stop.
    EXPECT_EQ(world.Text(u"#ItemTime"), "");
    EXPECT_EQ(world.Text(u"#TotalStopViolationTime"), "");
    // Stop values need a current stop.
    EXPECT_EQ(world.Text(u"#StopStayTime"), "");

    // Without TIME on the network there is nothing to add up, so the three travel durations stay
    // empty even though an item exists.
    TimeWorld untimed(false);
    untimed.AddItem({0, 0.0});
    EXPECT_EQ(untimed.Text(u"#TotalTimeSpan"), "");
    EXPECT_EQ(untimed.Text(u"#ItemTime"), "");
    EXPECT_EQ(untimed.Text(u"#TravelTime"), "");
}

TEST(DurationTokens, RestDurationOfTheDefaultParametersIsAQuarterOfAnHour)
{
    TimeWorld world;
    // Replaces the seconds format of the constructor, so the default of 900 seconds reads as 15.
    world.DefineFormat(u"RestDuration", u"#TotalMinutes");
    world.AddItem({0, 0.0}, kRouteItemRestBreak);
    EXPECT_EQ(world.Text(u"#RestDuration"), "15");
}

TEST(DurationTokens, TravelTimeWithoutEntriesOrWithoutADepartureIsNothing)
{
    TimeWorld world;
    world.AddItem({0, 0.0});
    const CMyUnkPtr<CTripPlan> empty = MakeMyUnk<CTripPlan>();
    // A known start gets the token past that condition; it is the lack of time entries that leaves
    // it empty.
    empty->startTimeKnown = 1;
    world.UsePlan(empty);
    EXPECT_EQ(world.Text(u"#TravelTime"), "");

    // The last day change lies past the route end, where the plan has no time.
    const CMyUnkPtr<CTripPlan> beyond = MakeMyUnk<CTripPlan>();
    beyond->timeEntries.Add({{0, 0.0}, CMyDateTime(1.0), CMyDateTime(0.0), CMyDateTime(0.0)});
    // The trip has elements 0 to 2, so a day change on element 5 is a place for which no departure
    // can be found.
    beyond->dayChanges.Add({5, 0.0});
    world.UsePlan(beyond);
    EXPECT_EQ(world.Text(u"#TravelTime"), "");
}

TEST(DurationTokens, TravelTimeRunsFromTheLastDayStartAndCountsTheClockShift)
{
    TimeWorld world;
    world.AddItem({0, 0.0});
    const CMyUnkPtr<CTripPlan> plan = MakeMyUnk<CTripPlan>();
    const double day = OleDate(2021, 3, 5);
    // An entry holds a position, the arrival there, the time spent there and the zone's shift. The
    // second one arrives at 06:00 the next day and stays one hour; the last one lies in a zone an
    // hour further ahead.
    plan->timeEntries.Add(
        {{0, 0.0}, CMyDateTime(day + 0.5), CMyDateTime(0.0), CMyDateTime(-5.0 / 24)});
    plan->timeEntries.Add(
        {{1, 0.0}, CMyDateTime(day + 1.25), CMyDateTime(1.0 / 24), CMyDateTime(-5.0 / 24)});
    plan->timeEntries.Add(
        {{1, 1.0}, CMyDateTime(day + 1.5), CMyDateTime(0.0), CMyDateTime(-4.0 / 24)});
    world.UsePlan(plan);
    // No day change: from the first entry; an hour ahead at the end means an hour less.
    EXPECT_EQ(world.Text(u"#TravelTime"), std::to_string(86400 - 3600));
    // A day change at (1, 0): from the departure there (07:00 the next day), plus one day.
    plan->dayChanges.Add({1, 0.0});
    // From 07:00 to 12:00 is five hours by the clock, four after the shift, and the day change
    // adds 86400 seconds: 100800 in total.
    EXPECT_EQ(world.Text(u"#TravelTime"), std::to_string(86400 + 4 * 3600));
}

TEST(DayNumberToken, CountsTheDayChangesAtOrBeforeTheItem)
{
    // The number is one plus the changes at or before the item, so a change exactly at the item
    // counts. The end of an element, (0, 1.0), is the same place as the start of the next, (1,
    // 0.0), hence "2" in the third case.
    const struct
    {
        std::vector<SPathPosition> changes;
        SPathPosition item;
        const char* expected;
    } cases[] = {
        {{}, {1, 0.5}, "1"},
        {{{1, 0.5}}, {1, 0.5}, "2"},
        {{{1, 0.0}}, {0, 1.0}, "2"},
        {{{1, 0.5}}, {1, 0.25}, "1"},
        {{{0, 0.5}, {1, 0.0}}, {2, 0.0}, "3"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.expected);
        TimeWorld world;
        const CMyUnkPtr<CTripPlan> plan = MakeMyUnk<CTripPlan>();
        for (const SPathPosition& p : c.changes)
            plan->dayChanges.Add(p);
        world.UsePlan(plan);
        world.AddItem(c.item, kRouteItemDayHeader);
        EXPECT_EQ(world.Text(u"{Day } #DayNumber"), std::string("Day ") + c.expected);
    }
}

TEST(ItemTokens, AnUnreadableItemIsAGenericExceptionNotOutOfMemory)
{
    for (const char16_t* text : {u"#DayNumber", u"#ItemTime"})
    {
        SCOPED_TRACE(rovadel::crt::Utf16ToUtf8(text));
        TimeWorld world;
        world.AddItem({0, 0.0});
        // The list holds a single item at index 0, so reading the current item fails.
        world.current->SetCurrentIndex(5);
        try
        {
            world.Text(text);
            ADD_FAILURE() << "no exception";
        }
        catch (const std::bad_alloc&)
        {
            ADD_FAILURE() << "reported as out of memory";
        }
        catch (const std::runtime_error& e)
        {
            EXPECT_STREQ(e.what(), "Generic exception");
        }
    }
}

TEST(StopArrivalToken, AViolationChoosesTheSecondArgumentAWaitTheFirst)
{
    // With both values set, as in {60, 30}, the violation wins and "late 30" is written. With
    // neither, both arguments are skipped and the text is empty.
    const struct
    {
        double wait;
        double violation;
        const char* expected;
    } cases[] = {{0, 0, ""}, {60, 0, "wait 60"}, {60, 30, "late 30"}, {0, 30, "late 30"}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.wait << ' ' << c.violation);
        TimeWorld world;
        CMyUnkPtr<CDirStopI> stop = world.trip.StopAt(1);
        stop->SetValue(kStopValueWait, &c.wait);
        stop->SetValue(kStopValueViolation, &c.violation);
        world.AddItem({2, 0.0}, kRouteItemArrival);
        world.record.currentStop = stop.Get();
        EXPECT_EQ(
            world.Text(u"#StopArrival(({wait } #StopWaitTime), ({late } #StopViolationTime))"),
            c.expected);
    }
    TimeWorld world;
    // The token takes exactly two arguments; one or three already fail when the text is compiled.
    EXPECT_EQ(world.Text(u"#StopArrival({a})"), "<fails>");
    EXPECT_EQ(world.Text(u"#StopArrival({a}, {b}, {c})"), "<fails>");
}

TEST(TimeZoneChangeToken, ShowsTheShiftAtTheItemButNeverAtTheFirst)
{
    TimeWorld world;
    // Elements 1 and 2 are one hour ahead and element 0 keeps its shift, so the step lies between
    // 0 and 1 and there is none between 1 and 2.
    world.trip.network->SetDouble(1, world.trip.UtcShiftAttribute(), 1.0 / 24);
    world.trip.network->SetDouble(2, world.trip.UtcShiftAttribute(), 1.0 / 24);
    // The first item speaks of an element in another zone than the start, and says nothing.
    world.AddItem({1, 0.0});
    EXPECT_EQ(world.Text(u"#TZChange"), "");
    // Later items: the element's shift against the one before, or the recognized change.
    world.AddItem({1, 0.0});
    EXPECT_EQ(world.Text(u"#TZChange"), "+ 60");
    // Element 2 has the same shift as element 1, so there is no change to tell.
    world.AddItem({2, 0.0});
    EXPECT_EQ(world.Text(u"#TZChange"), "");
    CMyUnkPtr<CRecognitionData> data = MakeMyUnk<CRecognitionData>();
    // Half an hour back, stored as a fraction of a day. The network shows no change at this
    // element, so "- 30" must come from the item's own data.
    data->SetDouble(kRecAttrTimeZoneChange, -0.5 / 24);
    world.AddItem({2, 0.0}).SetResultData(data);
    EXPECT_EQ(world.Text(u"#TZChange"), "- 30");
}

TEST(TimeZoneChangeToken, SaysNothingWithoutUtcShiftOrAKnownStart)
{
    TimeWorld world;
    world.AddItem({0, 0.0});
    CMyUnkPtr<CRecognitionData> data = MakeMyUnk<CRecognitionData>();
    // The item carries a recognized change, so the empty text is down to the start time being
    // unknown.
    data->SetDouble(kRecAttrTimeZoneChange, 1.0 / 24);
    world.AddItem({1, 0.0}).SetResultData(data);
    world.plan->startTimeKnown = 0;
    EXPECT_EQ(world.Text(u"#TZChange"), "");

    TimeWorld noShift;
    // Swapped in before the first Text call, which builds the factory from this world's context.
    // The item still carries its recognized change, and without the shift attribute that is not
    // enough.
    noShift.network = MakeMyUnk<rovadel::test::FakeDirectionsNetwork>();
    noShift.AddItem({0, 0.0});
    noShift.AddItem({1, 0.0}).SetResultData(data);
    EXPECT_EQ(noShift.Text(u"#TZChange"), "");
}

} // namespace
