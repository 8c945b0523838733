#pragma once

// The host envelope (class ids::CLSID_Envelope): an axis-aligned box with optional Z and M ranges.
// It also answers IGeometry (type kGeometryEnvelope), IZAware, IMAware and IClone.

#include "host/geometry/Geometry.h"

namespace rovadel::host
{
struct IEnvelope : IGeometry
{
    ROVADEL_INTERFACE(IEnvelope, ids::kIidEnvelope);

    // The bounds; an empty envelope answers NaN for each.
    virtual HRESULT get_XMin(double* value) = 0;
    virtual HRESULT get_YMin(double* value) = 0;
    virtual HRESULT get_XMax(double* value) = 0;
    virtual HRESULT get_YMax(double* value) = 0;
    // Sets one bound. The bounds of an empty envelope are NaN, so it stays empty until all four
    // are set with min <= max.
    virtual HRESULT put_XMin(double value) = 0;
    virtual HRESULT put_YMin(double value) = 0;
    virtual HRESULT put_XMax(double value) = 0;
    virtual HRESULT put_YMax(double value) = 0;
    // Sets all four bounds. xmin > xmax or ymin > ymax (such as the unset extent {1, 0, 0, 1})
    // makes the envelope empty instead of turning it inside out; a NaN bound likewise.
    virtual HRESULT PutCoords(double xmin, double ymin, double xmax, double ymax) = 0;
    virtual HRESULT QueryCoords(double* xmin, double* ymin, double* xmax, double* ymax) = 0;
    // xmax - xmin and ymax - ymin; 0 for an empty envelope.
    virtual HRESULT get_Width(double* value) = 0;
    virtual HRESULT get_Height(double* value) = 0;
    // Widens this envelope to hold other (XY, and Z and M ranges where both have them). An empty
    // other changes nothing; an empty this becomes a copy of other's bounds.
    virtual HRESULT Union(IEnvelope* other) = 0;
};

// The same envelope with its Z and M ranges.
struct IEnvelopeZM : IEnvelope
{
    ROVADEL_INTERFACE(IEnvelopeZM, ids::kIidEnvelopeZM);

    // The ranges; NaN for both ends when never set (an envelope of a geometry without z or
    // measures, or an empty one).
    virtual HRESULT QueryZRange(double* zmin, double* zmax) = 0;
    virtual HRESULT PutZRange(double zmin, double zmax) = 0;
    virtual HRESULT QueryMRange(double* mmin, double* mmax) = 0;
    virtual HRESULT PutMRange(double mmin, double mmax) = 0;
};
} // namespace rovadel::host
