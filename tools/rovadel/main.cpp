// rovadel: the command-line front of the directions library.
//
//   rovadel [--version]   reports the version and checks the installation folder
//   rovadel help          lists the commands
//   rovadel import        imports an OpenStreetMap extract into a network GeoPackage
//   rovadel route         solves a route on a network and prints its stops, totals and streets
//   rovadel register      registers the library's classes in the registry store (or removes them)
//
// Exit codes: 0 success, 1 the installation is not usable, 2 a usage error, 3 the command failed
// (a missing or unreadable file, a stop that cannot be located, no route).

#include "NetworkCommands.h"
#ifdef ROVADEL_CLI_ONE_IMAGE
#include "OneImage.h"
#endif
#include "RegisterCommand.h"
#include "platform/qm/SxS.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#ifndef ROVADEL_VERSION
#define ROVADEL_VERSION "0.0.0"
#endif

namespace
{
constexpr int kOk = 0;
constexpr int kNotInstalled = 1;
constexpr int kUsage = 2;

using rovadel::tool::Arguments;

struct Command
{
    std::string_view name;
    std::string_view summary;
    int (*run)(const Arguments& arguments);
};

// Finds "Rovadel/Directions/directions.xml" (and resources.xml) in the installation folder.
int CheckInstallation()
{
    const std::filesystem::path home(qm::TOVUSxS::GetCurrentInstallDirNarrow());
    const std::filesystem::path folder = home / "Rovadel" / "Directions";
    std::error_code ec;
    if (!std::filesystem::is_directory(folder, ec))
    {
        std::fprintf(stderr,
                     "rovadel: the configuration folder %s is missing; set ROVADEL_HOME to the "
                     "installation folder that holds Rovadel/Directions\n",
                     folder.string().c_str());
        return kNotInstalled;
    }
    for (const char* file : {"directions.xml", "resources.xml"})
    {
        if (!std::filesystem::is_regular_file(folder / file, ec))
        {
            std::fprintf(stderr, "rovadel: %s is missing\n", (folder / file).string().c_str());
            return kNotInstalled;
        }
    }
    std::printf("configuration: %s\n", folder.string().c_str());
    return kOk;
}

int RunVersion(const Arguments& arguments)
{
    if (!arguments.empty())
    {
        std::fprintf(stderr, "rovadel: --version takes no arguments\n");
        return kUsage;
    }
    std::printf("rovadel %s\n", ROVADEL_VERSION);
    return CheckInstallation();
}

int RunHelp(const Arguments& arguments);

const Command kCommands[] = {
    {"--version", "report the version and check the installation folder", RunVersion},
    {"version", "the same as --version", RunVersion},
    {"help", "list the commands", RunHelp},
    {"--help", "the same as help", RunHelp},
    {"import", "OSM-FILE NETWORK-FILE [--srs DEF]: import an OpenStreetMap extract",
     rovadel::tool::RunImport},
    {"route",
     "--network FILE --stops \"x,y;x,y\" [--lonlat] [--tolerance M] [--mode drive|walk]: "
     "solve and print a route",
     rovadel::tool::RunRoute},
    {"register", "[--remove] [--library FILE]: register the classes in the registry store",
     rovadel::tool::RunRegister},
};

int RunHelp(const Arguments&)
{
    std::printf("usage: rovadel [command] [arguments]\n\ncommands:\n");
    for (const Command& command : kCommands)
        std::printf("  %-10s %s\n", std::string(command.name).c_str(),
                    std::string(command.summary).c_str());
    std::printf("\n'rovadel import --help' and 'rovadel route --help' describe every option and "
                "what the coordinates are.\nWithout a command rovadel runs --version. "
                "ROVADEL_HOME names the installation folder.\nExit codes: 0 done, 1 the "
                "installation is not usable, 2 a usage error, 3 the command failed.\n");
    return kOk;
}
} // namespace

int main(int argc, char** argv)
{
#ifdef ROVADEL_CLI_ONE_IMAGE
    rovadel::tool::HandOverWhereNeeded(argc, argv);
#endif
    const std::string_view name = argc > 1 ? std::string_view(argv[1]) : "--version";
    Arguments arguments;
    for (int i = 2; i < argc; ++i)
        arguments.emplace_back(argv[i]);
    for (const Command& command : kCommands)
        if (command.name == name)
            return command.run(arguments);
    std::fprintf(stderr, "rovadel: unknown command '%s' (try 'rovadel help')\n",
                 std::string(name).c_str());
    return kUsage;
}
