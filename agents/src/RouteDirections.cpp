#include "agents/RouteDirections.h"

#include "agents/DirectionLines.h"
#include "agents/RouteInput.h"
#include "agents/SAgentCoreValues.h"
#include "com/ClassFactory.h"
#include "com/NameTables.h"
#include "config/CDirConfigI.h"
#include "config/CDirConfigResourceI.h"
#include "config/CDirLanguagesI.h"
#include "config/CDirLocaleI.h"
#include "config/CDirSetupI.h"
#include "config/IDirectionsEngineInitializedData.h"
#include "config/RVDirectionsEngineInitializedData.h"
#include "core/CMyUnkWrap.h"
#include "core/ThreadLocale.h"
#include "generator/CDirGeneratorI.h"
#include "generator/CDirStopI.h"
#include "generator/CDirectionsI.h"
#include "host/geodatabase/Tables.h"
#include "host/import/OsmImport.h"
#include "language/CLngStringI.h"
#include "language/CLngTextI.h"
#include "network/CDataSourceCollection.h"
#include "network/CRVDirNetwork.h"
#include "network/SRestrictionAttributeList.h"
#include "platform/com/AutomationOwners.h"
#include "platform/win/Crt.h"

#include <string_view>
#include <unicode/uchar.h>
#include <unicode/ustring.h>

namespace rovadel::directions
{
namespace
{
using rovadel::crt::Utf16ToUtf8;
using rovadel::crt::Utf8ToUtf16;

// Generator length units: 0 miles, 1 kilometres.
constexpr std::uint32_t kMiles = 0;
constexpr std::uint32_t kKilometres = 1;
// Item kinds of the result tree.
constexpr std::uint32_t kItemBelongsToPrevious = 10;

// String tags of a direction text.
constexpr std::uint32_t kTagArrive = 2;
constexpr std::uint32_t kTagLength = 3;
constexpr std::uint32_t kTagTime = 4;
constexpr std::uint32_t kTagSummary = 5;
constexpr std::uint32_t kTagCumulativeLength = 12;
constexpr std::uint32_t kTagLandmark = 20;

// The strings of a direction text with their tags, empty ones left out.
std::vector<std::pair<std::uint32_t, std::string>> TaggedStrings(CLngTextI* texts)
{
    std::vector<std::pair<std::uint32_t, std::string>> strings;
    if (texts == nullptr)
        return strings;
    for (std::uint32_t k = 0; k < texts->GetCount(); ++k)
    {
        CMyUnkPtr<CLngStringI> string;
        std::uint32_t tag = 0;
        if (!texts->GetString(k, string) || !string || string->GetText() == nullptr ||
            string->GetText()[0] == u'\0' || !texts->GetTag(k, tag))
            continue;
        strings.emplace_back(tag, Utf16ToUtf8(string->GetText()));
    }
    return strings;
}

// The first string of a tag, or nothing.
std::string StringOf(const std::vector<std::pair<std::uint32_t, std::string>>& strings,
                     std::uint32_t tag)
{
    for (const auto& [t, text] : strings)
        if (t == tag)
            return text;
    return {};
}

// The instruction of a direction text: its general, departure or arrival strings, else (an
// event of a landmark) its landmark string.
std::string Instruction(const std::vector<std::pair<std::uint32_t, std::string>>& strings,
                        bool* arrival = nullptr)
{
    std::string said;
    for (const auto& [tag, text] : strings)
        if (tag <= kTagArrive)
        {
            said += (said.empty() ? "" : " ") + text;
            if (arrival != nullptr && tag == kTagArrive)
                *arrival = true;
        }
    return said.empty() ? StringOf(strings, kTagLandmark) : said;
}

bool SameIgnoringCase(const std::u16string& a, const char16_t* b)
{
    return u_strcasecmp(a.c_str(), b != nullptr ? b : u"", U_FOLD_CASE_DEFAULT) == 0;
}

[[noreturn]] void Fail(const std::string& what) { throw DirectionsError(what); }

std::string GenerationFailure(std::uint32_t code)
{
    switch (code)
    {
    case 2:
        return "out of memory";
    case 3:
        return "the network's attribute data is bad";
    default:
        return "the generator failed";
    }
}

// The style to use: the one asked for (any letter case), on foot a pedestrian style, else the
// configuration's default.
std::u16string ChooseStyle(CDirGeneratorI& generator, const DirectionsOptions& options)
{
    const std::uint32_t count = generator.GetStyleCount();
    if (!options.style.empty())
    {
        const std::u16string wanted = Utf8ToUtf16(options.style);
        std::string known;
        for (std::uint32_t i = 0; i < count; ++i)
        {
            const char16_t* name = generator.GetStyleName(i);
            if (SameIgnoringCase(wanted, name))
                return name;
            known += (known.empty() ? "" : ", ") + Utf16ToUtf8(name != nullptr ? name : u"");
        }
        throw UnknownStyleError("there is no style " + options.style + " (the styles are " +
                                known + ")");
    }
    if (options.walking)
    {
        for (std::uint32_t i = 0; i < count; ++i)
        {
            const std::u16string name = generator.GetStyleName(i);
            std::u16string folded = name;
            for (char16_t& c : folded)
                c = static_cast<char16_t>(u_tolower(c));
            if (folded.find(u"pedestrian") != std::u16string::npos ||
                folded.find(u"walk") != std::u16string::npos)
                return name;
        }
    }
    const char16_t* current = generator.GetCurrentStyleName();
    return current != nullptr ? current : u"";
}

void AppendDirections(const CMyUnkPtr<CDirectionsI>& directions, DirectionLineTexts& out)
{
    CMyUnkPtr<CLngTextI> summary;
    directions->GetTexts(summary);
    for (const auto& [tag, text] : TaggedStrings(summary.Get()))
        if (tag == kTagSummary)
            out.summary.push_back(text);

    std::uint32_t count = 0;
    directions->GetItemCount(count);
    for (std::uint32_t i = 0; i < count; ++i)
    {
        CMyUnkPtr<CDirItemI> item;
        directions->GetItem(static_cast<std::int32_t>(i), item);
        if (!item)
            continue;
        DirectionLineItem line;
        std::uint32_t kind = 0;
        item->GetType(kind);
        line.continuation = kind == kItemBelongsToPrevious;
        CMyUnkPtr<CDirManeuverInfoI> maneuver;
        CMyUnkPtr<CLngTextI> texts;
        if (item->GetManeuverInfo(maneuver) && maneuver)
        {
            maneuver->GetTexts(texts);
            std::uint32_t type = 0;
            maneuver->GetManeuverType(type);
            maneuver->GetTurnAngle(line.turnAngle);
            const std::int32_t publicType =
                type >= 2 && type <= 32 ? static_cast<std::int32_t>(type) - 1 : 0;
            const char16_t* name = com::ManeuverTypeName(publicType);
            line.maneuver = Utf16ToUtf8(name != nullptr ? name : u"?");
        }
        const auto strings = TaggedStrings(texts.Get());
        line.instruction = Instruction(strings, &line.arrival);
        line.length = StringOf(strings, kTagLength);
        line.time = StringOf(strings, kTagTime);
        line.cumulative = StringOf(strings, kTagCumulativeLength);
        std::uint32_t events = 0;
        item->GetSubItemCount(events);
        for (std::uint32_t e = 0; e < events; ++e)
        {
            CMyUnkPtr<CDirSubItemI> event;
            item->GetSubItem(static_cast<std::int32_t>(e), event);
            CMyUnkPtr<CLngTextI> eventTexts;
            if (event)
                event->GetTexts(eventTexts);
            std::string said = Instruction(TaggedStrings(eventTexts.Get()));
            if (!said.empty())
                line.events.push_back(std::move(said));
        }
        out.items.push_back(std::move(line));
    }
}

// The word the stops of the route command are named by in a language: its string "StopLabel",
// a braced literal ("{Stop}"); empty when the language has none.
std::u16string StopLabel(CDirConfigI& config, CDirLocaleI& locale)
{
    CMyUnkPtr<CDirLanguagesI> languages;
    config.GetLanguages(languages);
    CMyString name;
    locale.GetFullName(name);
    const char16_t* closest =
        languages ? FindClosestLanguage(languages, name.GetText()) : nullptr;
    CMyUnkPtr<CDirConfigResourceI> resources;
    const char16_t* text = nullptr;
    if (closest == nullptr || !languages->GetResources(closest, resources) || !resources ||
        !resources->GetString(u"StopLabel", text) || text == nullptr)
        return {};
    std::u16string_view literal(text);
    while (!literal.empty() && u_isWhitespace(literal.front()))
        literal.remove_prefix(1);
    while (!literal.empty() && u_isWhitespace(literal.back()))
        literal.remove_suffix(1);
    if (literal.size() < 2 || literal.front() != u'{' || literal.back() != u'}' ||
        literal.substr(1, literal.size() - 2).find_first_of(u"{}") != std::u16string_view::npos)
        return {};
    return std::u16string(literal.substr(1, literal.size() - 2));
}

// Puts the calling thread in the locale of the directions' language while they are generated, so
// that the measure formats write numbers as that language does (the process's own locale
// decides nothing), and the thread's locale before it back afterwards.
class ScopedDirectionsLocale
{
  public:
    explicit ScopedDirectionsLocale(CDirGeneratorI& generator)
    {
        char16_t language[kThreadLocalePartUnits] = {};
        char16_t country[kThreadLocalePartUnits] = {};
        m_saved = GetThreadLocaleNames(nullptr, language, country, nullptr, nullptr);
        if (m_saved)
        {
            m_language = Utf16ToUtf8(language);
            m_country = Utf16ToUtf8(country);
        }
        CMyUnkPtr<CDirLocaleI> locale;
        if (generator.GetLocale(locale) && locale)
            SetThreadLocaleFromNames(Utf16ToUtf8(locale->GetLanguage()).c_str(),
                                     Utf16ToUtf8(locale->GetCountry()).c_str());
    }
    ~ScopedDirectionsLocale()
    {
        if (m_saved)
            SetThreadLocaleFromNames(m_language.c_str(), m_country.c_str());
    }
    ScopedDirectionsLocale(const ScopedDirectionsLocale&) = delete;
    ScopedDirectionsLocale& operator=(const ScopedDirectionsLocale&) = delete;

  private:
    bool m_saved = false;
    std::string m_language;
    std::string m_country;
};

// The route command's stops carry names it made up ("Stop 2"): each is named anew by its number
// in the route with the word of the directions' language.
void NameStops(CPathI& path, const std::u16string& label)
{
    CMyUnkPtr<CDirStopsCollI> stops;
    if (label.empty() || !path.GetStops(stops) || !stops)
        return;
    for (std::uint32_t k = 0; k < stops->GetCount(); ++k)
    {
        CMyUnkPtr<CDirStopI> stop;
        if (stops->GetItem(k, stop) && stop)
            stop->SetName((label + u" " + Utf8ToUtf16(std::to_string(k + 1))).c_str());
    }
}
} // namespace

DirectionsSession OpenDirectionsSession(const host::osm::SolvedRoute& solved,
                                        const DirectionsOptions& options)
{
    DirectionsSession session;
    IUnknown* dataset = solved.dataset.Get();
    ComPtr<IDirectionsEngineInitializedData> data;
    if (com::ClassFactory<RVDirectionsEngineInitializedData>::CreateInstance(
            nullptr, IidOf<IDirectionsEngineInitializedData>(), data.PutVoid()) != S_OK ||
        FAILED(data->Initialize(dataset)) || FAILED(data->SetSourceContainer(dataset)))
        Fail("the network's directions settings cannot be read");
    CMyUnkPtr<CDirConfigI> config;
    if (FAILED(data->GetDirectionsConfig(config)) || !config)
        Fail("the directions configuration cannot be read (is ROVADEL_HOME the installation "
             "folder?)");

    if (FAILED(LoadRestrictionAttributeList(session.restrictions, solved.context.Get())))
        Fail("the solver's restrictions cannot be read");
    session.network = MakeMyUnk<CRVDirNetwork>(solved.dataset.Get(), solved.dataset.Get());
    if (!session.network->Init() || !session.network->LoadAttributes(session.restrictions))
        Fail("the directions network cannot be built over the network");
    if (FAILED(data->CopyDirectionsSetup(session.setup)) || !session.setup)
        Fail("the network's directions setup cannot be built");
    // On foot the network's minutes are driving times: no times then.
    session.setup->SetEnabled(1, !options.walking);
    session.network->SetDirectionsSetup(session.setup);

    CMyUnkPtr<CDirGeneratorI>& generator = session.generator;
    if (!CreateDirGenerator(generator) || !generator->Initialize(config))
        Fail("the directions generator refuses the configuration");
    CMyUnkPtr<CDataSourceCollection> sources;
    data->GetDataSources(sources);
    if (!generator->SetNetwork(session.network) ||
        (sources && !generator->SetDataSources(sources)))
        Fail("the directions generator refuses the network");
    generator->SetNotifiers(session.setup);
    const std::u16string style = ChooseStyle(*generator, options);
    if (!style.empty() && !generator->SetStyleByName(style.c_str()))
        Fail("the style " + Utf16ToUtf8(style) + " cannot be applied");
    const std::u16string language =
        Utf8ToUtf16(options.language.empty() ? "en-US" : options.language);
    CMyUnkPtr<CDirLocaleI> locale;
    std::uint32_t usedDefault = 0;
    if (!CreateDirLocale(language.c_str(), locale) || !generator->SetLocale(locale, &usedDefault))
        Fail("the language " + Utf16ToUtf8(language) + " cannot be used");
    if (usedDefault != 0)
    {
        CMyUnkPtr<CDirLocaleI> used;
        std::string name = "default";
        CMyString full;
        if (generator->GetLocale(used) && used)
        {
            used->GetFullName(full);
            name = Utf16ToUtf8(full.GetText());
        }
        session.notices.push_back("Default " + name +
                                  " language was used for directions because the specified "
                                  "language, " +
                                  Utf16ToUtf8(language) + ", was not found.");
    }
    generator->SetLengthUnits(options.kilometres ? kKilometres : kMiles);
    CMyUnkPtr<CDirLocaleI> used;
    if (generator->GetLocale(used) && used)
        session.stopLabel = StopLabel(*config, *used);
    return session;
}

DirectionsReport GenerateDirections(DirectionsSession& session,
                                    const host::osm::SolvedRoute& solved,
                                    const DirectionsOptions& options)
{
    DirectionsReport report;
    report.notices = session.notices;
    SAgentCoreValues core;
    core.DisplayTime = !options.walking;
    if (!options.walking)
        core.TimeAttributeName = host::osm::kTimeAttribute;
    core.LengthAttributeName = host::osm::kLengthAttribute;
    ComPtr<IUnknown> result;
    ComPtr<IUnknown> routes;
    if (FAILED(solved.context->get_Result(result.Put())) ||
        FAILED(solved.context->get_ClassByName(com::BstrOwner(u"Routes"), routes.Put())) ||
        !routes)
        Fail("the solve has no routes");
    SRouteInput input;
    if (FAILED(BuildRouteInput(core, solved.context.Get(), solved.dataset.Get(), result.Get(),
                               routes.As<host::ITable>().Get(), session.restrictions, input)))
        Fail("the solved route cannot be read");
    if (!session.network->SetSolveData(input.route, input.pathCache, input.junctionsCache,
                                       input.turnsCache))
        Fail("the network's tables refuse the route");
    const ScopedDirectionsLocale locale(*session.generator);
    DirectionLineTexts texts;
    for (std::uint32_t p = 0; p < input.route->GetPathCount(); ++p)
    {
        CMyUnkPtr<CPathI> path;
        input.route->GetPath(p, path);
        NameStops(*path, session.stopLabel);
        const std::uint32_t code = session.generator->Generate(path, nullptr, nullptr);
        if (code != 0)
            Fail("generating the directions failed: " + GenerationFailure(code));
        const CMyUnkPtr<CDirectionsI>* directions = path->GetDirections();
        if (directions == nullptr || !*directions)
            Fail("generating the directions gave none");
        AppendDirections(*directions, texts);
    }
    session.network->ResetCaches();
    report.lines = FormatDirectionLines(texts, options.details);
    return report;
}

DirectionsReport RouteDirections(const host::osm::SolvedRoute& solved,
                                 const DirectionsOptions& options)
{
    DirectionsSession session = OpenDirectionsSession(solved, options);
    return GenerateDirections(session, solved, options);
}
} // namespace rovadel::directions
