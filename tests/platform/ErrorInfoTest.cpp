/*
 * Tests COM error objects and the slot that holds one of them for each thread. A helper builds an
 * error object through the creating interface and returns its reading interface; the tests then
 * read the texts back directly or pass the object through SetErrorInfo and GetErrorInfo. Taking an
 * error empties the slot, so a second read finds nothing.
 */
#include "platform/com/ErrorInfo.h"

#include "platform/com/ComPtr.h"
#include "support/platform/BstrText.h"

#include <gtest/gtest.h>
#include <thread>

namespace
{
using rovadel::test::TakeText;

constexpr IID kReporter = rovadel::com::ParseGuid("FD2ADB84-43C1-48E6-910E-8E2C7EBE63A9");

// Fills the object through ICreateErrorInfo, then queries the same object for IErrorInfo. The
// creator's own reference is dropped on return, which leaves the caller's as the only one held
// here.
ComPtr<IErrorInfo> MakeError(const char16_t* description)
{
    ComPtr<ICreateErrorInfo> creator;
    EXPECT_EQ(CreateErrorInfo(creator.Put()), S_OK);
    creator->SetGUID(kReporter);
    // The setters take a non-const pointer, hence the cast. The quotation marks belong to the text
    // and must come back unchanged.
    creator->SetSource(const_cast<LPOLESTR>(u"\"tovuRovadel.Thing\""));
    creator->SetDescription(const_cast<LPOLESTR>(description));
    creator->SetHelpFile(const_cast<LPOLESTR>(u"\"\""));
    creator->SetHelpContext(0);
    return creator.As<IErrorInfo>();
}

TEST(ErrorInfo, ObjectKeepsWhatWasSet)
{
    ComPtr<IErrorInfo> info = MakeError(u"Solve required prior to generating directions.");
    ASSERT_TRUE(info);
    GUID guid{};
    info->GetGUID(&guid);
    EXPECT_EQ(guid, kReporter);
    BSTR b = nullptr;
    info->GetSource(&b);
    EXPECT_EQ(TakeText(b), u"\"tovuRovadel.Thing\"");
    info->GetDescription(&b);
    EXPECT_EQ(TakeText(b), u"Solve required prior to generating directions.");
    info->GetHelpFile(&b);
    EXPECT_EQ(TakeText(b), u"\"\"");
    // Starts at a value other than the expected 0, so the check proves that the call wrote it.
    std::uint32_t context = 7;
    info->GetHelpContext(&context);
    EXPECT_EQ(context, 0u);
}

TEST(ErrorInfo, GetErrorInfoEmptiesTheSlot)
{
    // The temporary pointer is released at the end of this statement, so the slot must hold a
    // reference of its own.
    ASSERT_EQ(SetErrorInfo(0, MakeError(u"first").Get()), S_OK);
    ComPtr<IErrorInfo> taken;
    ASSERT_EQ(GetErrorInfo(0, taken.Put()), S_OK);
    ASSERT_TRUE(taken);
    BSTR b = nullptr;
    taken->GetDescription(&b);
    EXPECT_EQ(TakeText(b), u"first");
    ComPtr<IErrorInfo> again;
    EXPECT_EQ(GetErrorInfo(0, again.Put()), S_FALSE);
    EXPECT_FALSE(again);
}

TEST(ErrorInfo, SlotBelongsToTheThread)
{
    ASSERT_EQ(SetErrorInfo(0, MakeError(u"main thread").Get()), S_OK);
    // E_FAIL is neither of the expected results, so a call that did not run would show. The thread
    // only stores its results; they are compared after join, when its writes are visible here.
    HRESULT otherBefore = E_FAIL, otherAfter = E_FAIL;
    std::thread other(
        [&]
        {
            ComPtr<IErrorInfo> none;
            otherBefore = GetErrorInfo(0, none.Put());
            SetErrorInfo(0, MakeError(u"other thread").Get());
            ComPtr<IErrorInfo> own;
            otherAfter = GetErrorInfo(0, own.Put());
        });
    other.join();
    EXPECT_EQ(otherBefore, S_FALSE);
    EXPECT_EQ(otherAfter, S_OK);
    ComPtr<IErrorInfo> mine;
    // The other thread has set and taken an error of its own by now, and this one must be
    // untouched.
    ASSERT_EQ(GetErrorInfo(0, mine.Put()), S_OK);
    BSTR b = nullptr;
    mine->GetDescription(&b);
    EXPECT_EQ(TakeText(b), u"main thread");
}

TEST(ErrorInfo, SetNullClearsAndReservedMustBeZero)
{
    SetErrorInfo(0, MakeError(u"x").Get());
    EXPECT_EQ(SetErrorInfo(0, nullptr), S_OK);
    ComPtr<IErrorInfo> none;
    EXPECT_EQ(GetErrorInfo(0, none.Put()), S_FALSE);
    // The first argument is reserved, and a nonzero value is refused even when there is no error
    // object to set.
    EXPECT_EQ(SetErrorInfo(1, nullptr), E_INVALIDARG);
    EXPECT_EQ(CreateErrorInfo(nullptr), E_POINTER);
}

TEST(ErrorInfo, ThreadErrorInfoIsPutWithItsInterfaceAndTexts)
{
    struct Case
    {
        const IID* iid;
        GUID expected;
    };
    // Without an interface id the error must still be set, with GUID{} in its place.
    for (const Case& c : {Case{&kReporter, kReporter}, Case{nullptr, GUID{}}})
    {
        SCOPED_TRACE(c.iid == nullptr ? "no interface" : "an interface");
        rovadel::com::SetThreadErrorInfo(c.iid, u"Rovadel.Thing", u"the row cannot be read");
        ComPtr<IErrorInfo> taken;
        ASSERT_EQ(GetErrorInfo(0, taken.Put()), S_OK);
        GUID guid{};
        taken->GetGUID(&guid);
        EXPECT_EQ(guid, c.expected);
        BSTR b = nullptr;
        taken->GetSource(&b);
        EXPECT_EQ(TakeText(b), u"Rovadel.Thing");
        taken->GetDescription(&b);
        EXPECT_EQ(TakeText(b), u"the row cannot be read");
    }
}

TEST(ErrorInfo, EmptyDescriptionIsKeptAsEmpty)
{
    ComPtr<IErrorInfo> info = MakeError(u"");
    BSTR b = nullptr;
    ASSERT_EQ(info->GetDescription(&b), S_OK);
    // SysStringLen gives 0 for a null BSTR too, so only this check tells an empty text from a
    // missing one.
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(SysStringLen(b), 0u);
    SysFreeString(b);
}
} // namespace
