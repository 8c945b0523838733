#pragma once

// CNetworkAttributeColl: an ordered collection of directions attributes, each a description with
// its evaluator. Names need not be unique: lookups take the first match, and the order is what
// the attributes factory walks. Create it with MakeMyUnk<CNetworkAttributeColl>().

#include "core/CMyArray.h"
#include "core/CMyUnkPtr.h"
#include "core/Ensure.h"
#include "route/CAttributeEvalI.h"
#include "route/CNetworkAttributeI.h"

#include <cstdint>

struct SNetworkAttributeEntry
{
    CMyUnkPtr<CNetworkAttributeI> attribute;
    CMyUnkPtr<CAttributeEvalI> evaluator;
};

class CNetworkAttributeColl
{
  public:
    CNetworkAttributeColl() = default;
    CNetworkAttributeColl(const CNetworkAttributeColl&) = delete;
    CNetworkAttributeColl& operator=(const CNetworkAttributeColl&) = delete;

    // Appends an entry. Allocation failure throws std::bad_alloc.
    void Add(const CMyUnkPtr<CNetworkAttributeI>& attribute,
             const CMyUnkPtr<CAttributeEvalI>& evaluator);
    // Inserts an entry at index 0; the others move up by one.
    void InsertFirst(const CMyUnkPtr<CNetworkAttributeI>& attribute,
                     const CMyUnkPtr<CAttributeEvalI>& evaluator);
    // The index of the first entry whose name equals name ignoring case (ICU default case
    // folding): false when none (index is then left alone). A null name matches "".
    bool FindByName(const char16_t* name, std::uint32_t& index) const;

    std::uint32_t GetCount() const noexcept
    {
        return static_cast<std::uint32_t>(m_entries.GetSize());
    }
    // Entry index; index must be below the count.
    const SNetworkAttributeEntry& GetEntry(std::uint32_t index) const noexcept
    {
        return m_entries[static_cast<std::int32_t>(index)];
    }
    // The evaluator of entry index for a value request: an index at or past the count, or an
    // entry without an evaluator, throws std::runtime_error "Not implemented". Inline: every
    // value request of the directions network passes here.
    CAttributeEvalI& GetEvaluator(std::uint32_t index) const
    {
        // Value requests name an attribute by index; one at or past the count must not read
        // behind the entries.
        CAttributeEvalI* evaluator = index < GetCount() ? GetEntry(index).evaluator.Get() : nullptr;
        EnsureImplemented(evaluator != nullptr);
        return *evaluator;
    }

    // The counting face.
    virtual CMyUnknownI* GetUnknown() = 0;

  protected:
    virtual ~CNetworkAttributeColl() = default;

  private:
    CMyArray<SNetworkAttributeEntry> m_entries;
    // The first unit of each entry's name, A-Z in lower case, so that a lookup passes over the
    // names that start with another ASCII letter without reading them.
    CMyArray<char16_t> m_firstUnits;
};
