#include "NetworkCommands.h"

#include "host/import/NetworkRoute.h"
#include "host/import/OsmImport.h"

#include <charconv>
#include <cstdio>
#include <optional>
#include <string>

namespace rovadel::tool
{
namespace
{
constexpr int kOk = 0;
constexpr int kUsage = 2;
constexpr int kFailed = 3;

// Options as "--name value" pairs and the positional arguments; error names a bad option.
struct Options
{
    std::vector<std::pair<std::string_view, std::string_view>> named;
    std::vector<std::string_view> positional;
    std::string error;
};

Options ReadOptions(const Arguments& arguments, std::initializer_list<std::string_view> known)
{
    Options options;
    for (std::size_t i = 0; i < arguments.size(); ++i)
    {
        const std::string_view a = arguments[i];
        if (!a.starts_with("--"))
        {
            options.positional.push_back(a);
            continue;
        }
        bool isKnown = false;
        for (const std::string_view k : known)
            isKnown = isKnown || k == a;
        if (!isKnown)
        {
            options.error = "unknown option " + std::string(a);
            return options;
        }
        if (i + 1 >= arguments.size())
        {
            options.error = std::string(a) + " needs a value";
            return options;
        }
        options.named.emplace_back(a, arguments[++i]);
    }
    return options;
}

std::optional<std::string_view> Named(const Options& options, std::string_view name)
{
    for (const auto& [k, v] : options.named)
        if (k == name)
            return v;
    return std::nullopt;
}

int Usage(const std::string& message, const char* usage)
{
    std::fprintf(stderr, "rovadel: %s\nusage: %s\n", message.c_str(), usage);
    return kUsage;
}
} // namespace

int RunImport(const Arguments& arguments)
{
    static const char* const usage = "rovadel import OSM-FILE NETWORK-FILE [--srs DEFINITION]";
    const Options options = ReadOptions(arguments, {"--srs"});
    if (!options.error.empty())
        return Usage(options.error, usage);
    if (options.positional.size() != 2)
        return Usage("import takes an OSM extract and the network file to create", usage);
    host::osm::ImportOptions importOptions;
    if (const auto srs = Named(options, "--srs"))
        importOptions.spatialReference = std::string(*srs);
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

int RunRoute(const Arguments& arguments)
{
    static const char* const usage =
        "rovadel route --network FILE --stops \"x,y;x,y[;...]\" [--tolerance METRES] "
        "[--mode drive|walk]";
    const Options options =
        ReadOptions(arguments, {"--network", "--stops", "--tolerance", "--mode"});
    if (!options.error.empty())
        return Usage(options.error, usage);
    const auto network = Named(options, "--network");
    const auto stops = Named(options, "--stops");
    if (!network || !stops || !options.positional.empty())
        return Usage("route takes --network and --stops", usage);
    host::osm::RouteOptions routeOptions;
    if (const auto tolerance = Named(options, "--tolerance"))
    {
        double value = 0.0;
        const auto [end, ec] =
            std::from_chars(tolerance->data(), tolerance->data() + tolerance->size(), value);
        if (ec != std::errc() || end != tolerance->data() + tolerance->size() || !(value >= 0.0))
            return Usage("--tolerance takes a distance in metres", usage);
        routeOptions.toleranceMeters = value;
    }
    if (const auto mode = Named(options, "--mode"))
    {
        if (*mode != "drive" && *mode != "walk")
            return Usage("--mode is drive or walk", usage);
        routeOptions.walking = *mode == "walk";
    }
    try
    {
        const auto points = host::osm::ParseStops(*stops);
        const host::osm::RouteReport report =
            host::osm::SolveRoute(std::string(*network), points, routeOptions);
        std::printf("%s", host::osm::FormatRoute(report).c_str());
        return kOk;
    }
    catch (const std::exception& e)
    {
        std::fprintf(stderr, "rovadel: %s\n", e.what());
        return kFailed;
    }
}
} // namespace rovadel::tool
