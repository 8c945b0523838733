#pragma once

// The generation locale: four fixed-size texts, each cut at a whole character to its limit.

#include "config/CDirLocaleI.h"

#include <cstdint>

class CDirLocaleIm : public CDirLocaleI
{
  public:
    // Null texts count as empty.
    CDirLocaleIm(const char16_t* language,
                 const char16_t* country,
                 const char16_t* variant,
                 const char16_t* codePage) noexcept;

    const char16_t* GetLanguage() override;
    const char16_t* GetCountry() override;
    const char16_t* GetVariant() override;
    const char16_t* GetCodePage() override;
    void GetFullName(CMyString& name) override;

  private:
    char16_t m_language[kDirLocaleLanguageMax + 1] = {};
    char16_t m_country[kDirLocaleCountryMax + 1] = {};
    char16_t m_variant[kDirLocaleVariantMax + 1] = {};
    char16_t m_codePage[kDirLocaleCodePageMax + 1] = {};
};
