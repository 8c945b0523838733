// Measure formats: a distance that switches from feet to miles by range, and a duration said in
// six parts (days, hours, minutes with their words).

#include "core/CMyUnkWrap.h"
#include "factory/CLngTokenFactoryIm.h"
#include "language/CLngGenerationContext.h"
#include "language/CMeasureFormaterFactory.h"
#include "support/language/FakeFormattingConfig.h"
#include "support/language/FakeLanguageConfig.h"
#include "tokens/CLngTokenResultCache.h"

#include <benchmark/benchmark.h>
#include <string>
#include <vector>

namespace
{

using rovadel::test::FakeFormatting;
using rovadel::test::FakeLanguage;
using rovadel::test::FakeRange;
using rovadel::test::FakeStyle;
using rovadel::test::FakeUnit;
using rovadel::test::FakeUnitSwitch;
using rovadel::test::kNoRangeBound;

// The fake configuration and the factories built on it. The member initializers create the
// language, style, formatting and cache before the constructor body runs; formats and factory stay
// empty until the body has filled those fakes.
struct FormatWorld
{
    CMyUnkPtr<FakeLanguage> language = MakeMyUnk<FakeLanguage>();
    CMyUnkPtr<FakeStyle> style = MakeMyUnk<FakeStyle>();
    CMyUnkPtr<FakeFormatting> formatting = MakeMyUnk<FakeFormatting>();
    CMyUnkPtr<CMeasureFormaterFactory> formats;
    CMyUnkPtr<CLngTokenFactoryIm> factory;
    CMyUnkPtr<CLngTokenResultCache> cache = MakeMyUnk<CLngTokenResultCache>();

    FormatWorld()
    {
        language->SetString(u"MiS", u"{mile}")
            .SetString(u"MiP", u"{miles}")
            .SetString(u"MiN", u"{mi}");
        language->SetString(u"FtS", u"{foot}")
            .SetString(u"FtP", u"{feet}")
            .SetString(u"FtN", u"{ft}");
        formatting->lengths[0] =
            MakeMyUnk<FakeUnit>(1u, 0u, 1.0, std::vector<std::u16string>{u"MiS", u"MiP", u"MiN"});
        // The factor is relative to the mile in slot 0: 5280 feet to 1 mile, so 0.05 miles comes
        // to 264 feet. The second argument repeats the slot number, 3.
        formatting->lengths[3] = MakeMyUnk<FakeUnit>(
            1u, 3u, 5280.0, std::vector<std::u16string>{u"FtS", u"FtP", u"FtN"});
        CMyUnkPtr<FakeUnitSwitch> unitSwitch = MakeMyUnk<FakeUnitSwitch>();
        // The two ranges meet at 0.1 and are open at their outer ends, so 0.05 falls in the "Foot"
        // range and 2.3 in the "Mile" range.
        unitSwitch->ranges.push_back(MakeMyUnk<FakeRange>(kNoRangeBound, 0.1, u"Foot", u"0"));
        unitSwitch->ranges.push_back(MakeMyUnk<FakeRange>(0.1, kNoRangeBound, u"Mile", u"1"));
        formatting->switches[0] = unitSwitch;
        // Singular id and text, plural id and text of second, minute, hour and day.
        const char16_t* words[][4] = {{u"S1", u"{second}", u"S2", u"{seconds}"},
                                      {u"M1", u"{minute}", u"M2", u"{minutes}"},
                                      {u"H1", u"{hour}", u"H2", u"{hours}"},
                                      {u"D1", u"{day}", u"D2", u"{days}"}};
        // The row number serves as both the unit's id and its slot in times, so the rows must stay
        // in the order second, minute, hour, day. Only the string ids go into the unit; the words
        // themselves are found through the language.
        for (std::uint32_t id = 0; id < 4; ++id)
        {
            language->SetString(words[id][0], words[id][1]).SetString(words[id][2], words[id][3]);
            formatting->times[id] = MakeMyUnk<FakeUnit>(
                0u, id, 1.0, std::vector<std::u16string>{words[id][0], words[id][2]});
        }
        // The token names "Length" and "Time" added to the style below name these two strings as
        // their resources, so the spellings must agree. The time template has three pairs of a
        // number and its unit word, which makes the six parts.
        language->SetString(u"Length", u"#Distance { } #DistanceUnitsAuto");
        language->SetString(u"Time", u"#Days { } #DaysUnits { } #HoursOfDay { } "
                                     u"#HoursOfDayUnits { } #RoundedMinutesOfHour { } "
                                     u"#RoundedMinutesOfHourUnits");
        style->AddToken(u"Length", eTTSystem, 0).SetResource(kMeasureResourceStandard, u"Length");
        style->AddToken(u"Time", eTTSystem, 0).SetResource(kMeasureResourceStandard, u"Time");
        // This fills formats, which the token factory's context takes a few lines further down, so
        // it has to come first.
        CreateMeasureFormaterFactory(formatting, 0, formats);
        CLngTokenFactoryContext context;
        context.resources = language;
        context.style = style;
        context.measureFormats = formats;
        factory = MakeMyUnk<CLngTokenFactoryIm>(context);
    }

    // Builds the format for a style token and then fetches it by the same definition and list. The
    // create calls' own results are not looked at; RunFormat tests the returned pointer for null.
    // Any list other than eMFLDistance takes the time span branch.
    CMyUnkPtr<CLngTokenI> Format(const char16_t* name, EMeasureFormatList list)
    {
        CMyUnkPtr<CDirConfigTokenI> definition = style->FindTokenPair(name);
        if (list == eMFLDistance)
            formats->CreateDistanceFormat(definition, *factory, *factory, cache);
        else
            formats->CreateTimeSpanFormat(definition, *factory, *factory, cache);
        CMyUnkPtr<CLngTokenI> format;
        formats->FindFormat(definition, list, format);
        return format;
    }
};

void RunFormat(benchmark::State& state,
               const char16_t* name,
               EMeasureFormatList list,
               const double (&values)[2])
{
    // Built once, ahead of the timed loop, so the loop measures generation and not the building of
    // the format.
    FormatWorld world;
    const CMyUnkPtr<CLngTokenI> format = world.Format(name, list);
    if (!format)
    {
        state.SkipWithError("the format does not build");
        return;
    }
    std::size_t i = 0;
    for (auto _ : state)
    {
        // The low bit of i picks the value: values[0] on even passes, values[1] on odd ones. The
        // context holds only a pointer to this local, so it must stay alive until Generate
        // returns.
        double value = values[i++ & 1];
        CLngGenerationContext context;
        context.measureValue = &value;
        CMyUnkPtr<CLngTokenResultI> result;
        format->Generate(&context, result);
        benchmark::DoNotOptimize(result.Get());
    }
}

// Alternately in feet (0.05 mi) and in miles (2.3 mi).
void BM_DistanceFormatWithUnitSwitch(benchmark::State& state)
{
    const double values[2] = {0.05, 2.3};
    RunFormat(state, u"Length", eMFLDistance, values);
}
BENCHMARK(BM_DistanceFormatWithUnitSwitch);

// 1 day 3 hours 14 minutes, then 2 days 1 hour 1 minute.
void BM_SixPartDurationFormat(benchmark::State& state)
{
    // In seconds: 98040 = 86400 + 3 * 3600 + 14 * 60, and 176460 = 2 * 86400 + 3600 + 60. Between
    // them the two values have both a singular and a plural count for days, hours and minutes.
    const double values[2] = {98040.0, 176460.0};
    RunFormat(state, u"Time", eMFLDuration, values);
}
BENCHMARK(BM_SixPartDurationFormat);

} // namespace
