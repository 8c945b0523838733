// A route's street directions: its faces, the dirty flag, its one stream form at every document
// version and its XML form, a real route through West Oakland saved and serialised at every
// version, and reads that fail without changing it.

#include "RVStreetDirections.h"
#include "ResultObjects.h"
#include "com/NameTables.h"
#include "com/ResultArrays.h"
#include "host/ComObject.h"
#include "platform/com/ErrorInfo.h"

#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace rovadel::com;
using comtest::Bytes;
using comtest::CarriedAt;
using comtest::Create;
using comtest::DeserializeInto;
using comtest::Document;
using comtest::DocumentStream;
using comtest::ExpectEqual;
using comtest::NewDirection;
using comtest::NewEvent;
using comtest::NewRoute;
using comtest::ReadValue;
using comtest::ReadXml;
using comtest::Rewind;
using comtest::RouteFields;
using comtest::RouteFieldsOf;
using comtest::SmallRoute;
using comtest::StreamOn;
using comtest::WestOaklandRoute;
using comtest::WriteXml;
using rovadel::host::IStringArray;
using rovadel::test::TakeText;

namespace
{
// Drives a route object through its write face, read face, stream and XML interfaces, and compares
// what it holds with plain RouteFields values. Most tests build a route with NewRoute, push it
// through one interface, then read it back with RouteFieldsOf and ExpectEqual; CarriedAt supplies
// the fields expected after a trip at a given document version. The failure tests start from a
// filled route and compare it with its earlier state after each refused read. A stream that was
// just written has to be rewound before it is read, because writing leaves its position after the
// last byte.
class StreetDirectionsTest : public comtest::ResultObjectsTest
{
};
} // namespace

TEST_F(StreetDirectionsTest, NewRouteIsEmptyAndClean)
{
    auto route = Create<IRVStreetDirections>(CLSID_RVStreetDirections);
    ExpectEqual(RouteFieldsOf(route.Get()), RouteFields{});
    // The pointer starts as a bogus non-null value, so the null check below proves that the getter
    // wrote to it. Starting from null, a getter that never touched it would pass as well.
    BSTR name = reinterpret_cast<BSTR>(0x1);
    ASSERT_EQ(route->get_RouteName(&name), S_OK);
    EXPECT_EQ(name, nullptr) << "an empty name is answered as null";
    ComPtr<IRVStreetDirection> summary;
    ASSERT_EQ(route->get_Summary(summary.Put()), S_OK);
    EXPECT_FALSE(summary);
    auto persist = route.As<IPersistStream>();
    // S_FALSE is a success code, so the exact value has to be compared; SUCCEEDED would hold for a
    // clean and a dirty route alike.
    EXPECT_EQ(persist->IsDirty(), S_FALSE);
    ULARGE_INTEGER size{};
    ASSERT_EQ(persist->GetSizeMax(&size), S_OK);
    EXPECT_EQ(size.QuadPart, 2u);
    CLSID clsid{};
    ASSERT_EQ(persist->GetClassID(&clsid), S_OK);
    EXPECT_EQ(clsid, CLSID_RVStreetDirections);
    // IPersistStream derives from IPersist, so a query for the base must lead to the same
    // interface pointer; the upcast makes the two comparable.
    EXPECT_EQ(route.As<IPersist>().Get(), static_cast<IPersist*>(persist.Get()));
    EXPECT_TRUE(route.As<ISupportErrorInfo>()) << "errors are reported as its ProgID";
    // This cast from IUnknown uses no QueryInterface. It holds only because the route is not
    // aggregated, so that its IUnknown is its own face.
    EXPECT_EQ(std::u16string(
                  static_cast<ITOVUInternalUnknown*>(route.As<IUnknown>().Get())->GetClassName()),
              u"RVStreetDirections");
}

TEST_F(StreetDirectionsTest, FacesCheckTheirArgumentsAndStopNamesOutsideTheListFail)
{
    ComPtr<IRVStreetDirectionsImpl> impl = NewRoute(SmallRoute());
    auto route = impl.As<IRVStreetDirections>();
    BSTR name = reinterpret_cast<BSTR>(0x1);
    // -1 and 2 lie just outside the valid stop indexes 0 and 1, one on each side. The bogus start
    // value shows that a failing call clears the out pointer too.
    EXPECT_EQ(impl->get_StopName(-1, &name), E_FAIL);
    EXPECT_EQ(name, nullptr);
    EXPECT_EQ(impl->get_StopName(2, &name), E_FAIL) << "not E_INVALIDARG";
    ASSERT_EQ(impl->get_StopName(1, &name), S_OK);
    EXPECT_EQ(TakeText(name), u"Work");
    ComPtr<IRVStreetDirection> direction;
    // The two lists refuse a bad index with different codes: E_INVALIDARG for directions, E_FAIL
    // for stop names. Sharing one bounds check between them would change one of the answers.
    EXPECT_EQ(route->get_Direction(1, direction.Put()), E_INVALIDARG);
    EXPECT_EQ(route->get_Direction(-1, direction.Put()), E_INVALIDARG);
    // The calls run in written order while the array is filled, so the index in a failure message
    // names the call: operation 0 is get_RouteID, operation 6 is get_StopName and operation 8 is
    // AddDirection.
    const HRESULT nulls[] = {
        route->get_RouteID(nullptr),        route->get_RouteName(nullptr),
        route->get_DirectionCount(nullptr), route->get_Direction(0, nullptr),
        route->get_Summary(nullptr),        impl->get_StopNameCount(nullptr),
        impl->get_StopName(0, nullptr),     impl->putref_Summary(nullptr),
        impl->AddDirection(nullptr),
    };
    for (std::size_t i = 0; i < std::size(nulls); ++i)
        EXPECT_EQ(nulls[i], E_POINTER) << "operation " << i;
}

TEST_F(StreetDirectionsTest, AnObjectThatIsNoDirectionIsRefusedAndNothingIsAppended)
{
    auto route = Create<IRVStreetDirectionsImpl>(CLSID_RVStreetDirections);
    // An event has no IRVStreetDirection: the array takes no null in its place.
    EXPECT_EQ(route->AddDirection(NewEvent({}).Get()), E_POINTER);
    // A direction given by its write face is held by its read face.
    auto direction = NewDirection({});
    ASSERT_EQ(route->AddDirection(direction.Get()), S_OK);
    // A count of one also covers the refused event: had it left an empty slot, the count would be
    // 2 and the direction would sit at index 1 instead of 0.
    std::int32_t count = 0;
    ASSERT_EQ(route.As<IRVStreetDirections>()->get_DirectionCount(&count), S_OK);
    EXPECT_EQ(count, 1);
    ComPtr<IRVStreetDirection> held;
    ASSERT_EQ(route.As<IRVStreetDirections>()->get_Direction(0, held.Put()), S_OK);
    // Comparing raw pointers shows that the route holds the very object it was given, not a copy
    // with equal fields.
    EXPECT_EQ(held.Get(), direction.As<IRVStreetDirection>().Get());
}

TEST_F(StreetDirectionsTest, SummaryIsHeldAsGivenAndAnsweredAsItsReadFace)
{
    auto route = Create<IRVStreetDirectionsImpl>(CLSID_RVStreetDirections);
    auto summary = NewDirection({});
    ASSERT_EQ(route->putref_Summary(summary.Get()), S_OK);
    ASSERT_EQ(route->putref_Summary(summary.Get()), S_OK);
    // AddRef returns the new count: one for the test, one for the route and one for this call make
    // 3. If the second putref_Summary failed to drop the reference taken by the first, the answer
    // would be 4. The Release that follows undoes this probe.
    EXPECT_EQ(summary->AddRef(), 3u) << "the test, the route and this call";
    summary->Release();
    ComPtr<IRVStreetDirection> read;
    ASSERT_EQ(route.As<IRVStreetDirections>()->get_Summary(read.Put()), S_OK);
    EXPECT_EQ(read.Get(), summary.As<IRVStreetDirection>().Get());
    // A summary that is no direction is kept, but cannot be answered as one.
    ASSERT_EQ(route->putref_Summary(NewEvent({}).Get()), S_OK);
    // The type is checked when the summary is read, not when it is set. The pointer held the
    // earlier direction before this call, so finding it empty afterwards shows that no stale
    // object survives a failed get.
    EXPECT_EQ(route.As<IRVStreetDirections>()->get_Summary(read.Put()), E_NOINTERFACE);
    EXPECT_FALSE(read);
}

TEST_F(StreetDirectionsTest, EveryWriteMarksTheRouteDirtyAndACompleteSaveOrLoadCleansIt)
{
    auto route = Create<IRVStreetDirectionsImpl>(CLSID_RVStreetDirections);
    auto persist = route.As<IPersistStream>();
    // The lambdas capture the route by reference and all act on the same object, so its contents
    // grow from one entry to the next. A new write method belongs in this table, or its effect on
    // the dirty flag goes unchecked.
    const std::vector<std::pair<const char*, std::function<HRESULT()>>> writes = {
        {"put_RouteID", [&] { return route->put_RouteID(4); }},
        {"put_RouteName", [&] { return route->put_RouteName(BstrOwner(u"A - B")); }},
        {"AddStopName", [&] { return route->AddStopName(BstrOwner(u"A")); }},
        {"putref_Summary", [&] { return route->putref_Summary(NewDirection({}).Get()); }},
        {"AddDirection", [&] { return route->AddDirection(NewDirection({}).Get()); }},
    };
    for (const auto& [name, write] : writes)
    {
        SCOPED_TRACE(name);
        // The nonzero second argument asks Save to clear the dirty flag. Without a clean start in
        // each pass, the flag left by the previous write would satisfy the check below, whatever
        // the current one did. The stream itself is thrown away.
        ASSERT_EQ(persist->Save(DocumentStream(9).Get(), 1), S_OK);
        ASSERT_EQ(persist->IsDirty(), S_FALSE);
        ASSERT_EQ(write(), S_OK);
        EXPECT_EQ(persist->IsDirty(), S_OK);
    }
    // A refused write leaves the route clean.
    ASSERT_EQ(persist->Save(DocumentStream(9).Get(), 1), S_OK);
    // The event is refused before anything is stored, so the flag may be set only once a write has
    // succeeded.
    EXPECT_EQ(route->AddDirection(NewEvent({}).Get()), E_POINTER);
    EXPECT_EQ(persist->IsDirty(), S_FALSE);
    // A save that keeps the flag keeps it; a complete load clears it.
    ASSERT_EQ(route->put_RouteID(5), S_OK);
    // This stream is kept in a variable because the same bytes are loaded back below.
    ComPtr<IStream> stream = DocumentStream(9);
    ASSERT_EQ(persist->Save(stream.Get(), 0), S_OK);
    EXPECT_EQ(persist->IsDirty(), S_OK);
    Rewind(stream.Get());
    // The route is still dirty when the load begins, as the save before it was told to keep the
    // flag, so a clean answer afterwards can only come from the load.
    ASSERT_EQ(persist->Load(stream.Get()), S_OK);
    EXPECT_EQ(persist->IsDirty(), S_FALSE);
    // Deserialize leaves the flag alone.
    ASSERT_EQ(DeserializeInto(route.Get(), Document(u"<RouteID>8</RouteID>")), S_OK);
    // The route id has just gone from 5 to 8, yet the route still counts as clean. A caller cannot
    // learn from IsDirty that an XML read changed the route.
    EXPECT_EQ(persist->IsDirty(), S_FALSE);
}

TEST_F(StreetDirectionsTest, SaveWritesVersionZeroAndAllSixRowsAtEveryDocumentVersion)
{
    RouteFields fields;
    fields.routeId = 12;
    fields.routeName = u"Depot";
    fields.stopNames = {u"Depot", u"Yard"};
    ComPtr<IRVStreetDirectionsImpl> route = NewRoute(fields);
    // The loop includes version 0 and the current version; the expected rows are the same in every
    // pass, since this class does not vary its own layout with the document version.
    for (std::int32_t version = 0; version <= tovuKovalaVersionCurrent; ++version)
    {
        SCOPED_TRACE(version);
        ComPtr<IStream> stream = DocumentStream(version);
        ASSERT_EQ(route.As<IPersistStream>()->Save(stream.Get(), 0), S_OK);
        // The total size is noted now and compared with the position after the last row, which
        // catches trailing bytes that the reads below would otherwise miss.
        const std::size_t size = Bytes(stream.Get()).size();
        Rewind(stream.Get());
        // The reads repeat the order of the stream: version, id, name, summary, directions, stop
        // names. Each starts where the one before it ended, so a row that is moved, added or
        // resized upsets those after it.
        EXPECT_EQ(ReadValue<std::int16_t>(stream.Get()), 0);
        EXPECT_EQ(ReadValue<std::int32_t>(stream.Get()), 12);
        BstrOwner name;
        ASSERT_EQ(ReadString(name.Put(), stream.Get()), S_OK);
        EXPECT_EQ(name.View(), u"Depot");
        ComPtr<IUnknown> summary;
        // A missing summary still takes up its row: the load succeeds and answers null. The
        // direction list below is empty but present, so it comes back as an object. The stream
        // keeps the two states apart.
        ASSERT_EQ(LoadObject(summary.PutVoid(), IidOf<IUnknown>(), stream.Get()), S_OK);
        EXPECT_FALSE(summary);
        ComPtr<IRVStreetDirectionArray> directions;
        ASSERT_EQ(LoadObject(directions.Put(), stream.Get()), S_OK);
        ASSERT_TRUE(directions);
        ComPtr<IStringArray> stopNames;
        ASSERT_EQ(LoadObject(stopNames.Put(), stream.Get()), S_OK);
        std::int32_t count = 0;
        ASSERT_TRUE(stopNames);
        stopNames->get_Count(&count);
        EXPECT_EQ(count, 2);
        EXPECT_EQ(comtest::Position(stream.Get()), size) << "nothing else";
    }
}

TEST_F(StreetDirectionsTest, StreamVersionMinusOneReadsInFullAndVersionOneFails)
{
    ComPtr<IStream> stream = DocumentStream(9);
    ASSERT_EQ(NewRoute(SmallRoute()).As<IPersistStream>()->Save(stream.Get(), 0), S_OK);
    std::vector<std::uint8_t> bytes = Bytes(stream.Get());
    // The version is the first 16-bit value of the stream, and two bytes of 0xFF read as -1 when
    // signed. The rest of the bytes stay as saved.
    bytes[0] = bytes[1] = 0xFF;
    auto route = Create<IPersistStream>(CLSID_RVStreetDirections);
    ComPtr<IStream> minusOne = StreamOn(bytes);
    ASSERT_EQ(route->Load(minusOne.Get()), S_OK);
    // Ending at the last byte shows that version -1 is read with the same rows as version 0, with
    // none skipped.
    EXPECT_EQ(comtest::Position(minusOne.Get()), bytes.size());
    ExpectEqual(RouteFieldsOf(route.Get()), CarriedAt(SmallRoute(), 9, false));

    // The low byte comes first, so the bytes 1 and 0 make version 1. The rows behind it are still
    // well formed, which leaves the version as the only ground for refusing the stream.
    bytes[0] = 1;
    bytes[1] = 0;
    ComPtr<IStream> one = StreamOn(bytes);
    EXPECT_EQ(route->Load(one.Get()), E_FAIL);
    EXPECT_EQ(comtest::Position(one.Get()), 2u) << "nothing read past the version";
    EXPECT_EQ(route->Load(nullptr), E_POINTER);
    EXPECT_EQ(route->Save(nullptr, 0), E_POINTER);
}

TEST_F(StreetDirectionsTest, SerialisingAFreshRouteWritesItsIdNameAndEmptyListsButNoSummary)
{
    const std::u16string xml =
        WriteXml(Create<IUnknown>(CLSID_RVStreetDirections).Get(), c_xml_ns_tovu_92);
    // Looking for fragments leaves the order of elements and the remaining attributes open. The
    // name fragment has no closing bracket, so it matches an empty element as well as an opening
    // tag with attributes.
    for (const char16_t* expected :
         {u"xsi:type=\"typens:RVStreetDirections\"", u"<RouteID>0</RouteID>", u"<RouteName",
          u"<Directions xsi:type=\"typens:ArrayOfRVStreetDirection\"/>",
          u"<StopNames xsi:type=\"typens:ArrayOfString\"/>"})
        EXPECT_NE(xml.find(expected), std::u16string::npos)
            << std::string(expected, expected + std::char_traits<char16_t>::length(expected))
            << " in " << std::string(xml.begin(), xml.end());
    // An empty list is written as an empty typed element, but a null summary gets no element at
    // all.
    EXPECT_EQ(xml.find(u"<Summary"), std::u16string::npos);
}

TEST_F(StreetDirectionsTest, DeserialisingOnlyARouteNameChangesOnlyTheName)
{
    ComPtr<IRVStreetDirectionsImpl> route = NewRoute(SmallRoute());
    ASSERT_EQ(DeserializeInto(route.Get(), Document(u"<RouteName>Work - Home</RouteName>")), S_OK);
    // The expected value starts from the whole small route, so a read that reset fields missing
    // from the document would show up as a difference.
    RouteFields expected = SmallRoute();
    expected.routeName = u"Work - Home";
    ExpectEqual(RouteFieldsOf(route.Get()), expected);
}

TEST_F(StreetDirectionsTest, ListsReadAsNoneAnswerUnexpected)
{
    // The document removes the lists in two ways: the directions by xsi:nil, the stop names by
    // naming an array type of another kind. A wrong type on the list element counts as no list and
    // the read succeeds, whereas a wrong type on a single direction inside a list makes the whole
    // read fail.
    ComPtr<IRVStreetDirectionsImpl> route = NewRoute(SmallRoute());
    ASSERT_EQ(
        DeserializeInto(route.Get(),
                        Document(u"<Directions xsi:nil=\"true\"/>"
                                 u"<StopNames xsi:type=\"typens:ArrayOfRVStreetDirectionEvent\"/>"
                                 u"<Summary xsi:nil=\"true\"/>")),
        S_OK);
    auto read = route.As<IRVStreetDirections>();
    // Starting from -1 shows that the getter sets the count to 0 before it fails.
    std::int32_t count = -1;
    EXPECT_EQ(read->get_DirectionCount(&count), E_UNEXPECTED);
    EXPECT_EQ(count, 0);
    ComPtr<IRVStreetDirection> direction;
    EXPECT_EQ(read->get_Direction(0, direction.Put()), E_UNEXPECTED);
    // The direction is valid, so the failure comes from the missing list. Adding does not create a
    // new list in its place.
    EXPECT_EQ(route->AddDirection(NewDirection({}).Get()), E_UNEXPECTED);
    EXPECT_EQ(route->get_StopNameCount(&count), E_UNEXPECTED);
    BSTR name = nullptr;
    EXPECT_EQ(route->get_StopName(0, &name), E_UNEXPECTED);
    EXPECT_EQ(route->AddStopName(BstrOwner(u"A")), E_UNEXPECTED);
    // Having no summary is an ordinary state, answered with S_OK and null, while a missing list is
    // an error.
    ComPtr<IRVStreetDirection> summary;
    ASSERT_EQ(read->get_Summary(summary.Put()), S_OK);
    EXPECT_FALSE(summary);
    // Without them the route is written without the elements, and saved with null objects.
    const std::u16string xml = WriteXml(route.Get(), c_xml_ns_tovu);
    EXPECT_EQ(xml.find(u"<Directions"), std::u16string::npos);
    // The null list survives the trip through a stream as null; had it been turned into an empty
    // list, the count would be answered with S_OK.
    auto copy = comtest::LoadedCopy<IRVStreetDirections>(route.Get(), CLSID_RVStreetDirections, 9);
    EXPECT_EQ(copy->get_DirectionCount(&count), E_UNEXPECTED);
}

TEST_F(StreetDirectionsTest, SupportedFromVersionTwoInThe92Namespace)
{
    auto route = Create<IDocumentVersionSupport>(CLSID_RVStreetDirections);
    VARIANT_BOOL supported = VARIANT_TRUE;
    ASSERT_EQ(route->IsSupportedAtVersion(1, &supported), S_OK);
    EXPECT_EQ(supported, VARIANT_FALSE);
    ASSERT_EQ(route->IsSupportedAtVersion(2, &supported), S_OK);
    EXPECT_EQ(supported, VARIANT_TRUE);
    // Converting for version 1 succeeds and yields null, so a caller has to test the pointer and
    // not just the result code.
    IUnknown* converted = reinterpret_cast<IUnknown*>(0x1);
    EXPECT_EQ(route->ConvertToSupportedObject(1, &converted), S_OK);
    EXPECT_EQ(converted, nullptr);
    BSTR ns = nullptr;
    ASSERT_EQ(route.As<IXMLVersionSupport>()->GetMinNamespace(&ns), S_OK);
    EXPECT_EQ(TakeText(ns), c_xml_ns_tovu_92);
    auto xml = route.As<IXMLSerialize>();
    EXPECT_EQ(xml->Serialize(nullptr), E_POINTER);
    EXPECT_EQ(xml->Deserialize(nullptr), E_POINTER);
}

// --- a real route through West Oakland ---

TEST_F(StreetDirectionsTest, WestOaklandRouteSavedAtEveryDocumentVersionLoadsBackWhatItHolds)
{
    ComPtr<IRVStreetDirectionsImpl> route = NewRoute(WestOaklandRoute());
    // The loop starts at 0, below the version 2 from which the class reports itself supported.
    // Saving directly still works there, and CarriedAt accounts for what those versions keep.
    for (std::int32_t version = 0; version <= tovuKovalaVersionCurrent; ++version)
    {
        SCOPED_TRACE(version);
        // Through LoadObject, as a host reads an object back, and through the class's Load.
        ComPtr<IStream> stream = DocumentStream(version);
        // SaveObject goes with LoadObject, which creates the object as it reads. LoadedCopy covers
        // the other path, where the class is known beforehand.
        ASSERT_EQ(SaveObject(route.Get(), stream.Get(), 0), S_OK);
        Rewind(stream.Get());
        ComPtr<IRVStreetDirections> copy;
        ASSERT_EQ(LoadObject(copy.Put(), stream.Get()), S_OK);
        EXPECT_EQ(comtest::Position(stream.Get()), Bytes(stream.Get()).size());
        ExpectEqual(RouteFieldsOf(copy.Get()), CarriedAt(WestOaklandRoute(), version, false));
        auto loaded = comtest::LoadedCopy<IRVStreetDirections>(route.Get(),
                                                               CLSID_RVStreetDirections, version);
        ExpectEqual(RouteFieldsOf(loaded.Get()), CarriedAt(WestOaklandRoute(), version, false));
    }
}

TEST_F(StreetDirectionsTest, WestOaklandRouteSerialisedIntoEachNamespaceReadsBackWhatItHolds)
{
    ComPtr<IRVStreetDirectionsImpl> route = NewRoute(WestOaklandRoute());
    // XML starts at version 2, the first version the class supports, in contrast to the stream
    // loop, which starts at 0.
    for (std::int32_t version = 2; version <= tovuKovalaVersionCurrent; ++version)
    {
        SCOPED_TRACE(version);
        const char16_t* ns = XmlNamespaceUtil::MapVersionToNamespace(version);
        const std::u16string xml = WriteXml(route.Get(), ns);
        // Checking the default namespace in the text catches a route written into the wrong
        // namespace, even if the reader would accept it.
        EXPECT_NE(xml.find(u"<Document xmlns=\"" + std::u16string(ns) + u"\""),
                  std::u16string::npos);
        // The host's reader (Xerces-C) parses it and makes the types it records.
        auto copy = ReadXml<IRVStreetDirections>(xml, u"RVStreetDirections");
        ASSERT_TRUE(copy);
        ExpectEqual(RouteFieldsOf(copy.Get()), CarriedAt(WestOaklandRoute(), version, true));
    }
}

TEST_F(StreetDirectionsTest, TruncatedCopiesOfEachStreamFailAndLeaveTheRouteAsItWas)
{
    // The streams come from a different route than the one being loaded into, so anything taken
    // over from a cut stream would be visible in the comparison.
    ComPtr<IRVStreetDirectionsImpl> source = NewRoute(WestOaklandRoute());
    for (std::int32_t version = 2; version <= tovuKovalaVersionCurrent; ++version)
    {
        SCOPED_TRACE(version);
        ComPtr<IStream> stream = DocumentStream(version);
        ASSERT_EQ(source.As<IPersistStream>()->Save(stream.Get(), 0), S_OK);
        const std::vector<std::uint8_t> bytes = Bytes(stream.Get());
        ComPtr<IRVStreetDirectionsImpl> route = NewRoute(SmallRoute());
        // Building the route leaves it dirty. This save clears the flag, so that the check after
        // each failed load can tell whether the load touched it.
        ASSERT_EQ(route.As<IPersistStream>()->Save(DocumentStream(9).Get(), 1), S_OK);
        // Every cut in the first and last bytes, and a cut every 397 bytes between them (a
        // direction's own test cuts it at every byte).
        for (std::size_t size = 0; size < bytes.size();
             size += size < 24 || size + 24 > bytes.size() ? 1 : 397)
        {
            SCOPED_TRACE(size);
            // The loop ends before the full length, so each copy lacks at least one byte. The
            // first copy, of size 0, is an empty stream.
            std::vector<std::uint8_t> cut(bytes.begin(), bytes.begin() + static_cast<long>(size));
            ComPtr<IStream> truncated;
            // The new stream gets the document version the bytes were saved under, so that a
            // failure is due to the cut and not to a version mismatch.
            ASSERT_EQ(QmCreateDocumentStream(version, truncated.Put()), S_OK);
            ASSERT_EQ(QmStreamWrite(truncated.Get(), cut.data(), static_cast<ULONG>(cut.size())),
                      S_OK);
            Rewind(truncated.Get());
            ASSERT_TRUE(FAILED(route.As<IPersistStream>()->Load(truncated.Get())));
            ExpectEqual(RouteFieldsOf(route.Get()), CarriedAt(SmallRoute(), 9, false));
            EXPECT_EQ(route.As<IPersistStream>()->IsDirty(), S_FALSE);
            // One route serves all cuts of a version, so damage done by one would be reported
            // again for each later one. Stopping at the first failure keeps the output readable.
            if (HasFailure())
                return;
        }
    }
}

TEST_F(StreetDirectionsTest, ADocumentWithOneBadValueFailsAndLeavesTheRouteAsItWas)
{
    const std::u16string good = WriteXml(NewRoute(WestOaklandRoute()).Get(), c_xml_ns_tovu);
    struct Case
    {
        const char* what;
        std::u16string from;
        std::u16string to;
    };
    // Each case swaps one piece of text and leaves the document well-formed XML, so the refusal
    // has to come from reading the value. The length 2,5 must fail as a whole and not be read as
    // 2.
    const Case cases[] = {
        {"a route id that is no number", u"<RouteID>3<", u"<RouteID>three<"},
        {"the last direction's length", u"<Length>1</Length>", u"<Length>one</Length>"},
        {"an event's arrival", u"<ETA>2024-03-15T09:45:00</ETA>", u"<ETA>later</ETA>"},
        {"a direction's turn angle", u"<TurnAngle>540</TurnAngle>", u"<TurnAngle>x</TurnAngle>"},
        {"a direction element of another type",
         u"<RVStreetDirection xsi:type=\"typens:RVStreetDirection\"",
         u"<RVStreetDirection xsi:type=\"typens:ArrayOfString\""},
        {"the summary's length", u"<Length>2.5</Length>", u"<Length>2,5</Length>"},
    };
    ComPtr<IRVStreetDirectionsImpl> route = NewRoute(SmallRoute());
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        std::u16string xml = good;
        // The search runs from the end and finds the last match, so where a text occurs several
        // times, the earlier ones stay good. A text that is not found stops the test; otherwise an
        // unchanged document would be tried.
        const std::size_t at = xml.rfind(c.from);
        ASSERT_NE(at, std::u16string::npos) << std::string(good.begin(), good.end());
        xml.replace(at, c.from.size(), c.to);
        EXPECT_TRUE(FAILED(DeserializeInto(route.Get(), xml)));
        ExpectEqual(RouteFieldsOf(route.Get()), SmallRoute());
    }
    // The unchanged document is read into the same route last. Its success shows that the failures
    // came from the swapped values and that they left the route usable.
    ASSERT_EQ(DeserializeInto(route.Get(), good), S_OK);
    ExpectEqual(RouteFieldsOf(route.Get()), CarriedAt(WestOaklandRoute(), 9, true));
}
