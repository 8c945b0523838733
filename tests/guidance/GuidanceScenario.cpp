#include "GuidanceScenario.h"

#include "com/NameTables.h"
#include "host/import/NetworkRoute.h"
#include "host/import/OsmImport.h"
#include "support/import/DrawnExtract.h"
#include "support/platform/TempFolder.h"

#include <sstream>

namespace rovadel::test
{
namespace
{
constexpr std::string_view kTypePrefix = "tovuDMT";

struct SExpectedItem
{
    std::vector<std::string> types;
    bool checkStreet = false;
    std::string street;
    int exit = -1;
    std::string toward;
    std::string words;
    std::string source;
};

std::string_view Trim(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\n'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\n'))
        text.remove_suffix(1);
    return text;
}

// The text between the quote at text[at] and the next one; at moves past the closing quote.
std::string Quoted(std::string_view text, std::size_t& at)
{
    const std::size_t end = text.find('\'', at + 1);
    if (end == std::string_view::npos)
        throw std::invalid_argument("an unclosed quote in " + std::string(text));
    std::string quoted(text.substr(at + 1, end - at - 1));
    at = end + 1;
    return quoted;
}

std::vector<SExpectedItem> ParseExpected(std::string_view text)
{
    std::vector<SExpectedItem> items;
    while (!Trim(text).empty())
    {
        std::size_t end = 0;
        // A ";" inside quotes does not end the item.
        for (bool quoted = false; end < text.size() && (quoted || text[end] != ';'); ++end)
            quoted = text[end] == '\'' ? !quoted : quoted;
        const std::string_view part = Trim(text.substr(0, end));
        text = end < text.size() ? text.substr(end + 1) : std::string_view();
        if (part.empty())
            continue;
        SExpectedItem item;
        item.source = std::string(part);
        std::size_t at = part.find_first_of(" ");
        const std::string_view types = part.substr(0, at);
        for (std::size_t start = 0; start <= types.size();)
        {
            const std::size_t bar = types.find('|', start);
            item.types.emplace_back(
                types.substr(start, bar == std::string_view::npos ? bar : bar - start));
            if (bar == std::string_view::npos)
                break;
            start = bar + 1;
        }
        while (at != std::string_view::npos && at < part.size())
        {
            const char c = part[at];
            if (c == ' ')
                ++at;
            else if (c == '\'')
            {
                item.checkStreet = true;
                item.street = Quoted(part, at);
            }
            else if (c == '#')
            {
                std::size_t digits = at + 1;
                while (digits < part.size() && part[digits] >= '0' && part[digits] <= '9')
                    ++digits;
                item.exit = std::stoi(std::string(part.substr(at + 1, digits - at - 1)));
                at = digits;
            }
            else if (c == '>' && at + 1 < part.size() && part[at + 1] == '\'')
            {
                ++at;
                item.toward = Quoted(part, at);
            }
            else if (c == '~' && at + 1 < part.size() && part[at + 1] == '\'')
            {
                ++at;
                item.words = Quoted(part, at);
            }
            else
                throw std::invalid_argument("cannot read the expected item " + item.source);
        }
        items.push_back(std::move(item));
    }
    return items;
}

std::string ShortType(const std::string& type)
{
    return type.rfind(kTypePrefix, 0) == 0 ? type.substr(kTypePrefix.size()) : type;
}

// The exit number a roundabout's text says, 0 when it says none.
int ExitNumber(const std::string& text)
{
    static const char* const kOrdinals[] = {"first", "second", "third", "fourth", "fifth",
                                            "sixth", "seventh", "eighth", "ninth", "tenth"};
    for (int k = 0; k < 10; ++k)
        if (text.find(std::string(" ") + kOrdinals[k] + " ") != std::string::npos)
            return k + 1;
    return 0;
}

std::string Mismatch(const SExpectedItem& expected, const directions::DirectionsItem& actual)
{
    const std::string type = ShortType(actual.type);
    bool typeMatches = false;
    for (const std::string& t : expected.types)
        typeMatches = typeMatches || t == type;
    if (!typeMatches)
        return "the type is " + type;
    // Items without a street string (departures) say the street in their text.
    if (expected.checkStreet &&
        (actual.street.empty() ? !expected.street.empty() &&
                                     actual.text.find(expected.street) == std::string::npos
                               : expected.street != actual.street))
        return "the street is '" + actual.street + "'";
    if (expected.exit >= 0 && ExitNumber(actual.text) != expected.exit)
        return "the exit is " + std::to_string(ExitNumber(actual.text));
    if (!expected.toward.empty() &&
        (actual.toward + " " + actual.branch + " " + actual.text).find(expected.toward) ==
            std::string::npos)
        return "no signpost says " + expected.toward;
    if (!expected.words.empty() && actual.text.find(expected.words) == std::string::npos)
        return "the text does not say " + expected.words;
    return {};
}
} // namespace

std::string DescribeItem(const directions::DirectionsItem& item)
{
    std::string line = ShortType(item.type);
    if (!item.street.empty())
        line += " '" + item.street + "'";
    if (const int exit = ExitNumber(item.text); exit != 0 && ShortType(item.type) == "Roundabout")
        line += " #" + std::to_string(exit);
    if (!item.toward.empty())
        line += " >'" + item.toward + "'";
    std::ostringstream measures;
    measures.precision(0);
    measures << std::fixed << item.turnAngle << " deg, at " << item.cumulative * 1000.0 << " m";
    return line + "    \"" + item.text + "\" (" + measures.str() + ")";
}

ScenarioOutcome RunScenario(const Scenario& scenario)
{
    ScenarioOutcome outcome;
    try
    {
        const TempFolder folder;
        DrawnExtract extract(scenario.map, scenario.cell);
        for (const auto& [nodes, tags] : scenario.ways)
            extract.Way(nodes, tags);
        for (const auto& [node, tags] : scenario.nodeTags)
            extract.NodeTags(node, tags);
        for (const Scenario::SRestriction& r : scenario.restrictions)
            extract.Restriction(r.from, r.via, r.to, r.kind);
        const std::string osm = extract.WriteOsm(folder.Path() / "extract.osm");
        const std::string network = (folder.Path() / "network.gpkg").string();
        host::osm::ImportOsmNetwork(osm, network, {});

        std::vector<host::osm::StopPoint> stops;
        for (const std::string& place : scenario.stops)
            stops.push_back(extract.At(place));
        host::osm::RouteOptions routeOptions;
        routeOptions.lonLat = true;
        routeOptions.walking = scenario.walk;
        const host::osm::SolvedRoute solved =
            host::osm::SolveRouteWithContext(network, stops, routeOptions);
        directions::DirectionsOptions options;
        options.walking = scenario.walk;
        options.language = scenario.language;
        options.kilometres = true;
        directions::DirectionsSession session = directions::OpenDirectionsSession(solved, options);
        // The complete texts, so that each item's street and signpost strings are there to read.
        session.core->SetOutputType(tovuDOTCompleteNoEvents);
        const directions::DirectionsReport report =
            directions::GenerateDirections(session, solved, options);
        for (const directions::DirectionsItem& item : report.items)
            outcome.lines.push_back(DescribeItem(item));

        const std::vector<SExpectedItem> expected = ParseExpected(scenario.expected);
        std::ostringstream why;
        if (expected.size() != report.items.size())
            why << expected.size() << " items expected, " << report.items.size() << " said";
        for (std::size_t k = 0; k < expected.size() && k < report.items.size(); ++k)
            if (const std::string mismatch = Mismatch(expected[k], report.items[k]);
                !mismatch.empty())
            {
                why << (why.tellp() > 0 ? "; " : "") << "item " << k + 1 << " ("
                    << expected[k].source << "): " << mismatch;
                break;
            }
        outcome.message = why.str();
        outcome.passed = outcome.message.empty();
    }
    catch (const std::exception& e)
    {
        outcome.message = std::string("failed: ") + e.what();
    }
    return outcome;
}
} // namespace rovadel::test
