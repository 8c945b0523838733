#pragma once

// Helpers of the locale, formatter and date tests.

#include "core/ThreadLocale.h"
#include "platform/win/Crt.h"

#include <string>

namespace locale_test
{

// UTF-8 of a UTF-16 text, for readable failure messages.
inline std::string Utf8(const std::u16string& text) { return rovadel::crt::Utf16ToUtf8(text); }

// Sets the calling thread's locale for one test and puts ICU's default back afterwards.
class ScopedThreadLocale
{
  public:
    ScopedThreadLocale(const char* language, const char* country)
        : m_ok(SetThreadLocaleFromNames(language, country))
    {
    }
    ~ScopedThreadLocale() { SetThreadLocaleFromNames(nullptr, nullptr); }
    ScopedThreadLocale(const ScopedThreadLocale&) = delete;
    ScopedThreadLocale& operator=(const ScopedThreadLocale&) = delete;

    bool Ok() const { return m_ok; }

  private:
    bool m_ok;
};

} // namespace locale_test
