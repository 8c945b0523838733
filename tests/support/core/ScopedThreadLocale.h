#pragma once

// Puts the calling thread in a locale for one test and ICU's default back when it ends, failed or
// not.

#include "core/ThreadLocale.h"

namespace rovadel::test
{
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

    // Whether the locale was set.
    bool Ok() const { return m_ok; }

  private:
    bool m_ok;
};
} // namespace rovadel::test
