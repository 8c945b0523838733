/*
 * Keeps operand nodes in one vector, threaded into hash chains by index instead of by pointer.
 * HashOf gives the hash that both Find and Add expect for the same text, Add appends to a chain,
 * and Find walks it from its oldest entry.
 */
#include "model/rules/CTokenEvaluatorManager.h"

#include <cstring>

std::uint32_t CTokenEvaluatorManager::HashOf(const CMyString& text) noexcept
{
    const char16_t* p = text.GetText();
    const std::uint32_t units = text.GetUnitLength();
    std::uint32_t h = 0;
    for (std::uint32_t i = 0; i < units; ++i)
        h = h * 33u + static_cast<std::uint32_t>(p[i]);
    return h;
}

CMyUnkPtr<CTokenEvaluatorI> CTokenEvaluatorManager::Find(const CMyString& text,
                                                         const CFactsAccessI* facts,
                                                         std::uint32_t hash) const
{
    const std::uint32_t units = text.GetUnitLength();
    // Links are an index plus one, so the zeroed heads mean empty chains and 0 ends the walk.
    for (std::uint32_t i = m_heads[hash % kChains]; i != 0; i = m_entries[i - 1].next)
    {
        const SEntry& entry = m_entries[i - 1];
        if (entry.hash == hash && entry.facts == facts && entry.text.GetUnitLength() == units &&
            std::memcmp(entry.text.GetText(), text.GetText(), units * sizeof(char16_t)) == 0)
            return entry.node;
    }
    return nullptr;
}

void CTokenEvaluatorManager::Add(const CMyString& text,
                                 const CFactsAccessI* facts,
                                 const CMyUnkPtr<CTokenEvaluatorI>& node,
                                 std::uint32_t hash)
{
    SEntry entry;
    entry.hash = hash;
    entry.text = text;
    entry.facts = facts;
    entry.node = node;
    m_entries.push_back(std::move(entry));
    // Appended at the chain's end: a text and facts added twice answer the first node.
    const auto added = static_cast<std::uint32_t>(m_entries.size());
    // Taken after push_back, which may move the entries; a link into the vector fetched earlier
    // could dangle. The first entry ever added stores 1 in its head.
    std::uint32_t* link = &m_heads[m_entries.back().hash % kChains];
    while (*link != 0)
        link = &m_entries[*link - 1].next;
    *link = added;
}
