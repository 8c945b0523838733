// The event lists of direction items and compact directions: their stream form (a count and the
// events) and their XML form ("Events", an event array), read into new lists only when whole.

#include "EventLists.h"

#include "ResultObjects.h"
#include "com/NameTables.h"

#include <gtest/gtest.h>
#include <vector>

using namespace rovadel::com;
using comtest::Bytes;
using comtest::DeserializeInto;
using comtest::DocumentStream;
using comtest::EventFields;
using comtest::FieldsOf;
using comtest::NewEvent;
using comtest::Rewind;
using comtest::StreamOn;
using comtest::WriteXml;
using rovadel::host::IObjectArray;

namespace
{
// The arrival also shifts x, so two events with different arrivals differ in more than one field:
// Fields(1.0) has eta 1.0 and x 563001.0. Equal arguments give equal fields, which lets a test
// rebuild the expected event instead of keeping it.
EventFields Fields(double eta)
{
    EventFields fields;
    fields.eta = eta;
    fields.hasPoint = true;
    fields.x = 563000.0 + eta;
    fields.y = 4184000.0;
    fields.strings = {{u"Ferry terminal", tovuDSTGeneral}};
    return fields;
}

// A host list of events with the given arrivals.
ComPtr<IObjectArray> List(std::initializer_list<double> etas)
{
    ComPtr<IObjectArray> list;
    EXPECT_EQ(rovadel::host::CreatePlatformArray(list), S_OK);
    // The pointer NewEvent returns lives only to the end of its statement, so from then on the
    // list's own reference keeps the event. The order of the arrivals is the order of the list.
    for (double eta : etas)
        EXPECT_EQ(list->Add(NewEvent(Fields(eta)).Get()), S_OK);
    return list;
}

// Reads the list back through its IUnknown elements, asking each for the event interface. An
// element that is no event fails the expectation and is left out, so the result is then shorter
// than the list.
std::vector<double> Arrivals(IObjectArray* list)
{
    std::vector<double> etas;
    std::int32_t count = 0;
    list->get_Count(&count);
    for (std::int32_t i = 0; i < count; ++i)
    {
        ComPtr<IUnknown> element;
        list->get_Element(i, element.Put());
        ComPtr<IRVStreetDirectionEvent> event = element.As<IRVStreetDirectionEvent>();
        EXPECT_TRUE(event);
        if (event)
            etas.push_back(FieldsOf(event.Get()).eta);
    }
    return etas;
}

// An object whose XML form is an event list.
class EventsHolder final : public rovadel::host::ComObject<IXMLSerialize>
{
  public:
    ComPtr<IObjectArray> events;

    HRESULT Serialize(IXMLSerializeData* data) override
    {
        data->put_TypeName(BstrOwner(u"EventsHolder"));
        return SerializeEvents(data, events.Get());
    }
    HRESULT Deserialize(IXMLSerializeData* data) override
    {
        // The member itself is handed over, not a copy of the pointer, so the tests can see
        // whether reading replaced the list or kept it.
        return DeserializeEvents(data, events);
    }
};

// The pointer is borrowed: no reference is added, so the holder has to outlive its use.
IUnknown* Xml(const ComPtr<EventsHolder>& holder)
{
    return static_cast<IXMLSerialize*>(holder.Get());
}

// Adds nothing to the shared fixture but a suite name of its own for these tests.
class EventListsTest : public comtest::ResultObjectsTest
{
};
} // namespace

TEST_F(EventListsTest, NoListIsACountOfZeroAndReadsBackAsNone)
{
    ComPtr<IStream> stream = DocumentStream(9);
    ASSERT_EQ(WriteEventArray(stream.Get(), nullptr, 0), S_OK);
    // The count takes four bytes, and with no events nothing follows it.
    EXPECT_EQ(Bytes(stream.Get()), (std::vector<std::uint8_t>{0, 0, 0, 0}));
    Rewind(stream.Get());
    // The list starts out filled, so the null expected below can only come from the read.
    ComPtr<IObjectArray> list = List({1.0});
    ASSERT_EQ(ReadEventArray(stream.Get(), list), S_OK);
    EXPECT_FALSE(list);
}

TEST_F(EventListsTest, EventsStreamInOrderAndReadBackIntoANewList)
{
    ComPtr<IObjectArray> list = List({1.0, 2.0, 3.0});
    ComPtr<IStream> stream = DocumentStream(9);
    ASSERT_EQ(WriteEventArray(stream.Get(), list.Get(), 0), S_OK);
    Rewind(stream.Get());
    ComPtr<IObjectArray> read;
    ASSERT_EQ(ReadEventArray(stream.Get(), read), S_OK);
    ASSERT_TRUE(read);
    EXPECT_NE(read.Get(), list.Get());
    EXPECT_EQ(Arrivals(read.Get()), (std::vector<double>{1.0, 2.0, 3.0}));
    ComPtr<IUnknown> first;
    ASSERT_EQ(read->get_Element(0, first.Put()), S_OK);
    // Arrivals compares one field per event; this compares the full fields of the first one.
    comtest::ExpectEqual(FieldsOf(first.As<IRVStreetDirectionEvent>().Get()), Fields(1.0));
}

TEST_F(EventListsTest, AFailingReadLeavesTheListAsItWas)
{
    ComPtr<IStream> stream = DocumentStream(9);
    ASSERT_EQ(WriteEventArray(stream.Get(), List({1.0, 2.0}).Get(), 0), S_OK);
    std::vector<std::uint8_t> bytes = Bytes(stream.Get());
    ComPtr<IObjectArray> list = List({7.0});
    IObjectArray* held = list.Get();
    // Counted once the source stream and the held list exist, so a higher count after a failed
    // read means that events or a list made along the way were not released.
    const std::int32_t live = ModuleObjectCount();
    // Cut inside the second event, and a count the stream cannot hold.
    std::vector<std::uint8_t> cut(bytes.begin(), bytes.end() - 5);
    std::vector<std::uint8_t> tooMany = bytes;
    // The stream starts with the count, low byte first: 2 is 02 00 00 00, and setting two bytes to
    // FF makes it 65535 with only two events behind it.
    tooMany[0] = 0xFF;
    tooMany[1] = 0xFF;
    for (const auto& form : {cut, tooMany})
    {
        // The stream is a temporary that is gone when this statement ends, so it does not disturb
        // the object count checked below.
        EXPECT_TRUE(FAILED(ReadEventArray(StreamOn(form).Get(), list)));
        EXPECT_EQ(list.Get(), held);
        EXPECT_EQ(ModuleObjectCount(), live);
    }
    EXPECT_EQ(Arrivals(list.Get()), std::vector<double>{7.0});
}

TEST_F(EventListsTest, XmlHoldsTheEventsOfTheListAndReadsThemIntoANewList)
{
    ComPtr<EventsHolder> holder = rovadel::host::MakeObject<EventsHolder>();
    holder->events = List({1.0, 2.0});
    // Only events go into the event array.
    ComPtr<IUnknown> notAnEvent = comtest::WestOaklandPoint(1, 2).As<IUnknown>();
    // Index 1 puts the point between the two events, so writing has to skip it and still go on to
    // the second event.
    ASSERT_EQ(holder->events->Insert(1, notAnEvent.Get()), S_OK);
    const std::u16string xml = WriteXml(Xml(holder), c_xml_ns_tovu);
    EXPECT_NE(xml.find(u"<Events xsi:type=\"typens:ArrayOfRVStreetDirectionEvent\">"),
              std::u16string::npos)
        << std::string(xml.begin(), xml.end());
    ComPtr<EventsHolder> copy = rovadel::host::MakeObject<EventsHolder>();
    ASSERT_EQ(DeserializeInto(Xml(copy), xml), S_OK);
    ASSERT_TRUE(copy->events);
    EXPECT_EQ(Arrivals(copy->events.Get()), (std::vector<double>{1.0, 2.0}));

    // No list writes nothing; a document without "Events" leaves the list as it was.
    ComPtr<EventsHolder> none = rovadel::host::MakeObject<EventsHolder>();
    const std::u16string empty = WriteXml(Xml(none), c_xml_ns_tovu);
    EXPECT_EQ(empty.find(u"<Events"), std::u16string::npos);
    // Kept only to compare identity: a new list with equal events would not pass as the old one.
    IObjectArray* held = copy->events.Get();
    ASSERT_EQ(DeserializeInto(Xml(copy), empty), S_OK);
    EXPECT_EQ(copy->events.Get(), held);

    // "Events" that are no event array fail, and the list stays.
    std::u16string other = xml;
    // 36 is the length of the type name searched for, 7 for "typens:" and 29 for the rest. The
    // name has to be present, since replace throws when find returns npos.
    other.replace(other.find(u"typens:ArrayOfRVStreetDirectionEvent"), 36, u"typens:ArrayOfString");
    EXPECT_EQ(DeserializeInto(Xml(copy), other), E_FAIL);
    EXPECT_EQ(copy->events.Get(), held);
}
