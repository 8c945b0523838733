/*
 * Converts a GUID to and from its hexadecimal text, with or without braces, and hashes it for use
 * as a table key. The formatter prints the fields as numbers, and the parser collects sixteen
 * bytes in text order and shifts them back into those fields. Both thus agree on the order of
 * digits whatever the byte order of the machine.
 */
#include "platform/com/Guid.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

namespace rovadel::com
{
std::string GuidToNarrowText(const GUID& g)
{
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}",
                  static_cast<unsigned>(g.Data1), g.Data2, g.Data3, g.Data4[0], g.Data4[1],
                  g.Data4[2], g.Data4[3], g.Data4[4], g.Data4[5], g.Data4[6], g.Data4[7]);
    return buffer;
}

std::u16string GuidToText(const GUID& guid)
{
    const std::string narrow = GuidToNarrowText(guid);
    // The text is plain ASCII, so widening char by char gives valid UTF-16.
    return std::u16string(narrow.begin(), narrow.end());
}

bool GuidFromText(std::u16string_view text, GUID& out)
{
    if (text.size() == 38)
    {
        if (text.front() != u'{' || text.back() != u'}')
            return false;
        text = text.substr(1, 36);
    }
    if (text.size() != 36)
        return false;
    std::uint8_t bytes[16];
    std::size_t at = 0;
    for (int b = 0; b < 16; ++b)
    {
        // Hyphens stand at 8, 13, 18 and 23, just ahead of bytes 4, 6, 8 and 10.
        if (at == 8 || at == 13 || at == 18 || at == 23)
        {
            if (text[at] != u'-')
                return false;
            ++at;
        }
        const int hi = detail::HexValue(text[at]);
        const int lo = detail::HexValue(text[at + 1]);
        if (hi < 0 || lo < 0)
            return false;
        bytes[b] = static_cast<std::uint8_t>(hi * 16 + lo);
        at += 2;
    }
    GUID g{};
    g.Data1 = (std::uint32_t{bytes[0]} << 24) | (std::uint32_t{bytes[1]} << 16) |
              (std::uint32_t{bytes[2]} << 8) | bytes[3];
    g.Data2 = static_cast<std::uint16_t>((bytes[4] << 8) | bytes[5]);
    g.Data3 = static_cast<std::uint16_t>((bytes[6] << 8) | bytes[7]);
    for (int i = 0; i < 8; ++i)
        g.Data4[i] = bytes[8 + i];
    // Written only once the whole text has passed, so a failed parse leaves out as it was.
    out = g;
    return true;
}

std::size_t GuidHash::operator()(const GUID& g) const noexcept
{
    // Class and interface ids are random bits: the two halves mixed are hash enough, and cheap,
    // as a table that does not keep its hashes asks for them at every step along a bucket.
    static_assert(sizeof(GUID) == 16);
    std::uint64_t low = 0;
    std::uint64_t high = 0;
    std::memcpy(&low, &g, 8);
    std::memcpy(&high, reinterpret_cast<const unsigned char*>(&g) + 8, 8);
    const std::uint64_t h = low ^ (high * 0x9E3779B97F4A7C15u);
    return static_cast<std::size_t>(h ^ (h >> 32));
}
} // namespace rovadel::com
