// The hand-over of a command from the program in one image to the program over the shared
// libraries (OneImage.h). The image is linked with dlopen wrapped (--wrap=dlopen): a library that
// a command asks for on demand, where none was foreseen (SQLite for a file beside a journal,
// Xerces-C for a configuration file the tree reader's scanner leaves to it), hands the whole
// command over before anything is loaded. Standard output not yet flushed is left to the other
// program, which prints it again; a command prints its results at its end, after the loads.

#include "OneImage.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>
#include <unistd.h>

#ifndef ROVADEL_SHARED_PROGRAM
#error "ROVADEL_SHARED_PROGRAM names the program over the shared libraries"
#endif
#ifndef ROVADEL_INSTALLED_SHARED_PROGRAM
#error "ROVADEL_INSTALLED_SHARED_PROGRAM is where the program over the shared libraries is installed"
#endif

extern "C" void* __real_dlopen(const char* file, int mode);

namespace
{
constexpr int kFailed = 3;

char** g_arguments = nullptr;

// Beside this program (as in the build tree), else where it is installed.
std::string SharedProgram()
{
    std::error_code ec;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (!ec)
    {
        const std::filesystem::path beside = self.parent_path() / ROVADEL_SHARED_PROGRAM;
        if (::access(beside.c_str(), X_OK) == 0)
            return beside.string();
    }
    return ROVADEL_INSTALLED_SHARED_PROGRAM;
}

// Returns only when the program cannot be started, with errno set.
std::string HandOver()
{
    const std::string program = SharedProgram();
    ::execv(program.c_str(), g_arguments);
    return program;
}

bool LoadsOnDemand(int argc, char** argv)
{
    if (argc < 2)
        return false;
    const std::string_view command = argv[1];
    if (command == "import" || command == "register")
        return true;
    if (command != "route")
        return false;
    for (int i = 2; i < argc; ++i)
        if (std::string_view(argv[i]) == "--output")
            return true;
    return false;
}
} // namespace

void rovadel::tool::HandOverWhereNeeded(int argc, char** argv)
{
    g_arguments = argv;
    if (!LoadsOnDemand(argc, argv))
        return;
    const std::string program = HandOver();
    std::fprintf(stderr, "rovadel: %s cannot be started: %s\n", program.c_str(),
                 std::strerror(errno));
    std::exit(kFailed);
}

// Every dlopen of the image's code (our layers, the C++ library, ICU) comes here.
extern "C" void* __wrap_dlopen(const char* file, int mode)
{
    if (file == nullptr || (mode & RTLD_NOLOAD) != 0)
        return __real_dlopen(file, mode);
    if (g_arguments == nullptr)
    {
        std::fprintf(stderr, "rovadel: %s cannot be loaded before the program starts\n", file);
        return nullptr;
    }
    const std::string program = HandOver();
    std::fprintf(stderr, "rovadel: %s would be loaded by %s, which cannot be started: %s\n",
                 file, program.c_str(), std::strerror(errno));
    return nullptr;
}
