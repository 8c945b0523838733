#pragma once

// The locale directions are generated in: language, country, variant and code-page converter.

#include "core/CMyUnkPtr.h"

#include <cstdint>

class CMyString;

class CDirLocaleI
{
  public:
    virtual const char16_t* GetLanguage() = 0;
    virtual const char16_t* GetCountry() = 0;
    virtual const char16_t* GetVariant() = 0;
    virtual const char16_t* GetCodePage() = 0;
    // Appends the language, then "-" and each of country, variant and code page that is not
    // empty.
    virtual void GetFullName(CMyString& name) = 0;

  protected:
    virtual ~CDirLocaleI() = default;
};

// Field limits in UTF-16 units; longer texts are cut at the last whole character that fits.
inline constexpr std::uint32_t kDirLocaleLanguageMax = 19;
inline constexpr std::uint32_t kDirLocaleCountryMax = 19;
inline constexpr std::uint32_t kDirLocaleVariantMax = 99;
inline constexpr std::uint32_t kDirLocaleCodePageMax = 39;

// A locale from a locale name such as "en-US": the language is the text before the first '-',
// the country all the rest. False for a null name, a name longer than 260 units, or when memory
// fails.
bool CreateDirLocale(const char16_t* name, CMyUnkPtr<CDirLocaleI>& locale);
// A locale from its four parts (null counts as empty), each cut to its field's limit.
bool CreateDirLocale(const char16_t* language,
                     const char16_t* country,
                     const char16_t* variant,
                     const char16_t* codePage,
                     CMyUnkPtr<CDirLocaleI>& locale);
