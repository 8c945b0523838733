// Host values into typed values: the conversion by field type and the reuse of value holders.

#include "CRDataTypeCache.h"
#include "CVariant2RDataType.h"
#include "core/CDFieldType.h"
#include "core/CRDataType.h"
#include "platform/com/Automation.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <optional>
#include <string>

namespace
{
enum class Kind
{
    Int32,
    Float64,
    String,
    Shape
};

// Creates a new field type through the factory for its kind; the tests need only its Accept, which
// selects the conversion.
CMyUnkPtr<CDFieldType> FieldOf(Kind kind)
{
    CMyUnkPtr<CDFieldType> type;
    switch (kind)
    {
    case Kind::Int32:
        CINT32FFact().Create(type);
        break;
    case Kind::Float64:
        CFLOAT64FFact().Create(type);
        break;
    case Kind::String:
        CStringFFact().Create(type);
        break;
    case Kind::Shape:
        CShpF64FFact().Create(type);
        break;
    }
    return type;
}

// What a converted value reads as.
struct Read
{
    bool converted = false;
    bool isNull = false;
    std::uint32_t typeId = 0;
    double number = 0;
    std::u16string text;
};

// Runs one conversion and reads the outcome into plain fields, so that cases can be compared
// without knowing the value classes.
Read Convert(CRDataTypeCache& cache, Kind kind, const VARIANT& variant)
{
    CMyUnkPtr<CRDataType> value;
    // The conversion keeps its target by reference: value is filled during Accept and must be read
    // only after it.
    CVariant2RDataType conversion(variant, value, cache);
    // Accept answers 1 even where the conversion yields nothing; GetResult is what tells the two
    // apart.
    EXPECT_EQ(FieldOf(kind)->Accept(&conversion), 1);
    Read read;
    read.converted = conversion.GetResult() == 1;
    // Without a result there may be no value object, so nothing below may touch it.
    if (!read.converted)
        return read;
    read.isNull = value->IsNull() != 0;
    // The type id comes from the value, not from the requested kind, so a conversion to the wrong
    // type shows up, and each cast below matches the real class.
    read.typeId = value->GetTypeId();
    if (read.typeId == kRDTypeINT32)
        read.number = static_cast<CRINT32Type*>(value.Get())->GetValue();
    else if (read.typeId == kRDTypeFLOAT64)
        read.number = static_cast<CRFLOAT64Type*>(value.Get())->GetValue();
    else if (read.typeId == kRDTypeString)
    {
        const char16_t* text = nullptr;
        static_cast<CRStringType*>(value.Get())->GetValue(text);
        read.text = text;
    }
    return read;
}

// VariantInit comes first, as it sets the tag to VT_EMPTY; the caller then fills in the payload
// that fits the tag. VT_EMPTY and VT_NULL need none.
VARIANT Tagged(VARTYPE vt)
{
    VARIANT v;
    VariantInit(&v);
    v.vt = vt;
    return v;
}

class FieldValues : public testing::Test
{
  protected:
    FieldValues() { CreateDataTypeCache(cache); }
    CMyUnkPtr<CRDataTypeCache> cache;
};
} // namespace

TEST_F(FieldValues, VariantsConvertByFieldType)
{
    VARIANT bstrPadded = Tagged(VT_BSTR);
    bstrPadded.bstrVal = SysAllocString(u"abc  ");
    VARIANT bstrEmpty = Tagged(VT_BSTR);
    bstrEmpty.bstrVal = SysAllocString(u"");
    // Together with the empty text this fixes the order of steps: the test for null looks at the
    // text before trimming. Three blanks are trimmed to an empty text but are not null.
    VARIANT bstrBlanks = Tagged(VT_BSTR);
    bstrBlanks.bstrVal = SysAllocString(u"   ");
    VARIANT bstrNone = Tagged(VT_BSTR);
    bstrNone.bstrVal = nullptr;
    VARIANT i2 = Tagged(VT_I2);
    // Negative on purpose: read as an unsigned 16-bit number, it would come out as 65531.
    i2.iVal = -5;
    VARIANT i4 = Tagged(VT_I4);
    // Too large for 16 bits; keeping only the low half would give 4464.
    i4.lVal = 70000;
    VARIANT r4 = Tagged(VT_R4);
    // 2.5 and -0.125 are exact in binary, so the results can be compared with EXPECT_EQ rather
    // than a tolerance.
    r4.fltVal = 2.5f;
    VARIANT r8 = Tagged(VT_R8);
    r8.dblVal = -0.125;
    VARIANT date = Tagged(VT_DATE);
    date.date = 45000.5;
    const VARIANT empty = Tagged(VT_EMPTY);
    const VARIANT null = Tagged(VT_NULL);

    struct Case
    {
        const char* name;
        Kind kind;
        const VARIANT* variant;
        std::optional<Read> expected; // none: no value
    } cases[] = {
        {"text loses its trailing blanks", Kind::String, &bstrPadded,
         Read{true, false, kRDTypeString, 0, u"abc"}},
        {"empty text is the null String", Kind::String, &bstrEmpty,
         Read{true, true, kRDTypeString, 0, u""}},
        {"a null BSTR is the null String", Kind::String, &bstrNone,
         Read{true, true, kRDTypeString, 0, u""}},
        {"blanks only give an empty String that is not null", Kind::String, &bstrBlanks,
         Read{true, false, kRDTypeString, 0, u""}},
        {"VT_I2 is sign-extended", Kind::Int32, &i2, Read{true, false, kRDTypeINT32, -5, u""}},
        {"VT_I4 on INT32", Kind::Int32, &i4, Read{true, false, kRDTypeINT32, 70000, u""}},
        {"VT_R4 on INT32 gives no value", Kind::Int32, &r4, std::nullopt},
        {"VT_I4 on FLOAT64 gives no value", Kind::Float64, &i4, std::nullopt},
        {"VT_R4 on FLOAT64 is widened", Kind::Float64, &r4,
         Read{true, false, kRDTypeFLOAT64, 2.5, u""}},
        {"VT_R8 on FLOAT64", Kind::Float64, &r8, Read{true, false, kRDTypeFLOAT64, -0.125, u""}},
        {"a date on a String field gives no value", Kind::String, &date, std::nullopt},
        {"VT_NULL on INT32 is the null INT32", Kind::Int32, &null,
         Read{true, true, kRDTypeINT32, 0, u""}},
        {"VT_EMPTY on FLOAT64 is the null FLOAT64", Kind::Float64, &empty,
         Read{true, true, kRDTypeFLOAT64, 0, u""}},
        {"shape fields are not converted", Kind::Shape, &i4, std::nullopt},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const Read got = Convert(*cache, c.kind, *c.variant);
        ASSERT_EQ(got.converted, c.expected.has_value());
        if (!c.expected)
            continue;
        EXPECT_EQ(got.isNull, c.expected->isNull);
        EXPECT_EQ(got.typeId, c.expected->typeId);
        EXPECT_EQ(got.number, c.expected->number);
        EXPECT_EQ(got.text, c.expected->text);
    }
    // Only these three own an allocated string; the others hold plain numbers, a null pointer or
    // nothing.
    VariantClear(&bstrPadded);
    VariantClear(&bstrEmpty);
    VariantClear(&bstrBlanks);
}

TEST_F(FieldValues, HeldValuesAreNeverOverwrittenAndReleasedHoldersAreReused)
{
    CMyUnkPtr<CRDataType> first;
    CMyUnkPtr<CRDataType> second;
    ASSERT_EQ(cache->MakeInt32(1, first), 1);
    ASSERT_EQ(cache->MakeInt32(2, second), 1);
    // While both values are held, the second request needs a holder of its own, otherwise the
    // first would change to 2.
    EXPECT_NE(first.Get(), second.Get());
    EXPECT_EQ(static_cast<CRINT32Type*>(first.Get())->GetValue(), 1);
    EXPECT_EQ(static_cast<CRINT32Type*>(second.Get())->GetValue(), 2);

    // A bare address for comparing later; it holds no reference and so does not keep the holder in
    // use.
    CRDataType* const holder = first.Get();
    first.Release();
    second.Release();
    CMyUnkPtr<CRDataType> third;
    ASSERT_EQ(cache->MakeInt32(3, third), 1);
    // Both holders are free by now, and the one made first is taken.
    EXPECT_EQ(third.Get(), holder);
    // Reading into the pair that holds the holder reuses it too.
    ASSERT_EQ(cache->MakeInt32(4, third), 1);
    EXPECT_EQ(third.Get(), holder);
    EXPECT_EQ(static_cast<CRINT32Type*>(third.Get())->GetValue(), 4);
}

TEST_F(FieldValues, HeldStringSurvivesLaterTextReads)
{
    CMyUnkPtr<CRDataType> kept;
    ASSERT_EQ(cache->MakeString(u"Main Street", kept), 1);
    CMyUnkPtr<CRDataType> other;
    // The same pointer receives each text in turn, so its former holder can be used again, while
    // the one behind kept must be passed over.
    for (const char16_t* text : {u"Ramp", u"", u"  ", u"Harbour Road "})
        ASSERT_EQ(cache->MakeString(text, other), 1);
    CMyUnkPtr<CRDataType> number;
    ASSERT_EQ(cache->MakeFloat64(1.5, number), 1);
    const char16_t* text = nullptr;
    ASSERT_EQ(static_cast<CRStringType*>(kept.Get())->GetValue(text), 1);
    // Copied into strings because comparing the bare pointers would compare addresses, not text.
    EXPECT_EQ(std::u16string(text), u"Main Street");
    ASSERT_EQ(static_cast<CRStringType*>(other.Get())->GetValue(text), 1);
    EXPECT_EQ(std::u16string(text), u"Harbour Road");
}

TEST_F(FieldValues, HandedOutValuesKeepTheCacheAlive)
{
    CMyUnkPtr<CRDataType> value;
    CMyUnkPtr<CRDataType> null;
    ASSERT_EQ(cache->MakeString(u"kept", value), 1);
    cache->GetNullInt32(null);
    EXPECT_EQ(null->IsNull(), 1);
    // Drops the fixture's reference while both values are still held; whatever they need from the
    // cache has to stay until they are released.
    cache.Release();
    const char16_t* text = nullptr;
    ASSERT_EQ(static_cast<CRStringType*>(value.Get())->GetValue(text), 1);
    EXPECT_EQ(std::u16string(text), u"kept");
    EXPECT_EQ(null->IsNull(), 1);
}
