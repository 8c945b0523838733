/*
 * Stores copies of texts and hands out their positions as indexes, which stay valid until Empty.
 */
#include "core/CStringCache.h"

CStringCache::~CStringCache() = default;

std::uint32_t CStringCache::Append(const char16_t* text)
{
    const auto index = static_cast<std::uint32_t>(m_texts.size());
    CMyString copy(text != nullptr ? text : u"");
    m_texts.push_back(std::move(copy));
    return index;
}

// The pointer survives later Appends, since a growing vector moves the strings but not their
// blocks.
const char16_t* CStringCache::GetAt(std::uint32_t index) const noexcept
{
    return index < m_texts.size() ? m_texts[index].GetText() : nullptr;
}

void CStringCache::Empty() noexcept
{
    // Swapping also frees the vector's own storage, which clear would keep.
    std::vector<CMyString>().swap(m_texts);
}
