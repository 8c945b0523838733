/*
 * Tests the functions that merge extra items into the items of a route: schedule items for day
 * changes and rest breaks, and landmark items from a recognizer, together with the check for a
 * boundary between legs. Describe turns a merge result into one line of text per item, so that one
 * string comparison covers content and order. Texts creates the schedule texts and maps their
 * addresses to names, and Describe needs that same Texts object to name them again.
 */
#include "generator/ItemMerges.h"

#include "core/CMyUnkWrap.h"
#include "generator/CLandmarksRouteRecognizerI.h"
#include "generator/CTripPlan.h"
#include "generator/RouteItems.h"
#include "language/CLngStringGeneratorI.h"
#include "support/generator/TripBuilder.h"

#include <gtest/gtest.h>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace
{

using rovadel::test::TripBuilder;

// Generates nothing, because the tests tell texts apart by address; the names are kept in
// Texts::names.
class NamedText : public CLngStringGeneratorI
{
  public:
    void Generate(void*, CMyUnkPtr<CLngStringI>&) override {}
};

// The five schedule texts, each optional, and the name of the text an item carries.
struct Texts
{
    explicit Texts(const std::string& defined = "DayHeader DayStart DayEnd RestBreak AfterBreak")
    {
        // A name is looked up as a substring of defined, which works because none of the five
        // names contains another. With "DayStart" the other four slots stay null.
        auto make = [&](const char* name, CMyUnkPtr<CLngStringGeneratorI>& slot)
        {
            if (defined.find(name) == std::string::npos)
                return;
            slot = MakeMyUnk<NamedText>();
            // The slot keeps the object alive, so its address stays unique as a key while this
            // Texts exists.
            names[slot.Get()] = name;
        };
        make("DayHeader", texts.dayHeader);
        make("DayStart", texts.dayStart);
        make("DayEnd", texts.dayEnd);
        make("RestBreak", texts.restBreak);
        make("AfterBreak", texts.afterBreak);
    }
    SScheduleTexts texts;
    std::map<const void*, std::string> names;
};

CMyUnkPtr<CRouteItemI> Item(std::uint32_t kind, SPathPosition position, std::uint32_t stop)
{
    return MakeMyUnk<CRouteItemImpl>(kind, position, 0u, stop);
}

CMyUnkPtr<CItemsCollectionImpl> Collection(std::vector<CMyUnkPtr<CRouteItemI>> items)
{
    CMyUnkPtr<CItemsCollectionImpl> collection = MakeMyUnk<CItemsCollectionImpl>();
    for (const CMyUnkPtr<CRouteItemI>& item : items)
        collection->Items().Add(item);
    return collection;
}

// "kind code (element, fraction) stop text", one line per item.
std::string Describe(CItemsCollectionI& items, const Texts& texts)
{
    std::ostringstream out;
    CMyUnkPtr<CRouteItemI> item;
    for (std::uint32_t i = 0; items.GetItem(i, item); ++i)
    {
        SPathPosition p;
        item->GetPosition(p);
        out << item->GetKind() << ' ' << item->GetCode() << " (" << p.element << ", " << p.fraction
            << ") " << item->GetStopIndex();
        CMyUnkPtr<CLngStringGeneratorI> text;
        std::uint32_t tag = 0;
        // An item without a generator prints nothing after its stop index; a generator that Texts
        // did not create prints as ?. The number behind the slash is the tag.
        if (item->GetTextGenerator(text, tag))
        {
            auto found = texts.names.find(text.Get());
            out << ' ' << (found != texts.names.end() ? found->second : "?") << '/' << tag;
        }
        out << '\n';
    }
    return out.str();
}

// Four elements: legs 0, 0, 1, 1.
TripBuilder FourElements()
{
    TripBuilder trip(false);
    trip.Stop().Element(0).Element(0).Element(1).Element(1).Stop().Stop();
    return trip;
}

CMyUnkPtr<CItemsCollectionImpl> DepartAndArrive()
{
    return Collection(
        {Item(kRouteItemDeparture, {0, 0.0}, 0), Item(kRouteItemArrival, {3, 1.0}, 1)});
}

// The change at (1, 0.5) lies inside leg 0, so its items have stop index 0. At one position the
// order is day end, header of the new day, day start. The header for the first day goes behind the
// departure at the same position.
TEST(ScheduleMerge, ADayChangeAwayFromStopsGetsItsThreeItemsAndAHeaderAtTheStart)
{
    TripBuilder trip = FourElements();
    const CMyUnkPtr<CTripPlan> plan = MakeMyUnk<CTripPlan>();
    plan->dayChanges.Add({1, 0.5});
    const Texts texts;
    const CMyUnkPtr<CItemsCollectionI> merged =
        MergeScheduleItems(texts.texts, *trip.path, *DepartAndArrive(), *plan);
    EXPECT_EQ(Describe(*merged, texts), "9 0 (0, 0) 0\n"
                                        "6 25 (0, 0) 0 DayHeader/6\n"
                                        "5 25 (1, 0.5) 0 DayEnd/6\n"
                                        "6 25 (1, 0.5) 0 DayHeader/6\n"
                                        "1 3 (1, 0.5) 0 DayStart/6\n"
                                        "8 0 (3, 1) 1\n");
}

// The merge gets an empty collection, so the expected string is exactly what plan and texts add.
// (2, 0.0) and (1, 1.0) are the same place on the route, yet the stop index is 1 for the first and
// 0 for the second, as it follows the leg of the element. DayStart and AfterBreak drop out at a
// leg boundary; AfterBreak also depends on RestBreak, while DayStart is added without the other
// day texts.
TEST(ScheduleMerge, WhatEachPlanAndSetOfTextsAdds)
{
    struct Case
    {
        const char* name;
        std::vector<SPathPosition> dayChanges;
        std::vector<SPathPosition> restBreaks;
        const char* texts;
        const char* added;
    };
    const Case cases[] = {
        {"no day change, no header at the start", {}, {}, "DayHeader DayStart DayEnd", ""},
        {"day change at a leg boundary has no DayStart",
         {{2, 0.0}},
         {},
         "DayHeader DayStart DayEnd",
         "6 25 (0, 0) 0 DayHeader/6\n5 25 (2, 0) 1 DayEnd/6\n6 25 (2, 0) 1 DayHeader/6\n"},
        {"only DayStart defined", {{1, 0.5}}, {}, "DayStart", "1 3 (1, 0.5) 0 DayStart/6\n"},
        {"rest break on a leg boundary gets RestBreak only",
         {},
         {{1, 1.0}},
         "RestBreak AfterBreak",
         "7 25 (1, 1) 0 RestBreak/6\n"},
        {"rest break inside a leg gets both",
         {},
         {{3, 0.0}},
         "RestBreak AfterBreak",
         "7 25 (3, 0) 1 RestBreak/6\n1 3 (3, 0) 1 AfterBreak/6\n"},
        {"AfterBreak without RestBreak adds nothing", {}, {{3, 0.0}}, "AfterBreak", ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        TripBuilder trip = FourElements();
        const CMyUnkPtr<CTripPlan> plan = MakeMyUnk<CTripPlan>();
        for (const SPathPosition& p : c.dayChanges)
            plan->dayChanges.Add(p);
        for (const SPathPosition& p : c.restBreaks)
            plan->restBreaks.Add(p);
        const Texts texts(c.texts);
        const CMyUnkPtr<CItemsCollectionI> merged =
            MergeScheduleItems(texts.texts, *trip.path, *Collection({}), *plan);
        EXPECT_EQ(Describe(*merged, texts), c.added);
    }
}

TEST(ScheduleMerge, ADayChangeOnAnElementThePathLacksIsNotImplemented)
{
    TripBuilder trip = FourElements();
    const CMyUnkPtr<CTripPlan> plan = MakeMyUnk<CTripPlan>();
    plan->dayChanges.Add({9, 0.5});
    const Texts texts;
    EXPECT_THROW(MergeScheduleItems(texts.texts, *trip.path, *Collection({}), *plan),
                 std::runtime_error);
}

// Elements 1 and 2 belong to different legs, so (1, 1.0) and (2, 0.0), two ways to write one
// point, are both boundaries. (1, 0.0) and (2, 1.0) lie between elements of one leg, and the two
// ends of the route do not count.
TEST(StopBoundary, ElementEndsBetweenLegs)
{
    TripBuilder trip = FourElements();
    const struct
    {
        SPathPosition position;
        bool boundary;
    } cases[] = {
        {{0, 0.0}, false}, {{1, 1.0}, true},  {{2, 0.0}, true},  {{1, 0.0}, false},
        {{2, 0.5}, false}, {{3, 1.0}, false}, {{2, 1.0}, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.position.element << ", " << c.position.fraction);
        EXPECT_EQ(IsStopBoundary(*trip.path, c.position), c.boundary);
    }
}

// std::bad_alloc does not derive from std::runtime_error, so it needs its own handler to fail with
// a clear message. Element 7 is past the last element, 3.
TEST(StopBoundary, AnElementThePathCannotGiveIsAGenericExceptionNotOutOfMemory)
{
    TripBuilder trip = FourElements();
    try
    {
        IsStopBoundary(*trip.path, {7, 0.0});
        FAIL() << "no exception";
    }
    catch (const std::bad_alloc&)
    {
        FAIL() << "reported as out of memory";
    }
    catch (const std::runtime_error& e)
    {
        EXPECT_STREQ(e.what(), "Generic exception");
    }
}

// Answers two landmarks in reverse route order, (2, 0.5) before (0, 0.0), so that a merge which
// simply appends them fails the test.
class FakeLandmarks : public CLandmarksRouteRecognizerI
{
  public:
    void Recognize(const CMyUnkPtr<CPathI>&,
                   const CMyUnkPtr<CItemsCollectionI>& items,
                   CMyUnkPtr<CItemsCollectionI>& landmarks) override
    {
        ++calls;
        seenCount = items->GetCount();
        landmarks =
            Collection({Item(kRouteItemEvent, {2, 0.5}, 1), Item(kRouteItemEvent, {0, 0.0}, 0)});
    }
    int calls = 0;
    std::uint32_t seenCount = 0;
};

// At (0, 0) the departure comes before the landmark, so a given item stays ahead of a landmark at
// the same position. The recognizer is called once and sees both given items.
TEST(LandmarkMerge, LandmarkItemsJoinInRouteOrder)
{
    TripBuilder trip = FourElements();
    const CMyUnkPtr<FakeLandmarks> landmarks = MakeMyUnk<FakeLandmarks>();
    const CMyUnkPtr<CItemsCollectionI> items = DepartAndArrive();
    const CMyUnkPtr<CItemsCollectionI> merged =
        MergeLandmarkItems(*landmarks, CMyUnkPtr<CPathI>(trip.path), items);
    EXPECT_EQ(landmarks->calls, 1);
    EXPECT_EQ(landmarks->seenCount, 2u);
    const Texts none("");
    EXPECT_EQ(Describe(*merged, none),
              "9 0 (0, 0) 0\n10 0 (0, 0) 0\n10 0 (2, 0.5) 1\n8 0 (3, 1) 1\n");
}

// The pointers are equal, so the given collection itself comes back rather than a copy, and the
// count of 0 shows that the recognizer is not asked.
TEST(LandmarkMerge, APathWithoutElementsAnswersTheGivenItems)
{
    TripBuilder trip(false);
    const CMyUnkPtr<FakeLandmarks> landmarks = MakeMyUnk<FakeLandmarks>();
    const CMyUnkPtr<CItemsCollectionI> items = DepartAndArrive();
    const CMyUnkPtr<CItemsCollectionI> merged =
        MergeLandmarkItems(*landmarks, CMyUnkPtr<CPathI>(trip.path), items);
    EXPECT_EQ(merged.Get(), items.Get());
    EXPECT_EQ(landmarks->calls, 0);
}

} // namespace
