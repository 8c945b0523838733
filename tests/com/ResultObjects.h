#pragma once

// Helpers of the result-object tests: the module attached for each test, objects made through the
// class registry or directly (to look at their buffers), document streams, the host's XML round
// trip, events built from their fields, and their comparison.

#include "com/ClassIds.h"
#include "com/IRVStreetDirectionEvent.h"
#include "com/Module.h"
#include "com/Unknown.h"
#include "host/ComObject.h"
#include "host/ValueArrays.h"
#include "host/XmlSerialization.h"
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

// A point in the West Oakland network's spatial reference, EPSG:32610 (UTM zone 10N).
inline ComPtr<rovadel::host::IPoint> WestOaklandPoint(double x, double y)
{
    ComPtr<rovadel::host::IPoint> point = rovadel::host::NewPoint(x, y);
    ComPtr<rovadel::host::ISpatialReference> reference;
    EXPECT_EQ(rovadel::host::CreateSpatialReferenceFromEpsg(32610, reference.Put()), S_OK);
    EXPECT_EQ(point->putref_SpatialReference(reference.Get()), S_OK);
    return point;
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

// A new event (through the class registry) holding fields, its point in EPSG:32610.
inline ComPtr<IRVStreetDirectionEvent> NewEvent(const EventFields& fields)
{
    auto event = Create<IRVStreetDirectionEventImpl>(rovadel::com::CLSID_RVStreetDirectionEvent);
    event->put_ETA(fields.eta);
    if (fields.hasPoint)
        event->putref_Point(WestOaklandPoint(fields.x, fields.y).Get());
    for (const auto& [text, type] : fields.strings)
        EXPECT_EQ(event->AddString(rovadel::com::BstrOwner(text), type), S_OK);
    if (fields.hasUtcOffset)
        event->put_UTCOffset(fields.utcOffset);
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
        ComPtr<rovadel::host::ISpatialReference> reference;
        EXPECT_EQ(point->get_SpatialReference(reference.Put()), S_OK);
        std::int32_t code = 0;
        EXPECT_TRUE(reference && reference->get_FactoryCode(&code) == S_OK && code == 32610)
            << "the point keeps its spatial reference";
    }
    std::int32_t count = 0;
    EXPECT_EQ(event->get_StringCount(&count), S_OK);
    for (std::int32_t i = 0; i < count; ++i)
    {
        BSTR text = nullptr;
        std::int32_t type = 0;
        EXPECT_EQ(event->get_String(i, &text), S_OK);
        EXPECT_EQ(event->get_StringType(i, &type), S_OK);
        fields.strings.emplace_back(rovadel::test::TakeText(text), type);
    }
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
} // namespace comtest
