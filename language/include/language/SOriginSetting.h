#pragma once

// SOriginSetting: which path element of a direction item a position-dependent token speaks of.

#include <cstdint>

// Origin kinds.
enum ELngOriginType : std::uint32_t
{
    eOTBegin = 0,
    eOTEnd = 1,
    eCustom = 2
};

// System keys: recognition-data attributes that name an element.
enum ELngSystemKeyType : std::uint32_t
{
    eSKTDepartment = 20,
    eSKTDestination = 21,
    eSKTDoorPosition = 23
};

// Positions relative to the origin.
enum ELngPositionType : std::uint32_t
{
    ePTPrevious = 0,
    ePTCurrent = 1
};

// Element types of an origin (the host's network element types).
enum ELngOriginElementType : std::uint32_t
{
    eOETEdge = 0,    // tovuNETEdge
    eOETJunction = 1 // tovuNETJunction
};

struct SOriginSetting
{
    std::uint32_t originSet = 0;            // 1 when an "Origin" parameter was given
    std::uint32_t originKind = eOTBegin;    // ELngOriginType
    std::uint32_t customPart = 0xFFFFFFFFu; // identifier id of a custom origin
    std::uint32_t systemKeySet = 0;         // 1 when a "SystemKey" parameter was given
    std::uint32_t systemKey = 0xFFFFFFFFu;  // ELngSystemKeyType
    std::uint32_t position = ePTCurrent;    // ELngPositionType
    std::uint32_t elementType = eOETEdge;   // ELngOriginElementType

    // Default: no origin, no system key, the current position, an edge. The origin kind and the
    // two ids are then ignored.
    bool IsDefault() const noexcept
    {
        return originSet == 0 && systemKeySet == 0 && position == ePTCurrent &&
               elementType == eOETEdge;
    }
    bool operator==(const SOriginSetting&) const noexcept = default;
};

// The origin settings in which no origin is given: 0, 0, 0xFFFFFFFF, 0, 0xFFFFFFFF, 1, 0.
inline constexpr SOriginSetting kNoOriginSetting{};
