#pragma once

// Measuring and cutting polylines: the part of a line between two percentages of its length, the
// point at a fraction of it, and envelopes. Lengths come from the network's distance calculator,
// in miles.

#include "core/CMyUnkPtr.h"
#include "core/CMyVector.h"
#include "route/CDirShapeI.h"
#include "route/CDistanceCalculatorI.h"

#include <cstdint>

// The work buffers of one owner that cuts shapes, reused between calls (they only grow).
struct SPolylineBuffer
{
    CMyVector<SPointF64> inputPoints;
    CMyVector<double> inputValues;
    CMyVector<SPointF64> outputPoints;
    CMyVector<double> outputValues;
    CMyVector<double> segmentLengths;
    // Set by the owner: what measures the segments.
    CMyUnkPtr<CDistanceCalculatorI> calculator;
};

// Frees the buffers and the calculator reference.
void FreePolylineBuffer(SPolylineBuffer& buffer) noexcept;

// The part of shape from `from` to `to` percent of its length (from <= to). 0 to 100 answers the
// shape itself (the same reference). Throws "User erro." when the shape's vertices cannot be read
// (a shape without vertices included) or a distance cannot be measured.
void ExtractShapePart(SPolylineBuffer& buffer,
                      const CMyUnkPtr<CDirShapeI>& shape,
                      double from,
                      double to,
                      CMyUnkPtr<CDirShapeI>& part);

// The part of the polyline of n vertices (with one value per vertex when values is not null) from
// `from` to `to` percent of its length, as a new single-part shape. A one-vertex line gives that
// vertex twice; no vertices throws "Not implemented"; equal percentages give the point there twice.
void CutPolyline(SPolylineBuffer& buffer,
                 const SPointF64* points,
                 const double* values,
                 std::uint32_t n,
                 double from,
                 double to,
                 CMyUnkPtr<CDirShapeI>& part);

// The length of the polyline in miles; stores each segment's length in the buffer. Fewer than two
// vertices measure 0. A distance that cannot be measured throws "User erro.".
double MeasurePolyline(SPolylineBuffer& buffer, const SPointF64* points, std::uint32_t n);

// The segment at distance along segments of the given lengths, and the fraction of it. Past the
// end: the last segment with fraction 1.0; no segments: segment 0 with fraction 0.
void FindSegmentAtDistance(const double* lengths,
                           std::uint32_t count,
                           double distance,
                           std::uint32_t& segment,
                           double& fraction);

// The point (and value, when values is not null) at fraction of segment: vertex segment + 1
// exactly when fraction is 1.0.
void InterpolateOnSegment(const SPointF64* points,
                          const double* values,
                          std::uint32_t segment,
                          double fraction,
                          SPointF64& point,
                          double& value);

// The point at fraction (0 to 1) of the shape's length: 0 the first vertex, 1 the last. Throws
// "User erro." when the vertices cannot be read or the shape has none.
void GetShapePointAtFraction(SPolylineBuffer& buffer,
                             CShapeF64I& shape,
                             double fraction,
                             SPointF64& point);

// The bounding box of n points; {1, 0, 0, 1} for none.
void ComputeEnvelope(const SPointF64* points, std::uint32_t n, SEnvelopeF64& envelope);
