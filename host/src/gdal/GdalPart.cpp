#include "gdal/GdalPart.h"

#include <atomic>
#include <dlfcn.h>
#include <mutex>

#ifndef ROVADEL_GDAL_PART
#error "ROVADEL_GDAL_PART names the host's GDAL part (its soname)"
#endif

namespace rovadel::host::detail
{
namespace
{
std::atomic<const GdalPart*> g_part{nullptr};

// Never destroyed: the part may be asked for while statics are destroyed.
std::mutex& LoadMutex()
{
    static auto* mutex = new std::mutex();
    return *mutex;
}

// The folder this library lies in (with its slash), where the part lies beside it, in the build
// tree as where it is installed; empty when it cannot be told.
std::string OwnFolder()
{
    Dl_info info{};
    if (::dladdr(reinterpret_cast<void*>(&GdalIfLoaded), &info) == 0 || info.dli_fname == nullptr)
        return {};
    const std::string path = info.dli_fname;
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}
} // namespace

void RegisterGdalPart(const GdalPart* part) noexcept
{
    if (part != nullptr && part->size == sizeof(GdalPart))
        g_part.store(part, std::memory_order_release);
}

const GdalPart* GdalIfLoaded() noexcept { return g_part.load(std::memory_order_acquire); }

const GdalPart& Gdal()
{
    if (const GdalPart* part = GdalIfLoaded())
        return *part;
    const std::lock_guard lock(LoadMutex());
    if (const GdalPart* part = GdalIfLoaded())
        return *part;
    const std::string path = OwnFolder() + ROVADEL_GDAL_PART;
    // Loading it registers it; it stays loaded for the process.
    if (::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL) == nullptr)
    {
        const char* why = ::dlerror();
        throw GdalUnavailable("GDAL cannot be loaded: " +
                              std::string(why != nullptr ? why : path.c_str()));
    }
    if (const GdalPart* part = GdalIfLoaded())
        return *part;
    throw GdalUnavailable("GDAL cannot be loaded: " + path + " is of another build");
}

std::unique_ptr<DirectRows> DirectRowsOf(IUnknown* table)
{
    const GdalPart* part = GdalIfLoaded();
    return part != nullptr && table != nullptr ? part->directRows(table) : nullptr;
}
} // namespace rovadel::host::detail
