// qm::BString: copies, equality with a null string, and Find.

#include "platform/qm/BString.h"

#include <gtest/gtest.h>
#include <string_view>
#include <utility>

namespace
{
TEST(BStringTest, NullEqualsEmptyAndCopiesAreIndependent)
{
    qm::BString null;
    EXPECT_EQ(nullptr, null.Get());
    EXPECT_TRUE(null == u"");
    EXPECT_TRUE(null == qm::BString(u""));
    // Get shows the null, while c_str gives an empty text in its place, so its result can be read
    // without a check.
    EXPECT_EQ(std::u16string_view(u""), null.c_str());

    qm::BString name(u"Toll");
    qm::BString copy(name);
    EXPECT_NE(name.Get(), copy.Get());
    EXPECT_TRUE(copy == name);
    copy = u"TollRoads";
    EXPECT_TRUE(name == u"Toll");
    EXPECT_EQ(9u, copy.Length());

    qm::BString moved(std::move(copy));
    EXPECT_TRUE(moved == u"TollRoads");
    // The move takes the buffer and leaves null behind, so only one of the two objects frees it.
    EXPECT_EQ(nullptr, copy.Get());
    // A copy of a null string stays null.
    qm::BString nullCopy(null);
    EXPECT_EQ(nullptr, nullCopy.Get());
    EXPECT_EQ(nullptr, nullCopy.Copy());
}

TEST(BStringTest, FindComparesCodeUnitsExactly)
{
    const qm::BString field(u"Avoid_TollRoads");
    EXPECT_EQ(6, field.Find(u"Toll"));
    EXPECT_EQ(6, field.Find(u"TollRoads"));
    EXPECT_EQ(-1, field.Find(u"tollroads"));
    // The match begins at 6, before the start position 7, and the search does not come round to
    // it.
    EXPECT_EQ(-1, field.Find(u"Toll", 7));
    EXPECT_EQ(0, field.Find(u""));
    EXPECT_EQ(-1, qm::BString().Find(u"a"));
    EXPECT_EQ(0, qm::BString().Find(u""));
}

TEST(BStringTest, AttachDetachAndPut)
{
    qm::BString s;
    // Attach takes over the allocated string, so the test does not free it.
    s.Attach(SysAllocString(u"Cumul_Minutes"));
    EXPECT_TRUE(s == u"Cumul_Minutes");
    // Copy and Detach both give the caller a string to free; Detach also leaves the object null.
    BSTR out = s.Copy();
    EXPECT_EQ(13u, SysStringLen(out));
    SysFreeString(out);
    *s.Put() = SysAllocString(u"x");
    EXPECT_TRUE(s == u"x");
    BSTR taken = s.Detach();
    EXPECT_EQ(nullptr, s.Get());
    SysFreeString(taken);
}
} // namespace
