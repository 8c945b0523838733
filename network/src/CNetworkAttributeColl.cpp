#include "network/CNetworkAttributeColl.h"

#include "core/Ensure.h"
#include "core/Utf16Text.h"

void CNetworkAttributeColl::Add(const CMyUnkPtr<CNetworkAttributeI>& attribute,
                                const CMyUnkPtr<CAttributeEvalI>& evaluator)
{
    m_entries.Add(SNetworkAttributeEntry{attribute, evaluator});
}

void CNetworkAttributeColl::InsertFirst(const CMyUnkPtr<CNetworkAttributeI>& attribute,
                                        const CMyUnkPtr<CAttributeEvalI>& evaluator)
{
    m_entries.InsertAt(0, SNetworkAttributeEntry{attribute, evaluator});
}

bool CNetworkAttributeColl::FindByName(const char16_t* name, std::uint32_t& index) const
{
    const char16_t* wanted = name != nullptr ? name : u"";
    // Two texts that start with ASCII characters of different letters differ: each folds to
    // its own lower case, so most entries are passed over without the full comparison.
    const auto lowerAscii = [](char16_t c) -> char16_t
    { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c; };
    const char16_t first = lowerAscii(wanted[0]);
    const std::uint32_t count = GetCount();
    for (std::uint32_t i = 0; i < count; ++i)
    {
        const SNetworkAttributeEntry& entry = GetEntry(i);
        const char16_t* entryName = entry.attribute ? entry.attribute->GetName() : u"";
        if (entryName == nullptr)
            entryName = u"";
        if (first < 128 && entryName[0] < 128 && lowerAscii(entryName[0]) != first)
            continue;
        if (TextsEqualIgnoringCase(entryName, wanted))
        {
            index = i;
            return true;
        }
    }
    return false;
}

CAttributeEvalI& CNetworkAttributeColl::GetEvaluator(std::uint32_t index) const
{
    // Value requests name an attribute by index; one at or past the count must not read behind
    // the entries.
    EnsureImplemented(index < GetCount());
    const SNetworkAttributeEntry& entry = GetEntry(index);
    EnsureImplemented(static_cast<bool>(entry.evaluator));
    return *entry.evaluator;
}
