#pragma once

// The system's printf-style text formatter over UTF-16.
//
// Two entry families share one engine and accept the same formats:
//
// - FormatWideText / FormatWideTextV (and CMyString::Format / FormatV) write text meant for people:
//   numbers are printed through the calling thread's locale record (ThreadLocale.h), so digits,
//   decimal separator and signs follow the language of the request ("%.2f" of 2.5 is "2,50" in a
//   German thread, Arabic-Indic digits in an Arabic one).
// - FormatInvariantText / FormatInvariantTextV / FormatInvariant write machine text: where
//   clauses, id lists, field and element names, numbers written into XML, JSON or streams. They
//   always print ASCII digits, '.' and '-', whatever the thread's locale, and need no locale
//   record. Use them wherever the text is read by a program rather than a person.
//
// Format syntax: %[flags][width][.precision][size]conversion
//   flags      '-' left-justify, '+' sign always, ' ' space before non-negative numbers,
//              '0' pad numbers with zeros after the sign, '#' alternate form ("0x"/"0X" before
//              non-zero hex, '0' before octal, keep trailing zeros of %g)
//   width      digits or '*' (an int argument; negative means '-' and its magnitude)
//   precision  digits or '*' (an int argument; negative means none): fraction digits for
//              e/E/f (6 by default), significant digits for g/G (6 by default, as printf),
//              minimum digits for integers, maximum units for text
//   size       "h" (16-bit integer; 8-bit text or character), "l" (32-bit integer, as the
//              formats were written for a platform whose long has 32 bits; wide text or
//              character), "ll", "I64", "I", "z", "j", "t" (64-bit integer), "I32" (32-bit);
//              'F', 'L' and 'N' are skipped
//   conversion d i (signed), u (unsigned), x X o (hexadecimal, octal), c C (character),
//              s S (text), p (pointer), e E f g G (double), n (consumes a pointer, writes
//              nothing), %% (a '%')
// Text: %s and %ls are UTF-16 (char16_t*), %S and %hs 8-bit UTF-8 (char*); null prints "(null)".
// Character: %c and %hc take an int whose low 8 bits are the character, %C and %lc a UTF-16 unit.
// Integers must be passed with the size their prefix names: int32_t/uint32_t without a prefix or
// with 'l', int64_t/uint64_t with "ll" or "I64".

#include <cstdarg>
#include <cstdint>

class CMyString;

// What FormatWideTextV answers when the calling thread's locale record cannot be had.
inline constexpr std::uint32_t kFormatNoLocale = 0xFFFF;

// Every formatter stops producing output once its destination is full, and no formatted text is
// longer than 4,194,304 units (widths are clamped per conversion to 1,048,576, the whole text to
// this): a format of many wide conversions costs neither unbounded time nor memory.

// Formats into buffer (size units, the NUL included) with the thread's locale. The output is cut
// to size - 1 units (never inside a surrogate pair, also one whose halves come from two
// conversions) and always NUL-terminated when size > 0.
// Answers the units written without the NUL, or kFormatNoLocale without writing anything.
std::uint32_t
FormatWideTextV(char16_t* buffer, std::uint32_t size, const char16_t* format, va_list args);
std::uint32_t FormatWideText(char16_t* buffer, std::uint32_t size, const char16_t* format, ...);

// The same for machine text: locale-independent, never fails for want of a locale.
std::uint32_t
FormatInvariantTextV(char16_t* buffer, std::uint32_t size, const char16_t* format, va_list args);
std::uint32_t
FormatInvariantText(char16_t* buffer, std::uint32_t size, const char16_t* format, ...);

// Formats machine text into target, replacing its text (the locale-independent counterpart of
// CMyString::Format). Allocation failure throws std::bad_alloc.
void FormatInvariantV(CMyString& target, const char16_t* format, va_list args);
void FormatInvariant(CMyString& target, const char16_t* format, ...);

// Machine text as a new string: FormatInvariantString(u"ALT_NAME%i", n).
CMyString FormatInvariantString(const char16_t* format, ...);

// Exactly what target.Format(u"%.*f", decimals, value) does, without reading a format: the number
// texts of a run go straight to the thread's number printer.
void FormatFixedNumber(CMyString& target, double value, std::int32_t decimals);

// While one lives on a thread, nothing changes that thread's number format in place (its symbols
// or settings set through ICU): the thread's formatters then compare the format with the copies
// they keep on the first number of the hold only, not on every number. A format replaced (the
// thread's locale set anew) is still followed at once. Holds nest; the outermost one's end ends
// the promise.
//
//   NumberFormatHold hold; // the texts of one run
class NumberFormatHold
{
  public:
    NumberFormatHold() noexcept;
    ~NumberFormatHold();
    NumberFormatHold(const NumberFormatHold&) = delete;
    NumberFormatHold& operator=(const NumberFormatHold&) = delete;
};

// What the calling thread's number texts depend on while a hold lives: the outermost hold, the
// format generation and the thread's format. A number printed twice under equal keys that are not
// empty gives the same text, so the text may be kept. Empty outside any hold and when the thread
// has no locale record.
struct HeldNumberFormatKey
{
    std::uint64_t hold = 0;
    std::uint64_t generation = 0;
    const void* format = nullptr;

    bool IsEmpty() const noexcept { return hold == 0; }
    bool operator==(const HeldNumberFormatKey&) const noexcept = default;
};
HeldNumberFormatKey CurrentHeldNumberFormat();
