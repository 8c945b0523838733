// The rovadel program run as a user runs it, its output and exit code read back: help for each
// command, usage errors, an import of the access extract and routes on it.

#include "support/platform/TempFolder.h"

#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <sys/wait.h>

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
    // files (so neither is a terminal).
    Outcome Rovadel(const std::string& arguments) const
    {
        const auto out = m_folder.Path() / "out.txt";
        const auto err = m_folder.Path() / "err.txt";
        const std::string command = std::string("'") + ROVADEL_CLI + "' " + arguments +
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
        {"route --network n.gpkg --stops '1,2;3,4' --tolerance 0",
         "--tolerance takes a distance in metres above 0, not '0'"},
        {"route --network n.gpkg --stops '1,2;3,4' --tolerance -5",
         "--tolerance takes a distance in metres above 0, not '-5'"},
        {"route --network n.gpkg --stops '1,2;3,4' --mode fly", "--mode is drive or walk"},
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

TEST_F(CommandLine, ImportShowsNoProgressWhenStandardErrorIsNoTerminal)
{
    const Outcome run = Rovadel(std::string("import '") + ROVADEL_CLI_DATA + "/monaco.osm.gz' '" +
                                (m_folder.Path() / "monaco.gpkg").string() + "'");
    EXPECT_EQ(run.code, 0);
    EXPECT_EQ(run.err, "");
    EXPECT_NE(run.out.find("skipped highway values: "), std::string::npos) << run.out;
}

TEST_F(CommandLine, LonLatStopsAreProjectedAndTheOutputSaysHowFarEachMoved)
{
    const std::string network = ProjectedNetwork();
    const Outcome run = Rovadel("route --network '" + network +
                                "' --stops '9.9999,49.9995;10.0041,49.9995' --lonlat");
    EXPECT_EQ(run.code, 0) << run.err;
    EXPECT_NE(run.out.find("Stop 1: 9.999900,49.999500 (moved 7 m onto the network at "),
              std::string::npos)
        << run.out;
    EXPECT_NE(run.out.find("South Road"), std::string::npos) << run.out;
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
    const Outcome walk = Rovadel("route --network '" + network + "'" + stops + " --mode walk");
    EXPECT_EQ(walk.code, 0) << walk.err;
    EXPECT_NE(walk.out.find("Farm Track"), std::string::npos) << walk.out;
    // With a tolerance above the distance the car's route is solved.
    const Outcome wider = Rovadel("route --network '" + network + "'" + stops + " --tolerance 400");
    EXPECT_EQ(wider.code, 0) << wider.err;
}
} // namespace
