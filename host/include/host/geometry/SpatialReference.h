#pragma once

// Spatial references: a coordinate system (projected or geographic, over GDAL/OGR and PROJ inside
// the host) with the resolutions and the M domain geometries are stored with.
//
// One object answers ISpatialReference, ISpatialReferenceResolution, ISpatialReferenceZUnit,
// ISpatialReferenceMResolution and IClone, and, by its kind, either IProjectedCoordinateSystem or
// IGeographicCoordinateSystem. Coordinates are always in traditional GIS order: x east (longitude),
// y north (latitude), whatever the authority says. Make them with SpatialReferenceFactory.h.
//
// A spatial reference handed to a geometry is shared with it: change resolutions or domains only on
// a reference you made or cloned yourself.

#include "host/GeometryIds.h"
#include "platform/com/Automation.h"
#include "platform/com/IUnknown.h"

#include <cstdint>

namespace rovadel::host
{
struct ILinearUnit : IUnknown
{
    ROVADEL_INTERFACE(ILinearUnit, ids::kIidLinearUnit);

    // Such as "metre", "foot"; a new BSTR.
    virtual HRESULT get_Name(BSTR* name) = 0;
    virtual HRESULT get_MetersPerUnit(double* meters) = 0;
};

struct IAngularUnit : IUnknown
{
    ROVADEL_INTERFACE(IAngularUnit, ids::kIidAngularUnit);

    virtual HRESULT get_Name(BSTR* name) = 0;
    virtual HRESULT get_RadiansPerUnit(double* radians) = 0;
};

struct IDatum : IUnknown
{
    ROVADEL_INTERFACE(IDatum, ids::kIidDatum);

    virtual HRESULT get_Name(BSTR* name) = 0;
};

struct IPrimeMeridian : IUnknown
{
    ROVADEL_INTERFACE(IPrimeMeridian, ids::kIidPrimeMeridian);

    virtual HRESULT get_Name(BSTR* name) = 0;
    // Longitude east of Greenwich, in degrees.
    virtual HRESULT get_Longitude(double* degrees) = 0;
};

struct ISpatialReference : IUnknown
{
    ROVADEL_INTERFACE(ISpatialReference, ids::kIidSpatialReference);

    // The coordinate system's name, such as "WGS 84 / Pseudo-Mercator".
    virtual HRESULT get_Name(BSTR* name) = 0;
    // The EPSG code, 0 when the system has none.
    virtual HRESULT get_FactoryCode(std::int32_t* code) = 0;
    // The coordinate system as WKT (OGC WKT 1, as GeoPackage stores it).
    virtual HRESULT ExportToWkt(BSTR* wkt) = 0;
    // The range of measures geometries may carry. The default is -100000 to 900719825474.0992.
    virtual HRESULT GetMDomain(double* mmin, double* mmax) = 0;
    // Sets the range; E_INVALIDARG unless both are finite and mmin < mmax.
    virtual HRESULT SetMDomain(double mmin, double mmax) = 0;
};

struct IProjectedCoordinateSystem : ISpatialReference
{
    ROVADEL_INTERFACE(IProjectedCoordinateSystem, ids::kIidProjectedCoordinateSystem);

    // The unit of x and y.
    virtual HRESULT get_CoordinateUnit(ILinearUnit** unit) = 0;
};

struct IGeographicCoordinateSystem : ISpatialReference
{
    ROVADEL_INTERFACE(IGeographicCoordinateSystem, ids::kIidGeographicCoordinateSystem);

    // The unit of longitude and latitude (degrees: pi/180 radians per unit).
    virtual HRESULT get_CoordinateUnit(IAngularUnit** unit) = 0;
    virtual HRESULT get_Datum(IDatum** datum) = 0;
    virtual HRESULT get_PrimeMeridian(IPrimeMeridian** meridian) = 0;
};

// The smallest steps x, y and z are stored with. Defaults: 0.0001 metres in x and y (expressed in
// the coordinate unit; 1e-9 degrees for geographic systems) and 0.0001 in z.
struct ISpatialReferenceResolution : IUnknown
{
    ROVADEL_INTERFACE(ISpatialReferenceResolution, ids::kIidSpatialReferenceResolution);

    // In the coordinate unit; with standardUnits VARIANT_TRUE in metres (projected) or radians
    // (geographic).
    virtual HRESULT get_XYResolution(VARIANT_BOOL standardUnits, double* resolution) = 0;
    // E_INVALIDARG unless positive and finite.
    virtual HRESULT put_XYResolution(VARIANT_BOOL standardUnits, double resolution) = 0;
    // In the z unit; with standardUnits VARIANT_TRUE in metres.
    virtual HRESULT get_ZResolution(VARIANT_BOOL standardUnits, double* resolution) = 0;
    virtual HRESULT put_ZResolution(VARIANT_BOOL standardUnits, double resolution) = 0;
};

struct ISpatialReferenceZUnit : IUnknown
{
    ROVADEL_INTERFACE(ISpatialReferenceZUnit, ids::kIidSpatialReferenceZUnit);

    // The unit of z: the linear unit of a projected system, the metre for a geographic one.
    virtual HRESULT get_ZCoordinateUnit(ILinearUnit** unit) = 0;
};

struct ISpatialReferenceMResolution : IUnknown
{
    ROVADEL_INTERFACE(ISpatialReferenceMResolution, ids::kIidSpatialReferenceMResolution);

    // Default 0.0001.
    virtual HRESULT get_MResolution(double* resolution) = 0;
    // E_INVALIDARG unless positive and finite.
    virtual HRESULT put_MResolution(double resolution) = 0;
    // Fits the M resolution to the M domain: it becomes at least (mmax - mmin) / 2147483645, so
    // that every measure of the domain is a 32-bit count of steps; a finer resolution is widened,
    // a coarser one stays.
    virtual HRESULT SetMResolutionToDomain() = 0;
};

struct IEnvelope;

// A dataset's spatial reference and extent (feature classes, network datasets).
struct IGeoDataset : IUnknown
{
    ROVADEL_INTERFACE(IGeoDataset, ids::kIidGeoDataset);

    // S_OK and null when the dataset has none.
    virtual HRESULT get_SpatialReference(ISpatialReference** reference) = 0;
    // A new envelope of everything the dataset holds, in its spatial reference; S_OK and null
    // when the dataset has no extent.
    virtual HRESULT get_Extent(IEnvelope** extent) = 0;
};
} // namespace rovadel::host
