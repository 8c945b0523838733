// The street direction event: its faces, its stream form by save version, its XML form by
// namespace version, and reads that fail without changing it.

#include "RVStreetDirectionEvent.h"
#include "ResultObjects.h"
#include "com/IClassID.h"
#include "com/NameTables.h"
#include "platform/com/ErrorInfo.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace rovadel::com;
using comtest::Bytes;
using comtest::Create;
using comtest::DeserializeInto;
using comtest::Document;
using comtest::DocumentStream;
using comtest::ElementText;
using comtest::EventFields;
using comtest::ExpectEqual;
using comtest::FieldsOf;
using comtest::NewEvent;
using comtest::ReadValue;
using comtest::ReadXml;
using comtest::Rewind;
using comtest::StreamOn;
using comtest::WriteXml;
using rovadel::host::IPoint;
using rovadel::test::TakeText;

namespace
{
// An event of every field: a point in the West Oakland network, texts of several types, an offset.
EventFields Full()
{
    // Each field differs from that of a fresh event, so a field lost or left out on any save, load
    // or copy shows up as a mismatch. The three texts make index 2 the last valid one and index 3
    // the first that must be refused.
    EventFields fields;
    fields.eta = 45123.5; // 2023-07-16 12:00
    fields.hasPoint = true;
    fields.x = 563210.5;
    fields.y = 4184412.25;
    fields.strings = {{u"Time zone change", tovuDSTGeneral},
                      {u"Arrive 12:00 PM", tovuDSTEstimatedArrivalTime},
                      {u"Adeline St", tovuDSTStreetName}};
    fields.hasUtcOffset = true;
    // In days, as the ETA is: a quarter of a day behind UTC, six hours. It is exact in binary, so
    // the tests may compare it with plain equality.
    fields.utcOffset = -0.25;
    return fields;
}

class StreetDirectionEventTest : public comtest::ResultObjectsTest
{
};
} // namespace

TEST_F(StreetDirectionEventTest, NewEventIsEmpty)
{
    auto event = Create<IRVStreetDirectionEvent>(CLSID_RVStreetDirectionEvent);
    // Starts at a value the getter must overwrite, so the zero below comes from the event and not
    // from this variable. The count below starts at -1 for the same reason.
    double eta = -1;
    ASSERT_EQ(event->get_ETA(&eta), S_OK);
    EXPECT_EQ(eta, 0.0);
    ComPtr<IPoint> point;
    // S_FALSE is a success code in COM, so a caller that tests only for failure must still check
    // the pointer before using it.
    EXPECT_EQ(event->get_Point(point.Put()), S_FALSE);
    EXPECT_FALSE(point);
    std::int32_t count = -1;
    ASSERT_EQ(event->get_StringCount(&count), S_OK);
    EXPECT_EQ(count, 0);
    double offset = 0;
    // An offset that was never given is an error and not a zero, since zero is itself a possible
    // offset.
    EXPECT_EQ(event.As<IRVStreetDirectionEventImpl>()->get_UTCOffset(&offset), E_FAIL);
    auto persist = event.As<IPersistStream>();
    // For IsDirty, S_OK means that there are changes to save; a clean object would answer S_FALSE.
    EXPECT_EQ(persist->IsDirty(), S_OK);
    ULARGE_INTEGER size{};
    ASSERT_EQ(persist->GetSizeMax(&size), S_OK);
    // Two bytes is the width of the 16-bit save version alone.
    EXPECT_EQ(size.QuadPart, 2u);
    CLSID clsid{};
    ASSERT_EQ(persist->GetClassID(&clsid), S_OK);
    EXPECT_EQ(clsid, CLSID_RVStreetDirectionEvent);
    // IPersistStream extends IPersist, so both queries must lead to the same part of the object.
    EXPECT_EQ(event.As<IPersist>().Get(), static_cast<IPersist*>(persist.Get()));
    EXPECT_TRUE(event.As<ISupportErrorInfo>()) << "the event reports errors as its ProgID";
    // The static cast checks nothing at run time. It holds only while the pointer given for
    // IUnknown is the event's ITOVUInternalUnknown part, so a change of base classes can break
    // this line.
    EXPECT_EQ(std::u16string(
                  static_cast<ITOVUInternalUnknown*>(event.As<IUnknown>().Get())->GetClassName()),
              u"RVStreetDirectionEvent");
}

TEST_F(StreetDirectionEventTest, ReadFaceChecksItsArguments)
{
    ComPtr<IRVStreetDirectionEvent> event = NewEvent(Full());
    // A junk pointer, so that the null below proves the getter clears its result before it refuses
    // the index. A caller that frees the text after a failure would otherwise free junk.
    BSTR text = reinterpret_cast<BSTR>(0x1);
    EXPECT_EQ(event->get_String(3, &text), E_INVALIDARG);
    EXPECT_EQ(text, nullptr);
    EXPECT_EQ(event->get_String(-1, &text), E_INVALIDARG);
    std::int32_t type = 0;
    EXPECT_EQ(event->get_StringType(3, &type), E_INVALIDARG);
    ASSERT_EQ(event->get_StringType(2, &type), S_OK);
    EXPECT_EQ(type, tovuDSTStreetName);
    // Index 0 is valid here, so the null result pointer is the only reason left for the call to
    // fail.
    EXPECT_EQ(event->get_String(0, nullptr), E_POINTER);
    EXPECT_EQ(event->get_StringType(0, nullptr), E_POINTER);
    EXPECT_EQ(event->get_StringCount(nullptr), E_POINTER);
    EXPECT_EQ(event->get_Point(nullptr), E_POINTER);
    EXPECT_EQ(event->get_ETA(nullptr), E_POINTER);
    EXPECT_EQ(event.As<IRVStreetDirectionEventImpl>()->get_UTCOffset(nullptr), E_POINTER);
}

TEST_F(StreetDirectionEventTest, PointIsHeldUntilReplacedOrCleared)
{
    auto event = Create<IRVStreetDirectionEventImpl>(CLSID_RVStreetDirectionEvent);
    ComPtr<IPoint> point = comtest::WestOaklandPoint(1, 2);
    ASSERT_EQ(event->putref_Point(point.Get()), S_OK);
    // Setting the point already held must leave the count as it was: the event has to release its
    // old reference as well as take the new one.
    ASSERT_EQ(event->putref_Point(point.Get()), S_OK);
    // AddRef returns the new count: one for the test, one for the event, one for this call. A
    // reference leaked by the second set would make it 4. The Release that follows undoes this
    // call's own.
    EXPECT_EQ(point->AddRef(), 3u) << "the test, the event and this call";
    point->Release();
    ComPtr<IPoint> held;
    ASSERT_EQ(event.As<IRVStreetDirectionEvent>()->get_Point(held.Put()), S_OK);
    EXPECT_EQ(held.Get(), point.Get());
    // This reference must go before the next count, or the 2 expected there would be 3.
    held.Reset();
    // Null is a valid argument for the event and clears its point, giving up the reference. The
    // street direction's putref methods refuse null instead.
    ASSERT_EQ(event->putref_Point(nullptr), S_OK);
    EXPECT_EQ(point->AddRef(), 2u);
    point->Release();
}

TEST_F(StreetDirectionEventTest, StreamFormFollowsTheDocumentVersion)
{
    ComPtr<IRVStreetDirectionEvent> event = NewEvent(Full());
    // One event is saved at every version in turn, so a Save that changed the event would upset
    // the later rounds.
    for (std::int32_t version = 0; version <= tovuKovalaVersionCurrent; ++version)
    {
        SCOPED_TRACE(version);
        // Save has no version parameter; the document version reaches it through the stream.
        ComPtr<IStream> stream = DocumentStream(version);
        ASSERT_EQ(event.As<IPersistStream>()->Save(stream.Get(), 0), S_OK);
        const std::size_t size = Bytes(stream.Get()).size();
        if (version < 4)
        {
            EXPECT_EQ(size, 0u) << "no event before version 4";
            // Nothing was written, so there is nothing to read back and the checks below would
            // fail.
            continue;
        }
        // Save leaves the stream at its end; reading has to start again from the first byte.
        Rewind(stream.Get());
        // Version, ETA, point, texts, types; from save version 1 the offset flag and offset.
        const std::int16_t saveVersion = ReadValue<std::int16_t>(stream.Get());
        // Document versions 4 to 8 share save version 0, and from 9 on it is 1. The reads below
        // must follow the order of the writes exactly, as the form carries no field names.
        EXPECT_EQ(saveVersion, version < 9 ? 0 : 1);
        EXPECT_EQ(ReadValue<double>(stream.Get()), 45123.5);
        ComPtr<IPoint> point;
        ASSERT_EQ(LoadObject(point.Put(), stream.Get()), S_OK);
        ComPtr<rovadel::host::IStringArray> strings;
        ASSERT_EQ(LoadObject(strings.Put(), stream.Get()), S_OK);
        ComPtr<rovadel::host::IIntegerArray> types;
        ASSERT_EQ(LoadObject(types.Put(), stream.Get()), S_OK);
        std::int32_t count = 0;
        types->get_Count(&count);
        EXPECT_EQ(count, 3);
        if (saveVersion == 1)
        {
            // The flag takes a single byte, not the two of a VARIANT_BOOL. Reading it at another
            // width would shift the offset that follows.
            EXPECT_EQ(ReadValue<std::uint8_t>(stream.Get()), 1);
            EXPECT_EQ(ReadValue<double>(stream.Get()), -0.25);
        }
        // The reads must end on the last byte, which catches a field added to Save but not listed
        // here.
        EXPECT_EQ(comtest::Position(stream.Get()), size) << "nothing else";
    }
}

TEST_F(StreetDirectionEventTest, EachVersionLoadsBackWhole)
{
    ComPtr<IRVStreetDirectionEvent> event = NewEvent(Full());
    for (std::int32_t version = 4; version <= tovuKovalaVersionCurrent; ++version)
    {
        SCOPED_TRACE(version);
        auto copy = comtest::LoadedCopy<IRVStreetDirectionEvent>(
            event.Get(), CLSID_RVStreetDirectionEvent, version);
        EventFields expected = Full();
        // Save version 0 has no place for the offset, so the copy answers as if none had been
        // given. All other fields must survive from version 4 on.
        if (version < 9)
        {
            expected.hasUtcOffset = false; // a fresh object: no offset read
            expected.utcOffset = 0;
        }
        ExpectEqual(FieldsOf(copy.Get()), expected);
    }
}

TEST_F(StreetDirectionEventTest, AnEventSavedWhereItHasNoFormReadsNothingOfTheNextObject)
{
    // Before version 4 an event writes nothing after its class id: read back, it reads nothing,
    // and the value after it is read intact.
    ComPtr<IStream> stream = DocumentStream(3);
    ASSERT_EQ(SaveObject(NewEvent(Full()).Get(), stream.Get(), 0), S_OK);
    // A marker behind the event. If the load took even one byte too many, the number read at the
    // end would not be 4711.
    ASSERT_EQ(QmStreamWriteValue(stream.Get(), std::int32_t{4711}), S_OK);
    Rewind(stream.Get());
    ComPtr<IRVStreetDirectionEvent> copy;
    ASSERT_EQ(LoadObject(copy.Put(), stream.Get()), S_OK);
    // The event that was saved had every field set, yet the copy must be a fresh one, since at
    // version 3 none of them reached the stream.
    ExpectEqual(FieldsOf(copy.Get()), EventFields{});
    EXPECT_EQ(ReadValue<std::int32_t>(stream.Get()), 4711);
}

TEST_F(StreetDirectionEventTest, StreamVersionsAboveOneFailAndNegativeOnesReadNothingElse)
{
    ComPtr<IRVStreetDirectionEvent> event = NewEvent(Full());
    auto persist = event.As<IPersistStream>();
    // The first two bytes are the save version, low byte first: 2, 0 is 2, one above the highest
    // the event can read.
    ComPtr<IStream> two = StreamOn({2, 0, 1, 2, 3, 4, 5, 6, 7, 8});
    EXPECT_EQ(persist->Load(two.Get()), E_FAIL);
    // The bytes 0xFF, 0xFF make -1 as a signed 16-bit number. The load succeeds after these two
    // bytes and leaves the other three in the stream.
    ComPtr<IStream> negative = StreamOn({0xFF, 0xFF, 1, 2, 3});
    EXPECT_EQ(persist->Load(negative.Get()), S_OK);
    EXPECT_EQ(comtest::Position(negative.Get()), 2u);
    // Checked after both loads: neither the refused version nor the negative one may touch a
    // field.
    ExpectEqual(FieldsOf(event.Get()), Full());
    EXPECT_EQ(persist->Load(nullptr), E_POINTER);
    EXPECT_EQ(persist->Save(nullptr, 0), E_POINTER);
}

TEST_F(StreetDirectionEventTest, TruncatedStreamFailsAndChangesNothing)
{
    // Differs from Full() in every respect: another ETA and text, no point and no offset. A field
    // taken over too early from a cut stream therefore cannot go unseen.
    EventFields other;
    other.eta = 1.0;
    other.strings = {{u"other", tovuDSTSummary}};
    ComPtr<IRVStreetDirectionEvent> source = NewEvent(other);
    ComPtr<IStream> stream = DocumentStream(9);
    ASSERT_EQ(source.As<IPersistStream>()->Save(stream.Get(), 0), S_OK);
    const std::vector<std::uint8_t> bytes = Bytes(stream.Get());
    ComPtr<IRVStreetDirectionEvent> event = NewEvent(Full());
    // Every proper prefix is tried, from the empty stream to all bytes but the last, so the cut
    // falls once at each place where a read can fail.
    for (std::size_t size = 0; size < bytes.size(); ++size)
    {
        SCOPED_TRACE(size);
        std::vector<std::uint8_t> cut(bytes.begin(), bytes.begin() + static_cast<long>(size));
        EXPECT_TRUE(FAILED(event.As<IPersistStream>()->Load(StreamOn(cut).Get())));
        // The same event goes through all rounds, so Load must put nothing in place for good until
        // its last read has succeeded.
        ExpectEqual(FieldsOf(event.Get()), Full());
    }
    // The uncut bytes do load, which shows that the failures above came from the cut. The point
    // and the offset of Full() are gone afterwards: a null point and a zero flag in the stream
    // clear what the event held.
    ASSERT_EQ(event.As<IPersistStream>()->Load(StreamOn(bytes).Get()), S_OK);
    ExpectEqual(FieldsOf(event.Get()), other);
}

// A new event's empty text arrays are filled in place by a load: a load that fails after filling
// them must empty them again.
TEST_F(StreetDirectionEventTest, TruncatedStreamLeavesANewEventWithoutTexts)
{
    ComPtr<IStream> stream = DocumentStream(9);
    ASSERT_EQ(NewEvent(Full()).As<IPersistStream>()->Save(stream.Get(), 0), S_OK);
    const std::vector<std::uint8_t> bytes = Bytes(stream.Get());
    // Unlike the test above, the target starts without texts, which is the case where Load fills
    // the event's own arrays.
    ComPtr<IRVStreetDirectionEvent> event = NewEvent(EventFields{});
    for (std::size_t size = 0; size < bytes.size(); ++size)
    {
        SCOPED_TRACE(size);
        std::vector<std::uint8_t> cut(bytes.begin(), bytes.begin() + static_cast<long>(size));
        EXPECT_TRUE(FAILED(event.As<IPersistStream>()->Load(StreamOn(cut).Get())));
        ExpectEqual(FieldsOf(event.Get()), EventFields{});
    }
    ASSERT_EQ(event.As<IPersistStream>()->Load(StreamOn(bytes).Get()), S_OK);
    ExpectEqual(FieldsOf(event.Get()), Full());
}

TEST_F(StreetDirectionEventTest, ArriveTimeUtcIsWrittenFromNamespaceNineWhenTheOffsetIsGiven)
{
    EventFields fields;
    fields.eta = 2.5;
    fields.hasUtcOffset = true;
    fields.utcOffset = -0.25;
    ComPtr<IRVStreetDirectionEvent> event = NewEvent(fields);
    // The UTC time is the ETA less the offset: 2.5 - (-0.25) = 2.75, which is 18:00 on the second
    // day after 1899-12-30.
    const std::u16string nine = WriteXml(event.Get(), XmlNamespaceUtil::MapVersionToNamespace(9));
    EXPECT_EQ(ElementText(nine, u"ArriveTimeUTC"), u"1900-01-01T18:00:00") << "2.75";
    EXPECT_EQ(ElementText(nine, u"ETA"), u"1900-01-01T12:00:00");
    auto copy = ReadXml<IRVStreetDirectionEventImpl>(nine, u"RVStreetDirectionEvent");
    double offset = 0;
    ASSERT_EQ(copy->get_UTCOffset(&offset), S_OK);
    // The offset comes back as the ETA less the UTC time, 2.5 - 2.75 = -0.25. These values are
    // exact in binary and fall on whole seconds, so no rounding enters.
    EXPECT_EQ(offset, -0.25);

    const std::u16string eight = WriteXml(event.Get(), XmlNamespaceUtil::MapVersionToNamespace(8));
    EXPECT_EQ(ElementText(eight, u"ArriveTimeUTC"), u"<absent>");
    copy = ReadXml<IRVStreetDirectionEventImpl>(eight, u"RVStreetDirectionEvent");
    // The older document has lost the offset, and the new copy says so with an error, not with a
    // zero.
    EXPECT_EQ(copy->get_UTCOffset(&offset), E_FAIL);

    // Never given: never written.
    fields.hasUtcOffset = false;
    const std::u16string none = WriteXml(NewEvent(fields).Get(), c_xml_ns_tovu);
    EXPECT_EQ(ElementText(none, u"ArriveTimeUTC"), u"<absent>");
}

TEST_F(StreetDirectionEventTest, EachNamespaceReadsBackEqualThroughTheHostReader)
{
    ComPtr<IRVStreetDirectionEvent> event = NewEvent(Full());
    for (std::int32_t version = 4; version <= tovuKovalaVersionCurrent; ++version)
    {
        SCOPED_TRACE(version);
        const std::u16string xml =
            WriteXml(event.Get(), XmlNamespaceUtil::MapVersionToNamespace(version));
        EXPECT_NE(xml.find(u"xsi:type=\"typens:RVStreetDirectionEvent\""), std::u16string::npos);
        // The type of a text is written as its name, not as its number.
        EXPECT_NE(xml.find(u"<DirectionsStringType>tovuDSTEstimatedArrivalTime</"),
                  std::u16string::npos);
        // The name given here is not that of the event. The copy is still an event because the
        // type recorded in the document's xsi:type decides.
        auto copy = ReadXml<IRVStreetDirectionEvent>(xml, u"Point");
        ASSERT_TRUE(copy);
        EventFields expected = Full();
        if (version < 9)
        {
            expected.hasUtcOffset = false;
            expected.utcOffset = 0;
        }
        ExpectEqual(FieldsOf(copy.Get()), expected);
    }
}

TEST_F(StreetDirectionEventTest, AbsentElementsKeepTheirFieldsAndAPointThatIsNoneIsDropped)
{
    ComPtr<IRVStreetDirectionEvent> event = NewEvent(Full());
    // Only the arrival: the point, the texts and the offset stay.
    ASSERT_EQ(DeserializeInto(event.Get(), Document(u"<ETA>1900-01-06T00:00:00</ETA>")), S_OK);
    EventFields expected = Full();
    // 1900-01-06 is seven days after day zero, 1899-12-30.
    expected.eta = 7.0;
    ExpectEqual(FieldsOf(event.Get()), expected);

    // A "Point" that holds another kind of object leaves the event without a point.
    ASSERT_EQ(DeserializeInto(event.Get(), Document(u"<Point xsi:type=\"typens:ArrayOfString\">"
                                                    u"<String>a</String></Point>")),
              S_OK);
    ComPtr<IPoint> held;
    EXPECT_EQ(event->get_Point(held.Put()), S_FALSE);
    // The wrong kind of object in a Point is no error: the call succeeds and only the point goes.
    // The ETA stays at 7.0 from the first document, as this one has none.
    expected.hasPoint = false;
    expected.x = expected.y = 0;
    ExpectEqual(FieldsOf(event.Get()), expected);
}

TEST_F(StreetDirectionEventTest, ADocumentWithABadValueFailsAndChangesNothing)
{
    ComPtr<IRVStreetDirectionEvent> event = NewEvent(Full());
    EventFields other;
    other.eta = 3.0;
    other.strings = {{u"x", tovuDSTGeneral}};
    const std::u16string good = WriteXml(NewEvent(other).Get(), c_xml_ns_tovu);
    // A date that is none; string types that are no object.
    std::u16string badDate = good;
    // Skips the five characters of the opening tag and overwrites the four digits of the year,
    // which leaves the rest of the date in place.
    badDate.replace(badDate.find(u"<ETA>") + 5, 4, u"late");
    std::u16string nilTypes = good;
    const std::size_t types = nilTypes.find(u"<StringTypes");
    // Cuts from the opening "<StringTypes" to the end of its closing tag, whose 14 characters are
    // added to the position found. The opening is searched without its ">" because attributes may
    // follow the name.
    nilTypes.replace(types, nilTypes.find(u"</StringTypes>") + 14 - types,
                     u"<StringTypes xsi:nil=\"true\"/>");
    for (const std::u16string& xml : {badDate, nilTypes})
    {
        EXPECT_TRUE(FAILED(DeserializeInto(event.Get(), xml)));
        // Both documents hold other good values besides the bad one, and none of them may reach
        // the event when the read fails.
        ExpectEqual(FieldsOf(event.Get()), Full());
    }
}

TEST_F(StreetDirectionEventTest, SupportedFromVersionFourInTheTenNamespace)
{
    auto event = Create<IDocumentVersionSupport>(CLSID_RVStreetDirectionEvent);
    // Starts as true, so the false expected below must have been written by the call.
    VARIANT_BOOL supported = VARIANT_TRUE;
    ASSERT_EQ(event->IsSupportedAtVersion(3, &supported), S_OK);
    EXPECT_EQ(supported, VARIANT_FALSE);
    ASSERT_EQ(event->IsSupportedAtVersion(4, &supported), S_OK);
    EXPECT_EQ(supported, VARIANT_TRUE);
    IUnknown* converted = reinterpret_cast<IUnknown*>(0x1);
    EXPECT_EQ(event->ConvertToSupportedObject(3, &converted), S_OK);
    // The conversion reports success and yet gives no object, so a caller must test the pointer
    // and not just the result code.
    EXPECT_EQ(converted, nullptr);
    BSTR ns = nullptr;
    ASSERT_EQ(event.As<IXMLVersionSupport>()->GetMinNamespace(&ns), S_OK);
    EXPECT_EQ(TakeText(ns), c_xml_ns_tovu_10);
}
