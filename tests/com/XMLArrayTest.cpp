// The array template: its buffer rules, its stream, XML and JSON forms, and the faults mended in
// them (reads that leak or half replace what the array held, counts that size the buffer before
// anything is read, an insert the heap refuses, null elements).

#include "ArrayClasses.h"
#include "ResultObjects.h"
#include "com/NameTables.h"
#include "host/SerializationIds.h"
#include "support/com/JsonEvent.h"

#include <gtest/gtest.h>
#include <limits>
#include <string>
#include <utility>
#include <vector>

using namespace rovadel::com;
using comtest::Bytes;
using comtest::Create;
using comtest::DeserializeInto;
using comtest::DocumentStream;
using comtest::EventFields;
using comtest::FieldsOf;
using comtest::Made;
using comtest::NewEvent;
using comtest::Position;
using comtest::Rewind;
using comtest::StreamOn;
using rovadel::host::IStringArray;
using rovadel::test::TakeText;

namespace
{
// A heap that counts what it hands out and refuses everything while g_refusing is set.
int g_allocations = 0;
bool g_refusing = false;
// The lambdas capture nothing, so both the counter and the refusal have to be globals. Only the
// first one, the plain allocation, is counted; a resize is refused like an allocation but never
// adds to g_allocations. Freeing ignores the refusal, so arrays can still give back their blocks
// while it is on.
constexpr SlotHeap kTestHeap = {
    [](std::size_t bytes) -> void*
    {
        // Tested before the counter moves, so a refused request does not count as an allocation.
        if (g_refusing)
            return nullptr;
        ++g_allocations;
        return std::malloc(bytes);
    },
    [](void* block, std::size_t bytes) -> void*
    { return g_refusing ? nullptr : std::realloc(block, bytes); },
    [](void* block) { std::free(block); },
};

// The array classes over the test heap.
class TestHeapTextArray final : public XMLArray<IStringArray, BSTR, TestHeapTextArray>
{
  public:
    // Class id and description are those of the product's text array, so only the heap differs
    // from the class that the other tests create.
    static constexpr const CLSID& kClassId = RVDirectionsStringTypeArray::kClassId;
    static constexpr XMLArrayDescription kDescription = RVDirectionsStringTypeArray::kDescription;
    TestHeapTextArray() : XMLArray(kTestHeap) {}
    // The element setter is supplied by the concrete class; it only forwards to PutElement of the
    // base.
    HRESULT put_Element(std::int32_t index, BSTR element) override
    {
        return PutElement(index, element);
    }
};

// The object counterpart, used to see that a refused insert or load leaves no reference behind.
class TestHeapEventArray final : public XMLObjectArray<IRVStreetDirectionEventArray,
                                                       IRVStreetDirectionEvent,
                                                       TestHeapEventArray>
{
  public:
    static constexpr const CLSID& kClassId = RVStreetDirectionEventArray::kClassId;
    static constexpr XMLArrayDescription kDescription = RVStreetDirectionEventArray::kDescription;
    TestHeapEventArray() : XMLObjectArray(kTestHeap) {}
};

// Sets the test heap's refusal for a scope.
class Refusing
{
  public:
    // The flag is plain, not counted: the first destructor to run ends the refusal, so scopes of
    // this type must not be nested.
    Refusing() { g_refusing = true; }
    ~Refusing() { g_refusing = false; }
    // A copy would clear the flag when it died, while the original scope was still open.
    Refusing(const Refusing&) = delete;
    Refusing& operator=(const Refusing&) = delete;
};

std::u16string Text(int i)
{
    // Widening char by char is enough because the text is plain ASCII: Text(12) gives "t12".
    std::string narrow = "t" + std::to_string(i);
    return std::u16string(narrow.begin(), narrow.end());
}

// Adds the texts of the half-open range from..to, so (0, 2) adds "t0" and "t1". ASSERT_EQ needs a
// void function and leaves only this helper on failure; the calling test runs on.
void AddTexts(IStringArray* array, int from, int to)
{
    for (int i = from; i < to; ++i)
        ASSERT_EQ(array->Add(BstrOwner(Text(i))), S_OK);
}

// Reads the array back through its interface, so tests compare contents and not the buffer. It
// returns a value, which rules out ASSERT_EQ; a failing call is recorded and the loop continues.
std::vector<std::u16string> TextsOf(IStringArray* array)
{
    std::int32_t count = 0;
    EXPECT_EQ(array->get_Count(&count), S_OK);
    std::vector<std::u16string> texts;
    for (std::int32_t i = 0; i < count; ++i)
    {
        BSTR text = nullptr;
        EXPECT_EQ(array->get_Element(i, &text), S_OK);
        texts.push_back(TakeText(text));
    }
    return texts;
}

// The expected side for AddTexts and TextsOf, over the same half-open range: Texts(1, 22) is "t1"
// to "t21".
std::vector<std::u16string> Texts(int from, int to)
{
    std::vector<std::u16string> texts;
    for (int i = from; i < to; ++i)
        texts.push_back(Text(i));
    return texts;
}

// The stream form of a text array holding count as its count and then texts.
std::vector<std::uint8_t> TextArrayForm(std::int32_t count,
                                        const std::vector<std::u16string>& texts)
{
    // Two bytes of version, low byte first, then a four-byte count, then each text. The count is
    // written as given and never checked against texts, which lets a test announce more elements
    // than follow. TextArrayForm(4, {"a", "b"}) is 6 bytes of head and twice 4 + 2 bytes of text,
    // 18 in all.
    std::vector<std::uint8_t> bytes = {1, 0};
    auto put32 = [&](std::uint32_t v)
    {
        // Low byte first: 3 becomes 3, 0, 0, 0.
        for (int i = 0; i < 4; ++i)
            bytes.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    };
    // The cast keeps the bits, so a count of -1 goes out as four bytes of 0xFF.
    put32(static_cast<std::uint32_t>(count));
    for (const std::u16string& text : texts)
    {
        // The length counts UTF-16 units, not bytes: "zz" has length 2 and is followed by four
        // bytes.
        put32(static_cast<std::uint32_t>(text.size()));
        for (char16_t c : text)
        {
            bytes.push_back(static_cast<std::uint8_t>(c & 0xFF));
            bytes.push_back(static_cast<std::uint8_t>(c >> 8));
        }
    }
    return bytes;
}

// Works for both kinds of array by asking for the object interface first and the text interface
// second. An object with neither yields -1, which no expected count in these tests equals.
std::int32_t CountOf(IUnknown* array)
{
    ComPtr<IXMLObjectArrayImpl> objects;
    ComPtr<IStringArray> texts;
    std::int32_t count = -1;
    if (SUCCEEDED(QueryInterfaceAs(array, objects.Put())))
        objects->get_Count(&count);
    else if (SUCCEEDED(QueryInterfaceAs(array, texts.Put())))
        texts->get_Count(&count);
    return count;
}

EventFields Fields(double eta, std::u16string text)
{
    EventFields fields;
    fields.eta = eta;
    // One general string is enough to tell events apart; the text is moved out of the by-value
    // parameter.
    fields.strings = {{std::move(text), tovuDSTGeneral}};
    return fields;
}

class XMLArrayTest : public comtest::ResultObjectsTest
{
};
} // namespace

// --- buffer rules ---

TEST_F(XMLArrayTest, NewArrayHasEightSlotsAndGrowsByHalfItsSizeAndOne)
{
    Made<RVDirectionsStringTypeArray> array;
    // Starts at -1 so that a call which succeeds without writing the count would be noticed.
    std::int32_t count = -1;
    ASSERT_EQ(array->get_Count(&count), S_OK);
    EXPECT_EQ(count, 0);
    EXPECT_EQ((*array).Capacity(), 8);
    std::vector<std::pair<int, int>> growth;
    // After the i-th Add the array holds i elements, so growth records the count that forced each
    // resize. The loop stops at 21 because that exactly fills the last buffer.
    for (int i = 1; i <= 21; ++i)
    {
        const int before = (*array).Capacity();
        ASSERT_EQ(array->Add(BstrOwner(Text(i))), S_OK);
        if ((*array).Capacity() != before)
            growth.emplace_back(i, (*array).Capacity());
    }
    // The new size is the needed count and half of it, in whole numbers: the ninth element gives 9
    // + 4 = 13, the fourteenth 14 + 7 = 21.
    EXPECT_EQ(growth, (std::vector<std::pair<int, int>>{{9, 13}, {14, 21}}));
    EXPECT_EQ(TextsOf(array.Get()), Texts(1, 22));
}

TEST_F(XMLArrayTest, LoadReservesByTheCountItReads)
{
    // Elements read -> slots reserved: 8n + 71 rounded down to 64 bytes below 129, else 8n + 1031
    // rounded down to 1024; nothing for an empty form.
    const std::pair<int, int> cases[] = {{0, 0},     {1, 8},     {9, 16},   {128, 136},
                                         {129, 256}, {200, 256}, {300, 384}};
    for (const auto& [elements, slots] : cases)
    {
        SCOPED_TRACE(elements);
        auto source = Create<IStringArray>(CLSID_RVDirectionsStringTypeArray);
        AddTexts(source.Get(), 0, elements);
        ComPtr<IStream> stream = DocumentStream(tovuKovalaVersionCurrent);
        ASSERT_EQ(source.As<IPersistStream>()->Save(stream.Get(), 0), S_OK);
        // Save leaves the stream positioned behind what it wrote; Load has to start at the
        // beginning.
        Rewind(stream.Get());
        // Made gives access to the concrete class, which Capacity needs; the source is only used
        // through its interfaces.
        Made<RVDirectionsStringTypeArray> array;
        ASSERT_EQ(array.As<IPersistStream>()->Load(stream.Get()), S_OK);
        // With 8 bytes a slot, 9 elements give 143 bytes, rounded down to 128, so 16 slots; 129
        // elements give 2063, rounded down to 2048, so 256; 300 give 3431, rounded down to 3072,
        // so 384. An empty form leaves 0 slots, not the 8 of a new array.
        EXPECT_EQ((*array).Capacity(), slots);
        EXPECT_EQ(TextsOf(array.Get()), Texts(0, elements));
    }
}

TEST_F(XMLArrayTest, RemovingFromThreeHundredToOneHundredShrinksThreeTimesKeepingTheElements)
{
    Made<RVDirectionsStringTypeArray> array;
    AddTexts(array.Get(), 0, 300);
    // Growing one element at a time passes through 8, 13, 21, 33, 51, 78, 118, 178, 268 and 403
    // slots, each new size being the needed count plus half of it: 269 + 134 = 403.
    ASSERT_EQ((*array).Capacity(), 403);
    std::vector<std::pair<int, int>> shrinks;
    for (int count = 299; count >= 100; --count)
    {
        const int before = (*array).Capacity();
        // Taking the first element each time makes the rest move down, so the final comparison
        // also checks that neither the moves nor the resizes lose or reorder anything.
        ASSERT_EQ(array->Remove(0), S_OK);
        if ((*array).Capacity() != before)
            shrinks.emplace_back(count, (*array).Capacity());
    }
    // The sizes fit the byte rule of a load: 268 elements give 3175 bytes, cut to 3072, so 384
    // slots; 255 give 3071, cut to 2048, so 256; 127 give 1087, cut to 1024, so 128. Between these
    // counts the buffer stays as it is.
    EXPECT_EQ(shrinks, (std::vector<std::pair<int, int>>{{268, 384}, {255, 256}, {127, 128}}));
    // The loop makes 200 removals, from 299 left down to 100 left, which takes away "t0" to
    // "t199".
    EXPECT_EQ(TextsOf(array.Get()), Texts(200, 300));
}

TEST_F(XMLArrayTest, InsertTakesMinusOneAndTheCountForTheEnd)
{
    auto array = Create<IStringArray>(CLSID_RVDirectionsStringTypeArray);
    // On an empty array -1 and 0 mean the same place. From here the contents go c, then c d, then
    // a c d, then a b c d.
    ASSERT_EQ(array->Insert(-1, BstrOwner(u"c")), S_OK);
    ASSERT_EQ(array->Insert(1, BstrOwner(u"d")), S_OK);
    ASSERT_EQ(array->Insert(0, BstrOwner(u"a")), S_OK);
    ASSERT_EQ(array->Insert(1, BstrOwner(u"b")), S_OK);
    // The count is 4 here, so 4 would still append and 5 is the first index past the end. Below
    // zero only -1 has a meaning.
    EXPECT_EQ(array->Insert(5, BstrOwner(u"x")), E_INVALIDARG);
    EXPECT_EQ(array->Insert(-2, BstrOwner(u"x")), E_INVALIDARG);
    EXPECT_EQ(TextsOf(array.Get()), (std::vector<std::u16string>{u"a", u"b", u"c", u"d"}));
}

TEST_F(XMLArrayTest, IndicesOutsideTheArrayAreRefused)
{
    auto array = Create<IStringArray>(CLSID_RVDirectionsStringTypeArray);
    AddTexts(array.Get(), 0, 2);
    // A non-null start value shows that the refused call itself sets the result to null, so a
    // caller never frees a stale pointer.
    BSTR text = reinterpret_cast<BSTR>(0x1);
    EXPECT_EQ(array->get_Element(2, &text), E_INVALIDARG);
    EXPECT_EQ(text, nullptr);
    EXPECT_EQ(array->get_Element(-1, &text), E_INVALIDARG);
    EXPECT_EQ(array->get_Element(0, nullptr), E_POINTER);
    EXPECT_EQ(array->get_Count(nullptr), E_POINTER);
    // Unlike Insert, put_Element does not take the count as an index: it replaces and never
    // appends.
    EXPECT_EQ(array->put_Element(2, BstrOwner(u"x")), E_INVALIDARG);
    EXPECT_EQ(array->Remove(2), E_INVALIDARG);
    EXPECT_EQ(array->Remove(-1), E_INVALIDARG);
    ASSERT_EQ(array->put_Element(1, BstrOwner(u"one")), S_OK);
    EXPECT_EQ(TextsOf(array.Get()), (std::vector<std::u16string>{u"t0", u"one"}));
    ASSERT_EQ(array->RemoveAll(), S_OK);
    EXPECT_EQ(TextsOf(array.Get()).size(), 0u);
}

TEST_F(XMLArrayTest, ObjectElementsAreCountedReferences)
{
    auto array = Create<IRVStreetDirectionEventArray>(CLSID_RVStreetDirectionEventArray);
    ComPtr<IRVStreetDirectionEvent> event = NewEvent(Fields(1.0, u"a"));
    ASSERT_EQ(array->Add(event.Get()), S_OK);
    // AddRef returns the new count, which makes it a way to read the count; the Release after it
    // restores the balance.
    EXPECT_EQ(event->AddRef(), 3u) << "the test, the array and this call";
    event->Release();
    ComPtr<IRVStreetDirectionEvent> element;
    ASSERT_EQ(array->get_Element(0, element.Put()), S_OK);
    EXPECT_EQ(element.Get(), event.Get());
    ComPtr<IUnknown> object;
    ASSERT_EQ(array.As<IXMLObjectArrayImpl>()->get_Object(0, object.Put()), S_OK);
    // Comparing raw pointers shows that get_Object hands out the stored object and not a copy or
    // wrapper.
    EXPECT_EQ(object.Get(), static_cast<IUnknown*>(event.Get())) << "the element as it is held";
    EXPECT_EQ(array.As<IXMLObjectArrayImpl>()->get_Object(1, object.Put()), E_INVALIDARG);
    // The refused call leaves the pointer empty although the call before had filled it. This also
    // drops the reference that would disturb the count below.
    EXPECT_FALSE(object);
    // The reference from get_Element must go first; then only the test's own reference and the
    // AddRef below remain, making 2 once the array has let go.
    element.Reset();
    ASSERT_EQ(array->Remove(0), S_OK);
    EXPECT_EQ(event->AddRef(), 2u);
    event->Release();
}

// --- the stream form ---

TEST_F(XMLArrayTest, StreamOfAVersionAboveOneFailsBeforeAnythingElseIsRead)
{
    auto array = Create<IStringArray>(CLSID_RVDirectionsStringTypeArray);
    AddTexts(array.Get(), 0, 1);
    std::vector<std::uint8_t> bytes = TextArrayForm(1, {u"x"});
    // Changes the low byte of the version from 1 to 2; the rest of the form stays valid, so only
    // the version can cause the failure.
    bytes[0] = 2;
    ComPtr<IStream> stream = StreamOn(bytes);
    EXPECT_EQ(array.As<IPersistStream>()->Load(stream.Get()), E_FAIL);
    // Just the two version bytes are consumed, so the count was not looked at.
    EXPECT_EQ(Position(stream.Get()), 2u);
    EXPECT_EQ(TextsOf(array.Get()), Texts(0, 1));
}

TEST_F(XMLArrayTest, DirtyFromEveryChangeUntilAClearingSaveOrALoad)
{
    auto array = Create<IStringArray>(CLSID_RVDirectionsStringTypeArray);
    auto persist = array.As<IPersistStream>();
    EXPECT_EQ(persist->IsDirty(), S_FALSE);
    ASSERT_EQ(array->Add(BstrOwner(u"a")), S_OK);
    EXPECT_EQ(persist->IsDirty(), S_OK);
    ComPtr<IStream> stream = DocumentStream(tovuKovalaVersionCurrent);
    // The second argument of Save says whether the dirty state is cleared; 0 writes a copy and
    // leaves the array dirty.
    ASSERT_EQ(persist->Save(stream.Get(), 0), S_OK);
    EXPECT_EQ(persist->IsDirty(), S_OK) << "a save that does not clear";
    ASSERT_EQ(persist->Save(stream.Get(), 1), S_OK);
    EXPECT_EQ(persist->IsDirty(), S_FALSE);
    // The unary plus turns each lambda into a plain function pointer. Without it the lambdas have
    // different types and the braced list could not be deduced. The order matters, since each
    // change works on what the one before left: b, then c b, then b, then empty.
    for (auto change : {+[](IStringArray* a) { return a->put_Element(0, BstrOwner(u"b")); },
                        +[](IStringArray* a) { return a->Insert(0, BstrOwner(u"c")); },
                        +[](IStringArray* a) { return a->Remove(0); },
                        +[](IStringArray* a) { return a->RemoveAll(); }})
    {
        // Every change starts from a clean array, saved to a throwaway stream, so the dirty state
        // seen afterwards comes from that change alone.
        ASSERT_EQ(persist->Save(DocumentStream(9).Get(), 1), S_OK);
        ASSERT_EQ(change(array.Get()), S_OK);
        EXPECT_EQ(persist->IsDirty(), S_OK);
    }
    // The stream holds two forms from the saves above; the load reads the first one. The array is
    // dirty from RemoveAll at this point, so the load is what cleans it.
    Rewind(stream.Get());
    ASSERT_EQ(persist->Load(stream.Get()), S_OK);
    EXPECT_EQ(persist->IsDirty(), S_FALSE);
    ULARGE_INTEGER size{};
    EXPECT_EQ(persist->GetSizeMax(&size), E_NOTIMPL);
}

TEST_F(XMLArrayTest, LoadIntoAFullArrayReleasesWhatItHeldAndKeepsTheLiveCount)
{
    auto array = Create<IRVStreetDirectionEventArray>(CLSID_RVStreetDirectionEventArray);
    for (double eta : {1.0, 2.0, 3.0})
        ASSERT_EQ(array->Add(NewEvent(Fields(eta, u"x")).Get()), S_OK);
    ComPtr<IStream> stream = DocumentStream(tovuKovalaVersionCurrent);
    ASSERT_EQ(array.As<IPersistStream>()->Save(stream.Get(), 0), S_OK);
    // Taken with the array full: each load creates three events and has to release the three it
    // replaces for the total to come back to this number.
    const std::int32_t live = ModuleObjectCount();
    for (int load = 0; load < 3; ++load)
    {
        Rewind(stream.Get());
        ASSERT_EQ(array.As<IPersistStream>()->Load(stream.Get()), S_OK);
        EXPECT_EQ(ModuleObjectCount(), live);
    }
    EXPECT_EQ(CountOf(array.Get()), 3);
    const std::int32_t withArray = ModuleObjectCount();
    array.Reset();
    EXPECT_EQ(ModuleObjectCount(), withArray - 4) << "the array and its three events";
}

TEST_F(XMLArrayTest, CountsTheStreamCannotHoldFailWithoutAllocating)
{
    // A negative count, the largest one, and one that is only slightly too high. For 4 texts at
    // least 16 bytes of lengths are needed, but the two texts that follow take 12.
    const std::int32_t counts[] = {-1, std::numeric_limits<std::int32_t>::max(), 4};
    for (std::int32_t count : counts)
    {
        SCOPED_TRACE(count);
        Made<TestHeapTextArray> array;
        AddTexts(array.Get(), 0, 2);
        // Taken after the array has its own buffer and texts, so a difference can only come from
        // the load.
        const int allocations = g_allocations;
        ComPtr<IStream> stream = StreamOn(TextArrayForm(count, {u"a", u"b"}));
        EXPECT_EQ(array.As<IPersistStream>()->Load(stream.Get()), E_FAIL);
        EXPECT_EQ(g_allocations, allocations) << "nothing reserved";
        // Two bytes of version and four of count.
        EXPECT_EQ(Position(stream.Get()), 6u) << "nothing read past the count";
        EXPECT_EQ(TextsOf(array.Get()), Texts(0, 2));
        EXPECT_EQ((*array).Capacity(), 8);
        // Still dirty from AddTexts: a load that fails does not clear the state, as one that
        // succeeds does.
        EXPECT_EQ(array.As<IPersistStream>()->IsDirty(), S_OK);
    }
    // Objects take at least their class id: two of them need 32 bytes.
    auto events = Create<IPersistStream>(CLSID_RVStreetDirectionEventArray);
    std::vector<std::uint8_t> bytes = {1, 0, 2, 0, 0, 0};
    // One byte short of the 32, the closest count that still has to be refused.
    bytes.resize(bytes.size() + 31);
    EXPECT_EQ(events->Load(StreamOn(bytes).Get()), E_FAIL);
}

TEST_F(XMLArrayTest, AFailingReadLeavesTheArrayAsItWas)
{
    auto array = Create<IStringArray>(CLSID_RVDirectionsStringTypeArray);
    AddTexts(array.Get(), 0, 2);
    // Makes the array clean, so the check after the failure shows that a failed load does not mark
    // it dirty.
    ASSERT_EQ(array.As<IPersistStream>()->Save(DocumentStream(9).Get(), 1), S_OK);
    // A stream that ends inside its third text.
    std::vector<std::uint8_t> bytes = TextArrayForm(3, {u"x", u"y", u"zz"});
    // "zz" announces four bytes and only three are left. The count of 3 is plausible for the bytes
    // that follow, so the failure comes in the middle of reading and not at the count check.
    bytes.pop_back();
    EXPECT_EQ(array.As<IPersistStream>()->Load(StreamOn(bytes).Get()), E_FAIL);
    EXPECT_EQ(TextsOf(array.Get()), Texts(0, 2));
    EXPECT_EQ(array.As<IPersistStream>()->IsDirty(), S_FALSE);

    // Events: the objects read before the failure are released again.
    auto events = Create<IRVStreetDirectionEventArray>(CLSID_RVStreetDirectionEventArray);
    ASSERT_EQ(events->Add(NewEvent(Fields(7.0, u"kept")).Get()), S_OK);
    auto source = Create<IRVStreetDirectionEventArray>(CLSID_RVStreetDirectionEventArray);
    for (double eta : {1.0, 2.0})
        ASSERT_EQ(source->Add(NewEvent(Fields(eta, u"x")).Get()), S_OK);
    ComPtr<IStream> stream = DocumentStream(9);
    ASSERT_EQ(source.As<IPersistStream>()->Save(stream.Get(), 0), S_OK);
    source.Reset();
    std::vector<std::uint8_t> saved = Bytes(stream.Get());
    // The cut falls in the second event, after the first has been read, so there is a finished
    // object to release.
    saved.resize(saved.size() - 3);
    // Taken after the source and its events are gone; the only events that could change it are
    // those the load creates.
    const std::int32_t live = ModuleObjectCount();
    EXPECT_EQ(events.As<IPersistStream>()->Load(StreamOn(saved).Get()), STG_E_READFAULT);
    EXPECT_EQ(ModuleObjectCount(), live);
    ComPtr<IRVStreetDirectionEvent> kept;
    ASSERT_EQ(events->get_Element(0, kept.Put()), S_OK);
    // The value shows that the held event is the one from before, which the count alone would not.
    EXPECT_EQ(FieldsOf(kept.Get()).eta, 7.0);
    EXPECT_EQ(CountOf(events.Get()), 1);
}

TEST_F(XMLArrayTest, AnInsertTheHeapRefusesAnswersOutOfMemoryAndKeepsNothing)
{
    Made<TestHeapEventArray> array;
    // Eight elements fill the initial slots exactly, so the next insert has to ask the heap.
    for (int i = 0; i < 8; ++i)
        ASSERT_EQ(array->Add(NewEvent(Fields(i, u"x")).Get()), S_OK);
    ComPtr<IRVStreetDirectionEvent> ninth = NewEvent(Fields(9, u"ninth"));
    {
        // The refusal ends with this block, before the checks and clean-up that follow.
        Refusing refusing;
        EXPECT_EQ(array->Add(ninth.Get()), E_OUTOFMEMORY);
        // An insert in the middle has to fail before it moves anything, or the elements from index
        // 3 on would be disturbed.
        EXPECT_EQ(array->Insert(3, ninth.Get()), E_OUTOFMEMORY);
    }
    EXPECT_EQ(CountOf(array.Get()), 8);
    // Only the test's reference and this call's count: neither failed insert kept one.
    EXPECT_EQ(ninth->AddRef(), 2u) << "no copy kept";
    ninth->Release();

    // The readers answer it, and the array stays as it was.
    auto source = Create<IRVStreetDirectionEventArray>(CLSID_RVStreetDirectionEventArray);
    ASSERT_EQ(source->Add(ninth.Get()), S_OK);
    ComPtr<IStream> stream = DocumentStream(9);
    ASSERT_EQ(source.As<IPersistStream>()->Save(stream.Get(), 0), S_OK);
    Rewind(stream.Get());
    const std::int32_t live = ModuleObjectCount();
    {
        Refusing refusing;
        // The form itself is good and its count fits, so the heap is the only reason to fail.
        EXPECT_EQ(array.As<IPersistStream>()->Load(stream.Get()), E_OUTOFMEMORY);
    }
    EXPECT_EQ(ModuleObjectCount(), live);
    EXPECT_EQ(CountOf(array.Get()), 8);
}

TEST_F(XMLArrayTest, NullElementsAreRefused)
{
    auto array = Create<IRVStreetDirectionEventArray>(CLSID_RVStreetDirectionEventArray);
    EXPECT_EQ(array->Add(nullptr), E_POINTER);
    EXPECT_EQ(array->Insert(0, nullptr), E_POINTER);
    EXPECT_EQ(array->Insert(-1, nullptr), E_POINTER);
    EXPECT_EQ(CountOf(array.Get()), 0);
    // A refused element changes nothing, so the array stays clean.
    EXPECT_EQ(array.As<IPersistStream>()->IsDirty(), S_FALSE);
    // A stored null object is no element either.
    std::vector<std::uint8_t> bytes = {1, 0, 1, 0, 0, 0};
    // Sixteen bytes are the least one object can take, so the count passes and the null element
    // itself is what gets refused.
    bytes.resize(bytes.size() + 16); // GUID_NULL
    EXPECT_EQ(array.As<IPersistStream>()->Load(StreamOn(bytes).Get()), E_FAIL);
    // A null text is a text: kept as it is.
    auto texts = Create<IStringArray>(CLSID_RVDirectionsStringTypeArray);
    ASSERT_EQ(texts->Add(nullptr), S_OK);
    BSTR text = reinterpret_cast<BSTR>(0x1);
    // Success with a null result, unlike the refused index, where null comes with E_INVALIDARG.
    ASSERT_EQ(texts->get_Element(0, &text), S_OK);
    EXPECT_EQ(text, nullptr);
}

// --- XML ---

TEST_F(XMLArrayTest, AnEmptyObjectArrayWritesItsTypeOnly)
{
    auto array = Create<IUnknown>(CLSID_RVStreetDirectionEventArray);
    const std::u16string xml = comtest::WriteXml(array.Get(), c_xml_ns_tovu);
    EXPECT_NE(xml.find(u"xsi:type=\"typens:ArrayOfRVStreetDirectionEvent\""), std::u16string::npos)
        << std::string(xml.begin(), xml.end());
    // The opening bracket is part of the search, so the type name, where the same word follows
    // "ArrayOf", does not match.
    EXPECT_EQ(xml.find(u"<RVStreetDirectionEvent"), std::u16string::npos);
    auto read =
        comtest::ReadXml<IRVStreetDirectionEventArray>(xml, u"ArrayOfRVStreetDirectionEvent");
    EXPECT_EQ(CountOf(read.Get()), 0);
}

TEST_F(XMLArrayTest, ADocumentWithABadElementLeavesTheArrayAsItWas)
{
    auto array = Create<IRVStreetDirectionEventArray>(CLSID_RVStreetDirectionEventArray);
    ASSERT_EQ(array->Add(NewEvent(Fields(3.0, u"kept")).Get()), S_OK);
    auto source = Create<IRVStreetDirectionEventArray>(CLSID_RVStreetDirectionEventArray);
    ASSERT_EQ(source->Add(NewEvent(Fields(1.0, u"a")).Get()), S_OK);
    ASSERT_EQ(source->Add(NewEvent(Fields(2.0, u"b")).Get()), S_OK);
    const std::u16string good = comtest::WriteXml(source.Get(), c_xml_ns_tovu);
    const std::int32_t live = ModuleObjectCount();
    // The second event's arrival is no date; an element of nil is no event.
    std::u16string badValue = good;
    // Searching from the end finds the second event. The first stays valid and is read before the
    // failure, which gives the live count something to catch.
    const std::size_t second = badValue.rfind(u"<ETA>");
    // Puts text in front of the number, so the value begins with "soon" and cannot be converted.
    badValue.replace(second, 5, u"<ETA>soon");
    std::u16string nil = good;
    const std::size_t last = nil.rfind(u"<RVStreetDirectionEvent");
    // Cuts from the last opening tag through its closing tag, whose length is the 25, and puts the
    // nil element in its place.
    nil.replace(last, nil.find(u"</RVStreetDirectionEvent>", last) + 25 - last,
                u"<RVStreetDirectionEvent xsi:nil=\"true\"/>");
    for (const std::u16string& xml : {badValue, nil})
    {
        EXPECT_TRUE(FAILED(DeserializeInto(array.Get(), xml)));
        EXPECT_EQ(ModuleObjectCount(), live);
        EXPECT_EQ(CountOf(array.Get()), 1);
    }
    ASSERT_EQ(DeserializeInto(array.Get(), good), S_OK);
    // Two and not three: a successful read replaces the held event and does not append to it.
    EXPECT_EQ(CountOf(array.Get()), 2);
}

// --- JSON ---

TEST_F(XMLArrayTest, JsonHasTheElementsThatWriteThemselvesAndReadsThemBack)
{
    rovadel::test::ScopedJsonEventType jsonType;
    auto array = Create<IRVStreetDirectionEventArray>(CLSID_RVStreetDirectionEventArray);
    auto first = Create<IRVStreetDirectionEventImpl>(rovadel::test::kClsidJsonEvent);
    first->put_ETA(2.5);
    first->AddString(BstrOwner(u"Turn \"left\""), tovuDSTGeneral);
    first->AddString(BstrOwner(u"Main St"), tovuDSTStreetName);
    auto second = Create<IRVStreetDirectionEventImpl>(rovadel::test::kClsidJsonEvent);
    second->put_ETA(3.0);
    ASSERT_EQ(array->Add(first.As<IRVStreetDirectionEvent>().Get()), S_OK);
    // This event lacks the JSON interface. The writer passes over it without an error, so three
    // elements go in and two come out.
    ASSERT_EQ(array->Add(NewEvent(Fields(9.0, u"no JSON face")).Get()), S_OK);
    ASSERT_EQ(array->Add(second.As<IRVStreetDirectionEvent>().Get()), S_OK);

    auto writer = Create<rovadel::host::IJSONWriter2>(rovadel::host::ids::CLSID_JsonWriter);
    ASSERT_EQ(writer->WriteArray(nullptr, array.Get()), S_OK);
    BSTR written = nullptr;
    ASSERT_EQ(writer->get_Text(&written), S_OK);
    const std::u16string text = TakeText(written);
    // Quotes inside a text are escaped, 3.0 is written without a fraction, and the types stand in
    // a second list matched to the strings by position: "Main St" goes with 12. An event without
    // strings still writes both lists.
    EXPECT_EQ(text, u"[{\"ETA\":2.5,\"Strings\":[\"Turn \\\"left\\\"\",\"Main St\"],"
                    u"\"StringTypes\":[0,12]},{\"ETA\":3,\"Strings\":[],\"StringTypes\":[]}]");

    auto reader = Create<rovadel::host::IJSONReader>(rovadel::host::ids::CLSID_JsonReader);
    ASSERT_EQ(reader->ReadFromText(BstrOwner(text)), S_OK);
    auto copy = Create<IRVStreetDirectionEventArray>(CLSID_RVStreetDirectionEventArray);
    ASSERT_EQ(copy.As<rovadel::host::IJSONArraySerialize>()->ReadArray(reader.Get()), S_OK);
    ASSERT_EQ(CountOf(copy.Get()), 2);
    ComPtr<IRVStreetDirectionEvent> event;
    ASSERT_EQ(copy->get_Element(0, event.Put()), S_OK);
    comtest::ExpectEqual(FieldsOf(event.Get()),
                         FieldsOf(first.As<IRVStreetDirectionEvent>().Get()));
    // A JSON read counts as a change, unlike a stream load, which leaves the array clean.
    EXPECT_EQ(copy.As<IPersistStream>()->IsDirty(), S_OK);

    // An element that is no object fails the read and keeps what the array held.
    ASSERT_EQ(reader->ReadFromText(BstrOwner(u"[{\"ETA\":1,\"Strings\":[],\"StringTypes\":[]},4]")),
              S_OK);
    // The first element is a good event and is read before the 4 fails, yet it does not show up in
    // the array.
    EXPECT_EQ(copy.As<rovadel::host::IJSONArraySerialize>()->ReadArray(reader.Get()), E_FAIL);
    EXPECT_EQ(CountOf(copy.Get()), 2);
    // A value that is no array is no list of events.
    ASSERT_EQ(reader->ReadFromText(BstrOwner(u"{\"ETA\":1,\"Strings\":[],\"StringTypes\":[]}")),
              S_OK);
    EXPECT_EQ(copy.As<rovadel::host::IJSONArraySerialize>()->ReadArray(reader.Get()),
              DISP_E_TYPEMISMATCH);
    EXPECT_EQ(CountOf(copy.Get()), 2);
}

TEST_F(XMLArrayTest, TextsHaveNoJsonFormOnceAnElementIsInvolved)
{
    auto texts = Create<rovadel::host::IJSONArraySerialize>(CLSID_RVDirectionsStringTypeArray);
    auto writer = Create<rovadel::host::IJSONWriter2>(rovadel::host::ids::CLSID_JsonWriter);
    auto reader = Create<rovadel::host::IJSONReader>(rovadel::host::ids::CLSID_JsonReader);
    ASSERT_EQ(reader->ReadFromText(BstrOwner(u"[]")), S_OK);
    // With no element to convert, both directions succeed; E_NOTIMPL appears only when a text
    // would have to be written or read.
    EXPECT_EQ(texts->WriteArray(writer.Get()), S_OK);
    EXPECT_EQ(texts->ReadArray(reader.Get()), S_OK);
    ASSERT_EQ(texts.As<IStringArray>()->Add(BstrOwner(u"tovuDSTDepart")), S_OK);
    EXPECT_EQ(texts->WriteArray(writer.Get()), E_NOTIMPL);
    ASSERT_EQ(reader->ReadFromText(BstrOwner(u"[\"tovuDSTDepart\"]")), S_OK);
    EXPECT_EQ(texts->ReadArray(reader.Get()), E_NOTIMPL);
    // The refused read keeps the text that was added above.
    EXPECT_EQ(CountOf(texts.Get()), 1);
    EXPECT_EQ(texts->WriteArray(nullptr), E_POINTER);
    EXPECT_EQ(texts->ReadArray(nullptr), E_POINTER);
}
