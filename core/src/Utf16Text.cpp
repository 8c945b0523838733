/*
 * Walks zero-terminated UTF-16 text by character, where a surrogate pair is one character and an
 * unpaired surrogate counts as one by itself. Utf16CharUnits decides this for stepping, counting,
 * copying and decoding alike, so they agree on where a character ends. The classifiers take whole
 * code points, as Utf16CodePointAt returns them, and ask ICU.
 */
#include "core/Utf16Text.h"

#include <unicode/uchar.h>
#include <unicode/ustring.h>
#include <unicode/utf16.h>

namespace
{

bool IsHighSurrogate(char16_t c) noexcept { return c >= 0xD800 && c <= 0xDBFF; }

bool IsLowSurrogate(char16_t c) noexcept { return c >= 0xDC00 && c <= 0xDFFF; }

} // namespace

std::uint32_t Utf16CharUnits(const char16_t* text)
{
    // text[1] is read only after a high surrogate, so a terminator at text[0] is never read past.
    return IsHighSurrogate(text[0]) && IsLowSurrogate(text[1]) ? 2 : 1;
}

// At the terminator this still steps one unit, out of the text, so test for 0 first.
const char16_t* Utf16NextChar(const char16_t* text) { return text + Utf16CharUnits(text); }

char16_t* Utf16NextChar(char16_t* text) { return text + Utf16CharUnits(text); }

std::uint32_t Utf16CharCount(const char16_t* text)
{
    std::uint32_t count = 0;
    if (text != nullptr)
        for (; *text != 0; text = Utf16NextChar(text))
            ++count;
    return count;
}

std::uint32_t WideTextLength(const char16_t* text)
{
    std::uint32_t length = 0;
    if (text != nullptr)
        while (text[length] != 0)
            ++length;
    return length;
}

std::uint32_t CopyWideTextChars(char16_t* buffer, std::uint32_t size, const char16_t* text)
{
    // Without room for a terminator nothing is written; size - 1 below would also wrap round.
    if (size == 0)
        return 0;
    std::uint32_t written = 0;
    if (text != nullptr)
        while (*text != 0)
        {
            const std::uint32_t units = Utf16CharUnits(text);
            // A pair is copied whole or not at all: with size 3, "a" and then a pair gives 1 + 2 >
            // 2, so only "a" is kept.
            if (written + units > size - 1)
                break;
            for (std::uint32_t i = 0; i < units; ++i)
                buffer[written++] = *text++;
        }
    buffer[written] = 0;
    return written;
}

std::uint32_t Utf16CodePointAt(const char16_t* text)
{
    if (Utf16CharUnits(text) == 2)
        return static_cast<std::uint32_t>(U16_GET_SUPPLEMENTARY(text[0], text[1]));
    return text[0];
}

bool IsSeparatingWhiteSpace(std::uint32_t c)
{
    // ICU counts these four separator controls as white space, so they are excluded before it is
    // asked.
    if (c >= 0x1C && c <= 0x1F)
        return false;
    const auto code = static_cast<UChar32>(c);
    return u_isspace(code) != 0 || u_isWhitespace(code) != 0;
}

bool IsLetterCodePoint(std::uint32_t c) { return u_isalpha(static_cast<UChar32>(c)) != 0; }

bool IsLetterOrDigitCodePoint(std::uint32_t c) { return u_isalnum(static_cast<UChar32>(c)) != 0; }

// While both texts are ASCII, A-Z fold alone and each unit folds to one unit, so the first
// difference decides; at the first other unit the comparison goes to ICU, whose folding maps some
// of them onto ASCII (the Kelvin sign onto "k") or onto several units.
bool TextsEqualIgnoringCase(const char16_t* a, const char16_t* b) noexcept
{
    a = a != nullptr ? a : u"";
    b = b != nullptr ? b : u"";
    for (const char16_t *x = a, *y = b;; ++x, ++y)
    {
        // ICU starts again from a and b, not from x and y.
        if (*x >= 0x80 || *y >= 0x80)
            return u_strcasecmp(a, b, U_FOLD_CASE_DEFAULT) == 0;
        const char16_t p = LowerAsciiLetter(*x);
        const char16_t q = LowerAsciiLetter(*y);
        if (p != q)
            return false;
        if (p == 0)
            return true;
    }
}
