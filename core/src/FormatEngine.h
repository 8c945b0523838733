#pragma once

// The engine behind FormatWideTextV, FormatInvariantTextV and the CMyString formatters.

#include <cstdarg>
#include <cstddef>
#include <cstdint>

class CMyString;

namespace detail
{

// Whose conventions numbers follow: the calling thread's locale record, or none (ASCII, '.').
enum class FormatNumbers
{
    ThreadLocale,
    Invariant
};

// The longest text a format produces, in units: the rest is left out, so that no format can ask
// for unbounded time or memory (widths are clamped per conversion, this in total).
inline constexpr std::size_t kMaxFormatLength = std::size_t{1} << 22;

struct FormatOutcome
{
    bool ok;             // false: the thread's locale record could not be had; nothing written
    std::size_t written; // units stored in the buffer, without the NUL
    // Measuring (no buffer): the units the whole text needs, without the NUL, at most
    // kMaxFormatLength. With a buffer: the units written.
    std::size_t needed;
    bool cut; // the text did not fit (the buffer, or kMaxFormatLength)
};

// A va_list that helpers can consume from.
struct FormatArgs
{
    va_list ap;
};

// Formats into buffer (size units with the NUL; buffer may be null with size 0 to measure). Once
// the buffer is full, or the measure reaches kMaxFormatLength, the rest of the format is skipped
// (its arguments are not read).
FormatOutcome FormatText(char16_t* buffer,
                         std::size_t size,
                         const char16_t* format,
                         FormatArgs& args,
                         FormatNumbers numbers);

// Replaces target's text by the formatted text; leaves it unchanged when the outcome is not ok.
// The text is built apart from target, so format and arguments may point into it.
void FormatIntoString(CMyString& target,
                      const char16_t* format,
                      va_list args,
                      FormatNumbers numbers);

// FormatIntoString of u"%.*f" with decimals and value, the format not parsed.
void FormatFixedIntoString(CMyString& target, double value, int decimals, FormatNumbers numbers);

} // namespace detail
