// The agent core's settings over a route context on an ASCII map: the setters' checks, the
// defaults a network gives, the configuration of language and style, the XML form, and the
// thread's number symbols.

#include "AgentCoreFixture.h"
#include "agents/AgentFailures.h"
#include "com/NameTables.h"
#include "config/CDirConfigI.h"
#include "core/ThreadLocale.h"
#include "host/ValueArrays.h"
#include "host/geometry/SpatialReferenceFactory.h"
#include "platform/qm/XmlSerialize.h"
#include "support/agents/CoreSettingsXml.h"
#include "support/core/ScopedThreadLocale.h"

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace rovadel::host::solvertest
{
namespace
{
using rovadel::test::ReadCoreSettings;
using rovadel::test::WriteCoreSettings;

std::vector<std::u16string> Texts(IStringArray* array)
{
    std::vector<std::u16string> texts;
    std::int32_t count = 0;
    if (array == nullptr || FAILED(array->get_Count(&count)))
        return texts;
    for (std::int32_t i = 0; i < count; ++i)
    {
        BSTR text = nullptr;
        array->get_Element(i, &text);
        texts.push_back(TakeText(text));
    }
    return texts;
}

std::u16string Text16(const CMyString& text) { return text.GetText(); }

// A document of the agents' settings in the current namespace, holding the given elements.
std::u16string SettingsDocument(const std::u16string& elements)
{
    return std::u16string(u"<Agent xmlns=\"") + c_xml_ns_tovu + u"\">" + elements + u"</Agent>";
}

using AgentCoreTest = AgentCoreFixture;

TEST_F(AgentCoreTest, NewCoreHoldsTheDefaultSettings)
{
    CDirAgentCore core;
    EXPECT_EQ(1, core.GeneratorCreated);
    EXPECT_EQ(tovuRVUMiles, core.LengthUnits);
    EXPECT_EQ(tovuDOTComplete, core.OutputType);
    EXPECT_TRUE(core.DisplayTime);
    EXPECT_FALSE(core.AutoShowDirections);
    EXPECT_TRUE(core.TimeAttributeName.IsEmpty());
    EXPECT_TRUE(core.Language.IsEmpty());
    EXPECT_TRUE(core.StyleName.IsEmpty());
    EXPECT_EQ(0, core.Prepared);
    EXPECT_EQ(0, core.Dirty);
    EXPECT_EQ(0, core.Configured);
}

TEST_F(AgentCoreTest, LengthUnitsAreTheOnesDirectionsCanBeGivenIn)
{
    const struct
    {
        std::int32_t units;
        bool accepted;
    } cases[] = {{tovuRVUInches, false},       {tovuRVUFeet, true},
                 {tovuRVUYards, true},         {tovuRVUMiles, true},
                 {tovuRVUNauticalMiles, true}, {tovuRVUMillimeters, false},
                 {tovuRVUMeters, true},        {tovuRVUKilometers, true},
                 {tovuRVUMinutes, false},      {0, false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.units);
        CDirAgentCore core;
        core.Prepared = kCorePrepared;
        const HRESULT hr = core.SetLengthUnits(c.units);
        if (c.accepted)
        {
            EXPECT_EQ(S_OK, hr);
            EXPECT_EQ(c.units, core.LengthUnits);
            EXPECT_EQ(1, core.Dirty);
            EXPECT_EQ(c.units == tovuRVUMiles ? kCorePrepared : 0, core.Prepared);
            EXPECT_EQ(0, core.PendingError);
        }
        else
        {
            EXPECT_EQ(DIRECTIONS_E_LENGTH_UNITS, hr);
            EXPECT_EQ(MakeHResult(0x80045070u), hr);
            EXPECT_EQ(tovuRVUMiles, core.LengthUnits);
            EXPECT_EQ(1, core.PendingError);
            EXPECT_EQ(115, core.PendingMessage);
            EXPECT_EQ(0, core.Dirty);
        }
    }
    CDirAgentCore core;
    EXPECT_EQ(E_INVALIDARG, core.SetOutputType(5));
    EXPECT_EQ(E_INVALIDARG, core.SetOutputType(-1));
    EXPECT_EQ(tovuDOTComplete, core.OutputType);
    EXPECT_EQ(S_OK, core.SetOutputType(tovuDOTSummaryOnly));
    EXPECT_EQ(tovuDOTSummaryOnly, core.OutputType);
}

TEST_F(AgentCoreTest, InitializeTakesTheNetworksDefaultsAndConfiguresTheGenerator)
{
    Street();
    Open();
    CDirAgentCore core;
    ASSERT_EQ(S_OK, Bind(core));
    EXPECT_EQ(1, core.Configured);
    EXPECT_EQ(0, core.PendingError);
    // The impedance is a time attribute: it is the directions' time attribute too.
    EXPECT_EQ(u"Minutes", Text16(core.TimeAttributeName));
    EXPECT_TRUE(core.DisplayTime);
    EXPECT_EQ(u"Length", Text16(core.LengthAttributeName));
    EXPECT_TRUE(core.HasLengthAttribute);
    EXPECT_EQ(tovuRVUMeters, core.LengthUnits); // the network's default output units
    EXPECT_EQ(1, core.Dirty);
    EXPECT_EQ(u"en-US", Text16(core.DefaultLanguage));
    EXPECT_EQ(u"en-US", Text16(core.Language));
    EXPECT_EQ(u"Driving", Text16(core.DefaultStyle));
    EXPECT_EQ(u"Driving", Text16(core.StyleName));

    ComPtr<IStringArray> styles;
    ASSERT_EQ(S_OK, core.GetAvailableStyleNames(styles.Put()));
    EXPECT_EQ((std::vector<std::u16string>{u"Driving", u"Walking"}), Texts(styles.Get()));
    ComPtr<IStringArray> languages;
    ASSERT_EQ(S_OK, core.GetAvailableLanguages(languages.Put()));
    EXPECT_EQ((std::vector<std::u16string>{u"de", u"en-US"}), Texts(languages.Get()));

    ComPtr<IUnknown> data;
    ASSERT_EQ(S_OK, core.GetInitializedData(data.Put()));
    EXPECT_TRUE(data.As<IRVAgentInitializedData>());
    CDirAgentCore other;
    EXPECT_EQ(S_FALSE, other.GetInitializedData(data.Put()));
    EXPECT_FALSE(data);
    EXPECT_EQ(S_FALSE, other.PutInitializedData(m_dataset.Get()));
    EXPECT_FALSE(other.InitializedData);
    ASSERT_EQ(S_OK, core.GetInitializedData(data.Put()));
    EXPECT_EQ(S_OK, other.PutInitializedData(data.Get()));
    EXPECT_EQ(core.InitializedData.Get(), other.InitializedData.Get());
}

TEST_F(AgentCoreTest, TimeAttributeInAnotherLetterCaseKeepsTheStoredSpellingAndPreparedButSetsDirty)
{
    Street();
    Open();
    CDirAgentCore core;
    ASSERT_EQ(S_OK, Bind(core));
    core.Prepared = kCorePrepared;
    core.Dirty = 0;
    EXPECT_EQ(S_OK, core.SetTimeAttributeName(u"minutes"));
    EXPECT_EQ(u"Minutes", Text16(core.TimeAttributeName));
    EXPECT_EQ(kCorePrepared, core.Prepared);
    EXPECT_EQ(1, core.Dirty);

    for (const char16_t* bad : {u"", u"Seconds"})
    {
        SCOPED_TRACE(std::string(bad, bad + std::char_traits<char16_t>::length(bad)));
        core.PendingError = 0;
        EXPECT_EQ(DIRECTIONS_E_TIME_ATTRIBUTE, core.SetTimeAttributeName(bad));
        EXPECT_EQ(1, core.PendingError);
        EXPECT_EQ(103, core.PendingMessage);
        EXPECT_EQ(u"Minutes", Text16(core.TimeAttributeName));
    }
    EXPECT_EQ(S_OK, core.SetTimeAttributeName(u"LENGTH"));
    EXPECT_EQ(u"LENGTH", Text16(core.TimeAttributeName));
    EXPECT_EQ(0, core.Prepared);
    // The network's own spelling is the effective name.
    BSTR name = nullptr;
    ASSERT_EQ(S_OK, core.GetTimeAttributeName(&name));
    EXPECT_EQ(u"Length", TakeText(name));
}

TEST_F(AgentCoreTest, StoredTimeAttributeIsTheEffectiveOneWhileNoNetworkCanBeAsked)
{
    CDirAgentCore core;
    BSTR name = nullptr;
    ASSERT_EQ(S_OK, core.GetTimeAttributeName(&name));
    EXPECT_EQ(nullptr, name);
    core.TimeAttributeName = u"Minutes";
    ASSERT_EQ(S_OK, core.GetTimeAttributeName(&name));
    EXPECT_EQ(u"Minutes", TakeText(name));
    // Shared initialized data handed over before the core is bound: the name is not lost.
    Street();
    Open();
    CDirAgentCore bound;
    ASSERT_EQ(S_OK, Bind(bound));
    ComPtr<IUnknown> data;
    ASSERT_EQ(S_OK, bound.GetInitializedData(data.Put()));
    ASSERT_EQ(S_OK, core.PutInitializedData(data.Get()));
    ASSERT_EQ(S_OK, core.GetTimeAttributeName(&name));
    EXPECT_EQ(u"Minutes", TakeText(name));
}

TEST_F(AgentCoreTest, StyleIsCheckedOnceConfiguredAndTakesTheConfiguredSpelling)
{
    Street();
    Open();
    CDirAgentCore core;
    EXPECT_EQ(E_INVALIDARG, core.SetStyleName(u""));
    EXPECT_EQ(E_INVALIDARG, core.SetStyleName(nullptr));
    // Before configuration any name is taken as it is.
    EXPECT_EQ(S_OK, core.SetStyleName(u"Scenic"));
    EXPECT_EQ(u"Scenic", Text16(core.StyleName));
    ComPtr<IStringArray> styles;
    ASSERT_EQ(S_OK, core.GetAvailableStyleNames(styles.Put()));
    EXPECT_TRUE(Texts(styles.Get()).empty());

    core.SetStyleName(u"Driving");
    ASSERT_EQ(S_OK, Bind(core));
    core.Prepared = kCorePrepared;
    core.Dirty = 0;
    EXPECT_EQ(S_OK, core.SetStyleName(u"DRIVING")); // the style it has
    EXPECT_EQ(kCorePrepared, core.Prepared);
    EXPECT_EQ(S_OK, core.SetStyleName(u"walking"));
    EXPECT_EQ(u"Walking", Text16(core.StyleName));
    EXPECT_EQ(0, core.Prepared);
    EXPECT_EQ(DIRECTIONS_E_STYLE_NOT_FOUND, core.SetStyleName(u"Scenic"));
    EXPECT_EQ(120, core.PendingMessage);
    EXPECT_EQ(u"Walking", Text16(core.StyleName));
}

TEST_F(AgentCoreTest, StyleOrSpatialReferenceChangeAloneMakesTheCoreDirty)
{
    Street();
    Open();
    CDirAgentCore core;
    ASSERT_EQ(S_OK, Bind(core));
    core.Dirty = 0;
    ASSERT_EQ(S_OK, core.SetStyleName(u"Walking"));
    EXPECT_EQ(1, core.Dirty);

    core.Dirty = 0;
    ComPtr<ISpatialReference> utm;
    ASSERT_EQ(S_OK, CreateSpatialReferenceFromEpsg(32610, utm.Put()));
    core.Prepared = kCorePrepared;
    ASSERT_EQ(S_OK, core.SetOutputSpatialReference(utm.Get()));
    EXPECT_EQ(1, core.Dirty);
    EXPECT_EQ(0, core.Prepared);
    core.Dirty = 0;
    core.Prepared = kCorePrepared;
    ASSERT_EQ(S_OK, core.SetOutputSpatialReference(utm.Get())); // the same object
    EXPECT_EQ(0, core.Dirty);
    EXPECT_EQ(kCorePrepared, core.Prepared);
}

// The configuration an initialization loads has listed the languages: the agent takes its list.
// Initialized again, with the configuration known from before, the languages are listed anew.
TEST_F(AgentCoreTest, InitializeTakesTheLanguagesOfTheConfigurationItLoads)
{
    Street();
    Open();
    CDirAgentCore core;
    ASSERT_EQ(S_OK, Bind(core));
    CMyUnkPtr<CDirConfigI> config;
    ASSERT_EQ(S_OK, core.InitializedData->GetDirectionsConfig(config));
    ASSERT_TRUE(config);
    CMyUnkPtr<CDirLanguagesI> configured;
    config->GetLanguages(configured);
    ASSERT_TRUE(configured);
    EXPECT_EQ(core.Languages.Get(), configured.Get());

    ASSERT_EQ(S_OK, Bind(core));
    ASSERT_TRUE(core.Languages);
    EXPECT_NE(core.Languages.Get(), configured.Get());
    ASSERT_EQ(2u, core.Languages->GetCount());
    EXPECT_EQ(std::u16string(u"de"), std::u16string(core.Languages->GetName(0)));
    EXPECT_EQ(std::u16string(u"en-US"), std::u16string(core.Languages->GetName(1)));
}

TEST_F(AgentCoreTest, LanguageIsTheClosestAvailableOneAndReachesTheGenerator)
{
    Street();
    Open();
    CDirAgentCore core;
    EXPECT_EQ(E_INVALIDARG, core.SetLanguage(u""));
    // Before configuration: looked up in the language list, stored under its name.
    EXPECT_EQ(S_OK, core.SetLanguage(u"de-AT"));
    EXPECT_EQ(u"de", Text16(core.Language));
    BSTR name = nullptr;
    ASSERT_EQ(S_OK, core.GetLanguage(&name));
    EXPECT_EQ(u"de", TakeText(name));
    // Once configured: the generator's locale, the language of the resources it loaded.
    ASSERT_EQ(S_OK, Bind(core));
    ASSERT_EQ(S_OK, core.GetLanguage(&name));
    EXPECT_EQ(u"de-DE", TakeText(name));

    core.Prepared = kCorePrepared;
    EXPECT_EQ(DIRECTIONS_E_LANGUAGE_NOT_FOUND, core.SetLanguage(u"xx-YY"));
    EXPECT_EQ(119, core.PendingMessage);
    EXPECT_EQ(kCorePrepared, core.Prepared);
    EXPECT_EQ(S_OK, core.SetLanguage(u"EN-us"));
    EXPECT_EQ(u"en-US", Text16(core.Language));
    EXPECT_EQ(0, core.Prepared);
    ASSERT_EQ(S_OK, core.GetLanguage(&name));
    EXPECT_EQ(u"en-US", TakeText(name));
}

TEST_F(AgentCoreTest, IsValidForAnswersFalseWhenTheSetHoldsAnAgentOfThatName)
{
    Street();
    Open();
    CDirAgentCore core;
    auto reference = m_context.As<ISolverContextReference>();
    VARIANT_BOOL valid = VARIANT_TRUE;
    EXPECT_EQ(E_POINTER, core.IsValidFor(m_dataset.Get(), reference.Get(), u"A", nullptr));
    EXPECT_EQ(S_OK, core.IsValidFor(nullptr, reference.Get(), u"A", &valid));
    EXPECT_EQ(VARIANT_FALSE, valid);
    EXPECT_EQ(S_OK, core.IsValidFor(m_dataset.Get(), reference.Get(), u"A", &valid));
    EXPECT_EQ(VARIANT_TRUE, valid);

    ComPtr<IAgentSet> agents;
    ASSERT_EQ(S_OK, m_context->get_Agents(agents.Put()));
    ComPtr<ICancelTracker> something;
    ASSERT_EQ(S_OK, CreateCancelTracker(something.Put()));
    ASSERT_EQ(S_OK, agents->Add(Text(u"StreetDirectionsAgent"), something.Get()));
    valid = VARIANT_TRUE;
    EXPECT_EQ(S_OK,
              core.IsValidFor(m_dataset.Get(), reference.Get(), u"streetdirectionsagent", &valid));
    EXPECT_EQ(VARIANT_FALSE, valid);
    EXPECT_EQ(S_OK, core.IsValidFor(m_dataset.Get(), reference.Get(), u"Other", &valid));
    EXPECT_EQ(VARIANT_TRUE, valid);

    // Initialized data bound to another network is not for this one.
    test::NetworkBuilder other;
    other.Map("a--b", 10.0);
    other.Way("ab");
    const auto otherDataset = other.Build();
    ASSERT_EQ(S_OK, Bind(core));
    EXPECT_EQ(S_OK, core.IsValidFor(otherDataset.Get(), reference.Get(), u"Other", &valid));
    EXPECT_EQ(VARIANT_FALSE, valid);
}

TEST_F(AgentCoreTest, InitializeInGermanGivesTheThreadsNumbersADecimalComma)
{
    Street();
    Open();
    const char* before = std::getenv("ROVADEL_LANGUAGE");
    const std::optional<std::string> saved =
        before != nullptr ? std::optional<std::string>(before) : std::nullopt;
    setenv("ROVADEL_LANGUAGE", "de_DE", 1);
    test::ScopedThreadLocale restore(nullptr, nullptr); // ICU's default again at the end
    CDirAgentCore core;
    const HRESULT hr = Bind(core);
    char16_t decimal[3] = {};
    const bool read = GetNumberSeparators(decimal, nullptr);
    if (saved)
        setenv("ROVADEL_LANGUAGE", saved->c_str(), 1);
    else
        unsetenv("ROVADEL_LANGUAGE");
    ASSERT_EQ(S_OK, hr);
    ASSERT_TRUE(read);
    EXPECT_EQ(std::u16string(u","), std::u16string(decimal));
    // With no language asked for, the user's is the directions' language too.
    EXPECT_EQ(u"de-DE", Text16(core.DefaultLanguage));
}

TEST_F(AgentCoreTest, SettingsWrittenAsXmlReadBackIntoAnotherCore)
{
    Street();
    Open();
    for (const bool compact : {false, true})
    {
        SCOPED_TRACE(compact ? "compact" : "street");
        CDirAgentCore core;
        ASSERT_EQ(S_OK, Bind(core));
        ASSERT_EQ(S_OK, core.SetLengthUnits(tovuRVUKilometers));
        ASSERT_EQ(S_OK, core.SetOutputType(tovuDOTInstructionsOnly));
        ASSERT_EQ(S_OK, core.SetStyleName(u"Walking"));
        ASSERT_EQ(S_OK, core.SetLanguage(u"de"));
        ComPtr<ISpatialReference> utm;
        ASSERT_EQ(S_OK, CreateSpatialReferenceFromEpsg(32610, utm.Put()));
        ASSERT_EQ(S_OK, core.SetOutputSpatialReference(utm.Get()));
        core.DisplayTime = false;
        core.AutoShowDirections = true;
        std::u16string xml;
        ASSERT_EQ(S_OK, WriteCoreSettings(core, compact, c_xml_ns_tovu, &xml));
        const std::string narrow(xml.begin(), xml.end());
        EXPECT_NE(std::string::npos, narrow.find(compact ? "RVCompactStreetDirectionsAgent"
                                                         : "RVStreetDirectionsAgent"))
            << narrow;
        EXPECT_NE(std::string::npos, narrow.find("tovuRVUKilometers")) << narrow;
        EXPECT_NE(std::string::npos, narrow.find("tovuDOTInstructionsOnly")) << narrow;
        EXPECT_EQ(compact, narrow.find("DisplayTime") == std::string::npos) << narrow;
        EXPECT_EQ(compact, narrow.find("AutoShowDirections") == std::string::npos) << narrow;

        CDirAgentCore copy;
        ASSERT_EQ(S_OK, ReadCoreSettings(copy, compact, xml));
        EXPECT_EQ(tovuRVUKilometers, copy.LengthUnits);
        EXPECT_EQ(tovuDOTInstructionsOnly, copy.OutputType);
        EXPECT_EQ(u"Walking", Text16(copy.StyleName));
        EXPECT_EQ(u"de", Text16(copy.Language));
        EXPECT_EQ(u"Minutes", Text16(copy.TimeAttributeName));
        EXPECT_TRUE(copy.OutputSpatialReference);
        EXPECT_EQ(compact, copy.DisplayTime);
        EXPECT_EQ(!compact, copy.AutoShowDirections);
        EXPECT_EQ(0, copy.PendingError);
    }
    // Before namespace version 5 the settings have no XML form.
    CDirAgentCore core;
    std::u16string xml;
    ASSERT_EQ(S_OK,
              WriteCoreSettings(core, false, XmlNamespaceUtil::MapVersionToNamespace(4), &xml));
    EXPECT_EQ(std::u16string::npos, xml.find(u"LengthUnits"));
}

TEST_F(AgentCoreTest, ReadXmlOfAnUnknownLengthUnitsNameLeavesMessage115Pending)
{
    CDirAgentCore core;
    ASSERT_EQ(S_OK,
              ReadCoreSettings(core, false,
                               SettingsDocument(u"<LengthUnits>tovuRVUFurlongs</LengthUnits>"
                                                u"<OutputType>tovuDOTSummaryOnly</OutputType>")));
    EXPECT_EQ(tovuRVUMiles, core.LengthUnits);
    EXPECT_EQ(1, core.PendingError);
    EXPECT_EQ(115, core.PendingMessage);
    EXPECT_EQ(tovuDOTSummaryOnly, core.OutputType);
    // A known unit the directions cannot be given in, the same.
    core.PendingError = 0;
    ASSERT_EQ(S_OK,
              ReadCoreSettings(core, false,
                               SettingsDocument(u"<LengthUnits>tovuRVUInches</LengthUnits>")));
    EXPECT_EQ(tovuRVUMiles, core.LengthUnits);
    EXPECT_EQ(115, core.PendingMessage);
    // An unknown output type is left out without a message.
    core.PendingError = 0;
    ASSERT_EQ(S_OK, ReadCoreSettings(core, false,
                                     SettingsDocument(u"<OutputType>tovuDOTAll</OutputType>")));
    EXPECT_EQ(tovuDOTSummaryOnly, core.OutputType);
    EXPECT_EQ(0, core.PendingError);
}

TEST_F(AgentCoreTest, ReadXmlWithAnUnreadableLaterKeyChangesNothing)
{
    CDirAgentCore core;
    core.Dirty = 0;
    const HRESULT hr =
        ReadCoreSettings(core, false,
                         SettingsDocument(u"<LengthUnits>tovuRVUKilometers</LengthUnits>"
                                          u"<TimeAttributeName>Minutes</TimeAttributeName>"
                                          u"<StyleName>Walking</StyleName>"
                                          u"<DisplayTime>perhaps</DisplayTime>"));
    EXPECT_TRUE(FAILED(hr));
    EXPECT_EQ(tovuRVUMiles, core.LengthUnits);
    EXPECT_TRUE(core.TimeAttributeName.IsEmpty());
    EXPECT_TRUE(core.StyleName.IsEmpty());
    EXPECT_TRUE(core.DisplayTime);
    EXPECT_EQ(0, core.Dirty);
    // The compact agent has no "DisplayTime": the same document reads for it.
    EXPECT_EQ(S_OK,
              ReadCoreSettings(core, true,
                               SettingsDocument(u"<LengthUnits>tovuRVUKilometers</LengthUnits>"
                                                u"<DisplayTime>perhaps</DisplayTime>")));
    EXPECT_EQ(tovuRVUKilometers, core.LengthUnits);
}

TEST_F(AgentCoreTest, ReadXmlOnceConfiguredFallsBackToTheDefaultLanguageAndStyle)
{
    Street();
    Open();
    CDirAgentCore core;
    ASSERT_EQ(S_OK, Bind(core));
    ASSERT_EQ(S_OK, core.SetLanguage(u"de"));
    ASSERT_EQ(S_OK, core.SetStyleName(u"Walking"));
    ASSERT_EQ(S_OK, ReadCoreSettings(core, false,
                                     SettingsDocument(u"<Language>xx</Language>"
                                                      u"<StyleName>Scenic</StyleName>")));
    EXPECT_EQ(u"en-US", Text16(core.Language));
    EXPECT_EQ(u"Driving", Text16(core.StyleName));
    EXPECT_EQ(1, core.PendingError);
    EXPECT_EQ(120, core.PendingMessage);
    // A style in another letter case is the configured one.
    ASSERT_EQ(S_OK,
              ReadCoreSettings(core, false, SettingsDocument(u"<StyleName>walking</StyleName>")));
    EXPECT_EQ(u"Walking", Text16(core.StyleName));
}
} // namespace
} // namespace rovadel::host::solvertest
