// The shipped configuration (data/Rovadel/Directions) checked as the generator reads it: both
// files and every language parse without error, every string a style names exists in every
// language and the languages define the same strings, every text a style uses compiles through
// the token factory of that style, every rule parses with the style's facts, and every recognizer
// is built on a drawn network (except where the test names the attribute the network lacks), and
// nothing of it is left out with a warning.

#include "com/ClassFactory.h"
#include "config/CDirConfigFactsI.h"
#include "config/CDirConfigFormattingI.h"
#include "config/CDirConfigI.h"
#include "config/CDirConfigInstructionsI.h"
#include "config/CDirConfigResourceI.h"
#include "config/CDirConfigTokenI.h"
#include "config/CDirLanguagesI.h"
#include "config/DirectionsConfigFiles.h"
#include "config/RVDirectionsEngineInitializedData.h"
#include "core/CIdentifiersCache.h"
#include "core/CMyUnkWrap.h"
#include "core/DirectionsWarning.h"
#include "generator/CConflictResolver.h"
#include "generator/CFactsAccessIm.h"
#include "generator/CRuleEvaluatorFactory.h"
#include "generator/CTokenEvaluatorI.h"
#include "host/NetworkIds.h"
#include "language/CItemsEvaluator.h"
#include "language/CLngStringGeneratorI.h"
#include "language/CLngTextGenFactoryI.h"
#include "language/CLngTokenFactoryContext.h"
#include "language/CMeasureFormaterFactory.h"
#include "platform/win/Crt.h"
#include "platform/win/System.h"
#include "support/config/InstallationFolder.h"
#include "support/generator/MapRoute.h"
#include "support/generator/RecognitionHarness.h"
#include "support/network/NetworkBuilder.h"

#include <filesystem>
#include <fstream>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace
{
using rovadel::crt::Utf16ToUtf8;
using rovadel::crt::Utf8ToUtf16;
using rovadel::test::MapRoute;
using rovadel::test::NetworkBuilder;
using rovadel::test::RecognitionHarness;
using rovadel::test::Tags;
using testing::Contains;
using testing::HasSubstr;

std::filesystem::path ShippedHome() { return ROVADEL_INSTALLED_DATA; }

std::filesystem::path ShippedFolder() { return ShippedHome() / "Rovadel" / "Directions"; }

std::string ReadText(const std::filesystem::path& path)
{
    std::ifstream stream(path);
    std::ostringstream text;
    text << stream.rdbuf();
    return text.str();
}

// The values of every attribute written name="..." in text, in order.
std::vector<std::string> AttributeValues(std::string_view text, std::string_view name)
{
    std::vector<std::string> values;
    const std::string pattern = " " + std::string(name) + "=\"";
    for (std::size_t at = text.find(pattern); at != std::string_view::npos;
         at = text.find(pattern, at))
    {
        at += pattern.size();
        const std::size_t end = text.find('"', at);
        if (end == std::string_view::npos)
            break;
        values.emplace_back(text.substr(at, end - at));
        at = end;
    }
    return values;
}

// The text of the Style element with this id.
std::string StyleText(const std::string& file, const std::string& id)
{
    const std::size_t begin = file.find("<Style id=\"" + id + "\"");
    if (begin == std::string::npos)
        return {};
    const std::size_t end = file.find("</Style>", begin);
    return file.substr(begin, end == std::string::npos ? std::string::npos : end - begin);
}

// The ids of the strings and lookup mappings of a language file.
std::set<std::string> LanguageIds(const std::filesystem::path& file)
{
    const std::string text = ReadText(file);
    std::set<std::string> ids;
    for (const char* element : {"<String", "<LookupMapping"})
    {
        const std::string pattern = std::string(element) + " id=\"";
        for (std::size_t at = text.find(pattern); at != std::string::npos;
             at = text.find(pattern, at))
        {
            at += pattern.size();
            const std::size_t end = text.find('"', at);
            ids.insert(std::string(element + 1) + ":" + text.substr(at, end - at));
            at = end;
        }
    }
    return ids;
}

// The shipped configuration, loaded once; its parse errors are kept for the first test.
struct Shipped
{
    CMyUnkPtr<CDirConfigI> config;
    std::vector<SDirConfigParseError> errors;
    std::string loadError;
    std::string directions;

    Shipped()
    {
        rovadel::test::InstallationFolder installation(ShippedHome());
        qm::String directionsPath;
        qm::String resourcesPath;
        if (FindDirectionsConfigFiles(directionsPath, resourcesPath) != S_OK)
        {
            loadError = "the configuration files are not found";
            return;
        }
        try
        {
            LoadDirectionsConfig(directionsPath.c_str(), resourcesPath.c_str(), config, &errors);
        }
        catch (const std::exception& error)
        {
            loadError = error.what();
        }
        directions = ReadText(directionsPath.ToUtf8());
    }

    CMyUnkPtr<CDirConfigStyleI> Style(const char16_t* id) const
    {
        CMyUnkPtr<CDirConfigStylesI> styles;
        config->GetStyles(styles);
        for (std::uint32_t k = 0; k < styles->GetCount(); ++k)
        {
            CMyUnkPtr<CDirConfigStyleI> style;
            styles->GetItem(static_cast<std::int32_t>(k), style);
            if (std::u16string_view(style->GetId()) == id)
                return style;
        }
        return {};
    }

    std::vector<std::u16string> LanguageNames() const
    {
        CMyUnkPtr<CDirLanguagesI> languages;
        config->GetLanguages(languages);
        std::vector<std::u16string> names;
        for (std::uint32_t k = 0; k < languages->GetCount(); ++k)
            names.emplace_back(languages->GetName(static_cast<std::int32_t>(k)));
        return names;
    }

    CMyUnkPtr<CDirConfigResourceI> Language(const std::u16string& name) const
    {
        CMyUnkPtr<CDirLanguagesI> languages;
        config->GetLanguages(languages);
        CMyUnkPtr<CDirConfigResourceI> resources;
        languages->GetResources(name.c_str(), resources);
        return resources;
    }
};

const Shipped& TheShipped()
{
    static const Shipped shipped;
    return shipped;
}

const std::vector<std::u16string> kStyles = {u"Driving", u"Walking"};

TEST(ShippedConfiguration, ParsesWithoutErrorsWithDrivingAsTheDefaultStyle)
{
    const Shipped& shipped = TheShipped();
    ASSERT_TRUE(shipped.config) << shipped.loadError;
    for (const SDirConfigParseError& error : shipped.errors)
        ADD_FAILURE() << Utf16ToUtf8(error.context) << ": " << Utf16ToUtf8(error.message);
    CMyUnkPtr<CDirConfigStylesI> styles;
    shipped.config->GetStyles(styles);
    ASSERT_EQ(styles->GetCount(), kStyles.size());
    CMyUnkPtr<CDirConfigStyleI> fallback;
    styles->GetDefaultStyle(fallback);
    EXPECT_EQ(Utf16ToUtf8(fallback->GetId()), "Driving");
    for (const std::u16string& id : kStyles)
    {
        SCOPED_TRACE(Utf16ToUtf8(id));
        const CMyUnkPtr<CDirConfigStyleI> style = shipped.Style(id.c_str());
        ASSERT_TRUE(style);
        CMyUnkPtr<CDirConfigLandmarksRecognitionI> landmarks;
        style->GetLandmarks(landmarks);
        EXPECT_TRUE(landmarks);
    }
    // Every language file parses, and German is the language a de-DE caller finds.
    const std::vector<std::u16string> names = shipped.LanguageNames();
    EXPECT_THAT(names, Contains(u"de"));
    for (const std::u16string& name : names)
        EXPECT_TRUE(shipped.Language(name)) << Utf16ToUtf8(name);
    CMyUnkPtr<CDirLanguagesI> languages;
    shipped.config->GetLanguages(languages);
    const char16_t* german = FindClosestLanguage(languages, u"de-DE");
    ASSERT_NE(german, nullptr);
    EXPECT_EQ(Utf16ToUtf8(shipped.Language(german)->GetId()), "de-DE");
}

TEST(ShippedConfiguration, EveryStringIdOfEveryStyleHasATextInEveryLanguage)
{
    const Shipped& shipped = TheShipped();
    ASSERT_TRUE(shipped.config) << shipped.loadError;
    for (const std::u16string& name : shipped.LanguageNames())
    {
        const CMyUnkPtr<CDirConfigResourceI> language = shipped.Language(name);
        ASSERT_TRUE(language);
        for (const std::u16string& style : kStyles)
        {
            const std::string text = StyleText(shipped.directions, Utf16ToUtf8(style));
            ASSERT_FALSE(text.empty());
            for (const std::string& id : AttributeValues(text, "stringId"))
            {
                const char16_t* found = nullptr;
                EXPECT_EQ(language->GetString(Utf8ToUtf16(id).c_str(), found), 1u)
                    << Utf16ToUtf8(name) << " lacks " << id << " of " << Utf16ToUtf8(style);
            }
        }
    }
}

TEST(ShippedConfiguration, TheLanguagesDefineTheSameStringsAndMappings)
{
    const std::set<std::string> english = LanguageIds(ShippedFolder() / "resources.xml");
    EXPECT_GT(english.size(), 150u);
    for (const auto& entry : std::filesystem::directory_iterator(ShippedFolder()))
    {
        const std::filesystem::path file = entry.path() / "resources.xml";
        if (!entry.is_directory() || !std::filesystem::exists(file))
            continue;
        SCOPED_TRACE(entry.path().filename().string());
        EXPECT_EQ(LanguageIds(file), english);
    }
}

// The fault that turned every departure and arrival into nothing: items come only from
// General-group instructions of single or multiple evaluators.
TEST(ShippedConfiguration, EveryEvaluatorMakesItemsSoDeparturesAndArrivalsAreSaid)
{
    const Shipped& shipped = TheShipped();
    ASSERT_TRUE(shipped.config) << shipped.loadError;
    for (const std::u16string& id : kStyles)
    {
        SCOPED_TRACE(Utf16ToUtf8(id));
        const CMyUnkPtr<CDirConfigStyleI> style = shipped.Style(id.c_str());
        CMyUnkPtr<CDirConfigInstructionsI> instructions;
        style->GetInstructions(instructions);
        CMyUnkPtr<CDirConfigRecognitionI> recognition;
        style->GetRecognition(recognition);
        std::set<std::u16string> recognizers;
        for (std::uint32_t k = 0; k < recognition->GetCount(); ++k)
        {
            CMyUnkPtr<CDirConfigRecognizerI> recognizer;
            recognition->GetItem(static_cast<std::int32_t>(k), recognizer);
            recognizers.insert(recognizer->GetId());
        }
        std::set<std::u16string> evaluated;
        for (std::uint32_t k = 0; k < instructions->GetCount(); ++k)
        {
            CMyUnkPtr<CDirConfigEvaluatorI> evaluator;
            instructions->GetItem(static_cast<std::int32_t>(k), evaluator);
            SCOPED_TRACE(Utf16ToUtf8(evaluator->GetRecognizerId()));
            EXPECT_LE(evaluator->GetType(), 1u) << "a stop evaluator makes no item";
            CMyUnkPtr<CDirConfigInstructionCollI> general = CreateDirConfigInstructionColl();
            evaluator->CollectInstructions(0, general);
            EXPECT_EQ(general->GetCount(), evaluator->GetInstructionCount())
                << "instructions outside the General group make no item";
            evaluated.insert(evaluator->GetRecognizerId());
        }
        // Every recognizer, and every result a conflict makes, is said, and every evaluator and
        // conflict names one of them.
        CMyUnkPtr<CDirConfigConflictResolverI> conflicts;
        style->GetConflictResolver(conflicts);
        for (std::uint32_t k = 0; k < conflicts->GetCount(); ++k)
        {
            CMyUnkPtr<CDirConfigConflictI> conflict;
            conflicts->GetItem(static_cast<std::int32_t>(k), conflict);
            const char16_t* result = nullptr;
            if (conflict->GetResult(result) != 0 && result != nullptr)
                recognizers.insert(result);
        }
        EXPECT_EQ(evaluated, recognizers);
        for (std::uint32_t k = 0; k < conflicts->GetCount(); ++k)
        {
            CMyUnkPtr<CDirConfigConflictI> conflict;
            conflicts->GetItem(static_cast<std::int32_t>(k), conflict);
            EXPECT_TRUE(recognizers.count(conflict->GetPrimary()) == 1 &&
                        recognizers.count(conflict->GetSecondary()) == 1)
                << Utf16ToUtf8(conflict->GetPrimary()) << " / "
                << Utf16ToUtf8(conflict->GetSecondary());
            EXPECT_GT(conflict->GetPriority(), 0) << "priority 0 never applies";
        }
    }
}

// The faults that made every route fail or every distance fail: the Summary group needs its
// General and Drive texts, every length unit its three words and every range its three
// parameters.
TEST(ShippedConfiguration, FormattingHasTheSummaryTextsUnitWordsAndRangeParameters)
{
    const Shipped& shipped = TheShipped();
    ASSERT_TRUE(shipped.config) << shipped.loadError;
    for (const std::u16string& id : kStyles)
    {
        SCOPED_TRACE(Utf16ToUtf8(id));
        CMyUnkPtr<CDirConfigFormattingI> formatting;
        shipped.Style(id.c_str())->GetFormatting(formatting);
        CMyUnkPtr<CDirConfigGroupI> summary;
        ASSERT_EQ(formatting->FindGroup(0, summary), 1u);
        const char16_t* text = nullptr;
        EXPECT_EQ(summary->GetResource(6, text), 1u) << "General";
        EXPECT_EQ(summary->GetResource(0, text), 1u) << "Drive";
        CMyUnkPtr<CDirConfigGroupI> group;
        EXPECT_EQ(formatting->FindGroup(1, group), 1u) << "Maneuver";
        EXPECT_EQ(formatting->FindGroup(2, group), 1u) << "Stop";
        for (std::uint32_t unitId = 0; unitId <= 5; ++unitId)
        {
            SCOPED_TRACE(unitId);
            CMyUnkPtr<CDirConfigUnitI> unit;
            ASSERT_EQ(formatting->FindLengthUnit(unitId, unit), 1u);
            for (std::uint32_t word = 0; word <= 2; ++word)
                EXPECT_EQ(unit->GetResource(word, text), 1u) << "word " << word;
            CMyUnkPtr<CDirConfigUnitSwitchI> unitSwitch;
            if (formatting->FindUnitSwitch(unitId, unitSwitch) == 0)
                continue;
            for (std::uint32_t r = 0; r < unitSwitch->GetRangeCount(); ++r)
            {
                CMyUnkPtr<CDirConfigRangeI> range;
                unitSwitch->GetRange(static_cast<std::int32_t>(r), range);
                for (std::uint32_t param = 0; param <= 2; ++param)
                    EXPECT_EQ(range->GetParam(param, text), 1u)
                        << "range " << r << " parameter " << param;
            }
        }
        for (std::uint32_t unitId = 0; unitId <= 3; ++unitId)
        {
            CMyUnkPtr<CDirConfigUnitI> unit;
            EXPECT_EQ(formatting->FindTimeUnit(unitId, unit), 1u) << "time unit " << unitId;
        }
    }
}

// A drawn town: Main Street west to east with Elm Street crossing at b, a roundabout, a ramp onto
// a highway and a footway with stairs, so that every attribute a style reads exists.
NetworkBuilder& Town(NetworkBuilder& net)
{
    net.Map(R"(
        a---b---c---d
            |   |
            e   f---g
    )",
            50.0);
    net.Way("abcd", Tags().Name(u"Main Street"));
    net.Way("be", Tags().Name(u"Elm Street"));
    net.Way("cf", Tags().Name(u"Oak Street").RoadClass(rovadel::host::kRoadClassRamp));
    net.Way("fg", Tags().Name(u"A1").RoadClass(rovadel::host::kRoadClassHighway));
    return net;
}

// What a style builds on the drawn town: the route, its facts and recognizers and the token
// factory of one language, as the generator builds them.
struct StyleWorld
{
    NetworkBuilder net;
    std::optional<MapRoute> route;
    std::optional<RecognitionHarness> harness;
    CMyUnkPtr<CMeasureFormaterFactory> formats;
    CMyUnkPtr<CLngTextGenFactoryI> factory;

    StyleWorld(const CMyUnkPtr<CDirConfigStyleI>& style,
               const CMyUnkPtr<CDirConfigResourceI>& language)
    {
        CMyUnkPtr<CDirConfigNetworkI> section;
        style->GetNetwork(section);
        route.emplace(Town(net), section, std::vector<std::u16string>{u"Oneway"});
        if (!route->IsReady())
            return;
        route->Walk("abe");
        harness.emplace(*route, style);
        // The conflict rules name origins of their own (the third turn of a merged item), known
        // to the tokens as the pipeline makes them: after the resolver.
        CMyUnkPtr<CDirConfigConflictResolverI> conflicts;
        style->GetConflictResolver(conflicts);
        MakeMyUnk<CConflictResolver>()->Init(conflicts, *harness->RecognizerIds(),
                                             *harness->OriginIds());
        CMyUnkPtr<CDirConfigFormattingI> formatting;
        style->GetFormatting(formatting);
        CreateMeasureFormaterFactory(formatting, 1, formats);
        CLngTokenFactoryContext context;
        context.resources = language;
        context.network = route->NetworkPtr();
        context.facts = CMyUnkPtr<CFactsAccessI>(harness->Facts());
        context.style = style;
        context.measureFormats = formats;
        context.identifiers = harness->OriginIds();
        context.path = route->Path();
        CreateTokenFactory(context, factory);
    }
};

// The recognizers a style may leave out on the town, with the reason it must then give.
const std::map<std::string, std::string> kAbsentOnTheTown = {
    {"ManeuverClass", "MANEUVERCLASS"},
    {"IntersectionClass", "MANEUVERCLASS"},
};

TEST(ShippedConfiguration, EveryFactAndRecognizerIsBuiltOnADrawnTown)
{
    const Shipped& shipped = TheShipped();
    ASSERT_TRUE(shipped.config) << shipped.loadError;
    for (const std::u16string& id : kStyles)
    {
        SCOPED_TRACE(Utf16ToUtf8(id));
        const CMyUnkPtr<CDirConfigStyleI> style = shipped.Style(id.c_str());
        StyleWorld world(style, shipped.Language(u"en-US"));
        ASSERT_TRUE(world.route && world.route->IsReady());
        ASSERT_TRUE(world.harness->IsReady()) << world.harness->BuildError();
        for (const std::string& line : world.harness->BuildLines())
        {
            const std::size_t open = line.find('"');
            const std::size_t close = line.find('"', open + 1);
            const std::string name = line.substr(open + 1, close - open - 1);
            const auto absent = kAbsentOnTheTown.find(name);
            if (absent == kAbsentOnTheTown.end() || line.find(absent->second) == std::string::npos)
                ADD_FAILURE() << line;
        }
        // Every configured fact is there to be named.
        CMyUnkPtr<CDirConfigFactsI> facts;
        style->GetFacts(facts);
        for (std::uint32_t k = 0; k < facts->GetCount(); ++k)
        {
            CMyUnkPtr<CDirConfigFactI> fact;
            facts->GetItem(static_cast<std::int32_t>(k), fact);
            std::uint32_t index = 0;
            EXPECT_TRUE(world.harness->Facts()->GetFactIndex(fact->GetId(), index))
                << Utf16ToUtf8(fact->GetId());
        }
    }
}

// The shipped configuration leaves nothing out with a warning (the "Directions: warning:" lines
// that rovadel prints): not when the initialized data load it, nor when each language is read,
// nor when each style's facts and recognizers are built in each language.
TEST(ShippedConfiguration, GivesNoWarningWhenLoadedReadAndBuilt)
{
    const rovadel::win::DebugOutputCapture capture;
    {
        rovadel::test::InstallationFolder installation(ShippedHome());
        ComPtr<IDirectionsEngineInitializedData> data;
        ASSERT_EQ(rovadel::com::ClassFactory<RVDirectionsEngineInitializedData>::CreateInstance(
                      nullptr, IidOf<IDirectionsEngineInitializedData>(), data.PutVoid()),
                  S_OK);
        CMyUnkPtr<CDirConfigI> config;
        ASSERT_EQ(data->GetDirectionsConfig(config), S_OK);
        CMyUnkPtr<CDirLanguagesI> languages;
        config->GetLanguages(languages);
        ASSERT_TRUE(languages);
        for (std::uint32_t k = 0; k < languages->GetCount(); ++k)
        {
            CMyUnkPtr<CDirConfigResourceI> resources;
            EXPECT_EQ(languages->GetResources(languages->GetName(static_cast<std::int32_t>(k)),
                                              resources),
                      1u);
        }
    }
    const Shipped& shipped = TheShipped();
    ASSERT_TRUE(shipped.config) << shipped.loadError;
    for (const std::u16string& id : kStyles)
        for (const std::u16string& language : shipped.LanguageNames())
        {
            SCOPED_TRACE(Utf16ToUtf8(id + u" in " + language));
            StyleWorld world(shipped.Style(id.c_str()), shipped.Language(language));
            ASSERT_TRUE(world.harness && world.harness->IsReady());
        }
    const std::u16string output = capture.Text();
    for (std::size_t at = output.find(kDirectionsWarningPrefix); at != std::u16string::npos;
         at = output.find(kDirectionsWarningPrefix, at + 1))
        ADD_FAILURE() << Utf16ToUtf8(output.substr(at, output.find(u'\n', at) - at));
}

// The fault of a turn recognizer that only reported maneuver-class runs: an ordinary left turn
// at a crossing is a turn.
TEST(ShippedConfiguration, AnOrdinaryTurnAtACrossingIsRecognizedAsATurn)
{
    const Shipped& shipped = TheShipped();
    ASSERT_TRUE(shipped.config) << shipped.loadError;
    for (const std::u16string& id : kStyles)
    {
        SCOPED_TRACE(Utf16ToUtf8(id));
        StyleWorld world(shipped.Style(id.c_str()), shipped.Language(u"en-US"));
        ASSERT_TRUE(world.harness && world.harness->IsReady());
        std::vector<std::string> turns;
        for (const std::string& line : world.harness->Run(0))
            if (line.rfind("Turn ", 0) == 0)
                turns.push_back(line.substr(0, line.find(" stop")));
        EXPECT_THAT(turns, testing::ElementsAre("Turn (1, 0)-(1, 0)"));
    }
}

// Every text a style uses, for each language: instructions with their rules (the items
// evaluator loads them all), group texts, landmark texts, summary lines and every token the style
// defines.
TEST(ShippedConfiguration, EveryTextAndRuleOfEveryStyleCompilesInEveryLanguage)
{
    const Shipped& shipped = TheShipped();
    ASSERT_TRUE(shipped.config) << shipped.loadError;
    for (const std::u16string& styleId : kStyles)
        for (const std::u16string& languageName : shipped.LanguageNames())
        {
            SCOPED_TRACE(Utf16ToUtf8(styleId) + " in " + Utf16ToUtf8(languageName));
            const CMyUnkPtr<CDirConfigStyleI> style = shipped.Style(styleId.c_str());
            const CMyUnkPtr<CDirConfigResourceI> language = shipped.Language(languageName);
            ASSERT_TRUE(language);
            StyleWorld world(style, language);
            ASSERT_TRUE(world.factory);

            CMyUnkPtr<CItemsEvaluator> items = MakeMyUnk<CItemsEvaluator>();
            EXPECT_NO_THROW(items->Init(world.factory,
                                        CMyUnkPtr<CFactsAccessI>(world.harness->Facts()), style,
                                        world.harness->RecognizerIds(), world.harness->Rules()));

            // Strings named by the style outside its token definitions; format texts compile
            // through the tokens that use them, and the summary template line by line, below.
            const std::string text = StyleText(shipped.directions, Utf16ToUtf8(styleId));
            const std::string tokensText =
                text.substr(text.find("<Tokens>"), text.find("</Tokens>") - text.find("<Tokens>"));
            std::set<std::string> formats;
            for (const std::string& id : AttributeValues(tokensText, "stringId"))
                formats.insert(id);
            CMyUnkPtr<CDirConfigFormattingI> formatting;
            style->GetFormatting(formatting);
            CMyUnkPtr<CDirConfigGroupI> summary;
            formatting->FindGroup(0, summary);
            const char16_t* linesId = nullptr;
            summary->GetResource(6, linesId);
            formats.insert(Utf16ToUtf8(linesId));
            for (const std::string& id : AttributeValues(text, "stringId"))
            {
                if (formats.count(id) != 0)
                    continue;
                CMyUnkPtr<CLngStringGeneratorI> generator;
                EXPECT_TRUE(
                    world.factory->CreateStringGenerator(Utf8ToUtf16(id).c_str(), generator))
                    << id;
            }
            for (const std::string& token : AttributeValues(tokensText, "id"))
            {
                CMyUnkPtr<CDirConfigTokenI> definition;
                ASSERT_EQ(style->FindToken(Utf8ToUtf16(token).c_str(), definition), 1u) << token;
                const std::string reference =
                    definition->GetType() == 3 ? "#" + token + "({x})" : "#" + token;
                CMyUnkPtr<CLngStringGeneratorI> generator;
                EXPECT_TRUE(world.factory->CreateExpressionStringGenerator(
                    Utf8ToUtf16(reference).c_str(), generator))
                    << reference;
            }
            // The summary template's lines, each compiled by itself.
            const char16_t* lines = nullptr;
            language->GetString(linesId, lines);
            const std::u16string whole(lines);
            std::size_t start = 0;
            int count = 0;
            while (true)
            {
                const std::size_t end = whole.find(u"\\n", start);
                const std::u16string line = whole.substr(start, end - start);
                CMyUnkPtr<CLngStringGeneratorI> generator;
                EXPECT_TRUE(world.factory->CreateExpressionStringGenerator(line.c_str(), generator))
                    << Utf16ToUtf8(line);
                ++count;
                if (end == std::u16string::npos)
                    break;
                start = end + 2;
            }
            EXPECT_EQ(count, 2);
        }
}
} // namespace
