/*
 * Cuts polylines by percentage of their length, finds points on them and computes their bounding
 * boxes. ExtractShapePart reads a shape into the caller's SPolylineBuffer and hands the arrays to
 * CutPolyline, which measures the segments, locates both ends of the cut and joins them with the
 * vertices in between. The buffer is working memory shared by these steps: MeasurePolyline fills
 * segmentLengths, and the search for a cut end reads them, so measuring has to come first. Lengths
 * come from the buffer's calculator, which must be set before a polyline of two or more vertices
 * is measured.
 */
#include "route/ShapeCutting.h"

#include "core/Ensure.h"
#include "route/CDirShapeIm.h"

#include <algorithm>
#include <stdexcept>

namespace
{
[[noreturn]] void ThrowUserError() { throw std::runtime_error("User erro."); }

// Reads every vertex of shape into the buffer's input points; answers the count.
std::uint32_t ReadShapePoints(SPolylineBuffer& buffer, const CShapeF64I& shape)
{
    // The buffer's previous input points are overwritten, so pointers taken from inputPoints
    // earlier must not be used after this call. A copy shorter than the announced count is treated
    // as a failure, because callers index up to that count.
    std::uint32_t count = 0;
    if (!shape.QueryPointCount(count))
        ThrowUserError();
    buffer.inputPoints.Resize(static_cast<std::int32_t>(count));
    std::uint32_t copied = 0;
    if (!shape.QueryPoints(0, buffer.inputPoints.GetData(), count, copied) || copied < count)
        ThrowUserError();
    return count;
}

// Where a cut starts or ends: a segment, the fraction along it and the point there.
struct SCutEnd
{
    std::uint32_t segment = 0;
    double fraction = 0.0;
    SPointF64 point;
    // Interpolated in the same way as the point, and 0 when the polyline carries no values.
    double value = 0.0;
};

// Turns a percentage of the length into a cut end. It needs n of at least 2, and segmentLengths
// already filled for these same points. With segment lengths 3 and 1, 50 percent is distance 2,
// which gives segment 0 and fraction 2/3.
SCutEnd LocateCutEnd(const SPolylineBuffer& buffer,
                     const SPointF64* points,
                     const double* values,
                     std::uint32_t n,
                     double total,
                     double percent)
{
    SCutEnd end;
    // Both extremes copy the end vertex itself instead of interpolating, so a cut that reaches an
    // end keeps the exact coordinates whatever rounding the summed lengths carry.
    if (percent <= 0.0)
    {
        end.point = points[0];
        end.value = values != nullptr ? values[0] : 0.0;
        return end;
    }
    if (percent >= 100.0)
    {
        // The last of the n - 1 segments has index n - 2; fraction 1 on it stands for the final
        // vertex.
        end.segment = n - 2;
        end.fraction = 1.0;
        end.point = points[n - 1];
        end.value = values != nullptr ? values[n - 1] : 0.0;
        return end;
    }
    FindSegmentAtDistance(buffer.segmentLengths.GetData(), n - 1, total * percent / 100.0,
                          end.segment, end.fraction);
    InterpolateOnSegment(points, values, end.segment, end.fraction, end.point, end.value);
    return end;
}
} // namespace

// Gives back the arrays and drops the reference to the calculator. The buffer can be used again,
// but a calculator has to be set before anything with two or more vertices is measured.
void FreePolylineBuffer(SPolylineBuffer& buffer) noexcept
{
    buffer.inputPoints.Free();
    buffer.inputValues.Free();
    buffer.outputPoints.Free();
    buffer.outputValues.Free();
    buffer.segmentLengths.Free();
    buffer.calculator.Release();
}

// Cuts the stretch between two percentages out of a shape. A null shape is rejected before
// anything is read.
void ExtractShapePart(SPolylineBuffer& buffer,
                      const CMyUnkPtr<CDirShapeI>& shape,
                      double from,
                      double to,
                      CMyUnkPtr<CDirShapeI>& part)
{
    EnsureImplemented(static_cast<bool>(shape));
    if (from == 0.0 && to == 100.0)
    {
        // The whole range shares the source object instead of copying it, so part and shape then
        // refer to the same shape.
        part = shape;
        return;
    }
    const std::uint32_t n = ReadShapePoints(buffer, *shape);
    // Stays null for a shape without values; the functions below take that as the sign to leave
    // values out.
    const double* values = nullptr;
    if (shape->HasValues())
    {
        buffer.inputValues.Resize(static_cast<std::int32_t>(n));
        if (!shape->QueryValues(0, n, buffer.inputValues.GetData()))
            ThrowUserError();
        values = buffer.inputValues.GetData();
    }
    CutPolyline(buffer, buffer.inputPoints.GetData(), values, n, from, to, part);
}

// Builds a new shape from the start point, the vertices strictly between the ends, and the end
// point. The points may lie in buffer.inputPoints, since only outputPoints, outputValues and
// segmentLengths are written here. When from is greater than to, no inner vertex is taken and the
// result is just the two ends, in the order given.
void CutPolyline(SPolylineBuffer& buffer,
                 const SPointF64* points,
                 const double* values,
                 std::uint32_t n,
                 double from,
                 double to,
                 CMyUnkPtr<CDirShapeI>& part)
{
    EnsureImplemented(n != 0);
    // The comparison is exact. A range such as -5 to 120 takes the longer way, is clamped below
    // and still yields all n vertices.
    if (from == 0.0 && to == 100.0)
    {
        CreateDirShape(points, values, n, part);
        return;
    }
    if (n == 1)
    {
        // A single vertex has no segment: both ends of any cut are that vertex.
        const SPointF64 twice[2] = {points[0], points[0]};
        const double twiceValues[2] = {values != nullptr ? values[0] : 0.0,
                                       values != nullptr ? values[0] : 0.0};
        CreateDirShape(twice, values != nullptr ? twiceValues : nullptr, 2, part);
        return;
    }
    from = std::clamp(from, 0.0, 100.0);
    to = std::clamp(to, 0.0, 100.0);
    // Has to run before both LocateCutEnd calls, which read the segment lengths it stores.
    const double total = MeasurePolyline(buffer, points, n);
    const SCutEnd start = LocateCutEnd(buffer, points, values, n, total, from);
    const SCutEnd end = LocateCutEnd(buffer, points, values, n, total, to);

    // Inner vertices first..last, signed so that an empty range (a cut inside one segment, or
    // one ending at the very start) stays empty.
    const std::int64_t first =
        static_cast<std::int64_t>(start.segment) + 1 + (start.fraction == 1.0 ? 1 : 0);
    // An end at fraction 0 is already the vertex that opens its segment, so that vertex is left
    // out here, just as first skips the one a start at fraction 1 coincides with. With lengths 1,
    // 1 and 2, a cut from 25 to 75 starts at segment 0, fraction 1, and ends at segment 2,
    // fraction 0.5. Then first and last are both 2, and the output is vertex 1, vertex 2 and the
    // middle of the last segment.
    const std::int64_t last =
        static_cast<std::int64_t>(end.segment) - (end.fraction == 0.0 ? 1 : 0);
    // For a cut ending at 0 percent, last is -1 and first at least 1, so the difference is
    // negative and is raised to 0.
    const std::int64_t inner = std::max<std::int64_t>(0, last - first + 1);
    // The two cut ends are always written, even when they are the same point.
    const auto count = static_cast<std::int32_t>(inner + 2);

    buffer.outputPoints.Resize(count);
    SPointF64* out = buffer.outputPoints.GetData();
    double* outValues = nullptr;
    if (values != nullptr)
    {
        buffer.outputValues.Resize(count);
        outValues = buffer.outputValues.GetData();
    }
    std::int32_t k = 0;
    out[k] = start.point;
    if (outValues != nullptr)
        outValues[k] = start.value;
    ++k;
    for (std::int64_t i = first; i <= last; ++i, ++k)
    {
        out[k] = points[i];
        if (outValues != nullptr)
            outValues[k] = values[i];
    }
    out[k] = end.point;
    if (outValues != nullptr)
        outValues[k] = end.value;
    CreateDirShape(out, outValues, static_cast<std::uint32_t>(count), part);
}

// Stores the length of the segment from vertex k - 1 to vertex k at index k - 1 and returns the
// sum. Fewer than two vertices give no segments and length 0, and need no calculator.
double MeasurePolyline(SPolylineBuffer& buffer, const SPointF64* points, std::uint32_t n)
{
    if (n < 2)
    {
        buffer.segmentLengths.Resize(0);
        return 0.0;
    }
    if (!buffer.calculator)
        ThrowUserError();
    buffer.segmentLengths.Resize(static_cast<std::int32_t>(n - 1));
    double total = 0.0;
    for (std::uint32_t k = 1; k < n; ++k)
    {
        double length = 0.0;
        if (!buffer.calculator->GetDistance(points[k], points[k - 1], length))
            ThrowUserError();
        buffer.segmentLengths[static_cast<std::int32_t>(k - 1)] = length;
        total += length;
    }
    return total;
}

// Walks the running sum to the segment that holds the distance. A distance that falls on a vertex
// belongs to the segment ending there: with lengths 2 and 3, distance 2 gives segment 0, fraction
// 1, while 3.5 gives segment 1, fraction 0.5.
void FindSegmentAtDistance(const double* lengths,
                           std::uint32_t count,
                           double distance,
                           std::uint32_t& segment,
                           double& fraction)
{
    double sum = 0.0;
    for (std::uint32_t k = 0; k < count; ++k)
    {
        const double length = lengths[k];
        if (distance <= sum + length)
        {
            segment = k;
            // Set to exactly 1 rather than divided, because CutPolyline and InterpolateOnSegment
            // compare the fraction with 1.0. The zero-length test after it prevents a division by
            // zero.
            if (distance == sum + length)
                fraction = 1.0;
            else if (length == 0.0)
                fraction = 0.0;
            else
                fraction = (distance - sum) / length;
            return;
        }
        sum += length;
    }
    // Without this case count - 1 would wrap around to a huge segment index.
    if (count == 0)
    {
        segment = 0;
        fraction = 0.0;
        return;
    }
    // A distance beyond the summed lengths is held at the end of the last segment.
    segment = count - 1;
    fraction = 1.0;
}

// Reads vertices segment and segment + 1, so segment may be at most the vertex count less 2.
void InterpolateOnSegment(const SPointF64* points,
                          const double* values,
                          std::uint32_t segment,
                          double fraction,
                          SPointF64& point,
                          double& value)
{
    const SPointF64& a = points[segment];
    const SPointF64& b = points[segment + 1];
    // Copies the end vertex, since a + (b - a) can differ from b in the last digits.
    if (fraction == 1.0)
    {
        point = b;
        value = values != nullptr ? values[segment + 1] : 0.0;
        return;
    }
    point = {a.x + (b.x - a.x) * fraction, a.y + (b.y - a.y) * fraction};
    value = values != nullptr ? values[segment] + (values[segment + 1] - values[segment]) * fraction
                              : 0.0;
}

// Here the position is a fraction from 0 to 1, not a percentage as in the cutting functions.
// Positions at or beyond an end, and shapes of one vertex, are answered without measuring, so only
// inner positions need the buffer's calculator. An empty shape is an error.
void GetShapePointAtFraction(SPolylineBuffer& buffer,
                             CShapeF64I& shape,
                             double fraction,
                             SPointF64& point)
{
    const std::uint32_t n = ReadShapePoints(buffer, shape);
    if (n == 0)
        ThrowUserError();
    const SPointF64* points = buffer.inputPoints.GetData();
    if (n == 1 || fraction <= 0.0)
    {
        point = points[0];
        return;
    }
    if (fraction >= 1.0)
    {
        point = points[n - 1];
        return;
    }
    const double total = MeasurePolyline(buffer, points, n);
    std::uint32_t segment = 0;
    double along = 0.0;
    FindSegmentAtDistance(buffer.segmentLengths.GetData(), n - 1, total * fraction, segment, along);
    double unused = 0.0;
    InterpolateOnSegment(points, nullptr, segment, along, point, unused);
}

void ComputeEnvelope(const SPointF64* points, std::uint32_t n, SEnvelopeF64& envelope)
{
    envelope = SEnvelopeF64{};
    for (std::uint32_t i = 0; i < n; ++i)
    {
        const SPointF64& p = points[i];
        // The first point seeds all four sides, so the default bounds never enter the minimum and
        // maximum. With n of 0 the envelope keeps its default state.
        if (envelope.IsEmpty())
        {
            envelope = {p.x, p.y, p.x, p.y};
            continue;
        }
        envelope.left = std::min(envelope.left, p.x);
        envelope.right = std::max(envelope.right, p.x);
        envelope.bottom = std::min(envelope.bottom, p.y);
        envelope.top = std::max(envelope.top, p.y);
    }
}
