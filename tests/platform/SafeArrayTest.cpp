/*
 * Exercises one-dimensional safe arrays: bounds, element access, resizing, locking and the
 * ownership of text elements. Indices run from the lower bound to the lower bound plus the count
 * minus one, and anything outside is refused. Access to the raw data holds a lock until it is
 * given back, and texts are copied on the way in and out, so the caller frees its own.
 */
#include "platform/com/Automation.h"

#include <gtest/gtest.h>

namespace
{
TEST(SafeArray, BoundsFollowTheLowerBound)
{
    // Lower bound 1 and count 3, so the valid indices are 1 to 3.
    SAFEARRAY* array = SafeArrayCreateVector(VT_I4, 1, 3);
    ASSERT_NE(array, nullptr);
    std::int32_t lower = 0, upper = 0;
    ASSERT_EQ(SafeArrayGetLBound(array, 1, &lower), S_OK);
    ASSERT_EQ(SafeArrayGetUBound(array, 1, &upper), S_OK);
    EXPECT_EQ(lower, 1);
    EXPECT_EQ(upper, 3);
    EXPECT_EQ(SafeArrayGetDim(array), 1u);
    // Dimensions are numbered from 1, and there is no second one.
    EXPECT_EQ(SafeArrayGetLBound(array, 2, &lower), DISP_E_BADINDEX);

    for (std::int32_t bad : {0, 4})
    {
        std::int32_t value = 1;
        EXPECT_EQ(SafeArrayPutElement(array, &bad, &value), DISP_E_BADINDEX);
        EXPECT_EQ(SafeArrayGetElement(array, &bad, &value), DISP_E_BADINDEX);
    }
    EXPECT_EQ(SafeArrayDestroy(array), S_OK);
}

TEST(SafeArray, EmptyArrayHasUpperBoundBelowLower)
{
    SAFEARRAY* array = SafeArrayCreateVector(VT_I4, 0, 0);
    ASSERT_NE(array, nullptr);
    std::int32_t upper = 0;
    ASSERT_EQ(SafeArrayGetUBound(array, 1, &upper), S_OK);
    // 0 + 0 - 1 is -1, so a loop from lower to upper bound runs zero times.
    EXPECT_EQ(upper, -1);
    EXPECT_EQ(SafeArrayDestroy(array), S_OK);
}

TEST(SafeArray, RedimKeepsValuesAndZeroesNewElements)
{
    SAFEARRAY* array = SafeArrayCreateVector(VT_I4, 0, 2);
    for (std::int32_t i = 0; i < 2; ++i)
    {
        std::int32_t value = 10 + i;
        ASSERT_EQ(SafeArrayPutElement(array, &i, &value), S_OK);
    }
    // The count comes first, then the lower bound: 5 elements from 0, so the upper bound is 4.
    SAFEARRAYBOUND grown{5, 0};
    ASSERT_EQ(SafeArrayRedim(array, &grown), S_OK);
    std::int32_t upper = 0;
    SafeArrayGetUBound(array, 1, &upper);
    EXPECT_EQ(upper, 4);
    std::int32_t* data = nullptr;
    ASSERT_EQ(SafeArrayAccessData(array, reinterpret_cast<void**>(&data)), S_OK);
    EXPECT_EQ(data[0], 10);
    EXPECT_EQ(data[1], 11);
    EXPECT_EQ(data[2], 0);
    EXPECT_EQ(data[4], 0);
    // A locked array can neither be resized nor destroyed.
    EXPECT_EQ(SafeArrayRedim(array, &grown), DISP_E_ARRAYISLOCKED);
    EXPECT_EQ(SafeArrayDestroy(array), DISP_E_ARRAYISLOCKED);
    ASSERT_EQ(SafeArrayUnaccessData(array), S_OK);
    // SafeArrayUnaccessData gave back the one lock held, so there is none left to release.
    EXPECT_EQ(SafeArrayUnlock(array), E_UNEXPECTED);

    SAFEARRAYBOUND shrunk{1, 0};
    ASSERT_EQ(SafeArrayRedim(array, &shrunk), S_OK);
    // One element remains, at index 0, so 1 is now out of range.
    std::int32_t index = 1, value = 0;
    EXPECT_EQ(SafeArrayGetElement(array, &index, &value), DISP_E_BADINDEX);
    EXPECT_EQ(SafeArrayDestroy(array), S_OK);
}

TEST(SafeArray, TextElementsAreCopiedInAndOut)
{
    SAFEARRAY* array = SafeArrayCreateVector(VT_BSTR, 0, 2);
    BSTR text = SysAllocString(u"north");
    std::int32_t index = 0;
    ASSERT_EQ(SafeArrayPutElement(array, &index, text), S_OK);
    SysFreeString(text); // the array holds its own copy
    BSTR out = nullptr;
    ASSERT_EQ(SafeArrayGetElement(array, &index, &out), S_OK);
    EXPECT_EQ(std::u16string(out, SysStringLen(out)), u"north");
    SysFreeString(out);
    // Replacing an element with itself must survive (the old text is freed after copying).
    BSTR* data = nullptr;
    ASSERT_EQ(SafeArrayAccessData(array, reinterpret_cast<void**>(&data)), S_OK);
    // This is the array's own pointer, not a copy, so the put below gets the very text it is about
    // to replace.
    BSTR same = data[0];
    SafeArrayUnaccessData(array);
    ASSERT_EQ(SafeArrayPutElement(array, &index, same), S_OK);
    ASSERT_EQ(SafeArrayGetElement(array, &index, &out), S_OK);
    EXPECT_EQ(std::u16string(out, SysStringLen(out)), u"north");
    SysFreeString(out);

    SAFEARRAY* copy = nullptr;
    ASSERT_EQ(SafeArrayCopy(array, &copy), S_OK);
    EXPECT_EQ(SafeArrayDestroy(array), S_OK);
    // The source is already destroyed, so the text can be read only if the copy has its own.
    ASSERT_EQ(SafeArrayGetElement(copy, &index, &out), S_OK);
    EXPECT_EQ(std::u16string(out, SysStringLen(out)), u"north");
    SysFreeString(out);
    EXPECT_EQ(SafeArrayDestroy(copy), S_OK);
}

TEST(SafeArray, OnlyOneDimensionIsSupported)
{
    SAFEARRAYBOUND bounds[2] = {{2, 0}, {2, 0}};
    EXPECT_EQ(SafeArrayCreate(VT_I4, 2, bounds), nullptr);
    // Destroying null succeeds, so a caller may clean up after a failed create without a check.
    EXPECT_EQ(SafeArrayDestroy(nullptr), S_OK);
}
} // namespace
