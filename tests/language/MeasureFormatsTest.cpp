// Distance and duration formats: unit words and ranges, the duration parts and their carry, the
// format cache, numbers in the thread's locale, and formats built from inside other formats.

#include "../core/LocaleTestSupport.h"
#include "FactoryTestSupport.h"
#include "config/CDirConfigFormattingI.h"
#include "config/CDirConfigTokenI.h"
#include "core/TextFormat.h"
#include "core/ThreadLocale.h"
#include "factory/CLngTokenCreateData.h"
#include "language/CMeasureFormaterFactory.h"
#include "language/MeasureUnits.h"
#include "support/language/FakeFormattingConfig.h"
#include "tokens/CLngTokenResultCache.h"

#include <cmath>
#include <cstdint>
#include <functional>
#include <gtest/gtest.h>
#include <limits>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace
{

using factory_test::FactoryWorld;
using rovadel::test::FakeFormatting;
using rovadel::test::FakeRange;
using rovadel::test::FakeUnit;
using rovadel::test::FakeUnitSwitch;

// Distances enter these tests in miles, so a test that thinks in kilometers multiplies by this:
// 0.5 km is about 0.31 miles.
constexpr double kKilometerInMiles = 0.621371192237334;

constexpr double kNoBound = rovadel::test::kNoRangeBound;

std::string Text(const CMyUnkPtr<CLngTokenResultI>& result)
{
    std::u16string text;
    for (std::uint32_t i = 0; i < result->GetCount(); ++i)
    {
        CMyUnkPtr<CLngTokenTextI> piece;
        result->GetItem(i, piece);
        text += piece->GetText();
    }
    return rovadel::crt::Utf16ToUtf8(text.c_str());
}

// A factory world with length and time units, their words and the measure formats. A test usually
// changes the formatting, calls UseBaseUnit if it did, defines a token with Define, and then gets
// its format and generates it with a value.
struct MeasureWorld : FactoryWorld
{
    CMyUnkPtr<FakeFormatting> formatting = MakeMyUnk<FakeFormatting>();
    CMyUnkPtr<CMeasureFormaterFactory> formats;
    CMyUnkPtr<CLngTokenFactoryIm> factory;
    CMyUnkPtr<CLngTokenResultCache> cache = MakeMyUnk<CLngTokenResultCache>();
    // tables points into this vector, so no row may be added once tables has been filled.
    std::vector<SLngBuiltinTokenRow> rows;
    SLngTokenTables tables;
    int next = 0;

    MeasureWorld()
    {
        // Ratios say how many of the unit make one mile: 1 mile, about 1.609 kilometers, about
        // 1609 meters and 5280 feet.
        AddLength(0, 1.0, u"mile", u"miles", u"miles");
        AddLength(1, 1.0 / kKilometerInMiles, u"kilometer", u"kilometers", u"kilometers");
        AddLength(2, 1000.0 / kKilometerInMiles, u"meter", u"meters", u"meters");
        AddLength(3, 5280.0, u"foot", u"feet", u"feet");
        const char16_t* names[][2] = {{u"second", u"seconds"},
                                      {u"minute", u"minutes"},
                                      {u"hour", u"hours"},
                                      {u"day", u"days"}};
        for (std::uint32_t id = 0; id < 4; ++id)
        {
            // The keys take one digit from the id, as in "T2S" and "T2P" for "hour" and "hours".
            // Ids must therefore stay below 10.
            const std::u16string key = u"T" + std::u16string(1, static_cast<char16_t>(u'0' + id));
            language->SetString(key + u"S", u"{" + std::u16string(names[id][0]) + u"}")
                .SetString(key + u"P", u"{" + std::u16string(names[id][1]) + u"}");
            formatting->times[id] = MakeMyUnk<FakeUnit>(
                0u, id, 1.0, std::vector<std::u16string>{key + u"S", key + u"P"});
        }
        const SLngTokenTables& builtin = GetLngTokenTables();
        // The built-in rows are copied so that two more can be added without changing the shared
        // table.
        rows.assign(builtin.builtin, builtin.builtin + builtin.builtinCount);
        // Stand-ins for the value tokens: the format itself.
        rows.push_back({1, u"LengthFormat",
                        [](const CLngTokenCreateData& data, CMyUnkPtr<CLngTokenI>& token)
                        { GetDistanceFormat(data, token); }});
        rows.push_back({1, u"DurationFormat",
                        [](const CLngTokenCreateData& data, CMyUnkPtr<CLngTokenI>& token)
                        { GetDurationFormat(data, token); }});
        tables = {rows.data(), static_cast<std::uint32_t>(rows.size()), builtin.select,
                  builtin.selectCount};
        // Comes last because it needs the finished units and tables.
        UseBaseUnit(0);
    }

    // Registers a length unit with its three words under keys such as "L3S", "L3P" and "L3N". The
    // unit refers to the words by key, and a length unit given only two of them fails when a
    // format is built.
    void AddLength(std::uint32_t id,
                   double ratio,
                   const char16_t* singular,
                   const char16_t* plural,
                   const char16_t* neutral)
    {
        const std::u16string key = u"L" + std::u16string(1, static_cast<char16_t>(u'0' + id));
        language->SetString(key + u"S", u"{" + std::u16string(singular) + u"}")
            .SetString(key + u"P", u"{" + std::u16string(plural) + u"}")
            .SetString(key + u"N", u"{" + std::u16string(neutral) + u"}");
        formatting->lengths[id] = MakeMyUnk<FakeUnit>(
            1u, id, ratio, std::vector<std::u16string>{key + u"S", key + u"P", key + u"N"});
    }

    // Makes a new format factory and a new token factory that uses it, so formats built before are
    // no longer found. Call it again after changing units or switches, so that both are built from
    // the changed formatting.
    void UseBaseUnit(std::uint32_t id)
    {
        CreateMeasureFormaterFactory(formatting, id, formats);
        CLngTokenFactoryContext context = Context();
        context.measureFormats = formats;
        factory = MakeMyUnk<CLngTokenFactoryIm>(context, tables);
    }

    // Puts an empty unit switch in place for the base unit, replacing an earlier one. The caller
    // adds ranges through the reference and then calls UseBaseUnit.
    FakeUnitSwitch& Switch(std::uint32_t base)
    {
        CMyUnkPtr<FakeUnitSwitch>& unitSwitch = formatting->switches[base];
        unitSwitch = MakeMyUnk<FakeUnitSwitch>();
        unitSwitch->base = base;
        return *unitSwitch;
    }

    // A definition of name whose Standard text is main (and BelowThreshold alternative).
    rovadel::test::FakeTokenDefinition& Define(const std::u16string& name,
                                               const std::u16string& main,
                                               const char16_t* alternative = nullptr,
                                               const char16_t* threshold = nullptr)
    {
        const std::u16string id = name + u".Standard";
        language->SetString(id, main);
        // Resource 5 is the standard text. Resource 4 is the text said below the threshold and
        // param 105 is that threshold; the two belong together, since an alternative without a
        // threshold is refused as a bad format.
        auto& definition = style->AddToken(name, eTTSystem, 0).SetResource(5, id);
        if (alternative != nullptr)
        {
            language->SetString(name + u".Below", alternative);
            definition.SetResource(4, name + u".Below").SetParam(105, threshold);
        }
        return definition;
    }

    CMyUnkPtr<CLngTokenI> Format(EMeasureFormatList list, const std::u16string& name)
    {
        CMyUnkPtr<CDirConfigTokenI> definition = style->FindTokenPair(name.c_str());
        CMyUnkPtr<CLngTokenI> format;
        // A format is built only when the list has none for this definition. The create calls
        // return nothing, so the new format is fetched with a second search, which must succeed.
        if (!formats->FindFormat(definition, list, format))
        {
            if (list == eMFLDistance)
                formats->CreateDistanceFormat(definition, *factory, *factory, cache);
            else
                formats->CreateTimeSpanFormat(definition, *factory, *factory, cache);
            EXPECT_TRUE(formats->FindFormat(definition, list, format));
        }
        return format;
    }

    static std::string Generate(const CMyUnkPtr<CLngTokenI>& format, double value)
    {
        CLngGenerationContext context;
        // The context points at the parameter itself, which lives until the call returns. The
        // value is in miles for distances and in seconds for durations.
        context.measureValue = &value;
        CMyUnkPtr<CLngTokenResultI> result;
        format->Generate(&context, result);
        return Text(result);
    }

    std::string Distance(const std::u16string& text, double miles)
    {
        // A new letter for each call keeps the names apart. With a repeated name, Format would
        // find the format built for the earlier text.
        const std::u16string name = u"D" + std::u16string(1, static_cast<char16_t>(u'a' + next++));
        Define(name, text);
        return Generate(Format(eMFLDistance, name), miles);
    }
    std::string Duration(const std::u16string& text, double seconds)
    {
        const std::u16string name = u"T" + std::u16string(1, static_cast<char16_t>(u'a' + next++));
        Define(name, text);
        return Generate(Format(eMFLDuration, name), seconds);
    }
};

// Gives the message of a std::runtime_error, or an empty string if nothing was thrown. Exceptions
// of other types pass through and fail the test.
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

TEST(MeasureUnits, ConvertsWithinOneKindOnly)
{
    double converted = -1.0;
    // One of unit 10 makes 1000 of unit 9, and two of unit 23 make 48 of unit 22. The codes are
    // table keys, not positions.
    ASSERT_TRUE(ConvertMeasure(1.0, 10, 9, converted));
    EXPECT_NEAR(converted, 1000.0, 1e-9);
    ASSERT_TRUE(ConvertMeasure(2.0, 23, 22, converted));
    EXPECT_EQ(converted, 48.0);
    // Set back to -1.0 so that a refused conversion that still wrote its output would be noticed
    // below.
    converted = -1.0;
    EXPECT_FALSE(ConvertMeasure(1.0, 5, 20, converted));
    EXPECT_FALSE(ConvertMeasure(1.0, 2, 5, converted));
    EXPECT_EQ(converted, -1.0);
    std::uint32_t count = 0;
    const SMeasureUnitRow* rows = GetMeasureUnits(count);
    ASSERT_EQ(count, 14u);
    // The last of the 14 rows has code 23 and code 11 has no row, so the codes have gaps and must
    // be looked up, not used as an index.
    EXPECT_EQ(rows[13].code, 23u);
    EXPECT_EQ(FindMeasureUnit(11), nullptr);
}

TEST(DistanceFormat, BelowTheThresholdTheAlternativeIsSaid)
{
    MeasureWorld world;
    world.Define(u"Len", u"#Distance(2) {main}", u"#Distance(2) {alt}", u"0.1");
    const CMyUnkPtr<CLngTokenI> format = world.Format(eMFLDistance, u"Len");
    EXPECT_EQ(MeasureWorld::Generate(format, 0.05), "0.05alt");
    // The threshold itself is not below the threshold: 0.1 already gets the standard text. The
    // argument 2 asks for two decimals, hence "0.10".
    EXPECT_EQ(MeasureWorld::Generate(format, 0.1), "0.10main");
}

TEST(DistanceFormat, ANumberThatRoundsToNothingIsEmpty)
{
    MeasureWorld world;
    // With one decimal 0.04 becomes 0.0 and nothing is said, while 0.06 becomes 0.1 and is said.
    // The test is made on the rounded number, not on the value itself.
    EXPECT_EQ(world.Distance(u"#Distance(1)", 0.04), "");
    EXPECT_EQ(world.Distance(u"#Distance(1)", 0.06), "0.1");
    EXPECT_EQ(world.Distance(u"#Distance", 0.0), "");
    EXPECT_EQ(world.Distance(u"#Distance", -3.0), "");
}

TEST(DistanceFormat, ANonFiniteDistanceSaysNothing)
{
    MeasureWorld world;
    // The unit word and the space go as well, so no lone "miles" is left behind.
    EXPECT_EQ(world.Distance(u"#Distance(1) { } #DistanceUnits", std::nan("")), "");
    EXPECT_EQ(
        world.Distance(u"#Distance(1) { } #DistanceUnits", std::numeric_limits<double>::infinity()),
        "");
}

TEST(DistanceFormat, AutomaticRangesPickTheDisplayUnitAndItsWords)
{
    MeasureWorld world;
    FakeUnitSwitch& unitSwitch = world.Switch(0);
    unitSwitch.ranges.push_back(MakeMyUnk<FakeRange>(kNoBound, 0.1, u"Foot", u"0"));
    unitSwitch.ranges.push_back(MakeMyUnk<FakeRange>(0.1, kNoBound, u"mile", u"0"));
    // The constructor built its factories before the ranges were added, so they are made again
    // here.
    world.UseBaseUnit(0);
    world.Define(u"Len", u"#Distance { } #DistanceUnitsAuto");
    const CMyUnkPtr<CLngTokenI> format = world.Format(eMFLDistance, u"Len");
    // 0.05 miles lies below the 0.1 bound and is turned into feet: 0.05 * 5280 = 264. The next two
    // values stay in miles, and the word follows the number, with "mile" for exactly 1.
    EXPECT_EQ(MeasureWorld::Generate(format, 0.05), "264 feet");
    EXPECT_EQ(MeasureWorld::Generate(format, 2.0), "2 miles");
    EXPECT_EQ(MeasureWorld::Generate(format, 1.0), "1 mile");
}

TEST(DistanceFormat, AValueInNoRangeIsSaidInTheBaseUnitNotTheLastRangeUnit)
{
    MeasureWorld world;
    world.Switch(1).ranges.push_back(MakeMyUnk<FakeRange>(kNoBound, 1.0, u"Meter", u"0"));
    world.UseBaseUnit(1);
    world.Define(u"Len", u"#Distance(1) { } #DistanceUnits");
    const CMyUnkPtr<CLngTokenI> format = world.Format(eMFLDistance, u"Len");
    // Half a kilometer falls in the meter range, whose own format "0" is used instead of the
    // argument 1, hence "500" and not "500.0". The 2.7 kilometers lie past the range, so the base
    // unit and the argument apply.
    EXPECT_EQ(MeasureWorld::Generate(format, 0.5 * kKilometerInMiles), "500 meters");
    EXPECT_EQ(MeasureWorld::Generate(format, 2.7 * kKilometerInMiles), "2.7 kilometers");
}

TEST(DistanceFormat, NumbersFollowTheThreadLocale)
{
    locale_test::ScopedThreadLocale german("de", "DE");
    ASSERT_TRUE(german.Ok());
    MeasureWorld world;
    // The decimal sign comes from the locale of the thread, here a comma.
    EXPECT_EQ(world.Distance(u"#Distance(1)", 2.54), "2,5");
}

// Within one run's hold a number printed twice (tested, then said) and a range's threshold are
// read once; the locale may still be set anew inside the hold, and every text then reads as the
// same text made outside any hold with that locale (the threshold "1,5" is 1.5 in German only,
// so 1.2 miles is below it there).
TEST(DistanceFormat, HeldNumbersAndRangesFollowALocaleSetAnewWithinTheHold)
{
    MeasureWorld world;
    FakeUnitSwitch& unitSwitch = world.Switch(0);
    unitSwitch.ranges.push_back(MakeMyUnk<FakeRange>(kNoBound, 0.1, u"Foot", u"0", u"150"));
    unitSwitch.ranges.push_back(MakeMyUnk<FakeRange>(0.1, kNoBound, u"mile", u"1", u"1,5"));
    world.UseBaseUnit(0);
    // The number is printed once for the IsEmpty test and once more to be said, so the same value
    // is formatted twice in a single run.
    world.Define(u"Len", u"#IsEmpty(#Distance(1), {}, (#Distance(1) { } #DistanceUnits))",
                 u"{under} #Distance(1)", u"0");
    const CMyUnkPtr<CLngTokenI> format = world.Format(eMFLDistance, u"Len");
    // 0.02 miles is 105.6 feet, printed as 106 and below the foot range's 150, so the alternative
    // is said. The repeated 2.25 asks for the same number again in a later run under the same
    // hold.
    const double values[] = {0.02, 1.2, 2.25, 2.25};
    const auto print = [&]
    {
        std::string texts;
        for (const double value : values)
            texts += MeasureWorld::Generate(format, value) + "|";
        return texts;
    };
    const std::pair<const char*, const char*> locales[] = {{"en", "US"}, {"de", "DE"}};
    // The expected texts are made before any hold exists, one per locale, and serve as the
    // reference for the held runs.
    std::vector<std::string> unheld;
    for (const auto& [language, country] : locales)
    {
        locale_test::ScopedThreadLocale locale(language, country);
        ASSERT_TRUE(locale.Ok());
        unheld.push_back(print());
    }
    // If both locales gave the same texts, the comparison in the loop could not show a number kept
    // from the wrong locale.
    EXPECT_NE(unheld[0], unheld[1]);
    EXPECT_EQ(unheld[0], "under106|1.2 miles|2.2 miles|2.2 miles|");
    // Declared before the hold, so the hold ends first and this scope closes after it. The locale
    // changes in the loop happen inside both.
    locale_test::ScopedThreadLocale english("en", "US");
    ASSERT_TRUE(english.Ok());
    const NumberFormatHold hold;
    // The second round returns to locales already used under the same hold, where a text or
    // threshold kept from the other locale would show.
    for (int round = 0; round < 2; ++round)
        for (std::size_t k = 0; k < std::size(locales); ++k)
        {
            SCOPED_TRACE(std::string(locales[k].first) + " round " + std::to_string(round));
            ASSERT_TRUE(SetThreadLocaleFromNames(locales[k].first, locales[k].second));
            EXPECT_EQ(print(), unheld[k]);
        }
}

TEST(DistanceFormat, TwoFormatsSharingAStandardTextPrintTheirOwnNumbers)
{
    MeasureWorld world;
    world.language->SetString(u"Shared", u"#Distance");
    world.style->AddToken(u"A", eTTSystem, 0).SetResource(5, u"Shared");
    // B shares A's standard text but has its own definition with an alternative below 0.5. The
    // value 3.0 is above that, so the alternative is not said here.
    world.style->AddToken(u"B", eTTSystem, 0)
        .SetResource(5, u"Shared")
        .SetResource(4, u"Unknown")
        .SetParam(105, u"0.5");
    const CMyUnkPtr<CLngTokenI> a = world.Format(eMFLDistance, u"A");
    const CMyUnkPtr<CLngTokenI> b = world.Format(eMFLDistance, u"B");
    // The same text must not lead to the same format object. Generating A, then B, then A again
    // also shows that neither prints the other's number.
    EXPECT_NE(a.Get(), b.Get());
    EXPECT_EQ(MeasureWorld::Generate(a, 2.0), "2");
    EXPECT_EQ(MeasureWorld::Generate(b, 3.0), "3");
    EXPECT_EQ(MeasureWorld::Generate(a, 4.0), "4");
    // The same definition key finds the format built first.
    EXPECT_EQ(world.Format(eMFLDistance, u"A").Get(), a.Get());
}

TEST(DistanceFormat, AFormatBuiltInsideAnotherLeavesTheOuterPartsInstalled)
{
    MeasureWorld world;
    world.Define(u"LengthFormat", u"#Distance(0)");
    // LengthFormat is built while Outer is still being compiled. DistanceUnits comes after it and
    // must still mean Outer's part, so 2.25 gives "2.2", the inner "2" without decimals, and then
    // "miles".
    world.Define(u"Outer", u"#Distance(1) {/} #LengthFormat {/} #DistanceUnits");
    const CMyUnkPtr<CLngTokenI> outer = world.Format(eMFLDistance, u"Outer");
    EXPECT_EQ(MeasureWorld::Generate(outer, 2.25), "2.2/2/miles");
    // Compiled through the token factory, the creators' shared step builds and finds it.
    CMyUnkPtr<CLngTokenI> token;
    ASSERT_TRUE(world.factory->ParseToken(u"#LengthFormat", token));
    EXPECT_EQ(MeasureWorld::Generate(token, 7.0), "7");
}

TEST(MeasureFormats, DefinitionsThatAreNoFormatFail)
{
    MeasureWorld world;
    world.style->AddToken(u"NoStandard", eTTSystem, 0);
    // Has both texts but no param 105, so there is nothing to compare the value with.
    world.style->AddToken(u"NoThreshold", eTTSystem, 0).SetResource(5, u"X").SetResource(4, u"Y");
    world.language->SetString(u"Bad", u"#Distance #Nothing");
    world.style->AddToken(u"UnknownPart", eTTSystem, 0).SetResource(5, u"Bad");
    world.style->AddToken(u"UnknownText", eTTSystem, 0).SetResource(5, u"NoSuchString");
    // Distance is a part of distance formats only, so a duration text that uses it fails just like
    // one with an unknown name.
    world.language->SetString(u"BadDuration", u"#Hours #Distance");
    world.style->AddToken(u"UnknownDurationPart", eTTSystem, 0).SetResource(5, u"BadDuration");
    const struct
    {
        const char16_t* name;
        EMeasureFormatList list;
        const char* failure;
    } cases[] = {
        {u"NoStandard", eMFLDistance, "Bad format"},
        {u"NoThreshold", eMFLDuration, "Bad format"},
        {u"UnknownPart", eMFLDistance, "Not implemented"},
        {u"UnknownText", eMFLDistance, "Not implemented"},
        {u"UnknownDurationPart", eMFLDuration, "Not implemented"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(rovadel::crt::Utf16ToUtf8(c.name));
        EXPECT_EQ(FailureOf([&] { world.Format(c.list, c.name); }), c.failure);
        CMyUnkPtr<CLngTokenI> format;
        // Where the text itself could not be compiled, the definition is looked up once more and
        // nothing may be found: a format that failed halfway is not kept.
        if (std::string(c.failure) != "Bad format")
        {
            EXPECT_FALSE(
                world.formats->FindFormat(world.style->FindTokenPair(c.name), c.list, format));
        }
    }
    // A failed format leaves no measure names installed behind it.
    EXPECT_EQ(factory_test::Compile(*world.factory, u"#Distance"), std::nullopt);
    // A unit without its three words.
    world.formatting->lengths[0] =
        MakeMyUnk<FakeUnit>(1u, 0u, 1.0, std::vector<std::u16string>{u"L0S", u"L0P"});
    world.UseBaseUnit(0);
    world.Define(u"Len", u"#Distance");
    // UseBaseUnit accepted the unit with two words; the failure comes only when a distance format
    // is built from it.
    EXPECT_EQ(FailureOf([&] { world.Format(eMFLDistance, u"Len"); }), "User erro.");
    // The factory of a unit the section does not define.
    CMyUnkPtr<CMeasureFormaterFactory> none;
    // Only length ids 0 to 3 exist, so id 9 fails at once, before any format is asked for.
    EXPECT_EQ(FailureOf([&] { CreateMeasureFormaterFactory(world.formatting, 9, none); }),
              "Generic exception");
}

struct DurationCase
{
    // A double, so the table can also hold NaN, infinity and values beyond 32 bits.
    double seconds;
    const char16_t* text;
    const char* expected;
};

// Parts that are zero say nothing: 5400 seconds is 1 hour 30 minutes, and SecondsOfMinute is
// empty. 90000 seconds is 86400 + 3600, so Days and HoursOfDay are both 1 while TotalHours is 25.
// For -90 only Sign shows the minus; the other parts are 1 and 30.
TEST(DurationFormat, PartsComeFromWholeSeconds)
{
    // The 7170 second cases test the carry. The value is 1 hour 59.5 minutes, and the minutes
    // round to 60. Directly after an hour number and its literal they raise the hour, giving "2h".
    // With the hours' unit word between them, or with the minutes first, the 60 is said and the
    // hour stays 1.
    const DurationCase cases[] = {
        {5400, u"#TotalHours", "1"},
        {5400, u"#Hours", "1"},
        {5400, u"#MinutesOfHour", "30"},
        {5400, u"#Minutes", "30"},
        {5400, u"#SecondsOfMinute", ""},
        {5400, u"#TotalMinutes", "90"},
        {5400, u"#RoundedTotalHours(1)", "1.5"},
        {5400, u"#RoundedMinutesOfHour(3)", "30.000"},
        {5400, u"#TotalSeconds", "5400"},
        {3725, u"#TotalHours {:} #MinutesOfHour {:} #Seconds", "1:2:5"},
        {780, u"#TotalMinutes", "13"},
        {1980, u"#RoundedTotalMinutes", "33"},
        {6540, u"#TotalMinutes", "109"},
        {90000, u"#Days {|} #HoursOfDay {|} #TotalHours", "1|1|25"},
        {7170, u"#TotalHours {h} #RoundedMinutesOfHour", "2h"},
        {7170, u"#TotalHours { } #TotalHoursUnits { } #RoundedMinutesOfHour", "1 hour 60"},
        {7170, u"#HoursOfDay {h} #RoundedTotalMinutes", "2h"},
        {7170, u"#RoundedMinutesOfHour {|} #TotalHours", "60|1"},
        {0, u"#Days { } #DaysUnits { } #TotalMinutes { } #TotalMinutesUnits", ""},
        {60, u"#TotalMinutes { } #TotalMinutesUnits", "1 minute"},
        {120, u"#TotalMinutes { } #TotalMinutesUnits", "2 minutes"},
        {-90, u"#Sign {|} #TotalMinutes {|} #SecondsOfMinute", "-|1|30"},
        {90, u"#Sign {|} #TotalMinutes", "+|1"},
        {2147483653.0, u"#Days {|} #HoursOfDay {|} #MinutesOfHour {|} #SecondsOfMinute",
         "24855|3|14|13"},
        {std::nan(""), u"#TotalMinutes {x}", ""},
        {-std::numeric_limits<double>::infinity(), u"#TotalMinutes {x}", ""},
    };
    // One world serves the whole table, because Duration defines a new token for every case. The
    // large value exceeds the signed 32-bit maximum by 6 and still splits exactly: 24855 days
    // leave 11653 seconds, which is 3 hours, 14 minutes and 13 seconds.
    MeasureWorld world;
    for (const DurationCase& c : cases)
    {
        SCOPED_TRACE(rovadel::crt::Utf16ToUtf8(c.text) + " @ " + std::to_string(c.seconds));
        EXPECT_EQ(world.Duration(c.text, c.seconds), c.expected);
    }
}

TEST(DurationFormat, AUnitWithoutWordsSaysNoWord)
{
    MeasureWorld world;
    // Without the entry for id 3 the day has no words. The number is still said and the unit part
    // stays empty, where a length unit lacking a word makes the format fail.
    world.formatting->times.erase(3);
    world.UseBaseUnit(0);
    EXPECT_EQ(world.Duration(u"#Days {|} #DaysUnits", 2 * 86400.0), "2|");
}

TEST(DurationFormat, TheAlternativeIsSaidBelowItsThreshold)
{
    MeasureWorld world;
    // The threshold is compared with the size of the duration, so -45 counts as 45 and is below
    // 60. The text has no Sign part, so no minus appears. Exactly 60 already gets the standard
    // text.
    world.Define(u"Short", u"#TotalMinutes {min}", u"#TotalSeconds {s}", u"60");
    const CMyUnkPtr<CLngTokenI> format = world.Format(eMFLDuration, u"Short");
    EXPECT_EQ(MeasureWorld::Generate(format, 45), "45s");
    EXPECT_EQ(MeasureWorld::Generate(format, -45), "45s");
    EXPECT_EQ(MeasureWorld::Generate(format, 60), "1min");
}

TEST(MeasureFormats, WithoutAMeasureValueAFormatFails)
{
    MeasureWorld world;
    world.Define(u"Len", u"#Distance");
    const CMyUnkPtr<CLngTokenI> format = world.Format(eMFLDistance, u"Len");
    // measureValue is left unset here, which Generate in MeasureWorld never does. The format
    // itself builds normally, and the missing value is reported only when it runs.
    CLngGenerationContext context;
    CMyUnkPtr<CLngTokenResultI> result;
    EXPECT_EQ(FailureOf([&] { format->Generate(&context, result); }), "Not implemented");
    // "Sign" outside a format is empty, so the text holding it says nothing.
    EXPECT_EQ(factory_test::Compile(*world.factory, u"{a} #Sign {b}"), "");
}

} // namespace
