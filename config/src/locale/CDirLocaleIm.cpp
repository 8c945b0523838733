/*
 * Holds a locale as four bounded texts, and joins them with dashes into a full name. Both
 * factories report failure as false rather than by an exception; the one taking a single name
 * splits it at the first dash and passes the halves to the other, with variant and code page
 * empty. Cutting to the limits happens in the constructor, whichever factory is used.
 */
#include "locale/CDirLocaleIm.h"

#include "core/CMyString.h"
#include "core/CMyUnkWrap.h"

#include <exception>
#include <string>

namespace
{

// Counted in UTF-16 units; a longer name is refused, not cut.
constexpr std::size_t kMaxLocaleName = 260;

bool IsHighSurrogate(char16_t unit) noexcept { return unit >= 0xD800 && unit < 0xDC00; }

// Copies text into field (limit units plus the NUL), never splitting a surrogate pair.
void CopyWhole(char16_t* field, std::uint32_t limit, const char16_t* text) noexcept
{
    std::uint32_t n = 0;
    if (text != nullptr)
        while (n < limit && text[n] != 0)
            ++n;
    // With limit 2 and the units 'a', D83D, DE00, n stops at 2 on a high surrogate with text still
    // following, so it drops to 1 and only "a" is kept. The n > 0 test also keeps a null text from
    // being read.
    if (n == limit && n > 0 && text[n] != 0 && IsHighSurrogate(text[n - 1]))
        --n;
    for (std::uint32_t i = 0; i < n; ++i)
        field[i] = text[i];
    field[n] = 0;
}

void AppendPart(CMyString& name, const char16_t* part)
{
    // An empty part adds no dash either: language "en", no country and variant "x" give "en-x".
    if (part[0] == 0)
        return;
    name.Append(u"-");
    name.Append(part);
}

} // namespace

CDirLocaleIm::CDirLocaleIm(const char16_t* language,
                           const char16_t* country,
                           const char16_t* variant,
                           const char16_t* codePage) noexcept
{
    CopyWhole(m_language, kDirLocaleLanguageMax, language);
    CopyWhole(m_country, kDirLocaleCountryMax, country);
    CopyWhole(m_variant, kDirLocaleVariantMax, variant);
    CopyWhole(m_codePage, kDirLocaleCodePageMax, codePage);
}

const char16_t* CDirLocaleIm::GetLanguage() { return m_language; }

const char16_t* CDirLocaleIm::GetCountry() { return m_country; }

const char16_t* CDirLocaleIm::GetVariant() { return m_variant; }

const char16_t* CDirLocaleIm::GetCodePage() { return m_codePage; }

void CDirLocaleIm::GetFullName(CMyString& name)
{
    // Appends to whatever name already holds; a caller wanting the name alone passes an empty
    // string.
    name.Append(m_language);
    AppendPart(name, m_country);
    AppendPart(name, m_variant);
    AppendPart(name, m_codePage);
}

bool CreateDirLocale(const char16_t* language,
                     const char16_t* country,
                     const char16_t* variant,
                     const char16_t* codePage,
                     CMyUnkPtr<CDirLocaleI>& locale)
{
    try
    {
        locale = MakeMyUnk<CDirLocaleIm>(language, country, variant, codePage);
        return true;
    }
    catch (const std::exception&)
    {
        return false;
    }
}

bool CreateDirLocale(const char16_t* name, CMyUnkPtr<CDirLocaleI>& locale)
{
    if (name == nullptr)
        return false;
    const std::u16string_view text(name);
    if (text.size() > kMaxLocaleName)
        return false;
    try
    {
        const std::size_t dash = text.find(u'-');
        // "en-US-x" splits into "en" and "US-x", since only the first dash counts. Without a dash,
        // substr(0, npos) takes the whole name and the country is empty. The copies are needed
        // because a view's part is not NUL-terminated where it ends.
        const std::u16string language(text.substr(0, dash));
        const std::u16string country(dash == std::u16string_view::npos ? std::u16string_view()
                                                                       : text.substr(dash + 1));
        return CreateDirLocale(language.c_str(), country.c_str(), u"", u"", locale);
    }
    catch (const std::exception&)
    {
        return false;
    }
}
