// The collector of a call's messages: warnings kept as copies, in order.

#include "host/solver/MessageSink.h"
#include "platform/com/ComPtr.h"

#include <gtest/gtest.h>

#include <string>

namespace rovadel::host
{
namespace
{
TEST(MessageCollector, KeepsCopiesOfTheWarningsInOrder)
{
    ComPtr<IMessageSink> sink;
    ASSERT_EQ(S_OK, CreateMessageCollector(sink.Put()));
    const auto list = sink.As<IMessageList>();
    ASSERT_TRUE(list);
    BSTR first = SysAllocString(u"Default en-US language was used.");
    ASSERT_EQ(S_OK, sink->AddWarning(first));
    // Changing the caller's string before freeing it would show up in the text read back if the
    // collector had kept the pointer.
    first[0] = u'X';
    SysFreeString(first);
    // A null warning is accepted and still takes a place: the count becomes 2 and message 1 reads
    // as empty.
    ASSERT_EQ(S_OK, sink->AddWarning(nullptr));

    std::int32_t count = 0;
    ASSERT_EQ(S_OK, list->get_Count(&count));
    ASSERT_EQ(2, count);
    BSTR text = nullptr;
    ASSERT_EQ(S_OK, list->get_Message(0, &text));
    EXPECT_EQ(u"Default en-US language was used.", std::u16string(text));
    SysFreeString(text);
    ASSERT_EQ(S_OK, list->get_Message(1, &text));
    EXPECT_EQ(0u, SysStringLen(text));
    SysFreeString(text);
    // Valid indexes are 0 and 1. The pointer still holds the freed string's address here, so the
    // null afterwards shows that the failed call cleared it.
    EXPECT_EQ(E_INVALIDARG, list->get_Message(2, &text));
    EXPECT_EQ(nullptr, text);
    EXPECT_EQ(E_INVALIDARG, list->get_Message(-1, &text));
    EXPECT_EQ(E_POINTER, list->get_Count(nullptr));
    EXPECT_EQ(E_POINTER, CreateMessageCollector(nullptr));
}
} // namespace
} // namespace rovadel::host
