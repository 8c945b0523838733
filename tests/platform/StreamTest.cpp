/*
 * Exercises the binary document stream: scalars, texts, counts and whole objects written and read
 * back, plus the version and namespace tables that go with it. Nothing in the stream marks where a
 * value starts, so a reader must follow the writer's order exactly. An object is stored as its
 * class id followed by its own data; loading looks the id up in the class registry, creates the
 * object and lets it read the rest. Small persistable classes stand in for real document objects.
 * Damaged, truncated and too deeply nested input must fail with an error.
 */
#include "platform/com/Stream.h"

#include "platform/com/AutomationOwners.h"
#include "platform/com/ClassFactory.h"
#include "platform/com/ComPtr.h"
#include "platform/qm/Stream.h"
#include "platform/qm/String.h"
#include "platform/qm/XmlSerialize.h"

#include <atomic>
#include <cstring>
#include <gtest/gtest.h>
#include <vector>

namespace
{
using rovadel::com::BstrOwner;

constexpr CLSID kCounterClass = rovadel::com::ParseGuid("4B1F0D7E-2C3A-4E5F-8A9B-0C1D2E3F4A5B");

// Uses EXPECT and not ASSERT, because ASSERT returns without a value and so can't stand in a
// function that returns one.
ComPtr<IStream> NewStream(std::int32_t version = tovuKovalaVersionCurrent)
{
    ComPtr<IStream> stream;
    EXPECT_EQ(S_OK, QmCreateDocumentStream(version, stream.Put()));
    return stream;
}

ComPtr<IStream> StreamOf(const std::vector<std::uint8_t>& bytes)
{
    ComPtr<IStream> stream;
    EXPECT_EQ(S_OK, rovadel::com::CreateMemoryStreamOn(bytes.data(), bytes.size(), stream.Put()));
    return stream;
}

// Reading and writing share one position, so a test that has written must come here before it
// reads. A failed ASSERT leaves this helper but not the calling test.
void Rewind(IStream* stream)
{
    ASSERT_EQ(S_OK, stream->Seek(LARGE_INTEGER{0}, STREAM_SEEK_SET, nullptr));
}

// The counting and QueryInterface of the persistable test objects (count 0 when made).
class PersistObject : public IPersistStream
{
  public:
    // The three ids share one pointer, as the interfaces form a single chain. A successful call
    // adds a reference that the caller must release; an unknown id sets the result to null.
    HRESULT QueryInterface(REFIID riid, void** ppv) override
    {
        if (riid == IidOf<IUnknown>() || riid == IidOf<IPersist>() ||
            riid == IidOf<IPersistStream>())
        {
            *ppv = static_cast<IPersistStream*>(this);
            AddRef();
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return ++m_refs; }
    ULONG Release() override
    {
        // The result of the decrement is kept, because the member can't be read once the object is
        // deleted.
        const ULONG n = --m_refs;
        if (n == 0)
            delete this;
        return n;
    }

  private:
    // Starts at 0, so the first ComPtr that takes the object brings it to 1.
    std::atomic<ULONG> m_refs{0};
};

// A persistable object holding one int32 and a text.
class Counter final : public PersistObject
{
  public:
    HRESULT GetClassID(CLSID* clsid) override
    {
        *clsid = kCounterClass;
        return S_OK;
    }
    HRESULT IsDirty() override { return m_dirty ? S_OK : S_FALSE; }
    // Reads in the order in which Save writes, value and then name; a changed order in one of them
    // alone would misread the stream.
    HRESULT Load(IStream* stream) override
    {
        HRESULT hr = QmStreamReadValue(stream, value);
        return SUCCEEDED(hr) ? name.Read(stream) : hr;
    }
    HRESULT Save(IStream* stream, std::int32_t clearDirty) override
    {
        HRESULT hr = QmStreamWriteValue(stream, value);
        if (SUCCEEDED(hr))
            hr = name.Write(stream);
        // The flag is cleared only if both parts were written and the caller asked for it, so an
        // object whose save failed still counts as changed.
        if (SUCCEEDED(hr) && clearDirty)
            m_dirty = false;
        return hr;
    }
    HRESULT GetSizeMax(ULARGE_INTEGER* size) override
    {
        size->QuadPart = 1024;
        return S_OK;
    }

    std::int32_t value = 0;
    qm::String name;

  private:
    bool m_dirty = true;
};

// The ComPtr holds one reference and QueryInterface adds the caller's. On return the first is
// dropped, which leaves the caller as owner, or frees the object if the interface was refused.
HRESULT CreateCounter(IUnknown*, REFIID riid, void** ppv)
{
    ComPtr<Counter> counter(new Counter());
    return counter->QueryInterface(riid, ppv);
}

TEST(StreamTest, ScalarsAreWrittenInCallOrderLittleEndianWithNothingBetween)
{
    ComPtr<IStream> stream = NewStream();
    const std::int16_t i16 = -2;
    const std::int32_t i32 = 0x01020304;
    const double real = 1.5;
    const bool flag = true;
    ASSERT_EQ(S_OK, QmStreamWrite(stream.Get(), &i16, 2));
    ASSERT_EQ(S_OK, QmStreamWrite(stream.Get(), &i32, 4));
    ASSERT_EQ(S_OK, QmStreamWrite(stream.Get(), &real, 8));
    ULONG written = 0;
    ASSERT_EQ(S_OK, QmStreamWrite(stream.Get(), &flag, 1, &written));
    EXPECT_EQ(1u, written);

    // 2 + 4 + 8 + 1 = 15 bytes without padding: -2 is FE FF, 0x01020304 has its low byte first,
    // 1.5 is 3FF8000000000000 in hex and so ends in F8 3F, and true is 1.
    const std::vector<std::uint8_t> expected = {0xFE, 0xFF, 0x04, 0x03, 0x02, 0x01, 0, 0,
                                                0,    0,    0,    0,    0xF8, 0x3F, 1};
    EXPECT_EQ(expected, rovadel::com::StreamBytes(stream.Get()));

    Rewind(stream.Get());
    std::int16_t i16Back = 0;
    std::int32_t i32Back = 0;
    double realBack = 0;
    bool flagBack = false;
    EXPECT_EQ(S_OK, QmStreamRead(stream.Get(), &i16Back, 2));
    EXPECT_EQ(S_OK, QmStreamRead(stream.Get(), &i32Back, 4));
    EXPECT_EQ(S_OK, QmStreamRead(stream.Get(), &realBack, 8));
    ULONG read = 0;
    EXPECT_EQ(S_OK, QmStreamRead(stream.Get(), &flagBack, 1, &read));
    EXPECT_EQ(1u, read);
    EXPECT_EQ(i16, i16Back);
    EXPECT_EQ(i32, i32Back);
    EXPECT_EQ(real, realBack);
    EXPECT_TRUE(flagBack);
}

TEST(StreamTest, ReadingPastTheEndFailsInsteadOfAnsweringAPartialValue)
{
    ComPtr<IStream> stream = StreamOf({1, 2});
    std::int32_t value = 0;
    ULONG read = 0;
    EXPECT_EQ(STG_E_READFAULT, QmStreamRead(stream.Get(), &value, 4, &read));
    // The count still tells how many bytes were there, although the read as a whole failed.
    EXPECT_EQ(2u, read);
    EXPECT_EQ(E_POINTER, QmStreamRead(nullptr, &value, 4));
}

TEST(StreamTest, TextsRoundTripWithSurrogatePairsEmptyAndNull)
{
    // \U takes exactly eight hex digits, so the B is a letter of its own. The text is A, two
    // surrogate units and B: 4 units.
    const char16_t pair[] = u"A\U0001F697B";
    ComPtr<IStream> stream = NewStream();
    ASSERT_EQ(S_OK, WriteString(pair, stream.Get()));
    ASSERT_EQ(S_OK, WriteString(u"", stream.Get()));
    ASSERT_EQ(S_OK, WriteString(nullptr, stream.Get()));
    ASSERT_EQ(S_OK, qm::String(u"x\u00e9").Write(stream.Get()));
    Rewind(stream.Get());

    // The owner already holds a text, so the first read also covers replacing one.
    BstrOwner text(u"held before");
    ASSERT_EQ(S_OK, ReadString(text.Put(), stream.Get()));
    EXPECT_EQ(std::u16string_view(pair), text.View());
    EXPECT_EQ(4u, SysStringLen(text));
    ASSERT_EQ(S_OK, ReadString(text.Put(), stream.Get()));
    // An empty text comes back as a real text of length 0, and a null one as null: the stream
    // keeps the two apart.
    ASSERT_NE(nullptr, text.Get());
    EXPECT_EQ(0u, SysStringLen(text));
    ASSERT_EQ(S_OK, ReadString(text.Put(), stream.Get()));
    EXPECT_EQ(nullptr, text.Get());
    qm::String back;
    ASSERT_EQ(S_OK, back.Read(stream.Get()));
    EXPECT_EQ(u"x\u00e9", back);
}

TEST(StreamTest, TextLengthBeyondWhatRemainsFailsWithoutReading)
{
    struct Case
    {
        const char* what;
        std::vector<std::uint8_t> bytes;
    };
    // A text is a 4-byte little-endian count of UTF-16 units and then the units. The second case
    // promises 2 units, 4 bytes, but has 2 bytes left; the third promises 2 bytes and has one; the
    // fourth reads as -2. The first would ask for a huge buffer if the count were believed before
    // it is checked.
    const Case cases[] = {
        {"length larger than the stream", {0xFF, 0xFF, 0xFF, 0x7F, 'a', 0}},
        {"one unit missing", {2, 0, 0, 0, 'a', 0}},
        {"odd byte left", {1, 0, 0, 0, 'a'}},
        {"negative length", {0xFE, 0xFF, 0xFF, 0xFF}},
        {"length cut short", {1, 0}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        ComPtr<IStream> stream = StreamOf(c.bytes);
        BstrOwner text;
        EXPECT_TRUE(FAILED(ReadString(text.Put(), stream.Get())));
        EXPECT_EQ(nullptr, text.Get());
        // A fresh stream, since the failed read may have moved the position of the first one.
        ComPtr<IStream> again = StreamOf(c.bytes);
        qm::String kept(u"kept");
        EXPECT_TRUE(FAILED(kept.Read(again.Get())));
        // A failed read leaves the string's earlier text in place.
        EXPECT_EQ(u"kept", kept);
    }
}

TEST(StreamTest, CountsAreCheckedAgainstWhatRemains)
{
    ComPtr<IStream> stream = StreamOf({1, 2, 3, 4, 5, 6, 7, 8});
    EXPECT_EQ(S_OK, QmStreamCheckCount(stream.Get(), 2, 4));
    EXPECT_EQ(E_FAIL, QmStreamCheckCount(stream.Get(), 3, 4));
    EXPECT_EQ(E_FAIL, QmStreamCheckCount(stream.Get(), -1, 1));
    // In 32 bits 0x7FFFFFFF * 4 would wrap to -4 and seem to fit, so this count must be refused
    // without relying on such a product.
    EXPECT_EQ(E_FAIL, QmStreamCheckCount(stream.Get(), 0x7FFFFFFF, 4));
    std::uint64_t remaining = 0;
    std::int16_t skip = 0;
    ASSERT_EQ(S_OK, QmStreamReadValue(stream.Get(), skip));
    ASSERT_EQ(S_OK, QmStreamGetRemaining(stream.Get(), &remaining));
    // What remains is counted from the current position: 8 bytes less the 2 just read.
    EXPECT_EQ(6u, remaining);
}

TEST(StreamTest, ObjectsRoundTripThroughTheClassRegistryAndNullStaysNull)
{
    // Loading finds the class through this registration, so it must be alive when LoadObject runs.
    const rovadel::com::ScopedClassRegistration registration(kCounterClass, u"Test.Counter",
                                                             CreateCounter);
    ComPtr<Counter> counter(new Counter());
    counter->value = 42;
    counter->name = qm::String(u"forty-two");
    ComPtr<IStream> stream = NewStream();
    ASSERT_EQ(S_OK, SaveObject(static_cast<IPersistStream*>(counter.Get()), stream.Get(), 1));
    // The last argument of SaveObject reaches Save as clearDirty, so the object now reports itself
    // unchanged.
    EXPECT_EQ(S_FALSE, counter->IsDirty());
    ASSERT_EQ(S_OK, SaveObject(nullptr, stream.Get(), 1));
    // Class id first: Data1 little-endian.
    const std::vector<std::uint8_t> bytes = rovadel::com::StreamBytes(stream.Get());
    ASSERT_GE(bytes.size(), 16u);
    // Data1 is 4B1F0D7E, stored as 7E 0D 1F 4B.
    EXPECT_EQ(0x7E, bytes[0]);
    EXPECT_EQ(0x4B, bytes[3]);
    Rewind(stream.Get());

    ComPtr<IPersistStream> loaded;
    ASSERT_EQ(S_OK, LoadObject(loaded.Put(), stream.Get()));
    ASSERT_TRUE(loaded);
    // The cast holds because the registered factory for this class id makes a Counter.
    auto* back = static_cast<Counter*>(loaded.Get());
    EXPECT_EQ(42, back->value);
    EXPECT_EQ(u"forty-two", back->name);
    ComPtr<IPersistStream> none;
    // A null object is a valid entry: loading it succeeds and gives a null pointer, so callers
    // must test the pointer as well as the result.
    EXPECT_EQ(S_OK, LoadObject(none.Put(), stream.Get()));
    EXPECT_FALSE(none);
}

TEST(StreamTest, LoadObjectCreatesOnlyRegisteredClassesAndFailsOnTruncation)
{
    ComPtr<IStream> stream = NewStream();
    ComPtr<Counter> counter(new Counter());
    counter->name = qm::String(u"abc");
    ASSERT_EQ(S_OK, SaveObject(static_cast<IPersistStream*>(counter.Get()), stream.Get(), 0));
    Rewind(stream.Get());
    ComPtr<IUnknown> loaded;
    // The class is not registered yet, so its id in the stream is not enough to create anything.
    EXPECT_EQ(CLASS_E_CLASSNOTAVAILABLE, LoadObject(loaded.Put(), stream.Get()));

    const rovadel::com::ScopedClassRegistration registration(kCounterClass, u"Test.Counter",
                                                             CreateCounter);
    // The cuts fall inside the class id (3), right after its 16 bytes, 2 bytes beyond the 4-byte
    // value (22), and one byte before the end. Wherever the data stops, the half-loaded object
    // must not be handed out.
    std::vector<std::uint8_t> bytes = rovadel::com::StreamBytes(stream.Get());
    for (const std::size_t cut :
         {std::size_t{3}, std::size_t{16}, std::size_t{22}, bytes.size() - 1})
    {
        SCOPED_TRACE(cut);
        ComPtr<IStream> truncated = StreamOf({bytes.begin(), bytes.begin() + cut});
        EXPECT_TRUE(FAILED(LoadObject(loaded.Put(), truncated.Get())));
        EXPECT_FALSE(loaded);
    }
}

// An object holding one child object (or none) in its stream form.
constexpr CLSID kNestClass = rovadel::com::ParseGuid("4B1F0D7E-2C3A-4E5F-8A9B-0C1D2E3F4A5C");
// Loading recurses: LoadObject creates a Nest, whose Load calls LoadObject for the child, until a
// null class id ends the chain. Each level in the stream thus costs stack, which the depth limit
// bounds.
class Nest final : public PersistObject
{
  public:
    HRESULT GetClassID(CLSID* clsid) override
    {
        *clsid = kNestClass;
        return S_OK;
    }
    HRESULT IsDirty() override { return S_OK; }
    HRESULT Load(IStream* stream) override { return LoadObject(m_child.Put(), stream); }
    HRESULT Save(IStream* stream, std::int32_t clearDirty) override
    {
        // Without a child this writes the null entry that ends the chain on loading.
        return SaveObject(m_child.Get(), stream, clearDirty);
    }
    HRESULT GetSizeMax(ULARGE_INTEGER*) override { return E_NOTIMPL; }

  private:
    ComPtr<IPersistStream> m_child;
};

HRESULT CreateNest(IUnknown*, REFIID riid, void** ppv)
{
    ComPtr<Nest> nest(new Nest());
    return nest->QueryInterface(riid, ppv);
}

TEST(StreamTest, ObjectsNestAtMost256DeepSoThatNoStreamExhaustsTheStack)
{
    const rovadel::com::ScopedClassRegistration registration(kNestClass, u"Test.Nest", CreateNest);
    // n nested objects: n class ids, then the null class id of the innermost child.
    auto nested = [](std::size_t n)
    {
        std::vector<std::uint8_t> bytes;
        for (std::size_t i = 0; i < n; ++i)
        {
            const std::size_t at = bytes.size();
            bytes.resize(at + 16);
            std::memcpy(bytes.data() + at, &kNestClass, 16);
        }
        // The added bytes are zero, which is the null class id.
        bytes.resize(bytes.size() + 16);
        return bytes;
    };
    ComPtr<IPersistStream> loaded;
    // 256 levels are the most allowed, and the closing null entry does not count as one.
    EXPECT_EQ(S_OK, LoadObject(loaded.Put(), StreamOf(nested(256)).Get()));
    EXPECT_EQ(E_FAIL, LoadObject(loaded.Put(), StreamOf(nested(257)).Get()));
    EXPECT_EQ(E_FAIL, LoadObject(loaded.Put(), StreamOf(nested(200000)).Get()));
    // The pointer held the 256-deep object before, so a failed load also leaves no earlier object
    // in it.
    EXPECT_FALSE(loaded);
    // The depth is given back: a shallow object loads again.
    EXPECT_EQ(S_OK, LoadObject(loaded.Put(), StreamOf(nested(3)).Get()));
}

TEST(StreamTest, TheStreamCarriesItsDocumentVersion)
{
    EXPECT_EQ(tovuKovalaVersion93, QmStreamGetDocumentVersion(NewStream(3).Get()));
    ComPtr<IStream> plain;
    ASSERT_EQ(S_OK, rovadel::com::CreateMemoryStream(plain.Put()));
    // A plain memory stream has no version of its own and is taken to be of the current one.
    EXPECT_EQ(tovuKovalaVersionCurrent, QmStreamGetDocumentVersion(plain.Get()));
    ComPtr<IStream> refused;
    // The current version is 9, so 10 lies just past the valid range and -1 just below it.
    EXPECT_EQ(E_INVALIDARG, QmCreateDocumentStream(10, refused.Put()));
    EXPECT_EQ(E_INVALIDARG, QmCreateDocumentStream(-1, refused.Put()));
}

TEST(StreamTest, SaveVersionTakesTheEntryAtTheVersionAndTheLastOnePastTheEnd)
{
    // The document version is the index: 0 to 3 give -1, 4 to 8 give 0, and 9 gives 1. Version 12
    // is past the end and takes the last entry, 1.
    const std::int16_t table[] = {-1, -1, -1, -1, 0, 0, 0, 0, 0, 1};
    const struct
    {
        std::int32_t version;
        std::int16_t expected;
    } cases[] = {{0, -1}, {3, -1}, {4, 0}, {8, 0}, {9, 1}, {12, 1}, {-1, -1}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.version);
        EXPECT_EQ(c.expected, QmStreamGetSaveVersion(c.version, 10, table));
    }
    // Five entries are given, so version 7 takes the last one.
    EXPECT_EQ(1, QmStreamGetSaveVersion(7, {-1, -1, 0, 0, 1}));
    // With a count of 0 there is no entry to take, and the answer is -1.
    EXPECT_EQ(-1, QmStreamGetSaveVersion(0, 0, table));
}

TEST(StreamTest, NamespacesAndVersionsMapBothWays)
{
    const struct
    {
        std::int32_t version;
        const char16_t* ns;
    } table[] = {
        {2, c_xml_ns_tovu_92},  {3, c_xml_ns_tovu_93},  {4, c_xml_ns_tovu_10},
        {5, c_xml_ns_tovu_101}, {6, c_xml_ns_tovu_102}, {7, c_xml_ns_tovu_103},
        {8, c_xml_ns_tovu_104}, {9, c_xml_ns_tovu},
    };
    for (const auto& row : table)
    {
        SCOPED_TRACE(row.version);
        EXPECT_EQ(std::u16string_view(row.ns),
                  XmlNamespaceUtil::MapVersionToNamespace(row.version));
        EXPECT_EQ(row.version, XmlNamespaceUtil::MapNamespaceToVersion(row.ns));
    }
    // The scheme is in capitals here, so namespaces are matched without regard to case.
    EXPECT_EQ(tovuKovalaVersion92, XmlNamespaceUtil::MapNamespaceToVersion(
                                       u"HTTP://www.rovadel.org/schemas/kovala/9.2"));
    // An unknown namespace is read as the current version and is not an error. In the other
    // direction, 0 falls back to the oldest namespace in the table and 12 to the newest.
    EXPECT_EQ(tovuKovalaVersionCurrent, XmlNamespaceUtil::MapNamespaceToVersion(u"urn:other"));
    EXPECT_EQ(std::u16string_view(c_xml_ns_tovu_92), XmlNamespaceUtil::MapVersionToNamespace(0));
    EXPECT_EQ(std::u16string_view(c_xml_ns_tovu), XmlNamespaceUtil::MapVersionToNamespace(12));
    EXPECT_EQ(tovuKovalaVersionCurrent, tovuKovalaVersion9);
}

TEST(StreamTest, TheTypeRegistryMapsNamespaceAndTypeNameToAClass)
{
    CLSID found{};
    // S_FALSE passes SUCCEEDED, so a caller must compare with S_OK to know that a class was found.
    EXPECT_EQ(S_FALSE, qm::FindXmlType(c_xml_ns_tovu, u"TestThing", &found));
    ASSERT_EQ(S_OK, qm::RegisterXmlType(c_xml_ns_tovu, u"TestThing", kCounterClass));
    EXPECT_EQ(S_OK, qm::FindXmlType(c_xml_ns_tovu, u"TestThing", &found));
    EXPECT_EQ(kCounterClass, found);
    // The key is the pair of namespace and type name, so the same name under another namespace is
    // not found.
    EXPECT_EQ(S_FALSE, qm::FindXmlType(c_xml_ns_tovu_92, u"TestThing", &found));
    EXPECT_EQ(S_OK, qm::UnregisterXmlType(c_xml_ns_tovu, u"TestThing"));
    // Removing an entry that is already gone is reported by S_FALSE and does no harm.
    EXPECT_EQ(S_FALSE, qm::UnregisterXmlType(c_xml_ns_tovu, u"TestThing"));
    EXPECT_EQ(E_INVALIDARG, qm::RegisterXmlType(c_xml_ns_tovu, u"", kCounterClass));
}
} // namespace
