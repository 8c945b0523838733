/*
 * Fixes the width of the Windows scalar names: LONG and DWORD have 32 bits even where the
 * compiler's own long has 64, and wide text is made of char16_t whatever the size of wchar_t.
 */
#pragma once

// The Windows scalar types and constants the system's code is written with.

#include <cstdint>

using BYTE = std::uint8_t;
using WORD = std::uint16_t;
using DWORD = std::uint32_t;
using LONG = std::int32_t;
using ULONG = std::uint32_t;
using UINT = std::uint32_t;
using INT = std::int32_t;
using BOOL = std::int32_t;
using LPVOID = void*;
using LPWSTR = char16_t*;
using LPCWSTR = const char16_t*;
using LPSTR = char*;
using LPCSTR = const char*;
using HANDLE = void*;

#ifndef TRUE
// Guarded, since another header may already have defined the macro.
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif

// Counts the terminating NUL, so the longest path text has 259 units.
inline constexpr DWORD MAX_PATH = 260;

// Win32 error codes answered by the registry and file functions.
inline constexpr LONG ERROR_SUCCESS = 0;
inline constexpr LONG ERROR_FILE_NOT_FOUND = 2;
inline constexpr LONG ERROR_PATH_NOT_FOUND = 3;
inline constexpr LONG ERROR_ACCESS_DENIED = 5;
inline constexpr LONG ERROR_INVALID_HANDLE = 6;
inline constexpr LONG ERROR_NOT_ENOUGH_MEMORY = 8;
inline constexpr LONG ERROR_NO_MORE_FILES = 18;
inline constexpr LONG ERROR_INVALID_PARAMETER = 87;
inline constexpr LONG ERROR_MORE_DATA = 234;
inline constexpr LONG ERROR_NO_MORE_ITEMS = 259;
inline constexpr LONG ERROR_KEY_HAS_CHILDREN = 1020;
inline constexpr LONG ERROR_CANTWRITE = 1013;
inline constexpr LONG ERROR_CANTREAD = 1012;
