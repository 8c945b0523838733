/*
 * Checks conversion, copying and clearing of VARIANT values against the rules of Windows
 * Automation. The tests fill the type tag and the matching union member by hand, call
 * VariantChangeType or VariantCopy, and read the member that the new tag names. Values live in a
 * small owner that clears them at the end of the scope, so text, arrays and interface references
 * are given back even when an assertion leaves the test early.
 */
#include "platform/com/Automation.h"

#include <clocale>
#include <cmath>
#include <gtest/gtest.h>
#include <string>

namespace
{
// A VARIANT that clears itself.
struct Var
{
    VARIANT v;
    // Sets the tag to VT_EMPTY, without which the destructor would clear a random tag and pointer.
    Var() { VariantInit(&v); }
    ~Var() { VariantClear(&v); }
    // A member-wise copy would share the text or array pointer, and two destructors would free it.
    Var(const Var&) = delete;
    Var& operator=(const Var&) = delete;
};

// Replaces whatever v holds with a newly allocated text. Clearing first frees the old content, so
// one variable can serve several cases; v must already be initialised.
void SetText(VARIANT& v, const char16_t* text)
{
    VariantClear(&v);
    v.vt = VT_BSTR;
    v.bstrVal = SysAllocString(text);
}

std::u16string TextOf(const VARIANT& v)
{
    // The length comes from the BSTR itself and not from a search for a terminator. The tag is not
    // checked, so v must hold VT_BSTR.
    return std::u16string(v.bstrVal, SysStringLen(v.bstrVal));
}

TEST(Variant, I2WidensWithItsSign)
{
    Var source, result;
    source.v.vt = VT_I2;
    source.v.iVal = -2;
    ASSERT_EQ(VariantChangeType(&result.v, &source.v, 0, VT_I4), S_OK);
    EXPECT_EQ(result.v.vt, VT_I4);
    EXPECT_EQ(result.v.lVal, -2);
    // The result still holds the VT_I4 value from before; a conversion replaces both tag and value
    // of its destination.
    ASSERT_EQ(VariantChangeType(&result.v, &source.v, 0, VT_R8), S_OK);
    EXPECT_EQ(result.v.dblVal, -2.0);
}

struct RoundCase
{
    double value;
    std::int32_t expected;
};

class VariantRounding : public testing::TestWithParam<RoundCase>
{
};

// Runs once for each value in the list below. An exact half goes to the even neighbour, so 1.5 and
// 2.5 both give 2, while 2.5001 gives 3.
TEST_P(VariantRounding, R8ToI4RoundsHalfToEven)
{
    Var source, result;
    source.v.vt = VT_R8;
    source.v.dblVal = GetParam().value;
    ASSERT_EQ(VariantChangeType(&result.v, &source.v, 0, VT_I4), S_OK);
    EXPECT_EQ(result.v.lVal, GetParam().expected);
}

// The last two values lie just outside the range of VT_I4 but round into it: 2147483647.4 goes
// down to the maximum, and -2147483648.5 is a tie that goes to the even minimum.
INSTANTIATE_TEST_SUITE_P(Windows,
                         VariantRounding,
                         testing::Values(RoundCase{0.5, 0},
                                         RoundCase{1.5, 2},
                                         RoundCase{2.5, 2},
                                         RoundCase{3.5, 4},
                                         RoundCase{-0.5, 0},
                                         RoundCase{-1.5, -2},
                                         RoundCase{-2.5, -2},
                                         RoundCase{2.4999, 2},
                                         RoundCase{2.5001, 3},
                                         RoundCase{-2.6, -3},
                                         RoundCase{2147483647.4, 2147483647},
                                         RoundCase{-2147483648.5, -2147483648}));

TEST(Variant, OutOfRangeGivesOverflowAndLeavesDestination)
{
    // The range is tested after rounding: 2147483647.5 is a tie that goes to 2147483648, one too
    // many for VT_I4, and -32768.6 becomes -32769, one too low for VT_I2. NaN has no integer
    // value, and 1e300 is beyond what a float can hold.
    struct Case
    {
        double value;
        VARTYPE type;
    } cases[] = {{2147483647.5, VT_I4}, {-2147483649.0, VT_I4}, {32768.0, VT_I2},
                 {-32768.6, VT_I2},     {NAN, VT_I4},           {1e300, VT_R4}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.value);
        Var source, result;
        source.v.vt = VT_R8;
        source.v.dblVal = c.value;
        // A known value in the destination, which a failed conversion must leave with the same tag
        // and number.
        result.v.vt = VT_I4;
        result.v.lVal = 77;
        EXPECT_EQ(VariantChangeType(&result.v, &source.v, 0, c.type), DISP_E_OVERFLOW);
        EXPECT_EQ(result.v.vt, VT_I4);
        EXPECT_EQ(result.v.lVal, 77);
    }
    Var big, small;
    big.v.vt = VT_I4;
    // 40000 is above 32767, the largest VT_I2, so integers are range-checked as well.
    big.v.lVal = 40000;
    EXPECT_EQ(VariantChangeType(&small.v, &big.v, 0, VT_I2), DISP_E_OVERFLOW);
}

TEST(Variant, BstrToR8IgnoresTheProcessLocale)
{
    // A locale with a decimal comma must not change how machine text is read.
    const std::string previous = std::setlocale(LC_NUMERIC, nullptr);
    // The result is kept because a missing locale makes the call return null and change nothing;
    // the log line at the end reports that.
    const bool haveComma = std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr;
    Var source, result;
    // Spaces around the number are ignored.
    SetText(source.v, u" 1234.5 ");
    EXPECT_EQ(VariantChangeType(&result.v, &source.v, 0, VT_R8), S_OK);
    EXPECT_EQ(result.v.dblVal, 1234.5);
    SetText(source.v, u"-2.5e3");
    EXPECT_EQ(VariantChangeType(&result.v, &source.v, 0, VT_R8), S_OK);
    EXPECT_EQ(result.v.dblVal, -2500.0);
    // And numbers become text with '.' as well.
    VariantClear(&source.v);
    source.v.vt = VT_R8;
    source.v.dblVal = 0.25;
    EXPECT_EQ(VariantChangeType(&result.v, &source.v, 0, VT_BSTR), S_OK);
    EXPECT_EQ(TextOf(result.v), u"0.25");
    std::setlocale(LC_NUMERIC, previous.c_str());
    if (!haveComma)
        GTEST_LOG_(INFO) << "de_DE.UTF-8 not installed; checked in the current locale only";
}

TEST(Variant, TextThatIsNoNumberIsATypeMismatch)
{
    // Blank text is not taken as zero, trailing letters are not cut off, and a comma is no decimal
    // sign.
    for (const char16_t* text : {u"", u"  ", u"12abc", u"1,5", u"abc", u"1.2.3"})
    {
        // The texts are plain ASCII, so narrowing each character loses nothing in the trace.
        SCOPED_TRACE(std::string(text, text + std::u16string(text).size()));
        Var source, result;
        SetText(source.v, text);
        EXPECT_EQ(VariantChangeType(&result.v, &source.v, 0, VT_R8), DISP_E_TYPEMISMATCH);
        EXPECT_EQ(VariantChangeType(&result.v, &source.v, 0, VT_I4), DISP_E_TYPEMISMATCH);
    }
}

TEST(Variant, NullAndInterfacesDoNotBecomeNumbersOrText)
{
    Var null, result;
    null.v.vt = VT_NULL;
    EXPECT_EQ(VariantChangeType(&result.v, &null.v, 0, VT_I4), DISP_E_TYPEMISMATCH);
    EXPECT_EQ(VariantChangeType(&result.v, &null.v, 0, VT_BSTR), DISP_E_TYPEMISMATCH);
    // VT_NULL converts to itself, although it is refused as a number and as text.
    EXPECT_EQ(VariantChangeType(&result.v, &null.v, 0, VT_NULL), S_OK);
    Var unknown;
    unknown.v.vt = VT_UNKNOWN;
    // The refusal follows from the type, so even a null pointer does not turn into zero.
    unknown.v.punkVal = nullptr;
    EXPECT_EQ(VariantChangeType(&result.v, &unknown.v, 0, VT_R8), DISP_E_TYPEMISMATCH);
}

TEST(Variant, EmptyBecomesZeroOrEmptyText)
{
    // The owner's constructor has already made the source VT_EMPTY, so it needs no setting up.
    Var empty, result;
    ASSERT_EQ(VariantChangeType(&result.v, &empty.v, 0, VT_I4), S_OK);
    EXPECT_EQ(result.v.lVal, 0);
    ASSERT_EQ(VariantChangeType(&result.v, &empty.v, 0, VT_BSTR), S_OK);
    EXPECT_EQ(TextOf(result.v), u"");
}

TEST(Variant, BoolFollowsVariantBoolValues)
{
    Var source, result;
    source.v.vt = VT_I4;
    // Any value other than zero becomes VARIANT_TRUE, which is -1. The way back to VT_I4 therefore
    // gives -1 and not the 5 it began with.
    source.v.lVal = 5;
    ASSERT_EQ(VariantChangeType(&result.v, &source.v, 0, VT_BOOL), S_OK);
    EXPECT_EQ(result.v.boolVal, VARIANT_TRUE);
    source.v.vt = VT_BOOL;
    source.v.boolVal = VARIANT_TRUE;
    ASSERT_EQ(VariantChangeType(&result.v, &source.v, 0, VT_I4), S_OK);
    EXPECT_EQ(result.v.lVal, -1);
    ASSERT_EQ(VariantChangeType(&result.v, &source.v, 0, VT_BSTR), S_OK);
    EXPECT_EQ(TextOf(result.v), u"-1");
    // Only with this flag does a Boolean become a word; without it the text is the number -1.
    ASSERT_EQ(VariantChangeType(&result.v, &source.v, VARIANT_ALPHABOOL, VT_BSTR), S_OK);
    EXPECT_EQ(TextOf(result.v), u"True");
    // Words are read whatever their case: "True" is written above, and "false" is accepted here.
    SetText(source.v, u"false");
    ASSERT_EQ(VariantChangeType(&result.v, &source.v, 0, VT_BOOL), S_OK);
    EXPECT_EQ(result.v.boolVal, VARIANT_FALSE);
}

TEST(Variant, NumbersBecomeText)
{
    // Doubles are written with up to 15 significant digits. A VT_R4 is written at the precision of
    // a float, so 0.1 does not show the digits that widening it to double would bring out.
    struct Case
    {
        VARTYPE type;
        double value;
        const char16_t* text;
    } cases[] = {{VT_I4, -42, u"-42"},
                 {VT_R8, 1.0 / 3.0, u"0.333333333333333"},
                 {VT_R8, 1e20, u"1E+20"},
                 {VT_R4, 0.1, u"0.1"}};
    for (const Case& c : cases)
    {
        Var source, result;
        // The tag decides which union member is read, so the value must be stored in the one that
        // belongs to it.
        source.v.vt = c.type;
        if (c.type == VT_I4)
            source.v.lVal = static_cast<std::int32_t>(c.value);
        else if (c.type == VT_R4)
            source.v.fltVal = static_cast<float>(c.value);
        else
            source.v.dblVal = c.value;
        ASSERT_EQ(VariantChangeType(&result.v, &source.v, 0, VT_BSTR), S_OK);
        EXPECT_EQ(TextOf(result.v), c.text);
    }
}

TEST(Variant, DateAndTextRoundTrip)
{
    Var source, result, back;
    source.v.vt = VT_DATE;
    source.v.date = 45000.5; // 2023-03-15 12:00
    ASSERT_EQ(VariantChangeType(&result.v, &source.v, 0, VT_BSTR), S_OK);
    EXPECT_EQ(TextOf(result.v), u"2023-03-15 12:00:00");
    ASSERT_EQ(VariantChangeType(&back.v, &result.v, 0, VT_DATE), S_OK);
    EXPECT_DOUBLE_EQ(back.v.date, 45000.5);
    // Day zero is 1899-12-30. At exactly midnight the time is left out of the text.
    source.v.date = 0;
    ASSERT_EQ(VariantChangeType(&result.v, &source.v, 0, VT_BSTR), S_OK);
    EXPECT_EQ(TextOf(result.v), u"1899-12-30");
}

TEST(Variant, DateOutsideTheCalendarToTextIsOverflowNotGarbage)
{
    // The last valid day is 2958465, 9999-12-31, and the first is -657434, in the year 100. The
    // third and fourth dates lie just outside these ends.
    for (const double date : {1e300, -1e300, 2958466.5, -657435.0, std::nan("")})
    {
        SCOPED_TRACE(date);
        Var source, result;
        source.v.vt = VT_DATE;
        source.v.date = date;
        EXPECT_EQ(VariantChangeType(&result.v, &source.v, 0, VT_BSTR), DISP_E_OVERFLOW);
        // The destination is still empty, so no partly built text was stored in it.
        EXPECT_EQ(result.v.vt, VT_EMPTY);
    }
}

TEST(Variant, ChangeTypeInPlaceFreesTheOldText)
{
    Var v;
    SetText(v.v, u"17");
    // Source and destination are the same VARIANT, so the text has to be read before it is freed
    // and replaced by the number.
    ASSERT_EQ(VariantChangeType(&v.v, &v.v, 0, VT_I2), S_OK);
    EXPECT_EQ(v.v.vt, VT_I2);
    EXPECT_EQ(v.v.iVal, 17);
}

TEST(Variant, CopyIsDeepForTextAndArrays)
{
    Var source, copy;
    SetText(source.v, u"abc");
    ASSERT_EQ(VariantCopy(&copy.v, &source.v), S_OK);
    // Two different pointers mean two allocations, which lets each side be cleared on its own.
    EXPECT_NE(copy.v.bstrVal, source.v.bstrVal);
    EXPECT_EQ(TextOf(copy.v), u"abc");

    VariantClear(&source.v);
    source.v.vt = VT_ARRAY | VT_I4;
    // Two elements with lower bound 0, so index 1 is the last.
    source.v.parray = SafeArrayCreateVector(VT_I4, 0, 2);
    std::int32_t index = 1, value = 9;
    ASSERT_EQ(SafeArrayPutElement(source.v.parray, &index, &value), S_OK);
    // The destination still holds "abc" from the first copy and is cleared as part of this one.
    ASSERT_EQ(VariantCopy(&copy.v, &source.v), S_OK);
    EXPECT_EQ(copy.v.vt, VT_ARRAY | VT_I4);
    EXPECT_NE(copy.v.parray, source.v.parray);
    std::int32_t out = 0;
    ASSERT_EQ(SafeArrayGetElement(copy.v.parray, &index, &out), S_OK);
    EXPECT_EQ(out, 9);
}

TEST(Variant, ArrayOfDoublesBecomesArrayOfI4)
{
    Var source, result;
    source.v.vt = VT_ARRAY | VT_R8;
    // The lower bound is 1, so the valid indexes are 1 and 2, while the C++ array behind them
    // starts at 0.
    source.v.parray = SafeArrayCreateVector(VT_R8, 1, 2);
    double values[] = {1.5, 2.5};
    for (std::int32_t i = 1; i <= 2; ++i)
        ASSERT_EQ(SafeArrayPutElement(source.v.parray, &i, &values[i - 1]), S_OK);
    ASSERT_EQ(VariantChangeType(&result.v, &source.v, 0, VT_ARRAY | VT_I4), S_OK);
    std::int32_t i = 1, out = 0;
    ASSERT_EQ(SafeArrayGetElement(result.v.parray, &i, &out), S_OK);
    // Elements follow the same half-to-even rule: 1.5 and 2.5 both become 2. The indexes 1 and 2
    // work on the result too, so the lower bound is kept.
    EXPECT_EQ(out, 2);
    i = 2;
    ASSERT_EQ(SafeArrayGetElement(result.v.parray, &i, &out), S_OK);
    EXPECT_EQ(out, 2);
    // An array is never reduced to a single value, not even to its own element type.
    EXPECT_EQ(VariantChangeType(&result.v, &source.v, 0, VT_I4), DISP_E_TYPEMISMATCH);
}

TEST(Variant, ClearReleasesInterfaces)
{
    // Counts references without deleting itself at zero, since it lives on the stack. It is
    // declared before the two variants so that it outlives them.
    struct Counted : IUnknown
    {
        ULONG count = 1;
        HRESULT QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
        ULONG AddRef() override { return ++count; }
        ULONG Release() override { return --count; }
    } object;
    Var a, b;
    a.v.vt = VT_UNKNOWN;
    a.v.punkVal = &object;
    // Storing the pointer by hand adds no reference, so this gives the variant one of its own. The
    // count goes from 1 to 2, the copy makes it 3, and the two clears bring it back to 1.
    object.AddRef();
    ASSERT_EQ(VariantCopy(&b.v, &a.v), S_OK);
    EXPECT_EQ(object.count, 3u);
    VariantClear(&a.v);
    VariantClear(&b.v);
    EXPECT_EQ(object.count, 1u);
}
} // namespace
