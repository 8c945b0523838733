/*
 * Builds an owned, zero-terminated UTF-16 buffer, either from the pieces of a token result or from
 * a plain text. The pieces are measured first and copied second, so the buffer is allocated once
 * at its final size.
 */
#include "language/CLngStringIm.h"

#include "com/Unknown.h"
#include "core/Utf16Text.h"
#include "language/CLngTokenI.h"

#include <cstdlib>
#include <cstring>

CLngStringIm::CLngStringIm(const CMyUnkPtr<CLngTokenResultI>& result) : m_text(nullptr)
{
    // A null result counts as one without pieces and gives "".
    const std::uint32_t count = result ? result->GetCount() : 0;
    // The first pieces' texts and lengths are read once: the result holds its pieces while this
    // runs.
    constexpr std::uint32_t kKept = 16;
    const char16_t* texts[kKept];
    std::size_t lengths[kKept];
    CMyUnkPtr<CLngTokenTextI> piece;
    std::size_t units = 0;
    for (std::uint32_t i = 0; i < count; ++i)
    {
        result->GetItem(i, piece);
        const char16_t* const text = piece->GetText();
        const std::size_t length = WideTextLength(text);
        if (i < kKept)
        {
            texts[i] = text;
            lengths[i] = length;
        }
        units += length;
    }
    // One unit more for the terminator: pieces of 3 and 1 units need a buffer of 5.
    const std::size_t size = units + 1;
    m_text = static_cast<char16_t*>(rovadel::com::AllocOrThrow(size * sizeof(char16_t)));
    // The buffer holds every piece whole, so no character is ever cut.
    std::size_t written = 0;
    for (std::uint32_t i = 0; i < count; ++i)
    {
        if (i < kKept)
        {
            if (lengths[i] != 0)
                std::memcpy(m_text + written, texts[i], lengths[i] * sizeof(char16_t));
            written += lengths[i];
            continue;
        }
        // Pieces from the 17th on were measured but not kept, so they are fetched again; the space
        // passed on shrinks by what is already written.
        result->GetItem(i, piece);
        written +=
            CopyWideTextChars(m_text + written, static_cast<std::uint32_t>(size - written),
                              piece->GetText());
    }
    m_text[written] = 0;
}

CLngStringIm::CLngStringIm(const char16_t* text) : m_text(nullptr)
{
    // Null is accepted and gives "", so m_text is never null after construction.
    const std::size_t units = text != nullptr ? WideTextLength(text) : 0;
    m_text = static_cast<char16_t*>(rovadel::com::AllocOrThrow((units + 1) * sizeof(char16_t)));
    for (std::size_t i = 0; i < units; ++i)
        m_text[i] = text[i];
    m_text[units] = 0;
}

CLngStringIm::~CLngStringIm() { std::free(m_text); }
