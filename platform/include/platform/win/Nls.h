#pragma once

// National-language services: the user's locale as a Windows LCID, the thread locale, locale
// texts, and locale-formatted clock times and dates (through ICU).
//
// The user's locale comes from ROVADEL_LANGUAGE ("de-DE", "de_DE" or "de"), else LC_ALL /
// LC_MESSAGES / LANG; "C", "POSIX" and nothing mean en-US (1033).

#include "platform/win/Types.h"

#include <cstdint>
#include <string>

using LCID = std::uint32_t;
using LCTYPE = DWORD;

struct SYSTEMTIME
{
    WORD wYear;
    WORD wMonth;     // 1..12
    WORD wDayOfWeek; // 0 Sunday .. 6
    WORD wDay;
    WORD wHour;
    WORD wMinute;
    WORD wSecond;
    WORD wMilliseconds;
};

inline constexpr LCID LOCALE_USER_DEFAULT = 0x0400;
inline constexpr LCID LOCALE_SYSTEM_DEFAULT = 0x0800;
inline constexpr LCID LOCALE_INVARIANT = 0x007F;

inline constexpr LCTYPE LOCALE_SDECIMAL = 0x0E;
inline constexpr LCTYPE LOCALE_STHOUSAND = 0x0F;
inline constexpr LCTYPE LOCALE_SCURRENCY = 0x14;
inline constexpr LCTYPE LOCALE_SMONDECIMALSEP = 0x16;
inline constexpr LCTYPE LOCALE_SMONTHOUSANDSEP = 0x17;
inline constexpr LCTYPE LOCALE_SISO639LANGNAME = 0x59;
inline constexpr LCTYPE LOCALE_SISO3166CTRYNAME = 0x5A;

inline constexpr DWORD TIME_NOMINUTESORSECONDS = 0x1;
inline constexpr DWORD TIME_NOSECONDS = 0x2;
inline constexpr DWORD DATE_SHORTDATE = 0x1;
inline constexpr DWORD DATE_LONGDATE = 0x2;

// The user's locale (1033 when it has no Windows id).
LCID GetUserDefaultLCID();
LCID GetSystemDefaultLCID();
// The calling thread's locale: the user's until SetThreadLocale changes it for the thread.
LCID GetThreadLocale();
BOOL SetThreadLocale(LCID locale);

// Copies a locale text into buffer of size units (NUL included) and answers the units written
// with the NUL; size 0 answers the size needed. 0 on failure (GetLastError tells which).
int GetLocaleInfoW(LCID locale, LCTYPE type, LPWSTR buffer, int size);

// The time (date fields ignored) or the date (time fields ignored) of time in the locale's
// short form; format, when given, is an ICU date pattern in which the Windows "tt" stands for the
// AM/PM marker. A null time means now. Answers as GetLocaleInfoW.
int GetTimeFormatW(
    LCID locale, DWORD flags, const SYSTEMTIME* time, LPCWSTR format, LPWSTR buffer, int size);
int GetDateFormatW(
    LCID locale, DWORD flags, const SYSTEMTIME* time, LPCWSTR format, LPWSTR buffer, int size);

namespace rovadel::win
{
// The user's locale as an ICU name, "de_DE" or "en_US".
std::string UserLocaleName();
// The ICU name of an LCID ("" when ICU does not know it); the special user, system and invariant
// ids are resolved first.
std::string LocaleNameOfLcid(LCID locale);
} // namespace rovadel::win
