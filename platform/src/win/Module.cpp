/*
 * Answers module queries from the dynamic loader and loads companion libraries on demand. A module
 * handle here is the load address that dladdr reports, and it can be passed back to dladdr to find
 * the file. For on-demand loading, each file has one shared slot: Load opens the library, whose
 * own start-up code is expected to pass its table to Register, and Load then returns that table.
 */
#include "platform/win/Module.h"

#include "platform/win/Crt.h"

#include <algorithm>
#include <cstring>
#include <dlfcn.h>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <system_error>
#include <vector>

DWORD GetModuleFileNameW(HMODULE module, LPWSTR buffer, DWORD size)
{
    if (buffer == nullptr || size == 0)
        return 0;
    std::string path;
    if (module == nullptr)
    {
        std::error_code ec;
        path = std::filesystem::read_symlink("/proc/self/exe", ec).string();
    }
    else
    {
        Dl_info info{};
        if (::dladdr(module, &info) != 0 && info.dli_fname != nullptr)
        {
            // The loader may have recorded a relative name; it is resolved against the current
            // directory, or kept as it is if that fails.
            std::error_code ec;
            const auto absolute = std::filesystem::absolute(info.dli_fname, ec);
            path = ec ? std::string(info.dli_fname) : absolute.string();
        }
    }
    if (path.empty())
    {
        buffer[0] = 0;
        return 0;
    }
    const std::u16string wide = rovadel::crt::Utf8ToUtf16(path);
    // One unit is kept for the terminator and longer paths are cut: with size 5, four units are
    // copied and 4 is returned.
    const DWORD n = static_cast<DWORD>(std::min<std::size_t>(wide.size(), size - 1));
    std::memcpy(buffer, wide.data(), n * sizeof(char16_t));
    buffer[n] = 0;
    return n;
}

BOOL DisableThreadLibraryCalls(HMODULE) { return TRUE; }

namespace rovadel::win
{
// An address anywhere inside a loaded object gives that object's base; null means no object holds
// it.
HMODULE ModuleOfAddress(const void* address)
{
    Dl_info info{};
    if (address == nullptr || ::dladdr(address, &info) == 0)
        return nullptr;
    return static_cast<HMODULE>(info.dli_fbase);
}

OnDemandLibrary& OnDemandLibrary::Of(const char* file, std::size_t tableSize)
{
    // Never destroyed: a library may be asked for while statics are destroyed. The slots have a
    // lock of their own, since a library asks for its slot while it is loaded under Load's.
    static auto* const slots = new std::vector<std::unique_ptr<OnDemandLibrary>>();
    static auto* const mutex = new std::mutex();
    const std::lock_guard lock(*mutex);
    // The first call for a file fixes its table size. Slots are held by pointer, so returned
    // references survive growth of the vector.
    for (const std::unique_ptr<OnDemandLibrary>& slot : *slots)
        if (slot->m_file == file)
            return *slot;
    slots->push_back(std::unique_ptr<OnDemandLibrary>(new OnDemandLibrary(file, tableSize)));
    return *slots->back();
}

void OnDemandLibrary::Register(const void* table, std::size_t size) noexcept
{
    // A table of another size is ignored, which Load later reports as a different build.
    if (table != nullptr && size == m_tableSize)
        m_table.store(table, std::memory_order_release);
}

const void* OnDemandLibrary::Load(const void* anchor, std::string& why)
{
    if (const void* table = IfLoaded())
        return table;
    static auto* const mutex = new std::mutex();
    const std::lock_guard lock(*mutex);
    // Another thread may have finished the load while this one waited for the lock.
    if (const void* table = IfLoaded())
        return table;
    std::string path;
    Dl_info info{};
    // The library is sought beside the one holding anchor, or beside this code if anchor is null:
    // "/opt/app/libmain.so" leaves "/opt/app/".
    if (::dladdr(anchor != nullptr ? anchor : reinterpret_cast<const void*>(&ModuleOfAddress),
                 &info) != 0 &&
        info.dli_fname != nullptr)
    {
        path = info.dli_fname;
        const std::size_t slash = path.rfind('/');
        path.erase(slash == std::string::npos ? 0 : slash + 1);
    }
    path += m_file;
    // Loading it registers its table.
    if (::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL) == nullptr)
    {
        const char* const error = ::dlerror();
        why = error != nullptr ? error : path;
        return nullptr;
    }
    // A successful dlopen is not enough, since Register may have refused the table.
    if (const void* table = IfLoaded())
        return table;
    why = path + " is of another build";
    return nullptr;
}
} // namespace rovadel::win
