#pragma once

// Fuzz input as UTF-16 text: read as UTF-8, with the three-byte forms of surrogates taken as the
// lone surrogate units they encode (so that a readable seed can hold one), any other bad byte as
// U+FFFD.

#include <cstddef>
#include <cstdint>
#include <string>

namespace rovadel::fuzz
{

inline std::u16string WideText(const std::uint8_t* data, std::size_t size)
{
    std::u16string out;
    std::size_t i = 0;
    auto continuation = [&](std::size_t at) { return at < size && (data[at] & 0xC0) == 0x80; };
    while (i < size)
    {
        const std::uint8_t b = data[i];
        char32_t c = 0xFFFD;
        std::size_t n = 1;
        if (b < 0x80)
            c = b;
        else if ((b & 0xE0) == 0xC0 && continuation(i + 1))
            c = ((b & 0x1Fu) << 6) | (data[i + 1] & 0x3Fu), n = 2;
        else if ((b & 0xF0) == 0xE0 && continuation(i + 1) && continuation(i + 2))
            c = ((b & 0x0Fu) << 12) | ((data[i + 1] & 0x3Fu) << 6) | (data[i + 2] & 0x3Fu), n = 3;
        else if ((b & 0xF8) == 0xF0 && continuation(i + 1) && continuation(i + 2) &&
                 continuation(i + 3))
            c = ((b & 0x07u) << 18) | ((data[i + 1] & 0x3Fu) << 12) |
                ((data[i + 2] & 0x3Fu) << 6) | (data[i + 3] & 0x3Fu),
            n = 4;
        if (c > 0x10FFFF)
            c = 0xFFFD;
        if (c >= 0x10000)
        {
            out.push_back(static_cast<char16_t>(0xD7C0 + (c >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 | (c & 0x3FF)));
        }
        else
            out.push_back(static_cast<char16_t>(c));
        i += n;
    }
    return out;
}

} // namespace rovadel::fuzz
