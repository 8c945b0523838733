/*
 * Splits the user's locale name into language and country, and derives from them the id strings,
 * the numeric ids and the message catalogue to load.
 */
#include "platform/qm/Locale.h"

#include "platform/win/Crt.h"
#include "platform/win/Nls.h"

#include <string>
#include <unicode/uloc.h>

namespace qm
{
namespace
{
struct LanguageParts
{
    std::string language; // lower case
    std::string country;  // upper case
};

LanguageParts UserLanguage()
{
    const std::string name = rovadel::win::UserLocaleName();
    const std::size_t underscore = name.find('_');
    if (underscore == std::string::npos)
        return {name, ""};
    return {name.substr(0, underscore), name.substr(underscore + 1)};
}

std::uint32_t LcidOf(const LanguageParts& parts)
{
    std::string name = parts.language;
    if (!parts.country.empty())
        name += "_" + parts.country;
    std::uint32_t lcid = uloc_getLCID(name.c_str());
    // ICU returns 0 for a name it has no id for, so the language is tried alone; the result can
    // still be 0.
    if (lcid == 0)
        lcid = uloc_getLCID(parts.language.c_str());
    return lcid;
}
} // namespace

std::u16string TOVULocale::GetLangIDString()
{
    return rovadel::crt::Utf8ToUtf16(UserLanguage().language);
}

std::u16string TOVULocale::GetCountryIDString()
{
    return rovadel::crt::Utf8ToUtf16(UserLanguage().country);
}

std::uint16_t TOVULocale::GetLangID()
{
    // The low ten bits of an LCID are its primary language: 1031 (0x407) gives 7.
    return static_cast<std::uint16_t>(LcidOf(UserLanguage()) & 0x3FF);
}

std::uint32_t TOVULocale::GetLocale()
{
    const std::uint32_t lcid = LcidOf(UserLanguage());
    return lcid == 0 ? 1033 : lcid;
}

HRESMODULE TOVULocale::LoadLocalizedRes(HRESMODULE)
{
    const LanguageParts parts = UserLanguage();
    std::string name = parts.language;
    if (!parts.country.empty())
        name += "-" + parts.country;
    // The caller owns the released catalogue and hands it back to FreeLocalizedRes; it is null
    // when no file matched.
    return MessageCatalogue::LoadLanguage(name).release();
}

void TOVULocale::FreeLocalizedRes(HRESMODULE module) { delete module; }
} // namespace qm
