#pragma once

// The host point (class ids::CLSID_Point). It also answers IGeometry, IZAware, IMAware and IClone.

#include "host/geometry/Geometry.h"

namespace rovadel::host
{
struct IPoint : IGeometry
{
    ROVADEL_INTERFACE(IPoint, ids::kIidPoint);

    // x and y together. An empty point answers NaN for both.
    virtual HRESULT QueryCoords(double* x, double* y) = 0;
    // Sets x and y; the point is no longer empty.
    virtual HRESULT PutCoords(double x, double y) = 0;
    virtual HRESULT get_X(double* x) = 0;
    virtual HRESULT put_X(double x) = 0;
    virtual HRESULT get_Y(double* y) = 0;
    virtual HRESULT put_Y(double y) = 0;
    // z (0 until set) and m (NaN until set), whatever the awareness says.
    virtual HRESULT get_Z(double* z) = 0;
    virtual HRESULT put_Z(double z) = 0;
    virtual HRESULT get_M(double* m) = 0;
    virtual HRESULT put_M(double m) = 0;
};
} // namespace rovadel::host
