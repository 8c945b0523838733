/*
 * Checks how the formatting section of a style is read from XML: units, unit switches and groups.
 * Each test wraps a fragment in a style, parses it, and then looks at the objects that came out
 * and at the messages and contexts that were recorded. The errors have different reach: an unknown
 * group key loses one resource, a bad unit or group only itself, a bad range its whole unit
 * switch, and a missing or repeated section the whole style. Units and Groups are both required,
 * so a test of one part adds a plain form of the others.
 */
#include "ParsedConfig.h"
#include "config/CDirConfigFormattingI.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace
{

using rovadel::test::DirectionsFileBuilder;
using rovadel::test::ParsedStyles;
using rovadel::test::ParseStyle;
using rovadel::test::ParseStyles;
using rovadel::test::StyleBuilder;
using rovadel::test::ToUtf8;
using testing::ElementsAre;
using testing::IsEmpty;

// The smallest Units section that is accepted; with kGroups it makes a formatting section that
// reads without messages.
const std::string kUnits = R"(<Units><Unit id="Mile" baseUnit="Mile" ratio="1"/></Units>)";
const std::string kGroups = R"(<Groups><Group id="Summary"/></Groups>)";

// What one parse gave. The formatting pointer stays null when the style was dropped, so tests
// assert it before using it.
struct ReadFormatting
{
    CMyUnkPtr<CDirConfigFormattingI> formatting;
    std::vector<std::string> messages;
    ParsedStyles parsed;
};

// Parses children as the content of the formatting section of a style named "Car". Messages are
// collected before the style is looked up, so they are there even if the style is not.
ReadFormatting Formatting(const std::string& children)
{
    ReadFormatting read;
    read.parsed = ParseStyle(StyleBuilder("Car").Formatting(children));
    read.messages = read.parsed.Messages();
    if (CMyUnkPtr<CDirConfigStyleI> style = read.parsed.Style("Car"))
        style->GetFormatting(read.formatting);
    return read;
}

TEST(FormattingSection, UnitsByKindWithWordsAndRatio)
{
    const ReadFormatting read = Formatting(
        R"(<Units><Unit id="kilometer" baseUnit="Meter" ratio="1000">)"
        R"(<Resource key="Singular" stringId="km1"/><Resource key="Plural" stringId="kmN"/>)"
        R"(</Unit><Unit id="Hour" baseUnit="minute" ratio="60"/>)"
        R"(<Unit id="Hour" baseUnit="Second" ratio="3600"/></Units>)" +
        kGroups);
    ASSERT_TRUE(read.formatting);
    CMyUnkPtr<CDirConfigUnitI> unit;
    // Find calls return 1 and fill the pointer when the item exists, else 0. The ids were written
    // as "kilometer" and "minute" in lower case, so names are matched without regard to case.
    ASSERT_EQ(read.formatting->FindLengthUnit(1, unit), 1u);
    EXPECT_EQ(unit->GetUnitKind(), 1u);
    EXPECT_EQ(unit->GetBaseUnit(), 2u);
    EXPECT_DOUBLE_EQ(unit->GetRatio(), 1000.0);
    const char16_t* text = nullptr;
    // Resources are found by number: 1 is the plural text, and nothing was given for 2.
    ASSERT_EQ(unit->GetResource(1, text), 1u);
    EXPECT_EQ(ToUtf8(text), "kmN");
    EXPECT_EQ(unit->GetResource(2, text), 0u);
    // Length and time units are numbered apart: 1 found the kilometer above but no time unit here.
    EXPECT_EQ(read.formatting->FindTimeUnit(1, unit), 0u);
    // A later unit of the same id replaces the earlier.
    ASSERT_EQ(read.formatting->FindTimeUnit(2, unit), 1u);
    // Kind 0 marks a time unit, where the length unit gave 1. The base 0 is that of "Second", so
    // the second entry won.
    EXPECT_EQ(unit->GetUnitKind(), 0u);
    EXPECT_EQ(unit->GetBaseUnit(), 0u);
    EXPECT_TRUE(read.messages.empty());
}

TEST(FormattingSection, BadUnitsAreSkipped)
{
    struct Case
    {
        const char* xml;
        const char* message;
        const char* path;
    };
    const Case cases[] = {
        {R"(<Unit id="Furlong" baseUnit="Mile" ratio="8"/>)", "Unsupported units found.", "/Unit"},
        {R"(<Unit id="Meter" baseUnit="Hour" ratio="8"/>)", "Cannot convert value: \"Hour\".",
         "/Unit"},
        {R"(<Unit id="Meter" baseUnit="Mile" ratio="0"/>)", "Invalid ratio value found.", "/Unit"},
        // Used to be accepted: lengths negative, or a ratio that reads as 0.
        {R"(<Unit id="Meter" baseUnit="Mile" ratio="-1609"/>)", "Invalid ratio value found.",
         "/Unit"},
        {R"(<Unit id="Meter" baseUnit="Mile" ratio="1e-400"/>)", "Invalid ratio value found.",
         "/Unit"},
        {R"(<Unit id="Meter" baseUnit="Mile" ratio="many"/>)", "Invalid ratio value found.",
         "/Unit"},
        {R"(<Unit id="Meter" baseUnit="Mile"/>)", "Attribute \"ratio\" is absent.", "/Unit"},
        {R"(<Unit id="Meter" baseUnit="Mile" ratio="1"><Resource stringId="m"/></Unit>)",
         "Cannot convert value: \"\".", "/Unit"},
        {R"(<Unit id="Meter" baseUnit="Mile" ratio="1"><Resource key="Plural"/></Unit>)",
         "Parameter \"stringId\" is absent.", "/Unit/Resource"},
    };
    // The bad unit is the only one in its section, with a good Groups section behind it, so
    // exactly one message is expected and the formatting must still exist.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.xml);
        const ReadFormatting read =
            Formatting("<Units>" + std::string(c.xml) + "</Units>" + kGroups);
        ASSERT_TRUE(read.formatting);
        CMyUnkPtr<CDirConfigUnitI> unit;
        // 2 is the number of the meter, the id most cases use, so a unit kept in spite of its
        // error would be found here. The ratio 1e-400 is below the smallest double and reads as 0,
        // hence the same message as a plain 0.
        EXPECT_EQ(read.formatting->FindLengthUnit(2, unit), 0u);
        EXPECT_THAT(read.messages, ElementsAre(c.message));
        ASSERT_EQ(read.parsed.errors.size(), 1u);
        // The path shows which element was current when the error was recorded: a bad resource key
        // is reported at the unit, a missing stringId at the resource.
        EXPECT_EQ(
            read.parsed.errors[0].second,
            read.parsed.ContextAt("/Settings/Styles/Style/Formatting/Units" + std::string(c.path)));
    }
}

TEST(FormattingSection, UnitSwitchesOfLengthAreKeptTimeOnesValidatedOnly)
{
    const ReadFormatting read = Formatting(
        R"(<UnitSwitches><UnitSwitch baseUnit="Hour"><Range from="1"/></UnitSwitch>)"
        R"(<UnitSwitch baseUnit="Kilometer"><Note/><Range to="0.5">)"
        R"(<Param name="DisplayUnit" value="Meter"/><Param name="DecimalPlaces" value="0"/>)"
        R"(</Range><Range from="0.5" to="10"/><Range/></UnitSwitch></UnitSwitches>)" +
        kUnits + kGroups);
    ASSERT_TRUE(read.formatting);
    CMyUnkPtr<CDirConfigUnitSwitchI> unitSwitch;
    // Neither switch is for the meter. The one for hours is a time switch: it was checked without
    // a message but is not kept.
    EXPECT_EQ(read.formatting->FindUnitSwitch(2, unitSwitch), 0u);
    ASSERT_EQ(read.formatting->FindUnitSwitch(1, unitSwitch), 1u);
    EXPECT_EQ(unitSwitch->GetUnitKind(), 1u);
    // The unknown Note element is passed over without a message and does not count as a range.
    ASSERT_EQ(unitSwitch->GetRangeCount(), 3u);

    CMyUnkPtr<CDirConfigRangeI> range;
    double bound = 0;
    unitSwitch->GetRange(0, range);
    // A bound that was not given returns 0, which tells "open" apart from a bound whose value is
    // zero. The last range has neither bound and so is open at both ends.
    EXPECT_EQ(range->GetFrom(bound), 0u);
    ASSERT_EQ(range->GetTo(bound), 1u);
    EXPECT_DOUBLE_EQ(bound, 0.5);
    const char16_t* text = nullptr;
    ASSERT_EQ(range->GetParam(0, text), 1u);
    EXPECT_EQ(ToUtf8(text), "Meter");
    EXPECT_EQ(range->GetParam(1, text), 0u);
    unitSwitch->GetRange(2, range);
    EXPECT_EQ(range->GetFrom(bound), 0u);
    EXPECT_EQ(range->GetTo(bound), 0u);
    EXPECT_TRUE(read.messages.empty());
}

TEST(FormattingSection, BadRangeDropsItsWholeUnitSwitch)
{
    struct Case
    {
        const char* range;
        const char* message;
        const char* path;
    };
    // Equal bounds are refused too: "from" must be strictly less. An attribute that is present but
    // empty is an error, whereas leaving it out means an open end.
    const Case cases[] = {
        {R"(<Range from="5" to="5"/>)", "\"from\" value must be less than \"to\".", ""},
        {R"(<Range from=""/>)", "\"from\" value must be specified.", ""},
        {R"(<Range to=""/>)", "\"to\" value must be specified.", ""},
        {R"(<Range><Param name="Width" value="1"/></Range>)", "Cannot convert value: \"Width\".",
         ""},
        {R"(<Range><Param name="Threshold"/></Range>)", "Attribute \"value\" is absent.", "/Param"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.range);
        // A good range comes first, so finding no switch afterwards shows that the earlier range
        // does not save it.
        const ReadFormatting read =
            Formatting(R"(<UnitSwitches><UnitSwitch baseUnit="Mile"><Range/>)" +
                       std::string(c.range) + "</UnitSwitch></UnitSwitches>" + kUnits + kGroups);
        ASSERT_TRUE(read.formatting);
        CMyUnkPtr<CDirConfigUnitSwitchI> unitSwitch;
        // 0 is the number of the mile, the base unit of the switch.
        EXPECT_EQ(read.formatting->FindUnitSwitch(0, unitSwitch), 0u);
        EXPECT_THAT(read.messages, ElementsAre(c.message));
        // The range pushes nothing: its errors name the unit switch; a parameter's name is
        // converted once its element has been read.
        ASSERT_EQ(read.parsed.errors.size(), 1u);
        EXPECT_EQ(
            read.parsed.errors[0].second,
            read.parsed.ContextAt("/Settings/Styles/Style/Formatting/UnitSwitches/UnitSwitch" +
                                  std::string(c.path)));
    }
}

TEST(FormattingSection, GroupsKeepKnownKeys)
{
    const ReadFormatting read = Formatting(
        kUnits +
        R"(<Groups><Group id="maneuver"><Resource key="Drive" stringId="D"/>)"
        R"(<Resource key="DayHeader" stringId="H"/></Group>)"
        R"(<Group id="Stop"><Resource key="Length"/></Group><Group id="Route"/></Groups>)");
    ASSERT_TRUE(read.formatting);
    CMyUnkPtr<CDirConfigGroupI> group;
    // The id was written "maneuver" in lower case and is still found, as group 1.
    ASSERT_EQ(read.formatting->FindGroup(1, group), 1u);
    const char16_t* text = nullptr;
    // Resources of a group are numbered by key; 22 is the one for "DayHeader".
    ASSERT_EQ(group->GetResource(22, text), 1u);
    EXPECT_EQ(ToUtf8(text), "H");
    // The stop group is dropped because its resource has no stringId, while the maneuver group
    // before it is kept. Group 0, the summary, was not given at all.
    EXPECT_EQ(read.formatting->FindGroup(2, group), 0u);
    EXPECT_EQ(read.formatting->FindGroup(0, group), 0u);
    EXPECT_THAT(read.messages, ElementsAre("Parameter \"stringId\" is absent.",
                                           "Cannot convert value: \"Route\"."));
}

TEST(FormattingSection, UnknownGroupKeyIsIgnoredButRecordedForDiagnostics)
{
    const ReadFormatting read =
        Formatting(kUnits + R"(<Groups><Group id="Summary"><Resource key="Lenght" stringId="L"/>)"
                            R"(<Resource stringId="N"/><Resource key="Time" stringId="T"/>)"
                            R"(</Group></Groups>)");
    ASSERT_TRUE(read.formatting);
    CMyUnkPtr<CDirConfigGroupI> group;
    ASSERT_EQ(read.formatting->FindGroup(0, group), 1u);
    const char16_t* text = nullptr;
    // The resource after the two ignored ones is still read, so an unknown key does not end the
    // group.
    ASSERT_EQ(group->GetResource(2, text), 1u);
    EXPECT_EQ(ToUtf8(text), "T");
    EXPECT_EQ(group->GetResource(6, text), 0u);
    // A missing key counts as an unknown one with an empty name. In a unit the same omission drops
    // the unit.
    EXPECT_THAT(read.messages, ElementsAre("Resource key \"Lenght\" is ignored.",
                                           "Resource key \"\" is ignored."));
    EXPECT_EQ(read.parsed.errors[0].second,
              read.parsed.ContextAt("/Settings/Styles/Style/Formatting/Groups/Group/Resource"));
}

TEST(FormattingSection, SectionErrorsDropTheStyle)
{
    struct Case
    {
        // A string and not a pointer as in the other tables, because the cases are joined from the
        // shared sections at run time.
        std::string children;
        const char* message;
    };
    const Case cases[] = {
        {kGroups, "Section \"Units\" is absent."},
        {kUnits, "Section \"Groups\" is absent."},
        {kUnits + kUnits + kGroups, "Section \"Units\" must be only one."},
        {"<UnitSwitches/><UnitSwitches/>" + kUnits + kGroups,
         "Section \"UnitSwitches\" must be only one."},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.message);
        // A good style stands beside the bad one, and the single expected message belongs to the
        // second, so the error does not spread to the first.
        const ParsedStyles parsed = ParseStyles(
            DirectionsFileBuilder()
                .Style(StyleBuilder("Car"))
                .AddStyle(StyleBuilder("Walk").WithoutDefault().Formatting(c.children)));
        EXPECT_FALSE(parsed.Style("Walk"));
        EXPECT_THAT(parsed.Messages(), ElementsAre(c.message));
    }
    // The counter-check: UnitSwitches may be left out, and the two required sections alone give no
    // message.
    const ReadFormatting plain = Formatting(kUnits + kGroups);
    ASSERT_TRUE(plain.formatting);
    EXPECT_THAT(plain.messages, IsEmpty());
}

} // namespace
