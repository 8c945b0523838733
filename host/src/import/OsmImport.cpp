#include "host/import/OsmImport.h"

#include "host/geodatabase/GeoPackage.h"
#include "host/geodatabase/Workspace.h"
#include "host/network/NetworkStore.h"
#include "import/OsmNetworkBuilder.h"
#include "import/OsmReader.h"
#include "platform/com/ComPtr.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <sstream>

namespace rovadel::host::osm
{
namespace
{
std::string HResultText(HRESULT hr)
{
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(hr));
    return text;
}

// "construction 12, proposed 3": the most frequent first, then by name; "none" for none.
std::string Counts(const std::map<std::string, std::int64_t>& counts)
{
    std::vector<std::pair<std::string, std::int64_t>> sorted(counts.begin(), counts.end());
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const auto& a, const auto& b) { return a.second > b.second; });
    std::string text;
    for (const auto& [what, count] : sorted)
        text += (text.empty() ? "" : ", ") + what + " " + std::to_string(count);
    return text.empty() ? "none" : text;
}
} // namespace

std::string FormatSummary(const ImportSummary& s)
{
    std::ostringstream out;
    out << "read: " << s.nodes << " nodes, " << s.ways << " ways, " << s.relations << " relations\n"
        << "roads and walkways: " << s.roadWays << " ways\n"
        << "edges: " << s.edges << " (" << s.namedEdges << " named, " << s.oneWayEdges
        << " one-way, " << s.walkwayEdges << " closed to cars, " << s.noWalkingEdges
        << " closed to walkers)\n"
        << "signposts: " << s.signposts << "\n"
        << "turn restrictions: " << s.restrictions << " (" << s.turns << " turns)\n"
        << "skipped: " << s.badNodes << " nodes without a valid location, " << s.missingNodeRefs
        << " missing node references, " << s.unusableWays
        << " ways without two usable nodes, " << s.unusableRestrictions
        << " unusable restrictions\n"
        << "skipped highway values: " << Counts(s.skippedHighways) << "\n"
        << "unusable restrictions: " << Counts(s.unusableRestrictionReasons) << "\n"
        << "spatial reference: " << s.spatialReference << "\n";
    return out.str();
}

NetworkDescription
BuildOsmNetwork(const std::string& osmPath, const ImportOptions& options, ImportSummary& summary)
{
    const OsmExtract extract = ReadOsmExtract(osmPath);
    return BuildNetworkDescription(extract, options, summary);
}

ImportSummary ImportOsmNetwork(const std::string& osmPath,
                               const std::string& gpkgPath,
                               const ImportOptions& options)
{
    ImportSummary summary;
    const NetworkDescription network = BuildOsmNetwork(osmPath, options, summary);
    ComPtr<IWorkspace> workspace;
    HRESULT hr = CreateGeoPackageWorkspace(gpkgPath, workspace.Put());
    if (hr == GDB_E_EXISTS)
        throw ImportError("cannot create the network " + gpkgPath + ": a file is there already");
    if (FAILED(hr))
        throw ImportError("cannot create the network " + gpkgPath + " (" + HResultText(hr) + ")");
    hr = WriteNetworkDataset(workspace.Get(), network);
    if (FAILED(hr))
    {
        const std::string message = LastNetworkError();
        // The file was made for this import: a half-written network is of no use to anyone.
        workspace = ComPtr<IWorkspace>();
        std::error_code ec;
        if (!gpkgPath.starts_with("/vsi"))
            std::filesystem::remove(gpkgPath, ec);
        throw ImportError("cannot write the network " + gpkgPath + ": " +
                          (message.empty() ? HResultText(hr) : message));
    }
    return summary;
}
} // namespace rovadel::host::osm
