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

// What a failure code means, for the messages; the code itself for one without a text here.
std::string Describe(HRESULT hr)
{
    switch (hr)
    {
    case E_ACCESSDENIED:
        return "permission denied";
    case E_OUTOFMEMORY:
        return "out of memory";
    case E_INVALIDARG:
        return "the path or the data is not valid";
    default:
        return "error " + HResultText(hr);
    }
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
        << "roads and walkways: " << s.roadWays << " ways (" << s.pedestrianAreas
        << " pedestrian areas, walked along their outline)\n"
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
    const OsmExtract extract = ReadOsmExtract(osmPath, options.progress);
    return BuildNetworkDescription(extract, options, summary);
}

ImportSummary ImportOsmNetwork(const std::string& osmPath,
                               const std::string& gpkgPath,
                               const ImportOptions& options)
{
    // Where the network cannot be made is known before the extract is read.
    std::error_code ec;
    if (!gpkgPath.starts_with("/vsi"))
    {
        const std::filesystem::path folder = std::filesystem::path(gpkgPath).parent_path();
        if (!folder.empty() && !std::filesystem::is_directory(folder, ec))
            throw ImportError("cannot create the network " + gpkgPath + ": the folder " +
                              folder.string() + " does not exist");
        if (std::filesystem::exists(gpkgPath, ec))
            throw ImportError("cannot create the network " + gpkgPath +
                              ": a file is there already");
    }
    ImportSummary summary;
    const NetworkDescription network = BuildOsmNetwork(osmPath, options, summary);
    ComPtr<IWorkspace> workspace;
    HRESULT hr = CreateGeoPackageWorkspace(gpkgPath, workspace.Put());
    if (hr == GDB_E_EXISTS)
        throw ImportError("cannot create the network " + gpkgPath + ": a file is there already");
    if (FAILED(hr))
        throw ImportError("cannot create the network " + gpkgPath + ": " + Describe(hr));
    if (options.progress)
        options.progress({"writing", summary.edges, false});
    hr = WriteNetworkDataset(workspace.Get(), network);
    if (options.progress && SUCCEEDED(hr))
        options.progress({"writing", summary.edges, true});
    if (FAILED(hr))
    {
        const std::string message = LastNetworkError();
        // The file was made for this import: a half-written network is of no use to anyone.
        workspace = ComPtr<IWorkspace>();
        if (!gpkgPath.starts_with("/vsi"))
            std::filesystem::remove(gpkgPath, ec);
        throw ImportError("cannot write the network " + gpkgPath + ": " +
                          (message.empty() ? Describe(hr) : message));
    }
    return summary;
}
} // namespace rovadel::host::osm
