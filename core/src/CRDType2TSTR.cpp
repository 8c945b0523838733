/*
 * Writes the text of a visited value into the caller's buffer. The visits that yield text end in
 * Write, which also sets the mark that a value was given. Null integers give empty text and still
 * count as a value.
 */
#include "core/CRDType2TSTR.h"

#include "core/Utf16Text.h"

#include <stdexcept>

namespace
{

// Decimal digits of magnitude, with a leading '-' when negative; ASCII whatever the locale.
void WriteDecimal(char16_t (&text)[24], std::uint64_t magnitude, bool negative) noexcept
{
    // The largest 64-bit magnitude has 20 digits; with a sign and the NUL that makes 22 units.
    // Digits come out lowest first, so 305 is held as "503" and copied backwards.
    char16_t reversed[24];
    std::uint32_t n = 0;
    do
    {
        reversed[n++] = static_cast<char16_t>(u'0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    std::uint32_t at = 0;
    if (negative)
        text[at++] = u'-';
    while (n != 0)
        text[at++] = reversed[--n];
    text[at] = 0;
}

} // namespace

void CRDType2TSTR::Write(const char16_t* text) noexcept
{
    // Without a buffer the visit only reports that there is a value.
    if (m_buffer != nullptr)
        CopyWideTextChars(m_buffer, m_size, text);
    m_hasValue = 1;
}

void CRDType2TSTR::VisitGeneric(CRGenericType& value)
{
    m_hasValue = 0;
    // Only a null generic value gives text here; any other leaves the buffer alone.
    if (value.IsNull() != 0)
        Write(u"");
}

void CRDType2TSTR::VisitVoid(CRVoidType&)
{
    Write(u"");
}

void CRDType2TSTR::VisitString(CRStringType& value)
{
    const char16_t* text = nullptr;
    value.GetValue(text);
    Write(text != nullptr ? text : u"");
}

void CRDType2TSTR::VisitUINT32(CRUINT32Type& value)
{
    if (value.IsNull() != 0)
        return Write(u"");
    char16_t text[24];
    WriteDecimal(text, value.GetValue(), false);
    Write(text);
}

void CRDType2TSTR::VisitINT32(CRINT32Type& value)
{
    if (value.IsNull() != 0)
        return Write(u"");
    // Widened before negating, because 2147483648, the magnitude of the lowest 32-bit number, does
    // not fit in 32 signed bits.
    const std::int64_t number = value.GetValue();
    char16_t text[24];
    WriteDecimal(text, static_cast<std::uint64_t>(number < 0 ? -number : number), number < 0);
    Write(text);
}

void CRDType2TSTR::VisitFLOAT64(CRFLOAT64Type&)
{
    throw std::runtime_error("Generic exception");
}
