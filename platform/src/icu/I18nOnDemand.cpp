// ICU's i18n library (number and date formats, calendars) loaded on first use.
//
// The process links only ICU's common library. The entry points of i18n that our libraries call
// are defined here under ICU's own names, each passing the call on to the function of that name in
// i18n, which the first call loads: a process that formats no number through ICU (`rovadel help`,
// a route) never maps i18n nor binds its symbols at start (i18n is linked to bind all of them at
// once). A program or library that links i18n itself may call either: both reach i18n's own
// function. The library is part of ICU's runtime beside the common library, so a process that
// cannot load it is broken: it says so and aborts.

#include <dlfcn.h>
#include <cstdio>
#include <cstdlib>
#include <unicode/ucal.h>
#include <unicode/udat.h>
#include <unicode/unum.h>
#include <unicode/uvernum.h>

namespace
{

// An entry point's name as i18n exports it: ICU's headers rename each to carry the version.
#define ROVADEL_ICU_TEXT(name) #name
#define ROVADEL_ICU_ENTRY_NAME(name) ROVADEL_ICU_TEXT(name)

void* I18nLibrary()
{
    static void* const library = []
    {
        constexpr const char* kName = "libicui18n.so." U_ICU_VERSION_SHORT;
        void* const handle = ::dlopen(kName, RTLD_NOW | RTLD_LOCAL);
        if (handle == nullptr)
        {
            const char* const error = ::dlerror();
            std::fprintf(stderr, "ICU's i18n library cannot be loaded: %s\n",
                         error != nullptr ? error : kName);
            std::abort();
        }
        return handle;
    }();
    return library;
}

template <typename Function> Function Entry(const char* name)
{
    void* const entry = ::dlsym(I18nLibrary(), name);
    if (entry == nullptr)
    {
        std::fprintf(stderr, "ICU's i18n library has no %s\n", name);
        std::abort();
    }
    return reinterpret_cast<Function>(entry);
}

} // namespace

// Defines the entry point `name` with the parameters `params`, passing `args` on to i18n's.
#define ROVADEL_ICU_FORWARD(result, name, params, args)                                            \
    U_CAPI result U_EXPORT2 name params                                                            \
    {                                                                                              \
        static const auto entry = Entry<decltype(&name)>(ROVADEL_ICU_ENTRY_NAME(name));            \
        return entry args;                                                                         \
    }

ROVADEL_ICU_FORWARD(UNumberFormat*,
                    unum_open,
                    (UNumberFormatStyle style,
                     const UChar* pattern,
                     int32_t patternLength,
                     const char* locale,
                     UParseError* parseErr,
                     UErrorCode* status),
                    (style, pattern, patternLength, locale, parseErr, status))
ROVADEL_ICU_FORWARD(void, unum_close, (UNumberFormat * fmt), (fmt))
ROVADEL_ICU_FORWARD(UNumberFormat*,
                    unum_clone,
                    (const UNumberFormat* fmt, UErrorCode* status),
                    (fmt, status))
ROVADEL_ICU_FORWARD(int32_t,
                    unum_formatDouble,
                    (const UNumberFormat* fmt,
                     double number,
                     UChar* result,
                     int32_t resultLength,
                     UFieldPosition* pos,
                     UErrorCode* status),
                    (fmt, number, result, resultLength, pos, status))
ROVADEL_ICU_FORWARD(int32_t,
                    unum_formatDecimal,
                    (const UNumberFormat* fmt,
                     const char* number,
                     int32_t length,
                     UChar* result,
                     int32_t resultLength,
                     UFieldPosition* pos,
                     UErrorCode* status),
                    (fmt, number, length, result, resultLength, pos, status))
ROVADEL_ICU_FORWARD(int32_t,
                    unum_getAttribute,
                    (const UNumberFormat* fmt, UNumberFormatAttribute attr),
                    (fmt, attr))
ROVADEL_ICU_FORWARD(void,
                    unum_setAttribute,
                    (UNumberFormat * fmt, UNumberFormatAttribute attr, int32_t newValue),
                    (fmt, attr, newValue))
ROVADEL_ICU_FORWARD(double,
                    unum_getDoubleAttribute,
                    (const UNumberFormat* fmt, UNumberFormatAttribute attr),
                    (fmt, attr))
ROVADEL_ICU_FORWARD(int32_t,
                    unum_getTextAttribute,
                    (const UNumberFormat* fmt,
                     UNumberFormatTextAttribute tag,
                     UChar* result,
                     int32_t resultLength,
                     UErrorCode* status),
                    (fmt, tag, result, resultLength, status))
ROVADEL_ICU_FORWARD(int32_t,
                    unum_toPattern,
                    (const UNumberFormat* fmt,
                     UBool isPatternLocalized,
                     UChar* result,
                     int32_t resultLength,
                     UErrorCode* status),
                    (fmt, isPatternLocalized, result, resultLength, status))
ROVADEL_ICU_FORWARD(int32_t,
                    unum_getSymbol,
                    (const UNumberFormat* fmt,
                     UNumberFormatSymbol symbol,
                     UChar* buffer,
                     int32_t size,
                     UErrorCode* status),
                    (fmt, symbol, buffer, size, status))
ROVADEL_ICU_FORWARD(void,
                    unum_setSymbol,
                    (UNumberFormat * format,
                     UNumberFormatSymbol symbol,
                     const UChar* value,
                     int32_t length,
                     UErrorCode* status),
                    (format, symbol, value, length, status))

ROVADEL_ICU_FORWARD(UDateFormat*,
                    udat_open,
                    (UDateFormatStyle timeStyle,
                     UDateFormatStyle dateStyle,
                     const char* locale,
                     const UChar* tzID,
                     int32_t tzIDLength,
                     const UChar* pattern,
                     int32_t patternLength,
                     UErrorCode* status),
                    (timeStyle, dateStyle, locale, tzID, tzIDLength, pattern, patternLength,
                     status))
ROVADEL_ICU_FORWARD(void, udat_close, (UDateFormat * format), (format))
ROVADEL_ICU_FORWARD(int32_t,
                    udat_format,
                    (const UDateFormat* format,
                     UDate dateToFormat,
                     UChar* result,
                     int32_t resultLength,
                     UFieldPosition* position,
                     UErrorCode* status),
                    (format, dateToFormat, result, resultLength, position, status))

ROVADEL_ICU_FORWARD(UCalendar*,
                    ucal_open,
                    (const UChar* zoneID,
                     int32_t len,
                     const char* locale,
                     UCalendarType type,
                     UErrorCode* status),
                    (zoneID, len, locale, type, status))
ROVADEL_ICU_FORWARD(void, ucal_close, (UCalendar * cal), (cal))
ROVADEL_ICU_FORWARD(int32_t,
                    ucal_getTimeZoneID,
                    (const UCalendar* cal, UChar* result, int32_t resultLength, UErrorCode* status),
                    (cal, result, resultLength, status))
ROVADEL_ICU_FORWARD(void,
                    ucal_setMillis,
                    (UCalendar * cal, UDate dateTime, UErrorCode* status),
                    (cal, dateTime, status))
ROVADEL_ICU_FORWARD(int32_t,
                    ucal_get,
                    (const UCalendar* cal, UCalendarDateFields field, UErrorCode* status),
                    (cal, field, status))
ROVADEL_ICU_FORWARD(void,
                    ucal_getTimeZoneOffsetFromLocal,
                    (const UCalendar* cal,
                     UTimeZoneLocalOption nonExistingTimeOpt,
                     UTimeZoneLocalOption duplicatedTimeOpt,
                     int32_t* rawOffset,
                     int32_t* dstOffset,
                     UErrorCode* status),
                    (cal, nonExistingTimeOpt, duplicatedTimeOpt, rawOffset, dstOffset, status))
