#pragma once

// GUID, IID and CLSID with the Windows layout, parsed at compile time from their registry text.

#include <compare>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <type_traits>

struct GUID
{
    std::uint32_t Data1;
    std::uint16_t Data2;
    std::uint16_t Data3;
    std::uint8_t Data4[8];

    // At run time as two 64-bit halves: every QueryInterface and class look-up compares ids.
    friend constexpr bool operator==(const GUID& a, const GUID& b) noexcept
    {
        if (!std::is_constant_evaluated())
        {
            std::uint64_t ah[2];
            std::uint64_t bh[2];
            std::memcpy(ah, &a, sizeof ah);
            std::memcpy(bh, &b, sizeof bh);
            return ah[0] == bh[0] && ah[1] == bh[1];
        }
        if (a.Data1 != b.Data1 || a.Data2 != b.Data2 || a.Data3 != b.Data3)
            return false;
        for (int i = 0; i < 8; ++i)
            if (a.Data4[i] != b.Data4[i])
                return false;
        return true;
    }
};
static_assert(sizeof(GUID) == 16, "a GUID is its 16 bytes, without padding");

using IID = GUID;
using CLSID = GUID;
using REFIID = const IID&;
using REFCLSID = const CLSID&;
using REFGUID = const GUID&;

inline constexpr GUID GUID_NULL{};

namespace rovadel::com
{
namespace detail
{
// The value of a hexadecimal digit (either case), or -1 for any other character.
template <class Char> constexpr int HexValue(Char c) noexcept
{
    if (c >= Char('0') && c <= Char('9'))
        return static_cast<int>(c - Char('0'));
    if (c >= Char('a') && c <= Char('f'))
        return static_cast<int>(c - Char('a')) + 10;
    if (c >= Char('A') && c <= Char('F'))
        return static_cast<int>(c - Char('A')) + 10;
    return -1;
}

constexpr std::uint32_t HexDigit(char c)
{
    const int value = HexValue(c);
    if (value < 0)
        throw "invalid hexadecimal digit in GUID text";
    return static_cast<std::uint32_t>(value);
}

constexpr std::uint32_t HexRun(const char* text, std::size_t at, std::size_t count)
{
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < count; ++i)
        value = value * 16 + HexDigit(text[at + i]);
    return value;
}
} // namespace detail

// Parses "XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX", with or without braces. Used in constant
// expressions, where a malformed text fails to compile.
template <std::size_t N> constexpr GUID ParseGuid(const char (&text)[N])
{
    static_assert(N == 37 || N == 39, "GUID text must have 36 characters, or 38 with braces");
    const char* t = text;
    std::size_t o = (N == 39) ? 1 : 0;
    if (t[o + 8] != '-' || t[o + 13] != '-' || t[o + 18] != '-' || t[o + 23] != '-')
        throw "GUID text misses a dash";
    GUID g{};
    g.Data1 = detail::HexRun(t, o, 8);
    g.Data2 = static_cast<std::uint16_t>(detail::HexRun(t, o + 9, 4));
    g.Data3 = static_cast<std::uint16_t>(detail::HexRun(t, o + 14, 4));
    g.Data4[0] = static_cast<std::uint8_t>(detail::HexRun(t, o + 19, 2));
    g.Data4[1] = static_cast<std::uint8_t>(detail::HexRun(t, o + 21, 2));
    for (std::size_t i = 0; i < 6; ++i)
        g.Data4[2 + i] = static_cast<std::uint8_t>(detail::HexRun(t, o + 24 + 2 * i, 2));
    return g;
}

// "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" in upper case, as the registry writes it.
std::u16string GuidToText(const GUID& guid);
std::string GuidToNarrowText(const GUID& guid);

// Reads the braced or bare form, either case; false on anything else.
bool GuidFromText(std::u16string_view text, GUID& out);

struct GuidHash
{
    std::size_t operator()(const GUID& g) const noexcept;
};
} // namespace rovadel::com
