// The directions document of containers of real result objects, as a tool reading it sees it:
// parsed by Xerces-C and compared with the golden documents under tests/com/golden/. Paths and
// their stops, arrival times with their offsets and dates, numbers in every locale, the layout, the
// values and interfaces the document needs, and two routes through West Oakland saved to a file.

#include "DirectionsDocument.h"

#include "DirectionsXml.h"
#include "ResultObjects.h"
#include "com/IRVStreetDirectionsContainer.h"
#include "core/CMyDateTime.h"
#include "platform/com/ClassFactory.h"
#include "platform/qm/String.h"
#include "support/core/ScopedThreadLocale.h"
#include "support/platform/TempFolder.h"

#include <atomic>
#include <clocale>
#include <cmath>
#include <fstream>
#include <gtest/gtest.h>
#include <limits>
#include <locale.h>
#include <sstream>
#include <string>
#include <vector>

using namespace rovadel::com;
using comtest::AttributeValues;
using comtest::DirectionFields;
using comtest::EventFields;
using comtest::ExpectDirectionsDocument;
using comtest::ExpectGolden;
using comtest::NewContainer;
using comtest::ParsedXml;
using comtest::RouteFields;
using comtest::XmlOf;
using Texts = std::vector<std::u16string>;

namespace
{
// 5 March 2024, 12:30 local time.
double March5At1230()
{
    // Filled by DateFromCalendar as days since 30 December 1899 with the time as a fraction: 45356
    // for the day plus 12.5 / 24, about 45356.5208.
    double date = 0.0;
    EXPECT_TRUE(DateFromCalendar(2024, 3, 5, 12, 30, 0, &date));
    return date;
}

// A direction of path pathId with one text, its lengths and times, and nothing else but the
// angles and maneuver type every direction answers.
DirectionFields Item(std::int32_t pathId, std::u16string text, double cumulativeLength)
{
    DirectionFields d;
    d.pathId = pathId;
    // Fixed for each direction, whatever the cumulative length passed in. Arrival, offset, point,
    // envelope and events keep their defaults until a test sets them.
    d.length = 0.5;
    d.cumulativeLength = cumulativeLength;
    d.time = 1.25;
    d.driveTime = 1.0;
    d.maneuverType = tovuDMTStraight;
    d.strings = {{std::move(text), tovuDSTGeneral}};
    return d;
}

// A route's id, name and stop names, without directions or summary.
RouteFields
Route(std::int32_t id, std::u16string name, std::vector<std::u16string> stops = {u"A", u"B"})
{
    // The two default stops suit directions of path 1, which runs from A to B. Passing an empty
    // list gives a route without stop names.
    RouteFields route;
    route.routeId = id;
    route.routeName = std::move(name);
    route.stopNames = std::move(stops);
    return route;
}

// The arrival passed here governs the whole route: 0.0 leaves out the arrivals of its directions
// too, a fraction such as 0.75 makes them times of day, and a full date such as 45366.5 has them
// written as dates.
DirectionFields Summary(double length, double arrival)
{
    DirectionFields d;
    d.length = length;
    d.cumulativeLength = length;
    d.time = 4.0;
    d.driveTime = 3.5;
    d.estimatedArrivalTime = arrival;
    d.strings = {{u"Total: 1.5 mi, 4 min", tovuDSTSummary}};
    return d;
}

// The document of the container: well-formed, as the golden file holds it.
std::u16string ExpectDocument(const std::string& golden,
                              IRVStreetDirectionsContainerImpl* container)
{
    // Taken once, so the structure check, the golden comparison and the caller's own parsing look
    // at the same text.
    const std::u16string xml = XmlOf(container);
    ExpectDirectionsDocument(xml);
    ExpectGolden(golden, xml);
    return xml;
}

// get_XML's answer, and that it leaves no text behind when it fails.
HRESULT XmlResult(IRVStreetDirectionsContainerImpl* container)
{
    // Starts as a non-null value that is no string, so the check for null after a failure passes
    // only if get_XML really wrote to it. It is freed only after success.
    BSTR xml = reinterpret_cast<BSTR>(0x1);
    const HRESULT hr = container->get_XML(&xml);
    if (FAILED(hr))
        EXPECT_EQ(xml, nullptr);
    else
        SysFreeString(xml);
    return hr;
}

class DirectionsDocumentTest : public comtest::ResultObjectsTest
{
};
} // namespace

TEST_F(DirectionsDocumentTest, AnEmptyContainerWritesTheRootAlone)
{
    ExpectDocument("empty.xml", NewContainer({}).Get());
}

TEST_F(DirectionsDocumentTest, RunsOfPathIdsArePathsFromStopToStop)
{
    RouteFields route = Route(7, u"Home - Work", {u"Home", u"Bakery", u"Work"});
    // Path ids 1, 1, 2 over three stops: path n runs from stop n - 1 to stop n, counted from zero.
    // Path 1 is Home to Bakery, path 2 Bakery to Work.
    route.directions = {Item(1, u"Go north on Market St", 0.5), Item(1, u"Arrive at Bakery", 1.0),
                        Item(2, u"Arrive at Work", 1.5)};
    // Arrivals of the directions are not written when the summary has none.
    for (DirectionFields& d : route.directions)
        d.estimatedArrivalTime = March5At1230();
    route.hasSummary = true;
    // The zero arrival is what suppresses the arrivals just given to the directions.
    route.summary = Summary(1.5, 0.0);
    const ParsedXml parsed(ExpectDocument("paths.xml", NewContainer({route}).Get()));

    EXPECT_EQ(AttributeValues(parsed, u"PATH", u"id"), (Texts{u"1", u"2"}));
    EXPECT_EQ(AttributeValues(parsed, u"PATH", u"fromStop"), (Texts{u"Home", u"Bakery"}));
    EXPECT_EQ(AttributeValues(parsed, u"PATH", u"toStop"), (Texts{u"Bakery", u"Work"}));
    // Directions are numbered through the route and do not restart with a path: the one direction
    // of path 2 is 3. The summary has a word in place of a number.
    EXPECT_EQ(AttributeValues(parsed, u"DIRECTION", u"id"), (Texts{u"1", u"2", u"3", u"summary"}));
    EXPECT_TRUE(AttributeValues(parsed, u"DIRECTION", u"eta").empty());
}

TEST_F(DirectionsDocumentTest, StopsOutsideTheStopNamesAreEmptyAndSeparateRunsAreSeparatePaths)
{
    RouteFields route = Route(8, u"Depot loop", {u"Home", u"Work"});
    // Ids 0, 2, 0 with only two stops. Path 0 would start before the first name and path 2 would
    // end after the last.
    route.directions = {Item(0, u"Leave the depot", 0.5), Item(2, u"Return to the depot", 1.0),
                        Item(0, u"Leave the depot again", 1.5)};
    route.hasSummary = true;
    route.summary = Summary(1.5, 0.0);
    const ParsedXml parsed(ExpectDocument("stops.xml", NewContainer({route}).Get()));

    // Id 0 appears twice because a path is a run of neighbouring directions with equal ids; the
    // two runs are not merged across path 2.
    EXPECT_EQ(AttributeValues(parsed, u"PATH", u"id"), (Texts{u"0", u"2", u"0"}));
    // Path 2 starts at the second name, Work, and path 0 ends at the first, Home. The ends that
    // fall outside the list become empty attributes and do not fail the document.
    EXPECT_EQ(AttributeValues(parsed, u"PATH", u"fromStop"), (Texts{u"", u"Work", u""}));
    EXPECT_EQ(AttributeValues(parsed, u"PATH", u"toStop"), (Texts{u"Home", u"", u"Home"}));
}

TEST_F(DirectionsDocumentTest, ArrivalsAreLocalTimesWithTheirUtcOffsets)
{
    RouteFields route = Route(9, u"Timed");
    struct Arrival
    {
        double date;
        bool hasOffset;
        double offset;
    };
    const double at = March5At1230();
    // Offsets are fractions of a day: -5.0 / 24 is written -05:00, -0.25 is six hours back,
    // -06:00, and 1.5 is +36:00, with no limit at a day. The fifth row has an arrival but no
    // offset.
    const Arrival arrivals[] = {
        {at, true, -5.0 / 24},
        {at, true, -0.25},
        {at, true, 0.0},
        {at, true, 1.5},
        {at, false, 0.0},
        {1e7, true, 0.0},
        {std::numeric_limits<double>::quiet_NaN(), true, 0.0}, // the calendar cannot split them
        {at, true, std::numeric_limits<double>::quiet_NaN()},  // an offset that is no span
    };
    for (const Arrival& a : arrivals)
    {
        // The rows share path 1, so the expected times below come in the order of the table.
        DirectionFields d = Item(1, u"Continue", 0.5);
        d.estimatedArrivalTime = a.date;
        d.hasUtcOffset = a.hasOffset;
        d.utcOffset = a.offset;
        route.directions.push_back(d);
    }
    EventFields event;
    // One minute is 1 / 1440 of a day, so the event arrives at 12:31, which tells its time from
    // that of its direction.
    event.eta = at + 1.0 / 1440;
    event.hasUtcOffset = true;
    event.utcOffset = -0.25;
    event.hasPoint = true;
    event.x = 562515.25;
    event.y = 4184170.5;
    event.strings = {{u"Cross the railroad tracks", tovuDSTGeneral}};
    route.directions[0].hasEvents = true;
    route.directions[0].events = {event};
    route.hasSummary = true;
    // A full date in the summary switches the route's arrivals on. Without it none of the rows
    // above would be written.
    route.summary = Summary(4.0, at);
    route.summary.hasUtcOffset = true;
    route.summary.utcOffset = -5.0 / 24;
    const ParsedXml parsed(ExpectDocument("times.xml", NewContainer({route}).Get()));

    // Eight directions and a summary give seven times. The rows with dates 1e7 and NaN have no eta
    // attribute at all, while the row with a NaN offset keeps its time and loses only the offset.
    EXPECT_EQ(
        AttributeValues(parsed, u"DIRECTION", u"eta"),
        (Texts{u"2024-03-05T12:30:00-05:00", u"2024-03-05T12:30:00-06:00",
               u"2024-03-05T12:30:00+00:00", u"2024-03-05T12:30:00+36:00", u"2024-03-05T12:30:00",
               u"2024-03-05T12:30:00", u"2024-03-05T12:30:00-05:00"}));
    EXPECT_EQ(AttributeValues(parsed, u"EVENT", u"eta"), (Texts{u"2024-03-05T12:31:00-06:00"}));
}

TEST_F(DirectionsDocumentTest, TimesOfDayAreWrittenOnTodaysDateAndEachRouteDecidesForItself)
{
    // Each route has the same direction with an arrival of 0.5, so any difference in how it is
    // written comes from the summary.
    auto route = [](std::int32_t id, bool hasSummary, double summaryArrival)
    {
        RouteFields r = Route(id, u"Route");
        DirectionFields d = Item(1, u"Arrive at B", 0.5);
        d.estimatedArrivalTime = 0.5; // noon
        r.directions = {d};
        r.hasSummary = hasSummary;
        r.summary = Summary(0.5, summaryArrival);
        return r;
    };
    // Today's date as the document should write it. The fraction is cut off before the split, so
    // only year, month and day matter.
    auto today = []
    {
        SCalendarFields fields{};
        EXPECT_TRUE(CalendarFromDate(std::trunc(CMyDateTime::GetCurrentTime().date), &fields));
        return qm::FormatPrintf(u"%04d-%02d-%02d", {fields.year, fields.month, fields.day});
    };
    // The date is taken before and after the document is made, and either is accepted below, so a
    // run that crosses midnight does not fail.
    const std::u16string before = today();
    // A summary arrival of 18:00 on day zero makes the route's arrivals times of day; the next
    // route's summary is a date, and the last route has no summary to tell, so no arrivals.
    const std::u16string xml = XmlOf(
        NewContainer({route(1, true, 0.75), route(2, true, 45366.75), route(3, false, 0.0)}).Get());
    const std::u16string after = today();
    ExpectDirectionsDocument(xml);
    const ParsedXml parsed(xml);
    const Texts etas = AttributeValues(parsed, u"DIRECTION", u"eta");
    // Routes 1 and 2 give a direction and a summary each; route 3 has no summary and so writes no
    // arrival.
    ASSERT_EQ(etas.size(), 4u) << "route 3 has none";
    EXPECT_TRUE(etas[0] == before + u"T12:00:00" || etas[0] == after + u"T12:00:00")
        << rovadel::crt::Utf16ToUtf8(etas[0]);
    // The date part "yyyy-mm-dd" has ten characters, so position 10 is the "T" before the time.
    EXPECT_EQ(etas[1].substr(10), u"T18:00:00") << "the summary, on the same date";
    EXPECT_EQ(etas[0].substr(0, 10), etas[1].substr(0, 10));
    // Route 2 has a dated summary, so its 0.5 is read as a date: noon on day zero, 30 December
    // 1899. The time-of-day choice of route 1 has not carried over.
    EXPECT_EQ(etas[2], u"1899-12-30T12:00:00") << "a date of route 2 is written as it stands";
    EXPECT_EQ(etas[3], u"2024-03-15T18:00:00");
}

// Numbers are machine text: "%f" with a '.' whatever the locale of the process and the thread,
// and the process's numeric locale is left as it was (nothing switches it to another and back).
TEST_F(DirectionsDocumentTest, NumbersAreWrittenWithAPointInEveryLocaleWithoutTouchingTheProcess)
{
    RouteFields route = Route(1, u"Numbers");
    DirectionFields d = Item(1, u"Go 1.5 mi", 1.5);
    d.length = 1.5;
    d.turnAngle = -12.25;
    // Needs the six decimals of "%f"; with fewer it would round up to 360.
    d.departBearing = 359.999999;
    // Large enough for a thousands separator to show if a locale were applied, with a fraction
    // that would show a decimal comma.
    d.generalBearing = 1234567.125;
    d.hasEnvelope = true;
    d.envelope = {562000.5, 4183000.25, 562100.75, 4183200.125};
    d.hasPoint = true;
    d.x = 562000.5;
    d.y = 4183000.25;
    route.directions = {d};
    route.hasSummary = true;
    route.summary = Summary(1.5, 0.0);
    // Built once, outside the loop, so each pass writes the same object and must match the same
    // golden file.
    const auto container = NewContainer({route});

    // Copied into a string because the buffer setlocale returns may be overwritten by the calls
    // below.
    const std::string previous = std::setlocale(LC_NUMERIC, nullptr);
    // German uses a decimal comma, so it exposes number output that follows the locale; "C" uses
    // the point.
    for (const char* name : {"de_DE.UTF-8", "C"})
    {
        SCOPED_TRACE(name);
        ASSERT_NE(std::setlocale(LC_NUMERIC, name), nullptr) << "scripts/setup makes de_DE.UTF-8";
        // uselocale overrides the process locale for this thread, so the thread needs its own
        // German locale beside the one set above.
        const locale_t threadLocale = newlocale(LC_ALL_MASK, name, static_cast<locale_t>(nullptr));
        ASSERT_NE(threadLocale, static_cast<locale_t>(nullptr));
        const locale_t outer = uselocale(threadLocale);
        {
            const rovadel::test::ScopedThreadLocale systemLocale(name[0] == 'C' ? "en" : "de",
                                                                 name[0] == 'C' ? "US" : "DE");
            // Read inside the scope and compared after the document is made, so a switch of the
            // numeric locale that is not undone would show.
            const std::string before = std::setlocale(LC_NUMERIC, nullptr);
            ExpectDocument("numbers.xml", container.Get());
            EXPECT_EQ(std::setlocale(LC_NUMERIC, nullptr), before);
        }
        // The thread must be off this locale before it is freed, since freeing a locale in use is
        // undefined.
        uselocale(outer);
        freelocale(threadLocale);
    }
    std::setlocale(LC_NUMERIC, previous.c_str());
}

// The layout with what a route may lack: a route without directions (its summary after two
// layout texts), a route without a summary (no summary element, and no arrival times though its
// directions have them), a direction with only texts, an event without a point or texts, and an
// empty route name.
TEST_F(DirectionsDocumentTest, TheLayoutHoldsWhatARouteLacks)
{
    RouteFields summaryOnly = Route(1, u"Summary only", {});
    summaryOnly.hasSummary = true;
    // 45366.5 is noon on 15 March 2024, the one arrival expected from the three routes.
    summaryOnly.summary = Summary(0.0, 45366.5);

    // hasSummary is left alone here, so this route has no summary to switch on the arrivals its
    // directions and events carry.
    RouteFields noSummary = Route(2, u"No summary");
    DirectionFields textsOnly = Item(1, u"Go east on 7th St", 0.5);
    textsOnly.estimatedArrivalTime = 45366.5;
    DirectionFields withEvents = Item(1, u"Arrive at B", 1.0);
    withEvents.estimatedArrivalTime = 45366.5;
    withEvents.hasEvents = true;
    EventFields bare;
    bare.eta = 45366.5;
    EventFields placed;
    placed.eta = 45366.5;
    placed.hasPoint = true;
    placed.x = 562210.75;
    placed.y = 4184240.25;
    placed.strings = {{u"Pass the post office", tovuDSTGeneral},
                      {u"Oakland Main Post Office", tovuDSTStreetName}};
    withEvents.events = {bare, placed};
    noSummary.directions = {textsOnly, withEvents};

    // A negative route id and an empty name. Its summary has a zero arrival and, once cleared, no
    // texts.
    RouteFields unnamed = Route(-3, u"", {});
    unnamed.hasSummary = true;
    unnamed.summary = Summary(0.0, 0.0);
    unnamed.summary.strings.clear();

    const ParsedXml parsed(
        ExpectDocument("layout.xml", NewContainer({summaryOnly, noSummary, unnamed}).Get()));
    // The first and last ids are the summaries of routes 1 and 3, each in a route without
    // directions; 1 and 2 are the directions of the second route.
    EXPECT_EQ(AttributeValues(parsed, u"DIRECTION", u"id"),
              (Texts{u"summary", u"1", u"2", u"summary"}));
    EXPECT_EQ(AttributeValues(parsed, u"DIRECTION", u"eta"), (Texts{u"2024-03-15T12:00:00"}));
    // Only the second event has hasPoint set, so one POINT is expected and the bare event must not
    // add an empty one.
    EXPECT_EQ(AttributeValues(parsed, u"POINT", u"name"), (Texts{u"point"}));
    EXPECT_EQ(AttributeValues(parsed, u"ROUTE", u"name"),
              (Texts{u"Summary only", u"No summary", u""}));
}

TEST_F(DirectionsDocumentTest, ValuesTheNameTablesDoNotHoldFailTheWholeDocument)
{
    struct Case
    {
        const char* what;
        std::int32_t maneuverType;
        std::int32_t directionStringType;
        std::int32_t eventStringType;
        bool inSummary;
    };
    // Each row puts a single value outside its name table and keeps the others valid, so a failure
    // can have just one cause.
    const Case cases[] = {
        {"maneuver type 32", 32, tovuDSTGeneral, tovuDSTGeneral, false},
        {"maneuver type -1", -1, tovuDSTGeneral, tovuDSTGeneral, false},
        {"maneuver type 32 of the summary", 32, tovuDSTGeneral, tovuDSTGeneral, true},
        {"string type 18", tovuDMTStraight, 18, tovuDSTGeneral, false},
        {"string type -1", tovuDMTStraight, -1, tovuDSTGeneral, false},
        {"string type 18 of an event", tovuDMTStraight, tovuDSTGeneral, 18, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        RouteFields route = Route(1, u"");
        DirectionFields d = Item(1, u"Go", 0.5);
        // A valid text comes before the tested one, so the failure arises after part of the
        // direction has been handled and must still discard everything.
        d.strings = {{u"Go", tovuDSTGeneral}, {u"0.5 mi", c.directionStringType}};
        EventFields event;
        event.strings = {{u"Cross the bridge", c.eventStringType}};
        d.hasEvents = true;
        d.events = {event};
        route.hasSummary = true;
        route.summary = Summary(0.5, 0.0);
        (c.inSummary ? route.summary : d).maneuverType = c.maneuverType;
        // Copies the direction, so it has to come after the maneuver type is set; otherwise the
        // tested value would not reach the route.
        route.directions = {d};
        // XmlResult also checks that no partial text is handed out with the error.
        EXPECT_EQ(XmlResult(NewContainer({route}).Get()), E_FAIL);
    }
    ASSERT_EQ(NameFromValue(DocumentManeuverNames, tovuDMTPassage),
              std::u16string(u"door_passage"));
    ASSERT_EQ(NameFromValue(DocumentStyleNames, tovuDSTExit), std::u16string(u"exit_name"));
}

namespace
{
// An object of a class of the module aggregated in an outer object that can refuse its
// interfaces: every face of the inner object asks the outer one, so a refusal holds however the
// object is reached.
class Aggregated final : public IUnknown
{
  public:
    // Returns the object with one reference and gives the caller a borrowed pointer for Refuse,
    // valid while a reference remains. The new object passes itself as the outer one; COM then
    // allows the inner object to be asked for IUnknown alone.
    static ComPtr<IUnknown> Make(REFCLSID clsid, Aggregated** outer)
    {
        auto* made = new Aggregated();
        ComPtr<IUnknown> held = ComPtr<IUnknown>::Attach(made);
        EXPECT_EQ(
            QmCreateInstance(clsid, made, CLSCTX_ALL, IidOf<IUnknown>(), made->m_inner.PutVoid()),
            S_OK);
        *outer = made;
        return held;
    }
    // Called after the object has been created and filled, since filling it needs the very
    // interfaces a test may refuse.
    void Refuse(REFIID iid) { m_refused.push_back(iid); }

    HRESULT QueryInterface(REFIID riid, void** ppv) override
    {
        if (ppv == nullptr)
            return E_POINTER;
        *ppv = nullptr;
        // Answered here, ahead of the refusals, so the object has one identity whichever interface
        // is asked, as COM requires of an aggregate. IUnknown therefore cannot be refused.
        if (riid == IidOf<IUnknown>())
        {
            AddRef();
            *ppv = static_cast<IUnknown*>(this);
            return S_OK;
        }
        for (const IID& refused : m_refused)
            if (refused == riid)
                return E_NOINTERFACE;
        // Asks the inner object's own IUnknown, which finds the interface. The pointer it gives
        // counts its references on this outer object.
        return m_inner->QueryInterface(riid, ppv);
    }
    ULONG AddRef() override { return ++m_count; }
    ULONG Release() override
    {
        // Kept in a local because the member no longer exists once the object has deleted itself.
        const ULONG count = --m_count;
        if (count == 0)
            delete this;
        return count;
    }

  private:
    // Private with the destructor, so objects come from Make and go through Release, not from the
    // stack or a plain delete elsewhere.
    Aggregated() = default;
    ~Aggregated() override = default;

    // Starts at 1 for the reference that Make attaches without adding another.
    std::atomic<ULONG> m_count{1};
    // The inner object's non-delegating IUnknown. Keeping one of its other interfaces would hold a
    // reference on this object itself, and the count could not reach zero.
    ComPtr<IUnknown> m_inner;
    std::vector<IID> m_refused;
};

enum class Part
{
    Route,
    Direction,
    Summary,
    Event
};

// One route with one direction (arrival and offset) holding one event (arrival and offset), and
// a summary with an arrival; the part named is aggregated and refuses iid.
ComPtr<IRVStreetDirectionsContainerImpl> ContainerRefusing(Part part, const IID& iid)
{
    // Borrowed pointers to the objects that will refuse, collected now and used once everything is
    // put together.
    std::vector<Aggregated*> refusing;
    // Creates either kind of object as plain IUnknown, so the code below treats the aggregated
    // part and the ordinary ones alike. Asking for Part::Summary wraps the summary but not the
    // direction, though both have the same class id.
    auto make = [&](Part which, REFCLSID clsid)
    {
        Aggregated* outer = nullptr;
        ComPtr<IUnknown> object;
        if (which == part)
        {
            object = Aggregated::Make(clsid, &outer);
            refusing.push_back(outer);
        }
        else
        {
            EXPECT_EQ(
                QmCreateInstance(clsid, nullptr, CLSCTX_ALL, IidOf<IUnknown>(), object.PutVoid()),
                S_OK);
        }
        return object;
    };
    EventFields eventFields;
    eventFields.eta = 45366.5;
    eventFields.hasUtcOffset = true;
    eventFields.utcOffset = -0.25;
    eventFields.strings = {{u"Cross the bridge", tovuDSTGeneral}};
    ComPtr<IUnknown> event = make(Part::Event, CLSID_RVStreetDirectionEvent);
    // Works for the refusing part as well, because nothing has been refused yet.
    comtest::FillEvent(event.As<IRVStreetDirectionEventImpl>().Get(), eventFields);
    ComPtr<rovadel::host::IObjectArray> events;
    EXPECT_EQ(rovadel::host::CreatePlatformArray(events), S_OK);
    EXPECT_EQ(events->Add(event.Get()), S_OK);

    DirectionFields directionFields = Item(1, u"Arrive at B", 0.5);
    directionFields.estimatedArrivalTime = 45366.5;
    directionFields.hasUtcOffset = true;
    directionFields.utcOffset = -0.25;
    ComPtr<IUnknown> direction = make(Part::Direction, CLSID_RVStreetDirection);
    const auto directionImpl = direction.As<IRVStreetDirectionImpl3>();
    comtest::FillDirection(directionImpl.Get(), directionFields);
    // The events are attached as objects, not through DirectionFields, so that the aggregated
    // event itself ends up in the route.
    EXPECT_EQ(directionImpl->putref_Events(events.Get()), S_OK);

    ComPtr<IUnknown> summary = make(Part::Summary, CLSID_RVStreetDirection);
    comtest::FillDirection(summary.As<IRVStreetDirectionImpl3>().Get(), Summary(0.5, 45366.5));

    // Has neither directions nor summary, which are added as objects below for the same reason.
    const RouteFields routeFields = Route(1, u"");
    ComPtr<IUnknown> route = make(Part::Route, CLSID_RVStreetDirections);
    const auto routeImpl = route.As<IRVStreetDirectionsImpl>();
    comtest::FillRoute(routeImpl.Get(), routeFields);
    EXPECT_EQ(routeImpl->putref_Summary(summary.Get()), S_OK);
    EXPECT_EQ(routeImpl->AddDirection(direction.Get()), S_OK);

    auto container = NewContainer({});
    EXPECT_EQ(container->Add(route.Get()), S_OK);
    // Must stay last: filling, attaching and adding may ask for the interface, and a refusal
    // before that would break the setup instead of the document.
    for (Aggregated* outer : refusing)
        outer->Refuse(iid);
    return container;
}
} // namespace

TEST_F(DirectionsDocumentTest, InterfacesTheDocumentNeedsFailItAndTheOthersOnlyLeaveOutArrivals)
{
    struct Case
    {
        const char* what;
        Part part;
        IID iid;
        HRESULT expected;
        // Expected in document order, the direction's time before the summary's. An empty list
        // means no eta attribute is written.
        Texts directionEtas; // for a document that is written
        Texts eventEtas;
        Texts directionIds;
    };
    const Texts all{u"1", u"summary"};
    // Seven rows must fail, all with E_FAIL except the one for IRVStreetDirection3, whose
    // E_NOINTERFACE comes through. In the last three the document survives: the refusing direction
    // or event loses just its own arrival, while a summary that cannot be read takes the route's
    // arrivals with it.
    const Case cases[] = {
        {"a route entry that is no route",
         Part::Route,
         IidOf<IRVStreetDirections>(),
         E_FAIL,
         {},
         {},
         {}},
        {"a route without its write face",
         Part::Route,
         IidOf<IRVStreetDirectionsImpl>(),
         E_FAIL,
         {},
         {},
         {}},
        {"a direction without IRVStreetDirectionImpl",
         Part::Direction,
         IidOf<IRVStreetDirectionImpl>(),
         E_FAIL,
         {},
         {},
         {}},
        {"a direction without IRVStreetDirectionImpl2",
         Part::Direction,
         IidOf<IRVStreetDirectionImpl2>(),
         E_FAIL,
         {},
         {},
         {}},
        {"a direction without IRVStreetDirection2",
         Part::Direction,
         IidOf<IRVStreetDirection2>(),
         E_FAIL,
         {},
         {},
         {}},
        {"a direction without IRVStreetDirection3",
         Part::Direction,
         IidOf<IRVStreetDirection3>(),
         E_NOINTERFACE,
         {},
         {},
         {}},
        {"an event that is no event",
         Part::Event,
         IidOf<IRVStreetDirectionEvent>(),
         E_FAIL,
         {},
         {},
         {}},
        {"a direction without IRVStreetDirectionImpl3: no arrival",
         Part::Direction,
         IidOf<IRVStreetDirectionImpl3>(),
         S_OK,
         {u"2024-03-15T12:00:00"},
         {u"2024-03-15T12:00:00-06:00"},
         all},
        {"an event without its write face: no arrival",
         Part::Event,
         IidOf<IRVStreetDirectionEventImpl>(),
         S_OK,
         {u"2024-03-15T12:00:00-06:00", u"2024-03-15T12:00:00"},
         {},
         all},
        {"a summary without IRVStreetDirection2: no summary, no arrivals",
         Part::Summary,
         IidOf<IRVStreetDirection2>(),
         S_OK,
         {},
         {},
         {u"1"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const auto container = ContainerRefusing(c.part, c.iid);
        ASSERT_EQ(XmlResult(container.Get()), c.expected);
        // A failed row has no document to parse; XmlResult has already checked its null text.
        if (c.expected != S_OK)
            continue;
        const std::u16string xml = XmlOf(container.Get());
        ExpectDirectionsDocument(xml);
        const ParsedXml parsed(xml);
        EXPECT_EQ(AttributeValues(parsed, u"DIRECTION", u"eta"), c.directionEtas);
        EXPECT_EQ(AttributeValues(parsed, u"EVENT", u"eta"), c.eventEtas);
        EXPECT_EQ(AttributeValues(parsed, u"DIRECTION", u"id"), c.directionIds);
    }
}

namespace
{
// The second route of the West Oakland container: the first route's second path alone, from the
// Mandela Parkway stop to Adeline Street.
RouteFields SecondWestOaklandRoute()
{
    const RouteFields first = comtest::WestOaklandRoute();
    // Path 2 of the first route runs from its second stop to its third, so these two names become
    // the whole stop list.
    RouteFields route = Route(4, u"Mandela Pkwy & 8th St \u2013 Adeline St & 3rd St",
                              {first.stopNames[1], first.stopNames[2]});
    for (const DirectionFields& d : first.directions)
        if (d.pathId == 2)
        {
            route.directions.push_back(d);
            // With two stops left, the path must be number 1 to run from the first to the second.
            // Keeping 2 would start it at Adeline Street and leave its end empty.
            route.directions.back().pathId = 1;
        }
    route.hasSummary = true;
    // Lengths, times and arrival are taken over from the first route; only the text is replaced,
    // which makes the two summaries distinguishable.
    route.summary = first.summary;
    route.summary.strings = {{u"Total: 1.2 mi, 7 min", tovuDSTSummary}};
    return route;
}

// The texts of the routes in document order: each direction's, then its events', then the
// summary's.
Texts TextsInOrder(const std::vector<RouteFields>& routes)
{
    Texts texts;
    auto add = [&](const auto& strings)
    {
        for (const auto& [text, type] : strings)
            texts.push_back(text);
    };
    for (const RouteFields& route : routes)
    {
        for (const DirectionFields& d : route.directions)
        {
            add(d.strings);
            for (const EventFields& event : d.events)
                add(event.strings);
        }
        // Added without looking at hasSummary, so the expected list is right only for routes that
        // write their summary, as both West Oakland routes do.
        add(route.summary.strings);
    }
    return texts;
}

// Binary mode keeps the bytes as stored, which the comparison with the UTF-8 text needs. A file
// that cannot be opened gives an empty string and so fails that comparison.
std::string FileBytes(const std::filesystem::path& path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}
} // namespace

// Two routes as the street-directions agent builds them on the West Oakland network, with events,
// envelopes and points in its EPSG:32610, saved to a file.
TEST_F(DirectionsDocumentTest, WestOaklandRoutesAreSavedAsTheDocumentInUtf8)
{
    const std::vector<RouteFields> routes{comtest::WestOaklandRoute(), SecondWestOaklandRoute()};
    const auto container = NewContainer(routes);
    const std::u16string xml = ExpectDocument("west-oakland.xml", container.Get());

    const rovadel::test::TempFolder folder;
    const std::filesystem::path path = folder.Path() / "directions.xml";
    // Saving belongs to the read interface, not to the Impl interface the container was built
    // through.
    const auto read = container.As<IRVStreetDirectionsContainer>();
    ASSERT_EQ(read->SaveAsXML(BstrOwner(rovadel::crt::Utf8ToUtf16(path.string()))), S_OK);
    const std::string bytes = FileBytes(path);
    EXPECT_EQ(bytes, rovadel::crt::Utf16ToUtf8(xml)) << "the same text, in UTF-8";
    const ParsedXml fromFile(bytes);
    const ParsedXml fromText(xml);
    // Checked before the trees are compared, since both would be of no use from a file that does
    // not parse.
    ASSERT_TRUE(fromFile.WellFormed());
    EXPECT_EQ(comtest::TreeText(fromFile.Document()), comtest::TreeText(fromText.Document()));

    EXPECT_EQ(AttributeValues(fromFile, u"STRING", u"text"), TextsInOrder(routes));
    // The second route's name has ampersands, which XML must escape, and a dash outside ASCII, so
    // it shows both survive the file.
    EXPECT_EQ(AttributeValues(fromFile, u"ROUTE", u"name")[1],
              u"Mandela Pkwy & 8th St \u2013 Adeline St & 3rd St");
    // Event indexes begin at 0 again in each direction: twelve events in six pairs.
    EXPECT_EQ(AttributeValues(fromFile, u"EVENT", u"index"),
              (Texts{u"0", u"1", u"0", u"1", u"0", u"1", u"0", u"1", u"0", u"1", u"0", u"1"}));
}

TEST(FormatDirectionsTime, SplitsTheDateToTheNearestSecondAndTheOffsetToTheMinute)
{
    DirectionsTimeState state;
    // Without this the function gives an empty text for any date, as the check after the loop
    // shows.
    state.etaOn = true;
    const double at = March5At1230();
    struct Case
    {
        double date;
        bool hasOffset;
        double offset;
        const char16_t* expected;
    };
    // A second is 1 / 86400 of a day: 0.4 s is dropped, 0.6 s rounds up, and 0.4 s before midnight
    // carries into 6 March. 330 / 1440 of a day is +05:30, and offsets near whole days round to
    // -24:00 and +48:00. Dates beyond the bounds give an empty text, but an infinite offset only
    // loses the offset.
    const Case cases[] = {
        {at + 0.4 / 86400, false, 0.0, u"2024-03-05T12:30:00"},
        {at + 0.6 / 86400, false, 0.0, u"2024-03-05T12:30:01"},
        {std::floor(at) + 1.0 - 0.4 / 86400, false, 0.0, u"2024-03-06T00:00:00"},
        {-657434.0, false, 0.0, u"0100-01-01T00:00:00"},
        {2958465.0, false, 0.0, u"9999-12-31T00:00:00"},
        {2958465.25, false, 0.0, u""},
        {-657434.5, false, 0.0, u""},
        {2958466.0, false, 0.0, u""},
        {std::numeric_limits<double>::infinity(), false, 0.0, u""},
        {at, true, 330.0 / 1440, u"2024-03-05T12:30:00+05:30"},
        {at, true, -1.0 + 0.1 / 86400, u"2024-03-05T12:30:00-24:00"},
        {at, true, 2.0 - 0.4 / 86400, u"2024-03-05T12:30:00+48:00"},
        {at, true, std::numeric_limits<double>::infinity(), u"2024-03-05T12:30:00"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.date << " " << c.offset);
        EXPECT_EQ(FormatDirectionsTime(state, c.date, c.hasOffset, c.offset), c.expected);
    }
    state.etaOn = false;
    EXPECT_EQ(FormatDirectionsTime(state, at, true, 0.0), u"");
    // The state for times of day: 45366.0 is the date they are put on, so 0.75 becomes 45366.75,
    // 18:00 on 15 March 2024.
    state = DirectionsTimeState{true, 45366.0, true};
    EXPECT_EQ(FormatDirectionsTime(state, 0.75, false, 0.0), u"2024-03-15T18:00:00");
    // The largest date is accepted alone, but the range is checked after the day of the state has
    // been added, so the sum fails.
    EXPECT_EQ(FormatDirectionsTime(state, kMaxOleDate, false, 0.0), u"")
        << "out of range once dated";
}
