/*
 * Keeps attributes with their evaluators in order and finds them by name. A second array holds the
 * lower-cased first character of each name at the same index, so Add and InsertFirst must change
 * both arrays or neither.
 */
#include "network/CNetworkAttributeColl.h"

#include "core/Ensure.h"
#include "core/Utf16Text.h"

namespace
{
// Never gives null, so reading character 0 is always valid; for an empty name it is the
// terminator.
const char16_t* NameOf(const SNetworkAttributeEntry& entry)
{
    const char16_t* name = entry.attribute ? entry.attribute->GetName() : nullptr;
    return name != nullptr ? name : u"";
}
} // namespace

void CNetworkAttributeColl::Add(const CMyUnkPtr<CNetworkAttributeI>& attribute,
                                const CMyUnkPtr<CAttributeEvalI>& evaluator)
{
    m_entries.Add(SNetworkAttributeEntry{attribute, evaluator});
    try
    {
        m_firstUnits.Add(LowerAsciiLetter(NameOf(m_entries[m_entries.GetSize() - 1])[0]));
    }
    catch (...)
    {
        // Without this removal the entry would have no first character, and FindByName would read
        // past the shorter array.
        m_entries.RemoveAt(m_entries.GetSize() - 1);
        throw;
    }
}

void CNetworkAttributeColl::InsertFirst(const CMyUnkPtr<CNetworkAttributeI>& attribute,
                                        const CMyUnkPtr<CAttributeEvalI>& evaluator)
{
    // Moves every existing entry up by one, so indexes found earlier are out of date.
    m_entries.InsertAt(0, SNetworkAttributeEntry{attribute, evaluator});
    try
    {
        m_firstUnits.InsertAt(0, LowerAsciiLetter(NameOf(m_entries[0])[0]));
    }
    catch (...)
    {
        m_entries.RemoveAt(0);
        throw;
    }
}

bool CNetworkAttributeColl::FindByName(const char16_t* name, std::uint32_t& index) const
{
    const char16_t* wanted = name != nullptr ? name : u"";
    // Two texts that start with ASCII characters of different letters differ: each folds to
    // its own lower case, so most entries are passed over without the full comparison.
    const char16_t first = LowerAsciiLetter(wanted[0]);
    const std::uint32_t count = GetCount();
    for (std::uint32_t i = 0; i < count; ++i)
    {
        const char16_t entryFirst = m_firstUnits[static_cast<std::int32_t>(i)];
        // Looking for "Length" skips "Minutes" as l differs from m; a non-ASCII start on either
        // side forces the full comparison.
        if (first < 128 && entryFirst < 128 && entryFirst != first)
            continue;
        if (TextsEqualIgnoringCase(NameOf(GetEntry(i)), wanted))
        {
            index = i;
            return true;
        }
    }
    return false;
}
