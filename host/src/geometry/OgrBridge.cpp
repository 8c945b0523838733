#include "geometry/OgrBridge.h"

#include "geometry/GdalErrors.h"
#include "geometry/GeometryErrors.h"
#include "geometry/SpatialReferenceObject.h"
#include "host/geometry/GeometryFactory.h"
#include "platform/com/Boundary.h"

#include <cpl_conv.h>
#include <map>
#include <mutex>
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
    if (out == nullptr)
        return E_POINTER;
    *out = nullptr;
    return rovadel::com::RunAtBoundary(
        [&]() -> HRESULT
        {
            detail::QuietGdalErrors quiet;
            if (srs.IsEmpty())
                return E_INVALIDARG;
            // GDAL's own WKT 1 reads back to a system that writes the same text, with the
            // authorities of its parts, which PROJJSON leaves out; PROJJSON carries the systems
            // WKT 1 cannot hold.
            std::string why;
            std::shared_ptr<const detail::CoordinateSystem> system;
            char* text = nullptr;
            const char* const wkt1[] = {"FORMAT=WKT1_GDAL", nullptr};
            if (srs.exportToWkt(&text, wkt1) == OGRERR_NONE && text != nullptr && *text != '\0')
            {
                const std::string wkt = text;
                if (auto read = detail::CoordinateSystem::FromDefinition(wkt, why))
                    system = *read;
            }
            CPLFree(text);
            text = nullptr;
            if (!system && srs.exportToPROJJSON(&text, nullptr) == OGRERR_NONE && text != nullptr)
                system = detail::CoordinateSystem::FromProjJson(text, why);
            CPLFree(text);
            if (!system)
                return detail::ReportFailure(E_INVALIDARG, "the spatial reference cannot be read",
                                             why);
            return detail::SpatialReferenceObject::Create(std::move(system), out);
        });
}

const OGRSpatialReference* OgrSpatialReference(ISpatialReference* reference)
{
    const detail::SpatialReferenceObject* object = detail::AsSpatialReferenceObject(reference);
    if (object == nullptr || object->System() == nullptr)
        return nullptr;
    static std::mutex mutex;
    static auto* made = new std::map<std::string, std::unique_ptr<OGRSpatialReference>>();
    const std::lock_guard lock(mutex);
    auto& srs = (*made)[object->Key()];
    if (!srs)
    {
        detail::QuietGdalErrors quiet;
        auto read = std::make_unique<OGRSpatialReference>();
        if (read->importFromWkt(object->Key().c_str()) != OGRERR_NONE)
            return nullptr;
        read->SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);
        srs = std::move(read);
    }
    return srs.get();
}

HRESULT SpatialReferenceFromDefinition(const std::string& definition, ISpatialReference** out)
{
    if (out == nullptr)
        return E_POINTER;
    *out = nullptr;
    return rovadel::com::RunAtBoundary(
        [&]() -> HRESULT
        {
            detail::QuietGdalErrors quiet;
            OGRSpatialReference srs;
            // Definitions come from data: never let them name a file or a URL to fetch.
            const char* const options[] = {"ALLOW_NETWORK_ACCESS=NO", "ALLOW_FILE_ACCESS=NO",
                                           nullptr};
            if (definition.empty() ||
                srs.SetFromUserInput(definition.c_str(), options) != OGRERR_NONE)
                return detail::ReportGdalFailure(E_INVALIDARG,
                                                 "unreadable coordinate system definition");
            return SpatialReferenceFromOgr(srs, out);
        });
}
} // namespace rovadel::host
