#pragma once

// The Windows ANSI code page of a locale, from a table of our own in place of the system's
// locale database.

namespace detail
{

// The code page number (1252, 1251, 932, ...) for an ICU locale name, or 0 when the locale has no
// ANSI code page (Unicode-only locales, the root locale, names ICU cannot resolve).
unsigned WindowsAnsiCodePage(const char* localeName);

} // namespace detail
