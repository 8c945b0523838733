/*
 * Reads and writes single REG_SZ values below a hive the caller names. Each call opens its own key
 * and closes it before returning; a read that fails answers the caller's fallback, while a write
 * reports success as a bool.
 */
#include "platform/qm/RegString.h"

namespace qm
{
std::u16string GetRegString(HKEY hive,
                            std::u16string_view path,
                            std::u16string_view name,
                            std::u16string_view fallback)
{
    // The registry calls need null-terminated text, which a view does not promise, hence the
    // copies.
    const std::u16string keyPath(path);
    const std::u16string valueName(name);
    HKEY key = nullptr;
    if (RegOpenKeyExW(hive, keyPath.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return std::u16string(fallback);
    std::u16string result(fallback);
    DWORD type = 0;
    DWORD bytes = 0;
    // Asks for type and byte size only; a value of another type leaves the fallback.
    if (RegQueryValueExW(key, valueName.c_str(), nullptr, &type, nullptr, &bytes) ==
            ERROR_SUCCESS &&
        type == REG_SZ)
    {
        // One spare zeroed unit ends a value stored without its null: 6 bytes give 4 units.
        std::u16string buffer(bytes / sizeof(char16_t) + 1, u'\0');
        DWORD size = static_cast<DWORD>(buffer.size() * sizeof(char16_t));
        if (RegQueryValueExW(key, valueName.c_str(), nullptr, &type,
                             reinterpret_cast<BYTE*>(buffer.data()), &size) == ERROR_SUCCESS)
            result.assign(buffer.c_str());
    }
    RegCloseKey(key);
    return result;
}

bool SetRegString(HKEY hive,
                  std::u16string_view path,
                  std::u16string_view name,
                  std::u16string_view value)
{
    const std::u16string keyPath(path);
    const std::u16string valueName(name);
    const std::u16string text(value);
    HKEY key = nullptr;
    if (RegCreateKeyExW(hive, keyPath.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                        KEY_READ | KEY_WRITE, nullptr, &key, nullptr) != ERROR_SUCCESS)
        return false;
    // The size counts bytes and the terminating null, so "ab" is stored as 6.
    const LSTATUS status = RegSetValueExW(key, valueName.c_str(), 0, REG_SZ,
                                          reinterpret_cast<const BYTE*>(text.c_str()),
                                          static_cast<DWORD>((text.size() + 1) * sizeof(char16_t)));
    RegCloseKey(key);
    return status == ERROR_SUCCESS;
}
} // namespace qm
