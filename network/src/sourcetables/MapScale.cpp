/*
 * Turns distances between map coordinates into miles. ReadMapScale looks at a dataset's spatial
 * reference, projected first and then geographic, and fills an SMapScale. Miles later applies that
 * scale to pairs of points. A dataset without a usable reference leaves the scale at its defaults.
 */
#include "network/MapScale.h"

#include "core/Ensure.h"
#include "host/geometry/SpatialReference.h"
#include "platform/com/ComPtr.h"

#include <cmath>

using rovadel::host::IGeoDataset;
using rovadel::host::IGeographicCoordinateSystem;
using rovadel::host::IProjectedCoordinateSystem;
using rovadel::host::ISpatialReference;

namespace
{
// 180 / pi.
constexpr double kDegreesPerRadian = 57.29577951308232;
} // namespace

double SMapScale::Miles(const SPointF64& a, const SPointF64& b) const noexcept
{
    double dx = a.x - b.x;
    // A degree of longitude shrinks with latitude, so dx is scaled by the cosine of the mean
    // latitude: at 60 degrees, a dx of 1 counts as 0.5.
    if (IsGeographic())
        dx *= std::cos((a.y + b.y) / 2.0 * radiansPerUnit);
    return std::hypot(dx, a.y - b.y) * milesPerUnit;
}

SMapScale ReadMapScale(IUnknown* dataset)
{
    SMapScale scale;
    ComPtr<IGeoDataset> geo;
    ComPtr<ISpatialReference> reference;
    if (dataset == nullptr ||
        FAILED(dataset->QueryInterface(IidOf<IGeoDataset>(), geo.PutVoid())) || !geo ||
        FAILED(geo->get_SpatialReference(reference.Put())) || !reference)
        return scale;

    ComPtr<IProjectedCoordinateSystem> projected;
    if (SUCCEEDED(reference.As(projected)) && projected)
    {
        ComPtr<rovadel::host::ILinearUnit> unit;
        double meters = 0.0;
        if (SUCCEEDED(projected->get_CoordinateUnit(unit.Put())) && unit &&
            SUCCEEDED(unit->get_MetersPerUnit(&meters)) && meters > 0.0)
            scale.milesPerUnit = meters / kMetersPerMile;
        return scale;
    }
    ComPtr<IGeographicCoordinateSystem> geographic;
    if (SUCCEEDED(reference.As(geographic)) && geographic)
    {
        ComPtr<rovadel::host::IAngularUnit> unit;
        ComPtr<rovadel::host::IDatum> datum;
        ComPtr<rovadel::host::IPrimeMeridian> meridian;
        double radians = 0.0;
        // Datum and prime meridian are required here, though their values do not enter the scale.
        EnsureImplemented(SUCCEEDED(geographic->get_CoordinateUnit(unit.Put())) && unit &&
                          SUCCEEDED(geographic->get_Datum(datum.Put())) && datum &&
                          SUCCEEDED(geographic->get_PrimeMeridian(meridian.Put())) && meridian &&
                          SUCCEEDED(unit->get_RadiansPerUnit(&radians)) && radians > 0.0);
        // For a unit of one degree (0.0174533 radians) the first product is 1, which leaves
        // kMilesPerDegree.
        scale.milesPerUnit = radians * kDegreesPerRadian * kMilesPerDegree;
        scale.radiansPerUnit = radians;
    }
    return scale;
}
