/*
 * Finds a locale's Windows ANSI code page in a fixed table. WindowsAnsiCodePage has ICU complete
 * the name with its likely script, takes language and script from the result and scans the rows
 * from the top. A null or empty name or an ICU failure gives 0, the same answer as a row that
 * lists 0.
 */
#include "LocaleCodePages.h"

#include <cstring>
#include <unicode/uloc.h>

namespace detail
{
namespace
{

struct CodePageEntry
{
    const char* language;
    const char* script; // "" matches any script
    unsigned codePage;
};

// First match wins, so script-specific rows come before the language's general row. Languages not
// listed fall back to 1252, as Windows does for western locales and, through its "no code page"
// answer, for Unicode-only ones.
constexpr CodePageEntry kCodePages[] = {
    {"zh", "Hant", 950},  {"zh", "", 936},   {"ja", "", 932},      {"ko", "", 949},
    {"th", "", 874},      {"vi", "", 1258},  {"el", "", 1253},     {"he", "", 1255},
    {"iw", "", 1255},     {"yi", "", 1255},  {"ar", "", 1256},     {"fa", "", 1256},
    {"ur", "", 1256},     {"ug", "", 1256},  {"et", "", 1257},     {"lv", "", 1257},
    {"lt", "", 1257},     {"tr", "", 1254},  {"az", "Cyrl", 1251}, {"az", "", 1254},
    {"uz", "Cyrl", 1251}, {"uz", "", 1254},  {"sr", "Latn", 1250}, {"sr", "", 1251},
    {"bs", "Cyrl", 1251}, {"bs", "", 1250},  {"cs", "", 1250},     {"hu", "", 1250},
    {"pl", "", 1250},     {"ro", "", 1250},  {"sk", "", 1250},     {"sl", "", 1250},
    {"hr", "", 1250},     {"sq", "", 1250},  {"tk", "", 1250},     {"ru", "", 1251},
    {"uk", "", 1251},     {"be", "", 1251},  {"bg", "", 1251},     {"mk", "", 1251},
    {"kk", "", 1251},     {"ky", "", 1251},  {"tt", "", 1251},     {"mn", "", 1251},
    {"ba", "", 1251},     {"sah", "", 1251}, {"tg", "", 1251},     {"hi", "", 0},
    {"mr", "", 0},        {"bn", "", 0},     {"ta", "", 0},        {"te", "", 0},
    {"gu", "", 0},        {"kn", "", 0},     {"ml", "", 0},        {"pa", "", 0},
    {"or", "", 0},        {"ne", "", 0},     {"si", "", 0},        {"am", "", 0},
    {"hy", "", 0},        {"ka", "", 0},     {"km", "", 0},        {"lo", "", 0},
};

} // namespace

unsigned WindowsAnsiCodePage(const char* localeName)
{
    if (localeName == nullptr || *localeName == '\0')
        return 0;
    UErrorCode status = U_ZERO_ERROR;
    char full[ULOC_FULLNAME_CAPACITY] = {};
    // Brings in the script that the table's script rows need: "zh_TW" becomes "zh_Hant_TW" and
    // finds 950, where without a script it would fall to the general zh row, 936.
    uloc_addLikelySubtags(localeName, full, sizeof full, &status);
    // A result that exactly fills the buffer has no closing NUL, and ICU reports that only as a
    // warning, which U_FAILURE lets pass.
    if (U_FAILURE(status) || status == U_STRING_NOT_TERMINATED_WARNING)
        return 0;
    char language[ULOC_LANG_CAPACITY] = {};
    char script[ULOC_SCRIPT_CAPACITY] = {};
    uloc_getLanguage(full, language, sizeof language, &status);
    uloc_getScript(full, script, sizeof script, &status);
    // One check covers both calls, since ICU functions do nothing when status already holds a
    // failure.
    if (U_FAILURE(status) || language[0] == '\0')
        return 0;
    for (const CodePageEntry& entry : kCodePages)
    {
        if (std::strcmp(entry.language, language) != 0)
            continue;
        if (entry.script[0] != '\0' && std::strcmp(entry.script, script) != 0)
            continue;
        return entry.codePage;
    }
    return 1252;
}

} // namespace detail
