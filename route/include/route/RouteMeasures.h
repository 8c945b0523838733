#pragma once

// Measures along the route line: how much of an attribute lies between two path positions, where
// the line is a given distance behind and ahead of a position, its compass direction and how
// sharply it turns at a vertex. Element shapes come through the network's SHAPE attribute and
// distances, in miles, from the network's distance calculator. None of these keep state.

#include "core/CMyVector.h"
#include "route/CShapeF64I.h"
#include "route/SPathPosition.h"

#include <cstdint>

class CDirectionsNetworkI;
class CDistanceCalculatorI;

// What a walk along the route line reads; the caller fills it for each use.
struct SRouteLineContext
{
    // Source of element shapes.
    CDirectionsNetworkI* network = nullptr;
    // Index of the "SHAPE" attribute in the network.
    std::uint32_t shapeAttribute = 0;
    // Distances in miles.
    CDistanceCalculatorI* distanceCalculator = nullptr;
    // Number of path elements.
    std::uint32_t elementCount = 0;
    // The walk goes back no further than this element (inclusive).
    SPathPosition rangeStart;
    // The walk goes forward only to elements before this element.
    SPathPosition rangeEnd;
};

// The distance ahead of a position that FindPointAfterPosition looks for: 5/1609 miles, about 5 m.
inline constexpr double kPointAfterDistance = 0.003107520198881293;

// The sum of the attribute's double values over elements first..last inclusive; 0 when
// first > last.
double SumAttributeOverElements(CDirectionsNetworkI& network,
                                std::uint32_t attribute,
                                std::uint32_t first,
                                std::uint32_t last);

// The part of the attribute's values that lies between from and to (from must not follow to): the
// rest of from's element, every element between, and the part of to's element before to (to's
// element is not read when to lies at its start).
double SumAttributeBetweenPositions(CDirectionsNetworkI& network,
                                    std::uint32_t attribute,
                                    const SPathPosition& from,
                                    const SPathPosition& to);

// The route line's point at position (point), the point distance miles behind it in a straight
// line (back) and the one that far ahead (ahead), walking the line no further than the context's
// range. When the line ends sooner, the vertex farthest away stands in. A walk that comes back
// through the position stops there. False, leaving the outputs alone, when back or ahead would be
// the position point itself. Throws "Not implemented" when position's element has no shape or a
// distance cannot be measured, "User erro." when a shape cannot be read.
bool FindRoutePointAtDistance(const SRouteLineContext& context,
                              const SPathPosition& position,
                              double distance,
                              SPointF64& back,
                              SPointF64& point,
                              SPointF64& ahead);

// The point at position and the point kPointAfterDistance ahead of it (or the farthest vertex
// before the range's end): false when that is the position point itself. Throws as
// FindRoutePointAtDistance.
bool FindPointAfterPosition(const SRouteLineContext& context,
                            const SPathPosition& position,
                            SPointF64& point,
                            SPointF64& ahead);

// The distance from a to b in miles (0 when they coincide within 1e-8 in both coordinates): true
// when threshold is greater than it. Throws "Not implemented" when the calculator cannot measure.
bool MeasureFromPoint(const SPointF64& a,
                      const SPointF64& b,
                      CDistanceCalculatorI& calculator,
                      double threshold,
                      double& distance);

// The vertices of element's shape into points: false when the element has no shape or not every
// vertex was copied. Throws "User erro." when the shape's vertices cannot be read.
bool ReadElementPolyline(const SRouteLineContext& context,
                         std::uint32_t element,
                         CMyVector<SPointF64>& points);

// The sum of the planar lengths of the n - 1 segments; 0 for fewer than 2 points.
double GetPlanarLength(const SPointF64* points, std::uint32_t n);

// The clockwise turn at b going from a through b to c, in degrees in [0, 360): 0 straight on, 90
// right, 180 back (a and c coincide), 270 left. False when a and b, or b and c, coincide within
// 1e-8. With a calculator the east-west offsets are measured at b's local scale (a geographic
// network's degrees of longitude are shorter than its degrees of latitude); without one, or when
// it cannot measure, the coordinates are taken as they stand.
bool GetVertexAngle(const SPointF64& a,
                    const SPointF64& b,
                    const SPointF64& c,
                    double& angle,
                    CDistanceCalculatorI* calculator = nullptr);

// The bearing from a to b in degrees clockwise from north, in [0, 360): false when the points are
// equal. The calculator, when given, scales the east-west offset as in GetVertexAngle, at the
// points' mean latitude.
bool GetAzimuth(const SPointF64& a,
                const SPointF64& b,
                double& azimuth,
                CDistanceCalculatorI* calculator = nullptr);
