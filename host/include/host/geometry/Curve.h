#pragma once

// Curve operations of polylines and paths: length, point along, sub-curve, measures and vertex
// reduction.
//
// Positions along a curve run over its parts in order, as if they were joined end to end (the gap
// between two parts counts nothing). A ratio is a position divided by the curve's length. The 2D
// operations measure in x and y; the 3D ones include z. z and m of new vertices are interpolated
// linearly along the segment they fall on (m stays NaN where an end has none).

#include "host/geometry/Geometry.h"

#include <cstdint>

namespace rovadel::host
{
struct IPoint;

// Extension of a position beyond the ends of a curve.
enum CurveExtension : std::int32_t
{
    kExtendNone = 0, // positions are clamped to the curve
};

struct ICurve : IGeometry
{
    ROVADEL_INTERFACE(ICurve, ids::kIidCurve);

    // Sum of the 2D lengths of all parts; 0 for an empty curve.
    virtual HRESULT get_Length(double* length) = 0;
    // The first and the last vertex, into point (empty for an empty curve).
    virtual HRESULT QueryFromPoint(IPoint* point) = 0;
    virtual HRESULT QueryToPoint(IPoint* point) = 0;
    // The point at distance along the curve (distance x length when asRatio), with z and m
    // interpolated, the curve's awareness and spatial reference. Positions before the start or past
    // the end give the first or the last vertex. A position that falls on the joint of two parts
    // gives the end of the earlier part. An empty curve empties point. extension must be
    // kExtendNone (E_INVALIDARG otherwise).
    virtual HRESULT QueryPointAlong(std::int32_t extension,
                                    double distance,
                                    VARIANT_BOOL asRatio,
                                    IPoint* point) = 0;
    // A new polyline holding the stretch between the positions from and to (ratios of the length
    // when asRatio), with the curve's awareness and spatial reference:
    // - positions are clamped to 0..length;
    // - from < to: the stretch runs in the curve's direction; each part the stretch passes
    //   through gives one part of the result (a part touched only at one point gives nothing), so
    //   a stretch over a joint of a multi-part curve has several parts;
    // - from > to: the same stretch between to and from, reversed, so that the result runs from the
    //   point at from to the point at to (a caller that travels a line against its digitised
    //   direction asks in travel order and gets the geometry in travel order);
    // - from == to: one part of two equal vertices at that point;
    // - an empty curve gives an empty polyline.
    virtual HRESULT GetSubcurve(double from, double to, VARIANT_BOOL asRatio, ICurve** piece) = 0;
    // Reverses the order of the parts and of the vertices of each part.
    virtual HRESULT ReverseOrientation() = 0;
};

// The same operations measured in 3D (x, y and z).
struct ICurve3D : IUnknown
{
    ROVADEL_INTERFACE(ICurve3D, ids::kIidCurve3D);

    virtual HRESULT get_Length3D(double* length) = 0;
    // As ICurve::QueryPointAlong with positions measured in 3D.
    virtual HRESULT QueryPointAlong3D(std::int32_t extension,
                                      double distance,
                                      VARIANT_BOOL asRatio,
                                      IPoint* point) = 0;
    // As ICurve::GetSubcurve with positions measured in 3D.
    virtual HRESULT GetSubcurve3D(double from, double to, VARIANT_BOOL asRatio, ICurve** piece) = 0;
};

struct IMeasures : IUnknown
{
    ROVADEL_INTERFACE(IMeasures, ids::kIidMeasures);

    // Makes the curve M aware and gives every vertex a measure from `from` at the first vertex to
    // `to` at the last, in proportion to the 2D distance along the curve (over all parts in
    // order). A curve of length 0 spreads them evenly by vertex index; a single vertex gets from.
    // An empty curve: S_OK, nothing changes. NaN or infinite values: E_INVALIDARG.
    virtual HRESULT SetMsBetween(double from, double to) = 0;
};

// Vertex reduction (Douglas-Peucker), part by part. The first and the last vertex of every part
// stay; every kept vertex keeps its z and m. A vertex goes when it lies within maxOffset of the
// chord between the vertices kept around it. A negative or NaN offset: E_INVALIDARG.
struct IVertexReduction : IUnknown
{
    ROVADEL_INTERFACE(IVertexReduction, ids::kIidVertexReduction);

    // Offsets measured in x and y.
    virtual HRESULT Generalize(double maxOffset) = 0;
};

struct IVertexReduction3D : IUnknown
{
    ROVADEL_INTERFACE(IVertexReduction3D, ids::kIidVertexReduction3D);

    // Offsets measured in x, y and z.
    virtual HRESULT Generalize3D(double maxOffset) = 0;
};
} // namespace rovadel::host
