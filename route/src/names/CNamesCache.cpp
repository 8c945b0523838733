/*
 * Stores each distinct text once, so equal texts share one pointer; empty and null texts bypass
 * the pool.
 */
#include "names/CNamesCache.h"

const char16_t* CNamesCache::Intern(std::u16string_view text)
{
    // Searching by view builds a CMyString only for a text not yet stored.
    auto found = m_texts.find(text);
    if (found == m_texts.end())
        found =
            m_texts.insert(CMyString(text.data(), static_cast<std::uint32_t>(text.size()))).first;
    return found->GetText();
}

const char16_t* InternText(CNamesCache& pool, std::u16string_view text)
{
    if (text.empty())
        return u"";
    return pool.Intern(text);
}

const char16_t* InternText(CNamesCache& pool, const char16_t* text)
{
    if (text == nullptr || *text == u'\0')
        return u"";
    return pool.Intern(std::u16string_view(text));
}
