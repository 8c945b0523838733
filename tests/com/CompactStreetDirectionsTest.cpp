// A route's compact street directions, its summary and the container of a run: their faces and
// dirty flags, the maneuvers' array made on first use, one stream form and one XML form at every
// version, and reads that fail without changing them.

#include "CompactObjects.h"
#include "com/ClassIds.h"
#include "host/ArrayIds.h"
#include "platform/com/ErrorInfo.h"

#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace rovadel::com;
using comtest::Bytes;
using comtest::CompactCarriedAt;
using comtest::CompactFields;
using comtest::CompactFieldsOf;
using comtest::Create;
using comtest::DeserializeInto;
using comtest::DocumentStream;
using comtest::ExpectEqual;
using comtest::NewCompactDirection;
using comtest::NewSummary;
using comtest::ReadValue;
using comtest::ReadXml;
using comtest::Rewind;
using comtest::StreamOn;
using comtest::SummaryFields;
using comtest::SummaryFieldsOf;
using comtest::WriteXml;
using rovadel::host::IEnvelope;
using rovadel::test::TakeText;

namespace
{
// The summary of a route along the West Oakland sample.
SummaryFields Summary()
{
    // The figures are exact in binary (1.8125 is 29/16), so they can be compared for equality
    // after a save and a load. A later test searches the written XML for a TotalTime of 6.5, so
    // changing totalTime means changing that test as well.
    SummaryFields fields;
    fields.totalLength = 1.8125;
    fields.totalTime = 6.5;
    fields.totalDriveTime = 6.25;
    fields.hasEnvelope = true;
    fields.envelope = {562850.5, 4184010.25, 563720.75, 4184630.5};
    return fields;
}

// Its three maneuvers.
std::vector<CompactFields> Maneuvers()
{
    // The three maneuvers differ in what can go wrong when they are persisted: the first carries a
    // geometry with a Z section, the second a plain XY geometry and a turn angle, the third an
    // empty geometry and an event.
    CompactFields depart;
    depart.length = 0.25;
    depart.time = 0.75;
    depart.eta = 45123.5;
    depart.text = u"Start at Stop 1";
    // Tokens are signed base 32 numbers. After the three header tokens that announce a Z section,
    // 34 is the factor 100, then 4m and 68 are 150 and 200, the point (1.5, 2.0). The steps -p and
    // +1i are -25 and +50, leading to (1.25, 2.5). Behind the bar, a is the Z factor 10 and 34 is
    // 100, a height of 10.0.
    depart.compressedGeometry = u"+0+1+1+34+4m+68-p+1i-49+0|+a+34+p+0";
    depart.maneuverType = tovuDMTDepart;
    depart.strings = {{u"Start at Stop 1", tovuDSTDepart}};
    // With the ETA of 45123.5 and an offset of -0.25 the UTC arrival is 45123.75, and subtracting
    // that from the ETA yields -0.25 again with no rounding.
    depart.hasUtcOffset = true;
    depart.utcOffset = -0.25; // exact in binary, so that ETA - UTC arrival gives it back
    // Starts as a copy, so whatever is not set below, such as time, ETA and UTC offset, is the
    // departure's.
    CompactFields turn = depart;
    // The bad-document test looks for this length, 1.5, in the XML of the first two maneuvers, so
    // the value and the position of this maneuver both matter to it.
    turn.length = 1.5;
    turn.text = u"Turn right on Adeline St";
    turn.compressedGeometry = u"+34+4m+68-p";
    turn.maneuverType = tovuDMTTurnRight;
    turn.turnAngle = 88.5;
    turn.strings = {{u"Adeline St", tovuDSTStreetName}};
    // Copied from the departure and not from the turn, so the turn angle stays at its default
    // while the strings are still those of the departure.
    CompactFields arrive = depart;
    arrive.length = 0.0625;
    arrive.text = u"Finish at Stop 2";
    arrive.maneuverType = tovuDMTStop;
    arrive.compressedGeometry = u"";
    arrive.hasEvents = true;
    arrive.events.resize(1);
    arrive.events[0].eta = 45123.75;
    arrive.events[0].strings = {{u"Arrive", tovuDSTArrive}};
    return {depart, turn, arrive};
}

// What a route's compact directions hold, to build them and to compare two.
struct RouteFields
{
    // The defaults describe an empty route: a load that must clear everything is checked against a
    // default RouteFields.
    std::int32_t routeId = 0;
    std::u16string routeName;
    bool hasSummary = false;
    SummaryFields summary;
    std::vector<CompactFields> directions;
};

// Each call builds a fresh value, so a test can alter its copy, for instance the id or the number
// of directions, and still compare with an unaltered Route().
RouteFields Route()
{
    RouteFields fields;
    fields.routeId = 17;
    fields.routeName = u"Stop 1 - Stop 2";
    fields.hasSummary = true;
    fields.summary = Summary();
    fields.directions = Maneuvers();
    return fields;
}

// Builds through the write face alone. Failures are reported with EXPECT because a function that
// returns a value cannot use ASSERT, so the route comes back even when a call has failed.
ComPtr<IRVCompactStreetDirectionsImpl> NewRoute(const RouteFields& fields)
{
    auto route = Create<IRVCompactStreetDirectionsImpl>(CLSID_RVCompactStreetDirections);
    EXPECT_EQ(route->put_RouteID(fields.routeId), S_OK);
    EXPECT_EQ(route->put_RouteName(BstrOwner(fields.routeName)), S_OK);
    for (const CompactFields& direction : fields.directions)
        EXPECT_EQ(route->AddDirection(NewCompactDirection(direction).Get()), S_OK);
    // The call is skipped instead of passing null, since putref_Summary refuses null with
    // E_POINTER. NewRoute({}) therefore gives a route that holds no summary.
    if (fields.hasSummary)
    {
        EXPECT_EQ(route->putref_Summary(NewSummary(fields.summary).Get()), S_OK);
    }
    return route;
}

// Takes any interface of the object and reads through the read face, so it serves built, loaded
// and deserialized routes alike. An object without that face fails the test and yields the default
// fields.
RouteFields RouteFieldsOf(IUnknown* object)
{
    RouteFields fields;
    ComPtr<IRVCompactStreetDirections> route;
    EXPECT_EQ(QueryInterfaceAs(object, route.Put()), S_OK);
    if (!route)
        return fields;
    EXPECT_EQ(route->get_RouteID(&fields.routeId), S_OK);
    BSTR name = nullptr;
    EXPECT_EQ(route->get_RouteName(&name), S_OK);
    fields.routeName = TakeText(name);
    ComPtr<IRVCompactStreetDirectionSummary> summary;
    const HRESULT hr = route->get_Summary(summary.Put());
    // Ties the result code to the pointer: an object must come with S_OK and null with S_FALSE. An
    // error code such as E_NOINTERFACE leaves the pointer null and so fails here instead of
    // passing for a route without a summary.
    EXPECT_EQ(hr, summary ? S_OK : S_FALSE);
    if (summary)
    {
        fields.hasSummary = true;
        fields.summary = SummaryFieldsOf(summary.Get());
    }
    // Asking for the count makes the directions array when the route has none yet. Reading the
    // fields can thus change what the route writes afterwards, so a test of the untouched form
    // must save before it calls this.
    std::int32_t count = 0;
    EXPECT_EQ(route->get_DirectionCount(&count), S_OK);
    for (std::int32_t i = 0; i < count; ++i)
    {
        ComPtr<IRVCompactStreetDirection> direction;
        EXPECT_EQ(route->get_Direction(i, direction.Put()), S_OK);
        fields.directions.push_back(CompactFieldsOf(direction.Get()));
    }
    return fields;
}

// This overload hides the one named by the using declaration at file scope, so the calls below for
// summaries and directions are found through the namespace of their argument types.
void ExpectEqual(const RouteFields& a, const RouteFields& b)
{
    EXPECT_EQ(a.routeId, b.routeId);
    EXPECT_EQ(a.routeName, b.routeName);
    EXPECT_EQ(a.hasSummary, b.hasSummary);
    // Compared even when neither route has a summary; both sides then hold the default fields and
    // agree.
    ExpectEqual(a.summary, b.summary);
    // A fatal check, because the loop indexes both lists by the size of the first. It leaves this
    // function only; the calling test goes on.
    ASSERT_EQ(a.directions.size(), b.directions.size());
    for (std::size_t i = 0; i < a.directions.size(); ++i)
    {
        SCOPED_TRACE(testing::Message() << "direction " << i);
        ExpectEqual(a.directions[i], b.directions[i]);
    }
}

// What a route keeps in a stream or XML form of a version: its maneuvers as theirs keep them.
RouteFields RouteCarriedAt(RouteFields fields, std::int32_t version, bool inXml)
{
    // The id, the name and the summary are expected unchanged at every version and in both forms;
    // whatever a version drops is dropped inside the directions.
    for (CompactFields& direction : fields.directions)
        direction = CompactCarriedAt(direction, version, inXml);
    return fields;
}

// The XML of object in a namespace, without the xsi:type of the element called element.
std::u16string WithoutRecordedType(const std::u16string& xml, const char16_t* element)
{
    std::u16string text = xml;
    // The space after the name keeps a longer element name with the same beginning from matching,
    // and it requires the element to have an attribute.
    const std::size_t open = text.find(u"<" + std::u16string(element) + u" ");
    const std::size_t type = text.find(u" xsi:type=\"", open);
    // Without this check a type found in a later element would be removed instead, and the test
    // would no longer be about the element it names.
    EXPECT_LT(type, text.find(u'>', open)) << "the element records a type";
    // The searched text is 11 characters long, so type + 11 is where the type's name begins and
    // the next quote closes it. For a one-letter name the closing quote is at type + 12 and 13
    // characters go, the leading space included.
    text.erase(type, text.find(u'"', type + 11) + 1 - type);
    return text;
}

// Everything a stream holds is read again into a new object of clsid, cut short at every length:
// each cut fails and leaves target as it was.
template <class Fields>
void ExpectEveryCutFails(IUnknown* target,
                         const std::vector<std::uint8_t>& bytes,
                         Fields (*fieldsOf)(IUnknown*))
{
    // One target is used for every cut, so its state is captured once. The stream must hold values
    // that differ from the target's, or a partly applied load would go unnoticed.
    const Fields before = fieldsOf(target);
    // Starts with an empty stream and stops one byte short of the full form, which would load.
    for (std::size_t size = 0; size < bytes.size(); ++size)
    {
        SCOPED_TRACE(size);
        std::vector<std::uint8_t> cut(bytes.begin(), bytes.begin() + static_cast<long>(size));
        ComPtr<IPersistStream> persist;
        ASSERT_EQ(QueryInterfaceAs(target, persist.Put()), S_OK);
        EXPECT_TRUE(FAILED(persist->Load(StreamOn(cut).Get())));
        ExpectEqual(fieldsOf(target), before);
        // Stops at the first failure, since a target that has changed would fail the comparison
        // for every remaining length too.
        if (testing::Test::HasFailure())
            return;
    }
}

// These two have exactly the signature that ExpectEveryCutFails takes, so its Fields parameter is
// deduced from the function passed.
RouteFields RouteOf(IUnknown* object) { return RouteFieldsOf(object); }
SummaryFields SummaryOf(IUnknown* object) { return SummaryFieldsOf(object); }

// Adds nothing to the shared fixture; it gives the tests below a suite name of their own.
class CompactStreetDirectionsTest : public comtest::ResultObjectsTest
{
};
} // namespace

TEST_F(CompactStreetDirectionsTest, NewRouteSavesVersionZeroRouteZeroAnEmptyNameAndTwoNullObjects)
{
    auto route = Create<IPersistStream>(CLSID_RVCompactStreetDirections);
    EXPECT_EQ(route->IsDirty(), S_FALSE);
    // The form is 42 bytes: 2 + 4 + 4 and twice 16. The last 16 show that saving does not make the
    // directions array, unlike asking for the count.
    const std::vector<std::uint8_t> expected = {
        0, 0,                                           // version 0
        0, 0, 0, 0,                                     // RouteID
        0, 0, 0, 0,                                     // RouteName: empty
        0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, // Summary: none
        0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, // Directions: none yet
    };
    // The same object is saved three times, so a save that altered the route would also show up as
    // a different form in the next round.
    for (const std::int32_t version : {0, 3, 9})
    {
        SCOPED_TRACE(version);
        EXPECT_EQ(comtest::SavedForm(route.Get(), version), expected)
            << "the same form at every version";
    }
    ULARGE_INTEGER size{};
    ASSERT_EQ(route->GetSizeMax(&size), S_OK);
    EXPECT_EQ(size.QuadPart, 2u);
    EXPECT_EQ(route.As<IPersist>().Get(), static_cast<IPersist*>(route.Get()));
    EXPECT_TRUE(route.As<ISupportErrorInfo>());
}

TEST_F(CompactStreetDirectionsTest, NewRouteCountsNoDirectionsHavingMadeItsArray)
{
    auto route = Create<IRVCompactStreetDirections>(CLSID_RVCompactStreetDirections);
    // Before any call about directions only "RouteID" is written.
    std::u16string xml = WriteXml(route.Get(), c_xml_ns_tovu);
    EXPECT_NE(xml.find(u"<RouteID>0</RouteID>"), std::u16string::npos);
    for (const char16_t* element : {u"<RouteName", u"<Summary", u"<Directions"})
        EXPECT_EQ(xml.find(element), std::u16string::npos);

    // The order matters: the XML above has to be written before this call, which makes the array.
    // The count starts at -1 so that a 0 can only come from the call.
    std::int32_t count = -1;
    ASSERT_EQ(route->get_DirectionCount(&count), S_OK);
    EXPECT_EQ(count, 0);
    xml = WriteXml(route.Get(), c_xml_ns_tovu);
    EXPECT_NE(xml.find(u"<Directions xsi:type=\"typens:ArrayOfRVCompactStreetDirection\""),
              std::u16string::npos)
        << "the array is made by then";
    ComPtr<IRVCompactStreetDirection> direction;
    EXPECT_EQ(route->get_Direction(0, direction.Put()), E_INVALIDARG);
    // A pointer that is not null shows that the method itself writes null. It must not be read or
    // freed.
    BSTR name = reinterpret_cast<BSTR>(0x1);
    ASSERT_EQ(route->get_RouteName(&name), S_OK);
    EXPECT_EQ(name, nullptr) << "a name never set is null, not an empty text";
    ComPtr<IRVCompactStreetDirectionSummary> summary;
    EXPECT_EQ(route->get_Summary(summary.Put()), S_FALSE) << "no summary: null and S_FALSE";
    EXPECT_FALSE(summary);
    // get_Direction is asked for index 0 of an empty array, which is E_INVALIDARG with a valid
    // pointer, as seen above. E_POINTER here means that the pointer is checked before the index.
    for (const HRESULT hr : {route->get_RouteID(nullptr), route->get_RouteName(nullptr),
                             route->get_DirectionCount(nullptr), route->get_Direction(0, nullptr),
                             route->get_Summary(nullptr)})
        EXPECT_EQ(hr, E_POINTER);
}

TEST_F(CompactStreetDirectionsTest, EveryWriteMakesTheRouteDirtyAndLoadOrAClearingSaveCleansIt)
{
    auto route = Create<IRVCompactStreetDirectionsImpl>(CLSID_RVCompactStreetDirections);
    auto persist = route.As<IPersistStream>();
    const std::vector<std::function<HRESULT()>> writes = {
        [&] { return route->put_RouteID(3); },
        [&] { return route->put_RouteName(BstrOwner(u"Route")); },
        [&] { return route->putref_Summary(NewSummary({}).Get()); },
        [&] { return route->AddDirection(NewCompactDirection({}).Get()); },
    };
    // Each round saves the route clean, applies one write, saves without clearing and loads the
    // first stream again. That load also undoes the write, so every write is tested on a route
    // that is empty again.
    for (std::size_t i = 0; i < writes.size(); ++i)
    {
        SCOPED_TRACE(i);
        ComPtr<IStream> stream = DocumentStream(9);
        ASSERT_EQ(persist->Save(stream.Get(), 1), S_OK);
        ASSERT_EQ(persist->IsDirty(), S_FALSE) << "a clearing save cleans";
        ASSERT_EQ(writes[i](), S_OK);
        EXPECT_EQ(persist->IsDirty(), S_OK);
        // Goes to a stream of its own, so that the first one still holds the route as it was
        // before the write.
        ASSERT_EQ(persist->Save(DocumentStream(9).Get(), 0), S_OK);
        EXPECT_EQ(persist->IsDirty(), S_OK) << "a save that does not clear keeps it";
        // The save left the position at the end of the stream; without going back the load would
        // find nothing to read.
        Rewind(stream.Get());
        ASSERT_EQ(persist->Load(stream.Get()), S_OK);
        EXPECT_EQ(persist->IsDirty(), S_FALSE) << "a loaded route is clean";
    }
    // A failing write leaves it clean.
    EXPECT_EQ(route->putref_Summary(nullptr), E_POINTER);
    // The last load left the route clean, so either refused call would be noticed if it set the
    // flag.
    EXPECT_EQ(route->AddDirection(nullptr), E_POINTER);
    EXPECT_EQ(persist->IsDirty(), S_FALSE);
}

TEST_F(CompactStreetDirectionsTest, AddingAnObjectThatIsNoCompactDirectionStoresNothing)
{
    auto route = Create<IRVCompactStreetDirectionsImpl>(CLSID_RVCompactStreetDirections);
    // One valid direction goes in first, so the final count of 1 proves both that nothing was
    // added and that nothing was lost.
    ASSERT_EQ(route->AddDirection(NewCompactDirection({}).Get()), S_OK);
    ComPtr<IStream> stream = DocumentStream(9);
    // Adding made the route dirty; this clearing save resets the flag, without which the last
    // check could not tell whether a refused call had set it.
    ASSERT_EQ(route.As<IPersistStream>()->Save(stream.Get(), 1), S_OK);
    // A summary and an event are no compact directions: refused, as the array refuses null.
    EXPECT_EQ(route->AddDirection(NewSummary({}).Get()), E_POINTER);
    EXPECT_EQ(route->AddDirection(comtest::NewEvent({}).Get()), E_POINTER);
    std::int32_t count = 0;
    ASSERT_EQ(route.As<IRVCompactStreetDirections>()->get_DirectionCount(&count), S_OK);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(route.As<IPersistStream>()->IsDirty(), S_FALSE) << "the dirty flag stays";
}

TEST_F(CompactStreetDirectionsTest, TheSummaryIsHeldAsGivenAndAnsweredByItsReadFace)
{
    auto route = Create<IRVCompactStreetDirectionsImpl>(CLSID_RVCompactStreetDirections);
    ComPtr<IRVCompactStreetDirectionSummaryImpl> summary = NewSummary(Summary());
    ASSERT_EQ(route->putref_Summary(summary.Get()), S_OK);
    // Storing the same object again must release the reference held before. Otherwise the count
    // below would be 4 instead of 3.
    ASSERT_EQ(route->putref_Summary(summary.Get()), S_OK);
    EXPECT_EQ(summary->AddRef(), 3u) << "the test, the route and this call";
    summary->Release();
    ComPtr<IRVCompactStreetDirectionSummary> read;
    ASSERT_EQ(route.As<IRVCompactStreetDirections>()->get_Summary(read.Put()), S_OK);
    // COM identity is decided on IUnknown pointers; two other interface pointers of one object may
    // differ.
    EXPECT_EQ(read.As<IUnknown>().Get(), summary.As<IUnknown>().Get());
    // An object without the read face is held, and answers as it does.
    ASSERT_EQ(route->putref_Summary(comtest::NewEvent({}).Get()), S_OK);
    // The face is asked for when reading, not when storing: the event was accepted with S_OK, and
    // get_Summary is the call that fails and leaves null.
    EXPECT_EQ(route.As<IRVCompactStreetDirections>()->get_Summary(read.Put()), E_NOINTERFACE);
    EXPECT_FALSE(read);
}

TEST_F(CompactStreetDirectionsTest, RouteSavedAtEachVersionFromThreeLoadsBackWhole)
{
    ComPtr<IRVCompactStreetDirectionsImpl> route = NewRoute(Route());
    // Checks the built route before anything is persisted, so that a mismatch further down points
    // at saving or loading.
    ExpectEqual(RouteFieldsOf(route.Get()), Route());
    for (std::int32_t version = 3; version <= tovuKovalaVersionCurrent; ++version)
    {
        SCOPED_TRACE(version);
        auto copy =
            comtest::LoadedCopy<IUnknown>(route.Get(), CLSID_RVCompactStreetDirections, version);
        ExpectEqual(RouteFieldsOf(copy.Get()), RouteCarriedAt(Route(), version, false));
        EXPECT_EQ(copy.As<IPersistStream>()->IsDirty(), S_FALSE);
    }
    // Through LoadObject, as a container of results reads it.
    ComPtr<IStream> stream = DocumentStream(9);
    // Here no class id is passed to the load: SaveObject and LoadObject handle the object as a
    // whole, while the loop above names the class itself.
    ASSERT_EQ(SaveObject(route.Get(), stream.Get(), 0), S_OK);
    Rewind(stream.Get());
    ComPtr<IRVCompactStreetDirections> loaded;
    ASSERT_EQ(LoadObject(loaded.Put(), stream.Get()), S_OK);
    ExpectEqual(RouteFieldsOf(loaded.Get()), RouteCarriedAt(Route(), 9, false));
}

TEST_F(CompactStreetDirectionsTest, RouteStreamVersionsAboveZeroFailAndNegativeOnesReadInFull)
{
    ComPtr<IRVCompactStreetDirectionsImpl> route = NewRoute(Route());
    std::vector<std::uint8_t> bytes = comtest::SavedForm(NewRoute({}).Get(), 9);
    // The stream begins with a 16-bit version, low byte first, so this makes it 1. The load must
    // refuse it before touching the route, which keeps its id, name, summary and directions.
    bytes[0] = 1;
    EXPECT_EQ(route.As<IPersistStream>()->Load(StreamOn(bytes).Get()), E_FAIL);
    ExpectEqual(RouteFieldsOf(route.Get()), Route());
    // Both bytes set make the version -1, which is accepted. The empty route in the stream then
    // replaces everything held, the summary and the three directions included.
    bytes[0] = bytes[1] = 0xFF;
    ComPtr<IStream> negative = StreamOn(bytes);
    ASSERT_EQ(route.As<IPersistStream>()->Load(negative.Get()), S_OK);
    EXPECT_EQ(comtest::Position(negative.Get()), bytes.size()) << "read as version 0";
    ExpectEqual(RouteFieldsOf(route.Get()), RouteFields());
}

TEST_F(CompactStreetDirectionsTest, TruncatedStreamsFailAndChangeNothing)
{
    RouteFields other = Route();
    // The stream's id is 4 and the target's is 17. A cut after 6 bytes holds the version and the
    // whole id, yet the target must still answer 17, so values have to be stored after everything
    // has been read.
    other.routeId = 4;
    // One direction keeps the stream short; each byte of it costs a load and a full comparison.
    other.directions.resize(1);
    const std::vector<std::uint8_t> route = comtest::SavedForm(NewRoute(other).Get(), 9);
    ExpectEveryCutFails(NewRoute(Route()).Get(), route, &RouteOf);
    SummaryFields summary = Summary();
    summary.totalTime = 1.0;
    ExpectEveryCutFails(NewSummary(Summary()).Get(),
                        comtest::SavedForm(NewSummary(summary).Get(), 9), &SummaryOf);
}

TEST_F(CompactStreetDirectionsTest, RouteWrittenInEachNamespaceReadsBackEqualThroughTheHostReader)
{
    ComPtr<IRVCompactStreetDirectionsImpl> route = NewRoute(Route());
    for (std::int32_t version = 3; version <= tovuKovalaVersionCurrent; ++version)
    {
        SCOPED_TRACE(version);
        const std::u16string xml =
            WriteXml(route.Get(), XmlNamespaceUtil::MapVersionToNamespace(version));
        // The closing quote is part of the search, so a longer type name that begins the same way
        // does not satisfy it.
        EXPECT_NE(xml.find(u"xsi:type=\"typens:RVCompactStreetDirections\""), std::u16string::npos);
        EXPECT_NE(xml.find(u"<Summary xsi:type=\"typens:RVCompactStreetDirectionSummary\""),
                  std::u16string::npos);
        auto copy = ReadXml<IUnknown>(xml, u"RVCompactStreetDirections");
        ASSERT_TRUE(copy);
        ExpectEqual(RouteFieldsOf(copy.Get()), RouteCarriedAt(Route(), version, true));
    }
}

TEST_F(CompactStreetDirectionsTest, SummaryElementRecordingNoTypeStillReadsAsASummary)
{
    // With the type gone, the reader has just the element to tell it which class to create.
    const std::u16string xml =
        WithoutRecordedType(WriteXml(NewRoute(Route()).Get(), c_xml_ns_tovu), u"Summary");
    auto copy = ReadXml<IUnknown>(xml, u"RVCompactStreetDirections");
    ASSERT_TRUE(copy);
    ExpectEqual(RouteFieldsOf(copy.Get()), RouteCarriedAt(Route(), 9, true));
}

TEST_F(CompactStreetDirectionsTest, AbsentElementsKeepTheirFieldsAndBadDocumentsChangeNothing)
{
    ComPtr<IRVCompactStreetDirectionsImpl> route = NewRoute(Route());
    // Reading into an existing route merges: the document names RouteName alone, and the id, the
    // summary and the directions survive. A stream load, by contrast, replaces them all.
    ASSERT_EQ(DeserializeInto(route.Get(), u"<?xml version=\"1.0\"?><Document xmlns=\"" +
                                               std::u16string(c_xml_ns_tovu) +
                                               u"\"><RouteName>Depot run</RouteName></Document>"),
              S_OK);
    RouteFields expected = Route();
    expected.routeName = u"Depot run";
    ExpectEqual(RouteFieldsOf(route.Get()), expected);

    // Differs from the route in its id, its name and its number of directions, so a failed read
    // that had stored part of the document would be seen.
    RouteFields other = Route();
    other.routeId = 99;
    other.directions.resize(2);
    const std::u16string good = WriteXml(NewRoute(other).Get(), c_xml_ns_tovu);
    auto replaced = [&](const std::u16string& what, const std::u16string& by)
    {
        // Starts from the valid text each time, so a bad document contains its own change and none
        // of the others. The text searched for must match the writer's output to the letter.
        std::u16string xml = good;
        const std::size_t at = xml.find(what);
        EXPECT_NE(at, std::u16string::npos);
        return xml.replace(at, what.size(), by);
    };
    const std::u16string bad[] = {
        replaced(u"<RouteID>99</RouteID>", u"<RouteID>ninety-nine</RouteID>"),
        replaced(u"<TotalTime>6.5</TotalTime>", u"<TotalTime>later</TotalTime>"),
        replaced(u"<Length>1.5</Length>", u"<Length>long</Length>"),
        replaced(u"<RVCompactStreetDirection xsi:type=\"typens:RVCompactStreetDirection\">",
                 u"<RVCompactStreetDirection xsi:nil=\"true\"/><Ignored>"),
    };
    for (const std::u16string& xml : bad)
    {
        SCOPED_TRACE(std::string(xml.begin(), xml.end()));
        EXPECT_TRUE(FAILED(DeserializeInto(route.Get(), xml)));
        ExpectEqual(RouteFieldsOf(route.Get()), expected);
        // A route changed by one document would make the comparison fail for the following ones as
        // well.
        if (HasFailure())
            return;
    }
}

TEST_F(CompactStreetDirectionsTest, SummaryFacesDirtyFlagAndForms)
{
    auto summary =
        Create<IRVCompactStreetDirectionSummaryImpl>(CLSID_RVCompactStreetDirectionSummary);
    auto read = summary.As<IRVCompactStreetDirectionSummary>();
    auto persist = summary.As<IPersistStream>();
    ComPtr<IEnvelope> envelope;
    // Unlike the route's get_Summary, which answers S_FALSE when nothing is held, this getter
    // answers S_OK, so a caller has to test the pointer.
    EXPECT_EQ(read->get_Envelope(envelope.Put()), S_OK) << "no envelope: S_OK and null";
    EXPECT_FALSE(envelope);
    EXPECT_EQ(persist->IsDirty(), S_FALSE);
    EXPECT_EQ(summary->putref_Envelope(nullptr), E_POINTER);
    EXPECT_EQ(persist->IsDirty(), S_FALSE);
    ASSERT_EQ(summary->put_TotalDriveTime(2.0), S_OK);
    EXPECT_EQ(persist->IsDirty(), S_OK);
    for (const HRESULT hr : {read->get_TotalLength(nullptr), read->get_TotalTime(nullptr),
                             read->get_TotalDriveTime(nullptr), read->get_Envelope(nullptr)})
        EXPECT_EQ(hr, E_POINTER);

    // Stream form: version 0, the three totals, the envelope object, at every version.
    ComPtr<IRVCompactStreetDirectionSummaryImpl> full = NewSummary(Summary());
    for (const std::int32_t version : {0, 3, 9})
    {
        SCOPED_TRACE(version);
        ComPtr<IStream> stream = DocumentStream(version);
        ASSERT_EQ(full.As<IPersistStream>()->Save(stream.Get(), 1), S_OK);
        EXPECT_EQ(full.As<IPersistStream>()->IsDirty(), S_FALSE);
        Rewind(stream.Get());
        // Reads the form field by field: 2 bytes of version and three doubles, 26 bytes in all,
        // then the envelope. The position must end up equal to the stream's size, which rules out
        // trailing data.
        EXPECT_EQ(ReadValue<std::int16_t>(stream.Get()), 0);
        EXPECT_EQ(ReadValue<double>(stream.Get()), 1.8125);
        EXPECT_EQ(ReadValue<double>(stream.Get()), 6.5);
        EXPECT_EQ(ReadValue<double>(stream.Get()), 6.25);
        ComPtr<IEnvelope> saved;
        ASSERT_EQ(LoadObject(saved.Put(), stream.Get()), S_OK);
        EXPECT_EQ(comtest::Position(stream.Get()), Bytes(stream.Get()).size());
        auto copy = comtest::LoadedCopy<IUnknown>(full.Get(), CLSID_RVCompactStreetDirectionSummary,
                                                  version);
        ExpectEqual(SummaryFieldsOf(copy.Get()), Summary());
    }
    std::vector<std::uint8_t> bytes = comtest::SavedForm(full.Get(), 9);
    bytes[0] = 1;
    EXPECT_EQ(summary.As<IPersistStream>()->Load(StreamOn(bytes).Get()), E_FAIL);

    // XML form: the totals, and the envelope only when held.
    const std::u16string xml = WriteXml(full.Get(), c_xml_ns_tovu_93);
    EXPECT_NE(xml.find(u"xsi:type=\"typens:RVCompactStreetDirectionSummary\""),
              std::u16string::npos);
    ExpectEqual(SummaryFieldsOf(ReadXml<IUnknown>(xml, u"RVCompactStreetDirectionSummary").Get()),
                Summary());
    // This summary was given a drive time but no envelope, and the refused load above must not
    // have left one from its stream either.
    EXPECT_EQ(WriteXml(summary.Get(), c_xml_ns_tovu).find(u"<Envelope"), std::u16string::npos);
}

TEST_F(CompactStreetDirectionsTest, ThePersistedClassesAreSupportedFromVersionThree)
{
    for (const CLSID* clsid : {&CLSID_RVCompactStreetDirection, &CLSID_RVCompactStreetDirections,
                               &CLSID_RVCompactStreetDirectionSummary})
    {
        SCOPED_TRACE(rovadel::com::GuidToNarrowText(*clsid));
        auto object = Create<IDocumentVersionSupport>(*clsid);
        // Starts with the opposite of the first expected answer, so a method that returned S_OK
        // without writing would be caught.
        VARIANT_BOOL supported = VARIANT_TRUE;
        ASSERT_EQ(object->IsSupportedAtVersion(2, &supported), S_OK);
        EXPECT_EQ(supported, VARIANT_FALSE);
        ASSERT_EQ(object->IsSupportedAtVersion(3, &supported), S_OK);
        EXPECT_EQ(supported, VARIANT_TRUE);
        IUnknown* converted = reinterpret_cast<IUnknown*>(0x1);
        // Below version 3 there is no substitute object: the call succeeds and writes null, so
        // S_OK alone does not mean that there is something to use.
        EXPECT_EQ(object->ConvertToSupportedObject(2, &converted), S_OK);
        EXPECT_EQ(converted, nullptr);
        BSTR ns = nullptr;
        ASSERT_EQ(object.As<IXMLVersionSupport>()->GetMinNamespace(&ns), S_OK);
        EXPECT_EQ(TakeText(ns), c_xml_ns_tovu_93);
    }
}

TEST_F(CompactStreetDirectionsTest, ContainerHoldsRoutesInOrderAndAnswersOnlyCompactDirections)
{
    auto container =
        Create<IRVCompactStreetDirectionsContainerImpl>(CLSID_RVCompactStreetDirectionsContainer);
    auto read = container.As<IRVCompactStreetDirectionsContainer>();
    EXPECT_FALSE(container.As<IPersistStream>()) << "the container does not persist";
    EXPECT_FALSE(container.As<IXMLSerialize>());
    std::int32_t count = -1;
    ASSERT_EQ(read->get_Count(&count), S_OK);
    EXPECT_EQ(count, 0);
    ComPtr<IRVCompactStreetDirections> item;
    EXPECT_EQ(read->get_Item(0, item.Put()), E_INVALIDARG) << "the list's answer";

    RouteFields second = Route();
    second.routeId = 18;
    ASSERT_EQ(container->Add(NewRoute(Route()).Get()), S_OK);
    ASSERT_EQ(container->Add(NewRoute(second).Get()), S_OK);
    // Add takes any object but null, and the entry is counted. Its type matters in get_Item, which
    // answers E_FAIL here, where the route's get_Summary answers E_NOINTERFACE in the like case.
    ASSERT_EQ(container->Add(NewSummary({}).Get()), S_OK) << "added as it is";
    EXPECT_EQ(container->Add(nullptr), E_POINTER);
    ASSERT_EQ(read->get_Count(&count), S_OK);
    EXPECT_EQ(count, 3);
    ASSERT_EQ(read->get_Item(1, item.Put()), S_OK);
    std::int32_t routeId = 0;
    ASSERT_EQ(item->get_RouteID(&routeId), S_OK);
    EXPECT_EQ(routeId, 18);
    item.Reset();
    IRVCompactStreetDirections* none = reinterpret_cast<IRVCompactStreetDirections*>(0x1);
    EXPECT_EQ(read->get_Item(2, &none), E_FAIL) << "an entry that is no compact directions";
    EXPECT_EQ(none, nullptr);
    EXPECT_EQ(read->get_Count(nullptr), E_POINTER);
    EXPECT_EQ(read->get_Item(0, nullptr), E_POINTER);

    // Seen from outside, this call empties the container: all three entries are gone from the
    // count.
    ASSERT_EQ(container->ForwardToInnerArray(), S_OK);
    ASSERT_EQ(read->get_Count(&count), S_OK);
    EXPECT_EQ(count, 0);
}

TEST_F(CompactStreetDirectionsTest, ContainerWithoutItsListAnswersFail)
{
    // The host's object array is out of the class registry while the container is made.
    rovadel::host::UnregisterArrayClasses();
    auto container =
        Create<IRVCompactStreetDirectionsContainerImpl>(CLSID_RVCompactStreetDirectionsContainer);
    // The registry is shared by the whole process, so the classes go back before the container is
    // checked; a failed check would otherwise leave later tests without arrays. Registering them
    // again does not repair this container: its calls still answer E_FAIL, so it does not try
    // again to make its list.
    ASSERT_EQ(rovadel::host::RegisterArrayClasses(), S_OK);
    ASSERT_TRUE(container);
    auto read = container.As<IRVCompactStreetDirectionsContainer>();
    std::int32_t count = 0;
    EXPECT_EQ(read->get_Count(&count), E_FAIL);
    ComPtr<IRVCompactStreetDirections> item;
    EXPECT_EQ(read->get_Item(0, item.Put()), E_FAIL);
    EXPECT_EQ(container->Add(NewRoute({}).Get()), E_FAIL);
    EXPECT_EQ(container->ForwardToInnerArray(), E_FAIL);
}
