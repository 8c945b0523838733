/*
 * Tells whether two spatial references are equal by asking the first one's IClone. A reference
 * without IClone or a failed comparison counts as different, while the same pointer given twice is
 * equal at once.
 */
#include "References.h"

#include "host/geometry/Geometry.h"

namespace rovadel::host::gdb
{
bool SameSpatialReference(ISpatialReference* a, ISpatialReference* b)
{
    if (a == nullptr || b == nullptr)
        return false;
    if (a == b)
        return true;
    ComPtr<IClone> ca;
    ComPtr<IClone> cb;
    VARIANT_BOOL equal = VARIANT_FALSE;
    return SUCCEEDED(a->QueryInterface(IidOf<IClone>(), ca.PutVoid())) &&
           SUCCEEDED(b->QueryInterface(IidOf<IClone>(), cb.PutVoid())) &&
           SUCCEEDED(ca->IsEqual(cb.Get(), &equal)) && equal == VARIANT_TRUE;
}
} // namespace rovadel::host::gdb
