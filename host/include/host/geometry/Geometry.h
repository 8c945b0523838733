#pragma once

// The faces every host geometry offers: the geometry itself, Z and M awareness, and the copy face.
//
// Conventions of all geometry interfaces:
// - Coordinates are doubles in the units of the geometry's spatial reference. A vertex carries x,
// y,
//   z and m; z is 0 and m is NaN ("no measure") until set. Whether z and m mean anything is told by
//   the Z and M awareness, which every geometry keeps (a point as well as a polyline).
// - A null out pointer gives E_POINTER; an index out of range E_INVALIDARG; a geometry of an
//   unsuitable kind where another is needed E_INVALIDARG. Methods never throw.
// - Objects are apartment-threaded and not locked.

#include "host/GeometryIds.h"
#include "platform/com/Automation.h"
#include "platform/com/IUnknown.h"

#include <cstdint>

namespace rovadel::host
{
struct IEnvelope;
struct ISpatialReference;

// Geometry type codes as the host numbers them.
enum GeometryType : std::int32_t
{
    kGeometryNull = 0,
    kGeometryPoint = 1,
    kGeometryMultipoint = 2,
    kGeometryPolyline = 3,
    kGeometryPolygon = 4,
    kGeometryEnvelope = 5,
    kGeometryPath = 6,  // one part of a polyline, as a part collection hands it out
    kGeometryRing = 11, // one part of a polygon
};

struct IGeometry : IUnknown
{
    ROVADEL_INTERFACE(IGeometry, ids::kIidGeometry);

    // One of GeometryType.
    virtual HRESULT get_GeometryType(std::int32_t* type) = 0;
    // VARIANT_TRUE when the geometry has no vertex (a point: when its coordinates were never set
    // or it was emptied).
    virtual HRESULT get_IsEmpty(VARIANT_BOOL* empty) = 0;
    // Removes every vertex (every part); awareness and spatial reference stay.
    virtual HRESULT SetEmpty() = 0;
    // The spatial reference; S_OK and null when the geometry has none.
    virtual HRESULT get_SpatialReference(ISpatialReference** reference) = 0;
    // Assigns a spatial reference (null allowed) without changing any coordinate.
    virtual HRESULT putref_SpatialReference(ISpatialReference* reference) = 0;
    // Transforms every vertex from the geometry's spatial reference to target and assigns target.
    // z and m are kept. A geometry without spatial reference only takes target (its coordinates
    // are taken to be in it already); an empty geometry likewise. null target: E_POINTER. A
    // transformation that fails leaves the geometry unchanged and answers E_FAIL.
    // Envelopes are projected by their densified outline, so the result holds the whole area.
    virtual HRESULT Project(ISpatialReference* target) = 0;
    // Writes the bounding box (with Z and M ranges) into the given envelope, which also takes the
    // geometry's spatial reference and awareness; empty for an empty geometry.
    virtual HRESULT QueryEnvelope(IEnvelope* envelope) = 0;
    // The bounding box as a new envelope.
    virtual HRESULT get_Envelope(IEnvelope** envelope) = 0;
};

struct IZAware : IUnknown
{
    ROVADEL_INTERFACE(IZAware, ids::kIidZAware);

    virtual HRESULT get_ZAware(VARIANT_BOOL* aware) = 0;
    // Switching awareness keeps the stored z values.
    virtual HRESULT put_ZAware(VARIANT_BOOL aware) = 0;
    // Sets every z to 0; awareness stays.
    virtual HRESULT DropZs() = 0;
};

struct IMAware : IUnknown
{
    ROVADEL_INTERFACE(IMAware, ids::kIidMAware);

    virtual HRESULT get_MAware(VARIANT_BOOL* aware) = 0;
    // Switching awareness keeps the stored measures.
    virtual HRESULT put_MAware(VARIANT_BOOL aware) = 0;
    // Sets every measure to NaN (no measure); awareness stays.
    virtual HRESULT DropMs() = 0;
};

// The copy face of geometries, envelopes and spatial references.
struct IClone : IUnknown
{
    ROVADEL_INTERFACE(IClone, ids::kIidClone);

    // A new, independent object equal to this one (a spatial reference is shared, not copied, by
    // a cloned geometry: references are treated as values that are never changed once assigned).
    virtual HRESULT Clone(IClone** copy) = 0;
    // Makes this object a copy of source (coordinates, awareness, spatial reference). A geometry
    // accepts a source of its own kind only (a point a point, a polyline a polyline or a path);
    // E_INVALIDARG for a source of another kind, E_POINTER for null.
    virtual HRESULT Assign(IClone* source) = 0;
    // Geometries: same kind, same awareness, same vertices and parts (exactly; NaN equals NaN) and
    // equal spatial references (or both none). Spatial references: the same coordinate system,
    // whatever their resolutions and domains. VARIANT_FALSE for an object of another kind.
    virtual HRESULT IsEqual(IClone* other, VARIANT_BOOL* equal) = 0;
    // VARIANT_TRUE when other is this very object.
    virtual HRESULT IsIdentical(IClone* other, VARIANT_BOOL* identical) = 0;
};
} // namespace rovadel::host
