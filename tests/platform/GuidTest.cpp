/*
 * Tests GUID parsing and printing: one sample is parsed at compile time and checked field by
 * field, then converted to text and back, and malformed texts are refused.
 */
#include "platform/com/Guid.h"

#include <gtest/gtest.h>

namespace
{
constexpr GUID kSample = rovadel::com::ParseGuid("{15318681-33E0-4343-B4BC-D931080FE9FD}");

TEST(Guid, ParsesAtCompileTimeWithWindowsLayout)
{
    static_assert(kSample.Data1 == 0x15318681u);
    static_assert(kSample.Data2 == 0x33E0 && kSample.Data3 == 0x4343);
    // Data4 holds the last two groups as bytes in the order they are written, from B4 to FD.
    static_assert(kSample.Data4[0] == 0xB4 && kSample.Data4[7] == 0xFD);
    EXPECT_EQ(rovadel::com::GuidToText(kSample), u"{15318681-33E0-4343-B4BC-D931080FE9FD}");
}

TEST(Guid, TextRoundTripAcceptsEitherCaseAndBraces)
{
    GUID g{};
    ASSERT_TRUE(rovadel::com::GuidFromText(u"15318681-33e0-4343-b4bc-d931080fe9fd", g));
    EXPECT_EQ(g, kSample);
    ASSERT_TRUE(rovadel::com::GuidFromText(rovadel::com::GuidToText(kSample), g));
    EXPECT_EQ(g, kSample);
}

TEST(Guid, RejectsMalformedText)
{
    GUID g{};
    // Among these are a missing closing brace, a plus sign where a hyphen belongs, and a G, which
    // is no hexadecimal digit.
    for (const char16_t* bad : {u"", u"{15318681-33E0-4343-B4BC-D931080FE9FD", u"15318681+33E0-4343-B4BC-D931080FE9FD",
                                u"1531868G-33E0-4343-B4BC-D931080FE9FD"})
    {
        SCOPED_TRACE(std::u16string(bad).size());
        EXPECT_FALSE(rovadel::com::GuidFromText(bad, g));
    }
}
} // namespace
