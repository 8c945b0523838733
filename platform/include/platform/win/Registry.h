#pragma once

// The registry: a hierarchical store of hives, keys and REG_SZ values, kept in a file so that a
// value written by one process is read by the next.
//
// The file is named by the environment setting ROVADEL_REGISTRY; without it, it is
// $XDG_CONFIG_HOME/rovadel/registry (or ~/.config/rovadel/registry). Every call reads the file
// afresh and every change writes it back at once (atomically, under a file lock), so handles stay
// valid across processes. Key and value names compare case-insensitively and keep the case they
// were created with; a key path separates its names with backslashes.
//
// A store that cannot be locked (its lock file, the store path plus ".lock", cannot be opened or
// locked) or whose path names anything but a regular file fails every call on it with
// ERROR_CANTREAD (reads) or ERROR_CANTWRITE (changes), having read or written nothing. A key or
// value name holding a control character (U+0000 to U+001F, U+007F) is refused with
// ERROR_INVALID_PARAMETER.

#include "platform/win/FileFind.h"
#include "platform/win/Types.h"

#include <string>

struct HKEY__;
using HKEY = HKEY__*;
using PHKEY = HKEY*;
using REGSAM = DWORD;
using LSTATUS = LONG;

#define HKEY_CLASSES_ROOT (reinterpret_cast<HKEY>(static_cast<std::uintptr_t>(0x80000000u)))
#define HKEY_CURRENT_USER (reinterpret_cast<HKEY>(static_cast<std::uintptr_t>(0x80000001u)))
#define HKEY_LOCAL_MACHINE (reinterpret_cast<HKEY>(static_cast<std::uintptr_t>(0x80000002u)))

inline constexpr DWORD REG_NONE = 0;
inline constexpr DWORD REG_SZ = 1;

inline constexpr REGSAM KEY_QUERY_VALUE = 0x0001;
inline constexpr REGSAM KEY_SET_VALUE = 0x0002;
inline constexpr REGSAM KEY_CREATE_SUB_KEY = 0x0004;
inline constexpr REGSAM KEY_ENUMERATE_SUB_KEYS = 0x0008;
inline constexpr REGSAM KEY_READ = 0x20019;
inline constexpr REGSAM KEY_WRITE = 0x20006;
inline constexpr REGSAM KEY_ALL_ACCESS = 0xF003F;

inline constexpr DWORD REG_OPTION_NON_VOLATILE = 0;
inline constexpr DWORD REG_CREATED_NEW_KEY = 1;
inline constexpr DWORD REG_OPENED_EXISTING_KEY = 2;

// Creates the key path (every missing level) under parent, or opens it when it exists; an empty
// or null path opens parent again. class, options, access and security are accepted and ignored.
LSTATUS RegCreateKeyExW(HKEY parent,
                        LPCWSTR path,
                        DWORD reserved,
                        LPWSTR keyClass,
                        DWORD options,
                        REGSAM access,
                        void* security,
                        PHKEY result,
                        DWORD* disposition);
// Opens an existing key; ERROR_FILE_NOT_FOUND when it does not exist.
LSTATUS RegOpenKeyExW(HKEY parent, LPCWSTR path, DWORD options, REGSAM access, PHKEY result);
// Writes a value (a null or empty name is the key's default value). Only REG_SZ is kept: data is
// UTF-16 of cbData bytes, a terminating NUL optional. Other types give ERROR_INVALID_PARAMETER.
LSTATUS
RegSetValueExW(HKEY key, LPCWSTR name, DWORD reserved, DWORD type, const BYTE* data, DWORD cbData);
// Reads a value: *type REG_SZ, *cbData the size in bytes including the NUL. With a null data only
// the size is answered; a buffer too small gives ERROR_MORE_DATA with the size needed.
// ERROR_FILE_NOT_FOUND when the value (or the key) does not exist.
LSTATUS
RegQueryValueExW(HKEY key, LPCWSTR name, DWORD* reserved, DWORD* type, BYTE* data, DWORD* cbData);
// The name of sub-key index (in creation order) into name of *cchName units; *cchName becomes
// the length without the NUL. ERROR_NO_MORE_ITEMS past the last, ERROR_MORE_DATA when it does not
// fit. keyClass and lastWrite may be null (and are answered empty).
LSTATUS RegEnumKeyExW(HKEY key,
                      DWORD index,
                      LPWSTR name,
                      DWORD* cchName,
                      DWORD* reserved,
                      LPWSTR keyClass,
                      DWORD* cchClass,
                      FILETIME* lastWrite);
// Deletes a key that has no sub-keys (ERROR_ACCESS_DENIED when it has some, as on Windows).
LSTATUS RegDeleteKeyW(HKEY parent, LPCWSTR path);
LSTATUS RegDeleteValueW(HKEY key, LPCWSTR name);
LSTATUS RegCloseKey(HKEY key);

inline LSTATUS RegCreateKeyEx(HKEY parent,
                              LPCWSTR path,
                              DWORD reserved,
                              LPWSTR keyClass,
                              DWORD options,
                              REGSAM access,
                              void* security,
                              PHKEY result,
                              DWORD* disposition)
{
    return RegCreateKeyExW(parent, path, reserved, keyClass, options, access, security, result,
                           disposition);
}
inline LSTATUS RegOpenKeyEx(HKEY parent, LPCWSTR path, DWORD options, REGSAM access, PHKEY result)
{
    return RegOpenKeyExW(parent, path, options, access, result);
}
inline LSTATUS
RegSetValueEx(HKEY key, LPCWSTR name, DWORD reserved, DWORD type, const BYTE* data, DWORD cbData)
{
    return RegSetValueExW(key, name, reserved, type, data, cbData);
}
inline LSTATUS
RegQueryValueEx(HKEY key, LPCWSTR name, DWORD* reserved, DWORD* type, BYTE* data, DWORD* cbData)
{
    return RegQueryValueExW(key, name, reserved, type, data, cbData);
}
inline LSTATUS RegEnumKeyEx(HKEY key,
                            DWORD index,
                            LPWSTR name,
                            DWORD* cchName,
                            DWORD* reserved,
                            LPWSTR keyClass,
                            DWORD* cchClass,
                            FILETIME* lastWrite)
{
    return RegEnumKeyExW(key, index, name, cchName, reserved, keyClass, cchClass, lastWrite);
}
inline LSTATUS RegDeleteKey(HKEY parent, LPCWSTR path) { return RegDeleteKeyW(parent, path); }

namespace rovadel::win
{
// The file the registry is kept in (UTF-8 path).
std::string RegistryFilePath();
// Points the registry at another file for the rest of the process (tests); an empty path returns
// to the environment setting.
void SetRegistryFilePath(const std::string& path);
} // namespace rovadel::win
