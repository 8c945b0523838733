#pragma once

// FindFirstFileW / FindNextFileW / FindClose over std::filesystem, and file attributes.
//
// Paths are UTF-16; a backslash is read as a path separator like '/'. The pattern's last component
// may hold the wildcards '*' and '?' (matched case-sensitively, as the file system compares names);
// "." and ".." are reported first for a "*" pattern over a folder, as on Windows.

#include "platform/win/Types.h"

inline constexpr DWORD FILE_ATTRIBUTE_READONLY = 0x01;
inline constexpr DWORD FILE_ATTRIBUTE_HIDDEN = 0x02;
inline constexpr DWORD FILE_ATTRIBUTE_DIRECTORY = 0x10;
inline constexpr DWORD FILE_ATTRIBUTE_NORMAL = 0x80;
inline constexpr DWORD INVALID_FILE_ATTRIBUTES = 0xFFFFFFFFu;

struct FILETIME
{
    DWORD dwLowDateTime;
    DWORD dwHighDateTime;
};

struct WIN32_FIND_DATAW
{
    DWORD dwFileAttributes;
    FILETIME ftCreationTime;
    FILETIME ftLastAccessTime;
    FILETIME ftLastWriteTime;
    DWORD nFileSizeHigh;
    DWORD nFileSizeLow;
    DWORD dwReserved0;
    DWORD dwReserved1;
    char16_t cFileName[MAX_PATH];
    char16_t cAlternateFileName[14];
};
using LPWIN32_FIND_DATAW = WIN32_FIND_DATAW*;

// INVALID_HANDLE_VALUE: the answer of FindFirstFileW when nothing matches.
#define INVALID_HANDLE_VALUE (reinterpret_cast<HANDLE>(static_cast<std::intptr_t>(-1)))

// Starts a search; fills data with the first match. INVALID_HANDLE_VALUE when the folder cannot be
// read or nothing matches.
HANDLE FindFirstFileW(LPCWSTR pattern, WIN32_FIND_DATAW* data);
// Next match; FALSE at the end (GetLastError() gives ERROR_NO_MORE_FILES).
BOOL FindNextFileW(HANDLE search, WIN32_FIND_DATAW* data);
// FALSE for a handle that is not an open search.
BOOL FindClose(HANDLE search);

// Attributes of a file or folder; INVALID_FILE_ATTRIBUTES when it does not exist.
DWORD GetFileAttributesW(LPCWSTR path);

// The error code of the calling thread's last failed file or registry call.
DWORD GetLastError();
void SetLastError(DWORD code);
