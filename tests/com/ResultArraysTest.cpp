// The four array classes: their construction values, identity and version support, and every
// array saved and serialised at each version it exists in, read back whole.

#include "ArrayClasses.h"
#include "ResultObjects.h"
#include "com/ClassFactory.h"
#include "com/IClassID.h"
#include "com/NameTables.h"
#include "com/ObjectMap.h"
#include "platform/com/ErrorInfo.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace rovadel::com;
using comtest::Create;
using comtest::DocumentStream;
using comtest::EventFields;
using comtest::FieldsOf;
using comtest::NewEvent;
using comtest::ReadXml;
using comtest::WriteXml;
using rovadel::host::IStringArray;
using rovadel::test::TakeText;

namespace
{
// What an array of any of the four classes holds, element by element, as text; the events' UTC
// offsets only when asked for (streams and namespaces before version 9 carry none).
std::vector<std::u16string> Contents(IUnknown* array, bool offsets = true)
{
    std::vector<std::u16string> contents;
    ComPtr<IStringArray> texts;
    ComPtr<IXMLObjectArrayImpl> objects;
    std::int32_t count = 0;
    // Of the four classes only the string type array answers IStringArray; the other three go on
    // to the object branch below. Both branches take the element count from the array itself, so a
    // lost element shows as a shorter result.
    if (SUCCEEDED(QueryInterfaceAs(array, texts.Put())))
    {
        texts->get_Count(&count);
        for (std::int32_t i = 0; i < count; ++i)
        {
            BSTR text = nullptr;
            texts->get_Element(i, &text);
            contents.push_back(TakeText(text));
        }
        return contents;
    }
    EXPECT_EQ(QueryInterfaceAs(array, objects.Put()), S_OK);
    objects->get_Count(&count);
    for (std::int32_t i = 0; i < count; ++i)
    {
        // Each element is probed for its interfaces in turn. One that answers none of the three
        // adds no entry.
        ComPtr<IUnknown> object;
        objects->get_Object(i, object.Put());
        // A direction item or a compact direction: its length and its first text.
        ComPtr<IRVStreetDirection> direction;
        ComPtr<IRVCompactStreetDirection> compact;
        double length = 0;
        BSTR first = nullptr;
        if (SUCCEEDED(QueryInterfaceAs(object.Get(), direction.Put())))
        {
            direction->get_Length(&length);
            direction->get_String(0, &first);
        }
        else if (SUCCEEDED(QueryInterfaceAs(object.Get(), compact.Put())))
        {
            compact->get_Length(&length);
            compact->get_Text(&first);
        }
        if (direction || compact)
        {
            // The length becomes one character counted up from '0': 7.0 gives '7', so the entry
            // reads "7 Turn left". This works only for whole lengths from 0 to 9, and the lengths
            // set in Filled must stay in that range.
            contents.push_back(std::u16string(1, static_cast<char16_t>(u'0' + length)) + u" " +
                               TakeText(first));
            continue;
        }
        ComPtr<IRVStreetDirectionEvent> event;
        if (SUCCEEDED(QueryInterfaceAs(object.Get(), event.Put())))
        {
            const EventFields f = FieldsOf(event.Get());
            // std::to_string keeps six decimals, so 45000.5 reads 45000.500000 and differences
            // well under a millionth go unseen. An event without a point shows zeros for x and y,
            // since hasPoint is not part of the text.
            std::string line =
                std::to_string(f.eta) + " " + std::to_string(f.x) + " " + std::to_string(f.y);
            if (offsets)
                line += " " + std::to_string(f.hasUtcOffset) + " " + std::to_string(f.utcOffset);
            std::u16string text(line.begin(), line.end());
            // The type number follows its text as a letter counted from 'A' (0 gives A, 1 gives
            // B), so a text that comes back under another type changes the entry.
            for (const auto& [string, type] : f.strings)
                text +=
                    u" " + string + u":" + std::u16string(1, static_cast<char16_t>(u'A' + type));
            contents.push_back(text);
            continue;
        }
    }
    return contents;
}

// One array class with its construction values as the tests see them.
struct ArrayClass
{
    const char* name;
    const CLSID* clsid;
    // The name the class is registered under as an XML type, and the one its xsi:type must carry.
    const char16_t* typeName;
    // The first version at which the class reports support, and where the stream and XML loops
    // start. For events it is 4, so version 3 must be answered with false.
    std::int32_t minimumVersion;
    const char16_t* minimumNamespace;
    // Whether the class answers IXMLObjectArrayImpl; when false, its elements are texts reached
    // through IStringArray.
    bool objects;
};
// The tests that loop over classes take them from this table. A new row also needs its own branch
// in Filled, whose last branch treats any class not named before it as an event array.
const ArrayClass kArrayClasses[] = {
    {"directions", &CLSID_RVStreetDirectionArray, u"ArrayOfRVStreetDirection", 2, c_xml_ns_tovu_92,
     true},
    {"events", &CLSID_RVStreetDirectionEventArray, u"ArrayOfRVStreetDirectionEvent", 4,
     c_xml_ns_tovu_10, true},
    {"compact directions", &CLSID_RVCompactStreetDirectionArray, u"ArrayOfRVCompactStreetDirection",
     3, c_xml_ns_tovu_93, true},
    {"string types", &CLSID_RVDirectionsStringTypeArray, u"ArrayOfDirectionsStringType", 2,
     c_xml_ns_tovu_92, false},
};

// A filled array of each class.
ComPtr<IUnknown> Filled(const ArrayClass& c)
{
    auto array = Create<IUnknown>(*c.clsid);
    if (*c.clsid == CLSID_RVStreetDirectionArray)
    {
        // The first entry fixes the pair type, so the second can be a plain braced list. Two
        // different items in a known order let a comparison catch a swap as well as a loss.
        for (const auto& [length, text] : {std::pair{7.0, u"Turn left"}, {8.0, u"Arrive"}})
        {
            // The item is filled through its write face and handed to Add through its read face;
            // both belong to the same object.
            auto direction = Create<IRVStreetDirectionImpl>(CLSID_RVStreetDirection);
            direction->put_Length(length);
            direction->AddString(BstrOwner(text), tovuDSTGeneral);
            array.As<IRVStreetDirectionArray>()->Add(direction.As<IRVStreetDirection>().Get());
        }
    }
    else if (*c.clsid == CLSID_RVCompactStreetDirectionArray)
    {
        auto direction = Create<IRVCompactStreetDirectionImpl>(CLSID_RVCompactStreetDirection);
        direction->put_Length(9.0);
        direction->put_Text(BstrOwner(u"Arrive"));
        array.As<IRVCompactStreetDirectionArray>()->Add(
            direction.As<IRVCompactStreetDirection>().Get());
    }
    else if (*c.clsid == CLSID_RVDirectionsStringTypeArray)
    {
        array.As<IStringArray>()->Add(BstrOwner(u"tovuDSTDepart"));
        array.As<IStringArray>()->Add(BstrOwner(u"tovuDSTStreetName"));
    }
    else
    {
        EventFields depart;
        depart.eta = 45000.5;
        depart.hasPoint = true;
        depart.x = 563512.25;
        depart.y = 4184205.5;
        depart.strings = {{u"Time zone change", tovuDSTGeneral}, {u"8:00 PM", tovuDSTTime}};
        depart.hasUtcOffset = true;
        // Minus seven hours as a fraction of a day, about -0.291667, which has no exact binary
        // form. Contents compares it at six decimals, so a tiny rounding difference after a round
        // trip does not fail the test.
        depart.utcOffset = -7.0 / 24;
        // With only its time set, this event covers the missing point, texts and offset beside the
        // full event above.
        EventFields plain;
        plain.eta = 45000.75;
        auto events = array.As<IRVStreetDirectionEventArray>();
        events->Add(NewEvent(depart).Get());
        events->Add(NewEvent(plain).Get());
    }
    return array;
}

// The inherited SetUp attaches the module before each test; Create and the XML reader depend on
// the registrations that makes.
class ResultArraysTest : public comtest::ResultObjectsTest
{
};
} // namespace

TEST_F(ResultArraysTest, StringTypesSerialiseAsDirectionsStringTypeTextsAndStreamAsTexts)
{
    auto array = Create<IStringArray>(CLSID_RVDirectionsStringTypeArray);
    ASSERT_EQ(array->Add(BstrOwner(u"Street")), S_OK);
    ASSERT_EQ(array->Add(BstrOwner(u"Depart")), S_OK);
    const std::u16string xml = WriteXml(array.Get(), c_xml_ns_tovu);
    EXPECT_NE(xml.find(u"xsi:type=\"typens:ArrayOfDirectionsStringType\""), std::u16string::npos);
    // The position found here is where the search for the second text starts, so the test proves
    // the order of the elements and not just their presence.
    const std::size_t street = xml.find(u"<DirectionsStringType>Street</DirectionsStringType>");
    ASSERT_NE(street, std::u16string::npos) << std::string(xml.begin(), xml.end());
    EXPECT_NE(xml.find(u"<DirectionsStringType>Depart</DirectionsStringType>", street),
              std::u16string::npos);
    const std::vector<std::uint8_t> expected = {
        1, 0,   2, 0, 0, 0, 6, 0,   0, 0,   'S', 0,   't', 0,   'r', 0,   'e', 0,   'e',
        0, 't', 0, 6, 0, 0, 0, 'D', 0, 'e', 0,   'p', 0,   'a', 0,   'r', 0,   't', 0};
    // One expected form serves all three versions. Version 0 lies below the class's minimum of 2,
    // yet Save must still succeed there and write the same bytes.
    for (std::int32_t version : {0, 2, 9})
    {
        SCOPED_TRACE(version);
        EXPECT_EQ(comtest::SavedForm(array.Get(), version), expected);
    }
    // Add accepts this third text, but Save must then refuse the whole array. It comes last
    // because SavedForm above expects Save to succeed.
    ASSERT_EQ(array->Add(BstrOwner(u"")), S_OK);
    EXPECT_EQ(array.As<IPersistStream>()->Save(DocumentStream(9).Get(), 0), E_INVALIDARG);
}

TEST_F(ResultArraysTest, EachClassIsSupportedFromItsMinimumVersion)
{
    for (const ArrayClass& c : kArrayClasses)
    {
        SCOPED_TRACE(c.name);
        auto array = Create<IDocumentVersionSupport>(*c.clsid);
        // Starts as the opposite of the first expected answer, so a call that leaves it untouched
        // fails the check.
        VARIANT_BOOL supported = VARIANT_TRUE;
        ASSERT_EQ(array->IsSupportedAtVersion(c.minimumVersion - 1, &supported), S_OK);
        EXPECT_EQ(supported, VARIANT_FALSE);
        ASSERT_EQ(array->IsSupportedAtVersion(c.minimumVersion, &supported), S_OK);
        EXPECT_EQ(supported, VARIANT_TRUE);
        ASSERT_EQ(array->IsSupportedAtVersion(tovuKovalaVersionCurrent, &supported), S_OK);
        EXPECT_EQ(supported, VARIANT_TRUE);
        // Version 4 is at or above all four minimums, so the null pointer is the only reason left
        // for an error.
        EXPECT_EQ(array->IsSupportedAtVersion(4, nullptr), E_POINTER);
        // A non-null marker shows that the call really clears the output. Version 1 is below all
        // the minimums, and the answer there is success with no object, not an error code.
        IUnknown* converted = reinterpret_cast<IUnknown*>(0x1);
        EXPECT_EQ(array->ConvertToSupportedObject(1, &converted), S_OK);
        EXPECT_EQ(converted, nullptr);
        BSTR ns = nullptr;
        ASSERT_EQ(array.As<IXMLVersionSupport>()->GetMinNamespace(&ns), S_OK);
        EXPECT_EQ(TakeText(ns), c.minimumNamespace);
    }
}

TEST_F(ResultArraysTest, EachClassIsAnArrayWithoutErrorInformation)
{
    for (const ArrayClass& c : kArrayClasses)
    {
        SCOPED_TRACE(c.name);
        auto array = Create<IUnknown>(*c.clsid);
        // This is a plain cast without QueryInterface, so it relies on the IUnknown the object
        // hands out being its ITOVUInternalUnknown base.
        auto* self = static_cast<ITOVUInternalUnknown*>(array.Get());
        EXPECT_EQ(std::u16string(self->GetClassName()), u"ARRAY_INTERFACE");
        CLSID clsid{};
        ASSERT_EQ(array.As<IPersistStream>()->GetClassID(&clsid), S_OK);
        EXPECT_EQ(clsid, *c.clsid);
        ASSERT_EQ(array.As<IClassID>()->get_CLSID(&clsid), S_OK);
        EXPECT_EQ(clsid, *c.clsid);
        // Compares addresses: the IPersist answered must be the one inside the IPersistStream
        // face, not a separate base.
        EXPECT_EQ(array.As<IPersist>().Get(),
                  static_cast<IPersist*>(array.As<IPersistStream>().Get()));
        // The marker shows that a refused QueryInterface also sets its output to null.
        void* out = reinterpret_cast<void*>(0x1);
        EXPECT_EQ(array->QueryInterface(IidOf<ISupportErrorInfo>(), &out), E_NOINTERFACE);
        EXPECT_EQ(out, nullptr);
        EXPECT_EQ(array.As<IXMLObjectArrayImpl>() != nullptr, c.objects);
        EXPECT_TRUE(array.As<rovadel::host::IJSONArraySerialize>());
        EXPECT_TRUE(array.As<IXMLSerialize>());
    }
}

TEST_F(ResultArraysTest, EveryArraySavedAtEachVersionFromItsMinimumLoadsBackWhole)
{
    for (const ArrayClass& c : kArrayClasses)
    {
        ComPtr<IUnknown> array = Filled(c);
        // Without this check, an array that failed to fill would match its equally empty copy at
        // every version.
        ASSERT_FALSE(Contents(array.Get()).empty());
        for (std::int32_t version = c.minimumVersion; version <= tovuKovalaVersionCurrent;
             ++version)
        {
            SCOPED_TRACE(testing::Message() << c.name << " at version " << version);
            auto copy = comtest::LoadedCopy<IUnknown>(array.Get(), *c.clsid, version);
            ASSERT_TRUE(copy);
            // At version 8 the copy no longer has the first event's offset while the original
            // still does, so both sides are rendered without offsets; from version 9 the offsets
            // must match too.
            EXPECT_EQ(Contents(copy.Get(), version >= 9), Contents(array.Get(), version >= 9));
        }
    }
}

TEST_F(ResultArraysTest, EveryArrayWrittenInEachNamespaceReadsBackAsItsWritersClass)
{
    for (const ArrayClass& c : kArrayClasses)
    {
        ComPtr<IUnknown> array = Filled(c);
        for (std::int32_t version = c.minimumVersion; version <= tovuKovalaVersionCurrent;
             ++version)
        {
            SCOPED_TRACE(testing::Message() << c.name << " in namespace " << version);
            // The document is written in the namespace of the version under test, while ReadXml
            // passes c_xml_ns_tovu every time, so the reader must also cope with documents in
            // older namespaces.
            const std::u16string xml =
                WriteXml(array.Get(), XmlNamespaceUtil::MapVersionToNamespace(version));
            // Asked for any type, the reader makes the type the document records.
            auto copy = ReadXml<IPersistStream>(xml, u"ArrayOfString");
            ASSERT_TRUE(copy);
            CLSID clsid{};
            copy->GetClassID(&clsid);
            // None of the four classes is registered as ArrayOfString, so a reader that followed
            // the requested name instead of the recorded one would fail here.
            EXPECT_EQ(clsid, *c.clsid);
            EXPECT_EQ(Contents(copy.Get(), version >= 9), Contents(array.Get(), version >= 9));
        }
    }
}

TEST_F(ResultArraysTest, TheXmlTypesComeAndGoWithTheModule)
{
    for (const XmlTypeEntry& type : XmlTypes())
    {
        CLSID clsid{};
        EXPECT_EQ(qm::FindXmlType(c_xml_ns_tovu, type.typeName, &clsid), S_OK);
        EXPECT_EQ(clsid, *type.clsid);
    }
    // The fixture attaches before each test and does not detach, so in a run of the whole suite
    // this single call has to undo more than one attach.
    DetachModule();
    for (const XmlTypeEntry& type : XmlTypes())
    {
        CLSID clsid{};
        // S_FALSE is a success code, so a missing type shows only in the exact value; SUCCEEDED
        // would not tell it from a found one.
        EXPECT_EQ(qm::FindXmlType(c_xml_ns_tovu, type.typeName, &clsid), S_FALSE);
    }
    // Attached again because the lookups and Create below need the registrations.
    ASSERT_EQ(AttachModule(), S_OK);
    // Each array class writes the type it is registered under.
    for (const ArrayClass& c : kArrayClasses)
    {
        SCOPED_TRACE(c.name);
        CLSID clsid{};
        ASSERT_EQ(qm::FindXmlType(c_xml_ns_tovu, c.typeName, &clsid), S_OK);
        EXPECT_EQ(clsid, *c.clsid);
        const std::u16string xml = WriteXml(Create<IUnknown>(*c.clsid).Get(), c_xml_ns_tovu);
        // The closing quote is part of the search: without it ArrayOfRVStreetDirection would also
        // match inside ArrayOfRVStreetDirectionEvent. The array is empty, so the type must be
        // written even with no elements.
        EXPECT_NE(xml.find(u"typens:" + std::u16string(c.typeName) + u"\""), std::u16string::npos);
    }
}
