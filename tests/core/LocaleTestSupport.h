#pragma once

// Helpers of the locale, formatter and date tests.

#include "core/ThreadLocale.h"

#include <string>

namespace locale_test
{

// UTF-8 of a UTF-16 text, for readable failure messages.
inline std::string Utf8(const std::u16string& text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i)
    {
        char32_t c = text[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] <= 0xDFFF)
        {
            c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        }
        if (c < 0x80)
        {
            out += static_cast<char>(c);
        }
        else if (c < 0x800)
        {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
        else if (c < 0x10000)
        {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
        else
        {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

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
