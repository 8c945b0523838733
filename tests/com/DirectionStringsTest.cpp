// The direction strings: the pair of texts and string types, filled, loaded and serialised, with
// the string types written by name.

#include "DirectionStrings.h"

#include "ResultObjects.h"
#include "com/NameTables.h"
#include "com/ObjectMap.h"
#include "platform/com/OutParams.h"

#include <gtest/gtest.h>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

using namespace rovadel::com;
using comtest::DeserializeInto;
using comtest::Document;
using comtest::WriteXml;
using rovadel::host::IIntegerArray;
using rovadel::host::IStringArray;
using rovadel::test::TakeText;

namespace
{
using Typed = std::vector<std::pair<std::u16string, std::int32_t>>;

// An object whose XML form is a pair of direction strings.
class StringsHolder final : public rovadel::host::ComObject<IXMLSerialize>
{
  public:
    // Public, so a test can hand the pair straight to the free functions and compare its array
    // pointers before and after a read.
    DirectionStrings strings;

    // The type name is set first, then the pair writes its own elements. The pair's result is
    // returned unchanged, which is how the last test sees a failed array creation come out of
    // WriteXmlDocument.
    HRESULT Serialize(IXMLSerializeData* data) override
    {
        data->put_TypeName(BstrOwner(u"StringsHolder"));
        return SerializeDirectionStrings(strings, data);
    }
    // Reads into the pair the holder already has, so an array whose element is absent from the
    // document keeps its pointer.
    HRESULT Deserialize(IXMLSerializeData* data) override
    {
        return DeserializeDirectionStrings(strings, data);
    }
};

ComPtr<StringsHolder> NewHolder(const Typed& typed)
{
    // Both arrays have to exist before the first add, because AddDirectionString answers
    // E_UNEXPECTED for a pair without them. An empty list therefore gives two empty arrays, not
    // two null pointers.
    ComPtr<StringsHolder> holder = rovadel::host::MakeObject<StringsHolder>();
    EXPECT_EQ(InitDirectionStrings(holder->strings.Strings, rovadel::host::ids::CLSID_StringArray),
              S_OK);
    EXPECT_EQ(InitDirectionStringTypes(holder->strings.StringTypes), S_OK);
    for (const auto& [text, type] : typed)
        EXPECT_EQ(AddDirectionString(holder->strings, BstrOwner(text), type), S_OK);
    return holder;
}

// The elements of a host string or integer array (none for no array).
template <class Array, class Element> std::vector<Element> ElementsOf(Array* array)
{
    std::vector<Element> elements;
    // Stays 0 for a null array, so the loop below does not run and the array is not touched.
    std::int32_t count = 0;
    if (array != nullptr)
        array->get_Count(&count);
    for (std::int32_t i = 0; i < count; ++i)
    {
        // Decided at compile time because the two get_Element methods take different pointer
        // types. Strings come out as a BSTR that TakeText turns into a u16string; integers are
        // read straight into the element.
        if constexpr (std::is_same_v<Element, std::u16string>)
        {
            BSTR text = nullptr;
            array->get_Element(i, &text);
            elements.push_back(TakeText(text));
        }
        else
        {
            Element element{};
            array->get_Element(i, &element);
            elements.push_back(element);
        }
    }
    return elements;
}
std::vector<std::u16string> TextsOf(IStringArray* array)
{
    return ElementsOf<IStringArray, std::u16string>(array);
}
std::vector<std::int32_t> TypesOf(IIntegerArray* array)
{
    return ElementsOf<IIntegerArray, std::int32_t>(array);
}

// Goes to IUnknown by way of the XML interface. The pointer is borrowed, so the holder must
// outlive its use.
IUnknown* Xml(const ComPtr<StringsHolder>& holder)
{
    return static_cast<IXMLSerialize*>(holder.Get());
}

// An integer array whose adds fail.
class RefusingIntegers final : public rovadel::host::ComObject<IIntegerArray>
{
  public:
    // Claims to be empty, which agrees with an array that has accepted nothing.
    HRESULT get_Count(std::int32_t* count) override { return rovadel::com::PutOut(count, 0); }
    HRESULT get_Element(std::int32_t, std::int32_t*) override { return E_INVALIDARG; }
    HRESULT put_Element(std::int32_t, std::int32_t) override { return E_INVALIDARG; }
    HRESULT Remove(std::int32_t) override { return E_INVALIDARG; }
    HRESULT RemoveAll() override { return S_OK; }
    // The code differs from the E_INVALIDARG of the element methods, so a test that gets
    // E_OUTOFMEMORY back knows that the add was what failed.
    HRESULT Add(std::int32_t) override { return E_OUTOFMEMORY; }
    HRESULT Insert(std::int32_t, std::int32_t) override { return E_OUTOFMEMORY; }
};

class DirectionStringsTest : public comtest::ResultObjectsTest
{
};
} // namespace

TEST_F(DirectionStringsTest, EveryTypeIsWrittenByItsNameAndReadBack)
{
    Typed typed;
    // Relies on the string types being consecutive numbers. The letter follows the type, so type 3
    // gets "text d" and each pair has its own text.
    for (std::int32_t type = tovuDSTGeneral; type <= tovuDSTExit; ++type)
        typed.emplace_back(u"text " + std::u16string(1, static_cast<char16_t>(u'a' + type)), type);
    ComPtr<StringsHolder> holder = NewHolder(typed);
    const std::u16string xml = WriteXml(Xml(holder), c_xml_ns_tovu);
    EXPECT_NE(xml.find(u"<DirectionsStringType>tovuDSTCrossStreet</DirectionsStringType>"),
              std::u16string::npos);
    EXPECT_NE(xml.find(u"<Strings xsi:type=\"typens:ArrayOfString\">"), std::u16string::npos)
        << std::string(xml.begin(), xml.end());
    // Made without the Init calls, so its pair starts with null arrays and the read has to create
    // both.
    ComPtr<StringsHolder> copy = rovadel::host::MakeObject<StringsHolder>();
    ASSERT_EQ(DeserializeInto(Xml(copy), xml), S_OK);
    std::vector<std::int32_t> types;
    for (const auto& [text, type] : typed)
        types.push_back(type);
    // The types are compared value by value, the texts by their number alone.
    EXPECT_EQ(TypesOf(copy->strings.StringTypes.Get()), types);
    EXPECT_EQ(TextsOf(copy->strings.Strings.Get()).size(), typed.size());
}

TEST_F(DirectionStringsTest, ATypeWithoutANameIsWrittenEmptyAndANameThatIsNoTypeReadsAsNotFound)
{
    // 25 has no name, yet writing still succeeds and the entry keeps its place as an empty
    // element, so the types stay level with the texts.
    ComPtr<StringsHolder> holder = NewHolder({{u"x", 25}});
    const std::u16string xml = WriteXml(Xml(holder), c_xml_ns_tovu);
    // The search for the empty element starts here, so nothing earlier in the document can satisfy
    // it.
    const std::size_t types = xml.find(u"<StringTypes");
    ASSERT_NE(types, std::u16string::npos);
    EXPECT_NE(xml.find(u"<DirectionsStringType></DirectionsStringType>", types),
              std::u16string::npos)
        << std::string(xml.begin(), xml.end());

    ComPtr<StringsHolder> copy = NewHolder({});
    // Three ways to meet the name table: a name without its prefix, the full name, and an empty
    // element. The read as a whole succeeds and each element gives one entry.
    ASSERT_EQ(
        DeserializeInto(Xml(copy),
                        Document(u"<StringTypes xsi:type=\"typens:ArrayOfDirectionsStringType\">"
                                 u"<DirectionsStringType>Exit</DirectionsStringType>"
                                 u"<DirectionsStringType>tovuDSTExit</DirectionsStringType>"
                                 u"<DirectionsStringType/></StringTypes>")),
        S_OK);
    // -2147467259 is 0x80004005, the bits of E_FAIL, read as a signed 32-bit number. It stands in
    // the array wherever a name matched no type.
    EXPECT_EQ(TypesOf(copy->strings.StringTypes.Get()),
              (std::vector<std::int32_t>{-2147467259, tovuDSTExit, -2147467259}));
}

TEST_F(DirectionStringsTest, AbsentElementsKeepTheirArraysAndNilTypesFailWithoutAChange)
{
    ComPtr<StringsHolder> holder = NewHolder({{u"Depart", tovuDSTDepart}});
    // Raw pointers kept for identity: the checks below ask whether the holder still has the same
    // array objects, not whether the contents are equal.
    IStringArray* strings = holder->strings.Strings.Get();
    IIntegerArray* types = holder->strings.StringTypes.Get();
    ASSERT_EQ(DeserializeInto(Xml(holder), Document(u"")), S_OK);
    EXPECT_EQ(holder->strings.Strings.Get(), strings);
    EXPECT_EQ(holder->strings.StringTypes.Get(), types);

    // Texts read, then types that are no object: neither is taken.
    EXPECT_EQ(DeserializeInto(Xml(holder), Document(u"<Strings xsi:type=\"typens:ArrayOfString\">"
                                                    u"<String>new</String></Strings>"
                                                    u"<StringTypes xsi:nil=\"true\"/>")),
              E_FAIL);
    // The document held a readable text "new", but the pointer is still the old one, so new texts
    // are put in place only once the types have been read as well.
    EXPECT_EQ(holder->strings.Strings.Get(), strings);
    EXPECT_EQ(holder->strings.StringTypes.Get(), types);

    // Nil texts leave none; the types stay.
    ASSERT_EQ(DeserializeInto(Xml(holder), Document(u"<Strings xsi:nil=\"true\"/>")), S_OK);
    EXPECT_FALSE(holder->strings.Strings);
    EXPECT_EQ(holder->strings.StringTypes.Get(), types);
}

TEST_F(DirectionStringsTest, AddKeepsTheTwoArraysIndexForIndex)
{
    DirectionStrings strings;
    // Neither array exists yet, and the add reports that instead of creating them.
    EXPECT_EQ(AddDirectionString(strings, BstrOwner(u"x"), 0), E_UNEXPECTED);
    ASSERT_EQ(InitDirectionStrings(strings.Strings, rovadel::host::ids::CLSID_StringArray), S_OK);
    strings.StringTypes =
        ComPtr<IIntegerArray>(rovadel::host::MakeObject<RefusingIntegers>().Get());
    // Added directly to the text array, so there is already one entry that the failed add below
    // must leave alone.
    ASSERT_EQ(strings.Strings->Add(BstrOwner(u"before")), S_OK);
    // The text goes in before its type is refused. Taking back just that last text leaves "before"
    // as the single entry.
    EXPECT_EQ(AddDirectionString(strings, BstrOwner(u"x"), tovuDSTGeneral), E_OUTOFMEMORY);
    EXPECT_EQ(TextsOf(strings.Strings.Get()), std::vector<std::u16string>{u"before"})
        << "the text the types refused is taken out again";
    // Replaces the refusing array with a working one. The text array still holds "before", so from
    // here it is one entry ahead, and only the types are compared.
    ASSERT_EQ(InitDirectionStringTypes(strings.StringTypes), S_OK);
    ASSERT_EQ(AddDirectionString(strings, BstrOwner(u"Arrive"), tovuDSTArrive), S_OK);
    EXPECT_EQ(TypesOf(strings.StringTypes.Get()), std::vector<std::int32_t>{tovuDSTArrive});
    FreeDirectionStrings(strings);
    EXPECT_FALSE(strings.Strings);
    EXPECT_FALSE(strings.StringTypes);
}

TEST_F(DirectionStringsTest, LoadTakesTheArrayTheStreamHolds)
{
    ComPtr<StringsHolder> holder = NewHolder({{u"Bear left", tovuDSTGeneral}});
    ComPtr<IStream> stream = comtest::DocumentStream(9);
    ASSERT_EQ(SaveObject(holder->strings.Strings.Get(), stream.Get(), 0), S_OK);
    ASSERT_EQ(SaveObject(holder->strings.StringTypes.Get(), stream.Get(), 0), S_OK);
    // A third object, a string array again, left in the stream for the failing load at the end.
    ASSERT_EQ(SaveObject(holder->strings.Strings.Get(), stream.Get(), 0), S_OK);
    // Loading starts at the first object, and each load takes the next one, so the calls must
    // follow the order of the saves.
    comtest::Rewind(stream.Get());
    DirectionStrings loaded;
    ASSERT_EQ(LoadDirectionStrings(loaded, stream.Get()), S_OK);
    ASSERT_EQ(LoadDirectionStringTypes(loaded, stream.Get()), S_OK);
    EXPECT_EQ(TextsOf(loaded.Strings.Get()), std::vector<std::u16string>{u"Bear left"});
    EXPECT_EQ(TypesOf(loaded.StringTypes.Get()), std::vector<std::int32_t>{tovuDSTGeneral});
    // A string array where the types belong: refused, and no types held.
    EXPECT_EQ(LoadDirectionStringTypes(loaded, stream.Get()), E_NOINTERFACE);
    // The load before had put a types array here. The failed one clears it, so old types do not
    // remain beside a failure code.
    EXPECT_FALSE(loaded.StringTypes);
}

TEST_F(DirectionStringsTest, SerializeAnswersTheFailureOfMakingTheTypeArray)
{
    ComPtr<StringsHolder> holder = NewHolder({{u"Depart", tovuDSTDepart}});
    // The holder's own types array was made earlier and still works. What fails is the object of
    // this class that serialising creates for the XML form.
    ASSERT_EQ(UnregisterClass(CLSID_RVDirectionsStringTypeArray), S_OK);
    std::u16string xml;
    EXPECT_EQ(rovadel::host::WriteXmlDocument(Xml(holder), u"Document", c_xml_ns_tovu, &xml),
              CLASS_E_CLASSNOTAVAILABLE);
    // The module's own factory back in the class registry.
    const auto map = ObjectMap();
    // The position in the object map is needed, not just the entry, because ModuleClassFactory
    // takes the index. The class must be registered again, or the second write and later users of
    // the class would fail too.
    for (std::size_t i = 0; i < map.size(); ++i)
    {
        if (*map[i].clsid == CLSID_RVDirectionsStringTypeArray)
        {
            ASSERT_EQ(RegisterClassFactory(CLSID_RVDirectionsStringTypeArray,
                                           VersionedProgId(map[i].className),
                                           ModuleClassFactory(i)),
                      S_OK);
        }
    }
    // The same holder now writes without error, so the earlier failure came from the missing class
    // and left the pair usable.
    EXPECT_EQ(rovadel::host::WriteXmlDocument(Xml(holder), u"Document", c_xml_ns_tovu, &xml), S_OK);
}
