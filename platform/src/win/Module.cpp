#include "platform/win/Module.h"

#include "platform/win/Crt.h"

#include <algorithm>
#include <cstring>
#include <dlfcn.h>
#include <filesystem>
#include <string>
#include <system_error>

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
    const DWORD n = static_cast<DWORD>(std::min<std::size_t>(wide.size(), size - 1));
    std::memcpy(buffer, wide.data(), n * sizeof(char16_t));
    buffer[n] = 0;
    return n;
}

BOOL DisableThreadLibraryCalls(HMODULE) { return TRUE; }

namespace rovadel::win
{
HMODULE ModuleOfAddress(const void* address)
{
    Dl_info info{};
    if (address == nullptr || ::dladdr(address, &info) == 0)
        return nullptr;
    return static_cast<HMODULE>(info.dli_fbase);
}
} // namespace rovadel::win
