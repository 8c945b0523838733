#pragma once

// The number symbols of a locale, read from ICU's locale data the way ICU's decimal format reads
// them for that locale, but without ICU's format library (i18n), which a process then need not
// load: the numbering system the locale names (or its "@numbers" keyword), that system's digits,
// its decimal, grouping, plus, minus and exponent symbols (Latin ones where it has none), and its
// decimal pattern.

#include <string>

namespace rovadel::win
{
struct LocaleNumberSymbols
{
    std::u16string decimal;
    std::u16string grouping;
    std::u16string plus;
    std::u16string minus;
    std::u16string exponent;
    std::u16string digits[10];
    // The locale's decimal format prints a number as its digits alone: a numbering system of ten
    // digits of one unit each, and a decimal pattern of digits, grouping and a point only (no
    // text around the number, no negative pattern, rounding increment, padding or exponent). The
    // format then prints a negative number as the minus symbol before its digits.
    bool plain = false;
};

// The symbols of an ICU locale name ("de_DE", "ar_EG", "th_TH@numbers=thai"); false when ICU has
// no data for it or the numbering system is not a decimal one (its numbers are then left to ICU).
bool ReadLocaleNumberSymbols(const char* locale, LocaleNumberSymbols& symbols);
} // namespace rovadel::win
