#pragma once

// CRouteI: a route of one or more paths, in the order its builder added them.

#include "core/CMyUnkPtr.h"
#include "route/CPathI.h"

#include <cstdint>

class CRouteI
{
  public:
    // The number of paths.
    virtual std::uint32_t GetPathCount() const = 0;
    // Path index into path: false when index is not below the count.
    virtual bool GetPath(std::uint32_t index, CMyUnkPtr<CPathI>& path) const = 0;
    // The counting face.
    virtual CMyUnknownI* GetUnknown() = 0;

  protected:
    CRouteI() = default;
    CRouteI(const CRouteI&) = default;
    CRouteI& operator=(const CRouteI&) = default;
    virtual ~CRouteI() = default;
};
