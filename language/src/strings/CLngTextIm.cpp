/*
 * A growing list of generated strings, each with its tag, read back by index in the order of Add.
 */
#include "language/CLngTextIm.h"

CLngTextIm::~CLngTextIm() = default;

std::uint32_t CLngTextIm::GetCount() { return static_cast<std::uint32_t>(m_entries.GetSize()); }

// An index past the end gives false and leaves string unchanged.
bool CLngTextIm::GetString(std::uint32_t index, CMyUnkPtr<CLngStringI>& string)
{
    if (index >= GetCount())
        return false;
    string = m_entries[static_cast<std::int32_t>(index)].string;
    return true;
}

bool CLngTextIm::GetTag(std::uint32_t index, std::uint32_t& tag)
{
    if (index >= GetCount())
        return false;
    tag = m_entries[static_cast<std::int32_t>(index)].tag;
    return true;
}

// Neither null strings nor repeated tags are filtered here; that is left to the caller.
void CLngTextIm::Add(std::uint32_t tag, const CMyUnkPtr<CLngStringI>& string)
{
    SEntry entry;
    entry.string = string;
    entry.tag = tag;
    m_entries.Add(std::move(entry));
}
