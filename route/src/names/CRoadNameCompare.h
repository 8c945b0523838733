#pragma once

// CRoadNameCompare: the kinds of the keys 0 to 7 of one source's names, by which two road names
// are graded: 1 the same name, 2 the same with minor differences (a key of kind 2), 3 a variant
// of the same street (kind 4), 4 another street (kind 3, or a name missing). Create it with
// MakeMyUnk<CRoadNameCompare>(generator).

#include "core/CMyUnknown.h"
#include "route/CRoadNameI.h"

#include <cstdint>

class CNameGenI;

class CRoadNameCompare
{
  public:
    explicit CRoadNameCompare(CNameGenI& generator);
    CRoadNameCompare(const CRoadNameCompare&) = delete;
    CRoadNameCompare& operator=(const CRoadNameCompare&) = delete;

    std::uint32_t GetKind(std::uint32_t key) const noexcept { return m_kinds[key]; }
    // Whether every component of kind 3 or 4 of a equals b's, ignoring case.
    bool IsDuplicate(CRoadNameI& a, CRoadNameI& b) const;

    virtual CMyUnknownI* GetUnknown() = 0;

  protected:
    virtual ~CRoadNameCompare() = default;

  private:
    std::uint32_t m_kinds[kRoadNameComponentCount];
};

// The grade of a and b: 4 when either is missing or there is no comparer.
std::uint32_t CompareRoadNames(CRoadNameI* a, CRoadNameI* b, const CRoadNameCompare* comparer);
