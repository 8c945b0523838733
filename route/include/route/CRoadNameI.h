#pragma once

// CRoadNameI: one street name read from a source row, made of up to eight components (the keys
// of the name field sets: 0 prefix direction, 1 prefix type, 2 street name, 3 suffix type,
// 4 suffix direction, 5 highway direction, 6 full name, 7 language), with its full name and its
// base name composed on first use. Texts point into the names' text pool and stay valid as long
// as that pool lives.

#include "core/CMyUnknown.h"

#include <cstdint>

inline constexpr std::uint32_t kRoadNameComponentCount = 8;

class CRoadNameI
{
  public:
    // Whether component i (0 to 7) has no text.
    virtual bool IsEmpty(std::int32_t i) = 0;
    // The text of component i; "" when empty.
    virtual const char16_t* GetComponent(std::int32_t i) = 0;
    // Component 6; when it is empty, the texts of components 0 to 5 joined with one space are
    // composed into it first.
    virtual const char16_t* GetFullName() = 0;
    // The texts of the components whose keys are of kind 3 or 4 (the street-name parts) joined
    // with one space, composed on first use.
    virtual const char16_t* GetBaseName() = 0;
    // The texts of components 0 to 7 as the name keeps them (null for an empty one), so that names
    // are compared without a call per component; null when the name keeps no such array.
    virtual const char16_t* const* GetComponentTexts() noexcept { return nullptr; }
    // The counting face.
    virtual CMyUnknownI* GetUnknown() = 0;

  protected:
    CRoadNameI() = default;
    CRoadNameI(const CRoadNameI&) = default;
    CRoadNameI& operator=(const CRoadNameI&) = default;
    virtual ~CRoadNameI() = default;
};
