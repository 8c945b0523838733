#pragma once

// Small UTF-16 functions on NUL-terminated text. A character is a code point: a high surrogate
// followed by a low one is one character of two units; a lone surrogate is one character.

#include <cstdint>

// 2 when the unit at text is a high surrogate followed by a low surrogate, else 1.
std::uint32_t Utf16CharUnits(const char16_t* text);
// The position of the next character.
const char16_t* Utf16NextChar(const char16_t* text);
char16_t* Utf16NextChar(char16_t* text);
// The number of characters before the NUL (a surrogate pair counts one). Null counts 0.
std::uint32_t Utf16CharCount(const char16_t* text);
// The number of UTF-16 units before the NUL. Null counts 0.
std::uint32_t WideTextLength(const char16_t* text);
// Copies text into a buffer of size units by whole characters (a pair is never split), stopping
// at the NUL or when the next character would not fit in size - 1 units, and NUL-terminates.
// size 0 writes nothing. Answers the number of units copied without the NUL.
std::uint32_t CopyWideTextChars(char16_t* buffer, std::uint32_t size, const char16_t* text);

// A to Z as a to z, any other unit as it is: case folding as it maps ASCII.
constexpr char16_t LowerAsciiLetter(char16_t c) noexcept
{
    return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + (u'a' - u'A')) : c;
}

// Whether a and b are equal ignoring letter case, as u_strcasecmp with the default folding finds
// them (a null text is the empty text). ASCII texts are compared without ICU.
bool TextsEqualIgnoringCase(const char16_t* a, const char16_t* b) noexcept;

// Character classes of a code point, never of the thread's code page, so that machine text
// (expressions, rules) reads the same in every locale.
// The code point at text: a high surrogate followed by a low one decoded, any other unit itself.
std::uint32_t Utf16CodePointAt(const char16_t* text);
// Unicode space or white space, except the information separators U+001C..U+001F, which
// separate nothing in machine text.
bool IsSeparatingWhiteSpace(std::uint32_t c);
// Unicode alphabetic.
bool IsLetterCodePoint(std::uint32_t c);
// Unicode alphanumeric.
bool IsLetterOrDigitCodePoint(std::uint32_t c);
