// The XML writer and reader with the type registry.

#include "host/XmlSerialization.h"

#include "host/ComObject.h"
#include "host/ValueArrays.h"
#include "host/geometry/GeometryFactory.h"
#include "host/geometry/Point.h"
#include "host/geometry/SpatialReferenceFactory.h"
#include "platform/com/AutomationOwners.h"
#include "platform/com/ClassFactory.h"
#include "platform/qm/XmlSerialize.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>

namespace rovadel::host::test
{
namespace
{
using com::BstrOwner;

// Round-trips objects through the XML writer and reader, using two local classes as the objects to
// carry. Writing calls an object's Serialize, which names its type and adds its elements; reading
// looks the type up in the XML type registry, makes the class registered for it and calls
// Deserialize. Both registrations, class factory and XML type, must therefore be in place before a
// document is read, which the fixture sees to. Holder keeps what it met on the way, such as
// versions and lookup results, in public fields for the tests to compare. The remaining tests feed
// handwritten documents to check encodings, refused input and nesting depth.
constexpr CLSID kHolderClass = com::ParseGuid("D6A1E0B2-3C4F-4A5B-8C7D-9E0F1A2B3C4D");
constexpr CLSID kTypeNamesClass = com::ParseGuid("D6A1E0B2-3C4F-4A5B-8C7D-9E0F1A2B3C4E");

template <class I> ComPtr<I> Create(REFCLSID clsid)
{
    ComPtr<I> object;
    EXPECT_EQ(S_OK, QmCreateInstance(clsid, nullptr, CLSCTX_ALL, IidOf<I>(), object.PutVoid()));
    return object;
}

// The index of name, or -1.
std::int32_t Find(IXMLSerializeData* data, const char16_t* name)
{
    // Starts at -2, a value that is neither an index nor the -1 for an absent name, so a Find that
    // returns S_FALSE without setting the index fails the check below.
    std::int32_t index = -2;
    const HRESULT hr = data->Find(BstrOwner(name), &index);
    EXPECT_TRUE(hr == S_OK || (hr == S_FALSE && index == -1));
    return index;
}

// An object with a field of every kind the serialisation data carries.
class Holder final : public ComObject<IXMLSerialize>
{
  public:
    // Writes the elements in a fixed order and stops adding at the first failure, whose code
    // becomes the result. The version is taken from the namespace of the document being written,
    // which may differ from the namespace of the type.
    HRESULT Serialize(IXMLSerializeData* data) override
    {
        // Name and namespace are the pair SetUp registers, so a nested Holder can be made again
        // from the type recorded with it.
        data->put_TypeName(BstrOwner(u"Holder"));
        data->put_TypeNamespaceURI(BstrOwner(c_xml_ns_tovu));
        BstrOwner ns;
        XmlNamespaceUtil::GetDocumentNamespace(data, ns.Put());
        writtenVersion = XmlNamespaceUtil::MapNamespaceToVersion(ns);
        HRESULT hr = data->AddString(BstrOwner(u"Name"), BstrOwner(name));
        if (SUCCEEDED(hr))
            hr = data->AddBoolean(BstrOwner(u"Flag"), flag ? VARIANT_TRUE : VARIANT_FALSE);
        if (SUCCEEDED(hr))
            hr = data->AddInteger(BstrOwner(u"Count"), count);
        if (SUCCEEDED(hr))
            hr = data->AddDouble(BstrOwner(u"Ratio"), ratio);
        if (SUCCEEDED(hr))
            hr = data->AddDate(BstrOwner(u"When"), when);
        // The casts give all pairs one type, which the braced list needs to be deduced. A null
        // member is left out of the document altogether, so that on reading its name is not found
        // and the member stays null.
        for (const auto& [element, object] :
             {std::pair{u"Strings", static_cast<IUnknown*>(strings.Get())},
              std::pair{u"Types", static_cast<IUnknown*>(types.Get())},
              std::pair{u"Location", static_cast<IUnknown*>(location.Get())},
              std::pair{u"Reference", static_cast<IUnknown*>(reference.Get())},
              std::pair{u"Child", static_cast<IUnknown*>(child.Get())}})
            if (SUCCEEDED(hr) && object != nullptr)
                hr = data->AddObject(BstrOwner(element), object);
        // Unlike the members skipped above, this null is passed to the writer on purpose, so that
        // the reader meets an entry that stands for no object.
        if (SUCCEEDED(hr))
            hr = data->AddObject(BstrOwner(u"Nothing"), nullptr);
        return hr;
    }

    // Looks each element up by name, so it does not depend on their order, and an absent element
    // is no error. After the first failure no more values are fetched, and that code is returned
    // to the reader.
    HRESULT Deserialize(IXMLSerializeData* data) override
    {
        BstrOwner ns;
        XmlNamespaceUtil::GetDocumentNamespace(data, ns.Put());
        readVersion = XmlNamespaceUtil::MapNamespaceToVersion(ns);
        // Serialize adds no element of this name, so the lookup must end with -1.
        missingIndex = Find(data, u"Missing");
        std::int32_t i = Find(data, u"Name");
        BstrOwner text;
        // Without a Name element the result is S_OK and the name becomes empty.
        HRESULT hr = i < 0 ? S_OK : data->GetString(i, text.Put());
        name = text.View();
        // GetBoolean fills a VARIANT_BOOL, where true is -1, so the value goes through this
        // variable and is compared with VARIANT_FALSE instead of being read into the bool.
        VARIANT_BOOL b = VARIANT_FALSE;
        if (SUCCEEDED(hr) && (i = Find(data, u"Flag")) >= 0)
            hr = data->GetBoolean(i, &b);
        flag = b != VARIANT_FALSE;
        if (SUCCEEDED(hr) && (i = Find(data, u"Count")) >= 0)
            hr = data->GetInteger(i, &count);
        if (SUCCEEDED(hr) && (i = Find(data, u"Ratio")) >= 0)
            hr = data->GetDouble(i, &ratio);
        if (SUCCEEDED(hr) && (i = Find(data, u"When")) >= 0)
            hr = data->GetDate(i, &when);
        // Shared by the object members below. Each takes its own interface from it with As, which
        // gives null when the object does not answer that interface.
        ComPtr<IUnknown> object;
        if (SUCCEEDED(hr) && (i = Find(data, u"Strings")) >= 0)
            hr = data->GetObject(i, BstrOwner(c_xml_ns_tovu), BstrOwner(u"ArrayOfString"),
                                 object.Put());
        // The object made follows the type recorded in the document and need not be a string
        // array; strings is then null although GetObject succeeded.
        strings = object.As<IStringArray>();
        if (SUCCEEDED(hr) && (i = Find(data, u"Types")) >= 0)
            hr = data->GetObject(i, BstrOwner(c_xml_ns_tovu), BstrOwner(u"ArrayOfInt"),
                                 object.Put());
        types = object.As<IIntegerArray>();
        if (SUCCEEDED(hr) && (i = Find(data, u"Location")) >= 0)
            hr = data->GetObject(i, BstrOwner(c_xml_ns_tovu), BstrOwner(u"Point"), object.Put());
        location = object.As<IPoint>();
        if (SUCCEEDED(hr) && (i = Find(data, u"Reference")) >= 0)
            hr = data->GetObject(i, BstrOwner(c_xml_ns_tovu), BstrOwner(u"SpatialReference"),
                                 object.Put());
        reference = object.As<ISpatialReference>();
        // child is taken over below without asking for an interface, so the spatial reference must
        // be dropped first. Otherwise a document without a Child element would leave the reference
        // in child.
        object = nullptr;
        if (SUCCEEDED(hr) && (i = Find(data, u"Child")) >= 0)
            hr = data->GetObject(i, BstrOwner(c_xml_ns_tovu), BstrOwner(u"Holder"), object.Put());
        child = object;
        if (SUCCEEDED(hr) && (i = Find(data, u"Nothing")) >= 0)
        {
            // Starts from a non-null object, this holder itself, so that the null recorded below
            // is a result of the GetObject call and not of an owner that was empty anyway.
            object = ComPtr<IUnknown>(static_cast<IUnknown*>(static_cast<IXMLSerialize*>(this)));
            hr = data->GetObject(i, BstrOwner(c_xml_ns_tovu), BstrOwner(u"Holder"), object.Put());
            nothingWasNull = !object;
        }
        return hr;
    }

    std::u16string name;
    bool flag = false;
    std::int32_t count = 0;
    double ratio = 0;
    DATE when = 0;
    ComPtr<IStringArray> strings;
    ComPtr<IIntegerArray> types;
    ComPtr<IPoint> location;
    ComPtr<ISpatialReference> reference;
    ComPtr<IUnknown> child;
    // Starts at 0, so the -1 a test expects shows that Deserialize ran and did the lookup.
    std::int32_t missingIndex = 0;
    bool nothingWasNull = false;
    // Both versions start at -1, so a test can tell a version that was mapped from one that was
    // not looked up.
    std::int32_t writtenVersion = -1;
    std::int32_t readVersion = -1;
};

// A string array written under a type of its own, as the directions string types are.
class TypeNames final : public ComObject<IXMLSerialize>
{
  public:
    HRESULT Serialize(IXMLSerializeData* data) override
    {
        // SetUp does not register this type name. A document that records it is therefore of
        // unknown type until a test registers it.
        data->put_TypeName(BstrOwner(u"ArrayOfDirectionsStringType"));
        data->put_TypeNamespaceURI(BstrOwner(c_xml_ns_tovu));
        return data->AddString(BstrOwner(u"DirectionsStringType"), BstrOwner(u"tovuDSTDepart"));
    }
    // Counts the elements without fetching them and succeeds whatever they hold, so a document
    // read into this class shows which class was chosen and nothing about its values.
    HRESULT Deserialize(IXMLSerializeData* data) override
    {
        data->get_Count(&read);
        return S_OK;
    }
    std::int32_t read = -1;
};

// The temporary pointer from MakeObject lives until the end of the statement. QueryInterface has
// by then added the caller's reference; if it refuses the interface, the temporary frees the
// object.
HRESULT CreateHolder(IUnknown*, REFIID riid, void** ppv)
{
    return MakeObject<Holder>()->QueryInterface(riid, ppv);
}
HRESULT CreateTypeNames(IUnknown*, REFIID riid, void** ppv)
{
    return MakeObject<TypeNames>()->QueryInterface(riid, ppv);
}

// Google Test builds a new fixture for each test. The class registrations are members, so they
// exist before SetUp maps the type name to the class and last until after TearDown has removed the
// mapping.
class XmlSerializationTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        ASSERT_EQ(S_OK, qm::RegisterXmlType(c_xml_ns_tovu, u"Holder", kHolderClass));
    }
    void TearDown() override
    {
        qm::UnregisterXmlType(c_xml_ns_tovu, u"Holder");
        // One test alone registers this type, but it is removed here after each of them, also when
        // an ASSERT ended that test early. Left behind, it would make the type known to tests that
        // follow.
        qm::UnregisterXmlType(c_xml_ns_tovu, u"ArrayOfDirectionsStringType");
    }

    // The downcast holds because the asked type "Holder" is mapped to kHolderClass, whose factory
    // makes a Holder. If the read fails, the pointer is null and the cast keeps it null, so
    // callers should check the result before using it.
    ComPtr<Holder> Read(const std::u16string& xml)
    {
        ComPtr<IXMLSerialize> read;
        EXPECT_EQ(S_OK, ReadXmlDocument(xml, c_xml_ns_tovu, u"Holder", IidOf<IXMLSerialize>(),
                                        read.PutVoid()))
            << std::string(xml.begin(), xml.end());
        return ComPtr<Holder>(static_cast<Holder*>(read.Get()));
    }

    const com::ScopedClassRegistration m_holder{kHolderClass, u"Test.Holder", CreateHolder};
    const com::ScopedClassRegistration m_names{kTypeNamesClass, u"Test.TypeNames", CreateTypeNames};
};

TEST_F(XmlSerializationTest, ANestedObjectWithBothArraysAPointAndASpatialReferenceRoundTrips)
{
    ComPtr<Holder> outer = MakeObject<Holder>();
    // Holds the characters markup gives a meaning to, and white space. The final carriage return
    // is the hard one: an XML parser turns a literal one into a line feed, so it survives only if
    // written as a character reference.
    outer->name = u"A & B <c> \"d\"\tline\nend\r";
    outer->flag = true;
    outer->count = -42;
    // 0.1 has no exact binary form. The text must be the short "0.1" and still read back as the
    // very same double, since both are compared below.
    outer->ratio = 0.1;
    // The whole part counts days from 1899-12-30, and 0.75 of a day is 18 hours.
    outer->when = 45000.75; // 2023-03-15T18:00:00
    outer->strings = Create<IStringArray>(ids::CLSID_StringArray);
    outer->strings->Add(BstrOwner(u"Main Street"));
    // Leading and trailing spaces must come back too, so white space in element text may not be
    // trimmed.
    outer->strings->Add(BstrOwner(u"  spaced  "));
    outer->types = Create<IIntegerArray>(ids::CLSID_IntegerArray);
    outer->types->Add(12);
    outer->types->Add(17);
    outer->location = NewPoint(1.5, 2.25);
    ASSERT_EQ(S_OK, CreateSpatialReferenceFromEpsg(4326, outer->reference.Put()));
    ComPtr<Holder> inner = MakeObject<Holder>();
    inner->name = u"inner";
    inner->ratio = -1e300;
    outer->child = ComPtr<IUnknown>(static_cast<IXMLSerialize*>(inner.Get()));

    std::u16string xml;
    ASSERT_EQ(S_OK, WriteXmlDocument(static_cast<IXMLSerialize*>(outer.Get()), u"Document",
                                     c_xml_ns_tovu, &xml));
    EXPECT_EQ(tovuKovalaVersionCurrent, outer->writtenVersion);
    EXPECT_NE(std::u16string::npos, xml.find(u"<Ratio>0.1</Ratio>"));
    EXPECT_NE(std::u16string::npos, xml.find(u"<When>2023-03-15T18:00:00</When>"));
    // The recorded type is what lets the reader choose the class; its prefix stands for the type
    // namespace.
    EXPECT_NE(std::u16string::npos, xml.find(u"xsi:type=\"typens:ArrayOfString\""));

    ComPtr<Holder> back = Read(xml);
    ASSERT_TRUE(back);
    EXPECT_EQ(outer->name, back->name);
    EXPECT_TRUE(back->flag);
    EXPECT_EQ(-42, back->count);
    EXPECT_EQ(0.1, back->ratio);
    EXPECT_EQ(45000.75, back->when);
    EXPECT_EQ(-1, back->missingIndex);
    EXPECT_TRUE(back->nothingWasNull);
    ASSERT_TRUE(back->strings);
    BstrOwner text;
    back->strings->get_Element(1, text.Put());
    EXPECT_EQ(u"  spaced  ", text.View());
    ASSERT_TRUE(back->types);
    std::int32_t value = 0;
    back->types->get_Element(1, &value);
    EXPECT_EQ(17, value);
    ASSERT_TRUE(back->location);
    double x = 0, y = 0;
    back->location->QueryCoords(&x, &y);
    EXPECT_EQ(1.5, x);
    EXPECT_EQ(2.25, y);
    ASSERT_TRUE(back->reference);
    std::int32_t code = 0;
    back->reference->get_FactoryCode(&code);
    EXPECT_EQ(4326, code);
    ASSERT_TRUE(back->child);
    // The pointer from As lives only for this statement; back->child keeps the inner object alive
    // afterwards. The downcast relies on the recorded type being Holder, which the fixture maps to
    // the local class.
    auto* innerBack = static_cast<Holder*>(back->child.As<IXMLSerialize>().Get());
    EXPECT_EQ(u"inner", innerBack->name);
    EXPECT_EQ(-1e300, innerBack->ratio);
}

TEST_F(XmlSerializationTest, TheRecordedTypeIsPreferredAndTheAskedOneServesWhenItIsUnknown)
{
    ComPtr<Holder> holder = MakeObject<Holder>();
    // Without strings no Strings element is written, so the renamed Child element below is the
    // only one of that name.
    holder->strings = ComPtr<IStringArray>();
    ComPtr<TypeNames> names = MakeObject<TypeNames>();
    holder->child = ComPtr<IUnknown>(static_cast<IXMLSerialize*>(names.Get()));
    std::u16string xml;
    ASSERT_EQ(S_OK, WriteXmlDocument(static_cast<IXMLSerialize*>(holder.Get()), u"Document",
                                     c_xml_ns_tovu, &xml));
    // Read as "StringTypes" is read: asking for "ArrayOfString".
    const std::size_t at = xml.find(u"<Child");
    ASSERT_NE(std::u16string::npos, at);
    std::u16string asked = xml;
    // Only the six characters "<Child" are replaced, so the attribute with the recorded type stays
    // on the renamed element. The end tag is searched for anew, because this replacement has moved
    // it.
    asked.replace(at, 6, u"<Strings");
    asked.replace(asked.find(u"</Child>"), 8, u"</Strings>");

    // Unknown recorded type: the asked string array is made.
    ComPtr<Holder> fallback = Read(asked);
    ASSERT_TRUE(fallback->strings);
    BstrOwner text;
    fallback->strings->get_Element(0, text.Put());
    // The item's element is called DirectionsStringType, yet it is read as element 0 of a plain
    // string array.
    EXPECT_EQ(u"tovuDSTDepart", text.View());

    // Recorded type registered: it is made, not the asked one.
    ASSERT_EQ(S_OK,
              qm::RegisterXmlType(c_xml_ns_tovu, u"ArrayOfDirectionsStringType", kTypeNamesClass));
    // The same text is read again; only the registry has changed. Read still expects S_OK, as the
    // class now made is a TypeNames, which accepts what it is given.
    ComPtr<Holder> recorded = Read(asked);
    EXPECT_FALSE(recorded->strings); // the object made answers no IStringArray
}

TEST_F(XmlSerializationTest, ADocumentOfThe92NamespaceTellsItsVersion)
{
    ComPtr<Holder> holder = MakeObject<Holder>();
    holder->name = u"old";
    std::u16string xml;
    ASSERT_EQ(S_OK, WriteXmlDocument(static_cast<IXMLSerialize*>(holder.Get()), u"Document",
                                     c_xml_ns_tovu_92, &xml));
    // The type namespace that Serialize sets is the same as in the other tests, so this version
    // can only come from the namespace given for the document.
    EXPECT_EQ(tovuKovalaVersion92, holder->writtenVersion);
    EXPECT_NE(std::u16string::npos,
              xml.find(u"xmlns=\"http://www.rovadel.org/schemas/Kovala/9.2\""));
    // Read asks for Holder under the current type namespace although the document is in the 9.2
    // one; the type is found all the same, and the version is that of the document.
    ComPtr<Holder> back = Read(xml);
    EXPECT_EQ(tovuKovalaVersion92, back->readVersion);
    EXPECT_EQ(u"old", back->name);
}

TEST_F(XmlSerializationTest, ValuesThatAreNoValuesOfTheirTypeAreRefused)
{
    // 1.5 is well-formed but no integer, so the document parses and GetInteger fails; Deserialize
    // hands that code on as the result of the whole read.
    const std::u16string xml =
        u"<Document xmlns='urn:x' xmlns:xsi='http://www.w3.org/2001/XMLSchema-instance'>"
        u"<Count>1.5</Count></Document>";
    ComPtr<IXMLSerialize> read;
    EXPECT_EQ(DISP_E_TYPEMISMATCH, ReadXmlDocument(xml, c_xml_ns_tovu, u"Holder",
                                                   IidOf<IXMLSerialize>(), read.PutVoid()));
    // The root records no type and the asked name is not registered, so there is no class to make.
    EXPECT_EQ(CLASS_E_CLASSNOTAVAILABLE,
              ReadXmlDocument(u"<Document/>", c_xml_ns_tovu, u"NoSuchType", IidOf<IUnknown>(),
                              read.PutVoid()));
    // The root element is not closed, so this fails as text that is not well-formed, before types
    // matter.
    EXPECT_EQ(E_INVALIDARG, ReadXmlDocument(u"<Document>", c_xml_ns_tovu, u"Holder",
                                            IidOf<IUnknown>(), read.PutVoid()));
}

TEST_F(XmlSerializationTest, DatesAreWrittenToTheSecondWithYearsOfFourDigitsOrMore)
{
    // In a negative date the fraction still counts forward within the day: -1.5 is day -1,
    // 1899-12-29, plus 12 hours. 0.4 seconds before day 1 rounds up and carries into the next
    // date. 0.999988 of a day is 86398.96 seconds, which rounds to 86399, or 23:59:59, without
    // reaching midnight. The last entry needs a fifth digit for the year.
    const struct
    {
        DATE when;
        std::u16string_view text;
    } cases[] = {
        {0.0, u"1899-12-30T00:00:00"},
        {-1.5, u"1899-12-29T12:00:00"},
        {1.0 - 0.4 / 86400, u"1899-12-31T00:00:00"},
        {-693593.0, u"0001-01-01T00:00:00"},
        {-657434.0, u"0100-01-01T00:00:00"},
        {2958465.999988, u"9999-12-31T23:59:59"},
        {2958466.0, u"10000-01-01T00:00:00"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.when);
        ComPtr<Holder> holder = MakeObject<Holder>();
        holder->when = c.when;
        std::u16string xml;
        ASSERT_EQ(S_OK, WriteXmlDocument(static_cast<IXMLSerialize*>(holder.Get()), u"Document",
                                         c_xml_ns_tovu, &xml));
        // The view is copied into a string because operator+ does not join a u16string with a
        // u16string_view.
        EXPECT_NE(std::u16string::npos, xml.find(u"<When>" + std::u16string(c.text) + u"</When>"))
            << std::string(xml.begin(), xml.end());
    }
}

TEST_F(XmlSerializationTest, TextsReadTheSameWhateverEncodingTheDeclarationNames)
{
    // The text is decoded by the encoding its declaration names, as bytes of UTF-8; an unpaired
    // surrogate reads as U+FFFD. Names in either case, and a byte order mark, change nothing.
    const std::u16string lone = std::u16string(u"a") + char16_t{0xD800} + u"b";
    // The ISO-8859-1 entry shows the rule: U+00E9 is C3 A9 in UTF-8, and decoding these two bytes
    // one by one gives U+00C3 and U+00A9. The unpaired surrogate appears with and without a
    // declaration, as both must give U+FFFD.
    const struct
    {
        std::u16string declaration;
        std::u16string name;
        std::u16string read;
    } cases[] = {
        {u"", u"caf\u00e9 \U0001F600", u"caf\u00e9 \U0001F600"},
        {u"<?xml version=\"1.0\"?>", u"caf\u00e9", u"caf\u00e9"},
        {u"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n", u"caf\u00e9", u"caf\u00e9"},
        {u"<?xml version='1.0' encoding = 'utf-8' standalone='yes'?>", u"caf\u00e9", u"caf\u00e9"},
        {u"\uFEFF<?xml version=\"1.0\" encoding=\"UTF-8\"?>", u"caf\u00e9", u"caf\u00e9"},
        {u"<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>", u"caf\u00e9", u"caf\u00c3\u00a9"},
        {u"<?xml version=\"1.0\" encoding=\"UTF-8\"?><!-- c -->", lone, u"a\uFFFDb"},
        {u"", lone, u"a\uFFFDb"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.declaration.begin(), c.declaration.end()));
        // The document has neither a namespace nor a recorded type, so the asked type Holder is
        // made, and Name is found without a namespace.
        ComPtr<Holder> back = Read(c.declaration + u"<Document><Name>" + c.name +
                                   u"</Name></Document>");
        ASSERT_TRUE(back);
        EXPECT_EQ(c.read, back->name);
    }
    ComPtr<IXMLSerialize> read;
    // The bytes C3 A9 lie above 0x7F and do not exist in US-ASCII, so here the read fails instead
    // of replacing them.
    EXPECT_EQ(E_INVALIDARG,
              ReadXmlDocument(u"<?xml version=\"1.0\" encoding=\"US-ASCII\"?><Document><Name>"
                              u"caf\u00e9</Name></Document>",
                              c_xml_ns_tovu, u"Holder", IidOf<IXMLSerialize>(), read.PutVoid()));
}

TEST_F(XmlSerializationTest, ExternalEntitiesAndDocumentTypesAreRefusedWithoutReadingThem)
{
    // The process id in the name keeps test runs that overlap on one machine from sharing the
    // file.
    const std::filesystem::path secret = std::filesystem::temp_directory_path() /
                                         ("rovadel-secret-" + std::to_string(::getpid()) + ".txt");
    {
        // The block closes the stream, so the text is on disk before any document is read. The
        // file has to exist: otherwise a parser that did open it could fail for that reason alone
        // and the test would still pass.
        std::ofstream out(secret);
        out << "SECRET";
    }
    const std::string path = secret.string();
    const std::u16string uri = u"file://" + std::u16string(path.begin(), path.end());
    // The first pulls the file in through an entity, the second names it as the external document
    // type, and the third hides the same behind a comment, a processing instruction and white
    // space. The last refers to no file; fully expanded it is just 3 x 8 x 10 = 240 characters,
    // yet it is refused as well.
    const std::u16string documents[] = {
        u"<!DOCTYPE Document [<!ENTITY x SYSTEM '" + uri +
            u"'>]><Document><Name>&x;</Name></Document>",
        u"<!DOCTYPE Document SYSTEM '" + uri + u"'><Document><Name>n</Name></Document>",
        u"<?xml version='1.0'?>\n<!-- before --><?pi x?> <!DOCTYPE Document SYSTEM '" + uri +
            u"'><Document><Name>n</Name></Document>",
        u"<!DOCTYPE Document [<!ENTITY a 'aaaaaaaaaa'><!ENTITY b '&a;&a;&a;&a;&a;&a;&a;&a;'>]>"
        u"<Document><Name>&b;&b;&b;</Name></Document>",
    };
    for (const std::u16string& xml : documents)
    {
        ComPtr<IXMLSerialize> read;
        EXPECT_EQ(E_INVALIDARG, ReadXmlDocument(xml, c_xml_ns_tovu, u"Holder",
                                                IidOf<IXMLSerialize>(), read.PutVoid()));
        // The failed read must leave no half-filled object behind.
        EXPECT_FALSE(read);
    }
    std::filesystem::remove(secret);
}

TEST_F(XmlSerializationTest, WritingChecksNamesAndInterfaces)
{
    std::u16string xml;
    ComPtr<Holder> holder = MakeObject<Holder>();
    // A name with spaces cannot be an element name, so it is refused although the object itself
    // can be written.
    EXPECT_EQ(E_INVALIDARG, WriteXmlDocument(static_cast<IXMLSerialize*>(holder.Get()),
                                             u"not a name", c_xml_ns_tovu, &xml));
    ComPtr<IIntegerArray> numbers = Create<IIntegerArray>(ids::CLSID_IntegerArray);
    EXPECT_EQ(S_OK, WriteXmlDocument(numbers.Get(), u"Numbers", c_xml_ns_tovu, &xml));
    // Passed as a bare IUnknown: the writer asks the object for its serialisation interface by
    // itself.
    ComPtr<IUnknown> array = NewPoint().As<IUnknown>();
    EXPECT_EQ(S_OK, WriteXmlDocument(array.Get(), u"Point", c_xml_ns_tovu, &xml));
    ComPtr<IUnknown> plain;
    // The object array can be created but has no XML form, so the writer's request for the
    // interface fails and that code is returned.
    ASSERT_EQ(S_OK, QmCreateInstance(ids::CLSID_ObjectArray, nullptr, CLSCTX_ALL, IidOf<IUnknown>(),
                                     plain.PutVoid()));
    EXPECT_EQ(E_NOINTERFACE, WriteXmlDocument(plain.Get(), u"Array", c_xml_ns_tovu, &xml));
}
TEST_F(XmlSerializationTest, ObjectsNestedTooDeepAreRefusedInsteadOfRecursedInto)
{
    // Builds a document of depth Child elements, one inside the other. The prefix t stands for the
    // type namespace, so each is recorded as a Holder, and each Holder's Deserialize calls
    // GetObject for the next, which makes reading recursive.
    const auto nested = [](int depth)
    {
        std::u16string xml = u"<Document xmlns='urn:x' xmlns:t='" + std::u16string(c_xml_ns_tovu) +
                             u"' xmlns:xsi='http://www.w3.org/2001/XMLSchema-instance'>";
        for (int i = 0; i < depth; ++i)
            xml += u"<Child xsi:type='t:Holder'>";
        for (int i = 0; i < depth; ++i)
            xml += u"</Child>";
        return xml + u"</Document>";
    };
    ComPtr<IXMLSerialize> read;
    EXPECT_EQ(S_OK, ReadXmlDocument(nested(200), c_xml_ns_tovu, u"Holder", IidOf<IXMLSerialize>(),
                                    read.PutVoid()));
    // The limit lies somewhere between 200 and 300 levels. The refusal comes out as an error of
    // the whole read, since each Deserialize passes on the code of its child.
    EXPECT_EQ(E_FAIL, ReadXmlDocument(nested(300), c_xml_ns_tovu, u"Holder", IidOf<IXMLSerialize>(),
                                      read.PutVoid()));
    // read held the 200-level object before this call, so the null also shows that a failed read
    // leaves no earlier result in the pointer.
    EXPECT_FALSE(read);
}
} // namespace
} // namespace rovadel::host::test
