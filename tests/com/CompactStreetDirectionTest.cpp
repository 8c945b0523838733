// The compact street direction: its faces, its compressed text made once from a held geometry,
// its stream form by save version, its XML form by namespace version, and reads that fail without
// changing it.

#include "CompactObjects.h"
#include "com/ClassIds.h"
#include "com/NameTables.h"
#include "platform/com/ErrorInfo.h"
#include "support/com/CompressedGeometryReader.h"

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
using comtest::Document;
using comtest::DocumentStream;
using comtest::ElementText;
using comtest::EventFields;
using comtest::ExpectEqual;
using comtest::NewCompactDirection;
using comtest::ReadText;
using comtest::ReadValue;
using comtest::ReadXml;
using comtest::Rewind;
using comtest::StreamOn;
using comtest::WriteXml;
using rovadel::host::IGeometry;
using rovadel::host::IObjectArray;
using rovadel::test::DecodeCompressedGeometry;
using rovadel::test::TakeText;

namespace
{
// Whether xml holds an element called element (with or without attributes and text).
bool Holds(const std::u16string& xml, const char16_t* element)
{
    // The search is for the opening "<" and the name without a closing ">", so that elements
    // written with attributes, such as an xsi:type, are found too.
    const std::u16string open = u"<" + std::u16string(element);
    // The text found may be only the start of a longer name: a search for "String" also stops at
    // "<StringTypes", where the next character is "T". The loop then goes on one character further
    // instead of answering false.
    for (std::size_t at = xml.find(open); at != std::u16string::npos; at = xml.find(open, at + 1))
    {
        // A match at the very end of the text gets a null character here, which is none of the
        // three delimiters, so a tag cut off after its name does not count as held.
        const char16_t next = at + open.size() < xml.size() ? xml[at + open.size()] : u'\0';
        if (next == u'>' || next == u' ' || next == u'/')
            return true;
    }
    return false;
}

// A compressed text with header and Z section, and its XY form.
constexpr char16_t kZText[] = u"+0+1+1+34+4m+68-p+1i-49+0|+a+34+p+0";
// This is kZText without its leading "+0+1+1" and without everything from the bar on; the run
// between is the same character for character. If one text is edited, the other must follow, since
// the version 3 checks compare against this one.
constexpr char16_t kXYText[] = u"+34+4m+68-p+1i-49+0";

// A compact direction of every field: a turn onto a ramp, two events, texts of several types, an
// arrival at noon with its UTC offset.
CompactFields Full()
{
    // Each number here is a sum of powers of two (0.3125 is 5/16, 181.25 is 181 and 1/4), so it
    // has an exact binary and a short decimal form. That lets the tests compare with EXPECT_EQ
    // after a trip through a stream or XML.
    CompactFields fields;
    fields.length = 0.3125;
    fields.time = 1.75;
    fields.eta = 45123.5; // 2023-07-16 12:00
    fields.text = u"Turn left onto the ramp to I-880 S";
    fields.compressedGeometry = kZText;
    fields.maneuverType = tovuDMTTurnLeftRight; // 23: a turn at version 4, itself from 5
    fields.turnAngle = 92.5;
    fields.departBearing = 181.25;
    fields.generalBearing = 179.0;
    fields.hasEvents = true;
    // The first event has a point, a text and an offset, and the second has neither point nor
    // offset, so one round trip covers both the filled and the bare shape of an event.
    EventFields zone;
    zone.eta = 45123.5;
    zone.hasPoint = true;
    zone.x = 563210.5;
    zone.y = 4184412.25;
    zone.strings = {{u"Time zone change", tovuDSTGeneral}};
    zone.hasUtcOffset = true;
    zone.utcOffset = -0.25;
    EventFields arrival;
    arrival.eta = 45123.25;
    arrival.strings = {{u"Arrive 6:00 AM", tovuDSTEstimatedArrivalTime}};
    fields.events = {zone, arrival};
    // The order matters: other tests read index 2 as the "Toward" text and use index 3 as the
    // first one out of range.
    fields.strings = {{u"Turn left", tovuDSTGeneral},
                      {u"I-880 S", tovuDSTStreetName},
                      {u"Oakland", tovuDSTToward}};
    fields.hasUtcOffset = true;
    // The offset is counted in days like the arrival, so -0.25 is six hours behind UTC.
    fields.utcOffset = -0.25;
    return fields;
}

// Nothing is added to the shared fixture; the class only gives these tests their suite name. Each
// test builds its own directions, so none depends on what another has set.
class CompactStreetDirectionTest : public comtest::ResultObjectsTest
{
};
} // namespace

TEST_F(CompactStreetDirectionTest, NewDirectionIsEmptyAndAnswersEveryFace)
{
    auto direction = Create<IRVCompactStreetDirection>(CLSID_RVCompactStreetDirection);
    // A default CompactFields also expects no event list and no UTC offset. CompactFieldsOf takes
    // any answer of get_UTCOffset other than S_OK as "no offset".
    ExpectEqual(CompactFieldsOf(direction.Get()), CompactFields());
    auto impl = direction.As<IRVCompactStreetDirectionImpl3>();
    ComPtr<IGeometry> geometry;
    // S_FALSE is a success code, so a caller that tests only for failure must still check the
    // pointer for null.
    EXPECT_EQ(impl->get_Geometry(geometry.Put()), S_FALSE) << "no geometry: null and S_FALSE";
    EXPECT_FALSE(geometry);
    // The two read IIDs share one table, and so do the three write IIDs.
    EXPECT_EQ(
        static_cast<IRVCompactStreetDirection*>(direction.As<IRVCompactStreetDirection2>().Get()),
        direction.Get());
    // Both sides are cast to the oldest write interface, so that two addresses of one type are
    // compared.
    EXPECT_EQ(static_cast<IRVCompactStreetDirectionImpl*>(
                  direction.As<IRVCompactStreetDirectionImpl>().Get()),
              static_cast<IRVCompactStreetDirectionImpl*>(impl.Get()));
    EXPECT_EQ(static_cast<IRVCompactStreetDirectionImpl*>(
                  direction.As<IRVCompactStreetDirectionImpl2>().Get()),
              static_cast<IRVCompactStreetDirectionImpl*>(impl.Get()));
    auto persist = direction.As<IPersistStream>();
    EXPECT_EQ(direction.As<IPersist>().Get(), static_cast<IPersist*>(persist.Get()));
    EXPECT_EQ(persist->IsDirty(), S_OK) << "always dirty";
    ULARGE_INTEGER size{};
    ASSERT_EQ(persist->GetSizeMax(&size), S_OK);
    EXPECT_EQ(size.QuadPart, 2u);
    CLSID clsid{};
    ASSERT_EQ(persist->GetClassID(&clsid), S_OK);
    EXPECT_EQ(clsid, CLSID_RVCompactStreetDirection);
    EXPECT_TRUE(direction.As<IXMLSerialize>());
    EXPECT_TRUE(direction.As<ISupportErrorInfo>()) << "reports errors as its ProgID";
    // A static_cast asks the object nothing, so this line relies on the pointer answered for
    // IUnknown being the object's ITOVUInternalUnknown base. If another base answered for
    // IUnknown, the call would go through the wrong table.
    EXPECT_EQ(
        std::u16string(
            static_cast<ITOVUInternalUnknown*>(direction.As<IUnknown>().Get())->GetClassName()),
        u"RVCompactStreetDirection");
}

TEST_F(CompactStreetDirectionTest, FacesCheckTheirArguments)
{
    ComPtr<IRVCompactStreetDirectionImpl3> impl = NewCompactDirection(Full());
    auto direction = impl.As<IRVCompactStreetDirection2>();
    // A junk value that is not null shows whether a failing getter clears its output. If it were
    // left as it was, a caller that frees the text after a failure would free a wild pointer.
    BSTR text = reinterpret_cast<BSTR>(0x1);
    // Full() has three typed texts, so the valid indices are 0 to 2 and 3 is the first beyond
    // them.
    EXPECT_EQ(direction->get_String(3, &text), E_INVALIDARG);
    EXPECT_EQ(text, nullptr);
    EXPECT_EQ(direction->get_String(-1, &text), E_INVALIDARG);
    std::int32_t type = 0;
    EXPECT_EQ(direction->get_StringType(3, &type), E_INVALIDARG);
    ASSERT_EQ(direction->get_StringType(2, &type), S_OK);
    EXPECT_EQ(type, tovuDSTToward);
    double value = 0;
    std::int32_t number = 0;
    // The other arguments are valid, so only the null pointer can be refused: index 0 exists and
    // the direction has a UTC offset. get_Geometry has nothing to give here and still answers
    // E_POINTER rather than S_FALSE, so the pointer is checked first.
    for (const HRESULT hr :
         {direction->get_Length(nullptr), direction->get_Time(nullptr),
          direction->get_Text(nullptr), direction->get_CompressedGeometry(nullptr),
          direction->get_ETA(nullptr), direction->get_ManeuverType(nullptr),
          direction->get_TurnAngle(nullptr), direction->get_DepartBearing(nullptr),
          direction->get_GeneralBearing(nullptr), direction->get_Events(nullptr),
          direction->get_StringCount(nullptr), direction->get_String(0, nullptr),
          direction->get_StringType(0, nullptr), impl->get_UTCOffset(nullptr),
          impl->get_Geometry(nullptr)})
        EXPECT_EQ(hr, E_POINTER);
    EXPECT_EQ(direction->get_Length(&value), S_OK);
    EXPECT_EQ(direction->get_ManeuverType(&number), S_OK);
    // A null text is the empty text.
    ASSERT_EQ(impl->put_Text(nullptr), S_OK);
    ASSERT_EQ(direction->get_Text(&text), S_OK);
    EXPECT_EQ(TakeText(text), u"");
    // The events are held as they are given, and let go for null.
    ComPtr<IObjectArray> events;
    ASSERT_EQ(direction->get_Events(events.Put()), S_OK);
    ASSERT_TRUE(events);
    ASSERT_EQ(impl->putref_Events(nullptr), S_OK);
    ComPtr<IObjectArray> none;
    // An absent list is null with S_OK, unlike an absent geometry, which is null with S_FALSE.
    ASSERT_EQ(direction->get_Events(none.Put()), S_OK);
    EXPECT_FALSE(none);
}

TEST_F(CompactStreetDirectionTest, HeldGeometryIsEncodedOnceWithItsResolutionsAndKept)
{
    ComPtr<IGeometry> edge = comtest::WestOaklandEdgeWithHeights();
    auto impl = Create<IRVCompactStreetDirectionImpl3>(CLSID_RVCompactStreetDirection);
    // SetGeometry only stores the geometry and its XY, Z and M resolutions. The encoding waits
    // until the compressed text is first needed.
    ASSERT_EQ(impl->SetGeometry(edge.Get(), 0.01, 0.05, 1.0), S_OK);
    ComPtr<IGeometry> held;
    ASSERT_EQ(impl->get_Geometry(held.Put()), S_OK);
    // The same pointer comes back, so the direction holds the caller's object itself and not a
    // copy of it.
    EXPECT_EQ(held.Get(), edge.Get());
    BSTR text = nullptr;
    ASSERT_EQ(impl.As<IRVCompactStreetDirection>()->get_CompressedGeometry(&text), S_OK);
    const std::u16string first = TakeText(text);
    std::string why;
    const auto decoded = DecodeCompressedGeometry(first, &why);
    ASSERT_TRUE(decoded) << why;
    EXPECT_TRUE(decoded->hasHeader && decoded->zAware && !decoded->mAware);
    // The factors are the inverse of the resolutions: 1 / 0.01 is 100 for XY and 1 / 0.05 is 20
    // for Z.
    EXPECT_EQ(decoded->xyFactor, 100);
    EXPECT_EQ(decoded->zFactor, 20);
    // The first height falls on a whole step, 4.25 * 20 = 85, so rounding to the Z resolution
    // loses nothing and the comparison can be exact.
    EXPECT_EQ(decoded->vertices.front().z, 4.25);

    // A new geometry does not change the text made: it is encoded only while there is none.
    ASSERT_EQ(impl->SetGeometry(comtest::WestOaklandEdgeWithHeights().Get(), 1.0, 1.0, 1.0), S_OK);
    // The second call gave resolutions of 1.0, which would make both factors 1 and so a different
    // text. Equal texts therefore mean that nothing was encoded again.
    ASSERT_EQ(impl.As<IRVCompactStreetDirection>()->get_CompressedGeometry(&text), S_OK);
    EXPECT_EQ(TakeText(text), first);
}

TEST_F(CompactStreetDirectionTest, AnEncodingFailureStoresNothingSoTheNextReadTriesAgain)
{
    ComPtr<IGeometry> edge = comtest::WestOaklandEdgeWithHeights();
    auto impl = Create<IRVCompactStreetDirectionImpl3>(CLSID_RVCompactStreetDirection);
    // SetGeometry accepts the zero resolution because it does not encode. The error comes out at
    // the first call that needs the text.
    ASSERT_EQ(impl->SetGeometry(edge.Get(), 0.0, 1.0, 1.0), S_OK); // no XY step
    BSTR text = reinterpret_cast<BSTR>(0x1);
    auto direction = impl.As<IRVCompactStreetDirection>();
    EXPECT_EQ(direction->get_CompressedGeometry(&text), E_INVALIDARG);
    EXPECT_EQ(text, nullptr);
    ComPtr<IStream> stream = DocumentStream(9);
    // Saving needs the compressed text as well and tries the encoding itself, so it returns the
    // same error as the getter. The XML writer below does so too.
    EXPECT_EQ(impl.As<IPersistStream>()->Save(stream.Get(), 0), E_INVALIDARG);
    std::u16string xml;
    EXPECT_EQ(rovadel::host::WriteXmlDocument(impl.Get(), u"Document", c_xml_ns_tovu, &xml),
              E_INVALIDARG);
    // The new resolution takes effect only because the failed attempts left no text behind. An
    // empty text stored on failure would count as set and would win over this geometry.
    ASSERT_EQ(impl->SetGeometry(edge.Get(), 0.5, 1.0, 1.0), S_OK);
    ASSERT_EQ(direction->get_CompressedGeometry(&text), S_OK);
    EXPECT_TRUE(DecodeCompressedGeometry(TakeText(text)));
}

TEST_F(CompactStreetDirectionTest, TextSetDirectlyWinsOverAGeometryAndDropsIt)
{
    ComPtr<IGeometry> edge = comtest::WestOaklandEdgeWithHeights();
    auto impl = Create<IRVCompactStreetDirectionImpl3>(CLSID_RVCompactStreetDirection);
    auto direction = impl.As<IRVCompactStreetDirection>();
    BSTR text = nullptr;

    // SetGeometry after put_CompressedGeometry leaves the text.
    ASSERT_EQ(impl->put_CompressedGeometry(BstrOwner(kXYText)), S_OK);
    // The call succeeds although its geometry will not be used for the text, so S_OK from
    // SetGeometry does not mean that the compressed text will follow it.
    ASSERT_EQ(impl->SetGeometry(edge.Get(), 0.01, 0.01, 1.0), S_OK);
    ASSERT_EQ(direction->get_CompressedGeometry(&text), S_OK);
    EXPECT_EQ(TakeText(text), kXYText);

    // put_CompressedGeometry after SetGeometry drops the geometry.
    ASSERT_EQ(impl->put_CompressedGeometry(BstrOwner(kZText)), S_OK);
    ComPtr<IGeometry> held;
    EXPECT_EQ(impl->get_Geometry(held.Put()), S_FALSE);
    EXPECT_FALSE(held);
    // AddRef returns the new count. The helper builds a new geometry on each call, so edge is its
    // only other owner: 2 means one reference before this call, and 3 would mean that the
    // direction still held it. The Release below restores the count.
    EXPECT_EQ(edge->AddRef(), 2u) << "released by the direction";
    edge->Release();
    ASSERT_EQ(direction->get_CompressedGeometry(&text), S_OK);
    EXPECT_EQ(TakeText(text), kZText);

    // An empty text set directly is not derived again either.
    ASSERT_EQ(impl->SetGeometry(edge.Get(), 0.01, 0.01, 1.0), S_OK);
    // Null counts as an empty text that has been set, so the answer is "" and not an encoding of
    // the edge given just before. Whether a text is set must therefore be tracked apart from
    // whether it is empty.
    ASSERT_EQ(impl->put_CompressedGeometry(nullptr), S_OK);
    ASSERT_EQ(direction->get_CompressedGeometry(&text), S_OK);
    EXPECT_EQ(TakeText(text), u"");
}

TEST_F(CompactStreetDirectionTest, ZAwareEdgeIsStoredInItsXYFormAtVersionThreeAndWholeFromFour)
{
    auto impl = Create<IRVCompactStreetDirectionImpl3>(CLSID_RVCompactStreetDirection);
    ASSERT_EQ(impl->SetGeometry(comtest::WestOaklandEdgeWithHeights().Get(), 0.01, 0.01, 1.0),
              S_OK);
    // One object is saved at all three versions, oldest first. The XY form must be made for the
    // output alone: if the save at version 3 put it in place of the held text, the header and
    // heights expected at version 4 would be gone.
    for (const std::int32_t version : {3, 4, 9})
    {
        SCOPED_TRACE(version);
        ComPtr<IStream> stream = DocumentStream(version);
        ASSERT_EQ(impl.As<IPersistStream>()->Save(stream.Get(), 0), S_OK);
        Rewind(stream.Get());
        // These reads step over the save version, Length, Time and Text to reach the compressed
        // text. They must keep the order and widths of the stream form, or ReadText would start in
        // the middle of another value.
        ReadValue<std::int16_t>(stream.Get());
        ReadValue<double>(stream.Get());
        ReadValue<double>(stream.Get());
        ReadText(stream.Get());
        const std::u16string stored = ReadText(stream.Get());
        std::string why;
        const auto decoded = DecodeCompressedGeometry(stored, &why);
        ASSERT_TRUE(decoded) << why;
        EXPECT_EQ(decoded->hasHeader, version >= 4);
        EXPECT_EQ(decoded->zAware, version >= 4);
        EXPECT_GE(decoded->vertices.size(), 4u);
        if (version >= 4)
        {
            // The heights rise by 0.75 per vertex, so the last one also confirms the vertex count:
            // four vertices end at 4.25 + 3 * 0.75 = 6.5. That is 650 steps of 0.01, so no
            // rounding enters the comparison.
            EXPECT_EQ(decoded->vertices.back().z,
                      4.25 + 0.75 * static_cast<double>(decoded->vertices.size() - 1));
        }

        // The same in XML of that namespace.
        const std::u16string xml =
            WriteXml(impl.Get(), XmlNamespaceUtil::MapVersionToNamespace(version));
        EXPECT_EQ(ElementText(xml, u"CompressedGeometry"), stored);
    }
}

TEST_F(CompactStreetDirectionTest, SaveVersionFollowsTheDocumentVersion)
{
    ComPtr<IRVCompactStreetDirectionImpl3> full = NewCompactDirection(Full());
    auto fresh = Create<IPersistStream>(CLSID_RVCompactStreetDirection);
    // The loop starts at 0 to cover the versions that have no form for this class: there Save
    // succeeds and writes nothing, not even a save version.
    for (std::int32_t version = 0; version <= tovuKovalaVersionCurrent; ++version)
    {
        SCOPED_TRACE(version);
        ComPtr<IStream> stream = DocumentStream(version);
        ASSERT_EQ(full.As<IPersistStream>()->Save(stream.Get(), 0), S_OK);
        const std::size_t size = Bytes(stream.Get()).size();
        if (version < 3)
        {
            EXPECT_EQ(size, 0u) << "nothing before version 3";
            continue;
        }
        Rewind(stream.Get());
        const std::int16_t saveVersion = ReadValue<std::int16_t>(stream.Get());
        // Document version 3 gives save version 0, versions 4 to 8 give 1, and 9 and later give 2.
        EXPECT_EQ(saveVersion, version == 3 ? 0 : version < 9 ? 1 : 2);
        EXPECT_EQ(ReadValue<double>(stream.Get()), 0.3125);
        EXPECT_EQ(ReadValue<double>(stream.Get()), 1.75);
        EXPECT_EQ(ReadText(stream.Get()), Full().text);
        EXPECT_EQ(ReadText(stream.Get()), version == 3 ? kXYText : kZText);
        EXPECT_EQ(ReadValue<double>(stream.Get()), 45123.5);
        // The maneuver type follows the document version and not the save version: versions 4 and
        // 5 both write save version 1, but 4 stores a plain left turn and 5 stores 23.
        EXPECT_EQ(ReadValue<std::int32_t>(stream.Get()), version < 5 ? tovuDMTTurnLeft : 23)
            << "the double turn as older versions know it";
        if (saveVersion >= 1)
        {
            EXPECT_EQ(ReadValue<double>(stream.Get()), 92.5);
            EXPECT_EQ(ReadValue<double>(stream.Get()), 181.25);
            EXPECT_EQ(ReadValue<double>(stream.Get()), 179.0);
            EXPECT_EQ(ReadValue<std::int32_t>(stream.Get()), 2) << "two events";
            // Each event is a whole saved object. Loading it here only moves the stream past it to
            // reach what follows; the event's fields are compared in the round trip test.
            for (int i = 0; i < 2; ++i)
            {
                ComPtr<IRVStreetDirectionEvent> event;
                ASSERT_EQ(LoadObject(event.Put(), stream.Get()), S_OK);
            }
            ComPtr<rovadel::host::IStringArray> strings;
            // The texts and their types are two separate arrays, matched by index, and the texts
            // come first.
            ASSERT_EQ(LoadObject(strings.Put(), stream.Get()), S_OK);
            ComPtr<rovadel::host::IIntegerArray> types;
            ASSERT_EQ(LoadObject(types.Put(), stream.Get()), S_OK);
        }
        if (saveVersion >= 2)
        {
            // A flag byte comes before the offset and is 1 here because the direction has one.
            EXPECT_EQ(ReadValue<std::uint8_t>(stream.Get()), 1);
            EXPECT_EQ(ReadValue<double>(stream.Get()), -0.25);
        }
        // The reads above must end exactly at the end of the stream, so a value added to the form
        // without a matching read here fails this check.
        EXPECT_EQ(comtest::Position(stream.Get()), size) << "nothing else";
    }

    // A fresh object at version 3: the six values of the oldest form, its texts empty.
    ComPtr<IStream> stream = DocumentStream(3);
    ASSERT_EQ(fresh->Save(stream.Get(), 0), S_OK);
    // The form takes 2 + 8 + 8 + 4 + 4 + 8 + 4 = 38 bytes. An empty text is four zero bytes with
    // no characters or terminator after them.
    const std::vector<std::uint8_t> expected = {
        0, 0,                   // save version 0
        0, 0, 0, 0, 0, 0, 0, 0, // Length
        0, 0, 0, 0, 0, 0, 0, 0, // Time
        0, 0, 0, 0,             // Text: empty
        0, 0, 0, 0,             // CompressedGeometry: empty
        0, 0, 0, 0, 0, 0, 0, 0, // ETA
        0, 0, 0, 0,             // ManeuverType
    };
    EXPECT_EQ(Bytes(stream.Get()), expected);
}

TEST_F(CompactStreetDirectionTest, EachVersionLoadsBackWhole)
{
    ComPtr<IRVCompactStreetDirectionImpl3> direction = NewCompactDirection(Full());
    CompactFields noEvents = Full();
    // The flag and the list are cleared together: the flag decides whether NewCompactDirection
    // sets a list at all, and the comparison looks at both.
    noEvents.hasEvents = false;
    noEvents.events.clear();
    ComPtr<IRVCompactStreetDirectionImpl3> bare = NewCompactDirection(noEvents);
    for (std::int32_t version = 3; version <= tovuKovalaVersionCurrent; ++version)
    {
        SCOPED_TRACE(version);
        auto copy =
            comtest::LoadedCopy<IUnknown>(direction.Get(), CLSID_RVCompactStreetDirection, version);
        // The expected fields are Full() cut down to what the version keeps. Version 3 leaves the
        // XY text and a plain left turn without angles, events or typed texts; version 8 loses
        // only the UTC offsets; version 9 keeps everything.
        ExpectEqual(CompactFieldsOf(copy.Get()), CompactCarriedAt(Full(), version, false));
        copy = comtest::LoadedCopy<IUnknown>(bare.Get(), CLSID_RVCompactStreetDirection, version);
        ExpectEqual(CompactFieldsOf(copy.Get()), CompactCarriedAt(noEvents, version, false));
    }
}

TEST_F(CompactStreetDirectionTest, ObjectsSavedInsideObjectsAtVersionsWithoutFormReadNothing)
{
    // An array of two directions at document version 2: each is its class id alone, so that a
    // load of the array reads no direction's form out of the next one's bytes.
    ComPtr<IRVCompactStreetDirectionArray> array =
        Create<IRVCompactStreetDirectionArray>(CLSID_RVCompactStreetDirectionArray);
    ASSERT_EQ(array->Add(NewCompactDirection(Full()).As<IRVCompactStreetDirection>().Get()), S_OK);
    ASSERT_EQ(array->Add(NewCompactDirection(Full()).As<IRVCompactStreetDirection>().Get()), S_OK);
    ComPtr<IStream> stream = DocumentStream(2);
    ASSERT_EQ(SaveObject(array.Get(), stream.Get(), 0), S_OK);
    // The array's class id takes 16 bytes, its own values 2 and 4, and the two directions 16 each,
    // which makes 54.
    EXPECT_EQ(Bytes(stream.Get()).size(), 16u + 2 + 4 + 2 * 16) << "class ids only";
    Rewind(stream.Get());
    ComPtr<IRVCompactStreetDirectionArray> copy;
    ASSERT_EQ(LoadObject(copy.Put(), stream.Get()), S_OK);
    std::int32_t count = 0;
    ASSERT_EQ(copy->get_Count(&count), S_OK);
    // The count survives although no field of either direction was written, so the array loads two
    // elements from their class ids alone.
    EXPECT_EQ(count, 2);
    // Ending exactly at the end shows that the directions read nothing on loading, just as they
    // wrote nothing on saving at this version.
    EXPECT_EQ(comtest::Position(stream.Get()), Bytes(stream.Get()).size());
}

TEST_F(CompactStreetDirectionTest, StreamVersionsAboveTwoFailAndNegativeOnesReadNothingElse)
{
    ComPtr<IRVCompactStreetDirectionImpl3> direction = NewCompactDirection(Full());
    auto persist = direction.As<IPersistStream>();
    // The first two bytes are the save version, low byte first: 3, one above the highest known.
    // The bytes after it are there so that the failure comes from the version and not from a
    // stream that ends too soon.
    ComPtr<IStream> three = StreamOn({3, 0, 1, 2, 3, 4, 5, 6, 7, 8});
    EXPECT_EQ(persist->Load(three.Get()), E_FAIL);
    // 0xFE 0xFF is -2 as a signed 16-bit number, low byte first. Such a version is accepted, and
    // the three bytes after it stay unread.
    ComPtr<IStream> negative = StreamOn({0xFE, 0xFF, 1, 2, 3});
    EXPECT_EQ(persist->Load(negative.Get()), S_OK);
    EXPECT_EQ(comtest::Position(negative.Get()), 2u);
    // Neither the refused version nor the negative one may touch the fields already held.
    ExpectEqual(CompactFieldsOf(direction.Get()), Full());
    EXPECT_EQ(persist->Load(nullptr), E_POINTER);
    EXPECT_EQ(persist->Save(nullptr, 0), E_POINTER);
}

TEST_F(CompactStreetDirectionTest, OlderFormsLeaveTheNewerFieldsAsTheyWere)
{
    CompactFields other;
    other.length = 2.0;
    other.text = u"Continue";
    other.compressedGeometry = kXYText;
    ComPtr<IStream> stream = DocumentStream(3);
    ASSERT_EQ(NewCompactDirection(other).As<IPersistStream>()->Save(stream.Get(), 0), S_OK);
    Rewind(stream.Get());
    ComPtr<IRVCompactStreetDirectionImpl3> direction = NewCompactDirection(Full());
    ASSERT_EQ(direction.As<IPersistStream>()->Load(stream.Get()), S_OK);
    // The stream at version 3 holds six values, and these replace the old ones even where they are
    // zero: the time goes from 1.75 to 0. The angles, events, typed texts and UTC offset are not
    // in that form, so they keep the values of Full().
    CompactFields expected = Full();
    expected.length = 2.0;
    expected.time = 0.0;
    expected.eta = 0.0;
    expected.text = u"Continue";
    expected.compressedGeometry = kXYText;
    expected.maneuverType = 0;
    ExpectEqual(CompactFieldsOf(direction.Get()), expected);
}

TEST_F(CompactStreetDirectionTest, TruncatedStreamFailsAndChangesNothing)
{
    CompactFields other = Full();
    other.text = u"Bear right";
    // One event instead of two, and a different text, make a partly applied load visible in the
    // comparison.
    other.events.resize(1);
    ComPtr<IStream> stream = DocumentStream(9);
    ASSERT_EQ(NewCompactDirection(other).As<IPersistStream>()->Save(stream.Get(), 0), S_OK);
    const std::vector<std::uint8_t> bytes = Bytes(stream.Get());
    ComPtr<IRVCompactStreetDirectionImpl3> direction = NewCompactDirection(Full());
    // Each proper prefix is tried, from no bytes at all to one byte short. Most cuts come after
    // some values were read well, so Load must gather the whole form before it changes the object:
    // with only the last byte missing, "Bear right" has been read but must not show.
    for (std::size_t size = 0; size < bytes.size(); ++size)
    {
        SCOPED_TRACE(size);
        std::vector<std::uint8_t> cut(bytes.begin(), bytes.begin() + static_cast<long>(size));
        EXPECT_TRUE(FAILED(direction.As<IPersistStream>()->Load(StreamOn(cut).Get())));
        ExpectEqual(CompactFieldsOf(direction.Get()), Full());
        // The first length that goes wrong ends the test, since the longer ones would mostly
        // repeat the same failure.
        if (HasFailure())
            return;
    }
    // The same object then takes the complete stream. It ends with one event and three typed
    // texts, so the lists are replaced and not added to.
    ASSERT_EQ(direction.As<IPersistStream>()->Load(StreamOn(bytes).Get()), S_OK);
    ExpectEqual(CompactFieldsOf(direction.Get()), other);
}

TEST_F(CompactStreetDirectionTest, NamespaceThreeHoldsTheOldestElementsOnlyAndNineTheArrivalInUtc)
{
    ComPtr<IRVCompactStreetDirectionImpl3> direction = NewCompactDirection(Full());
    const std::u16string three = WriteXml(direction.Get(), c_xml_ns_tovu_93);
    EXPECT_NE(three.find(u"xsi:type=\"typens:RVCompactStreetDirection\""), std::u16string::npos);
    EXPECT_EQ(ElementText(three, u"CompressedGeometry"), kXYText);
    EXPECT_EQ(ElementText(three, u"ManeuverType"), u"tovuDMTTurnLeft");
    for (const char16_t* element : {u"TurnAngle", u"DepartBearing", u"GeneralBearing", u"Events",
                                    u"Strings", u"StringTypes", u"ArriveTimeUTC"})
    {
        // The names are plain ASCII, so narrowing them character by character for the trace
        // message loses nothing.
        SCOPED_TRACE(std::string(element, element + std::char_traits<char16_t>::length(element)));
        EXPECT_FALSE(Holds(three, element));
    }

    const std::u16string four = WriteXml(direction.Get(), c_xml_ns_tovu_10);
    EXPECT_EQ(ElementText(four, u"CompressedGeometry"), kZText);
    EXPECT_EQ(ElementText(four, u"TurnAngle"), u"92.5");
    EXPECT_TRUE(Holds(four, u"StringTypes"));
    EXPECT_FALSE(Holds(four, u"ArriveTimeUTC")) << "from version 9";

    const std::u16string nine = WriteXml(direction.Get(), c_xml_ns_tovu);
    // UTC is the local arrival less the offset: 45123.5 - (-0.25) = 45123.75, which is 18:00 on
    // the same day. "ETA" stays in local time.
    EXPECT_EQ(ElementText(nine, u"ArriveTimeUTC"), u"2023-07-16T18:00:00");
    EXPECT_EQ(ElementText(nine, u"ETA"), u"2023-07-16T12:00:00");

    // Without an offset given, nine holds no arrival in UTC.
    CompactFields noOffset = Full();
    // Clearing the flag is enough: NewCompactDirection sets the offset only when it is true, so
    // the -0.25 left in utcOffset is not used.
    noOffset.hasUtcOffset = false;
    noOffset.hasEvents = false; // whose own arrivals in UTC would be found instead
    noOffset.events.clear();
    const std::u16string none = WriteXml(NewCompactDirection(noOffset).Get(), c_xml_ns_tovu);
    EXPECT_FALSE(Holds(none, u"ArriveTimeUTC"));
    EXPECT_EQ(ElementText(none, u"TurnAngle"), u"92.5");

    // A direction without events writes an empty list from version 4 and keeps it.
    auto fresh = Create<IRVCompactStreetDirection>(CLSID_RVCompactStreetDirection);
    const std::u16string empty = WriteXml(fresh.Get(), c_xml_ns_tovu);
    EXPECT_TRUE(Holds(empty, u"Events"));
    ComPtr<IObjectArray> events;
    // Writing the XML is what gave the direction this list. A new direction answers null here, so
    // the write changes the object it is called on.
    ASSERT_EQ(fresh->get_Events(events.Put()), S_OK);
    EXPECT_TRUE(events);
}

TEST_F(CompactStreetDirectionTest, EachNamespaceReadsBackEqualThroughTheHostReader)
{
    ComPtr<IRVCompactStreetDirectionImpl3> direction = NewCompactDirection(Full());
    for (std::int32_t version = 3; version <= tovuKovalaVersionCurrent; ++version)
    {
        SCOPED_TRACE(version);
        const std::u16string xml =
            WriteXml(direction.Get(), XmlNamespaceUtil::MapVersionToNamespace(version));
        auto copy = ReadXml<IUnknown>(xml, u"RVCompactStreetDirection");
        ASSERT_TRUE(copy);
        // From version 9 the offset is recovered from the two arrivals: 12:00 local less 18:00 UTC
        // is -0.25 of a day.
        ExpectEqual(CompactFieldsOf(copy.Get()), CompactCarriedAt(Full(), version, true));
    }
}

TEST_F(CompactStreetDirectionTest, AbsentElementsKeepTheirFieldsAndUnknownNamesAreKept)
{
    ComPtr<IRVCompactStreetDirectionImpl3> direction = NewCompactDirection(Full());
    // Reading into an object that already has values works as an update: only "Text" is present,
    // so only the text changes.
    ASSERT_EQ(DeserializeInto(direction.Get(), Document(u"<Text>Keep right</Text>")), S_OK);
    CompactFields expected = Full();
    expected.text = u"Keep right";
    ExpectEqual(CompactFieldsOf(direction.Get()), expected);

    // A maneuver name without a row is kept as the not-found value; an unreadable arrival in UTC
    // is passed over.
    ASSERT_EQ(
        DeserializeInto(direction.Get(), Document(u"<ManeuverType>tovuDMTSomersault</ManeuverType>"
                                                  u"<ArriveTimeUTC>soon</ArriveTimeUTC>")),
        S_OK);
    // An unknown maneuver name does not fail the document, unlike an unreadable number. The text
    // is still "Keep right" from the first document, because the same object takes both.
    expected.maneuverType = kNameNotFound;
    ExpectEqual(CompactFieldsOf(direction.Get()), expected);
}

TEST_F(CompactStreetDirectionTest, ADocumentWithABadValueFailsAndChangesNothing)
{
    // This direction has one typed text and one event, so that the list elements replaced below
    // have content in the good document.
    CompactFields other;
    other.text = u"Other";
    other.compressedGeometry = kXYText;
    other.strings = {{u"x", tovuDSTGeneral}};
    other.hasEvents = true;
    other.events.resize(1);
    const std::u16string good = WriteXml(NewCompactDirection(other).Get(), c_xml_ns_tovu);
    auto replaced = [&](const char16_t* open, const char16_t* close, const std::u16string& by)
    {
        std::u16string xml = good;
        const std::size_t from = xml.find(open);
        EXPECT_NE(from, std::u16string::npos);
        // The cut runs from the start of the opening tag to the end of the closing one. In
        // "<Length>0</Length>" the closing tag is found 9 characters on and is 9 long, so 18
        // characters are replaced. The list elements are looked up without ">" because their
        // opening tags carry attributes.
        xml.replace(from, xml.find(close, from) + std::u16string(close).size() - from, by);
        return xml;
    };
    // The cases are two unreadable numbers, an unreadable date, a nil list of types beside a list
    // of one text, and a list of strings where the events belong.
    const std::u16string bad[] = {
        replaced(u"<Length>", u"</Length>", u"<Length>far</Length>"),
        replaced(u"<ETA>", u"</ETA>", u"<ETA>late</ETA>"),
        replaced(u"<GeneralBearing>", u"</GeneralBearing>",
                 u"<GeneralBearing>north</GeneralBearing>"),
        replaced(u"<StringTypes", u"</StringTypes>", u"<StringTypes xsi:nil=\"true\"/>"),
        replaced(u"<Events", u"</Events>",
                 u"<Events xsi:type=\"typens:ArrayOfString\"><String>a</String></Events>"),
    };
    ComPtr<IRVCompactStreetDirectionImpl3> direction = NewCompactDirection(Full());
    for (const std::u16string& xml : bad)
    {
        SCOPED_TRACE(std::string(xml.begin(), xml.end()));
        EXPECT_TRUE(FAILED(DeserializeInto(direction.Get(), xml)));
        // The rest of each document reads well, for example its text "Other", yet none of it may
        // be taken once one value is bad.
        ExpectEqual(CompactFieldsOf(direction.Get()), Full());
    }
    ASSERT_EQ(DeserializeInto(direction.Get(), good), S_OK);
    // Values present in the document replace the old ones even when they are zero, so the length
    // goes from 0.3125 to 0.
    CompactFields expected = CompactCarriedAt(other, 9, true);
    expected.hasUtcOffset = true; // no "ArriveTimeUTC": the offset stays
    expected.utcOffset = Full().utcOffset;
    ExpectEqual(CompactFieldsOf(direction.Get()), expected);
}
