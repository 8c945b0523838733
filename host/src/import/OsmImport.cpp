#include "host/import/OsmImport.h"

#include "gdal/GdalPart.h"
#include "host/geodatabase/GeoPackage.h"
#include "host/geodatabase/Workspace.h"
#include "host/network/NetworkStore.h"
#include "import/GdalExtras.h"
#include "import/OsmNetworkBuilder.h"
#include "import/OsmPart.h"
#include "platform/com/ComPtr.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sstream>
#include <unistd.h>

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

// Keeps GDAL's error messages while it lives, instead of GDAL printing them: the calls that fail
// say so through their results, and the first message completes the message of the failure. A
// failure that only GDAL reports (closing a file) is found through Failed. Loads GDAL, which
// writing a network needs.
class GdalMessages
{
  public:
    GdalMessages() : m_gdal(detail::Gdal()), m_token(m_gdal.keepMessages(&GdalMessages::Keep, this))
    {
    }
    ~GdalMessages() { m_gdal.stopKeepingMessages(m_token); }
    GdalMessages(const GdalMessages&) = delete;
    GdalMessages& operator=(const GdalMessages&) = delete;

    bool Failed() const { return m_failed; }
    const std::string& First() const { return m_first; }

  private:
    static void Keep(void* user, bool failure, const char* message)
    {
        auto* self = static_cast<GdalMessages*>(user);
        if (self == nullptr || !failure)
            return;
        if (!self->m_failed && message != nullptr)
        {
            try
            {
                self->m_first = message;
            }
            catch (...)
            {
                // Called from inside GDAL: nothing may escape.
            }
        }
        self->m_failed = true;
    }

    const detail::GdalPart& m_gdal;
    void* m_token;
    bool m_failed = false;
    std::string m_first;
};

// The file a network is written into before it is renamed to path: beside it, so that the rename
// stays within one file system, and named after it and this process.
std::string TemporaryPathFor(const std::string& path)
{
    std::error_code ec;
    const std::string base = path + ".importing-" + std::to_string(::getpid());
    std::string candidate = base;
    for (int n = 2; std::filesystem::exists(candidate, ec) || std::filesystem::is_symlink(candidate, ec); ++n)
        candidate = base + "-" + std::to_string(n);
    return candidate;
}

// Removes a GeoPackage written under path and the files SQLite keeps beside it.
void RemoveGeoPackage(const std::string& path)
{
    for (const char* suffix : {"", "-journal", "-wal", "-shm"})
        ::unlink((path + suffix).c_str());
}

// Renames from to to unless something is at to already; false with errno EEXIST then.
bool RenameNoReplace(const std::string& from, const std::string& to)
{
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS)
        return false;
    // A file system that cannot rename without replacing: a link fails where a file is.
    if (::link(from.c_str(), to.c_str()) == 0)
    {
        ::unlink(from.c_str());
        return true;
    }
    return false;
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
        << "duplicate nodes: " << s.duplicateNodes << " (a node listed again, kept once)\n"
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
    const OsmExtract extract = Osm().readExtract(osmPath, options.progress);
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
    const bool inFile = !gpkgPath.starts_with("/vsi");
    const std::string writePath = inFile ? TemporaryPathFor(gpkgPath) : gpkgPath;
    // Whatever goes wrong from here, the file written for this import goes again.
    struct Cleanup
    {
        const std::string& path;
        const ImportOptions& options;
        bool inFile;
        bool armed = true;
        ~Cleanup()
        {
            if (armed && inFile)
                RemoveGeoPackage(path);
            if (inFile && options.temporaryFile)
                options.temporaryFile(std::string());
        }
    } cleanup{writePath, options, inFile};
    if (inFile && options.temporaryFile)
        options.temporaryFile(writePath);
    auto fail = [&](const std::string& what, const std::string& message, const GdalMessages& gdal)
    {
        std::string text = message;
        if (!gdal.First().empty() && text.find(gdal.First()) == std::string::npos)
            text += (text.empty() ? "" : ": ") + gdal.First();
        throw ImportError(what + gpkgPath + ": " + text);
    };
    {
        const GdalMessages gdal;
        {
            ComPtr<IWorkspace> workspace;
            HRESULT hr = CreateGeoPackageWorkspace(writePath, workspace.Put());
            if (hr == GDB_E_EXISTS)
                throw ImportError("cannot create the network " + gpkgPath +
                                  ": a file is there already");
            if (FAILED(hr))
                fail("cannot create the network ", Describe(hr), gdal);
            if (options.progress)
                options.progress({"writing", summary.edges, false});
            hr = WriteNetworkDataset(workspace.Get(), network);
            if (FAILED(hr))
            {
                const std::string message = LastNetworkError();
                fail("cannot write the network ", message.empty() ? Describe(hr) : message, gdal);
            }
        }
        // Closing the file writes what GDAL kept back; a failure there is only GDAL's to tell.
        if (gdal.Failed())
            fail("cannot write the network ", "", gdal);
    }
    // What no reader of the network needs, whose schema every open would parse.
    if (inFile)
        if (const std::string why = DropGdalExtras(writePath); !why.empty())
            throw ImportError("cannot write the network " + gpkgPath + ": " + why);
    if (inFile && !RenameNoReplace(writePath, gpkgPath))
    {
        if (errno == EEXIST)
            throw ImportError("cannot create the network " + gpkgPath +
                              ": a file is there already");
        throw ImportError("cannot create the network " + gpkgPath + ": " + std::strerror(errno));
    }
    cleanup.armed = false;
    if (options.progress)
        options.progress({"writing", summary.edges, true});
    return summary;
}
} // namespace rovadel::host::osm
