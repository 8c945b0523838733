/*
 * Turns a solved route into text lines of compact directions. CompactRouteDirections opens a
 * session, readies the output settings on the session's core and then lets GeneratePaths call back
 * with a path and its directions. The callback builds the COM compact directions, and
 * AppendCompactLines reads them back through the client interfaces into the report. The settings
 * must be ready before the paths are generated, because the callback uses them by reference. A
 * failed build or direction read is thrown as a DirectionsError.
 */
#include "agents/CompactRouteDirections.h"

#include "agents/CompactResultBuilding.h"
#include "com/IRVCompactStreetDirections.h"
#include "com/NameTables.h"
#include "platform/com/AutomationOwners.h"
#include "platform/win/Crt.h"

#include <cstdio>
#include <string>

namespace rovadel::directions
{
namespace
{
using rovadel::crt::Utf16ToUtf8;

[[noreturn]] void Fail(const std::string& what, HRESULT hr)
{
    char code[16];
    // Eight padded hex digits, so E_NOINTERFACE ends the message with "(0x80004002)"; with the
    // terminator that is 11 of the 16 characters.
    std::snprintf(code, sizeof code, "0x%08X", static_cast<unsigned>(hr));
    throw DirectionsError(what + " (" + code + ")");
}

std::string Amounts(double length, double minutes, const char* units)
{
    char text[96];
    // A length of 1.5, a time of 3 and "km" give "1.50 km, 3.0 min".
    std::snprintf(text, sizeof text, "%.2f %s, %.1f min", length, units, minutes);
    return text;
}

// The route's lines as a client reads them from its compact directions.
void AppendCompactLines(IRVCompactStreetDirections& route,
                        const char* units,
                        std::vector<std::string>& lines)
{
    ComPtr<IRVCompactStreetDirectionSummary> summary;
    double length = 0.0;
    double time = 0.0;
    double drive = 0.0;
    // The total is optional: without a summary, or when one of its three values cannot be read,
    // the line is left out and the directions still follow.
    if (route.get_Summary(summary.Put()) == S_OK && summary &&
        SUCCEEDED(summary->get_TotalLength(&length)) && SUCCEEDED(summary->get_TotalTime(&time)) &&
        SUCCEEDED(summary->get_TotalDriveTime(&drive)))
    {
        char driving[48];
        std::snprintf(driving, sizeof driving, ", driving %.1f min", drive);
        lines.push_back("Total: " + Amounts(length, time, units) + driving);
    }
    std::int32_t count = 0;
    if (FAILED(route.get_DirectionCount(&count)))
        throw DirectionsError("the compact directions cannot be read");
    for (std::int32_t i = 0; i < count; ++i)
    {
        ComPtr<IRVCompactStreetDirection> direction;
        com::BstrOwner text;
        com::BstrOwner geometry;
        std::int32_t type = 0;
        HRESULT hr = route.get_Direction(i, direction.Put());
        // The getters form a chain: each runs only while hr is a success, so hr keeps the first
        // failure and direction is not used unless it was fetched.
        if (SUCCEEDED(hr))
            hr = direction->get_Text(text.Put());
        if (SUCCEEDED(hr))
            hr = direction->get_CompressedGeometry(geometry.Put());
        if (SUCCEEDED(hr))
            hr = direction->get_Length(&length);
        if (SUCCEEDED(hr))
            hr = direction->get_Time(&time);
        if (SUCCEEDED(hr))
            hr = direction->get_ManeuverType(&type);
        if (FAILED(hr))
            Fail("the compact direction " + std::to_string(i + 1) + " cannot be read", hr);
        lines.push_back(std::to_string(i + 1) + ". " + Utf16ToUtf8(std::u16string(text.View())) +
                        " (" + Amounts(length, time, units) + ", " +
                        Utf16ToUtf8(com::ManeuverTypeName(type)) + ")");
        // The geometry gets an unnumbered line of its own, so a direction adds two lines to the
        // report.
        lines.push_back("   " + Utf16ToUtf8(std::u16string(geometry.View())));
    }
}
} // namespace

DirectionsReport CompactRouteDirections(const host::osm::SolvedRoute& solved,
                                        const DirectionsOptions& options)
{
    DirectionsSession session = OpenDirectionsSession(solved, options);
    CDirAgentCore& core = *session.core;
    SCompactOutputSettings settings;
    HRESULT hr = ReadElementGeometryMode(core, settings);
    if (SUCCEEDED(hr))
        hr = PrepareCompactOutputSettings(core, settings);
    if (FAILED(hr))
        Fail("the compact output settings cannot be prepared", hr);
    DirectionsReport report;
    report.notices = session.notices;
    // Only the label is chosen here; the amounts are printed as the directions give them.
    const char* units = options.kilometres ? "km" : "mi";
    // Lines of several paths follow one another in report.lines, and the numbering starts again at
    // 1 for each, since AppendCompactLines counts by direction index.
    GeneratePaths(session,
                  [&](CPathI& path, CDirectionsI& directions)
                  {
                      ComPtr<IRVCompactStreetDirectionsImpl> built;
                      const HRESULT status =
                          BuildCompactRouteDirections(settings, core, path, directions, built.Put());
                      if (FAILED(status))
                          Fail("the compact directions cannot be built", status);
                      auto route = built.As<IRVCompactStreetDirections>();
                      // As yields a pointer without a code, so E_NOINTERFACE is supplied for the
                      // message.
                      if (!route)
                          Fail("the compact directions cannot be read", E_NOINTERFACE);
                      AppendCompactLines(*route, units, report.lines);
                  });
    return report;
}
} // namespace rovadel::directions
