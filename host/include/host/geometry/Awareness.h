#pragma once

// Reading the Z and M awareness of an object that may lack the faces: a missing face counts as not
// aware, as the readers of geometry take it.

#include "host/geometry/Geometry.h"
#include "platform/com/ComPtr.h"

namespace rovadel::host
{
namespace detail
{
template <class Aware>
HRESULT ReadAwareness(IUnknown* object, HRESULT (Aware::*get)(VARIANT_BOOL*), bool& aware) noexcept
{
    aware = false;
    ComPtr<Aware> face;
    if (object == nullptr || FAILED(object->QueryInterface(IidOf<Aware>(), face.PutVoid())) ||
        !face)
        return S_OK;
    VARIANT_BOOL flag = VARIANT_FALSE;
    const HRESULT hr = (face.Get()->*get)(&flag);
    if (FAILED(hr))
        return hr;
    aware = flag != VARIANT_FALSE;
    return S_OK;
}
} // namespace detail

// Whether object is Z aware: false for null or without IZAware; the face's failure is answered.
inline HRESULT ReadZAware(IUnknown* object, bool& aware) noexcept
{
    return detail::ReadAwareness<IZAware>(object, &IZAware::get_ZAware, aware);
}

// Whether object is M aware: false for null or without IMAware; the face's failure is answered.
inline HRESULT ReadMAware(IUnknown* object, bool& aware) noexcept
{
    return detail::ReadAwareness<IMAware>(object, &IMAware::get_MAware, aware);
}
} // namespace rovadel::host
