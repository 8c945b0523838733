// The street-directions agent over an ASCII-map route solve: its Execute (a container per run,
// results taken from the previous container while the data stay prepared, a selection that holds
// no route row, cancellation), its settings and the error information of their failures, and its
// stream form at each document version.

#include "agents/AgentClasses.h"
#include "agents/AgentFailures.h"
#include "agents/IRVStreetDirectionsAgent.h"

#include "AgentCoreFixture.h"
#include "com/ClassIds.h"
#include "com/IRVStreetDirectionsContainer.h"
#include "core/ComIdentity.h"
#include "host/geodatabase/Set.h"
#include "host/solver/Agents.h"
#include "platform/com/ClassFactory.h"
#include "platform/com/Stream.h"
#include "platform/qm/Stream.h"
#include "platform/qm/XmlSerialize.h"
#include "support/com/ParsedXml.h"
#include "host/XmlSerialization.h"

#include <string>

namespace rovadel::host::solvertest
{
namespace
{
using Agent = IRVStreetDirectionsAgent3;

// GetErrorInfo hands over the calling thread's error object and clears it, so one fetch leaves
// none behind. A message left by earlier code on the thread would otherwise still be there when a
// test expects an empty one.
void ClearError()
{
    ComPtr<IErrorInfo> discard;
    GetErrorInfo(0, discard.Put());
}

class StreetDirectionsAgentTest : public AgentCoreFixture
{
  protected:
    // The base fixture comes first, then the agent classes, which NewAgent needs because it
    // creates by class id. The error is cleared last, so nothing recorded during set-up reaches
    // the test. A failed ASSERT in SetUp keeps the test body from running.
    void SetUp() override
    {
        AgentCoreFixture::SetUp();
        ASSERT_EQ(S_OK, PlugAgentClasses());
        ClearError();
    }

    // The street map solved from near a to near d.
    void Solved()
    {
        Street();
        Open();
        // Neither stop has a RouteName, so the two form a single route. The tests that need more
        // than one route set that field.
        Add(u"Stops", Between('a', 'b', 0.5), {{u"Name", u"One"}});
        Add(u"Stops", Between('c', 'd', 0.5), {{u"Name", u"Two"}});
        ASSERT_EQ(S_OK, Solve());
    }

    // Makes an agent that has not been initialised: its style is empty and Execute answers
    // E_POINTER. The result is checked with EXPECT because ASSERT returns without a value and so
    // cannot stand in a function that returns one.
    static ComPtr<Agent> NewAgent()
    {
        ComPtr<Agent> agent;
        EXPECT_EQ(S_OK, QmCreateInstance(com::CLSID_RVStreetDirectionsAgent, nullptr, CLSCTX_ALL,
                                         IidOf<Agent>(), agent.PutVoid()));
        return agent;
    }

    // A new agent initialised with the fixture's context.
    ComPtr<Agent> BoundAgent()
    {
        // The fixture's data set and context must exist by now, so each test calls Open before
        // this. Initialising also gives the agent its configured style.
        ComPtr<Agent> agent = NewAgent();
        EXPECT_EQ(S_OK, agent.As<IRVAgent>()->Initialize(
                            m_dataset.Get(), m_context.As<ISolverContextReference>().Get()));
        return agent;
    }

    // Before the first successful Execute the getter still answers S_OK, with a null container, so
    // a caller has to check the pointer before using it.
    static ComPtr<IRVStreetDirectionsContainer> Container(Agent& agent)
    {
        ComPtr<IRVStreetDirectionsContainer> container;
        EXPECT_EQ(S_OK, agent.get_DirectionsContainer(container.Put()));
        return container;
    }

    // The index counts from 0. The returned pointer owns a reference, so the route outlives its
    // container and can be compared with one from a later run.
    static ComPtr<IRVStreetDirections> Route(IRVStreetDirectionsContainer& container, int index)
    {
        ComPtr<IRVStreetDirections> route;
        EXPECT_EQ(S_OK, container.get_Item(index, route.Put()));
        return route;
    }
};

TEST_F(StreetDirectionsAgentTest, ExecuteGivesTheRouteAndASecondRunTakesItFromTheFirstContainer)
{
    Solved();
    const ComPtr<Agent> agent = BoundAgent();
    ASSERT_EQ(nullptr, Container(*agent).Get());
    // No selection and no tracker: the run covers the solved routes and cannot be cancelled.
    ASSERT_EQ(S_OK, agent->Execute(nullptr, nullptr));
    const ComPtr<IRVStreetDirectionsContainer> first = Container(*agent);
    ASSERT_TRUE(first);
    std::int32_t count = 0;
    ASSERT_EQ(S_OK, first->get_Count(&count));
    ASSERT_EQ(1, count);
    const ComPtr<IRVStreetDirections> route = Route(*first, 0);
    std::int32_t directions = 0;
    ASSERT_EQ(S_OK, route->get_DirectionCount(&directions));
    EXPECT_EQ(2, directions) << "the departure along Main Street and the arrival";
    std::int32_t routeId = 0;
    EXPECT_EQ(S_OK, route->get_RouteID(&routeId));
    EXPECT_EQ(1, routeId);

    // Nothing changed: the stops are checked and the route is the first run's object.
    ASSERT_EQ(S_OK, agent->Execute(nullptr, nullptr));
    const ComPtr<IRVStreetDirectionsContainer> second = Container(*agent);
    ASSERT_TRUE(second);
    // The first container is still held here, so its address cannot have been given to the second
    // one and the comparison of raw pointers is sound.
    EXPECT_NE(first.Get(), second.Get());
    // Routes are compared by COM identity rather than by pointer value, since two interface
    // pointers to one object may differ.
    EXPECT_TRUE(IsSameComObject(route.Get(), Route(*second, 0).Get()));

    // A new solve tells the agent its data are gone: the route is generated again.
    ComPtr<IAgentSet> agents;
    // Until now the agent only knew the context. It has to be in the context's agent set for a
    // solve to reach it; without this step the next run would go on taking the old route.
    ASSERT_EQ(S_OK, m_context->get_Agents(agents.Put()));
    ASSERT_EQ(S_OK, agents->Add(Text(u"StreetDirectionsAgent").Get(), agent.Get()));
    ASSERT_EQ(S_OK, Solve());
    ASSERT_EQ(S_OK, agent->Execute(nullptr, nullptr));
    // The old route is still held, so a newly generated one cannot share its address and pass for
    // the same object.
    EXPECT_FALSE(IsSameComObject(route.Get(), Route(*Container(*agent), 0).Get()));
}

TEST_F(StreetDirectionsAgentTest, SecondRunWithoutAChangeTakesEveryRouteAndGeneratesNone)
{
    Street();
    Open();
    // RouteName splits the four stops into two routes of two stops each, so the test shows that
    // the reuse holds for each route and not just for the first.
    Add(u"Stops", Between('a', 'b', 0.2), {{u"RouteName", u"North"}});
    Add(u"Stops", Between('b', 'e', 0.8), {{u"RouteName", u"North"}});
    Add(u"Stops", Between('c', 'd', 0.2), {{u"RouteName", u"South"}});
    Add(u"Stops", Between('c', 'd', 0.8), {{u"RouteName", u"South"}});
    ASSERT_EQ(S_OK, Solve());
    const ComPtr<Agent> agent = BoundAgent();
    ASSERT_EQ(S_OK, agent->Execute(nullptr, nullptr));
    const ComPtr<IRVStreetDirectionsContainer> first = Container(*agent);
    std::int32_t count = 0;
    ASSERT_EQ(S_OK, first->get_Count(&count));
    ASSERT_EQ(2, count);

    ASSERT_EQ(S_OK, agent->Execute(nullptr, nullptr));
    const ComPtr<IRVStreetDirectionsContainer> second = Container(*agent);
    ASSERT_EQ(S_OK, second->get_Count(&count));
    ASSERT_EQ(2, count);
    // Comparing index by index also checks that the routes taken over keep their order.
    for (int i = 0; i < 2; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_TRUE(IsSameComObject(Route(*first, i).Get(), Route(*second, i).Get()));
    }
}

TEST_F(StreetDirectionsAgentTest, DirectionsDocumentOfARunIsItsGolden)
{
    // From Main Street right into Side Street.
    Street();
    Open();
    // One stop lies on a-b and the other on b-e, so the route has to turn at b, which puts a turn
    // into the document.
    Add(u"Stops", Between('a', 'b', 0.5), {{u"Name", u"Depot"}});
    Add(u"Stops", Between('b', 'e', 0.5), {{u"Name", u"Yard"}});
    ASSERT_EQ(S_OK, Solve());
    const ComPtr<Agent> agent = BoundAgent();
    // Set explicitly, as a new agent has 5: the golden text then does not depend on that default.
    ASSERT_EQ(S_OK, agent->put_LengthUnits(9));
    ASSERT_EQ(S_OK, agent->Execute(nullptr, nullptr));
    BSTR text = nullptr;
    // The XML is offered by the container's Impl interface, so it has to be asked for separately.
    ASSERT_EQ(S_OK, Container(*agent).As<IRVStreetDirectionsContainerImpl>()->get_XML(&text));
    const std::u16string xml = TakeText(text);
    const test::ParsedXml parsed(xml);
    ASSERT_TRUE(parsed.WellFormed());
    // Comparing the whole list demands exactly one PATH with id 1; a missing or a second path
    // fails here, apart from the comparison of the full text.
    EXPECT_EQ(std::vector<std::u16string>{u"1"}, test::AttributeValues(parsed, u"PATH", u"id"));
    test::ExpectGoldenFile(ROVADEL_STREET_AGENT_GOLDEN, crt::Utf16ToUtf8(xml));
}

TEST_F(StreetDirectionsAgentTest, RouteRowsWithoutObjectIdGive108AndKeepThePreviousContainer)
{
    Solved();
    const ComPtr<Agent> agent = BoundAgent();
    ASSERT_EQ(S_OK, agent->Execute(nullptr, nullptr));
    // Held so that the check after the failed run can tell whether the agent still has this very
    // container.
    const ComPtr<IRVStreetDirectionsContainer> previous = Container(*agent);
    ComPtr<ISet> rows;
    ASSERT_EQ(S_OK, CreateSetObject(rows.Put()));
    for (const ComPtr<IUnknown>& row :
         OwnTableRows(u"RouteID", kFieldInteger, {{u"RouteID", 1}}))
        ASSERT_EQ(S_OK, rows->Add(row.Get()));
    // The set is not empty and its row even has a RouteID of 1, as the solved route does. It is
    // refused because the row comes from a table without object ids.
    EXPECT_EQ(DIRECTIONS_E_NO_SOLVE, agent->Execute(rows.Get(), nullptr));
    EXPECT_EQ(u"Solve required prior to generating directions.", LastError());
    // A failed run must leave the last good result in place, so this compares the pointers and not
    // just the contents.
    EXPECT_EQ(previous.Get(), Container(*agent).Get());
}

TEST_F(StreetDirectionsAgentTest, TrackerStoppingBeforeTheFirstRouteAbortsAndKeepsThePreviousContainer)
{
    Solved();
    const ComPtr<Agent> agent = BoundAgent();
    ASSERT_EQ(S_OK, agent->Execute(nullptr, nullptr));
    const ComPtr<IRVStreetDirectionsContainer> previous = Container(*agent);
    ComPtr<ICancelTracker> tracker;
    ASSERT_EQ(S_OK, CreateCancelTracker(tracker.Put()));
    ComPtr<IStepProgressor> progressor;
    ASSERT_EQ(S_OK, CreateStepProgressor(progressor.Put()));
    // Without a progressor the run would have nothing to show, and the check at the end that it is
    // hidden again would prove nothing.
    ASSERT_EQ(S_OK, tracker->putref_Progressor(progressor.Get()));
    // The tracker stops by its own count, so the cancellation falls inside Execute without another
    // thread having to call Cancel.
    ASSERT_EQ(S_OK, tracker->put_CancelAfter(1));
    EXPECT_EQ(E_ABORT, agent->Execute(nullptr, tracker.Get()));
    // Cancelling is not reported as an error with a text: the caller gets E_ABORT alone.
    EXPECT_EQ(u"", LastError());
    EXPECT_EQ(previous.Get(), Container(*agent).Get());
    // Starts as true, so the check passes only if the getter really writes false.
    VARIANT_BOOL visible = VARIANT_TRUE;
    EXPECT_EQ(S_OK, progressor->get_IsVisible(&visible));
    EXPECT_EQ(VARIANT_FALSE, visible) << "the run hides the progressor it showed";
}

TEST_F(StreetDirectionsAgentTest, MessageRecordedByAnEarlierCallIsNotReportedByALaterFailure)
{
    // The agent read from its XML form: the read succeeds and records message 115 for the
    // unknown units.
    const std::u16string xml = std::u16string(u"<Agent xmlns=\"") + c_xml_ns_tovu +
                               u"\"><LengthUnits>tovuRVUParsecs</LengthUnits></Agent>";
    ComPtr<Agent> agent;
    ASSERT_EQ(S_OK, ReadXmlDocument(xml, c_xml_ns_tovu, u"RVStreetDirectionsAgent", IidOf<Agent>(),
                                    agent.PutVoid()));
    ASSERT_TRUE(agent);
    // The read succeeded, so its recorded message is not published as error information.
    EXPECT_EQ(u"", LastError());

    // This has to be the first failing call after the read. It records no message of its own, so
    // if the agent kept the units message from the read, that text would appear here.
    EXPECT_EQ(E_INVALIDARG, agent->put_OutputType(7));
    EXPECT_EQ(u"", LastError()) << "no message was recorded during this call";
    // The counterpart: a failure that does record a message during the call publishes it.
    EXPECT_EQ(DIRECTIONS_E_LENGTH_UNITS, agent->put_LengthUnits(7));
    EXPECT_EQ(u"Invalid directions length units.", LastError());
}

TEST_F(StreetDirectionsAgentTest, SettersRefuseWhatTheyCannotStore)
{
    const ComPtr<Agent> agent = NewAgent();
    EXPECT_EQ(E_INVALIDARG, agent->put_OutputType(5));
    EXPECT_EQ(E_INVALIDARG, agent->put_StyleName(Text(u"").Get()));
    // A null text is refused just like an empty one.
    EXPECT_EQ(E_INVALIDARG, agent->put_StyleName(nullptr));
    EXPECT_EQ(DIRECTIONS_E_LENGTH_UNITS, agent->put_LengthUnits(7));
    EXPECT_EQ(u"Invalid directions length units.", LastError());
    std::int32_t units = 0;
    EXPECT_EQ(S_OK, agent->get_LengthUnits(&units));
    // The refused 7 was not stored: the agent still has its initial units.
    EXPECT_EQ(5, units);
    EXPECT_EQ(E_POINTER, agent->Execute(nullptr, nullptr))
        << "an agent that was never initialised";

    VARIANT_BOOL supported = VARIANT_TRUE;
    const auto versions = agent.As<IDocumentVersionSupport>();
    // Document version 0 is the one below the first supported. The flag starts as true, so the
    // refusal must be written and not merely left unset.
    EXPECT_EQ(S_OK, versions->IsSupportedAtVersion(0, &supported));
    EXPECT_EQ(VARIANT_FALSE, supported);
    EXPECT_EQ(S_OK, versions->IsSupportedAtVersion(1, &supported));
    EXPECT_EQ(VARIANT_TRUE, supported);
    ULARGE_INTEGER size{};
    // The size is a fixed upper bound and not the length of the current settings.
    EXPECT_EQ(S_OK, agent.As<IPersistStream>()->GetSizeMax(&size));
    EXPECT_EQ(1024u, size.QuadPart);
    const auto errors = agent.As<ISupportErrorInfo>();
    ASSERT_TRUE(errors);
    for (const IID& iid : {IidOf<IRVStreetDirectionsAgent>(), IidOf<IRVStreetDirectionsAgent2>(),
                           IidOf<IRVStreetDirectionsAgent3>(), IidOf<IRVAgent>()})
        EXPECT_EQ(S_OK, errors->InterfaceSupportsErrorInfo(iid));
    // S_FALSE is a success code, so the answers must be compared exactly; SUCCEEDED would take
    // this one for a yes.
    EXPECT_EQ(S_FALSE, errors->InterfaceSupportsErrorInfo(IidOf<IPersistStream>()));
    BSTR name = nullptr;
    EXPECT_EQ(S_OK, agent.As<IRVAgent>()->get_Name(&name));
    EXPECT_EQ(u"StreetDirectionsAgent", TakeText(name));
}

// The stream form of agent at a document version, and the bytes of it.
std::vector<std::uint8_t> Saved(IUnknown* agent, std::int32_t documentVersion)
{
    // Save has no version parameter. The document version travels with the stream, and the agent
    // chooses its form from there.
    ComPtr<IStream> stream;
    EXPECT_EQ(S_OK, QmCreateDocumentStream(documentVersion, stream.Put()));
    // The second argument asks Save to clear the agent's dirty flag.
    EXPECT_EQ(S_OK, ComPtr<IUnknown>(agent).As<IPersistStream>()->Save(stream.Get(), 1));
    return com::StreamBytes(stream.Get());
}

// The result of Load is handed back unchecked, since one test expects it to fail. The memory
// stream is given no document version, so the version word at the head of the bytes is what tells
// the forms apart.
HRESULT Loaded(IUnknown* agent, const std::vector<std::uint8_t>& bytes)
{
    ComPtr<IStream> stream;
    EXPECT_EQ(S_OK, com::CreateMemoryStreamOn(bytes.data(), bytes.size(), stream.Put()));
    return ComPtr<IUnknown>(agent).As<IPersistStream>()->Load(stream.Get());
}

// The settings a stream form carries, as one text.
std::u16string Settings(Agent& agent)
{
    // The getters' results are not checked; a getter that fails leaves its zero or null, which
    // then shows as a difference in the text.
    std::int32_t units = 0;
    std::int32_t type = 0;
    VARIANT_BOOL display = 0;
    VARIANT_BOOL show = 0;
    BSTR time = nullptr;
    BSTR language = nullptr;
    BSTR style = nullptr;
    agent.get_LengthUnits(&units);
    agent.get_OutputType(&type);
    agent.get_DisplayTime(&display);
    agent.get_AutoShowDirections(&show);
    agent.get_TimeAttributeName(&time);
    agent.get_Language(&language);
    agent.get_StyleName(&style);
    // The digits, signs and blanks are ASCII, so widening them char by char is exact. Units 9,
    // type 1, both flags true, "Minutes" and "en-US" give "9 1 -1 -1 Minutes|en-US|" followed by
    // the style.
    const std::string numbers = std::to_string(units) + " " + std::to_string(type) + " " +
                                std::to_string(display) + " " + std::to_string(show) + " ";
    return std::u16string(numbers.begin(), numbers.end()) + TakeText(time) + u"|" +
           TakeText(language) + u"|" + TakeText(style);
}

TEST_F(StreetDirectionsAgentTest, StreamFormHoldsTheFieldsOfItsVersion)
{
    Street();
    Open();
    const ComPtr<Agent> agent = BoundAgent();
    ASSERT_EQ(S_OK, agent->put_LengthUnits(9));
    ASSERT_EQ(S_OK, agent->put_AutoShowDirections(VARIANT_TRUE));

    struct Expected
    {
        std::int32_t documentVersion;
        std::int32_t version;
        int strings;
    };
    // Document version 1 gives form 0 with one string, 3 gives form 1 with two, and 9 gives form 2
    // with three. The string count decides which of the trailing fields are read below.
    for (const Expected e : {Expected{1, 0, 1}, Expected{3, 1, 2}, Expected{9, 2, 3}})
    {
        SCOPED_TRACE(e.documentVersion);
        const std::vector<std::uint8_t> bytes = Saved(agent.Get(), e.documentVersion);
        ComPtr<IStream> stream;
        ASSERT_EQ(S_OK, com::CreateMemoryStreamOn(bytes.data(), bytes.size(), stream.Put()));
        // A value that none of the fields holds, so a read that leaves it untouched is noticed.
        std::int32_t word = -9;
        ASSERT_EQ(S_OK, QmStreamReadValue(stream.Get(), word));
        EXPECT_EQ(e.version, word);
        ASSERT_EQ(S_OK, QmStreamReadValue(stream.Get(), word));
        EXPECT_EQ(9, word);
        ASSERT_EQ(S_OK, QmStreamReadValue(stream.Get(), word));
        // VARIANT_TRUE is -1 and is stored here as a full 32-bit word, although a VARIANT_BOOL has
        // only 16 bits.
        EXPECT_EQ(-1, word) << "DisplayTime";
        const auto readText = [&stream]
        {
            BSTR text = nullptr;
            EXPECT_EQ(S_OK, ReadString(&text, stream.Get()));
            return TakeText(text);
        };
        EXPECT_EQ(u"Minutes", readText());
        ASSERT_EQ(S_OK, QmStreamReadValue(stream.Get(), word));
        EXPECT_EQ(-1, word) << "AutoShowDirections";
        if (e.strings >= 2)
        {
            EXPECT_EQ(u"en-US", readText());
        }
        if (e.strings >= 3)
        {
            // OutputType stands between the language and the style. The stream has no field names,
            // so the reads must keep exactly this order.
            ASSERT_EQ(S_OK, QmStreamReadValue(stream.Get(), word));
            EXPECT_EQ(1, word) << "OutputType";
            // The style depends on the configuration, so only its presence is checked.
            EXPECT_FALSE(readText().empty()) << "the configured style";
        }
        // Reading a single byte more must fail; a field written into a form that should not have
        // it would show up here.
        std::uint8_t more = 0;
        EXPECT_TRUE(FAILED(QmStreamReadValue(stream.Get(), more))) << "nothing follows";
    }
}

TEST_F(StreetDirectionsAgentTest, SavedAtEachDocumentVersionLoadsIntoANewAgentWithItsSettings)
{
    Street();
    Open();
    const ComPtr<Agent> agent = BoundAgent();
    // The units, time flag, output type and language all differ from an initialised agent's own
    // values, so a field that is not loaded shows up as its default.
    ASSERT_EQ(S_OK, agent->put_LengthUnits(10));
    ASSERT_EQ(S_OK, agent->put_DisplayTime(VARIANT_FALSE));
    ASSERT_EQ(S_OK, agent->put_OutputType(3));
    ASSERT_EQ(S_OK, agent->put_Language(Text(u"de").Get()));
    const std::u16string settings = Settings(*agent);
    // Document version 1 keeps no language, from 2 on it is kept, and from 4 on all the settings
    // are.
    for (std::int32_t version = 1; version <= 9; ++version)
    {
        SCOPED_TRACE(version);
        // A new agent for each version, so a setting loaded in one pass cannot hide a missing one
        // in the next.
        const ComPtr<Agent> loaded = BoundAgent();
        ASSERT_EQ(S_OK, Loaded(loaded.Get(), Saved(agent.Get(), version)));
        // S_FALSE means unchanged: loading must not leave the agent asking to be saved.
        EXPECT_EQ(S_FALSE, loaded.As<IPersistStream>()->IsDirty());
        if (version >= 4)
        {
            EXPECT_EQ(settings, Settings(*loaded));
        }
        std::int32_t units = 0;
        VARIANT_BOOL display = VARIANT_TRUE;
        loaded->get_LengthUnits(&units);
        loaded->get_DisplayTime(&display);
        EXPECT_EQ(10, units);
        EXPECT_EQ(VARIANT_FALSE, display);
        BSTR language = nullptr;
        loaded->get_Language(&language);
        // The short "de" reads back as "de-DE". At version 1 the stream has no language, so the
        // loaded agent keeps the "en-US" it already had.
        EXPECT_EQ(version >= 2 ? u"de-DE" : u"en-US", TakeText(language));
    }
}

TEST_F(StreetDirectionsAgentTest, TruncatedStreamChangesNothing)
{
    Street();
    Open();
    const ComPtr<Agent> agent = BoundAgent();
    ASSERT_EQ(S_OK, agent->put_LengthUnits(10));
    ASSERT_EQ(S_OK, agent->put_Language(Text(u"de").Get()));
    std::vector<std::uint8_t> bytes = Saved(agent.Get(), 9);
    // The style is the last field of this form, so units and language are still complete and only
    // the end fails. An agent that stored each field as it read it would already have changed by
    // then.
    bytes.resize(bytes.size() - 2);
    const ComPtr<Agent> loaded = BoundAgent();
    const std::u16string before = Settings(*loaded);
    // The form carries units 10 and German, which the new agent does not have, so settings applied
    // in part would show in the comparison below.
    EXPECT_TRUE(FAILED(Loaded(loaded.Get(), bytes)));
    EXPECT_EQ(before, Settings(*loaded));
}

TEST_F(StreetDirectionsAgentTest, UnconfiguredAgentHasAnEmptyStyleAndSaves)
{
    const ComPtr<Agent> agent = NewAgent();
    BSTR style = nullptr;
    ASSERT_EQ(S_OK, agent->get_StyleName(&style));
    // Checked before the text is taken, because COM code commonly treats a null BSTR and an empty
    // one alike, and the difference would be lost afterwards.
    ASSERT_NE(nullptr, style) << "an empty text, not none";
    EXPECT_EQ(u"", TakeText(style));
    // Version 9 is used because its form includes the style.
    const std::vector<std::uint8_t> bytes = Saved(agent.Get(), 9);
    EXPECT_FALSE(bytes.empty());
    const ComPtr<Agent> loaded = NewAgent();
    // The setter refuses an empty style, yet Load has to accept one, or an agent saved before it
    // was configured could not be read back.
    EXPECT_EQ(S_OK, Loaded(loaded.Get(), bytes));
}
} // namespace
} // namespace rovadel::host::solvertest
