#pragma once

// The C runtime's wide-text functions, on UTF-16 char16_t text, with the semantics of their
// Windows counterparts (the counterpart's name is given with each). Number parsing and printing
// is locale-independent: '.' is the decimal separator whatever the process locale.
//
// Paths: a backslash is read as a path separator like '/'; paths are made with '/'.

#include "platform/win/Types.h"

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>

namespace rovadel::crt
{
// wcslen, wcscmp, wcsncmp, wcscpy_s-like helpers.
std::size_t wcslen(const char16_t* text);
int wcscmp(const char16_t* a, const char16_t* b);
int wcsncmp(const char16_t* a, const char16_t* b, std::size_t count);
const char16_t* wcschr(const char16_t* text, char16_t c);
const char16_t* wcsstr(const char16_t* text, const char16_t* part);

// _wtoi / _wtol: skips leading white space, optional sign, decimal digits; stops at the first
// other character; 0 when there are no digits. Out-of-range values saturate (INT_MAX / INT_MIN).
int wtoi(const char16_t* text);
long wtol(const char16_t* text);
// wcstol / wcstoul: as the C functions, base 0 or 2..36 ("0x" prefix for base 16 or 0, leading
// 0 meaning octal for base 0); *end (when given) points after the last character used, or to
// text when nothing was read. Out of range saturates at the 32-bit limits (LONG_MAX / LONG_MIN /
// ULONG_MAX of Windows) and sets errno to ERANGE.
std::int32_t wcstol(const char16_t* text, char16_t** end, int base);
std::uint32_t wcstoul(const char16_t* text, char16_t** end, int base);
// wcstod: leading white space, sign, digits with '.' as the only decimal separator, exponent,
// also "inf", "infinity" and "nan" in any case. *end as for wcstol. Overflow gives ±HUGE_VAL with
// errno ERANGE.
double wcstod(const char16_t* text, char16_t** end);

// _wcsicmp / _wcsnicmp: compare after lower-casing each UTF-16 unit (simple case mapping);
// negative, 0 or positive.
int wcsicmp(const char16_t* a, const char16_t* b);
int wcsnicmp(const char16_t* a, const char16_t* b, std::size_t count);

// _itow / _ultow / _i64tow: writes value in radix (2..36, lower-case letters) into buffer, which
// must be large enough (33 units for 32 bits in radix 2); negative values get a '-' only in radix
// 10, other radixes show the two's complement, as on Windows. Answers buffer.
char16_t* itow(int value, char16_t* buffer, int radix);
char16_t* ultow(unsigned long value, char16_t* buffer, int radix);
char16_t* i64tow(long long value, char16_t* buffer, int radix);

// localtime_s / gmtime_s bridges: false when the time cannot be converted.
bool localtime(std::time_t time, std::tm& out);
bool gmtime(std::time_t time, std::tm& out);
// wcsftime: formats tm with the C format (UTF-16) in the process's LC_TIME locale into at most
// size units including the terminating NUL; answers the count written without the NUL, or 0 when
// it does not fit (buffer then holds an empty text).
std::size_t
wcsftime(char16_t* buffer, std::size_t size, const char16_t* format, const std::tm* time);

// mbstowcs / wcstombs with UTF-8 as the multibyte encoding. With a null destination they answer
// the length the conversion needs (without the NUL). With a destination they write at most count
// units / bytes (NUL-terminated when there is room) and answer the number written without the NUL.
// Invalid input answers (size_t)-1.
std::size_t mbstowcs(char16_t* destination, const char* source, std::size_t count);
std::size_t wcstombs(char* destination, const char16_t* source, std::size_t count);

// UTF-8 <-> UTF-16 over whole strings; unpaired surrogates and invalid UTF-8 become U+FFFD.
std::u16string Utf8ToUtf16(std::string_view text);
std::string Utf16ToUtf8(std::u16string_view text);

// _wsplitpath: splits a path into drive ("" on this platform, or "X:" when the path begins so),
// folder (with its trailing separator), file name and extension (with its '.'). Any output may be
// null. Each output buffer must hold MAX_PATH units; longer parts are cut.
void wsplitpath(
    const char16_t* path, char16_t* drive, char16_t* folder, char16_t* name, char16_t* extension);
// _wmakepath: drive + folder (a '/' added when it ends without a separator) + name + extension
// (a '.' added when it does not start with one). Any part may be null or empty. Output holds
// MAX_PATH units; longer results are cut.
void wmakepath(char16_t* path,
               const char16_t* drive,
               const char16_t* folder,
               const char16_t* name,
               const char16_t* extension);
// _waccess: mode 0 existence, 2 write, 4 read, 6 both; 0 when allowed, -1 otherwise (errno set).
int waccess(const char16_t* path, int mode);

// A UTF-16 path as the file system's narrow path (UTF-8, backslashes turned into '/').
std::string NativePath(std::u16string_view path);

// _fpreset: restores the default floating-point environment (round to nearest, no exception
// flags raised, the default exception masks). Called after catching a failure from a library
// (ICU, Xerces-C) that may have left the environment changed.
void fpreset() noexcept;
} // namespace rovadel::crt
