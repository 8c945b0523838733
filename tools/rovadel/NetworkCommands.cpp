/*
 * Runs the two commands of the tool, import and route, from their argument lists to an exit code.
 * Both read their options into views of the arguments, answer help and usage errors first, and
 * only then start work that may throw. The import shares the name of its temporary file with a
 * signal handler through globals, so that an interrupted run can remove it. The route is solved
 * once, and that one solve feeds the directions and the output files before the results are
 * printed. Results go to standard output; notices, warnings and errors go to standard error.
 */
#include "NetworkCommands.h"
#include "RouteHeap.h"

#include "agents/CompactRouteDirections.h"
#include "agents/RouteDirections.h"
#include "agents/StreetAgentDirections.h"
#include "engine/RouteOutputs.h"

#include "core/DirectionsWarning.h"
#include "host/import/NetworkRoute.h"
#include "host/import/OsmImport.h"
#include "platform/win/Crt.h"
#include "platform/win/System.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <malloc.h>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unistd.h>

namespace rovadel::tool
{
namespace
{
// Exit codes: 0 also covers --help, 2 means the command line was refused, 3 that the work itself
// threw.
constexpr int kOk = 0;
constexpr int kUsage = 2;
constexpr int kFailed = 3;

const char kImportUsage[] =
    "usage: rovadel import OSM-FILE NETWORK-FILE [--srs DEFINITION]\n"
    "\n"
    "Imports an OpenStreetMap extract (.osm, .osm.bz2, .osm.gz, .osm.pbf) into a new network\n"
    "GeoPackage NETWORK-FILE: its folder must exist and the file must not. Prints what was read,\n"
    "made and skipped.\n"
    "\n"
    "options:\n"
    "  --srs DEFINITION  the network's spatial reference, any definition GDAL reads (EPSG:32632,\n"
    "                    a WKT text). Default: the UTM zone of the extract, so that coordinates\n"
    "                    are metres east and north; EPSG:4326 keeps longitude and latitude.\n"
    "  --help            print this text\n";

const char kRouteUsage[] =
    "usage: rovadel route --network FILE --stops \"x,y;x,y[;...]\" [--lonlat]\n"
    "                     [--tolerance METRES] [--mode drive|walk] [--style NAME]\n"
    "                     [--language TAG] [--units mi|km] [--details] [--xml FILE]\n"
    "                     [--output FILE.gpkg] [--json FILE] [--streets] [--compact]\n"
    "\n"
    "Solves a route through the stops in order and prints its directions: the summary, then one\n"
    "numbered line per direction with its length and time, events indented below it.\n"
    "\n"
    "options:\n"
    "  --network FILE       a network made by rovadel import\n"
    "  --stops \"x,y;x,y\"    two or more stops, ';' between them, each x,y in the network's\n"
    "                       reference: metres east,north in the UTM zone a default import\n"
    "                       chose, longitude,latitude on an import with --srs EPSG:4326;\n"
    "                       a stop may follow itself (a leg of 0 m)\n"
    "  --lonlat             the stops are longitude,latitude (WGS 84) whatever the network's\n"
    "                       reference; they are projected into it\n"
    "  --tolerance METRES   how far a stop may lie from the nearest street open to the mode\n"
    "                       (above 0; default 250); a stop farther away is refused. A stop\n"
    "                       nearest a small piece of streets cut off from the rest is put on\n"
    "                       the nearest street of the main network within this distance,\n"
    "                       unless it lies within 5 m of the piece\n"
    "  --mode drive|walk    drive: the quickest way by car, keeping to one-way streets, roads\n"
    "                       open to cars and turn restrictions (default); walk: the shortest\n"
    "                       way on ways open to walkers, one-way streets both ways\n"
    "  --style NAME         a directions style of the configuration (default: its default\n"
    "                       style; on foot its pedestrian style)\n"
    "  --language TAG       the language of the directions, such as de or en-GB (default\n"
    "                       en-US); one that is not installed falls back with a notice\n"
    "  --units mi|km        lengths in miles (default) or kilometres\n"
    "  --details            adds each direction's maneuver type, turn angle and length so far\n"
    "  --xml FILE           also writes the directions XML document (routes, their paths from\n"
    "                       stop to stop, each direction's texts, measures, maneuver point and\n"
    "                       events) to FILE; - prints the document instead of the lines\n"
    "  --output FILE.gpkg   also writes the directions as the layers \"Direction Points\" (one\n"
    "                       point per direction and event), \"Direction Lines\" (the\n"
    "                       stretch each direction covers) and \"Directions\" (one row per\n"
    "                       route) into the feature dataset \"Rovadel\"\n"
    "                       of that GeoPackage, in the network's reference; a missing file is\n"
    "                       created, an existing one must not hold layers of those names\n"
    "  --json FILE          also writes both as JSON feature sets into one document,\n"
    "                       {\"directionPoints\": ..., \"directionLines\": ...}\n"
    "  --streets            prints the stops (with the piece of the network each lies on\n"
    "                       where it is not the main one), totals and streets of the route\n"
    "                       instead\n"
    "  --compact            prints compact directions instead: the route's totals, then per\n"
    "                       maneuver its text, length, time and maneuver type, with its\n"
    "                       compressed geometry on an indented line\n"
    "  --help               print this text\n";

// Describes one accepted option; takesValue decides whether the argument after it is consumed.
struct OptionForm
{
    // Spelled with its leading dashes, as it is compared with the whole argument.
    std::string_view name;
    bool takesValue;
};

// Options as "--name value" pairs or flags, and the positional arguments; error says what is
// wrong; help is set by --help.
struct Options
{
    // Views into the argument text, which must outlive this object. A flag is stored with an empty
    // value.
    std::vector<std::pair<std::string_view, std::string_view>> named;
    std::vector<std::string_view> positional;
    // Holds the first problem found; later ones do not replace it.
    std::string error;
    bool help = false;
};

Options ReadOptions(const Arguments& arguments, std::initializer_list<OptionForm> known)
{
    Options options;
    for (std::size_t i = 0; i < arguments.size(); ++i)
    {
        const std::string_view a = arguments[i];
        if (a == "--help" || a == "-h")
        {
            options.help = true;
            continue;
        }
        // A single dash does not make an option: "-" or "-x" is positional, with -h as the
        // exception above.
        if (!a.starts_with("--"))
        {
            options.positional.push_back(a);
            continue;
        }
        const OptionForm* form = nullptr;
        for (const OptionForm& k : known)
            if (k.name == a)
                form = &k;
        // Whether an unknown option has a value cannot be told, so the word after it is read as an
        // argument of its own; the error recorded here stays the one reported.
        if (form == nullptr)
        {
            if (options.error.empty())
                options.error = "unknown option " + std::string(a);
            continue;
        }
        // A repeated option is still stored below, but the error set here makes both commands stop
        // before they use it.
        for (const auto& [name, value] : options.named)
            if (name == a && options.error.empty())
                options.error = std::string(a) + " is given twice";
        if (!form->takesValue)
        {
            options.named.emplace_back(a, "");
            continue;
        }
        // Reached only when the option is the last argument.
        if (i + 1 >= arguments.size())
        {
            if (options.error.empty())
                options.error = std::string(a) + " needs a value";
            continue;
        }
        // The next argument is taken whatever it looks like, so "--style --xml" sets the style to
        // "--xml", and a value of "-" gets through as well.
        options.named.emplace_back(a, arguments[++i]);
    }
    return options;
}

// Tells an absent option (nullopt) from a flag that was given (an empty view), so flags are tested
// for presence and not by their value.
std::optional<std::string_view> Named(const Options& options, std::string_view name)
{
    for (const auto& [k, v] : options.named)
        if (k == name)
            return v;
    return std::nullopt;
}

// Puts the message ahead of the whole usage text on standard error and returns the exit code, so
// that callers can return its result directly.
int Usage(const std::string& message, const char* usage)
{
    std::fprintf(stderr, "rovadel: %s\n%s", message.c_str(), usage);
    return kUsage;
}

// Shows the phases of an import on standard error, once it has run for a second, and only when
// standard error is a terminal.
class ImportProgressLine
{
  public:
    ImportProgressLine()
        : m_terminal(isatty(fileno(stderr)) != 0), m_start(std::chrono::steady_clock::now())
    {
    }
    ~ImportProgressLine()
    {
        if (m_shown)
            std::fputc('\n', stderr);
    }
    ImportProgressLine(const ImportProgressLine&) = delete;
    ImportProgressLine& operator=(const ImportProgressLine&) = delete;

    // Called for each progress report. The carriage return makes each report overwrite the one
    // before; the phase is padded to 12 characters and the two endings are equally long, so that
    // the longer wording leaves no remains.
    void operator()(const host::osm::ImportProgress& progress)
    {
        // Nothing is written in the first second, which keeps a quick import silent.
        if (!m_terminal || std::chrono::steady_clock::now() - m_start < std::chrono::seconds(1))
            return;
        const char* what = progress.phase == "reading" ? "objects" : "edges";
        std::fprintf(stderr, "\r%-12s %lld %s%s", std::string(progress.phase).c_str(),
                     static_cast<long long>(progress.count), what,
                     progress.done ? ", done   " : "...      ");
        // A finished phase keeps its line and the next one starts below it.
        if (progress.done)
            std::fputc('\n', stderr);
        m_shown = !progress.done;
        std::fflush(stderr);
    }

  private:
    bool m_terminal;
    // True while the last line written still lacks its newline.
    bool m_shown = false;
    // Set when the object is made, so the one second runs over the whole import and not per phase.
    std::chrono::steady_clock::time_point m_start;
};
// The temporary file of the import under way and its journal, for the signal handler, which
// removes them when the program is ended by SIGINT, SIGTERM or SIGHUP (Ctrl-C, kill, a closed
// terminal) and then ends as the signal would have ended it.
constexpr std::size_t kPathRoom = 4096 + 16;
// Plain arrays filled in advance, because a signal handler may neither allocate memory nor safely
// read a std::string that is being changed.
char g_temporaryFile[kPathRoom];
char g_temporaryJournal[kPathRoom];
// True only while both arrays hold complete names.
std::atomic<bool> g_temporaryKept{false};
// A signal handler may use an atomic only if it is lock-free; one with a lock could hang on the
// thread it interrupted.
static_assert(std::atomic<bool>::is_always_lock_free);

// Restricted to calls that POSIX allows in a signal handler: unlink, signal and raise. Keep it
// free of stdio, allocation and exceptions.
extern "C" void RemoveTemporaryFileAndEnd(int signal)
{
    if (g_temporaryKept.load())
    {
        ::unlink(g_temporaryFile);
        ::unlink(g_temporaryJournal);
    }
    // With the default action restored, the raised signal ends the process as soon as this handler
    // returns, since it is blocked until then. The parent process so sees a death by signal and
    // not an ordinary exit code.
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

// Given to the import as its callback for the temporary file's name. An empty path, or one too
// long for the arrays, leaves the handler with nothing to remove.
void KeepTemporaryFile(const std::string& path)
{
    // Lowered before the arrays change, so that a signal in the middle of the copying cannot
    // unlink a half-written name.
    g_temporaryKept = false;
    constexpr char kJournal[] = "-journal";
    // sizeof counts the terminating null, so the suffix takes 9 bytes and the longest path that
    // fits in 4112 has 4103 characters.
    if (path.empty() || path.size() + sizeof kJournal > kPathRoom)
        return;
    std::memcpy(g_temporaryFile, path.c_str(), path.size() + 1);
    std::memcpy(g_temporaryJournal, path.data(), path.size());
    std::memcpy(g_temporaryJournal + path.size(), kJournal, sizeof kJournal);
    // Raised last, once both names are complete.
    g_temporaryKept = true;
}

// Installs the handler for the signals that end a program from outside (a signal the program was
// started ignoring, as nohup ignores SIGHUP, stays ignored).
void RemoveTemporaryFileOnSignals()
{
    for (const int signal : {SIGINT, SIGTERM, SIGHUP})
    {
        // The keyword struct is needed here because a function of the same name hides the type.
        struct sigaction action
        {
        };
        // A null new action only queries the present one. If the query fails, the handler is
        // installed all the same.
        if (::sigaction(signal, nullptr, &action) == 0 && action.sa_handler == SIG_IGN)
            continue;
        // Clears the flags and handler just read, so that nothing of the previous action carries
        // over.
        action = {};
        action.sa_handler = RemoveTemporaryFileAndEnd;
        sigemptyset(&action.sa_mask);
        ::sigaction(signal, &action, nullptr);
    }
}

// A directions report: its notices on standard error, its lines on standard output.
void PrintNotices(const directions::DirectionsReport& report)
{
    for (const std::string& notice : report.notices)
        std::fprintf(stderr, "rovadel: %s\n", notice.c_str());
}

// Notices come first; as they go to standard error, redirected output holds only the lines.
void PrintReport(const directions::DirectionsReport& report)
{
    PrintNotices(report);
    for (const std::string& line : report.lines)
        std::printf("%s\n", line.c_str());
}

// Passes on, while it lives, the warnings about configuration items left out (debug output lines
// of core/DirectionsWarning.h), each once on standard error as "rovadel: warning: ...", when it
// ends (also by an exception).
class ConfigurationWarnings
{
  public:
    ConfigurationWarnings() = default;
    ConfigurationWarnings(const ConfigurationWarnings&) = delete;
    ConfigurationWarnings& operator=(const ConfigurationWarnings&) = delete;
    ~ConfigurationWarnings()
    {
        // A destructor is noexcept by default, so an exception leaving it would end the program.
        try
        {
            const std::u16string text = m_capture.Text();
            for (std::size_t start = 0; start < text.size();)
            {
                // The last line may lack its newline; find then gives npos and min cuts it to the
                // text's size. For "A\nB" the lines are 0 to 1 and 2 to 3, and start = 4 ends the
                // loop.
                const std::size_t end = std::min(text.find(u'\n', start), text.size());
                const std::u16string_view line(text.data() + start, end - start);
                // The capture holds other debug output too; only lines with the prefix are passed
                // on, with the prefix cut off.
                if (line.starts_with(kDirectionsWarningPrefix))
                    std::fprintf(stderr, "rovadel: warning: %s\n",
                                 crt::Utf16ToUtf8(line.substr(kDirectionsWarningPrefix.size()))
                                     .c_str());
                start = end + 1;
            }
        }
        catch (...)
        {
            // Warnings that cannot be written for lack of memory are dropped.
        }
    }

  private:
    // Made with the object and destroyed after the destructor's body, so its text can still be
    // read there.
    win::DebugOutputCapture m_capture;
};

// A route process ends once it has printed: what the solve holds (the network with its tables,
// the solver context, the agents) is left to the end of the process rather than released object
// by object, which took a tenth of an Andorra route's instructions. A sanitized build releases
// it, so that its leak checker still sees what a release leaves.
void LeaveToProcessEnd(std::unique_ptr<const host::osm::SolvedRoute> solved)
{
#if defined(ROVADEL_CLI_RELEASES_AT_END)
    solved.reset();
#else
    // Held by a pointer without a destructor, so that nothing releases it at exit either.
    static const host::osm::SolvedRoute* kept = nullptr;
    // release() gives up ownership without running the destructor, while the static pointer keeps
    // the object reachable.
    kept = solved.release();
    (void)kept;
#endif
}

// A route process is short: memory it frees serves its next allocations rather than going back
// to the kernel, which would zero-fill every page again on its next first touch, a page fault
// each. Blocks up to 32 MiB come from the heap instead of mappings of their own (the open's
// assembled records and unpacked arrays were each mapped, filled and unmapped), the heap is never
// trimmed, and it grows by a MiB at a time, each made present at once (PresentHeap.h). The small
// blocks the route frees are kept for its next allocations of their size (RouteHeap.cpp).
void KeepFreedMemoryForTheRoute()
{
    KeepSmallBlocksOnThisThread();
#if defined(__GLIBC__)
    // 32 << 20 is 32 MiB. Setting any of these three values also turns off glibc's own adjustment
    // of the mapping threshold, so it stays where it is put.
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    // The heap's top would have to hold 1 GiB of free memory before any went back to the kernel.
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    mallopt(M_TOP_PAD, 1 << 20);
#endif
}
} // namespace

// Returns 0, 2 or 3. The target's existence is not tested here; that is left to the import, whose
// exceptions become exit code 3.
int RunImport(const Arguments& arguments)
{
    const Options options = ReadOptions(arguments, {{"--srs", true}});
    // Asked before the error, so --help wins over a mistake elsewhere on the line.
    if (options.help)
    {
        std::printf("%s", kImportUsage);
        return kOk;
    }
    if (!options.error.empty())
        return Usage(options.error, kImportUsage);
    if (options.positional.size() != 2)
        return Usage("import takes an OSM extract and the network file to create", kImportUsage);
    host::osm::ImportOptions importOptions;
    if (const auto srs = Named(options, "--srs"))
        importOptions.spatialReference = std::string(*srs);
    // Declared outside the try block and captured by reference below, so it outlives every call
    // the import makes to it.
    ImportProgressLine progress;
    importOptions.progress = [&progress](const host::osm::ImportProgress& p) { progress(p); };
    importOptions.temporaryFile = KeepTemporaryFile;
    // Installed before the import starts. Until the import names a file the flag is false, and a
    // signal just ends the program.
    RemoveTemporaryFileOnSignals();
    try
    {
        const host::osm::ImportSummary summary = host::osm::ImportOsmNetwork(
            std::string(options.positional[0]), std::string(options.positional[1]), importOptions);
        std::printf("imported %s into %s\n%s", std::string(options.positional[0]).c_str(),
                    std::string(options.positional[1]).c_str(),
                    host::osm::FormatSummary(summary).c_str());
        return kOk;
    }
    catch (const std::exception& e)
    {
        std::fprintf(stderr, "rovadel: %s\n", e.what());
        return kFailed;
    }
}

// Checks every option before the network is opened, so a mistyped command costs no solve and gives
// exit code 2. After that it solves, builds the directions, writes the files and prints, in that
// order.
int RunRoute(const Arguments& arguments)
{
    const Options options = ReadOptions(arguments, {{"--network", true},
                                                    {"--stops", true},
                                                    {"--tolerance", true},
                                                    {"--mode", true},
                                                    {"--lonlat", false},
                                                    {"--style", true},
                                                    {"--language", true},
                                                    {"--units", true},
                                                    {"--details", false},
                                                    {"--xml", true},
                                                    {"--output", true},
                                                    {"--json", true},
                                                    {"--streets", false},
                                                    {"--compact", false}});
    if (options.help)
    {
        std::printf("%s", kRouteUsage);
        return kOk;
    }
    if (!options.error.empty())
        return Usage(options.error, kRouteUsage);
    const auto network = Named(options, "--network");
    const auto stops = Named(options, "--stops");
    if (!options.positional.empty())
        return Usage("route takes no argument " + std::string(options.positional.front()) +
                         " (only options)",
                     kRouteUsage);
    if (!network || !stops)
        return Usage(!network ? "route needs --network" : "route needs --stops", kRouteUsage);
    host::osm::RouteOptions routeOptions;
    if (const auto tolerance = Named(options, "--tolerance"))
    {
        double value = 0.0;
        const auto [end, ec] =
            std::from_chars(tolerance->data(), tolerance->data() + tolerance->size(), value);
        // The whole text must be used up: "250m" stops at the m and is refused. The test for a
        // finite value catches "inf" and "nan", which from_chars accepts as numbers.
        if (ec != std::errc() || end != tolerance->data() + tolerance->size() ||
            !std::isfinite(value) || !(value > 0.0))
            return Usage("--tolerance takes a distance in metres above 0, not '" +
                             std::string(*tolerance) + "'",
                         kRouteUsage);
        routeOptions.toleranceMeters = value;
    }
    if (const auto mode = Named(options, "--mode"))
    {
        if (*mode != "drive" && *mode != "walk")
            return Usage("--mode is drive or walk, not '" + std::string(*mode) + "'", kRouteUsage);
        routeOptions.walking = *mode == "walk";
    }
    // Must be set before the stops are parsed, because the parser is told which kind of
    // coordinates to expect.
    routeOptions.lonLat = Named(options, "--lonlat").has_value();
    std::vector<host::osm::StopPoint> points;
    try
    {
        points = host::osm::ParseStops(*stops, routeOptions.lonLat);
    }
    catch (const std::exception& e)
    {
        return Usage(std::string("--stops: ") + e.what(), kRouteUsage);
    }
    directions::DirectionsOptions directions;
    // Taken from the route's own mode, so that the directions cannot be for another mode than the
    // solve.
    directions.walking = routeOptions.walking;
    directions.details = Named(options, "--details").has_value();
    if (const auto style = Named(options, "--style"))
        directions.style = std::string(*style);
    if (const auto language = Named(options, "--language"))
        directions.language = std::string(*language);
    if (const auto units = Named(options, "--units"))
    {
        if (*units != "mi" && *units != "km")
            return Usage("--units is mi or km, not '" + std::string(*units) + "'", kRouteUsage);
        directions.kilometres = *units == "km";
    }
    directions::RouteOutputs files;
    if (const auto output = Named(options, "--output"))
    {
        // A size of 5 is the bare ending ".gpkg" with no name before it.
        if (!output->ends_with(".gpkg") || output->size() == 5)
            return Usage("--output takes a GeoPackage file name ending in .gpkg, not '" +
                             std::string(*output) + "'",
                         kRouteUsage);
        files.geoPackage = std::string(*output);
    }
    if (const auto json = Named(options, "--json"))
    {
        // Unlike --xml, this option has no form that prints to standard output, so "-" is refused
        // and not taken as a file name.
        if (json->empty() || *json == "-")
            return Usage("--json takes a file name", kRouteUsage);
        files.json = std::string(*json);
    }
    if (files.Any() && (Named(options, "--streets") || Named(options, "--compact")))
        return Usage("--output and --json write the street directions, not --streets or "
                     "--compact",
                     kRouteUsage);
    // Comes after the checks and before the solve, so that the solve's allocations already follow
    // these settings and a refused command line never sets them.
    KeepFreedMemoryForTheRoute();
    try
    {
        // Solves without keeping the context and returns at once, as the street list needs no
        // directions.
        if (Named(options, "--streets"))
        {
            const host::osm::RouteReport report =
                host::osm::SolveRoute(std::string(*network), points, routeOptions);
            std::printf("%s", host::osm::FormatRoute(report).c_str());
            return kOk;
        }
        // On the heap so that LeaveToProcessEnd can take it over at the end; if something throws
        // before that, the unique_ptr releases it as usual.
        auto held = std::make_unique<const host::osm::SolvedRoute>(
            host::osm::SolveRouteWithContext(std::string(*network), points, routeOptions));
        const host::osm::SolvedRoute& solved = *held;
        directions::StreetAgentOutput output;
        if (const auto xml = Named(options, "--xml"))
            output.xmlFile = std::string(*xml);
        // Exactly one of the two is set below, and the printing decides by which one it is.
        std::optional<directions::DirectionsReport> compact;
        std::optional<directions::StreetAgentReport> report;
        {
            // The block ends the capture right after the directions are made, so its warnings
            // appear before the notices and do not include those from writing the files.
            const ConfigurationWarnings warnings;
            if (Named(options, "--compact"))
                compact = directions::CompactRouteDirections(solved, directions);
            else
                report = directions::StreetAgentRouteDirections(solved, directions, output);
        }
        // The engine writes the files on the same solve, from its agent's settings and the
        // options (the configuration's warnings were told above).
        const directions::RouteOutputsReport written =
            directions::WriteRouteOutputs(solved, directions, files);
        // A notice that both the agent and the writer give is told once. Compact directions need
        // no merging, since --compact is refused together with --output or --json.
        if (report)
            for (const std::string& notice : written.notices)
                if (std::find(report->notices.begin(), report->notices.end(), notice) ==
                    report->notices.end())
                    report->notices.push_back(notice);
        if (compact)
            PrintReport(*compact);
        else if (output.xmlFile == "-")
        {
            // The document is the only thing sent to standard output here, so it can be piped into
            // another program.
            PrintNotices(*report);
            std::printf("%s", report->xml.c_str());
        }
        else
            PrintReport(*report);
        // Goes to standard error so that it does not mix with directions or XML on standard
        // output.
        for (const std::string& line : written.written)
            std::fprintf(stderr, "rovadel: %s\n", line.c_str());
        // Nothing may use solved after this, since a build that releases at the end destroys the
        // object here.
        LeaveToProcessEnd(std::move(held));
        return kOk;
    }
    catch (const directions::UnknownStyleError& e)
    {
        // An unknown style is a fault of the command line, hence the usage text and exit code 2.
        // Handlers are tried in order, so this one has to stand before the general one.
        return Usage(std::string("--style: ") + e.what(), kRouteUsage);
    }
    catch (const std::exception& e)
    {
        std::fprintf(stderr, "rovadel: %s\n", e.what());
        return kFailed;
    }
}
} // namespace rovadel::tool
