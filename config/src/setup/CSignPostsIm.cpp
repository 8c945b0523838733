#include "setup/CSignPostsIm.h"

#include "core/CMyString.h"
#include "core/TextFormat.h"
#include "network/CTableI.h"

namespace
{
// 1 when the streets table has a row of that sequence number, 0 when it has none, -1 when the
// selection fails.
int HasSequence(CTableI& table, std::uint32_t sequence)
{
    // A where clause is machine text: no locale takes part.
    const CMyString clause = FormatInvariantString(u"\"Sequence\" = %u", sequence);
    CMyUnkPtr<CRecBrowserI> browser;
    if (!table.Select(clause.GetText(), browser) || browser.IsEmpty())
        return -1;
    return browser->Reset() ? 1 : 0;
}
} // namespace

CSignPostsIm::CSignPostsIm() = default;
CSignPostsIm::~CSignPostsIm() = default;

std::uint32_t CSignPostsIm::GetLastSequence() { return m_lastSequence; }
std::uint32_t CSignPostsIm::GetFirstSequence() { return m_firstSequence; }

bool CSignPostsIm::GetStreetsTable(CMyUnkPtr<CTableI>& table)
{
    if (m_ready == 0 || m_table.IsEmpty())
        return false;
    table = m_table;
    return true;
}

bool CSignPostsIm::GetName(std::uint32_t index, const char16_t*& text)
{
    for (const SName& entry : m_names)
        if (entry.index == index)
        {
            text = entry.name.GetText();
            return true;
        }
    return false;
}

bool CSignPostsIm::SetStreetsTable(const CMyUnkPtr<CTableI>& table)
{
    m_table = table;
    m_ready = 0;
    if (m_table.IsEmpty())
        return false;
    const int zero = HasSequence(*m_table, 0);
    if (zero < 0)
        return false;
    // A numbering from 0 is probed on like one from 1: streets 1, 2, ... follow street 0.
    const std::uint32_t first = zero > 0 ? 0u : 1u;
    // Contiguous numbers need a row each, so no number above the row count can have one: a
    // known count bounds the probe even if the host ignored the clause.
    const std::uint32_t rows = m_table->GetRecordCount();
    std::uint32_t n = first + 1;
    for (;; ++n)
    {
        if (rows != 0 && n > rows)
            break;
        const int found = HasSequence(*m_table, n);
        if (found < 0)
            return false;
        if (found == 0)
            break;
    }
    m_firstSequence = first;
    m_lastSequence = n - 1;
    m_ready = 1;
    return true;
}

void CSignPostsIm::SetName(std::uint32_t index, const char16_t* name)
{
    for (SName& entry : m_names)
        if (entry.index == index)
        {
            entry.name = name;
            return;
        }
    SName entry;
    entry.index = index;
    entry.name = name;
    m_names.Add(std::move(entry));
}
