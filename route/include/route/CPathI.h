#pragma once

// CPathI: one path of a route: its edge elements in traversal order (the element index used
// everywhere is the position in this list), the junction elements at their ends, the turn
// elements between them, the route's stops and, once generated, the directions result.
//
// The stops and the directions result belong to the generator; the path only holds them.

#include "core/CMyUnkPtr.h"
#include "route/CPathElementI.h"

#include <cstdint>

class CDirStopsCollI;
class CDirectionsI;

class CPathI
{
  public:
    // The route's object id.
    virtual std::uint32_t GetID() const = 0;
    // The route's name; "" when it has none.
    virtual const char16_t* GetName() const = 0;
    // The number of edge elements.
    virtual std::uint32_t GetElementCount() const = 0;
    // Edge element index into element: false when index is not below the element count.
    virtual bool GetElement(std::uint32_t index, CMyUnkPtr<CPathElementI>& element) const = 0;
    // Edge element index as the path holds it, valid while the path lives unchanged, for readers
    // that keep no reference: null when index is not below the element count, or when the path
    // lends none (then GetElement answers; ElementAt does either).
    virtual const CPathElementI* PeekElement(std::uint32_t) const { return nullptr; }
    // The junctions at the start (entry index) and at the end (entry index + 1) of edge element
    // index. An index at or past the element count (or a missing entry) gives empty pairs.
    virtual void GetJunctions(std::uint32_t index,
                              CMyUnkPtr<CPathElementI>& start,
                              CMyUnkPtr<CPathElementI>& end) const = 0;
    // The turn element recorded under edge element index (the turn leaving it): false when none.
    virtual bool GetTurn(std::uint32_t index, CMyUnkPtr<CPathElementI>& turn) const = 0;
    // The route's stops: false when the path holds none.
    virtual bool GetStops(CMyUnkPtr<CDirStopsCollI>& stops) const = 0;
    // The route's optional value (its start time when the route is timed): false when absent.
    virtual bool GetOptionalValue(SNullableDouble& value) const = 0;
    // The held directions result (an empty pair before generation).
    virtual const CMyUnkPtr<CDirectionsI>* GetDirections() const = 0;
    // Replaces the held directions result.
    virtual void SetDirections(CMyUnkPtr<CDirectionsI> directions) = 0;
    // The counting face.
    virtual CMyUnknownI* GetUnknown() = 0;

  protected:
    CPathI() = default;
    CPathI(const CPathI&) = default;
    CPathI& operator=(const CPathI&) = default;
    virtual ~CPathI() = default;
};

// Edge element index of path: the path's own where it lends it, else the one GetElement answers,
// kept in held; null when the path has none at index.
inline const CPathElementI*
ElementAt(const CPathI& path, std::uint32_t index, CMyUnkPtr<CPathElementI>& held)
{
    if (const CPathElementI* element = path.PeekElement(index))
        return element;
    return path.GetElement(index, held) ? held.Get() : nullptr;
}
