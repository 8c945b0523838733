// The street direction item: its faces, its stream form by document version, its XML form by
// namespace version, the maneuver-type remap, and reads that fail without changing it.

#include "RVStreetDirection.h"
#include "ResultObjects.h"
#include "com/NameTables.h"
#include "com/ResultArrays.h"
#include "host/ComObject.h"
#include "platform/com/ErrorInfo.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace rovadel::com;
using comtest::Bytes;
using comtest::CarriedAt;
using comtest::Create;
using comtest::DeserializeInto;
using comtest::DirectionFields;
using comtest::DirectionFieldsOf;
using comtest::Document;
using comtest::DocumentStream;
using comtest::ElementText;
using comtest::EventFields;
using comtest::ExpectEqual;
using comtest::NewDirection;
using comtest::ReadValue;
using comtest::ReadXml;
using comtest::Rewind;
using comtest::StreamOn;
using comtest::WriteXml;
using rovadel::host::IEnvelope;
using rovadel::host::IObjectArray;
using rovadel::host::IPoint;
using rovadel::test::TakeText;

namespace
{
// A turn in West Oakland with every field set: geometry in EPSG:32610, texts of several types,
// two result elements, two events and an offset. Times fall on whole seconds, as XML keeps them.
DirectionFields Full()
{
    // As for the event, every field is set to something a fresh direction does not have. The tests
    // use it both as the source of a save and as the target whose old values must stay or go.
    DirectionFields fields;
    fields.pathId = 2;
    fields.length = 0.42;
    fields.cumulativeLength = 1.75;
    fields.time = 1.5;
    fields.estimatedArrivalTime = 45123.375; // 2023-07-16 09:00
    fields.driveTime = 1.25;
    fields.hasEnvelope = true;
    // Left, bottom, right, top. The maneuver point below is the lower left corner of this
    // envelope.
    fields.envelope = {563120.5, 4184010.25, 563480.75, 4184620.5};
    fields.hasPoint = true;
    fields.x = 563120.5;
    fields.y = 4184010.25;
    // Four texts, so index 4 is the first one refused. Each text is paired with a type; the
    // direction keeps the two in separate lists of equal length.
    fields.strings = {{u"Turn left on 7th St", tovuDSTGeneral},
                      {u"0.4 mi", tovuDSTLength},
                      {u"2 min", tovuDSTTime},
                      {u"7th St", tovuDSTStreetName}};
    // The result elements live in the object only. Neither the stream form nor the XML form holds
    // them, so a load leaves them as they are.
    fields.resultElements = {{{12, 2, 3, 1201}, {13, 1, 2, 88}}};
    fields.turnAngle = 271.5;
    fields.departBearing = 88.25;
    fields.generalBearing = 90.0;
    fields.maneuverType = tovuDMTTurnLeft;
    // Kept apart from the events themselves because no list and an empty list are different
    // states: get_Events answers null for one and an array for the other.
    fields.hasEvents = true;
    EventFields zone;
    // The fraction .3828125 of a day is 33075 seconds, 09:11:15. It is a whole number of seconds
    // and exact in binary, so it survives the text form and can be compared for equality.
    zone.eta = 45123.3828125; // 09:11:15
    zone.hasPoint = true;
    zone.x = 563300.0;
    zone.y = 4184050.5;
    zone.strings = {{u"Time zone change", tovuDSTGeneral}};
    zone.hasUtcOffset = true;
    zone.utcOffset = -0.25;
    // The second event has neither point nor offset, so the list mixes a full event with a sparse
    // one.
    EventFields cross;
    cross.eta = 45123.390625; // 09:22:30
    cross.strings = {{u"Cross Mandela Pkwy", tovuDSTCrossStreet}};
    fields.events = {zone, cross};
    fields.hasUtcOffset = true;
    // Seven hours behind UTC, in days. The 7.0 matters: with whole numbers the division would give
    // 0. This offset belongs to the direction and is not saved with it, unlike the offset of an
    // event.
    fields.utcOffset = -7.0 / 24;
    return fields;
}

// The number of elements of the array object the stream holds next (a string or integer array).
template <class Array> std::int32_t ArrayCount(IStream* stream)
{
    // Reads one object from where the stream stands and moves past it, so calls must come in the
    // order of the stream form.
    ComPtr<Array> array;
    // EXPECT and not ASSERT, since a fatal assertion can be used only in a function that returns
    // void.
    EXPECT_EQ(LoadObject(array.Put(), stream), S_OK);
    // Stays -1 if the load fails or gives null, so neither can pass for an empty array.
    std::int32_t count = -1;
    if (array)
        array->get_Count(&count);
    return count;
}

// The next object of the stream, expected null.
bool NextObjectIsNull(IStream* stream)
{
    ComPtr<IUnknown> object;
    // Both halves are needed: a load that fails also leaves the pointer null, and must not count
    // as a null object that was read.
    return LoadObject(object.PutVoid(), IidOf<IUnknown>(), stream) == S_OK && !object;
}

// The names of the root element's children, in order, in the host writer's text.
std::vector<std::u16string> RootChildren(const std::u16string& xml)
{
    // Walks from one "<" to the next and keeps the depth. In <R><Length>2</Length><Envelope/></R>,
    // R is met at depth 0 and not listed, Length and Envelope are met at depth 1 and are. It needs
    // text without comments or a ">" inside attribute values.
    std::vector<std::u16string> names;
    int depth = 0;
    for (std::size_t at = xml.find(u'<'); at != std::u16string::npos; at = xml.find(u'<', at + 1))
    {
        const std::size_t end = xml.find(u'>', at);
        // The XML declaration is not an element and must not change the depth.
        if (xml[at + 1] == u'?')
            continue;
        if (xml[at + 1] == u'/')
        {
            --depth;
            continue;
        }
        // The name ends at the first space, slash or ">". With "<" at 10 and ">" at 17 the length
        // is 17 - 10 - 1 = 6, as in Length.
        if (depth == 1)
            names.push_back(xml.substr(at + 1, xml.find_first_of(u" />", at + 1) - at - 1));
        // A self-closing element has no closing tag to lower the depth again, so it must not raise
        // it. Otherwise all its later siblings would be missed.
        if (xml[end - 1] != u'/')
            ++depth;
    }
    return names;
}

class StreetDirectionTest : public comtest::ResultObjectsTest
{
};
} // namespace

TEST_F(StreetDirectionTest, NewDirectionIsEmptyWithItsThreeLists)
{
    auto direction = Create<IRVStreetDirection>(CLSID_RVStreetDirection);
    // The three lists are those of the texts, their types and the result elements. The event list
    // is not among them: a new direction has none.
    ExpectEqual(DirectionFieldsOf(direction.Get()), DirectionFields{});
    auto persist = direction.As<IPersistStream>();
    EXPECT_EQ(persist->IsDirty(), S_OK) << "always dirty";
    ULARGE_INTEGER size{};
    ASSERT_EQ(persist->GetSizeMax(&size), S_OK);
    // The width of the 16-bit version number alone.
    EXPECT_EQ(size.QuadPart, 2u);
    CLSID clsid{};
    ASSERT_EQ(persist->GetClassID(&clsid), S_OK);
    EXPECT_EQ(clsid, CLSID_RVStreetDirection);
    EXPECT_EQ(direction.As<IPersist>().Get(), static_cast<IPersist*>(persist.Get()));
    EXPECT_TRUE(direction.As<ISupportErrorInfo>()) << "errors are reported as its ProgID";
    // As for the event, this unchecked cast relies on the pointer given for IUnknown being the
    // ITOVUInternalUnknown part of the object.
    EXPECT_EQ(
        std::u16string(
            static_cast<ITOVUInternalUnknown*>(direction.As<IUnknown>().Get())->GetClassName()),
        u"RVStreetDirection");
}

TEST_F(StreetDirectionTest, EachThreeFacesShareOneTable)
{
    auto direction = Create<IUnknown>(CLSID_RVStreetDirection);
    // Addresses are compared as void pointers because the faces have different types. A single
    // address means that a caller using an older face calls through the same table as one using
    // the newest, so the older methods must keep their places in it.
    void* read = direction.As<IRVStreetDirection3>().Get();
    EXPECT_EQ(static_cast<void*>(direction.As<IRVStreetDirection>().Get()), read);
    EXPECT_EQ(static_cast<void*>(direction.As<IRVStreetDirection2>().Get()), read);
    // The faces for writing form a second group with an address common to all three.
    void* write = direction.As<IRVStreetDirectionImpl3>().Get();
    EXPECT_EQ(static_cast<void*>(direction.As<IRVStreetDirectionImpl>().Get()), write);
    EXPECT_EQ(static_cast<void*>(direction.As<IRVStreetDirectionImpl2>().Get()), write);
    EXPECT_TRUE(direction.As<IXMLSerialize>());
    EXPECT_TRUE(direction.As<IXMLVersionSupport>());
}

TEST_F(StreetDirectionTest, ReadAndWriteFacesCheckTheirArguments)
{
    ComPtr<IRVStreetDirectionImpl3> impl = NewDirection(Full());
    auto direction = impl.As<IRVStreetDirection3>();
    BSTR text = reinterpret_cast<BSTR>(0x1);
    // One below the first valid index and one above the last, with four texts held.
    for (std::int32_t index : {-1, 4})
    {
        SCOPED_TRACE(index);
        EXPECT_EQ(direction->get_String(index, &text), E_INVALIDARG);
        EXPECT_EQ(text, nullptr);
        std::int32_t type = 0;
        EXPECT_EQ(direction->get_StringType(index, &type), E_INVALIDARG);
        ComPtr<IRVTraversalResultElement> element;
        // There are only two result elements, so for them the first index out of range is 2, not
        // 4.
        EXPECT_EQ(direction->get_ResultElement(index == 4 ? 2 : index, element.Put()),
                  E_INVALIDARG);
    }
    double value = 0;
    std::int32_t number = 0;
    // The calls run in this order when the array is filled, and a failure below names the place in
    // this list. Every index used is valid, so only the null pointer can be the cause.
    const HRESULT nulls[] = {
        direction->get_StringCount(nullptr),
        direction->get_String(0, nullptr),
        direction->get_StringType(0, nullptr),
        direction->get_Length(nullptr),
        direction->get_Time(nullptr),
        direction->get_DriveTime(nullptr),
        direction->get_Envelope(nullptr),
        direction->get_ManeuverPoint(nullptr),
        direction->get_ResultElementCount(nullptr),
        direction->get_ResultElement(0, nullptr),
        direction->get_CumulativeLength(nullptr),
        direction->get_EstimatedArrivalTime(nullptr),
        direction->get_TurnAngle(nullptr),
        direction->get_DepartBearing(nullptr),
        direction->get_GeneralBearing(nullptr),
        direction->get_ManeuverType(nullptr),
        direction->get_Events(nullptr),
        impl->get_PathID(nullptr),
        impl->get_UTCOffset(nullptr),
        impl->AddResultElement(nullptr),
    };
    for (std::size_t i = 0; i < std::size(nulls); ++i)
        EXPECT_EQ(nulls[i], E_POINTER) << "operation " << i;
    // After all the refused calls the direction still answers, and its path id is still the 2 it
    // was given.
    EXPECT_EQ(direction->get_Length(&value), S_OK);
    EXPECT_EQ(impl->get_PathID(&number), S_OK);
    EXPECT_EQ(number, 2);
}

TEST_F(StreetDirectionTest, EnvelopeAndPointAreHeldThroughTheirFacesAndKeptWhenRefused)
{
    auto direction = Create<IRVStreetDirectionImpl3>(CLSID_RVStreetDirection);
    ComPtr<IEnvelope> envelope = comtest::WestOaklandEnvelope(1, 2, 3, 4);
    ComPtr<IPoint> point = comtest::WestOaklandPoint(1, 2);
    ASSERT_EQ(direction->putref_Envelope(envelope.Get()), S_OK);
    ASSERT_EQ(direction->putref_ManeuverPoint(point.Get()), S_OK);
    // Null, or an object that refuses the face: E_UNEXPECTED, and what is held stays.
    EXPECT_EQ(direction->putref_Envelope(nullptr), E_UNEXPECTED);
    // Null does not clear the geometry here, as it does for the event's point. Once set, it can be
    // replaced through these methods but not removed.
    EXPECT_EQ(direction->putref_ManeuverPoint(nullptr), E_UNEXPECTED);
    ComPtr<IEnvelope> other = comtest::WestOaklandEnvelope(5, 6, 7, 8);
    // The pointer passed below is already of the right type, yet the call is refused. So the
    // setter asks the object for the face and does not rely on the pointer's type.
    ASSERT_EQ(rovadel::host::RefuseInterface<IEnvelope>(other.Get()), S_OK);
    EXPECT_EQ(direction->putref_Envelope(other.Get()), E_UNEXPECTED);
    ComPtr<IPoint> otherPoint = comtest::WestOaklandPoint(5, 6);
    ASSERT_EQ(rovadel::host::RefuseInterface<IPoint>(otherPoint.Get()), S_OK);
    EXPECT_EQ(direction->putref_ManeuverPoint(otherPoint.Get()), E_UNEXPECTED);
    ComPtr<IEnvelope> heldEnvelope;
    ASSERT_EQ(direction.As<IRVStreetDirection>()->get_Envelope(heldEnvelope.Put()), S_OK);
    // The very objects set first must come back, not copies and not the refused ones.
    EXPECT_EQ(heldEnvelope.Get(), envelope.Get());
    ComPtr<IPoint> heldPoint;
    ASSERT_EQ(direction.As<IRVStreetDirection>()->get_ManeuverPoint(heldPoint.Put()), S_OK);
    EXPECT_EQ(heldPoint.Get(), point.Get());
    // Setting the same object again keeps one reference.
    heldPoint.Reset();
    ASSERT_EQ(direction->putref_ManeuverPoint(point.Get()), S_OK);
    // A fourth reference would mean that the second set took one without giving up the first. It
    // also counts on the reference in heldPoint having been dropped before.
    EXPECT_EQ(point->AddRef(), 3u) << "the test, the direction and this call";
    point->Release();
}

TEST_F(StreetDirectionTest, ResultElementsAreTheObjectsAddedAskedForTheirFace)
{
    auto direction = Create<IRVStreetDirectionImpl3>(CLSID_RVStreetDirection);
    ComPtr<IRVTraversalResultElement> element;
    // The element is later compared by address, so its four numbers play no part in this test.
    ASSERT_EQ(CreateResultElement(7, 2, 3, 455, element.Put()), S_OK);
    ASSERT_EQ(direction->AddResultElement(element.Get()), S_OK);
    // Any object is taken; one that is no result element cannot be read back as one.
    ASSERT_EQ(direction->AddResultElement(comtest::WestOaklandPoint(0, 0).Get()), S_OK);
    auto read = direction.As<IRVStreetDirection>();
    std::int32_t count = 0;
    ASSERT_EQ(read->get_ResultElementCount(&count), S_OK);
    // The point counts like any other entry, so the count may exceed the number of entries that
    // can be read.
    EXPECT_EQ(count, 2);
    ComPtr<IRVTraversalResultElement> first;
    ASSERT_EQ(read->get_ResultElement(0, first.Put()), S_OK);
    EXPECT_EQ(first.Get(), element.Get());
    ComPtr<IRVTraversalResultElement> second;
    // The index is in range, but the object lacks the face. A loop over the count must therefore
    // be ready for a failure in the middle, with the result left null.
    EXPECT_EQ(read->get_ResultElement(1, second.Put()), E_NOINTERFACE);
    EXPECT_FALSE(second);
}

TEST_F(StreetDirectionTest, MissingListsAnswerUnexpected)
{
    // Lists that cannot be made leave the direction without them.
    ComPtr<IRVStreetDirectionImpl3> direction;
    {
        // The refusals last only to the end of this block. They cover the making of the direction
        // itself, which must succeed without its lists.
        rovadel::host::ScopedClassRefusal noList(rovadel::host::ids::CLSID_ObjectArray,
                                                 IidOf<IObjectArray>());
        rovadel::host::ScopedClassRefusal noTexts(rovadel::host::ids::CLSID_StringArray,
                                                  IidOf<rovadel::host::IStringArray>());
        direction = Create<IRVStreetDirectionImpl3>(CLSID_RVStreetDirection);
    }
    auto read = direction.As<IRVStreetDirection>();
    std::int32_t count = -1;
    // The classes can be created again by now, yet the answer is an error: a missing list is not
    // made later on demand. The count is still set to 0, so it does not keep its old value.
    EXPECT_EQ(read->get_ResultElementCount(&count), E_UNEXPECTED);
    EXPECT_EQ(count, 0);
    ComPtr<IRVTraversalResultElement> element;
    // The missing list is reported before the index is looked at; with an empty list, index 0
    // would be E_INVALIDARG.
    EXPECT_EQ(read->get_ResultElement(0, element.Put()), E_UNEXPECTED);
    // This works because the refusals ended with the block above.
    ASSERT_EQ(CreateResultElement(1, 2, 3, 4, element.Put()), S_OK);
    EXPECT_EQ(direction->AddResultElement(element.Get()), E_UNEXPECTED);
    EXPECT_EQ(read->get_StringCount(&count), E_UNEXPECTED);
    BSTR text = nullptr;
    EXPECT_EQ(read->get_String(0, &text), E_UNEXPECTED);
    EXPECT_EQ(direction->AddString(BstrOwner(u"Go"), tovuDSTGeneral), E_UNEXPECTED);
    std::int32_t type = 0;
    // It also shows that the AddString that failed left no type behind. A type without its text
    // would put the two lists out of step.
    EXPECT_EQ(read->get_StringType(0, &type), E_INVALIDARG) << "the types are there, empty";
}

TEST_F(StreetDirectionTest, UtcOffsetIsAnsweredOnceGiven)
{
    auto direction = Create<IRVStreetDirectionImpl3>(CLSID_RVStreetDirection);
    double offset = 1;
    // The error is what tells a direction without an offset from one whose offset is zero.
    EXPECT_EQ(direction->get_UTCOffset(&offset), E_FAIL);
    ASSERT_EQ(direction->put_UTCOffset(-0.25), S_OK);
    ASSERT_EQ(direction->get_UTCOffset(&offset), S_OK);
    EXPECT_EQ(offset, -0.25);
}

TEST_F(StreetDirectionTest, FreshDirectionStreamFormFollowsTheDocumentVersion)
{
    auto direction = Create<IPersistStream>(CLSID_RVStreetDirection);
    for (std::int32_t version = 0; version <= tovuKovalaVersionCurrent; ++version)
    {
        SCOPED_TRACE(version);
        ComPtr<IStream> stream = DocumentStream(version);
        ASSERT_EQ(direction->Save(stream.Get(), 0), S_OK);
        const std::size_t size = Bytes(stream.Get()).size();
        // Directions have a form from version 2 on, two versions before events do.
        if (version < 2)
        {
            EXPECT_EQ(size, 0u) << "no direction before version 2";
            continue;
        }
        Rewind(stream.Get());
        // Document versions 2 and 3 share save version 0, later ones have 1. As with the event,
        // the order of the reads below is the form itself.
        EXPECT_EQ(ReadValue<std::int16_t>(stream.Get()), version < 4 ? 0 : 1);
        EXPECT_EQ(ReadValue<std::int32_t>(stream.Get()), 0) << "PathID";
        EXPECT_EQ(ArrayCount<rovadel::host::IStringArray>(stream.Get()), 0) << "Strings";
        // The loop reads one number for each name; the name serves only to label a failure.
        for (const char* field : {"Length", "Time", "DriveTime"})
            EXPECT_EQ(ReadValue<double>(stream.Get()), 0.0) << field;
        // Missing geometry is written as a null object, not left out, so the fields after it keep
        // their places.
        EXPECT_TRUE(NextObjectIsNull(stream.Get())) << "Envelope";
        EXPECT_TRUE(NextObjectIsNull(stream.Get())) << "ManeuverPoint";
        // The types come after the geometry and not next to the texts they belong to.
        EXPECT_EQ(ArrayCount<rovadel::host::IIntegerArray>(stream.Get()), 0) << "StringTypes";
        for (const char* field : {"CumulativeLength", "EstimatedArrivalTime"})
            EXPECT_EQ(ReadValue<double>(stream.Get()), 0.0) << field;
        // Everything new in save version 1 stands at the end, so the part before it is the same in
        // both forms.
        if (version >= 4)
        {
            for (const char* field : {"TurnAngle", "DepartBearing", "GeneralBearing"})
                EXPECT_EQ(ReadValue<double>(stream.Get()), 0.0) << field;
            EXPECT_EQ(ReadValue<std::int32_t>(stream.Get()), 0) << "ManeuverType";
            // A direction without an event list writes a plain zero here, and no array object.
            EXPECT_EQ(ReadValue<std::int32_t>(stream.Get()), 0) << "event count";
        }
        EXPECT_EQ(comtest::Position(stream.Get()), size) << "nothing else";
    }
}

TEST_F(StreetDirectionTest, EachDocumentVersionLoadsBackWhatItHolds)
{
    // One direction serves all versions, so saving at an old version must not strip the direction
    // itself.
    ComPtr<IRVStreetDirectionImpl3> direction = NewDirection(Full());
    for (std::int32_t version = 0; version <= tovuKovalaVersionCurrent; ++version)
    {
        SCOPED_TRACE(version);
        auto copy =
            comtest::LoadedCopy<IUnknown>(direction.Get(), CLSID_RVStreetDirection, version);
        ASSERT_TRUE(copy);
        // CarriedAt reduces the full fields to those that survive the given version. The last
        // argument is false for the stream form and true for the XML form.
        ExpectEqual(DirectionFieldsOf(copy.Get()), CarriedAt(Full(), version, false));
    }
}

TEST_F(StreetDirectionTest, ADirectionSavedWhereItHasNoFormReadsNothingOfTheNextObject)
{
    // At version 0 an array of directions holds the directions' class ids alone; reading it back
    // gives as many fresh directions, and the value after the array is read intact.
    auto array = Create<IRVStreetDirectionArray>(CLSID_RVStreetDirectionArray);
    ASSERT_EQ(array->Add(NewDirection(Full()).As<IRVStreetDirection>().Get()), S_OK);
    ASSERT_EQ(array->Add(NewDirection(Full()).As<IRVStreetDirection>().Get()), S_OK);
    ComPtr<IStream> stream = DocumentStream(0);
    // The array is saved even at version 0, with its count, which is how the load knows to make
    // two directions.
    ASSERT_EQ(SaveObject(array.Get(), stream.Get(), 0), S_OK);
    ASSERT_EQ(QmStreamWriteValue(stream.Get(), std::int32_t{4711}), S_OK);
    Rewind(stream.Get());
    ComPtr<IRVStreetDirectionArray> copy;
    ASSERT_EQ(LoadObject(copy.Put(), stream.Get()), S_OK);
    std::int32_t count = 0;
    ASSERT_EQ(copy->get_Count(&count), S_OK);
    ASSERT_EQ(count, 2);
    ComPtr<IRVStreetDirection> first;
    ASSERT_EQ(copy->get_Element(0, first.Put()), S_OK);
    ExpectEqual(DirectionFieldsOf(first.Get()), DirectionFields{});
    // The marker written behind the array. A direction that tried to read a version number here
    // would have used up part of it.
    EXPECT_EQ(ReadValue<std::int32_t>(stream.Get()), 4711);
}

TEST_F(StreetDirectionTest, StreamVersionsAboveOneFailAndNegativeOnesReadNothingElse)
{
    ComPtr<IRVStreetDirectionImpl3> direction = NewDirection(Full());
    auto persist = direction.As<IPersistStream>();
    // The version bytes are read low byte first, so 2, 0 is 2 and is refused.
    EXPECT_EQ(persist->Load(StreamOn({2, 0, 1, 0, 0, 0}).Get()), E_FAIL);
    // A version of -1: the load stops after these two bytes and reports success, with nothing
    // changed.
    ComPtr<IStream> negative = StreamOn({0xFF, 0xFF, 1, 2, 3});
    EXPECT_EQ(persist->Load(negative.Get()), S_OK);
    EXPECT_EQ(comtest::Position(negative.Get()), 2u);
    ExpectEqual(DirectionFieldsOf(direction.Get()), Full());
    EXPECT_EQ(persist->Load(nullptr), E_POINTER);
    EXPECT_EQ(persist->Save(nullptr, 0), E_POINTER);
}

TEST_F(StreetDirectionTest, AVersionZeroFormKeepsTheAnglesManeuverTypeAndEvents)
{
    // Has no envelope, no point and no events. After the load the geometry must be gone, as the
    // stream holds nulls for it, while the events must stay.
    DirectionFields other;
    other.pathId = 5;
    other.length = 3.0;
    other.strings = {{u"Continue", tovuDSTGeneral}};
    auto source = NewDirection(other);
    ComPtr<IStream> stream = DocumentStream(3);
    // Document version 3 is the last that uses save version 0.
    ASSERT_EQ(source.As<IPersistStream>()->Save(stream.Get(), 0), S_OK);
    ComPtr<IRVStreetDirectionImpl3> direction = NewDirection(Full());
    Rewind(stream.Get());
    ASSERT_EQ(direction.As<IPersistStream>()->Load(stream.Get()), S_OK);
    DirectionFields expected = other;
    // These four fields and the events are not in the older form. The load must leave them at
    // their old values and not reset them to zero.
    expected.turnAngle = Full().turnAngle;
    expected.departBearing = Full().departBearing;
    expected.generalBearing = Full().generalBearing;
    expected.maneuverType = Full().maneuverType;
    expected.hasEvents = true;
    expected.events = Full().events;
    // The result elements and the offset stay for another reason: no stream version holds them.
    expected.resultElements = Full().resultElements;
    expected.hasUtcOffset = true;
    expected.utcOffset = Full().utcOffset;
    ExpectEqual(DirectionFieldsOf(direction.Get()), expected);
}

TEST_F(StreetDirectionTest, NewerManeuverTypesAreWrittenAsOlderOnesAndNeverMappedBack)
{
    struct Case
    {
        std::int32_t type;
        std::int32_t version;
        std::int32_t written;
    };
    // A double turn is known from version 5 on. At version 4 it is written as its first half, so
    // left then right becomes a left turn and right then right a right turn. The other types
    // listed are written unchanged at the versions given.
    const Case cases[] = {
        {tovuDMTTurnLeftRight, 4, tovuDMTTurnLeft},
        {tovuDMTTurnLeftRight, 5, tovuDMTTurnLeftRight},
        {tovuDMTTurnLeftRight, 9, tovuDMTTurnLeftRight},
        {tovuDMTTurnRightRight, 4, tovuDMTTurnRight},
        {tovuDMTRampRight, 4, tovuDMTRampRight},
        {tovuDMTEndOfFerry, 4, tovuDMTEndOfFerry},
        // A walking route's stairs and passages keep their names.
        {tovuDMTStairs, 4, tovuDMTStairs},
        {tovuDMTPassage, 9, tovuDMTPassage},
        {tovuDMTElevator, 9, tovuDMTElevator},
        {tovuDMTPedestrianRamp, 5, tovuDMTPedestrianRamp},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.type << " at version " << c.version);
        DirectionFields fields;
        fields.maneuverType = c.type;
        ComPtr<IRVStreetDirectionImpl3> direction = NewDirection(fields);
        // The stream holds the written type, which loads back as it is.
        auto copy = comtest::LoadedCopy<IRVStreetDirection>(direction.Get(),
                                                            CLSID_RVStreetDirection, c.version);
        // Starts at -1, so that a getter that wrote nothing could not pass.
        std::int32_t type = -1;
        ASSERT_EQ(copy->get_ManeuverType(&type), S_OK);
        // The mapping loses information: a copy read from version 4 holds a plain left turn, and
        // nothing in it tells that it was a double one.
        EXPECT_EQ(type, c.written);
        // XML holds the written type's name, which reads back as that type.
        const std::u16string xml =
            WriteXml(direction.Get(), XmlNamespaceUtil::MapVersionToNamespace(c.version));
        // The XML form goes through the same mapping before the name is looked up, so both forms
        // agree on the type at each version.
        EXPECT_EQ(ElementText(xml, u"ManeuverType"), ManeuverTypeName(c.written));
        auto read = ReadXml<IRVStreetDirection>(xml, u"RVStreetDirection");
        ASSERT_TRUE(read);
        ASSERT_EQ(read->get_ManeuverType(&type), S_OK);
        EXPECT_EQ(type, c.written);
        // The direction itself keeps the type it was given.
        ASSERT_EQ(direction.As<IRVStreetDirection>()->get_ManeuverType(&type), S_OK);
        // Save and Serialize must map a value on its way out, not the field. Otherwise one save to
        // an old version would spoil every later save to a new one.
        EXPECT_EQ(type, c.type);
    }
}

TEST_F(StreetDirectionTest, ManeuverTypesWithoutANameAreWrittenEmptyAndUnknownNamesReadAsNotFound)
{
    DirectionFields fields;
    // A number without a name. The document is still written, with an empty element in the place
    // of the name.
    fields.maneuverType = 40;
    const std::u16string xml = WriteXml(NewDirection(fields).Get(), c_xml_ns_tovu);
    EXPECT_NE(xml.find(u"<ManeuverType></ManeuverType>"), std::u16string::npos)
        << std::string(xml.begin(), xml.end());
    auto direction = Create<IRVStreetDirection>(CLSID_RVStreetDirection);
    // The name differs from that of the left turn only in its case, so names are matched with
    // case. The read succeeds all the same.
    ASSERT_EQ(
        DeserializeInto(direction.Get(), Document(u"<ManeuverType>tovudmtturnleft</ManeuverType>")),
        S_OK);
    std::int32_t type = 0;
    ASSERT_EQ(direction->get_ManeuverType(&type), S_OK);
    // The unknown name replaces the type with this marker value. Code that uses the type after a
    // read has to expect it.
    EXPECT_EQ(type, kNameNotFound);
}

TEST_F(StreetDirectionTest, OlderNamespacesHoldNineElementsAndNewerOnesTheAnglesTypeAndEvents)
{
    ComPtr<IRVStreetDirectionImpl3> direction = NewDirection(Full());
    // In the order written, which the comparison below checks along with the names.
    const std::vector<std::u16string> nine = {
        u"DriveTime", u"Envelope",    u"Length",           u"ManeuverPoint",       u"Time",
        u"Strings",   u"StringTypes", u"CumulativeLength", u"EstimatedArrivalTime"};
    std::vector<std::u16string> all = nine;
    // The newer elements follow the nine older ones and are not mixed in with them.
    all.insert(all.end(),
               {u"ManeuverType", u"TurnAngle", u"DepartBearing", u"GeneralBearing", u"Events"});
    // Starts at 2, the first version at which a direction is supported.
    for (std::int32_t version = 2; version <= tovuKovalaVersionCurrent; ++version)
    {
        SCOPED_TRACE(version);
        const std::u16string xml =
            WriteXml(direction.Get(), XmlNamespaceUtil::MapVersionToNamespace(version));
        EXPECT_EQ(RootChildren(xml), version < 4 ? nine : all);
    }
    // Without geometry there is no element of it.
    const std::u16string bare =
        WriteXml(Create<IUnknown>(CLSID_RVStreetDirection).Get(), c_xml_ns_tovu_93);
    // Texts and types have their elements even when empty. Events are missing because this
    // namespace is too old for them, not because the direction has none.
    EXPECT_EQ(RootChildren(bare), (std::vector<std::u16string>{
                                      u"DriveTime", u"Length", u"Time", u"Strings", u"StringTypes",
                                      u"CumulativeLength", u"EstimatedArrivalTime"}));
}

TEST_F(StreetDirectionTest, EachNamespaceReadsBackWhatItHoldsThroughTheHostReader)
{
    ComPtr<IRVStreetDirectionImpl3> direction = NewDirection(Full());
    for (std::int32_t version = 2; version <= tovuKovalaVersionCurrent; ++version)
    {
        SCOPED_TRACE(version);
        const std::u16string xml =
            WriteXml(direction.Get(), XmlNamespaceUtil::MapVersionToNamespace(version));
        // The name passed is that of an unrelated type, so a direction comes back only if the
        // reader follows the type recorded in the document.
        auto copy = ReadXml<IUnknown>(xml, u"ArrayOfString");
        ASSERT_TRUE(copy) << "read as the type it records";
        ExpectEqual(DirectionFieldsOf(copy.Get()), CarriedAt(Full(), version, true));
    }
}

TEST_F(StreetDirectionTest, SerialisingWithoutEventsWritesAnEmptyEventsElementAndKeepsTheList)
{
    auto direction = Create<IRVStreetDirection>(CLSID_RVStreetDirection);
    ComPtr<IObjectArray> events;
    // Having no list is reported as S_OK with a null pointer, so the caller must test the pointer.
    ASSERT_EQ(direction->get_Events(events.Put()), S_OK);
    ASSERT_FALSE(events);
    // The older namespaces write no events, and make no list.
    WriteXml(direction.Get(), c_xml_ns_tovu_93);
    ASSERT_EQ(direction->get_Events(events.Put()), S_OK);
    EXPECT_FALSE(events);
    // Serialize is not a pure read here: for a namespace that holds events, it gives a direction
    // without a list an empty one.
    const std::u16string xml = WriteXml(direction.Get(), c_xml_ns_tovu_10);
    EXPECT_NE(xml.find(u"<Events xsi:type=\"typens:ArrayOfRVStreetDirectionEvent\"/>"),
              std::u16string::npos)
        << std::string(xml.begin(), xml.end());
    ASSERT_EQ(direction->get_Events(events.Put()), S_OK);
    // The list made for the document stays in the direction. From now on get_Events gives an array
    // where it gave null before.
    ASSERT_TRUE(events);
    std::int32_t count = -1;
    ASSERT_EQ(events->get_Count(&count), S_OK);
    EXPECT_EQ(count, 0);
}

TEST_F(StreetDirectionTest, DeserialisingWithoutEventsLeavesNoneAndAbsentElementsKeepTheirFields)
{
    ComPtr<IRVStreetDirectionImpl3> direction = NewDirection(Full());
    ASSERT_EQ(DeserializeInto(direction.Get(), Document(u"<Length>9.5</Length>")), S_OK);
    DirectionFields expected = Full();
    expected.length = 9.5;
    // Events are the exception among the absent elements: without an Events element the direction
    // loses its list, while the other fields keep their values.
    expected.hasEvents = false;
    expected.events.clear();
    ExpectEqual(DirectionFieldsOf(direction.Get()), expected);

    // Geometry elements that hold another kind of object leave the direction without geometry.
    ASSERT_EQ(DeserializeInto(direction.Get(),
                              Document(u"<Envelope xsi:type=\"typens:Point\"><X>1</X><Y>2</Y>"
                                       u"</Envelope><ManeuverPoint xsi:nil=\"true\"/>")),
              S_OK);
    // The document succeeds although both geometry elements are of no use: a Point in the Envelope
    // and a nil ManeuverPoint each drop what was held. The length stays 9.5 from the document
    // before.
    expected.hasEnvelope = expected.hasPoint = false;
    expected.envelope = {};
    expected.x = expected.y = 0;
    ExpectEqual(DirectionFieldsOf(direction.Get()), expected);
}

TEST_F(StreetDirectionTest, TruncatedStreamFailsAndLeavesTheDirectionAsItWas)
{
    DirectionFields other;
    other.pathId = 1;
    other.length = 2.0;
    other.hasPoint = true;
    other.x = 563000.5;
    other.y = 4184000.5;
    other.strings = {{u"Depart", tovuDSTDepart}};
    other.maneuverType = tovuDMTDepart;
    other.hasEvents = true;
    // One default event, so that some of the cuts below fall inside an event nested in the
    // direction, where its own load fails.
    other.events = {EventFields{}};
    ComPtr<IStream> stream = DocumentStream(9);
    ASSERT_EQ(NewDirection(other).As<IPersistStream>()->Save(stream.Get(), 0), S_OK);
    const std::vector<std::uint8_t> bytes = Bytes(stream.Get());
    ComPtr<IRVStreetDirectionImpl3> direction = NewDirection(Full());
    // Takes the stream at every length short of the full one, so each read of the load fails at
    // least once.
    for (std::size_t size = 0; size < bytes.size(); ++size)
    {
        SCOPED_TRACE(size);
        std::vector<std::uint8_t> cut(bytes.begin(), bytes.begin() + static_cast<long>(size));
        EXPECT_TRUE(FAILED(direction.As<IPersistStream>()->Load(StreamOn(cut).Get())));
        // Checked after each cut on the same direction: a failed load must leave the texts, the
        // geometry and the events of Full(), however far it got.
        ExpectEqual(DirectionFieldsOf(direction.Get()), Full());
    }
    ASSERT_EQ(direction.As<IPersistStream>()->Load(StreamOn(bytes).Get()), S_OK);
    // After the full load the fields are those of the stream. The envelope of Full() is gone, as
    // the stream holds a null in its place.
    DirectionFields expected = CarriedAt(other, 9, false);
    // Result elements and offset have no place in the stream, so the old ones remain beside the
    // new values.
    expected.resultElements = Full().resultElements;
    expected.hasUtcOffset = true;
    expected.utcOffset = Full().utcOffset;
    ExpectEqual(DirectionFieldsOf(direction.Get()), expected);
}

// A new direction's empty text arrays are filled in place by a load: a load that fails after
// filling them must empty them again.
TEST_F(StreetDirectionTest, TruncatedStreamLeavesANewDirectionWithoutTexts)
{
    ComPtr<IStream> stream = DocumentStream(9);
    ASSERT_EQ(NewDirection(Full()).As<IPersistStream>()->Save(stream.Get(), 0), S_OK);
    const std::vector<std::uint8_t> bytes = Bytes(stream.Get());
    ComPtr<IRVStreetDirectionImpl3> direction = NewDirection(DirectionFields{});
    // The state to return to is read from the direction itself before the first load.
    const DirectionFields fresh = DirectionFieldsOf(direction.Get());
    for (std::size_t size = 0; size < bytes.size(); ++size)
    {
        SCOPED_TRACE(size);
        std::vector<std::uint8_t> cut(bytes.begin(), bytes.begin() + static_cast<long>(size));
        EXPECT_TRUE(FAILED(direction.As<IPersistStream>()->Load(StreamOn(cut).Get())));
        ExpectEqual(DirectionFieldsOf(direction.Get()), fresh);
    }
    ASSERT_EQ(direction.As<IPersistStream>()->Load(StreamOn(bytes).Get()), S_OK);
    // Only the texts are compared, since the stream lacks the result elements and a comparison
    // with all of Full() would fail.
    EXPECT_EQ(DirectionFieldsOf(direction.Get()).strings, Full().strings);
}

TEST_F(StreetDirectionTest, ADocumentWithABadValueFailsAndLeavesTheDirectionAsItWas)
{
    // The fields left at zero matter too: they give the document the texts that the cases below
    // look for, such as a bearing of 0 and the date 1899-12-30, which is day zero.
    DirectionFields other;
    other.length = 2.0;
    other.strings = {{u"Depart", tovuDSTDepart}};
    other.hasEvents = true;
    other.events = {EventFields{}};
    const std::u16string good = WriteXml(NewDirection(other).Get(), c_xml_ns_tovu);
    // Each case replaces the text `from` by `to`; a `from` that is an element's opening "<Name"
    // alone replaces the whole element.
    struct Case
    {
        const char* what;
        std::u16string from;
        std::u16string to;
    };
    // Each entry spoils one value in a document that is otherwise good. The last one lies inside
    // an event of the list, so a failure there has to reach the direction's own result.
    const Case cases[] = {
        {"a length that is no number", u"<Length>2</Length>", u"<Length>two</Length>"},
        {"an arrival that is no date", u"<EstimatedArrivalTime>1899-12-30T00:00:00<",
         u"<EstimatedArrivalTime>noon<"},
        {"an angle that is no number", u"<GeneralBearing>0</GeneralBearing>",
         u"<GeneralBearing>north</GeneralBearing>"},
        {"string types that are none", u"<StringTypes", u"<StringTypes xsi:nil=\"true\"/>"},
        {"events that are no event list",
         u"<Events xsi:type=\"typens:ArrayOfRVStreetDirectionEvent",
         u"<Events xsi:type=\"typens:ArrayOfString"},
        {"an event with a bad arrival", u"<ETA>1899-12-30T00:00:00</ETA>", u"<ETA>soon</ETA>"},
    };
    ComPtr<IRVStreetDirectionImpl3> direction = NewDirection(Full());
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        std::u16string xml = good;
        const std::size_t at = xml.find(c.from);
        // Must come before the replacement: if the text is not found, the position is no valid
        // index and replace would throw.
        ASSERT_NE(at, std::u16string::npos) << std::string(xml.begin(), xml.end());
        // Built from the name after the "<", so "<StringTypes" gives "</StringTypes>". It has a
        // meaning only for a case that replaces the whole element.
        const std::u16string close = u"</" + c.from.substr(1) + u">";
        // "<StringTypes" has neither ">" nor a space and stands for the whole element. "<Events
        // xsi:type=..." has a space, so just that text is exchanged and the rest of the tag, with
        // its closing quote, stays.
        const bool whole =
            c.from.find(u'>') == std::u16string::npos && c.from.find(u' ') == std::u16string::npos;
        // For a whole element the length runs to the end of the closing tag; otherwise it is that
        // of the text searched for.
        xml.replace(at, whole ? xml.find(close, at) + close.size() - at : c.from.size(), c.to);
        EXPECT_TRUE(FAILED(DeserializeInto(direction.Get(), xml)));
        // The bad value may be read after good ones, and a new length of 2 must not remain when a
        // later element fails.
        ExpectEqual(DirectionFieldsOf(direction.Get()), Full());
    }
    // The unspoilt document reads well, so the failures came from the values put in.
    ASSERT_EQ(DeserializeInto(direction.Get(), good), S_OK);
    DirectionFields expected = CarriedAt(other, 9, true);
    // The document holds no geometry: the direction keeps its own.
    expected.hasEnvelope = expected.hasPoint = true;
    // Absent geometry stays in an XML read. In the stream form the same direction would hold
    // nulls, and these would clear it.
    expected.envelope = Full().envelope;
    expected.x = Full().x;
    expected.y = Full().y;
    // The path id is not written to XML, though the stream form has it, so the old one stays here.
    expected.pathId = Full().pathId;
    expected.resultElements = Full().resultElements;
    expected.hasUtcOffset = true;
    expected.utcOffset = Full().utcOffset;
    ExpectEqual(DirectionFieldsOf(direction.Get()), expected);
}

TEST_F(StreetDirectionTest, SupportedFromVersionTwoInThe92Namespace)
{
    auto direction = Create<IDocumentVersionSupport>(CLSID_RVStreetDirection);
    VARIANT_BOOL supported = VARIANT_TRUE;
    ASSERT_EQ(direction->IsSupportedAtVersion(1, &supported), S_OK);
    EXPECT_EQ(supported, VARIANT_FALSE);
    ASSERT_EQ(direction->IsSupportedAtVersion(2, &supported), S_OK);
    EXPECT_EQ(supported, VARIANT_TRUE);
    // Version 2 is supported, so only the null pointer makes this fail.
    EXPECT_EQ(direction->IsSupportedAtVersion(2, nullptr), E_POINTER);
    // Starts as junk, so the null below must come from the call. Success without an object means
    // that version 1 has nothing to stand in for a direction.
    IUnknown* converted = reinterpret_cast<IUnknown*>(0x1);
    EXPECT_EQ(direction->ConvertToSupportedObject(1, &converted), S_OK);
    EXPECT_EQ(converted, nullptr);
    BSTR ns = nullptr;
    ASSERT_EQ(direction.As<IXMLVersionSupport>()->GetMinNamespace(&ns), S_OK);
    // The lowest namespace goes with the lowest version: 9.2 for a direction from version 2, and
    // 10 for an event from version 4.
    EXPECT_EQ(TakeText(ns), c_xml_ns_tovu_92);
    auto xml = direction.As<IXMLSerialize>();
    EXPECT_EQ(xml->Serialize(nullptr), E_POINTER);
    EXPECT_EQ(xml->Deserialize(nullptr), E_POINTER);
}
