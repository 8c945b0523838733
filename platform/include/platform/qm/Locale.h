#pragma once

// TOVULocale: the host's user language and its localised resources.
//
// The language comes from the environment setting ROVADEL_LANGUAGE ("de-DE", "de_DE" or "de"),
// else from LC_ALL / LC_MESSAGES / LANG ("de_DE.UTF-8"); "C", "POSIX" and nothing mean "en-US".

#include "platform/qm/MessageCatalogue.h"

#include <cstdint>
#include <string>

namespace qm
{
class TOVULocale
{
  public:
    // Two-letter (or three-letter) lower-case language code, e.g. u"en".
    static std::u16string GetLangIDString();
    // Upper-case country code, e.g. u"US"; may be empty.
    static std::u16string GetCountryIDString();
    // The Windows primary language id of the language (9 for English, 7 German, 4 Chinese, 17
    // Japanese, 18 Korean, ...); 0 when unknown.
    static std::uint16_t GetLangID();
    // The Windows LCID of language and country (1033 for en-US); 1033 when unknown.
    static std::uint32_t GetLocale();
    // The message catalogue of the user's language from the installation folder, or null when
    // there is none (the caller keeps using the built-in one). The caller owns the result and
    // frees it with FreeLocalizedRes.
    static HRESMODULE LoadLocalizedRes(HRESMODULE module);
    static void FreeLocalizedRes(HRESMODULE module);
};
} // namespace qm
