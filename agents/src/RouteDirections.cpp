/*
 * Turns a solved route into driving or walking directions. Opening a session creates the core,
 * applies style, units and language, reads the solve into the route model and configures the
 * generator. GeneratePaths then renames the stops of each path, runs the generator and hands the
 * resulting directions to a visitor, and AppendDirections copies them into line texts and, if
 * wanted, structured items. The session owns the core and keeps the notices and the stop label, so
 * it can generate more than once. Failures leave as exceptions, with the core's pending message
 * added where there is one.
 */
#include "agents/RouteDirections.h"

#include "RouteCommandSetup.h"
#include "agents/AgentFailures.h"
#include "agents/DirectionLines.h"
#include "agents/PreparedDataCheck.h"
#include "agents/SolveDataPreparation.h"
#include "com/ClassFactory.h"
#include "com/ClassIds.h"
#include "com/Module.h"
#include "com/NameTables.h"
#include "config/CDirConfigI.h"
#include "config/CDirConfigResourceI.h"
#include "config/CDirLanguagesI.h"
#include "config/CDirLocaleI.h"
#include "config/DirectionsConfigFiles.h"
#include "config/RVDirectionsEngineInitializedData.h"
#include "core/ThreadLocale.h"
#include "generator/CDirGeneratorI.h"
#include "generator/CDirStopI.h"
#include "generator/CDirectionsI.h"
#include "language/CLngStringI.h"
#include "language/CLngTextI.h"
#include "platform/com/AutomationOwners.h"
#include "platform/com/ErrorInfo.h"
#include "platform/qm/MessageCatalogue.h"
#include "platform/win/Crt.h"
#include "route/CDirShapeI.h"

#include <string_view>
#include <unicode/uchar.h>

namespace rovadel::directions
{
namespace
{
using rovadel::crt::Utf16ToUtf8;
using rovadel::crt::Utf8ToUtf16;

// Item kinds of the result tree.
constexpr std::uint32_t kItemBelongsToPrevious = 10;
constexpr std::uint32_t kItemDeparture = 9;

// String tags of a direction text.
constexpr std::uint32_t kTagArrive = 2;
constexpr std::uint32_t kTagLength = 3;
constexpr std::uint32_t kTagTime = 4;
constexpr std::uint32_t kTagSummary = 5;
constexpr std::uint32_t kTagCumulativeLength = 12;
constexpr std::uint32_t kTagStreetName = 13;
constexpr std::uint32_t kTagExit = 16;
constexpr std::uint32_t kTagBranch = 17;
constexpr std::uint32_t kTagToward = 18;
constexpr std::uint32_t kTagLandmark = 20;

// The strings of a direction text with their tags, empty ones left out.
std::vector<std::pair<std::uint32_t, std::string>> TaggedStrings(CLngTextI* texts)
{
    // Null texts give an empty list, so callers can pass on what a failed getter left behind. A
    // string whose tag cannot be read is left out too.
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
    // Strings with tags 0 to 2 are joined by spaces in their own order: tags 1 "A", 3 "B" and 2
    // "C" give "A C" and report an arrival. The arrival flag is set but not cleared here, so the
    // caller has to start it at false.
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

// The configured styles, in configuration order.
std::vector<std::u16string> StyleNames(CDirAgentCore& core)
{
    // A failure gives an empty list instead of an exception, since the names serve just for the
    // error text and the search for a walking style.
    std::vector<std::u16string> names;
    ComPtr<host::IStringArray> styles;
    std::int32_t count = 0;
    if (FAILED(core.GetAvailableStyleNames(styles.Put())) || FAILED(styles->get_Count(&count)))
        return names;
    for (std::int32_t i = 0; i < count; ++i)
    {
        com::BstrOwner name;
        if (SUCCEEDED(styles->get_Element(i, name.Put())))
            names.emplace_back(name.View());
    }
    return names;
}

// The style asked for (any letter case), on foot a pedestrian style; else the configuration's
// default stays.
void ApplyStyle(CDirAgentCore& core, const DirectionsOptions& options)
{
    const std::vector<std::u16string> styles = StyleNames(core);
    if (!options.style.empty())
    {
        const HRESULT hr = core.SetStyleName(Utf8ToUtf16(options.style).c_str());
        if (hr == DIRECTIONS_E_STYLE_NOT_FOUND)
        {
            std::string known;
            for (const std::u16string& name : styles)
                known += (known.empty() ? "" : ", ") + Utf16ToUtf8(name);
            throw UnknownStyleError("there is no style " + options.style + " (the styles are " +
                                    known + ")");
        }
        if (FAILED(hr))
            Fail("the style " + options.style + " cannot be applied");
        // A style asked for by name wins: the search for a pedestrian style below is then skipped,
        // even on foot.
        return;
    }
    if (!options.walking)
        return;
    for (const std::u16string& name : styles)
    {
        // The lower-case copy is for the comparison alone; the core gets the name as configured.
        // The first match in configuration order wins.
        std::u16string folded = name;
        for (char16_t& c : folded)
            c = static_cast<char16_t>(u_tolower(c));
        if (folded.find(u"pedestrian") != std::u16string::npos ||
            folded.find(u"walk") != std::u16string::npos)
        {
            core.SetStyleName(name.c_str());
            return;
        }
    }
}

// What the core's pending message says, after ": "; empty when none is pending (it is cleared).
std::string PendingText(CDirAgentCore& core)
{
    if (core.PendingError == 0)
        return {};
    // The pending error is cleared before the lookup, so a later failure does not report this
    // message again.
    core.PendingError = 0;
    const qm::HRESMODULE module = com::ResourceModule();
    const std::u16string_view text =
        (module != nullptr ? *module : qm::MessageCatalogue::BuiltIn()).Find(core.PendingMessage);
    return text.empty() ? std::string() : ": " + Utf16ToUtf8(std::u16string(text));
}

// The configuration cannot be used. Loading it again says why: a file missing (then the hint
// about ROVADEL_HOME), or the file and the place in it that cannot be read.
[[noreturn]] void FailOnConfiguration(CDirAgentCore& core)
{
    CMyUnkPtr<CDirConfigI> config;
    const HRESULT hr = core.InitializedData->GetDirectionsConfig(config);
    std::string described;
    ComPtr<IErrorInfo> info;
    // GetErrorInfo hands over the thread's error object and clears it, so it can be read once. It
    // answers S_FALSE when there is none, hence the test for S_OK rather than for success.
    if (FAILED(hr) && GetErrorInfo(0, info.Put()) == S_OK && info)
    {
        com::BstrOwner text;
        info->GetDescription(text.Put());
        described = Utf16ToUtf8(std::u16string(text.View()));
    }
    if (hr == DIRECTIONS_E_CONFIG_FILE_MISSING || hr == E_UNEXPECTED)
        Fail("the directions configuration cannot be read (is ROVADEL_HOME the installation "
             "folder?)" +
             (described.empty() ? std::string() : ": " + described));
    if (FAILED(hr) && !described.empty())
        Fail("the directions configuration cannot be read: " + described);
    // Reached when the second load succeeds or fails without a description; what the core has
    // pending is then the remaining source of a reason.
    Fail("the directions configuration cannot be read" + PendingText(core));
}

// The solve read into the core's route model and the generator configured for it.
void Prepare(CDirAgentCore& core)
{
    // The route data is read before the generator is configured, and Prepared is set after both
    // succeed. GeneratePaths relies on that mark: with it set, the stops are reloaded instead of
    // everything being prepared again.
    if (FAILED(PrepareSolveData(core)))
        Fail("the solved route cannot be read" + PendingText(core));
    if (FAILED(core.ConfigureGenerator()))
        Fail("the directions generator cannot be configured" + PendingText(core));
    core.Prepared = kCorePrepared;
}

void AppendDirections(const CMyUnkPtr<CDirectionsI>& directions,
                      DirectionLineTexts& out,
                      std::vector<DirectionsItem>* items)
{
    CMyUnkPtr<CLngTextI> summary;
    directions->GetTexts(summary);
    // The texts of several paths go into the same output, so summaries add up in path order.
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
        // An item without a maneuver leaves texts null. Its instruction is then empty, so it gets
        // a line in out but no entry in items.
        if (item->GetManeuverInfo(maneuver) && maneuver)
        {
            maneuver->GetTexts(texts);
            std::uint32_t type = 0;
            maneuver->GetManeuverType(type);
            maneuver->GetTurnAngle(line.turnAngle);
            // Types 2 to 32 map to public types 1 to 31, and everything else to 0: 2 becomes 1, 32
            // becomes 31, 33 becomes 0.
            const std::int32_t publicType =
                type >= 2 && type <= 32 ? static_cast<std::int32_t>(type) - 1 : 0;
            const char16_t* name = com::ManeuverTypeName(publicType);
            line.maneuver = Utf16ToUtf8(name != nullptr ? name : u"?");
        }
        const auto strings = TaggedStrings(texts.Get());
        line.instruction = Instruction(strings, &line.arrival);
        line.departure = kind == kItemDeparture;
        line.length = StringOf(strings, kTagLength);
        line.time = StringOf(strings, kTagTime);
        line.cumulative = StringOf(strings, kTagCumulativeLength);
        line.street = StringOf(strings, kTagStreetName);
        // The structured item is a second copy of the same strings, so line stays whole for the
        // events and the push at the end of the loop.
        if (items != nullptr && !line.instruction.empty())
        {
            DirectionsItem said;
            said.kind = kind;
            said.type = line.maneuver;
            said.turnAngle = line.turnAngle;
            said.text = line.instruction;
            said.street = line.street;
            said.exit = StringOf(strings, kTagExit);
            said.branch = StringOf(strings, kTagBranch);
            said.toward = StringOf(strings, kTagToward);
            item->GetLength(said.length);
            item->GetCumulativeLength(said.cumulative);
            item->GetStopIndex(said.stopIndex);
            SPointF64 point{};
            // Without a maneuver the point is not asked for, and x and y are 0; hasPoint tells
            // that apart from a real origin.
            said.hasPoint = maneuver && maneuver->GetManeuverPoint(point);
            said.x = point.x;
            said.y = point.y;
            CMyUnkPtr<CDirGeometryInfoI> geometry;
            CMyUnkPtr<CDirShapeI> shape;
            std::uint32_t points = 0;
            if (item->GetGeometryInfo(geometry) && geometry && geometry->GetShape(shape) && shape &&
                shape->QueryPointCount(points) && points > 0)
            {
                // The buffer is sized by the reported count, but just the points that were read
                // are copied.
                std::vector<SPointF64> copied(points);
                std::uint32_t read = 0;
                if (shape->QueryPoints(0, copied.data(), points, read))
                    for (std::uint32_t k = 0; k < read; ++k)
                        said.shape.emplace_back(copied[k].x, copied[k].y);
            }
            items->push_back(std::move(said));
        }
        std::uint32_t events = 0;
        item->GetSubItemCount(events);
        for (std::uint32_t e = 0; e < events; ++e)
        {
            CMyUnkPtr<CDirSubItemI> event;
            item->GetSubItem(static_cast<std::int32_t>(e), event);
            CMyUnkPtr<CLngTextI> eventTexts;
            // A missing event leaves the texts null, which yields an empty instruction and so no
            // entry. Landmark events get their text through Instruction's fallback.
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
    // Without languages closest is null, which ends the condition below before languages is used.
    const char16_t* closest = languages ? FindClosestLanguage(languages, name.GetText()) : nullptr;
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
    // One pair of braces has to enclose the whole text. "{Stop}" gives "Stop", while "{Stop} {A}"
    // has braces left inside and gives nothing. An empty result makes NameStops keep the names as
    // they are.
    if (literal.size() < 2 || literal.front() != u'{' || literal.back() != u'}' ||
        literal.substr(1, literal.size() - 2).find_first_of(u"{}") != std::u16string_view::npos)
        return {};
    return std::u16string(literal.substr(1, literal.size() - 2));
}

// The route command's stops carry names it made up ("Stop 2"): each is named anew by its number
// in the route with the word of the directions' language.
void NameStops(CPathI& path, const std::u16string& label)
{
    CMyUnkPtr<CDirStopsCollI> stops;
    if (label.empty() || !path.GetStops(stops) || !stops)
        return;
    // Numbers follow the position in this path's collection and start at 1, so with the label
    // "Stop" the item at index 1 becomes "Stop 2".
    for (std::uint32_t k = 0; k < stops->GetCount(); ++k)
    {
        CMyUnkPtr<CDirStopI> stop;
        if (stops->GetItem(k, stop) && stop)
            stop->SetName((label + u" " + Utf8ToUtf16(std::to_string(k + 1))).c_str());
    }
}
} // namespace

// Applies the options to a core whose Initialize has already run; its result comes in as
// initialized, so that a failure can be explained here. The language is set before the stop label
// is looked up, because the label depends on the locale in use.
void SetUpRouteCommandCore(CDirAgentCore& core,
                           HRESULT initialized,
                           const DirectionsOptions& options,
                           DirectionsSession& session)
{
    HRESULT hr = initialized;
    // A failure before the initialized data was ready is put down to the network's settings. With
    // the data ready, the same failure is treated as one of the configuration below.
    if (FAILED(hr) && !(core.InitializedData && core.InitializedData->IsInitialized() != 0))
        Fail("the network's directions settings cannot be read");
    CMyUnkPtr<CDirConfigI> config;
    // FailOnConfiguration loads the configuration through core.InitializedData, which the check
    // above guarantees when initialization failed.
    if (FAILED(hr) || FAILED(hr = core.ApplyDirectionsLanguage()) ||
        FAILED(core.InitializedData->GetDirectionsConfig(config)) || !config)
        FailOnConfiguration(core);

    // The command's own defaults stand in for the network's: standard output, miles, en-US.
    core.SetOutputType(tovuDOTStandard);
    core.SetLengthUnits(options.kilometres ? tovuRVUKilometers : tovuRVUMiles);
    // On foot the network's minutes are driving times: no times then.
    if (options.walking)
        core.DisplayTime = false;
    ApplyStyle(core, options);
    const std::string language = options.language.empty() ? "en-US" : options.language;
    hr = core.SetLanguage(Utf8ToUtf16(language).c_str());
    if (hr == DIRECTIONS_E_LANGUAGE_NOT_FOUND)
    {
        // The miss is handled by falling back to en-US, so its pending error is dropped and cannot
        // turn up in a later message. The notice names the language the core reports afterwards.
        core.PendingError = 0;
        core.SetLanguage(u"en-US");
        com::BstrOwner used;
        core.GetLanguage(used.Put());
        session.notices.push_back("Default " + Utf16ToUtf8(std::u16string(used.View())) +
                                  " language was used for directions because the specified "
                                  "language, " +
                                  language + ", was not found.");
    }
    else if (FAILED(hr))
        Fail("the language " + language + " cannot be used");
    CMyUnkPtr<CDirLocaleI> used;
    // If no locale is available the label stays empty and the stops keep their names.
    if (core.Generator->GetLocale(used) && used)
        session.stopLabel = StopLabel(*config, *used);
}

DirectionsSession OpenDirectionsSession(const host::osm::SolvedRoute& solved,
                                        const DirectionsOptions& options)
{
    // A program that links the library statically plugs in its initialized data itself.
    com::PlugClass<RVDirectionsEngineInitializedData>(com::CLSID_RVDirectionsEngineInitializedData);
    com::AttachModule();

    DirectionsSession session;
    session.core = std::make_unique<CDirAgentCore>();
    CDirAgentCore& core = *session.core;
    const auto context = solved.context.As<host::ISolverContextReference>();
    // Initialize runs as an argument, before the setup starts, and its result is passed on
    // unchecked because SetUpRouteCommandCore turns a failure into the fitting message.
    SetUpRouteCommandCore(core, core.Initialize(solved.dataset.Get(), context.Get()), options,
                          session);
    Prepare(core);
    return session;
}

void GeneratePaths(DirectionsSession& session,
                   const std::function<void(CPathI& path, CDirectionsI& directions)>& visit)
{
    CDirAgentCore& core = *session.core;
    // A session from OpenDirectionsSession is already prepared, so its runs take the second branch
    // and reload the stops. That comes before NameStops, which names them anew on each run.
    if (core.Prepared == 0)
        Prepare(core);
    else if (FAILED(ReloadRouteStops(core)))
        Fail("the solved route cannot be read" + PendingText(core));
    const ScopedDirectionsLocale locale(*core.Generator);
    for (std::uint32_t p = 0; p < core.Route->GetPathCount(); ++p)
    {
        CMyUnkPtr<CPathI> path;
        core.Route->GetPath(p, path);
        // The stops are renamed before the generator runs, so that it works with the new names.
        NameStops(*path, session.stopLabel);
        const std::uint32_t code = core.Generator->Generate(path, nullptr, nullptr);
        if (code != 0)
            Fail("generating the directions failed: " + GenerationFailure(code));
        // GetDirections gives a pointer to a smart pointer, so both the outer and the inner one
        // are checked before the visit.
        const CMyUnkPtr<CDirectionsI>* directions = path->GetDirections();
        if (directions == nullptr || !*directions)
            Fail("generating the directions gave none");
        visit(*path, **directions);
    }
    // The tables are reset after the last path, once the visitor has returned for each of them.
    ResetNetworkTables(core);
}

DirectionLineTexts GenerateDirectionTexts(DirectionsSession& session,
                                          const host::osm::SolvedRoute& solved,
                                          const DirectionsOptions& options,
                                          std::vector<DirectionsItem>* items)
{
    DirectionLineTexts texts;
    GeneratePaths(session, [&texts, items](CPathI&, CDirectionsI& directions)
                  { AppendDirections(CMyUnkPtr<CDirectionsI>(&directions), texts, items); });
    return texts;
}

DirectionsReport GenerateDirections(DirectionsSession& session,
                                    const host::osm::SolvedRoute& solved,
                                    const DirectionsOptions& options)
{
    DirectionsReport report;
    // The notices are copied, not moved, so each report from the same session carries them.
    report.notices = session.notices;
    // The items are filled while the texts are generated, in the same pass. Of the options,
    // details alone counts here; style, units and language were settled when the session opened.
    report.lines = FormatDirectionLines(
        GenerateDirectionTexts(session, solved, options, &report.items), options.details);
    return report;
}

// Opens a session for a single report and drops it on return; callers who want several reports
// keep a session themselves.
DirectionsReport RouteDirections(const host::osm::SolvedRoute& solved,
                                 const DirectionsOptions& options)
{
    DirectionsSession session = OpenDirectionsSession(solved, options);
    return GenerateDirections(session, solved, options);
}
} // namespace rovadel::directions
