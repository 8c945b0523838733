#pragma once

// CNetworkAttributeI: the description of one directions attribute: its name, usage kind and value
// type. Readers choose the value request of the directions network by the value type.

#include "core/CMyUnknown.h"

#include <cstdint>

// Usage kinds of CNetworkAttributeI::GetUsageKind.
inline constexpr std::uint32_t kAttributeUsageCost = 0;
inline constexpr std::uint32_t kAttributeUsageOther = 1; // every attribute directions builds
inline constexpr std::uint32_t kAttributeUsageRestriction = 2;

// Value types of CNetworkAttributeI::GetValueType.
inline constexpr std::uint32_t kAttributeValueShape = 0;
inline constexpr std::uint32_t kAttributeValueDouble = 1;
inline constexpr std::uint32_t kAttributeValueInteger = 2;
inline constexpr std::uint32_t kAttributeValueText = 3;

class CNetworkAttributeI
{
  public:
    // The attribute's name; "" when it has none.
    virtual const char16_t* GetName() const = 0;
    // kAttributeUsageCost, kAttributeUsageOther or kAttributeUsageRestriction.
    virtual std::uint32_t GetUsageKind() const = 0;
    // kAttributeValueShape, kAttributeValueDouble, kAttributeValueInteger or kAttributeValueText.
    virtual std::uint32_t GetValueType() const = 0;
    // The counting face.
    virtual CMyUnknownI* GetUnknown() = 0;

  protected:
    CNetworkAttributeI() = default;
    CNetworkAttributeI(const CNetworkAttributeI&) = default;
    CNetworkAttributeI& operator=(const CNetworkAttributeI&) = default;
    virtual ~CNetworkAttributeI() = default;
};
