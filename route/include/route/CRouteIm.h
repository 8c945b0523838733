#pragma once

// CRouteIm: the route that the route builders fill, one path at a time. Create it with
// MakeMyUnk<CRouteIm>().

#include "core/CMyArray.h"
#include "route/CRouteI.h"

#include <cstdint>

class CRouteIm : public CRouteI
{
  public:
    CRouteIm() = default;

    std::uint32_t GetPathCount() const override;
    bool GetPath(std::uint32_t index, CMyUnkPtr<CPathI>& path) const override;

    // Appends path. Allocation failure throws std::bad_alloc.
    void AddPath(const CMyUnkPtr<CPathI>& path);

  protected:
    ~CRouteIm() override = default;

  private:
    CMyArray<CMyUnkPtr<CPathI>> m_paths;
};
