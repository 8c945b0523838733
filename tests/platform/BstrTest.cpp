/*
 * Checks the string functions on BSTR values: the byte count kept before the text, the terminator
 * after it, the treatment of null, and replacing a string in place. Constant strings built at
 * compile time are compared with allocated copies, since both must read alike through the same
 * functions. The tests share only those two constants, which are never freed, while a string a
 * test allocates is released within it. A last test covers task memory of zero bytes.
 */
#include "platform/com/Automation.h"
#include "platform/com/AutomationOwners.h"

#include <cstring>
#include <gtest/gtest.h>
#include <string_view>

namespace
{
constexpr rovadel::com::ConstBstr kConstName(u"Length");
constexpr rovadel::com::ConstBstr kConstEmpty(u"");

// A constant BSTR reads as an allocated one: the same length, text and terminator.
TEST(Bstr, ConstantTextReadsAsAnAllocatedCopy)
{
    for (const BSTR constant : {static_cast<BSTR>(kConstName), static_cast<BSTR>(kConstEmpty)})
    {
        const std::u16string_view text(constant);
        SCOPED_TRACE(std::string(text.begin(), text.end()));
        BSTR copy = SysAllocString(constant);
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(SysStringLen(constant), SysStringLen(copy));
        EXPECT_EQ(SysStringByteLen(constant), SysStringByteLen(copy));
        EXPECT_EQ(rovadel::com::BstrView(constant), rovadel::com::BstrView(copy));
        EXPECT_EQ(constant[SysStringLen(constant)], u'\0');
        SysFreeString(copy);
    }
    EXPECT_EQ(kConstName.View(), u"Length");
    EXPECT_EQ(SysStringLen(kConstName), 6u);
}

TEST(Bstr, NullAndEmptyAreTheSameLength)
{
    BSTR empty = SysAllocString(u"");
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(SysStringLen(nullptr), 0u);
    EXPECT_EQ(SysStringLen(empty), 0u);
    EXPECT_EQ(SysStringByteLen(nullptr), 0u);
    EXPECT_EQ(empty[0], u'\0');
    EXPECT_EQ(SysAllocString(nullptr), nullptr);
    SysFreeString(empty);
    SysFreeString(nullptr); // harmless
}

TEST(Bstr, LengthPrefixCountsBytesAndKeepsEmbeddedNuls)
{
    const char16_t text[] = {u'a', u'\0', u'b'};
    BSTR b = SysAllocStringLen(text, 3);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(SysStringLen(b), 3u);
    EXPECT_EQ(SysStringByteLen(b), 6u);
    std::uint32_t prefix = 0;
    // The count lies in the four bytes before the first character. It is in bytes, so three
    // characters of two bytes give 6, and the embedded nul counts like the others.
    std::memcpy(&prefix, reinterpret_cast<char*>(b) - 4, 4);
    EXPECT_EQ(prefix, 6u);
    EXPECT_EQ(b[1], u'\0');
    EXPECT_EQ(b[2], u'b');
    EXPECT_EQ(b[3], u'\0'); // terminator beyond the counted length
    SysFreeString(b);
}

TEST(Bstr, AllocLenWithoutTextGivesZeroedBuffer)
{
    BSTR b = SysAllocStringLen(nullptr, 4);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(SysStringLen(b), 4u);
    // Runs to 4 inclusive to cover the terminator after the four counted characters.
    for (int i = 0; i <= 4; ++i)
        EXPECT_EQ(b[i], u'\0');
    SysFreeString(b);
}

TEST(Bstr, ReAllocReplacesEvenFromItsOwnText)
{
    BSTR b = SysAllocString(u"directions");
    // The source is "ctions" within the string being replaced, so the new text must be copied
    // before the old block is freed.
    ASSERT_EQ(SysReAllocString(&b, b + 4), 1); // source inside the old string
    EXPECT_EQ(std::u16string(b, SysStringLen(b)), u"ctions");
    ASSERT_EQ(SysReAllocStringLen(&b, u"xyz", 2), 1);
    EXPECT_EQ(std::u16string(b, SysStringLen(b)), u"xy");
    // A null source frees the old string and leaves null, so nothing remains to free at the end.
    ASSERT_EQ(SysReAllocString(&b, nullptr), 1);
    EXPECT_EQ(b, nullptr);
}

TEST(CoTaskMem, ZeroBytesStillGivesABlock)
{
    void* p = CoTaskMemAlloc(0);
    EXPECT_NE(p, nullptr);
    CoTaskMemFree(p);
    CoTaskMemFree(nullptr);
}
} // namespace
