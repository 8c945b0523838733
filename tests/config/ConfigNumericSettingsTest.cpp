#include "FailingAllocation.h"
#include "LoadedStyle.h"
#include "ParsedConfig.h"
#include "config/CDirConfigFormattingI.h"
#include "formatting/CDirFormattingReader.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <new>
#include <string>

namespace
{

using rovadel::test::FailingAllocation;
using rovadel::test::LoadedStyle;
using rovadel::test::ParsedStyles;
using rovadel::test::ParseStyle;
using rovadel::test::StyleBuilder;
using testing::Contains;

const std::string kUnits = R"(<Units><Unit id="Mile" baseUnit="Mile" ratio="1"/></Units>)";
const std::string kGroups = R"(<Groups><Group id="Summary"/></Groups>)";
const std::string kStylePath = "/Settings/Styles/Style";

// A numeric setting that reads as infinity or NaN is refused where it stands, naming its element,
// instead of reaching the generator as a threshold, ratio or bound that compares false with
// everything.
TEST(NumericSettings, NonFiniteValueIsRefusedWithItsElementPath)
{
    struct Setting
    {
        const char* name;
        StyleBuilder (*style)(const std::string& value);
        // The message with "%s" for the value, and the element path below the style.
        std::string message;
        std::string path;
    };
    const Setting settings[] = {
        {"unit ratio",
         [](const std::string& v)
         {
             return StyleBuilder("Car").Formatting(
                 R"(<Units><Unit id="Mile" baseUnit="Mile" ratio="1"/>)"
                 R"(<Unit id="Kilometer" baseUnit="Meter" ratio=")" +
                 v + R"("/></Units>)" + kGroups);
         },
         "Invalid ratio value found.", "/Formatting/Units/Unit"},
        {"unit switch range bound",
         [](const std::string& v)
         {
             return StyleBuilder("Car").Formatting(
                 R"(<UnitSwitches><UnitSwitch baseUnit="Mile"><Range from="0" to=")" + v +
                 R"("/></UnitSwitch></UnitSwitches>)" + kUnits + kGroups);
         },
         "Cannot convert value: \"%s\".", "/Formatting/UnitSwitches/UnitSwitch"},
        {"sector bound",
         [](const std::string& v)
         {
             return StyleBuilder("Car").Tokens(
                 R"(<Token id="T" type="eTTSector" feedType="eTFTTurnAngle">)"
                 R"(<Sector spanType="eSSTRange" from=")" +
                 v + R"(" to="10"><Resource stringId="Ahead"/></Sector></Token>)");
         },
         "Cannot convert value: \"%s\".", "/Tokens/Token/Sector"},
        {"conflict distance threshold",
         [](const std::string& v)
         {
             return StyleBuilder("Car").ConflictResolver(
                 R"(<Conflict primary="A" secondary="B" action="eCATAbsorb" priority="1"/>)"
                 R"(<Conflict primary="A" secondary="B" action="eCATAbsorb" priority="1")"
                 R"( distanceThreshold=")" +
                 v + R"("/>)");
         },
         "Cannot convert value: \"%s\".", "/ConflictResolver/Conflict"},
        {"plugin sensitivity",
         [](const std::string& v)
         {
             return StyleBuilder("Car").Network(R"(<Attributes/><Plugins><Plugin id="B" sensitivity=")" +
                                                v + R"("/></Plugins>)");
         },
         "Cannot convert value: \"%s\".", "/Network/Plugins/Plugin"},
    };
    for (const Setting& setting : settings)
        for (const std::string value : {"nan", "inf", "-Infinity", "1e400", "0x1p99999"})
        {
            SCOPED_TRACE(std::string(setting.name) + " = " + value);
            const ParsedStyles parsed = ParseStyle(setting.style(value));
            std::string message = setting.message;
            if (const std::size_t at = message.find("%s"); at != std::string::npos)
                message.replace(at, 2, value);
            ASSERT_EQ(parsed.errors.size(), 1u) << testing::PrintToString(parsed.Messages());
            EXPECT_EQ(parsed.errors[0].first, message);
            EXPECT_EQ(parsed.errors[0].second, parsed.ContextAt(kStylePath + setting.path));
        }
}

// DecimalPlaces of 99999999999 used to print 100 decimals, and -5 to fail the whole run when the
// length was written: outside 0 to 15 it is refused with the unit switch that holds it.
TEST(NumericSettings, DecimalPlacesOutsideZeroToFifteenAreRefusedWithTheUnitSwitch)
{
    const auto style = [](const std::string& decimals)
    {
        return StyleBuilder("Car").Formatting(
            R"(<UnitSwitches><UnitSwitch baseUnit="Mile"><Range from="0">)"
            R"(<Param name="DisplayUnit" value="Mile"/><Param name="Threshold" value="0"/>)"
            R"(<Param name="DecimalPlaces" value=")" +
            decimals + R"("/></Range></UnitSwitch></UnitSwitches>)" + kUnits + kGroups);
    };
    for (const std::string value : {"16", "99999999999", "-5", "", "2.5", "x", "1e1"})
    {
        SCOPED_TRACE(value);
        const ParsedStyles parsed = ParseStyle(style(value));
        ASSERT_EQ(parsed.errors.size(), 1u) << testing::PrintToString(parsed.Messages());
        EXPECT_EQ(parsed.errors[0].first,
                  "DecimalPlaces must be a whole number from 0 to 15: \"" + value + "\".");
        EXPECT_EQ(parsed.errors[0].second,
                  parsed.ContextAt(kStylePath + "/Formatting/UnitSwitches/UnitSwitch"));
    }
    for (const std::string value : {"0", "15", " 2 "})
    {
        SCOPED_TRACE(value);
        const ParsedStyles parsed = ParseStyle(style(value));
        EXPECT_TRUE(parsed.errors.empty()) << testing::PrintToString(parsed.Messages());
    }
}

TEST(NumericSettings, FiniteValuesInEveryNotationStillRead)
{
    for (const std::string value : {"2.5", "1e3", "-0.25", "0x10"})
    {
        SCOPED_TRACE(value);
        const ParsedStyles parsed = ParseStyle(StyleBuilder("Car").ConflictResolver(
            R"(<Conflict primary="A" secondary="B" action="eCATAbsorb" priority="1")"
            R"( distanceThreshold=")" +
            value + R"("/>)"));
        EXPECT_TRUE(parsed.errors.empty()) << testing::PrintToString(parsed.Messages());
    }
}

// Memory failing anywhere while the unit switches are read fails the read: a configuration never
// loads with a unit switch silently missing. Each allocation of the read is made to fail in turn.
TEST(NumericSettings, UnitSwitchOutOfMemoryPassesOnInsteadOfDroppingTheSwitch)
{
    LoadedStyle style(StyleBuilder("Car").Formatting(
        R"(<UnitSwitches><UnitSwitch baseUnit="Mile"><Range to="1"/><Range from="1"/>)"
        R"(</UnitSwitch></UnitSwitches>)" +
        kUnits + kGroups));
    // One read first, so that the process-wide state made once on first use (the thread locale
    // list, which degrades instead of failing) is in place before allocations fail.
    {
        CMyUnkPtr<CDirConfigFormattingI> warmUp;
        CDirFormattingReader(style.Parser()).ReadFormatting(style.Section(u"Formatting"), warmUp);
    }
    for (std::size_t failAt = 0;; ++failAt)
    {
        SCOPED_TRACE("allocation " + std::to_string(failAt));
        CMyUnkPtr<CDirConfigFormattingI> formatting;
        bool outOfMemory = false;
        bool failed = false;
        {
            const FailingAllocation failing(failAt);
            try
            {
                CDirFormattingReader(style.Parser())
                    .ReadFormatting(style.Section(u"Formatting"), formatting);
            }
            catch (const std::bad_alloc&)
            {
                outOfMemory = true;
            }
            failed = failing.Failed();
        }
        EXPECT_EQ(outOfMemory, failed);
        if (!outOfMemory)
        {
            ASSERT_TRUE(formatting);
            CMyUnkPtr<CDirConfigUnitSwitchI> unitSwitch;
            ASSERT_EQ(formatting->FindUnitSwitch(0, unitSwitch), 1u);
            EXPECT_EQ(unitSwitch->GetRangeCount(), 2u);
        }
        if (!failed)
            break;
        ASSERT_LT(failAt, 10000u);
    }
}

} // namespace
