// UnknownErrorBase::ReportError: the error object it leaves on the thread.

#include "TestObjects.h"
#include "com/ClassFactory.h"
#include "com/Module.h"
#include "platform/com/ComPtr.h"
#include "platform/com/ErrorInfo.h"
#include "platform/qm/String.h"
#include "support/platform/BstrText.h"

#include <gtest/gtest.h>
#include <optional>
#include <string>

using namespace comtest;

namespace
{
// Checks what a failing method leaves in the thread's COM error slot, and that the report returns
// the HRESULT it was given. Each test reports through a test object, then TakeError empties the
// slot into a plain struct for comparison. The slot belongs to the thread and not to a test, so
// the fixture clears it first. Tests about stale errors plant an older one, to show whether it is
// replaced or removed.
constexpr HRESULT kSolveRequired = static_cast<HRESULT>(0x80045026u);

struct ErrorFields
{
    std::u16string source;
    std::u16string description;
    std::u16string helpFile;
    // Starts at 99 so that an expected 0 proves the getter wrote it.
    std::uint32_t helpContext = 99;
    GUID guid{};
};

using rovadel::test::TakeText;

// The thread's error object (taken out of the slot), or none.
std::optional<ErrorFields> TakeError()
{
    ComPtr<IErrorInfo> info;
    // GetErrorInfo hands over the object and clears the slot, so a second call would find nothing.
    // An empty slot gives S_FALSE, not an error code, hence the comparison with S_OK.
    if (GetErrorInfo(0, info.Put()) != S_OK || !info)
        return std::nullopt;
    ErrorFields fields;
    BSTR text = nullptr;
    info->GetSource(&text);
    fields.source = TakeText(text);
    // Reset before each getter, so that one that fails cannot leave the previous field's string to
    // be taken again.
    text = nullptr;
    info->GetDescription(&text);
    fields.description = TakeText(text);
    text = nullptr;
    info->GetHelpFile(&text);
    fields.helpFile = TakeText(text);
    info->GetHelpContext(&fields.helpContext);
    info->GetGUID(&fields.guid);
    return fields;
}

// Puts an unrelated error object into the slot.
void SetOlderError()
{
    ComPtr<ICreateErrorInfo> creator;
    ASSERT_EQ(CreateErrorInfo(creator.Put()), S_OK);
    // The interface takes a non-const pointer for an input string, so the literal needs the cast.
    creator->SetDescription(const_cast<LPOLESTR>(u"older error"));
    ComPtr<IErrorInfo> info = creator.As<IErrorInfo>();
    // The slot keeps its own reference, so the local pointers may go. A fatal failure here leaves
    // only this helper, not the calling test.
    ASSERT_EQ(SetErrorInfo(0, info.Get()), S_OK);
}

class ReportErrorTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        m_previousResources = rovadel::com::SetResourceModule(nullptr); // built-in English
        ComPtr<IErrorInfo> discard;
        // Reading is what clears the slot; the object itself is dropped.
        GetErrorInfo(0, discard.Put());
        m_object = rovadel::com::AllocOrThrow<TestThing>();
    }
    void TearDown() override
    {
        // m_object is a raw pointer that stands for one reference, so it has to be released by
        // hand.
        m_object->InternalUnknown()->Release();
        rovadel::com::SetResourceModule(m_previousResources);
    }

    TestThing* m_object = nullptr;
    qm::HRESMODULE m_previousResources = nullptr;
};
} // namespace

TEST_F(ReportErrorTest, MessageIdSetsQuotedSourceDescriptionHelpFileAndInterface)
{
    EXPECT_EQ(m_object->ReportErrorById(kSolveRequired, 108, IidOf<ITestOther>()), kSolveRequired);
    std::optional<ErrorFields> error = TakeError();
    ASSERT_TRUE(error);
    EXPECT_EQ(error->source, u"\"tovuRovadel.TestThing\"");
    EXPECT_EQ(error->description, u"Solve required prior to generating directions.");
    // The description holds two quote characters' worth of help file: the source and the help file
    // are stored in quotes, so an absent file name is not an empty string.
    EXPECT_EQ(error->helpFile, u"\"\"");
    EXPECT_EQ(error->helpContext, 0u);
    EXPECT_EQ(error->guid, IidOf<ITestOther>());
}

TEST_F(ReportErrorTest, GivenTextWinsOverTheMessageId)
{
    // Message 108 exists, as the test above shows, so only precedence can explain the result.
    // Quotes inside the text stay as they are.
    EXPECT_EQ(m_object->ReportError(E_FAIL, 108, u"Route \"A\" failed.", IidOf<ITestThing>()),
              E_FAIL);
    std::optional<ErrorFields> error = TakeError();
    ASSERT_TRUE(error);
    EXPECT_EQ(error->description, u"Route \"A\" failed.");
    EXPECT_EQ(error->guid, IidOf<ITestThing>());
}

TEST_F(ReportErrorTest, EmptyGivenTextSetsAnErrorWithEmptyDescription)
{
    SetOlderError();
    // An empty text still counts as given: a new error object replaces the older one, and no
    // message is looked up.
    EXPECT_EQ(m_object->ReportErrorText(E_INVALIDARG, u"", IidOf<ITestThing>()), E_INVALIDARG);
    std::optional<ErrorFields> error = TakeError();
    ASSERT_TRUE(error);
    EXPECT_EQ(error->description, u"");
    EXPECT_EQ(error->source, u"\"tovuRovadel.TestThing\"");
}

TEST_F(ReportErrorTest, UnknownMessageIdClearsTheOlderErrorInsteadOfLeavingIt)
{
    SetOlderError();
    // No message has the id 4711, so there is nothing to describe the failure. The slot is
    // emptied, and the HRESULT is still returned.
    EXPECT_EQ(m_object->ReportErrorById(kSolveRequired, 4711, IidOf<ITestThing>()), kSolveRequired);
    EXPECT_FALSE(TakeError()) << "an unrelated older message would be read as this failure's";
}

TEST_F(ReportErrorTest, ObjectWithoutErrorSourceClearsTheOlderError)
{
    SetOlderError();
    auto* plain = rovadel::com::AllocOrThrow<PlainThing>();
    // The same id gives a description with TestThing, so the difference lies in the object and not
    // in the message.
    EXPECT_EQ(plain->ReportErrorById(E_FAIL, 108, IidOf<ITestThing>()), E_FAIL);
    plain->InternalUnknown()->Release();
    EXPECT_FALSE(TakeError());
}

TEST_F(ReportErrorTest, MessagesFormattedByTheCallerArePassedAsText)
{
    qm::String text;
    // Message 106 has one placeholder, which ReportErrorById has no parameter for. The caller
    // therefore formats it first, from the same resource module, and Streets ends up between the
    // brackets.
    ASSERT_TRUE(text.Format(106, rovadel::com::ResourceModule(), u"Streets"));
    m_object->ReportErrorText(static_cast<HRESULT>(0x80045066u), text.c_str(), IidOf<ITestThing>());
    std::optional<ErrorFields> error = TakeError();
    ASSERT_TRUE(error);
    EXPECT_EQ(error->description,
              u"No name fields specified in the directions setup for the source [Streets].");
}
