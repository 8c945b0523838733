#pragma once

// Helpers of the result-object tests: the module attached for each test, objects made through the
// class registry or directly (to look at their buffers), document streams, the host's XML round
// trip, events, direction items and a route's directions built from their fields, and their
// comparison.

#include "com/ClassIds.h"
#include "com/IRVStreetDirection.h"
#include "com/IRVStreetDirectionEvent.h"
#include "com/IRVStreetDirections.h"
#include "com/Module.h"
#include "com/NameTables.h"
#include "com/ResultElement.h"
#include "com/Unknown.h"
#include "host/ComObject.h"
#include "host/ObjectArray.h"
#include "host/ValueArrays.h"
#include "host/XmlSerialization.h"
#include "host/geometry/Envelope.h"
#include "host/geometry/GeometryFactory.h"
#include "host/geometry/Point.h"
#include "host/geometry/SpatialReference.h"
#include "host/geometry/SpatialReferenceFactory.h"
#include "platform/com/AutomationOwners.h"
#include "platform/com/ClassFactory.h"
#include "platform/com/ComPtr.h"
#include "platform/com/Stream.h"
#include "platform/qm/Stream.h"
#include "platform/qm/XmlSerialize.h"
#include "support/platform/BstrText.h"

#include <array>
#include <cstdint>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace comtest
{
// The module attached (its classes and XML types registered) for every test of the fixture.
class ResultObjectsTest : public testing::Test
{
  protected:
    void SetUp() override { ASSERT_EQ(rovadel::com::AttachModule(), S_OK); }
};

// A new object of clsid through the class registry, asked for I.
template <class I> ComPtr<I> Create(REFCLSID clsid)
{
    ComPtr<I> object;
    EXPECT_EQ(QmCreateInstance(clsid, nullptr, CLSCTX_ALL, IidOf<I>(), object.PutVoid()), S_OK);
    return object;
}

// An object of class T made directly, held through its first interface, so that a test can reach
// the class itself (an array's buffer).
template <class T> class Made
{
  public:
    using Face = typename T::FirstInterface;

    Made()
        : m_object(rovadel::com::AllocOrThrow<T>()),
          m_face(ComPtr<Face>::Attach(m_object->FirstFace()))
    {
    }
    template <class... Args>
    explicit Made(Args&&... args)
        : m_object(rovadel::com::AllocOrThrow<T>(std::forward<Args>(args)...)),
          m_face(ComPtr<Face>::Attach(m_object->FirstFace()))
    {
    }

    T& operator*() const { return *m_object; }
    Face* operator->() const { return m_face.Get(); }
    Face* Get() const { return m_face.Get(); }
    template <class J> ComPtr<J> As() const { return m_face.template As<J>(); }

  private:
    T* m_object;
    ComPtr<Face> m_face;
};

// A new memory stream carrying the document version.
inline ComPtr<IStream> DocumentStream(std::int32_t version)
{
    ComPtr<IStream> stream;
    EXPECT_EQ(QmCreateDocumentStream(version, stream.Put()), S_OK);
    return stream;
}

// A stream holding bytes, at its start (current document version).
inline ComPtr<IStream> StreamOn(const std::vector<std::uint8_t>& bytes)
{
    ComPtr<IStream> stream;
    EXPECT_EQ(rovadel::com::CreateMemoryStreamOn(bytes.data(), bytes.size(), stream.Put()), S_OK);
    return stream;
}

inline void Rewind(IStream* stream) { stream->Seek(LARGE_INTEGER{0}, STREAM_SEEK_SET, nullptr); }

inline std::uint64_t Position(IStream* stream)
{
    ULARGE_INTEGER at{};
    stream->Seek(LARGE_INTEGER{0}, STREAM_SEEK_CUR, &at);
    return at.QuadPart;
}

// Every byte the stream holds.
inline std::vector<std::uint8_t> Bytes(IStream* stream)
{
    return rovadel::com::StreamBytes(stream);
}

// The object's stream form at the document version (its IPersistStream::Save).
inline std::vector<std::uint8_t> SavedForm(IUnknown* object, std::int32_t version)
{
    ComPtr<IPersistStream> persist;
    EXPECT_EQ(QueryInterfaceAs(object, persist.Put()), S_OK);
    ComPtr<IStream> stream = DocumentStream(version);
    EXPECT_EQ(persist->Save(stream.Get(), 0), S_OK);
    return Bytes(stream.Get());
}

// The object's form loaded back into a new object of clsid (through Load, not LoadObject).
template <class I> ComPtr<I> LoadedCopy(IUnknown* object, REFCLSID clsid, std::int32_t version)
{
    ComPtr<IStream> stream = DocumentStream(version);
    ComPtr<IPersistStream> persist;
    EXPECT_EQ(QueryInterfaceAs(object, persist.Put()), S_OK);
    EXPECT_EQ(persist->Save(stream.Get(), 0), S_OK);
    Rewind(stream.Get());
    ComPtr<IPersistStream> copy = Create<IPersistStream>(clsid);
    EXPECT_EQ(copy->Load(stream.Get()), S_OK);
    EXPECT_EQ(Position(stream.Get()), Bytes(stream.Get()).size()) << "the whole form was read";
    return copy.template As<I>();
}

// One value of a stream form, read where the stream stands.
template <class T> T ReadValue(IStream* stream)
{
    T value{};
    EXPECT_EQ(QmStreamReadValue(stream, value), S_OK);
    return value;
}

// One text of a stream form (ReadString), read where the stream stands.
inline std::u16string ReadText(IStream* stream)
{
    BSTR text = nullptr;
    EXPECT_EQ(ReadString(&text, stream), S_OK);
    return rovadel::test::TakeText(text);
}

// The object written by the host's XML writer as the root of a document in namespace ns.
inline std::u16string WriteXml(IUnknown* object, const char16_t* ns)
{
    std::u16string xml;
    EXPECT_EQ(rovadel::host::WriteXmlDocument(object, u"Document", ns, &xml), S_OK);
    return xml;
}

// The document read back by the host's reader (Xerces-C), as the type it records.
template <class I> ComPtr<I> ReadXml(const std::u16string& xml, const char16_t* typeName)
{
    ComPtr<I> object;
    EXPECT_EQ(
        rovadel::host::ReadXmlDocument(xml, c_xml_ns_tovu, typeName, IidOf<I>(), object.PutVoid()),
        S_OK)
        << std::string(xml.begin(), xml.end());
    return object;
}

// Reads xml into the existing object target (its IXMLSerialize::Deserialize) through the host's
// reader: the root's recorded type is taken out of the text, so that the reader makes a forwarder
// of the type asked for, which hands its data to target.
inline HRESULT DeserializeInto(IUnknown* target, std::u16string xml)
{
    class Forwarder final : public rovadel::host::ComObject<IXMLSerialize>
    {
      public:
        explicit Forwarder(IUnknown* target) : m_target(target) {}
        HRESULT Serialize(IXMLSerializeData*) override { return E_NOTIMPL; }
        HRESULT Deserialize(IXMLSerializeData* data) override
        {
            ComPtr<IXMLSerialize> target;
            const HRESULT hr = QueryInterfaceAs(m_target, target.Put());
            return FAILED(hr) ? hr : target->Deserialize(data);
        }

      private:
        IUnknown* m_target;
    };
    static constexpr CLSID kForwarder =
        rovadel::com::ParseGuid("8D2F61C4-5A0B-4E73-9C1D-2B7E4F6A9C05");
    const std::size_t root = xml.find(u"<Document");
    const std::size_t end = xml.find(u'>', root);
    const std::size_t type = xml.find(u" xsi:type=\"", root);
    if (type < end)
        xml.erase(type, xml.find(u'"', type + 11) + 1 - type);
    rovadel::com::ScopedClassRegistration registration(
        kForwarder, u"Test.Forwarder",
        [target](IUnknown*, REFIID riid, void** ppv)
        { return rovadel::host::MakeObject<Forwarder>(target)->QueryInterface(riid, ppv); });
    qm::RegisterXmlType(c_xml_ns_tovu, u"Forwarder", kForwarder);
    ComPtr<IUnknown> forwarder;
    const HRESULT hr = rovadel::host::ReadXmlDocument(xml, c_xml_ns_tovu, u"Forwarder",
                                                      IidOf<IUnknown>(), forwarder.PutVoid());
    qm::UnregisterXmlType(c_xml_ns_tovu, u"Forwarder");
    return hr;
}

// A document of the current namespace whose root holds body (its elements in that namespace,
// prefix "typens" for the types), for DeserializeInto.
inline std::u16string Document(const std::u16string& body)
{
    const std::u16string ns(c_xml_ns_tovu);
    return u"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Document xmlns=\"" + ns +
           u"\" xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" xmlns:typens=\"" + ns +
           u"\">" + body + u"</Document>";
}

// The text of the first element called name in the host writer's text; "<absent>" without one.
inline std::u16string ElementText(const std::u16string& xml, const char16_t* name)
{
    const std::u16string open = u"<" + std::u16string(name) + u">";
    const std::size_t at = xml.find(open);
    if (at == std::u16string::npos)
        return u"<absent>";
    const std::size_t from = at + open.size();
    return xml.substr(from, xml.find(u'<', from) - from);
}

// The West Oakland network's spatial reference, EPSG:32610 (UTM zone 10N).
inline ComPtr<rovadel::host::ISpatialReference> WestOaklandReference()
{
    ComPtr<rovadel::host::ISpatialReference> reference;
    EXPECT_EQ(rovadel::host::CreateSpatialReferenceFromEpsg(32610, reference.Put()), S_OK);
    return reference;
}

// A point in EPSG:32610.
inline ComPtr<rovadel::host::IPoint> WestOaklandPoint(double x, double y)
{
    ComPtr<rovadel::host::IPoint> point = rovadel::host::NewPoint(x, y);
    EXPECT_EQ(point->putref_SpatialReference(WestOaklandReference().Get()), S_OK);
    return point;
}

// An envelope in EPSG:32610.
inline ComPtr<rovadel::host::IEnvelope>
WestOaklandEnvelope(double xmin, double ymin, double xmax, double ymax)
{
    ComPtr<rovadel::host::IEnvelope> envelope = rovadel::host::NewEnvelope();
    EXPECT_EQ(envelope->PutCoords(xmin, ymin, xmax, ymax), S_OK);
    EXPECT_EQ(envelope->putref_SpatialReference(WestOaklandReference().Get()), S_OK);
    return envelope;
}

// Whether geometry is in EPSG:32610.
inline bool InWestOakland(rovadel::host::IGeometry* geometry)
{
    ComPtr<rovadel::host::ISpatialReference> reference;
    std::int32_t code = 0;
    return SUCCEEDED(geometry->get_SpatialReference(reference.Put())) && reference &&
           reference->get_FactoryCode(&code) == S_OK && code == 32610;
}

// The typed texts of holder (an event or a direction item of either kind), in their order.
template <class Holder>
std::vector<std::pair<std::u16string, std::int32_t>> TypedStringsOf(Holder* holder)
{
    std::vector<std::pair<std::u16string, std::int32_t>> strings;
    std::int32_t count = 0;
    EXPECT_EQ(holder->get_StringCount(&count), S_OK);
    for (std::int32_t i = 0; i < count; ++i)
    {
        BSTR text = nullptr;
        std::int32_t type = 0;
        EXPECT_EQ(holder->get_String(i, &text), S_OK);
        EXPECT_EQ(holder->get_StringType(i, &type), S_OK);
        strings.emplace_back(rovadel::test::TakeText(text), type);
    }
    return strings;
}

// What an event holds, to build one and to compare two.
struct EventFields
{
    double eta = 0.0;
    bool hasPoint = false;
    double x = 0.0;
    double y = 0.0;
    std::vector<std::pair<std::u16string, std::int32_t>> strings;
    bool hasUtcOffset = false;
    double utcOffset = 0.0;
};

// Writes fields into a new event through its write face, its point in EPSG:32610.
inline void FillEvent(IRVStreetDirectionEventImpl* event, const EventFields& fields)
{
    event->put_ETA(fields.eta);
    if (fields.hasPoint)
        event->putref_Point(WestOaklandPoint(fields.x, fields.y).Get());
    for (const auto& [text, type] : fields.strings)
        EXPECT_EQ(event->AddString(rovadel::com::BstrOwner(text), type), S_OK);
    if (fields.hasUtcOffset)
        event->put_UTCOffset(fields.utcOffset);
}

// A new event (through the class registry) holding fields, its point in EPSG:32610.
inline ComPtr<IRVStreetDirectionEvent> NewEvent(const EventFields& fields)
{
    auto event = Create<IRVStreetDirectionEventImpl>(rovadel::com::CLSID_RVStreetDirectionEvent);
    FillEvent(event.Get(), fields);
    return event.As<IRVStreetDirectionEvent>();
}

// What event holds.
inline EventFields FieldsOf(IRVStreetDirectionEvent* event)
{
    EventFields fields;
    EXPECT_EQ(event->get_ETA(&fields.eta), S_OK);
    ComPtr<rovadel::host::IPoint> point;
    if (event->get_Point(point.Put()) == S_OK)
    {
        fields.hasPoint = true;
        point->QueryCoords(&fields.x, &fields.y);
        EXPECT_TRUE(InWestOakland(point.Get())) << "the point keeps its spatial reference";
    }
    fields.strings = TypedStringsOf(event);
    ComPtr<IRVStreetDirectionEventImpl> impl;
    if (SUCCEEDED(QueryInterfaceAs(event, impl.Put())))
        fields.hasUtcOffset = impl->get_UTCOffset(&fields.utcOffset) == S_OK;
    return fields;
}

inline void ExpectEqual(const EventFields& a, const EventFields& b)
{
    EXPECT_EQ(a.eta, b.eta);
    EXPECT_EQ(a.hasPoint, b.hasPoint);
    EXPECT_EQ(a.x, b.x);
    EXPECT_EQ(a.y, b.y);
    EXPECT_EQ(a.strings, b.strings);
    EXPECT_EQ(a.hasUtcOffset, b.hasUtcOffset);
    EXPECT_EQ(a.utcOffset, b.utcOffset);
}

// A new event list (a platform array) of events built from fields.
inline ComPtr<rovadel::host::IObjectArray> NewEventList(const std::vector<EventFields>& fields)
{
    ComPtr<rovadel::host::IObjectArray> events;
    EXPECT_EQ(rovadel::host::CreatePlatformArray(events), S_OK);
    for (const EventFields& event : fields)
        EXPECT_EQ(events->Add(NewEvent(event).Get()), S_OK);
    return events;
}

// What each event of an event list holds.
inline std::vector<EventFields> EventFieldsOf(rovadel::host::IObjectArray* events)
{
    std::vector<EventFields> fields;
    std::int32_t count = 0;
    EXPECT_EQ(events->get_Count(&count), S_OK);
    for (std::int32_t i = 0; i < count; ++i)
    {
        ComPtr<IUnknown> element;
        EXPECT_EQ(events->get_Element(i, element.Put()), S_OK);
        ComPtr<IRVStreetDirectionEvent> event;
        EXPECT_EQ(QueryInterfaceAs(element.Get(), event.Put()), S_OK);
        if (event)
            fields.push_back(FieldsOf(event.Get()));
    }
    return fields;
}

inline void ExpectEqual(const std::vector<EventFields>& a, const std::vector<EventFields>& b)
{
    ASSERT_EQ(a.size(), b.size());
    for (std::size_t i = 0; i < a.size(); ++i)
    {
        SCOPED_TRACE(testing::Message() << "event " << i);
        ExpectEqual(a[i], b[i]);
    }
}

// events as a document version before 9 keeps them: without their UTC offsets.
inline void DropUtcOffsets(std::vector<EventFields>& events)
{
    for (EventFields& event : events)
    {
        event.hasUtcOffset = false;
        event.utcOffset = 0.0;
    }
}

// What a direction item holds, to build one and to compare two. Its geometry is in EPSG:32610.
struct DirectionFields
{
    std::int32_t pathId = 0;
    double length = 0.0;
    double cumulativeLength = 0.0;
    double time = 0.0;
    double estimatedArrivalTime = 0.0;
    double driveTime = 0.0;
    bool hasEnvelope = false;
    std::array<double, 4> envelope{}; // xmin, ymin, xmax, ymax
    bool hasPoint = false;
    double x = 0.0;
    double y = 0.0;
    std::vector<std::pair<std::u16string, std::int32_t>> strings;
    // Values 1 to 4 of each traversal result element.
    std::vector<std::array<std::int32_t, 4>> resultElements;
    double turnAngle = 0.0;
    double departBearing = 0.0;
    double generalBearing = 0.0;
    std::int32_t maneuverType = 0;
    bool hasEvents = false;
    std::vector<EventFields> events;
    bool hasUtcOffset = false;
    double utcOffset = 0.0;
};

// Writes fields into a new direction item through its write face.
inline void FillDirection(IRVStreetDirectionImpl* direction, const DirectionFields& fields)
{
    direction->put_PathID(fields.pathId);
    direction->put_Length(fields.length);
    direction->put_CumulativeLength(fields.cumulativeLength);
    direction->put_Time(fields.time);
    direction->put_EstimatedArrivalTime(fields.estimatedArrivalTime);
    direction->put_DriveTime(fields.driveTime);
    if (fields.hasEnvelope)
    {
        const auto& [xmin, ymin, xmax, ymax] = fields.envelope;
        EXPECT_EQ(direction->putref_Envelope(WestOaklandEnvelope(xmin, ymin, xmax, ymax).Get()),
                  S_OK);
    }
    if (fields.hasPoint)
    {
        EXPECT_EQ(direction->putref_ManeuverPoint(WestOaklandPoint(fields.x, fields.y).Get()),
                  S_OK);
    }
    for (const auto& [text, type] : fields.strings)
        EXPECT_EQ(direction->AddString(rovadel::com::BstrOwner(text), type), S_OK);
    for (const auto& [value1, value2, value3, value4] : fields.resultElements)
    {
        ComPtr<IRVTraversalResultElement> element;
        EXPECT_EQ(rovadel::com::CreateResultElement(value1, value2, value3, value4, element.Put()),
                  S_OK);
        EXPECT_EQ(direction->AddResultElement(element.Get()), S_OK);
    }
    direction->put_TurnAngle(fields.turnAngle);
    direction->put_DepartBearing(fields.departBearing);
    direction->put_GeneralBearing(fields.generalBearing);
    direction->put_ManeuverType(fields.maneuverType);
    if (fields.hasEvents)
    {
        EXPECT_EQ(direction->putref_Events(NewEventList(fields.events).Get()), S_OK);
    }
    if (fields.hasUtcOffset)
        direction->put_UTCOffset(fields.utcOffset);
}

// A new direction item (through the class registry) holding fields, as its write face.
inline ComPtr<IRVStreetDirectionImpl3> NewDirection(const DirectionFields& fields)
{
    auto direction = Create<IRVStreetDirectionImpl3>(rovadel::com::CLSID_RVStreetDirection);
    FillDirection(direction.Get(), fields);
    return direction;
}

// What direction holds (read through its read and write faces).
inline DirectionFields DirectionFieldsOf(IUnknown* object)
{
    DirectionFields fields;
    ComPtr<IRVStreetDirection3> direction;
    ComPtr<IRVStreetDirectionImpl3> impl;
    EXPECT_EQ(QueryInterfaceAs(object, direction.Put()), S_OK);
    EXPECT_EQ(QueryInterfaceAs(object, impl.Put()), S_OK);
    if (!direction || !impl)
        return fields;
    EXPECT_EQ(impl->get_PathID(&fields.pathId), S_OK);
    EXPECT_EQ(direction->get_Length(&fields.length), S_OK);
    EXPECT_EQ(direction->get_CumulativeLength(&fields.cumulativeLength), S_OK);
    EXPECT_EQ(direction->get_Time(&fields.time), S_OK);
    EXPECT_EQ(direction->get_EstimatedArrivalTime(&fields.estimatedArrivalTime), S_OK);
    EXPECT_EQ(direction->get_DriveTime(&fields.driveTime), S_OK);
    ComPtr<rovadel::host::IEnvelope> envelope;
    EXPECT_EQ(direction->get_Envelope(envelope.Put()), S_OK);
    if (envelope)
    {
        fields.hasEnvelope = true;
        auto& [xmin, ymin, xmax, ymax] = fields.envelope;
        EXPECT_EQ(envelope->QueryCoords(&xmin, &ymin, &xmax, &ymax), S_OK);
        EXPECT_TRUE(InWestOakland(envelope.Get())) << "the envelope keeps its reference";
    }
    ComPtr<rovadel::host::IPoint> point;
    EXPECT_EQ(direction->get_ManeuverPoint(point.Put()), S_OK);
    if (point)
    {
        fields.hasPoint = true;
        EXPECT_EQ(point->QueryCoords(&fields.x, &fields.y), S_OK);
        EXPECT_TRUE(InWestOakland(point.Get())) << "the point keeps its reference";
    }
    fields.strings = TypedStringsOf(direction.Get());
    std::int32_t count = 0;
    EXPECT_EQ(direction->get_ResultElementCount(&count), S_OK);
    for (std::int32_t i = 0; i < count; ++i)
    {
        ComPtr<IRVTraversalResultElement> element;
        EXPECT_EQ(direction->get_ResultElement(i, element.Put()), S_OK);
        std::array<std::int32_t, 4> values{};
        if (element)
        {
            element->get_Value1(&values[0]);
            element->get_Value2(&values[1]);
            element->get_Value3(&values[2]);
            element->get_Value4(&values[3]);
        }
        fields.resultElements.push_back(values);
    }
    EXPECT_EQ(direction->get_TurnAngle(&fields.turnAngle), S_OK);
    EXPECT_EQ(direction->get_DepartBearing(&fields.departBearing), S_OK);
    EXPECT_EQ(direction->get_GeneralBearing(&fields.generalBearing), S_OK);
    EXPECT_EQ(direction->get_ManeuverType(&fields.maneuverType), S_OK);
    ComPtr<rovadel::host::IObjectArray> events;
    EXPECT_EQ(direction->get_Events(events.Put()), S_OK);
    if (events)
    {
        fields.hasEvents = true;
        fields.events = EventFieldsOf(events.Get());
    }
    fields.hasUtcOffset = impl->get_UTCOffset(&fields.utcOffset) == S_OK;
    return fields;
}

inline void ExpectEqual(const DirectionFields& a, const DirectionFields& b)
{
    EXPECT_EQ(a.pathId, b.pathId);
    EXPECT_EQ(a.length, b.length);
    EXPECT_EQ(a.cumulativeLength, b.cumulativeLength);
    EXPECT_EQ(a.time, b.time);
    EXPECT_EQ(a.estimatedArrivalTime, b.estimatedArrivalTime);
    EXPECT_EQ(a.driveTime, b.driveTime);
    EXPECT_EQ(a.hasEnvelope, b.hasEnvelope);
    EXPECT_EQ(a.envelope, b.envelope);
    EXPECT_EQ(a.hasPoint, b.hasPoint);
    EXPECT_EQ(a.x, b.x);
    EXPECT_EQ(a.y, b.y);
    EXPECT_EQ(a.strings, b.strings);
    EXPECT_EQ(a.resultElements, b.resultElements);
    EXPECT_EQ(a.turnAngle, b.turnAngle);
    EXPECT_EQ(a.departBearing, b.departBearing);
    EXPECT_EQ(a.generalBearing, b.generalBearing);
    EXPECT_EQ(a.maneuverType, b.maneuverType);
    EXPECT_EQ(a.hasEvents, b.hasEvents);
    ExpectEqual(a.events, b.events);
    EXPECT_EQ(a.hasUtcOffset, b.hasUtcOffset);
    EXPECT_EQ(a.utcOffset, b.utcOffset);
}

// What a direction holding fields keeps when written at document version `version` into a stream
// (inXml false) or into XML of that namespace version (inXml true) and read into a new direction:
// neither form holds the result elements or the UTC offset, XML not the path number; versions
// before 4 hold no angles, maneuver type or events (and streams before 2 nothing at all); the
// maneuver type is written as version 4 knows it; the events keep their UTC offsets from version 9.
// A direction without events reads back from XML of version 4 on with an empty list.
inline DirectionFields CarriedAt(DirectionFields fields, std::int32_t version, bool inXml)
{
    DirectionFields fresh;
    if (!inXml && version < 2)
        return fresh;
    fields.resultElements.clear();
    fields.hasUtcOffset = fresh.hasUtcOffset;
    fields.utcOffset = fresh.utcOffset;
    if (inXml)
        fields.pathId = fresh.pathId;
    if (version < 4)
    {
        fields.turnAngle = fresh.turnAngle;
        fields.departBearing = fresh.departBearing;
        fields.generalBearing = fresh.generalBearing;
        fields.maneuverType = fresh.maneuverType;
        fields.hasEvents = fresh.hasEvents;
        fields.events.clear();
        return fields;
    }
    fields.maneuverType = rovadel::com::ManeuverTypeForVersion(version, fields.maneuverType);
    if (inXml)
        fields.hasEvents = true;
    if (fields.events.empty() && !inXml)
        fields.hasEvents = false; // a count of 0 reads back as no list
    if (version < 9)
        DropUtcOffsets(fields.events);
    return fields;
}

// What a route's street directions hold, to build them and to compare two.
struct RouteFields
{
    std::int32_t routeId = 0;
    std::u16string routeName;
    bool hasSummary = false;
    DirectionFields summary;
    std::vector<DirectionFields> directions;
    std::vector<std::u16string> stopNames;
};

// Writes fields into new street directions through their write face.
inline void FillRoute(IRVStreetDirectionsImpl* route, const RouteFields& fields)
{
    EXPECT_EQ(route->put_RouteID(fields.routeId), S_OK);
    EXPECT_EQ(route->put_RouteName(rovadel::com::BstrOwner(fields.routeName)), S_OK);
    if (fields.hasSummary)
    {
        EXPECT_EQ(route->putref_Summary(NewDirection(fields.summary).Get()), S_OK);
    }
    for (const DirectionFields& direction : fields.directions)
        EXPECT_EQ(route->AddDirection(NewDirection(direction).Get()), S_OK);
    for (const std::u16string& name : fields.stopNames)
        EXPECT_EQ(route->AddStopName(rovadel::com::BstrOwner(name)), S_OK);
}

// New street directions (through the class registry) holding fields, as their write face.
inline ComPtr<IRVStreetDirectionsImpl> NewRoute(const RouteFields& fields)
{
    auto route = Create<IRVStreetDirectionsImpl>(rovadel::com::CLSID_RVStreetDirections);
    FillRoute(route.Get(), fields);
    return route;
}

// What route holds (read through its read and write faces).
inline RouteFields RouteFieldsOf(IUnknown* object)
{
    RouteFields fields;
    ComPtr<IRVStreetDirections> route;
    ComPtr<IRVStreetDirectionsImpl> impl;
    EXPECT_EQ(QueryInterfaceAs(object, route.Put()), S_OK);
    EXPECT_EQ(QueryInterfaceAs(object, impl.Put()), S_OK);
    if (!route || !impl)
        return fields;
    EXPECT_EQ(route->get_RouteID(&fields.routeId), S_OK);
    BSTR name = nullptr;
    EXPECT_EQ(route->get_RouteName(&name), S_OK);
    fields.routeName = rovadel::test::TakeText(name);
    ComPtr<IRVStreetDirection> summary;
    EXPECT_EQ(route->get_Summary(summary.Put()), S_OK);
    if (summary)
    {
        fields.hasSummary = true;
        fields.summary = DirectionFieldsOf(summary.Get());
    }
    std::int32_t count = 0;
    EXPECT_EQ(route->get_DirectionCount(&count), S_OK);
    for (std::int32_t i = 0; i < count; ++i)
    {
        ComPtr<IRVStreetDirection> direction;
        EXPECT_EQ(route->get_Direction(i, direction.Put()), S_OK);
        fields.directions.push_back(DirectionFieldsOf(direction.Get()));
    }
    EXPECT_EQ(impl->get_StopNameCount(&count), S_OK);
    for (std::int32_t i = 0; i < count; ++i)
    {
        EXPECT_EQ(impl->get_StopName(i, &name), S_OK);
        fields.stopNames.push_back(rovadel::test::TakeText(name));
    }
    return fields;
}

inline void ExpectEqual(const RouteFields& a, const RouteFields& b)
{
    EXPECT_EQ(a.routeId, b.routeId);
    EXPECT_EQ(a.routeName, b.routeName);
    EXPECT_EQ(a.hasSummary, b.hasSummary);
    if (a.hasSummary && b.hasSummary)
    {
        SCOPED_TRACE("summary");
        ExpectEqual(a.summary, b.summary);
    }
    ASSERT_EQ(a.directions.size(), b.directions.size());
    for (std::size_t i = 0; i < a.directions.size(); ++i)
    {
        SCOPED_TRACE(testing::Message() << "direction " << i);
        ExpectEqual(a.directions[i], b.directions[i]);
    }
    EXPECT_EQ(a.stopNames, b.stopNames);
}

// What a route holding fields keeps when written at `version` into a stream or XML and read into
// new street directions: all of its own fields, and of its directions what CarriedAt says.
inline RouteFields CarriedAt(RouteFields fields, std::int32_t version, bool inXml)
{
    if (fields.hasSummary)
        fields.summary = CarriedAt(fields.summary, version, inXml);
    for (DirectionFields& direction : fields.directions)
        direction = CarriedAt(direction, version, inXml);
    return fields;
}

// A small route: an id, a name, one direction, a summary and two stop names.
inline RouteFields SmallRoute()
{
    RouteFields route;
    route.routeId = 7;
    route.routeName = u"Home - Work";
    DirectionFields direction;
    direction.pathId = 1;
    direction.length = 1.5;
    direction.strings = {{u"Go north on Market St", tovuDSTGeneral}};
    route.directions = {direction};
    route.hasSummary = true;
    route.summary.length = 1.5;
    route.stopNames = {u"Home", u"Work"};
    return route;
}

// A route through West Oakland of two stop-to-stop paths (PathIDs 1, 1, 2, 2) and three stops,
// as the street-directions agent builds it: each direction with its envelope and maneuver point
// in EPSG:32610, traversal result elements, two events and an arrival with its UTC offset, the
// texts covering every string type; a summary of the whole route. Times fall on whole seconds.
inline RouteFields WestOaklandRoute()
{
    constexpr double kDay = 45366.0; // 2024-03-15
    // Six hours behind UTC: a quarter day, exact in binary, so that XML (which keeps times to the
    // second) gives the offsets back exactly.
    constexpr double kOffset = -0.25;
    auto direction = [&](std::int32_t pathId, double x, double y, double minutes,
                         std::int32_t maneuverType,
                         std::vector<std::pair<std::u16string, std::int32_t>> strings)
    {
        DirectionFields d;
        d.pathId = pathId;
        d.length = 0.25 * minutes;
        d.time = minutes;
        d.driveTime = minutes;
        d.estimatedArrivalTime = kDay + 0.375 + minutes * 0.0078125; // 9:00 + k * 11:15
        d.hasEnvelope = true;
        d.envelope = {x - 120.5, y - 80.25, x + 240.75, y + 310.5};
        d.hasPoint = true;
        d.x = x;
        d.y = y;
        d.strings = std::move(strings);
        d.resultElements = {{{pathId * 10, 2, 1, 4100 + pathId}, {pathId * 10 + 1, 1, 2, 17}}};
        d.turnAngle = 90.0 * maneuverType;
        d.departBearing = 12.5 * pathId;
        d.generalBearing = 45.0;
        d.maneuverType = maneuverType;
        d.hasEvents = true;
        for (int e = 0; e < 2; ++e)
        {
            EventFields event;
            event.eta = d.estimatedArrivalTime + (e + 1) * 0.0078125;
            event.hasPoint = true;
            event.x = x + 10.5 * (e + 1);
            event.y = y - 20.25 * (e + 1);
            event.strings = {
                {e == 0 ? u"Cross the railroad tracks" : u"Pass the post office", tovuDSTGeneral}};
            event.hasUtcOffset = true;
            event.utcOffset = kOffset;
            d.events.push_back(event);
        }
        d.hasUtcOffset = true;
        d.utcOffset = kOffset;
        return d;
    };
    RouteFields route;
    route.routeId = 3;
    route.routeName = u"West Oakland Station - Adeline St & 3rd St";
    route.stopNames = {u"West Oakland Station", u"Mandela Pkwy & 8th St", u"Adeline St & 3rd St"};
    route.directions = {
        direction(1, 562515.25, 4184170.5, 1, tovuDMTDepart,
                  {{u"Start at West Oakland Station", tovuDSTDepart},
                   {u"Go west on 7th St toward Mandela Pkwy", tovuDSTGeneral},
                   {u"0.3 mi", tovuDSTLength},
                   {u"1 min", tovuDSTTime},
                   {u"7th St", tovuDSTStreetName},
                   {u"Mandela Pkwy", tovuDSTToward}}),
        direction(1, 562210.75, 4184240.25, 2, tovuDMTTurnRight,
                  {{u"Turn right on Mandela Pkwy", tovuDSTGeneral},
                   {u"Mandela Pkwy", tovuDSTStreetName},
                   {u"Cypress St", tovuDSTAltName},
                   {u"8th St", tovuDSTCrossStreet},
                   {u"9:22 AM", tovuDSTEstimatedArrivalTime},
                   {u"0.5 mi", tovuDSTCumulativeLength},
                   {u"Arrive at Mandela Pkwy & 8th St", tovuDSTArrive}}),
        direction(2, 562140.5, 4183610.75, 3, tovuDMTRampLeft,
                  {{u"Take the ramp on the left toward Alameda", tovuDSTGeneral},
                   {u"I-880 S", tovuDSTBranch},
                   {u"44", tovuDSTExit},
                   {u"Alameda", tovuDSTToward}}),
        direction(2, 562890.25, 4183320.5, 4, tovuDMTStop,
                  {{u"Arrive at Adeline St & 3rd St", tovuDSTArrive},
                   {u"Time window 9:00 AM - 10:00 AM", tovuDSTTimeWindow},
                   {u"Late by 2 min", tovuDSTViolationTime},
                   {u"Wait 0 min", tovuDSTWaitTime},
                   {u"Service 5 min", tovuDSTServiceTime}}),
    };
    route.hasSummary = true;
    route.summary = direction(0, 562515.25, 4184170.5, 10, tovuDMTUnknown,
                              {{u"Total: 2.5 mi, 10 min", tovuDSTSummary}});
    route.summary.hasEvents = false;
    route.summary.events.clear();
    route.summary.resultElements.clear();
    return route;
}
} // namespace comtest
