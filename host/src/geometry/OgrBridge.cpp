#include "geometry/OgrBridge.h"

#include "geometry/GdalErrors.h"
#include "geometry/SpatialReferenceObject.h"
#include "host/geometry/GeometryFactory.h"
#include "platform/com/Boundary.h"

#include <vector>

namespace rovadel::host
{
HRESULT GeometryFromOgr(const OGRGeometry& ogr, ISpatialReference* reference, IGeometry** out)
{
    if (out == nullptr)
        return E_POINTER;
    *out = nullptr;
    return rovadel::com::RunAtBoundary(
        [&]() -> HRESULT
        {
            detail::QuietGdalErrors quiet;
            std::vector<std::uint8_t> wkb(ogr.WkbSize());
            if (ogr.exportToWkb(wkbNDR, wkb.data(), wkbVariantIso) != OGRERR_NONE)
                return E_INVALIDARG;
            return GeometryFromWkb(wkb.data(), wkb.size(), reference, out);
        });
}

std::unique_ptr<OGRGeometry> GeometryToOgr(IGeometry* geometry)
{
    std::vector<std::uint8_t> wkb;
    if (FAILED(GeometryToWkb(geometry, &wkb)))
        return nullptr;
    detail::QuietGdalErrors quiet;
    OGRGeometry* made = nullptr;
    if (OGRGeometryFactory::createFromWkb(wkb.data(), nullptr, &made, wkb.size(), wkbVariantIso) !=
        OGRERR_NONE)
        return nullptr;
    return std::unique_ptr<OGRGeometry>(made);
}

HRESULT SpatialReferenceFromOgr(const OGRSpatialReference& srs, ISpatialReference** out)
{
    return detail::SpatialReferenceObject::Create(srs, out);
}

const OGRSpatialReference* OgrSpatialReference(ISpatialReference* reference)
{
    const detail::SpatialReferenceObject* object = detail::AsSpatialReferenceObject(reference);
    return object != nullptr ? &object->Ogr() : nullptr;
}
} // namespace rovadel::host
