/*
 * Exercises the directions generator through its state: mode, length units, style, language and
 * network, together with the change flags that setters leave behind. Helpers write a small
 * configuration into a temporary folder and load it, and a fixture initializes a generator from it
 * under a German thread locale. Some tests run without that fixture, to pin down what a generator
 * answers before Initialize or after it fails. Change flags accumulate across calls, so tests that
 * check a single step first call ClearConfigurationChanges and then read GetChanges.
 */
#include "config/CDirConfigI.h"
#include "config/CDirConfigResourceI.h"
#include "config/CDirLocaleI.h"
#include "config/DirectionsConfigFiles.h"
#include "core/CMyUnkWrap.h"
#include "pipeline/CDirGeneratorIm.h"
#include "support/config/StyleBuilder.h"
#include "support/core/ScopedThreadLocale.h"
#include "support/platform/TempFolder.h"

#include <gtest/gtest.h>
#include <string>

namespace
{

using rovadel::test::DirectionsFileBuilder;
using rovadel::test::StyleBuilder;
using rovadel::test::TempFolder;
using rovadel::test::ToUtf16;
using rovadel::test::ToUtf8;

// The id is pasted into the XML without escaping, so callers must pass plain codes such as "en" or
// "de".
std::string LanguageFile(const std::string& id)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Directions><Language id=\"" + id +
           "\"><Strings><String id=\"Mile\">mile</String></Strings></Language></Directions>\n";
}

// "Driving" (the default style, in miles or kilometres) and "Walking" (miles only); the default
// language "en" and a "de" subfolder.
CMyUnkPtr<CDirConfigI> LoadTwoStylesTwoLanguages(const TempFolder& folder)
{
    // These two Unit entries are why SetLengthUnits(0) and SetLengthUnits(1) succeed on "Driving"
    // while SetLengthUnits(3) is refused.
    const std::string units = R"(<Formatting><Units>)"
                              R"(<Unit id="Mile" baseUnit="Mile" ratio="1"/>)"
                              R"(<Unit id="Kilometer" baseUnit="Meter" ratio="1000"/>)"
                              R"(</Units><Groups><Group id="Summary"/></Groups></Formatting>)";
    const DirectionsFileBuilder file =
        DirectionsFileBuilder()
            .Style(StyleBuilder("Driving").Section("Formatting", units))
            .AddStyle(StyleBuilder("Walking").Default("no"));
    const auto directions = folder.Write("directions.xml", file.Build());
    const auto resources = folder.Write("resources.xml", LanguageFile("en"));
    // Only the path of the default file is handed to the loader below; the German file is reached
    // through its subfolder, which carries the language id as its name.
    folder.Write("de/resources.xml", LanguageFile("de"));
    // Stays null if the load yields nothing, so the caller has to test the returned pointer, as
    // SetUp does.
    CMyUnkPtr<CDirConfigI> config;
    LoadDirectionsConfig(ToUtf16(directions.string()).c_str(), ToUtf16(resources.string()).c_str(),
                         config);
    return config;
}

CMyUnkPtr<CDirLocaleI> Locale(const char16_t* name)
{
    CMyUnkPtr<CDirLocaleI> locale;
    // EXPECT rather than ASSERT, because the fatal gtest macros return without a value and cannot
    // be used in a function that returns one.
    EXPECT_TRUE(CreateDirLocale(name, locale));
    return locale;
}

std::string LanguageOf(const CDirGeneratorIm& generator)
{
    const CMyUnkPtr<CDirConfigResourceI>& resources = generator.GetLanguageResources();
    return resources ? ToUtf8(resources->GetId()) : "<none>";
}

std::string LocaleName(CDirGeneratorIm& generator)
{
    CMyUnkPtr<CDirLocaleI> locale;
    generator.GetLocale(locale);
    if (!locale)
        return "<none>";
    CMyString name;
    locale->GetFullName(name);
    return ToUtf8(name.GetText());
}

TEST(Generator, NewGeneratorAnswersDefaultsAndRefusesStyleReadsBeforeInitialize)
{
    CMyUnkPtr<CDirGeneratorIm> generator = MakeMyUnk<CDirGeneratorIm>();
    EXPECT_EQ(generator->GetMode(), 2u);
    EXPECT_EQ(generator->GetLengthUnits(), 0u);
    EXPECT_EQ(ToUtf8(generator->GetCurrentStyleName()), "");
    EXPECT_EQ(generator->GetStyleCount(), 0u);
    EXPECT_EQ(ToUtf8(generator->GetStyleName(0)), "");
    EXPECT_FALSE(generator->SetStyleByName(u"Driving"));
    EXPECT_TRUE(generator->SetLengthUnits(0)) << "the current unit needs no style";
    // Unit 0 was accepted above because it is already current; a real change needs a style that
    // lists the unit, and there is none yet.
    EXPECT_FALSE(generator->SetLengthUnits(1));
    std::uint32_t usedDefault = 7;
    EXPECT_FALSE(generator->SetLocale(Locale(u"de-DE"), &usedDefault));
    EXPECT_EQ(generator->GetChanges().unitsChanged, 0u);

    const SGeneratorParameters* parameters = generator->GetParameters();
    EXPECT_EQ(parameters->summaryWithTime, 1u);
    EXPECT_DOUBLE_EQ(parameters->restDuration.date, 1.0 / 96.0);
    EXPECT_TRUE(parameters->restDuration.IsValid());
    EXPECT_TRUE(parameters->dayChangeThreshold.IsValid());
    EXPECT_TRUE(parameters->dailyWindows.IsEmpty());
}

TEST(Generator, SetModeAcceptsOnlyTheFiveModes)
{
    struct Case
    {
        std::uint32_t mode;
        bool accepted;
    };
    // 3 is a gap inside the range, so a plain upper bound of 5 would not pass. 6 and the largest
    // 32-bit value cover the far side.
    const Case cases[] = {{0, true}, {1, true}, {2, true},  {3, false},
                          {4, true}, {5, true}, {6, false}, {0xFFFFFFFFu, false}};
    CMyUnkPtr<CDirGeneratorI> generator;
    ASSERT_TRUE(CreateDirGenerator(generator));
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mode);
        // Puts the generator into a known mode before each case, so a refused value can be seen to
        // leave 1 in place rather than the result of the previous case.
        ASSERT_TRUE(generator->SetMode(1));
        EXPECT_EQ(generator->SetMode(c.mode), c.accepted);
        EXPECT_EQ(generator->GetMode(), c.accepted ? c.mode : 1u);
    }
}

TEST(Generator, StyleReadersAfterAFailedInitializeAnswerEmpty)
{
    CMyUnkPtr<CDirGeneratorIm> generator = MakeMyUnk<CDirGeneratorIm>();
    // A null configuration makes Initialize fail; the reads that follow must then answer just as
    // on a generator that was never initialized.
    EXPECT_FALSE(generator->Initialize(CMyUnkPtr<CDirConfigI>()));
    EXPECT_EQ(generator->GetStyleCount(), 0u);
    EXPECT_EQ(ToUtf8(generator->GetStyleName(3)), "");
    EXPECT_EQ(ToUtf8(generator->GetCurrentStyleName()), "");
    EXPECT_FALSE(generator->SetStyleByName(u"Driving"));
    EXPECT_FALSE(generator->SetLengthUnits(1));
}

// Gives each test a fresh generator already initialized from the two-style, two-language
// configuration. A fatal assertion in SetUp keeps the test body from running on a half-built
// state.
class InitializedGenerator : public testing::Test
{
  protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_threadLocale.Ok());
        m_config = LoadTwoStylesTwoLanguages(m_folder);
        ASSERT_TRUE(m_config);
        ASSERT_TRUE(m_generator->Initialize(m_config));
    }

    // Members are constructed in this order, so the German locale is in force before Initialize
    // picks a language. Destruction runs in reverse: the generator and configuration pointers go
    // before the folder and the locale.
    rovadel::test::ScopedThreadLocale m_threadLocale{"de", "DE"};
    TempFolder m_folder;
    CMyUnkPtr<CDirConfigI> m_config;
    CMyUnkPtr<CDirGeneratorIm> m_generator = MakeMyUnk<CDirGeneratorIm>();
};

TEST_F(InitializedGenerator, AppliesTheDefaultStyleAndTheThreadLanguage)
{
    EXPECT_EQ(ToUtf8(m_generator->GetCurrentStyleName()), "Driving");
    ASSERT_EQ(m_generator->GetStyleCount(), 2u);
    EXPECT_EQ(ToUtf8(m_generator->GetStyleName(0)), "Driving");
    EXPECT_EQ(ToUtf8(m_generator->GetStyleName(1)), "Walking");
    EXPECT_EQ(ToUtf8(m_generator->GetStyleName(2)), "");
    EXPECT_EQ(ToUtf8(m_generator->GetStyleName(0xFFFFFFFFu)), "");
    EXPECT_EQ(LanguageOf(*m_generator), "de");
    // The thread locale is de-DE, yet the name is just "de": the reported locale follows the
    // language that was found, not the full request.
    EXPECT_EQ(LocaleName(*m_generator), "de");

    const SGeneratorChanges& changes = m_generator->GetChanges();
    EXPECT_EQ(changes.localeChanged, 1u);
    EXPECT_EQ(changes.languageChanged, 1u);
    EXPECT_EQ(changes.unitsChanged, 1u) << "the forced check finds the unit";
    EXPECT_EQ(changes.styleChanged, 1u);
    EXPECT_EQ(changes.networkChanged, 0u);
}

TEST_F(InitializedGenerator, LengthUnitsAreThoseOfTheStyle)
{
    // Initialize has left the change flags at 1, so without this the zero checks below would fail.
    m_generator->ClearConfigurationChanges();
    EXPECT_TRUE(m_generator->SetLengthUnits(0));
    EXPECT_EQ(m_generator->GetChanges().unitsChanged, 0u) << "the current unit changes nothing";

    EXPECT_FALSE(m_generator->SetLengthUnits(3)) << "the style has no feet";
    EXPECT_EQ(m_generator->GetLengthUnits(), 0u);
    EXPECT_EQ(m_generator->GetChanges().unitsChanged, 0u);

    EXPECT_TRUE(m_generator->SetLengthUnits(1));
    EXPECT_EQ(m_generator->GetLengthUnits(), 1u);
    EXPECT_EQ(m_generator->GetChanges().unitsChanged, 1u);
}

TEST_F(InitializedGenerator, StyleIdsCompareExactly)
{
    // Differs from the real id only in the case of its first letter.
    EXPECT_FALSE(m_generator->SetStyleByName(u"walking"));
    EXPECT_FALSE(m_generator->SetStyleByName(u""));
    EXPECT_EQ(ToUtf8(m_generator->GetCurrentStyleName()), "Driving");
    EXPECT_TRUE(m_generator->SetStyleByName(u"Walking"));
    EXPECT_EQ(ToUtf8(m_generator->GetCurrentStyleName()), "Walking");
}

TEST_F(InitializedGenerator, SwitchingToAnotherStyleRecordsANetworkChange)
{
    m_generator->ClearConfigurationChanges();
    EXPECT_TRUE(m_generator->SetStyleByName(u"Driving"));
    EXPECT_EQ(m_generator->GetChanges().networkChanged, 0u) << "re-applying the current style";
    // Applying the current style again still counts as a style change; only the network flag tells
    // a real switch from a repeat.
    EXPECT_EQ(m_generator->GetChanges().styleChanged, 1u);

    EXPECT_TRUE(m_generator->SetStyleByName(u"Walking"));
    EXPECT_EQ(m_generator->GetChanges().networkChanged, 1u);
    EXPECT_EQ(m_generator->GetChanges().localeChanged, 0u);
}

TEST_F(InitializedGenerator, SetNetworkRecordsAChangeEveryTime)
{
    m_generator->ClearConfigurationChanges();
    EXPECT_TRUE(m_generator->SetNetwork(CMyUnkPtr<CDirectionsNetworkI>()));
    EXPECT_EQ(m_generator->GetChanges().networkChanged, 1u);
    // The flag is already 1 from the first call. Clearing it proves that the second call, with the
    // same null network, sets it again.
    m_generator->ClearConfigurationChanges();
    EXPECT_TRUE(m_generator->SetNetwork(CMyUnkPtr<CDirectionsNetworkI>()));
    EXPECT_EQ(m_generator->GetChanges().networkChanged, 1u);
}

TEST_F(InitializedGenerator, AMissingLanguageFallsBackToTheDefault)
{
    m_generator->ClearConfigurationChanges();
    std::uint32_t usedDefault = 0;
    // The configuration has no French, so the generator moves from "de" to the default "en",
    // reports this through usedDefault and sets both flags.
    ASSERT_TRUE(m_generator->SetLocale(Locale(u"fr-FR"), &usedDefault));
    EXPECT_EQ(usedDefault, 1u);
    EXPECT_EQ(LanguageOf(*m_generator), "en");
    EXPECT_EQ(LocaleName(*m_generator), "en");
    EXPECT_EQ(m_generator->GetChanges().languageChanged, 1u);
    EXPECT_EQ(m_generator->GetChanges().localeChanged, 1u);

    // The default language is current now: the locale stays the very same object.
    CMyUnkPtr<CDirLocaleI> before;
    m_generator->GetLocale(before);
    m_generator->ClearConfigurationChanges();
    // Reset so that the 1 expected below must come from this second request. usedDefault reports
    // the fallback even when nothing changes.
    usedDefault = 0;
    ASSERT_TRUE(m_generator->SetLocale(Locale(u"it"), &usedDefault));
    EXPECT_EQ(usedDefault, 1u);
    CMyUnkPtr<CDirLocaleI> after;
    m_generator->GetLocale(after);
    EXPECT_EQ(after.Get(), before.Get());
    EXPECT_EQ(m_generator->GetChanges().languageChanged, 0u);
    EXPECT_EQ(m_generator->GetChanges().localeChanged, 0u);

    // The out parameter may be null, and a country without its own resources still gets the
    // language: de-AT selects "de".
    EXPECT_TRUE(m_generator->SetLocale(Locale(u"de-AT"), nullptr));
    EXPECT_EQ(LanguageOf(*m_generator), "de");
}

TEST_F(InitializedGenerator, EqualLocalePartsChangeNothing)
{
    m_generator->ClearConfigurationChanges();
    CMyUnkPtr<CDirLocaleI> applied = m_generator->GetAppliedLocale();
    // Starts at a value the call would not produce, so the 0 below shows that it was written. "DE"
    // matches the applied "de" because locale parts compare without regard to case, unlike style
    // ids.
    std::uint32_t usedDefault = 5;
    EXPECT_TRUE(m_generator->SetLocale(Locale(u"DE"), &usedDefault));
    EXPECT_EQ(usedDefault, 0u);
    EXPECT_EQ(m_generator->GetAppliedLocale().Get(), applied.Get());
    EXPECT_EQ(m_generator->GetChanges().localeChanged, 0u);
    EXPECT_EQ(m_generator->GetChanges().languageChanged, 0u);
}

// A locale whose parts are not cut to the generator's field sizes.
class LongLocale : public CDirLocaleI
{
  public:
    LongLocale(std::u16string language, std::u16string country)
        : m_language(std::move(language)), m_country(std::move(country))
    {
    }
    // The returned pointers refer to the object's own strings, which never change after
    // construction, so they stay valid as long as the locale lives.
    const char16_t* GetLanguage() override { return m_language.c_str(); }
    const char16_t* GetCountry() override { return m_country.c_str(); }
    const char16_t* GetVariant() override { return u""; }
    const char16_t* GetCodePage() override { return u""; }
    // Leaves the country out, so both long locales below have the same full name. Their different
    // outcomes can come only from the separate parts.
    void GetFullName(CMyString& name) override { name = m_language.c_str(); }

  private:
    std::u16string m_language;
    std::u16string m_country;
};

TEST_F(InitializedGenerator, ARequestedNameOf1024CharactersIsRefused)
{
    m_generator->ClearConfigurationChanges();
    CMyUnkPtr<CDirLocaleI> before;
    m_generator->GetLocale(before);
    std::uint32_t usedDefault = 5;
    // 1020 letters, one separator and the three of "DEU" make 1024 characters, the first length
    // that is refused.
    const CMyUnkPtr<CDirLocaleI> tooLong =
        MakeMyUnk<LongLocale>(std::u16string(1020, u'x'), u"DEU");
    EXPECT_FALSE(m_generator->SetLocale(tooLong, &usedDefault));
    // Written even on refusal: the 5 is replaced by 0, and the current locale stays the same
    // object.
    EXPECT_EQ(usedDefault, 0u);
    CMyUnkPtr<CDirLocaleI> after;
    m_generator->GetLocale(after);
    EXPECT_EQ(after.Get(), before.Get());
    EXPECT_EQ(m_generator->GetChanges().localeChanged, 0u);

    // One character less is an ordinary request (for a language the configuration lacks).
    const CMyUnkPtr<CDirLocaleI> fits = MakeMyUnk<LongLocale>(std::u16string(1020, u'x'), u"DE");
    // 1020 + 1 + 2 = 1023 characters pass the length check; the unknown language then takes the
    // usual fallback, so usedDefault becomes 1.
    EXPECT_TRUE(m_generator->SetLocale(fits, &usedDefault));
    EXPECT_EQ(usedDefault, 1u);
}

} // namespace
