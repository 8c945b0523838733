// Stream forms of the host's arrays and geometry, through SaveObject and LoadObject.

#include "host/SerializationIds.h"
#include "host/ValueArrays.h"
#include "host/geometry/Envelope.h"
#include "host/geometry/GeometryFactory.h"
#include "host/geometry/Point.h"
#include "host/geometry/SpatialReferenceFactory.h"
#include "host/solver/TraversalResult.h"
#include "platform/com/AutomationOwners.h"
#include "platform/com/ClassFactory.h"
#include "platform/com/Stream.h"
#include "platform/qm/Stream.h"

#include <cmath>
#include <gtest/gtest.h>
#include <vector>

namespace rovadel::host::test
{
namespace
{
using com::BstrOwner;

// Checks the binary stream forms of host objects by saving them, loading them back and comparing
// fields or raw bytes. Objects are made through the class factory from their class id, and their
// bytes go either to a document stream or to a memory stream filled by hand with damaged input. A
// stream has one position, so a test that reads back what it wrote must rewind first and load in
// the order of saving. The last tests leave streams aside and check index limits of the arrays and
// name lookup in the property set.
template <class I> ComPtr<I> Create(REFCLSID clsid)
{
    ComPtr<I> object;
    EXPECT_EQ(S_OK, QmCreateInstance(clsid, nullptr, CLSCTX_ALL, IidOf<I>(), object.PutVoid()));
    return object;
}

ComPtr<IStream> NewStream()
{
    ComPtr<IStream> stream;
    EXPECT_EQ(S_OK, QmCreateDocumentStream(tovuKovalaVersionCurrent, stream.Put()));
    return stream;
}

ComPtr<IStream> StreamOf(const std::vector<std::uint8_t>& bytes)
{
    ComPtr<IStream> stream;
    EXPECT_EQ(S_OK, com::CreateMemoryStreamOn(bytes.data(), bytes.size(), stream.Put()));
    return stream;
}

// ASSERT_EQ needs a void function and leaves just this helper, so after a failed seek the calling
// test still runs on.
void Rewind(IStream* stream)
{
    ASSERT_EQ(S_OK, stream->Seek(LARGE_INTEGER{0}, STREAM_SEEK_SET, nullptr));
}

TEST(StreamForms, APointAnEmptyEnvelopeAndAStringArrayInOneStreamAndBack)
{
    ComPtr<ISpatialReference> reference;
    ASSERT_EQ(S_OK, CreateSpatialReferenceFromEpsg(3857, reference.Put()));
    // The M domain is set apart from the EPSG code, so reading it back shows that the reference
    // carries its own settings through the stream and not the factory code alone.
    ASSERT_EQ(S_OK, reference->SetMDomain(0, 1000));
    ComPtr<IPoint> point = NewPoint(12.5, -3.25);
    point->put_M(7);
    point.As<IMAware>()->put_MAware(VARIANT_TRUE);
    point->putref_SpatialReference(reference.Get());
    ComPtr<IEnvelope> envelope = NewEnvelope();
    ComPtr<IStringArray> strings = Create<IStringArray>(ids::CLSID_StringArray);
    strings->Add(BstrOwner(u"Main Street"));
    strings->Add(BstrOwner(u""));
    // Four UTF-16 units: one for U+00C5, one for the space and a surrogate pair for U+1F697.
    // Together with the empty string before it, this covers lengths that differ from the number of
    // visible characters.
    strings->Add(BstrOwner(u"\u00c5 \U0001F697"));

    ComPtr<IStream> stream = NewStream();
    ASSERT_EQ(S_OK, SaveObject(point.Get(), stream.Get(), 1));
    ASSERT_EQ(S_OK, SaveObject(envelope.Get(), stream.Get(), 1));
    ASSERT_EQ(S_OK, SaveObject(strings.Get(), stream.Get(), 1));
    Rewind(stream.Get());

    ComPtr<IPoint> pointBack;
    ASSERT_EQ(S_OK, LoadObject(pointBack.Put(), stream.Get()));
    double x = 0, y = 0, m = 0;
    pointBack->QueryCoords(&x, &y);
    pointBack->get_M(&m);
    EXPECT_EQ(12.5, x);
    EXPECT_EQ(-3.25, y);
    EXPECT_EQ(7, m);
    VARIANT_BOOL aware = VARIANT_FALSE;
    pointBack.As<IMAware>()->get_MAware(&aware);
    EXPECT_EQ(VARIANT_TRUE, aware);
    ComPtr<ISpatialReference> referenceBack;
    ASSERT_EQ(S_OK, pointBack->get_SpatialReference(referenceBack.Put()));
    ASSERT_TRUE(referenceBack);
    std::int32_t code = 0;
    referenceBack->get_FactoryCode(&code);
    EXPECT_EQ(3857, code);
    double mmin = 0, mmax = 0;
    referenceBack->GetMDomain(&mmin, &mmax);
    EXPECT_EQ(0, mmin);
    EXPECT_EQ(1000, mmax);

    ComPtr<IEnvelope> envelopeBack;
    ASSERT_EQ(S_OK, LoadObject(envelopeBack.Put(), stream.Get()));
    // Starts as VARIANT_FALSE so that the expected VARIANT_TRUE must come from the loaded
    // envelope.
    VARIANT_BOOL empty = VARIANT_FALSE;
    envelopeBack->get_IsEmpty(&empty);
    EXPECT_EQ(VARIANT_TRUE, empty);

    ComPtr<IStringArray> stringsBack;
    ASSERT_EQ(S_OK, LoadObject(stringsBack.Put(), stream.Get()));
    std::int32_t count = 0;
    stringsBack->get_Count(&count);
    ASSERT_EQ(3, count);
    BstrOwner text;
    stringsBack->get_Element(2, text.Put());
    EXPECT_EQ(u"\u00c5 \U0001F697", text.View());
    // Reads the empty string into the owner that held a longer one, so remains of the former text
    // would show.
    stringsBack->get_Element(1, text.Put());
    EXPECT_EQ(u"", text.View());
}

TEST(StreamForms, TheIntegerArrayIsVersionCountThenValues)
{
    ComPtr<IIntegerArray> numbers = Create<IIntegerArray>(ids::CLSID_IntegerArray);
    numbers->Add(5);
    numbers->Add(-1);
    ComPtr<IPersistStream> persist = numbers.As<IPersistStream>();
    ComPtr<IStream> stream = NewStream();
    // The second argument asks Save to clear the dirty flag; the S_FALSE from IsDirty below
    // depends on it.
    ASSERT_EQ(S_OK, numbers.As<IPersistStream>()->Save(stream.Get(), 1));
    // Little endian, 14 bytes: version 1 in two bytes, count 2 in four, then 5 and -1 in four
    // bytes each, -1 being FF FF FF FF.
    const std::vector<std::uint8_t> expected = {1, 0, 2, 0,    0,    0,    5,
                                                0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF};
    EXPECT_EQ(expected, com::StreamBytes(stream.Get()));
    EXPECT_EQ(S_FALSE, persist->IsDirty());
    numbers->Add(3);
    // S_OK means dirty and S_FALSE means unchanged, so the two results must be compared exactly;
    // SUCCEEDED would accept both.
    EXPECT_EQ(S_OK, persist->IsDirty());
}

TEST(StreamForms, TruncatedStreamsAndOversizedCountsFailCleanly)
{
    struct Case
    {
        const char* what;
        CLSID clsid;
        std::vector<std::uint8_t> bytes;
    };
    // Each entry breaks one thing. The first announces 0x7FFFFFFF values and carries one; the
    // second has count -1; the third announces two values but ends two bytes into the second. The
    // string entry gives a length of 0xFFFF with two bytes left.
    const Case cases[] = {
        {"count beyond the stream",
         ids::CLSID_IntegerArray,
         {1, 0, 0xFF, 0xFF, 0xFF, 0x7F, 1, 0, 0, 0}},
        {"negative count", ids::CLSID_IntegerArray, {1, 0, 0xFF, 0xFF, 0xFF, 0xFF}},
        {"last value cut", ids::CLSID_IntegerArray, {1, 0, 2, 0, 0, 0, 5, 0, 0, 0, 1, 0}},
        {"count cut", ids::CLSID_StringArray, {1, 0, 2}},
        {"string length beyond the stream",
         ids::CLSID_StringArray,
         {1, 0, 1, 0, 0, 0, 0xFF, 0xFF, 0, 0, 'a', 0}},
        {"version other than 1", ids::CLSID_StringArray, {2, 0, 0, 0, 0, 0}},
        {"point cut", ids::CLSID_Point, {1, 0, 0, 0, 0, 0, 0, 0, 0, 0xF8}},
        {"envelope without its reference", ids::CLSID_Envelope,
         std::vector<std::uint8_t>(3 + 64, 0)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        ComPtr<IPersistStream> object = Create<IPersistStream>(c.clsid);
        ComPtr<IStream> stream = StreamOf(c.bytes);
        // Any failure code will do, but S_FALSE would not, since it counts as success.
        EXPECT_TRUE(FAILED(object->Load(stream.Get())));
    }
    // A failed load leaves the array as it was.
    ComPtr<IIntegerArray> numbers = Create<IIntegerArray>(ids::CLSID_IntegerArray);
    numbers->Add(9);
    // Version, count 3 and a first value are readable, but two values are missing. The count must
    // still be 1, from the Add above.
    ComPtr<IStream> stream = StreamOf({1, 0, 3, 0, 0, 0, 1, 0, 0, 0});
    EXPECT_TRUE(FAILED(numbers.As<IPersistStream>()->Load(stream.Get())));
    std::int32_t count = 0;
    numbers->get_Count(&count);
    EXPECT_EQ(1, count);
}

TEST(StreamForms, ArraysCheckTheirIndices)
{
    ComPtr<IStringArray> strings = Create<IStringArray>(ids::CLSID_StringArray);
    // Index -1 is accepted, here on an empty array. Inserting "a" at 0 then moves "b" to index 1,
    // where it is read below.
    EXPECT_EQ(S_OK, strings->Insert(-1, BstrOwner(u"b")));
    EXPECT_EQ(S_OK, strings->Insert(0, BstrOwner(u"a")));
    // With two elements, 3 lies past the end even for an insertion, while 2 is already out of
    // range for put_Element and get_Element.
    EXPECT_EQ(E_INVALIDARG, strings->Insert(3, BstrOwner(u"c")));
    EXPECT_EQ(E_INVALIDARG, strings->put_Element(2, BstrOwner(u"c")));
    BstrOwner text;
    EXPECT_EQ(E_INVALIDARG, strings->get_Element(2, text.Put()));
    EXPECT_EQ(S_OK, strings->get_Element(1, text.Put()));
    EXPECT_EQ(u"b", text.View());
    EXPECT_EQ(S_OK, strings->Remove(0));
    EXPECT_EQ(S_OK, strings->RemoveAll());
    // Starts at -1 so that the expected 0 has to be written by get_Count.
    std::int32_t count = -1;
    strings->get_Count(&count);
    EXPECT_EQ(0, count);
}

TEST(StreamForms, ThePropertySetIsCreatable)
{
    ComPtr<IPropertySet> properties = Create<IPropertySet>(ids::CLSID_PropertySet);
    ASSERT_TRUE(properties);
    // Only vt and boolVal are filled in; a VT_BOOL owns no memory, so the variant needs no
    // clearing afterwards.
    VARIANT value;
    value.vt = VT_BOOL;
    value.boolVal = VARIANT_TRUE;
    EXPECT_EQ(S_OK, properties->SetProperty(BstrOwner(u"returnZ"), value));
    com::VariantOwner back;
    // The name is asked for in another case than it was set in: property names match without
    // regard to case.
    EXPECT_EQ(S_OK, properties->GetProperty(BstrOwner(u"RETURNZ"), back.Put()));
    EXPECT_EQ(VT_BOOL, back->vt);
}
} // namespace
} // namespace rovadel::host::test
