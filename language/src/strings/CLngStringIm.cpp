#include "language/CLngStringIm.h"

#include "com/Unknown.h"
#include "core/Utf16Text.h"
#include "language/CLngTokenI.h"

#include <cstdlib>

CLngStringIm::CLngStringIm(const CMyUnkPtr<CLngTokenResultI>& result) : m_text(nullptr)
{
    const std::uint32_t count = result ? result->GetCount() : 0;
    CMyUnkPtr<CLngTokenTextI> piece;
    std::size_t units = 0;
    for (std::uint32_t i = 0; i < count; ++i)
    {
        result->GetItem(i, piece);
        units += WideTextLength(piece->GetText());
    }
    const std::size_t size = units + 1;
    m_text = static_cast<char16_t*>(rovadel::com::AllocOrThrow(size * sizeof(char16_t)));
    // Whole characters only: a pair is never split, a lone surrogate is one unit.
    std::size_t written = 0;
    m_text[0] = 0;
    for (std::uint32_t i = 0; i < count; ++i)
    {
        result->GetItem(i, piece);
        written += CopyWideTextChars(m_text + written, static_cast<std::uint32_t>(size - written),
                                     piece->GetText());
    }
}

CLngStringIm::CLngStringIm(const char16_t* text) : m_text(nullptr)
{
    const std::size_t units = text != nullptr ? WideTextLength(text) : 0;
    m_text = static_cast<char16_t*>(rovadel::com::AllocOrThrow((units + 1) * sizeof(char16_t)));
    for (std::size_t i = 0; i < units; ++i)
        m_text[i] = text[i];
    m_text[units] = 0;
}

CLngStringIm::~CLngStringIm() { std::free(m_text); }
