// The JSON form of a direction's events as a client reads it: the event array written by the
// host's JSON writer is parsed by Python's json module, and read back by the array's ReadArray.

#include "com/ClassIds.h"
#include "com/IRVStreetDirectionEvent.h"
#include "com/Module.h"
#include "com/NameTables.h"
#include "com/ResultArrays.h"
#include "host/Json.h"
#include "host/SerializationIds.h"
#include "platform/com/AutomationOwners.h"
#include "platform/com/ClassFactory.h"
#include "platform/com/ComPtr.h"
#include "platform/win/Crt.h"
#include "support/com/JsonEvent.h"
#include "support/platform/BstrText.h"
#include "support/platform/TempFolder.h"

#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>
#include <string>

namespace
{
using rovadel::com::BstrOwner;

// EXPECT_EQ is used because gtest's ASSERT macros need a function that returns void. A failed
// creation is therefore recorded here and the function still returns.
template <class I> ComPtr<I> Create(REFCLSID clsid)
{
    ComPtr<I> object;
    EXPECT_EQ(QmCreateInstance(clsid, nullptr, CLSCTX_ALL, IidOf<I>(), object.PutVoid()), S_OK);
    return object;
}

// What a command writes to its standard output; its exit status in *status.
std::string Output(const std::string& command, int* status)
{
    std::string out;
    FILE* pipe = ::popen(command.c_str(), "r");
    // Leaves *status as the caller set it, so the starting value of -1 marks a command that could
    // not be started.
    if (pipe == nullptr)
        return out;
    char buffer[256];
    // A line longer than 255 characters arrives in several pieces, and joining them restores it.
    while (std::fgets(buffer, sizeof buffer, pipe) != nullptr)
        out += buffer;
    *status = ::pclose(pipe);
    return out;
}
} // namespace

TEST(ResultJsonScenario, EventsWrittenAsJsonParseInPythonAndReadBack)
{
    ASSERT_EQ(rovadel::com::AttachModule(), S_OK);
    // A named object, so it lasts to the end of the test. As it is declared before the arrays, the
    // writer and the reader, it is destroyed after them.
    const rovadel::test::ScopedJsonEventType jsonEvents;
    auto array =
        Create<IRVStreetDirectionEventArray>(rovadel::com::CLSID_RVStreetDirectionEventArray);
    struct Event
    {
        // 45123.5 and 45123.625 are exact in binary, so Python prints them in full and the values
        // read back can be compared with EXPECT_EQ.
        double eta;
        const char16_t* text;
        std::int32_t type;
    };
    // A border crossing and a ferry on a trip through Germany: non-ASCII text, a quote, a tab.
    const Event events[] = {
        {45123.5, u"Zeitzone wechselt \u2192 MEZ", tovuDSTGeneral},
        {45123.625, u"F\u00e4hre \"Glückstadt\"\tWischhafen", tovuDSTStreetName},
    };
    // Each event gets one string with one type, which is why the script expects both lists to have
    // length 1.
    for (const Event& e : events)
    {
        auto event = Create<IRVStreetDirectionEventImpl>(rovadel::test::kClsidJsonEvent);
        event->put_ETA(e.eta);
        ASSERT_EQ(event->AddString(BstrOwner(e.text), e.type), S_OK);
        ASSERT_EQ(array->Add(event.As<IRVStreetDirectionEvent>().Get()), S_OK);
    }
    auto writer = Create<rovadel::host::IJSONWriter2>(rovadel::host::ids::CLSID_JsonWriter);
    ASSERT_EQ(writer->WriteArray(nullptr, array.Get()), S_OK);
    BSTR written = nullptr;
    ASSERT_EQ(writer->get_Text(&written), S_OK);
    const std::u16string text = rovadel::test::TakeText(written);

    rovadel::test::TempFolder folder;
    // Python opens the file as UTF-8, so the UTF-16 text is converted here. The reader below gets
    // the UTF-16 text itself.
    const auto json = folder.Write("events.json", rovadel::crt::Utf16ToUtf8(text));
    // The strings are printed through unicode_escape, so the output is plain ASCII whatever the
    // locale of the pipe. A failed assert ends Python with a non-zero status.
    const auto script = folder.Write("check.py", R"(import json, sys
with open(sys.argv[1], encoding="utf-8") as f:
    events = json.load(f)
assert isinstance(events, list) and len(events) == 2, events
for e in events:
    assert set(e) == {"ETA", "Strings", "StringTypes"}, e
    assert len(e["Strings"]) == len(e["StringTypes"]) == 1, e
    print(e["ETA"], e["StringTypes"][0], e["Strings"][0].encode("unicode_escape").decode("ascii"))
)");
    int status = -1;
    // 2>&1 brings a Python traceback into the text that the status check prints when it fails.
    const std::string out =
        Output("python3 '" + script.string() + "' '" + json.string() + "' 2>&1", &status);
    EXPECT_EQ(status, 0) << out;
    EXPECT_EQ(out, "45123.5 0 Zeitzone wechselt \\u2192 MEZ\n"
                   "45123.625 12 F\\xe4hre \"Gl\\xfcckstadt\"\\tWischhafen\n");

    auto reader = Create<rovadel::host::IJSONReader>(rovadel::host::ids::CLSID_JsonReader);
    ASSERT_EQ(reader->ReadFromText(BstrOwner(text)), S_OK);
    auto copy =
        Create<IRVStreetDirectionEventArray>(rovadel::com::CLSID_RVStreetDirectionEventArray);
    ASSERT_EQ(copy.As<rovadel::host::IJSONArraySerialize>()->ReadArray(reader.Get()), S_OK);
    std::int32_t count = 0;
    ASSERT_EQ(copy->get_Count(&count), S_OK);
    // Stops the test on a wrong count, since the loop uses i to index events as well.
    ASSERT_EQ(count, 2);
    for (std::int32_t i = 0; i < count; ++i)
    {
        SCOPED_TRACE(i);
        ComPtr<IRVStreetDirectionEvent> event;
        ASSERT_EQ(copy->get_Element(i, event.Put()), S_OK);
        // Matches neither event's ETA, so a value that was never set fails the comparison below.
        double eta = 0;
        event->get_ETA(&eta);
        EXPECT_EQ(eta, events[i].eta);
        BSTR read = nullptr;
        std::int32_t type = -1;
        ASSERT_EQ(event->get_String(0, &read), S_OK);
        EXPECT_EQ(rovadel::test::TakeText(read), events[i].text);
        ASSERT_EQ(event->get_StringType(0, &type), S_OK);
        EXPECT_EQ(type, events[i].type);
    }
}
