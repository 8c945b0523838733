// The GDAL half of References.h: spatial references between the host's objects and GDAL's.

#include "geodatabase/GdbSupport.h"
#include "geodatabase/References.h"
#include "host/geometry/Geometry.h"
#include "host/geometry/SpatialReferenceFactory.h"

#include <cstdlib>

namespace rovadel::host::gdb
{
std::unique_ptr<OGRSpatialReference> ToOgrReference(ISpatialReference* reference)
{
    if (reference == nullptr)
        return nullptr;
    const std::string text =
        ReadText([&](BSTR* wkt) { return reference->ExportToWkt(wkt); }, GDB_E_FAILED,
                 "the spatial reference cannot be written as WKT");
    auto srs = std::make_unique<OGRSpatialReference>();
    srs->SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);
    if (srs->SetFromUserInput(text.c_str()) != OGRERR_NONE)
        FailGdal(GDB_E_FAILED, "the spatial reference is not understood by GDAL");
    return srs;
}

ComPtr<ISpatialReference> FromOgrReference(const OGRSpatialReference* reference)
{
    if (reference == nullptr)
        return nullptr;
    ComPtr<ISpatialReference> out;
    const char* authority = reference->GetAuthorityName(nullptr);
    const char* code = reference->GetAuthorityCode(nullptr);
    if (authority != nullptr && code != nullptr && EQUAL(authority, "EPSG") &&
        SUCCEEDED(CreateSpatialReferenceFromEpsg(std::atoi(code), out.Put())) && out)
        return out;
    char* wkt = nullptr;
    const char* options[] = {"FORMAT=WKT2_2019", nullptr};
    if (reference->exportToWkt(&wkt, options) != OGRERR_NONE)
    {
        CPLFree(wkt);
        FailGdal(GDB_E_FAILED, "the stored spatial reference cannot be read");
    }
    const std::string text = wkt;
    CPLFree(wkt);
    const HRESULT hr = CreateSpatialReferenceFromText(text, out.Put());
    if (FAILED(hr))
        Fail(hr, "the stored spatial reference is no projected or geographic system");
    return out;
}
} // namespace rovadel::host::gdb
