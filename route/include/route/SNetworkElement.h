#pragma once

// SNetworkElement: the value record that names one traversed or met network element: which
// platform element it is, in which direction the route runs along it and which span of it is
// covered. Every element-indexed request of the directions network speaks of elements by the u32
// index that the network's element index gives such a record.

#include <cstdint>

// Element kinds of SNetworkElement::kind and CPathElementI::GetElementType.
inline constexpr std::uint32_t kElementKindNone = 0;
inline constexpr std::uint32_t kElementKindEdge = 2;
inline constexpr std::uint32_t kElementKindTurn = 3;
inline constexpr std::uint32_t kElementKindJunction = 4;

// The "none" value of ids and indices.
inline constexpr std::uint32_t kNoElementId = 0xFFFFFFFFu;

struct SNetworkElement
{
    // kElementKindEdge, kElementKindTurn, kElementKindJunction, or kElementKindNone.
    std::uint32_t kind = kElementKindNone;
    // The id under which the solve's traversal result lists the element; kNoElementId in every
    // record that the directions network creates itself.
    std::uint32_t traversalId = kNoElementId;
    // The platform's id of the network element.
    std::uint32_t elementId = kNoElementId;
    // Edges: 1 when the route runs along the digitized direction, 0 against; 0 for the others.
    std::uint32_t along = 0;
    // The covered span of the edge, 0.0 to 1.0.
    double fromFraction = 0.0;
    double toFraction = 1.0;
    // Always 0.
    std::uint32_t reserved = 0;
    // The network source (feature class) of the element, when known.
    std::uint32_t sourceId = kNoElementId;
    // Nonzero: the record names the element whatever span it covers (the fractions then take no
    // part in identity).
    std::uint32_t anyPosition = 0;
    // The element id of the enclosing edge through which the record was reached.
    std::uint32_t enclosingEdgeId = kNoElementId;
};

// The identity rule: equal kinds, element ids and along flags, and either both fractions exactly
// equal or the any-position flag set on at least one of the two. Traversal id, reserved word,
// source id and enclosing edge id take no part.
inline bool IsSameNetworkElement(const SNetworkElement& a, const SNetworkElement& b) noexcept
{
    if (a.kind != b.kind || a.elementId != b.elementId || a.along != b.along)
        return false;
    if (a.anyPosition != 0 || b.anyPosition != 0)
        return true;
    return a.fromFraction == b.fromFraction && a.toFraction == b.toFraction;
}

// The hash of a record before the modulo by the bucket count: along + element id x 8 + kind x 2
// in u32 arithmetic with wrap-around. Records equal by the identity rule hash alike.
inline std::uint32_t HashNetworkElement(const SNetworkElement& record) noexcept
{
    return record.along + record.elementId * 8u + record.kind * 2u;
}
