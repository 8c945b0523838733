#pragma once

// Planar geometry for tests: a distance calculator that takes the plain Euclidean distance of the
// coordinates as miles and can be told to fail, a ground calculator over degrees, and one-part
// polylines through listed points.

#include "core/CMyUnkWrap.h"
#include "route/CDirShapeIm.h"
#include "route/CDistanceCalculatorI.h"

#include <cmath>
#include <cstdint>
#include <vector>

class PlanarCalculator : public CDistanceCalculatorI
{
  public:
    bool GetDistance(const SPointF64& a, const SPointF64& b, double& miles) override
    {
        ++calls;
        if (fail)
            return false;
        miles = std::hypot(a.x - b.x, a.y - b.y);
        return true;
    }

    bool fail = false;
    int calls = 0;
};

inline CMyUnkPtr<PlanarCalculator> MakePlanarCalculator() { return MakeMyUnk<PlanarCalculator>(); }

// A calculator over longitude and latitude in degrees that measures on the ground: an east-west
// offset counts the cosine of the mean latitude of the two points.
class GroundDegreesCalculator : public CDistanceCalculatorI
{
  public:
    bool GetDistance(const SPointF64& a, const SPointF64& b, double& miles) override
    {
        const double east = (a.x - b.x) * std::cos((a.y + b.y) / 2.0 * 3.141592653589793 / 180.0);
        miles = std::hypot(east, a.y - b.y) * 68.35142574860346;
        return true;
    }
};

// A one-part polyline through points, with M values when values is not empty.
inline CMyUnkPtr<CDirShapeI> Polyline(const std::vector<SPointF64>& points,
                                      const std::vector<double>& values = {})
{
    CMyUnkPtr<CDirShapeI> shape;
    CreateDirShape(points.data(), values.empty() ? nullptr : values.data(),
                   static_cast<std::uint32_t>(points.size()), shape);
    return shape;
}
