// The CMyString formatters and the machine-text formatters over the shared engine.

#include "FormatEngine.h"
#include "core/CMyString.h"
#include "core/TextFormat.h"

// A va_list must be ended in the function that started it, so va_end runs on the throwing path as
// well as the normal one.
void CMyString::Format(const char16_t* format, ...)
{
    va_list args;
    va_start(args, format);
    try
    {
        FormatV(format, args);
    }
    catch (...)
    {
        va_end(args);
        throw;
    }
    va_end(args);
}

// Formats numbers by the thread's locale. The caller started args and must end it.
void CMyString::FormatV(const char16_t* format, va_list args)
{
    detail::FormatIntoString(*this, format, args, detail::FormatNumbers::ThreadLocale);
}

void FormatFixedNumber(CMyString& target, double value, std::int32_t decimals)
{
    detail::FormatFixedIntoString(target, value, decimals, detail::FormatNumbers::ThreadLocale);
}

// The counterpart of FormatV for text that must not vary with the thread's locale; FormatInvariant
// and FormatInvariantString both come through here.
void FormatInvariantV(CMyString& target, const char16_t* format, va_list args)
{
    detail::FormatIntoString(target, format, args, detail::FormatNumbers::Invariant);
}

void FormatInvariant(CMyString& target, const char16_t* format, ...)
{
    va_list args;
    va_start(args, format);
    try
    {
        FormatInvariantV(target, format, args);
    }
    catch (...)
    {
        va_end(args);
        throw;
    }
    va_end(args);
}

// Returns the text as a new string, for callers without a target at hand.
CMyString FormatInvariantString(const char16_t* format, ...)
{
    CMyString text;
    va_list args;
    va_start(args, format);
    try
    {
        FormatInvariantV(text, format, args);
    }
    catch (...)
    {
        va_end(args);
        throw;
    }
    va_end(args);
    return text;
}
