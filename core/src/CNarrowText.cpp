/*
 * Converts narrow text to UTF-16 on the first request and keeps the result, so later calls return
 * the same pointer. The buffer belongs to the object and is freed with it.
 */
#include "core/CNarrowText.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <unicode/ustring.h>

CNarrowText::~CNarrowText() { std::free(m_wide); }

const char16_t* CNarrowText::GetWide()
{
    if (m_wide != nullptr)
        return m_wide;
    if (m_text == nullptr)
        return u"";
    // Narrow text at the system boundary is UTF-8; it never needs more UTF-16 units than bytes.
    const std::size_t length = std::strlen(m_text);
    // ICU takes 32-bit signed sizes, and length + 1 must still fit.
    if (length > 0x7ffffffe)
        throw std::bad_alloc();
    auto* wide = static_cast<char16_t*>(std::malloc((length + 1) * sizeof(char16_t)));
    if (wide == nullptr)
        throw std::bad_alloc();
    UErrorCode status = U_ZERO_ERROR;
    int32_t written = 0;
    // Malformed bytes become U+FFFD instead of failing the conversion.
    u_strFromUTF8WithSub(wide, static_cast<int32_t>(length + 1), &written, m_text,
                         static_cast<int32_t>(length), 0xFFFD, nullptr, &status);
    // A failed conversion gives empty text, which is kept like any other result.
    if (U_FAILURE(status) || written < 0 || static_cast<std::size_t>(written) > length)
        written = 0;
    wide[written] = 0;
    m_wide = wide;
    return m_wide;
}
