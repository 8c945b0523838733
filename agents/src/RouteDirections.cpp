#include "agents/RouteDirections.h"

#include "agents/RouteInput.h"
#include "agents/SAgentCoreValues.h"
#include "com/ClassFactory.h"
#include "com/NameTables.h"
#include "config/CDirConfigI.h"
#include "config/CDirLocaleI.h"
#include "config/CDirSetupI.h"
#include "config/IDirectionsEngineInitializedData.h"
#include "config/RVDirectionsEngineInitializedData.h"
#include "core/CMyUnkWrap.h"
#include "generator/CDirGeneratorI.h"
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

#include <charconv>
#include <cmath>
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

std::string Fixed(double value, int decimals)
{
    char buffer[64];
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    return std::string(buffer, result.ptr);
}

// The texts of a direction text object: those that say what to do (general, depart, arrive),
// else the first.
std::string Instruction(CLngTextI* texts)
{
    if (texts == nullptr)
        return {};
    std::string said;
    std::string first;
    for (std::uint32_t k = 0; k < texts->GetCount(); ++k)
    {
        CMyUnkPtr<CLngStringI> string;
        std::uint32_t tag = 0;
        if (!texts->GetString(k, string) || !string || string->GetText() == nullptr ||
            string->GetText()[0] == u'\0')
            continue;
        const std::string text = Utf16ToUtf8(string->GetText());
        if (first.empty())
            first = text;
        if (texts->GetTag(k, tag) && tag <= 2)
            said += (said.empty() ? "" : " ") + text;
    }
    return said.empty() ? first : said;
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

void AppendDirections(const CMyUnkPtr<CDirectionsI>& directions,
                      const DirectionsOptions& options,
                      DirectionsReport& report)
{
    const char* unit = options.kilometres ? " km" : " mi";
    CMyUnkPtr<CLngTextI> summary;
    directions->GetTexts(summary);
    report.lines.push_back("summary: " + Instruction(summary.Get()));

    std::uint32_t count = 0;
    directions->GetItemCount(count);
    std::uint32_t number = 0;
    for (std::uint32_t i = 0; i < count; ++i)
    {
        CMyUnkPtr<CDirItemI> item;
        directions->GetItem(static_cast<std::int32_t>(i), item);
        if (!item)
            continue;
        std::uint32_t kind = 0;
        item->GetType(kind);
        CMyUnkPtr<CDirManeuverInfoI> maneuver;
        CMyUnkPtr<CLngTextI> texts;
        if (item->GetManeuverInfo(maneuver) && maneuver)
            maneuver->GetTexts(texts);
        const std::string text = Instruction(texts.Get());
        if (text.empty())
            continue;
        double length = 0.0;
        double time = 0.0;
        double cumulative = 0.0;
        item->GetLength(length);
        item->GetTime(time);
        item->GetCumulativeLength(cumulative);
        std::string line = (kind == kItemBelongsToPrevious ? "   " : std::to_string(++number) + ". ") + text;
        std::string measures;
        if (length > 0.0)
            measures = Fixed(length, 2) + unit;
        if (!options.walking && time > 0.0)
            measures += (measures.empty() ? "" : ", ") + Fixed(time, 1) + " min";
        if (!measures.empty())
            line += " (" + measures + ")";
        if (options.details && maneuver)
        {
            std::uint32_t type = 0;
            double angle = 0.0;
            maneuver->GetManeuverType(type);
            maneuver->GetTurnAngle(angle);
            const std::int32_t publicType =
                type >= 2 && type <= 32 ? static_cast<std::int32_t>(type) - 1 : 0;
            const char16_t* name = com::ManeuverTypeName(publicType);
            line += " [" + Utf16ToUtf8(name != nullptr ? name : u"?") + ", turn " +
                    Fixed(angle, 0) + " deg, at " + Fixed(cumulative, 2) + unit + "]";
        }
        report.lines.push_back(line);
        std::uint32_t events = 0;
        item->GetSubItemCount(events);
        for (std::uint32_t e = 0; e < events; ++e)
        {
            CMyUnkPtr<CDirSubItemI> event;
            item->GetSubItem(static_cast<std::int32_t>(e), event);
            CMyUnkPtr<CLngTextI> eventTexts;
            if (event)
                event->GetTexts(eventTexts);
            const std::string said = Instruction(eventTexts.Get());
            if (!said.empty())
                report.lines.push_back("      " + said);
        }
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
    for (std::uint32_t p = 0; p < input.route->GetPathCount(); ++p)
    {
        CMyUnkPtr<CPathI> path;
        input.route->GetPath(p, path);
        const std::uint32_t code = session.generator->Generate(path, nullptr, nullptr);
        if (code != 0)
            Fail("generating the directions failed: " + GenerationFailure(code));
        const CMyUnkPtr<CDirectionsI>* directions = path->GetDirections();
        if (directions == nullptr || !*directions)
            Fail("generating the directions gave none");
        AppendDirections(*directions, options, report);
    }
    session.network->ResetCaches();
    return report;
}

DirectionsReport RouteDirections(const host::osm::SolvedRoute& solved,
                                 const DirectionsOptions& options)
{
    DirectionsSession session = OpenDirectionsSession(solved, options);
    return GenerateDirections(session, solved, options);
}
} // namespace rovadel::directions
