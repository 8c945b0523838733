/*
 * Numbers texts in the order they are first asked for, so a repeated text gets its earlier id
 * back.
 */
#include "core/CIdentifiersCache.h"

CIdentifiersCache::CIdentifiersCache() noexcept : m_ids(17, 10) {}

CIdentifiersCache::~CIdentifiersCache() = default;

std::uint32_t CIdentifiersCache::GetId(const char16_t* text)
{
    if (text == nullptr)
        text = u"";
    if (const std::uint32_t* id = m_ids.FindValue(text))
        return *id;
    // The entry is made first: when that throws, nothing was numbered.
    std::uint32_t& id = m_ids[text];
    id = m_nextId++;
    return id;
}

// Looks up without numbering: an unknown text gives false and leaves id unchanged.
bool CIdentifiersCache::Find(const char16_t* text, std::uint32_t& id) const noexcept
{
    if (text == nullptr)
        text = u"";
    const std::uint32_t* found = m_ids.FindValue(text);
    if (found == nullptr)
        return false;
    id = *found;
    return true;
}
