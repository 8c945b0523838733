// The direction texts of the output: the summary lines and extras, and which strings, with which
// tags, items at stops, ordinary items and events carry.

#include "OutputTestSupport.h"
#include "generator/CDirGeneratorI.h"
#include "generator/CDirStopIm.h"
#include "generator/SDirOutputRecord.h"
#include "language/CLngTextI.h"

#include <functional>
#include <gtest/gtest.h>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace
{

using output_test::Item;
using output_test::Line;
using output_test::LineNetwork;
using output_test::Strings;
using output_test::TextWorld;
using Texts = std::vector<std::pair<std::string, std::uint32_t>>;

constexpr std::uint32_t kSummary = kFormattingGroupSummary;
constexpr std::uint32_t kManeuver = kFormattingGroupManeuver;
constexpr std::uint32_t kStop = kFormattingGroupStop;

// An empty result means that the action finished. Only runtime errors are turned into text;
// anything else ends the test.
std::string FailureOf(const std::function<void()>& action)
{
    try
    {
        action();
    }
    catch (const std::runtime_error& error)
    {
        return error.what();
    }
    return "";
}

// An output over a one-element network with every string of the three groups.
struct OutputTexts : ::testing::Test
{
    // Each key gets its own wording, so a string in a result shows which group and key it came
    // from. For example, "time" is the Time key of the maneuver group and "window" the same key of
    // the stop group.
    OutputTexts()
    {
        // The doubled backslash leaves a backslash and the letter n in the template, not a line
        // break; the output splits the summary at that pair. ETA is left empty on purpose, to show
        // that an empty template adds no string.
        world.Resource(kSummary, kResourceKeyGeneral, u"{first line}\\n{second line}")
            .Resource(kSummary, kResourceKeyDrive, u"{drive summary}")
            .Resource(kSummary, kResourceKeyLength, u"{summary length}")
            .Resource(kSummary, kResourceKeyTime, u"{summary time}")
            .Resource(kSummary, kResourceKeyETA, u"")
            .Resource(kSummary, kResourceKeyCumulLength, u"{summary cumul}");
        for (const auto& [key, text] : std::vector<std::pair<std::uint32_t, std::u16string>>{
                 {kResourceKeyDrive, u"{drive}"},
                 {kResourceKeyLength, u"{length}"},
                 {kResourceKeyTime, u"{time}"},
                 {kResourceKeyETA, u"{eta}"},
                 {kResourceKeyCumulLength, u"{cumul}"},
                 {kResourceKeyStreet, u"{street}"},
                 {kResourceKeyAltNames, u"{alt}"},
                 {kResourceKeyCrossStreet, u"{cross}"},
                 {kResourceKeyExit, u"{exit}"},
                 {kResourceKeyBranch, u"{branch}"},
                 {kResourceKeyToward, u"{toward}"}})
            world.Resource(kManeuver, key, text);
        for (const auto& [key, text] : std::vector<std::pair<std::uint32_t, std::u16string>>{
                 {kResourceKeyFullTime, u"{full time}"},
                 {kResourceKeyStayTime, u"{stay}"},
                 {kResourceKeyWaitTime, u"{wait}"},
                 {kResourceKeyViolationTime, u"{violation}"},
                 {kResourceKeyTime, u"{window}"},
                 {kResourceKeyLength, u"{stop length}"},
                 {kResourceKeyGeneral, u"{stop general}"}})
            world.Resource(kStop, key, text);
        world.language->SetString(u"turn", u"{Turn right}");
        world.language->SetString(u"bypass", u"{Continue for a while}");
    }

    // Configures the output with the groups the world has now.
    void Configure(std::uint32_t summaryWithTime = 1)
    {
        // The factory is kept because Generator uses it, so a test calls Configure before it asks
        // for a generator. Calling Configure again builds a new factory and replaces the earlier
        // setup of the same output, which lets one test try several styles.
        factory = world.Factory(CMyUnkPtr<CDirectionsNetworkI>(lines.network));
        output->ConfigureAttributes(CMyUnkPtr<CDirectionsNetworkI>(lines.network),
                                    CMyUnkPtr<CDirConfigStyleI>(world.style));
        output->SetNetwork(CMyUnkPtr<CDirectionsNetworkI>(lines.network));
        // Summary, stop and maneuver texts are set up in this order, so when several groups are
        // missing the summary is the first to fail.
        output->ConfigureSummaryTexts(factory, CMyUnkPtr<CDirConfigStyleI>(world.style),
                                      CMyUnkPtr<CDirConfigResourceI>(world.language),
                                      summaryWithTime);
        output->ConfigureStopTexts(factory, CMyUnkPtr<CDirConfigStyleI>(world.style));
        output->ConfigureManeuverTexts(factory, CMyUnkPtr<CDirConfigStyleI>(world.style));
    }

    CMyUnkPtr<CLngStringGeneratorI> Generator(const char16_t* id) const
    {
        CMyUnkPtr<CLngStringGeneratorI> generator;
        EXPECT_TRUE(factory->CreateStringGenerator(id, generator));
        return generator;
    }

    // Builds the texts of one item with a fresh record, so nothing carries over between calls in a
    // test. The time is in seconds and the length in miles. The kind and stop index are passed
    // separately from the item, as the output's method takes them.
    Texts ItemTexts(Item& item,
                    double seconds,
                    double miles,
                    std::uint32_t kind,
                    std::uint32_t stopIndex,
                    CDirStopI* stop = nullptr)
    {
        SDirOutputRecord record;
        record.currentStop = stop;
        CMyUnkPtr<CLngTextI> texts;
        output->BuildItemTexts(*item.item, seconds, miles, kind, stopIndex, record, texts);
        return Strings(texts);
    }

    Texts Summary()
    {
        SDirOutputRecord record;
        CMyUnkPtr<CLngTextI> texts;
        output->GenerateSummaryTexts(record, texts);
        return Strings(texts);
    }

    TextWorld world;
    LineNetwork lines{std::vector<Line>{Line{{{0, 0}, {1, 0}}}}};
    CMyUnkPtr<CDirOutput> output = MakeMyUnk<CDirOutput>();
    CMyUnkPtr<CLngTextGenFactoryI> factory;
};

// The number beside each string is its tag. Both halves of the template carry 5, and the extras
// follow with tags of their own: 3 for length, 4 for time and 12 for the cumulative length. Their
// order is part of what is checked.
TEST_F(OutputTexts, TwoSummaryLinesThenTheExtrasThatSaySomething)
{
    Configure(1);
    EXPECT_EQ(Summary(), (Texts{{"first line", 5},
                                {"second line", 5},
                                {"summary length", 3},
                                {"summary time", 4},
                                {"summary cumul", 12}}));
}

TEST_F(OutputTexts, ASummaryTemplateLongerThan1023UnitsKeepsItsEndInsteadOfBeingCut)
{
    // A cut at 1023 units would leave the first line's brace open and lose the second line.
    const std::u16string longLine(1100, u'a');
    world.Resource(kSummary, kResourceKeyGeneral, u"{" + longLine + u"}\\n{the end}");
    Configure(1);
    const Texts summary = Summary();
    // The extras still follow the two lines, so the size is only checked from below.
    ASSERT_GE(summary.size(), 2u);
    EXPECT_EQ(summary[0].first, std::string(1100, 'a'));
    EXPECT_EQ(summary[1], (std::pair<std::string, std::uint32_t>{"the end", 5}));
}

// The flag asks for a summary with times. Without it the Drive key is preferred, but only if the
// group has that key; otherwise the general one is used again.
TEST_F(OutputTexts, TheSummaryKeyIsGeneralWithTimesElseDriveWhenTheGroupHasIt)
{
    Configure(1);
    EXPECT_EQ(output->GetSummaryTextKey(), kResourceKeyGeneral);
    Configure(0);
    EXPECT_EQ(output->GetSummaryTextKey(), kResourceKeyDrive);
    // AddGroup returns the group that is already there, so this removes one key and leaves the
    // others in place. It takes effect at the next Configure.
    world.formatting->AddGroup(kSummary).resources.erase(kResourceKeyDrive);
    Configure(0);
    EXPECT_EQ(output->GetSummaryTextKey(), kResourceKeyGeneral);
}

// The summary group is still there for the first check, so that failure comes from the maneuver
// group. In the second one both are gone and configuring stops at the summary.
TEST_F(OutputTexts, SummaryAndManeuverGroupsAreRequired)
{
    world.formatting->groups.erase(kManeuver);
    EXPECT_EQ(FailureOf([&] { Configure(); }), "Not implemented");
    world.formatting->groups.erase(kSummary);
    EXPECT_EQ(FailureOf([&] { Configure(); }), "Not implemented");
}

// The group and its key exist here, but the language has no string of that id. That is a different
// failure from a missing group, and it is raised while configuring rather than when the first
// summary is made.
TEST_F(OutputTexts, ASummaryTemplateTheLanguageLacksFailsTheConfiguration)
{
    world.formatting->AddGroup(kSummary).SetResource(kResourceKeyGeneral, u"missing");
    EXPECT_EQ(FailureOf([&] { Configure(1); }), "Generic exception");
}

TEST_F(OutputTexts, AnOrdinaryItemCarriesItsInstructionAndTheManeuverMeasures)
{
    Configure();
    Item turn(kRouteItemOrdinary, SPathPosition{0, 0.0}, 3);
    // The second argument is the role of the text, and it comes back as the tag of the
    // instruction: 0 here, 2 and 20 in later tests.
    turn.Text(Generator(u"turn"), 0);
    output->SetMode(kGenModeStandard);
    // The instruction comes first, then the cumulative length and arrival time, and last the
    // strings that depend on this item's own length and time.
    EXPECT_EQ(ItemTexts(turn, 60.0, 1.0, kRouteItemOrdinary, 0), (Texts{{"Turn right", 0},
                                                                        {"cumul", 12},
                                                                        {"eta", 11},
                                                                        {"drive", 5},
                                                                        {"length", 3},
                                                                        {"time", 4}}));
    // Half a millimetre and no time: no Drive, Length or Time.
    EXPECT_EQ(ItemTexts(turn, 0.0, 0.0005 / 1609.33, kRouteItemOrdinary, 0),
              (Texts{{"Turn right", 0}, {"cumul", 12}, {"eta", 11}}));
}

TEST_F(OutputTexts, RoadNamesOnlyOutsideTheStandardMode)
{
    Configure();
    Item turn(kRouteItemOrdinary, SPathPosition{0, 0.0}, 3);
    const Texts names{{"street", 13}, {"alt", 14},    {"cross", 15},
                      {"exit", 16},   {"branch", 17}, {"toward", 18}};
    for (std::uint32_t mode :
         {kGenModeComplete, kGenModeCompleteNoEvents, kGenModeStandard, kGenModeInstructionsOnly})
    {
        SCOPED_TRACE(mode);
        output->SetMode(mode);
        // Zero time and zero length keep Drive, Length and Time out of the result, so the road
        // names are the only difference between the modes.
        const Texts texts = ItemTexts(turn, 0.0, 0.0, kRouteItemOrdinary, 0);
        Texts expected{{"cumul", 12}, {"eta", 11}};
        if (mode != kGenModeStandard)
            expected.insert(expected.end(), names.begin(), names.end());
        EXPECT_EQ(texts, expected);
    }
}

TEST_F(OutputTexts, TheInstructionsDriveFormatReplacesTheDriveString)
{
    Configure();
    Item turn(kRouteItemOrdinary, SPathPosition{0, 0.0}, 3);
    // The value holds a string generator and not a finished text. What it makes keeps the tag 5 of
    // the Drive string it replaces.
    turn.Object(u"BypassFormat", Generator(u"bypass"));
    output->SetMode(kGenModeStandard);
    // The time alone is enough for the drive string to appear; with zero miles only the Length
    // string is dropped.
    EXPECT_EQ(ItemTexts(turn, 60.0, 0.0, kRouteItemOrdinary, 0),
              (Texts{{"cumul", 12}, {"eta", 11}, {"Continue for a while", 5}, {"time", 4}}));
}

TEST_F(OutputTexts, TheArrivalAtAStopWithAWindowAndAWaitSaysTheStopsStrings)
{
    Configure();
    CMyUnkPtr<CDirStopIm> stop = MakeMyUnk<CDirStopIm>();
    const CMyDateTime opens{45000.25};
    const CMyDateTime closes{45000.5};
    // The window and the wait are separate facts of the stop, and each brings its own string: tag
    // 7 for the window and 9 for the wait. No violation is set, so the violation string must stay
    // away.
    stop->SetTimeWindow(&opens, &closes);
    const double wait = 60.0;
    stop->SetValue(kStopValueWait, &wait);
    Item arrival(kRouteItemArrival, SPathPosition{0, 1.0}, 22);
    // This mode gives ordinary items their road names, so their absence below shows that stop
    // items do not get them.
    output->SetMode(kGenModeComplete);
    const Texts measures{{"full time", 4}, {"stop length", 3}, {"stop general", 5}};
    Texts expected = measures;
    expected.insert(expected.end(), {{"window", 7}, {"wait", 9}, {"cumul", 12}, {"eta", 11}});
    EXPECT_EQ(ItemTexts(arrival, 120.0, 1.0, kRouteItemArrival, 0, stop.Get()), expected);

    const double stay = 300.0;
    stop->SetValue(kStopValueService, &stay);
    // Position 5 comes after the three measures, the window and the wait, so the stay is said
    // after the wait and before the cumulative length.
    expected.insert(expected.begin() + 5, {"stay", 10});
    EXPECT_EQ(ItemTexts(arrival, 120.0, 1.0, kRouteItemArrival, 0, stop.Get()), expected);

    // The departure from the second stop: its measures only.
    Item departure(kRouteItemDeparture, SPathPosition{0, 1.0}, 21);
    // The window, wait and stay are still set on the stop, but they belong to the arrival and are
    // not said again on leaving.
    Texts leaving = measures;
    leaving.insert(leaving.end(), {{"cumul", 12}, {"eta", 11}});
    EXPECT_EQ(ItemTexts(departure, 120.0, 1.0, kRouteItemDeparture, 1, stop.Get()), leaving);
}

TEST_F(OutputTexts, AStyleWithoutAStopGroupGivesStopItemsNoStopStrings)
{
    // Unlike the other two groups, this one may be missing: configuring succeeds without it.
    world.formatting->groups.erase(kStop);
    Configure();
    CMyUnkPtr<CDirStopIm> stop = MakeMyUnk<CDirStopIm>();
    Item arrival(kRouteItemArrival, SPathPosition{0, 1.0}, 22);
    arrival.Text(Generator(u"turn"), 2);
    output->SetMode(kGenModeComplete);
    // The time and length passed in are not zero, yet no measures appear. Stop items take these
    // from the stop group and do not fall back to the maneuver group's Drive, Length and Time.
    EXPECT_EQ(ItemTexts(arrival, 120.0, 1.0, kRouteItemArrival, 0, stop.Get()),
              (Texts{{"Turn right", 2}, {"cumul", 12}, {"eta", 11}}));
}

TEST_F(OutputTexts, AnEventSaysItsInstructionAndItsArrivalTime)
{
    Configure();
    Item event(kRouteItemEvent, SPathPosition{0, 0.5}, 20);
    // The tag follows the role given here, not the item's code, which happens to be the same
    // number in this test.
    event.Text(Generator(u"turn"), 20);
    SDirOutputRecord record;
    CMyUnkPtr<CLngTextI> texts;
    // An event takes no time or length of its own, so there are no measures to say. The arrival
    // time uses the maneuver group's string.
    output->BuildEventTexts(*event.item, record, texts);
    EXPECT_EQ(Strings(texts), (Texts{{"Turn right", 20}, {"eta", 11}}));
}

} // namespace
