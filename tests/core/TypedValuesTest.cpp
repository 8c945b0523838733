/*
 * Checks reference-counted typed values, the visitors that turn them into text, the handles kept
 * in Void values, and the field types made by factories. Accept refuses a null visitor or one with
 * too low a version by returning 0; otherwise it calls the slot for the value's kind and returns
 * 1. That 1 does not promise a text, so the text visitors report separately through HasValue. Two
 * helpers support this: one is a generic number made for the tests, the other a visitor that logs
 * the slots called.
 */
#include "core/CAttFieldImpl.h"
#include "core/CDFieldType.h"
#include "core/CMyString.h"
#include "core/CMyUnkWrap.h"
#include "core/CRDType2CString.h"
#include "core/CRDType2TSTR.h"
#include "core/CRDataTypeImpl.h"
#include "core/CStringVisitor.h"
#include "core/CVoidHndlVImp.h"
#include "core/ThreadLocale.h"

#include <functional>
#include <gtest/gtest.h>
#include <stdexcept>
#include <string>
#include <vector>

namespace
{

// Gives a null pointer a text of its own, so that it cannot pass for an empty string in a
// comparison.
std::u16string Text(const char16_t* text)
{
    return text != nullptr ? std::u16string(text) : std::u16string(u"(null)");
}

// A scaled integer, the kind that reaches the visitors' generic slot.
class CTestGenericValue final : public CRGenericType
{
  public:
    // The number stands for raw divided by ten to the power of decimals: 12345 with 2 is 123.45.
    // The null flag is separate, so a null value may still carry a raw number.
    CTestGenericValue(std::int64_t raw, std::uint32_t decimals, bool isNull = false)
        : m_raw(raw), m_decimals(decimals), m_null(isNull)
    {
    }
    std::uint32_t GetTypeId() const override { return 3; }
    std::uint32_t GetVersion() const override { return 1; }
    int Accept(CRDataTypeVisitor* visitor) override
    {
        // Keeps the rule the real kinds are tested for below: no visitor, or one older than
        // version 1, is refused before a slot is called.
        if (visitor == nullptr || visitor->GetVersion() < 1)
            return 0;
        visitor->VisitGeneric(*this);
        return 1;
    }
    int IsNull() const override { return m_null ? 1 : 0; }
    CMyUnknownI* GetUnknown() override { return &m_unk; }
    std::int64_t GetRawValue() const override { return m_raw; }
    std::uint32_t GetDecimals() const override { return m_decimals; }
    std::uint32_t GetTextLength() const override { return 20; }

  private:
    CMyUnknownSmpl m_unk;
    std::int64_t m_raw;
    std::uint32_t m_decimals;
    bool m_null;
};

// Records which slot of either value visitor family was called.
class CSlotRecorder final : public CRDataTypeVisitor, public CRDTypeVisitor, public CDFieldVisitor
{
  public:
    explicit CSlotRecorder(std::uint32_t version) : m_version(version) {}

    std::uint32_t GetVersion() const override { return m_version; }
    // The value slots serve calls through both value visitor families, so an entry tells the kind
    // but not the family it came through.
    void VisitGeneric(CRGenericType&) override { m_slots.push_back("Generic"); }
    void VisitVoid(CRVoidType&) override { m_slots.push_back("Void"); }
    void VisitString(CRStringType&) override { m_slots.push_back("String"); }
    void VisitUINT32(CRUINT32Type&) override { m_slots.push_back("UINT32"); }
    void VisitINT32(CRINT32Type&) override { m_slots.push_back("INT32"); }
    void VisitFLOAT64(CRFLOAT64Type&) override { m_slots.push_back("FLOAT64"); }
    // The field slots are overloads told apart by parameter type. They log the same names as the
    // value slots, so a test should send one recorder either values or fields.
    void VisitShapeF64(CShapeF64Field&) override { m_slots.push_back("ShapeF64"); }
    void VisitString(CStringField&) override { m_slots.push_back("String"); }
    void VisitINT32(CINT32Field&) override { m_slots.push_back("INT32"); }
    void VisitFLOAT64(CFLOAT64Field&) override { m_slots.push_back("FLOAT64"); }

    std::vector<std::string> m_slots;

  private:
    std::uint32_t m_version;
};

// One value of each kind, with its ids.
struct SValueKind
{
    // Must be spelled as CSlotRecorder logs it, because the visitor test compares the two.
    const char* name;
    CMyUnkPtr<CRDataType> value;
    // A plain pointer to the object that value holds, valid only as long as value keeps its
    // reference.
    CRDTypeImplI* impl;
    std::uint32_t typeId;
    std::uint32_t typeCode;
};

template <class T> SValueKind MakeKind(const char* name, std::uint32_t id, std::uint32_t code)
{
    CMyUnkPtr<T> made = MakeMyUnk<T>();
    // Both faces are taken from one object. The reference in made ends with the function, and the
    // one in the returned value keeps the object alive.
    CRDTypeImplI* impl = made.Get();
    return {name, CMyUnkPtr<CRDataType>(made), impl, id, code};
}

std::vector<SValueKind> AllKinds()
{
    std::vector<SValueKind> kinds;
    kinds.push_back(MakeKind<CFLOAT64TypeImpl>("FLOAT64", 0, 0));
    kinds.push_back(MakeKind<CINT32TypeImpl>("INT32", 1, 1));
    kinds.push_back(MakeKind<CStringTypeImpl>("String", 2, 2));
    kinds.push_back(MakeKind<CUINT32TypeImpl>("UINT32", 5, 5));
    // The only kind here whose two numbers differ: type id 6 and type code 7.
    kinds.push_back(MakeKind<CVoidTypeImpl>("Void", 6, 7));
    return kinds;
}

TEST(TypedValues, KindsAnswerTheirIdsAndVersionOne)
{
    for (const SValueKind& kind : AllKinds())
    {
        SCOPED_TRACE(kind.name);
        EXPECT_EQ(kind.value->GetTypeId(), kind.typeId);
        EXPECT_EQ(kind.impl->GetTypeCode(), kind.typeCode);
        EXPECT_EQ(kind.value->GetVersion(), 1u);
        EXPECT_EQ(kind.impl->GetVersion(), 1u);
        // The two faces belong together: the implementation face leads back to the same data type
        // pointer.
        EXPECT_EQ(kind.impl->GetDataType(), kind.value.Get());
        EXPECT_EQ(kind.value->IsNull(), 1) << "values start null";
    }
}

TEST(TypedValues, VisitorOlderThanTheValueIsRefusedByEveryKind)
{
    for (const SValueKind& kind : AllKinds())
    {
        SCOPED_TRACE(kind.name);
        CSlotRecorder old(0);
        EXPECT_EQ(kind.value->Accept(&old), 0);
        // The recorder belongs to several visitor families, and the cast names the one that the
        // implementation face calls.
        EXPECT_EQ(kind.impl->Accept(static_cast<CRDTypeVisitor*>(&old)), 0);
        EXPECT_TRUE(old.m_slots.empty());
        EXPECT_EQ(kind.value->Accept(nullptr), 0);

        CSlotRecorder current(1);
        EXPECT_EQ(kind.value->Accept(&current), 1);
        EXPECT_EQ(kind.impl->Accept(static_cast<CRDTypeVisitor*>(&current)), 1);
        // One entry comes from the value face and one from the implementation face, both for the
        // same slot.
        const std::vector<std::string> both = {kind.name, kind.name};
        EXPECT_EQ(current.m_slots, both);

        // The version is a minimum and not an exact match, so a visitor newer than the value is
        // accepted.
        CSlotRecorder newer(2);
        EXPECT_EQ(kind.value->Accept(&newer), 1);
    }
}

TEST(TypedValues, StringNeverSetIsNullAndEmptySetIsNot)
{
    CMyUnkPtr<CStringTypeImpl> value = MakeMyUnk<CStringTypeImpl>();
    const char16_t* text = nullptr;
    // A return of 0 is how GetValue reports null. Setting an empty text below ends that state, so
    // null and empty remain two different things.
    EXPECT_EQ(value->GetValue(text), 0);
    EXPECT_EQ(value->IsNull(), 1);

    EXPECT_EQ(value->SetValue(u""), 1);
    EXPECT_EQ(value->GetValue(text), 1);
    EXPECT_EQ(Text(text), u"");
    EXPECT_EQ(value->IsNull(), 0);

    EXPECT_EQ(value->SetValue(u"Main St"), 1);
    EXPECT_EQ(value->GetValue(text), 1);
    EXPECT_EQ(Text(text), u"Main St");
}

TEST(TypedValues, OwnerFaceIsHandedOutCounted)
{
    CMyUnkPtr<CINT32TypeImpl> value = MakeMyUnk<CINT32TypeImpl>();
    CMyUnkPtr<CRDataType> owner;
    EXPECT_EQ(value->GetOwner(owner), 0);
    EXPECT_TRUE(owner.IsEmpty());

    CMyUnknownSmpl ownerFace;
    value->SetOwner(&ownerFace);
    EXPECT_EQ(value->GetOwner(owner), 1);
    EXPECT_EQ(owner.GetUnk(), &ownerFace);
    // The pointer leads to the value itself but does its counting on the owner's face.
    EXPECT_EQ(owner.Get(), static_cast<CRDataType*>(value.Get()));
    EXPECT_EQ(ownerFace.GetRefCount(), 1u);
    owner.Release();
    // The count falls to 0 with the pointer handed out, so the value holds no reference to its
    // owner.
    EXPECT_EQ(ownerFace.GetRefCount(), 0u);
}

TEST(TypedValues, MakeStringTypeValueFillsTextAndValue)
{
    SRDStringValue record;
    ASSERT_EQ(MakeStringTypeValue(record, u"Elm"), 1);
    ASSERT_FALSE(record.value.IsEmpty());
    EXPECT_EQ(record.value->GetTypeId(), kRDTypeString);
    EXPECT_EQ(record.value->IsNull(), 0);
    EXPECT_EQ(Text(record.text), u"Elm");

    // Filling the record again replaces what it held. A null text is stored as an empty text and
    // the value is not null, unlike a string value that was never set.
    ASSERT_EQ(MakeStringTypeValue(record, nullptr), 1);
    EXPECT_EQ(Text(record.text), u"");
    EXPECT_EQ(record.value->IsNull(), 0);
}

// Values of each kind, set or null.
struct SNumbers
{
    static CMyUnkPtr<CRDataType> Int32(std::int32_t v)
    {
        CMyUnkPtr<CINT32TypeImpl> made = MakeMyUnk<CINT32TypeImpl>();
        made->SetValue(v);
        return CMyUnkPtr<CRDataType>(made);
    }
    static CMyUnkPtr<CRDataType> UInt32(std::uint32_t v)
    {
        CMyUnkPtr<CUINT32TypeImpl> made = MakeMyUnk<CUINT32TypeImpl>();
        made->SetValue(v);
        return CMyUnkPtr<CRDataType>(made);
    }
    static CMyUnkPtr<CRDataType> Float64(double v)
    {
        CMyUnkPtr<CFLOAT64TypeImpl> made = MakeMyUnk<CFLOAT64TypeImpl>();
        made->SetValue(v);
        return CMyUnkPtr<CRDataType>(made);
    }
    static CMyUnkPtr<CRDataType> String(const char16_t* v)
    {
        CMyUnkPtr<CStringTypeImpl> made = MakeMyUnk<CStringTypeImpl>();
        // Passing null skips SetValue and leaves the value null. An empty text would make it
        // non-null.
        if (v != nullptr)
            made->SetValue(v);
        return CMyUnkPtr<CRDataType>(made);
    }
    template <class T> static CMyUnkPtr<CRDataType> Null()
    {
        // Values start null, so a new one needs nothing more.
        return CMyUnkPtr<CRDataType>(MakeMyUnk<T>());
    }
};

struct STextCase
{
    const char* name;
    // A function and not a finished value, so each case builds its value only when its turn comes.
    std::function<CMyUnkPtr<CRDataType>()> make;
    bool hasValue;
    std::u16string text;
};

TEST(TypedValues, BufferVisitorWritesIntegersAndTexts)
{
    // The two large UINT32 values lie above the INT32 range; formatted as signed they would come
    // out as "-1" and "-2147483648". The null rows still expect HasValue, since null is written as
    // an empty text.
    const STextCase cases[] = {
        {"UINT32 maximum", [] { return SNumbers::UInt32(4294967295u); }, true, u"4294967295"},
        {"UINT32 above INT32 range", [] { return SNumbers::UInt32(2147483648u); }, true,
         u"2147483648"},
        {"UINT32 zero", [] { return SNumbers::UInt32(0); }, true, u"0"},
        {"INT32 minimum", [] { return SNumbers::Int32(-2147483647 - 1); }, true, u"-2147483648"},
        {"INT32", [] { return SNumbers::Int32(42); }, true, u"42"},
        {"null INT32", [] { return SNumbers::Null<CINT32TypeImpl>(); }, true, u""},
        {"null UINT32", [] { return SNumbers::Null<CUINT32TypeImpl>(); }, true, u""},
        {"String", [] { return SNumbers::String(u"Oak Ave"); }, true, u"Oak Ave"},
        {"null String", [] { return SNumbers::String(nullptr); }, true, u""},
        {"Void", [] { return SNumbers::Null<CVoidTypeImpl>(); }, true, u""},
    };
    for (const STextCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Filled beforehand so that an empty result shows the visitor wrote it and did not just
        // leave the buffer alone.
        char16_t buffer[32] = u"stale";
        CRDType2TSTR visitor(buffer, 32);
        CMyUnkPtr<CRDataType> value = c.make();
        EXPECT_EQ(value->Accept(&visitor), 1);
        EXPECT_EQ(visitor.HasValue(), c.hasValue);
        EXPECT_EQ(std::u16string(buffer), c.text);
    }
}

TEST(TypedValues, BufferVisitorCutsByWholeCharacters)
{
    char16_t buffer[4] = {};
    CRDType2TSTR visitor(buffer, 4);
    // Room for 3 units: "ab" fits, the surrogate pair after it would need 2 more.
    const char16_t text[] = {u'a', u'b', 0xD83D, 0xDE00, 0};
    CMyUnkPtr<CRDataType> value = SNumbers::String(text);
    value->Accept(&visitor);
    EXPECT_EQ(std::u16string(buffer), u"ab");

    char16_t digits[4] = {};
    CRDType2TSTR small(digits, 4);
    // Digits are cut like any text: 123456 becomes "123", which is another number. A caller has to
    // bring a buffer with room for the longest value.
    SNumbers::UInt32(123456)->Accept(&small);
    EXPECT_EQ(std::u16string(digits), u"123");
}

TEST(TypedValues, BufferVisitorCannotWriteFloat64)
{
    char16_t buffer[32] = {};
    CRDType2TSTR visitor(buffer, 32);
    CMyUnkPtr<CRDataType> value = SNumbers::Float64(1.5);
    try
    {
        value->Accept(&visitor);
        // Reached only when Accept returns normally, which would mean that a double was taken
        // without complaint.
        FAIL() << "no exception";
    }
    catch (const std::runtime_error& error)
    {
        EXPECT_STREQ(error.what(), "Generic exception");
    }
    EXPECT_FALSE(visitor.HasValue());
}

TEST(TypedValues, BufferVisitorWritesGenericOnlyWhenNull)
{
    char16_t buffer[32] = u"stale";
    CRDType2TSTR nullVisitor(buffer, 32);
    CTestGenericValue nullValue(5, 0, true);
    nullValue.Accept(&nullVisitor);
    EXPECT_TRUE(nullVisitor.HasValue());
    EXPECT_EQ(std::u16string(buffer), u"");

    // Unlike a double, a generic number that is not null raises no exception here. It merely
    // leaves the visitor without a value, so the caller must ask HasValue.
    CRDType2TSTR visitor(buffer, 32);
    CTestGenericValue value(5, 0);
    value.Accept(&visitor);
    EXPECT_FALSE(visitor.HasValue());
}

TEST(TypedValues, CStringTargetVisitorWritesTextOrNothing)
{
    // The FLOAT64 row returns 1 from Accept and yet gives no value and leaves the target as it
    // was, where the buffer visitor throws for the same kind.
    const STextCase cases[] = {
        {"UINT32 maximum", [] { return SNumbers::UInt32(4294967295u); }, true, u"4294967295"},
        {"INT32 negative", [] { return SNumbers::Int32(-5); }, true, u"-5"},
        {"null INT32", [] { return SNumbers::Null<CINT32TypeImpl>(); }, true, u""},
        {"String", [] { return SNumbers::String(u"Route 66"); }, true, u"Route 66"},
        {"null String", [] { return SNumbers::String(nullptr); }, true, u""},
        {"Void", [] { return SNumbers::Null<CVoidTypeImpl>(); }, true, u""},
        {"FLOAT64", [] { return SNumbers::Float64(2.5); }, false, u"stale"},
    };
    for (const STextCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        CMyString target(u"stale");
        CRDType2CString visitor(target);
        EXPECT_EQ(c.make()->Accept(&visitor), 1);
        EXPECT_EQ(visitor.HasValue(), c.hasValue);
        EXPECT_EQ(std::u16string(target.GetText()), c.text);
    }
}

TEST(TypedValues, CStringTargetVisitorGivesNoValueForAGenericNumber)
{
    CMyString target;
    CRDType2CString visitor(target);
    CTestGenericValue value(12345, 2);
    value.Accept(&visitor);
    EXPECT_FALSE(visitor.HasValue());

    // The same target is given to a second visitor: a null generic number does count as a value
    // and is written as an empty text.
    CRDType2CString nullVisitor(target);
    CTestGenericValue nullValue(0, 0, true);
    nullValue.Accept(&nullVisitor);
    EXPECT_TRUE(nullVisitor.HasValue());
    EXPECT_EQ(std::u16string(target.GetText()), u"");
}

class PeopleText : public ::testing::Test
{
  protected:
    // The decimal separator follows the thread's locale, so it is fixed here. TearDown runs even
    // after a failed check and keeps the setting from reaching later tests.
    void SetUp() override { ASSERT_TRUE(SetThreadLocaleFromNames("en", "US")); }
    void TearDown() override { SetThreadLocaleFromNames(nullptr, nullptr); }

    static std::u16string Visit(CRDataType& value, bool expectValue = true)
    {
        QHelperVisitors::CStringVisitor visitor;
        EXPECT_EQ(value.Accept(&visitor), 1);
        EXPECT_EQ(visitor.HasValue(), expectValue);
        // Copied into a string because the visitor ends with this function.
        return std::u16string(visitor.GetText().GetText());
    }
};

TEST_F(PeopleText, NumbersAndTexts)
{
    EXPECT_EQ(Visit(*SNumbers::Float64(2.5)), u"2.500000");
    EXPECT_EQ(Visit(*SNumbers::Int32(-7)), u"-7");
    EXPECT_EQ(Visit(*SNumbers::UInt32(4294967295u)), u"4294967295");
    EXPECT_EQ(Visit(*SNumbers::String(u"Pine")), u"Pine");
    EXPECT_EQ(Visit(*SNumbers::String(nullptr)), u"");
    EXPECT_EQ(Visit(*SNumbers::Null<CINT32TypeImpl>()), u"");
    // This visitor reports no value for Void, whereas the two visitors tested above report one
    // with an empty text.
    EXPECT_EQ(Visit(*SNumbers::Null<CVoidTypeImpl>(), false), u"");
}

TEST_F(PeopleText, NullFloat64GivesTheEmptyTextNotZero)
{
    EXPECT_EQ(Visit(*SNumbers::Null<CFLOAT64TypeImpl>()), u"");
}

TEST_F(PeopleText, GenericNumberIsWrittenWithItsDecimals)
{
    CTestGenericValue twoDecimals(12345, 2);
    EXPECT_EQ(Visit(twoDecimals), u"123.45");
    CTestGenericValue noDecimals(5, 0);
    // With no decimals the text still gets one digit after the point. With decimals it keeps
    // exactly that many, trailing zeros included: -250 with 3 gives "-0.250".
    EXPECT_EQ(Visit(noDecimals), u"5.0");
    CTestGenericValue negative(-250, 3);
    EXPECT_EQ(Visit(negative), u"-0.250");
}

TEST_F(PeopleText, DecimalsFollowTheThreadLocale)
{
    // Replaces the locale from SetUp for this test. Both generic numbers and doubles then take the
    // comma.
    ASSERT_TRUE(SetThreadLocaleFromNames("de", "DE"));
    CTestGenericValue twoDecimals(12345, 2);
    EXPECT_EQ(Visit(twoDecimals), u"123,45");
    EXPECT_EQ(Visit(*SNumbers::Float64(2.5)), u"2,500000");
}

// Handles and Void values.
class CCountedObject
{
  public:
    virtual ~CCountedObject() = default;
    // Left pure, so the class cannot be created by itself: MakeMyUnk has to supply this function
    // along with the counting.
    virtual CMyUnknownI* GetUnknown() = 0;
    int m_tag = 7;
};

TEST(TypedValues, VoidValueHoldsACopyOfTheHandle)
{
    CMyUnkPtr<CCountedObject> object = MakeMyUnk<CCountedObject>();
    CVoidHndlVImp handle(object, false);
    CMyUnkPtr<CRDataType> value;
    MakeVoidTypeValue(&handle, value);
    ASSERT_FALSE(value.IsEmpty());
    EXPECT_EQ(value->GetTypeId(), kRDTypeVoid);
    EXPECT_EQ(value->IsNull(), 0);
    EXPECT_EQ(object.GetUnk()->GetRefCount(), 3u) << "ours, the handle's, the copy's";

    CVoidHndlVInt* held = nullptr;
    // The cast down relies on the type id checked above. The handle received belongs to the value,
    // so held must not be used once the value is released.
    ASSERT_EQ(static_cast<CRVoidType*>(value.Get())->GetValue(held), 1);
    EXPECT_NE(held, &handle);
    EXPECT_STREQ(held->GetTypeName(), "BM::CVoidHndlVInt");
    CMyUnkPtr<CCountedObject> back;
    ASSERT_TRUE(held->Get(back));
    EXPECT_EQ(back.Get(), object.Get());
    // Given up first so that the last count covers only object and handle, which makes 2.
    back.Release();

    value.Release();
    EXPECT_EQ(object.GetUnk()->GetRefCount(), 2u) << "the copy died with the value";
}

TEST(TypedValues, NullHandleMakesANullVoidValue)
{
    CMyUnkPtr<CRDataType> value;
    MakeVoidTypeValue(nullptr, value);
    // The call still produces a value: null is a state of that value, not an empty pointer.
    ASSERT_FALSE(value.IsEmpty());
    EXPECT_EQ(value->IsNull(), 1);
}

TEST(TypedValues, HandleGivesItsObjectOnlyAsTheStoredType)
{
    CMyUnkPtr<CCountedObject> object = MakeMyUnk<CCountedObject>();
    CVoidHndlVImp handle(object, false);
    // Starts with an object so that the check shows a refused Get also empties the pointer it was
    // given.
    CMyUnkPtr<CStringTypeImpl> wrong = MakeMyUnk<CStringTypeImpl>();
    EXPECT_FALSE(handle.Get(wrong));
    EXPECT_TRUE(wrong.IsEmpty());

    // Here the type matches but there is no object, and Get refuses that as well.
    CVoidHndlVImp empty(CMyUnkPtr<CCountedObject>(), false);
    CMyUnkPtr<CCountedObject> none;
    EXPECT_FALSE(empty.Get(none));
}

// Field types.
TEST(FieldTypes, FactoriesCopyTheSetPropertiesOnly)
{
    CStringFFact stringFactory;
    stringFactory.m_length.Set(80);
    CMyUnkPtr<CDFieldType> field;
    stringFactory.Create(field);
    ASSERT_FALSE(field.IsEmpty());
    EXPECT_EQ(field->GetTypeCode(), kDFieldString);
    std::uint32_t length = 0;
    EXPECT_EQ(static_cast<CStringField*>(field.Get())->GetLength(length), 1);
    EXPECT_EQ(length, 80u);

    CShpF64FFact shapeFactory;
    shapeFactory.m_geometryKind.Set(1);
    // The value is 2^32, the smallest that does not fit in 32 bits, so a property cut to that
    // width would read as 0.
    shapeFactory.m_property4.Set(0x100000000ull);
    shapeFactory.Create(field);
    auto* shape = static_cast<CShapeF64Field*>(field.Get());
    EXPECT_EQ(field->GetTypeCode(), kDFieldShapeF64);
    std::uint32_t kind = 9;
    std::uint32_t unset = 9;
    std::uint64_t wide = 0;
    EXPECT_EQ(shape->GetGeometryKind(kind), 1);
    EXPECT_EQ(kind, 1u);
    EXPECT_EQ(shape->GetProperty2(unset), 0);
    EXPECT_EQ(shape->GetProperty3(unset), 0);
    // An unset property answers 0 and leaves the output alone, so a caller must check the return
    // before using the variable.
    EXPECT_EQ(unset, 9u);
    EXPECT_EQ(shape->GetProperty4(wide), 1);
    EXPECT_EQ(wide, 0x100000000ull);

    CINT32FFact intFactory;
    intFactory.Create(field);
    EXPECT_EQ(field->GetTypeCode(), kDFieldINT32);
    EXPECT_EQ(static_cast<CINT32Field*>(field.Get())->GetProperty(unset), 0);

    CFLOAT64FFact doubleFactory;
    doubleFactory.Create(field);
    EXPECT_EQ(field->GetTypeCode(), kDFieldFLOAT64);
}

TEST(FieldTypes, VisitorsReachTheirSlotAndOldOnesAreRefused)
{
    const CFLOAT64FFact doubles;
    const CINT32FFact integers;
    const CStringFFact strings;
    const CShpF64FFact shapes;
    // The two arrays run in the same order, as one index picks both the factory and the slot name
    // expected of its field.
    const CDFTypeFactI* factories[] = {&doubles, &integers, &strings, &shapes};
    const char* slots[] = {"FLOAT64", "INT32", "String", "ShapeF64"};
    for (std::size_t i = 0; i < 4; ++i)
    {
        SCOPED_TRACE(slots[i]);
        CMyUnkPtr<CDFieldType> field;
        factories[i]->Create(field);
        EXPECT_EQ(field->GetVersion(), 1u);
        CSlotRecorder old(0);
        EXPECT_EQ(field->Accept(&old), 0);
        EXPECT_TRUE(old.m_slots.empty());
        CSlotRecorder current(1);
        EXPECT_EQ(field->Accept(&current), 1);
        ASSERT_EQ(current.m_slots.size(), 1u);
        EXPECT_EQ(current.m_slots[0], slots[i]);
    }
}

TEST(FieldTypes, FieldDescriptionCopiesItsNameByWholeCharacters)
{
    CAttFieldImpl field;
    char16_t buffer[8] = u"stale";
    // The limit leaves out the terminator, so it is 7 for a buffer of 8. A name not yet set
    // returns 0 but still overwrites the buffer with an empty text.
    EXPECT_EQ(field.GetName(buffer, 7), 0u);
    EXPECT_EQ(std::u16string(buffer), u"");
    EXPECT_EQ(std::u16string(field.GetNamePtr()), u"");

    const char16_t name[] = {u'S', u'T', 0xD83D, 0xDE00, u'X', 0};
    field.SetName(name);
    EXPECT_EQ(field.GetName(buffer, 3), 2u) << "the pair does not fit in 3 units";
    EXPECT_EQ(std::u16string(buffer), u"ST");
    // With 4 units, 'S', 'T' and the whole pair fit. The result is the number of units copied, not
    // the full length of 5.
    EXPECT_EQ(field.GetName(buffer, 4), 4u);

    field.SetProperty(12);
    std::uint32_t property = 0;
    EXPECT_EQ(field.GetProperty(property), 1);
    EXPECT_EQ(property, 12u);

    CMyUnkPtr<CDFieldType> type;
    EXPECT_EQ(field.GetFieldType(type), 0);
    CFLOAT64FFact().Create(type);
    field.SetFieldType(type);
    CMyUnkPtr<CDFieldType> out;
    EXPECT_EQ(field.GetFieldType(out), 1);
    EXPECT_EQ(out.Get(), type.Get());
    // The three references are those of type, the field and out, so both SetFieldType and
    // GetFieldType add one.
    EXPECT_EQ(type.GetUnk()->GetRefCount(), 3u);
    // The description itself offers no counted face. It lives on the stack here, and its lifetime
    // is up to whoever made it.
    EXPECT_EQ(field.GetUnknown(), nullptr);
}

} // namespace
