/*
 * Answers Win32 locale queries and formats dates and times through ICU. Each LCID is first turned
 * into an ICU locale name, with the default ids resolved from environment variables, and the
 * resulting text leaves through one routine that applies the Win32 buffer rules. A failed query or
 * formatting call returns 0 and leaves a code with SetLastError. The locale set for a thread is
 * only stored and returned: an LCID of 0 means the user's locale, not the thread's.
 */
#include "platform/win/Nls.h"

#include "platform/win/FileFind.h"
#include "platform/win/LocaleNumberSymbols.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <unicode/udat.h>
#include <unicode/uloc.h>
#include <unicode/unum.h>
#include <unicode/ustring.h>

namespace
{
// 0 means that none was set, and GetThreadLocale then gives the user's default.
thread_local LCID t_threadLocale = 0;

// Copies text into buffer with the answer convention of the locale functions.
int Answer(const std::u16string& text, LPWSTR buffer, int size)
{
    // The count includes the terminating zero. For "EUR", size 0 returns 4, size 3 fails, and size
    // 4 copies all four units.
    const int needed = static_cast<int>(text.size()) + 1;
    // Tested before the buffer, so a null buffer is allowed when only asking for the size.
    if (size == 0)
        return needed;
    if (buffer == nullptr || size < needed)
    {
        SetLastError(buffer == nullptr ? ERROR_INVALID_PARAMETER : 122 /* insufficient buffer */);
        return 0;
    }
    std::memcpy(buffer, text.c_str(), static_cast<std::size_t>(needed) * sizeof(char16_t));
    return needed;
}

// Milliseconds since 1970 of the fields, read as UTC (the formatters then use UTC too, so the
// fields come out as they went in).
UDate FieldsToUDate(const SYSTEMTIME& t)
{
    std::tm fields{};
    // std::tm counts years from 1900 and months from 0, so March 2024 becomes 124 and 2.
    // wDayOfWeek is not read; the weekday follows from the date.
    fields.tm_year = t.wYear - 1900;
    fields.tm_mon = t.wMonth - 1;
    fields.tm_mday = t.wDay;
    fields.tm_hour = t.wHour;
    fields.tm_min = t.wMinute;
    fields.tm_sec = t.wSecond;
    const std::time_t seconds = ::timegm(&fields);
    return static_cast<UDate>(seconds) * 1000.0 + t.wMilliseconds;
}

// Local wall-clock time in whole seconds; wMilliseconds stays 0.
SYSTEMTIME Now()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    ::localtime_r(&now, &local);
    SYSTEMTIME t{};
    t.wYear = static_cast<WORD>(local.tm_year + 1900);
    t.wMonth = static_cast<WORD>(local.tm_mon + 1);
    t.wDayOfWeek = static_cast<WORD>(local.tm_wday);
    t.wDay = static_cast<WORD>(local.tm_mday);
    t.wHour = static_cast<WORD>(local.tm_hour);
    t.wMinute = static_cast<WORD>(local.tm_min);
    t.wSecond = static_cast<WORD>(local.tm_sec);
    return t;
}

// The two styles count only when format is null. A null time means now.
int FormatDateTime(LCID locale,
                   UDateFormatStyle timeStyle,
                   UDateFormatStyle dateStyle,
                   const SYSTEMTIME* time,
                   LPCWSTR format,
                   LPWSTR buffer,
                   int size)
{
    const std::string name = rovadel::win::LocaleNameOfLcid(locale);
    if (name.empty())
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const SYSTEMTIME fields = time != nullptr ? *time : Now();
    std::u16string pattern;
    if (format != nullptr)
    {
        pattern = format;
        // The Win32 AM/PM marker "tt" is "a" in ICU patterns: "h:mm tt" becomes "h:mm a". The
        // search can resume at the same place because the replacement holds no t.
        for (std::size_t at = pattern.find(u"tt"); at != std::u16string::npos;
             at = pattern.find(u"tt", at))
            pattern.replace(at, 2, u"a");
    }
    UErrorCode status = U_ZERO_ERROR;
    // The zone must stay UTC to match FieldsToUDate; another one would shift the hours that are
    // printed.
    UDateFormat* formatter =
        format != nullptr
            ? udat_open(UDAT_PATTERN, UDAT_PATTERN, name.c_str(), u"UTC", -1, pattern.c_str(),
                        static_cast<int32_t>(pattern.size()), &status)
            : udat_open(timeStyle, dateStyle, name.c_str(), u"UTC", -1, nullptr, 0, &status);
    if (U_FAILURE(status))
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    UChar out[260];
    status = U_ZERO_ERROR;
    const int32_t n = udat_format(formatter, FieldsToUDate(fields), out, 260, nullptr, &status);
    udat_close(formatter);
    // Longer text is an ICU error, but exactly 260 units only brings a warning about the missing
    // terminator, so the length is tested too. The longest result is 259 units.
    if (U_FAILURE(status) || n >= 260)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    return Answer(std::u16string(out, static_cast<std::size_t>(n)), buffer, size);
}

// Returns 1 or 0, which GetLocaleInfoW uses as its success flag; out is left unchanged on failure.
int NumberSymbol(const std::string& name,
                 UNumberFormatStyle style,
                 UNumberFormatSymbol symbol,
                 std::u16string& out)
{
    UErrorCode status = U_ZERO_ERROR;
    UNumberFormat* format = unum_open(style, nullptr, 0, name.c_str(), nullptr, &status);
    if (U_FAILURE(status))
        return 0;
    UChar text[64];
    const int32_t n = unum_getSymbol(format, symbol, text, 64, &status);
    unum_close(format);
    if (U_FAILURE(status) || n >= 64)
        return 0;
    out.assign(text, static_cast<std::size_t>(n));
    return 1;
}
} // namespace

namespace rovadel::win
{
std::string UserLocaleName()
{
    const char* setting = nullptr;
    // The first variable that is set and not empty decides, even if its value turns out to be
    // unusable below.
    for (const char* name : {"ROVADEL_LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"})
    {
        const char* value = std::getenv(name);
        if (value != nullptr && *value != 0)
        {
            setting = value;
            break;
        }
    }
    const std::string text = setting == nullptr ? "" : setting;
    // The C and POSIX locales name no language, so they get the same default as no setting at all;
    // "C.UTF-8" is caught by the prefix test.
    if (text.empty() || text == "C" || text == "POSIX" || text.rfind("C.", 0) == 0)
        return "en_US";
    std::string language, country;
    bool inCountry = false;
    // Keeps language and country and normalises their case: "pt-br.UTF-8" gives "pt_BR" and
    // "de_DE@euro" gives "de_DE". A second separator ends the scan.
    for (char c : text)
    {
        if (c == '.' || c == '@')
            break;
        if (c == '_' || c == '-')
        {
            if (inCountry)
                break;
            inCountry = true;
            continue;
        }
        // A character other than a letter in either part drops the whole setting in favour of the
        // default.
        if (!std::isalpha(static_cast<unsigned char>(c)))
            return "en_US";
        if (inCountry)
            country.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(c))));
        else
            language.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
    }
    if (language.empty())
        return "en_US";
    return country.empty() ? language : language + "_" + country;
}

// An empty result means ICU does not know the id, and callers report that as an invalid parameter.
std::string LocaleNameOfLcid(LCID locale)
{
    if (locale == 0 || locale == LOCALE_USER_DEFAULT || locale == LOCALE_SYSTEM_DEFAULT)
        return UserLocaleName();
    if (locale == LOCALE_INVARIANT)
        return "en_US_POSIX";
    char name[157];
    UErrorCode status = U_ZERO_ERROR;
    const int32_t n = uloc_getLocaleForLCID(locale, name, sizeof name, &status);
    if (U_FAILURE(status) || n <= 0)
        return {};
    return std::string(name, static_cast<std::size_t>(n));
}
} // namespace rovadel::win

LCID GetUserDefaultLCID()
{
    const std::string name = rovadel::win::UserLocaleName();
    LCID lcid = uloc_getLCID(name.c_str());
    // ICU may know the language but not the pair with its country, so the part before '_' is tried
    // alone. A name without '_' is simply tried again whole.
    if (lcid == 0)
        lcid = uloc_getLCID(name.substr(0, name.find('_')).c_str());
    // 1033 is US English, in line with the en_US default of UserLocaleName.
    return lcid == 0 ? 1033 : lcid;
}

LCID GetSystemDefaultLCID() { return GetUserDefaultLCID(); }

LCID GetThreadLocale() { return t_threadLocale != 0 ? t_threadLocale : GetUserDefaultLCID(); }

BOOL SetThreadLocale(LCID locale)
{
    // The id is checked before it is stored, so a failed call keeps the earlier locale. Passing 0
    // succeeds and returns the thread to the user's default.
    if (rovadel::win::LocaleNameOfLcid(locale).empty())
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    t_threadLocale = locale;
    return TRUE;
}

int GetLocaleInfoW(LCID locale, LCTYPE type, LPWSTR buffer, int size)
{
    const std::string name = rovadel::win::LocaleNameOfLcid(locale);
    std::u16string text;
    // Stays 0 for an unknown locale, a failed lookup or a type not handled below; all of these end
    // in ERROR_INVALID_PARAMETER.
    int ok = 0;
    if (!name.empty())
    {
        switch (type)
        {
        case LOCALE_SDECIMAL:
        case LOCALE_STHOUSAND:
        {
            // From the locale's data, as ICU's decimal format has them, without loading ICU's
            // format library for it.
            rovadel::win::LocaleNumberSymbols symbols;
            // A false result, such as for a numbering system that is not decimal, falls back to
            // asking an ICU number format.
            if (rovadel::win::ReadLocaleNumberSymbols(name.c_str(), symbols))
            {
                text = type == LOCALE_SDECIMAL ? symbols.decimal : symbols.grouping;
                ok = 1;
            }
            else
                ok = NumberSymbol(name, UNUM_DECIMAL,
                                  type == LOCALE_SDECIMAL ? UNUM_DECIMAL_SEPARATOR_SYMBOL
                                                          : UNUM_GROUPING_SEPARATOR_SYMBOL,
                                  text);
            break;
        }
        // The currency style is needed here and in the next two cases, so that symbol and
        // separators are those used for money.
        case LOCALE_SCURRENCY:
            ok = NumberSymbol(name, UNUM_CURRENCY, UNUM_CURRENCY_SYMBOL, text);
            break;
        case LOCALE_SMONDECIMALSEP:
            ok = NumberSymbol(name, UNUM_CURRENCY, UNUM_MONETARY_SEPARATOR_SYMBOL, text);
            break;
        case LOCALE_SMONTHOUSANDSEP:
            ok = NumberSymbol(name, UNUM_CURRENCY, UNUM_MONETARY_GROUPING_SEPARATOR_SYMBOL, text);
            break;
        case LOCALE_SISO639LANGNAME:
        {
            char part[16];
            UErrorCode status = U_ZERO_ERROR;
            const int32_t n = uloc_getLanguage(name.c_str(), part, sizeof part, &status);
            ok = U_SUCCESS(status) && n > 0;
            // On failure n may exceed the array, so an empty range is copied instead.
            text.assign(part, part + (ok ? n : 0));
            break;
        }
        case LOCALE_SISO3166CTRYNAME:
        {
            char part[16];
            UErrorCode status = U_ZERO_ERROR;
            const int32_t n = uloc_getCountry(name.c_str(), part, sizeof part, &status);
            // A locale without a country, such as "de", has length 0 here and counts as a failure.
            ok = U_SUCCESS(status) && n > 0;
            text.assign(part, part + (ok ? n : 0));
            break;
        }
        default:
            break;
        }
    }
    if (!ok)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    return Answer(text, buffer, size);
}

int GetTimeFormatW(
    LCID locale, DWORD flags, const SYSTEMTIME* time, LPCWSTR format, LPWSTR buffer, int size)
{
    // The flags matter only when format is null. UDAT_NONE as the date style keeps the date out of
    // the text.
    const UDateFormatStyle style =
        (flags & (TIME_NOSECONDS | TIME_NOMINUTESORSECONDS)) != 0 ? UDAT_SHORT : UDAT_MEDIUM;
    return FormatDateTime(locale, style, UDAT_NONE, time, format, buffer, size);
}

int GetDateFormatW(
    LCID locale, DWORD flags, const SYSTEMTIME* time, LPCWSTR format, LPWSTR buffer, int size)
{
    // Without DATE_LONGDATE the short form is used, also for flags of 0. Here the time style is
    // UDAT_NONE, so only the date is written.
    const UDateFormatStyle style = (flags & DATE_LONGDATE) != 0 ? UDAT_LONG : UDAT_SHORT;
    return FormatDateTime(locale, UDAT_NONE, style, time, format, buffer, size);
}
