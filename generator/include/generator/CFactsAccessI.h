#pragma once

// The facts of a style as the rules, recognizers, instructions and tokens read them: named
// properties that hold at positions of the route, found lazily along the current path.

#include "core/CMyUnkPtr.h"
#include "route/SPathPosition.h"

#include <cstdint>

class CMyUnknownI;
class CPathI;

// The value of an occurrence that carries no data.
inline constexpr std::uint32_t kFactNoValue = 0xFFFFFFFFu;

// Keys of the data an occurrence of a built-in fact carries.
inline constexpr std::uint32_t kFactKeyElement = 0;         // the network element at it
inline constexpr std::uint32_t kFactKeyPreviousElement = 1; // the network element before it
inline constexpr std::uint32_t kFactKeySource = 2;          // the record's source word
inline constexpr std::uint32_t kFactKeyLeftRoads = 3;
inline constexpr std::uint32_t kFactKeyRightRoads = 4;
inline constexpr std::uint32_t kFactKeyStreetSide = 5; // 1 right, 2 left

// One occurrence of a fact.
struct SFactPosition
{
    std::uint32_t occurrence = 0;       // index in the fact's cache, 0 for the route's first
    std::uint32_t fact = 0;             // index of the fact in the facts access
    std::uint32_t value = kFactNoValue; // index into the facts data cache
    SPathPosition position;             // where the fact holds
};

class CFactsAccessI
{
  public:
    // The index of the fact called name (exact letters); false when there is none.
    virtual bool GetFactIndex(const char16_t* name, std::uint32_t& index) = 0;
    // Prepares the facts for a route; earlier occurrences and data are dropped.
    virtual void Reset(const CMyUnkPtr<CPathI>& path) = 0;
    // The data stored under key for an occurrence's value; false when there is none.
    virtual bool GetFactValue(std::uint32_t value, std::uint32_t key, std::uint32_t& data) = 0;
    // The first occurrence of the fact at or after element; false (out untouched) when none.
    virtual bool
    FindFactPosition(std::uint32_t element, std::uint32_t fact, SFactPosition& position) = 0;
    // The occurrence after current of the same fact (next may be current itself); false when
    // none.
    virtual bool FindNextFactPosition(const SFactPosition& current, SFactPosition& next) = 0;
    virtual CMyUnknownI* GetUnknown() = 0;

  protected:
    CFactsAccessI() = default;
    CFactsAccessI(const CFactsAccessI&) = default;
    CFactsAccessI& operator=(const CFactsAccessI&) = default;
    virtual ~CFactsAccessI() = default;
};
