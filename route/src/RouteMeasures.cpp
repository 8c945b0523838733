#include "route/RouteMeasures.h"

#include "core/Ensure.h"
#include "route/CDirShapeI.h"
#include "route/CDirectionsNetworkI.h"
#include "route/CDistanceCalculatorI.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <stdexcept>

namespace
{
constexpr double kCoincident = 1e-8;
constexpr double kDegreesPerRadian = 57.29577951308232;

[[noreturn]] void ThrowUserError() { throw std::runtime_error("User erro."); }

bool Coincide(const SPointF64& a, const SPointF64& b) noexcept
{
    return std::fabs(a.x - b.x) < kCoincident && std::fabs(a.y - b.y) < kCoincident;
}

bool Equal(const SPointF64& a, const SPointF64& b) noexcept { return a.x == b.x && a.y == b.y; }

SPointF64 Along(const SPointF64& from, const SPointF64& to, double t) noexcept
{
    return {from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t};
}

// The distance of v from p: 0 when they coincide, else the calculator's.
double DistanceFrom(const SPointF64& p, const SPointF64& v, CDistanceCalculatorI& calculator)
{
    if (Coincide(v, p))
        return 0.0;
    double distance = 0.0;
    EnsureImplemented(calculator.GetDistance(v, p, distance));
    return distance;
}

// How long an east-west offset is on the ground against a north-south one of the same size, at
// point at: 1 on a projected network, the cosine of the latitude on a geographic one. size is
// the order of the offsets to be scaled, so that the calculator measures at their scale.
double EastScale(CDistanceCalculatorI* calculator, const SPointF64& at, double size)
{
    if (calculator == nullptr || !(size > 0.0))
        return 1.0;
    double east = 0.0;
    double north = 0.0;
    if (!calculator->GetDistance(at, {at.x + size, at.y}, east) ||
        !calculator->GetDistance(at, {at.x, at.y + size}, north) || !(north > 0.0) ||
        !std::isfinite(east))
        return 1.0;
    return east / north;
}

// Where a position falls on its element's polyline: the point and the segment (vertex k - 1 to
// vertex k) that holds it.
struct SLocatedPoint
{
    SPointF64 point;
    std::uint32_t segmentEnd = 0;
};

bool LocateOnPolyline(const CMyVector<SPointF64>& points, double fraction, SLocatedPoint& located)
{
    const auto n = static_cast<std::uint32_t>(points.GetSize());
    const double target = GetPlanarLength(points.GetData(), n) * fraction;
    double sum = 0.0;
    for (std::uint32_t k = 1; k < n; ++k)
    {
        const SPointF64& a = points[static_cast<std::int32_t>(k - 1)];
        const SPointF64& b = points[static_cast<std::int32_t>(k)];
        const double length = std::hypot(b.x - a.x, b.y - a.y);
        if (length == 0.0)
            continue;
        if (target <= sum + length)
        {
            located.point = Along(a, b, (target - sum) / length);
            located.segmentEnd = k;
            return true;
        }
        sum += length;
    }
    // No segment of positive length holds the position (a shape of coincident vertices).
    return false;
}

// A straight-line search, vertex after vertex, for the point at a distance from the position
// point. The result is the interpolation between the last vertex short of the distance and the
// first one at or past it, or, while none is, the vertex farthest away so far.
class CDistanceWalk
{
  public:
    CDistanceWalk(const SPointF64& origin,
                  double distance,
                  CDistanceCalculatorI& calculator,
                  const SPointF64& start,
                  double startDistance)
        : m_origin(origin), m_distance(distance), m_calculator(calculator), m_result(start),
          m_farthest(startDistance), m_previous(start), m_previousDistance(startDistance)
    {
    }

    // Tries vertex v: true when the walk has ended.
    bool Visit(const SPointF64& v)
    {
        const double d = DistanceFrom(m_origin, v, m_calculator);
        if (d >= m_distance)
        {
            m_result =
                Along(m_previous, v, (m_distance - m_previousDistance) / (d - m_previousDistance));
            return true;
        }
        if (d > m_farthest)
        {
            m_result = v;
            m_farthest = d;
        }
        m_previous = v;
        m_previousDistance = d;
        return false;
    }

    // Ends the walk at the position point (the route came back through it).
    void StopAtOrigin() noexcept { m_result = m_origin; }

    const SPointF64& Result() const noexcept { return m_result; }

  private:
    SPointF64 m_origin;
    double m_distance;
    CDistanceCalculatorI& m_calculator;
    SPointF64 m_result;
    double m_farthest;
    SPointF64 m_previous;
    double m_previousDistance;
};

// The point distance miles from the position point toward vertex `start` of the position's
// polyline, then on along the route line: backward (step -1) down to the range start element,
// or forward (step +1) up to the element before the range end. An element at least `loopGap`
// elements away whose first or last vertex is the position point ends the walk there.
SPointF64 WalkFrom(const SRouteLineContext& context,
                   const SPathPosition& position,
                   const CMyVector<SPointF64>& own,
                   const SPointF64& origin,
                   std::uint32_t start,
                   int step,
                   double distance,
                   std::uint32_t loopGap)
{
    CDistanceCalculatorI& calculator = *context.distanceCalculator;
    const SPointF64 first = own[static_cast<std::int32_t>(start)];
    double measured = 0.0;
    if (!MeasureFromPoint(first, origin, calculator, distance, measured))
        return measured > 0.0 ? Along(origin, first, distance / measured) : origin;

    CDistanceWalk walk(origin, distance, calculator, first, measured);
    const auto ownCount = static_cast<std::int32_t>(own.GetSize());
    for (auto k = static_cast<std::int32_t>(start) + step; k >= 0 && k < ownCount; k += step)
    {
        if (walk.Visit(own[k]))
            return walk.Result();
    }

    CMyVector<SPointF64> points;
    std::uint32_t element = position.element;
    while (step < 0 ? element > context.rangeStart.element : element + 1 < context.rangeEnd.element)
    {
        element = step < 0 ? element - 1 : element + 1;
        if (!ReadElementPolyline(context, element, points) || points.IsEmpty())
            continue;
        const std::uint32_t gap =
            step < 0 ? position.element - element : element - position.element;
        if (gap >= loopGap &&
            (Coincide(points[0], origin) || Coincide(points[points.GetSize() - 1], origin)))
        {
            walk.StopAtOrigin();
            return walk.Result();
        }
        const std::int32_t count = points.GetSize();
        for (std::int32_t i = 0; i < count; ++i)
        {
            if (walk.Visit(points[step < 0 ? count - 1 - i : i]))
                return walk.Result();
        }
    }
    return walk.Result();
}

// The position's polyline and point on it: "Not implemented" when the element has no shape.
bool LocatePosition(const SRouteLineContext& context,
                    const SPathPosition& position,
                    CMyVector<SPointF64>& points,
                    SLocatedPoint& located)
{
    EnsureImplemented(context.distanceCalculator != nullptr &&
                      ReadElementPolyline(context, position.element, points));
    return LocateOnPolyline(points, position.fraction, located);
}
} // namespace

double SumAttributeOverElements(CDirectionsNetworkI& network,
                                std::uint32_t attribute,
                                std::uint32_t first,
                                std::uint32_t last)
{
    double sum = 0.0;
    for (std::uint64_t e = first; e <= last; ++e)
        sum += network.GetDoubleValue(static_cast<std::uint32_t>(e), attribute);
    return sum;
}

double SumAttributeBetweenPositions(CDirectionsNetworkI& network,
                                    std::uint32_t attribute,
                                    const SPathPosition& from,
                                    const SPathPosition& to)
{
    if (from.element == to.element)
    {
        if (from.fraction == to.fraction)
            return 0.0;
        return (to.fraction - from.fraction) * network.GetDoubleValue(from.element, attribute);
    }
    double sum = (1.0 - from.fraction) * network.GetDoubleValue(from.element, attribute);
    for (std::uint32_t e = from.element + 1; e < to.element; ++e)
        sum += network.GetDoubleValue(e, attribute);
    if (to.fraction > 0.0)
        sum += to.fraction * network.GetDoubleValue(to.element, attribute);
    return sum;
}

bool FindRoutePointAtDistance(const SRouteLineContext& context,
                              const SPathPosition& position,
                              double distance,
                              SPointF64& back,
                              SPointF64& point,
                              SPointF64& ahead)
{
    CMyVector<SPointF64> points;
    SLocatedPoint located;
    if (!LocatePosition(context, position, points, located))
        return false;
    const SPointF64 p = located.point;
    const SPointF64 b =
        WalkFrom(context, position, points, p, located.segmentEnd - 1, -1, distance, 3);
    const SPointF64 f = WalkFrom(context, position, points, p, located.segmentEnd, +1, distance, 2);
    if (Equal(b, p) || Equal(f, p))
        return false;
    back = b;
    point = p;
    ahead = f;
    return true;
}

bool FindPointAfterPosition(const SRouteLineContext& context,
                            const SPathPosition& position,
                            SPointF64& point,
                            SPointF64& ahead)
{
    CMyVector<SPointF64> points;
    SLocatedPoint located;
    if (!LocatePosition(context, position, points, located))
        return false;
    const SPointF64 p = located.point;
    const SPointF64 q =
        WalkFrom(context, position, points, p, located.segmentEnd, +1, kPointAfterDistance, 2);
    if (Equal(q, p))
        return false;
    point = p;
    ahead = q;
    return true;
}

bool MeasureFromPoint(const SPointF64& a,
                      const SPointF64& b,
                      CDistanceCalculatorI& calculator,
                      double threshold,
                      double& distance)
{
    distance = DistanceFrom(b, a, calculator);
    return threshold > distance;
}

bool ReadElementPolyline(const SRouteLineContext& context,
                         std::uint32_t element,
                         CMyVector<SPointF64>& points)
{
    EnsureImplemented(context.network != nullptr);
    const CMyUnkPtr<CDirShapeI> shape =
        context.network->GetShapeValue(element, context.shapeAttribute);
    if (!shape)
        return false;
    std::uint32_t count = 0;
    if (!shape->QueryPointCount(count))
        ThrowUserError();
    EnsureAllocated(count <= 0x7FFFFFFFu);
    points.Resize(static_cast<std::int32_t>(count));
    if (count == 0)
        return true;
    std::uint32_t copied = 0;
    if (!shape->QueryPoints(0, points.GetData(), count, copied))
        ThrowUserError();
    return copied == count;
}

double GetPlanarLength(const SPointF64* points, std::uint32_t n)
{
    double length = 0.0;
    for (std::uint32_t k = 1; k < n; ++k)
        length += std::hypot(points[k].x - points[k - 1].x, points[k].y - points[k - 1].y);
    return length;
}

bool GetVertexAngle(const SPointF64& a,
                    const SPointF64& b,
                    const SPointF64& c,
                    double& angle,
                    CDistanceCalculatorI* calculator)
{
    if (Coincide(a, b) || Coincide(b, c))
        return false;
    if (Coincide(a, c))
    {
        angle = 180.0;
        return true;
    }
    const double size = std::max(
        {std::fabs(b.x - a.x), std::fabs(b.y - a.y), std::fabs(c.x - b.x), std::fabs(c.y - b.y)});
    const double scale = EastScale(calculator, b, size);
    double d =
        std::atan2(c.y - b.y, (c.x - b.x) * scale) - std::atan2(b.y - a.y, (b.x - a.x) * scale);
    if (std::fabs(d) < kCoincident)
        angle = 0.0;
    else if (d > 0.0)
        angle = (2.0 * std::numbers::pi - d) * kDegreesPerRadian;
    else
        angle = -d * kDegreesPerRadian;
    return true;
}

bool GetAzimuth(const SPointF64& a,
                const SPointF64& b,
                double& azimuth,
                CDistanceCalculatorI* calculator)
{
    if (Equal(a, b))
        return false;
    const double size = std::max(std::fabs(b.x - a.x), std::fabs(b.y - a.y));
    const double scale = EastScale(calculator, Along(a, b, 0.5), size);
    double az = std::numbers::pi / 2.0 - std::atan2(b.y - a.y, (b.x - a.x) * scale);
    if (az < 0.0)
        az += 2.0 * std::numbers::pi;
    if (az >= 2.0 * std::numbers::pi)
        az -= 2.0 * std::numbers::pi;
    azimuth = az * kDegreesPerRadian;
    return true;
}
