/*
 * Turns the command line into one call of a function that a shared library exports, which adds or
 * removes that library's COM registration. Arguments are read to the end before anything is
 * loaded, so a wrong one leaves the registry store untouched. The library does the writing itself;
 * the code here picks the function, reports the outcome and returns the exit code.
 */
#include "RegisterCommand.h"

#include "platform/com/HResult.h"
#include "platform/win/Registry.h"

#include <cinttypes>
#include <cstdio>
#include <dlfcn.h>
#include <string>

#ifndef ROVADEL_INSTALLED_LIBRARY
// Must be a string literal, as the usage text joins it to its neighbours. Without a slash in it,
// dlopen looks the name up on the loader's search path.
#define ROVADEL_INSTALLED_LIBRARY "librovadel.so"
#endif

namespace rovadel::tool
{
namespace
{
constexpr int kOk = 0;
constexpr int kUsage = 2;
constexpr int kFailed = 3;

const char kRegisterUsage[] =
    "usage: rovadel register [--remove] [--library FILE]\n"
    "\n"
    "Writes the COM registration of every class of the directions library into the registry\n"
    "store, as a set-up step does: the class keys under CLSID with the library's path and the\n"
    "\"Apartment\" threading model, the ProgIDs tovuRovadel.<class> and tovuRovadel.<class>.1,\n"
    "and the classes' component categories. Registering again gives the same keys.\n"
    "\n"
    "options:\n"
    "  --remove        removes that registration instead (classes not registered are no\n"
    "                  failure)\n"
    "  --library FILE  the library to register (default: the installed " ROVADEL_INSTALLED_LIBRARY
    ")\n"
    "  --help          print this text\n"
    "\n"
    "The store is the file ROVADEL_REGISTRY names (default ~/.config/rovadel/registry).\n";

// Puts the usage on standard error, where --help prints it on standard output and succeeds.
int Usage(const std::string& message)
{
    std::fprintf(stderr, "rovadel: %s\n%s", message.c_str(), kRegisterUsage);
    return kUsage;
}
} // namespace

int RunRegister(const Arguments& arguments)
{
    bool remove = false;
    std::string library = ROVADEL_INSTALLED_LIBRARY;
    // Options come in any order and the last --library wins. The first --help or wrong argument
    // ends the reading: "--remove --help" removes nothing and returns 0.
    for (std::size_t i = 0; i < arguments.size(); ++i)
    {
        const std::string_view a = arguments[i];
        if (a == "--help" || a == "-h")
        {
            std::printf("%s", kRegisterUsage);
            return kOk;
        }
        if (a == "--remove")
            remove = true;
        else if (a == "--library" && i + 1 < arguments.size())
            library = std::string(arguments[++i]);
        else if (a == "--library")
            return Usage("--library needs a value");
        else
            return Usage("unexpected argument " + std::string(a));
    }

    // The library's own copy of the classes registers itself, as on a set-up step; it stays
    // loaded until the program ends.
    void* handle = ::dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr)
    {
        std::fprintf(stderr, "rovadel: the library %s cannot be loaded: %s\n", library.c_str(),
                     ::dlerror());
        return kFailed;
    }
    // Looked up by this exact name, so the library must export it unmangled, taking no arguments.
    const char* entry = remove ? "tovuDllUnregisterServer" : "tovuDllRegisterServer";
    auto* call = reinterpret_cast<HRESULT (*)()>(::dlsym(handle, entry));
    if (call == nullptr)
    {
        std::fprintf(stderr, "rovadel: %s has no %s\n", library.c_str(), entry);
        return kFailed;
    }
    const HRESULT hr = call();
    const std::string store = win::RegistryFilePath();
    // Only negative codes fail: S_FALSE (1) counts as success, 0x80004005 does not.
    if (FAILED(hr))
    {
        std::fprintf(stderr, "rovadel: %s of %s failed with 0x%08" PRIX32 " (store %s)\n", entry,
                     library.c_str(), static_cast<std::uint32_t>(hr), store.c_str());
        return kFailed;
    }
    std::printf(remove ? "removed the registration of %s from %s\n"
                       : "registered the classes of %s in %s\n",
                library.c_str(), store.c_str());
    return kOk;
}
} // namespace rovadel::tool
