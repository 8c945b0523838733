#include "platform/win/LocaleNumberSymbols.h"

#include <cstring>
#include <memory>
#include <string_view>
#include <unicode/uloc.h>
#include <unicode/ures.h>
#include <unicode/utf16.h>

// A path of keys looked up through the locale's parents, as ICU's own formats read their data.
// Exported by ICU's common library and named by its renaming header, but declared only in ICU's
// internal headers.
U_CAPI const UChar* U_EXPORT2 ures_getStringByKeyWithFallback(const UResourceBundle* bundle,
                                                              const char* path,
                                                              int32_t* length,
                                                              UErrorCode* status);

namespace rovadel::win
{
namespace
{
struct BundleCloser
{
    void operator()(UResourceBundle* bundle) const { ures_close(bundle); }
};
using Bundle = std::unique_ptr<UResourceBundle, BundleCloser>;

std::u16string Text(const UResourceBundle* bundle, const std::string& path)
{
    UErrorCode status = U_ZERO_ERROR;
    int32_t n = 0;
    const UChar* text = ures_getStringByKeyWithFallback(bundle, path.c_str(), &n, &status);
    if (U_FAILURE(status) || text == nullptr)
        return {};
    return std::u16string(text, static_cast<std::size_t>(n));
}

// The numbering system of a locale: its "numbers" keyword, or the one its data names for the
// default; "native", "traditional" and "finance" are resolved as ICU resolves them, and a locale
// naming none writes Latin digits.
std::string NumberingSystem(const char* locale, const UResourceBundle* elements)
{
    char keyword[64] = "";
    UErrorCode status = U_ZERO_ERROR;
    const int32_t n = uloc_getKeywordValue(locale, "numbers", keyword, sizeof keyword, &status);
    std::string name = "default";
    if (U_SUCCESS(status) && status != U_STRING_NOT_TERMINATED_WARNING && n > 0)
        name.assign(keyword, static_cast<std::size_t>(n));
    for (;;)
    {
        if (name != "default" && name != "native" && name != "traditional" && name != "finance")
            return name;
        const std::u16string named = Text(elements, name);
        if (!named.empty() && named.size() < sizeof keyword)
            return std::string(named.begin(), named.end());
        if (name == "native" || name == "finance")
            name = "default";
        else if (name == "traditional")
            name = "native";
        else
            return "latn";
    }
}

// The ten digits of a decimal numbering system; false for any other.
bool ReadDigits(const std::string& system, LocaleNumberSymbols& symbols)
{
    UErrorCode status = U_ZERO_ERROR;
    const Bundle systems(ures_openDirect(nullptr, "numberingSystems", &status));
    const Bundle all(ures_getByKey(systems.get(), "numberingSystems", nullptr, &status));
    const Bundle one(ures_getByKey(all.get(), system.c_str(), nullptr, &status));
    const Bundle radix(ures_getByKey(one.get(), "radix", nullptr, &status));
    const int32_t base = ures_getInt(radix.get(), &status);
    int32_t n = 0;
    const UChar* digits = ures_getStringByKey(one.get(), "desc", &n, &status);
    if (U_FAILURE(status) || base != 10)
        return false;
    UErrorCode absent = U_ZERO_ERROR;
    const Bundle algorithmic(ures_getByKey(one.get(), "algorithmic", nullptr, &absent));
    if (U_SUCCESS(absent) && ures_getInt(algorithmic.get(), &absent) != 0)
        return false;
    int32_t at = 0;
    for (std::u16string& digit : symbols.digits)
    {
        if (at >= n)
            return false;
        const int32_t start = at;
        U16_FWD_1(digits, at, n);
        digit.assign(digits + start, digits + at);
    }
    return true;
}

// Digits, grouping and one point, as "#,##0.###", "#,##,##0.###" or "0.######".
bool IsPlainPattern(std::u16string_view pattern)
{
    const std::size_t point = pattern.find(u'.');
    const std::u16string_view whole = pattern.substr(0, point);
    if (whole.empty() || whole.back() != u'0' ||
        whole.find_first_not_of(u"#,0") != std::u16string_view::npos)
        return false;
    if (point == std::u16string_view::npos)
        return true;
    const std::u16string_view fraction = pattern.substr(point + 1);
    return !fraction.empty() && fraction.find_first_not_of(u"#0") == std::u16string_view::npos;
}
} // namespace

bool ReadLocaleNumberSymbols(const char* locale, LocaleNumberSymbols& symbols)
{
    symbols = LocaleNumberSymbols{};
    UErrorCode status = U_ZERO_ERROR;
    const Bundle bundle(ures_open(nullptr, locale, &status));
    const Bundle elements(ures_getByKey(bundle.get(), "NumberElements", nullptr, &status));
    if (U_FAILURE(status))
        return false;
    const std::string system = NumberingSystem(locale, elements.get());
    if (!ReadDigits(system, symbols))
        return false;
    // A symbol or pattern the system does not give is the Latin one.
    const auto read = [&](const char* kind, const char* key)
    {
        std::u16string text;
        if (system != "latn")
            text = Text(elements.get(), system + '/' + kind + '/' + key);
        return text.empty() ? Text(elements.get(), std::string("latn/") + kind + '/' + key) : text;
    };
    symbols.decimal = read("symbols", "decimal");
    symbols.grouping = read("symbols", "group");
    symbols.plus = read("symbols", "plusSign");
    symbols.minus = read("symbols", "minusSign");
    symbols.exponent = read("symbols", "exponential");
    bool oneUnitDigits = true;
    for (const std::u16string& digit : symbols.digits)
        oneUnitDigits = oneUnitDigits && digit.size() == 1;
    symbols.plain = oneUnitDigits && !symbols.decimal.empty() && !symbols.minus.empty() &&
                    IsPlainPattern(read("patterns", "decimalFormat"));
    return true;
}
} // namespace rovadel::win
