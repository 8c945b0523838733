#pragma once

// Helpers of the locale, formatter and date tests.

#include "platform/win/Crt.h"
#include "support/core/ScopedThreadLocale.h"

#include <string>

namespace locale_test
{

// UTF-8 of a UTF-16 text, for readable failure messages.
inline std::string Utf8(const std::u16string& text) { return rovadel::crt::Utf16ToUtf8(text); }

using rovadel::test::ScopedThreadLocale;

} // namespace locale_test
