// The rovadel program run as a user runs it, its output and exit code read back: help for each
// command, usage errors, an import of the access extract and routes on it, and the registration
// of the library's classes in a registry store.

#include "com/ClassIds.h"
#include "platform/com/ClassFactory.h"
#include "platform/qm/RegString.h"
#include "platform/win/Crt.h"
#include "platform/win/Module.h"
#include "platform/win/Registry.h"
#include "support/com/ParsedXml.h"
#include "support/network/GeoPackageSql.h"
#include "support/platform/TempFolder.h"

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <dlfcn.h>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace
{
struct Outcome
{
    int code = -1;
    std::string out;
    std::string err;
};

std::string ReadFile(const std::filesystem::path& path)
{
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

class CommandLine : public ::testing::Test
{
  protected:
    // Runs rovadel with the arguments (a shell text), standard input empty and both outputs in
    // files (so neither is a terminal), after the shell text before (limits, variables).
    Outcome Rovadel(const std::string& arguments, const std::string& before = {}) const
    {
        const auto out = m_folder.Path() / "out.txt";
        const auto err = m_folder.Path() / "err.txt";
        const std::string command = before + "exec '" + ROVADEL_CLI + "' " + arguments +
                                    " </dev/null >'" + out.string() + "' 2>'" + err.string() + "'";
        const int status = std::system(command.c_str());
        Outcome run;
        run.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        run.out = ReadFile(out);
        run.err = ReadFile(err);
        return run;
    }

    // The access extract imported in the UTM zone the import chooses.
    std::string ProjectedNetwork() const
    {
        const std::string path = (m_folder.Path() / "access.gpkg").string();
        if (!std::filesystem::exists(path))
        {
            const Outcome run =
                Rovadel(std::string("import '") + ROVADEL_CLI_DATA + "/access.osm' '" + path + "'");
            EXPECT_EQ(run.code, 0) << run.err;
        }
        return path;
    }

    rovadel::test::TempFolder m_folder;
};

TEST_F(CommandLine, HelpOfEachCommandListsItsOptionsAndWhatTheCoordinatesAre)
{
    struct Case
    {
        const char* arguments;
        std::vector<const char*> texts;
    };
    const Case cases[] = {
        {"--help", {"import", "route", "rovadel route --help", "Exit codes"}},
        {"import --help", {"usage: rovadel import OSM-FILE NETWORK-FILE", "--srs", "UTM zone"}},
        {"route --help",
         {"usage: rovadel route", "--network", "--stops", "--lonlat", "--tolerance", "--mode",
          "longitude,latitude", "metres east,north"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.arguments);
        const Outcome run = Rovadel(c.arguments);
        EXPECT_EQ(run.code, 0);
        EXPECT_EQ(run.err, "");
        for (const char* text : c.texts)
            EXPECT_NE(run.out.find(text), std::string::npos) << text << " missing in\n" << run.out;
    }
}

TEST_F(CommandLine, UsageErrorsExitWithTwoAndSayWhatIsWrong)
{
    struct Case
    {
        const char* arguments;
        const char* message;
    };
    const Case cases[] = {
        {"route --network n.gpkg --stops '1,2'", "--stops: a route needs at least two stops"},
        {"route --network n.gpkg --stops '1,2;x,4'", "--stops: the stop 'x,4' is not of the form"},
        {"route --network n.gpkg --stops '1,2;3,4' --stops '1,2;3,4'", "--stops is given twice"},
        {"route --network n.gpkg --stops '1e308,5;1,1'",
         "--stops: the stop '1e308,5' lies beyond any network (coordinates are within 1e10 of 0)"},
        {"route --network n.gpkg --stops '1e308,5;1,1' --lonlat",
         "--stops: the stop '1e308,5' is no longitude,latitude (longitude -180 to 180, latitude "
         "-90 to 90)"},
        {"route --network n.gpkg --stops '1,2;3,4' --tolerance 0",
         "--tolerance takes a distance in metres above 0, not '0'"},
        {"route --network n.gpkg --stops '1,2;3,4' --tolerance -5",
         "--tolerance takes a distance in metres above 0, not '-5'"},
        {"route --network n.gpkg --stops '1,2;3,4' --mode fly", "--mode is drive or walk"},
        {"route --network n.gpkg --stops '1,2;3,4' --units ft", "--units is mi or km, not 'ft'"},
        {"route --stops '1,2;3,4'", "route needs --network"},
        {"route --network n.gpkg --stops '1,2;3,4' --lonlat --lonlat", "--lonlat is given twice"},
        {"route --network n.gpkg --stops '1,2;3,4' --speed 3", "unknown option --speed"},
        {"import only-one.osm", "import takes an OSM extract and the network file"},
        {"import a.osm b.gpkg --srs", "--srs needs a value"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.arguments);
        const Outcome run = Rovadel(c.arguments);
        EXPECT_EQ(run.code, 2);
        EXPECT_NE(run.err.find(std::string("rovadel: ") + c.message), std::string::npos) << run.err;
        EXPECT_NE(run.err.find("usage: rovadel"), std::string::npos);
    }
}

TEST_F(CommandLine, ImportIntoAMissingFolderSaysSo)
{
    const std::string missing = (m_folder.Path() / "no-such-folder" / "n.gpkg").string();
    const Outcome run =
        Rovadel(std::string("import '") + ROVADEL_CLI_DATA + "/access.osm' '" + missing + "'");
    EXPECT_EQ(run.code, 3);
    EXPECT_NE(run.err.find("the folder " + (m_folder.Path() / "no-such-folder").string() +
                           " does not exist"),
              std::string::npos)
        << run.err;
    EXPECT_EQ(run.err.find("0x"), std::string::npos) << run.err;
}

// An import ended by a signal while it writes used to leave a GeoPackage of 50 MB and its journal
// at the target, which route refused and a new import would not overwrite.
TEST_F(CommandLine, ImportEndedByASignalWhileWritingLeavesNoFile)
{
    for (const int signal : {SIGTERM, SIGINT})
    {
        SCOPED_TRACE(signal == SIGTERM ? "SIGTERM" : "SIGINT");
        const auto folder = m_folder.Path() / ("ended-" + std::to_string(signal));
        std::filesystem::create_directory(folder);
        const std::string network = (folder / "andorra.gpkg").string();
        const std::string extract = std::string(ROVADEL_CLI_DATA) + "/andorra.osm.pbf";
        const int watch = inotify_init1(IN_CLOEXEC);
        ASSERT_GE(watch, 0);
        ASSERT_GE(inotify_add_watch(watch, folder.c_str(), IN_CREATE), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0)
        {
            const int null = open("/dev/null", O_RDWR);
            dup2(null, 0);
            dup2(null, 1);
            dup2(null, 2);
            execl(ROVADEL_CLI, "rovadel", "import", extract.c_str(), network.c_str(), nullptr);
            _exit(127);
        }
        // The import creates nothing in the folder before the file it writes the network into:
        // the child is stopped there, so that the signal comes while it writes.
        pollfd ready{watch, POLLIN, 0};
        ASSERT_EQ(poll(&ready, 1, 120000), 1);
        kill(child, SIGSTOP);
        close(watch);
        std::vector<std::string> written;
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            written.push_back(entry.path().filename().string());
        EXPECT_THAT(written, testing::Contains(testing::StartsWith("andorra.gpkg.importing-")));
        kill(child, signal);
        kill(child, SIGCONT);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << status;
        EXPECT_TRUE(std::filesystem::is_empty(folder));
        // The network can then be imported there.
        const Outcome again = Rovadel("import '" + extract + "' '" + network + "'");
        EXPECT_EQ(again.code, 0) << again.err;
    }
}

// A disk that fills up while the network is written (here a file size limit of 1 MB) gives one
// message that says what GDAL found, not GDAL's own "ERROR 1" lines before it, and leaves no file.
TEST_F(CommandLine, ImportOntoAFullDiskSaysSoOnceAndLeavesNoFile)
{
    const auto folder = m_folder.Path() / "full";
    std::filesystem::create_directory(folder);
    const std::string network = (folder / "andorra.gpkg").string();
    const auto err = m_folder.Path() / "full-err.txt";
    const std::string command = std::string("trap '' XFSZ; ulimit -f 2048; exec '") + ROVADEL_CLI +
                                "' import '" + ROVADEL_CLI_DATA + "/andorra.osm.pbf' '" + network +
                                "' </dev/null >/dev/null 2>'" + err.string() + "'";
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 3);
    const std::string message = ReadFile(err);
    EXPECT_TRUE(message.starts_with("rovadel: cannot write the network " + network + ": "))
        << message;
    EXPECT_EQ(std::count(message.begin(), message.end(), '\n'), 1) << message;
    EXPECT_EQ(message.find("ERROR"), std::string::npos) << message;
    EXPECT_TRUE(std::filesystem::is_empty(folder));
}

// The coordinate check of an XML extract used to need its whole decompressed text in memory, so a
// 1 MB .osm.gz holding a 1 GB comment took 2.5 GB before it failed. The check streams now: an
// extract with a 192 MB comment imports with the process's data held to 128 MB (two reading
// threads, so that the bound does not depend on the machine's cores).
TEST_F(CommandLine, ImportOfAnExtractWithAHugeCommentStaysWithinBoundedMemory)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer reserves more than the limit";
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
    GTEST_SKIP() << "the address sanitizer reserves more than the limit";
#endif
#endif
    const auto head =
        m_folder.Write("head.xml", "<?xml version=\"1.0\"?>\n<osm version=\"0.6\">\n<!--");
    const auto tail =
        m_folder.Write("tail.xml", "-->\n<node id=\"1\" lat=\"50.0\" lon=\"10.0\"/>\n"
                                   "<node id=\"2\" lat=\"50.0\" lon=\"10.001\"/>\n"
                                   "<way id=\"10\"><nd ref=\"1\"/><nd ref=\"2\"/>"
                                   "<tag k=\"highway\" v=\"residential\"/></way>\n</osm>\n");
    const auto extract = m_folder.Path() / "comment.osm.gz";
    const std::string make = "{ cat '" + head.string() +
                             "'; head -c 201326592 /dev/zero | tr '\\0' ' '; cat '" +
                             tail.string() + "'; } | gzip -1 > '" + extract.string() + "'";
    ASSERT_EQ(std::system(make.c_str()), 0);
    const std::string network = (m_folder.Path() / "comment.gpkg").string();
    const Outcome run = Rovadel("import '" + extract.string() + "' '" + network + "'",
                                "export OSMIUM_POOL_THREADS=2; ulimit -d 131072; ");
    EXPECT_EQ(run.code, 0) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_TRUE(std::filesystem::is_regular_file(network));
}

// A network path naming a FIFO used to block the route forever; a folder is no network either.
TEST_F(CommandLine, NetworkThatIsNoFileIsRefusedInsteadOfBlocking)
{
    const std::string fifo = (m_folder.Path() / "network.gpkg").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    for (const std::string& network : {fifo, m_folder.Path().string()})
    {
        SCOPED_TRACE(network);
        const Outcome run = Rovadel("route --network '" + network + "' --stops '1,2;3,4'");
        EXPECT_EQ(run.code, 3);
        EXPECT_EQ(run.err, "rovadel: the network " + network + " is not a file\n");
    }
}

// Hostile files, as a user may hand them over: a damaged network or an extract that cannot be
// placed is a failure (exit 3) saying what is wrong, never wrong numbers with exit 0. Each used to
// be read: a mode of 1e20 as garbage, unknown length units as miles, and a node listed at two
// places at the last one, giving streets thousands of kilometres long.
TEST_F(CommandLine, HostileFilesFailWithThreeAndSayWhatIsWrong)
{
    const std::string network = ProjectedNetwork();
    const std::string stops = " --lonlat --stops '9.9999,49.9995;10.0041,49.9995'";
    struct Case
    {
        const char* what;
        std::string sql;     // run on a copy of the network, which the route then opens
        std::string extract; // else imported
        std::string message; // in standard error
    };
    const std::string twice =
        "<?xml version=\"1.0\"?>\n<osm version=\"0.6\">\n"
        "<node id=\"1\" lat=\"50.0\" lon=\"10.0\"/><node id=\"2\" lat=\"50.0\" lon=\"10.001\"/>\n"
        "<node id=\"1\" lat=\"-33.9\" lon=\"151.2\"/>\n"
        "<way id=\"10\"><nd ref=\"1\"/><nd ref=\"2\"/><tag k=\"highway\" "
        "v=\"residential\"/></way>\n"
        "</osm>\n";
    const Case cases[] = {
        {"a mode beyond 32 bits",
         "UPDATE network_settings SET Value = 1e20 WHERE Key = 'Mode'",
         {},
         "network_settings row 3, field Value: the setting Mode is \"1.0e+20\""},
        {"unknown length units",
         "UPDATE network_attributes SET Units = 77 WHERE Name = 'Meters'",
         {},
         "attribute Meters has the unknown units code 77"},
        {"minutes that are text",
         "UPDATE Streets SET Minutes = 'soon' WHERE OBJECTID = 1",
         {},
         "field Minutes"},
        {"a node listed at two places",
         {},
         twice,
         "the node 1 of the way 10 is listed twice at different locations"},
        {"no OpenStreetMap extract",
         {},
         "this is not OpenStreetMap\n",
         "cannot read the OSM extract"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Outcome run;
        if (!c.sql.empty())
        {
            const auto damaged = m_folder.Path() / "damaged.gpkg";
            std::filesystem::copy_file(network, damaged,
                                       std::filesystem::copy_options::overwrite_existing);
            ASSERT_EQ(rovadel::test::ExecuteGeoPackageSql(damaged.string(), c.sql), "");
            run = Rovadel("route --network '" + damaged.string() + "'" + stops);
        }
        else
        {
            const auto extract = m_folder.Write("hostile.osm", c.extract);
            const auto target = m_folder.Path() / "hostile.gpkg";
            run = Rovadel("import '" + extract.string() + "' '" + target.string() + "'");
            EXPECT_FALSE(std::filesystem::exists(target));
        }
        EXPECT_EQ(run.code, 3) << run.err;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
        EXPECT_EQ(run.out, "");
    }
}

TEST_F(CommandLine, ImportShowsNoProgressWhenStandardErrorIsNoTerminal)
{
    const Outcome run = Rovadel(std::string("import '") + ROVADEL_CLI_DATA + "/monaco.osm.gz' '" +
                                (m_folder.Path() / "monaco.gpkg").string() + "'");
    EXPECT_EQ(run.code, 0);
    EXPECT_EQ(run.err, "");
    EXPECT_NE(run.out.find("skipped highway values: "), std::string::npos) << run.out;
}

TEST_F(CommandLine, RegisterWritesTheClassesIntoTheStoreAndRemoveTakesThemOut)
{
    using rovadel::com::CLSID_RVCompactStreetDirections;
    using rovadel::com::CLSID_RVStreetDirectionsAgent;
    const std::string store = (m_folder.Path() / "registry.reg").string();
    const rovadel::test::ScopedEnv setting("ROVADEL_REGISTRY", store);
    // This process has no class of the library: every answer below comes from the store.
    ASSERT_FALSE(rovadel::com::IsClassRegistered(CLSID_RVStreetDirectionsAgent));
    const std::string library = std::string("register --library '") + ROVADEL_SHARED_OBJECT + "'";

    Outcome run = Rovadel(library);
    ASSERT_EQ(run.code, 0) << run.err;
    EXPECT_NE(run.out.find("registered the classes of"), std::string::npos) << run.out;
    LPOLESTR progId = nullptr;
    ASSERT_EQ(ProgIDFromCLSID(CLSID_RVStreetDirectionsAgent, &progId), S_OK);
    EXPECT_EQ(std::u16string(progId), u"tovuRovadel.RVStreetDirectionsAgent.1");
    CoTaskMemFree(progId);
    CLSID clsid{};
    ASSERT_EQ(CLSIDFromProgID(u"tovuRovadel.RVCompactStreetDirections", &clsid), S_OK);
    EXPECT_EQ(clsid, CLSID_RVCompactStreetDirections);
    const std::u16string server = qm::GetRegString(
        HKEY_CLASSES_ROOT, u"CLSID\\{C21BC9A1-B784-48F1-8FE7-DF7F12F77D72}\\InprocServer32", u"");
    EXPECT_TRUE(std::filesystem::equivalent(std::string(server.begin(), server.end()),
                                            ROVADEL_SHARED_OBJECT))
        << "the library's own path";
    EXPECT_EQ(qm::GetRegString(HKEY_CLASSES_ROOT,
                               u"CLSID\\{C21BC9A1-B784-48F1-8FE7-DF7F12F77D72}\\InprocServer32",
                               u"ThreadingModel"),
              u"Apartment");
    const std::string registered = ReadFile(store);
    run = Rovadel(library);
    ASSERT_EQ(run.code, 0) << run.err;
    EXPECT_EQ(ReadFile(store), registered) << "registering again gives the same keys";

    for (int time = 0; time < 2; ++time)
    {
        SCOPED_TRACE(time);
        run = Rovadel(library + " --remove");
        ASSERT_EQ(run.code, 0) << run.err;
        EXPECT_NE(run.out.find("removed the registration of"), std::string::npos) << run.out;
        EXPECT_EQ(ProgIDFromCLSID(CLSID_RVStreetDirectionsAgent, &progId), REGDB_E_CLASSNOTREG);
        EXPECT_EQ(CLSIDFromProgID(u"tovuRovadel.RVCompactStreetDirections", &clsid),
                  CO_E_CLASSSTRING);
        EXPECT_EQ(ReadFile(store).find("tovuRovadel"), std::string::npos);
    }

    run = Rovadel("register --library '" + (m_folder.Path() / "none.so").string() + "'");
    EXPECT_EQ(run.code, 3);
    EXPECT_NE(run.err.find("cannot be loaded"), std::string::npos) << run.err;
    run = Rovadel("register --everything");
    EXPECT_EQ(run.code, 2);
    EXPECT_NE(run.err.find("usage: rovadel register"), std::string::npos) << run.err;
    run = Rovadel("help");
    EXPECT_NE(run.out.find("register"), std::string::npos) << run.out;
}

TEST_F(CommandLine, LonLatStopsAreProjectedAndTheOutputSaysHowFarEachMoved)
{
    const std::string network = ProjectedNetwork();
    const Outcome run = Rovadel("route --network '" + network +
                                "' --stops '9.9999,49.9995;10.0041,49.9995' --lonlat --streets");
    EXPECT_EQ(run.code, 0) << run.err;
    EXPECT_NE(run.out.find("Stop 1: 9.999900,49.999500 (moved 7 m onto the network at "),
              std::string::npos)
        << run.out;
    EXPECT_NE(run.out.find("South Road"), std::string::npos) << run.out;
}

// GDAL is loaded only where a GeoPackage is written or read through it: the dynamic loader's own
// report of the files it loads (LD_DEBUG=files, on standard error) names libgdal and the host's
// GDAL part for an import and a route --output, and neither for help or a route that reads its
// network through SQLite, projected stops, XML and JSON files included; PROJ neither: a network in
// a projected system in metres is read and routed in its own coordinates without it, stops in
// longitude and latitude go into its UTM zone of WGS 84 without it, and JSON files name the zone
// by its code unread.
TEST_F(CommandLine, HelpAndRoutesLoadNoGdalImportAndGeoPackageOutputDo)
{
    const std::string loader =
        std::string("ROVADEL_HOME='") + ROVADEL_INSTALLED_DATA + "' LD_DEBUG=files ";
    const auto loads = [](const Outcome& run, const char* library)
    { return run.err.find(library) != std::string::npos; };
    const std::string path = (m_folder.Path() / "loaded.gpkg").string();
    Outcome run =
        Rovadel(std::string("import '") + ROVADEL_CLI_DATA + "/access.osm' '" + path + "'", loader);
    ASSERT_EQ(run.code, 0) << run.err;
    EXPECT_TRUE(loads(run, "libgdal.so")) << run.err;
    EXPECT_TRUE(loads(run, "librovadel_host_gdal.so")) << run.err;

    run = Rovadel("help", loader);
    EXPECT_EQ(run.code, 0);
    EXPECT_FALSE(loads(run, "libgdal.so"));
    EXPECT_FALSE(loads(run, "librovadel_host_gdal.so"));
    EXPECT_FALSE(loads(run, "libproj.so"));

    const std::string route =
        "route --network '" + path + "' --stops '9.9999,49.9995;10.0041,49.9995' --lonlat";
    const std::string files = " --xml '" + (m_folder.Path() / "route.xml").string() + "' --json '" +
                              (m_folder.Path() / "route.json").string() + "'";
    for (const std::string& arguments : {route, route + " --streets", route + files})
    {
        SCOPED_TRACE(arguments);
        run = Rovadel(arguments, loader);
        EXPECT_EQ(run.code, 0) << run.err;
        EXPECT_FALSE(loads(run, "libgdal.so"));
        EXPECT_FALSE(loads(run, "librovadel_host_gdal.so"));
        EXPECT_FALSE(loads(run, "libproj.so"));
        EXPECT_FALSE(loads(run, "libcurl")); // which only PROJ brings
    }
    const std::string json = ReadFile(m_folder.Path() / "route.json");
    EXPECT_NE(json.find("\"spatialReference\":{\"wkid\":32632}"), std::string::npos) << json;
    // The same stops in the network's own coordinates (UTM zone 32N).
    run = Rovadel("route --network '" + path +
                      "' --stops '571667.190812,5539054.224479;571953.854522,5539058.065206' "
                      "--streets",
                  loader);
    EXPECT_EQ(run.code, 0) << run.err;
    EXPECT_NE(run.out.find("2. South Road"), std::string::npos) << run.out;
    EXPECT_FALSE(loads(run, "libgdal.so"));
    EXPECT_FALSE(loads(run, "libproj.so"));
    run = Rovadel(route + " --output '" + (m_folder.Path() / "out.gpkg").string() + "'", loader);
    EXPECT_EQ(run.code, 0) << run.err;
    EXPECT_TRUE(loads(run, "libgdal.so"));
}

// The OpenStreetMap reader (libosmium, with expat, zlib and libbz2 beneath it) is loaded only by an
// import: the loader's report (LD_DEBUG=files) names the host's OpenStreetMap part and expat for
// the import of an XML extract, and none of them for help or a route.
TEST_F(CommandLine, HelpAndRoutesLoadNoOsmReaderImportDoes)
{
    const std::string loader =
        std::string("ROVADEL_HOME='") + ROVADEL_INSTALLED_DATA + "' LD_DEBUG=files ";
    const auto loads = [](const Outcome& run, const char* library)
    { return run.err.find(library) != std::string::npos; };
    const char* const reader[] = {"librovadel_host_osm.so", "libexpat.so", "libbz2.so", "libz.so"};
    const std::string path = (m_folder.Path() / "read.gpkg").string();
    Outcome run =
        Rovadel(std::string("import '") + ROVADEL_CLI_DATA + "/access.osm' '" + path + "'", loader);
    ASSERT_EQ(run.code, 0) << run.err;
    EXPECT_TRUE(loads(run, "librovadel_host_osm.so")) << run.err;
    EXPECT_TRUE(loads(run, "libexpat.so")) << run.err;

    const std::string route =
        "route --network '" + path + "' --stops '9.9999,49.9995;10.0041,49.9995' --lonlat";
    for (const std::string& arguments : {std::string("help"), route})
    {
        SCOPED_TRACE(arguments);
        run = Rovadel(arguments, loader);
        EXPECT_EQ(run.code, 0) << run.err;
        for (const char* library : reader)
            EXPECT_FALSE(loads(run, library)) << library;
    }
}

// SQLite is loaded by neither help nor a route, by car or on foot, whose network file the page
// reader reads (the loader's report, LD_DEBUG=files, names neither SQLite nor the host's SQLite
// part); a route on a file beside a journal, which the page reader leaves to SQLite, loads both and
// prints the same directions.
TEST_F(CommandLine, HelpAndRoutesLoadNoSqliteUnlessThePagesAreLeftToIt)
{
    const std::string loader =
        std::string("ROVADEL_HOME='") + ROVADEL_INSTALLED_DATA + "' LD_DEBUG=files ";
    const auto loads = [](const Outcome& run, const char* library)
    { return run.err.find(library) != std::string::npos; };
    const std::string path = (m_folder.Path() / "pages.gpkg").string();
    Outcome run =
        Rovadel(std::string("import '") + ROVADEL_CLI_DATA + "/access.osm' '" + path + "'", loader);
    ASSERT_EQ(run.code, 0) << run.err;

    const std::string route =
        "route --network '" + path + "' --stops '9.9999,49.9995;10.0041,49.9995' --lonlat";
    for (const std::string& arguments :
         {std::string("help"), route + " --streets", route + " --mode walk --details"})
    {
        SCOPED_TRACE(arguments);
        run = Rovadel(arguments, loader);
        EXPECT_EQ(run.code, 0) << run.err;
        EXPECT_FALSE(loads(run, "libsqlite3.so")) << run.err;
        EXPECT_FALSE(loads(run, "librovadel_host_sqlite.so"));
    }
    const Outcome fromPages = Rovadel(route + " --streets");
    ASSERT_EQ(fromPages.code, 0) << fromPages.err;
    std::ofstream(path + "-journal").put('\0');
    run = Rovadel(route + " --streets", loader);
    std::filesystem::remove(path + "-journal");
    EXPECT_EQ(run.code, 0) << run.err;
    EXPECT_TRUE(loads(run, "libsqlite3.so"));
    EXPECT_TRUE(loads(run, "librovadel_host_sqlite.so"));
    EXPECT_EQ(fromPages.out, run.out);
}

// ICU's format library (i18n) is loaded by none of help and routes in English and German, by car
// and on foot, in each output form and with XML and JSON files (the loader's report,
// LD_DEBUG=files): their numbers are printed and read with the symbols of the locale's data.
TEST_F(CommandLine, HelpAndRoutesLoadNoIcuFormatLibrary)
{
    const std::string loader =
        std::string("ROVADEL_HOME='") + ROVADEL_INSTALLED_DATA + "' LD_DEBUG=files ";
    const auto loads = [](const Outcome& run)
    { return run.err.find("libicui18n.so") != std::string::npos; };
    const std::string path = (m_folder.Path() / "numbers.gpkg").string();
    Outcome run =
        Rovadel(std::string("import '") + ROVADEL_CLI_DATA + "/access.osm' '" + path + "'", loader);
    ASSERT_EQ(run.code, 0) << run.err;

    const std::string route =
        "route --network '" + path + "' --stops '9.9999,49.9995;10.0041,49.9995' --lonlat";
    const std::string files = " --xml '" + (m_folder.Path() / "numbers.xml").string() +
                              "' --json '" + (m_folder.Path() / "numbers.json").string() + "'";
    for (const std::string& arguments :
         {std::string("help"), route, route + " --language de --units km", route + " --mode walk",
          route + " --details" + files, route + " --compact", route + " --streets"})
    {
        SCOPED_TRACE(arguments);
        run = Rovadel(arguments, loader);
        EXPECT_EQ(run.code, 0) << run.err;
        EXPECT_FALSE(loads(run));
    }
}

// rovadel is one image (tools/rovadel/OneImage.h): help and routes load none of the C++ library, ICU's
// common library and the host and platform libraries (the loader's report, LD_DEBUG=files, names
// only libc and libm), and a copy of the program alone in a folder routes as well. A command that
// loads a library on demand runs in the program over the shared libraries, which loads the shared
// ones: an import, a route written to a GeoPackage, a route whose file's pages are left to SQLite
// (the hand-over at the load). Where that program cannot be found, the import fails with the reason.
TEST_F(CommandLine, HelpAndRoutesRunInOneImageAndCommandsThatLoadLibrariesAreHandedOver)
{
    if (!ROVADEL_CLI_ONE_IMAGE)
        GTEST_SKIP() << "rovadel is built over the shared libraries";
    const std::string home = std::string("ROVADEL_HOME='") + ROVADEL_INSTALLED_DATA + "' ";
    const std::string loader = home + "LD_DEBUG=files ";
    const auto loads = [](const Outcome& run, const char* library)
    { return run.err.find(library) != std::string::npos; };
    const char* const shared[] = {"libstdc++.so", "libicuuc.so", "librovadel_host.so",
                                  "librovadel_platform.so"};
    const std::string path = (m_folder.Path() / "image.gpkg").string();
    Outcome run =
        Rovadel(std::string("import '") + ROVADEL_CLI_DATA + "/access.osm' '" + path + "'", loader);
    ASSERT_EQ(run.code, 0) << run.err;
    for (const char* library : shared)
        EXPECT_TRUE(loads(run, library)) << library;

    const std::string route =
        "route --network '" + path + "' --stops '9.9999,49.9995;10.0041,49.9995' --lonlat";
    struct Case
    {
        std::string arguments;
        bool handedOver;
    };
    const Case cases[] = {
        {"help", false},
        {route, false},
        {route + " --mode walk --details --language de --units km", false},
        {route + " --compact", false},
        {route + " --streets", false},
        {route + " --output '" + (m_folder.Path() / "image-out.gpkg").string() + "'", true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.arguments);
        run = Rovadel(c.arguments, loader);
        EXPECT_EQ(run.code, 0) << run.err;
        for (const char* library : shared)
            EXPECT_EQ(loads(run, library), c.handedOver) << library;
    }
    const Outcome fromPages = Rovadel(route, home);
    ASSERT_EQ(fromPages.code, 0) << fromPages.err;
    std::ofstream(path + "-journal").put('\0');
    run = Rovadel(route, loader);
    EXPECT_EQ(run.code, 0) << run.err;
    EXPECT_TRUE(loads(run, "librovadel_host_sqlite.so"));
    EXPECT_TRUE(loads(run, "libstdc++.so"));
    EXPECT_EQ(run.out, fromPages.out);

    // Alone, the program routes a file it reads itself and cannot hand over the rest.
    const auto alone = m_folder.Path() / "alone";
    std::filesystem::create_directories(alone);
    const auto program = alone / "rovadel";
    std::filesystem::copy_file(ROVADEL_CLI, program);
    const auto Alone = [&](const std::string& arguments)
    {
        const auto out = m_folder.Path() / "alone-out.txt";
        const auto err = m_folder.Path() / "alone-err.txt";
        const std::string command = home + "exec '" + program.string() + "' " + arguments +
                                    " </dev/null >'" + out.string() + "' 2>'" + err.string() + "'";
        const int status = std::system(command.c_str());
        return Outcome{WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadFile(out), ReadFile(err)};
    };
    run = Alone(route);
    std::filesystem::remove(path + "-journal");
    EXPECT_EQ(run.code, 3);
    EXPECT_NE(run.err.find("librovadel_host_sqlite.so"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("which cannot be started"), std::string::npos) << run.err;
    run = Alone(route);
    EXPECT_EQ(run.code, 0) << run.err;
    EXPECT_EQ(run.out, fromPages.out);
    run = Alone(std::string("import '") + ROVADEL_CLI_DATA + "/access.osm' '" +
                (m_folder.Path() / "alone.gpkg").string() + "'");
    EXPECT_EQ(run.code, 3);
    EXPECT_TRUE(run.err.starts_with("rovadel: ")) << run.err;
    EXPECT_NE(run.err.find("rovadel-shared cannot be started: No such file or directory"),
              std::string::npos)
        << run.err;
    EXPECT_FALSE(std::filesystem::exists(m_folder.Path() / "alone.gpkg"));
}

TEST_F(CommandLine, LonLatGivenToAProjectedNetworkWithoutTheOptionIsPointedOut)
{
    const std::string network = ProjectedNetwork();
    const Outcome run =
        Rovadel("route --network '" + network + "' --stops '9.9999,49.9995;10.0041,49.9995'");
    EXPECT_EQ(run.code, 3);
    EXPECT_NE(run.err.find("the stops look like longitude,latitude: give --lonlat"),
              std::string::npos)
        << run.err;
}

TEST_F(CommandLine, FarStopIsRefusedWithItsDistanceBeforeTheSolve)
{
    // The end of Farm Track, 389 m from the nearest street open to cars: by car it is refused
    // (not "no route"), on foot it is reached.
    const std::string network = ProjectedNetwork();
    const std::string stops = " --lonlat --stops '10.0041,49.9975;10.0041,49.9905'";
    const Outcome car = Rovadel("route --network '" + network + "'" + stops);
    EXPECT_EQ(car.code, 3);
    EXPECT_EQ(car.err, "rovadel: stop 2 is 389 m from the nearest street open to cars (the "
                       "tolerance is 250 m)\n");
    const Outcome walk =
        Rovadel("route --network '" + network + "'" + stops + " --mode walk --streets");
    EXPECT_EQ(walk.code, 0) << walk.err;
    EXPECT_NE(walk.out.find("Farm Track"), std::string::npos) << walk.out;
    // With a tolerance above the distance the car's route is solved.
    const Outcome wider =
        Rovadel("route --network '" + network + "'" + stops + " --tolerance 400 --streets");
    EXPECT_EQ(wider.code, 0) << wider.err;
}

// Directions of routes across the West Oakland sample, the way the demo runs them.
class RouteDirections : public CommandLine
{
  protected:
    // The sample imported once per test run.
    static const std::string& SampleNetwork()
    {
        static rovadel::test::TempFolder folder;
        static const std::string path = [&]
        {
            const std::string p = (folder.Path() / "west-oakland.gpkg").string();
            const std::string command = std::string("'") + ROVADEL_CLI + "' import '" +
                                        ROVADEL_WEST_OAKLAND + "' '" + p + "' >/dev/null 2>&1";
            EXPECT_EQ(std::system(command.c_str()), 0);
            return p;
        }();
        return path;
    }

    // rovadel route on the sample with the installed configuration.
    Outcome Route(const std::string& stops, const std::string& options = "") const
    {
        return Rovadel("route --network '" + SampleNetwork() + "' --stops '" + stops + "' " +
                       options);
    }

    static std::vector<std::string> Lines(const std::string& text)
    {
        std::vector<std::string> lines;
        std::istringstream in(text);
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }

    static std::string Golden(const std::string& name) { return ReadFile(kGolden + name); }

    // Compares with a golden file; ROVADEL_UPDATE_GOLDEN=1 writes it instead.
    static void ExpectGolden(const std::string& name, const std::string& text)
    {
        if (const char* update = std::getenv("ROVADEL_UPDATE_GOLDEN");
            update != nullptr && std::string(update) == "1")
        {
            std::ofstream(kGolden + name) << text;
            return;
        }
        EXPECT_EQ(Golden(name), text) << name;
    }

    static inline const std::string kGolden = std::string(ROVADEL_SCENARIO_GOLDEN) + "/";

    void SetUp() override { setenv("ROVADEL_HOME", ROVADEL_INSTALLED_DATA, 1); }
};

// Wood Street at 7th Street, 9th Street west of Campbell Street, 8th Street east of Campbell
// Street (8th Street is one-way eastward for cars).
const char kWood[] = "561442.8,4184686.5";
const char kNinth[] = "561617.6,4184854.3";
const char kEighth[] = "561751.3,4184633.4";

std::string Stops(std::initializer_list<const char*> stops)
{
    std::string text;
    for (const char* s : stops)
        text += (text.empty() ? "" : ";") + std::string(s);
    return text;
}

TEST_F(RouteDirections, DemoRouteReadsAsItsGoldenInEnglishAndGerman)
{
    const Outcome english = Route(Stops({kWood, kEighth}));
    EXPECT_EQ(english.code, 0) << english.err;
    EXPECT_EQ(english.err, "");
    ExpectGolden("demo-route.en.txt", english.out);
    const Outcome german = Route(Stops({kWood, kEighth}), "--language de");
    EXPECT_EQ(german.code, 0) << german.err;
    EXPECT_EQ(german.err, "");
    ExpectGolden("demo-route.de.txt", german.out);
    // The defaults named, in any letter case: the same texts.
    const std::pair<const char*, const char*> named[] = {
        {"--style Driving --language en-US --units mi", "demo-route.en.txt"},
        {"--style driving --language DE --units mi", "demo-route.de.txt"},
    };
    for (const auto& [options, golden] : named)
    {
        SCOPED_TRACE(options);
        const Outcome run = Route(Stops({kWood, kEighth}), options);
        EXPECT_EQ(run.code, 0) << run.err;
        EXPECT_EQ(run.err, "");
        EXPECT_EQ(Golden(golden), run.out);
    }
}

// One direction item line of --details output: "2. Turn right onto 8th Street (0.2 mi, 1 min)
// [tovuDMTTurnRight, 83°, 194 ft]".
struct SItemLine
{
    std::string text;
    double length = 0.0; // miles
    bool timed = false;
    std::string type;
    double cumulative = 0.0; // miles
};

// A length string ("194 ft", "0.2 mi", "59 m", "0.3 km", a no-break space between number and
// unit) in miles; -1 for anything else.
double Miles(const std::string& text)
{
    static const std::regex length("^([0-9]+(?:\\.[0-9]+)?)\u00a0(ft|mi|m|km)$");
    std::smatch m;
    if (!std::regex_match(text, m, length))
        return -1.0;
    const double value = std::stod(m[1]);
    const std::string unit = m[2];
    return unit == "mi" ? value : unit == "ft" ? value / 5280.0 : unit == "km" ? value / 1.60933
                                                                             : value / 1609.33;
}

std::vector<SItemLine> Items(const std::vector<std::string>& lines)
{
    static const std::regex item(R"(^\d+\. (.*?)(?: \(([^(),]+)(?:, ([^()]+))?\))? )"
                                 R"(\[(\w+), -?[0-9]+°(?:, ([^\]]+))?\]$)");
    std::vector<SItemLine> items;
    for (const std::string& line : lines)
    {
        std::smatch m;
        if (!std::regex_match(line, m, item))
            continue;
        SItemLine parsed;
        parsed.text = m[1];
        parsed.length = m[2].matched ? Miles(m[2]) : 0.0;
        parsed.timed = m[3].matched;
        parsed.type = m[4];
        parsed.cumulative = m[5].matched ? Miles(m[5]) : 0.0;
        items.push_back(parsed);
    }
    return items;
}

TEST_F(RouteDirections, RoutesByCarAndOnFootMeetTheQualityBar)
{
    struct Case
    {
        const char* what;
        std::string stops;
        std::size_t stopCount;
        std::string options;
    };
    const Case cases[] = {
        {"8th Street eastward", Stops({kWood, kEighth}), 2, ""},
        {"8th Street westward", Stops({kEighth, kWood}), 2, ""},
        {"three stops", Stops({kWood, kNinth, kEighth}), 3, ""},
        {"on foot along 8th Street westward", Stops({kEighth, kWood}), 2, "--mode walk"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const Outcome run = Route(c.stops, c.options + " --details");
        ASSERT_EQ(run.code, 0) << run.err;
        const std::vector<std::string> lines = Lines(run.out);
        ASSERT_FALSE(lines.empty());
        // The summary's lines, then the items.
        const bool walking = !c.options.empty();
        const std::size_t summaryLines = walking ? 1 : 2;
        EXPECT_EQ(lines.front().rfind("Total distance: ", 0), 0u) << lines.front();
        const std::vector<SItemLine> items = Items(lines);
        ASSERT_EQ(items.size() + summaryLines, lines.size()) << run.out;

        const Outcome streets = Route(c.stops, c.options + " --streets");
        std::set<std::string> streetNames;
        // "  1. Wood Street: 59 m, 0.1 min"
        static const std::regex streetLine(R"(^  \d+\. (.+): [0-9,]+ m.*$)");
        for (const std::string& line : Lines(streets.out))
            if (std::smatch m; std::regex_match(line, m, streetLine))
                streetNames.insert(m[1]);
        EXPECT_FALSE(streetNames.empty()) << streets.out;

        std::size_t departs = 0;
        std::size_t arrives = 0;
        std::set<std::string> said;
        double sum = 0.0;
        std::size_t timed = 0;
        for (const SItemLine& item : items)
        {
            SCOPED_TRACE(item.text);
            EXPECT_FALSE(item.text.empty());
            EXPECT_TRUE(said.insert(item.text).second) << "repeated";
            departs += item.type == "tovuDMTDepart";
            arrives += item.type == "tovuDMTStop";
            EXPECT_GE(item.length, 0.0) << "a length string of the configured units";
            EXPECT_GE(item.cumulative, 0.0) << "a length string of the configured units";
            sum += item.length;
            timed += item.timed ? 1 : 0;
            // Every item but the arrival has a length; times are said by car only.
            EXPECT_EQ(item.length > 0.0, item.type != "tovuDMTStop");
            EXPECT_TRUE(!walking || !item.timed);
            // The words say the maneuver.
            if (item.text.find(" right") != std::string::npos && item.type != "tovuDMTStop" &&
                item.type != "tovuDMTDepart")
            {
                EXPECT_NE(item.type.find("Right"), std::string::npos);
            }
            if (item.text.find(" left") != std::string::npos && item.type != "tovuDMTStop" &&
                item.type != "tovuDMTDepart")
            {
                EXPECT_NE(item.type.find("Left"), std::string::npos);
            }
            // Departures and turns name the street they lead onto.
            if (item.type != "tovuDMTStop")
            {
                bool named = false;
                for (const std::string& street : streetNames)
                    named = named || item.text.find(street) != std::string::npos;
                EXPECT_TRUE(named);
            }
        }
        EXPECT_EQ(departs, c.stopCount - 1);
        EXPECT_EQ(arrives, c.stopCount - 1);
        EXPECT_EQ(items.back().type, "tovuDMTStop");
        // Times by car only (items under half a minute say none); the summary says the total.
        EXPECT_TRUE(!walking || timed == 0);
        EXPECT_EQ(lines[1].rfind("Total driving time: ", 0) == 0, !walking) << run.out;
        // Lengths are printed to the foot below 0.1 mi, to 0.1 mi above.
        EXPECT_NEAR(sum, items.back().cumulative, 0.05 * static_cast<double>(items.size()));
    }
}

TEST_F(RouteDirections, OptionsChangeUnitsStyleAndLanguage)
{
    const std::string stops = Stops({kWood, kEighth});
    const Outcome miles = Route(stops, "--details");
    const Outcome kilometres = Route(stops, "--details --units km");
    ASSERT_EQ(kilometres.code, 0) << kilometres.err;
    const auto mi = Items(Lines(miles.out));
    const auto km = Items(Lines(kilometres.out));
    ASSERT_EQ(mi.size(), km.size());
    ASSERT_FALSE(km.empty()) << kilometres.out;
    EXPECT_NEAR(km.back().cumulative, mi.back().cumulative, 0.05);
    EXPECT_NE(kilometres.out.find("\u00a0m)"), std::string::npos) << kilometres.out;
    EXPECT_NE(miles.out.find("\u00a0ft)"), std::string::npos) << miles.out;

    const Outcome walking = Route(stops, "--style walking");
    ASSERT_EQ(walking.code, 0) << walking.err;
    EXPECT_NE(walking.out.find("Walk "), std::string::npos) << walking.out;
    EXPECT_NE(walking.out.find("\u00a0min)"), std::string::npos) << "the car's times stay by car";
    const Outcome onFoot = Route(stops, "--mode walk");
    ASSERT_EQ(onFoot.code, 0) << onFoot.err;
    EXPECT_NE(onFoot.out.find("Walk "), std::string::npos) << onFoot.out;
    EXPECT_EQ(onFoot.out.find("\u00a0min"), std::string::npos) << onFoot.out;

    const Outcome unknown = Route(stops, "--language xx-YY");
    EXPECT_EQ(unknown.code, 0) << unknown.err;
    EXPECT_EQ(unknown.out, Route(stops).out);
    EXPECT_NE(unknown.err.find("language, xx-YY, was not found"), std::string::npos) << unknown.err;
}

TEST_F(RouteDirections, NumbersAndStopNamesFollowTheDirectionsLanguageNotTheProcessLocale)
{
    const std::string stops = Stops({kWood, kEighth});
    const Outcome german = Route(stops, "--language de-DE");
    ASSERT_EQ(german.code, 0) << german.err;
    // Miles, so that the lengths have a decimal part (under 1 km they are whole metres).
    EXPECT_NE(german.out.find("(0,2\u00a0mi, 1\u00a0Min.)"), std::string::npos) << german.out;
    EXPECT_NE(german.out.find("Gesamtstrecke: 0,2\u00a0Meilen"), std::string::npos) << german.out;
    EXPECT_NE(german.out.find("Stopp 2"), std::string::npos) << german.out;
    EXPECT_EQ(german.out.find("Stop 2"), std::string::npos) << german.out;

    // The process's locale says nothing about the directions' numbers.
    const char* before = std::getenv("LANG");
    const std::string saved = before != nullptr ? before : "";
    setenv("LANG", "de_DE.UTF-8", 1);
    const Outcome english = Route(stops);
    const Outcome germanAgain = Route(stops, "--language de-DE");
    setenv("LANG", "C.UTF-8", 1);
    const Outcome germanInC = Route(stops, "--language de-DE");
    if (before != nullptr)
        setenv("LANG", saved.c_str(), 1);
    else
        unsetenv("LANG");
    ASSERT_EQ(english.code, 0) << english.err;
    EXPECT_NE(english.out.find("(0.2\u00a0mi, 1\u00a0min)"), std::string::npos) << english.out;
    EXPECT_NE(english.out.find("Stop 2"), std::string::npos) << english.out;
    EXPECT_EQ(germanAgain.out, german.out);
    EXPECT_EQ(germanInC.out, german.out);
}

// Configuration items that cannot be used used to vanish without a word (here the turn onto 8th
// Street, whose recognizer's rule does not parse, and a text whose string id the language lacks):
// each is one warning naming the file, the element and why (or the id and the language), and the
// route is still given. The shipped configuration gives none.
TEST_F(RouteDirections, ConfigurationItemsLeftOutAreEachWarnedOnceTheShippedOnesNone)
{
    const Outcome shipped = Route(std::string(kWood) + ";" + kEighth);
    EXPECT_EQ(shipped.code, 0) << shipped.err;
    EXPECT_EQ(shipped.err, "");

    const auto home = m_folder.Path() / "home";
    std::filesystem::copy(ROVADEL_INSTALLED_DATA, home, std::filesystem::copy_options::recursive);
    const auto file = home / "Rovadel" / "Directions" / "directions.xml";
    std::string xml = ReadFile(file);
    const std::pair<std::string, std::string> edits[] = {
        {"type=\"eRTStop\"", "type=\"eRTBogus\""},
        {"<Recognizer id=\"Turn\" type=\"eRTSimple\"><Rule>",
         "<Recognizer id=\"Turn\" type=\"eRTSimple\"><Rule>And "},
        {"<Instruction type=\"eITArrive\">", "<Instruction type=\"eITBogus\">"},
        {"<Resource stringId=\"DepartStart\"/>", "<Resource stringId=\"DepartNowhere\"/>"},
    };
    for (const auto& [from, to] : edits)
    {
        const std::size_t at = xml.find(from);
        ASSERT_NE(at, std::string::npos) << from;
        xml.replace(at, from.size(), to);
    }
    std::ofstream(file) << xml;
    setenv("ROVADEL_HOME", home.c_str(), 1);
    const Outcome broken = Route(std::string(kWood) + ";" + kEighth);
    EXPECT_EQ(broken.code, 0) << broken.err;
    std::vector<std::string> warnings = Lines(broken.err);
    const std::string place = "rovadel: warning: " + file.string() + ": /Settings/Styles/Style/";
    // The undefined string id, wherever the evaluator's load puts it among the others.
    const std::string undefined =
        "rovadel: warning: instruction left out: the language has no string \"DepartNowhere\"";
    EXPECT_EQ(std::count(warnings.begin(), warnings.end(), undefined), 1) << broken.err;
    std::erase(warnings, undefined);
    ASSERT_EQ(warnings.size(), 3u) << broken.err;
    EXPECT_TRUE(warnings[0].starts_with(place)) << warnings[0];
    EXPECT_NE(warnings[0].find("/Recognizer: Cannot convert value: \"eRTBogus\"."),
              std::string::npos)
        << warnings[0];
    EXPECT_TRUE(warnings[1].starts_with(place)) << warnings[1];
    EXPECT_NE(warnings[1].find("/Instruction: Cannot convert value: \"eITBogus\"."),
              std::string::npos)
        << warnings[1];
    EXPECT_TRUE(warnings[2].starts_with("rovadel: warning: recognizer \"Turn\" left out: rule "
                                        "error at column "))
        << warnings[2];
}

// A configuration file that cannot be read used to end in "the directions configuration cannot be
// read (is ROVADEL_HOME the installation folder?)" whatever was wrong. The message now names the
// file, the line and column and what the XML parser found; the hint about ROVADEL_HOME stays for a
// missing file. Another language's file that cannot be read is a warning saying why, before the
// notice that the default language was used.
TEST_F(RouteDirections, BrokenConfigurationFileIsNamedWithItsLineAndColumn)
{
    struct Case
    {
        const char* what;
        const char* file; // under Rovadel/Directions, replaced by text (removed when null)
        const char* text;
        const char* options; // of the route
        int code;
        std::string message; // standard error's start, after "rovadel: "; FILE the file's path
    };
    const Case cases[] = {
        {"directions.xml not well-formed", "directions.xml",
         "<Directions>\n<Settings>\n</Directions>\n", "", 3,
         "the directions configuration cannot be read: FILE:3:3: "},
        {"resources.xml cut short", "resources.xml", "<Directions>\n<Language id=\"en\">\n",
         "--compact", 3, "the directions configuration cannot be read: FILE:3:1: "},
        {"resources.xml missing", "resources.xml", nullptr, "", 3,
         "the directions configuration cannot be read (is ROVADEL_HOME the installation "
         "folder?): Directions configuration file missing [FILE]."},
        {"the German file cut short", "de/resources.xml", "<Directions>\n<Language id=\"de\">\n",
         "--language de", 0, "warning: the language de cannot be read: FILE:3:1: "},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const auto home = m_folder.Path() / "broken";
        std::filesystem::remove_all(home);
        std::filesystem::copy(ROVADEL_INSTALLED_DATA, home,
                              std::filesystem::copy_options::recursive);
        const auto file = home / "Rovadel" / "Directions" / c.file;
        if (c.text != nullptr)
            std::ofstream(file, std::ios::trunc) << c.text;
        else
            std::filesystem::remove(file);
        setenv("ROVADEL_HOME", home.c_str(), 1);
        const Outcome run = Route(Stops({kWood, kEighth}), c.options);
        EXPECT_EQ(run.code, c.code) << run.err;
        std::string message = "rovadel: " + c.message;
        message.replace(message.find("FILE"), 4, file.string());
        EXPECT_TRUE(run.err.starts_with(message)) << run.err;
    }
}

// Xerces-C, and the libcurl chain beneath it, are loaded only where a file is read through it. The
// loader's own report of the files it loads (LD_DEBUG=files, on standard error) names neither core's
// nor the host's Xerces-C library for help or for a route on the shipped configuration, which the
// tree reader's own scanner reads. A configuration file the scanner leaves to Xerces-C (here one with
// a processing instruction) loads core's library and gives the same directions; without the library
// beside the platform library, that file fails with the loader's reason, and the shipped one is
// still read.
TEST_F(RouteDirections, XercesIsLoadedOnlyForAConfigurationFileThatNeedsIt)
{
    const auto loads = [](const Outcome& run, const char* library)
    { return run.err.find(library) != std::string::npos; };
    const char* const xerces[] = {"libxerces-c", "librovadel_core_xerces.so",
                                  "librovadel_host_xerces.so"};
    const Outcome help = Rovadel("help", "LD_DEBUG=files ");
    EXPECT_EQ(help.code, 0);
    for (const char* library : xerces)
        EXPECT_FALSE(loads(help, library)) << library;
    EXPECT_FALSE(loads(help, "libcurl"));

    const std::string route =
        "route --network '" + SampleNetwork() + "' --stops '" + Stops({kWood, kEighth}) + "'";
    const Outcome shipped = Rovadel(route, "LD_DEBUG=files ");
    ASSERT_EQ(shipped.code, 0) << shipped.err;
    for (const char* library : xerces)
        EXPECT_FALSE(loads(shipped, library)) << library;
    // Nor PROJ, which needs libcurl too: the sample is routed in its own coordinates.
    EXPECT_FALSE(loads(shipped, "libcurl"));

    const auto home = m_folder.Path() / "instructed";
    std::filesystem::copy(ROVADEL_INSTALLED_DATA, home, std::filesystem::copy_options::recursive);
    const auto file = home / "Rovadel" / "Directions" / "directions.xml";
    std::string xml = ReadFile(file);
    const std::size_t declared = xml.find("?>");
    ASSERT_NE(declared, std::string::npos);
    xml.insert(declared + 2, "\n<?rovadel read by Xerces-C?>");
    std::ofstream(file, std::ios::trunc) << xml;
    const std::string atHome = "ROVADEL_HOME='" + home.string() + "' ";
    const Outcome read = Rovadel(route, atHome + "LD_DEBUG=files ");
    ASSERT_EQ(read.code, 0) << read.err;
    EXPECT_TRUE(loads(read, "librovadel_core_xerces.so"));
    EXPECT_TRUE(loads(read, "libxerces-c"));
    EXPECT_FALSE(loads(read, "librovadel_host_xerces.so"));
    EXPECT_EQ(read.out, shipped.out);

    // The platform library alone in a folder of its own, found first: core's library is looked
    // for there.
    Dl_info platform{};
    ASSERT_NE(dladdr(reinterpret_cast<const void*>(&DisableThreadLibraryCalls), &platform), 0);
    const auto alone = m_folder.Path() / "alone";
    std::filesystem::create_directories(alone);
    const std::filesystem::path library = platform.dli_fname;
    std::filesystem::copy_file(library, alone / library.filename());
    const std::string aloneFirst = "LD_LIBRARY_PATH='" + alone.string() + "' ";
    const Outcome missing = Rovadel(route, atHome + aloneFirst);
    EXPECT_EQ(missing.code, 3);
    EXPECT_TRUE(missing.err.starts_with("rovadel: the directions configuration cannot be read: "
                                        "Cannot create XML parser: Xerces-C cannot be loaded: "))
        << missing.err;
    EXPECT_NE(missing.err.find("librovadel_core_xerces.so"), std::string::npos) << missing.err;
    const Outcome plain = Rovadel(route, aloneFirst);
    EXPECT_EQ(plain.code, 0) << plain.err;
    EXPECT_EQ(plain.out, shipped.out);
}

TEST_F(RouteDirections, UnknownStyleIsAUsageErrorListingTheStyles)
{
    const Outcome run = Route(Stops({kWood, kEighth}), "--style Scenic");
    EXPECT_EQ(run.code, 2);
    EXPECT_NE(run.err.find("rovadel: --style: there is no style Scenic (the styles are Driving, "
                           "Walking)"),
              std::string::npos)
        << run.err;
    EXPECT_NE(run.err.find("usage: rovadel route"), std::string::npos);
}

TEST_F(RouteDirections, RepeatedStopsAreLegsOfLengthZeroEachArrivalNumberedByItsPlace)
{
    const Outcome plain = Route(Stops({kWood, kEighth}), "--streets");
    ASSERT_EQ(plain.code, 0) << plain.err;
    const std::string total = Lines(plain.out).at(3);
    struct Case
    {
        const char* what;
        std::string stops;
    };
    const Case cases[] = {
        {"a;a;b", Stops({kWood, kWood, kEighth})},
        {"a;b;b", Stops({kWood, kEighth, kEighth})},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The same length as the route of two stops: no loop round the block.
        const Outcome streets = Route(c.stops, "--streets");
        ASSERT_EQ(streets.code, 0) << streets.err;
        EXPECT_EQ(Lines(streets.out).at(4), total) << streets.out;
        const Outcome run = Route(c.stops);
        ASSERT_EQ(run.code, 0) << run.err;
        const std::vector<std::string> lines = Lines(run.out);
        ASSERT_GE(lines.size(), 3u);
        // Every stop after the first is arrived at once, in order, by its own name.
        std::vector<std::string> arrivals;
        for (const std::string& line : lines)
            for (const char* stop : {"Stop 1", "Stop 2", "Stop 3"})
                if (line.find(stop) != std::string::npos &&
                    (line.find("Arrive") != std::string::npos ||
                     line.find("arrived") != std::string::npos))
                    arrivals.push_back(stop);
        EXPECT_EQ(arrivals, (std::vector<std::string>{"Stop 2", "Stop 3"})) << run.out;
        // The leg of no length says no departure: nothing without a heading, no empty slot.
        for (const std::string& line : lines)
            EXPECT_EQ(line.find("  "), std::string::npos) << line;
    }
}

// The instructions of the numbered lines ("3. Turn left onto 8th Street (0.1 mi)" gives
// "Turn left onto 8th Street").
std::vector<std::string> PrintedInstructions(const std::vector<std::string>& lines)
{
    static const std::regex numbered(R"(^\d+\. (.*?)( \([^()]*\))?$)");
    std::vector<std::string> instructions;
    std::smatch match;
    for (const std::string& line : lines)
        if (std::regex_match(line, match, numbered))
            instructions.push_back(match[1]);
    return instructions;
}

// Per DIRECTION of a route (the summary left out), its instruction strings joined as the route
// command joins them.
std::vector<std::string> DocumentInstructions(const rovadel::test::ParsedXml& parsed)
{
    std::vector<std::string> instructions;
    const xercesc::DOMNodeList* directions =
        parsed.Document()->getElementsByTagNameNS(u"*", u"DIRECTION");
    for (XMLSize_t i = 0; i < directions->getLength(); ++i)
    {
        const auto* direction = static_cast<const xercesc::DOMElement*>(directions->item(i));
        if (rovadel::test::XmlText(direction->getAttribute(u"id")) == u"summary")
            continue;
        std::string said;
        const xercesc::DOMNodeList* strings = direction->getElementsByTagNameNS(u"*", u"STRING");
        for (XMLSize_t k = 0; k < strings->getLength(); ++k)
        {
            const auto* string = static_cast<const xercesc::DOMElement*>(strings->item(k));
            if (string->getParentNode()->getParentNode() != direction)
                continue; // an event's
            const std::u16string style = rovadel::test::XmlText(string->getAttribute(u"style"));
            if (style == u"normal" || style == u"depart" || style == u"arrive")
                said += (said.empty() ? "" : " ") +
                        rovadel::crt::Utf16ToUtf8(
                            rovadel::test::XmlText(string->getAttribute(u"text")));
        }
        instructions.push_back(said);
    }
    return instructions;
}

TEST_F(RouteDirections, XmlDocumentHoldsEveryLegWithThePrintedInstructions)
{
    const std::string file = (m_folder.Path() / "route.xml").string();
    const std::pair<std::string, std::size_t> runs[] = {
        {"", 1}, {"--mode walk --language de --units km", 1}, {"", 2}};
    for (const auto& [options, legs] : runs)
    {
        SCOPED_TRACE(options + " legs " + std::to_string(legs));
        const std::string stops =
            legs == 1 ? Stops({kWood, kEighth}) : Stops({kWood, kNinth, kEighth});
        const Outcome printed = Route(stops, options);
        ASSERT_EQ(printed.code, 0) << printed.err;
        const Outcome saved = Route(stops, options + " --xml '" + file + "'");
        ASSERT_EQ(saved.code, 0) << saved.err;
        EXPECT_EQ(saved.out, printed.out) << "the lines are printed as without the document";
        const std::string xml = ReadFile(file);
        const rovadel::test::ParsedXml parsed(xml);
        ASSERT_TRUE(parsed.WellFormed()) << xml;
        std::vector<std::u16string> paths;
        for (std::size_t p = 1; p <= legs; ++p)
            paths.push_back(rovadel::crt::Utf8ToUtf16(std::to_string(p)));
        EXPECT_EQ(rovadel::test::AttributeValues(parsed, u"PATH", u"id"), paths);
        const std::vector<std::string> documented = DocumentInstructions(parsed);
        const std::vector<std::string> instructions = PrintedInstructions(Lines(printed.out));
        EXPECT_GE(instructions.size(), 2 * legs) << printed.out;
        for (const std::string& instruction : instructions)
            EXPECT_NE(std::find(documented.begin(), documented.end(), instruction),
                      documented.end())
                << instruction << " is in no DIRECTION of\n"
                << xml;
        // "-" prints the same document instead of the lines.
        const Outcome text = Route(stops, options + " --xml -");
        ASSERT_EQ(text.code, 0) << text.err;
        EXPECT_EQ(text.out, xml);
    }
}

TEST_F(RouteDirections, StreetsStillListTheStreetsOfTheRoute)
{
    const Outcome run = Route(Stops({kWood, kEighth}), "--streets");
    EXPECT_EQ(run.code, 0) << run.err;
    EXPECT_NE(run.out.find("Wood Street"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("8th Street"), std::string::npos) << run.out;
    EXPECT_EQ(run.out.find("Total distance"), std::string::npos);
}
} // namespace
